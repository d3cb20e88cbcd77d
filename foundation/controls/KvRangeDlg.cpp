#include "foundation/controls/KvRangeDlg.h"

#include "foundation/controls/KvControlTypes.h"
#include "foundation/KvIniFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

struct TPreset {
    const char* caption;
    const char* key;
};

const TPreset Presets[TKvRangeDialog::PresetCount] = {
    {"Январь", "JANUARY"}, {"Февраль", "FEBRUARY"}, {"Март", "MARCH"}, {"Апрель", "APRIL"},
    {"Май", "MAY"}, {"Июнь", "JUNE"}, {"Июль", "JULY"}, {"Август", "AUGUST"},
    {"Сентябрь", "SEPTEMBER"}, {"Октябрь", "OCTOBER"}, {"Ноябрь", "NOVEMBER"}, {"Декабрь", "DECEMBER"},
    {"1 квартал", "QUATER_1"}, {"2 квартал", "QUATER_2"}, {"3 квартал", "QUATER_3"}, {"4 квартал", "QUATER_4"},
    {"1 полугодие", "HALFYEAR_1"}, {"2 полугодие", "HALFYEAR_2"}, {"Весь год", "WHOLEYEAR"},
    {"Сегодня", "TODAY"}, {"Текущий месяц", "THISMONTH"}, {"Текущий год", "THISYEAR"},
    {"Последние 3 дня", "LAST_3_DAYS"}, {"Последние 10 дней", "LAST_10_DAYS"},
    {"Последние 14 дней", "LAST_14_DAYS"}, {"Последние 30 дней", "LAST_30_DAYS"}};

int CurrentYear()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    return y;
}

TDateTime MonthBegin(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, 1);
}

TDateTime MonthEnd(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, DaysInMonth(AYear, AMonth));
}

} // namespace

QString TKvRangeDialog::PresetCaption(int AIndex)
{
    return QString::fromUtf8(Presets[AIndex].caption);
}

QString TKvRangeDialog::PresetKeyWord(int AIndex)
{
    return QString::fromLatin1(Presets[AIndex].key);
}

TRangeRec TKvRangeDialog::PresetRange(int AIndex, int AYear)
{
    const int y = AYear == 0 ? CurrentYear() : AYear;
    TRangeRec r;
    r.Caption = PresetCaption(AIndex);
    if (AIndex <= 11) {
        r.DateBegin = MonthBegin(y, AIndex + 1);
        r.DateEnd = MonthEnd(y, AIndex + 1);
    } else if (AIndex <= 15) {
        const int first = (AIndex - 12) * 3 + 1;
        r.DateBegin = MonthBegin(y, first);
        r.DateEnd = MonthEnd(y, first + 2);
    } else if (AIndex <= 17) {
        const int first = (AIndex - 16) * 6 + 1;
        r.DateBegin = MonthBegin(y, first);
        r.DateEnd = MonthEnd(y, first + 5);
    } else if (AIndex == int(TIndexItemSet::WholeYear) || AIndex == int(TIndexItemSet::ThisYear)) {
        r.DateBegin = MonthBegin(y, 1);
        r.DateEnd = MonthEnd(y, 12);
    } else if (AIndex == int(TIndexItemSet::Today) || AIndex == int(TIndexItemSet::ThisMonth)) {
        int ty = 0, tm = 0, td = 0;
        DecodeDate(Date(), ty, tm, td);
        if (AIndex == int(TIndexItemSet::Today)) {
            // 29 February of a leap year falls on the 28th in another year.
            r.DateBegin = EncodeDate(y, tm, qMin(td, DaysInMonth(y, tm)));
            r.DateEnd = r.DateBegin;
        } else {
            r.DateBegin = MonthBegin(y, tm);
            r.DateEnd = MonthEnd(y, tm);
        }
    } else {
        static const int days[] = {3, 10, 14, 30};
        const TDateTime now = Now();
        r.DateBegin = now - days[AIndex - int(TIndexItemSet::Last_3_days)];
        r.DateEnd = now;
    }
    return r;
}

TKvRangeDialog::TKvRangeDialog(QObject* AOwner)
    : QObject(AOwner), FYear(CurrentYear()), FCaption(QStringLiteral("Рабочий период"))
{
    RangeListInit(0);
}

void TKvRangeDialog::RangeListInit(int AYear)
{
    RangeList.clear();
    for (int i = 0; i < PresetCount; ++i)
        RangeList.append(PresetRange(i, AYear));
}

QString TKvRangeDialog::RangeStr() const
{
    return QStringLiteral("Диапазон дат с ") + FDateBegin + QStringLiteral(" по ") + FDateEnd;
}

void TKvRangeDialog::RecalcDates()
{
    if (!FAutoRange || FRangeType != TRangeTypeSet::Default || int(FIndexItem) <= LastFixedPreset)
        return;
    const TRangeRec& r = RangeList.at(int(FIndexItem));
    FDateBegin = DateToStr(r.DateBegin);
    FDateEnd = DateToStr(r.DateEnd);
    int y = 0, m = 0, d = 0;
    DecodeDate(r.DateBegin, y, m, d);
    FYear = y;
}

void TKvRangeDialog::SaveToFile(const QString& AFileName, const QString& ASection) const
{
    if (QFileInfo(AFileName).fileName().isEmpty())
        return;
    if (QFile::exists(AFileName))
        QFile::setPermissions(AFileName, QFile::permissions(AFileName) | QFileDevice::WriteOwner);
    TKvIniFile ini(AFileName);
    ini.WriteString(ASection, QStringLiteral("DATEBEGIN"), FDateBegin);
    ini.WriteString(ASection, QStringLiteral("DATEEND"), FDateEnd);
    ini.WriteInteger(ASection, QStringLiteral("YEAR"), FYear);
    ini.WriteString(ASection, QStringLiteral("RANGETYPE"),
                    FRangeType == TRangeTypeSet::Default ? QStringLiteral("DEFAULT") : QStringLiteral("ANY"));
    ini.WriteString(ASection, QStringLiteral("ITEMINDEX_VALUE"), PresetKeyWord(int(FIndexItem)));
    ini.UpdateFile();
}

void TKvRangeDialog::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASection);
}

void TKvRangeDialog::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    const QString today = DateToStr(Date());
    FDateBegin = AIniFile->ReadString(ASection, QStringLiteral("DATEBEGIN"), today);
    FDateEnd = AIniFile->ReadString(ASection, QStringLiteral("DATEEND"), today);
    FYear = AIniFile->ReadInteger(ASection, QStringLiteral("YEAR"), CurrentYear());
    const QString type = AIniFile->ReadString(ASection, QStringLiteral("RANGETYPE"), QString());
    if (type == QLatin1String("DEFAULT"))
        FRangeType = TRangeTypeSet::Default;
    else if (type == QLatin1String("ANY"))
        FRangeType = TRangeTypeSet::Any;
    const QString key = AIniFile->ReadString(ASection, QStringLiteral("ITEMINDEX_VALUE"), QString());
    for (int i = 0; i < PresetCount; ++i)
        if (key == PresetKeyWord(i)) {
            FIndexItem = TIndexItemSet(i);
            break;
        }
    RangeListInit(0);
    RecalcDates();
}
