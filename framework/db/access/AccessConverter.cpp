#include "framework/db/access/AccessConverter.h"

#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemErrors.h"
#include "framework/platform/SystemInfo.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QElapsedTimer>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QRegularExpression>
#include <QTemporaryFile>

#include "framework/platform/FileReplace.h"
#include <QtEndian>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

// glib first: mdbtools.h includes it inside its extern "C" block.
#include <glib.h>
#include <mdbtools.h>

namespace {

constexpr qint64 kHeaderSize = 0x20;
// What libmdb copies into a bound buffer: a value of a fixed column, a text (at most 255
// characters, 765 bytes of UTF-8) or the in-row part of an OLE object (at most a row, within a
// page). Memo texts are not bound: each is read whole on its own (mdb_col_to_string).
constexpr size_t kBindSize = 4096;
constexpr int kRowsPerProgress = 256;

struct THeader {
    bool Access = false;
    int Version = -1; // byte 0x14: 0 Jet 3, 1 Jet 4, 2.. ACE
};

THeader ReadHeader(const QString& file)
{
    THeader h;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    const QByteArray head = f.read(kHeaderSize);
    const QByteArray magic = head.mid(4, 15);
    if (magic != "Standard Jet DB" && magic != "Standard ACE DB")
        return h;
    h.Access = true;
    if (head.size() > 0x14)
        h.Version = static_cast<unsigned char>(head[0x14]);
    return h;
}

QString Quote(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString Utf8(const char* s) { return QString::fromUtf8(s); }

[[noreturn]] void Damaged(const QString& file, const QString& why)
{
    throw EDatabaseError(msg::AccessDamaged.arg(QDir::toNativeSeparators(file), why));
}

// Whether a name holds a control character, which MS Access allows in no name: a changed byte.
bool HasControlCharacter(const QString& name)
{
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// A name as a message shows it: a control character as its code.
QString ShownName(const QString& name)
{
    QString shown;
    for (const QChar c : name)
        shown += c.category() == QChar::Other_Control ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    return shown;
}

// The open MS Access file.
class TMdb {
public:
    explicit TMdb(const QString& file) : FFile(file)
    {
        try {
            Open();
        } catch (...) {
            // The destructor does not run for a constructor that throws.
            if (FHandle)
                mdb_close(FHandle);
            FHandle = nullptr;
            throw;
        }
    }
    ~TMdb()
    {
        if (FHandle)
            mdb_close(FHandle);
    }
    TMdb(const TMdb&) = delete;
    TMdb& operator=(const TMdb&) = delete;

    MdbHandle* Handle() const { return FHandle; }

    std::vector<MdbCatalogEntry*> Tables(bool userOnly) const
    {
        std::vector<MdbCatalogEntry*> result;
        for (unsigned i = 0; i < FHandle->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(FHandle->catalog, i));
            if (e->object_type == MDB_TABLE && (!userOnly || mdb_is_user_table(e)))
                result.push_back(e);
        }
        return result;
    }

private:
    void Open()
    {
        const QString& file = FFile;
        const QByteArray path = QFile::encodeName(file);
        // Jet 3 text is in the code page of the file (1251 for Russian databases); libmdb
        // takes it from MDB_JET3_CHARSET, defaulting to 1252.
        FHandle = mdb_open(path.constData(), MDB_NOFLAGS);
        if (!FHandle)
            Damaged(file, QStringLiteral("файл не открывается"));
        if (IS_JET3(FHandle) && qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET") && FHandle->f->code_page != 0) {
            const QByteArray cp = "CP" + QByteArray::number(FHandle->f->code_page);
            mdb_iconv_close(FHandle);
            qputenv("MDB_JET3_CHARSET", cp);
            mdb_iconv_init(FHandle);
            qunsetenv("MDB_JET3_CHARSET");
        }
        mdb_set_bind_size(FHandle, kBindSize);
        mdb_set_boolean_fmt_numbers(FHandle);
        if (!mdb_read_catalog(FHandle, MDB_TABLE))
            Damaged(file, QStringLiteral("не читается список таблиц"));
    }

    QString FFile;
    MdbHandle* FHandle = nullptr;
};

struct TTableDefDeleter {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TTableDefPtr = std::unique_ptr<MdbTableDef, TTableDefDeleter>;

// The file a message names for a scratch file: the file it is made for.
QString Shown(const QString& file)
{
    const QString target = KvScratchTarget(file);
    return QDir::toNativeSeparators(target.isEmpty() ? file : target);
}

// The SQLite database being written.
class TSqliteOut {
public:
    explicit TSqliteOut(const QString& file) : FFile(file)
    {
        const QByteArray path = file.toUtf8();
        if (sqlite3_open_v2(path.constData(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            const QString why = FDb ? Utf8(sqlite3_errmsg(FDb)) : QString();
            sqlite3_close(FDb);
            FDb = nullptr;
            throw EDatabaseError(msg::AccessWrite.arg(Shown(file), KvWriteErrorCause(file, why)));
        }
        Exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        Exec(QStringLiteral("PRAGMA synchronous=OFF"));
    }
    ~TSqliteOut() { Close(); }
    TSqliteOut(const TSqliteOut&) = delete;
    TSqliteOut& operator=(const TSqliteOut&) = delete;

    void Close()
    {
        if (FDb)
            sqlite3_close_v2(FDb);
        FDb = nullptr;
    }
    void Exec(const QString& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(FDb, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString why = err ? Utf8(err) : QString();
            sqlite3_free(err);
            FailedWrite();
            throw EDatabaseError(msg::SqlError.arg(why), sql);
        }
    }
    sqlite3* Db() const { return FDb; }

    // Raises the error of a write the disk could not take (full, or no room for this user), as
    // every writer names it; returns for any other error.
    void FailedWrite() const
    {
        const int code = sqlite3_errcode(FDb);
        const int system = sqlite3_system_errno(FDb);
        if (code == SQLITE_FULL || system == ENOSPC || system == EDQUOT || KvDiskIsFull(FFile))
            throw EDatabaseError(msg::AccessWrite.arg(Shown(FFile), KvSystemErrorText(ENOSPC)));
    }

private:
    QString FFile;
    sqlite3* FDb = nullptr;
};

struct TStmt {
    sqlite3_stmt* St = nullptr;
    ~TStmt() { sqlite3_finalize(St); }
};

// One column as it is written.
struct TColumnPlan {
    MdbColumn* Col = nullptr;
    QString Name;
    QString Decl;
    bool AutoKey = false;
    std::vector<char> Buffer;
    int Length = 0;
    // A text column's declared length in characters; 0 for other columns.
    int MaxChars = 0;
};

QString DefaultClause(const MdbColumn* col)
{
    const char* value = mdb_col_get_prop(col, "DefaultValue");
    if (!value || !*value)
        return QString();
    const QString v = Utf8(value).trimmed();
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (number.match(v).hasMatch())
        return QStringLiteral(" DEFAULT ") + v;
    // A quoted text literal; expressions (Now(), Date() ...) have no SQLite counterpart.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) {
        QString text = v.mid(1, v.size() - 2);
        text.replace(QLatin1String("\"\""), QLatin1String("\""));
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QStringLiteral(" DEFAULT '") + text + QLatin1Char('\'');
    }
    return QString();
}

// The declared length of a text column in characters (Jet 4 and ACE count it in bytes of UCS-2).
int TextLength(const MdbHandle* mdb, const MdbColumn* col)
{
    return IS_JET3(mdb) ? col->col_size : col->col_size / 2;
}

QString Declaration(const MdbHandle* mdb, const MdbColumn* col)
{
    switch (col->col_type) {
    case MDB_BOOL: return QStringLiteral("BOOLEAN");
    case MDB_BYTE: return QStringLiteral("TINYINT");
    case MDB_INT: return QStringLiteral("SMALLINT");
    case MDB_LONGINT: return QStringLiteral("INTEGER");
    case MDB_MONEY: return QStringLiteral("CURRENCY");
    case MDB_FLOAT: return QStringLiteral("FLOAT");
    case MDB_DOUBLE: return QStringLiteral("DOUBLE");
    case MDB_DATETIME: return QStringLiteral("DATETIME");
    case MDB_BINARY: return QStringLiteral("BLOB");
    case MDB_TEXT: {
        const int chars = TextLength(mdb, col);
        return QStringLiteral("VARCHAR(%1)").arg(chars > 0 ? chars : 255);
    }
    case MDB_OLE: return QStringLiteral("BLOB");
    case MDB_MEMO: return QStringLiteral("TEXT");
    case MDB_REPID: return QStringLiteral("VARCHAR(38)");
    case MDB_NUMERIC: return QStringLiteral("DECIMAL(%1,%2)").arg(col->col_prec).arg(col->col_scale);
    default: return QStringLiteral("INTEGER");
    }
}

// Days since 1899-12-30 with the time as the fraction (negative days keep a positive time).
QString DateTimeText(double days, bool* ok)
{
    *ok = std::isfinite(days) && std::fabs(days) < 3.0e6;
    if (!*ok)
        return QString();
    const double whole = std::trunc(days);
    qint64 msec = std::llround(std::fabs(days - whole) * 86400000.0);
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    if (msec >= 86400000) {
        msec -= 86400000;
        date = date.addDays(1);
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msec));
    *ok = date.isValid() && date.year() > 0;
    if (!*ok)
        return QString();
    QString text = QStringLiteral("%1-%2-%3 %4")
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'))
                       .arg(time.toString(QStringLiteral("hh:mm:ss")));
    if (time.msec())
        text += QStringLiteral(".%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
    return text;
}

// The shortest decimal that reads back as the same single, as a double (0.15f → 0.15).
double SingleAsDouble(float f)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

struct TRowError {
    QString Why;
};

// Binds the current row's value of one column; TRowError when it cannot be read.
void BindValue(MdbHandle* mdb, sqlite3_stmt* st, int index, TColumnPlan& plan, const MdbField& field)
{
    MdbColumn* col = plan.Col;
    const int type = col->col_type;
    if (type == MDB_BOOL) {
        sqlite3_bind_int(st, index, plan.Length > 0 && plan.Buffer[0] != '0' ? 1 : 0);
        return;
    }
    if (field.is_null) {
        sqlite3_bind_null(st, index);
        return;
    }
    const auto* raw = static_cast<const unsigned char*>(field.value);
    auto need = [&](int size) {
        if (!raw || field.siz < size)
            throw TRowError{QStringLiteral("столбец '%1': неполное значение").arg(plan.Name)};
    };
    switch (type) {
    case MDB_BYTE:
        need(1);
        sqlite3_bind_int(st, index, raw[0]);
        return;
    case MDB_INT: {
        need(2);
        qint16 v;
        std::memcpy(&v, raw, 2);
        sqlite3_bind_int(st, index, qFromLittleEndian(v));
        return;
    }
    case MDB_LONGINT: {
        need(4);
        qint32 v;
        std::memcpy(&v, raw, 4);
        sqlite3_bind_int64(st, index, qFromLittleEndian(v));
        return;
    }
    case MDB_FLOAT: {
        need(4);
        quint32 bits;
        std::memcpy(&bits, raw, 4);
        bits = qFromLittleEndian(bits);
        float f;
        std::memcpy(&f, &bits, 4);
        sqlite3_bind_double(st, index, SingleAsDouble(f));
        return;
    }
    case MDB_DOUBLE:
    case MDB_DATETIME: {
        need(8);
        quint64 bits;
        std::memcpy(&bits, raw, 8);
        bits = qFromLittleEndian(bits);
        double d;
        std::memcpy(&d, &bits, 8);
        if (type == MDB_DOUBLE) {
            sqlite3_bind_double(st, index, d);
            return;
        }
        bool ok = false;
        const QByteArray text = DateTimeText(d, &ok).toUtf8();
        if (!ok)
            throw TRowError{QStringLiteral("столбец '%1': недопустимая дата (%2)").arg(plan.Name).arg(d)};
        sqlite3_bind_text(st, index, text.constData(), text.size(), SQLITE_TRANSIENT);
        return;
    }
    case MDB_MONEY:
    case MDB_NUMERIC: {
        // libmdb writes the exact decimal text ("18.0000"); the column's affinity makes it a number.
        bool ok = false;
        const double v = QByteArray(plan.Buffer.data(), plan.Length).toDouble(&ok);
        if (!ok)
            throw TRowError{QStringLiteral("столбец '%1': недопустимое число").arg(plan.Name)};
        if (type == MDB_MONEY)
            sqlite3_bind_double(st, index, v);
        else
            sqlite3_bind_text(st, index, plan.Buffer.data(), plan.Length, SQLITE_TRANSIENT);
        return;
    }
    case MDB_OLE: {
        size_t size = 0;
        void* data = plan.Length > 0 ? mdb_ole_read_full(mdb, col, &size) : nullptr;
        if (!data) {
            sqlite3_bind_zeroblob(st, index, 0);
            return;
        }
        sqlite3_bind_blob64(st, index, data, size, SQLITE_TRANSIENT);
        g_free(data);
        return;
    }
    case MDB_BINARY:
        sqlite3_bind_blob(st, index, raw ? raw : reinterpret_cast<const unsigned char*>(""), field.siz, SQLITE_TRANSIENT);
        return;
    case MDB_MEMO: {
        // The whole text, however long (the reading process's memory limit bounds it).
        char* text = mdb_col_to_string(mdb, mdb->pg_buf, field.start, MDB_MEMO, field.siz);
        if (!text) {
            sqlite3_bind_text(st, index, "", 0, SQLITE_STATIC);
            return;
        }
        sqlite3_bind_text(st, index, text, int(qstrlen(text)), SQLITE_TRANSIENT);
        g_free(text);
        return;
    }
    default:
        sqlite3_bind_text(st, index, plan.Buffer.data(), plan.Length, SQLITE_TRANSIENT);
        return;
    }
}

// The bytes of a memo text, fed as they lie on their pages: MS Access keeps no NUL character in a
// text, and libmdb's text ends at the first one, so a NUL is the value's bytes zeroed or
// overwritten (the text would come out shorter than its head says). Jet 3 has a byte per
// character; Jet 4 and ACE two (UTF-16), or, after the mark FF FE, one per character with a zero
// byte switching between one and two (two such switches in a row stand for no text at all).
class TMemoTextScan {
public:
    explicit TMemoTextScan(bool AJet3) : FJet3(AJet3) {}
    // False when the bytes give a NUL character.
    bool Feed(const unsigned char* ABytes, qint64 ACount)
    {
        for (qint64 i = 0; i < ACount; ++i, ++FSeen)
            if (!FeedByte(ABytes[i]))
                return false;
        return true;
    }
    qint64 Seen() const { return FSeen; }

private:
    bool FeedByte(unsigned char b)
    {
        if (FJet3)
            return b != 0;
        if (FSeen < 2 && !FCompressed) {
            FHead[FSeen] = b;
            if (FSeen == 1) {
                if (FHead[0] == 0xFF && FHead[1] == 0xFE) {
                    FCompressed = true;
                    FWide = false;
                    return true;
                }
                return FHead[0] != 0 || FHead[1] != 0;
            }
            return true;
        }
        if (!FCompressed) {
            if (FSeen % 2 == 0) {
                FLow = b;
                return true;
            }
            return FLow != 0 || b != 0;
        }
        if (FHalf) { // the second byte of a two-byte character
            FHalf = false;
            FSwitched = false;
            return true;
        }
        if (b == 0) {
            if (FSwitched)
                return false;
            FSwitched = true;
            FWide = !FWide;
            return true;
        }
        FSwitched = false;
        FHalf = FWide;
        return true;
    }

    bool FJet3;
    qint64 FSeen = 0;
    unsigned char FHead[2] = {0, 0};
    unsigned char FLow = 0;
    bool FCompressed = false, FWide = true, FHalf = false, FSwitched = false;
};

// A memo text or an OLE object that does not fit in its row lies on long-value pages: a row of a
// data page marked "LVAL" when it fits on one, a chain of such rows (each naming the next) when
// not. libmdb reads whatever page and row the value names, so a page zeroed or overwritten by
// another kind would come out as its bytes: every page of the value is checked first, and the
// length its head gives against what its rows hold (a page overwritten by another long-value page
// or a damaged row table gives rows of other lengths). A memo's text is read through for a NUL
// character (TMemoTextScan), also when it is kept in the row itself. Empty when the value is
// whole; else why it is not, naming the page.
QString LongValueDamage(MdbHandle* mdb, const MdbField& field, qint64 pages, bool AText)
{
    if (field.is_null || !field.value || field.siz < 12)
        return QString();
    const auto* raw = static_cast<const unsigned char*>(field.value);
    const quint32 head = qFromLittleEndian<quint32>(raw);
    TMemoTextScan scan(IS_JET3(mdb));
    const auto cutShort = [&](quint32 APage, qint64 ALength) {
        return QStringLiteral("текст обрывается на странице %1: нулевой символ после %2 байт из %3, которые "
                              "указаны в заголовке значения")
            .arg(APage)
            .arg(scan.Seen())
            .arg(ALength);
    };
    if (head & 0x80000000u) {
        // Kept in the row itself, after the head.
        if (AText && !scan.Feed(raw + 12, field.siz - 12))
            return cutShort(mdb->cur_pg, field.siz - 12);
        return QString();
    }
    const bool onePage = (head & 0x40000000u) != 0;
    const qint64 length = head & 0x3FFFFFFFu;
    qint64 held = 0;
    quint32 place = qFromLittleEndian<quint32>(raw + 4);
    const qint64 pageSize = mdb->fmt->pg_size;
    const int rco = mdb->fmt->row_count_offset;
    QSet<quint32> seen;
    while (true) {
        const quint32 pg = place >> 8, row = place & 0xFF;
        if (pg == 0 || qint64(pg) >= pages)
            return QStringLiteral("значение лежит за концом файла (страница %1 из %2)").arg(pg).arg(pages);
        if (seen.contains(place))
            return QStringLiteral("цепочка страниц значения замкнута на странице %1").arg(pg);
        seen.insert(place);
        if (mdb_read_alt_pg(mdb, pg) != pageSize)
            return QStringLiteral("страница %1 не читается").arg(pg);
        unsigned char* b = mdb->alt_pg_buf;
        if (b[0] != 0x01 || std::memcmp(b + 4, "LVAL", 4) != 0)
            return QStringLiteral("страница %1 не страница длинных значений").arg(pg);
        const int count = mdb_get_int16(b, rco);
        if (int(row) >= count || rco + 2 + count * 2 > pageSize)
            return QStringLiteral("строки %1 нет на странице %2").arg(row).arg(pg);
        const int start = mdb_get_int16(b, rco + 2 + int(row) * 2) & 0x1FFF;
        const int end = row == 0 ? int(pageSize) : mdb_get_int16(b, rco + int(row) * 2) & 0x1FFF;
        if (start < rco + 2 + count * 2 || start > end || end > pageSize)
            return QStringLiteral("строка %1 выходит за пределы страницы %2").arg(row).arg(pg);
        if (onePage) {
            if (end - start != length)
                return QStringLiteral("длина значения %1 байт, а строка %2 страницы %3 держит %4")
                    .arg(length)
                    .arg(row)
                    .arg(pg)
                    .arg(end - start);
            if (AText && !scan.Feed(b + start, end - start))
                return cutShort(pg, length);
            return QString();
        }
        if (end - start < 4)
            return QStringLiteral("строка %1 страницы %2 неполна").arg(row).arg(pg);
        held += end - start - 4;
        if (held > length)
            return QStringLiteral("длина значения %1 байт, а его страницы до страницы %2 держат %3")
                .arg(length)
                .arg(pg)
                .arg(held);
        if (AText && !scan.Feed(b + start + 4, end - start - 4))
            return cutShort(pg, length);
        place = mdb_get_int32(b, start);
        if (place == 0) {
            if (held != length)
                return QStringLiteral("длина значения %1 байт, а его страницы до страницы %2 держат %3")
                    .arg(length)
                    .arg(pg)
                    .arg(held);
            return QString();
        }
    }
}

struct TTableWork {
    QString Name;
    qint64 Rows = 0;
};

void CopyTable(TMdb& mdb, MdbCatalogEntry* entry, TSqliteOut& out, const QString& file, int tableIndex,
               int tableCount, const TAccessConverter::TProgressFn& progress, TTableWork& work)
{
    MdbHandle* h = mdb.Handle();
    TTableDefPtr table(mdb_read_table(entry));
    const QString tableName = Utf8(entry->object_name);
    work.Name = tableName;
    if (!table || !mdb_read_columns(table.get()))
        Damaged(file, QStringLiteral("не читается описание таблицы '%1'").arg(tableName));
    if (table->num_cols == 0 || table->num_cols > MDB_MAX_COLS)
        Damaged(file, QStringLiteral("не читается описание таблицы '%1'").arg(tableName));
    mdb_read_indices(table.get());

    std::vector<TColumnPlan> plans(table->num_cols);
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        plans[i].Col = col;
        plans[i].Name = Utf8(col->name);
        if (HasControlCharacter(plans[i].Name))
            Damaged(file, QStringLiteral("в имени столбца '%1' таблицы '%2' управляющий символ").arg(ShownName(plans[i].Name), tableName));
        plans[i].Decl = Declaration(h, col);
        if (col->col_type == MDB_TEXT)
            plans[i].MaxChars = TextLength(h, col);
    }
    // The file keeps each column's properties (required, default value, caption) under the
    // column's name in the table's property list: a column whose name changed in the table's
    // description would lose them and come out under a name the file never gave it.
    for (unsigned i = 0; entry->props && i < entry->props->len; ++i) {
        const auto* props = static_cast<const MdbProperties*>(g_ptr_array_index(entry->props, i));
        const QString name = props->name ? Utf8(props->name) : QString();
        if (name.isEmpty() || name.compare(tableName, Qt::CaseInsensitive) == 0)
            continue; // the table's own properties
        bool found = false;
        for (const TColumnPlan& p : plans)
            found = found || p.Col->props == props;
        if (!found)
            Damaged(file, QStringLiteral("в таблице '%1' нет столбца '%2' из её списка свойств").arg(tableName, ShownName(name)));
    }

    // Keys and indexes: key column numbers count from 1 in the table's column order.
    auto keyColumns = [&](const MdbIndex* idx) {
        QStringList cols;
        for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
            const int n = idx->key_col_num[k] - 1;
            if (n < 0 || n >= int(plans.size()))
                return QStringList();
            cols.append(Quote(plans[n].Name)
                        + (idx->key_col_order[k] == MDB_DESC ? QStringLiteral(" DESC") : QString()));
        }
        return cols;
    };
    auto plainNames = [](QStringList cols) {
        for (QString& c : cols)
            c.remove(QStringLiteral(" DESC"));
        return cols;
    };
    QStringList primary;
    struct TIndexPlan {
        QString Name;
        QStringList Columns;
        bool Unique;
    };
    std::vector<TIndexPlan> indexes;
    for (unsigned i = 0; table->indices && i < table->num_idxs; ++i) {
        const auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        if (idx->index_type == 2 || idx->num_keys == 0) // foreign-key references
            continue;
        const QStringList cols = keyColumns(idx);
        if (cols.isEmpty())
            continue;
        if (idx->index_type == 1 && primary.isEmpty())
            primary = plainNames(cols);
        else
            indexes.push_back({Utf8(idx->name), cols, (idx->flags & MDB_IDX_UNIQUE) != 0});
    }

    // One AutoNumber column becomes the row id; a primary key on other columns stays unique.
    int autoColumn = -1;
    for (int i = 0; i < int(plans.size()); ++i)
        if (plans[i].Col->col_type == MDB_LONGINT && plans[i].Col->is_long_auto) {
            autoColumn = i;
            break;
        }
    if (autoColumn >= 0) {
        plans[autoColumn].AutoKey = true;
        const QString autoName = Quote(plans[autoColumn].Name);
        if (!primary.isEmpty() && primary != QStringList{autoName})
            indexes.push_back({QStringLiteral("PrimaryKey"), primary, true});
        primary.clear();
    }

    QStringList defs;
    for (const TColumnPlan& p : plans) {
        QString def = Quote(p.Name) + QLatin1Char(' ');
        if (p.AutoKey) {
            def += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        } else {
            def += p.Decl;
            const char* required = mdb_col_get_prop(p.Col, "Required");
            if (required && qstrcmp(required, "yes") == 0 && p.Col->col_type != MDB_BOOL)
                def += QStringLiteral(" NOT NULL");
            def += DefaultClause(p.Col);
        }
        defs.append(def);
    }
    if (!primary.isEmpty())
        defs.append(QStringLiteral("PRIMARY KEY (%1)").arg(primary.join(QStringLiteral(", "))));
    out.Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Quote(tableName), defs.join(QStringLiteral(", "))));

    QStringList names, marks;
    for (int i = 0; i < int(plans.size()); ++i) {
        names.append(Quote(plans[i].Name));
        marks.append(QStringLiteral("?%1").arg(i + 1));
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Quote(tableName), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    TStmt st;
    if (sqlite3_prepare_v2(out.Db(), insert.toUtf8().constData(), -1, &st.St, nullptr) != SQLITE_OK)
        throw EDatabaseError(msg::SqlError.arg(Utf8(sqlite3_errmsg(out.Db()))), insert);

    for (unsigned i = 0; i < plans.size(); ++i) {
        if (plans[i].Col->col_type == MDB_MEMO)
            continue;
        plans[i].Buffer.assign(kBindSize + 1, '\0');
        mdb_bind_column(table.get(), int(i) + 1, plans[i].Buffer.data(), &plans[i].Length);
    }

    TAccessConverter::TProgress state;
    state.File = file;
    state.Table = tableName;
    state.TableIndex = tableIndex;
    state.TableCount = tableCount;
    state.TableRows = table->num_rows;
    if (progress && !progress(state))
        throw EDatabaseError(msg::AccessStopped.arg(QDir::toNativeSeparators(file)));

    std::vector<MdbField> fields(MDB_MAX_COLS);
    const qint64 pages = QFileInfo(file).size() / h->fmt->pg_size;
    mdb_rewind_table(table.get());
    qint64 row = 0;
    while (mdb_fetch_row(table.get())) {
        // A damaged page chain may give the same rows again and again.
        if (++row > qint64(table->num_rows))
            Damaged(file, QStringLiteral("в таблице '%1' строк больше, чем записано в её описании (%2)")
                              .arg(tableName)
                              .arg(table->num_rows));
        // The row just read again, for its null flags and the raw bytes of fixed columns.
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(h, int(table->cur_row) - 1, &start, &size) != 0)
            Damaged(file, QStringLiteral("таблица '%1', строка %2 не читается").arg(tableName).arg(row));
        const int cracked = mdb_crack_row(table.get(), start, size, fields.data());
        if (cracked < int(plans.size()))
            Damaged(file, QStringLiteral("таблица '%1', строка %2 не читается").arg(tableName).arg(row));
        sqlite3_reset(st.St);
        sqlite3_clear_bindings(st.St);
        try {
            // Fixed and text values first, then memo texts and OLE objects, whose reading takes
            // libmdb to other pages.
            for (int pass = 0; pass < 3; ++pass)
                for (int i = 0; i < int(plans.size()); ++i) {
                    const int type = plans[i].Col->col_type;
                    if (pass != (type == MDB_MEMO ? 1 : type == MDB_OLE ? 2 : 0))
                        continue;
                    // mdb_crack_row fills the fields in the order of the row's column numbers.
                    const MdbField* f = nullptr;
                    for (int k = 0; k < cracked; ++k)
                        if (fields[k].colnum == plans[i].Col->col_num) {
                            f = &fields[k];
                            break;
                        }
                    if (!f)
                        throw TRowError{QStringLiteral("столбец '%1' не найден в строке").arg(plans[i].Name)};
                    // MS Access keeps a text within its column's length: a longer one means the
                    // length in the table's description was changed, and the table would come
                    // out declared shorter than the values it holds.
                    if (plans[i].MaxChars > 0 && !f->is_null) {
                        const qsizetype chars = QString::fromUtf8(plans[i].Buffer.data(), plans[i].Length).size();
                        if (chars > plans[i].MaxChars)
                            Damaged(file, QStringLiteral("в таблице '%1' значение столбца '%2' в строке %3 длиннее "
                                                         "объявленной длины столбца: %4 символов при длине %5")
                                              .arg(tableName, ShownName(plans[i].Name))
                                              .arg(row)
                                              .arg(chars)
                                              .arg(plans[i].MaxChars));
                    }
                    if (type == MDB_MEMO || type == MDB_OLE) {
                        const QString why = LongValueDamage(h, *f, pages, type == MDB_MEMO);
                        if (!why.isEmpty())
                            Damaged(file, QStringLiteral("в таблице '%1' значение столбца '%2' в строке %3: %4")
                                              .arg(tableName, ShownName(plans[i].Name))
                                              .arg(row)
                                              .arg(why));
                    }
                    BindValue(h, st.St, i + 1, plans[i], *f);
                }
        } catch (const TRowError& e) {
            throw EDatabaseError(msg::AccessRow.arg(QDir::toNativeSeparators(file), tableName).arg(row).arg(e.Why));
        }
        if (sqlite3_step(st.St) != SQLITE_DONE) {
            out.FailedWrite();
            // MS Access keeps a unique index unique: a key given twice comes from damage.
            const int code = sqlite3_extended_errcode(out.Db());
            if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
                Damaged(file, QStringLiteral("таблица '%1', строка %2: %3").arg(tableName).arg(row).arg(Utf8(sqlite3_errmsg(out.Db()))));
            throw EDatabaseError(msg::AccessRow.arg(QDir::toNativeSeparators(file), tableName)
                                     .arg(row)
                                     .arg(Utf8(sqlite3_errmsg(out.Db()))));
        }
        if (progress && row % kRowsPerProgress == 0) {
            state.Rows = row;
            if (!progress(state))
                throw EDatabaseError(msg::AccessStopped.arg(QDir::toNativeSeparators(file)));
        }
    }
    if (row != qint64(table->num_rows))
        Damaged(file, QStringLiteral("в таблице '%1' прочитано строк %2 из %3").arg(tableName).arg(row).arg(table->num_rows));
    work.Rows = row;

    if (autoColumn >= 0) {
        // The Access table keeps the last number it issued (deleted rows included): the next
        // insert gets the one after it, as it would have in Access.
        mdb_read_pg(h, entry->table_pg);
        const qint64 issued = mdb_get_int32(h->pg_buf, h->fmt->tab_num_rows_offset + 4);
        out.Exec(QStringLiteral("INSERT OR IGNORE INTO sqlite_sequence (name, seq) VALUES ('%1', 0)")
                     .arg(QString(tableName).replace(QLatin1Char('\''), QLatin1String("''"))));
        out.Exec(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, %1, (SELECT IFNULL(MAX(%2), 0) FROM %3)) "
                                "WHERE name = '%4'")
                     .arg(issued > 0 ? issued : 0)
                     .arg(Quote(plans[autoColumn].Name), Quote(tableName),
                          QString(tableName).replace(QLatin1Char('\''), QLatin1String("''"))));
    }
    for (const TIndexPlan& idx : indexes)
        out.Exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                     .arg(idx.Unique ? QStringLiteral("UNIQUE ") : QString(), Quote(tableName + QLatin1Char('.') + idx.Name),
                          Quote(tableName), idx.Columns.join(QStringLiteral(", "))));
    state.Rows = row;
    if (progress && !progress(state))
        throw EDatabaseError(msg::AccessStopped.arg(QDir::toNativeSeparators(file)));
}

bool SyncFile(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SameContent(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    return true;
}

// A new file name in the folder of ANear, for a file being written.
QString TemporaryBeside(const QString& ANear)
{
    const QFileInfo info(ANear);
    QTemporaryFile tmp(KvScratchTemplate(info.absoluteFilePath()));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        throw EDatabaseError(msg::AccessWrite.arg(QDir::toNativeSeparators(ANear), KvSystemErrorText(tmp.errorString())));
    return tmp.fileName();
}

// The checks of a source file made before it is read; answers its page size.
qint64 CheckSource(const QString& source)
{
    if (!QFileInfo(source).isFile())
        throw EDatabaseError(msg::SqlDatabaseFileNotFound.arg(QDir::toNativeSeparators(source)));
    const THeader header = ReadHeader(source);
    if (!header.Access)
        throw EDatabaseError(msg::AccessNotAccess.arg(QDir::toNativeSeparators(source)));
    if (header.Version < 0 || header.Version > MDB_VER_ACCDB_2019)
        Damaged(source, QStringLiteral("неизвестная версия формата %1").arg(header.Version));
    // A copy cut short (an interrupted download or copy) ends inside a page.
    const qint64 pageSize = header.Version == MDB_VER_JET3 ? 2048 : 4096;
    const qint64 size = QFileInfo(source).size();
    if (size < 2 * pageSize || size % pageSize != 0)
        Damaged(source, QStringLiteral("размер %1 байт не кратен странице %2 байт").arg(size).arg(pageSize));
    return pageSize;
}

// Counts the rows of a table as libmdb reads them; -1 when its description does not read.
qint64 CountRows(MdbCatalogEntry* entry, qint64* declared)
{
    TTableDefPtr table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()))
        return -1;
    *declared = table->num_rows;
    mdb_rewind_table(table.get());
    qint64 rows = 0;
    while (mdb_fetch_row(table.get()))
        if (++rows > qint64(table->num_rows))
            break;
    return rows;
}

// The whole file is there by every sign libmdb gives: each table's definition page lies within
// the file, and the catalogue (MSysObjects) reads as many rows as it says it has, so no table is
// missing from the list.
void CheckCatalogue(TMdb& mdb, const QString& file, qint64 pageSize)
{
    const qint64 pages = QFileInfo(file).size() / pageSize;
    MdbCatalogEntry* catalogue = nullptr;
    for (MdbCatalogEntry* e : mdb.Tables(false)) {
        if (e->table_pg == 0 || qint64(e->table_pg) >= pages)
            Damaged(file, QStringLiteral("таблица '%1' лежит за концом файла (страница %2 из %3)")
                              .arg(Utf8(e->object_name))
                              .arg(e->table_pg)
                              .arg(pages));
        if (qstricmp(e->object_name, "MSysObjects") == 0)
            catalogue = e;
    }
    if (!catalogue)
        Damaged(file, QStringLiteral("не читается список таблиц"));
    qint64 declared = 0;
    const qint64 rows = CountRows(catalogue, &declared);
    if (rows != declared)
        Damaged(file, QStringLiteral("в списке объектов прочитано строк %1 из %2").arg(qMax<qint64>(rows, 0)).arg(declared));
}

// Whether a table's name is one MS Access gives its own tables ("MSys…", and "f_<GUID>_Data", the
// hidden data of multi-valued and attachment columns): 1 yes, 0 no, -1 either ("~…", temporary
// tables, which Access may keep as system tables or not).
int SystemTableName(const QString& name)
{
    static const QRegularExpression complexData(QStringLiteral("^f_[0-9A-F]{32}_Data$"), QRegularExpression::CaseInsensitiveOption);
    if (name.startsWith(QLatin1Char('~')))
        return -1;
    return name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) || complexData.match(name).hasMatch() ? 1 : 0;
}

// Whether a table is the navigation pane's list of objects: a system table of exactly the columns
// Id, Name and Type. Found by its columns, not by its name, so that a changed byte in its name does
// not switch off the check of the names that it lists.
bool IsNavigationList(MdbCatalogEntry* entry)
{
    if (mdb_is_user_table(entry))
        return false;
    TTableDefPtr table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()) || table->num_cols != 3)
        return false;
    QStringList names;
    for (unsigned i = 0; i < table->num_cols; ++i)
        names.append(Utf8(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))->name));
    names.sort();
    return names == QStringList{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Type")};
}

// The catalogue row of each table against what else the file holds, since a catalogue row whose
// place, type, flags or name was changed still reads as a row:
//   - every table definition in the file (a page of type 2 that no other one continues) belongs
//     to exactly one table of the catalogue, and every table of the catalogue starts at one;
//   - each table has a name, and its system flag agrees with its name;
//   - no name holds a control character;
//   - where the file keeps the navigation pane's own list of objects (Jet 4 and ACE), a table
//     listed there under its number has the same name there; a file with the navigation pane's
//     other tables keeps that list too.
void CheckTableDefinitions(TMdb& mdb, const QString& file)
{
    MdbHandle* h = mdb.Handle();
    const qint64 pageSize = h->fmt->pg_size;
    const qint64 pages = QFileInfo(file).size() / pageSize;
    std::vector<bool> definition(size_t(pages), false), continued(size_t(pages), false);
    for (qint64 pg = 1; pg < pages; ++pg) {
        if (mdb_read_pg(h, (unsigned long)pg) != pageSize)
            Damaged(file, QStringLiteral("страница %1 не читается").arg(pg));
        if (h->pg_buf[0] != 0x02 || h->pg_buf[1] != 0x01)
            continue;
        definition[size_t(pg)] = true;
        const quint32 next = mdb_get_int32(h->pg_buf, 4);
        if (next != 0 && qint64(next) < pages)
            continued[size_t(next)] = true;
    }
    std::vector<MdbCatalogEntry*> owner(size_t(pages), nullptr);
    MdbCatalogEntry* navigation = nullptr;
    bool navigationGroups = false;
    for (MdbCatalogEntry* e : mdb.Tables(false)) {
        const QString name = Utf8(e->object_name);
        const size_t pg = size_t(e->table_pg); // within the file: CheckCatalogue saw to it
        if (name.trimmed().isEmpty())
            Damaged(file, QStringLiteral("у таблицы на странице %1 нет имени").arg(e->table_pg));
        if (HasControlCharacter(name))
            Damaged(file, QStringLiteral("в имени таблицы '%1' управляющий символ").arg(ShownName(name)));
        if (!definition[pg] || continued[pg])
            Damaged(file, QStringLiteral("описание таблицы '%1' не найдено на странице %2").arg(name).arg(e->table_pg));
        if (owner[pg])
            Damaged(file, QStringLiteral("таблицы '%1' и '%2' описаны на одной странице %3")
                              .arg(Utf8(owner[pg]->object_name), name)
                              .arg(e->table_pg));
        owner[pg] = e;
        const int system = mdb_is_user_table(e) ? 0 : 1;
        const int named = SystemTableName(name);
        if (named >= 0 && system != named)
            Damaged(file, system ? QStringLiteral("таблица '%1' отмечена как системная").arg(name)
                                 : QStringLiteral("системная таблица '%1' отмечена как таблица пользователя").arg(name));
        if (!navigation && IsNavigationList(e))
            navigation = e;
        if (name.startsWith(QLatin1String("MSysNavPaneGroup")))
            navigationGroups = true;
    }
    for (qint64 pg = 1; pg < pages; ++pg)
        if (definition[size_t(pg)] && !continued[size_t(pg)] && !owner[size_t(pg)])
            Damaged(file, QStringLiteral("таблица со страницы %1 не найдена в списке таблиц").arg(pg));
    if (!navigation) {
        // MS Access makes the list with the navigation pane's groups.
        if (navigationGroups)
            Damaged(file, QStringLiteral("нет списка объектов области навигации"));
        return;
    }

    TTableDefPtr table(mdb_read_table(navigation));
    if (!table || !mdb_read_columns(table.get()))
        Damaged(file, QStringLiteral("не читается описание таблицы '%1'").arg(Utf8(navigation->object_name)));
    std::vector<char> id(kBindSize + 1), name(kBindSize + 1), type(kBindSize + 1);
    int idLength = 0, nameLength = 0, typeLength = 0;
    if (mdb_bind_column_by_name(table.get(), const_cast<gchar*>("Id"), id.data(), &idLength) < 0
        || mdb_bind_column_by_name(table.get(), const_cast<gchar*>("Name"), name.data(), &nameLength) < 0
        || mdb_bind_column_by_name(table.get(), const_cast<gchar*>("Type"), type.data(), &typeLength) < 0)
        Damaged(file, QStringLiteral("не читается описание таблицы '%1'").arg(Utf8(navigation->object_name)));
    mdb_rewind_table(table.get());
    qint64 row = 0;
    while (mdb_fetch_row(table.get())) {
        if (++row > qint64(table->num_rows))
            break; // CountRows-like damage shows in the copy of the user's tables
        if (QByteArray(type.data(), typeLength) != "1")
            continue;
        bool ok = false;
        const qint64 number = QByteArray(id.data(), idLength).toLongLong(&ok);
        if (!ok || number <= 0 || number >= pages || !owner[size_t(number)])
            continue;
        const QString listed = QString::fromUtf8(name.data(), nameLength);
        const QString catalogued = Utf8(owner[size_t(number)]->object_name);
        if (listed != catalogued)
            Damaged(file, QStringLiteral("таблица '%1' записана в списке объектов как '%2'").arg(listed, catalogued));
    }
}

// The sort key MS Access keeps for a name in a Jet 3 index of the general sort order: the
// characters' weights (one byte a letter of either case, digit or sign, none for the blanks that
// end the name), then, from the first byte below 0x10, the marks of accented letters (a single 0
// where no letter has one). The key keeps no case.
//
// The weights known here are those the real files' keys show: the letters and digits, the blank
// and the signs & ' ( ) , - . /, ø (a letter of its own, after z), ß (as "ss") and the vowels and
// ç with a mark (the plain letter, the mark among the marks). For the rest of the code page the
// weight is not certain: the other ASCII signs most likely follow the observed ones in their code
// order, and a sign or letter of the upper half may sort as a letter, digit or sign it stands for
// (ª as a, ² as 2, a typographic quote as the plain one, æ as ae); such a character takes that
// weight or any that is no known character's own.
struct TJet3KeyChar {
    QByteArray Weights;     // its weights; for an uncertain one, the ones it most likely has (or none)
    bool Marked = false;    // a letter with a mark: the key has marks (an uncertain one's with Weights)
    bool Uncertain = false; // any weights that are no known character's own, or Weights
};

namespace jet3 {

// a..z
const unsigned char kLetters[26] = {0x60, 0x61, 0x62, 0x64, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x6b, 0x6c, 0x6d, 0x6f,
                                    0x70, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x7a, 0x7b, 0x7c, 0x7d, 0x7e};
constexpr unsigned char kOSlash = 0x81; // ø and Ø

// The weight a real file's key shows for a letter, digit or sign; 0 for any other character.
unsigned char KnownWeight(char16_t u)
{
    if (u >= 'a' && u <= 'z')
        return kLetters[u - 'a'];
    if (u >= 'A' && u <= 'Z')
        return kLetters[u - 'A'];
    if (u >= '0' && u <= '9')
        return static_cast<unsigned char>(0x56 + (u - '0'));
    switch (u) {
    case ' ': case '&': case '\'': case '(': case ')': case ',': case '-': case '.': case '/':
        return static_cast<unsigned char>(u - 0x0f);
    case 0xf8: case 0xd8:
        return kOSlash;
    default:
        return 0;
    }
}

// Whether a single byte of a key is the weight of a known character: an uncertain character's
// weight is not.
bool KnownCharacterWeight(unsigned char b)
{
    if (b == kOSlash || (b >= 0x56 && b <= 0x5f))
        return true;
    for (unsigned char l : kLetters)
        if (l == b)
            return true;
    for (char16_t sign : u" &'(),-./")
        if (sign && KnownWeight(sign) == b)
            return true;
    return false;
}

// The known weights of a text; empty when a character has none.
QByteArray KnownWeights(const QString& text)
{
    QByteArray weights;
    for (const QChar c : text) {
        const unsigned char w = KnownWeight(c.unicode());
        if (w == 0)
            return {};
        weights.append(char(w));
    }
    return weights;
}

TJet3KeyChar KeyChar(QChar c)
{
    TJet3KeyChar k;
    const char16_t u = c.unicode();
    if (const unsigned char w = KnownWeight(u)) {
        k.Weights = QByteArray(1, char(w));
        return k;
    }
    if (u == 0xdf) { // ß
        k.Weights = QByteArrayLiteral("\x76\x76");
        return k;
    }
    const QString canonical = QString(c).normalized(QString::NormalizationForm_D);
    if (canonical.size() > 1 && canonical[0].unicode() < 0x80) {
        k.Weights = KnownWeights(canonical.left(1));
        // Vowels and ç with a mark, as the real files show them; another letter with a mark
        // (ñ, š…) may have a weight of its own, or the plain letter's with a mark.
        k.Marked = true;
        k.Uncertain = !QByteArrayLiteral("aeiouycAEIOUYC").contains(char(canonical[0].unicode()));
        return k;
    }
    k.Uncertain = true;
    // The ASCII signs not seen in a real key: their code order after the others.
    if ((u >= '!' && u <= '%') || u == '*' || u == '+') {
        k.Weights = QByteArray(1, char(u - 0x0f));
        return k;
    }
    static const QHash<char16_t, QString> standsFor{
        {0x2018, QStringLiteral("'")}, {0x2019, QStringLiteral("'")}, {0x201a, QStringLiteral(",")},
        {0x201c, QStringLiteral("\"")}, {0x201d, QStringLiteral("\"")}, {0x201e, QStringLiteral("\"")},
        {0x2013, QStringLiteral("-")}, {0x2014, QStringLiteral("-")}, {0x00a0, QStringLiteral(" ")},
        {0x00e6, QStringLiteral("ae")}, {0x00c6, QStringLiteral("ae")}, {0x0153, QStringLiteral("oe")},
        {0x0152, QStringLiteral("oe")}, {0x00fe, QStringLiteral("th")}, {0x00de, QStringLiteral("th")},
        {0x00f0, QStringLiteral("d")}, {0x00d0, QStringLiteral("d")}, {0x0192, QStringLiteral("f")}};
    QString plain = standsFor.value(u);
    if (plain.isEmpty()) {
        // ª, º, ¹, ², ³, ¼…: the letters and digits they are made of.
        for (const QChar part : QString(c).normalized(QString::NormalizationForm_KD))
            if (part.isLetterOrNumber())
                plain += part;
    }
    if (plain == QString('"'))
        k.Weights = QByteArray(1, char('"' - 0x0f));
    else if (plain != QString(c))
        k.Weights = KnownWeights(plain);
    return k;
}

} // namespace jet3

std::vector<TJet3KeyChar> Jet3KeyChars(QString name)
{
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    std::vector<TJet3KeyChar> chars;
    for (const QChar c : name)
        chars.push_back(jet3::KeyChar(c));
    return chars;
}

// Whether the text of a key in the name index (between its flag and the row's place) fits the
// name: its weights in order, an uncertain character's where it stands, and marks where a letter
// has one.
bool KeyFitsName(const QByteArray& text, const QString& name)
{
    qsizetype split = 0;
    while (split < text.size() && quint8(text[split]) >= 0x10)
        ++split;
    const QByteArray weights = text.left(split), marks = text.mid(split);
    const std::vector<TJet3KeyChar> chars = Jet3KeyChars(name);
    // The places in the weights each character may end at, character by character, and whether
    // the key must have marks when the characters so far end there (bit 1: need not, bit 2: must).
    std::vector<quint8> reach(size_t(weights.size()) + 1, 0), next(reach.size());
    reach[0] = 1;
    bool uncertain = false;
    for (const TJet3KeyChar& c : chars) {
        uncertain = uncertain || c.Uncertain;
        std::fill(next.begin(), next.end(), quint8(0));
        for (qsizetype at = 0; at <= weights.size(); ++at) {
            const quint8 from = reach[size_t(at)];
            if (!from)
                continue;
            if (!c.Weights.isEmpty() && weights.mid(at).startsWith(c.Weights))
                next[size_t(at + c.Weights.size())] |= c.Marked ? quint8(2) : from;
            if (!c.Uncertain)
                continue;
            for (qsizetype end = at; end <= weights.size(); ++end)
                if (end != at + 1 || !jet3::KnownCharacterWeight(quint8(weights[at])))
                    next[size_t(end)] |= from;
        }
        reach.swap(next);
    }
    if (marks.isEmpty())
        return false;
    const bool unmarked = marks == QByteArray(1, '\0');
    // Each letter's mark is a byte of its own among the marks (the bytes below 0x10 are where
    // they stand): a name with more letters that carry a mark than the key has marks is not the
    // key's ("Umsätzé" for "Umsätze").
    int certain = 0;
    for (const TJet3KeyChar& c : chars)
        if (c.Marked && !c.Uncertain)
            ++certain;
    int codes = 0;
    for (const char b : marks)
        if (quint8(b) >= 0x10)
            ++codes;
    if (codes < certain)
        return false;
    const quint8 end = reach.back();
    // Marks where a letter must have them; none where no character may have them.
    return ((end & 2) && !unmarked) || ((end & 1) && (uncertain || unmarked));
}

// Jet 3 keeps each name once in the catalogue; its index on the container and name
// ("ParentIdName") keeps the name's sort key beside the place of its row. A table whose name in
// the catalogue row was changed no longer fits the key that points at that row.
void CheckJet3NameIndex(TMdb& mdb, const QString& file, const std::vector<MdbCatalogEntry*>& tables)
{
    MdbHandle* h = mdb.Handle();
    if (!IS_JET3(h) || h->f->lang_id != 1033)
        return; // the keys of other sort orders are not known here
    MdbCatalogEntry* catalogue = nullptr;
    for (MdbCatalogEntry* e : tables)
        if (qstricmp(e->object_name, "MSysObjects") == 0)
            catalogue = e;
    const QString catalogueName = QStringLiteral("MSysObjects");
    TTableDefPtr table(catalogue ? mdb_read_table(catalogue) : nullptr);
    if (table && mdb_read_columns(table.get()) && !table->indices)
        mdb_read_indices(table.get()); // fills table->indices
    if (!table || !table->columns || !table->indices)
        Damaged(file, QStringLiteral("не читается описание таблицы '%1'").arg(catalogueName));
    const MdbIndex* index = nullptr;
    for (unsigned i = 0; i < table->num_idxs; ++i) {
        auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        if (qstricmp(idx->name, "ParentIdName") == 0)
            index = idx;
    }
    if (!index)
        Damaged(file, QStringLiteral("у таблицы '%1' нет указателя имён").arg(catalogueName));

    // Where each table's row lies: page << 8 | row.
    std::vector<char> id(kBindSize + 1), type(kBindSize + 1);
    int idLength = 0, typeLength = 0;
    if (mdb_bind_column_by_name(table.get(), const_cast<gchar*>("Id"), id.data(), &idLength) < 0
        || mdb_bind_column_by_name(table.get(), const_cast<gchar*>("Type"), type.data(), &typeLength) < 0)
        Damaged(file, QStringLiteral("не читается описание таблицы '%1'").arg(catalogueName));
    QHash<quint32, quint32> rowOf; // definition page -> place of the row
    mdb_rewind_table(table.get());
    for (qint64 row = 0; mdb_fetch_row(table.get()) && ++row <= qint64(table->num_rows);) {
        if (QByteArray(type.data(), typeLength) != "1")
            continue;
        bool ok = false;
        const qint64 number = QByteArray(id.data(), idLength).toLongLong(&ok);
        if (ok)
            rowOf.insert(quint32(number) & 0x00FFFFFFu, (table->cur_phys_pg << 8) | ((table->cur_row - 1) & 0xFF));
    }

    // The keys of the index's leaves, by the place of the row each points at.
    const qint64 pageSize = h->fmt->pg_size;
    const qint64 pages = QFileInfo(file).size() / pageSize;
    const auto failed = [&] { Damaged(file, QStringLiteral("не читается указатель имён таблицы '%1'").arg(catalogueName)); };
    QHash<quint32, QByteArray> keyAt;
    quint32 pg = index->first_pg;
    for (qint64 steps = 0; pg != 0; ++steps) {
        if (steps > pages || qint64(pg) >= pages || mdb_read_pg(h, pg) != pageSize)
            failed();
        const unsigned char* buf = h->pg_buf;
        if (buf[0] != 0x03 && buf[0] != 0x04)
            failed();
        // The length of the prefix the entries after the first share with it (a key of Jet 3
        // stays under 256 bytes; the byte after it is not part of the length).
        const int prefix = buf[0x14];
        // The entries start at 0xf8; the bits from 0x16 mark where each next one starts.
        std::vector<int> starts{0xf8};
        for (int at = 0x16; at < 0xf8; ++at)
            for (int bit = 0; bit < 8; ++bit)
                if (buf[at] >> bit & 1)
                    starts.push_back(0xf8 + (at - 0x16) * 8 + bit);
        if (starts.size() < 2 || starts.back() > pageSize || prefix > starts[1] - starts[0])
            failed();
        const QByteArray first(reinterpret_cast<const char*>(buf) + starts[0], starts[1] - starts[0]);
        if (buf[0] == 0x03) {
            // Down to the first leaf: the last four bytes of the first entry name the page below.
            if (first.size() < 4)
                failed();
            pg = qFromBigEndian<quint32>(first.constData() + first.size() - 4);
            continue;
        }
        for (size_t i = 0; i + 1 < starts.size(); ++i) {
            if (starts[i + 1] <= starts[i])
                failed();
            const QByteArray entry = (i == 0 ? QByteArray() : first.left(prefix))
                                     + QByteArray(reinterpret_cast<const char*>(buf) + starts[i], starts[i + 1] - starts[i]);
            // 0x7f, the container (4 bytes), 0x7f, the name's key, the row's page (3 bytes) and row
            const int n = int(entry.size());
            // (the name's key ends in its marks, or a 0 where it has none).
            if (n < 11 || entry[0] != 0x7f || entry[5] != 0x7f)
                continue; // a name that is null, or not a key of this form
            const quint32 place = (quint32(quint8(entry[n - 4])) << 24 | quint32(quint8(entry[n - 3])) << 16
                                   | quint32(quint8(entry[n - 2])) << 8 | quint32(quint8(entry[n - 1])));
            keyAt.insert(place, entry.mid(6, n - 10));
        }
        pg = mdb_get_int32(h->pg_buf, 0x0c);
    }

    // A row that outgrew its page was moved to another one; the index keeps its first place,
    // which holds the page (3 bytes) and row it went to.
    QHash<quint32, QByteArray> keyOf;
    for (auto k = keyAt.constBegin(); k != keyAt.constEnd(); ++k) {
        quint32 place = k.key();
        const quint32 page = place >> 8, row = place & 0xFF;
        if (qint64(page) < pages && mdb_read_pg(h, page) == pageSize && h->pg_buf[0] == 0x01) {
            const int count = mdb_get_int16(h->pg_buf, h->fmt->row_count_offset);
            if (int(row) < count) {
                const int offset = mdb_get_int16(h->pg_buf, h->fmt->row_count_offset + 2 + 2 * int(row));
                const int start = offset & 0x1FFF;
                if ((offset & 0x4000) && start + 4 <= pageSize)
                    place = (qFromLittleEndian<quint32>(h->pg_buf + start) & 0xFFFFFF00u) | h->pg_buf[start];
            }
        }
        keyOf.insert(place, k.value());
    }

    for (MdbCatalogEntry* e : tables) {
        const QString name = Utf8(e->object_name);
        const auto row = rowOf.constFind(quint32(e->table_pg));
        if (row == rowOf.constEnd())
            continue; // not a row of the catalogue's table type; the other checks see to it
        const auto key = keyOf.constFind(*row);
        if (key == keyOf.constEnd())
            Damaged(file, QStringLiteral("таблицы '%1' нет в указателе имён списка объектов").arg(name));
        if (!KeyFitsName(*key, name))
            Damaged(file, QStringLiteral("имя таблицы '%1' не совпадает с указателем имён списка объектов").arg(name));
    }
}

// The reading side, run in the child process: libmdb reads ASource and the SQLite database
// ATemp (an empty file) is written; ATableDone hears each table copied and its rows.
TAccessConverter::TResult WriteDatabase(const QString& source, const QString& temp,
                                        const TAccessConverter::TProgressFn& progress,
                                        const std::function<void(const QString&, qint64)>& tableDone)
{
    const qint64 pageSize = CheckSource(source);
    TMdb mdb(source);
    CheckCatalogue(mdb, source, pageSize);
    CheckTableDefinitions(mdb, source);
    CheckJet3NameIndex(mdb, source, mdb.Tables(false));
    TAccessConverter::TResult result;
    TSqliteOut out(temp);
    out.Exec(QStringLiteral("BEGIN"));
    const auto tables = mdb.Tables(true);
    for (size_t i = 0; i < tables.size(); ++i) {
        TTableWork work;
        CopyTable(mdb, tables[i], out, source, int(i), int(tables.size()), progress, work);
        result.Tables.append(work.Name);
        result.Rows += work.Rows;
        if (tableDone)
            tableDone(work.Name, work.Rows);
    }
    out.Exec(QStringLiteral("COMMIT"));
    out.Close();
    return result;
}

// ---- The child process that reads the file ----------------------------------------------------
//
// libmdb is not made for damaged files: one changed byte may send it into an endless loop, make it
// read past its buffers or fill memory. The reading therefore runs in a child process, the same
// program started again with the names in its environment; the code below runs as the library is
// loaded, before the program's own main, and ends the process when done. The child writes the
// SQLite database and tells its parent on standard output, one line each:
//   "P <table index> <table count> <rows> <table rows> <name>"  progress
//   "T <rows> <name>"                                          a table copied
//   "OK"                                                       done
//   "E <message>"                                              refused (the message as thrown)
// names and messages as base64 of UTF-8. Anything libmdb writes to standard error means the file
// is damaged.

const char kChildFlag[] = "KV_ACCESS_READER";
const char kChildSource[] = "KV_ACCESS_READER_SOURCE";
const char kChildTarget[] = "KV_ACCESS_READER_TARGET";

void ChildLine(const QByteArray& line)
{
    const QByteArray l = line + '\n';
    if (::fwrite(l.constData(), 1, size_t(l.size()), stdout) != size_t(l.size()) || ::fflush(stdout) != 0)
        ::_exit(3);
}

[[noreturn]] void RunChild()
{
    const QString source = QFile::decodeName(QByteArray::fromHex(qgetenv(kChildSource)));
    const QString target = QFile::decodeName(QByteArray::fromHex(qgetenv(kChildTarget)));
    qunsetenv(kChildFlag);
    qunsetenv(kChildSource);
    qunsetenv(kChildTarget);
    int code = 0;
    try {
        WriteDatabase(
            source, target,
            [](const TAccessConverter::TProgress& p) {
                ChildLine("P " + QByteArray::number(p.TableIndex) + ' ' + QByteArray::number(p.TableCount) + ' '
                          + QByteArray::number(p.Rows) + ' ' + QByteArray::number(p.TableRows) + ' '
                          + p.Table.toUtf8().toBase64());
                return true;
            },
            [](const QString& name, qint64 rows) { ChildLine("T " + QByteArray::number(rows) + ' ' + name.toUtf8().toBase64()); });
        ChildLine("OK");
    } catch (const EKvException& e) {
        ChildLine("E " + e.Message().toUtf8().toBase64());
        code = 1;
    } catch (const std::exception& e) {
        ChildLine("E " + QString::fromUtf8(e.what()).toUtf8().toBase64());
        code = 1;
    }
    // Leaves without the program's exit work (its own globals were never made).
    ::fflush(stdout);
    ::_exit(code);
}

const bool gChild = [] {
    if (qEnvironmentVariableIsSet(kChildFlag) && qgetenv(kChildFlag) == "1")
        RunChild();
    return false;
}();

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

QMutex gLimitsMutex;
TAccessConverter::TReadLimits gLimits;

// Resident memory of a process, in bytes; 0 when it cannot be read.
qint64 ResidentBytes(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// Whether the reading child, ended by the signal ASignal, was ended by someone else (a kill, the
// system's shutdown, its memory killer): the signals a reading of a damaged file raises itself
// (a crash, an abort, the file-size limit) blame the file, these do not. The limits here end the
// child only after they have refused the file.
bool EndedFromOutside(int ASignal)
{
    return ASignal == SIGKILL || ASignal == SIGTERM || ASignal == SIGINT || ASignal == SIGHUP || ASignal == SIGQUIT;
}

// Reads ASource into ATemp in the child process, within the limits, passing its progress on;
// the child is ended when the progress callback says stop.
TAccessConverter::TResult ReadInChild(const QString& source, const QString& temp, const TAccessConverter::TProgressFn& progress)
{
    const TAccessConverter::TReadLimits limits = TAccessConverter::ReadLimits();
    const QString shown = QDir::toNativeSeparators(source);
    const qint64 fileLimit = 16 * QFileInfo(source).size() + (qint64(256) << 20);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
    env.insert(QString::fromLatin1(kChildSource), QString::fromLatin1(QFile::encodeName(source).toHex()));
    env.insert(QString::fromLatin1(kChildTarget), QString::fromLatin1(QFile::encodeName(temp).toHex()));
    child.setProcessEnvironment(env);
    const qint64 memoryLimit = limits.MemoryBytes;
    child.setChildProcessModifier([fileLimit, memoryLimit] {
        // Ends with this process, and leaves no core file behind; what reads a hostile file
        // reaches none of the program's open descriptors (its servers' sockets, its locks).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        KvCloseInheritedDescriptors();
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        rlimit file{rlim_t(fileLimit), rlim_t(fileLimit)};
        ::setrlimit(RLIMIT_FSIZE, &file);
        // Address space is a backstop for the resident-memory watch below; sanitizers reserve
        // terabytes of it and get none.
        if (!kSanitized) {
            rlimit as{rlim_t(memoryLimit + (qint64(1) << 30)), rlim_t(memoryLimit + (qint64(1) << 30))};
            ::setrlimit(RLIMIT_AS, &as);
        }
    });
    child.start(QStringLiteral("/proc/self/exe"), {}, QIODevice::ReadOnly);
    if (!child.waitForStarted(30000))
        Damaged(source, QStringLiteral("не запускается процесс чтения: %1").arg(child.errorString()));

    auto end = [&child] {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(30000);
        }
    };
    auto fail = [&](const QString& why) {
        end();
        Damaged(source, why);
    };

    TAccessConverter::TResult result;
    TAccessConverter::TProgress state;
    state.File = source;
    QByteArray out, err;
    bool done = false;
    QString refusal;
    QElapsedTimer quiet;
    quiet.start();
    auto takeLines = [&] {
        out += child.readAllStandardOutput();
        qsizetype nl;
        while ((nl = out.indexOf('\n')) >= 0) {
            const QByteArray line = out.left(nl);
            out.remove(0, nl + 1);
            const QList<QByteArray> f = line.split(' ');
            quiet.restart();
            if (f.size() == 6 && f[0] == "P") {
                state.TableIndex = f[1].toInt();
                state.TableCount = f[2].toInt();
                state.Rows = f[3].toLongLong();
                state.TableRows = f[4].toLongLong();
                state.Table = QString::fromUtf8(QByteArray::fromBase64(f[5]));
            } else if (f.size() == 3 && f[0] == "T") {
                result.Tables.append(QString::fromUtf8(QByteArray::fromBase64(f[2])));
                result.Rows += f[1].toLongLong();
                result.TableRows.append(f[1].toLongLong());
            } else if (f.size() == 1 && f[0] == "OK") {
                done = true;
            } else if (f.size() == 2 && f[0] == "E") {
                refusal = QString::fromUtf8(QByteArray::fromBase64(f[1]));
            } else {
                // Not ours: the library writes to standard output.
                err += line.left(4096) + '\n';
            }
        }
        if (out.size() > 65536)
            err += out.left(4096);
        const QByteArray more = child.readAllStandardError();
        if (err.size() < 65536)
            err += more.left(65536);
    };
    auto firstLine = [](const QByteArray& text) {
        const QByteArray line = text.trimmed().split('\n').value(0).trimmed();
        return QString::fromLocal8Bit(line.left(300));
    };
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(100);
        takeLines();
        if (!err.trimmed().isEmpty())
            fail(QStringLiteral("mdbtools: %1").arg(firstLine(err)));
        if (progress && !progress(state)) {
            end();
            throw EDatabaseError(msg::AccessStopped.arg(shown));
        }
        if (quiet.elapsed() > limits.StallMs)
            fail(QStringLiteral("чтение не продвигается %1 с").arg(quiet.elapsed() / 1000));
        if (ResidentBytes(child.processId()) > limits.MemoryBytes)
            fail(QStringLiteral("чтению нужно больше %1 МБ памяти").arg(limits.MemoryBytes >> 20));
    }
    child.waitForFinished(30000);
    takeLines();
    if (!err.trimmed().isEmpty())
        Damaged(source, QStringLiteral("mdbtools: %1").arg(firstLine(err)));
    if (!refusal.isEmpty())
        throw EDatabaseError(refusal);
    if (child.exitStatus() == QProcess::CrashExit && EndedFromOutside(child.exitCode()))
        throw EDatabaseError(msg::AccessInterrupted.arg(shown).arg(child.exitCode()));
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !done)
        Damaged(source, QStringLiteral("чтение прервано сбоем (код %1)").arg(child.exitCode()));
    return result;
}

// The parent's look at what the child wrote: a sound SQLite database with the tables the child
// reported, each with its rows.
void CheckWritten(const QString& source, const QString& temp, const TAccessConverter::TResult& reported)
{
    sqlite3* db = nullptr;
    auto close = qScopeGuard([&] { sqlite3_close_v2(db); });
    if (sqlite3_open_v2(temp.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Damaged(source, QStringLiteral("записанная база данных не открывается"));
    auto scalar = [&](const QString& sql, QString* text) -> qint64 {
        sqlite3_stmt* st = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            value = sqlite3_column_int64(st, 0);
            if (text)
                *text = Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        return value;
    };
    QString check;
    scalar(QStringLiteral("PRAGMA quick_check"), &check);
    if (check != QLatin1String("ok"))
        Damaged(source, QStringLiteral("записанная база данных неисправна: %1").arg(check));
    const qint64 tables = scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"), nullptr);
    if (tables != reported.Tables.size() || reported.TableRows.size() != reported.Tables.size())
        Damaged(source, QStringLiteral("записано таблиц %1 из %2").arg(tables).arg(reported.Tables.size()));
    for (int i = 0; i < reported.Tables.size(); ++i) {
        const qint64 rows = scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Quote(reported.Tables[i])), nullptr);
        if (rows != reported.TableRows[i])
            Damaged(source, QStringLiteral("в таблице '%1' записано строк %2 из %3").arg(reported.Tables[i]).arg(rows).arg(reported.TableRows[i]));
    }
}

// Converts ASource into the scratch file ATemp (made for ATarget) and checks it: whole, checked
// and on the disk.
TAccessConverter::TResult WriteScratch(const QString& source, const QString& temp, const QString& target,
                                       const TAccessConverter::TProgressFn& progress)
{
    TAccessConverter::TResult result = ReadInChild(source, temp, progress);
    CheckWritten(source, temp, result);
    if (!SyncFile(temp))
        throw EDatabaseError(msg::AccessWrite.arg(QDir::toNativeSeparators(target), KvWriteErrorCause(temp, KvSystemErrorText(errno))));
    result.Converted = true;
    return result;
}

} // namespace

bool TAccessConverter::IsAccessFile(const QString& AFile)
{
    return ReadHeader(AFile).Access;
}

QString TAccessConverter::FormatName(const QString& AFile)
{
    const THeader h = ReadHeader(AFile);
    if (!h.Access)
        return QString();
    switch (h.Version) {
    case MDB_VER_JET3: return QStringLiteral("Jet 3");
    case MDB_VER_JET4: return QStringLiteral("Jet 4");
    case MDB_VER_ACCDB_2007: return QStringLiteral("ACE 12");
    case MDB_VER_ACCDB_2010: return QStringLiteral("ACE 14");
    case MDB_VER_ACCDB_2013: return QStringLiteral("ACE 15");
    case MDB_VER_ACCDB_2016: return QStringLiteral("ACE 16");
    case MDB_VER_ACCDB_2019: return QStringLiteral("ACE 17");
    default: return QStringLiteral("MS Access (%1)").arg(h.Version);
    }
}

TAccessConverter::TResult TAccessConverter::ConvertFile(const QString& ASource, const QString& ATarget,
                                                        const TProgressFn& AProgress)
{
    CheckSource(ASource);
    if (QFileInfo::exists(ATarget))
        throw EDatabaseError(msg::AccessWrite.arg(QDir::toNativeSeparators(ATarget), QStringLiteral("файл уже существует")));

    // What a conversion killed half-way left beside the target goes now.
    KvRemoveStaleScratch(ATarget);
    const QString temp = TemporaryBeside(ATarget);
    TResult result;
    try {
        result = WriteScratch(ASource, temp, ATarget, AProgress);
        // rename(2) would replace a target that appeared meanwhile; link(2) refuses it.
        if (::link(QFile::encodeName(temp).constData(), QFile::encodeName(ATarget).constData()) != 0) {
            const int err = errno;
            if (err == EEXIST || !QFile::copy(temp, ATarget))
                throw EDatabaseError(msg::AccessWrite.arg(QDir::toNativeSeparators(ATarget), KvSystemErrorText(err)));
        }
        QFile::remove(temp);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    result.Converted = true;
    return result;
}

void TAccessConverter::SetReadLimits(const TReadLimits& ALimits)
{
    QMutexLocker lock(&gLimitsMutex);
    gLimits = ALimits;
}

TAccessConverter::TReadLimits TAccessConverter::ReadLimits()
{
    QMutexLocker lock(&gLimitsMutex);
    return gLimits;
}

QString TAccessConverter::KeptName(const QString& AFile)
{
    const QString base = AFile + QStringLiteral(".access");
    if (!QFileInfo::exists(base) || SameContent(base, AFile))
        return base;
    for (int i = 2;; ++i) {
        const QString name = base + QStringLiteral("-%1").arg(i);
        if (!QFileInfo::exists(name) || SameContent(name, AFile))
            return name;
    }
}

namespace {
std::atomic<int> gOpenMode{TAccessConverter::omConvertInPlace};
} // namespace

void TAccessConverter::SetOpenMode(TOpenMode AMode)
{
    gOpenMode = AMode;
}

TAccessConverter::TOpenMode TAccessConverter::OpenMode()
{
    return TOpenMode(gOpenMode.load());
}

QString TAccessConverter::PrepareForOpen(const QString& AFile)
{
    if (OpenMode() == omPrivateCopy)
        return PrivateCopy(AFile);
    ConvertInPlace(AFile);
    return AFile;
}

QString TAccessConverter::PrivateCopy(const QString& AFile)
{
    const QFileInfo info(AFile);
    const QByteArray version = (info.canonicalFilePath() + QLatin1Char('|') + QString::number(info.size())
                                + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()))
                                   .toUtf8();
    // The user's private folder: nobody else can put a file of that name there first.
    const QString copy = KvPrivateFolder(QStringLiteral("kv-access"))
                         + QStringLiteral("kv-access-%1.sqlite")
                               .arg(QString::fromLatin1(QCryptographicHash::hash(version, QCryptographicHash::Sha256).toHex().left(24)));
    // A copy is used only when it is this user's own plain file; anything else there is removed.
    auto ownCopy = [&copy] {
        struct stat st {};
        if (::lstat(QFile::encodeName(copy).constData(), &st) != 0)
            return false;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            return true;
        ::unlink(QFile::encodeName(copy).constData());
        return false;
    };
    if (!ownCopy()) {
        try {
            ConvertFile(AFile, copy);
        } catch (const EDatabaseError&) {
            if (!ownCopy()) // not made by another program of this user meanwhile
                throw;
        }
    }
    return copy;
}

TAccessConverter::TResult TAccessConverter::ConvertInPlace(const QString& AFile, const TProgressFn& AProgress)
{
    TResult result;
    if (!IsAccessFile(AFile))
        return result;
    QLockFile lock(AFile + QStringLiteral(".lock"));
    // A holder that died frees the lock at once; a living one keeps it for hours (a conversion may
    // take long).
    lock.setStaleLockTime(6 * 3600 * 1000);
    if (!lock.lock())
        throw EDatabaseError(msg::AccessWrite.arg(QDir::toNativeSeparators(AFile), QStringLiteral("файл блокировки")));
    if (!IsAccessFile(AFile)) // another program converted it while this one waited
        return result;
    // Under the lock no other conversion of this file runs: what a killed one left goes now.
    KvRemoveStaleScratch(AFile);

    // Every scratch file of this operation is named after AFile, so that the cleaning above finds
    // what a killed one left.
    CheckSource(AFile);
    const QString converted = TemporaryBeside(AFile);
    try {
        result = WriteScratch(AFile, converted, AFile, AProgress);
        const QString kept = KeptName(AFile);
        if (!QFileInfo::exists(kept)) {
            // The original stays as it is under a second name; a copy where links are refused.
            if (::link(QFile::encodeName(AFile).constData(), QFile::encodeName(kept).constData()) != 0) {
                const QString staged = TemporaryBeside(AFile);
                QFile::remove(staged);
                if (!QFile::copy(AFile, staged) || !SyncFile(staged) || !QFile::rename(staged, kept)) {
                    QFile::remove(staged);
                    throw EDatabaseError(msg::AccessWrite.arg(QDir::toNativeSeparators(kept), QStringLiteral("копия")));
                }
            }
        }
        // The store keeps its rights (a group-shared roles store stays shared).
        QString reason;
        if (!KvReplaceFile(converted, AFile, &reason))
            throw EDatabaseError(msg::AccessWrite.arg(QDir::toNativeSeparators(AFile), reason));
        result.KeptAs = kept;
    } catch (...) {
        QFile::remove(converted);
        throw;
    }
    return result;
}
