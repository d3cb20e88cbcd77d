#pragma once
// The tunnel contract: a connection that reaches no database library but talks to a remote
// service and fills client data sets ("MINIWEB", "1C8.3"). Concrete tunnels register a factory
// for their connection type with TKvConnectionDescriptor::RegisterTunnelType.
#include "framework/core/Component.h"

#include <QString>

class TClientDataSet;
class TStringList;

class TKvCDSCustomTunnel : public TComponent {
    Q_OBJECT
public:
    explicit TKvCDSCustomTunnel(QObject* AOwner = nullptr) : TComponent(AOwner) {}

    // The virtual database the next call is for; set by the database before every call.
    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& AValue) { FDatabaseName = AValue; }
    bool Connected() { return GetConnected(); }

    // The current record of ADataSet goes to the service as ACommand ("insert", "update",
    // "delete") on ATableName; a failure raises.
    virtual void ChangeTableData(TClientDataSet* ADataSet, const QString& ATableName, const QString& ACommand) = 0;
    virtual bool GetConnected() = 0;
    virtual QString GetDatabaseName() const { return FDatabaseName; }
    // Opens with the settings of its connection; a failure raises.
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void GetTableNames(TStringList* AList) = 0;
    virtual void GetFieldNames(const QString& ATableName, TStringList* AList) = 0;
    virtual void InitTable(TClientDataSet* ADataSet, const QString& ATableName) = 0;
    virtual void InitQuery(TClientDataSet* ADataSet, const QString& ASql) = 0;
    virtual void LoadTableData(TClientDataSet* ADataSet, const QString& ATableName) = 0;
    virtual void LoadQueryData(TClientDataSet* ADataSet, const QString& ASql) = 0;

    void InsertTableData(TClientDataSet* ADataSet, const QString& ATableName)
    {
        ChangeTableData(ADataSet, ATableName, QStringLiteral("insert"));
    }
    void UpdateTableData(TClientDataSet* ADataSet, const QString& ATableName)
    {
        ChangeTableData(ADataSet, ATableName, QStringLiteral("update"));
    }
    void DeleteTableData(TClientDataSet* ADataSet, const QString& ATableName)
    {
        ChangeTableData(ADataSet, ATableName, QStringLiteral("delete"));
    }

private:
    QString FDatabaseName;
};
