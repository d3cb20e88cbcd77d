#include "framework/db/sql/SqlDriver.h"

#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"

#include <map>
#include <QAtomicInteger>
#include <QMutex>
#include <QRegularExpression>

namespace {

std::map<QString, TBackendTraits>& Registry()
{
    static std::map<QString, TBackendTraits> registry = [] {
        std::map<QString, TBackendTraits> r;
        TBackendTraits sqlite;
        sqlite.DriverName = QStringLiteral("SQLITE");
        sqlite.HasProcedures = false;
        sqlite.LastInsertIdSql = QStringLiteral("SELECT last_insert_rowid()");
        r[sqlite.DriverName] = sqlite;
        TBackendTraits odbc;
        odbc.DriverName = QStringLiteral("ODBC");
        odbc.CallTemplate = QStringLiteral("{CALL %1(%2)}");
        r[odbc.DriverName] = odbc;
        TBackendTraits fb;
        fb.DriverName = QStringLiteral("FIREBIRD");
        fb.HasReturning = true;
        fb.CallTemplate = QStringLiteral("EXECUTE PROCEDURE %1(%2)");
        r[fb.DriverName] = fb;
        return r;
    }();
    return registry;
}

QMutex gRegistryMutex;

} // namespace

ISqlConnection::ISqlConnection()
{
    static QAtomicInteger<quint64> serial;
    FSerial = ++serial;
}

const TBackendTraits& ISqlConnection::Traits() const
{
    return TBackendTraits::Find(DriverName());
}

QStringList ISqlConnection::GetFieldNames(const QString& table)
{
    QStringList names;
    for (const TSqlColumn& c : TableColumns(table))
        names.append(c.Name);
    return names;
}

QString TBackendTraits::Quote(const QString& identifier) const
{
    QString s = identifier;
    s.replace(QuoteClose, QString(2, QuoteClose));
    return QuoteOpen + s + QuoteClose;
}

QString TBackendTraits::QuoteIfNeeded(const QString& identifier) const
{
    bool plain = !identifier.isEmpty();
    for (qsizetype i = 0; plain && i < identifier.size(); ++i) {
        const char16_t c = identifier[i].unicode();
        plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'
                || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'$'));
    }
    return plain ? identifier : Quote(identifier);
}

void TBackendTraits::Register(const TBackendTraits& traits)
{
    QMutexLocker lock(&gRegistryMutex);
    Registry()[traits.DriverName.toUpper()] = traits;
}

const TBackendTraits& TBackendTraits::Find(const QString& driverName)
{
    QMutexLocker lock(&gRegistryMutex);
    auto& r = Registry();
    auto it = r.find(driverName.toUpper());
    if (it == r.end())
        throw EDatabaseError(msg::SqlUnknownDriver.arg(driverName));
    return it->second;
}
