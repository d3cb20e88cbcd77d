#pragma once
// Statements of an SQLite connection straight on the sqlite3 library: prepared once, values
// bound natively and rows read column by column, without Qt SQL's cached result in between.
// The connection itself (opening, transactions, schema questions) stays with TQtSqlConnection,
// which makes these statements through CreateSqliteStatement.
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/db/sql/SqlDriver.h"

#include <QByteArray>

struct sqlite3;
struct sqlite3_stmt;
class TSqliteCursor;

class TSqliteStatement : public ISqlStatement, public IQtSqlStatementLink {
public:
    explicit TSqliteStatement(TQtSqlConnection* connection);
    ~TSqliteStatement() override;

    void Prepare(const QString& sql) override;
    bool IsPrepared() const override { return FStmt != nullptr; }
    QString Sql() const override { return FSql; }
    bool ReturnsRows() override;
    TSqlColumns Describe() override;
    std::unique_ptr<ISqlCursor> Open(const QVariantList& values) override;
    qint64 Execute(const QVariantList& values, QVariantList* outputs) override;

    void Release() override;
    void ConnectionGone() override;

    // Used by the cursor.
    void CursorClosed(TSqliteCursor* cursor);
    // Steps to the next row; false at the end; an error throws.
    bool Step();
    sqlite3_stmt* Handle() const { return FStmt; }

private:
    sqlite3* Db() const;
    void CheckConnection() const;
    // Resets, binds and steps to the first row; true when a row is there.
    bool Run(const QVariantList& values);
    void Bind(const QVariantList& values);
    // Undeclared columns take the type that holds all their values, not only the first row's.
    void TypeUndeclaredColumns(TSqlColumns& columns, const QVariantList& values);
    [[noreturn]] void Fail(int rc) const;
    void DetachCursor();

    TQtSqlConnection* FConnection;
    sqlite3_stmt* FStmt = nullptr;
    QString FSql;
    TSqliteCursor* FCursor = nullptr;
    // Schema statements make the connection forget what it knew of tables.
    bool FChangesSchema = false;
    // The last description, while it holds.
    TSqlColumns FColumns;
    bool FDescribed = false;
    int FDescribedReprepare = 0;
    quint64 FDescribedSchema = 0;
    // Whether the database keeps texts in UTF-8 (-1: not asked yet).
    int FUtf8Text = -1;
};
