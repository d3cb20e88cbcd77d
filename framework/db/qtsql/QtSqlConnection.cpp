#include "framework/db/qtsql/QtSqlConnection.h"

#include "framework/core/FrameworkMessages.h"
#include "framework/core/LongOperation.h"
#include "framework/core/Logging.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlDecimal.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/db/sql/SqlParamParser.h"
#include "framework/db/sql/SqlValues.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUrl>

#include <cmath>
#include <utility>

#include <sqlite3.h>

#include <sql.h>
#include <sqlext.h>


namespace {

// How long a statement waits for another connection's lock before it says the database is locked.
constexpr int kSqliteBusyTimeoutMs = 5000;
// How long a statement sleeps between two looks at the lock.
constexpr int kSqliteBusySleepMs = 20;

int SqliteBusyWait(void* AConnection, int ACount)
{
    return static_cast<TQtSqlConnection*>(AConnection)->WaitForLock(ACount) ? 1 : 0;
}

QAtomicInt gConnectionCounter;

// Unicode case mapping for SQLite's upper() and lower().
void SqliteCaseFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int len = sqlite3_value_bytes(argv[0]);
    const QString s = QString::fromUtf8(text, len);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), out.size(), SQLITE_TRANSIENT);
}

void SqliteUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv) { SqliteCaseFunction(ctx, argc, argv, true); }
void SqliteLower(sqlite3_context* ctx, int argc, sqlite3_value** argv) { SqliteCaseFunction(ctx, argc, argv, false); }

// LIKE with % and _ and an optional escape character, without case over all of Unicode.
bool LikeMatch(const QString& s, const QString& p, QChar escape)
{
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    const qsizetype sn = s.size(), pn = p.size();
    while (si < sn) {
        if (pi < pn) {
            QChar pc = p[pi];
            if (!escape.isNull() && pc == escape && pi + 1 < pn) {
                if (p[pi + 1] == s[si]) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if (pc == QLatin1Char('%')) {
                starP = pi++;
                starS = si;
                continue;
            } else if (pc == QLatin1Char('_') || pc == s[si]) {
                ++pi;
                ++si;
                continue;
            }
        }
        if (starP < 0)
            return false;
        pi = starP + 1;
        si = ++starS;
    }
    while (pi < pn && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == pn;
}

void SqliteLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, text [, escape])
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString pattern = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                              sqlite3_value_bytes(argv[0])).toCaseFolded();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                           sqlite3_value_bytes(argv[1])).toCaseFolded();
    QChar escape;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const QString e = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0].toCaseFolded();
    }
    sqlite3_result_int(ctx, LikeMatch(text, pattern, escape) ? 1 : 0);
}

// The size of a text column that the driver reports without a length.
constexpr int kUnboundedTextSize = 8190;

// CHAR and NCHAR columns of an ODBC source (SQL_CHAR, SQL_WCHAR): the server pads them.
bool IsFixedWidthText(const QSqlField& f)
{
    const int odbcType = f.typeID();
    return (odbcType == 1 || odbcType == -8) && f.length() > 0;
}

// A decimal column reaches us as a fraction, which holds 15 significant digits: a value with more
// (its scale's digits counted, as the server keeps them) is refused rather than shown rounded.
void CheckDecimalDigits(const QVariant& value, const TSqlColumn& column)
{
    if (value.typeId() != QMetaType::Double)
        return;
    const double v = std::fabs(value.toDouble());
    if (v * std::pow(10.0, qBound(0, column.Size, 18)) < 1e15)
        return;
    throw EDatabaseError(msg::SqlDecimalTooLong.arg(QString::number(value.toDouble(), 'f', qBound(0, column.Size, 18))
                                                        .replace(QLatin1Char('.'), QLatin1Char(',')),
                                                    column.Name));
}

// The identifiers a statement writes without quotes, by their lower-case form, as written (the
// first spelling wins). Literals, quoted names and comments are passed over.
QHash<QString, QString> WrittenIdentifiers(const QString& ASql)
{
    QHash<QString, QString> names;
    const qsizetype n = ASql.size();
    qsizetype i = 0;
    auto isStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isPart = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    while (i < n) {
        const QChar c = ASql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = ASql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && ASql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = ASql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && ASql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = ASql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (isStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isPart(ASql.at(j)))
                ++j;
            const QString word = ASql.mid(i, j - i);
            const QString key = word.toLower();
            if (word != key && !names.contains(key))
                names.insert(key, word);
            i = j;
        } else if (c.isDigit()) {
            while (i < n && isPart(ASql.at(i)))
                ++i;
        } else {
            ++i;
        }
    }
    return names;
}

TFieldType FieldTypeOfMeta(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Short: case QMetaType::UShort: return ftSmallint;
    case QMetaType::Int: case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftString;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

class TQtSqlStatement;

class TQtSqlCursor : public ISqlCursor {
public:
    TQtSqlCursor(TQtSqlStatement* owner, QSqlQuery* query, TSqlColumns columns)
        : FOwner(owner), FQuery(query), FColumns(std::move(columns)) {}
    ~TQtSqlCursor() override { Close(); }
    const TSqlColumns& Columns() const override { return FColumns; }
    bool Fetch(QVariantList& row) override;
    void Close() override;
    // The statement lets its query go; rows left unread when the server was lost fail to fetch.
    void Detach(bool lost = false)
    {
        FQuery = nullptr;
        FBroken = lost;
    }

private:
    TQtSqlStatement* FOwner;
    bool FBroken = false;
    QSqlQuery* FQuery;
    TSqlColumns FColumns;
};

class TQtSqlStatement : public ISqlStatement, public IQtSqlStatementLink {
public:
    explicit TQtSqlStatement(TQtSqlConnection* connection) : FConnection(connection)
    {
        FConnection->Attach(this);
    }
    ~TQtSqlStatement() override
    {
        Release();
        if (FConnection)
            FConnection->Detach(this);
    }

    void Prepare(const QString& sql) override;
    bool IsPrepared() const override { return FPrepared; }
    QString Sql() const override { return FSql; }
    bool ReturnsRows() override;
    TSqlColumns Describe() override;
    std::unique_ptr<ISqlCursor> Open(const QVariantList& values) override;
    qint64 Execute(const QVariantList& values, QVariantList* outputs) override;

    // The connection closes: the query goes before its QSqlDatabase.
    void Release() override
    {
        if (FCursor)
            FCursor->Detach(FConnection && FConnection->IsLost());
        FCursor = nullptr;
        FQuery.reset();
        FPrepared = false;
    }
    void ConnectionGone() override
    {
        Release();
        FConnection = nullptr;
    }
    void CursorClosed(TQtSqlCursor* cursor)
    {
        if (FCursor == cursor)
            FCursor = nullptr;
    }
    [[noreturn]] void FetchFailed(const QSqlError& err)
    {
        if (!FConnection)
            throw EDatabaseError(msg::SqlNotConnected, FSql, err.text());
        FConnection->Fail(msg::SqlError.arg(err.text()), FSql, err);
    }

private:
    void CheckConnection()
    {
        if (FConnection)
            FConnection->Revive(FSql);
        if (!FConnection || !FConnection->IsOpen())
            throw EDatabaseError(msg::SqlNotConnected, FSql, QString());
    }
    void Run(const QVariantList& values);
    TSqlColumns DescribeExecuted();

    TQtSqlConnection* FConnection;
    std::unique_ptr<QSqlQuery> FQuery;
    QString FSql;
    bool FPrepared = false;
    TQtSqlCursor* FCursor = nullptr;
};

bool TQtSqlCursor::Fetch(QVariantList& row)
{
    if (!FQuery) {
        if (FBroken)
            throw EDatabaseError(msg::SqlConnectionLost, QString(), QString(), true);
        return false;
    }
    if (!FQuery->next()) {
        // The end of the rows, or a failure (a lost server) that must not pass for one.
        const QSqlError err = FQuery->lastError();
        if (err.isValid() && err.type() != QSqlError::NoError && FOwner)
            FOwner->FetchFailed(err);
        return false;
    }
    const int n = FColumns.size();
    row.resize(n);
    for (int i = 0; i < n; ++i) {
        const QVariant v = FQuery->value(i);
        const TFieldType t = FColumns[i].DataType;
        if (SqlValues::IsNull(v))
            row[i] = SqlValues::TypedNull(t);
        else if (t == ftDate || t == ftTime || t == ftDateTime)
            row[i] = SqlValues::ParseDateValue(v, t);
        else if (t == ftString || t == ftMemo || t == ftFixedChar) {
            row[i] = v.metaType().id() == QMetaType::QString ? v : SqlValues::Coerce(v, t);
        } else {
            row[i] = SqlValues::Coerce(v, t);
            if (t == ftBCD)
                CheckDecimalDigits(row[i], FColumns[i]);
        }
    }
    return true;
}

void TQtSqlCursor::Close()
{
    if (FQuery) {
        FQuery->finish();
        FQuery = nullptr;
    }
    if (FOwner) {
        FOwner->CursorClosed(this);
        FOwner = nullptr;
    }
}

void TQtSqlStatement::Prepare(const QString& sql)
{
    CheckConnection();
    Release();
    FSql = sql;
    FQuery = std::make_unique<QSqlQuery>(FConnection->Db());
    FQuery->setForwardOnly(true);
    // Qt reads ":name" inside comments as a placeholder: comments go before Qt sees the text.
    if (!FQuery->prepare(TSqlParamParser::StripComments(sql))) {
        const QSqlError err = FQuery->lastError();
        FQuery.reset();
        FConnection->Fail(msg::SqlError.arg(err.text()), sql, err);
    }
    FPrepared = true;
}

bool TQtSqlStatement::ReturnsRows()
{
    if (!FPrepared)
        Prepare(FSql);
    static const QRegularExpression rowWords(
        QStringLiteral("^\\s*(\\(\\s*)*(SELECT|WITH|VALUES|PRAGMA|EXPLAIN|SHOW)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return rowWords.match(FSql).hasMatch();
}

TSqlColumns TQtSqlStatement::Describe()
{
    if (!FPrepared)
        Prepare(FSql);
    return DescribeExecuted();
}

TSqlColumns TQtSqlStatement::DescribeExecuted()
{
    TSqlColumns cols;
    const QSqlRecord rec = FQuery->record();
    // PostgreSQL folds an unquoted name to lower case: a column the statement names gets the
    // letters the statement writes, as the other servers give them, so that a field looked up or
    // a macro replaced by the configuration's name finds it.
    QHash<QString, QString> written;
    if (FConnection && FConnection->Db().driver()->dbmsType() == QSqlDriver::PostgreSQL)
        written = WrittenIdentifiers(FSql);
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        TSqlColumn c;
        c.Name = f.name();
        if (!written.isEmpty() && c.Name == c.Name.toLower())
            c.Name = written.value(c.Name, c.Name);
        c.DataType = FieldTypeOfMeta(f.metaType().id());
        // Text without a declared length (PostgreSQL's text, a CASE of literals) is a string like a
        // VARCHAR, as the table's own columns are: a memo is what the configuration declares one.
        if (c.DataType == ftString) {
            c.Size = f.length() > 0 ? f.length() : kUnboundedTextSize;
            if (IsFixedWidthText(f))
                c.DataType = ftFixedChar;
        }
        if (c.DataType == ftFloat && f.precision() > 0 && f.length() > 0 && f.length() <= 18) {
            c.DataType = ftBCD;
            c.Size = f.precision();
            c.Precision = f.length();
        }
        c.Required = f.requiredStatus() == QSqlField::Required;
        c.AutoIncrement = f.isAutoValue();
        cols.append(c);
    }
    return cols;
}

void TQtSqlStatement::Run(const QVariantList& values)
{
    // First the connection (one that lost its server connects anew and lets its queries go),
    // then the query, prepared again when it went.
    CheckConnection();
    if (!FPrepared)
        Prepare(FSql);
    if (FCursor) {
        FCursor->Detach();
        FCursor = nullptr;
    }
    FQuery->finish();
    for (int i = 0; i < values.size(); ++i)
        FQuery->bindValue(i, values[i]);
    if (!FQuery->exec()) {
        const QSqlError err = FQuery->lastError();
        FConnection->Fail(msg::SqlError.arg(err.text()), FSql, err);
    }
}

std::unique_ptr<ISqlCursor> TQtSqlStatement::Open(const QVariantList& values)
{
    Run(values);
    if (!FQuery->isSelect()) {
        FQuery->finish();
        throw EDatabaseError(msg::SqlNoResultSet, FSql, QString());
    }
    auto cursor = std::make_unique<TQtSqlCursor>(this, FQuery.get(),
                                                 DescribeExecuted());
    FCursor = cursor.get();
    return cursor;
}

qint64 TQtSqlStatement::Execute(const QVariantList& values, QVariantList* outputs)
{
    Run(values);
    qint64 affected = FQuery->isSelect() ? -1 : FQuery->numRowsAffected();
    if (outputs) {
        outputs->clear();
        if (FQuery->isSelect() && FQuery->next()) {
            const QSqlRecord rec = FQuery->record();
            for (int i = 0; i < rec.count(); ++i)
                outputs->append(FQuery->value(i));
        }
    }
    FQuery->finish();
    return affected;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Qt SQL has one transaction per connection; a transaction object stands for it.
class TQtSqlTransaction : public ISqlTransaction {
public:
    explicit TQtSqlTransaction(TQtSqlConnection* c) : FConnection(c) {}
    void Start() override
    {
        if (FConnection->InTransaction())
            throw EDatabaseError(msg::SqlTransactionActive);
        FConnection->Revive(QStringLiteral("BEGIN"));
        if (FConnection->InTransaction())
            return; // the reconnect started it again
        if (!FConnection->IsOpen())
            throw EDatabaseError(msg::SqlNotConnected);
        const bool begun = FConnection->Db().transaction();
        FConnection->LockWaitDone();
        if (!begun) {
            const QSqlError err = FConnection->Db().lastError();
            FConnection->Fail(msg::SqlError.arg(err.text()), QStringLiteral("BEGIN"), err);
        }
        FConnection->SetInTransaction(true);
    }
    bool InTransaction() const override { return FConnection->InTransaction(); }
    void Commit() override { End(true); }
    void Rollback() override { End(false); }
    void CommitRetaining() override
    {
        End(true);
        Start();
    }
    void RollbackRetaining() override
    {
        End(false);
        Start();
    }

private:
    void End(bool commit)
    {
        if (FConnection->IsLost()) {
            // What the transaction did went with the server; a rollback has nothing left to undo.
            FConnection->ForgetTransaction();
            if (commit)
                throw EDatabaseError(msg::SqlConnectionLost, QStringLiteral("COMMIT"), QString(), true);
            return;
        }
        if (!FConnection->InTransaction())
            throw EDatabaseError(msg::SqlTransactionNotActive);
        QSqlDatabase& db = FConnection->Db();
        const bool ok = commit ? db.commit() : db.rollback();
        FConnection->LockWaitDone();
        if (!ok) {
            const QSqlError err = db.lastError();
            FConnection->Fail(msg::SqlError.arg(err.text()), commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), err);
        }
        FConnection->SetInTransaction(false);
    }
    TQtSqlConnection* FConnection;
};

} // namespace

TQtSqlConnection::TQtSqlConnection(TKind kind, const QString& database, bool create)
    : FKind(kind), FDatabase(database), FCreate(create)
{
    FDefaultTransaction = std::make_unique<TQtSqlTransaction>(this);
}

TQtSqlConnection::~TQtSqlConnection()
{
    Close();
    const auto statements = FStatements;
    for (IQtSqlStatementLink* s : statements)
        s->ConnectionGone();
}

QString TQtSqlConnection::DriverName() const
{
    return FKind == skSQLite ? QStringLiteral("SQLITE") : QStringLiteral("ODBC");
}

void TQtSqlConnection::Fail(const QString& what, const QString& sql, const QString& driverText) const
{
    throw EDatabaseError(what, sql, driverText);
}

bool TQtSqlConnection::IsConnectionLost(const QSqlError& error)
{
    // ODBC gives the SQLSTATEs of the diagnostics joined by ";".
    for (const QString& state : error.nativeErrorCode().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (state.trimmed().startsWith(QLatin1String("08")))
            return true;
    static const QRegularExpression words(
        QStringLiteral("server closed the connection|no connection to the server|could not (send|receive) data|"
                       "connection has been lost|due to the connection lost|"
                       "terminating connection|connection (is )?(dead|broken|reset)|communication link failure"),
        QRegularExpression::CaseInsensitiveOption);
    return words.match(error.text()).hasMatch();
}

namespace {

// How long a change waits for a row that another connection's transaction holds, in seconds:
// $KV_LOCK_TIMEOUT when it is a whole number from 1 to 3600, else 15.
int SqlLockTimeoutSeconds()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("KV_LOCK_TIMEOUT", &ok);
    return ok && v >= 1 && v <= 3600 ? v : 15;
}

// A refusal of the server (a reference, a key, a required value, a check) in the program's words,
// by its SQLSTATE (class 23) or, where the driver passes no state on (psqlODBC, SQLite's ODBC
// driver), by the server's words, with the server's text after it; any other failure as AOther.
QString RefusalMessage(const QStringList& AStates, const QString& AText, const QString& AOther)
{
    auto has = [&AStates](const char* state) {
        for (const QString& s : AStates)
            if (s.trimmed() == QLatin1String(state))
                return true;
        return false;
    };
    auto says = [&AText](const char* words) { return AText.contains(QLatin1String(words), Qt::CaseInsensitive); };
    if (has("23503") || says("FOREIGN KEY constraint failed") || says("violates foreign key constraint"))
        return msg::SqlRefusedForeignKey.arg(AText);
    if (has("23505") || says("UNIQUE constraint failed") || says("PRIMARY KEY must be unique")
        || says("violates unique constraint"))
        return msg::SqlRefusedUnique.arg(AText);
    if (has("23502") || says("NOT NULL constraint failed") || says("violates not-null constraint"))
        return msg::SqlRefusedNotNull.arg(AText);
    if (has("23514") || says("CHECK constraint failed") || says("violates check constraint"))
        return msg::SqlRefusedCheck.arg(AText);
    for (const QString& s : AStates)
        if (s.trimmed().startsWith(QLatin1String("23")))
            return msg::SqlRefused.arg(AText);
    return AOther;
}

} // namespace

void TQtSqlConnection::Fail(const QString& what, const QString& sql, const QSqlError& error)
{
    const bool lost = FKind == skODBC && IsConnectionLost(error);
    if (lost) {
        // The server ended the transaction with the connection; the next use connects anew and
        // starts a transaction again when one was running.
        if (!FLost)
            FResumeTransaction = FInTransaction;
        FInTransaction = false;
        FLost = true;
    }
    QString message = lost ? msg::SqlConnectionLost + QStringLiteral(": ") + error.text() : what;
    if (!lost && FKind == skODBC) {
        // Another workstation holds the row longer than the lock timeout, or changed it first.
        const QStringList states = error.nativeErrorCode().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        static const QRegularExpression lockWords(QStringLiteral("due to lock timeout|lock_timeout"),
                                                  QRegularExpression::CaseInsensitiveOption);
        if (states.contains(QStringLiteral("55P03")) || lockWords.match(error.text()).hasMatch())
            message = msg::SqlRecordLocked.arg(SqlLockTimeoutSeconds()).arg(error.text());
        else if (states.contains(QStringLiteral("40001")))
            message = msg::SqlRecordChanged + QStringLiteral(" (%1)").arg(error.text());
        else
            message = RefusalMessage(states, error.text(), message);
    }
    throw EDatabaseError(message, sql, error.text(), lost);
}

QString TQtSqlConnection::ConnectFailureReason(const QSqlError& error)
{
    // The driver manager's and the driver's SQLSTATEs, then the server's words where the driver
    // gives only the general 08001.
    const QStringList states = error.nativeErrorCode().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    auto has = [&states](const char* state) {
        for (const QString& s : states)
            if (s.trimmed() == QLatin1String(state))
                return true;
        return false;
    };
    const QString text = error.text();
    auto says = [&text](const char* pattern) {
        return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption).match(text).hasMatch();
    };
    if (has("IM002") || says("data source name not found"))
        return msg::SqlConnectNoDsn;
    if (has("IM003") || says("can't open lib|driver.*could not be loaded"))
        return msg::SqlConnectNoDriver;
    if (has("28P01") || has("28000") || says("password authentication failed|role \"[^\"]*\" does not exist|"
                                             "no password supplied|authentication failed"))
        return msg::SqlConnectLogin;
    if (has("3D000") || says("database \"[^\"]*\" does not exist"))
        return msg::SqlConnectNoDatabase;
    if (says("connection refused|could not connect to server|is the server running|timeout expired|"
             "could not translate host name|no route to host|network is unreachable|server closed the connection"))
        return msg::SqlConnectNoServer;
    if (has("57P03") || says("the database system is (starting up|shutting down)"))
        return msg::SqlConnectNoServer;
    return QString();
}

void TQtSqlConnection::Revive(const QString& sql)
{
    if (!FLost)
        return;
    Close();
    try {
        Open();
    } catch (const EDatabaseError& e) {
        FLost = true; // tried again at the next use
        const QString server = e.ServerMessage().isEmpty() ? e.Message() : e.ServerMessage();
        throw EDatabaseError(msg::SqlConnectionLost + QStringLiteral(": ") + server, sql, server, true);
    }
    if (std::exchange(FResumeTransaction, false)) {
        if (!FDb.transaction()) {
            const QSqlError err = FDb.lastError();
            Fail(msg::SqlError.arg(err.text()), QStringLiteral("BEGIN"), err);
        }
        FInTransaction = true;
    }
}

void TQtSqlConnection::Open()
{
    if (IsOpen())
        return;
    FConnectionName = QStringLiteral("kv_sql_%1").arg(gConnectionCounter.fetchAndAddRelaxed(1) + 1);
    if (FKind == skSQLite) {
        if (!FCreate && !QFileInfo(FDatabase).isFile())
            throw EDatabaseError(msg::SqlDatabaseFileNotFound.arg(FDatabase));
        FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
        QUrl url = QUrl::fromLocalFile(QFileInfo(FDatabase).absoluteFilePath());
        url.setQuery(FCreate ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
        FDb.setDatabaseName(url.toString(QUrl::FullyEncoded));
        FDb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyTimeoutMs));
    } else {
        FDb = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), FConnectionName);
        QString conn = FDatabase.trimmed();
        // QODBC prefixes "DSN=" itself unless the text names a driver or server.
        static const QRegularExpression dsnPrefix(QStringLiteral("^DSN\\s*=\\s*"), QRegularExpression::CaseInsensitiveOption);
        if (!conn.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
            && !conn.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
            conn.remove(dsnPrefix);
        FDb.setDatabaseName(conn);
    }
    bool opened = FDb.open();
    if (opened && FKind == skODBC && FDb.driver()->dbmsType() == QSqlDriver::UnknownDbms
        && !FDb.databaseName().contains(QLatin1String("BIGINT="), Qt::CaseInsensitive)) {
        // SQLite's ODBC driver gives INTEGER columns as 32-bit numbers and cuts larger values on
        // the way; told to, it gives them as the 64-bit numbers SQLite keeps.
        bool sqlite = false;
        {
            QSqlQuery probe(FDb);
            sqlite = probe.exec(QStringLiteral("SELECT sqlite_version()"));
        }
        if (sqlite) {
            FDb.close();
            FDb.setDatabaseName(FDb.databaseName() + QStringLiteral(";BigInt=1"));
            opened = FDb.open();
        }
    }
    if (!opened) {
        const QSqlError error = FDb.lastError();
        const QString text = error.text();
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
        if (FLost) // still away: told as the lost connection it is
            throw EDatabaseError(msg::SqlConnectionLost + QStringLiteral(": ") + text, QString(), text, true);
        // The connection string without its password: masked as everywhere (braced and quoted
        // values whole), then the masked pairs left out, so no "*****" runs on into the reason
        // that follows.
        static const QRegularExpression masked(QStringLiteral(R"((^|;)\s*[^;=]+=\s*\*\*\*\*\*(?=;|$))"));
        const QString shown = MaskSecrets(FDatabase).remove(masked);
        throw EDatabaseError(KvCannotConnectMessage(shown, ConnectFailureReason(error), text), QString(), text);
    }
    FInTransaction = false;
    FLost = false;
    if (FKind == skSQLite) {
        // The lock of another program is waited for in steps that keep the program live.
        if (auto* db = static_cast<sqlite3*>(SqliteHandle()))
            sqlite3_busy_handler(db, SqliteBusyWait, this);
        ExecDirect(QStringLiteral("PRAGMA foreign_keys=ON"));
        RegisterSqliteFunctions();
    } else if (FDb.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
        // A change waits for another workstation's transaction at most this long, then says so.
        QSqlQuery q(FDb);
        q.exec(QStringLiteral("SET lock_timeout = %1").arg(qint64(SqlLockTimeoutSeconds()) * 1000));
    }
}

void TQtSqlConnection::ExecDirect(const QString& sql)
{
    if (!IsOpen())
        throw EDatabaseError(msg::SqlNotConnected, sql, QString());
    QSqlQuery q(FDb);
    const bool ok = q.exec(sql);
    LockWaitDone();
    ForgetSchema();
    if (!ok) {
        const QSqlError err = q.lastError();
        Fail(msg::SqlError.arg(err.text()), sql, err);
    }
}

bool TQtSqlConnection::WaitForLock(int ACount)
{
    if (ACount == 0)
        FLockWait.start();
    bool goOn = FLockWait.elapsed() < kSqliteBusyTimeoutMs;
    if (goOn) {
        FWaited = true;
        FWaitingForLock = true;
        goOn = KvWaitStep(QStringLiteral("Ожидание базы данных..."));
        FWaitingForLock = false;
    }
    if (!goOn) {
        // The statement gives up (whatever it was: a step, a prepare reading the schema): the
        // wait ends with it.
        LockWaitDone();
        return false;
    }
    sqlite3_sleep(kSqliteBusySleepMs);
    return true;
}

void TQtSqlConnection::LockWaitDone()
{
    if (std::exchange(FWaited, false))
        KvWaitEnd();
}

void* TQtSqlConnection::SqliteHandle() const
{
    if (FKind != skSQLite || !FDb.isOpen())
        return nullptr;
    const QVariant v = FDb.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void TQtSqlConnection::RegisterSqliteFunctions()
{
    auto* db = static_cast<sqlite3*>(SqliteHandle());
    if (!db)
        return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, SqliteUpper, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, SqliteLower, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, SqliteLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, SqliteLike, nullptr, nullptr, nullptr);
}

void TQtSqlConnection::Close()
{
    if (FConnectionName.isEmpty())
        return;
    const auto statements = FStatements;
    for (IQtSqlStatementLink* s : statements)
        s->Release();
    if (FDb.isOpen() && FInTransaction)
        FDb.rollback();
    FInTransaction = false;
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
    FConnectionName.clear();
    ForgetSchema();
}

void TQtSqlConnection::ForgetSchema()
{
    FColumnCache.clear();
    FKeyCache.clear();
    ++FSchemaVersion;
}

bool TQtSqlConnection::IsOpen() const
{
    return !FConnectionName.isEmpty() && FDb.isOpen();
}

std::unique_ptr<ISqlTransaction> TQtSqlConnection::CreateTransaction(const QStringList&)
{
    return std::make_unique<TQtSqlTransaction>(this);
}

ISqlTransaction* TQtSqlConnection::DefaultTransaction()
{
    return FDefaultTransaction.get();
}

std::unique_ptr<ISqlStatement> TQtSqlConnection::CreateStatement(ISqlTransaction*)
{
    Revive(QString());
    if (!IsOpen())
        throw EDatabaseError(msg::SqlNotConnected);
    if (FKind == skSQLite)
        return CreateSqliteStatement(this);
    return std::make_unique<TQtSqlStatement>(this);
}

void TQtSqlConnection::Attach(IQtSqlStatementLink* statement) { FStatements.insert(statement); }
void TQtSqlConnection::Detach(IQtSqlStatementLink* statement) { FStatements.remove(statement); }

// "PRAGMA <APragma>("<AName>")": the table's or index's name quoted as an SQLite identifier.
static QString SqlitePragma(const QString& APragma, QString AName)
{
    AName.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("PRAGMA %1(\"%2\")").arg(APragma, AName);
}

QStringList TQtSqlConnection::GetTableNames(bool systemTables)
{
    if (!IsOpen())
        throw EDatabaseError(msg::SqlNotConnected);
    QStringList names = FDb.tables(QSql::Tables);
    if (systemTables)
        names += FDb.tables(QSql::SystemTables);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList TQtSqlConnection::GetProcedureNames()
{
    if (!IsOpen())
        throw EDatabaseError(msg::SqlNotConnected);
    QStringList names;
    if (FKind == skSQLite)
        return names; // SQLite keeps no procedures
    if (FDb.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
        // Procedures and functions of the user's schemas; one outside the search path is named
        // with its schema.
        QSqlQuery q(FDb);
        if (!q.exec(QStringLiteral(
                "SELECT CASE WHEN n.nspname = ANY (current_schemas(false)) THEN p.proname "
                "ELSE n.nspname || '.' || p.proname END FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%' "
                "GROUP BY 1 ORDER BY 1"))) {
            const QSqlError err = q.lastError();
            Fail(msg::SqlError.arg(err.text()), q.lastQuery(), err);
        }
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    // Any other ODBC source: the driver's catalogue of procedures.
    const QVariant handle = FDb.driver()->handle();
    // QODBC hands its connection handle as a SQLHANDLE, which is a void*.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "SQLHANDLE") != 0 && qstrcmp(handle.typeName(), "void*") != 0))
        return names;
    SQLHANDLE dbc = *static_cast<const SQLHANDLE*>(handle.constData());
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st)))
        return names;
    auto release = qScopeGuard([st] { SQLFreeHandle(SQL_HANDLE_STMT, st); });
    SQLWCHAR any[] = {SQLWCHAR('%'), 0};
    const SQLRETURN r = SQLProceduresW(st, nullptr, 0, nullptr, 0, any, SQL_NTS);
    if (!SQL_SUCCEEDED(r)) {
        SQLWCHAR state[6] = {}, text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLGetDiagRecW(SQL_HANDLE_STMT, st, 1, state, &native, text, SQLSMALLINT(std::size(text)), &length);
        const QString message = QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
        throw EDatabaseError(msg::SqlError.arg(message), QString(), message);
    }
    auto column = [st](SQLUSMALLINT n) {
        SQLWCHAR buffer[512] = {};
        SQLLEN length = 0;
        if (!SQL_SUCCEEDED(SQLGetData(st, n, SQL_C_WCHAR, buffer, sizeof(buffer), &length)) || length == SQL_NULL_DATA)
            return QString();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer));
    };
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        const QString schema = column(2);
        QString name = column(3);
        // SQL Server numbers a procedure's versions after ";".
        const qsizetype version = name.indexOf(QLatin1Char(';'));
        if (version > 0)
            name.truncate(version);
        if (name.isEmpty() || schema.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0
            || schema.compare(QLatin1String("INFORMATION_SCHEMA"), Qt::CaseInsensitive) == 0
            || schema.compare(QLatin1String("pg_catalog"), Qt::CaseInsensitive) == 0)
            continue;
        if (!names.contains(name))
            names << name;
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

TSqlColumns TQtSqlConnection::TableColumns(const QString& table)
{
    if (!IsOpen())
        throw EDatabaseError(msg::SqlNotConnected);
    const QString key = table.toUpper();
    auto it = FColumnCache.constFind(key);
    if (it != FColumnCache.constEnd())
        return *it;
    TSqlColumns cols;
    if (FKind == skSQLite) {
        QSqlQuery q(FDb);
        if (!q.exec(SqlitePragma(QStringLiteral("table_info"), table))) {
            const QSqlError error = q.lastError();
            Fail(msg::SqlError.arg(error.text()), q.lastQuery(), error);
        }
        int pkCount = 0;
        while (q.next()) {
            TSqlColumn c = MapDeclaredType(q.value(2).toString());
            if (c.DataType == ftUnknown) {
                c.DataType = ftString;
                c.Size = 255;
            }
            c.Name = q.value(1).toString();
            const bool notNull = q.value(3).toInt() != 0;
            const bool hasDefault = !q.value(4).isNull();
            const int pk = q.value(5).toInt();
            if (pk > 0)
                ++pkCount;
            c.Required = notNull && !hasDefault;
            if (pk > 0 && q.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                c.AutoIncrement = true; // an alias of the rowid: SQLite fills it
            cols.append(c);
        }
        if (pkCount > 1)
            for (TSqlColumn& c : cols)
                c.AutoIncrement = false;
        for (TSqlColumn& c : cols)
            if (c.AutoIncrement)
                c.Required = false;
    } else {
        const QSqlRecord rec = FDb.record(table);
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            TSqlColumn c;
            c.Name = f.name();
            c.DataType = FieldTypeOfMeta(f.metaType().id());
            if (c.DataType == ftString) {
                c.Size = f.length() > 0 ? f.length() : kUnboundedTextSize;
                if (IsFixedWidthText(f))
                    c.DataType = ftFixedChar;
            }
            c.Required = f.requiredStatus() == QSqlField::Required && !f.defaultValue().isValid();
            c.AutoIncrement = f.isAutoValue();
            cols.append(c);
        }
    }
    FColumnCache.insert(key, cols);
    return cols;
}

QStringList TQtSqlConnection::PrimaryKey(const QString& table)
{
    if (!IsOpen())
        throw EDatabaseError(msg::SqlNotConnected);
    const QString key = table.toUpper();
    auto cached = FKeyCache.constFind(key);
    if (cached != FKeyCache.constEnd())
        return *cached;
    QStringList keys;
    if (FKind == skSQLite) {
        QSqlQuery q(FDb);
        q.exec(SqlitePragma(QStringLiteral("table_info"), table));
        QMap<int, QString> ordered;
        while (q.next())
            if (q.value(5).toInt() > 0)
                ordered.insert(q.value(5).toInt(), q.value(1).toString());
        keys = ordered.values();
    } else {
        const QSqlIndex idx = FDb.primaryIndex(table);
        for (int i = 0; i < idx.count(); ++i)
            keys.append(idx.fieldName(i));
    }
    FKeyCache.insert(key, keys);
    return keys;
}

QStringList TQtSqlConnection::IndexedFields(const QString& table)
{
    QStringList fields = ISqlConnection::IndexedFields(table);
    if (FKind != skSQLite)
        return fields;
    QSqlQuery list(FDb);
    QStringList indexes;
    if (list.exec(SqlitePragma(QStringLiteral("index_list"), table)))
        while (list.next())
            indexes << list.value(1).toString();
    for (const QString& index : std::as_const(indexes)) {
        QSqlQuery info(FDb);
        QStringList columns;
        if (info.exec(SqlitePragma(QStringLiteral("index_info"), index)))
            while (info.next())
                columns << info.value(2).toString();
        if (columns.size() == 1 && !columns.first().isEmpty() && !fields.contains(columns.first(), Qt::CaseInsensitive))
            fields << columns.first();
    }
    return fields;
}

QStringList TQtSqlConnection::ReadOnlyColumns(const QString& table)
{
    if (!IsOpen())
        throw EDatabaseError(msg::SqlNotConnected);
    QStringList columns;
    QSqlQuery q(FDb);
    if (FKind == skSQLite) {
        // Generated columns: hidden 2 (virtual) and 3 (stored) in the extended table information.
        if (q.exec(SqlitePragma(QStringLiteral("table_xinfo"), table)))
            while (q.next())
                if (q.value(6).toInt() == 2 || q.value(6).toInt() == 3)
                    columns << q.value(1).toString();
        return columns;
    }
    // A server with the standard catalogue (PostgreSQL): generated columns and identities the
    // server always gives. One without it answers with an error, and has none.
    q.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_name = ? "
                             "AND (is_generated = 'ALWAYS' OR identity_generation = 'ALWAYS') ORDER BY ordinal_position"));
    q.addBindValue(table == table.toUpper() ? table.toLower() : table); // unquoted names are kept in lower case
    if (q.exec())
        while (q.next())
            columns << q.value(0).toString();
    return columns;
}

TSqlColumn TQtSqlConnection::MapDeclaredType(const QString& declared)
{
    // Declared types repeat from statement to statement: each is read once per thread.
    thread_local QHash<QString, TSqlColumn> known;
    auto it = known.constFind(declared);
    if (it != known.constEnd())
        return *it;
    static const QRegularExpression wordRe(QStringLiteral("[A-Za-z]+"));
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    QStringList words;
    for (auto it = wordRe.globalMatch(declared.toUpper()); it.hasNext();)
        words.append(it.next().captured(0));
    int n1 = 0, n2 = 0;
    const auto sm = sizeRe.match(declared);
    if (sm.hasMatch()) {
        n1 = sm.captured(1).toInt();
        n2 = sm.captured(2).toInt();
    }
    struct Rule { std::initializer_list<const char*> Words; TFieldType Type; };
    static const Rule rules[] = {
        {{"BOOL", "BOOLEAN", "BIT", "LOGICAL"}, ftBoolean},
        {{"SMALLINT", "INT2", "TINYINT"}, ftSmallint},
        // SQLite keeps every integer in 64 bits, whatever its column declares (an alias of the
        // rowid included): only the declared small types stay narrow, and a value past them is
        // refused when it is read, never cut.
        {{"BIGINT", "INT8", "INT", "INTEGER", "MEDIUMINT", "INT4"}, ftLargeint},
        {{"COUNTER", "AUTOINCREMENT", "AUTOINC"}, ftLargeint},
        {{"CURRENCY", "MONEY"}, ftCurrency},
        {{"NUMERIC", "DECIMAL"}, ftBCD},
        {{"REAL", "FLOAT", "DOUBLE"}, ftFloat},
        {{"DATETIME", "TIMESTAMP"}, ftDateTime},
        {{"DATE"}, ftDate},
        {{"TIME"}, ftTime},
        {{"VARCHAR", "NVARCHAR", "VARYING", "VARCHAR2"}, ftString},
        {{"CHAR", "NCHAR", "CHARACTER"}, ftFixedChar},
        {{"TEXT", "MEMO", "CLOB", "NTEXT", "LONGTEXT"}, ftMemo},
        {{"BLOB", "BINARY", "VARBINARY", "IMAGE", "BYTEA"}, ftBlob},
    };
    TSqlColumn c;
    for (const Rule& r : rules) {
        for (const char* w : r.Words) {
            if (words.contains(QLatin1String(w))) {
                c.DataType = r.Type;
                break;
            }
        }
        if (c.DataType != ftUnknown)
            break;
    }
    if (c.DataType == ftLargeint
        && (words.contains(QLatin1String("COUNTER")) || words.contains(QLatin1String("AUTOINCREMENT"))
            || words.contains(QLatin1String("AUTOINC"))))
        c.AutoIncrement = true;
    switch (c.DataType) {
    case ftString:
        c.Size = n1 > 0 ? n1 : 255;
        break;
    case ftFixedChar:
        c.Size = n1 > 0 ? n1 : 1;
        break;
    case ftBCD:
        c.Precision = n1 > 0 ? n1 : 18;
        c.Size = n2;
        break;
    default:
        break;
    }
    if (known.size() < 1000)
        known.insert(declared, c);
    return c;
}
