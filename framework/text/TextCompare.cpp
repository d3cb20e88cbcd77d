#include "framework/text/TextCompare.h"

#include <QCollator>
#include <QLocale>

namespace {

// QCollator is not safe for concurrent use: one pair per thread.
QCollator& Collator(bool caseSensitive)
{
    auto make = [](Qt::CaseSensitivity cs) {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(cs);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    };
    thread_local QCollator sensitive = make(Qt::CaseSensitive);
    thread_local QCollator insensitive = make(Qt::CaseInsensitive);
    return caseSensitive ? sensitive : insensitive;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

} // namespace

bool KvSameTextNoCase(const QString& a, const QString& b)
{
    return a.toUpper() == b.toUpper();
}

int KvCompareText(const QString& a, const QString& b)
{
    const QString ua = a.toUpper();
    const QString ub = b.toUpper();
    if (ua == ub)
        return 0;
    const int c = Sign(Collator(false).compare(a, b));
    return c != 0 ? c : Sign(QString::compare(ua, ub));
}

int KvCompareStr(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    const int c = Sign(Collator(true).compare(a, b));
    return c != 0 ? c : Sign(QString::compare(a, b));
}
