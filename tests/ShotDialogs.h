#pragma once
// The dialog service of the screenshot galleries: every modal form a program shows is photographed
// and checked (then cancelled, unless a handler answers it), messages and errors are recorded and
// answered as a careful user would (yes to closing the program, no to saving, OK otherwise). A
// watchdog closes a modal window or popup that did not come through the service and counts it
// as a fault, so a gallery never hangs. Every picture and every message is read (ShotReading.h)
// with the project's word lists and exemptions of tests/shots/; Findings() gives what is left,
// each finding once.
#include "framework/core/DialogService.h"
#include "framework/core/MarkedText.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/KvApplication.h"
#include "framework/ui/QtDialogService.h"
#include "Common/UlvoLogin.h"
#include "foundation/controls/KvComPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

class TShotDialogs : public TDialogService {
public:
    TShotDialogs()
        : FPrevious(InstalledDialogs())
    {
        SetDialogs(this);
        // Qt's texts and the commands' pictures as the programs' application has them.
        if (!InstallQtTranslations())
            Faults << QStringLiteral("Qt's Russian translations are missing (qt6-translations-l10n)");
        InstallIconTheme();
        const QString lists = QStringLiteral(KV_SOURCE_DIR "/tests/shots/");
        QString error;
        if (!FWords.Load(lists + QStringLiteral("words.txt"), lists + QStringLiteral("latin.txt"), &error) ||
            !FExemptions.Load(lists + QStringLiteral("exemptions.txt"), &error))
            Faults << error;
        KvShots::SetWordCheck(&FWords);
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
    ~TShotDialogs() override
    {
        KvShots::SetWordCheck(nullptr);
        SetDialogs(FPrevious);
    }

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
    // With it, the first open-file, save-file and folder dialog a command asks for is the program's
    // real one, photographed and checked as it opens ("OpenFile", "SaveFile", "SelectFolder"), its
    // columns checked again maximised, then cancelled; the others are answered as cancelled at once.
    bool RealFileDialogs = false;
    // The kinds of the real file dialogs photographed.
    QSet<QString> FileDialogsShown;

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

    // The faults found, without those the exemptions name, each finding once; a rule of the
    // exemptions without its reason is a fault too. Also written to report.txt of the pictures.
    QStringList Findings()
    {
        QStringList found = KvShots::Report(FExemptions.Apply(Faults));
        for (const QString& u : FExemptions.Unused())
            if (u.startsWith(QLatin1String("exemption without")))
                found << u;
        QFile report(KvShots::Folder() + QLatin1Char('/') + Prefix + QStringLiteral("-report.txt"));
        if (report.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            report.write((found.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return found;
    }
    // The rules of the exemptions that exempted nothing in this gallery (they may serve another).
    QStringList UnusedExemptions() const { return FExemptions.Unused(); }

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
    // ACancel: each window is left through its button panel's Cancel first, as a user leaves a
    // dialog without a change, and what that starts runs before the next one.
    void ShootNewWindows(const QList<QWidget*>& ABefore, const QString& APart, bool ACancel = false)
    {
        QCoreApplication::processEvents();
        for (QWidget* w : TopWindows())
            if (!ABefore.contains(w) && !FOpen.contains(w)) {
                Shoot(w, APart.isEmpty() ? w->objectName() : APart);
                if (ACancel)
                    if (auto* panel = w->findChild<TKvComPanel*>())
                        if (auto* cancel = panel->findChild<QPushButton*>(QStringLiteral("btnCancel")))
                            QTest::mouseClick(cancel, Qt::LeftButton);
                w->close();
                if (ACancel)
                    QCoreApplication::processEvents();
            }
    }

    // The login window: photographed, then answered through the keyboard and the OK button.
    void AnswerLogin(const QString& AUser, const QString& APassword)
    {
        Handlers.insert(QStringLiteral("frmUlvoLogin"), [AUser, APassword](QDialog* d) {
            auto* dlg = static_cast<TfrmUlvoLogin*>(d);
            auto* user = KvChild<QComboBox>(dlg, "cbUser");
            auto* password = KvChild<QLineEdit>(dlg, "edtPassword");
            if (user->isEditable() && user->isEnabled()) {
                user->lineEdit()->selectAll();
                QTest::keyClicks(user, AUser);
            }
            password->clear();
            QTest::keyClicks(password, APassword);
            QTest::mouseClick(KvChild<QPushButton>(dlg, "btnOk"), Qt::LeftButton);
            return dlg->result();
        });
    }

    // The words of a message the service shows; a plain message (not the error window, which
    // reads them) shows no "~" markers of a reason.
    void ReadMessage(const QString& AText, bool APlain = true)
    {
        for (const QString& f : FWords.Check(AText))
            Faults << QStringLiteral("%1-message: %2 in '%3'").arg(Prefix, f, AText.simplified().left(120));
        if (APlain && UnmarkedText(AText) != AText)
            Faults << QStringLiteral("%1-message: markers \"~\" shown in '%2'").arg(Prefix, AText.simplified().left(120));
    }

    TModalResult DoMessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                              TMsgDlgType) override
    {
        Messages << caption + QStringLiteral(": ") + text;
        ReadMessage(caption + QStringLiteral(": ") + text);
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
        ReadMessage(caption + QStringLiteral(": ") + message, false);
    }
    bool InputQuery(const QString& caption, const QString& prompt, QString&) override
    {
        Messages << caption + QStringLiteral(": ") + prompt;
        ReadMessage(caption + QStringLiteral(": ") + prompt);
        return false;
    }
    QString OpenFileName(const QString& filter, const QString& folder, const QString& ext, const QString& caption) override
    {
        if (!TakeRealFileDialog(QStringLiteral("OpenFile")))
            return {};
        return FReal.OpenFileName(filter, folder, ext, caption);
    }
    QString SaveFileName(const QString& filter, const QString& folder, const QString& ext, const QString& name,
                         const QString& caption) override
    {
        if (!TakeRealFileDialog(QStringLiteral("SaveFile")))
            return {};
        return FReal.SaveFileName(filter, folder, ext, name, caption);
    }
    QString SaveFileNameAskedByCaller(const QString& filter, const QString& folder, const QString& ext, const QString& name,
                                      const QString& caption) override
    {
        if (!TakeRealFileDialog(QStringLiteral("SaveFile")))
            return {};
        return FReal.SaveFileNameAskedByCaller(filter, folder, ext, name, caption);
    }
    QString SelectFolder(const QString& caption, const QString& folder) override
    {
        if (!TakeRealFileDialog(QStringLiteral("SelectFolder")))
            return {};
        return FReal.SelectFolder(caption, folder);
    }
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
    // Whether the file dialog of this kind is to be the real one: then, once it has opened and read
    // its folder, it is photographed and cancelled.
    bool TakeRealFileDialog(const QString& AKind)
    {
        if (!RealFileDialogs || FileDialogsShown.contains(AKind))
            return false;
        FileDialogsShown.insert(AKind);
        auto* watch = new QTimer;
        watch->setInterval(50);
        auto ticks = std::make_shared<int>(0);
        auto rows = std::make_shared<int>(-1);
        auto opening = std::make_shared<int>(0);
        auto part = std::make_shared<QString>();
        QObject::connect(watch, &QTimer::timeout, watch, [this, watch, AKind, ticks, rows, opening, part] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (++*ticks > 200) {
                    Faults << QStringLiteral("%1-%2: the real %3 dialog did not open").arg(Prefix, Context, AKind);
                    watch->deleteLater();
                }
                return;
            }
            FOpen.insert(dialog);
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            // The detail view's columns lie within the dialog, none reached only by the scroll bar.
            auto columns = [this, view, part](const QString& AWhen) {
                if (!view || !view->isVisible())
                    return;
                QHeaderView* header = view->header();
                for (int c = 0; c < header->count(); ++c) {
                    const int pos = header->sectionViewportPosition(c);
                    if (header->isSectionHidden(c) || (pos >= 0 && pos + header->sectionSize(c) <= view->viewport()->width()))
                        continue;
                    Faults << QStringLiteral("%1: cut text: column '%2' at %3..%4 px of a view %5 px wide %6")
                                  .arg(*part, view->model()->headerData(c, Qt::Horizontal).toString())
                                  .arg(pos)
                                  .arg(pos + header->sectionSize(c))
                                  .arg(view->viewport()->width())
                                  .arg(AWhen);
                }
            };
            if (part->isEmpty()) {
                // The folder's entries are read in the background: the picture waits until they
                // stop coming (and the dialog has taken its width for them).
                const int now = view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
                if ((now != *rows || now == 0 || *ticks < 10) && ++*ticks < 100) {
                    *rows = now;
                    return;
                }
                Shoot(dialog, AKind);
                *part = Pictures.last();
                columns(QStringLiteral("as it opens"));
                // Then maximised by the user.
                *opening = view ? view->viewport()->width() : 0;
                *ticks = 0;
                *rows = 0;
                dialog->showMaximized();
                return;
            }
            const bool maximised = (dialog->windowState() & Qt::WindowMaximized) && view && view->viewport()->width() > *opening;
            if (!maximised && ++*ticks < 100)
                return;
            // (the header lays its sections out after the view's new width)
            if (maximised && ++*rows < 3)
                return;
            if (maximised)
                columns(QStringLiteral("maximised"));
            else
                Faults << *part + QStringLiteral(": the dialog did not maximise");
            watch->stop();
            FOpen.remove(dialog);
            dialog->reject();
            watch->deleteLater();
        });
        watch->start();
        return true;
    }

    TQtDialogService FReal;
    KvShots::TWordCheck FWords;
    KvShots::TExemptions FExemptions;
    TDialogService* FPrevious;
    QTimer FWatchdog;
    QSet<QWidget*> FOpen;
};
