#include "zuzoridiziza/Info.h"

#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurityAdapter.h"
#include "reports/KvDBGrid.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "zuzoridiziza/DocUtils.h"
#include "zuzoridiziza/FitColumns.h"
#include "zuzoridiziza/MetaDataTree.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The header row's texts run upwards; a "+" cell shows a mark.
class TRolesGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        const QString text = AIndex.data().toString();
        if (AIndex.row() == 0) {
            APainter->save();
            APainter->fillRect(AOption.rect, AOption.palette.button());
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(qMax(8, AOption.fontMetrics.height() - 4));
            APainter->setFont(font);
            const QFontMetrics metrics(font);
            const int x = AOption.rect.left() + (AOption.rect.width() - metrics.height()) / 2;
            const int y = AOption.rect.top() + AOption.rect.height() - (AOption.rect.height() - metrics.horizontalAdvance(text)) / 2;
            APainter->translate(x + metrics.ascent(), y);
            APainter->rotate(-90);
            APainter->drawText(0, 0, text);
            APainter->restore();
            return;
        }
        if (text == QLatin1String("+")) {
            APainter->fillRect(AOption.rect, AOption.palette.base());
            APainter->setPen(QPen(Qt::darkGreen, 2));
            const QPoint o = AOption.rect.topLeft() + QPoint(2, 2);
            APainter->drawLine(o + QPoint(2, 8), o + QPoint(6, 12));
            APainter->drawLine(o + QPoint(6, 12), o + QPoint(14, 2));
            return;
        }
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
    }
};
} // namespace

TfrmInfo::TfrmInfo(TfrmMetaDataTree* AOwner) : QDialog(AOwner), FMainForm(AOwner)
{
    setObjectName(QStringLiteral("frmInfo"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1100, 600);
    auto* layout = new QVBoxLayout(this);
    pgcInfo = new QStackedWidget(this);
    layout->addWidget(pgcInfo, 1);
    cdsInfo = new TClientDataSet(this);
    srcInfo = new TDataSource(this);
    srcInfo->SetDataSet(cdsInfo);
    tbsInfo = new QWidget(pgcInfo);
    {
        auto* l = new QVBoxLayout(tbsInfo);
        grdInfo = new TKvDBGrid(tbsInfo);
        grdInfo->SetShowCaptions(false);
        grdInfo->SetShowButtonsLine(false);
        grdInfo->ColorSelected = clSilver;
        grdInfo->SetDataSource(srcInfo);
        // Every column without scrolling sideways; a long description wraps.
        KvFitColumns(grdInfo);
        l->addWidget(grdInfo);
    }
    pgcInfo->addWidget(tbsInfo);
    tbsRoles = new QWidget(pgcInfo);
    {
        auto* l = new QVBoxLayout(tbsRoles);
        auto* bar = new QToolBar(tbsRoles);
        tbtnTransposeRoles = new QToolButton(bar);
        tbtnTransposeRoles->setObjectName(QStringLiteral("tbtnTransposeRoles"));
        tbtnTransposeRoles->setText(QStringLiteral("⇄"));
        // Its picture: two boxes that exchange their places (the roles and the users).
        tbtnTransposeRoles->setIcon(QIcon::fromTheme(QStringLiteral("exchange-positions")));
        tbtnTransposeRoles->setToolButtonStyle(Qt::ToolButtonIconOnly);
        tbtnTransposeRoles->setToolTip(QStringLiteral("Поменять местами строки и столбцы"));
        connect(tbtnTransposeRoles, &QToolButton::clicked, this, [this] { tbtnTransposeRolesClick(); });
        bar->addWidget(tbtnTransposeRoles);
        l->addWidget(bar);
        RolesGrid = new QTableWidget(tbsRoles);
        RolesGrid->setObjectName(QStringLiteral("RolesGrid"));
        RolesGrid->horizontalHeader()->hide();
        RolesGrid->verticalHeader()->hide();
        RolesGrid->horizontalHeader()->setDefaultSectionSize(22);
        RolesGrid->verticalHeader()->setDefaultSectionSize(20);
        RolesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        RolesGrid->setItemDelegate(new TRolesGridDelegate(RolesGrid));
        l->addWidget(RolesGrid);
    }
    pgcInfo->addWidget(tbsRoles);
    KvComPanel1 = new TKvComPanel(this);
    layout->addWidget(KvComPanel1);
}

int TfrmInfo::ShowTable(const QString& ACaption)
{
    pgcInfo->setCurrentWidget(tbsInfo);
    grdInfo->FormButtons();
    grdInfo->Prepare();
    KvFitColumns(grdInfo);
    // The window as wide as the table's columns, within the screen; what is still too long for
    // the screen wraps in the last column.
    int around = 0;
    for (QWidget* w = grdInfo->DBGrid->parentWidget(); w; w = w->parentWidget()) {
        if (QLayout* l = w->layout())
            around += l->contentsMargins().left() + l->contentsMargins().right();
        if (w == this)
            break;
    }
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect room = shown ? shown->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(std::clamp(KvFullTableWidth(grdInfo->DBGrid) + around, 480, std::max(480, room.width() - 40)),
           std::min(600, std::max(320, room.height() - 60)));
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
    TDataSet* roles = adapter->GetRolesForUser(AUserCode);
    roles->DisableControls();
    for (roles->First(); !roles->Eof(); roles->Next()) {
        QTreeWidgetItem* role =
            TfrmMetaDataTree::FindChildNode(FMainForm->RolesNode(), roles->FieldByName(QStringLiteral("CODE"))->AsInteger(), 0);
        if (role)
            rows << FMainForm->RolesNode()->indexOfChild(role);
    }
    roles->EnableControls();
    roles->Close();
    return rows;
}

int TfrmInfo::ShowRolesAndUsers()
{
    setWindowTitle(QStringLiteral("Роли и пользователи"));
    pgcInfo->setCurrentWidget(tbsRoles);
    // The grid is as large as the lists of the tree it shows (the security object's lists hold
    // only the enabled users, which would drop the last columns when a user is disabled).
    RolesGrid->clear();
    RolesGrid->setColumnCount(FMainForm->UsersNode()->childCount() + 1);
    RolesGrid->setRowCount(FMainForm->RolesNode()->childCount() + 1);
    RolesGrid->setRowHeight(0, 120);
    RolesGrid->setColumnWidth(0, 150);
    auto set = [this](int ARow, int ACol, const QString& AText) {
        if (ARow < RolesGrid->rowCount() && ACol < RolesGrid->columnCount())
            RolesGrid->setItem(ARow, ACol, new QTableWidgetItem(AText));
    };
    QTreeWidgetItem* rolesNode = FMainForm->RolesNode();
    for (int i = 0; i < rolesNode->childCount(); ++i)
        set(i + 1, 0, rolesNode->child(i)->text(0));
    QTreeWidgetItem* usersNode = FMainForm->UsersNode();
    for (int j = 0; j < usersNode->childCount(); ++j) {
        set(0, j + 1, usersNode->child(j)->text(0));
        for (int r : GetUserRoleRows(TfrmMetaDataTree::NodeData(usersNode->child(j))->FCode))
            set(r + 1, j + 1, QStringLiteral("+"));
    }
    // The window as large as the grid either way round, within the size of the tables' window.
    const int users = usersNode->childCount();
    const int roles = rolesNode->childCount();
    const int gridWidth = std::max(150 + 22 * users, 120 + 22 * roles);
    const int gridHeight = std::max(120 + 20 * roles, 150 + 20 * users);
    resize(std::clamp(gridWidth + 60, 420, 1100), std::clamp(gridHeight + 140, 320, 600));
    return Dialogs().ExecModal(this);
}

void TfrmInfo::tbtnTransposeRolesClick()
{
    const int cols = RolesGrid->columnCount();
    const int rows = RolesGrid->rowCount();
    QVector<QVector<QString>> cells(cols, QVector<QString>(rows));
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            if (QTableWidgetItem* item = RolesGrid->item(r, c))
                cells[c][r] = item->text();
    const int width0 = RolesGrid->columnWidth(0);
    const int height0 = RolesGrid->rowHeight(0);
    RolesGrid->clear();
    RolesGrid->setColumnCount(rows);
    RolesGrid->setRowCount(cols);
    for (int c = 0; c < rows; ++c)
        for (int r = 0; r < cols; ++r)
            if (!cells[r][c].isEmpty())
                RolesGrid->setItem(r, c, new QTableWidgetItem(cells[r][c]));
    RolesGrid->setColumnWidth(0, height0);
    RolesGrid->setRowHeight(0, width0);
}
