#include "Common/KvSqlLines.h"

#include <QStringList>

QString KvSqlLines(const char* AText)
{
    QString text = QString::fromUtf8(AText);
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString KvSqlJoinLines(std::initializer_list<const char*> ALines)
{
    QStringList list;
    for (const char* line : ALines)
        list << QString::fromUtf8(line);
    return list.join(QStringLiteral("\r\n"));
}
