// The modal views of a meta source over SQLite: the data view, the choice list, the SQL text with
// the note of a filter; the grid tuned by "EDITING"; the chooser of a reference cell; the fields
// added from the data set; the definition edited on a copy.
#include "MetaSourceFixture.h"
#include "data/KvMetaSourceEdit.h"
#include "data/KvMetaSourceSQL.h"
#include "data/KvMetaSourceViews.h"
#include "data/KvSQLEditor.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/ui/DBGridColumns.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/DBGridModel.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>

namespace {

int Press(QDialog* form, const QString& caption)
{
    for (QAction* a : form->actions())
        if (a->text().remove(QLatin1Char('&')).trimmed() == caption) {
            a->trigger();
            return form->result();
        }
    return mrNone;
}

TDBGridModel* GridOf(QDialog* form)
{
    auto* grid = form->findChild<QTableView*>();
    return grid ? qobject_cast<TDBGridModel*>(grid->model()) : nullptr;
}

} // namespace

class TMetaSourceViewsTest : public QObject {
    Q_OBJECT
private slots:
    void showAndChooseDataSet_data();
    void showAndChooseDataSet();
    void shownDataSetTitlesWhole();
    void shownColumnsTakeTheirFieldsWidths();
    void sqlTextWithFilterNote();
    void gridEditingFollowsTheDefinition();
    void referenceCellChooser();
    void fieldsAddedFromTheDataSet();
    void editComponentWorksOnACopy();
};

void TMetaSourceViewsTest::showAndChooseDataSet_data()
{
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("result");
    QTest::newRow("show, closed") << false << "Закрыть" << true;
    QTest::newRow("show, window closed") << false << "" << false;
    QTest::newRow("choose, chosen") << true << "Выбрать" << true;
    QTest::newRow("choose, cancelled") << true << "Отмена" << false;
}

void TMetaSourceViewsTest::showAndChooseDataSet()
{
    QFETCH(bool, choose);
    QFETCH(QString, button);
    QFETCH(bool, result);
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    DefineOrdersTable(*ms);
    ms->MetaData()->Caption = QStringLiteral("Заказы");
    QVERIFY(ms->Prepare());
    TTestDialogService dialogs;
    TKvMetaSourceViews views(*ms);
    int rows = 0;
    QString title;
    bool tracked = false;
    dialogs.ExpectModal(choose ? "frmKvMetaSourceChoose" : "frmKvMetaSourceShow", [&](QDialog* form) {
        rows = GridOf(form)->rowCount();
        title = form->windowTitle();
        tracked = views.ViewForm() == form;
        return button.isEmpty() ? int(mrCancel) : Press(form, button);
    });
    const bool answer = choose ? views.ChooseDataSet(ms->DataSet()) : views.ShowDataSet(ms->DataSet());
    QCOMPARE(answer, result);
    QCOMPARE(rows, 4);
    QCOMPARE(title, choose ? QStringLiteral("Выбор из справочника") : QStringLiteral("Заказы"));
    QVERIFY(tracked);
    QCOMPARE(views.ViewForm(), nullptr);
    dialogs.VerifyAllUsed();
}

// The shown data set's columns are at least as wide as their titles.
void TMetaSourceViewsTest::shownDataSetTitlesWhole()
{
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    DefineOrdersTable(*ms);
    QVERIFY(ms->Prepare());
    ms->DataSet()->FieldByName(QStringLiteral("QTY"))->SetDisplayLabel(QStringLiteral("Количество заказанного товара"));
    TTestDialogService dialogs;
    QStringList cut;
    dialogs.ExpectModal("frmKvMetaSourceShow", [&](QDialog* form) {
        form->show();
        if (!QTest::qWaitForWindowExposed(form))
            cut << "not shown";
        cut << KvShots::CutTexts(form);
        return int(mrCancel);
    });
    TKvMetaSourceViews(*ms).ShowDataSet(ms->DataSet());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    dialogs.VerifyAllUsed();
}

// The shown data set's columns take their fields' widths in characters, so that a text as long
// as its field shows whole (the records of a cube cell: texts as long as the longest value of
// their dimension); a column narrower than its title still shows the title.
void TMetaSourceViewsTest::shownColumnsTakeTheirFieldsWidths()
{
    TClientDataSet data;
    data.FieldDefs().Add(QStringLiteral("CUSTOMER"), ftString, 31);
    data.FieldDefs().Add(QStringLiteral("GROUP_NAME"), ftString, 4);
    data.FieldDefs().Add(QStringLiteral("TOTAL"), ftFloat);
    data.CreateDataSet();
    data.FieldByName(QStringLiteral("CUSTOMER"))->SetDisplayLabel(QStringLiteral("Клиент"));
    data.FieldByName(QStringLiteral("GROUP_NAME"))->SetDisplayLabel(QStringLiteral("Группа"));
    data.FieldByName(QStringLiteral("TOTAL"))->SetDisplayLabel(QStringLiteral("Сумма"));
    const QList<QPair<QString, double>> rows{{QStringLiteral("ООО «Торговый дом Северянка»"), 7560},
                                             {QStringLiteral("ИП Богданова Елизавета Юрьевна"), 85.8}};
    for (const auto& row : rows) {
        data.Append();
        data.FieldByName(QStringLiteral("CUSTOMER"))->SetAsString(row.first);
        data.FieldByName(QStringLiteral("GROUP_NAME"))->SetAsString(QStringLiteral("Чай"));
        data.FieldByName(QStringLiteral("TOTAL"))->SetAsFloat(row.second);
        data.Post();
    }
    data.First();
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    TTestDialogService dialogs;
    QList<int> widths, wanted;
    QStringList cut;
    dialogs.ExpectModal("frmKvMetaSourceShow", [&](QDialog* form) {
        form->show();
        if (!QTest::qWaitForWindowExposed(form))
            cut << "not shown";
        auto* grid = form->findChild<QTableView*>(QStringLiteral("grdView"));
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            widths << grid->columnWidth(c);
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                const QString text = grid->model()->index(r, c).data().toString();
                if (grid->fontMetrics().horizontalAdvance(text) + 6 > grid->columnWidth(c))
                    cut << QStringLiteral("%1 in %2 px").arg(text).arg(grid->columnWidth(c));
            }
        }
        wanted << GridCharsToPixels(31, grid->font()) << grid->horizontalHeader()->sectionSizeHint(1)
               << GridCharsToPixels(10, grid->font());
        cut << KvShots::CutTexts(form);
        // KV_GRAB_DIR=<folder> keeps the picture of the view.
        if (const QString dir = qEnvironmentVariable("KV_GRAB_DIR"); !dir.isEmpty())
            form->grab().save(dir + QStringLiteral("/data-view.png"));
        return int(mrCancel);
    });
    TKvMetaSourceViews(*ms).ShowDataSet(&data);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    QCOMPARE(widths, wanted);
    dialogs.VerifyAllUsed();
}

void TMetaSourceViewsTest::sqlTextWithFilterNote()
{
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    TKvMetaData& md = *ms->MetaData();
    md.DataTechnology = dtBDE;
    md.DataType = dtQuery;
    md.DataBaseName = QStringLiteral("MAIN");
    md.SQL.SetText(QStringLiteral("SELECT ID, QTY FROM ORDERS /* note */ WHERE NAME <> 'x'"));
    QVERIFY(ms->Prepare());
    const QString sql = ms->SQLPart().GetQuerySQL(ms->DataSet());
    TKvMetaSourceViews views(*ms);
    QCOMPARE(views.SQLTextForShow(ms->DataSet()), sql);
    ms->DataSet()->SetFilter(QStringLiteral("QTY > 1"));
    const QString expected = QStringLiteral(" /* Выставлен фильтр на источнике: QTY > 1*/ \n") + sql;
    QCOMPARE(views.SQLTextForShow(ms->DataSet()), expected);

    TTestDialogService dialogs;
    QString shown;
    bool readOnly = false;
    QRect formArea;
    dialogs.ExpectModal("frmKvMetaSourceSQL", [&](QDialog* form) {
        auto* editor = form->findChild<TKvSQLEditor*>();
        shown = editor->toPlainText();
        readOnly = editor->isReadOnly();
        formArea = form->geometry();
        return Press(form, QStringLiteral("Закрыть"));
    });
    QVERIFY(views.ShowSQLText(ms->DataSet()));
    // The form of the data view's size, a few lines of SQL or many: 90 % of the screen's width and
    // 80 % of its height, centred.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(formArea.size(), QSize(int(screen.width() * 0.9), int(screen.height() * 0.8)));
    QVERIFY2(qAbs(formArea.center().x() - screen.center().x()) <= 1 && qAbs(formArea.center().y() - screen.center().y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(formArea.center().x()).arg(formArea.center().y())));
    QCOMPARE(shown, QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QVERIFY(readOnly);
}

void TMetaSourceViewsTest::gridEditingFollowsTheDefinition()
{
    TKvMetaSource ms;
    const TKvMetaSourceViews views(ms);
    QTableView grid;
    TDBGridModel model;
    grid.setModel(&model);
    views.TuneGrid(&grid);
    QVERIFY(model.ReadOnly());
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    ms.MetaData()->Editing = true;
    views.TuneGrid(&grid);
    QVERIFY(!model.ReadOnly());
    QVERIFY(grid.editTriggers() & QAbstractItemView::DoubleClicked);
}

void TMetaSourceViewsTest::referenceCellChooser()
{
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    DefineOrdersTable(*ms);
    QVERIFY(ms->Prepare());
    TDataSet* main = ms->DataSet();
    main->Locate(QStringLiteral("ID"), 1);
    TDataSet* customers = ms->FindDataSetByName(QStringLiteral("CUST"));
    TKvDBComboEdit edit;
    edit.SetDataSource(ms->EditSource());
    edit.SetDataField(QStringLiteral("CUSTNAME"));
    customers->SetFilter(QStringLiteral("ID = 3"));
    customers->SetFiltered(true);
    TTestDialogService dialogs;
    QString current;
    dialogs.ExpectModal("frmKvMetaSourceChoose", [&](QDialog* form) {
        TDataSet* ds = GridOf(form)->DataSet();
        current = ds->FieldByName(QStringLiteral("NAME"))->AsString();
        ds->Locate(QStringLiteral("NAME"), QStringLiteral("Петров"));
        return Press(form, QStringLiteral("Выбрать"));
    });
    TKvMetaSourceViews(*ms).ChangeRelatedField(&edit);
    QCOMPARE(current, QStringLiteral("Иванов")); // positioned on the current code, unfiltered
    QCOMPARE(customers->Filter(), QStringLiteral("ID = 3"));
    QVERIFY(customers->Filtered());
    QCOMPARE(edit.DBEdit()->text(), QStringLiteral("Петров"));
    QCOMPARE(main->State(), dsEdit);
    QCOMPARE(main->FieldByName(QStringLiteral("CUST_ID"))->AsInteger(), 2);

    // Cancelled: nothing changes.
    main->Cancel();
    dialogs.ExpectModal("frmKvMetaSourceChoose", [&](QDialog* form) { return Press(form, QStringLiteral("Отмена")); });
    TKvMetaSourceViews(*ms).ChangeRelatedField(&edit);
    QCOMPARE(main->State(), dsBrowse);
    QCOMPARE(main->FieldByName(QStringLiteral("CUST_ID"))->AsInteger(), 1);
    dialogs.VerifyAllUsed();
}

void TMetaSourceViewsTest::fieldsAddedFromTheDataSet()
{
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    KV_EXPECT_THROW(ms->AddFields(), EKvException, "Не инициализирован набор данных.");
    TKvMetaData& md = *ms->MetaData();
    md.DataTechnology = dtBDE;
    md.DataType = dtQuery;
    md.DataBaseName = QStringLiteral("MAIN");
    md.SQL.SetText(QStringLiteral("SELECT ID, QTY, NAME, PRICE FROM ORDERS"));
    md.MetaFields.AddMetaField(QStringLiteral("QTY"), QStringLiteral("Количество"), QString(), QString(), QString());
    QVERIFY(ms->Prepare());
    ms->AddFields();
    QStringList got;
    for (int i = 0; i < md.MetaFields.Count(); ++i) {
        const TKvMetaField* f = md.MetaFields.GetMetaField(i);
        got << f->FieldName + QLatin1Char('|') + f->FieldCaption + QLatin1Char('|') + f->FieldOrder;
    }
    QCOMPARE(got, (QStringList{"QTY|Количество|", "ID|ID|1", "NAME|NAME|2", "PRICE|PRICE|2"}));
}

void TMetaSourceViewsTest::editComponentWorksOnACopy()
{
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    DefineOrdersTable(*ms);
    ms->MetaData()->Caption = QStringLiteral("Заказы");
    int saves = 0;
    ms->OnSave = [&](QObject*) { ++saves; };
    TTestDialogService dialogs;

    // Cancel after filling the fields from the table: the source is unchanged.
    dialogs.ExpectModal("TfrmMetaSourceColumn", [&](QDialog* form) {
        auto* editor = qobject_cast<TTfrmMetaSourceColumn*>(form);
        KvChild<QLineEdit>(editor, "edtCaption")->setText(QStringLiteral("Другое"));
        editor->FillFields();
        return int(mrCancel);
    });
    QVERIFY(!KvEditMetaSource(*ms));
    QCOMPARE(ms->Caption(), QStringLiteral("Заказы"));
    QCOMPARE(ms->MetaFields().Count(), 6);
    QCOMPARE(saves, 0);

    // OK copies the form back and calls the save event once.
    QString prefix;
    dialogs.ExpectModal("TfrmMetaSourceColumn", [&](QDialog* form) {
        auto* editor = qobject_cast<TTfrmMetaSourceColumn*>(form);
        prefix = editor->MetaSource()->DataSetPrefix();
        KvChild<QLineEdit>(editor, "edtCaption")->setText(QStringLiteral("Другое"));
        KvChild<QPushButton>(KvChild<TKvComPanel>(editor, "ComPanel"), "btnOk")->click();
        return form->result();
    });
    QVERIFY(KvEditMetaSource(*ms));
    QCOMPARE(prefix, QStringLiteral("tmp_"));
    QCOMPARE(ms->Caption(), QStringLiteral("Другое"));
    QCOMPARE(ms->MetaFields().Count(), 6);
    QCOMPARE(saves, 1);
    dialogs.VerifyAllUsed();
}

QTEST_MAIN(TMetaSourceViewsTest)
#include "tst_metasourceviews.moc"
