// The SQL dictionary editor: grid edits reach the dictionary only through OK, the standard terms,
// export and import through sections of "dictionary.ini", and its section manager.
#include "framework/testsupport/TestSupport.h"
#include "Cp1251Refusal.h"
#include "data/KvConnectionList.h"
#include "data/KvSQLDictionary.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/KvIniFile.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/text/Cp1251.h"
#include "framework/ui/KvApplication.h"
#include "rurad/KvIniFileManager.h"
#include "rurad/KvSQLDictionaryEdit.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

QStringList Terms(const TKvSQLDictionary& d)
{
    QStringList out;
    for (int i = 0; i < d.Items().Count(); ++i) {
        const TKvSQLDictItem* t = d.Items().GetKvSQLDictItem(i);
        out << QStringList{t->Name, t->Group, t->Value, t->Remark}.join(QLatin1Char('|'));
    }
    return out;
}

void Trigger(QDialog* d, const char* action)
{
    d->findChild<QAction*>(QLatin1String(action))->trigger();
}

void SetCell(TKvCoolDBGrid* grid, const char* field, const QString& value)
{
    TClientDataSet* ds = grid->DataSet();
    ds->Edit();
    ds->FieldByName(QLatin1String(field))->SetAsString(value);
    ds->Post();
}

// Presses OK and gives the dialog's result.
int PressOk(QDialog* d)
{
    KvChild<QPushButton>(KvChild<TKvComPanel>(d, "KvComPanel1"), "btnOk")->click();
    return d->result();
}

// Picks the entry of the strings dialog named AName.
std::function<int(QDialog*)> Pick(const QString& AName)
{
    return [AName](QDialog* d) {
        auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        const auto found = tree->findItems(AName, Qt::MatchExactly);
        if (found.isEmpty())
            return int(mrCancel);
        tree->setCurrentItem(found.first());
        return int(mrOk);
    };
}

void WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(TCp1251::Encode(text));
}

} // namespace

class TRuradDictionaryTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void fillIsCaseSensitiveAndOkTakesGridRows();
    void cancelLeavesTheDictionary();
    void groupIsChosenFromItsDropDown();
    void copyKeepsPresetNameOut();
    void exportAndImportThroughSections();
    void missingPresetsFile();
    void dictionariesManagerCreatesThePresetsFile();
    void connectionDictionaryReachesAliases();
    void keysToolBarAndPopupMenu();
    void commandKeysInAnOpenCellEditor_data();
    void commandKeysInAnOpenCellEditor();
    void everyCommandStandsOnTheToolBar();

private:
    QTemporaryDir FDir;
    QString FPresets;
};

void TRuradDictionaryTest::init()
{
    FPresets = FDir.filePath(QStringLiteral("dictionary.ini"));
    QFile::remove(FPresets);
}

void TRuradDictionaryTest::fillIsCaseSensitiveAndOkTakesGridRows()
{
    TKvSQLDictionary dict;
    dict.Items().AddTerm(QStringLiteral("term_uppercase"), QStringLiteral("SQL"), QStringLiteral("UPPER"), QString());
    dict.Items().AddTerm(QStringLiteral("TERM_FIELD_ASPOSTFIX"), QStringLiteral("SQL"), QStringLiteral("$"), QString());
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [](QDialog* d) {
        auto* grid = KvChild<TKvCoolDBGrid>(d, "grdMain");
        grid->DataSet()->First();
        SetCell(grid, "ITEM_VALUE", QStringLiteral("LOWER"));            // edited in the grid
        Trigger(d, "actFill");
        Trigger(d, "actAdd");                                             // an empty row
        grid->DataSet()->First();
        Trigger(d, "actDown");                                            // rows 0 and 1 swapped
        return PressOk(d);
    });
    dialogs.ExpectMessage(QStringLiteral("Заполнить словарь?"), mrOk);
    QVERIFY(KvEditDictionary(&dict));
    dialogs.VerifyAllUsed();
    QCOMPARE(Terms(dict),
             (QStringList{QStringLiteral("TERM_FIELD_ASPOSTFIX|SQL|$|"), QStringLiteral("term_uppercase|SQL|LOWER|"),
                          QStringLiteral("TERM_UPPERCASE|SQL|UpperCase|Название функции для приведения к верхнему регистру"),
                          QStringLiteral("TERM_FIELD_LEFTBRACKET|SQL|[|Левая скобка при написании имени поля и таблиы"),
                          QStringLiteral("TERM_FIELD_RIGHTBRACKET|SQL|]|Правая скобка при написании имени поля и таблиы"),
                          QStringLiteral("|||")}));
    QVERIFY(KvIsTermPresents(&dict, QStringLiteral("TERM_UPPERCASE")));
    QVERIFY(!KvIsTermPresents(&dict, QStringLiteral("Term_Uppercase")));
}

void TRuradDictionaryTest::cancelLeavesTheDictionary()
{
    TKvSQLDictionary dict;
    dict.Items().AddTerm(QStringLiteral("A"), QString(), QString(), QString());
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [](QDialog* d) {
        Trigger(d, "actFill");
        Trigger(d, "actDelete");   // refused
        Trigger(d, "actClear");    // every row deleted
        Trigger(d, "actFind");     // does nothing
        return int(mrCancel);
    });
    dialogs.ExpectMessage(QStringLiteral("Заполнить словарь?"), mrOk);
    dialogs.ExpectMessage(QStringLiteral("Удалить строку?"), mrCancel);
    dialogs.ExpectMessage(QStringLiteral("Удалить все строки?"), mrOk);
    QVERIFY(!KvEditDictionary(&dict));
    QCOMPARE(Terms(dict), QStringList{QStringLiteral("A|||")});
}

// A click on a cell of "Группа" drops its two entries down; the one chosen is the term's group.
void TRuradDictionaryTest::groupIsChosenFromItsDropDown()
{
    TKvSQLDictionary dict;
    dict.Items().AddTerm(QStringLiteral("A"), QStringLiteral("SQL"), QStringLiteral("1"), QString());
    TTestDialogService dialogs;
    QStringList items;
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [&items](QDialog* d) {
        d->show();
        if (!QTest::qWaitForWindowActive(d))
            return int(mrCancel);
        auto* grid = KvChild<TKvCoolDBGrid>(d, "grdMain");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        QWidget* editor = QApplication::focusWidget();
        while (editor && editor->parentWidget() != grid->viewport())
            editor = editor->parentWidget();
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo)
            return int(mrCancel);
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        // Down the list from the keyboard: the second entry; then a click on "Ок".
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(d, "KvComPanel1"), "btnOk"), Qt::LeftButton);
        return d->result();
    });
    QVERIFY(KvEditDictionary(&dict));
    dialogs.VerifyAllUsed();
    QCOMPARE(items, (QStringList{QStringLiteral("SQL"), QStringLiteral("MODE")}));
    QCOMPARE(Terms(dict), QStringList{QStringLiteral("A|MODE|1|")});
}

void TRuradDictionaryTest::copyKeepsPresetNameOut()
{
    WriteText(FPresets, QStringLiteral("[FB]\r\nITEM_NAME_Lines=1\r\nITEM_NAME_Line_0=X\r\n"));
    TKvSQLDictionary source;
    source.SetReadyDictFileName(FPresets);
    source.SetDictName(QStringLiteral("fb"));
    TKvSQLDictionary copy;
    copy.Items().AddTerm(QStringLiteral("OLD"), QString(), QString(), QString());
    KvCopyDictionary(&source, &copy);
    QCOMPARE(Terms(copy), QStringList{QStringLiteral("X|||")});
    QCOMPARE(copy.ReadyDictFileName(), FPresets);
    QCOMPARE(copy.DictName(), QString());
}

void TRuradDictionaryTest::exportAndImportThroughSections()
{
    QString five = QStringLiteral("[MSSQL]\r\n");
    for (const char* list : {"ITEM_NAME", "ITEM_GROUP", "ITEM_VALUE", "ITEM_REMARK"}) {
        five += QStringLiteral("%1_Lines=5\r\n").arg(QLatin1String(list));
        for (int i = 0; i < 5; ++i)
            five += QStringLiteral("%1_Line_%2=old%2\r\n").arg(QLatin1String(list)).arg(i);
    }
    WriteText(FPresets, five + QStringLiteral("[ACCESS]\r\nITEM_NAME_Lines=1\r\nITEM_NAME_Line_0=ACC\r\n"));
    TKvSQLDictionary dict;
    dict.SetReadyDictFileName(FPresets);
    dict.Items().AddTerm(QStringLiteral("T1"), QStringLiteral("SQL"), QStringLiteral("Значение"), QString());
    dict.Items().AddTerm(QStringLiteral("T2"), QStringLiteral("MODE"), QStringLiteral(" с пробелом "), QString());

    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [](QDialog* d) {
        Trigger(d, "actExport");
        Trigger(d, "actImport");
        return PressOk(d);
    });
    dialogs.ExpectMessage(QStringLiteral("Вы уверены, что хотите заменить словарь?"), mrOk);
    dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), Pick(QStringLiteral("MSSQL")));
    dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), Pick(QStringLiteral("ACCESS")));
    QVERIFY(KvEditDictionary(&dict));
    QCOMPARE(Terms(dict), QStringList{QStringLiteral("ACC|||")});

    // The section kept its old lines above the new count; reading it gives the two terms.
    TKvIniFile ini(FPresets);
    QCOMPARE(ini.ReadInteger(QStringLiteral("MSSQL"), QStringLiteral("ITEM_NAME_Lines"), 0), 2);
    QCOMPARE(ini.ReadString(QStringLiteral("MSSQL"), QStringLiteral("ITEM_NAME_Line_4"), QString()), QStringLiteral("old4"));
    TKvSQLDictionary back;
    back.LoadFromIni(&ini, QStringLiteral("MSSQL"));
    QCOMPARE(Terms(back), (QStringList{QStringLiteral("T1|SQL|Значение|"), QStringLiteral("T2|MODE| с пробелом |")}));

    // Nothing picked: false, nothing changed.
    dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog*) { return int(mrCancel); });
    QVERIFY(!KvImportDictionary(&back, FPresets));
    QCOMPARE(back.Items().Count(), 2);
    QVERIFY(!KvExportDictionary(&back, FDir.filePath(QStringLiteral("none.ini"))));
    QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("none.ini"))));
}

void TRuradDictionaryTest::missingPresetsFile()
{
    TKvSQLDictionary dict;
    dict.SetReadyDictFileName(FPresets);
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [](QDialog* d) {
        Trigger(d, "actExport");
        Trigger(d, "actImport");
        return int(mrCancel);
    });
    // The question comes first, then the message (two blanks before the name).
    dialogs.ExpectMessage(QStringLiteral("Вы уверены, что хотите заменить словарь?"), mrOk);
    dialogs.ExpectMessage(QStringLiteral("Не найден файл с предустановленными словарями  ") + FPresets);
    dialogs.ExpectMessage(QStringLiteral("Не найден файл с предустановленными словарями  ") + FPresets);
    QVERIFY(!KvEditDictionary(&dict));
    dialogs.VerifyAllUsed();
    QVERIFY(!QFile::exists(FPresets));
}

void TRuradDictionaryTest::dictionariesManagerCreatesThePresetsFile()
{
    TKvSQLDictionary dict;
    dict.SetReadyDictFileName(FPresets);
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [](QDialog* d) {
        Trigger(d, "actDictionaries");
        return int(mrCancel);
    });
    dialogs.ExpectModal(QStringLiteral("frmKvIniFileManager"), [](QDialog* d) {
        auto* form = static_cast<TfrmKvIniFileManager*>(d);
        if (!form->RowNames().isEmpty())
            return int(mrCancel);
        Trigger(d, "actAdd");
        return int(mrOk);
    });
    dialogs.ExpectInput(QStringLiteral("Добавление секции"), QStringLiteral("ORACLE"));
    QVERIFY(!KvEditDictionary(&dict));
    dialogs.VerifyAllUsed();
    QCOMPARE(TKvIniFile(FPresets).ReadSections(), QStringList{QStringLiteral("ORACLE")});

    // A presets file that cannot be written: "Ок" tells it and the manager stays open with the
    // section added; once the file can be written, "Ок" writes it.
    TImmutableFile locked(FPresets);
    if (!locked.Locked)
        QSKIP("chattr is not available here");
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [](QDialog* d) {
        Trigger(d, "actDictionaries");
        return int(mrCancel);
    });
    bool stayedOpen = false;
    dialogs.ExpectModal(QStringLiteral("frmKvIniFileManager"), [&](QDialog* d) {
        auto* form = static_cast<TfrmKvIniFileManager*>(d);
        d->show();
        Trigger(d, "actAdd");
        auto* ok = KvChild<QPushButton>(d->findChild<TKvComPanel*>(), "btnOk");
        QTest::mouseClick(ok, Qt::LeftButton);
        stayedOpen = d->isVisible() && d->result() == 0 && form->RowNames().contains(QStringLiteral("MSSQL"));
        locked.Release();
        QTest::mouseClick(ok, Qt::LeftButton);
        return d->result();
    });
    dialogs.ExpectInput(QStringLiteral("Добавление секции"), QStringLiteral("MSSQL"));
    dialogs.ExpectMessage(QStringLiteral("Не удалось записать файл настроек"));
    QVERIFY(!KvEditDictionary(&dict));
    dialogs.VerifyAllUsed();
    QVERIFY(stayedOpen);
    QCOMPARE(TKvIniFile(FPresets).ReadSections(), (QStringList{QStringLiteral("ORACLE"), QStringLiteral("MSSQL")}));
}

void TRuradDictionaryTest::connectionDictionaryReachesAliases()
{
    TKvConnectionList list;
    auto* d = new TKvConnectionDescriptor();
    d->SetAlias(QStringLiteral("MAIN"));
    list.AddConnection(d);
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [](QDialog* dlg) {
        Trigger(dlg, "actFill");
        return PressOk(dlg);
    });
    dialogs.ExpectMessage(QStringLiteral("Заполнить словарь?"), mrOk);
    QVERIFY(KvEditDictionary(d->Dictionary()));
    const QString file = FDir.filePath(QStringLiteral("aliases.ini"));
    list.SaveToFile(file, KvAliasesSection);
    TKvConnectionList back;
    back.LoadFromFile(file);
    QCOMPARE(back.Descriptors(0)->Dictionary()->GetTerm(QStringLiteral("TERM_FIELD_LEFTBRACKET")), QStringLiteral("["));
}

// The commands as the user meets them: their short-cuts pressed in the grid, the tool bar and the
// grid's pop-up menu with their captions, hints and order.
void TRuradDictionaryTest::keysToolBarAndPopupMenu()
{
    TKvSQLDictionary dict;
    dict.SetReadyDictFileName(FPresets); // no such file yet
    for (const char* name : {"A", "B", "C"})
        dict.Items().AddTerm(QLatin1String(name), QString(), QString(), QString());
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [](QDialog* d) {
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            return int(mrCancel);
        auto* grid = KvChild<TKvCoolDBGrid>(d, "grdMain");
        grid->setFocus();
        auto names = [grid] {
            QStringList out;
            TClientDataSet* ds = grid->DataSet();
            ds->DisableControls();
            const QString current = ds->FieldByName(QStringLiteral("ITEM_NAME"))->AsString();
            for (ds->First(); !ds->Eof(); ds->Next())
                out << ds->FieldByName(QStringLiteral("ITEM_NAME"))->AsString();
            for (ds->First(); !ds->Eof(); ds->Next())
                if (ds->FieldByName(QStringLiteral("ITEM_NAME"))->AsString() == current)
                    break;
            ds->EnableControls();
            return out.join(QLatin1Char(','));
        };
        grid->DataSet()->Last();
        QTest::keyClick(grid, Qt::Key_Up, Qt::ControlModifier);   // C above B
        if (!QTest::qCompare(names(), QStringLiteral("A,C,B"), "names()", "A,C,B", __FILE__, __LINE__))
            return int(mrCancel);
        QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier); // back down
        if (!QTest::qCompare(names(), QStringLiteral("A,B,C"), "names()", "A,B,C", __FILE__, __LINE__))
            return int(mrCancel);
        QTest::keyClick(grid, Qt::Key_F8);                        // C deleted after the question
        QTest::keyClick(grid, Qt::Key_F2, Qt::ShiftModifier);     // an empty row
        QTest::keyClick(grid, Qt::Key_F8, Qt::ShiftModifier);     // refused
        QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);    // no presets file
        QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);    // question, then no presets file
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);    // does nothing
        QTest::keyClick(grid, Qt::Key_F3);                        // does nothing
        return PressOk(d);
    });
    dialogs.ExpectMessage(QStringLiteral("Удалить строку?"), mrOk);
    dialogs.ExpectMessage(QStringLiteral("Удалить все строки?"), mrCancel);
    dialogs.ExpectMessage(QStringLiteral("Не найден файл с предустановленными словарями  ") + FPresets);
    dialogs.ExpectMessage(QStringLiteral("Вы уверены, что хотите заменить словарь?"), mrOk);
    dialogs.ExpectMessage(QStringLiteral("Не найден файл с предустановленными словарями  ") + FPresets);
    QVERIFY(KvEditDictionary(&dict));
    dialogs.VerifyAllUsed();
    QCOMPARE(Terms(dict), (QStringList{QStringLiteral("A|||"), QStringLiteral("B|||"), QStringLiteral("|||")}));

    // The tool bar and the pop-up menu: captions and hints, in order, separators as "-".
    TfrmKvSQLDictionary form;
    auto listed = [](const QList<QAction*>& AActions) {
        QStringList out;
        for (QAction* a : AActions)
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('/') + a->toolTip());
        return out;
    };
    const QStringList tools = listed(form.findChild<QToolBar*>()->actions());
    QCOMPARE(tools, (QStringList{QStringLiteral("Добавить строку/Добавить еще строку"),
                                 QStringLiteral("Удалить строку/Удалить текущую строку"),
                                 QStringLiteral("Заполнить словарь/Заполнить словарь"),
                                 QStringLiteral("Удалить все/Удалить все строки"), QStringLiteral("-"),
                                 QStringLiteral("Строку вверх/Поднять строку вверх"),
                                 QStringLiteral("Строку вниз/Опустить строку вниз"), QStringLiteral("-"),
                                 QStringLiteral("Импорт из стандартных/Импорт из стандартных"),
                                 QStringLiteral("Экспорт в стандартные/Экспорт в стандартные"),
                                 QStringLiteral("Управление словарями/Управление словарями")}));
    auto* grid = KvChild<TKvCoolDBGrid>(&form, "grdMain");
    QCOMPARE(grid->contextMenuPolicy(), Qt::CustomContextMenu);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    emit grid->customContextMenuRequested(QPoint(5, 5));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(popup);
    QStringList menu;
    for (QAction* a : popup->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(menu, (QStringList{QStringLiteral("Добавить строку"), QStringLiteral("Удалить строку"),
                                QStringLiteral("Удалить все"), QStringLiteral("-"), QStringLiteral("Строку вверх"),
                                QStringLiteral("Строку вниз"), QStringLiteral("-"),
                                QStringLiteral("Импорт из стандартных"), QStringLiteral("Экспорт в стандартные")}));
    popup->close();
}

// The commands' keys pressed while a cell's editor is open, as it is after a click on a cell: the
// window's command runs, not what Qt's editor does with the key (Ctrl+E is its end of the line).
void TRuradDictionaryTest::commandKeysInAnOpenCellEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("message");
    QTest::newRow("Ctrl+E export") << int(Qt::Key_E) << int(Qt::ControlModifier)
                                   << QStringLiteral("Вы уверены, что хотите заменить словарь?");
    QTest::newRow("Ctrl+I import") << int(Qt::Key_I) << int(Qt::ControlModifier)
                                   << QStringLiteral("Не найден файл с предустановленными словарями  ");
    QTest::newRow("F8 delete") << int(Qt::Key_F8) << int(Qt::NoModifier) << QStringLiteral("Удалить строку?");
    QTest::newRow("Shift+F8 delete all") << int(Qt::Key_F8) << int(Qt::ShiftModifier)
                                         << QStringLiteral("Удалить все строки?");
}

void TRuradDictionaryTest::commandKeysInAnOpenCellEditor()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, message);
    TKvSQLDictionary dict;
    dict.SetReadyDictFileName(FPresets); // no such file
    dict.Items().AddTerm(QStringLiteral("A"), QString(), QStringLiteral("1"), QString());
    dict.Items().AddTerm(QStringLiteral("B"), QString(), QStringLiteral("2"), QString());
    TTestDialogService dialogs;
    bool inEditor = false;
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [&](QDialog* d) {
        d->show();
        if (!QTest::qWaitForWindowActive(d))
            return int(mrCancel);
        auto* grid = KvChild<TKvCoolDBGrid>(d, "grdMain");
        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(1, 2)).center());
        QWidget* editor = QApplication::focusWidget();
        inEditor = editor && grid->viewport()->isAncestorOf(editor);
        QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        return int(mrCancel);
    });
    dialogs.ExpectMessage(message, mrCancel);
    QVERIFY(!KvEditDictionary(&dict));
    QVERIFY(inEditor);
    dialogs.VerifyAllUsed();
    QCOMPARE(Terms(dict), (QStringList{QStringLiteral("A||1|"), QStringLiteral("B||2|")}));
}

// At the dialog's size every command of the tool bar stands on it as its picture with its hint,
// none behind the bar's extension button.
void TRuradDictionaryTest::everyCommandStandsOnTheToolBar()
{
    InstallIconTheme(); // as the programs do at their start
    TKvSQLDictionary dict;
    TTestDialogService dialogs;
    QStringList hidden;
    int shown = 0;
    dialogs.ExpectModal(QStringLiteral("frmKvSQLDictionary"), [&](QDialog* d) {
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            return int(mrCancel);
        QApplication::processEvents();
        auto* bar = d->findChild<QToolBar*>();
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            QWidget* button = bar->widgetForAction(action);
            if (!button || !button->isVisible() || !bar->rect().contains(button->geometry())
                || button->toolTip() != action->toolTip())
                hidden << action->text();
            else
                ++shown;
        }
        return int(mrCancel);
    });
    QVERIFY(!KvEditDictionary(&dict));
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    QCOMPARE(shown, 9);
}

QTEST_MAIN(TRuradDictionaryTest)
#include "tst_rurad_dictionary.moc"
