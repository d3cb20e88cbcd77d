#pragma once
// Qt fires neither of two actions with the same shortcut; the VCL fired the first. A form's
// dispatcher claims such keys at ShortcutOverride and triggers the first enabled action, in the
// order the actions were added (creation order).
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

class TShortcutDispatcher : public QObject {
    Q_OBJECT
public:
    explicit TShortcutDispatcher(QWidget* form);
    ~TShortcutDispatcher() override;

    void Add(QAction* action);
    // The first enabled action bound to the key; nullptr when one or no action has it (Qt's own
    // shortcut handling then applies).
    QAction* Claimed(const QKeySequence& key) const;
    // The form's one enabled action bound to the key when a widget holding the form has a command
    // on the same key too (an MDI child's "Close" on Ctrl+F4): Qt would fire neither, and the key
    // belongs to the form the user works in.
    QAction* OverHolder(const QKeySequence& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FForm;
    QList<QPointer<QAction>> FActions;
    int FSwallowKey = 0; // the key press that follows a claimed override
};
