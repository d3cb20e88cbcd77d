#include "foundation/controls/KvDateDlg.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvControlTypes.h"

#include <QDate>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>

TCustomCalendar::TCustomCalendar(QWidget* AParent) : QCalendarWidget(AParent)
{
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(true);
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    if (auto* view = findChild<QTableView*>())
        view->installEventFilter(this);
    installEventFilter(this);
}

bool TCustomCalendar::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        QDate d = selectedDate();
        switch (key->key()) {
        case Qt::Key_PageUp: d = d.addMonths(-1); break;
        case Qt::Key_PageDown: d = d.addMonths(1); break;
        case Qt::Key_Home: d = d.addYears(-1); break;
        case Qt::Key_End: d = d.addYears(1); break;
        default: return QCalendarWidget::eventFilter(AObject, AEvent);
        }
        setSelectedDate(d);
        return true;
    }
    return QCalendarWidget::eventFilter(AObject, AEvent);
}

namespace {
const char* const MonthItems[12] = {"01. Январь", "02. Февраль", "03. Март", "04. Апрель", "05. Май", "06. Июнь",
                                    "07. Июль", "08. Август", "09. Сентябрь", "10. Октябрь", "11. Ноябрь",
                                    "12. Декабрь"};
}

TfrmCalendar::TfrmCalendar(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmCalendar"));
    sedtYear = new QSpinBox(this);
    sedtYear->setObjectName(QStringLiteral("sedtYear"));
    sedtYear->setRange(1, 9999);
    sedtYear->setGeometry(10, 10, 100, sedtYear->sizeHint().height());
    lbxMonth = new QListWidget(this);
    lbxMonth->setObjectName(QStringLiteral("lbxMonth"));
    for (const char* m : MonthItems)
        lbxMonth->addItem(QString::fromUtf8(m));
    lbxMonth->setGeometry(10, sedtYear->geometry().bottom() + 1 + 10, 100, 186 - sedtYear->height());
    dtpTime = new QTimeEdit(this);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    const int th = dtpTime->sizeHint().height();
    dtpTime->setGeometry(10, 236 - th, 100, th);
    Calendar = new TCustomCalendar(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setGeometry(sedtYear->geometry().right() + 1 + 10, 10, 226, 226);
    ComPanel = new TKvComPanel(this);
    ComPanel->btnAll->setText(QStringLiteral("&Сегодня"));
    ComPanel->SetShowBtnAll(true);
    ComPanel->OnAllClick = [this](QObject*) { GoToday(); };
    const int clientWidth = Calendar->geometry().right() + 1 + 10;
    const int bottom = qMin(Calendar->geometry().bottom(), lbxMonth->geometry().bottom()) + 1;
    const int clientHeight = bottom + ComPanel->height() + 10;
    setFixedSize(clientWidth, clientHeight);
    ComPanel->setGeometry(0, clientHeight - ComPanel->height(), clientWidth, ComPanel->height());

    connect(Calendar, &QCalendarWidget::selectionChanged, this, [this]() { DateChanged(); });
    connect(Calendar, &QCalendarWidget::activated, this, [this]() { done(mrOk); });
    connect(sedtYear, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int y) { YearChanged(y); });
    connect(lbxMonth, &QListWidget::currentRowChanged, this, [this](int r) { MonthChosen(r); });
}

void TfrmCalendar::SetDate(TDateTime AValue)
{
    const QDateTime dt = DateTimeToQDateTime(AValue);
    Calendar->setSelectedDate(dt.date());
    dtpTime->setTime(dt.time());
    SyncControls();
}

TDateTime TfrmCalendar::SelectedDate() const
{
    return QDateToDateTime(Calendar->selectedDate());
}

void TfrmCalendar::SyncControls()
{
    FSyncing = true;
    const QDate d = Calendar->selectedDate();
    sedtYear->setValue(d.year());
    lbxMonth->setCurrentRow(d.month() - 1);
    Calendar->setCurrentPage(d.year(), d.month());
    FSyncing = false;
}

void TfrmCalendar::DateChanged()
{
    setWindowTitle(FFormCaption + QStringLiteral(" - ") + DateToStr(SelectedDate()));
    SyncControls();
}

void TfrmCalendar::YearChanged(int AYear)
{
    if (FSyncing)
        return;
    const QDate d = Calendar->selectedDate();
    const int day = qMin(d.day(), QDate(AYear, d.month(), 1).daysInMonth());
    Calendar->setSelectedDate(QDate(AYear, d.month(), day));
}

void TfrmCalendar::MonthChosen(int ARow)
{
    if (FSyncing || ARow < 0)
        return;
    const QDate d = Calendar->selectedDate();
    const int day = qMin(d.day(), QDate(d.year(), ARow + 1, 1).daysInMonth());
    Calendar->setSelectedDate(QDate(d.year(), ARow + 1, day));
}

void TfrmCalendar::GoToday()
{
    Calendar->setSelectedDate(DateTimeToQDateTime(Date()).date());
    SyncControls();
}

void TfrmCalendar::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    SyncControls();
    Calendar->setFocus();
}

TKvDateDialog::TKvDateDialog(QObject* AOwner) : QObject(AOwner), FCaption(QStringLiteral("Выбор даты"))
{
    FForm = new TfrmCalendar();
}

TKvDateDialog::~TKvDateDialog()
{
    delete FForm;
}

bool TKvDateDialog::Execute()
{
    FForm->dtpTime->setEnabled(FUseTime);
    FForm->FFormCaption = FCaption;
    FForm->SetDate(FDate == 0 ? Now() : FDate);
    FForm->setWindowTitle(FCaption + QStringLiteral(" - ") + DateToStr(FForm->SelectedDate()));
    if (Dialogs().ExecModal(FForm) != mrOk)
        return false;
    TDateTime result = FForm->SelectedDate();
    if (FUseTime) {
        const QTime t = FForm->dtpTime->time();
        result += EncodeTime(t.hour(), t.minute(), t.second(), 0);
    }
    FDate = result;
    return true;
}
