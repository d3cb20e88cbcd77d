#include "Common/UlvoSecurity.h"

#include "Common/UlvoSecurityAdapter.h"
#include "Common/UlvoSecurityFirebird.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvPasswordHash.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/sql/TransactionCalls.h"
#include "framework/platform/Paths.h"
#include "framework/text/Cp1251.h"

#include <QHash>
#include <functional>

namespace {

const QString kAdminSection = QStringLiteral("ZENTREL_ADMIN_SECSION");
const QString kAdminKey = QStringLiteral("ZENTREL_ADMIN_PASSWORD");
const QString kNoneUser = QStringLiteral("пользователь");

QHash<int, TKvSecurityAdapterFactory>& Factories()
{
    static QHash<int, TKvSecurityAdapterFactory> factories{
        {estMSAccess, [](QObject* owner) -> TKvUlvoSecurityAdapter* { return new TMSAccessSecurityAdapter(owner); }},
        {estFirebird, [](QObject* owner) -> TKvUlvoSecurityAdapter* { return new TFirebirdSecurityAdapter(owner); }},
    };
    return factories;
}

// Connect on creation, disconnect in all cases on scope exit.
class TAdapterConnection {
public:
    TAdapterConnection(TKvUlvoSecurityAdapter* a, bool write) : FAdapter(a) { FAdapter->Connect(write); }
    ~TAdapterConnection()
    {
        try {
            FAdapter->Disconnect();
        } catch (...) {
            qCWarning(lcKvCommon).noquote() << "Roles store not disconnected cleanly:" << CurrentExceptionMessage();
        }
    }
    TAdapterConnection(const TAdapterConnection&) = delete;
    TAdapterConnection& operator=(const TAdapterConnection&) = delete;

private:
    TKvUlvoSecurityAdapter* FAdapter;
};

// A name or password that code page 1251 cannot hold is refused before it reaches a store.
void CheckCp1251(const QString& text, const QString& what) { KvCheckSecurityText(text, what); }

int CodeOf(const QString& id)
{
    bool ok = false;
    const int code = id.toInt(&ok);
    return ok ? code : -1;
}

// AChange on a writing connection of the store, in one transaction: committed, or rolled back and
// raised again.
void InWriteTransaction(TKvUlvoSecurityAdapter* AAdapter, const std::function<void()>& AChange)
{
    TAdapterConnection connection(AAdapter, true);
    TTransactionCalls calls([AAdapter] { AAdapter->StartTransaction(); }, [AAdapter] { AAdapter->Commit(); },
                            [AAdapter] { AAdapter->Rollback(); });
    TTransactionGuard transaction(calls);
    AChange();
    transaction.Commit();
}

// CODE and NAME of every row of an unopened store list; the list is opened and closed.
void ReadCodesAndNames(TDataSet* AList, QStringList& ACodes, QStringList& ANames)
{
    AList->Open();
    for (AList->First(); !AList->Eof(); AList->Next()) {
        ACodes << AList->FieldByName(QStringLiteral("CODE"))->AsString();
        ANames << AList->FieldByName(QStringLiteral("NAME"))->AsString();
    }
    AList->Close();
}

} // namespace

const QStringList& ULVO_SEQURITY_PLUGINS()
{
    static const QStringList names{QStringLiteral("MSAccess"), QStringLiteral("Firebird"), QStringLiteral("None")};
    return names;
}

TKvUlvoSecurity::TKvUlvoSecurity(QObject* owner)
    : TComponent(owner)
    , FRolesDbPassword(KvDefaultRolesDbPassword)
{
}

TKvUlvoSecurity::~TKvUlvoSecurity()
{
    if (FOwnsAdapter)
        delete FAdapter;
}

void TKvUlvoSecurity::RegisterAdapterFactory(TKvUlvoSecurityType AType, TKvSecurityAdapterFactory AFactory)
{
    Factories().insert(AType, std::move(AFactory));
}

void TKvUlvoSecurity::SetSecurityType(TKvUlvoSecurityType value)
{
    if (FAdapter && value != FSecurityType)
        throw EKvException(QStringLiteral("Невозможно сменить плагин безопасности после его использования"));
    FSecurityType = value;
}

TKvUlvoSecurityAdapter* TKvUlvoSecurity::SecurityAdapter()
{
    if (FAdapter || FSecurityType == estNone)
        return FAdapter;
    const TKvSecurityAdapterFactory factory = Factories().value(FSecurityType);
    if (!factory)
        throw EKvException(QStringLiteral("Плагин безопасности %1 не подключен").arg(ULVO_SEQURITY_PLUGINS().value(FSecurityType)));
    std::unique_ptr<TKvUlvoSecurityAdapter> adapter(factory(nullptr));
    adapter->SetConnectionAlias(FConnectionAlias);
    adapter->SetRemotePath(FRemotePath);
    if (auto* access = qobject_cast<TMSAccessSecurityAdapter*>(adapter.get()))
        access->SetDatabasePassword(FRolesDbPassword);
    adapter->Prepare();
    FAdapter = adapter.release();
    FAdapter->setParent(this);
    FOwnsAdapter = true;
    return FAdapter;
}

void TKvUlvoSecurity::SetSecurityAdapter(TKvUlvoSecurityAdapter* AAdapter)
{
    ResetSecurity();
    FAdapter = AAdapter;
    FOwnsAdapter = false;
}

void TKvUlvoSecurity::ResetSecurity()
{
    if (FOwnsAdapter)
        delete FAdapter;
    FAdapter = nullptr;
    FOwnsAdapter = false;
}

QString TKvUlvoSecurity::GetUserId(const QString& userName) const
{
    const int i = FUserList.indexOf(userName);
    return i < 0 ? QString() : FUserCodes.value(i);
}

QString TKvUlvoSecurity::GetRoleId(const QString& roleName) const
{
    const int i = FRolesList.indexOf(roleName);
    return i < 0 ? QString() : FRolesCodeList.value(i);
}

const TRoleRestraint* TKvUlvoSecurity::FindRestraint(int AWindowId) const
{
    for (const auto& r : FRolesRestraint)
        if (r->WindowID == AWindowId)
            return r.get();
    return nullptr;
}

bool TKvUlvoSecurity::IsWindowAllowed(int AWindowId) const
{
    return IsAdminUser() || FindRestraint(AWindowId);
}

bool TKvUlvoSecurity::IsButtonAllowed(int AWindowId, int AButtonId) const
{
    if (IsAdminUser())
        return true;
    const TRoleRestraint* r = FindRestraint(AWindowId);
    return r && r->Buttons().contains(QString::number(AButtonId));
}

void TKvUlvoSecurity::LoadRoles()
{
    if (FSecurityType == estNone) {
        FUserList = QStringList{kNoneUser};
        FUserCodes = QStringList{QStringLiteral("1")};
        FRolesList.clear();
        FRolesCodeList.clear();
        return;
    }
    TKvUlvoSecurityAdapter* adapter = SecurityAdapter();
    if (!adapter || !adapter->Enabled())
        return;
    TAdapterConnection connection(adapter, false);
    QStringList codes, names, roleCodes, roleNames;
    ReadCodesAndNames(adapter->GetActiveUsers(), codes, names);
    ReadCodesAndNames(adapter->GetAllRoles(), roleCodes, roleNames);
    FUserCodes = codes;
    FUserList = names;
    FRolesCodeList = roleCodes;
    FRolesList = roleNames;
}

void TKvUlvoSecurity::SetUser(const QString& AUser, const QString& APassword)
{
    FUserCaption = AUser;
    FUserPass = APassword;
    FUserId = GetUserId(AUser);
    FTriedUser.clear();
}

void TKvUlvoSecurity::ClearRoles()
{
    FRolesAvailable.clear();
    FRolesRestraint.clear();
}

void KvCheckSecurityText(const QString& AText, const QString& AWhat)
{
    qsizetype bad = -1;
    if (!TCp1251::CanEncode(AText, &bad))
        throw EKvException(QStringLiteral("%1 содержит символ «%2», которого нет в кодировке windows-1251")
                               .arg(AWhat, AText.mid(bad, 1)));
}

bool TKvUlvoSecurity::AuthUser(const QString& AUser, const QString& APassword)
{
    // The name goes into the workstation's file and the audit's day files, both in code page 1251,
    // whatever keeps the users; a password only where a store of users compares it (the
    // administrator's and a login without security are kept nowhere).
    CheckCp1251(AUser, QStringLiteral("Имя пользователя"));
    FTriedUser = AUser;
    if (AUser == KvAdminUserName) {
        if (KvTrim(APassword).isEmpty())
            throw EKvException(QStringLiteral("Пустой пароль администратора"));
        if (!CompareAdminPassword(APassword))
            throw EKvException(QStringLiteral("Неправильный пароль администратора"));
        ClearRoles();
        FAllowAdminMode = true;
        SetUser(AUser, APassword);
        return true;
    }
    if (FSecurityType == estNone) {
        ClearRoles();
        FAllowAdminMode = false;
        SetUser(AUser, APassword);
        return true;
    }
    CheckCp1251(APassword, QStringLiteral("Пароль"));
    TKvUlvoSecurityAdapter* adapter = SecurityAdapter();
    TAdapterConnection connection(adapter, false);
    if (!adapter->AuthUser(AUser, APassword))
        throw EKvException(QStringLiteral("Неправильно указан пароль"));
    RegisterRoles(CodeOf(GetUserId(AUser)));
    FAllowAdminMode = false;
    SetUser(AUser, APassword);
    return true;
}

bool TKvUlvoSecurity::CompareAdminPassword(const QString& APassword)
{
    QString stored;
    {
        TKvIniFile ini(KvResolvePath(FRemotePath + QStringLiteral("remote.ini")));
        stored = ini.ReadString(kAdminSection, kAdminKey, QString());
    }
    if (KvPasswordHash::IsHash(KvTrim(stored)))
        return KvPasswordHash::Verify(stored, APassword);
    // A password written before hashes: the scrambled form, compared without letter case.
    return KvUpperCase(KvEncoding::Decode(stored)) == KvUpperCase(APassword);
}

void TKvUlvoSecurity::SetAdminPassword(const QString& ARemotePath, const QString& APassword)
{
    TKvIniFile ini(KvResolvePath(ARemotePath + QStringLiteral("remote.ini")));
    // Blanks count, as in the scrambled form: only letter case does not matter.
    ini.WriteString(kAdminSection, kAdminKey, KvPasswordHash::HashCaseless(APassword));
    ini.UpdateFile();
}

void TKvUlvoSecurity::RegisterRoles(int AUserId)
{
    TKvUlvoSecurityAdapter* adapter = SecurityAdapter();
    if (!adapter) {
        ClearRoles();
        return;
    }
    // Read whole before they replace the present ones: a store that fails half-way leaves the
    // roles and restraints as they were.
    QStringList available;
    std::vector<std::unique_ptr<TRoleRestraint>> restraints;
    TDataSet* roles = nullptr;
    TDataSet* items = nullptr;
    TDataSet* buttons = nullptr;
    try {
        roles = adapter->GetRolesAvailable(AUserId);
        for (roles->First(); !roles->Eof(); roles->Next())
            available << roles->FieldByName(QStringLiteral("NAME"))->AsString();
        roles->Close();
        roles = nullptr;

        items = adapter->GetMenuItems(AUserId);
        items->Last(); // the whole list, to learn its size
        const int count = items->RecordCount();
        int done = 0;
        for (items->First(); !items->Eof(); items->Next()) {
            auto restraint = std::make_unique<TRoleRestraint>();
            restraint->WindowID = items->FieldByName(QStringLiteral("ITEM_CODE"))->AsInteger();
            buttons = adapter->GetButtons(AUserId, restraint->WindowID);
            for (buttons->First(); !buttons->Eof(); buttons->Next())
                restraint->AddButton(buttons->FieldByName(QStringLiteral("CODE"))->AsInteger());
            buttons->Close();
            restraints.push_back(std::move(restraint));
            ++done;
            if (done % 10 == 0 && OnLoadButton)
                OnLoadButton(this, done, count, QStringLiteral("Загрузка меню"));
        }
        items->Close();
    } catch (...) {
        for (TDataSet* ds : {roles, buttons, items})
            if (ds)
                ds->Close();
        throw;
    }
    FRolesAvailable = std::move(available);
    FRolesRestraint = std::move(restraints);
}

void TKvUlvoSecurity::ChangeUser(const QString& AUser)
{
    if (!FAllowAdminMode)
        throw EKvException(QStringLiteral("Сменить пользователя можно только в режиме администратора"));
    const QString userId = GetUserId(AUser);
    if (AUser != KvAdminUserName) {
        TKvUlvoSecurityAdapter* adapter = SecurityAdapter();
        if (!adapter) {
            ClearRoles();
        } else {
            // The new user's roles are read first: a store out of reach leaves the former user with
            // that user's roles and restraints, whole.
            TAdapterConnection connection(adapter, false);
            RegisterRoles(CodeOf(userId));
        }
    }
    FUserCaption = AUser;
    FTriedUser.clear();
    FUserId = userId;
}

void TKvUlvoSecurity::FillRolesForWindow(QStringList& AList, int AWindowId)
{
    AList.clear();
    TKvUlvoSecurityAdapter* adapter = SecurityAdapter();
    if (!adapter)
        return;
    TAdapterConnection connection(adapter, false);
    TDataSet* ds = adapter->GetRolesForWindow(AWindowId);
    for (ds->First(); !ds->Eof(); ds->Next())
        AList << ds->FieldByName(QStringLiteral("NAME"))->AsString();
    ds->Close();
}

void TKvUlvoSecurity::FillRolesForButton(QStringList& AList, int AWindowId, int AButtonId)
{
    AList.clear();
    TKvUlvoSecurityAdapter* adapter = SecurityAdapter();
    if (!adapter)
        return;
    TAdapterConnection connection(adapter, false);
    TDataSet* ds = adapter->GetRolesForButton(AWindowId, AButtonId);
    for (ds->First(); !ds->Eof(); ds->Next())
        AList << ds->FieldByName(QStringLiteral("NAME"))->AsString();
    ds->Close();
}

void TKvUlvoSecurity::DefineRolesForWindow(const QStringList& AList, int AWindowId, const QString& ACaption)
{
    Q_UNUSED(ACaption);
    TKvUlvoSecurityAdapter* adapter = SecurityAdapter();
    if (!adapter)
        return;
    InWriteTransaction(adapter, [&] {
        adapter->RevokeUsageWindowFromAllRoles(AWindowId);
        for (const QString& role : AList)
            adapter->GrantWindowUsageToRoleByName(AWindowId, role);
        adapter->RevokeNonWindowButtonsFromAllRoles(AWindowId);
    });
}

void TKvUlvoSecurity::DefineRolesForButton(const QStringList& AList, int AWindowId, int AButtonId, const QString& ACaption)
{
    Q_UNUSED(ACaption);
    TKvUlvoSecurityAdapter* adapter = SecurityAdapter();
    if (!adapter)
        return;
    InWriteTransaction(adapter, [&] {
        adapter->RevokeUsageButtonFromAllRoles(AWindowId, AButtonId);
        for (const QString& role : AList)
            adapter->GrantButtonUsageToRoleByName(AWindowId, AButtonId, role);
    });
}
