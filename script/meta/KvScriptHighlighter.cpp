// Colouring of the script editor's texts.
#include "script/meta/KvScriptHighlighter.h"

#include <QTextCharFormat>

void KvAddScriptCrayons(TKvCrayons& ACrayons)
{
    static const char* const kWords[] = {"CREATE", "UPDATE", "SELECT", "DELETE", "INSERT", "INTO", "FROM", "WHERE",
                                         "SET", "VALUES", "EXECUTE", "PROCEDURE", "VAR", "BEGIN", "END", "function",
                                         "procedure", "for", "while", "do", "to", "of", "array"};
    for (const char* w : kWords)
        ACrayons.AddReservedWord(QString::fromLatin1(w), Qt::black);
    const QColor green(0, 128, 0), red(255, 0, 0), maroon(128, 0, 0);
    ACrayons.AddIncludeInside(QStringLiteral("'"), QStringLiteral("'"), green);
    ACrayons.AddIncludeInside(QStringLiteral("\""), QStringLiteral("\""), green);
    ACrayons.AddIncludeInside(QStringLiteral("["), QStringLiteral("]"), red);
    ACrayons.AddIncludeInside(QStringLiteral("--"), QStringLiteral("\r\n"), maroon);
    ACrayons.AddIncludeInside(QStringLiteral("//"), QStringLiteral("\r\n"), maroon);
    ACrayons.AddIncludeInside(QStringLiteral("/*"), QStringLiteral("*/"), green);
    ACrayons.AddIncludeInside(QStringLiteral("{"), QStringLiteral("}"), maroon);
}

TKvScriptHighlighter::TKvScriptHighlighter(QTextDocument* ADocument) : QSyntaxHighlighter(ADocument) {}

void TKvScriptHighlighter::SetPainted(bool AValue)
{
    FPainted = AValue;
    rehighlight();
}

// Three passes as the rich editor paints (reserved words, spans, variables; a later pass wins).
// A span whose end is not the line's end may run over lines: bit i of the block state says that
// span i is still open at the end of the block.
void TKvScriptHighlighter::highlightBlock(const QString& AText)
{
    const int prevState = previousBlockState() < 0 ? 0 : previousBlockState();
    int state = 0;
    if (!FPainted) {
        setCurrentBlockState(0);
        return;
    }
    const QString text = AText.toUpper();
    const int n = int(text.size());
    auto format = [](const QColor& color, bool bold) {
        QTextCharFormat f;
        f.setForeground(color);
        if (bold)
            f.setFontWeight(QFont::Bold);
        return f;
    };
    for (int i = 0; i < FCrayons.Count(); ++i) {
        const TKvCrayon* c = FCrayons.Items(i);
        if (c->CrayonType != ctReservedWord || c->CrayonName.isEmpty())
            continue;
        const QString word = c->CrayonName.toUpper();
        const QTextCharFormat f = format(c->Color, true);
        for (int p = text.indexOf(word); p >= 0; p = text.indexOf(word, p + word.size())) {
            const int after = p + int(word.size());
            if ((p > 0 && !TKvCrayons::IsSeparator(text.at(p - 1))) || (after < n && !TKvCrayons::IsSeparator(text.at(after))))
                continue;
            setFormat(p, int(word.size()), f);
        }
    }
    int span = 0;
    for (int i = 0; i < FCrayons.Count(); ++i) {
        const TKvCrayon* c = FCrayons.Items(i);
        if (c->CrayonType != ctIncludeInside || c->StringBegin.isEmpty())
            continue;
        const int bit = span < 30 ? 1 << span : 0;
        ++span;
        const QString begin = c->StringBegin.toUpper();
        const QString end = c->StringEnd.toUpper();
        const bool toLineEnd = end.isEmpty() || end == QLatin1String("\r\n") || end == QLatin1String("\n");
        const QTextCharFormat f = format(c->Color, false);
        int pos = 0;
        if (bit && (prevState & bit)) {
            int e = text.indexOf(end);
            if (e < 0) {
                setFormat(0, n, f);
                state |= bit;
                continue;
            }
            setFormat(0, e + int(end.size()), f);
            pos = e + int(end.size());
        }
        for (;;) {
            int b = text.indexOf(begin, pos);
            if (b < 0)
                break;
            int e = toLineEnd ? -1 : text.indexOf(end, b + int(begin.size()));
            if (e < 0) {
                setFormat(b, n - b, f);
                if (!toLineEnd && bit)
                    state |= bit;
                break;
            }
            setFormat(b, e + int(end.size()) - b, f);
            pos = e + int(end.size());
        }
    }
    for (int i = 0; i < FCrayons.Count(); ++i) {
        const TKvCrayon* c = FCrayons.Items(i);
        if (c->CrayonType != ctVariable || c->CrayonName.isEmpty())
            continue;
        const QString name = c->CrayonName.toUpper();
        const QTextCharFormat f = format(c->Color, true);
        for (int p = text.indexOf(name); p >= 0; p = text.indexOf(name, p + name.size()))
            setFormat(p, int(name.size()), f);
    }
    setCurrentBlockState(state);
}
