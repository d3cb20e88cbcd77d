#include "rurad/KvConnectionListWriter.h"

#include "data/KvConnectionList.h"
#include "data/KvSQLDictionary.h"
#include "foundation/KvIniFile.h"
#include "framework/db/bde/Session.h"
#include "framework/platform/Paths.h"
#include "framework/text/StringList.h"

#include <QDir>

void KvCopyConnectionDescriptor(const TKvConnectionDescriptor* ASource, TKvConnectionDescriptor* AAcceptor)
{
    if (!ASource || !AAcceptor || ASource == AAcceptor)
        return;
    AAcceptor->SetActive(ASource->Active());
    AAcceptor->SetAlias(ASource->Alias());
    AAcceptor->SetConnectionType(ASource->ConnectionType());
    AAcceptor->SetLogin(ASource->Login());
    AAcceptor->SetPassword(ASource->Password());
    AAcceptor->SetParam(ASource->Param());
    AAcceptor->SetProject(ASource->Project());
    AAcceptor->SetCharset(ASource->Charset());
    AAcceptor->SetSQLDialect(ASource->SQLDialect());
    AAcceptor->SetAuthType(ASource->AuthType());
    AAcceptor->SetScriptBegin(ASource->ScriptBegin());
    AAcceptor->SetScriptEnd(ASource->ScriptEnd());
    AAcceptor->SetStartAppScript(ASource->StartAppScript());
    AAcceptor->SetFinishAppScript(ASource->FinishAppScript());
    AAcceptor->OnScriptReplace = ASource->OnScriptReplace;
    AAcceptor->OnScriptValueReplace = ASource->OnScriptValueReplace;
    AAcceptor->OnSharedLogon = ASource->OnSharedLogon;
    AAcceptor->SetSeparatedSession(ASource->SeparatedSession());
    AAcceptor->OnBeforeAliasReplace = ASource->OnBeforeAliasReplace;
    AAcceptor->SetRestoreConnection(ASource->RestoreConnection());
    AAcceptor->SetEnvironment(ASource->Environment());
    AAcceptor->SetAutoCreateDatabase(ASource->AutoCreateDatabase());
    TKvSQLDictionary* dict = AAcceptor->Dictionary();
    dict->Items().ItemsClear();
    const TKvSQLDictItems& items = ASource->Dictionary()->Items();
    for (int i = 0; i < items.Count(); ++i) {
        const TKvSQLDictItem* item = items.GetKvSQLDictItem(i);
        dict->Items().AddTerm(item->Name, item->Group, item->Value, item->Remark);
    }
    dict->SetReadyDictFileName(ASource->Dictionary()->ReadyDictFileName());
}

void KvCopyConnectionList(const TKvConnectionList* ASource, TKvConnectionList* AAcceptor)
{
    if (!ASource || !AAcceptor || ASource == AAcceptor)
        return;
    AAcceptor->SetLogin(ASource->Login());
    AAcceptor->SetPassword(ASource->Password());
    AAcceptor->FindRegKey = ASource->FindRegKey;
    AAcceptor->FindRegName = ASource->FindRegName;
    AAcceptor->FindRegValue = ASource->FindRegValue;
    AAcceptor->SetSeparatedSession(ASource->SeparatedSession());
    AAcceptor->SetReadyDictFileName(ASource->ReadyDictFileName());
    AAcceptor->Clear();
    AAcceptor->SetEnvironment(ASource->Environment());
    AAcceptor->OnBeforeAliasReplace = ASource->OnBeforeAliasReplace;
    AAcceptor->OnScriptReplace = ASource->OnScriptReplace;
    AAcceptor->OnScriptValueReplace = ASource->OnScriptValueReplace;
    AAcceptor->SetBDEExists(ASource->BDEExists());
    AAcceptor->SetRestoreConnections(ASource->RestoreConnections());
    AAcceptor->ClearVariable();
    for (int i = 0; i < ASource->VarValues().size(); ++i)
        AAcceptor->AddVariable(ASource->VarValues().at(i), ASource->VarCaptions().value(i));
    for (int i = 0; i < ASource->Count(); ++i) {
        auto* d = new TKvConnectionDescriptor();
        KvCopyConnectionDescriptor(ASource->Descriptors(i), d);
        AAcceptor->AddConnection(d);
    }
}

QString KvGetAuthTypeStr(TAuthorizationType AType)
{
    switch (AType) {
    case atSharedName:
        return QStringLiteral("Под общим именем");
    case atUserName:
        return QStringLiteral("Под именем пользователя");
    }
    return QString();
}

void KvFillConnectionTypes(TStringList* AList)
{
    if (!AList)
        return;
    AList->BeginUpdate();
    AList->Clear();
    AList->AddStrings(KvConnectionType::All());
    AList->EndUpdate();
}

void KvGetConnectionAliases(const TKvConnectionList* AConnections, TStringList* AList)
{
    if (!AConnections || !AList)
        return;
    AList->BeginUpdate();
    AList->Clear();
    for (int i = 0; i < AConnections->Count(); ++i)
        AList->Add(AConnections->Descriptors(i)->Alias());
    AList->EndUpdate();
}

TAliasInfo KvGetAliasInfo(const QString& AAlias)
{
    TAliasInfo info;
    info.Name = AAlias;
    TSession& session = Session();
    info.Driver = session.GetAliasDriverName(AAlias);
    for (const QString& line : session.GetAliasParams(AAlias)) {
        const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
        if (line.contains(QLatin1String("SERVER NAME=")))
            info.Server = value;
        else if (line.contains(QLatin1String("USER NAME=")))
            info.User = value;
        else if (line.contains(QLatin1String("PATH=")))
            info.Path = value;
        else if (line.contains(QLatin1String("DEFAULT DRIVER=")))
            info.Default = value;
    }
    return info;
}

namespace {
// APath relative to AFolder ("\" separators) when it lies inside it; else APath as it stands.
QString PathForFolder(const QString& APath, const QString& AFolder)
{
    if (AFolder.isEmpty() || APath.isEmpty() || !IsAbsolutePath(APath))
        return APath;
    try {
        const QString path = QDir::cleanPath(KvResolvePath(APath));
        const QString folder = QDir::cleanPath(KvResolvePath(AFolder));
        if (!KvPathIsInside(path, folder) || path == folder)
            return APath;
        return QDir(folder).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
    } catch (const std::exception&) {
        return APath; // a drive this workstation does not map: as it stands
    }
}
} // namespace

void KvWriteAliasList(const QString& AFileName, const QString& ASection, const QStringList& AAliases,
                      const QString& AFolder)
{
    TKvIniFile ini(AFileName);
    // Written as they stand: the summary is read by installers, not by this system.
    ini.SetSafeSaving(false);
    ini.EraseSection(ASection);
    ini.WriteInteger(ASection, QStringLiteral("count"), AAliases.size());
    for (int i = 0; i < AAliases.size(); ++i) {
        const QString n = QString::number(i);
        try {
            const TAliasInfo info = KvGetAliasInfo(AAliases.at(i));
            ini.WriteString(ASection, QStringLiteral("name_") + n, info.Name);
            ini.WriteString(ASection, QStringLiteral("driver_") + n, info.Driver);
            ini.WriteString(ASection, QStringLiteral("server_") + n, info.Server);
            ini.WriteString(ASection, QStringLiteral("user_") + n, info.User);
            ini.WriteString(ASection, QStringLiteral("path_") + n, PathForFolder(info.Path, AFolder));
            ini.WriteString(ASection, QStringLiteral("default_") + n, info.Default);
        } catch (const std::exception&) {
            // One alias that cannot be described leaves its keys out; the others are written.
        }
    }
    ini.UpdateFile();
}

void KvSaveInstallAliasInfo(const TKvConnectionList* AConnections, const QString& AFileName, const QString& ASection,
                            const QString& AFolder)
{
    if (!AConnections)
        return;
    KvWriteAliasList(AFileName, ASection, AConnections->GetConnectionAliases(KvConnectionType::BDE), AFolder);
}

void KvSaveConnectionFiles(const TKvConnectionList* AConnections, const QString& ARemotePath,
                           const QString& APlatformLocalFile)
{
    if (!AConnections)
        return;
    const QString folder = IncludeTrailingPathDelimiter(ARemotePath);
    AConnections->SaveToFile(folder + KvAliasesFileName, KvAliasesSection);
    KvSaveInstallAliasInfo(AConnections, APlatformLocalFile, KvInstallAliasSection);
    KvSaveInstallAliasInfo(AConnections, folder + QStringLiteral("remote.ini"), KvInstallAliasSection, folder);
}
