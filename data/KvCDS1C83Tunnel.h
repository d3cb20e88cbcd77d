#pragma once
// TKvCDS1C83Tunnel: the tunnel of a "1C8.3" connection. It offers the catalogs and documents of
// a 1C:Enterprise infobase as tables, turns a 1C query into field definitions and fills a
// client data set from the query's result. It only reads: changes are never sent, and posting
// a record of such a data set is refused (see ChangeTableData): a post taken without a word would
// look saved to the user while the change lives only in memory and is gone at the next load.
//
// The infobase is reached through a connector (the "V83.ComConnector" automation server on
// Windows). The connector is an interface here; a program that has one installs its factory with
// SetConnectorFactory. Without one, Connect raises that the connector is not available.
#include "data/KvCDSTunnel.h"
#include "framework/db/FieldDefs.h"

#include <QVariant>
#include <functional>
#include <memory>

// One column of a query result: its name, width and possible value types (opaque values whose
// text names come from the connection's String).
struct TKv1CColumn {
    QString Name;
    int Width = 0;
    QVariantList Types;
};

class IKv1CSelection {
public:
    virtual ~IKv1CSelection() = default;
    virtual bool Next() = 0;                // false at the end
    virtual QVariant Get(int AIndex) = 0;   // the value of column AIndex of the current row
};

class IKv1CQueryResult {
public:
    virtual ~IKv1CQueryResult() = default;
    virtual int ColumnCount() = 0;
    virtual TKv1CColumn Column(int AIndex) = 0;
    virtual std::shared_ptr<IKv1CSelection> Select() = 0;
};

class IKv1CQuery {
public:
    virtual ~IKv1CQuery() = default;
    virtual void SetText(const QString& AText) = 0;
    virtual std::shared_ptr<IKv1CQueryResult> Execute() = 0;
};

class IKv1CConnection {
public:
    virtual ~IKv1CConnection() = default;
    // Metadata: the names of the catalogs and documents in their collections' order, and the
    // attribute names of the object of a full name ("Справочник.Товары"); false when none.
    virtual QStringList CatalogNames() = 0;
    virtual QStringList DocumentNames() = 0;
    virtual bool FindAttributes(const QString& AFullName, QStringList& AAttributes) = 0;
    virtual std::shared_ptr<IKv1CQuery> NewQuery() = 0;      // NewObject("Query")
    virtual QString String(const QVariant& AValue) = 0;      // text of a value or type
    virtual QString XMLString(const QVariant& AValue) = 0;   // XML text form of a value
};

class IKv1CConnector {
public:
    virtual ~IKv1CConnector() = default;
    // Raises with the connector's message when the infobase cannot be opened.
    virtual std::shared_ptr<IKv1CConnection> Connect(const QString& AConnectionString) = 0;
};

using TKv1CConnectorFactory = std::function<std::unique_ptr<IKv1CConnector>()>;

class TKvCDS1C83Tunnel : public TKvCDSTunnel {
    Q_OBJECT
public:
    explicit TKvCDS1C83Tunnel(QObject* AOwner = nullptr);
    ~TKvCDS1C83Tunnel() override;

    // The factory every new tunnel takes its connector from; empty: no connector on this system.
    static void SetConnectorFactory(TKv1CConnectorFactory AFactory);
    static bool ConnectorAvailable();
    // "Компонента V83.ComConnector для подключения к 1С:Предприятию 8.3 недоступна в этой системе"
    static const QString& ConnectorMissingMessage();

    // File="folder";Usr="login";Pwd="password", each value's quotes doubled.
    QString ConnectionString() const;
    // A column name of 29 characters or more becomes its first 28, "_" and its number (from 1).
    static QString FieldNameOf(const QString& AColumnName, int ANumber);
    // The field type of a type name; ftUnknown for "Null" (the next type decides).
    static TFieldType FieldTypeOf(const QString& ATypeName);

    // Records are never sent: raises "Данные 1С:Предприятия доступны только для чтения".
    void ChangeTableData(TClientDataSet* ADataSet, const QString& ATableName, const QString& ACommand) override;
    bool GetConnected() override { return FConn != nullptr; }
    void Connect() override;
    void Disconnect() override;
    void GetTableNames(TStringList* AList) override;
    void GetFieldNames(const QString& ATableName, TStringList* AList) override;
    void InitTable(TClientDataSet* ADataSet, const QString& ATableName) override;
    void InitQuery(TClientDataSet* ADataSet, const QString& ASql) override;
    void LoadTableData(TClientDataSet* ADataSet, const QString& ATableName) override;
    void LoadQueryData(TClientDataSet* ADataSet, const QString& ASql) override;

private:
    IKv1CConnection& Conn();
    void RunQuery(const QString& ASql);
    void ReleaseQuery();

    std::unique_ptr<IKv1CConnector> FApp;
    std::shared_ptr<IKv1CConnection> FConn;
    std::shared_ptr<IKv1CQuery> FQuery;
    std::shared_ptr<IKv1CQueryResult> FQueryResult;
    std::shared_ptr<IKv1CSelection> FCursor;
    bool FFiltered = false;
};
