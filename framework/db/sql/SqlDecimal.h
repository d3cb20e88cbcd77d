#pragma once
// Decimals of the servers are held as fractions, exact up to 15 significant digits: a back end
// refuses a longer one rather than show it rounded.
#include <QString>

namespace msg {
inline const QString SqlDecimalTooLong =
    QStringLiteral("~Значение %1 поля '%2' содержит больше 15 значащих цифр и не может быть показано точно~");
} // namespace msg
