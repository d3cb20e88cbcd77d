#include "Common/KvCommandLine.h"

#include <QCoreApplication>

const QString KvCommandLineQuoteError =
    QStringLiteral("H") + QStringLiteral("есоответствие открывающих и закрывающих кавычек.");

namespace {

const QString kEscapedQuote = QStringLiteral("$DQ$");
const QChar kQuote = QLatin1Char('"');

using TQuotePairs = QVector<QPair<int, int>>;

// Pairs every double quote with the next one, from the first; false when one is left alone
// (the pairs found so far remain in pairs).
bool MarkQuotedParamBounds(const QString& text, TQuotePairs& pairs)
{
    pairs.clear();
    int from = 0;
    for (;;) {
        const int open = text.indexOf(kQuote, from);
        if (open < 0)
            return true;
        const int close = text.indexOf(kQuote, open + 1);
        if (close < 0)
            return false;
        pairs.append({open, close});
        from = close + 1;
    }
}

bool InsidePair(const TQuotePairs& pairs, int pos)
{
    for (const auto& p : pairs)
        if (pos >= p.first && pos <= p.second)
            return true;
    return false;
}

// First position at or after from where sub occurs outside every quote pair; -1 when none
// (also when the quotes of str do not pair up).
int PosOutsideQuotes(const QString& sub, const QString& str, int from = 0)
{
    TQuotePairs pairs;
    if (!MarkQuotedParamBounds(str, pairs))
        return -1;
    int pos = str.indexOf(sub, from);
    while (pos >= 0) {
        if (!InsidePair(pairs, pos))
            return pos;
        pos = str.indexOf(sub, pos + 1);
    }
    return -1;
}

// Replaces every occurrence of what outside quotes by with, until none is left.
QString ReplaceOutsideQuotes(QString text, const QString& what, const QString& with)
{
    int pos = PosOutsideQuotes(what, text);
    while (pos >= 0) {
        text.replace(pos, what.size(), with);
        pos = PosOutsideQuotes(what, text, pos);
    }
    return text;
}

QString Unquote(QString text)
{
    text.remove(kQuote);
    text.replace(kEscapedQuote, QString(kQuote));
    return text;
}

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

QString TrimBlanks(const QString& text)
{
    int b = 0;
    int e = text.size();
    while (b < e && IsBlank(text.at(b)))
        ++b;
    while (e > b && IsBlank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

// Quotes an argument's part so that it stays one piece: from its start up to and including its
// last blank, so that the closing quote never follows a "/".
QString QuotePart(const QString& part)
{
    const int lastBlank = part.lastIndexOf(QLatin1Char(' '));
    if (part.isEmpty())
        return QStringLiteral("\"\"");
    if (lastBlank < 0)
        return part;
    return kQuote + part.left(lastBlank + 1) + kQuote + part.mid(lastBlank + 1);
}

} // namespace

// ---- TParamList ----

QString TParamList::Names(int index) const
{
    const QString& line = FLines.at(index);
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

QString TParamList::ValueFromIndex(int index) const
{
    const QString& line = FLines.at(index);
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1);
}

int TParamList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < FLines.size(); ++i)
        if (Names(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TParamList::ParamValueByName(const QString& paramName) const
{
    const int i = IndexOfName(paramName.trimmed());
    return i < 0 ? QString() : ValueFromIndex(i);
}

// ---- TSwitchList ----

int TSwitchList::AddSwitch(const QString& switchName)
{
    FItems.push_back({switchName, std::make_unique<TParamList>()});
    return int(FItems.size()) - 1;
}

int TSwitchList::IndexOf(const QString& switchName) const
{
    const QString name = switchName.trimmed();
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TParamList* TSwitchList::GetParamsBySwitchName(const QString& switchName) const
{
    const int i = IndexOf(switchName);
    return i < 0 ? nullptr : FItems[size_t(i)].Params.get();
}

// ---- TKvCommandLine ----

TKvCommandLine::TKvCommandLine(QObject* owner)
    : QObject(owner)
{
    if (QCoreApplication::instance())
        FParamLine = ParamLineFromCommandLine(CommandLineFromArguments(QCoreApplication::arguments()));
}

TKvCommandLine::TKvCommandLine(const QString& paramLine, QObject* owner)
    : QObject(owner)
    , FParamLine(paramLine)
{
}

TKvCommandLine::~TKvCommandLine() = default;

QString TKvCommandLine::ParamLineFromCommandLine(const QString& commandLine)
{
    if (commandLine.isEmpty())
        return QString();
    int cut;
    if (commandLine.startsWith(kQuote)) {
        const int close = commandLine.indexOf(kQuote, 1);
        cut = close < 0 ? 0 : close + 1; // no second quote: the line is taken whole
    } else {
        const int blank = commandLine.indexOf(QLatin1Char(' '));
        cut = blank < 0 ? commandLine.size() : blank + 1;
    }
    return TrimBlanks(commandLine.mid(cut));
}

QString TKvCommandLine::CommandLineFromArguments(const QStringList& arguments)
{
    QStringList parts;
    for (int i = 0; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        if (i == 0) { // the program path: quoted whole when it holds a blank
            parts.append(arg.contains(QLatin1Char(' ')) ? kQuote + arg + kQuote : arg);
            continue;
        }
        arg.replace(QString(kQuote), QStringLiteral("/\""));
        const int eq = arg.indexOf(QLatin1Char('='));
        if (eq > 0 && !arg.startsWith(QLatin1Char('/')))
            parts.append(QuotePart(arg.left(eq)) + QLatin1Char('=') + QuotePart(arg.mid(eq + 1)));
        else
            parts.append(QuotePart(arg));
    }
    return parts.join(QLatin1Char(' '));
}

void TKvCommandLine::Clear()
{
    FBlocks.clear();
    FSwitches.Clear();
    FTable.clear();
    FParseError.clear();
    FParsed = false;
}

bool TKvCommandLine::Parse()
{
    Clear();
    QString text = FParamLine;
    text.replace(QStringLiteral("/\""), kEscapedQuote);

    TQuotePairs pairs;
    if (!MarkQuotedParamBounds(text, pairs)) {
        FParseError = KvCommandLineQuoteError;
        return false;
    }

    text = TrimBlanks(text);
    text = ReplaceOutsideQuotes(text, QStringLiteral("  "), QStringLiteral(" "));
    text = ReplaceOutsideQuotes(text, QStringLiteral("= "), QStringLiteral("="));
    text = ReplaceOutsideQuotes(text, QStringLiteral(" ="), QStringLiteral("="));

    // Blocks: split at every blank outside quotes.
    int start = 0;
    while (start < text.size()) {
        int blank = PosOutsideQuotes(QStringLiteral(" "), text, start);
        if (blank < 0)
            blank = text.size();
        if (blank > start)
            FBlocks.append(text.mid(start, blank - start));
        start = blank + 1;
    }

    int current = -1;
    QString currentBlock;
    for (int i = 0; i < FBlocks.size(); ++i) {
        const QString& block = FBlocks.at(i);
        if (i == 0 && !block.startsWith(QLatin1Char('/')))
            current = FSwitches.AddSwitch(QString());
        if (block.startsWith(QLatin1Char('/'))) {
            currentBlock = Unquote(block);
            current = FSwitches.AddSwitch(currentBlock.mid(1));
            continue;
        }
        QString name;
        QString value;
        const int eq = PosOutsideQuotes(QStringLiteral("="), block);
        if (eq < 0) {
            value = Unquote(block);
        } else {
            name = Unquote(block.left(eq));
            value = Unquote(block.mid(eq + 1));
        }
        FTable.append({current, currentBlock, name, value});
        FSwitches.GetParamsBySwitchIndex(current)->Add(name + QLatin1Char('=') + value);
    }

    if (OnSwitch)
        for (int i = 0; i < FSwitches.Count(); ++i)
            OnSwitch(FSwitches.Strings(i), FSwitches.GetParamsBySwitchIndex(i));

    FParsed = true;
    return true;
}

bool TKvCommandLine::SwitchExists(const QString& switchName) const
{
    return FSwitches.IndexOf(switchName) >= 0;
}

void TKvCommandLine::GetBlockList(QStringList* list) const
{
    if (!list)
        return;
    list->clear();
    for (const QString& block : FBlocks)
        list->append(Unquote(block));
}
