#pragma once
// The value of a field as filters, look-ups and colour rules compare it.
#include "framework/db/FieldDefs.h"

#include <QVariant>

// A fixed-width text (CHAR, which the server pads) without its trailing blanks; any other value
// as it is. The value shown keeps what the server sent.
QVariant ComparedValue(const QVariant& value, TFieldType type);
