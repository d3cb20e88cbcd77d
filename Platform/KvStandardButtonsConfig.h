#pragma once
// TStandardButtonsConfigForm: the editor of the standard button sets of one component class
// ("standard_buttons.ini", section "BUTTONSCONFIG_SECTION", list "STANDARD_BUTTONS_" + class).
// Groups at the top of the tree, buttons under them; each button is a line "group=transfer
// string". The dialog saves the sets and returns the buttons the administrator chose.
#include <QDialog>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

class QAction;
class QPushButton;
class QToolBar;
class TKvBitmapsBin;
class TKvButtonsConfigItems;
class TKvComboEdit;
class TKvContainer;

// The tree of the sets: routes drags inside it to the form.
class TKvStandardTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TKvStandardTree(QWidget* AParent);
    std::function<bool(QTreeWidgetItem*)> CanDrop;
    std::function<void(QTreeWidgetItem*)> Drop;

protected:
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
};

class TStandardButtonsConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TStandardButtonsConfigForm(QWidget* AOwner = nullptr);
    ~TStandardButtonsConfigForm() override;

    void SetStandardList(const QStringList& AList) { FStandardList = AList; }
    void GetStandardList(QStringList& AList) const { AList = FStandardList; }
    const QStringList& StandardList() const { return FStandardList; }
    TKvContainer* KvComponent() const { return FKvComponent; }
    void SetKvComponent(TKvContainer* AValue) { FKvComponent = AValue; }
    void SetBitmapsBin(TKvBitmapsBin* AValue);
    void SetKvButtonsConfigSwitchesList(TKvButtonsConfigItems* AValue) { FSwitches = AValue; }
    void SetKvButtonsConfigProceduresList(TKvButtonsConfigItems* AValue) { FProcedures = AValue; }

    // Shows the sets modally; true after OK with the chosen buttons' transfer strings in AButtons.
    // AListChanged tells whether the lines were saved.
    bool Run(const QString& AFileName, const QString& ASectionName, bool& AListChanged, QStringList& AButtons);

    // The commands.
    void ExecuteEdit();
    void ExecuteAddButton();
    void ExecuteAddGroup();
    void ExecuteAddDelimiter();
    void ExecuteDelete();
    void ExecuteCopy();
    void ExecutePaste();
    void ExecuteCut();
    // The choosers of the fields.
    void ChooseName();
    void ChooseType();
    void ChoosePicture();
    void ChooseProcedure();
    void ChooseShortCut();
    // Drags inside the tree.
    bool CanDropOn(QTreeWidgetItem* ATarget) const;
    void DropOn(QTreeWidgetItem* ATarget);
    // Writes the lines of the tree to the file and section given to Run.
    void SaveList();

    // The line position of a button node; -1 for a group.
    static int LineIndex(const QTreeWidgetItem* ANode);
    QTreeWidgetItem* SelectedNode() const { return FUi.TreeView->currentItem(); }
    QAction* Action(const QString& AName) const;

    void done(int AResult) override;

private:
    void ShowSets();
    void OnSelect(QTreeWidgetItem* ANode);
    void ClearFields();
    void RebuildLine();
    void MarkNode(QTreeWidgetItem* ANode);
    QString TransferString(const QTreeWidgetItem* AButton) const;
    QTreeWidgetItem* TargetGroup() const;
    QTreeWidgetItem* AddButtonNode(QTreeWidgetItem* AGroup, const QString& ALine);
    void RemoveButton(QTreeWidgetItem* AButton);
    void GroupRenamed(QTreeWidgetItem* AGroup);
    void ShowPicture(QTreeWidgetItem* ANode, const QString& APicture);
    QString ComponentClass() const;

    // The form's widgets, as the constructor lays them out.
    struct TUi {
        TKvStandardTree* TreeView = nullptr;
        QToolBar* ToolBar = nullptr;
        QWidget* OptionPanel = nullptr;
        TKvComboEdit* edtName = nullptr;
        TKvComboEdit* edtType = nullptr;
        TKvComboEdit* edtPicture = nullptr;
        TKvComboEdit* edtProcedure = nullptr;
        TKvComboEdit* edtHotKey = nullptr;
        QPushButton* btnOk = nullptr;
        QPushButton* btnCancel = nullptr;
    };
    TUi FUi;

    bool FStandardListChanged = false;
    bool FSavedInDialog = false; // OK (or "Да" on the close question) saved the sets
    TKvButtonsConfigItems* FSwitches = nullptr;
    TKvButtonsConfigItems* FProcedures = nullptr;
    QStringList FStandardList;
    QString FFileName;
    QString FSectionName;
    TKvBitmapsBin* FBitmapsBin = nullptr;
    TKvContainer* FKvComponent = nullptr;
    QList<QAction*> FActions;
};
