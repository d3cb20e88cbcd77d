#include "data/KvConnectionDescriptor.h"

#include "Common/KvEnvironment.h"
#include "data/KvCDSCustomTunnel.h"
#include "data/KvCDSSession.h"
#include "data/KvSQLDictionary.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/ado/AdoConnectionString.h"
#include "framework/db/ado/AdoDataSets.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Session.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/text/StringList.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QHash<QString, TKvConnectionDescriptor::TTunnelFactory>& TunnelFactories()
{
    static QHash<QString, TKvConnectionDescriptor::TTunnelFactory> factories;
    return factories;
}

bool IsBlank(const QString& s)
{
    return KvTrim(s).isEmpty();
}

} // namespace

QString AuthorizationTypeCaption(TAuthorizationType AType)
{
    return AType == atUserName ? QStringLiteral("Под именем пользователя") : QStringLiteral("Под общим именем");
}

QStringList KvConnectionType::All()
{
    return {BDE, ADO, IBX, CORVEX, MINIWEB, C1C83};
}

// ---------------------------------------------------------------------------------------------

TKvCustomConnectionDescriptor::~TKvCustomConnectionDescriptor()
{
    FreeTunnel();
}

void TKvCustomConnectionDescriptor::FreeTunnel()
{
    delete FTunnel;
    FTunnel = nullptr;
}

// ---------------------------------------------------------------------------------------------

void TKvConnectionDescriptor::RegisterTunnelType(const QString& AConnectionType, TTunnelFactory AFactory)
{
    TunnelFactories().insert(AConnectionType, std::move(AFactory));
}

void TKvConnectionDescriptor::UnregisterTunnelType(const QString& AConnectionType)
{
    TunnelFactories().remove(AConnectionType);
}

bool TKvConnectionDescriptor::TunnelTypeRegistered(const QString& AConnectionType)
{
    return TunnelFactories().contains(AConnectionType);
}

TKvConnectionDescriptor::TKvConnectionDescriptor(QObject* AOwner)
    : TKvCustomConnectionDescriptor(AOwner), FConnectionType(KvConnectionType::BDE)
{
    FBDEExists = KvBDEExists();
    FADOConnection = new TADOConnection(this);
    FDictionary = new TKvSQLDictionary(this);
}

TKvConnectionDescriptor::~TKvConnectionDescriptor()
{
    UnPrepare();
    FreeTunnel();
    if (FBDEDatabaseOwned && FBDEDatabase)
        delete FBDEDatabase.data();
    // The owned ADO and IBX connections and the dictionary go with the children.
}

void TKvConnectionDescriptor::SetAlias(const QString& AValue)
{
    if (AValue != FAlias)
        CDSSession()->RenameConnectionDatabase(FAlias, AValue, this);
    FAlias = AValue;
}

void TKvConnectionDescriptor::SetConnectionType(const QString& AValue)
{
    const QString value = AValue == KvConnectionType::WEBSERVICE ? KvConnectionType::MINIWEB : AValue;
    if (value != FConnectionType)
        UnPrepare();
    FConnectionType = value;
}

void TKvConnectionDescriptor::SetParam(const QString& AValue)
{
    // "https://" stays: the web tunnel then speaks HTTPS with the certificates checked.
    static const QRegularExpression scheme(QStringLiteral("http://"), QRegularExpression::CaseInsensitiveOption);
    QString v = AValue;
    v.remove(scheme);
    FParam = v;
}

QString TKvConnectionDescriptor::ReadyDictFileName() const
{
    return FDictionary->ReadyDictFileName();
}

void TKvConnectionDescriptor::SetReadyDictFileName(const QString& AValue)
{
    FDictionary->SetReadyDictFileName(AValue);
}

TSession* TKvConnectionDescriptor::BDESession() const
{
    return &Session();
}

TDatabase* TKvConnectionDescriptor::BDEDatabase() const
{
    if (FBDEDatabase)
        return FBDEDatabase;
    return FAlias.isEmpty() ? nullptr : Session().FindDatabase(FAlias);
}

QObject* TKvConnectionDescriptor::GetConnection()
{
    if (FConnectionType == KvConnectionType::BDE)
        return BDEDatabase();
    if (FConnectionType == KvConnectionType::ADO)
        return FADOConnection;
    if (FConnectionType == KvConnectionType::IBX)
        return GetIBConnection();
    return nullptr;
}

TIBDatabase* TKvConnectionDescriptor::GetIBConnection()
{
    if (!FIBConnection)
        FIBConnection = new TIBDatabase(this);
    return FIBConnection;
}

void TKvConnectionDescriptor::SetIBDatabaseParameters(TIBDatabase* AConnection) const
{
    if (!AConnection)
        return;
    AConnection->SetDatabaseName(FParam.trimmed());
    AConnection->SetLoginPrompt(false);
    AConnection->Params().Clear();
    if (!IsBlank(FCharset))
        AConnection->Params().Add(QStringLiteral("lc_ctype=") + FCharset.trimmed());
    AConnection->Params().Add(QStringLiteral("user_name=") + FLogin);
    AConnection->Params().Add(QStringLiteral("password=") + FPassword);
}

bool TKvConnectionDescriptor::IsServerType() const
{
    return FConnectionType == KvConnectionType::MINIWEB || FConnectionType == KvConnectionType::C1C83;
}

TKvCDSCustomTunnel* TKvConnectionDescriptor::CreateTunnel()
{
    auto it = TunnelFactories().constFind(FConnectionType);
    if (it == TunnelFactories().constEnd() || !*it)
        return nullptr;
    return (*it)(this);
}

void TKvConnectionDescriptor::Prepare()
{
    // A tunnel type keeps a client-dataset database of its alias when asked to.
    if (!FPrepared && FAutoCreateDatabase && IsServerType())
        CDSSession()->PrepareConnectionDatabase(FAlias, this);
    FPrepared = true;
}

void TKvConnectionDescriptor::UnPrepare()
{
    CDSSession()->ReleaseConnectionDatabase(FAlias, this);
    FPrepared = false;
}

// ---- Replacement ----------------------------------------------------------------------------

void TKvConnectionDescriptor::DoBeforeAliasReplace(QStringList& AParams)
{
    if (FEnvironment)
        for (QString& line : AParams)
            line = FEnvironment->ReplaceVariables(line);
    if (OnBeforeAliasReplace)
        OnBeforeAliasReplace(this, FAlias, AParams);
}

void TKvConnectionDescriptor::DoBeforeScriptReplace(QString& AScript)
{
    if (FEnvironment)
        AScript = FEnvironment->ReplaceVariablesInSql(AScript);
    if (OnScriptReplace)
        OnScriptReplace(this, AScript);
}

void TKvConnectionDescriptor::ReplaceText(QString& AText)
{
    if (FEnvironment)
        AText = FEnvironment->ReplaceVariables(AText);
    if (OnScriptValueReplace)
        OnScriptValueReplace(this, AText);
    else if (OnScriptReplace)
        OnScriptReplace(this, AText);
}

void TKvConnectionDescriptor::DoSharedLogon(QString& ALogin, QString& APassword)
{
    if (OnSharedLogon)
        OnSharedLogon(this, ALogin, APassword);
}

void TKvConnectionDescriptor::LogonPair(QString& ALogin, QString& APassword)
{
    ALogin.clear();
    APassword.clear();
    if (FAuthType == atSharedName) {
        ALogin = FLogin;
        APassword = FPassword;
    } else if (FAuthType == atUserName) {
        DoSharedLogon(ALogin, APassword);
    }
}

void TKvConnectionDescriptor::BDEAliasParamReplace()
{
    TSession& session = Session();
    const QStringList params = session.GetAliasParams(FAlias);
    const QString before = params.join(QStringLiteral("\r\n"));
    if (!FTmpParamsSaved) {
        FTmpParams = before;
        FTmpParamsSaved = true;
    }
    QStringList lines = params;
    DoBeforeAliasReplace(lines);
    QString text = lines.join(QStringLiteral("\r\n"));
    ReplaceText(text);
    if (text != before)
        session.ModifyAlias(FAlias, SplitLines(text));
}

// ---- Errors ---------------------------------------------------------------------------------

QString TKvConnectionDescriptor::MaskPassword(const QString& AText) const
{
    QString text = MaskSecrets(AText);
    QString login, password;
    if (FAuthType == atUserName && OnSharedLogon)
        OnSharedLogon(const_cast<TKvConnectionDescriptor*>(this), login, password);
    for (const QString& secret : {FPassword, password})
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    return text;
}

void TKvConnectionDescriptor::RaiseConnectError(const QString& AMessage)
{
    throw EDatabaseError(MaskPassword(AMessage));
}

void TKvConnectionDescriptor::RaiseConnectError(const std::exception& E)
{
    if (dynamic_cast<const EAbort*>(&E))
        throw; // a cancel is no failure: it goes on as it came
    const QString message = ExceptionMessage(E);
    QStringList context;
    bool lost = false;
    if (const auto* kv = dynamic_cast<const EKvException*>(&E))
        context = kv->InfoContext();
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&E))
        lost = db->IsConnectionLost();
    EDatabaseError raised(MaskPassword(message), QString(), QString(), lost);
    for (const QString& line : context)
        raised.AddContext(MaskPassword(line));
    throw raised;
}

bool TKvConnectionDescriptor::IsLostNetworkError(const std::exception& E)
{
    const auto* db = dynamic_cast<const EDatabaseError*>(&E);
    if (!db)
        return false;
    return db->IsConnectionLost() || db->Message().contains(KvConnectionMsg::LostNetwork)
           || db->ServerMessage().contains(KvConnectionMsg::LostNetwork);
}

// ---- Connecting -----------------------------------------------------------------------------

// A failure raises rather than being shown here: the caller shows it once (the list at start-up,
// the window or command that needed the connection), and what needed it stops there instead of
// going on over a closed connection to a second error.
void TKvConnectionDescriptor::Connect()
{
    if (FConnected)
        return;
    Prepare();
    if (FConnectionType == KvConnectionType::BDE)
        ConnectBDE();
    else if (FConnectionType == KvConnectionType::ADO)
        ConnectADO();
    else if (FConnectionType == KvConnectionType::IBX)
        ConnectIBX();
    else
        ConnectTunnel();
}

void TKvConnectionDescriptor::ConnectBDE()
{
    if (!FBDEExists) {
        FConnected = false;
        RaiseConnectError(KvConnectionMsg::NoBDE);
    }
    try {
        TSession& session = Session();
        const bool isAlias = session.IsAlias(FAlias);
        if (isAlias)
            BDEAliasParamReplace();
        TDatabase* db = BDEDatabase();
        if (db) {
            if (db->Connected())
                db->Close();
            FConnected = false;
        } else {
            if (!isAlias) {
                RaiseConnectError(KvConnectionMsg::AliasNotFound.arg(FAlias));
            }
            db = new TDatabase(FSeparatedSession ? static_cast<QObject*>(this) : nullptr);
            db->SetDatabaseName(FAlias);
            db->SetAliasName(FAlias);
            db->SetLoginPrompt(false);
            FBDEDatabase = db;
            FBDEDatabaseOwned = true;
        }
        FAfterConnectInstalled = !IsBlank(FScriptBegin);
        FBeforeDisconnectInstalled = !IsBlank(FScriptEnd);
        QString login, password;
        LogonPair(login, password);
        QStringList params;
        params << QStringLiteral("USER NAME=") + login << QStringLiteral("PASSWORD=") + password;
        db->Params().SetText(params.join(QStringLiteral("\r\n")));
        db->Open();
        FConnected = true;
        if (FAfterConnectInstalled)
            AfterConnect(db);
    } catch (const std::exception& e) {
        RaiseConnectError(e);
    }
}

void TKvConnectionDescriptor::ConnectADO()
{
    try {
        FAfterConnectInstalled = !IsBlank(FScriptBegin);
        FBeforeDisconnectInstalled = !IsBlank(FScriptEnd);
        if (FADOConnection->Connected()) {
            FADOConnection->Close();
            FConnected = false;
        }
        QStringList lines = SplitLines(FParam);
        DoBeforeAliasReplace(lines);
        QString text;
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        FADOConnection->SetLoginPrompt(false);
        // ADO's Open(user, password): the pair goes to the provider after the string's own keys.
        QString login, password;
        LogonPair(login, password);
        FADOConnection->SetConnectionString(TAdoConnectionString::WithLogon(text, login, password));
        FADOConnection->Open();
        FConnected = true;
        if (FAfterConnectInstalled)
            AfterConnect(FADOConnection);
    } catch (const std::exception& e) {
        RaiseConnectError(e);
    }
}

void TKvConnectionDescriptor::ConnectIBX()
{
    try {
        TIBDatabase* db = GetIBConnection();
        FAfterConnectInstalled = !IsBlank(FScriptBegin);
        FBeforeDisconnectInstalled = !IsBlank(FScriptEnd);
        if (db->Connected()) {
            db->Close();
            FConnected = false;
        }
        QStringList lines = SplitLines(FParam);
        DoBeforeAliasReplace(lines);
        db->SetDatabaseName(lines.join(QStringLiteral("\r\n")).trimmed());
        db->SetLoginPrompt(false);
        QString login, password;
        LogonPair(login, password);
        QStringList params;
        if (!IsBlank(FCharset))
            params << QStringLiteral("lc_ctype=") + FCharset.trimmed();
        params << QStringLiteral("user_name=") + login << QStringLiteral("password=") + password;
        db->Params().SetText(params.join(QStringLiteral("\r\n")));
        db->Open();
        // A new read transaction for every connect, the database's default one.
        auto* tr = new TIBTransaction(db);
        tr->SetDefaultAction(taRollback);
        tr->Params().SetText(QStringLiteral("isc_tpb_read\r\nisc_tpb_read_committed\r\nisc_tpb_rec_version\r\nisc_tpb_nowait"));
        db->SetDefaultTransaction(tr);
        tr->SetDefaultDatabase(db);
        FConnected = true;
        if (FAfterConnectInstalled)
            AfterConnect(db);
    } catch (const std::exception& e) {
        RaiseConnectError(e);
    }
}

void TKvConnectionDescriptor::ConnectTunnel()
{
    FConnected = false;
    FreeTunnel();
    try {
        FTunnel = CreateTunnel();
        if (!FTunnel)
            throw EDatabaseError(KvConnectionMsg::TypeNotSupported);
        FTunnel->Connect();
        FConnected = true;
    } catch (const std::exception& e) {
        RaiseConnectError(e);
    }
}

void TKvConnectionDescriptor::AfterConnect(QObject* Sender)
{
    FConnected = true;
    FConnectionLost = false;
    if (!IsBlank(FScriptBegin))
        RunHandlerScript(Sender, FScriptBegin);
}

void TKvConnectionDescriptor::BeforeDisconnect(QObject* Sender)
{
    if (FConnectionLost)
        return;
    FConnected = false;
    if (IsBlank(FScriptEnd))
        return;
    try {
        RunHandlerScript(Sender, FScriptEnd);
    } catch (const std::exception& e) {
        if (!IsLostNetworkError(e))
            throw;
        FConnectionLost = true;
    }
}

void TKvConnectionDescriptor::RunHandlerScript(QObject* Sender, const QString& AScript)
{
    if (qobject_cast<TADOConnection*>(Sender))
        ExecSQLADO(AScript);
    else if (auto* ib = qobject_cast<TIBDatabase*>(Sender))
        ExecSQLIBX(ib, AScript);
    else
        ExecSQL(AScript);
}

void TKvConnectionDescriptor::ClearConnectionEvent()
{
    FAfterConnectInstalled = false;
    FBeforeDisconnectInstalled = false;
}

// ---- Disconnecting --------------------------------------------------------------------------

void TKvConnectionDescriptor::Disconnect()
{
    if (!FConnected)
        return;
    // A connection that is gone cannot roll back or say goodbye: closing it must not fail.
    auto quietly = [this](const std::function<void()>& f) {
        if (!FConnectionLost) {
            f();
            return;
        }
        try {
            f();
        } catch (const std::exception&) {
        }
    };
    if (FConnectionType == KvConnectionType::BDE) {
        if (FBDEExists) {
            if (TDatabase* db = BDEDatabase()) {
                if (db->Connected()) {
                    if (FBeforeDisconnectInstalled)
                        BeforeDisconnect(db);
                    quietly([db] { db->Close(); });
                }
                // The database object stays for the next connect, which opens it again: the
                // message store, the log, the scripts and the open windows hold it and follow a
                // reconnect only so (freed here, they were left with none until the program
                // started again). It goes with the descriptor.
            }
            if (FTmpParamsSaved) {
                FTmpParamsSaved = false;
                if (Session().IsAlias(FAlias)
                    && Session().GetAliasParams(FAlias).join(QStringLiteral("\r\n")) != FTmpParams)
                    Session().ModifyAlias(FAlias, SplitLines(FTmpParams));
            }
        }
    } else if (FConnectionType == KvConnectionType::ADO) {
        if (FADOConnection->Connected()) {
            if (FBeforeDisconnectInstalled)
                BeforeDisconnect(FADOConnection);
            quietly([this] { FADOConnection->Close(); });
        }
    } else if (FConnectionType == KvConnectionType::IBX) {
        if (FIBConnection && FIBConnection->Connected()) {
            if (TIBTransaction* tr = FIBConnection->DefaultTransaction()) {
                try {
                    if (tr->InTransaction())
                        tr->Rollback();
                } catch (const std::exception&) {
                    if (!FConnectionLost)
                        throw;
                }
            }
            if (FBeforeDisconnectInstalled)
                BeforeDisconnect(FIBConnection);
            quietly([this] { FIBConnection->Close(); });
        }
    }
    if (FTunnel)
        quietly([this] { FTunnel->Disconnect(); });
    FConnected = false;
}

void TKvConnectionDescriptor::Reconnect()
{
    FConnectionLost = true;
    try {
        Disconnect();
    } catch (const std::exception&) {
        // The old connection is given up either way.
    }
    FConnected = false;
    FConnectionLost = false;
    Connect();
}

// ---- Scripts --------------------------------------------------------------------------------

void TKvConnectionDescriptor::BindScriptParams(TParams& AParams)
{
    for (int i = 0; i < AParams.Count(); ++i) {
        TParam& p = AParams.Items(i);
        const QString macro = QLatin1Char('[') + p.Name() + QLatin1Char(']');
        QString value = macro;
        ReplaceText(value);
        if (value == macro)
            p.Clear();
        else
            p.SetAsString(value);
    }
}

void TKvConnectionDescriptor::ExecSQL(const QString& ASQL)
{
    if (FConnectionType == KvConnectionType::BDE)
        ExecSQLBDE(ASQL);
    else if (FConnectionType == KvConnectionType::ADO)
        ExecSQLADO(ASQL);
    else if (FConnectionType == KvConnectionType::IBX)
        ExecSQLIBX(GetIBConnection(), ASQL);
}

void TKvConnectionDescriptor::ExecSQLBDE(const QString& ASQL)
{
    if (!FBDEExists)
        return;
    QString sql = ASQL;
    DoBeforeScriptReplace(sql);
    TQuery query;
    if (TDatabase* db = BDEDatabase())
        query.SetDatabase(db);
    else
        query.SetDatabaseName(FAlias);
    query.SetSQL(sql);
    BindScriptParams(query.Params());
    query.ExecSQL();
}

void TKvConnectionDescriptor::ExecSQLADO(const QString& ASQL)
{
    QString sql = ASQL;
    DoBeforeScriptReplace(sql);
    TADOQuery query;
    query.SetConnection(FADOConnection);
    query.SetSQL(sql);
    BindScriptParams(query.Parameters());
    query.ExecSQL();
}

void TKvConnectionDescriptor::ExecSQLIBX(TIBDatabase* AConnection, const QString& ASQL)
{
    QString sql = ASQL;
    DoBeforeScriptReplace(sql);
    TIBTransaction transaction;
    transaction.Params().SetText(QStringLiteral("concurrency\r\nnowait"));
    transaction.SetDefaultDatabase(AConnection);
    TIBSQL statement;
    statement.SetDatabase(AConnection);
    statement.SetTransaction(&transaction);
    // Whatever stops the script (the server, a parameter) rolls its transaction back.
    TTransactionGuard guard(transaction);
    statement.SQL().SetText(sql);
    statement.Prepare();
    BindScriptParams(statement.Params());
    statement.ExecQuery();
    statement.Close();
    guard.Commit();
}

void TKvConnectionDescriptor::ExecAppScript(const QString& AScript)
{
    if (IsBlank(AScript))
        return;
    try {
        ExecSQL(AScript);
        return;
    } catch (const std::exception& e) {
        if (!IsLostNetworkError(e))
            throw;
        if (!FRestoreConnection)
            return;
    }
    Reconnect();
    ExecSQL(AScript);
}

void TKvConnectionDescriptor::ExecStartScript()
{
    ExecAppScript(FStartAppScript);
}

void TKvConnectionDescriptor::ExecFinishScript()
{
    // The program ends here: the finish script has no later use of the connection to wait for.
    // A connection that a server restart broke is opened anew and the script runs on it, whether
    // or not the connections are restored during work; a script that still cannot run raises, so
    // that the end tells it rather than leaving the user's end unnoted in silence.
    if (IsBlank(FFinishAppScript))
        return;
    try {
        ExecSQL(FFinishAppScript);
        return;
    } catch (const std::exception& e) {
        if (!IsLostNetworkError(e))
            throw;
    }
    Reconnect();
    ExecSQL(FFinishAppScript);
}
