#pragma once
// The grid window test's fixture: a configuration with the goods window (and the numbers window)
// over SQLite (a BDE alias) or the Firebird test server (an IBX connection), chosen by the data
// tag of each case, the running program, and the helpers that open and read the window.
#include "WindowFixture.h"
#include "ErrorWindowText.h"

#include "BdeTestDatabase.h"
#include "FbTestDatabase.h"
#include "Platform/GridForm.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "Platform/KvDataWindow.h"
#include "Platform/KvButtonsTimer.h"
#include "reports/KvDBGrid.h"
#include "framework/ui/DBGridModel.h"
#include "Platform/KvWindowMetaSource.h"
#include "Common/KvEnvironment.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaFilter.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvEncoding.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "Common/UlvoUserProfile.h"
#include "data/KvDBEditDlg.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/KvIniFile.h"
#include "framework/db/DataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"

#include <QAction>
#include <QLabel>
#include <QFileInfo>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

inline const QStringList kGoods{
    "CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), PRICE DOUBLE PRECISION)",
    "INSERT INTO GOODS VALUES (1, 'Скидка 50%', 10)",
    "INSERT INTO GOODS VALUES (2, 'Скидка 505', 20)",
    "INSERT INTO GOODS VALUES (3, 'a_b', 300)",
    "INSERT INTO GOODS VALUES (4, 'axb', 400)",
    "INSERT INTO GOODS VALUES (5, 'O''Brien', 500)",
    "INSERT INTO GOODS VALUES (6, 'ручка', 6)",
    "INSERT INTO GOODS VALUES (7, 'РУЧКА', 7)",
    "CREATE TABLE PRICE_LOG (GOODS_ID INTEGER, PRICE DOUBLE PRECISION)",
    "CREATE TABLE NOTE_LOG (GOODS_ID INTEGER, NOTE VARCHAR(100), M VARCHAR(100), WHO VARCHAR(60))"};

// How the window files name the goods' back end.
struct TWindowNames {
    QString Technology;
    QString Alias;
    QString ProcMode;
};
inline const TWindowNames kSqliteNames{QStringLiteral("BDE_TYPE"), QStringLiteral("ORDERS"), QStringLiteral("bde")};
inline const TWindowNames kFirebirdNames{QStringLiteral("IBX_TYPE"), QStringLiteral("FB"), QStringLiteral("ibx")};


class TGridWindowTest : public QObject {
    Q_OBJECT

protected:

    std::unique_ptr<TPlatformFixture> FFx;
    std::unique_ptr<TBdeTestDatabase> FDb;
    TWindowNames FNames;
    std::unique_ptr<TTestDialogService> FDialogs;

    void WriteGoodsWindow(TConfigFolderBuilder& cfg)
    {
        TConfigFile& f = cfg.File(QStringLiteral("parameters/goods.ini"));
        WriteButtons(f, QStringLiteral("BUTTONS"), {
            {"Добавить", "Inner.Add", "", 1},
            {"Изменить", "Inner.Edit", "DEFAULT", 2},
            {"Удалить", "Inner.Delete", "", 3},
            {"Пересчитать", "Inner.RunStoredProc", "REQUEST", 4},
            {"Сортировка", "Component.RunSort", "", 5},
            {"Фильтры", "Component.RunNamedFilter", "", 6},
            {"Отметить", "Inner.Mark", "", 7},
            {"Журнал", "Inner.GridWindow", "", 8},
            {"В конец", "Component.RunEnd", "AUTO", 9},
            {"Фильтр по полю", "Inner.SetUserFilterByField", "", 10},
            {"Снять фильтр", "Inner.UnSetUserFilter", "", 11},
            {"Сохранить вид", "Inner.SaveGrid", "", 12},
            {"Заметка", "Inner.RunStoredProc", "", 13},
            {"Нет процедуры", "Inner.RunStoredProc", "", 14},
            {"По имени", "Inner.GridWindow", "", 19},
        });
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "3")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Товар")
            .Key("FIELDSWITCH_Line_1", "")
            .Key("FIELDNAME_Line_2", "PRICE")
            .Key("FIELDCAPTION_Line_2", "Цена")
            .Key("FIELDSWITCH_Line_2", "CUBE_SUM;")
            .Key("SQL_Lines", "4")
            .Key("SQL_Line_0", "SELECT ID, NAME, PRICE")
            .Key("SQL_Line_1", "FROM GOODS WHERE 1=1")
            .Key("SQL_Line_2", "/* INSERT NAMEDFILTER BEGIN */ /* INSERT NAMEDFILTER END */")
            .Key("SQL_Line_3", "ORDER BY ID")
            .Key("DATABASENAME", FNames.Alias)
            .Key("DATATECHNOLOGY", FNames.Technology)
            .Key("DATATYPE", "QUERYTABLE")
            .Key("TABLE_CNT", "1")
            .Key("TABLEDATABASENAME_Line_0", FNames.Alias)
            .Key("TABLENAME_Line_0", "GOODS")
            .Key("TABLEALIASNAME_Line_0", "GOODS")
            .Key("TABLEINDEXNAME_Line_0", "ID")
            .Key("EDITING", "1")
            .Key("SOURCECAPTION", "Товары")
            .Key("FILTER_NAME_Lines", "1")
            .Key("FILTER_NAME_Line_0", "Дорогие")
            .Key("FILTER_0_TEXT_Lines", "1")
            .Key("FILTER_0_TEXT_Line_0", "PRICE > 100")
            .Key("ENABLED", "1");
        f.Section("BUTTON_ID4")
            .Key("STORED_PROC_NAME", "SET_PRICE")
            .Key("STORED_PROC_ADO_BDE", FNames.ProcMode)
            .Key("STORED_PROC_DATABASE", FNames.Alias)
            .Key("STORED_PROC_PARAMETERS_Lines", "2")
            .Key("STORED_PROC_PARAMETERS_Line_0", "[ID]")
            .Key("STORED_PROC_PARAMETERS_Line_1", "[$SelectedFieldValue$]");
        WriteLinkParam(f.Section("BUTTON_ID8").Key("WINDOW_ID", "3"), "GOODS_ID", "FILTER", "ID", "GOODS_ID");
        // A note for the current good: the typed note, the selected column and the window's
        // received WHO, all bound as values.
        f.Section("BUTTON_ID13")
            .Key("STORED_PROC_NAME", "SET_NOTE")
            .Key("STORED_PROC_ADO_BDE", FNames.ProcMode)
            .Key("STORED_PROC_DATABASE", FNames.Alias)
            .Key("STORED_PROC_PARAMETERS_Lines", "4")
            .Key("STORED_PROC_PARAMETERS_Line_0", "[ID]")
            .Key("STORED_PROC_PARAMETERS_Line_1", "[NOTE]")
            .Key("STORED_PROC_PARAMETERS_Line_2", "[$SelectedFieldName$]=[name]")
            .Key("STORED_PROC_PARAMETERS_Line_3", "[SpecialClientDataSet.WHO] [WHAT]")
            .Key("PARAM_COUNT", "2")
            .Key("PARAM_NAME_Line_1", "WHAT")
            .Key("PARAM_TYPE_Line_1", "INFO")
            .Key("PARAM_VALUE_Line_1", "[ID]:[PRICE]")
            .Key("PARAM_NAME_Line_0", "NOTE")
            .Key("PARAM_TYPE_Line_0", "INFO")
            .Key("PARAM_FIELDFROM_Line_0", "")
            .Key("PARAM_FIELDTO_Line_0", "")
            .Key("PARAM_SIGN_Line_0", "=")
            .Key("PARAM_VALUE_Line_0", "")
            .Key("PARAM_SWITCH_Line_0", "INPUT_STRING;")
            .Key("CAPTION_TEMPLATE", "к [NAME]");
        f.Section("BUTTON_ID14")
            .Key("STORED_PROC_NAME", "NO_SUCH_PROC")
            .Key("STORED_PROC_ADO_BDE", FNames.ProcMode)
            .Key("STORED_PROC_DATABASE", FNames.Alias)
            .Key("STORED_PROC_PARAMETERS_Lines", "1")
            .Key("STORED_PROC_PARAMETERS_Line_0", "[ID]");
        // The goods of the same name: the name reaches the called window's query as a literal.
        WriteLinkParam(f.Section("BUTTON_ID19").Key("WINDOW_ID", "4"), "P_NAME", "FILTER", "NAME", "NAME");
        TConfigFile& named = cfg.File(QStringLiteral("parameters/goods_named.ini"));
        GoodsSource(named, "SELECT ID, NAME, PRICE FROM GOODS WHERE NAME = [P_NAME] ORDER BY ID");
        // Its button copies the goods of the received name into the note log through the copy
        // library (on the SQLite alias): the name bound in the code and inside literals.
        WriteButtons(named, QStringLiteral("BUTTONS"), {{"Скопировать", "inserting.ExportData", "", 30}}, false);
        named.Section("BUTTON_ID30")
            .Key("PROD__IMP_ALIAS", FNames.Alias)
            .Key("PROD__EXP_ALIAS", FNames.Alias)
            .Key("PROD__EXP_TABLENAME", "NOTE_LOG")
            .Key("PROD__IMP_QUERY_Lines", "2")
            .Key("PROD__IMP_QUERY_Line_0", "SELECT ID AS GOODS_ID, NAME AS NOTE, [P_NAME] AS M, '[P_NAME]' AS WHO FROM GOODS")
            .Key("PROD__IMP_QUERY_Line_1", "WHERE NAME = [P_NAME] OR COALESCE(NAME, '') = '[P_NAME]' ORDER BY ID");
        // The goods up to a price the user sets through an environment variable.
        TConfigFile& env = cfg.File(QStringLiteral("parameters/goods_env.ini"));
        WriteButtons(env, QStringLiteral("BUTTONS"),
                     {{"Цена", "Inner.CallVariable", "", 15},
                      {"Без переменной", "Inner.CallVariable", "", 16},
                      {"Неизвестная", "Inner.CallVariable", "", 17}},
                     false);
        env.Section("ENVIRONMENT_BUTTON").Key("BUTTON_ID15", "MAXPRICE").Key("BUTTON_ID17", "NOSUCHVAR");
        WriteLinkParam(env.Section("EXTRA_LINK"), "MAXPRICE", "INFO", "MAXPRICE", "", "APP_VARIABLE;")
            .Key("CAPTION_TEMPLATE", "до [MAXPRICE]");
        GoodsSource(env, "SELECT ID, NAME, PRICE FROM GOODS WHERE PRICE <= :MAXPRICE ORDER BY ID");
        // The price log takes the goods' key as its query parameter.
        cfg.File(QStringLiteral("parameters/price_log.ini"))
            .Section("DATASOURCE")
            .Key("FIELD_COUNT", "2")
            .Key("FIELDNAME_Line_0", "GOODS_ID")
            .Key("FIELDCAPTION_Line_0", "Товар")
            .Key("FIELDNAME_Line_1", "PRICE")
            .Key("FIELDCAPTION_Line_1", "Цена")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT GOODS_ID, PRICE FROM PRICE_LOG WHERE GOODS_ID = :GOODS_ID")
            .Key("DATABASENAME", FNames.Alias)
            .Key("DATATECHNOLOGY", FNames.Technology)
            .Key("DATATYPE", "QUERY")
            .Key("ENABLED", "1");
    }

    // The goods edited through a dialog whose captions are longer than the widths the
    // configuration gives their fields.
    void WriteGoodsCardWindow(TConfigFolderBuilder& cfg)
    {
        TConfigFile& f = cfg.File(QStringLiteral("parameters/goods_card.ini"));
        WriteButtons(f, QStringLiteral("BUTTONS"), {{"Изменить", "Inner.Edit", "", 2}});
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "3")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код товара в справочнике")
            .Key("FIELDWIDTH_Line_0", "3")
            .Key("FIELDORDER_Line_0", "1")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Наименование")
            .Key("FIELDWIDTH_Line_1", "4")
            .Key("FIELDORDER_Line_1", "1")
            .Key("FIELDSWITCH_Line_1", "WINDOW Товары-NAME;")
            .Key("FIELDNAME_Line_2", "PRICE")
            .Key("FIELDCAPTION_Line_2", "Цена за единицу")
            .Key("FIELDWIDTH_Line_2", "3")
            .Key("FIELDORDER_Line_2", "2")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, NAME, PRICE FROM GOODS ORDER BY ID")
            .Key("DATABASENAME", FNames.Alias)
            .Key("DATATECHNOLOGY", FNames.Technology)
            .Key("DATATYPE", "QUERYTABLE")
            .Key("TABLE_CNT", "1")
            .Key("TABLEDATABASENAME_Line_0", FNames.Alias)
            .Key("TABLENAME_Line_0", "GOODS")
            .Key("TABLEALIASNAME_Line_0", "GOODS")
            .Key("TABLEINDEXNAME_Line_0", "ID")
            .Key("EDITING", "1")
            .Key("ENABLED", "1");
    }

    // The logged prices, each with its good's name from the goods table, which the user picks
    // in the goods window.
    void WriteGoodsPricesWindow(TConfigFolderBuilder& cfg)
    {
        TConfigFile& f = cfg.File(QStringLiteral("parameters/goods_prices.ini"));
        WriteButtons(f, QStringLiteral("BUTTONS"),
                     {{"Фильтр", "Inner.SetUserFilter", "", 1}, {"Сортировка", "Component.RunSort", "", 2}});
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "3")
            .Key("FIELDNAME_Line_0", "GOODS_ID")
            .Key("FIELDCAPTION_Line_0", "Код товара")
            .Key("FIELDNAME_Line_1", "PRICE")
            .Key("FIELDCAPTION_Line_1", "Цена")
            .Key("FIELDNAME_Line_2", "G.NAME")
            .Key("FIELDCAPTION_Line_2", "Товар")
            .Key("FIELDSWITCH_Line_2", "WINDOW 2-ID;")
            .Key("TABLE_CNT", "2")
            .Key("TABLEDATABASENAME_Line_0", FNames.Alias)
            .Key("TABLENAME_Line_0", "GOODS")
            .Key("TABLEALIASNAME_Line_0", "G")
            .Key("TABLEINDEXNAME_Line_0", "ID")
            .Key("TABLEDATABASENAME_Line_1", FNames.Alias)
            .Key("TABLENAME_Line_1", "PRICE_LOG")
            .Key("TABLEALIASNAME_Line_1", "PRICE_LOG")
            .Key("TABLEINDEXNAME_Line_1", "GOODS_ID")
            .Key("TABLERELATION_Line_1", "GOODS_ID-G")
            .Key("DATABASENAME", FNames.Alias)
            .Key("DATATECHNOLOGY", FNames.Technology)
            .Key("DATATYPE", "TABLE")
            .Key("ENABLED", "1");
    }

    // A goods query as the data of a window file.

    // Sixty numbered rows: more than the first fetch brings.
    void WriteNumbersWindow(TConfigFolderBuilder& cfg)
    {
        FDb->Exec(QStringLiteral("CREATE TABLE NUMBERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
        for (int i = 1; i <= 60; ++i)
            FDb->Exec(QStringLiteral("INSERT INTO NUMBERS VALUES (%1, 'Номер %1')").arg(i));
        TConfigFile& f = cfg.File(QStringLiteral("parameters/numbers.ini"));
        // A query's records are not deleted by the edit dialog.
        WriteButtons(f, QStringLiteral("BUTTONS"), {{"Удалить", "Inner.Delete", "", 1}, {"Отметить", "Inner.Mark", "", 2}});
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "2")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Имя")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, NAME FROM NUMBERS ORDER BY ID")
            .Key("DATABASENAME", FNames.Alias)
            .Key("DATATECHNOLOGY", FNames.Technology)
            .Key("DATATYPE", "QUERY")
            .Key("ENABLED", "1");
    }

    // A goods query as the data of a window file.
    void GoodsSource(TConfigFile& f, const char* sql)
    {
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "3")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Товар")
            .Key("FIELDNAME_Line_2", "PRICE")
            .Key("FIELDCAPTION_Line_2", "Цена")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", sql)
            .Key("DATABASENAME", FNames.Alias)
            .Key("DATATECHNOLOGY", FNames.Technology)
            .Key("DATATYPE", "QUERY")
            .Key("ENABLED", "1");
    }

    TGridForm* OpenGoods()
    {
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Товары"));
        if (!a)
            return nullptr;
        a->trigger();
        return qobject_cast<TGridForm*>(FFx->Form->FindWindow(2));
    }

    static QStringList Column(TDataSet* ds, const QString& field)
    {
        QStringList r;
        if (ds->IsEmpty())
            return r;
        ds->DisableControls();
        const TBookmark b = ds->Bookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(field)->AsString();
        ds->GotoBookmark(b);
        ds->EnableControls();
        return r;
    }

private slots:
    void init()
    {
        const QString backend = QString::fromLatin1(QTest::currentDataTag());
        FFx = std::make_unique<TPlatformFixture>();
        if (backend.startsWith(QLatin1String("Firebird"))) {
            KV_REQUIRE_FB_SERVER();
            FDb = MakeBdeTestDatabase(backend);
            FNames = kFirebirdNames;
            UseFirebirdAlias(*FFx, FDb->Fb()->DatabaseName());
            if (backend.contains(QLatin1String("without a character set")))
                for (auto& key : FFx->AliasKeys)
                    if (key.first == QLatin1String("CHARSET_1"))
                        key.second = QStringLiteral("NONE");
        }
        FFx->WriteStandard();
        if (!FDb) {
            FDb = MakeBdeTestDatabase(backend, FFx->Config + QStringLiteral("data/orders.sqlite"));
            FNames = kSqliteNames;
        }
        for (const QString& sql : kGoods)
            FDb->Exec(sql);
        if (backend.startsWith(QLatin1String("Firebird"))) {
            FDb->Exec(QStringLiteral("CREATE PROCEDURE SET_PRICE (ID INTEGER, V VARCHAR(60)) AS BEGIN "
                                     "INSERT INTO PRICE_LOG (GOODS_ID, PRICE) VALUES (:ID, CHAR_LENGTH(:V)); END"));
            FDb->Exec(QStringLiteral("CREATE PROCEDURE SET_NOTE (ID INTEGER, NOTE VARCHAR(100), M VARCHAR(100), "
                                     "WHO VARCHAR(60)) AS BEGIN INSERT INTO NOTE_LOG (GOODS_ID, NOTE, M, WHO) "
                                     "VALUES (:ID, :NOTE, :M, :WHO); END"));
        }
        TConfigFolderBuilder cfg(FFx->Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Товары"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods.ini"), 2, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Журнал цен"), QStringLiteral("GridWindow"),
                         QStringLiteral("price_log.ini"), 3, QStringLiteral("HIDE"), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Товары по имени"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods_named.ini"), 4, QStringLiteral("HIDE"), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Товары по цене"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods_env.ini"), 6, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Номера"), QStringLiteral("GridWindow"),
                         QStringLiteral("numbers.ini"), 7, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Карточка товара"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods_card.ini"), 8, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Цены товаров"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods_prices.ini"), 9, QString(), QString()}});
        WriteGoodsWindow(cfg);
        WriteNumbersWindow(cfg);
        WriteGoodsCardWindow(cfg);
        WriteGoodsPricesWindow(cfg);
        cfg.Write();
        FDialogs = std::make_unique<TTestDialogService>();
        QVERIFY(FFx->Start());
    }

    void cleanup()
    {
        CloseMainWindow(FFx.get(), FDialogs.get());
        FDialogs.reset();
        FFx.reset();
        FDb.reset();
    }
};
