#pragma once
// TKvMenuConfig: the admin-mode editor of the configuration's main menu. It shows the menu table as
// a two-level tree (sections = the rows' groups, items = the rows) and lets the administrator add,
// rename, move and delete items, delimiters and sections, choose each item's procedure, switch,
// call parameters and window parameter file, copy window files, write descriptions, open an
// item's window, grant roles to it, and edit the environment variables and configured scripts.
// Saving writes the tree back into the menu table, its file ("menu.ini") and the main menu.
#include "Platform/KvToolsConfig.h"
#include "foundation/KvConst.h"
#include "framework/core/Events.h"

#include <map>
#include <memory>

class QLineEdit;
class TKvButtonsConfigItems;
class TKvComboEdit;
class TKvEnvironment;
class TKvMenuDataSet;
class TKvMetaScript;

// The data of an item node; section nodes carry none.
class TKvMenuItemDescription {
public:
    TKvMenuItemDescription(int ACode, const QString& ARunProcedure, const QString& ASwitch,
                           const QString& AParametersFile, const QString& ADescription, const QString& AParameters,
                           int AFileUsing)
        : Code(ACode), RunProcedure(ARunProcedure), Switch(ASwitch), ParametersFile(AParametersFile),
          Description(ADescription), Parameters(AParameters), FileUsing(AFileUsing)
    {
    }
    int Code = 0;
    QString RunProcedure;   // the row's "RunType"
    QString Switch;         // "Switches"
    QString ParametersFile; // "File": a name inside the configuration's "parameters" folder
    QString Description;    // "Description"
    QString Parameters;     // "Parameter"
    int FileUsing = 0;      // how many items name the same parameter file
};

class TKvMenuConfig : public TKvToolsConfig {
    Q_OBJECT
public:
    explicit TKvMenuConfig(QWidget* AOwner = nullptr);
    ~TKvMenuConfig() override;

    TKvMenuDataSet* MenuDataSet() const { return FMenuDataSet; }
    void SetMenuDataSet(TKvMenuDataSet* AValue) { FMenuDataSet = AValue; }
    TNotifyEvent StartFormMenu;
    TNotifyEvent EndFormMenu;
    TKvButtonsConfigItems* KvMenuConfigSwitchesList() const { return FSwitches; }
    void SetKvMenuConfigSwitchesList(TKvButtonsConfigItems* AValue) { FSwitches = AValue; }
    TKvButtonsConfigItems* KvMenuConfigProceduresList() const { return FProcedures; }
    void SetKvMenuConfigProceduresList(TKvButtonsConfigItems* AValue) { FProcedures = AValue; }
    TKvEnvironment* Environment() const { return FEnvironment; }
    void SetEnvironment(TKvEnvironment* AValue) { FEnvironment = AValue; }
    bool EnvironmentChanged() const { return FEnvironmentChanged; }
    void SetEnvironmentChanged(bool AValue) { FEnvironmentChanged = AValue; }
    TKvMetaScript* MetaScript() const { return FMetaScript; }
    void SetMetaScript(TKvMetaScript* AValue) { FMetaScript = AValue; }
    bool MetaScriptChanged() const { return FMetaScriptChanged; }
    void SetMetaScriptChanged(bool AValue) { FMetaScriptChanged = AValue; }
    // The folder of the window parameter files (the configuration folder + "parameters/").
    const QString& WindowParametersPath() const { return FWindowParametersPath; }
    void SetWindowParametersPath(const QString& AValue) { FWindowParametersPath = AValue; }
    TKvGrantWindowRolesEvent OnGrantWindowRole;
    TKvChooseMenuItem OnChooseMenuItem;

    // Switching on needs the picture store, the menu table and the two catalogue lists.
    void SetActive(bool AValue) override;
    // A blocked editor never becomes changed: it must not offer to write the menu.
    void SetChanged(bool AValue) override;
    // Changed by an edit of the menu itself, not only by the environment or script editors (whose
    // stores the admin window saves on its own).
    bool MenuChanged() const { return FMenuChanged; }
    // Writes the tree into the menu table and its file and rebuilds the main menu.
    void SaveChanges() override;
    // The tree's width as "TreePanelWidth" of the menu file's section "MAIN_MENU".
    void LoadSplitter();
    void SaveSplitter();
    int TreeWidth() const;

    static bool IsWindowMethod(const QString& AMethod);
    // The first node of the level (0 sections, 1 items) whose text is AItemName (without case).
    QTreeWidgetItem* FindItem(const QString& AItemName, int ALevel) const;
    QTreeWidgetItem* FindItemByCode(int ACode) const;
    // The smallest free "window_config_<n>.ini"; a leftover file of that name is deleted.
    QString GetNextParametersFile();
    void CalculateAllFileUsing();
    int CalculateFileUsing(const QString& AFileName) const;
    void ShowUsingFiles(const QString& AFileName);

    // The commands.
    void ExecuteEditName();
    void ExecuteEditDescription();
    void ExecuteAddItem();
    void ExecuteAddDelimiter();
    void ExecuteAddGroup();
    void ExecuteAddStandardMenu();
    void ExecuteDelete();
    void ExecuteRunProcedure();
    void ExecuteRunProcedureDesign();
    void ExecuteCopyFromMenuItem();
    void ExecuteCopyFromIni();
    void ExecuteEnvironment();
    void ExecuteMetaScript();
    void ExecuteGrantWindowRoles();
    // The option fields' buttons.
    void ChooseProcedure();
    void ChooseSwitch();
    void ChooseParameters();
    void ChooseParametersFile();
    void ChooseFileUsing();

    TKvMenuItemDescription* Description(QTreeWidgetItem* ANode) const;
    // The node's level: 0 for a section, 1 for an item.
    static int Level(const QTreeWidgetItem* ANode);

    TKvComboEdit* FOptionsProcedure = nullptr;
    TKvComboEdit* FOptionSwitch = nullptr;
    TKvComboEdit* FOptionParam = nullptr;
    TKvComboEdit* FOptionFile = nullptr;
    QLineEdit* FOptionCode = nullptr;
    TKvComboEdit* FFileUsing = nullptr;

    void MainTreeDblClick() override;
    void MainTreeDrawItem(QTreeWidgetItem* ANode, QStyleOptionViewItem& AOption) override;
    void MainTreeOnChange(QTreeWidgetItem* ANode) override;
    void MainTreeNodeAdded(QTreeWidgetItem* ANode) override;
    void MainDescriptionFieldDblClick() override;
    void MainTreeDeletion(QTreeWidgetItem* ANode) override;
    void ClearOptionsFields() override;

protected:
    void PrepareInterface() override;
    void PrepareTools() override;
    void PrepareActions() override;
    void PrepareMainImageList() override;
    void PrepareOptionPanel() override;
    void FillData() override;

private:
    // Where a new item goes: its section and position; false when nothing is selected.
    bool InsertItem(QTreeWidgetItem*& AParent, int& AIndex) const;
    QTreeWidgetItem* AddItemNode(QTreeWidgetItem* AParent, int AIndex, const QString& AText,
                                 std::unique_ptr<TKvMenuItemDescription> AData);
    void SetNodePicture(QTreeWidgetItem* ANode, const QString& ARunType);
    void ShowFileUsing(const TKvMenuItemDescription* AData);
    // The item nodes in tree order.
    QList<QTreeWidgetItem*> ItemNodes() const;
    QString ParametersFilePath(const QString& AFileName) const;
    // Copies a window file (and its ".report" companion) onto the selected item's file.
    void CopyWindowFile(const QString& ASourcePath, const TKvMenuItemDescription* ATarget);
    void RunSelected(bool ADesign);

    QString FWindowParametersPath;
    QAction* FActionEditName = nullptr;
    QAction* FActionEditDescription = nullptr;
    QAction* FActionRunProcedure = nullptr;
    QAction* FActionRunProcedureDesign = nullptr;
    QAction* FActionRunCopyFormIni = nullptr;
    QAction* FActionRunCopyFormMenuItem = nullptr;
    QAction* FActionSave = nullptr;
    QAction* FActionGrantWindowRoles = nullptr;
    TKvMenuDataSet* FMenuDataSet = nullptr;
    TKvButtonsConfigItems* FSwitches = nullptr;
    TKvButtonsConfigItems* FProcedures = nullptr;
    TKvEnvironment* FEnvironment = nullptr;
    bool FEnvironmentChanged = false;
    TKvMetaScript* FMetaScript = nullptr;
    bool FMetaScriptChanged = false;
    bool FMenuChanged = false;
    bool FStoreEdit = false;
    std::map<QTreeWidgetItem*, std::unique_ptr<TKvMenuItemDescription>> FDescriptions;
};
