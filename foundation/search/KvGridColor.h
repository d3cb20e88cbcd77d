#pragma once
// Colouring rules of a data grid: when field F of a record compares with a value by a sign, the
// cell of F (or the whole record) gets a font and a background colour. The list also carries two
// column settings of the grid (fixed columns, the column selected at first).
#include "foundation/KvConst.h"
#include "framework/core/Graphics.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TKvIniFile;

class TRecordColor {
public:
    QString Value;       // the value to compare with, as text
    QString FieldName;   // the data-set field's name
    TColor FontColor = clNone;
    TColor BackgroundColor = clNone;
    TSign Sign = snEqual;
    bool WholeRow = false;

    void Assign(const TRecordColor& other) { *this = other; }
    // True when a field value compares with the rule's value by the sign; Null never matches.
    bool Matches(const QVariant& fieldValue, bool isDateField) const;
};

class TGridColor {
public:
    static const QString kSchemeSection; // "DEFAULT_COLOR_SECTION", the section of a ".color" file

    TGridColor() = default;
    TGridColor(const TGridColor& other) { Assign(other); }
    TGridColor& operator=(const TGridColor& other)
    {
        Assign(other);
        return *this;
    }

    int Count() const { return int(FItems.size()); }
    // The field name of rule i (the line of the list).
    QString Strings(int i) const { return FItems.at(size_t(i))->FieldName; }
    void SetStrings(int i, const QString& fieldName) { FItems.at(size_t(i))->FieldName = fieldName; }
    TRecordColor* Items(int i) const { return FItems.at(size_t(i)).get(); }
    void Exchange(int a, int b) { std::swap(FItems.at(size_t(a)), FItems.at(size_t(b))); }

    TColor GridBackgroundColor() const { return FGridBackgroundColor; }
    void SetGridBackgroundColor(TColor c) { FGridBackgroundColor = c; }
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int n) { FFixedCols = n; }
    int FocusColumn() const { return FFocusColumn; }
    void SetFocusColumn(int n) { FFocusColumn = n; }

    TRecordColor* AddColor(const QString& AFieldName, const QVariant& AValue, TSign ASign,
                           TColor ABackgroundColor, TColor AFontColor);
    void Assign(const TGridColor& other);
    void DeleteColor(int AIndex);
    void ClearColors();

    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const;
    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void SaveToFile(const QString& AFileName, const QString& ASection) const;

    // The colours of one cell of record row (of the data set's fetched view), the cell showing
    // the field cellField: every rule in list order, a later match overriding an earlier one.
    // Answers whether a rule matched; the colours are left alone otherwise.
    bool CellColors(TDataSet* dataSet, int row, const QString& cellField, TColor& fontColor,
                    TColor& backgroundColor) const;
    // The same for the data set's current record.
    bool CurrentCellColors(TDataSet* dataSet, const QString& cellField, TColor& fontColor,
                           TColor& backgroundColor) const;

private:
    std::vector<std::unique_ptr<TRecordColor>> FItems;
    TColor FGridBackgroundColor = clWindow;
    int FFixedCols = 0;
    int FFocusColumn = 0;
};
