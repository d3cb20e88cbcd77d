#include "data/KvRuntimeConnections.h"

#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "data/KvConnectionList.h"
#include "framework/core/Exception.h"
#include "framework/platform/Paths.h"

QList<QPair<QString, QString>> KvBuiltInMacroValues(const TKvUlvoApplication* AApp)
{
    QList<QPair<QString, QString>> values;
    const TKvUlvoSecurity* security = AApp ? AApp->Security() : nullptr;
    values << qMakePair(QStringLiteral("USER_NAME"), security ? security->UserCaption() : QString())
           << qMakePair(QStringLiteral("USER_ROLES"), security ? security->UserRoles() : QString())
           << qMakePair(QStringLiteral("HOST"), AApp ? AApp->Host() : QString())
           << qMakePair(QStringLiteral("ULVOVERSION"), KvUlvoVersion);
    return values;
}

QString KvReplaceBuiltInMacrosInSql(const QString& ASql, const QList<QPair<QString, QString>>& AValues)
{
    // The environment applies the SQL value rules; the macros become its variables.
    TKvEnvironment macros;
    for (const auto& v : AValues)
        macros.Variables().AddVariable(v.first, QString(), QString(), v.second, KvEnvVarType::Local, QString(), false);
    return macros.ReplaceVariablesInSql(ASql);
}

void KvFillConnectionListVariables(TKvConnectionList* AList, const TKvUlvoApplication* AApp)
{
    if (!AList)
        return;
    AList->ClearVariable();
    AList->AddVariable(QStringLiteral("[USER_NAME]"), QStringLiteral("Имя пользователя"));
    AList->AddVariable(QStringLiteral("[USER_ROLES]"), QStringLiteral("Роли пользователя"));
    AList->AddVariable(QStringLiteral("[HOST]"), QStringLiteral("Название компьютера"));
    AList->AddVariable(QStringLiteral("[ULVOVERSION]"), QStringLiteral("Номер версии ULVO Platform"));
    if (AApp)
        AList->SetRestoreConnections(AApp->RestoreConnections);
}

void KvSetupRuntimeConnectionList(TKvConnectionList* AList, TKvEnvironment* AEnvironment, TKvUlvoApplication* AApp)
{
    if (!AList)
        return;
    AList->SetSeparatedSession(false);
    AList->SetEnvironment(AEnvironment);
    AList->SetRestoreConnections(true);
    QPointer<TKvUlvoApplication> app(AApp);
    AList->OnBeforeAliasReplace = [app](QObject* Sender, const QString& AAlias, QStringList& AParams) {
        if (!app)
            return;
        app->ReplaceAlias(Sender, AAlias, AParams);
        for (QString& line : AParams)
            line = app->RepalceInsideVariables(line);
    };
    AList->OnScriptReplace = [app](QObject*, QString& AScript) {
        if (app)
            AScript = KvReplaceBuiltInMacrosInSql(AScript, KvBuiltInMacroValues(app));
    };
    AList->OnScriptValueReplace = [app](QObject*, QString& AText) {
        if (app)
            AText = app->RepalceInsideVariables(AText);
    };
    // The configuration's "RESTORE_CONNECTIONS" has the last word.
    KvFillConnectionListVariables(AList, AApp);
}

void KvPrepareAliases(TKvConnectionList* AList, TKvUlvoApplication* AApp, const QString& APassword)
{
    if (!AList || !AApp)
        return;
    const QString folder = AApp->RemotePath();
    AList->LoadFromFile(KvResolvePath(folder + KvAliasesFileName), KvAliasesSection);
    AList->SetReadyDictFileName(KvResolvePath(folder + KvDictionaryFileName));
    AList->SetLogin(AApp->Security() ? AApp->Security()->UserCaption() : QString());
    AList->SetPassword(APassword);
    // A connection that does not open is told by the list and stays closed; the connections that
    // opened run their start scripts.
    AList->Connect();
    bool failed = false;
    for (int i = 0; i < AList->Count(); ++i)
        failed = failed || (AList->Descriptors(i)->Active() && !AList->Descriptors(i)->Connected());
    if (!failed) {
        AList->ExecStartScript();
        return;
    }
    for (int i = 0; i < AList->Count(); ++i)
        if (AList->Descriptors(i)->Connected())
            AList->Descriptors(i)->ExecStartScript();
}
