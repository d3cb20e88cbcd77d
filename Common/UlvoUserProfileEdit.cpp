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
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(pcPages, 1);

    // Grids.
    auto* gridPage = new QWidget(pcPages);
    auto* gridLayout = new QVBoxLayout(gridPage);
    auto* gridGroup = new QGroupBox(QStringLiteral(" Таблицы "), gridPage);
    auto* gridGroupLayout = new QVBoxLayout(gridGroup);
    btnGridFont = new QPushButton(QStringLiteral("Шрифт колонок"), gridGroup);
    btnGridFont->setObjectName(QStringLiteral("btnGridFont"));
    pnlGridFont = NewSample(gridGroup, "pnlGridFont", QStringLiteral("Значение поля"));
    gridGroupLayout->addWidget(btnGridFont);
    gridGroupLayout->addWidget(pnlGridFont);
    gridLayout->addWidget(gridGroup);
    auto* findGroup = new QGroupBox(QStringLiteral(" Поиск по полю "), gridPage);
    findGroup->setObjectName(QStringLiteral("rgFindColumn"));
    auto* findLayout = new QVBoxLayout(findGroup);
    rbFindLast = new QRadioButton(QStringLiteral("Как прошлый раз"), findGroup);
    rbFindLast->setObjectName(QStringLiteral("rbFindLast"));
    rbFindSelected = new QRadioButton(QStringLiteral("Текщее поле"), findGroup);
    rbFindSelected->setObjectName(QStringLiteral("rbFindSelected"));
    rbFindFirst = new QRadioButton(QStringLiteral("Всегда первое поле"), findGroup);
    rbFindFirst->setObjectName(QStringLiteral("rbFindFirst"));
    findLayout->addWidget(rbFindLast);
    findLayout->addWidget(rbFindSelected);
    findLayout->addWidget(rbFindFirst);
    gridLayout->addWidget(findGroup);
    gridLayout->addStretch(1);
    pcPages->addTab(gridPage, QStringLiteral("Таблицы"));

    // Edit dialogs.
    auto* editPage = new QWidget(pcPages);
    auto* editLayout = new QVBoxLayout(editPage);
    auto* editGroup = new QGroupBox(QStringLiteral(" Окна редактирования "), editPage);
    auto* editGroupLayout = new QVBoxLayout(editGroup);
    btnEditFont = new QPushButton(QStringLiteral("Шрифт полей"), editGroup);
    btnEditFont->setObjectName(QStringLiteral("btnEditFont"));
    pnlEditFont = NewSample(editGroup, "pnlEditFont", QStringLiteral("Значение поля"));
    editGroupLayout->addWidget(btnEditFont);
    editGroupLayout->addWidget(pnlEditFont);
    chkFastChoose = NewCheck(editGroup, editGroupLayout, "chkFastChoose", QStringLiteral("Поиск с вводом в поле выбора"));
    editLayout->addWidget(editGroup);
    editLayout->addStretch(1);
    pcPages->addTab(editPage, QStringLiteral("Редактирование"));

    // Interface.
    auto* uiPage = new QWidget(pcPages);
    auto* uiLayout = new QVBoxLayout(uiPage);
    auto* windowsGroup = new QGroupBox(QStringLiteral(" Окна "), uiPage);
    auto* windowsLayout = new QVBoxLayout(windowsGroup);
    chkFastWork = NewCheck(windowsGroup, windowsLayout, "chkFastWork", QStringLiteral("Ускорить открытие окон"));
    chkShowButtonCaptions = NewCheck(windowsGroup, windowsLayout, "chkShowButtonCaptions", QStringLiteral("Подписывать кнопки"));
    chkShowEnvPanel = NewCheck(windowsGroup, windowsLayout, "chkShowEnvPanel", QStringLiteral("Отбражать панель сообщений"));
    chkWriteLogLocal = NewCheck(windowsGroup, windowsLayout, "chkWriteLogLocal", QStringLiteral("Записывать log-файлы локально"));
    chkCloseWindowOnCall =
        NewCheck(windowsGroup, windowsLayout, "chkCloseWindowOnCall", QStringLiteral("Закрывать окно при повторном вызове"));
    uiLayout->addWidget(windowsGroup);
    auto* quickGroup = new QGroupBox(QStringLiteral(" Панель быстрого запуска "), uiPage);
    auto* quickLayout = new QVBoxLayout(quickGroup);
    chkQuickPanelMode = NewCheck(quickGroup, quickLayout, "chkQuickPanelMode", QStringLiteral("Отбражать панель"));
    btnQuickPanel = new QPushButton(QStringLiteral("Настройка"), quickGroup);
    btnQuickPanel->setObjectName(QStringLiteral("btnQuickPanel"));
    quickLayout->addWidget(btnQuickPanel);
    uiLayout->addWidget(quickGroup);
    auto* menuGroup = new QGroupBox(QStringLiteral(" Главное меню "), uiPage);
    auto* menuLayout = new QVBoxLayout(menuGroup);
    btnMenuFont = new QPushButton(QStringLiteral("Шрифт"), menuGroup);
    btnMenuFont->setObjectName(QStringLiteral("btnMenuFont"));
    pnlMenuFont = NewSample(menuGroup, "pnlMenuFont", QStringLiteral("Пункты меню"));
    menuLayout->addWidget(btnMenuFont);
    menuLayout->addWidget(pnlMenuFont);
    uiLayout->addWidget(menuGroup);
    uiLayout->addStretch(1);
    pcPages->addTab(uiPage, QStringLiteral("Интерфейс"));

    pnlButtons = new TKvComPanel(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    layout->addWidget(pnlButtons);

    KvConnect(btnGridFont, &QPushButton::clicked, this, [this](auto&&...) { ChooseFont(pnlGridFont); });
    KvConnect(btnEditFont, &QPushButton::clicked, this, [this](auto&&...) { ChooseFont(pnlEditFont); });
    KvConnect(btnMenuFont, &QPushButton::clicked, this, [this](auto&&...) { ChooseFont(pnlMenuFont); });
    KvConnect(btnQuickPanel, &QPushButton::clicked, this, [this](auto&&...) { EditQuickPanel(); });
    KvConnect(chkQuickPanelMode, &QCheckBox::toggled, this, [this](bool on) { btnQuickPanel->setEnabled(on); });
    for (QLabel* sample : {pnlGridFont, pnlEditFont, pnlMenuFont})
        sample->installEventFilter(this);
    // The dialog takes the size of the page shown, not that of the tallest page: a short page
    // leaves no empty area under it.
    KvConnect(pcPages, &QTabWidget::currentChanged, this, [this](int) { FitToPage(); });
    FitToPage();
}

void TfrmUserProfile::FitToPage()
{
    // The tab widget asks for the room of its tallest page: it gets that of the page shown.
    int tallest = 0;
    for (int i = 0; i < pcPages->count(); ++i)
        tallest = std::max(tallest, pcPages->widget(i)->sizeHint().height());
    const int frame = pcPages->sizeHint().height() - tallest;
    pcPages->setFixedHeight(frame + pcPages->currentWidget()->sizeHint().height());
    adjustSize();
}

TfrmUserProfile::~TfrmUserProfile() = default;

void TfrmUserProfile::SetSampleFont(QLabel* ASample, const TFont& AFont)
{
    if (ASample == pnlGridFont)
        FGridFont = AFont;
    else if (ASample == pnlEditFont)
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
    SetSampleFont(pnlGridFont, AProfile->GridFont);
    SetSampleFont(pnlEditFont, AProfile->EditFont);
    SetSampleFont(pnlMenuFont, AProfile->MenuFont);
    rbFindLast->setChecked(AProfile->FindColumnType == fcLast);
    rbFindSelected->setChecked(AProfile->FindColumnType == fcSelected);
    rbFindFirst->setChecked(AProfile->FindColumnType == fcFirst);
    chkFastChoose->setChecked(AProfile->FastChoose);
    chkFastWork->setChecked(AProfile->FastWork);
    chkShowButtonCaptions->setChecked(AProfile->ShowButtonCaptions);
    chkShowEnvPanel->setChecked(AProfile->ShowEnvPanel);
    chkWriteLogLocal->setChecked(AProfile->WriteLoglocal);
    chkCloseWindowOnCall->setChecked(AProfile->CloseWindowOnCall);
    chkQuickPanelMode->setChecked(AProfile->QuickPanelMode);
    btnQuickPanel->setEnabled(AProfile->QuickPanelMode);
    FQuickPanelAccepted = false;
    FQuickPanelEditor.reset();
    if (QuickPanelEditorFactory() && AProfile->QuickPanel)
        FQuickPanelEditor = QuickPanelEditorFactory()(AProfile->QuickPanel, this);
    pcPages->setCurrentIndex(0);
}

void TfrmUserProfile::Apply(TKvUlvoUserProfile* AProfile)
{
    AProfile->GridFont = FGridFont;
    AProfile->EditFont = FEditFont;
    AProfile->MenuFont = FMenuFont;
    AProfile->FindColumnType = rbFindSelected->isChecked() ? fcSelected : rbFindFirst->isChecked() ? fcFirst : fcLast;
    AProfile->FastChoose = chkFastChoose->isChecked();
    AProfile->FastWork = chkFastWork->isChecked();
    AProfile->ShowButtonCaptions = chkShowButtonCaptions->isChecked();
    AProfile->ShowEnvPanel = chkShowEnvPanel->isChecked();
    AProfile->WriteLoglocal = chkWriteLogLocal->isChecked();
    AProfile->CloseWindowOnCall = chkCloseWindowOnCall->isChecked();
    AProfile->QuickPanelMode = chkQuickPanelMode->isChecked();
    if (FQuickPanelAccepted && FQuickPanelEditor)
        FQuickPanelEditor->Apply();
}

void TfrmUserProfile::ChooseFont(QLabel* ASample)
{
    TFont font = ASample == pnlGridFont ? FGridFont : ASample == pnlEditFont ? FEditFont : FMenuFont;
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
