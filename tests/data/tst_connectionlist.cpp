// The connection model: "aliases.ini" with its defaults and dictionaries, lookup by alias, and
// BDE and ADO connections that open, run their four scripts, reconnect and fail without raising.
#include "BdeTestDatabase.h"
#include "FbTestDatabase.h"
#include "SqlTestBackends.h"

#include "Common/KvEnvironment.h"
#include "data/KvCDSCustomTunnel.h"
#include "data/KvConnectionList.h"
#include "data/KvRuntimeConnections.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "data/KvSQLDictionary.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Session.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/testsupport/ConfigFolderBuilder.h"
#include "framework/text/Cp1251.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/StringList.h"

#include <QtTest>

namespace {

const QString kLogDdl = QStringLiteral("CREATE TABLE LOG (N INTEGER PRIMARY KEY AUTOINCREMENT, WHAT VARCHAR(20), VAL VARCHAR(40));");

// "WHAT|VAL" per row of LOG, NULL shown as "<null>".
QStringList LogRows(const QString& file)
{
    TQtSqlConnection c(TQtSqlConnection::skSQLite, file);
    c.Open();
    auto st = c.CreateStatement();
    st->Prepare(QStringLiteral("SELECT WHAT, VAL FROM LOG ORDER BY N"));
    auto cursor = st->Open({});
    QStringList rows;
    QVariantList row;
    while (cursor->Fetch(row))
        rows << row.at(0).toString() + QLatin1Char('|') + (row.at(1).isNull() ? QStringLiteral("<null>") : row.at(1).toString());
    cursor.reset();
    st.reset();
    c.Close();
    return rows;
}

// Records what the program would show in its error window.
class TShownErrors {
public:
    TShownErrors()
    {
        Application()->OnException = [this](QObject*, const std::exception& e) {
            const auto* ex = dynamic_cast<const Exception*>(&e);
            Messages << (ex ? ex->Message() : QString::fromUtf8(e.what()));
            if (const auto* kv = dynamic_cast<const EKvException*>(&e))
                Context << kv->InfoContext();
        };
    }
    ~TShownErrors() { Application()->OnException = nullptr; }
    QStringList Messages;
    QStringList Context;
};

class TFakeTunnel : public TKvCDSCustomTunnel {
public:
    explicit TFakeTunnel(QStringList* log) : FLog(log) {}
    void ChangeTableData(TClientDataSet*, const QString&, const QString&) override {}
    bool GetConnected() override { return FConnected; }
    void Connect() override { FConnected = true; *FLog << QStringLiteral("connect"); }
    void Disconnect() override { FConnected = false; *FLog << QStringLiteral("disconnect"); }
    void GetTableNames(TStringList*) override {}
    void GetFieldNames(const QString&, TStringList*) override {}
    void InitTable(TClientDataSet*, const QString&) override {}
    void InitQuery(TClientDataSet*, const QString&) override {}
    void LoadTableData(TClientDataSet*, const QString&) override {}
    void LoadQueryData(TClientDataSet*, const QString&) override {}

private:
    QStringList* FLog;
    bool FConnected = false;
};

// A new descriptor marked to open at start-up, as "aliases.ini" gives them by default.
TKvConnectionDescriptor* NewDescriptor(const QString& alias, const QString& type = QStringLiteral("BDE"))
{
    auto* d = new TKvConnectionDescriptor();
    d->SetAlias(alias);
    d->SetConnectionType(type);
    d->SetActive(true);
    return d;
}

void AddVariable(TKvEnvironment& env, const QString& name, const QString& value)
{
    env.Variables().AddVariable(name, QString(), QString(), value, KvEnvVarType::Local, QString(), false);
}

} // namespace

class TConnectionListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsWithDefaults();
    void duplicateAliasStopsLoading();
    void missingSectionGivesEmptyList();
    void saveAndLoadRoundTrip();
    void dictionaryPresets();
    void bdeConnectionRunsScripts();
    void bdeScriptValuesFollowSqlRules();
    void adoConnectionsRunScripts_data();
    void adoConnectionsRunScripts();
    void adoConnectionStringLines();
    void failuresAreShownNotRaised_data();
    void failuresAreShownNotRaised();
    void aFailedConnectionLeavesTheOthersOpen();
    void tunnelTypesComeFromTheRegistry();
    void listDisconnectGoesOnAfterAFailure();
    void listDisconnectClosesTheSessionDatabases_data();
    void listDisconnectClosesTheSessionDatabases();
    void inactiveConnectionOpensByAlias();
    void runtimeMacrosInScripts();

private:
    QTemporaryDir FDir;
    QString FBdeIni;
};

void TConnectionListTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    FBdeIni = FDir.filePath(QStringLiteral("bde.ini"));
    qputenv("KV_BDE_CONFIG", FBdeIni.toUtf8());
}

void TConnectionListTest::loadsWithDefaults()
{
    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("defaults")));
    cfg.File(QStringLiteral("aliases.ini"))
        .Section(QStringLiteral("ALIASES_INFO"))
        .Key(QStringLiteral("CONNECTION_COUNT"), QStringLiteral("2"))
        .Key(QStringLiteral("ALIAS_0"), QStringLiteral("Склад"))
        .Key(QStringLiteral("LOGIN_0"), QStringLiteral("clerk"))
        .Key(QStringLiteral("PASSWORD_0"), KvEncoding::Encode(QStringLiteral("пароль-1")))
        .Key(QStringLiteral("PARAM_0"), QStringLiteral("HTTP://host:8080/path"))
        .Key(QStringLiteral("ALIAS_1"), QStringLiteral("web"))
        .Key(QStringLiteral("TYPE_1"), QStringLiteral("WEBSERVICE"))
        .Key(QStringLiteral("PARAM_1"), QStringLiteral("https://a.example/ws;hTTp://b.example"))
        .Key(QStringLiteral("ACTIVE_1"), QStringLiteral("0"))
        .Key(QStringLiteral("AUTH_TYPE_1"), QStringLiteral("1"))
        .Key(QStringLiteral("CHARSET_1"), QStringLiteral("UTF8"))
        .Key(QStringLiteral("SQLDIALECT_1"), QStringLiteral("Firebird 3.0"))
        .Key(QStringLiteral("AUTOCREATEDB_1"), QStringLiteral("1"))
        .Key(QStringLiteral("SCRIPT_BEGIN_1"), QStringLiteral("SELECT 1"))
        .Key(QStringLiteral("REGNAME"), QStringLiteral("Corvex"))
        .Section(QStringLiteral("ALIASES_INFO_DICTIONARY_0"))
        .Key(QStringLiteral("ITEM_NAME_Lines"), QStringLiteral("2"))
        .Key(QStringLiteral("ITEM_NAME_Line_0"), QStringLiteral("TERM_FIELD_LEFTBRACKET"))
        .Key(QStringLiteral("ITEM_NAME_Line_1"), QStringLiteral("TERM_FIELD_ASPOSTFIX"))
        .Key(QStringLiteral("ITEM_VALUE_Lines"), QStringLiteral("1"))
        .Key(QStringLiteral("ITEM_VALUE_Line_0"), QStringLiteral("["))
        .Key(QStringLiteral("ITEM_GROUP_Lines"), QStringLiteral("2"))
        .Key(QStringLiteral("ITEM_GROUP_Line_0"), QStringLiteral("SQL"))
        .Key(QStringLiteral("ITEM_GROUP_Line_1"), QStringLiteral("SQL"));
    const QString root = cfg.Write();

    TKvConnectionList list;
    list.LoadFromFile(root + KvAliasesFileName, KvAliasesSection);
    QCOMPARE(list.Count(), 2);

    TKvConnectionDescriptor* d = list.GetDescriptorByAlias(QStringLiteral("СКЛАД"));
    QVERIFY(d);
    QCOMPARE(d->Alias(), QStringLiteral("Склад"));
    QCOMPARE(d->ConnectionType(), QStringLiteral("BDE"));
    QCOMPARE(d->Login(), QStringLiteral("clerk"));
    QCOMPARE(d->Password(), QStringLiteral("пароль-1"));
    QCOMPARE(d->Param(), QStringLiteral("host:8080/path"));
    QCOMPARE(d->Charset(), QStringLiteral("WIN1251"));
    QCOMPARE(d->SQLDialect(), QStringLiteral("ANSI SQL-92"));
    QVERIFY(d->Active());
    QVERIFY(!d->AutoCreateDatabase());
    QCOMPARE(d->AuthType(), atSharedName);
    QCOMPARE(d->AuthTypeStr(), QStringLiteral("Под общим именем"));
    QVERIFY(d->RestoreConnection());
    QVERIFY(d->Prepared());
    QCOMPARE(d->Dictionary()->GetTerm(KvSQLDictTerm::FieldLeftBracket), QStringLiteral("["));
    QCOMPARE(d->Dictionary()->GetTerm(QStringLiteral("term_field_leftbracket")), QString());
    QCOMPARE(d->Dictionary()->GetTerm(KvSQLDictTerm::FieldRightBracket), QString());
    // Lists of unequal length: a missing line reads as empty.
    QCOMPARE(d->Dictionary()->Items().Count(), 2);
    QCOMPARE(d->Dictionary()->GetTerm(KvSQLDictTerm::FieldAsPostfix), QString());
    QCOMPARE(d->Dictionary()->Items().GetKvSQLDictItem(1)->Group, QStringLiteral("SQL"));

    TKvConnectionDescriptor* web = list.Descriptors(1);
    QCOMPARE(web->ConnectionType(), QStringLiteral("MINIWEB"));
    QCOMPARE(web->Param(), QStringLiteral("https://a.example/ws;b.example"));
    QVERIFY(!web->Active());
    QCOMPARE(web->AuthType(), atUserName);
    QCOMPARE(web->Charset(), QStringLiteral("UTF8"));
    QCOMPARE(web->SQLDialect(), QStringLiteral("Firebird 3.0"));
    QVERIFY(web->AutoCreateDatabase());
    QVERIFY(web->IsServerType());
    QCOMPARE(web->ScriptBegin(), QStringLiteral("SELECT 1"));
    QCOMPARE(web->Dictionary()->Items().Count(), 0);

    QCOMPARE(list.FindRegKey, QStringLiteral("ProgID"));
    QCOMPARE(list.FindRegName, QStringLiteral("Corvex"));
    QCOMPARE(list.FindRegValue, QStringLiteral("provider"));

    list.FindByAlias(QStringLiteral("WEB"));
    QCOMPARE(list.CurrentConnection(), web);
    list.FindByAlias(QStringLiteral("nothing"));
    QVERIFY(!list.CurrentConnection());

    TStringList lines;
    list.FillConnectionList(&lines);
    QCOMPARE(lines.Strings(0), QStringLiteral("Склад | BDE | host:8080/path"));
    QCOMPARE(list.GetConnectionAliases(QStringLiteral("MINIWEB")), QStringList{QStringLiteral("web")});
    QCOMPARE(list.GetConnectionAliases(QStringLiteral("miniweb")), QStringList());
    QCOMPARE(list.SQLDialects().size(), 5);
}

void TConnectionListTest::duplicateAliasStopsLoading()
{
    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("duplicate")));
    cfg.File(QStringLiteral("aliases.ini"))
        .Section(QStringLiteral("ALIASES_INFO"))
        .Key(QStringLiteral("CONNECTION_COUNT"), QStringLiteral("4"))
        .Key(QStringLiteral("ALIAS_0"), QStringLiteral("Main"))
        .Key(QStringLiteral("ALIAS_1"), QStringLiteral("Учёт"))
        .Key(QStringLiteral("ALIAS_2"), QStringLiteral("MAIN"))
        .Key(QStringLiteral("ALIAS_3"), QStringLiteral("Other"));
    const QString root = cfg.Write();
    TKvConnectionList list;
    KV_EXPECT_THROW(list.LoadFromFile(root + KvAliasesFileName), EKvException,
                    QStringLiteral("Алиас с именем MAIN уже существует"));
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Descriptors(0)->Alias(), QStringLiteral("Main"));
    QCOMPARE(list.Descriptors(1)->Alias(), QStringLiteral("Учёт"));
    QVERIFY(!list.AliasExists(QStringLiteral("Other")));
    QCOMPARE(list.children().size(), 2); // the rejected descriptor is gone

    auto* extra = NewDescriptor(QStringLiteral("учёт"));
    KV_EXPECT_THROW(list.AddConnection(extra), EKvException, QStringLiteral("Алиас с именем учёт уже существует"));
    list.AddConnection(nullptr);
    QCOMPARE(list.Count(), 2);
}

void TConnectionListTest::missingSectionGivesEmptyList()
{
    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("empty")));
    cfg.File(QStringLiteral("aliases.ini")).Section(QStringLiteral("OTHER")).Key(QStringLiteral("A"), QStringLiteral("1"));
    const QString root = cfg.Write();
    TKvConnectionList list;
    list.LoadFromFile(root + KvAliasesFileName);
    QCOMPARE(list.Count(), 0);
    QVERIFY(!list.Active());
    list.Connect();
    QVERIFY(list.Active());
    list.Disconnect();
    QVERIFY(!list.Active());
    list.LoadFromFile(root + QStringLiteral("no-such.ini"));
    QCOMPARE(list.Count(), 0);
}

void TConnectionListTest::saveAndLoadRoundTrip()
{
    const QString file = FDir.filePath(QStringLiteral("roundtrip.ini"));
    {
        TKvConnectionList list;
        auto* d = NewDescriptor(QStringLiteral("FB"));
        d->SetConnectionType(QStringLiteral("IBX"));
        d->SetParam(QStringLiteral("server/3050:/data/base.fdb"));
        d->SetLogin(QStringLiteral("SYSDBA"));
        d->SetPassword(QStringLiteral("master;key"));
        d->SetScriptBegin(QStringLiteral("SET TERM ^;\r\nSELECT 1 FROM RDB$DATABASE^"));
        d->SetFinishAppScript(QStringLiteral("DELETE FROM T WHERE A = 'x'"));
        d->SetAuthType(atUserName);
        d->SetActive(false);
        d->Dictionary()->Items().AddTerm(KvSQLDictTerm::FieldRightBracket, QStringLiteral("SQL"), QStringLiteral("]"),
                                         QStringLiteral("Правая скобка"));
        list.AddConnection(d);
        auto* w = NewDescriptor(QStringLiteral("Web"));
        w->SetConnectionType(QStringLiteral("WEBSERVICE"));
        list.AddConnection(w);
        list.SaveToFile(file);
    }
    TKvIniFile ini(file);
    QCOMPARE(ini.ReadString(QStringLiteral("ALIASES_INFO"), QStringLiteral("TYPE_1"), QString()), QStringLiteral("MINIWEB"));
    QVERIFY(ini.ReadString(QStringLiteral("ALIASES_INFO"), QStringLiteral("PASSWORD_0"), QString()) != QStringLiteral("master;key"));

    TKvConnectionList list;
    list.LoadFromIni(&ini, QStringLiteral("ALIASES_INFO"));
    QCOMPARE(list.Count(), 2);
    TKvConnectionDescriptor* d = list.Descriptors(0);
    QCOMPARE(d->ConnectionType(), QStringLiteral("IBX"));
    QCOMPARE(d->Password(), QStringLiteral("master;key"));
    QCOMPARE(d->ScriptBegin(), QStringLiteral("SET TERM ^;\r\nSELECT 1 FROM RDB$DATABASE^"));
    QCOMPARE(d->FinishAppScript(), QStringLiteral("DELETE FROM T WHERE A = 'x'"));
    QCOMPARE(d->AuthType(), atUserName);
    QVERIFY(!d->Active());
    QCOMPARE(d->Dictionary()->GetTerm(KvSQLDictTerm::FieldRightBracket), QStringLiteral("]"));
}

void TConnectionListTest::dictionaryPresets()
{
    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("presets")));
    cfg.File(QStringLiteral("dictionary.ini"))
        .Section(QStringLiteral("Access"))
        .Key(QStringLiteral("ITEM_NAME_Lines"), QStringLiteral("1"))
        .Key(QStringLiteral("ITEM_NAME_Line_0"), QStringLiteral("TERM_FIELD_LEFTBRACKET"))
        .Key(QStringLiteral("ITEM_VALUE_Lines"), QStringLiteral("1"))
        .Key(QStringLiteral("ITEM_VALUE_Line_0"), QStringLiteral("["));
    const QString root = cfg.Write();

    TKvConnectionList list;
    auto* d = NewDescriptor(QStringLiteral("A"));
    list.AddConnection(d);
    list.SetReadyDictFileName(root + KvDictionaryFileName);
    QCOMPARE(d->ReadyDictFileName(), root + KvDictionaryFileName);
    d->Dictionary()->Items().AddTerm(QStringLiteral("KEEP"), QString(), QStringLiteral("1"), QString());
    KV_EXPECT_THROW(d->Dictionary()->SetDictName(QStringLiteral("Oracle")), EKvException,
                    QStringLiteral("Словарь Oracle не найден"));
    QCOMPARE(d->Dictionary()->GetTerm(QStringLiteral("KEEP")), QStringLiteral("1"));
    d->Dictionary()->SetDictName(QStringLiteral("ACCESS"));
    QCOMPARE(d->Dictionary()->GetTerm(KvSQLDictTerm::FieldLeftBracket), QStringLiteral("["));
    QCOMPARE(d->Dictionary()->GetTerm(QStringLiteral("KEEP")), QString());
    // Without a presets file nothing is loaded.
    d->Dictionary()->SetReadyDictFileName(root + QStringLiteral("missing.ini"));
    d->Dictionary()->SetDictName(QStringLiteral("Oracle"));
    QCOMPARE(d->Dictionary()->DictName(), QStringLiteral("Oracle"));
    QCOMPARE(d->Dictionary()->GetTerm(KvSQLDictTerm::FieldLeftBracket), QStringLiteral("["));
}

void TConnectionListTest::bdeConnectionRunsScripts()
{
    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("bde")));
    cfg.SqliteDatabase(QStringLiteral("sklad.sqlite"), kLogDdl);
    const QString root = cfg.Write();
    const QString db = root + QStringLiteral("sklad.sqlite");
    QFile ini(FBdeIni);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[SKLAD]\r\nTYPE=STANDARD\r\nPATH=[DBFILE]\r\n");
    ini.close();
    Session().Reload();

    TKvEnvironment env;
    AddVariable(env, QStringLiteral("DBFILE"), db);
    AddVariable(env, QStringLiteral("CITY"), QStringLiteral("Тверь"));
    TKvConnectionList list;
    list.SetEnvironment(&env);
    list.SetLogin(QStringLiteral("user"));
    list.SetPassword(QStringLiteral("pw"));
    QStringList replaced;
    list.OnBeforeAliasReplace = [&](QObject*, const QString& alias, QStringList& params) { replaced << alias + QLatin1Char(':') + params.join(QLatin1Char(';')); };
    auto* d = NewDescriptor(QStringLiteral("sklad"));
    d->SetScriptBegin(QStringLiteral("INSERT INTO LOG (WHAT) VALUES ('begin')"));
    d->SetScriptEnd(QStringLiteral("INSERT INTO LOG (WHAT) VALUES ('end')"));
    d->SetStartAppScript(QStringLiteral("INSERT INTO LOG (WHAT, VAL) VALUES ('start', :CITY)"));
    d->SetFinishAppScript(QStringLiteral("INSERT INTO LOG (WHAT, VAL) VALUES ('finish', :NOBODY)"));
    list.AddConnection(d);

    TShownErrors shown;
    list.Connect();
    QVERIFY2(shown.Messages.isEmpty(), qPrintable(shown.Messages.join(QLatin1Char('\n'))));
    QVERIFY(d->Connected());
    QVERIFY(list.Active());
    QVERIFY(qobject_cast<TDatabase*>(d->GetConnection()));
    QCOMPARE(replaced, QStringList{QStringLiteral("sklad:PATH=") + db});
    // The alias is rewritten while connected and restored at the disconnect.
    QCOMPARE(Session().GetAliasParams(QStringLiteral("SKLAD")), QStringList{QStringLiteral("PATH=") + db});
    list.ExecStartScript();
    QCOMPARE(LogRows(db), (QStringList{QStringLiteral("begin|<null>"), QStringLiteral("start|Тверь")}));

    list.ReconnectByAlias(QStringLiteral("SKLAD"));
    QVERIFY(d->Connected());
    QCOMPARE(LogRows(db).last(), QStringLiteral("begin|<null>"));
    QCOMPARE(LogRows(db).size(), 3);

    list.ExecFinishScript();
    list.Disconnect();
    QVERIFY(!d->Connected());
    QVERIFY(!list.Active());
    QCOMPARE(LogRows(db).mid(3), (QStringList{QStringLiteral("finish|<null>"), QStringLiteral("end|<null>")}));
    QCOMPARE(Session().GetAliasParams(QStringLiteral("SKLAD")), QStringList{QStringLiteral("PATH=[DBFILE]")});
    // The database object outlives the disconnect (its holders keep it), closed.
    const TDatabase* closed = Session().FindDatabase(QStringLiteral("SKLAD"));
    QVERIFY(!closed || !closed->Connected());
}

void TConnectionListTest::bdeScriptValuesFollowSqlRules()
{
    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("bde-rules")));
    cfg.SqliteDatabase(QStringLiteral("rules.sqlite"), kLogDdl);
    const QString root = cfg.Write();
    const QString db = root + QStringLiteral("rules.sqlite");
    QFile ini(FBdeIni);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[RULES]\r\nTYPE=STANDARD\r\nPATH=%1\r\n").arg(db).toUtf8());
    ini.close();
    Session().Reload();

    TKvEnvironment env;
    AddVariable(env, QStringLiteral("NAME"), QStringLiteral("O'Brien"));
    AddVariable(env, QStringLiteral("EVIL"), QStringLiteral("1); DELETE FROM LOG; --"));
    TKvConnectionList list;
    list.SetEnvironment(&env);
    auto* d = NewDescriptor(QStringLiteral("RULES"));
    list.AddConnection(d);
    list.Connect();
    QVERIFY(d->Connected());
    d->SetStartAppScript(QStringLiteral("INSERT INTO LOG (WHAT, VAL) VALUES ('quoted', '[NAME]')"));
    d->ExecStartScript();
    d->SetStartAppScript(QStringLiteral("INSERT INTO LOG (WHAT, VAL) VALUES ('bare', [EVIL])"));
    KV_EXPECT_THROW(d->ExecStartScript(), EKvEnvironmentError, QStringLiteral("EVIL"));
    QCOMPARE(LogRows(db), QStringList{QStringLiteral("quoted|O'Brien")});
    list.Disconnect();
}

void TConnectionListTest::adoConnectionsRunScripts_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<bool>("odbc");
    QTest::newRow("jet file as sqlite") << "Provider=Microsoft.Jet.OLEDB.4.0;\r\nData Source=%1;" << false;
    QTest::newRow("msdasql through odbc")
        << "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver={SQLite3};Database=%1\"" << true;
}

void TConnectionListTest::adoConnectionsRunScripts()
{
    QFETCH(QString, param);
    QFETCH(bool, odbc);
    std::unique_ptr<TOdbcTestEnv> odbcEnv;
    if (odbc) {
        odbcEnv = std::make_unique<TOdbcTestEnv>();
        QVERIFY(odbcEnv->IsValid());
    }
    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("ado-%1").arg(odbc)));
    cfg.SqliteDatabase(QStringLiteral("base.sqlite"), kLogDdl);
    const QString root = cfg.Write();
    const QString db = root + QStringLiteral("base.sqlite");

    TKvEnvironment env;
    AddVariable(env, QStringLiteral("P"), QStringLiteral("значение"));
    TKvConnectionList list;
    list.SetEnvironment(&env);
    list.SetLogin(QStringLiteral("operator"));
    list.SetPassword(QStringLiteral("op-secret"));
    auto* d = NewDescriptor(QStringLiteral("ADO1"));
    d->SetConnectionType(QStringLiteral("ADO"));
    d->SetAuthType(atUserName);
    d->SetParam(param.arg(db));
    d->SetScriptBegin(QStringLiteral("INSERT INTO LOG (WHAT) VALUES ('begin')"));
    d->SetScriptEnd(QStringLiteral("INSERT INTO LOG (WHAT) VALUES ('end')"));
    d->SetStartAppScript(QStringLiteral("INSERT INTO LOG (WHAT, VAL) VALUES ('start', :P)"));
    list.AddConnection(d);

    TShownErrors shown;
    list.Connect();
    QVERIFY2(shown.Messages.isEmpty(), qPrintable(shown.Messages.join(QLatin1Char('\n'))));
    QVERIFY(d->Connected());
    QCOMPARE(d->GetConnection(), d->ADOConnection());
    QVERIFY(d->ADOConnection()->ConnectionString().contains(QStringLiteral("User ID=operator;Password=op-secret")));
    list.ExecStartScript();
    d->Reconnect();
    list.Disconnect();
    QCOMPARE(LogRows(db), (QStringList{QStringLiteral("begin|<null>"), QStringLiteral("start|значение"),
                                       QStringLiteral("begin|<null>"), QStringLiteral("end|<null>")}));
}

void TConnectionListTest::adoConnectionStringLines()
{
    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("ado-lines")));
    cfg.SqliteDatabase(QStringLiteral("lines.sqlite"), kLogDdl);
    const QString root = cfg.Write();
    TKvEnvironment env;
    AddVariable(env, QStringLiteral("FOLDER"), root);
    TKvConnectionList list;
    list.SetEnvironment(&env);
    auto* d = NewDescriptor(QStringLiteral("L"));
    d->SetConnectionType(QStringLiteral("ADO"));
    d->SetParam(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;\r\nData Source=[FOLDER]lines.sqlite;"));
    list.AddConnection(d);
    TShownErrors shown;
    list.Connect();
    QVERIFY2(d->Connected(), qPrintable(shown.Messages.join(QLatin1Char('\n'))));
    QCOMPARE(d->ADOConnection()->ConnectionString(),
             QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;\r\nData Source=%1lines.sqlite;\r\n").arg(root));

    // A password alone goes to the provider; the string's own user stays.
    list.Disconnect();
    d->SetPassword(QStringLiteral("pw;x"));
    list.Connect();
    QVERIFY(d->Connected());
    QCOMPARE(d->ADOConnection()->ConnectionString(),
             QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;\r\nData Source=%1lines.sqlite;\r\nPassword=\"pw;x\"").arg(root));
}

void TConnectionListTest::failuresAreShownNotRaised_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("param");
    QTest::addColumn<bool>("bdeInstalled");
    QTest::addColumn<QString>("message");
    QTest::newRow("corvex") << "CORVEX" << "ProgID=Corvex.Provider;ServerName=srv;Remote=true" << true
                            << "Данный тип подключения не поддерживается";
    QTest::newRow("tunnel not available") << "1C8.3" << "/srv/1c" << true
                                          << "Компонента V83.ComConnector для подключения к 1С:Предприятию 8.3 недоступна в этой системе";
    QTest::newRow("unknown type") << "DAO" << "" << true << "Данный тип подключения не поддерживается";
    QTest::newRow("oracle provider")
        << "ADO" << "Provider=OraOLEDB.Oracle.1;Password=BRANTOX;Persist Security Info=True;User ID=SYSTEM;Data Source=orcl"
        << true << "Провайдер ADO 'OraOLEDB.Oracle.1' не поддерживается";
    QTest::newRow("odbc source missing") << "ADO" << "Provider=MSDASQL.1;Data Source=NoSuchDsnAnywhere" << true << "";
    QTest::newRow("bde alias missing") << "BDE" << "" << true << "Не найден алиас NOALIAS";
    QTest::newRow("bde not installed") << "BDE" << "" << false << "Не установлен BDE";
}

// A connection that does not open is told to the user in the error window, once, and the list
// goes on: nothing is raised to the caller, and no password is in what is shown.
void TConnectionListTest::failuresAreShownNotRaised()
{
    QFETCH(QString, type);
    QFETCH(QString, param);
    QFETCH(bool, bdeInstalled);
    QFETCH(QString, message);
    Session().Reload();
    TKvConnectionList list;
    list.SetBDEExists(bdeInstalled);
    list.SetPassword(QStringLiteral("Secret-Of-User"));
    auto* d = NewDescriptor(QStringLiteral("NOALIAS"));
    d->SetConnectionType(type);
    d->SetParam(param);
    d->SetLogin(QStringLiteral("someone"));
    d->SetPassword(QStringLiteral("Pa55-w0rd"));
    d->SetStartAppScript(QStringLiteral("INSERT INTO NOWHERE VALUES (1)"));
    list.AddConnection(d);

    TShownErrors shown;
    list.Connect();
    QCOMPARE(shown.Messages.size(), 1);
    QVERIFY(list.Active());
    QVERIFY(!d->Connected());
    if (!message.isEmpty())
        QCOMPARE(shown.Messages.first(), message);
    const QString all = (shown.Messages + shown.Context).join(QLatin1Char('\n'));
    QVERIFY2(!all.contains(QStringLiteral("Pa55-w0rd")) && !all.contains(QStringLiteral("BRANTOX")), qPrintable(all));
    // Scripts of a BDE connection without BDE, and of non-database types, run nothing.
    if (!bdeInstalled || type == QLatin1String("CORVEX") || type == QLatin1String("1C8.3"))
        list.ExecStartScript();
    list.Disconnect();
}

// The connections after one that does not open open all the same; each failure is told in a
// window of its own, in the list's order, and none is raised.
void TConnectionListTest::aFailedConnectionLeavesTheOthersOpen()
{
    QStringList log;
    TKvConnectionDescriptor::RegisterTunnelType(KvConnectionType::MINIWEB, [&log](TKvConnectionDescriptor*) {
        return new TFakeTunnel(&log);
    });
    auto unregister = qScopeGuard([] { TKvConnectionDescriptor::UnregisterTunnelType(KvConnectionType::MINIWEB); });
    Session().Reload();
    TKvConnectionList list;
    list.SetBDEExists(true);
    auto* first = NewDescriptor(QStringLiteral("NOALIAS"));
    auto* web = NewDescriptor(QStringLiteral("WEB"), KvConnectionType::MINIWEB);
    auto* other = NewDescriptor(QStringLiteral("NOALIAS2"));
    list.AddConnection(first);
    list.AddConnection(web);
    list.AddConnection(other);
    TShownErrors shown;
    list.Connect();
    QCOMPARE(shown.Messages, (QStringList{QStringLiteral("Не найден алиас NOALIAS"), QStringLiteral("Не найден алиас NOALIAS2")}));
    QVERIFY(web->Connected());
    QVERIFY(!first->Connected() && !other->Connected());
    QVERIFY(list.Active());
    list.Disconnect();
}

void TConnectionListTest::tunnelTypesComeFromTheRegistry()
{
    QStringList log;
    TKvConnectionDescriptor::RegisterTunnelType(KvConnectionType::MINIWEB, [&log](TKvConnectionDescriptor* c) {
        log << QStringLiteral("create ") + c->Alias();
        return new TFakeTunnel(&log);
    });
    auto unregister = qScopeGuard([] { TKvConnectionDescriptor::UnregisterTunnelType(KvConnectionType::MINIWEB); });
    TKvConnectionList list;
    auto* d = NewDescriptor(QStringLiteral("WEB"));
    d->SetConnectionType(KvConnectionType::MINIWEB);
    d->SetStartAppScript(QStringLiteral("never run"));
    list.AddConnection(d);
    TShownErrors shown;
    list.Connect();
    QVERIFY(d->Connected());
    QVERIFY(d->Tunnel());
    QVERIFY(!d->GetConnection());
    list.ExecStartScript();
    d->Reconnect();
    list.Disconnect();
    QVERIFY(!d->Connected());
    QCOMPARE(log, (QStringList{QStringLiteral("create WEB"), QStringLiteral("connect"), QStringLiteral("disconnect"),
                               QStringLiteral("create WEB"), QStringLiteral("connect"), QStringLiteral("disconnect")}));
    QVERIFY(shown.Messages.isEmpty());
}

void TConnectionListTest::listDisconnectGoesOnAfterAFailure()
{
    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("bde-fail")));
    cfg.SqliteDatabase(QStringLiteral("a.sqlite"), kLogDdl);
    cfg.SqliteDatabase(QStringLiteral("b.sqlite"), kLogDdl);
    const QString root = cfg.Write();
    QFile ini(FBdeIni);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[A]\r\nTYPE=STANDARD\r\nPATH=%1a.sqlite\r\n\r\n[B]\r\nTYPE=STANDARD\r\nPATH=%1b.sqlite\r\n")
                  .arg(root).toUtf8());
    ini.close();
    Session().Reload();

    TKvConnectionList list;
    auto* a = NewDescriptor(QStringLiteral("A"));
    a->SetScriptEnd(QStringLiteral("INSERT INTO MISSING_TABLE VALUES (1)"));
    a->SetStartAppScript(QStringLiteral("INSERT INTO MISSING_TABLE VALUES (1)"));
    list.AddConnection(a);
    auto* b = NewDescriptor(QStringLiteral("B"));
    b->SetScriptEnd(QStringLiteral("INSERT INTO LOG (WHAT) VALUES ('end')"));
    list.AddConnection(b);
    list.Connect();
    QVERIFY(a->Connected() && b->Connected());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, list.ExecStartScript());
    list.Disconnect();
    QVERIFY(!list.Active());
    QVERIFY(!b->Connected());
    QCOMPARE(LogRows(root + QStringLiteral("b.sqlite")), QStringList{QStringLiteral("end|<null>")});
}

void TConnectionListTest::listDisconnectClosesTheSessionDatabases_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("SQLite") << "SQLite";
    QTest::newRow("Firebird") << "Firebird";
}

// Closing the list closes every database of the BDE session, not only those of its connections:
// each ends its transaction, and the objects stay for the data sets that point at them, which
// open them again on their next use.
void TConnectionListTest::listDisconnectClosesTheSessionDatabases()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("Firebird"))
        KV_REQUIRE_FB_SERVER();
    std::unique_ptr<TBdeTestDatabase> be = MakeBdeTestDatabase(backend);
    be->Exec(QStringList{QStringLiteral("CREATE TABLE T (N INTEGER)"), QStringLiteral("INSERT INTO T (N) VALUES (1)")});
    // The aliases name the same database the way the test back end reaches it.
    TDatabase probe;
    be->Connect(probe, QStringLiteral("PROBE"));
    QString login, password;
    QStringList keys{QStringLiteral("TYPE=") + probe.DriverName()};
    for (const QString& line : probe.Params().Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("PASSWORD"))
            password = value;
        else if (key == QLatin1String("USER NAME"))
            login = value;
        else
            keys << line;
    }
    const QString alias = keys.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QFile ini(FBdeIni);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(TCp1251::Encode(QStringLiteral("[MAIN]\r\n") + alias + QStringLiteral("\r\n[SIDE]\r\n") + alias));
    ini.close();
    Session().Reload();

    TKvConnectionList list;
    auto* d = NewDescriptor(QStringLiteral("MAIN"));
    d->SetLogin(login);
    d->SetPassword(password);
    list.AddConnection(d);

    // A database of the program's own (as a window or a button procedure makes one), with a
    // change left in its transaction and a data set read through it.
    TDatabase work;
    be->Connect(work, QStringLiteral("WORK"));
    TQuery reader;
    reader.SetDatabaseName(QStringLiteral("WORK"));
    reader.SetSQL(QStringLiteral("SELECT N FROM T ORDER BY N"));
    reader.Open();
    QCOMPARE(reader.RecordCount(), 1);
    work.StartTransaction();
    TQuery writer;
    writer.SetDatabaseName(QStringLiteral("WORK"));
    writer.SetSQL(QStringLiteral("INSERT INTO T (N) VALUES (2)"));
    writer.ExecSQL();
    // The session's implicit database of an alias a data set names (the server needs a password
    // no alias keeps).
    const bool implicitToo = !be->Fb();
    TQuery side;
    TDatabase* implicit = nullptr;
    if (implicitToo) {
        side.SetDatabaseName(QStringLiteral("SIDE"));
        side.SetSQL(QStringLiteral("SELECT COUNT(*) FROM T"));
        side.Open();
        implicit = Session().FindDatabase(QStringLiteral("SIDE"));
        QVERIFY(implicit && implicit->Connected());
    }

    // A list that was never connected leaves the session alone.
    list.Disconnect();
    QVERIFY(work.Connected());
    QVERIFY(work.InTransaction());

    TShownErrors shown;
    list.Connect();
    QVERIFY2(d->Connected(), qPrintable(shown.Messages.join(QLatin1Char('\n'))));
    list.Disconnect();
    QVERIFY(!list.Active());
    QVERIFY(!d->Connected());
    QVERIFY(!work.Connected());
    QVERIFY(!work.InTransaction());
    QCOMPARE(be->Rows(QStringLiteral("SELECT N FROM T ORDER BY N")), QStringList{QStringLiteral("1")});
    QCOMPARE(Session().FindDatabase(QStringLiteral("WORK")), &work);
    if (implicitToo) {
        QCOMPARE(Session().FindDatabase(QStringLiteral("SIDE")), implicit);
        QVERIFY(!implicit->Connected());
    }

    // The data sets go on: each opens its database again.
    reader.Close();
    reader.Open();
    QCOMPARE(reader.RecordCount(), 1);
    QVERIFY(work.Connected());
    writer.ExecSQL();
    reader.Close();
    reader.Open();
    QCOMPARE(reader.RecordCount(), 2);
    reader.Close();
    QCOMPARE(be->Rows(QStringLiteral("SELECT N FROM T ORDER BY N")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    if (implicitToo) {
        side.Close();
        side.Open();
        QCOMPARE(side.Fields(0)->AsInteger(), 2);
        QVERIFY(implicit->Connected());
        side.Close();
    }
    // Without BDE on the workstation a list leaves the session alone.
    TKvConnectionList noBde;
    noBde.SetBDEExists(false);
    noBde.Connect();
    QVERIFY(noBde.Active());
    noBde.Disconnect();
    QVERIFY(work.Connected());
    work.Close();
}

void TConnectionListTest::inactiveConnectionOpensByAlias()
{
    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("inactive")));
    cfg.SqliteDatabase(QStringLiteral("c.sqlite"), kLogDdl);
    const QString root = cfg.Write();
    QFile ini(FBdeIni);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[C]\r\nTYPE=STANDARD\r\nPATH=%1c.sqlite\r\n").arg(root).toUtf8());
    ini.close();
    Session().Reload();
    TKvConnectionList list;
    auto* c = NewDescriptor(QStringLiteral("C"));
    c->SetActive(false);
    list.AddConnection(c);
    list.Connect();
    QVERIFY(!c->Connected());
    list.ConnectByAlias(QStringLiteral("c"));
    QVERIFY(c->Connected());
    list.ConnectByAlias(QStringLiteral("unknown"));
    list.Clear();
    QCOMPARE(list.Count(), 0);
}

void TConnectionListTest::runtimeMacrosInScripts()
{
    const QList<QPair<QString, QString>> values = {{QStringLiteral("USER_NAME"), QStringLiteral("O'Neil")},
                                                   {QStringLiteral("HOST"), QStringLiteral("42")}};
    QCOMPARE(KvReplaceBuiltInMacrosInSql(QStringLiteral("SELECT '[USER_NAME]', [HOST], [OTHER] FROM T"), values),
             QStringLiteral("SELECT 'O''Neil', 42, [OTHER] FROM T"));
    KV_EXPECT_THROW(KvReplaceBuiltInMacrosInSql(QStringLiteral("SELECT [USER_NAME] FROM T"), values),
                    EKvEnvironmentError, QStringLiteral("USER_NAME"));

    TConfigFolderBuilder cfg(FDir.filePath(QStringLiteral("runtime")));
    cfg.SqliteDatabase(QStringLiteral("r.sqlite"), kLogDdl);
    const QString root = cfg.Write();
    QFile ini(FBdeIni);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[R]\r\nTYPE=STANDARD\r\nPATH=%1r.sqlite\r\n").arg(root).toUtf8());
    ini.close();
    Session().Reload();
    cfg.File(QStringLiteral("Aliases.INI"))
        .Section(QStringLiteral("ALIASES_INFO"))
        .Key(QStringLiteral("CONNECTION_COUNT"), QStringLiteral("1"))
        .Key(QStringLiteral("ALIAS_0"), QStringLiteral("R"))
        .Key(QStringLiteral("AUTH_TYPE_0"), QStringLiteral("1"))
        .Key(QStringLiteral("SCRIPT_BEGIN_0"), QStringLiteral("INSERT INTO LOG (WHAT, VAL) VALUES ('[USER_NAME]', :USER_ROLES)"))
        .Key(QStringLiteral("START_SCRIPT_0"), QStringLiteral("INSERT INTO LOG (WHAT, VAL) VALUES ('start', [ULVOVERSION])"));
    cfg.Write();

    TKvUlvoApplication app;
    app.SetRemotePath(root);
    app.Security()->SetUserCaption(QStringLiteral("O'Neil"));
    TKvEnvironment env;
    TKvConnectionList list;
    KvSetupRuntimeConnectionList(&list, &env, &app);
    QCOMPARE(list.VarValues().size(), 4);
    QCOMPARE(list.VarCaptions().at(3), QStringLiteral("Номер версии ULVO Platform"));
    TShownErrors shown;
    KvPrepareAliases(&list, &app, QStringLiteral("pw"));
    TKvConnectionDescriptor* d = list.GetDescriptorByAlias(QStringLiteral("R"));
    QVERIFY2(d && d->Connected(), qPrintable(shown.Messages.join(QLatin1Char('\n'))));
    QCOMPARE(list.Login(), QStringLiteral("O'Neil"));
    QCOMPARE(LogRows(root + QStringLiteral("r.sqlite")),
             (QStringList{QStringLiteral("O'Neil|") + app.Security()->UserRoles(), QStringLiteral("start|2.153")}));
    list.Disconnect();
}

QTEST_MAIN(TConnectionListTest)
#include "tst_connectionlist.moc"
