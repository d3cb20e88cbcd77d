#pragma once
// The administrator's editor of the environment's variables and actions. It works on a copy
// of the environment (TKvEnvironment::EditComponent) and can run variables and actions on it.
#include <QDialog>

class QAction;
class QTabWidget;
class QTableWidget;
class QToolBar;
class TKvEnvironment;

class TfrmKvEnvironmentEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKvEnvironmentEdit(QWidget* parent = nullptr);
    ~TfrmKvEnvironmentEdit() override;

    // The environment being edited (not owned).
    TKvEnvironment* Environment = nullptr;

    // Fills both grids from the environment.
    void Prepare();
    // Writes both grids back into the environment.
    void Apply();

    QTableWidget* VariableGrid() const { return FVarGrid; }
    QTableWidget* ActionGrid() const { return FActGrid; }
    QTabWidget* Pages() const { return FPages; }

    // Column order of the grids.
    enum TVarColumn { vcName, vcActionName, vcFieldName, vcValue, vcType, vcDefault, vcDetected, vcCount };
    enum TActColumn { acName, acType, acFieldNames, acFieldValues, acRemark, acValueList, acCount };

    // The kinds offered for "ACTTYPE": name "=" description, separated by ";".
    static QString ActionKindsText();

    // The commands (also reachable through their QActions, named "act" + the command).
    void VarUp();
    void VarDown();
    void VarAdd();
    void VarAddCopy();
    void VarDelete();
    void VarDeleteAll();
    void VarRead();
    void VarRun();
    void ActUp();
    void ActDown();
    void ActAdd();
    void ActValueList();
    void ActFill();
    void ActDelete();
    void ActDeleteAll();
    void ActRun();

    // The choice of the current action's kind among ActionKindsText() in the strings dialog (the
    // kind cell's "..." button, or Ctrl+Enter in that cell).
    void ChooseActionKind(int row);

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrepareChanges();
    void ApplyChanges();
    void FillVariableRow(int row, const QStringList& cells, bool detected);
    void FillActionRow(int row, const QStringList& cells, const QStringList& valueList);
    void RefreshActionPickList();
    void SelectRowByName(QTableWidget* grid, const QString& name);
    QAction* AddCommand(QToolBar* bar, QWidget* owner, const QString& objectName, const QString& caption,
                        const QString& hint, const QString& shortcut, void (TfrmKvEnvironmentEdit::*slot)());

    QTabWidget* FPages = nullptr;
    QTableWidget* FVarGrid = nullptr;
    QTableWidget* FActGrid = nullptr;
};
