#pragma once
// The driver interfaces under the query layer: a connection gives transactions and statements,
// a statement gives cursors. Statements take SQL with "?" placeholders (see TSqlParamParser)
// and values in their own Qt types (dates as QDate/QTime/QDateTime, typed nulls allowed).
// Cursors give values in the column's type: integers qlonglong, floats double, text QString,
// dates QDate/QTime/QDateTime (UTC, naive), blobs QByteArray, Booleans bool.
#include "framework/db/FieldDefs.h"

#include <QString>
#include <QStringList>
#include <QDate>
#include <QVariant>
#include <QVector>
#include <memory>

struct TSqlColumn {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;        // characters for text; digits after the point for BCD
    int Precision = 0;   // total digits of BCD columns
    bool Required = false;
    bool AutoIncrement = false;
};
using TSqlColumns = QVector<TSqlColumn>;

// Takes one row column by column. A cursor gives a column typed when its storage already has the
// column's type, and otherwise as the value Fetch would give.
class ISqlRowSink {
public:
    virtual ~ISqlRowSink() = default;
    virtual void SetNull(int col) = 0;
    virtual void SetInt64(int col, qint64 v) = 0;
    virtual void SetDouble(int col, double v) = 0;
    virtual void SetUtf8(int col, const char* data, int size) = 0;
    virtual void SetValue(int col, const QVariant& v) = 0;
    // A valid calendar date of a date column.
    virtual void SetDate(int col, const QDate& d) { SetValue(col, QVariant(d)); }
};

class ISqlCursor {
public:
    virtual ~ISqlCursor() = default;
    virtual const TSqlColumns& Columns() const = 0;
    // Reads the next row into row; false at the end.
    virtual bool Fetch(QVariantList& row) = 0;
    // Reads the next row into sink; false at the end.
    virtual bool FetchInto(ISqlRowSink& sink)
    {
        if (!Fetch(FRow))
            return false;
        for (int i = 0; i < FRow.size(); ++i)
            sink.SetValue(i, FRow[i]);
        return true;
    }
    virtual void Close() = 0;
    // The reader has what it needs for now and reads on later (a grid's next packet): a cursor
    // whose unfinished read would hold the database meanwhile lets it go here.
    virtual void Pause() {}
    // Asked just before Pause: how many more rows the reader should read now and keep for later.
    // A cursor that finds its place again at a cost when it reads on asks for rows enough to
    // keep that cost small beside the rows read.
    virtual int ReadAhead() { return 0; }

private:
    QVariantList FRow;
};

class ISqlTransaction;

class ISqlStatement {
public:
    virtual ~ISqlStatement() = default;
    virtual void Prepare(const QString& sql) = 0;
    virtual bool IsPrepared() const = 0;
    virtual QString Sql() const = 0;
    // After Prepare: does the statement return rows, and which columns.
    virtual bool ReturnsRows() = 0;
    virtual TSqlColumns Describe() = 0;
    // Runs with the given values; a cursor for row-returning statements.
    virtual std::unique_ptr<ISqlCursor> Open(const QVariantList& values) = 0;
    // Runs a statement; gives the number of rows changed (-1 when unknown). A statement that
    // returns one row (EXECUTE PROCEDURE with outputs) leaves it in outputs.
    virtual qint64 Execute(const QVariantList& values, QVariantList* outputs = nullptr) = 0;
};

class ISqlTransaction {
public:
    virtual ~ISqlTransaction() = default;
    virtual void Start() = 0;
    virtual bool InTransaction() const = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void CommitRetaining() = 0;
    virtual void RollbackRetaining() = 0;
};

class TBackendTraits;

class ISqlConnection {
public:
    ISqlConnection();
    virtual ~ISqlConnection() = default;
    // Unique per connection object of the process: a statement made for one never goes to another.
    quint64 Serial() const { return FSerial; }
    // "SQLITE", "ODBC" or "FIREBIRD"; the key of the back end's traits.
    virtual QString DriverName() const = 0;
    const TBackendTraits& Traits() const;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Attaches anew after a lost connection; true when the running transactions started again
    // with the new attachment. The base closes and opens, which ends them.
    virtual bool Reconnect()
    {
        Close();
        Open();
        return false;
    }
    // Transactions: params are back-end words ("read_committed", "nowait", ...); a null
    // transaction means the connection's own (auto-commit unless started).
    virtual std::unique_ptr<ISqlTransaction> CreateTransaction(const QStringList& params = {}) = 0;
    virtual ISqlTransaction* DefaultTransaction() = 0;
    virtual std::unique_ptr<ISqlStatement> CreateStatement(ISqlTransaction* transaction = nullptr) = 0;
    virtual QStringList GetTableNames(bool systemTables = false) = 0;
    virtual TSqlColumns TableColumns(const QString& table) = 0;
    virtual QStringList PrimaryKey(const QString& table) = 0;
    // The columns that make an index of the table alone (a key of one column among them); the
    // base knows only the primary key.
    virtual QStringList IndexedFields(const QString& table)
    {
        const QStringList key = PrimaryKey(table);
        return key.size() == 1 ? key : QStringList();
    }
    // The columns of the table the catalogue keeps from writing: computed or generated from the
    // others, or an identity the server always gives. None where the back end has none.
    virtual QStringList ReadOnlyColumns(const QString& table)
    {
        Q_UNUSED(table);
        return {};
    }
    // The stored procedures the database keeps, as a call names them; none where the back end
    // keeps none.
    virtual QStringList GetProcedureNames() { return {}; }
    QStringList GetFieldNames(const QString& table);
    // Changes whenever this connection may have seen the schema change; statements prepared
    // before a change are prepared again.
    virtual quint64 SchemaVersion() const { return 0; }

private:
    quint64 FSerial;
};

// What differs between back ends, as data.
class TBackendTraits {
public:
    QString DriverName;
    QChar QuoteOpen = QLatin1Char('"');
    QChar QuoteClose = QLatin1Char('"');
    bool HasReturning = false;        // INSERT ... RETURNING
    bool HasProcedures = true;
    QString CallTemplate;             // "EXECUTE PROCEDURE %1(%2)" / "{CALL %1(%2)}"
    QString LastInsertIdSql;          // SQLite: "SELECT last_insert_rowid()"

    QString Quote(const QString& identifier) const;
    // "name" of a plain identifier stays as written when the back end folds it the same way.
    QString QuoteIfNeeded(const QString& identifier) const;

    static void Register(const TBackendTraits& traits);
    // EDatabaseError "Неизвестный драйвер базы данных '%1'" for an unknown name.
    static const TBackendTraits& Find(const QString& driverName);
};
