#include "rurad/KvCommandGrid.h"

#include "framework/ui/DBGridLink.h"
#include "framework/ui/DBGridModel.h"

#include <QLayout>
#include <QTableView>

namespace {
TKvCommandGridMaker& Maker()
{
    static TKvCommandGridMaker maker;
    return maker;
}
} // namespace

void KvSetCommandGridMaker(TKvCommandGridMaker AMaker)
{
    Maker() = std::move(AMaker);
}

bool KvHasCommandGridMaker()
{
    return bool(Maker());
}

TKvContainer* KvMakeCommandGrid(QWidget* AParent, TDataSource* ASource)
{
    if (Maker())
        if (TKvContainer* grid = Maker()(AParent, ASource))
            return grid;
    return new TKvPlainCommandGrid(AParent, ASource);
}

QTableView* KvCommandGridView(TKvContainer* AGrid)
{
    if (auto* plain = qobject_cast<TKvPlainCommandGrid*>(AGrid))
        return plain->View();
    return AGrid ? AGrid->findChild<QTableView*>() : nullptr;
}

TKvPlainCommandGrid::TKvPlainCommandGrid(QWidget* AParent, TDataSource* ASource) : TKvContainer(AParent)
{
    // The container ends with a stretch: the table takes its place.
    QLayout* lay = layout();
    if (lay->count() > 0)
        delete lay->takeAt(lay->count() - 1);
    FModel = new TDBGridModel(this);
    FModel->SetDataSource(ASource);
    FView = new QTableView(this);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setModel(FModel);
    new TDBGridLink(FView, FModel);
    FView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowPopupMenu(FView->viewport()->mapToGlobal(p)); });
    connect(FView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { TriggerDefaultAction(); });
    lay->addWidget(FView);
    static_cast<QBoxLayout*>(lay)->setStretchFactor(FView, 1);
}
