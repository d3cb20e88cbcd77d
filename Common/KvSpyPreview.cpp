#include "Common/KvSpyPreview.h"

#include "Common/KvSpyScreen.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

TfrmSpyPreview::TfrmSpyPreview(QWidget* AOwner) : QDialog(AOwner, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSpyPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    layout->addWidget(ToolBar);
    sbxScreen = new QScrollArea(this);
    sbxScreen->setObjectName(QStringLiteral("sbxScreen"));
    sbxScreen->setFrameShape(QFrame::NoFrame);
    sbxScreen->setWidgetResizable(true);
    sbxScreen->setBackgroundRole(QPalette::Dark);
    layout->addWidget(sbxScreen, 1);

    auto action = [this](const QString& name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        addAction(a);
        return a;
    };
    actGoFirst = action(QStringLiteral("actGoFirst"), QStringLiteral("Начало"), QKeySequence(Qt::Key_Home));
    actGoBack = action(QStringLiteral("actGoBack"), QStringLiteral("Предыдущий"), QKeySequence(Qt::Key_PageUp));
    actGoAhead = action(QStringLiteral("actGoAhead"), QStringLiteral("Следующий"), QKeySequence(Qt::Key_PageDown));
    actGoLast = action(QStringLiteral("actGoLast"), QStringLiteral("Конец"), QKeySequence(Qt::Key_End));
    actExit = action(QStringLiteral("actExit"), QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    actSlideShow = action(QStringLiteral("actSlideShow"), QStringLiteral("Слайд-шоу"), QKeySequence());
    actSlideShow->setCheckable(true);
    actCopy = action(QStringLiteral("actCopy"), QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
    actZoomIn = action(QStringLiteral("actZoomIn"), QStringLiteral("Увеличить"), QKeySequence());
    actZoomOut = action(QStringLiteral("actZoomOut"), QStringLiteral("Уменьшить"), QKeySequence());

    ToolBar->addAction(actZoomIn);
    ToolBar->addAction(actZoomOut);
    ToolBar->addSeparator();
    ToolBar->addAction(actGoFirst);
    ToolBar->addAction(actGoBack);
    lblCurrentItem = new QLabel(ToolBar);
    lblCurrentItem->setObjectName(QStringLiteral("lblCurrentItem"));
    lblCurrentItem->setAlignment(Qt::AlignCenter);
    lblCurrentItem->setMinimumWidth(80);
    ToolBar->addWidget(lblCurrentItem);
    ToolBar->addAction(actGoAhead);
    ToolBar->addAction(actGoLast);
    ToolBar->addSeparator();
    ToolBar->addAction(actCopy);
    ToolBar->addAction(actSlideShow);
    ToolBar->addSeparator();
    ToolBar->addAction(actExit);

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(actGoFirst);
    PopupMenu->addAction(actGoBack);
    PopupMenu->addAction(actGoAhead);
    PopupMenu->addAction(actGoLast);
    PopupMenu->addSeparator();
    PopupMenu->addAction(actCopy);
    PopupMenu->addAction(actSlideShow);
    PopupMenu->addSeparator();
    PopupMenu->addAction(actExit);
    setContextMenuPolicy(Qt::CustomContextMenu);
    KvConnect(this, &QWidget::customContextMenuRequested, this,
              [this](const QPoint& pos) { PopupMenu->popup(mapToGlobal(pos)); });

    tmrSlideShow = new QTimer(this);
    tmrSlideShow->setInterval(2000);
    KvConnect(tmrSlideShow, &QTimer::timeout, this, [this](auto...) { tmrSlideShowTimer(); });

    KvConnect(actGoFirst, &QAction::triggered, this, [this](bool) { Navigate(&TKvSpyScreenImage::GoFirst); });
    KvConnect(actGoBack, &QAction::triggered, this, [this](bool) { Navigate(&TKvSpyScreenImage::GoBack); });
    KvConnect(actGoAhead, &QAction::triggered, this, [this](bool) { Navigate(&TKvSpyScreenImage::GoAhead); });
    KvConnect(actGoLast, &QAction::triggered, this, [this](bool) { Navigate(&TKvSpyScreenImage::GoLast); });
    KvConnect(actExit, &QAction::triggered, this, [this](bool) { reject(); });
    KvConnect(actSlideShow, &QAction::triggered, this, [this](bool) { SlideShowClick(); });
    KvConnect(actCopy, &QAction::triggered, this, [this](bool) {
        if (FScreenImage && QGuiApplication::clipboard())
            QGuiApplication::clipboard()->setPixmap(FScreenImage->Picture());
    });
    KvConnect(actZoomIn, &QAction::triggered, this, [this](bool) { SetScale(FScale + 10); });
    KvConnect(actZoomOut, &QAction::triggered, this, [this](bool) { SetScale(FScale - 10); });
}

TfrmSpyPreview::~TfrmSpyPreview() = default;

int TfrmSpyPreview::Execute()
{
    FormShow();
    return Dialogs().ExecModal(this);
}

void TfrmSpyPreview::FormShow()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    if (FScreenImage) {
        FScreenImage->setParent(nullptr);
        sbxScreen->setWidget(FScreenImage);
        FScreenImage->OnImageDblClick = [this]() { reject(); };
        FScreenImage->ScrollBox()->viewport()->installEventFilter(this);
        const QSize own = FScreenImage->Picture().size();
        FScale = 100;
        FScreenImage->SetImageSize(own.isValid() ? own : QSize(0, 0));
        SetScale(100);
    }
    ShowCurrentItem();
}

void TfrmSpyPreview::ShowCurrentItem()
{
    if (!FScreenImage) {
        lblCurrentItem->clear();
        return;
    }
    // A picture shown straight from its path counts as one of one.
    const int count = int(FScreenImage->FileList().size());
    if (count == 0)
        lblCurrentItem->setText(FScreenImage->Picture().isNull() ? QString() : QStringLiteral("1 из 1"));
    else
        lblCurrentItem->setText(QStringLiteral("%1 из %2").arg(FScreenImage->ItemIndex() + 1).arg(count));
}

void TfrmSpyPreview::SetScale(int Value)
{
    if (!FScreenImage || Value < 10 || Value > 500)
        return;
    const QSize image = FScreenImage->ImageSize();
    const QSize scaled(int(std::lround(image.width() * double(Value) / FScale)),
                       int(std::lround(image.height() * double(Value) / FScale)));
    FScale = Value;
    FScreenImage->SetImageSize(scaled);
}

void TfrmSpyPreview::Navigate(void (TKvSpyScreenImage::*AMove)())
{
    if (!FScreenImage)
        return;
    (FScreenImage->*AMove)();
    ShowCurrentItem();
}

bool TfrmSpyPreview::SlideShow() const
{
    return tmrSlideShow->isActive();
}

void TfrmSpyPreview::SetSlideShow(bool AValue)
{
    if (AValue)
        tmrSlideShow->start();
    else
        tmrSlideShow->stop();
    actSlideShow->setChecked(AValue);
}

void TfrmSpyPreview::SlideShowClick()
{
    if (!FScreenImage) {
        actSlideShow->setChecked(false);
        return;
    }
    if (!SlideShow()) {
        FScreenImage->GoFirst();
        ShowCurrentItem();
    }
    SetSlideShow(!SlideShow());
}

void TfrmSpyPreview::tmrSlideShowTimer()
{
    if (FScreenImage && FScreenImage->ItemIndex() < FScreenImage->FileList().size() - 1)
        FScreenImage->GoAhead();
    else
        SetSlideShow(false);
    ShowCurrentItem();
    Application()->ProcessMessages();
}

void TfrmSpyPreview::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Space) {
        reject();
        return;
    }
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)) {
        actSlideShow->trigger();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TfrmSpyPreview::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    Q_UNUSED(AEvent);
    reject();
}

void TfrmSpyPreview::wheelEvent(QWheelEvent* AEvent)
{
    const int dy = AEvent->angleDelta().y();
    if (dy < 0)
        SetScale(FScale + 5);
    else if (dy > 0)
        SetScale(FScale - 5);
    AEvent->accept();
}

bool TfrmSpyPreview::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (FScreenImage && AWatched == FScreenImage->ScrollBox()->viewport() && AEvent->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(AEvent));
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
