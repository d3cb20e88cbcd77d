#include "data/KvMetaSource.h"
#include "Common/KvSpyLogDB.h"

#include "Common/KvEnvironment.h"
#include "data/KvADODataTechnology.h"
#include "data/KvBDEDataTechnology.h"
#include "data/KvMetaSourceEditing.h"
#include "data/KvMetaSourceSQL.h"
#include "data/KvSQLDictionary.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/LostConnection.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/bde/Database.h"
#include "framework/db/bde/Session.h"
#include "framework/db/firebird/FbConnection.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/platform/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <optional>

#include "data/KvIBXDataTechnology.h"
// The client-dataset technology comes with the tunnels; until then CDE sources use the custom one.
#if __has_include("data/KvCDSDataTechnology.h")
#include "data/KvCDSDataTechnology.h"
#define KV_HAS_CDS_TECHNOLOGY 1
#endif

namespace {

// Restarts the transaction of a data set before it is opened again; on a connection that is gone
// the commit cannot succeed, and the reopen that follows reconnects.
void RestartTransactionOrLeaveToReconnect(TKvDataTechnology* ATechnology, TDataSet* ADataSet)
{
    try {
        ATechnology->RestartTransactionForDataSet(ADataSet);
    } catch (const std::exception& e) {
        if (!KvIsLostConnection(e))
            throw;
    }
}

QStringList gStandardConnections{
    QStringLiteral("DBASE | ADO | Provider=MSDASQL.1;Persist Security Info=False;Data Source=Файлы dBASE;"
                   "Mode=ReadWrite;Initial Catalog=[PATH]"),
    QStringLiteral("ACCESS | ADO | Provider=MSDASQL.1;Persist Security Info=False;Data Source=База данных MS "
                   "Access;Mode=ReadWrite;Initial Catalog=[PATH]"),
    QStringLiteral("EXCEL | ADO | Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=[PATH];Extended "
                   "Properties=Excel 8.0"),
    // The user and password come from the connection's login, never from the template.
    QStringLiteral("ORACLE | ADO | Provider=OraOLEDB.Oracle.1;Persist Security Info=True;Data Source=[PATH]"),
    QStringLiteral("CUSTOM | ADO | ")};

QString Upper(const QString& AText)
{
    return KvUpperCase(AText.trimmed());
}

bool IsFormatType(TFieldType AType)
{
    return AType == ftFloat || AType == ftCurrency || AType == ftBCD || AType == ftFMTBcd
           || TKvMetaSourceSQL::IsDateType(AType);
}

} // namespace

// ---- The edit data set's source ----

TKvMetaEditSource::TKvMetaEditSource(TKvMetaSource* AMetaSource) : TDataSource(AMetaSource), FMetaSource(AMetaSource)
{
}

QStringList TKvMetaEditSource::MetaFieldNames() const
{
    QStringList names;
    const TKvMetaFields& fields = FMetaSource->MetaFields();
    for (int i = 0; i < fields.Count(); ++i)
        names << fields.GetMetaField(i)->FieldName;
    return names;
}

QString TKvMetaEditSource::RelationFieldFrom(const QString& ATableName) const
{
    return FMetaSource->MetaTableRelations().RelationByTableName(ATableName)->FieldName_From;
}

// ---- Construction ----

TKvMetaSource::TKvMetaSource(QObject* AOwner) : TDataSource(AOwner)
{
    FMetaData = new TKvMetaData(this);
    FSql = std::make_unique<TKvMetaSourceSQL>(*this);
    FEditing = std::make_unique<TKvMetaSourceEditing>(*this);
    QObject* dataSetOwner = AOwner ? AOwner : this;
    FBDEDataTechnology = new TKvBDEDataTechnology(this);
    FADODataTechnology = new TKvADODataTechnology(this);
    FIBXDataTechnology = new TKvIBXDataTechnology(this);
#ifdef KV_HAS_CDS_TECHNOLOGY
    FCDSDataTechnology = new TKvCDSDataTechnology(this);
#else
    FCDSDataTechnology = new TKvCustomDataTechnology(this);
#endif
    FCustomDataTechnology = new TKvCustomDataTechnology(this);
    for (TKvDataTechnology* t : std::initializer_list<TKvDataTechnology*>{
             FBDEDataTechnology, FADODataTechnology, FIBXDataTechnology, FCDSDataTechnology, FCustomDataTechnology}) {
        t->SetDataSetOwner(dataSetOwner);
        t->SetMetaData(this);
    }
    FEditSource = new TKvMetaEditSource(this);
    FillStandardConnectionList();
    OnDataChange = [this](QObject* Sender, TField* Field) { RunDetailFilter(Sender, Field); };
}

TKvMetaSource::~TKvMetaSource()
{
    // A destructor cannot raise, and nobody is left to be shown the failure: it is logged.
    try {
        MetaSourceClear();
    } catch (...) {
        qCWarning(lcKvData).noquote() << "Meta source data sets not released:" << CurrentExceptionMessage();
    }
}

// ---- Definition ----

void TKvMetaSource::SetMetaData(const TKvMetaData* AMetaData)
{
    if (AMetaData)
        FMetaData->Assign(*AMetaData);
}

QString TKvMetaSource::Caption() const { return FMetaData->Caption; }
QString TKvMetaSource::DataBaseName() const { return FMetaData->DataBaseName; }
TDataTechnology TKvMetaSource::DataTechnology() const { return FMetaData->DataTechnology; }
TDataType TKvMetaSource::DataType() const { return FMetaData->DataType; }
TKvMetaFields& TKvMetaSource::MetaFields() const { return FMetaData->MetaFields; }
TKvMetaTables& TKvMetaSource::MetaTables() const { return FMetaData->MetaTables; }
TKvMetaNamedFilters& TKvMetaSource::NamedFilters() const { return FMetaData->NamedFilters; }
TStringList& TKvMetaSource::SQL() const { return FMetaData->SQL; }

void TKvMetaSource::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(KvResolvePath(AFileName));
    LoadFromIni(&ini, ASection);
}

void TKvMetaSource::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    FMetaData->LoadFromIni(AIniFile, ASection);
    SetEnabled(AIniFile->ReadBool(ASection, QStringLiteral("ENABLED"), true));
}

void TKvMetaSource::SaveToFile(const QString& AFileName, const QString& ASection)
{
    if (QFileInfo(AFileName).fileName().isEmpty() || AFileName.endsWith(QLatin1Char('\\')))
        return;
    const QString path = KvResolvePath(AFileName);
    if (QFile::exists(path))
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    TKvIniFile ini(path);
    ini.EraseSection(ASection);
    SaveToIni(&ini, ASection);
    ini.UpdateFile();
}

void TKvMetaSource::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    FMetaData->SaveToIni(AIniFile, ASection);
    AIniFile->WriteBool(ASection, QStringLiteral("ENABLED"), Enabled());
}

// ---- Connection ----

TKvEnvironment* TKvMetaSource::Environment() const
{
    return qobject_cast<TKvEnvironment*>(FEnvironment.data());
}

void TKvMetaSource::SetEnvironment(TKvEnvironment* AEnvironment)
{
    FEnvironment = AEnvironment;
}

TIBTransaction* TKvMetaSource::IBTransaction() const
{
    return FIBXDataTechnology->IBTransaction();
}

void TKvMetaSource::SetIBTransaction(TIBTransaction* ATransaction)
{
    FIBXDataTechnology->SetIBTransaction(ATransaction);
}

TADOConnection* TKvMetaSource::ADOConnection() const
{
    return FADODataTechnology->ADOConnection();
}

void TKvMetaSource::SetADOConnection(TADOConnection* AConnection)
{
    FADODataTechnology->SetADOConnection(AConnection);
}

// The one place that maps the configured kind to its technology; the rest asks the technology.
TKvDataTechnology* TKvMetaSource::Technology() const
{
    switch (DataTechnology()) {
    case dtBDE: return FBDEDataTechnology;
    case dtADO: return FADODataTechnology;
    case dtCDE: return FCDSDataTechnology;
    case dtIBX: return FIBXDataTechnology;
    default: return FCustomDataTechnology;
    }
}

TKvDataTechnology* TKvMetaSource::GetInternalDataTechnology()
{
    TKvDataTechnology* technology = Technology();
    technology->BindConnection(FConnection.data());
    return technology;
}

bool TKvMetaSource::IsDbTechnology() const
{
    return Technology()->Behaviour().MakesDataSets;
}

// ---- Building ----

bool TKvMetaSource::CheckMetaSource(bool AShowMessage)
{
    QString message;
    const TDataTechnology t = DataTechnology();
    const bool tableType = DataType() == dtTable || DataType() == dtQueryTable;
    if (t == dtCustom && !DataSet() && !OnFindDataSetByName)
        message = QStringLiteral("Не настроен источник данных.");
    else if (t != dtClient && t != dtCustom && DataBaseName().trimmed().isEmpty())
        message = QStringLiteral("Не указан ни один алиас подключения.");
    else if (tableType && IsDbTechnology() && MetaTables().Count() == 0)
        message = QStringLiteral("Не указано ни одной таблицы.");
    else if (DataType() == dtQuery && t != dtClient && t != dtCustom && SQL().Text().trimmed().isEmpty())
        message = QStringLiteral("Не указан текста SQL-запроса.");
    if (message.isEmpty())
        return true;
    if (AShowMessage)
        Dialogs().ShowMessage(message);
    return false;
}

bool TKvMetaSource::Prepare()
{
    if (!Enabled())
        return false;
    FPreparedFlag = false;
    if (OnBeforePrepare)
        OnBeforePrepare(this);
    if (!CheckMetaSource(true))
        return false;
    const TDataTechnology tech = DataTechnology();
    TKvDataTechnology* technology = Technology();
    technology->ReleaseOwnConnection(this, FInsideADOManipulation);
    if (OnDBConnect)
        OnDBConnect(this, DataBaseName());
    technology->EnsureOwnConnection(this, [this] {
        return FMetaData->ConnectionString.isEmpty() ? GetConnectionString() : FMetaData->ConnectionString;
    });
    FSql->GatherSQLDictionary();
    ClearReferenceCache();

    // The grids over the source take the whole rebuild (the data set replaced, reopened and
    // relabelled) as one change.
    std::optional<TDataSourceUpdate> rebuild(std::in_place, this);
    // A load that failed part-way: the source is prepared with the records read, then told.
    std::exception_ptr keptFailure;
    if (IsDbTechnology()) {
        MetaSourceClear();
        switch (DataType()) {
        case dtQuery:
            MakeQuery();
            FEditDataSet = DataSet();
            FEditSource->SetDataSet(DataSet());
            break;
        case dtTable:
            MakeTable();
            break;
        case dtQueryTable:
            MakeQuery();
            MakeTable();
            break;
        }
        TDataSet* main = DataSet();
        if (!main)
            return true;
        // The first statement of a reload may be the one that finds the server restarted.
        RunWithReconnect([this] { InternalFillQueryParamNames(); });
        DoSetParameterValues();
        main->SetFilter(FFilter);
        main->SetFiltered(true);
        if (DataType() == dtTable) {
            // Fields are added to a closed set: the table then keeps exactly the configured ones.
            BuildFields();
            BuildIndexes();
            main->OnCalcFields = [this](TDataSet* ds) { CalcFields(ds); };
            keptFailure = OpenRelatedTables();
        } else {
            keptFailure = OpenKeepingReadRows(main);
            if (DataType() == dtQueryTable) {
                BuildFields();
                BuildIndexes();
                if (FEditDataSet)
                    FEditDataSet->OnCalcFields = [this](TDataSet* ds) { CalcFields(ds); };
            }
        }
        if (FMetaData->FetchAllFlag)
            technology->FetchAllRows(main);
        BuildCaptions();
        technology->FinishPrepare(FEditDataSet);
    } else if (tech == dtClient) {
        SetDataSet(FClientDataSet ? FClientDataSet.data() : MakeClient());
    } else if (tech == dtCustom && OnFindDataSetByName) {
        SetDataSet(OnFindDataSetByName(DataBaseName()));
    }
    if (tech == dtClient || tech == dtCustom) {
        FEditDataSet = DataSet();
        FEditSource->SetDataSet(DataSet());
        BuildCaptions();
    }
    if (FDetailSource && FDetailSource->DataSet())
        FDetailSource->DataSet()->AfterInsert = [this](TDataSet* ds) { AfterInsertDetail(ds); };
    if (DataType() == dtTable && FEditDataSet && IsDbTechnology()) {
        // Every change of a table source is committed at once, so closing the window loses nothing.
        FEditDataSet->AfterPost = [this](TDataSet*) { Commit(); };
        FEditDataSet->AfterDelete = [this](TDataSet*) { Commit(); };
    }
    rebuild.reset();
    if (OnAfterPrepare)
        OnAfterPrepare(this);
    FPreparedFlag = true;
    // The window shows the rows read and tells the failure; the script after the opening is not
    // run over a part of the rows.
    if (keptFailure)
        std::rethrow_exception(keptFailure);
    if (OnExecuteScriptEvent) {
        DoBeforeExecuteScript();
        OnExecuteScriptEvent(this, FMetaData->AfterOpenScript);
    }
    return true;
}

void TKvMetaSource::TrackDataSet(TDataSet* ADataSet)
{
    if (ADataSet && !FBuilt.contains(ADataSet))
        FBuilt.append(ADataSet);
}

void TKvMetaSource::MakeQuery()
{
    if (DataType() != dtQueryTable && DataSet()) {
        TDataSet* old = DataSet();
        SetDataSet(nullptr);
        delete old;
    }
    TDataSet* q = GetInternalDataTechnology()->CreateQuery(FSql->MainQuerySQL(FNamedFilterName));
    if (q) {
        q->SetName(MakeComponentName(FDataSetPrefix, QStringLiteral("MainQuery")));
        SetDataSet(q);
    }
}

QString TKvMetaSource::TableDatabaseName(const TKvMetaTable* ATable) const
{
    return ATable->TableDatabaseName.trimmed().isEmpty() ? DataBaseName() : ATable->TableDatabaseName;
}

void TKvMetaSource::MakeTable()
{
    if (MetaTables().Count() == 0) {
        if (IsDbTechnology())
            throw EKvException(QStringLiteral("В настройках метаисточника не указано ни одной таблицы"));
        return;
    }
    BuildRelations();
    TKvDataTechnology* tech = GetInternalDataTechnology();
    TKvMetaTable* main = MainTable();
    const bool editsBySqlTexts = tech->Behaviour().EditsBySqlTexts && DataType() == dtQueryTable;
    TDataSet* ed = nullptr;
    if (editsBySqlTexts) {
        ed = tech->CreateEditDataSet();
        FEditDataSet = ed;
        if (ed)
            FSql->CollectSQLForMainTable();
    } else {
        ed = tech->CreateTable(TableDatabaseName(main), main->TableName);
    }
    if (ed) {
        ed->SetName(MakeComponentName(FDataSetPrefix, main->GetTableAliasName()));
        if (DataType() == dtTable)
            SetDataSet(ed);
        FEditDataSet = ed;
        FEditSource->SetDataSet(ed);
        TrackDataSet(ed);
    }
    const QString mainAlias = Upper(main->GetTableAliasName());
    for (int i = 0; i < MetaTables().Count() - 1; ++i) {
        TKvMetaTable* t = MetaTables().GetMetaTable(i);
        TDataSet* ds = nullptr;
        if (editsBySqlTexts) {
            TKvMetaTableRelation* rel = FMetaTableRelations.RelationByTableName(t->GetTableAliasName());
            bool keyFilter = true;
            QString order;
            if (Upper(rel->TableName_From) == mainAlias) {
                for (int k = 0; k < MetaFields().Count(); ++k) {
                    const TKvMetaField* f = MetaFields().GetMetaField(k);
                    if (f->DotInName() && TKvMetaSourceSQL::SameName(f->ExtractTableName(), t->GetTableAliasName())
                        && (f->SwitchOn(QStringLiteral("SMALLREF")) || f->SwitchOn(QStringLiteral("COMPLEX")))) {
                        rel->RelationType = rtFindKey;
                        order = f->FieldName;
                        keyFilter = false;
                    }
                }
            }
            ds = tech->CreateQueryWithSameTransaction(FSql->CollectSQLForTable(t, keyFilter, order), FEditDataSet);
        } else {
            ds = tech->CreateTable(TableDatabaseName(t), t->TableName);
        }
        if (ds) {
            ds->SetName(MakeComponentName(FDataSetPrefix, t->GetTableAliasName()));
            tech->SetReadonlyDataSet(ds, true);
            TrackDataSet(ds);
        }
    }
}

TClientDataSet* TKvMetaSource::MakeClient()
{
    auto* cds = new TClientDataSet(Owner() ? Owner() : this);
    cds->FieldDefs().Add(QStringLiteral("FIELD"), ftString, 20);
    cds->CreateDataSet();
    if (cds->FieldCount() > 0)
        cds->Fields(0)->SetDisplayLabel(QStringLiteral(" "));
    FClientDataSet = cds;
    return cds;
}

TClientDataSet* TKvMetaSource::ClientDataSet() const
{
    return FClientDataSet;
}

void TKvMetaSource::SetClientDataSet(TClientDataSet* ADataSet)
{
    FClientDataSet = ADataSet;
}

void TKvMetaSource::BuildRelations()
{
    FMetaTableRelations.Clear();
    for (int i = MetaTables().Count() - 1; i >= 0; --i) {
        const TKvMetaTable* t = MetaTables().GetMetaTable(i);
        const QStringList items = t->TableRelation.split(QLatin1Char(';'));
        for (const QString& raw : items) {
            if (raw.trimmed().isEmpty())
                continue;
            const qsizetype dash = raw.indexOf(QLatin1Char('-'));
            const QString field = (dash < 0 ? raw : raw.left(dash)).trimmed();
            const QString alias = dash < 0 ? QString() : raw.mid(dash + 1).trimmed();
            const TKvMetaTable* target = MetaTables().TableByAlias(alias);
            FMetaTableRelations.AddRelation(t->GetTableAliasName(), field, target->TableIndexFieldName.trimmed(),
                                            alias);
        }
    }
}

TKvMetaTable* TKvMetaSource::MainTable() const
{
    if (MetaTables().Count() == 0)
        throw EKvException(QStringLiteral("Нет основной таблицы"));
    return MetaTables().GetMetaTable(MetaTables().Count() - 1);
}

TDataSet* TKvMetaSource::FindDataSetByName(const QString& ADataSetName) const
{
    QObject* owner = Owner() ? Owner() : const_cast<TKvMetaSource*>(this);
    for (QObject* child : owner->children()) {
        auto* ds = qobject_cast<TDataSet*>(child);
        if (ds && ds->objectName().compare(ADataSetName, Qt::CaseInsensitive) == 0)
            return ds;
    }
    return nullptr;
}

TDataSet* TKvMetaSource::DataSetByName(const QString& ADataSetName) const
{
    TDataSet* ds = FindDataSetByName(ADataSetName);
    if (!ds)
        throw EKvException(QStringLiteral("Не найдена таблица: %1").arg(ADataSetName));
    return ds;
}

TDataSet* TKvMetaSource::TableDataSet(const TKvMetaTable* ATable) const
{
    if (!ATable)
        return nullptr;
    const QString name = MakeComponentName(FDataSetPrefix, ATable->GetTableAliasName());
    for (const QPointer<TDataSet>& ds : FBuilt)
        if (ds && ds->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    return FindDataSetByName(name);
}

TKvMetaTable* TKvMetaSource::TableOf(const TKvMetaField* AField) const
{
    return AField && AField->DotInName() ? MetaTables().FindByAlias(AField->ExtractTableName()) : nullptr;
}

TDataSet* TKvMetaSource::CalcDataSet() const
{
    return DataType() == dtQueryTable ? FEditDataSet.data() : DataSet();
}

TField* TKvMetaSource::MakeFieldFromDef(TDataSet* ADataSet, const QString& AName, bool AVisible)
{
    if (!ADataSet)
        return nullptr;
    if (TField* f = ADataSet->FindField(AName)) {
        if (AVisible)
            f->SetVisible(true);
        return f;
    }
    const TFieldDef* def = ADataSet->FieldDefs().Find(AName);
    TField* f = def->CreateField(ADataSet);
    f->SetVisible(AVisible);
    return f;
}

void TKvMetaSource::AddFields()
{
    TDataSet* ds = DataSet();
    if (!ds)
        throw EKvException(QStringLiteral("Не инициализирован набор данных."));
    TFieldDefs& defs = ds->FieldDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        const QString name = defs.Items(i).Name();
        if (MetaFields().IsMetaFieldExists(name))
            continue;
        const int order = int(std::ceil((i + 0.9) / 2));
        MetaFields().AddMetaField(name, name, QString(), QString::number(order), QString());
    }
}

void TKvMetaSource::AddRelatedFields()
{
    for (int i = 0; i < FMetaTableRelations.Count(); ++i) {
        const TKvMetaTableRelation* r = FMetaTableRelations.Items(i);
        TDataSet* from = TableDataSet(MetaTables().FindByAlias(r->TableName_From));
        TDataSet* to = TableDataSet(MetaTables().FindByAlias(r->TableName_To));
        if (from && !from->FindField(r->FieldName_From))
            MakeFieldFromDef(from, r->FieldName_From, false);
        if (to && !r->FieldName_To.isEmpty() && !to->FindField(r->FieldName_To))
            MakeFieldFromDef(to, r->FieldName_To, false);
    }
}

void TKvMetaSource::MakeSameField(TDataSet* ADataSetFrom, TDataSet* ADataSetTo, const QString& AFieldName,
                                  const QString& ATableName)
{
    if (!ADataSetFrom || !ADataSetTo)
        return;
    const QString name = ATableName + AFieldName;
    if (ADataSetTo->FindField(name))
        return;
    TField* source = ADataSetFrom->FindField(AFieldName);
    if (!source)
        return;
    TFieldType type = source->DataType();
    int size = source->Size();
    switch (type) {
    case ftString:
    case ftWideString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftLargeint:
        break;
    case ftBCD:
    case ftFMTBcd:
        type = ftString;
        size = source->Precision() + 2;
        break;
    default:
        type = ftString;
        break;
    }
    TField* f = CreateFieldOfType(type, ADataSetTo);
    f->SetFieldName(name);
    f->SetSize(size);
    f->SetFieldKind(fkCalculated);
    f->SetDataSet(ADataSetTo);
}

void TKvMetaSource::BuildFields()
{
    TDataSet* ed = FEditDataSet;
    // A table source's sets are closed here: with fields of their own they keep only those.
    for (const QPointer<TDataSet>& ds : FBuilt)
        if (ds)
            ds->Close();
    for (const QPointer<TDataSet>& ds : FBuilt)
        if (ds)
            DoWithReconnect(ds, rtFieldDefsUpdate);
    AddRelatedFields();
    for (int i = 0; i < MetaFields().Count(); ++i) {
        const TKvMetaField* mf = MetaFields().GetMetaField(i);
        if (mf->DotInName() || mf->SwitchOn(QStringLiteral("CALCULATED")) || !ed)
            continue;
        TField* f = MakeFieldFromDef(ed, mf->FieldName.trimmed(), true);
        f->SetReadOnly(mf->SwitchOn(QStringLiteral("READONLY")));
    }
    for (int i = 0; i < MetaFields().Count(); ++i) {
        const TKvMetaField* mf = MetaFields().GetMetaField(i);
        if (!mf->DotInName())
            continue;
        const QString alias = mf->ExtractTableName().trimmed();
        const QString fieldName = mf->ExtractFieldName().trimmed();
        TDataSet* ref = TableDataSet(MetaTables().FindByAlias(alias));
        if (!ref || !ed)
            continue;
        MakeFieldFromDef(ref, fieldName, true);
        if (!mf->SwitchOn(QStringLiteral("SMALLREF")) && !mf->SwitchOn(QStringLiteral("COMPLEX"))) {
            MakeSameField(ref, ed, fieldName, alias);
            continue;
        }
        TKvMetaTableRelation* rel = FMetaTableRelations.RelationByTableName(alias);
        const QString name = KvUpperCase(alias + fieldName);
        if (ed->FindField(name))
            continue;
        TField* source = ref->FindField(fieldName);
        TField* f = CreateFieldOfType(ftString, ed);
        f->SetFieldName(name);
        f->SetSize(source && source->Size() > 0 ? source->Size() : 255);
        f->SetFieldKind(fkLookup);
        f->SetReadOnly(false);
        f->SetLookupDataSet(ref);
        f->SetLookupKeyFields(rel->FieldName_To);
        f->SetKeyFields(rel->FieldName_From);
        f->SetLookupResultField(fieldName);
        f->SetLookupCache(true);
        f->SetDataSet(ed);
        rel->RelationType = rtFindKey;
    }
    if (ed)
        PlaceReferenceFields(ed);
    // The edit data set learns its table's properties (required columns, server defaults for a
    // new record) whichever kind of source edits through it.
    if (ed)
        GetInternalDataTechnology()->SetTableFieldProperties(ed);
    MakeCaclFieldsRequired();
}

// The fields made for related tables' meta fields (look-up and calculated) stand where the window
// file places them: right after the field of the nearest shown meta field before them, not after
// all the fields of the set.
void TKvMetaSource::PlaceReferenceFields(TDataSet* ADataSet)
{
    for (int i = 0; i < MetaFields().Count(); ++i) {
        const TKvMetaField* mf = MetaFields().GetMetaField(i);
        if (!mf->DotInName())
            continue;
        TField* f = ADataSet->FindField(mf->FieldNameSolid().trimmed());
        if (!f || f->FieldKind() == fkData)
            continue;
        int target = 0;
        for (int j = i - 1; j >= 0; --j) {
            const TKvMetaField* prior = MetaFields().GetMetaField(j);
            if (prior->SwitchOn(QStringLiteral("HIDE")))
                continue;
            TField* before = ADataSet->FindField(prior->FieldNameSolid().trimmed());
            if (before && before != f) {
                target = before->Index() + (before->Index() < f->Index() ? 1 : 0);
                break;
            }
        }
        f->SetIndex(target);
    }
}

void TKvMetaSource::MakeCaclFieldsRequired()
{
    TDataSet* ds = CalcDataSet();
    if (!ds)
        return;
    for (int i = 0; i < MetaFields().Count(); ++i) {
        const TKvMetaField* mf = MetaFields().GetMetaField(i);
        if (!mf->DotInName()
            || !(mf->SwitchOn(QStringLiteral("WINDOW")) || mf->SwitchOn(QStringLiteral("COMPLEX"))
                 || mf->SwitchOn(QStringLiteral("SMALLREF"))))
            continue;
        const TKvMetaTableRelation* rel = FMetaTableRelations.FindByTableName(mf->ExtractTableName());
        if (!rel)
            continue;
        TField* calc = ds->FindField(mf->ExtractTableName().trimmed() + mf->ExtractFieldName().trimmed());
        TField* from = ds->FindField(rel->FieldName_From);
        if (calc && from)
            calc->SetRequired(from->Required());
    }
}

void TKvMetaSource::BuildIndexes()
{
    TKvDataTechnology* tech = GetInternalDataTechnology();
    for (int i = 0; i < MetaTables().Count(); ++i) {
        const TKvMetaTable* t = MetaTables().GetMetaTable(i);
        if (t->TableIndexFieldName.trimmed().isEmpty())
            continue;
        if (TDataSet* ds = TableDataSet(t))
            tech->SetTableIndex(t->TableIndexFieldName.trimmed(), ds);
    }
}

std::exception_ptr TKvMetaSource::OpenRelatedTables()
{
    std::exception_ptr kept;
    if (DataType() != dtTable)
        return kept;
    for (int i = 0; i < MetaTables().Count(); ++i) {
        TDataSet* ds = TableDataSet(MetaTables().GetMetaTable(i));
        if (!ds)
            continue;
        if (ds->Active())
            ds->Close();
        std::exception_ptr failure = OpenKeepingReadRows(ds);
        if (failure && !kept)
            kept = failure;
    }
    return kept;
}

// A table source shows the values of its reference tables beside its own rows: both are read
// again, the reference tables first, so the looked-up values of the main rows are the new ones.
void TKvMetaSource::RefreshTables()
{
    TDataSet* main = DataSet();
    if (!main)
        return;
    if (!main->Active()) {
        // Tables that could not be opened (the store held by another program, the server away)
        // are opened again: the refresh shows their rows, or tells why it still cannot.
        const TDataSourceUpdate reopen(this);
        const std::exception_ptr kept = OpenRelatedTables();
        BuildCaptions();
        if (kept)
            std::rethrow_exception(kept);
        return;
    }
    for (int i = 0; i < MetaTables().Count(); ++i) {
        TDataSet* ds = TableDataSet(MetaTables().GetMetaTable(i));
        if (ds && ds != main && ds->Active())
            RunWithReconnect([ds] { ds->Refresh(); });
    }
    RunWithReconnect([main] { main->Refresh(); });
}

void TKvMetaSource::CloseRelatedTables()
{
    for (int i = 0; i < MetaTables().Count(); ++i) {
        TDataSet* ds = TableDataSet(MetaTables().GetMetaTable(i));
        if (ds && ds->Active())
            ds->Close();
    }
}

void TKvMetaSource::MetaSourceClear()
{
    FEditSource->SetDataSet(nullptr);
    FEditDataSet = nullptr;
    TKvDataTechnology* tech = nullptr;
    try {
        tech = GetInternalDataTechnology();
    } catch (const EKvException&) {
        // Not logged: a source whose technology is unknown or not set has built nothing with one,
        // and its data sets are released below all the same.
        tech = nullptr;
    }
    const QList<QPointer<TDataSet>> built = FBuilt;
    FBuilt.clear();
    for (const QPointer<TDataSet>& ds : built) {
        if (!ds || ds == DataSet())
            continue;
        if (tech)
            tech->RollbackForDataSet(ds);
        delete ds.data();
    }
    const TDataTechnology t = DataTechnology();
    if (t != dtClient && t != dtCustom && DataSet()) {
        TDataSet* main = DataSet();
        SetDataSet(nullptr);
        if (tech)
            tech->RollbackForDataSet(main);
        delete main;
    }
    FPreparedFlag = false;
    ClearReferenceCache();
}

void TKvMetaSource::BuildCaptions()
{
    switch (DataType()) {
    case dtQuery:
        BuildDataSetCaptions(DataSet());
        break;
    case dtTable:
        BuildDataSetCaptions(FEditDataSet);
        BuildRelatedTablesCaptions();
        break;
    case dtQueryTable:
        BuildDataSetCaptions(DataSet());
        if (FEditDataSet != DataSet())
            BuildDataSetCaptions(FEditDataSet);
        BuildRelatedTablesCaptions();
        break;
    }
}

void TKvMetaSource::BuildDataSetCaptions(TDataSet* ADataSet)
{
    if (!ADataSet)
        return;
    for (int i = 0; i < MetaFields().Count(); ++i) {
        const TKvMetaField* mf = MetaFields().GetMetaField(i);
        TField* f = ADataSet->FindField(mf->FieldNameSolid().trimmed());
        if (!mf->FieldCaption.trimmed().isEmpty() && f) {
            f->SetDisplayLabel(mf->FieldCaption);
            bool ok = false;
            const int width = mf->FieldWidth.trimmed().toInt(&ok);
            f->SetDisplayWidth(ok ? width : 30);
            if (mf->SwitchOn(QStringLiteral("HIDE")))
                f->SetVisible(false);
        }
        if (f && mf->SwitchOn(QStringLiteral("FORMAT")) && IsFormatType(f->DataType()))
            f->SetDisplayFormat(mf->SwitchValue(QStringLiteral("FORMAT")));
        if (mf->SwitchOn(QStringLiteral("EDITMASK")) && FEditDataSet) {
            if (TField* ef = FEditDataSet->FindField(mf->FieldNameSolid().trimmed())) {
                QString mask = mf->SwitchValue(QStringLiteral("EDITMASK"));
                mask.replace(QLatin1Char('~'), QLatin1Char(';'));
                ef->SetEditMask(mask);
            }
        }
    }
}

void TKvMetaSource::BuildRelatedTablesCaptions()
{
    if (!Technology()->Behaviour().SqlQueries || DataType() == dtQuery || !FEditDataSet)
        return;
    for (int i = 0; i < MetaTables().Count() - 1; ++i) {
        const TKvMetaTable* table = MetaTables().GetMetaTable(i);
        TDataSet* ds = TableDataSet(table);
        if (!ds)
            continue;
        const QString alias = table->GetTableAliasName();
        for (int k = 0; k < ds->FieldCount(); ++k) {
            TField* f = ds->Fields(k);
            const QString solid = alias + f->FieldName();
            if (!MetaFields().IsMetaFieldExists(solid))
                continue;
            if (TField* ef = FEditDataSet->FindField(solid))
                f->SetDisplayLabel(ef->DisplayLabel());
        }
    }
}

// ---- Reference values of the records ----

void TKvMetaSource::CalcFields(TDataSet* ADataSet)
{
    if (!FRecalcFields || !ADataSet)
        return;
    TKvDataTechnology* tech = GetInternalDataTechnology();
    const bool editsBySqlTexts = tech->Behaviour().EditsBySqlTexts && DataType() == dtQueryTable;
    // The record of each reference table that this record refers to, read once per key.
    QHash<QString, QHash<QString, QVariant>> current;
    auto fromValue = [&](const TKvMetaTableRelation* r, bool& isString) -> QString {
        TDataSet* from = TableDataSet(MetaTables().FindByAlias(r->TableName_From));
        isString = false;
        if (from == ADataSet || !current.contains(Upper(r->TableName_From))) {
            TField* f = from ? from->FindField(r->FieldName_From) : nullptr;
            if (!f)
                return QString();
            isString = TKvMetaSourceSQL::IsTextFieldType(f->DataType());
            return f->IsNull() ? QString() : f->AsString();
        }
        const QVariant v = current.value(Upper(r->TableName_From)).value(Upper(r->FieldName_From));
        isString = v.typeId() == QMetaType::QString;
        return v.isNull() ? QString() : v.toString();
    };
    for (int i = 0; i < FMetaTableRelations.Count(); ++i) {
        const TKvMetaTableRelation* r = FMetaTableRelations.Items(i);
        TDataSet* to = TableDataSet(MetaTables().FindByAlias(r->TableName_To));
        if (!to)
            continue;
        bool isString = false;
        const QString value = fromValue(r, isString);
        const QString alias = Upper(r->TableName_To);
        auto& byKey = FReferenceCache[alias];
        if (byKey.contains(value)) {
            current.insert(alias, byKey.value(value));
            continue;
        }
        bool found = false;
        try {
            if (r->RelationType == rtFilter) {
                if (editsBySqlTexts) {
                    to->Close();
                    tech->SetParamByNameString(to, r->FieldName_To, value, true);
                    to->Open();
                } else {
                    QString literal = value.isEmpty() ? QStringLiteral("null")
                                                      : (isString ? TKvMetaSourceSQL::QuotedText(value) : value);
                    to->SetFilter(FSql->FieldFilter(r->FieldName_To, literal));
                    to->SetFiltered(true);
                    if (!to->Active())
                        to->Open();
                }
                found = !to->IsEmpty();
            } else if (r->RelationType == rtFindKey) {
                to->SetFilter(QString());
                to->SetFiltered(false);
                if (!to->Active())
                    to->Open();
                if (!value.isEmpty())
                    found = to->Locate(r->FieldName_To, value);
            }
        } catch (const std::exception&) {
            found = false; // a reference that cannot be read shows nothing
        }
        QHash<QString, QVariant> row;
        if (found)
            for (int k = 0; k < to->FieldCount(); ++k)
                row.insert(Upper(to->Fields(k)->FieldName()), to->Fields(k)->Value());
        byKey.insert(value, row);
        current.insert(alias, row);
    }
    for (int i = 0; i < MetaFields().Count(); ++i) {
        const TKvMetaField* mf = MetaFields().GetMetaField(i);
        if (!mf->DotInName())
            continue;
        const QString alias = Upper(mf->ExtractTableName());
        TField* calc = ADataSet->FindField(mf->ExtractTableName().trimmed() + mf->ExtractFieldName().trimmed());
        if (!calc || calc->FieldKind() != fkCalculated)
            continue;
        if (!TableDataSet(MetaTables().FindByAlias(alias)))
            continue;
        calc->SetValue(current.value(alias).value(Upper(mf->ExtractFieldName())));
    }
}

// ---- SQL ----

QString TKvMetaSource::DoSQLTextReplace(const QString& ASql)
{
    QString sql = OnSQLTextEvent ? OnSQLTextEvent(this, ASql) : ASql;
    if (TKvEnvironment* env = Environment())
        sql = env->ReplaceVariablesInSql(sql);
    return sql;
}

bool TKvMetaSource::DoWithReconnect(TDataSet* ADataSet, TKvRecconectType AAction)
{
    if (!ADataSet)
        return true;
    RunWithReconnect([&]() {
        if (AAction == rtActiveTrue) {
            GetInternalDataTechnology()->StartTransactionForDataSet(ADataSet);
            ADataSet->Open();
        } else {
            ADataSet->FieldDefs().Update();
        }
    });
    return true;
}

std::exception_ptr TKvMetaSource::OpenKeepingReadRows(TDataSet* ADataSet)
{
    try {
        DoWithReconnect(ADataSet, rtActiveTrue);
    } catch (...) {
        if (!ADataSet || !ADataSet->Active())
            throw;
        return std::current_exception();
    }
    return nullptr;
}

void TKvMetaSource::RunWithReconnect(const std::function<void()>& AAction)
{
    std::function<void()> reconnect;
    if (OnDBReconnect)
        reconnect = [this] { OnDBReconnect(this, DataBaseName()); };
    KvRunWithReconnect(AAction, reconnect, DataBaseName());
}

void TKvMetaSource::GetTableNames(TStringList* AList)
{
    if (AList)
        GetInternalDataTechnology()->GetTableNames(AList);
}

void TKvMetaSource::GetFieldNames(const QString& ATableName, TStringList* AList)
{
    if (AList)
        GetInternalDataTechnology()->GetFieldNames(ATableName, AList);
}

qint64 TKvMetaSource::GetNextSeqValue(const QString& ASequenceName)
{
    TKvMetaSourceSQL::CheckIdentifier(ASequenceName.trimmed());
    return GetInternalDataTechnology()->GetNextSeqValue(DataSet(), ASequenceName.trimmed());
}

void TKvMetaSource::Commit()
{
    GetInternalDataTechnology()->Commit();
}

void TKvMetaSource::Rollback()
{
    GetInternalDataTechnology()->Rollback();
}

void TKvMetaSource::FillStandardConnectionList()
{
    FConnectionList.Clear();
    FConnectionList.AddStrings(gStandardConnections);
}

void TKvMetaSource::SetConnectionList(const QStringList& AList)
{
    FConnectionList.Clear();
    FConnectionList.AddStrings(AList);
}

QString TKvMetaSource::GetConnectionString() const
{
    if (DataBaseName() == QLatin1String("CUSTOM"))
        return FMetaData->ConnectionString;
    QString result;
    for (int i = 0; i < FConnectionList.Count(); ++i) {
        const QStringList parts = FConnectionList.Strings(i).split(QStringLiteral(" | "));
        if (parts.size() >= 3 && parts.at(0) == DataBaseName())
            result = parts.mid(2).join(QStringLiteral(" | "));
    }
    const qsizetype p = result.indexOf(QLatin1String("[PATH]"));
    if (p >= 0)
        result.replace(p, 6, FMetaData->Path);
    return result;
}

void TKvMetaSource::GetConnectionAliasNames(TStringList* AList, const QString& ATechnology) const
{
    if (!AList)
        return;
    for (int i = 0; i < FConnectionList.Count(); ++i) {
        const QStringList parts = FConnectionList.Strings(i).split(QStringLiteral(" | "));
        if (parts.size() >= 2 && (ATechnology.isEmpty() || parts.at(1) == ATechnology))
            AList->Add(parts.at(0));
    }
}

// ---- Query parameters ----

int TKvMetaSource::GetQueryParamCount()
{
    if (Technology()->Behaviour().SqlQueries && DataType() != dtTable && DataSet())
        return GetInternalDataTechnology()->GetParamCount(DataSet());
    return 0;
}

void TKvMetaSource::FillQueryParamNames(TStringList* AParamNames)
{
    if (AParamNames && Technology()->Behaviour().SqlQueries && DataType() != dtTable && DataSet())
        GetInternalDataTechnology()->FillParamNames(DataSet(), AParamNames);
}

void TKvMetaSource::SetQueryParamByNameString(const QString& AParamName, const QString& AParamValue,
                                              bool ANullIfEmpty)
{
    // ADO queries take the values too, so a link's parameters reach them as they reach the others.
    if (Technology()->Behaviour().SqlQueries && DataType() != dtTable && DataSet())
        GetInternalDataTechnology()->SetParamByNameString(DataSet(), AParamName, AParamValue, ANullIfEmpty);
}

void TKvMetaSource::InternalFillQueryParamNames()
{
    FParameterNames.Clear();
    if (GetQueryParamCount() != 0)
        FillQueryParamNames(&FParameterNames);
}

void TKvMetaSource::SetUserFilterValues(const TKvBoundValues& AValues)
{
    FUserFilterValues = AValues;
    ApplyUserFilterValues();
}

bool TKvMetaSource::IsUserFilterParam(const QString& AName) const
{
    for (const TKvBoundValue& v : FUserFilterValues)
        if (TKvMetaSourceSQL::SameName(v.Name, AName))
            return true;
    return false;
}

void TKvMetaSource::ApplyUserFilterValues()
{
    // Every SQL library's query keeps its parameters by name; a parameter the text no longer
    // has is left alone.
    auto* query = qobject_cast<TCustomSQLDataSet*>(DataSet());
    if (!query || DataType() == dtTable)
        return;
    for (const TKvBoundValue& v : FUserFilterValues)
        if (TParam* p = query->Params().FindParam(v.Name)) {
            p->SetDataType(v.DataType);
            p->SetValue(v.Value);
        }
}

void TKvMetaSource::AskParameters(TDataSet* ADataSet, bool AFindParam)
{
    Q_UNUSED(ADataSet);
    for (int i = 0; i < FParameterNames.Count(); ++i) {
        const QString name = FParameterNames.Strings(i);
        if (IsUserFilterParam(name))
            continue;
        const bool isFind = !FFindParamName.isEmpty() && TKvMetaSourceSQL::SameName(name, FFindParamName);
        if (isFind)
            SetQueryParamByNameString(name, FFindParamValue, true);
        if (isFind && !AFindParam)
            continue;
        if (OnSetNamedParamStringValue) {
            QString value;
            bool nullIfEmpty = true;
            if (OnSetNamedParamStringValue(this, name, value, nullIfEmpty))
                SetQueryParamByNameString(name, value, nullIfEmpty);
        }
    }
    ApplyUserFilterValues();
}

void TKvMetaSource::DoSetParameterValues()
{
    AskParameters(DataSet(), false);
}

// ---- Re-opening ----

void TKvMetaSource::RefreshDataSet()
{
    TDataSet* main = DataSet();
    if (!main || !IsDbTechnology())
        return;
    ClearReferenceCache();
    if (DataType() == dtTable) {
        RefreshTables();
        return;
    }
    const TDataSourceUpdate reopen(this);
    main->Close();
    if (Technology()->Behaviour().RefreshAsksParameters)
        AskParameters(main, true);
    RestartTransactionOrLeaveToReconnect(GetInternalDataTechnology(), main);
    const std::exception_ptr kept = OpenKeepingReadRows(main);
    BuildCaptions();
    if (kept)
        std::rethrow_exception(kept);
}

void TKvMetaSource::RefreshWithBookmark()
{
    TDataSet* main = DataSet();
    if (!main || !IsDbTechnology())
        return;
    ClearReferenceCache();
    if (DataType() == dtTable) {
        RefreshTables();
        return;
    }
    const TBookmark bookmark = main->Active() ? main->Bookmark() : TBookmark();
    const TDataSourceUpdate reopen(this);
    main->Close();
    TKvDataTechnology* tech = GetInternalDataTechnology();
    RestartTransactionOrLeaveToReconnect(tech, main);
    if (tech->Behaviour().RefreshReappliesChangedSql && FSql->SQLChanged()) {
        tech->SetQuerySQL(main, tech->GetQuerySQL(main));
        InternalFillQueryParamNames();
    }
    DoSetParameterValues();
    FSql->ResetSQLChanged();
    const std::exception_ptr kept = OpenKeepingReadRows(main);
    BuildCaptions();
    if (kept)
        std::rethrow_exception(kept);
    if (bookmark.isEmpty() || !main->Active() || main->IsEmpty())
        return;
    // The rows are read anew: the bookmark finds the row at the place the record had. When that
    // place lies past the last row once all are read (the last records were deleted), the cursor
    // goes to the last row.
    if (main->BookmarkValid(bookmark)) {
        try {
            main->GotoBookmark(bookmark);
            return;
        } catch (const EDatabaseError&) {
            if (!main->Active() || !main->AllFetched() || main->BookmarkValid(bookmark))
                throw;
        }
    }
    if (main->AllFetched())
        main->Last();
}

void TKvMetaSource::RefreshSQLInQuery()
{
    TDataSet* main = DataSet();
    if (!main)
        return;
    const QString sql = FSql->DefinitionSQL();
    const TDataSourceUpdate reopen(this);
    if (main->Active())
        main->Close();
    TKvDataTechnology* tech = GetInternalDataTechnology();
    tech->SetQuerySQL(main, sql);
    if (tech->Behaviour().SqlQueries) {
        InternalFillQueryParamNames();
        AskParameters(main, true);
    }
    const std::exception_ptr kept = OpenKeepingReadRows(main);
    BuildCaptions();
    if (kept)
        std::rethrow_exception(kept);
}

// ---- Master-detail ----

void TKvMetaSource::RunDetailFilter(QObject* Sender, TField* Field)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Field);
    TKvMetaSource* detail = FDetailSource;
    TDataSet* master = DataSet();
    if (!detail || !detail->DataSet() || !detail->DataSet()->Active() || !master || !master->Active()
        || master->State() == dsInsert)
        return;
    TDataSet* dds = detail->DataSet();
    const QString from = FMetaData->DetailFieldNameFrom.trimmed();
    const QString to = FMetaData->DetailFieldNameTo.trimmed();
    auto masterText = [&]() {
        TField* f = master->FindField(from);
        return f && !f->IsNull() ? f->AsString() : QString();
    };
    switch (FMetaData->DetailFilterType) {
    case ftFilter: {
        if (from.isEmpty() || to.isEmpty())
            return;
        const QString text = masterText();
        // The value goes in as a quoted literal: whatever it holds, it stays one value.
        const QString filter = text.isEmpty() ? to + QStringLiteral("=NULL")
                                              : to + QLatin1Char('=') + TKvMetaSourceSQL::QuotedText(text);
        detail->ReplaceItemNewValue(to, text);
        dds->SetFilter(filter);
        dds->SetFiltered(true);
        break;
    }
    case ftQueryString:
        dds->SetFiltered(false);
        break;
    case ftQueryParam: {
        if (from.isEmpty() || to.isEmpty())
            return;
        const QString text = masterText();
        const QString param = QStringLiteral("Master.") + to;
        TKvDataTechnology* tech = detail->GetInternalDataTechnology();
        if (tech->GetParamByNameValueAsString(dds, param) == text)
            return;
        if (OnBeforeRefreshDetail)
            OnBeforeRefreshDetail(this);
        dds->Close();
        detail->ReplaceItemNewValue(to, text);
        tech->SetParamByNameString(dds, param, text, true);
        if (dds->Filtered())
            dds->SetFiltered(false);
        const std::exception_ptr kept = detail->OpenKeepingReadRows(dds);
        detail->BuildCaptions();
        if (OnAfterRefreshDetail)
            OnAfterRefreshDetail(this);
        if (kept)
            std::rethrow_exception(kept);
        break;
    }
    }
}

void TKvMetaSource::AfterInsertDetail(TDataSet* ADataSet)
{
    const QString from = FMetaData->DetailFieldNameFrom.trimmed();
    const QString to = FMetaData->DetailFieldNameTo.trimmed();
    if (from.isEmpty() || to.isEmpty() || !ADataSet || !DataSet())
        return;
    TField* source = DataSet()->FindField(from);
    TField* target = ADataSet->FindField(to);
    if (source && target) {
        const TSystemWrite fill(ADataSet); // the link value goes into a read-only key too
        target->SetAsString(source->AsString());
    }
}

bool TKvMetaSource::LocateDetail(const QString& AField, const QVariant& AValue)
{
    TDataSet* dds = FDetailSource ? FDetailSource->DataSet() : nullptr;
    if (!dds || !dds->FindField(AField) || !DataSet())
        return false;
    dds->SetFiltered(false);
    if (dds->Locate(AField, AValue)) {
        TField* to = dds->FindField(FMetaData->DetailFieldNameTo.trimmed());
        if (to)
            DataSet()->Locate(FMetaData->DetailFieldNameFrom.trimmed(), to->Value());
    }
    dds->SetFiltered(true);
    return dds->Locate(AField, AValue);
}

void TKvMetaSource::ReplaceItemNewValue(const QString& AName, const QString& AValue)
{
    for (int i = 0; i < MetaFields().Count(); ++i) {
        TKvMetaField* mf = MetaFields().GetMetaField(i);
        if (KvUpperCase(mf->FieldName) == KvUpperCase(AName))
            mf->NewValue = AValue;
    }
}

// ---- Filters ----

void TKvMetaSource::SetUserFilter(const QString& AValue)
{
    TDataSet* main = DataSet();
    if (!main) {
        FUserFilter = AValue;
        return;
    }
    if (AValue.isEmpty()) {
        main->SetFilter(FLastFilter);
        main->SetFiltered(true);
    } else {
        if (FUserFilter.isEmpty())
            FLastFilter = main->Filter();
        main->SetFilter(FLastFilter.isEmpty() ? AValue : FLastFilter + QStringLiteral(" AND ") + AValue);
        main->SetFiltered(true);
    }
    FUserFilter = AValue;
}

// ---- Captions ----

QString TKvMetaSource::FindFildNameByCaption(const QString& ACaption) const
{
    const TKvMetaField* f = MetaFields().FindByCaption(ACaption);
    return f ? f->FieldName : QString();
}

QString TKvMetaSource::ResortCaption(const QString& ACaption) const
{
    const TKvMetaField* f = MetaFields().FindByCaption(ACaption);
    if (f && f->SwitchOn(QStringLiteral("SORTBY"))) {
        const QString name = f->SwitchValue(QStringLiteral("SORTBY"));
        for (int i = 0; i < MetaFields().Count(); ++i)
            if (MetaFields().GetMetaField(i)->FieldName == name)
                return MetaFields().GetMetaField(i)->FieldCaption;
    }
    return ACaption;
}

// ---- Scripts ----

void TKvMetaSource::DoBeforeExecuteScript()
{
    if (OnBeforeExecuteScript)
        OnBeforeExecuteScript(this);
}

bool TKvMetaSource::ExecuteScript(const QString& AScriptName)
{
    if (!OnExecuteScriptEvent)
        return false;
    DoBeforeExecuteScript();
    return OnExecuteScriptEvent(this, AScriptName);
}

QString TKvMetaSource::ReplaceFieldValues(const QString& AText, bool AEncode) const
{
    TDataSet* ed = FEditDataSet;
    if (!ed || !ed->Active())
        return AText;
    QString text = AText;
    for (int i = 0; i < MetaFields().Count(); ++i) {
        const QString solid = MetaFields().GetMetaField(i)->FieldNameSolid().trimmed();
        TField* f = ed->FindField(solid);
        if (!f)
            continue;
        QString value = f->Text();
        value.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (AEncode)
            value.replace(QLatin1Char('\''), QStringLiteral("<QUOTE_0027>"));
        text.replace(QLatin1Char('[') + solid + QLatin1Char(']'), value, Qt::CaseInsensitive);
    }
    return text;
}

// ---- Keys ----

QString TKvMetaSource::GetKeyValue() const
{
    TDataSet* main = DataSet();
    QStringList values;
    if (!main)
        return QString();
    for (const QString& key : FSql->KeyFieldNames())
        values.append(main->FieldByName(key)->AsString());
    // Joined by "|"; a value holding "|" or a line break, or opening with a quote, goes in quotes,
    // so SetKeyValue finds it whole.
    return KvJoinKeyText(values, QLatin1Char('|'));
}

QString TKvMetaSource::GetKeyValueInEditDataSet() const
{
    TDataSet* ed = FEditDataSet;
    QStringList values;
    if (!ed)
        return QString();
    for (const QString& key : FSql->KeyFieldNames())
        values.append(ed->FieldByName(key)->AsString());
    return KvJoinKeyText(values, QLatin1Char('|'));
}

QString TKvMetaSource::GetKeyFields() const
{
    return FSql->KeyFieldNames().join(QLatin1Char(';'));
}

void TKvMetaSource::SetKeyValue(const QString& AValue)
{
    TDataSet* main = DataSet();
    const QStringList keys = FSql->KeyFieldNames();
    if (!main || keys.isEmpty())
        return;
    // The parts as GetKeyValue joins them: plain ones as they stand, quoted ones whole.
    QStringList parts = KvSplitKeyText(AValue, QLatin1Char('|'), true);
    if (parts.isEmpty())
        parts << QString();
    if (keys.size() == 1) {
        if (DataType() == dtQueryTable) {
            main->DisableControls();
            try {
                main->First();
                while (!main->Eof()) {
                    TField* f = main->FieldByName(keys.first());
                    if (!f->IsNull() && f->AsString() == parts.first())
                        break;
                    main->Next();
                }
            } catch (...) {
                main->EnableControls();
                throw;
            }
            main->EnableControls();
        } else {
            main->Locate(keys.first(), parts.first());
        }
        return;
    }
    QVariantList values;
    for (int i = 0; i < keys.size(); ++i)
        values.append(i < parts.size() ? parts.at(i) : QString());
    main->Locate(keys.join(QLatin1Char(';')), values);
}

// ---- Reference values ----

bool TKvMetaSource::FillDropList(const QString& AFieldName, const QString& ATypedText, QStringList& AItems,
                                 QStringList& AKeyCodes)
{
    AItems.clear();
    AKeyCodes.clear();
    if (Technology()->Behaviour().RowsInMemory)
        return false;
    const TKvMetaField* mf = MetaFields().FindMetaField(AFieldName);
    const QString sql = FSql->DropListSQL(AFieldName, ATypedText);
    const QString name = AFieldName.trimmed();
    TKvDataTechnology* tech = GetInternalDataTechnology();
    std::unique_ptr<TDataSet> query(tech->CreateQuery(sql));
    if (!query)
        return false;
    QString fromField;
    if (mf && mf->DotInName())
        if (const TKvMetaTableRelation* rel = FMetaTableRelations.FindByTableName(mf->ExtractTableName()))
            fromField = rel->FieldName_From;
    query->Open();
    TField* text = query->FindField(name);
    TField* key = fromField.isEmpty() ? nullptr : query->FindField(fromField);
    while (!query->Eof()) {
        AItems.append(text ? text->AsString() : query->Fields(0)->AsString());
        AKeyCodes.append(key ? key->AsString() : QString());
        query->Next();
    }
    query->Close();
    tech->RollbackForDataSet(query.get());
    return false;
}

// ---- What the scripts and the technologies read ----

QObject* TKvMetaSource::ScriptLifetime()
{
    return Owner() ? Owner() : this;
}

ISqlConnection* TKvMetaSource::ScriptConnection(const QString& AAlias)
{
    const QString alias = AAlias.trimmed();
    const bool own = alias.isEmpty() || alias == QLatin1String("SCRIPT_CURRENT_CONNECTION");
    return Technology()->ScriptConnection(own ? FConnection.data() : nullptr, own ? DataBaseName() : alias);
}

QString TKvMetaSource::ReplaceScriptText(const QString& AText)
{
    return OnReplaceScriptTextEvent ? OnReplaceScriptTextEvent(AText) : AText;
}

void TKvMetaSource::SetScriptHost(IKvScriptHost* AHost)
{
    if (!AHost) {
        OnExecuteScriptEvent = nullptr;
        OnGetScriptEvent = nullptr;
        return;
    }
    OnExecuteScriptEvent = [AHost](QObject* Sender, const QString& AName) {
        return AHost->DoExecuteScriptEvent(Sender, AName);
    };
    OnGetScriptEvent = [AHost](QObject* Sender, QString& AName) { return AHost->DoGetScriptEvent(Sender, AName); };
}

QString TKvMetaSource::TechnologyConnectionString() const
{
    return FMetaData->ConnectionString.isEmpty() ? GetConnectionString() : FMetaData->ConnectionString;
}

QList<TKvTechnologyTable> TKvMetaSource::TechnologyTables() const
{
    QList<TKvTechnologyTable> list;
    for (int i = 0; i < MetaTables().Count(); ++i) {
        const TKvMetaTable* t = MetaTables().GetMetaTable(i);
        TKvTechnologyTable item;
        item.TableName = t->TableName;
        item.TableAlias = t->TableAliasName;
        item.IndexName = t->TableIndexFieldName;
        item.Relation = t->TableRelation;
        list.append(item);
    }
    return list;
}

QStringList TKvMetaSource::TechnologyFieldNames() const
{
    QStringList names;
    for (int i = 0; i < MetaFields().Count(); ++i)
        names.append(MetaFields().GetMetaField(i)->FieldName);
    return names;
}

void TKvMetaSource::CopyInformationTo(TKvMetaSource* AAcceptor) const
{
    if (!AAcceptor || AAcceptor == this)
        return;
    AAcceptor->SetMetaData(FMetaData);
    AAcceptor->OnSQLTextEvent = OnSQLTextEvent;
    AAcceptor->OnFindDataSetByName = OnFindDataSetByName;
    AAcceptor->OnGetScriptEvent = OnGetScriptEvent;
    AAcceptor->OnSave = OnSave;
    AAcceptor->OnDBConnect = OnDBConnect;
    AAcceptor->OnChooseMenuItem = OnChooseMenuItem;
    AAcceptor->FClientDataSet = FClientDataSet;
    AAcceptor->SetEnabled(Enabled());
    AAcceptor->FMetaTableRelations.Assign(FMetaTableRelations);
    AAcceptor->FConnectionList.Assign(FConnectionList);
    AAcceptor->FVariablesList.Assign(FVariablesList);
    AAcceptor->FSQLDictionary = FSQLDictionary;
    AAcceptor->FEnvironment = FEnvironment;
}
