#include "Common/UlvoSecurityFirebird.h"

#include "Common/KvAliasConnections.h"
#include "Common/KvSqlLines.h"
#include "Common/UlvoSecurityQueries.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/Field.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/db/firebird/IBDatabase.h"

namespace {

const auto Sql = KvSqlLines;

// A user-role pair merged into ULVO_MATCH_USERS: added only when missing. ASource selects the pair
// as CODE_USERS_DICT and CODE_ROLES_DICT.
QString MergeUserRoleSql(const char* ASource)
{
    return QStringList{Sql(R"(
MERGE INTO ULVO_MATCH_USERS
USING (
)"), Sql(ASource), Sql(R"(
) S ON ULVO_MATCH_USERS.CODE_USERS_DICT = S.CODE_USERS_DICT
   AND ULVO_MATCH_USERS.CODE_ROLES_DICT = S.CODE_ROLES_DICT
WHEN NOT MATCHED THEN
  INSERT (CODE_USERS_DICT, CODE_ROLES_DICT)
  VALUES (S.CODE_USERS_DICT, S.CODE_ROLES_DICT)
)")}.join(QStringLiteral("\r\n"));
}

// The copy of the grants of one user or role to another (ATable: the table and its alias), merged
// so that no grant is doubled: the rows whose owner column AOwner holds :CODE_SOURCE_<AWho> are
// added for :CODE_DEST_<AWho> with their columns AKeys, unless the destination has them.
QString CopyMergeSql(const char* ATable, const char* AOwner, const char* AWho, std::initializer_list<const char*> AKeys)
{
    const QString table = QString::fromLatin1(ATable);
    const QString name = table.section(QLatin1Char(' '), 0, 0);
    const QString alias = table.section(QLatin1Char(' '), 1, 1);
    const QString owner = QString::fromLatin1(AOwner);
    const QString dest = QStringLiteral("CODE_DEST_") + QLatin1String(AWho);
    QStringList keys, matches, values;
    for (const char* key : AKeys) {
        const QString k = QString::fromLatin1(key);
        keys << k;
        matches << QStringLiteral(" AND S.%1 = %2.%1").arg(k, alias);
        values << QStringLiteral("S.") + k;
    }
    return QStringList{
        QStringLiteral("MERGE INTO ") + table,
        QStringLiteral("USING ("),
        QStringLiteral("  SELECT"),
        QStringLiteral("    CAST(:%1 AS BIGINT) AS %1,").arg(dest),
        QStringLiteral("    ") + keys.join(QStringLiteral(",\r\n    ")),
        QStringLiteral("  FROM ") + name,
        QStringLiteral("  WHERE %1 = :CODE_SOURCE_%2").arg(owner, QLatin1String(AWho)),
        QStringLiteral(") S ON S.%1 = %2.%3").arg(dest, alias, owner) + matches.join(QString()),
        QStringLiteral("WHEN NOT MATCHED THEN"),
        QStringLiteral("  INSERT (%1, %2)").arg(owner, keys.join(QStringLiteral(", "))),
        QStringLiteral("  VALUES (S.%1, %2)").arg(dest, values.join(QStringLiteral(", "))),
    }.join(QStringLiteral("\r\n"));
}

// The sequence queries, kept beside those of the interface's operations.
enum { opNextUserId = 100, opNextRoleId, opUserNames, opRoleNames };

const QStringList kEmptyStatements{
    QStringLiteral("DELETE FROM ULVO_MATCH_BUTTONS"), QStringLiteral("DELETE FROM ULVO_MATCH_ITEMS"),
    QStringLiteral("DELETE FROM ULVO_MATCH_USERS"),   QStringLiteral("DELETE FROM ULVO_ROLES_DICT"),
    QStringLiteral("DELETE FROM ULVO_USERS_DICT"),
};

} // namespace

TFirebirdSecurityAdapter::TFirebirdSecurityAdapter(QObject* owner)
    : TKvUlvoSecurityAdapter(owner)
    , FConnection(new TIBDatabase(this))
    , FReadTransaction(new TIBTransaction(this))
    , FWriteTransaction(new TIBTransaction(this))
{
    FReadTransaction->SetDefaultDatabase(FConnection);
    FReadTransaction->SetDefaultAction(taRollback);
    for (const char* p : {"read", "read_committed", "rec_version", "nowait"})
        FReadTransaction->Params().Add(QString::fromLatin1(p));
    FConnection->SetDefaultTransaction(FReadTransaction);
    FWriteTransaction->SetDefaultDatabase(FConnection);
    FWriteTransaction->SetDefaultAction(taRollback);
    FWriteTransaction->SetAutoStart(false);
    for (const char* p : {"read_committed", "rec_version", "nowait"})
        FWriteTransaction->Params().Add(QString::fromLatin1(p));
}

TFirebirdSecurityAdapter::~TFirebirdSecurityAdapter()
{
    try {
        Disconnect();
    } catch (...) {
        qCWarning(lcKvCommon).noquote() << "Roles database not disconnected cleanly:" << CurrentExceptionMessage();
    }
}

void TFirebirdSecurityAdapter::Prepare()
{
    KvBindIBDatabaseToAlias(RemotePath(), ConnectionAlias(), FConnection, KvFirebirdSecurityWrongTypeText);
}

TIBQuery* TFirebirdSecurityAdapter::Query(int AOperation, const QString& ASql)
{
    TIBQuery*& q = FQueries[AOperation];
    if (!q) {
        q = new TIBQuery(this);
        q->SetDatabase(FConnection);
        q->SetTransaction(FWriteTransaction);
        q->SetSQL(ASql);
    }
    return q;
}

TIBQuery* TFirebirdSecurityAdapter::WriteQuery(int AOperation, const QString& ASql)
{
    RequireWriteTransaction();
    return Query(AOperation, ASql);
}

void TFirebirdSecurityAdapter::RequireWriteTransaction() const
{
    if (!FWriteTransaction->InTransaction())
        throw EKvException(KvFirebirdSecurityNoTransactionText);
}

TIBQuery* TFirebirdSecurityAdapter::ReadQuery(int AOperation, const QString& ASql)
{
    const bool created = !FQueries.value(AOperation);
    TIBQuery* q = Query(AOperation, ASql);
    if (created)
        q->BeforeOpen = [this](TDataSet* ADataSet) { BindRead(static_cast<TIBQuery*>(ADataSet)); };
    BindRead(q);
    return q;
}

void TFirebirdSecurityAdapter::BindRead(TIBQuery* AQuery)
{
    TIBTransaction* t = FWriteTransaction->InTransaction() ? FWriteTransaction : FReadTransaction;
    if (AQuery->Transaction() != t) {
        // A prepared statement stays bound to the transaction it was prepared in: it is prepared
        // again in the one it now belongs to.
        AQuery->Unprepare();
        AQuery->SetTransaction(t);
    }
}

TIBQuery* TFirebirdSecurityAdapter::OpenList(int AOperation, const QString& ASql, TBinds ABinds)
{
    TIBQuery* q = ReadQuery(AOperation, ASql);
    KvSecurityOpen(q, ABinds);
    return q;
}

void TFirebirdSecurityAdapter::Exec(int AOperation, const QString& ASql, TBinds ABinds)
{
    KvSecurityExec(WriteQuery(AOperation, ASql), ABinds);
}

bool TFirebirdSecurityAdapter::RowExists(int AOperation, const QString& ASql, TBinds ABinds)
{
    return KvSecurityEnableIsOne(OpenList(AOperation, ASql, ABinds));
}

void TFirebirdSecurityAdapter::CopyGrants(int AOperation, const QString& ASql, bool AClear,
                                          void (TFirebirdSecurityAdapter::*ARevokeAll)(int), TBinds ABinds, int ADest)
{
    WriteQuery(AOperation, ASql)->Prepare();
    if (AClear)
        (this->*ARevokeAll)(ADest);
    Exec(AOperation, ASql, ABinds);
}

int TFirebirdSecurityAdapter::NextValue(int AOperation, const QString& ASql)
{
    TIBQuery* q = WriteQuery(AOperation, ASql);
    if (q->Active())
        q->Close();
    q->Open();
    const int result = q->Fields(0)->AsInteger();
    q->Close();
    return result;
}

int TFirebirdSecurityAdapter::NextUserId()
{
    return NextValue(opNextUserId, QStringLiteral("SELECT NEXT VALUE FOR SEQ_ULVO_USERS_DICT AS ID FROM RDB$DATABASE"));
}

int TFirebirdSecurityAdapter::NextRoleId()
{
    return NextValue(opNextRoleId, QStringLiteral("SELECT NEXT VALUE FOR SEQ_ULVO_ROLES_DICT AS ID FROM RDB$DATABASE"));
}

// ---- lists without arguments ----

TDataSet* TFirebirdSecurityAdapter::GetAllUsers()
{
    return ReadQuery(opAllUsers, QStringLiteral("SELECT CODE, NAME, ENABLE, PASSWORD FROM ULVO_USERS_DICT ORDER BY NAME"));
}

TDataSet* TFirebirdSecurityAdapter::GetActiveUsers()
{
    return ReadQuery(opActiveUsers,
                     QStringLiteral("SELECT CODE, NAME, ENABLE FROM ULVO_USERS_DICT WHERE ENABLE = 1 ORDER BY NAME"));
}

TDataSet* TFirebirdSecurityAdapter::GetAllUsersDoc()
{
    return ReadQuery(opAllUsersDoc, Sql(R"(
SELECT
  U.CODE,
  U.NAME,
  TRIM(IIF(U.ENABLE=1, 'Да', 'Нет')) AS ENAB,
  TRIM(U.PASSWORD) AS PASS
FROM ULVO_USERS_DICT U
ORDER BY U.NAME
)"));
}

TDataSet* TFirebirdSecurityAdapter::GetAllRoles()
{
    return ReadQuery(opAllRoles, QStringLiteral("SELECT CODE, NAME FROM ULVO_ROLES_DICT ORDER BY NAME"));
}

TDataSet* TFirebirdSecurityAdapter::GetAllMatchUsers()
{
    return ReadQuery(opAllMatchUsers, Sql(R"(
SELECT DISTINCT
  MU.CODE_USERS_DICT, MU.CODE_ROLES_DICT,
  U.NAME AS USER_NAME, R.NAME AS ROLE_NAME
FROM
   ULVO_MATCH_USERS MU
   JOIN ULVO_USERS_DICT U ON U.CODE = MU.CODE_USERS_DICT
   JOIN ULVO_ROLES_DICT R ON R.CODE = MU.CODE_ROLES_DICT
)"));
}

TDataSet* TFirebirdSecurityAdapter::GetAllMatchMenuItems()
{
    return ReadQuery(opAllMatchMenuItems, Sql(R"(
SELECT DISTINCT
  MI.CODE_ROLES_DICT, MI.ITEM_CODE,
  R.NAME AS ROLE_NAME
FROM
  ULVO_MATCH_ITEMS MI
  JOIN ULVO_ROLES_DICT R ON R.CODE = MI.CODE_ROLES_DICT
)"));
}

TDataSet* TFirebirdSecurityAdapter::GetAllMatchWindowButtons()
{
    return ReadQuery(opAllMatchWindowButtons, Sql(R"(
SELECT DISTINCT
  MB.CODE_ROLES_DICT, MB.ITEM_CODE, MB.BUTTON_CODE,
  R.NAME AS ROLE_NAME
FROM
  ULVO_MATCH_BUTTONS MB
  JOIN ULVO_ROLES_DICT R ON R.CODE = MB.CODE_ROLES_DICT
  JOIN ULVO_MATCH_ITEMS MI ON MI.CODE_ROLES_DICT = MB.CODE_ROLES_DICT AND MI.ITEM_CODE = MB.ITEM_CODE
)"));
}

// ---- connection and transactions ----

void TFirebirdSecurityAdapter::Connect(bool AWriteMode)
{
    Q_UNUSED(AWriteMode);
    if (!FConnection->Connected())
        FConnection->Open();
}

void TFirebirdSecurityAdapter::Disconnect()
{
    if (FReadTransaction->InTransaction())
        FReadTransaction->Commit();
    if (FWriteTransaction->InTransaction())
        FWriteTransaction->Rollback();
    FConnection->Close();
}

void TFirebirdSecurityAdapter::StartTransaction()
{
    FWriteTransaction->StartTransaction();
}

void TFirebirdSecurityAdapter::Commit()
{
    if (FWriteTransaction->InTransaction())
        FWriteTransaction->Commit();
}

void TFirebirdSecurityAdapter::Rollback()
{
    if (FWriteTransaction->InTransaction())
        FWriteTransaction->Rollback();
}

// The names of a table as the current transaction sees them (its own additions included), against
// the rule of every store: one account per name, letter case and blanks around it aside.
void TFirebirdSecurityAdapter::CheckName(bool AUsers, const QString& AWhat, const QString& AName, int AExceptCode)
{
    RequireWriteTransaction();
    TIBQuery* q = OpenList(AUsers ? opUserNames : opRoleNames,
                           AUsers ? QStringLiteral("SELECT CODE, NAME FROM ULVO_USERS_DICT")
                                  : QStringLiteral("SELECT CODE, NAME FROM ULVO_ROLES_DICT"),
                           {});
    try {
        CheckNameFree(q, AWhat, AName, AExceptCode);
    } catch (...) {
        q->Close();
        throw;
    }
    q->Close();
}

bool TFirebirdSecurityAdapter::AuthUser(const QString& AUser, const QString& APassword)
{
    // A name that more than one account has, letter case aside, is none of them.
    TIBQuery* names = OpenList(opUserNames, QStringLiteral("SELECT CODE, NAME FROM ULVO_USERS_DICT"), {});
    try {
        CheckSingleAccount(names, AUser);
    } catch (...) {
        names->Close();
        throw;
    }
    names->Close();
    TIBQuery* q = OpenList(opAuthUser,
                           QStringLiteral("SELECT PASSWORD FROM ULVO_USERS_DICT WHERE NAME = :USER_NAME AND ENABLE = 1"),
                           {{"USER_NAME", AUser}});
    if (q->Eof()) {
        q->Close();
        throw EKvException(UserNotFoundText(AUser));
    }
    const QString stored = q->FieldByName(QStringLiteral("PASSWORD"))->AsString();
    q->Close();
    return StoredPasswordMatches(stored, APassword);
}

// ---- users ----

TDataSet* TFirebirdSecurityAdapter::GetUserById(int ACodeUser)
{
    return OpenList(opUserById,
                    QStringLiteral("SELECT CODE, NAME, ENABLE, PASSWORD FROM ULVO_USERS_DICT WHERE CODE = :CODE_USER"),
                    {{"CODE_USER", ACodeUser}});
}

TDataSet* TFirebirdSecurityAdapter::GetUserByName(const QString& AUserName)
{
    return OpenList(opUserByName,
                    QStringLiteral("SELECT CODE, NAME, ENABLE, PASSWORD FROM ULVO_USERS_DICT WHERE NAME = :USER_NAME"),
                    {{"USER_NAME", AUserName}});
}

int TFirebirdSecurityAdapter::AddUser(const QString& AUserName, bool AEnable, const QString& APassword)
{
    CheckName(true, QStringLiteral("Пользователь"), AUserName);
    const QString password = PasswordForStore(APassword);
    const int code = NextUserId();
    Exec(opAddUser, Sql(R"(
INSERT INTO ULVO_USERS_DICT (CODE, NAME, ENABLE, PASSWORD)
VALUES (:CODE, :NAME, :ENABLE, :PASSWORD)
)"),
         {{"CODE", code}, {"NAME", AUserName}, {"ENABLE", AEnable ? 1 : 0}, {"PASSWORD", password}});
    return code;
}

void TFirebirdSecurityAdapter::RenameUser(int ACodeUser, const QString& ANewUserName)
{
    CheckName(true, QStringLiteral("Пользователь"), ANewUserName, ACodeUser);
    Exec(opRenameUser, Sql(R"(
UPDATE ULVO_USERS_DICT
SET NAME = :USER_NAME
WHERE CODE = :CODE_USER
)"),
         {{"CODE_USER", ACodeUser}, {"USER_NAME", ANewUserName}});
}

void TFirebirdSecurityAdapter::SetEnableUser(int ACodeUser, bool AEnable)
{
    Exec(opSetEnableUser, Sql(R"(
UPDATE ULVO_USERS_DICT
SET ENABLE = :ENABLE
WHERE CODE = :CODE_USER
)"),
         {{"CODE_USER", ACodeUser}, {"ENABLE", AEnable ? 1 : 0}});
}

void TFirebirdSecurityAdapter::ChangeUserPassword(int ACodeUser, const QString& ANewPassword)
{
    const QString password = PasswordForStore(ANewPassword);
    Exec(opChangeUserPassword, Sql(R"(
UPDATE ULVO_USERS_DICT
SET PASSWORD = :PASSWORD
WHERE CODE = :CODE_USER
)"),
         {{"CODE_USER", ACodeUser}, {"PASSWORD", password}});
}

void TFirebirdSecurityAdapter::DeleteUser(int ACodeUser)
{
    Exec(opDeleteUser, Sql(R"(
DELETE FROM ULVO_USERS_DICT
WHERE CODE = :CODE_USER
)"),
         {{"CODE_USER", ACodeUser}});
}

// ---- roles ----

TDataSet* TFirebirdSecurityAdapter::GetUsersForRole(int ARoleId)
{
    TIBQuery* q = OpenList(opUsersForRole, Sql(R"(
SELECT
  U.CODE,
  U.NAME
FROM ULVO_MATCH_USERS MU
  JOIN ULVO_USERS_DICT U ON U.CODE = MU.CODE_USERS_DICT
WHERE MU.CODE_ROLES_DICT = :CODE_ROLE
ORDER BY U.NAME
)"),
                           {{"CODE_ROLE", ARoleId}});
    KvSecurityCodeNameLabels(q);
    return q;
}

TDataSet* TFirebirdSecurityAdapter::GetRolesForUser(int AUserId)
{
    TIBQuery* q = OpenList(opRolesForUser, Sql(R"(
SELECT
  R.CODE,
  R.NAME
FROM ULVO_MATCH_USERS MU
  JOIN ULVO_ROLES_DICT R ON R.CODE = MU.CODE_ROLES_DICT
WHERE MU.CODE_USERS_DICT = :CODE_USER
ORDER BY R.NAME
)"),
                           {{"CODE_USER", AUserId}});
    KvSecurityCodeNameLabels(q);
    return q;
}

TDataSet* TFirebirdSecurityAdapter::GetRolesAvailable(int AUserId)
{
    return GetRolesForUser(AUserId);
}

TDataSet* TFirebirdSecurityAdapter::GetRoleById(int ACodeRole)
{
    return OpenList(opRoleById, QStringLiteral("SELECT CODE, NAME FROM ULVO_ROLES_DICT WHERE CODE = :CODE_ROLE"),
                    {{"CODE_ROLE", ACodeRole}});
}

TDataSet* TFirebirdSecurityAdapter::GetRoleByName(const QString& ARoleName)
{
    return OpenList(opRoleByName, QStringLiteral("SELECT CODE, NAME FROM ULVO_ROLES_DICT WHERE NAME = :ROLE_NAME"),
                    {{"ROLE_NAME", ARoleName}});
}

int TFirebirdSecurityAdapter::AddRole(const QString& ARoleName)
{
    CheckName(false, QStringLiteral("Роль"), ARoleName);
    const int code = NextRoleId();
    Exec(opAddRole, Sql(R"(
INSERT INTO ULVO_ROLES_DICT (CODE, NAME)
VALUES (:CODE, :NAME)
)"),
         {{"CODE", code}, {"NAME", ARoleName}});
    return code;
}

void TFirebirdSecurityAdapter::RenameRole(int ACodeRole, const QString& ANewRoleName)
{
    CheckName(false, QStringLiteral("Роль"), ANewRoleName, ACodeRole);
    Exec(opRenameRole, Sql(R"(
UPDATE ULVO_ROLES_DICT
SET NAME = :ROLE_NAME
WHERE CODE = :CODE_ROLE
)"),
         {{"CODE_ROLE", ACodeRole}, {"ROLE_NAME", ANewRoleName}});
}

void TFirebirdSecurityAdapter::DeleteRole(int ACodeRole)
{
    Exec(opDeleteRole, Sql(R"(
DELETE FROM ULVO_ROLES_DICT
WHERE CODE = :CODE_ROLE
)"),
         {{"CODE_ROLE", ACodeRole}});
}

// ---- roles of users ----

bool TFirebirdSecurityAdapter::IsEnableRoleForUser(int ACodeUser, int ACodeRole)
{
    return RowExists(opIsEnableRoleForUser, Sql(R"(
SELECT MAX(1) AS ENABLE
FROM ULVO_MATCH_USERS
WHERE CODE_USERS_DICT = :CODE_USER
  AND CODE_ROLES_DICT = :CODE_ROLE
)"),
                     {{"CODE_ROLE", ACodeRole}, {"CODE_USER", ACodeUser}});
}

void TFirebirdSecurityAdapter::GrantRoleToUser(int ACodeRole, int ACodeUser)
{
    Exec(opGrantRoleToUser, MergeUserRoleSql(R"(
  SELECT
    CAST(:CODE_USER AS BIGINT) AS CODE_USERS_DICT,
    CAST(:CODE_ROLE AS BIGINT) CODE_ROLES_DICT
  FROM RDB$DATABASE
)"),
         {{"CODE_USER", ACodeUser}, {"CODE_ROLE", ACodeRole}});
}

void TFirebirdSecurityAdapter::GrantRoleToUserByNames(const QString& ARoleName, const QString& AUserName)
{
    Exec(opGrantRoleToUserByNames, MergeUserRoleSql(R"(
  SELECT
    U.CODE AS CODE_USERS_DICT,
    R.CODE AS CODE_ROLES_DICT
  FROM
    ULVO_USERS_DICT U
    CROSS JOIN ULVO_ROLES_DICT R
  WHERE U.NAME = :USER_NAME AND R.NAME = :ROLE_NAME
)"),
         {{"USER_NAME", AUserName}, {"ROLE_NAME", ARoleName}});
}

void TFirebirdSecurityAdapter::RevokeRoleFromUser(int ACodeRole, int ACodeUser)
{
    Exec(opRevokeRoleFromUser, Sql(R"(
DELETE FROM ULVO_MATCH_USERS
WHERE CODE_USERS_DICT = :CODE_USER
  AND CODE_ROLES_DICT = :CODE_ROLE
)"),
         {{"CODE_USER", ACodeUser}, {"CODE_ROLE", ACodeRole}});
}

void TFirebirdSecurityAdapter::GrantAllRolesToUser(int ACodeUser)
{
    Exec(opGrantAllRolesToUser, Sql(R"(
MERGE INTO ULVO_MATCH_USERS MU
USING (
  SELECT
    CAST(:CODE_USER AS BIGINT) AS CODE_USER,
    ULVO_ROLES_DICT.CODE AS CODE_ROLE
  FROM ULVO_ROLES_DICT
) S ON S.CODE_USER = MU.CODE_USERS_DICT AND S.CODE_ROLE = MU.CODE_ROLES_DICT
WHEN NOT MATCHED THEN
  INSERT (CODE_USERS_DICT, CODE_ROLES_DICT)
  VALUES (S.CODE_USER, S.CODE_ROLE)
)"),
         {{"CODE_USER", ACodeUser}});
}

void TFirebirdSecurityAdapter::RevokeAllRolesFromUser(int ACodeUser)
{
    Exec(opRevokeAllRolesFromUser, Sql(R"(
DELETE FROM ULVO_MATCH_USERS
WHERE CODE_USERS_DICT = :CODE_USER
)"),
         {{"CODE_USER", ACodeUser}});
}

void TFirebirdSecurityAdapter::RevokeRoleFromAllUsers(int ACodeRole)
{
    Exec(opRevokeRoleFromAllUsers, Sql(R"(
DELETE FROM ULVO_MATCH_USERS
WHERE CODE_ROLES_DICT = :CODE_ROLE
)"),
         {{"CODE_ROLE", ACodeRole}});
}

// ---- windows and buttons of roles ----

void TFirebirdSecurityAdapter::GrantWindowUsageToRole(int AWindowId, int ACodeRole)
{
    Exec(opGrantWindow, Sql(R"(
MERGE INTO ULVO_MATCH_ITEMS MI
USING (
  SELECT
    CAST(:CODE_ROLE AS BIGINT) AS CODE_ROLE,
    CAST(:ITEM_CODE AS BIGINT) AS ITEM_CODE
  FROM RDB$DATABASE
) S ON S.CODE_ROLE = MI.CODE_ROLES_DICT AND S.ITEM_CODE = MI.ITEM_CODE
WHEN NOT MATCHED THEN
  INSERT (CODE_ROLES_DICT, ITEM_CODE)
  VALUES (S.CODE_ROLE, S.ITEM_CODE)
)"),
         {{"CODE_ROLE", ACodeRole}, {"ITEM_CODE", AWindowId}});
}

void TFirebirdSecurityAdapter::RevokeWindowUsageFromRole(int AWindowId, int ACodeRole)
{
    Exec(opRevokeWindow,
         QStringLiteral("DELETE FROM ULVO_MATCH_ITEMS WHERE CODE_ROLES_DICT = :CODE_ROLE AND ITEM_CODE = :ITEM_CODE"),
         {{"CODE_ROLE", ACodeRole}, {"ITEM_CODE", AWindowId}});
}

void TFirebirdSecurityAdapter::RevokeAllWindowsUsageForRole(int ACodeRole)
{
    Exec(opRevokeAllWindows, QStringLiteral("DELETE FROM ULVO_MATCH_ITEMS WHERE CODE_ROLES_DICT = :CODE_ROLE"),
         {{"CODE_ROLE", ACodeRole}});
}

void TFirebirdSecurityAdapter::GrantButtonUsageToRole(int AWindowId, int AButtonId, int ACodeRole)
{
    Exec(opGrantButton, Sql(R"(
MERGE INTO ULVO_MATCH_BUTTONS MB
USING (
  SELECT
    CAST(:CODE_ROLE AS BIGINT) AS CODE_ROLE,
    CAST(:ITEM_CODE AS BIGINT) AS ITEM_CODE,
    CAST(:BUTTON_CODE AS BIGINT) AS BUTTON_CODE
  FROM RDB$DATABASE
) S ON S.CODE_ROLE = MB.CODE_ROLES_DICT AND S.ITEM_CODE = MB.ITEM_CODE AND S.BUTTON_CODE = MB.BUTTON_CODE
WHEN NOT MATCHED THEN
  INSERT (CODE_ROLES_DICT, ITEM_CODE, BUTTON_CODE)
  VALUES (S.CODE_ROLE, S.ITEM_CODE, S.BUTTON_CODE)
)"),
         {{"CODE_ROLE", ACodeRole}, {"ITEM_CODE", AWindowId}, {"BUTTON_CODE", AButtonId}});
}

void TFirebirdSecurityAdapter::RevokeButtonUsageFromRole(int AWindowId, int AButtonId, int ACodeRole)
{
    Exec(opRevokeButton, Sql(R"(
DELETE FROM ULVO_MATCH_BUTTONS
WHERE CODE_ROLES_DICT = :CODE_ROLE AND ITEM_CODE = :ITEM_CODE AND BUTTON_CODE = :BUTTON_CODE
)"),
         {{"CODE_ROLE", ACodeRole}, {"ITEM_CODE", AWindowId}, {"BUTTON_CODE", AButtonId}});
}

void TFirebirdSecurityAdapter::RevokeAllButtonsUsageForRole(int ACodeRole)
{
    Exec(opRevokeAllButtons, QStringLiteral("DELETE FROM ULVO_MATCH_BUTTONS WHERE CODE_ROLES_DICT = :CODE_ROLE"),
         {{"CODE_ROLE", ACodeRole}});
}

// ---- copies ----

void TFirebirdSecurityAdapter::CopyRolesForUser(int ACodeSourceUser, int ACodeDestUser, bool ADestRolesClear)
{
    CopyGrants(opCopyRoles, CopyMergeSql("ULVO_MATCH_USERS MU", "CODE_USERS_DICT", "USER", {"CODE_ROLES_DICT"}),
               ADestRolesClear, &TFirebirdSecurityAdapter::RevokeAllRolesFromUser,
               {{"CODE_SOURCE_USER", ACodeSourceUser}, {"CODE_DEST_USER", ACodeDestUser}}, ACodeDestUser);
}

void TFirebirdSecurityAdapter::CopyWindowsForRole(int ACodeSourceRole, int ACodeDestRole, bool ADestWindowsClear)
{
    CopyGrants(opCopyWindows, CopyMergeSql("ULVO_MATCH_ITEMS MI", "CODE_ROLES_DICT", "ROLE", {"ITEM_CODE"}),
               ADestWindowsClear, &TFirebirdSecurityAdapter::RevokeAllWindowsUsageForRole,
               {{"CODE_SOURCE_ROLE", ACodeSourceRole}, {"CODE_DEST_ROLE", ACodeDestRole}}, ACodeDestRole);
}

void TFirebirdSecurityAdapter::CopyButtonsForRole(int ACodeSourceRole, int ACodeDestRole, bool ADestButtonsClear)
{
    CopyGrants(opCopyButtons,
               CopyMergeSql("ULVO_MATCH_BUTTONS MB", "CODE_ROLES_DICT", "ROLE", {"ITEM_CODE", "BUTTON_CODE"}),
               ADestButtonsClear, &TFirebirdSecurityAdapter::RevokeAllButtonsUsageForRole,
               {{"CODE_SOURCE_ROLE", ACodeSourceRole}, {"CODE_DEST_ROLE", ACodeDestRole}}, ACodeDestRole);
}

// ---- what is granted ----

TDataSet* TFirebirdSecurityAdapter::GetMenuItems(int AUserId)
{
    return OpenList(opMenuItems, Sql(R"(
SELECT DISTINCT MI.ITEM_CODE
FROM ULVO_MATCH_USERS MU
  JOIN ULVO_MATCH_ITEMS MI ON MI.CODE_ROLES_DICT = MU.CODE_ROLES_DICT
WHERE MU.CODE_USERS_DICT = :USER_ID
)"),
                    {{"USER_ID", AUserId}});
}

TDataSet* TFirebirdSecurityAdapter::GetMenuItemsForRole(int ARoleId)
{
    return OpenList(opMenuItemsForRole, Sql(R"(
SELECT DISTINCT MI.ITEM_CODE
FROM ULVO_MATCH_ITEMS MI
WHERE MI.CODE_ROLES_DICT = :CODE_ROLE
)"),
                    {{"CODE_ROLE", ARoleId}});
}

bool TFirebirdSecurityAdapter::IsMenuItemEnableForRole(int ACodeItem, int ACodeRole)
{
    return RowExists(opIsMenuItemEnableForRole, Sql(R"(
SELECT MAX(1) AS ENABLE
FROM ULVO_MATCH_ITEMS
WHERE CODE_ROLES_DICT = :CODE_ROLE AND ITEM_CODE = :ITEM_CODE
)"),
                     {{"CODE_ROLE", ACodeRole}, {"ITEM_CODE", ACodeItem}});
}

TDataSet* TFirebirdSecurityAdapter::GetMatchMenuItems()
{
    return OpenList(opMatchMenuItems, Sql(R"(
SELECT DISTINCT ITEM_CODE
FROM ULVO_MATCH_ITEMS
)"),
                    {});
}

TDataSet* TFirebirdSecurityAdapter::GetButtons(int AUserId, int ACode_Item)
{
    return OpenList(opButtons, Sql(R"(
SELECT DISTINCT MB.BUTTON_CODE AS CODE
FROM ULVO_MATCH_USERS MU
  JOIN ULVO_MATCH_BUTTONS MB ON MB.CODE_ROLES_DICT = MU.CODE_ROLES_DICT
WHERE MB.ITEM_CODE = :ITEM_CODE
  AND MU.CODE_USERS_DICT = :USER_ID
)"),
                    {{"USER_ID", AUserId}, {"ITEM_CODE", ACode_Item}});
}

TDataSet* TFirebirdSecurityAdapter::GetMatchButtonsForUser(int AUserId)
{
    return OpenList(opMatchButtonsForUser, Sql(R"(
SELECT DISTINCT MB.ITEM_CODE, MB.BUTTON_CODE
FROM ULVO_MATCH_USERS MU
  JOIN ULVO_MATCH_BUTTONS MB ON MB.CODE_ROLES_DICT = MU.CODE_ROLES_DICT
WHERE MU.CODE_USERS_DICT = :USER_ID
)"),
                    {{"USER_ID", AUserId}});
}

TDataSet* TFirebirdSecurityAdapter::GetButtonsForRole(int ARoleId, int ACode_Item)
{
    return OpenList(opButtonsForRole, Sql(R"(
SELECT DISTINCT MB.BUTTON_CODE
FROM ULVO_MATCH_BUTTONS MB
WHERE MB.ITEM_CODE = :ITEM_CODE
  AND MB.CODE_ROLES_DICT = :CODE_ROLE
)"),
                    {{"CODE_ROLE", ARoleId}, {"ITEM_CODE", ACode_Item}});
}

TDataSet* TFirebirdSecurityAdapter::GetMatchButtonsForWindow(int ACode_Item)
{
    return OpenList(opMatchButtonsForWindow, Sql(R"(
SELECT DISTINCT BUTTON_CODE
FROM ULVO_MATCH_BUTTONS
WHERE ITEM_CODE = :ITEM_CODE
)"),
                    {{"ITEM_CODE", ACode_Item}});
}

TDataSet* TFirebirdSecurityAdapter::GetRolesForWindow(int AWindowId)
{
    return OpenList(opRolesForWindow, Sql(R"(
SELECT DISTINCT R.NAME AS NAME
FROM ULVO_MATCH_ITEMS MI
  JOIN ULVO_ROLES_DICT R ON R.CODE = MI.CODE_ROLES_DICT
WHERE MI.ITEM_CODE = :ITEM_CODE
ORDER BY R.NAME
)"),
                    {{"ITEM_CODE", AWindowId}});
}

// ---- one window or button for all roles ----

void TFirebirdSecurityAdapter::RevokeUsageWindowFromAllRoles(int AWindowId)
{
    Exec(opRevokeWindowFromAll, QStringLiteral("DELETE FROM ULVO_MATCH_ITEMS WHERE ITEM_CODE = :ITEM_CODE"),
         {{"ITEM_CODE", AWindowId}});
}

void TFirebirdSecurityAdapter::RevokeUsageAllButtonsByWindowFromAllRoles(int AWindowId)
{
    Exec(opRevokeWindowButtonsFromAll, QStringLiteral("DELETE FROM ULVO_MATCH_BUTTONS WHERE ITEM_CODE = :ITEM_CODE"),
         {{"ITEM_CODE", AWindowId}});
}

void TFirebirdSecurityAdapter::RevokeNonWindowButtonsFromAllRoles(int AWindowId)
{
    Exec(opRevokeNonWindowButtons, Sql(R"(
DELETE FROM ULVO_MATCH_BUTTONS
WHERE ITEM_CODE = :ITEM_CODE
  AND NOT EXISTS (SELECT * FROM ULVO_MATCH_ITEMS WHERE ULVO_MATCH_BUTTONS.ITEM_CODE = ULVO_MATCH_ITEMS.ITEM_CODE)
)"),
         {{"ITEM_CODE", AWindowId}});
}

void TFirebirdSecurityAdapter::GrantWindowUsageToRoleByName(int AWindowId, const QString& ARoleName)
{
    Exec(opGrantWindowByName, Sql(R"(
INSERT INTO ULVO_MATCH_ITEMS (CODE_ROLES_DICT, ITEM_CODE)
SELECT CODE, CAST(:ITEM_CODE AS BIGINT) FROM ULVO_ROLES_DICT WHERE NAME = :ROLE_NAME
)"),
         {{"ITEM_CODE", AWindowId}, {"ROLE_NAME", ARoleName}});
}

TDataSet* TFirebirdSecurityAdapter::GetRolesForButton(int AWindowId, int AButtonId)
{
    return OpenList(opRolesForButton, Sql(R"(
SELECT DISTINCT MB.CODE_ROLES_DICT, R.NAME AS NAME
FROM ULVO_MATCH_BUTTONS MB
  JOIN ULVO_ROLES_DICT R ON R.CODE = MB.CODE_ROLES_DICT
WHERE MB.ITEM_CODE = :ITEM_CODE
  AND MB.BUTTON_CODE = :BUTTON_CODE
ORDER BY R.NAME
)"),
                    {{"ITEM_CODE", AWindowId}, {"BUTTON_CODE", AButtonId}});
}

void TFirebirdSecurityAdapter::RevokeUsageButtonFromAllRoles(int AWindowId, int AButtonId)
{
    Exec(opRevokeButtonFromAll,
         QStringLiteral("DELETE FROM ULVO_MATCH_BUTTONS WHERE ITEM_CODE = :ITEM_CODE AND BUTTON_CODE = :BUTTON_CODE"),
         {{"ITEM_CODE", AWindowId}, {"BUTTON_CODE", AButtonId}});
}

void TFirebirdSecurityAdapter::GrantButtonUsageToRoleByName(int AWindowId, int AButtonId, const QString& ARoleName)
{
    Exec(opGrantButtonByName, Sql(R"(
INSERT INTO ULVO_MATCH_BUTTONS (CODE_ROLES_DICT, ITEM_CODE, BUTTON_CODE)
SELECT CODE, CAST(:ITEM_CODE AS BIGINT) AS ITEM_CODE, CAST(:BUTTON_CODE AS BIGINT) AS BUTTON_CODE
FROM ULVO_ROLES_DICT WHERE NAME = :ROLE_NAME
)"),
         {{"ITEM_CODE", AWindowId}, {"BUTTON_CODE", AButtonId}, {"ROLE_NAME", ARoleName}});
}

void TFirebirdSecurityAdapter::EmptyRoles(const QString& AFilePath)
{
    Q_UNUSED(AFilePath);
    Connect(false);
    // In the caller's transaction when it has one: a move of the whole store replaces the tables
    // in one transaction, and a failure after the deletions leaves them as they were.
    const bool own = !FWriteTransaction->InTransaction();
    if (own)
        FWriteTransaction->StartTransaction();
    try {
        TIBQuery q;
        q.SetDatabase(FConnection);
        q.SetTransaction(FWriteTransaction);
        for (const QString& sql : kEmptyStatements) {
            q.SetSQL(sql);
            q.ExecSQL();
        }
    } catch (...) {
        if (own && FWriteTransaction->InTransaction()) {
            try {
                FWriteTransaction->Rollback();
            } catch (...) {
                qCWarning(lcKvCommon).noquote() << "Emptying of the roles store not rolled back:" << CurrentExceptionMessage();
            }
        }
        throw;
    }
    if (own)
        FWriteTransaction->Commit();
}
