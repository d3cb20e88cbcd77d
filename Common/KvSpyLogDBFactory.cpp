#include "Common/KvSpyLogDBFactory.h"

#include "Common/KvAliasConnections.h"
#include "Common/KvSpyLogDBAccess.h"
#include "Common/KvSpyLogDBFirebird.h"

#include <QHash>

namespace {

QHash<int, TKvSpyLogDBFactory::TCreator>& Creators()
{
    static QHash<int, TKvSpyLogDBFactory::TCreator> creators;
    return creators;
}

} // namespace

const QStringList& SPY_LOG_DB_PLUGINS()
{
    static const QStringList names{QStringLiteral("None"), QStringLiteral("MSAceess"), QStringLiteral("Firebird")};
    return names;
}

void TKvSpyLogDBFactory::RegisterBackEnd(TKvSpyLogDBType AType, TCreator ACreator)
{
    Creators().insert(int(AType), std::move(ACreator));
}

TKvSpyLogDBFactory::TKvSpyLogDBFactory(QObject* owner)
    : TComponent(owner)
{
    PrepareFirebirdConnection = [this](QObject*, const QString& ADBAlias, TIBDatabase* ADatabase) {
        KvBindIBDatabaseToAlias(FRemotePath, ADBAlias, ADatabase, KvSpyLogDBText::AliasNotFirebird);
    };
}

TKvSpyLogDBFactory::~TKvSpyLogDBFactory() = default;

void TKvSpyLogDBFactory::ResetSpyLogDB()
{
    delete FSpyLogDB;
    FSpyLogDB = nullptr;
}

void TKvSpyLogDBFactory::Configure(const QString& remotePath, const QString& logFilePath, const QString& alias,
                                   TKvSpyLogDBType type)
{
    FRemotePath = remotePath;
    FLogFilePath = logFilePath;
    FAlias = alias;
    FType = type;
}

TKvSpyLogDB* TKvSpyLogDBFactory::SpyLogDB()
{
    if (!FSpyLogDB)
        FSpyLogDB = CreateSpyLogDB();
    return FSpyLogDB;
}

TKvSpyLogDB* TKvSpyLogDBFactory::CreateSpyLogDB()
{
    switch (FType) {
    case ldbNone:
        return nullptr;
    case ldbMSAccess: {
        auto* db = new TKvSpyLogDBAccess(this);
        db->SetRemotePath(FRemotePath);
        if (!FDBFileName.isEmpty())
            db->SetDBFileName(FDBFileName);
        db->SetLogFilePath(FLogFilePath);
        return db;
    }
    case ldbFirebird: {
        auto* db = new TKvSpyLogDBFirebird(this);
        db->SetRemotePath(FRemotePath);
        db->SetDBAlias(FAlias);
        db->SetLogFilePath(FLogFilePath);
        db->OnPrepareConnecton = [this](QObject* ASender, const QString& ADBAlias, TIBDatabase* ADatabase) {
            if (PrepareFirebirdConnection)
                PrepareFirebirdConnection(ASender, ADBAlias, ADatabase);
        };
        return db;
    }
    default:
        break;
    }
    const auto it = Creators().constFind(int(FType));
    if (it == Creators().constEnd() || !*it)
        return nullptr;
    TKvSpyLogDB* db = (*it)(this);
    if (db) {
        db->setParent(this);
        db->SetRemotePath(FRemotePath);
        db->SetLogFilePath(FLogFilePath);
    }
    return db;
}
