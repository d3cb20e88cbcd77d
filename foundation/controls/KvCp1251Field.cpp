#include "foundation/controls/KvCp1251Field.h"

#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/core/MessageCaption.h"
#include "framework/text/Cp1251.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

namespace {

// The first character the code page lacks (a surrogate pair whole), its code and its place.
bool FirstBad(const QString& AText, QString& AShown, QString& ACode, qsizetype& APos)
{
    qsizetype bad = -1;
    if (TCp1251::CanEncode(AText, &bad))
        return false;
    const QChar c = AText.at(bad);
    char32_t code = c.unicode();
    AShown = QString(c);
    if (c.isHighSurrogate() && bad + 1 < AText.size() && AText.at(bad + 1).isLowSurrogate()) {
        AShown = AText.mid(bad, 2);
        code = QChar::surrogateToUcs4(c, AText.at(bad + 1));
    }
    ACode = QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    APos = bad;
    return true;
}

QString Refusal(const QString& AField, const QString& AShown, const QString& ACode)
{
    QString reason = msg::EncodingError.arg(AShown, ACode);
    reason[0] = reason.at(0).toLower();
    return QStringLiteral("Поле «%1»: ").arg(AField) + reason + QLatin1Char('.');
}

void FocusAt(QWidget* AFocus, qsizetype APos, int ALine)
{
    if (!AFocus)
        return;
    // The pages that hold the field come to the front.
    for (QWidget* w = AFocus; w && w->parentWidget(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentIndex(tabs->indexOf(w));
    }
    if (auto* combo = qobject_cast<QComboBox*>(AFocus); combo && combo->lineEdit())
        AFocus = combo->lineEdit();
    AFocus->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(AFocus)) {
        edit->setSelection(int(APos), 1);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(AFocus)) {
        QTextCursor cursor(memo->document()->findBlockByNumber(ALine));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, int(APos));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    } else if (auto* rich = qobject_cast<QTextEdit*>(AFocus)) {
        QTextCursor cursor(rich->document()->findBlockByNumber(ALine));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, int(APos));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        rich->setTextCursor(cursor);
    }
}

} // namespace

QString KvCp1251FieldError(const QString& AField, const QString& AText)
{
    QString shown, code;
    qsizetype pos = 0;
    return FirstBad(AText, shown, code, pos) ? Refusal(AField, shown, code) : QString();
}

QString KvCp1251FieldError(const QString& AField, const QStringList& ALines)
{
    for (const QString& line : ALines) {
        const QString error = KvCp1251FieldError(AField, line);
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

void KvCheckCp1251Field(const QString& AField, const QString& AText)
{
    const QString error = KvCp1251FieldError(AField, AText);
    if (!error.isEmpty())
        throw EEncodingError(error);
}

void KvCheckCp1251Field(const QString& AField, const QStringList& ALines)
{
    const QString error = KvCp1251FieldError(AField, ALines);
    if (!error.isEmpty())
        throw EEncodingError(error);
}

bool KvAcceptCp1251Field(const QString& AField, const QString& AText, QWidget* AFocus)
{
    return KvAcceptCp1251Field(AField, QStringList{AText}, AFocus);
}

bool KvAcceptCp1251Field(const QString& AField, const QStringList& ALines, QWidget* AFocus)
{
    for (int line = 0; line < ALines.size(); ++line) {
        QString shown, code;
        qsizetype pos = 0;
        if (!FirstBad(ALines.at(line), shown, code, pos))
            continue;
        QPointer<QWidget> focus(AFocus);
        Dialogs().MessageBox(MessageCaption(), Refusal(AField, shown, code), mbOK, mtError);
        FocusAt(focus, pos, line);
        return false;
    }
    return true;
}

bool KvAcceptCp1251Table(QTableWidget* ATable)
{
    for (int r = 0; r < ATable->rowCount(); ++r)
        for (int c = 0; c < ATable->columnCount(); ++c) {
            const QTableWidgetItem* item = ATable->item(r, c);
            const QString text = item ? item->text() : QString();
            if (KvCp1251FieldError(QString(), text).isEmpty())
                continue;
            ATable->setCurrentCell(r, c);
            const QTableWidgetItem* head = ATable->horizontalHeaderItem(c);
            return KvAcceptCp1251Field(head ? head->text() : QString::number(c + 1), text, ATable);
        }
    return true;
}
