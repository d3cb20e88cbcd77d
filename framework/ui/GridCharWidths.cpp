#include "framework/ui/GridCharWidths.h"
#include "framework/db/DataSet.h"
#include "framework/ui/DBGridModel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

int GridPixelsToChars(int APixels, const QFont& AFont)
{
    const int zero = std::max(1, QFontMetrics(AFont).horizontalAdvance(QLatin1Char('0')));
    return std::max(1, (APixels - 4 + zero / 2) / zero);
}

TGridDraggedWidths::TGridDraggedWidths(QObject* AGrid) : QObject(AGrid)
{
    setObjectName(QStringLiteral("DraggedWidths"));
}

TGridDraggedWidths* TGridDraggedWidths::Of(QObject* AGrid)
{
    if (auto* own = AGrid->findChild<TGridDraggedWidths*>(QString(), Qt::FindDirectChildrenOnly))
        return own;
    return new TGridDraggedWidths(AGrid);
}

void TGridDraggedWidths::Dragged(const QString& AFieldName, int AChars, int APixels, const QFont& AFont)
{
    FItems[AFieldName.toUpper()] = TEntry{AChars, APixels, AFont};
}

int TGridDraggedWidths::Pixels(const QString& AFieldName, int AChars, const QFont& AFont) const
{
    const auto it = FItems.find(AFieldName.toUpper());
    if (it == FItems.end() || it->second.Chars != AChars || it->second.Font != AFont)
        return -1;
    return it->second.Pixels;
}

TGridCharWidths::TGridCharWidths(QTableView* AView, TDBGridModel* AModel)
    : QObject(AView), FView(AView), FModel(AModel)
{
    // After the header has laid its sections out at their default size.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { Apply(); });
    connect(FModel, &QAbstractItemModel::columnsInserted, this, [this] { Apply(); });
    connect(FView->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int ALogical, int, int ASize) {
        if (FApplying)
            return;
        const TColumn* shown = FModel->ColumnAt(ALogical);
        TField* field = FModel->FieldAt(ALogical);
        const QString name = shown ? shown->FieldName() : field ? field->FieldName() : QString();
        if (name.isEmpty())
            return;
        const int chars = GridPixelsToChars(ASize, FView->font());
        TGridDraggedWidths::Of(FView)->Dragged(name, chars, ASize, FView->font());
        const int column = FModel->Columns().IndexOf(name);
        if (column >= 0)
            FModel->Columns()[column].SetWidth(chars);
        else if (field)
            field->SetDisplayWidth(chars);
    });
    FView->installEventFilter(this);
}

void TGridCharWidths::Apply()
{
    const TDataSet* ds = FModel->DataSet();
    FApplying = true;
    for (int c = 0; c < FModel->ColumnCount(); ++c) {
        const TColumn* shown = FModel->ColumnAt(c);
        TField* field = FModel->FieldAt(c);
        const int chars = shown ? shown->CharWidth(ds) : field ? field->DisplayWidth() : 10;
        const QString name = shown ? shown->FieldName() : field ? field->FieldName() : QString();
        int width = TGridDraggedWidths::Of(FView)->Pixels(name, chars, FView->font());
        if (width < 0)
            width = GridCharsToPixels(chars, FView->font());
        FView->setColumnWidth(c, width);
    }
    FApplying = false;
}

bool TGridCharWidths::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FView && AEvent->type() == QEvent::FontChange)
        Apply();
    return QObject::eventFilter(AWatched, AEvent);
}
