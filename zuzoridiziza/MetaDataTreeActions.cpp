// The main window: the settings report, the information views, the profiles and the documents.
#include "zuzoridiziza/MetaDataTree.h"

#include "Common/UlvoApplication.h"
#include "foundation/KvTextEditor.h"
#include "framework/core/DialogService.h"

void TfrmMetaDataTree::actTuneReportExecute()
{
    if (!gUlvoApp)
        return;
    TfrmTextEditor editor(this);
    editor.setObjectName(QStringLiteral("frmTuneReport"));
    editor.SetReadOnly(true);
    QStringList lines;
    gUlvoApp->FillTuneReport(lines);
    QString text = lines.join(QStringLiteral("\r\n"));
    editor.InputText(text);
}

void TfrmMetaDataTree::actDocTuneExecute()
{
}

void TfrmMetaDataTree::PrintDocument(int AKind)
{
    Q_UNUSED(AKind);
}

void TfrmMetaDataTree::ShowInfo(int AView)
{
    Q_UNUSED(AView);
}
