#pragma once
// One contract suite over the whole storage interface of users, roles and rights. Every store
// runs it unchanged: its test gives a factory of fixtures (a fresh, empty store each time) and runs
//
//   TSecurityAdapterContract suite([] { return std::make_unique<TMyStoreFixture>(); });
//   status |= QTest::qExec(&suite, argc, argv);
//
// Build the test with this header and SecurityAdapterContract.cpp among its sources. Changes run in
// a write transaction that the suite starts and commits, as the security object does.
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class TDataSet;
class TKvUlvoSecurityAdapter;

class TSecurityStoreFixture {
public:
    virtual ~TSecurityStoreFixture() = default;
    // An adapter over a fresh, empty store, with RemotePath and ConnectionAlias set and Prepare
    // done; owned by the fixture.
    virtual TKvUlvoSecurityAdapter* Adapter() = 0;
    // Sets ENABLE of the rows that give the user the role (the adapter itself writes only 1); false
    // when the store's grants carry no such flag (every row grants).
    virtual bool SetUserRoleEnable(int AUser, int ARole, int AEnable) = 0;
    // Writes a stored password as it stands (legacy scrambled values, damaged values).
    virtual void SetStoredPassword(int AUser, const QString& AValue) = 0;
    // From now on, granting the window to the role fails inside the store.
    virtual void FailWindowGrant(int AWindowId, int ARole) = 0;
    // Writes an enabled user row as it stands, past the adapter's checks (as a store filled by
    // another program may hold it), with the hash of APassword.
    virtual void AddUserRow(const QString& AName, const QString& APasswordHash) = 0;
};

using TSecurityStoreFactory = std::function<std::unique_ptr<TSecurityStoreFixture>()>;

// The values of one column of a list, read from the first record; the list is closed after.
QList<int> KvColumnInts(TDataSet* ADataSet, const QString& AField);
QStringList KvColumnStrings(TDataSet* ADataSet, const QString& AField);

class TSecurityAdapterContract : public QObject {
    Q_OBJECT
public:
    explicit TSecurityAdapterContract(TSecurityStoreFactory AFactory, QObject* parent = nullptr);
    ~TSecurityAdapterContract() override;

private slots:
    void init();
    void cleanup();

    void usersAreAddedListedRenamedAndDeleted();
    void disabledUserIsListedButCannotLogIn();
    void authUser_data();
    void authUser();
    void passwordsAreStoredAsHashes();
    void rolesAreAddedRenamedAndDeleted();
    void namesAreOnePerAccountWithoutLetterCase();
    void userRoleGrantsAndRevocations();
    void disabledUserRoleGrantGivesNothing();
    void windowGrants();
    void buttonGrants();
    void grantsByRoleName();
    void copies_data();
    void copies();
    void revocationsForAllRoles();
    void nonWindowButtonsAreRevokedOnlyWithoutAnyWindowGrant();
    void documentLists();
    void emptyRolesRemovesEverything();
    void rolledBackTransactionLeavesNothing();
    void grantChangeFailingHalfWayRollsBack();

private:
    TKvUlvoSecurityAdapter* A() const;
    TSecurityStoreFactory FFactory;
    std::unique_ptr<TSecurityStoreFixture> FFixture;
};
