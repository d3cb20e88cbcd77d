#include "Platform/KvGridRecordEditor.h"

#include "reports/KvDBGrid.h"
#include "data/KvDBEditDlg.h"
#include "data/KvMetaSource.h"
#include "framework/db/DataSet.h"

TKvGridRecordEditor::TKvGridRecordEditor(TKvMetaSource* ASource, QObject* AOwner) : FSource(ASource)
{
    FDialog = new TKvDBEditDlg(AOwner);
    FDialog->SetMetaSource(ASource);
    FDialog->OnShowDialog = [this](QWidget* ADialog) {
        if (OnShowDialog)
            OnShowDialog(ADialog);
    };
    FDialog->OnCloseDialog = [this](QObject*, int&) {
        if (OnCloseDialog)
            OnCloseDialog(FDialog ? FDialog->EditDlg() : nullptr);
    };
    FDialog->OnDeleteRecord = [this](QWidget* ADialog) {
        if (OnDeleteRecord)
            OnDeleteRecord(ADialog);
    };
    FDialog->OnRecordDeleted = [this](QWidget* ADialog) {
        if (OnRecordDeleted)
            OnRecordDeleted(ADialog);
    };
    FDialog->OnKeepGridLayout = [](QObject* Sender) {
        if (auto* grid = qobject_cast<TKvDBGrid*>(Sender))
            grid->SaveColumnsToMemory();
    };
    FDialog->OnRestoreGridLayout = [](QObject* Sender) {
        if (auto* grid = qobject_cast<TKvDBGrid*>(Sender))
            grid->LoadColumnsFromMemory();
    };
}

TKvGridRecordEditor::~TKvGridRecordEditor()
{
    delete FDialog.data();
}

bool TKvGridRecordEditor::Ready()
{
    if (!FDialog || !FSource || !FSource->DataSet())
        return false;
    FDialog->Prepare();
    return true;
}

void TKvGridRecordEditor::Add(TKvDBGrid* AGrid)
{
    if (Ready())
        FDialog->Add(AGrid);
}

void TKvGridRecordEditor::AddMaket(TKvDBGrid* AGrid)
{
    if (Ready())
        FDialog->AddMaket(AGrid);
}

void TKvGridRecordEditor::Edit(TKvDBGrid* AGrid)
{
    if (Ready())
        FDialog->Edit(AGrid);
}

void TKvGridRecordEditor::Delete(TKvDBGrid* AGrid)
{
    if (Ready())
        FDialog->Delete(AGrid);
}

QString TKvGridRecordEditor::RecordValues() const
{
    TDataSet* ds = FSource ? FSource->EditDataSet() : nullptr;
    // A deletion is told before the edit data set opens on the record: the record's values are
    // then those the grid shows.
    if ((!ds || !ds->Active()) && FSource)
        ds = FSource->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return QString();
    QStringList entries;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        if (IsBlobType(f->DataType()))
            continue;
        entries << f->FieldName() + QLatin1Char('|') + f->DisplayLabel() + QLatin1Char('=') + f->AsString();
    }
    return entries.join(QStringLiteral("$FD$"));
}

bool TKvGridRecordEditor::RunFieldCommand(const QString& AName)
{
    if (!FDialog)
        return false;
    if (AName == QLatin1String("OpenFile"))
        FDialog->OpenFile();
    else if (AName == QLatin1String("CallMenu"))
        FDialog->CallMenu();
    else if (AName == QLatin1String("CallEmail"))
        FDialog->CallEmail();
    else if (AName == QLatin1String("CallSite"))
        FDialog->CallSite();
    else
        return false;
    return true;
}

void TKvGridRecordEditor::SetReplaceVariables(const std::function<QString(const QString&)>& AReplace)
{
    if (FDialog)
        FDialog->OnReplaceVariables = AReplace;
}

void TKvGridRecordEditor::SetEditFont(const QFont& AFont)
{
    if (FDialog)
        FDialog->SetEditFont(AFont);
}

void TKvGridRecordEditor::SetFastChoose(bool AValue)
{
    if (FDialog)
        FDialog->FastChoose = AValue;
}

void TKvGridRecordEditor::SetCheckedTexts(const QString& AChecked, const QString& AUnchecked)
{
    if (!FDialog)
        return;
    FDialog->ValueChecked = AChecked;
    FDialog->ValueUnChecked = AUnchecked;
}

void TKvGridRecordEditor::SetMetaScript(IKvScriptHost* AScripts)
{
    if (FDialog)
        FDialog->SetMetaScript(AScripts);
}

void TKvGridRecordEditor::Prepare()
{
    if (FDialog)
        FDialog->Prepare();
}
