// The user filter over a small source: the field tags and the cells they give, the filter of a
// TABLE source typed into the window, the condition between the tags of a query (placed before
// GROUP BY, replaced, emptied), filtering by a field, and a cancelled window that changes nothing.
#include "data/KvMetaFilter.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "framework/core/Application.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <QApplication>
#include <QPushButton>
#include <QLabel>
#include <QtTest>

namespace {

// The meta source's side: a main data set, an optional query text and the user filter set.
class TFakeSource : public IKvMetaFilterSource {
public:
    explicit TFakeSource(bool withTimes = false)
    {
        Main.FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
        Main.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
        Main.FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
        Main.FieldDefs().Add(QStringLiteral("WHEN"), ftDate);
        Main.FieldDefs().Add(QStringLiteral("TOTAL"), ftFloat);
        Main.FieldDefs().Add(QStringLiteral("NOTE"), ftMemo);
        Main.FieldDefs().Add(QStringLiteral("PIC"), ftBlob);
        Main.FieldDefs().Add(QStringLiteral("REMARK"), ftString, 40);
        Main.FieldDefs().Add(QStringLiteral("HIDDEN"), ftInteger);
        if (withTimes) {
            Main.FieldDefs().Add(QStringLiteral("AT"), ftTime);
            Main.FieldDefs().Add(QStringLiteral("STAMP"), ftTimeStamp);
        }
        Main.CreateDataSet();
        Main.FieldByName(QStringLiteral("HIDDEN"))->SetVisible(false);
        Main.FieldByName(QStringLiteral("QTY"))->SetDisplayLabel(QStringLiteral("Количество"));
        Main.Append();
        Main.FieldByName(QStringLiteral("QTY"))->SetAsInteger(3);
        Main.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Гвозди"));
        Main.FieldByName(QStringLiteral("TOTAL"))->SetAsFloat(6);
        Main.Post();
    }
    QString FilterDataType() const override { return DataType; }
    TDataSet* FilterMainDataSet() const override { return const_cast<TClientDataSet*>(&Main); }
    TDataSet* FilterEditDataSet() const override { return nullptr; }
    bool FilterMetaField(const QString& ASolidName, QString& AMetaName, QString& ASwitches) const override
    {
        AMetaName = ASolidName;
        ASwitches = ASolidName == QLatin1String("REMARK") ? QStringLiteral("MEMO") : QString();
        return true;
    }
    void SetFilterUserFilter(const QString& AFilter) override { UserFilters << AFilter; }
    bool GetFilterSQL(QString& AText) const override
    {
        AText = SQL;
        return DataType != QLatin1String("TABLE");
    }
    void SetFilterSQL(const QString& AText, const TKvBoundValues& AValues) override
    {
        SQL = AText;
        Values.clear();
        for (const TKvBoundValue& v : AValues)
            Values.insert(v.Name, v.Value);
    }
    TKvFilterRelation FilterRelation(const QString&) const override { return {}; }
    bool ChooseFilterReference(const QString&, const QVariant&, QVariant&, QVariant&) override { return false; }

    QString DataType = QStringLiteral("TABLE");
    QString SQL;
    QStringList UserFilters;
    QMap<QString, QVariant> Values; // the query's parameters by name
    TClientDataSet Main;
};

// The window's cells by caption; types the given texts and answers with result.
std::function<int(QDialog*)> Type(const QMap<QString, QString>& texts, int result, QStringList* captions = nullptr)
{
    return [=](QDialog* form) {
        if (form->windowTitle() != QStringLiteral("Фильтрация"))
            return int(mrNone);
        for (TKvFilterCell* cell : form->findChildren<TKvFilterCell*>()) {
            if (captions)
                *captions << cell->Caption();
            if (texts.contains(cell->Caption())) {
                QLineEdit* edit = cell->ComboEdit()->DBEdit();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, texts.value(cell->Caption()));
            }
        }
        return result;
    };
}

const QString Form = QStringLiteral("frmKvMetaFilter");

} // namespace

class TMetaFilterTest : public QObject {
    Q_OBJECT
private slots:
    void tagsAndCells_data();
    void tagsAndCells();
    void tableSourceFilterText();
    void userFiltersByKeys();
    void queryConditionBetweenTags();
    void cancelChangesNothing();
    void filterByField();
    void timesAreBound();
    void withoutSource();
    void plainFieldsGetAPlainEdit();
    void cellsAsLaidOut();
};

void TMetaFilterTest::tagsAndCells_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("captions");
    const QStringList all{QStringLiteral("Количество"), QStringLiteral("NAME"), QStringLiteral("PRICE"),
                          QStringLiteral("WHEN"), QStringLiteral("TOTAL")};
    // QTY NAME PRICE WHEN TOTAL NOTE PIC REMARK HIDDEN
    QTest::newRow("table") << QStringLiteral("TABLE") << QString()
                           << QStringList{"0", "0", "0", "0", "0", "400", "400", "400", "0"} << all;
    QTest::newRow("query with a computed column")
        << QStringLiteral("QUERY")
        << QStringLiteral("SELECT G.QTY, G.NAME, G.PRICE, G.WHEN, G.QTY * G.PRICE AS TOTAL, G.NOTE, G.PIC, "
                          "G.REMARK, G.HIDDEN FROM GOODS G WHERE G.ID > 0")
        << QStringList{"0", "0", "0", "0", "500", "400", "400", "400", "0"} << all.mid(0, 4);
    QTest::newRow("querytable keeps computed columns")
        << QStringLiteral("QUERYTABLE") << QStringLiteral("SELECT QTY, NAME, QTY * PRICE AS TOTAL FROM GOODS")
        << QStringList{"0", "0", "0", "0", "0", "400", "400", "400", "0"} << all;
}

void TMetaFilterTest::tagsAndCells()
{
    QFETCH(QString, dataType);
    QFETCH(QString, sql);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, captions);
    TFakeSource src;
    src.DataType = dataType;
    src.SQL = sql;
    TKvMetaFilter filter;
    filter.SetMetaSource(&src);
    filter.Prepare();
    QStringList seen;
    for (int i = 0; i < filter.FilterDataSet()->FieldCount(); ++i)
        seen << QString::number(filter.FilterDataSet()->Fields(i)->Tag());
    QCOMPARE(seen, tags);
    QCOMPARE(filter.FilterDataSet()->RecordCount(), 1);

    TTestDialogService dialogs;
    QStringList shown;
    dialogs.ExpectModal(Form, Type({}, mrCancel, &shown));
    QVERIFY(!filter.SetFilter());
    QCOMPARE(shown, captions);
    QCOMPARE(filter.Form()->windowTitle(), QStringLiteral("Фильтрация"));
}

void TMetaFilterTest::tableSourceFilterText()
{
    TFakeSource src;
    src.Main.SetFilter(QStringLiteral("QTY>0"));
    src.Main.SetFiltered(true);
    TKvMetaFilter filter;
    filter.SetMetaSource(&src);
    filter.Prepare();
    TTestDialogService dialogs;
    dialogs.ExpectModal(Form, Type({{QStringLiteral("Количество"), QStringLiteral("5")},
                                    {QStringLiteral("NAME"), QStringLiteral("O'Neil")},
                                    {QStringLiteral("PRICE"), QStringLiteral("1,5")}},
                                   mrOk));
    QVERIFY(filter.SetFilter());
    QVERIFY(filter.Filtered());
    QCOMPARE(src.UserFilters, QStringList{QStringLiteral("QTY=5 AND NAME='O''Neil' AND PRICE=1.5")});
    QCOMPARE(filter.ColumnTitleColor(QStringLiteral("NAME"), clBlack, clRed), clRed);
    QCOMPARE(filter.ColumnTitleColor(QStringLiteral("WHEN"), clBlack, clRed), clBlack);

    // The window opens with the last values; "Очистить" empties them, and an empty filter gives
    // the data set back its own filter.
    src.Main.SetFilter(QStringLiteral("QTY>100"));
    dialogs.ExpectModal(Form, [&](QDialog* form) {
        const auto cells = form->findChildren<TKvFilterCell*>();
        if (cells.first()->ComboEdit()->DBEdit()->text() != QLatin1String("5"))
            return int(mrCancel);
        filter.ClearFieldValues();
        return int(mrOk);
    });
    QVERIFY(filter.SetFilter());
    QCOMPARE(src.UserFilters.size(), 1);
    QCOMPARE(src.Main.Filter(), QStringLiteral("QTY>0"));
    QVERIFY(src.Main.Filtered());
    dialogs.VerifyAllUsed();
}

// The window as the user works it: the focus on the first cell when it opens, a value typed
// and Enter (OK is the default button); opened again it shows the value, "Очистить" empties the
// cells and Esc keeps the filter; "Очистить" and "Ок" give the data set its own filter back.
void TMetaFilterTest::userFiltersByKeys()
{
    TFakeSource src;
    src.Main.SetFilter(QStringLiteral("QTY>0"));
    src.Main.SetFiltered(true);
    TKvMetaFilter filter;
    filter.SetMetaSource(&src);
    filter.Prepare();
    TTestDialogService dialogs;
    auto shown = [](QDialog* form) {
        form->show();
        form->activateWindow();
        return QTest::qWaitForWindowActive(form);
    };
    auto firstEdit = [](QDialog* form) { return form->findChildren<TKvFilterCell*>().first()->ComboEdit()->DBEdit(); };
    QString focusOnOpen;
    dialogs.ExpectModal(Form, [&](QDialog* form) {
        if (!shown(form))
            return int(mrNone);
        focusOnOpen = QApplication::focusWidget() == firstEdit(form) ? QStringLiteral("first") : QStringLiteral("other");
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return form->result();
    });
    QVERIFY(filter.SetFilter());
    QCOMPARE(focusOnOpen, QStringLiteral("first"));
    QCOMPARE(src.UserFilters, QStringList{QStringLiteral("QTY=5")});

    QString shownValue, afterClear;
    dialogs.ExpectModal(Form, [&](QDialog* form) {
        if (!shown(form))
            return int(mrNone);
        shownValue = firstEdit(form)->text();
        QTest::mouseClick(KvChild<QPushButton>(form, "btnAll"), Qt::LeftButton);
        afterClear = firstEdit(form)->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return form->result();
    });
    QVERIFY(!filter.SetFilter());
    QCOMPARE(shownValue, QStringLiteral("5"));
    QCOMPARE(afterClear, QString());
    QCOMPARE(src.UserFilters, QStringList{QStringLiteral("QTY=5")});
    QCOMPARE(filter.ColumnTitleColor(QStringLiteral("QTY"), clBlack, clRed), clRed);

    dialogs.ExpectModal(Form, [&](QDialog* form) {
        if (!shown(form))
            return int(mrNone);
        shownValue = firstEdit(form)->text();
        QTest::mouseClick(KvChild<QPushButton>(form, "btnAll"), Qt::LeftButton);
        QTest::mouseClick(KvChild<QPushButton>(form, "btnOk"), Qt::LeftButton);
        return form->result();
    });
    QVERIFY(filter.SetFilter());
    QCOMPARE(shownValue, QStringLiteral("5")); // Esc kept the values
    QCOMPARE(src.UserFilters.size(), 1);
    QCOMPARE(src.Main.Filter(), QStringLiteral("QTY>0"));
    QVERIFY(src.Main.Filtered());
    dialogs.VerifyAllUsed();
}

void TMetaFilterTest::queryConditionBetweenTags()
{
    TFakeSource src;
    src.DataType = QStringLiteral("QUERY");
    src.SQL = QStringLiteral("SELECT G.QTY AS QTY, G.NAME AS NAME, G.PRICE AS PRICE, G.WHEN AS WHEN, "
                             "G.QTY * G.PRICE AS TOTAL FROM GOODS G WHERE G.ID > 0 GROUP BY G.QTY, G.NAME, G.PRICE, G.WHEN ORDER BY G.NAME");
    TKvMetaFilter filter;
    filter.SetMetaSource(&src);
    filter.Prepare();
    TTestDialogService dialogs;
    dialogs.ExpectModal(Form, Type({{QStringLiteral("NAME"), QStringLiteral("O'Neil")},
                                    {QStringLiteral("PRICE"), QStringLiteral("1,5")},
                                    {QStringLiteral("WHEN"), QStringLiteral("08.03.2026")}},
                                   mrOk));
    QVERIFY(filter.SetFilter());
    QCOMPARE(src.SQL, QStringLiteral("SELECT G.QTY AS QTY, G.NAME AS NAME, G.PRICE AS PRICE, G.WHEN AS WHEN, "
                                     "G.QTY * G.PRICE AS TOTAL FROM GOODS G WHERE G.ID > 0 /* INSERT USERFILTER BEGIN */ "
                                     "AND G.NAME = :KV_USERFILTER_1 AND G.PRICE = :KV_USERFILTER_2 AND G.WHEN = :KV_USERFILTER_3  "
                                     "/* INSERT USERFILTER END */ GROUP BY G.QTY, G.NAME, G.PRICE, G.WHEN ORDER BY G.NAME"));
    // The values go with it, typed as their fields: a text, a number and a date.
    QCOMPARE(src.Values.value(QStringLiteral("KV_USERFILTER_1")), QVariant(QStringLiteral("O'Neil")));
    QCOMPARE(src.Values.value(QStringLiteral("KV_USERFILTER_2")), QVariant(1.5));
    QCOMPARE(src.Values.value(QStringLiteral("KV_USERFILTER_3")), QVariant(QDate(2026, 3, 8)));
    // A second filter replaces the condition between the tags.
    dialogs.ExpectModal(Form, Type({{QStringLiteral("NAME"), QString()}, {QStringLiteral("PRICE"), QString()},
                                    {QStringLiteral("WHEN"), QString()}, {QStringLiteral("Количество"), QStringLiteral("5")}},
                                   mrOk));
    QVERIFY(filter.SetFilter());
    QVERIFY2(src.SQL.contains(QStringLiteral("/* INSERT USERFILTER BEGIN */ AND G.QTY = :KV_USERFILTER_0 /* INSERT USERFILTER END */ GROUP BY")),
             qPrintable(src.SQL));
    QCOMPARE(src.Values, (QMap<QString, QVariant>{{QStringLiteral("KV_USERFILTER_0"), QVariant(qlonglong(5))}}));
    QCOMPARE(src.SQL.count(QStringLiteral("USERFILTER BEGIN")), 1);
    // Unsetting leaves the tags with nothing between them.
    filter.UnsetFilter();
    QVERIFY2(src.SQL.contains(QStringLiteral("G.ID > 0 /* INSERT USERFILTER BEGIN */ /* INSERT USERFILTER END */ GROUP BY")),
             qPrintable(src.SQL));
    QVERIFY(filter.FilterDataSet()->FieldByName(QStringLiteral("QTY"))->IsNull());
    QVERIFY(src.Values.isEmpty());

    // Without tags the unset only says so.
    src.SQL = QStringLiteral("SELECT QTY FROM GOODS");
    dialogs.ExpectMessage(QStringLiteral("Не найдены теги вставки фильтров в SQL-запрос"));
    QVERIFY(filter.DeleteFilterFromSQL());
    QCOMPARE(src.SQL, QStringLiteral("SELECT QTY FROM GOODS"));
    dialogs.VerifyAllUsed();
}

void TMetaFilterTest::cancelChangesNothing()
{
    for (const QString& type : {QStringLiteral("TABLE"), QStringLiteral("QUERY")}) {
        TFakeSource src;
        src.DataType = type;
        src.SQL = QStringLiteral("SELECT QTY, NAME FROM GOODS WHERE 1=1 ORDER BY NAME");
        src.Main.SetFilter(QStringLiteral("QTY>0"));
        src.Main.SetFiltered(true);
        TKvMetaFilter filter;
        filter.SetMetaSource(&src);
        filter.Prepare();
        TTestDialogService dialogs;
        dialogs.ExpectModal(Form, Type({{QStringLiteral("NAME"), QStringLiteral("X")}}, mrCancel));
        QVERIFY(!filter.SetFilter());
        QVERIFY(!filter.Filtered());
        QCOMPARE(src.UserFilters, QStringList());
        QCOMPARE(src.SQL, QStringLiteral("SELECT QTY, NAME FROM GOODS WHERE 1=1 ORDER BY NAME"));
        QCOMPARE(src.Main.Filter(), QStringLiteral("QTY>0"));
        QVERIFY(filter.FilterDataSet()->FieldByName(QStringLiteral("NAME"))->IsNull());
        QCOMPARE(filter.FilterDataSet()->State(), dsBrowse);
    }
}

void TMetaFilterTest::filterByField()
{
    TFakeSource src;
    src.DataType = QStringLiteral("QUERY");
    src.SQL = QStringLiteral("SELECT QTY, NAME, QTY * PRICE AS TOTAL FROM GOODS WHERE 1=1");
    TKvMetaFilter filter;
    filter.SetMetaSource(&src);
    filter.Prepare();
    QVERIFY(!filter.CheckField(src.Main.FieldByName(QStringLiteral("TOTAL"))));
    QVERIFY(!filter.SetFilterByField(src.Main.FieldByName(QStringLiteral("TOTAL"))));
    QVERIFY(filter.SetFilterByField(src.Main.FieldByName(QStringLiteral("QTY"))));
    QVERIFY(filter.SetFilterByField(src.Main.FieldByName(QStringLiteral("NAME"))));
    QCOMPARE(src.SQL, QStringLiteral("SELECT QTY, NAME, QTY * PRICE AS TOTAL FROM GOODS WHERE 1=1"
                                     "/* INSERT USERFILTER BEGIN */ AND QTY = :KV_USERFILTER_0 AND NAME = :KV_USERFILTER_1 "
                                     "/* INSERT USERFILTER END */ "));
    QCOMPARE(src.Values, (QMap<QString, QVariant>{{QStringLiteral("KV_USERFILTER_0"), QVariant(qlonglong(3))},
                                                  {QStringLiteral("KV_USERFILTER_1"), QVariant(QStringLiteral("Гвозди"))}}));
}

// Times and time stamps go to the query as a time and a date-time, like dates and numbers.
void TMetaFilterTest::timesAreBound()
{
    TFakeSource src(true);
    src.DataType = QStringLiteral("QUERY");
    src.SQL = QStringLiteral("SELECT QTY, AT, STAMP FROM GOODS WHERE 1=1");
    src.Main.Edit();
    src.Main.FieldByName(QStringLiteral("AT"))->SetValue(QDateTime(QDate(1899, 12, 30), QTime(10, 30)));
    src.Main.FieldByName(QStringLiteral("STAMP"))->SetValue(QDateTime(QDate(2026, 3, 8), QTime(9, 15, 5)));
    src.Main.Post();
    TKvMetaFilter filter;
    filter.SetMetaSource(&src);
    filter.Prepare();
    QVERIFY(filter.SetFilterByField(src.Main.FieldByName(QStringLiteral("AT"))));
    QVERIFY(filter.SetFilterByField(src.Main.FieldByName(QStringLiteral("STAMP"))));
    QVERIFY2(src.SQL.contains(QStringLiteral("AND AT = :KV_USERFILTER_9 AND STAMP = :KV_USERFILTER_10 ")), qPrintable(src.SQL));
    QCOMPARE(src.Values.value(QStringLiteral("KV_USERFILTER_9")).toTime(), QTime(10, 30));
    QCOMPARE(src.Values.value(QStringLiteral("KV_USERFILTER_10")).toDateTime(), QDateTime(QDate(2026, 3, 8), QTime(9, 15, 5), Qt::UTC));
}

void TMetaFilterTest::withoutSource()
{
    TTestDialogService dialogs;
    TKvMetaFilter filter;
    dialogs.ExpectMessage(QStringLiteral("Не указан источник для фильтрации"));
    QVERIFY(!filter.SetFilter());
    dialogs.VerifyAllUsed();
}

QTEST_MAIN(TMetaFilterTest)
#include "tst_metafilter.moc"

// A data field's cell is a plain edit as wide as the cell, without a button that would open
// nothing; a date field's cell keeps its calendar button.
void TMetaFilterTest::plainFieldsGetAPlainEdit()
{
    TFakeSource src;
    TKvMetaFilter filter;
    filter.SetMetaSource(&src);
    filter.Prepare();
    TTestDialogService dialogs;
    QMap<QString, bool> button;
    QMap<QString, bool> editFills;
    dialogs.ExpectModal(Form, [&](QDialog* form) {
        form->show();
        QCoreApplication::processEvents();
        for (TKvFilterCell* cell : form->findChildren<TKvFilterCell*>()) {
            TKvDBComboEdit* edit = cell->ComboEdit();
            button[cell->Caption()] = edit->Button()->isVisible();
            editFills[cell->Caption()] = edit->DBEdit()->width() == edit->width();
        }
        return int(mrCancel);
    });
    QVERIFY(!filter.SetFilter());
    QCOMPARE(button.keys(), QStringList({"NAME", "PRICE", "TOTAL", "WHEN", "Количество"}));
    for (const QString& plain : {QStringLiteral("NAME"), QStringLiteral("PRICE"), QStringLiteral("Количество")}) {
        QVERIFY2(!button.value(plain), qPrintable(plain));
        QVERIFY2(editFills.value(plain), qPrintable(plain));
    }
    QVERIFY(button.value(QStringLiteral("WHEN")));
    QVERIFY(!editFills.value(QStringLiteral("WHEN")));
}

// Each cell: its caption at 5, 5, 390 pixels wide, and the value's box 5 pixels under it at the
// left 5, 360 pixels wide.
void TMetaFilterTest::cellsAsLaidOut()
{
    TFakeSource src;
    TKvMetaFilter filter;
    filter.SetMetaSource(&src);
    filter.Prepare();
    TTestDialogService dialogs;
    QList<QRect> labels;
    QList<QRect> edits;
    QList<int> heights;
    dialogs.ExpectModal(Form, [&](QDialog* form) {
        form->show();
        QCoreApplication::processEvents();
        for (TKvFilterCell* cell : form->findChildren<TKvFilterCell*>()) {
            heights << cell->height();
            labels << cell->findChild<QLabel*>()->geometry();
            edits << cell->ComboEdit()->geometry();
        }
        return int(mrCancel);
    });
    QVERIFY(!filter.SetFilter());
    QVERIFY(!labels.isEmpty());
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(heights.at(i), 50);
        QCOMPARE(labels.at(i).topLeft(), QPoint(5, 5));
        QCOMPARE(labels.at(i).width(), 390);
        QCOMPARE(edits.at(i).left(), 5);
        QCOMPARE(edits.at(i).top(), labels.at(i).bottom() + 1 + 5);
        QCOMPARE(edits.at(i).width(), 360);
    }
}
