#include "data/KvCDSSession.h"

#include "data/KvCDSCustomTunnel.h"
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/text/StringList.h"

namespace {

TKvCDSSession::TDescriptorLookup& DescriptorLookup()
{
    static TKvCDSSession::TDescriptorLookup lookup;
    return lookup;
}

TKvCDSDatabase::TDescriptorAccess& DescriptorAccess()
{
    static TKvCDSDatabase::TDescriptorAccess access;
    return access;
}

} // namespace

// ---- The globals ----

TKvCDSSessionList* CDSSessions()
{
    // Alive for the whole run (never freed: sessions may be destroyed after it at exit).
    static TKvCDSSessionList* list = new TKvCDSSessionList();
    return list;
}

TKvCDSSession* CDSSession()
{
    static TKvCDSSession* session = [] {
        auto* s = new TKvCDSSession();
        s->SetSessionName(QStringLiteral("DefaultSession"));
        return s;
    }();
    return session;
}

// ---- TKvCDSSessionList ----

TKvCDSSession* TKvCDSSessionList::GetItems(int AIndex) const
{
    return AIndex >= 0 && AIndex < FItems.size() ? FItems.at(AIndex).data() : nullptr;
}

void TKvCDSSessionList::Add(TKvCDSSession* ASession)
{
    FItems.removeAll(nullptr);
    if (ASession && !FItems.contains(ASession))
        FItems.append(ASession);
}

int TKvCDSSessionList::IndexOfName(const QString& ASessionName) const
{
    if (ASessionName.isEmpty())
        return -1;
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems.at(i) && FItems.at(i)->SessionName() == ASessionName)
            return i;
    return -1;
}

TKvCDSSession* TKvCDSSessionList::GetSessionByName(const QString& ASessionName) const
{
    return GetItems(IndexOfName(ASessionName));
}

TKvCDSSession* TKvCDSSessionList::OpenSession(const QString& ASessionName)
{
    auto* s = new TKvCDSSession();
    s->SetSessionName(ASessionName);
    return s;
}

// ---- TKvCDSSession ----

TKvCDSSession::TKvCDSSession(QObject* AOwner) : TComponent(AOwner) { CDSSessions()->Add(this); }

TKvCDSSession::~TKvCDSSession() { DestroyComponents(); }

void TKvCDSSession::SetDescriptorLookup(TDescriptorLookup ALookup) { DescriptorLookup() = std::move(ALookup); }

TKvCDSDatabase* TKvCDSSession::CreateDatabase(const QString& ADatabaseName)
{
    if (DatabaseExists(ADatabaseName))
        throw EKvException(KvCDSMsg::DatabaseExists.arg(ADatabaseName));
    auto* db = new TKvCDSDatabase(this);
    db->SetMetaSourceList(FMetaSourceList);
    db->OnConnectionAliasChange = KvBind(this, &TKvCDSSession::DatabaseAliasChanged);
    db->SetDatabaseName(ADatabaseName);
    db->SetDatabaseID(FDatabaseID);
    FDBList.removeAll(nullptr);
    FDBList.append(db);
    ++FDatabaseID;
    return db;
}

bool TKvCDSSession::DatabaseExists(const QString& ADatabaseName) const
{
    return GetDatabaseByName(ADatabaseName) != nullptr;
}

TKvCDSDatabase* TKvCDSSession::GetDatabaseByName(const QString& ADatabaseName) const
{
    for (const auto& db : FDBList)
        if (db && db->DatabaseName() == ADatabaseName)
            return db;
    return nullptr;
}

TKvCDSDatabase* TKvCDSSession::GetDatabase(int AIndex) const
{
    return AIndex >= 0 && AIndex < FDBList.size() ? FDBList.at(AIndex).data() : nullptr;
}

void TKvCDSSession::GetDatabaseNames(TStringList* AList) const
{
    if (!AList)
        return;
    AList->Clear();
    for (const auto& db : FDBList)
        if (db)
            AList->Add(db->DatabaseName());
}

TKvCDSDatabase* TKvCDSSession::PrepareConnectionDatabase(const QString& AAlias, QObject* ADescriptor)
{
    TKvCDSDatabase* db = GetDatabaseByName(AAlias);
    if (db && db->ConnectionDescriptor() != ADescriptor)
        return nullptr;
    if (!db) {
        db = CreateDatabase(AAlias);
        db->SetConnectionDescriptor(ADescriptor);
    }
    db->SetDatabaseName(AAlias);
    db->SetConnectionAlias(AAlias);
    db->SetConnectionDescriptor(ADescriptor);
    db->SetMode(cdsServer);
    db->SetAutoCreateDatabase(true);
    return db;
}

void TKvCDSSession::ReleaseConnectionDatabase(const QString& AAlias, QObject* ADescriptor)
{
    TKvCDSDatabase* db = GetDatabaseByName(AAlias);
    if (db && db->ConnectionDescriptor() == ADescriptor && db->AutoCreateDatabase()) {
        FDBList.removeAll(db);
        delete db;
    }
}

void TKvCDSSession::RenameConnectionDatabase(const QString& AOldAlias, const QString& ANewAlias, QObject* ADescriptor)
{
    TKvCDSDatabase* db = GetDatabaseByName(AOldAlias);
    if (!db || db->ConnectionDescriptor() != ADescriptor || AOldAlias == ANewAlias)
        return;
    db->SetDatabaseName(ANewAlias);
    db->SetConnectionAlias(ANewAlias);
    db->SetMode(cdsServer);
}

void TKvCDSSession::DatabaseAliasChanged(const QString& AAlias, QObject* ADatabase)
{
    auto* db = qobject_cast<TKvCDSDatabase*>(ADatabase);
    if (!db || !FConnectionList || !DescriptorLookup())
        return;
    db->SetConnectionDescriptor(DescriptorLookup()(FConnectionList, AAlias));
}

// ---- TKvCDSDatabase ----

TKvCDSDatabase::TKvCDSDatabase(QObject* AOwner) : TComponent(AOwner) {}

TKvCDSDatabase::~TKvCDSDatabase() = default;

void TKvCDSDatabase::SetDescriptorAccess(const TDescriptorAccess& AAccess) { DescriptorAccess() = AAccess; }

QString TKvCDSDatabase::FileFormatText() const
{
    return FFileFormat == cffTXT ? QStringLiteral("TXT") : QStringLiteral("XML");
}

void TKvCDSDatabase::SetFileFormatText(const QString& AValue)
{
    FFileFormat = AValue == QLatin1String("TXT") ? cffTXT : cffXML;
}

QString TKvCDSDatabase::ModeText() const
{
    return FMode == cdsServer ? QStringLiteral("server") : QStringLiteral("local");
}

void TKvCDSDatabase::SetModeText(const QString& AValue)
{
    if (AValue.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0)
        FMode = cdsLocal;
    else if (AValue.compare(QLatin1String("server"), Qt::CaseInsensitive) == 0)
        FMode = cdsServer;
}

void TKvCDSDatabase::SetConnectionAlias(const QString& AValue)
{
    if (AValue == FConnectionAlias)
        return;
    FConnectionAlias = AValue;
    if (OnConnectionAliasChange)
        OnConnectionAliasChange(AValue, this);
}

TKvCDSCustomTunnel* TKvCDSDatabase::Tunnel() const { return FTunnel; }

void TKvCDSDatabase::SetTunnel(TKvCDSCustomTunnel* AValue) { FTunnel = AValue; }

TClientDataSet* TKvCDSDatabase::GetClientDataSet(int AIndex) const
{
    return AIndex >= 0 && AIndex < FDatasetList.size() ? FDatasetList.at(AIndex).data() : nullptr;
}

QString TKvCDSDatabase::GetNameByIndex(int AIndex) const
{
    return AIndex >= 0 && AIndex < FNameList.size() ? FNameList.at(AIndex) : QString();
}

void TKvCDSDatabase::AddDataSet(const QString& AName, TClientDataSet* ADataSet)
{
    FNameList.append(AName);
    FDatasetList.append(ADataSet);
    if (ADataSet)
        connect(ADataSet, &QObject::destroyed, this, [this](QObject* AGone) {
            for (int i = FDatasetList.size() - 1; i >= 0; --i)
                if (FDatasetList.at(i) == nullptr || FDatasetList.at(i).data() == AGone)
                    DoDeleting(i);
        });
}

void TKvCDSDatabase::DoDeleting(int AIndex)
{
    FDatasetList.removeAt(AIndex);
    FNameList.removeAt(AIndex);
}

TClientDataSet* TKvCDSDatabase::GetDataSetByName(const QString& ADataSetName) const
{
    for (int i = 0; i < FNameList.size(); ++i)
        if (FNameList.at(i).compare(ADataSetName, Qt::CaseInsensitive) == 0 && FDatasetList.at(i))
            return FDatasetList.at(i);
    throw EKvException(KvCDSMsg::TableNotFound.arg(ADataSetName));
}

TKvCDSCustomTunnel* TKvCDSDatabase::CallTunnel(bool AConnect, bool ARequired)
{
    TKvCDSCustomTunnel* tunnel = FTunnel;
    if (!tunnel && FConnectionDescriptor) {
        const TDescriptorAccess& access = DescriptorAccess();
        if (AConnect && access.Connected && access.Connect && !access.Connected(FConnectionDescriptor))
            access.Connect(FConnectionDescriptor);
        if (access.Tunnel)
            tunnel = access.Tunnel(FConnectionDescriptor);
    }
    if (!tunnel) {
        if (ARequired)
            throw EKvException(KvCDSMsg::NoTunnel.arg(FDatabaseName));
        return nullptr;
    }
    tunnel->SetDatabaseName(FDatabaseName);
    return tunnel;
}

void TKvCDSDatabase::GetTableNames(TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    if (FMode == cdsLocal) {
        for (int i = 0; i < FNameList.size(); ++i)
            AList->Add(FNameList.at(i));
        return;
    }
    if (TKvCDSCustomTunnel* tunnel = CallTunnel(true, false))
        tunnel->GetTableNames(AList);
}

void TKvCDSDatabase::GetFieldNames(const QString& ATableName, TStringList* AList)
{
    if (!AList)
        return;
    if (FMode == cdsLocal) {
        AList->Clear();
        TClientDataSet* ds = GetDataSetByName(ATableName);
        if (ds->FieldCount() > 0)
            for (int i = 0; i < ds->FieldCount(); ++i)
                AList->Add(ds->Fields(i)->FieldName());
        else
            for (int i = 0; i < ds->FieldDefs().Count(); ++i)
                AList->Add(ds->FieldDefs()[i].Name());
        return;
    }
    if (TKvCDSCustomTunnel* tunnel = CallTunnel(true, false))
        tunnel->GetFieldNames(ATableName, AList);
}

void TKvCDSDatabase::InitTable(TClientDataSet* ADataSet, const QString& ATableName)
{
    if (FMode == cdsServer)
        CallTunnel(true, true)->InitTable(ADataSet, ATableName);
}

void TKvCDSDatabase::InitQuery(TClientDataSet* ADataSet, const QString& ASql)
{
    if (FMode == cdsServer)
        CallTunnel(true, true)->InitQuery(ADataSet, ASql);
}

void TKvCDSDatabase::LoadTableData(TClientDataSet* ADataSet, const QString& ATableName)
{
    if (FMode == cdsServer)
        CallTunnel(true, true)->LoadTableData(ADataSet, ATableName);
}

void TKvCDSDatabase::LoadQueryData(TClientDataSet* ADataSet, const QString& ASql)
{
    if (FMode == cdsServer)
        CallTunnel(false, true)->LoadQueryData(ADataSet, ASql);
}

// A change in server mode must reach the service; in local mode it goes to a tunnel when there
// is one and stays in memory otherwise.
void TKvCDSDatabase::InsertTableData(TClientDataSet* ADataSet, const QString& ATableName)
{
    if (TKvCDSCustomTunnel* tunnel = CallTunnel(false, FMode == cdsServer))
        tunnel->InsertTableData(ADataSet, ATableName);
}

void TKvCDSDatabase::UpdateTableData(TClientDataSet* ADataSet, const QString& ATableName)
{
    if (TKvCDSCustomTunnel* tunnel = CallTunnel(false, FMode == cdsServer))
        tunnel->UpdateTableData(ADataSet, ATableName);
}

void TKvCDSDatabase::DeleteTableData(TClientDataSet* ADataSet, const QString& ATableName)
{
    if (TKvCDSCustomTunnel* tunnel = CallTunnel(false, FMode == cdsServer))
        tunnel->DeleteTableData(ADataSet, ATableName);
}
