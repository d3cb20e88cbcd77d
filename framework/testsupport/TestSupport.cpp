#include "framework/testsupport/TestSupport.h"

#include "framework/db/DatabaseError.h"

QString KvDescribeException(const std::exception& e)
{
    QString text = QStringLiteral("%1 [%2]").arg(QString::fromUtf8(e.what()), QString::fromLatin1(typeid(e).name()));
    if (auto kv = dynamic_cast<const EKvException*>(&e))
        for (const QString& line : kv->InfoContext())
            text += QStringLiteral("\n  context: ") + line;
    if (auto db = dynamic_cast<const EDatabaseError*>(&e)) {
        if (!db->Sql().isEmpty())
            text += QStringLiteral("\n  sql: ") + db->Sql();
        if (!db->ServerMessage().isEmpty())
            text += QStringLiteral("\n  server: ") + db->ServerMessage();
    }
    return text;
}
