#pragma once
// Fields: the typed window onto one column of a data set's current record.
//
// TField behaves by DataType; the subclasses only carry the VCL names and set the type. A field
// belongs to its owner (the data set for fields made at Open or from defs) and is bound to a data
// set by SetDataSet. Values are Null (an invalid QVariant), int/qlonglong for integer types, bool,
// double for float, currency, BCD and dates (TDateTime), QString for text and QByteArray for blobs.
#include "framework/core/Component.h"
#include "framework/db/FieldDefs.h"
#include "framework/text/FormatSettings.h"

#include <QObject>
#include <QPointer>
#include <functional>

class TDataSet;
class TField;

enum TProviderFlag { pfInUpdate = 0x01, pfInWhere = 0x02, pfInKey = 0x04, pfHidden = 0x08 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, QString& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const QString& Text)>;

class TField : public TComponent {
    Q_OBJECT
public:
    explicit TField(QObject* owner = nullptr, TFieldType type = ftUnknown);
    ~TField() override;

    QString ClassName() const;

    // Binding.
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet); // appends the field to the data set's field list
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& v);
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType v) { FDataType = v; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind v);
    bool Calculated() const { return FFieldKind == fkCalculated || FFieldKind == fkInternalCalc; }
    void SetCalculated(bool v) { SetFieldKind(v ? fkCalculated : fkData); }
    bool Lookup() const { return FFieldKind == fkLookup; }
    void SetLookup(bool v) { SetFieldKind(v ? fkLookup : fkData); }
    int FieldNo() const { return FColumn >= 0 ? FColumn + 1 : 0; } // the bound def, from 1
    int Index() const;
    void SetIndex(int v);

    // Presentation.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& v);
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const;
    void SetDisplayWidth(int v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment v);
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& v);
    const QString& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& v) { FEditFormat = v; }
    const QString& EditMask() const { return FEditMask; }
    void SetEditMask(const QString& v) { FEditMask = v; }
    // Booleans: the words of AsString and Text, "True;False" unless set, e.g. "Да;Нет". Unless
    // set, the texts the user reads and edits (DisplayText, EditText) are "Да" and "Нет", and
    // either pair is taken back.
    QString DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const QString& v);
    bool Currency() const { return FCurrency || FDataType == ftCurrency; }
    void SetCurrency(bool v) { FCurrency = v; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int v) { FPrecision = v; }

    // Rules.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    bool Required() const { return FRequired; }
    void SetRequired(bool v) { FRequired = v; }
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }
    const QString& DefaultExpression() const { return FDefaultExpression; } // kept, never evaluated
    void SetDefaultExpression(const QString& v) { FDefaultExpression = v; }
    TProviderFlags ProviderFlags() const { return FProviderFlags; }
    void SetProviderFlags(TProviderFlags v) { FProviderFlags = v; }
    // Integer and float fields: both 0 means no limit besides the type's own.
    double MinValue() const { return FMinValue; }
    void SetMinValue(double v) { FMinValue = v; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double v) { FMaxValue = v; }
    bool IsBlob() const { return IsBlobType(FDataType); }
    bool CanModify() const;

    // Values of the current record (or of the record the data set is calculating or filtering).
    QVariant Value() const;
    void SetValue(const QVariant& v);
    QVariant OldValue() const; // the stored value, before the pending edit
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    QString AsString() const;
    void SetAsString(const QString& v);
    int AsInteger() const;
    void SetAsInteger(int v) { SetValue(v); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v) { SetValue(qlonglong(v)); }
    double AsFloat() const;
    void SetAsFloat(double v) { SetValue(v); }
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double v) { SetValue(v); }
    bool AsBoolean() const;
    void SetAsBoolean(bool v) { SetValue(v); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime v);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& v) { SetValue(v); }
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant& v) { SetValue(v); }
    QString Text() const;           // the text to edit, as the program reads it (AsString's words)
    // The text the user edits: Text, but a Boolean in the user's words (see DisplayValues).
    QString EditText() const;
    void SetText(const QString& v); // OnSetText, else AsString
    QString DisplayText() const;    // OnGetText, else DisplayFormat / DisplayValues

    // Formats a value of this field's type as the field would show it: as DisplayText when
    // displayText, else as AsString.
    QString FormatValue(const QVariant& v, bool displayText) const;
    // A value as EditText gives it.
    QString EditText(const QVariant& v) const;
    // Converts and checks a value for this field; raises the field's errors.
    QVariant ConvertValue(const QVariant& v) const;

    // Lookup fields (FieldKind fkLookup): KeyFields of this set find LookupKeyFields in
    // LookupDataSet, whose LookupResultField is the value.
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* v);
    const QString& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const QString& v) { FLookupKeyFields = v; RefreshLookupList(); }
    const QString& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const QString& v) { FLookupResultField = v; RefreshLookupList(); }
    const QString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& v) { FKeyFields = v; RefreshLookupList(); }
    bool LookupCache() const { return FLookupCache; }
    void SetLookupCache(bool v) { FLookupCache = v; RefreshLookupList(); }
    void RefreshLookupList() { FLookupValues.clear(); }
    // The lookup value for key values (cached when LookupCache is on).
    QVariant LookupValue(const QVariant& keys);

    // Asks the links bound to this field to focus their control.
    void FocusControl();

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

private:
    friend class TDataSet;
    friend class TDataSetPrivate;
    [[noreturn]] void InvalidValue(const QString& text) const;
    void CheckRange(const QVariant& v) const;

    QPointer<TDataSet> FDataSet;
    QString FFieldName;
    TFieldType FDataType = ftUnknown;
    TFieldKind FFieldKind = fkData;
    QString FDisplayLabel;
    int FDisplayWidth = 0; // 0 = by type and size
    bool FVisible = true;
    int FAlignment = -1;   // -1 = by type
    QString FDisplayFormat;
    QString FEditFormat;
    QString FEditMask;
    QString FDisplayValues;
    QString FTrueText = QStringLiteral("True");
    QString FFalseText = QStringLiteral("False");
    bool FCurrency = false;
    int FPrecision = 15;
    bool FReadOnly = false;
    bool FRequired = false;
    int FSize = 0;
    QString FDefaultExpression;
    TProviderFlags FProviderFlags = TProviderFlags(pfInUpdate | pfInWhere);
    double FMinValue = 0;
    double FMaxValue = 0;
    QPointer<TDataSet> FLookupDataSet;
    QString FLookupKeyFields;
    QString FLookupResultField;
    QString FKeyFields;
    bool FLookupCache = false;
    QHash<QString, QVariant> FLookupValues;
    // Binding to the data set: the store column of a data field, the slot of a calculated one.
    int FColumn = -1;
    int FCalcSlot = -1;
};

#define KV_DECLARE_FIELD(Name, Type)                                                       \
    class Name : public TField {                                                           \
    public:                                                                                \
        explicit Name(QObject* owner = nullptr) : TField(owner, Type) {}                   \
    };

KV_DECLARE_FIELD(TStringField, ftString)
KV_DECLARE_FIELD(TWideStringField, ftWideString)
KV_DECLARE_FIELD(TFixedCharField, ftFixedChar)
KV_DECLARE_FIELD(TGuidField, ftGuid)
KV_DECLARE_FIELD(TSmallintField, ftSmallint)
KV_DECLARE_FIELD(TIntegerField, ftInteger)
KV_DECLARE_FIELD(TWordField, ftWord)
KV_DECLARE_FIELD(TAutoIncField, ftAutoInc)
KV_DECLARE_FIELD(TLargeintField, ftLargeint)
KV_DECLARE_FIELD(TFloatField, ftFloat)
KV_DECLARE_FIELD(TCurrencyField, ftCurrency)
KV_DECLARE_FIELD(TBCDField, ftBCD)
KV_DECLARE_FIELD(TFMTBCDField, ftFMTBcd)
KV_DECLARE_FIELD(TBooleanField, ftBoolean)
KV_DECLARE_FIELD(TDateField, ftDate)
KV_DECLARE_FIELD(TTimeField, ftTime)
KV_DECLARE_FIELD(TDateTimeField, ftDateTime)
KV_DECLARE_FIELD(TSQLTimeStampField, ftTimeStamp)
KV_DECLARE_FIELD(TBlobField, ftBlob)
KV_DECLARE_FIELD(TMemoField, ftMemo)
KV_DECLARE_FIELD(TWideMemoField, ftFmtMemo)
KV_DECLARE_FIELD(TGraphicField, ftGraphic)
KV_DECLARE_FIELD(TBytesField, ftBytes)
KV_DECLARE_FIELD(TVarBytesField, ftVarBytes)
KV_DECLARE_FIELD(TVariantField, ftVariant)

#undef KV_DECLARE_FIELD

// A field of the class that matches the type (TStringField for ftString, ...).
TField* CreateFieldOfType(TFieldType type, QObject* owner);
