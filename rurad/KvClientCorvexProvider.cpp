#include "rurad/KvClientCorvexProvider.h"

#include "framework/core/Exception.h"
#include "framework/db/Field.h"
#include "framework/platform/Library.h"
#include "framework/text/StringList.h"
#include "rurad/KvCorvexProviderLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QList>
#include <QMutex>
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

QString KvRemoteRegisteredProviders(const QString&, const QString&, const QString&, const QString&)
{
    throw EKvException(KvCorvexMsg::NoRemote);
}

QString KvCorvexProviderFolder()
{
    return TLibrary::LibraryFolder() + QStringLiteral("providers/");
}

namespace {

const QString kLibrarySuffix = QStringLiteral(".so");

// The provider libraries of the folder, by name: ProgID -> file.
QList<std::pair<QString, QString>> ProviderLibraries()
{
    QList<std::pair<QString, QString>> found;
    const QDir folder(KvCorvexProviderFolder());
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*") + kLibrarySuffix}, QDir::Files, QDir::Name)) {
        QString progId = info.fileName();
        progId.chop(kLibrarySuffix.size());
        if (!progId.isEmpty())
            found.append({progId, info.absoluteFilePath()});
    }
    return found;
}

bool RegisteredInProgram(const QString& AProgID)
{
    for (const TCorvexClass& c : Classes())
        if (ProgIDOf(c).compare(AProgID, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString KvFindCorvexProviderLibrary(const QString& AProgID)
{
    if (AProgID.trimmed().isEmpty())
        return QString();
    for (const auto& [progId, file] : ProviderLibraries())
        if (progId.compare(AProgID.trimmed(), Qt::CaseInsensitive) == 0)
            return file;
    return QString();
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
    // A library's class has two keys, each with its default value only.
    if (!AName.isEmpty())
        return;
    const bool byProgId = AKey.compare(QLatin1String("ProgID"), Qt::CaseInsensitive) == 0;
    const bool byFile = AKey.compare(QLatin1String("InprocServer32"), Qt::CaseInsensitive) == 0;
    if (!byProgId && !byFile)
        return;
    for (const auto& [progId, file] : ProviderLibraries())
        if (!RegisteredInProgram(progId) && (byProgId ? progId : file).contains(AValue, Qt::CaseInsensitive))
            AList->Add(progId);
}

namespace {

// A provider made by a library on the contract of KvCorvexProviderLibrary.h.
class TKvLibraryCorvexProvider : public IKvCorvexProvider {
public:
    TKvLibraryCorvexProvider(void* AObject, const KvCorvexProviderCalls* ACalls) : FObject(AObject), FCalls(ACalls) {}
    ~TKvLibraryCorvexProvider() override { FCalls->Release(FObject); }

    QString Get_CurrentObject() override { return Text(kvcCurrentObject); }
    void Set_CurrentObject(const QString& AValue) override { SetText(kvcCurrentObject, AValue); }
    QString Get_CurrentTable() override { return Text(kvcCurrentTable); }
    void Set_CurrentTable(const QString& AValue) override { SetText(kvcCurrentTable, AValue); }
    QString Get_QueryText() override { return Text(kvcQueryText); }
    void Set_QueryText(const QString& AValue) override { SetText(kvcQueryText, AValue); }
    QString Get_Fields() override { return Text(kvcFields); }
    QString Get_ConnectionString() override { return Text(kvcConnectionString); }
    void Set_ConnectionString(const QString& AValue) override { SetText(kvcConnectionString, AValue); }
    QString Get_Info() override { return Text(kvcInfo); }
    void Connect() override { Check(FCalls->Connect(FObject)); }
    void Disconnect() override { Check(FCalls->Disconnect(FObject)); }
    QString Get_Data() override { return Text(kvcData); }
    void Prepare() override { Check(FCalls->Prepare(FObject)); }
    void ExecuteQuery(const QString& AQuery) override
    {
        const QByteArray query = AQuery.toUtf8();
        Check(FCalls->ExecuteQuery(FObject, query.constData()));
    }
    void ApplyUpdate(const QString& AKind, const QString& ADelta, int AMaxErrors, int& AErrorCount) override
    {
        const QByteArray kind = AKind.toUtf8();
        const QByteArray delta = ADelta.toUtf8();
        int errors = 0;
        Check(FCalls->ApplyUpdate(FObject, kind.constData(), delta.constData(), AMaxErrors, &errors));
        AErrorCount = errors;
    }
    QString Get_Objects() override { return Text(kvcObjects); }
    QString Get_Tables() override { return Text(kvcTables); }
    QString Get_CurrentFields() override { return Text(kvcCurrentFields); }
    void Set_CurrentFields(const QString& AValue) override { SetText(kvcCurrentFields, AValue); }
    int Get_ProviderType() override
    {
        int value = 0;
        Check(FCalls->GetProviderType(FObject, &value));
        return value;
    }
    void Set_ProviderType(int AValue) override { Check(FCalls->SetProviderType(FObject, AValue)); }
    QString Get_Parameters() override { return Text(kvcParameters); }
    bool Get_Connected() override
    {
        int value = 0;
        Check(FCalls->GetConnected(FObject, &value));
        return value != 0;
    }
    void GotoRecord(const QString& ARecord) override
    {
        const QByteArray record = ARecord.toUtf8();
        Check(FCalls->GotoRecord(FObject, record.constData()));
    }

private:
    QString Text(int AWhat)
    {
        const char* value = nullptr;
        Check(FCalls->GetText(FObject, AWhat, &value));
        return value ? QString::fromUtf8(value) : QString();
    }
    void SetText(int AWhat, const QString& AValue)
    {
        const QByteArray value = AValue.toUtf8();
        Check(FCalls->SetText(FObject, AWhat, value.constData()));
    }
    // A failed call raises with the provider's own reason.
    void Check(int AResult)
    {
        if (AResult == 0)
            return;
        const char* reason = FCalls->LastError(FObject);
        const QString text = reason && *reason ? QString::fromUtf8(reason)
                                               : QStringLiteral("Провайдер сообщил об ошибке %1").arg(AResult);
        throw EKvException(text);
    }

    void* FObject;
    const KvCorvexProviderCalls* FCalls;
};

// The contract's calls are all there, in the version this program knows.
bool WholeCalls(const KvCorvexProviderCalls* c)
{
    return c && c->Version == KV_CORVEX_CONTRACT_VERSION && c->Release && c->LastError && c->GetText && c->SetText
           && c->GetProviderType && c->SetProviderType && c->GetConnected && c->Connect && c->Disconnect && c->Prepare
           && c->ExecuteQuery && c->GotoRecord && c->ApplyUpdate;
}

// The provider object of the library AFile for AProgID; raises with the reason.
IKvCorvexProvider* CreateFromLibrary(const QString& AFile, const QString& AProgID)
{
    static QMutex mutex;
    static QHash<QString, QLibrary*> loaded; // provider libraries stay loaded, as the plug-ins do
    KvCorvexCreateProviderFunction create = nullptr;
    {
        QMutexLocker lock(&mutex);
        QLibrary* library = loaded.value(AFile);
        if (!library) {
            auto* candidate = new QLibrary(AFile);
            if (!candidate->load()) {
                const QString reason = candidate->errorString();
                delete candidate;
                throw EKvException(reason);
            }
            loaded.insert(AFile, candidate);
            library = candidate;
        }
        create = reinterpret_cast<KvCorvexCreateProviderFunction>(library->resolve("KvCorvexCreateProvider"));
    }
    if (!create)
        throw EKvException(QStringLiteral("В библиотеке %1 нет функции KvCorvexCreateProvider").arg(AFile));
    void* object = nullptr;
    const KvCorvexProviderCalls* calls = nullptr;
    const QByteArray progId = AProgID.toUtf8();
    const int result = create(progId.constData(), &object, &calls);
    if (result != 0 || !object)
        throw EKvException(QStringLiteral("Библиотека %1 не создала провайдер %2").arg(AFile, AProgID));
    if (!WholeCalls(calls)) {
        if (calls && calls->Release)
            calls->Release(object);
        throw EKvException(QStringLiteral("Библиотека %1 не соответствует договору провайдеров этой версии программы").arg(AFile));
    }
    return new TKvLibraryCorvexProvider(object, calls);
}

} // namespace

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
    if (FRemote)
        throw EKvException(KvCorvexMsg::NoRemote);
    QString reason;
    try {
        const TCorvexClass* found = nullptr;
        for (const TCorvexClass& c : Classes())
            if (!FProgID.isEmpty() && ProgIDOf(c).compare(FProgID, Qt::CaseInsensitive) == 0) {
                found = &c;
                break;
            }
        if (found && found->Factory) {
            FProvider.reset(found->Factory());
        } else if (!found) {
            const QString file = KvFindCorvexProviderLibrary(FProgID);
            if (!file.isEmpty())
                FProvider.reset(CreateFromLibrary(file, FProgID));
        }
    } catch (const std::exception& e) {
        FProvider.reset();
        reason = ExceptionMessage(e);
    }
    if (!FProvider)
        // A library that is there but failed says why under the message.
        throw EKvException(reason.isEmpty() ? KvCorvexMsg::BadProgID : KvCorvexMsg::BadProgID + QStringLiteral("\r\n") + reason);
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
        // The provider goes to the record first, then takes the change: for a delete, the record
        // that was deleted (the data set already stands on another).
        p->GotoRecord(ARecord);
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
