#pragma once
// TfrmCubeSelectDimList: the drop-down value list of a dimension bar. A borderless window with a
// check list of the dimension's values and a tool bar (select all, clear all, invert, apply,
// cancel). Apply, cancel and losing the activation all hand the list back to its bar (the finish
// call the bar sets), which reads ModalResult.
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
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Finish(TModalResult result);
    bool HandleKey(QKeyEvent* e);

    std::function<void()> FOnFinish;
    QListWidget* FList;
    QToolButton* FOk;
    QToolButton* FCancel;
    TCubeResizer* FSizer = nullptr;
    int FIndex = -1;
    TModalResult FModalResult = mrCancel;
    bool FClosing = false;
};
