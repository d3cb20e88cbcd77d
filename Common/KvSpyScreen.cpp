#include "Common/KvSpyScreen.h"

#include "framework/platform/Paths.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The image control: its picture drawn stretched over the whole control.
class TStretchedImage : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QPixmap picture = pixmap();
        if (picture.isNull() || width() <= 0 || height() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), picture);
    }
};

} // namespace

TKvSpyScreenImage::TKvSpyScreenImage(QWidget* AOwner) : QFrame(AOwner)
{
    resize(200, 200);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FScrollBox = new QScrollArea(this);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setWidgetResizable(false);
    FCanvas = new QWidget();
    FScrollBox->setWidget(FCanvas);
    FImage = new TStretchedImage(FCanvas);
    FImage->setObjectName(QStringLiteral("Image"));
    FImage->move(0, 0);
    FImage->installEventFilter(this);
    layout->addWidget(FScrollBox, 1);

    FImageLavel = new QLabel(this);
    FImageLavel->setObjectName(QStringLiteral("ImageLavel"));
    FImageLavel->setAlignment(Qt::AlignCenter);
    QPalette lp = FImageLavel->palette();
    lp.setColor(QPalette::WindowText, Qt::red);
    FImageLavel->setPalette(lp);
    FImageLavel->installEventFilter(this);
    layout->addWidget(FImageLavel);
    LayoutImage();
}

TKvSpyScreenImage::~TKvSpyScreenImage() = default;

void TKvSpyScreenImage::AddFile(const QString& AFileName)
{
    const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    const auto it = std::lower_bound(FFileList.begin(), FFileList.end(), AFileName, less);
    if (it != FFileList.end() && it->compare(AFileName, Qt::CaseInsensitive) == 0)
        return;
    FFileList.insert(it, AFileName);
}

void TKvSpyScreenImage::ClearFiles()
{
    FFileList.clear();
    FItemIndex = -1;
}

void TKvSpyScreenImage::SetItemIndex(int Value)
{
    if (Value == FItemIndex)
        return;
    FItemIndex = Value;
    if (Value < 0 || Value >= FFileList.size())
        return;
    const QString path = FFileList.at(Value);
    if (path != FPictureFileName)
        LoadPicture(path);
}

bool TKvSpyScreenImage::LoadPicture(const QString& AFileName)
{
    QPixmap picture;
    const bool ok = picture.load(KvResolvePath(AFileName));
    FPicture = picture;
    FImage->setPixmap(picture);
    FPictureFileName = AFileName;
    LayoutImage();
    return ok;
}

void TKvSpyScreenImage::GoFirst()
{
    if (!FFileList.isEmpty())
        SetItemIndex(0);
}

void TKvSpyScreenImage::GoBack()
{
    if (FItemIndex > 0)
        SetItemIndex(FItemIndex - 1);
}

void TKvSpyScreenImage::GoAhead()
{
    if (FItemIndex < FFileList.size() - 1)
        SetItemIndex(FItemIndex + 1);
}

void TKvSpyScreenImage::GoLast()
{
    SetItemIndex(int(FFileList.size()) - 1);
}

void TKvSpyScreenImage::LabelMouseClick(int AX)
{
    if (AX > FImageLavel->width() / 2)
        GoAhead();
    else
        GoBack();
}

void TKvSpyScreenImage::SetImageSize(const QSize& ASize)
{
    FFixedSize = ASize;
    LayoutImage();
}

QSize TKvSpyScreenImage::ImageSize() const
{
    return FImage->size();
}

void TKvSpyScreenImage::ClearImageSize()
{
    FFixedSize = QSize();
    LayoutImage();
}

void TKvSpyScreenImage::LayoutImage()
{
    const QSize box = FScrollBox->viewport()->size();
    if (!FFixedSize.isValid()) {
        FCanvas->resize(box);
        FImage->setGeometry(0, 0, box.width(), box.height());
        return;
    }
    const QSize image = FFixedSize;
    FCanvas->resize(std::max(image.width(), box.width()), std::max(image.height(), box.height()));
    const int left = image.width() < box.width() ? (box.width() - image.width()) / 2 : 0;
    const int top = image.height() < box.height() ? (box.height() - image.height()) / 2 : 0;
    FImage->setGeometry(left, top, image.width(), image.height());
    FScrollBox->horizontalScrollBar()->setValue((image.width() - box.width()) / 2);
    FScrollBox->verticalScrollBar()->setValue((image.height() - box.height()) / 2);
}

void TKvSpyScreenImage::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    LayoutImage();
}

bool TKvSpyScreenImage::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FImageLavel && AEvent->type() == QEvent::MouseButtonPress) {
        LabelMouseClick(static_cast<QMouseEvent*>(AEvent)->position().toPoint().x());
        return true;
    }
    if (AWatched == FImage && AEvent->type() == QEvent::MouseButtonDblClick && OnImageDblClick) {
        OnImageDblClick();
        return true;
    }
    return QFrame::eventFilter(AWatched, AEvent);
}
