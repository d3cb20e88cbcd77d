#pragma once
// The period dialog "Загрузка файлов в БД": all day files or those of a period.
#include "framework/text/FormatSettings.h"

#include <QDialog>

class QRadioButton;
class TKvComboEdit;
class TKvComPanel;

class TfrmShadowLoad : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShadowLoad(QWidget* AParent = nullptr);

    bool AllFiles() const;
    // The period's dates; EConvertError for a text that is not a date.
    TDateTime DateBegin() const;
    TDateTime DateEnd() const;

private:
    struct TUi {
        QRadioButton* rbAll = nullptr;
        QRadioButton* rbPeriod = nullptr;
        TKvComboEdit* cbeDateBegin = nullptr;
        TKvComboEdit* cbeDateEnd = nullptr;
        TKvComPanel* ComPanel = nullptr;
    };
    void EnableDates();
    TUi FUi;
};
