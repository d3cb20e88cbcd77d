#pragma once
// The "MS Access" log database: the file "shadow\log.mdb" of the configuration folder, kept as an
// SQLite database and opened through the ADO layer (a Jet connection string on that file). A
// writing connection creates the folder, the file and the tables when they are missing.
#include "Common/KvSpyLogDB.h"

#include <QHash>

class TADOConnection;
class TADOQuery;

// The connection and one query per statement (created on first use and kept).
class TdmSpyLogMSAccess : public TComponent {
    Q_OBJECT
public:
    explicit TdmSpyLogMSAccess(QObject* AOwner = nullptr);

    TADOConnection* Connection() const { return FConnection; }
    // The query of that name with its SQL text; EKvException for an unknown name.
    TADOQuery* Query(const QString& AName);
    // The SQL text of a statement (lines joined by CR LF).
    static QString SqlText(const QString& AName);
    // The statements that create the tables, indexes and the saved query EDITING_RESULT.
    static QStringList CreateTablesSql();

private:
    TADOConnection* FConnection;
    QHash<QString, TADOQuery*> FQueries;
};

class TKvSpyLogDBAccess : public TKvSpyLogDB {
    Q_OBJECT
public:
    explicit TKvSpyLogDBAccess(QObject* AOwner = nullptr);
    ~TKvSpyLogDBAccess() override;

    // The database file relative to RemotePath ("shadow\log.mdb").
    const QString& DBFileName() const { return FDBFileName; }
    void SetDBFileName(const QString& AValue) { FDBFileName = AValue; }
    TdmSpyLogMSAccess* DataModule() const { return FDataModule; }
    // The database file as a path of this workstation.
    QString DatabaseFile() const;
    // Creates the folder, the file, the tables and the saved query when missing.
    void CreateDatabase();

    TKvSpyLogDBType GetLogDBType() const override { return ldbMSAccess; }
    TDataSet* GetWinRecordEditValuesDataSet() override { return nullptr; }
    TDataSource* GetWindowAddOrEditHistoryDataSource() override { return nullptr; }
    TDataSource* GetWindowRecordEditValuesDataSource() override { return nullptr; }
    TDataSet* GetWinRecordDeleteValuesDataSet() override { return nullptr; }
    TDataSource* GetWindowDeleteHistoryDataSource() override { return nullptr; }
    TDataSource* GetWindowRecordDeleteValuesDataSource() override { return nullptr; }
    TDataSet* GetWinSPCallHistoryDetailDataSet() override { return nullptr; }
    TDataSource* GetWindowSPCallHistoryDataSource() override { return nullptr; }
    TDataSource* GetWindowSPCallHistoryDetailDataSource() override { return nullptr; }
    QString GetConnectionString(bool AWriteMode) override;
    void Connect(bool AWriteMode) override;
    void Disconnect() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    TDataSet* GetWindowAddOrEditHistory(int, const QString&, const QString&) override { return nullptr; }
    TDataSet* GetWindowDeleteHistory(int) override { return nullptr; }
    TDataSet* GetWindowSPCallHistory(int) override { return nullptr; }
    KV_SPY_LOG_DB_STORE_OPERATIONS

protected:
    TDataSet* OpenPeriodQuery(const QString& AAll, const QString& AByDate, TDateTime ADateBegin,
                              TDateTime ADateEnd) override;

private:
    void Exec(const QString& AName);

    QString FDBFileName = QStringLiteral("shadow\\log.mdb");
    TdmSpyLogMSAccess* FDataModule;
};
