#include "framework/db/LostConnection.h"

#include "framework/core/Exception.h"
#include "framework/db/DatabaseError.h"

namespace {

const char* const kLostConnection = "Unable to complete network request to host";

} // namespace

bool KvIsLostConnection(const std::exception& AError)
{
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&AError)) {
        if (db->IsConnectionLost())
            return true;
        if (db->ServerMessage().contains(QLatin1String(kLostConnection)))
            return true;
    }
    const auto* e = dynamic_cast<const Exception*>(&AError);
    return e && e->Message().contains(QLatin1String(kLostConnection));
}

void KvRunWithReconnect(const std::function<void()>& AAction, const std::function<void()>& AReconnect,
                        const QString& ADatabaseName)
{
    try {
        AAction();
        return;
    } catch (const std::exception& e) {
        if (!KvIsLostConnection(e))
            throw;
        if (AReconnect) {
            try {
                AReconnect();
            } catch (const std::exception& again) {
                throw EDatabaseError(QStringLiteral("Связь с базой данных %1 потеряна, восстановить её не удалось: %2")
                                         .arg(ADatabaseName, ExceptionMessage(again)),
                                     QString(), QString(), true);
            }
        }
    }
    AAction();
}
