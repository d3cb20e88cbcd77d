#include "framework/db/firebird/FbConnection.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/firebird/FbError.h"
#include "framework/db/firebird/FbSignals.h"
#include "framework/db/sql/SqlDecimal.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/db/sql/SqlValues.h"
#include "framework/text/Cp1251.h"

#include <utility>
#include <firebird/Interface.h>
#include <ibase.h>

#include <QLoggingCategory>
#include <cmath>
#include <cstring>


using namespace Firebird;

namespace {

constexpr unsigned kCsNone = 0;
constexpr unsigned kCsOctets = 1;
constexpr unsigned kCsAscii = 2;
constexpr unsigned kCsUnicodeFss = 3;
constexpr unsigned kCsUtf8 = 4;
constexpr unsigned kCsWin1251 = 52;
constexpr int kIscDateOffset = 15018; // days from 1858-11-17 to 1899-12-30
constexpr unsigned kIscTimeSecondsPrecision = 10000;

IMaster* Master()
{
    static IMaster* master = fb_get_master_interface();
    return master;
}

// A status wrapper that throws FbException; the status object is disposed with it.
class TStatus : public ThrowStatusWrapper {
public:
    TStatus() : ThrowStatusWrapper(Master()->getStatus()) {}
    ~TStatus() { dispose(); }
};

bool IsLostCode(intptr_t code)
{
    switch (code) {
    case isc_network_error: case isc_net_read_err: case isc_net_write_err:
    case isc_lost_db_connection: case isc_conn_lost: case isc_shutdown: case isc_att_shutdown:
        return true;
    default:
        return false;
    }
}

// Walks the status vector: the first gds code and whether any code means a lost connection.
void ScanStatus(const intptr_t* v, long& first, bool& lost)
{
    first = 0;
    lost = false;
    if (!v)
        return;
    while (*v != isc_arg_end) {
        const intptr_t kind = *v++;
        switch (kind) {
        case isc_arg_gds:
            if (!first)
                first = static_cast<long>(*v);
            if (IsLostCode(*v))
                lost = true;
            ++v;
            break;
        case isc_arg_cstring:
            v += 2;
            break;
        default:
            ++v;
            break;
        }
    }
}

// Why the server refused an attachment, in the user's words, by the first code of its status;
// empty when the code says nothing a user can act on.
QString ConnectFailureReason(long AGdsCode)
{
    switch (AGdsCode) {
    case isc_login:
        return msg::SqlConnectLogin;
    case isc_network_error: case isc_net_connect_err:
        return msg::SqlConnectNoServer;
    // "unavailable database": the server answered, but no database is at the path it was given
    // (a path of another system, "C:\\data\\orders.fdb").
    case isc_io_error: case isc_io_open_err: case isc_unavailable:
        return msg::SqlConnectNoDatabase;
    case isc_shutdown:
        return msg::SqlConnectShutdown;
    default:
        return QString();
    }
}

// A refusal of the server (a reference, a key, a required value, a check, a row another
// transaction changed) in words with the server's text after it; any other error as the server words it.
QString RefusalMessage(const intptr_t* v, const QString& text)
{
    while (v && *v != isc_arg_end) {
        const intptr_t kind = *v++;
        if (kind == isc_arg_gds) {
            switch (static_cast<ISC_STATUS>(*v)) {
            case isc_foreign_key: return msg::SqlRefusedForeignKey.arg(text);
            case isc_unique_key_violation:
            case isc_no_dup: return msg::SqlRefusedUnique.arg(text);
            case isc_not_valid: return msg::SqlRefusedNotNull.arg(text);
            case isc_check_constraint: return msg::SqlRefusedCheck.arg(text);
            // Another transaction changed the row first ("update conflicts with concurrent update").
            case isc_update_conflict: return msg::SqlRecordChanged + QStringLiteral(" (%1)").arg(text);
            default: break;
            }
            ++v;
        } else if (kind == isc_arg_cstring) {
            v += 2;
        } else {
            ++v;
        }
    }
    return text;
}

unsigned BytesPerChar(unsigned cs)
{
    cs &= 0xFF;
    if (cs == kCsUtf8)
        return 4;
    if (cs == kCsUnicodeFss)
        return 3;
    return 1;
}

unsigned CharsetIdOf(const QString& name)
{
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty() || n == QLatin1String("WIN1251"))
        return kCsWin1251;
    if (n == QLatin1String("NONE"))
        return kCsNone;
    if (n == QLatin1String("UTF8"))
        return kCsUtf8;
    throw EDatabaseError(msg::FbUnsupportedCharset.arg(name));
}

double IscDateToDays(ISC_DATE d) { return static_cast<double>(d - kIscDateOffset); }
ISC_DATE DaysToIscDate(qint64 days) { return static_cast<ISC_DATE>(days + kIscDateOffset); }

QTime IscTimeToQTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10));
}

ISC_TIME QTimeToIscTime(const QTime& t)
{
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

QDate IscDateToQDate(ISC_DATE d)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(IscDateToDays(d)));
}

ISC_DATE QDateToIscDate(const QDate& d)
{
    return DaysToIscDate(QDate(1899, 12, 30).daysTo(d));
}

template <typename T>
T ReadAt(const unsigned char* buf, unsigned offset)
{
    T v;
    std::memcpy(&v, buf + offset, sizeof(T));
    return v;
}

template <typename T>
void WriteAt(unsigned char* buf, unsigned offset, T v)
{
    std::memcpy(buf + offset, &v, sizeof(T));
}

} // namespace

// ---------------------------------------------------------------------------------------------

EFbError::~EFbError() = default;

EFbError::EFbError(const QString& message, const QString& sql, long gdsCode, int sqlCode, bool connectionLost,
                   const QString& serverMessage)
    : EDatabaseError(message, sql, serverMessage.isEmpty() ? message : serverMessage, connectionLost),
      FGdsCode(gdsCode), FSqlCode(sqlCode)
{
}

// ---------------------------------------------------------------------------------------------

class TFbCursor : public ISqlCursor {
public:
    TFbCursor(TFbConnection* connection, TFbTransaction* transaction, TSqlColumns columns);
    ~TFbCursor() override;
    const TSqlColumns& Columns() const override { return FColumns; }
    bool Fetch(QVariantList& row) override;
    void Close() override;

    void SetResultSet(IResultSet* rs, IMessageMetadata* meta);
    void SetSingleRow(const QVariantList& row);
    void End(); // the transaction or the attachment went away: keep what was read
    void Break() { FBroken = true; } // the attachment was lost with rows unread
    TFbConnection* Connection() const { return FConnection; }

private:
    TFbConnection* FConnection;
    TFbTransaction* FTransaction;
    TSqlColumns FColumns;
    IResultSet* FResultSet = nullptr;
    IMessageMetadata* FMeta = nullptr;
    QByteArray FBuffer;
    int FGeneration = 0;
    bool FHasSingle = false;
    bool FBroken = false;
    bool FUnread = false; // a result set whose end was not reached yet
    QVariantList FSingle;
    friend class TFbStatement;
};

class TFbStatement : public ISqlStatement {
public:
    TFbStatement(TFbConnection* connection, TFbTransaction* transaction);
    ~TFbStatement() override;

    void Prepare(const QString& sql) override;
    bool IsPrepared() const override { return FStatement != nullptr; }
    QString Sql() const override { return FSql; }
    bool ReturnsRows() override;
    TSqlColumns Describe() override;
    std::unique_ptr<ISqlCursor> Open(const QVariantList& values) override;
    qint64 Execute(const QVariantList& values, QVariantList* outputs) override;

    void DropHandle(bool serverAlive);
    void ConnectionGone() { DropHandle(false); FConnection = nullptr; }
    // Decodes one output row; blobs are read in the given transaction.
    QVariantList DecodeRow(IMessageMetadata* meta, const unsigned char* buf, ITransaction* tra);

private:
    void EnsurePrepared();
    TFbTransaction* Transaction();
    // Builds the input message in the values' own types; blobs are written in tra.
    IMessageMetadata* BuildInput(const QVariantList& values, ITransaction* tra, QByteArray& buffer);

    TFbConnection* FConnection;
    TFbTransaction* FTransaction; // null: the connection's default transaction
    QString FSql;
    IStatement* FStatement = nullptr;
    IMessageMetadata* FOutMeta = nullptr;
    unsigned FType = 0;
    int FGeneration = -1;
    TSqlColumns FColumns;
};

// ---------------------------------------------------------------------------------------------

TFbConnection::TFbConnection(const TFbConnectParams& params) : FParams(params)
{
    FCharsetId = static_cast<int>(CharsetIdOf(params.Charset));
}

TFbConnection::~TFbConnection()
{
    try {
        Close();
    } catch (...) {
        qCWarning(lcFirebird).noquote() << "Firebird connection not closed cleanly when destroyed:"
                                      << CurrentExceptionMessage();
    }
    for (TFbStatement* s : FStatements)
        s->ConnectionGone();
    for (TFbTransaction* t : FTransactions)
        t->ConnectionGone();
}

void TFbConnection::Raise(const FbException& e, const QString& sql)
{
    const IStatus* st = e.getStatus();
    const intptr_t* errors = st->getErrors();
    long first = 0;
    bool lost = false;
    ScanStatus(errors, first, lost);
    char buf[2048];
    Master()->getUtilInterface()->formatStatus(buf, sizeof(buf), const_cast<IStatus*>(st));
    QString text = QString::fromUtf8(buf).trimmed();
    if (text.contains(QChar::ReplacementCharacter))
        text = TCp1251::Decode(buf, static_cast<qsizetype>(std::strlen(buf))).trimmed();
    const int sqlCode = static_cast<int>(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(errors)));
    if (lost) {
        FLost = true;
        // A broken link is told in the program's words, the server's own text after them.
        throw EFbError(msg::SqlConnectionLost + QStringLiteral(": ") + text, sql, first, sqlCode, true, text);
    }
    throw EFbError(RefusalMessage(errors, text), sql, first, sqlCode, lost, text);
}

void TFbConnection::Revive(const QString& sql)
{
    if (!FLost)
        return;
    QMutexLocker lock(&FMutex);
    try {
        Reconnect();
    } catch (const EDatabaseError& e) {
        FLost = true; // tried again at the next use
        const QString server = e.ServerMessage().isEmpty() ? e.Message() : e.ServerMessage();
        throw EFbError(msg::SqlConnectionLost + QStringLiteral(": ") + server, sql, 0, 0, true, server);
    }
}

void TFbConnection::CheckOpen(const QString& sql) const
{
    if (!FAttachment)
        throw EDatabaseError(msg::SqlNotConnected, sql, QString());
}

QByteArray TFbConnection::Encode(const QString& text) const
{
    if (FCharsetId == static_cast<int>(kCsUtf8))
        return text.toUtf8();
    return TCp1251::Encode(text);
}

QString TFbConnection::Decode(const char* data, int size, unsigned charsetId) const
{
    switch (charsetId & 0xFF) {
    case kCsUtf8: case kCsUnicodeFss:
        return QString::fromUtf8(data, size);
    case kCsAscii:
        return QString::fromLatin1(data, size);
    case kCsNone: case kCsWin1251:
        return FCharsetId == static_cast<int>(kCsUtf8) && (charsetId & 0xFF) == kCsNone
                   ? QString::fromUtf8(data, size)
                   : TCp1251::Decode(data, size);
    default:
        return FCharsetId == static_cast<int>(kCsUtf8) ? QString::fromUtf8(data, size) : TCp1251::Decode(data, size);
    }
}

QByteArray TFbConnection::BuildDpb(bool create, const QString& dbCharset, int pageSize) const
{
    TStatus st;
    IXpbBuilder* dpb = Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    if (!FParams.User.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, FParams.User.toUtf8().constData());
    if (!FParams.Password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, FParams.Password.toUtf8().constData());
    if (!FParams.Role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, FParams.Role.toUtf8().constData());
    const char* lc = FCharsetId == static_cast<int>(kCsUtf8) ? "UTF8" : FCharsetId == static_cast<int>(kCsNone) ? "NONE" : "WIN1251";
    dpb->insertString(&st, isc_dpb_lc_ctype, lc);
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (create) {
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
        if (!dbCharset.isEmpty())
            dpb->insertString(&st, isc_dpb_set_db_charset, dbCharset.toUtf8().constData());
    }
    QByteArray result(reinterpret_cast<const char*>(dpb->getBuffer(&st)), static_cast<int>(dpb->getBufferLength(&st)));
    dpb->dispose();
    return result;
}

void TFbConnection::Open()
{
    QMutexLocker lock(&FMutex);
    if (FAttachment)
        return;
    const QByteArray dpb = BuildDpb(false, QString(), 0);
    const QByteArray name = FParams.Database.toUtf8();
    const bool wasLost = FLost;
    try {
        TStatus st;
        IProvider* prov = Master()->getDispatcher();
        FAttachment = prov->attachDatabase(&st, name.constData(), static_cast<unsigned>(dpb.size()),
                                           reinterpret_cast<const unsigned char*>(dpb.constData()));
        prov->release();
    } catch (const FbException& e) {
        try {
            Raise(e, QString());
        } catch (EFbError& err) {
            if (wasLost) { // still away: told as the lost connection it is
                FLost = true;
                err.SetConnectionLost(true);
                if (!err.Message().startsWith(msg::SqlConnectionLost))
                    err.SetMessage(msg::SqlConnectionLost + QStringLiteral(": ") + err.Message());
            } else {
                err.SetMessage(KvCannotConnectMessage(FParams.Database, ConnectFailureReason(err.GdsCode()),
                                                      err.ServerMessage().isEmpty() ? err.Message() : err.ServerMessage()));
            }
            throw;
        }
    }
    ++FGeneration;
    FLost = false;
    if (wasLost) {
        // Attached anew after the server was lost, also when a reconnect failed and a later use
        // opened the connection itself: the transactions that were running start again, never
        // left waiting for a reconnect that has happened.
        QList<TFbTransaction*> all(FTransactions.begin(), FTransactions.end());
        if (FDefaultTransaction)
            all.append(FDefaultTransaction.get());
        for (TFbTransaction* t : all)
            t->Resume();
    }
}

void TFbConnection::CreateDatabase(const QString& defaultCharset, int pageSize)
{
    QMutexLocker lock(&FMutex);
    if (FAttachment)
        Close();
    const QByteArray dpb = BuildDpb(true, defaultCharset, pageSize);
    const QByteArray name = FParams.Database.toUtf8();
    try {
        TStatus st;
        IProvider* prov = Master()->getDispatcher();
        FAttachment = prov->createDatabase(&st, name.constData(), static_cast<unsigned>(dpb.size()),
                                           reinterpret_cast<const unsigned char*>(dpb.constData()));
        prov->release();
    } catch (const FbException& e) {
        Raise(e, QString());
    }
    ++FGeneration;
    FLost = false;
}

void TFbConnection::DropDatabase()
{
    QMutexLocker lock(&FMutex);
    CheckOpen();
    DropHandles(true);
    try {
        TStatus st;
        FAttachment->dropDatabase(&st);
        FAttachment = nullptr;
    } catch (const FbException& e) {
        Raise(e, QStringLiteral("DROP DATABASE"));
    }
}

void TFbConnection::DropHandles(bool serverAlive)
{
    for (TFbStatement* s : FStatements)
        s->DropHandle(serverAlive);
    for (TFbTransaction* t : FTransactions)
        t->Drop();
    if (FDefaultTransaction)
        FDefaultTransaction->Drop();
}

void TFbConnection::Close()
{
    QMutexLocker lock(&FMutex);
    if (!FAttachment)
        return;
    const bool alive = !FLost;
    DropHandles(alive);
    IAttachment* att = FAttachment;
    FAttachment = nullptr;
    if (alive) {
        try {
            TStatus st;
            att->detach(&st);
            return;
        } catch (const FbException&) {
            // the server went away meanwhile: just drop the handle
        }
    }
    att->release();
}

bool TFbConnection::Reconnect()
{
    QMutexLocker lock(&FMutex);
    // Running transactions start again with the same parameters once attached anew.
    QList<TFbTransaction*> all(FTransactions.begin(), FTransactions.end());
    if (FDefaultTransaction)
        all.append(FDefaultTransaction.get());
    for (TFbStatement* s : FStatements)
        s->DropHandle(false);
    for (TFbTransaction* t : all)
        t->Suspend(true);
    if (FAttachment) {
        FAttachment->release();
        FAttachment = nullptr;
    }
    FLost = true;
    Open();
    for (TFbTransaction* t : all)
        t->Resume();
    return true;
}

QByteArray TFbConnection::BuildTpb(const QStringList& params)
{
    static const QHash<QString, unsigned char> words = {
        {QStringLiteral("read_committed"), isc_tpb_read_committed},
        {QStringLiteral("rec_version"), isc_tpb_rec_version},
        {QStringLiteral("no_rec_version"), isc_tpb_no_rec_version},
        {QStringLiteral("nowait"), isc_tpb_nowait},
        {QStringLiteral("wait"), isc_tpb_wait},
        {QStringLiteral("read"), isc_tpb_read},
        {QStringLiteral("write"), isc_tpb_write},
        {QStringLiteral("concurrency"), isc_tpb_concurrency},
        {QStringLiteral("consistency"), isc_tpb_consistency},
    };
    QByteArray tpb;
    tpb.append(static_cast<char>(isc_tpb_version3));
    for (const QString& raw : params) {
        QString w = raw.trimmed().toLower();
        if (w.isEmpty())
            continue;
        if (w.startsWith(QLatin1String("isc_tpb_")))
            w = w.mid(8);
        auto it = words.constFind(w);
        if (it == words.constEnd())
            throw EDatabaseError(msg::FbUnknownTpb.arg(raw.trimmed()));
        tpb.append(static_cast<char>(*it));
    }
    return tpb;
}

std::unique_ptr<ISqlTransaction> TFbConnection::CreateTransaction(const QStringList& params)
{
    return std::make_unique<TFbTransaction>(this, params);
}

ISqlTransaction* TFbConnection::DefaultTransaction()
{
    if (!FDefaultTransaction) {
        FDefaultTransaction = std::make_unique<TFbTransaction>(
            this, QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                              QStringLiteral("nowait"), QStringLiteral("write")});
        FTransactions.remove(FDefaultTransaction.get()); // reset separately, see DropHandles
    }
    return FDefaultTransaction.get();
}

std::unique_ptr<ISqlStatement> TFbConnection::CreateStatement(ISqlTransaction* transaction)
{
    Revive(QString());
    CheckOpen();
    auto* tra = transaction ? dynamic_cast<TFbTransaction*>(transaction) : nullptr;
    return std::make_unique<TFbStatement>(this, tra);
}

QStringList TFbConnection::QueryNames(const QString& sql, const QString& arg)
{
    auto stmt = CreateStatement(nullptr);
    stmt->Prepare(sql);
    QVariantList values;
    if (!arg.isNull())
        values.append(arg);
    auto cursor = stmt->Open(values);
    QStringList names;
    QVariantList row;
    while (cursor->Fetch(row))
        names.append(row.value(0).toString().trimmed());
    return names;
}

QStringList TFbConnection::GetTableNames(bool systemTables)
{
    QString sql = QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL");
    if (!systemTables)
        sql += QStringLiteral(" AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    sql += QStringLiteral(" ORDER BY 1");
    return QueryNames(sql, QString());
}

QStringList TFbConnection::GetProcedureNames()
{
    // A packaged procedure as a call names it: "PACKAGE.PROCEDURE".
    return QueryNames(QStringLiteral("SELECT TRIM(COALESCE(TRIM(P.RDB$PACKAGE_NAME) || '.', '') || P.RDB$PROCEDURE_NAME) "
                                     "FROM RDB$PROCEDURES P WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"),
                      QString());
}

TSqlColumns TFbConnection::TableColumns(const QString& table)
{
    auto stmt = CreateStatement(nullptr);
    stmt->Prepare(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(TBackendTraits::Find(DriverName()).QuoteIfNeeded(table)));
    return stmt->Describe();
}

QStringList TFbConnection::PrimaryKey(const QString& table)
{
    return QueryNames(QStringLiteral(
        "SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS c "
        "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
        "WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND c.RDB$RELATION_NAME = ? "
        "ORDER BY s.RDB$FIELD_POSITION"), table);
}

QStringList TFbConnection::IndexedFields(const QString& table)
{
    QStringList fields;
    for (const QString& name : QueryNames(QStringLiteral(
             "SELECT s.RDB$FIELD_NAME FROM RDB$INDICES i "
             "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
             "WHERE i.RDB$RELATION_NAME = ? AND i.RDB$SEGMENT_COUNT = 1 "
             "ORDER BY i.RDB$INDEX_ID"), table))
        if (!fields.contains(name.trimmed()))
            fields << name.trimmed();
    return fields;
}

QStringList TFbConnection::ReadOnlyColumns(const QString& table)
{
    // COMPUTED BY columns.
    return QueryNames(QStringLiteral("SELECT R.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS R "
                                     "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                     "WHERE R.RDB$RELATION_NAME = ? AND F.RDB$COMPUTED_BLR IS NOT NULL "
                                     "ORDER BY R.RDB$FIELD_POSITION"),
                      table);
}

// ---------------------------------------------------------------------------------------------

TFbTransaction::TFbTransaction(TFbConnection* connection, const QStringList& params)
    : FConnection(connection), FParams(params), FTpb(TFbConnection::BuildTpb(params))
{
    FConnection->Attach(this);
}

TFbTransaction::~TFbTransaction()
{
    // A cursor's End takes it out of FCursors: they are ended from a copy taken out first.
    for (TFbCursor* c : std::exchange(FCursors, {}))
        c->End();
    if (FConnection) {
        if (FHandle) {
            try {
                Rollback();
            } catch (...) {
                qCWarning(lcFirebird).noquote() << "Firebird transaction not rolled back when destroyed:"
                                              << CurrentExceptionMessage();
            }
        }
        FConnection->Detach(this);
    }
}

void TFbTransaction::Start()
{
    if (!FConnection)
        throw EDatabaseError(msg::SqlNotConnected);
    QMutexLocker lock(&FConnection->Mutex());
    if (FHandle)
        throw EDatabaseError(msg::SqlTransactionActive);
    FConnection->Revive(QStringLiteral("SET TRANSACTION"));
    if (FHandle)
        return; // the reconnect started it again
    if (FPending)
        throw EDatabaseError(msg::SqlConnectionLost, QString(), QString(), true);
    FConnection->CheckOpen();
    try {
        TStatus st;
        FHandle = FConnection->Attachment()->startTransaction(&st, static_cast<unsigned>(FTpb.size()),
                                                              reinterpret_cast<const unsigned char*>(FTpb.constData()));
    } catch (const FbException& e) {
        FConnection->Raise(e, QStringLiteral("SET TRANSACTION"));
    }
}

ITransaction* TFbTransaction::Handle()
{
    if (!FHandle && FConnection)
        FConnection->Revive(QString());
    if (!FHandle && FPending)
        throw EDatabaseError(msg::SqlConnectionLost, QString(), QString(), true);
    if (!FHandle && !FAutoStart)
        throw EDatabaseError(msg::SqlTransactionNotActive);
    if (!FHandle)
        Start();
    return FHandle;
}

void TFbTransaction::End(bool commit, bool retaining)
{
    if (!FConnection)
        throw EDatabaseError(msg::SqlNotConnected);
    QMutexLocker lock(&FConnection->Mutex());
    if (!FHandle && FPending) {
        if (commit)
            throw EDatabaseError(msg::SqlConnectionLost, QString(), QString(), true);
        FPending = false; // nothing of it is left on the server
        return;
    }
    if (!FHandle)
        throw EDatabaseError(msg::SqlTransactionNotActive);
    if (!retaining) {
        for (TFbCursor* c : std::exchange(FCursors, {}))
            c->End();
    }
    try {
        TStatus st;
        if (commit && retaining)
            FHandle->commitRetaining(&st);
        else if (retaining)
            FHandle->rollbackRetaining(&st);
        else if (commit) {
            FHandle->commit(&st);
            FHandle = nullptr;
        } else {
            FHandle->rollback(&st);
            FHandle = nullptr;
        }
    } catch (const FbException& e) {
        if (!commit && !retaining) {
            FHandle->release(); // a rollback that failed leaves nothing to keep
            FHandle = nullptr;
        }
        FConnection->Raise(e, commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    }
}

void TFbTransaction::Commit() { End(true, false); }
void TFbTransaction::Rollback() { End(false, false); }
void TFbTransaction::CommitRetaining() { End(true, true); }
void TFbTransaction::RollbackRetaining() { End(false, true); }

void TFbTransaction::Suspend(bool lost)
{
    for (TFbCursor* c : std::exchange(FCursors, {})) {
        c->End();
        if (lost)
            c->Break();
    }
    if (FHandle) {
        FHandle->release();
        FHandle = nullptr;
        FPending = true;
    }
}

void TFbTransaction::Resume()
{
    if (!FPending)
        return;
    FPending = false;
    Start();
}

void TFbTransaction::Drop()
{
    Suspend();
    FPending = false;
}

// ---------------------------------------------------------------------------------------------

TFbCursor::TFbCursor(TFbConnection* connection, TFbTransaction* transaction, TSqlColumns columns)
    : FConnection(connection), FTransaction(transaction), FColumns(std::move(columns)),
      FGeneration(connection->Generation())
{
    FTransaction->AddCursor(this);
}

TFbCursor::~TFbCursor()
{
    Close();
}

void TFbCursor::SetResultSet(IResultSet* rs, IMessageMetadata* meta)
{
    FResultSet = rs;
    FUnread = rs != nullptr;
    FMeta = meta;
    FMeta->addRef();
    TStatus st;
    FBuffer.resize(static_cast<int>(meta->getMessageLength(&st)));
}

void TFbCursor::SetSingleRow(const QVariantList& row)
{
    FHasSingle = true;
    FSingle = row;
}

void TFbCursor::End()
{
    if (FResultSet) {
        FResultSet->release();
        FResultSet = nullptr;
    }
    if (FMeta) {
        FMeta->release();
        FMeta = nullptr;
    }
    FHasSingle = false;
    if (FTransaction) {
        FTransaction->RemoveCursor(this);
        FTransaction = nullptr;
    }
}

void TFbCursor::Close()
{
    FUnread = false; // the reader has done with it
    if (FResultSet && FConnection && FConnection->Generation() == FGeneration && !FConnection->IsConnectionLost()) {
        QMutexLocker lock(&FConnection->Mutex());
        try {
            TStatus st;
            FResultSet->close(&st);
            FResultSet = nullptr;
        } catch (const FbException&) {
        }
    }
    End();
}

bool TFbCursor::Fetch(QVariantList& row)
{
    if (FHasSingle) {
        row = FSingle;
        FHasSingle = false;
        return true;
    }
    // The rows not read yet went with the lost attachment: never an end of rows. So also for a
    // cursor of an attachment made anew since (another window's use reconnected). (A hard commit
    // ends its transaction's cursors with the rows they had.)
    if (FBroken || (FUnread && FConnection && FConnection->Generation() != FGeneration))
        throw EDatabaseError(msg::SqlConnectionLost, QString(), QString(), true);
    if (!FResultSet || !FConnection || FConnection->Generation() != FGeneration)
        return false;
    QMutexLocker lock(&FConnection->Mutex());
    int rc = 0;
    try {
        TStatus st;
        rc = FResultSet->fetchNext(&st, FBuffer.data());
    } catch (const FbException& e) {
        FConnection->Raise(e, QString());
    }
    if (rc != IStatus::RESULT_OK) {
        FUnread = false;
        Close();
        return false;
    }
    // Blobs are read in the cursor's transaction; the statement decodes.
    extern QVariantList FbDecodeRow(TFbConnection*, IMessageMetadata*, const unsigned char*, ITransaction*, const TSqlColumns&);
    row = FbDecodeRow(FConnection, FMeta, reinterpret_cast<const unsigned char*>(FBuffer.constData()),
                      FTransaction ? FTransaction->Handle() : nullptr, FColumns);
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

QByteArray ReadBlob(TFbConnection* conn, ITransaction* tra, ISC_QUAD id)
{
    QByteArray data;
    TStatus st;
    IBlob* blob = conn->Attachment()->openBlob(&st, tra, &id, 0, nullptr);
    char buf[32768];
    for (;;) {
        unsigned len = 0;
        const int rc = blob->getSegment(&st, sizeof(buf), buf, &len);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
            data.append(buf, static_cast<int>(len));
        else
            break;
    }
    blob->close(&st);
    return data;
}

ISC_QUAD WriteBlob(TFbConnection* conn, ITransaction* tra, const QByteArray& data)
{
    ISC_QUAD id{};
    TStatus st;
    IBlob* blob = conn->Attachment()->createBlob(&st, tra, &id, 0, nullptr);
    const int chunk = 32767;
    for (int pos = 0; pos < data.size(); pos += chunk) {
        const int n = qMin(chunk, static_cast<int>(data.size()) - pos);
        blob->putSegment(&st, static_cast<unsigned>(n), data.constData() + pos);
    }
    blob->close(&st);
    return id;
}

// Every decimal of at most 15 significant digits survives a double.
constexpr qint64 kExactDecimalBound = 1000000000000000LL;

// An integer with its decimal point moved left by scale places, every digit kept.
QString ScaledText(qint64 v, int scale)
{
    QString digits = QString::number(v < 0 ? -quint64(v) : quint64(v));
    if (scale > 0) {
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - scale, QLatin1Char(','));
    }
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

double Pow10(int n)
{
    double r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

TSqlColumns DescribeMeta(IMessageMetadata* meta)
{
    TSqlColumns cols;
    TStatus st;
    const unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        TSqlColumn c;
        c.Name = QString::fromUtf8(meta->getAlias(&st, i));
        if (c.Name.isEmpty())
            c.Name = QString::fromUtf8(meta->getField(&st, i));
        const unsigned type = meta->getType(&st, i) & ~1u;
        const int scale = meta->getScale(&st, i);
        const unsigned length = meta->getLength(&st, i);
        const unsigned cs = meta->getCharSet(&st, i);
        c.Required = !meta->isNullable(&st, i);
        switch (type) {
        case SQL_SHORT: case SQL_LONG: case SQL_INT64:
            if (scale < 0) {
                c.DataType = ftBCD;
                c.Size = -scale;
                c.Precision = type == SQL_SHORT ? 4 : type == SQL_LONG ? 9 : 18;
            } else {
                c.DataType = type == SQL_SHORT ? ftSmallint : type == SQL_LONG ? ftInteger : ftLargeint;
            }
            break;
        case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT:
            c.DataType = ftFloat;
            break;
        case SQL_TYPE_DATE: c.DataType = ftDate; break;
        case SQL_TYPE_TIME: c.DataType = ftTime; break;
        case SQL_TIMESTAMP: c.DataType = ftDateTime; break;
        case SQL_BOOLEAN: c.DataType = ftBoolean; break;
        case SQL_TEXT:
            c.DataType = (cs & 0xFF) == kCsOctets ? ftBytes : ftFixedChar;
            c.Size = static_cast<int>(length / BytesPerChar(cs));
            break;
        case SQL_VARYING:
            c.DataType = (cs & 0xFF) == kCsOctets ? ftVarBytes : ftString;
            c.Size = static_cast<int>(length / BytesPerChar(cs));
            break;
        case SQL_BLOB:
            c.DataType = meta->getSubType(&st, i) == 1 ? ftMemo : ftBlob;
            break;
        default:
            c.DataType = ftUnknown;
            break;
        }
        cols.append(c);
    }
    return cols;
}

} // namespace

QVariantList FbDecodeRow(TFbConnection* conn, IMessageMetadata* meta, const unsigned char* buf, ITransaction* tra,
                         const TSqlColumns& columns)
{
    TStatus st;
    const unsigned n = meta->getCount(&st);
    QVariantList row;
    row.reserve(static_cast<int>(n));
    for (unsigned i = 0; i < n; ++i) {
        const TFieldType ft = i < static_cast<unsigned>(columns.size()) ? columns[i].DataType : ftUnknown;
        const unsigned off = meta->getOffset(&st, i);
        if (ReadAt<short>(buf, meta->getNullOffset(&st, i))) {
            row.append(SqlValues::TypedNull(ft));
            continue;
        }
        const unsigned type = meta->getType(&st, i) & ~1u;
        const int scale = meta->getScale(&st, i);
        const unsigned cs = meta->getCharSet(&st, i);
        switch (type) {
        case SQL_SHORT: case SQL_LONG: case SQL_INT64: {
            const qint64 v = type == SQL_SHORT ? ReadAt<qint16>(buf, off)
                           : type == SQL_LONG ? ReadAt<qint32>(buf, off) : ReadAt<qint64>(buf, off);
            if (scale < 0) {
                // A decimal is held as a fraction, exact up to 15 significant digits: a longer one
                // is refused rather than shown rounded.
                if (v <= -kExactDecimalBound || v >= kExactDecimalBound)
                    throw EDatabaseError(msg::SqlDecimalTooLong.arg(ScaledText(v, -scale),
                                                                    i < unsigned(columns.size()) ? columns[int(i)].Name
                                                                                                 : QString()));
                row.append(static_cast<double>(v) / Pow10(-scale));
            } else
                row.append(QVariant(qlonglong(v)));
            break;
        }
        case SQL_FLOAT: row.append(static_cast<double>(ReadAt<float>(buf, off))); break;
        case SQL_DOUBLE: case SQL_D_FLOAT: row.append(ReadAt<double>(buf, off)); break;
        case SQL_TYPE_DATE: row.append(IscDateToQDate(ReadAt<ISC_DATE>(buf, off))); break;
        case SQL_TYPE_TIME: row.append(IscTimeToQTime(ReadAt<ISC_TIME>(buf, off))); break;
        case SQL_TIMESTAMP:
            row.append(QDateTime(IscDateToQDate(ReadAt<ISC_DATE>(buf, off)),
                                 IscTimeToQTime(ReadAt<ISC_TIME>(buf, off + sizeof(ISC_DATE))), Qt::UTC));
            break;
        case SQL_BOOLEAN: row.append(ReadAt<unsigned char>(buf, off) != 0); break;
        case SQL_TEXT: {
            const unsigned len = meta->getLength(&st, i);
            if ((cs & 0xFF) == kCsOctets) {
                row.append(QByteArray(reinterpret_cast<const char*>(buf + off), static_cast<int>(len)));
                break;
            }
            QString s = conn->Decode(reinterpret_cast<const char*>(buf + off), static_cast<int>(len), cs);
            const int chars = static_cast<int>(len / BytesPerChar(cs));
            while (s.size() > chars && s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            row.append(s);
            break;
        }
        case SQL_VARYING: {
            const unsigned short len = ReadAt<unsigned short>(buf, off);
            const char* data = reinterpret_cast<const char*>(buf + off + sizeof(unsigned short));
            if ((cs & 0xFF) == kCsOctets)
                row.append(QByteArray(data, len));
            else
                row.append(conn->Decode(data, len, cs));
            break;
        }
        case SQL_BLOB: {
            const QByteArray data = ReadBlob(conn, tra, ReadAt<ISC_QUAD>(buf, off));
            if (meta->getSubType(&st, i) == 1)
                row.append(conn->Decode(data.constData(), static_cast<int>(data.size()), conn->CharsetId()));
            else
                row.append(data);
            break;
        }
        default:
            row.append(QVariant());
            break;
        }
    }
    return row;
}

// ---------------------------------------------------------------------------------------------

TFbStatement::TFbStatement(TFbConnection* connection, TFbTransaction* transaction)
    : FConnection(connection), FTransaction(transaction)
{
    FConnection->Attach(this);
}

TFbStatement::~TFbStatement()
{
    if (FConnection) {
        QMutexLocker lock(&FConnection->Mutex());
        DropHandle(!FConnection->IsConnectionLost() && FConnection->IsOpen());
        FConnection->Detach(this);
    }
}

void TFbStatement::DropHandle(bool serverAlive)
{
    if (FOutMeta) {
        FOutMeta->release();
        FOutMeta = nullptr;
    }
    if (FStatement) {
        if (serverAlive) {
            try {
                TStatus st;
                FStatement->free(&st);
                FStatement = nullptr;
            } catch (const FbException&) {
            }
        }
        if (FStatement)
            FStatement->release();
        FStatement = nullptr;
    }
}

TFbTransaction* TFbStatement::Transaction()
{
    if (FTransaction)
        return FTransaction;
    return static_cast<TFbTransaction*>(FConnection->DefaultTransaction());
}

void TFbStatement::Prepare(const QString& sql)
{
    if (!FConnection)
        throw EDatabaseError(msg::SqlNotConnected, sql, QString());
    QMutexLocker lock(&FConnection->Mutex());
    FConnection->Revive(sql);
    FConnection->CheckOpen(sql);
    DropHandle(!FConnection->IsConnectionLost());
    FSql = sql;
    const QByteArray text = FConnection->Encode(sql);
    try {
        TStatus st;
        ITransaction* tra = Transaction()->Handle();
        FStatement = FConnection->Attachment()->prepare(&st, tra, static_cast<unsigned>(text.size()), text.constData(),
                                                        SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        FType = FStatement->getType(&st);
        FOutMeta = FStatement->getOutputMetadata(&st);
        FColumns = DescribeMeta(FOutMeta);
    } catch (const FbException& e) {
        DropHandle(!FConnection->IsConnectionLost());
        FConnection->Raise(e, sql);
    }
    FGeneration = FConnection->Generation();
}

void TFbStatement::EnsurePrepared()
{
    if (!FConnection)
        throw EDatabaseError(msg::SqlNotConnected, FSql, QString());
    FConnection->Revive(FSql);
    if (!FStatement || FGeneration != FConnection->Generation())
        Prepare(FSql);
}

bool TFbStatement::ReturnsRows()
{
    EnsurePrepared();
    return FType == isc_info_sql_stmt_select || FType == isc_info_sql_stmt_select_for_upd
           || (FType == isc_info_sql_stmt_exec_procedure && !FColumns.isEmpty());
}

TSqlColumns TFbStatement::Describe()
{
    EnsurePrepared();
    return FColumns;
}

IMessageMetadata* TFbStatement::BuildInput(const QVariantList& values, ITransaction* tra, QByteArray& buffer)
{
    TStatus st;
    IMessageMetadata* declared = FStatement->getInputMetadata(&st);
    const unsigned expected = declared->getCount(&st);
    declared->release();
    if (expected != static_cast<unsigned>(values.size()))
        throw EDatabaseError(msg::SqlParamCount.arg(expected).arg(values.size()), FSql, QString());
    if (values.isEmpty())
        return nullptr;

    // Encode first: text lengths decide the message layout.
    struct Item { unsigned Type; int SubType; QByteArray Bytes; bool Null; };
    std::vector<Item> items(static_cast<size_t>(values.size()));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        Item& it = items[static_cast<size_t>(i)];
        it.Null = SqlValues::IsNull(v);
        it.SubType = 0;
        switch (v.metaType().id()) {
        case QMetaType::Bool: it.Type = SQL_BOOLEAN; break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
            it.Type = SQL_INT64;
            break;
        case QMetaType::Double: case QMetaType::Float: it.Type = SQL_DOUBLE; break;
        case QMetaType::QDate: it.Type = SQL_TYPE_DATE; break;
        case QMetaType::QTime: it.Type = SQL_TYPE_TIME; break;
        case QMetaType::QDateTime: it.Type = SQL_TIMESTAMP; break;
        case QMetaType::QByteArray:
            it.Type = SQL_BLOB;
            if (!it.Null)
                it.Bytes = v.toByteArray();
            break;
        default:
            it.Type = SQL_VARYING;
            if (!it.Null) {
                it.Bytes = FConnection->Encode(v.toString());
                if (it.Bytes.size() > 32000) {
                    it.Type = SQL_BLOB; // long text travels as a text blob
                    it.SubType = 1;
                }
            }
            break;
        }
    }
    IMetadataBuilder* builder = Master()->getMetadataBuilder(&st, static_cast<unsigned>(values.size()));
    for (unsigned i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        builder->setType(&st, i, it.Type | 1);
        switch (it.Type) {
        case SQL_VARYING:
            builder->setLength(&st, i, static_cast<unsigned>(qMax(1, static_cast<int>(it.Bytes.size()))));
            builder->setCharSet(&st, i, static_cast<unsigned>(FConnection->CharsetId()));
            break;
        case SQL_INT64: builder->setLength(&st, i, sizeof(qint64)); builder->setScale(&st, i, 0); break;
        case SQL_DOUBLE: builder->setLength(&st, i, sizeof(double)); break;
        case SQL_BOOLEAN: builder->setLength(&st, i, 1); break;
        case SQL_TYPE_DATE: builder->setLength(&st, i, sizeof(ISC_DATE)); break;
        case SQL_TYPE_TIME: builder->setLength(&st, i, sizeof(ISC_TIME)); break;
        case SQL_TIMESTAMP: builder->setLength(&st, i, sizeof(ISC_TIMESTAMP)); break;
        case SQL_BLOB:
            builder->setLength(&st, i, sizeof(ISC_QUAD));
            builder->setSubType(&st, i, it.SubType);
            if (it.SubType == 1)
                builder->setCharSet(&st, i, static_cast<unsigned>(FConnection->CharsetId()));
            break;
        }
    }
    IMessageMetadata* meta = builder->getMetadata(&st);
    builder->release();
    buffer = QByteArray(static_cast<int>(meta->getMessageLength(&st)), '\0');
    auto* buf = reinterpret_cast<unsigned char*>(buffer.data());
    for (unsigned i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const QVariant& v = values[static_cast<int>(i)];
        const unsigned off = meta->getOffset(&st, i);
        WriteAt<short>(buf, meta->getNullOffset(&st, i), it.Null ? -1 : 0);
        if (it.Null)
            continue;
        switch (it.Type) {
        case SQL_VARYING:
            WriteAt<unsigned short>(buf, off, static_cast<unsigned short>(it.Bytes.size()));
            std::memcpy(buf + off + sizeof(unsigned short), it.Bytes.constData(), static_cast<size_t>(it.Bytes.size()));
            break;
        case SQL_INT64: WriteAt<qint64>(buf, off, v.toLongLong()); break;
        case SQL_DOUBLE: WriteAt<double>(buf, off, v.toDouble()); break;
        case SQL_BOOLEAN: WriteAt<unsigned char>(buf, off, v.toBool() ? 1 : 0); break;
        case SQL_TYPE_DATE: WriteAt<ISC_DATE>(buf, off, QDateToIscDate(v.toDate())); break;
        case SQL_TYPE_TIME: WriteAt<ISC_TIME>(buf, off, QTimeToIscTime(v.toTime())); break;
        case SQL_TIMESTAMP: {
            const QDateTime d = v.toDateTime();
            WriteAt<ISC_DATE>(buf, off, QDateToIscDate(d.date()));
            WriteAt<ISC_TIME>(buf, off + sizeof(ISC_DATE), QTimeToIscTime(d.time()));
            break;
        }
        case SQL_BLOB:
            WriteAt<ISC_QUAD>(buf, off, WriteBlob(FConnection, tra, it.Bytes));
            break;
        }
    }
    return meta;
}

std::unique_ptr<ISqlCursor> TFbStatement::Open(const QVariantList& values)
{
    QMutexLocker lock(&FConnection->Mutex());
    EnsurePrepared();
    if (!ReturnsRows())
        throw EDatabaseError(msg::SqlNoResultSet, FSql, QString());
    TFbTransaction* tr = Transaction();
    auto cursor = std::make_unique<TFbCursor>(FConnection, tr, FColumns);
    IMessageMetadata* inMeta = nullptr;
    try {
        TStatus st;
        ITransaction* tra = tr->Handle();
        QByteArray inBuf;
        inMeta = BuildInput(values, tra, inBuf);
        if (FType == isc_info_sql_stmt_exec_procedure) {
            QByteArray outBuf(static_cast<int>(FOutMeta->getMessageLength(&st)), '\0');
            FStatement->execute(&st, tra, inMeta, inMeta ? inBuf.data() : nullptr, FOutMeta, outBuf.data());
            cursor->SetSingleRow(FbDecodeRow(FConnection, FOutMeta, reinterpret_cast<const unsigned char*>(outBuf.constData()), tra, FColumns));
        } else {
            IResultSet* rs = FStatement->openCursor(&st, tra, inMeta, inMeta ? inBuf.data() : nullptr, FOutMeta, 0);
            cursor->SetResultSet(rs, FOutMeta);
        }
    } catch (const FbException& e) {
        if (inMeta)
            inMeta->release();
        FConnection->Raise(e, FSql);
    }
    if (inMeta)
        inMeta->release();
    return cursor;
}

qint64 TFbStatement::Execute(const QVariantList& values, QVariantList* outputs)
{
    QMutexLocker lock(&FConnection->Mutex());
    EnsurePrepared();
    TFbTransaction* tr = Transaction();
    IMessageMetadata* inMeta = nullptr;
    qint64 affected = -1;
    try {
        TStatus st;
        ITransaction* tra = tr->Handle();
        QByteArray inBuf;
        inMeta = BuildInput(values, tra, inBuf);
        const bool hasOut = !FColumns.isEmpty();
        if (FType == isc_info_sql_stmt_select || FType == isc_info_sql_stmt_select_for_upd) {
            IResultSet* rs = FStatement->openCursor(&st, tra, inMeta, inMeta ? inBuf.data() : nullptr, FOutMeta, 0);
            QByteArray outBuf(static_cast<int>(FOutMeta->getMessageLength(&st)), '\0');
            const int rc = rs->fetchNext(&st, outBuf.data());
            if (outputs) {
                outputs->clear();
                if (rc == IStatus::RESULT_OK)
                    *outputs = FbDecodeRow(FConnection, FOutMeta, reinterpret_cast<const unsigned char*>(outBuf.constData()), tra, FColumns);
            }
            rs->close(&st);
        } else {
            QByteArray outBuf(hasOut ? static_cast<int>(FOutMeta->getMessageLength(&st)) : 0, '\0');
            FStatement->execute(&st, tra, inMeta, inMeta ? inBuf.data() : nullptr, hasOut ? FOutMeta : nullptr,
                                hasOut ? outBuf.data() : nullptr);
            if (outputs) {
                outputs->clear();
                if (hasOut)
                    *outputs = FbDecodeRow(FConnection, FOutMeta, reinterpret_cast<const unsigned char*>(outBuf.constData()), tra, FColumns);
            }
            affected = static_cast<qint64>(FStatement->getAffectedRecords(&st));
        }
    } catch (const FbException& e) {
        if (inMeta)
            inMeta->release();
        FConnection->Raise(e, FSql);
    }
    if (inMeta)
        inMeta->release();
    return affected;
}

void KvFbKeepAttachmentsOnSignals()
{
    static const bool registered = [] {
        ISC_STATUS_ARRAY status = {};
        const FB_SHUTDOWN_CALLBACK refuseOnSignal = [](const int AReason, const int, void*) {
            return AReason == fb_shutrsn_signal ? 1 : 0;
        };
        fb_shutdown_callback(status, refuseOnSignal, fb_shut_confirmation, nullptr);
        if (status[0] == 1 && status[1] != 0)
            qCWarning(lcFirebird, "The client library's shutdown on signals is not refused (code %ld)", long(status[1]));
        return true;
    }();
    Q_UNUSED(registered)
}
