// The administrator password of a configuration (the dialog and the stored form) and the
// migration of users, roles and rights from "roles.mdb" into the Firebird store.
#include "Common/CommonProcedures.h"
#include "Common/FbStoreScripts.h"
#include "Common/UlvoRolesTool.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityFirebird.h"
#include "data/KvAliasConnectionList.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvPasswordHash.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include <QPushButton>
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "rurad/ChangeAdminPasswordUnit.h"
#include "rurad/RuradSecurity.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString StoredAdminPassword(const QString& AFolder)
{
    TKvIniFile ini(AFolder + QStringLiteral("remote.ini"));
    return ini.ReadString(QStringLiteral("ZENTREL_ADMIN_SECSION"), QStringLiteral("ZENTREL_ADMIN_PASSWORD"), QString());
}

const TFbTestDatabase& SharedDb()
{
    static std::unique_ptr<TFbTestDatabase> db;
    if (!db) {
        db = std::make_unique<TFbTestDatabase>();
        KvRunFbScript(*db, QStringLiteral("firebird-security.sql"));
    }
    return *db;
}

// Users (name, enabled, roles), roles (name, windows, buttons) of a store, in a stable order.
QStringList Content(TKvUlvoSecurityAdapter* AStore)
{
    QStringList lines;
    AStore->Connect(false);
    TDataSet* users = AStore->GetAllUsers();
    users->Open();
    for (users->First(); !users->Eof(); users->Next())
        lines << QStringLiteral("user %1 %2").arg(users->FieldByName(QStringLiteral("NAME"))->AsString(),
                                                   users->FieldByName(QStringLiteral("ENABLE"))->AsString());
    users->Close();
    TDataSet* match = AStore->GetAllMatchUsers();
    match->Open();
    for (match->First(); !match->Eof(); match->Next())
        lines << QStringLiteral("member %1 %2").arg(match->FieldByName(QStringLiteral("USER_NAME"))->AsString(),
                                                     match->FieldByName(QStringLiteral("ROLE_NAME"))->AsString());
    match->Close();
    TDataSet* windows = AStore->GetAllMatchMenuItems();
    windows->Open();
    for (windows->First(); !windows->Eof(); windows->Next())
        lines << QStringLiteral("window %1 %2").arg(windows->FieldByName(QStringLiteral("ROLE_NAME"))->AsString(),
                                                     windows->FieldByName(QStringLiteral("ITEM_CODE"))->AsString());
    windows->Close();
    TDataSet* buttons = AStore->GetAllMatchWindowButtons();
    buttons->Open();
    for (buttons->First(); !buttons->Eof(); buttons->Next())
        lines << QStringLiteral("button %1 %2 %3")
                     .arg(buttons->FieldByName(QStringLiteral("ROLE_NAME"))->AsString(),
                          buttons->FieldByName(QStringLiteral("ITEM_CODE"))->AsString(),
                          buttons->FieldByName(QStringLiteral("BUTTON_CODE"))->AsString());
    buttons->Close();
    TDataSet* roles = AStore->GetAllRoles();
    roles->Open();
    for (roles->First(); !roles->Eof(); roles->Next())
        lines << QStringLiteral("role %1").arg(roles->FieldByName(QStringLiteral("NAME"))->AsString());
    roles->Close();
    AStore->Disconnect();
    lines.sort();
    return lines;
}

void Tool(const QStringList& AArgs)
{
    QString out;
    if (KvRolesTool(AArgs, out) != 0)
        QFAIL(qPrintable(out));
}

// A "menu.ini" with windows of the given codes: the roles tool grants only windows that exist.
void WriteMenu(const QString& AFolder, const QList<int>& ACodes)
{
    QFile f(AFolder + QStringLiteral("menu.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[MAIN_MENU]\r\nRecordCount=" + QByteArray::number(ACodes.size()) + "\r\n");
    for (int i = 0; i < ACodes.size(); ++i)
        f.write("[MAIN_MENU_" + QByteArray::number(i) + "]\r\nCode=" + QByteArray::number(ACodes[i]) + "\r\n");
}

} // namespace

class TestRuradSecurity : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { KvInstallAliasListLoader(); }

    // The dialog: what each attempt answers, whether it closes, what the stored password opens.
    void changeThroughDialog_data()
    {
        QTest::addColumn<QString>("stored"); // "hash:X", "legacy:X" or "" for no key
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        const QString ok = QStringLiteral("Смена пароля прошла успешно");
        const QString wrong = QStringLiteral("Неправильно указан пароль");
        const QString empty = QStringLiteral("Указан пуcтой пароль пароль");
        QTest::newRow("same password") << "hash:Secret" << "Secret" << "n1" << ok << true;
        QTest::newRow("other letter case") << "hash:Secret" << "SECRET" << "n1" << ok << true;
        QTest::newRow("wrong old") << "hash:Secret" << "Secrets" << "n1" << wrong << false;
        QTest::newRow("blank new") << "hash:Secret" << "Secret" << "   " << empty << false;
        QTest::newRow("leading blanks kept usable") << "hash:Secret" << "Secret" << "  lead" << ok << true;
        QTest::newRow("legacy stored value") << "legacy:Old" << "old" << "n2" << ok << true;
        QTest::newRow("no key: empty old") << "" << "" << "first" << ok << true;
        QTest::newRow("no key: any other old") << "" << "x" << "first" << wrong << false;
    }
    void changeThroughDialog()
    {
        QFETCH(QString, stored);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        if (stored.startsWith(QLatin1String("hash:")))
            TKvUlvoSecurity::SetAdminPassword(folder, stored.mid(5));
        else if (stored.startsWith(QLatin1String("legacy:"))) {
            TKvIniFile ini(folder + QStringLiteral("remote.ini"));
            ini.WriteString(QStringLiteral("ZENTREL_ADMIN_SECSION"), QStringLiteral("ZENTREL_ADMIN_PASSWORD"),
                            KvEncoding::Encode(stored.mid(7)));
        }
        const QString before = StoredAdminPassword(folder);
        TKvUlvoSecurity security;
        security.SetRemotePath(folder);

        TTestDialogService dialogs;
        bool closed = false;
        bool masked = false;
        QString typedNew;
        dialogs.ExpectModal(QStringLiteral("ChangeAdminPasswordForm"), [&](QDialog* d) -> int {
            auto* form = static_cast<TChangeAdminPasswordForm*>(d);
            masked = KvChild<QLineEdit>(form, "LabeledEdit1")->echoMode() == QLineEdit::Password &&
                     KvChild<QLineEdit>(form, "LabeledEdit2")->echoMode() == QLineEdit::Password;
            // The administrator types both passwords (the blanks with them) and clicks "Ок".
            form->show();
            QApplication::setActiveWindow(form);
            KvChild<QLineEdit>(form, "LabeledEdit1")->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), oldPassword);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), newPassword);
            typedNew = KvChild<QLineEdit>(form, "LabeledEdit2")->text();
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            closed = form->result() == mrOk;
            return closed ? int(mrOk) : int(mrCancel);
        });
        dialogs.ExpectMessage(message);
        TChangeAdminPasswordForm form(&security);
        QCOMPARE(form.Execute(), changed);
        QCOMPARE(closed, changed);
        QVERIFY(masked);
        QCOMPARE(typedNew, newPassword);
        const QString after = StoredAdminPassword(folder);
        if (!changed) {
            QCOMPARE(after, before);
            return;
        }
        QVERIFY(KvPasswordHash::IsHash(after));
        QVERIFY(!after.contains(newPassword.trimmed()));
        QVERIFY(security.CompareAdminPassword(newPassword));
        QVERIFY(!security.CompareAdminPassword(oldPassword + QStringLiteral("x")));
        // Blanks typed with the new password are part of it.
        if (newPassword != newPassword.trimmed())
            QVERIFY(!security.CompareAdminPassword(newPassword.trimmed()));
    }

    void cancelChangesNothing()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        TKvUlvoSecurity::SetAdminPassword(folder, QStringLiteral("Secret"));
        const QString before = StoredAdminPassword(folder);
        TKvUlvoSecurity security;
        security.SetRemotePath(folder);
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("ChangeAdminPasswordForm"), [](QDialog* d) {
            KvChild<QLineEdit>(d, "LabeledEdit2")->setText(QStringLiteral("new"));
            return int(mrCancel);
        });
        TChangeAdminPasswordForm form(&security);
        QVERIFY(!form.Execute());
        QCOMPARE(StoredAdminPassword(folder), before);
    }

    // The password of a new configuration opens it and is not kept readable.
    void newConfigurationPassword()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        CreateNewPassword(folder, QStringLiteral("VoRemly"));
        QVERIFY(!StoredAdminPassword(folder).contains(QStringLiteral("VoRemly")));
        TKvUlvoSecurity security;
        security.SetRemotePath(folder);
        QVERIFY(security.CompareAdminPassword(QStringLiteral("voremly")));
        QVERIFY(!security.CompareAdminPassword(QString()));
    }

    // The refusals come before anything is touched.
    void migrationRefusals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("rolesFile");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << int(estNone) << true << "SEC" << "Миграция не поддерживается для плагина None";
        QTest::newRow("ms access") << int(estMSAccess) << true << "SEC" << "Миграция не поддерживается для плагина MSAccess";
        QTest::newRow("no roles.mdb") << int(estFirebird) << false << "SEC"
                                      << "Миграция не возможна. Файл roles.mdb не найден.";
        QTest::newRow("no alias") << int(estFirebird) << true << ""
                                  << "Миграция не возможна. Не выбран псевдоним новой базы данных безопасности.";
    }
    void migrationRefusals()
    {
        QFETCH(int, type);
        QFETCH(bool, rolesFile);
        QFETCH(QString, alias);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        if (rolesFile)
            Tool({folder, QStringLiteral("create")});
        TKvUlvoSecurity security;
        security.SetRemotePath(folder);
        security.SetSecurityType(TKvUlvoSecurityType(type));
        security.SetConnectionAlias(alias);
        KV_EXPECT_THROW(MigrationFromMSAccess(&security), EKvException, error);
    }

    void migrationIntoFirebird()
    {
        KV_REQUIRE_FB_SERVER();
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        Tool({folder, QStringLiteral("create")});
        Tool({folder, QStringLiteral("add-user"), QStringLiteral("manager"), QStringLiteral("m-pass")});
        Tool({folder, QStringLiteral("add-user"), QStringLiteral("Петров"), QStringLiteral("p"), QStringLiteral("--disabled")});
        Tool({folder, QStringLiteral("add-role"), QStringLiteral("Менеджер")});
        Tool({folder, QStringLiteral("add-role"), QStringLiteral("empty")});
        Tool({folder, QStringLiteral("grant-role"), QStringLiteral("Менеджер"), QStringLiteral("manager")});
        Tool({folder, QStringLiteral("grant-role"), QStringLiteral("Менеджер"), QStringLiteral("Петров")});
        WriteMenu(folder, {12});
        Tool({folder, QStringLiteral("grant-window"), QStringLiteral("Менеджер"), QStringLiteral("12")});
        Tool({folder, QStringLiteral("grant-button"), QStringLiteral("Менеджер"), QStringLiteral("12"), QStringLiteral("3")});
        // A button of a detail grid moves in the form the stores keep it: its code plus the detail base.
        Tool({folder, QStringLiteral("grant-button"), QStringLiteral("Менеджер"), QStringLiteral("12"),
              QString::number(KvStoredButtonCode(21, true))});
        // Grants switched off in "roles.mdb" (ENABLE 0) give no right there; the Firebird store
        // has no such switch, so they stay behind instead of becoming rights.
        Tool({folder, QStringLiteral("add-role"), QStringLiteral("Наблюдатель")});
        {
            TQtSqlConnection roles(TQtSqlConnection::skSQLite, folder + QStringLiteral("roles.mdb"));
            roles.Open();
            const auto role = [](const char* AName) {
                return QStringLiteral("(SELECT CODE FROM ROLES_DICT WHERE NAME = '%1')").arg(QString::fromUtf8(AName));
            };
            roles.ExecDirect(QStringLiteral("INSERT INTO MATCH_USERS VALUES ((SELECT CODE FROM USERS_DICT WHERE NAME = "
                                            "'manager'), %1, 0)").arg(role("Наблюдатель")));
            roles.ExecDirect(QStringLiteral("INSERT INTO MATCH_ITEMS VALUES (%1, 13, 0)").arg(role("Наблюдатель")));
            roles.ExecDirect(QStringLiteral("INSERT INTO MATCH_ITEMS VALUES (%1, 13, 1)").arg(role("Менеджер")));
            roles.ExecDirect(QStringLiteral("INSERT INTO MATCH_BUTTONS VALUES (%1, 12, 4, 0)").arg(role("Менеджер")));
            roles.Close();
        }
        KvWriteFbAlias(folder, QStringLiteral("SEC"), SharedDb());
        SharedDb().Exec(QStringLiteral("INSERT INTO ULVO_USERS_DICT (CODE, NAME, ENABLE, PASSWORD) VALUES (900, 'stale', 1, '')"));

        const QStringList expected{
            QStringLiteral("button Менеджер 12 1000021"), QStringLiteral("button Менеджер 12 3"),
            QStringLiteral("member manager Менеджер"),
            QStringLiteral("member Петров Менеджер"), QStringLiteral("role empty"), QStringLiteral("role Менеджер"),
            QStringLiteral("role Наблюдатель"), QStringLiteral("user manager 1"), QStringLiteral("user Петров 0"),
            QStringLiteral("window Менеджер 12"), QStringLiteral("window Менеджер 13")};
        for (int run = 0; run < 2; ++run) { // a second run gives the same content
            TKvUlvoSecurity security;
            security.SetRemotePath(folder);
            security.SetSecurityType(estFirebird);
            security.SetConnectionAlias(QStringLiteral("SEC"));
            MigrationFromMSAccess(&security);
            QCOMPARE(Content(security.SecurityAdapter()), expected);
            // The passwords move as they are stored: the user still logs in with the same one.
            TKvUlvoSecurityAdapter* target = security.SecurityAdapter();
            target->Connect(false);
            QVERIFY(target->AuthUser(QStringLiteral("manager"), QStringLiteral("m-pass")));
            QVERIFY(!target->AuthUser(QStringLiteral("manager"), QStringLiteral("other")));
            target->Disconnect();
            // The store is now in use: the type cannot change any more.
            KV_EXPECT_THROW(security.SetSecurityType(estMSAccess), EKvException,
                            QStringLiteral("Невозможно сменить плагин безопасности после его использования"));
        }
    }

    // A failure while copying rolls back the copy and the emptying with it: the target keeps what
    // it held, the error goes on.
    void failedCopyLeavesTargetAsItWas()
    {
        KV_REQUIRE_FB_SERVER();
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        Tool({folder, QStringLiteral("create")});
        Tool({folder, QStringLiteral("add-user"), QStringLiteral("u")});
        Tool({folder, QStringLiteral("add-role"), QStringLiteral("r")});
        WriteMenu(folder, {7});
        Tool({folder, QStringLiteral("grant-window"), QStringLiteral("r"), QStringLiteral("7")});
        KvWriteFbAlias(folder, QStringLiteral("SEC"), SharedDb());
        SharedDb().Exec(QStringLiteral("EXECUTE BLOCK AS BEGIN DELETE FROM ULVO_MATCH_BUTTONS; DELETE FROM ULVO_MATCH_ITEMS; "
                                       "DELETE FROM ULVO_MATCH_USERS; DELETE FROM ULVO_ROLES_DICT; DELETE FROM ULVO_USERS_DICT; END"));
        SharedDb().Exec(QStringLiteral("INSERT INTO ULVO_ROLES_DICT (CODE, NAME) VALUES (901, 'stale')"));
        SharedDb().Exec(QStringLiteral("CREATE EXCEPTION MIGRATION_REFUSED 'window refused'"));
        SharedDb().Exec(QStringLiteral("CREATE TRIGGER FAIL_MIGRATION FOR ULVO_MATCH_ITEMS BEFORE INSERT AS BEGIN "
                                       "EXCEPTION MIGRATION_REFUSED; END"));
        {
            TKvUlvoSecurity security;
            security.SetRemotePath(folder);
            security.SetSecurityType(estFirebird);
            security.SetConnectionAlias(QStringLiteral("SEC"));
            QVERIFY_THROWS_EXCEPTION(std::exception, MigrationFromMSAccess(&security));
            QCOMPARE(Content(security.SecurityAdapter()), QStringList{QStringLiteral("role stale")});
        }
        SharedDb().Exec(QStringLiteral("DROP TRIGGER FAIL_MIGRATION"));
        SharedDb().Exec(QStringLiteral("DROP EXCEPTION MIGRATION_REFUSED"));
    }
};

QTEST_MAIN(TestRuradSecurity)
#include "tst_ruradsecurity.moc"
