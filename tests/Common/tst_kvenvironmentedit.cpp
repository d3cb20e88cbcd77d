// The environment editor, offscreen through the scripted dialog service: the grids, adding,
// copying, deleting, filling the ready-made actions, running and the copy taken back on OK.
#include "Common/KvEnvironment.h"
#include "Common/KvEnvironmentEdit.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "RealDialogs.h"
#include "Cp1251Refusal.h"
#include "Common/KvEnvironmentUi.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QtTest>

namespace {

// Chooses a fixed line from lists; records the lists it was shown.
class TListUi : public IKvEnvironmentUi {
public:
    int Choose = -1;
    QStringList Shown;
    bool YesNo(const QString&) override { return true; }
    bool InputString(const QString&, const QString&, QString& value) override
    {
        value = QStringLiteral("typed");
        return true;
    }
    bool InputFileName(QString&) override { return false; }
    bool InputDirectory(const QString&, QString&) override { return false; }
    bool InputDate(QString&) override { return false; }
    bool InputRange(QString&, QString&, QString&) override { return false; }
    TListResult ChooseFromList(const QString& caption, QStringList& list, int& index, bool allowEdit) override
    {
        Shown << caption + QLatin1Char(':') + list.join(QLatin1Char(',')) + (allowEdit ? ":edit" : "");
        list.append(QStringLiteral("added"));
        if (Choose < 0)
            return lrClosed;
        index = Choose;
        return lrChosen;
    }
};

void Fill(TKvEnvironment& env)
{
    QStringList list{"x", "y"};
    env.Actions().AddAction("Ask", "INPUTSTRING", "VALUE", "", "question", &list);
    env.Variables().AddVariable("NAME", "Ask", "VALUE", "v1", KvEnvVarType::Server, "d", true);
    env.Variables().AddVariable("OTHER", "Ask", "VALUE", "v2", KvEnvVarType::Local, "", false);
    env.AddOutAction(TKvEnvironment::SystemOutActions().at(0));
}

QString Cell(QTableWidget* grid, int row, int col)
{
    auto* it = grid->item(row, col);
    return it ? it->text() : QString();
}

void SetCell(QTableWidget* grid, int row, int col, const QString& text)
{
    grid->item(row, col)->setText(text);
}

} // namespace

class TestKvEnvironmentEdit : public QObject {
    Q_OBJECT
private slots:
    // A value typed for the environment (kept in its code page 1251 settings file) with "ü" is
    // refused in the input box's place, naming the prompt, and asked for again with the typed text;
    // the mended value is taken.
    void inputValueTheFileCannotHoldIsAskedAgain()
    {
        QString refused, offeredAgain;
        TRealDialogs real;
        real.Then(KvTypeAndEnter(QStringLiteral("Müller")));
        real.Then(KvReadAndPress(refused, QStringLiteral("ОК")));
        real.Then([&offeredAgain](QWidget* d) {
            offeredAgain = d->findChild<QLineEdit*>()->text();
            KvTypeAndEnter(QStringLiteral("Mueller"))(d);
        });
        QString value;
        QVERIFY(KvEnvironmentDialogs()->InputString(QStringLiteral("Ввод"), QStringLiteral("Фамилия"), value));
        QVERIFY2(real.Done(), qPrintable(real.Report()));
        QVERIFY2(refused.contains(QStringLiteral("Поле «Фамилия»: символ «ü» (U+00FC)")), qPrintable(refused));
        QCOMPARE(offeredAgain, QStringLiteral("Müller"));
        QCOMPARE(value, QStringLiteral("Mueller"));
    }

    void gridsShowTheEnvironment()
    {
        TKvEnvironment env;
        Fill(env);
        TfrmKvEnvironmentEdit form;
        form.Environment = &env;
        form.Prepare();
        QTableWidget* vars = form.VariableGrid();
        QCOMPARE(vars->rowCount(), 2);
        QCOMPARE(vars->horizontalHeaderItem(0)->text(), QStringLiteral("Название"));
        QCOMPARE(vars->horizontalHeaderItem(5)->text(), QStringLiteral("Знач.по-умолчанию"));
        QCOMPARE(Cell(vars, 0, TfrmKvEnvironmentEdit::vcType), KvEnvVarType::Server);
        QCOMPARE(Cell(vars, 0, TfrmKvEnvironmentEdit::vcDetected), QStringLiteral("TRUE"));
        QVERIFY(!(vars->item(0, TfrmKvEnvironmentEdit::vcDetected)->flags() & Qt::ItemIsEditable));
        QCOMPARE(Cell(form.ActionGrid(), 0, TfrmKvEnvironmentEdit::acValueList), QStringLiteral("x\ny"));
        QVERIFY(form.ActionGrid()->isColumnHidden(TfrmKvEnvironmentEdit::acValueList));
        QCOMPARE(form.Pages()->tabText(0), QStringLiteral("Перемнные"));
        QCOMPARE(form.Pages()->currentIndex(), 0);
        QCOMPARE(env.Caption, QStringLiteral("Настройка переменных"));
    }

    // The editor opens wide enough for every column of both grids, within a 1280 x 800 screen:
    // none is reached by scrolling sideways, and the last one shows its whole title.
    void everyColumnShowsWithoutScrolling()
    {
        TKvEnvironment env;
        Fill(env);
        TfrmKvEnvironmentEdit form;
        form.Environment = &env;
        form.Prepare();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.screen()->geometry().size(), QSize(1280, 800));
        QVERIFY2(form.frameGeometry().width() <= 1280 && form.frameGeometry().height() <= 800,
                 qPrintable(QStringLiteral("%1x%2").arg(form.frameGeometry().width()).arg(form.frameGeometry().height())));
        for (int page = 0; page < 2; ++page) {
            form.Pages()->setCurrentIndex(page);
            QCoreApplication::processEvents();
            QTableWidget* grid = page == 0 ? form.VariableGrid() : form.ActionGrid();
            QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
            QHeaderView* header = grid->horizontalHeader();
            int last = header->count() - 1;
            while (last > 0 && header->isSectionHidden(last))
                --last;
            const QString title = grid->horizontalHeaderItem(last)->text();
            const int start = header->sectionViewportPosition(last);
            const int width = header->fontMetrics().horizontalAdvance(title) + 6;
            QVERIFY2(width <= header->sectionSize(last) && start + header->sectionSize(last) <= grid->viewport()->width(),
                     qPrintable(QStringLiteral("%1: %2 px at %3 in a section of %4, the grid %5 px wide")
                                    .arg(title).arg(width).arg(start).arg(header->sectionSize(last))
                                    .arg(grid->viewport()->width())));
        }
    }

    // The grids' pop-up menus: their commands in order, "-" for a separator.
    void popupMenusInOrder()
    {
        TfrmKvEnvironmentEdit form;
        auto menu = [](QWidget* grid) {
            QStringList names;
            for (QAction* a : grid->actions())
                names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
            return names.join(QLatin1Char(' '));
        };
        QCOMPARE(menu(form.VariableGrid()),
                 QStringLiteral("actVarUp actVarDown - actVarAdd actVarDelete actVarDeleteAll actVarRun actVarRead"));
        QCOMPARE(menu(form.ActionGrid()), QStringLiteral("actActUp actActDown - actActAdd actActValueList actActFill - "
                                                         "actActDelete actActDeleteAll actActRun"));
    }

    // The kind of an action is chosen in the strings dialog, with each kind's description: by
    // Ctrl+Enter in the kind cell, or by the cell's "..." button while it is edited.
    void actionKindChosenWithItsDescription()
    {
        TKvEnvironment env;
        Fill(env);
        TfrmKvEnvironmentEdit form;
        form.Environment = &env;
        form.Prepare();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Pages()->setCurrentIndex(1);
        QTableWidget* grid = form.ActionGrid();
        grid->setFocus();
        grid->setCurrentCell(0, TfrmKvEnvironmentEdit::acType);
        TTestDialogService dialogs;
        QString title;
        QString description;
        auto choose = [&](const QString& kind) {
            return [&, kind](QDialog* d) {
                title = d->windowTitle();
                auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
                const auto found = tree->findItems(kind, Qt::MatchExactly);
                if (found.isEmpty())
                    return int(mrCancel);
                tree->setCurrentItem(found.first());
                description = found.first()->statusTip(0);
                return int(mrOk);
            };
        };
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), choose(QStringLiteral("HIDEWINDOW")));
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(title, QStringLiteral("Выберите из списка"));
        QCOMPARE(description, QStringLiteral("Скрытое окно. HIDEWINDOW XXX, где XXX - имя окна"));
        QCOMPARE(Cell(grid, 0, TfrmKvEnvironmentEdit::acType), QStringLiteral("HIDEWINDOW"));

        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), choose(QStringLiteral("GETENVVAR")));
        grid->editItem(grid->item(0, TfrmKvEnvironmentEdit::acType));
        QToolButton* button = grid->viewport()->findChild<QToolButton*>(QStringLiteral("btnChoice"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        dialogs.VerifyAllUsed();
        QCOMPARE(Cell(grid, 0, TfrmKvEnvironmentEdit::acType), QStringLiteral("GETENVVAR"));
        form.Apply();
        QCOMPARE(env.Actions().Items(0)->ActType, QStringLiteral("GETENVVAR"));
    }

    // The kind chosen through the cell's "..." in the real dialogs: the keyboard is back in the
    // grid afterwards, so what the user types next goes to the cell, and the Enter that ends the
    // typing never closes the editor.
    void keyboardBackInTheCellAfterTheChoice()
    {
        TKvEnvironment env;
        Fill(env);
        TRealDialogs dialogs;
        QString focused;
        QString typed;
        bool open = false;
        dialogs
            .Then([](QWidget* d) {
                auto* form = static_cast<TfrmKvEnvironmentEdit*>(d);
                QTabBar* tabs = form->Pages()->tabBar();
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
                QTableWidget* grid = form->ActionGrid();
                const QPoint cell = grid->visualRect(grid->model()->index(0, TfrmKvEnvironmentEdit::acType)).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
                auto* button = grid->viewport()->findChild<QToolButton*>(QStringLiteral("btnChoice"));
                QVERIFY(button);
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            })
            .Then(TRealDialogs::Both(TRealDialogs::ClickRow(QStringLiteral("GETENVVAR")), TRealDialogs::Key(Qt::Key_Return)))
            .Then([&](QWidget* d) {
                                         auto* form = static_cast<TfrmKvEnvironmentEdit*>(d);
                                         // The keyboard comes back once the chooser has gone.
                                         QTest::qWaitFor([form] {
                                             QWidget* w = QApplication::focusWidget();
                                             return w && form->isAncestorOf(w);
                                         });
                                         if (QWidget* w = QApplication::focusWidget())
                                             focused = w->objectName();
                                         QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Z"));
                                         if (auto* edit = form->ActionGrid()->viewport()->findChild<QLineEdit*>(QStringLiteral("edtChoice")))
                                             typed = edit->text();
                                         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                                         open = form->isVisible();
                                         if (open)
                                             TRealDialogs::Press(QStringLiteral("Отмена"))(d);
                                     });
        QVERIFY(!env.EditComponent());
        QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
        QVERIFY(open);
        QCOMPARE(focused, QStringLiteral("grdActions"));
        QCOMPARE(typed, QStringLiteral("Z"));
        QCOMPARE(env.Actions().Items(0)->ActType, QStringLiteral("INPUTSTRING"));
    }

    void editOnCopyTakenBackOnOk()
    {
        TKvEnvironment env;
        Fill(env);
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("frmKvEnvironmentEdit"), [](QDialog* d) {
            auto* form = static_cast<TfrmKvEnvironmentEdit*>(d);
            QTableWidget* vars = form->VariableGrid();
            form->findChild<QAction*>(QStringLiteral("actVarAdd"))->trigger();
            SetCell(vars, 2, TfrmKvEnvironmentEdit::vcName, QStringLiteral("NEW"));
            vars->setCurrentCell(0, 0);
            form->VarDown();
            QTest::mouseClick(KvChild<QPushButton>(form, "btnOk"), Qt::LeftButton);
            return form->result();
        });
        QVERIFY(env.EditComponent());
        QCOMPARE(env.Variables().Count(), 3);
        QCOMPARE(env.Variables().Items(0)->VarName, QStringLiteral("OTHER"));
        QCOMPARE(env.Variables().Items(1)->VarName, QStringLiteral("NAME"));
        const TKvEnvVariable* added = env.Variables().Items(2);
        QCOMPARE(added->VarName, QStringLiteral("NEW"));
        QCOMPARE(added->VarFieldName, QStringLiteral("VALUE")); // empty field name and type get defaults
        QCOMPARE(added->VarType, KvEnvVarType::Local);
        QVERIFY(!added->VarDetected);
        QCOMPARE(env.Actions().Items(0)->ActValueList, (QStringList{"x", "y"}));

        dialogs.ExpectModal(QStringLiteral("frmKvEnvironmentEdit"), [](QDialog* d) {
            static_cast<TfrmKvEnvironmentEdit*>(d)->VariableGrid()->setRowCount(0);
            QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
            return d->result();
        });
        QVERIFY(!env.EditComponent());
        QCOMPARE(env.Variables().Count(), 3);
        dialogs.VerifyAllUsed();
    }

    // A value the environment's settings file (code page 1251) cannot hold, typed into a cell and OK
    // clicked with the cell still being edited: refused there, naming the column, the dialog open
    // with the cell shown; the value mended, OK takes it with the other changes.
    void valueTheFileCannotHoldRefusedAtOk()
    {
        TKvEnvironment env;
        Fill(env);
        TTestDialogService dialogs;
        QString refused, afterRefusal;
        bool stayedOpen = false;
        dialogs.ExpectModal(QStringLiteral("frmKvEnvironmentEdit"), [&](QDialog* d) {
            auto* form = static_cast<TfrmKvEnvironmentEdit*>(d);
            form->show();
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form))
                return int(mrCancel);
            QTableWidget* vars = form->VariableGrid();
            SetCell(vars, 1, TfrmKvEnvironmentEdit::vcName, QStringLiteral("RENAMED"));
            // A double click on the value's cell opens its editor; the text typed there replaces it.
            auto typeValue = [vars](const QString& AText) {
                const QModelIndex cell = vars->model()->index(0, TfrmKvEnvironmentEdit::vcValue);
                vars->scrollTo(cell);
                const QPoint at = vars->visualRect(cell).center();
                QTest::mouseClick(vars->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(vars->viewport(), Qt::LeftButton, {}, at);
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (!editor)
                    return;
                editor->selectAll();
                KvTypeText(editor, AText);
            };
            typeValue(QStringLiteral("Müller✓"));
            dialogs.ExpectMessage(QStringLiteral("Поле «Значение»: символ «ü» (U+00FC)"));
            QTest::mouseClick(KvChild<QPushButton>(form, "btnOk"), Qt::LeftButton);
            stayedOpen = form->isVisible() && form->result() == 0;
            afterRefusal = Cell(vars, 0, TfrmKvEnvironmentEdit::vcValue);
            typeValue(QStringLiteral("Mueller"));
            QTest::mouseClick(KvChild<QPushButton>(form, "btnOk"), Qt::LeftButton);
            return form->result();
        });
        QVERIFY(env.EditComponent());
        dialogs.VerifyAllUsed();
        QVERIFY(stayedOpen);
        QCOMPARE(afterRefusal, QStringLiteral("Müller✓"));
        QCOMPARE(env.Variables().Items(0)->VarValue, QStringLiteral("Mueller"));
        QCOMPARE(env.Variables().Items(1)->VarName, QStringLiteral("RENAMED"));
    }

    // A name typed into a cell and, with the cell still being edited, the row moved down by its
    // tool bar button: the name goes down with its row.
    void commandTakesTheCellBeingEdited()
    {
        TKvEnvironment env;
        Fill(env);
        TfrmKvEnvironmentEdit form;
        form.Environment = &env;
        form.Prepare();
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTableWidget* vars = form.VariableGrid();
        const QPoint at = vars->visualRect(vars->model()->index(0, TfrmKvEnvironmentEdit::vcName)).center();
        QTest::mouseClick(vars->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(vars->viewport(), Qt::LeftButton, {}, at);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("RENAMED"));
        auto* bar = KvChild<QToolBar>(&form, "tbVariables");
        QWidget* down = bar->widgetForAction(form.findChild<QAction*>(QStringLiteral("actVarDown")));
        QVERIFY(down);
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(Cell(vars, 0, TfrmKvEnvironmentEdit::vcName), QStringLiteral("OTHER"));
        QCOMPARE(Cell(vars, 1, TfrmKvEnvironmentEdit::vcName), QStringLiteral("RENAMED"));
    }

    // The "add copy" command of the variables' tool bar has no caption and no hint; a click on it
    // copies the current row.
    void addCopyButtonHasNoCaptionOrHint()
    {
        TKvEnvironment env;
        Fill(env);
        TfrmKvEnvironmentEdit form;
        form.Environment = &env;
        form.Prepare();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* action = form.findChild<QAction*>(QStringLiteral("actVarAddCopy"));
        QVERIFY(action);
        QCOMPARE(action->text(), QString());
        QCOMPARE(action->toolTip(), QString());
        QCOMPARE(action->statusTip(), QString());
        auto* bar = KvChild<QToolBar>(&form, "tbVariables");
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QString());
        QTableWidget* vars = form.VariableGrid();
        vars->setCurrentCell(1, 0);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(vars->rowCount(), 3);
        QCOMPARE(Cell(vars, 2, TfrmKvEnvironmentEdit::vcValue), QStringLiteral("v2"));
    }

    void copyDeleteAndGeneratedName()
    {
        TKvEnvironment env;
        Fill(env);
        TfrmKvEnvironmentEdit form;
        form.Environment = &env;
        form.Prepare();
        QTableWidget* vars = form.VariableGrid();
        vars->setCurrentCell(1, 0);
        form.VarAddCopy();
        QCOMPARE(vars->rowCount(), 3);
        QCOMPARE(Cell(vars, 1, TfrmKvEnvironmentEdit::vcName), QString());
        QCOMPARE(Cell(vars, 1, TfrmKvEnvironmentEdit::vcValue), QStringLiteral("v2"));
        form.Apply();
        QVERIFY(env.Variables().Items(1)->VarName.startsWith(QStringLiteral("%NEW_VAR_N_ ")));

        TTestDialogService dialogs;
        vars->setCurrentCell(0, 0);
        dialogs.ExpectMessage(QStringLiteral("Удалить текущую строку?"), mrCancel);
        form.VarDelete();
        QCOMPARE(vars->rowCount(), 3);
        dialogs.ExpectMessage(QStringLiteral("Удалить текущую строку?"), mrOk);
        form.VarDelete();
        QCOMPARE(vars->rowCount(), 2);
        dialogs.ExpectMessage(QStringLiteral("Удалить все строки?"), mrOk);
        form.ActDeleteAll();
        QCOMPARE(form.ActionGrid()->rowCount(), 0);
        dialogs.VerifyAllUsed();
    }

    void fillAddsReadyMadeActionsOnce()
    {
        TKvEnvironment env;
        for (const QString& line : TKvEnvironment::SystemOutActions())
            env.AddOutAction(line);
        TfrmKvEnvironmentEdit form;
        form.Environment = &env;
        form.Prepare();
        form.ActFill();
        form.ActFill();
        QTableWidget* acts = form.ActionGrid();
        QCOMPARE(acts->rowCount(), 9);
        QCOMPARE(Cell(acts, 0, TfrmKvEnvironmentEdit::acName), QStringLiteral("Путь к REMOTE"));
        QCOMPARE(Cell(acts, 0, TfrmKvEnvironmentEdit::acType), QStringLiteral("OUTVARIABLE REMOTE_PATH"));
        QCOMPARE(Cell(acts, 0, TfrmKvEnvironmentEdit::acFieldNames), QStringLiteral("VALUE"));
        QCOMPARE(Cell(acts, 8, TfrmKvEnvironmentEdit::acRemark), QStringLiteral("Версия настраиваемого приложения"));
    }

    void runVariableAppliesFirst()
    {
        TListUi ui;
        TKvEnvironment env;
        env.SetUi(&ui);
        Fill(env);
        TfrmKvEnvironmentEdit form;
        form.Environment = &env;
        form.Prepare();
        QTableWidget* vars = form.VariableGrid();
        vars->setCurrentCell(0, 0);
        form.VarRun();
        QCOMPARE(Cell(vars, 0, TfrmKvEnvironmentEdit::vcValue), QStringLiteral("typed"));
        QCOMPARE(vars->currentRow(), 0);

        // A variable whose action is missing: the edits are applied before the error.
        SetCell(vars, 1, TfrmKvEnvironmentEdit::vcActionName, QStringLiteral("Gone"));
        SetCell(vars, 1, TfrmKvEnvironmentEdit::vcDefault, QStringLiteral("edited"));
        vars->setCurrentCell(1, 0);
        KV_EXPECT_THROW(form.VarRun(), EKvEnvironmentError, "Действие не найдено Gone");
        QCOMPARE(env.Variables().Items(1)->VarDefaultValue, QStringLiteral("edited"));

        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("typed"));
        vars->setCurrentCell(0, 0);
        form.VarRead();
        dialogs.VerifyAllUsed();
    }

    void valueList()
    {
        TListUi ui;
        TKvEnvironment env;
        env.SetUi(&ui);
        Fill(env);
        TfrmKvEnvironmentEdit form;
        form.Environment = &env;
        form.Prepare();
        form.ActionGrid()->setCurrentCell(0, 0);
        form.ActValueList(); // closed without a choice: nothing changes
        QCOMPARE(Cell(form.ActionGrid(), 0, TfrmKvEnvironmentEdit::acValueList), QStringLiteral("x\ny"));
        ui.Choose = 2;
        form.ActValueList();
        QCOMPARE(ui.Shown.last(), QStringLiteral("Ask:x,y:edit"));
        QCOMPARE(Cell(form.ActionGrid(), 0, TfrmKvEnvironmentEdit::acValueList), QStringLiteral("x\ny\nadded"));
        QCOMPARE(Cell(form.ActionGrid(), 0, TfrmKvEnvironmentEdit::acFieldValues), QStringLiteral("added"));
        form.Apply();
        QCOMPARE(env.Actions().Items(0)->ActValueList, (QStringList{"x", "y", "added"}));
    }
};

QTEST_MAIN(TestKvEnvironmentEdit)
#include "tst_kvenvironmentedit.moc"
