// The grid window in the running program over real rows, on SQLite (a BDE alias) and on the
// Firebird test server (an IBX connection): a "GridWindow" menu row opens it with its buttons,
// the "AUTO" button runs once, stored procedures with bound values and with their links and
// macros, drill-down, the modal pick, editing, the layout copies and the audit log, variables,
// the button editor's run requests, named parameters, the buttons written back and the button
// timer. (Finding and filtering are in tst_gridwindow_search.)
#include "GridWindowFixture.h"
#include "GridReading.h"
#include "Cp1251Refusal.h"
#include "foundation/controls/KvComPanel.h"
#include "data/KvExtraLink.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>
#include <QPushButton>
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
        bool editable = false;
        QSize size;
        FDialogs->ExpectModal(QStringLiteral("GridForm"), [&](QDialog* d) {
            auto* f = d->findChild<TGridForm*>();
            shownOn = f && f->DataSet() ? f->DataSet()->FieldByName("ID")->AsString() : QString();
            d->show();
            if (!QTest::qWaitForWindowExposed(d) || !f)
                return int(mrCancel);
            size = d->size();
            TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
            // The goods' source allows editing, so the pick's grid edits in place.
            auto* model = qobject_cast<TDBGridModel*>(grid->model());
            editable = model && !model->ReadOnly() && grid->editTriggers() != QAbstractItemView::NoEditTriggers;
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
        QVERIFY(editable);
        QVERIFY(r.Accepted);
        QCOMPARE(r.Value, QStringLiteral("5"));
        QCOMPARE(r.DisplayStr, QStringLiteral("O'Brien"));
        FDialogs->VerifyAllUsed();
    }

    // Several key fields: the pick positions on the first one and hands back the texts of all of
    // them joined by "|" as they are: a name holding an apostrophe needs no quotes to come back whole.
    void modalPickJoinsSeveralKeys()
    {
        FDialogs->ExpectModal(QStringLiteral("GridForm"), [&](QDialog* d) {
            auto* f = d->findChild<TGridForm*>();
            return f && f->DataSet() && f->DataSet()->FieldByName("ID")->AsString() == QLatin1String("5") ? int(mrOk)
                                                                                                          : int(mrCancel);
        });
        TAskWindowRec ask;
        ask.Window = QStringLiteral("2");
        ask.KeyFieldName = QStringLiteral("ID;NAME");
        ask.Value = QStringLiteral("5|O'Brien");
        ask.Accepted = true;
        const TAskWindowRec r = FFx->Form->CallModal(ask);
        QVERIFY(r.Accepted);
        QCOMPARE(r.Value, QStringLiteral("5|O'Brien"));
        FDialogs->VerifyAllUsed();
    }

    // A modal pick from a grid window hands the window it calls the calling record (its fields as
    // SPECIAL parameters) and the field the user stands on.
    void modalPickSendsTheCallingRecord()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 5));
        QStringList received;
        FDialogs->ExpectModal(QStringLiteral("GridForm"), [&](QDialog* d) {
            auto* called = d->findChild<TGridForm*>();
            auto* link = called ? called->findChild<TKvExtraLink*>(QStringLiteral("KvExtraLink")) : nullptr;
            if (!link)
                return int(mrCancel);
            const TKvExtraParameters& out = link->OutParameters();
            for (int i = 0; i < out.Count(); ++i)
                received << out.Items(i)->ParamName + QLatin1Char('=') + out.Items(i)->ParamValue;
            return int(mrCancel);
        });
        TAskWindowRec ask;
        ask.Window = QStringLiteral("7");
        ask.KeyFieldName = QStringLiteral("ID");
        ask.Value = QStringLiteral("1");
        ask.SelectedFieldName = QStringLiteral("NAME");
        ask.SelectedFieldCaption = QStringLiteral("Товар");
        ask.SelectedFieldValue = QStringLiteral("O'Brien");
        ask.Accepted = true;
        FFx->Form->CallModal(ask);
        FDialogs->VerifyAllUsed();
        for (const char* p : {"$SelectedFieldName$=NAME", "$SelectedFieldCaption$=Товар", "$SelectedFieldValue$=O'Brien",
                              "ID=5", "NAME=O'Brien", "PRICE=500"})
            QVERIFY2(received.contains(QString::fromUtf8(p)), qPrintable(received.join(QStringLiteral(", "))));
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

    // The edit dialog in the profile's font: each caption shows whole, in that font, above its
    // control and inside its cell and row, whatever width the configuration gives the field.
    void editDialogLabelsInTheProfileFont_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("whileOpen"); // the user changes the profile with the window open
        QTest::newRow("8 points at opening") << 8 << false;
        QTest::newRow("16 points at opening") << 16 << false;
        QTest::newRow("16 points while open") << 16 << true;
    }
    void editDialogLabelsInTheProfileFont()
    {
        QFETCH(int, pointSize);
        QFETCH(bool, whileOpen);
        auto setFont = [&] {
            FFx->Form->Profile()->EditFont.Name = QStringLiteral("DejaVu Sans");
            FFx->Form->Profile()->EditFont.Size = pointSize;
        };
        if (!whileOpen)
            setFont();
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Карточка товара"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(8));
        QVERIFY(f);
        if (whileOpen) {
            setFont();
            FFx->Form->RebuildOpenedWindows();
        }
        QVERIFY(f->DataSet()->Locate("ID", 5));
        int checked = 0;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            [&] {
                QVERIFY(QTest::qWaitForWindowExposed(d));
                const QList<TKvDBCell*> cells = d->findChildren<TKvDBCell*>();
                QCOMPARE(cells.size(), 3);
                for (TKvDBCell* cell : cells) {
                    auto* label = KvChild<QLabel>(cell, "Label");
                    const QFontMetrics m(label->font());
                    const QString what = QStringLiteral("%1: label %2x%3 at %4, text %5x%6, control at %7, cell %8x%9, row %10")
                                             .arg(label->text())
                                             .arg(label->width()).arg(label->height()).arg(label->y())
                                             .arg(m.horizontalAdvance(label->text())).arg(m.height())
                                             .arg(cell->Control()->y())
                                             .arg(cell->width()).arg(cell->height())
                                             .arg(cell->parentWidget()->height());
                    QCOMPARE(label->font().pointSize(), pointSize);
                    QCOMPARE(cell->Control()->font().pointSize(), pointSize);
                    QVERIFY2(m.horizontalAdvance(label->text()) <= label->width() && m.height() <= label->height(),
                             qPrintable(what));
                    QVERIFY2(label->geometry().right() < cell->width() - 1, qPrintable(what));
                    QVERIFY2(label->geometry().bottom() < cell->Control()->y(), qPrintable(what));
                    QVERIFY2(cell->Control()->geometry().bottom() < cell->height(), qPrintable(what));
                    QVERIFY2(cell->geometry().bottom() < cell->parentWidget()->height(), qPrintable(what));
                    ++checked;
                }
                // The OK/Cancel panel keeps its own font, and the page tabs take the panel's.
                auto* panel = d->findChild<TKvComPanel*>();
                QVERIFY(panel);
                const QFont own = QApplication::font(panel);
                for (const char* name : {"btnOk", "btnCancel"}) {
                    auto* button = KvChild<QPushButton>(panel, name);
                    QCOMPARE(button->font().family(), own.family());
                    QCOMPARE(button->font().pointSize(), own.pointSize());
                }
                QTabBar* tabs = KvChild<QTabWidget>(d, "PageControl")->tabBar();
                QCOMPARE(tabs->font().family(), own.family());
                QCOMPARE(tabs->font().pointSize(), own.pointSize());
                ++checked;
            }();
            return int(mrCancel);
        });
        Press(f, 2);
        QCOMPARE(checked, 4);
        FDialogs->VerifyAllUsed();
    }

    // A letter typed into a choice cell of the edit dialog starts the search list when the
    // user's profile asks for it and the field has a table to look names up in (its relation);
    // it goes into the field otherwise: with the profile's option off, and in a field chosen from
    // a window that is a plain field of the window's own table.
    void editDialogFastChooseFollowsTheProfile_data()
    {
        QTest::addColumn<bool>("fastChoose");
        QTest::addColumn<bool>("related");
        QTest::newRow("fast choose") << true << true;
        QTest::newRow("plain typing") << false << true;
        QTest::newRow("fast choose, plain field") << true << false;
    }
    void editDialogFastChooseFollowsTheProfile()
    {
        QFETCH(bool, fastChoose);
        QFETCH(bool, related);
        FFx->Form->Profile()->FastChoose = fastChoose;
        FDb->Exec(QStringLiteral("INSERT INTO PRICE_LOG VALUES (3, 300)"));
        {
            // The prices' card: the good chosen from the goods window, through its relation.
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/goods_prices.ini"));
            ini.WriteString("BUTTONS", "RecordCount", "2");
            for (const auto& [key, value] : {std::pair<const char*, const char*>{"Caption", "Изменить"},
                                             {"ProcName", "Inner.Edit"},
                                             {"Code", "2"}})
                ini.WriteString("BUTTONS_1", QString::fromUtf8(key), QString::fromUtf8(value));
            ini.WriteString("DATASOURCE", "FIELDORDER_Line_2", "1");
            ini.WriteString("DATASOURCE", "FIELDORDER_Line_1", "1");
            ini.UpdateFile();
        }
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"),
                                related ? QStringLiteral("Цены товаров") : QStringLiteral("Карточка товара"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(related ? 9 : 8));
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate(related ? "GOODS_ID" : "ID", 3));
        const QString before = QStringLiteral("a_b"); // the good of code 3
        bool checked = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            [&] {
                QVERIFY(QTest::qWaitForWindowExposed(d));
                auto* chooser = qobject_cast<TKvDBComboEdit*>(KvChild<QWidget>(d, related ? "edtGNAME" : "edtNAME"));
                QVERIFY(chooser);
                QLineEdit* edit = chooser->DBEdit();
                auto* list = chooser->findChild<QComboBox*>();
                QVERIFY(list);
                QCOMPARE(edit->text(), before);
                edit->setFocus();
                edit->setCursorPosition(int(edit->text().size()));
                QTest::keyClicks(edit, QStringLiteral("k"));
                if (fastChoose && related) {
                    QVERIFY(list->isVisible());
                    QCOMPARE(list->currentText(), QStringLiteral("k"));
                    QCOMPARE(edit->text(), before);
                } else {
                    QVERIFY(!list->isVisible());
                    QCOMPARE(edit->text(), before + QStringLiteral("k"));
                }
                checked = true;
            }();
            return int(mrCancel);
        });
        Press(f, 2);
        QVERIFY(checked);
        FDialogs->VerifyAllUsed();
        QCOMPARE(FDb->Rows("SELECT NAME FROM GOODS WHERE ID = 3"), QStringList({"a_b"}));
    }

    // Names that break a text joined at "|": a bar, outer blanks, quotes and none at all. A NULL
    // stands for a record without a name.
    static void AddHostileNames()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("picked");
        QTest::newRow("bar") << QStringLiteral("a|b") << QStringLiteral("x|y|z");
        QTest::newRow("blanks") << QStringLiteral("  lead") << QStringLiteral("trail  ");
        QTest::newRow("quotes") << QStringLiteral("say \"hi\"") << QStringLiteral("O'Brien|'q'");
        QTest::newRow("null") << QString() << QStringLiteral("|");
    }
    void InsertGood(int AId, const QString& AName)
    {
        const QString name = AName.isNull() ? QStringLiteral("NULL")
                                            : QLatin1Char('\'') + QString(AName).replace('\'', "''") + QLatin1Char('\'');
        FDb->Exec(QStringLiteral("INSERT INTO GOODS VALUES (%1, %2, %1)").arg(AId).arg(name));
    }

    // The card's name is picked in the goods window: the pick opens on the card's own name and
    // the picked name comes back whole into the dialog and the table.
    void pickedNameComesBackWhole_data() { AddHostileNames(); }
    void pickedNameComesBackWhole()
    {
        QFETCH(QString, current);
        QFETCH(QString, picked);
        InsertGood(8, current);
        InsertGood(9, picked);
        InsertGood(10, QStringLiteral("zz"));
        {
            // The name is picked in the goods window by its code.
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/goods_card.ini"));
            ini.WriteString("DATASOURCE", "FIELDSWITCH_Line_1", "WINDOW 2-NAME;");
            ini.UpdateFile();
        }
        FFx->Form->show();
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Карточка товара"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(8));
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 8));
        QString shownOn;
        QString inDialog;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            auto* chooser = qobject_cast<TKvDBComboEdit*>(KvChild<QWidget>(d, "edtNAME"));
            if (!QTest::qWaitForWindowExposed(d) || !chooser || !chooser->Button())
                return int(mrCancel);
            FDialogs->ExpectModal(QStringLiteral("GridForm"), [&](QDialog* pick) {
                auto* goods = pick->findChild<TGridForm*>();
                if (!goods)
                    return int(mrCancel);
                shownOn = goods->DataSet()->FieldByName("ID")->AsString();
                if (!goods->DataSet()->Locate("ID", 9))
                    return int(mrCancel);
                return int(mrOk);
            });
            QTest::mouseClick(chooser->Button(), Qt::LeftButton);
            inDialog = chooser->DBEdit()->text();
            return ClickOk(d);
        });
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Изменить")), Qt::LeftButton);
        FDialogs->VerifyAllUsed();
        if (!current.isNull())
            QCOMPARE(shownOn, QStringLiteral("8"));
        QCOMPARE(inDialog, picked);
        QCOMPARE(FDb->Rows("SELECT NAME FROM GOODS WHERE ID = 8"), QStringList({picked}));
    }

    // A card keyed by the name stands on its record after OK, after F5 and when opened again,
    // whatever the name holds.
    void windowKeepsARecordKeyedByAHostileName_data() { AddHostileNames(); }
    void windowKeepsARecordKeyedByAHostileName()
    {
        QFETCH(QString, current);
        if (current.isNull())
            QSKIP("a NULL key names no record");
        InsertGood(8, current);
        InsertGood(9, QStringLiteral("zz"));
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/goods_card.ini"));
            ini.WriteString("DATASOURCE", "FIELDSWITCH_Line_0", "");
            ini.WriteString("DATASOURCE", "FIELDSWITCH_Line_1", "KEY;");
            ini.UpdateFile();
        }
        FFx->Form->show();
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Карточка товара"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(8));
        QVERIFY(f);
        QCOMPARE(f->MetaSource()->GetKeyFields(), QStringLiteral("NAME"));
        QVERIFY(f->DataSet()->Locate("ID", 8));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) { return ClickOk(d); });
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Изменить")), Qt::LeftButton);
        FDialogs->VerifyAllUsed();
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsString(), QStringLiteral("8"));
        QCOMPARE(f->DataSet()->FieldByName("NAME")->AsString(), current);
        // The key as the window hands it on finds the record again.
        const QString key = f->MetaSource()->GetKeyValue();
        f->DataSet()->First();
        f->MetaSource()->SetKeyValue(key);
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsString(), QStringLiteral("8"));
    }

    // The user filter's chooser of a reference field picks the value in the window it names,
    // and the filter then keeps the records of the picked key.
    void userFilterPicksInTheNamedWindow()
    {
        for (const char* row : {"(1, 10)", "(5, 500)", "(3, 300)"})
            FDb->Exec(QStringLiteral("INSERT INTO PRICE_LOG VALUES %1").arg(QLatin1String(row)));
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Цены товаров"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(9));
        QVERIFY(f);
        QCOMPARE(Column(f->DataSet(), "GOODS_ID").size(), 3);
        QString chosen;
        FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [&](QDialog* d) {
            d->show();
            [&] {
                QVERIFY(QTest::qWaitForWindowExposed(d));
                TKvDBComboEdit* chooser = nullptr;
                for (TKvDBComboEdit* e : d->findChildren<TKvDBComboEdit*>())
                    if (e->DataField() == QLatin1String("GNAME"))
                        chooser = e;
                QVERIFY(chooser && chooser->Button());
                FDialogs->ExpectModal(QStringLiteral("GridForm"), [&](QDialog* pick) {
                    auto* goods = pick->findChild<TGridForm*>();
                    if (!goods || !goods->DataSet()->Locate("ID", 5))
                        return int(mrCancel);
                    return int(mrOk);
                });
                QTest::mouseClick(chooser->Button(), Qt::LeftButton);
                chosen = chooser->DBEdit()->text();
            }();
            return int(mrOk);
        });
        Press(f, 1);
        FDialogs->VerifyAllUsed();
        QCOMPARE(chosen, QStringLiteral("O'Brien"));
        QCOMPARE(Column(f->DataSet(), "GOODS_ID"), QStringList({"5"}));
    }

    // The sort list of a window over a table offers the columns that make one of the table's
    // indexes alone: the goods' code with an index of its own, not the price, which an index
    // shares with the code.
    void sortListOfATableOffersItsIndexedColumns()
    {
        FDb->Exec(QStringLiteral("CREATE INDEX PRICE_LOG_GOODS ON PRICE_LOG (GOODS_ID)"));
        FDb->Exec(QStringLiteral("CREATE INDEX PRICE_LOG_BOTH ON PRICE_LOG (PRICE, GOODS_ID)"));
        for (const char* row : {"(1, 10)", "(5, 500)", "(3, 300)"})
            FDb->Exec(QStringLiteral("INSERT INTO PRICE_LOG VALUES %1").arg(QLatin1String(row)));
        FFx->Form->show();
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Цены товаров"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(9));
        QVERIFY(f);
        f->MdiFrame()->showMaximized();
        QCoreApplication::processEvents();
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QToolButton* sort = ToolButton(panel, QStringLiteral("Сортировка"));
        QVERIFY(sort && sort->isVisible());
        QStringList entries;
        QTimer::singleShot(200, [&entries] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            menu->close();
        });
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
        QTRY_VERIFY(!entries.isEmpty());
        QCOMPARE(entries, QStringList({QStringLiteral("Без сортировки."), QStringLiteral("-"), QStringLiteral("Код товара")}));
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

    void deletingMarkedRecordsOfAQueryEnds_data() { AddBackendRows(); }
    // "Удалить" over marked records of a query, whose records the edit dialog does not delete:
    // the command goes through the records once and ends, the marks cleared, the table as it was.
    void deletingMarkedRecordsOfAQueryEnds()
    {
        FFx->Form->resize(900, 600);
        FFx->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFx->Form));
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Номера"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(7));
        QVERIFY(f);
        TKvDBGrid* component = KvChild<TKvDBGrid>(f, "Component");
        TKvDBWeelGrid* grid = component->DBGrid;
        QTRY_VERIFY(grid->isVisible() && grid->model()->rowCount() > 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
        QTRY_VERIFY(QApplication::focusWidget() == grid);
        Press(f, 2);
        Press(f, 2);
        QCOMPARE(component->Marks->Count(), 2);
        FDialogs->ExpectMessage(QStringLiteral("Отмечено 2 Удалить записи?"), mrOk);
        Press(f, 1);
        FDialogs->VerifyAllUsed();
        QCOMPARE(component->Marks->Count(), 0);
        QCOMPARE(FDb->Rows("SELECT COUNT(*) FROM NUMBERS"), QStringList({"60"}));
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

    // A library button of the window a drill-down opened: the copy library reads the received
    // name as the calling window writes it (a quoted literal with its quote doubled, NULL), finds
    // the goods and copies them, the name in the code and in the literals as the record holds it.
    void libraryButtonReadsTheDrillDownText_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("copied");
        QTest::newRow("SQLite string") << 5 << QStringList{"5#O'Brien#O'Brien#O'Brien"};
        QTest::newRow("SQLite null") << 8 << QStringList{"8#<null>#<null>#"};
    }
    void libraryButtonReadsTheDrillDownText()
    {
        QFETCH(int, id);
        QFETCH(QStringList, copied);
        FDb->Exec("INSERT INTO GOODS VALUES (8, NULL, 80)");
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", id));
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QTest::mouseClick(ToolButton(panel, QStringLiteral("По имени")), Qt::LeftButton);
        auto* named = qobject_cast<TGridForm*>(FFx->Form->FindWindow(4));
        QVERIFY(named);
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(named, "Component"), QStringLiteral("Скопировать")),
                          Qt::LeftButton);
        FDialogs->VerifyAllUsed();
        QCOMPARE(FDb->Rows("SELECT GOODS_ID || '#' || COALESCE(NOTE, '<null>') || '#' || COALESCE(M, '<null>') || '#' "
                           "|| COALESCE(WHO, '<null>') FROM NOTE_LOG ORDER BY GOODS_ID"),
                 copied);
    }

    // A copy the database refuses (the note log already holds the goods' key): the error window's
    // headline is the library's own "Ошибка экспорта данных (…)." with the database's reason
    // under it, never the reason in its place; the audit record keeps both as given.
    void libraryCopyRefusedKeepsItsHeadline_data()
    {
        QTest::addColumn<int>("dummy");
        QTest::newRow("SQLite") << 0;
    }
    void libraryCopyRefusedKeepsItsHeadline()
    {
        FDb->Exec("CREATE UNIQUE INDEX NOTE_LOG_GOODS ON NOTE_LOG (GOODS_ID)");
        FDb->Exec("INSERT INTO NOTE_LOG (GOODS_ID, NOTE) VALUES (5, 'было')");
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 5));
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("По имени")), Qt::LeftButton);
        auto* named = qobject_cast<TGridForm*>(FFx->Form->FindWindow(4));
        QVERIFY(named);
        QString headline, reason, record;
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&](QDialog* d) {
            headline = KvChild<QLabel>(d, "Label1")->text();
            auto* why = KvChild<QLabel>(d, "lblReason");
            reason = why->isHidden() ? QString() : why->text();
            record = KvErrorWindowText(d);
            return int(mrOk);
        });
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(named, "Component"), QStringLiteral("Скопировать")),
                          Qt::LeftButton);
        FDialogs->VerifyAllUsed();
        QCOMPARE(headline, QStringLiteral("Ошибка экспорта данных (%1).").arg(FNames.Alias));
        QVERIFY2(reason.startsWith(QStringLiteral("Такая запись уже есть: нарушена уникальность ключа")), qPrintable(reason));
        QVERIFY2(record.startsWith(QStringLiteral("Ошибка экспорта данных (%1).\n\n").arg(FNames.Alias))
                     && record.contains(QStringLiteral("~Такая запись уже есть")),
                 qPrintable(record));
        QCOMPARE(FDb->Rows("SELECT GOODS_ID || '#' || NOTE FROM NOTE_LOG"), QStringList({"5#было"}));
    }

    // The stored procedure's own link: its question (cancel runs nothing), the received values
    // through the special dataset, the grid's macros per record, the context of an error, and the
    // typed values kept in the user's copy.
    void storedProcedureLinkAndMacros_data()
    {
        QTest::addColumn<int>("dummy");
        QTest::newRow("Firebird") << 0;
    }
    void storedProcedureLinkAndMacros()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 5));
        KvChild<TKvDBGrid>(f, "Component")->DBGrid->SetSelectedIndex(1);
        KvChild<TKvExtraLink>(f, "KvExtraLink")->OutParameters().SetParametersText(
            KvLinkParameterLine({"WHO", "INFO", "", "", "=", "'Д''Артаньян'", ""}));
        const QString notes = "SELECT GOODS_ID || '#' || NOTE || '#' || M || '#' || WHO FROM NOTE_LOG ORDER BY GOODS_ID";
        QString title;
        FDialogs->ExpectModal("DataInputWindow", [&title](QDialog* d) {
            title = d->windowTitle();
            return int(mrCancel);
        });
        Press(f, 13);
        QCOMPARE(title, QStringLiteral("Заметка к O'Brien"));
        QCOMPARE(FDb->Rows("SELECT COUNT(*) FROM NOTE_LOG"), QStringList({"0"}));
        auto type = [f](const QString& value) {
            return [f, value](QDialog* d) {
                KvChild<TKvDataInputDlg>(f, "dlgStoredDialog")->InputCells()->Items(0)->SetValue(value);
                d->done(mrOk);
                return d->result();
            };
        };
        FDialogs->ExpectModal("DataInputWindow", type("It's new"));
        Press(f, 13);
        QCOMPARE(FDb->Rows(notes), QStringList({"5#It's new#NAME=O'Brien#Д'Артаньян 5:500"}));
        // Marked records: one question, each record with its own values.
        FDb->Exec("DELETE FROM NOTE_LOG");
        QVERIFY(f->DataSet()->Locate("ID", 1));
        Press(f, 7);
        Press(f, 7);
        FDialogs->ExpectModal("DataInputWindow", type("x"));
        Press(f, 13);
        QCOMPARE(FDb->Rows(notes), QStringList({"1#x#NAME=Скидка 50%#Д'Артаньян 1:10",
                                                "2#x#NAME=Скидка 505#Д'Артаньян 2:20"}));
        // An error names the window, the button, the window file and the section.
        QString details;
        FDialogs->ExpectModal("ErrorShowWindow", [&details](QDialog* d) {
            details = KvErrorWindowText(d);
            return int(mrOk);
        });
        Press(f, 14);
        QVERIFY2(details.startsWith(QStringLiteral("Ошибка запуска хранимой процедуры.")), qPrintable(details));
        for (const QString& line : {QStringLiteral("Окно: Справочники - Товары"), QStringLiteral("Кнопка: Нет процедуры"),
                                    QStringLiteral("Файл настройки: goods.ini"), QStringLiteral("ButtonID: BUTTON_ID14")})
            QVERIFY2(details.contains(line), qPrintable(details));
        FDialogs->VerifyAllUsed();
        // The last typed value is kept in the user's copy and offered again.
        const QString user = f->UserCopyFile();
        QPointer<TGridForm> closed(f);
        QVERIFY(f->MdiFrame());
        f->MdiFrame()->close();
        QTRY_VERIFY(!closed);
        QVERIFY(TKvIniFile(user).ReadStrings("STORED_INPUTDIALOG", "LAST_VALUES").contains("x"));
        f = OpenGoods();
        QVERIFY(f);
        QVERIFY(KvChild<TKvDataInputDlg>(f, "dlgStoredDialog")->LastValues().contains("x"));
    }

    // A "CallVariable" button: the variable's action, then the new value reaches the link and the
    // data; a cancelled action or a button without a variable changes nothing.
    void callVariable()
    {
        TKvEnvironment* env = FFx->Form->Environment();
        env->Actions().AddAction(QStringLiteral("Цена не выше"), QStringLiteral("INPUTSTRING"), QStringLiteral("MAXPRICE"),
                                 QStringLiteral("300"), QString());
        env->Variables().AddVariable(QStringLiteral("MAXPRICE"), QStringLiteral("Цена не выше"),
                                     QStringLiteral("MAXPRICE"), QStringLiteral("300"), QString(), QString(), true);
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Товары по цене"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(6));
        QVERIFY(f && f->DataSet() && f->DataSet()->Active());
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"1", "2", "3", "6", "7"}));
        Press(f, 16);
        FDialogs->ExpectInput(QStringLiteral("Цена не выше"), QStringLiteral("5"), false);
        Press(f, 15);
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"1", "2", "3", "6", "7"}));
        FDialogs->ExpectInput(QStringLiteral("Цена не выше"), QStringLiteral("10"), true);
        Press(f, 15);
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"1", "6", "7"}));
        QString details;
        FDialogs->ExpectModal("ErrorShowWindow", [&details](QDialog* d) {
            details = KvErrorWindowText(d);
            return int(mrOk);
        });
        Press(f, 17);
        QVERIFY2(details.startsWith(QStringLiteral("Ошибка вызова переменной окружения.")), qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("NOSUCHVAR")), qPrintable(details));
        FDialogs->VerifyAllUsed();
        // A variable changed elsewhere: the main window's reload of changed windows reopens it.
        QVERIFY(!f->EnvVariablesChanged(env));
        env->Variables().VariableByName(QStringLiteral("MAXPRICE"))->VarValue = QStringLiteral("400");
        QVERIFY(f->EnvVariablesChanged(env));
        FFx->Form->ReloadCurrentWindows();
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"1", "2", "3", "4", "6", "7"}));
        QVERIFY(!f->EnvVariablesChanged(env));
    }

    // Saving the window's source settings is written to the audit log once per page of the
    // editor but its result page, each page shown in its turn.
    void sourceSettingsSaveIsAudited()
    {
        struct TEvents : QObject, IKvAuditSink {
            QList<TKvAuditEvent>* Out;
            QStringList* Shown;
            TEvents(QList<TKvAuditEvent>* out, QStringList* shown, QObject* parent) : QObject(parent), Out(out), Shown(shown) {}
            void AddEvent(const TKvAuditEvent& AEvent) override
            {
                Out->append(AEvent);
                // The page the event's screenshot shows.
                auto* pages = AEvent.Form ? AEvent.Form->findChild<QTabWidget*>("pcMain") : nullptr;
                *Shown << (pages ? pages->tabText(pages->currentIndex()) : QString());
            }
            void SaveEventList() override {}
        };
        QList<TKvAuditEvent> events;
        QStringList shown;
        const TKvAuditRecorderFactory saved = KvAuditRecorderFactory();
        KvSetAuditRecorderFactory(
            [&events, &shown](TKvDataWindow* w) -> IKvAuditSink* { return new TEvents(&events, &shown, w); });
        TGridForm* f = OpenGoods();
        KvSetAuditRecorderFactory(saved);
        QVERIFY(f);
        events.clear();
        shown.clear();
        QStringList pages;
        FDialogs->ExpectModal("TfrmMetaSourceColumn", [&pages](QDialog* d) {
            auto* tabs = KvChild<QTabWidget>(d, "pcMain");
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->objectName() != "tsResult")
                    pages << tabs->tabText(i);
            QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "DataSource", "EditComponent", -1));
        QVERIFY(pages.size() >= 2);
        QCOMPARE(events.size(), pages.size());
        for (int i = 0; i < events.size(); ++i) {
            QCOMPARE(events[i].Action, QStringLiteral("Сохранить настройки источника"));
            QCOMPARE(events[i].RunName, QStringLiteral("MetaSource.Save"));
            QCOMPARE(events[i].WindowCode, 2);
            QCOMPARE(events[i].InitialCaption, pages[i]);
            QCOMPARE(shown[i], pages[i]);
            QCOMPARE(events[i].Remark, QString());
            QCOMPARE(events[i].Data, QString());
        }
        FDialogs->VerifyAllUsed();
    }

    // In the window's source editor, the switch WINDOW takes the code of the menu item the
    // administrator chooses in the main window's menu choice.
    void sourceEditorChoosesTheWindowOfASwitch()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QString switches;
        FDialogs->ExpectModal("TfrmMetaSourceColumn", [&](QDialog* d) {
            auto* list = KvChild<QListWidget>(d, "lbSwitches");
            const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("WINDOW"), Qt::MatchExactly);
            if (found.size() != 1)
                return int(mrCancel);
            FDialogs->ExpectModal(QStringLiteral("ChooseMenuItem"), [](QDialog* choice) {
                auto* tree = choice->findChild<QTreeWidget*>(QStringLiteral("TreeView"));
                if (!tree || tree->topLevelItemCount() == 0 || tree->topLevelItem(0)->childCount() == 0)
                    return int(mrCancel);
                tree->setCurrentItem(tree->topLevelItem(0)->child(0));
                return int(mrOk);
            });
            d->show();
            auto* pages = KvChild<QTabWidget>(d, "pcMain");
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(list))
                    pages->setCurrentIndex(i);
            if (!QTest::qWaitForWindowExposed(d))
                return int(mrCancel);
            list->setCurrentItem(found.first());
            list->scrollToItem(found.first());
            list->setFocus();
            QTest::keyClick(list, Qt::Key_H, Qt::ControlModifier);
            switches = KvChild<TKvCoolDBGrid>(d, "grdFields")->DataSet()->FieldByName("FIELDSWITCH")->AsString();
            return int(mrCancel);
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "DataSource", "EditComponent", -1));
        FDialogs->VerifyAllUsed();
        QCOMPARE(switches, QStringLiteral("KEY;WINDOW 2"));
    }

    // The button editor's run requests.
    void runRequestedProcedure()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        f->DataSet()->First();
        QVERIFY(f->RunRequestedProcedure(nullptr, "Component", "RunEnd", -1));
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 7);
        // Nothing for a component the window lacks, a component with a button code or an inner
        // method without one.
        QVERIFY(!f->RunRequestedProcedure(nullptr, "Chart", "EditComponent", -1));
        QVERIFY(!f->RunRequestedProcedure(nullptr, "Component", "RunHome", 4));
        QVERIFY(!f->RunRequestedProcedure(nullptr, "Inner", "RunStoredProc", -1));
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 7);
        // A method that is not there.
        QString label;
        FDialogs->ExpectModal("ErrorShowWindow", [&label](QDialog* d) {
            label = KvErrorWindowText(d);
            return int(mrOk);
        });
        QVERIFY(!f->RunRequestedProcedure(nullptr, "Component", "NoSuchMethod", -1));
        QVERIFY2(label.startsWith(QStringLiteral("Ошибка при запуске метода.")), qPrintable(label));
        // The set-up of an inner procedure for the button's section.
        QStringList config;
        f->OnConfig = [&config](const QString& ini, const QString& id, const QString& method) {
            config = QStringList{ini, id, method};
            return true;
        };
        QVERIFY(f->RunRequestedProcedure(nullptr, "Inner", "RunStoredProc", 4));
        QCOMPARE(config, QStringList({f->IniFilePath(), "BUTTON_ID4", "RunStoredProc"}));
        // The link's editor: after it the link is written to the window file.
        QVERIFY(!TKvIniFile(f->IniFilePath()).SectionExists("EXTRA_LINK"));
        FDialogs->ExpectModal("frmExtraLinkEdit", [](QDialog* d) {
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "KvExtraLink", "EditComponent", -1));
        QVERIFY(TKvIniFile(f->IniFilePath()).SectionExists("EXTRA_LINK"));
        // A window file that cannot be written: "Ок" tells it and the editor stays open with the
        // typed caption; once the file can be written, "Ок" writes it.
        {
            TImmutableFile locked(f->IniFilePath());
            if (locked.Locked) {
                bool stayedOpen = false;
                FDialogs->ExpectModal("frmExtraLinkEdit", [&](QDialog* d) {
                    d->show();
                    auto* caption = d->findChild<QLineEdit*>("edtCaption");
                    caption->setFocus();
                    caption->selectAll();
                    QTest::keyClicks(caption, "Goods $ID");
                    auto* ok = KvChild<QPushButton>(KvChild<TKvComPanel>(d, "pnlButtons"), "btnOk");
                    QTest::mouseClick(ok, Qt::LeftButton);
                    stayedOpen = d->isVisible() && d->result() == 0 && caption->text() == QLatin1String("Goods $ID");
                    locked.Release();
                    QTest::mouseClick(ok, Qt::LeftButton);
                    return d->result();
                });
                FDialogs->ExpectMessage(QStringLiteral("Не удалось записать файл настроек ") + f->IniFilePath());
                QVERIFY(f->RunRequestedProcedure(nullptr, "KvExtraLink", "EditComponent", -1));
                FDialogs->VerifyAllUsed();
                QVERIFY(stayedOpen);
                TKvExtraLink written;
                written.LoadFromFile(f->IniFilePath(), QStringLiteral("EXTRA_LINK"));
                QCOMPARE(written.CaptionTemplate, QStringLiteral("Goods $ID"));
            }
        }
        // The meta source's editor and the query's text, shown over the window's source.
        QString caption;
        FDialogs->ExpectModal("TfrmMetaSourceColumn", [&caption](QDialog* d) {
            caption = d->findChild<QLineEdit*>("edtCaption")->text();
            return int(mrCancel);
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "DataSource", "EditComponent", -1));
        QCOMPARE(caption, f->MetaSource()->Caption());
        QString sql;
        FDialogs->ExpectModal("frmKvMetaSourceSQL", [&sql](QDialog* d) {
            sql = d->findChild<QPlainTextEdit*>("memSQL")->toPlainText();
            return int(mrOk);
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "SQLText", "", -1));
        QVERIFY2(sql.contains("GOODS", Qt::CaseInsensitive), qPrintable(sql));
        // A many-buttons button: the chosen buttons, in order, replace its list.
        f->SaveButtonParameters("BUTTON_ID13", "7|1");
        QStringList offered;
        FDialogs->ExpectModal("KvMultiStringDialog", [&offered](QDialog* d) {
            auto* chosen = KvChild<QListWidget>(d, "lbxTo");
            for (int i = 0; i < chosen->count(); ++i)
                offered << chosen->item(i)->text();
            chosen->clear();
            chosen->addItems({"Изменить", "Отметить"});
            return int(mrOk);
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "Inner", "RunManyButtons", 13));
        QCOMPARE(offered, QStringList({"Отметить", "Добавить"}));
        QCOMPARE(f->LoadButtonParameters("BUTTON_ID13"), QStringLiteral("2|7"));
        FDialogs->VerifyAllUsed();
    }

    // Named query parameters from the window's link: configured, overridden by a received one of
    // the same name (names without case); a literal gives its text.
    void namedParametersFromTheLink()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TKvExtraLink* link = KvChild<TKvExtraLink>(f, "KvExtraLink");
        link->ExtraParameters().AddMetaParameter("Limit", ptInfo, "", "", "1", "", snEqual);
        link->ExtraParameters().AddMetaParameter("ONLY_CONFIGURED", ptInfo, "", "", "c", "", snEqual);
        link->OutParameters().AddMetaParameter("LIMIT", ptInfo, "", "", "'O''Brien'", "", snEqual);
        struct TCase {
            const char* Name;
            bool Found;
            const char* Value;
        };
        for (const TCase& c : {TCase{"limit", true, "O'Brien"}, TCase{"ONLY_CONFIGURED", true, "c"},
                               TCase{"NONE", false, ""}}) {
            QString value;
            bool nullIfEmpty = false;
            QCOMPARE(f->DoSetNamedParamStringValue(nullptr, c.Name, value, nullIfEmpty), c.Found);
            QVERIFY(nullIfEmpty);
            if (c.Found)
                QCOMPARE(value, QString::fromUtf8(c.Value));
        }
    }

    // With changes saved (the admin window), a closing window writes its buttons as the grid has
    // them after keeping a backup; a table limited by roles is never written.
    void savesButtonsWithBackup()
    {
        FFx->Form->SetSaveChanges(true);
        auto closeWindow = [this](TGridForm* f) {
            QPointer<TGridForm> closed(f);
            f->MdiFrame()->close();
            QTRY_VERIFY(!closed);
        };
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        const QString file = f->IniFilePath();
        const QString backup = file.left(file.size() - 4) + QStringLiteral(".~ini");
        const QString count = TKvIniFile(file).ReadString("BUTTONS", "RecordCount", "");
        KvChild<TKvDBGrid>(f, "Component")->Bill.FindByCodeButton(3)->Caption = QStringLiteral("Убрать");
        closeWindow(f);
        QVERIFY(QFile::exists(backup));
        QCOMPARE(TKvIniFile(backup).ReadString("BUTTONS_2", "Caption", ""), QStringLiteral("Удалить"));
        QCOMPARE(TKvIniFile(file).ReadString("BUTTONS_2", "Caption", ""), QStringLiteral("Убрать"));
        QCOMPARE(TKvIniFile(file).ReadString("BUTTONS", "RecordCount", ""), count);
        f = OpenGoods();
        QVERIFY(f);
        KvChild<TKvIniClientDataSet>(f, "ButtonsParams")->SetFilter(QStringLiteral("Code=1"));
        KvChild<TKvIniClientDataSet>(f, "ButtonsParams")->SetFiltered(true);
        KvChild<TKvDBGrid>(f, "Component")->Bill.FindByCodeButton(1)->Caption = QStringLiteral("Новая");
        closeWindow(f);
        QCOMPARE(TKvIniFile(file).ReadString("BUTTONS", "RecordCount", ""), count);
        QCOMPARE(TKvIniFile(file).ReadString("BUTTONS_0", "Caption", ""), QStringLiteral("Добавить"));
    }

    // The window's button timer: its settings from "KV_TIMER", presses of its button through the
    // window's dispatch, none while its loading did not finish, its settings back at close.
    void buttonTimerPressesItsButton()
    {
        const QString file = FFx->Config + QStringLiteral("parameters/goods.ini");
        auto writeTimer = [&file](const char* interval, const char* button) {
            TKvIniFile ini(file);
            ini.WriteString("KV_TIMER", "KVTIMER_INTERVAL", interval);
            ini.WriteString("KV_TIMER", "KVTIMER_TIMERBUTTON", button);
            ini.WriteString("KV_TIMER", "KVTIMER_ACTIVE", " true ");
            ini.UpdateFile();
        };
        writeTimer("30", "9"); // "В конец"
        FFx->Form->SetSaveChanges(true);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QCOMPARE(QFileInfo(f->IniFilePath()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        TKvButtonsTimer* t = KvChild<TKvButtonsTimer>(f, "ButtonsTimer");
        QCOMPARE(t->Interval(), 30);
        QCOMPARE(t->TimerButton(), 9);
        QVERIFY(t->Active());
        QVERIFY(t->EnabledRun());
        QVERIFY(!t->ChangedSettings());
        TDataSet* ds = f->DataSet();
        ds->First();
        QTRY_COMPARE(ds->FieldByName("ID")->AsInteger(), 7);
        // Switched off (as while the window loads): the interval runs on, nothing is pressed.
        t->SetEnabled(false);
        ds->First();
        QTest::qWait(150);
        QVERIFY(t->Timer()->isActive());
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 1);
        t->SetEnabled(true);
        // The editor's run request reaches the timer's set-up dialog.
        FDialogs->ExpectModal(QStringLiteral("FormKvButtonsTimerConfig"), [](QDialog* d) {
            d->findChild<QLineEdit*>("edInterval")->setText(QStringLiteral("60"));
            d->findChild<QCheckBox*>("chbActive")->setChecked(false);
            d->findChild<QComboBox*>("cbButtons")->setCurrentIndex(4); // "Сортировка"
            d->findChild<QPushButton*>("btnOk")->click();
            return d->result();
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "ButtonsTimer", "EditComponent", -1));
        FDialogs->VerifyAllUsed();
        QCOMPARE(t->Interval(), 60000);
        QCOMPARE(t->TimerButton(), 5);
        QVERIFY(!t->Active());
        QVERIFY(!t->Timer()->isActive());
        QPointer<TGridForm> closed(f);
        f->MdiFrame()->close();
        QTRY_VERIFY(!closed);
        TKvIniFile ini(file);
        QCOMPARE(ini.ReadSection("KV_TIMER"),
                 QStringList({"KVTIMER_INTERVAL", "KVTIMER_TIMERBUTTON", "KVTIMER_ACTIVE"}));
        QCOMPARE(ini.ReadString("KV_TIMER", "KVTIMER_INTERVAL", ""), QStringLiteral("60000"));
        QCOMPARE(ini.ReadString("KV_TIMER", "KVTIMER_TIMERBUTTON", ""), QStringLiteral("5"));
        QCOMPARE(ini.ReadString("KV_TIMER", "KVTIMER_ACTIVE", ""), QStringLiteral("false"));
    }

    // A load that ends early (the data does not open) leaves the timer switched off.
    void buttonTimerStaysOffAfterAFailedLoad()
    {
        const QString file = FFx->Config + QStringLiteral("parameters/goods.ini");
        {
            TKvIniFile ini(file);
            ini.WriteString("KV_TIMER", "KVTIMER_INTERVAL", "30");
            ini.WriteString("KV_TIMER", "KVTIMER_TIMERBUTTON", "9");
            ini.WriteString("DATASOURCE", "SQL_Line_1", "FROM NO_SUCH_TABLE WHERE 1=1");
            ini.UpdateFile();
        }
        QStringList errors;
        auto note = [&errors](QDialog* d) {
            errors << KvErrorWindowText(d);
            return int(mrOk);
        };
        FDialogs->ExpectModal("ErrorShowWindow", note).ExpectModal("ErrorShowWindow", note);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        // The data error, then the window's "AUTO" button (pressed once) failing on closed data.
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors[0].startsWith(QStringLiteral("Ошибка при инициализации источника данных.")),
                 qPrintable(errors[0]));
        QCOMPARE(KvChild<TKvButtonsTimer>(f, "ButtonsTimer")->TimerButton(), 9);
        QVERIFY(!KvChild<TKvButtonsTimer>(f, "ButtonsTimer")->EnabledRun());
        // No press of the timer's button: it would fail the same way with another error box.
        QTest::qWait(150);
        QCOMPARE(errors.size(), 2);
        FDialogs->VerifyAllUsed();
    }
};

QTEST_MAIN(TestGridWindow)
#include "tst_gridwindow.moc"
