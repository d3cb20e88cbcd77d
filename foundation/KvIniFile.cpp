#include "foundation/KvIniFile.h"
#include "framework/core/Logging.h"

#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/core/Graphics.h"
#include "framework/platform/Paths.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"
#include "framework/text/StringList.h"
#include "framework/text/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>


namespace {

const QString kQuote = QStringLiteral("<QUOTE_0027>");
const QString kDoubleQuote = QStringLiteral("<QUOTE_0022>");
const QString kTab = QStringLiteral("<TAB_0015>");
const QString kReturn = QStringLiteral("<RETURN_0013>");
const QString kSpace = QStringLiteral("<SPACE_0032>");
const QString kCrLf = QStringLiteral("\r\n");
const int kMaxListLines = 1000000;
// A section keeps a hash index of its idents (upper case -> first live entry) only once it holds
// more live entries than this; a smaller one is searched line by line, as a hash table apiece
// would cost a file of thousands of small sections more than its lines. The index, where there
// is one, is never empty, and a section's Live counts its live entries.
const int kIndexFrom = 16;

// The line of the first live entry of Ident in a section, or -1.
template <class TSection>
int FindEntry(const TSection& s, const QString& Ident)
{
    if (!s.Index.isEmpty()) {
        auto it = s.Index.constFind(KvUpperCase(Ident));
        return it == s.Index.constEnd() ? -1 : it.value();
    }
    for (int i = 0; i < s.Lines.size(); ++i) {
        const auto& l = s.Lines[i];
        if (l.IsEntry && !l.Deleted && KvSameText(l.Ident, Ident))
            return i;
    }
    return -1;
}

bool NeedsEscape(const QString& s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == '\'' || u == '"' || u == '\t' || u == '\r' || u == '\n' || u == ' ')
            return true;
    }
    return false;
}

QString LineKey(const QString& name, const QString& suffix, int index = -1)
{
    return index < 0 ? name + suffix : name + suffix + QString::number(index);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Escapes and value forms

QString TKvIniFile::EscapeValue(const QString& AValue)
{
    if (!NeedsEscape(AValue))
        return AValue;
    QString r;
    r.reserve(AValue.size() + 32);
    const qsizetype n = AValue.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AValue.at(i);
        switch (c.unicode()) {
        case '\'': r += kQuote; break;
        case '"': r += kDoubleQuote; break;
        case '\t': r += kTab; break;
        case ' ': r += kSpace; break;
        case '\r':
            // The pair CR LF is one line break; a lone CR or LF would split the stored line on the
            // next load, so it is stored as a line break too.
            if (i + 1 < n && AValue.at(i + 1) == QLatin1Char('\n'))
                ++i;
            r += kReturn;
            break;
        case '\n': r += kReturn; break;
        default: r += c;
        }
    }
    return r;
}

QString TKvIniFile::UnescapeValue(const QString& AValue)
{
    qsizetype first = AValue.indexOf(QLatin1Char('<'));
    if (first < 0)
        return AValue;
    QString r;
    r.reserve(AValue.size());
    r += QStringView(AValue).left(first);
    const qsizetype n = AValue.size();
    for (qsizetype i = first; i < n; ++i) {
        const QChar c = AValue.at(i);
        if (c == QLatin1Char('<')) {
            const QStringView rest = QStringView(AValue).mid(i);
            if (rest.startsWith(kQuote)) { r += QLatin1Char('\''); i += kQuote.size() - 1; continue; }
            if (rest.startsWith(kDoubleQuote)) { r += QLatin1Char('"'); i += kDoubleQuote.size() - 1; continue; }
            if (rest.startsWith(kTab)) { r += QLatin1Char('\t'); i += kTab.size() - 1; continue; }
            if (rest.startsWith(kReturn)) { r += kCrLf; i += kReturn.size() - 1; continue; }
            if (rest.startsWith(kSpace)) { r += QLatin1Char(' '); i += kSpace.size() - 1; continue; }
        }
        r += c;
    }
    return r;
}

bool TKvIniFile::TryParseInteger(const QString& AText, int& AValue)
{
    return KvTryStrToInt(AText, AValue);
}

// ---------------------------------------------------------------------------------------------
// Construction, loading and writing

TKvIniFile::TKvIniFile(const QString& FileName, bool AKeepUntouched)
    : FFileName(FileName), FKeepUntouched(AKeepUntouched)
{
    if (FFileName.isEmpty())
        return;
    // A stored Windows-style name is mapped to this workstation; an unmapped drive raises here.
    FPath = KvResolvePath(FFileName);
    QFile f(FPath);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw EKvException(QStringLiteral("Не удалось прочитать файл настроек %1: %2").arg(FFileName, KvSystemErrorText(f.errorString())));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EKvException(QStringLiteral("Не удалось прочитать файл настроек %1: %2").arg(FFileName, KvSystemErrorText(f.errorString())));
    Load(bytes);
}

void TKvIniFile::ResetImage(bool AReadFile)
{
    FSections.clear();
    FSectionIndex.clear();
    FPreamble.clear();
    FRawText.clear();
    FRawPreambleEnd = 0;
    FHasDuplicateSections = false;
    if (!AReadFile || FPath.isEmpty())
        return;
    QFile f(FPath);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw EKvException(QStringLiteral("Не удалось прочитать файл настроек %1: %2").arg(FFileName, KvSystemErrorText(f.errorString())));
    Load(f.readAll());
}

TKvIniFile::~TKvIniFile()
{
    if (!FUpdating || FPath.isEmpty())
        return;
    if (std::uncaught_exceptions() > FUncaught) {
        qCWarning(lcKvFoundation) << "Settings file not written: its changes were left by an error:" << FFileName;
        return;
    }
    try {
        UpdateFile();
    } catch (const std::exception& e) {
        qCWarning(lcKvFoundation) << "Settings file not written:" << e.what();
    }
}

namespace {

// Settings files are code page 1251, but an editor may have saved one as UTF-8, with or without a
// byte order mark. The mark is recognised; text without it is taken as UTF-8 when it decodes as
// UTF-8 without an error and holds Cyrillic letters that way (a code page 1251 text of Russian
// words is almost never valid UTF-8).
QString DecodeSettings(const QByteArray& bytes, bool& AUtf8)
{
    AUtf8 = true;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    bool ascii = true;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            for (const QChar c : text)
                if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
                    return text;
        }
    }
    AUtf8 = false;
    return TCp1251::Decode(bytes);
}

} // namespace

void TKvIniFile::Load(const QByteArray& bytes)
{
    bool utf8 = false;
    const QString text = DecodeSettings(bytes, utf8);
    // Untouched sections go back as they came only where the bytes can: from code page 1251.
    const bool raw = FKeepUntouched && !utf8;
    if (raw)
        FRawText = text;
    const qsizetype n = text.size();
    const QChar* d = text.constData();
    TSectionData* current = nullptr;
    int currentIndex = -1;
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype lineStart = pos;
        qsizetype end = pos;
        while (end < n && d[end] != QLatin1Char('\r') && d[end] != QLatin1Char('\n'))
            ++end;
        // Trim in place before copying anything.
        qsizetype b = pos, e = end;
        while (b < e && d[b].unicode() <= 32)
            ++b;
        while (e > b && d[e - 1].unicode() <= 32)
            --e;
        if (end < n) {
            if (d[end] == QLatin1Char('\r') && end + 1 < n && d[end + 1] == QLatin1Char('\n'))
                pos = end + 2;
            else
                pos = end + 1;
        } else {
            pos = end;
        }
        if (b == e || d[b] == QLatin1Char(';'))
            continue;
        if (d[b] == QLatin1Char('[') && d[e - 1] == QLatin1Char(']') && e - b >= 2) {
            qsizetype nb = b + 1, ne = e - 1;
            while (nb < ne && d[nb].unicode() <= 32)
                ++nb;
            while (ne > nb && d[ne - 1].unicode() <= 32)
                --ne;
            if (raw) {
                if (current)
                    current->RawEnd = lineStart;
                else
                    FRawPreambleEnd = lineStart;
            }
            AddSection(text.mid(nb, ne - nb));
            currentIndex = FSections.size() - 1;
            current = &FSections[currentIndex];
            if (raw)
                current->RawBegin = lineStart;
            continue;
        }
        if (!current) {
            FPreamble.append(text.mid(b, e - b));
            continue;
        }
        Line line;
        qsizetype eq = -1;
        for (qsizetype k = b; k < e; ++k) {
            if (d[k] == QLatin1Char('=')) {
                eq = k;
                break;
            }
        }
        if (eq >= 0) {
            line.IsEntry = true;
            qsizetype ie = eq, vb = eq + 1;
            while (ie > b && d[ie - 1].unicode() <= 32)
                --ie;
            while (vb < e && d[vb].unicode() <= 32)
                ++vb;
            line.Ident = text.mid(b, ie - b);
            line.Value = text.mid(vb, e - vb);
        } else {
            line.Value = text.mid(b, e - b);
        }
        AddLine(*current, std::move(line));
    }
    if (raw) {
        if (current)
            current->RawEnd = n;
        else
            FRawPreambleEnd = n;
    }
}

void TKvIniFile::WriteStringsInPlace(const QString& AFileName, const QString& ASection, const QString& AValueName,
                                     const QStringList& AStrings)
{
    const QString path = KvResolvePath(AFileName);
    QByteArray bytes;
    {
        QFile f(path);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                throw EKvException(QStringLiteral("Не удалось прочитать файл настроек %1: %2")
                                       .arg(AFileName, KvSystemErrorText(f.errorString())));
            bytes = f.readAll();
        }
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    bool utf8 = false;
    const QString text = DecodeSettings(bytes, utf8);

    // The lines with their own ends.
    struct TRaw {
        QString Text;
        QString End;
    };
    QVector<TRaw> lines;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype end = pos;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        qsizetype next = end;
        if (next < text.size())
            next += text.at(next) == QLatin1Char('\r') && next + 1 < text.size() && text.at(next + 1) == QLatin1Char('\n') ? 2 : 1;
        lines.append({text.mid(pos, end - pos), text.mid(end, next - end)});
        pos = next;
    }
    const QString eol = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n')) ? kCrLf : QStringLiteral("\n");

    const QString name = KvUpperCase(AValueName);
    const auto identOf = [](const QString& ALine) {
        const QString t = ALine.trimmed();
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        return eq <= 0 || t.startsWith(QLatin1Char(';')) ? QString() : KvUpperCase(t.left(eq).trimmed());
    };
    const auto ofTheList = [&name](const QString& AIdent) {
        if (AIdent == name || AIdent == name + QStringLiteral("_LINES"))
            return true;
        const QString prefix = name + QStringLiteral("_LINE_");
        if (!AIdent.startsWith(prefix) || AIdent.size() == prefix.size())
            return false;
        for (qsizetype i = prefix.size(); i < AIdent.size(); ++i)
            if (!AIdent.at(i).isDigit())
                return false;
        return true;
    };
    // The list's entries as a save writes them (its checks and escapes); the image only lends them.
    QStringList fresh;
    {
        TKvIniFile image(AFileName);
        image.WriteStrings(ASection, AValueName, AStrings);
        image.FUpdating = false;
        for (const QString& entry : image.ReadSectionValues(ASection))
            if (ofTheList(identOf(entry)))
                fresh << entry;
    }
    const auto sectionOf = [](const QString& ALine) {
        const QString t = ALine.trimmed();
        return t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) ? t.mid(1, t.size() - 2).trimmed()
                                                                                              : QString();
    };

    int header = -1;
    int sectionEnd = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        const QString s = sectionOf(lines.at(i).Text);
        if (s.isEmpty())
            continue;
        if (header >= 0) {
            sectionEnd = i;
            break;
        }
        if (s.compare(ASection, Qt::CaseInsensitive) == 0)
            header = i;
    }
    QVector<TRaw> block;
    int at = -1;
    if (header >= 0) {
        QHash<QString, QString> former; // ident -> its line as it stands
        for (int i = sectionEnd - 1; i > header; --i) {
            const QString ident = identOf(lines.at(i).Text);
            if (ident.isEmpty() || !ofTheList(ident))
                continue;
            former.insert(ident, lines.at(i).Text);
            lines.remove(i);
            --sectionEnd;
            at = i;
        }
        if (at < 0) {
            at = sectionEnd;
            while (at > header + 1 && lines.at(at - 1).Text.trimmed().isEmpty())
                --at;
        }
        for (const QString& entry : fresh) {
            const QString ident = identOf(entry);
            const QString kept = former.value(ident);
            const bool same = !kept.isNull()
                              && UnescapeValue(kept.mid(kept.indexOf(QLatin1Char('=')) + 1).trimmed())
                                     == UnescapeValue(entry.mid(entry.indexOf(QLatin1Char('=')) + 1));
            block.append({same ? kept : entry, eol});
        }
    } else {
        if (!lines.isEmpty() && lines.last().End.isEmpty())
            lines.last().End = eol;
        at = lines.size();
        block.append({QLatin1Char('[') + ASection + QLatin1Char(']'), eol});
        for (const QString& entry : fresh)
            block.append({entry, eol});
    }
    // The line before the list keeps an end of line to stand on.
    if (at > 0 && at == lines.size() && lines.at(at - 1).End.isEmpty())
        lines[at - 1].End = eol;
    for (int i = 0; i < block.size(); ++i)
        lines.insert(at + i, block.at(i));

    QString out;
    for (const TRaw& l : std::as_const(lines))
        out += l.Text + l.End;
    const QByteArray written = utf8 ? (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + out.toUtf8()
                                    : TCp1251::Encode(out, AFileName);
    QString error;
    if (!TryWriteFileAtomic(path, written, error))
        throw EKvException(QStringLiteral("Не удалось записать файл настроек %1: %2").arg(AFileName, error));
}

QString TKvIniFile::ImageText() const
{
    qsizetype size = 0;
    for (const TSectionData& s : FSections) {
        if (s.Deleted)
            continue;
        size += s.Name.size() + 6;
        for (const Line& l : s.Lines)
            size += l.Ident.size() + l.Value.size() + 3;
    }
    QString out;
    out.reserve(size + 64);
    const bool raw = !FRawText.isEmpty();
    if (raw) {
        const QStringView preamble = QStringView(FRawText).left(FRawPreambleEnd);
        out += preamble;
        if (!preamble.isEmpty() && !preamble.endsWith(QLatin1Char('\n')) && !preamble.endsWith(QLatin1Char('\r')))
            out += kCrLf;
    } else {
        for (const QString& p : FPreamble) {
            out += p;
            out += kCrLf;
        }
    }
    for (const TSectionData& s : FSections) {
        if (s.Deleted)
            continue;
        if (raw && s.RawBegin >= 0 && !s.Touched) {
            const QStringView text = QStringView(FRawText).mid(s.RawBegin, s.RawEnd - s.RawBegin);
            out += text;
            // The file's last line may lack its end; what follows starts on a line of its own.
            if (!text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r')))
                out += kCrLf;
            continue;
        }
        out += QLatin1Char('[');
        out += s.Name;
        out += QLatin1Char(']');
        out += kCrLf;
        for (const Line& l : s.Lines) {
            if (l.Deleted)
                continue;
            if (l.IsEntry) {
                out += l.Ident;
                out += QLatin1Char('=');
            }
            out += l.Value;
            out += kCrLf;
        }
        out += kCrLf;
    }
    return out;
}

void TKvIniFile::UpdateFile()
{
    if (FPath.isEmpty())
        throw EKvException(QStringLiteral("Не задано имя файла настроек"));
    const QByteArray bytes = TCp1251::Encode(ImageText(), FFileName);
    QString error;
    if (!TryWriteFileAtomic(FPath, bytes, error))
        throw EKvException(QStringLiteral("Не удалось записать файл настроек %1: %2").arg(FFileName, error));
    FUpdating = false;
}

// ---------------------------------------------------------------------------------------------
// The image

void TKvIniFile::AddLine(TSectionData& s, Line line)
{
    if (line.IsEntry) {
        // The first entry of an ident wins.
        if (!s.Index.isEmpty()) {
            const QString key = KvUpperCase(line.Ident);
            if (s.Index.contains(key))
                s.HasDuplicates = true;
            else
                s.Index.insert(key, s.Lines.size());
        }
        ++s.Live;
    }
    s.Lines.append(std::move(line));
    if (s.Index.isEmpty() && s.Live > kIndexFrom)
        RebuildKeyIndex(s);
}

TKvIniFile::TSectionData* TKvIniFile::FindSection(const QString& name)
{
    auto it = FSectionIndex.constFind(KvUpperCase(name));
    return it == FSectionIndex.constEnd() ? nullptr : &FSections[it.value()];
}

const TKvIniFile::TSectionData* TKvIniFile::FindSection(const QString& name) const
{
    auto it = FSectionIndex.constFind(KvUpperCase(name));
    return it == FSectionIndex.constEnd() ? nullptr : &FSections[it.value()];
}

TKvIniFile::TSectionData& TKvIniFile::AddSection(const QString& name)
{
    const QString key = KvUpperCase(name);
    if (FSectionIndex.contains(key))
        FHasDuplicateSections = true;
    else
        FSectionIndex.insert(key, FSections.size());
    TSectionData s;
    s.Name = name;
    FSections.append(std::move(s));
    return FSections.last();
}

void TKvIniFile::RebuildSectionIndex()
{
    FSectionIndex.clear();
    for (int i = 0; i < FSections.size(); ++i) {
        if (FSections[i].Deleted)
            continue;
        const QString key = KvUpperCase(FSections[i].Name);
        if (!FSectionIndex.contains(key))
            FSectionIndex.insert(key, i);
    }
}

void TKvIniFile::RebuildKeyIndex(TSectionData& s)
{
    s.Index.clear();
    if (s.Live <= kIndexFrom)
        return;
    s.Index.reserve(s.Live);
    s.HasDuplicates = false;
    for (int i = 0; i < s.Lines.size(); ++i) {
        const Line& l = s.Lines[i];
        if (l.Deleted || !l.IsEntry)
            continue;
        const QString key = KvUpperCase(l.Ident);
        if (s.Index.contains(key))
            s.HasDuplicates = true;
        else
            s.Index.insert(key, i);
    }
}

void TKvIniFile::CheckName(const QString& name, bool isIdent)
{
    for (const QChar c : name) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || (isIdent && c == QLatin1Char('=')))
            throw EKvException(isIdent ? QStringLiteral("Недопустимое имя ключа настроек: '%1'").arg(name)
                                       : QStringLiteral("Недопустимое имя секции настроек: '%1'").arg(name));
    }
}

const QString* TKvIniFile::FindValue(const QString& Section, const QString& Ident) const
{
    const auto* s = FindSection(Section);
    if (!s)
        return nullptr;
    const int i = FindEntry(*s, Ident);
    return i < 0 ? nullptr : &s->Lines[i].Value;
}

void TKvIniFile::SetValue(const QString& Section, const QString& Ident, const QString& Value)
{
    CheckName(Section, false);
    CheckName(Ident, true);
    qsizetype bad = 0;
    if (!TCp1251::CanEncode(Value, &bad))
        TCp1251::Encode(Value, FFileName + QLatin1Char(':') + Section + QLatin1Char('.') + Ident);
    if (!TCp1251::CanEncode(Section) || !TCp1251::CanEncode(Ident))
        TCp1251::Encode(Section + QLatin1Char('.') + Ident, FFileName);
    auto* s = FindSection(Section);
    if (!s)
        s = &AddSection(Section);
    const int i = FindEntry(*s, Ident);
    s->Touched = true;
    if (i >= 0) {
        s->Lines[i].Value = Value;
    } else {
        Line l;
        l.IsEntry = true;
        l.Ident = Ident;
        l.Value = Value;
        AddLine(*s, std::move(l));
    }
    FUpdating = true;
}

// ---------------------------------------------------------------------------------------------
// Reads and writes

QString TKvIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    const QString* v = FindValue(Section, Ident);
    const QString& r = v ? *v : Default;
    return FSafeSaving ? UnescapeValue(r) : r;
}

void TKvIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    SetValue(Section, Ident, FSafeSaving ? EscapeValue(Value) : Value);
}

int TKvIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const
{
    int v = 0;
    return TryParseInteger(ReadString(Section, Ident, QString()), v) ? v : Default;
}

void TKvIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

bool TKvIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TKvIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TKvIniFile::ReadBinaryStream(const QString& Section, const QString& Name) const
{
    const QString text = ReadString(Section, Name, QString());
    QByteArray out;
    out.reserve(text.size() / 2);
    auto hexVal = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') return u - '0';
        if (u >= 'A' && u <= 'F') return u - 'A' + 10;
        if (u >= 'a' && u <= 'f') return u - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hexVal(text.at(i)), lo = hexVal(text.at(i + 1));
        if (hi < 0 || lo < 0)
            break; // the bytes up to the first character that is no hexadecimal digit
        out.append(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

void TKvIniFile::WriteBinaryStream(const QString& Section, const QString& Name, const QByteArray& Value)
{
    WriteString(Section, Name, QString::fromLatin1(Value.toHex().toUpper()));
}

QStringList TKvIniFile::ReadSection(const QString& Section) const
{
    QStringList r;
    if (const auto* s = FindSection(Section)) {
        for (const Line& l : s->Lines)
            if (!l.Deleted && l.IsEntry)
                r.append(l.Ident);
    }
    return r;
}

QStringList TKvIniFile::ReadSections() const
{
    QStringList r;
    for (const TSectionData& s : FSections)
        if (!s.Deleted)
            r.append(s.Name);
    return r;
}

QStringList TKvIniFile::ReadSectionValues(const QString& Section) const
{
    QStringList r;
    if (const auto* s = FindSection(Section)) {
        for (const Line& l : s->Lines) {
            if (l.Deleted)
                continue;
            r.append(l.IsEntry ? l.Ident + QLatin1Char('=') + l.Value : l.Value);
        }
    }
    return r;
}

bool TKvIniFile::SectionExists(const QString& Section) const
{
    // As the base class answers it: a section counts when it holds at least one entry.
    const auto* s = FindSection(Section);
    return s && s->Live > 0;
}

bool TKvIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
    return FindValue(Section, Ident) != nullptr;
}

void TKvIniFile::EraseSection(const QString& Section)
{
    FUpdating = true;
    auto it = FSectionIndex.find(KvUpperCase(Section));
    if (it == FSectionIndex.end())
        return;
    TSectionData& s = FSections[it.value()];
    s.Deleted = true;
    s.Lines.clear();
    s.Index.clear();
    s.Live = 0;
    FSectionIndex.erase(it);
    if (FHasDuplicateSections)
        RebuildSectionIndex();
}

void TKvIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    FUpdating = true;
    auto* s = FindSection(Section);
    if (!s)
        return;
    const int i = FindEntry(*s, Ident);
    if (i < 0)
        return;
    s->Lines[i].Deleted = true;
    s->Touched = true;
    --s->Live;
    // Line by line the next entry of the ident is found by itself; an index finds it when rebuilt.
    if (!s->Index.isEmpty()) {
        if (s->HasDuplicates)
            RebuildKeyIndex(*s);
        else
            s->Index.remove(KvUpperCase(Ident));
    }
}

// ---------------------------------------------------------------------------------------------
// Lists and counters

void TKvIniFile::WriteStrings(const QString& ASectionName, const QString& AValueName, const QStringList& AStrings,
                              const QString& ADefaultValue)
{
    if (QFileInfo(FFileName).fileName().isEmpty())
        return;
    // Checked before anything is written, so that a list is stored whole or not at all.
    for (const QString& line : AStrings) {
        qsizetype bad = 0;
        if (!TCp1251::CanEncode(line, &bad))
            TCp1251::Encode(line, FFileName + QLatin1Char(':') + ASectionName + QLatin1Char('.') + AValueName);
    }
    FUpdating = true;
    if (!FFastSaving) {
        for (int i = 0; i <= 100; ++i)
            DeleteKey(ASectionName, LineKey(AValueName, QStringLiteral("_Line_"), i));
    }
    WriteInteger(ASectionName, LineKey(AValueName, QStringLiteral("_Lines")), AStrings.size());
    WriteString(ASectionName, AValueName, ADefaultValue);
    for (int i = 0; i < AStrings.size(); ++i)
        WriteString(ASectionName, LineKey(AValueName, QStringLiteral("_Line_"), i), AStrings.at(i));
}

QStringList TKvIniFile::ReadStrings(const QString& ASectionName, const QString& AValueName) const
{
    QStringList r;
    const int count = ReadInteger(ASectionName, LineKey(AValueName, QStringLiteral("_Lines")), 0);
    const QString def = ReadString(ASectionName, AValueName, QString());
    // The count comes from the file: past the highest line key present only defaults can follow,
    // and a damaged count cannot make the list grow without bound.
    int present = -1;
    if (const auto* s = FindSection(ASectionName)) {
        const QString prefix = KvUpperCase(LineKey(AValueName, QStringLiteral("_Line_")));
        for (const Line& l : s->Lines) {
            if (!l.IsEntry || l.Deleted || l.Ident.size() <= prefix.size())
                continue;
            const QString key = KvUpperCase(l.Ident);
            if (!key.startsWith(prefix))
                continue;
            bool ok = false;
            const int i = QStringView(key).mid(prefix.size()).toInt(&ok);
            if (ok && i > present)
                present = i;
        }
    }
    const int total = qMin(count, qMax(present + 1, kMaxListLines));
    for (int i = 0; i < total; ++i) {
        if (i > present) {
            r.append(def);
            continue;
        }
        const QString* v = FindValue(ASectionName, LineKey(AValueName, QStringLiteral("_Line_"), i));
        r.append(v ? (FSafeSaving ? UnescapeValue(*v) : *v) : def);
    }
    return r;
}

int TKvIniFile::GetGenerator(const QString& ASection, const QString& Ident)
{
    const int value = ReadInteger(ASection, Ident, 1);
    WriteInteger(ASection, Ident, value + 1);
    return value;
}

// ---------------------------------------------------------------------------------------------
// Entry lines

QString TKvIniFile::ReadStringFromStrings(const QStringList& AStrings, const QString& Ident, const QString& Default,
                                          bool ASafeSaving)
{
    const QString key = KvUpperCase(Ident);
    for (const QString& line : AStrings) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || eq != Ident.size())
            continue;
        if (KvUpperCase(line.left(eq)) != key)
            continue;
        const QString value = line.mid(eq + 1);
        return ASafeSaving ? UnescapeValue(value) : value;
    }
    return Default;
}

int TKvIniFile::ReadIntegerFromStrings(const QStringList& AStrings, const QString& Ident, int Default)
{
    int v = 0;
    return TryParseInteger(ReadStringFromStrings(AStrings, Ident, QString(), true), v) ? v : Default;
}

bool TKvIniFile::ReadBoolFromStrings(const QStringList& AStrings, const QString& Ident, bool Default)
{
    return ReadIntegerFromStrings(AStrings, Ident, Default ? 1 : 0) != 0;
}

QString TKvIniFile::ReadStringFromStrings(const TStringList* AStrings, const QString& Ident, const QString& Default,
                                          bool ASafeSaving)
{
    return AStrings ? ReadStringFromStrings(AStrings->ToStringList(), Ident, Default, ASafeSaving) : Default;
}

int TKvIniFile::ReadIntegerFromStrings(const TStringList* AStrings, const QString& Ident, int Default)
{
    return AStrings ? ReadIntegerFromStrings(AStrings->ToStringList(), Ident, Default) : Default;
}

bool TKvIniFile::ReadBoolFromStrings(const TStringList* AStrings, const QString& Ident, bool Default)
{
    return AStrings ? ReadBoolFromStrings(AStrings->ToStringList(), Ident, Default) : Default;
}

// ---------------------------------------------------------------------------------------------
// String-list forms

void TKvIniFile::ReadSection(const QString& Section, TStringList* Strings) const
{
    if (!Strings)
        return;
    Strings->BeginUpdate();
    Strings->Clear();
    Strings->AddStrings(ReadSection(Section));
    Strings->EndUpdate();
}

void TKvIniFile::ReadSections(TStringList* Strings) const
{
    if (!Strings)
        return;
    Strings->BeginUpdate();
    Strings->Clear();
    Strings->AddStrings(ReadSections());
    Strings->EndUpdate();
}

void TKvIniFile::ReadSectionValues(const QString& Section, TStringList* Strings) const
{
    if (!Strings)
        return;
    Strings->BeginUpdate();
    Strings->Clear();
    Strings->AddStrings(ReadSectionValues(Section));
    Strings->EndUpdate();
}

void TKvIniFile::WriteStrings(const QString& ASectionName, const QString& AValueName, const TStringList* AStrings,
                              const QString& ADefaultValue)
{
    WriteStrings(ASectionName, AValueName, AStrings ? AStrings->ToStringList() : QStringList(), ADefaultValue);
}

void TKvIniFile::ReadFillStrings(const QString& ASectionName, const QString& AValueName, TStringList* AStrings) const
{
    if (!AStrings)
        return;
    AStrings->BeginUpdate();
    AStrings->Clear();
    AStrings->AddStrings(ReadStrings(ASectionName, AValueName));
    AStrings->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Numbers and dates

double TKvIniFile::ReadFloat(const QString& Section, const QString& Name, double Default) const
{
    double v = 0;
    return TryStrToFloat(ReadString(Section, Name, QString()), v) ? v : Default;
}

void TKvIniFile::WriteFloat(const QString& Section, const QString& Name, double Value)
{
    WriteString(Section, Name, FloatToStr(Value));
}

double TKvIniFile::ReadDate(const QString& Section, const QString& Name, double Default) const
{
    TDateTime v = 0;
    return TryStrToDate(ReadString(Section, Name, QString()), v) ? v : Default;
}

void TKvIniFile::WriteDate(const QString& Section, const QString& Name, double Value)
{
    WriteString(Section, Name, DateToStr(Value));
}

double TKvIniFile::ReadDateTime(const QString& Section, const QString& Name, double Default) const
{
    TDateTime v = 0;
    return TryStrToDateTime(ReadString(Section, Name, QString()), v) ? v : Default;
}

void TKvIniFile::WriteDateTime(const QString& Section, const QString& Name, double Value)
{
    WriteString(Section, Name, DateTimeToStr(Value));
}

double TKvIniFile::ReadTime(const QString& Section, const QString& Name, double Default) const
{
    const QString text = ReadString(Section, Name, QString());
    if (KvTrim(text).isEmpty())
        return Default;
    try {
        return StrToTime(text);
    } catch (const std::exception&) {
        return Default;
    }
}

void TKvIniFile::WriteTime(const QString& Section, const QString& Name, double Value)
{
    WriteString(Section, Name, TimeToStr(Value));
}

// ---------------------------------------------------------------------------------------------
// Fonts

namespace {
struct TStyleWord {
    TFontStyle Style;
    const char* Word;
};
const TStyleWord kStyleWords[] = {
    {fsBold, "fsbold"}, {fsItalic, "fsitalic"}, {fsUnderline, "fsUnderLine"}, {fsStrikeOut, "fsstrikeout"}};
} // namespace

void TKvIniFile::WriteFont(const QString& ASection, const QString& Ident, const TFont& AFont)
{
    QString styles;
    for (const TStyleWord& w : kStyleWords)
        if (AFont.Style.testFlag(w.Style))
            styles += QLatin1String(w.Word) + QLatin1Char(',');
    WriteString(ASection, Ident + QStringLiteral("_FontName"), AFont.Name);
    WriteString(ASection, Ident + QStringLiteral("_FontStyle"), styles);
    WriteInteger(ASection, Ident + QStringLiteral("_FontSize"), AFont.Size);
    WriteInteger(ASection, Ident + QStringLiteral("_FontColor"), AFont.Color);
}

TFont TKvIniFile::ReadFont(const QString& ASection, const QString& Ident, const TFont& ADefault) const
{
    TFont font = ADefault;
    ReadFillFont(ASection, Ident, &font);
    return font;
}

void TKvIniFile::ReadFillFont(const QString& ASection, const QString& Ident, TFont* AFont) const
{
    if (!AFont)
        return;
    AFont->Name = ReadString(ASection, Ident + QStringLiteral("_FontName"), AFont->Name);
    const QString styles = ReadString(ASection, Ident + QStringLiteral("_FontStyle"), QString());
    for (const TStyleWord& w : kStyleWords)
        if (styles.contains(QLatin1String(w.Word)))
            AFont->Style |= w.Style; // styles are only added
    AFont->Size = ReadInteger(ASection, Ident + QStringLiteral("_FontSize"), AFont->Size);
    AFont->Color = ReadInteger(ASection, Ident + QStringLiteral("_FontColor"), AFont->Color);
}
