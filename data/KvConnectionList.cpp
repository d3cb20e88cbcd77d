#include "data/KvConnectionList.h"

#include <exception>
#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/core/MarkedText.h"
#include "framework/db/DatabaseError.h"

#include "Common/KvEnvironment.h"
#include "data/KvSQLDictionary.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/db/bde/Session.h"
#include "framework/text/StringList.h"

#include <memory>

namespace {
QString Key(const char* name, int n)
{
    return QString::fromLatin1(name) + QString::number(n);
}

QString DictionarySection(const QString& section, int n)
{
    return QStringLiteral("%1_DICTIONARY_%2").arg(section).arg(n);
}
} // namespace

TKvConnectionList::TKvConnectionList(QObject* AOwner) : TComponent(AOwner), FBDEExists(KvBDEExists())
{
    FSQLDialects << QStringLiteral("ANSI SQL-89") << QStringLiteral("ANSI SQL-92") << QStringLiteral("Firebird 2.x")
                 << QStringLiteral("Firebird 3.0") << QStringLiteral("MS Access");
}

TKvConnectionList::~TKvConnectionList()
{
    Clear();
}

// ---- Loading --------------------------------------------------------------------------------

void TKvConnectionList::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASection);
}

void TKvConnectionList::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    const int count = AIniFile->ReadInteger(ASection, QStringLiteral("CONNECTION_COUNT"), 0);
    Clear();
    for (int n = 0; n < count; ++n) {
        auto* d = new TKvConnectionDescriptor();
        d->SetAlias(AIniFile->ReadString(ASection, Key("ALIAS_", n), QString()));
        d->SetLogin(AIniFile->ReadString(ASection, Key("LOGIN_", n), QString()));
        d->SetPassword(KvEncoding::Decode(AIniFile->ReadString(ASection, Key("PASSWORD_", n), QString())));
        d->SetConnectionType(AIniFile->ReadString(ASection, Key("TYPE_", n), KvConnectionType::BDE));
        d->SetParam(AIniFile->ReadString(ASection, Key("PARAM_", n), QString()));
        d->SetProject(AIniFile->ReadString(ASection, Key("PROJECT_", n), QString()));
        d->SetCharset(AIniFile->ReadString(ASection, Key("CHARSET_", n), QStringLiteral("WIN1251")));
        d->SetSQLDialect(AIniFile->ReadString(ASection, Key("SQLDIALECT_", n), QStringLiteral("ANSI SQL-92")));
        d->SetActive(AIniFile->ReadBool(ASection, Key("ACTIVE_", n), true));
        d->SetAutoCreateDatabase(AIniFile->ReadBool(ASection, Key("AUTOCREATEDB_", n), false));
        // Values other than 0 and 1 are kept: the library then gets neither login pair.
        d->SetAuthType(static_cast<TAuthorizationType>(AIniFile->ReadInteger(ASection, Key("AUTH_TYPE_", n), 0)));
        d->SetScriptBegin(AIniFile->ReadString(ASection, Key("SCRIPT_BEGIN_", n), QString()));
        d->SetScriptEnd(AIniFile->ReadString(ASection, Key("SCRIPT_END_", n), QString()));
        d->SetStartAppScript(AIniFile->ReadString(ASection, Key("START_SCRIPT_", n), QString()));
        d->SetFinishAppScript(AIniFile->ReadString(ASection, Key("FINISH_SCRIPT_", n), QString()));
        d->Dictionary()->LoadFromIni(AIniFile, DictionarySection(ASection, n));
        AddConnection(d);
    }
    FindRegKey = AIniFile->ReadString(ASection, QStringLiteral("REGKEY"), QStringLiteral("ProgID"));
    FindRegName = AIniFile->ReadString(ASection, QStringLiteral("REGNAME"), QString());
    FindRegValue = AIniFile->ReadString(ASection, QStringLiteral("REGVALUE"), QStringLiteral("provider"));
}

void TKvConnectionList::SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const
{
    if (!AIniFile)
        return;
    // The section is emptied where it stands rather than erased, which would move it to the end of
    // the file: a list saved unchanged gives the file back byte for byte.
    for (const QString& key : AIniFile->ReadSection(ASection))
        AIniFile->DeleteKey(ASection, key);
    AIniFile->WriteInteger(ASection, QStringLiteral("CONNECTION_COUNT"), Count());
    for (int n = 0; n < Count(); ++n) {
        const TKvConnectionDescriptor* d = FConnectionList.at(n);
        AIniFile->WriteString(ASection, Key("ALIAS_", n), d->Alias());
        AIniFile->WriteString(ASection, Key("LOGIN_", n), d->Login());
        AIniFile->WriteString(ASection, Key("PASSWORD_", n), KvEncoding::Encode(d->Password()));
        AIniFile->WriteString(ASection, Key("TYPE_", n), d->ConnectionType());
        AIniFile->WriteString(ASection, Key("PARAM_", n), d->Param());
        AIniFile->WriteString(ASection, Key("PROJECT_", n), d->Project());
        AIniFile->WriteString(ASection, Key("CHARSET_", n), d->Charset());
        AIniFile->WriteString(ASection, Key("SQLDIALECT_", n), d->SQLDialect());
        AIniFile->WriteBool(ASection, Key("ACTIVE_", n), d->Active());
        AIniFile->WriteBool(ASection, Key("AUTOCREATEDB_", n), d->AutoCreateDatabase());
        AIniFile->WriteInteger(ASection, Key("AUTH_TYPE_", n), int(d->AuthType()));
        AIniFile->WriteString(ASection, Key("SCRIPT_BEGIN_", n), d->ScriptBegin());
        AIniFile->WriteString(ASection, Key("SCRIPT_END_", n), d->ScriptEnd());
        AIniFile->WriteString(ASection, Key("START_SCRIPT_", n), d->StartAppScript());
        AIniFile->WriteString(ASection, Key("FINISH_SCRIPT_", n), d->FinishAppScript());
        // Written over key by key: keys the dictionary does not write stay as they are.
        d->Dictionary()->SaveToIni(AIniFile, DictionarySection(ASection, n));
    }
    AIniFile->WriteString(ASection, QStringLiteral("REGKEY"), FindRegKey);
    AIniFile->WriteString(ASection, QStringLiteral("REGNAME"), FindRegName);
    AIniFile->WriteString(ASection, QStringLiteral("REGVALUE"), FindRegValue);
}

namespace {
// A settings image that is never written anywhere: what a save refuses, it refuses too.
class TTrialIniFile : public TKvIniFile {
public:
    TTrialIniFile() : TKvIniFile(QString()) {}
    ~TTrialIniFile() override { ClearUpdated(); }
};
} // namespace

void TKvConnectionList::CheckCanSave(const QString& ASection) const
{
    TTrialIniFile trial;
    SaveToIni(&trial, ASection);
}

void TKvConnectionList::SaveToFile(const QString& AFileName, const QString& ASection) const
{
    TKvIniFile ini(AFileName);
    SaveToIni(&ini, ASection);
    ini.UpdateFile();
}

void TKvConnectionList::HandOver(TKvConnectionDescriptor* d)
{
    d->SetEnvironment(FEnvironment);
    d->SetReadyDictFileName(FReadyDictFileName);
    d->OnScriptReplace = OnScriptReplace;
    d->OnScriptValueReplace = OnScriptValueReplace;
    d->SetSeparatedSession(FSeparatedSession);
    QPointer<TKvConnectionList> self(this);
    d->OnSharedLogon = [self](QObject* Sender, QString& ALogin, QString& APassword) {
        if (self)
            self->SharedLogon(Sender, ALogin, APassword);
    };
    d->OnBeforeAliasReplace = OnBeforeAliasReplace;
    d->SetBDEExists(FBDEExists);
    d->SetRestoreConnection(FRestoreConnections);
}

void TKvConnectionList::AddConnection(TKvConnectionDescriptor* AConnectionDescriptor)
{
    if (!AConnectionDescriptor)
        return;
    if (AliasExists(AConnectionDescriptor->Alias())) {
        const QString alias = AConnectionDescriptor->Alias();
        delete AConnectionDescriptor;
        throw EKvException(KvConnectionMsg::AliasExists.arg(alias));
    }
    AConnectionDescriptor->setParent(this);
    HandOver(AConnectionDescriptor);
    AConnectionDescriptor->Prepare();
    FConnectionList.append(AConnectionDescriptor);
}

bool TKvConnectionList::AliasExists(const QString& AAlias) const
{
    return GetDescriptorByAlias(AAlias) != nullptr;
}

TKvConnectionDescriptor* TKvConnectionList::GetDescriptorByAlias(const QString& AAlias) const
{
    for (TKvConnectionDescriptor* d : FConnectionList)
        if (KvSameText(d->Alias(), AAlias))
            return d;
    return nullptr;
}

void TKvConnectionList::FindByAlias(const QString& AAlias)
{
    FCurrentConnection = GetDescriptorByAlias(AAlias);
}

// ---- Life -----------------------------------------------------------------------------------

void TKvConnectionList::Connect()
{
    FActive = false;
    // A connection that does not open is told at once and keeps none of the others closed.
    for (TKvConnectionDescriptor* d : FConnectionList) {
        if (!d->Active())
            continue;
        try {
            d->Connect();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (OnConnectFailure)
                OnConnectFailure(d, e);
            else
                Application()->HandleException(e, d);
        }
    }
    FActive = true;
}

void TKvConnectionList::Disconnect()
{
    for (TKvConnectionDescriptor* d : FConnectionList) {
        try {
            d->Disconnect();
        } catch (const std::exception& e) {
            // The other connections close all the same.
            qCWarning(lcKvData).noquote() << "Connection" << d->Alias() << "not closed cleanly:" << ExceptionMessage(e);
            d->ClearConnectionEvent();
        }
        if (d->Connected())
            FActive = true;
    }
    // Whatever else works on the BDE session (implicit databases of data sets, databases of
    // windows and procedures) is closed too; the objects stay for those that point at them.
    if (FBDEExists && FActive) {
        try {
            BDESession()->Close();
        } catch (const std::exception& e) {
            qCWarning(lcKvData).noquote() << "BDE session not closed cleanly:" << ExceptionMessage(e);
        }
    }
    FActive = false;
}

void TKvConnectionList::Reconnect()
{
    Disconnect();
    Connect();
}

void TKvConnectionList::Clear()
{
    Disconnect();
    FCurrentConnection = nullptr;
    const auto list = FConnectionList;
    FConnectionList.clear();
    qDeleteAll(list);
}

void TKvConnectionList::ConnectByAlias(const QString& AAlias)
{
    if (TKvConnectionDescriptor* d = GetDescriptorByAlias(AAlias)) {
        d->Connect();
        FActive = true;
    }
}

void TKvConnectionList::ReconnectByAlias(const QString& AAlias)
{
    if (TKvConnectionDescriptor* d = GetDescriptorByAlias(AAlias)) {
        d->Reconnect();
        FActive = true;
    }
}

void TKvConnectionList::ExecStartScript()
{
    for (TKvConnectionDescriptor* d : FConnectionList)
        d->ExecStartScript();
}

void TKvConnectionList::ExecFinishScript(const std::function<void(const std::exception&)>& AOnFailure)
{
    // Each connection's finish script on its own: one whose server is gone keeps no other from
    // noting the end. Without AOnFailure the first failure is raised once all have run.
    std::exception_ptr first;
    for (TKvConnectionDescriptor* d : FConnectionList) {
        try {
            d->ExecFinishScript();
        } catch (const std::exception& e) {
            if (AOnFailure)
                AOnFailure(e);
            else if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

// ---- Settings -------------------------------------------------------------------------------

void TKvConnectionList::SharedLogon(QObject* Sender, QString& ALogin, QString& APassword) const
{
    Q_UNUSED(Sender);
    ALogin = FLogin;
    APassword = FPassword;
}

void TKvConnectionList::SetReadyDictFileName(const QString& Value)
{
    if (Value == FReadyDictFileName)
        return;
    FReadyDictFileName = Value;
    for (TKvConnectionDescriptor* d : FConnectionList)
        d->SetReadyDictFileName(Value);
}

void TKvConnectionList::SetEnvironment(TKvEnvironment* Value)
{
    FEnvironment = Value;
    for (TKvConnectionDescriptor* d : FConnectionList)
        d->SetEnvironment(Value);
}

void TKvConnectionList::SetRestoreConnections(bool Value)
{
    FRestoreConnections = Value;
    for (TKvConnectionDescriptor* d : FConnectionList)
        d->SetRestoreConnection(Value);
}

void TKvConnectionList::SetSeparatedSession(bool Value)
{
    FSeparatedSession = Value;
}

void TKvConnectionList::SetBDEExists(bool Value)
{
    FBDEExists = Value;
    for (TKvConnectionDescriptor* d : FConnectionList)
        d->SetBDEExists(Value);
}

TSession* TKvConnectionList::BDESession() const
{
    return &Session();
}

void TKvConnectionList::AddVariable(const QString& AVarName, const QString& AVarCaption)
{
    FVarValues.append(AVarName);
    FVarCaptions.append(AVarCaption);
}

void TKvConnectionList::ClearVariable()
{
    FVarValues.clear();
    FVarCaptions.clear();
}

void TKvConnectionList::FillConnectionList(TStringList* AList) const
{
    if (!AList)
        return;
    AList->Clear();
    for (const TKvConnectionDescriptor* d : FConnectionList)
        AList->Add(QStringLiteral("%1 | %2 | %3").arg(d->Alias(), d->ConnectionType(), d->Param()));
}

void TKvConnectionList::GetConnectionAliases(TStringList* AList, const QString& AConnectionType) const
{
    if (!AList)
        return;
    AList->Clear();
    AList->AddStrings(GetConnectionAliases(AConnectionType));
}

QStringList TKvConnectionList::GetConnectionAliases(const QString& AConnectionType) const
{
    QStringList result;
    for (const TKvConnectionDescriptor* d : FConnectionList)
        if (d->ConnectionType() == AConnectionType)
            result.append(d->Alias());
    return result;
}
