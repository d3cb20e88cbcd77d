#pragma once
// IKvAdminHost: what the admin window (TAdminForm) needs of the window that owns it. The main
// window implements it; the admin window finds it as its owner and knows nothing else of it.
class QAction;
class QLabel;
class QObject;
class QString;
class TKvButtonsConfigItems;
class TKvEnvironment;
class TKvEnvironmentPanel;
class TKvMenuDataSet;
class TKvMetaScript;
class TKvStatusBarProgress;

class IKvAdminHost {
public:
    virtual ~IKvAdminHost() = default;

    // Admin mode: the data windows show their button editors while it is on.
    virtual bool AdminMode() const = 0;
    virtual void SetAdminMode(bool AValue) = 0;
    // The user's work is saved when the program closes, also without a question.
    virtual void SetSaveChanges(bool AValue) = 0;
    // The admin command; it stays checked while the admin window is open.
    virtual QAction* AdminAction() const = 0;

    // What the menu editor works on: the main menu, the environment, the configured scripts and
    // the button catalogue.
    virtual TKvMenuDataSet* MainMenu() const = 0;
    virtual TKvEnvironment* Environment() const = 0;
    virtual TKvMetaScript* MetaScript() const = 0;
    virtual TKvButtonsConfigItems* GetButtonsConfigSwitchesList() = 0;
    virtual TKvButtonsConfigItems* GetButtonsConfigProceduresList() = 0;
    // The window picker of a menu row: true with the chosen window code.
    virtual bool ChooseWindowCode(QObject* ASender, int& ACode, const QString& AMethod) = 0;

    // The info panel, saved when the admin window closes, and its admin mode.
    virtual TKvEnvironmentPanel* EnvPanel() const = 0;
    virtual void SetInfoPanelAdminMode(bool AValue) = 0;

    // The status bar: its panel AIndex (null when there is none) and its progress.
    virtual QLabel* StatusPanel(int AIndex) const = 0;
    virtual TKvStatusBarProgress* StatusBar() const = 0;
};
