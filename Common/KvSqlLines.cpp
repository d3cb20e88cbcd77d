#include "Common/KvSqlLines.h"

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
