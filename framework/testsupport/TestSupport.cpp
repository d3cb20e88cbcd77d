#include "framework/testsupport/TestSupport.h"

#include "framework/db/DatabaseError.h"

#include <QTemporaryFile>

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

std::unique_ptr<QTemporaryFile> KvUseOffscreenScreen(int AWidth, int AHeight)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return nullptr;
    auto file = std::make_unique<QTemporaryFile>();
    if (!file->open())
        return nullptr;
    file->write(QStringLiteral("{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                               "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                    .arg(AWidth)
                    .arg(AHeight)
                    .toUtf8());
    file->flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file->fileName().toLocal8Bit());
    return file;
}
