#pragma once
// The settings dialog of the scanner import: format, separator, paths of the vendor's programs
// and files, the removable-drive search, and the mappings of the values file's columns to the
// window's fields and the scanner's parameter names. The import's EditComponent, which shows the
// dialog, is defined with it.
#include <QDialog>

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
    bool Execute();
    void UpdateSeparator();
    void actAddFieldExecute();
    void actDeleteFieldExecute();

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

private:
    std::unique_ptr<TKvImportMove> FImportMove;
};
