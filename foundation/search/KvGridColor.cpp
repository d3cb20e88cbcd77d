#include "foundation/search/KvGridColor.h"

#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/db/ComparedValue.h"
#include "framework/db/DataSet.h"
#include "framework/text/FormatSettings.h"

const QString TGridColor::kSchemeSection = QStringLiteral("DEFAULT_COLOR_SECTION");

namespace {

const QString kField = QStringLiteral("GRID_COLOR_FIELD");
const QString kValue = QStringLiteral("GRID_COLOR_VALUE");
const QString kType = QStringLiteral("GRID_COLOR_TYPE");
const QString kBackground = QStringLiteral("GRID_COLOR_BACKGOUND_COLOR");
const QString kFont = QStringLiteral("GRID_COLOR_FONT_COLOR");
const QString kWholeRow = QStringLiteral("GRID_COLOR_WHOLE_ROW");
const QString kCommon = QStringLiteral("GRID_COLOR_COMMON_BACKGROUND");
const QString kFixedCols = QStringLiteral("GRID_COLOR_FIXEDCOLS");
const QString kFocusColumn = QStringLiteral("GRID_COLOR_FOCUSCOULMN");

int ToInt(const QString& text)
{
    return StrToInt(text.trimmed());
}

bool ToBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' — неверное логическое значение").arg(text));
    return v != 0;
}

bool IsDateType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

} // namespace

bool TRecordColor::Matches(const QVariant& fieldValue, bool isDateField) const
{
    if (!fieldValue.isValid() || fieldValue.isNull())
        return false;
    QVariant ruleValue = Value;
    if (isDateField) {
        TDateTime date = 0;
        if (!TryStrToDateTime(Value.trimmed(), date))
            return false;
        ruleValue = date;
    }
    return CompareParts(fieldValue, ruleValue, Sign);
}

TRecordColor* TGridColor::AddColor(const QString& AFieldName, const QVariant& AValue, TSign ASign,
                                   TColor ABackgroundColor, TColor AFontColor)
{
    auto rule = std::make_unique<TRecordColor>();
    rule->FieldName = AFieldName;
    rule->Value = AValue.toString();
    rule->Sign = ASign;
    rule->BackgroundColor = ABackgroundColor;
    rule->FontColor = AFontColor;
    FItems.push_back(std::move(rule));
    return FItems.back().get();
}

void TGridColor::Assign(const TGridColor& other)
{
    if (&other == this)
        return;
    ClearColors();
    for (const auto& rule : other.FItems)
        FItems.push_back(std::make_unique<TRecordColor>(*rule));
    FGridBackgroundColor = other.FGridBackgroundColor;
    FFixedCols = other.FFixedCols;
    FFocusColumn = other.FFocusColumn;
}

void TGridColor::DeleteColor(int AIndex)
{
    FItems.erase(FItems.begin() + AIndex);
}

void TGridColor::ClearColors()
{
    FItems.clear();
}

void TGridColor::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    // Read everything first, so that a bad line leaves the rules as they were.
    const QStringList fields = AIniFile->ReadStrings(ASection, kField);
    const QStringList values = AIniFile->ReadStrings(ASection, kValue);
    const QStringList types = AIniFile->ReadStrings(ASection, kType);
    const QStringList backs = AIniFile->ReadStrings(ASection, kBackground);
    const QStringList fonts = AIniFile->ReadStrings(ASection, kFont);
    const QStringList whole = AIniFile->ReadStrings(ASection, kWholeRow);
    std::vector<std::unique_ptr<TRecordColor>> rules;
    for (int i = 0; i < fields.size(); ++i) {
        auto rule = std::make_unique<TRecordColor>();
        rule->FieldName = fields.at(i);
        if (i < values.size())
            rule->Value = values.at(i);
        if (i < types.size()) {
            const int sign = ToInt(types.at(i));
            if (sign < snEqual || sign > snInsideRight)
                throw EConvertError(QStringLiteral("'%1' — неверный знак сравнения").arg(types.at(i)));
            rule->Sign = TSign(sign);
        }
        if (i < backs.size())
            rule->BackgroundColor = TColor(ToInt(backs.at(i)));
        if (i < fonts.size())
            rule->FontColor = TColor(ToInt(fonts.at(i)));
        if (i < whole.size())
            rule->WholeRow = ToBool(whole.at(i));
        rules.push_back(std::move(rule));
    }
    FItems = std::move(rules);
    FGridBackgroundColor = TColor(AIniFile->ReadInteger(ASection, kCommon, qint32(clWindow)));
    FFixedCols = AIniFile->ReadInteger(ASection, kFixedCols, 0);
    FFocusColumn = AIniFile->ReadInteger(ASection, kFocusColumn, 0);
}

void TGridColor::SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const
{
    if (!AIniFile)
        return;
    QStringList fields, values, types, backs, fonts, whole;
    for (const auto& rule : FItems) {
        fields.append(rule->FieldName);
        values.append(rule->Value);
        types.append(QString::number(int(rule->Sign)));
        backs.append(QString::number(qint32(rule->BackgroundColor)));
        fonts.append(QString::number(qint32(rule->FontColor)));
        whole.append(rule->WholeRow ? QStringLiteral("-1") : QStringLiteral("0"));
    }
    AIniFile->WriteStrings(ASection, kField, fields);
    AIniFile->WriteStrings(ASection, kValue, values);
    AIniFile->WriteStrings(ASection, kType, types);
    AIniFile->WriteStrings(ASection, kBackground, backs);
    AIniFile->WriteStrings(ASection, kFont, fonts);
    AIniFile->WriteStrings(ASection, kWholeRow, whole);
    AIniFile->WriteInteger(ASection, kCommon, qint32(FGridBackgroundColor));
    AIniFile->WriteInteger(ASection, kFixedCols, FFixedCols);
    AIniFile->WriteInteger(ASection, kFocusColumn, FFocusColumn);
}

void TGridColor::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASection);
}

void TGridColor::SaveToFile(const QString& AFileName, const QString& ASection) const
{
    TKvIniFile ini(AFileName);
    SaveToIni(&ini, ASection);
    ini.UpdateFile();
}

bool TGridColor::CellColors(TDataSet* dataSet, int row, const QString& cellField, TColor& fontColor,
                            TColor& backgroundColor) const
{
    if (!dataSet)
        return false;
    bool matched = false;
    for (const auto& rule : FItems) {
        if (!rule->WholeRow && rule->FieldName != cellField)
            continue;
        TField* field = dataSet->FindField(rule->FieldName);
        if (!field)
            continue;
        const QVariant value = ComparedValue(row < 0 ? field->Value() : dataSet->RecordValue(row, field),
                                             field->DataType());
        if (!rule->Matches(value, IsDateType(field->DataType())))
            continue;
        backgroundColor = rule->BackgroundColor;
        fontColor = rule->FontColor;
        matched = true;
    }
    return matched;
}

bool TGridColor::CurrentCellColors(TDataSet* dataSet, const QString& cellField, TColor& fontColor,
                                   TColor& backgroundColor) const
{
    return CellColors(dataSet, -1, cellField, fontColor, backgroundColor);
}
