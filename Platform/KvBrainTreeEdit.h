#pragma once
// The planning settings dialog: the three dimensions (value and code field), the quantity and
// day-type fields, working days per week, the rounding of totals and the report's page settings.
#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TKvBrainTree;
class TKvComPanel;
class TKvIniFile;
class TKvStringGrid;

class TfrmBrainTreeEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBrainTreeEdit(TKvBrainTree* ATree, QWidget* AParent = nullptr);
    ~TfrmBrainTreeEdit() override;

    // Fills the controls from the tree.
    void PrepareDialog();
    // Puts the controls back into the tree (the OK step).
    void ApplyToTree();

    void ShowFields();    // "Показать поля"
    void PutField();      // "Проставить поле"
    void RowUp();         // "Строку вверх"
    void RowDown();       // "Строку вниз"
    void SetRoundTotals(bool AChecked);
    // "Настроить  отчет": the report's page settings in the RTF settings form, reaching the tree's
    // report with this dialog's OK only.
    void EditReport();

private:
    // The dialog's widgets and actions, as the constructor lays them out.
    struct TUi {
        QListWidget* lstFields = nullptr;
        TKvStringGrid* grdDimensions = nullptr;
        QComboBox* cbxDayType = nullptr;
        QComboBox* cbxFact = nullptr;
        QLineEdit* edtDaysPerWeek = nullptr;
        QPushButton* btnReport = nullptr;
        QCheckBox* chkRound = nullptr;
        QLineEdit* edtPrecision = nullptr;
        TKvComPanel* pnlButtons = nullptr;
        QAction* actShowFields = nullptr;
        QAction* actPutField = nullptr;
        QAction* actRowUp = nullptr;
        QAction* actRowDown = nullptr;
    };
    TUi FUi;

    TKvBrainTree* FTree;
    QString FRememberedPrecision;
    // The report settings the settings form confirmed since the dialog was prepared.
    std::unique_ptr<TKvIniFile> FReport;
};
