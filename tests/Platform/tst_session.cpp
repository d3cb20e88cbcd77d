// The runtime's session without its main window: start-up from a small configuration (the
// environment with its shared and workstation values, the scripts, the connection with its start
// and finish scripts), the variables it answers, and the exit's saving rules: the workstation's
// values always, the configuration's shared files only by an administrator holding the lock and
// only the ones that changed here.
#include "PlatformFixture.h"

#include "Common/CommonProcedures.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/KvSession.h"
#include "data/KvConnectionList.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Exception.h"
#include "framework/db/bde/Session.h"
#include "framework/platform/FileLock.h"
#include "script/meta/KvMetaScript.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {
// The fixture's configuration with "РЕГИОН" a shared (server) variable and one script, and the
// application object logged in as AUser.
void Prepare(TPlatformFixture& AFx, const QString& AUser)
{
    AFx.WriteStandard();
    {
        TKvIniFile env(AFx.Config + QStringLiteral("envvar.ini"));
        env.WriteString(QStringLiteral("ENVIRONMENT"), QStringLiteral("VAR_TYPE_Line_0"), KvEnvVarType::Server);
        env.UpdateFile();
        TKvMetaScript scripts;
        auto script = std::make_unique<TScript>(QStringLiteral("HELLO"));
        script->SetText(QStringLiteral("X := 1;"));
        scripts.AddScript(std::move(script));
        scripts.SaveToFile(AFx.Config + QStringLiteral("metascript.ini"), QStringLiteral("METASCRIPT"));
    }
    Session().Reload();
    QVERIFY(KvPrepareApplication(KvUlvoProgramName, [AUser](TKvUlvoApplication* app) {
        app->Security()->SetUserCaption(AUser);
        app->Security()->SetAllow_AdminMode(AUser == QLatin1String("administrator"));
        return true;
    }));
}

// The session's start-up steps in the main window's order.
void Start(TKvSession& ASession)
{
    ASession.PrepareEnvironment();
    ASession.LoadMetaScript();
    ASession.PrepareAliases();
    ASession.OpenConfigForAdmin();
}

QStringList LogRows(const QString& AFile)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(AFile);
        db.open();
        QSqlQuery q(QStringLiteral("SELECT WHAT FROM LOG"), db);
        while (q.next())
            rows.append(q.value(0).toString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

QByteArray Bytes(const QString& AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSession : public QObject {
    Q_OBJECT

private slots:
    // "-server_name ALIAS=SERVER" sets the server of a workstation alias, one that named none before
    // too (its other keys stay); an alias the workstation lacks is left alone.
    void serverNameArguments()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        {
            QFile bde(fx.Folders.Root() + QStringLiteral("bde.ini"));
            QVERIFY(bde.open(QIODevice::WriteOnly));
            bde.write("[FB]\r\nTYPE=INTRBASE\r\nSERVER NAME=old:/db/a.fdb\r\nUSER NAME=SYSDBA\r\n"
                      "[LITE]\r\nTYPE=STANDARD\r\nPATH=/tmp/x.sqlite\r\n");
        }
        Session().Reload();
        TKvSession session;
        session.ChangeBDEServerName({QStringLiteral("platform"), QStringLiteral("-server_name"),
                                     QStringLiteral("FB=\"srv01:/db/a.fdb\""), QStringLiteral("-server_name"),
                                     QStringLiteral("LITE=srv02"), QStringLiteral("-server_name"),
                                     QStringLiteral("NOPE=srv03")});
        QCOMPARE(Session().GetAliasParams(QStringLiteral("FB")),
                 (QStringList{QStringLiteral("SERVER NAME=srv01:/db/a.fdb"), QStringLiteral("USER NAME=SYSDBA")}));
        QCOMPARE(Session().GetAliasParams(QStringLiteral("LITE")),
                 (QStringList{QStringLiteral("PATH=/tmp/x.sqlite"), QStringLiteral("SERVER NAME=srv02")}));
        QVERIFY(!Session().IsAlias(QStringLiteral("NOPE")));
        Session().Reload();
    }

    // The environment, the scripts and the connection come from the configuration; the connection's
    // start script runs with the user's name, its finish script at the close. No widget is made.
    void startsFromTheConfiguration()
    {
        TPlatformFixture fx;
        Prepare(fx, QStringLiteral("administrator"));
        {
            TKvIniFile values(fx.Config + QStringLiteral("envval.ini"));
            values.WriteStrings(QStringLiteral("ENVIRONMENT_VALUES"), QStringLiteral("FORCE_VARNAME"), {QStringLiteral("РЕГИОН")});
            values.WriteStrings(QStringLiteral("ENVIRONMENT_VALUES"), QStringLiteral("FORCE_VARVALUE"), {QStringLiteral("Восток")});
            values.UpdateFile();
        }
        const int widgets = int(QApplication::allWidgets().size());
        TKvSession session;
        Start(session);
        QCOMPARE(int(QApplication::allWidgets().size()), widgets);
        QCOMPARE(session.Environment()->GetVariableValue(QStringLiteral("РЕГИОН")), QStringLiteral("Восток"));
        QVERIFY(session.MetaScript()->GetScriptByName(QStringLiteral("HELLO")));
        QVERIFY(session.ScriptEnvironment()->HasVariable(QStringLiteral("РЕГИОН")));
        QVERIFY(session.Connector()->GetDescriptorByAlias(QStringLiteral("ORDERS")));
        QVERIFY(session.HoldsConfigLock());
        QVERIFY(gFileOwnerName.isEmpty());
        const QString db = fx.Config + QStringLiteral("data/orders.sqlite");
        QCOMPARE(LogRows(db), QStringList{QStringLiteral("start administrator")});
        session.CloseConnections();
        QCOMPARE(LogRows(db), QStringList({QStringLiteral("start administrator"), QStringLiteral("finish")}));
    }

    // The built-in variables first (a name in any case), then the environment, which raises for a
    // name it does not know.
    void environmentVariable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("user caption") << "usercaption" << "administrator";
        QTest::newRow("host") << "Host" << "testhost";
        QTest::newRow("environment") << "РЕГИОН" << "Север";
        QTest::newRow("period is the window's") << "DATEBEGIN" << "! Переменная не найдена DATEBEGIN";
        QTest::newRow("unknown") << "НЕТ_ТАКОЙ" << "! Переменная не найдена НЕТ_ТАКОЙ";
    }
    void environmentVariable()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        TPlatformFixture fx;
        Prepare(fx, QStringLiteral("administrator"));
        TKvSession session;
        session.PrepareEnvironment();
        QString got;
        try {
            got = session.EnvironmentVariable(name);
        } catch (const EKvException& e) {
            got = QStringLiteral("! ") + e.Message();
        }
        QCOMPARE(got, value);
    }

    // Which shared files of the configuration the exit writes, while another workstation has
    // rewritten all three in the meantime.
    void exitWritesOnlyChangesUnderTheLock_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("otherHoldsLock");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("nothing changed") << "administrator" << false << "" << QStringList();
        QTest::newRow("shared value") << "administrator" << false << "value" << QStringList{"envval.ini"};
        QTest::newRow("value list") << "administrator" << false << "list" << QStringList{"envvar.ini"};
        QTest::newRow("script") << "administrator" << false << "script" << QStringList{"metascript.ini"};
        QTest::newRow("another holds the lock") << "administrator" << true << "value" << QStringList();
        QTest::newRow("not an administrator") << "manager" << false << "value" << QStringList();
    }
    void exitWritesOnlyChangesUnderTheLock()
    {
        QFETCH(QString, user);
        QFETCH(bool, otherHoldsLock);
        QFETCH(QString, change);
        QFETCH(QStringList, written);
        TPlatformFixture fx;
        Prepare(fx, user);
        TFileLock other;
        if (otherHoldsLock)
            QVERIFY(other.TryLock(KvConfigAccessFile(fx.Config), QStringLiteral("[ADMIN__SECTION_ACCESS_NAME]\r\nADMIN__IDENT_ACCESS_NAME=WS-7\r\n")));
        TKvSession session;
        Start(session);
        QCOMPARE(session.HoldsConfigLock(), !otherHoldsLock);
        QCOMPARE(gFileOwnerName, otherHoldsLock ? QStringLiteral("WS-7") : QString());

        const QStringList shared{QStringLiteral("envval.ini"), QStringLiteral("envvar.ini"), QStringLiteral("metascript.ini")};
        const QByteArray theirs("[ENVIRONMENT]\r\nTHEIRS=1\r\n\r\n");
        for (const QString& name : shared) {
            QFile f(fx.Config + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(theirs);
        }
        if (change == QLatin1String("value")) {
            session.Environment()->Variables().VariableByName(QStringLiteral("РЕГИОН"))->VarValue = QStringLiteral("Юг");
        } else if (change == QLatin1String("list")) {
            TKvEnvAction* action = session.Environment()->Actions().AddAction(QStringLiteral("Регионы"), QString(),
                                                                               QString(), QString(), QString());
            action->ActValueList = QStringList{QStringLiteral("Север"), QStringLiteral("Юг")};
        } else if (change == QLatin1String("script")) {
            auto script = std::make_unique<TScript>(QStringLiteral("MORE"));
            script->SetText(QStringLiteral("Y := 2;"));
            QVERIFY(session.MetaScript()->AddScript(std::move(script)));
        }
        session.SaveOnExit();
        session.CloseConnections();

        for (const QString& name : shared)
            QVERIFY2((Bytes(fx.Config + name) != theirs) == written.contains(name), qPrintable(name));
        if (written.contains(QStringLiteral("envval.ini"))) {
            TKvIniFile values(fx.Config + QStringLiteral("envval.ini"));
            QCOMPARE(values.ReadStrings(QStringLiteral("ENVIRONMENT_VALUES"), QStringLiteral("FORCE_VARVALUE")),
                     QStringList{QStringLiteral("Юг")});
        }
        if (written.contains(QStringLiteral("envvar.ini"))) {
            // Only the lists' section is added; the other workstation's keys stay.
            TKvIniFile lists(fx.Config + QStringLiteral("envvar.ini"));
            QCOMPARE(lists.ReadStrings(QStringLiteral("ACT_LISTS"), QStringLiteral("ACTVALUELIST0")),
                     QStringList({QStringLiteral("Север"), QStringLiteral("Юг")}));
            QCOMPARE(lists.ReadString(QStringLiteral("ENVIRONMENT"), QStringLiteral("THEIRS"), QString()), QStringLiteral("1"));
        }
        if (written.contains(QStringLiteral("metascript.ini"))) {
            TKvMetaScript scripts;
            scripts.LoadFromFile(fx.Config + QStringLiteral("metascript.ini"), QStringLiteral("METASCRIPT"));
            QVERIFY(scripts.GetScriptByName(QStringLiteral("MORE")));
        }
    }

    // The workstation's own values are saved at every exit, whoever the user, and come back at
    // the next start; the configuration's files are not touched for them.
    void workstationValuesComeBack_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("administrator") << "administrator";
        QTest::newRow("not an administrator") << "manager";
    }
    void workstationValuesComeBack()
    {
        QFETCH(QString, user);
        TPlatformFixture fx;
        Prepare(fx, user);
        {
            TKvIniFile env(fx.Config + QStringLiteral("envvar.ini"));
            env.WriteString(QStringLiteral("ENVIRONMENT"), QStringLiteral("VAR_TYPE_Line_0"), KvEnvVarType::Local);
            env.UpdateFile();
        }
        const QByteArray envval = Bytes(fx.Config + QStringLiteral("envval.ini"));
        {
            TKvSession session;
            Start(session);
            QCOMPARE(session.Environment()->GetVariableValue(QStringLiteral("РЕГИОН")), QStringLiteral("Север"));
            session.Environment()->Variables().VariableByName(QStringLiteral("РЕГИОН"))->VarValue = QStringLiteral("Центр");
            session.SaveOnExit();
            session.CloseConnections();
        }
        QCOMPARE(Bytes(fx.Config + QStringLiteral("envval.ini")), envval);
        TKvSession next;
        next.PrepareEnvironment();
        QCOMPARE(next.Environment()->GetVariableValue(QStringLiteral("РЕГИОН")), QStringLiteral("Центр"));
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
