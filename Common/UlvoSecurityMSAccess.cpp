#include "Common/UlvoSecurityMSAccess.h"

#include "Common/UlvoSecurityQueries.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/Field.h"
#include "framework/db/ado/AdoDataSets.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/db/sql/TransactionGuard.h"
#include "framework/platform/Paths.h"
#include "framework/platform/PrivateFolder.h"

#include <QFileInfo>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

const QString kMatchUsers = QStringList{
    QStringLiteral("SELECT DISTINCT "),
    QStringLiteral("  MU.CODE_USERS_DICT, MU.CODE_ROLES_DICT, "),
    QStringLiteral("  U.NAME AS USER_NAME, R.NAME AS ROLE_NAME "),
    QStringLiteral("FROM "),
    QStringLiteral("  (MATCH_USERS MU "),
    QStringLiteral("  INNER JOIN USERS_DICT U ON U.CODE = MU.CODE_USERS_DICT)"),
    QStringLiteral("  INNER JOIN ROLES_DICT R ON R.CODE = MU.CODE_ROLES_DICT "),
}.join(kCrLf);

const QString kMatchMenuItems = QStringList{
    QStringLiteral("SELECT DISTINCT "),
    QStringLiteral("  MI.CODE_ROLES_DICT, MI.ITEM_CODE, "),
    QStringLiteral("  R.NAME AS ROLE_NAME "),
    QStringLiteral("FROM "),
    QStringLiteral("  MATCH_ITEMS MI "),
    QStringLiteral("  INNER JOIN ROLES_DICT R ON R.CODE = MI.CODE_ROLES_DICT"),
}.join(kCrLf);

const QString kMatchWindowButtons = QStringList{
    QStringLiteral("SELECT DISTINCT"),
    QStringLiteral("  MB.CODE_ROLES_DICT, MB.ITEM_CODE, MB.BUTTON_CODE,"),
    QStringLiteral("  R.NAME AS ROLE_NAME"),
    QStringLiteral("FROM"),
    QStringLiteral("  MATCH_BUTTONS MB"),
    QStringLiteral("  INNER JOIN ROLES_DICT R ON R.CODE = MB.CODE_ROLES_DICT WHERE EXISTS( "),
    QStringLiteral("  SELECT * FROM MATCH_ITEMS MI "),
    QStringLiteral("  WHERE MI.CODE_ROLES_DICT = MB.CODE_ROLES_DICT AND MI.ITEM_CODE = MB.ITEM_CODE"),
    QStringLiteral(")"),
}.join(kCrLf);

const QStringList kEmptyStatements{
    QStringLiteral("DELETE FROM MATCH_BUTTONS"), QStringLiteral("DELETE FROM MATCH_ITEMS"),
    QStringLiteral("DELETE FROM MATCH_USERS"),   QStringLiteral("DELETE FROM ROLES_DICT"),
    QStringLiteral("DELETE FROM USERS_DICT"),
};

// A user's or role's name is not blank and no other has it, letter case aside (the login compares
// names so): a key of the store, whatever program writes to it. The index folds Latin letters,
// the triggers every letter where upper() is this system's (Unicode) one.
QString NameKeyTrigger(const QString& ATable, bool AUpdate)
{
    return QStringLiteral("CREATE TRIGGER %1_NAME_%2 BEFORE %3 ON %1 WHEN EXISTS (SELECT 1 FROM %1 WHERE "
                          "UPPER(TRIM(NAME)) = UPPER(TRIM(NEW.NAME))%4) BEGIN SELECT RAISE(ABORT, "
                          "'%1: name taken (letter case aside)'); END")
        .arg(ATable, AUpdate ? QStringLiteral("UPDATE") : QStringLiteral("INSERT"),
             AUpdate ? QStringLiteral("UPDATE OF NAME") : QStringLiteral("INSERT"),
             AUpdate ? QStringLiteral(" AND CODE <> NEW.CODE") : QString());
}

const QStringList kCreateStatements{
    QStringLiteral("CREATE TABLE USERS_DICT (CODE INTEGER PRIMARY KEY AUTOINCREMENT, NAME VARCHAR(50) NOT NULL "
                   "CHECK (TRIM(NAME) <> ''), ENABLE INTEGER NOT NULL DEFAULT 1, PASSWORD VARCHAR(255))"),
    QStringLiteral("CREATE TABLE ROLES_DICT (CODE INTEGER PRIMARY KEY AUTOINCREMENT, NAME VARCHAR(50) NOT NULL "
                   "CHECK (TRIM(NAME) <> ''))"),
    QStringLiteral("CREATE UNIQUE INDEX USERS_DICT_NAME ON USERS_DICT (NAME COLLATE NOCASE)"),
    QStringLiteral("CREATE UNIQUE INDEX ROLES_DICT_NAME ON ROLES_DICT (NAME COLLATE NOCASE)"),
    NameKeyTrigger(QStringLiteral("USERS_DICT"), false),
    NameKeyTrigger(QStringLiteral("USERS_DICT"), true),
    NameKeyTrigger(QStringLiteral("ROLES_DICT"), false),
    NameKeyTrigger(QStringLiteral("ROLES_DICT"), true),
    QStringLiteral("CREATE TABLE MATCH_USERS (CODE_USERS_DICT INTEGER NOT NULL, CODE_ROLES_DICT INTEGER NOT NULL, "
                   "ENABLE INTEGER NOT NULL DEFAULT 1)"),
    QStringLiteral("CREATE TABLE MATCH_ITEMS (CODE_ROLES_DICT INTEGER NOT NULL, ITEM_CODE INTEGER NOT NULL, "
                   "ENABLE INTEGER NOT NULL DEFAULT 1)"),
    QStringLiteral("CREATE TABLE MATCH_BUTTONS (CODE_ROLES_DICT INTEGER NOT NULL, ITEM_CODE INTEGER NOT NULL, "
                   "BUTTON_CODE INTEGER NOT NULL, ENABLE INTEGER NOT NULL DEFAULT 1)"),
    QStringLiteral("CREATE INDEX MATCH_USERS_USER ON MATCH_USERS (CODE_USERS_DICT)"),
    QStringLiteral("CREATE INDEX MATCH_ITEMS_ROLE ON MATCH_ITEMS (CODE_ROLES_DICT, ITEM_CODE)"),
    QStringLiteral("CREATE INDEX MATCH_BUTTONS_ROLE ON MATCH_BUTTONS (CODE_ROLES_DICT, ITEM_CODE)"),
};


int FirstCode(TDataSet* ds)
{
    int code = 0;
    if (!ds->Eof())
        code = ds->FieldByName(QStringLiteral("CODE"))->AsInteger();
    ds->Close();
    return code;
}

} // namespace

TMSAccessSecurityAdapter::TMSAccessSecurityAdapter(QObject* owner)
    : TKvUlvoSecurityAdapter(owner)
    , FConnection(new TADOConnection(this))
{
}

TMSAccessSecurityAdapter::~TMSAccessSecurityAdapter()
{
    try {
        Disconnect();
    } catch (...) {
        qCWarning(lcKvCommon).noquote() << "Roles database not disconnected cleanly:" << CurrentExceptionMessage();
    }
}

QString TMSAccessSecurityAdapter::RolesConnectionString(const QString& AFile) const
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=True;Jet OLEDB:Database Password=")
           + FDatabasePassword + QStringLiteral(";Data Source=\"") + AFile + QLatin1Char('"');
}

QString TMSAccessSecurityAdapter::RolesFile() const
{
    return KvResolvePath(RemotePath() + KvRolesFileName);
}

void TMSAccessSecurityAdapter::CreateDatabase(const QString& AFile)
{
    if (QFileInfo::exists(AFile))
        throw EKvException(QStringLiteral("Файл '%1' уже существует").arg(AFile));
    // The store holds the users' password hashes: for the configuration's group only.
    KvCreateStoreFile(AFile);
    TQtSqlConnection db(TQtSqlConnection::skSQLite, AFile, true);
    db.Open();
    db.ExecDirect(QStringLiteral("BEGIN"));
    try {
        for (const QString& sql : kCreateStatements)
            db.ExecDirect(sql);
        db.ExecDirect(QStringLiteral("COMMIT"));
    } catch (...) {
        db.Close();
        QFile::remove(AFile);
        throw;
    }
    db.Close();
}

void TMSAccessSecurityAdapter::EnsureConnectionString()
{
    // The file is fixed at the first connect: another configuration needs a new adapter.
    if (FConnection->ConnectionString().isEmpty())
        FConnection->SetConnectionString(RolesConnectionString(RolesFile()));
}

TADOQuery* TMSAccessSecurityAdapter::Query(int AOperation, const QString& ASql)
{
    EnsureConnectionString();
    TADOQuery*& q = FQueries[AOperation];
    if (!q) {
        q = new TADOQuery(this);
        q->SetConnection(FConnection);
        q->SetSQL(ASql);
    }
    return q;
}

TADOQuery* TMSAccessSecurityAdapter::OpenList(int AOperation, const QString& ASql, TBinds ABinds)
{
    TADOQuery* q = Query(AOperation, ASql);
    KvSecurityOpen(q, ABinds);
    return q;
}

void TMSAccessSecurityAdapter::Exec(int AOperation, const QString& ASql, TBinds ABinds)
{
    KvSecurityExec(Query(AOperation, ASql), ABinds);
}

bool TMSAccessSecurityAdapter::MaxEnableIsOne(int AOperation, const QString& ASql, TBinds ABinds)
{
    return KvSecurityEnableIsOne(OpenList(AOperation, ASql, ABinds));
}

// ---- lists without arguments ----

TDataSet* TMSAccessSecurityAdapter::GetAllUsers()
{
    return Query(opAllUsers, QStringLiteral("SELECT CODE, NAME, ENABLE, PASSWORD FROM USERS_DICT ORDER BY NAME"));
}

TDataSet* TMSAccessSecurityAdapter::GetActiveUsers()
{
    return Query(opActiveUsers, QStringLiteral("SELECT CODE, NAME, ENABLE FROM USERS_DICT WHERE ENABLE = 1 ORDER BY NAME"));
}

TDataSet* TMSAccessSecurityAdapter::GetAllUsersDoc()
{
    return Query(opAllUsersDoc,
                 QStringLiteral("SELECT   USERS_DICT.CODE,   USERS_DICT.NAME,   IIF(USERS_DICT.ENABLE=1, 'Да', 'Нет') AS "
                                "ENAB,   TRIM(USERS_DICT.PASSWORD) AS PASS FROM USERS_DICT ORDER BY USERS_DICT.NAME"));
}

TDataSet* TMSAccessSecurityAdapter::GetAllRoles()
{
    return Query(opAllRoles, QStringLiteral("SELECT CODE, NAME FROM ROLES_DICT ORDER BY NAME"));
}

TDataSet* TMSAccessSecurityAdapter::GetAllMatchUsers()
{
    return Query(opAllMatchUsers, kMatchUsers);
}

TDataSet* TMSAccessSecurityAdapter::GetAllMatchMenuItems()
{
    return Query(opAllMatchMenuItems, kMatchMenuItems);
}

TDataSet* TMSAccessSecurityAdapter::GetAllMatchWindowButtons()
{
    return Query(opAllMatchWindowButtons, kMatchWindowButtons);
}

// ---- store and connection ----

bool TMSAccessSecurityAdapter::GetEnabled()
{
    try {
        return QFileInfo(RolesFile()).isFile();
    } catch (const EKvException&) {
        return false; // a path this workstation does not map
    }
}

void TMSAccessSecurityAdapter::Connect(bool AWriteMode)
{
    EnsureConnectionString();
    FConnection->Open();
    // A read connection refuses every change.
    FConnection->Execute(AWriteMode ? QStringLiteral("PRAGMA query_only = 0") : QStringLiteral("PRAGMA query_only = 1"));
}

void TMSAccessSecurityAdapter::Disconnect()
{
    for (TADOQuery* q : std::as_const(FQueries))
        if (q->Active())
            q->Close();
    if (FConnection->InTransaction())
        FConnection->RollbackTrans();
    FConnection->Close();
}

void TMSAccessSecurityAdapter::StartTransaction()
{
    if (!FConnection->InTransaction())
        FConnection->BeginTrans();
}

void TMSAccessSecurityAdapter::Commit()
{
    if (FConnection->InTransaction())
        FConnection->CommitTrans();
}

void TMSAccessSecurityAdapter::Rollback()
{
    if (FConnection->InTransaction())
        FConnection->RollbackTrans();
}

bool TMSAccessSecurityAdapter::AuthUser(const QString& AUser, const QString& APassword)
{
    EnsureConnectionString();
    TADOQuery q;
    q.SetConnection(FConnection);
    // A name that more than one account has, letter case aside, is none of them.
    q.SetSQL(QStringLiteral("SELECT NAME FROM USERS_DICT"));
    q.Open();
    CheckSingleAccount(&q, AUser);
    q.Close();
    q.SetSQL(QStringLiteral("SELECT PASSWORD FROM USERS_DICT WHERE NAME = :USER_NAME AND ENABLE = 1"));
    q.ParamByName(QStringLiteral("USER_NAME")).SetAsString(AUser);
    q.Open();
    if (q.Eof())
        throw EKvException(UserNotFoundText(AUser));
    const QString stored = q.FieldByName(QStringLiteral("PASSWORD"))->AsString();
    q.Close();
    return StoredPasswordMatches(stored, APassword);
}

void TMSAccessSecurityAdapter::CheckName(const QString& ATable, const QString& AWhat, const QString& AName, int AExceptCode)
{
    // Compared here, by the rule of every store: the store's own keys hold this too, but their
    // refusal would name no one.
    EnsureConnectionString();
    TADOQuery q;
    q.SetConnection(FConnection);
    q.SetSQL(QStringLiteral("SELECT CODE, NAME FROM %1").arg(ATable));
    q.Open();
    CheckNameFree(&q, AWhat, AName, AExceptCode);
    q.Close();
}

// ---- users ----

TDataSet* TMSAccessSecurityAdapter::GetUserById(int ACodeUser)
{
    return OpenList(opUserById, QStringLiteral("SELECT CODE, NAME, ENABLE, PASSWORD FROM USERS_DICT WHERE CODE = :CODE_USER"),
                    {{"CODE_USER", ACodeUser}});
}

TDataSet* TMSAccessSecurityAdapter::GetUserByName(const QString& AUserName)
{
    return OpenList(opUserByName, QStringLiteral("SELECT CODE, NAME, ENABLE, PASSWORD FROM USERS_DICT WHERE NAME = :USER_NAME"),
                    {{"USER_NAME", AUserName}});
}

int TMSAccessSecurityAdapter::AddUser(const QString& AUserName, bool AEnable, const QString& APassword)
{
    CheckName(QStringLiteral("USERS_DICT"), QStringLiteral("Пользователь"), AUserName);
    Exec(opAddUser, QStringLiteral("INSERT INTO USERS_DICT (NAME, ENABLE, [PASSWORD]) VALUES (:NAME, :ENABLE, :PASSWORD)"),
         {{"NAME", AUserName}, {"ENABLE", AEnable ? 1 : 0}, {"PASSWORD", PasswordForStore(APassword)}});
    return FirstCode(GetUserByName(AUserName));
}

void TMSAccessSecurityAdapter::RenameUser(int ACodeUser, const QString& ANewUserName)
{
    CheckName(QStringLiteral("USERS_DICT"), QStringLiteral("Пользователь"), ANewUserName, ACodeUser);
    Exec(opRenameUser, QStringLiteral("UPDATE USERS_DICT SET NAME = :USER_NAME WHERE CODE = :CODE_USER"),
         {{"CODE_USER", ACodeUser}, {"USER_NAME", ANewUserName}});
}

void TMSAccessSecurityAdapter::SetEnableUser(int ACodeUser, bool AEnable)
{
    Exec(opSetEnableUser, QStringLiteral("UPDATE USERS_DICT SET ENABLE = :ENABLE WHERE CODE = :CODE_USER"),
         {{"CODE_USER", ACodeUser}, {"ENABLE", AEnable ? 1 : 0}});
}

void TMSAccessSecurityAdapter::ChangeUserPassword(int ACodeUser, const QString& ANewPassword)
{
    Exec(opChangeUserPassword, QStringLiteral("UPDATE USERS_DICT SET [PASSWORD] = :PASSWORD WHERE CODE = :CODE_USER"),
         {{"CODE_USER", ACodeUser}, {"PASSWORD", PasswordForStore(ANewPassword)}});
}

void TMSAccessSecurityAdapter::DeleteUser(int ACodeUser)
{
    Exec(opDeleteUser, QStringLiteral("DELETE FROM USERS_DICT WHERE CODE = :CODE_USER"), {{"CODE_USER", ACodeUser}});
}

// ---- roles ----

TDataSet* TMSAccessSecurityAdapter::GetUsersForRole(int ARoleId)
{
    TADOQuery* q = OpenList(opUsersForRole,
                            QStringLiteral("SELECT   USERS_DICT.CODE,   USERS_DICT.NAME  FROM MATCH_USERS   INNER JOIN "
                                           "USERS_DICT ON USERS_DICT.CODE = MATCH_USERS.CODE_USERS_DICT WHERE "
                                           "MATCH_USERS.CODE_ROLES_DICT = :CODE_ROLE ORDER BY USERS_DICT.NAME"),
                            {{"CODE_ROLE", ARoleId}});
    KvSecurityCodeNameLabels(q);
    return q;
}

TDataSet* TMSAccessSecurityAdapter::GetRolesForUser(int AUserId)
{
    TADOQuery* q = OpenList(opRolesForUser,
                            QStringLiteral("SELECT   ROLES_DICT.CODE,   ROLES_DICT.NAME,   MATCH_USERS.ENABLE FROM "
                                           "ROLES_DICT   INNER JOIN MATCH_USERS ON ROLES_DICT.CODE = "
                                           "MATCH_USERS.CODE_ROLES_DICT WHERE MATCH_USERS.CODE_USERS_DICT = :CODE_USER "
                                           "ORDER BY ROLES_DICT.NAME"),
                            {{"CODE_USER", AUserId}});
    KvSecurityCodeNameLabels(q);
    TField* enable = q->FieldByName(QStringLiteral("ENABLE"));
    enable->SetDisplayLabel(QStringLiteral("Вкл./Выкл."));
    enable->SetVisible(false);
    return q;
}

TDataSet* TMSAccessSecurityAdapter::GetRolesAvailable(int AUserId)
{
    return OpenList(opRolesAvailable,
                    QStringLiteral("SELECT DISTINCT MATCH_USERS.CODE_ROLES_DICT, ROLES_DICT.NAME FROM MATCH_USERS   "
                                   "INNER JOIN ROLES_DICT ON (MATCH_USERS.CODE_ROLES_DICT = ROLES_DICT.CODE) WHERE "
                                   "MATCH_USERS.ENABLE = 1   AND MATCH_USERS.CODE_USERS_DICT = :USER_ID "),
                    {{"USER_ID", AUserId}});
}

TDataSet* TMSAccessSecurityAdapter::GetRoleById(int ACodeRole)
{
    return OpenList(opRoleById, QStringLiteral("SELECT CODE, NAME FROM ROLES_DICT WHERE CODE = :CODE_ROLE"),
                    {{"CODE_ROLE", ACodeRole}});
}

TDataSet* TMSAccessSecurityAdapter::GetRoleByName(const QString& ARoleName)
{
    return OpenList(opRoleByName, QStringLiteral("SELECT CODE, NAME FROM ROLES_DICT WHERE NAME = :ROLE_NAME"),
                    {{"ROLE_NAME", ARoleName}});
}

int TMSAccessSecurityAdapter::AddRole(const QString& ARoleName)
{
    CheckName(QStringLiteral("ROLES_DICT"), QStringLiteral("Роль"), ARoleName);
    Exec(opAddRole, QStringLiteral("INSERT INTO ROLES_DICT (NAME) VALUES (:NAME)"), {{"NAME", ARoleName}});
    return FirstCode(GetRoleByName(ARoleName));
}

void TMSAccessSecurityAdapter::RenameRole(int ACodeRole, const QString& ANewRoleName)
{
    CheckName(QStringLiteral("ROLES_DICT"), QStringLiteral("Роль"), ANewRoleName, ACodeRole);
    Exec(opRenameRole, QStringLiteral("UPDATE ROLES_DICT SET NAME = :ROLE_NAME WHERE CODE = :CODE_ROLE"),
         {{"CODE_ROLE", ACodeRole}, {"ROLE_NAME", ANewRoleName}});
}

void TMSAccessSecurityAdapter::DeleteRole(int ACodeRole)
{
    Exec(opDeleteRole, QStringLiteral("DELETE FROM ROLES_DICT WHERE CODE = :CODE_ROLE"), {{"CODE_ROLE", ACodeRole}});
}

// ---- roles of users ----

bool TMSAccessSecurityAdapter::IsEnableRoleForUser(int ACodeUser, int ACodeRole)
{
    return MaxEnableIsOne(opIsEnableRoleForUser,
                          QStringLiteral("SELECT MAX(ENABLE) AS ENABLE FROM MATCH_USERS WHERE CODE_USERS_DICT = "
                                         ":CODE_USER   AND CODE_ROLES_DICT = :CODE_ROLE"),
                          {{"CODE_ROLE", ACodeRole}, {"CODE_USER", ACodeUser}});
}

void TMSAccessSecurityAdapter::GrantRoleToUser(int ACodeRole, int ACodeUser)
{
    Exec(opGrantRoleToUser,
         QStringLiteral("INSERT INTO MATCH_USERS (CODE_USERS_DICT, CODE_ROLES_DICT, ENABLE) VALUES (:CODE_USER, "
                        ":CODE_ROLE, 1)"),
         {{"CODE_USER", ACodeUser}, {"CODE_ROLE", ACodeRole}});
}

void TMSAccessSecurityAdapter::GrantRoleToUserByNames(const QString& ARoleName, const QString& AUserName)
{
    Q_UNUSED(ARoleName);
    Q_UNUSED(AUserName);
    throw EKvException(QStringLiteral("Не реализовано"));
}

void TMSAccessSecurityAdapter::RevokeRoleFromUser(int ACodeRole, int ACodeUser)
{
    Exec(opRevokeRoleFromUser,
         QStringLiteral("DELETE FROM MATCH_USERS WHERE CODE_USERS_DICT = :CODE_USER   AND CODE_ROLES_DICT = :CODE_ROLE"),
         {{"CODE_USER", ACodeUser}, {"CODE_ROLE", ACodeRole}});
}

void TMSAccessSecurityAdapter::GrantAllRolesToUser(int ACodeUser)
{
    RevokeAllRolesFromUser(ACodeUser);
    Exec(opGrantAllRolesToUser,
         QStringLiteral("INSERT INTO MATCH_USERS (CODE_USERS_DICT, CODE_ROLES_DICT, ENABLE) SELECT :CODE_USER AS "
                        "CODE_USER, ROLES_DICT.CODE AS CODE_ROLE, 1 AS ENABLE FROM ROLES_DICT"),
         {{"CODE_USER", ACodeUser}});
}

void TMSAccessSecurityAdapter::RevokeAllRolesFromUser(int ACodeUser)
{
    Exec(opRevokeAllRolesFromUser, QStringLiteral("DELETE FROM MATCH_USERS WHERE CODE_USERS_DICT = :CODE_USER"),
         {{"CODE_USER", ACodeUser}});
}

void TMSAccessSecurityAdapter::RevokeRoleFromAllUsers(int ACodeRole)
{
    Exec(opRevokeRoleFromAllUsers, QStringLiteral("DELETE FROM MATCH_USERS WHERE CODE_ROLES_DICT = :CODE_ROLE"),
         {{"CODE_ROLE", ACodeRole}});
}

// ---- windows and buttons of roles ----

void TMSAccessSecurityAdapter::GrantWindowUsageToRole(int AWindowId, int ACodeRole)
{
    RevokeWindowUsageFromRole(AWindowId, ACodeRole);
    Exec(opGrantWindow,
         QStringLiteral("INSERT INTO MATCH_ITEMS (CODE_ROLES_DICT, ITEM_CODE, ENABLE) VALUES (:CODE_ROLE, :ITEM_CODE, 1)"),
         {{"CODE_ROLE", ACodeRole}, {"ITEM_CODE", AWindowId}});
}

void TMSAccessSecurityAdapter::RevokeWindowUsageFromRole(int AWindowId, int ACodeRole)
{
    Exec(opRevokeWindow,
         QStringLiteral("DELETE FROM MATCH_ITEMS WHERE CODE_ROLES_DICT = :CODE_ROLE AND ITEM_CODE = :ITEM_CODE"),
         {{"CODE_ROLE", ACodeRole}, {"ITEM_CODE", AWindowId}});
}

void TMSAccessSecurityAdapter::RevokeAllWindowsUsageForRole(int ACodeRole)
{
    Exec(opRevokeAllWindows, QStringLiteral("DELETE FROM MATCH_ITEMS WHERE CODE_ROLES_DICT = :CODE_ROLE"),
         {{"CODE_ROLE", ACodeRole}});
}

void TMSAccessSecurityAdapter::GrantButtonUsageToRole(int AWindowId, int AButtonId, int ACodeRole)
{
    RevokeButtonUsageFromRole(AWindowId, AButtonId, ACodeRole);
    Exec(opGrantButton,
         QStringLiteral("INSERT INTO MATCH_BUTTONS (CODE_ROLES_DICT, ITEM_CODE, BUTTON_CODE, ENABLE) VALUES (:CODE_ROLE, "
                        ":ITEM_CODE, :BUTTON_CODE, 1)"),
         {{"CODE_ROLE", ACodeRole}, {"ITEM_CODE", AWindowId}, {"BUTTON_CODE", AButtonId}});
}

void TMSAccessSecurityAdapter::RevokeButtonUsageFromRole(int AWindowId, int AButtonId, int ACodeRole)
{
    Exec(opRevokeButton,
         QStringLiteral("DELETE FROM MATCH_BUTTONS WHERE CODE_ROLES_DICT = :CODE_ROLE AND ITEM_CODE = :ITEM_CODE AND "
                        "BUTTON_CODE = :BUTTON_CODE"),
         {{"CODE_ROLE", ACodeRole}, {"ITEM_CODE", AWindowId}, {"BUTTON_CODE", AButtonId}});
}

void TMSAccessSecurityAdapter::RevokeAllButtonsUsageForRole(int ACodeRole)
{
    Exec(opRevokeAllButtons, QStringLiteral("DELETE FROM MATCH_BUTTONS WHERE CODE_ROLES_DICT = :CODE_ROLE"),
         {{"CODE_ROLE", ACodeRole}});
}

// ---- copies ----

void TMSAccessSecurityAdapter::CopyRolesForUser(int ACodeSourceUser, int ACodeDestUser, bool ADestRolesClear)
{
    if (ADestRolesClear)
        RevokeAllRolesFromUser(ACodeDestUser);
    Exec(opCopyRoles,
         QStringLiteral("INSERT INTO MATCH_USERS (CODE_USERS_DICT, CODE_ROLES_DICT, ENABLE) SELECT :CODE_DEST_USER, "
                        "MU.CODE_ROLES_DICT, MU.ENABLE FROM MATCH_USERS MU WHERE MU.CODE_USERS_DICT = :CODE_SOURCE_USER"),
         {{"CODE_SOURCE_USER", ACodeSourceUser}, {"CODE_DEST_USER", ACodeDestUser}});
}

void TMSAccessSecurityAdapter::CopyWindowsForRole(int ACodeSourceRole, int ACodeDestRole, bool ADestWindowsClear)
{
    if (ADestWindowsClear)
        RevokeAllWindowsUsageForRole(ACodeDestRole);
    Exec(opCopyWindows,
         QStringLiteral("INSERT INTO MATCH_ITEMS (CODE_ROLES_DICT, ITEM_CODE, ENABLE) SELECT :CODE_DEST_ROLE, "
                        "MI.ITEM_CODE, MI.ENABLE FROM MATCH_ITEMS MI WHERE MI.CODE_ROLES_DICT = :CODE_SOURCE_ROLE"),
         {{"CODE_SOURCE_ROLE", ACodeSourceRole}, {"CODE_DEST_ROLE", ACodeDestRole}});
}

void TMSAccessSecurityAdapter::CopyButtonsForRole(int ACodeSourceRole, int ACodeDestRole, bool ADestButtonsClear)
{
    if (ADestButtonsClear)
        RevokeAllButtonsUsageForRole(ACodeDestRole);
    Exec(opCopyButtons,
         QStringLiteral("INSERT INTO MATCH_BUTTONS (CODE_ROLES_DICT, ITEM_CODE, BUTTON_CODE, ENABLE) SELECT "
                        ":CODE_DEST_ROLE, MB.ITEM_CODE, MB.BUTTON_CODE, MB.ENABLE FROM MATCH_BUTTONS MB WHERE "
                        "MB.CODE_ROLES_DICT = :CODE_SOURCE_ROLE"),
         {{"CODE_SOURCE_ROLE", ACodeSourceRole}, {"CODE_DEST_ROLE", ACodeDestRole}});
}

// ---- what is granted ----

TDataSet* TMSAccessSecurityAdapter::GetMenuItems(int AUserId)
{
    return OpenList(opMenuItems,
                    QStringLiteral("SELECT DISTINCT MATCH_ITEMS.ITEM_CODE FROM MATCH_USERS   INNER JOIN MATCH_ITEMS ON "
                                   "(MATCH_ITEMS.CODE_ROLES_DICT = MATCH_USERS.CODE_ROLES_DICT) WHERE MATCH_ITEMS.ENABLE "
                                   "= 1 AND MATCH_USERS.ENABLE = 1   AND MATCH_USERS.CODE_USERS_DICT = :USER_ID "),
                    {{"USER_ID", AUserId}});
}

TDataSet* TMSAccessSecurityAdapter::GetMenuItemsForRole(int ARoleId)
{
    return OpenList(opMenuItemsForRole,
                    QStringLiteral("SELECT DISTINCT MATCH_ITEMS.ITEM_CODE FROM MATCH_ITEMS WHERE MATCH_ITEMS.ENABLE = 1 "
                                   "AND MATCH_ITEMS.CODE_ROLES_DICT = :CODE_ROLE"),
                    {{"CODE_ROLE", ARoleId}});
}

bool TMSAccessSecurityAdapter::IsMenuItemEnableForRole(int ACodeItem, int ACodeRole)
{
    return MaxEnableIsOne(opIsMenuItemEnableForRole,
                          QStringLiteral("SELECT MAX(ENABLE) AS ENABLE FROM MATCH_ITEMS WHERE CODE_ROLES_DICT = "
                                         ":CODE_ROLE AND ITEM_CODE = :ITEM_CODE"),
                          {{"CODE_ROLE", ACodeRole}, {"ITEM_CODE", ACodeItem}});
}

TDataSet* TMSAccessSecurityAdapter::GetMatchMenuItems()
{
    TADOQuery* q = Query(opMatchMenuItems, QStringLiteral("SELECT DISTINCT ITEM_CODE FROM MATCH_ITEMS"));
    if (q->Active())
        q->Close();
    q->Open();
    return q;
}

TDataSet* TMSAccessSecurityAdapter::GetButtons(int AUserId, int ACode_Item)
{
    return OpenList(opButtons,
                    QStringLiteral("SELECT DISTINCT MATCH_BUTTONS.BUTTON_CODE AS CODE FROM MATCH_USERS   INNER JOIN "
                                   "MATCH_BUTTONS ON (MATCH_BUTTONS.CODE_ROLES_DICT = MATCH_USERS.CODE_ROLES_DICT) WHERE "
                                   "MATCH_BUTTONS.ENABLE = 1 AND MATCH_USERS.ENABLE = 1   AND MATCH_BUTTONS.ITEM_CODE = "
                                   ":ITEM_CODE   AND MATCH_USERS.CODE_USERS_DICT = :USER_ID"),
                    {{"USER_ID", AUserId}, {"ITEM_CODE", ACode_Item}});
}

TDataSet* TMSAccessSecurityAdapter::GetMatchButtonsForUser(int AUserId)
{
    return OpenList(opMatchButtonsForUser,
                    QStringLiteral("SELECT DISTINCT MB.ITEM_CODE, MB.BUTTON_CODE, MB.ENABLE FROM MATCH_USERS MU   INNER "
                                   "JOIN MATCH_BUTTONS MB ON MB.CODE_ROLES_DICT = MU.CODE_ROLES_DICT WHERE MB.ENABLE = 1 "
                                   "AND MU.ENABLE = 1   AND MU.CODE_USERS_DICT = :USER_ID"),
                    {{"USER_ID", AUserId}});
}

TDataSet* TMSAccessSecurityAdapter::GetButtonsForRole(int ARoleId, int ACode_Item)
{
    return OpenList(opButtonsForRole,
                    QStringLiteral("SELECT DISTINCT MATCH_BUTTONS.BUTTON_CODE FROM MATCH_BUTTONS WHERE "
                                   "MATCH_BUTTONS.ENABLE = 1   AND MATCH_BUTTONS.ITEM_CODE = :ITEM_CODE   AND "
                                   "MATCH_BUTTONS.CODE_ROLES_DICT = :CODE_ROLE"),
                    {{"CODE_ROLE", ARoleId}, {"ITEM_CODE", ACode_Item}});
}

TDataSet* TMSAccessSecurityAdapter::GetMatchButtonsForWindow(int ACode_Item)
{
    return OpenList(opMatchButtonsForWindow,
                    QStringLiteral("SELECT DISTINCT BUTTON_CODE FROM MATCH_BUTTONS WHERE ITEM_CODE = :ITEM_CODE"),
                    {{"ITEM_CODE", ACode_Item}});
}

TDataSet* TMSAccessSecurityAdapter::GetRolesForWindow(int AWindowId)
{
    return OpenList(opRolesForWindow,
                    QStringLiteral("SELECT DISTINCT ROLES_DICT.NAME AS NAME FROM MATCH_ITEMS   INNER JOIN ROLES_DICT ON "
                                   "(MATCH_ITEMS.CODE_ROLES_DICT = ROLES_DICT.CODE) WHERE MATCH_ITEMS.ENABLE = 1 AND "
                                   "MATCH_ITEMS.ITEM_CODE = :ITEM_CODE ORDER BY ROLES_DICT.NAME"),
                    {{"ITEM_CODE", AWindowId}});
}

// ---- one window or button for all roles ----

void TMSAccessSecurityAdapter::RevokeUsageWindowFromAllRoles(int AWindowId)
{
    Exec(opRevokeWindowFromAll, QStringLiteral("DELETE FROM MATCH_ITEMS WHERE ITEM_CODE = :ITEM_CODE AND ENABLE = 1"),
         {{"ITEM_CODE", AWindowId}});
}

void TMSAccessSecurityAdapter::RevokeUsageAllButtonsByWindowFromAllRoles(int AWindowId)
{
    Exec(opRevokeWindowButtonsFromAll, QStringLiteral("DELETE FROM MATCH_BUTTONS WHERE ITEM_CODE = :ITEM_CODE"),
         {{"ITEM_CODE", AWindowId}});
}

void TMSAccessSecurityAdapter::RevokeNonWindowButtonsFromAllRoles(int AWindowId)
{
    Exec(opRevokeNonWindowButtons,
         QStringLiteral("DELETE FROM MATCH_BUTTONS WHERE ITEM_CODE = :ITEM_CODE   AND NOT EXISTS (SELECT * FROM "
                        "MATCH_ITEMS WHERE MATCH_BUTTONS.ITEM_CODE = MATCH_ITEMS.ITEM_CODE) "),
         {{"ITEM_CODE", AWindowId}});
}

void TMSAccessSecurityAdapter::GrantWindowUsageToRoleByName(int AWindowId, const QString& ARoleName)
{
    Exec(opGrantWindowByName,
         QStringLiteral("INSERT INTO MATCH_ITEMS (CODE_ROLES_DICT, ITEM_CODE, ENABLE) SELECT CODE, :ITEM_CODE, 1 FROM "
                        "ROLES_DICT WHERE NAME = :ROLE_NAME"),
         {{"ITEM_CODE", AWindowId}, {"ROLE_NAME", ARoleName}});
}

TDataSet* TMSAccessSecurityAdapter::GetRolesForButton(int AWindowId, int AButtonId)
{
    return OpenList(opRolesForButton,
                    QStringLiteral("SELECT DISTINCT MATCH_BUTTONS.CODE_ROLES_DICT, ROLES_DICT.NAME AS NAME FROM "
                                   "MATCH_BUTTONS   INNER JOIN ROLES_DICT ON (ROLES_DICT.CODE = "
                                   "MATCH_BUTTONS.CODE_ROLES_DICT) WHERE MATCH_BUTTONS.ENABLE = 1   AND "
                                   "MATCH_BUTTONS.ITEM_CODE = :ITEM_CODE   AND MATCH_BUTTONS.BUTTON_CODE = :BUTTON_CODE "
                                   "ORDER BY ROLES_DICT.NAME"),
                    {{"ITEM_CODE", AWindowId}, {"BUTTON_CODE", AButtonId}});
}

void TMSAccessSecurityAdapter::RevokeUsageButtonFromAllRoles(int AWindowId, int AButtonId)
{
    Exec(opRevokeButtonFromAll,
         QStringLiteral("DELETE FROM MATCH_BUTTONS WHERE ITEM_CODE = :ITEM_CODE AND BUTTON_CODE = :BUTTON_CODE AND ENABLE = 1"),
         {{"ITEM_CODE", AWindowId}, {"BUTTON_CODE", AButtonId}});
}

void TMSAccessSecurityAdapter::GrantButtonUsageToRoleByName(int AWindowId, int AButtonId, const QString& ARoleName)
{
    Exec(opGrantButtonByName,
         QStringLiteral("INSERT INTO MATCH_BUTTONS (CODE_ROLES_DICT, ITEM_CODE, BUTTON_CODE, ENABLE) SELECT CODE, "
                        ":ITEM_CODE, :BUTTON_CODE, 1 FROM ROLES_DICT WHERE NAME = :ROLE_NAME"),
         {{"ITEM_CODE", AWindowId}, {"BUTTON_CODE", AButtonId}, {"ROLE_NAME", ARoleName}});
}

void TMSAccessSecurityAdapter::EmptyRoles(const QString& AFilePath)
{
    const QString file = AFilePath.isEmpty() ? RolesFile() : KvResolvePath(AFilePath);
    if (!QFileInfo(file).isFile())
        return;
    TADOConnection connection;
    connection.SetConnectionString(RolesConnectionString(file));
    connection.Open();
    {
        TTransactionGuard transaction(connection);
        for (const QString& sql : kEmptyStatements)
            connection.Execute(sql);
        transaction.Commit();
    }
    connection.Close();
}
