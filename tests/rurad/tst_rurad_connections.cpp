// The connection files the configuration program writes ("aliases.ini" with the dictionaries,
// the BDE alias summary), copies of connections and lists, and the connection test on SQLite,
// on the Firebird test server, on a data provider and with failures whose passwords are masked.
#include "FakeCorvexProvider.h"
#include "ShownErrors.h"
#include "FbTestDatabase.h"

#include "data/KvConnectionList.h"
#include "data/KvSQLDictionary.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/db/bde/Database.h"
#include "framework/db/bde/Session.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "framework/text/StringList.h"
#include "rurad/KvConnectionListWriter.h"
#include "rurad/KvConnectionTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? TCp1251::Decode(f.readAll()) : QString();
}

void WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(TCp1251::Encode(text));
}

// The lines of one section, without the header.
QStringList SectionLines(const QString& fileText, const QString& section)
{
    QStringList out;
    bool in = false;
    for (const QString& raw : fileText.split(QStringLiteral("\r\n"))) {
        if (raw.startsWith(QLatin1Char('['))) {
            in = raw == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        if (in && !raw.isEmpty())
            out << raw;
    }
    return out;
}

TKvConnectionDescriptor* Connection(const QString& alias, const QString& type, const QString& param = QString())
{
    auto* d = new TKvConnectionDescriptor();
    d->SetAlias(alias);
    d->SetConnectionType(type);
    d->SetParam(param);
    return d;
}

} // namespace

class TRuradConnectionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writesAndRereadsAliases();
    void emptyListAndShrinkingList();
    void copiesAreIndependent();
    void typesAliasesAndAuthTexts();
    void installAliasInfo();
    void saveConnectionFiles();
    void installAliasPathRelativeInsideTheFolder_data();
    void installAliasPathRelativeInsideTheFolder();
    void tryConnect_data();
    void tryConnect();
    void tryConnectFirebird();
    void tryConnectFirebirdWrongPasswordIsMasked();
    void tryConnectBDEWithoutBDEOrAlias();
    void tryConnectBDELeavesTheSessionsDatabase();

private:
    QTemporaryDir FDir;
    QString FBdeIni;
    QString FSqlite;
};

void TRuradConnectionsTest::initTestCase()
{
    FBdeIni = FDir.filePath(QStringLiteral("bde.ini"));
    qputenv("KV_BDE_CONFIG", FBdeIni.toUtf8());
    FSqlite = FDir.filePath(QStringLiteral("data.sqlite"));
    QFile db(FSqlite);
    QVERIFY(db.open(QIODevice::WriteOnly)); // an empty file is an empty SQLite database
    db.close();
    WriteText(FBdeIni, QStringLiteral("[MAIN]\r\nTYPE=STANDARD\r\nPATH=%1\r\nDEFAULT DRIVER=PARADOX\r\n"
                                      "[SRV]\r\nTYPE=INTRBASE\r\nSERVER NAME=db:/x.fdb\r\nUSER NAME=SYSDBA\r\n"
                                      "SQLPATH=/sql\r\n")
                           .arg(FSqlite));
    Session().Reload();
    KvRegisterCorvexProvider(QStringLiteral("{1}"), QStringLiteral("Test.Provider.1"),
                             [] { return new TFakeCorvexProvider(nullptr); });
}

void TRuradConnectionsTest::writesAndRereadsAliases()
{
    const QString file = FDir.filePath(QStringLiteral("aliases.ini"));
    // A dictionary section of an earlier save is written over key by key, not erased.
    WriteText(file, QStringLiteral("[OTHER]\r\nk=v\r\n[ALIASES_INFO]\r\nSTALE=1\r\n"
                                   "[ALIASES_INFO_DICTIONARY_0]\r\nOWN=1\r\nITEM_NAME_Lines=3\r\n"));
    TKvConnectionList list;
    auto* ibx = Connection(QStringLiteral("Склад"), KvConnectionType::IBX, QStringLiteral("srv:/db/stock.fdb"));
    ibx->SetLogin(QStringLiteral("SYSDBA"));
    ibx->SetPassword(QStringLiteral("masterkey"));
    ibx->SetCharset(QStringLiteral("UTF8"));
    ibx->SetAuthType(atUserName);
    ibx->SetActive(false);
    ibx->SetScriptBegin(QStringLiteral("  UPDATE T\r\n\tSET \"A\" = 1 \r\n"));
    ibx->SetFinishAppScript(QStringLiteral("DELETE FROM LOCKS"));
    ibx->Dictionary()->Items().AddTerm(QStringLiteral("TERM_UPPERCASE"), QStringLiteral("SQL"), QStringLiteral("UPPER"),
                                       QStringLiteral("Верхний регистр"));
    list.AddConnection(ibx);
    auto* web = Connection(QStringLiteral("WEB"), KvConnectionType::MINIWEB, QStringLiteral("host:8080/svc"));
    web->SetProject(QStringLiteral("proj"));
    web->SetAutoCreateDatabase(true);
    web->SetSQLDialect(QStringLiteral("MS Access"));
    list.AddConnection(web);
    list.FindRegName = QStringLiteral("Name");
    KvSaveConnectionFiles(&list, FDir.path() + QLatin1Char('/'), FDir.filePath(QStringLiteral("platform.ini")));

    const QString text = ReadText(file);
    QCOMPARE(SectionLines(text, QStringLiteral("OTHER")), QStringList{QStringLiteral("k=v")});
    const QStringList keys = [&] {
        QStringList k;
        for (const QString& line : SectionLines(text, QStringLiteral("ALIASES_INFO")))
            k << line.left(line.indexOf(QLatin1Char('=')));
        return k;
    }();
    QStringList expected{QStringLiteral("CONNECTION_COUNT")};
    for (int n = 0; n < 2; ++n)
        for (const char* k : {"ALIAS_", "LOGIN_", "PASSWORD_", "TYPE_", "PARAM_", "PROJECT_", "CHARSET_", "SQLDIALECT_",
                              "ACTIVE_", "AUTOCREATEDB_", "AUTH_TYPE_", "SCRIPT_BEGIN_", "SCRIPT_END_", "START_SCRIPT_",
                              "FINISH_SCRIPT_"})
            expected << QString::fromLatin1(k) + QString::number(n);
    expected << QStringLiteral("REGKEY") << QStringLiteral("REGNAME") << QStringLiteral("REGVALUE");
    QCOMPARE(keys, expected);
    // The password is scrambled, the script kept on one line.
    QVERIFY(!text.contains(QStringLiteral("masterkey")));
    QVERIFY(text.contains(QStringLiteral("PASSWORD_0=") + KvEncoding::Encode(QStringLiteral("masterkey"))));
    QVERIFY(text.contains(QStringLiteral("SQLDIALECT_0=\r\n")));
    QVERIFY(text.contains(QStringLiteral("AUTH_TYPE_0=1\r\n")) && text.contains(QStringLiteral("ACTIVE_0=0\r\n")));
    const QStringList dictionary = SectionLines(text, QStringLiteral("ALIASES_INFO_DICTIONARY_0"));
    QCOMPARE(dictionary.mid(0, 2), (QStringList{QStringLiteral("OWN=1"), QStringLiteral("ITEM_NAME_Lines=1")}));

    TKvConnectionList back;
    back.LoadFromFile(file);
    QCOMPARE(back.Count(), 2);
    const TKvConnectionDescriptor* a = back.Descriptors(0);
    QCOMPARE(a->Alias(), QStringLiteral("Склад"));
    QCOMPARE(a->Password(), QStringLiteral("masterkey"));
    QCOMPARE(a->ScriptBegin(), ibx->ScriptBegin());
    QCOMPARE(a->FinishAppScript(), ibx->FinishAppScript());
    QCOMPARE(a->AuthType(), atUserName);
    QCOMPARE(a->Active(), false);
    QCOMPARE(a->Charset(), QStringLiteral("UTF8"));
    QCOMPARE(a->SQLDialect(), QString());
    QCOMPARE(a->Dictionary()->GetTerm(QStringLiteral("TERM_UPPERCASE")), QStringLiteral("UPPER"));
    const TKvConnectionDescriptor* b = back.Descriptors(1);
    QCOMPARE(b->Project(), QStringLiteral("proj"));
    QCOMPARE(b->AutoCreateDatabase(), true);
    QCOMPARE(b->SQLDialect(), QStringLiteral("MS Access"));
    QCOMPARE(back.FindRegKey, QStringLiteral("ProgID"));
    QCOMPARE(back.FindRegName, QStringLiteral("Name"));
    QCOMPARE(back.FindRegValue, QStringLiteral("provider"));
}

void TRuradConnectionsTest::emptyListAndShrinkingList()
{
    const QString file = FDir.filePath(QStringLiteral("shrink.ini"));
    TKvConnectionList list;
    for (const char* alias : {"A", "B", "C"}) {
        auto* d = Connection(QString::fromLatin1(alias), KvConnectionType::ADO);
        d->Dictionary()->Items().AddTerm(QStringLiteral("T"), QString(), QString::fromLatin1(alias), QString());
        list.AddConnection(d);
    }
    list.SaveToFile(file, KvAliasesSection);
    TKvConnectionList one;
    one.AddConnection(Connection(QStringLiteral("Z"), KvConnectionType::ADO));
    one.SaveToFile(file, KvAliasesSection);
    TKvIniFile ini(file);
    QCOMPARE(ini.ReadInteger(KvAliasesSection, QStringLiteral("CONNECTION_COUNT"), -1), 1);
    QVERIFY(ini.SectionExists(QStringLiteral("ALIASES_INFO_DICTIONARY_2")));
    TKvConnectionList back;
    back.LoadFromIni(&ini, KvAliasesSection);
    QCOMPARE(back.Count(), 1);
    QCOMPARE(back.Descriptors(0)->Dictionary()->Items().Count(), 0);

    TKvConnectionList empty;
    const QString emptyFile = FDir.filePath(QStringLiteral("empty.ini"));
    empty.SaveToFile(emptyFile, KvAliasesSection);
    QCOMPARE(SectionLines(ReadText(emptyFile), KvAliasesSection),
             (QStringList{QStringLiteral("CONNECTION_COUNT=0"), QStringLiteral("REGKEY=ProgID"), QStringLiteral("REGNAME="),
                          QStringLiteral("REGVALUE=provider")}));
    empty.SaveToIni(nullptr, KvAliasesSection);
}

void TRuradConnectionsTest::copiesAreIndependent()
{
    TKvConnectionList source;
    source.SetLogin(QStringLiteral("user"));
    source.FindRegValue = QStringLiteral("corvex");
    source.SetReadyDictFileName(QStringLiteral("/cfg/dictionary.ini"));
    source.AddVariable(QStringLiteral("[HOST]"), QStringLiteral("Компьютер"));
    auto* d = Connection(QStringLiteral("MAIN"), QStringLiteral("WEBSERVICE"), QStringLiteral("http://host/path"));
    d->SetPassword(QStringLiteral("pw"));
    d->SetAuthType(atUserName);
    d->SetStartAppScript(QStringLiteral("S"));
    d->Dictionary()->Items().AddTerm(QStringLiteral("N"), QStringLiteral("G"), QStringLiteral("V"), QStringLiteral("R"));
    source.AddConnection(d);

    TKvConnectionList copy;
    copy.AddConnection(Connection(QStringLiteral("OLD"), KvConnectionType::ADO));
    KvCopyConnectionList(&source, &copy);
    QCOMPARE(copy.Count(), 1);
    TKvConnectionDescriptor* c = copy.Descriptors(0);
    QVERIFY(c != d);
    QCOMPARE(c->ConnectionType(), KvConnectionType::MINIWEB);
    QCOMPARE(c->Param(), QStringLiteral("host/path"));
    QCOMPARE(c->Password(), QStringLiteral("pw"));
    QCOMPARE(c->AuthType(), atUserName);
    QCOMPARE(c->StartAppScript(), QStringLiteral("S"));
    QCOMPARE(c->Dictionary()->Items().Count(), 1);
    QCOMPARE(c->Dictionary()->ReadyDictFileName(), QStringLiteral("/cfg/dictionary.ini"));
    QCOMPARE(copy.Login(), QStringLiteral("user"));
    QCOMPARE(copy.FindRegValue, QStringLiteral("corvex"));
    QCOMPARE(copy.VarCaptions(), QStringList{QStringLiteral("Компьютер")});
    // Changing the copy leaves the source alone.
    c->SetAlias(QStringLiteral("OTHER"));
    c->Dictionary()->Items().ItemsClear();
    QCOMPARE(d->Alias(), QStringLiteral("MAIN"));
    QCOMPARE(d->Dictionary()->Items().Count(), 1);
    KvCopyConnectionList(nullptr, &copy);
    KvCopyConnectionDescriptor(d, nullptr);
    QCOMPARE(copy.Count(), 1);
}

void TRuradConnectionsTest::typesAliasesAndAuthTexts()
{
    TStringList types;
    types.Add(QStringLiteral("old"));
    KvFillConnectionTypes(&types);
    QCOMPARE(types.Text(), QStringLiteral("BDE\r\nADO\r\nIBX\r\nCORVEX\r\nMINIWEB\r\n1C8.3\r\n"));
    KvFillConnectionTypes(nullptr);
    QCOMPARE(KvGetAuthTypeStr(atSharedName), QStringLiteral("Под общим именем"));
    QCOMPARE(KvGetAuthTypeStr(atUserName), QStringLiteral("Под именем пользователя"));
    QCOMPARE(KvGetAuthTypeStr(static_cast<TAuthorizationType>(7)), QString());
    TKvConnectionList list;
    list.AddConnection(Connection(QStringLiteral("B"), KvConnectionType::IBX));
    list.AddConnection(Connection(QStringLiteral("A"), KvConnectionType::ADO));
    TStringList aliases;
    aliases.Add(QStringLiteral("old"));
    KvGetConnectionAliases(&list, &aliases);
    QCOMPARE(aliases.Text(), QStringLiteral("B\r\nA\r\n"));
}

void TRuradConnectionsTest::installAliasInfo()
{
    const QString file = FDir.filePath(QStringLiteral("install.ini"));
    WriteText(file, QStringLiteral("[INSTALL_ALIAS_INFO]\r\nname_5=stale\r\n[KEEP]\r\nx=1\r\n"));
    TKvConnectionList list;
    list.AddConnection(Connection(QStringLiteral("SRV"), KvConnectionType::BDE));
    list.AddConnection(Connection(QStringLiteral("LOWER"), QStringLiteral("bde")));
    list.AddConnection(Connection(QStringLiteral("NOWHERE"), KvConnectionType::BDE));
    list.AddConnection(Connection(QStringLiteral("MAIN"), KvConnectionType::BDE));
    KvSaveInstallAliasInfo(&list, file);
    const QString text = ReadText(file);
    // The unknown alias is counted but has no keys; "bde" is not of type "BDE".
    QCOMPARE(SectionLines(text, KvInstallAliasSection),
             (QStringList{QStringLiteral("count=3"), QStringLiteral("name_0=SRV"), QStringLiteral("driver_0=INTRBASE"),
                          QStringLiteral("server_0=db:/x.fdb"), QStringLiteral("user_0=SYSDBA"),
                          QStringLiteral("path_0=/sql"), QStringLiteral("default_0="), QStringLiteral("name_2=MAIN"),
                          QStringLiteral("driver_2=STANDARD"), QStringLiteral("server_2="), QStringLiteral("user_2="),
                          QStringLiteral("path_2=") + FSqlite, QStringLiteral("default_2=PARADOX")}));
    QCOMPARE(SectionLines(text, QStringLiteral("KEEP")), QStringList{QStringLiteral("x=1")});

    TKvConnectionList none;
    none.AddConnection(Connection(QStringLiteral("A"), KvConnectionType::ADO));
    KvSaveInstallAliasInfo(&none, file);
    QCOMPARE(SectionLines(ReadText(file), KvInstallAliasSection), QStringList{QStringLiteral("count=0")});
}

void TRuradConnectionsTest::saveConnectionFiles()
{
    const QString folder = FDir.filePath(QStringLiteral("cfg/"));
    QDir().mkpath(folder);
    const QString platformIni = FDir.filePath(QStringLiteral("platform-local.ini"));
    TKvConnectionList list;
    list.AddConnection(Connection(QStringLiteral("MAIN"), KvConnectionType::BDE));
    KvSaveConnectionFiles(&list, folder, platformIni);
    for (const QString& f : {platformIni, folder + QStringLiteral("remote.ini")})
        QCOMPARE(SectionLines(ReadText(f), KvInstallAliasSection).value(1), QStringLiteral("name_0=MAIN"));
    TKvIniFile aliases(folder + QStringLiteral("aliases.ini"));
    QCOMPARE(aliases.ReadString(KvAliasesSection, QStringLiteral("ALIAS_0"), QString()), QStringLiteral("MAIN"));
}

// The summary in "remote.ini" keeps a database inside the configuration folder relative to the
// folder, so the folder stays portable; the workstation's own file has the full path.
void TRuradConnectionsTest::installAliasPathRelativeInsideTheFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("remotePath");
    QTest::newRow("database in the folder") << QString() << QStringLiteral("data.sqlite");
    QTest::newRow("database outside the folder") << QStringLiteral("cfg/") << FSqlite;
}

void TRuradConnectionsTest::installAliasPathRelativeInsideTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, remotePath);
    const QString config = FDir.filePath(folder);
    QDir().mkpath(config);
    const QString platformIni = FDir.filePath(QStringLiteral("platform-local.ini"));
    TKvConnectionList list;
    list.AddConnection(Connection(QStringLiteral("MAIN"), KvConnectionType::BDE));
    KvSaveConnectionFiles(&list, config, platformIni);
    QCOMPARE(SectionLines(ReadText(config + QStringLiteral("/remote.ini")), KvInstallAliasSection).value(5),
             QStringLiteral("path_0=") + remotePath);
    QCOMPARE(SectionLines(ReadText(platformIni), KvInstallAliasSection).value(5), QStringLiteral("path_0=") + FSqlite);
}

void TRuradConnectionsTest::tryConnect_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    const QString ok = KvConnectionTestMsg::Success;
    const QString bad = KvConnectionTestMsg::Failure;
    QTest::newRow("ADO on SQLite") << "ADO" << "A" << "Provider=Microsoft.Jet.OLEDB.4.0;\r\nData Source=" + FSqlite << ok << "";
    QTest::newRow("ADO refused, password masked")
        << "ADO" << "A" << "Provider=OraOLEDB.Oracle.1;Password=Pa55-w0rd;User ID=SYSTEM;Data Source=orcl" << bad
        << "OraOLEDB";
    QTest::newRow("BDE alias on SQLite") << "BDE" << "MAIN" << "" << ok << "";
    QTest::newRow("provider registered") << "CORVEX" << "P" << "ProgID=Test.Provider.1; ServerName=; Remote=False" << ok << "";
    QTest::newRow("provider unknown") << "CORVEX" << "P" << "ProgID=No.Such.1; ServerName=; Remote=False" << bad
                                      << "Неверное имя идентификатора";
    QTest::newRow("remote provider without a service")
        << "CORVEX" << "P" << "ProgID=Test.Provider.1; ServerName=far; Remote=TRUE" << bad << "Удалённые провайдеры";
    QTest::newRow("lower-case bde goes to the tunnels") << "bde" << "MAIN" << "" << "Данный тип подключения не поддерживается" << "";
}

void TRuradConnectionsTest::tryConnect()
{
    QFETCH(QString, type);
    QFETCH(QString, alias);
    QFETCH(QString, param);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    TKvConnectionDescriptor d;
    d.SetAlias(alias);
    d.SetConnectionType(type);
    d.SetParam(param);
    d.SetLogin(QStringLiteral("someone"));
    d.SetPassword(QStringLiteral("Pa55-w0rd"));
    TTestDialogService dialogs;
    dialogs.ExpectMessage(message);
    KvTryConnect(&d, QString(), QString());
    dialogs.VerifyAllUsed();
    const QString shown = dialogs.Shown().join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(detail), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Pa55-w0rd")), qPrintable(shown));
    // The alias registry keeps its own lines after a try.
    QCOMPARE(Session().GetAliasParams(QStringLiteral("MAIN")).value(0), QStringLiteral("PATH=") + FSqlite);
}

void TRuradConnectionsTest::tryConnectFirebird()
{
    KV_REQUIRE_FB_SERVER();
    TFbTestDatabase db;
    const TFbConnectParams p = db.Params();
    TKvConnectionList list;
    list.SetLogin(p.User);
    list.SetPassword(p.Password);
    auto* d = Connection(QStringLiteral("FB"), KvConnectionType::IBX, QStringLiteral("  ") + db.DatabaseName() + QStringLiteral("\r\n"));
    d->SetCharset(QStringLiteral(" WIN1251 "));
    // The user's own login is used for a connection of atUserName.
    d->SetAuthType(atUserName);
    list.AddConnection(d);
    list.FindByAlias(QStringLiteral("fb"));
    TTestDialogService dialogs;
    dialogs.ExpectMessage(KvConnectionTestMsg::Success);
    KvTryConnectCurrent(&list);
    dialogs.VerifyAllUsed();
    list.FindByAlias(QStringLiteral("none"));
    KvTryConnectCurrent(&list); // no current connection: nothing shown
}

void TRuradConnectionsTest::tryConnectFirebirdWrongPasswordIsMasked()
{
    KV_REQUIRE_FB_SERVER();
    TFbTestDatabase db;
    TKvConnectionDescriptor d;
    d.SetConnectionType(KvConnectionType::IBX);
    d.SetParam(db.DatabaseName());
    d.SetLogin(db.Params().User);
    d.SetPassword(QStringLiteral("Wrong-Secret-9"));
    TTestDialogService dialogs;
    dialogs.ExpectMessage(QString());
    KvTryConnect(&d, QString(), QString());
    dialogs.VerifyAllUsed();
    const QString shown = dialogs.Shown().join(QLatin1Char('\n'));
    QVERIFY(!shown.isEmpty());
    QVERIFY2(!shown.contains(QStringLiteral("Wrong-Secret-9")), qPrintable(shown));
    QVERIFY(!shown.contains(KvConnectionTestMsg::Success));
}

// A try of a BDE alias leaves the session's database of that alias as the connection and its
// windows' data sets have it: open, with its own login, whatever login the try was given.
void TRuradConnectionsTest::tryConnectBDELeavesTheSessionsDatabase()
{
    TDatabase* shared = Session().OpenDatabase(QStringLiteral("MAIN"));
    shared->Open();
    const QString params = shared->Params().Text();
    TKvConnectionDescriptor d;
    d.SetAlias(QStringLiteral("MAIN"));
    d.SetConnectionType(KvConnectionType::BDE);
    TTestDialogService dialogs;
    dialogs.ExpectMessage(KvConnectionTestMsg::Success);
    KvTryConnect(&d, QStringLiteral("someone"), QStringLiteral("Other-Secret"));
    dialogs.VerifyAllUsed();
    QVERIFY(shared->Connected());
    QCOMPARE(shared->Params().Text(), params);
    shared->Close();
}

void TRuradConnectionsTest::tryConnectBDEWithoutBDEOrAlias()
{
    TKvConnectionDescriptor d;
    d.SetAlias(QStringLiteral("MAIN"));
    d.SetBDEExists(false);
    TShownErrors shown;
    TTestDialogService dialogs;
    KvTryConnect(&d, QString(), QString());
    QCOMPARE(shown.Messages, QStringList{QStringLiteral("Не установлен BDE")});
    // An alias the registry does not know reaches the caller.
    d.SetBDEExists(true);
    d.SetAlias(QStringLiteral("UNKNOWN"));
    KV_EXPECT_THROW(KvTryConnect(&d, QString(), QString()), Exception, QStringLiteral("Не найден алиас UNKNOWN"));
}

QTEST_MAIN(TRuradConnectionsTest)
#include "tst_rurad_connections.moc"
