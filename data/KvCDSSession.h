#pragma once
// Client-dataset sessions and their virtual databases.
//
// A TKvCDSDatabase is a named virtual database. In local mode it holds client data sets in
// memory; in server mode its tables and queries are served by the tunnel of its connection
// (descriptor), or by a tunnel set directly. Every call that reaches the tunnel first sets the
// tunnel's DatabaseName to the database's name. Databases live in sessions (TKvCDSSession); the
// default session "DefaultSession" and the list of all sessions live for the whole run.
#include "framework/core/Component.h"

#include <QList>
#include <QPointer>
#include <functional>

class TClientDataSet;
class TKvCDSCustomTunnel;
class TKvCDSDatabase;
class TKvCDSSession;
class TStringList;

enum TKvCashFileFormat { cffXML, cffTXT };
enum TKvCDSMode { cdsLocal, cdsServer };

using TKvCDSProgressEvent = std::function<void(const QString& AMessage, int ACurrent, int AMax)>;
using TKvConnectionAliasChangeEvent = std::function<void(const QString& AAlias, QObject* ADatabase)>;

namespace KvCDSMsg {
inline const QString DatabaseExists = QStringLiteral("База данных с именем %1 уже существует");
inline const QString DatabaseNotFound = QStringLiteral("База данных с именем %1 не найдена");
inline const QString TableNotFound = QStringLiteral("Таблица с именем %1 не найдена");
inline const QString NoSequence = QStringLiteral("Для технологии CDS переключатель NEXTSEQVAL не поддерживается");
// A server-mode database whose connection has no open tunnel.
inline const QString NoTunnel = QStringLiteral("Нет соединения с сервером для базы данных %1");
} // namespace KvCDSMsg

// Every session of the run.
class TKvCDSSessionList : public QObject {
    Q_OBJECT
public:
    explicit TKvCDSSessionList(QObject* AOwner = nullptr) : QObject(AOwner) {}

    int Count() const { return FItems.size(); }
    TKvCDSSession* GetItems(int AIndex) const;
    void Add(TKvCDSSession* ASession);
    int IndexOfName(const QString& ASessionName) const;
    // Exact name; null when none (an empty name finds nothing).
    TKvCDSSession* GetSessionByName(const QString& ASessionName) const;
    // A new session without owner under that name.
    TKvCDSSession* OpenSession(const QString& ASessionName);

private:
    QList<QPointer<TKvCDSSession>> FItems;
};

TKvCDSSessionList* CDSSessions();
// The default session, "DefaultSession".
TKvCDSSession* CDSSession();

class TKvCDSSession : public TComponent {
    Q_OBJECT
public:
    explicit TKvCDSSession(QObject* AOwner = nullptr);
    ~TKvCDSSession() override;

    const QString& SessionName() const { return FSessionName; }
    void SetSessionName(const QString& AValue) { FSessionName = AValue; }
    // A TKvConnectionList when set: a database's alias change takes that list's descriptor.
    QObject* ConnectionList() const { return FConnectionList; }
    void SetConnectionList(QObject* AValue) { FConnectionList = AValue; }
    QObject* MetaSourceList() const { return FMetaSourceList; }
    void SetMetaSourceList(QObject* AValue) { FMetaSourceList = AValue; }
    quint32 DatabaseID() const { return FDatabaseID; }

    // "База данных с именем %1 уже существует" for a name the session holds (names with case).
    TKvCDSDatabase* CreateDatabase(const QString& ADatabaseName);
    bool DatabaseExists(const QString& ADatabaseName) const;
    TKvCDSDatabase* GetDatabaseByName(const QString& ADatabaseName) const;
    TKvCDSDatabase* DatabaseByName(const QString& AName) const { return GetDatabaseByName(AName); }
    TKvCDSDatabase* GetDatabase(int AIndex) const;
    TKvCDSDatabase* Databases(int AIndex) const { return GetDatabase(AIndex); }
    int DatabaseCount() const { return FDBList.size(); }
    void GetDatabaseNames(TStringList* AList) const;

    // The database a tunnel connection keeps under its alias (AutoCreateDatabase). Prepare: the
    // session's database of the alias when it belongs to ADescriptor (null when another one owns
    // it), else a new one; it takes the alias as name and connection alias, server mode and
    // AutoCreateDatabase. Release frees it when it belongs to ADescriptor and was made so.
    // Rename moves it to a new alias.
    TKvCDSDatabase* PrepareConnectionDatabase(const QString& AAlias, QObject* ADescriptor);
    void ReleaseConnectionDatabase(const QString& AAlias, QObject* ADescriptor);
    void RenameConnectionDatabase(const QString& AOldAlias, const QString& ANewAlias, QObject* ADescriptor);

    // Hook for the connection model: finds the descriptor of an alias in a connection list.
    using TDescriptorLookup = std::function<QObject*(QObject* AConnectionList, const QString& AAlias)>;
    static void SetDescriptorLookup(TDescriptorLookup ALookup);

private:
    void DatabaseAliasChanged(const QString& AAlias, QObject* ADatabase);

    QList<QPointer<TKvCDSDatabase>> FDBList;
    QPointer<QObject> FMetaSourceList;
    quint32 FDatabaseID = 1;
    QPointer<QObject> FConnectionList;
    QString FSessionName;
};

class TKvCDSDatabase : public TComponent {
    Q_OBJECT
public:
    explicit TKvCDSDatabase(QObject* AOwner = nullptr);
    ~TKvCDSDatabase() override;

    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& AValue) { FDatabaseName = AValue; }
    TKvCashFileFormat FileFormat() const { return FFileFormat; }
    void SetFileFormat(TKvCashFileFormat AValue) { FFileFormat = AValue; }
    QString FileFormatText() const;
    void SetFileFormatText(const QString& AValue); // "TXT"; anything else is XML
    TKvCDSMode Mode() const { return FMode; }
    void SetMode(TKvCDSMode AValue) { FMode = AValue; }
    QString ModeText() const;
    void SetModeText(const QString& AValue); // "local" / "server" without case; others ignored
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }
    quint32 TableID() const { return FTableID; }
    quint32 DatabaseID() const { return FDatabaseID; }
    void SetDatabaseID(quint32 AValue) { FDatabaseID = AValue; }
    QObject* MetaSourceList() const { return FMetaSourceList; }
    void SetMetaSourceList(QObject* AValue) { FMetaSourceList = AValue; }
    bool AutoCreateDatabase() const { return FAutoCreateDatabase; }
    void SetAutoCreateDatabase(bool AValue) { FAutoCreateDatabase = AValue; }

    const QString& ConnectionAlias() const { return FConnectionAlias; }
    // A different value fires OnConnectionAliasChange.
    void SetConnectionAlias(const QString& AValue);
    // The connection (a TKvCustomConnectionDescriptor) whose tunnel serves server mode.
    QObject* ConnectionDescriptor() const { return FConnectionDescriptor; }
    void SetConnectionDescriptor(QObject* AValue) { FConnectionDescriptor = AValue; }
    // A tunnel that serves server mode directly (not owned); it takes precedence.
    TKvCDSCustomTunnel* Tunnel() const;
    void SetTunnel(TKvCDSCustomTunnel* AValue);

    // Hooks for the connection model: the open tunnel of a descriptor (null when none) and the
    // connect of a descriptor.
    struct TDescriptorAccess {
        std::function<TKvCDSCustomTunnel*(QObject* ADescriptor)> Tunnel;
        std::function<bool(QObject* ADescriptor)> Connected;
        std::function<void(QObject* ADescriptor)> Connect;
    };
    static void SetDescriptorAccess(const TDescriptorAccess& AAccess);

    // Local datasets.
    int GetCount() const { return FDatasetList.size(); }
    TClientDataSet* GetClientDataSet(int AIndex) const;
    QString GetNameByIndex(int AIndex) const;
    // Adds a data set under a name (local mode); the database does not own it.
    void AddDataSet(const QString& AName, TClientDataSet* ADataSet);
    // Without case; "Таблица с именем %1 не найдена".
    TClientDataSet* GetDataSetByName(const QString& ADataSetName) const;

    // Mode-dependent operations.
    void GetTableNames(TStringList* AList);
    void GetFieldNames(const QString& ATableName, TStringList* AList);
    void InitTable(TClientDataSet* ADataSet, const QString& ATableName);
    void InitQuery(TClientDataSet* ADataSet, const QString& ASql);
    void LoadTableData(TClientDataSet* ADataSet, const QString& ATableName);
    void LoadQueryData(TClientDataSet* ADataSet, const QString& ASql);
    void InsertTableData(TClientDataSet* ADataSet, const QString& ATableName);
    void UpdateTableData(TClientDataSet* ADataSet, const QString& ATableName);
    void DeleteTableData(TClientDataSet* ADataSet, const QString& ATableName);

    TKvCDSProgressEvent OnProgress;
    TKvConnectionAliasChangeEvent OnConnectionAliasChange;

private:
    // The tunnel for a call, its DatabaseName set; AConnect: connect the descriptor first when
    // it is not. ARequired: raise when there is none.
    TKvCDSCustomTunnel* CallTunnel(bool AConnect, bool ARequired);
    void DoDeleting(int AIndex);

    QStringList FNameList;
    QList<QPointer<TClientDataSet>> FDatasetList;
    QPointer<QObject> FMetaSourceList;
    QString FDatabaseName = QStringLiteral("ClientDatabase");
    TKvCashFileFormat FFileFormat = cffXML;
    bool FEnabled = true;
    quint32 FTableID = 1;
    quint32 FDatabaseID = 0;
    TKvCDSMode FMode = cdsLocal;
    QString FConnectionAlias;
    QPointer<QObject> FConnectionDescriptor;
    QPointer<TKvCDSCustomTunnel> FTunnel;
    bool FAutoCreateDatabase = false;
};
