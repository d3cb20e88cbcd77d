#pragma once
// TfrmCubeSelectDimList: the drop-down value list of a dimension bar. A borderless pop-up with a
// check list of the dimension's values and a tool bar (select all, clear all, invert, apply,
// cancel). Apply, cancel and a press outside the list all hand the list back to its bar (the
// finish call the bar sets), which reads ModalResult. The press outside that closes the list
// reaches what it was made on afterwards, except when it is made on the list's own filter button:
// that press only closes the list (the pop-up sees it first, so the order of the events decides).
#include "framework/core/DialogService.h"

#include <QWidget>

#include <functional>

class QListWidget;
class QToolButton;
class TCubeResizer;

class TfrmCubeSelectDimList : public QWidget {
    Q_OBJECT
public:
    // AOwner: the bar that opens the list.
    explicit TfrmCubeSelectDimList(QWidget* AOwner);

    // What the bar does when the list is done (it reads ModalResult and hides the list); without
    // one the list only hides.
    void SetOnFinish(std::function<void()> AOnFinish) { FOnFinish = std::move(AOnFinish); }
    // Tells whether a press at a screen point outside the list is on the button that opened it.
    void SetIsOwnButton(std::function<bool(const QPoint&)> AIsOwnButton) { FIsOwnButton = std::move(AIsOwnButton); }
    // Closes the list with that result, as its buttons do.
    void Finish(TModalResult result);

    int Index() const { return FIndex; }
    void SetIndex(int v) { FIndex = v; }
    QListWidget* clbDimensions() const { return FList; }
    QToolButton* btnOk() const { return FOk; }
    QToolButton* btnCancel() const { return FCancel; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult v) { FModalResult = v; }

    void SetValues(const QStringList& values);
    void SetChecked(int i, bool v);
    bool Checked(int i) const;
    int Count() const;
    // The ticked values in list order.
    QStringList CheckedValues() const;

    void actSelectAll();
    void actClearAll();
    void actInversion();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool HandleKey(QKeyEvent* e);

    std::function<void()> FOnFinish;
    std::function<bool(const QPoint&)> FIsOwnButton;
    QListWidget* FList;
    QToolButton* FOk;
    QToolButton* FCancel;
    TCubeResizer* FSizer = nullptr;
    int FIndex = -1;
    TModalResult FModalResult = mrCancel;
    bool FClosing = false;
};
