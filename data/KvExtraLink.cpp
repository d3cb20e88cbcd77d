#include "data/KvExtraLink.h"
#include "framework/db/DatabaseError.h"

#include "data/KvMetaSource.h"
#include "data/KvSqlMacros.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/text/StringList.h"

#include <QFileInfo>
#include <QRegularExpression>

const QStringList PARAM_TYPE_NAMES{QStringLiteral("FILTER"), QStringLiteral("INFO"), QStringLiteral("SPECIAL"),
                                   QStringLiteral("OVERLAY")};
const QStringList PARAM_SIGN_NAMES{QStringLiteral("="),
                                   QStringLiteral(">"),
                                   QStringLiteral("<"),
                                   QStringLiteral("<>"),
                                   QStringLiteral(">="),
                                   QStringLiteral("<="),
                                   QStringLiteral("Внутри"),
                                   QStringLiteral("Внутри слева"),
                                   QStringLiteral("Внутри справа")};

QString KvParamTypeWord(TParameterType AType)
{
    return PARAM_TYPE_NAMES.value(int(AType), PARAM_TYPE_NAMES.first());
}

QString KvParamSignWord(TSign ASign)
{
    return PARAM_SIGN_NAMES.value(int(ASign), PARAM_SIGN_NAMES.first());
}

TParameterType KvParamTypeFromWord(const QString& AWord)
{
    const int i = int(PARAM_TYPE_NAMES.indexOf(AWord));
    return i < 0 ? ptFilter : TParameterType(i);
}

TSign KvParamSignFromWord(const QString& AWord)
{
    const int i = int(PARAM_SIGN_NAMES.indexOf(AWord));
    return i < 0 ? snEqual : TSign(i);
}

TSign KvParamPlainSignFromWord(const QString& AWord)
{
    const int i = int(PARAM_SIGN_NAMES.indexOf(AWord));
    return i < 0 || i > int(snLessEqual) ? snEqual : TSign(i);
}

// ---- Values ----

bool KvLinkValueIsLiteral(const QString& AValue)
{
    static const QRegularExpression literal(QStringLiteral("^'([^']|'')*'$"));
    return literal.match(AValue).hasMatch();
}

QString KvLinkValueText(const QString& AValue)
{
    if (!KvLinkValueIsLiteral(AValue))
        return AValue;
    QString text = AValue.mid(1, AValue.size() - 2);
    text.replace(QStringLiteral("''"), QStringLiteral("'"));
    return text;
}

QString KvLinkQuotedValue(const QString& AValue)
{
    return KvLinkValueIsLiteral(AValue) ? AValue : KvLinkStringLiteral(AValue);
}

QString KvLinkStringLiteral(const QString& AText)
{
    QString text = AText;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

bool KvLinkValueIsNull(const QString& AValue)
{
    return AValue.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

QString KvLinkPlainText(const QString& AValue)
{
    return KvLinkValueIsNull(AValue) ? QString() : KvLinkValueText(AValue);
}

QString KvLinkSqlText(const QString& AValue, TKvSqlContext AContext)
{
    return AContext == scCode ? AValue : KvLinkPlainText(AValue);
}

QVariant KvLinkParamValue(const QString& AValue)
{
    if (KvLinkValueIsNull(AValue))
        return QVariant();
    if (KvLinkValueIsLiteral(AValue))
        return KvLinkValueText(AValue);
    static const QRegularExpression whole(QStringLiteral("^\\s*-?\\d{1,18}\\s*$"));
    static const QRegularExpression decimal(QStringLiteral("^\\s*-?\\d+[.,]\\d+\\s*$"));
    // A date field is written "dd.mm.yyyy", a date and time field with its time after it
    // ("dd.mm.yyyy hh:mm:ss"), a time field as the time alone: bound, each is the value of its
    // field's type.
    static const QRegularExpression date(QStringLiteral(
        "^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression time(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    if (whole.match(AValue).hasMatch())
        return AValue.trimmed().toLongLong();
    if (decimal.match(AValue).hasMatch())
        return QString(AValue.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    const QRegularExpressionMatch d = date.match(AValue);
    if (d.hasMatch()) {
        const QDate day(d.captured(3).toInt(), d.captured(2).toInt(), d.captured(1).toInt());
        if (!d.hasCaptured(4) && day.isValid())
            return day;
        const QDateTime stamp(day, QTime(d.captured(4).toInt(), d.captured(5).toInt(), d.captured(6).toInt()));
        if (d.hasCaptured(4) && stamp.isValid())
            return stamp;
    }
    const QRegularExpressionMatch t = time.match(AValue);
    if (t.hasMatch()) {
        const QTime value(t.captured(1).toInt(), t.captured(2).toInt(), t.captured(3).toInt());
        if (value.isValid())
            return value;
    }
    return AValue;
}

QString KvLinkFilterTerm(const QString& AFieldTo, TSign ASign, const QString& AValue)
{
    const TSign sign = ASign > snLessEqual ? snEqual : ASign;
    const QString word = KvParamSignWord(sign);
    if ((sign == snEqual || sign == snNotEqual) && AValue.trimmed() == QLatin1String("NULL"))
        return AFieldTo + word + QStringLiteral("NULL");
    return AFieldTo + word + KvLinkQuotedValue(AValue);
}

// ---- The parameter text ----

namespace {

QString Item(const QString& AText)
{
    QString text = KvTrim(AText);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

} // namespace

QString KvLinkParameterLine(const TKvLinkParameterItems& AItems)
{
    QString line = QLatin1Char(' ') + Item(AItems.Name);
    for (const QString* item : {&AItems.TypeWord, &AItems.FieldFrom, &AItems.FieldTo, &AItems.SignWord, &AItems.Value,
                                &AItems.Switch})
        line += QStringLiteral(" \t ") + Item(*item);
    return line + QStringLiteral(" \t");
}

QList<TKvLinkParameterItems> KvParseLinkParameters(const QString& AText)
{
    QList<TKvLinkParameterItems> result;
    QString rest = AText;
    while (rest.contains(QLatin1Char('\t'))) {
        TKvLinkParameterItems p;
        p.Name = KvCutWord(rest, QLatin1Char('\t'));
        p.TypeWord = KvCutWord(rest, QLatin1Char('\t'));
        p.FieldFrom = KvCutWord(rest, QLatin1Char('\t'));
        p.FieldTo = KvCutWord(rest, QLatin1Char('\t'));
        p.SignWord = KvCutWord(rest, QLatin1Char('\t'));
        p.Value = KvCutWord(rest, QLatin1Char('\t'));
        p.Switch = KvCutWord(rest, QLatin1Char('\t'));
        result.append(p);
    }
    return result;
}

const QStringList& KvExtraLinkSwitchLines()
{
    static const QStringList lines{
        QStringLiteral("APP_VARIABLE=Переменная приложения"),
        QStringLiteral("ANYFILTER=Установка произвольного фильтра. Можно с макроподстановкой переменных"),
        QStringLiteral("DEFAULT=Значение по-умолчанию. Например, DEFAULT-1|Не определено"),
        QStringLiteral("IFEMPTY=Значение для пустых значений. Например, IFEMPTY-1|Не определено"),
        QStringLiteral("NOTNULL=Это поле обязательно для ввода. Дожно быть непустым"),
        QStringLiteral("CURRENT_FIELD=Значение поля по текущей выбранной записи"),
        QStringLiteral("CURRENT_BUTTON=Запущенная кнопка CURRENT_BUTTON CODE        - Код кнопки CURRENT_BUTTON "
                       "CAPTION     - Подпись кнопки,"),
        QStringLiteral("MAXLENGTH=Максимальная длина строки. Например, MAXLENGTH 5"),
        QStringLiteral("MINLENGTH=Минимальная длина строки. Наприме, MINLENGTH 1"),
        QStringLiteral("INPUT_DATE=Ввод с клавиатуры даты"),
        QStringLiteral("INPUT_FLOAT=Ввод с клавиатуры числа"),
        QStringLiteral("INPUT_LISTBOX=Выпадающий список из фиксированного списка LISTBOX XXX-YYY-ZZZ"),
        QStringLiteral("INPUT_CHECKBOX=Ввод логической величины Да/Нет"),
        QStringLiteral("INPUT_STRING=Ввод строки с клавиатуры"),
        QStringLiteral("INPUT_EDITMASK=Маскированный ввод. Например, INPUT_EDITMASK !90.00,00~1~ "),
        QStringLiteral("INPUT_COUNTER=Ввод целого числа. Можно указать минимум и максимуму. Например, INPUT_COUNTER "
                       "0-100"),
        QStringLiteral("INPUT_MEMO=Ввод многострочного текста с клавиатуры. MEMO n, где n - высота поля"),
        QStringLiteral("INPUT_WINDOW=Выбор окна параметры: Код_окна - Строка_подписи - Поле ключа")};
    return lines;
}

// ---- One parameter ----

bool TKvExtraParameter::SwitchOn(const QString& ASwitch) const
{
    const QString sw = KvUpperCase(ASwitch.trimmed());
    return !sw.isEmpty() && KvUpperCase(ParamSwitch.trimmed()).contains(sw);
}

QString TKvExtraParameter::SwitchValue(const QString& ASwitch) const
{
    return KvSwitchParam(ParamSwitch, ASwitch, 0, QStringLiteral(";"));
}

// ---- The list ----

TKvExtraParameter* TKvExtraParameters::AddMetaParameter(const QString& AParamName, TParameterType AParamType,
                                                        const QString& AParamFieldFrom, const QString& AParamFieldTo,
                                                        const QString& AParamValue, const QString& AParamSwitch,
                                                        TSign AParamSign)
{
    auto p = std::make_unique<TKvExtraParameter>();
    p->ParamName = AParamName;
    p->ParamType = AParamType;
    p->ParamFieldFrom = AParamFieldFrom;
    p->ParamFieldTo = AParamFieldTo;
    p->ParamValue = AParamValue;
    p->ParamSwitch = AParamSwitch;
    p->ParamSign = AParamSign;
    FItems.push_back(std::move(p));
    return FItems.back().get();
}

TKvExtraParameter* TKvExtraParameters::FindParameter(const QString& AParameterName) const
{
    const QString name = KvUpperCase(AParameterName.trimmed());
    for (const auto& p : FItems)
        if (KvUpperCase(p->ParamName.trimmed()) == name)
            return p.get();
    return nullptr;
}

TKvExtraParameter* TKvExtraParameters::ParameterByName(const QString& AParameterName) const
{
    TKvExtraParameter* p = FindParameter(AParameterName);
    if (!p)
        throw EKvException(QStringLiteral("Не найден параметер: ") + AParameterName);
    return p;
}

void TKvExtraParameters::Assign(const TKvExtraParameters& ASource)
{
    if (&ASource == this)
        return;
    FItems.clear();
    for (const auto& p : ASource.FItems)
        FItems.push_back(std::make_unique<TKvExtraParameter>(*p));
}

QString TKvExtraParameters::ParametersText() const
{
    QString text;
    for (const auto& p : FItems) {
        if (!text.isEmpty())
            text += QChar(15);
        text += KvLinkParameterLine({p->ParamName, KvParamTypeWord(p->ParamType), p->ParamFieldFrom, p->ParamFieldTo,
                                     KvParamSignWord(p->ParamSign), p->ParamValue, p->ParamSwitch});
    }
    return text;
}

void TKvExtraParameters::SetParametersText(const QString& AText)
{
    ParamsClear();
    for (const TKvLinkParameterItems& i : KvParseLinkParameters(AText))
        AddMetaParameter(i.Name, KvParamTypeFromWord(i.TypeWord), i.FieldFrom, i.FieldTo, i.Value, i.Switch,
                         KvParamSignFromWord(i.SignWord));
}

QString TKvExtraParameters::GetFilter() const
{
    QString filter;
    for (const auto& p : FItems) {
        if (p->ParamType != ptFilter)
            continue;
        if (!filter.isEmpty())
            filter += QStringLiteral(" AND ");
        if (p->SwitchOn(QStringLiteral("ANYFILTER")))
            filter += QLatin1Char('(') + ReplaceVariablesToText(p->SwitchValue(QStringLiteral("ANYFILTER")))
                      + QStringLiteral(") ");
        else
            filter += KvLinkFilterTerm(p->ParamFieldTo, p->ParamSign, p->ParamValue) + QLatin1Char(' ');
    }
    return filter;
}

QString TKvExtraParameters::ReplaceVariablesToText(const QString& AText) const
{
    const TKvExtraLink* link = ExtraLink;
    return KvReplaceSqlMacros(AText, [link](const QString& AName, TKvSqlContext AContext, QString& AValue,
                                             bool& AIsText) {
        AIsText = false;
        QString value;
        if (link && link->FindValue(AName, value)) {
            AValue = KvLinkSqlText(value, AContext);
            return true;
        }
        const QString name = AName.trimmed();
        if (!link || !link->OnVariableEvent || name.isEmpty())
            return false;
        AValue = link->OnVariableEvent(name);
        return true;
    });
}

// ---- The link ----

TKvExtraLink::TKvExtraLink(QObject* AOwner)
    : TComponent(AOwner), FExtraParameters(this), FOutParameters(this),
      FVariablesList(std::make_unique<TStringList>())
{
}

TKvExtraLink::~TKvExtraLink() = default;

namespace {

const char* const kItemKeys[] = {"PARAM_NAME", "PARAM_TYPE", "PARAM_FIELDFROM", "PARAM_FIELDTO",
                                 "PARAM_SIGN", "PARAM_VALUE", "PARAM_SWITCH"};

QString LineKey(const char* AWord, int AIndex)
{
    return QLatin1String(AWord) + QStringLiteral("_Line_") + QString::number(AIndex);
}

} // namespace

void KvSaveLinkParameters(TKvIniFile* AIniFile, const QString& ASection, const QList<TKvLinkParameterItems>& AItems)
{
    const int n = int(AItems.size());
    AIniFile->WriteInteger(ASection, QStringLiteral("PARAM_COUNT"), n);
    for (const char* key : kItemKeys)
        AIniFile->WriteInteger(ASection, QLatin1String(key) + QStringLiteral("_Lines"), n);
    for (int i = 0; i < n; ++i) {
        const TKvLinkParameterItems& p = AItems.at(i);
        const QString* values[] = {&p.Name, &p.TypeWord, &p.FieldFrom, &p.FieldTo, &p.SignWord, &p.Value, &p.Switch};
        for (int k = 0; k < 7; ++k)
            AIniFile->WriteString(ASection, LineKey(kItemKeys[k], i), *values[k]);
    }
}

QList<TKvLinkParameterItems> KvLoadLinkParameters(TKvIniFile* AIniFile, const QString& ASection)
{
    int n = AIniFile->ReadInteger(ASection, QStringLiteral("PARAM_COUNT"), 0);
    if (n == 0)
        n = AIniFile->ReadInteger(ASection, QStringLiteral("PARAM_NAME_Lines"), 0);
    QList<TKvLinkParameterItems> result;
    for (int i = 0; i < n; ++i) {
        TKvLinkParameterItems p;
        QString* values[] = {&p.Name, &p.TypeWord, &p.FieldFrom, &p.FieldTo, &p.SignWord, &p.Value, &p.Switch};
        for (int k = 0; k < 7; ++k)
            *values[k] = AIniFile->ReadString(ASection, LineKey(kItemKeys[k], i),
                                              k == 4 ? QStringLiteral("=") : QString());
        result.append(p);
    }
    return result;
}

void TKvExtraLink::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    if (!QFileInfo::exists(AFileName))
        return;
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASection);
}

void TKvExtraLink::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    FExtraParameters.ParamsClear();
    FOutParameters.ParamsClear();
    for (const TKvLinkParameterItems& i : KvLoadLinkParameters(AIniFile, ASection))
        FExtraParameters.AddMetaParameter(i.Name, KvParamTypeFromWord(i.TypeWord), i.FieldFrom, i.FieldTo, i.Value,
                                          i.Switch, KvParamSignFromWord(i.SignWord));
    CaptionTemplate = AIniFile->ReadString(ASection, QStringLiteral("CAPTION_TEMPLATE"), QString());
}

void TKvExtraLink::SaveToFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    SaveToIni(&ini, ASection);
    ini.UpdateFile();
}

void TKvExtraLink::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    QList<TKvLinkParameterItems> items;
    for (int i = 0; i < FExtraParameters.Count(); ++i) {
        const TKvExtraParameter* p = FExtraParameters.Items(i);
        items.append({p->ParamName, KvParamTypeWord(p->ParamType), p->ParamFieldFrom, p->ParamFieldTo,
                      KvParamSignWord(p->ParamSign), p->ParamValue, p->ParamSwitch});
    }
    KvSaveLinkParameters(AIniFile, ASection, items);
    AIniFile->WriteString(ASection, QStringLiteral("CAPTION_TEMPLATE"), CaptionTemplate);
}

void TKvExtraLink::CopyInformationTo(TKvExtraLink* AAcceptor) const
{
    AAcceptor->FExtraParameters.Assign(FExtraParameters);
    AAcceptor->FOutParameters.Assign(FOutParameters);
    AAcceptor->CaptionTemplate = CaptionTemplate;
    AAcceptor->CaptionDialog = CaptionDialog;
    AAcceptor->FVariablesList->Assign(*FVariablesList);
    AAcceptor->FMetaSource = FMetaSource;
    AAcceptor->FDataInputDlg = FDataInputDlg;
    AAcceptor->DataInputDlgProvider = DataInputDlgProvider;
    AAcceptor->OnVariableEvent = OnVariableEvent;
}

// ---- Values ----

void TKvExtraLink::ReadOutside()
{
    if (!OnVariableEvent)
        return;
    for (int i = 0; i < FExtraParameters.Count(); ++i) {
        TKvExtraParameter* p = FExtraParameters.Items(i);
        if (p->SwitchOn(QStringLiteral("APP_VARIABLE")))
            p->ParamValue = OnVariableEvent(p->ParamFieldFrom);
    }
}

void TKvExtraLink::ReplaceDefault()
{
    for (int i = 0; i < FExtraParameters.Count(); ++i) {
        TKvExtraParameter* p = FExtraParameters.Items(i);
        if (p->SwitchOn(QStringLiteral("INPUT_WINDOW")))
            continue;
        if (p->SwitchOn(QStringLiteral("IFEMPTY")) && p->ParamValue.trimmed().isEmpty())
            p->ParamValue = p->SwitchValue(QStringLiteral("IFEMPTY"));
        if (p->SwitchOn(QStringLiteral("DEFAULT")))
            p->ParamValue = ReplaceText(p->SwitchValue(QStringLiteral("DEFAULT")));
    }
}

TKvDataInputDlg* TKvExtraLink::InputDialog() const
{
    if (FDataInputDlg)
        return FDataInputDlg;
    return DataInputDlgProvider ? DataInputDlgProvider() : nullptr;
}

bool TKvExtraLink::TalkToUser()
{
    TKvDataInputDlg* dlg = InputDialog();
    if (!dlg) {
        Dialogs().ShowMessage(QStringLiteral("Не указан компонент диалога с пользователем"));
        return false;
    }
    static const QStringList inputs{QStringLiteral("INPUT_STRING"),   QStringLiteral("INPUT_MEMO"),
                                    QStringLiteral("INPUT_FLOAT"),    QStringLiteral("INPUT_DATE"),
                                    QStringLiteral("INPUT_LISTBOX"),  QStringLiteral("INPUT_CHECKBOX"),
                                    QStringLiteral("INPUT_EDITMASK"), QStringLiteral("INPUT_COUNTER"),
                                    QStringLiteral("INPUT_WINDOW")};
    dlg->OnVariableEvent = OnVariableEvent;
    dlg->InputCells()->ClearCells();
    for (int i = 0; i < FExtraParameters.Count(); ++i) {
        const TKvExtraParameter* p = FExtraParameters.Items(i);
        for (const QString& word : inputs)
            if (p->SwitchOn(word)) {
                dlg->InputCells()->AddCell(p->ParamName, p->ParamValue, p->ParamSwitch);
                break;
            }
    }
    bool result = true;
    if (dlg->InputCells()->Count() > 0) {
        dlg->InputWindow()->setWindowTitle(CaptionDialog);
        dlg->Prepare();
        result = dlg->Execute();
        if (result)
            for (int c = 0; c < dlg->InputCells()->Count(); ++c) {
                const TKvInputCell* cell = dlg->InputCells()->Items(c);
                for (int i = 0; i < FExtraParameters.Count(); ++i)
                    if (FExtraParameters.Items(i)->ParamName == cell->Caption())
                        FExtraParameters.Items(i)->ParamValue = cell->Value();
            }
    }
    if (AddCurrentFields())
        result = true;
    return result;
}

bool TKvExtraLink::AddCurrentFields()
{
    if (!CheckActive())
        return false;
    TDataSet* ds = FMetaSource->DataSet();
    bool result = false;
    for (int i = 0; i < FExtraParameters.Count(); ++i) {
        TKvExtraParameter* p = FExtraParameters.Items(i);
        if (p->ParamSwitch != QLatin1String("CURRENT_FIELD"))
            continue;
        TField* f = ds->FieldByName(p->ParamFieldFrom);
        p->ParamValue = f->IsNull() ? QStringLiteral("NULL") : f->AsString();
        result = true;
    }
    return result;
}

bool TKvExtraLink::AddAnyValue(const QString& ASwitch, const QString& AName, const QString& AValue)
{
    if (!CheckActive())
        return false;
    bool result = false;
    for (int i = 0; i < FExtraParameters.Count(); ++i) {
        TKvExtraParameter* p = FExtraParameters.Items(i);
        if (p->ParamSwitch == ASwitch && p->ParamFieldFrom == AName) {
            p->ParamValue = AValue;
            result = true;
        }
    }
    return result;
}

bool TKvExtraLink::CheckAnySwitch(const QString& ASwitch) const
{
    if (!CheckActive())
        return false;
    for (int i = 0; i < FExtraParameters.Count(); ++i)
        if (FExtraParameters.Items(i)->ParamSwitch == ASwitch)
            return true;
    return false;
}

void TKvExtraLink::AddSpecialParameters()
{
    if (!CheckReady())
        return;
    TDataSet* ds = FMetaSource->DataSet();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        TKvExtraParameter* p = FOutParameters.FindParameter(f->FieldName());
        if (!p)
            p = FOutParameters.AddMetaParameter(f->FieldName(), ptSpecial, QString(), QString(), QString(), QString(),
                                                snEqual);
        p->ParamType = ptSpecial;
        p->ParamFieldFrom = f->FieldName();
        p->ParamFieldTo = f->FieldName();
        p->ParamValue = f->Text();
        p->ParamSwitch.clear();
    }
}

void TKvExtraLink::AddOverlayParameters(const QString& AParametersText)
{
    for (const TKvLinkParameterItems& i : KvParseLinkParameters(AParametersText))
        if (KvParamTypeFromWord(i.TypeWord) == ptOverlay)
            FExtraParameters.AddMetaParameter(i.Name, ptOverlay, i.FieldFrom, i.FieldTo, i.Value, i.Switch,
                                              KvParamSignFromWord(i.SignWord));
}

// ---- The window's data ----

void TKvExtraLink::Filtering()
{
    TDataSet* ds = FMetaSource ? FMetaSource->DataSet() : nullptr;
    if (!ds)
        return;
    const QString e = FExtraParameters.GetFilter();
    const QString o = FOutParameters.GetFilter();
    try {
        if (e.isEmpty())
            ds->SetFilter(o);
        else if (o.isEmpty())
            ds->SetFilter(e);
        else
            ds->SetFilter(e + QStringLiteral(" AND ") + o);
        ds->SetFiltered(true);
    } catch (const EFilterError&) {
        // The data set keeps its rows when a filter fails; the window's rows are the ones its
        // link selects, and a filter that cannot be worked out selects none.
        ds->SetFilter(QStringLiteral("FALSE"));
        ds->SetFiltered(true);
        throw;
    }
}

void TKvExtraLink::SetNewValues(const TKvExtraParameters& AParameters)
{
    if (!FMetaSource)
        return;
    for (int i = 0; i < AParameters.Count(); ++i) {
        const TKvExtraParameter* p = AParameters.Items(i);
        if (p->ParamType != ptFilter || p->ParamSign != snEqual || p->ParamFieldTo.isEmpty())
            continue;
        // A new record takes the text the value stands for (NULL writes nothing).
        const QString value = KvLinkPlainText(p->ParamValue);
        FMetaSource->MetaFields().MetaFieldByName(p->ParamFieldTo)->NewValue = value;
    }
}

void TKvExtraLink::ActivateParameters()
{
    if (!CheckReady())
        return;
    Filtering();
    SetNewValues(FExtraParameters);
    SetNewValues(FOutParameters);
    TStringList& vars = FMetaSource->VariablesList();
    vars.Clear();
    for (const TKvExtraParameters* list : {&FExtraParameters, &FOutParameters})
        for (int i = 0; i < list->Count(); ++i) {
            const TKvExtraParameter* p = list->Items(i);
            if (!p->ParamName.trimmed().isEmpty())
                vars.Add(p->ParamName + QLatin1Char('=') + p->ParamValue);
        }
}

// ---- Texts ----

bool TKvExtraLink::FindValue(const QString& AName, QString& AValue, bool AReceivedFirst) const
{
    const TKvExtraParameters* lists[2] = {&FExtraParameters, &FOutParameters};
    if (AReceivedFirst)
        std::swap(lists[0], lists[1]);
    for (const TKvExtraParameters* list : lists)
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->ParamName == AName) {
                AValue = list->Items(i)->ParamValue;
                return true;
            }
    return false;
}

namespace {

// Every "[name]" the lookup knows replaced in one pass: replaced text is not searched again.
QString ReplaceBracketNames(const QString& AText, const std::function<bool(const QString&, QString&)>& ALookup)
{
    QString out;
    int i = 0;
    while (i < AText.size()) {
        const int open = int(AText.indexOf(QLatin1Char('['), i));
        const int close = open < 0 ? -1 : int(AText.indexOf(QLatin1Char(']'), open + 1));
        if (close < 0)
            break;
        out += AText.mid(i, open - i);
        QString value;
        const QString name = AText.mid(open + 1, close - open - 1);
        if (!name.contains(QLatin1Char('[')) && ALookup(name, value)) {
            out += value;
            i = close + 1;
        } else {
            out += QLatin1Char('[');
            i = open + 1;
        }
    }
    return out + AText.mid(i);
}

} // namespace

QString TKvExtraLink::ReplaceText(const QString& AText) const
{
    return ReplaceBracketNames(AText, [this](const QString& AName, QString& AValue) {
        if (!FindValue(AName, AValue))
            return false;
        AValue = KvReplaceQuotationMark(KvLinkPlainText(AValue));
        return true;
    });
}

QString TKvExtraLink::ReplaceTextInSql(const QString& ASql) const
{
    return KvReplaceSqlMacros(ASql, [this](const QString& AName, TKvSqlContext AContext, QString& AValue,
                                           bool& AIsText) {
        AIsText = false;
        QString value;
        if (!FindValue(AName, value))
            return false;
        AValue = KvLinkSqlText(value, AContext);
        return true;
    });
}

QString TKvExtraLink::GetCaptionString() const
{
    return ReplaceBracketNames(CaptionTemplate, [this](const QString& AName, QString& AValue) {
        if (!FindValue(AName, AValue, true))
            return false;
        AValue = KvLinkPlainText(AValue);
        return true;
    });
}

QString TKvExtraLink::GetAllParametersText() const
{
    return FExtraParameters.ParametersText() + FOutParameters.ParametersText();
}

void TKvExtraLink::CreateSpecialClientDataSet(QObject* AOwner)
{
    delete FSpecialDataSet.data();
    auto* cds = new TClientDataSet(AOwner);
    FSpecialDataSet = cds;
    cds->setObjectName(SpecialClientDataSetName);
    QList<const TKvExtraParameter*> used;
    for (int i = 0; i < FOutParameters.Count(); ++i) {
        const TKvExtraParameter* p = FOutParameters.Items(i);
        if (p->ParamName.isEmpty())
            continue;
        cds->FieldDefs().Add(p->ParamName, ftString, qMax(1, int(KvLinkPlainText(p->ParamValue).size())), false);
        used.append(p);
    }
    if (used.isEmpty())
        return;
    cds->CreateDataSet();
    if (!cds->Active())
        cds->Open();
    cds->Insert();
    // The record holds what the values stand for: a literal's text, NULL as a null.
    for (const TKvExtraParameter* p : used)
        if (KvLinkValueIsNull(p->ParamValue))
            cds->FieldByName(p->ParamName)->Clear();
        else
            cds->FieldByName(p->ParamName)->SetAsString(KvLinkPlainText(p->ParamValue));
    cds->Post();
}

bool TKvExtraLink::CheckReady() const
{
    if (FMetaSource && FMetaSource->DataSet())
        return true;
    Dialogs().ShowMessage(QStringLiteral("Не указан источник."));
    return false;
}

bool TKvExtraLink::CheckActive() const
{
    return FMetaSource && FMetaSource->DataSet() && FMetaSource->DataSet()->Active();
}

void TKvExtraLink::RunProc(const TNotifyEvent& AProc, QObject* Sender) const
{
    if (!AProc) {
        Dialogs().MessageBox(QString(), QStringLiteral("Метод  не найден."), mbOK, mtError);
        return;
    }
    AProc(Sender);
}

QList<QPair<QString, QString>> TKvExtraLink::ScriptParameters() const
{
    QList<QPair<QString, QString>> result;
    for (const TKvExtraParameters* list : {&FExtraParameters, &FOutParameters})
        for (int i = 0; i < list->Count(); ++i)
            result.append({list->Items(i)->ParamName, list->Items(i)->ParamValue});
    return result;
}

void TKvExtraLink::AskParameters()
{
    TalkToUser();
    ReadOutside();
}

std::function<std::unique_ptr<IKvScriptLink>()> KvExtraLinkFactory(std::function<TKvDataInputDlg*()> ADialogProvider)
{
    return [ADialogProvider]() {
        auto link = std::make_unique<TKvExtraLink>();
        link->DataInputDlgProvider = ADialogProvider;
        return std::unique_ptr<IKvScriptLink>(std::move(link));
    };
}

QString CreateFilterStr(const TKvExtraLink* AExtraLink)
{
    QString filter;
    if (!AExtraLink)
        return filter;
    QStringList names; // upper-cased
    for (const TKvExtraParameters* list : {&AExtraLink->OutParameters(), &AExtraLink->ExtraParameters()})
        for (int i = 0; i < list->Count(); ++i) {
            const TKvExtraParameter* p = list->Items(i);
            const QString key = KvUpperCase(p->ParamName);
            if (names.contains(key))
                continue;
            names << key;
            filter += p->ParamName + QLatin1Char('=') + p->ParamValue + QStringLiteral("\r\n");
        }
    return filter;
}
