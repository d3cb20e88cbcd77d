#pragma once
// The modal calendar that returns one day, optionally with a time of day.
#include "framework/text/FormatSettings.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QObject>
#include <QTime>

class QListWidget;
class QSpinBox;
class QTimeEdit;
class TKvComPanel;

// The month grid: Page Up/Down step months, Home/End step years.
class TCustomCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TCustomCalendar(QWidget* AParent = nullptr);

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;
};

class TfrmCalendar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalendar(QWidget* AParent = nullptr);

    // The title's text before the chosen date.
    QString FormCaption() const { return FFormCaption; }
    void SetFormCaption(const QString& AValue) { FFormCaption = AValue; }
    // The time field: open to editing when the date is chosen with its time; its value.
    void SetTimeEnabled(bool AValue);
    QTime Time() const;

    void SetDate(TDateTime AValue);
    TDateTime SelectedDate() const;
    void SyncControls();
    void GoToday();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void DateChanged();
    void YearChanged(int AYear);
    void MonthChosen(int ARow);
    struct TUi {
        TKvComPanel* ComPanel = nullptr;
        TCustomCalendar* Calendar = nullptr;
        QSpinBox* sedtYear = nullptr;
        QListWidget* lbxMonth = nullptr;
        QTimeEdit* dtpTime = nullptr;
    };
    TUi FUi;
    QString FFormCaption;
    bool FSyncing = false;
};

class TKvDateDialog : public QObject {
    Q_OBJECT
public:
    explicit TKvDateDialog(QObject* AOwner = nullptr);
    ~TKvDateDialog() override;

    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime AValue) { FDate = AValue; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    bool UseTime() const { return FUseTime; }
    void SetUseTime(bool AValue) { FUseTime = AValue; }
    TfrmCalendar* Form() const { return FForm; }

    bool Execute();

private:
    TDateTime FDate = 0;
    QString FCaption;
    bool FUseTime = false;
    TfrmCalendar* FForm = nullptr;
};
