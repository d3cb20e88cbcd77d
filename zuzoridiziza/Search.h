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

    // The text to search, as typed.
    QString SearchText() const;
    // The parts of the files to search in.
    bool InButtons() const;
    bool InTables() const;
    bool InFields() const;
    bool InSQL() const;
    bool InLinks() const;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    struct TUi {
        QLineEdit* edtText = nullptr;
        QCheckBox* chbButtons = nullptr;
        QCheckBox* chbTables = nullptr;
        QCheckBox* chbFields = nullptr;
        QCheckBox* chbSQL = nullptr;
        QCheckBox* chbLinks = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;
};
