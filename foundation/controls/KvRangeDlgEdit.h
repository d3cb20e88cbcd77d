#pragma once
// The working-period form: a preset of a reporting year or two free dates, shown on a period by
// KvEditRange.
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

    void PrepareFrom(TKvRangeDialog* ARange);
    // Raises the framework's conversion error for a date text that is not a date.
    void ApplyTo(TKvRangeDialog* ARange);
    void RecalcPeriod();

private:
    struct TUi {
        QRadioButton* rbDefault = nullptr; // "Отчетный"
        QRadioButton* rbAny = nullptr;     // "Произвольный"
        QSpinBox* sedtYear = nullptr;
        QComboBox* cbxPeriod = nullptr;
        TKvComboEdit* cbeDateBegin = nullptr;
        TKvComboEdit* cbeDateEnd = nullptr;
        TKvComPanel* ComPanel = nullptr;
    };
    void EnableControls();
    void YearChanged();
    TUi FUi;
    TKvRangeDialog* FRange = nullptr;
    bool FPreparing = false;
};

// Shows the period form on the period, captioned with the period's caption; true when it was
// confirmed and taken over.
bool KvEditRange(TKvRangeDialog& ARange);
