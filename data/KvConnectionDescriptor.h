#pragma once
// One connection of "aliases.ini": its alias, type, login, parameter, character set, SQL
// dialect, four scripts and SQL dictionary; it opens its database through BDE, ADO or IBX (or a
// tunnel), runs its scripts and hands out its connection object.
//
// Opening never raises: a failure goes to the program's exception handler and the connection
// stays closed. Scripts raise to the caller, except a lost network (see ExecStartScript).
#include "framework/core/Component.h"

#include "Common/KvEnvironment.h"
#include "framework/db/bde/Database.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TADOConnection;
class TDatabase;
class TIBDatabase;
class TIBTransaction;
class TKvCDSCustomTunnel;
class TKvConnectionDescriptor;
class TKvEnvironment;
class TKvSQLDictionary;
class TSession;
class TParams;

enum TAuthorizationType { atSharedName = 0, atUserName = 1 };
// "Под общим именем", "Под именем пользователя".
QString AuthorizationTypeCaption(TAuthorizationType AType);

// The connection types as stored in "TYPE_%d" (compared with case).
namespace KvConnectionType {
inline const QString BDE = QStringLiteral("BDE");
inline const QString ADO = QStringLiteral("ADO");
inline const QString IBX = QStringLiteral("IBX");
inline const QString CORVEX = QStringLiteral("CORVEX");
inline const QString MINIWEB = QStringLiteral("MINIWEB");
inline const QString C1C83 = QStringLiteral("1C8.3");
// An older name of MINIWEB, read as MINIWEB.
inline const QString WEBSERVICE = QStringLiteral("WEBSERVICE");
// In the order the configuration program offers them.
QStringList All();
} // namespace KvConnectionType

namespace KvConnectionMsg {
inline const QString NoBDE = QStringLiteral("Не установлен BDE");
inline const QString AliasNotFound = QStringLiteral("Не найден алиас %1");
inline const QString TypeNotSupported = QStringLiteral("Данный тип подключения не поддерживается");
inline const QString AliasExists = QStringLiteral("Алиас с именем %1 уже существует");
// The text of a database error that means the network to the server is gone.
inline const QString LostNetwork = QStringLiteral("Unable to complete network request to host");
} // namespace KvConnectionMsg

using TOnScriptReplace = std::function<void(QObject* Sender, QString& AScript)>;
using TBeforeAliasReplaceEvent = std::function<void(QObject* Sender, const QString& AAlias, QStringList& AParams)>;
using TKvOnSharedLogon = std::function<void(QObject* Sender, QString& ALogin, QString& APassword)>;

// The abstract connection.
class TKvCustomConnectionDescriptor : public TComponent {
    Q_OBJECT
public:
    explicit TKvCustomConnectionDescriptor(QObject* AOwner = nullptr) : TComponent(AOwner) {}
    ~TKvCustomConnectionDescriptor() override;

    bool Connected() const { return FConnected; }
    // The tunnel of a tunnel type while connected (owned); null otherwise.
    TKvCDSCustomTunnel* Tunnel() const { return FTunnel; }

    virtual void Connect() = 0;
    virtual void Disconnect() = 0;

protected:
    void FreeTunnel();

    bool FConnected = false;
    TKvCDSCustomTunnel* FTunnel = nullptr;
};

class TKvConnectionDescriptor : public TKvCustomConnectionDescriptor {
    Q_OBJECT
public:
    // Makes the tunnel of a connection type; registered by the tunnel layer.
    using TTunnelFactory = std::function<TKvCDSCustomTunnel*(TKvConnectionDescriptor* AConnection)>;
    static void RegisterTunnelType(const QString& AConnectionType, TTunnelFactory AFactory);
    static void UnregisterTunnelType(const QString& AConnectionType);
    static bool TunnelTypeRegistered(const QString& AConnectionType);

    explicit TKvConnectionDescriptor(QObject* AOwner = nullptr);
    ~TKvConnectionDescriptor() override;

    // ---- Settings ("aliases.ini") ----
    bool ConnectionLost() const { return FConnectionLost; }
    bool BDEExists() const { return FBDEExists; }
    void SetBDEExists(bool AValue) { FBDEExists = AValue; }
    bool Active() const { return FActive; }
    void SetActive(bool AValue) { FActive = AValue; }
    const QString& Alias() const { return FAlias; }
    void SetAlias(const QString& AValue);
    const QString& ConnectionType() const { return FConnectionType; }
    // A change of type unprepares first; "WEBSERVICE" is stored as "MINIWEB".
    void SetConnectionType(const QString& AValue);
    const QString& Login() const { return FLogin; }
    void SetLogin(const QString& AValue) { FLogin = AValue; }
    // In clear in memory; never shown or put into an error text.
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& AValue) { FPassword = AValue; }
    const QString& Param() const { return FParam; }
    // Every "http://" prefix (any case) is removed; "https://" stays for the web tunnel.
    void SetParam(const QString& AValue);
    const QString& Project() const { return FProject; }
    void SetProject(const QString& AValue) { FProject = AValue; }
    const QString& Charset() const { return FCharset; }
    void SetCharset(const QString& AValue) { FCharset = AValue; }
    TAuthorizationType AuthType() const { return FAuthType; }
    void SetAuthType(TAuthorizationType AValue) { FAuthType = AValue; }
    QString AuthTypeStr() const { return AuthorizationTypeCaption(FAuthType); }
    const QString& ScriptBegin() const { return FScriptBegin; }
    void SetScriptBegin(const QString& AValue) { FScriptBegin = AValue; }
    const QString& ScriptEnd() const { return FScriptEnd; }
    void SetScriptEnd(const QString& AValue) { FScriptEnd = AValue; }
    const QString& StartAppScript() const { return FStartAppScript; }
    void SetStartAppScript(const QString& AValue) { FStartAppScript = AValue; }
    const QString& FinishAppScript() const { return FFinishAppScript; }
    void SetFinishAppScript(const QString& AValue) { FFinishAppScript = AValue; }
    const QString& SQLDialect() const { return FSQLDialect; }
    void SetSQLDialect(const QString& AValue) { FSQLDialect = AValue; }
    bool AutoCreateDatabase() const { return FAutoCreateDatabase; }
    void SetAutoCreateDatabase(bool AValue) { FAutoCreateDatabase = AValue; }
    bool Prepared() const { return FPrepared; }
    const QString& TmpParams() const { return FTmpParams; }

    // ---- Set by the list ----
    TKvSQLDictionary* Dictionary() const { return FDictionary; }
    QString ReadyDictFileName() const;
    void SetReadyDictFileName(const QString& AValue);
    // Every descriptor uses the process's BDE session (the alias registry).
    TSession* BDESession() const;
    bool SeparatedSession() const { return FSeparatedSession; }
    void SetSeparatedSession(bool AValue) { FSeparatedSession = AValue; }
    bool RestoreConnection() const { return FRestoreConnection; }
    void SetRestoreConnection(bool AValue) { FRestoreConnection = AValue; }
    TKvEnvironment* Environment() const { return FEnvironment; }
    void SetEnvironment(TKvEnvironment* AValue) { FEnvironment = AValue; }
    // Macros of a script text (the SQL value rules are the handler's to apply).
    TOnScriptReplace OnScriptReplace;
    // Macros of a value that is bound or used as a connection setting ("[P]" of a script
    // parameter ":P", BDE alias parameters); OnScriptReplace when not set.
    TOnScriptReplace OnScriptValueReplace;
    TKvOnSharedLogon OnSharedLogon;
    TBeforeAliasReplaceEvent OnBeforeAliasReplace;

    // ---- Connection objects ----
    // By type: "BDE" the session's database of the alias (null when there is none), "ADO" the
    // ADOConnection, "IBX" the IBConnection (made on first use), any other type null.
    QObject* GetConnection();
    TADOConnection* ADOConnection() const { return FADOConnection; }
    TIBDatabase* GetIBConnection();
    TIBDatabase* IBConnection() const { return FIBConnection; }
    // The BDE database of the alias when it exists.
    TDatabase* BDEDatabase() const;
    // Copies the Firebird settings into another database: DatabaseName = Param trimmed,
    // "lc_ctype" (when set), "user_name" and "password" = this connection's own login.
    void SetIBDatabaseParameters(TIBDatabase* AConnection) const;
    bool IsServerType() const;
    // A new tunnel for a tunnel type (registered factory), null for any other type.
    TKvCDSCustomTunnel* CreateTunnel();

    // ---- Life ----
    void Prepare();
    void UnPrepare();
    // Opens the connection; a failure raises (the password masked) and leaves it closed.
    void Connect() override;
    void Disconnect() override;
    // Closes without the end script and opens again; a failure to open raises.
    void Reconnect();
    // Runs one statement on the connection (after the script macros are replaced). Parameters
    // ":P" of the statement get the environment value of "[P]", Null when there is none.
    void ExecSQL(const QString& ASQL);
    // The start (finish) script. A lost network reconnects and runs it once more when
    // RestoreConnection is set (a second failure raises), and is ignored otherwise.
    void ExecStartScript();
    void ExecFinishScript();
    // The handlers the descriptor runs when its connection opens and before it closes.
    void AfterConnect(QObject* Sender);
    void BeforeDisconnect(QObject* Sender);
    void ClearConnectionEvent();

    // ---- Replacement hooks ----
    // Each line through the environment's variables, then OnBeforeAliasReplace.
    void DoBeforeAliasReplace(QStringList& AParams);
    // A script: environment variables by the SQL value rules, then OnScriptReplace.
    void DoBeforeScriptReplace(QString& AScript);
    void DoSharedLogon(QString& ALogin, QString& APassword);
    void BDEAliasParamReplace();

    // True for a database error of a lost network.
    static bool IsLostNetworkError(const std::exception& E);

private:
    void ConnectBDE();
    void ConnectADO();
    void ConnectIBX();
    void ConnectTunnel();
    void ExecSQLBDE(const QString& ASQL);
    void ExecSQLADO(const QString& ASQL);
    void ExecSQLIBX(TIBDatabase* AConnection, const QString& ASQL);
    void RunHandlerScript(QObject* Sender, const QString& AScript);
    void ExecAppScript(const QString& AScript);
    // The login pair the library gets, by AuthType.
    void LogonPair(QString& ALogin, QString& APassword);
    // Every parameter of AParams: the environment value of "[name]", or Null.
    void BindScriptParams(TParams& AParams);
    // Raises a connect failure to the caller, the password masked; a cancel stays a cancel.
    [[noreturn]] void RaiseConnectError(const std::exception& E);
    [[noreturn]] void RaiseConnectError(const QString& AMessage);
    QString MaskPassword(const QString& AText) const;
    // Plain replacement of a text (no SQL rules) through the environment and OnScriptReplace.
    void ReplaceText(QString& AText);

    bool FConnectionLost = false;
    bool FBDEExists = true;
    bool FActive = false;
    QString FAlias;
    QString FConnectionType;
    QString FLogin;
    QString FPassword;
    QString FParam;
    QString FProject;
    QString FCharset;
    TAuthorizationType FAuthType = atSharedName;
    QString FScriptBegin;
    QString FScriptEnd;
    QString FStartAppScript;
    QString FFinishAppScript;
    TADOConnection* FADOConnection = nullptr;
    TIBDatabase* FIBConnection = nullptr;
    TKvSQLDictionary* FDictionary = nullptr;
    QString FTmpParams;
    bool FTmpParamsSaved = false;
    QString FSQLDialect;
    bool FSeparatedSession = false;
    bool FRestoreConnection = true;
    QPointer<TKvEnvironment> FEnvironment;
    bool FAutoCreateDatabase = false;
    bool FPrepared = false;
    // The handlers are installed on the connection object while these are set.
    bool FAfterConnectInstalled = false;
    bool FBeforeDisconnectInstalled = false;
    // The BDE database in use; owned when this descriptor made it.
    QPointer<TDatabase> FBDEDatabase;
    bool FBDEDatabaseOwned = false;
};
