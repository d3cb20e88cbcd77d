#pragma once
// TDBGridLink couples a table view's current row with the data set's cursor.
//
// A click (a new current row in the view) moves the cursor, which posts the row being left; when
// that fails the error is shown and the view returns to the cursor's row. A cursor move selects
// the row. Ins inserts, Esc cancels.
#include <QObject>
#include <QPointer>

#include <QAbstractItemView>
#include "framework/ui/DBGridModel.h"

class TDBGridLink : public QObject {
    Q_OBJECT
public:
    TDBGridLink(QAbstractItemView* view, TDBGridModel* model);
    ~TDBGridLink() override;

    QAbstractItemView* View() const { return FView; }
    TDBGridModel* Model() const { return FModel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ViewRowChanged(int row);
    void CursorMoved(int row);

    QPointer<QAbstractItemView> FView;
    QPointer<TDBGridModel> FModel;
    bool FSyncing = false;
};
