#include "reports/KvReportSources.h"

#include "data/KvSqlMacros.h"
#include "foundation/KvIniFile.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/firebird/IBDatabase.h"

// ---- TExtKvMetaSource ----

TExtKvMetaSource::TExtKvMetaSource(QObject* AOwner) : TKvMetaSource(AOwner) {}

void TExtKvMetaSource::SetCaption(const QString& ACaption)
{
    MetaData()->Caption = ACaption;
}

void TExtKvMetaSource::CopyInformationTo(TExtKvMetaSource* AAcceptor) const
{
    if (!AAcceptor || AAcceptor == this)
        return;
    TKvMetaSource::CopyInformationTo(AAcceptor);
    AAcceptor->OnReplaceSQL = OnReplaceSQL;
    AAcceptor->OnSetNamedParamStringValue = OnSetNamedParamStringValue;
    AAcceptor->MasterName = MasterName;
}

void TExtKvMetaSource::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    TKvMetaSource::LoadFromIni(AIniFile, ASection);
    MasterName = AIniFile->ReadString(ASection, QStringLiteral("DETAIL_NAME"), QString());
}

void TExtKvMetaSource::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    TKvMetaSource::SaveToIni(AIniFile, ASection);
    AIniFile->WriteString(ASection, QStringLiteral("DETAIL_NAME"), MasterName);
}

QString TExtKvMetaSource::MasterParamMarker(const QString& AMacro)
{
    return QStringLiteral(":\"[") + AMacro + QStringLiteral("]\"");
}

bool TExtKvMetaSource::IsMasterParamName(const QString& AParamName, QString* AMacro)
{
    if (AParamName.size() < 3 || !AParamName.startsWith(QLatin1Char('[')) || !AParamName.endsWith(QLatin1Char(']')))
        return false;
    if (AMacro)
        *AMacro = AParamName.mid(1, AParamName.size() - 2);
    return true;
}

bool TExtKvMetaSource::MasterMacroValue(const QString& AMacro, QString& AValue) const
{
    if (!MasterSource || MasterName.isEmpty())
        return false;
    const QString prefix = MasterName + QLatin1Char('.');
    if (!AMacro.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const QString fieldName = AMacro.mid(prefix.size());
    if (fieldName.isEmpty())
        return false;
    if (MasterDataSet) {
        TField* f = MasterDataSet->FindField(fieldName);
        if (!f)
            return false;
        if (f->IsNull()) {
            const TFieldType t = f->DataType();
            AValue = (t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint) ? QStringLiteral("0") : QString();
        } else {
            AValue = f->AsString();
        }
        return true;
    }
    // Before any master record exists the detail's query is built with zeros.
    if (!MasterSource->MetaFields().FindMetaField(fieldName))
        return false;
    AValue = QStringLiteral("0");
    return true;
}

QString TExtKvMetaSource::DoSQLTextReplace(const QString& ASql)
{
    QString sql = TKvMetaSource::DoSQLTextReplace(ASql);
    if (MasterSource && !MasterName.isEmpty()) {
        sql = KvReplaceSqlMacros(sql, [this](const QString& AName, TKvSqlContext AContext, QString& AValue,
                                             bool& AIsText) {
            QString value;
            if (!MasterMacroValue(AName, value))
                return false;
            if (AContext == scCode && !AName.contains(QLatin1Char('"'))) {
                // The value is bound when the query opens (DoSetNamedParamStringValue).
                AValue = MasterParamMarker(AName);
                AIsText = true;
            } else {
                AValue = value;
                AIsText = false;
            }
            return true;
        });
    }
    if (OnReplaceSQL)
        sql = OnReplaceSQL(this, sql);
    return sql;
}

// ---- TKvExportDataSourceList ----

TKvExportDataSourceList::TKvExportDataSourceList() = default;

TKvExportDataSourceList::~TKvExportDataSourceList()
{
    Clear();
}

void TKvExportDataSourceList::Compact() const
{
    FItems.removeAll(QPointer<TExtKvMetaSource>());
}

int TKvExportDataSourceList::Count() const
{
    Compact();
    return int(FItems.size());
}

TExtKvMetaSource* TKvExportDataSourceList::GetMetaSource(int AIndex) const
{
    Compact();
    return FItems.at(AIndex);
}

void TKvExportDataSourceList::SetMetaSource(int AIndex, TExtKvMetaSource* AValue)
{
    Compact();
    FItems[AIndex] = AValue;
}

void TKvExportDataSourceList::Add(TExtKvMetaSource* ASource)
{
    if (ASource)
        FItems.append(ASource);
}

void TKvExportDataSourceList::Delete(int AIndex)
{
    Compact();
    TExtKvMetaSource* s = FItems.takeAt(AIndex);
    delete s;
}

void TKvExportDataSourceList::Clear()
{
    const QList<QPointer<TExtKvMetaSource>> items = FItems;
    FItems.clear();
    for (const QPointer<TExtKvMetaSource>& s : items)
        delete s.data();
}

int TKvExportDataSourceList::IndexOf(const TExtKvMetaSource* ASource) const
{
    Compact();
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems.at(i) == ASource)
            return i;
    return -1;
}

TExtKvMetaSource* TKvExportDataSourceList::FindByName(const QString& AName) const
{
    Compact();
    for (const QPointer<TExtKvMetaSource>& s : FItems)
        if (s->Caption() == AName)
            return s;
    return nullptr;
}

void TKvExportDataSourceList::FillDetailSources(const QString& AMasterSourceName, QStringList& ASourceNameList) const
{
    Compact();
    ASourceNameList.clear();
    for (const QPointer<TExtKvMetaSource>& s : FItems)
        if (s->MasterName == AMasterSourceName)
            ASourceNameList << s->Caption();
}

bool TKvExportDataSourceList::IBXTechnologyExists() const
{
    Compact();
    for (const QPointer<TExtKvMetaSource>& s : FItems)
        if (s->DataTechnology() == dtIBX)
            return true;
    return false;
}

void TKvExportDataSourceList::InitAdoConnectionList()
{
    Compact();
    for (const QPointer<TExtKvMetaSource>& s : FItems)
        s->SetConnectionList(FAdoConnectionList);
}

void TKvExportDataSourceList::SetIBTransaction(TIBTransaction* AValue)
{
    FIBTransaction = AValue;
    Compact();
    for (const QPointer<TExtKvMetaSource>& s : FItems)
        s->SetIBTransaction(AValue);
}

void TKvExportDataSourceList::SetOnDBConnect(const TDBConnectEvent& AValue)
{
    FOnDBConnect = AValue;
    Compact();
    for (const QPointer<TExtKvMetaSource>& s : FItems)
        s->OnDBConnect = AValue;
}

// ---- TKvExportDataSetList ----

int TKvExportDataSetList::IndexOf(const QString& AName) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems.at(i).first == AName)
            return i;
    return -1;
}

bool TKvExportDataSetList::Contains(const TDataSet* ADataSet) const
{
    if (!ADataSet)
        return false;
    for (const auto& item : FItems)
        if (item.second == ADataSet)
            return true;
    return false;
}

TDataSet* TKvExportDataSetList::FindByName(const QString& AName) const
{
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : FItems.at(i).second.data();
}

// ---- Wizard items ----

void TExportSourceItem::CopyInformationTo(TExportSourceItem* ADest) const
{
    if (!ADest || ADest == this)
        return;
    ADest->FieldsList = FieldsList;
    ADest->FieldCaptionList = FieldCaptionList;
    ADest->Name = Name;
    ADest->GroupField = GroupField;
    ADest->RollChecked = RollChecked;
}

TExportSourceItem* TWizardSourcesList::Add()
{
    FItems.push_back(std::make_unique<TExportSourceItem>());
    return FItems.back().get();
}

void TWizardSourcesList::CopyInformationTo(TWizardSourcesList* ADest) const
{
    if (!ADest || ADest == this)
        return;
    ADest->Clear();
    for (const auto& item : FItems)
        item->CopyInformationTo(ADest->Add());
}
