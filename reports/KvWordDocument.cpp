#include "reports/KvWordDocument.h"

#include "framework/core/Exception.h"
#include "framework/platform/Paths.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/Cp1251.h"
#include "framework/text/RtfText.h"
#include "framework/text/TextFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <functional>
#include <list>
#include <vector>
#include <zip.h>

// ---- Tags and values ----

void TKvTagValues::Add(const QString& ATag, const QString& AValue)
{
    FValues.insert(ATag.toUpper(), AValue);
    FMaxLength = std::max(FMaxLength, int(ATag.size()));
}

const QString* TKvTagValues::Find(const QString& ATag) const
{
    auto it = FValues.constFind(ATag.toUpper());
    return it == FValues.constEnd() ? nullptr : &it.value();
}

namespace {

// Stands for a tab, a line break or another element that no tag can run across.
const QChar kBreak(0x0001);

struct TMatch {
    int Start = 0; // first character of the tag in the paragraph's text
    int End = 0;   // past its last one
    const QString* Value = nullptr;
};

// The tags of one text, left to right; a replaced tag's text is not looked at again.
QVector<TMatch> FindTags(const QString& AText, const TKvTagValues& AValues)
{
    QVector<TMatch> found;
    const int n = int(AText.size());
    const int maxLength = AValues.MaxTagLength();
    int i = 0;
    while (i < n) {
        if (AText.at(i) != QLatin1Char('[')) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && j - i < maxLength && AText.at(j) != QLatin1Char(']') && AText.at(j) != kBreak)
            ++j;
        if (j < n && AText.at(j) == QLatin1Char(']')) {
            if (const QString* value = AValues.Find(AText.mid(i, j - i + 1))) {
                found.push_back({i, j + 1, value});
                i = j + 1;
                continue;
            }
        }
        ++i;
    }
    return found;
}

// A value's lines and tabs as characters to write: CR LF and a lone CR become LF; other control
// characters cannot stand in a document's text and are left out.
QString CleanValue(const QString& AValue)
{
    QString v = AValue;
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(v.size());
    for (QChar c : v) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\n' && u != '\t') || u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

void AppendEscaped(QString& AOut, QChar c)
{
    switch (c.unicode()) {
    case '&': AOut += QStringLiteral("&amp;"); break;
    case '<': AOut += QStringLiteral("&lt;"); break;
    case '>': AOut += QStringLiteral("&gt;"); break;
    default: AOut += c;
    }
}

// ---- XML parts ----

enum TXmlFlavor { xfWord, xfOdf };

bool IsParagraph(TXmlFlavor AFlavor, const QString& AName)
{
    if (AFlavor == xfWord)
        return AName == QLatin1String("w:p");
    return AName == QLatin1String("text:p") || AName == QLatin1String("text:h");
}

// Word: elements inside a paragraph that stand for characters no tag holds.
bool IsWordBreak(const QString& AName)
{
    static const QSet<QString> names{QStringLiteral("w:tab"), QStringLiteral("w:br"), QStringLiteral("w:cr"),
                                     QStringLiteral("w:sym"), QStringLiteral("w:noBreakHyphen"),
                                     QStringLiteral("w:ptab")};
    return names.contains(AName);
}

// OpenDocument: elements inside a paragraph that do not interrupt its text.
bool IsOdfTransparent(const QString& AName)
{
    static const QSet<QString> names{
        QStringLiteral("text:span"),           QStringLiteral("text:a"),
        QStringLiteral("text:bookmark"),       QStringLiteral("text:bookmark-start"),
        QStringLiteral("text:bookmark-end"),   QStringLiteral("text:soft-page-break"),
        QStringLiteral("text:change-start"),   QStringLiteral("text:change-end"),
        QStringLiteral("text:reference-mark-start"), QStringLiteral("text:reference-mark-end")};
    return names.contains(AName);
}

QString EncodeXmlValue(TXmlFlavor AFlavor, const QString& AValue)
{
    const QString v = CleanValue(AValue);
    QString out;
    if (AFlavor == xfWord) {
        for (QChar c : v) {
            if (c == QLatin1Char('\n'))
                out += QStringLiteral("</w:t><w:br/><w:t xml:space=\"preserve\">");
            else if (c == QLatin1Char('\t'))
                out += QStringLiteral("</w:t><w:tab/><w:t xml:space=\"preserve\">");
            else
                AppendEscaped(out, c);
        }
        return out;
    }
    // OpenDocument collapses spaces: the second and later ones of a run are written as <text:s/>.
    int i = 0;
    const int n = int(v.size());
    while (i < n) {
        const QChar c = v.at(i);
        if (c == QLatin1Char('\n')) {
            out += QStringLiteral("<text:line-break/>");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("<text:tab/>");
        } else if (c == QLatin1Char(' ')) {
            int j = i + 1;
            while (j < n && v.at(j) == QLatin1Char(' '))
                ++j;
            out += QLatin1Char(' ');
            const int more = j - i - 1;
            if (more == 1)
                out += QStringLiteral("<text:s/>");
            else if (more > 1)
                out += QStringLiteral("<text:s text:c=\"%1\"/>").arg(more);
            i = j;
            continue;
        } else {
            AppendEscaped(out, c);
        }
        ++i;
    }
    return out;
}

[[noreturn]] void XmlFault(const QString& AWhat, int APos)
{
    throw EKvException(QStringLiteral("Текст документа повреждён: %1 (позиция %2).").arg(AWhat).arg(APos));
}

QString DecodeEntities(QStringView AText)
{
    if (!AText.contains(QLatin1Char('&')))
        return AText.toString();
    QString out;
    out.reserve(AText.size());
    qsizetype i = 0;
    while (i < AText.size()) {
        const QChar c = AText.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype semi = AText.indexOf(QLatin1Char(';'), i + 1);
        if (semi < 0 || semi - i > 12) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = AText.mid(i + 1, semi - i - 1);
        bool ok = true;
        if (name == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (name == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (name == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (name == QLatin1String("apos"))
            out += QLatin1Char('\'');
        else if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok && code <= 0x10FFFF) {
                const char32_t ch = char32_t(code);
                out += QString::fromUcs4(&ch, 1);
            } else {
                ok = false;
            }
        } else {
            ok = false;
        }
        if (!ok) {
            out += AText.mid(i, semi - i + 1);
        }
        i = semi + 1;
    }
    return out;
}

// The end ('>') of the markup that starts at APos, quotes respected.
int TagEnd(const QString& AXml, int APos)
{
    QChar quote;
    for (int i = APos + 1; i < AXml.size(); ++i) {
        const QChar c = AXml.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i;
        }
    }
    XmlFault(QStringLiteral("незакрытый тег"), APos);
}

struct TSegment {
    int Start = 0;      // the raw text in the part
    int End = 0;
    int AttrInsert = -1; // Word: where xml:space="preserve" goes into the run's <w:t>, -1 none
    int Paragraph = 0;
    int FirstCell = 0;  // its characters in the paragraph's text
    int CellCount = 0;
};

struct TParagraph {
    QString Text;            // the paragraph's characters, kBreak where its text is interrupted
    QVector<int> Segments;   // per character: its segment, -1 for a break
};

struct TEdit {
    int Pos = 0;
    int Length = 0;
    QString Text;
};

QString ApplyEdits(const QString& ASource, QVector<TEdit>& AEdits)
{
    std::stable_sort(AEdits.begin(), AEdits.end(), [](const TEdit& a, const TEdit& b) { return a.Pos < b.Pos; });
    QString out;
    out.reserve(ASource.size() + ASource.size() / 8);
    int at = 0;
    for (const TEdit& e : AEdits) {
        out += QStringView(ASource).mid(at, e.Pos - at);
        out += e.Text;
        at = e.Pos + e.Length;
    }
    out += QStringView(ASource).mid(at);
    return out;
}

QString FillXml(const QString& AXml, const TKvTagValues& AValues, TXmlFlavor AFlavor, int* ACount)
{
    if (ACount)
        *ACount = 0;
    const QString textElement = AFlavor == xfWord ? QStringLiteral("w:t") : QString();
    QVector<TSegment> segments;
    QVector<TParagraph> paragraphs;
    QVector<int> open; // the open paragraphs, innermost last
    bool inText = false;
    int attrInsert = -1;

    auto addBreak = [&]() {
        if (open.isEmpty())
            return;
        TParagraph& p = paragraphs[open.last()];
        p.Text += kBreak;
        p.Segments.push_back(-1);
    };
    auto addText = [&](int AStart, int AEnd, const QString& AText) {
        if (open.isEmpty() || AText.isEmpty() || (!textElement.isEmpty() && !inText))
            return;
        TParagraph& p = paragraphs[open.last()];
        TSegment s;
        s.Start = AStart;
        s.End = AEnd;
        s.AttrInsert = attrInsert;
        s.Paragraph = open.last();
        s.FirstCell = int(p.Text.size());
        s.CellCount = int(AText.size());
        const int index = int(segments.size());
        segments.push_back(s);
        p.Text += AText;
        for (int k = 0; k < AText.size(); ++k)
            p.Segments.push_back(index);
    };

    const int n = int(AXml.size());
    int pos = 0;
    while (pos < n) {
        if (AXml.at(pos) != QLatin1Char('<')) {
            int end = int(AXml.indexOf(QLatin1Char('<'), pos));
            if (end < 0)
                end = n;
            addText(pos, end, DecodeEntities(QStringView(AXml).mid(pos, end - pos)));
            pos = end;
            continue;
        }
        const QStringView rest = QStringView(AXml).mid(pos);
        if (rest.startsWith(QLatin1String("<!--"))) {
            const int end = int(AXml.indexOf(QStringLiteral("-->"), pos + 4));
            if (end < 0)
                XmlFault(QStringLiteral("незакрытый комментарий"), pos);
            pos = end + 3;
            continue;
        }
        if (rest.startsWith(QLatin1String("<![CDATA["))) {
            const int end = int(AXml.indexOf(QStringLiteral("]]>"), pos + 9));
            if (end < 0)
                XmlFault(QStringLiteral("незакрытый блок CDATA"), pos);
            addText(pos, end + 3, AXml.mid(pos + 9, end - pos - 9));
            pos = end + 3;
            continue;
        }
        if (rest.startsWith(QLatin1String("<?"))) {
            const int end = int(AXml.indexOf(QStringLiteral("?>"), pos + 2));
            if (end < 0)
                XmlFault(QStringLiteral("незакрытая инструкция"), pos);
            pos = end + 2;
            continue;
        }
        const int end = TagEnd(AXml, pos);
        if (rest.startsWith(QLatin1String("<!"))) {
            pos = end + 1;
            continue;
        }
        const bool closing = AXml.at(pos + 1) == QLatin1Char('/');
        const bool selfClosing = !closing && AXml.at(end - 1) == QLatin1Char('/');
        int nameStart = pos + (closing ? 2 : 1);
        int nameEnd = nameStart;
        while (nameEnd < end) {
            const QChar c = AXml.at(nameEnd);
            if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('>'))
                break;
            ++nameEnd;
        }
        const QString name = AXml.mid(nameStart, nameEnd - nameStart);
        if (name.isEmpty())
            XmlFault(QStringLiteral("тег без имени"), pos);
        if (IsParagraph(AFlavor, name)) {
            if (closing) {
                if (open.isEmpty())
                    XmlFault(QStringLiteral("лишний конец абзаца"), pos);
                open.pop_back();
            } else {
                addBreak(); // a paragraph inside another one (a text box, a note) interrupts it
                if (!selfClosing) {
                    paragraphs.push_back(TParagraph());
                    open.push_back(int(paragraphs.size()) - 1);
                }
            }
        } else if (!textElement.isEmpty() && name == textElement) {
            if (closing) {
                inText = false;
            } else if (!selfClosing) {
                inText = true;
                attrInsert = QStringView(AXml).mid(pos, end - pos).contains(QLatin1String("xml:space")) ? -1 : end;
            }
        } else if (AFlavor == xfWord ? (!closing && IsWordBreak(name)) : !IsOdfTransparent(name)) {
            addBreak();
        }
        pos = end + 1;
    }
    if (!open.isEmpty())
        XmlFault(QStringLiteral("незакрытый абзац"), n);

    // The replacements: the value in the run where the tag starts, the rest of the tag removed.
    QVector<TEdit> edits;
    QSet<int> attrDone;
    int count = 0;
    for (int pi = 0; pi < paragraphs.size(); ++pi) {
        const TParagraph& p = paragraphs.at(pi);
        const QVector<TMatch> matches = FindTags(p.Text, AValues);
        if (matches.isEmpty())
            continue;
        count += int(matches.size());
        // Per character: -1 kept, -2 removed, otherwise the index of the match whose value goes there.
        QVector<int> role(p.Text.size(), -1);
        QSet<int> changed;
        for (int mi = 0; mi < matches.size(); ++mi) {
            const TMatch& m = matches.at(mi);
            role[m.Start] = mi;
            changed.insert(p.Segments.at(m.Start));
            for (int k = m.Start + 1; k < m.End; ++k) {
                role[k] = -2;
                changed.insert(p.Segments.at(k));
            }
        }
        QList<int> sorted = changed.values();
        std::sort(sorted.begin(), sorted.end());
        for (int si : sorted) {
            const TSegment& s = segments.at(si);
            QString text;
            for (int k = s.FirstCell; k < s.FirstCell + s.CellCount; ++k) {
                if (role.at(k) == -1)
                    AppendEscaped(text, p.Text.at(k));
                else if (role.at(k) >= 0)
                    text += EncodeXmlValue(AFlavor, *matches.at(role.at(k)).Value);
            }
            edits.push_back({s.Start, s.End - s.Start, text});
            if (s.AttrInsert >= 0 && !attrDone.contains(s.AttrInsert)) {
                attrDone.insert(s.AttrInsert);
                edits.push_back({s.AttrInsert, 0, QStringLiteral(" xml:space=\"preserve\"")});
            }
        }
    }
    if (ACount)
        *ACount = count;
    if (edits.isEmpty())
        return AXml;
    return ApplyEdits(AXml, edits);
}

// ---- RTF ----

// Destinations whose text is not the document's text.
bool IsRtfSkippedDestination(const QString& AWord)
{
    static const QSet<QString> words{
        QStringLiteral("fonttbl"),  QStringLiteral("colortbl"),   QStringLiteral("stylesheet"),
        QStringLiteral("info"),     QStringLiteral("pict"),       QStringLiteral("object"),
        QStringLiteral("listtable"), QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"),
        QStringLiteral("generator"), QStringLiteral("themedata"), QStringLiteral("colorschememapping"),
        QStringLiteral("datastore"), QStringLiteral("latentstyles"), QStringLiteral("xmlnstbl"),
        QStringLiteral("mmathPr"),  QStringLiteral("fldinst"),    QStringLiteral("filetbl"),
        QStringLiteral("revtbl"),   QStringLiteral("pgdsctbl"),   QStringLiteral("listtext"),
        QStringLiteral("pntext"),   QStringLiteral("pntxta"),     QStringLiteral("pntxtb"),
        QStringLiteral("bkmkstart"), QStringLiteral("bkmkend"),   QStringLiteral("xe"),
        QStringLiteral("tc"),       QStringLiteral("sp"),         QStringLiteral("sn"),
        QStringLiteral("sv"),       QStringLiteral("nonshppict"), QStringLiteral("template")};
    return words.contains(AWord);
}

// Control words that stand for characters or places no tag can run across.
bool IsRtfBreak(const QString& AWord)
{
    static const QSet<QString> words{
        QStringLiteral("par"),      QStringLiteral("sect"),      QStringLiteral("page"),
        QStringLiteral("line"),     QStringLiteral("tab"),       QStringLiteral("cell"),
        QStringLiteral("row"),      QStringLiteral("nestcell"),  QStringLiteral("nestrow"),
        QStringLiteral("column"),   QStringLiteral("lbr"),       QStringLiteral("emdash"),
        QStringLiteral("endash"),   QStringLiteral("emspace"),   QStringLiteral("enspace"),
        QStringLiteral("qmspace"),  QStringLiteral("bullet"),    QStringLiteral("lquote"),
        QStringLiteral("rquote"),   QStringLiteral("ldblquote"), QStringLiteral("rdblquote"),
        QStringLiteral("zwj"),      QStringLiteral("zwnj"),      QStringLiteral("ltrmark"),
        QStringLiteral("rtlmark"),  QStringLiteral("chftn"),     QStringLiteral("header"),
        QStringLiteral("footer"),   QStringLiteral("headerl"),   QStringLiteral("headerr"),
        QStringLiteral("headerf"),  QStringLiteral("footerl"),   QStringLiteral("footerr"),
        QStringLiteral("footerf"),  QStringLiteral("footnote"),  QStringLiteral("annotation"),
        QStringLiteral("shptxt")};
    return words.contains(AWord);
}

// A value as RTF text in a group of its own (so that it can follow any control word): the markup
// characters escaped, letters outside ASCII as \uN? escapes.
QString EncodeRtfValue(const QString& AValue)
{
    TRtfTextRules rules;
    rules.LineEnd = TRtfLineEnd::Line;
    rules.Letters = TRtfLetters::Unicode;
    const QString out = RtfEscape(AValue, rules);
    // "\uc1": one "?" stands after each \uN for readers that do not know it.
    const bool unicode = std::any_of(AValue.begin(), AValue.end(), [](QChar c) { return c.unicode() >= 0x80; });
    return QLatin1Char('{') + (unicode ? QStringLiteral("\\uc1 ") : QString()) + out + QLatin1Char('}');
}

[[noreturn]] void RtfFault(const QString& AWhat, int APos)
{
    throw EKvException(QStringLiteral("Документ RTF повреждён: %1 (позиция %2).").arg(AWhat).arg(APos));
}

} // namespace

// ---- The fillers ----

QString TKvWordDocument::FillWordXml(const QString& AXml, const TKvTagValues& AValues, int* ACount)
{
    return FillXml(AXml, AValues, xfWord, ACount);
}

QString TKvWordDocument::FillOdfXml(const QString& AXml, const TKvTagValues& AValues, int* ACount)
{
    return FillXml(AXml, AValues, xfOdf, ACount);
}

QByteArray TKvWordDocument::FillRtf(const QByteArray& ARtf, const TKvTagValues& AValues, int* ACount)
{
    if (ACount)
        *ACount = 0;
    if (!ARtf.startsWith("{\\rtf"))
        throw EKvException(QStringLiteral("Файл не является документом RTF."));
    const QString s = QString::fromLatin1(ARtf);
    const QRegularExpressionMatch cpMatch = QRegularExpression(QStringLiteral("\\\\ansicpg(\\d+)")).match(s);
    const bool cp1251 = cpMatch.hasMatch() && cpMatch.captured(1) == QLatin1String("1251");
    auto decodeByte = [cp1251](uchar b) { return cp1251 ? TCp1251::DecodeByte(b) : QChar(b); };

    struct TGroup {
        int Uc = 1;
        bool Skip = false;
    };
    struct TCell {
        int Start = 0;
        int End = 0;
        bool AfterWord = false; // right after a control word that ended without its space
    };
    QVector<TGroup> groups{TGroup()};
    QString text;          // the document's characters, kBreak where its text is interrupted
    QVector<TCell> cells;  // per character of text
    bool groupStart = false;
    bool afterWord = false;
    auto addChar = [&](QChar c, int AStart, int AEnd) {
        if (groups.last().Skip)
            return;
        text += c;
        cells.push_back({AStart, AEnd, afterWord});
    };
    auto addBreak = [&](int APos) { addChar(kBreak, APos, APos); };

    const int n = int(s.size());
    int pos = 0;
    while (pos < n) {
        const QChar c = s.at(pos);
        if (c == QLatin1Char('{')) {
            groups.push_back(groups.last());
            groupStart = true;
            afterWord = false;
            ++pos;
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (groups.size() <= 1)
                RtfFault(QStringLiteral("лишняя закрывающая скобка"), pos);
            groups.pop_back();
            groupStart = false;
            afterWord = false;
            ++pos;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            afterWord = false;
            ++pos;
            continue;
        }
        if (c != QLatin1Char('\\')) {
            addChar(c.unicode() >= 0x80 ? decodeByte(uchar(c.unicode())) : c, pos, pos + 1);
            groupStart = false;
            afterWord = false;
            ++pos;
            continue;
        }
        if (pos + 1 >= n)
            RtfFault(QStringLiteral("обрыв управляющего слова"), pos);
        const QChar next = s.at(pos + 1);
        if (next.isLetter() && next.unicode() < 0x80) {
            int p = pos + 1;
            while (p < n && s.at(p).unicode() < 0x80 && s.at(p).isLetter())
                ++p;
            const QString word = s.mid(pos + 1, p - pos - 1);
            const int numberStart = p;
            if (p < n && s.at(p) == QLatin1Char('-'))
                ++p;
            while (p < n && s.at(p).isDigit())
                ++p;
            bool hasNumber = false;
            const int number = s.mid(numberStart, p - numberStart).toInt(&hasNumber);
            bool bare = true;
            if (p < n && s.at(p) == QLatin1Char(' ')) {
                ++p;
                bare = false;
            }
            if (groupStart && IsRtfSkippedDestination(word))
                groups.last().Skip = true;
            groupStart = false;
            if (word == QLatin1String("uc") && hasNumber) {
                groups.last().Uc = std::max(0, number);
            } else if (word == QLatin1String("u") && hasNumber) {
                // The character, then the replacement characters for readers without Unicode.
                int q = p;
                for (int k = groups.last().Uc; k > 0 && q < n; --k) {
                    if (s.at(q) == QLatin1Char('\\') && q + 1 < n && s.at(q + 1) == QLatin1Char('\''))
                        q += 4;
                    else if (s.at(q) == QLatin1Char('\\') || s.at(q) == QLatin1Char('{') || s.at(q) == QLatin1Char('}'))
                        break;
                    else
                        ++q;
                }
                q = std::min(q, n);
                addChar(QChar(ushort(number < 0 ? number + 65536 : number)), pos, q);
                afterWord = q == p && bare;
                pos = q;
                continue;
            } else if (word == QLatin1String("bin") && hasNumber) {
                p += std::max(0, number);
                bare = false;
            } else if (IsRtfBreak(word)) {
                addBreak(pos);
            }
            afterWord = bare;
            pos = std::min(p, n);
            continue;
        }
        groupStart = next == QLatin1Char('*') && groupStart;
        if (next == QLatin1Char('*')) {
            if (groupStart)
                groups.last().Skip = true;
            pos += 2;
            afterWord = false;
            continue;
        }
        if (next == QLatin1Char('\'')) {
            bool ok = false;
            const int b = s.mid(pos + 2, 2).toInt(&ok, 16);
            if (!ok)
                RtfFault(QStringLiteral("неверный код символа"), pos);
            addChar(decodeByte(uchar(b)), pos, pos + 4);
            pos += 4;
        } else if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) {
            addChar(next, pos, pos + 2);
            pos += 2;
        } else {
            addBreak(pos); // \~, \-, \_, a line end after "\" and the like
            pos += 2;
        }
        afterWord = false;
    }
    if (groups.size() != 1)
        RtfFault(QStringLiteral("незакрытая группа"), n);

    const QVector<TMatch> matches = FindTags(text, AValues);
    if (ACount)
        *ACount = int(matches.size());
    if (matches.isEmpty())
        return ARtf;
    QVector<TEdit> edits;
    for (const TMatch& m : matches) {
        const TCell& first = cells.at(m.Start);
        edits.push_back({first.Start, first.End - first.Start, EncodeRtfValue(*m.Value)});
        for (int k = m.Start + 1; k < m.End; ++k) {
            const TCell& cell = cells.at(k);
            // An empty group keeps a control word before the removed text from running into the next one.
            edits.push_back({cell.Start, cell.End - cell.Start, cell.AfterWord ? QStringLiteral("{}") : QString()});
        }
    }
    return ApplyEdits(s, edits).toLatin1();
}

// ---- The document ----

TKvWordDocument::TKind TKvWordDocument::KindOf(const QString& AFileName)
{
    const QString ext = ExtractFileExt(AFileName).toLower();
    if (ext == QLatin1String(".docx"))
        return wkDocx;
    if (ext == QLatin1String(".odt"))
        return wkOdt;
    if (ext == QLatin1String(".rtf"))
        return wkRtf;
    return wkUnsupported;
}

TKvWordDocument::TKvWordDocument(const QString& AFileName, TKind AKind) : FFileName(AFileName), FKind(AKind) {}

TKvWordDocument::~TKvWordDocument() = default;

bool TKvWordDocument::IsTextPart(const QString& AName) const
{
    if (FKind == wkOdt)
        return AName == QLatin1String("content.xml") || AName == QLatin1String("styles.xml");
    static const QRegularExpression parts(QStringLiteral("^word/(document|header\\d*|footer\\d*)\\.xml$"));
    return parts.match(AName).hasMatch();
}

namespace {

QString ZipErrorText(int ACode)
{
    zip_error_t error;
    zip_error_init_with_code(&error, ACode);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Discards an archive opened for reading when the scope ends.
struct TZipReader {
    zip_t* Zip = nullptr;
    ~TZipReader()
    {
        if (Zip)
            zip_discard(Zip);
    }
};

const zip_uint64_t kMaxPartSize = 256u * 1024u * 1024u;
// The text parts of one document together: a template of a few pages unpacks to a few megabytes.
// A small archive that unpacks to far more (a "zip bomb") is refused before anything is unpacked.
const zip_uint64_t kMaxDocumentSize = 64u * 1024u * 1024u;
// Past this much unpacked text the parts together may not be more than kMaxRatio times their
// packed size; ordinary XML packs five to twenty times.
const zip_uint64_t kRatioCheckedFrom = 8u * 1024u * 1024u;
const zip_uint64_t kMaxRatio = 100;

} // namespace

void TKvWordDocument::Open()
{
    FParts.clear();
    FRtf.clear();
    FRtfChanged = false;
    FOpened = false;
    if (FKind == wkUnsupported)
        throw EKvException(QStringLiteral("Формат документа не поддерживается."));
    if (FKind == wkRtf) {
        QFile f(FFileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EKvException(QStringLiteral("Не удалось прочитать документ: %1").arg(KvSystemErrorText(f.errorString())));
        FRtf = f.readAll();
        // Read through once now, so that a damaged file is reported before anything is replaced.
        FillRtf(FRtf, TKvTagValues());
    } else {
        OpenZip();
    }
    FOpened = true;
}

void TKvWordDocument::OpenZip()
{
    int code = 0;
    TZipReader reader;
    reader.Zip = zip_open(QFile::encodeName(FFileName).constData(), ZIP_RDONLY, &code);
    if (!reader.Zip)
        throw EKvException(QStringLiteral("Архив документа не читается: %1").arg(ZipErrorText(code)));
    const QString main = FKind == wkOdt ? QStringLiteral("content.xml") : QStringLiteral("word/document.xml");
    if (zip_name_locate(reader.Zip, main.toUtf8().constData(), 0) < 0)
        throw EKvException(QStringLiteral("В архиве нет части '%1': файл не является документом этого формата.").arg(main));
    const zip_int64_t count = zip_get_num_entries(reader.Zip, 0);
    // The sizes of all text parts first, from the archive's directory, so that nothing is unpacked
    // from an archive that would unpack to too much.
    std::vector<std::pair<zip_uint64_t, QString>> textParts;
    zip_uint64_t unpacked = 0, packed = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(reader.Zip, zip_uint64_t(i), 0);
        if (!rawName)
            continue;
        const QString name = QString::fromUtf8(rawName);
        if (!IsTextPart(name))
            continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(reader.Zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || !(st.valid & ZIP_STAT_COMP_SIZE))
            throw EKvException(QStringLiteral("Часть '%1' документа не читается: %2")
                                   .arg(name, QString::fromLocal8Bit(zip_strerror(reader.Zip))));
        if (st.size > kMaxPartSize)
            throw EKvException(QStringLiteral("Часть '%1' документа слишком велика.").arg(name));
        unpacked += st.size;
        packed += st.comp_size;
        if (unpacked > kMaxDocumentSize)
            throw EKvException(QStringLiteral("Текст документа занимает больше %1 МБ: такой документ не открывается.")
                                   .arg(kMaxDocumentSize / (1024 * 1024)));
        textParts.emplace_back(zip_uint64_t(i), name);
    }
    if (unpacked > kRatioCheckedFrom && unpacked / std::max<zip_uint64_t>(packed, 1) > kMaxRatio)
        throw EKvException(QStringLiteral("Текст документа сжат в %1 раз: такой документ не открывается.")
                               .arg(unpacked / std::max<zip_uint64_t>(packed, 1)));
    for (const auto& [index, name] : textParts) {
        const zip_int64_t i = zip_int64_t(index);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(reader.Zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw EKvException(QStringLiteral("Часть '%1' документа не читается: %2")
                                   .arg(name, QString::fromLocal8Bit(zip_strerror(reader.Zip))));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(reader.Zip, zip_uint64_t(i), 0);
        zip_int64_t got = -1;
        if (file) {
            got = data.isEmpty() ? 0 : zip_fread(file, data.data(), zip_uint64_t(data.size()));
            zip_fclose(file);
        }
        if (got != zip_int64_t(data.size()))
            throw EKvException(QStringLiteral("Часть '%1' документа не читается: %2")
                                   .arg(name, QString::fromLocal8Bit(zip_strerror(reader.Zip))));
        // A part that is no well-formed XML is a damaged document, which a word processor refuses:
        // it is told now, and no copy is made of it.
        {
            QXmlStreamReader xml(data);
            xml.setNamespaceProcessing(false); // the markup is checked, not the names' spaces
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError())
                throw EKvException(QStringLiteral("Часть '%1': Текст документа повреждён: нарушена разметка XML "
                                                  "(строка %2, позиция %3).")
                                       .arg(name)
                                       .arg(xml.lineNumber())
                                       .arg(xml.columnNumber()));
        }
        TPart part;
        part.Name = name;
        part.Text = QString::fromUtf8(data);
        // Read through once now, so that a damaged part is reported before anything is replaced.
        try {
            FillXml(part.Text, TKvTagValues(), FKind == wkOdt ? xfOdf : xfWord, nullptr);
        } catch (const EKvException& e) {
            throw EKvException(QStringLiteral("Часть '%1': %2").arg(name, e.Message()));
        }
        FParts.push_back(part);
    }
}

int TKvWordDocument::Replace(const TKvTagValues& AValues)
{
    if (!FOpened)
        throw EKvException(QStringLiteral("Документ не открыт."));
    int total = 0;
    if (FKind == wkRtf) {
        const QByteArray filled = FillRtf(FRtf, AValues, &total);
        if (total > 0) {
            FRtf = filled;
            FRtfChanged = true;
        }
        return total;
    }
    for (TPart& part : FParts) {
        int count = 0;
        const QString filled = FillXml(part.Text, AValues, FKind == wkOdt ? xfOdf : xfWord, &count);
        if (count > 0) {
            part.Text = filled;
            part.Changed = true;
            total += count;
        }
    }
    return total;
}

void TKvWordDocument::Save()
{
    if (!FOpened)
        throw EKvException(QStringLiteral("Документ не открыт."));
    if (FKind == wkRtf) {
        if (FRemoveMacros) {
            const QByteArray clean = RemoveRtfTemplate(FRtf);
            if (clean != FRtf) {
                FRtf = clean;
                FRtfChanged = true;
            }
        }
        if (FRtfChanged)
            WriteFileAtomic(FFileName, FRtf);
        return;
    }
    SaveZip();
}

// ---- Macros ----

namespace {

// Every element of AXml whose local name is one of ANames (a regular expression's alternatives),
// with all it holds, for which AWhich (when given) answers true on the element's text.
QString RemoveElements(const QString& AXml, const QString& ANames, const std::function<bool(QStringView)>& AWhich = {})
{
    const QRegularExpression element(
        QStringLiteral("<((?:[A-Za-z_][\\w.-]*:)?(?:%1))(?=[\\s/>])(?:[^>\"']|\"[^\"]*\"|'[^']*')*?"
                       "(?:/>|>.*?</\\1\\s*>)")
            .arg(ANames),
        QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = element.globalMatch(AXml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (AWhich && !AWhich(m.capturedView(0)))
            continue;
        out += QStringView(AXml).mid(from, m.capturedStart(0) - from);
        from = m.capturedEnd(0);
    }
    if (from == 0)
        return AXml;
    out += QStringView(AXml).mid(from);
    return out;
}

// The macro parts of a package: an OpenDocument's libraries, a Word package's VBA project.
bool IsMacroPart(const QString& AName)
{
    static const QRegularExpression parts(
        QStringLiteral("^(?:Basic/|Dialogs/|Scripts/|word/vbaProject\\.bin$|word/vbaData\\.xml$|word/_rels/vbaProject\\.bin\\.rels$)"),
        QRegularExpression::CaseInsensitiveOption);
    return parts.match(AName).hasMatch();
}

} // namespace

QString TKvWordDocument::RemoveOdfEvents(const QString& AXml)
{
    return RemoveElements(AXml, QStringLiteral("scripts|event-listeners|event-listener"));
}

namespace {

QString RemoveManifestMacros(const QString& AManifest)
{
    static const QRegularExpression macro(QStringLiteral("\\bfull-path\\s*=\\s*[\"'](?:Basic|Dialogs|Scripts)/"),
                                          QRegularExpression::CaseInsensitiveOption);
    return RemoveElements(AManifest, QStringLiteral("file-entry"),
                          [](QStringView AElement) { return macro.match(AElement.toString()).hasMatch(); });
}

} // namespace

QString TKvWordDocument::RemoveAttachedTemplate(const QString& ASettings)
{
    return RemoveElements(ASettings, QStringLiteral("attachedTemplate"));
}

QString TKvWordDocument::RemoveMacroRelations(const QString& ARels)
{
    static const QRegularExpression type(QStringLiteral("\\bType\\s*=\\s*[\"'][^\"']*/(?:attachedTemplate|vbaProject)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    return RemoveElements(ARels, QStringLiteral("Relationship"),
                          [](QStringView AElement) { return type.match(AElement.toString()).hasMatch(); });
}

QString TKvWordDocument::RemoveMacroContentTypes(const QString& ATypes)
{
    static const QRegularExpression macro(QStringLiteral("\\bPartName\\s*=\\s*[\"']/word/vba|vbaProject"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString types = RemoveElements(ATypes, QStringLiteral("Override|Default"),
                                   [](QStringView AElement) { return macro.match(AElement.toString()).hasMatch(); });
    // A document that held macros is a plain document without them.
    types.replace(QStringLiteral("application/vnd.ms-word.document.macroEnabled.main+xml"),
                  QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"),
                  Qt::CaseInsensitive);
    return types;
}

QByteArray TKvWordDocument::RemoveRtfTemplate(const QByteArray& ARtf)
{
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype at = ARtf.indexOf("{\\*\\template"); at >= 0; at = ARtf.indexOf("{\\*\\template", from)) {
        const qsizetype word = at + 12; // past "{\*\template"
        if (word < ARtf.size() && std::isalpha(uchar(ARtf[word]))) {
            // Another control word that begins the same way.
            out += ARtf.mid(from, word - from);
            from = word;
            continue;
        }
        // The group's end: its own closing brace, escaped braces and nested groups passed over.
        int depth = 0;
        qsizetype end = at;
        for (; end < ARtf.size(); ++end) {
            const char c = ARtf[end];
            if (c == '\\') {
                ++end;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                break;
            }
        }
        out += ARtf.mid(from, at - from);
        from = std::min(end + 1, ARtf.size());
    }
    if (from == 0)
        return ARtf;
    out += ARtf.mid(from);
    return out;
}

void TKvWordDocument::SaveZip()
{
    if (FRemoveMacros && FKind == wkOdt)
        for (TPart& part : FParts) {
            const QString clean = RemoveOdfEvents(part.Text);
            if (clean != part.Text) {
                part.Text = clean;
                part.Changed = true;
            }
        }
    bool any = false;
    for (const TPart& part : FParts)
        any = any || part.Changed;
    if (!any && !FRemoveMacros)
        return;
    // libzip writes the new archive into a temporary file beside the old one and renames it over
    // the old one on success only; entries that were not replaced are copied as they are.
    std::list<QByteArray> buffers; // must outlive zip_close
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(FFileName).constData(), 0, &code);
    if (!zip)
        throw EKvException(QStringLiteral("Не удалось записать документ: %1").arg(ZipErrorText(code)));
    auto fail = [&](const QString& AWhat) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        throw EKvException(QStringLiteral("Не удалось записать документ (%1): %2").arg(AWhat, reason));
    };
    auto replace = [&](const QString& AName, const QByteArray& AData) {
        const zip_int64_t index = zip_name_locate(zip, AName.toUtf8().constData(), 0);
        if (index < 0)
            fail(AName);
        buffers.push_back(AData);
        const QByteArray& data = buffers.back();
        zip_source_t* source = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source)
            fail(AName);
        if (zip_file_replace(zip, zip_uint64_t(index), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            fail(AName);
        }
    };
    for (const TPart& part : FParts)
        if (part.Changed)
            replace(part.Name, part.Text.toUtf8());
    if (FRemoveMacros) {
        const zip_int64_t count = zip_get_num_entries(zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(zip, zip_uint64_t(i), 0);
            if (name && IsMacroPart(QString::fromUtf8(name))) {
                if (zip_delete(zip, zip_uint64_t(i)) != 0)
                    fail(QString::fromUtf8(name));
                any = true;
            }
        }
        // The package's lists of its parts and links, without the macros and the template.
        using TClean = QString (*)(const QString&);
        const QVector<QPair<QString, TClean>> lists =
            FKind == wkOdt ? QVector<QPair<QString, TClean>>{{QStringLiteral("META-INF/manifest.xml"), &RemoveManifestMacros}}
                           : QVector<QPair<QString, TClean>>{
                                 {QStringLiteral("word/settings.xml"), &RemoveAttachedTemplate},
                                 {QStringLiteral("word/_rels/settings.xml.rels"), &RemoveMacroRelations},
                                 {QStringLiteral("word/_rels/document.xml.rels"), &RemoveMacroRelations},
                                 {QStringLiteral("[Content_Types].xml"), &RemoveMacroContentTypes}};
        for (const auto& [name, clean] : lists) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat(zip, name.toUtf8().constData(), 0, &st) != 0)
                continue; // the package has no such list
            if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
                fail(name);
            QByteArray data(qsizetype(st.size), Qt::Uninitialized);
            zip_file_t* file = zip_fopen(zip, name.toUtf8().constData(), 0);
            zip_int64_t got = -1;
            if (file) {
                got = data.isEmpty() ? 0 : zip_fread(file, data.data(), zip_uint64_t(data.size()));
                zip_fclose(file);
            }
            if (got != zip_int64_t(data.size()))
                fail(name);
            const QString text = QString::fromUtf8(data);
            const QString cleaned = clean(text);
            if (cleaned != text) {
                replace(name, cleaned.toUtf8());
                any = true;
            }
        }
    }
    if (!any) {
        zip_discard(zip);
        return;
    }
    if (zip_close(zip) < 0)
        fail(FFileName);
}
