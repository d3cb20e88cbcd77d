#include "data/KvAliasConnectionList.h"

#include "data/KvConnectionDescriptor.h"

class TKvConnectionListAliases::TEntry : public IKvAliasConnection {
public:
    explicit TEntry(TKvConnectionDescriptor* ADescriptor) : FDescriptor(ADescriptor) {}
    QString Alias() const override { return FDescriptor->Alias(); }
    QString ConnectionType() const override { return FDescriptor->ConnectionType(); }
    QString SQLDialect() const override { return FDescriptor->SQLDialect(); }
    void Connect() override { FDescriptor->Connect(); }
    QObject* Connection() override { return FDescriptor->GetConnection(); }
    void SetIBDatabaseParameters(TIBDatabase* ADatabase) const override
    {
        FDescriptor->SetIBDatabaseParameters(ADatabase);
    }

private:
    TKvConnectionDescriptor* FDescriptor;
};

TKvConnectionListAliases::TKvConnectionListAliases(TKvConnectionList* AList)
    : FList(AList)
{
}

std::unique_ptr<TKvConnectionListAliases> TKvConnectionListAliases::FromFile(const QString& AAliasesFile)
{
    auto list = std::make_unique<TKvConnectionList>();
    list->LoadFromFile(AAliasesFile, KvAliasesSection);
    auto result = std::make_unique<TKvConnectionListAliases>(list.get());
    result->FOwnList = std::move(list);
    return result;
}

TKvConnectionListAliases::~TKvConnectionListAliases() = default;

IKvAliasConnection* TKvConnectionListAliases::FindAlias(const QString& AAlias)
{
    TKvConnectionDescriptor* d = FList ? FList->GetDescriptorByAlias(AAlias) : nullptr;
    if (!d)
        return nullptr;
    std::shared_ptr<TEntry>& entry = FEntries[d];
    if (!entry)
        entry = std::make_shared<TEntry>(d);
    return entry.get();
}

void KvInstallAliasListLoader()
{
    KvSetAliasListLoader([](const QString& AFile) -> std::unique_ptr<IKvAliasConnections> {
        return TKvConnectionListAliases::FromFile(AFile);
    });
}

namespace {
const bool kLoaderInstalled = (KvInstallAliasListLoader(), true);
}
