#include "Common/KvSpyLogDBFactory.h"

#include <QStringList>

const QStringList& SPY_LOG_DB_PLUGINS()
{
    static const QStringList names{QStringLiteral("None"), QStringLiteral("MSAceess"), QStringLiteral("Firebird")};
    return names;
}

TKvSpyLogDBFactory::TKvSpyLogDBFactory(QObject* owner)
    : TComponent(owner)
{
}

TKvSpyLogDBFactory::~TKvSpyLogDBFactory() = default;

void TKvSpyLogDBFactory::ResetSpyLogDB()
{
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
    return nullptr;
}
