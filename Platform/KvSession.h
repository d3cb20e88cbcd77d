#pragma once
// TKvSession: the runtime's working state without widgets, held by the main window. It owns the
// environment (the variables of "envvar.ini", the shared values of "envval.ini" and the
// workstation's own values), the configured scripts ("metascript.ini") and the connections
// ("aliases.ini"); it loads them at start-up, answers the windows' questions about variables and
// connections, and saves at exit: the workstation's values always, the configuration's shared
// files only for an administrator who holds the configuration's lock, and only what changed here.
//
//   TKvSession session;               // over gUlvoApp, after the login
//   session.PrepareEnvironment();
//   session.LoadMetaScript();
//   session.PrepareAliases();          // connect, run the start scripts
//   session.OpenConfigForAdmin();      // an administrator: the lock and the files as loaded
//   ...
//   session.SaveOnExit();
//   session.CloseConnections();        // finish scripts, disconnect
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class IKvScriptEnvironment;
class TKvConnectionList;
class TKvUlvoSecurity;
class TKvEnvironment;
class TKvMetaScript;
class TKvMetaSource;

// The running application's configuration as the session and the main window reach it.
namespace KvSessionConfig {
TKvUlvoSecurity* Security();
bool AllowAdmin();
QString RemotePath();
// A file of the configuration folder, its name found without regard to case.
QString ConfigFile(const QString& AName);
} // namespace KvSessionConfig

class TKvSession : public QObject {
    Q_OBJECT
public:
    explicit TKvSession(QObject* AParent = nullptr);
    ~TKvSession() override;

    TKvEnvironment* Environment() const { return FEnvironment; }
    TKvConnectionList* Connector() const { return FConnector; }
    TKvMetaScript* MetaScript() const { return FMetaScript; }
    // The environment as the configured scripts see it.
    IKvScriptEnvironment* ScriptEnvironment() const { return FScriptEnvironment.get(); }

    // ---- Start-up, in this order ----
    // The variables and lists of the configuration, the shared and the workstation's values; an
    // administrator may edit the lists.
    void PrepareEnvironment();
    // The configured scripts of "metascript.ini".
    void LoadMetaScript();
    // The "-server_name ALIAS=SERVER" switches of AArguments (a program's arguments, the program
    // first) set the server of the workstation's aliases; an alias it does not know is left alone.
    void ChangeBDEServerName(const QStringList& AArguments);
    // The switches of the program's arguments, then "aliases.ini": connects and runs the start
    // scripts (a start-script failure raises). A connection that does not open raises once all
    // were tried; until EndStart the windows of the start do not try it again (the start tells
    // its failure, once).
    void PrepareAliases();
    void EndStart();
    // An administrator's start: takes the configuration's lock (the holder's name, when another
    // has it, goes to gFileOwnerName) and keeps the image of the shared files as loaded.
    void OpenConfigForAdmin();
    // True while this process holds the lock of the configuration folder.
    bool HoldsConfigLock() const;

    // ---- Services ----
    // A variable's value for the windows: "USERCAPTION", "USERROLES", "HOST" first, then the
    // environment (the working period's "DATEBEGIN"/"DATEEND" are the main window's).
    QString EnvironmentVariable(const QString& AVariable) const;
    QString ReplaceInsideVariables(const QString& AText) const;
    // Hands the alias's connection to AMetaSource (when given), connects it and, for an IBX
    // source, starts its transaction on that database. A failure to connect raises; a connection
    // that failed at the start raises EAlreadyShown while the start goes on.
    void OrganizeConnection(TKvMetaSource* AMetaSource, const QString& ADatabaseName);
    void OrganizeReconnection(const QString& ADatabaseName);
    void RestartConnections();

    // ---- Exit ----
    // The workstation's values of the environment; an administrator holding the lock also writes
    // "metascript.ini", "envval.ini" and the lists of "envvar.ini", each only when it changed
    // since start-up, so that another workstation's save made meanwhile is not undone.
    void SaveOnExit();
    // The finish scripts, then every connection closed.
    void CloseConnections();

private:
    // The configuration's shared files an administrator's exit may write, as settings images.
    struct TConfigImages {
        QString MetaScript, EnvValues, EnvLists;
    };
    TConfigImages CurrentConfigImages() const;

    TKvEnvironment* FEnvironment = nullptr;
    TKvMetaScript* FMetaScript = nullptr;
    TKvConnectionList* FConnector = nullptr;
    std::unique_ptr<IKvScriptEnvironment> FScriptEnvironment;
    TConfigImages FLoadedImages;
    // The workstation's environment values as the exit would write them, taken when the
    // environment was loaded: values nobody changed are not written back.
    QString LocalEnvironmentImage() const;
    QString FLoadedLocalEnvironment;
    // The aliases (upper case) whose connection failed at the start, until the start ends.
    QSet<QString> FStartFailures;
};
