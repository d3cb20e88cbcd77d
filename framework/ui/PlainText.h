#pragma once
// Texts of the data, of messages and of the configuration (a name, a value, a hint, an error) are
// shown as they stand: "<b>" stays an angle bracket and a letter, "&" stays an ampersand, and a line
// break written as CR LF or as a lone CR starts a new line. Qt reads a label's, a message box's and
// a tooltip's text as rich text when it looks like markup, and a buddied label's or a button's "&"
// as a shortcut; these helpers keep such texts plain.
#include <QLabel>
#include <QString>
#include <QTextDocument>

// AText with its line breaks (CR LF, a lone CR) as "\n", the break Qt draws: a plain text's lone
// CR would be drawn as a blank.
inline QString KvShownLines(const QString& AText)
{
    if (!AText.contains(QLatin1Char('\r')))
        return AText;
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// AText for a tooltip, shown as it stands. A tooltip has no format of its own: a text that looks
// like markup is escaped and wrapped, so Qt draws its characters, its blanks and its line breaks.
inline QString KvPlainToolTip(const QString& AText)
{
    const QString text = KvShownLines(AText);
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// AText for a button's or a buddied label's caption: each "&" doubled, so that none becomes a
// shortcut's underline.
inline QString KvNoMnemonic(const QString& AText)
{
    QString text = AText;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

// ALabel shows AText as plain text (a label with a buddy keeps its "&" too).
inline void KvSetPlainText(QLabel* ALabel, const QString& AText)
{
    ALabel->setTextFormat(Qt::PlainText);
    const QString text = KvShownLines(AText);
    ALabel->setText(ALabel->buddy() ? KvNoMnemonic(text) : text);
}
