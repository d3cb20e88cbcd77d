#include "framework/db/bde/Session.h"

#include "framework/platform/PrivateFolder.h"
#include "framework/db/bde/Database.h"
#include "framework/db/firebird/FbConnection.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/text/Cp1251.h"
#include "framework/text/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

namespace {

const QString kPassword = QStringLiteral("PASSWORD");

QString NormalisePath(const QString& path)
{
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QPair<QString, QString> SplitParam(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {line.trimmed(), QString()};
    return {line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

QString ParamValue(const QStringList& params, const QString& key)
{
    for (const QString& line : params) {
        const auto kv = SplitParam(line);
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return kv.second;
    }
    return QString();
}

} // namespace

TSession& Session()
{
    static TSession session;
    return session;
}

QString TSession::ConfigFileName()
{
    const QString env = qEnvironmentVariable("KV_BDE_CONFIG");
    if (!env.isEmpty())
        return env;
    QString base = qEnvironmentVariable("KV_USER_APPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("zentrel/bde.ini"));
}

bool TSession::ConfigFileExists() const
{
    return QFileInfo(ConfigFileName()).isFile();
}

void TSession::Reload()
{
    FLoaded = false;
    FAliases.clear();
}

void TSession::Load()
{
    if (FLoaded)
        return;
    FLoaded = true;
    FAliases.clear();
    QFile f(ConfigFileName());
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = TCp1251::Decode(f.readAll());
    TAlias* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = Find(name);
            if (!current) {
                FAliases.append(TAlias{name, {}});
                current = &FAliases.last();
            }
            continue;
        }
        if (!current)
            continue;
        const auto kv = SplitParam(line);
        if (kv.first.compare(kPassword, Qt::CaseInsensitive) == 0)
            continue; // never taken from the file
        current->Values.append(kv);
    }
}

TSession::TAlias* TSession::Find(const QString& alias)
{
    for (TAlias& a : FAliases)
        if (a.Name.compare(alias.trimmed(), Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

TSession::TAlias& TSession::Get(const QString& alias)
{
    Load();
    TAlias* a = Find(alias);
    if (!a)
        throw EDatabaseError(msg::BdeAliasNotFound.arg(alias));
    return *a;
}

QString TSession::ValueOf(const TAlias& a, const QString& key)
{
    for (const auto& kv : a.Values)
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return kv.second;
    return QString();
}

QStringList TSession::GetAliasNames()
{
    Load();
    QStringList names;
    for (const TAlias& a : FAliases)
        names.append(a.Name);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList TSession::GetAliasParams(const QString& alias)
{
    const TAlias& a = Get(alias);
    QStringList lines;
    for (const auto& kv : a.Values)
        if (kv.first.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) != 0)
            lines.append(kv.first + QLatin1Char('=') + kv.second);
    return lines;
}

QString TSession::GetAliasDriverName(const QString& alias)
{
    const QString type = ValueOf(Get(alias), QStringLiteral("TYPE"));
    return type.isEmpty() ? QStringLiteral("STANDARD") : type;
}

bool TSession::IsAlias(const QString& alias)
{
    Load();
    return Find(alias) != nullptr;
}

void TSession::AddAlias(const QString& alias, const QString& driver, const QStringList& params)
{
    Load();
    if (Find(alias))
        throw EDatabaseError(msg::BdeAliasExists.arg(alias));
    FAliases.append(TAlias{alias.trimmed(), {{QStringLiteral("TYPE"), driver.trimmed().toUpper()}}});
    ModifyAlias(alias, params);
}

void TSession::ModifyAlias(const QString& alias, const QStringList& params)
{
    TAlias& a = Get(alias);
    for (const QString& line : params) {
        const auto kv = SplitParam(line);
        if (kv.first.isEmpty() || kv.first.compare(kPassword, Qt::CaseInsensitive) == 0)
            continue;
        bool found = false;
        for (auto& e : a.Values)
            if (e.first.compare(kv.first, Qt::CaseInsensitive) == 0) {
                e.second = kv.second;
                found = true;
            }
        if (!found)
            a.Values.append({kv.first.toUpper(), kv.second});
    }
}

void TSession::DeleteAlias(const QString& alias)
{
    Get(alias);
    for (int i = 0; i < FAliases.size(); ++i)
        if (FAliases[i].Name.compare(alias.trimmed(), Qt::CaseInsensitive) == 0) {
            FAliases.removeAt(i);
            return;
        }
}

void TSession::SaveConfigFile()
{
    Load();
    QString text;
    for (const TAlias& a : FAliases) {
        text += QLatin1Char('[') + a.Name + QStringLiteral("]\r\n");
        for (const auto& kv : a.Values)
            if (kv.first.compare(kPassword, Qt::CaseInsensitive) != 0)
                text += kv.first + QLatin1Char('=') + kv.second + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    const QString name = ConfigFileName();
    KvMakeUserFolder(QFileInfo(name).absolutePath());
    const QByteArray bytes = TCp1251::Encode(text, name);
    QString error;
    if (!TryWriteFileAtomic(name, bytes, error))
        throw EDatabaseError(QStringLiteral("Не удалось записать файл '%1': %2").arg(name, error));
}

std::unique_ptr<ISqlConnection> TSession::CreateConnection(const QString& alias, const QStringList& params)
{
    const TAlias& a = Get(alias);
    QStringList values;
    for (const auto& kv : a.Values)
        values.append(kv.first + QLatin1Char('=') + kv.second);
    return CreateDriverConnection(ValueOf(a, QStringLiteral("TYPE")), values, params);
}

std::unique_ptr<ISqlConnection> TSession::CreateDriverConnection(const QString& driver, const QStringList& aliasValues,
                                                                 const QStringList& params)
{
    TAlias a;
    for (const QString& line : aliasValues)
        a.Values.append(SplitParam(line));
    QString type = driver.trimmed().toUpper();
    if (type.isEmpty())
        type = QStringLiteral("STANDARD");
    if (type == QLatin1String("STANDARD")) {
        const QString path = NormalisePath(ValueOf(a, QStringLiteral("PATH")));
        if (path.isEmpty())
            throw EDatabaseError(msg::BdeNoDatabase);
        const QFileInfo fi(path);
        const QString file = fi.isDir() || path.endsWith(QLatin1Char('/'))
                                 ? QDir(path).filePath(QStringLiteral("tables.sqlite")) : path;
        return std::make_unique<TQtSqlConnection>(TQtSqlConnection::skSQLite, file);
    }
    if (type == QLatin1String("INTRBASE")) {
        TFbConnectParams p;
        p.Database = ValueOf(a, QStringLiteral("SERVER NAME")).trimmed();
        if (p.Database.isEmpty())
            throw EDatabaseError(msg::BdeNoDatabase);
        p.User = ParamValue(params, QStringLiteral("USER NAME"));
        if (p.User.isEmpty())
            p.User = ParamValue(params, QStringLiteral("user_name"));
        if (p.User.isEmpty())
            p.User = ValueOf(a, QStringLiteral("USER NAME"));
        p.Password = ParamValue(params, kPassword);
        const QString lc = ParamValue(params, QStringLiteral("lc_ctype"));
        if (!lc.isEmpty())
            p.Charset = lc;
        return std::make_unique<TFbConnection>(p);
    }
    if (type == QLatin1String("ODBC")) {
        const QString dsn = ValueOf(a, QStringLiteral("ODBC DSN")).trimmed();
        if (dsn.isEmpty())
            throw EDatabaseError(msg::BdeNoDatabase);
        QString conn = QStringLiteral("DSN=") + dsn;
        QString user = ParamValue(params, QStringLiteral("USER NAME"));
        if (user.isEmpty())
            user = ValueOf(a, QStringLiteral("USER NAME"));
        if (!user.isEmpty())
            conn += QStringLiteral(";UID=") + user;
        const QString password = ParamValue(params, kPassword);
        if (!password.isEmpty())
            conn += QStringLiteral(";PWD=") + password;
        return std::make_unique<TQtSqlConnection>(TQtSqlConnection::skODBC, conn);
    }
    throw EDatabaseError(msg::BdeDriverUnsupported.arg(driver.trimmed()));
}

TSession::~TSession()
{
    DropImplicitDatabases();
}

void TSession::RegisterDatabase(TDatabase* db)
{
    if (!FDatabases.contains(db))
        FDatabases.append(db);
}

void TSession::UnregisterDatabase(TDatabase* db)
{
    FDatabases.removeAll(db);
    FImplicit.removeAll(db);
}

TDatabase* TSession::FindDatabase(const QString& name) const
{
    for (TDatabase* db : FDatabases)
        if (!db->DatabaseName().isEmpty() && db->DatabaseName().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

TDatabase* TSession::OpenDatabase(const QString& name)
{
    if (TDatabase* db = FindDatabase(name))
        return db;
    Get(name); // "Не найден алиас %1"
    static bool cleanupRegistered = false;
    if (!cleanupRegistered && QCoreApplication::instance()) {
        // Qt SQL connections must go before the application does.
        qAddPostRoutine([] { Session().DropImplicitDatabases(); });
        cleanupRegistered = true;
    }
    auto* db = new TDatabase();
    db->SetAliasName(name);
    db->SetDatabaseName(name);
    FImplicit.append(db);
    return db;
}

void TSession::Close()
{
    std::exception_ptr first;
    const QList<TDatabase*> dbs = FDatabases;
    for (TDatabase* db : dbs) {
        if (!FDatabases.contains(db))
            continue; // freed while an earlier one closed
        try {
            db->Close();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void TSession::DropImplicitDatabases()
{
    const QList<TDatabase*> dbs = FImplicit;
    FImplicit.clear();
    qDeleteAll(dbs);
}
