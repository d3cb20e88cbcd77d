#include "framework/ui/DBGridLink.h"
#include "framework/db/DataSource.h"
#include "framework/ui/DBGridModel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace {
// Told by the data set before its cursor moves (and before it posts or closes), and when it
// asks its controls for what they hold before it posts a row being edited.
class TBeforeMoveLink : public TDataLink {
public:
    std::function<void()> OnBeforeMove;

protected:
    void CheckBrowseMode() override
    {
        if (OnBeforeMove)
            OnBeforeMove();
    }
    void UpdateData() override
    {
        if (OnBeforeMove)
            OnBeforeMove();
    }
};
} // namespace

TDBGridLink::TDBGridLink(QAbstractItemView* view, TDBGridModel* model)
    : QObject(view), FView(view), FModel(model)
{
    auto* beforeMove = new TBeforeMoveLink;
    beforeMove->OnBeforeMove = [this] { CommitOpenEditor(); };
    beforeMove->SetDataSource(model->DataSource());
    FBeforeMove.reset(beforeMove);
    if (view->model() != model)
        view->setModel(model);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid())
                    ViewRowChanged(current.row());
            });
    connect(model, &TDBGridModel::CursorMoved, this, &TDBGridLink::CursorMoved);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (TDBGridModel* m = Model()) {
            FBeforeMove->SetDataSource(m->DataSource());
            CursorMoved(m->CursorRow());
        }
    });
    view->installEventFilter(this);
    CursorMoved(model->CursorRow());
}

TDBGridLink::~TDBGridLink() = default;

void TDBGridLink::CommitOpenEditor()
{
    QAbstractItemView* view = View();
    if (FCommitting || !view)
        return;
    FCommitting = true;
    // The editors are the viewport's own children; one whose text is the cell's own writes
    // nothing (TDBGridModel::setData).
    for (QWidget* editor : view->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    FCommitting = false;
}

void TDBGridLink::ViewRowChanged(int row)
{
    TDBGridModel* model = Model();
    if (FSyncing || !model)
        return;
    TDataSet* ds = model->DataSet();
    if (!ds || row == ds->CurrentRow())
        return;
    try {
        ds->MoveBy(row - ds->CurrentRow());
    } catch (const std::exception& e) {
        HandleDataLinkError(e);
    }
    if ((model = Model()) && model->CursorRow() != row)
        CursorMoved(model->CursorRow()); // the view returns to the cursor's row
}

void TDBGridLink::CursorMoved(int row)
{
    QAbstractItemView* view = View();
    TDBGridModel* model = Model();
    if (!view || !model || row < 0 || row >= model->rowCount())
        return;
    const QModelIndex current = view->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    FSyncing = true;
    const int column = current.isValid() ? current.column() : 0;
    // Selected as a click selects: the whole row in a view of rows, else the one cell, so that the
    // other cells of the row keep the colours the grid gives them.
    QItemSelectionModel::SelectionFlags select = QItemSelectionModel::ClearAndSelect;
    if (view->selectionBehavior() == QAbstractItemView::SelectRows)
        select |= QItemSelectionModel::Rows;
    view->selectionModel()->setCurrentIndex(model->index(row, std::max(0, column)), select);
    FSyncing = false;
}

bool TDBGridLink::eventFilter(QObject* watched, QEvent* event)
{
    TDBGridModel* model = event->type() == QEvent::KeyPress && watched == FView ? Model() : nullptr;
    if (model) {
        auto* key = static_cast<QKeyEvent*>(event);
        TDataSet* ds = model->DataSet();
        if (ds) { // editors get their own keys; these reach the view only outside an edit
            try {
                if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier && !model->ReadOnly()
                    && ds->CanModify()) {
                    ds->Insert();
                    return true;
                }
                if (key->key() == Qt::Key_Escape && (ds->State() == dsEdit || ds->State() == dsInsert)) {
                    ds->Cancel();
                    return true;
                }
            } catch (const std::exception& e) {
                HandleDataLinkError(e);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
