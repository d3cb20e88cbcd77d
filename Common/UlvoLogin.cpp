#include "Common/UlvoLogin.h"
#include "framework/core/Logging.h"

#include "Common/RemoteSet.h"
#include "Common/UlvoApplication.h"
#include "foundation/KvIniFile.h"
#include "foundation/search/KvTextEditor.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvPicture.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Graphics.h"
#include "framework/platform/Paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

const QString kRemoteApps = QStringLiteral("APPLICATION_REMOTE_APPS");
const QString kRemotePaths = QStringLiteral("APPLICATION_REMOTE_PATHS");
const QString kRemoteIds = QStringLiteral("APPLICATION_REMOTE_ID");

QString ColorCss(TColor color)
{
    return ColorToQColor(color).name();
}

// The configuration folder as the application object holds it, for comparison with a listed one.
QString ListedFolder(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

} // namespace

TfrmUlvoLogin::TfrmUlvoLogin(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmUlvoLogin"));
    setWindowTitle(QStringLiteral("Авторизация"));
    resize(420, 420);

    FUi.actSetRemote = new QAction(QStringLiteral("Настроить путь"), this);
    FUi.actSetRemote->setObjectName(QStringLiteral("actSetRemote"));
    FUi.actSetRemote->setToolTip(QStringLiteral("Установить путь к настройкам"));
    FUi.actSetRemote->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    FUi.actShowReport = new QAction(QStringLiteral("Показать отчет"), this);
    FUi.actShowReport->setObjectName(QStringLiteral("actShowReport"));
    FUi.actShowReport->setToolTip(QStringLiteral("Показать отчет по настройкам"));
    FUi.actShowReport->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return));
    FUi.actLanguage = new QAction(QStringLiteral("Переключить язык"), this);
    FUi.actLanguage->setObjectName(QStringLiteral("actLanguage"));
    FUi.actLanguage->setToolTip(QStringLiteral("Переключить язык раскладки клавиатуры"));
    addActions({FUi.actSetRemote, FUi.actShowReport, FUi.actLanguage});
    KvConnect(FUi.actSetRemote, &QAction::triggered, this, [this](auto&&...) { SetRemote(); });
    KvConnect(FUi.actShowReport, &QAction::triggered, this, [this](auto&&...) { ShowReport(); });
    KvConnect(FUi.actLanguage, &QAction::triggered, this, [this](auto&&...) { TurnLanguage(); });
    FUi.popMain = new QMenu(this);
    FUi.popMain->addAction(FUi.actSetRemote);
    FUi.popMain->addAction(FUi.actShowReport);
    FUi.popMain->addSeparator();
    FUi.popMain->addAction(FUi.actLanguage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FUi.pnlCaption = new QLabel(this);
    FUi.pnlCaption->setTextFormat(Qt::PlainText); // the configured caption
    FUi.pnlCaption->setObjectName(QStringLiteral("pnlCaption"));
    FUi.pnlCaption->setAlignment(Qt::AlignCenter);
    FUi.pnlCaption->setMinimumHeight(40);
    FUi.pnlCaption->setAutoFillBackground(true);
    layout->addWidget(FUi.pnlCaption);

    FUi.pnlMain = new QFrame(this);
    FUi.pnlMain->setObjectName(QStringLiteral("pnlMain"));
    FUi.pnlMain->setAutoFillBackground(true);
    layout->addWidget(FUi.pnlMain, 1);
    auto* main = new QVBoxLayout(FUi.pnlMain);

    FUi.pnlPicture = new QFrame(FUi.pnlMain);
    FUi.pnlPicture->setObjectName(QStringLiteral("pnlPicture"));
    FUi.pnlPicture->setAutoFillBackground(true);
    FUi.pnlPicture->setMinimumHeight(140);
    auto* pictureLayout = new QVBoxLayout(FUi.pnlPicture);
    FUi.imgPicture = new TKvPicture(FUi.pnlPicture);
    FUi.imgPicture->setObjectName(QStringLiteral("imgPicture"));
    pictureLayout->addWidget(FUi.imgPicture);
    main->addWidget(FUi.pnlPicture, 1);

    auto* grid = new QGridLayout;
    FUi.lblName = new QLabel(QStringLiteral("Имя"), FUi.pnlMain);
    FUi.lblName->setObjectName(QStringLiteral("lblName"));
    FUi.cbUser = new QComboBox(FUi.pnlMain);
    FUi.cbUser->setObjectName(QStringLiteral("cbUser"));
    FUi.cbUser->setEditable(true);
    FUi.lblPassword = new QLabel(QStringLiteral("Пароль"), FUi.pnlMain);
    FUi.lblPassword->setObjectName(QStringLiteral("lblPassword"));
    FUi.edtPassword = new QLineEdit(FUi.pnlMain);
    FUi.edtPassword->setObjectName(QStringLiteral("edtPassword"));
    FUi.edtPassword->setEchoMode(QLineEdit::Password);
    FUi.chkRemember = new QCheckBox(QStringLiteral("Запомнить"), FUi.pnlMain);
    FUi.chkRemember->setObjectName(QStringLiteral("chkRemember"));
    FUi.cbRemote = new QComboBox(FUi.pnlMain);
    FUi.cbRemote->setObjectName(QStringLiteral("cbRemote"));
    FUi.btnRemote = new QToolButton(FUi.pnlMain);
    FUi.btnRemote->setObjectName(QStringLiteral("btnRemote"));
    FUi.btnRemote->setIcon(QIcon::fromTheme(QStringLiteral("document-open-folder")));
    // Shown where the desktop has no such picture.
    FUi.btnRemote->setText(QStringLiteral("…"));
    FUi.btnRemote->setToolTip(FUi.actSetRemote->toolTip());
    FUi.btnRemote->setAutoRaise(true);
    grid->addWidget(FUi.lblName, 0, 0);
    grid->addWidget(FUi.cbUser, 0, 1, 1, 2);
    grid->addWidget(FUi.lblPassword, 1, 0);
    grid->addWidget(FUi.edtPassword, 1, 1, 1, 2);
    grid->addWidget(FUi.chkRemember, 2, 1, 1, 2);
    grid->addWidget(FUi.cbRemote, 3, 1);
    grid->addWidget(FUi.btnRemote, 3, 2);
    main->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    FUi.btnReport = new QToolButton(FUi.pnlMain);
    FUi.btnReport->setObjectName(QStringLiteral("btnReport"));
    FUi.btnReport->setIcon(QIcon::fromTheme(QStringLiteral("office-report")));
    FUi.btnReport->setToolTip(FUi.actShowReport->toolTip());
    FUi.btnReport->setAutoRaise(true);
    FUi.btnLanguage = new QToolButton(FUi.pnlMain);
    FUi.btnLanguage->setObjectName(QStringLiteral("btnLanguage"));
    FUi.btnLanguage->setToolTip(QStringLiteral("Русский"));
    // The keyboard's picture with the layout in force beside it.
    FUi.btnLanguage->setIcon(QIcon::fromTheme(QStringLiteral("input-keyboard")));
    FUi.btnLanguage->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FUi.btnLanguage->setAutoRaise(true);
    FUi.btnOk = new QPushButton(QStringLiteral("ОК"), FUi.pnlMain);
    FUi.btnOk->setObjectName(QStringLiteral("btnOk"));
    FUi.btnOk->setFlat(true);
    FUi.btnOk->setAutoDefault(false);
    FUi.btnCancel = new QPushButton(QStringLiteral("Отмена"), FUi.pnlMain);
    FUi.btnCancel->setObjectName(QStringLiteral("btnCancel"));
    FUi.btnCancel->setFlat(true);
    FUi.btnCancel->setAutoDefault(false);
    buttons->addWidget(FUi.btnReport);
    buttons->addWidget(FUi.btnLanguage);
    buttons->addStretch(1);
    buttons->addWidget(FUi.btnOk);
    buttons->addWidget(FUi.btnCancel);
    main->addLayout(buttons);

    FUi.lblAuthorization = new QLabel(QStringLiteral("Авторизация"), FUi.pnlMain);
    FUi.lblAuthorization->setObjectName(QStringLiteral("lblAuthorization"));
    FUi.lblAuthorization->hide();
    main->addWidget(FUi.lblAuthorization);
    FUi.pbProgress = new QProgressBar(FUi.pnlMain);
    FUi.pbProgress->setObjectName(QStringLiteral("pbProgress"));
    FUi.pbProgress->setTextVisible(false);
    FUi.pbProgress->setMaximumHeight(8);
    FUi.pbProgress->hide();
    main->addWidget(FUi.pbProgress);
    FUi.lblVersion = new QLabel(FUi.pnlMain);
    FUi.lblVersion->setTextFormat(Qt::PlainText);
    FUi.lblVersion->setObjectName(QStringLiteral("lblVersion"));
    FUi.lblVersion->setAlignment(Qt::AlignCenter);
    main->addWidget(FUi.lblVersion);

    KvConnect(FUi.btnOk, &QPushButton::clicked, this, [this](auto&&...) { LoginUser(); });
    KvConnect(FUi.btnCancel, &QPushButton::clicked, this, [this](auto&&...) { reject(); });
    KvConnect(FUi.edtPassword, &QLineEdit::returnPressed, this, [this](auto&&...) { LoginUser(); });
    // A password the user typed is the user's own, whatever name is chosen after it.
    KvConnect(FUi.edtPassword, &QLineEdit::textEdited, this, [this](auto&&...) { FSavedPassUser.clear(); });
    KvConnect(FUi.cbUser, &QComboBox::currentTextChanged, this, [this](const QString& AUser) { UserChanged(AUser); });
    KvConnect(FUi.btnRemote, &QToolButton::clicked, this, [this](auto&&...) { SetRemote(); });
    KvConnect(FUi.btnReport, &QToolButton::clicked, this, [this](auto&&...) { ShowReport(); });
    KvConnect(FUi.btnLanguage, &QToolButton::clicked, this, [this](auto&&...) { TurnLanguage(); });
    KvConnect(FUi.cbRemote, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { RemoteChanged(); });

    for (QWidget* w : {static_cast<QWidget*>(FUi.pnlCaption), static_cast<QWidget*>(FUi.pnlMain),
                       static_cast<QWidget*>(FUi.cbRemote), static_cast<QWidget*>(FUi.imgPicture)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        KvConnect(w, &QWidget::customContextMenuRequested, this,
                  [this, w](const QPoint& pos) { FUi.popMain->popup(w->mapToGlobal(pos)); });
    }
    for (QWidget* w : {static_cast<QWidget*>(FUi.pnlCaption), static_cast<QWidget*>(FUi.pnlMain),
                       static_cast<QWidget*>(FUi.imgPicture), static_cast<QWidget*>(FUi.cbUser),
                       static_cast<QWidget*>(FUi.edtPassword)})
        w->installEventFilter(this);

    FIdle = new QTimer(this);
    FIdle->setInterval(250);
    KvConnect(FIdle, &QTimer::timeout, this, [this](auto&&...) { RefreshLanguage(); });
    FUi.edtPassword->setFocus();
    RefreshLanguage();
}

TfrmUlvoLogin::~TfrmUlvoLogin()
{
    if (FApplication)
        FApplication->Security()->OnLoadButton = nullptr;
}

// The caption holds the whole title in its font: its own measure of the text (a label's measure
// ends at the last letter's advance, which a slanted or ornate letter passes) and a margin on
// both sides. A title wider than the screen wraps onto more lines.
void TfrmUlvoLogin::FitCaption()
{
    QLabel* caption = FUi.pnlCaption;
    const QString text = caption->text();
    const QFontMetricsF metrics(caption->font());
    const qreal advance = metrics.horizontalAdvance(text);
    const QRectF ink = metrics.boundingRect(text);
    // The title is centred by its advance: the larger overhang is kept free on both sides.
    const qreal overhang = std::max({qreal(0), -ink.left(), ink.right() - advance});
    const int side = int(std::ceil(overhang + metrics.height() / 4));
    caption->setContentsMargins(side, 2, side, 2);
    const int need = int(std::ceil(advance)) + 2 * side;
    const QScreen* shownOn = screen();
    const int room = shownOn ? shownOn->availableGeometry().width() : need;
    if (need <= room) {
        caption->setWordWrap(false);
        caption->setMinimumSize(need, 40);
        return;
    }
    caption->setWordWrap(true);
    const QRect lines = caption->fontMetrics().boundingRect(QRect(0, 0, room - 2 * side, 1 << 20),
                                                            Qt::AlignCenter | Qt::TextWordWrap, text);
    caption->setMinimumSize(room, std::max(40, lines.height() + 4));
}

void TfrmUlvoLogin::ApplyLook()
{
    TKvUlvoApplication* app = FApplication;
    FUi.pnlCaption->setFont(app->CaptionFont.ToQFont());
    FUi.pnlCaption->setText(app->CaptionAndVersion());
    FitCaption();
    FUi.pnlCaption->setStyleSheet(QStringLiteral("QLabel#pnlCaption { background: %1; color: %2; }")
                                      .arg(ColorCss(app->CaptionBackgroundColor), ColorCss(app->CaptionFont.Color)));
    FUi.pbProgress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: red; }"));
    FUi.pnlMain->setStyleSheet(
        QStringLiteral("QFrame#pnlMain { background: %1; }").arg(ColorCss(app->CaptionBackgroundColor)));
    QPalette form = palette();
    form.setColor(QPalette::Window, ColorToQColor(app->WindowColor));
    setPalette(form);

    // The configured colours are those of a control that is on; one switched off (the user box
    // of the administrator-only login, the configuration box and its button under /REMOTE) is
    // drawn as the system draws a control that is off.
    const QPalette system = QApplication::palette();
    const QString offText = system.color(QPalette::Disabled, QPalette::WindowText).name();
    const QString offBase = system.color(QPalette::Disabled, QPalette::Window).name();
    const QString letters = ColorCss(app->WindowLetterColor);
    for (QWidget* w :
         std::initializer_list<QWidget*>{FUi.btnOk, FUi.btnCancel, FUi.btnRemote, FUi.chkRemember, FUi.lblAuthorization,
                                         FUi.lblName, FUi.lblPassword, FUi.lblVersion})
        w->setStyleSheet(QStringLiteral("* { color: %1; } *:disabled { color: %2; }").arg(letters, offText));
    for (QWidget* w : std::initializer_list<QWidget*>{FUi.cbUser, FUi.edtPassword, FUi.cbRemote})
        w->setStyleSheet(QStringLiteral("* { background: %1; color: %2; } *:disabled { background: %3; color: %4; }")
                             .arg(ColorCss(app->EditColor), ColorCss(app->EditFontColor), offBase, offText));
    FUi.pnlPicture->setStyleSheet(
        QStringLiteral("QFrame#pnlPicture { background: %1; }").arg(ColorCss(app->PictureColor)));
    FUi.imgPicture->SetFit(app->ImageProportional, app->ImageStretch);

    const QString picture = app->BitmapFileName();
    QImage image;
    if (QFile::exists(picture))
        KvLoadPixFromFile(picture, image);
    FUi.imgPicture->SetPicture(image);
    FUi.imgPicture->setVisible(!image.isNull());
    FUi.lblVersion->setText(app->ProgrammName() + QLatin1Char(' ') + app->RemoteId());
}

void TfrmUlvoLogin::FillUsers()
{
    TKvUlvoSecurity* security = FApplication->Security();
    FUi.cbUser->clear();
    if (!FAdminOnly)
        FUi.cbUser->addItems(security->UserList());
    FUi.cbUser->addItem(KvAdminUserName);
    FUi.chkRemember->setChecked(FApplication->SaveLogin);
    // The saved password goes only with the saved user: the administrator-only login of another
    // user's saved login starts with an empty password, as does the box once another name is chosen.
    const QString user = FAdminOnly ? KvAdminUserName : security->UserCaption();
    FSavedPassUser.clear();
    FUi.cbUser->setEditText(user);
    FUi.edtPassword->setText(user == security->UserCaption() ? security->UserPass() : QString());
    FSavedPassUser = FUi.edtPassword->text().isEmpty() ? QString() : user;
    FUi.cbUser->setEnabled(!FAdminOnly);
}

void TfrmUlvoLogin::UserChanged(const QString& AUser)
{
    if (FSavedPassUser.isEmpty() || AUser == FSavedPassUser)
        return;
    FSavedPassUser.clear();
    FUi.edtPassword->clear();
}

void TfrmUlvoLogin::Prepare(bool ALoadAppId)
{
    if (ALoadAppId)
        LoadRemoteApps(FApplication->PlatformLocalFile());
    ApplyLook();
    FillUsers();
    FApplication->Security()->OnLoadButton = [this](QObject* s, int c, int m, const QString& t) { ShowProgress(s, c, m, t); };
    SetAbleChangeRemote(FApplication->AbleChangeRemote);
}

void TfrmUlvoLogin::LoadRemoteApps(const QString& AFileName)
{
    if (FApplication->RemotePath().isEmpty())
        return;
    {
        TKvIniFile ini(AFileName);
        FNames = ini.ReadStrings(KvConfigSection, kRemoteApps);
        FPaths = ini.ReadStrings(KvConfigSection, kRemotePaths);
        FIds = ini.ReadStrings(KvConfigSection, kRemoteIds);
    }
    FFilling = true;
    FUi.cbRemote->clear();
    FUi.cbRemote->addItems(FNames);
    int selected = -1;
    const QString current = FApplication->RemotePath();
    for (int i = 0; i < FPaths.size(); ++i) {
        QString folder = FPaths.at(i) + QLatin1Char('\\');
        folder = KvChangeWord(folder, QStringLiteral("%APP_PATH%"), FApplication->ApplicationPath());
        if (ListedFolder(folder) == ListedFolder(current) || folder == current)
            selected = i;
    }
    FUi.cbRemote->setCurrentIndex(selected);
    FUi.cbRemote->setEnabled(FUi.cbRemote->count() > 0);
    FFilling = false;
}

void TfrmUlvoLogin::RemoteChanged()
{
    if (!FFilling)
        App_IDChoose();
}

void TfrmUlvoLogin::ChangeRemote(const QString& AFileName, const QString& ARemotePath, const QString& AId)
{
    TKvIniFile ini(AFileName);
    ini.WriteString(KvConfigSection, QStringLiteral("APPLICATION_PATH_REMOTE_CFG"), ARemotePath);
    ini.WriteString(KvConfigSection, QStringLiteral("APPLICATION_PATH_REMOTE_ID"), AId);
    ini.UpdateFile();
}

void TfrmUlvoLogin::App_IDChoose()
{
    const QString name = FUi.cbRemote->currentText();
    const int i = FNames.lastIndexOf(name);
    if (i < 0)
        return;
    ChangeRemote(FApplication->PlatformLocalFile(), FPaths.value(i), FIds.value(i));
    try {
        FApplication->Prepare();
    } catch (const std::exception& e) {
        Application()->HandleException(e, this);
    }
    Prepare(false);
}

void TfrmUlvoLogin::SetRemote()
{
    if (!FAbleChangeRemote)
        return;
    auto form = std::make_unique<TfrmRemoteSet>(this);
    form->Prepare(FApplication->PlatformLocalFile());
    if (Dialogs().ExecModal(form.get()) != mrOk)
        return;
    try {
        FApplication->Prepare();
    } catch (const std::exception& e) {
        Application()->HandleException(e, this);
    }
    Prepare(true);
    const int i = FNames.lastIndexOf(form->SelectedRemoteName());
    if (i >= 0) {
        FFilling = true;
        FUi.cbRemote->setCurrentIndex(i);
        FFilling = false;
        App_IDChoose();
    }
}

void TfrmUlvoLogin::ShowReport()
{
    QStringList lines;
    FApplication->FillTuneReport(lines);
    QString text = lines.join(QStringLiteral("\r\n"));
    TfrmTextEditor editor(this);
    editor.setWindowTitle(QStringLiteral("Отчет о настройках"));
    editor.SetReadOnly(true);
    editor.InputText(text);
}

void TfrmUlvoLogin::LoginUser()
{
    const QString user = FUi.cbUser->currentText();
    const QString password = FUi.edtPassword->text();
    try {
        if (FApplication->Security()->AuthUser(user, password)) {
            // Remembering the login for the next time is a convenience: a workstation folder that
            // cannot be written keeps nobody out, and is told once.
            try {
                FApplication->SaveUser(user, password, FUi.chkRemember->isChecked());
            } catch (const std::exception& e) {
                ShowException(QStringLiteral("Не удалось запомнить имя пользователя."), e);
            }
            done(mrOk);
        }
    } catch (const std::exception& e) {
        FUi.pbProgress->hide();
        Application()->HandleException(e, this);
    }
}

void TfrmUlvoLogin::ShowProgress(QObject* Sender, int ACurrent, int AMax, const QString& AMessage)
{
    Q_UNUSED(Sender);
    Q_UNUSED(AMessage);
    FUi.pbProgress->setVisible(ACurrent < AMax);
    FUi.pbProgress->setMaximum(AMax);
    FUi.pbProgress->setValue(ACurrent);
    FUi.pbProgress->repaint();
}

// The button shows the keyboard layout in force (on an X desktop the X keyboard's own, whoever
// switched it).
void TfrmUlvoLogin::RefreshLanguage()
{
    const QString layout = KvKeyboardLayoutName();
    if (layout == FLanguage)
        return;
    FLanguage = layout;
    FUi.btnLanguage->setText(layout);
}

void TfrmUlvoLogin::TurnLanguage()
{
    KvTurnLanguage(KvGetLanguage() == laRus ? laEng : laRus);
    RefreshLanguage();
}

void TfrmUlvoLogin::SetAbleChangeRemote(bool Value)
{
    FAbleChangeRemote = Value;
    FUi.cbRemote->setEnabled(Value && FUi.cbRemote->count() > 0);
    FUi.btnRemote->setEnabled(Value);
    FUi.actSetRemote->setEnabled(Value);
}

bool TfrmUlvoLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        RefreshLanguage();
        // Enter in the password logs in; Ctrl+Enter is the configuration list's key, which the
        // edit would otherwise take for Enter where the configuration may not change.
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == FUi.edtPassword && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier))
            return true;
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched != FUi.cbUser && watched != FUi.edtPassword) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && windowHandle()) {
            windowHandle()->startSystemMove();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmUlvoLogin::keyPressEvent(QKeyEvent* event)
{
    RefreshLanguage();
    QDialog::keyPressEvent(event);
}

// The dialog stands in the middle of the screen from the moment it shows. Moved once shown, an X
// desktop's window manager would place the frameless window while Qt still took it for standing
// in the corner: the first drag would move it by that much more, and popup menus and lists would
// open that far from the pointer.
void TfrmUlvoLogin::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        ensurePolished();
        if (layout())
            layout()->activate();
        if (QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::setVisible(visible);
}

void TfrmUlvoLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RefreshLanguage();
    FIdle->start();
}

void TfrmUlvoLogin::hideEvent(QHideEvent* event)
{
    FIdle->stop();
    QDialog::hideEvent(event);
}

bool KvLoginApp(TKvUlvoApplication& AApp, bool AAdminOnly)
{
    auto dialog = std::make_unique<TfrmUlvoLogin>();
    dialog->SetAdminOnly(AAdminOnly);
    dialog->SetUlvoApplication(&AApp);
    dialog->Prepare(true);
    return Dialogs().ExecModal(dialog.get()) == mrOk;
}

bool KvPrepareAndLogin(TKvUlvoApplication& AApp, const QString& AProgramName)
{
    try {
        AApp.Prepare();
        AApp.SetProgrammName(AProgramName);
        if (!KvLoginApp(AApp, false))
            return false;
        bool logFolder = false;
        try {
            logFolder = QFileInfo(KvResolvePath(AApp.LogFilePath())).isDir();
        } catch (const EKvException&) {
            logFolder = false;
        }
        if (!logFolder) {
            Dialogs().ShowMessage(QStringLiteral("Путь к лог-файлам указан неправильно."));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Application()->HandleException(e, &AApp);
        return false;
    }
}
