#include "framework/db/qtsql/SqliteStatement.h"

#include "framework/core/FrameworkMessages.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/db/sql/SqlValues.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>
#include <limits>

#include <sqlite3.h>

namespace {

const QString kMultipleStatements = QStringLiteral("Unable to execute multiple statements at a time");

// A column of the current row as the Qt type of its storage class.
QVariant StorageValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(st, i);
        return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(st, i)));
    }
    case SQLITE_NULL:
        return QVariant();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, i)));
    }
    }
}

// The usual "yyyy-mm-dd" text of a column, read in place; an invalid date for anything else.
QDate IsoDate(sqlite3_stmt* st, int i)
{
    if (sqlite3_column_bytes(st, i) != 10)
        return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    auto digits = [p](int from, int count) {
        int n = 0;
        for (int k = from; k < from + count; ++k) {
            if (p[k] < '0' || p[k] > '9')
                return -1;
            n = n * 10 + (p[k] - '0');
        }
        return n;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (p[4] != '-' || p[7] != '-' || y <= 0 || m < 1 || m > 12 || d < 1)
        return {};
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d > kDays[m - 1] || (m == 2 && d == 29 && !QDate::isLeapYear(y)))
        return {};
    // The Julian day of a Gregorian date in integers (years 1..9999 here).
    const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    return QDate::fromJulianDay(d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045);
}

// A column of the current row in the type of its field, as every cursor of the layer gives it.
QVariant ColumnValue(sqlite3_stmt* st, int i, TFieldType t)
{
    const int storage = sqlite3_column_type(st, i);
    if (storage == SQLITE_NULL)
        return SqlValues::TypedNull(t);
    switch (t) {
    case ftLargeint:
    case ftAutoInc:
        if (storage == SQLITE_INTEGER)
            return QVariant(qlonglong(sqlite3_column_int64(st, i)));
        break;
    case ftFloat:
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
            return QVariant(sqlite3_column_double(st, i));
        break;
    case ftString:
    case ftMemo:
    case ftFixedChar:
        if (storage == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, i)));
        }
        break;
    case ftDate:
        if (storage == SQLITE_TEXT) {
            const QDate d = IsoDate(st, i);
            if (d.isValid())
                return QVariant(d);
        }
        return SqlValues::ParseDateValue(StorageValue(st, i), t);
    case ftTime:
    case ftDateTime:
        return SqlValues::ParseDateValue(StorageValue(st, i), t);
    default:
        break;
    }
    return SqlValues::Coerce(StorageValue(st, i), t);
}

// Binds the values in order; the first failing code, else SQLITE_OK.
int BindValues(sqlite3_stmt* st, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const int pos = i + 1;
        int rc = SQLITE_OK;
        if (SqlValues::IsNull(v)) {
            rc = sqlite3_bind_null(st, pos);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(st, pos, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(st, pos, v.toLongLong());
                break;
            case QMetaType::ULongLong:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(st, pos, qint64(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, pos, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(st, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate:
            case QMetaType::QTime:
            case QMetaType::QDateTime: {
                const QByteArray t = SqlValues::IsoText(v).toUtf8(); // SQLite keeps dates as ISO text
                rc = sqlite3_bind_text(st, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// The type that holds every value an undeclared column has in the whole result: SQLite gives
// each value of an expression its own storage class, so the first row cannot speak for the
// others (5 * 415 is an integer, 5 * 415.5 a fraction).
TFieldType TypeOfStorageRank(int rank)
{
    switch (rank) {
    case 1: return ftLargeint;
    case 2: return ftFloat;
    case 4: return ftBlob;
    default: return ftString;
    }
}

// A refusal of the database (a key, a reference, a required value) in words, the driver's
// text after it; any other failure as SQLite words it.
QString RefusalMessage(int extendedCode, const QString& text)
{
    if ((extendedCode & 0xff) != SQLITE_CONSTRAINT)
        return msg::SqlError.arg(text);
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_FOREIGNKEY: return msg::SqlRefusedForeignKey.arg(text);
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID: return msg::SqlRefusedUnique.arg(text);
    case SQLITE_CONSTRAINT_NOTNULL: return msg::SqlRefusedNotNull.arg(text);
    case SQLITE_CONSTRAINT_CHECK: return msg::SqlRefusedCheck.arg(text);
    default: return msg::SqlRefused.arg(text);
    }
}

bool ChangesSchema(const QString& sql)
{
    static const QRegularExpression words(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(sql).hasMatch();
}

// The statement's own text, without the ";" and blanks that may follow it.
QString OwnText(sqlite3_stmt* st)
{
    QString text = QString::fromUtf8(sqlite3_sql(st)).trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text;
}

// The lines of a statement's query plan as SQLite words them ("SCAN T", "SEARCH T USING ..."),
// each line's detail alone; empty when the text has no plan.
QStringList QueryPlan(sqlite3* db, const QString& sql)
{
    QStringList lines;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK && st)
        while (sqlite3_step(st) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return lines;
}

} // namespace

// An unfinished read holds the database: in rollback-journal mode its shared lock keeps every
// other connection from committing ("database is locked") for as long as a grid waits to be
// scrolled, and in write-ahead-log mode it keeps the reader on a snapshot that never shows what
// others saved since. So between packets (Pause) the cursor resets the statement, and runs it
// again when the reader reads on:
// - a statement that reads one table in the order of its integer key (SeekColumn) runs in its
//   seek form, the statement's rows after the last key read, and starts there;
// - any other steps past the rows it had read: the row it stopped on must be there again, else
//   (another workstation changed the rows before it) the newest of the last rows it read that is
//   still in the result, as it was or changed in place (its first column the same), marks where
//   to go on. Before each pause but the first the reader reads on as many rows as it has read
//   (ReadAhead) and keeps them, so the steps past add up to no more than the rows read.
// The first pause asks for nothing ahead: a window that shows its first page reads that page.
class TSqliteCursor : public ISqlCursor {
public:
    TSqliteCursor(TSqliteStatement* owner, TSqlColumns columns, bool hasRow, bool utf8, QVariantList values)
        : FOwner(owner), FSt(owner->Handle()), FColumns(std::move(columns)), FValues(std::move(values)),
          FPending(hasRow), FAtEnd(!hasRow), FUtf8(utf8) {}
    ~TSqliteCursor() override { Close(); }
    const TSqlColumns& Columns() const override { return FColumns; }
    bool Fetch(QVariantList& row) override
    {
        if (!Advance())
            return false;
        const int n = FColumns.size();
        row.resize(n);
        for (int i = 0; i < n; ++i)
            row[i] = ColumnValue(FSt, i, FColumns[i].DataType);
        return true;
    }
    bool FetchInto(ISqlRowSink& sink) override
    {
        if (!Advance())
            return false;
        sqlite3_stmt* st = FSt;
        const int n = FColumns.size();
        for (int i = 0; i < n; ++i) {
            const TFieldType t = FColumns[i].DataType;
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                sink.SetNull(i);
                continue;
            case SQLITE_INTEGER:
                if (t == ftLargeint || t == ftAutoInc) {
                    sink.SetInt64(i, sqlite3_column_int64(st, i));
                    continue;
                }
                if (t == ftInteger) {
                    const qint64 v = sqlite3_column_int64(st, i);
                    if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
                        sink.SetInt64(i, v);
                        continue;
                    }
                }
                if (t == ftFloat) {
                    sink.SetDouble(i, sqlite3_column_double(st, i));
                    continue;
                }
                break;
            case SQLITE_FLOAT:
                if (t == ftFloat) {
                    sink.SetDouble(i, sqlite3_column_double(st, i));
                    continue;
                }
                break;
            case SQLITE_TEXT:
                if (t == ftString || t == ftMemo || t == ftFixedChar) {
                    // In a UTF-8 database the text's bytes are its UTF-8 as they lie in the row:
                    // read as a blob, they need no terminating copy.
                    const auto* text = reinterpret_cast<const char*>(FUtf8 ? sqlite3_column_blob(st, i)
                                                                           : sqlite3_column_text(st, i));
                    sink.SetUtf8(i, text ? text : "", sqlite3_column_bytes(st, i));
                    continue;
                }
                if (t == ftDate) {
                    const QDate d = IsoDate(st, i);
                    if (d.isValid()) {
                        sink.SetDate(i, d);
                        continue;
                    }
                }
                break;
            default:
                break;
            }
            sink.SetValue(i, ColumnValue(st, i, t));
        }
        return true;
    }
    void Close() override
    {
        if (FOwner) {
            TSqliteStatement* owner = FOwner;
            FOwner = nullptr;
            FSt = nullptr;
            owner->CursorClosed(this);
        }
    }
    int ReadAhead() override
    {
        if (!FOwner || FAtEnd || FPaused || FPending)
            return 0;
        ChooseResume();
        const qint64 ahead = FPauses == 0 ? 0 : FSeekDirection != 0 ? std::min(FRead, kSeekAhead) : FRead;
        if (FSeekDirection == 0) {
            // The last rows before the pause are remembered, to find the place again.
            FPrints.clear();
            FPrintFrom = FRead + ahead - kPrints + 1;
        }
        return int(std::min<qint64>(ahead, std::numeric_limits<int>::max()));
    }
    void Pause() override
    {
        if (!FOwner || FAtEnd || FPaused)
            return;
        FPrintFrom = kNever;
        if (FPending) {
            FPending = false; // the first row is stepped to again
        } else {
            ChooseResume();
            if (FSeekDirection == 0 && (FPrints.empty() || FPrints.back().Pos != FRead)) {
                FPrints.clear();
                FPrints.push_back({FRead, Print()});
            }
        }
        FPaused = true;
        ++FPauses;
        sqlite3_reset(FSt);
    }
    void Detach()
    {
        FOwner = nullptr;
        FSt = nullptr;
        FAtEnd = true;
    }

private:
    static constexpr qint64 kSeekAhead = 4096; // a run that seeks costs about as much as a few rows
    static constexpr qint64 kPrints = 16;
    static constexpr qint64 kNever = std::numeric_limits<qint64>::max();

    // A row as SQLite keeps it, in two prints: of the whole row, and of its first column, which
    // stays when the row is changed in place (a key, a number, a name).
    struct TRowPrint {
        size_t Whole = 0;
        size_t First = 0;
        bool operator==(const TRowPrint& o) const { return Whole == o.Whole && First == o.First; }
    };
    struct TPrintAt {
        qint64 Pos; // the row's place in the result, from 1
        TRowPrint Print;
    };

    // Puts the statement on the next row of the result; false at its end.
    bool Advance()
    {
        if (!FOwner || FAtEnd)
            return false;
        bool row = false;
        if (FPending) {
            FPending = false;
            row = true;
        } else if (FPaused) {
            row = FSeekDirection != 0 ? ResumeBySeek() : ResumeByStepping(); // tried again after an error
            FPaused = false;
        } else {
            try {
                row = FOwner->Step(FSt);
            } catch (...) {
                // The statement was reset: reading on starts after the last row read, not anew.
                FPaused = true;
                FPrints.clear();
                throw;
            }
        }
        if (!row) {
            FAtEnd = true;
            sqlite3_reset(FSt); // a finished read holds no lock
            return false;
        }
        if (++FRead == 1)
            NoteFirstRow();
        else if (FSeekDirection != 0)
            FSeekKey = sqlite3_column_int64(FSt, FSeekColumn);
        else if (FRead >= FPrintFrom)
            FPrints.push_back({FRead, Print()});
        return true;
    }

    // The integer values of the first row: with the last row's at a pause they tell which way a
    // key runs.
    void NoteFirstRow()
    {
        const int n = FColumns.size();
        FFirstInts.assign(size_t(n), 0);
        FFirstIsInt.assign(size_t(n), false);
        for (int i = 0; i < n; ++i)
            if (sqlite3_column_type(FSt, i) == SQLITE_INTEGER) {
                FFirstIsInt[size_t(i)] = true;
                FFirstInts[size_t(i)] = sqlite3_column_int64(FSt, i);
            }
    }

    // Whether reading on seeks: once the statement can seek and the rows read so far show which
    // way its key runs (the first row's key and the current one's differ), for good.
    void ChooseResume()
    {
        if (FSeekDirection != 0 || FRead < 2)
            return;
        const int col = FOwner->SeekColumn();
        if (col < 0 || size_t(col) >= FFirstIsInt.size() || !FFirstIsInt[size_t(col)]
            || sqlite3_column_type(FSt, col) != SQLITE_INTEGER)
            return;
        const qint64 first = FFirstInts[size_t(col)], last = sqlite3_column_int64(FSt, col);
        if (first == last || !FOwner->SeekStatement(last < first))
            return;
        FSeekColumn = col;
        FSeekDirection = last > first ? 1 : -1;
        FSeekKey = last;
    }

    // Runs the seek form of the statement (its values bound again) from the last key read.
    bool ResumeBySeek()
    {
        sqlite3_stmt* seek = FOwner->SeekStatement(FSeekDirection < 0);
        FOwner->BindSeek(seek, FValues, FSeekKey);
        FSt = seek;
        return FOwner->Step(FSt);
    }

    // Runs the statement again (its values stay bound) and puts it on the row after the last one
    // read; false when there is none.
    bool ResumeByStepping()
    {
        qint64 k = 0;
        while (k < FRead && FOwner->Step(FSt))
            ++k;
        if (k == FRead && (FRead == 0 || FPrints.empty() || Print() == FPrints.back().Print))
            return FOwner->Step(FSt); // the usual case: the rows before are as they were
        // The rows before changed: go on after the newest row remembered that is still there, as
        // it was or else changed in place. Of several such rows, the one nearest to where it was.
        QSet<size_t> wholes, firsts;
        for (const TPrintAt& p : FPrints) {
            wholes.insert(p.Print.Whole);
            firsts.insert(p.Print.First);
        }
        QMultiHash<size_t, qint64> wholeAt, firstAt; // the positions of those rows now
        sqlite3_reset(FSt);
        qint64 pos = 0;
        while (FOwner->Step(FSt)) {
            ++pos;
            const TRowPrint p = Print();
            if (wholes.contains(p.Whole))
                wholeAt.insert(p.Whole, pos);
            if (firsts.contains(p.First))
                firstAt.insert(p.First, pos);
        }
        sqlite3_reset(FSt);
        qint64 after = -1;
        for (qint64 t = qint64(FPrints.size()) - 1; t >= 0 && after < 0; --t) {
            QList<qint64> found = wholeAt.values(FPrints[size_t(t)].Print.Whole);
            if (found.isEmpty())
                found = firstAt.values(FPrints[size_t(t)].Print.First);
            const qint64 was = FPrints[size_t(t)].Pos;
            for (const qint64 at : found)
                if (after < 0 || std::abs(at - was) < std::abs(after - was))
                    after = at;
        }
        FRead = after >= 0 ? after : FRead;
        for (k = 0; k < FRead; ++k)
            if (!FOwner->Step(FSt))
                return false;
        return FOwner->Step(FSt);
    }

    TRowPrint Print() const
    {
        sqlite3_stmt* st = FSt;
        TRowPrint print;
        for (int i = 0; i < FColumns.size(); ++i) {
            const int type = sqlite3_column_type(st, i);
            size_t h = 0;
            switch (type) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER: h = qHash(qint64(sqlite3_column_int64(st, i))); break;
            case SQLITE_FLOAT: h = qHash(sqlite3_column_double(st, i)); break;
            default: {
                const void* data = sqlite3_column_blob(st, i);
                const int bytes = sqlite3_column_bytes(st, i);
                h = data ? qHashBits(data, size_t(bytes)) : 0;
            }
            }
            h = qHashMulti(0, type, h);
            if (i == 0)
                print.First = h;
            print.Whole = qHashMulti(print.Whole, h);
        }
        return print;
    }

    TSqliteStatement* FOwner;
    sqlite3_stmt* FSt;     // the statement the rows come from: the owner's, or its seek form
    TSqlColumns FColumns;
    QVariantList FValues;  // the values the statement runs with
    bool FPending;  // the first row was stepped to when the statement ran
    bool FAtEnd;
    bool FUtf8;     // the database keeps its texts in UTF-8
    bool FPaused = false;       // reset between packets: resumes before the next step
    qint64 FPauses = 0;
    qint64 FRead = 0;           // rows of the result read (handed out or ahead)
    std::vector<qint64> FFirstInts; // the first row's integers
    std::vector<bool> FFirstIsInt;
    int FSeekColumn = -1;
    int FSeekDirection = 0;     // 1: the key rises, -1: it falls, 0: the cursor steps past instead
    qint64 FSeekKey = 0;        // the key of the last row read, once seeking
    qint64 FPrintFrom = kNever; // rows from this place on are remembered before a pause
    std::vector<TPrintAt> FPrints;
};

TSqliteStatement::TSqliteStatement(TQtSqlConnection* connection) : FConnection(connection)
{
    FConnection->Attach(this);
}

TSqliteStatement::~TSqliteStatement()
{
    Release();
    if (FConnection)
        FConnection->Detach(this);
}

sqlite3* TSqliteStatement::Db() const
{
    return FConnection ? static_cast<sqlite3*>(FConnection->SqliteHandle()) : nullptr;
}

void TSqliteStatement::CheckConnection() const
{
    if (!FConnection || !FConnection->IsOpen() || !Db())
        throw EDatabaseError(msg::SqlNotConnected, FSql, QString());
}

void TSqliteStatement::Fail(int rc) const
{
    sqlite3* db = Db();
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw EDatabaseError(msg::SqlError.arg(text), FSql, text);
}

void TSqliteStatement::DetachCursor()
{
    if (FCursor)
        FCursor->Detach();
    FCursor = nullptr;
    ResetSeeks();
}

void TSqliteStatement::ResetSeeks()
{
    for (sqlite3_stmt* seek : FSeek)
        if (seek)
            sqlite3_reset(seek);
}

void TSqliteStatement::Release()
{
    FDescribed = false;
    DetachCursor();
    for (int k = 0; k < 2; ++k) {
        sqlite3_finalize(FSeek[k]);
        FSeek[k] = nullptr;
        FSeekTried[k] = false;
    }
    FSeekColumn = -2;
    if (FStmt) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
    }
}

void TSqliteStatement::ConnectionGone()
{
    Release();
    FConnection = nullptr;
}

void TSqliteStatement::CursorClosed(TSqliteCursor* cursor)
{
    if (FCursor != cursor)
        return;
    FCursor = nullptr;
    if (FStmt)
        sqlite3_reset(FStmt); // a finished read holds no lock
    ResetSeeks();
}

void TSqliteStatement::Prepare(const QString& sql)
{
    CheckConnection();
    Release();
    FSql = sql;
    FUtf8Text = -1;
    FChangesSchema = ChangesSchema(sql);
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(Db(), utf8.constData(), int(utf8.size()), &st, &tail);
    FConnection->LockWaitDone(); // reading the schema may have waited for a lock
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        Fail(rc);
    }
    // Only comments and blanks may follow the statement.
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        const int rc2 = sqlite3_prepare_v2(Db(), tail, -1, &next, &rest);
        sqlite3_finalize(next);
        if (rc2 != SQLITE_OK || next) {
            sqlite3_finalize(st);
            throw EDatabaseError(msg::SqlError.arg(kMultipleStatements), FSql, kMultipleStatements);
        }
        if (rest == tail)
            break;
        tail = rest;
    }
    if (!st) {
        const QString text = QStringLiteral("empty statement");
        throw EDatabaseError(msg::SqlError.arg(text), FSql, text);
    }
    FStmt = st;
}

bool TSqliteStatement::ReturnsRows()
{
    if (!FStmt)
        Prepare(FSql);
    return sqlite3_column_count(FStmt) > 0;
}

TSqlColumns TSqliteStatement::Describe()
{
    if (!FStmt)
        Prepare(FSql);
    // Columns that all have a declared type depend only on the statement: kept until the
    // statement is prepared again (also by SQLite itself after a schema change).
    const int reprepared = sqlite3_stmt_status(FStmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (FDescribed && FDescribedReprepare == reprepared && FDescribedSchema == FConnection->SchemaVersion())
        return FColumns;
    bool declared = true;
    TSqlColumns cols;
    const int n = sqlite3_column_count(FStmt);
    cols.reserve(n);
    for (int i = 0; i < n; ++i) {
        const char* decl = sqlite3_column_decltype(FStmt, i);
        TSqlColumn c;
        if (decl && *decl)
            c = TQtSqlConnection::MapDeclaredType(QString::fromUtf8(decl));
        if (c.DataType == ftUnknown) {
            declared = false;
            // No declared type: the storage class of the current (first) row, until the whole
            // result is looked at (TypeUndeclaredColumns).
            switch (sqlite3_column_type(FStmt, i)) {
            case SQLITE_INTEGER: c.DataType = ftLargeint; break;
            case SQLITE_FLOAT: c.DataType = ftFloat; break;
            case SQLITE_BLOB: c.DataType = ftBlob; break;
            default: c.DataType = ftString; c.Size = 255; break;
            }
        }
        c.Name = QString::fromUtf8(sqlite3_column_name(FStmt, i));
        const char* table = sqlite3_column_table_name(FStmt, i);
        const char* origin = sqlite3_column_origin_name(FStmt, i);
        if (table && origin) {
            const QString originName = QString::fromUtf8(origin);
            const TSqlColumns tableCols = FConnection->TableColumns(QString::fromUtf8(table));
            for (const TSqlColumn& tc : tableCols) {
                if (tc.Name.compare(originName, Qt::CaseInsensitive) == 0) {
                    c.Required = tc.Required;
                    c.AutoIncrement = tc.AutoIncrement;
                    break;
                }
            }
        }
        cols.append(c);
    }
    FDescribed = declared;
    if (declared) {
        FColumns = cols;
        FDescribedReprepare = reprepared;
        FDescribedSchema = FConnection->SchemaVersion();
    }
    return cols;
}

void TSqliteStatement::Bind(const QVariantList& values)
{
    const int expected = sqlite3_bind_parameter_count(FStmt);
    if (expected != values.size())
        throw EDatabaseError(msg::SqlParamCount.arg(expected).arg(values.size()), FSql, QString());
    const int rc = BindValues(FStmt, values);
    if (rc != SQLITE_OK)
        Fail(rc);
}

bool TSqliteStatement::Step(sqlite3_stmt* st)
{
    // A statement started while its connection waits for a lock (by a timer that ran in the
    // wait) would run under the waiting one: it is refused.
    if (FConnection && FConnection->WaitingForLock())
        throw EDatabaseError(msg::OperationRunning, FSql, QString());
    const int rc = sqlite3_step(st);
    if (FConnection)
        FConnection->LockWaitDone();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int code = sqlite3_extended_errcode(Db());
    QString text = QString::fromUtf8(sqlite3_errmsg(Db()));
    sqlite3_reset(st);
    if (text.isEmpty())
        text = QString::fromUtf8(sqlite3_errstr(rc));
    throw EDatabaseError(RefusalMessage(code, text), FSql, text);
}

bool TSqliteStatement::Run(const QVariantList& values)
{
    CheckConnection();
    if (!FStmt)
        Prepare(FSql);
    DetachCursor();
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
    Bind(values);
    const bool row = Step(FStmt);
    if (FChangesSchema)
        FConnection->ForgetSchema();
    return row;
}

std::unique_ptr<ISqlCursor> TSqliteStatement::Open(const QVariantList& values)
{
    const bool row = Run(values);
    if (sqlite3_column_count(FStmt) == 0) {
        sqlite3_reset(FStmt);
        throw EDatabaseError(msg::SqlNoResultSet, FSql, QString());
    }
    TSqlColumns columns = Describe();
    if (row)
        TypeUndeclaredColumns(columns, values);
    if (FUtf8Text < 0) {
        // The text encoding of the database (fixed when it was made): "UTF-8", "UTF-16le" or "UTF-16be".
        FUtf8Text = 0;
        sqlite3_stmt* enc = nullptr;
        if (sqlite3_prepare_v2(Db(), "PRAGMA encoding", -1, &enc, nullptr) == SQLITE_OK && sqlite3_step(enc) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(enc, 0));
            FUtf8Text = name && std::strcmp(name, "UTF-8") == 0 ? 1 : 0;
        }
        sqlite3_finalize(enc);
    }
    auto cursor = std::make_unique<TSqliteCursor>(this, std::move(columns), row, FUtf8Text == 1, values);
    FCursor = cursor.get();
    return cursor;
}

qint64 TSqliteStatement::Execute(const QVariantList& values, QVariantList* outputs)
{
    const bool row = Run(values);
    const bool select = sqlite3_column_count(FStmt) > 0;
    const qint64 affected = select ? -1 : sqlite3_changes64(Db());
    if (outputs) {
        outputs->clear();
        if (select && row) {
            const int n = sqlite3_column_count(FStmt);
            for (int i = 0; i < n; ++i)
                outputs->append(StorageValue(FStmt, i));
        }
    }
    sqlite3_reset(FStmt);
    return affected;
}

int TSqliteStatement::SeekColumn()
{
    if (FSeekColumn != -2)
        return FSeekColumn;
    FSeekColumn = -1;
    sqlite3* db = Db();
    if (!FStmt || !db || !sqlite3_stmt_readonly(FStmt))
        return -1;
    // A column of the result that is a table's integer key (its rowid)...
    const int n = sqlite3_column_count(FStmt);
    int key = -1;
    for (int i = 0; i < n && key < 0; ++i) {
        const char* base = sqlite3_column_database_name(FStmt, i);
        const char* table = sqlite3_column_table_name(FStmt, i);
        const char* origin = sqlite3_column_origin_name(FStmt, i);
        const char* type = nullptr;
        const char* collation = nullptr;
        int notNull = 0, primary = 0, autoIncrement = 0;
        if (base && table && origin
            && sqlite3_table_column_metadata(db, base, table, origin, &type, &collation, &notNull, &primary,
                                             &autoIncrement) == SQLITE_OK
            && primary && type && sqlite3_stricmp(type, "INTEGER") == 0)
            key = i;
    }
    if (key < 0)
        return -1;
    // ... named by no other column ...
    for (int i = 0; i < n; ++i)
        if (i != key && sqlite3_stricmp(sqlite3_column_name(FStmt, i), sqlite3_column_name(FStmt, key)) == 0)
            return -1;
    // ... and a plan that reads that one table in the key's order: its whole length, or a range
    // of its key; one result row per table row, no sorting, no index, no second table.
    const QStringList plan = QueryPlan(db, OwnText(FStmt));
    if (plan.size() != 1)
        return -1;
    const QString& line = plan.first();
    const bool scan = line.startsWith(QLatin1String("SCAN ")) && !line.contains(QLatin1String(" USING "))
                      && !line.contains(QLatin1String("VIRTUAL TABLE")) && line != QLatin1String("SCAN CONSTANT ROW");
    const bool range = line.startsWith(QLatin1String("SEARCH "))
                       && (line.contains(QLatin1String(" USING INTEGER PRIMARY KEY (rowid>"))
                           || line.contains(QLatin1String(" USING INTEGER PRIMARY KEY (rowid<")));
    if (scan || range)
        FSeekColumn = key;
    return FSeekColumn;
}

sqlite3_stmt* TSqliteStatement::SeekStatement(bool descending)
{
    const int k = descending ? 1 : 0;
    if (FSeekTried[k])
        return FSeek[k];
    FSeekTried[k] = true;
    const int key = SeekColumn();
    sqlite3* db = Db();
    if (key < 0 || !db)
        return nullptr;
    // The rows of the statement past a key, in the key's order: the same rows in the same order
    // as stepping past, since the statement's rows run by that key. Only a plan that seeks in the
    // table's key is taken.
    QString name = QString::fromUtf8(sqlite3_column_name(FStmt, key));
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    const QString text = QStringLiteral("SELECT * FROM (%1\n) WHERE \"%2\" %3 ? ORDER BY \"%2\"%4")
                             .arg(OwnText(FStmt), name, descending ? QStringLiteral("<") : QStringLiteral(">"),
                                  descending ? QStringLiteral(" DESC") : QString());
    const QStringList plan = QueryPlan(db, text);
    if (plan.size() != 1 || !plan.first().startsWith(QLatin1String("SEARCH "))
        || !plan.first().contains(QLatin1String(" USING INTEGER PRIMARY KEY ("))
        || !plan.first().contains(descending ? QLatin1String("rowid<?") : QLatin1String("rowid>?")))
        return nullptr;
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK || !st
        || sqlite3_column_count(st) != sqlite3_column_count(FStmt)
        || sqlite3_bind_parameter_count(st) != sqlite3_bind_parameter_count(FStmt) + 1) {
        sqlite3_finalize(st);
        return nullptr;
    }
    FSeek[k] = st;
    return st;
}

void TSqliteStatement::BindSeek(sqlite3_stmt* seek, const QVariantList& values, qint64 key)
{
    sqlite3_reset(seek);
    sqlite3_clear_bindings(seek);
    int rc = BindValues(seek, values);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(seek, sqlite3_bind_parameter_count(seek), key);
    if (rc != SQLITE_OK)
        Fail(rc);
}

void TSqliteStatement::TypeUndeclaredColumns(TSqlColumns& columns, const QVariantList& values)
{
    // Only columns whose first value may not hold the later ones: an integer or a Null.
    QList<int> undeclared;
    for (int i = 0; i < columns.size() && i < sqlite3_column_count(FStmt); ++i) {
        const char* decl = sqlite3_column_decltype(FStmt, i);
        if (decl && *decl && TQtSqlConnection::MapDeclaredType(QString::fromUtf8(decl)).DataType != ftUnknown)
            continue;
        const int storage = sqlite3_column_type(FStmt, i);
        if (storage == SQLITE_INTEGER || storage == SQLITE_NULL)
            undeclared << i;
    }
    // A statement that writes is never run twice.
    if (undeclared.isEmpty() || !sqlite3_stmt_readonly(FStmt))
        return;
    const QString text = OwnText(FStmt);
    QStringList names, ranks;
    for (int i = 0; i < columns.size(); ++i)
        names << QStringLiteral("c%1").arg(i);
    for (int i : undeclared)
        ranks << QStringLiteral("max(CASE typeof(c%1) WHEN 'integer' THEN 1 WHEN 'real' THEN 2 WHEN 'text' THEN 3 "
                                "WHEN 'blob' THEN 4 ELSE 0 END)")
                     .arg(i);
    const QByteArray probe = QStringLiteral("WITH kv_probe(%1) AS (%2\n) SELECT %3 FROM kv_probe")
                                 .arg(names.join(QLatin1Char(',')), text, ranks.join(QLatin1Char(',')))
                                 .toUtf8();
    sqlite3_stmt* st = nullptr;
    // A text that cannot stand inside a WITH (a PRAGMA, say) keeps the first row's types.
    if (sqlite3_prepare_v2(Db(), probe.constData(), int(probe.size()), &st, nullptr) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return;
    }
    if (BindValues(st, values) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        for (int k = 0; k < undeclared.size(); ++k) {
            TSqlColumn& c = columns[undeclared[k]];
            const int rank = sqlite3_column_int(st, k);
            if (rank == 0)
                continue; // Null throughout: as the first row said
            c.DataType = TypeOfStorageRank(rank);
            c.Size = c.DataType == ftString ? 255 : 0;
        }
    }
    sqlite3_finalize(st);
}

std::unique_ptr<ISqlStatement> CreateSqliteStatement(TQtSqlConnection* AConnection)
{
    return std::make_unique<TSqliteStatement>(AConnection);
}
