#pragma once
// TAdminForm: the MDI window of admin mode (code 999999999, caption "Администрирование"). It holds
// the menu editor and an audit recorder. Showing it puts the main window into admin mode (the data
// windows then show their button editors) and sets the save-changes flag for the rest of the run;
// closing it saves the edited environment variables, configured scripts and info-panel layout, asks
// about the menu and ends admin mode, unless the administrator cancels.
#include "Platform/KvWindow.h"

class TKvMenuConfig;
class TKvSpyLog;
class IKvAdminHost;

inline constexpr int KvAdminWindowId = 999999999;
inline const QString KvAdminWindowCaption = QStringLiteral("Администрирование");

class TAdminForm : public TKvWindow {
    Q_OBJECT
public:
    TAdminForm(QObject* AOwner, int AId = KvAdminWindowId);
    ~TAdminForm() override;

    TKvMenuConfig* KvMenuConfig1 = nullptr;
    TKvSpyLog* KvSpyLog = nullptr;

    // Binds the menu editor to the main window and switches admin mode on.
    void FormShow();
    // The close steps of a window freed without having closed (a picture of the form only while
    // it is whole); nothing when admin mode has ended already.
    void FormDestroy(bool AImage);
    void KvMenuConfig1StartFormMenu(QObject* Sender);
    void KvMenuConfig1EndFormMenu(QObject* Sender);

    // At the program's end: "Сохранить изменения в меню?" asked before anything closes; "Отмена"
    // keeps the program open.
    bool AskToKeepWork() override;
    QStringList DropUnsavedWork() override;

protected:
    void WindowShown() override;
    void WindowHidden() override;
    void FormClose(TCloseAction& Action) override;

private:
    // The window that owns this one (the main window); null when there is none.
    IKvAdminHost* MainWindow() const;
    // The close steps; Action comes in as caFree and leaves as caNone when the administrator
    // cancelled the question about the menu.
    void CloseSteps(TCloseAction& Action, bool AImage);
    // Every close attempt, also one that is cancelled, is recorded in the audit ("Сохранить
    // настройки меню"), with a picture of the form while it is whole (AImage).
    void RecordCloseAttempt(bool AImage);

    bool FShown = false;
    bool FClosed = false; // its close steps ended admin mode
    // The menu edits were answered "Нет" (or dropped) at the program's end: not asked again.
    bool FMenuDropped = false;
};
