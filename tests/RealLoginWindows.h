#pragma once
// The user at the program's real login and error windows, while a test runs the program's own start
// with the program's own dialogs and error handler: each error window is read and closed by Enter
// (its OK is the default button); the login dialog gets AUser and APassword typed into its boxes and
// Enter, and once an error was answered, Escape. Also the audit day files of a log folder, read whole.
#include "Common/KvProgramStart.h"
#include "foundation/controls/ErrorWindow.h"
#include "framework/core/Application.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/text/Cp1251.h"
#include "framework/ui/QtDialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

struct TRealLoginWindows {
    QString Shown;  // the text of every error window answered, one per line
    int Errors = 0; // error windows answered
    int Logins = 0; // times the login dialog was acted on (typed into, then escaped)
    QTimer Timer;
    TDialogService* Previous = InstalledDialogs();
    TQtDialogService Service;

    TRealLoginWindows(const QString& AUser, const QString& APassword)
    {
        SetDialogs(&Service);
        KvInstallErrorWindow();
        Timer.setInterval(20);
        QObject::connect(&Timer, &QTimer::timeout, [this, AUser, APassword] {
            QWidget* modal = QApplication::activeModalWidget();
            // The desktop gives the keyboard back to the window under a closed one; the
            // offscreen platform has no window manager to do it.
            if (modal && !QApplication::activeWindow())
                modal->activateWindow();
            // The user acts on the window that has the keyboard.
            QWidget* focus = QApplication::focusWidget();
            if (!modal || !focus || focus->window() != modal)
                return;
            if (auto* error = qobject_cast<TErrorShowWindow*>(modal)) {
                if (error->property("answered").toBool())
                    return;
                error->setProperty("answered", true);
                Shown += QString(error->Details()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
                         QLatin1Char('\n');
                ++Errors;
                QTest::keyClick(focus, Qt::Key_Return);
                return;
            }
            if (modal->objectName() != QLatin1String("frmUlvoLogin"))
                return;
            if (Logins == 0) {
                ++Logins;
                auto* user = modal->findChild<QComboBox*>(QStringLiteral("cbUser"));
                QTest::mouseClick(user->lineEdit(), Qt::LeftButton);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(QApplication::focusWidget(), AUser);
                QTest::mouseClick(modal->findChild<QLineEdit*>(QStringLiteral("edtPassword")), Qt::LeftButton);
                QTest::keyClicks(QApplication::focusWidget(), APassword);
                // Enter after this call: the error window it opens must meet this timer again.
                QTimer::singleShot(0, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
            } else if (Errors > 0 && Logins == 1) {
                ++Logins;
                QTest::keyClick(focus, Qt::Key_Escape);
            }
        });
        Timer.start();
    }
    ~TRealLoginWindows()
    {
        Timer.stop();
        Application()->OnException = nullptr;
        SetDialogs(Previous);
    }
    TRealLoginWindows(const TRealLoginWindows&) = delete;
    TRealLoginWindows& operator=(const TRealLoginWindows&) = delete;
};

// The audit day files ("*.log") of ALogFolder, read whole, in name order.
inline QString KvDayFilesText(const QString& ALogFolder)
{
    const QDir folder(ALogFolder);
    QString recorded;
    for (const QString& name : folder.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile day(folder.filePath(name));
        if (day.open(QIODevice::ReadOnly))
            recorded += TCp1251::Decode(day.readAll());
    }
    return recorded;
}
