// The user filter over a real meta source (SQLite through BDE): the tags and cells of a TABLE
// source, the typed filter with an apostrophe, a reference cell chosen in the source's choice
// list, the condition of a query placed before GROUP BY and re-opened, and cancelled windows.
#include "MetaSourceFixture.h"
#include "data/KvMetaFilter.h"
#include "data/KvMetaFilterSource.h"
#include "data/KvMetaSourceSQL.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "framework/db/Field.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/DBGridModel.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

const QString kFilterForm = QStringLiteral("frmKvMetaFilter");

TKvFilterCell* CellOf(QDialog* form, const QString& caption)
{
    for (TKvFilterCell* cell : form->findChildren<TKvFilterCell*>())
        if (cell->Caption() == caption)
            return cell;
    return nullptr;
}

void TypeInto(QDialog* form, const QString& caption, const QString& text)
{
    TKvFilterCell* cell = CellOf(form, caption);
    QVERIFY2(cell, qPrintable(caption));
    QLineEdit* edit = cell->ComboEdit()->DBEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QStringList Captions(QDialog* form)
{
    QStringList result;
    for (TKvFilterCell* cell : form->findChildren<TKvFilterCell*>())
        result << cell->Caption();
    return result;
}

QStringList Column(TDataSet* ds, const QString& field)
{
    QStringList values;
    for (ds->First(); !ds->Eof(); ds->Next())
        values << ds->FieldByName(field)->AsString();
    return values;
}

// Runs the button of the view's container with that caption.
int Press(QDialog* form, const QString& caption)
{
    for (QAction* a : form->actions())
        if (a->text().remove(QLatin1Char('&')).trimmed() == caption) {
            a->trigger();
            return form->result();
        }
    return mrNone;
}

} // namespace

class TMetaFilterSourceTest : public QObject {
    Q_OBJECT
private slots:
    void tableSource();
    void referenceCellChosenInTheList();
    void queryConditionBeforeGroupBy();
};

void TMetaFilterSourceTest::tableSource()
{
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    DefineOrdersTable(*ms);
    ms->SetFilter(QStringLiteral("ID < 100"));
    QVERIFY(ms->Prepare());
    TDataSet* main = ms->DataSet();
    QCOMPARE(main->Filter(), QStringLiteral("ID < 100"));

    TKvMetaFilterSource adapter(ms);
    QCOMPARE(adapter.FilterDataType(), QStringLiteral("TABLE"));
    QString sql;
    QVERIFY(adapter.GetFilterSQL(sql)); // BDE has a live text, unused by TABLE sources
    TKvMetaFilter filter;
    filter.SetMetaSource(&adapter);
    filter.Prepare();
    QStringList tags;
    for (int i = 0; i < filter.FilterDataSet()->FieldCount(); ++i)
        tags << filter.FilterDataSet()->Fields(i)->FieldName() + QLatin1Char('=')
                    + QString::number(filter.FilterDataSet()->Fields(i)->Tag());
    tags.sort();
    QCOMPARE(tags, (QStringList{"CUSTNAME=300", "CUST_ID=100", "ID=100", "NAME=100", "PRICE=100", "QTY=100"}));

    TTestDialogService dialogs;
    QStringList captions;
    dialogs.ExpectModal(kFilterForm, [&](QDialog* form) {
        captions = Captions(form);
        TypeInto(form, QStringLiteral("Количество"), QStringLiteral("5"));
        TypeInto(form, QStringLiteral("Имя"), QStringLiteral("O'Neil"));
        return int(mrOk);
    });
    QVERIFY(filter.SetFilter());
    QCOMPARE(captions, (QStringList{"Номер", "Количество", "Имя", "Цена", "Клиент"}));
    QCOMPARE(main->Filter(), QStringLiteral("ID < 100 AND QTY=5 AND NAME='O''Neil'"));
    QVERIFY(main->Filtered());
    QCOMPARE(Column(main, QStringLiteral("ID")), (QStringList{"1", "4"}));

    // A cancelled window changes neither the filter nor the values.
    dialogs.ExpectModal(kFilterForm, [&](QDialog* form) {
        TypeInto(form, QStringLiteral("Количество"), QStringLiteral("7"));
        return int(mrCancel);
    });
    QVERIFY(!filter.SetFilter());
    QCOMPARE(main->Filter(), QStringLiteral("ID < 100 AND QTY=5 AND NAME='O''Neil'"));
    QCOMPARE(filter.FilterDataSet()->FieldByName(QStringLiteral("QTY"))->AsString(), QStringLiteral("5"));

    // Filtering by a field adds to the values entered before.
    main->First();
    QVERIFY(filter.SetFilterByField(main->FieldByName(QStringLiteral("PRICE"))));
    QCOMPARE(main->Filter(), QStringLiteral("ID < 100 AND QTY=5 AND NAME='O''Neil' AND PRICE=1.5"));
    QCOMPARE(Column(main, QStringLiteral("ID")), QStringList{"1"});

    filter.UnsetFilter();
    QCOMPARE(main->Filter(), QStringLiteral("ID < 100"));
    QCOMPARE(Column(main, QStringLiteral("ID")).size(), 4);
    dialogs.VerifyAllUsed();
}

void TMetaFilterSourceTest::referenceCellChosenInTheList()
{
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    DefineOrdersTable(*ms);
    QVERIFY(ms->Prepare());
    TDataSet* customers = ms->FindDataSetByName(QStringLiteral("CUST"));
    QVERIFY(customers);
    customers->SetFilter(QStringLiteral("ID = 1"));
    customers->SetFiltered(true);

    TKvMetaFilterSource adapter(ms);
    TKvFilterRelation rel = adapter.FilterRelation(QStringLiteral("CUST"));
    QCOMPARE(rel.FromField, QStringLiteral("CUST_ID"));
    QCOMPARE(rel.ToField, QStringLiteral("ID"));
    QVERIFY(rel.FromMainTable);
    QVERIFY(!adapter.FilterRelation(QStringLiteral("ST")).FromMainTable);
    KV_EXPECT_THROW(adapter.FilterRelation(QStringLiteral("NOPE")), EKvException, "Не найдена связь для таблицы");

    TKvMetaFilter filter;
    filter.SetMetaSource(&adapter);
    filter.Prepare();
    TTestDialogService dialogs;
    int rowsOffered = 0;
    dialogs.ExpectModal(kFilterForm, [&](QDialog* form) {
        TKvFilterCell* cell = CellOf(form, QStringLiteral("Клиент"));
        if (!cell)
            return int(mrCancel);
        cell->ComboEdit()->ButtonClick();
        return int(mrOk);
    });
    dialogs.ExpectModal(QStringLiteral("frmKvMetaSourceChoose"), [&](QDialog* form) {
        auto* grid = form->findChild<QTableView*>();
        auto* model = qobject_cast<TDBGridModel*>(grid->model());
        rowsOffered = model->rowCount();
        model->DataSet()->Locate(QStringLiteral("NAME"), QStringLiteral("Петров"));
        return Press(form, QStringLiteral("Выбрать"));
    });
    QVERIFY(filter.SetFilter());
    QCOMPARE(rowsOffered, 3); // the list is shown unfiltered
    QCOMPARE(filter.FilterDataSet()->FieldByName(QStringLiteral("CUST_ID"))->AsInteger(), 2);
    QCOMPARE(filter.FilterDataSet()->FieldByName(QStringLiteral("CUSTNAME"))->AsString(), QStringLiteral("Петров"));
    // The reference table has its own filter back.
    QCOMPARE(customers->Filter(), QStringLiteral("ID = 1"));
    QVERIFY(customers->Filtered());
    QCOMPARE(ms->DataSet()->Filter(), QStringLiteral("CUST_ID=2"));
    QCOMPARE(Column(ms->DataSet(), QStringLiteral("ID")), QStringList{"3"});
    dialogs.VerifyAllUsed();
}

void TMetaFilterSourceTest::queryConditionBeforeGroupBy()
{
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    TKvMetaData& md = *ms->MetaData();
    md.DataTechnology = dtBDE;
    md.DataType = dtQuery;
    md.DataBaseName = QStringLiteral("MAIN");
    md.SQL.SetText(QStringLiteral("SELECT O.ID AS ID, O.QTY AS QTY, O.NAME AS NAME, COUNT(*) AS CNT\n"
                                  "FROM ORDERS O WHERE O.ID > 0\nGROUP BY O.ID, O.QTY, O.NAME\nORDER BY O.ID"));
    md.MetaFields.AddMetaField(QStringLiteral("NAME"), QStringLiteral("Имя"), QString(), QString(), QString());
    md.MetaFields.AddMetaField(QStringLiteral("QTY"), QStringLiteral("Количество"), QString(), QString(), QString());
    QVERIFY(ms->Prepare());
    TKvMetaFilterSource adapter(ms);
    TKvMetaFilter filter;
    filter.SetMetaSource(&adapter);
    filter.Prepare();
    QCOMPARE(filter.FilterDataSet()->FieldByName(QStringLiteral("CNT"))->Tag(), qint64(KvFilterTagComputedColumn));

    TTestDialogService dialogs;
    QStringList captions;
    dialogs.ExpectModal(kFilterForm, [&](QDialog* form) {
        captions = Captions(form);
        TypeInto(form, QStringLiteral("Количество"), QStringLiteral("5"));
        TypeInto(form, QStringLiteral("Имя"), QStringLiteral("O'Neil"));
        return int(mrOk);
    });
    QVERIFY(filter.SetFilter());
    QVERIFY(!captions.contains(QStringLiteral("CNT")));
    const QString sql = ms->SQLPart().GetQuerySQL(ms->DataSet());
    QVERIFY2(sql.contains(QStringLiteral("/* INSERT USERFILTER BEGIN */ AND O.QTY = :KV_USERFILTER_1 "
                                         "AND O.NAME = :KV_USERFILTER_2  /* INSERT USERFILTER END */ GROUP BY")),
             qPrintable(sql));
    ms->DataSet()->Open();
    QCOMPARE(Column(ms->DataSet(), QStringLiteral("ID")), (QStringList{"1", "4"}));
    // The values stay with the query when it is read again.
    ms->RefreshWithBookmark();
    QCOMPARE(Column(ms->DataSet(), QStringLiteral("ID")), (QStringList{"1", "4"}));

    // A cancelled window leaves the text as it was.
    dialogs.ExpectModal(kFilterForm, [](QDialog*) { return int(mrCancel); });
    QVERIFY(!filter.SetFilter());
    QCOMPARE(ms->SQLPart().GetQuerySQL(ms->DataSet()), sql);

    // Unsetting leaves the tags with nothing between them.
    filter.UnsetFilter();
    QVERIFY(ms->SQLPart().GetQuerySQL(ms->DataSet())
                .contains(QStringLiteral("/* INSERT USERFILTER BEGIN */ /* INSERT USERFILTER END */")));
    ms->DataSet()->Open();
    QCOMPARE(Column(ms->DataSet(), QStringLiteral("ID")).size(), 4);
    dialogs.VerifyAllUsed();
}

QTEST_MAIN(TMetaFilterSourceTest)
#include "tst_metafiltersource.moc"
