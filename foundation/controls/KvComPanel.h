#pragma once
// The bottom OK / Cancel / select-all button row of the dialogs and plug-in forms. Its buttons are
// its own; tests find them by their object names ("btnOk", "btnCancel", "btnAll").
#include "foundation/controls/KvControlTypes.h"

#include <QFrame>
#include <QPointer>

class QPushButton;

class TKvComPanel : public QFrame {
    Q_OBJECT
public:
    explicit TKvComPanel(QWidget* AOwner = nullptr);

    bool ShowBtnAll() const { return FShowBtnAll; }
    bool ShowBtnOk() const { return FShowBtnOk; }
    bool ShowBtnCancel() const { return FShowBtnCancel; }
    void SetShowBtnAll(bool AValue);
    void SetShowBtnOk(bool AValue);
    void SetShowBtnCancel(bool AValue);
    // The captions a dialog gives its buttons in place of "Ок" and "Выбрать все".
    void SetOkCaption(const QString& AValue);
    void SetAllCaption(const QString& AValue);
    // Whether Enter presses OK (it does unless a dialog wants Enter for its own editor).
    void SetOkDefault(bool AValue);
    // The width of the buttons at the right: a dialog is never narrower than that.
    int ButtonsWidth() const;
    // The row's room: its buttons' width and its own 37 pixels of height (the layouts and the
    // windows that size themselves by it count on the panel as it stands).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Click handlers; when a button has none and the panel sits on a dialog, the button closes
    // the dialog with its modal result.
    TNotifyEvent OnOkClick;
    TNotifyEvent OnCancelClick;
    TNotifyEvent OnAllClick;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TUi {
        QFrame* Bevel = nullptr;
        QPushButton* btnOk = nullptr;
        QPushButton* btnAll = nullptr;
        QPushButton* btnCancel = nullptr;
        QWidget* pnlBtn = nullptr;
    };
    void Click(QPushButton* AButton, const TNotifyEvent& AHandler, int AModalResult);
    void PlaceOk();
    // Watches the window the panel is on for Esc.
    void WatchWindow();
    bool FShowBtnAll = false;
    bool FShowBtnOk = true;
    bool FShowBtnCancel = true;
    TUi FUi;
    QPointer<QWidget> FWatched;
};
