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
    // Steps the statement or its seek form to the next row; false at the end; an error throws.
    bool Step(sqlite3_stmt* st);
    sqlite3_stmt* Handle() const { return FStmt; }
    // The result column by which a run can start past a row: a column that is the integer key
    // (rowid) of the one table the statement reads, in that key's order; -1 when there is none.
    // Worked out once per preparation.
    int SeekColumn();
    // The statement's rows past a key of that column (before it, descending) as a statement of
    // their own, which SQLite runs by seeking in the key; null when it would not.
    sqlite3_stmt* SeekStatement(bool descending);
    // Binds the statement's values and the key to its seek form; an error throws.
    void BindSeek(sqlite3_stmt* seek, const QVariantList& values, qint64 key);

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
    void ResetSeeks();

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
    // The seek forms, rising and falling key, and the key column (-2: not worked out yet).
    sqlite3_stmt* FSeek[2] = {nullptr, nullptr};
    bool FSeekTried[2] = {false, false};
    int FSeekColumn = -2;
};
