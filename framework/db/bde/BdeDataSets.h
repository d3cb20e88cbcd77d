#pragma once
// The BDE data sets: TQuery, TTable and TStoredProc find their TDatabase by DatabaseName
// (a registered TDatabase or an alias), or take one set directly.
#include "framework/db/bde/Database.h"
#include "framework/db/sql/CustomSQLDataSet.h"

#include <QPointer>

// Where a BDE data set's database comes from.
class TBdeDatabaseRef {
public:
    const QString& DatabaseName() const { return FName; }
    void SetDatabaseName(const QString& name) { FName = name.trimmed(); FDatabase = nullptr; }
    // The database in use: the one set, else the one named.
    TDatabase* Database();
    void SetDatabase(TDatabase* db) { FDatabase = db; }

private:
    QString FName;
    QPointer<TDatabase> FDatabase;
};

class TQuery : public TCustomSQLDataSet {
    Q_OBJECT
public:
    explicit TQuery(QObject* owner = nullptr) : TCustomSQLDataSet(owner) {}
    const QString& DatabaseName() const { return FRef.DatabaseName(); }
    void SetDatabaseName(const QString& name) { Close(); FRef.SetDatabaseName(name); }
    TDatabase* Database() { return FRef.Database(); }
    void SetDatabase(TDatabase* db) { Close(); FRef.SetDatabase(db); }

protected:
    ISqlConnection* SqlConnection() override { return FRef.Database()->SqlConnection(); }
    ISqlTransaction* SqlTransaction() override { return FRef.Database()->SqlTransaction(); }
    void WriteDone(bool ok) override { FRef.Database()->WriteDone(ok); }

private:
    TBdeDatabaseRef FRef;
};

class TTable : public TCustomSQLTable {
    Q_OBJECT
public:
    explicit TTable(QObject* owner = nullptr) : TCustomSQLTable(owner) {}
    const QString& DatabaseName() const { return FRef.DatabaseName(); }
    void SetDatabaseName(const QString& name) { Close(); FRef.SetDatabaseName(name); }
    TDatabase* Database() { return FRef.Database(); }
    void SetDatabase(TDatabase* db) { Close(); FRef.SetDatabase(db); }

protected:
    ISqlConnection* SqlConnection() override { return FRef.Database()->SqlConnection(); }
    ISqlTransaction* SqlTransaction() override { return FRef.Database()->SqlTransaction(); }
    void WriteDone(bool ok) override { FRef.Database()->WriteDone(ok); }

private:
    TBdeDatabaseRef FRef;
};

class TStoredProc : public TCustomSQLDataSet {
    Q_OBJECT
public:
    explicit TStoredProc(QObject* owner = nullptr) : TCustomSQLDataSet(owner) {}
    const QString& DatabaseName() const { return FRef.DatabaseName(); }
    void SetDatabaseName(const QString& name) { FRef.SetDatabaseName(name); }
    TDatabase* Database() { return FRef.Database(); }
    void SetDatabase(TDatabase* db) { FRef.SetDatabase(db); }
    const QString& StoredProcName() const { return FProcName; }
    void SetStoredProcName(const QString& name) { FProcName = name.trimmed(); }
    void ExecProc();

protected:
    ISqlConnection* SqlConnection() override { return FRef.Database()->SqlConnection(); }
    ISqlTransaction* SqlTransaction() override { return FRef.Database()->SqlTransaction(); }
    void WriteDone(bool ok) override { FRef.Database()->WriteDone(ok); }

private:
    TBdeDatabaseRef FRef;
    QString FProcName;
};
