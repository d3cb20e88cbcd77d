#include "rurad/RuradSecurity.h"

#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityAdapter.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/sql/TransactionCalls.h"

#include <functional>
#include <memory>

bool ChangeAdminPassword(TKvUlvoSecurity* ASecurity, const QString& AOldPassword, const QString& ANewPassword)
{
    if (!ASecurity->CompareAdminPassword(AOldPassword))
        return false;
    TKvUlvoSecurity::SetAdminPassword(ASecurity->RemotePath(), ANewPassword);
    return true;
}

void CreateNewPassword(const QString& AFolder, const QString& APassword)
{
    TKvUlvoSecurity::SetAdminPassword(AFolder, APassword);
}

void EmptyRoles(TKvUlvoSecurity* ASecurity, const QString& APath)
{
    if (TKvUlvoSecurityAdapter* adapter = ASecurity->SecurityAdapter())
        adapter->EmptyRoles(APath);
}

namespace {

// Opens the source list, calls ARow for each row in the source's order and closes the list, also
// when a row fails.
void ForEachRow(TDataSet* AList, const std::function<void(TDataSet*)>& ARow)
{
    AList->Open();
    try {
        for (AList->First(); !AList->Eof(); AList->Next())
            ARow(AList);
    } catch (...) {
        AList->Close();
        throw;
    }
    AList->Close();
}

QString Text(TDataSet* ADataSet, const char* AName)
{
    return ADataSet->FieldByName(QLatin1String(AName))->AsString();
}

int Number(TDataSet* ADataSet, const char* AName)
{
    return ADataSet->FieldByName(QLatin1String(AName))->AsInteger();
}

} // namespace

void CopyUsersFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource)
{
    ForEachRow(ASource->GetAllUsers(), [ATarget](TDataSet* d) {
        ATarget->AddUser(Text(d, "NAME"), Number(d, "ENABLE") == 1, Text(d, "PASSWORD"));
    });
}

void CopyRolesFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource)
{
    ForEachRow(ASource->GetAllRoles(), [ATarget](TDataSet* d) { ATarget->AddRole(Text(d, "NAME")); });
}

// A grant that "roles.mdb" holds switched off (ENABLE 0) gives no right there. The Firebird store
// has no such switch: every row of it grants, so a switched-off grant is left behind rather than
// copied into a right the administrator had withdrawn. The source's own answers tell which grants
// are on.
void CopyMatchUsersFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource)
{
    ForEachRow(ASource->GetAllMatchUsers(), [ATarget, ASource](TDataSet* d) {
        if (ASource->IsEnableRoleForUser(Number(d, "CODE_USERS_DICT"), Number(d, "CODE_ROLES_DICT")))
            ATarget->GrantRoleToUserByNames(Text(d, "ROLE_NAME"), Text(d, "USER_NAME"));
    });
}

void CopyGrantsUsageWindowsFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource)
{
    ForEachRow(ASource->GetAllMatchMenuItems(), [ATarget, ASource](TDataSet* d) {
        if (ASource->IsMenuItemEnableForRole(Number(d, "ITEM_CODE"), Number(d, "CODE_ROLES_DICT")))
            ATarget->GrantWindowUsageToRoleByName(Number(d, "ITEM_CODE"), Text(d, "ROLE_NAME"));
    });
}

void CopyGrantsUsageButtonsFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource)
{
    ForEachRow(ASource->GetAllMatchWindowButtons(), [ATarget, ASource](TDataSet* d) {
        const int role = Number(d, "CODE_ROLES_DICT");
        const int window = Number(d, "ITEM_CODE");
        const int button = Number(d, "BUTTON_CODE");
        // The buttons of the window that the role holds switched on.
        bool on = false;
        TDataSet* granted = ASource->GetButtonsForRole(role, window);
        for (granted->First(); !on && !granted->Eof(); granted->Next())
            on = granted->Fields(0)->AsInteger() == button;
        granted->Close();
        if (on)
            ATarget->GrantButtonUsageToRoleByName(window, button, Text(d, "ROLE_NAME"));
    });
}

void CopyDatabaseFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource, bool AReplace)
{
    ATarget->Connect(true);
    try {
        TTransactionCalls calls([ATarget] { ATarget->StartTransaction(); }, [ATarget] { ATarget->Commit(); },
                                [ATarget] { ATarget->Rollback(); });
        TTransactionGuard transaction(calls);
        if (AReplace)
            ATarget->EmptyRoles(QString());
        CopyUsersFromOtherSecurity(ATarget, ASource);
        CopyRolesFromOtherSecurity(ATarget, ASource);
        CopyMatchUsersFromOtherSecurity(ATarget, ASource);
        CopyGrantsUsageWindowsFromOtherSecurity(ATarget, ASource);
        CopyGrantsUsageButtonsFromOtherSecurity(ATarget, ASource);
        transaction.Commit();
    } catch (...) {
        ATarget->Disconnect();
        throw;
    }
    ATarget->Disconnect();
}

void MigrationFromMSAccess(TKvUlvoSecurity* ASecurity)
{
    switch (ASecurity->SecurityType()) {
    case estNone:
        throw EKvException(QStringLiteral("Миграция не поддерживается для плагина None"));
    case estMSAccess:
        throw EKvException(QStringLiteral("Миграция не поддерживается для плагина MSAccess"));
    case estFirebird:
        break;
    }
    auto source = std::make_unique<TMSAccessSecurityAdapter>();
    source->SetConnectionAlias(ASecurity->ConnectionAlias());
    source->SetRemotePath(ASecurity->RemotePath());
    source->SetDatabasePassword(ASecurity->RolesDbPassword());
    source->Prepare();
    if (!source->Enabled())
        throw EKvException(QStringLiteral("Миграция не возможна. Файл roles.mdb не найден."));
    if (ASecurity->ConnectionAlias().isEmpty())
        throw EKvException(QStringLiteral("Миграция не возможна. Не выбран псевдоним новой базы данных безопасности."));
    try {
        source->Connect(false);
        try {
            // The emptying and the copy share one transaction of the target: a copy that fails
            // leaves the store as it was, and its users can still log in.
            CopyDatabaseFromOtherSecurity(ASecurity->SecurityAdapter(), source.get(), true);
        } catch (...) {
            source->Disconnect();
            throw;
        }
        source->Disconnect();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The user reads what failed in the program's words; the server's own words (often
        // English) follow under the details.
        const EKvException cause = EKvException::CreateFromException(e);
        throw EMigrationFailed(QStringLiteral("Миграция не выполнена: учётные данные в %1 остались прежними.")
                                   .arg(ASecurity->ConnectionAlias()),
                               QStringList{cause.Message()} + cause.InfoContext());
    }
}
