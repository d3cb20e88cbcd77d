// The BDE alias registry and the ADO connection-string translator: input tables, the alias
// file in code page 1251, and clear errors with passwords masked.
#include "SqlTestBackends.h"

#include "framework/db/ado/AdoConnection.h"
#include "framework/db/ado/AdoConnectionString.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Session.h"
#include "framework/db/firebird/FbConnection.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"

#include <QtTest>

class TBdeAdoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void adoTranslate_data();
    void adoTranslate();
    void adoLogonValues_data();
    void adoLogonValues();
    void adoAccessFile();
    void adoOdbcOpens();
    void aliasLookup_data();
    void aliasLookup();
    void aliasFileRoundTrip();
    void queriesFindTheirDatabase();
    void badInput_data();
    void badInput();

private:
    QTemporaryDir FDir;
    QString FSqlite;
};

void TBdeAdoTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    FSqlite = FDir.filePath(QStringLiteral("base.sqlite"));
    TQtSqlConnection c(TQtSqlConnection::skSQLite, FSqlite, true);
    c.Open();
    c.ExecDirect(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY)"));
    QDir().mkpath(FDir.filePath(QStringLiteral("folder")));
    TQtSqlConnection t(TQtSqlConnection::skSQLite, FDir.filePath(QStringLiteral("folder/tables.sqlite")), true);
    t.Open();
    QFile ini(FDir.filePath(QStringLiteral("bde.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(TCp1251::Encode(QStringLiteral(
        "[MAIN]\r\nTYPE=STANDARD\r\nPATH=%1\\folder\\\r\n\r\n"
        "[Файловая]\r\nTYPE=STANDARD\r\nPATH=%2\r\n\r\n"
        "[FB]\r\nTYPE=INTRBASE\r\nSERVER NAME=db-host/3051:/data/main.fdb\r\nUSER NAME=CLERK\r\nPASSWORD=from-file\r\n\r\n"
        "[OD]\r\nTYPE=ODBC\r\nODBC DSN=Бухгалтерия\r\nUSER NAME=acc\r\n\r\n"
        "[PDOX]\r\nTYPE=PARADOX\r\nPATH=/tmp\r\n").arg(FDir.path(), FSqlite)));
    ini.close();
    qputenv("KV_BDE_CONFIG", FDir.filePath(QStringLiteral("bde.ini")).toUtf8());
    Session().Reload();
}

void TBdeAdoTest::adoTranslate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("database");
    const int sqlite = TAdoConnectionString::atSQLite, odbc = TAdoConnectionString::atODBC;
    QTest::newRow("jet file") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/db/base.mdb;Persist Security Info=False"
                              << sqlite << "/srv/db/base.mdb";
    QTest::newRow("jet password ignored") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a.mdb;Jet OLEDB:Database Password=secret"
                                          << sqlite << "/a.mdb";
    QTest::newRow("ace quoted path") << "provider=Microsoft.ACE.OLEDB.12.0; data source=\"/srv/a;b/Учёт.accdb\""
                                     << sqlite << "/srv/a;b/Учёт.accdb";
    QTest::newRow("jet 3.51 single quotes") << "Provider=Microsoft.Jet.OLEDB.3.51;Data Source='/x/it''s.mdb'"
                                            << sqlite << "/x/it's.mdb";
    QTest::newRow("msdasql keys") << "Provider=MSDASQL.1;Password=pw;Persist Security Info=True;User ID=u;Data Source=MyDsn;Initial Catalog=base"
                                  << odbc << "PWD=pw;UID=u;DSN=MyDsn;DATABASE=base";
    QTest::newRow("msdasql extended properties") << "Provider=MSDASQL;Extended Properties=\"DSN=a;PWD=b\";Mode=Read"
                                                 << odbc << "DSN=a;PWD=b";
    QTest::newRow("bare dsn") << "DSN=Склад;UID=a;Trusted_Connection=No" << odbc << "DSN=Склад;UID=a;Trusted_Connection=No";
    QTest::newRow("driver braces kept") << "Driver={SQLite3};Database=/tmp/a.db" << odbc << "Driver={SQLite3};Database=/tmp/a.db";
}

void TBdeAdoTest::adoTranslate()
{
    QFETCH(QString, input);
    QFETCH(int, target);
    QFETCH(QString, database);
    const auto r = TAdoConnectionString::Translate(input);
    QCOMPARE(int(r.Target), target);
    QCOMPARE(r.Database, database);
}

// The login and password that Open(user, password) adds come back from the parser as they were
// typed, whatever quotes, semicolons, braces or blanks they hold.
void TBdeAdoTest::adoLogonValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("written");
    const QString dsn = QStringLiteral("Provider=MSDASQL.1;Data Source=MyDsn");
    QTest::newRow("plain") << dsn << "u" << "pw" << dsn + ";User ID=u;Password=pw";
    QTest::newRow("string ends with ;") << dsn + ";" << "u" << "pw" << dsn + ";User ID=u;Password=pw";
    QTest::newRow("no login, no password") << dsn << "" << "" << dsn;
    QTest::newRow("password only") << dsn << "" << "pw" << dsn + ";Password=pw";
    QTest::newRow("semicolon") << dsn << "u" << "a;b" << dsn + ";User ID=u;Password=\"a;b\"";
    QTest::newRow("double quote") << dsn << "u" << "a\"b" << dsn + ";User ID=u;Password=\"a\"\"b\"";
    QTest::newRow("single quote") << dsn << "o'neil" << "x" << dsn + ";User ID=\"o'neil\";Password=x";
    QTest::newRow("leading brace") << dsn << "u" << "{a}b" << dsn + ";User ID=u;Password=\"{a}b\"";
    QTest::newRow("blanks at the ends") << dsn << " u " << "pw " << dsn + ";User ID=\" u \";Password=\"pw \"";
    QTest::newRow("equals sign") << dsn << "u" << "a=b" << dsn + ";User ID=u;Password=a=b";
}

void TBdeAdoTest::adoLogonValues()
{
    QFETCH(QString, text);
    QFETCH(QString, login);
    QFETCH(QString, password);
    const QString written = TAdoConnectionString::WithLogon(text, login, password);
    QTEST(written, "written");
    QString readLogin, readPassword;
    for (const auto& p : TAdoConnectionString::Parse(written)) {
        if (p.first == QLatin1String("User ID"))
            readLogin = p.second;
        else if (p.first == QLatin1String("Password"))
            readPassword = p.second;
    }
    QCOMPARE(readLogin, login);
    QCOMPARE(readPassword, password);
}

void TBdeAdoTest::adoAccessFile()
{
    // A file that starts like an MS Access database is marked for conversion; this one is no
    // more than the signature, so opening it is refused and the file stays as it was.
    const QString mdb = FDir.filePath(QStringLiteral("old.mdb"));
    QFile f(mdb);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    f.close();
    const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + mdb;
    QVERIFY(TAdoConnectionString::Translate(cs).AccessFile);
    TADOConnection c;
    c.SetConnectionString(cs);
    KV_EXPECT_THROW(c.Open(), EDatabaseError, QStringLiteral("повреждённая или неполная база данных MS Access"));
    QCOMPARE(QFileInfo(mdb).size(), qint64(20));
    QVERIFY(!QFileInfo::exists(mdb + QStringLiteral(".access")));
    // The same name holding an SQLite copy opens.
    const auto r = TAdoConnectionString::Translate(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + FSqlite);
    QVERIFY(!r.AccessFile);
    TQtSqlConnection sc(TQtSqlConnection::skSQLite, r.Database);
    sc.Open();
    QCOMPARE(sc.GetTableNames(), QStringList{QStringLiteral("T")});
}

void TBdeAdoTest::adoOdbcOpens()
{
    TOdbcTestEnv env;
    QVERIFY(env.IsValid());
    const auto r = TAdoConnectionString::Translate(
        QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver={SQLite3};Database=%1\"").arg(FSqlite));
    QCOMPARE(int(r.Target), int(TAdoConnectionString::atODBC));
    TQtSqlConnection c(TQtSqlConnection::skODBC, r.Database);
    c.Open();
    QVERIFY(c.GetTableNames().contains(QStringLiteral("T"), Qt::CaseInsensitive));
}

void TBdeAdoTest::aliasLookup_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("database");
    QTest::newRow("folder path") << "main" << "SQLITE" << FDir.filePath(QStringLiteral("folder/tables.sqlite"));
    QTest::newRow("file path, cyrillic name") << "ФАЙЛОВАЯ" << "SQLITE" << FSqlite;
    QTest::newRow("interbase") << "FB" << "FIREBIRD" << "db-host/3051:/data/main.fdb";
    QTest::newRow("odbc") << "OD" << "ODBC" << "DSN=Бухгалтерия;UID=acc";
}

void TBdeAdoTest::aliasLookup()
{
    QFETCH(QString, alias);
    QFETCH(QString, driver);
    QFETCH(QString, database);
    auto c = Session().CreateConnection(alias);
    QCOMPARE(c->DriverName(), driver);
    if (auto* q = dynamic_cast<TQtSqlConnection*>(c.get()))
        QCOMPARE(QDir::cleanPath(q->Database()), QDir::cleanPath(database));
    else
        QCOMPARE(static_cast<TFbConnection*>(c.get())->Params().Database, database);
}

void TBdeAdoTest::aliasFileRoundTrip()
{
    TSession& s = Session();
    s.Reload();
    QVERIFY(s.ConfigFileExists());
    QCOMPARE(s.GetAliasNames(), (QStringList{"FB", "MAIN", "OD", "PDOX", "Файловая"}));
    QCOMPARE(s.GetAliasDriverName(QStringLiteral("fb")), QStringLiteral("INTRBASE"));
    // The password in the file is never read; the user comes from the alias unless Params say.
    QCOMPARE(s.GetAliasParams(QStringLiteral("FB")),
             (QStringList{"SERVER NAME=db-host/3051:/data/main.fdb", "USER NAME=CLERK"}));
    auto fb = s.CreateConnection(QStringLiteral("FB"), {QStringLiteral("PASSWORD=typed")});
    QCOMPARE(static_cast<TFbConnection*>(fb.get())->Params().User, QStringLiteral("CLERK"));
    QCOMPARE(static_cast<TFbConnection*>(fb.get())->Params().Password, QStringLiteral("typed"));
    auto fb2 = s.CreateConnection(QStringLiteral("FB"), {QStringLiteral("USER NAME=BOSS")});
    QCOMPARE(static_cast<TFbConnection*>(fb2.get())->Params().User, QStringLiteral("BOSS"));
    QVERIFY(static_cast<TFbConnection*>(fb2.get())->Params().Password.isEmpty());

    s.AddAlias(QStringLiteral("Склад"), QStringLiteral("standard"),
               {QStringLiteral("PATH=/srv/склад.sqlite"), QStringLiteral("PASSWORD=never")});
    s.ModifyAlias(QStringLiteral("OD"), {QStringLiteral("ODBC DSN=Другой")});
    s.AddAlias(QStringLiteral("Временный"), QStringLiteral("ODBC"), {});
    s.DeleteAlias(QStringLiteral("временный"));
    KV_EXPECT_THROW(s.AddAlias(QStringLiteral("main"), QStringLiteral("STANDARD"), {}), EDatabaseError, QStringLiteral("main"));
    s.SaveConfigFile();

    QFile f(TSession::ConfigFileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    QVERIFY(raw.contains(TCp1251::Encode(QStringLiteral("[Склад]\r\nTYPE=STANDARD\r\nPATH=/srv/склад.sqlite\r\n"))));
    QVERIFY(!raw.toUpper().contains("PASSWORD"));
    s.Reload();
    QCOMPARE(s.GetAliasNames(), (QStringList{"FB", "MAIN", "OD", "PDOX", "Склад", "Файловая"}));
    QCOMPARE(s.GetAliasParams(QStringLiteral("od")).first(), QStringLiteral("ODBC DSN=Другой"));
}

void TBdeAdoTest::queriesFindTheirDatabase()
{
    // By an alias: an implicit database of the session.
    TQuery byAlias;
    byAlias.SetDatabaseName(QStringLiteral("файловая"));
    byAlias.SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM T"));
    byAlias.Open();
    QCOMPARE(byAlias.FieldByName(QStringLiteral("N"))->AsInteger(), 0);
    QVERIFY(byAlias.Database() != nullptr);
    // By the name of a registered database, which wins over an alias.
    TDatabase work;
    work.SetDatabaseName(QStringLiteral("Work"));
    work.SetAliasName(QStringLiteral("Файловая"));
    TQuery byName;
    byName.SetDatabaseName(QStringLiteral("WORK"));
    QCOMPARE(byName.Database(), &work);
    TTable table;
    table.SetDatabaseName(QStringLiteral("Work"));
    table.SetTableName(QStringLiteral("T"));
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("ID"))->SetAsInteger(5);
    table.Post();
    table.Close();
    byAlias.Close();
    byAlias.Open();
    QCOMPARE(byAlias.FieldByName(QStringLiteral("N"))->AsInteger(), 1);
    TStoredProc proc;
    proc.SetDatabase(&work);
    proc.SetStoredProcName(QStringLiteral("ANY"));
    KV_EXPECT_THROW(proc.ExecProc(), EDatabaseError, msg::SqlNoProcedures);
    TQuery unknown;
    unknown.SetDatabaseName(QStringLiteral("NOWHERE"));
    unknown.SetSQL(QStringLiteral("SELECT 1"));
    KV_EXPECT_THROW(unknown.Open(), EDatabaseError, msg::BdeAliasNotFound.arg("NOWHERE"));
    // A table name is an identifier, never SQL.
    table.SetTableName(QStringLiteral("T; DROP TABLE T"));
    KV_EXPECT_THROW(table.Open(), EDatabaseError, msg::SqlBadIdentifier.arg("T; DROP TABLE T"));
}

void TBdeAdoTest::badInput_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown alias") << "alias" << "NOSUCH" << msg::BdeAliasNotFound.arg("NOSUCH");
    QTest::newRow("unsupported driver") << "alias" << "PDOX" << msg::BdeDriverUnsupported.arg("PARADOX");
    QTest::newRow("missing sqlite file") << "sqlite" << "/nonexistent/base.sqlite"
                                         << msg::SqlDatabaseFileNotFound.arg("/nonexistent/base.sqlite");
    QTest::newRow("other provider") << "ado" << "Provider=SQLOLEDB.1;Password=secret;User ID=sa;Data Source=srv"
                                    << msg::AdoProvider.arg("SQLOLEDB.1");
    QTest::newRow("udl file") << "ado" << "File Name=C:\\conn.udl" << msg::AdoProvider.arg("C:\\conn.udl");
    QTest::newRow("excel") << "ado" << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a.xls;Extended Properties=\"Excel 8.0;HDR=Yes\""
                           << msg::AdoExcel;
    QTest::newRow("not key=value") << "ado" << "just text; pwd=secret" << QStringLiteral("Неверная строка подключения ADO");
    QTest::newRow("unclosed quote") << "ado" << "DSN=x;PWD='secret" << QStringLiteral("PWD=*****");
    QTest::newRow("odbc unknown dsn") << "odbc" << "DSN=NoSuchDsn;UID=u;PWD=secret" << QStringLiteral("NoSuchDsn");
    QTest::newRow("odbc braced password") << "odbc" << "DSN=NoSuchDsn;UID=u;PWD={pw;secret}}x}" << QStringLiteral("NoSuchDsn");
    QTest::newRow("firebird no server") << "firebird" << "127.0.0.1/1:/nowhere.fdb" << QStringLiteral("/nowhere.fdb");
}

void TBdeAdoTest::badInput()
{
    QFETCH(QString, what);
    QFETCH(QString, input);
    QFETCH(QString, message);
    TOdbcTestEnv env;
    try {
        if (what == QLatin1String("alias"))
            Session().CreateConnection(input);
        else if (what == QLatin1String("sqlite"))
            TQtSqlConnection(TQtSqlConnection::skSQLite, input).Open();
        else if (what == QLatin1String("ado"))
            TAdoConnectionString::Translate(input);
        else if (what == QLatin1String("odbc"))
            TQtSqlConnection(TQtSqlConnection::skODBC, input).Open();
        else
            TFbConnection(TFbConnectParams{input, QStringLiteral("SYSDBA"), QStringLiteral("secret"), QStringLiteral("WIN1251"), QString()}).Open();
        QFAIL("no error");
    } catch (const EDatabaseError& e) {
        const QString all = e.Message() + QLatin1Char('\n') + e.InfoContext().join(QLatin1Char('\n')) + e.ServerMessage();
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        QVERIFY2(!all.contains(QLatin1String("secret")), qPrintable(all));
    }
}

QTEST_GUILESS_MAIN(TBdeAdoTest)
#include "tst_bde_ado.moc"
