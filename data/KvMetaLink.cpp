#include "data/KvMetaLink.h"

#include "data/KvMetaSource.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"

#include <QFileInfo>
#include <QRegularExpression>

const QStringList& KvMetaLinkSwitchLines()
{
    static const QStringList lines{QStringLiteral("PLAN_BEGIN=Планирование. Начало периода"),
                                   QStringLiteral("PLAN_END=Планирование. Конец периода"),
                                   QStringLiteral("RANGE_BEGIN=Диапазон. Начало периода"),
                                   QStringLiteral("RANGE_END=Диапазон. Конец периода")};
    return lines;
}

// ---- The list ----

TKvMetaParameter* TKvMetaParameters::AddMetaParameter(const QString& AParamName, TParameterType AParamType,
                                                      const QString& AParamFieldFrom, const QString& AParamFieldTo,
                                                      const QString& AParamSign, const QString& AParamValue,
                                                      const QString& AParamSwitch)
{
    auto p = std::make_unique<TKvMetaParameter>();
    p->ParamName = AParamName;
    p->ParamType = AParamType;
    p->ParamFieldFrom = AParamFieldFrom;
    p->ParamFieldTo = AParamFieldTo;
    p->ParamSign = KvParamSignFromWord(AParamSign);
    p->ParamValue = AParamValue;
    p->ParamSwitch = AParamSwitch;
    FItems.push_back(std::move(p));
    return FItems.back().get();
}

TKvMetaParameter* TKvMetaParameters::FindParameter(const QString& AParameterName) const
{
    const QString name = KvUpperCase(AParameterName.trimmed());
    for (const auto& p : FItems)
        if (KvUpperCase(p->ParamName.trimmed()) == name)
            return p.get();
    return nullptr;
}

TKvMetaParameter* TKvMetaParameters::ParameterByName(const QString& AParameterName) const
{
    TKvMetaParameter* p = FindParameter(AParameterName);
    if (!p)
        throw EKvException(QStringLiteral("Не найден параметер: ") + AParameterName);
    return p;
}

bool TKvMetaParameters::DeleteMetaParameter(const QString& AParamName)
{
    const QString name = KvUpperCase(AParamName.trimmed());
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (KvUpperCase((*it)->ParamName.trimmed()) == name) {
            FItems.erase(it);
            return true;
        }
    return false;
}

void TKvMetaParameters::Assign(const TKvMetaParameters& ASource)
{
    if (&ASource == this)
        return;
    FItems.clear();
    for (const auto& p : ASource.FItems)
        FItems.push_back(std::make_unique<TKvMetaParameter>(*p));
}

void TKvMetaParameters::Move(int AFrom, int ATo)
{
    if (AFrom < 0 || ATo < 0 || AFrom >= Count() || ATo >= Count() || AFrom == ATo)
        return;
    auto item = std::move(FItems[size_t(AFrom)]);
    FItems.erase(FItems.begin() + AFrom);
    FItems.insert(FItems.begin() + ATo, std::move(item));
}

// ---- The link ----

TKvMetaLink::TKvMetaLink(QObject* AOwner) : TComponent(AOwner) {}

void TKvMetaLink::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    if (!QFileInfo::exists(AFileName))
        return;
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASection);
}

void TKvMetaLink::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    FMetaParameters.ParamsClear();
    for (const TKvLinkParameterItems& i : KvLoadLinkParameters(AIniFile, ASection))
        FMetaParameters.AddMetaParameter(i.Name, KvParamTypeFromWord(i.TypeWord), i.FieldFrom, i.FieldTo, i.SignWord,
                                         i.Value, i.Switch);
}

void TKvMetaLink::SaveToFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    SaveToIni(&ini, ASection);
    ini.UpdateFile();
}

void TKvMetaLink::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    QList<TKvLinkParameterItems> items;
    for (int i = 0; i < FMetaParameters.Count(); ++i) {
        const TKvMetaParameter* p = FMetaParameters.Items(i);
        items.append({p->ParamName, KvParamTypeWord(p->ParamType), p->ParamFieldFrom, p->ParamFieldTo,
                      KvParamSignWord(p->ParamSign), p->ParamValue, p->ParamSwitch});
    }
    KvSaveLinkParameters(AIniFile, ASection, items);
}

QString TKvMetaLink::GetParametersText() const
{
    QStringList lines;
    for (int i = 0; i < FMetaParameters.Count(); ++i) {
        const TKvMetaParameter* p = FMetaParameters.Items(i);
        lines << KvLinkParameterLine({p->ParamName, KvParamTypeWord(p->ParamType), p->ParamFieldFrom, p->ParamFieldTo,
                                      KvParamSignWord(p->ParamSign), p->ParamValue, p->ParamSwitch});
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TKvMetaLink::SetParametersText(const QString& AText)
{
    FMetaParameters.ParamsClear();
    for (const TKvLinkParameterItems& i : KvParseLinkParameters(AText))
        FMetaParameters.AddMetaParameter(i.Name, KvParamTypeFromWord(i.TypeWord), i.FieldFrom, i.FieldTo,
                                         KvParamSignWord(KvParamPlainSignFromWord(i.SignWord)), i.Value, i.Switch);
}

void TKvMetaLink::AddOverlayParameters(const QString& AParametersText)
{
    for (const TKvLinkParameterItems& i : KvParseLinkParameters(AParametersText))
        if (KvParamTypeFromWord(i.TypeWord) == ptOverlay)
            FMetaParameters.AddMetaParameter(i.Name, ptOverlay, i.FieldFrom, i.FieldTo, i.SignWord, i.Value, i.Switch);
}

bool TKvMetaLink::CheckReady() const
{
    return FMetaSource && FMetaSource->DataSet() && FMetaSource->DataSet()->Active();
}

namespace {

bool IsStringField(TFieldType AType)
{
    return AType == ftString || AType == ftFixedChar || AType == ftWideString;
}

// A TAB would end the item it stands in: it becomes a blank. The record's FILTER and INFO values
// keep their line breaks (an item reads to its TAB), so that a filter on such a value still
// matches it.
QString ItemText(const QString& AText)
{
    QString text = AText;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// A field text as one item of the parameter text: TABs and line breaks become blanks.
QString FlatText(const QString& AText)
{
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

} // namespace

void TKvMetaLink::PrepareParameters(const QString& ASwitch)
{
    if (!CheckReady())
        return;
    TDataSet* ds = FMetaSource->DataSet();
    for (int i = 0; i < FMetaParameters.Count(); ++i) {
        TKvMetaParameter* p = FMetaParameters.Items(i);
        if ((p->ParamType != ptFilter && p->ParamType != ptInfo) || p->ParamFieldFrom.isEmpty())
            continue;
        if (!ASwitch.isEmpty() && p->ParamSwitch != ASwitch)
            continue;
        TField* f = ds->FieldByName(p->ParamFieldFrom);
        if (f->IsNull())
            p->ParamValue = QStringLiteral("NULL");
        else if (IsStringField(f->DataType()))
            p->ParamValue = KvLinkStringLiteral(ItemText(f->AsString()));
        else
            p->ParamValue = ItemText(f->AsString());
    }
}

void TKvMetaLink::AddSpecialParameters()
{
    if (!CheckReady())
        return;
    TDataSet* ds = FMetaSource->DataSet();
    TDataSet* ed = FMetaSource->EditDataSet();
    if (ed && (ed->State() == dsEdit || ed->State() == dsInsert))
        ds = ed;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        TKvMetaParameter* p = FMetaParameters.FindParameter(f->FieldName());
        if (!p)
            p = FMetaParameters.AddMetaParameter(f->FieldName(), ptSpecial, QString(), QString(), QStringLiteral("="),
                                                 QString(), QString());
        p->ParamType = ptSpecial;
        p->ParamFieldFrom = f->FieldName();
        p->ParamFieldTo = f->FieldName();
        p->ParamValue = FlatText(f->Text());
        p->ParamSwitch.clear();
    }
}

void TKvMetaLink::AddSelectedField(const QString& AFieldName, const QString& AFieldCaption, const QString& AFieldValue)
{
    const QString names[] = {QStringLiteral("$SelectedFieldName$"), QStringLiteral("$SelectedFieldCaption$"),
                             QStringLiteral("$SelectedFieldValue$")};
    const QString values[] = {AFieldName, AFieldCaption, AFieldValue};
    for (int k = 0; k < 3; ++k) {
        FMetaParameters.DeleteMetaParameter(names[k]);
        FMetaParameters.AddMetaParameter(names[k], ptSpecial, names[k], names[k], QStringLiteral("="),
                                         FlatText(values[k]), QString());
    }
}

bool TKvMetaLink::HasParametersWithSwitch(const QString& ASwitch) const
{
    if (!CheckReady())
        return false;
    for (int i = 0; i < FMetaParameters.Count(); ++i)
        if (FMetaParameters.Items(i)->ParamSwitch == ASwitch)
            return true;
    return false;
}

void TKvMetaLink::ReadOutside()
{
    if (!OnVariableEvent)
        return;
    for (int i = 0; i < FMetaParameters.Count(); ++i) {
        TKvMetaParameter* p = FMetaParameters.Items(i);
        if (p->SwitchOn(QStringLiteral("APP_VARIABLE")))
            p->ParamValue = OnVariableEvent(p->ParamFieldFrom);
    }
}

namespace {

// The calling side's values come ready for a filter: a number or a quoted literal goes in as it
// is, NULL as the window link writes it; any other text becomes a literal, so that it can never
// change the filter's structure.
QString MenuLinkFilterTerm(const QString& AFieldTo, TSign ASign, const QString& AValue)
{
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d+(\\.\\d+)?\\s*$"));
    const TSign sign = ASign > snLessEqual ? snEqual : ASign;
    if (number.match(AValue).hasMatch())
        return AFieldTo + KvParamSignWord(sign) + AValue.trimmed();
    return KvLinkFilterTerm(AFieldTo, sign, AValue);
}

} // namespace

void TKvMetaLink::Filtering()
{
    if (!CheckReady())
        return;
    QString filter;
    for (int i = 0; i < FMetaParameters.Count(); ++i) {
        const TKvMetaParameter* p = FMetaParameters.Items(i);
        if (p->ParamType != ptFilter)
            continue;
        if (!filter.isEmpty())
            filter += QStringLiteral(" AND ");
        if (p->SwitchOn(QStringLiteral("ANYFILTER")))
            filter += QLatin1Char('(') + p->SwitchValue(QStringLiteral("ANYFILTER")) + QStringLiteral(") ");
        else
            filter += MenuLinkFilterTerm(p->ParamFieldTo, p->ParamSign, p->ParamValue) + QLatin1Char(' ');
        // Every filter parameter also gives its field's new value: a parameter without a field
        // names none, and says so.
        const QString value = KvLinkPlainText(p->ParamValue);
        FMetaSource->MetaFields().MetaFieldByName(p->ParamFieldTo)->NewValue = value;
    }
    TDataSet* ds = FMetaSource->DataSet();
    ds->SetFilter(filter);
    ds->SetFiltered(true);
}

void TKvMetaLink::ActivateParameters()
{
    ReadOutside();
    Filtering();
}

QString TKvMetaLink::DrillDownText(const QString& AFileName, const QString& AButtonSection,
                                   const QString& ACallerParametersText, const QString& ASelectedFieldName,
                                   const QString& ASelectedFieldValue)
{
    SetParametersText(QString());
    LoadFromFile(AFileName, AButtonSection);
    PrepareParameters();
    AddSpecialParameters();
    AddOverlayParameters(ACallerParametersText);
    if (!ASelectedFieldName.isEmpty()) {
        for (const auto& [name, value] : {std::pair<QString, QString>{QStringLiteral("$SelectedFieldName$"),
                                                                      ASelectedFieldName},
                                          std::pair<QString, QString>{QStringLiteral("$SelectedFieldValue$"),
                                                                      ASelectedFieldValue}}) {
            FMetaParameters.DeleteMetaParameter(name);
            FMetaParameters.AddMetaParameter(name, ptSpecial, name, name, QStringLiteral("="), FlatText(value),
                                             QString());
        }
    }
    const QString text = GetParametersText();
    SetParametersText(QString());
    return text;
}
