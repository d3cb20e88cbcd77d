#pragma once
// Display formats ("#,##0", "0.00;(0.00)") applied to a whole number with every one of its digits:
// a double, which FormatFloat takes, keeps 15 to 17 of them.
#include <QString>

QString FormatInt64(const QString& format, qint64 value);
