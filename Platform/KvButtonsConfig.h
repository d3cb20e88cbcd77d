#pragma once
// TKvButtonsConfig: the admin-mode editor of the buttons of one data window. It shows the commands
// of the window's component as a flat list; the administrator adds buttons and delimiters, takes
// them from the standard sets, deletes, orders, copies, cuts and pastes them, sets the hot key,
// picture, type and procedure of each from the button catalogue, writes a description, opens the
// set-up of a button's procedure and the editors of the window's parts, and grants roles.
// "Применить" rebuilds the component's commands from the list.
#include "Platform/KvToolsConfig.h"
#include "foundation/KvConst.h"
#include "foundation/controls/KvContainer.h"

#include <QIcon>
#include <functional>
#include <map>
#include <memory>

class QToolButton;
class TKvButtonsConfigItems;
class TKvComboEdit;

// The data of one node of the editor; the node's text is the caption.
struct TKvButtonDescription {
    int Code = 0;
    QString RunProcedure;
    QString Switch;
    QString PictureName;
    QString Shortcut;
    QString Description;
    QString Parameters;
};

// The window's answer to a set-up request: true when it handled it.
using TRunMethod = std::function<bool(TKvContainer* AEditedComponent, const QString& AComponentName,
                                      const QString& AMethodName, int AButtonID)>;


class TKvButtonsConfig : public TKvToolsConfig {
    Q_OBJECT
public:
    explicit TKvButtonsConfig(QWidget* AOwner = nullptr);
    ~TKvButtonsConfig() override;

    TKvContainer* KvComponent() const { return FKvComponent; }
    bool WindowHasTimer(const QString& ANickName) const;
    void SetKvComponent(TKvContainer* AValue) { FKvComponent = AValue; }
    QString ComponentClass() const;
    QWidget* ParentForm = nullptr;
    TNotifyEvent ButtonProcedure;
    // The window's own drop-down commands (the named filters of a grid, a chart's types, a cube's
    // layouts): answers true with the items, and the handler when it has its own, of a procedure.
    // "Применить" builds them as the window does when it opens; the editor's own lists serve the
    // procedures the window does not answer.
    std::function<bool(const QString& AProcName, QString& AItems, TNotifyEvent& AProcedure)> DropDownRow;
    int DropDownChecked = 0;
    TRunMethod ParentRunMethod;
    QString IniFile;
    TKvGrantButtonRolesEvent OnGrantButtonRole;
    TKvGrantWindowRolesEvent OnGrantWindowRole;
    int CodeWindow = 0;
    QString WindowCaption;

    TKvButtonsConfigItems* KvButtonsConfigSwitchesList() const { return FSwitches; }
    void SetKvButtonsConfigSwitchesList(TKvButtonsConfigItems* AValue) { FSwitches = AValue; }
    TKvButtonsConfigItems* KvButtonsConfigProceduresList() const { return FProcedures; }
    void SetKvButtonsConfigProceduresList(TKvButtonsConfigItems* AValue) { FProcedures = AValue; }
    TKvButtonsConfigItems* KvButtonsConfigComponentsList() const { return FComponents; }
    void SetKvButtonsConfigComponentsList(TKvButtonsConfigItems* AValue) { FComponents = AValue; }

    // The standard sets of the component's class ("group=transfer string" lines).
    const QStringList& StandardButtons() const { return FStandardButtons; }
    void SetStandardButtons(const QStringList& AValue) { FStandardButtons = AValue; }
    const QString& StandardFileName() const { return FIniFilePath; }
    const QString& StandardSection() const { return FSectionName; }
    // Reads "STANDARD_BUTTONS_" + the component's class from the section of the file.
    void LoadFromFile(const QString& AFileName, const QString& ASectionName);

    void SetActive(bool AValue) override;
    void SetChanged(bool AValue) override;
    void MakeWarning(const QString& AWarningText) override;

    // The component's commands from the first standard group (the tree stays as it is).
    void BuildStandardButtons();
    // "Применить": the component's commands from the tree.
    void ApplyButtons();
    // An edit the component does not have yet: the buttons as the tree holds them (a name still
    // being typed in place included) differ from the ones last loaded into it or applied. What sets
    // Changed without touching a button (a set-up dialog left, a set of none added, the tree's
    // width) is no such edit: the window's close asks about this one only.
    bool HasUnappliedEdit();
    void BuildButtons(const QList<QPair<QString, const TKvButtonDescription*>>& AButtonsList);
    // Inserts transfer strings (one a line) as new buttons after the selection.
    void InsertButtons(const QString& AButtonsStrings);
    static TKvButton ExtractButton(const QString& AButtonString);
    // The transfer string of the selected node as the option fields show it.
    QString SelectedTransferString() const;

    // The commands.
    void ExecuteAddButton();
    void ExecuteAddStandardButtons();
    void ExecuteAddDelimiter();
    void ExecuteDeleteButton();
    void ExecuteDeleteAllButtons();
    void ExecuteCopyToClipboard();
    void ExecutePasteFromClipboard();
    void ExecuteCutToClipboard();
    void ExecuteEditButtonCaption();
    void ExecuteEditButtonDescription();
    void ExecuteFunctionConfig();
    void ExecuteConfigComponent();
    void ExecuteSetWindowRoles();
    void ExecuteSetButtonRoles();
    // The option fields' choosers.
    void ChooseProcedure();
    void ChooseSwitch();
    void ChooseShortCut();
    void ChoosePicture();
    // A component editor of the drop-down list (its entry's position in the components list).
    void OnEditComponentCall(int ATag);
    // The set-up of a library procedure (library "." procedure).
    void RunConfig(const QString& AButtonProcedure, const QString& AButtonID);

    // The node's data (null for none).
    TKvButtonDescription* Description(QTreeWidgetItem* ANode) const;
    // The entries of "Настроить компонент" (the drop-down list).
    QMenu* ComponentsMenu() const { return FComponentsMenu; }
    QAction* ComponentsItem() const { return FComponentsItem; }

    TKvComboEdit* FOptionProcedure = nullptr;
    TKvComboEdit* FOptionSwitch = nullptr;
    TKvComboEdit* FOptionShortCut = nullptr;
    TKvComboEdit* FOptionPicture = nullptr;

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
    void PrepareEditComponentList();
    QTreeWidgetItem* AddNodeAfterSelection(const QString& AText);
    // The node's picture: the store's by the command's picture name; without one there, the picture
    // the tool bar shows (AShown), or the icon theme's of the command's procedure.
    void SetNodePicture(QTreeWidgetItem* ANode, const QString& APictureName, const QIcon& AShown = QIcon());
    bool DeleteSelectedWithQuestion();
    void EnableForSelection(QTreeWidgetItem* ANode);
    // The buttons of the tree in order, each with everything applying gives the component.
    QString ButtonsImage() const;

    QAction* FActionEditName = nullptr;
    QAction* FActionEditDescription = nullptr;
    QAction* FActionRunFuncConfig = nullptr;
    QAction* FActionSave = nullptr;
    QAction* FActionGrantWindowRoles = nullptr;
    QAction* FActionGrantButtonRoles = nullptr;
    QAction* FActionEditComponent = nullptr;
    QToolButton* FComponentsToolButton = nullptr;
    QAction* FComponentsItem = nullptr;
    QMenu* FComponentsMenu = nullptr;
    TKvButtonsConfigItems* FSwitches = nullptr;
    TKvButtonsConfigItems* FProcedures = nullptr;
    TKvButtonsConfigItems* FComponents = nullptr;
    QString FIniFilePath;
    QString FSectionName;
    TKvContainer* FKvComponent = nullptr;
    QStringList FStandardButtons;
    std::map<QTreeWidgetItem*, std::unique_ptr<TKvButtonDescription>> FDescriptions;
    // ButtonsImage as last loaded or applied.
    QString FAppliedImage;
};
