#include "rurad/KvClientCorvexProvider.h"

#include "framework/core/Exception.h"
#include "framework/db/Field.h"
#include "framework/text/StringList.h"

#include <QList>
#include <QRegularExpression>

namespace {

struct TCorvexClass {
    QString ClassID;
    // key (upper case) -> value name (upper case; empty = default) -> value
    QHash<QString, QHash<QString, QString>> Keys;
    TKvCorvexFactory Factory;
};

QList<TCorvexClass>& Classes()
{
    static QList<TCorvexClass> classes;
    return classes;
}

TCorvexClass* FindClass(const QString& AClassID)
{
    for (TCorvexClass& c : Classes())
        if (c.ClassID.compare(AClassID, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

TKvCorvexRemoteActivator& RemoteActivator()
{
    static TKvCorvexRemoteActivator activator;
    return activator;
}

TKvCorvexRemoteRegistry& RemoteRegistry()
{
    static TKvCorvexRemoteRegistry registry;
    return registry;
}

const QString kProgIDKey = QStringLiteral("PROGID");

QString ProgIDOf(const TCorvexClass& c)
{
    return c.Keys.value(kProgIDKey).value(QString());
}

// A provider's list text as lines.
QString ListText(const QString& AText)
{
    QString t = AText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

} // namespace

void KvRegisterCorvexProvider(const QString& AClassID, const QString& AProgID, TKvCorvexFactory AFactory)
{
    TCorvexClass* c = FindClass(AClassID);
    if (!c) {
        Classes().append(TCorvexClass{AClassID, {}, {}});
        c = &Classes().last();
    }
    c->Keys[kProgIDKey][QString()] = AProgID;
    c->Factory = std::move(AFactory);
}

void KvSetCorvexClassValue(const QString& AClassID, const QString& AKey, const QString& AName, const QString& AValue)
{
    if (TCorvexClass* c = FindClass(AClassID))
        c->Keys[AKey.toUpper()][AName.toUpper()] = AValue;
}

void KvUnregisterCorvexProvider(const QString& AClassID)
{
    auto& classes = Classes();
    for (int i = 0; i < classes.size(); ++i)
        if (classes.at(i).ClassID.compare(AClassID, Qt::CaseInsensitive) == 0) {
            classes.removeAt(i);
            return;
        }
}

void KvSetCorvexRemoteActivator(TKvCorvexRemoteActivator AActivator)
{
    RemoteActivator() = std::move(AActivator);
}

void KvSetCorvexRemoteRegistry(TKvCorvexRemoteRegistry ARegistry)
{
    RemoteRegistry() = std::move(ARegistry);
}

QString KvRemoteRegisteredProviders(const QString& AServer, const QString& AKey, const QString& AName,
                                    const QString& AValue)
{
    if (!RemoteRegistry())
        throw EKvException(KvCorvexMsg::NoRemote);
    return RemoteRegistry()(AServer, AKey, AName, AValue);
}

void KvFindRegisteredProgIDs(TStringList* AList, const QString& AKey, const QString& AName, const QString& AValue)
{
    if (!AList)
        return;
    AList->Clear();
    for (const TCorvexClass& c : Classes()) {
        const auto key = c.Keys.constFind(AKey.toUpper());
        if (key == c.Keys.constEnd())
            continue;
        const auto value = key->constFind(AName.toUpper());
        if (value == key->constEnd() || !value->contains(AValue, Qt::CaseInsensitive))
            continue;
        if (AKey.compare(QLatin1String("ProgID"), Qt::CaseInsensitive) == 0 && AName.isEmpty())
            AList->Add(*value);
        else if (!ProgIDOf(c).isEmpty())
            AList->Add(ProgIDOf(c));
    }
}

// ---------------------------------------------------------------------------------------------

void TExtClientDataSet::RefreshData()
{
    Close();
    Open();
}

std::shared_ptr<TRecordStore> TExtClientDataSet::FetchStore()
{
    // The packet is read by a data set of its own, so that the reading does not open this one
    // again; this one takes over its store.
    TExtClientDataSet packet;
    packet.SetLogChanges(LogChanges());
    FFetching = true;
    try {
        packet.SetXMLData(OnFetch());
    } catch (...) {
        FFetching = false;
        throw;
    }
    FFetching = false;
    return packet.SharedStore();
}

void TExtClientDataSet::InternalOpen()
{
    if (OnFetch && !FFetching)
        SetStore(FetchStore());
    TClientDataSet::InternalOpen();
}

void TExtClientDataSet::InternalRefresh()
{
    if (OnFetch && !FFetching)
        SetStore(FetchStore());
}

TKvClientCorvexProvider::TKvClientCorvexProvider(QObject* AOwner) : TComponent(AOwner)
{
    CheckDataSet();
}

TKvClientCorvexProvider::~TKvClientCorvexProvider()
{
    try {
        UnloadLibrary();
    } catch (const std::exception&) {
        // A provider that fails to say goodbye is released all the same.
    }
    FProvider.reset();
    delete FDataSet;
}

void TKvClientCorvexProvider::CheckDataSet()
{
    if (FDataSet)
        return;
    FDataSet = new TExtClientDataSet();
    FDataSet->OnFetch = [this] { return FetchData(); };
    FDataSet->AfterPost = [this](TDataSet* ds) { DoAfterPostOrDelete(QStringLiteral("update"), RecordPacket(ds)); };
    FDataSet->BeforeDelete = [this](TDataSet* ds) { FDeletedRecord = RecordPacket(ds); };
    FDataSet->AfterDelete = [this](TDataSet*) { DoAfterPostOrDelete(QStringLiteral("delete"), FDeletedRecord); };
}

void TKvClientCorvexProvider::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    if (FDataSet)
        FDataSet->SetReadOnly(AValue);
}

IKvCorvexProvider* TKvClientCorvexProvider::Provider() const
{
    if (!FProvider)
        throw EKvException(KvCorvexMsg::NotLoaded);
    return FProvider.get();
}

void TKvClientCorvexProvider::LoadLibrary()
{
    UnloadLibrary();
    if (FRemote) {
        if (!RemoteActivator())
            throw EKvException(KvCorvexMsg::NoRemote);
        FProvider.reset(RemoteActivator()(FServerName, FProgID));
        if (!FProvider)
            throw EKvException(KvCorvexMsg::BadProgID);
        return;
    }
    try {
        const TCorvexClass* found = nullptr;
        for (const TCorvexClass& c : Classes())
            if (!FProgID.isEmpty() && ProgIDOf(c).compare(FProgID, Qt::CaseInsensitive) == 0) {
                found = &c;
                break;
            }
        if (!found || !found->Factory)
            throw EKvException(KvCorvexMsg::BadProgID);
        FProvider.reset(found->Factory());
    } catch (const std::exception&) {
        FProvider.reset();
        throw EKvException(KvCorvexMsg::BadProgID);
    }
    if (!FProvider)
        throw EKvException(KvCorvexMsg::BadProgID);
}

void TKvClientCorvexProvider::UnloadLibrary()
{
    if (!FProvider)
        return;
    std::unique_ptr<IKvCorvexProvider> provider = std::move(FProvider);
    if (provider->Get_Connected())
        provider->Disconnect();
}

QString TKvClientCorvexProvider::GetInfo()
{
    return Provider()->Get_Info();
}

void TKvClientCorvexProvider::GetParameters(TStringList* AList)
{
    IKvCorvexProvider* p = Provider();
    if (!AList)
        return;
    AList->Clear();
    AList->SetText(ListText(p->Get_Parameters()));
}

void TKvClientCorvexProvider::GetObjects(TStringList* AList)
{
    IKvCorvexProvider* p = Provider();
    if (!AList)
        return;
    AList->Clear();
    AList->SetText(ListText(p->Get_Objects()));
}

void TKvClientCorvexProvider::GetTables(TStringList* AList)
{
    IKvCorvexProvider* p = Provider();
    if (!AList)
        return;
    AList->Clear();
    p->Set_CurrentObject(FCurrentObject);
    AList->SetText(ListText(p->Get_Tables()));
}

void TKvClientCorvexProvider::GetFields(TStringList* AList)
{
    IKvCorvexProvider* p = Provider();
    if (!AList)
        return;
    CopyProviderProperties();
    AList->Clear();
    AList->SetText(ListText(p->Get_Fields()));
}

bool TKvClientCorvexProvider::Connect()
{
    IKvCorvexProvider* p = Provider();
    try {
        p->Set_ConnectionString(FConnectionString);
        p->Connect();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TKvClientCorvexProvider::Disconnect()
{
    Provider()->Disconnect();
    return true;
}

void TKvClientCorvexProvider::CopyProviderProperties()
{
    IKvCorvexProvider* p = Provider();
    p->Set_ProviderType(FProviderType);
    p->Set_QueryText(FQueryText);
    p->Set_CurrentObject(FCurrentObject);
    p->Set_CurrentTable(FCurrentTable);
    p->Set_CurrentFields(FFields.join(QStringLiteral("\r\n")) + (FFields.isEmpty() ? QString() : QStringLiteral("\r\n")));
}

bool TKvClientCorvexProvider::Prepare()
{
    Provider();
    if (FOpeningDataSet)
        return true;
    CopyProviderProperties();
    CheckDataSet();
    if (FDataSet->Active())
        FDataSet->Close();
    FDataSet->SetReadOnly(FReadOnly);
    FDataSet->Open();
    return true;
}

QString TKvClientCorvexProvider::FetchData()
{
    IKvCorvexProvider* p = Provider();
    FOpeningDataSet = true;
    QString packet;
    try {
        p->Prepare();
        packet = p->Get_Data();
    } catch (...) {
        FOpeningDataSet = false;
        throw;
    }
    FOpeningDataSet = false;
    return packet;
}

bool TKvClientCorvexProvider::ExecuteQuery(const QString& AQuery)
{
    Provider()->ExecuteQuery(AQuery);
    return true;
}

QString TKvClientCorvexProvider::RecordPacket(TDataSet* ADataSet)
{
    if (!ADataSet || !ADataSet->Active() || ADataSet->RecordCount() == 0)
        return QString();
    TClientDataSet one;
    one.FieldDefs() = ADataSet->FieldDefs();
    one.CreateDataSet();
    one.Append();
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        TField* f = ADataSet->Fields(i);
        if (TField* to = one.FindField(f->FieldName()))
            to->SetValue(f->Value());
    }
    one.Post();
    return one.XMLData();
}

QString TKvClientCorvexProvider::GetCurrentRecord() const
{
    return RecordPacket(FDataSet);
}

void TKvClientCorvexProvider::DoAfterPostOrDelete(const QString& AKind, const QString& ARecord)
{
    if (FOpeningDataSet || !FDataSet || FDataSet->ChangeCount() == 0)
        return;
    IKvCorvexProvider* p = Provider();
    FDataSet->DisableControls();
    try {
        const bool inserted = AKind == QLatin1String("update") && FDataSet->ChangeCount() > 0
                              && FDataSet->UpdateStatus() == usInserted;
        if (AKind != QLatin1String("delete"))
            p->GotoRecord(GetCurrentRecord());
        int errors = 0;
        p->ApplyUpdate(inserted ? QStringLiteral("insert") : AKind, ARecord, -1, errors);
        FDataSet->MergeChangeLog();
    } catch (...) {
        FDataSet->EnableControls();
        throw;
    }
    FDataSet->EnableControls();
}

QString TKvClientCorvexProvider::GetParamByName(const QString& AText, const QString& AName)
{
    QString text = AText;
    text.replace(QLatin1Char(';'), QLatin1Char('\n'));
    for (QString line : text.split(QLatin1Char('\n'))) {
        const int at = line.indexOf(AName, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        line.remove(at, AName.size());
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            line.remove(eq, 1);
        return line.trimmed();
    }
    return QString();
}
