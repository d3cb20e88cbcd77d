#include "framework/core/MarkedText.h"

QString UnmarkedText(const QString& AText)
{
    QString text = AText;
    for (int first = text.indexOf(QLatin1Char('~')); first >= 0; first = text.indexOf(QLatin1Char('~'), first)) {
        const int second = text.indexOf(QLatin1Char('~'), first + 1);
        if (second < 0)
            break;
        text.remove(second, 1);
        text.remove(first, 1);
        first = second - 1;
    }
    return text;
}
