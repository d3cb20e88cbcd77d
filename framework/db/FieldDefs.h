#pragma once
// Field types, field definitions and their list: the shape of a data set before it has fields.
#include <QFlags>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TDataSet;
class TField;

// VCL order, so numeric values match stored ones.
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
    ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TFieldAttribute {
    faHiddenCol = 0x01, faReadonly = 0x02, faRequired = 0x04, faLink = 0x08,
    faUnNamed = 0x10, faFixed = 0x20
};
Q_DECLARE_FLAGS(TFieldAttributes, TFieldAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFieldAttributes)

// How a value of a field type is held in memory.
enum class TValueKind { Int32, Int64, Bool, Float, DateTime, String, Bytes, Variant };
TValueKind ValueKindOf(TFieldType type);
bool IsStringType(TFieldType type);  // ftString, ftFixedChar, ftWideString, ftGuid
bool IsBlobType(TFieldType type);    // memo and binary blobs
bool IsNumericType(TFieldType type);
bool IsDateTimeType(TFieldType type);
QString FieldTypeName(TFieldType type); // "ftString"

// Converts a value to the representation of a field type (QVariant() for Null): integers are
// int or qlonglong, floats, currency, BCD and dates double (TDateTime), strings QString, blobs
// QByteArray. Text converts through the format profile; a QDate/QDateTime becomes a TDateTime.
// Returns false when the value does not convert.
bool ConvertToFieldType(const QVariant& value, TFieldType type, QVariant& result);

class TFieldDef {
public:
    TFieldDef() = default;
    TFieldDef(const QString& name, TFieldType type, int size = 0, bool required = false);

    const QString& Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType v) { FDataType = v; }
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int v) { FPrecision = v; }
    bool Required() const { return FAttributes.testFlag(faRequired); }
    void SetRequired(bool v) { FAttributes.setFlag(faRequired, v); }
    TFieldAttributes Attributes() const { return FAttributes; }
    void SetAttributes(TFieldAttributes v) { FAttributes = v; }
    int FieldNo() const { return FFieldNo; } // from 1, the position in the list
    bool InPrimaryKey() const { return FInPrimaryKey; }
    void SetInPrimaryKey(bool v) { FInPrimaryKey = v; }

    // A field of the matching TField subclass, owned by and bound to the data set.
    TField* CreateField(TDataSet* dataSet) const;

private:
    friend class TFieldDefs;
    QString FName;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;
    int FPrecision = 0;
    TFieldAttributes FAttributes;
    int FFieldNo = 0;
    bool FInPrimaryKey = false;
};

class TFieldDefs {
public:
    explicit TFieldDefs(TDataSet* dataSet = nullptr) : FDataSet(dataSet) {}
    TFieldDefs(const TFieldDefs& other);
    TFieldDefs& operator=(const TFieldDefs& other);

    TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    TFieldDef& AddFieldDef();
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    TFieldDef& Items(int i) { return *FItems.at(size_t(i)); }
    const TFieldDef& Items(int i) const { return *FItems.at(size_t(i)); }
    TFieldDef& operator[](int i) { return Items(i); }
    const TFieldDef& operator[](int i) const { return Items(i); }
    int IndexOf(const QString& name) const; // without case; -1 when absent
    TFieldDef* Find(const QString& name);   // throws "Поле '%1' не найдено"
    const TFieldDef* Find(const QString& name) const;
    void Delete(int i);
    void Clear();
    // Describes the data set without opening it (the data set's InternalInitFieldDefs).
    void Update();

private:
    void Renumber();
    TDataSet* FDataSet = nullptr;
    std::vector<std::unique_ptr<TFieldDef>> FItems;
};
