#pragma once
// The bottom OK / Cancel / select-all button row of the dialogs and plug-in forms.
#include "foundation/controls/KvControlTypes.h"

#include <QFrame>

class QPushButton;

class TKvComPanel : public QFrame {
    Q_OBJECT
public:
    explicit TKvComPanel(QWidget* AOwner = nullptr);

    QFrame* Bevel = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnAll = nullptr;
    QPushButton* btnCancel = nullptr;
    QWidget* pnlBtn = nullptr;

    bool ShowBtnAll() const { return FShowBtnAll; }
    bool ShowBtnOk() const { return FShowBtnOk; }
    bool ShowBtnCancel() const { return FShowBtnCancel; }
    void SetShowBtnAll(bool AValue);
    void SetShowBtnOk(bool AValue);
    void SetShowBtnCancel(bool AValue);

    // Click handlers; when a button has none and the panel sits on a dialog, the button closes
    // the dialog with its modal result.
    TNotifyEvent OnOkClick;
    TNotifyEvent OnCancelClick;
    TNotifyEvent OnAllClick;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Click(QPushButton* AButton, const TNotifyEvent& AHandler, int AModalResult);
    void PlaceOk();
    bool FShowBtnAll = false;
    bool FShowBtnOk = true;
    bool FShowBtnCancel = true;
};
