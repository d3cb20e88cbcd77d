#pragma once
// The log database in tables of a Firebird database (ULVO_HISTORY, ULVO_FIELDVALUES,
// ULVO_METHOD_NAMES and the view ULVO_V_EDITING_RESULT; Common/sql/firebird-log.sql creates them),
// reached through the connection alias DBAlias. The first Connect binds the database to the alias
// through OnPrepareConnecton; a failure leaves it unbound and the next Connect tries again.
//
// Reads run in a read-only read-committed transaction, writes in the write transaction (started
// by StartTransaction, or by the first write). While the write transaction is active the reads
// run in it too, so that a load sees what it has written.
#include "Common/KvSpyLogDB.h"

#include <QHash>
#include <functional>

class TDataSource;
class TIBDatabase;
class TIBQuery;
class TIBTransaction;

// The database, its two transactions, one query per statement (created on first use, prepared once
// and kept) and the three master-detail pairs of the history window.
class TdmSpyLogFirebird : public TComponent {
    Q_OBJECT
public:
    explicit TdmSpyLogFirebird(QObject* AOwner = nullptr);

    TIBDatabase* dbSpyLog;
    TIBTransaction* trSpyLogRead;
    TIBTransaction* trSpyLogWrite;
    TDataSource* dsWinRecordHistory;
    TDataSource* dsWinRecordEditValues;
    TDataSource* dsWinRecordDeleted;
    TDataSource* dsWinRecordDeleteValues;
    TDataSource* dsWinSPCallHistory;
    TDataSource* dsWinSPCallHistoryDetail;

    // The query of that name with its SQL text; EKvException for an unknown name.
    TIBQuery* Query(const QString& AName);
    // The same, on the transaction reads use now (the write one while it is active).
    TIBQuery* ReadQuery(const QString& AName);
    // The SQL text of a statement (lines joined by CR LF).
    static QString SqlText(const QString& AName);

private:
    QHash<QString, TIBQuery*> FQueries;
};

class TKvSpyLogDBFirebird : public TKvSpyLogDB {
    Q_OBJECT
public:
    using TPrepareConnection = std::function<void(QObject* Sender, const QString& ADBAlias, TIBDatabase* ADatabase)>;

    explicit TKvSpyLogDBFirebird(QObject* AOwner = nullptr);
    ~TKvSpyLogDBFirebird() override;

    const QString& DBAlias() const { return FDBAlias; }
    void SetDBAlias(const QString& AValue) { FDBAlias = AValue; }
    TdmSpyLogFirebird* DataModule() const { return FDataModule; }
    bool Prepared() const { return FPrepared; }
    // Fills the database's connection parameters from the alias (run by the first Connect).
    TPrepareConnection OnPrepareConnecton;

    TKvSpyLogDBType GetLogDBType() const override { return ldbFirebird; }
    TDataSet* GetWinRecordEditValuesDataSet() override;
    TDataSource* GetWindowAddOrEditHistoryDataSource() override;
    TDataSource* GetWindowRecordEditValuesDataSource() override;
    TDataSet* GetWinRecordDeleteValuesDataSet() override;
    TDataSource* GetWindowDeleteHistoryDataSource() override;
    TDataSource* GetWindowRecordDeleteValuesDataSource() override;
    TDataSet* GetWinSPCallHistoryDetailDataSet() override;
    TDataSource* GetWindowSPCallHistoryDataSource() override;
    TDataSource* GetWindowSPCallHistoryDetailDataSource() override;
    QString GetConnectionString(bool) override { return QString(); }
    void Connect(bool AWriteMode) override;
    void Disconnect() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    void CommitRetaining() override;
    // "Количество полей не совпадает с количеством значений." or "Нет ни одного ключевого поля."
    TDataSet* GetWindowAddOrEditHistory(int ACodeWindow, const QString& AKeyFieldNames,
                                        const QString& AKeyFieldValues) override;
    TDataSet* GetWindowDeleteHistory(int ACodeWindow) override;
    TDataSet* GetWindowSPCallHistory(int ACodeWindow) override;
    KV_SPY_LOG_DB_STORE_OPERATIONS

protected:
    TDataSet* OpenPeriodQuery(const QString& AAll, const QString& AByDate, TDateTime ADateBegin,
                              TDateTime ADateEnd) override;

private:
    TIBQuery* Write(const QString& AName);
    void Exec(const QString& AName);
    TDataSet* OpenMasterDetail(const QString& AMaster, const QString& ADetail, int ACodeWindow);
    // Whether the database holds its texts in code page 1251 (its own character set or that of
    // the connection): a letter the code page lacks goes in as the day file writes it.
    bool HoldsCp1251Only();
    // The texts of the statement's parameters as the store can hold them.
    void FitTexts(TIBQuery* AQuery);
    QString StoreText(const QString& AText);

    QString FDBAlias;
    TdmSpyLogFirebird* FDataModule;
    bool FPrepared = false;
    int FCp1251Only = -1; // not asked yet
};
