#include "framework/text/RtfText.h"

#include "framework/text/Cp1251.h"

namespace {

void AppendLineEnd(QString& AOut, TRtfLineEnd AEnd)
{
    switch (AEnd) {
    case TRtfLineEnd::Drop:
        break;
    case TRtfLineEnd::Par:
        // The blank ends the control word, so the next letter stays text.
        AOut += QLatin1String("\\par ");
        break;
    case TRtfLineEnd::ParGroup:
        AOut += QLatin1String("{\\par}");
        break;
    case TRtfLineEnd::Line:
        AOut += QLatin1String("\\line ");
        break;
    }
}

void AppendUnicode(QString& AOut, ushort AUnit)
{
    AOut += QLatin1String("\\u");
    AOut += QString::number(int(qint16(AUnit)));
    AOut += QLatin1Char('?');
}

} // namespace

QString RtfEscape(const QString& AText, const TRtfTextRules& ARules)
{
    static const char lower[] = "0123456789abcdef";
    static const char upper[] = "0123456789ABCDEF";
    const char* digits = ARules.UpperHex ? upper : lower;
    QString out;
    out.reserve(AText.size() + 8);
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\r' || u == '\n') {
            if (u == '\r' && i + 1 < n && AText.at(i + 1) == QLatin1Char('\n'))
                ++i;
            AppendLineEnd(out, ARules.LineEnd);
        } else if (u == '\t') {
            out += QLatin1String("\\tab ");
        } else if (u < 0x20 || u == 0x7F || u == 0xFFFE || u == 0xFFFF) {
            // No place in the text.
        } else if (u < 0x80) {
            out += c;
        } else {
            // U+0098 maps to the one byte code page 1251 leaves unassigned: a reader would not
            // give it back.
            const int b = ARules.Letters == TRtfLetters::CodePage1251 && u != 0x0098 ? TCp1251::EncodeChar(c) : -1;
            if (b >= 0x80) {
                const QChar escape[4] = {QLatin1Char('\\'), QLatin1Char('\''), QLatin1Char(digits[(b >> 4) & 0xF]),
                                         QLatin1Char(digits[b & 0xF])};
                out.append(escape, 4);
            } else {
                AppendUnicode(out, u);
            }
        }
    }
    return out;
}
