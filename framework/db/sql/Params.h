#pragma once
// Query parameters: one TParam per distinct name (without case), in first-occurrence order.
// A repeated name binds one value at every position; every parameter takes Null.
#include "framework/db/FieldDefs.h"
#include "framework/db/sql/SqlParamParser.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

using TDateTimeValue = double; // TDateTime: days since 1899-12-30

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
public:
    explicit TParam(const QString& name = QString(), TFieldType type = ftUnknown);

    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType type);
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType type) { FParamType = type; }

    // The value as set (dates are QDate/QTime/QDateTime); Null is an invalid QVariant.
    QVariant Value() const;
    void SetValue(const QVariant& value);
    bool IsNull() const;
    void Clear(); // Null, the type is kept

    QString AsString() const;
    qint64 AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTimeValue AsDateTime() const;
    QByteArray AsBlob() const;

    void SetAsString(const QString& v);
    void SetAsMemo(const QString& v);
    void SetAsInteger(int v);
    void SetAsSmallInt(int v);
    void SetAsLargeInt(qint64 v);
    void SetAsFloat(double v);
    void SetAsCurrency(double v);
    void SetAsBCD(double v);
    void SetAsBoolean(bool v);
    void SetAsDate(TDateTimeValue v);
    void SetAsTime(TDateTimeValue v);
    void SetAsDateTime(TDateTimeValue v);
    void SetAsBlob(const QByteArray& v);

    // The value as a driver binds it: converted to the parameter's type, Null typed.
    QVariant BindValue() const;

private:
    QString FName;
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    QVariant FValue;
};

class TParams {
public:
    TParams() = default;
    TParams(const TParams& other);
    TParams& operator=(const TParams& other);

    int Count() const { return static_cast<int>(FItems.size()); }
    TParam& Items(int i) { return *FItems.at(i); }
    const TParam& Items(int i) const { return *FItems.at(i); }
    TParam& operator[](int i) { return Items(i); }
    TParam* FindParam(const QString& name) const;
    // EDatabaseError "Параметр '%1' не найден".
    TParam& ParamByName(const QString& name) const;
    TParam& CreateParam(TFieldType type, const QString& name);
    void Clear();
    bool IsEqual(const TParams& other) const;

    // Rebuilds the list from SQL text, keeping the values and types of surviving names.
    // Positional "?" parameters become unnamed parameters, one per position.
    TParsedSql ParseSQL(const QString& sql, bool doCreate = true);
    // The bind values, one per "?" of parsed.
    QVariantList BindValues(const TParsedSql& parsed) const;

private:
    std::vector<std::unique_ptr<TParam>> FItems;
};
