#pragma once
// The ADO data sets and command over a TADOConnection.
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/sql/CustomSQLDataSet.h"

#include <QPointer>

namespace AdoDetail {
TADOConnection* Check(TADOConnection* c);
}

class TADOQuery : public TCustomSQLDataSet {
    Q_OBJECT
public:
    explicit TADOQuery(QObject* owner = nullptr) : TCustomSQLDataSet(owner) {}
    TADOConnection* Connection() const { return FConnection; }
    void SetConnection(TADOConnection* c) { Close(); FConnection = c; }
    TParams& Parameters() { return Params(); }

protected:
    ISqlConnection* SqlConnection() override { return AdoDetail::Check(FConnection)->SqlConnection(); }
    ISqlTransaction* SqlTransaction() override { return AdoDetail::Check(FConnection)->SqlTransaction(); }

private:
    QPointer<TADOConnection> FConnection;
};

class TADOTable : public TCustomSQLTable {
    Q_OBJECT
public:
    explicit TADOTable(QObject* owner = nullptr) : TCustomSQLTable(owner) {}
    TADOConnection* Connection() const { return FConnection; }
    void SetConnection(TADOConnection* c) { Close(); FConnection = c; }

protected:
    ISqlConnection* SqlConnection() override { return AdoDetail::Check(FConnection)->SqlConnection(); }
    ISqlTransaction* SqlTransaction() override { return AdoDetail::Check(FConnection)->SqlTransaction(); }

private:
    QPointer<TADOConnection> FConnection;
};

class TADOStoredProc : public TCustomSQLDataSet {
    Q_OBJECT
public:
    explicit TADOStoredProc(QObject* owner = nullptr) : TCustomSQLDataSet(owner) {}
    TADOConnection* Connection() const { return FConnection; }
    void SetConnection(TADOConnection* c) { FConnection = c; }
    const QString& ProcedureName() const { return FProcName; }
    void SetProcedureName(const QString& name) { FProcName = name.trimmed(); }
    TParams& Parameters() { return Params(); }
    void ExecProc();

protected:
    ISqlConnection* SqlConnection() override { return AdoDetail::Check(FConnection)->SqlConnection(); }
    ISqlTransaction* SqlTransaction() override { return AdoDetail::Check(FConnection)->SqlTransaction(); }

private:
    QPointer<TADOConnection> FConnection;
    QString FProcName;
};

// A statement without a result set: CommandText with named parameters.
class TADOCommand : public TComponent {
    Q_OBJECT
public:
    explicit TADOCommand(QObject* owner = nullptr) : TComponent(owner) {}
    TADOConnection* Connection() const { return FConnection; }
    void SetConnection(TADOConnection* c) { FConnection = c; }
    const QString& CommandText() const { return FText; }
    void SetCommandText(const QString& text);
    TParams& Parameters() { return FParams; }
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool v) { FParamCheck = v; SetCommandText(FText); }
    // Runs the command; gives the rows affected.
    qint64 Execute();

private:
    QPointer<TADOConnection> FConnection;
    QString FText;
    TParams FParams;
    TParsedSql FParsed;
    bool FParamCheck = true;
};
