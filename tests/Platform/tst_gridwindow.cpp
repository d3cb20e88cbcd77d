// The grid window in the running program over real rows, on SQLite (a BDE alias) and on the
// Firebird test server (an IBX connection): a "GridWindow" menu row opens it with its buttons,
// the "AUTO" button runs once, search, sorting, named filters, the user filter by field, marks
// with sums, editing, stored procedures with bound values, drill-down, the layout copies and the
// audit log.
#include "GridWindowFixture.h"

#include <QtTest>

class TestGridWindow : public TGridWindowTest {
    Q_OBJECT

private slots:
    void opensOverRealRows_data() { AddBackendRows(); }
    void opensOverRealRows()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TDataSet* ds = f->DataSet();
        QVERIFY(ds && ds->Active());
        QCOMPARE(Column(ds, "ID"), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
        QVERIFY(qobject_cast<TKvWindowMetaSource*>(f->Source()->AsDataSource()));
        QCOMPARE(f->MetaSource(), dynamic_cast<TKvMetaSource*>(f->Source()->AsDataSource()));
        // The configured buttons, the key field from the meta fields, the "AUTO" button pressed once.
        QVERIFY(KvChild<TKvDBGrid>(f, "Component")->Bill.FindByCodeButton(6));
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->KeyFields(), QStringLiteral("ID"));
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 7);
        QCOMPARE(ds->FieldByName("PRICE")->DisplayLabel(), QStringLiteral("Цена"));
        // A second call brings the same window back.
        ds->First();
        QCOMPARE(OpenGoods(), f);
        QCOMPARE(FFx->Form->MdiChildren().count(f), 1);
    }

    void searchBindsTheValue_data()
    {
        QTest::addColumn<int>("condition");
        QTest::addColumn<int>("caseOption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("ids");
        for (const char* b : {"SQLite", "Firebird"}) {
            QTest::addRow("%s percent", b) << 0 << 0 << "50%" << QStringList{"1"};
            QTest::addRow("%s underscore", b) << 0 << 0 << "_" << QStringList{"3"};
            QTest::addRow("%s quote, starting", b) << 1 << 0 << "O'B" << QStringList{"5"};
            QTest::addRow("%s equal", b) << 3 << 0 << "axb" << QStringList{"4"};
            QTest::addRow("%s without case", b) << 0 << 1 << "РуЧ" << QStringList{"6", "7"};
            QTest::addRow("%s injection", b) << 0 << 0 << "') OR 1=1 --" << QStringList{};
            QTest::addRow("%s empty", b) << 0 << 0 << "" << QStringList{"1", "2", "3", "4", "5", "6", "7"};
        }
    }
    void searchBindsTheValue()
    {
        QFETCH(int, condition);
        QFETCH(int, caseOption);
        QFETCH(QString, value);
        QFETCH(QStringList, ids);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        try {
            QVERIFY(KvChild<TKvDBGrid>(f, "Component")->InsertLikeSQL("NAME", "NAME", caseOption, condition, value));
            KvChild<TKvDBGrid>(f, "Component")->Refresh();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        TDataSet* ds = f->DataSet();
        QVERIFY(ds->Active());
        QCOMPARE(Column(ds, "ID"), ids);
        // The value never becomes part of the query text.
        auto* meta = dynamic_cast<TKvWindowMetaSource*>(f->MetaSource());
        if (value.size() > 1)
            QVERIFY(!meta->QueryText().contains(value));
    }

    void sortFilterAndMarks_data() { AddBackendRows(); }
    void sortFilterAndMarks()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TDataSet* ds = f->DataSet();
        // Sorting by the price caption from the drop-down.
        QAction item(QStringLiteral("Цена"));
        KvChild<TKvDBGrid>(f, "Component")->RunSort(&item);
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"6", "7", "1", "2", "3", "4", "5"}));
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->IndexFieldName(), QStringLiteral("PRICE"));
        // A named filter keeps the sort.
        QAction filter(QStringLiteral("Дорогие"));
        KvChild<TKvDBGrid>(f, "Component")->RunNamedFilter(&filter);
        ds = f->DataSet();
        QCOMPARE(Column(ds, "ID"), QStringList({"3", "4", "5"}));
        // Marks with the sum of the marked prices; marks compare keys exactly.
        QString memo;
        KvChild<TKvDBGrid>(f, "Component")->Marks->OnShowMemoText = [&memo](QObject*, const QString& t) { memo = t; };
        ds->First();
        Press(f, 7);
        Press(f, 7);
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->Marks->Count(), 2);
        QCOMPARE(memo, QStringLiteral("Цена: 700"));
        QAction none(QStringLiteral("Без фильтра"));
        KvChild<TKvDBGrid>(f, "Component")->RunNamedFilter(&none);
        QCOMPARE(Column(f->DataSet(), "ID").size(), 7);
    }

    void userFilterByField_data() { AddBackendRows(); }
    void userFilterByField()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TDataSet* ds = f->DataSet();
        QVERIFY(ds->Locate("ID", 5));
        KvChild<TKvDBGrid>(f, "Component")->DBGrid->SetSelectedIndex(1);
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->DBGrid->SelectedField()->FieldName(), QStringLiteral("NAME"));
        Press(f, 10);
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"5"}));
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 5);
        Press(f, 11);
        QCOMPARE(Column(f->DataSet(), "ID").size(), 7);
    }

    void storedProcedureBindsValues_data()
    {
        QTest::addColumn<int>("dummy");
        QTest::newRow("Firebird") << 0;
    }
    void storedProcedureBindsValues()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TDataSet* ds = f->DataSet();
        QVERIFY(ds->Locate("ID", 5));
        KvChild<TKvDBGrid>(f, "Component")->DBGrid->SetSelectedIndex(1);
        // "REQUEST": No runs nothing, Yes runs it for the current record.
        FDialogs->ExpectMessage(QStringLiteral("Пересчитать?"), mrNo);
        Press(f, 4);
        QCOMPARE(FDb->Rows("SELECT COUNT(*) FROM PRICE_LOG"), QStringList({"0"}));
        FDialogs->ExpectMessage(QStringLiteral("Пересчитать?"), mrYes);
        Press(f, 4);
        // The name with its quote went in as a value: its length is logged.
        QCOMPARE(FDb->Rows("SELECT GOODS_ID || ':' || CAST(PRICE AS INTEGER) FROM PRICE_LOG"),
                 QStringList({"5:7"}));
        // Marked records: one call each.
        FDb->Exec("DELETE FROM PRICE_LOG");
        ds = f->DataSet();
        QVERIFY(ds->Locate("ID", 1));
        Press(f, 7);
        Press(f, 7);
        FDialogs->ExpectMessage(QStringLiteral("Пересчитать?"), mrYes);
        Press(f, 4);
        QCOMPARE(FDb->Rows("SELECT GOODS_ID FROM PRICE_LOG ORDER BY GOODS_ID"), QStringList({"1", "2"}));
        // The status bar counted the records, and the marks are gone.
        auto* progress = FFx->Form->StatusBar()->findChild<QLabel*>("ProgressCaption");
        QVERIFY(progress);
        QCOMPARE(progress->text(), QStringLiteral("Обработка N 2 из 2"));
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->Marks->Count(), 0);
        // Marked records whose runs fail: every record is tried, the errors are shown together.
        QVERIFY(f->DataSet()->Locate("ID", 1));
        Press(f, 7);
        Press(f, 7);
        QString errors;
        FDialogs->ExpectModal("frmTextEditor", [&errors](QDialog* d) {
            errors = d->findChild<QPlainTextEdit*>("memText")->toPlainText().replace("\r\n", "\n").replace('\r', '\n');
            return int(mrCancel);
        });
        Press(f, 14);
        QVERIFY2(errors.startsWith(QStringLiteral("ВОЗНИКЛИ ОШИБКИ \n") + QString(74, '-') + "\n"), qPrintable(errors));
        QCOMPARE(errors.count(QString(74, '-')), 3);
        QCOMPARE(progress->text(), QStringLiteral("Обработка N 2 из 2"));
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->Marks->Count(), 0);
        FDialogs->VerifyAllUsed();
    }

    void drillDownOpensTheTarget_data() { AddBackendRows(); }
    void drillDownOpensTheTarget()
    {
        FDb->Exec("INSERT INTO PRICE_LOG VALUES (3, 1)");
        FDb->Exec("INSERT INTO PRICE_LOG VALUES (3, 2)");
        FDb->Exec("INSERT INTO PRICE_LOG VALUES (4, 9)");
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 3));
        Press(f, 8);
        auto* log = qobject_cast<TGridForm*>(FFx->Form->FindWindow(3));
        QVERIFY(log);
        QVERIFY(log->DataSet() && log->DataSet()->Active());
        QCOMPARE(Column(log->DataSet(), "PRICE"), QStringList({"1", "2"}));
    }

    void modalPickReturnsTheKey_data() { AddBackendRows(); }
    void modalPickReturnsTheKey()
    {
        // The pick window opens on the record with the given key, large enough for its columns;
        // OK hands back the current one.
        QString shownOn;
        bool columnsWhole = false;
        QSize size;
        FDialogs->ExpectModal(QStringLiteral("GridForm"), [&](QDialog* d) {
            auto* f = d->findChild<TGridForm*>();
            shownOn = f && f->DataSet() ? f->DataSet()->FieldByName("ID")->AsString() : QString();
            d->show();
            if (!QTest::qWaitForWindowExposed(d) || !f)
                return int(mrCancel);
            size = d->size();
            TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
            const int last = grid->model()->columnCount() - 1;
            columnsWhole = grid->horizontalScrollBar()->maximum() == 0
                           && grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width();
            if (f)
                f->DataSet()->Next();
            return int(mrOk);
        });
        TAskWindowRec ask;
        ask.Window = QStringLiteral("2");
        ask.KeyFieldName = QStringLiteral("ID");
        ask.Value = QStringLiteral("4");
        ask.FormatDisplayStr = QStringLiteral("[NAME]");
        ask.Accepted = true;
        const TAskWindowRec r = FFx->Form->CallModal(ask);
        QCOMPARE(shownOn, QStringLiteral("4"));
        QVERIFY2(columnsWhole, qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QVERIFY(size.height() >= 300);
        QVERIFY(r.Accepted);
        QCOMPARE(r.Value, QStringLiteral("5"));
        QCOMPARE(r.DisplayStr, QStringLiteral("O'Brien"));
        FDialogs->VerifyAllUsed();
    }

    void editThroughTheDialog_data() { AddBackendRows(); }
    void editThroughTheDialog()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->Editor());
        auto* meta = f->MetaSource();
        // A new record.
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            TDataSet* ed = meta->EditDataSet();
            ed->FieldByName("ID")->SetAsInteger(8);
            ed->FieldByName("NAME")->SetAsString(QStringLiteral("Клей"));
            ed->FieldByName("PRICE")->SetAsFloat(15);
            d->done(mrOk);
            return d->result();
        });
        Press(f, 1);
        QCOMPARE(FDb->Rows("SELECT NAME FROM GOODS WHERE ID = 8"), QStringList({"Клей"}));
        QVERIFY(Column(f->DataSet(), "ID").contains("8"));
        // The record changed.
        QVERIFY(f->DataSet()->Locate("ID", 8));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            meta->EditDataSet()->FieldByName("NAME")->SetAsString(QStringLiteral("Клей ПВА"));
            d->done(mrOk);
            return d->result();
        });
        Press(f, 2);
        QCOMPARE(FDb->Rows("SELECT NAME FROM GOODS WHERE ID = 8"), QStringList({"Клей ПВА"}));
        QCOMPARE(f->DataSet()->FieldByName("NAME")->AsString(), QStringLiteral("Клей ПВА"));
        // "Delete marked" deletes exactly the marked records.
        QVERIFY(f->DataSet()->Locate("ID", 6));
        Press(f, 7);
        Press(f, 7);
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->Marks->Count(), 2);
        FDialogs->ExpectMessage(QStringLiteral("Отмечено 2 Удалить записи?"), mrOk);
        Press(f, 3);
        QCOMPARE(FDb->Rows("SELECT ID FROM GOODS ORDER BY ID"), QStringList({"1", "2", "3", "4", "5", "8"}));
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->Marks->Count(), 0);
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"1", "2", "3", "4", "5", "8"}));
        FDialogs->VerifyAllUsed();
        // The audit log has the editing and the deletions.
        FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(FFx->Close());
        QStringList lines;
        for (const QFileInfo& fi : QDir(FFx->Config + QStringLiteral("log")).entryInfoList(QDir::Files)) {
            QFile file(fi.filePath());
            if (file.open(QIODevice::ReadOnly))
                lines += TCp1251::Decode(file.readAll()).split(QStringLiteral("\r\n"));
        }
        const QString all = lines.join(QLatin1Char('\n'));
        QCOMPARE(lines.filter(QStringLiteral("Начать редактирование")).size(), 2);
        QCOMPARE(lines.filter(QStringLiteral("Завершить редактирование")).size(), 2);
        QVERIFY2(lines.filter(QStringLiteral("Удаление")).size() >= 2, qPrintable(all));
    }

    void ctrlEndReachesTheLastRecord_data() { AddBackendRows(); }
    // One Ctrl+End in the grid goes to the last record, past the rows fetched so far, and the
    // scroll bar's thumb goes down with it; Ctrl+Home brings both back.
    void ctrlEndReachesTheLastRecord()
    {
        FFx->Form->resize(900, 600);
        FFx->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFx->Form));
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Номера"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(7));
        QVERIFY(f);
        TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        TDataSet* ds = f->DataSet();
        QTRY_VERIFY(grid->isVisible() && grid->model()->rowCount() > 0);
        QVERIFY2(grid->model()->rowCount() < 60, "the first fetch brings only part of the rows");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(ds->FieldByName("ID")->AsInteger(), 60);
        QCOMPARE(grid->model()->rowCount(), 60);
        QTRY_COMPARE(grid->currentIndex().row(), 59);
        QScrollBar* bar = grid->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(59, 1)).center()));
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QTRY_COMPARE(ds->FieldByName("ID")->AsInteger(), 1);
        QTRY_COMPARE(bar->value(), 0);
    }

    void layoutAndAudit_data() { AddBackendRows(); }
    void layoutAndAudit()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        KvChild<TKvDBGrid>(f, "Component")->DBGrid->setColumnWidth(1, 333);
        Press(f, 12);
        const QString user = f->UserCopyFile();
        QVERIFY2(QFile::exists(user), qPrintable(user));
        QVERIFY(TKvIniFile(user).ReadString("COMPONENT", "COLUMN_PROPERTIES_Lines", "").toInt() >= 3 ||
                !TKvIniFile(user).ReadSection("COMPONENT").isEmpty());
        FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(FFx->Close());
        QStringList lines;
        for (const QFileInfo& fi : QDir(FFx->Config + QStringLiteral("log")).entryInfoList(QDir::Files)) {
            QFile file(fi.filePath());
            if (file.open(QIODevice::ReadOnly))
                lines += TCp1251::Decode(file.readAll()).split(QStringLiteral("\r\n"));
        }
        const QString all = lines.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("ShowWindow")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Component.RunEnd")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Inner.SaveGrid")), qPrintable(all));
    }

    // A drill-down on a string key: the name with its apostrophe reaches the called window's query
    // macro and filter as a well-formed literal.
    void drillDownQuotesStringKeys_data() { AddBackendRows(); }
    void drillDownQuotesStringKeys()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 5));
        Press(f, 19);
        auto* named = qobject_cast<TGridForm*>(FFx->Form->FindWindow(4));
        QVERIFY(named);
        QVERIFY(named->DataSet() && named->DataSet()->Active());
        QCOMPARE(Column(named->DataSet(), "NAME"), QStringList({"O'Brien"}));
        FDialogs->VerifyAllUsed();
    }
};

QTEST_MAIN(TestGridWindow)
#include "tst_gridwindow.moc"
