#pragma once
// The OK / Cancel row at the bottom of the small choice dialogs.
#include <QWidget>

class QPushButton;
class QDialog;

class TKvDialogButtons : public QWidget {
    Q_OBJECT
public:
    // Adds itself to the bottom of the dialog's layout; OK accepts, Cancel rejects the dialog.
    explicit TKvDialogButtons(QDialog* dialog);

    QPushButton* btnOk;
    QPushButton* btnCancel;
    QWidget* LeftArea; // room on the left for a description or other controls
};
