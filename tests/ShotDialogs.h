#pragma once
// The dialog service of the screenshot galleries: every modal form a program shows is photographed
// and checked (then cancelled, unless a handler answers it), messages and errors are recorded and
// answered as a careful user would (yes to closing the program, no to saving, OK otherwise). A
// watchdog closes a modal window or popup that did not come through the service and counts it
// as a fault, so a gallery never hangs.
#include "framework/core/DialogService.h"
#include "framework/testsupport/ScreenShots.h"
#include "Common/UlvoLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

class TShotDialogs : public TDialogService {
public:
    TShotDialogs()
        : FPrevious(InstalledDialogs())
    {
        SetDialogs(this);
        FWatchdog.setInterval(4000);
        QObject::connect(&FWatchdog, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                return;
            }
            if (QWidget* modal = QApplication::activeModalWidget())
                if (!FOpen.contains(modal)) {
                    Faults << QStringLiteral("%1: a modal window '%2' not shown through the dialog service")
                                  .arg(Prefix, modal->objectName());
                    modal->close();
                }
        });
        FWatchdog.start();
    }
    ~TShotDialogs() override { SetDialogs(FPrevious); }

    // The prefix of the picture names (the user), and the name of what is being shown now.
    QString Prefix;
    QString Context;
    // Faults found in the dialogs' pictures and dialogs not shown through the service.
    QStringList Faults;
    // "caption: text" of every message, and the error windows' messages.
    QStringList Messages;
    QStringList Errors;
    // Names of the pictures written.
    QStringList Pictures;
    // A handler by the form's object name answers it after the picture (its return value is the
    // modal result); without one the form is cancelled.
    QHash<QString, std::function<int(QDialog*)>> Handlers;
    // Answers of messages whose text contains the key.
    QHash<QString, TModalResult> Answers;

    // A picture name from parts: letters, digits and "-" only.
    static QString FileName(const QString& AText)
    {
        QString name = AText;
        name.replace(QRegularExpression(QStringLiteral("[^\\w-]+"), QRegularExpression::UseUnicodePropertiesOption), QStringLiteral("_"));
        return name;
    }

    // Photographs AWidget as APart of the current context and records its faults.
    void Shoot(QWidget* AWidget, const QString& APart)
    {
        QString name = FileName(Prefix + QLatin1Char('-') + (Context.isEmpty() ? QString() : Context + QLatin1Char('-')) + APart);
        for (int n = 2; Pictures.contains(name); ++n)
            name = FileName(Prefix + QLatin1Char('-') + Context + QLatin1Char('-') + APart) + QString::number(n);
        Pictures << name;
        Faults << KvShots::Check(AWidget, name);
    }

    // The visible top-level windows, to tell the ones a command opens.
    static QList<QWidget*> TopWindows()
    {
        QList<QWidget*> result;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w))
                result << w;
        return result;
    }
    // Photographs, then closes, the windows shown since ABefore was taken.
    void ShootNewWindows(const QList<QWidget*>& ABefore, const QString& APart)
    {
        QCoreApplication::processEvents();
        for (QWidget* w : TopWindows())
            if (!ABefore.contains(w) && !FOpen.contains(w)) {
                Shoot(w, APart.isEmpty() ? w->objectName() : APart);
                w->close();
            }
    }

    // The login window: photographed, then answered through the keyboard and the OK button.
    void AnswerLogin(const QString& AUser, const QString& APassword)
    {
        Handlers.insert(QStringLiteral("frmUlvoLogin"), [AUser, APassword](QDialog* d) {
            auto* dlg = static_cast<TfrmUlvoLogin*>(d);
            if (dlg->cbUser->isEditable() && dlg->cbUser->isEnabled()) {
                dlg->cbUser->lineEdit()->selectAll();
                QTest::keyClicks(dlg->cbUser, AUser);
            }
            dlg->edtPassword->clear();
            QTest::keyClicks(dlg->edtPassword, APassword);
            QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
            return dlg->result();
        });
    }

    TModalResult MessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                            TMsgDlgType) override
    {
        Messages << caption + QStringLiteral(": ") + text;
        for (auto it = Answers.cbegin(); it != Answers.cend(); ++it)
            if (text.contains(it.key(), Qt::CaseInsensitive))
                return it.value();
        if (text.contains(QStringLiteral("Закрыть приложение"), Qt::CaseInsensitive))
            return mrYes;
        if (buttons & mbNo)
            return mrNo;
        return buttons & mbCancel && !(buttons & mbOK) ? mrCancel : mrOk;
    }
    void ShowError(const QString& caption, const QString& message, const QStringList&) override
    {
        Errors << QStringLiteral("%1 %2: %3: %4").arg(Prefix, Context, caption, message);
    }
    bool InputQuery(const QString& caption, const QString& prompt, QString&) override
    {
        Messages << caption + QStringLiteral(": ") + prompt;
        return false;
    }
    QString OpenFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
    bool ChooseColor(TColor&) override { return false; }
    bool ChooseFont(TFont&) override { return false; }
    int ExecModal(QDialog* dialog) override
    {
        if (!dialog)
            return mrCancel;
        const QString name = dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className())
                                                              : dialog->objectName();
        FOpen.insert(dialog);
        dialog->setWindowModality(Qt::NonModal);
        Shoot(dialog, name);
        // The error window of the framework: what it says is an error of the run.
        if (dialog->objectName() == QLatin1String("ErrorShowWindow")) {
            QStringList texts;
            for (QLabel* l : dialog->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    texts << l->text();
            Errors << QStringLiteral("%1 %2: error window: %3").arg(Prefix, Context, texts.join(QLatin1Char(' ')));
        }
        int result = mrCancel;
        if (auto handler = Handlers.value(dialog->objectName()))
            result = handler(dialog);
        FOpen.remove(dialog);
        dialog->hide();
        return result;
    }

private:
    TDialogService* FPrevious;
    QTimer FWatchdog;
    QSet<QWidget*> FOpen;
};
