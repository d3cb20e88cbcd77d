#pragma once
// TTag: one field of one report source tied to a text of the template. A tag is stored as one line,
// "source|field|tag text|switches|"; the switches pick another record, a spreadsheet cell, keep
// blanks, make the value a picture file or convert it into words.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TDataSet;
class TField;

enum TKvBaseFunctionEnum {
    fnNone, fnDigitInWord, fnRublesInWord, fnDollarInWord, fnUpRublesInWord, fnBankRuble,
    fnWeightInWord, fnTonInWord, fnDateInWord, fnDateMonthInWord, fnDateMonthInWordEn
};

// The function names in enumeration order, the first one empty.
const QStringList& KV_BASE_FUNCTION_LIST();

// A tag's value as the number it is: a number field's value that the tag converts into no words,
// with what the window shows it by (the field's type, decimals and display format).
// A tag's value as a number: a number field's value, or a date-time field's day number (days
// since 1899-12-30).
struct TTagNumber {
    bool Valid = false;
    double Value = 0;
    int DataType = 0; // the field's TFieldType; money for a float field shown as money
    int Precision = 0;
    QString DisplayFormat; // a date-time's: the format its text was written with (empty: its type's)
};

class TTag {
public:
    TTag();
    explicit TTag(const QString& ATagString);

    QString MetaSourceName;
    QString FieldName;
    QString TagName;
    QString Switch;
    int RecNo = -1;
    QString Cell;
    int Sheet = -1;
    int PicWidth = -1;
    int PicHeight = -1;
    TKvBaseFunctionEnum FunctionIndex = fnNone;
    bool Enabled = true;

    bool Trimed() const { return FTrimed; }
    bool IsPicture() const { return FIsPic; }
    bool Group() const { return FIsGroup; }
    // The parsed switch items as "name=value" lines, the first of a name kept.
    const QStringList& Switches() const { return FSwitches; }

    // Derives the values above from Switch (Enabled stays as it is).
    void Update();
    void CopyInformationTo(TTag* AAcceptor) const;

    QString GetTagString() const;
    QString TagString() const { return GetTagString(); }
    void Enable() { Enabled = true; }
    void Disable() { Enabled = false; }
    bool CheckSwitch(const QString& ASwitch) const;
    // The integer value of a switch; -1 when missing, empty or not a number.
    int GetSwitchIntValue(const QString& ASwitch) const;
    // The text after "CELL " (upper case) up to ";" or "|", untrimmed.
    QString GetCell() const;
    static TKvBaseFunctionEnum GetFunctionIndex(const QString& AFunctionName);
    // The field's text, converted by the tag's function.
    QString GetFieldValue(TField* AField) const;
    // The text a tag without a function puts in: a number field's as the window shows it.
    static QString FieldText(TField* AField);
    // The value of the tag in a data set (its current record, or record RecNo); the current record
    // stays current. A missing field raises the data layer's field-not-found error.
    // ANumber, when given, gets the value as a number (Valid only for a number field's value that
    // a double holds exactly).
    QString GetValueFromDataSet(TDataSet* aDataSet, TTagNumber* ANumber = nullptr) const;

private:
    void ParseSwitches();
    QString SwitchValue(const QString& ASwitch, bool* AFound) const;

    QStringList FSwitches;
    bool FTrimed = true;
    bool FIsPic = false;
    bool FIsGroup = false;
};

// The tags of a report in their configured order; owns them.
class TTagList {
public:
    int Count() const { return int(FItems.size()); }
    TTag* Tag(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TTag* AddTag(const QString& aTagStr);
    TTag* Add(std::unique_ptr<TTag> ATag);
    void Delete(int AIndex);
    void Clear() { FItems.clear(); }
    void EnableTags();
    // The acceptor's tags replaced by copies of these.
    void CopyInformationTo(TTagList* AAcceptor) const;

private:
    std::vector<std::unique_ptr<TTag>> FItems;
};
