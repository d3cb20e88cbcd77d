#pragma once
// What a label, a message box or a tooltip draws of its text, read as a user reads the screen: a
// text Qt takes for rich text loses its tags and its line breaks become blanks; a plain text draws
// a lone CR as a blank; a buddied label draws "&x" as an underlined x and "&&" as "&".
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWidget>
#include <QtTest>

inline QString KvDrawnText(const QString& AText, Qt::TextFormat AFormat, bool AMnemonic)
{
    const bool rich = AFormat == Qt::RichText || (AFormat == Qt::AutoText && Qt::mightBeRichText(AText));
    if (rich) {
        QString text = QTextDocumentFragment::fromHtml(AText).toPlainText();
        text.replace(QChar(0x2028), QLatin1Char('\n'));
        return text;
    }
    QString text = AText;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (AMnemonic) {
        static const QRegularExpression amp(QStringLiteral("&(.)"));
        text.replace(amp, QStringLiteral("\\1"));
    }
    return text;
}

inline QString KvLabelShows(const QLabel* ALabel)
{
    return KvDrawnText(ALabel->text(), ALabel->textFormat(), ALabel->buddy() != nullptr);
}

// The tooltip AWidget shows when the mouse rests on it at APos (the help event Qt sends then),
// as it is drawn; empty when none shows.
inline QString KvToolTipShown(QWidget* AWidget, QPoint APos = QPoint(-1, -1))
{
    if (APos == QPoint(-1, -1))
        APos = AWidget->rect().center();
    QToolTip::hideText();
    QTest::mouseMove(AWidget, APos);
    QHelpEvent event(QEvent::ToolTip, APos, AWidget->mapToGlobal(APos));
    QApplication::sendEvent(AWidget, &event);
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000))
        return QString();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* tip = qobject_cast<QLabel*>(w); tip && tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible()) {
            const QString shown = KvLabelShows(tip);
            QToolTip::hideText();
            return shown;
        }
    return QString();
}
