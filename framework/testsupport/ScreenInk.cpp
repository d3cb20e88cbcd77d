#include "framework/testsupport/ScreenInk.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace {
int Brightness(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }
} // namespace

int KvInkPixels(const QImage& image, const QRect& rect)
{
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return 0;
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const int ground = Brightness(background);
    int ink = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (qAbs(Brightness(it.key()) - ground) >= 80)
            ink += it.value();
    return ink;
}

QStringList KvCellsWithoutInk(QAbstractItemView* AView, QImage* AShot)
{
    QStringList missing;
    QAbstractItemModel* model = AView ? AView->model() : nullptr;
    if (!model)
        return {QStringLiteral("no model")};
    QApplication::processEvents();
    const QImage shot = AView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (AShot)
        *AShot = shot;
    const QRect visible = AView->viewport()->rect();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString().trimmed();
            // The cell inside its grid lines; a cell only partly on the screen may have its text
            // in the part that is not.
            const QRect cell = AView->visualRect(index).adjusted(1, 1, -1, -1);
            if (text.isEmpty() || !visible.contains(cell) || cell.width() < 4 || cell.height() < 4)
                continue;
            if (KvInkPixels(shot, cell) < 3)
                missing << QStringLiteral("%1,%2 '%3'").arg(row).arg(column).arg(text);
        }
    return missing;
}

QStringList KvColumnTitlesNotShown(const QTableView* AView)
{
    QStringList faults;
    const QHeaderView* header = AView->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString title = AView->model()->headerData(c, Qt::Horizontal).toString();
        const int left = header->sectionViewportPosition(c);
        const int right = left + header->sectionSize(c);
        if (left < 0 || right > header->width() || header->sectionSize(c) < header->fontMetrics().horizontalAdvance(title) + 2 * margin)
            faults << QStringLiteral("'%1' at %2..%3 of %4").arg(title).arg(left).arg(right).arg(header->width());
    }
    return faults;
}
