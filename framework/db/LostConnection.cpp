#include "framework/db/LostConnection.h"

#include "framework/core/Exception.h"
#include "framework/core/MarkedText.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"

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
                // Told as lost, in the same words on every back end: what the new connection met
                // (a server that does not answer) follows on a line of its own, for the details.
                // A connection that is still away says so in the same words: the reason after them
                // is told, not the words a second time.
                const QString name = ADatabaseName.isEmpty() ? QString() : QStringLiteral(" ") + ADatabaseName;
                QString reason = ExceptionMessage(again);
                if (reason.startsWith(msg::SqlConnectionLost)) {
                    const auto* db = dynamic_cast<const EDatabaseError*>(&again);
                    const QString rest = reason.mid(msg::SqlConnectionLost.size()).trimmed();
                    reason = rest.startsWith(QLatin1Char(':')) ? rest.mid(1).trimmed() : rest;
                    if (reason.isEmpty() && db)
                        reason = db->ServerMessage();
                }
                throw EDatabaseError(msg::SqlConnectionLost
                                         + QStringLiteral("\nВосстановить соединение с базой данных%1 не удалось: %2")
                                               .arg(name, UnmarkedText(reason)),
                                     QString(), QString(), true);
            }
        }
    }
    AAction();
}
