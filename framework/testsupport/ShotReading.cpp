#include "framework/testsupport/ShotReading.h"

#include "framework/ui/DataText.h"
#include "framework/ui/WindowTitle.h"

#include <hunspell/hunspell.hxx>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace KvShots {

namespace {

// A widget's path for a finding: its object name (else its class) after its parent's and its
// grandparent's.
QString PathOf(const QWidget* w)
{
    auto one = [](const QObject* x) {
        return x->objectName().isEmpty() ? QString::fromLatin1(x->metaObject()->className()) : x->objectName();
    };
    QStringList parts{one(w)};
    for (const QWidget* p = w->parentWidget(); p && parts.size() < 3; p = p->parentWidget())
        parts.prepend(one(p));
    return parts.join(QLatin1Char('/'));
}

// A text as it is shown: the mnemonic "&" removed, rich text as plain text.
QString Shown(const QString& AText, bool AMnemonic = true)
{
    QString text = AText;
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    else if (AMnemonic) {
        static const QRegularExpression amp(QStringLiteral("&(.)"));
        text.replace(amp, QStringLiteral("\\1"));
    }
    return text;
}

// The widest line of AText in AMetrics.
int Advance(const QFontMetrics& AMetrics, const QString& AText)
{
    int widest = 0;
    for (const QString& line : AText.split(QLatin1Char('\n')))
        widest = std::max(widest, AMetrics.horizontalAdvance(line));
    return widest;
}

// The widgets of AWindow a user sees: visible within it, of its own window.
QList<QWidget*> Visible(QWidget* AWindow)
{
    QList<QWidget*> result;
    for (QWidget* w : AWindow->findChildren<QWidget*>())
        if (w->isVisibleTo(AWindow) && w->window() == AWindow->window() && w->width() > 0 && w->height() > 0)
            result << w;
    return result;
}

// The menus a menu bar opens, and their submenus.
void MenuTexts(QMenu* AMenu, const QString& APath, QList<TShownText>& ATexts, int ADepth = 0)
{
    if (!AMenu || ADepth > 4)
        return;
    for (QAction* a : AMenu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        ATexts << TShownText{APath + QLatin1Char('/') + Shown(AMenu->title()), Shown(a->text())};
        MenuTexts(a->menu(), APath + QLatin1Char('/') + Shown(AMenu->title()), ATexts, ADepth + 1);
    }
}

// AText of AWidget without what the widget marks as data (KvMarkDataText, KvMarkDataParts).
QString WithoutData(const QWidget* AWidget, QString AText)
{
    if (KvShowsDataText(AWidget))
        return QString();
    for (const QString& part : KvDataTextParts(AWidget))
        if (!part.isEmpty())
            AText.replace(part, QStringLiteral(" "));
    return AText;
}

QString Fault(const QString& AKind, const QWidget* AWidget, const QString& AText)
{
    return QStringLiteral("%1: %2 '%3'").arg(AKind, PathOf(AWidget), AText.simplified());
}

// The texts a chart draws (its title, axis labels and titles, legend, pie labels, marks) that run
// out of what its view shows: the rectangle of each text's lines, as the chart laid it out.
void ChartCuts(QChartView* AView, QStringList& AFaults)
{
    if (!AView->scene())
        return;
    const QRectF shown = QRectF(AView->viewport()->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
    for (QGraphicsItem* item : AView->scene()->items()) {
        if (!item->isVisible())
            continue;
        QString text;
        QRectF r;
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(item)) {
            const qreal m = t->document()->documentMargin();
            text = t->toPlainText();
            r = t->boundingRect().adjusted(m, m, -m, -m);
        } else if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
            text = t->text();
            r = t->boundingRect();
        }
        if (text.trimmed().isEmpty())
            continue;
        const QRectF drawn = AView->mapFromScene(item->mapRectToScene(r)).boundingRect();
        if (!shown.contains(drawn))
            AFaults << Fault(QStringLiteral("cut text"), AView, text.replace(QChar(0x2028), QLatin1Char(' '))) +
                           QStringLiteral(" (drawn at %1,%2 %3x%4, the chart shows %5x%6)")
                               .arg(qRound(drawn.left())).arg(qRound(drawn.top()))
                               .arg(qRound(drawn.width())).arg(qRound(drawn.height()))
                               .arg(AView->viewport()->width()).arg(AView->viewport()->height());
    }
}

// A label whose text runs out of its rectangle.
bool LabelCut(const QLabel* l)
{
    const QSize hint = l->sizeHint();
    if (l->wordWrap())
        return l->minimumSizeHint().width() > l->width() + 1 || l->heightForWidth(l->width()) > l->height() + 1;
    return hint.width() > l->width() + 1 || l->fontMetrics().height() > l->height() + 1;
}

// A button whose text and picture do not fit it.
bool ButtonCut(const QAbstractButton* b, const QString& AText)
{
    if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))
        return b->sizeHint().width() > b->width() + 1 || b->fontMetrics().height() > b->height() + 1;
    if (auto* t = qobject_cast<const QToolButton*>(b)) {
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly || (t->toolButtonStyle() == Qt::ToolButtonFollowStyle && !t->icon().isNull()))
            return false;
        return t->sizeHint().width() > t->width() + 2;
    }
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    const int need = Advance(b->fontMetrics(), AText) + icon + 8;
    return need > b->width() || b->fontMetrics().height() > b->height();
}

// A widget inside a panel that the layout left without width or height: it is not seen at all.
bool NoRoom(const QWidget* w, const QWidget* AWindow)
{
    for (const QWidget* p = w->parentWidget(); p && p != AWindow; p = p->parentWidget())
        if (p->width() <= 0 || p->height() <= 0)
            return true;
    return false;
}

void HeaderCuts(const QHeaderView* h, QStringList& AFaults)
{
    const QAbstractItemModel* model = h->model();
    if (!model || h->orientation() != Qt::Horizontal)
        return;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    auto* view = qobject_cast<const QAbstractScrollArea*>(h->parentWidget());
    const bool scrolls = view && view->horizontalScrollBar()->isVisible();
    for (int v = 0; v < h->count(); ++v) {
        const int section = h->logicalIndex(v);
        if (h->isSectionHidden(section) || h->sectionSize(section) <= 0)
            continue;
        const QString text = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.trimmed().isEmpty())
            continue;
        const int pos = h->sectionViewportPosition(section);
        const int size = h->sectionSize(section);
        if (pos + size <= 0 || pos >= h->width())
            continue;
        QFont font = h->font();
        const QVariant f = model->headerData(section, Qt::Horizontal, Qt::FontRole);
        if (f.canConvert<QFont>())
            font = f.value<QFont>();
        // A header that highlights its sections draws the title of the current column bold: it
        // must fit then too.
        if (h->highlightSections())
            font.setBold(true);
        const QFontMetrics metrics(font);
        int need = Advance(metrics, text) + 2 * margin;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == section)
            need += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin;
        // A header that writes its titles upwards (its "textsUpwards" property) has its height
        // for them and the section's width for a line of text.
        if (h->property("textsUpwards").toBool()) {
            if (need > h->height())
                AFaults << Fault(QStringLiteral("cut text"), h, text) +
                               QStringLiteral(" (%1 of %2 pixels upwards)").arg(h->height()).arg(need);
            else if (metrics.height() > size)
                AFaults << Fault(QStringLiteral("cut text"), h, text) +
                               QStringLiteral(" (a line of %1 pixels in %2)").arg(metrics.height()).arg(size);
            continue;
        }
        if (need > size)
            AFaults << Fault(QStringLiteral("cut text"), h, text) + QStringLiteral(" (%1 of %2 pixels)").arg(size).arg(need);
        else if (!scrolls && (pos < 0 || pos + size > h->width() + 1))
            AFaults << Fault(QStringLiteral("cut text"), h, text) + QStringLiteral(" (at the edge of the view)");
    }
}

// Items of a tree that the view draws cut short with "…": the item's text with its picture does
// not fit its column. The view's scroll bar does not reach the rest: an item is cut to the width
// of its column. Only the rows in sight are read (and the children of expanded rows).
void ItemCuts(const QTreeView* tree, QStringList& AFaults)
{
    const QAbstractItemModel* model = tree->model();
    if (!model || tree->textElideMode() == Qt::ElideNone || tree->wordWrap())
        return;
    const QAbstractItemView* v = tree;
    const QRect sight = v->viewport()->rect();
    int budget = 5000;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& AParent) {
        for (int r = 0; r < model->rowCount(AParent) && budget > 0; ++r) {
            for (int c = 0; c < model->columnCount(AParent) && budget-- > 0; ++c) {
                if (tree->isColumnHidden(c))
                    continue;
                const QModelIndex index = model->index(r, c, AParent);
                const QRect rect = v->visualRect(index);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (rect.isEmpty() || !rect.intersects(sight) || text.trimmed().isEmpty())
                    continue;
                QStyleOptionViewItem option;
                option.initFrom(v);
                option.font = v->font();
                option.rect = rect;
                const int small = v->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, v);
                option.decorationSize = v->iconSize().isValid() ? v->iconSize() : QSize(small, small);
                option.textElideMode = v->textElideMode();
                const int need = v->itemDelegateForIndex(index)->sizeHint(option, index).width();
                if (need > rect.width() + 1)
                    AFaults << Fault(QStringLiteral("cut text"), v, text)
                                   + QStringLiteral(" (item: %1 of %2 pixels)").arg(rect.width()).arg(need);
            }
            const QModelIndex row = model->index(r, 0, AParent);
            if (tree->isExpanded(row))
                walk(row);
        }
    };
    walk(QModelIndex());
}

} // namespace

QList<TShownText> ShownTexts(QWidget* AWindow)
{
    QList<TShownText> texts;
    if (!AWindow)
        return texts;
    if (!AWindow->windowTitle().isEmpty() && (AWindow->isWindow() || qobject_cast<QMdiSubWindow*>(AWindow)))
        texts << TShownText{PathOf(AWindow), WithoutData(AWindow, AWindow->windowTitle())};
    for (QWidget* w : Visible(AWindow)) {
        if (KvShowsDataText(w))
            continue;
        const QString path = PathOf(w);
        const qsizetype first = texts.size();
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->pixmap().isNull())
                texts << TShownText{path, Shown(l->text(), l->buddy() != nullptr)};
        } else if (auto* t = qobject_cast<QToolButton*>(w)) {
            if (t->toolButtonStyle() != Qt::ToolButtonIconOnly && !(t->toolButtonStyle() == Qt::ToolButtonFollowStyle && !t->icon().isNull()))
                texts << TShownText{path, Shown(t->text())};
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            texts << TShownText{path, Shown(b->text())};
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            texts << TShownText{path, Shown(g->title())};
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    texts << TShownText{path, Shown(tabs->tabText(i))};
        } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
            if (h->model() && h->orientation() == Qt::Horizontal)
                for (int s = 0; s < h->count(); ++s)
                    if (!h->isSectionHidden(s))
                        texts << TShownText{path, h->model()->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString()};
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                if (a->isVisible()) {
                    texts << TShownText{path, Shown(a->text())};
                    MenuTexts(a->menu(), path, texts);
                }
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->text().isEmpty())
                texts << TShownText{path, e->placeholderText()};
        } else if (auto* mdi = qobject_cast<QMdiSubWindow*>(w)) {
            texts << TShownText{path, mdi->windowTitle()};
        } else if (auto* chart = qobject_cast<QChartView*>(w)) {
            if (QChart* c = chart->chart()) {
                texts << TShownText{path, c->title()};
                for (QAbstractAxis* axis : c->axes())
                    if (axis->isVisible() && axis->isTitleVisible())
                        texts << TShownText{path, axis->titleText()};
            }
        }
        for (qsizetype i = first; i < texts.size(); ++i)
            texts[i].Text = WithoutData(w, texts[i].Text);
    }
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const TShownText& t) { return t.Text.trimmed().isEmpty(); }),
                texts.end());
    return texts;
}

QStringList CutTexts(QWidget* AWindow)
{
    QStringList faults;
    if (!AWindow)
        return faults;
    const QString cut = QStringLiteral("cut text");
    // The title in the window's frame: the frame must be as wide as the title with the frame's
    // buttons (a window without a frame has none; one painted for the picture without being shown
    // has no frame yet).
    if (AWindow->isWindow() && AWindow->isVisible() && AWindow->frameGeometry().width() > 1 &&
        !(AWindow->windowFlags() & Qt::FramelessWindowHint) && !AWindow->windowTitle().isEmpty() &&
        KvTitleBarWidth(AWindow->windowTitle()) > AWindow->frameGeometry().width())
        faults << Fault(cut, AWindow, AWindow->windowTitle().remove(QStringLiteral("[*]"))) +
                      QStringLiteral(" (window title: %1 px needed, the window is %2 px wide)")
                          .arg(KvTitleBarWidth(AWindow->windowTitle()))
                          .arg(AWindow->frameGeometry().width());
    for (QWidget* w : Visible(AWindow)) {
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->pixmap().isNull() && !l->text().isEmpty() && LabelCut(l))
                faults << Fault(cut, l, Shown(l->text(), false));
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QString text = Shown(b->text());
            if (!text.isEmpty() && ButtonCut(b, text))
                faults << Fault(cut, b, text);
            else if (!text.isEmpty() && NoRoom(b, AWindow))
                faults << Fault(cut, b, text) + QStringLiteral(" (a panel holding it has no room)");
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            QFont font = g->font();
            const int indicator = g->isCheckable() ? g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g) + 6 : 0;
            if (!g->title().isEmpty() && Advance(QFontMetrics(font), Shown(g->title())) + indicator + 12 > g->width())
                faults << Fault(cut, g, Shown(g->title()));
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i))
                    continue;
                const QString text = Shown(tabs->tabText(i));
                const QRect r = tabs->tabRect(i);
                const int icon = tabs->tabIcon(i).isNull() ? 0 : tabs->iconSize().width() + 4;
                if (Advance(tabs->fontMetrics(), text) + icon + 8 > r.width() ||
                    (r.intersects(tabs->rect()) && !tabs->rect().contains(r)))
                    faults << Fault(cut, tabs, text);
            }
        } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
            HeaderCuts(h, faults);
        } else if (auto* tree = qobject_cast<QTreeView*>(w)) {
            ItemCuts(tree, faults);
        } else if (auto* chart = qobject_cast<QChartView*>(w)) {
            ChartCuts(chart, faults);
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            const int screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().width() : 4096;
            for (QAction* a : bar->actions())
                if (QMenu* m = a->menu(); m && m->sizeHint().width() > screen)
                    faults << Fault(cut, m, Shown(a->text()));
        }
    }
    return faults;
}

QStringList ScrollingPages(QWidget* AWindow)
{
    QStringList faults;
    if (!AWindow)
        return faults;
    for (QWidget* w : Visible(AWindow)) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widgetResizable() || !area->widget())
            continue;
        const bool across = area->horizontalScrollBar()->isVisible();
        const bool down = area->verticalScrollBar()->isVisible();
        if (!across && !down)
            continue;
        // What the page hides, and the room its window has to grow: the screen for a window of its
        // own, the window area for a window inside the main window.
        const QSize hidden = area->widget()->size() - area->viewport()->size();
        QSize window = AWindow->window()->frameGeometry().size();
        QSize room = AWindow->screen() ? AWindow->screen()->availableGeometry().size() : QSize(4096, 4096);
        for (QWidget* p = area->parentWidget(); p; p = p->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(p); sub && sub->mdiArea()) {
                window = sub->size();
                room = sub->mdiArea()->viewport()->size();
                break;
            }
        const bool grows = (!down || window.height() + hidden.height() <= room.height())
                           && (!across || window.width() + hidden.width() <= room.width());
        if (grows)
            faults << QStringLiteral("scrolling page: %1 (%2 x %3 pixels shown of %4 x %5; the window has room to show it all)")
                          .arg(PathOf(area))
                          .arg(area->viewport()->width())
                          .arg(area->viewport()->height())
                          .arg(area->widget()->width())
                          .arg(area->widget()->height());
    }
    return faults;
}

QStringList ChartsDrawnTwice(QWidget* AWindow)
{
    QStringList faults;
    if (!AWindow)
        return faults;
    for (QChartView* view : AWindow->findChildren<QChartView*>()) {
        QChart* chart = view->chart();
        if (!view->isVisibleTo(AWindow) || !chart)
            continue;
        QHash<int, int> sides;
        QStringList titles;
        if (!chart->title().trimmed().isEmpty())
            titles << chart->title().trimmed();
        for (QAbstractAxis* axis : chart->axes()) {
            if (!axis->isVisible())
                continue;
            ++sides[int(axis->alignment())];
            if (axis->isTitleVisible() && !axis->titleText().trimmed().isEmpty())
                titles << axis->titleText().trimmed();
        }
        for (auto it = sides.cbegin(); it != sides.cend(); ++it)
            if (it.value() > 1)
                faults << QStringLiteral("drawn twice: %1 has %2 axes on one side").arg(PathOf(view)).arg(it.value());
        QSet<QString> seen;
        for (const QString& t : titles) {
            if (seen.contains(t))
                faults << Fault(QStringLiteral("drawn twice"), view, t);
            seen.insert(t);
        }
    }
    return faults;
}

bool IsPlaceholderPicture(const QIcon& AIcon)
{
    if (AIcon.isNull())
        return false;
    const QImage image = AIcon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32).scaled(16, 16);
    if (image.isNull())
        return false;
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 && std::abs(qBlue(a) - qBlue(b)) <= 24;
    };
    // The frame: the straight parts of the outermost ring, all opaque and of one colour.
    QList<QRgb> ring;
    for (int i = 3; i <= 12; ++i)
        ring << image.pixel(i, 0) << image.pixel(i, 15) << image.pixel(0, i) << image.pixel(15, i);
    const QRgb frame = ring.first();
    int framed = 0;
    for (QRgb p : ring)
        if (qAlpha(p) > 160 && near(p, frame))
            ++framed;
    if (framed < ring.size() * 9 / 10)
        return false;
    // Inside: mostly one fill colour, apart from the frame's, with a little ink of the letter.
    QHash<QRgb, int> counts;
    int total = 0;
    for (int y = 2; y <= 13; ++y)
        for (int x = 2; x <= 13; ++x) {
            ++counts[image.pixel(x, y)];
            ++total;
        }
    int most = 0;
    QRgb fill = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            fill = it.key();
        }
    if (qAlpha(fill) <= 160 || most * 2 < total || most == total || near(fill, frame))
        return false;
    // The letter is drawn with the frame's pen: the strongest ink inside (the pixel farthest from
    // the fill) is of the frame's colour. A real picture on a framed square (a white check mark on
    // green) has ink of a colour of its own.
    auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    QRgb ink = fill;
    for (int y = 2; y <= 13; ++y)
        for (int x = 2; x <= 13; ++x)
            if (qAlpha(image.pixel(x, y)) > 160 && distance(image.pixel(x, y), fill) > distance(ink, fill))
                ink = image.pixel(x, y);
    return near(ink, frame);
}

QStringList PlaceholderPictures(QWidget* AWindow)
{
    QStringList faults;
    if (!AWindow)
        return faults;
    // A window without an icon of its own shows Qt's logo.
    if (AWindow->isWindow() && AWindow->windowIcon().isNull())
        faults << QStringLiteral("placeholder picture: %1 has no window icon (Qt's logo)").arg(PathOf(AWindow));
    QSet<const QAction*> seen;
    auto action = [&](const QAction* a, const QWidget* AWhere) {
        if (!a || seen.contains(a) || a->isSeparator() || !a->isVisible())
            return;
        seen.insert(a);
        if (IsPlaceholderPicture(a->icon()))
            faults << Fault(QStringLiteral("placeholder picture"), AWhere, Shown(a->text()));
    };
    for (QWidget* w : Visible(AWindow)) {
        if (auto* t = qobject_cast<QToolButton*>(w); t && t->defaultAction()) {
            action(t->defaultAction(), t);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (IsPlaceholderPicture(b->icon()))
                faults << Fault(QStringLiteral("placeholder picture"), b, Shown(b->text()).isEmpty() ? b->toolTip() : Shown(b->text()));
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                if (a->menu())
                    for (QAction* item : a->menu()->actions())
                        action(item, a->menu());
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            int n = 0;
            for (QTreeWidgetItemIterator it(tree); *it && n < 500; ++it, ++n)
                if (IsPlaceholderPicture((*it)->icon(0))) {
                    faults << Fault(QStringLiteral("placeholder picture"), tree, (*it)->text(0));
                    break;
                }
        }
    }
    return faults;
}

// ---------------------------------------------------------------------------------------------

struct TWordCheck::TDictionary {
    std::unique_ptr<Hunspell> Speller;
};

TWordCheck::TWordCheck() : FDictionary(std::make_unique<TDictionary>()) {}
TWordCheck::~TWordCheck() = default;

bool TWordCheck::Loaded() const
{
    return FDictionary->Speller != nullptr;
}

bool TWordCheck::Load(const QString& AWordList, const QString& ALatinList, QString* AError)
{
    auto fail = [AError](const QString& AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    const QString dir = qEnvironmentVariable("KV_HUNSPELL_DIR", QStringLiteral("/usr/share/hunspell"));
    const QString aff = dir + QStringLiteral("/ru_RU.aff");
    const QString dic = dir + QStringLiteral("/ru_RU.dic");
    if (!QFile::exists(aff) || !QFile::exists(dic))
        return fail(QStringLiteral("no Russian dictionary in %1 (hunspell-ru)").arg(dir));
    FDictionary->Speller = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    auto read = [&](const QString& AFile, QSet<QString>& AWords) {
        QFile file(AFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return fail(QStringLiteral("cannot read %1").arg(AFile));
        while (!file.atEnd()) {
            QString line = QString::fromUtf8(file.readLine());
            const int hash = line.indexOf(QLatin1Char('#'));
            if (hash >= 0)
                line.truncate(hash);
            for (const QString& word : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                AWords.insert(word);
        }
        return true;
    };
    QSet<QString> latin;
    if (!read(AWordList, FWords) || !read(ALatinList, latin))
        return false;
    // Allowed names are found whatever their case ("Csv", "CSV").
    for (const QString& w : latin)
        FLatin.insert(w.toLower());
    return true;
}

QStringList TWordCheck::Check(const QString& AText) const
{
    QStringList faults;
    static const QRegularExpression word(QStringLiteral("\\p{L}+"), QRegularExpression::UseUnicodePropertiesOption);
    // A file's path is data, not words: its folders are the user's and the system's own names.
    static const QRegularExpression path(QStringLiteral("(?:^|(?<=[\\s'\"«(]))(?:[A-Za-z]:)?[/\\\\][^\\s'\"»)]*"));
    // So is a file's name ("orders.ini", "Отчёт_2025.xlsx"): a name with an extension of Latin
    // letters and digits.
    static const QRegularExpression file(QStringLiteral("(?<![\\p{L}\\d_.-])[\\p{L}\\d_-]+(?:\\.[\\p{L}\\d_-]+)*\\.[A-Za-z][A-Za-z\\d]{0,4}(?![\\p{L}\\d_])"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QString text = AText;
    text.replace(path, QStringLiteral(" "));
    text.replace(file, QStringLiteral(" "));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (w.size() < 2)
            continue;
        bool cyrillic = false;
        bool latin = false;
        for (QChar c : w) {
            cyrillic |= c.script() == QChar::Script_Cyrillic;
            latin |= c.script() == QChar::Script_Latin;
        }
        if (FWords.contains(w) || FWords.contains(w.toLower()))
            continue;
        if (cyrillic && !latin) {
            if (FDictionary->Speller && FDictionary->Speller->spell(w.toStdString()))
                continue;
            // The dictionary writes "е" for "ё".
            QString e = w;
            e.replace(QChar(0x0451), QChar(0x0435)).replace(QChar(0x0401), QChar(0x0415));
            if (e != w && FDictionary->Speller && FDictionary->Speller->spell(e.toStdString()))
                continue;
            faults << QStringLiteral("spelling: '%1'").arg(w);
        } else if (latin && !cyrillic) {
            if (!FLatin.contains(w.toLower()))
                faults << QStringLiteral("English: '%1'").arg(w);
        } else if (latin && cyrillic) {
            faults << QStringLiteral("spelling: '%1' (Latin and Cyrillic letters)").arg(w);
        }
    }
    faults.removeDuplicates();
    return faults;
}

namespace {
const TWordCheck* gWordCheck = nullptr;
}

void SetWordCheck(const TWordCheck* ACheck)
{
    gWordCheck = ACheck;
}

const TWordCheck* WordCheck()
{
    return gWordCheck;
}

QStringList Words(QWidget* AWindow, const TWordCheck& ACheck)
{
    QStringList faults;
    for (const TShownText& t : ShownTexts(AWindow))
        for (const QString& f : ACheck.Check(t.Text))
            faults << QStringLiteral("%1 in %2 '%3'").arg(f, t.Widget, t.Text.simplified().left(80));
    faults.removeDuplicates();
    return faults;
}

bool TExemptions::Load(const QString& AFile, QString* AError)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (AError)
            *AError = QStringLiteral("cannot read %1").arg(AFile);
        return false;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('|'));
        TRule rule;
        rule.Line = line;
        rule.Picture = parts.value(0).trimmed();
        rule.Fault = parts.value(1).trimmed();
        rule.Why = parts.mid(2).join(QLatin1Char('|')).trimmed();
        FRules << rule;
    }
    return true;
}

QStringList TExemptions::Apply(const QStringList& AFaults)
{
    QStringList kept;
    for (const QString& f : AFaults) {
        const int colon = f.indexOf(QStringLiteral(": "));
        const QString picture = colon < 0 ? QString() : f.left(colon);
        const QString finding = colon < 0 ? f : f.mid(colon + 2);
        bool exempt = false;
        for (TRule& r : FRules) {
            if (r.Why.isEmpty())
                continue;
            const QRegularExpression p(QStringLiteral("^(?:%1)$").arg(r.Picture), QRegularExpression::UseUnicodePropertiesOption);
            const QRegularExpression q(r.Fault, QRegularExpression::UseUnicodePropertiesOption);
            if (p.match(picture).hasMatch() && q.match(finding).hasMatch()) {
                r.Used = true;
                exempt = true;
            }
        }
        if (!exempt)
            kept << f;
    }
    return kept;
}

QStringList TExemptions::Unused() const
{
    QStringList result;
    for (const TRule& r : FRules) {
        if (r.Why.isEmpty())
            result << QStringLiteral("exemption without its reason: ") + r.Line;
        else if (!r.Used)
            result << QStringLiteral("exemption that exempts nothing: ") + r.Line;
    }
    return result;
}

QStringList Report(const QStringList& AFaults)
{
    static const QRegularExpression word(QStringLiteral("^((?:spelling|English): '[^']*')"));
    QStringList order;
    QHash<QString, QStringList> pictures;
    QHash<QString, QString> example;
    for (const QString& f : AFaults) {
        const int colon = f.indexOf(QStringLiteral(": "));
        const QString picture = colon < 0 ? QString() : f.left(colon);
        const QString finding = colon < 0 ? f : f.mid(colon + 2);
        const QRegularExpressionMatch m = word.match(finding);
        const QString key = m.hasMatch() ? m.captured(1) : finding;
        if (!pictures.contains(key)) {
            order << key;
            example.insert(key, finding);
        }
        if (!pictures[key].contains(picture))
            pictures[key] << picture;
    }
    QStringList lines;
    for (const QString& key : order) {
        const QStringList& p = pictures.value(key);
        lines << (p.size() > 1 ? QStringLiteral("%1 [%2 pictures, first %3]").arg(example.value(key)).arg(p.size()).arg(p.first())
                               : QStringLiteral("%1 [%2]").arg(example.value(key), p.first()));
    }
    return lines;
}

QStringList Reading(QWidget* AWindow)
{
    QStringList faults = CutTexts(AWindow);
    faults << ScrollingPages(AWindow) << ChartsDrawnTwice(AWindow) << PlaceholderPictures(AWindow);
    if (gWordCheck)
        faults << Words(AWindow, *gWordCheck);
    return faults;
}

} // namespace KvShots
