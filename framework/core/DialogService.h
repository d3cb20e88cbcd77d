#pragma once
// Every message box, input and file dialog and every modal form goes through Dialogs(): programs
// install the Qt implementation (framework/ui), tests a scripted one (TTestDialogService).
#include "framework/core/Graphics.h"

#include <QFlags>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// The VCL modal results.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
};

enum TMsgDlgBtn {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbClose = 0x400,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// What a dialog call was, for recorders.
enum TDialogKind { dkMessage, dkInput, dkOpenFile, dkSaveFile, dkFolder, dkColor, dkFont, dkModal };

class TDialogService {
public:
    virtual ~TDialogService() = default;

    // A message box; the "~" markers of a reason are dropped from the text (only the error window
    // reads them), so every message shows the reason as plain words.
    TModalResult MessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons, TMsgDlgType type);
    // The error window: caption, the message and the context lines under "Подробности".
    virtual void ShowError(const QString& caption, const QString& message, const QStringList& context) = 0;
    // false when cancelled; value holds the default on entry.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // filter in Delphi form ("Текст (*.txt)|*.txt|Все файлы|*.*"); the chosen path, empty when cancelled.
    virtual QString OpenFileName(const QString& filter, const QString& folder, const QString& defaultExt,
                                 const QString& caption = QString()) = 0;
    virtual QString SaveFileName(const QString& filter, const QString& folder, const QString& defaultExt,
                                 const QString& fileName = QString(), const QString& caption = QString()) = 0;
    // The save dialog for a caller that asks its own question before it writes over a file that
    // is there: the dialog itself does not ask, so that the user is asked once. Without a dialog
    // of its own kind a service shows its plain save dialog.
    virtual QString SaveFileNameAskedByCaller(const QString& filter, const QString& folder, const QString& defaultExt,
                                              const QString& fileName = QString(), const QString& caption = QString())
    {
        return SaveFileName(filter, folder, defaultExt, fileName, caption);
    }
    virtual QString SelectFolder(const QString& caption, const QString& folder) = 0;
    // false when cancelled.
    virtual bool ChooseColor(TColor& color) = 0;
    virtual bool ChooseFont(TFont& font) = 0;
    // Shows the form modally; its result (mrOk, mrCancel, ...).
    virtual int ExecModal(QDialog* dialog) = 0;

    // Conveniences over MessageBox.
    void ShowMessage(const QString& text);
    bool YesNo(const QString& text, const QString& caption = QString());
    TModalResult YesNoCancel(const QString& text, const QString& caption = QString());
    void Warning(const QString& text);

protected:
    // The message box itself, the text already without markers.
    virtual TModalResult DoMessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                                      TMsgDlgType type) = 0;
};

// The installed service; with none installed, a silent one that cancels everything (and logs).
TDialogService& Dialogs();
void SetDialogs(TDialogService* service); // nullptr: back to the silent one; the caller keeps ownership
TDialogService* InstalledDialogs();

// "Текст (*.txt)|*.txt|Все файлы|*.*" -> "Текст (*.txt);;Все файлы (*)" (Qt's form); "*.*" becomes "*".
QString KvConvertFilter(const QString& delphiFilter);
