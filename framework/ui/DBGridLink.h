#pragma once
// TDBGridLink couples a table view's current row with the data set's cursor.
//
// A click (a new current row in the view) moves the cursor, which posts the row being left; when
// that fails the error is shown and the view returns to the cursor's row. A cursor move selects
// the row. Before the cursor leaves a row, and before the row is posted, text typed into its open
// cell editor is written into it. Ins inserts, Esc cancels.
#include <QObject>
#include <QPointer>

#include <QAbstractItemView>
#include "framework/ui/DBGridModel.h"

#include <memory>

class TDataLink;

class TDBGridLink : public QObject {
    Q_OBJECT
public:
    TDBGridLink(QAbstractItemView* view, TDBGridModel* model);
    ~TDBGridLink() override;

    // Null once the view or the model is gone or being destroyed.
    QAbstractItemView* View() const { return qobject_cast<QAbstractItemView*>(FView.data()); }
    TDBGridModel* Model() const { return qobject_cast<TDBGridModel*>(FModel.data()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ViewRowChanged(int row);
    void CursorMoved(int row);
    // Text typed into an open cell editor goes into its row before the cursor leaves the row.
    void CommitOpenEditor();

    // Held by their bases: while the view or the model is being destroyed it is no longer what it
    // was, and a look at it (an event on its way out) must not cast it to its former type.
    QPointer<QWidget> FView;
    QPointer<QObject> FModel;
    bool FSyncing = false;
    bool FCommitting = false;
    std::unique_ptr<TDataLink> FBeforeMove;
};
