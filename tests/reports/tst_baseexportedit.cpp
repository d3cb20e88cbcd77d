// The report editor on a copy of the report: settings controls, the field grid and its commands,
// the switches dialog, the sources and their links, import and export.
#include "ReportFixture.h"

#include "data/MetaSourceFixture.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/DBGridColumns.h"
#include "framework/ui/KvApplication.h"
#include "reports/KvBaseExport.h"
#include "reports/KvBaseExportEdit.h"
#include "reports/KvReportWizard.h"
#include "framework/platform/Paths.h"
#include "reports/office/KvOffice.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QDir>
#include <QStringDecoder>
#include <QtTest>

namespace {
// The tool button that shows the action named AAction.
QToolButton* ToolButtonOf(QWidget* AParent, const char* AAction)
{
    for (QToolButton* b : AParent->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String(AAction))
            return b;
    return nullptr;
}

QStringList Rows(const TfrmBaseExport* AForm)
{
    QStringList out;
    const auto* grid = KvChild<QTableWidget>(AForm, "grdFields");
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << grid->item(r, c)->text();
        out << cells.join('|');
    }
    return out;
}

// Runs the editor on the report; AEdit works on the form and answers OK (true) or Cancel.
bool Edit(TReportFixture& AFx, TKvBaseExport& AReport, const std::function<bool(TfrmBaseExport*)>& AEdit)
{
    AFx.Dialogs.ExpectModal("frmBaseExport", [&](QDialog* d) {
        auto* f = static_cast<TfrmBaseExport*>(d);
        const bool ok = AEdit(f);
        const auto* buttons = KvChild<TKvComPanel>(f, "KvComPanel1");
        QTest::mouseClick(KvChild<QPushButton>(buttons, ok ? "btnOk" : "btnCancel"), Qt::LeftButton);
        return f->result();
    });
    return AReport.EditComponent();
}
// The editor shown and made active (the test's dialog service does not show its forms), on its
// page of fields; the field grid.
QTableWidget* ShowFieldsPage(TfrmBaseExport* AForm)
{
    AForm->show();
    AForm->activateWindow();
    KvChild<QTabWidget>(AForm, "PageControl")->setCurrentIndex(1);
    return KvChild<QTableWidget>(AForm, "grdFields");
}

} // namespace

class TBaseExportEditTest : public QObject {
    Q_OBJECT
private slots:
    void cancelDiscardsEverything()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.AddMetaSource("Head");
        r.Tags().AddTag("Head|ID|[Head.ID]||");
        QVERIFY(!Edit(fx, r, [&](TfrmBaseExport* f) {
            fx.Dialogs.ExpectInput("Имя источника", "Lines");
            KvChild<QAction>(f, "actSourceAdd")->trigger();
            KvChild<QComboBox>(f, "cbxTypeReport")->setCurrentIndex(int(trRTF));
            KvChild<QAction>(f, "actAddField")->trigger();
            [&] { QCOMPARE(f->EditedReport()->DataSourceList().Count(), 2); }();
            return false;
        }));
        QCOMPARE(r.DataSourceList().Count(), 1);
        QCOMPARE(r.TypeReport(), trWord);
        QCOMPARE(r.Tags().Count(), 1);
        fx.Dialogs.VerifyAllUsed();
    }

    // The general page shows its texts whole: the template paths' labels above their edits inside
    // their group, the sources grid's titles in full.
    void generalPageShowsItsTextsWhole()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.AddMetaSource("Head");
        QStringList found;
        QVERIFY(!Edit(fx, r, [&](TfrmBaseExport* f) {
            f->resize(640, 690);
            f->show();
            if (QTest::qWaitForWindowExposed(f))
                found = KvShots::Misplaced(f) + KvShots::CutTexts(f);
            else
                found << "not shown";
            return false;
        }));
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // At the editor's own size every command of the fields' page is in sight, none behind an
    // extension button, and the sources grid shows several rows of sources.
    void editorsSizeShowsEveryCommandAndTheSources()
    {
        TReportFixture fx;
        TKvBaseExport r;
        for (const char* name : {"Head", "Lines", "Goods", "Customers", "Prices"})
            r.AddMetaSource(name);
        QStringList hidden;
        int sourceRows = 0;
        QVERIFY(!Edit(fx, r, [&](TfrmBaseExport* f) {
            f->show();
            if (!QTest::qWaitForWindowExposed(f))
                return false;
            [&] { QCOMPARE(f->size(), QSize(640, 520)); }();
            auto* grid = KvChild<QTableWidget>(f, "grdSources");
            for (int row = 0; row < grid->rowCount(); ++row)
                if (grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(row, 0))))
                    ++sourceRows;
            auto* pages = KvChild<QTabWidget>(f, "PageControl");
            pages->setCurrentIndex(1);
            QApplication::processEvents();
            for (const char* name : {"actWizard", "actFillFields", "actEraseFields", "actAddSourceTags",
                                     "actDeleteSourceTags", "actImportFields", "actExportFields", "actAddField",
                                     "actAddFieldBySample", "actDeleteField", "actLineUp", "actLineDown",
                                     "actEditTemplate", "actInsertTag", "actRoll", "actGroup"}) {
                auto* action = KvChild<QAction>(f, name);
                bool shown = false;
                for (QToolButton* b : pages->currentWidget()->findChildren<QToolButton*>())
                    if (b->defaultAction() == action && b->isVisible()
                        && f->rect().contains(QRect(b->mapTo(f, QPoint(0, 0)), b->size())))
                        shown = true;
                if (!shown)
                    hidden << QLatin1String(name);
            }
            return false;
        }));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(' ')));
        QVERIFY2(sourceRows >= 3, qPrintable(QString::number(sourceRows)));
    }

    // Each path edit's button chooses its own path and shows a file picture; the three small
    // buttons show what they do by their pictures, not three alike "…".
    void pathButtonsChooseTheirOwnPaths()
    {
        InstallIconTheme(); // as the programs do at their start
        TReportFixture fx;
        TKvBaseExport r;
        r.SetFileName("/tmp/reports/orders.htm");
        r.SetOutPath("/tmp/out/orders.htm");
        QStringList unmarked;
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            for (const char* name : {"edtTemplate", "edtNewFile"})
                if (KvChild<TKvComboEdit>(f, name)->Button()->icon().isNull())
                    unmarked << name;
            for (const char* name : {"btnCheckTemplate", "btnCheckNewPath", "btnOpenFile"})
                if (KvChild<QToolButton>(f, name)->icon().isNull())
                    unmarked << name;
            fx.Dialogs.ExpectFile("/tmp/out/march.htm");
            QTest::mouseClick(KvChild<TKvComboEdit>(f, "edtNewFile")->Button(), Qt::LeftButton);
            [&] {
                QCOMPARE(KvChild<TKvComboEdit>(f, "edtNewFile")->Text(), QString("/tmp/out/march.htm"));
                QCOMPARE(KvChild<TKvComboEdit>(f, "edtTemplate")->Text(), QString("/tmp/reports/orders.htm"));
            }();
            fx.Dialogs.ExpectFile("/tmp/reports/march.htm");
            QTest::mouseClick(KvChild<TKvComboEdit>(f, "edtTemplate")->Button(), Qt::LeftButton);
            return true;
        }));
        QVERIFY2(unmarked.isEmpty(), qPrintable("without a picture: " + unmarked.join(", ")));
        QCOMPARE(r.OutPath(), QString("/tmp/out/march.htm"));
        QCOMPARE(r.FileName(), QString("/tmp/reports/march.htm"));
        QCOMPARE(r.TypeReport(), trHTML); // the chosen template's kind, as for a typed path
        fx.Dialogs.VerifyAllUsed();
    }

    // The page "Общие настройки" names its lists, buttons and groups and says nothing more.
    void generalPageTexts()
    {
        TReportFixture fx;
        TKvBaseExport r;
        QStringList labels;
        QString encodingHint;
        QVERIFY(!Edit(fx, r, [&](TfrmBaseExport* f) {
            f->show();
            auto* pages = KvChild<QTabWidget>(f, "PageControl");
            QWidget* general = pages->widget(0);
            [&] { QCOMPARE(pages->tabText(0), QStringLiteral("Общие настройки")); }();
            for (QLabel* l : general->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty())
                    labels << l->text();
            encodingHint = KvChild<QComboBox>(f, "cbxEncoding")->toolTip();
            return false;
        }));
        for (const QString& label : labels)
            QVERIFY2(!label.contains(QStringLiteral("UTF-8")), qPrintable(label));
        QVERIFY2(labels.contains(QStringLiteral("Тип отчёта")) && labels.contains(QStringLiteral("Кодировка")),
                 qPrintable(labels.join(" | ")));
        QCOMPARE(encodingHint, QString());
    }

    void settingsAndRowsAreTakenOverOnOk()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.EnabledQueryReplace = true;
        r.SetTypeReport(trExcel);
        r.ExportedSheets().set(4);
        r.Tags().AddTag("A|X|[A.X]||");
        r.Tags().AddTag("A|Y|[A.Y]|NOTRIM|");
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            [&] {
                QCOMPARE(KvChild<QLineEdit>(f, "edtSheets")->text(), QString("4"));
                QVERIFY(KvChild<QLineEdit>(f, "edtSheets")->isEnabled());
                QVERIFY(!KvChild<QCheckBox>(f, "chkNoQueryReplace")->isChecked());
                QCOMPARE(Rows(f), (QStringList{"A|X|[A.X]|", "A|Y|[A.Y]|NOTRIM"}));
            }();
            KvChild<QLineEdit>(f, "edtSheets")->setText("3,1,x");
            KvChild<QCheckBox>(f, "chkNoQueryReplace")->setChecked(true);
            KvChild<QCheckBox>(f, "chkCheckedTag")->setChecked(true);
            KvChild<QComboBox>(f, "cbxEncoding")->setCurrentIndex(1);
            KvChild<QTabWidget>(f, "PageControl")->setCurrentIndex(1);
            KvChild<QTableWidget>(f, "grdFields")->setCurrentCell(1, 0);
            KvChild<QAction>(f, "actLineUp")->trigger();
            KvChild<QAction>(f, "actAddFieldBySample")->trigger(); // a copy of the current row before it
            KvChild<QTableWidget>(f, "grdFields")->item(0, 2)->setText("<Y>");
            return true;
        }));
        QCOMPARE(r.ExportedSheets().count(), size_t(3));
        QVERIFY(r.ExportedSheets().test(0) && r.ExportedSheets().test(1) && r.ExportedSheets().test(3));
        QVERIFY(!r.EnabledQueryReplace);
        QVERIFY(r.CheckedTag);
        QCOMPARE(r.EncodingIndex(), etUTF_8);
        QStringList tags;
        for (int i = 0; i < r.Tags().Count(); ++i)
            tags << r.Tags().Tag(i)->GetTagString();
        QCOMPARE(tags, (QStringList{"A|Y|<Y>|NOTRIM|", "A|Y|[A.Y]|NOTRIM|", "A|X|[A.X]||"}));
        // Shown again from the stored set.
        QVERIFY(!Edit(fx, r, [&](TfrmBaseExport* f) {
            [&] { QCOMPARE(KvChild<QLineEdit>(f, "edtSheets")->text(), QString("1,3")); }();
            return false;
        }));
    }

    void templatePathSetsTheType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("type");
        QTest::newRow("xlsx") << "C:\\t\\a.xlsx" << int(trExcel);
        QTest::newRow("rtf ends as RTF") << "a.rtf" << int(trRTF);
        QTest::newRow("docx") << "a.docx" << int(trWord);
        QTest::newRow("xml") << "a.xml" << int(trTXT);
        QTest::newRow("upper case unchanged") << "a.DOC" << int(trHTML);
    }
    void templatePathSetsTheType()
    {
        QFETCH(QString, path);
        TReportFixture fx;
        TKvBaseExport r;
        r.SetTypeReport(trHTML);
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            KvChild<TKvComboEdit>(f, "edtTemplate")->SetText(path);
            [&] { QTEST(KvChild<QComboBox>(f, "cbxTypeReport")->currentIndex(), "type"); }();
            return true;
        }));
        QTEST(int(r.TypeReport()), "type");
        QCOMPARE(r.FileName(), path);
    }

    void fillFieldsAppendsEachPairOnce()
    {
        TOrdersDatabase db;
        TReportFixture fx;
        TClientDataSet ds;
        FillInvoices(ds);
        TKvBaseExport r;
        r.AddExternalDataSet("inv", &ds);
        TExtKvMetaSource* s = r.AddMetaSource("Cust");
        s->MetaData()->DataTechnology = dtBDE;
        s->MetaData()->DataType = dtQuery;
        s->MetaData()->DataBaseName = "MAIN";
        s->SQL().SetText("SELECT ID, NAME FROM CUSTOMERS");
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            KvChild<QTabWidget>(f, "PageControl")->setCurrentIndex(1);
            fx.Dialogs.ExpectMessage("заполнить поля", mrOk).ExpectMessage("заполнить поля", mrOk);
            KvChild<QAction>(f, "actFillFields")->trigger();
            KvChild<QAction>(f, "actFillFields")->trigger();
            return true;
        }));
        QStringList tags;
        for (int i = 0; i < r.Tags().Count(); ++i)
            tags << r.Tags().Tag(i)->GetTagString();
        QCOMPARE(tags, (QStringList{"inv|NUM|[inv.NUM]||", "inv|CLIENT|[inv.CLIENT]||", "inv|SUM|[inv.SUM]||",
                                    "inv|NOTE|[inv.NOTE]||", "Cust|ID|[Cust.ID]||", "Cust|NAME|[Cust.NAME]||"}));
        fx.Dialogs.VerifyAllUsed();
    }

    void switchesDialogRebuildsTheSwitchText()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.Tags().AddTag("A|X|[A.X]|PIC; PIC_WIDTH 50; NOTRIM;|");
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            fx.Dialogs.ExpectModal("frmKvSwitches", [](QDialog* d) {
                auto* s = static_cast<TfrmKvSwitches*>(d);
                [&] {
                    QVERIFY(KvChild<QCheckBox>(s, "chkNoTrim")->isChecked());
                    QVERIFY(!KvChild<QLineEdit>(s, "edtCell")->isEnabled()); // cells only for the spreadsheet types
                }();
                return int(mrOk);
            });
            KvChild<QTabWidget>(f, "PageControl")->setCurrentIndex(1);
            KvChild<QTableWidget>(f, "grdFields")->setCurrentCell(0, 3);
            f->FieldEllipsis(3);
            KvChild<QTableWidget>(f, "grdFields")->setCurrentCell(0, 2);
            KvChild<QTableWidget>(f, "grdFields")->item(0, 2)->setText("x");
            f->FieldEllipsis(2);
            return true;
        }));
        QCOMPARE(r.Tags().Tag(0)->GetTagString(), QString("A|X|[A.X]|NOTRIM;|"));

        TfrmKvSwitches s;
        KvChild<QSpinBox>(&s, "speSheet")->setValue(2);
        KvChild<QLineEdit>(&s, "edtCell")->setText(" B5 ");
        KvChild<QSpinBox>(&s, "speRecNo")->setValue(3);
        KvChild<QComboBox>(&s, "cbxFunction")->setCurrentIndex(int(fnRublesInWord));
        QCOMPARE(s.SwitchText(), QString("SHEET 2; CELL B5; RECNO 3; RublesInWord; "));
    }

    void fieldsAndReportGoThroughFiles()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.Tags().AddTag("A|X|[A.X]|RECNO 2;|");
        r.Tags().AddTag("B|Y|[B.Y]||");
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            f->ExportFields(fx.Path("fields.txt"));
            KvChild<QTableWidget>(f, "grdFields")->setRowCount(0);
            f->ImportFields(fx.Path("fields.txt"));
            // The report's export holds the copy as it is: rows reach it only on OK.
            KvChild<QTableWidget>(f, "grdFields")->item(0, 0)->setText("Z");
            f->ExportReport(fx.Path("report.ini"));
            return true;
        }));
        QCOMPARE(fx.ReadText("fields.txt"), QString("A|X|[A.X]|RECNO 2;|\r\nB|Y|[B.Y]||\r\n"));
        QCOMPARE(r.Tags().Tag(0)->MetaSourceName, QString("Z"));
        TKvBaseExport back;
        back.LoadFromFile(fx.Path("report.ini"), "BASEEXPORT");
        QCOMPARE(back.Tags().Tag(0)->MetaSourceName, QString("A"));
    }

    // The field grid keeps a cell editor open on its current cell; a row command, or OK, takes the
    // editor's text into the editor's own row before the rows change, so nothing typed is lost or
    // written into a row that moved into the editor's place.
    void openEditorTextStaysInItsRow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QKeySequence>("key"); // the command's short-cut typed into the editor, or none
        QTest::addColumn<QStringList>("tags");
        const QString a = "S|A|a||", typed = "S|B|typed||", c = "S|C|c||";
        QTest::newRow("line down") << "actLineDown" << QKeySequence(Qt::CTRL | Qt::Key_Down) << QStringList{a, c, typed};
        QTest::newRow("line up") << "actLineUp" << QKeySequence(Qt::CTRL | Qt::Key_Up) << QStringList{typed, a, c};
        QTest::newRow("copy by sample") << "actAddFieldBySample" << QKeySequence() << QStringList{a, typed, typed, c};
        QTest::newRow("delete") << "actDeleteField" << QKeySequence(Qt::Key_Delete) << QStringList{a, c};
        QTest::newRow("new row") << "actAddField" << QKeySequence(Qt::Key_Insert) << QStringList{a, typed, c, "||||"};
        QTest::newRow("OK") << "" << QKeySequence() << QStringList{a, typed, c};
    }
    void openEditorTextStaysInItsRow()
    {
        QFETCH(QString, command);
        QFETCH(QKeySequence, key);
        QFETCH(QStringList, tags);
        TReportFixture fx;
        TKvBaseExport r;
        for (const char* tag : {"S|A|a||", "S|B|b||", "S|C|c||"})
            r.Tags().AddTag(tag);
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            auto* grid = ShowFieldsPage(f);
            [&] {
                QVERIFY(QTest::qWaitForWindowActive(f));
                // Moving to a cell opens its editor: no click, no key.
                grid->setFocus();
                grid->setCurrentCell(1, 2);
                QWidget* editor = nullptr;
                for (QWidget* w : grid->viewport()->findChildren<QWidget*>("edtEllipsis"))
                    if (w->isVisible())
                        editor = w;
                QVERIFY(editor);
                auto* text = editor->findChild<QLineEdit*>("edtText");
                QCOMPARE(text->text(), QString("b"));
                QTRY_VERIFY(text->hasFocus());
                text->selectAll();
                QTest::keyClicks(text, "typed");
                if (command == "actDeleteField")
                    fx.Dialogs.ExpectMessage("удалить поле?", mrOk);
                if (!key.isEmpty())
                    QTest::keySequence(text, key);
                else if (!command.isEmpty())
                    KvChild<QAction>(f, qPrintable(command))->trigger();
            }();
            return true;
        }));
        QStringList back;
        for (int i = 0; i < r.Tags().Count(); ++i)
            back << r.Tags().Tag(i)->GetTagString();
        QCOMPARE(back, tags);
        fx.Dialogs.VerifyAllUsed();
    }

    // A "|" typed into a text of a tag row is refused as it is typed, in each of the row's texts
    // (it would split the row on OK): "[a|b]" stays one tag text "[ab]" through OK and the next
    // opening, and the switches stay empty.
    void barIsRefusedInTheTagTexts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("tag");
        QTest::newRow("source") << 0 << "[ab]|A|a||";
        QTest::newRow("field") << 1 << "S|[ab]|a||";
        QTest::newRow("tag") << 2 << "S|A|[ab]||";
        QTest::newRow("switches") << 3 << "S|A|a|[ab]|";
    }
    void barIsRefusedInTheTagTexts()
    {
        QFETCH(int, column);
        QFETCH(QString, tag);
        TReportFixture fx;
        TKvBaseExport r;
        r.Tags().AddTag("S|A|a||");
        // The field grid's editor of the cell, its text as the user sees it.
        const auto cellEdit = [](QTableWidget* AGrid) -> QLineEdit* {
            for (QLineEdit* e : AGrid->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        QStringList shown;
        for (int pass = 0; pass < 2; ++pass) {
            QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
                auto* grid = ShowFieldsPage(f);
                [&] {
                    QVERIFY(QTest::qWaitForWindowActive(f));
                    grid->setFocus();
                    // Moving to the cell opens its editor (the editor opens on a move: the row's
                    // first cell is current when the page opens).
                    grid->setCurrentCell(0, (column + 1) % 4);
                    grid->setCurrentCell(0, column);
                    QLineEdit* text = nullptr;
                    QTRY_VERIFY((text = cellEdit(grid)) != nullptr);
                    QTRY_VERIFY(text->hasFocus());
                    if (pass == 0) {
                        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(text, "[a|b]");
                        QCOMPARE(text->text(), QString("[ab]"));
                        // Pasted, the same.
                        text->selectAll();
                        text->insert("[c|d]");
                        QCOMPARE(text->text(), QString("[ab]"));
                    }
                    shown = Rows(f);
                }();
                return true;
            }));
        }
        QCOMPARE(r.Tags().Tag(0)->GetTagString(), tag);
        QCOMPARE(shown, QStringList{tag.chopped(1)});
        fx.Dialogs.VerifyAllUsed();
    }

    // A row whose source names neither a data set nor a source of the report: the field chooser
    // still opens, with nothing to choose, and OK there leaves the field as it was.
    void fieldChooserOpensEmptyForAnUnknownSource()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.Tags().AddTag("nowhere|F|x||");
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            f->show();
            KvChild<QTabWidget>(f, "PageControl")->setCurrentIndex(1);
            auto* grid = KvChild<QTableWidget>(f, "grdFields");
            QString title;
            int items = -1;
            fx.Dialogs.ExpectModal("KvStringsDialog", [&](QDialog* d) {
                title = d->windowTitle();
                items = KvChild<QTreeWidget>(d, "TreeView1")->topLevelItemCount();
                return int(mrOk);
            });
            grid->setCurrentCell(0, 1);
            [&] {
                QWidget* editor = nullptr;
                for (QWidget* w : grid->viewport()->findChildren<QWidget*>("edtEllipsis"))
                    if (w->isVisible())
                        editor = w;
                QVERIFY(editor);
                QTest::mouseClick(editor->findChild<QToolButton*>("btnEllipsis"), Qt::LeftButton);
                QTRY_COMPARE(title, QString("Выбор поля"));
                QCOMPARE(items, 0);
            }();
            return true;
        }));
        QCOMPARE(r.Tags().Tag(0)->GetTagString(), QString("nowhere|F|x||"));
        fx.Dialogs.VerifyAllUsed();
    }

    // Every column of both grids is 20 characters wide (at least its title's width).
    void gridColumnsAreTwentyCharactersWide()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.AddMetaSource("Head");
        r.Tags().AddTag("Head|ID|[Head.ID]||");
        QVERIFY(!Edit(fx, r, [&](TfrmBaseExport* f) {
            for (const char* name : {"grdFields", "grdSources"}) {
                auto* grid = KvChild<QTableWidget>(f, name);
                const int chars = GridCharsToPixels(20, grid->font());
                for (int c = 0; c < grid->columnCount(); ++c)
                    [&] {
                        QVERIFY2(grid->columnWidth(c) >= chars, name);
                        QVERIFY2(grid->columnWidth(c) <= std::max(chars, grid->horizontalHeader()->sectionSizeHint(c)),
                                 name);
                    }();
            }
            return false;
        }));
    }

    // The grid's own editors: the source column picks from the sources, the field, tag and switch
    // columns carry an ellipsis button whose choice stays in the cell once the editor has gone.
    void fieldGridEditorsOfferTheirChoices()
    {
        TReportFixture fx;
        TClientDataSet ds;
        FillInvoices(ds);
        TKvBaseExport r;
        r.AddExternalDataSet("inv", &ds);
        r.AddMetaSource("Head");
        r.Tags().AddTag("inv|NUM|x||");
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            f->show(); // the test's dialog service does not show its forms
            KvChild<QTabWidget>(f, "PageControl")->setCurrentIndex(1);
            auto* grid = KvChild<QTableWidget>(f, "grdFields");
            auto openEditor = [&](int AColumn) -> QWidget* {
                grid->setCurrentCell(0, AColumn);
                const QRect cell = grid->visualRect(grid->model()->index(0, AColumn));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                for (QWidget* w : grid->viewport()->findChildren<QWidget*>(AColumn == 0 ? "cbxPickList" : "edtEllipsis"))
                    if (w->isVisible())
                        return w;
                return nullptr;
            };
            [&] {
                auto* pick = qobject_cast<QComboBox*>(openEditor(0));
                QVERIFY(pick);
                QStringList items;
                for (int i = 0; i < pick->count(); ++i)
                    items << pick->itemText(i);
                QCOMPARE(items, (QStringList{"inv", "Head"}));
                QCOMPARE(pick->currentText(), QString("inv"));
                QTest::keyClick(pick, Qt::Key_Escape);

                // The tag's ellipsis makes the tag from the row's source and field.
                QWidget* tagEditor = openEditor(2);
                QVERIFY(tagEditor);
                auto* text = tagEditor->findChild<QLineEdit*>("edtText");
                QCOMPARE(text->text(), QString("x"));
                QTest::mouseClick(tagEditor->findChild<QToolButton*>("btnEllipsis"), Qt::LeftButton);
                QTRY_COMPARE(grid->item(0, 2)->text(), QString("[inv.NUM]"));

                // The field's ellipsis lists the data set's fields under its own title.
                QString title;
                fx.Dialogs.ExpectModal("KvStringsDialog", [&title](QDialog* d) {
                    title = d->windowTitle();
                    return int(mrCancel);
                });
                QWidget* fieldEditor = openEditor(1);
                QVERIFY(fieldEditor);
                QTest::mouseClick(fieldEditor->findChild<QToolButton*>("btnEllipsis"), Qt::LeftButton);
                QTRY_COMPARE(title, QString("Выбор поля"));
                QCOMPARE(grid->item(0, 1)->text(), QString("NUM"));
            }();
            return true;
        }));
        QCOMPARE(r.Tags().Tag(0)->GetTagString(), QString("inv|NUM|[inv.NUM]||"));
        fx.Dialogs.VerifyAllUsed();
    }

    // A field file written on another system: each line is one row whatever its line end.
    void importedFieldsTakeAnyLineEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("LF") << "A|X|[A.X]|RECNO 2;|\nB|Y|[B.Y]||\n";
        QTest::newRow("CR LF") << "A|X|[A.X]|RECNO 2;|\r\nB|Y|[B.Y]||\r\n";
        QTest::newRow("CR") << "A|X|[A.X]|RECNO 2;|\rB|Y|[B.Y]||";
        QTest::newRow("blank lines") << "\nA|X|[A.X]|RECNO 2;|\n\r\nB|Y|[B.Y]||";
    }
    void importedFieldsTakeAnyLineEnd()
    {
        QFETCH(QString, text);
        TReportFixture fx;
        TKvBaseExport r;
        const QString file = fx.WriteTemplate("fields.txt", text);
        QStringList rows;
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            f->ImportFields(file);
            rows = Rows(f);
            return false;
        }) == false);
        QCOMPARE(rows, (QStringList{"A|X|[A.X]|RECNO 2;", "B|Y|[B.Y]|"}));
    }

    void sourcesAndTheirLinks()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.AddMetaSource("Head");
        r.AddMetaSource("Lines");
        r.AddMetaSource("Other");
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            // A source's own settings open in the meta source editor over it.
            QString configured;
            fx.Dialogs.ExpectModal("TfrmMetaSourceColumn", [&configured](QDialog* d) {
                configured = d->findChild<QLineEdit*>("edtCaption")->text();
                return int(mrCancel);
            });
            KvChild<QTableWidget>(f, "grdSources")->setCurrentCell(2, 0);
            KvChild<QAction>(f, "actSourceConfig")->trigger();
            [&] { QCOMPARE(configured, QString("Other")); }();
            fx.Dialogs.ExpectModal("KvStringsDialog", [](QDialog*) { return int(mrCancel); });
            fx.Dialogs.ExpectInput("Имя источника", "Other"); // rename to a taken name
            fx.Dialogs.ExpectMessage("Дублирование имени источника");
            fx.Dialogs.ExpectInput("Имя источника", "");      // add with an empty name
            fx.Dialogs.ExpectMessage("Имя источника не может быть пустой строкой");
            fx.Dialogs.ExpectInput("Имя источника", "Шапка"); // rename Head
            fx.Dialogs.ExpectMessage("удалить источник Шапка?", mrOk);
            // Lines becomes a detail of Head through the copy's own source list.
            TExtKvMetaSource* head = f->EditedReport()->DataSourceList().FindByName("Head");
            TExtKvMetaSource* lines = f->EditedReport()->DataSourceList().FindByName("Lines");
            lines->MasterName = "Head";
            lines->MasterSource = head;
            KvChild<QTableWidget>(f, "grdSources")->setCurrentCell(1, 0);
            KvChild<QAction>(f, "actSourceSubordinate")->trigger(); // the chooser is cancelled: nothing changes
            KvChild<QTableWidget>(f, "grdSources")->setCurrentCell(0, 0);
            KvChild<QAction>(f, "actSourceRename")->trigger();
            KvChild<QAction>(f, "actSourceAdd")->trigger();
            KvChild<QAction>(f, "actSourceRename")->trigger();
            [&] {
                QCOMPARE(lines->MasterName, QString("Шапка"));
                QCOMPARE(KvChild<QTableWidget>(f, "grdSources")->item(0, 0)->text(), QString("Шапка"));
                QCOMPARE(KvChild<QTableWidget>(f, "grdSources")->item(1, 1)->text(), QString("Шапка"));
            }();
            KvChild<QTableWidget>(f, "grdSources")->setCurrentCell(0, 0);
            KvChild<QAction>(f, "actSourceDelete")->trigger();
            [&] {
                QCOMPARE(KvChild<QTableWidget>(f, "grdSources")->rowCount(), 2);
                QVERIFY(lines->MasterSource == nullptr && lines->MasterName.isEmpty());
            }();
            return true;
        }));
        QCOMPARE(r.DataSourceList().Count(), 2);
        QCOMPARE(r.DataSourceList().Items(0)->Caption(), QString("Lines"));
        fx.Dialogs.VerifyAllUsed();
    }

    void templateCommandsNeedAnOpenTemplate()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.SetTypeReport(trTXT);
        r.SetFileName(fx.WriteTemplate("t.txt", "x"));
        r.Tags().AddTag("A|X|[A.X]||");
        KvOffice::SetEngines(nullptr, nullptr); // no LibreOffice
        QVERIFY(!Edit(fx, r, [&](TfrmBaseExport* f) {
            fx.Dialogs.ExpectMessage("Не открыт шаблон для редактирования");
            fx.Dialogs.ExpectMessage("LibreOffice Writer не установлен");
            KvChild<QTabWidget>(f, "PageControl")->setCurrentIndex(1);
            KvChild<QTableWidget>(f, "grdFields")->setCurrentCell(0, 0);
            KvChild<QAction>(f, "actInsertTag")->trigger();
            KvChild<QAction>(f, "actEditTemplate")->trigger();
            [&] { QVERIFY(f->OpenTemplateReport() != nullptr); }();
            KvChild<QAction>(f, "actRoll")
                ->trigger(); // the text back end has no editor to insert into: nothing happens
            KvChild<QComboBox>(f, "cbxTypeReport")->setCurrentIndex(int(trWord));
            KvChild<QAction>(f, "actEditTemplate")->trigger();
            return false;
        }));
        KvOffice::ResetEngines();
        QCOMPARE(fx.ShellRecorder.Calls, QStringList{"document: " + fx.Path("t.txt")});
        fx.Dialogs.VerifyAllUsed();
    }

    // A UTF-8 report ("UTF-8" in the editor's encoding list): the template its wizard writes is
    // UTF-8 through and through, captions and tags, and the report filled from it is UTF-8 too,
    // a value holding letters code page 1251 lacks ("Müller ✓") included.
    void wizardWritesAUtf8TemplateForAUtf8Report()
    {
        TReportFixture fx;
        TClientDataSet ds;
        FillInvoices(ds);
        ds.FieldByName("CLIENT")->SetDisplayLabel("Клиент");
        ds.Last();
        ds.Edit();
        ds.FieldByName("CLIENT")->SetAsString("Müller ✓");
        ds.Post();
        ds.First();
        TKvBaseExport r;
        r.SetTypeReport(trHTML);
        r.AddExternalDataSet("inv", &ds);
        const QString name = fx.Path("orders.htm");
        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            f->show();
            f->activateWindow();
            auto* encoding = KvChild<QComboBox>(f, "cbxEncoding");
            [&] {
                QVERIFY(QTest::qWaitForWindowActive(f));
                encoding->setFocus();
                QTest::keyClick(encoding, Qt::Key_Down);
                QCOMPARE(encoding->currentText(), QString("UTF-8"));
            }();
            fx.Dialogs.ExpectModal("frmKvReportWizard", [&](QDialog* d) {
                auto* w = static_cast<TfrmKvReportWizard*>(d);
                w->show();
                auto* edit = KvChild<TKvComboEdit>(w, "edtTemplateFile");
                edit->Edit()->selectAll();
                QTest::keyClicks(edit->Edit(), name);
                QTest::mouseClick(ToolButtonOf(w, "actAddExportAll"), Qt::LeftButton);
                QTest::mouseClick(KvChild<QPushButton>(w, "btnNext"), Qt::LeftButton);
                QTest::mouseClick(ToolButtonOf(w, "actAddFieldsAll"), Qt::LeftButton);
                QTest::mouseClick(KvChild<QPushButton>(w, "btnNext"), Qt::LeftButton);
                // Every record of the source, one row each.
                auto* rolls = KvChild<QListWidget>(w, "clbRollSources");
                QTest::mouseClick(rolls->viewport(), Qt::LeftButton, {},
                                  rolls->visualItemRect(rolls->item(0)).topLeft() + QPoint(8, 8));
                if (rolls->item(0)->checkState() != Qt::Checked)
                    QTest::keyClick(rolls, Qt::Key_Space);
                QTest::mouseClick(KvChild<QPushButton>(w, "btnOK"), Qt::LeftButton);
                return w->result();
            });
            KvChild<QAction>(f, "actWizard")->trigger();
            return true;
        }));
        QCOMPARE(r.EncodingIndex(), etUTF_8);
        const auto utf8 = [](const QByteArray& ABytes) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString text = decoder.decode(ABytes);
            return decoder.hasError() ? QString() : text;
        };
        const QString written = utf8(fx.ReadBytes("orders.htm"));
        QVERIFY2(written.contains("Клиент") && written.contains("[ROLLTEXT.inv]"),
                 qPrintable(QString::fromLatin1(fx.ReadBytes("orders.htm").toHex())));
        r.SetOutPath(fx.Path("out.htm"));
        r.MakeReport();
        const QString filled = utf8(fx.ReadBytes("out.htm"));
        QVERIFY2(filled.contains("Клиент") && filled.contains("Альфа") && filled.contains("Müller ✓"),
                 qPrintable(QString::fromLatin1(fx.ReadBytes("out.htm").toHex())));
        fx.Dialogs.VerifyAllUsed();
    }

    // "Запустить мастер" on a report whose template is "%REMOTE_PATH%reports\\orders.htm": the name
    // typed before any source is chosen is the one written, and the existing template stays; the
    // chooser is a save dialog in the folder the stored path resolves to; "Готово" on an existing
    // file asks first ("Нет" keeps the wizard and the file); "Отмена" in the editor puts back what
    // the wizard replaced.
    void wizardWritesUnderTheTypedName()
    {
        TReportFixture fx;
        QVERIFY(QDir().mkpath(fx.Path("cfg/reports")));
        SetKvRemotePath(fx.Path("cfg/"));
        const QString orders = fx.Path("cfg/reports/orders.htm");
        const QString fresh = fx.Path("cfg/reports/fresh.htm");
        fx.WriteTemplate("cfg/reports/orders.htm", "the report's own template");
        TClientDataSet ds;
        FillInvoices(ds);
        TKvBaseExport r;
        r.SetTypeReport(trHTML);
        r.SetFileName("%REMOTE_PATH%reports\\orders.htm");
        r.AddExternalDataSet("inv", &ds);
        // Through the wizard: a name typed first (none when empty), every source and field chosen,
        // "Готово"; AAnswer answers a replace question (none asked when mrNone).
        const auto runWizard = [&](TfrmBaseExport* f, const QString& AName, TModalResult AAnswer) {
            fx.Dialogs.ExpectModal("frmKvReportWizard", [&, AName, AAnswer](QDialog* d) {
                auto* w = static_cast<TfrmKvReportWizard*>(d);
                w->show();
                auto* edit = KvChild<TKvComboEdit>(w, "edtTemplateFile");
                if (!AName.isEmpty()) {
                    edit->Edit()->selectAll();
                    QTest::keyClicks(edit->Edit(), AName);
                }
                QTest::mouseClick(ToolButtonOf(w, "actAddExportAll"), Qt::LeftButton);
                QTest::mouseClick(KvChild<QPushButton>(w, "btnNext"), Qt::LeftButton);
                QTest::mouseClick(ToolButtonOf(w, "actAddFieldsAll"), Qt::LeftButton);
                QTest::mouseClick(KvChild<QPushButton>(w, "btnNext"), Qt::LeftButton);
                if (AAnswer != mrNone)
                    fx.Dialogs.ExpectMessage(QStringLiteral("Файл %1 существует. Заменить его?").arg(orders), AAnswer);
                QTest::mouseClick(KvChild<QPushButton>(w, "btnOK"), Qt::LeftButton);
                if (w->result() == 0) // still open after "Нет"
                    QTest::mouseClick(KvChild<QPushButton>(w, "btnCancel"), Qt::LeftButton);
                return w->result();
            });
            KvChild<QAction>(f, "actWizard")->trigger();
        };

        QVERIFY(Edit(fx, r, [&](TfrmBaseExport* f) {
            // "Проверить путь" names the template as it resolves.
            fx.Dialogs.ExpectMessage(orders);
            QTest::mouseClick(KvChild<QToolButton>(f, "btnCheckTemplate"), Qt::LeftButton);
            // The chooser opens a save dialog where the stored path resolves, with its name.
            fx.Dialogs.ExpectModal("frmKvReportWizard", [&](QDialog* d) {
                auto* w = static_cast<TfrmKvReportWizard*>(d);
                fx.Dialogs.ExpectFile(QString());
                QTest::mouseClick(KvChild<TKvComboEdit>(w, "edtTemplateFile")->Button(), Qt::LeftButton);
                return int(mrCancel);
            });
            KvChild<QAction>(f, "actWizard")->trigger();
            [&] {
                QVERIFY2(fx.Dialogs.Shown().last().startsWith("save: "), qPrintable(fx.Dialogs.Shown().last()));
                QCOMPARE(QDir(fx.Dialogs.SaveFolder).absolutePath(), fx.Path("cfg/reports"));
                QCOMPARE(fx.Dialogs.SaveName, QString("orders.htm"));
            }();
            runWizard(f, fresh, mrNone);
            return true;
        }));
        QCOMPARE(r.FileName(), fresh);
        QVERIFY(fx.ReadText("cfg/reports/fresh.htm").contains("[inv.NUM]"));
        QCOMPARE(fx.ReadText("cfg/reports/orders.htm"), QString("the report's own template"));

        // On the existing template: "Нет" writes nothing; "Да" replaces it, and the editor's
        // "Отмена" puts it back with the settings.
        r.SetFileName("%REMOTE_PATH%reports\\orders.htm");
        QVERIFY(!Edit(fx, r, [&](TfrmBaseExport* f) {
            runWizard(f, QString(), mrNo);
            [&] { QCOMPARE(fx.ReadText("cfg/reports/orders.htm"), QString("the report's own template")); }();
            runWizard(f, QString(), mrYes);
            [&] { QVERIFY(fx.ReadText("cfg/reports/orders.htm").contains("[inv.NUM]")); }();
            return false;
        }));
        QCOMPARE(fx.ReadText("cfg/reports/orders.htm"), QString("the report's own template"));
        QCOMPARE(r.FileName(), QString("%REMOTE_PATH%reports\\orders.htm"));
        // A template the wizard made is gone again after "Отмена".
        QVERIFY(!Edit(fx, r, [&](TfrmBaseExport* f) {
            runWizard(f, fx.Path("cfg/reports/other.htm"), mrNone);
            return false;
        }));
        QVERIFY(!fx.Exists("cfg/reports/other.htm"));
        fx.Dialogs.VerifyAllUsed();
    }
};

QTEST_MAIN(TBaseExportEditTest)
#include "tst_baseexportedit.moc"
