#pragma once
// Keys and clicks on the runtime's dialogs, as a user gives them: typing Russian text key by key,
// typing over a field of the record edit dialog, clicking its OK, a value in the user filter, an
// entry of a list of strings.
#include "Common/KvMessageDialogs.h"
#include "Common/UlvoLogin.h"
#include "data/KvMetaFilter.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "framework/core/DialogService.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Lets posted events and what they start run.
inline void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Types AText key by key into AWidget, as a keyboard with a Russian layout would: each character
// comes as a key press with its text (QTest's own typing knows Latin letters only).
inline void TypeText(QWidget* AWidget, const QString& AText)
{
    for (const QChar ch : AText) {
        QTest::sendKeyEvent(QTest::Press, AWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, AWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The line edit of a field in the record edit dialog.
inline QLineEdit* FieldEdit(QDialog* ADialog, const char* AField)
{
    QWidget* w = ADialog->findChild<QWidget*>(QStringLiteral("edt") + QLatin1String(AField));
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e;
    return w ? w->findChild<QLineEdit*>() : nullptr;
}

// Types AText over the field's text, as a user selecting it and typing.
inline bool TypeInto(QDialog* ADialog, const char* AField, const QString& AText)
{
    QLineEdit* e = FieldEdit(ADialog, AField);
    if (!e)
        return false;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    TypeText(e, AText);
    return true;
}

// Clicks the OK button of a dialog with the common button panel.
inline int ClickOk(QDialog* ADialog)
{
    auto* panel = ADialog->findChild<TKvComPanel*>();
    if (!panel)
        return mrAbort;
    QTest::mouseClick(KvChild<QPushButton>(panel, "btnOk"), Qt::LeftButton);
    return ADialog->result();
}

// The user filter's dialog (frmKvMetaFilter) shown, AText typed into its cell ACaption and OK
// clicked; mrAbort when the dialog has no such cell.
inline int FilterBy(QDialog* ADialog, const QString& ACaption, const QString& AText)
{
    ADialog->show();
    bool typed = false;
    for (TKvFilterCell* c : ADialog->findChildren<TKvFilterCell*>())
        if (c->Caption() == ACaption) {
            QLineEdit* e = c->ComboEdit()->DBEdit();
            e->setFocus();
            TypeText(e, AText);
            typed = true;
        }
    return typed ? ClickOk(ADialog) : int(mrAbort);
}

// A list of strings to choose from (KvStringsDialog) shown, its entry AItem clicked and OK
// clicked; mrAbort when it lists no such entry.
inline int ChooseString(QDialog* ADialog, const QString& AItem)
{
    ADialog->show();
    auto* tree = ADialog->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    const auto found = tree ? tree->findItems(AItem, Qt::MatchExactly) : QList<QTreeWidgetItem*>();
    if (found.isEmpty())
        return int(mrAbort);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    return ClickOk(ADialog);
}

// Answers the next message dialog as a user writing to AAim: the addressee chosen with the arrow
// keys in its list, the text typed, OK clicked.
inline void ExpectMessageTo(TTestDialogService& ADialogs, const QString& AAim, const QString& AText)
{
    ADialogs.ExpectModal(QStringLiteral("frmKvMessageSender"), [AAim, AText](QDialog* d) {
        auto* dlg = static_cast<TfrmKvMessageSender*>(d);
        d->show();
        KvChild<QComboBox>(dlg, "cbxAim")->setFocus();
        for (int i = 0; i < 10 && KvChild<QComboBox>(dlg, "cbxAim")->currentText() != AAim; ++i)
            QTest::keyClick(KvChild<QComboBox>(dlg, "cbxAim"), Qt::Key_Down);
        KvChild<QPlainTextEdit>(dlg, "mmMessage")->setFocus();
        TypeText(KvChild<QPlainTextEdit>(dlg, "mmMessage"), AText);
        return ClickOk(d);
    });
}

// Answers the next login window as a user: the name typed over the offered one, the password
// typed, OK clicked.
inline void ExpectLogin(TTestDialogService& ADialogs, const QString& AUser, const QString& APassword)
{
    ADialogs.ExpectModal(QStringLiteral("frmUlvoLogin"), [AUser, APassword](QDialog* d) {
        auto* dlg = static_cast<TfrmUlvoLogin*>(d);
        d->show();
        auto* user = KvChild<QComboBox>(dlg, "cbUser");
        auto* password = KvChild<QLineEdit>(dlg, "edtPassword");
        user->lineEdit()->selectAll();
        QTest::keyClicks(user, AUser);
        password->clear();
        QTest::keyClicks(password, APassword);
        QTest::mouseClick(KvChild<QPushButton>(dlg, "btnOk"), Qt::LeftButton);
        d->hide();
        return dlg->result();
    });
}
