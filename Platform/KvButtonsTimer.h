#pragma once
// TKvButtonsTimer: presses one configured button of a data window at a fixed interval (through
// the window's own button handler, with an action whose tag is the button's code as Sender).
// Its settings live in a section of the window's parameter file; TFormKvButtonsTimerConfig is
// the administrator's set-up dialog.
#include "framework/core/Component.h"
#include "framework/core/Events.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;
class TKvComPanel;
class TKvContainer;
class TKvIniFile;

class TKvButtonsTimer : public TComponent {
    Q_OBJECT
public:
    explicit TKvButtonsTimer(QObject* AOwner = nullptr);
    ~TKvButtonsTimer() override;

    // The window's command container whose commands the set-up dialog offers (cleared when
    // that container goes away).
    TKvContainer* KvComponent() const { return FKvComponent; }
    void SetKvComponent(TKvContainer* AValue) { FKvComponent = AValue; }
    // The window's button handler; unset: the timer never presses anything.
    TNotifyEvent ButtonProcedure;

    int Interval() const { return FInterval; }
    void SetInterval(int AValue);
    int TimerButton() const { return FTimerButton; }
    void SetTimerButton(int AValue);
    bool Active() const { return FActive; }
    void SetActive(bool AValue);
    // Presses are delivered only while set; the interval keeps running either way.
    bool EnabledRun() const { return FEnabled; }
    void SetEnabled(bool AValue);
    bool ChangedSettings() const { return FChangedSettings; }
    // The settings were read from a window file (LoadFromIni ran).
    bool Loaded() const { return FLoaded; }
    void SetChangedSettings(bool AValue) { FChangedSettings = AValue; }
    // The Sender of every press (its "Tag" property is TimerButton).
    QAction* Action() const { return FAction; }
    // The framework timer (running when active with a positive interval).
    QTimer* Timer() const { return FTimer; }

    // Keys "KVTIMER_INTERVAL", "KVTIMER_TIMERBUTTON", "KVTIMER_ACTIVE" of a section.
    void LoadFromFile(const QString& AFileName, const QString& ASectionName);
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASectionName);
    void SaveToFile(const QString& AFileName, const QString& ASectionName);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASectionName);

    // The set-up dialog; true when it closed with OK.
    bool EditComponent();
    // Calls AProc with Sender; without AProc an error box "Метод  не найден.".
    void RunProc(const TNotifyEvent& AProc, QObject* Sender);

    // One tick: the configured button through ButtonProcedure, unless the window is busy.
    void LaunchButtonProc();
    // A dialog stands over the window that owns the timer, or one of its records is being edited.
    bool WindowBusy() const;

private:
    void UpdateTimer();

    QPointer<TKvContainer> FKvComponent;
    QTimer* FTimer = nullptr;
    QAction* FAction = nullptr;
    int FInterval = 5000;
    int FTimerButton = -1;
    bool FActive = true;
    bool FEnabled = true;
    bool FChangedSettings = false;
    bool FLoaded = false;
};

class TFormKvButtonsTimerConfig : public QDialog {
    Q_OBJECT
public:
    TFormKvButtonsTimerConfig(QWidget* AParent, TKvButtonsTimer* ATimer);

    // The captions and codes of the container's commands, in order.
    void ExtractButtons();
    // The dialog's values into the timer.
    void Apply();
    const QList<int>& Codes() const { return FCodes; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FillFromTimer();

    // The dialog's widgets, as the constructor lays them out.
    struct TUi {
        QComboBox* cbButtons = nullptr;
        QLineEdit* edInterval = nullptr;
        QCheckBox* chbActive = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;
    QPointer<TKvButtonsTimer> FTimer;
    QList<int> FCodes;
};
