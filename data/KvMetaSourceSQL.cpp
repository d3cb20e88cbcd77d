#include "data/KvMetaSourceSQL.h"

#include "data/KvMetaSource.h"
#include "data/KvQueryBuilder.h"
#include "data/KvSQLDictionary.h"
#include "data/KvSqlMacros.h"
#include "foundation/KvUtils.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/firebird/IBDataSets.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

void SortUnique(QStringList& AList)
{
    std::sort(AList.begin(), AList.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList out;
    for (const QString& s : AList)
        if (out.isEmpty() || out.last().compare(s, Qt::CaseInsensitive) != 0)
            out.append(s);
    AList = out;
}

} // namespace

// ---- The SQL text rules ----

QString TKvMetaSourceSQL::QuotedText(const QString& AValue)
{
    QString v = AValue;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

void TKvMetaSourceSQL::CheckIdentifier(const QString& AName)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_\\x{0400}-\\x{04FF}][A-Za-z0-9_$\\x{0400}-\\x{04FF}]*$"));
    if (!ident.match(AName).hasMatch())
        throw EKvException(QStringLiteral("Недопустимое имя в тексте SQL: %1").arg(AName));
}

bool TKvMetaSourceSQL::SameName(const QString& A, const QString& B)
{
    return KvUpperCase(A.trimmed()) == KvUpperCase(B.trimmed());
}

bool TKvMetaSourceSQL::IsTextFieldType(TFieldType AType)
{
    return AType == ftString || AType == ftFixedChar || AType == ftWideString || AType == ftMemo
           || AType == ftFmtMemo || AType == ftGuid;
}

bool TKvMetaSourceSQL::IsDateType(TFieldType AType)
{
    return AType == ftDate || AType == ftTime || AType == ftDateTime || AType == ftTimeStamp;
}

// ---- The main query ----

QString TKvMetaSourceSQL::MainQuerySQL(const QString& ANamedFilterName)
{
    QString sql = FSource.SQL().ToStringList().join(QStringLiteral("\r\n"));
    sql = FSource.NamedFilters().BuildSQLNamedFilter(sql, ANamedFilterName);
    return FSource.DoSQLTextReplace(sql);
}

QString TKvMetaSourceSQL::DefinitionSQL()
{
    return FSource.DoSQLTextReplace(FSource.SQL().ToStringList().join(QStringLiteral("\r\n")));
}

QString TKvMetaSourceSQL::CollectSQL()
{
    return FSource.GetInternalDataTechnology()->CollectSQL();
}

QString TKvMetaSourceSQL::GetQuerySQL(TDataSet* ADataSet)
{
    return FSource.GetInternalDataTechnology()->GetQuerySQL(ADataSet);
}

// ---- Sorting ----

QStringList TKvMetaSourceSQL::KeyFieldNames() const
{
    QStringList keys;
    for (int i = 0; i < FSource.MetaFields().Count(); ++i) {
        const TKvMetaField* mf = FSource.MetaFields().GetMetaField(i);
        if (mf->SwitchOn(QStringLiteral("KEY")))
            keys.append(mf->FieldNameSolid().trimmed());
    }
    return keys;
}

void TKvMetaSourceSQL::ReopenSorted(TDataSet* AMain, const QString& ASql)
{
    const bool active = AMain->Active();
    const TDataSourceUpdate reopen(&FSource);
    FSource.GetInternalDataTechnology()->SetQuerySQL(AMain, ASql);
    FChangeSQLFlag = true;
    if (active) {
        FSource.DoSetParameterValues();
        const std::exception_ptr kept = FSource.OpenKeepingReadRows(AMain);
        FSource.BuildCaptions();
        if (kept)
            std::rethrow_exception(kept);
    }
}

void TKvMetaSourceSQL::OrderByFieldName(const QString& AFieldName)
{
    TDataSet* main = FSource.DataSet();
    if (!main)
        return;
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    tech->SetTableIndex(AFieldName, main);
    if (auto* cds = qobject_cast<TClientDataSet*>(main)) {
        if (!AFieldName.trimmed().isEmpty())
            cds->SetIndexFieldNames(AFieldName);
    }
    if (FSource.DataType() == dtQuery || FSource.DataType() == dtQueryTable) {
        QString expr = AFieldName;
        if (FSource.MetaData()->SortWithPrimaryKey && !AFieldName.trimmed().isEmpty())
            for (const QString& key : KeyFieldNames())
                expr += QStringLiteral(", ") + key;
        ReopenSorted(main, MakeSQLOrder(tech->GetQuerySQL(main), expr));
    }
}

void TKvMetaSourceSQL::OrderByFieldNumber(int AFieldNumber)
{
    TDataSet* main = FSource.DataSet();
    if (!main)
        return;
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    if (FSource.DataType() == dtTable) {
        if (AFieldNumber < 0 || AFieldNumber >= main->FieldCount())
            return;
        // The field the table reads at that place; the list of fields follows the grid's order
        // once the user has moved a column.
        TField* field = main->Fields(AFieldNumber);
        for (int i = 0; i < main->FieldCount(); ++i)
            if (main->Fields(i)->FieldNo() == AFieldNumber + 1)
                field = main->Fields(i);
        const QString name = field->FieldName();
        if (auto* cds = qobject_cast<TClientDataSet*>(main))
            cds->SetIndexFieldNames(name);
        tech->SetTableIndex(name, main);
        return;
    }
    QString sql;
    if (FSource.MetaData()->SortWithPrimaryKey && AFieldNumber >= 0) {
        QString expr = QString::number(AFieldNumber + 1);
        for (const QString& key : KeyFieldNames())
            expr += QStringLiteral(", ") + QString::number(FieldNumberByName(key));
        sql = MakeSQLOrder(tech->GetQuerySQL(main), expr);
    } else {
        sql = MakeSQLOrderByNumber(tech->GetQuerySQL(main), AFieldNumber);
    }
    ReopenSorted(main, sql);
}

int TKvMetaSourceSQL::FieldNumber(const std::function<bool(const TField*)>& AMatch) const
{
    TDataSet* main = FSource.DataSet();
    if (!main)
        return -1;
    for (int i = 0; i < main->FieldCount(); ++i)
        if (AMatch(main->Fields(i)))
            return main->Fields(i)->FieldNo() > 0 ? main->Fields(i)->FieldNo() : i + 1;
    return -1;
}

int TKvMetaSourceSQL::FieldNumberByName(const QString& AFieldName) const
{
    return FieldNumber([&](const TField* AField) { return AField->FieldName() == AFieldName; });
}

int TKvMetaSourceSQL::FieldNumberByCaption(const QString& ACaption) const
{
    return FieldNumber([&](const TField* AField) { return AField->DisplayName() == ACaption; });
}

// ---- Filters ----

void TKvMetaSourceSQL::SetFilterToTable()
{
    TDataSet* main = FSource.DataSet();
    QStringList conditions;
    for (int i = 0; i < FSource.MetaFields().Count(); ++i) {
        const TKvMetaField* mf = FSource.MetaFields().GetMetaField(i);
        if (!mf->SwitchOn(QStringLiteral("KEY")) || !main)
            continue;
        TField* f = main->FieldByName(mf->FieldNameSolid().trimmed());
        QString value;
        if (f->IsNull())
            value = QStringLiteral("NULL");
        else if (IsTextFieldType(f->DataType()) || IsDateType(f->DataType()))
            value = QuotedText(f->AsString());
        else
            value = f->AsString();
        conditions.append(mf->FieldName.trimmed() + QStringLiteral(" = ") + value);
    }
    if (conditions.isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не найдено ни одного ключевого поля."));
        return;
    }
    TDataSet* ed = FSource.EditDataSet();
    if (!ed)
        return;
    ed->SetFilter(conditions.join(QStringLiteral(" AND ")));
    if (ed->Active())
        ed->SetFiltered(true);
}

QString TKvMetaSourceSQL::FieldFilter(const QString& AFieldName, const QString& ALiteral) const
{
    return FFieldLeftBracket + AFieldName + FFieldRightBracket + QLatin1Char('=') + ALiteral;
}

void TKvMetaSourceSQL::GatherSQLDictionary()
{
    TKvSQLDictionary* dictionary = FSource.SQLDictionary();
    if (!dictionary)
        return;
    FFieldLeftBracket = dictionary->GetTerm(QStringLiteral("TERM_FIELD_LEFTBRACKET"));
    FFieldRightBracket = dictionary->GetTerm(QStringLiteral("TERM_FIELD_RIGHTBRACKET"));
    FFieldAsPostfix = dictionary->GetTerm(QStringLiteral("TERM_FIELD_ASPOSTFIX"));
}

// ---- Reference queries ----

QString TKvMetaSourceSQL::CollectComplexLikeSQL(const QString& AFieldName) const
{
    const TKvMetaField* mf = nullptr;
    for (int i = 0; i < FSource.MetaFields().Count() && !mf; ++i)
        if (SameName(FSource.MetaFields().GetMetaField(i)->FieldNameSolid(), AFieldName))
            mf = FSource.MetaFields().GetMetaField(i);
    if (!mf)
        throw EKvException(QStringLiteral("Не найдено поле: ") + AFieldName);
    const QString alias = mf->ExtractTableName().trimmed();
    const TKvMetaTableRelation* rel = FSource.MetaTableRelations().RelationByTableName(alias);
    const QString table = FSource.MetaTables().TableByAlias(alias)->TableName;
    const QString field = mf->ExtractFieldName().trimmed();
    const QString solid = mf->FieldNameSolid().trimmed();
    return QStringLiteral("SELECT %1 AS %2, %3 AS %4 FROM %5 WHERE %3 LIKE'%[%4]%' ORDER BY %3")
        .arg(rel->FieldName_To, rel->FieldName_From, field, solid, table);
}

QString TKvMetaSourceSQL::DropListSQL(const QString& AFieldName, const QString& ATypedText)
{
    const TKvMetaField* mf = FSource.MetaFields().FindMetaField(AFieldName);
    QString sql = mf ? mf->SwitchValue(QStringLiteral("DROPSQL")) : QString();
    if (sql.isEmpty())
        sql = CollectComplexLikeSQL(AFieldName);
    // The typed text is a value: inside quotes its quotes are doubled, outside them it must be
    // a well-formed literal.
    const QString name = AFieldName.trimmed();
    sql = KvReplaceSqlMacros(sql, [&](const QString& AName, TKvSqlContext, QString& AValue, bool& AIsText) {
        if (AName.compare(name, Qt::CaseInsensitive) != 0)
            return false;
        AValue = ATypedText;
        AIsText = false;
        return true;
    });
    sql = FSource.DoSQLTextReplace(sql);
    return KvReplaceSqlFromDataSet(sql, FSource.DataSet());
}

void TKvMetaSourceSQL::CollectFieldNamesForTable(const TKvMetaTable* AMetaTable, QStringList& AFieldNames) const
{
    AFieldNames.clear();
    if (!AMetaTable)
        return;
    const TKvMetaTableRelations& relations = FSource.MetaTableRelations();
    const QString alias = AMetaTable->GetTableAliasName();
    if (!AMetaTable->TableIndexFieldName.trimmed().isEmpty())
        AFieldNames.append(AMetaTable->TableIndexFieldName.trimmed());
    for (int i = 0; i < relations.Count(); ++i)
        if (SameName(relations.Items(i)->TableName_From, alias))
            AFieldNames.append(relations.Items(i)->FieldName_From);
    for (int i = 0; i < FSource.MetaFields().Count(); ++i) {
        const TKvMetaField* mf = FSource.MetaFields().GetMetaField(i);
        if (mf->DotInName() && SameName(mf->ExtractTableName(), alias))
            AFieldNames.append(mf->ExtractFieldName().trimmed());
    }
    SortUnique(AFieldNames);
}

QString TKvMetaSourceSQL::CollectSQLForTable(const TKvMetaTable* AMetaTable, bool AUseFilterByKeyField,
                                             const QString& AOrderByExpr)
{
    std::unique_ptr<TKvQueryBuilder> builder(FSource.GetInternalDataTechnology()->CreateQueryBuilder());
    const QString alias = AMetaTable->GetTableAliasName();
    builder->SetMainTable(AMetaTable->TableName);
    builder->SetMainTableAlias(alias);
    QStringList names;
    CollectFieldNamesForTable(AMetaTable, names);
    for (const QString& n : names)
        builder->AddSelectField(alias + QLatin1Char('.') + n, QString());
    const QString index = AMetaTable->TableIndexFieldName.trimmed();
    if (AUseFilterByKeyField)
        builder->AddWhereCondition(alias + QLatin1Char('.') + index + QStringLiteral(" = :") + index);
    if (!AOrderByExpr.isEmpty())
        builder->AddOrderBy(AOrderByExpr);
    return builder->MakeSelectSQL();
}

void TKvMetaSourceSQL::CollectFieldNamesForMainTable(QStringList& AFieldNames) const
{
    AFieldNames.clear();
    const TKvMetaTableRelations& relations = FSource.MetaTableRelations();
    const TKvMetaTable* main = FSource.MainTable();
    for (int i = 0; i < relations.Count(); ++i)
        if (SameName(relations.Items(i)->TableName_From, main->GetTableAliasName()))
            AFieldNames.append(relations.Items(i)->FieldName_From);
    for (int i = 0; i < FSource.MetaFields().Count(); ++i) {
        const TKvMetaField* mf = FSource.MetaFields().GetMetaField(i);
        if (!mf->DotInName())
            AFieldNames.append(mf->FieldName.trimmed());
    }
    SortUnique(AFieldNames);
}

namespace {

// The switches by which the edit dialog writes a value on OK, on edit and insert alike.
bool SystemFillsOnOk(const TKvMetaField* AField)
{
    for (const char* s : {"AFTEROK", "BEFOREOK", "ASKOK"})
        if (AField->SwitchOn(QLatin1String(s)))
            return true;
    return false;
}

// The switches by which a new record's field gets its value from the system.
bool SystemFillsOnInsert(const TKvMetaField* AField)
{
    for (const char* s : {"NEXTSEQ", "AUTOCODE", "AUTONUMBER", "AUTOTODAY", "AUTOZERO", "DEFAULT", "IFEMPTY"})
        if (AField->SwitchOn(QLatin1String(s)))
            return true;
    return SystemFillsOnOk(AField);
}

} // namespace

TKvEditSQLTexts TKvMetaSourceSQL::CollectEditSQLTexts()
{
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    const TKvMetaTable* main = FSource.MainTable();
    const TKvMetaFields& fields = FSource.MetaFields();
    const QString alias = main->GetTableAliasName();
    std::unique_ptr<TKvQueryBuilder> select(tech->CreateQueryBuilder()), refresh(tech->CreateQueryBuilder()),
        insert(tech->CreateQueryBuilder()), update(tech->CreateQueryBuilder()), remove(tech->CreateQueryBuilder());
    for (auto* b : {select.get(), refresh.get(), insert.get(), update.get(), remove.get()})
        b->SetMainTable(main->TableName);
    select->SetMainTableAlias(alias);
    refresh->SetMainTableAlias(alias);
    QStringList candidates;
    CollectFieldNamesForMainTable(candidates);
    TKvTableFieldInfoList columns;
    tech->FillFieldInfoList(main->TableName, &columns);
    bool anyKey = false;
    for (int i = 0; i < columns.Count(); ++i) {
        const TKvTableFieldInfo* c = columns.GetTableFieldInfo(i);
        const QString name = c->FieldName;
        bool candidate = false;
        for (const QString& n : candidates)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                candidate = true;
        const TKvMetaField* mf = nullptr;
        for (int k = 0; k < fields.Count() && !mf; ++k)
            if (fields.GetMetaField(k)->FieldName.trimmed() == name)
                mf = fields.GetMetaField(k);
        if (!candidate || !mf)
            continue;
        const bool stored = !c->IsComputed && !mf->SwitchOn(QStringLiteral("CALCULATED"));
        const bool writable = stored && !mf->SwitchOn(QStringLiteral("READONLY"));
        // A read-only field is the user's to read, not the system's: the values the system puts
        // into it (a sequence's next key, an automatic code or number, a default, the values of
        // OK) are written with the record.
        const bool insertable = writable || (stored && SystemFillsOnInsert(mf));
        const bool updatable = writable || (stored && SystemFillsOnOk(mf));
        const bool key = mf->SwitchOn(QStringLiteral("KEY"));
        for (auto* b : {select.get(), refresh.get()}) {
            b->AddSelectField(alias + QLatin1Char('.') + name);
            if (key)
                b->AddWhereCondition(alias + QLatin1Char('.') + name + QStringLiteral(" = :") + name);
        }
        if (insertable)
            insert->AddInsertColumnAndValue(name, QLatin1Char(':') + name);
        if (key) {
            anyKey = true;
            update->AddWhereCondition(name + QStringLiteral(" = :") + name);
            remove->AddWhereCondition(name + QStringLiteral(" = :") + name);
        } else if (updatable) {
            update->AddSetItem(name, QLatin1Char(':') + name);
        }
    }
    if (!anyKey)
        throw EKvException(QStringLiteral("Нет полей с переключателем KEY"));
    TKvEditSQLTexts texts;
    texts.Select = select->MakeSelectSQL();
    texts.Refresh = refresh->MakeSelectSQL();
    texts.Insert = insert->MakeInsertSQL();
    texts.Modify = update->MakeUpdateSQL();
    texts.Delete = remove->MakeDeleteSQL();
    return texts;
}

void TKvMetaSourceSQL::CollectSQLForMainTable()
{
    FSource.Technology()->SetEditSQLTexts(FSource.EditDataSet(), CollectEditSQLTexts());
}
