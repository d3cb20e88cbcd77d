#pragma once
// Types of the settings and localization family and of the cube.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// The general kind of a field, used by the cube.
enum TTsGeneralFieldType { gftUnknown, gftNumeric, gftString, gftDateTime, gftBool };
// A date interval; display names in TsConst.
enum TDateInterval { diCustom, diYear, diQuarter, diMonth, diWeek, diDay, diWeekDay };

// Percentage progress of the export wizard and the cube's cell details.
using TPercentProgressEvent = std::function<void(QObject* Sender, int APercentValue, const QString& AProgressText)>;

using TVectorBool = QVector<bool>;
using TVectorInt = QVector<int>;
using TVectorFloat = QVector<double>;
using TVectorPointer = QVector<void*>;
using TVectorString = QVector<QString>;
using TVectorVariant = QVector<QVariant>;
using TVectorExtended = QVector<long double>;
using TVectorObject = QVector<QObject*>;
using TVectorTStrings = QVector<QStringList>;
using TMatrixInt = QVector<TVectorInt>;
using TMatrixFloat = QVector<TVectorFloat>;
using TMatrixString = QVector<TVectorString>;
using TMatrixExtended = QVector<TVectorExtended>;
using TMatrixVariant = QVector<TVectorVariant>;
using TDoubleArray = QVector<double>;
using TObjectArray = QVector<QObject*>;
using TPersistentArray = QVector<QObject*>;
