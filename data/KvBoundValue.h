#pragma once
// A value a query takes through a named parameter, typed as the field it is compared with: the
// user filter's conditions reach every back end this way, in the form each one compares (a date
// as a date, a number as a number), never as text written into the statement.
#include "framework/db/FieldDefs.h"

#include <QList>
#include <QString>
#include <QVariant>

struct TKvBoundValue {
    QString Name;                   // the parameter's name in the text, without ":"
    TFieldType DataType = ftUnknown;
    QVariant Value;                 // QDate, QTime, QDateTime, qint64, double, bool or QString
};
using TKvBoundValues = QList<TKvBoundValue>;
