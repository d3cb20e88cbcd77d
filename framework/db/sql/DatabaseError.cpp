#include "framework/db/sql/DatabaseError.h"

EDatabaseError::EDatabaseError(const QString& message, const QString& sql,
                               const QString& serverMessage, bool connectionLost)
    : EKvException(MaskSecrets(message)), FServerMessage(MaskSecrets(serverMessage)),
      FConnectionLost(connectionLost)
{
    SetSql(sql);
}

void EDatabaseError::SetSql(const QString& sql)
{
    FSql = MaskSecrets(sql);
    if (!FSql.isEmpty())
        AddContext(QStringLiteral("SQL: ") + FSql);
}
