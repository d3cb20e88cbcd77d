// The working period: presets for a fixed clock, the settings section, the period form and the
// calendar form.
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvDateDlg.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvRangeDlg.h"
#include "foundation/controls/KvRangeDlgEdit.h"
#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QCalendarWidget>
#include <QTableView>
#include "foundation/controls/KvComPanel.h"
#include <QComboBox>
#include <QTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
TDateTime At(int y, int m, int d, int h = 0, int min = 0)
{
    return EncodeDate(y, m, d) + EncodeTime(h, min, 0, 0);
}
} // namespace

class TestKvRangeDlg : public QObject {
    Q_OBJECT
private slots:
    void presets_data();
    void presets();
    void relativePresetsFollowTheClock();
    void keyWordsRoundTrip_data();
    void keyWordsRoundTrip();
    void relativePresetLoadsForTheCurrentMonth();
    void storedDatesKeptWhenNotRecalculated_data();
    void storedDatesKeptWhenNotRecalculated();
    void unknownWordsLeaveTheChoice();
    void defaultsWhenKeysAreMissing();
    void saveWithoutFileNameWritesNothing();
    void formMovesDatesToAnotherYear();
    void formEnablesByRangeType();
    void formOpensOnItsRangeType_data();
    void formOpensOnItsRangeType();
    void formShowsItsWholeCaptions();
    void formRecalculatesAndApplies();
    void formRefusesBadDate();
    void calendarKeysAndLists();
    void dateDialogExecute();
    void dateFieldOpensTheCalendar_data();
    void dateFieldOpensTheCalendar();
    void monthListShowsWholeNames();
    void calendarShowsEveryWeekInRussian();
    void rangeDialogExecute();
};

void TestKvRangeDlg::presets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("caption");
    QTest::newRow("January") << 0 << 2023 << "01.01.2023" << "31.01.2023" << "Январь";
    QTest::newRow("February leap") << 1 << 2024 << "01.02.2024" << "29.02.2024" << "Февраль";
    QTest::newRow("February") << 1 << 2023 << "01.02.2023" << "28.02.2023" << "Февраль";
    QTest::newRow("February 1900") << 1 << 1900 << "01.02.1900" << "28.02.1900" << "Февраль";
    QTest::newRow("February 2000") << 1 << 2000 << "01.02.2000" << "29.02.2000" << "Февраль";
    QTest::newRow("April") << 3 << 2023 << "01.04.2023" << "30.04.2023" << "Апрель";
    QTest::newRow("December") << 11 << 2023 << "01.12.2023" << "31.12.2023" << "Декабрь";
    QTest::newRow("Quarter 1 leap") << 12 << 2024 << "01.01.2024" << "31.03.2024" << "1 квартал";
    QTest::newRow("Quarter 2") << 13 << 2023 << "01.04.2023" << "30.06.2023" << "2 квартал";
    QTest::newRow("Quarter 3") << 14 << 2023 << "01.07.2023" << "30.09.2023" << "3 квартал";
    QTest::newRow("Quarter 4") << 15 << 2023 << "01.10.2023" << "31.12.2023" << "4 квартал";
    QTest::newRow("Half 1") << 16 << 2023 << "01.01.2023" << "30.06.2023" << "1 полугодие";
    QTest::newRow("Half 2") << 17 << 2023 << "01.07.2023" << "31.12.2023" << "2 полугодие";
    QTest::newRow("Whole year") << 18 << 2023 << "01.01.2023" << "31.12.2023" << "Весь год";
    // The clock stands at 29.02.2024 10:30.
    QTest::newRow("Today") << 19 << 2024 << "29.02.2024" << "29.02.2024" << "Сегодня";
    QTest::newRow("Today in a year without 29 February") << 19 << 2023 << "28.02.2023" << "28.02.2023" << "Сегодня";
    QTest::newRow("This month in 2023") << 20 << 2023 << "01.02.2023" << "28.02.2023" << "Текущий месяц";
    QTest::newRow("This year") << 21 << 2022 << "01.01.2022" << "31.12.2022" << "Текущий год";
    QTest::newRow("current year by 0") << 18 << 0 << "01.01.2024" << "31.12.2024" << "Весь год";
}

void TestKvRangeDlg::presets()
{
    QFETCH(int, index);
    QFETCH(int, year);
    TManualClock clock(At(2024, 2, 29, 10, 30));
    const TRangeRec r = TKvRangeDialog::PresetRange(index, year);
    QTEST(DateToStr(r.DateBegin), "begin");
    QTEST(DateToStr(r.DateEnd), "end");
    QTEST(r.Caption, "caption");
}

void TestKvRangeDlg::relativePresetsFollowTheClock()
{
    TManualClock clock(At(2024, 3, 2, 10, 30));
    const struct {
        int index;
        const char* begin;
    } rows[] = {{22, "28.02.2024"}, {23, "21.02.2024"}, {24, "17.02.2024"}, {25, "01.02.2024"}};
    for (const auto& row : rows) {
        const TRangeRec r = TKvRangeDialog::PresetRange(row.index, 2020);
        QCOMPARE(DateToStr(r.DateBegin), QString::fromLatin1(row.begin));
        QCOMPARE(r.DateEnd, Now());
    }
    TKvRangeDialog range;
    range.SetIndexItem(TIndexItemSet::Last_3_days);
    range.RecalcDates();
    QCOMPARE(range.RangeStr(), QStringLiteral("Диапазон дат с 28.02.2024 по 02.03.2024"));
    QCOMPARE(range.Year(), 2024);
}

void TestKvRangeDlg::keyWordsRoundTrip_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < TKvRangeDialog::PresetCount; ++i)
        QTest::newRow(qPrintable(TKvRangeDialog::PresetKeyWord(i))) << i;
}

void TestKvRangeDlg::keyWordsRoundTrip()
{
    QFETCH(int, index);
    TManualClock clock(At(2024, 2, 29, 10, 30));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("platform.ini"));
    TKvRangeDialog saved;
    saved.SetRangeType(TRangeTypeSet::Any);
    saved.SetIndexItem(TIndexItemSet(index));
    saved.SetYear(2021);
    saved.SetDateBegin(QStringLiteral("03.04.2021"));
    saved.SetDateEnd(QStringLiteral("05.06.2021"));
    saved.SaveToFile(file, QStringLiteral("RANGE_DLG_7"));
    {
        TKvIniFile ini(file);
        QCOMPARE(ini.ReadString(QStringLiteral("RANGE_DLG_7"), QStringLiteral("ITEMINDEX_VALUE"), QString()),
                 TKvRangeDialog::PresetKeyWord(index));
        QCOMPARE(ini.ReadString(QStringLiteral("RANGE_DLG_7"), QStringLiteral("RANGETYPE"), QString()),
                 QStringLiteral("ANY"));
    }
    TKvRangeDialog loaded;
    loaded.LoadFromFile(file, QStringLiteral("RANGE_DLG_7"));
    QCOMPARE(int(loaded.IndexItem()), index);
    QCOMPARE(loaded.RangeType(), TRangeTypeSet::Any);
    QCOMPARE(loaded.Year(), 2021);
    QCOMPARE(loaded.DateBegin(), QStringLiteral("03.04.2021"));
    QCOMPARE(loaded.DateEnd(), QStringLiteral("05.06.2021"));
}

void TestKvRangeDlg::relativePresetLoadsForTheCurrentMonth()
{
    TManualClock clock(At(2024, 1, 15, 10, 30));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("platform.ini"));
    TKvRangeDialog saved;
    saved.SetIndexItem(TIndexItemSet::ThisMonth);
    saved.RecalcDates();
    QCOMPARE(saved.DateBegin(), QStringLiteral("01.01.2024"));
    saved.SaveToFile(file, QStringLiteral("R"));

    clock.SetNow(At(2025, 2, 10, 9, 0));
    TKvRangeDialog loaded;
    loaded.LoadFromFile(file, QStringLiteral("R"));
    QCOMPARE(loaded.IndexItem(), TIndexItemSet::ThisMonth);
    QCOMPARE(loaded.DateBegin(), QStringLiteral("01.02.2025"));
    QCOMPARE(loaded.DateEnd(), QStringLiteral("28.02.2025"));
    QCOMPARE(loaded.Year(), 2025);
}

void TestKvRangeDlg::storedDatesKeptWhenNotRecalculated_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("autoRange");
    QTest::addColumn<QString>("rangeType");
    QTest::newRow("fixed preset") << int(TIndexItemSet::Quarter_2) << true << "DEFAULT";
    QTest::newRow("AutoRange off") << int(TIndexItemSet::ThisMonth) << false << "DEFAULT";
    QTest::newRow("any two dates") << int(TIndexItemSet::ThisMonth) << true << "ANY";
}

void TestKvRangeDlg::storedDatesKeptWhenNotRecalculated()
{
    QFETCH(int, index);
    QFETCH(bool, autoRange);
    QFETCH(QString, rangeType);
    TManualClock clock(At(2025, 2, 10, 9, 0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.ini"));
    {
        TKvIniFile ini(file);
        ini.WriteString("R", "DATEBEGIN", "01.04.2023");
        ini.WriteString("R", "DATEEND", "30.06.2023");
        ini.WriteInteger("R", "YEAR", 2023);
        ini.WriteString("R", "RANGETYPE", rangeType);
        ini.WriteString("R", "ITEMINDEX_VALUE", TKvRangeDialog::PresetKeyWord(index));
    }
    TKvRangeDialog range;
    range.SetAutoRange(autoRange);
    range.LoadFromFile(file, "R");
    QCOMPARE(range.DateBegin(), QStringLiteral("01.04.2023"));
    QCOMPARE(range.DateEnd(), QStringLiteral("30.06.2023"));
    QCOMPARE(range.Year(), 2023);
}

void TestKvRangeDlg::unknownWordsLeaveTheChoice()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.ini"));
    {
        TKvIniFile ini(file);
        ini.WriteString("R", "RANGETYPE", "any");
        ini.WriteString("R", "ITEMINDEX_VALUE", "last_3_days");
    }
    TKvRangeDialog range;
    range.SetRangeType(TRangeTypeSet::Default);
    range.SetIndexItem(TIndexItemSet::Quarter_3);
    range.LoadFromFile(file, "R");
    QCOMPARE(range.RangeType(), TRangeTypeSet::Default);
    QCOMPARE(range.IndexItem(), TIndexItemSet::Quarter_3);
}

void TestKvRangeDlg::defaultsWhenKeysAreMissing()
{
    TManualClock clock(At(2024, 2, 29, 10, 30));
    TKvRangeDialog range;
    QCOMPARE(range.Caption(), QStringLiteral("Рабочий период"));
    QCOMPARE(range.Year(), 2024);
    QVERIFY(range.AutoRange());
    QCOMPARE(range.IndexItem(), TIndexItemSet::January);
    QCOMPARE(range.RangeList.size(), TKvRangeDialog::PresetCount);
    QTemporaryDir dir;
    range.LoadFromFile(dir.filePath(QStringLiteral("missing.ini")), "R");
    QCOMPARE(range.DateBegin(), QStringLiteral("29.02.2024"));
    QCOMPARE(range.DateEnd(), QStringLiteral("29.02.2024"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.ini"))));
}

void TestKvRangeDlg::saveWithoutFileNameWritesNothing()
{
    QTemporaryDir dir;
    TKvRangeDialog range;
    range.SaveToFile(dir.path() + QStringLiteral("/"), "R");
    range.SaveToFile(QString(), "R");
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestKvRangeDlg::formMovesDatesToAnotherYear()
{
    TManualClock clock(At(2024, 2, 29, 10, 30));
    TKvRangeDialog range;
    range.SetIndexItem(TIndexItemSet::February);
    range.SetYear(2024);
    TfrmRangeDialog form;
    form.PrepareFrom(&range);
    QCOMPARE(KvChild<TKvComboEdit>(&form, "cbeDateEnd")->Text(), QStringLiteral("29.02.2024"));
    KvChild<QSpinBox>(&form, "sedtYear")->setValue(2023);
    QCOMPARE(KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Text(), QStringLiteral("01.02.2023"));
    QCOMPARE(KvChild<TKvComboEdit>(&form, "cbeDateEnd")->Text(), QStringLiteral("28.02.2023"));
    // A relative preset switches to the whole year, the dates stay as moved.
    KvChild<QComboBox>(&form, "cbxPeriod")->setCurrentIndex(int(TIndexItemSet::Last_10_days));
    KvChild<QSpinBox>(&form, "sedtYear")->setValue(2022);
    QCOMPARE(KvChild<QComboBox>(&form, "cbxPeriod")->currentIndex(), int(TIndexItemSet::WholeYear));
    QCOMPARE(KvChild<TKvComboEdit>(&form, "cbeDateEnd")->Text(), QStringLiteral("28.02.2022"));
}

void TestKvRangeDlg::formOpensOnItsRangeType_data()
{
    QTest::addColumn<bool>("preset");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("shownBegin");
    QTest::addColumn<QString>("shownEnd");
    QTest::newRow("a preset kept with other dates") << true << int(TIndexItemSet::January) << "01.12.2025"
                                                    << "31.12.2025" << "01.01.2025" << "31.01.2025";
    QTest::newRow("a preset with its own dates") << true << int(TIndexItemSet::February) << "01.02.2025"
                                                 << "28.02.2025" << "01.02.2025" << "28.02.2025";
    QTest::newRow("any dates") << false << int(TIndexItemSet::January) << "05.12.2025" << "20.12.2025"
                               << "05.12.2025" << "20.12.2025";
}

// The form checks the kept type's radio button and recomputes: a preset shows its own dates for
// the year, free dates stay as they were; OK without a change keeps the type.
void TestKvRangeDlg::formOpensOnItsRangeType()
{
    QFETCH(bool, preset);
    QFETCH(int, index);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    TManualClock clock(At(2026, 5, 10, 9, 0));
    TKvRangeDialog range;
    range.SetYear(2025);
    range.SetRangeType(preset ? TRangeTypeSet::Default : TRangeTypeSet::Any);
    range.SetIndexItem(TIndexItemSet(index));
    range.SetDateBegin(begin);
    range.SetDateEnd(end);
    TfrmRangeDialog form;
    form.PrepareFrom(&range);
    QTEST(KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Text(), "shownBegin");
    QTEST(KvChild<TKvComboEdit>(&form, "cbeDateEnd")->Text(), "shownEnd");
    QCOMPARE(KvChild<QRadioButton>(&form, "rbDefault")->isChecked(), preset);
    QCOMPARE(KvChild<QRadioButton>(&form, "rbAny")->isChecked(), !preset);
    QCOMPARE(KvChild<QComboBox>(&form, "cbxPeriod")->currentIndex(), index);
    QCOMPARE(KvChild<QSpinBox>(&form, "sedtYear")->value(), 2025);
    form.ApplyTo(&range);
    QCOMPARE(range.RangeType(), preset ? TRangeTypeSet::Default : TRangeTypeSet::Any);
    QTEST(range.DateBegin(), "shownBegin");
    QTEST(range.DateEnd(), "shownEnd");
}

// "Отчетный" and "Произвольный" are shown whole, clear of the controls right of them.
void TestKvRangeDlg::formShowsItsWholeCaptions()
{
    TKvRangeDialog range;
    TfrmRangeDialog form;
    form.PrepareFrom(&range);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (QRadioButton* rb : {KvChild<QRadioButton>(&form, "rbDefault"), KvChild<QRadioButton>(&form, "rbAny")}) {
        QVERIFY2(rb->width() >= rb->sizeHint().width(), qPrintable(rb->text()));
        for (QWidget* w : std::initializer_list<QWidget*>{KvChild<QSpinBox>(&form, "sedtYear"), KvChild<TKvComboEdit>(&form, "cbeDateBegin")})
            QVERIFY2(rb->geometry().right() < w->x(), qPrintable(rb->text()));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{KvChild<QComboBox>(&form, "cbxPeriod"), KvChild<TKvComboEdit>(&form, "cbeDateEnd")})
        QVERIFY(w->geometry().right() < form.width());
}

void TestKvRangeDlg::formEnablesByRangeType()
{
    TKvRangeDialog range;
    range.SetRangeType(TRangeTypeSet::Any);
    range.SetDateBegin("01.05.2020");
    range.SetDateEnd("07.05.2020");
    TfrmRangeDialog form;
    form.PrepareFrom(&range);
    QVERIFY(KvChild<QRadioButton>(&form, "rbAny")->isChecked());
    QVERIFY(!KvChild<QSpinBox>(&form, "sedtYear")->isEnabled());
    QVERIFY(!KvChild<QComboBox>(&form, "cbxPeriod")->isEnabled());
    QVERIFY(KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Edit()->isEnabled());
    QCOMPARE(KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Text(), QStringLiteral("01.05.2020"));
    KvChild<QRadioButton>(&form, "rbDefault")->click();
    QVERIFY(KvChild<QSpinBox>(&form, "sedtYear")->isEnabled());
    QVERIFY(!KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Edit()->isEnabled());
}

void TestKvRangeDlg::formRecalculatesAndApplies()
{
    TManualClock clock(At(2024, 2, 29, 10, 30));
    TKvRangeDialog range;
    range.SetYear(2022);
    TfrmRangeDialog form;
    form.PrepareFrom(&range);
    QCOMPARE(KvChild<TKvComboEdit>(&form, "cbeDateEnd")->Text(), QStringLiteral("31.01.2022"));
    KvChild<QComboBox>(&form, "cbxPeriod")->setCurrentIndex(int(TIndexItemSet::HalfYear_2));
    emit KvChild<QComboBox>(&form, "cbxPeriod")->activated(KvChild<QComboBox>(&form, "cbxPeriod")->currentIndex());
    QCOMPARE(KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Text(), QStringLiteral("01.07.2022"));
    KvChild<QComboBox>(&form, "cbxPeriod")->setCurrentIndex(int(TIndexItemSet::Today));
    emit KvChild<QComboBox>(&form, "cbxPeriod")->activated(KvChild<QComboBox>(&form, "cbxPeriod")->currentIndex());
    QCOMPARE(KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Text(), QStringLiteral("28.02.2022"));
    QCOMPARE(KvChild<QSpinBox>(&form, "sedtYear")->value(), 2024);
    form.ApplyTo(&range);
    QCOMPARE(range.IndexItem(), TIndexItemSet::Today);
    QCOMPARE(range.Year(), 2024);
    QCOMPARE(range.DateBegin(), QStringLiteral("28.02.2022"));
    QCOMPARE(range.RangeType(), TRangeTypeSet::Default);
}

void TestKvRangeDlg::formRefusesBadDate()
{
    TKvRangeDialog range;
    range.SetRangeType(TRangeTypeSet::Any);
    range.SetDateBegin("01.05.2020");
    range.SetDateEnd("07.05.2020");
    TfrmRangeDialog form;
    form.PrepareFrom(&range);
    KvChild<TKvComboEdit>(&form, "cbeDateEnd")->SetText(QString());
    KV_EXPECT_THROW(form.ApplyTo(&range), EConvertError, "неверная дата");
    QCOMPARE(range.DateEnd(), QStringLiteral("07.05.2020"));
}

void TestKvRangeDlg::calendarKeysAndLists()
{
    TManualClock clock(At(2024, 1, 31, 10, 30));
    TfrmCalendar form;
    form.SetFormCaption(QStringLiteral("Выбор даты"));
    form.SetDate(At(2024, 1, 31));
    QCOMPARE(KvChild<QSpinBox>(&form, "sedtYear")->value(), 2024);
    QCOMPARE(KvChild<QListWidget>(&form, "lbxMonth")->currentRow(), 0);
    QCOMPARE(KvChild<QListWidget>(&form, "lbxMonth")->count(), 12);
    QCOMPARE(KvChild<QListWidget>(&form, "lbxMonth")->item(8)->text(), QStringLiteral("09. Сентябрь"));
    // A shorter month lowers the day.
    KvChild<QListWidget>(&form, "lbxMonth")->setCurrentRow(1);
    QCOMPARE(DateToStr(form.SelectedDate()), QStringLiteral("29.02.2024"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Выбор даты - 29.02.2024"));
    KvChild<QSpinBox>(&form, "sedtYear")->setValue(2023);
    QCOMPARE(DateToStr(form.SelectedDate()), QStringLiteral("28.02.2023"));
    QTest::keyClick(KvChild<TCustomCalendar>(&form, "Calendar"), Qt::Key_PageDown);
    QCOMPARE(DateToStr(form.SelectedDate()), QStringLiteral("28.03.2023"));
    QCOMPARE(KvChild<QListWidget>(&form, "lbxMonth")->currentRow(), 2);
    QTest::keyClick(KvChild<TCustomCalendar>(&form, "Calendar"), Qt::Key_End);
    QCOMPARE(DateToStr(form.SelectedDate()), QStringLiteral("28.03.2024"));
    QCOMPARE(KvChild<QSpinBox>(&form, "sedtYear")->value(), 2024);
    QTest::keyClick(KvChild<TCustomCalendar>(&form, "Calendar"), Qt::Key_Home);
    QTest::keyClick(KvChild<TCustomCalendar>(&form, "Calendar"), Qt::Key_PageUp);
    QCOMPARE(DateToStr(form.SelectedDate()), QStringLiteral("28.02.2023"));
    form.GoToday();
    QCOMPARE(DateToStr(form.SelectedDate()), QStringLiteral("31.01.2024"));
    QCOMPARE(KvChild<QSpinBox>(&form, "sedtYear")->value(), 2024);
}

void TestKvRangeDlg::dateDialogExecute()
{
    TManualClock clock(At(2024, 2, 29, 10, 30));
    TTestDialogService dialogs;
    TKvDateDialog dialog;
    QCOMPARE(dialog.Caption(), QStringLiteral("Выбор даты"));
    QCOMPARE(dialog.Date(), 0.0);
    // Date 0 opens on today; Cancel keeps the date.
    dialogs.ExpectModal(QStringLiteral("frmCalendar"), [](QDialog* d) {
        auto* form = static_cast<TfrmCalendar*>(d);
        if (DateToStr(form->SelectedDate()) != QStringLiteral("29.02.2024"))
            return int(mrNone);
        if (form->windowTitle() != QStringLiteral("Выбор даты - 29.02.2024") || KvChild<QTimeEdit>(form, "dtpTime")->isEnabled())
            return int(mrNone);
        return int(mrCancel);
    });
    QVERIFY(!dialog.Execute());
    QCOMPARE(dialog.Date(), 0.0);
    // With UseTime the result carries the picker's time; a double click closes with OK.
    dialog.SetUseTime(true);
    dialog.SetDate(At(2023, 7, 14));
    dialogs.ExpectModal(QStringLiteral("frmCalendar"), [](QDialog* d) {
        auto* form = static_cast<TfrmCalendar*>(d);
        if (!KvChild<QTimeEdit>(form, "dtpTime")->isEnabled())
            return int(mrNone);
        KvChild<QTimeEdit>(form, "dtpTime")->setTime(QTime(13, 45, 21));
        QTest::keyClick(KvChild<TCustomCalendar>(form, "Calendar"), Qt::Key_PageDown);
        emit KvChild<TCustomCalendar>(form, "Calendar")->activated(KvChild<TCustomCalendar>(form, "Calendar")->selectedDate());
        return d->result();
    });
    QVERIFY(dialog.Execute());
    QCOMPARE(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), dialog.Date()),
             QStringLiteral("14.08.2023 13:45:21"));
}

// A double click in a date field of the working period opens the calendar on the field's date,
// or on today when the field holds none; a disabled field opens nothing.
void TestKvRangeDlg::dateFieldOpensTheCalendar_data()
{
    QTest::addColumn<bool>("any");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("a date") << true << "05.03.2020" << "Выбор даты - 05.03.2020";
    QTest::newRow("emptied") << true << "" << "Выбор даты - 29.02.2024";
    QTest::newRow("half a date") << true << "31.1" << "Выбор даты - 29.02.2024";
    QTest::newRow("disabled") << false << "01.01.2022" << "";
}

void TestKvRangeDlg::dateFieldOpensTheCalendar()
{
    QFETCH(bool, any);
    QFETCH(QString, text);
    TManualClock clock(At(2024, 2, 29, 10, 30));
    TTestDialogService dialogs;
    TKvRangeDialog range;
    range.SetRangeType(any ? TRangeTypeSet::Any : TRangeTypeSet::Default);
    range.SetYear(2022);
    range.SetDateBegin("01.01.2022");
    range.SetDateEnd("31.01.2022");
    TfrmRangeDialog form;
    form.PrepareFrom(&range);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLineEdit* edit = KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Edit();
    if (any) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QString title;
    if (any)
        dialogs.ExpectModal(QStringLiteral("frmCalendar"), [&title](QDialog* d) {
            title = d->windowTitle();
            return int(mrCancel);
        });
    QTest::mouseDClick(edit, Qt::LeftButton);
    dialogs.VerifyAllUsed();
    QTEST(title, "title");
}

// The month list shows every month's whole name at once and never scrolls.
void TestKvRangeDlg::monthListShowsWholeNames()
{
    TfrmCalendar form;
    form.SetDate(At(2026, 9, 1));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* list = KvChild<QListWidget>(&form, "lbxMonth");
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    // All twelve months show at once: the list is tall enough for them in the desktop's font.
    QCOMPARE(list->verticalScrollBar()->maximum(), 0);
    for (int i = 0; i < list->count(); ++i)
        QVERIFY2(list->viewport()->rect().contains(list->visualItemRect(list->item(i))), qPrintable(list->item(i)->text()));
    // The time picker stands under the list and the button panel under both.
    auto* time = KvChild<QWidget>(&form, "dtpTime");
    QVERIFY(time->y() > list->geometry().bottom());
    QVERIFY(KvChild<TKvComPanel>(&form, "ComPanel")->y() > time->geometry().bottom());
    for (int i = 0; i < list->count(); ++i) {
        list->scrollToItem(list->item(i));
        const QRect r = list->visualItemRect(list->item(i));
        QVERIFY2(list->fontMetrics().horizontalAdvance(list->item(i)->text()) + 4 <= qMin(r.width(), list->viewport()->width()),
                 qPrintable(list->item(i)->text()));
    }
    // The calendar stands right of the list.
    QVERIFY(KvChild<TCustomCalendar>(&form, "Calendar")->x() >= list->geometry().right() + 1 + 10);
}

// The calendar names the days of the week in Russian, and all six week rows of a month stand
// above the button panel, each cell as high as its text.
void TestKvRangeDlg::calendarShowsEveryWeekInRussian()
{
    TfrmCalendar form;
    form.SetDate(At(2026, 3, 31)); // March 2026 spans six weeks from Monday
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* calendar = KvChild<TCustomCalendar>(&form, "Calendar");
    auto* view = calendar->findChild<QTableView*>();
    QVERIFY(view);
    QStringList days;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        days << view->model()->index(0, c).data().toString();
    QCOMPARE(days.first().toLower(), QStringLiteral("пн"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QVERIFY2(!days.join(' ').contains(latin), qPrintable(days.join(' ')));
    const int lastRow = view->model()->rowCount() - 1;
    const QModelIndex last = view->model()->index(lastRow, view->model()->columnCount() - 1);
    QCOMPARE(last.data().toString(), QStringLiteral("5")); // 5 April closes the sixth week
    const QRect cell = view->visualRect(last);
    QVERIFY(cell.height() >= view->fontMetrics().height());
    QVERIFY2(cell.bottom() < view->viewport()->height(), "the last week lies inside the calendar");
    const QPoint bottomInForm = view->viewport()->mapTo(&form, cell.bottomLeft());
    auto* panel = KvChild<TKvComPanel>(&form, "ComPanel");
    QVERIFY(panel);
    QVERIFY2(bottomInForm.y() < panel->y(), "the button panel leaves the last week visible");
}

void TestKvRangeDlg::rangeDialogExecute()
{
    TManualClock clock(At(2024, 2, 29, 10, 30));
    TTestDialogService dialogs;
    TKvRangeDialog range;
    range.SetCaption(QStringLiteral("Период отчета"));
    dialogs.ExpectModal(QStringLiteral("frmRangeDialog"), [](QDialog* d) {
        auto* form = static_cast<TfrmRangeDialog*>(d);
        if (d->windowTitle() != QStringLiteral("Период отчета"))
            return int(mrNone);
        KvChild<QRadioButton>(form, "rbAny")->click();
        KvChild<TKvComboEdit>(form, "cbeDateBegin")->SetText(QStringLiteral("03.03.2023"));
        KvChild<TKvComboEdit>(form, "cbeDateEnd")->SetText(QStringLiteral("04.04.2023"));
        return int(mrOk);
    });
    QVERIFY(KvEditRange(range));
    QCOMPARE(range.RangeType(), TRangeTypeSet::Any);
    QCOMPARE(range.RangeStr(), QStringLiteral("Диапазон дат с 03.03.2023 по 04.04.2023"));
    dialogs.ExpectModal(QStringLiteral("frmRangeDialog"), [](QDialog* d) {
        KvChild<QRadioButton>(d, "rbDefault")->click();
        return int(mrCancel);
    });
    QVERIFY(!KvEditRange(range));
    QCOMPARE(range.RangeType(), TRangeTypeSet::Any);
}

QTEST_MAIN(TestKvRangeDlg)
#include "tst_kvrangedlg.moc"
