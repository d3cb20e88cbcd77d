#pragma once
// Every text the framework itself shows; tests compare against these.
#include <QString>

namespace msg {

inline const QString OperationInterrupted = QStringLiteral("Операция прервана пользователем");
inline const QString EncodingError = QStringLiteral("Символ «%1» (U+%2) не представим в кодировке windows-1251");

} // namespace msg
