#pragma once
// The working period: a date range chosen from the presets of a reporting year or as two dates.
// It is edited in the period form (KvEditRange, foundation/controls/KvRangeDlgEdit.h).
#include "framework/text/FormatSettings.h"

#include <QObject>
#include <QString>
#include <QVector>

class TKvIniFile;

enum class TRangeTypeSet { Default, Any };

enum class TIndexItemSet {
    January, February, March, April, May, June, July, August, September, October, November, December,
    Quarter_1, Quarter_2, Quarter_3, Quarter_4, HalfYear_1, HalfYear_2, WholeYear,
    Today, ThisMonth, ThisYear, Last_3_days, Last_10_days, Last_14_days, Last_30_days
};

struct TRangeRec {
    QString Caption;
    TDateTime DateBegin = 0;
    TDateTime DateEnd = 0;
};

class TKvRangeDialog : public QObject {
    Q_OBJECT
public:
    explicit TKvRangeDialog(QObject* AOwner = nullptr);

    static constexpr int PresetCount = 26;
    // Presets above this index follow the current date.
    static constexpr int LastFixedPreset = int(TIndexItemSet::WholeYear);
    static QString PresetCaption(int AIndex);
    static QString PresetKeyWord(int AIndex);
    // The begin and end of a preset for a year (0: the current year).
    static TRangeRec PresetRange(int AIndex, int AYear);

    QVector<TRangeRec> RangeList;

    bool AutoRange() const { return FAutoRange; }
    void SetAutoRange(bool AValue) { FAutoRange = AValue; }
    const QString& DateBegin() const { return FDateBegin; }
    void SetDateBegin(const QString& AValue) { FDateBegin = AValue; }
    const QString& DateEnd() const { return FDateEnd; }
    void SetDateEnd(const QString& AValue) { FDateEnd = AValue; }
    TRangeTypeSet RangeType() const { return FRangeType; }
    void SetRangeType(TRangeTypeSet AValue) { FRangeType = AValue; }
    TIndexItemSet IndexItem() const { return FIndexItem; }
    void SetIndexItem(TIndexItemSet AValue) { FIndexItem = AValue; }
    int Year() const { return FYear; }
    void SetYear(int AValue) { FYear = AValue; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }

    QString RangeStr() const;
    // Raises the settings file's error when the file cannot be written.
    void SaveToFile(const QString& AFileName, const QString& ASection) const;
    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void RangeListInit(int AYear);
    void RecalcDates();

private:
    bool FAutoRange = true;
    QString FDateBegin;
    QString FDateEnd;
    TRangeTypeSet FRangeType = TRangeTypeSet::Default;
    TIndexItemSet FIndexItem = TIndexItemSet::January;
    int FYear = 0;
    QString FCaption;
};
