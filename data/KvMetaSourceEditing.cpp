#include "data/KvMetaSourceEditing.h"

#include "data/KvMetaSource.h"
#include "data/KvMetaSourceSQL.h"
#include "data/KvQueryBuilder.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/sql/CustomSQLDataSet.h"
#include "framework/db/sql/TransactionCalls.h"
#include "framework/text/FormatSettings.h"

#include <QDate>

#include <limits>
#include <memory>

// ---- New records ----

void TKvMetaSourceEditing::InsertNewValues()
{
    TDataSet* ed = FSource.EditDataSet();
    if (!ed || ed->State() != dsInsert)
        return;
    // Technology defaults and link values are the system's: read-only fields take them too.
    const TSystemWrite fill(ed);
    FSource.GetInternalDataTechnology()->SetDefaultTableFields(ed);
    for (int i = 0; i < FSource.MetaFields().Count(); ++i) {
        const TKvMetaField* mf = FSource.MetaFields().GetMetaField(i);
        if (mf->NewValue.isEmpty())
            continue;
        if (TField* f = ed->FindField(mf->FieldNameSolid().trimmed()))
            f->SetAsString(mf->NewValue);
    }
}

// ---- The edit data set of a QUERYTABLE source ----

void TKvMetaSourceEditing::OpenEditReferences()
{
    // The reference queries of a QUERYTABLE source's lookup fields hold whole lists (no key
    // parameter); they open with the edit data set, before it, so its lookups find their values.
    if (FSource.DataType() != dtQueryTable)
        return;
    const TKvMetaTableRelations& relations = FSource.MetaTableRelations();
    for (int i = 0; i < relations.Count(); ++i) {
        const TKvMetaTableRelation* r = relations.Items(i);
        if (r->RelationType != rtFindKey)
            continue;
        TDataSet* ds = FSource.TableDataSet(FSource.MetaTables().FindByAlias(r->TableName_To));
        if (ds && ds != FSource.EditDataSet() && !ds->Active())
            FSource.DoWithReconnect(ds, rtActiveTrue);
    }
}

void TKvMetaSourceEditing::SetKeyParams(TDataSet* AEditDataSet, TDataSet* AMain)
{
    auto* sqlSet = qobject_cast<TCustomSQLDataSet*>(AEditDataSet);
    if (!sqlSet)
        return;
    for (const QString& key : FSource.SQLPart().KeyFieldNames())
        if (TField* f = AMain->FindField(key))
            for (int i = 0; i < sqlSet->Params().Count(); ++i)
                if (TKvMetaSourceSQL::SameName(sqlSet->Params().Items(i).Name(), key))
                    sqlSet->Params().Items(i).SetValue(f->Value());
}

void TKvMetaSourceEditing::OpenEditDataSet(bool AOnCurrentRecord)
{
    TDataSet* ed = FSource.EditDataSet();
    TDataSet* main = FSource.DataSet();
    if (!ed || (AOnCurrentRecord && !main))
        throw EKvException(QStringLiteral("Не инициализирован набор данных."));
    if (ed->Active())
        ed->Close();
    ed->SetFiltered(false);
    OpenEditReferences();
    if (auto* sqlSet = qobject_cast<TCustomSQLDataSet*>(ed)) {
        for (int i = 0; i < sqlSet->Params().Count(); ++i)
            sqlSet->Params().Items(i).Clear();
        if (AOnCurrentRecord)
            SetKeyParams(ed, main);
    }
    FSource.DoWithReconnect(ed, rtActiveTrue);
    if (AOnCurrentRecord) {
        FSource.SQLPart().SetFilterToTable();
    } else if (main) {
        // A new record is judged by the filter of the rows the window shows (CHECKFILTER): a
        // record outside them would vanish from the window as it is saved.
        ed->SetFilter(main->Filter());
        ed->SetFiltered(main->Filtered() && !main->Filter().trimmed().isEmpty());
    }
}

// ---- The lifecycle ----

void TKvMetaSourceEditing::BeginInsert()
{
    TDataSet* ed = FSource.EditDataSet();
    if (!ed)
        throw EKvException(QStringLiteral("Не инициализирован набор данных."));
    if (FSource.DataType() == dtQueryTable && !ed->Active())
        OpenEditDataSet(false);
    ed->Insert();
    FInserting = true;
    InsertNewValues();
    {
        // The edit data set began the source's transaction as it opened; when the BEFOREINSERT
        // script refuses the new record, the record is dropped and that transaction rolled back.
        // Past the script the record stays open for the dialog, which ends the transaction.
        TTransactionCalls calls([] {}, [] {},
                                [this, ed] {
                                    ed->Cancel();
                                    FSource.Rollback();
                                });
        TTransactionGuard transaction(calls);
        FSource.ExecuteScript(FSource.MetaData()->BeforeInsertScript);
        transaction.Commit();
    }
    SetRefsAlphabetically();
}

void TKvMetaSourceEditing::BeginEdit()
{
    TDataSet* ed = FSource.EditDataSet();
    TDataSet* main = FSource.DataSet();
    if (!ed || !main)
        throw EKvException(QStringLiteral("Не инициализирован набор данных."));
    if (FSource.DataType() == dtQueryTable)
        OpenEditDataSet(true);
    ed->Edit();
    FInserting = false;
    try {
        FSource.ExecuteScript(FSource.MetaData()->BeforeEditScript);
    } catch (...) {
        ed->Cancel();
        throw;
    }
    SetRefsAlphabetically();
}

void TKvMetaSourceEditing::PostRecord(const QString& APositionFields, const QVariant& APositionValues)
{
    TDataSet* ed = FSource.EditDataSet();
    if (!ed)
        return;
    const TKvMetaData* md = FSource.MetaData();
    const bool inserting = ed->State() == dsInsert;
    FSource.ExecuteScript(inserting ? md->AfterInsertScript : md->AfterEditScript);
    // A server that restarted under the dialog: the connection is mended and the record posted
    // again; while the server is away the record stays in the dialog as typed.
    if (FSource.DataType() == dtQueryTable) {
        FSource.RunWithReconnect([ed] { ed->Post(); });
        UnSetRefsAlphabetically();
    } else {
        UnSetRefsAlphabetically();
        FSource.RunWithReconnect([ed] { ed->Post(); });
    }
    if (FSource.DataType() == dtTable && md->RefreshAfterPost)
        FSource.RefreshDataSet();
    FSource.Commit();
    FSource.RefreshDataSet();
    FInserting = false;
    if (!inserting || !FSource.DataSet())
        return;
    if (md->GoAfterInsert == aiLast)
        FSource.DataSet()->Last();
    else if (md->GoAfterInsert == aiInserted)
        GoInserted(APositionFields, APositionValues);
}

void TKvMetaSourceEditing::CancelRecord()
{
    if (TDataSet* ed = FSource.EditDataSet())
        ed->Cancel();
    UnSetRefsAlphabetically();
    FInserting = false;
    FSource.Rollback();
}

void TKvMetaSourceEditing::DeleteRecord()
{
    TDataSet* main = FSource.DataSet();
    if (!main)
        return;
    FSource.ExecuteScript(FSource.MetaData()->BeforeDeleteScript);
    if (FSource.DataType() == dtQueryTable) {
        TDataSet* ed = FSource.EditDataSet();
        if (ed->Active())
            ed->Close();
        SetKeyParams(ed, main);
        FSource.DoWithReconnect(ed, rtActiveTrue);
        if (!ed->IsEmpty())
            ed->Delete();
        FSource.Commit();
        FSource.RefreshWithBookmark();
    } else {
        main->Delete();
        FSource.Commit();
        if (FSource.DataType() == dtQuery)
            FSource.RefreshWithBookmark();
    }
    FSource.ExecuteScript(FSource.MetaData()->AfterDeleteScript);
}

void TKvMetaSourceEditing::GoInserted(const QString& APositionFields, const QVariant& APositionValues)
{
    TDataSet* main = FSource.DataSet();
    if (!main || APositionFields.trimmed().isEmpty())
        return;
    if (APositionValues.typeId() != QMetaType::QVariantList) {
        if (!main->Locate(APositionFields, APositionValues))
            Dialogs().ShowMessage(QStringLiteral("Не найдено") + APositionValues.toString());
        return;
    }
    if (!main->Locate(APositionFields, APositionValues))
        Dialogs().ShowMessage(QStringLiteral("Не найдено") + APositionFields);
}

// ---- Automatic numbers ----

namespace {

// The number after the largest one: keys are 64-bit, and past the largest there is none.
qint64 Following(qint64 AMax, const QString& AFieldName)
{
    if (AMax == std::numeric_limits<qint64>::max())
        throw EKvException(QStringLiteral("Нет следующего номера для поля '%1': достигнуто наибольшее значение %2")
                               .arg(AFieldName.trimmed())
                               .arg(AMax));
    return AMax + 1;
}

} // namespace

qint64 TKvMetaSourceEditing::NextNumber(const QString& ANumberFieldName, const QString& ADateFieldName)
{
    if (!FSource.Technology()->Behaviour().NextNumber)
        throw EKvException(QStringLiteral("Технология доступа %1 не поддерживает переключатель NEXTNUMBER")
                               .arg(KvDataTechnologyToString(FSource.DataTechnology())));
    TKvMetaSourceSQL::CheckIdentifier(ANumberFieldName.trimmed());
    TKvMetaSourceSQL::CheckIdentifier(ADateFieldName.trimmed());
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    std::unique_ptr<TKvQueryBuilder> builder(tech->CreateQueryBuilder());
    builder->SetMainTable(FSource.MainTable()->TableName);
    builder->AddSelectField(QStringLiteral("MAX(") + ANumberFieldName.trimmed() + QLatin1Char(')'), QString());
    builder->AddWhereCondition(ADateFieldName.trimmed() + QStringLiteral(" BETWEEN :BeginDate AND :EndDate"));
    std::unique_ptr<TDataSet> query(tech->CreateQuery(builder->MakeSelectSQL()));
    if (!query)
        return 1;
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    tech->SetParamValue(query.get(), 0, QDate(year, 1, 1));
    tech->SetParamValue(query.get(), 1, QDate(year, 12, 31));
    query->Open();
    const QVariant v = query->Fields(0)->Value();
    const qint64 result = v.isNull() ? 1 : Following(query->Fields(0)->AsLargeInt(), ANumberFieldName);
    query->Close();
    tech->RollbackForDataSet(query.get());
    return result;
}

qint64 TKvMetaSourceEditing::NextCode(const QString& ACodeFieldName)
{
    const TKvTechnologyBehaviour& behaviour = FSource.Technology()->Behaviour();
    if (behaviour.RowsInMemory) {
        TDataSet* main = FSource.DataSet();
        TField* f = main ? main->FindField(ACodeFieldName.trimmed()) : nullptr;
        if (!f)
            return 1;
        main->FetchMore(-1);
        qint64 best = 0;
        bool any = false;
        for (int row = 0; row < main->ViewRowCount(); ++row) {
            const QVariant v = main->RecordValue(row, f);
            if (v.isNull())
                continue;
            const qint64 n = v.toLongLong();
            if (!any || n > best)
                best = n;
            any = true;
        }
        return any ? Following(best, ACodeFieldName) : 1;
    }
    if (!behaviour.NextCodeByQuery)
        throw EKvException(QStringLiteral("Технология доступа %1 не поддерживает переключатель NEXTCODE")
                               .arg(KvDataTechnologyToString(FSource.DataTechnology())));
    TKvMetaSourceSQL::CheckIdentifier(ACodeFieldName.trimmed());
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    std::unique_ptr<TKvQueryBuilder> builder(tech->CreateQueryBuilder());
    builder->SetMainTable(FSource.MainTable()->TableName);
    builder->AddSelectField(QStringLiteral("MAX(") + ACodeFieldName.trimmed() + QLatin1Char(')'), QString());
    std::unique_ptr<TDataSet> query(tech->CreateQuery(builder->MakeSelectSQL()));
    if (!query)
        return 1;
    query->Open();
    const QVariant v = query->Fields(0)->Value();
    const qint64 result = v.isNull() ? 1 : Following(query->Fields(0)->AsLargeInt(), ACodeFieldName);
    query->Close();
    return result;
}

// ---- Reference lists in alphabetical order while a record is edited ----

void TKvMetaSourceEditing::ForEachSmallRef(
    const std::function<void(const TKvMetaField*, TKvMetaTable*, TDataSet*)>& AAction)
{
    for (int i = 0; i < FSource.MetaFields().Count(); ++i) {
        const TKvMetaField* mf = FSource.MetaFields().GetMetaField(i);
        if (!mf->DotInName() || !mf->SwitchOn(QStringLiteral("SMALLREF")))
            continue;
        TKvMetaTable* table = FSource.TableOf(mf);
        if (TDataSet* ref = FSource.TableDataSet(table))
            AAction(mf, table, ref);
    }
}

void TKvMetaSourceEditing::SetRefsAlphabetically()
{
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    ForEachSmallRef([tech](const TKvMetaField* AField, TKvMetaTable*, TDataSet* ARef) {
        tech->SetTableIndex(AField->ExtractFieldName().trimmed(), ARef);
        if (ARef->Active())
            ARef->Last();
    });
}

void TKvMetaSourceEditing::UnSetRefsAlphabetically()
{
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    ForEachSmallRef([tech](const TKvMetaField*, TKvMetaTable* ATable, TDataSet* ARef) {
        tech->SetTableIndex(ATable->TableIndexFieldName.trimmed(), ARef);
    });
}
