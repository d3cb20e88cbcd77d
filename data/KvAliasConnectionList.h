#pragma once
// The connection list seen through the alias interface of the Common stores (the Firebird stores
// of users, roles and the audit log, the message adapter). Loading this library installs the
// loader that reads a configuration's "aliases.ini" into a private list.
#include "Common/KvAliasConnections.h"
#include "data/KvConnectionList.h"

#include <QHash>

class TKvConnectionListAliases : public IKvAliasConnections {
public:
    // Over a list of someone else's (not owned), or a list of its own loaded from a file.
    explicit TKvConnectionListAliases(TKvConnectionList* AList);
    static std::unique_ptr<TKvConnectionListAliases> FromFile(const QString& AAliasesFile);
    ~TKvConnectionListAliases() override;

    IKvAliasConnection* FindAlias(const QString& AAlias) override;
    TKvConnectionList* List() const { return FList; }

private:
    class TEntry;
    TKvConnectionList* FList;
    std::unique_ptr<TKvConnectionList> FOwnList;
    QHash<TKvConnectionDescriptor*, std::shared_ptr<TEntry>> FEntries;
};

// Installs the loader (done when the library loads; callable again at any time).
void KvInstallAliasListLoader();
