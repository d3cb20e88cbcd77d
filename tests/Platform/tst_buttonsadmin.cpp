// The main window's administration operations in the running program, on SQLite (a BDE alias)
// and on the Firebird test server (an IBX connection): the stored-procedure set-up writes the
// button's section and the grid window then runs that procedure; the window link dialog writes
// "WINDOW_ID" with the link; the other set-ups and the catalogue of "method_names.ini".
#include "WindowFixture.h"

#include "DialogKeys.h"
#include "Cp1251Refusal.h"
#include "FbTestDatabase.h"
#include "Platform/ConfigInnerProcForm.h"
#include "Platform/FormStoredProcConfig.h"
#include "Platform/GridForm.h"
#include "Platform/KvButtonConfigDescription.h"
#include "Platform/KvButtonsConfig.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvDBGrid.h"
#include "data/KvMenuDataSet.h"
#include "data/KvMetaLink.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "framework/db/DataSet.h"
#include "framework/testsupport/TestDialogService.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

QByteArray ReadAll(const QString& AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestButtonsAdmin : public QObject {
    Q_OBJECT

    std::unique_ptr<TPlatformFixture> FFx;
    std::unique_ptr<TFbTestDatabase> FFb;
    std::unique_ptr<TTestDialogService> FDialogs;
    QString FGoods;

    bool Firebird() const { return QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("Firebird")); }

    void Exec(const QString& ASql)
    {
        if (FFb) {
            FFb->Exec(ASql);
            return;
        }
        SqliteExec(FixtureDatabase(*FFx), ASql);
    }

    QStringList Rows(const QString& ASql)
    {
        if (!FFb)
            return SqliteRows(FixtureDatabase(*FFx), ASql);
        QStringList rows;
        for (const QString& r : FFb->Rows(ASql))
            rows << r.section(QLatin1Char('|'), 0, 0);
        return rows;
    }

    void WriteGoodsWindow(TConfigFolderBuilder& cfg)
    {
        const QString alias = FFb ? QStringLiteral("FB") : QStringLiteral("ORDERS");
        const QString technology = FFb ? QStringLiteral("IBX_TYPE") : QStringLiteral("BDE_TYPE");
        TConfigFile& f = cfg.File(QStringLiteral("parameters/goods.ini"));
        WriteButtons(f, QStringLiteral("BUTTONS"),
                     {{"Пересчитать", "Inner.RunStoredProc", "", 4}, {"Журнал", "Inner.GridWindow", "", 8}});
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "2")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Товар")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, NAME FROM GOODS ORDER BY ID")
            .Key("DATABASENAME", alias)
            .Key("DATATECHNOLOGY", technology)
            .Key("DATATYPE", "QUERY")
            .Key("ENABLED", "1");
        WriteLinkParam(f.Section("BUTTON_ID8"), "GOODS_ID", "FILTER", "ID", "GOODS_ID");
        cfg.File(QStringLiteral("standard_buttons.ini"))
            .Section("BUTTONSCONFIG_SECTION")
            .Key("STANDARD_BUTTONS_TKVDBGRID_Lines", "1")
            .Key("STANDARD_BUTTONS_TKVDBGRID", "")
            .Key("STANDARD_BUTTONS_TKVDBGRID_Line_0", "Справочник=F5 | Обновить | | | Inner.ReloadWindow | ");
        cfg.File(QStringLiteral("method_names.ini"))
            .Section("PROCEDURES_TKvDBGrid")
            .Key("Inner.RunStoredProc", "Процедура\tХранимая процедура")
            .Section("PROCEDURES_ANYONE")
            .Key("Inner.ReloadWindow", "Обновить\tПеречитать");
    }

    TGridForm* OpenGoods()
    {
        QAction* goods = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Товары"));
        if (!goods)
            return nullptr;
        goods->trigger();
        return qobject_cast<TGridForm*>(FFx->Form->FindWindow(2));
    }

    // The error window with a message that holds AText.
    void ExpectError(const QString& AText) { ExpectErrorWindow(*FDialogs, AText); }

private slots:
    void init()
    {
        FFx = std::make_unique<TPlatformFixture>();
        if (Firebird()) {
            KV_REQUIRE_FB_SERVER();
            FFb = std::make_unique<TFbTestDatabase>();
            UseFirebirdAlias(*FFx, FFb->DatabaseName());
        }
        FFx->WriteStandard();
        Exec(QStringLiteral("CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60))"));
        Exec(QStringLiteral("INSERT INTO GOODS VALUES (1, 'ручка')"));
        Exec(QStringLiteral("INSERT INTO GOODS VALUES (5, 'O''Brien')"));
        Exec(QStringLiteral("CREATE TABLE PRICE_LOG (GOODS_ID INTEGER, PRICE DOUBLE PRECISION)"));
        if (FFb)
            Exec(QStringLiteral("CREATE PROCEDURE SET_PRICE (ID INTEGER, V VARCHAR(60)) AS BEGIN "
                                "INSERT INTO PRICE_LOG (GOODS_ID, PRICE) VALUES (:ID, CHAR_LENGTH(:V)); END"));
        TConfigFolderBuilder cfg(FFx->Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Товары"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods.ini"), 2, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Журнал цен"), QStringLiteral("GridWindow"),
                         QStringLiteral("price_log.ini"), 3, QStringLiteral("HIDE"), QString()},
                        {QStringLiteral("Отчёты"), QStringLiteral("Остатки"), QStringLiteral("ReportWindow"),
                         QStringLiteral("rest.ini"), 4, QString(), QString()},
                        {QStringLiteral("Отчёты"), QStringLiteral("-"), QStringLiteral("ReportWindow"), QString(), 5,
                         QString(), QString()},
                        {QStringLiteral("Отчёты"), QStringLiteral("Скрытый отчёт"), QStringLiteral("ReportWindow"),
                         QStringLiteral("hidden.ini"), 6, QStringLiteral("DISABLE"), QString()}});
        WriteGoodsWindow(cfg);
        cfg.Write();
        FGoods = FFx->Config + QStringLiteral("parameters/goods.ini");
        FDialogs = std::make_unique<TTestDialogService>();
        QVERIFY(FFx->Start());
    }

    void cleanup()
    {
        CloseMainWindow(FFx.get(), FDialogs.get());
        FDialogs.reset();
        FFx.reset();
        FFb.reset();
    }

    void storedProcedureSetUpRunsInTheWindow_data() { AddBackendRows(); }
    void storedProcedureSetUpRunsInTheWindow()
    {
        TMainForm* main = FFx->Form;
        main->Config(FGoods, QStringLiteral("BUTTON_ID4"), QStringLiteral("RunStoredProc"));
        QPointer<TFormStoredProcConfig> form = main->findChild<TFormStoredProcConfig*>();
        QVERIFY(form);
        QVERIFY(!main->isEnabled());
        // A section without keys: BDE, the default words, one empty value.
        QVERIFY(KvChild<QRadioButton>(form, "rbBDE")->isChecked());
        QCOMPARE(KvChild<QLineEdit>(form, "edtScriptBegin")->text(), QStringLiteral("EXECUTE PROCEDURE"));
        QCOMPARE(KvChild<QLineEdit>(form, "edtScriptEnd")->text(), QStringLiteral(";"));
        QCOMPARE(form->ParameterValues(), QStringList({QString()}));
        KvChild<QTableWidget>(form, "Parameters")->item(0, 1)->setText(QStringLiteral("[ID]"));
        if (FFb) {
            KvChild<QRadioButton>(form, "rbIBX")->setChecked(true);
            QCOMPARE(KvChild<QLineEdit>(form, "edtScriptBegin")->text(), QStringLiteral("EXECUTE PROCEDURE "));
            QCOMPARE(KvChild<QLineEdit>(form, "edtScriptEnd")->text(), QString());
            QCOMPARE(form->IBXAliases(), QStringList({QStringLiteral("FB")}));
            // The alias connects through the main window; the list asks the database once.
            KvChild<TKvDropDownCombo>(form, "AliasNames")->setCurrentText(QStringLiteral("FB"));
            form->ChooseAlias(QStringLiteral("FB"));
            QVERIFY(form->IBDatabase());
            KvChild<TKvDropDownCombo>(form, "StoredProc")->showPopup();
            KvChild<TKvDropDownCombo>(form, "StoredProc")->hidePopup();
            KvChild<TKvDropDownCombo>(form, "StoredProc")->showPopup();
            KvChild<TKvDropDownCombo>(form, "StoredProc")->hidePopup();
            QCOMPARE(form->ProcedureQueries(), 1);
            QCOMPARE(KvChild<TKvDropDownCombo>(form, "StoredProc")->findText(QStringLiteral("SET_PRICE")) >= 0, true);
            KvChild<TKvDropDownCombo>(form, "StoredProc")->setCurrentText(QStringLiteral("SET_PRICE"));
            form->AddParameter();
            KvChild<QTableWidget>(form, "Parameters")->item(1, 1)->setText(QStringLiteral("[NAME]"));
        } else {
            // SQLite keeps no procedures: the words around a function make the call a statement.
            KvChild<TKvDropDownCombo>(form, "AliasNames")->setCurrentText(QStringLiteral("ORDERS"));
            form->ChooseAlias(QStringLiteral("ORDERS"));
            KvChild<TKvDropDownCombo>(form, "StoredProc")->showPopup();
            KvChild<TKvDropDownCombo>(form, "StoredProc")->hidePopup();
            QVERIFY(form->Filled());
            KvChild<TKvDropDownCombo>(form, "StoredProc")->setCurrentText(QStringLiteral("ABS"));
            KvChild<QLineEdit>(form, "edtScriptBegin")
                ->setText(QStringLiteral("INSERT INTO PRICE_LOG (GOODS_ID, PRICE) SELECT ID, 7 FROM GOODS WHERE ID ="));
            KvChild<QLineEdit>(form, "edtScriptEnd")->clear();
        }
        form->Generate();
        const QString sql = KvChild<QPlainTextEdit>(form, "memSQLText")->toPlainText();
        QVERIFY2(sql.contains(FFb ? QStringLiteral("SET_PRICE(?, ?)") : QStringLiteral("ABS([ID])")), qPrintable(sql));
        KvChild<QPushButton>(KvChild<TKvComPanel>(form, "KvComPanel1"), "btnOk")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
        QVERIFY(main->isEnabled());
        {
            const TKvIniFile ini(FGoods);
            QCOMPARE(ini.ReadString("BUTTON_ID4", "STORED_PROC_ADO_BDE", QString()), FFb ? QString("ibx") : QString("bde"));
            QCOMPARE(ini.ReadString("BUTTON_ID4", "STORED_PROC_DATABASE", QString()), FFb ? QString("FB") : QString("ORDERS"));
            QCOMPARE(ini.ReadStrings("BUTTON_ID4", "STORED_PROC_PARAMETERS").size(), FFb ? 2 : 1);
        }
        // The window runs what the dialog wrote.
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 5));
        Press(f, 4);
        QCOMPARE(Rows(QStringLiteral("SELECT GOODS_ID FROM PRICE_LOG")), QStringList({"5"}));
        QCOMPARE(Rows(QStringLiteral("SELECT CAST(PRICE AS INTEGER) FROM PRICE_LOG")), QStringList({"7"}));
        FDialogs->VerifyAllUsed();
    }

    // The alias typed into the box is the alias the procedure list asks (no Enter, no choice from
    // the list); the call generated shows on the dialog's button face, not on white.
    void storedProcedureTypedAliasAndMemo_data() { AddBackendRows(); }
    void storedProcedureTypedAliasAndMemo()
    {
        TMainForm* main = FFx->Form;
        main->Config(FGoods, QStringLiteral("BUTTON_ID4"), QStringLiteral("RunStoredProc"));
        QPointer<TFormStoredProcConfig> form = main->findChild<TFormStoredProcConfig*>();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        if (FFb) {
            auto* ibx = KvChild<QRadioButton>(form, "rbIBX");
            QTest::mouseClick(ibx, Qt::LeftButton, {}, QPoint(8, ibx->height() / 2));
            QVERIFY(ibx->isChecked());
        }
        auto* aliases = KvChild<TKvDropDownCombo>(form, "AliasNames");
        aliases->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), FFb ? QStringLiteral("FB") : QStringLiteral("ORDERS"));
        auto* procs = KvChild<TKvDropDownCombo>(form, "StoredProc");
        procs->showPopup();
        procs->hidePopup();
        QVERIFY(form->Filled());
        QCOMPARE(procs->findText(QStringLiteral("SET_PRICE")) >= 0, bool(FFb));
        auto* memo = KvChild<QPlainTextEdit>(form, "memSQLText");
        form->findChild<QTabWidget*>()->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(memo));
        const QImage face = memo->viewport()->grab().toImage();
        QCOMPARE(face.pixelColor(face.width() / 2, face.height() - 3), form->palette().color(QPalette::Button));
        KvChild<QPushButton>(KvChild<TKvComPanel>(form, "KvComPanel1"), "btnCancel")->click();
        FDialogs->VerifyAllUsed();
    }

    void storedProcedureGridEdits()
    {
        TMainForm* main = FFx->Form;
        {
            TKvIniFile ini(FGoods);
            ini.WriteString("BUTTON_ID4", "STORED_PROC_ADO_BDE", "bde");
            ini.WriteStrings("BUTTON_ID4", "STORED_PROC_PARAMETERS", {"a", "b", "c", "d"});
            ini.UpdateFile();
        }
        main->Config(FGoods, QStringLiteral("BUTTON_ID4"), QStringLiteral("RunStoredProc"));
        QPointer<TFormStoredProcConfig> form = main->findChild<TFormStoredProcConfig*>();
        QVERIFY(form);
        QCOMPARE(form->ParameterValues(), QStringList({"a", "b", "c", "d"}));
        KvChild<QTableWidget>(form, "Parameters")->setCurrentCell(1, 1);
        form->DeleteParameter();
        QCOMPARE(form->ParameterValues(), QStringList({"a", "c", "d"}));
        QCOMPARE(KvChild<QTableWidget>(form, "Parameters")->item(2, 0)->text(), QStringLiteral("3"));
        form->SwapCells(0, 2);
        QCOMPARE(form->ParameterValues(), QStringList({"d", "c", "a"}));
        for (int i = 0; i < 3; ++i) {
            KvChild<QTableWidget>(form, "Parameters")->setCurrentCell(0, 1);
            form->DeleteParameter();
        }
        QCOMPARE(form->ParameterValues(), QStringList({QString()}));
        form->AddParameter();
        QCOMPARE(KvChild<QTableWidget>(form, "Parameters")->rowCount(), 1);
        // ADO writes no begin and end; one empty value is no values. The procedure list needs the
        // connection string first.
        KvChild<QRadioButton>(form, "rbADO")->setChecked(true);
        ExpectError(QStringLiteral("Не определена строка соединения с базой данных ADO."));
        form->FillStoredProcs();
        KvChild<QLineEdit>(form, "ADOConnectionString")->setText(QStringLiteral("Provider=MSDASQL;DSN=nothing"));
        form->KvComPanel1OkClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
        const TKvIniFile ini(FGoods);
        QCOMPARE(ini.ReadString("BUTTON_ID4", "STORED_PROC_ADO_BDE", QString()), QStringLiteral("ado"));
        QCOMPARE(ini.ReadString("BUTTON_ID4", "STORED_PROC_DATABASE", QString()),
                 QStringLiteral("Provider=MSDASQL;DSN=nothing"));
        QVERIFY(!ini.ValueExists("BUTTON_ID4", "STORED_PROC_SCRIPTBEGIN"));
        QCOMPARE(ini.ReadString("BUTTON_ID4", "STORED_PROC_PARAMETERS_Lines", QString()), QStringLiteral("0"));
        FDialogs->VerifyAllUsed();
    }

    void linkDialogWritesTheWindowAndTheLink()
    {
        TMainForm* main = FFx->Form;
        // A "PrintReport" button offers the report windows, inaccessible ones included.
        QStringList offered;
        FDialogs->ExpectModal(QStringLiteral("ConfigInnerProcForm"), [&](QDialog* d) {
            auto* form = static_cast<TConfigInnerProcForm*>(d);
            if (form->WindowID() != -1 || form->ProcName() != QLatin1String("ReportWindow"))
                return int(mrAbort);
            KvChild<QPushButton>(form, "Button2")->click();
            return int(mrCancel);
        });
        FDialogs->ExpectModal(QStringLiteral("ChooseMenuItem"), [&](QDialog* d) {
            auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView"));
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                offered << tree->topLevelItem(i)->text(0);
                for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                    offered << QStringLiteral("  ") + tree->topLevelItem(i)->child(j)->text(0);
            }
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            return int(mrOk);
        });
        const QByteArray before = ReadAll(FGoods);
        main->Config(FGoods, QStringLiteral("BUTTON_ID8"), QStringLiteral("PrintReport"));
        QCOMPARE(offered, QStringList({"Отчёты", "  Остатки", "  Скрытый отчёт"}));
        // Cancel wrote nothing.
        QCOMPARE(ReadAll(FGoods), before);

        // OK: the link and the chosen window together.
        FDialogs->ExpectModal(QStringLiteral("ConfigInnerProcForm"), [&](QDialog* d) {
            KvChild<QPushButton>(d, "Button2")->click();
            KvChild<QPushButton>(KvChild<TKvComPanel>(d, "ComPanel"), "btnOk")->click();
            return d->result();
        });
        FDialogs->ExpectModal(QStringLiteral("ChooseMenuItem"), [&](QDialog* d) {
            auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView"));
            tree->setCurrentItem(tree->topLevelItem(0)->child(1));
            return int(mrOk);
        });
        main->Config(FGoods, QStringLiteral("BUTTON_ID8"), QStringLiteral("GridWindow"));
        {
            const TKvIniFile ini(FGoods);
            QCOMPARE(ini.ReadString("BUTTON_ID8", "WINDOW_ID", QString()), QStringLiteral("3"));
            TKvMetaLink link;
            link.LoadFromIni(const_cast<TKvIniFile*>(&ini), QStringLiteral("BUTTON_ID8"));
            QCOMPARE(link.MetaParameters().Count(), 1);
            QCOMPARE(link.MetaParameters().Items(0)->ParamFieldTo, QStringLiteral("GOODS_ID"));
        }
        // A section without "WINDOW_ID": OK writes -1.
        FDialogs->ExpectModal(QStringLiteral("ConfigInnerProcForm"), [](QDialog*) { return int(mrOk); });
        main->Config(FGoods, QStringLiteral("BUTTON_ID9"), QStringLiteral("CubeWindow"));
        QCOMPARE(TKvIniFile(FGoods).ReadString("BUTTON_ID9", "WINDOW_ID", QString()), QStringLiteral("-1"));
        FDialogs->VerifyAllUsed();
    }

    void otherSetUpsAndTheCatalogue()
    {
        TMainForm* main = FFx->Form;
        // The document filler's form edits the button's section; Cancel writes nothing.
        {
            TKvIniFile ini(FGoods);
            ini.WriteString("BUTTON_ID1", "WORDCUT__FILENAME", "act.docx");
            ini.UpdateFile();
        }
        QStringList shown;
        auto wordCut = [&shown](int AResult) {
            return [&shown, AResult](QDialog* d) {
                auto* document = d->findChild<TKvComboEdit*>(QStringLiteral("KvComboEdit1"));
                auto* folder = d->findChild<TKvComboEdit*>(QStringLiteral("KvComboEdit2"));
                shown << document->Text();
                document->SetText(QStringLiteral("C:\\Шаблоны\\акт.odt"));
                folder->SetText(QStringLiteral("copies\\"));
                return AResult;
            };
        };
        FDialogs->ExpectModal(QStringLiteral("FormTKvMSWordCutCGF"), wordCut(mrCancel));
        main->Config(FGoods, QStringLiteral("BUTTON_ID1"), QStringLiteral("MSWordCut"));
        QCOMPARE(TKvIniFile(FGoods).ReadString("BUTTON_ID1", "WORDCUT__FILENAME", QString()), QStringLiteral("act.docx"));
        QVERIFY(!TKvIniFile(FGoods).ValueExists("BUTTON_ID1", "WORDCUT__DEST_DIR"));
        FDialogs->ExpectModal(QStringLiteral("FormTKvMSWordCutCGF"), wordCut(mrOk));
        main->Config(FGoods, QStringLiteral("BUTTON_ID1"), QStringLiteral("MSWordCut"));
        QCOMPARE(TKvIniFile(FGoods).ReadString("BUTTON_ID1", "WORDCUT__FILENAME", QString()),
                 QStringLiteral("C:\\Шаблоны\\акт.odt"));
        QCOMPARE(TKvIniFile(FGoods).ReadString("BUTTON_ID1", "WORDCUT__DEST_DIR", QString()), QStringLiteral("copies\\"));
        QCOMPARE(shown, (QStringList{QStringLiteral("act.docx"), QStringLiteral("act.docx")}));
        // The OpenOffice Calc export and the template report have no set-up here.
        main->Config(FGoods, QStringLiteral("BUTTON_ID1"), QStringLiteral("ExportOpenOffice"));
        main->Config(FGoods, QStringLiteral("BUTTON_ID1"), QStringLiteral("MakeBaseReport"));
        ExpectError(QStringLiteral("Настройка не предусмотрена."));
        main->Config(FGoods, QStringLiteral("BUTTON_ID1"), QStringLiteral("Delete"));
        // An empty entry writes an empty variable name.
        {
            TKvIniFile ini(FGoods);
            ini.WriteString("ENVIRONMENT_BUTTON", "BUTTON_ID1", "OLD");
            ini.UpdateFile();
        }
        FDialogs->ExpectInput(QStringLiteral("Укажите переменную"), QString());
        main->Config(FGoods, QStringLiteral("BUTTON_ID1"), QStringLiteral("CallVariable"));
        QVERIFY(TKvIniFile(FGoods).ValueExists("ENVIRONMENT_BUTTON", "BUTTON_ID1"));
        QCOMPARE(TKvIniFile(FGoods).ReadString("ENVIRONMENT_BUTTON", "BUTTON_ID1", "x"), QString());
        // Without a security back end the role commands do nothing.
        QVERIFY(!main->GrantWindowRoles(nullptr, 2, QStringLiteral("Товары")));
        QVERIFY(!main->GrantButtonRoles(nullptr, 2, 4, QStringLiteral("Пересчитать")));
        // The catalogue of the configuration.
        TKvButtonsConfigItems* procedures = main->GetButtonsConfigProceduresList();
        QVERIFY(procedures->Count() >= 2);
        QCOMPARE(procedures->Item(0)->NickName(), QStringLiteral("Inner.ReloadWindow"));
        QCOMPARE(procedures->Item(1)->ClassBelong(), QStringLiteral("TKvDBGrid"));
        QCOMPARE(main->GetButtonsConfigSwitchesList()->Count(), 0);
        FDialogs->VerifyAllUsed();
    }

    // A window file that cannot be written: the document filler's "Настройка" tells it at "Ок" and
    // stays open with the two typed paths, and the variable's input comes back with the typed name;
    // once the file can be written, "Ок" writes them.
    void setUpsStayOpenWhenTheWindowFileCannotBeWritten()
    {
        TMainForm* main = FFx->Form;
        TImmutableFile locked(FGoods);
        if (!locked.Locked)
            QSKIP("chattr is not available here");
        QStringList seen;
        FDialogs->ExpectModal(QStringLiteral("FormTKvMSWordCutCGF"), [&](QDialog* d) {
            d->show();
            auto* document = d->findChild<TKvComboEdit*>(QStringLiteral("KvComboEdit1"));
            auto* folder = d->findChild<TKvComboEdit*>(QStringLiteral("KvComboEdit2"));
            document->Edit()->setFocus();
            TypeText(document->Edit(), QStringLiteral("акт.odt"));
            folder->Edit()->setFocus();
            TypeText(folder->Edit(), QStringLiteral("copies"));
            ClickOk(d);
            seen << QStringLiteral("open:%1 %2 %3").arg(d->isVisible()).arg(document->Text(), folder->Text());
            locked.Release();
            return ClickOk(d);
        });
        FDialogs->ExpectMessage(QStringLiteral("goods.ini"));
        main->Config(FGoods, QStringLiteral("BUTTON_ID1"), QStringLiteral("MSWordCut"));
        FDialogs->VerifyAllUsed();
        QCOMPARE(seen, QStringList{QStringLiteral("open:1 акт.odt copies")});
        QCOMPARE(TKvIniFile(FGoods).ReadString("BUTTON_ID1", "WORDCUT__FILENAME", QString()), QStringLiteral("акт.odt"));
        QCOMPARE(TKvIniFile(FGoods).ReadString("BUTTON_ID1", "WORDCUT__DEST_DIR", QString()), QStringLiteral("copies"));

        TImmutableFile lockedAgain(FGoods);
        FDialogs->ExpectInput(QStringLiteral("Укажите переменную"), QStringLiteral("СКИДКА"));
        FDialogs->ExpectMessage(QStringLiteral("goods.ini"));
        FDialogs->ExpectInput(QStringLiteral("Укажите переменную"), QStringLiteral("СКИДКА"), false);
        main->Config(FGoods, QStringLiteral("BUTTON_ID1"), QStringLiteral("CallVariable"));
        FDialogs->VerifyAllUsed();
        QVERIFY(!TKvIniFile(FGoods).ValueExists("ENVIRONMENT_BUTTON", "BUTTON_ID1"));
    }

    // The grid window's button editor: shown and filled in admin mode, its set-up requests go to
    // the main window, its edits are applied on the close question and written to the window file.
    void gridWindowEditsItsButtons()
    {
        TMainForm* main = FFx->Form;
        main->SetAdminMode(true);
        main->SetSaveChanges(true);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TKvButtonsConfig* editor = KvChild<TKvButtonsConfig>(f, "KvButtonsConfig1");
        QVERIFY(editor->Active());
        QVERIFY(!editor->isHidden());
        QCOMPARE(editor->Caption(), QStringLiteral("goods.ini  Код: 2"));
        QCOMPARE(editor->CodeWindow, 2);
        QCOMPARE(editor->MainTree()->topLevelItemCount(), 2);
        editor->MainTree()->setCurrentItem(editor->MainTree()->topLevelItem(0));
        QCOMPARE(editor->FOptionProcedure->Text(), QStringLiteral("Процедура"));
        // The window's run method hands the inner procedure's set-up to the main window.
        f->OnConfig = [main](const QString& AIniFile, const QString& AButtonID, const QString& AMethodName) {
            main->Config(AIniFile, AButtonID, AMethodName);
            return true;
        };
        editor->ExecuteFunctionConfig();
        QPointer<TFormStoredProcConfig> dialog = main->findChild<TFormStoredProcConfig*>();
        QVERIFY(dialog);
        dialog->KvComPanel1CancelClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);

        // A new button with a procedure of the catalogue; Cancel on the close question keeps it.
        editor->MainTree()->setCurrentItem(editor->MainTree()->topLevelItem(1));
        editor->ExecuteAddButton();
        FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
            auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
            const auto found = tree->findItems(QStringLiteral("Обновить"), Qt::MatchExactly);
            if (found.isEmpty())
                return int(mrCancel);
            tree->setCurrentItem(found.first());
            return int(mrOk);
        });
        editor->ChooseProcedure();
        FDialogs->ExpectMessage(QStringLiteral("Сохранить настройку кнопок?"), mrCancel);
        f->Close();
        QCOMPARE(main->FindWindow(2), f);
        FDialogs->ExpectMessage(QStringLiteral("Сохранить настройку кнопок?"), mrYes);
        f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!main->FindWindow(2));
        {
            const TKvIniFile ini(FGoods);
            QCOMPARE(ini.ReadString("BUTTONS", "RecordCount", QString()), QStringLiteral("3"));
            QCOMPARE(ini.ReadString("BUTTONS_2", "Caption", QString()), QStringLiteral("Новая кнопка"));
            QCOMPARE(ini.ReadString("BUTTONS_2", "ProcName", QString()), QStringLiteral("Inner.ReloadWindow"));
            QCOMPARE(ini.ReadString("BUTTONS_1", "Code", QString()), QStringLiteral("8"));
            QVERIFY(ini.ReadString("BUTTONS_2", "Code", QString()).toInt() > 8);
        }
        // Outside admin mode the editor stays hidden and inactive.
        main->SetAdminMode(false);
        f = OpenGoods();
        QVERIFY(f);
        QVERIFY(KvChild<TKvButtonsConfig>(f, "KvButtonsConfig1")->isHidden());
        QVERIFY(!KvChild<TKvButtonsConfig>(f, "KvButtonsConfig1")->Active());
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->Bill.Count(), 3);
        FDialogs->VerifyAllUsed();
    }

    // "Сохранить настройку кнопок?" comes only after an edit the window's buttons do not have: not
    // after a standard set added with none of its buttons chosen, nor after the in-place edit of a
    // name left as it was (F2, Return); a name changed is asked about, and "Нет" leaves the file.
    void closeAsksOnlyAfterAnEdit_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("asked");
        QTest::newRow("standard set, none chosen") << QStringLiteral("set") << false;
        QTest::newRow("name left as it was") << QStringLiteral("same name") << false;
        QTest::newRow("name changed") << QStringLiteral("new name") << true;
    }
    void closeAsksOnlyAfterAnEdit()
    {
        QFETCH(QString, gesture);
        QFETCH(bool, asked);
        TMainForm* main = FFx->Form;
        main->SetAdminMode(true);
        main->SetSaveChanges(true);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        const QByteArray before = ReadAll(FGoods);
        QPointer<TGridForm> f = OpenGoods();
        QVERIFY(f);
        TKvButtonsConfig* editor = KvChild<TKvButtonsConfig>(f, "KvButtonsConfig1");
        QTreeWidget* tree = editor->MainTree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
        QCOMPARE(QApplication::focusWidget(), tree);
        if (gesture == QLatin1String("set")) {
            FDialogs->ExpectModal(QStringLiteral("StandardButtonsConfigForm"), [](QDialog* d) {
                KvChild<QTreeWidget>(d, "TreeView")->setCurrentItem(nullptr);
                return int(mrOk);
            });
            QTest::keyClick(tree, Qt::Key_F3, Qt::ShiftModifier);
            QCOMPARE(FDialogs->Pending(), 0);
        } else {
            QTest::keyClick(tree, Qt::Key_F2);
            auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(edit && tree->isAncestorOf(edit));
            if (gesture == QLatin1String("new name")) {
                edit->selectAll();
                TypeText(edit, QStringLiteral("Пересчёт"));
            }
            QTest::keyClick(edit, Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), tree);
        }
        QCOMPARE(tree->topLevelItemCount(), 2);
        QVERIFY(editor->Changed());
        if (asked)
            FDialogs->ExpectMessage(QStringLiteral("Сохранить настройку кнопок?"), mrNo);
        f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f);
        FDialogs->VerifyAllUsed();
        QCOMPARE(ReadAll(FGoods), before);
    }

    // The keyboard stays with the button editor of an MDI window when the administrator clicks the
    // button of an option field: after the procedure chooser, answered by keys, F2 renames the
    // button in place, and the close question writes both edits.
    void editorKeepsTheKeyboardAfterTheProcedureChooser()
    {
        TMainForm* main = FFx->Form;
        main->SetAdminMode(true);
        main->SetSaveChanges(true);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TKvButtonsConfig* editor = KvChild<TKvButtonsConfig>(f, "KvButtonsConfig1");
        QTreeWidget* tree = editor->MainTree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
        QCOMPARE(QApplication::focusWidget(), tree);
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0));

        QString offered;
        FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&offered](QDialog* d) {
            // The real chooser, run modally and answered by the keys the user presses in its list.
            QTimer::singleShot(0, d, [d, &offered] {
                const bool active = QTest::qWaitFor([d] {
                    return QApplication::focusWidget() && QApplication::focusWidget()->window() == d;
                });
                auto* list = qobject_cast<QTreeWidget*>(QApplication::focusWidget());
                if (!active || !list || list->window() != d) {
                    offered = QStringLiteral("active %1, keyboard at %2")
                                  .arg(active)
                                  .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                   : QStringLiteral("none"));
                    d->reject();
                    return;
                }
                QTest::keyClick(list, Qt::Key_Home);
                for (int i = 0; i < list->topLevelItemCount() && list->currentItem() &&
                                list->currentItem()->text(0) != QStringLiteral("Обновить");
                     ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                offered = list->currentItem() ? list->currentItem()->text(0) : QString();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                if (d->isVisible()) {
                    offered += QStringLiteral(", still open after Return");
                    d->reject();
                }
            });
            return d->exec();
        });
        QToolButton* choose = KvChild<QToolButton>(editor->FOptionProcedure, "Button");
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(offered, QStringLiteral("Обновить"));
        QCOMPARE(editor->FOptionProcedure->Text(), QStringLiteral("Обновить"));
        // The main window takes the keyboard back once the chooser is gone (the window manager
        // activates it again; the offscreen platform has none that would).
        if (!QApplication::activeWindow())
            main->activateWindow();
        QTRY_VERIFY(QApplication::focusWidget());
        QVERIFY2(editor->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget()->objectName()));

        // F2 starts the in-place edit of the caption; the typed name is taken on Return.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(edit && tree->isAncestorOf(edit));
        edit->selectAll();
        TypeText(edit, QStringLiteral("Обновить всё"));
        QCOMPARE(edit->text(), QStringLiteral("Обновить всё"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Обновить всё"));
        QTRY_COMPARE(QApplication::focusWidget(), tree);

        FDialogs->ExpectMessage(QStringLiteral("Сохранить настройку кнопок?"), mrYes);
        f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!main->FindWindow(2));
        const TKvIniFile ini(FGoods);
        QCOMPARE(ini.ReadString("BUTTONS", "RecordCount", QString()), QStringLiteral("2"));
        QCOMPARE(ini.ReadString("BUTTONS_0", "Caption", QString()), QStringLiteral("Обновить всё"));
        QCOMPARE(ini.ReadString("BUTTONS_0", "ProcName", QString()), QStringLiteral("Inner.ReloadWindow"));
        QCOMPARE(ini.ReadString("BUTTONS_0", "Code", QString()), QStringLiteral("4"));
        QCOMPARE(ini.ReadString("BUTTONS_1", "Caption", QString()), QStringLiteral("Журнал"));
        QCOMPARE(ini.ReadString("BUTTONS_1", "ProcName", QString()), QStringLiteral("Inner.GridWindow"));
        FDialogs->VerifyAllUsed();
    }

    void emptyWindowTakesTheStandardSet()
    {
        {
            TKvIniFile ini(FGoods);
            ini.EraseSection(QStringLiteral("BUTTONS"));
            ini.EraseSection(QStringLiteral("BUTTONS_0"));
            ini.EraseSection(QStringLiteral("BUTTONS_1"));
            ini.UpdateFile();
            TKvIniFile standard(FFx->Config + QStringLiteral("standard_buttons.ini"));
            standard.WriteStrings(QStringLiteral("BUTTONSCONFIG_SECTION"), QStringLiteral("STANDARD_BUTTONS_TKVDBGRID"),
                                  {QStringLiteral("Справочник=F5 | Обновить | | | Inner.ReloadWindow | "),
                                   QStringLiteral("Справочник= | Процедура | | REQUEST | Inner.RunStoredProc | "),
                                   QStringLiteral("Прочее= | Другая | | | | ")});
            standard.UpdateFile();
        }
        TMainForm* main = FFx->Form;
        main->SetAdminMode(true);
        FDialogs->ExpectMessage(QStringLiteral("Загрузить стандартный набор кнопок?"), mrOk);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->Bill.Count(), 2);
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->Bill.Items(1)->ButtonProcedureName, QStringLiteral("Inner.RunStoredProc"));
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->Bill.Items(1)->CodeButton, 1);
        QCOMPARE(KvChild<TKvButtonsConfig>(f, "KvButtonsConfig1")->MainTree()->topLevelItemCount(), 2);
        QCOMPARE(KvChild<TKvButtonsConfig>(f, "KvButtonsConfig1")->StandardButtons().size(), 3);
        FDialogs->VerifyAllUsed();
    }
};

QTEST_MAIN(TestButtonsAdmin)
#include "tst_buttonsadmin.moc"
