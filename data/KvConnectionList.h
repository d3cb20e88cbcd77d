#pragma once
// The connections of a configuration: "aliases.ini" section "ALIASES_INFO" read into one
// TKvConnectionDescriptor per entry, looked up by alias (without case), opened with the user's
// login where an entry asks for it, and closed at the end.
//
//   TKvConnectionList list;
//   list.LoadFromFile(configFolder + "aliases.ini", "ALIASES_INFO");
//   list.SetReadyDictFileName(configFolder + "dictionary.ini");
//   list.SetLogin(user); list.SetPassword(password);
//   list.Connect(); list.ExecStartScript();
//   ... list.GetDescriptorByAlias("MAIN") ...
//   list.ExecFinishScript(); list.Disconnect();
#include "data/KvConnectionDescriptor.h"

#include <functional>

#include <QList>
#include <QPointer>
#include <QStringList>

class TKvIniFile;
class TStringList;

// The section the runtime reads.
inline const QString KvAliasesFileName = QStringLiteral("aliases.ini");
inline const QString KvAliasesSection = QStringLiteral("ALIASES_INFO");
inline const QString KvDictionaryFileName = QStringLiteral("dictionary.ini");

class TKvConnectionList : public TComponent {
    Q_OBJECT
public:
    explicit TKvConnectionList(QObject* AOwner = nullptr);
    ~TKvConnectionList() override;

    // ---- Loading ----
    // The file as TKvIniFile, then LoadFromIni. A missing file gives an empty list.
    void LoadFromFile(const QString& AFileName, const QString& ASection = KvAliasesSection);
    // Replaces the whole list by the section. A duplicate alias raises "Алиас с именем %s уже
    // существует": the entries read before it stay.
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    // Writes the section (erased first) with the dictionaries and the registry criteria.
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const;
    void SaveToFile(const QString& AFileName, const QString& ASection = KvAliasesSection) const;
    // Raises what SaveToIni would raise for the list as it stands (a value the settings file
    // cannot hold, a password with a character the scrambler has no code for), writing nothing.
    void CheckCanSave(const QString& ASection = KvAliasesSection) const;

    // Takes ownership; a duplicate alias (without case) raises and the descriptor is freed.
    void AddConnection(TKvConnectionDescriptor* AConnectionDescriptor);
    bool AliasExists(const QString& AAlias) const;
    TKvConnectionDescriptor* GetDescriptorByAlias(const QString& AAlias) const;
    // Sets CurrentConnection to the descriptor of the alias, or null.
    void FindByAlias(const QString& AAlias);
    TKvConnectionDescriptor* CurrentConnection() const { return FCurrentConnection; }

    int Count() const { return FConnectionList.size(); }
    TKvConnectionDescriptor* Descriptors(int Index) const { return FConnectionList.at(Index); }

    // ---- Life ----
    // Connects every descriptor marked Active, in list order; the list becomes Active. A
    // connection that fails is told to the user at once (OnConnectFailure, else the application's
    // error window), stays closed and leaves the others to open; nothing is raised but a cancel.
    void Connect();
    // Closes every connection; a failure is swallowed (that connection's handlers removed) and
    // the loop goes on. A list that was connected (or kept a connection open) then closes every
    // database of the BDE session as well, without freeing them.
    void Disconnect();
    void Reconnect();
    void Clear();
    // The alias's connection whatever its Active flag; an unknown alias does nothing; a failure
    // to open raises.
    void ConnectByAlias(const QString& AAlias);
    void ReconnectByAlias(const QString& AAlias);
    // The start scripts in list order; a failure stops the loop and raises.
    void ExecStartScript();
    // The finish scripts in list order, each on its own: a failure goes to AOnFailure and the
    // loop goes on; without AOnFailure the first failure is raised after the loop.
    void ExecFinishScript(const std::function<void(const std::exception&)>& AOnFailure = {});
    bool Active() const { return FActive; }

    // ---- Settings handed to every descriptor ----
    const QString& Login() const { return FLogin; }
    void SetLogin(const QString& Value) { FLogin = Value; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& Value) { FPassword = Value; }
    void SharedLogon(QObject* Sender, QString& ALogin, QString& APassword) const;
    const QString& ReadyDictFileName() const { return FReadyDictFileName; }
    void SetReadyDictFileName(const QString& Value);
    TKvEnvironment* Environment() const { return FEnvironment; }
    void SetEnvironment(TKvEnvironment* Value);
    bool RestoreConnections() const { return FRestoreConnections; }
    void SetRestoreConnections(bool Value);
    // Kept for the configuration; every list uses the process's one BDE alias registry.
    bool SeparatedSession() const { return FSeparatedSession; }
    void SetSeparatedSession(bool Value);
    bool BDEExists() const { return FBDEExists; }
    void SetBDEExists(bool Value);
    TSession* BDESession() const;

    // Macro names offered in connection texts, with their descriptions.
    void AddVariable(const QString& AVarName, const QString& AVarCaption);
    void ClearVariable();
    const QStringList& VarValues() const { return FVarValues; }
    const QStringList& VarCaptions() const { return FVarCaptions; }
    const QStringList& SQLDialects() const { return FSQLDialects; }

    // Registry criteria for COM data providers (used by the configuration program).
    QString FindRegKey = QStringLiteral("ProgID");
    QString FindRegName;
    QString FindRegValue = QStringLiteral("provider");

    // One line per descriptor: "alias | type | parameter". Null does nothing.
    void FillConnectionList(TStringList* AList) const;
    // The aliases of the descriptors of exactly that type. Null does nothing.
    void GetConnectionAliases(TStringList* AList, const QString& AConnectionType) const;
    QStringList GetConnectionAliases(const QString& AConnectionType) const;

    // Handed to every descriptor when it is added.
    TOnScriptReplace OnScriptReplace;
    TOnScriptReplace OnScriptValueReplace;
    TBeforeAliasReplaceEvent OnBeforeAliasReplace;
    // Tells the user of a connection of Connect that did not open.
    std::function<void(TKvConnectionDescriptor*, const std::exception&)> OnConnectFailure;

private:
    void HandOver(TKvConnectionDescriptor* ADescriptor);

    QList<TKvConnectionDescriptor*> FConnectionList;
    bool FBDEExists = true;
    bool FActive = false;
    QString FPassword;
    QString FLogin;
    bool FSeparatedSession = false;
    QPointer<TKvConnectionDescriptor> FCurrentConnection;
    QString FReadyDictFileName;
    QPointer<TKvEnvironment> FEnvironment;
    QStringList FVarValues;
    QStringList FVarCaptions;
    bool FRestoreConnections = true;
    QStringList FSQLDialects;
};
