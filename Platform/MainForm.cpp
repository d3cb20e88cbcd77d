#include "Platform/MainForm.h"
#include "framework/ui/PlainText.h"
#include "framework/core/AlreadyShown.h"
#include "framework/core/Logging.h"
#include "framework/core/LongOperationsAll.h"
#include "framework/core/MarkedText.h"
#include "Platform/KvQuickPanel.h"
#include "Platform/KvEnvironmentPanel.h"
#include "Platform/KvSession.h"

#include "Common/CommonProcedures.h"
#include "Common/KvBitmapsBin.h"
#include "Common/KvCommandLine.h"
#include "Common/KvEnvironment.h"
#include "Common/KvSpyLogDB.h"
#include "Common/KvMessageAdapter.h"
#include "Common/KvMessageReader.h"
#include "Common/KvMessageSetup.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoUserProfile.h"
#include "Common/UlvoUserProfileEdit.h"
#include "Platform/CustomWindowForm.h"
#include "data/KvAliasConnectionList.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "script/meta/KvMetaScript.h"
#include "script/meta/KvScriptExtraLink.h"
#include "foundation/controls/KvCp1251Field.h"
#include "foundation/controls/KvDataInput.h"
#include "data/KvMenuDataSet.h"
#include "data/KvMetaLink.h"
#include "Platform/AdminWindow.h"
#include "Platform/ChooseMenuItem.h"
#include "Platform/KvMenuConfig.h"
#include "Platform/ConfigInnerProcForm.h"
#include "Platform/FormStoredProcConfig.h"
#include "Platform/KvButtonConfigDescription.h"
#include "Platform/KvExternalProcedures.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/KvWindowKinds.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/search/KvChooseMultiString.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvRangeDlg.h"
#include "foundation/controls/KvRangeDlgEdit.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/search/KvStringsDialog.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/Published.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/text/FormatSettings.h"
#include "reports/KvMSWordCut.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStatusTipEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace {
using TMethod = TPublished<QObject*(QObject*, const QString&)>;

using KvSessionConfig::AllowAdmin;
using KvSessionConfig::ConfigFile;
using KvSessionConfig::RemotePath;
using KvSessionConfig::Security;

// The present user is the administrator who logged in, not a user the administrator changed to:
// the administrator's rights over the internal messages and the change of user are theirs alone.
bool AdministratorAtWork()
{
    const TKvUlvoSecurity* security = Security();
    return security && security->IsAdminUser() && security->Allow_AdminMode();
}

QString PlatformIni()
{
    return gUlvoApp ? gUlvoApp->PlatformLocalFile() : QString();
}

// The quick panel's section of the workstation file: per user.
QString QuickPanelSection()
{
    const TKvUlvoSecurity* security = gUlvoApp ? gUlvoApp->Security() : nullptr;
    return KvConfigSection + (security ? security->UserId() : QString());
}

// Logs the exception being handled, for the steps that must go on whatever one of them raised
// (closing windows one after another, the close of the program).
void LogCurrentError(const QString& AStep)
{
    try {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "%s: %s", qUtf8Printable(AStep), e.what());
    } catch (...) {
        qCWarning(lcKvRuntime, "%s: unknown error", qUtf8Printable(AStep));
    }
}

// Hands every status tip of the program to the main window's hint handler.
class THintFilter : public QObject {
public:
    explicit THintFilter(TMainForm* AForm) : FForm(AForm) {}
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::StatusTip && FForm)
            FForm->ShowHint(static_cast<QStatusTipEvent*>(AEvent)->tip());
        return QObject::eventFilter(AObject, AEvent);
    }

private:
    QPointer<TMainForm> FForm;
};

// The right mouse button pressed on the free area of the main window pops its menu up at the
// mouse. The area's scroll handling takes the context-menu event of its viewport for itself, so
// the press is watched directly.
class TAreaMenuFilter : public QObject {
public:
    TAreaMenuFilter(QObject* AParent, QMenu* AMenu) : QObject(AParent), FMenu(AMenu) {}
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::MouseButtonPress && FMenu) {
            auto* mouse = static_cast<QMouseEvent*>(AEvent);
            // A press inside a window reaches the area too when the window lets it go (the chart
            // does, its own menu coming up on the click): it is the window's, not the free area's.
            auto* area = qobject_cast<QWidget*>(AObject);
            QWidget* under = area ? area->childAt(mouse->position().toPoint()) : nullptr;
            while (under && under != area && !qobject_cast<QMdiSubWindow*>(under))
                under = under->parentWidget();
            const bool onWindow = under && under != area;
            if ((mouse->buttons() & Qt::RightButton) && !onWindow) {
                FMenu->popup(mouse->globalPosition().toPoint());
                return true;
            }
        }
        return QObject::eventFilter(AObject, AEvent);
    }

private:
    QPointer<QMenu> FMenu;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TKvMdiArea::TKvMdiArea(QWidget* AParent) : QMdiArea(AParent)
{
    setObjectName(QStringLiteral("MdiArea"));
}

QList<QMdiSubWindow*> TKvMdiArea::ArrangedFrames() const
{
    QList<QMdiSubWindow*> frames;
    for (QMdiSubWindow* frame : subWindowList(QMdiArea::StackingOrder))
        if (frame->isVisible() && !frame->isMinimized())
            frames.append(frame);
    return frames;
}

void TKvMdiArea::Cascade()
{
    const QList<QMdiSubWindow*> frames = ArrangedFrames();
    if (frames.isEmpty())
        return;
    QMdiSubWindow* active = activeSubWindow();
    const QSize client = viewport()->size();
    const int step = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frames.first()), 16) + 4;
    const int n = int(frames.size());
    const int width = std::max(client.width() * 2 / 3, client.width() - (n - 1) * step);
    const int height = std::max(client.height() * 2 / 3, client.height() - (n - 1) * step);
    // As many steps as fit before a window would leave the area; further windows start again.
    const int fit = std::max(1, std::min(client.width() - width, client.height() - height) / step + 1);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* frame = frames.at(i);
        if (frame->isMaximized())
            frame->showNormal();
        const int at = (i % fit) * step;
        frame->setGeometry(at, at, std::min(width, client.width() - at), std::min(height, client.height() - at));
        frame->raise();
    }
    if (active && frames.contains(active))
        active->raise();
}

void TKvMdiArea::TileRows() { Tile(true); }

void TKvMdiArea::TileColumns() { Tile(false); }

void TKvMdiArea::Tile(bool ARows)
{
    QList<QMdiSubWindow*> frames = ArrangedFrames();
    if (frames.isEmpty())
        return;
    // The active window first (top or left), the others in their creation order.
    QMdiSubWindow* active = activeSubWindow();
    QList<QMdiSubWindow*> ordered;
    for (QMdiSubWindow* frame : subWindowList(QMdiArea::CreationOrder))
        if (frames.contains(frame))
            ordered.append(frame);
    if (active && ordered.removeOne(active))
        ordered.prepend(active);
    const QSize client = viewport()->size();
    const int n = int(ordered.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* frame = ordered.at(i);
        if (frame->isMaximized())
            frame->showNormal();
        if (ARows) {
            const int top = client.height() * i / n;
            frame->setGeometry(0, top, client.width(), client.height() * (i + 1) / n - top);
        } else {
            const int left = client.width() * i / n;
            frame->setGeometry(left, 0, client.width() * (i + 1) / n - left, client.height());
        }
    }
}

void TKvMdiArea::paintEvent(QPaintEvent* event)
{
    if (!Inited) {
        QMdiArea::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Color);
    if (!Picture.isNull()) {
        const QSize client = viewport()->size();
        const int x = int(std::ceil(client.width() / 2.0 - Picture.width() / 2.0));
        const int y = int(std::ceil(client.height() / 2.0 - Picture.height() / 2.0));
        painter.drawPixmap(x, y, Picture);
    }
}

// ---------------------------------------------------------------------------------------------

TMainForm::TMainForm(QWidget* AOwner) : QMainWindow(AOwner)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("-"));
    // The menu bar is made with the window, so that it shows with it (one made later shows only
    // once the events have run, after the windows opened at start-up).
    menuBar();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FMdiArea = new TKvMdiArea(central);
    FMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdiArea->Color = ColorToQColor(TColor(12632256));
    layout->addWidget(FMdiArea, 1);
    FInfoSplitter = new TKvPanelSplitter(Qt::Horizontal, central);
    FInfoSplitter->setObjectName(QStringLiteral("splInfoPanel"));
    FInfoSplitter->MinSize = 20;
    FInfoSplitter->MaxSize = 200;
    FInfoSplitter->hide();
    layout->addWidget(FInfoSplitter);
    FInfoPanel = new TKvEnvironmentPanel(central);
    FInfoPanel->setObjectName(QStringLiteral("pnlEnvPanel"));
    FInfoPanel->hide();
    layout->addWidget(FInfoPanel);
    FInfoSplitter->Control = FInfoPanel;
    FInfoPanel->OnShowWindow = [this](const QString& ACaption) { pnlEnvPanelShowWindow(ACaption); };
    setCentralWidget(central);

    FMainMenu = new TKvMenuDataSet(this);
    FMainMenu->OnLoadFromFileProcess = [this](int c, int t) { MainMenuLoadFromFileProcess(c, t); };
    FMainMenu->OnSaveToFileProcess = [this](int c, int t) { MainMenuSaveToFileProcess(c, t); };
    FMainMenu->OnMenuMade = [this](QMenuBar* AMenuBar) { AttachWindowList(AMenuBar); };

    const QStringList windowActions{QStringLiteral("Каскадом"), QStringLiteral("Горизонтально"),
                                    QStringLiteral("Вертикально"), QStringLiteral("Свернуть все"),
                                    QStringLiteral("Упорядочить")};
    const QStringList windowPictures{QStringLiteral("window-duplicate"), QStringLiteral("view-split-top-bottom"),
                                     QStringLiteral("view-split-left-right"), QStringLiteral("window-minimize"),
                                     QStringLiteral("view-grid")};
    for (int i = 0; i < windowActions.size(); ++i)
        ActionList1.append(new QAction(QIcon::fromTheme(windowPictures[i]), windowActions[i], this));
    // Qt's own cascade sizes each window to its size hint, a title bar for most of these windows.
    KvConnect(ActionList1[0], &QAction::triggered, this, [this](bool) { FMdiArea->Cascade(); });
    KvConnect(ActionList1[1], &QAction::triggered, this, [this](bool) { FMdiArea->TileRows(); });
    KvConnect(ActionList1[2], &QAction::triggered, this, [this](bool) { FMdiArea->TileColumns(); });
    KvConnect(ActionList1[3], &QAction::triggered, this, [this](bool) {
        for (TKvWindow* w : MdiChildren())
            w->SetWindowState(wsMinimized);
    });
    connect(ActionList1[4], &QAction::triggered, FMdiArea, &QMdiArea::tileSubWindows);

    FRangeDialog = new TKvRangeDialog(this);
    FRangeDialog->SetCaption(QStringLiteral("Рабочий период"));

    actIntefaceDlg = new QAction(QStringLiteral("Настройка интерфейса"), this);
    actIntefaceDlg->setObjectName(QStringLiteral("actIntefaceDlg"));
    actDateDlg = new QAction(QStringLiteral("Диапазон дат"), this);
    actDateDlg->setObjectName(QStringLiteral("actDateDlg"));
    actDateDlg->setStatusTip(QStringLiteral("Настроить диапазон дат"));
    actAdminWnd = new QAction(QStringLiteral("Окно администрирования"), this);
    actAdminWnd->setObjectName(QStringLiteral("actAdminWnd"));
    actAdminWnd->setStatusTip(QStringLiteral("Открыть окно администрирования"));
    actAdminWnd->setVisible(false);
    actChangeUser = new QAction(QStringLiteral("Сменить пользователя"), this);
    actChangeUser->setObjectName(QStringLiteral("actChangeUser"));
    actChangeUser->setStatusTip(QStringLiteral("Войти под другим пользователем"));
    actChangeUser->setVisible(false);
    KvConnect(actIntefaceDlg, &QAction::triggered, this, [this](bool) { INTERFACESET(this, QString()); });
    KvConnect(actDateDlg, &QAction::triggered, this, [this](bool) { CallDateDlg(); });
    KvConnect(actChangeUser, &QAction::triggered, this, [this](bool) { actChangeUserExecute(); });
    KvConnect(actAdminWnd, &QAction::triggered, this, [this](bool) { ShowAdminWindow(actAdminWnd); });
    popMain = new QMenu(this);
    popMain->setObjectName(QStringLiteral("popMain"));
    popMain->addActions({actAdminWnd, actDateDlg, actIntefaceDlg, actChangeUser});
    FMdiArea->viewport()->installEventFilter(new TAreaMenuFilter(this, popMain));

    // The environment, scripts and connections; what they ask of the user goes through this window.
    FSession = new TKvSession(this);
    Environment()->OnCallWindow = [this](const TAskWindowRec& w) { return EnvironmentCallWindow(w); };
    Environment()->OnRestartApplication = [this](QObject*) { return RestartPlatform(); };
    FInfoPanel->SetEnvironment(Environment());
    // Named links of the scripts are window links; one asks its parameters with the main window's
    // input dialog unless a window hands its own.
    MetaScript()->SetLinkFactory(KvScriptExtraLinkFactory([this]() {
        if (!FLinkInputDialog) {
            FLinkInputDialog = new TKvDataInputDlg(this);
            FLinkInputDialog->OnCallWindow = [this](const TAskWindowRec& w) { return EnvironmentCallWindow(w); };
        }
        return FLinkInputDialog;
    }));

    FStatusBar = new TKvStatusBarProgress(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    for (int width : {0, 100, 200}) {
        auto* panel = new QLabel(FStatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(FPanels.size()));
        panel->setMinimumWidth(width);
        panel->setVisible(width > 0);
        FStatusBar->addPermanentWidget(panel);
        FPanels.append(panel);
    }
    FStatusBar->SetProgressCaptionWidth(150);
    setStatusBar(FStatusBar);
    FStatusBar->FollowLongOperations(nullptr);

    FProfile = new TKvUlvoUserProfile(this);
    FQuickPanel = new TKvQuickPanel(this);
    addToolBar(Qt::TopToolBarArea, FQuickPanel);
    FQuickPanel->hide();
    // F1 runs the help command.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::ApplicationShortcut);
    addAction(help);
    KvConnect(help, &QAction::triggered, this, [this](bool) { HELP(this, QString()); });
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The reader's thread stops before the adapter and the connections it polls go.
    delete FMessageReader;
    FMessageReader = nullptr;
    delete FMessageAdapter;
    FMessageAdapter = nullptr;
    FMessageAliases.reset();
    if (FCashedWindow)
        delete FCashedWindow.data();
    for (TKvWindow* w : MdiChildren())
        w->Free();
}

void TMainForm::FormCreate()
{
    FInited = false;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->availableSize();
        resize(std::max(s.width() - 200, 700), std::max(s.height() - 200, 500));
    }
}

TKvEnvironment* TMainForm::Environment() const
{
    return FSession->Environment();
}

TKvConnectionList* TMainForm::Connector() const
{
    return FSession->Connector();
}

TKvMetaScript* TMainForm::MetaScript() const
{
    return FSession->MetaScript();
}

QLabel* TMainForm::StatusPanel(int AIndex) const
{
    return FPanels.value(AIndex);
}

// The status text is painted at once, without running the event loop: start-up steps show their
// progress without letting user input or timers in before the window is ready.
void TMainForm::ShowStatus(const QString& AText)
{
    FPanels[2]->setText(AText);
    FPanels[2]->repaint();
}

void TMainForm::SetShowInfoPanel(bool AValue)
{
    FShowInfoPanel = AValue;
    FInfoPanel->setVisible(AValue);
    FInfoSplitter->setVisible(AValue && FInfoPanel->AdminMode());
}

void TMainForm::SetInfoPanelAdminMode(bool AValue)
{
    FInfoPanel->SetAdminMode(AValue);
    FInfoSplitter->setVisible(AValue && FShowInfoPanel);
}

void TMainForm::ShowHint(const QString& AHint)
{
    // The long part of a "short|long" hint; an empty one leaves the memo as it is.
    const int bar = AHint.indexOf(QLatin1Char('|'));
    const QString text = bar < 0 ? AHint : AHint.mid(bar + 1);
    if (!text.isEmpty())
        FInfoPanel->SetMemoText(text);
}

void TMainForm::ShowPanelVariables()
{
    // A chosen variable that no longer exists is reported; the work goes on.
    try {
        FInfoPanel->ShowVariables();
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Панель переменных"), e);
    }
}

void TMainForm::SetInfoPanelHeight(int AValue)
{
    FInfoPanelHeight = std::clamp(AValue, 20, 200);
    FInfoPanel->SetPanelHeight(FInfoPanelHeight);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TMainForm::Init()
{
    ShowStatus(QStringLiteral(" Инициализация..."));
    if (!FHintFilter) {
        FHintFilter = std::make_unique<THintFilter>(this);
        qApp->installEventFilter(FHintFilter.get());
    }
    FProfile->QuickPanel = FQuickPanel;
    FProfile->LoadFromFile(PlatformIni(), KvConfigSection);
    FProfile->ActivateSets();
    PrepareEnvironment();
    FSession->LoadMetaScript();
    PrepareAliases();
    // The start ends with this call, whatever way it leaves.
    const std::unique_ptr<TKvSession, void (*)(TKvSession*)> startEnd(FSession, [](TKvSession* s) { s->EndStart(); });
    LoadParameters();

    if (AllowAdmin()) {
        FSession->OpenConfigForAdmin();
        _prepare_buttons_config();
    } else {
        gFileOwnerName.clear();
    }

    FStatusBar->StartProcess();
    {
        // The menu's load ends its progress also when it fails.
        const auto loaded = qScopeGuard([this] { FStatusBar->FinishProcess(); });
        ShowStatus(QStringLiteral(" Загрузка меню..."));
        FMainMenu->SetBitmapsBin(gUlvoApp ? gUlvoApp->BitmapsBin() : nullptr);
        FMainMenu->SetHelpPath(RemotePath() + QStringLiteral("help/"));
        if (!AllowAdmin()) {
            ReloadExtraRole();
            DefineRole();
        }
        FMainMenu->LoadFromFile(ConfigFile(QStringLiteral("menu.ini")), QStringLiteral("MAIN_MENU"));
    }

    FInfoPanel->LoadFromFile(ConfigFile(QStringLiteral("remote.ini")), QStringLiteral("ENVIRONMENT_PANEL"));
    ShowPanelVariables();
    SetShowInfoPanel(FProfile->ShowEnvPanel);
    ShowStatus(QStringLiteral(" Загрузка панели пользователя..."));
    FillActions();
    FMainMenu->RunMenuProgram = [this](QObject* Sender, TKvMenuLaunchType t) { return RunMenuProgram(Sender, t); };
    FMainMenu->MakeMenu(menuBar());
    FPanels[2]->setText(QStringLiteral("Свободное место: ") + QString::number(gUlvoApp ? gUlvoApp->LogFreeSpace : 0) +
                        QStringLiteral(" Mb"));
    FInited = true;
    DrawMe();
    InitMenuProperty();
    FCashedWindow = nullptr;
    MakeApplicationTitle();
    MakeBackgroundPicture();
    // The user's quick panel: the menu rows it runs, then the main window's own commands.
    FQuickPanel->AddActionList = {actIntefaceDlg, actDateDlg, actAdminWnd, actChangeUser};
    FQuickPanel->SetMainMenu(FMainMenu);
    FQuickPanel->SetBitmapsBin(gUlvoApp ? gUlvoApp->BitmapsBin() : nullptr);
    FQuickPanel->LoadFromFile(PlatformIni(), QuickPanelSection());
    FQuickPanel->Prepare();
    FQuickPanel->SetShowCaptions(FProfile->ShowButtonCaptions);
    FQuickPanel->setVisible(FProfile->QuickPanelMode);
    FStartInfoPanelHeight = InfoPanelHeightToStore();
    if (FQuickPanel->contextMenuPolicy() != Qt::CustomContextMenu) {
        FQuickPanel->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(FQuickPanel, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { popMain->popup(FQuickPanel->mapToGlobal(p)); });
    }
}

void TMainForm::PrepareEnvironment()
{
    FSession->PrepareEnvironment();
}

void TMainForm::ChangeBDEServerName()
{
    FSession->ChangeBDEServerName(QCoreApplication::arguments());
}

void TMainForm::PrepareAliases()
{
    // A connection that does not open is told here, once; the program starts without it, and
    // the windows opened by the start do not try it again.
    try {
        FSession->PrepareAliases();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowStartFailure(QStringLiteral("Ошибка при выполнении приложения."), e);
    }
}

void TMainForm::BeginStartFailures()
{
    FHoldStartFailures = true;
    FStartFailure.reset();
}

void TMainForm::ShowStartFailure(const QString& AError, const std::exception& E)
{
    if (!FHoldStartFailures) {
        ShowException(AError, E);
        return;
    }
    if (dynamic_cast<const EAlreadyShown*>(&E))
        return;
    if (!FStartFailure) {
        FStartFailureCaption = AError;
        FStartFailure = std::make_unique<EKvException>(EKvException::CreateFromException(E));
        return;
    }
    // A later failure follows the first under its own caption; the first one's reason stays the
    // window's main text.
    FStartFailure->SetMessage(FStartFailure->Message() + QLatin1Char('\n') + AError + QStringLiteral(": ")
                              + UnmarkedText(ExceptionMessage(E)));
    if (const auto* kv = dynamic_cast<const EKvException*>(&E))
        for (const QString& line : kv->InfoContext())
            FStartFailure->AddContext(line);
}

void TMainForm::TellStartFailures()
{
    FHoldStartFailures = false;
    const std::unique_ptr<EKvException> failure = std::move(FStartFailure);
    if (failure)
        ShowException(FStartFailureCaption, *failure);
}

void TMainForm::LoadParameters()
{
    {
        TKvIniFile ini(PlatformIni());
        SetInfoPanelHeight(ini.ReadInteger(KvConfigSection, QStringLiteral("APPLICATION_HINT_INFO_HEIGHT"), 50));
        if (gUlvoApp)
            FRangeDialog->LoadFromIni(&ini, QStringLiteral("RANGE_DLG_") + gUlvoApp->RemoteId());
    }
    setWindowIcon(QApplication::windowIcon());
    const QString helpFile = gUlvoApp ? gUlvoApp->HelpFile() : QStringLiteral("platform.hlp");
    FShowHelpContext = helpFile != QLatin1String("platform.hlp");
    ShowRangeInStatus();
    if (gUlvoApp)
        FMdiArea->Color = ColorToQColor(gUlvoApp->AppBackgroundColor);
    FMdiArea->viewport()->update();
}

void TMainForm::ShowRangeInStatus()
{
    const QString text = FRangeDialog->RangeStr();
    FPanels[1]->setText(text);
    FPanels[1]->setMinimumWidth(FPanels[1]->fontMetrics().horizontalAdvance(text) + 10);
}

int TMainForm::InfoPanelHeightToStore() const
{
    return std::clamp(FShowInfoPanel ? FInfoPanel->PanelHeight() : FInfoPanelHeight, 20, 200);
}

void TMainForm::SaveParameters()
{
    TKvIniFile ini(PlatformIni());
    const int height = InfoPanelHeightToStore();
    if (height != FStartInfoPanelHeight)
        ini.WriteInteger(KvConfigSection, QStringLiteral("APPLICATION_HINT_INFO_HEIGHT"), height);
    ini.WriteString(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("ULVO Platform"), KvUlvoVersion);
    ini.WriteString(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE"), DateToStr(Date()));
    ini.UpdateFile();
}

void TMainForm::FillActions()
{
    actAdminWnd->setVisible(AllowAdmin());
    actChangeUser->setVisible(AdministratorAtWork());
    // The configuration's own pictures first, else the icon theme's.
    TKvBitmapsBin* bin = gUlvoApp ? gUlvoApp->BitmapsBin() : nullptr;
    const QList<std::tuple<QAction*, QString, QString>> pictures{
        {actAdminWnd, QStringLiteral("RESERVED_TOOL_BAR_ADMIN_WND"), QStringLiteral("tools")},
        {actDateDlg, QStringLiteral("RESERVED_TOOL_BAR_DATE_DLG"), QStringLiteral("view-calendar")},
        {actIntefaceDlg, QStringLiteral("RESERVED_TOOL_BAR_INTERFACE_DLG"), QStringLiteral("configure")},
        {actChangeUser, QStringLiteral("RESERVED_TOOL_BAR_INTEFACE_USER"), QStringLiteral("user-identity")}};
    for (const auto& [action, name, theme] : pictures) {
        const int index = bin ? bin->GetIndexByName(name) : -1;
        action->setIcon(index >= 0 ? QIcon(bin->GetPixmap(index)) : QIcon::fromTheme(theme));
    }
}

void TMainForm::InitMenuProperty()
{
    // The rows are collected first: a row that opens a window must not move the walk.
    QList<int> codes;
    TKvMenuDataSet* menu = FMainMenu;
    const int count = menu->RecordCount();
    TField* switches = menu->FieldByName(QStringLiteral("Switches"));
    TField* code = menu->FieldByName(QStringLiteral("Code"));
    for (int row = 0; row < count; ++row)
        if (menu->RecordValue(row, switches).toString() == QLatin1String("AUTO"))
            codes.append(menu->RecordValue(row, code).toInt());
    QPointer<TMainForm> self(this);
    for (int c : codes) {
        if (!self)
            return;
        if (menu->LocateCode(c))
            RunMenuProgram(this, ltCommon);
    }
}

void TMainForm::MakeApplicationTitle()
{
    const QString title = KvReplaceVariableMacros(gUlvoApp ? gUlvoApp->CaptionAndVersion() : QString(), Environment(), true);
    if (Application())
        Application()->SetTitle(title);
    QGuiApplication::setApplicationDisplayName(QString());
    setWindowTitle(title);
}

void TMainForm::MakeBackgroundPicture()
{
    FMdiArea->Picture = QPixmap();
    if (!gUlvoApp || gUlvoApp->BgFileName.isEmpty())
        return;
    const QString file = ConfigFile(gUlvoApp->BgFileName);
    const QString upper = file.toUpper();
    if (!QFileInfo::exists(file))
        return;
    const char* format = upper.contains(QLatin1String(".JPG")) ? "JPG" : upper.contains(QLatin1String(".BMP")) ? "BMP" : nullptr;
    if (!format)
        return;
    QImageReader reader(file, format);
    const QImage image = reader.read();
    if (!image.isNull())
        FMdiArea->Picture = QPixmap::fromImage(image);
    DrawMe();
}

void TMainForm::DrawMe()
{
    FMdiArea->Inited = FInited;
    if (FInited)
        FMdiArea->viewport()->update();
}

void TMainForm::PrepareUserMessages(bool)
{
    // The message reader starts with the internal messages; without a configured back end no
    // reader runs. A message store that cannot be reached is reported and the work goes on.
    if (!gUlvoApp || !Security() || FMessageReader)
        return;
    FMessageAdapter = new TKvMessageAdapter(this);
    FMessageReader = new TKvMessageReader(this);
    FMessageAliases = std::make_unique<TKvConnectionListAliases>(Connector());
    try {
        if (KvStartMessages(FMessageAdapter, FMessageReader, FMessageAliases.get(), *gUlvoApp, *Security())) {
            FInfoPanel->SetAdminMessages(AdministratorAtWork());
            FInfoPanel->SetRecipients(Security()->UserList(), Security()->RolesList());
            FInfoPanel->SetMessageReader(FMessageReader);
            // A store that cannot be reached is told in the status line until a check reaches
            // it again (the check goes on, and connects anew once the server answers).
            const QString unreachable = QStringLiteral("Внутренние сообщения недоступны: ");
            FMessageReader->OnPollError = [this, unreachable](QObject*, const QString& AMessage) {
                // The line has room for the reason; the server's own words stay in the log.
                qCInfo(lcKvRuntime).noquote() << unreachable + MaskSecrets(UnmarkedText(AMessage));
                if (FStatusBar)
                    FStatusBar->showMessage(unreachable + MarkedReason(AMessage));
            };
            FMessageReader->OnPollOk = [this, unreachable](QObject*) {
                if (FStatusBar && FStatusBar->currentMessage().startsWith(unreachable))
                    FStatusBar->clearMessage();
            };
            return;
        }
        FMessageReader->SetAdapter(nullptr);
    } catch (const std::exception& e) {
        ShowStartFailure(QStringLiteral("Внутренние сообщения недоступны"), e);
    }
    FInfoPanel->SetAdminMessages(false);
    FInfoPanel->SetMessageReader(nullptr);
}

void TMainForm::MainMenuLoadFromFileProcess(int ACurrent, int ATotal)
{
    FStatusBar->ShowProgress(nullptr, ACurrent, ATotal, QStringLiteral("Загрузка меню N %1").arg(ACurrent));
    FStatusBar->repaint();
}

void TMainForm::MainMenuSaveToFileProcess(int ACurrent, int ATotal)
{
    FStatusBar->ShowProgress(nullptr, ACurrent, ATotal, QStringLiteral("Сохраннеие меню"));
    FStatusBar->repaint();
}

bool TMainForm::event(QEvent* event)
{
    // The program's hints go to the info panel (the hint filter); the status bar keeps its own
    // texts and the progress caption, which a tip would be written over.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    DrawMe();
    FStatusBar->TuneStatus(this);
}

void TMainForm::mousePressEvent(QMouseEvent* event)
{
    QMainWindow::mousePressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Menu and roles

bool TMainForm::DefineRole()
{
    FMainMenu->SetFilter(QString());
    FMainMenu->SetFiltered(false);
    if (KvRestrictedByRoles(Security())) {
        QStringList parts;
        for (int id : KvRestraintWindows(Security()))
            parts.append(QStringLiteral("Code=") + QString::number(id));
        FMainMenu->SetFilter(parts.isEmpty() ? QStringLiteral("Code=NULL") : parts.join(QStringLiteral(" OR ")));
    }
    FMainMenu->SetFiltered(true);
    return true;
}

void TMainForm::ReloadExtraRole()
{
    // The configuration's variable "USER_EXTRAROLE" names an extra role; the role is looked up and
    // the user's roles and restraints are registered again.
    TKvUlvoSecurity* security = Security();
    TKvEnvironment* environment = Environment();
    if (!security || security->IsAdminUser() || !environment)
        return;
    if (environment->GetVariableIndex(QStringLiteral("USER_EXTRAROLE")) < 0)
        return;
    const QString value = environment->GetVariableValue(QStringLiteral("USER_EXTRAROLE")).trimmed();
    if (value.isEmpty())
        return;
    security->GetRoleId(value);
    bool numeric = false;
    const int userId = security->UserId().toInt(&numeric);
    security->RegisterRoles(numeric ? userId : -1);
}

void TMainForm::RestartMenu()
{
    ReloadExtraRole();
    DefineRole();
    FStatusBar->StartProcess();
    {
        const auto loaded = qScopeGuard([this] { FStatusBar->FinishProcess(); });
        FMainMenu->ClearData();
        FMainMenu->LoadFromFile(ConfigFile(QStringLiteral("menu.ini")), QStringLiteral("MAIN_MENU"));
    }
    FMainMenu->MakeMenu(menuBar());
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool TMainForm::HasMethod(const QString& AName) const
{
    return TMethod::Has(metaObject(), AName);
}

QObject* TMainForm::CallByName(const QString& AName, QObject* Sender, const QString& AParameters)
{
    auto method = TMethod::Find(this, AName);
    if (!method)
        return nullptr;
    return method(Sender, AParameters);
}

bool TMainForm::RunMenuProgram(QObject* Sender, TKvMenuLaunchType ALaunchType)
{
    const QString runType = FMainMenu->RunType();
    QString parameter = FMainMenu->Parameter();
    const QString file = FMainMenu->File();
    const QString iniFile = file.isEmpty() ? QString() : ConfigFile(QStringLiteral("parameters/") + file);
    const int code = FMainMenu->Code();
    const QString caption = FMainMenu->Group() + QStringLiteral(" - ") + FMainMenu->Name();

    if (runType.contains(QLatin1Char('.'))) {
        if (CheckChildFormExist(code, caption, QString()))
            return false;
        TCustomWindowForm::Open(this, code, caption, runType, iniFile);
        if (!isEnabled())
            setEnabled(true);
        if (!isVisible())
            show();
        return false;
    }
    if (!HasMethod(runType)) {
        ShowError(QStringLiteral("Метод '") + runType + QStringLiteral("' не найден."),
                  QStringLiteral("Метод для данного пункта не выбран или орфографически неверно определен."));
        return false;
    }
    if (ALaunchType == ltDesign && KvWindowNames(wnDesign).contains(runType))
        parameter = KvDesignMarker + parameter;
    // Whatever way the opening ends (opened, failed with its error told inside the window or here,
    // a refused right, a cancelled link dialog), the progress and the status it showed end with
    // it: the bar must not say the program is still loading once it has given up. A process that
    // ran before the item was chosen (a long operation pumping events) is left to its own end.
    const bool progressBefore = FStatusBar->FProgressPanel->isVisible();
    const QString statusBefore = FStatusBar->currentMessage();
    const auto openingEnd = qScopeGuard([this, progressBefore, statusBefore] {
        if (KvAnyLongOperationRunning())
            return;
        if (!progressBefore && FStatusBar->FProgressPanel->isVisible())
            FStatusBar->FinishProcess();
        // A step's status (" Подготовка...") ends with the step; a lasting message stays.
        const QString status = FStatusBar->currentMessage();
        if (status != statusBefore && status.endsWith(QStringLiteral("...")))
            FStatusBar->clearMessage();
    });
    try {
        CallByName(runType, Sender, parameter);
    } catch (const EAbort&) {
        // A stopped operation ends without a message.
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Произошла криттическая ошибка при запуске метода '") + runType + QLatin1Char('\''), e);
    }
    return false;
}

TKvWndowDescription TMainForm::GetWindowDescription()
{
    TKvWndowDescription d;
    d.rWindowID = FMainMenu->Code();
    d.rCaption = FMainMenu->Group() + QStringLiteral(" - ") + FMainMenu->Name();
    d.rLogFilePath = gUlvoApp ? gUlvoApp->LogFilePath() : QString();
    d.rBitmapBin = gUlvoApp ? gUlvoApp->BitmapsBin() : nullptr;
    d.rRestraints = KvRestraintButtons(Security(), d.rWindowID);
    const QString file = FMainMenu->File();
    d.rIniFilePath = file.isEmpty() ? QString() : ConfigFile(QStringLiteral("parameters/") + file);
    return d;
}

QObject* TMainForm::OpenWindow(const QString& AKind, QObject* Sender, const QString& AParameters)
{
    const TKvWindowKind* kind = KvFindWindowKind(AKind);
    if (!kind)
        return nullptr;
    // The menu is the administrator's configuration: its window file is opened where it names it,
    // also outside the configuration folder.
    TKvWndowDescription d = GetWindowDescription();
    d.rInitDataParams = AParameters;
    if (Sender && CheckChildFormExist(d.rWindowID, d.rCaption, AParameters))
        return nullptr;
    if (kind->ProcessMessagesFirst)
        QCoreApplication::processEvents();
    const QString menuCaption = FMainMenu->Name();
    QPointer<TKvDataWindow> window = kind->Create(this, d);
    FLastOpened = window;
    if (!window)
        return nullptr;
    window->SetMenuCaption(menuCaption);
    if (Sender) {
        if (kind->PlaceNextToActive) {
            if (TKvWindow* active = ActiveMdiChild()) {
                const QRect r = active->Bounds();
                if (AKind == QLatin1String("MasterDetailWindow") && active->WindowState() == wsMaximized)
                    active->SetWindowState(wsNormal);
                window->move(r.left() + 20, r.top() + 20);
            }
        }
        window->SetMdiChild(true);
    }
    if (FShowHelpContext)
        window->SetHelpContext(d.rWindowID);
    if (kind->BeforeInit)
        kind->BeforeInit(this, window);
    window->InitWindow();
    if (!window)
        return nullptr;
    if (window->Cancel()) {
        // Refused link dialog: the window closed. One whose settings could not be written and
        // whose user answered "Нет" to closing without them stays open, as he asked.
        if (!window->KeptOpenByUser()) {
            window->Free();
            return nullptr;
        }
    }
    if (window->isVisible())
        FInfoPanel->AddUniqueTab(d.rCaption, window);
    window->SetShowButtonCaptions(FProfile->ShowButtonCaptions);
    if (kind->AfterInit)
        kind->AfterInit(this, window);
    return kind->Result ? kind->Result(window) : nullptr;
}

QObject* TMainForm::GridWindow(QObject* Sender, const QString& AParameters)
{
    return OpenWindow(QStringLiteral("GridWindow"), Sender, AParameters);
}
QObject* TMainForm::MasterDetailWindow(QObject* Sender, const QString& AParameters)
{
    return OpenWindow(QStringLiteral("MasterDetailWindow"), Sender, AParameters);
}
QObject* TMainForm::ChartWindow(QObject* Sender, const QString& AParameters)
{
    return OpenWindow(QStringLiteral("ChartWindow"), Sender, AParameters);
}
QObject* TMainForm::CubeWindow(QObject* Sender, const QString& AParameters)
{
    return OpenWindow(QStringLiteral("CubeWindow"), Sender, AParameters);
}
QObject* TMainForm::PlanWindow(QObject* Sender, const QString& AParameters)
{
    return OpenWindow(QStringLiteral("PlanWindow"), Sender, AParameters);
}

void TMainForm::AttachWindowList(QMenuBar* AMenuBar)
{
    static const QStringList windowCommands{QStringLiteral("CASCADE"),      QStringLiteral("HORIZONTAL"),
                                            QStringLiteral("VERTICAL"),     QStringLiteral("MINIMIZE_ALL"),
                                            QStringLiteral("MAXIMIZE_ALL"), QStringLiteral("CLOSE_ALL"),
                                            QStringLiteral("EXCHANGE")};
    if (!AMenuBar)
        return;
    for (QAction* top : AMenuBar->actions()) {
        QMenu* group = top->menu();
        if (!group)
            continue;
        bool windows = false;
        for (QAction* a : group->actions())
            windows = windows || windowCommands.contains(a->property("RunType").toString());
        if (!windows)
            continue;
        QPointer<QMenu> menu(group);
        KvConnect(group, &QMenu::aboutToShow, this, [this, menu]() {
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                if (a->property("WindowListEntry").toBool())
                    delete a;
            const QList<TKvWindow*> windows = MdiChildren();
            if (windows.isEmpty())
                return;
            menu->addSeparator()->setProperty("WindowListEntry", true);
            TKvWindow* current = ActiveMdiChild();
            for (int i = 0; i < windows.size(); ++i) {
                QPointer<TKvWindow> w(windows.at(i));
                QAction* entry = menu->addAction(QStringLiteral("&%1 %2").arg(QString::number(i + 1), KvNoMnemonic(w->Caption())));
                entry->setProperty("WindowListEntry", true);
                entry->setCheckable(true);
                entry->setChecked(w == current);
                KvConnect(entry, &QAction::triggered, this, [w](bool) {
                    if (!w)
                        return;
                    if (w->WindowState() == wsMinimized)
                        w->SetWindowState(wsNormal);
                    w->BringToFront();
                });
            }
        });
        return;
    }
}

QList<TKvWindow*> TMainForm::MdiChildren() const
{
    QList<TKvWindow*> result;
    for (QMdiSubWindow* frame : FMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* w = qobject_cast<TKvWindow*>(frame->widget()); w && !w->Released())
            result.append(w);
    return result;
}

TKvWindow* TMainForm::ActiveMdiChild() const
{
    QMdiSubWindow* frame = FMdiArea->currentSubWindow();
    auto* w = frame ? qobject_cast<TKvWindow*>(frame->widget()) : nullptr;
    return w && !w->Released() ? w : nullptr;
}

TKvWindow* TMainForm::FindWindow(int AID) const
{
    for (TKvWindow* w : MdiChildren())
        if (w->Tag() == AID)
            return w;
    return nullptr;
}

bool TMainForm::CheckChildFormExist(int AID, const QString& ACaption, const QString& AParameters)
{
    if (UnCashWindow(AID, AParameters, ACaption))
        return true;
    bool result = false;
    for (TKvWindow* child : MdiChildren()) {
        if (child->Tag() != AID)
            continue;
        result = true;
        if (auto* data = qobject_cast<TKvDataWindow*>(child))
            data->SetDataParameters(AParameters);
        if (!FProfile->CloseWindowOnCall) {
            child->SetWindowState(wsNormal);
            child->BringToFront();
            return true;
        }
        child->Close();
        result = false;
    }
    return result;
}

void TMainForm::CashWindow(TKvDataWindow* AForm)
{
    if (!AForm)
        return;
    if (FCashedWindow && FCashedWindow != AForm)
        FCashedWindow->Free();
    AForm->SetMdiChild(false);
    AForm->hide();
    FCashedWindow = AForm;
}

bool TMainForm::UnCashWindow(int AID, const QString& AParameters, const QString& ACaption)
{
    Q_UNUSED(ACaption);
    if (!FCashedWindow || FCashedWindow->Tag() != AID)
        return false;
    TKvDataWindow* w = FCashedWindow;
    FCashedWindow = nullptr;
    w->SetDataParameters(AParameters);
    w->SetMdiChild(true);
    w->SetWindowState(wsNormal);
    w->BringToFront();
    if (w->isVisible())
        FInfoPanel->AddUniqueTab(w->InitialCaption(), w);
    return true;
}

void TMainForm::RunProcByName(const QString& AProcName, const QString& AParameters, const QString& AIniFile,
                              const QString& AButtonID)
{
    if (!HasMethod(AProcName)) {
        ShowError(QStringLiteral("Метод не найден."), QStringLiteral("Название метода: TMainForm.") + AProcName +
                                                           QStringLiteral("\rВозможно, метод определен неверно."));
        return;
    }
    try {
        TKvIniFile ini(AIniFile);
        const QString target = ini.ReadString(AButtonID, QStringLiteral("WINDOW_ID"), QString());
        if (target.isEmpty()) {
            ShowError(QStringLiteral("Не задано окно для детализации данных."),
                      QStringLiteral("Выберите окно, в котором будут отображаться данные."));
            return;
        }
        bool ok = false;
        const int code = target.toInt(&ok);
        if (!ok)
            return;
        if (!FMainMenu->LocateCode(code)) {
            ShowError(QStringLiteral("Не найдено окно для детализации данных."),
                      QStringLiteral("Возможно, выбранное ранее окно для отображения данных уже не существут."
                                     "Определите окно заново."));
            return;
        }
        auto* sender = new QObject(this);
        CallByName(AProcName, sender, AParameters);
    } catch (const EAbort&) {
        // A stopped operation ends without a message.
    } catch (const std::exception& e) {
        // The details name the method first; the failure's own context lines follow it.
        QString details = QStringLiteral("Имя метода: TMainForm.") + AProcName + QLatin1Char('\r') + ExceptionMessage(e);
        if (const auto* kv = dynamic_cast<const EKvException*>(&e))
            for (const QString& line : kv->InfoContext())
                details += QLatin1Char('\r') + line;
        ShowError(QStringLiteral("Ошибка при запуске метода."), details);
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

QObject* TMainForm::QUIT(QObject*, const QString&)
{
    close();
    return nullptr;
}
QObject* TMainForm::CASCADE(QObject*, const QString&)
{
    ActionList1[0]->trigger();
    return nullptr;
}
QObject* TMainForm::HORIZONTAL(QObject*, const QString&)
{
    ActionList1[1]->trigger();
    return nullptr;
}
QObject* TMainForm::VERTICAL(QObject*, const QString&)
{
    ActionList1[2]->trigger();
    return nullptr;
}
QObject* TMainForm::MINIMIZE_ALL(QObject*, const QString&)
{
    ActionList1[3]->trigger();
    return nullptr;
}
QObject* TMainForm::MAXIMIZE_ALL(QObject*, const QString&)
{
    for (TKvWindow* w : MdiChildren())
        w->SetWindowState(wsNormal);
    return nullptr;
}

QObject* TMainForm::CLOSE_ALL(QObject*, const QString&)
{
    CloseAllWindows();
    return nullptr;
}

bool TMainForm::CloseAllWindows()
{
    // Each window named is closed (its own close handling runs, with its questions) and, when its
    // close went through but it is still an MDI child, freed: a window that went to the cache
    // stays there, and no other window is ever freed in its place. A window that stays open (its
    // question answered "Отмена", a save it could not do, a long operation asked to stop) ends the
    // step: the windows after it are not asked.
    const QList<TKvWindow*> children = MdiChildren();
    // Every window is asked about its work before any of them closes: "Отмена" to one (or a save
    // that failed) keeps them all, those with nothing to ask included. "Да" saves and "Нет" drops
    // here, so the close below does not ask again.
    for (int i = children.size() - 1; i >= 0; --i) {
        QPointer<TKvWindow> w = children[i];
        if (!w || w->Caption() == KvAdminWindowCaption)
            continue;
        bool keep = false;
        KvGuard([&] { keep = w->AskToKeepWork(); });
        if (!keep)
            return false;
    }
    for (int i = children.size() - 1; i >= 0; --i) {
        QPointer<TKvWindow> w = children[i];
        if (!w || w->Caption() == KvAdminWindowCaption)
            continue;
        const QString caption = w->Caption();
        try {
            w->Close();
            if (w && w->Released() && w->IsMdiChild())
                w->Free();
        } catch (...) {
            LogCurrentError(QStringLiteral("Closing the window \"%1\"").arg(caption));
        }
        if (w && !w->Released() && w->IsMdiChild())
            return false;
    }
    return true;
}

QObject* TMainForm::EXCHANGE(QObject*, const QString&)
{
    const QList<TKvWindow*> children = MdiChildren();
    if (children.size() < 2)
        return nullptr;
    const QRect first = children[0]->Bounds();
    for (int i = 0; i + 1 < children.size(); ++i)
        children[i]->SetBounds(children[i + 1]->Bounds());
    children.last()->SetBounds(first);
    return nullptr;
}

QObject* TMainForm::HELP(QObject*, const QString&)
{
    if (FMainMenu->TDataSet::Active() && !FMainMenu->IsEmpty() && FMainMenu->RunType() == QLatin1String("HELP")) {
        QString file = FMainMenu->File();
        if (file.isEmpty())
            file = QStringLiteral("platform.hlp");
        QString path = Environment()->ReplaceVariables(FMainMenu->HelpPath() + file);
        try {
            path = KvResolvePath(path);
        } catch (const std::exception&) {
            // Not resolvable: the name as written, reported below as not found.
        }
        if (QFileInfo::exists(path))
            Shell().OpenDocument(path);
        else
            Dialogs().ShowMessage(QStringLiteral("Файл не найден: ") + path);
        return nullptr;
    }
    if (!gUlvoApp)
        return nullptr;
    const QString help = gUlvoApp->HelpFilePath();
    if (QFileInfo(help).isFile())
        Shell().OpenDocument(help);
    else
        Dialogs().ShowMessage(QStringLiteral("Файл не найден: ") + help);
    return nullptr;
}

QObject* TMainForm::ABOUT(QObject*, const QString&)
{
    QString text = gUlvoApp ? gUlvoApp->AboutList().join(QLatin1Char('\r')) : QString();
    text = Environment()->ReplaceVariables(text);
    // The library's failures reach the command's caller, which shows them.
    if (gUlvoApp)
        gUlvoApp->ShowAbout(text);
    return nullptr;
}

QObject* TMainForm::CALLVARMETHOD(QObject*, const QString&)
{
    Environment()->CallVariable(FMainMenu->Parameter());
    MakeApplicationTitle();
    ShowPanelVariables();
    ReloadCurrentWindows();
    return nullptr;
}

void TMainForm::VariablesChanged()
{
    MakeApplicationTitle();
    ShowPanelVariables();
}

QObject* TMainForm::CALLSHELLFILE(QObject*, const QString&)
{
    const QString text = Environment()->ReplaceVariables(FMainMenu->File());
    const QString program = KvExtractFileParam(text, fpFile);
    const QString params = KvExtractFileParam(text, fpParams);
    if (program.trimmed().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не указан путь к файлу."));
        return nullptr;
    }
    QString resolved = program;
    try {
        resolved = KvResolvePath(program);
    } catch (const std::exception&) {
        // Not resolvable: the name as written, reported below as not found.
    }
    if (!QFileInfo::exists(resolved)) {
        // The program as the file system knows it, with the parameters it was to be given.
        Dialogs().ShowMessage(QStringLiteral("Файл не найден: ") + resolved
                              + (params.trimmed().isEmpty() ? QString() : QLatin1Char(' ') + params.trimmed()));
        return nullptr;
    }
    if (params.trimmed().isEmpty())
        Shell().OpenDocument(resolved);
    else
        Shell().StartProcess(QLatin1Char('"') + resolved + QStringLiteral("\" ") + params);
    return nullptr;
}

QObject* TMainForm::CALLDATERANGE(QObject*, const QString&)
{
    CallDateDlg();
    return nullptr;
}

QObject* TMainForm::INTERFACESET(QObject*, const QString&)
{
    if (!KvEditUserProfile(*FProfile))
        return nullptr;
    FProfileEdited = true;
    FQuickPanel->SetShowCaptions(FProfile->ShowButtonCaptions);
    FQuickPanel->setVisible(FProfile->QuickPanelMode);
    RebuildOpenedWindows();
    SetShowInfoPanel(FProfile->ShowEnvPanel);
    FProfile->ActivateSets();
    RestartMenu();
    return nullptr;
}

QObject* TMainForm::OPEN_FILE(QObject*, const QString&) { return nullptr; }
QObject* TMainForm::PrintReport(QObject*, const QString&) { return nullptr; }

KV_PUBLISH(TMainForm, GridWindow);
KV_PUBLISH(TMainForm, MasterDetailWindow);
KV_PUBLISH(TMainForm, ChartWindow);
KV_PUBLISH(TMainForm, CubeWindow);
KV_PUBLISH(TMainForm, PlanWindow);
KV_PUBLISH(TMainForm, QUIT);
KV_PUBLISH(TMainForm, CASCADE);
KV_PUBLISH(TMainForm, HORIZONTAL);
KV_PUBLISH(TMainForm, VERTICAL);
KV_PUBLISH(TMainForm, MINIMIZE_ALL);
KV_PUBLISH(TMainForm, MAXIMIZE_ALL);
KV_PUBLISH(TMainForm, CLOSE_ALL);
KV_PUBLISH(TMainForm, EXCHANGE);
KV_PUBLISH(TMainForm, HELP);
KV_PUBLISH(TMainForm, ABOUT);
KV_PUBLISH(TMainForm, CALLVARMETHOD);
KV_PUBLISH(TMainForm, CALLSHELLFILE);
KV_PUBLISH(TMainForm, CALLDATERANGE);
KV_PUBLISH(TMainForm, INTERFACESET);
KV_PUBLISH(TMainForm, OPEN_FILE);
KV_PUBLISH(TMainForm, PrintReport);

// ---------------------------------------------------------------------------------------------
// Modal calls

TAskWindowRec TMainForm::CallModal(const TAskWindowRec& AWindow)
{
    TAskWindowRec R = AWindow;
    R.Accepted = false;
    const int code = FMainMenu->MenuWindowId(AWindow.Window);
    if (code < 0) {
        ShowError(QStringLiteral("Вызываемое окно не найдено."), QString());
        return R;
    }
    const QString details = QStringLiteral("Код меню: ") + QString::number(code);
    if (!FMainMenu->LocateCode(code)) {
        ShowError(QStringLiteral("Вызываемое окно не найдено."), details);
        return R;
    }
    const QString runType = FMainMenu->RunType();
    if (!HasMethod(runType)) {
        ShowError(QStringLiteral("Ошибка при вызове окна"), details + QStringLiteral("Процедура: ") + runType);
        return R;
    }
    // The calling window (the active one) passes its record on; a pick also takes the OVERLAY
    // parameters of the called menu row.
    QString parameters;
    auto* caller = qobject_cast<TKvDataWindow*>(ActiveMdiChild());
    if (AWindow.Accepted) {
        // Several key fields come with their values already joined; one value holding "|" or a
        // line break, or opening with a quote, goes in quotes so that the called window reads it
        // whole.
        const QString value = AWindow.KeyFieldName.contains(QLatin1Char(';')) || AWindow.Value.isEmpty()
                                  ? AWindow.Value
                                  : KvJoinKeyText({AWindow.Value}, QLatin1Char('|'));
        parameters = KvModalMarker + QLatin1Char('|') + AWindow.KeyFieldName + QLatin1Char('|') + value +
                     QLatin1Char('|') + KvModalMarker;
        if (caller)
            parameters += caller->ModalCallParameters(AWindow);
        TKvMetaLink menuLink;
        menuLink.AddOverlayParameters(FMainMenu->Parameter());
        parameters += menuLink.GetParametersText();
    } else if (caller) {
        parameters = caller->ModalCallParameters(AWindow);
    }
    QObject* source = nullptr;
    FLastOpened = nullptr;
    // The window made for the call is freed at the end whatever happens.
    auto freeWindow = [this] {
        if (FLastOpened && !FLastOpened->IsMdiChild()) {
            try {
                FLastOpened->Free();
            } catch (...) {
                LogCurrentError(QStringLiteral("Freeing the window of a modal call"));
            }
        }
        FLastOpened = nullptr;
    };
    try {
        source = CallByName(runType, nullptr, parameters);
        if (!source)
            throw EKvException(QStringLiteral("Источник данных не найден"));
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Произошла критическая ошибка при запуске метода '") + runType + QLatin1Char('\''), e);
        freeWindow();
        return R;
    }
    TDataSet* data = qobject_cast<TDataSet*>(source);
    if (!data)
        if (auto* ds = qobject_cast<TDataSource*>(source))
            data = ds->DataSet();
    QPointer<TKvDataWindow> window = FLastOpened;
    bool take = !AWindow.Accepted;
    if (AWindow.Accepted && window)
        take = window->ShowModal() == mrOk;
    if (take && data) {
        const QString key = AWindow.KeyFieldName;
        if (!key.contains(QLatin1Char(';'))) {
            TField* field = data->FindField(key);
            if (!field) {
                ShowError(QStringLiteral("Поле '") + key + QStringLiteral("' не найдено."),
                          QStringLiteral("Группа меню: ") + FMainMenu->Group() + QStringLiteral("\rПункт меню: ") +
                              FMainMenu->Name() + QStringLiteral("\rПоле: ") + key +
                              QStringLiteral("\r\rПоле с таким названием не найдено в наборе данных."));
                freeWindow();
                return R;
            }
            R.Value = field->AsString();
        } else {
            QStringList values;
            for (const QString& name : key.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (TField* f = data->FindField(name.trimmed()))
                    values.append(f->AsString());
            // Split again by KvSplitKeyText: a value holding "|" or a line break stays one value.
            R.Value = KvJoinKeyText(values, QLatin1Char('|'));
        }
        QString display = AWindow.FormatDisplayStr;
        for (int i = 0; i < data->FieldCount(); ++i) {
            TField* f = data->Fields(i);
            display.replace(QLatin1Char('[') + f->FieldName() + QLatin1Char(']'), f->AsString());
        }
        R.DisplayStr = display;
        R.Accepted = true;
    }
    freeWindow();
    return R;
}

TAskWindowRec TMainForm::CallMenu(const TAskWindowRec& AWindow)
{
    const int code = FMainMenu->MenuWindowId(AWindow.Window);
    if (code >= 0 && FMainMenu->LocateCode(code))
        RunMenuProgram(this, ltCommon);
    else
        ShowError(QStringLiteral("Вызываемое окно не найдено."), QStringLiteral("Пункт меню: ") + AWindow.Window);
    return AWindow;
}

TAskWindowRec TMainForm::EnvironmentCallWindow(const TAskWindowRec& AWindow)
{
    return CallModal(AWindow);
}

bool TMainForm::ChooseWindowCode(QObject*, int& ACode, const QString& AMethod)
{
    return TChooseMenuItem::Choose(ACode, FMainMenu, AMethod, true, this);
}

void TMainForm::OrganizeConnection(TKvMetaSource* AMetaSource, const QString& ADatabaseName)
{
    FSession->OrganizeConnection(AMetaSource, ADatabaseName);
}

void TMainForm::OrganizeReconnection(QObject*, const QString& ADatabaseName)
{
    FSession->OrganizeReconnection(ADatabaseName);
}

void TMainForm::RestartConnections()
{
    FSession->RestartConnections();
}

QString TMainForm::ReplaceInsideVariables(const QString& AText)
{
    return FSession->ReplaceInsideVariables(AText);
}

void TMainForm::ShowRecordHistory(TKvMetaSource* ASource, int AWindowId)
{
    TKvDataWindow::ShowRecordHistory(ASource, AWindowId);
}

void TMainForm::ShowRecordDeleteHistory(int AWindowId)
{
    TKvDataWindow::ShowRecordDeleteHistory(nullptr, AWindowId);
}

void TMainForm::ExportDataSet(TDataSet*, const QString&) {}

// ---------------------------------------------------------------------------------------------
// Services

void TMainForm::CallDateDlg()
{
    if (KvEditRange(*FRangeDialog) && gUlvoApp) {
        // The period holds for this run whatever becomes of the file; one the next start will
        // not find is told.
        try {
            FRangeDialog->SaveToFile(PlatformIni(), QStringLiteral("RANGE_DLG_") + gUlvoApp->RemoteId());
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Диапазон дат не сохранён."), e);
        }
    }
    ShowRangeInStatus();
    ReloadCurrentWindows();
}

QString TMainForm::_get_enviroment_variable(const QString& AVariable)
{
    // The working period is this window's; the rest is the session's.
    QString result;
    const QString name = AVariable.toUpper();
    if (name == QLatin1String("DATEBEGIN"))
        result = FRangeDialog->DateBegin();
    else if (name == QLatin1String("DATEEND"))
        result = FRangeDialog->DateEnd();
    if (result.isEmpty())
        result = FSession->EnvironmentVariable(AVariable);
    return result;
}

void TMainForm::ReloadCurrentWindows()
{
    QPointer<TKvWindow> active = ActiveMdiChild();
    FStatusBar->StartProcess();
    {
        const auto reloaded = qScopeGuard([this] { FStatusBar->FinishProcess(); });
        const QList<TKvWindow*> children = MdiChildren();
        for (int i = 0; i < children.size(); ++i) {
            QPointer<TKvWindow> w = children[i];
            if (!w)
                continue;
            FStatusBar->ShowProgress(nullptr, i, children.size(), QStringLiteral("Обновление окна ") + w->Caption());
            QCoreApplication::processEvents();
            auto* data = qobject_cast<TKvDataWindow*>(w.data());
            if (data && data->EnvVariablesChanged(Environment()))
                data->ReloadWindowSafe();
        }
    }
    if (active)
        active->BringToFront();
}

void TMainForm::RebuildOpenedWindows()
{
    for (TKvWindow* w : MdiChildren())
        if (auto* data = qobject_cast<TKvDataWindow*>(w)) {
            data->SetShowButtonCaptions(FProfile->ShowButtonCaptions);
            data->ApplyProfile(FProfile);
        }
}

void TMainForm::actChangeUserExecute()
{
    TKvUlvoSecurity* security = Security();
    // Only the administrator changes the user, whoever calls this: a user the administrator
    // changed to may not change back without a password.
    if (!AdministratorAtWork())
        return;
    QStringList users = security->UserList();
    // The current user is preselected when the user list has them, otherwise the first entry.
    int index = std::max(0, int(users.indexOf(security->UserCaption())));
    users.append(QStringLiteral("administrator"));
    TKvStringsDialog dialog;
    if (!dialog.ChooseString(index, users, QStringLiteral("Выберите пользователя")) || index < 0 || index >= users.size())
        return;
    // A window kept open (its question answered "Отмена") keeps the user, and so does the admin
    // window, which the windows' close leaves alone but which must not stay open for the next user.
    if (!CloseAllWindows() || !CloseAdminForm())
        return;
    const QString newUser = users[index];
    // The quick panel is the user's own: the former user's layout is kept for them (stored anew
    // only when changed in this session).
    if (FQuickPanel->Changed())
        FQuickPanel->SaveToFile(PlatformIni(), QuickPanelSection());
    // The new user's buttons load with their progress on the status bar.
    FStatusBar->StartProcess();
    const TKvLoadProgressEvent before = std::exchange(security->OnLoadButton, FStatusBar->ProgressEvent());
    const auto unbind = qScopeGuard([&] {
        security->OnLoadButton = before;
        FStatusBar->FinishProcess();
    });
    // A roles store out of reach leaves the former user, with that user's menu and rights.
    KvChangeUser(security, newUser);
    actChangeUser->setVisible(AdministratorAtWork());
    RestartMenu();
    // The new user's quick panel, over the menu rows that user may run.
    FQuickPanel->LoadFromFile(PlatformIni(), QuickPanelSection());
    FQuickPanel->Prepare();
    FQuickPanel->SetShowCaptions(FProfile->ShowButtonCaptions);
    ShowPanelVariables();
    ChangeMessagesUser();
}

void TMainForm::ChangeMessagesUser()
{
    // The internal messages are the new user's: the reader polls for them and the panel lists
    // them, never the former user's mail.
    TKvUlvoSecurity* security = Security();
    if (!security || !FMessageAdapter || !FMessageReader || !FMessageReader->Adapter())
        return;
    {
        TKvMessageReaderPause pause(FMessageReader);
        FMessageAdapter->SetUser(security->UserCaption());
        FMessageAdapter->SetGroups(security->RolesAvailable());
        FMessageAdapter->SetAdminMode(AdministratorAtWork());
    }
    // The administrator's message rights (all messages, the shut-down message) go with the user:
    // the new user has them exactly as after a login of their own.
    FInfoPanel->SetAdminMessages(AdministratorAtWork());
    FInfoPanel->ClearMessages();
    try {
        FInfoPanel->RunMessageRefresh();
    } catch (const std::exception& e) {
        // The store out of reach: the reader's next poll tells it and tries again.
        qCWarning(lcKvRuntime, "Messages of %s not read: %s", qPrintable(security->UserCaption()), e.what());
    }
}

bool TMainForm::RestartPlatform()
{
    // The windows go first, each asked about its work: one kept open stops the restart, with the
    // connections and the menu as they were.
    if (!CloseAllWindows())
        return false;
    RestartConnections();
    RestartMenu();
    ShowPanelVariables();
    return true;
}

void TMainForm::ShowProgress(QObject*, int ACurrent, int AMax, const QString& AMessage)
{
    FStatusBar->ShowProgress(nullptr, ACurrent, AMax, AMessage);
}

void TMainForm::ShowMemoTextOnPanel(QObject*, const QString& AText)
{
    FInfoPanel->SetMemoText(AText);
}

void TMainForm::pnlEnvPanelShowWindow(const QString& ACaption)
{
    for (TKvWindow* w : MdiChildren())
        if (w->InitialCaption() == ACaption)
            w->BringToFront();
}

void TMainForm::AddUniqueTab(const QString& ACaption)
{
    FInfoPanel->AddUniqueTab(ACaption, nullptr);
}

void TMainForm::DeleteUniqueTab(const QString& ACaption)
{
    FInfoPanel->DeleteUniqueTab(ACaption);
}

void TMainForm::SelectTab(const QString& ACaption)
{
    FInfoPanel->SelectTab(ACaption);
}

QStringList TMainForm::WindowTabs() const
{
    return FInfoPanel->TabCaptions();
}

QString TMainForm::SelectedTab() const
{
    return FInfoPanel->CurrentTab();
}

QString TMainForm::InfoMemoText() const
{
    return FInfoPanel->MemoText();
}

// ---------------------------------------------------------------------------------------------
// Close

void TMainForm::CloseChildren()
{
    QList<TKvWindow*> children = MdiChildren();
    for (int i = children.size() - 1; i >= 0; --i) {
        try {
            children[i]->Free();
        } catch (...) {
            LogCurrentError(QStringLiteral("Closing a window at exit"));
        }
    }
    if (FCashedWindow) {
        try {
            FCashedWindow->Free();
        } catch (...) {
            LogCurrentError(QStringLiteral("Closing the cached window at exit"));
        }
    }
}

bool TMainForm::FormClose()
{
    if (Dialogs().MessageBox(QStringLiteral("Запрос"), QStringLiteral("Закрыть приложение?"), mbYes | mbNo,
                             mtConfirmation) != mrYes)
        return false;
    if (!AskWindowsToKeepWork())
        return false;
    CloseSteps();
    return true;
}

bool TMainForm::AskWindowsToKeepWork()
{
    // The windows are freed at the end without their close handling: each is asked first about
    // the work its freeing would drop, as its own close asks; "Отмена" (or a save that failed)
    // keeps the program open with every window.
    QList<TKvWindow*> children = MdiChildren();
    for (int i = children.size() - 1; i >= 0; --i) {
        QPointer<TKvWindow> w = children[i];
        if (!w)
            continue;
        bool keep = false;
        KvGuard([&] { keep = w->AskToKeepWork(); });
        if (!keep)
            return false;
    }
    // What freeing each window writes (its window file with the buttons just applied, the user's
    // copy) is written now, while every window is whole: a file that cannot be written is told,
    // and "Нет" keeps the program open with every window and its work.
    QList<QPointer<TKvDataWindow>> written;
    for (int i = children.size() - 1; i >= 0; --i) {
        QPointer<TKvDataWindow> w = qobject_cast<TKvDataWindow*>(children[i]);
        if (!w)
            continue;
        written.append(w);
        bool saved = false;
        KvGuard([&] { saved = w->SaveSettingsAtEnd(); });
        if (!saved) {
            for (const QPointer<TKvDataWindow>& done : written)
                if (done)
                    done->EndCancelled();
            return false;
        }
    }
    return true;
}

void TMainForm::DropWindowsWork()
{
    // Nobody to ask: the windows' unsaved work goes as it did, named in one line of the log.
    QStringList dropped;
    for (TKvWindow* w : MdiChildren()) {
        QStringList what;
        KvGuard([&] { what = w->DropUnsavedWork(); });
        if (!what.isEmpty())
            dropped << QStringLiteral("\"%1\": %2").arg(w->Caption(), what.join(QStringLiteral(", ")));
    }
    if (!dropped.isEmpty())
        qCWarning(lcKvRuntime, "The program ended with nobody to ask; unsaved work dropped: %s",
                  qPrintable(dropped.join(QStringLiteral("; "))));
}

void TMainForm::CloseSteps()
{
    // Each step on its own: one that fails (a full disk, a settings file that cannot be written, a
    // finish script whose connection is gone) is shown to the user, and the program still closes,
    // with the steps after it done and its connections closed. One failure is one window: the
    // steps that write the workstation file fail alike when it cannot be written, and are told once.
    QStringList told;
    const auto step = [&told](const auto& AStep) {
        try {
            AStep();
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            const QString text = ExceptionMessage(e);
            if (told.contains(text))
                qCWarning(lcKvRuntime, "Told already at the close: %s", qPrintable(text));
            else
                KvGuard([&] { Application()->HandleException(e); });
            told << text;
        } catch (...) {
            KvGuard([] { Application()->HandleUnknownException(); });
        }
    };
    CloseChildren();
    step([&] { SaveParameters(); });
    step([&] { FSession->SaveOnExit(); });
    // The quick panel as the user changed it; unchanged, the stored one stays as it is, with the
    // entries this user may not run now.
    if (FQuickPanel->Changed())
        step([&] { FQuickPanel->SaveToFile(PlatformIni(), QuickPanelSection()); });
    // The profile, loaded once at the start, is saved once at every close, edited or not.
    step([&] { FProfile->SaveToFile(PlatformIni(), KvConfigSection); });
    // A shut-down message the program obeys is done with now, while its store is still open.
    step([&] { FInfoPanel->MarkObeyedShutdownsRead(); });
    FSession->CloseConnections();
}

void TMainForm::CloseWithoutQuestion()
{
    if (FClosed || FClosing)
        return;
    FClosing = true;
    DropWindowsWork();
    KvGuard([&] { CloseSteps(); });
    FClosing = false;
    FClosed = true;
    close();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (FClosed) {
        event->accept();
        return;
    }
    if (FClosing) {
        event->ignore();
        return;
    }
    FClosing = true;
    bool ok = false;
    KvGuard([&] { ok = FormClose(); });
    FClosing = false;
    if (ok) {
        FClosed = true;
        event->accept();
    } else {
        event->ignore();
    }
}

// ---- Administration -------------------------------------------------------------------------

void TMainForm::_prepare_buttons_config()
{
    if (FButtonsConfigPrepared)
        return;
    FButtonsConfigPrepared = true;
    if (!FButtonsConfigSwitches)
        FButtonsConfigSwitches = std::make_unique<TKvButtonsConfigItems>();
    if (!FButtonsConfigProcedures)
        FButtonsConfigProcedures = std::make_unique<TKvButtonsConfigItems>();
    if (!FButtonsConfigComponents)
        FButtonsConfigComponents = std::make_unique<TKvButtonsConfigItems>();
    if (!AllowAdmin())
        return;
    try {
        KvLoadButtonsCatalogue(ConfigFile(QStringLiteral("method_names.ini")), *FButtonsConfigComponents,
                               *FButtonsConfigSwitches, *FButtonsConfigProcedures);
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "method_names.ini: %s", e.what());
    }
    _assist_external_procedures(*FButtonsConfigProcedures);
}

void TMainForm::_assist_external_procedures(TKvButtonsConfigItems& ADestination)
{
    try {
        KvAssistExternalProcedures(ADestination);
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Library scan: %s", e.what());
    }
}

TKvButtonsConfigItems* TMainForm::GetButtonsConfigSwitchesList()
{
    _prepare_buttons_config();
    return FButtonsConfigSwitches.get();
}

TKvButtonsConfigItems* TMainForm::GetButtonsConfigProceduresList()
{
    _prepare_buttons_config();
    return FButtonsConfigProcedures.get();
}

TKvButtonsConfigItems* TMainForm::GetButtonsConfigComponentsList()
{
    _prepare_buttons_config();
    return FButtonsConfigComponents.get();
}

void TMainForm::ShowAdminWindow(QObject*)
{
    if (!AllowAdmin())
        return;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool open = CheckChildFormExist(KvAdminWindowId, KvAdminWindowCaption, QString());
        QApplication::restoreOverrideCursor();
        if (open) {
            CloseAdminForm();
            SetShowInfoPanel(FShowInfoPanel);
            return;
        }
        // The profile's close-on-call closed it to open it afresh; one whose close the
        // administrator cancelled stays the only one.
        if (FindWindow(KvAdminWindowId)) {
            SetShowInfoPanel(FShowInfoPanel);
            return;
        }
    }
    auto* form = new TAdminForm(this, KvAdminWindowId);
    form->SetInitialCaption(KvAdminWindowCaption);
    form->SetCaption(KvAdminWindowCaption);
    QPointer<TMainForm> self(this);
    form->KvMenuConfig1->OnGrantWindowRole = [self](QObject* Sender, int AWindowId, const QString& ACaption) {
        return self ? self->GrantWindowRoles(Sender, AWindowId, ACaption) : false;
    };
    FInfoPanel->AddUniqueTab(KvAdminWindowCaption, form);
    SetInfoPanelAdminMode(true);
    form->SetMdiChild(true);
    SetShowInfoPanel(FShowInfoPanel);
}

bool TMainForm::CloseAdminForm()
{
    // Closed as through the title bar's button, never freed in its place: an edited menu is asked
    // about, and "Отмена" keeps the window open in admin mode with the edits (freed, they would be
    // lost).
    bool closed = true;
    const QList<TKvWindow*> children = MdiChildren();
    for (int i = children.size() - 1; i >= 0; --i)
        if (children[i]->Caption() == KvAdminWindowCaption && !children[i]->Close())
            closed = false;
    return closed;
}

bool TMainForm::GrantWindowRoles(QObject*, int AWindowId, const QString& ACaption)
{
    TKvUlvoSecurity* security = Security();
    if (!security || security->SecurityType() == estNone)
        return false;
    // The roles of windows and buttons are the administrator's to give, whoever asks.
    if (!security->Allow_AdminMode()) {
        Dialogs().ShowMessage(QStringLiteral("Назначать роли может только администратор"));
        return false;
    }
    const QStringList all = security->RolesList();
    QStringList chosen;
    security->FillRolesForWindow(chosen, AWindowId);
    TKvMultiStringDialog dialog(this);
    const bool ok = dialog.ChooseMultiString(all, chosen,
                                             QStringLiteral("Выбор ролей для окна \"") + ACaption + QLatin1Char('"'),
                                             QStringLiteral("Доступно"), QStringLiteral("Выбрано"));
    // Cancel leaves the store alone: a write would rewrite the grants the dialog does not show.
    if (ok)
        security->DefineRolesForWindow(chosen, AWindowId, ACaption);
    return ok;
}

bool TMainForm::GrantButtonRoles(QObject*, int AWindowId, int AButtonId, const QString& ACaption)
{
    TKvUlvoSecurity* security = Security();
    if (!security || security->SecurityType() == estNone)
        return false;
    // The roles of windows and buttons are the administrator's to give, whoever asks.
    if (!security->Allow_AdminMode()) {
        Dialogs().ShowMessage(QStringLiteral("Назначать роли может только администратор"));
        return false;
    }
    QStringList windowRoles;
    security->FillRolesForWindow(windowRoles, AWindowId);
    QStringList chosen;
    security->FillRolesForButton(chosen, AWindowId, AButtonId);
    TKvMultiStringDialog dialog(this);
    const bool ok = dialog.ChooseMultiString(windowRoles, chosen,
                                             QStringLiteral("Выбор ролей для кнопки \"") + ACaption + QLatin1Char('"'),
                                             QStringLiteral("Доступно"), QStringLiteral("Выбрано"));
    if (ok)
        security->DefineRolesForButton(chosen, AWindowId, AButtonId, ACaption);
    return ok;
}

void TMainForm::Config(const QString& AIniFile, const QString& AButtonID, const QString& AMethodName)
{
    if (KvWindowNames(wnLinkDialog).contains(AMethodName)) {
        TConfigInnerProcForm form(this);
        form.SetMenu(FMainMenu);
        form.Run(AIniFile, AButtonID,
                 AMethodName == QLatin1String("PrintReport") ? QStringLiteral("ReportWindow") : AMethodName);
        return;
    }
    if (AMethodName == QLatin1String("RunStoredProc")) {
        auto* form = new TFormStoredProcConfig(this);
        form->IBXAliases() = Connector()->GetConnectionAliases(QStringLiteral("IBX"));
        QPointer<TMainForm> self(this);
        form->OnIBXAliasChange = [self](QObject* Sender) {
            if (self)
                self->StoreProcIBXAliasChange(Sender);
        };
        form->SetEnvironment(Environment());
        form->OnCallWindow = [self](const TAskWindowRec& AWindow) {
            return self ? self->CallModal(AWindow) : AWindow;
        };
        form->show();
        form->SetIniFile(AIniFile);
        form->SetSection(AButtonID);
        form->Init();
        return;
    }
    if (AMethodName == QLatin1String("MSWordCut")) {
        std::unique_ptr<TKvMSWordCut> cut(new TKvMSWordCut(this));
        cut->LoadFromFile(AIniFile, AButtonID);
        TKvMSWordCut* edited = cut.get();
        cut->Config([edited, &AIniFile, &AButtonID] { edited->SaveToFile(AIniFile, AButtonID); });
        return;
    }
    if (AMethodName == QLatin1String("ExportOpenOffice") || AMethodName == QLatin1String("MakeBaseReport"))
        return;
    if (AMethodName == QLatin1String("CallVariable")) {
        TKvIniFile ini(AIniFile);
        QString value = ini.ReadString(QStringLiteral("ENVIRONMENT_BUTTON"), AButtonID, QString());
        // A name the window file cannot hold, or a window file that cannot be written, is told and
        // the input comes back with the typed name.
        for (;;) {
            if (!Dialogs().InputQuery(QStringLiteral("Ввод строки"), QStringLiteral("Укажите переменную"), value))
                return;
            if (!KvAcceptCp1251Field(QStringLiteral("Укажите переменную"), value))
                continue;
            if (KvGuard([&] {
                    ini.WriteString(QStringLiteral("ENVIRONMENT_BUTTON"), AButtonID, value);
                    ini.UpdateFile();
                }))
                return;
        }
    }
    ShowError(QStringLiteral("Настройка не предусмотрена."),
              QStringLiteral("Возможно, для данной функции не требуется настройка."));
}

void TMainForm::StoreProcIBXAliasChange(QObject* Sender)
{
    auto* form = qobject_cast<TFormStoredProcConfig*>(Sender);
    TKvConnectionList* connector = Connector();
    if (!form || !connector)
        return;
    TKvConnectionDescriptor* descriptor = connector->GetDescriptorByAlias(form->CurrentAlias());
    if (!descriptor)
        return;
    connector->ConnectByAlias(form->CurrentAlias());
    form->SetIBDatabase(descriptor->GetIBConnection());
}
