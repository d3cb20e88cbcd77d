// ulvo-access: converts the MS Access files of a configuration folder to SQLite (once; the
// originals are kept beside them).
#include "Common/KvAccessMigration.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString output;
    const int status = KvAccessTool(app.arguments().mid(1), output);
    QTextStream(status == 0 ? stdout : stderr) << output;
    return status;
}
