#include "Common/UlvoRolesTool.h"

#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvPasswordHash.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kUsage = QStringLiteral(
    "usage: ulvo-roles FOLDER create | add-user NAME [PASSWORD] [--disabled] | add-role NAME |\n"
    "       grant-role ROLE USER | grant-window ROLE WINDOW_ID | grant-button ROLE WINDOW_ID BUTTON_ID |\n"
    "       admin-password PASSWORD | list\n");

int CodeByName(TDataSet* ds, const QString& what, const QString& name)
{
    const int code = ds->Eof() ? 0 : ds->FieldByName(QStringLiteral("CODE"))->AsInteger();
    ds->Close();
    if (code == 0)
        throw EKvException(QStringLiteral("%1 '%2' не найден").arg(what, name));
    return code;
}

// The codes of the windows of the configuration: the items of its "menu.ini".
void CheckWindowExists(const QString& AFolder, int AWindowId)
{
    const QString menu = KvResolvePath(AFolder + QStringLiteral("menu.ini"));
    bool found = false;
    if (QFileInfo(menu).isFile()) {
        TKvIniFile ini(menu);
        const int count = ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0);
        for (int i = 0; i < count && !found; ++i)
            found = ini.ReadInteger(QStringLiteral("MAIN_MENU_%1").arg(i), QStringLiteral("Code"), -1) == AWindowId;
    }
    if (!found)
        throw EKvException(QStringLiteral("Окна с кодом %1 нет в меню конфигурации (%2)").arg(AWindowId).arg(menu));
}

int Number(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw EKvException(QStringLiteral("'%1' — не целое число").arg(text));
    return n;
}

} // namespace

int KvRolesTool(const QStringList& AArgs, QString& AOutput)
{
    if (AArgs.size() < 2) {
        AOutput = kUsage;
        return 2;
    }
    QString folder = QDir::fromNativeSeparators(AArgs.at(0));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString command = AArgs.at(1);
    const QStringList args = AArgs.mid(2);
    try {
        if (command == QLatin1String("create") && args.isEmpty()) {
            TMSAccessSecurityAdapter::CreateDatabase(folder + KvRolesFileName);
            return 0;
        }
        if (command == QLatin1String("admin-password") && args.size() == 1) {
            TKvUlvoSecurity::SetAdminPassword(folder, args.at(0));
            return 0;
        }
        TMSAccessSecurityAdapter store;
        store.SetRemotePath(folder);
        if (!store.Enabled())
            throw EKvException(QStringLiteral("Файл '%1' не найден").arg(folder + KvRolesFileName));
        if (command == QLatin1String("list") && args.isEmpty()) {
            store.Connect(false);
            QStringList lines;
            TDataSet* users = store.GetAllUsers();
            users->Open();
            QList<QPair<int, QString>> userRows;
            for (users->First(); !users->Eof(); users->Next())
                userRows.append({users->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                                 users->FieldByName(QStringLiteral("NAME"))->AsString()
                                     + (users->FieldByName(QStringLiteral("ENABLE"))->AsInteger() == 1
                                            ? QString()
                                            : QStringLiteral(" (disabled)"))});
            users->Close();
            for (const auto& u : userRows) {
                QStringList roles;
                TDataSet* ds = store.GetRolesForUser(u.first);
                for (; !ds->Eof(); ds->Next())
                    roles << ds->FieldByName(QStringLiteral("NAME"))->AsString();
                ds->Close();
                lines << QStringLiteral("user %1: %2").arg(u.second, roles.join(QStringLiteral(", ")));
            }
            TDataSet* grants = store.GetAllMatchMenuItems();
            grants->Open();
            for (; !grants->Eof(); grants->Next())
                lines << QStringLiteral("role %1: window %2")
                             .arg(grants->FieldByName(QStringLiteral("ROLE_NAME"))->AsString(),
                                  grants->FieldByName(QStringLiteral("ITEM_CODE"))->AsString());
            grants->Close();
            TDataSet* buttons = store.GetAllMatchWindowButtons();
            buttons->Open();
            for (; !buttons->Eof(); buttons->Next())
                lines << QStringLiteral("role %1: window %2 button %3")
                             .arg(buttons->FieldByName(QStringLiteral("ROLE_NAME"))->AsString(),
                                  buttons->FieldByName(QStringLiteral("ITEM_CODE"))->AsString(),
                                  buttons->FieldByName(QStringLiteral("BUTTON_CODE"))->AsString());
            buttons->Close();
            store.Disconnect();
            AOutput = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
            return 0;
        }
        store.Connect(true);
        store.StartTransaction();
        if (command == QLatin1String("add-user") && !args.isEmpty() && args.size() <= 3) {
            QString password;
            bool enabled = true;
            for (const QString& a : args.mid(1)) {
                if (a == QLatin1String("--disabled"))
                    enabled = false;
                else
                    password = a;
            }
            // The store refuses a blank name and one that another user has, letter case aside; the
            // administrator is no stored user (the login checks that name against "remote.ini").
            if (KvSameText(args.at(0).trimmed(), KvAdminUserName))
                throw EKvException(QStringLiteral("Пользователь '%1' уже есть: это администратор, его пароль задаёт "
                                                  "команда admin-password")
                                       .arg(KvAdminUserName));
            // A name or password the login would refuse (a letter code page 1251 lacks) is refused here,
            // so that no account is made that can never log in.
            KvCheckSecurityText(args.at(0), QStringLiteral("Имя пользователя"));
            KvCheckSecurityText(password, QStringLiteral("Пароль"));
            store.AddUser(args.at(0), enabled, password.isEmpty() ? QString() : KvPasswordHash::Hash(password));
        } else if (command == QLatin1String("add-role") && args.size() == 1) {
            store.AddRole(args.at(0));
        } else if (command == QLatin1String("grant-role") && args.size() == 2) {
            const int role = CodeByName(store.GetRoleByName(args.at(0)), QStringLiteral("Роль"), args.at(0));
            const int user = CodeByName(store.GetUserByName(args.at(1)), QStringLiteral("Пользователь"), args.at(1));
            store.RevokeRoleFromUser(role, user);
            store.GrantRoleToUser(role, user);
        } else if (command == QLatin1String("grant-window") && args.size() == 2) {
            const int role = CodeByName(store.GetRoleByName(args.at(0)), QStringLiteral("Роль"), args.at(0));
            const int window = Number(args.at(1));
            CheckWindowExists(folder, window);
            store.RevokeWindowUsageFromRole(window, role); // granted once only
            store.GrantWindowUsageToRole(window, role);
        } else if (command == QLatin1String("grant-button") && args.size() == 3) {
            const int role = CodeByName(store.GetRoleByName(args.at(0)), QStringLiteral("Роль"), args.at(0));
            const int window = Number(args.at(1)), button = Number(args.at(2));
            CheckWindowExists(folder, window);
            store.RevokeButtonUsageFromRole(window, button, role);
            store.GrantButtonUsageToRole(window, button, role);
        } else {
            store.Disconnect();
            AOutput = kUsage;
            return 2;
        }
        store.Commit();
        store.Disconnect();
        return 0;
    } catch (const std::exception& e) {
        AOutput = EKvException::CreateFromException(e).Message() + QLatin1Char('\n');
        return 1;
    }
}
