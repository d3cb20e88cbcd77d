#include "data/KvMetaData.h"

#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"

#include <QFileInfo>

const char* const KvNamedFilterBeginTag = "/* INSERT NAMEDFILTER BEGIN */";
const char* const KvNamedFilterEndTag = "/* INSERT NAMEDFILTER END */";

const QStringList KV_COMPARE_OPERATORS{QString(),
                                       QStringLiteral("="),
                                       QStringLiteral("<>"),
                                       QStringLiteral("<"),
                                       QStringLiteral("<="),
                                       QStringLiteral(">"),
                                       QStringLiteral(">="),
                                       QStringLiteral("IS NULL"),
                                       QStringLiteral("IS NOT NULL")};

namespace {

const char* const kTechnologyWords[] = {"BDE_TYPE",    "ADO_TYPE",    "CDE_TYPE", "CLIENT_TYPE",
                                        "CUSTOM_TYPE", "CUSTOM_TYPE", "IBX_TYPE"};

QString Key(const char* AName, int AIndex)
{
    return QLatin1String(AName) + QStringLiteral("_Line_") + QString::number(AIndex);
}

// The count of a list: the count key, or, when it is 0 or missing, the older "<name>_Lines".
int ListCount(TKvIniFile* AIniFile, const QString& ASection, const char* ACountKey, const char* AListName)
{
    int count = AIniFile->ReadInteger(ASection, QLatin1String(ACountKey), 0);
    if (count <= 0)
        count = AIniFile->ReadInteger(ASection, QLatin1String(AListName) + QStringLiteral("_Lines"), 0);
    return qMax(0, count);
}

QString Norm(const QString& AText)
{
    return KvUpperCase(AText.trimmed());
}

template <typename List>
void MoveItem(List& AItems, int AFrom, int ATo)
{
    if (AFrom == ATo || AFrom < 0 || ATo < 0 || AFrom >= int(AItems.size()) || ATo >= int(AItems.size()))
        return;
    auto item = std::move(AItems[size_t(AFrom)]);
    AItems.erase(AItems.begin() + AFrom);
    AItems.insert(AItems.begin() + ATo, std::move(item));
}

} // namespace

// ---- Enumeration words ----

TDataTechnology KvStringToDataTechnology(const QString& AText)
{
    if (AText == QLatin1String("BDE_TYPE"))
        return dtBDE;
    if (AText == QLatin1String("ADO_TYPE"))
        return dtADO;
    if (AText == QLatin1String("CDE_TYPE"))
        return dtCDE;
    if (AText == QLatin1String("CLIENT_TYPE"))
        return dtClient;
    if (AText == QLatin1String("IBX_TYPE"))
        return dtIBX;
    return dtCustom;
}

QString KvDataTechnologyToString(TDataTechnology AValue)
{
    const int i = int(AValue);
    if (i < 0 || i > int(dtIBX))
        return QStringLiteral("CUSTOM_TYPE");
    return QLatin1String(kTechnologyWords[i]);
}

TDataType KvStringToDataType(const QString& AText)
{
    if (AText == QLatin1String("QUERY"))
        return dtQuery;
    if (AText == QLatin1String("QUERYTABLE"))
        return dtQueryTable;
    return dtTable;
}

QString KvDataTypeToString(TDataType AValue)
{
    switch (AValue) {
    case dtQuery: return QStringLiteral("QUERY");
    case dtQueryTable: return QStringLiteral("QUERYTABLE");
    case dtTable: break;
    }
    return QStringLiteral("TABLE");
}

TFilterType KvStringToFilterType(const QString& AText)
{
    return StringToFilterType(AText);
}

QString KvFilterTypeToString(TFilterType AValue)
{
    return FilterTypeToString(AValue);
}

TKvGoAfterInsert KvStringToGoAfterInsert(const QString& AText)
{
    if (AText == QLatin1String("LAST"))
        return aiLast;
    if (AText == QLatin1String("INSERTED"))
        return aiInserted;
    return aiNone;
}

QString KvGoAfterInsertToString(TKvGoAfterInsert AValue)
{
    switch (AValue) {
    case aiLast: return QStringLiteral("LAST");
    case aiInserted: return QStringLiteral("INSERTED");
    case aiNone: break;
    }
    return QStringLiteral("NONE");
}

// ---- Switch strings ----

bool KvMetaSwitchOn(const QString& ASwitchString, const QString& ASwitch)
{
    const QString sw = KvUpperCase(KvTrim(ASwitch));
    if (sw.isEmpty())
        return false;
    return KvUpperCase(KvTrim(ASwitchString)).contains(sw);
}

QString KvMetaSwitchValue(const QString& ASwitchString, const QString& ASwitch)
{
    const QString sw = KvUpperCase(KvTrim(ASwitch));
    if (sw.isEmpty())
        return QString();
    const QString text = KvTrim(ASwitchString);
    const qsizetype p = KvUpperCase(text).indexOf(sw);
    if (p < 0)
        return QString();
    QString value = text.mid(p + sw.size());
    const qsizetype semi = value.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        value.truncate(semi);
    return KvTrim(value);
}

QString MakeComponentName(const QString& APrefix, const QString& AName)
{
    QString name = AName;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.replace(QLatin1Char('$'), QLatin1Char('_'));
    QString result = KvTransLiterate(APrefix + name, tltLatinic);
    result.remove(QLatin1Char('"'));
    result.remove(QLatin1Char('\''));
    result.remove(QLatin1Char('.'));
    return result;
}

// ---- Fields ----

void TKvMetaField::Assign(const TKvMetaField& ASource)
{
    FieldName = ASource.FieldName;
    FieldCaption = ASource.FieldCaption;
    FieldWidth = ASource.FieldWidth;
    FieldOrder = ASource.FieldOrder;
    FieldSwitch = ASource.FieldSwitch;
    NewValue.clear();
}

QString TKvMetaField::FieldNameSolid() const
{
    const qsizetype p = FieldName.indexOf(QLatin1Char('.'));
    return p < 0 ? FieldName : FieldName.left(p) + FieldName.mid(p + 1);
}

QString TKvMetaField::ExtractTableName() const
{
    const qsizetype p = FieldName.indexOf(QLatin1Char('.'));
    return p < 0 ? QString() : FieldName.left(p);
}

QString TKvMetaField::ExtractFieldName() const
{
    const qsizetype p = FieldName.indexOf(QLatin1Char('.'));
    return p < 0 ? FieldName : FieldName.mid(p + 1);
}

bool TKvMetaField::DotInName() const
{
    return FieldName.contains(QLatin1Char('.'));
}

void TKvMetaFields::Move(int AFrom, int ATo)
{
    MoveItem(FItems, AFrom, ATo);
}

void TKvMetaFields::Assign(const TKvMetaFields& ASource)
{
    if (&ASource == this)
        return;
    FItems.clear();
    for (const auto& f : ASource.FItems) {
        auto copy = std::make_unique<TKvMetaField>();
        copy->Assign(*f);
        FItems.push_back(std::move(copy));
    }
}

TKvMetaField* TKvMetaFields::AddMetaField(const QString& AFieldName, const QString& AFieldCaption,
                                          const QString& AFieldSwitch, const QString& AFieldOrder,
                                          const QString& AFieldWidth)
{
    auto f = std::make_unique<TKvMetaField>();
    f->FieldName = AFieldName;
    f->FieldCaption = AFieldCaption.trimmed().isEmpty() ? AFieldName : AFieldCaption;
    f->FieldSwitch = AFieldSwitch;
    f->FieldOrder = AFieldOrder;
    f->FieldWidth = AFieldWidth;
    FItems.push_back(std::move(f));
    return FItems.back().get();
}

TKvMetaField* TKvMetaFields::FindMetaField(const QString& AFieldName) const
{
    const QString name = Norm(AFieldName);
    // The field's side is its solid name (CUST.NAME is found as CUSTNAME), or its name as written.
    for (const auto& f : FItems)
        if (Norm(f->FieldNameSolid()) == name || Norm(f->FieldName) == name)
            return f.get();
    return nullptr;
}

TKvMetaField* TKvMetaFields::MetaFieldByName(const QString& AFieldName) const
{
    TKvMetaField* f = FindMetaField(AFieldName);
    if (!f)
        throw EKvException(QStringLiteral("Не найдено поле: ") + AFieldName);
    return f;
}

TKvMetaField* TKvMetaFields::FindByCaption(const QString& AFieldCaption) const
{
    for (const auto& f : FItems)
        if (f->FieldCaption == AFieldCaption)
            return f.get();
    return nullptr;
}

void TKvMetaFields::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    FItems.clear();
    if (!AIniFile)
        return;
    const int count = ListCount(AIniFile, ASection, "FIELD_COUNT", "FIELDNAME");
    for (int i = 0; i < count; ++i) {
        auto f = std::make_unique<TKvMetaField>();
        f->FieldName = AIniFile->ReadString(ASection, Key("FIELDNAME", i), QString());
        f->FieldCaption = AIniFile->ReadString(ASection, Key("FIELDCAPTION", i), QString());
        f->FieldWidth = AIniFile->ReadString(ASection, Key("FIELDWIDTH", i), QString());
        f->FieldOrder = AIniFile->ReadString(ASection, Key("FIELDORDER", i), QString());
        f->FieldSwitch = AIniFile->ReadString(ASection, Key("FIELDSWITCH", i), QString());
        FItems.push_back(std::move(f));
    }
}

void TKvMetaFields::SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const
{
    if (!AIniFile)
        return;
    AIniFile->WriteInteger(ASection, QStringLiteral("FIELD_COUNT"), Count());
    for (int i = 0; i < Count(); ++i) {
        const TKvMetaField* f = GetMetaField(i);
        AIniFile->WriteString(ASection, Key("FIELDNAME", i), f->FieldName);
        AIniFile->WriteString(ASection, Key("FIELDCAPTION", i), f->FieldCaption);
        AIniFile->WriteString(ASection, Key("FIELDWIDTH", i), f->FieldWidth);
        AIniFile->WriteString(ASection, Key("FIELDORDER", i), f->FieldOrder);
        AIniFile->WriteString(ASection, Key("FIELDSWITCH", i), f->FieldSwitch);
    }
}

// ---- Tables ----

void TKvMetaTables::Move(int AFrom, int ATo)
{
    MoveItem(FItems, AFrom, ATo);
}

void TKvMetaTables::Assign(const TKvMetaTables& ASource)
{
    if (&ASource == this)
        return;
    FItems.clear();
    for (const auto& t : ASource.FItems)
        FItems.push_back(std::make_unique<TKvMetaTable>(*t));
}

TKvMetaTable* TKvMetaTables::AddMetaTable(const QString& ATableDatabaseName, const QString& ATableName,
                                          const QString& ATableRelation, const QString& ATableIndexFieldName,
                                          const QString& ATableAliasName)
{
    auto t = std::make_unique<TKvMetaTable>();
    t->TableDatabaseName = ATableDatabaseName;
    t->TableName = ATableName;
    t->TableRelation = ATableRelation;
    t->TableIndexFieldName = ATableIndexFieldName;
    t->TableAliasName = ATableAliasName;
    FItems.push_back(std::move(t));
    return FItems.back().get();
}

TKvMetaTable* TKvMetaTables::FindByAlias(const QString& ATableName) const
{
    const QString name = Norm(ATableName);
    for (const auto& t : FItems)
        if (Norm(t->GetTableAliasName()) == name)
            return t.get();
    return nullptr;
}

TKvMetaTable* TKvMetaTables::TableByAlias(const QString& ATableName) const
{
    TKvMetaTable* t = FindByAlias(ATableName);
    if (!t)
        throw EKvException(QStringLiteral("Не найдена таблица: %1").arg(ATableName));
    return t;
}

void TKvMetaTables::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    FItems.clear();
    if (!AIniFile)
        return;
    const int count = ListCount(AIniFile, ASection, "TABLE_CNT", "TABLENAME");
    for (int i = 0; i < count; ++i) {
        auto t = std::make_unique<TKvMetaTable>();
        t->TableDatabaseName = AIniFile->ReadString(ASection, Key("TABLEDATABASENAME", i), QString());
        t->TableName = AIniFile->ReadString(ASection, Key("TABLENAME", i), QString());
        t->TableAliasName = AIniFile->ReadString(ASection, Key("TABLEALIASNAME", i), QString());
        t->TableIndexFieldName = AIniFile->ReadString(ASection, Key("TABLEINDEXNAME", i), QString());
        t->TableRelation = AIniFile->ReadString(ASection, Key("TABLERELATION", i), QString());
        FItems.push_back(std::move(t));
    }
}

void TKvMetaTables::SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const
{
    if (!AIniFile)
        return;
    AIniFile->WriteInteger(ASection, QStringLiteral("TABLE_CNT"), Count());
    for (int i = 0; i < Count(); ++i) {
        const TKvMetaTable* t = GetMetaTable(i);
        AIniFile->WriteString(ASection, Key("TABLEDATABASENAME", i), t->TableDatabaseName);
        AIniFile->WriteString(ASection, Key("TABLENAME", i), t->TableName);
        AIniFile->WriteString(ASection, Key("TABLEALIASNAME", i), t->GetTableAliasName());
        AIniFile->WriteString(ASection, Key("TABLEINDEXNAME", i), t->TableIndexFieldName);
        AIniFile->WriteString(ASection, Key("TABLERELATION", i), t->TableRelation);
    }
}

// ---- Relations ----

void TKvMetaTableRelations::Assign(const TKvMetaTableRelations& ASource)
{
    if (&ASource == this)
        return;
    FItems.clear();
    for (const auto& r : ASource.FItems)
        FItems.push_back(std::make_unique<TKvMetaTableRelation>(*r));
}

TKvMetaTableRelation* TKvMetaTableRelations::AddRelation(const QString& ATableName_From,
                                                         const QString& AFieldName_From,
                                                         const QString& AFieldName_To, const QString& ATableName_To)
{
    auto r = std::make_unique<TKvMetaTableRelation>();
    r->TableName_From = ATableName_From;
    r->FieldName_From = AFieldName_From;
    r->FieldName_To = AFieldName_To;
    r->TableName_To = ATableName_To;
    r->RelationType = rtFilter;
    FItems.push_back(std::move(r));
    return FItems.back().get();
}

TKvMetaTableRelation* TKvMetaTableRelations::FindByTableName(const QString& ATableName) const
{
    const QString name = Norm(ATableName);
    for (const auto& r : FItems)
        if (Norm(r->TableName_To) == name)
            return r.get();
    return nullptr;
}

TKvMetaTableRelation* TKvMetaTableRelations::RelationByTableName(const QString& ATableName) const
{
    TKvMetaTableRelation* r = FindByTableName(ATableName);
    if (!r)
        throw EKvException(QStringLiteral("Не найдена связь для таблицы: ") + ATableName);
    return r;
}

// ---- Named filters ----

void TKvMetaNamedFilters::Assign(const TKvMetaNamedFilters& ASource)
{
    if (&ASource == this)
        return;
    FItems.clear();
    for (const auto& f : ASource.FItems)
        FItems.push_back(std::make_unique<TKvMetaNamedFilter>(*f));
}

TKvMetaNamedFilter* TKvMetaNamedFilters::Add(const QString& AFilterName, const QString& AFilterText)
{
    auto f = std::make_unique<TKvMetaNamedFilter>();
    f->FilterName = AFilterName;
    f->FilterText = AFilterText;
    FItems.push_back(std::move(f));
    return FItems.back().get();
}

void TKvMetaNamedFilters::FillNames(TStringList* AList) const
{
    if (!AList)
        return;
    for (const auto& f : FItems)
        AList->Add(f->FilterName);
}

QString TKvMetaNamedFilters::GetFilterByName(const QString& AFilterName) const
{
    for (const auto& f : FItems)
        if (f->FilterName == AFilterName)
            return f->FilterText;
    return QString();
}

QString TKvMetaNamedFilters::BuildSQLNamedFilter(const QString& ASqlText, const QString& AFilterName) const
{
    const QString begin = QLatin1String(KvNamedFilterBeginTag);
    const QString end = QLatin1String(KvNamedFilterEndTag);
    const qsizetype b = ASqlText.indexOf(begin);
    if (b < 0 || ASqlText.indexOf(end, b + begin.size()) < 0)
        return ASqlText;
    const QString text = GetFilterByName(AFilterName);
    return KvReplaceStringByTags(ASqlText, text.isEmpty() ? QString() : QStringLiteral("AND ") + text, begin, end);
}

void TKvMetaNamedFilters::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    FItems.clear();
    if (!AIniFile)
        return;
    const QStringList names = AIniFile->ReadStrings(ASection, QStringLiteral("FILTER_NAME"));
    for (int i = 0; i < names.size(); ++i) {
        const QStringList lines =
            AIniFile->ReadStrings(ASection, QStringLiteral("FILTER_%1_TEXT").arg(i));
        Add(names.at(i), lines.join(QStringLiteral("\r\n")));
    }
}

void TKvMetaNamedFilters::SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const
{
    if (!AIniFile)
        return;
    QStringList names;
    for (const auto& f : FItems)
        names.append(f->FilterName);
    AIniFile->WriteStrings(ASection, QStringLiteral("FILTER_NAME"), names);
    for (int i = 0; i < Count(); ++i) {
        TStringList lines;
        lines.SetText(GetItem(i)->FilterText);
        AIniFile->WriteStrings(ASection, QStringLiteral("FILTER_%1_TEXT").arg(i), &lines);
    }
}

// ---- The definition ----

TKvMetaData::TKvMetaData(QObject* AOwner) : TComponent(AOwner) {}

void TKvMetaData::Assign(const TKvMetaData& ASource)
{
    if (&ASource == this)
        return;
    Caption = ASource.Caption;
    DataBaseName = ASource.DataBaseName;
    Path = ASource.Path;
    ConnectionString = ASource.ConnectionString;
    DataTechnology = ASource.DataTechnology;
    DataType = ASource.DataType;
    DetailFieldNameTo = ASource.DetailFieldNameTo;
    DetailFieldNameFrom = ASource.DetailFieldNameFrom;
    DetailFilterType = ASource.DetailFilterType;
    RefreshAfterPost = ASource.RefreshAfterPost;
    GoAfterInsert = ASource.GoAfterInsert;
    CheckFilter = ASource.CheckFilter;
    Editing = ASource.Editing;
    FetchAllFlag = ASource.FetchAllFlag;
    SortWithPrimaryKey = ASource.SortWithPrimaryKey;
    MetaTables.Assign(ASource.MetaTables);
    SQL.Assign(ASource.SQL);
    MetaFields.Assign(ASource.MetaFields);
    AfterOpenScript = ASource.AfterOpenScript;
    BeforeEditScript = ASource.BeforeEditScript;
    AfterEditScript = ASource.AfterEditScript;
    BeforeInsertScript = ASource.BeforeInsertScript;
    AfterInsertScript = ASource.AfterInsertScript;
    BeforeDeleteScript = ASource.BeforeDeleteScript;
    AfterDeleteScript = ASource.AfterDeleteScript;
    OnChangeScript = ASource.OnChangeScript;
    NamedFilters.Assign(ASource.NamedFilters);
}

QString TKvMetaData::GetFieldsText() const
{
    const QString tab = QStringLiteral(" \t ");
    QString out;
    for (int i = 0; i < MetaFields.Count(); ++i) {
        const TKvMetaField* f = MetaFields.GetMetaField(i);
        if (i > 0)
            out += QChar(15);
        out += QLatin1Char(' ') + f->FieldName.trimmed() + tab + f->FieldCaption.trimmed() + tab
               + f->FieldWidth.trimmed() + tab + f->FieldOrder.trimmed() + tab + f->FieldSwitch.trimmed()
               + QStringLiteral(" \t");
    }
    return out;
}

void TKvMetaData::SetFieldsText(const QString& AText)
{
    MetaFields.Clear();
    QString rest = AText;
    while (rest.contains(QLatin1Char('\t'))) {
        QString parts[5];
        for (QString& p : parts)
            p = KvTrim(KvCutWord(rest, QLatin1Char('\t')));
        TKvMetaField* f = MetaFields.AddMetaField(parts[0], parts[1], parts[4], parts[3], parts[2]);
        f->FieldCaption = parts[1]; // kept as written, even when empty
    }
}

void TKvMetaData::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    MetaFields.LoadFromIni(AIniFile, ASection);
    MetaTables.LoadFromIni(AIniFile, ASection);
    AIniFile->ReadFillStrings(ASection, QStringLiteral("SQL"), &SQL);
    DataBaseName = AIniFile->ReadString(ASection, QStringLiteral("DATABASENAME"), QString());
    Path = AIniFile->ReadString(ASection, QStringLiteral("PATH"), QString());
    DataTechnology = KvStringToDataTechnology(
        AIniFile->ReadString(ASection, QStringLiteral("DATATECHNOLOGY"), QStringLiteral("CUSTOM_TYPE")));
    DataType = KvStringToDataType(AIniFile->ReadString(ASection, QStringLiteral("DATATYPE"), QStringLiteral("QUERY")));
    ConnectionString = AIniFile->ReadString(ASection, QStringLiteral("ConnectionString"), QString());
    DetailFieldNameFrom = AIniFile->ReadString(ASection, QStringLiteral("DETAIL_FIELDNAME_FROM"), QString());
    DetailFieldNameTo = AIniFile->ReadString(ASection, QStringLiteral("DETAIL_FIELDNAME_TO"), QString());
    DetailFilterType = KvStringToFilterType(AIniFile->ReadString(ASection, QStringLiteral("DETAIL_FILTERTYPE"),
                                                                 QStringLiteral("DETAIL_FILTERTYPE_FILTER")));
    RefreshAfterPost = AIniFile->ReadBool(ASection, QStringLiteral("REFRESH_AFTERPOST"), false);
    GoAfterInsert =
        KvStringToGoAfterInsert(AIniFile->ReadString(ASection, QStringLiteral("GOAFTERINSERT"), QStringLiteral("NONE")));
    CheckFilter = AIniFile->ReadBool(ASection, QStringLiteral("CHECKFILTER"), true);
    Editing = AIniFile->ReadBool(ASection, QStringLiteral("EDITING"), false);
    Caption = AIniFile->ReadString(ASection, QStringLiteral("SOURCECAPTION"), QString());
    FetchAllFlag = AIniFile->ReadBool(ASection, QStringLiteral("FETCH_ALL"), false);
    SortWithPrimaryKey = AIniFile->ReadBool(ASection, QStringLiteral("SORT_WITH_PK"), false);
    AfterOpenScript = AIniFile->ReadString(ASection, QStringLiteral("AFTEROPEN_SCRIPT"), QString());
    BeforeEditScript = AIniFile->ReadString(ASection, QStringLiteral("BEFOREEDIT_SCRIPT"), QString());
    AfterEditScript = AIniFile->ReadString(ASection, QStringLiteral("AFTEREDIT_SCRIPT"), QString());
    BeforeInsertScript = AIniFile->ReadString(ASection, QStringLiteral("BEFOREINSERT_SCRIPT"), QString());
    AfterInsertScript = AIniFile->ReadString(ASection, QStringLiteral("AFTERINSERT_SCRIPT"), QString());
    BeforeDeleteScript = AIniFile->ReadString(ASection, QStringLiteral("BEFOREDELETE_SCRIPT"), QString());
    AfterDeleteScript = AIniFile->ReadString(ASection, QStringLiteral("AFTERDELETE_SCRIPT"), QString());
    OnChangeScript = AIniFile->ReadString(ASection, QStringLiteral("ONCHANGE_SCRIPT"), QString());
    NamedFilters.LoadFromIni(AIniFile, ASection);
}

void TKvMetaData::SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const
{
    if (!AIniFile)
        return;
    MetaFields.SaveToIni(AIniFile, ASection);
    MetaTables.SaveToIni(AIniFile, ASection);
    AIniFile->WriteStrings(ASection, QStringLiteral("SQL"), &SQL);
    AIniFile->WriteString(ASection, QStringLiteral("DATABASENAME"), DataBaseName);
    AIniFile->WriteString(ASection, QStringLiteral("PATH"), Path);
    AIniFile->WriteString(ASection, QStringLiteral("DATATECHNOLOGY"), KvDataTechnologyToString(DataTechnology));
    AIniFile->WriteString(ASection, QStringLiteral("DATATYPE"), KvDataTypeToString(DataType));
    AIniFile->WriteString(ASection, QStringLiteral("ConnectionString"), ConnectionString);
    AIniFile->WriteString(ASection, QStringLiteral("DETAIL_FIELDNAME_FROM"), DetailFieldNameFrom);
    AIniFile->WriteString(ASection, QStringLiteral("DETAIL_FIELDNAME_TO"), DetailFieldNameTo);
    AIniFile->WriteString(ASection, QStringLiteral("DETAIL_FILTERTYPE"), KvFilterTypeToString(DetailFilterType));
    AIniFile->WriteBool(ASection, QStringLiteral("REFRESH_AFTERPOST"), RefreshAfterPost);
    AIniFile->WriteString(ASection, QStringLiteral("GOAFTERINSERT"), KvGoAfterInsertToString(GoAfterInsert));
    AIniFile->WriteBool(ASection, QStringLiteral("CHECKFILTER"), CheckFilter);
    AIniFile->WriteBool(ASection, QStringLiteral("EDITING"), Editing);
    AIniFile->WriteString(ASection, QStringLiteral("SOURCECAPTION"), Caption);
    AIniFile->WriteBool(ASection, QStringLiteral("FETCH_ALL"), FetchAllFlag);
    AIniFile->WriteBool(ASection, QStringLiteral("SORT_WITH_PK"), SortWithPrimaryKey);
    AIniFile->WriteString(ASection, QStringLiteral("AFTEROPEN_SCRIPT"), AfterOpenScript);
    AIniFile->WriteString(ASection, QStringLiteral("BEFOREEDIT_SCRIPT"), BeforeEditScript);
    AIniFile->WriteString(ASection, QStringLiteral("AFTEREDIT_SCRIPT"), AfterEditScript);
    AIniFile->WriteString(ASection, QStringLiteral("BEFOREINSERT_SCRIPT"), BeforeInsertScript);
    AIniFile->WriteString(ASection, QStringLiteral("AFTERINSERT_SCRIPT"), AfterInsertScript);
    AIniFile->WriteString(ASection, QStringLiteral("BEFOREDELETE_SCRIPT"), BeforeDeleteScript);
    AIniFile->WriteString(ASection, QStringLiteral("AFTERDELETE_SCRIPT"), AfterDeleteScript);
    AIniFile->WriteString(ASection, QStringLiteral("ONCHANGE_SCRIPT"), OnChangeScript);
    NamedFilters.SaveToIni(AIniFile, ASection);
}
