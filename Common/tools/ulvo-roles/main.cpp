// ulvo-roles: creates and fills the store of users and roles of a configuration folder.
#include "Common/UlvoRolesTool.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString output;
    const int status = KvRolesTool(app.arguments().mid(1), output);
    QTextStream(status == 0 ? stdout : stderr) << output;
    return status;
}
