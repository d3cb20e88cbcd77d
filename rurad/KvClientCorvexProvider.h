#pragma once
// The client of a "CORVEX" data provider: an outside component found by its ProgID, handed a
// source definition (object, table, query, fields), fetching its data into a client data set and
// taking the changes back.
//
// On this system a provider is a shared library "<ProgID>.so" in the folder "providers/" of the
// program's library folder, on the contract of rurad/KvCorvexProviderLibrary.h; the search for
// installed providers lists those libraries as registered classes (key "ProgID": the ProgID, key
// "InprocServer32": the library's file). A class can also be registered inside the program with
// KvRegisterCorvexProvider. Remote creation needs a Windows service that this system does not
// have: it raises KvCorvexMsg::NoRemote.
#include "framework/core/Component.h"
#include "framework/db/ClientDataSet.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

class TStringList;

// The provider's interface; list texts (objects, tables, fields, parameters) are one name a line.
class IKvCorvexProvider {
public:
    virtual ~IKvCorvexProvider() = default;
    virtual QString Get_CurrentObject() = 0;
    virtual void Set_CurrentObject(const QString& AValue) = 0;
    virtual QString Get_CurrentTable() = 0;
    virtual void Set_CurrentTable(const QString& AValue) = 0;
    virtual QString Get_QueryText() = 0;
    virtual void Set_QueryText(const QString& AValue) = 0;
    virtual QString Get_Fields() = 0;
    virtual QString Get_ConnectionString() = 0;
    virtual void Set_ConnectionString(const QString& AValue) = 0;
    virtual QString Get_Info() = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    // The data as a client data set's XML packet.
    virtual QString Get_Data() = 0;
    virtual void Prepare() = 0;
    virtual void ExecuteQuery(const QString& AQuery) = 0;
    // ADelta: an XML packet of the changed record; AKind "insert", "update" or "delete".
    virtual void ApplyUpdate(const QString& AKind, const QString& ADelta, int AMaxErrors, int& AErrorCount) = 0;
    virtual QString Get_Objects() = 0;
    virtual QString Get_Tables() = 0;
    virtual QString Get_CurrentFields() = 0;
    virtual void Set_CurrentFields(const QString& AValue) = 0;
    virtual int Get_ProviderType() = 0;
    virtual void Set_ProviderType(int AValue) = 0;
    virtual QString Get_Parameters() = 0;
    virtual bool Get_Connected() = 0;
    // Positions the provider on a record (an XML packet of one record).
    virtual void GotoRecord(const QString& ARecord) = 0;
};

using TKvCorvexFactory = std::function<IKvCorvexProvider*()>;
// Registers a provider class: its key "ProgID" holds AProgID as default value. Other keys and
// values of the class can be added with KvSetCorvexClassValue.
void KvRegisterCorvexProvider(const QString& AClassID, const QString& AProgID, TKvCorvexFactory AFactory);
void KvSetCorvexClassValue(const QString& AClassID, const QString& AKey, const QString& AName, const QString& AValue);
void KvUnregisterCorvexProvider(const QString& AClassID);
// The folder provider libraries are found in, with a trailing "/".
QString KvCorvexProviderFolder();
// The library of the provider AProgID in that folder (its name matched without case); empty when
// there is none.
QString KvFindCorvexProviderLibrary(const QString& AProgID);
// The remote registry service of AServer: not on this system, raises KvCorvexMsg::NoRemote.
QString KvRemoteRegisteredProviders(const QString& AServer, const QString& AKey, const QString& AName,
                                    const QString& AValue);

// The registered classes, in registration order, then the provider libraries by name: for each
// whose value AName (empty: the default) of key AKey contains AValue (without case), its ProgID
// (the value itself for key "ProgID" and the default value). The list is cleared first; null does
// nothing.
void KvFindRegisteredProgIDs(TStringList* AList, const QString& AKey, const QString& AName, const QString& AValue);

namespace KvCorvexMsg {
inline const QString NotLoaded = QStringLiteral("Не загружена библиотека для провайдера");
inline const QString BadProgID =
    QStringLiteral("Неверное имя идентификатора или библиотека не зарегистрирована в системе");
inline const QString NoRemote = QStringLiteral("Удалённые провайдеры недоступны: обращение к провайдерам другого "
                                               "компьютера требует службы Windows, которой в Linux нет");
} // namespace KvCorvexMsg

// The fetched data: opening and refreshing fetch the data packet anew through OnFetch.
class TExtClientDataSet : public TClientDataSet {
    Q_OBJECT
public:
    explicit TExtClientDataSet(QObject* AOwner = nullptr) : TClientDataSet(AOwner) {}
    // The data packet of the provider; unset, the data set opens as a plain client data set.
    std::function<QString()> OnFetch;
    // Closes and opens, which fetches anew.
    void RefreshData();

protected:
    void InternalOpen() override;
    void InternalRefresh() override;

private:
    // The store of a fetched packet.
    std::shared_ptr<TRecordStore> FetchStore();
    bool FFetching = false;
};

class TKvClientCorvexProvider : public TComponent {
    Q_OBJECT
public:
    explicit TKvClientCorvexProvider(QObject* AOwner = nullptr);
    ~TKvClientCorvexProvider() override;

    TExtClientDataSet* DataSet() const { return FDataSet; }
    const QString& CurrentObject() const { return FCurrentObject; }
    void SetCurrentObject(const QString& AValue) { FCurrentObject = AValue; }
    const QString& CurrentTable() const { return FCurrentTable; }
    void SetCurrentTable(const QString& AValue) { FCurrentTable = AValue; }
    const QString& QueryText() const { return FQueryText; }
    void SetQueryText(const QString& AValue) { FQueryText = AValue; }
    QStringList& Fields() { return FFields; }
    int ProviderType() const { return FProviderType; }
    void SetProviderType(int AValue) { FProviderType = AValue; }
    const QString& ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString& AValue) { FConnectionString = AValue; }
    QString Info() { return GetInfo(); }
    const QString& ProgID() const { return FProgID; }
    void SetProgID(const QString& AValue) { FProgID = AValue; }
    const QString& ServerName() const { return FServerName; }
    void SetServerName(const QString& AValue) { FServerName = AValue; }
    bool Remote() const { return FRemote; }
    void SetRemote(bool AValue) { FRemote = AValue; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    bool Loaded() const { return bool(FProvider); }

    // Makes the provider object (unloading the previous one first).
    void LoadLibrary();
    // Disconnects a connected provider and releases it.
    void UnloadLibrary();

    virtual QString GetInfo();
    virtual void GetParameters(TStringList* AList);
    virtual void GetObjects(TStringList* AList);
    virtual void GetTables(TStringList* AList);
    virtual void GetFields(TStringList* AList);
    // False on any failure of the provider's calls.
    virtual bool Connect();
    virtual bool Disconnect();
    // Fetches the data into DataSet.
    virtual bool Prepare();
    virtual bool ExecuteQuery(const QString& AQuery);

    void CopyProviderProperties();
    // The provider's data packet, prepared anew (the data set's fetch on every open and refresh).
    QString FetchData();
    void CheckDataSet();
    // An XML packet of one record: the current record of DataSet.
    QString GetCurrentRecord() const;
    // The value after "AName=" in a text of "name=value" pairs separated by ";"; the first item
    // that contains the name (without case) is taken. Empty when none does.
    static QString GetParamByName(const QString& AText, const QString& AName);

private:
    IKvCorvexProvider* Provider() const;
    void DoAfterPostOrDelete(const QString& AKind, const QString& ARecord);
    static QString RecordPacket(TDataSet* ADataSet);

    TExtClientDataSet* FDataSet = nullptr;
    QString FCurrentObject;
    QString FCurrentTable;
    QString FQueryText;
    QStringList FFields;
    QString FConnectionString;
    int FProviderType = 0;
    std::unique_ptr<IKvCorvexProvider> FProvider;
    bool FOpeningDataSet = false;
    QString FProgID;
    QString FServerName;
    bool FRemote = false;
    bool FReadOnly = false;
    QString FDeletedRecord;
};
