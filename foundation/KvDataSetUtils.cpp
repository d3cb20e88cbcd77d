#include "foundation/KvDataSetUtils.h"
#include "foundation/KvUtils.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DatabaseError.h"
#include "framework/ui/DBGridModel.h"

namespace {
const QString kFieldNotFound = QStringLiteral("Поле не найдено.");
const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");
} // namespace

QString KvReplaceStringFromDataSet(const QString& AString, TDataSet* ADataSet, bool ACheck)
{
    QString result;
    int pos = 0;
    for (;;) {
        const int open = AString.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        const int close = AString.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        const QString name = AString.mid(open + 1, close - open - 1).trimmed();
        const bool skip = name.isEmpty() || !ADataSet
                          || (ACheck && ADataSet->FieldDefs().IndexOf(name) < 0 && !ADataSet->FindField(name));
        if (skip) {
            result += AString.mid(pos, close + 1 - pos);
        } else {
            result += AString.mid(pos, open - pos);
            result += ADataSet->FieldByName(name)->Text(); // raises for a missing field
        }
        pos = close + 1;
    }
    result += AString.mid(pos);
    return result;
}

QString KvChangeTextFromDataSet(TDataSet* ADataSet, const QString& ADataSetName, const QString& AText)
{
    const QString prefix = QLatin1Char('[') + ADataSetName;
    if (!ADataSet || !ADataSet->Active() || !AText.contains(prefix))
        return AText;
    const QString head = prefix + QLatin1Char('.');
    QString result;
    int pos = 0;
    for (;;) {
        const int start = AText.indexOf(head, pos);
        if (start < 0)
            break;
        const int close = AText.indexOf(QLatin1Char(']'), start + head.size());
        if (close < 0)
            break;
        const QString name = AText.mid(start + head.size(), close - start - head.size());
        // Field names match as the servers match unquoted names: without regard to case (a
        // server that folds them names its columns in lower case).
        TField* field = ADataSet->FindField(name);
        if (field) {
            result += AText.mid(pos, start - pos) + field->Text();
            pos = close + 1;
        } else {
            result += AText.mid(pos, start + 1 - pos);
            pos = start + 1;
        }
    }
    result += AText.mid(pos);
    return result;
}

QString KvGetManyValuesFromDataSet(TDataSet* ADataSet, const QString& AFieldsStr, QChar AFieldsDelemeter,
                                   QChar AValuesDelemeter)
{
    QString source = AFieldsStr;
    QStringList values;
    for (;;) {
        const QString name = KvCutWord(source, AFieldsDelemeter);
        if (name.isEmpty())
            break;
        if (TField* f = ADataSet ? ADataSet->FindField(name) : nullptr)
            values << f->Text();
    }
    return values.join(AValuesDelemeter);
}

bool KvFieldExists(TDataSet* ADataSet, const QString& AFieldName)
{
    if (!ADataSet)
        return false;
    const QString wanted = KvUpperCase(KvTrim(AFieldName));
    for (int i = 0; i < ADataSet->FieldCount(); ++i)
        if (KvUpperCase(KvTrim(ADataSet->Fields(i)->FieldName())) == wanted)
            return true;
    return false;
}

TField* FieldByCaption(TDataSet* ADataSet, const QString& ACaption)
{
    if (!ADataSet)
        return nullptr;
    for (int i = 0; i < ADataSet->FieldCount(); ++i)
        if (ADataSet->Fields(i)->DisplayName() == ACaption)
            return ADataSet->Fields(i);
    return nullptr;
}

namespace {
TField* GridFieldByCaption(const TDBGridModel* grid, const QString& caption)
{
    if (!grid)
        return nullptr;
    for (int c = 0; c < grid->ColumnCount(); ++c)
        if (TField* f = grid->FieldAt(c); f && f->DisplayName() == caption)
            return f;
    return nullptr;
}
} // namespace

QString FieldByGridCaption(const TDBGridModel* AGrid, const QString& ACaption)
{
    TField* f = GridFieldByCaption(AGrid, ACaption);
    return f ? f->FieldName() : kFieldNotFound;
}

int FieldNumberByGridCaption(const TDBGridModel* AGrid, const QString& ACaption)
{
    TField* f = GridFieldByCaption(AGrid, ACaption);
    return f && f->FieldNo() > 0 ? f->FieldNo() : -1;
}

bool KvIsFilterOk(TDataSet* ADataSet)
{
    if (!ADataSet || !ADataSet->Active())
        return false;
    TClientDataSet copy;
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        TField* f = ADataSet->Fields(i);
        if (copy.FieldDefs().IndexOf(f->FieldName()) >= 0)
            continue;
        if (f->DataType() == ftLargeint)
            copy.FieldDefs().Add(f->FieldName(), ftString, 25);
        else
            copy.FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
    }
    copy.SetLogChanges(false);
    copy.CreateDataSet();
    copy.Append();
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        TField* f = ADataSet->Fields(i);
        if (f->IsNull() || f->IsBlob())
            continue;
        TField* target = copy.FieldByName(f->FieldName());
        if (f->DataType() == ftLargeint)
            target->SetAsString(f->AsString());
        else
            target->SetValue(f->Value());
    }
    copy.Post();
    copy.SetFilterOptions(ADataSet->FilterOptions());
    copy.SetFilter(ADataSet->Filter());
    copy.SetFiltered(ADataSet->Filtered());
    return copy.RecordCount() == 1;
}

void KvSaveGridColumns(const TDBGridModel* AGrid, TStringList& AStrings)
{
    TDataSet* ds = AGrid ? AGrid->DataSet() : nullptr;
    if (!ds)
        return;
    AStrings.Clear();
    auto* grid = const_cast<TDBGridModel*>(AGrid);
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        int width = 10;
        if (grid->Columns().Count() > 0) {
            for (int c = 0; c < grid->Columns().Count(); ++c)
                if (grid->Columns()[c].FieldName() == f->FieldName()) {
                    width = grid->Columns()[c].CharWidth(ds);
                    break;
                }
        } else if (f->Visible()) {
            width = f->DisplayWidth();
        }
        AStrings.Add(QStringList{f->FieldName(), f->DisplayLabel(), QString::number(width), QString::number(i),
                                 f->Visible() ? kYes : kNo}
                         .join(QLatin1Char('\t')));
    }
}

void KvLoadGridColumns(TDBGridModel* AGrid, const TStringList& AStrings)
{
    TDataSet* ds = AGrid ? AGrid->DataSet() : nullptr;
    if (!ds)
        return;
    ds->DisableControls();
    try {
        for (int i = 0; i < AStrings.Count(); ++i) {
            const QStringList parts = AStrings[i].split(QLatin1Char('\t'));
            TField* f = ds->FindField(parts.value(0));
            if (!f)
                continue; // a field that no longer exists
            f->SetDisplayLabel(parts.value(1));
            bool ok = false;
            int width = parts.value(2).toInt(&ok);
            if (!ok)
                width = 0;
            int order = parts.value(3).toInt(&ok);
            if (!ok)
                order = 0;
            const bool visible = parts.value(4) == kYes;
            const int column = AGrid->Columns().IndexOf(f->FieldName());
            if (column >= 0) {
                AGrid->Columns()[column].SetWidth(width);
                AGrid->Columns()[column].SetVisible(visible);
            } else if (width > 0) {
                f->SetDisplayWidth(width);
            }
            f->SetIndex(order);
            f->SetVisible(visible);
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    AGrid->ColumnsChanged();
}
