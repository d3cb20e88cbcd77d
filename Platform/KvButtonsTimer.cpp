#include "Platform/KvButtonsTimer.h"

#include "data/KvMetaSource.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Published.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

namespace {
const char* const kTag = "Tag";
const QString kInterval = QStringLiteral("KVTIMER_INTERVAL");
const QString kTimerButton = QStringLiteral("KVTIMER_TIMERBUTTON");
const QString kActive = QStringLiteral("KVTIMER_ACTIVE");

// A combo box that refills itself when it is opened empty.
class TRefillComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnEmptyPopup;
    void showPopup() override
    {
        if (count() == 0 && OnEmptyPopup)
            OnEmptyPopup();
        QComboBox::showPopup();
    }
};
} // namespace

// The set-up dialog as the button editor's component commands call it.
static const bool kvPublishedTimer [[maybe_unused]] = [] {
    TPublished<void(QObject*)>::Register(&TKvButtonsTimer::staticMetaObject, QStringLiteral("EditComponent"),
                                         [](QObject* obj, QObject*) { static_cast<TKvButtonsTimer*>(obj)->EditComponent(); });
    return true;
}();

TKvButtonsTimer::TKvButtonsTimer(QObject* AOwner)
    : TComponent(AOwner)
{
    FTimer = new QTimer(this);
    FTimer->setInterval(FInterval);
    KvConnect(FTimer, &QTimer::timeout, this, [this](auto&&...) { LaunchButtonProc(); });
    FAction = new QAction(this);
    FAction->setProperty(kTag, FTimerButton);
    UpdateTimer();
}

TKvButtonsTimer::~TKvButtonsTimer()
{
    FTimer->stop();
}

void TKvButtonsTimer::UpdateTimer()
{
    // A zero interval means "not yet configured" here, never a tick at every pass of the loop.
    if (FActive && FInterval > 0) {
        if (!FTimer->isActive())
            FTimer->start();
    } else {
        FTimer->stop();
    }
}

void TKvButtonsTimer::SetInterval(int AValue)
{
    if (AValue == FInterval)
        return;
    FTimer->stop();
    FTimer->setInterval(qMax(0, AValue));
    FInterval = AValue;
    UpdateTimer();
    FChangedSettings = true;
}

void TKvButtonsTimer::SetTimerButton(int AValue)
{
    if (AValue == FTimerButton)
        return;
    FTimerButton = AValue;
    FAction->setProperty(kTag, AValue);
    FChangedSettings = true;
}

void TKvButtonsTimer::SetActive(bool AValue)
{
    if (AValue == FActive)
        return;
    FActive = AValue;
    UpdateTimer();
    FChangedSettings = true;
}

void TKvButtonsTimer::SetEnabled(bool AValue)
{
    FEnabled = AValue;
}

bool TKvButtonsTimer::WindowBusy() const
{
    auto* window = qobject_cast<QWidget*>(parent());
    if (!window)
        return false;
    // A card, a question or any other dialog stands over the window (a window shown for a pick
    // is inside its own dialog and goes on).
    if (QWidget* modal = QApplication::activeModalWidget())
        if (modal != window && !modal->isAncestorOf(window))
            return true;
    // A record of the window is being typed (in a card or in the grid itself).
    for (const TKvMetaSource* meta : window->findChildren<TKvMetaSource*>())
        for (const TDataSet* ds : {meta->DataSet(), meta->EditDataSet()})
            if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
                return true;
    return false;
}

void TKvButtonsTimer::LaunchButtonProc()
{
    if (!FEnabled || FTimerButton == -1 || !ButtonProcedure)
        return;
    // A press now would run under the user's hands and could refresh or move the record being
    // typed: the tick is let go, the next one comes after the interval.
    if (WindowBusy())
        return;
    // A long press must not let ticks pile up behind it.
    const bool running = FTimer->isActive();
    FTimer->stop();
    QPointer<TKvButtonsTimer> self(this);
    try {
        ButtonProcedure(FAction);
    } catch (...) {
        if (self && running)
            UpdateTimer();
        throw;
    }
    if (self && running)
        UpdateTimer();
}

void TKvButtonsTimer::LoadFromFile(const QString& AFileName, const QString& ASectionName)
{
    if (AFileName.isEmpty() || !QFile::exists(AFileName))
        return;
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASectionName);
}

void TKvButtonsTimer::LoadFromIni(TKvIniFile* AIniFile, const QString& ASectionName)
{
    if (!AIniFile)
        return;
    bool ok = false;
    int interval = AIniFile->ReadString(ASectionName, kInterval, QStringLiteral("5000")).trimmed().toInt(&ok);
    SetInterval(ok ? interval : 5000);
    int button = AIniFile->ReadString(ASectionName, kTimerButton, QStringLiteral("-1")).trimmed().toInt(&ok);
    SetTimerButton(ok ? button : -1);
    SetActive(AIniFile->ReadString(ASectionName, kActive, QStringLiteral("true")).trimmed() == QLatin1String("true"));
    FChangedSettings = false;
    FLoaded = true;
}

void TKvButtonsTimer::SaveToFile(const QString& AFileName, const QString& ASectionName)
{
    if (AFileName.isEmpty())
        return;
    if (QFile::exists(AFileName))
        QFile::setPermissions(AFileName, QFile::permissions(AFileName) | QFileDevice::WriteOwner);
    TKvIniFile ini(AFileName);
    SaveToIni(&ini, ASectionName);
    ini.UpdateFile();
}

void TKvButtonsTimer::SaveToIni(TKvIniFile* AIniFile, const QString& ASectionName)
{
    if (!AIniFile)
        return;
    AIniFile->EraseSection(ASectionName);
    AIniFile->WriteString(ASectionName, kInterval, QString::number(FInterval));
    AIniFile->WriteString(ASectionName, kTimerButton, QString::number(FTimerButton));
    AIniFile->WriteString(ASectionName, kActive, FActive ? QStringLiteral("true") : QStringLiteral("false"));
}

bool TKvButtonsTimer::EditComponent()
{
    TFormKvButtonsTimerConfig form(nullptr, this);
    return Dialogs().ExecModal(&form) == mrOk;
}

void TKvButtonsTimer::RunProc(const TNotifyEvent& AProc, QObject* Sender)
{
    if (AProc)
        AProc(Sender);
    else
        Dialogs().MessageBox(QString(), QStringLiteral("Метод  не найден."), mbOK, mtError);
}

// ---- The set-up dialog ----

TFormKvButtonsTimerConfig::TFormKvButtonsTimerConfig(QWidget* AParent, TKvButtonsTimer* ATimer)
    : QDialog(AParent)
    , FTimer(ATimer)
{
    setObjectName(QStringLiteral("FormKvButtonsTimerConfig"));
    setWindowTitle(QStringLiteral("Настройка таймера"));
    setFixedSize(280, 170);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Функция"), this));
    auto* combo = new TRefillComboBox(this);
    combo->OnEmptyPopup = [this] { ExtractButtons(); };
    FUi.cbButtons = combo;
    FUi.cbButtons->setObjectName(QStringLiteral("cbButtons"));
    layout->addWidget(FUi.cbButtons);
    layout->addWidget(new QLabel(QStringLiteral("Интервал (сек.)"), this));
    FUi.edInterval = new QLineEdit(this);
    FUi.edInterval->setObjectName(QStringLiteral("edInterval"));
    FUi.edInterval->installEventFilter(this);
    layout->addWidget(FUi.edInterval);
    FUi.chbActive = new QCheckBox(QStringLiteral("Вкл/выкл таймер"), this);
    FUi.chbActive->setObjectName(QStringLiteral("chbActive"));
    layout->addWidget(FUi.chbActive);
    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    FUi.KvComPanel1->OnOkClick = [this](QObject*) {
        Apply();
        done(mrOk);
    };
    layout->addWidget(FUi.KvComPanel1);
    FillFromTimer();
}

void TFormKvButtonsTimerConfig::ExtractButtons()
{
    FUi.cbButtons->clear();
    FCodes.clear();
    TKvContainer* container = FTimer ? FTimer->KvComponent() : nullptr;
    if (!container)
        return;
    for (int i = 0; i < container->Bill.Count(); ++i) {
        const TKvBillItem* item = container->Bill.Items(i);
        FUi.cbButtons->addItem(item->Caption);
        FCodes.append(item->CodeButton);
    }
}

void TFormKvButtonsTimerConfig::FillFromTimer()
{
    if (!FTimer)
        return;
    ExtractButtons();
    FUi.cbButtons->setCurrentIndex(FCodes.indexOf(FTimer->TimerButton()));
    FUi.edInterval->setText(QString::number(qRound(FTimer->Interval() / 1000.0)));
    FUi.chbActive->setChecked(FTimer->Active());
}

void TFormKvButtonsTimerConfig::Apply()
{
    if (!FTimer)
        return;
    const QString text = FUi.edInterval->text().trimmed();
    if (!text.isEmpty()) {
        bool ok = false;
        const int seconds = text.toInt(&ok);
        FTimer->SetInterval((ok && seconds >= 0 && seconds <= INT_MAX / 1000 ? seconds : 5) * 1000);
    }
    const int index = FUi.cbButtons->currentIndex();
    if (index >= 0 && index < FCodes.size())
        FTimer->SetTimerButton(FCodes.at(index));
    FTimer->SetActive(FUi.chbActive->isChecked());
}

bool TFormKvButtonsTimerConfig::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FUi.edInterval && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Backspace)
            return true;
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !(text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
            return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
