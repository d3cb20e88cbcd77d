#pragma once
// The settings dialog of the scanner import: format, separator, paths of the vendor's programs
// and files, the removable-drive search, and the mappings of the values file's columns to the
// window's fields and the scanner's parameter names.
#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTabWidget;
class TKvComPanel;
class TKvImportMove;

class TfrmImportMoveEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportMoveEditor(QWidget* AParent = nullptr);
    ~TfrmImportMoveEditor() override;

    void SetImportMove(const TKvImportMove* AImportMove);
    TKvImportMove* ImportMove() const { return FImportMove.get(); }
    // Shows the dialog; true on OK, whose settings are then in ImportMove() and written by Save.
    bool Execute();
    std::function<void(const TKvImportMove* AEdited)> Save;
    void UpdateSeparator();
    void actAddFieldExecute();
    void actDeleteFieldExecute();

private:
    void OkClick();
    // The dialog's fields into ImportMove().
    void Apply();

    // The dialog's widgets, as the constructor lays them out.
    struct TUi {
        QTabWidget* pgcTune = nullptr;
        QComboBox* cbxFormat = nullptr;
        QComboBox* cbxSeparator = nullptr;
        QLineEdit* edtSeparator = nullptr;
        QCheckBox* chkSearchRemovableDisk = nullptr;
        QLineEdit* edtFilePath = nullptr;
        QLineEdit* edtExeFile = nullptr;
        QLineEdit* edtExeFileInit = nullptr;
        QLineEdit* edtInitFilePath = nullptr;
        QTableWidget* grdComparison = nullptr;
        TKvComPanel* pnlOKCancel = nullptr;
    };
    TUi FUi;
    std::unique_ptr<TKvImportMove> FImportMove;
    bool FSaved = false;
};

// Shows the settings dialog on a copy of the import's settings; true when confirmed (the copy is
// then taken over). ASave writes the copy from the dialog's OK: a failure is told and the dialog
// stays open.
bool KvEditImportMove(TKvImportMove& AImportMove, const std::function<void(const TKvImportMove* AEdited)>& ASave = {});
