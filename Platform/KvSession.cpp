#include "Platform/KvSession.h"

#include "Common/CommonProcedures.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "data/KvMetaSource.h"
#include "data/KvRuntimeConnections.h"
#include "foundation/KvHostServices.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/AlreadyShown.h"
#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/db/bde/Session.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/platform/FileLock.h"
#include "framework/platform/Paths.h"
#include "script/meta/KvMetaScript.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>

namespace KvSessionConfig {
TKvUlvoSecurity* Security()
{
    return gUlvoApp ? gUlvoApp->Security() : nullptr;
}

bool AllowAdmin()
{
    return Security() && Security()->Allow_AdminMode();
}

QString RemotePath()
{
    return gUlvoApp ? gUlvoApp->RemotePath() : QString();
}

// A file of the configuration folder, its name found without regard to case.
QString ConfigFile(const QString& AName)
{
    const QString path = RemotePath() + AName;
    try {
        return KvResolvePath(path);
    } catch (const std::exception&) {
        return path;
    }
}
} // namespace KvSessionConfig

using namespace KvSessionConfig;

namespace {

std::unique_ptr<TFileLock>& ConfigLock()
{
    // Held from start-up to the end of the process.
    static std::unique_ptr<TFileLock> lock;
    return lock;
}

// The text a settings file would get from AWrite, without touching any file of the configuration.
QString SettingsImage(const std::function<void(TKvIniFile*)>& AWrite)
{
    QTemporaryDir dir;
    TKvIniFile ini(dir.filePath(QStringLiteral("image.ini")));
    AWrite(&ini);
    return ini.ImageText();
}

// The environment as the configured scripts see it.
class TScriptEnvironment : public IKvScriptEnvironment {
public:
    explicit TScriptEnvironment(TKvEnvironment* AEnvironment) : FEnvironment(AEnvironment) {}
    QStringList VariableNames() const override
    {
        QStringList names;
        for (int i = 0; i < FEnvironment->Variables().Count(); ++i)
            names.append(FEnvironment->Variables().Items(i)->VarName);
        return names;
    }
    bool HasVariable(const QString& AName) const override
    {
        return FEnvironment->Variables().VariableByName(AName) != nullptr;
    }
    QString VariableValue(const QString& AName) const override
    {
        return FEnvironment->GetVariableValue(AName);
    }
    void SetVariableValue(const QString& AName, const QString& AValue) override
    {
        if (TKvEnvVariable* v = FEnvironment->Variables().VariableByName(AName))
            v->VarValue = AValue;
    }
    QString VariableAction(const QString& AName) const override
    {
        const TKvEnvVariable* v = FEnvironment->Variables().VariableByName(AName);
        return v ? v->VarActionName : QString();
    }
    void CallVariable(const QString& AName) override { FEnvironment->CallVariable(AName); }

private:
    QPointer<TKvEnvironment> FEnvironment;
};
} // namespace

TKvSession::TKvSession(QObject* AParent) : QObject(AParent)
{
    setObjectName(QStringLiteral("Session"));
    FEnvironment = new TKvEnvironment(this);
    FEnvironment->Caption = QStringLiteral("Переменные окружения");

    FMetaScript = new TKvMetaScript(this);
    FMetaScript->setObjectName(QStringLiteral("MetaScript"));
    FScriptEnvironment = std::make_unique<TScriptEnvironment>(FEnvironment);
    FMetaScript->SetEnvironment(FScriptEnvironment.get());

    FConnector = new TKvConnectionList(this);
    FConnector->setObjectName(QStringLiteral("cslConnector"));
    // Built-in macros in parameters and scripts (scripts by the SQL value rules), the
    // command line's servers, restored connections.
    KvSetupRuntimeConnectionList(FConnector, FEnvironment, gUlvoApp);
    if (gUlvoApp)
        KvFillConnectionListVariables(FConnector, gUlvoApp);
}

TKvSession::~TKvSession()
{
    // The scripts go before the environment they were handed.
    delete FMetaScript;
    FMetaScript = nullptr;
}

// ---- Start-up ----------------------------------------------------------------------------------

void TKvSession::PrepareEnvironment()
{
    if (!gUlvoApp)
        return;
    gUlvoApp->LoadEnvironment(FEnvironment);
    TKvUlvoApplication* app = gUlvoApp;
    FEnvironment->OnCallVariable = [app](TKvEnvAction* a, const QString& name) {
        return app->EnvironmentCallVariable(a, name);
    };
    if (AllowAdmin())
        FEnvironment->Options |= eoListEdit;
    FLoadedLocalEnvironment = LocalEnvironmentImage();
}

QString TKvSession::LocalEnvironmentImage() const
{
    if (!gUlvoApp)
        return QString();
    const QString id = gUlvoApp->RemoteId();
    return SettingsImage([this, &id](TKvIniFile* ini) {
        FEnvironment->SaveVariablesToIni(ini, QStringLiteral("ENVIRONMENT_VALUES_") + id, KvEnvVarType::Local);
        FEnvironment->SaveVariablesToIni(ini, QStringLiteral("ENVIRONMENT_RESTART_VALUES_") + id, KvEnvVarType::Restart);
        FEnvironment->SaveActValuesToIni(ini, QStringLiteral("ENVIRONMENT_ACT_VALUES_") + id);
    });
}

void TKvSession::LoadMetaScript()
{
    FMetaScript->LoadFromFile(ConfigFile(QStringLiteral("metascript.ini")), QStringLiteral("METASCRIPT"));
}

void TKvSession::ChangeBDEServerName(const QStringList& AArguments)
{
    for (int i = 1; i < AArguments.size(); ++i) {
        if (AArguments[i] != QLatin1String("-server_name") || i + 1 >= AArguments.size())
            continue;
        QString pair = AArguments[i + 1];
        const QString alias = KvCutWord(pair, QLatin1Char('='));
        const QString server = KvDropQuotes(pair);
        if (alias.isEmpty())
            continue;
        try {
            // The alias gets its server whether or not it named one before.
            if (!KvChangeAliasParam(alias, QStringLiteral("SERVER NAME"), server))
                Session().ModifyAlias(alias, {QStringLiteral("SERVER NAME=") + server});
        } catch (const std::exception&) {
            // An alias this workstation does not know is left alone.
        }
    }
}

void TKvSession::PrepareAliases()
{
    ChangeBDEServerName(QCoreApplication::arguments());
    FStartFailures.clear();
    if (!gUlvoApp)
        return;
    // Each connection that does not open is told in its own error window as the list meets it,
    // and the start goes on without it.
    FConnector->OnConnectFailure = [](TKvConnectionDescriptor*, const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при выполнении приложения."), e);
    };
    auto forget = qScopeGuard([this] { FConnector->OnConnectFailure = nullptr; });
    KvPrepareAliases(FConnector, gUlvoApp, Security() ? Security()->UserPass() : QString());
    for (int i = 0; i < FConnector->Count(); ++i)
        if (FConnector->Descriptors(i)->Active() && !FConnector->Descriptors(i)->Connected())
            FStartFailures.insert(FConnector->Descriptors(i)->Alias().toUpper());
}

void TKvSession::EndStart()
{
    FStartFailures.clear();
}

void TKvSession::OpenConfigForAdmin()
{
    gFileOwnerName = CheckUlvoAccess(KvConfigAccessFile(RemotePath()), ConfigLock());
    FLoadedImages = CurrentConfigImages();
}

bool TKvSession::HoldsConfigLock() const
{
    return ConfigLock() && ConfigLock()->Locked() && ConfigLock()->Path() == KvConfigAccessFile(RemotePath());
}

TKvSession::TConfigImages TKvSession::CurrentConfigImages() const
{
    TConfigImages images;
    images.MetaScript =
        SettingsImage([this](TKvIniFile* ini) { FMetaScript->SaveToIniFile(ini, QStringLiteral("METASCRIPT")); });
    images.EnvValues = SettingsImage([this](TKvIniFile* ini) {
        FEnvironment->SaveVariablesToIni(ini, QStringLiteral("ENVIRONMENT_VALUES"), KvEnvVarType::Server);
    });
    images.EnvLists =
        SettingsImage([this](TKvIniFile* ini) { FEnvironment->SaveListsToIni(ini, QStringLiteral("ACT_LISTS")); });
    return images;
}

// ---- Services ----------------------------------------------------------------------------------

QString TKvSession::EnvironmentVariable(const QString& AVariable) const
{
    QString result;
    const QString name = AVariable.toUpper();
    TKvUlvoSecurity* security = Security();
    if (name == QLatin1String("USERCAPTION"))
        result = security ? security->UserCaption() : QString();
    else if (name == QLatin1String("USERROLES"))
        result = security ? security->UserRoles() : QString();
    else if (name == QLatin1String("HOST"))
        result = gUlvoApp ? gUlvoApp->Host() : QString();
    if (result.isEmpty())
        result = FEnvironment->GetVariableValue(AVariable);
    return result;
}

QString TKvSession::ReplaceInsideVariables(const QString& AText) const
{
    return gUlvoApp ? gUlvoApp->RepalceInsideVariables(AText) : AText;
}

void TKvSession::OrganizeConnection(TKvMetaSource* AMetaSource, const QString& ADatabaseName)
{
    TKvConnectionDescriptor* descriptor = FConnector->GetDescriptorByAlias(ADatabaseName);
    if (FStartFailures.contains(ADatabaseName.toUpper()))
        throw EAlreadyShown(QStringLiteral("Соединение %1 не открыто при запуске").arg(ADatabaseName));
    if (AMetaSource && descriptor) {
        AMetaSource->SetADOConnection(descriptor->ADOConnection());
        AMetaSource->SetConnection(descriptor->GetConnection());
    }
    FConnector->ConnectByAlias(ADatabaseName);
    if (AMetaSource && descriptor && AMetaSource->DataTechnology() == dtIBX && AMetaSource->IBTransaction()) {
        TIBTransaction* transaction = AMetaSource->IBTransaction();
        TIBDatabase* database = descriptor->GetIBConnection();
        if (transaction->InTransaction() && transaction->DefaultDatabase() != database) {
            // The shared read transaction of a report runs on another database: this source
            // reads in a transaction of its own.
            AMetaSource->SetIBTransaction(nullptr);
        } else {
            transaction->SetDefaultDatabase(database);
            if (!transaction->InTransaction())
                transaction->StartTransaction();
        }
    }
}

void TKvSession::OrganizeReconnection(const QString& ADatabaseName)
{
    FConnector->ReconnectByAlias(ADatabaseName);
}

void TKvSession::RestartConnections()
{
    FConnector->Reconnect();
}

// ---- Exit --------------------------------------------------------------------------------------

void TKvSession::SaveOnExit()
{
    // The workstation's values only when the user changed one of them in this run.
    if (gUlvoApp && LocalEnvironmentImage() != FLoadedLocalEnvironment)
        gUlvoApp->SaveEnvironment(FEnvironment, false);
    // The configuration's own files: only by the administrator who holds the configuration's lock,
    // and only what changed since start-up, so that another workstation's save is not undone.
    const TConfigImages loaded = std::exchange(FLoadedImages, TConfigImages());
    if (!AllowAdmin() || !HoldsConfigLock())
        return;
    const TConfigImages now = CurrentConfigImages();
    if (now.MetaScript != loaded.MetaScript)
        FMetaScript->SaveToFile(ConfigFile(QStringLiteral("metascript.ini")), QStringLiteral("METASCRIPT"));
    if (now.EnvValues != loaded.EnvValues)
        FEnvironment->SaveVariablesToFile(ConfigFile(QStringLiteral("envval.ini")), QStringLiteral("ENVIRONMENT_VALUES"),
                                          KvEnvVarType::Server);
    if (now.EnvLists != loaded.EnvLists)
        FEnvironment->SaveListsToFile(ConfigFile(QStringLiteral("envvar.ini")), QStringLiteral("ACT_LISTS"));
}

void TKvSession::CloseConnections()
{
    // A finish script that fails is shown, and the next connection's still runs; the connections
    // close all the same.
    KvGuard([&] {
        FConnector->ExecFinishScript([](const std::exception& e) {
            KvGuard([&] { Application()->HandleException(e, nullptr); });
        });
    });
    FConnector->Disconnect();
}
