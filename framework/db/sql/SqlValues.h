#pragma once
// Value conversions shared by the back ends: TDateTime (days since 1899-12-30, naive) and the
// Qt date types, ISO text of dates, typed nulls.
#include "framework/db/FieldDefs.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

namespace SqlValues {

QDateTime ToQDateTime(double dateTime);
QDate ToQDate(double dateTime);
QTime ToQTime(double dateTime);
double FromQDateTime(const QDateTime& value);
double FromQDate(const QDate& value);
double FromQTime(const QTime& value);

// Null, or a typed null (a QVariant whose value is null).
bool IsNull(const QVariant& value);
// A null that carries the type of a field type (so that a driver can describe it).
QVariant TypedNull(TFieldType type);
// The field type a value would have as a parameter.
TFieldType TypeOfValue(const QVariant& value);

// Converts a value to the Qt type that stands for a field type: dates to QDate/QTime/QDateTime
// (numbers are TDateTime, text is ISO), integers to qlonglong, floats to double, memo text to
// QString, blobs to QByteArray. A value that does not convert is returned as it came.
QVariant Coerce(const QVariant& value, TFieldType type);

// ISO text as SQLite stores dates.
QString IsoText(const QVariant& dateValue);
// Parses ISO text ("2024-12-31", "2024-12-31 10:20:30[.zzz]", "10:20:30") or a number (TDateTime).
QVariant ParseDateValue(const QVariant& stored, TFieldType type);

} // namespace SqlValues
