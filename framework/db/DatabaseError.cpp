#include "framework/db/DatabaseError.h"
#include "framework/core/FrameworkMessages.h"

#include <QObject>

EDatabaseError::EDatabaseError(const QString& message, const QString& sql,
                               const QString& serverMessage, bool connectionLost)
    : EKvException(MaskSecrets(message)), FSql(sql), FServerMessage(MaskSecrets(serverMessage)),
      FConnectionLost(connectionLost)
{
}

EFilterError::EFilterError(int position, const QString& reason)
    : EDatabaseError(msg::FilterError.arg(position).arg(reason)), FPosition(position), FReason(reason)
{
}

void DatabaseError(const QString& message, const QObject* component)
{
    EDatabaseError e(message);
    if (component && !component->objectName().isEmpty())
        e.AddContext(component->objectName());
    throw e;
}
