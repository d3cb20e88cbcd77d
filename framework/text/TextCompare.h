#pragma once
// Ordering of display text: one Russian collator for the whole process, never the machine's locale.
#include <QString>

// Without case; strings equal up to case compare 0, otherwise the order is total.
int KvCompareText(const QString& a, const QString& b);
// With case.
int KvCompareStr(const QString& a, const QString& b);
// Equal without case (QString::toUpper on both sides). The system's own rule, which leaves "ё" alone,
// is KvSameText of the foundation.
bool KvSameTextNoCase(const QString& a, const QString& b);
