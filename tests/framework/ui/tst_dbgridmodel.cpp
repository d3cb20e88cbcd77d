// The grid model, its link to the view and its delegate.
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/DatabaseError.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/DBGridDelegate.h"
#include "framework/ui/DBGridLink.h"
#include "framework/ui/DBGridModel.h"
#include "framework/testsupport/ScreenInk.h"
#include "../db/DbFixtures.h"

#include <array>
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

// A back end that serves a large numbered table in packets, as the SQL sets do: only the rows
// asked for are ever made.
class TPagedDataSet : public TDataSet {
public:
    explicit TPagedDataSet(int rows) : FRows(rows) { SetPacketRecords(100); }
    int Fetched = 0;
    QStringList Calls;
    bool ServerGone = false; // a re-read empties the rows, then the server does not answer

protected:
    void InternalRefresh() override
    {
        if (!ServerGone)
            return;
        ClearRecords();
        FNext = 0;
        SetAllFetched(false);
    }
    void InternalOpen() override
    {
        Calls << "open";
        FNext = 0;
        if (FieldDefs().IsEmpty()) {
            FieldDefs().Add("ID", ftAutoInc, 0, true);
            FieldDefs().Add("NAME", ftString, 20);
        }
    }
    int InternalFetch(int count) override
    {
        if (ServerGone)
            throw EDatabaseError("the server does not answer");
        int n = 0;
        while ((count < 0 || n < count) && FNext < FRows) {
            AppendRecordValues({FNext + 1, QStringLiteral("row %1").arg(FNext + 1)});
            ++FNext;
            ++n;
        }
        Fetched += n;
        return n;
    }
    void InternalPost(const TRecordValues& oldRec, TRecordValues& newRec, bool inserted) override
    {
        Calls << QStringLiteral("post %1 %2 %3").arg(inserted).arg(oldRec.value(0).toString(), newRec.value(0).toString());
        if (newRec.value(1).toString() == "refuse")
            throw EDatabaseError("refused by the server");
        if (inserted && newRec.value(0).isNull())
            newRec[0] = 1000000 + ++FGenerated; // a generated key comes back
    }
    void InternalDelete(const TRecordValues& rec) override { Calls << "delete " + rec.value(0).toString(); }
    void InternalClose() override { Calls << "close"; }

private:
    int FRows;
    int FNext = 0;
    int FGenerated = 0;
};

// A grid view over a data set, shown AHeight pixels high.
struct TShownGrid {
    TDataSource Source;
    QTableView View;
    TDBGridModel* Model = new TDBGridModel(&View);
    TDBGridLink Link{&View, Model};
    TShownGrid(TDataSet* ADataSet, int AHeight)
    {
        Source.SetDataSet(ADataSet);
        View.setModel(Model);
        Model->SetDataSource(&Source);
        View.resize(400, AHeight);
        View.show();
    }
};

class TestDBGridModel : public QObject {
    Q_OBJECT
private slots:
    void testerOverEdits()
    {
        auto ds = MakeCanonicalTable();
        TDataSource src;
        src.SetDataSet(ds.get());
        TDBGridModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetDataSource(&src);
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.columnCount(), 5);
        ds->Next();
        ds->Edit();
        ds->FieldByName("NAME")->SetAsString("changed");
        ds->Post();
        ds->Insert();
        QCOMPARE(model.rowCount(), 7);
        ds->FieldByName("ID")->SetAsInteger(9);
        ds->Post();
        ds->Append();
        ds->Cancel();
        QCOMPARE(model.rowCount(), 7);
        ds->Delete();
        ds->SetFilter("ACTIVE");
        ds->SetFiltered(true);
        QCOMPARE(model.rowCount(), 3);
        ds->SetIndexFieldNames("PRICE");
        ds->DisableControls();
        ds->SetFiltered(false);
        QCOMPARE(model.rowCount(), 3); // nothing emitted while disabled
        ds->EnableControls();
        QCOMPARE(model.rowCount(), 6);
        auto* extra = new TStringField(ds.get());
        extra->SetFieldName("CALC");
        extra->SetFieldKind(fkCalculated);
        extra->SetDataSet(ds.get());
        QCOMPARE(model.columnCount(), 6);
        ds->Close();
        QCOMPARE(model.rowCount(), 0);
        ds->Open();
    }

    void fetchesOnDemand()
    {
        TPagedDataSet ds(1000000);
        TDataSource src;
        src.SetDataSet(&ds);
        ds.Open();
        TDBGridModel model;
        model.SetDataSource(&src);
        QCOMPARE(model.rowCount(), 100); // one packet of a million rows
        QCOMPARE(ds.Fetched, 100);
        QVERIFY(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 200);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(ds.Fetched < 2000); // the tester fetches a little, never everything
        QCOMPARE(model.rowCount(), ds.Fetched);
        // Walking past the fetched rows fetches the next packet and the model follows.
        const int fetched = ds.Fetched;
        ds.SetRecNo(fetched);
        ds.Next();
        QCOMPARE(ds.RecNo(), fetched + 1);
        QVERIFY(model.rowCount() >= fetched + 100);
        QCOMPARE(model.rowCount(), ds.Fetched);
        QCOMPARE(model.data(model.index(fetched, 1)).toString(), QStringLiteral("row %1").arg(fetched + 1));
        // Locate fetches until it finds.
        QVERIFY(ds.Locate("ID", 5234));
        QVERIFY(ds.Fetched >= 5300 && ds.Fetched < 10000);
        QCOMPARE(model.rowCount(), ds.Fetched);
        QCOMPARE(model.CursorRow(), 5233);
    }

    // A filter hides only rows that were read: packets that bring no visible row are followed by
    // the next, at opening, while walking and when the view asks for more, until all is read.
    void filterNeverHidesUnreadRows()
    {
        TPagedDataSet ds(1000); // packets of 100
        ds.SetFilter("ID <= 2 OR ID > 950");
        ds.SetFiltered(true);
        ds.Open();
        QCOMPARE(ds.RecordCount(), 2);
        ds.Next();
        ds.Next(); // past the rows read: the next visible one is in the tenth packet
        QVERIFY(!ds.Eof());
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 951);
        // A filter set on an open set that hides every row read so far.
        ds.Close();
        ds.SetFilter("ID > 990");
        ds.Open();
        QVERIFY(!ds.IsEmpty());
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 991);
        ds.Close();
        ds.SetFiltered(false);
        ds.Open();
        ds.SetFilter("ID > 700");
        ds.SetFiltered(true);
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 701);

        // The view asks until its rows fill the screen or all is read.
        ds.Close();
        ds.SetFilter("ID = 3 OR ID > 985");
        ds.Open();
        TShownGrid grid(&ds, 700);
        QVERIFY(QTest::qWaitForWindowExposed(&grid.View));
        TDBGridModel* model = grid.Model;
        QTRY_COMPARE(model->rowCount(), 16);
        QCOMPARE(model->index(15, 1).data().toString(), QStringLiteral("row 1000"));
        const QStringList blank = KvCellsWithoutInk(&grid.View);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join("; ")));
    }

    // A re-read that fails after the back end let its rows go leaves a grid of the rows that are
    // left (none), not of blank lines where the old rows stood.
    void failedRefreshLeavesNoBlankRows()
    {
        TPagedDataSet ds(40);
        ds.Open();
        TShownGrid grid(&ds, 300);
        QVERIFY(QTest::qWaitForWindowExposed(&grid.View));
        TDBGridModel* model = grid.Model;
        QTRY_COMPARE(model->rowCount(), 40);
        ds.Last();
        ds.ServerGone = true;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Refresh());
        QCOMPARE(ds.RecordCount(), 0);
        QVERIFY(ds.IsEmpty());
        QVERIFY(ds.Eof());
        QTRY_COMPARE(model->rowCount(), 0);
        // Once the server answers again the same refresh brings the rows back.
        ds.ServerGone = false;
        ds.Refresh();
        QTRY_COMPARE(model->rowCount(), 40);
    }

    void backEndHooks()
    {
        TPagedDataSet ds(250);
        ds.Open();
        ds.Last();
        QCOMPARE(ds.RecordCount(), 250);
        ds.Append();
        ds.FieldByName("NAME")->SetAsString("new");
        ds.Post();
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 1000001); // the hook's key is stored
        ds.First();
        ds.Edit();
        ds.FieldByName("NAME")->SetAsString("refuse");
        KV_EXPECT_THROW(ds.Post(), EDatabaseError, "refused by the server");
        QCOMPARE(ds.State(), dsEdit);
        QCOMPARE(ds.FieldByName("NAME")->AsString(), QStringLiteral("refuse"));
        ds.FieldByName("NAME")->SetAsString("fine");
        ds.Post();
        ds.Delete();
        ds.Close();
        QCOMPARE(ds.Calls, QStringList({"open", "post 1  ", "post 0 1 1", "post 0 1 1", "delete 1", "close"}));
        ds.Open(); // re-opens from the first packet
        QCOMPARE(ds.RecordCount(), 100);
    }

    void cellsAndHeaders()
    {
        auto ds = MakeCanonicalTable();
        TDataSource src;
        src.SetDataSet(ds.get());
        TDBGridModel model;
        model.SetDataSource(&src);
        model.Columns().Add("NAME", "Имя", 12);
        model.Columns().Add("PRICE");
        model.Columns().Add("MISSING");
        model.Columns()[2].SetVisible(false);
        model.ColumnsChanged();
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Имя"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("PRICE"));
        ds->FieldByName("PRICE")->SetDisplayFormat("0.00");
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("2,50"));
        QCOMPARE(model.data(model.index(1, 1), Qt::EditRole).toString(), QStringLiteral("2,5"));
        QCOMPARE(model.data(model.index(3, 0)).toString(), QString());
        QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        ds->FieldByName("NAME")->OnGetText = [](TField* f, QString& text, bool) { text = "<" + f->AsString() + ">"; };
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("<Ёлка>"));
        model.OnGetCellStyle = [](int row, TField*, TCellStyle& style) {
            if (row == 1)
                style.Background = Qt::yellow;
        };
        QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        QVERIFY(!model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
        {
            // A view reads a cell's roles in one batch: the same answers, with one style call per cell
            // (colouring rules run once, not once per style role).
            int styleCalls = 0;
            model.OnGetCellStyle = [&styleCalls](int row, TField*, TCellStyle& style) {
                ++styleCalls;
                if (row == 1) {
                    style.Background = Qt::yellow;
                    style.Foreground = Qt::red;
                    style.Font = QFont(QStringLiteral("DejaVu Sans"), 14);
                }
            };
            for (int row : {0, 1}) {
                const QModelIndex cell = model.index(row, 0);
                std::array<QModelRoleData, 5> roles{QModelRoleData(Qt::FontRole), QModelRoleData(Qt::DisplayRole),
                                                    QModelRoleData(Qt::ForegroundRole),
                                                    QModelRoleData(Qt::TextAlignmentRole),
                                                    QModelRoleData(Qt::BackgroundRole)};
                styleCalls = 0;
                model.multiData(cell, roles);
                QCOMPARE(styleCalls, 1);
                for (const QModelRoleData& r : roles)
                    QCOMPARE(r.data(), model.data(cell, r.role()));
            }
        }
        model.OnGetCellStyle = nullptr;
        // The current row's marker follows the state.
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("▶"));
        QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QString());
        ds->Edit();
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("✎"));
        ds->Cancel();
        ds->Insert();
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("*"));
        QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QString());
        ds->Cancel();
        QFont font("DejaVu Sans", 10);
        QCOMPARE(GridCharsToPixels(12, font), 12 * QFontMetrics(font).horizontalAdvance('0') + 4);
    }

    // What the view paints: every cell with a text holds ink, the current (selected) row too, and
    // the empty cells of the Null row hold none.
    void cellsArePainted()
    {
        auto ds = MakeCanonicalTable();
        TDataSource src;
        src.SetDataSet(ds.get());
        QTableView view;
        auto* model = new TDBGridModel(&view);
        view.setModel(model);
        view.setItemDelegate(new TDBGridDelegate(model, &view));
        TDBGridLink link(&view, model);
        model->SetDataSource(&src);
        ds->FieldByName("PRICE")->SetDisplayFormat("#,##0.00");
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ds->Next(); // a selected row paints its text too
        QImage shot;
        const QStringList blank = KvCellsWithoutInk(&view, &shot);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join("; ")));
        // The Null row's cells are empty on the screen as well.
        const QModelIndex nullName = model->index(3, 1);
        QCOMPARE(nullName.data().toString(), QString());
        QCOMPARE(KvInkPixels(shot, view.visualRect(nullName).adjusted(1, 1, -1, -1)), 0);
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("10,50"));
    }

    void editingThroughTheModel()
    {
        auto ds = MakeCanonicalTable();
        TDataSource src;
        src.SetDataSet(ds.get());
        TDBGridModel model;
        model.SetDataSource(&src);
        model.Columns().Add("NAME");
        model.Columns().Add("ID").SetReadOnly(true);
        QVERIFY(model.flags(model.index(2, 0)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(2, 1)) & Qt::ItemIsEditable));
        QVERIFY(model.setData(model.index(2, 0), "Ель"));
        QCOMPARE(ds->RecNo(), 3);
        QCOMPARE(ds->State(), dsEdit);
        ds->Post();
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("Ель"));
        src.SetAutoEdit(false);
        QVERIFY(!(model.flags(model.index(2, 0)) & Qt::ItemIsEditable));
        src.SetAutoEdit(true);
        ds->SetReadOnly(true);
        QVERIFY(!model.setData(model.index(2, 0), "x"));
    }

    void viewFollowsCursorAndBack()
    {
        auto ds = MakeCanonicalTable();
        ds->FieldByName("NAME")->SetRequired(true);
        TDataSource src;
        src.SetDataSet(ds.get());
        TDBGridModel model;
        model.SetDataSource(&src);
        QTableView view;
        TDBGridLink link(&view, &model);
        view.show();
        QCOMPARE(view.currentIndex().row(), 0);
        ds->SetRecNo(4);
        QCOMPARE(view.currentIndex().row(), 3);
        view.setCurrentIndex(model.index(1, 0)); // a click moves the cursor
        QCOMPARE(ds->RecNo(), 2);
        // A failed post on leaving the row: shown, and the view returns to the cursor's row.
        QStringList errors;
        SetDataLinkErrorHandler([&](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        ds->Edit();
        ds->FieldByName("NAME")->Clear();
        view.setCurrentIndex(model.index(4, 0));
        SetDataLinkErrorHandler(nullptr);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains("NAME"));
        QCOMPARE(ds->State(), dsEdit);
        QCOMPARE(view.currentIndex().row(), 1);
        // Esc cancels, Ins inserts.
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(ds->State(), dsBrowse);
        QTest::keyClick(&view, Qt::Key_Insert);
        QCOMPARE(ds->State(), dsInsert);
        QCOMPARE(model.rowCount(), 7);
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(model.rowCount(), 6);
    }

    // A walk through the rows from code while a cell editor stands open (the grid edits on
    // entering a cell): each row is visited once and nothing is edited, as long as the editor's
    // text was not changed.
    void walkPastAnOpenEditor()
    {
        auto ds = MakeCanonicalTable();
        TDataSource src;
        src.SetDataSet(ds.get());
        TDBGridModel model;
        model.SetDataSource(&src);
        model.Columns().Add("NAME");
        QTableView view;
        view.setEditTriggers(QAbstractItemView::AllEditTriggers);
        TDBGridLink link(&view, &model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        ds->SetRecNo(2);
        QVERIFY(!view.viewport()->findChildren<QLineEdit*>().isEmpty()); // the editor of the current cell
        QStringList names;
        for (ds->First(); !ds->Eof(); ds->Next())
            names << ds->FieldByName("NAME")->AsString();
        QCOMPARE(names, QStringList({"Alpha", "beta", "Ёлка", "", "Альфа", "ALPHA beta"}));
        QCOMPARE(ds->State(), dsBrowse);
        QCOMPARE(ds->ChangeCount(), 0);

        // Text typed into the editor goes into the editor's own row before code moves the cursor.
        ds->SetRecNo(2);
        auto editors = view.viewport()->findChildren<QLineEdit*>();
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : editors)
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Gamma"));
        names.clear();
        for (ds->First(); !ds->Eof(); ds->Next())
            names << ds->FieldByName("NAME")->AsString();
        QCOMPARE(names, QStringList({"Alpha", "Gamma", "Ёлка", "", "Альфа", "ALPHA beta"}));
        QCOMPARE(ds->State(), dsBrowse);
        QCOMPARE(ds->ChangeCount(), 1);
    }

    void dataSetDestroyedUnderTheGrid()
    {
        auto* ds = MakeCanonicalTable().release();
        TDataSource src;
        src.SetDataSet(ds);
        TDBGridModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetDataSource(&src);
        QCOMPARE(model.rowCount(), 6);
        delete ds;
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!src.DataSet());
    }

    // A source given another open data set: the grid shows that set's fields and rows, with or
    // without columns of its own, the hidden field left out.
    void sourceSwitchedBetweenOpenSets()
    {
        auto first = MakeCanonicalTable();
        TClientDataSet second;
        second.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        second.FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
        second.FieldDefs().Add(QStringLiteral("ENABLE"), ftInteger);
        second.CreateDataSet();
        second.AppendRecord({2, QStringLiteral("Наблюдатель"), 1});
        second.First();
        second.FieldByName(QStringLiteral("ENABLE"))->SetVisible(false);
        for (const bool columns : {false, true}) {
            TDataSource src;
            src.SetDataSet(first.get());
            TDBGridModel model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            model.SetDataSource(&src);
            if (columns) {
                model.Columns().Add("ID");
                model.Columns().Add("NAME");
                model.ColumnsChanged();
            }
            QCOMPARE(model.rowCount(), 6);
            src.SetDataSet(&second);
            QCOMPARE(model.rowCount(), 1);
            QCOMPARE(model.columnCount(), 2);
            QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("2"));
            QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Наблюдатель"));
            src.SetDataSet(first.get());
            QCOMPARE(model.rowCount(), 6);
            QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Alpha"));
        }
    }

    // A source rebuilding its data (the set closed, replaced by another, reopened and relabelled)
    // reaches the view as one reset, also when the rebuilds nest, a grid joins in the middle or
    // an exception ends one.
    void sourceRebuildIsOneReset()
    {
        auto first = MakeCanonicalTable();
        TDataSource src;
        src.SetDataSet(first.get());
        TDBGridModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetDataSource(&src);
        QTableView view;
        view.setModel(&model);
        TDBGridLink link(&view, &model);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        TPagedDataSet second(1000);
        TDBGridModel joining;
        {
            src.BeginUpdate();
            src.BeginUpdate();
            first->Close();
            src.SetDataSet(&second);
            second.Open();
            second.FieldByName("NAME")->SetDisplayLabel(QStringLiteral("Имя"));
            second.FieldByName("NAME")->SetDisplayWidth(12);
            joining.SetDataSource(&src);
            src.EndUpdate();
            QCOMPARE(resets.count(), 0);
            QCOMPARE(model.rowCount(), 0); // nothing shown while held
            QVERIFY(!model.data(model.index(0, 0)).isValid());
            src.EndUpdate();
        }
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.rowCount(), 100);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Имя"));
        QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("row 3"));
        QCOMPARE(view.horizontalHeader()->count(), 2);
        QCOMPARE(joining.rowCount(), 100);
        QCOMPARE(view.currentIndex().row(), 0);
        // Rows fetched and cursor moves reach the view again.
        second.MoveBy(150);
        QCOMPARE(model.rowCount(), second.ViewRowCount());
        QVERIFY(model.rowCount() >= 200);
        QCOMPARE(view.currentIndex().row(), 150);

        // An exception inside a rebuild still ends it.
        resets.clear();
        try {
            const TDataSourceUpdate update(&src);
            second.Close();
            throw EDatabaseError("lost");
        } catch (const EDatabaseError&) {
        }
        QVERIFY(!src.Updating());
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.columnCount(), 0);
        second.Open();
        QCOMPARE(model.rowCount(), 100);

        // A grid leaving a source in the middle of a rebuild shows its new source at once; a
        // source destroyed in one releases its grids.
        auto third = MakeCanonicalTable();
        TDataSource other;
        other.SetDataSet(third.get());
        src.BeginUpdate();
        joining.SetDataSource(&other);
        QCOMPARE(joining.rowCount(), 6);
        auto* doomed = new TDataSource;
        doomed->SetDataSet(third.get());
        TDBGridModel orphan;
        orphan.SetDataSource(doomed);
        doomed->BeginUpdate();
        QCOMPARE(orphan.rowCount(), 0);
        delete doomed;
        QCOMPARE(orphan.columnCount(), 0);
        src.EndUpdate();
        QCOMPARE(model.rowCount(), 100);
    }

    void delegateEditors()
    {
        auto ds = MakeCanonicalTable();
        TDataSource src;
        src.SetDataSet(ds.get());
        TDBGridModel model;
        model.SetDataSource(&src);
        model.Columns().Add("NAME").SetPickList({"один", "два"});
        model.Columns().Add("PRICE").SetButtonStyle(cbsEllipsis);
        TDBGridDelegate delegate(&model);
        int clicked = -1;
        delegate.OnEditButtonClick = [&](const TColumn& c, int row) {
            QCOMPARE(c.FieldName(), QStringLiteral("PRICE"));
            clicked = row;
        };
        QWidget parent;
        QWidget* combo = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0));
        QVERIFY(qobject_cast<QComboBox*>(combo));
        QCOMPARE(qobject_cast<QComboBox*>(combo)->count(), 2);
        delegate.setEditorData(combo, model.index(0, 0));
        qobject_cast<QComboBox*>(combo)->setCurrentText("два");
        delegate.setModelData(combo, &model, model.index(0, 0));
        QCOMPARE(ds->FieldByName("NAME")->AsString(), QStringLiteral("два"));
        QWidget* ellipsis = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 1));
        ellipsis->findChild<QToolButton*>("ellipsis")->click();
        QCOMPARE(clicked, 0);
    }
};

QTEST_MAIN(TestDBGridModel)
#include "tst_dbgridmodel.moc"
