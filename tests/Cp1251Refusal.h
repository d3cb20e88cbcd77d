#pragma once
// For the tests of texts a configuration file cannot hold ("✓", "Müller") and of files that cannot
// be written: an immutable file, and a step of TRealDialogs that reads what a message box or the
// error window shows and closes it.
#include "RealDialogs.h"
#include "framework/testsupport/ShownText.h"

#include <QLabel>

// A file the program under test cannot write, also when the tests run as root: the file (made
// empty when missing) gets the immutable attribute; released when the object goes. Locked is
// false where chattr cannot be used (the test skips then).
#include <QFile>
#include <QProcess>
#include <QString>

struct TImmutableFile {
    explicit TImmutableFile(const QString& AFile) : File(AFile)
    {
        if (!QFile::exists(File)) {
            QFile f(File);
            if (!f.open(QIODevice::WriteOnly))
                return;
        }
        Locked = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), File}) == 0;
    }
    ~TImmutableFile() { Release(); }
    void Release()
    {
        if (Locked)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), File});
        Locked = false;
    }
    TImmutableFile(const TImmutableFile&) = delete;
    TImmutableFile& operator=(const TImmutableFile&) = delete;

    QString File;
    bool Locked = false;
};

// What a dialog's visible labels show, one per line.
inline QString KvDialogShows(QWidget* ADialog)
{
    QStringList lines;
    for (QLabel* l : ADialog->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            lines << KvLabelShows(l);
    return lines.join(QLatin1Char('\n'));
}

// A step: keeps what the dialog shows in AInto, then presses the button AButton ("ОК" and "OK",
// the message box's and the error window's, stand for each other).
inline TRealDialogs::TStep KvReadAndPress(QString& AInto, const QString& AButton)
{
    return [&AInto, AButton](QWidget* ADialog) {
        AInto = ADialog->windowTitle() + QLatin1Char('\n') + KvDialogShows(ADialog);
        QString button = AButton;
        if (!TRealDialogs::Button(ADialog, button) && (button == QStringLiteral("ОК") || button == QStringLiteral("OK")))
            button = button == QStringLiteral("OK") ? QStringLiteral("ОК") : QStringLiteral("OK");
        TRealDialogs::Press(button)(ADialog);
    };
}

// Waits until AWidget has the keyboard once its window is active again after a message box (the
// desktop gives the keyboard back to the dialog; the offscreen platform may not, so it is asked).
inline bool KvWaitForFocus(QWidget* AWidget)
{
    AWidget->window()->activateWindow();
    return QTest::qWaitFor([AWidget] { return QApplication::focusWidget() == AWidget; }, 3000);
}

// Types a text of any letters into AWidget, one key event per character (QTest::keyClicks takes
// Latin-1 only).
inline void KvTypeText(QWidget* AWidget, const QString& AText)
{
    for (const QChar c : AText)
        QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A step: selects the text of the dialog's first line edit, types AText over it and presses Enter.
inline TRealDialogs::TStep KvTypeAndEnter(const QString& AText)
{
    return [AText](QWidget* ADialog) {
        QLineEdit* edit = ADialog->findChild<QLineEdit*>();
        if (!edit) {
            QFAIL(qPrintable(QStringLiteral("no field to type '%1' in '%2'").arg(AText, ADialog->windowTitle())));
            return;
        }
        edit->setFocus();
        edit->selectAll();
        KvTypeText(edit, AText);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}
