#pragma once
// The record edit dialog behind the grid window's record-editor seam. Header only: it is built
// into the window library that includes it (the grid types live there), the data library does
// not depend on it.
//
//   factories.Editor = [](IKvWindowSource* ASource) -> std::unique_ptr<IKvRecordEditor> {
//       auto* meta = dynamic_cast<TKvMetaSource*>(ASource->AsDataSource());
//       return meta ? std::make_unique<TKvDBEditDlgEditor>(meta) : nullptr;
//   };
//
// and after the window's meta source has prepared: editor->Dialog()->Prepare() (again after each
// button press for a client-data source), with the window's link and environment on
// Dialog()->OnReplaceVariables and the main window's CallModal / CallMenu on OnCallModal /
// OnCallMenu, the configured scripts on SetMetaScript.
#include "reports/KvDBGrid.h"
#include "Platform/KvGridWindowSource.h"
#include "data/KvDBEditDlg.h"
#include "data/KvMetaSource.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"

#include <memory>

class TKvDBEditDlgEditor : public IKvRecordEditor {
public:
    explicit TKvDBEditDlgEditor(TKvMetaSource* ASource) : FDialog(std::make_unique<TKvDBEditDlg>())
    {
        FDialog->SetMetaSource(ASource);
        FDialog->OnShowDialog = [this](QWidget* ADialog) {
            if (OnShowDialog)
                OnShowDialog(ADialog);
        };
        FDialog->OnCloseDialog = [this](QObject* Sender, int&) {
            if (OnCloseDialog)
                OnCloseDialog(qobject_cast<QWidget*>(Sender));
        };
        FDialog->OnDeleteRecord = [this](QWidget* ADialog) {
            if (OnDeleteRecord)
                OnDeleteRecord(ADialog);
        };
        // A grid keeps its columns and selected column across the re-read of a QUERYTABLE source.
        FDialog->OnKeepGridLayout = [this](QObject* Sender) {
            if (auto* grid = qobject_cast<TKvDBGrid*>(Sender)) {
                grid->SaveColumnsToMemory();
                FSelected = grid->DBGrid->SelectedIndex();
            }
        };
        FDialog->OnRestoreGridLayout = [this](QObject* Sender) {
            if (auto* grid = qobject_cast<TKvDBGrid*>(Sender)) {
                grid->LoadColumnsFromMemory();
                if (FSelected >= 0)
                    grid->DBGrid->SetSelectedIndex(FSelected);
            }
        };
    }

    TKvDBEditDlg* Dialog() const { return FDialog.get(); }

    void Add(TKvDBGrid* AGrid) override
    {
        FDialog->TuneFont();
        FDialog->Add(AGrid);
    }
    void AddMaket(TKvDBGrid* AGrid) override
    {
        FDialog->TuneFont();
        FDialog->AddMaket(AGrid);
    }
    void Edit(TKvDBGrid* AGrid) override
    {
        FDialog->TuneFont();
        FDialog->Edit(AGrid);
    }
    // The window asks "Удалить запись?" first.
    void Delete(TKvDBGrid* AGrid) override { FDialog->Delete(AGrid); }

    // The edited record for the audit log: "NAME|Caption=value" per cell, joined by "$FD$".
    QString RecordValues() const override
    {
        TKvMetaSource* source = FDialog->MetaSource();
        TDataSet* ed = source ? source->EditDataSet() : nullptr;
        if (!ed || !ed->Active())
            return QString();
        QStringList values;
        for (int i = 0; i < FDialog->CellCount(); ++i) {
            const TKvDBCell* cell = FDialog->Cell(i);
            if (TField* f = ed->FindField(cell->DataSetName()))
                values << f->FieldName() + QLatin1Char('|') + cell->Caption() + QLatin1Char('=') + f->Text();
        }
        return values.join(QStringLiteral("$FD$"));
    }

private:
    std::unique_ptr<TKvDBEditDlg> FDialog;
    int FSelected = -1;
};
