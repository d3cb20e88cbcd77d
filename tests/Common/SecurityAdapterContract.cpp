#include "SecurityAdapterContract.h"

#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityAdapter.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvPasswordHash.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/testsupport/TestSupport.h"

#include <QtTest>

namespace {

// A cheap hash for tests (the stored form carries its iteration count).
QString QuickHash(const QString& password)
{
    return KvPasswordHash::Hash(password, 10);
}

// A connection of its own kind, as the security object brackets its uses: a write connection runs
// in a transaction that is committed when the block ends.
struct TConnected {
    TKvUlvoSecurityAdapter* A;
    bool Write;
    TConnected(TKvUlvoSecurityAdapter* a, bool write) : A(a), Write(write)
    {
        A->Connect(write);
        if (write)
            A->StartTransaction();
    }
    ~TConnected()
    {
        try {
            if (Write)
                A->Commit();
            A->Disconnect();
        } catch (...) {
        }
    }
};

} // namespace

QList<int> KvColumnInts(TDataSet* ADataSet, const QString& AField)
{
    QList<int> result;
    if (!ADataSet->Active())
        ADataSet->Open();
    ADataSet->First();
    while (!ADataSet->Eof()) {
        result << ADataSet->FieldByName(AField)->AsInteger();
        ADataSet->Next();
    }
    ADataSet->Close();
    return result;
}

QStringList KvColumnStrings(TDataSet* ADataSet, const QString& AField)
{
    QStringList result;
    if (!ADataSet->Active())
        ADataSet->Open();
    ADataSet->First();
    while (!ADataSet->Eof()) {
        result << ADataSet->FieldByName(AField)->AsString();
        ADataSet->Next();
    }
    ADataSet->Close();
    return result;
}

namespace {

QList<int> Sorted(QList<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TSecurityAdapterContract::TSecurityAdapterContract(TSecurityStoreFactory AFactory, QObject* parent)
    : QObject(parent)
    , FFactory(std::move(AFactory))
{
}

TSecurityAdapterContract::~TSecurityAdapterContract() = default;

TKvUlvoSecurityAdapter* TSecurityAdapterContract::A() const
{
    return FFixture->Adapter();
}

void TSecurityAdapterContract::init()
{
    FFixture = FFactory();
    QVERIFY(FFixture);
    QVERIFY(A()->Enabled());
}

void TSecurityAdapterContract::cleanup()
{
    FFixture.reset();
}

void TSecurityAdapterContract::usersAreAddedListedRenamedAndDeleted()
{
    TConnected c(A(), true);
    const int boris = A()->AddUser(QStringLiteral("Борис"), true, QString());
    const int anna = A()->AddUser(QStringLiteral("anna"), true, QString());
    QVERIFY(boris > 0 && anna > 0 && boris != anna);
    QCOMPARE(KvColumnStrings(A()->GetAllUsers(), QStringLiteral("NAME")),
             (QStringList{QStringLiteral("anna"), QStringLiteral("Борис")}));
    TDataSet* byId = A()->GetUserById(boris);
    QVERIFY(byId->Active());
    QCOMPARE(byId->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Борис"));
    QCOMPARE(byId->FieldByName(QStringLiteral("ENABLE"))->AsInteger(), 1);
    QVERIFY(byId->FindField(QStringLiteral("PASSWORD")));
    byId->Close();

    A()->RenameUser(boris, QStringLiteral("Борис Петрович"));
    QCOMPARE(KvColumnInts(A()->GetUserByName(QStringLiteral("Борис Петрович")), QStringLiteral("CODE")), QList<int>{boris});
    QVERIFY(KvColumnInts(A()->GetUserByName(QStringLiteral("Борис")), QStringLiteral("CODE")).isEmpty());

    // Deleting a user leaves its grants.
    const int role = A()->AddRole(QStringLiteral("r"));
    A()->GrantRoleToUser(role, boris);
    A()->DeleteUser(boris);
    QVERIFY(KvColumnInts(A()->GetUserById(boris), QStringLiteral("CODE")).isEmpty());
    QVERIFY(A()->IsEnableRoleForUser(boris, role));
}

// One rule in every store: a user's or a role's name is taken whatever its letter case and blanks
// around it, and a name that several accounts share all the same lets none of them in.
void TSecurityAdapterContract::namesAreOnePerAccountWithoutLetterCase()
{
    int anna = 0;
    {
        TConnected c(A(), true);
        anna = A()->AddUser(QStringLiteral("anna"), true, QuickHash(QStringLiteral("a")));
        KV_EXPECT_THROW(A()->AddUser(QStringLiteral("Anna"), true, QString()), EKvException,
                        QStringLiteral("Пользователь 'anna' уже есть"));
        KV_EXPECT_THROW(A()->AddUser(QStringLiteral(" ANNA "), true, QString()), EKvException,
                        QStringLiteral("Пользователь 'anna' уже есть"));
        const int boris = A()->AddUser(QStringLiteral("Борис"), true, QString());
        KV_EXPECT_THROW(A()->AddUser(QStringLiteral("БОРИС"), true, QString()), EKvException,
                        QStringLiteral("Пользователь 'Борис' уже есть"));
        KV_EXPECT_THROW(A()->RenameUser(boris, QStringLiteral("Anna")), EKvException,
                        QStringLiteral("Пользователь 'anna' уже есть"));
        A()->RenameUser(anna, QStringLiteral("Anna")); // its own name in other letters
        const int store = A()->AddRole(QStringLiteral("Склад"));
        KV_EXPECT_THROW(A()->AddRole(QStringLiteral("склад")), EKvException, QStringLiteral("Роль 'Склад' уже есть"));
        const int books = A()->AddRole(QStringLiteral("Учёт"));
        KV_EXPECT_THROW(A()->RenameRole(books, QStringLiteral("СКЛАД ")), EKvException, QStringLiteral("Роль 'Склад' уже есть"));
        A()->RenameRole(store, QStringLiteral("СКЛАД"));
    }
    {
        TConnected c(A(), false);
        QCOMPARE(KvColumnStrings(A()->GetAllUsers(), QStringLiteral("NAME")),
                 (QStringList{QStringLiteral("Anna"), QStringLiteral("Борис")}));
        QCOMPARE(KvColumnStrings(A()->GetAllRoles(), QStringLiteral("NAME")),
                 (QStringList{QStringLiteral("СКЛАД"), QStringLiteral("Учёт")}));
        QVERIFY(A()->AuthUser(QStringLiteral("Anna"), QStringLiteral("a")));
    }
    // Another account of the same name, written past the adapter: neither logs in.
    FFixture->AddUserRow(QStringLiteral("anna"), QuickHash(QStringLiteral("a")));
    {
        TConnected c(A(), false);
        for (const QString& name : {QStringLiteral("Anna"), QStringLiteral("anna")})
            KV_EXPECT_THROW(A()->AuthUser(name, QStringLiteral("a")), EKvException, QStringLiteral("несколько учётных записей"));
    }
}

void TSecurityAdapterContract::disabledUserIsListedButCannotLogIn()
{
    TConnected c(A(), true);
    const int off = A()->AddUser(QStringLiteral("off"), false, QString());
    const int on = A()->AddUser(QStringLiteral("on"), true, QString());
    QCOMPARE(KvColumnStrings(A()->GetActiveUsers(), QStringLiteral("NAME")), QStringList{QStringLiteral("on")});
    QCOMPARE(KvColumnStrings(A()->GetAllUsers(), QStringLiteral("NAME")),
             (QStringList{QStringLiteral("off"), QStringLiteral("on")}));
    QCOMPARE(KvColumnInts(A()->GetUserByName(QStringLiteral("off")), QStringLiteral("ENABLE")), QList<int>{0});
    KV_EXPECT_THROW(A()->AuthUser(QStringLiteral("off"), QString()), Exception,
                    QStringLiteral("Пользователь off не найден в системе"));

    A()->SetEnableUser(off, true);
    A()->SetEnableUser(on, false);
    QCOMPARE(KvColumnStrings(A()->GetActiveUsers(), QStringLiteral("NAME")), QStringList{QStringLiteral("off")});
    QVERIFY(A()->AuthUser(QStringLiteral("off"), QString()));
}

void TSecurityAdapterContract::authUser_data()
{
    QTest::addColumn<QString>("stored"); // "legacy:" + password stores the scrambled form
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty stored, empty typed") << "" << "u" << "" << true << "";
    QTest::newRow("empty stored, any typed") << "" << "u" << "x" << true << "";
    QTest::newRow("exact") << "Secret" << "u" << "Secret" << true << "";
    QTest::newRow("other case") << "Secret" << "u" << "sECRET" << true << "";
    QTest::newRow("blanks around") << "Secret" << "u" << "  Secret " << true << "";
    QTest::newRow("russian layout") << "Secret" << "u" << QStringLiteral("ыусКуе") << true << "";
    QTest::newRow("wrong") << "Secret" << "u" << "Secre" << false << "";
    QTest::newRow("empty typed") << "Secret" << "u" << "" << false << "";
    QTest::newRow("cyrillic password, latin keys") << QStringLiteral("пароль") << "u" << "GFHJKM" << true << "";
    QTest::newRow("legacy scrambled") << "legacy:Secret" << "u" << "secret" << true << "";
    QTest::newRow("legacy scrambled, wrong") << "legacy:Secret" << "u" << "other" << false << "";
    QTest::newRow("damaged stored value") << "damaged" << "u" << "" << false << "";
    QTest::newRow("unknown user") << "" << "nobody" << "" << false << QStringLiteral("Пользователь nobody не найден в системе");
    QTest::newRow("name is exact") << "" << "U" << "" << false << QStringLiteral("Пользователь U не найден в системе");
}

void TSecurityAdapterContract::authUser()
{
    QFETCH(QString, stored);
    QFETCH(QString, user);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    int code = 0;
    {
        TConnected c(A(), true);
        code = A()->AddUser(QStringLiteral("u"), true, QString());
    }
    if (stored.startsWith(QLatin1String("legacy:")))
        FFixture->SetStoredPassword(code, KvEncoding::Encode(stored.mid(7)));
    else if (stored == QLatin1String("damaged"))
        FFixture->SetStoredPassword(code, QStringLiteral("pbkdf2-sha256$x$y$z"));
    else if (!stored.isEmpty())
        FFixture->SetStoredPassword(code, QuickHash(stored));

    TConnected c(A(), false);
    if (!error.isEmpty()) {
        KV_EXPECT_THROW(A()->AuthUser(user, typed), Exception, error);
        return;
    }
    QCOMPARE(A()->AuthUser(user, typed), ok);
}

void TSecurityAdapterContract::passwordsAreStoredAsHashes()
{
    TConnected c(A(), true);
    // A scrambled password given to the store is kept as the hash of what it holds.
    const int u = A()->AddUser(QStringLiteral("u"), true, KvEncoding::Encode(QStringLiteral("Tiger")));
    const QString stored = KvColumnStrings(A()->GetUserById(u), QStringLiteral("PASSWORD")).value(0);
    QVERIFY2(KvPasswordHash::IsHash(stored), qPrintable(stored));
    QVERIFY(!stored.contains(QLatin1String("Tiger"), Qt::CaseInsensitive));
    QVERIFY(A()->AuthUser(QStringLiteral("u"), QStringLiteral("tiger")));

    // A hash is kept as given; an empty password stays empty.
    const QString hash = QuickHash(QStringLiteral("Lion"));
    A()->ChangeUserPassword(u, hash);
    QCOMPARE(KvColumnStrings(A()->GetUserById(u), QStringLiteral("PASSWORD")).value(0), hash);
    QVERIFY(A()->AuthUser(QStringLiteral("u"), QStringLiteral("LION")));
    QVERIFY(!A()->AuthUser(QStringLiteral("u"), QStringLiteral("Tiger")));
    A()->ChangeUserPassword(u, QString());
    QVERIFY(A()->AuthUser(QStringLiteral("u"), QString()));

    // A value that is neither is refused, and nothing changes.
    KV_EXPECT_THROW(A()->ChangeUserPassword(u, QStringLiteral("plain text")), EKvException,
                    QStringLiteral("Пароль пользователя передан в неверном виде"));
    QVERIFY(A()->AuthUser(QStringLiteral("u"), QString()));
}

void TSecurityAdapterContract::rolesAreAddedRenamedAndDeleted()
{
    TConnected c(A(), true);
    const int b = A()->AddRole(QStringLiteral("Бухгалтер"));
    const int a = A()->AddRole(QStringLiteral("Admin"));
    QVERIFY(a > 0 && b > 0 && a != b);
    QCOMPARE(KvColumnStrings(A()->GetAllRoles(), QStringLiteral("NAME")),
             (QStringList{QStringLiteral("Admin"), QStringLiteral("Бухгалтер")}));
    A()->RenameRole(b, QStringLiteral("Кассир"));
    QCOMPARE(KvColumnStrings(A()->GetRoleById(b), QStringLiteral("NAME")), QStringList{QStringLiteral("Кассир")});
    QCOMPARE(KvColumnInts(A()->GetRoleByName(QStringLiteral("Кассир")), QStringLiteral("CODE")), QList<int>{b});

    // Deleting a role leaves its grants.
    A()->GrantWindowUsageToRole(10, b);
    A()->DeleteRole(b);
    QVERIFY(KvColumnInts(A()->GetRoleById(b), QStringLiteral("CODE")).isEmpty());
    QVERIFY(A()->IsMenuItemEnableForRole(10, b));
}

void TSecurityAdapterContract::userRoleGrantsAndRevocations()
{
    TConnected c(A(), true);
    const int u = A()->AddUser(QStringLiteral("u"), true, QString());
    const int v = A()->AddUser(QStringLiteral("v"), true, QString());
    const int r1 = A()->AddRole(QStringLiteral("B-role"));
    const int r2 = A()->AddRole(QStringLiteral("A-role"));
    const int r3 = A()->AddRole(QStringLiteral("C-role"));

    QVERIFY(!A()->IsEnableRoleForUser(u, r1));
    A()->GrantRoleToUser(r1, u);
    A()->GrantRoleToUser(r2, u);
    A()->GrantRoleToUser(r1, v);
    QVERIFY(A()->IsEnableRoleForUser(u, r1));
    // The editor's grids show the code and name columns of both lists with captions.
    for (TDataSet* list : {A()->GetRolesForUser(u), A()->GetUsersForRole(r1)}) {
        QCOMPARE(list->FieldByName(QStringLiteral("CODE"))->DisplayLabel(), QStringLiteral("Код"));
        QCOMPARE(list->FieldByName(QStringLiteral("NAME"))->DisplayLabel(), QStringLiteral("Наименование"));
        list->Close();
    }
    QCOMPARE(KvColumnStrings(A()->GetRolesForUser(u), QStringLiteral("NAME")),
             (QStringList{QStringLiteral("A-role"), QStringLiteral("B-role")}));
    QCOMPARE(KvColumnStrings(A()->GetUsersForRole(r1), QStringLiteral("NAME")),
             (QStringList{QStringLiteral("u"), QStringLiteral("v")}));
    QStringList available = KvColumnStrings(A()->GetRolesAvailable(u), QStringLiteral("NAME"));
    available.sort();
    QCOMPARE(available, (QStringList{QStringLiteral("A-role"), QStringLiteral("B-role")}));

    A()->RevokeRoleFromUser(r1, u);
    QVERIFY(!A()->IsEnableRoleForUser(u, r1));
    QVERIFY(A()->IsEnableRoleForUser(v, r1));

    A()->GrantAllRolesToUser(u);
    QCOMPARE(Sorted(KvColumnInts(A()->GetRolesForUser(u), QStringLiteral("CODE"))), Sorted({r1, r2, r3}));
    A()->GrantAllRolesToUser(u); // revokes first: no doubles
    QCOMPARE(KvColumnInts(A()->GetRolesForUser(u), QStringLiteral("CODE")).size(), 3);

    A()->RevokeRoleFromAllUsers(r1);
    QVERIFY(KvColumnInts(A()->GetUsersForRole(r1), QStringLiteral("CODE")).isEmpty());
    QCOMPARE(KvColumnInts(A()->GetRolesForUser(u), QStringLiteral("CODE")).size(), 2);

    A()->RevokeAllRolesFromUser(u);
    QVERIFY(KvColumnInts(A()->GetRolesForUser(u), QStringLiteral("CODE")).isEmpty());

    // By names: a store either grants or says it does not.
    try {
        A()->GrantRoleToUserByNames(QStringLiteral("A-role"), QStringLiteral("u"));
        QVERIFY(A()->IsEnableRoleForUser(u, r2));
        A()->GrantRoleToUserByNames(QStringLiteral("no such role"), QStringLiteral("u"));
        QCOMPARE(KvColumnInts(A()->GetRolesForUser(u), QStringLiteral("CODE")), QList<int>{r2});
    } catch (const Exception& e) {
        QCOMPARE(e.Message(), QStringLiteral("Не реализовано"));
    }
}

void TSecurityAdapterContract::disabledUserRoleGrantGivesNothing()
{
    int u = 0, r = 0;
    {
        TConnected c(A(), true);
        u = A()->AddUser(QStringLiteral("u"), true, QString());
        r = A()->AddRole(QStringLiteral("r"));
        A()->GrantRoleToUser(r, u);
        A()->GrantWindowUsageToRole(7, r);
        A()->GrantButtonUsageToRole(7, 70, r);
    }
    if (!FFixture->SetUserRoleEnable(u, r, 0))
        QSKIP("the store's grants carry no enable flag");
    TConnected c(A(), false);
    TDataSet* roles = A()->GetRolesForUser(u);
    QCOMPARE(roles->FieldByName(QStringLiteral("ENABLE"))->AsInteger(), 0);
    QCOMPARE(KvColumnInts(roles, QStringLiteral("CODE")), QList<int>{r});
    QVERIFY(!A()->IsEnableRoleForUser(u, r));
    QVERIFY(KvColumnStrings(A()->GetRolesAvailable(u), QStringLiteral("NAME")).isEmpty());
    QVERIFY(KvColumnInts(A()->GetMenuItems(u), QStringLiteral("ITEM_CODE")).isEmpty());
    QVERIFY(KvColumnInts(A()->GetButtons(u, 7), QStringLiteral("CODE")).isEmpty());
    QVERIFY(KvColumnInts(A()->GetMatchButtonsForUser(u), QStringLiteral("BUTTON_CODE")).isEmpty());
}

void TSecurityAdapterContract::windowGrants()
{
    TConnected c(A(), true);
    const int u = A()->AddUser(QStringLiteral("u"), true, QString());
    const int r1 = A()->AddRole(QStringLiteral("Zeta"));
    const int r2 = A()->AddRole(QStringLiteral("Alpha"));
    A()->GrantRoleToUser(r1, u);
    A()->GrantRoleToUser(r2, u);

    A()->GrantWindowUsageToRole(100, r1);
    A()->GrantWindowUsageToRole(100, r1); // revokes first: one row
    A()->GrantWindowUsageToRole(200, r1);
    A()->GrantWindowUsageToRole(100, r2);
    QCOMPARE(KvColumnInts(A()->GetAllMatchMenuItems(), QStringLiteral("ITEM_CODE")).size(), 3);
    QVERIFY(A()->IsMenuItemEnableForRole(100, r1));
    QVERIFY(!A()->IsMenuItemEnableForRole(300, r1));
    QCOMPARE(Sorted(KvColumnInts(A()->GetMenuItems(u), QStringLiteral("ITEM_CODE"))), (QList<int>{100, 200}));
    QCOMPARE(Sorted(KvColumnInts(A()->GetMenuItemsForRole(r1), QStringLiteral("ITEM_CODE"))), (QList<int>{100, 200}));
    TDataSet* match = A()->GetMatchMenuItems();
    QVERIFY(match->Active());
    QCOMPARE(Sorted(KvColumnInts(match, QStringLiteral("ITEM_CODE"))), (QList<int>{100, 200}));
    QCOMPARE(KvColumnStrings(A()->GetRolesForWindow(100), QStringLiteral("NAME")),
             (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));

    A()->RevokeWindowUsageFromRole(100, r1);
    QVERIFY(!A()->IsMenuItemEnableForRole(100, r1));
    QCOMPARE(Sorted(KvColumnInts(A()->GetMenuItems(u), QStringLiteral("ITEM_CODE"))), (QList<int>{100, 200}));
    A()->RevokeAllWindowsUsageForRole(r1);
    QCOMPARE(KvColumnInts(A()->GetMenuItems(u), QStringLiteral("ITEM_CODE")), QList<int>{100});
}

void TSecurityAdapterContract::buttonGrants()
{
    TConnected c(A(), true);
    const int u = A()->AddUser(QStringLiteral("u"), true, QString());
    const int r1 = A()->AddRole(QStringLiteral("r1"));
    const int r2 = A()->AddRole(QStringLiteral("r2"));
    A()->GrantRoleToUser(r1, u);

    A()->GrantButtonUsageToRole(5, 1, r1);
    A()->GrantButtonUsageToRole(5, 1, r1); // one row
    A()->GrantButtonUsageToRole(5, 2, r1);
    A()->GrantButtonUsageToRole(6, 1, r1);
    A()->GrantButtonUsageToRole(5, 3, r2);

    QCOMPARE(Sorted(KvColumnInts(A()->GetButtons(u, 5), QStringLiteral("CODE"))), (QList<int>{1, 2}));
    QCOMPARE(Sorted(KvColumnInts(A()->GetButtonsForRole(r1, 5), QStringLiteral("BUTTON_CODE"))), (QList<int>{1, 2}));
    QCOMPARE(Sorted(KvColumnInts(A()->GetMatchButtonsForWindow(5), QStringLiteral("BUTTON_CODE"))), (QList<int>{1, 2, 3}));
    QCOMPARE(KvColumnInts(A()->GetMatchButtonsForUser(u), QStringLiteral("BUTTON_CODE")).size(), 3);
    QCOMPARE(KvColumnStrings(A()->GetRolesForButton(5, 1), QStringLiteral("NAME")), QStringList{QStringLiteral("r1")});

    A()->RevokeButtonUsageFromRole(5, 1, r1);
    QCOMPARE(KvColumnInts(A()->GetButtons(u, 5), QStringLiteral("CODE")), QList<int>{2});
    A()->RevokeAllButtonsUsageForRole(r1);
    QVERIFY(KvColumnInts(A()->GetMatchButtonsForUser(u), QStringLiteral("BUTTON_CODE")).isEmpty());
    QCOMPARE(KvColumnInts(A()->GetMatchButtonsForWindow(5), QStringLiteral("BUTTON_CODE")), QList<int>{3});
}

void TSecurityAdapterContract::grantsByRoleName()
{
    TConnected c(A(), true);
    const int r = A()->AddRole(QStringLiteral("Склад"));
    A()->GrantWindowUsageToRoleByName(9, QStringLiteral("Склад"));
    A()->GrantWindowUsageToRoleByName(9, QStringLiteral("нет такой"));
    A()->GrantButtonUsageToRoleByName(9, 90, QStringLiteral("Склад"));
    A()->GrantButtonUsageToRoleByName(9, 91, QStringLiteral("нет такой"));
    QVERIFY(A()->IsMenuItemEnableForRole(9, r));
    QCOMPARE(KvColumnInts(A()->GetMatchMenuItems(), QStringLiteral("ITEM_CODE")), QList<int>{9});
    QCOMPARE(KvColumnInts(A()->GetButtonsForRole(r, 9), QStringLiteral("BUTTON_CODE")), QList<int>{90});
    QCOMPARE(KvColumnInts(A()->GetMatchButtonsForWindow(9), QStringLiteral("BUTTON_CODE")), QList<int>{90});
}

void TSecurityAdapterContract::copies_data()
{
    QTest::addColumn<bool>("clear");
    QTest::newRow("keep destination's own") << false;
    QTest::newRow("clear destination first") << true;
}

void TSecurityAdapterContract::copies()
{
    QFETCH(bool, clear);
    int src = 0, dst = 0, rs = 0, rd = 0, rOwn = 0;
    {
        TConnected c(A(), true);
        src = A()->AddUser(QStringLiteral("src"), true, QString());
        dst = A()->AddUser(QStringLiteral("dst"), true, QString());
        rs = A()->AddRole(QStringLiteral("rs"));
        rd = A()->AddRole(QStringLiteral("rd"));
        rOwn = A()->AddRole(QStringLiteral("own"));
        A()->GrantRoleToUser(rs, src);
        A()->GrantRoleToUser(rd, src);
        A()->GrantRoleToUser(rOwn, dst);
        A()->GrantWindowUsageToRole(1, rs);
        A()->GrantWindowUsageToRole(2, rs);
        A()->GrantWindowUsageToRole(3, rd);
        A()->GrantButtonUsageToRole(1, 11, rs);
        A()->GrantButtonUsageToRole(3, 33, rd);
    }
    const bool flags = FFixture->SetUserRoleEnable(src, rd, 0);
    TConnected c(A(), true);
    A()->CopyRolesForUser(src, dst, clear);
    A()->CopyWindowsForRole(rs, rd, clear);
    A()->CopyButtonsForRole(rs, rd, clear);

    QList<int> roles{rs, rd};
    if (!clear)
        roles << rOwn;
    QCOMPARE(Sorted(KvColumnInts(A()->GetRolesForUser(dst), QStringLiteral("CODE"))), Sorted(roles));
    // The copied rows keep their ENABLE.
    QCOMPARE(A()->IsEnableRoleForUser(dst, rd), !flags);
    QCOMPARE(Sorted(KvColumnInts(A()->GetMenuItemsForRole(rd), QStringLiteral("ITEM_CODE"))),
             (clear ? QList<int>{1, 2} : QList<int>{1, 2, 3}));
    QCOMPARE(KvColumnInts(A()->GetButtonsForRole(rd, 1), QStringLiteral("BUTTON_CODE")), QList<int>{11});
    QCOMPARE(KvColumnInts(A()->GetButtonsForRole(rd, 3), QStringLiteral("BUTTON_CODE")),
             (clear ? QList<int>{} : QList<int>{33}));
}

void TSecurityAdapterContract::revocationsForAllRoles()
{
    TConnected c(A(), true);
    const int r1 = A()->AddRole(QStringLiteral("r1"));
    const int r2 = A()->AddRole(QStringLiteral("r2"));
    for (int r : {r1, r2}) {
        A()->GrantWindowUsageToRole(1, r);
        A()->GrantWindowUsageToRole(2, r);
        A()->GrantButtonUsageToRole(1, 10, r);
        A()->GrantButtonUsageToRole(1, 11, r);
        A()->GrantButtonUsageToRole(2, 10, r);
    }
    A()->RevokeUsageWindowFromAllRoles(1);
    QCOMPARE(KvColumnInts(A()->GetMatchMenuItems(), QStringLiteral("ITEM_CODE")), QList<int>{2});
    A()->RevokeUsageButtonFromAllRoles(1, 10);
    QCOMPARE(KvColumnInts(A()->GetMatchButtonsForWindow(1), QStringLiteral("BUTTON_CODE")), QList<int>{11});
    QCOMPARE(KvColumnInts(A()->GetMatchButtonsForWindow(2), QStringLiteral("BUTTON_CODE")), QList<int>{10});
    A()->RevokeUsageAllButtonsByWindowFromAllRoles(1);
    QVERIFY(KvColumnInts(A()->GetMatchButtonsForWindow(1), QStringLiteral("BUTTON_CODE")).isEmpty());
    QCOMPARE(KvColumnInts(A()->GetButtonsForRole(r2, 2), QStringLiteral("BUTTON_CODE")), QList<int>{10});
}

void TSecurityAdapterContract::nonWindowButtonsAreRevokedOnlyWithoutAnyWindowGrant()
{
    TConnected c(A(), true);
    const int r1 = A()->AddRole(QStringLiteral("r1"));
    const int r2 = A()->AddRole(QStringLiteral("r2"));
    A()->GrantWindowUsageToRole(1, r2);
    A()->GrantButtonUsageToRole(1, 10, r1); // r1 holds a button of a window only r2 holds
    A()->RevokeNonWindowButtonsFromAllRoles(1);
    QCOMPARE(KvColumnInts(A()->GetButtonsForRole(r1, 1), QStringLiteral("BUTTON_CODE")), QList<int>{10});
    A()->RevokeWindowUsageFromRole(1, r2);
    A()->RevokeNonWindowButtonsFromAllRoles(1);
    QVERIFY(KvColumnInts(A()->GetMatchButtonsForWindow(1), QStringLiteral("BUTTON_CODE")).isEmpty());
}

void TSecurityAdapterContract::documentLists()
{
    TConnected c(A(), true);
    const int u = A()->AddUser(QStringLiteral("u"), true, QString());
    A()->AddUser(QStringLiteral("w"), false, QString());
    const int r = A()->AddRole(QStringLiteral("r"));
    const int other = A()->AddRole(QStringLiteral("other"));
    A()->GrantRoleToUser(r, u);
    A()->GrantRoleToUser(r, u);
    A()->GrantWindowUsageToRole(4, r);
    A()->GrantButtonUsageToRole(4, 40, r);
    A()->GrantButtonUsageToRole(5, 50, r);     // window 5 is not the role's: left out
    A()->GrantButtonUsageToRole(4, 41, other); // nor is window 4 of the other role

    QCOMPARE(KvColumnStrings(A()->GetAllUsersDoc(), QStringLiteral("ENAB")), (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
    QCOMPARE(KvColumnStrings(A()->GetAllUsersDoc(), QStringLiteral("PASS")), (QStringList{QString(), QString()}));

    TDataSet* mu = A()->GetAllMatchUsers();
    mu->Open();
    QCOMPARE(mu->RecordCount(), 1); // distinct
    QCOMPARE(mu->FieldByName(QStringLiteral("USER_NAME"))->AsString(), QStringLiteral("u"));
    QCOMPARE(mu->FieldByName(QStringLiteral("ROLE_NAME"))->AsString(), QStringLiteral("r"));
    QCOMPARE(mu->FieldByName(QStringLiteral("CODE_USERS_DICT"))->AsInteger(), u);
    QCOMPARE(mu->FieldByName(QStringLiteral("CODE_ROLES_DICT"))->AsInteger(), r);
    mu->Close();

    TDataSet* mi = A()->GetAllMatchMenuItems();
    mi->Open();
    QCOMPARE(mi->FieldByName(QStringLiteral("ROLE_NAME"))->AsString(), QStringLiteral("r"));
    QCOMPARE(KvColumnInts(mi, QStringLiteral("ITEM_CODE")), QList<int>{4});

    TDataSet* mb = A()->GetAllMatchWindowButtons();
    mb->Open();
    QCOMPARE(mb->FieldByName(QStringLiteral("ROLE_NAME"))->AsString(), QStringLiteral("r"));
    QCOMPARE(mb->FieldByName(QStringLiteral("ITEM_CODE"))->AsInteger(), 4);
    QCOMPARE(KvColumnInts(mb, QStringLiteral("BUTTON_CODE")), QList<int>{40});
}

void TSecurityAdapterContract::emptyRolesRemovesEverything()
{
    {
        TConnected c(A(), true);
        const int u = A()->AddUser(QStringLiteral("u"), true, QString());
        const int r = A()->AddRole(QStringLiteral("r"));
        A()->GrantRoleToUser(r, u);
        A()->GrantWindowUsageToRole(1, r);
        A()->GrantButtonUsageToRole(1, 2, r);
    }
    A()->EmptyRoles(QString());
    TConnected c(A(), false);
    QVERIFY(KvColumnInts(A()->GetAllUsers(), QStringLiteral("CODE")).isEmpty());
    QVERIFY(KvColumnInts(A()->GetAllRoles(), QStringLiteral("CODE")).isEmpty());
    QVERIFY(KvColumnInts(A()->GetAllMatchUsers(), QStringLiteral("CODE_ROLES_DICT")).isEmpty());
    QVERIFY(KvColumnInts(A()->GetMatchMenuItems(), QStringLiteral("ITEM_CODE")).isEmpty());
    QVERIFY(KvColumnInts(A()->GetMatchButtonsForWindow(1), QStringLiteral("BUTTON_CODE")).isEmpty());
}

void TSecurityAdapterContract::rolledBackTransactionLeavesNothing()
{
    int r = 0;
    {
        TConnected c(A(), true);
        r = A()->AddRole(QStringLiteral("r"));
        A()->GrantWindowUsageToRole(1, r);
    }
    {
        TConnected c(A(), true); // the write transaction is started
        A()->RevokeUsageWindowFromAllRoles(1);
        A()->GrantWindowUsageToRole(2, r);
        A()->AddUser(QStringLiteral("ghost"), true, QString());
        A()->Rollback();
    }
    // Disconnecting inside a write transaction rolls it back too.
    A()->Connect(true);
    A()->StartTransaction();
    A()->GrantWindowUsageToRole(3, r);
    A()->Disconnect();
    TConnected c(A(), false);
    QCOMPARE(KvColumnInts(A()->GetMenuItemsForRole(r), QStringLiteral("ITEM_CODE")), QList<int>{1});
    QVERIFY(KvColumnInts(A()->GetUserByName(QStringLiteral("ghost")), QStringLiteral("CODE")).isEmpty());

    A()->Disconnect();
    A()->Connect(true);
    A()->StartTransaction();
    A()->GrantWindowUsageToRole(4, r);
    A()->Commit();
    QCOMPARE(Sorted(KvColumnInts(A()->GetMenuItemsForRole(r), QStringLiteral("ITEM_CODE"))), (QList<int>{1, 4}));
}

void TSecurityAdapterContract::grantChangeFailingHalfWayRollsBack()
{
    int r1 = 0, r2 = 0;
    {
        TConnected c(A(), true);
        r1 = A()->AddRole(QStringLiteral("first"));
        r2 = A()->AddRole(QStringLiteral("second"));
        A()->AddRole(QStringLiteral("third"));
        A()->GrantWindowUsageToRole(8, r1);
        A()->GrantButtonUsageToRole(8, 80, r1);
    }
    FFixture->FailWindowGrant(8, r2);

    TKvUlvoSecurity security;
    security.SetSecurityAdapter(A());
    QStringList roles{QStringLiteral("third"), QStringLiteral("second")};
    bool failed = false;
    try {
        security.DefineRolesForWindow(roles, 8, QString());
    } catch (const std::exception&) {
        failed = true;
    }
    QVERIFY(failed);
    security.SetSecurityAdapter(nullptr);

    // The window and its buttons are still the first role's, and nothing of the change stayed.
    TConnected c(A(), false);
    QCOMPARE(KvColumnStrings(A()->GetRolesForWindow(8), QStringLiteral("NAME")), QStringList{QStringLiteral("first")});
    QCOMPARE(KvColumnInts(A()->GetButtonsForRole(r1, 8), QStringLiteral("BUTTON_CODE")), QList<int>{80});
}
