#pragma once
// Every text the framework itself shows; tests compare against these.
#include <QString>

namespace msg {

inline const QString OperationInterrupted = QStringLiteral("Операция прервана пользователем");
inline const QString EncodingError = QStringLiteral("Символ «%1» (U+%2) не представим в кодировке windows-1251");

// Numbers and dates.
inline const QString InvalidFloat = QStringLiteral("'%1' — неверное число");
inline const QString InvalidInteger = QStringLiteral("'%1' — неверное целое число");
inline const QString InvalidDate = QStringLiteral("'%1' — неверная дата");
inline const QString InvalidTime = QStringLiteral("'%1' — неверное время");
inline const QString InvalidDateParts = QStringLiteral("Неверная дата: год %1, месяц %2, день %3");
inline const QString InvalidTimeParts = QStringLiteral("Неверное время: %1:%2:%3.%4");

// String lists and text files.
inline const QString ListIndexError = QStringLiteral("Индекс списка вне границ (%1)");
inline const QString SortedListError = QStringLiteral("Операция не разрешена для сортированного списка");
inline const QString DuplicateString = QStringLiteral("Список не допускает дубликатов");
inline const QString FileReadError = QStringLiteral("Не удалось прочитать файл '%1': %2");
inline const QString FileWriteError = QStringLiteral("Не удалось записать файл '%1': %2");

} // namespace msg
