#include "zuzoridiziza/Info.h"

#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurityAdapter.h"
#include "reports/KvDBGrid.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "framework/ui/DataText.h"
#include "framework/ui/TableFit.h"
#include "zuzoridiziza/DocUtils.h"
#include "zuzoridiziza/FitColumns.h"
#include "zuzoridiziza/MetaDataTree.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The fixed row and the fixed column of the roles grid: the grid's own headers, so that they stay
// in view while the cells scroll under them. The header row's texts run upwards, the header
// column's run across; both on the button colour.
class TRolesGridHeader : public QHeaderView {
public:
    explicit TRolesGridHeader(Qt::Orientation AOrientation, QWidget* AParent) : QHeaderView(AOrientation, AParent)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        // Readers of the window (its screenshots) measure the titles of the header row upwards.
        setProperty("textsUpwards", AOrientation == Qt::Horizontal);
        // The names of the users and roles: data, not our words.
        KvMarkDataText(this);
    }

protected:
    void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override
    {
        const QString text = model() ? model()->headerData(ALogicalIndex, orientation()).toString() : QString();
        APainter->save();
        APainter->fillRect(ARect, palette().button());
        APainter->setPen(palette().color(QPalette::Mid));
        APainter->drawLine(ARect.topRight(), ARect.bottomRight());
        APainter->drawLine(ARect.bottomLeft(), ARect.bottomRight());
        APainter->setPen(palette().color(QPalette::ButtonText));
        if (orientation() == Qt::Horizontal) {
            // The grid's own font (its size and script), in Arial, turned upwards.
            QFont font = parentWidget() ? parentWidget()->font() : this->font();
            font.setFamily(QStringLiteral("Arial"));
            APainter->setFont(font);
            const QFontMetrics metrics(font);
            const int x = ARect.left() + (ARect.width() - metrics.height()) / 2;
            const int y = ARect.top() + ARect.height() - (ARect.height() - metrics.horizontalAdvance(text)) / 2;
            APainter->setClipRect(ARect);
            APainter->translate(x + metrics.ascent(), y);
            APainter->rotate(-90);
            APainter->drawText(0, 0, text);
        } else {
            APainter->drawText(ARect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        APainter->restore();
    }
};

// A "+" cell shows a mark.
class TRolesGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        if (AIndex.data().toString() == QLatin1String("+")) {
            APainter->save();
            APainter->fillRect(AOption.rect, AOption.palette.base());
            APainter->setPen(QPen(Qt::darkGreen, 2));
            const QPoint o = AOption.rect.topLeft() + QPoint(2, 2);
            APainter->drawLine(o + QPoint(2, 8), o + QPoint(6, 12));
            APainter->drawLine(o + QPoint(6, 12), o + QPoint(14, 2));
            APainter->restore();
            return;
        }
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
    }
};
} // namespace

namespace {
// The window's client area, 825 x 519, within a smaller screen with the window manager's frame.
QSize OwnSize(QWidget* AWindow)
{
    QSize size(825, 519);
    if (const QScreen* shown = AWindow->screen() ? AWindow->screen() : QGuiApplication::primaryScreen()) {
        const int frame = std::max(AWindow->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, AWindow), 4);
        const QRect room = shown->availableGeometry();
        size = size.boundedTo(QSize(room.width() - 2 * frame, room.height() - 60));
    }
    return size;
}
} // namespace

TfrmInfo::TfrmInfo(TfrmMetaDataTree* AOwner) : QDialog(AOwner), FMainForm(AOwner)
{
    setObjectName(QStringLiteral("frmInfo"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(825, 519);
    auto* layout = new QVBoxLayout(this);
    FUi.pgcInfo = new QStackedWidget(this);
    layout->addWidget(FUi.pgcInfo, 1);
    cdsInfo = new TClientDataSet(this);
    cdsInfo->setObjectName(QStringLiteral("cdsInfo"));
    srcInfo = new TDataSource(this);
    srcInfo->SetDataSet(cdsInfo);
    FUi.tbsInfo = new QWidget(FUi.pgcInfo);
    {
        auto* l = new QVBoxLayout(FUi.tbsInfo);
        FUi.grdInfo = new TKvDBGrid(FUi.tbsInfo);
        FUi.grdInfo->setObjectName(QStringLiteral("grdInfo"));
        FUi.grdInfo->SetShowCaptions(false);
        FUi.grdInfo->SetShowButtonsLine(false);
        FUi.grdInfo->ColorSelected = clSilver;
        FUi.grdInfo->SetDataSource(srcInfo);
        // Every column without scrolling sideways; a long description wraps.
        KvFitColumns(FUi.grdInfo);
        l->addWidget(FUi.grdInfo);
    }
    FUi.pgcInfo->addWidget(FUi.tbsInfo);
    FUi.tbsRoles = new QWidget(FUi.pgcInfo);
    {
        auto* l = new QVBoxLayout(FUi.tbsRoles);
        auto* bar = new QToolBar(FUi.tbsRoles);
        FUi.tbtnTransposeRoles = new QToolButton(bar);
        FUi.tbtnTransposeRoles->setObjectName(QStringLiteral("tbtnTransposeRoles"));
        FUi.tbtnTransposeRoles->setText(QStringLiteral("⇄"));
        // Its picture: two boxes that exchange their places (the roles and the users).
        FUi.tbtnTransposeRoles->setIcon(QIcon::fromTheme(QStringLiteral("exchange-positions")));
        FUi.tbtnTransposeRoles->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(FUi.tbtnTransposeRoles, &QToolButton::clicked, this, [this] { tbtnTransposeRolesClick(); });
        bar->addWidget(FUi.tbtnTransposeRoles);
        l->addWidget(bar);
        FUi.RolesGrid = new QTableWidget(FUi.tbsRoles);
        FUi.RolesGrid->setObjectName(QStringLiteral("RolesGrid"));
        // The header row (the users) and the header column (the roles) are the grid's own headers:
        // they stay in view while the marks scroll.
        FUi.RolesGrid->setHorizontalHeader(new TRolesGridHeader(Qt::Horizontal, FUi.RolesGrid));
        FUi.RolesGrid->setVerticalHeader(new TRolesGridHeader(Qt::Vertical, FUi.RolesGrid));
        FUi.RolesGrid->horizontalHeader()->setDefaultSectionSize(22);
        FUi.RolesGrid->verticalHeader()->setDefaultSectionSize(20);
        FUi.RolesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FUi.RolesGrid->setItemDelegate(new TRolesGridDelegate(FUi.RolesGrid));
        SetRolesHeaderSizes(120, 150);
        l->addWidget(FUi.RolesGrid);
    }
    FUi.pgcInfo->addWidget(FUi.tbsRoles);
    FUi.KvComPanel1 = new TKvComPanel(this);
    layout->addWidget(FUi.KvComPanel1);
}

int TfrmInfo::ShowTable(const QString& ACaption)
{
    FUi.pgcInfo->setCurrentWidget(FUi.tbsInfo);
    FUi.grdInfo->FormButtons();
    FUi.grdInfo->Prepare();
    KvFitColumns(FUi.grdInfo);
    // The window's own size; wider where the table's columns need it, within the screen, so
    // that no column is cut; what is still too long for the screen wraps in the last column.
    QTableView* table = FUi.grdInfo->DBGrid;
    const QSize own = OwnSize(this);
    resize(std::max(own.width(), KvWindowWidthForColumns(this, table, KvNaturalColumnsWidth(table))), own.height());
    Q_UNUSED(ACaption);
    return Dialogs().ExecModal(this);
}

int TfrmInfo::ShowStandardButtons()
{
    setWindowTitle(QStringLiteral("Стандартные кнопки"));
    FillStandardButtonsTable(FMainForm->ConfigFolder(), cdsInfo);
    return ShowTable(windowTitle());
}

int TfrmInfo::ShowButtonProcedures()
{
    setWindowTitle(QStringLiteral("Действия для кнопок, доступные в системе"));
    FillButtonProceduresTable(FMainForm->ConfigFolder(), cdsInfo);
    return ShowTable(windowTitle());
}

int TfrmInfo::ShowMenuProcedures()
{
    setWindowTitle(QStringLiteral("Действия для меню, доступные в системе"));
    FillMenuProceduresTable(FMainForm->ConfigFolder(), cdsInfo);
    return ShowTable(windowTitle());
}

int TfrmInfo::ShowEnvironmentActions()
{
    setWindowTitle(QStringLiteral("Действия для переменных, доступные в системе"));
    FillActionsTable(FMainForm->Environment(), cdsInfo);
    return ShowTable(windowTitle());
}

QList<int> TfrmInfo::GetUserRoleRows(int AUserCode) const
{
    QList<int> rows;
    TKvUlvoSecurityAdapter* adapter = gUlvoApp ? gUlvoApp->Security()->SecurityAdapter() : nullptr;
    if (!adapter)
        return rows;
    // The store lends its list for this call only (the main window shows its own copy); we give
    // it back closed, whatever happens on the way.
    TDataSet* roles = adapter->GetRolesForUser(AUserCode);
    struct TGiveBack {
        TDataSet* List;
        ~TGiveBack()
        {
            List->EnableControls();
            List->Close();
        }
    } giveBack{roles};
    roles->DisableControls();
    for (roles->First(); !roles->Eof(); roles->Next()) {
        QTreeWidgetItem* role =
            TfrmMetaDataTree::FindChildNode(FMainForm->RolesNode(), roles->FieldByName(QStringLiteral("CODE"))->AsInteger(), 0);
        if (role)
            rows << FMainForm->RolesNode()->indexOfChild(role);
    }
    return rows;
}

int TfrmInfo::ShowRolesAndUsers()
{
    setWindowTitle(QStringLiteral("Роли и пользователи"));
    FUi.pgcInfo->setCurrentWidget(FUi.tbsRoles);
    // The grid is as large as the lists of the tree it shows (the security object's lists hold
    // only the enabled users, which would drop the last columns when a user is disabled).
    FUi.RolesGrid->clear();
    FUi.RolesGrid->setColumnCount(FMainForm->UsersNode()->childCount());
    FUi.RolesGrid->setRowCount(FMainForm->RolesNode()->childCount());
    SetRolesHeaderSizes(120, 150);
    QTreeWidgetItem* rolesNode = FMainForm->RolesNode();
    for (int i = 0; i < rolesNode->childCount(); ++i)
        FUi.RolesGrid->setVerticalHeaderItem(i, new QTableWidgetItem(rolesNode->child(i)->text(0)));
    QTreeWidgetItem* usersNode = FMainForm->UsersNode();
    for (int j = 0; j < usersNode->childCount(); ++j) {
        FUi.RolesGrid->setHorizontalHeaderItem(j, new QTableWidgetItem(usersNode->child(j)->text(0)));
        for (int r : GetUserRoleRows(TfrmMetaDataTree::NodeData(usersNode->child(j))->FCode))
            if (r < FUi.RolesGrid->rowCount())
                FUi.RolesGrid->setItem(r, j, new QTableWidgetItem(QStringLiteral("+")));
    }
    resize(OwnSize(this));
    return Dialogs().ExecModal(this);
}

void TfrmInfo::SetRolesHeaderSizes(int AHeaderRowHeight, int AHeaderColumnWidth)
{
    FUi.RolesGrid->horizontalHeader()->setFixedHeight(AHeaderRowHeight);
    FUi.RolesGrid->verticalHeader()->setFixedWidth(AHeaderColumnWidth);
}

void TfrmInfo::tbtnTransposeRolesClick()
{
    QTableWidget* grid = FUi.RolesGrid;
    const int cols = grid->columnCount();
    const int rows = grid->rowCount();
    auto text = [](const QTableWidgetItem* AItem) { return AItem ? AItem->text() : QString(); };
    QStringList users;
    for (int c = 0; c < cols; ++c)
        users << text(grid->horizontalHeaderItem(c));
    QStringList roles;
    for (int r = 0; r < rows; ++r)
        roles << text(grid->verticalHeaderItem(r));
    QVector<QVector<QString>> cells(cols, QVector<QString>(rows));
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            cells[c][r] = text(grid->item(r, c));
    const int headerRowHeight = grid->horizontalHeader()->minimumHeight();
    const int headerColumnWidth = grid->verticalHeader()->minimumWidth();
    grid->clear();
    grid->setColumnCount(rows);
    grid->setRowCount(cols);
    for (int c = 0; c < rows; ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(roles.at(c)));
    for (int r = 0; r < cols; ++r)
        grid->setVerticalHeaderItem(r, new QTableWidgetItem(users.at(r)));
    for (int c = 0; c < rows; ++c)
        for (int r = 0; r < cols; ++r)
            if (!cells[r][c].isEmpty())
                grid->setItem(r, c, new QTableWidgetItem(cells[r][c]));
    SetRolesHeaderSizes(headerColumnWidth, headerRowHeight);
}
