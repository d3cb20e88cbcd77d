#pragma once
// The IBX data sets and statements: each has a Database and a Transaction (default: the
// database's DefaultTransaction). Opening a set or running a statement starts its transaction
// when idle, unless the transaction's AutoStart is off; a hard Commit or Rollback of it closes the
// sets.
#include "framework/db/firebird/IBDatabase.h"
#include "framework/db/sql/CustomSQLDataSet.h"

#include <QPointer>

// Where an IBX component's attachment and transaction come from.
class TIBBinding {
public:
    TIBDatabase* Database() const { return FDatabase; }
    void SetDatabase(TIBDatabase* db) { FDatabase = db; }
    TIBTransaction* Transaction() const;
    void SetTransaction(TIBTransaction* t, TDataSet* owner);
    TFbConnection* Connection() const;
    TFbTransaction* Handle() const;
    void Forget(TDataSet* owner);

private:
    QPointer<TIBDatabase> FDatabase;
    QPointer<TIBTransaction> FTransaction;
};

#define KV_IB_BINDING                                                                              \
public:                                                                                            \
    TIBDatabase* Database() const { return FBinding.Database(); }                                  \
    void SetDatabase(TIBDatabase* db) { Close(); FBinding.SetDatabase(db); BindTransaction(); }    \
    TIBTransaction* Transaction() const { return FBinding.Transaction(); }                         \
    void SetTransaction(TIBTransaction* t) { Close(); FBinding.SetTransaction(t, this); }          \
                                                                                                   \
protected:                                                                                         \
    ISqlConnection* SqlConnection() override { return FBinding.Connection(); }                     \
    ISqlTransaction* SqlTransaction() override { return FBinding.Handle(); }                       \
    void BindTransaction() { FBinding.SetTransaction(FBinding.Transaction(), this); }              \
                                                                                                   \
private:                                                                                           \
    TIBBinding FBinding;

class TIBQuery : public TCustomSQLDataSet {
    Q_OBJECT
    KV_IB_BINDING
public:
    explicit TIBQuery(QObject* owner = nullptr) : TCustomSQLDataSet(owner) {}
    ~TIBQuery() override { FBinding.Forget(this); }
};

class TIBTable : public TCustomSQLTable {
    Q_OBJECT
    KV_IB_BINDING
public:
    explicit TIBTable(QObject* owner = nullptr) : TCustomSQLTable(owner) {}
    ~TIBTable() override { FBinding.Forget(this); }
};

// An editable set by SQL: SelectSQL reads, InsertSQL/ModifySQL/DeleteSQL write (":FIELD" takes
// the new value, ":OLD_FIELD" the old one), RefreshSQL reads a posted record back.
class TIBDataSet : public TCustomSQLDataSet {
    Q_OBJECT
    KV_IB_BINDING
public:
    explicit TIBDataSet(QObject* owner = nullptr) : TCustomSQLDataSet(owner) {}
    ~TIBDataSet() override { FBinding.Forget(this); }
    TStringList& SelectSQL() { return SQL(); }
    TStringList& InsertSQL() { return FInsertSQL; }
    TStringList& ModifySQL() { return FModifySQL; }
    TStringList& DeleteSQL() { return FDeleteSQL; }
    TStringList& RefreshSQL() { return FRefreshSQL; }

protected:
    bool InternalCanModify() const override;
    void InternalPost(const TRecordValues& oldRec, TRecordValues& newRec, bool inserted) override;
    void InternalDelete(const TRecordValues& rec) override;

private:
    qint64 RunWithRecord(const QString& sql, const TRecordValues& oldRec, const TRecordValues& newRec,
                         QVariantList* outputs = nullptr);
    // Runs a SELECT of one row with the record's values; its columns, none when no row came.
    TSqlColumns ReadRecord(const QString& sql, const TRecordValues& oldRec, const TRecordValues& newRec,
                           QVariantList& out);
    void CheckUnchanged(const TRecordValues& oldRec);

    TStringList FInsertSQL, FModifySQL, FDeleteSQL, FRefreshSQL;
};

class TIBStoredProc : public TCustomSQLDataSet {
    Q_OBJECT
    KV_IB_BINDING
public:
    explicit TIBStoredProc(QObject* owner = nullptr) : TCustomSQLDataSet(owner) {}
    ~TIBStoredProc() override { FBinding.Forget(this); }
    const QString& StoredProcName() const { return FProcName; }
    void SetStoredProcName(const QString& name) { FProcName = name.trimmed(); }
    void ExecProc();

private:
    QString FProcName;
};

// One output column of a TIBSQL.
class TIBXSQLVAR {
public:
    TIBXSQLVAR() = default;
    TIBXSQLVAR(const QString& name, TFieldType type, const QVariant& value)
        : FName(name), FType(type), FValue(value) {}
    const QString& Name() const { return FName; }
    TFieldType SqlType() const { return FType; }
    bool IsNull() const;
    QVariant Value() const { return IsNull() ? QVariant() : FValue; }
    QVariant AsVariant() const { return Value(); }
    QString AsString() const;
    int AsInteger() const { return static_cast<int>(AsInt64()); }
    qint64 AsInt64() const;
    double AsDouble() const;
    double AsFloat() const { return AsDouble(); }
    double AsCurrency() const { return AsDouble(); }
    bool AsBoolean() const;
    double AsDateTime() const; // TDateTime
    QByteArray AsBlob() const;

private:
    QString FName;
    TFieldType FType = ftUnknown;
    QVariant FValue;
};

// The unbuffered statement: ExecQuery, then Next until Eof; FieldByName(n).AsString...
class TIBSQL : public TComponent {
    Q_OBJECT
public:
    explicit TIBSQL(QObject* owner = nullptr);
    ~TIBSQL() override;

    TIBDatabase* Database() const { return FBinding.Database(); }
    void SetDatabase(TIBDatabase* db) { Close(); FBinding.SetDatabase(db); }
    TIBTransaction* Transaction() const { return FBinding.Transaction(); }
    void SetTransaction(TIBTransaction* t) { Close(); FBinding.SetTransaction(t, nullptr); }
    TStringList& SQL() { return FSQL; }
    TParams& Params() { return FParams; }
    TParam& ParamByName(const QString& name) { return FParams.ParamByName(name); }
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool v) { FParamCheck = v; SQLChanged(); }
    bool GoToFirstRecordOnExecute() const { return FGoToFirst; }
    void SetGoToFirstRecordOnExecute(bool v) { FGoToFirst = v; }

    void Prepare();
    bool Prepared() const { return FStatement && FStatement->IsPrepared(); }
    void ExecQuery();
    // The next row; false (and Eof) at the end.
    bool Next();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool Open() const { return FCursor != nullptr || FHasRow; }
    void Close();
    qint64 RowsAffected() const { return FRowsAffected; }
    int FieldCount() const { return FColumns.size(); }
    TIBXSQLVAR Fields(int i) const;
    TIBXSQLVAR FieldByName(const QString& name) const; // "Поле '%1' не найдено"
    TIBXSQLVAR Current(int i) const { return Fields(i); }

private:
    void SQLChanged();

    TIBBinding FBinding;
    TStringList FSQL;
    TParams FParams;
    TParsedSql FParsed;
    bool FParamCheck = true;
    bool FGoToFirst = true;
    quint64 FSerial = 0;
    std::unique_ptr<ISqlStatement> FStatement;
    std::unique_ptr<ISqlCursor> FCursor;
    TSqlColumns FColumns;
    QVariantList FRow;
    bool FHasRow = false;
    bool FEof = true;
    bool FBof = true;
    qint64 FRowsAffected = -1;
};
