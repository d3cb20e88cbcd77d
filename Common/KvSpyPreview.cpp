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
    FUi.ToolBar = new QToolBar(this);
    layout->addWidget(FUi.ToolBar);
    FUi.sbxScreen = new QScrollArea(this);
    FUi.sbxScreen->setObjectName(QStringLiteral("sbxScreen"));
    FUi.sbxScreen->setFrameShape(QFrame::NoFrame);
    FUi.sbxScreen->setWidgetResizable(true);
    FUi.sbxScreen->setBackgroundRole(QPalette::Dark);
    layout->addWidget(FUi.sbxScreen, 1);

    auto action = [this](const QString& name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        addAction(a);
        return a;
    };
    FUi.actGoFirst = action(QStringLiteral("actGoFirst"), QStringLiteral("Начало"), QKeySequence(Qt::Key_Home));
    FUi.actGoBack = action(QStringLiteral("actGoBack"), QStringLiteral("Предыдущий"), QKeySequence(Qt::Key_PageUp));
    FUi.actGoAhead = action(QStringLiteral("actGoAhead"), QStringLiteral("Следующий"), QKeySequence(Qt::Key_PageDown));
    FUi.actGoLast = action(QStringLiteral("actGoLast"), QStringLiteral("Конец"), QKeySequence(Qt::Key_End));
    FUi.actExit = action(QStringLiteral("actExit"), QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    FUi.actSlideShow = action(QStringLiteral("actSlideShow"), QStringLiteral("Слайд-шоу"), QKeySequence());
    FUi.actSlideShow->setCheckable(true);
    // Enter, as the pop-up menu shows it; the keypad's Enter too.
    FUi.actSlideShow->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    FUi.actCopy = action(QStringLiteral("actCopy"), QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
    FUi.actZoomIn = action(QStringLiteral("actZoomIn"), QStringLiteral("Увеличить"), QKeySequence());
    FUi.actZoomOut = action(QStringLiteral("actZoomOut"), QStringLiteral("Уменьшить"), QKeySequence());

    FUi.ToolBar->addAction(FUi.actZoomIn);
    FUi.ToolBar->addAction(FUi.actZoomOut);
    FUi.ToolBar->addSeparator();
    FUi.ToolBar->addAction(FUi.actGoFirst);
    FUi.ToolBar->addAction(FUi.actGoBack);
    FUi.lblCurrentItem = new QLabel(FUi.ToolBar);
    FUi.lblCurrentItem->setObjectName(QStringLiteral("lblCurrentItem"));
    FUi.lblCurrentItem->setAlignment(Qt::AlignCenter);
    FUi.lblCurrentItem->setMinimumWidth(80);
    FUi.ToolBar->addWidget(FUi.lblCurrentItem);
    FUi.ToolBar->addAction(FUi.actGoAhead);
    FUi.ToolBar->addAction(FUi.actGoLast);
    FUi.ToolBar->addSeparator();
    FUi.ToolBar->addAction(FUi.actCopy);
    FUi.ToolBar->addAction(FUi.actSlideShow);
    FUi.ToolBar->addSeparator();
    FUi.ToolBar->addAction(FUi.actExit);

    FUi.PopupMenu = new QMenu(this);
    FUi.PopupMenu->addAction(FUi.actGoFirst);
    FUi.PopupMenu->addAction(FUi.actGoBack);
    FUi.PopupMenu->addAction(FUi.actGoAhead);
    FUi.PopupMenu->addAction(FUi.actGoLast);
    FUi.PopupMenu->addSeparator();
    FUi.PopupMenu->addAction(FUi.actCopy);
    FUi.PopupMenu->addAction(FUi.actSlideShow);
    FUi.PopupMenu->addSeparator();
    FUi.PopupMenu->addAction(FUi.actExit);
    setContextMenuPolicy(Qt::CustomContextMenu);
    KvConnect(this, &QWidget::customContextMenuRequested, this,
              [this](const QPoint& pos) { FUi.PopupMenu->popup(mapToGlobal(pos)); });

    FUi.tmrSlideShow = new QTimer(this);
    FUi.tmrSlideShow->setInterval(2000);
    KvConnect(FUi.tmrSlideShow, &QTimer::timeout, this, [this](auto...) { tmrSlideShowTimer(); });

    KvConnect(FUi.actGoFirst, &QAction::triggered, this, [this](bool) { Navigate(&TKvSpyScreenImage::GoFirst); });
    KvConnect(FUi.actGoBack, &QAction::triggered, this, [this](bool) { Navigate(&TKvSpyScreenImage::GoBack); });
    KvConnect(FUi.actGoAhead, &QAction::triggered, this, [this](bool) { Navigate(&TKvSpyScreenImage::GoAhead); });
    KvConnect(FUi.actGoLast, &QAction::triggered, this, [this](bool) { Navigate(&TKvSpyScreenImage::GoLast); });
    KvConnect(FUi.actExit, &QAction::triggered, this, [this](bool) { reject(); });
    KvConnect(FUi.actSlideShow, &QAction::triggered, this, [this](bool) { SlideShowClick(); });
    KvConnect(FUi.actCopy, &QAction::triggered, this, [this](bool) {
        if (FScreenImage && QGuiApplication::clipboard())
            QGuiApplication::clipboard()->setPixmap(FScreenImage->Picture());
    });
    KvConnect(FUi.actZoomIn, &QAction::triggered, this, [this](bool) { SetScale(FScale + 10); });
    KvConnect(FUi.actZoomOut, &QAction::triggered, this, [this](bool) { SetScale(FScale - 10); });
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
        FUi.sbxScreen->setWidget(FScreenImage);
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
        FUi.lblCurrentItem->clear();
        return;
    }
    // A picture shown straight from its path counts as one of one.
    const int count = int(FScreenImage->FileList().size());
    if (count == 0)
        FUi.lblCurrentItem->setText(FScreenImage->Picture().isNull() ? QString() : QStringLiteral("1 из 1"));
    else
        FUi.lblCurrentItem->setText(QStringLiteral("%1 из %2").arg(FScreenImage->ItemIndex() + 1).arg(count));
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
    return FUi.tmrSlideShow->isActive();
}

void TfrmSpyPreview::SetSlideShow(bool AValue)
{
    if (AValue)
        FUi.tmrSlideShow->start();
    else
        FUi.tmrSlideShow->stop();
    FUi.actSlideShow->setChecked(AValue);
}

void TfrmSpyPreview::SlideShowClick()
{
    if (!FScreenImage) {
        FUi.actSlideShow->setChecked(false);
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
