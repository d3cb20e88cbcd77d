#include "reports/export/KvExportRun.h"

#include "framework/db/DataSet.h"
#include "framework/db/Field.h"

QVector<TKvExportColumn> KvExportColumns(TDataSet* ADataSet, const QStringList& AFieldNames,
                                         const QStringList& ACaptions)
{
    QVector<TKvExportColumn> columns;
    for (int i = 0; i < AFieldNames.size(); ++i) {
        TField* f = ADataSet->FieldByName(AFieldNames[i]);
        TKvExportColumn c;
        c.FieldName = f->FieldName();
        c.Caption = i < ACaptions.size() ? ACaptions[i] : f->DisplayLabel();
        c.DataType = f->DataType();
        c.Size = f->Size();
        c.Precision = f->Currency() ? 2 : 0;
        if (f->Currency() && c.DataType == ftFloat)
            c.DataType = ftCurrency;
        columns.append(c);
    }
    return columns;
}

namespace {

// Puts the data set back where it was and lets its controls hear again, whatever happened.
class TDataSetRestore {
public:
    explicit TDataSetRestore(TDataSet* ADataSet) : FDataSet(ADataSet)
    {
        if (!FDataSet->IsEmpty())
            FBookmark = FDataSet->Bookmark();
        FDataSet->DisableControls();
    }
    ~TDataSetRestore()
    {
        try {
            if (!FBookmark.isEmpty() && FDataSet->BookmarkValid(FBookmark))
                FDataSet->GotoBookmark(FBookmark);
        } catch (...) {
        }
        FDataSet->EnableControls();
    }

private:
    TDataSet* FDataSet;
    TBookmark FBookmark;
};

} // namespace

qint64 KvExportDataSet(TDataSet* ADataSet, const QVector<TKvExportColumn>& AColumns, IKvExporter& AExporter,
                       const std::function<void(qint64, qint64)>& AAfterRecord)
{
    ADataSet->CheckBrowseMode();
    TDataSetRestore restore(ADataSet);
    QVector<TField*> fields;
    for (const TKvExportColumn& c : AColumns)
        fields.append(ADataSet->FieldByName(c.FieldName));
    qint64 recNo = 0;
    try {
        AExporter.Begin(AColumns);
        QVector<TKvExportValue> values(AColumns.size());
        ADataSet->First();
        while (!ADataSet->Eof()) {
            for (int i = 0; i < fields.size(); ++i) {
                TField* f = fields[i];
                TKvExportValue& v = values[i];
                // One read of the value; its text as the grid shows it (a memo's whole text).
                v.Value = f->Value();
                if (!v.Value.isValid() || v.Value.isNull()) {
                    v.Value = QVariant();
                    v.Text.clear();
                    continue;
                }
                const TFieldType type = f->DataType();
                if (f->OnGetText && type != ftMemo && type != ftFmtMemo)
                    v.Text = f->DisplayText();
                else if (type == ftMemo || type == ftFmtMemo || type == ftWideString)
                    v.Text = v.Value.toString();
                else if (type == ftBlob || type == ftGraphic || type == ftBytes || type == ftVarBytes)
                    v.Text.clear();
                else
                    v.Text = f->FormatValue(v.Value, true);
            }
            AExporter.Record(values);
            ++recNo;
            if (AAfterRecord)
                AAfterRecord(recNo, ADataSet->RecordCount());
            ADataSet->Next();
        }
        AExporter.End();
    } catch (...) {
        AExporter.Stop();
        throw;
    }
    return recNo;
}
