#include "zuzoridiziza/DocUtils.h"

#include "Common/KvEnvironment.h"
#include "data/KvConnectionList.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaSource.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"

#include <algorithm>

const char* const KvFieldsConnections =
    "ACTIVE   |10|Подключать|ALIAS    |20|Алиас|TYPE     |20|Тип|LOGIN    |20|Логин|AUTH_TYPE|20|Авторизация|";
const char* const KvFieldsStandardButtons =
    "CLASS|15|Класс|HOTKEY|15|Клавиша|NAME|25|Название|PICKNAME|15|Картинка|TYPE|15|Тип|PROC|40|Процедура";
// A procedure's name is kept whole, however long (the grids show it in a column of 38 letters).
const char* const KvFieldsButtonProcedures = "CLASS|15|Класс|PROC|35|Процедура|NAME|100|Название|DESCRIPTION|200|Описание";
const char* const KvFieldsMenuProcedures = "PROC|25|Процедура|NAME|100|Название|DESCRIPTION|200|Описание";
// An action's name is the question it asks, and nothing bounds its texts where they are written:
// they are kept whole, however long.
const char* const KvFieldsActions =
    "ACTNAME|200|Название|ACTTYPE|200|Тип|ACTFIELDNAMES|500|Выходные поля|ACTREMARK|2000|Описание|";
// A script's name and description are kept whole, however long (the list's columns are as wide
// as their texts, and a long description wraps).
const char* const KvFieldsScripts = "NAME|100|Имя|DESCRIPTION|2000|Описание";

const QStringList& ComponentClasses()
{
    static const QStringList classes = {QStringLiteral("ANYONE"),        QStringLiteral("TKvDBGrid"),
                                        QStringLiteral("TKvDBReport"),   QStringLiteral("TKvDBPlanGrid"),
                                        QStringLiteral("TKvDBCube"),     QStringLiteral("TKvDBChart")};
    return classes;
}

namespace {
struct TFixedField {
    QString Name;
    TFieldType Type;
    int Size;
    QString Caption;
    int Width; // 0: by size
    bool Visible;
};

void DefineFixed(TClientDataSet* ADataSet, const QList<TFixedField>& AFields)
{
    ADataSet->Close();
    ADataSet->FieldDefs().Clear();
    for (const TFixedField& s : AFields)
        ADataSet->FieldDefs().Add(s.Name, s.Type, s.Size);
    ADataSet->CreateDataSet();
    for (const TFixedField& s : AFields) {
        TField* f = ADataSet->FieldByName(s.Name);
        f->SetDisplayLabel(s.Caption);
        if (s.Width > 0)
            f->SetDisplayWidth(s.Width);
        f->SetVisible(s.Visible);
    }
}

void FillLinks(const TKvExtraParameters& AParameters, TClientDataSet* ADataSet)
{
    for (int i = 0; i < AParameters.Count(); ++i) {
        const TKvExtraParameter& p = *AParameters.Items(i);
        ADataSet->AppendRecord({i, p.ParamName, GetParamTypeText(p), p.ParamFieldFrom, p.ParamFieldTo,
                                GetParamSignText(p), p.ParamValue, p.ParamSwitch});
    }
    ADataSet->First();
}
} // namespace

void DefineTable(TClientDataSet* ADataSet, const QString& AFieldList)
{
    ADataSet->Close();
    ADataSet->FieldDefs().Clear();
    QString rest = AFieldList;
    QStringList captions;
    QStringList names;
    while (!rest.isEmpty()) {
        const QString name = KvCutWord(rest, QChar('|'));
        const QString sizeText = KvCutWord(rest, QChar('|'));
        const QString caption = KvCutWord(rest, QChar('|'));
        bool ok = false;
        int size = sizeText.toInt(&ok);
        if (!ok)
            size = 20;
        if (name.isEmpty())
            continue;
        ADataSet->FieldDefs().Add(name, ftString, size);
        names << name;
        captions << caption;
    }
    ADataSet->CreateDataSet();
    for (int i = 0; i < names.size(); ++i) {
        TField* f = ADataSet->FieldByName(names[i]);
        f->SetDisplayLabel(captions[i]);
        // A column is at least as wide as its title, which the grid draws bold in the current column.
        f->SetDisplayWidth(std::max(f->DisplayWidth(), int(captions[i].size()) + 2));
    }
}

void DefineLinksTable(TClientDataSet* ADataSet)
{
    DefineFixed(ADataSet, {{QStringLiteral("NUMBER"), ftInteger, 0, QStringLiteral("№"), 0, false},
                           {QStringLiteral("NAME"), ftString, 20, QStringLiteral("Имя"), 0, true},
                           {QStringLiteral("TYPE"), ftString, 20, QStringLiteral("Тип"), 10, true},
                           {QStringLiteral("FIELDFROM"), ftString, 20, QStringLiteral("Поле извлечения"), 0, true},
                           {QStringLiteral("FIELDTO"), ftString, 20, QStringLiteral("Поле вставки"), 0, true},
                           {QStringLiteral("SIGN"), ftString, 20, QStringLiteral("Знак"), 7, true},
                           {QStringLiteral("VALUE"), ftString, 30, QStringLiteral("Значение"), 20, true},
                           {QStringLiteral("SWITCH"), ftString, 50, QStringLiteral("Переключатели"), 40, true}});
}

void DefineTablesTable(TClientDataSet* ADataSet)
{
    DefineFixed(ADataSet, {{QStringLiteral("DATABASE"), ftString, 30, QStringLiteral("База данных"), 10, true},
                           {QStringLiteral("NAME"), ftString, 30, QStringLiteral("Имя"), 15, true},
                           {QStringLiteral("ALIAS"), ftString, 30, QStringLiteral("Алиас"), 15, true},
                           {QStringLiteral("INDEX"), ftString, 50, QStringLiteral("Индекс"), 20, true},
                           {QStringLiteral("RELATION"), ftString, 300, QStringLiteral("Связи"), 50, true}});
}

void DefineFieldsTable(TClientDataSet* ADataSet)
{
    DefineFixed(ADataSet, {{QStringLiteral("NAME"), ftString, 50, QStringLiteral("Имя"), 25, true},
                           {QStringLiteral("CAPTION"), ftString, 50, QStringLiteral("Подпись"), 25, true},
                           {QStringLiteral("SWITCH"), ftString, 200, QStringLiteral("Переключатели"), 80, true}});
}

void FillTablesTable(const QString& AFileName, const QString& ASection, TClientDataSet* ADataSet)
{
    DefineTablesTable(ADataSet);
    TKvMetaSource source;
    source.LoadFromFile(AFileName, ASection);
    const TKvMetaTables& tables = source.MetaTables();
    for (int i = 0; i < tables.Count(); ++i) {
        const TKvMetaTable* t = tables[i];
        ADataSet->AppendRecord(
            {t->TableDatabaseName, t->TableName, t->GetTableAliasName(), t->TableIndexFieldName, t->TableRelation});
    }
    ADataSet->First();
}

void FillFieldsTable(const QString& AFileName, const QString& ASection, TClientDataSet* ADataSet)
{
    DefineFieldsTable(ADataSet);
    TKvMetaSource source;
    source.LoadFromFile(AFileName, ASection);
    const TKvMetaFields& fields = source.MetaFields();
    for (int i = 0; i < fields.Count(); ++i)
        ADataSet->AppendRecord({fields[i]->FieldName, fields[i]->FieldCaption, fields[i]->FieldSwitch});
    ADataSet->First();
}

void FillLinksTable(const QString& AFileName, const QString& ASection, TClientDataSet* ADataSet)
{
    DefineLinksTable(ADataSet);
    TKvExtraLink link;
    link.LoadFromFile(AFileName, ASection);
    FillLinks(link.ExtraParameters(), ADataSet);
}

void FillLinksTableFromText(const QString& AText, TClientDataSet* ADataSet)
{
    DefineLinksTable(ADataSet);
    TKvExtraParameters parameters;
    parameters.SetParametersText(AText);
    FillLinks(parameters, ADataSet);
}

void FillConnectionsTable(const TKvConnectionList* AConnectionList, TClientDataSet* ADataSet)
{
    DefineTable(ADataSet, QString::fromUtf8(KvFieldsConnections));
    if (AConnectionList) {
        for (int i = 0; i < AConnectionList->Count(); ++i) {
            const TKvConnectionDescriptor* d = AConnectionList->Descriptors(i);
            const QString login = d->AuthType() == atUserName ? AConnectionList->Login() : d->Login();
            ADataSet->AppendRecord({d->Active() ? QStringLiteral("Да") : QStringLiteral("Нет"), d->Alias(),
                                    d->ConnectionType(), login, d->AuthTypeStr()});
        }
    }
    ADataSet->First();
}

void FillStandardButtonsTable(const QString& AConfigFolder, TClientDataSet* ADataSet)
{
    DefineTable(ADataSet, QString::fromUtf8(KvFieldsStandardButtons));
    TKvIniFile ini(AConfigFolder + QStringLiteral("standard_buttons.ini"));
    for (const QString& cls : ComponentClasses()) {
        const QStringList lines =
            ini.ReadStrings(QStringLiteral("BUTTONSCONFIG_SECTION"), QStringLiteral("STANDARD_BUTTONS_") + cls);
        for (QString line : lines) {
            KvCutWord(line, QChar('='));
            const QString hotKey = KvCutWord(line, QChar('|'));
            const QString name = KvCutWord(line, QChar('|'));
            const QString picture = KvCutWord(line, QChar('|'));
            const QString type = KvCutWord(line, QChar('|'));
            const QString proc = KvCutWord(line, QChar('|'));
            if (name != QLatin1String("-"))
                ADataSet->AppendRecord({cls, hotKey, name, picture, type, proc});
        }
    }
    ADataSet->First();
}

namespace {
void AppendProcedures(const TKvIniFile& AIni, const QString& ASection, const QString& AClass, TClientDataSet* ADataSet)
{
    for (const QString& line : AIni.ReadSectionValues(ASection)) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        const int tab = value.indexOf(QLatin1Char('\t'));
        const QString caption = (tab < 0 ? value : value.left(tab)).trimmed();
        const QString description = tab < 0 ? QString() : value.mid(tab + 1);
        if (AClass.isNull())
            ADataSet->AppendRecord({name, caption, description});
        else
            ADataSet->AppendRecord({AClass, name, caption, description});
    }
}
} // namespace

void FillButtonProceduresTable(const QString& AConfigFolder, TClientDataSet* ADataSet)
{
    DefineTable(ADataSet, QString::fromUtf8(KvFieldsButtonProcedures));
    ADataSet->FieldByName(QStringLiteral("NAME"))->SetDisplayWidth(38);
    TKvIniFile ini(AConfigFolder + QStringLiteral("method_names.ini"));
    for (const QString& cls : ComponentClasses())
        AppendProcedures(ini, QStringLiteral("PROCEDURES_") + cls, cls, ADataSet);
    ADataSet->First();
}

void FillMenuProceduresTable(const QString& AConfigFolder, TClientDataSet* ADataSet)
{
    DefineTable(ADataSet, QString::fromUtf8(KvFieldsMenuProcedures));
    ADataSet->FieldByName(QStringLiteral("NAME"))->SetDisplayWidth(38);
    TKvIniFile ini(AConfigFolder + QStringLiteral("method_names.ini"));
    AppendProcedures(ini, QStringLiteral("PROCEDURES_TKVMENUCONFIG"), QString(), ADataSet);
    ADataSet->First();
}

void FillActionsTable(const TKvEnvironment* AEnvironment, TClientDataSet* ADataSet)
{
    DefineTable(ADataSet, QString::fromUtf8(KvFieldsActions));
    const std::pair<const char*, int> shown[] = {{"ACTNAME", 20}, {"ACTTYPE", 30}, {"ACTFIELDNAMES", 30}, {"ACTREMARK", 60}};
    for (const auto& [name, letters] : shown)
        ADataSet->FieldByName(QLatin1String(name))->SetDisplayWidth(letters);
    if (AEnvironment) {
        const TKvEnvActions& actions = AEnvironment->Actions();
        for (int i = 0; i < actions.Count(); ++i) {
            const TKvEnvAction* a = actions.Items(i);
            ADataSet->AppendRecord({a->ActName, a->ActType, a->ActFieldNames, a->ActRemark});
        }
    }
    ADataSet->First();
}

QString RunTypeToComponentClass(const QString& ARunType)
{
    if (ARunType == QLatin1String("GridWindow") || ARunType == QLatin1String("MasterDetailWindow"))
        return QStringLiteral("TKvDBGrid");
    if (ARunType == QLatin1String("CubeWindow"))
        return QStringLiteral("TKvDBCube");
    if (ARunType == QLatin1String("ChartWindow"))
        return QStringLiteral("TKvDBChart");
    if (ARunType == QLatin1String("ReportWindow"))
        return QStringLiteral("TKvDBReport");
    if (ARunType == QLatin1String("PlanWindow"))
        return QStringLiteral("TKvDBPlanGrid");
    return QString();
}

void DefineButtonFields(TKvIniClientDataSet* ADataSet, bool AActivate, bool AWithDescription)
{
    TFieldDefs& defs = ADataSet->FieldDefs();
    defs.Add(QStringLiteral("Code"), ftInteger);
    defs.Add(QStringLiteral("Caption"), ftString, 100);
    defs.Add(QStringLiteral("PicName"), ftString, 100);
    defs.Add(QStringLiteral("HotKey"), ftString, 20);
    defs.Add(QStringLiteral("ProcName"), ftString, 100);
    defs.Add(QStringLiteral("Type"), ftString, 100);
    if (AWithDescription)
        defs.Add(QStringLiteral("Description"), ftMemo);
    if (AActivate)
        ADataSet->SetActive(true);
}

void KvCopyFieldDefs(TDataSet* ASource, TDataSet* ADest)
{
    if (!ASource || !ADest)
        return;
    ADest->Close();
    ADest->FieldDefs().Clear();
    const TFieldDefs& defs = ASource->FieldDefs();
    if (defs.IsEmpty() && ASource->Active()) {
        for (int i = 0; i < ASource->FieldCount(); ++i) {
            const TField* f = ASource->Fields(i);
            ADest->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required());
        }
    } else {
        for (int i = 0; i < defs.Count(); ++i)
            ADest->FieldDefs().Add(defs[i].Name(), defs[i].DataType(), defs[i].Size(), defs[i].Required());
    }
    if (auto* client = qobject_cast<TClientDataSet*>(ADest))
        client->CreateDataSet();
}

void KvCopyRecords(TDataSet* ASource, TDataSet* ADest, int ACount)
{
    KvCopyFieldDefs(ASource, ADest);
    if (!ASource || !ADest)
        return;
    if (!ADest->Active())
        ADest->Open();
    ASource->DisableControls();
    ADest->DisableControls();
    try {
        int copied = 0;
        ASource->First();
        while (!ASource->Eof() && (ACount < 0 || copied < ACount)) {
            ADest->Append();
            const int n = qMin(ASource->FieldCount(), ADest->FieldCount());
            for (int i = 0; i < n; ++i)
                ADest->Fields(i)->SetAsString(ASource->Fields(i)->AsString());
            ADest->Post();
            ++copied;
            ASource->Next();
        }
    } catch (...) {
        ASource->EnableControls();
        ADest->EnableControls();
        throw;
    }
    ASource->EnableControls();
    ADest->EnableControls();
}

void KvTakeStoreList(TDataSet* AList, TClientDataSet* ADest)
{
    ADest->Close();
    ADest->FieldDefs().Clear();
    if (!AList) {
        ADest->CreateDataSet();
        return;
    }
    struct TCloseList {
        TDataSet* List;
        ~TCloseList() { List->Close(); }
    } closeList{AList};
    if (!AList->Active())
        AList->Open();
    for (int i = 0; i < AList->FieldCount(); ++i) {
        const TField* f = AList->Fields(i);
        ADest->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), false);
    }
    ADest->CreateDataSet();
    for (int i = 0; i < AList->FieldCount(); ++i) {
        const TField* from = AList->Fields(i);
        TField* to = ADest->FieldByName(from->FieldName());
        to->SetDisplayLabel(from->DisplayLabel());
        to->SetDisplayWidth(from->DisplayWidth());
        to->SetVisible(from->Visible());
    }
    AList->DisableControls();
    ADest->DisableControls();
    try {
        for (AList->First(); !AList->Eof(); AList->Next()) {
            ADest->Append();
            for (int i = 0; i < AList->FieldCount(); ++i)
                ADest->Fields(i)->SetValue(AList->Fields(i)->Value());
            ADest->Post();
        }
    } catch (...) {
        AList->EnableControls();
        ADest->EnableControls();
        throw;
    }
    AList->EnableControls();
    ADest->EnableControls();
    ADest->First();
}

QString GetParamTypeText(const TKvExtraParameter& AParameter)
{
    switch (AParameter.ParamType) {
    case ptFilter: return QStringLiteral("FILTER");
    case ptInfo: return QStringLiteral("INFO");
    case ptSpecial: return QStringLiteral("SPECIAL");
    case ptOverlay: return QStringLiteral("OVERLAY");
    }
    return QString();
}

QString GetParamSignText(const TKvExtraParameter& AParameter)
{
    return KvParamSignWord(AParameter.ParamSign);
}
