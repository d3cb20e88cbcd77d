#include "PlatformFixture.h"

#include "Common/UlvoSecurity.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/bde/Session.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

TPlatformFixture::TPlatformFixture()
{
    Folders.SetEnv("KV_HOSTNAME", QStringLiteral("testhost"));
    Folders.SetEnv("KV_BDE_CONFIG", Folders.Root() + QStringLiteral("bde.ini"));
    Config = Folders.Root() + QStringLiteral("config/");
    Workstation = Folders.Root() + QStringLiteral("common/zentrel/platform.ini");
    LocalDir = Folders.Root() + QStringLiteral("user/zentrel/TEST_local/");
    QDir().mkpath(Config + QStringLiteral("log"));
    delete gUlvoApp;
}

TPlatformFixture::~TPlatformFixture()
{
    delete Form;
    delete gUlvoApp;
    KvPlatformLogin() = nullptr;
}

void TPlatformFixture::WriteStandard()
{
    TConfigFolderBuilder cfg(Config);
    cfg.File(QStringLiteral("remote.ini"))
        .Section(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"))
        .Key(QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"), QStringLiteral("Учёт заказов [РЕГИОН] [РЕГИОН]"))
        .Key(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("1.0"))
        .Key(QStringLiteral("LOGFILE_PATH"), QStringLiteral("%REMOTE_PATH%log\\"))
        .Key(QStringLiteral("SECURITY_PLUGIN_NAME"), QStringLiteral("None"));
    WriteMenu(cfg, {
                       {QStringLiteral("Справочники"), QStringLiteral("Клиенты"), QStringLiteral("GridWindow"),
                        QStringLiteral("Clients.ini"), 1, QString(), QString()},
                       {QStringLiteral("Справочники"), QStringLiteral("Товары"), QStringLiteral("GridWindow"),
                        QStringLiteral("goods.ini"), 2, QStringLiteral("DISABLE"), QString()},
                       {QStringLiteral("Справочники"), QStringLiteral("-"), QString(), QString(), 3, QString(), QString()},
                       {QStringLiteral("Документы"), QStringLiteral("Заказы"), QStringLiteral("MasterDetailWindow"),
                        QStringLiteral("orders.ini"), 10, QStringLiteral("AUTO"), QString()},
                       {QStringLiteral("Служебное"), QStringLiteral("Журнал"), QStringLiteral("GridWindow"),
                        QStringLiteral("journal.ini"), 20, QStringLiteral("HIDE"), QString()},
                       {QStringLiteral("Документы"), QStringLiteral("Счета"), QStringLiteral("GridWindow"),
                        QStringLiteral("bills.ini"), 11, QStringLiteral("auto"), QString()},
                       {QStringLiteral("Окна"), QStringLiteral("Закрыть все"), QStringLiteral("CLOSE_ALL"), QString(),
                        30, QString(), QString()},
                       {QStringLiteral("Окна"), QStringLiteral("Каскадом"), QStringLiteral("CASCADE"), QString(), 31,
                        QStringLiteral("AUTO"), QString()},
                   });
    cfg.File(QStringLiteral("parameters/CLIENTS.INI")).Section(QStringLiteral("DATASOURCE")).Key(QStringLiteral("DATABASENAME"), QStringLiteral("ORDERS"));
    cfg.File(QStringLiteral("parameters/orders.ini")).Section(QStringLiteral("DATASOURCE")).Key(QStringLiteral("DATABASENAME"), QStringLiteral("ORDERS"));
    cfg.File(QStringLiteral("envvar.ini"))
        .Section(QStringLiteral("ENVIRONMENT"))
        .Key(QStringLiteral("VARNAME_Lines"), QStringLiteral("1"))
        .Key(QStringLiteral("VARNAME_Line_0"), QStringLiteral("РЕГИОН"))
        .Key(QStringLiteral("VARACTIONNAME_Lines"), QStringLiteral("1"))
        .Key(QStringLiteral("VARACTIONNAME_Line_0"), QStringLiteral("Выбор региона"))
        .Key(QStringLiteral("VARFIELDNAME_Lines"), QStringLiteral("1"))
        .Key(QStringLiteral("VARFIELDNAME_Line_0"), QStringLiteral("REGION"))
        .Key(QStringLiteral("VAR_TYPE_Lines"), QStringLiteral("1"))
        .Key(QStringLiteral("VAR_TYPE_Line_0"), QStringLiteral("Локальная"))
        .Key(QStringLiteral("VARDEFAULTVALUE_Lines"), QStringLiteral("1"))
        .Key(QStringLiteral("VARDEFAULTVALUE_Line_0"), QStringLiteral("Север"));
    cfg.SqliteDatabase(QStringLiteral("data/orders.sqlite"),
                       QStringLiteral("CREATE TABLE CUSTOMERS (ID INTEGER PRIMARY KEY, NAME VARCHAR(100));"
                                      "INSERT INTO CUSTOMERS VALUES (1, 'ООО «Ромашка»');"
                                      "CREATE TABLE LOG (WHAT VARCHAR(40));"));
    TConfigFile& aliases = cfg.File(QStringLiteral("aliases.ini"));
    aliases.Section(QStringLiteral("ALIASES_INFO"))
        .Key(QStringLiteral("CONNECTION_COUNT"), QString::number(1 + ExtraConnections))
        .Key(QStringLiteral("ALIAS_0"), QStringLiteral("ORDERS"))
        .Key(QStringLiteral("TYPE_0"), QStringLiteral("BDE"))
        .Key(QStringLiteral("START_SCRIPT_0"), QStringLiteral("INSERT INTO LOG VALUES ('start [USER_NAME]')"))
        .Key(QStringLiteral("FINISH_SCRIPT_0"), QStringLiteral("INSERT INTO LOG VALUES ('finish')"));
    for (const auto& [key, value] : AliasKeys)
        aliases.Key(key, value);
    cfg.Write();

    TConfigFolderBuilder ws(Folders.Root() + QStringLiteral("common/zentrel/"));
    ws.File(QStringLiteral("platform.ini"))
        .Section(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"))
        .Key(QStringLiteral("APPLICATION_PATH_REMOTE_CFG"), Config.chopped(1))
        .Key(QStringLiteral("APPLICATION_PATH_REMOTE_ID"), QStringLiteral("TEST"));
    ws.Write();

    TConfigFolderBuilder bde(Folders.Root());
    bde.File(QStringLiteral("bde.ini"))
        .Section(QStringLiteral("ORDERS"))
        .Key(QStringLiteral("TYPE"), QStringLiteral("STANDARD"))
        .Key(QStringLiteral("PATH"), Config + QStringLiteral("data/orders.sqlite"));
    bde.Write();
}

TMainForm* TPlatformFixture::Start(const QString& AUser, const QString& APassword)
{
    KvPlatformLogin() = [AUser, APassword](TKvUlvoApplication* app) {
        app->Security()->SetUserCaption(AUser);
        app->Security()->SetUserPass(APassword);
        app->Security()->SetAllow_AdminMode(AUser == QLatin1String("administrator"));
        return true;
    };
    Session().Reload();
    Form = KvStartPlatform();
    if (Form)
        Form->resize(1000, 700);
    return Form;
}

bool TPlatformFixture::Close(bool AAnswer)
{
    if (!Form)
        return true;
    Form->close();
    if (!Form->isVisible()) {
        delete Form;
        Form = nullptr;
        return true;
    }
    Q_UNUSED(AAnswer);
    return false;
}
