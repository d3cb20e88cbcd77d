#include "foundation/controls/KvControlTypes.h"

#include <QLineEdit>

// Delphi masks: "0" digit required, "9" digit optional, "#" digit or sign optional, "L"/"l" letter
// required/optional, "A"/"a" letter or digit, "C"/"c" any character, ">" "<" "<>" case, "\" next
// character literal, "/" date separator, ":" time separator, "!" keep leading blanks out.
// Sections: mask; save literals; blank character.
QString KvDelphiMaskToQt(const QString& AMask)
{
    if (AMask.isEmpty())
        return {};
    QString body = AMask;
    // Unfilled places read back as blanks, as a Delphi mask edit's text gives them.
    QString blank = QStringLiteral(" ");
    // The sections follow the last two unescaped ";".
    QStringList sections;
    {
        QString cur;
        for (int i = 0; i < AMask.size(); ++i) {
            const QChar c = AMask.at(i);
            if (c == QLatin1Char('\\') && i + 1 < AMask.size()) {
                cur += c;
                cur += AMask.at(++i);
            } else if (c == QLatin1Char(';')) {
                sections << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        sections << cur;
    }
    body = sections.value(0);
    if (sections.size() >= 3 && !sections.at(2).isEmpty())
        blank = sections.at(2).left(1);
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\");
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        switch (c.unicode()) {
        case '0': out += QLatin1Char('9'); break;
        case '9': out += QLatin1Char('0'); break;
        case '#': out += QLatin1Char('#'); break;
        case 'L': out += QLatin1Char('A'); break;
        case 'l': out += QLatin1Char('a'); break;
        case 'A': out += QLatin1Char('N'); break;
        case 'a': out += QLatin1Char('n'); break;
        case 'C': out += QLatin1Char('X'); break;
        case 'c': out += QLatin1Char('x'); break;
        case '!': break;
        case '>': out += QLatin1Char('>'); break;
        case '<':
            if (i + 1 < body.size() && body.at(i + 1) == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('<');
            }
            break;
        case '/': out += QLatin1Char('.'); break;
        case '\\':
            if (i + 1 < body.size()) {
                const QChar n = body.at(++i);
                if (qtSpecial.contains(n))
                    out += QLatin1Char('\\');
                out += n;
            }
            break;
        default:
            if (qtSpecial.contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QLatin1Char(';') + blank;
}

QString KvMaskedText(const QLineEdit* AEdit)
{
    const QString mask = AEdit->inputMask();
    if (mask.isEmpty())
        return AEdit->text();
    // Which places of the shown text are input places: a mask letter takes a place, "<", ">" and
    // "!" take none, an escaped or any other character is a literal place; ";" ends the mask and
    // the character after it is the placeholder.
    static const QString input = QStringLiteral("AaNnXx90Dd#HhBb");
    QList<bool> places;
    QChar blank = QLatin1Char(' ');
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            places << false;
            ++i;
        } else if (c == QLatin1Char(';')) {
            if (i + 1 < mask.size())
                blank = mask.at(i + 1);
            break;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
            continue;
        } else {
            places << input.contains(c);
        }
    }
    QString text = AEdit->displayText();
    for (int i = 0; i < text.size() && i < places.size(); ++i)
        if (places.at(i) && text.at(i) == blank)
            text[i] = QLatin1Char(' ');
    return text;
}
