#pragma once
// TfrmSearch: the search dialog of the documentation program: the text and the parts of the
// window parameter files to search. Made once and kept, so the last search's options stay.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class TKvComPanel;

class TfrmSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearch(QWidget* AParent = nullptr);
    QLineEdit* edtText = nullptr;
    QCheckBox* chbButtons = nullptr;
    QCheckBox* chbTables = nullptr;
    QCheckBox* chbFields = nullptr;
    QCheckBox* chbSQL = nullptr;
    QCheckBox* chbLinks = nullptr;
    TKvComPanel* KvComPanel1 = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
};
