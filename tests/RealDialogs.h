#pragma once
// The user at the program's real dialogs: the programs' own dialog service with Qt's dialogs is
// installed (no stand-in), and each step waits for the next modal window to take the keyboard,
// then acts on it as a user does: keys to its focused widget, a click on a button by its text, a
// double click on a row. A window left open by the step that should have closed it, or a window
// no step was waiting for, is closed after a while and counted as a fault: a test fails, it never
// hangs.
#include "framework/core/DialogService.h"
#include "framework/ui/QtDialogService.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

class TRealDialogs {
public:
    using TStep = std::function<void(QWidget* ADialog)>;

    TRealDialogs() : FPrevious(InstalledDialogs())
    {
        SetDialogs(&FService);
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FTimer.start();
    }
    ~TRealDialogs() { SetDialogs(FPrevious); }
    TRealDialogs(const TRealDialogs&) = delete;
    TRealDialogs& operator=(const TRealDialogs&) = delete;

    // The next dialog to come gets AStep.
    TRealDialogs& Then(TStep AStep)
    {
        FSteps.append(std::move(AStep));
        return *this;
    }

    // The titles of the dialogs acted on, in order.
    QStringList Titles;
    // Dialogs that stayed open after their step, came unexpected, or lacked what a step looked for.
    QStringList Faults;
    // Every step taken, nothing wrong.
    bool Done() const { return FSteps.isEmpty() && Faults.isEmpty(); }
    QString Report() const
    {
        return QStringLiteral("seen: %1; faults: %2; steps left: %3")
            .arg(Titles.join(QStringLiteral(" | ")), Faults.join(QStringLiteral(" | ")))
            .arg(FSteps.size());
    }

    // Keys to the focused widget of the dialog.
    static TStep Keys(QList<QKeyCombination> AKeys)
    {
        return [AKeys](QWidget*) {
            for (const QKeyCombination k : AKeys)
                if (QWidget* focus = QApplication::focusWidget())
                    QTest::keyClick(focus, k.key(), k.keyboardModifiers());
        };
    }
    static TStep Key(Qt::Key AKey) { return Keys({QKeyCombination(AKey)}); }
    // A mouse click on the visible button with this text ("&" markers aside).
    static TStep Press(const QString& AText)
    {
        return [AText](QWidget* ADialog) {
            if (QAbstractButton* b = Button(ADialog, AText))
                QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            else
                QFAIL(qPrintable(QStringLiteral("no button '%1' in '%2'").arg(AText, ADialog->windowTitle())));
        };
    }
    // Steps one after the other in the same dialog.
    static TStep Both(TStep AFirst, TStep ASecond)
    {
        return [AFirst, ASecond](QWidget* ADialog) {
            AFirst(ADialog);
            ASecond(ADialog);
        };
    }
    // Clicks into the line edit AFind picks, selects its text with Ctrl+A and types AText over it.
    static TStep TypeInto(std::function<QLineEdit*(QWidget*)> AFind, const QString& AText)
    {
        return [AFind, AText](QWidget* ADialog) {
            QLineEdit* edit = AFind(ADialog);
            if (!edit) {
                QFAIL(qPrintable(QStringLiteral("no field to type '%1' in '%2'").arg(AText, ADialog->windowTitle())));
                return;
            }
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, AText);
        };
    }
    // A click, or a double click, on the row (or cell) of the dialog's lists that starts with
    // AText, once it shows it: a folder's files come a moment after the folder is entered.
    static TStep ClickRow(const QString& AText) { return Row(AText, false); }
    static TStep DoubleClickRow(const QString& AText) { return Row(AText, true); }
    static TStep Row(const QString& AText, bool ADouble)
    {
        return [AText, ADouble](QWidget* ADialog) {
            QAbstractItemView* view = nullptr;
            QModelIndex row;
            auto find = [&] {
                for (QAbstractItemView* v : ADialog->findChildren<QAbstractItemView*>()) {
                    if (!v->isVisible() || !v->model())
                        continue;
                    const QAbstractItemModel* model = v->model();
                    for (int r = 0; r < model->rowCount(v->rootIndex()); ++r)
                        for (int c = 0; c < model->columnCount(v->rootIndex()); ++c) {
                            const QModelIndex i = model->index(r, c, v->rootIndex());
                            if (v->visualRect(i).isValid() && model->data(i).toString().startsWith(AText)) {
                                view = v;
                                row = i;
                                return true;
                            }
                        }
                }
                return false;
            };
            if (!QTest::qWaitFor(find, 5000)) {
                QFAIL(qPrintable(QStringLiteral("no row '%1' in '%2'").arg(AText, ADialog->windowTitle())));
                return;
            }
            view->scrollTo(row);
            const QPoint at = view->visualRect(row).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            if (ADouble)
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        };
    }
    // A click on the button of the dialog's button box that has this role (Qt's dialogs name
    // their buttons by what they do: "Открыть", "Сохранить", "Выбрать").
    static TStep PressRole(QDialogButtonBox::ButtonRole ARole)
    {
        return [ARole](QWidget* ADialog) {
            for (QDialogButtonBox* box : ADialog->findChildren<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    if (b->isVisible() && box->buttonRole(b) == ARole) {
                        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                        return;
                    }
            QFAIL(qPrintable(QStringLiteral("no button of role %1 in '%2'").arg(int(ARole)).arg(ADialog->windowTitle())));
        };
    }

    static QAbstractButton* Button(QWidget* ADialog, const QString& AText)
    {
        for (QAbstractButton* b : ADialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->window() == ADialog && b->text().remove(QLatin1Char('&')) == AText)
                return b;
        return nullptr;
    }

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (FActed) {
            if (FActed->isVisible() && modal == FActed) {
                if (FWait.hasExpired()) {
                    Faults << QStringLiteral("'%1' stayed open").arg(FActed->windowTitle());
                    Close(FActed);
                }
                return;
            }
            FActed = nullptr;
        }
        // A dialog whose step still runs is that step's (it comes back after a box the step opened).
        if (!modal || FBusy || FInStep.contains(modal))
            return;
        if (FSteps.isEmpty()) {
            Faults << QStringLiteral("'%1' came unasked").arg(modal->windowTitle());
            Close(modal);
            return;
        }
        // The desktop gives the keyboard to the window that comes; the offscreen platform may not.
        if (QApplication::activeWindow() != modal)
            modal->activateWindow();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != modal)
            return;
        FActed = modal;
        FWait.setRemainingTime(10000);
        Titles << modal->windowTitle();
        const TStep step = FSteps.takeFirst();
        // The step runs on its own, so that a dialog it opens in turn meets the next step.
        FBusy = true;
        QTimer::singleShot(0, &FContext, [this, step, guard = QPointer<QWidget>(modal)] {
            FBusy = false;
            if (!guard)
                return;
            QWidget* own = guard.data();
            FInStep.append(own);
            step(guard);
            FInStep.removeAll(own);
        });
    }
    static void Close(QWidget* AWindow)
    {
        if (auto* d = qobject_cast<QDialog*>(AWindow))
            d->reject();
        else
            AWindow->close();
    }

    TQtDialogService FService;
    TDialogService* FPrevious;
    QList<TStep> FSteps;
    QTimer FTimer;
    QObject FContext;
    QPointer<QWidget> FActed;
    QDeadlineTimer FWait;
    bool FBusy = false;
    QList<QWidget*> FInStep;
};
