#include "foundation/search/KvRtf.h"

#include "framework/core/Exception.h"
#include "framework/text/Cp1251.h"
#include "framework/text/RtfText.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <cmath>

namespace {

// ---------------------------------------------------------------------------------------------
// Writer

// Text of one paragraph: the blocks are the paragraphs, a line end inside one has no place.
void AppendEscaped(QByteArray& out, const QString& text)
{
    TRtfTextRules rules;
    rules.LineEnd = TRtfLineEnd::Drop;
    out += RtfEscape(text, rules).toLatin1();
}

QString FamilyOf(const QTextCharFormat& f, const QFont& deflt)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return deflt.family();
}

int HalfPointsOf(const QTextCharFormat& f, const QFont& deflt)
{
    double pt = f.fontPointSize();
    if (pt <= 0)
        pt = deflt.pointSizeF() > 0 ? deflt.pointSizeF() : 10;
    return int(std::lround(pt * 2));
}

// ---------------------------------------------------------------------------------------------
// Reader

// Windows code page of a font charset (0 when the document's code page applies).
int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 238: return 1250;
    default: return 0;
    }
}

enum TDest { dText, dFontTable, dColorTable, dSkip };

struct TRtfState {
    TDest Dest = dText;
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    int Font = -1;
    int HalfPoints = 24;
    int Color = 0;
    int Uc = 1;
};

struct TRtfFont {
    QString Name;
    int CodePage = 0;
};

class TRtfReader {
public:
    TRtfReader(const QByteArray& data, QTextDocument* doc) : FData(data), FDoc(doc) {}

    void Run();
    QString Plain;

private:
    void ControlWord(const QByteArray& word, bool hasParam, int param);
    void Text(const QString& text);
    void Byte(uchar b);
    void EndParagraph();
    QChar DecodeByte(uchar b) const;
    void Flush();
    QTextCharFormat Format() const;

    const QByteArray& FData;
    QTextDocument* FDoc;
    QTextCursor FCursor;
    QVector<TRtfState> FStack;
    TRtfState S;
    QHash<int, TRtfFont> FFonts;
    int FFontIndex = 0;          // font being defined in the font table
    QString FFontName;
    QVector<QColor> FColors;     // index 0 is "auto" (invalid)
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;
    int FDefaultFont = 0;
    int FCodePage = 1251;
    int FSkipChars = 0;          // characters still to skip after \uN
    bool FStarPending = false;   // "\*" seen: the next control word names an ignorable destination
    bool FGroupStart = false;    // at the first token of a group
    QString FPending;            // text waiting for the current format
    bool FFirstBlock = true;
};

QChar TRtfReader::DecodeByte(uchar b) const
{
    int cp = FCodePage;
    if (S.Font >= 0 || FFonts.contains(FDefaultFont)) {
        const int f = S.Font >= 0 ? S.Font : FDefaultFont;
        const auto it = FFonts.find(f);
        if (it != FFonts.end() && it->CodePage)
            cp = it->CodePage;
    }
    if (b < 0x80 || cp == 1251)
        return TCp1251::DecodeByte(b);
    if (cp == 1252 && (b < 0x80 || b >= 0xA0))
        return QChar(b);
    const QByteArray name = "windows-" + QByteArray::number(cp);
    QStringDecoder decoder(name.constData());
    if (decoder.isValid()) {
        const QString s = decoder.decode(QByteArray(1, char(b)));
        if (s.size() == 1)
            return s.at(0);
    }
    return TCp1251::DecodeByte(b);
}

QTextCharFormat TRtfReader::Format() const
{
    QTextCharFormat f;
    const int fi = S.Font >= 0 ? S.Font : FDefaultFont;
    const auto it = FFonts.find(fi);
    if (it != FFonts.end() && !it->Name.isEmpty())
        f.setFontFamilies(QStringList{it->Name});
    f.setFontPointSize(S.HalfPoints / 2.0);
    f.setFontWeight(S.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(S.Italic);
    f.setFontUnderline(S.Underline);
    f.setFontStrikeOut(S.Strike);
    if (S.Color > 0 && S.Color < FColors.size() && FColors[S.Color].isValid())
        f.setForeground(FColors[S.Color]);
    return f;
}

void TRtfReader::Flush()
{
    if (FPending.isEmpty())
        return;
    Plain += FPending;
    if (FDoc)
        FCursor.insertText(FPending, Format());
    FPending.clear();
}

void TRtfReader::Text(const QString& text)
{
    switch (S.Dest) {
    case dText:
        FPending += text;
        break;
    case dFontTable:
        for (QChar c : text) {
            if (c == QLatin1Char(';')) {
                FFonts[FFontIndex].Name = FFontName.trimmed();
                FFontName.clear();
            } else {
                FFontName += c;
            }
        }
        break;
    case dColorTable:
        for (QChar c : text) {
            if (c == QLatin1Char(';')) {
                FColors.append(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
                FRed = FGreen = FBlue = 0;
                FColorSet = false;
            }
        }
        break;
    case dSkip:
        break;
    }
}

void TRtfReader::Byte(uchar b)
{
    Text(QString(DecodeByte(b)));
}

void TRtfReader::EndParagraph()
{
    if (S.Dest != dText)
        return;
    Flush();
    Plain += QLatin1Char('\n');
    if (FDoc) {
        QTextBlockFormat bf;
        FCursor.insertBlock(bf, Format());
    }
}

void TRtfReader::ControlWord(const QByteArray& w, bool hasParam, int param)
{
    const bool groupStart = FGroupStart;
    FGroupStart = false;
    if (FStarPending) {
        FStarPending = false;
        // Ignorable destinations we do not know are skipped with their whole group.
        Flush();
        S.Dest = dSkip;
        return;
    }
    if (S.Dest == dSkip)
        return;

    static const QByteArray kSkipped[] = {
        "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer",
        "footerl", "footerr", "footerf", "object", "fldinst", "footnote", "listtable",
        "listoverridetable", "rsidtbl", "generator", "themedata", "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl", "filetbl", "revtbl", "pgdsctbl", "bkmkstart",
        "bkmkend", "nonshppict", "shp", "annotation", "atnid", "atnauthor", "mmathPr", "pn",
        "listtext", "author", "operator", "title", "subject", "keywords", "comment", "doccomm"};
    for (const QByteArray& s : kSkipped) {
        if (w == s) {
            Flush();
            S.Dest = dSkip;
            return;
        }
    }
    if (w == "fonttbl") {
        Flush();
        S.Dest = dFontTable;
        return;
    }
    if (w == "colortbl") {
        Flush();
        S.Dest = dColorTable;
        return;
    }
    if (S.Dest == dFontTable) {
        if (w == "f") {
            FFontIndex = param;
            FFontName.clear();
            FFonts[FFontIndex];
        } else if (w == "fcharset") {
            FFonts[FFontIndex].CodePage = CodePageOfCharset(param);
        } else if (w == "cpg" && hasParam) {
            FFonts[FFontIndex].CodePage = param;
        }
        return;
    }
    if (S.Dest == dColorTable) {
        if (w == "red") { FRed = param; FColorSet = true; }
        else if (w == "green") { FGreen = param; FColorSet = true; }
        else if (w == "blue") { FBlue = param; FColorSet = true; }
        return;
    }
    Q_UNUSED(groupStart);

    // Character formatting changes apply to the text after them.
    auto setProp = [&](auto& field, auto value) {
        if (field != value) {
            Flush();
            field = value;
        }
    };
    const bool on = !hasParam || param != 0;
    if (w == "par" || w == "line" || w == "row" || w == "sect" || w == "page") {
        EndParagraph();
    } else if (w == "tab" || w == "cell") {
        Text(QStringLiteral("\t"));
    } else if (w == "ansicpg") {
        FCodePage = param;
    } else if (w == "deff") {
        FDefaultFont = param;
    } else if (w == "plain") {
        Flush();
        S.Bold = S.Italic = S.Underline = S.Strike = false;
        S.Font = -1;
        S.HalfPoints = 24;
        S.Color = 0;
    } else if (w == "b") {
        setProp(S.Bold, on);
    } else if (w == "i") {
        setProp(S.Italic, on);
    } else if (w == "ul") {
        setProp(S.Underline, on);
    } else if (w == "ulnone") {
        setProp(S.Underline, false);
    } else if (w == "strike") {
        setProp(S.Strike, on);
    } else if (w == "f") {
        setProp(S.Font, param);
    } else if (w == "fs") {
        setProp(S.HalfPoints, hasParam && param > 0 ? param : 24);
    } else if (w == "cf") {
        setProp(S.Color, param);
    } else if (w == "uc") {
        S.Uc = qMax(0, param);
    } else if (w == "u") {
        Text(QString(QChar(ushort(param < 0 ? param + 65536 : param))));
        FSkipChars = S.Uc;
    } else if (w == "emdash") {
        Text(QString(QChar(0x2014)));
    } else if (w == "endash") {
        Text(QString(QChar(0x2013)));
    } else if (w == "bullet") {
        Text(QString(QChar(0x2022)));
    } else if (w == "lquote") {
        Text(QString(QChar(0x2018)));
    } else if (w == "rquote") {
        Text(QString(QChar(0x2019)));
    } else if (w == "ldblquote") {
        Text(QString(QChar(0x201C)));
    } else if (w == "rdblquote") {
        Text(QString(QChar(0x201D)));
    }
}

void TRtfReader::Run()
{
    if (!TKvRtf::IsRtf(FData))
        throw EConvertError(QStringLiteral("Файл не в формате RTF"));
    if (FDoc) {
        FDoc->clear();
        FCursor = QTextCursor(FDoc);
    }
    const int n = FData.size();
    int i = 0;
    auto skipOne = [&]() -> bool {
        if (FSkipChars > 0) {
            --FSkipChars;
            return true;
        }
        return false;
    };
    while (i < n) {
        const char c = FData[i];
        if (c == '{') {
            FSkipChars = 0;
            FStack.append(S);
            FGroupStart = true;
            ++i;
        } else if (c == '}') {
            FSkipChars = 0;
            FStarPending = false;
            if (S.Dest == dText)
                Flush();
            if (S.Dest == dFontTable && !FFontName.trimmed().isEmpty()) {
                FFonts[FFontIndex].Name = FFontName.trimmed();
                FFontName.clear();
            }
            if (!FStack.isEmpty()) {
                const TDest inner = S.Dest;
                const TRtfState outer = FStack.takeLast();
                if (inner == dText && outer.Dest == dText && (outer.Bold != S.Bold || outer.Italic != S.Italic
                        || outer.Underline != S.Underline || outer.Strike != S.Strike || outer.Font != S.Font
                        || outer.HalfPoints != S.HalfPoints || outer.Color != S.Color))
                    Flush();
                S = outer;
            }
            FGroupStart = false;
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            const char d = FData[i];
            if (QChar::isLetter(uchar(d)) && uchar(d) < 0x80) {
                const int start = i;
                while (i < n && uchar(FData[i]) < 0x80 && QChar::isLetter(uchar(FData[i])))
                    ++i;
                const QByteArray word = FData.mid(start, i - start);
                bool hasParam = false;
                int param = 0;
                if (i < n && (FData[i] == '-' || (FData[i] >= '0' && FData[i] <= '9'))) {
                    const int ps = i;
                    ++i;
                    while (i < n && FData[i] >= '0' && FData[i] <= '9')
                        ++i;
                    param = FData.mid(ps, i - ps).toInt(&hasParam);
                }
                if (i < n && FData[i] == ' ')
                    ++i;
                if (FSkipChars > 0 && word != "u") {
                    // A control word counts as one skipped character after \uN.
                    --FSkipChars;
                    continue;
                }
                ControlWord(word, hasParam, param);
            } else if (d == '\'') {
                bool ok = false;
                const uchar b = uchar(FData.mid(i + 1, 2).toInt(&ok, 16));
                i += 3;
                FGroupStart = false;
                if (skipOne() || !ok)
                    continue;
                Byte(b);
            } else if (d == '*') {
                ++i;
                FStarPending = true;
            } else {
                ++i;
                FGroupStart = false;
                if (skipOne())
                    continue;
                if (d == '\\' || d == '{' || d == '}')
                    Text(QString(QLatin1Char(d)));
                else if (d == '~')
                    Text(QString(QChar(0x00A0)));
                else if (d == '_')
                    Text(QString(QChar(0x2011)));
                else if (d == '\n' || d == '\r')
                    EndParagraph();
                // "\-" (optional hyphen) and unknown symbols add nothing.
            }
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else {
            FGroupStart = false;
            int start = i;
            while (i < n && FData[i] != '{' && FData[i] != '}' && FData[i] != '\\' && FData[i] != '\r'
                   && FData[i] != '\n')
                ++i;
            QString run;
            for (int k = start; k < i; ++k) {
                if (skipOne())
                    continue;
                run += DecodeByte(uchar(FData[k]));
            }
            if (!run.isEmpty())
                Text(run);
        }
    }
    if (S.Dest == dText)
        Flush();
    FStack.clear();
    const auto deff = FFonts.find(FDefaultFont);
    if (FDoc && deff != FFonts.end() && !deff->Name.isEmpty()) {
        QFont f = FDoc->defaultFont();
        f.setFamilies(QStringList{deff->Name});
        FDoc->setDefaultFont(f);
    }
}

} // namespace

bool TKvRtf::IsRtf(const QByteArray& data)
{
    int i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

QByteArray TKvRtf::FromDocument(const QTextDocument* doc)
{
    const QFont deflt = doc->defaultFont();
    QStringList fonts;
    QVector<QColor> colors;
    auto fontIndex = [&](const QString& family) {
        int k = fonts.indexOf(family);
        if (k < 0) {
            fonts.append(family);
            k = fonts.size() - 1;
        }
        return k;
    };
    auto colorIndex = [&](const QTextCharFormat& f) {
        if (f.foreground().style() == Qt::NoBrush)
            return 0;
        const QColor c = f.foreground().color();
        int k = colors.indexOf(c);
        if (k < 0) {
            colors.append(c);
            k = colors.size() - 1;
        }
        return k + 1;
    };
    fontIndex(deflt.family());

    QByteArray body;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin())
            body += "\\par\r\n";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            body += "{\\f" + QByteArray::number(fontIndex(FamilyOf(f, deflt)));
            body += "\\fs" + QByteArray::number(HalfPointsOf(f, deflt));
            if (f.fontWeight() >= QFont::DemiBold)
                body += "\\b";
            if (f.fontItalic())
                body += "\\i";
            if (f.fontUnderline())
                body += "\\ul";
            if (f.fontStrikeOut())
                body += "\\strike";
            const int ci = colorIndex(f);
            if (ci)
                body += "\\cf" + QByteArray::number(ci);
            body += ' ';
            QString text = frag.text();
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            const QStringList parts = text.split(QLatin1Char('\n'));
            for (int p = 0; p < parts.size(); ++p) {
                if (p)
                    body += "\\line ";
                AppendEscaped(body, parts[p]);
            }
            body += '}';
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\r\n{\\fonttbl";
    for (int k = 0; k < fonts.size(); ++k) {
        out += "{\\f" + QByteArray::number(k) + "\\fnil\\fcharset204 ";
        AppendEscaped(out, fonts[k]);
        out += ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (const QColor& c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
               + QByteArray::number(c.blue()) + ';';
    out += "}\r\n\\viewkind4\\uc1\\pard\\plain\\f0\\fs" + QByteArray::number(HalfPointsOf(QTextCharFormat(), deflt))
           + "\r\n";
    out += body;
    out += "\\par\r\n}\r\n";
    return out;
}

void TKvRtf::ToDocument(const QByteArray& rtf, QTextDocument* doc)
{
    TRtfReader reader(rtf, doc);
    reader.Run();
    // The writer closes the last paragraph with \par: drop the empty block it leaves.
    if (doc && doc->blockCount() > 1 && doc->lastBlock().text().isEmpty()) {
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        c.deletePreviousChar();
    }
}

QString TKvRtf::PlainText(const QByteArray& rtf)
{
    TRtfReader reader(rtf, nullptr);
    reader.Run();
    QString s = reader.Plain;
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}
