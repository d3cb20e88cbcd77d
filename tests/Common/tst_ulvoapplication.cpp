// The application object: Prepare in temporary folders, "remote.ini", the saved login, the macros,
// the command-line switches it reads and the environment's files.
#include "Common/KvBitmapsBin.h"
#include "Common/KvCommandLine.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

void WriteRaw(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(TCp1251::Encode(text));
}

QString ReadRaw(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? TCp1251::Decode(f.readAll()) : QString();
}

} // namespace

class TestUlvoApplication : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;
    QString FUser, FApp;

    QString P(const QString& rel) const { return FDir->filePath(rel); }

    // An application object over a fresh set of folders, with the given command line.
    std::unique_ptr<TKvUlvoApplication> NewApp(const QString& commandLine = QString())
    {
        auto app = std::make_unique<TKvUlvoApplication>();
        app->UlvoCommandLine()->SetParamLine(commandLine);
        return app;
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        FUser = P("user");
        FApp = P("app") + QLatin1Char('/');
        QDir().mkpath(FApp);
        qputenv("KV_USER_APPDATA", FUser.toUtf8());
        qunsetenv("KV_COMMON_APPDATA");
        qputenv("KV_APP_PATH", FApp.toUtf8());
        qputenv("KV_HOSTNAME", "testhost");
    }

    void valuesAtCreation()
    {
        auto app = NewApp();
        QCOMPARE(app->CaptionFont.Name, QStringLiteral("Arial"));
        QCOMPARE(app->CaptionFont.Size, 18);
        QCOMPARE(app->CaptionFont.Color, clNavy);
        QCOMPARE(app->CaptionBackgroundColor, clWhite);
        QCOMPARE(app->WindowColor, clBtnFace);
        QCOMPARE(app->AppBackgroundColor, 0xC0C0C0);
        QVERIFY(app->NeedLoadRoles);
        QVERIFY(app->AbleChangeRemote);
        QVERIFY(app->Security() && app->SpyLogDBFactory() && app->BitmapsBin() && app->UlvoCommandLine());
    }

    void prepareWithoutPlatformIni()
    {
        Application()->SetTitle(QStringLiteral("framework title"));
        auto app = NewApp();
        app->Prepare();
        QCOMPARE(app->RemotePath(), QStringLiteral("/"));
        QVERIFY(!app->HasRemotePath());
        QCOMPARE(app->PlatformAppDataDir(), FUser + QStringLiteral("/zentrel/"));
        QCOMPARE(app->PlatformCommonAppDataDir(), app->PlatformAppDataDir());
        QCOMPARE(app->PlatformLocalFile(), FUser + QStringLiteral("/zentrel/platform.ini"));
        QCOMPARE(app->AppLocalDir(), FUser + QStringLiteral("/zentrel/_local/"));
        for (const char* sub : {"parameters", "temp", "log"})
            QVERIFY(QFileInfo(app->AppLocalDir() + QLatin1String(sub)).isDir());
        QCOMPARE(Application()->Title(), QStringLiteral("framework title"));
        QCOMPARE(app->Host(), QStringLiteral("testhost"));
        QVERIFY(app->AbleChangeRemote);
    }

    // The per-user data folder and those Prepare makes in it are the user's alone, even under a
    // umask that would let every local user write there.
    void userFoldersUnderPermissiveUmask()
    {
        auto app = NewApp();
        const mode_t old = ::umask(0);
        app->Prepare();
        ::umask(old);
        auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8) : QString();
        };
        QStringList folders{FUser, app->PlatformAppDataDir(), app->AppLocalDir()};
        for (const char* sub : {"parameters", "temp", "log"})
            folders << app->AppLocalDir() + QLatin1String(sub);
        for (const QString& f : folders)
            QVERIFY2(mode(f) == QLatin1String("700"), qPrintable(f + QLatin1Char(' ') + mode(f)));
    }

    void prepareWithRemoteSwitch()
    {
        const QString cfg = FApp + QStringLiteral("cfg/");
        WriteRaw(cfg + "remote.ini", QStringLiteral("[AUTHORIZATION_PROGRAMM_CONFIG]\r\n"
                                                    "AUTHORIZATION_PROGRAMM_TITLE=Учёт<SPACE_0032>склада\r\n"
                                                    "LOGFILE_PATH=%REMOTE_PATH%log\r\n"
                                                    "SPY_LOG_DB_PLUGIN=MSAceess\r\n"
                                                    "SPY_LOG_DB_ALIAS=logdb\r\n"));
        TKvBitmapsBin pictures;
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(Qt::red);
        pictures.AddPicture(QStringLiteral("red"), img);
        pictures.SaveToFile(cfg + "bitmap.bin");
        WriteRaw(FUser + "/zentrel/platform.ini", QStringLiteral("[AUTHORIZATION_PROGRAMM_CONFIG]\r\n"
                                                                 "APPLICATION_PATH_REMOTE_CFG=/nowhere\r\n"
                                                                 "APPLICATION_PATH_REMOTE_ID=7\r\n"));

        auto app = NewApp(QStringLiteral("/REMOTE REMOTEPATH = %APP_PATH%cfg"));
        app->Prepare();
        QCOMPARE(app->RemotePath(), cfg);
        QVERIFY(!app->AbleChangeRemote); // the login dialog may not change the configuration
        QCOMPARE(app->RemoteId(), QStringLiteral("7"));
        QCOMPARE(app->ShadowPath(), cfg + QStringLiteral("shadow/"));
        QCOMPARE(app->LogFilePath(), cfg + QStringLiteral("log/"));
        QCOMPARE(app->CaptionText, QStringLiteral("Учёт склада"));
        QCOMPARE(Application()->Title(), QStringLiteral("Учёт склада"));
        QCOMPARE(app->BitmapsBin()->Count(), 1);
        QCOMPARE(app->Security()->RemotePath(), cfg);
        QCOMPARE(app->SpyLogDBFactory()->SpyLogDBType(), ldbMSAccess);
        QCOMPARE(app->SpyLogDBFactory()->Alias(), QStringLiteral("logdb"));
        QCOMPARE(app->SpyLogDBFactory()->LogFilePath(), cfg + QStringLiteral("log/"));
        QCOMPARE(app->AppLocalDir(), FUser + QStringLiteral("/zentrel/7_local/"));
        QVERIFY(QFileInfo(app->AppLocalDir() + "log").isDir());
    }

    void remoteSwitchWithoutPathChangesNothing()
    {
        const QString cfg = P("cfg2") + QLatin1Char('/');
        QDir().mkpath(cfg);
        WriteRaw(FUser + "/zentrel/platform.ini",
                 QStringLiteral("[AUTHORIZATION_PROGRAMM_CONFIG]\r\nAPPLICATION_PATH_REMOTE_CFG=%1\r\n").arg(P("cfg2")));
        auto app = NewApp(QStringLiteral("/remote OTHER=1"));
        app->Prepare();
        QCOMPARE(app->RemotePath(), cfg);
        QVERIFY(app->AbleChangeRemote);
        QCOMPARE(app->CaptionText, QStringLiteral("ULVO Platform")); // the default of a missing key
    }

    void missingConfigurationKeepsPrevious()
    {
        const QString cfg = P("cfg3") + QLatin1Char('/');
        WriteRaw(cfg + "remote.ini", QStringLiteral("[AUTHORIZATION_PROGRAMM_CONFIG]\r\nAPPLICATION_VERSION=1.0\r\n"));
        auto app = NewApp(QStringLiteral("/REMOTE REMOTEPATH=") + P("cfg3"));
        app->Prepare();
        QCOMPARE(app->ApplicationVersion, QStringLiteral("1.0"));
        app->UlvoCommandLine()->SetParamLine(QStringLiteral("/REMOTE REMOTEPATH=") + P("gone"));
        app->Prepare();
        QCOMPARE(app->RemotePath(), P("gone") + QLatin1Char('/'));
        QCOMPARE(app->ApplicationVersion, QStringLiteral("1.0"));
    }

    void remoteIniDefaults()
    {
        auto app = NewApp();
        app->LoadDesign(P("none.ini"), KvConfigSection);
        QCOMPARE(app->CaptionBackgroundColor, clBtnFace);
        QCOMPARE(app->CaptionText, QStringLiteral("ULVO Platform"));
        QCOMPARE(app->PictureColor, 0xFFFFFF);
        QVERIFY(!app->ImageProportional);
        QVERIFY(app->ImageStretch);
        QCOMPARE(app->LogoFileName, QStringLiteral("bitmap.bmp"));
        QCOMPARE(app->BgFileName, QStringLiteral("background.bmp"));
        QCOMPARE(app->MetaDataVersion, QStringLiteral("0"));
        QCOMPARE(app->InsideLogFilePath, QStringLiteral("%REMOTE_PATH%log\\"));
        QVERIFY(app->LogKeepImage);
        QCOMPARE(app->LogMinFreeSpace, 3);
        QCOMPARE(app->LogMaxEventsCount, 25);
        QCOMPARE(app->SpyLogDBPluginType, ldbNone);
        QCOMPARE(app->HelpFile(), QStringLiteral("platform.hlp"));
        QCOMPARE(app->MessagePluginType, mptNone);
        QCOMPARE(app->MessageReadPeriod, 60);
        QCOMPARE(app->AppBackgroundColor, 12632256);
        QCOMPARE(app->CaptionFont.Name, QStringLiteral("Arial"));
    }

    void remoteIniRoundTrip()
    {
        auto app = NewApp();
        app->SetRemotePath(P("cfg4") + QLatin1Char('/'));
        WriteRaw(P("in.ini"), QStringLiteral("[AUTHORIZATION_PROGRAMM_CONFIG]\r\n"
                                             "APPLICATION_HELP_FILENAME=%REMOTE_PATH%help.chm\r\n"
                                             "SPY_LOG_DB_PLUGIN=MSAceess\r\nMESSAGE_PLUGIN_NAME=Database\r\n"
                                             "MESSAGE_PATH=%REMOTE_PATH%msg.txt\r\n"
                                             "AUTHORIZATION_TITLE_FONT_FontName=Times<SPACE_0032>New<SPACE_0032>Roman\r\n"
                                             "AUTHORIZATION_TITLE_FONT_FontStyle=fsbold,fsitalic,\r\n"
                                             "AUTHORIZATION_BG_COLOR=-16777201\r\n"
                                             "ABOUT__DESCRIPTION_Lines=2\r\nABOUT__DESCRIPTION_Line_0=a\r\nABOUT__DESCRIPTION_Line_1=b\r\n"
                                             "SECURITY_PLUGIN_NAME=Firebird\r\nSECURITY_CONNECTION_ALIAS=sec\r\n"));
        app->LoadFromFile(P("in.ini"), KvConfigSection);
        QCOMPARE(app->Security()->SecurityType(), estFirebird);
        QCOMPARE(app->Security()->ConnectionAlias(), QStringLiteral("sec"));
        QCOMPARE(app->CaptionFont.Name, QStringLiteral("Times New Roman"));
        QCOMPARE(app->CaptionFont.Style, TFontStyles(fsBold | fsItalic));
        QCOMPARE(app->CaptionFont.Size, 18);
        QCOMPARE(app->CaptionBackgroundColor, clBtnFace);
        QCOMPARE(app->AboutList(), (QStringList{"a", "b"}));
        QCOMPARE(app->MessageFileName(), P("cfg4") + QStringLiteral("/msg.txt"));
        app->SaveToFile(P("out.ini"), KvConfigSection);

        TKvIniFile out(P("out.ini"));
        const QStringList keys = out.ReadSection(KvConfigSection);
        const QStringList expected{
            "APPLICATION_VERSION", "AUTHORIZATION_TITLE_FONT_FontName", "AUTHORIZATION_TITLE_FONT_FontStyle",
            "AUTHORIZATION_TITLE_FONT_FontSize", "AUTHORIZATION_TITLE_FONT_FontColor", "AUTHORIZATION_BG_COLOR",
            "AUTHORIZATION_STROKE_WINDOW_COLOR", "AUTHORIZATION_PROGRAMM_TITLE", "AUTHORIZATION_FONT_CAPTIONS_COLOR",
            "AUTHORIZATION_STROKE_PICTURE_COLOR", "AUTHORIZATION_EDITS_COLOR", "AUTHORIZATION_FONT_EDITS_COLOR",
            "LOGO_FILENAME", "AUTHORIZATION_IMAGE_PROPORTIONAL", "AUTHORIZATION_IMAGE_STRETCH", "BG_FILENAME",
            "APPLICATION_MAINFORM_BG_COLOR", "ABOUT__DESCRIPTION_Lines", "ABOUT__DESCRIPTION",
            "ABOUT__DESCRIPTION_Line_0", "ABOUT__DESCRIPTION_Line_1", "APPLICATION_HELP_FILENAME",
            "MESSAGE_PLUGIN_NAME", "MESSAGE_PATH", "MESSAGE_CONNECTION_ALIAS", "MESSAGE_PERIOD", "UPDATE_SERVERNAME",
            "LOGFILE_PATH", "LOGFILE_FORCEWRITE", "LOGFILE_KEEPIMAGE", "LOGFILE_MINFREESPACE",
            "LOGFILE_MAXEVENTSCOUNT", "SPY_LOG_DB_PLUGIN", "SPY_LOG_DB_ALIAS", "LOGFILE_ADOCONNECTION_STR",
            "REPORTS_COPYFILES", "RESTORE_CONNECTIONS", "METADATA_VERSION", "SECURITY_PLUGIN_NAME",
            "SECURITY_CONNECTION_ALIAS"};
        QCOMPARE(keys, expected);
        QCOMPARE(out.ReadString(KvConfigSection, "SECURITY_PLUGIN_NAME", ""), QStringLiteral("Firebird"));
        QCOMPARE(out.ReadString(KvConfigSection, "SECURITY_CONNECTION_ALIAS", ""), QStringLiteral("sec"));
        QCOMPARE(out.ReadString(KvConfigSection, "SPY_LOG_DB_PLUGIN", ""), QStringLiteral("MSAceess"));
        QCOMPARE(out.ReadString(KvConfigSection, "MESSAGE_PLUGIN_NAME", ""), QStringLiteral("Database"));
        // The help file is written as it stands, with its macros replaced; the message file raw.
        QCOMPARE(out.ReadString(KvConfigSection, "APPLICATION_HELP_FILENAME", ""), P("cfg4") + QStringLiteral("/help.chm"));
        QCOMPARE(out.ReadString(KvConfigSection, "MESSAGE_PATH", ""), QStringLiteral("%REMOTE_PATH%msg.txt"));
        QCOMPARE(out.ReadString(KvConfigSection, "AUTHORIZATION_BG_COLOR", ""), QStringLiteral("-16777201"));
        QCOMPARE(out.ReadString(KvConfigSection, "AUTHORIZATION_TITLE_FONT_FontStyle", ""), QStringLiteral("fsbold,fsitalic,"));

        auto again = NewApp();
        again->LoadFromFile(P("out.ini"), KvConfigSection);
        QCOMPARE(again->CaptionFont, app->CaptionFont);
        QCOMPARE(again->SpyLogDBPluginType, ldbMSAccess);
        QCOMPARE(again->MessagePluginType, mptDatabase);
        QCOMPARE(again->AboutList(), app->AboutList());
        // The security back end and its alias come back as saved.
        QCOMPARE(again->Security()->SecurityType(), estFirebird);
        QCOMPARE(again->Security()->ConnectionAlias(), QStringLiteral("sec"));
    }

    void unknownBackEndNamesReadAsNone()
    {
        WriteRaw(P("u.ini"), QStringLiteral("[AUTHORIZATION_PROGRAMM_CONFIG]\r\nSPY_LOG_DB_PLUGIN=Oracle\r\n"
                                            "MESSAGE_PLUGIN_NAME=Mail\r\n"));
        auto app = NewApp();
        app->LoadDesign(P("u.ini"), KvConfigSection);
        QCOMPARE(app->SpyLogDBPluginType, ldbNone);
        QCOMPARE(app->MessagePluginType, mptNone);
    }

    void logFolderForms_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("macro and no separator") << "%REMOTE_PATH%log" << "/cfg/log/";
        QTest::newRow("backslash") << "%REMOTE_PATH%log\\day\\" << "/cfg/log/day/";
        QTest::newRow("slash keeps") << "/var/log/ulvo/" << "/var/log/ulvo/";
        QTest::newRow("only the first macro") << "%REMOTE_PATH%%REMOTE_PATH%" << "/cfg/%REMOTE_PATH%/";
    }
    void logFolderForms()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        auto app = NewApp();
        app->SetRemotePath(QStringLiteral("/cfg/"));
        app->InsideLogFilePath = raw;
        QCOMPARE(app->LogFilePath(), expected);
    }

    void insideVariables()
    {
        auto app = NewApp();
        app->Prepare();
        app->Security()->SetUserCaption(QStringLiteral("Иванов"));
        app->Security()->RolesAvailable() = QStringList{"r1", "r2"};
        QCOMPARE(app->RepalceInsideVariables("[USER_NAME]/[USER_NAME] [user_name] [USER_ROLES] [HOST] [ULVOVERSION]"),
                 QStringLiteral("Иванов/Иванов [user_name] r1,r2 testhost 2.153"));
        QCOMPARE(app->ReplaceMacro("%APP_PATH%x %APP_PATH%"), FApp + QStringLiteral("x %APP_PATH%"));
    }

    void databaseSwitches()
    {
        auto app = NewApp(QStringLiteral("/DATABASE ALIAS=main SERVERNAME=s1 /DATABASE alias=MAIN servername=s2 "
                                         "/database ALIAS=main SERVERNAME=s3 /DATABASE ALIAS=other SERVERNAME=s4"));
        app->Prepare();
        QStringList params{QStringLiteral("USER NAME=u"), QStringLiteral("SERVER NAME=old")};
        app->ReplaceAlias(nullptr, QStringLiteral("Main"), params);
        // The last matching switch wins, whatever the letter case of its name.
        QCOMPARE(params, (QStringList{"USER NAME=u", "SERVER NAME=s3"}));
        auto lower = NewApp(QStringLiteral("/database alias=main servername=s5"));
        lower->Prepare();
        QStringList only{QStringLiteral("SERVER NAME=old")};
        lower->ReplaceAlias(nullptr, QStringLiteral("MAIN"), only);
        QCOMPARE(only, QStringList{"SERVER NAME=s5"});
        QStringList none{QStringLiteral("SERVER NAME=old")};
        app->ReplaceAlias(nullptr, QStringLiteral("third"), none);
        QCOMPARE(none, QStringList{"SERVER NAME=old"});
    }

    void savedLogin()
    {
        auto app = NewApp();
        app->Prepare();
        app->SaveUser(QStringLiteral("Петров"), QStringLiteral("секрет"), true);
        const QString text = ReadRaw(app->LoginFile());
        QVERIFY(text.contains(QStringLiteral("USER_ID=Петров")));
        QVERIFY(!text.contains(QStringLiteral("секрет")));
        QCOMPARE(QFile::permissions(app->LoginFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        auto other = NewApp();
        other->Prepare();
        other->LoadLocal();
        QVERIFY(other->SaveLogin);
        QCOMPARE(other->Security()->UserCaption(), QStringLiteral("Петров"));
        QCOMPARE(other->Security()->UserPass(), QStringLiteral("секрет"));

        app->SaveUser(QStringLiteral("Петров"), QStringLiteral("секрет"), false);
        other->LoadLocal();
        QVERIFY(!other->SaveLogin);
        QCOMPARE(other->Security()->UserCaption(), QStringLiteral("Петров"));
        QCOMPARE(other->Security()->UserPass(), QString());
    }

    void loginStaysOutOfSharedWorkstationFile()
    {
        qputenv("KV_COMMON_APPDATA", P("shared").toUtf8());
        auto app = NewApp();
        app->Prepare();
        QVERIFY(app->PlatformLocalFile() != app->LoginFile());
        app->SaveUser(QStringLiteral("u"), QStringLiteral("p"), true);
        QVERIFY(!ReadRaw(app->PlatformLocalFile()).contains(QStringLiteral("USER_PASSWORD")));
    }

    void aboutText()
    {
        auto app = NewApp(QStringLiteral("/REMOTE REMOTEPATH=\"a b\" x"));
        app->Prepare();
        app->MetaDataVersion = QStringLiteral("3");
        const QStringList lines = app->ColllectTextForAbout(QStringLiteral("Описание")).split(QLatin1Char('\r'));
        QCOMPARE(lines.mid(0, 4), (QStringList{"Описание", "", "ULVO Platform 2.153", "UVLO Metadata version: 3"}));
        QCOMPARE(lines.at(7), QStringLiteral("Computer: testhost"));
        QCOMPARE(lines.mid(8), (QStringList{"", "Command parameters:", "/REMOTE", "REMOTEPATH=a b", "x"}));
        auto plain = NewApp();
        plain->Prepare();
        QCOMPARE(plain->ColllectTextForAbout(QString()).split(QLatin1Char('\r')).size(), 8);
    }

    void tuneReportListsSwitches()
    {
        auto app = NewApp(QStringLiteral("/DATABASE ALIAS=a SERVERNAME=s"));
        app->Prepare();
        app->SetProgrammName(KvUlvoProgramName);
        QStringList report;
        app->FillTuneReport(report);
        QCOMPARE(report.at(1), QStringLiteral("Отчет по настройкам системы ULVO Platform 2.153"));
        const int i = report.indexOf(QStringLiteral("Параметры коммандной строки"));
        QVERIFY(i > 0);
        QCOMPARE(report.mid(i + 2), (QStringList{"  DATABASE", "    ALIAS=a", "    SERVERNAME=s", ""}));
        QVERIFY(report.contains(QStringLiteral("База данных ролей: roles.mdb")));
    }

    void environmentFiles()
    {
        const QString cfg = P("cfg5") + QLatin1Char('/');
        QDir().mkpath(cfg);
        WriteRaw(FUser + "/zentrel/platform.ini",
                 QStringLiteral("[AUTHORIZATION_PROGRAMM_CONFIG]\r\nAPPLICATION_PATH_REMOTE_CFG=%1\r\n"
                                "APPLICATION_PATH_REMOTE_ID=3\r\n").arg(P("cfg5")));
        auto app = NewApp();
        app->Prepare();

        TKvEnvironment env;
        QStringList list{"x", "y"};
        env.Actions().AddAction("A", "INPUTSTRING", "VALUE", "act result", "", &list);
        env.Variables().AddVariable("L", "A", "VALUE", "local", KvEnvVarType::Local, "", true);
        env.Variables().AddVariable("S", "A", "VALUE", "server", KvEnvVarType::Server, "", true);
        env.Variables().AddVariable("R", "A", "VALUE", "restart", KvEnvVarType::Restart, "", true);
        env.Variables().AddVariable("D", "A", "VALUE", "dyn", KvEnvVarType::Dynamic, "", true);
        env.SaveToFile(cfg + "envvar.ini", "ENVIRONMENT"); // the admin window writes the definitions
        app->SaveEnvironment(&env, false);
        QVERIFY(!QFile::exists(cfg + "envval.ini")); // server values only in admin mode
        app->SaveEnvironment(&env, true);

        TKvIniFile platform(app->PlatformLocalFile());
        QCOMPARE(platform.ReadStrings("ENVIRONMENT_VALUES_3", "FORCE_VARNAME"), QStringList{"L"});
        QCOMPARE(platform.ReadStrings("ENVIRONMENT_RESTART_VALUES_3", "FORCE_VARVALUE"), QStringList{"restart"});
        QCOMPARE(platform.ReadStrings("ENVIRONMENT_ACT_VALUES_3", "ACTFIELDVALUES"), QStringList{"act result"});
        TKvIniFile envval(cfg + "envval.ini");
        QCOMPARE(envval.ReadStrings("ENVIRONMENT_VALUES", "FORCE_VARNAME"), QStringList{"S"});

        TKvEnvironment loaded;
        app->LoadEnvironment(&loaded);
        QCOMPARE(loaded.Variables().VariableByName("L")->VarValue, QStringLiteral("local"));
        QCOMPARE(loaded.Variables().VariableByName("S")->VarValue, QStringLiteral("server"));
        QCOMPARE(loaded.Variables().VariableByName("R")->VarValue, QStringLiteral("restart"));
        QCOMPARE(loaded.Variables().VariableByName("D")->VarValue, QString());
        QCOMPARE(loaded.Actions().Items(0)->ActFieldValues, QStringLiteral("act result"));
        QCOMPARE(loaded.Actions().Items(0)->ActValueList, list);
        QCOMPARE(loaded.OutActions().size(), 9);
    }

    void systemValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("user") << "USERNAME" << "Сидоров";
        QTest::newRow("computer") << "COMPUTERNAME" << "testhost";
        QTest::newRow("version") << "ULVOVERSION" << "2.153";
        QTest::newRow("app version") << "APPVERSION" << "4.2";
        QTest::newRow("unknown") << "OTHER" << "";
    }
    void systemValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        auto app = NewApp();
        app->Prepare();
        app->Security()->SetUserCaption(QStringLiteral("Сидоров"));
        app->ApplicationVersion = QStringLiteral("4.2");
        QCOMPARE(app->EnvironmentCallVariable(nullptr, name), expected);
    }

    void dynamicDateVariable()
    {
        auto app = NewApp();
        app->Prepare();
        TKvEnvironment env;
        env.OnCallVariable = [&](TKvEnvAction* a, const QString& n) { return app->EnvironmentCallVariable(a, n); };
        env.Actions().AddAction("D", "OUTVARIABLE SYS_DATE", "VALUE", "", "");
        env.Variables().AddVariable("TODAY", "D", "VALUE", "", KvEnvVarType::Dynamic, "", false);
        const QString today = env.GetVariableValue("TODAY");
        QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(today).hasMatch(), qPrintable(today));
        QCOMPARE(env.ReplaceVariables("D=[TODAY]"), QStringLiteral("D=") + today);
    }
};

QTEST_MAIN(TestUlvoApplication)
#include "tst_ulvoapplication.moc"
