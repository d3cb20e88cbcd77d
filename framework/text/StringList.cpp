#include "framework/text/StringList.h"

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/text/TextCompare.h"

#include <algorithm>

TStringList::TStringList(const QStringList& strings)
{
    FItems.reserve(strings.size());
    for (const QString& s : strings)
        FItems.append(TItem{s, nullptr, QVariant()});
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= FItems.size())
        throw EKvException(msg::ListIndexError.arg(index));
}

void TStringList::Changing()
{
    if (FUpdateCount == 0 && OnChanging)
        OnChanging(nullptr);
}

void TStringList::Changed()
{
    if (FUpdateCount == 0 && OnChange)
        OnChange(nullptr);
}

void TStringList::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

int TStringList::CompareStrings(const QString& a, const QString& b) const
{
    return FCaseSensitive ? KvCompareStr(a, b) : KvCompareText(a, b);
}

QString TStringList::Strings(int index) const
{
    CheckIndex(index);
    return FItems.at(index).S;
}

void TStringList::SetStrings(int index, const QString& s)
{
    if (FSorted)
        throw EKvException(msg::SortedListError);
    CheckIndex(index);
    Changing();
    FItems[index].S = s;
    Changed();
}

QObject* TStringList::Objects(int index) const
{
    CheckIndex(index);
    return FItems.at(index).Object.data();
}

void TStringList::SetObjects(int index, QObject* object)
{
    CheckIndex(index);
    Changing();
    FItems[index].Object = object;
    Changed();
}

QVariant TStringList::Data(int index) const
{
    CheckIndex(index);
    return FItems.at(index).Data;
}

void TStringList::SetData(int index, const QVariant& data)
{
    CheckIndex(index);
    FItems[index].Data = data;
}

int TStringList::InsertItem(int index, TItem item)
{
    Changing();
    FItems.insert(index, std::move(item));
    Changed();
    return index;
}

int TStringList::AddItem(TItem item)
{
    if (!FSorted)
        return InsertItem(int(FItems.size()), std::move(item));
    int index = 0;
    if (Find(item.S, index)) {
        switch (FDuplicates) {
        case dupIgnore: return index;
        case dupError: throw EKvException(msg::DuplicateString);
        case dupAccept: break;
        }
        // After the equal run, so that equal strings keep the order they came in.
        while (index < FItems.size() && CompareStrings(FItems.at(index).S, item.S) == 0)
            ++index;
    }
    return InsertItem(index, std::move(item));
}

int TStringList::Add(const QString& s) { return AddItem(TItem{s, nullptr, QVariant()}); }

int TStringList::AddObject(const QString& s, QObject* object) { return AddItem(TItem{s, object, QVariant()}); }

int TStringList::AddData(const QString& s, const QVariant& data) { return AddItem(TItem{s, nullptr, data}); }

void TStringList::AddStrings(const TStringList& other)
{
    const QList<TItem> items = other.FItems; // other may be this list
    BeginUpdate();
    for (const TItem& item : items)
        AddItem(item);
    EndUpdate();
}

void TStringList::AddStrings(const QStringList& other)
{
    BeginUpdate();
    for (const QString& s : other)
        Add(s);
    EndUpdate();
}

void TStringList::Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const QString& s, QObject* object)
{
    if (FSorted)
        throw EKvException(msg::SortedListError);
    if (index < 0 || index > FItems.size())
        throw EKvException(msg::ListIndexError.arg(index));
    InsertItem(index, TItem{s, object, QVariant()});
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    FItems.removeAt(index);
    Changed();
}

void TStringList::Clear()
{
    if (FItems.isEmpty())
        return;
    Changing();
    FItems.clear();
    Changed();
}

void TStringList::Exchange(int a, int b)
{
    if (FSorted)
        throw EKvException(msg::SortedListError);
    CheckIndex(a);
    CheckIndex(b);
    Changing();
    FItems.swapItemsAt(a, b);
    Changed();
}

void TStringList::Move(int from, int to)
{
    if (FSorted)
        throw EKvException(msg::SortedListError);
    CheckIndex(from);
    CheckIndex(to);
    Changing();
    FItems.move(from, to);
    Changed();
}

void TStringList::Assign(const TStringList& other)
{
    if (&other == this)
        return;
    Changing();
    FItems = other.FItems;
    FCaseSensitive = other.FCaseSensitive;
    FDuplicates = other.FDuplicates;
    FDelimiter = other.FDelimiter;
    FQuoteChar = other.FQuoteChar;
    FNameValueSeparator = other.FNameValueSeparator;
    FStrictDelimiter = other.FStrictDelimiter;
    FSorted = other.FSorted;
    Changed();
}

int TStringList::IndexOf(const QString& s) const
{
    if (FSorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < FItems.size(); ++i) {
        const QString& item = FItems.at(i).S;
        if (FCaseSensitive ? item == s : KvSameTextNoCase(item, s))
            return i;
    }
    return -1;
}

int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < FItems.size(); ++i) {
        const QString& item = FItems.at(i).S;
        const qsizetype p = item.indexOf(FNameValueSeparator);
        if (p < 0)
            continue;
        const QString n = item.left(p);
        if (FCaseSensitive ? n == name : KvSameTextNoCase(n, name))
            return i;
    }
    return -1;
}

int TStringList::IndexOfObject(const QObject* object) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems.at(i).Object.data() == object)
            return i;
    return -1;
}

bool TStringList::Find(const QString& s, int& index) const
{
    int lo = 0;
    int hi = int(FItems.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareStrings(FItems.at(mid).S, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true; // keep going left to the first equal one
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::SetSorted(bool sorted)
{
    if (FSorted == sorted)
        return;
    if (sorted)
        Sort();
    FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool cs)
{
    if (FCaseSensitive == cs)
        return;
    FCaseSensitive = cs;
    if (FSorted)
        Sort();
}

void TStringList::Sort()
{
    Changing();
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const TItem& a, const TItem& b) { return CompareStrings(a.S, b.S) < 0; });
    Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare)
{
    if (FSorted)
        throw EKvException(msg::SortedListError);
    // The callback reads lines by index: sort a permutation, then apply it.
    QList<int> order(FItems.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    QList<TItem> sorted;
    sorted.reserve(FItems.size());
    for (int i : order)
        sorted.append(FItems.at(i));
    Changing();
    FItems = sorted;
    Changed();
}

QString TStringList::Text() const
{
    QString out;
    for (const TItem& item : FItems) {
        out += item.S;
        out += QLatin1String("\r\n");
    }
    return out;
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

void TStringList::SetText(const QString& text)
{
    BeginUpdate();
    Clear();
    for (const QString& line : SplitLines(text))
        Add(line);
    EndUpdate();
}

QString TStringList::DelimitedText() const
{
    if (FItems.size() == 1 && FItems.at(0).S.isEmpty())
        return QString(2, FQuoteChar);
    QString out;
    for (int i = 0; i < FItems.size(); ++i) {
        const QString& s = FItems.at(i).S;
        bool quote = s.contains(FQuoteChar) || s.contains(FDelimiter);
        if (!FStrictDelimiter && !quote)
            quote = std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= ' '; });
        if (i > 0)
            out += FDelimiter;
        if (quote) {
            QString q = s;
            q.replace(FQuoteChar, QString(2, FQuoteChar));
            out += FQuoteChar + q + FQuoteChar;
        } else {
            out += s;
        }
    }
    return out;
}

void TStringList::SetDelimitedText(const QString& text)
{
    auto isBlank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        if (!FStrictDelimiter)
            while (p < n && isBlank(text.at(p)))
                ++p;
    };
    skipBlanks();
    while (p < n) {
        QString s;
        if (text.at(p) == FQuoteChar) {
            ++p;
            while (p < n) {
                if (text.at(p) == FQuoteChar) {
                    if (p + 1 < n && text.at(p + 1) == FQuoteChar) {
                        s += FQuoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += text.at(p++);
            }
            // Text right after the closing quote belongs to the same item.
            while (p < n && text.at(p) != FDelimiter && (FStrictDelimiter || !isBlank(text.at(p))))
                s += text.at(p++);
        } else {
            while (p < n && text.at(p) != FDelimiter && (FStrictDelimiter || !isBlank(text.at(p))))
                s += text.at(p++);
        }
        Add(s);
        skipBlanks();
        if (p < n && text.at(p) == FDelimiter) {
            ++p;
            if (p == n)
                Add(QString());
            skipBlanks();
        }
    }
    EndUpdate();
}

QString TStringList::CommaText() const
{
    TStringList copy;
    copy.FItems = FItems;
    return copy.DelimitedText();
}

void TStringList::SetCommaText(const QString& text)
{
    const QChar delimiter = FDelimiter;
    const QChar quote = FQuoteChar;
    const bool strict = FStrictDelimiter;
    FDelimiter = QLatin1Char(',');
    FQuoteChar = QLatin1Char('"');
    FStrictDelimiter = false;
    SetDelimitedText(text);
    FDelimiter = delimiter;
    FQuoteChar = quote;
    FStrictDelimiter = strict;
}

QString TStringList::Names(int index) const
{
    const QString& s = Strings(index);
    const qsizetype p = s.indexOf(FNameValueSeparator);
    return p < 0 ? QString() : s.left(p);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString& s = Strings(index);
    const qsizetype p = s.indexOf(FNameValueSeparator);
    return p < 0 ? QString() : s.mid(p + 1);
}

void TStringList::SetValueFromIndex(int index, const QString& value)
{
    if (value.isEmpty()) {
        Delete(index);
        return;
    }
    const QString name = Names(index);
    SetStrings(index, name + FNameValueSeparator + value);
}

QString TStringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValues(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + FNameValueSeparator + value;
    if (i < 0)
        Add(line);
    else if (FSorted) {
        // A sorted list keeps its order: replace by delete and add.
        Delete(i);
        Add(line);
    } else
        SetStrings(i, line);
}

void TStringList::LoadFromFile(const QString& path, TTextEncoding encoding)
{
    SetText(ReadTextFile(path, encoding));
}

void TStringList::SaveToFile(const QString& path, TTextEncoding encoding) const
{
    WriteTextFile(path, Text(), encoding);
}

QStringList TStringList::ToStringList() const
{
    QStringList out;
    out.reserve(FItems.size());
    for (const TItem& item : FItems)
        out.append(item.S);
    return out;
}

bool TStringList::Equals(const TStringList& other) const
{
    if (FItems.size() != other.FItems.size())
        return false;
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems.at(i).S != other.FItems.at(i).S)
            return false;
    return true;
}
