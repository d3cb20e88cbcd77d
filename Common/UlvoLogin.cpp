#include "Common/UlvoLogin.h"
#include "framework/core/Logging.h"

#include "Common/KvEnvironment.h"
#include "Common/RemoteSet.h"
#include "Common/UlvoApplication.h"
#include "foundation/KvIniFile.h"
#include "foundation/search/KvTextEditor.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Graphics.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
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

// A list that drops down under its field. On an X desktop the mapping of a frameless window's
// widgets to the screen can leave out the window's own position, which would open the list as far
// from its field as the window stands from the screen's corner: the list is moved by that error.
class TDropUnderBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        QComboBox::showPopup();
        QWidget* popup = view() ? view()->window() : nullptr;
        if (!popup || popup == window() || !popup->isVisible())
            return;
        const QPoint mapped = mapToGlobal(QPoint(0, 0));
        const QPoint onScreen = window()->geometry().topLeft() + mapTo(window(), QPoint(0, 0));
        if (mapped != onScreen)
            popup->move(popup->pos() + onScreen - mapped);
    }
};

} // namespace

TfrmUlvoLogin::TfrmUlvoLogin(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmUlvoLogin"));
    setWindowTitle(QStringLiteral("Авторизация"));
    resize(420, 420);

    actSetRemote = new QAction(QStringLiteral("Настроить путь"), this);
    actSetRemote->setObjectName(QStringLiteral("actSetRemote"));
    actSetRemote->setToolTip(QStringLiteral("Установить путь к настройкам"));
    actSetRemote->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    actShowReport = new QAction(QStringLiteral("Показать отчет"), this);
    actShowReport->setObjectName(QStringLiteral("actShowReport"));
    actShowReport->setToolTip(QStringLiteral("Показать отчет по настройкам"));
    actShowReport->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return));
    actLanguage = new QAction(QStringLiteral("Переключить язык"), this);
    actLanguage->setObjectName(QStringLiteral("actLanguage"));
    actLanguage->setToolTip(QStringLiteral("Переключить язык раскладки клавиатуры"));
    addActions({actSetRemote, actShowReport, actLanguage});
    KvConnect(actSetRemote, &QAction::triggered, this, [this](auto&&...) { SetRemote(); });
    KvConnect(actShowReport, &QAction::triggered, this, [this](auto&&...) { ShowReport(); });
    KvConnect(actLanguage, &QAction::triggered, this, [this](auto&&...) { TurnLanguage(); });
    popMain = new QMenu(this);
    popMain->addAction(actSetRemote);
    popMain->addAction(actShowReport);
    popMain->addSeparator();
    popMain->addAction(actLanguage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlCaption = new QLabel(this);
    pnlCaption->setObjectName(QStringLiteral("pnlCaption"));
    pnlCaption->setAlignment(Qt::AlignCenter);
    pnlCaption->setMinimumHeight(40);
    pnlCaption->setAutoFillBackground(true);
    layout->addWidget(pnlCaption);

    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setAutoFillBackground(true);
    layout->addWidget(pnlMain, 1);
    auto* main = new QVBoxLayout(pnlMain);

    pnlPicture = new QFrame(pnlMain);
    pnlPicture->setObjectName(QStringLiteral("pnlPicture"));
    pnlPicture->setAutoFillBackground(true);
    pnlPicture->setMinimumHeight(140);
    auto* pictureLayout = new QVBoxLayout(pnlPicture);
    imgPicture = new QLabel(pnlPicture);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setAlignment(Qt::AlignCenter);
    pictureLayout->addWidget(imgPicture);
    main->addWidget(pnlPicture, 1);

    auto* grid = new QGridLayout;
    lblName = new QLabel(QStringLiteral("Имя"), pnlMain);
    lblName->setObjectName(QStringLiteral("lblName"));
    cbUser = new TDropUnderBox(pnlMain);
    cbUser->setObjectName(QStringLiteral("cbUser"));
    cbUser->setEditable(true);
    lblPassword = new QLabel(QStringLiteral("Пароль"), pnlMain);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtPassword = new QLineEdit(pnlMain);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    chkRemember = new QCheckBox(QStringLiteral("Запомнить"), pnlMain);
    chkRemember->setObjectName(QStringLiteral("chkRemember"));
    cbRemote = new TDropUnderBox(pnlMain);
    cbRemote->setObjectName(QStringLiteral("cbRemote"));
    btnRemote = new QToolButton(pnlMain);
    btnRemote->setObjectName(QStringLiteral("btnRemote"));
    btnRemote->setText(QStringLiteral("..."));
    btnRemote->setToolTip(actSetRemote->toolTip());
    btnRemote->setAutoRaise(true);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(cbUser, 0, 1, 1, 2);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1, 1, 2);
    grid->addWidget(chkRemember, 2, 1, 1, 2);
    grid->addWidget(cbRemote, 3, 1);
    grid->addWidget(btnRemote, 3, 2);
    main->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    btnReport = new QToolButton(pnlMain);
    btnReport->setObjectName(QStringLiteral("btnReport"));
    btnReport->setText(QStringLiteral("?"));
    btnReport->setToolTip(actShowReport->toolTip());
    btnReport->setAutoRaise(true);
    btnLanguage = new QToolButton(pnlMain);
    btnLanguage->setObjectName(QStringLiteral("btnLanguage"));
    btnLanguage->setToolTip(QStringLiteral("Русский"));
    btnLanguage->setAutoRaise(true);
    btnOk = new QPushButton(QStringLiteral("ОК"), pnlMain);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setFlat(true);
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), pnlMain);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFlat(true);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnReport);
    buttons->addWidget(btnLanguage);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);

    lblAuthorization = new QLabel(QStringLiteral("Авторизация"), pnlMain);
    lblAuthorization->setObjectName(QStringLiteral("lblAuthorization"));
    lblAuthorization->hide();
    main->addWidget(lblAuthorization);
    pbProgress = new QProgressBar(pnlMain);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(false);
    pbProgress->setMaximumHeight(8);
    pbProgress->hide();
    main->addWidget(pbProgress);
    lblVersion = new QLabel(pnlMain);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    main->addWidget(lblVersion);

    KvConnect(btnOk, &QPushButton::clicked, this, [this](auto&&...) { LoginUser(); });
    KvConnect(btnCancel, &QPushButton::clicked, this, [this](auto&&...) { reject(); });
    KvConnect(edtPassword, &QLineEdit::returnPressed, this, [this](auto&&...) { LoginUser(); });
    KvConnect(btnRemote, &QToolButton::clicked, this, [this](auto&&...) { SetRemote(); });
    KvConnect(btnReport, &QToolButton::clicked, this, [this](auto&&...) { ShowReport(); });
    KvConnect(btnLanguage, &QToolButton::clicked, this, [this](auto&&...) { TurnLanguage(); });
    KvConnect(cbRemote, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { RemoteChanged(); });

    for (QWidget* w : {static_cast<QWidget*>(pnlCaption), static_cast<QWidget*>(pnlMain),
                       static_cast<QWidget*>(cbRemote), static_cast<QWidget*>(imgPicture)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        KvConnect(w, &QWidget::customContextMenuRequested, this,
                  [this, w](const QPoint& pos) { popMain->popup(w->mapToGlobal(pos)); });
    }
    for (QWidget* w : {static_cast<QWidget*>(pnlCaption), static_cast<QWidget*>(pnlMain),
                       static_cast<QWidget*>(imgPicture), static_cast<QWidget*>(cbUser)})
        w->installEventFilter(this);

    FIdle = new QTimer(this);
    FIdle->setInterval(250);
    KvConnect(FIdle, &QTimer::timeout, this, [this](auto&&...) { RefreshLanguage(); });
    edtPassword->setFocus();
    RefreshLanguage();
}

TfrmUlvoLogin::~TfrmUlvoLogin()
{
    if (FApplication)
        FApplication->Security()->OnLoadButton = nullptr;
}

void TfrmUlvoLogin::ApplyLook()
{
    TKvUlvoApplication* app = FApplication;
    pnlCaption->setFont(app->CaptionFont.ToQFont());
    {
        // The title as the main window will show it: "[NAME]" of a variable becomes the value the
        // variable holds (nothing is asked before the user is in).
        TKvEnvironment environment;
        try {
            app->LoadEnvironment(&environment);
        } catch (const std::exception& e) {
            qCWarning(lcKvCommon, "Login title: %s", e.what());
        }
        pnlCaption->setText(KvReplaceVariableMacros(app->CaptionAndVersion(), &environment, false));
    }
    pnlCaption->setStyleSheet(QStringLiteral("QLabel#pnlCaption { background: %1; color: %2; }")
                                  .arg(ColorCss(app->CaptionBackgroundColor), ColorCss(app->CaptionFont.Color)));
    pbProgress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: red; }"));
    pnlMain->setStyleSheet(QStringLiteral("QFrame#pnlMain { background: %1; }").arg(ColorCss(app->CaptionBackgroundColor)));
    QPalette form = palette();
    form.setColor(QPalette::Window, ColorToQColor(app->WindowColor));
    setPalette(form);

    const QString letters = ColorCss(app->WindowLetterColor);
    for (QWidget* w : std::initializer_list<QWidget*>{btnOk, btnCancel, btnRemote, chkRemember, lblAuthorization,
                                                        lblName, lblPassword, lblVersion})
        w->setStyleSheet(QStringLiteral("color: %1;").arg(letters));
    const QString edits = QStringLiteral("background: %1; color: %2;").arg(ColorCss(app->EditColor), ColorCss(app->EditFontColor));
    for (QWidget* w : std::initializer_list<QWidget*>{cbUser, edtPassword, cbRemote})
        w->setStyleSheet(edits);
    pnlPicture->setStyleSheet(QStringLiteral("QFrame#pnlPicture { background: %1; }").arg(ColorCss(app->PictureColor)));
    imgPicture->setScaledContents(app->ImageStretch && !app->ImageProportional);

    const QString picture = app->BitmapFileName();
    QImage image;
    if (QFile::exists(picture))
        KvLoadPixFromFile(picture, image);
    if (!image.isNull()) {
        QPixmap pix = QPixmap::fromImage(image);
        if (app->ImageProportional && app->ImageStretch)
            pix = pix.scaled(QSize(380, 160), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        imgPicture->setPixmap(pix);
        imgPicture->show();
    } else {
        imgPicture->clear();
        imgPicture->hide();
    }
    lblVersion->setText(app->ProgrammName() + QLatin1Char(' ') + app->RemoteId());
}

void TfrmUlvoLogin::FillUsers()
{
    TKvUlvoSecurity* security = FApplication->Security();
    cbUser->clear();
    if (!AdminOnly)
        cbUser->addItems(security->UserList());
    cbUser->addItem(KvAdminUserName);
    chkRemember->setChecked(FApplication->SaveLogin);
    cbUser->setEditText(security->UserCaption());
    edtPassword->setText(security->UserPass());
    if (AdminOnly)
        cbUser->setEditText(KvAdminUserName);
    cbUser->setEnabled(!AdminOnly);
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
    cbRemote->clear();
    cbRemote->addItems(FNames);
    int selected = -1;
    const QString current = FApplication->RemotePath();
    for (int i = 0; i < FPaths.size(); ++i) {
        QString folder = FPaths.at(i) + QLatin1Char('\\');
        folder = KvChangeWord(folder, QStringLiteral("%APP_PATH%"), FApplication->ApplicationPath());
        if (ListedFolder(folder) == ListedFolder(current) || folder == current)
            selected = i;
    }
    cbRemote->setCurrentIndex(selected);
    cbRemote->setEnabled(cbRemote->count() > 0);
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
    const QString name = cbRemote->currentText();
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
        cbRemote->setCurrentIndex(i);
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
    const QString user = cbUser->currentText();
    const QString password = edtPassword->text();
    try {
        if (FApplication->Security()->AuthUser(user, password)) {
            FApplication->SaveUser(user, password, chkRemember->isChecked());
            done(mrOk);
        }
    } catch (const std::exception& e) {
        pbProgress->hide();
        Application()->HandleException(e, this);
    }
}

void TfrmUlvoLogin::ShowProgress(QObject* Sender, int ACurrent, int AMax, const QString& AMessage)
{
    Q_UNUSED(Sender);
    Q_UNUSED(AMessage);
    pbProgress->setVisible(ACurrent < AMax);
    pbProgress->setMaximum(AMax);
    pbProgress->setValue(ACurrent);
    pbProgress->repaint();
}

void TfrmUlvoLogin::RefreshLanguage()
{
    const int language = KvGetLanguage();
    if (language == FLanguage)
        return;
    FLanguage = language;
    btnLanguage->setText(language == laRus ? QStringLiteral("RU") : QStringLiteral("EN"));
}

void TfrmUlvoLogin::TurnLanguage()
{
    KvTurnLanguage(KvGetLanguage() == laRus ? laEng : laRus);
    RefreshLanguage();
}

void TfrmUlvoLogin::SetAbleChangeRemote(bool Value)
{
    FAbleChangeRemote = Value;
    cbRemote->setEnabled(Value && cbRemote->count() > 0);
    btnRemote->setEnabled(Value);
    actSetRemote->setEnabled(Value);
}

bool TfrmUlvoLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        RefreshLanguage();
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched != cbUser) {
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

void TfrmUlvoLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    RefreshLanguage();
    FIdle->start();
}

void TfrmUlvoLogin::hideEvent(QHideEvent* event)
{
    FIdle->stop();
    QDialog::hideEvent(event);
}
