#include "cube/CubeDimensions.h"

#include "cube/CubeEngine.h"
#include "cube/CubeSelectDimList.h"

#include "framework/ui/PlainText.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <cmath>

namespace {

// The one value list of all bars and the dimension it shows.
QPointer<TfrmCubeSelectDimList> xForm;
QString xFieldName;

int RoundEven(double v) { return int(std::nearbyint(v)); }

} // namespace

QString CubeDimensionMimeType() { return QStringLiteral("application/x-kv-cube-dimension"); }

namespace {

// The pointer of a drag over a bar: an arrow whose tip is the picture's centre (the hot spot of
// a drag cursor), and beside it where the dimension lands: between two sections ("|" with an
// arrow at its left for before the section, at its right for after it) or in place of the
// section (two arrows crossing).
QPixmap DrawDimensionCursor(int ACursor)
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon arrow({QPoint(16, 16), QPoint(16, 30), QPoint(19, 27), QPoint(22, 31), QPoint(24, 30),
                          QPoint(21, 26), QPoint(26, 26)});
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.setPen(QPen(Qt::black, 2));
    switch (ACursor) {
    case crLeftDim: // |<- : before the section
        p.drawLine(3, 2, 3, 13);
        p.drawLine(5, 7, 14, 7);
        p.drawLine(5, 7, 8, 4);
        p.drawLine(5, 7, 8, 10);
        break;
    case crRightDim: // ->| : after the section
        p.drawLine(14, 2, 14, 13);
        p.drawLine(3, 7, 12, 7);
        p.drawLine(12, 7, 9, 4);
        p.drawLine(12, 7, 9, 10);
        break;
    default: // <-> over <-> : swapped with the section
        p.drawLine(2, 4, 14, 4);
        p.drawLine(14, 4, 11, 1);
        p.drawLine(2, 11, 14, 11);
        p.drawLine(2, 11, 5, 14);
        break;
    }
    return pix;
}

} // namespace

QPixmap CubeDimensionCursorPicture(int ACursor)
{
    static const QPixmap swap = DrawDimensionCursor(crSwapDim);
    static const QPixmap left = DrawDimensionCursor(crLeftDim);
    static const QPixmap right = DrawDimensionCursor(crRightDim);
    switch (ACursor) {
    case crSwapDim:
        return swap;
    case crLeftDim:
        return left;
    case crRightDim:
        return right;
    default:
        return QPixmap();
    }
}

void TCubeDimensionBar::SetDragCursor(int v)
{
    FDragCursor = v;
    // The drag under way shows it from the next move on (the framework's own for crDragDefault).
    if (FDrag)
        FDrag->setDragCursor(CubeDimensionCursorPicture(v), Qt::MoveAction);
}

TCubeDimensionBar::TCubeDimensionBar(QWidget* AParent) : QWidget(AParent)
{
    setAcceptDrops(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FDimensionFont = font();
}

TCubeDimensionBar::~TCubeDimensionBar()
{
    if (xForm && xForm->parent() == this) {
        // The list goes with the bar; while it goes it only hides.
        xForm->SetOnFinish(nullptr);
        xForm = nullptr;
    }
}

TfrmCubeSelectDimList* TCubeDimensionBar::FiltrationWindow() { return xForm.data(); }

void TCubeDimensionBar::SetDimensionType(TCubeDimensionTypes v)
{
    FDimensionType = v;
    Refresh1();
}

int TCubeDimensionBar::FieldCount() const { return FFields ? FFields->Count() : 0; }

void TCubeDimensionBar::SetSectionColor(const QColor& v)
{
    FSectionColor = v;
    update();
}

void TCubeDimensionBar::SetEnableFilter(bool v)
{
    FEnableFilter = v;
    update();
}

void TCubeDimensionBar::SetDimensionFont(const QFont& v)
{
    FDimensionFont = v;
    update();
}

void TCubeDimensionBar::SetAutoScale(bool v)
{
    FAutoScale = v;
    RecalcSize();
}

TCubeDimensions* TCubeDimensionBar::Side() const
{
    if (!FCubeEngine)
        return nullptr;
    switch (FDimensionType) {
    case cdtCols:
        return &FCubeEngine->Cols();
    case cdtRows:
        return &FCubeEngine->Rows();
    default:
        return nullptr;
    }
}

QString TCubeDimensionBar::FieldNameAt(int i) const
{
    return FFields && i >= 0 && i < FFields->Count() ? FFields->Items(i)->FieldName() : QString();
}

int TCubeDimensionBar::TextWidth(const QFont& f, const QString& s) const
{
    return QFontMetrics(f).horizontalAdvance(s);
}

void TCubeDimensionBar::Refresh1()
{
    if (!FCubeEngine || !FCubeEngine->Active())
        return;
    TCubeFields& all = FCubeEngine->CubeFields();
    TCubeSourceFields* list = FDimensionType == cdtCols   ? &all.ColFields()
                              : FDimensionType == cdtRows ? &all.RowFields()
                                                          : &all.Fields();
    bool same = FSections.size() == list->Count();
    for (int i = 0; same && i < list->Count(); ++i)
        same = FSections.at(i).Text == list->Items(i)->DisplayLabel();
    FFields = list;
    if (same) {
        // The sections stay; their filter buttons show the filters as they are now.
        update();
        return;
    }
    FSections.clear();
    for (int i = 0; i < list->Count(); ++i) {
        THeaderSection s;
        s.Text = list->Items(i)->DisplayLabel();
        FSections << s;
    }
    RecalcSize();
}

int TCubeDimensionBar::CalcSectionWidth(int no)
{
    if (no < 0 || no >= FSections.size() || no >= FieldCount())
        return 0;
    const TCubeSourceField* field = FFields->Items(no);
    const QString total = CubeTexts().ScllResult + QStringLiteral("WW");
    if (FDimensionType == cdtRows) {
        TCubeCacheStrCol* col = field->CasheCol();
        if (!col)
            return 0;
        if (col->Width() == 0) {
            QFont plain = FDimensionFont;
            plain.setBold(false);
            plain.setItalic(false);
            plain.setUnderline(false);
            plain.setStrikeOut(false);
            int w = qMax(col->MaxValueLenght() * TextWidth(plain, QStringLiteral("W")), TextWidth(plain, total));
            // The section shows its caption whole beside its filter button (a year's values are
            // shorter than "Год (Дата)").
            w = qMax(w, TextWidth(FDimensionFont, field->DisplayLabel()) + 2 + 21);
            w = qMin(w, TextWidth(FDimensionFont, QStringLiteral("W")) * 20);
            col->SetWidth(w);
        }
        return col->Width();
    }
    return qMax(TextWidth(FDimensionFont, field->DisplayLabel() + QStringLiteral("WWW")),
                TextWidth(FDimensionFont, total));
}

void TCubeDimensionBar::RecalcSize()
{
    for (int i = 0; i < FSections.size() && i < FieldCount(); ++i) {
        const int w = CalcSectionWidth(i);
        THeaderSection& s = FSections[i];
        if (FDimensionType == cdtRows)
            s.Width = w;
        else {
            s.MinWidth = w;
            s.MaxWidth = w;
            s.Width = w;
        }
    }
    ScaleSections();
    setFixedHeight(FSections.isEmpty() ? 1 : 20);
    LayoutSections();
}

void TCubeDimensionBar::ScaleSections()
{
    if (!FFields)
        return;
    const int n = qMin(int(FSections.size()), FieldCount());
    qint64 natural = 0;
    qint64 current = 0;
    for (int i = 0; i < n; ++i) {
        natural += CalcSectionWidth(i);
        current += FSections.at(i).Width;
    }
    const qint64 divisor = FDimensionType == cdtRows ? current : natural;
    if (FAutoScale && divisor > 0) {
        const double room = double(qMin<qint64>(width(), natural));
        for (int i = 0; i < n; ++i) {
            const int w = RoundEven(CalcSectionWidth(i) * room / double(divisor));
            THeaderSection& s = FSections[i];
            if (FDimensionType != cdtRows) {
                s.MaxWidth = w;
                s.MinWidth = w;
            }
            s.Width = w;
        }
    }
    LayoutSections();
}

void TCubeDimensionBar::LayoutSections()
{
    int left = 0;
    for (THeaderSection& s : FSections) {
        s.Left = left;
        left += s.Width;
    }
    update();
}

int TCubeDimensionBar::ButtonImageIndex(int section) const
{
    if (!FEnableFilter || section < 0 || section >= FSections.size())
        return -1;
    int index = 0;
    const QString name = FieldNameAt(section);
    if (FCubeEngine && !name.isEmpty() && FCubeEngine->DimensionFilters().ItemIndex(name) >= 0)
        index = 2;
    if (FActiveButton && FActiveSection == section)
        ++index;
    return index;
}

void TCubeDimensionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setFont(FDimensionFont);
    for (int i = 0; i < FSections.size(); ++i) {
        const THeaderSection& s = FSections.at(i);
        const QRect r(s.Left, 0, s.Width, height());
        p.fillRect(r, FSectionColor);
        p.setPen(FDimensionFont.bold() ? Qt::white : palette().color(QPalette::ButtonText));
        p.setClipRect(r);
        p.drawText(QRect(r.left() + 2, 2, r.width() - 2, r.height() - 2), Qt::AlignLeft | Qt::AlignTop, s.Text);
        p.setClipping(false);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        const int image = ButtonImageIndex(i);
        if (image >= 0 && FIconImages && image < FIconImages->size()) {
            const QRect box(r.left() + r.width() - 21, 1, 19, height() - 2);
            p.fillRect(box, FSectionColor);
            p.drawPixmap(box.left(), 1, FIconImages->at(image));
        }
    }
}

int TCubeDimensionBar::GetSectionNo(int X, int Y) const
{
    if (X < 0 || Y < 0 || X > width() || Y > height())
        return -1;
    for (int i = 0; i < FSections.size(); ++i)
        if (FSections.at(i).Left <= X && X < FSections.at(i).Right())
            return i;
    return -1;
}

bool TCubeDimensionBar::IsButtonEnter(int X, int Y) const
{
    if (!(1 < Y && Y <= height() - 2))
        return false;
    const int i = GetSectionNo(X, Y);
    if (i < 0)
        return false;
    const THeaderSection& s = FSections.at(i);
    return s.Right() - 21 < X && X < s.Right() - 8;
}

bool TCubeDimensionBar::IsResizeZone(int X, int Y) const
{
    const int i = GetSectionNo(X, Y);
    if (i < 0)
        return false;
    const THeaderSection& s = FSections.at(i);
    return X > s.Left + s.Width - 4 || X < s.Left + 4;
}

TDropPosition TCubeDimensionBar::GetDropPosition(int X, int Y) const
{
    const int i = GetSectionNo(X, Y);
    if (i < 0)
        return dpLeft;
    const int w = FSections.at(i).Width;
    const int d = X - FSections.at(i).Left;
    if (d <= w / 3)
        return dpLeft;
    if (d < w * 2 / 3)
        return dpCenter;
    return dpRight;
}

void TCubeDimensionBar::AddField(int Index, const QString& FieldName)
{
    TCubeDimensions* side = Side();
    if (!side || Index < 0)
        return;
    TCubeDimension* d = Index >= side->Count() ? side->Add() : side->Insert(Index);
    d->SetFieldName(FieldName);
}

void TCubeDimensionBar::RemoveField(int Index)
{
    TCubeDimensions* side = Side();
    if (!side || Index < 0 || Index >= side->Count())
        return;
    side->Delete(Index);
}

// Clears and builds the engine; when the build fails, undo takes the change back and the engine
// is built again (a second failure passes on).
void TCubeDimensionBar::Rebuild(const std::function<void()>& undo)
{
    try {
        FCubeEngine->Clear();
        FCubeEngine->Build();
    } catch (...) {
        undo();
        FCubeEngine->Clear();
        FCubeEngine->Build();
    }
}

namespace {

// Both sides of an engine, to be put back after a refused rearrangement.
struct TSides {
    QStringList Cols, Rows;
    explicit TSides(TCubeEngine* e) : Cols(e->Cols().Names()), Rows(e->Rows().Names()) {}
    void Restore(TCubeEngine* e) const
    {
        e->Cols().Clear();
        for (const QString& n : Cols)
            e->Cols().AddName(n);
        e->Rows().Clear();
        for (const QString& n : Rows)
            e->Rows().AddName(n);
    }
};

} // namespace

void TCubeDimensionBar::ChangeFields(TCubeDimensionBar* Source, int srcIndex, int dstIndex)
{
    if (!FCubeEngine || !Source)
        return;
    const TSides before(FCubeEngine);
    if (Source == this) {
        if (FDimensionType == cdtUnused)
            return;
        const QString name = FieldNameAt(srcIndex);
        if (name.isEmpty())
            return;
        AddField(dstIndex, name);
        RemoveField(srcIndex > dstIndex ? srcIndex + 1 : srcIndex);
    } else if (FDimensionType == cdtUnused) {
        if (Source->FieldCount() < 2
            && ((Source->DimensionType() == cdtRows && FCubeEngine->Cols().Count() == 0)
                || (Source->DimensionType() == cdtCols && FCubeEngine->Rows().Count() == 0)))
            return;
        Source->RemoveField(srcIndex);
    } else {
        const QString name = Source->FieldNameAt(srcIndex);
        if (name.isEmpty())
            return;
        AddField(dstIndex, name);
        Source->RemoveField(srcIndex);
    }
    Rebuild([&] { before.Restore(FCubeEngine); });
}

void TCubeDimensionBar::SwapFields(TCubeDimensionBar* Source, int srcIndex, int dstIndex)
{
    if (!FCubeEngine || !Source)
        return;
    const QString name1 = Source->FieldNameAt(srcIndex);
    const QString name2 = FieldNameAt(dstIndex);
    if (name1.isEmpty() || name2.isEmpty())
        return;
    const TSides before(FCubeEngine);
    if (Source->DimensionType() != cdtUnused) {
        Source->AddField(srcIndex, name2);
        Source->RemoveField(srcIndex + 1);
    }
    if (FDimensionType != cdtUnused) {
        AddField(dstIndex, name1);
        RemoveField(dstIndex + 1);
    }
    Rebuild([&] { before.Restore(FCubeEngine); });
}

bool TCubeDimensionBar::DragOver(QObject* Source, int X, int Y)
{
    FDragSource = Source;
    auto* bar = qobject_cast<TCubeDimensionBar*>(Source);
    const bool accept = bar && (bar != this || GetSectionNo(X, Y) != FDragCellNum);
    if (bar) {
        if (!accept)
            bar->SetDragCursor(crDragDefault);
        else
            switch (GetDropPosition(X, Y)) {
            case dpLeft:
                bar->SetDragCursor(crLeftDim);
                break;
            case dpCenter:
                bar->SetDragCursor(crSwapDim);
                break;
            case dpRight:
                bar->SetDragCursor(crRightDim);
                break;
            }
    }
    return accept;
}

void TCubeDimensionBar::DragLeave(QObject* Source)
{
    if (auto* bar = qobject_cast<TCubeDimensionBar*>(Source))
        bar->SetDragCursor(crDragDefault);
}

void TCubeDimensionBar::DragDrop(QObject* Source, int X, int Y)
{
    auto* bar = qobject_cast<TCubeDimensionBar*>(Source);
    if (!bar)
        return;
    const int count = FieldCount();
    int target = GetSectionNo(X, Y);
    if (target < 0)
        target = count;
    const int src = bar->DragCellNum();
    switch (GetDropPosition(X, Y)) {
    case dpCenter:
        if (target < count)
            SwapFields(bar, src, target);
        else
            ChangeFields(bar, src, target);
        break;
    case dpRight:
        ChangeFields(bar, src, qMin(target + 1, count));
        break;
    case dpLeft:
        ChangeFields(bar, src, target);
        break;
    }
    setFocus();
}

void TCubeDimensionBar::PressAt(int X, int Y)
{
    if (!FCubeEngine || !FCubeEngine->Active())
        return;
    const int sec = GetSectionNo(X, Y);
    if (FEnableFilter && IsButtonEnter(X, Y)) {
        // The open list sees a press on its own button first and closes without passing it on;
        // one that still arrives here while the list shows closes it, and opens nothing.
        if (FVisibleWindow && xForm && xForm->isVisible() && xForm->parent() == this && xForm->Index() == sec)
            xForm->Finish(mrCancel);
        else
            DoFiltration(sec);
        return;
    }
    if (!IsResizeZone(X, Y)) {
        FDragCellNum = sec;
        FPressPos = QPoint(X, Y);
    }
}

void TCubeDimensionBar::DoFiltration(int FieldNo)
{
    if (!FCubeEngine || !FCubeEngine->CubeSource() || FieldNo < 0 || FieldNo >= FSections.size())
        return;
    xFieldName = FieldNameAt(FieldNo);
    TCubeCacheBase* cache = FCubeEngine->CubeSource()->Cache();
    const int index = cache->DimensionIndex(xFieldName);
    if (xFieldName.isEmpty() || index < 0)
        return;
    const QStringList values = cache->DimensionCol(index)->UniqueValues();
    const int filter = FCubeEngine->DimensionFilters().ItemIndex(xFieldName);
    const QStringList accepted =
        filter >= 0 ? FCubeEngine->DimensionFilters().Items(filter)->AcceptValues() : values;
    const THeaderSection& s = FSections.at(FieldNo);
    QPoint at = mapToGlobal(QPoint(s.Left, height()));
    delete xForm.data();
    xForm = new TfrmCubeSelectDimList(this);
    xForm->SetOnFinish([this] { CloseFiltrationWindow(); });
    xForm->SetIsOwnButton([this, FieldNo](const QPoint& global) {
        const QPoint p = mapFromGlobal(global);
        return IsButtonEnter(p.x(), p.y()) && GetSectionNo(p.x(), p.y()) == FieldNo;
    });
    xForm->SetValues(values);
    // The list is as wide as its section, at least 150 pixels, and wider when its longest value
    // needs it (goods names), within the screen.
    QListWidget* list = xForm->clbDimensions();
    const int valuesWidth = list->sizeHintForColumn(0) + 2 * list->frameWidth()
                            + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) + 4;
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const int screenWidth = scr ? scr->geometry().width() : at.x() + qMax(150, s.Width);
    const int w = qMin(qMax(qMax(150, s.Width), valuesWidth), qMax(150, screenWidth));
    if (at.x() + w > screenWidth)
        at.setX(screenWidth - w);
    // With no room under the bar (the window low on the screen) the list opens above the bar, as a
    // drop-down list does, so that it and its buttons stay whole on the screen.
    const int h = xForm->height();
    if (scr && at.y() + h > scr->geometry().bottom() + 1) {
        const int above = mapToGlobal(QPoint(0, 0)).y() - h;
        at.setY(above >= scr->geometry().top() ? above : qMax(scr->geometry().top(), scr->geometry().bottom() + 1 - h));
    }
    xForm->setGeometry(at.x(), at.y(), w, h);
    xForm->SetIndex(FieldNo);
    for (int i = 0; i < values.size(); ++i)
        xForm->SetChecked(i, accepted.contains(values.at(i), Qt::CaseInsensitive));
    xForm->clbDimensions()->setFocus();
    xForm->show();
    FVisibleWindow = true;
}

void TCubeDimensionBar::CloseFiltrationWindow()
{
    if (!xForm)
        return;
    if (xForm->ModalResult() == mrOk && FCubeEngine && FCubeEngine->CubeSource()) {
        const QStringList accepted = xForm->CheckedValues();
        if (TCubeCacheStrCol* col = FCubeEngine->CubeSource()->Cache()->FindDimension(xFieldName)) {
            if (accepted.size() == col->UniqueCount()) {
                const int i = FCubeEngine->DimensionFilters().ItemIndex(xFieldName);
                if (i >= 0)
                    FCubeEngine->DimensionFilters().Delete(i);
            } else
                FCubeEngine->SetLimitByDimension(xFieldName, accepted);
        }
        FCubeEngine->SetFiltered(true);
        FCubeEngine->Build();
    }
    if (xForm)
        xForm->hide();
    FVisibleWindow = false;
    // The list took the pointer while it was open: the bar heard nothing of it leaving. The hover
    // picture stays only on a button the pointer is over now.
    const QPoint p = mapFromGlobal(QCursor::pos());
    const bool over = FEnableFilter && rect().contains(p) && IsButtonEnter(p.x(), p.y());
    FActiveButton = over;
    FActiveSection = over ? GetSectionNo(p.x(), p.y()) : -1;
    update();
}

void TCubeDimensionBar::ResizeSection(int no, int width)
{
    if (no < 0 || no >= FSections.size())
        return;
    THeaderSection& s = FSections[no];
    s.Width = qBound(s.MinWidth, width, s.MaxWidth);
    LayoutSections();
    int sum = 0;
    for (const THeaderSection& x : FSections)
        sum += x.Width;
    resize(sum, height());
    if (FDimensionType == cdtRows && no < FieldCount())
        if (TCubeCacheStrCol* col = FFields->Items(no)->CasheCol())
            col->SetUserWidth(s.Width);
    if (OnSectionResize)
        OnSectionResize(this);
}

int TCubeDimensionBar::SizingSection(int X, int Y) const
{
    // Only the row bar's sections take a width from the user; the others keep their own.
    if (FDimensionType != cdtRows || !IsResizeZone(X, Y))
        return -1;
    int i = GetSectionNo(X, Y);
    if (X < FSections.at(i).Left + 4)
        --i;
    return i;
}

void TCubeDimensionBar::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    FDragCellNum = -1;
    const int i = SizingSection(p.x(), p.y());
    if (i >= 0) {
        FSizing = i;
        FSizingStart = p.x() - FSections.at(i).Width;
        return;
    }
    PressAt(p.x(), p.y());
}

void TCubeDimensionBar::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    if (FSizing >= 0 && (e->buttons() & Qt::LeftButton)) {
        ResizeSection(FSizing, p.x() - FSizingStart);
        return;
    }
    // Over a border that sizes its section the pointer says so.
    if (!(e->buttons() & Qt::LeftButton)) {
        if (SizingSection(p.x(), p.y()) >= 0)
            setCursor(Qt::SplitHCursor);
        else
            unsetCursor();
    }
    if ((e->buttons() & Qt::LeftButton) && FDragCellNum >= 0 && FDragCellNum < FieldCount()
        && (p - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        StartDrag();
        return;
    }
    const int sec = GetSectionNo(p.x(), p.y());
    if (sec >= 0 && FCubeEngine && sec < FieldCount()) {
        const QString name = FieldNameAt(sec);
        TCubeCacheStrCol* col = FFields->Items(sec)->CasheCol();
        const int distinct = col ? col->UniqueCount() : 0;
        const int f = FCubeEngine->DimensionFilters().ItemIndex(name);
        const int acceptedCount = f >= 0 ? FCubeEngine->DimensionFilters().Items(f)->AcceptValues().size() : distinct;
        setToolTip(KvPlainToolTip(CubeFormat(CubeTexts().ShdrDimensionsHint,
                                             {FSections.at(sec).Text, QString::number(acceptedCount), QString::number(distinct)})));
    }
    const bool over = FEnableFilter && IsButtonEnter(p.x(), p.y());
    if (over || FActiveButton) {
        FActiveButton = over;
        FActiveSection = over ? sec : -1;
        update();
    }
}

void TCubeDimensionBar::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    FSizing = -1;
}

void TCubeDimensionBar::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (FSizing < 0)
        unsetCursor();
    FActiveButton = false;
    FActiveSection = -1;
    update();
}

void TCubeDimensionBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutSections();
}

void TCubeDimensionBar::StartDrag()
{
    if (OnStartDrag)
        OnStartDrag(this);
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(CubeDimensionMimeType(), QByteArray::number(FDragCellNum));
    drag->setMimeData(mime);
    FDrag = drag;
    FDragCursor = crDragDefault;
    drag->exec(Qt::MoveAction);
    FDrag = nullptr;
    FDragCellNum = -1;
}

void TCubeDimensionBar::dragEnterEvent(QDragEnterEvent* e)
{
    if (!e->mimeData()->hasFormat(CubeDimensionMimeType()) || !qobject_cast<TCubeDimensionBar*>(e->source()))
        return;
    // A dimension dragged into the bar is the bar's, wherever the pointer is: refused over its own
    // section it must not go on to the panel under the bar (the corner panel would take it out of
    // the cube), and the bar must hear the moves that bring it over another section. So the entry
    // is always taken; each move then says whether a drop is accepted there.
    const QPoint p = e->position().toPoint();
    const bool accept = DragOver(e->source(), p.x(), p.y());
    e->acceptProposedAction();
    if (!accept)
        e->setDropAction(Qt::IgnoreAction);
}

void TCubeDimensionBar::dragMoveEvent(QDragMoveEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->mimeData()->hasFormat(CubeDimensionMimeType()) && DragOver(e->source(), p.x(), p.y()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TCubeDimensionBar::dragLeaveEvent(QDragLeaveEvent* e)
{
    QWidget::dragLeaveEvent(e);
    DragLeave(FDragSource);
}

void TCubeDimensionBar::dropEvent(QDropEvent* e)
{
    const QPoint p = e->position().toPoint();
    // Released where the bar refuses the dimension (over the section it was pressed on): nothing.
    if (!e->mimeData()->hasFormat(CubeDimensionMimeType()) || !DragOver(e->source(), p.x(), p.y())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    DragDrop(e->source(), p.x(), p.y());
}
