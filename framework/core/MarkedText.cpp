#include "framework/core/MarkedText.h"

#include <QRegularExpression>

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

QString MarkedReason(const QString& AText)
{
    const int first = AText.indexOf(QLatin1Char('~'));
    const int second = first >= 0 ? AText.indexOf(QLatin1Char('~'), first + 1) : -1;
    if (second > first)
        return AText.mid(first + 1, second - first - 1);
    QString line = AText;
    const int end = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0)
        line.truncate(end);
    return UnmarkedText(line.trimmed());
}

namespace {
int gAsGiven = 0;
} // namespace

TKvTextAsGiven::TKvTextAsGiven() { ++gAsGiven; }

TKvTextAsGiven::~TKvTextAsGiven() { --gAsGiven; }

bool KvTextAsGiven() { return gAsGiven > 0; }

QString KvShownMessageText(const QString& AText)
{
    return KvTextAsGiven() ? AText : UnmarkedText(AText);
}
