#pragma once
// A configuration folder with its settings and connections, the workstation file pointing at it,
// and the configuration program's window opened over it (the login passed as the administrator).
#include "Common/CommonProcedures.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoLogin.h"
#include "Common/UlvoSecurity.h"
#include "foundation/KvIniFile.h"
#include "framework/core/DialogService.h"
#include "framework/platform/FileLock.h"
#include "framework/testsupport/ConfigFolderBuilder.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "rurad/RuradProgram.h"
#include "rurad/UlvoConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <memory>

inline const QString kSection = QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG");

using TKeys = QList<std::pair<QString, QString>>;

struct TAlias {
    QString Name;
    QString Type;
};

// A configuration folder, the workstation file pointing at it, and the window opened over it.
struct TRuradFixture {
    TTestFolders Folders;
    QString Config;
    QString Workstation;
    std::unique_ptr<TfrmUlvoConfiguration> Form;

    explicit TRuradFixture(const QList<std::pair<QString, QString>>& AKeys = {},
                           const QList<TAlias>& AAliases = {{"B", "BDE"}, {"A", "IBX"}, {"C", "IBX"}})
    {
        Config = Folders.Root() + QStringLiteral("config/");
        Workstation = Folders.Root() + QStringLiteral("common/zentrel/platform.ini");
        QDir().mkpath(Config + QStringLiteral("log"));
        TConfigFolderBuilder cfg(Config);
        TConfigFile& remote = cfg.File(QStringLiteral("remote.ini"));
        remote.Section(kSection);
        TKeys keys{{"AUTHORIZATION_PROGRAMM_TITLE", "Склад"},
                   {"APPLICATION_VERSION", "1.0"},
                   {"LOGFILE_PATH", "%REMOTE_PATH%log\\"},
                   {"MESSAGE_PLUGIN_NAME", "Database"},
                   {"MESSAGE_CONNECTION_ALIAS", "B"},
                   {"SPY_LOG_DB_ALIAS", "OLD_LOG"},
                   {"APPLICATION_HELP_FILENAME", "platform.hlp"}};
        for (const auto& [key, value] : AKeys) {
            auto same = [&key = key](const std::pair<QString, QString>& AKey) { return AKey.first == key; };
            keys.erase(std::remove_if(keys.begin(), keys.end(), same), keys.end());
            keys.append({key, value});
        }
        for (const auto& [key, value] : keys)
            remote.Key(key, value);
        remote.Section(QStringLiteral("EMAILBOX")).Key(QStringLiteral("HOST"), QStringLiteral("mail.example"));
        remote.Section(QStringLiteral("ZENTREL_ADMIN_SECSION")).Key(QStringLiteral("ZENTREL_ADMIN_PASSWORD"), QString());
        TConfigFile& aliases = cfg.File(QStringLiteral("aliases.ini"));
        aliases.Section(QStringLiteral("ALIASES_INFO")).Key(QStringLiteral("CONNECTION_COUNT"), QString::number(AAliases.size()));
        for (int i = 0; i < AAliases.size(); ++i)
            aliases.Key(QStringLiteral("ALIAS_%1").arg(i), AAliases[i].Name)
                .Key(QStringLiteral("TYPE_%1").arg(i), AAliases[i].Type)
                .Key(QStringLiteral("ACTIVE_%1").arg(i), QStringLiteral("0"));
        cfg.File(QStringLiteral("help/platform.hlp")).Text(QStringLiteral("help"));
        cfg.File(QStringLiteral("help/extra.hlp")).Text(QStringLiteral("help"));
        cfg.File(QStringLiteral("help/notes.txt")).Text(QStringLiteral("text"));
        cfg.Write();
        TConfigFolderBuilder ws(Folders.Root() + QStringLiteral("common/zentrel/"));
        ws.File(QStringLiteral("platform.ini"))
            .Section(kSection)
            .Key(QStringLiteral("APPLICATION_PATH_REMOTE_CFG"), Config.chopped(1))
            .Key(QStringLiteral("APPLICATION_PATH_REMOTE_ID"), QStringLiteral("TEST"))
            .Key(QStringLiteral("APPLICATION_REMOTE_APPS_Lines"), QStringLiteral("1"))
            .Key(QStringLiteral("APPLICATION_REMOTE_APPS_Line_0"), QStringLiteral("Склад"))
            .Key(QStringLiteral("APPLICATION_REMOTE_PATHS_Lines"), QStringLiteral("1"))
            .Key(QStringLiteral("APPLICATION_REMOTE_PATHS_Line_0"), Config)
            .Key(QStringLiteral("APPLICATION_REMOTE_ID_Lines"), QStringLiteral("1"))
            .Key(QStringLiteral("APPLICATION_REMOTE_ID_Line_0"), QStringLiteral("1"))
            .Key(QStringLiteral("REMOTEID"), QStringLiteral("2"));
        ws.Write();
        delete gUlvoApp;
    }
    ~TRuradFixture()
    {
        Form.reset();
        delete gUlvoApp;
        KvRuradLogin() = [](TKvUlvoApplication* AApp) { return KvLoginApp(*AApp, true); };
    }
    TfrmUlvoConfiguration* Open()
    {
        KvRuradLogin() = [](TKvUlvoApplication* AApp) {
            AApp->Security()->SetUserCaption(KvAdminUserName);
            AApp->Security()->SetAllow_AdminMode(true);
            return true;
        };
        Form.reset(KvStartRurad());
        return Form.get();
    }
    // Closes the window answering the save question.
    bool Close(TModalResult AAnswer)
    {
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Сохранить изменения?"), AAnswer);
        return Form->close();
    }
    QString Key(const QString& AKey, const QString& ASection = kSection) const
    {
        TKvIniFile ini(Config + QStringLiteral("remote.ini"));
        return ini.ReadString(ASection, AKey, QStringLiteral("<absent>"));
    }
    QByteArray RemoteBytes() const
    {
        QFile f(Config + QStringLiteral("remote.ini"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The pending pictures (the configuration's lock file, shared with the runtime, is no picture).
    QStringList Pending() const
    {
        QStringList files = QDir(Config).entryList({QStringLiteral("try_*"), QStringLiteral("tmp_*")}, QDir::Files);
        files.removeAll(QFileInfo(KvConfigAccessFile(Config)).fileName());
        return files;
    }
    QString Picture(const QString& AName, const char* AFormat) const
    {
        const QString file = Folders.Root() + AName;
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(file, AFormat);
        return file;
    }
};

