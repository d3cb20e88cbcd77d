#pragma once
// The dialog service of the programs: Qt message boxes, input and file dialogs, modal forms.
// The only place that calls exec() on a dialog.
#include "framework/core/DialogService.h"
#include "framework/core/MessageDefault.h"

class TQtDialogService : public TDialogService, public TDefaultButtonMessages {
public:
    void ShowError(const QString& caption, const QString& message, const QStringList& context) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString OpenFileName(const QString& filter, const QString& folder, const QString& defaultExt,
                         const QString& caption) override;
    QString SaveFileName(const QString& filter, const QString& folder, const QString& defaultExt,
                         const QString& fileName, const QString& caption) override;
    QString SaveFileNameAskedByCaller(const QString& filter, const QString& folder, const QString& defaultExt,
                                      const QString& fileName, const QString& caption) override;
    QString SelectFolder(const QString& caption, const QString& folder) override;
    bool ChooseColor(TColor& color) override;
    bool ChooseFont(TFont& font) override;
    int ExecModal(QDialog* dialog) override;

protected:
    TModalResult DoMessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                              TMsgDlgType type) override;

public:
    TModalResult DoMessageBoxWithDefault(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                                         TMsgDlgType type, TMsgDlgBtn defaultButton) override;
};

// Installs one TQtDialogService for the process (idempotent).
void InstallQtDialogService();
