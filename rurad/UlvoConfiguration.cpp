#include "rurad/UlvoConfiguration.h"
#include "framework/ui/PlainText.h"

#include "Common/CommonProcedures.h"
#include "Common/KvBitmapsBin.h"
#include "Common/KvBitmapsBinEdit.h"
#include "Common/KvEnvironment.h"
#include "Common/KvSpyLog.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "data/KvConnectionList.h"
#include "data/KvRuntimeConnections.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvPicture.h"
#include "foundation/search/KvStringsDialog.h"
#include "foundation/search/KvTextEditor.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/platform/FileLock.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "rurad/AccessConversionDialog.h"
#include "rurad/ChangeAdminPasswordUnit.h"
#include "rurad/KvConnectionListWriter.h"
#include "rurad/NewConfiguration.h"
#include "rurad/RuradDialogs.h"
#include "rurad/RuradSecurity.h"
#include "rurad/UpdateServer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* kColorProperty = "kvColor";
const char* kFontColorProperty = "kvFontColor";

TKvUlvoApplication* App()
{
    if (!gUlvoApp)
        throw EKvException(QStringLiteral("Объект приложения не создан"));
    return gUlvoApp;
}

QString RemotePath()
{
    return App()->RemotePath();
}

void SetColor(QWidget* AControl, TColor AColor)
{
    AControl->setProperty(kColorProperty, AColor);
    AControl->setAutoFillBackground(true);
    QPalette p = AControl->palette();
    const QColor c = ColorToQColor(AColor);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    AControl->setPalette(p);
}

void SetFontColor(QWidget* AControl, TColor AColor)
{
    AControl->setProperty(kFontColorProperty, AColor);
    QPalette p = AControl->palette();
    const QColor c = ColorToQColor(AColor);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    AControl->setPalette(p);
}

// The file when it exists (matched without case), empty otherwise.
QString ExistingFile(const QString& APath)
{
    try {
        const QString resolved = KvResolvePath(APath);
        return QFileInfo(resolved).isFile() ? resolved : QString();
    } catch (const EKvException&) {
        return QString();
    }
}

// Deletes a picture file named by a setting only inside the configuration folder.
void DeleteConfigFile(const QString& APath)
{
    const QString file = ExistingFile(APath);
    if (!file.isEmpty() && KvPathIsInside(file, KvResolvePath(RemotePath())))
        QFile::remove(file);
}

int IntegerOr(const QString& AText, int ADefault)
{
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok);
    return ok ? value : ADefault;
}

QPushButton* Button(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* b = new QPushButton(ACaption, AParent);
    b->setObjectName(QLatin1String(AName));
    return b;
}

template <class T>
T* Named(T* AWidget, const char* AName)
{
    AWidget->setObjectName(QLatin1String(AName));
    return AWidget;
}

QFrame* Panel(QWidget* AParent, const char* AName)
{
    auto* f = Named(new QFrame(AParent), AName);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

// A line edit with a small button on its right that sets a fixed text.
QLineEdit* ResetEdit(QWidget* AParent, const char* AName, const QString& AResetText)
{
    auto* e = Named(new QLineEdit(AParent), AName);
    QAction* a = e->addAction(QApplication::style()->standardIcon(QStyle::SP_BrowserReload), QLineEdit::TrailingPosition);
    a->setObjectName(QLatin1String(AName) + QStringLiteral("Execute"));
    QObject::connect(a, &QAction::triggered, e, [e, AResetText] { e->setText(AResetText); });
    return e;
}

} // namespace

// The window's widgets, named as their objects are.
struct TfrmUlvoConfiguration::Ui {
    QTabWidget* pgcMain;
    QWidget* tshFront;
    QWidget* tshBack;
    QWidget* tshTune;
    QWidget* tshPlugins;

    // "Заставка": the preview.
    QFrame* Panel3;
    QFrame* Panel2;
    QLabel* pnlCaption;
    QFrame* pnlPicture;
    TKvPicture* ApplicationPicture;
    QLabel* Label12;
    QLabel* Label5;
    QCheckBox* CheckBox1; // the box of "Запомнить", as the login window has it
    QLabel* LabeledEdit2Label;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QComboBox* ComboBox2;
    QLineEdit* LabeledEdit2;
    QPushButton* StrokeWindow;
    QPushButton* Background;
    QPushButton* StrokePicture;
    QPushButton* EditColor;
    QPushButton* EditFontColor;
    QPushButton* LablesColor;
    QFrame* StrokeWindow_color;
    QFrame* Background_color;
    QFrame* StrokePicture_color;
    QFrame* EditColor_color;
    QFrame* EditFontColor_color;
    QFrame* LablesColor_color;
    QComboBox* ComboBox1;
    QCheckBox* cbxDefaultPicture;
    QPushButton* btnPicLoad;
    QPushButton* btnPicPaste;
    QPushButton* btnPicEdit;
    QPushButton* btnCaptionFont;

    // "Общее".
    QLineEdit* edtProgrammName;
    QLineEdit* edtProgrammVersion;
    QPlainTextEdit* memAbout;
    QComboBox* cbxHelpFile;
    QToolButton* spbHelp;
    QFrame* pnlAppIcon;
    QLabel* ApplicationIcon;
    QPushButton* btnChangeAppIcon;
    QFrame* pnlBackground;
    QLabel* LogoBG;
    QPushButton* btnLoadBackgroundPicture;
    QPushButton* btnClear;
    QPushButton* btnColor;
    QLabel* Image1;
    QPushButton* btnChangeBin;
    QLineEdit* edtUpdateServer;
    QPushButton* btnCheckUdateAddress;

    // "Настройка".
    TKvComboEdit* edtLogFilePath;
    QToolButton* btnPathVars;
    QCheckBox* cbxForceWrite;
    QLineEdit* edtLogMaxEventsCount;
    QCheckBox* cbxKeepImage;
    QLineEdit* edtLogMinFreeSpace;
    QLineEdit* edtADOAccessString;
    QPushButton* Button1;
    QPushButton* btnCheckAdo;
    QCheckBox* cbxCopyReports;
    QPushButton* btnConnection;
    QCheckBox* cbxRestoreConnection;
    QPushButton* btnEmail;
    QPushButton* btnReport;
    QPushButton* btnNewApplication;
    QPushButton* btnAccessConversion;

    // "Плагины".
    QComboBox* cbxMessagesPlugin;
    QComboBox* cbxMessageConnectionAlias;
    QLineEdit* edtReadPeriod;
    QComboBox* cbbSecurityPlugin;
    QComboBox* cbbSecurityDBAlias;
    QPushButton* btnCopySecurityFromMSAccess;
    QPushButton* btnChangeAdminPassword;
    QComboBox* cbxSpyLogDBPluginName;
    QComboBox* cbxSpyLogDBAlias;
};

// ---- construction ----

QWidget* TfrmUlvoConfiguration::NewTab(const char* AName, const QString& ACaption)
{
    auto* page = Named(new QWidget(), AName);
    ui->pgcMain->addTab(page, ACaption);
    return page;
}

QPushButton* TfrmUlvoConfiguration::NewButton(QWidget* AParent, const char* AName, const QString& ACaption,
                                              void (TfrmUlvoConfiguration::*AClick)())
{
    QPushButton* b = Button(AParent, AName, ACaption);
    KvConnect(b, &QPushButton::clicked, this, [this, AClick](bool) { (this->*AClick)(); });
    return b;
}

QComboBox* TfrmUlvoConfiguration::NewCombo(QWidget* AParent, const char* AName,
                                           void (TfrmUlvoConfiguration::*AChange)())
{
    auto* c = Named(new QComboBox(AParent), AName);
    KvConnect(c, &QComboBox::activated, this, [this, AChange](int) { (this->*AChange)(); });
    return c;
}

TfrmUlvoConfiguration::TfrmUlvoConfiguration(QWidget* AParent)
    : QWidget(AParent)
    , ui(std::make_unique<Ui>())
    , Environment(new TKvEnvironment(this))
    , KvBitmapsBin1(new TKvBitmapsBin(this))
    , DBConnections(new TKvConnectionList(this))
    , KvSpyLog(new TKvSpyLog(this))
    , FSendMail(RuradCreateMailSettings())
{
    setObjectName(QStringLiteral("frmUlvoConfiguration"));
    setWindowTitle(QStringLiteral("Rurad"));
    setFont(TFont().ToQFont());
    resize(658, 414);

    DBConnections->SetSeparatedSession(false);
    DBConnections->SetRestoreConnections(true);
    DBConnections->SetEnvironment(Environment);
    DBConnections->OnScriptReplace = [](QObject*, QString& AScript) {
        if (gUlvoApp)
            AScript = gUlvoApp->RepalceInsideVariables(AScript);
    };
    DBConnections->OnBeforeAliasReplace = [](QObject* ASender, const QString& AAlias, QStringList& AParams) {
        if (!gUlvoApp)
            return;
        gUlvoApp->ReplaceAlias(ASender, AAlias, AParams);
        for (QString& line : AParams)
            line = gUlvoApp->RepalceInsideVariables(line);
    };

    KvSpyLog->SetCompressionQuality(50);
    KvSpyLog->SetForceWrite(true);
    KvSpyLog->SetKeepImage(true);
    KvSpyLog->SetAddCaption(true);
    KvSpyLog->SetMaxEventsCount(30);
    KvSpyLog->SetErrorFileName(QStringLiteral("ErrorLog.txt"));
    KvSpyLog->SetErrorShow(false);
    KvSpyLog->SetWriteLogLocal(false);

    auto* layout = new QVBoxLayout(this);
    ui->pgcMain = Named(new QTabWidget(this), "pgcMain");
    layout->addWidget(ui->pgcMain);
    BuildFront();
    BuildBack();
    BuildTune();
    BuildPlugins();
    // The pages' rows closer than the style sets them: every page fits the window's client size.
    for (QWidget* page : {ui->tshBack, ui->tshTune})
        for (QLayout* lines : page->findChildren<QLayout*>()) {
            lines->setSpacing(4);
            lines->setContentsMargins(6, 4, 6, 4);
        }
    BindClicks();
}

void TfrmUlvoConfiguration::BindClicks()
{
    using H = void (TfrmUlvoConfiguration::*)();
    const QList<std::pair<QWidget*, H>> doubles{
        {ui->StrokeWindow_color, &TfrmUlvoConfiguration::StrokeWindowClick},
        {ui->Panel2, &TfrmUlvoConfiguration::BackgroundClick},
        {ui->Label5, &TfrmUlvoConfiguration::BackgroundClick},
        {ui->ComboBox2, &TfrmUlvoConfiguration::BackgroundClick},
        {ui->Background_color, &TfrmUlvoConfiguration::BackgroundClick},
        {ui->StrokePicture_color, &TfrmUlvoConfiguration::StrokePictureClick},
        {ui->LabeledEdit2, &TfrmUlvoConfiguration::EditFontColorClick},
        {ui->EditFontColor_color, &TfrmUlvoConfiguration::EditFontColorClick},
        {ui->SpeedButton2, &TfrmUlvoConfiguration::LablesColorClick},
        {ui->SpeedButton3, &TfrmUlvoConfiguration::LablesColorClick},
        {ui->Label12, &TfrmUlvoConfiguration::LablesColorClick},
        {ui->LablesColor_color, &TfrmUlvoConfiguration::LablesColorClick},
        {ui->pnlCaption, &TfrmUlvoConfiguration::btnCaptionFontClick},
        {ui->ApplicationIcon, &TfrmUlvoConfiguration::btnChangeAppIconClick},
        {ui->LogoBG, &TfrmUlvoConfiguration::btnLoadBackgroundPictureClick},
        {ui->Image1, &TfrmUlvoConfiguration::btnChangeBinClick},
    };
    for (const auto& [widget, handler] : doubles) {
        FDoubleClicks.insert(widget, handler);
        widget->installEventFilter(this);
        // The user-name sample is a text box with a drop-down button, as on the login window: the
        // double click lands on its text box.
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) {
            FDoubleClicks.insert(combo->lineEdit(), handler);
            combo->lineEdit()->installEventFilter(this);
        }
    }
    FClicks.insert(ui->ApplicationPicture, &TfrmUlvoConfiguration::btnPicLoadClick);
    ui->ApplicationPicture->installEventFilter(this);
}

bool TfrmUlvoConfiguration::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const bool dbl = AEvent->type() == QEvent::MouseButtonDblClick;
    const bool click = AEvent->type() == QEvent::MouseButtonRelease;
    if (dbl && FDoubleClicks.contains(AWatched)) {
        const auto handler = FDoubleClicks.value(AWatched);
        KvGuard([this, handler] { (this->*handler)(); }, this);
        return true;
    }
    if (click && FClicks.contains(AWatched)) {
        const auto handler = FClicks.value(AWatched);
        KvGuard([this, handler] { (this->*handler)(); }, this);
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

TfrmUlvoConfiguration::~TfrmUlvoConfiguration() = default;

void TfrmUlvoConfiguration::BuildFront()
{
    ui->tshFront = NewTab("tshFront", QStringLiteral("Заставка"));
    auto* row = new QHBoxLayout(ui->tshFront);

    // The preview of the login window.
    ui->Panel3 = Panel(ui->tshFront, "Panel3");
    auto* outer = new QVBoxLayout(ui->Panel3);
    outer->setContentsMargins(6, 6, 6, 6);
    ui->Panel2 = Panel(ui->Panel3, "Panel2");
    outer->addWidget(ui->Panel2);
    auto* body = new QVBoxLayout(ui->Panel2);
    ui->pnlCaption = Named(new QLabel(QStringLiteral("Заголовок"), ui->Panel2), "pnlCaption");
    ui->pnlCaption->setTextFormat(Qt::PlainText); // the program's caption as the login window shows it
    ui->pnlCaption->setAlignment(Qt::AlignCenter);
    ui->pnlCaption->setMinimumHeight(36);
    // A long title takes more lines in the preview: the window keeps its size with the title whole.
    ui->pnlCaption->setWordWrap(true);
    body->addWidget(ui->pnlCaption);
    ui->pnlPicture = Panel(ui->Panel2, "pnlPicture");
    auto* pictureLayout = new QVBoxLayout(ui->pnlPicture);
    ui->ApplicationPicture = Named(new TKvPicture(ui->pnlPicture), "ApplicationPicture");
    ui->ApplicationPicture->setMinimumSize(150, 90);
    pictureLayout->addWidget(ui->ApplicationPicture);
    body->addWidget(ui->pnlPicture, 1);
    auto* fields = new QGridLayout();
    ui->Label12 = Named(new QLabel(QStringLiteral("Имя"), ui->Panel2), "Label12");
    ui->ComboBox2 = Named(new QComboBox(ui->Panel2), "ComboBox2");
    // Typed into, as the login window's user box: a press on it opens no list, so a double click
    // reaches it.
    ui->ComboBox2->setEditable(true);
    ui->ComboBox2->addItems({QStringLiteral("admin"), QStringLiteral("user"), QStringLiteral("Петров"), QStringLiteral("Сидоров")});
    ui->LabeledEdit2Label = Named(new QLabel(QStringLiteral("Пароль"), ui->Panel2), "LabeledEdit2Label");
    ui->LabeledEdit2 = Named(new QLineEdit(QStringLiteral("password"), ui->Panel2), "LabeledEdit2");
    ui->LabeledEdit2->setEchoMode(QLineEdit::Password);
    ui->Label5 = Named(new QLabel(QStringLiteral("Запомнить"), ui->Panel2), "Label5");
    ui->SpeedButton2 = Named(new QToolButton(ui->Panel2), "SpeedButton2");
    ui->SpeedButton2->setText(QStringLiteral("ОК"));
    ui->SpeedButton3 = Named(new QToolButton(ui->Panel2), "SpeedButton3");
    ui->SpeedButton3->setText(QStringLiteral("Отмена"));
    fields->addWidget(ui->Label12, 0, 0);
    fields->addWidget(ui->ComboBox2, 0, 1, 1, 2);
    fields->addWidget(ui->LabeledEdit2Label, 1, 0);
    fields->addWidget(ui->LabeledEdit2, 1, 1, 1, 2);
    ui->CheckBox1 = Named(new QCheckBox(ui->Panel2), "CheckBox1");
    ui->CheckBox1->setChecked(true);
    auto* remember = new QHBoxLayout();
    remember->setContentsMargins(0, 0, 0, 0);
    remember->addWidget(ui->CheckBox1);
    remember->addWidget(ui->Label5, 1);
    fields->addLayout(remember, 2, 0);
    fields->addWidget(ui->SpeedButton2, 2, 1);
    fields->addWidget(ui->SpeedButton3, 2, 2);
    body->addLayout(fields);
    row->addWidget(ui->Panel3, 1);

    // Colours beside picture and caption font, so that the window keeps its size.
    auto* side = new QGridLayout();
    auto* colours = new QGroupBox(QStringLiteral("Цвет"), ui->tshFront);
    auto* grid = new QGridLayout(colours);
    int line = 0;
    auto colourButton = [&](QPushButton*& AButton, QFrame*& ASwatch, const char* AName, const char* ASwatchName,
                            const QString& ACaption, void (TfrmUlvoConfiguration::*AHandler)()) {
        ASwatch = Panel(colours, ASwatchName);
        ASwatch->setFixedSize(18, 18);
        AButton = Button(colours, AName, ACaption);
        AButton->setFlat(true);
        KvConnect(AButton, &QPushButton::clicked, this, [this, AHandler](bool) { (this->*AHandler)(); });
        grid->addWidget(ASwatch, line, 0);
        grid->addWidget(AButton, line, 1);
        ++line;
    };
    colourButton(ui->StrokeWindow, ui->StrokeWindow_color, "StrokeWindow", "StrokeWindow_color",
                 QStringLiteral("Кромка окна"), &TfrmUlvoConfiguration::StrokeWindowClick);
    colourButton(ui->Background, ui->Background_color, "Background", "Background_color", QStringLiteral("Фон панелей"),
                 &TfrmUlvoConfiguration::BackgroundClick);
    colourButton(ui->StrokePicture, ui->StrokePicture_color, "StrokePicture", "StrokePicture_color",
                 QStringLiteral("Фон картинки"), &TfrmUlvoConfiguration::StrokePictureClick);
    colourButton(ui->EditColor, ui->EditColor_color, "EditColor", "EditColor_color",
                 QStringLiteral("Поля редактирования"), &TfrmUlvoConfiguration::EditColorClick);
    colourButton(ui->EditFontColor, ui->EditFontColor_color, "EditFontColor", "EditFontColor_color",
                 QStringLiteral("Редактируемый текст"), &TfrmUlvoConfiguration::EditFontColorClick);
    colourButton(ui->LablesColor, ui->LablesColor_color, "LablesColor", "LablesColor_color", QStringLiteral("Служебные надписи"),
                 &TfrmUlvoConfiguration::LablesColorClick);
    side->addWidget(colours, 0, 0, Qt::AlignTop);

    auto* picture = new QGroupBox(QStringLiteral("Картинка"), ui->tshFront);
    auto* pl = new QVBoxLayout(picture);
    ui->ComboBox1 = Named(new QComboBox(picture), "ComboBox1");
    ui->ComboBox1->addItems({QStringLiteral("Под размер окна"), QStringLiteral("По центру"), QStringLiteral("Исходный размер")});
    KvConnect(ui->ComboBox1, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });
    ui->cbxDefaultPicture = Named(new QCheckBox(QStringLiteral("По умолчанию"), picture), "cbxDefaultPicture");
    KvConnect(ui->cbxDefaultPicture, &QCheckBox::clicked, this, [this](bool) { cbxDefaultPictureClick(); });
    ui->btnPicLoad = NewButton(picture, "btnPicLoad", QStringLiteral("Загрузить"),
                               &TfrmUlvoConfiguration::btnPicLoadClick);
    ui->btnPicPaste = NewButton(picture, "btnPicPaste", QStringLiteral("Вставить"),
                                &TfrmUlvoConfiguration::btnPicPasteClick);
    ui->btnPicEdit = NewButton(picture, "btnPicEdit", QStringLiteral("Редактировать"),
                               &TfrmUlvoConfiguration::btnPicEditClick);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ComboBox1, ui->cbxDefaultPicture, ui->btnPicLoad, ui->btnPicPaste, ui->btnPicEdit})
        pl->addWidget(w);
    auto* right = new QVBoxLayout();
    right->addWidget(picture);

    auto* caption = new QGroupBox(QStringLiteral("Заголовок"), ui->tshFront);
    auto* cl = new QVBoxLayout(caption);
    ui->btnCaptionFont = NewButton(caption, "btnCaptionFont", QStringLiteral("Шрифт"),
                                   &TfrmUlvoConfiguration::btnCaptionFontClick);
    cl->addWidget(ui->btnCaptionFont);
    right->addWidget(caption);
    right->addStretch();
    side->addLayout(right, 0, 1);
    row->addLayout(side);
}

void TfrmUlvoConfiguration::BuildBack()
{
    ui->tshBack = NewTab("tshBack", QStringLiteral("Общее"));
    auto* grid = new QGridLayout(ui->tshBack);

    auto* params = new QGroupBox(QStringLiteral("Параметры"), ui->tshBack);
    auto* form = new QFormLayout(params);
    ui->edtProgrammName = Named(new QLineEdit(params), "edtProgrammName");
    ui->edtProgrammVersion = Named(new QLineEdit(params), "edtProgrammVersion");
    ui->memAbout = Named(new QPlainTextEdit(params), "memAbout");
    ui->memAbout->setMaximumHeight(50);
    ui->cbxHelpFile = Named(new QComboBox(params), "cbxHelpFile");
    ui->spbHelp = Named(new QToolButton(params), "spbHelp");
    ui->spbHelp->setText(QStringLiteral("?"));
    KvConnect(ui->spbHelp, &QToolButton::clicked, this, [this](bool) { spbHelpClick(); });
    auto* help = new QHBoxLayout();
    help->addWidget(ui->cbxHelpFile, 1);
    help->addWidget(ui->spbHelp);
    form->addRow(QStringLiteral("Название программы"), ui->edtProgrammName);
    form->addRow(QStringLiteral("Версия"), ui->edtProgrammVersion);
    form->addRow(QStringLiteral("О программе"), ui->memAbout);
    form->addRow(QStringLiteral("Основной файл помощи"), help);
    for (QLineEdit* e : {ui->edtProgrammName, ui->edtProgrammVersion})
        KvConnect(e, &QLineEdit::textChanged, this, [this](const QString&) { edtProgrammNameChange(); });
    grid->addWidget(params, 0, 0, 1, 3);

    auto* icon = new QGroupBox(QStringLiteral("Иконка приложения"), ui->tshBack);
    auto* il = new QVBoxLayout(icon);
    ui->pnlAppIcon = Panel(icon, "pnlAppIcon");
    auto* ipl = new QVBoxLayout(ui->pnlAppIcon);
    ui->ApplicationIcon = Named(new QLabel(ui->pnlAppIcon), "ApplicationIcon");
    ui->ApplicationIcon->setFixedSize(40, 40);
    ui->ApplicationIcon->setAlignment(Qt::AlignCenter);
    ipl->addWidget(ui->ApplicationIcon);
    ui->btnChangeAppIcon = NewButton(icon, "btnChangeAppIcon", QStringLiteral("Изменить"),
                                     &TfrmUlvoConfiguration::btnChangeAppIconClick);
    il->addWidget(ui->pnlAppIcon);
    il->addWidget(ui->btnChangeAppIcon);
    grid->addWidget(icon, 1, 0);

    auto* back = new QGroupBox(QStringLiteral("Фон приложения"), ui->tshBack);
    auto* bl = new QVBoxLayout(back);
    ui->pnlBackground = Panel(back, "pnlBackground");
    auto* bpl = new QVBoxLayout(ui->pnlBackground);
    ui->LogoBG = Named(new QLabel(ui->pnlBackground), "LogoBG");
    ui->LogoBG->setToolTip(QStringLiteral("Картинка на заднем фоне приложения"));
    ui->LogoBG->setFixedSize(80, 50);
    ui->LogoBG->setAlignment(Qt::AlignCenter);
    bpl->addWidget(ui->LogoBG);
    bl->addWidget(ui->pnlBackground);
    auto* bb = new QHBoxLayout();
    ui->btnLoadBackgroundPicture = NewButton(back, "btnLoadBackgroundPicture", QStringLiteral("Загрузить"),
                                             &TfrmUlvoConfiguration::btnLoadBackgroundPictureClick);
    ui->btnClear = NewButton(back, "btnClear", QStringLiteral("Очистить"), &TfrmUlvoConfiguration::btnClearClick);
    ui->btnColor = NewButton(back, "btnColor", QStringLiteral("Цвет"), &TfrmUlvoConfiguration::btnColorClick);
    bb->addWidget(ui->btnLoadBackgroundPicture);
    bb->addWidget(ui->btnClear);
    bb->addWidget(ui->btnColor);
    bl->addLayout(bb);
    grid->addWidget(back, 1, 1);

    auto* pictures = new QGroupBox(QStringLiteral("Картинки к кнопкам"), ui->tshBack);
    auto* pl = new QVBoxLayout(pictures);
    ui->Image1 = Named(new QLabel(pictures), "Image1");
    ui->Image1->setToolTip(QStringLiteral("Картинки для настраиваемых кнопок"));
    ui->Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(32, 32));
    ui->btnChangeBin = NewButton(pictures, "btnChangeBin", QStringLiteral("Изменить"),
                                 &TfrmUlvoConfiguration::btnChangeBinClick);
    pl->addWidget(ui->Image1);
    pl->addWidget(ui->btnChangeBin);
    grid->addWidget(pictures, 1, 2);

    auto* updates = new QGroupBox(QStringLiteral("Обновления"), ui->tshBack);
    auto* ul = new QHBoxLayout(updates);
    ul->addWidget(new QLabel(QStringLiteral("Сервер обновлений"), updates));
    ui->edtUpdateServer = Named(new QLineEdit(updates), "edtUpdateServer");
    KvConnect(ui->edtUpdateServer, &QLineEdit::textChanged, this, [this](const QString&) { edtProgrammNameChange(); });
    ui->btnCheckUdateAddress = NewButton(updates, "btnCheckUdateAddress", QStringLiteral("Проверить"),
                                         &TfrmUlvoConfiguration::btnCheckUdateAddressClick);
    ul->addWidget(ui->edtUpdateServer, 1);
    ul->addWidget(ui->btnCheckUdateAddress);
    grid->addWidget(updates, 2, 0, 1, 3);
}

void TfrmUlvoConfiguration::BuildTune()
{
    ui->tshTune = NewTab("tshTune", QStringLiteral("Настройка"));
    auto* grid = new QGridLayout(ui->tshTune);

    auto* trace = new QGroupBox(QStringLiteral("Трассировка"), ui->tshTune);
    auto* form = new QFormLayout(trace);
    // A folder edit: typed, or chosen with the folder dialog from its button (double click, Ctrl+Enter),
    // which starts in the folder the setting names now.
    ui->edtLogFilePath = Named(new TKvComboEdit(trace), "edtLogFilePath");
    ui->edtLogFilePath->SetEditType(TKvComboEdit::etDirectory);
    ui->edtLogFilePath->BeforeChoose = [this](QObject*) {
        if (gUlvoApp)
            ui->edtLogFilePath->SetInitialDir(
                gUlvoApp->ReplaceMacro(ui->edtLogFilePath->Text()).replace(QLatin1Char('\\'), QLatin1Char('/')));
    };
    KvConnect(ui->edtLogFilePath->Edit(), &QLineEdit::textChanged, this,
              [this](const QString&) { edtLogFilePathChange(); });
    ui->btnPathVars = Named(new QToolButton(trace), "btnPathVars");
    ui->btnPathVars->setText(QStringLiteral("%"));
    KvConnect(ui->btnPathVars, &QToolButton::clicked, this, [this](bool) { btnPathVarsClick(); });
    auto* path = new QHBoxLayout();
    path->addWidget(ui->edtLogFilePath, 1);
    path->addWidget(ui->btnPathVars);
    form->addRow(QStringLiteral("Путь к Log-файлам "), path);
    ui->cbxForceWrite = Named(new QCheckBox(QStringLiteral("Моментально записывать"), trace), "cbxForceWrite");
    KvConnect(ui->cbxForceWrite, &QCheckBox::toggled, this, [this](bool) { cbxForceWriteClick(); });
    form->addRow(ui->cbxForceWrite);
    ui->edtLogMaxEventsCount = ResetEdit(trace, "edtLogMaxEventsCount", QStringLiteral("25"));
    form->addRow(QStringLiteral("Буфер событий, шт"), ui->edtLogMaxEventsCount);
    ui->cbxKeepImage = Named(new QCheckBox(QStringLiteral("Сохранять картинки"), trace), "cbxKeepImage");
    form->addRow(ui->cbxKeepImage);
    ui->edtLogMinFreeSpace = ResetEdit(trace, "edtLogMinFreeSpace", QStringLiteral("0"));
    form->addRow(QStringLiteral("Мин.свободное место, Мb"), ui->edtLogMinFreeSpace);
    ui->edtADOAccessString = Named(new QLineEdit(trace), "edtADOAccessString");
    ui->Button1 = NewButton(trace, "Button1", QStringLiteral("Изменить"), &TfrmUlvoConfiguration::Button1Click);
    ui->btnCheckAdo = NewButton(trace, "btnCheckAdo", QStringLiteral("Тест"), &TfrmUlvoConfiguration::btnCheckAdoClick);
    auto* ado = new QHBoxLayout();
    ado->addWidget(ui->edtADOAccessString, 1);
    ado->addWidget(ui->Button1);
    ado->addWidget(ui->btnCheckAdo);
    form->addRow(QStringLiteral("Строка подключения к базе данных"), ado);
    ui->cbxCopyReports = Named(new QCheckBox(QStringLiteral("Копировать файлы отчетов"), trace), "cbxCopyReports");
    form->addRow(ui->cbxCopyReports);
    grid->addWidget(trace, 0, 0, 1, 2);

    auto* connections = new QGroupBox(QStringLiteral("Подключения"), ui->tshTune);
    auto* cl = new QHBoxLayout(connections);
    ui->btnConnection = NewButton(connections, "btnConnection", QStringLiteral("Настройка"),
                                  &TfrmUlvoConfiguration::btnConnectionClick);
    ui->cbxRestoreConnection = Named(new QCheckBox(QStringLiteral("Восстанавливать при разрыве"), connections), "cbxRestoreConnection");
    cl->addWidget(ui->btnConnection);
    cl->addWidget(ui->cbxRestoreConnection);
    grid->addWidget(connections, 1, 0);

    auto* mail = new QGroupBox(QStringLiteral("Электронная почта"), ui->tshTune);
    auto* ml = new QHBoxLayout(mail);
    ui->btnEmail = NewButton(mail, "btnEmail", QStringLiteral("Настройка"), &TfrmUlvoConfiguration::btnEmailClick);
    ml->addWidget(ui->btnEmail);
    grid->addWidget(mail, 1, 1);

    auto* config = new QGroupBox(QStringLiteral("Конфигурация"), ui->tshTune);
    auto* fl = new QHBoxLayout(config);
    ui->btnReport = NewButton(config, "btnReport", QStringLiteral("Отчет"), &TfrmUlvoConfiguration::btnReportClick);
    ui->btnNewApplication = NewButton(config, "btnNewApplication", QStringLiteral("Создать"),
                                      &TfrmUlvoConfiguration::btnNewApplicationClick);
    ui->btnAccessConversion = NewButton(config, "btnAccessConversion", QStringLiteral("Перенос из MS Access"),
                                        &TfrmUlvoConfiguration::btnAccessConversionClick);
    fl->addWidget(ui->btnReport);
    fl->addWidget(ui->btnNewApplication);
    fl->addWidget(ui->btnAccessConversion);
    grid->addWidget(config, 2, 0, 1, 2);
}

void TfrmUlvoConfiguration::BuildPlugins()
{
    ui->tshPlugins = NewTab("tshPlugins", QStringLiteral("Плагины"));
    auto* layout = new QVBoxLayout(ui->tshPlugins);

    auto* messages = new QGroupBox(QStringLiteral("Сообщения"), ui->tshPlugins);
    auto* mf = new QFormLayout(messages);
    ui->cbxMessagesPlugin = NewCombo(messages, "cbxMessagesPlugin", &TfrmUlvoConfiguration::cbxMessagesPluginChange);
    ui->cbxMessageConnectionAlias = Named(new QComboBox(messages), "cbxMessageConnectionAlias");
    ui->edtReadPeriod = ResetEdit(messages, "edtReadPeriod", QStringLiteral("300"));
    mf->addRow(QStringLiteral("Плагин сообщений"), ui->cbxMessagesPlugin);
    mf->addRow(QStringLiteral("Алиас БД сообщений"), ui->cbxMessageConnectionAlias);
    mf->addRow(QStringLiteral("Период считывания, сек."), ui->edtReadPeriod);
    layout->addWidget(messages);

    auto* security = new QGroupBox(QStringLiteral("Безопасность"), ui->tshPlugins);
    auto* sf = new QFormLayout(security);
    ui->cbbSecurityPlugin = NewCombo(security, "cbbSecurityPlugin", &TfrmUlvoConfiguration::cbbSecurityPluginChange);
    ui->cbbSecurityDBAlias = NewCombo(security, "cbbSecurityDBAlias", &TfrmUlvoConfiguration::cbbSecurityDBAliasChange);
    ui->btnCopySecurityFromMSAccess = NewButton(security, "btnCopySecurityFromMSAccess", QStringLiteral("Мигрировать"),
                                                &TfrmUlvoConfiguration::btnCopySecurityFromMSAccessClick);
    ui->btnChangeAdminPassword = NewButton(security, "btnChangeAdminPassword", QStringLiteral("Пароль администратора"),
                                           &TfrmUlvoConfiguration::btnChangeAdminPasswordClick);
    sf->addRow(QStringLiteral("Плагин безопасности"), ui->cbbSecurityPlugin);
    sf->addRow(QStringLiteral("Алиас БД ролей"), ui->cbbSecurityDBAlias);
    auto* sb = new QHBoxLayout();
    sb->addWidget(ui->btnCopySecurityFromMSAccess);
    sb->addWidget(ui->btnChangeAdminPassword);
    sf->addRow(sb);
    layout->addWidget(security);

    auto* logs = new QGroupBox(QStringLiteral("Анализ журналов"), ui->tshPlugins);
    auto* lf = new QFormLayout(logs);
    ui->cbxSpyLogDBPluginName = NewCombo(logs, "cbxSpyLogDBPluginName",
                                         &TfrmUlvoConfiguration::cbxSpyLogDBPluginNameChange);
    ui->cbxSpyLogDBAlias = NewCombo(logs, "cbxSpyLogDBAlias", &TfrmUlvoConfiguration::cbxSpyLogDBAliasChange);
    lf->addRow(QStringLiteral("Плагин анализа логов"), ui->cbxSpyLogDBPluginName);
    lf->addRow(QStringLiteral("Алиас БД для логов"), ui->cbxSpyLogDBAlias);
    layout->addWidget(logs);
    layout->addStretch();
    // The three groups' fields start at one line: their captions are as wide as the widest.
    QList<QWidget*> captions;
    for (QFormLayout* form : {mf, sf, lf})
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget())
                captions << item->widget();
    int widest = 0;
    for (QWidget* caption : captions)
        widest = std::max(widest, caption->sizeHint().width());
    for (QWidget* caption : captions)
        caption->setMinimumWidth(widest);
}

// ---- showing, loading, saving ----

void TfrmUlvoConfiguration::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    KvGuard([this] { FormShow(); }, this);
}

void TfrmUlvoConfiguration::FormShow()
{
    FDefaultPicture = BuiltInPicture();
    LoadSettings();
    ui->pgcMain->setCurrentIndex(0);
    const QString remote = App() ? App()->RemotePath() : QString();
    if (!remote.isEmpty() && !FConfigLock) {
        FLockHolder = CheckUlvoAccess(KvConfigAccessFile(remote), FConfigLock);
        if (!FLockHolder.isEmpty()) {
            // Looking stays possible; changing is not.
            for (int i = 0; i < ui->pgcMain->count(); ++i)
                ui->pgcMain->widget(i)->setEnabled(false);
            Dialogs().ShowMessage(QStringLiteral("Конфигурация изменяется на рабочей станции %1: "
                                                 "изменения в ней сейчас сохранить нельзя").arg(FLockHolder));
        }
    }
}

QImage TfrmUlvoConfiguration::BuiltInPicture()
{
    QImage image(240, 120, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 240, 120);
    g.setColorAt(0, QColor(0x1F, 0x3A, 0x68));
    g.setColorAt(1, QColor(0x6A, 0x9B, 0xD8));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("ULVO"));
    return image;
}

void TfrmUlvoConfiguration::LoadSettings()
{
    FLoading = true;
    KvGuard([this] {
        TKvUlvoApplication* app = App();
        LoadLook();
        ui->edtProgrammName->setText(app->CaptionText);
        ui->pnlCaption->setText(app->CaptionText);
        ui->edtProgrammVersion->setText(app->ApplicationVersion);
        ui->memAbout->setPlainText(app->AboutList().join(QLatin1Char('\n')));

        ui->cbxHelpFile->clear();
        ui->cbxHelpFile->addItems(FillHelpFiles());
        // A configured help file missing from the folder is still offered: a save keeps it.
        if (!app->HelpFile().isEmpty()
            && ui->cbxHelpFile->findText(app->HelpFile(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            ui->cbxHelpFile->addItem(app->HelpFile());
        ui->cbxHelpFile->setCurrentIndex(
            ui->cbxHelpFile->findText(app->HelpFile(), Qt::MatchExactly | Qt::MatchCaseSensitive));

        DBConnections->LoadFromFile(app->RemotePath() + KvAliasesFileName, KvAliasesSection);

        ui->cbxMessagesPlugin->clear();
        ui->cbxMessagesPlugin->addItems(KV_MESSAGE_PLUGINS());
        ui->cbxMessagesPlugin->setCurrentIndex(app->MessagePluginType);
        ui->edtReadPeriod->setText(QString::number(app->MessageReadPeriod));
        ui->edtReadPeriod->setEnabled(app->MessagePluginType != mptNone);
        if (app->MessagePluginType == mptDatabase) {
            ui->cbxMessageConnectionAlias->setEnabled(true);
            FillMessageAliases(false);
        } else {
            app->MessageConnectionAlias.clear();
            ui->cbxMessageConnectionAlias->clear();
            ui->cbxMessageConnectionAlias->setEnabled(false);
        }

        ui->edtUpdateServer->setText(app->UpdateServerAddress);
        ui->edtLogFilePath->SetText(app->InsideLogFilePath);
        ui->cbxKeepImage->setChecked(app->LogKeepImage);
        ui->cbxForceWrite->setChecked(app->LogForceWrite);
        cbxForceWriteClick();
        ui->edtLogMinFreeSpace->setText(QString::number(app->LogMinFreeSpace));
        ui->edtLogMaxEventsCount->setText(QString::number(app->LogMaxEventsCount));
        ui->edtADOAccessString->setText(app->LogADOConnectionString);
        ui->cbxCopyReports->setChecked(app->CopyReports);
        ui->cbxRestoreConnection->setChecked(app->RestoreConnections);

        app->LoadEnvironment(Environment);
        Environment->OnCallVariable = [](TKvEnvAction* AAction, const QString& AVarName) {
            return gUlvoApp ? gUlvoApp->EnvironmentCallVariable(AAction, AVarName) : QString();
        };
        KvFillConnectionListVariables(DBConnections, app);

        FSendMail->LoadFromFile(app->RemotePath() + QStringLiteral("remote.ini"), QStringLiteral("EMAILBOX"));

        TKvUlvoSecurity* security = app->Security();
        ui->cbbSecurityPlugin->clear();
        ui->cbbSecurityPlugin->addItems(ULVO_SEQURITY_PLUGINS());
        ui->cbbSecurityPlugin->setCurrentIndex(security->SecurityType());
        const bool firebird = security->SecurityType() == estFirebird;
        ui->cbbSecurityDBAlias->setEnabled(firebird);
        ui->btnCopySecurityFromMSAccess->setEnabled(firebird);
        ui->cbbSecurityDBAlias->clear();
        if (firebird)
            FillIbxAliases(ui->cbbSecurityDBAlias);
        ui->cbbSecurityDBAlias->setCurrentIndex(
            firebird ? ui->cbbSecurityDBAlias->findText(security->ConnectionAlias()) : -1);

        ui->cbxSpyLogDBPluginName->clear();
        ui->cbxSpyLogDBPluginName->addItems(SPY_LOG_DB_PLUGINS());
        ui->cbxSpyLogDBPluginName->setCurrentIndex(app->SpyLogDBPluginType);
        const bool logFirebird = app->SpyLogDBPluginType == ldbFirebird;
        ui->cbxSpyLogDBAlias->setEnabled(logFirebird);
        ui->cbxSpyLogDBAlias->clear();
        if (logFirebird)
            FillIbxAliases(ui->cbxSpyLogDBAlias);
        ui->cbxSpyLogDBAlias->setCurrentIndex(logFirebird ? ui->cbxSpyLogDBAlias->findText(app->LogDBAlias) : -1);
    }, this);
    FLoading = false;
}

void TfrmUlvoConfiguration::LoadLook()
{
    TKvUlvoApplication* app = App();
    FCaptionFont = app->CaptionFont;
    ui->pnlCaption->setText(app->CaptionText);
    ui->pnlCaption->setFont(FCaptionFont.ToQFont());
    SetFontColor(ui->pnlCaption, FCaptionFont.Color);
    SetColor(ui->pnlCaption, app->CaptionBackgroundColor);
    SetColor(ui->Panel3, app->WindowColor);
    SetColor(ui->Panel2, app->CaptionBackgroundColor);
    SetColor(ui->pnlPicture, app->PictureColor);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label12, ui->Label5, ui->LabeledEdit2Label, ui->SpeedButton2,
                                                      ui->SpeedButton3})
        SetFontColor(w, app->WindowLetterColor);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ComboBox2, ui->LabeledEdit2}) {
        SetColor(w, app->EditColor);
        SetFontColor(w, app->EditFontColor);
    }
    SetColor(ui->StrokeWindow_color, app->WindowColor);
    SetColor(ui->Background_color, app->CaptionBackgroundColor);
    SetColor(ui->StrokePicture_color, app->PictureColor);
    SetColor(ui->EditColor_color, app->EditColor);
    SetColor(ui->EditFontColor_color, app->EditFontColor);
    SetColor(ui->LablesColor_color, app->WindowLetterColor);

    const QString logo = ExistingFile(app->BitmapFileName());
    if (!logo.isEmpty()) {
        KvLoadPixFromFile(logo, PreviewImage);
        PreviewProportional = app->ImageProportional;
        PreviewStretch = app->ImageStretch;
        ui->cbxDefaultPicture->setChecked(false);
    } else {
        // Without a picture the built-in one is ticked and becomes the pending login picture: a
        // save puts it in place as "bitmap.bmp".
        {
            const QSignalBlocker quiet(ui->cbxDefaultPicture);
            ui->cbxDefaultPicture->setChecked(true);
        }
        PreviewImage = FDefaultPicture.isNull() ? BuiltInPicture() : FDefaultPicture;
        PreviewProportional = true;
        PreviewStretch = false;
        KvGuard([&] { cbxDefaultPictureClick(); }, this);
    }
    if (!PreviewProportional && PreviewStretch)
        ui->ComboBox1->setCurrentIndex(0);
    else if (PreviewProportional)
        ui->ComboBox1->setCurrentIndex(1);
    else
        ui->ComboBox1->setCurrentIndex(2);
    ShowPreviewPicture();

    SetColor(ui->pnlBackground, app->AppBackgroundColor);
    BackgroundImage = QImage();
    const QString background = ExistingFile(app->AppBGPictureName());
    if (!background.isEmpty())
        KvLoadPixFromFile(background, BackgroundImage);
    ShowBackgroundPicture();
    IconData.clear();
    const QString icon = ExistingFile(app->RemotePath() + QStringLiteral("icon.ico"));
    if (!icon.isEmpty()) {
        QFile f(icon);
        if (f.open(QIODevice::ReadOnly))
            IconData = f.readAll();
    }
    ShowIcon();
}

void TfrmUlvoConfiguration::SaveLook()
{
    TKvUlvoApplication* app = App();
    app->CaptionFont = FCaptionFont;
    app->CaptionBackgroundColor = ColorOf(ui->Panel2);
    app->WindowColor = ColorOf(ui->Panel3);
    app->PictureColor = ColorOf(ui->pnlPicture);
    app->WindowLetterColor = FontColorOf(ui->Label12);
    app->EditColor = ColorOf(ui->ComboBox2);
    app->EditFontColor = FontColorOf(ui->ComboBox2);
    app->ImageProportional = PreviewProportional;
    app->ImageStretch = PreviewStretch;
    app->AppBackgroundColor = ColorOf(ui->pnlBackground);
    if (!IconData.isEmpty()) {
        QFile f(app->RemotePath() + QStringLiteral("icon.ico"));
        if (f.open(QIODevice::WriteOnly)) // a failure leaves the old icon
            f.write(IconData);
    }
}

void TfrmUlvoConfiguration::SaveSettings()
{
    TKvUlvoApplication* app = App();
    app->CaptionText = ui->edtProgrammName->text();
    app->ApplicationVersion = ui->edtProgrammVersion->text();
    SaveLook();
    // Each line of the memo; a text that ends with a line break has no empty line after it.
    QStringList about = ui->memAbout->toPlainText().split(QLatin1Char('\n'));
    if (ui->memAbout->toPlainText().isEmpty())
        about.clear();
    else if (about.size() > 1 && about.constLast().isEmpty())
        about.removeLast();
    app->AboutList() = about;
    app->SetHelpFile(ui->cbxHelpFile->currentText());
    app->MessageConnectionAlias = ui->cbxMessageConnectionAlias->currentText();
    app->MessageReadPeriod = IntegerOr(ui->edtReadPeriod->text(), 300);
    app->UpdateServerAddress = ui->edtUpdateServer->text();
    app->InsideLogFilePath = ui->edtLogFilePath->Text();
    app->LogKeepImage = ui->cbxKeepImage->isChecked();
    app->LogForceWrite = ui->cbxForceWrite->isChecked();
    app->LogMinFreeSpace = IntegerOr(ui->edtLogMinFreeSpace->text(), 0);
    app->LogMaxEventsCount = IntegerOr(ui->edtLogMaxEventsCount->text(), 0);
    app->LogADOConnectionString = ui->edtADOAccessString->text();
    app->CopyReports = ui->cbxCopyReports->isChecked();
    app->RestoreConnections = ui->cbxRestoreConnection->isChecked();
    app->MetaDataVersion = KvUlvoVersion;
}

// ---- closing ----

void TfrmUlvoConfiguration::closeEvent(QCloseEvent* AEvent)
{
    if (FClosed) {
        AEvent->accept();
        return;
    }
    bool canClose = false;
    KvGuard([&] { canClose = FormCloseQuery(); }, this);
    if (!canClose) {
        AEvent->ignore();
        return;
    }
    FClosed = true;
    FormClose();
    AEvent->accept();
}

bool TfrmUlvoConfiguration::FormCloseQuery()
{
    if (!FLockHolder.isEmpty())
        return true; // nothing could be changed
    switch (Dialogs().MessageBox(QStringLiteral("Запрос"), QStringLiteral("Сохранить изменения?"),
                                 TMsgDlgButtons(mbYes) | mbNo | mbCancel, mtConfirmation)) {
    case mrYes:
        break;
    case mrNo:
        return true;
    default:
        return false;
    }
    SaveSettings();
    TKvUlvoApplication* app = App();
    const QString remote = app->RemotePath() + QStringLiteral("remote.ini");
    // The pending pictures' names go into the settings first and the files move only once the settings
    // file took them: a file that cannot be written (a letter code page 1251 cannot hold, a read-only
    // folder) leaves the pictures, their keys and "remote.ini" as they were, and the window open, so a
    // "No" afterwards loses no picture.
    const QString logoFile = app->BitmapFileName();
    const QString backgroundFile = app->AppBGPictureName();
    const QString logoKey = app->LogoFileName;
    const QString backgroundKey = app->BgFileName;
    NamePendingPictures();
    try {
        // The settings and the mail settings as the window holds them (also when their dialog was not
        // opened) go into the file in one write: it takes both or, failing, neither. The settings
        // report runs without this: a "No" to the save question leaves the file as it was.
        TKvIniFile ini(remote);
        app->SaveDesignToIni(ini, KvConfigSection);
        FSendMail->SaveToIni(&ini, QStringLiteral("EMAILBOX"));
        ini.UpdateFile();
    } catch (...) {
        app->LogoFileName = logoKey;
        app->BgFileName = backgroundKey;
        throw;
    }
    SavePictures(logoFile, backgroundFile);
    WriteSaveEntries();
    return true;
}

void TfrmUlvoConfiguration::WriteSaveEntries()
{
    TKvUlvoApplication* app = App();
    const QString folder = app->LogFilePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    try {
        KvSpyLog->SetLogFilePath(folder);
        for (int i = 0; i < ui->pgcMain->count(); ++i) {
            ui->pgcMain->setCurrentIndex(i);
            KvSpyLog->AddEvent(app->Security()->UserCaption(), QStringLiteral("Сохранить настройки приложения"),
                               QStringLiteral("Rurad.Save"), this, 0, ui->pgcMain->tabText(i), QString(), QString());
        }
        KvSpyLog->SaveEventList();
    } catch (const EKvException& e) {
        Dialogs().ShowMessage(e.Message());
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(QString::fromUtf8(e.what()));
    }
}

void TfrmUlvoConfiguration::CloseWithoutSaving()
{
    if (FClosed)
        return;
    FClosed = true;
    FormClose();
    close();
}

void TfrmUlvoConfiguration::FormClose()
{
    if (FPictureChanged && !FPictureFile.isEmpty())
        QFile::remove(FPictureFile);
    if (FBackgroundChanged && !FBackgroundFile.isEmpty())
        QFile::remove(FBackgroundFile);
    FPictureChanged = false;
    FBackgroundChanged = false;
    FDefaultPicture = QImage();
}

// ---- general tab ----

void TfrmUlvoConfiguration::edtProgrammNameChange()
{
    ui->pnlCaption->setText(ui->edtProgrammName->text());
}

QStringList TfrmUlvoConfiguration::FillHelpFiles()
{
    QStringList list;
    for (const char* mask : {"*.hlp", "*.chm", "*.html", "*.htm", "*.pdf"})
        KvFindFiles(RemotePath() + QStringLiteral("help/") + QLatin1String(mask), list);
    list.removeDuplicates();
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return list;
}

void TfrmUlvoConfiguration::spbHelpClick()
{
    const QString name = ui->cbxHelpFile->currentText();
    if (name.isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Выберите help-файл."));
        return;
    }
    App()->SetHelpFile(name);
    Shell().OpenDocument(RemotePath() + QStringLiteral("help/") + KvSafeFileName(name));
}

void TfrmUlvoConfiguration::InsertMacro(QLineEdit* AEdit, int AIndex)
{
    static const QStringList macros{QStringLiteral("%REMOTE_PATH%"), QStringLiteral("%APP_PATH%")};
    if (AIndex < 0 || AIndex >= macros.size())
        return;
    const int caret = AEdit->cursorPosition();
    const QString text = AEdit->text();
    AEdit->setText(text.left(caret) + macros.at(AIndex) + text.mid(caret));
    AEdit->setCursorPosition(caret);
}

void TfrmUlvoConfiguration::btnPathVarsClick()
{
    TKvStringsDialog dialog(this);
    QStringList values{QStringLiteral("%REMOTE_PATH% - Путь к паке общих настроек"),
                       QStringLiteral("%APP_PATH% - Путь к приложению")};
    // The first line is chosen as the dialog opens: OK takes it without a click.
    int index = 0;
    if (dialog.ChooseString(index, values, QStringLiteral("Выберите переменную")))
        InsertMacro(ui->edtLogFilePath->Edit(), index);
}

void TfrmUlvoConfiguration::edtLogFilePathChange()
{
    if (gUlvoApp)
        ui->edtLogFilePath->Edit()->setToolTip(KvPlainToolTip(gUlvoApp->ReplaceMacro(ui->edtLogFilePath->Text())));
}

void TfrmUlvoConfiguration::cbxForceWriteClick()
{
    ui->edtLogMaxEventsCount->setEnabled(!ui->cbxForceWrite->isChecked());
}

void TfrmUlvoConfiguration::Button1Click()
{
    QString value = ui->edtADOAccessString->text();
    if (Dialogs().InputQuery(QStringLiteral("Ручной ввод строки подключения"), QStringLiteral("Строка"), value))
        ui->edtADOAccessString->setText(value);
}

void TfrmUlvoConfiguration::btnCheckAdoClick()
{
    QString text = ui->edtADOAccessString->text();
    const int at = text.indexOf(QStringLiteral("[PATH]"));
    if (at >= 0)
        text.replace(at, 6, RemotePath() + QStringLiteral("shadow/log.mdb"));
    TADOConnection connection;
    connection.SetConnectionString(text);
    connection.SetLoginPrompt(false);
    connection.Open();
    if (connection.Connected())
        Dialogs().ShowMessage(QStringLiteral("Успешное соединение"));
    connection.Close();
}

QStringList TfrmUlvoConfiguration::AllAliases() const
{
    QStringList list;
    for (int i = 0; i < DBConnections->Count(); ++i)
        list << DBConnections->Descriptors(i)->Alias();
    return list;
}

void TfrmUlvoConfiguration::FillMessageAliases(bool AWithEmpty)
{
    QStringList aliases = AllAliases();
    if (AWithEmpty)
        aliases << QString();
    aliases.sort();
    ui->cbxMessageConnectionAlias->clear();
    ui->cbxMessageConnectionAlias->addItems(aliases);
    if (aliases.isEmpty())
        return;
    const int at = ui->cbxMessageConnectionAlias->findText(App()->MessageConnectionAlias, Qt::MatchExactly);
    ui->cbxMessageConnectionAlias->setCurrentIndex(at >= 0 ? at : 0);
}

void TfrmUlvoConfiguration::FillIbxAliases(QComboBox* ACombo)
{
    ACombo->clear();
    ACombo->addItems(DBConnections->GetConnectionAliases(QStringLiteral("IBX")));
}

void TfrmUlvoConfiguration::btnConnectionClick()
{
    TKvUlvoApplication* app = App();
    DBConnections->SetReadyDictFileName(app->RemotePath() + KvDictionaryFileName);
    // Written from the dialog's OK, so a file that cannot be written leaves it open with the edits.
    // Paths inside the configuration folder stay relative in its "remote.ini", so the folder can move.
    if (!RuradEditConnections(DBConnections, this, [app](const TKvConnectionList* AEdited) {
            KvSaveConnectionFiles(AEdited, app->RemotePath(), app->PlatformLocalFile());
        }))
        return;
    FillMessageAliases(true);
}

void TfrmUlvoConfiguration::btnEmailClick()
{
    FSendMail->EditComponent(this);
}

void TfrmUlvoConfiguration::btnReportClick()
{
    SaveSettings();
    TfrmTextEditor editor(this);
    editor.setObjectName(QStringLiteral("frmTextEditor"));
    // Wide enough for the report's folder paths.
    editor.resize(960, 600);
    editor.SetReadOnly(true);
    QStringList lines;
    App()->FillTuneReport(lines);
    QString text = lines.join(QLatin1Char('\n'));
    editor.InputText(text);
}

// ---- back ends ----

void TfrmUlvoConfiguration::cbxMessagesPluginChange()
{
    TKvUlvoApplication* app = App();
    const int index = ui->cbxMessagesPlugin->currentIndex();
    app->MessagePluginType = index == mptDatabase ? mptDatabase : mptNone;
    ui->edtReadPeriod->setEnabled(index != 0);
    if (app->MessagePluginType == mptDatabase) {
        ui->cbxMessageConnectionAlias->setEnabled(true);
        FillMessageAliases(false);
    } else {
        app->MessageConnectionAlias.clear();
        ui->cbxMessageConnectionAlias->clear();
        ui->cbxMessageConnectionAlias->setCurrentIndex(-1);
        ui->cbxMessageConnectionAlias->setEnabled(false);
    }
}

void TfrmUlvoConfiguration::cbbSecurityPluginChange()
{
    TKvUlvoSecurity* security = App()->Security();
    const int index = ui->cbbSecurityPlugin->currentIndex();
    try {
        security->SetSecurityType(TKvUlvoSecurityType(index));
    } catch (...) {
        ui->cbbSecurityPlugin->setCurrentIndex(security->SecurityType());
        throw;
    }
    const bool firebird = security->SecurityType() == estFirebird;
    ui->cbbSecurityDBAlias->setEnabled(firebird);
    ui->btnCopySecurityFromMSAccess->setEnabled(firebird);
    ui->cbbSecurityDBAlias->clear();
    if (firebird)
        FillIbxAliases(ui->cbbSecurityDBAlias);
    if (ui->cbbSecurityDBAlias->count() == 0) {
        ui->cbbSecurityDBAlias->setCurrentIndex(-1);
        security->SetConnectionAlias(QString());
    } else {
        ui->cbbSecurityDBAlias->setCurrentIndex(0);
        security->SetConnectionAlias(ui->cbbSecurityDBAlias->currentText());
    }
}

void TfrmUlvoConfiguration::cbbSecurityDBAliasChange()
{
    App()->Security()->SetConnectionAlias(
        ui->cbbSecurityDBAlias->currentIndex() < 0 ? QString() : ui->cbbSecurityDBAlias->currentText());
}

void TfrmUlvoConfiguration::cbxSpyLogDBPluginNameChange()
{
    TKvUlvoApplication* app = App();
    app->SpyLogDBPluginType = TKvSpyLogDBType(ui->cbxSpyLogDBPluginName->currentIndex());
    const bool firebird = app->SpyLogDBPluginType == ldbFirebird;
    ui->cbxSpyLogDBAlias->setEnabled(firebird);
    ui->cbxSpyLogDBAlias->clear();
    if (firebird)
        FillIbxAliases(ui->cbxSpyLogDBAlias);
    if (firebird && ui->cbxSpyLogDBAlias->count() > 0) {
        ui->cbxSpyLogDBAlias->setCurrentIndex(0);
        app->LogDBAlias = ui->cbxSpyLogDBAlias->currentText();
    } else {
        ui->cbxSpyLogDBAlias->setCurrentIndex(-1);
    }
}

void TfrmUlvoConfiguration::cbxSpyLogDBAliasChange()
{
    App()->LogDBAlias = ui->cbxSpyLogDBAlias->currentText();
}

// ---- update check, new configuration, password, migration ----

void TfrmUlvoConfiguration::btnCheckUdateAddressClick()
{
    TKvUlvoApplication* app = App();
    auto* server = new TUpdateServer(this);
    try {
        server->Check(ui->edtUpdateServer->text(), app->CaptionText, app->ApplicationVersion);
        Dialogs().ShowMessage(QStringLiteral("Адрес настроен верно."));
    } catch (const EKvException& e) {
        Dialogs().ShowMessage(e.Message());
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(QString::fromUtf8(e.what()));
    }
    delete server;
}

void TfrmUlvoConfiguration::btnNewApplicationClick()
{
    const QString folder = Dialogs().SelectFolder(QStringLiteral("Выбор места для новой конфигурации"), QString());
    if (folder.isEmpty())
        return;
    if (!KvIsEmptyFolder(folder)) {
        Dialogs().ShowMessage(QStringLiteral("Выберите пустую папку"));
        return;
    }
    const QImage picture = FDefaultPicture.isNull() ? BuiltInPicture() : FDefaultPicture;
    RuradCreateNewConfiguration(App(), folder, picture);
    Dialogs().ShowMessage(QStringLiteral("Создание завершено. Пароль администратора: ") +
                          KvNewConfigAdminPasswordSetting(App()));
}

void TfrmUlvoConfiguration::btnAccessConversionClick()
{
    TfrmAccessConversion form(App()->RemotePath(), this);
    Dialogs().ExecModal(&form);
}

void TfrmUlvoConfiguration::btnChangeAdminPasswordClick()
{
    TChangeAdminPasswordForm form(App()->Security(), this);
    form.Execute();
}

void TfrmUlvoConfiguration::btnCopySecurityFromMSAccessClick()
{
    TKvUlvoSecurity* security = App()->Security();
    const QString alias = security->ConnectionAlias();
    if (Dialogs().MessageBox(QApplication::applicationDisplayName(),
                             QStringLiteral("Вы действительно хотите мигрировать в ") + alias +
                                 QStringLiteral("? Внимание миграция уничтожит все учётные данные в ") + alias,
                             TMsgDlgButtons(mbOK) | mbCancel, mtWarning) != mrOk)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        MigrationFromMSAccess(security);
    } catch (...) {
        // A refusal reaches the error window as every failure of the program does: what failed in
        // the program's words, the server's own words under "Подробно".
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    Dialogs().ShowMessage(QStringLiteral("Миграция успешно завершена"));
}

// ---- login look ----

TColor TfrmUlvoConfiguration::ColorOf(const QWidget* AControl)
{
    const QVariant v = AControl->property(kColorProperty);
    return v.isValid() ? TColor(v.toInt()) : QColorToColor(AControl->palette().color(QPalette::Window));
}

TColor TfrmUlvoConfiguration::FontColorOf(const QWidget* AControl)
{
    const QVariant v = AControl->property(kFontColorProperty);
    return v.isValid() ? TColor(v.toInt()) : QColorToColor(AControl->palette().color(QPalette::WindowText));
}

bool TfrmUlvoConfiguration::ChooseColor(QWidget* ASeed, TColor& AColor)
{
    AColor = ASeed ? ColorOf(ASeed) : FLastDialogColor;
    if (!Dialogs().ChooseColor(AColor))
        return false;
    FLastDialogColor = AColor;
    return true;
}

void TfrmUlvoConfiguration::PaintWithChosenColor(QWidget* ASeed, std::initializer_list<QWidget*> AControls)
{
    TColor c;
    if (!ChooseColor(ASeed, c))
        return;
    for (QWidget* w : AControls)
        SetColor(w, c);
}

void TfrmUlvoConfiguration::PaintWithChosenFontColor(QWidget* ASeed, std::initializer_list<QWidget*> AControls,
                                                     QWidget* ASample)
{
    TColor c = FontColorOf(ASeed);
    if (!Dialogs().ChooseColor(c))
        return;
    FLastDialogColor = c;
    for (QWidget* w : AControls)
        SetFontColor(w, c);
    SetColor(ASample, c);
}

void TfrmUlvoConfiguration::StrokeWindowClick() { PaintWithChosenColor(nullptr, {ui->Panel3, ui->StrokeWindow_color}); }

void TfrmUlvoConfiguration::BackgroundClick()
{
    PaintWithChosenColor(ui->Panel2, {ui->Panel2, ui->pnlCaption, ui->Background_color});
}

void TfrmUlvoConfiguration::StrokePictureClick()
{
    PaintWithChosenColor(ui->pnlPicture, {ui->pnlPicture, ui->StrokePicture_color});
}

void TfrmUlvoConfiguration::EditColorClick()
{
    PaintWithChosenColor(ui->ComboBox2, {ui->ComboBox2, ui->LabeledEdit2, ui->EditColor_color});
}

void TfrmUlvoConfiguration::EditFontColorClick()
{
    PaintWithChosenFontColor(ui->ComboBox2, {ui->ComboBox2, ui->LabeledEdit2}, ui->EditFontColor_color);
}

void TfrmUlvoConfiguration::LablesColorClick()
{
    PaintWithChosenFontColor(ui->Label12,
                             {ui->Label12, ui->Label5, ui->LabeledEdit2Label, ui->SpeedButton2, ui->SpeedButton3},
                             ui->LablesColor_color);
}

void TfrmUlvoConfiguration::btnCaptionFontClick()
{
    TFont font = FCaptionFont;
    if (!Dialogs().ChooseFont(font))
        return;
    FCaptionFont.Color = font.Color;
    FCaptionFont.Size = font.Size;
    FCaptionFont.Name = font.Name;
    FCaptionFont.Style = font.Style;
    ui->pnlCaption->setFont(FCaptionFont.ToQFont());
    SetFontColor(ui->pnlCaption, FCaptionFont.Color);
}

void TfrmUlvoConfiguration::ComboBox1Change()
{
    switch (ui->ComboBox1->currentIndex()) {
    case 0:
        PreviewStretch = true;
        PreviewProportional = false;
        break;
    case 1:
        PreviewProportional = true;
        PreviewStretch = false;
        break;
    default:
        PreviewProportional = false;
        PreviewStretch = false;
        break;
    }
    ShowPreviewPicture();
}

void TfrmUlvoConfiguration::ShowPreviewPicture()
{
    // Drawn as the login window draws it (the same picture box, the same fit).
    ui->ApplicationPicture->SetFit(PreviewProportional, PreviewStretch);
    ui->ApplicationPicture->SetPicture(PreviewImage);
}

void TfrmUlvoConfiguration::ShowBackgroundPicture()
{
    if (BackgroundImage.isNull())
        ui->LogoBG->clear();
    else
        ui->LogoBG->setPixmap(QPixmap::fromImage(BackgroundImage.scaled(ui->LogoBG->size(), Qt::KeepAspectRatio)));
}

void TfrmUlvoConfiguration::ShowIcon()
{
    QImage image;
    if (!IconData.isEmpty())
        image.loadFromData(IconData);
    if (image.isNull())
        ui->ApplicationIcon->clear();
    else
        ui->ApplicationIcon->setPixmap(QPixmap::fromImage(image.scaled(32, 32, Qt::KeepAspectRatio)));
}

bool TfrmUlvoConfiguration::CopyPictureFile(const QString& ASource, const QString& AStem, QImage& APicture,
                                            QString& AExt, QString& AFile)
{
    const QFileInfo info(ASource);
    AExt = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    AFile = RemotePath() + AStem + AExt;
    if (QFileInfo::exists(AFile))
        QFile::remove(AFile);
    if (!QFile::copy(ASource, AFile))
        throw EKvException(QStringLiteral("Не удалось скопировать файл %1").arg(ASource));
    KvLoadPixFromFile(AFile, APicture);
    return true;
}

bool TfrmUlvoConfiguration::ChoosePictureFile(const QString& AStem, QImage& APicture, QString& AExt, QString& AFile)
{
    const QString file = Dialogs().OpenFileName(QStringLiteral("Bitmaps (*.bmp)|*.bmp|Jpeg(*.jpg)|*.jpg"), QString(),
                                                QStringLiteral("bmp"));
    if (file.isEmpty())
        return false;
    return CopyPictureFile(file, AStem, APicture, AExt, AFile);
}

void TfrmUlvoConfiguration::btnPicLoadClick()
{
    if (!ChoosePictureFile(QStringLiteral("try_bitmap"), PreviewImage, FPictureExt, FPictureFile))
        return;
    FPictureChanged = true;
    ui->cbxDefaultPicture->setChecked(false);
    ShowPreviewPicture();
}

void TfrmUlvoConfiguration::cbxDefaultPictureClick()
{
    if (ui->cbxDefaultPicture->isChecked()) {
        if (FDefaultPicture.isNull())
            FDefaultPicture = BuiltInPicture();
        const QString temp = RemotePath() + QStringLiteral("tmp_bitmap.bmp");
        if (!FDefaultPicture.save(temp, "BMP"))
            throw EKvException(QStringLiteral("Не удалось записать файл %1").arg(temp));
        try {
            CopyPictureFile(temp, QStringLiteral("try_bitmap"), PreviewImage, FPictureExt, FPictureFile);
        } catch (...) {
            QFile::remove(temp);
            throw;
        }
        QFile::remove(temp);
        FPictureChanged = true;
    } else {
        const QString logo = ExistingFile(App()->BitmapFileName());
        if (!logo.isEmpty())
            KvLoadPixFromFile(logo, PreviewImage);
    }
    ShowPreviewPicture();
}

void TfrmUlvoConfiguration::btnPicPasteClick()
{
    // The clipboard is read first, so that a failed paste leaves no pending file behind.
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        throw EKvException(QStringLiteral("Буфер обмена не содержит картинки"));
    if (FPictureChanged && QFileInfo::exists(FPictureFile))
        QFile::remove(FPictureFile);
    FPictureExt = QStringLiteral(".bmp");
    FPictureFile = RemotePath() + QStringLiteral("try_bitmap.bmp");
    QFile::remove(FPictureFile);
    PreviewImage = image;
    if (!PreviewImage.save(FPictureFile, "BMP"))
        throw EKvException(QStringLiteral("Не удалось записать файл %1").arg(FPictureFile));
    FPictureChanged = true;
    ShowPreviewPicture();
}

void TfrmUlvoConfiguration::btnPicEditClick()
{
    const QString current = App()->BitmapFileName();
    const QString file = ExistingFile(current);
    if (file.isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Файл не найден: ") + current);
        return;
    }
    if (FPictureChanged && QFileInfo::exists(FPictureFile))
        QFile::remove(FPictureFile);
    const QString suffix = QFileInfo(file).suffix();
    FPictureExt = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    FPictureFile = RemotePath() + QStringLiteral("try_bitmap") + FPictureExt;
    QFile::remove(FPictureFile);
    if (!QFile::copy(file, FPictureFile))
        throw EKvException(QStringLiteral("Не удалось скопировать файл %1").arg(file));
    FPictureChanged = true;
    Shell().OpenDocument(FPictureFile);
}

void TfrmUlvoConfiguration::btnChangeAppIconClick()
{
    const QString file = Dialogs().OpenFileName(QStringLiteral("Icons (*.ico)|*.ico"), QString(), QStringLiteral("ico"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EKvException(QStringLiteral("Не удалось открыть файл %1").arg(file));
    IconData = f.readAll();
    ShowIcon();
}

void TfrmUlvoConfiguration::btnLoadBackgroundPictureClick()
{
    if (!ChoosePictureFile(QStringLiteral("try_bg_bitmap"), BackgroundImage, FBackgroundExt, FBackgroundFile))
        return;
    FBackgroundChanged = true;
    ShowBackgroundPicture();
}

void TfrmUlvoConfiguration::btnClearClick()
{
    BackgroundImage = QImage();
    ShowBackgroundPicture();
}

void TfrmUlvoConfiguration::btnColorClick() { PaintWithChosenColor(ui->pnlBackground, {ui->pnlBackground}); }

void TfrmUlvoConfiguration::btnChangeBinClick()
{
    const QString file = RemotePath() + QStringLiteral("bitmap.bin");
    try {
        KvBitmapsBin1->LoadFromFile(file);
    } catch (const EKvBitmapsBinError& e) {
        // The administrator is told, and the editor opens empty, so that the pictures can be
        // loaded from a copy or added again; the store remembers the file as unread and asks
        // before its save writes over it.
        Application()->HandleException(e, this);
        KvBitmapsBin1->StartEmpty(file);
    }
    TBitmapsBinEdit editor(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    editor.SetBitmapsBin(KvBitmapsBin1);
    editor.Init(cmEdit);
    editor.setWindowTitle(QStringLiteral("Редактирование картинок"));
    QApplication::restoreOverrideCursor();
    Dialogs().ExecModal(&editor);
}

void TfrmUlvoConfiguration::ApplyPendingPicture(bool AChanged, const QString& ACurrentFile, const QString& APendingFile,
                                                const QString& ATarget)
{
    if (!AChanged)
        return;
    DeleteConfigFile(ACurrentFile);
    const QString target = RemotePath() + ATarget;
    QFile::remove(target);
    QFile::rename(APendingFile, target);
}

void TfrmUlvoConfiguration::NamePendingPictures()
{
    TKvUlvoApplication* app = App();
    if (FPictureChanged)
        app->LogoFileName = QStringLiteral("bitmap") + FPictureExt;
    if (FBackgroundChanged)
        app->BgFileName = QStringLiteral("background") + FBackgroundExt;
}

void TfrmUlvoConfiguration::SavePictures(const QString& ALogoFile, const QString& ABackgroundFile)
{
    TKvUlvoApplication* app = App();
    ApplyPendingPicture(FPictureChanged, ALogoFile, FPictureFile, app->LogoFileName);
    ApplyPendingPicture(FBackgroundChanged, ABackgroundFile, FBackgroundFile, app->BgFileName);
    FPictureChanged = false;
    FBackgroundChanged = false;
    if (BackgroundImage.isNull())
        DeleteConfigFile(app->AppBGPictureName());
}

void TfrmUlvoConfiguration::SaveDefaultPicture(const QString& AFolder) const
{
    const QImage picture = FDefaultPicture.isNull() ? BuiltInPicture() : FDefaultPicture;
    picture.save(KvAddPathSlash(AFolder) + QStringLiteral("bitmap.bmp"), "BMP");
}
