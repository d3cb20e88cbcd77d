#include "Common/UlvoUserProfileEdit.h"

#include "Common/UlvoUserProfile.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TKvQuickPanelEditorFactory& QuickPanelEditorFactory()
{
    static TKvQuickPanelEditorFactory factory;
    return factory;
}

QLabel* NewSample(QWidget* parent, const char* name, const QString& text)
{
    auto* sample = new QLabel(text, parent);
    sample->setObjectName(QLatin1String(name));
    sample->setFrameShape(QFrame::Panel);
    sample->setFrameShadow(QFrame::Sunken);
    sample->setAlignment(Qt::AlignCenter);
    sample->setMinimumHeight(40);
    return sample;
}

QCheckBox* NewCheck(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    layout->addWidget(box);
    return box;
}

} // namespace

void KvSetQuickPanelEditorFactory(TKvQuickPanelEditorFactory AFactory)
{
    QuickPanelEditorFactory() = std::move(AFactory);
}

TfrmUserProfile::TfrmUserProfile(QWidget* AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmUserProfile"));
    setWindowTitle(QStringLiteral("Настройка интерфейса"));
    auto* layout = new QVBoxLayout(this);
    FUi.pcPages = new QTabWidget(this);
    FUi.pcPages->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(FUi.pcPages, 1);

    // Grids.
    auto* gridPage = new QWidget(FUi.pcPages);
    auto* gridLayout = new QVBoxLayout(gridPage);
    auto* gridGroup = new QGroupBox(QStringLiteral(" Таблицы "), gridPage);
    auto* gridGroupLayout = new QVBoxLayout(gridGroup);
    FUi.btnGridFont = new QPushButton(QStringLiteral("Шрифт колонок"), gridGroup);
    FUi.btnGridFont->setObjectName(QStringLiteral("btnGridFont"));
    FUi.pnlGridFont = NewSample(gridGroup, "pnlGridFont", QStringLiteral("Значение поля"));
    gridGroupLayout->addWidget(FUi.btnGridFont);
    gridGroupLayout->addWidget(FUi.pnlGridFont);
    gridLayout->addWidget(gridGroup);
    auto* findGroup = new QGroupBox(QStringLiteral(" Поиск по полю "), gridPage);
    findGroup->setObjectName(QStringLiteral("rgFindColumn"));
    auto* findLayout = new QVBoxLayout(findGroup);
    FUi.rbFindLast = new QRadioButton(QStringLiteral("Как прошлый раз"), findGroup);
    FUi.rbFindLast->setObjectName(QStringLiteral("rbFindLast"));
    FUi.rbFindSelected = new QRadioButton(QStringLiteral("Текщее поле"), findGroup);
    FUi.rbFindSelected->setObjectName(QStringLiteral("rbFindSelected"));
    FUi.rbFindFirst = new QRadioButton(QStringLiteral("Всегда первое поле"), findGroup);
    FUi.rbFindFirst->setObjectName(QStringLiteral("rbFindFirst"));
    findLayout->addWidget(FUi.rbFindLast);
    findLayout->addWidget(FUi.rbFindSelected);
    findLayout->addWidget(FUi.rbFindFirst);
    gridLayout->addWidget(findGroup);
    gridLayout->addStretch(1);
    FUi.pcPages->addTab(gridPage, QStringLiteral("Таблицы"));

    // Edit dialogs.
    auto* editPage = new QWidget(FUi.pcPages);
    auto* editLayout = new QVBoxLayout(editPage);
    auto* editGroup = new QGroupBox(QStringLiteral(" Окна редактирования "), editPage);
    auto* editGroupLayout = new QVBoxLayout(editGroup);
    FUi.btnEditFont = new QPushButton(QStringLiteral("Шрифт полей"), editGroup);
    FUi.btnEditFont->setObjectName(QStringLiteral("btnEditFont"));
    FUi.pnlEditFont = NewSample(editGroup, "pnlEditFont", QStringLiteral("Значение поля"));
    editGroupLayout->addWidget(FUi.btnEditFont);
    editGroupLayout->addWidget(FUi.pnlEditFont);
    FUi.chkFastChoose =
        NewCheck(editGroup, editGroupLayout, "chkFastChoose", QStringLiteral("Поиск с вводом в поле выбора"));
    editLayout->addWidget(editGroup);
    editLayout->addStretch(1);
    FUi.pcPages->addTab(editPage, QStringLiteral("Редактирование"));

    // Interface.
    auto* uiPage = new QWidget(FUi.pcPages);
    auto* uiLayout = new QVBoxLayout(uiPage);
    auto* windowsGroup = new QGroupBox(QStringLiteral(" Окна "), uiPage);
    auto* windowsLayout = new QVBoxLayout(windowsGroup);
    FUi.chkFastWork = NewCheck(windowsGroup, windowsLayout, "chkFastWork", QStringLiteral("Ускорить открытие окон"));
    FUi.chkShowButtonCaptions =
        NewCheck(windowsGroup, windowsLayout, "chkShowButtonCaptions", QStringLiteral("Подписывать кнопки"));
    FUi.chkShowEnvPanel =
        NewCheck(windowsGroup, windowsLayout, "chkShowEnvPanel", QStringLiteral("Отбражать панель сообщений"));
    FUi.chkWriteLogLocal =
        NewCheck(windowsGroup, windowsLayout, "chkWriteLogLocal", QStringLiteral("Записывать log-файлы локально"));
    FUi.chkCloseWindowOnCall = NewCheck(windowsGroup, windowsLayout, "chkCloseWindowOnCall",
                                        QStringLiteral("Закрывать окно при повторном вызове"));
    uiLayout->addWidget(windowsGroup);
    auto* quickGroup = new QGroupBox(QStringLiteral(" Панель быстрого запуска "), uiPage);
    auto* quickLayout = new QVBoxLayout(quickGroup);
    FUi.chkQuickPanelMode = NewCheck(quickGroup, quickLayout, "chkQuickPanelMode", QStringLiteral("Отбражать панель"));
    FUi.btnQuickPanel = new QPushButton(QStringLiteral("Настройка"), quickGroup);
    FUi.btnQuickPanel->setObjectName(QStringLiteral("btnQuickPanel"));
    quickLayout->addWidget(FUi.btnQuickPanel);
    uiLayout->addWidget(quickGroup);
    auto* menuGroup = new QGroupBox(QStringLiteral(" Главное меню "), uiPage);
    auto* menuLayout = new QVBoxLayout(menuGroup);
    FUi.btnMenuFont = new QPushButton(QStringLiteral("Шрифт"), menuGroup);
    FUi.btnMenuFont->setObjectName(QStringLiteral("btnMenuFont"));
    FUi.pnlMenuFont = NewSample(menuGroup, "pnlMenuFont", QStringLiteral("Пункты меню"));
    menuLayout->addWidget(FUi.btnMenuFont);
    menuLayout->addWidget(FUi.pnlMenuFont);
    uiLayout->addWidget(menuGroup);
    uiLayout->addStretch(1);
    FUi.pcPages->addTab(uiPage, QStringLiteral("Интерфейс"));

    FUi.pnlButtons = new TKvComPanel(this);
    FUi.pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    layout->addWidget(FUi.pnlButtons);

    KvConnect(FUi.btnGridFont, &QPushButton::clicked, this, [this](auto&&...) { ChooseFont(FUi.pnlGridFont); });
    KvConnect(FUi.btnEditFont, &QPushButton::clicked, this, [this](auto&&...) { ChooseFont(FUi.pnlEditFont); });
    KvConnect(FUi.btnMenuFont, &QPushButton::clicked, this, [this](auto&&...) { ChooseFont(FUi.pnlMenuFont); });
    KvConnect(FUi.btnQuickPanel, &QPushButton::clicked, this, [this](auto&&...) { EditQuickPanel(); });
    KvConnect(FUi.chkQuickPanelMode, &QCheckBox::toggled, this, [this](bool on) { FUi.btnQuickPanel->setEnabled(on); });
    for (QLabel* sample : {FUi.pnlGridFont, FUi.pnlEditFont, FUi.pnlMenuFont})
        sample->installEventFilter(this);
    // The dialog takes the size of the page shown, not that of the tallest page: a short page
    // leaves no empty area under it.
    KvConnect(FUi.pcPages, &QTabWidget::currentChanged, this, [this](int) { FitToPage(); });
    FitToPage();
}

void TfrmUserProfile::FitToPage()
{
    // The tab widget asks for the room of its tallest page: it gets that of the page shown.
    int tallest = 0;
    for (int i = 0; i < FUi.pcPages->count(); ++i)
        tallest = std::max(tallest, FUi.pcPages->widget(i)->sizeHint().height());
    const int frame = FUi.pcPages->sizeHint().height() - tallest;
    FUi.pcPages->setFixedHeight(frame + FUi.pcPages->currentWidget()->sizeHint().height());
    adjustSize();
}

TfrmUserProfile::~TfrmUserProfile() = default;

void TfrmUserProfile::SetSampleFont(QLabel* ASample, const TFont& AFont)
{
    if (ASample == FUi.pnlGridFont)
        FGridFont = AFont;
    else if (ASample == FUi.pnlEditFont)
        FEditFont = AFont;
    else
        FMenuFont = AFont;
    ASample->setFont(AFont.ToQFont());
    QPalette p = ASample->palette();
    p.setColor(QPalette::WindowText, ColorToQColor(AFont.Color));
    ASample->setPalette(p);
}

void TfrmUserProfile::Tune(TKvUlvoUserProfile* AProfile)
{
    SetSampleFont(FUi.pnlGridFont, AProfile->GridFont);
    SetSampleFont(FUi.pnlEditFont, AProfile->EditFont);
    SetSampleFont(FUi.pnlMenuFont, AProfile->MenuFont);
    FUi.rbFindLast->setChecked(AProfile->FindColumnType == fcLast);
    FUi.rbFindSelected->setChecked(AProfile->FindColumnType == fcSelected);
    FUi.rbFindFirst->setChecked(AProfile->FindColumnType == fcFirst);
    FUi.chkFastChoose->setChecked(AProfile->FastChoose);
    FUi.chkFastWork->setChecked(AProfile->FastWork);
    FUi.chkShowButtonCaptions->setChecked(AProfile->ShowButtonCaptions);
    FUi.chkShowEnvPanel->setChecked(AProfile->ShowEnvPanel);
    FUi.chkWriteLogLocal->setChecked(AProfile->WriteLoglocal);
    FUi.chkCloseWindowOnCall->setChecked(AProfile->CloseWindowOnCall);
    FUi.chkQuickPanelMode->setChecked(AProfile->QuickPanelMode);
    FUi.btnQuickPanel->setEnabled(AProfile->QuickPanelMode);
    FQuickPanelAccepted = false;
    FQuickPanelEditor.reset();
    if (QuickPanelEditorFactory() && AProfile->QuickPanel)
        FQuickPanelEditor = QuickPanelEditorFactory()(AProfile->QuickPanel, this);
    FUi.pcPages->setCurrentIndex(0);
}

void TfrmUserProfile::Apply(TKvUlvoUserProfile* AProfile)
{
    AProfile->GridFont = FGridFont;
    AProfile->EditFont = FEditFont;
    AProfile->MenuFont = FMenuFont;
    AProfile->FindColumnType = FUi.rbFindSelected->isChecked() ? fcSelected
                               : FUi.rbFindFirst->isChecked()  ? fcFirst
                                                               : fcLast;
    AProfile->FastChoose = FUi.chkFastChoose->isChecked();
    AProfile->FastWork = FUi.chkFastWork->isChecked();
    AProfile->ShowButtonCaptions = FUi.chkShowButtonCaptions->isChecked();
    AProfile->ShowEnvPanel = FUi.chkShowEnvPanel->isChecked();
    AProfile->WriteLoglocal = FUi.chkWriteLogLocal->isChecked();
    AProfile->CloseWindowOnCall = FUi.chkCloseWindowOnCall->isChecked();
    AProfile->QuickPanelMode = FUi.chkQuickPanelMode->isChecked();
    if (FQuickPanelAccepted && FQuickPanelEditor)
        FQuickPanelEditor->Apply();
}

void TfrmUserProfile::ChooseFont(QLabel* ASample)
{
    TFont font = ASample == FUi.pnlGridFont ? FGridFont : ASample == FUi.pnlEditFont ? FEditFont : FMenuFont;
    if (Dialogs().ChooseFont(font))
        SetSampleFont(ASample, font);
}

void TfrmUserProfile::EditQuickPanel()
{
    if (FQuickPanelEditor)
        FQuickPanelAccepted = FQuickPanelEditor->Execute();
}

bool TfrmUserProfile::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto* sample = qobject_cast<QLabel*>(watched)) {
            KvGuard([&] { ChooseFont(sample); }, this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The profile's command that shows this editor, defined with the editor: the profile's unit does
// not include the editor that includes it.
bool TKvUlvoUserProfile::EditComponent()
{
    TfrmUserProfile form;
    form.Tune(this);
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    form.Apply(this);
    return true;
}
