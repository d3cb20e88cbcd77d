// TDataSet, field access: the fields and their binding to the store's columns, values by name,
// the reads and writes of TField::Value, calculated and lookup fields, and the grid's reads of any
// row.
#include "framework/core/FrameworkMessages.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSet_p.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/DbCompare_p.h"
#include "framework/text/FormatSettings.h"

#include <QHash>
#include <algorithm>

// ---------------------------------------------------------------- fields

TFieldDefs& TDataSet::FieldDefs() { return d->FFieldDefs; }

const TFieldDefs& TDataSet::FieldDefs() const { return d->FFieldDefs; }

int TDataSet::FieldCount() const { return int(d->FFields.size()); }

TField* TDataSet::Fields(int i) const { return d->FFields.at(size_t(i)); }

bool TDataSet::DefaultFields() const { return d->FDefaultFields; }

QVariant TDataSet::ColumnValue(int column) const
{
    if (d->FState == dsEdit || d->FState == dsInsert)
        return d->FEditBuf.value(column);
    const TRecordId id = CurrentRecordId();
    return id == NoRecord ? QVariant() : d->FStore->Value(id, column);
}

void TDataSetPrivate::CheckFieldName(TField* f, const QString& name) const
{
    for (TField* other : FFields)
        if (other != f && other->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(msg::DuplicateFieldName.arg(name));
}

void TDataSet::AddField(TField* field)
{
    if (!field || field->FDataSet == this)
        return;
    if (field->FDataSet)
        field->FDataSet->RemoveField(field);
    d->CheckFieldName(field, field->FieldName());
    field->FDataSet = this;
    d->FFields.push_back(field);
    d->FieldListChanged();
}

void TDataSet::RemoveField(TField* field)
{
    const auto it = std::find(d->FFields.begin(), d->FFields.end(), field);
    if (it == d->FFields.end())
        return;
    d->FFields.erase(it);
    d->FDefaultFieldList.erase(std::remove(d->FDefaultFieldList.begin(), d->FDefaultFieldList.end(), field),
                            d->FDefaultFieldList.end());
    field->FDataSet = nullptr;
    field->FColumn = field->FCalcSlot = -1;
    d->FieldListChanged();
}

void TDataSetPrivate::FieldListChanged()
{
    FLayoutChanged = true;
    if (!q->Active() || FState == dsOpening)
        return;
    BindFields();
    FCalcCache.clear();
    if (FState == dsEdit || FState == dsInsert)
        CalculateEditBuffer();
    q->DataEvent(deLayoutChange);
}

void TDataSetPrivate::CreateDefaultFields()
{
    for (TField* f : FFields)
        if (f->FieldKind() == fkData)
            return;
    FDefaultFields = true;
    std::vector<TField*> made;
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
        TField* f = FFieldDefs[i].CreateField(nullptr);
        f->setParent(q);
        f->FDataSet = q;
        made.push_back(f);
    }
    FFields.insert(FFields.begin(), made.begin(), made.end());
    FDefaultFieldList = made;
}

void TDataSetPrivate::DestroyDefaultFields()
{
    const auto list = FDefaultFieldList;
    FDefaultFieldList.clear();
    for (TField* f : list) {
        FFields.erase(std::remove(FFields.begin(), FFields.end(), f), FFields.end());
        f->FDataSet = nullptr;
        delete f;
    }
    FDefaultFields = false;
}

void TDataSetPrivate::BindFields()
{
    FCalcCount = 0;
    // The columns by name (without case, the first of a name), looked up once for all fields: a
    // search per field would make a wide data set cost the square of its width.
    QHash<QString, int> columns;
    if (FStore) {
        const TFieldDefs& defs = FStore->FieldDefs();
        columns.reserve(defs.Count());
        for (int i = defs.Count(); i-- > 0;)
            columns.insert(defs[i].Name().toCaseFolded(), i);
    }
    for (TField* f : FFields) {
        if (f->FieldKind() == fkData) {
            f->FCalcSlot = -1;
            f->FColumn = columns.value(f->FieldName().toCaseFolded(), -1);
            if (f->FColumn < 0)
                throw EDatabaseError(msg::FieldNotFound.arg(f->FieldName()));
        } else {
            f->FColumn = -1;
            f->FCalcSlot = FCalcCount++;
        }
    }
    if (FEditCalc.size() != FCalcCount)
        FEditCalc.resize(FCalcCount);
}

TField* TDataSet::FindField(const QString& name) const
{
    for (TField* f : d->FFields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f) {
        EDatabaseError e(msg::FieldNotFound.arg(name));
        if (!objectName().isEmpty())
            e.AddContext(objectName());
        throw e;
    }
    return f;
}

TField* TDataSet::FieldByNumber(int fieldNo) const
{
    for (TField* f : d->FFields)
        if (f->FieldNo() == fieldNo)
            return f;
    return nullptr;
}

QList<TField*> TDataSet::GetFieldList(const QString& names) const
{
    QList<TField*> list;
    const QStringList parts = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& p : parts)
        list << FieldByName(p.trimmed());
    return list;
}

QVariant TDataSet::FieldValues(const QString& names) const
{
    const QList<TField*> fields = GetFieldList(names);
    if (fields.size() == 1)
        return fields.first()->Value();
    QVariantList values;
    for (TField* f : fields)
        values << f->Value();
    return values;
}

void TDataSet::SetFieldValues(const QString& names, const QVariant& values)
{
    const QList<TField*> fields = GetFieldList(names);
    if (fields.size() == 1) {
        fields.first()->SetValue(values);
        return;
    }
    const QVariantList list = values.toList();
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->SetValue(list.value(i));
}

bool TDataSet::CurrentCell(const TField* f, TStoreCell& cell) const
{
    if (f->FFieldKind != fkData || f->FColumn < 0 || f->FDataSet != this || !d->FStore || State() != dsBrowse
        || d->FTempBrowseId != NoRecord)
        return false;
    const TRecordId id = CurrentRecordId();
    if (id == NoRecord)
        return false;
    return d->FStore->ReadCell(id, f->FColumn, cell);
}

bool TDataSet::RecordCell(int row, const TField* f, TStoreCell& cell) const
{
    if (!f || f->FFieldKind != fkData || f->FColumn < 0 || f->FDataSet != this || !d->FStore || State() != dsBrowse)
        return false;
    if (row < 0 || size_t(row) >= d->FView.size())
        return false;
    return d->FStore->ReadCell(d->FView[size_t(row)], f->FColumn, cell);
}

// ---------------------------------------------------------------- values

QVariant TDataSetPrivate::GetFieldValue(const TField* f) const
{
    const TDataSetState st = q->State();
    if (f->FFieldKind == fkData) {
        const int col = f->FColumn;
        if (col < 0 || !FStore)
            return {};
        switch (st) {
        case dsCalcFields:
        case dsFilter:
            if (FTempData)
                return FTempData->value(col);
            return FTempId == NoRecord ? QVariant() : FStore->Value(FTempId, col);
        case dsEdit:
        case dsInsert:
            return FEditBuf.value(col);
        case dsBrowse:
        case dsOldValue:
        case dsCurValue: {
            const TRecordId id = FTempBrowseId != NoRecord ? FTempBrowseId : q->CurrentRecordId();
            return id == NoRecord ? QVariant() : FStore->Value(id, col);
        }
        default:
            return {};
        }
    }
    const int slot = f->FCalcSlot;
    if (slot < 0)
        return {};
    switch (st) {
    case dsFilter:
        return {};
    case dsCalcFields:
        return FTempCalc ? FTempCalc->value(slot) : QVariant();
    case dsEdit:
    case dsInsert:
        return FEditCalc.value(slot);
    case dsBrowse: {
        const TRecordId id = FTempBrowseId != NoRecord ? FTempBrowseId : q->CurrentRecordId();
        if (id == NoRecord)
            return {};
        QVector<QVariant>* calc = const_cast<TDataSetPrivate*>(this)->CalcValues(id);
        return calc ? calc->value(slot) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TDataSetPrivate::GetFieldOldValue(const TField* f) const
{
    if (f->FFieldKind != fkData || f->FColumn < 0)
        return {};
    if (FState == dsEdit || FState == dsInsert)
        return FOldBuf.value(f->FColumn);
    const TRecordId id = q->CurrentRecordId();
    return id == NoRecord ? QVariant() : FStore->Value(id, f->FColumn);
}

void TDataSetPrivate::SetFieldValue(TField* f, const QVariant& v)
{
    const TDataSetState st = q->State();
    if (f->FFieldKind != fkData) {
        if (f->FCalcSlot < 0)
            return;
        if (st == dsCalcFields) {
            if (FTempCalc)
                (*FTempCalc)[f->FCalcSlot] = v;
            return;
        }
        if (st != dsEdit && st != dsInsert)
            DatabaseError(msg::NotEditing, q);
        FEditCalc[f->FCalcSlot] = v;
        if (!FInNewRecord)
            q->DataEvent(deFieldChange, reinterpret_cast<qintptr>(f));
        return;
    }
    if (st == dsCalcFields)
        throw EDatabaseError(msg::FieldReadOnly.arg(f->DisplayName()));
    if (st != dsEdit && st != dsInsert)
        DatabaseError(msg::NotEditing, q);
    if (f->ReadOnly() && FSystemWrites == 0)
        throw EDatabaseError(msg::FieldReadOnly.arg(f->DisplayName()));
    const int col = f->FColumn;
    if (col < 0)
        return;
    const QVariant old = FEditBuf[col];
    FEditBuf[col] = v;
    if (f->OnValidate) {
        try {
            f->OnValidate(f);
        } catch (...) {
            FEditBuf[col] = old;
            throw;
        }
    }
    FModified = true;
    if (f->OnChange)
        f->OnChange(f);
    const bool recalc = FAutoCalcFields && HasCalcFields();
    const QVector<QVariant> calcBefore = recalc ? FEditCalc : QVector<QVariant>();
    if (recalc)
        CalculateEditBuffer();
    if (FInNewRecord)
        return;
    q->DataEvent(deFieldChange, reinterpret_cast<qintptr>(f));
    if (!recalc)
        return;
    // The looked-up and calculated values that follow the field show their new values too (a
    // reference name follows its key as it is typed or copied).
    std::vector<TField*> followers;
    for (TField* c : FFields)
        if (c != f && c->FCalcSlot >= 0 && c->FCalcSlot < FEditCalc.size()
            && FEditCalc.at(c->FCalcSlot) != calcBefore.value(c->FCalcSlot))
            followers.push_back(c);
    for (TField* c : followers)
        q->DataEvent(deFieldChange, reinterpret_cast<qintptr>(c));
}

// ---------------------------------------------------------------- calculation

bool TDataSet::AutoCalcFields() const { return d->FAutoCalcFields; }

void TDataSet::SetAutoCalcFields(bool v) { d->FAutoCalcFields = v; }

QVector<QVariant>* TDataSetPrivate::CalcValues(TRecordId id)
{
    if (!HasCalcFields() || id == NoRecord)
        return nullptr;
    auto it = FCalcCache.find(id);
    if (it != FCalcCache.end())
        return &it.value();
    QVector<QVariant> calc;
    CalculateRecord(nullptr, id, calc);
    it = FCalcCache.insert(id, calc);
    return &it.value();
}

void TDataSetPrivate::CalculateRecord(const TRecordValues* data, TRecordId id, QVector<QVariant>& calc)
{
    calc.fill(QVariant(), FCalcCount);
    TDataSetTempState temp(FTempStates, FTempData, FTempId, FTempCalc, dsCalcFields, data, id, &calc);
    const TRecordId savedBrowse = FTempBrowseId;
    FTempBrowseId = NoRecord;
    try {
        for (TField* f : FFields) {
            if (f->FieldKind() != fkLookup || f->FCalcSlot < 0)
                continue;
            QVariant keys;
            const QStringList names = f->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (names.size() == 1) {
                TField* k = q->FindField(names.first().trimmed());
                keys = k ? k->Value() : QVariant();
            } else if (!names.isEmpty()) {
                QVariantList list;
                for (const QString& n : names) {
                    TField* k = q->FindField(n.trimmed());
                    list << (k ? k->Value() : QVariant());
                }
                keys = list;
            }
            calc[f->FCalcSlot] = f->LookupValue(keys);
        }
        if (q->OnCalcFields)
            q->OnCalcFields(q);
    } catch (...) {
        FTempBrowseId = savedBrowse;
        throw;
    }
    FTempBrowseId = savedBrowse;
}

void TDataSetPrivate::CalculateEditBuffer()
{
    if (!HasCalcFields())
        return;
    CalculateRecord(&FEditBuf, NoRecord, FEditCalc);
}

void TDataSet::RecalcAll()
{
    d->FCalcCache.clear();
    for (TField* f : d->FFields)
        f->RefreshLookupList();
    if (d->FState == dsEdit || d->FState == dsInsert)
        d->CalculateEditBuffer();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- grid service

QVariant TDataSet::RecordValue(int row, TField* field)
{
    if (!Active() || !field || field->FDataSet != this)
        return {};
    if (row == CurrentRow() && (d->FState == dsEdit || d->FState == dsInsert))
        return field->Value();
    const int index = d->FState == dsInsert && row > d->FInsertRow ? row - 1 : row;
    if (index < 0 || index >= int(d->FView.size()))
        return {};
    const TRecordId id = d->FView[size_t(index)];
    if (field->FieldKind() == fkData)
        return field->FColumn < 0 ? QVariant() : d->FStore->Value(id, field->FColumn);
    QVector<QVariant>* calc = d->CalcValues(id);
    return calc ? calc->value(field->FCalcSlot) : QVariant();
}

QString TDataSet::RecordDisplayText(int row, TField* field)
{
    if (!Active() || !field || field->FDataSet != this)
        return {};
    if (row == CurrentRow())
        return field->DisplayText();
    const int index = d->FState == dsInsert && row > d->FInsertRow ? row - 1 : row;
    if (index < 0 || index >= int(d->FView.size()))
        return {};
    // A stored field without a text handler: straight from the store.
    if (!field->OnGetText && field->FFieldKind == fkData && field->FColumn >= 0 && d->FStore) {
        const TRecordId id = d->FView[size_t(index)];
        const int col = field->FColumn;
        if (d->FStore->IsNull(id, col))
            return {};
        if (field->FDataType == ftMemo || field->FDataType == ftFmtMemo)
            return QStringLiteral("(MEMO)");
        // The common plain formats without a value object in between.
        const TValueKind kind = ValueKindOf(field->FDataType);
        if (field->FDisplayFormat.isEmpty() && kind == ValueKindOf(d->FStore->ColumnType(col))) {
            switch (kind) {
            case TValueKind::Int32:
            case TValueKind::Int64:
                return QString::number(d->FStore->IntValue(id, col));
            case TValueKind::Float:
                if (!field->Currency())
                    return FloatToStr(d->FStore->FloatValue(id, col));
                break;
            case TValueKind::DateTime:
                if (field->FDataType == ftDate)
                    return DateToStr(d->FStore->FloatValue(id, col));
                break;
            case TValueKind::String:
                return d->FStore->StringValue(id, col);
            default:
                break;
            }
        }
        return field->FormatValue(d->FStore->Value(id, col), true);
    }
    // Read the row as if it were current, for OnGetText handlers.
    TDataSetTempState temp(d->FTempStates, d->FTempData, d->FTempId, d->FTempCalc, dsBrowse, nullptr, NoRecord, nullptr);
    const TRecordId saved = d->FTempBrowseId;
    d->FTempBrowseId = d->FView[size_t(index)];
    QString text;
    try {
        text = field->DisplayText();
    } catch (...) {
        d->FTempBrowseId = saved;
        throw;
    }
    d->FTempBrowseId = saved;
    return text;
}

TUpdateStatus TDataSet::RecordUpdateStatus(int row) const
{
    if (IsInsertRow(row))
        return usInserted;
    const int index = d->FState == dsInsert && row > d->FInsertRow ? row - 1 : row;
    if (index < 0 || index >= int(d->FView.size()))
        return usUnmodified;
    return d->FStore->UpdateStatus(d->FView[size_t(index)]);
}
