#include "foundation/controls/KvDateDlg.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvControlTypes.h"

#include <QDate>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimeEdit>

TCustomCalendar::TCustomCalendar(QWidget* AParent) : QCalendarWidget(AParent)
{
    // The names of the days and months are Russian whatever the desktop's language.
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(true);
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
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
    FUi.sedtYear = new QSpinBox(this);
    FUi.sedtYear->setObjectName(QStringLiteral("sedtYear"));
    FUi.sedtYear->setRange(1, 9999);
    FUi.lbxMonth = new QListWidget(this);
    FUi.lbxMonth->setObjectName(QStringLiteral("lbxMonth"));
    FUi.lbxMonth->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int names = 0;
    for (const char* m : MonthItems) {
        FUi.lbxMonth->addItem(QString::fromUtf8(m));
        names = qMax(names, FUi.lbxMonth->fontMetrics().horizontalAdvance(QString::fromUtf8(m)));
    }
    // The month list (and the year edit above it) is 100 pixels wide, or as wide as the longest
    // month's name with the list's scroll bar needs in the desktop's font, which is wider than the
    // one the layout was drawn for: a name is never cut and the list never scrolls sideways.
    const int listWidth =
        qMax(100, names + 2 * FUi.lbxMonth->frameWidth() + 8 +
                      FUi.lbxMonth->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FUi.lbxMonth));
    FUi.sedtYear->setGeometry(10, 10, listWidth, FUi.sedtYear->sizeHint().height());
    // As high as the layout gives it, or as all twelve months need in the desktop's font: every
    // month shows without scrolling. The time picker keeps its place under the list.
    const int monthsHeight = 12 * FUi.lbxMonth->sizeHintForRow(0) + 2 * FUi.lbxMonth->frameWidth();
    const int listHeight = qMax(186 - FUi.sedtYear->height(), monthsHeight);
    FUi.lbxMonth->setGeometry(10, FUi.sedtYear->geometry().bottom() + 1 + 10, listWidth, listHeight);
    FUi.dtpTime = new QTimeEdit(this);
    FUi.dtpTime->setObjectName(QStringLiteral("dtpTime"));
    FUi.dtpTime->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    const int th = FUi.dtpTime->sizeHint().height();
    const int timeBottom = 236 + qMax(0, listHeight - (186 - FUi.sedtYear->height()));
    FUi.dtpTime->setGeometry(10, timeBottom - th, listWidth, th);
    FUi.Calendar = new TCustomCalendar(this);
    FUi.Calendar->setObjectName(QStringLiteral("Calendar"));
    FUi.Calendar->setGeometry(FUi.sedtYear->geometry().right() + 1 + 10, 10, 226, 226);
    FUi.ComPanel = new TKvComPanel(this);
    FUi.ComPanel->SetAllCaption(QStringLiteral("&Сегодня"));
    FUi.ComPanel->SetShowBtnAll(true);
    FUi.ComPanel->OnAllClick = [this](QObject*) { GoToday(); };
    const int clientWidth = FUi.Calendar->geometry().right() + 1 + 10;
    // The lower of the two bottoms: the button panel starts below the calendar's last week.
    const int bottom = qMax(FUi.Calendar->geometry().bottom(), FUi.dtpTime->geometry().bottom()) + 1;
    const int clientHeight = bottom + FUi.ComPanel->height() + 10;
    setFixedSize(clientWidth, clientHeight);
    FUi.ComPanel->setGeometry(0, clientHeight - FUi.ComPanel->height(), clientWidth, FUi.ComPanel->height());

    connect(FUi.Calendar, &QCalendarWidget::selectionChanged, this, [this]() { DateChanged(); });
    connect(FUi.Calendar, &QCalendarWidget::activated, this, [this]() { done(mrOk); });
    connect(FUi.sedtYear, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int y) { YearChanged(y); });
    connect(FUi.lbxMonth, &QListWidget::currentRowChanged, this, [this](int r) { MonthChosen(r); });
}

void TfrmCalendar::SetDate(TDateTime AValue)
{
    QDateTime dt = DateTimeToQDateTime(AValue);
    // A date the calendar cannot show (none, or beyond the years 1 to 9999) starts it at today:
    // the calendar would otherwise stand on its first day, the Julian day 1.
    if (!dt.date().isValid() || dt.date() < FUi.Calendar->minimumDate() || dt.date() > FUi.Calendar->maximumDate())
        dt = DateTimeToQDateTime(Now());
    FUi.Calendar->setSelectedDate(dt.date());
    FUi.dtpTime->setTime(dt.time());
    SyncControls();
}

TDateTime TfrmCalendar::SelectedDate() const
{
    return QDateToDateTime(FUi.Calendar->selectedDate());
}

void TfrmCalendar::SyncControls()
{
    FSyncing = true;
    const QDate d = FUi.Calendar->selectedDate();
    FUi.sedtYear->setValue(d.year());
    FUi.lbxMonth->setCurrentRow(d.month() - 1);
    FUi.Calendar->setCurrentPage(d.year(), d.month());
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
    const QDate d = FUi.Calendar->selectedDate();
    const int day = qMin(d.day(), QDate(AYear, d.month(), 1).daysInMonth());
    FUi.Calendar->setSelectedDate(QDate(AYear, d.month(), day));
}

void TfrmCalendar::MonthChosen(int ARow)
{
    if (FSyncing || ARow < 0)
        return;
    const QDate d = FUi.Calendar->selectedDate();
    const int day = qMin(d.day(), QDate(d.year(), ARow + 1, 1).daysInMonth());
    FUi.Calendar->setSelectedDate(QDate(d.year(), ARow + 1, day));
}

void TfrmCalendar::SetTimeEnabled(bool AValue)
{
    FUi.dtpTime->setEnabled(AValue);
}

QTime TfrmCalendar::Time() const
{
    return FUi.dtpTime->time();
}

void TfrmCalendar::GoToday()
{
    FUi.Calendar->setSelectedDate(DateTimeToQDateTime(Date()).date());
    SyncControls();
}

void TfrmCalendar::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    SyncControls();
    FUi.Calendar->setFocus();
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
    FForm->SetTimeEnabled(FUseTime);
    FForm->SetFormCaption(FCaption);
    FForm->SetDate(FDate == 0 ? Now() : FDate);
    FForm->setWindowTitle(FCaption + QStringLiteral(" - ") + DateToStr(FForm->SelectedDate()));
    if (Dialogs().ExecModal(FForm) != mrOk)
        return false;
    TDateTime result = FForm->SelectedDate();
    if (FUseTime) {
        const QTime t = FForm->Time();
        result += EncodeTime(t.hour(), t.minute(), t.second(), 0);
    }
    FDate = result;
    return true;
}
