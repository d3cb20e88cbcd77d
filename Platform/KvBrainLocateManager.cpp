#include "Platform/KvBrainLocateManager.h"

#include "Platform/KvBrainGrid.h"
#include "framework/core/DialogService.h"

#include <QComboBox>

TKvBrainLocateManager::TKvBrainLocateManager(QObject* AOwner) : TLocateManager(AOwner)
{
}

void TKvBrainLocateManager::FillFieldList(TfrmLocateDlg* ALocateDlg)
{
    ALocateDlg->SetFieldList({QStringLiteral("Колонки")});
    ALocateDlg->SetFieldIndex(0);
}

void TKvBrainLocateManager::Find(bool AQuickMode, QChar ANewChar)
{
    if (!FBrainGrid || FBrainGrid->Grid()->ColCount() <= 1) {
        Dialogs().ShowMessage(QStringLiteral("Нет ни одного поля по которому может производться поиск"));
        return;
    }
    TfrmLocateDlg dlg(FBrainGrid);
    dlg.SetQuickMode(AQuickMode);
    LoadSearch(&dlg);
    if (AQuickMode && !ANewChar.isNull() && ANewChar != QLatin1Char(' '))
        dlg.SetSearchText(QString(ANewChar));
    if (Dialogs().ExecModal(&dlg) == mrOk) {
        Register = dlg.Register();
        Condition = dlg.Condition();
        SearchText = dlg.SearchText();
        if (!RunFind(true, &dlg))
            Dialogs().ShowMessage(QStringLiteral("Не найдено: ") + SearchText);
    }
    SaveSearch(&dlg);
}

void TKvBrainLocateManager::FindAgain()
{
    if (!FBrainGrid)
        return;
    TfrmLocateDlg dlg(FBrainGrid);
    LoadSearch(&dlg);
    if (dlg.SearchText().isEmpty()) {
        Find(false, QChar());
        return;
    }
    SearchText = dlg.SearchText();
    if (!RunFind(false, &dlg))
        Dialogs().ShowMessage(QStringLiteral("Не найдено: ") + SearchText);
}

bool TKvBrainLocateManager::RunFind(bool AFirst, TfrmLocateDlg* ALocateDlg)
{
    if (!FBrainGrid)
        return false;
    if (ALocateDlg)
        SearchText = ALocateDlg->SearchText();
    TKvBrainStringGrid* grid = FBrainGrid->Grid();
    const int from = AFirst ? 1 : std::max(1, grid->Col() + 1);
    for (int c = from; c < grid->ColCount(); ++c) {
        if (Accept(grid->Cells(c, 0), SearchText)) {
            grid->SetCurrent(c, std::max(1, grid->Row()));
            return true;
        }
    }
    return false;
}

bool TKvBrainLocateManager::Accept(const QString& AFieldText, const QString& ASearchText)
{
    QString field = AFieldText;
    QString search = ASearchText;
    if (Register == 1) {
        field = field.toUpper();
        search = search.toUpper();
    }
    const int pos = field.indexOf(search);
    switch (Condition) {
    case 0:
        return pos >= 0;
    case 1:
        return pos == 0;
    case 2:
        // Ends with the value, wherever else it occurs too ("abab" ends with "ab").
        return pos >= 0 && field.endsWith(search);
    case 3:
        return field.trimmed() == search.trimmed();
    default:
        return false;
    }
}
