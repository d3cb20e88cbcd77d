#pragma once
// The working-period form: a preset of a reporting year or two free dates. The period's Execute,
// which shows it, is defined with it.
#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TKvComboEdit;
class TKvComPanel;
class TKvRangeDialog;

class TfrmRangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRangeDialog(QWidget* AParent = nullptr);

    QRadioButton* rbDefault = nullptr; // "Отчетный"
    QRadioButton* rbAny = nullptr;     // "Произвольный"
    QSpinBox* sedtYear = nullptr;
    QComboBox* cbxPeriod = nullptr;
    TKvComboEdit* cbeDateBegin = nullptr;
    TKvComboEdit* cbeDateEnd = nullptr;
    TKvComPanel* ComPanel = nullptr;

    void PrepareFrom(TKvRangeDialog* ARange);
    // Raises the framework's conversion error for a date text that is not a date.
    void ApplyTo(TKvRangeDialog* ARange);
    void RecalcPeriod();

private:
    void EnableControls();
    void YearChanged();
    TKvRangeDialog* FRange = nullptr;
    bool FPreparing = false;
};
