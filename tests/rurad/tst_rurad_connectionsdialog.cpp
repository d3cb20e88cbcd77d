// The connection list dialog and the connection editor: a connection typed in and saved to the
// connection files, renames and duplicates, the type-dependent controls, authorisation, the
// commands of an empty grid, deleting and the script editors, the grid's standard commands.
#include "framework/testsupport/TestSupport.h"
#include "ShownErrors.h"

#include "Common/KvEnvironment.h"
#include "data/KvConnectionList.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "foundation/search/KvTextEditor.h"
#include "framework/core/Application.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/db/bde/Session.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/Cp1251.h"
#include "foundation/search/TsSearch.h"
#include "reports/KvDBGrid.h"
#include "rurad/KvCommandGrid.h"
#include "rurad/KvConnectionEditor.h"
#include "rurad/KvConnectionListWriter.h"
#include "rurad/KvConnectionsDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <QtTest>

#include <functional>

namespace {

TKvConnectionDescriptor* Connection(const QString& alias, const QString& type)
{
    auto* d = new TKvConnectionDescriptor();
    d->SetAlias(alias);
    d->SetConnectionType(type);
    return d;
}

// The user picks an entry of a combo box.
void Pick(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Typing replaces the whole text, as a user selecting all and typing would (any alphabet).
void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

int PressOk(QDialog* d)
{
    d->setResult(0);
    KvChild<QPushButton>(KvChild<TKvComPanel>(d, "KvComPanel1"), "btnOk")->click();
    return d->result();
}

QStringList Rows(TfrmConnections* form)
{
    QStringList rows;
    TClientDataSet* ds = form->Connections();
    ds->First();
    while (!ds->Eof()) {
        QStringList cells;
        for (int i = 0; i < ds->FieldCount(); ++i)
            cells << ds->Fields(i)->DisplayText();
        rows << cells.join(QLatin1Char('|'));
        ds->Next();
    }
    return rows;
}

// The program's grid maker: the windows' data grid over the dialog's data source.
TKvContainer* MakeDataGrid(QWidget* AParent, TDataSource* ASource)
{
    auto* grid = new TKvDBGrid(AParent);
    grid->SetDataSource(ASource);
    return grid;
}

// The texts of a menu's entries in order, a line as "-".
QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// The dialog's own commands, as its pop-up menu lists them.
const QStringList OwnCommands = {
    QStringLiteral("Подключать"), QStringLiteral("-"), QStringLiteral("Добавить"),
    QStringLiteral("Добавить по образцу"), QStringLiteral("Редактировать"), QStringLiteral("Удалить"),
    QStringLiteral("-"), QStringLiteral("Скрипт на старт приложения"),
    QStringLiteral("Скрипт на завершение приложения"), QStringLiteral("-"),
    QStringLiteral("Скрипт на подключение"), QStringLiteral("Скрипт на отключение"), QStringLiteral("Словарь"),
    QStringLiteral("Параметры подключения"), QStringLiteral("-"), QStringLiteral("BDE Admin"),
    QStringLiteral("Database Explorer"), QStringLiteral("ODBC Администратор"), QStringLiteral("-"),
    QStringLiteral("Проверить подключение")};

} // namespace

class TRuradConnectionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newConnectionTypedAndSaved();
    void cancelLeavesTheList();
    void renameOnlyInCaseIsADuplicate();
    void renameBDEAliasOnlyInCaseIsADuplicate_data();
    void renameBDEAliasOnlyInCaseIsADuplicate();
    void aliasFieldByType_data();
    void aliasFieldByType();
    void templateWithUntouchedAliasIsADuplicate();
    void withoutBDEANewConnectionIsADO();
    void unknownBDEAliasIsTakenAsTyped();
    void typesSetUpTheControls();
    void editedConnectionChangesOnlyWhatWasTyped_data();
    void editedConnectionChangesOnlyWhatWasTyped();
    void userNameAuthorisationEmptiesTheLogin();
    void tunnelShowsThePairItSends();
    void emptyGridCommands();
    void deleteToggleScriptsAndParameters();
    void notAssignedList();
    void gridCarriesItsStandardCommands();
    void withoutGridMakerOnlyTheDialogsCommands();

private:
    QTemporaryDir FDir;
};

void TRuradConnectionsDialogTest::initTestCase()
{
    const QString bde = FDir.filePath(QStringLiteral("bde.ini"));
    qputenv("KV_BDE_CONFIG", bde.toUtf8());
    QFile f(bde);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[MAIN]\r\nTYPE=STANDARD\r\nPATH=/data/main.sqlite\r\n[STOCK]\r\nTYPE=STANDARD\r\nPATH=/data/s.sqlite\r\n");
    f.close();
    Session().Reload();
    // As the program does: the dialog's grid is the windows' data grid.
    KvSetCommandGridMaker(MakeDataGrid);
}

void TRuradConnectionsDialogTest::newConnectionTypedAndSaved()
{
    TKvConnectionList list;
    list.AddConnection(Connection(QStringLiteral("MAIN"), KvConnectionType::BDE));
    TTestDialogService dialogs;
    QStringList rows;
    dialogs.ExpectModal(QStringLiteral("frmConnections"), [&rows](QDialog* d) {
        auto* form = static_cast<TfrmConnections*>(d);
        form->Command(QStringLiteral("Добавить"))->trigger();
        rows = Rows(form);
        return PressOk(d);
    });
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog* d) {
        auto* e = static_cast<TfrmConnectionEditor*>(d);
        // A new connection with BDE: no type chosen, the aliases offered.
        if (KvChild<QComboBox>(e, "cbxTypeConnect")->currentIndex() != -1
            || KvChild<QComboBox>(e, "cbxAlias")->count() != 2 || KvChild<TKvComboEdit>(e, "kvComboEditParam")->Enabled())
            return int(mrCancel);
        Pick(KvChild<QComboBox>(e, "cbxTypeConnect"), QStringLiteral("IBX"));
        Type(KvChild<QComboBox>(e, "cbxAlias")->lineEdit(), QStringLiteral("Склад"));
        Type(KvChild<QLineEdit>(e, "edtLogin"), QStringLiteral("SYSDBA"));
        Type(KvChild<QLineEdit>(e, "edtPassword"), QStringLiteral("masterkey"));
        Type(KvChild<TKvComboEdit>(e, "kvComboEditParam")->Edit(), QStringLiteral("srv:/db/stock.fdb"));
        Type(KvChild<QLineEdit>(e, "edtProject"), QStringLiteral("UTF8"));
        Pick(KvChild<QComboBox>(e, "cbxSQLDialect"), QStringLiteral("Firebird 2.x"));
        KvChild<QCheckBox>(e, "cbxActive")->click();
        return PressOk(d);
    });
    QVERIFY(KvEditConnectionList(&list));
    dialogs.VerifyAllUsed();
    QCOMPARE(rows, (QStringList{QStringLiteral("Нет|MAIN|BDE||Под общим именем"),
                                QStringLiteral("Да|Склад|IBX|SYSDBA|Под общим именем")}));
    QCOMPARE(list.Count(), 2);

    const QString folder = FDir.filePath(QStringLiteral("cfg/"));
    QDir().mkpath(folder);
    KvSaveConnectionFiles(&list, folder, FDir.filePath(QStringLiteral("platform.ini")));
    TKvConnectionList back;
    back.LoadFromFile(folder + QStringLiteral("aliases.ini"));
    QCOMPARE(back.Count(), 2);
    const TKvConnectionDescriptor* c = back.Descriptors(1);
    QCOMPARE(c->Alias(), QStringLiteral("Склад"));
    QCOMPARE(c->ConnectionType(), QStringLiteral("IBX"));
    QCOMPARE(c->Login(), QStringLiteral("SYSDBA"));
    QCOMPARE(c->Password(), QStringLiteral("masterkey"));
    QCOMPARE(c->Param(), QStringLiteral("srv:/db/stock.fdb"));
    QCOMPARE(c->Charset(), QStringLiteral("UTF8"));
    QCOMPARE(c->SQLDialect(), QStringLiteral("Firebird 2.x"));
    QCOMPARE(c->Active(), true);
    TKvIniFile install(folder + QStringLiteral("remote.ini"));
    QCOMPARE(install.ReadString(KvInstallAliasSection, QStringLiteral("name_0"), QString()), QStringLiteral("MAIN"));
}

void TRuradConnectionsDialogTest::cancelLeavesTheList()
{
    TKvConnectionList list;
    list.AddConnection(Connection(QStringLiteral("MAIN"), KvConnectionType::BDE));
    TKvConnectionDescriptor* before = list.Descriptors(0);
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmConnections"), [](QDialog* d) {
        auto* form = static_cast<TfrmConnections*>(d);
        form->Command(QStringLiteral("Подключать"))->trigger();
        form->Command(QStringLiteral("Удалить"))->trigger();
        return int(mrCancel);
    });
    dialogs.ExpectMessage(QStringLiteral("Вы действительно хотите удалить подключение MAIN"), mrYes);
    QVERIFY(!KvEditConnectionList(&list));
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.Descriptors(0), before);
    QCOMPARE(before->Active(), false);
}

void TRuradConnectionsDialogTest::renameOnlyInCaseIsADuplicate()
{
    TKvConnectionList list;
    auto* d = Connection(QStringLiteral("abc"), KvConnectionType::ADO);
    list.AddConnection(d);
    list.AddConnection(Connection(QStringLiteral("other"), KvConnectionType::ADO));
    list.FindByAlias(QStringLiteral("abc"));
    TTestDialogService dialogs;
    TShownErrors shown;
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog* dlg) {
        auto* e = static_cast<TfrmConnectionEditor*>(dlg);
        Type(KvChild<QComboBox>(e, "cbxAlias")->lineEdit(), QStringLiteral("ABC"));
        if (PressOk(dlg) == mrOk)
            return int(mrOk);
        Type(KvChild<QComboBox>(e, "cbxAlias")->lineEdit(), QString());
        if (PressOk(dlg) == mrOk)
            return int(mrOk);
        Type(KvChild<QComboBox>(e, "cbxAlias")->lineEdit(), QStringLiteral("xyz"));
        return PressOk(dlg);
    });
    TKvConnectionListEditor editor(&list);
    QVERIFY(editor.EditConnection());
    QCOMPARE(shown.Messages, (QStringList{QStringLiteral("Алиас с именем ABC уже существует"),
                                          QStringLiteral("Поле алиас не заполнено")}));
    QCOMPARE(d->Alias(), QStringLiteral("xyz"));
    QVERIFY(list.AliasExists(QStringLiteral("XYZ")));
}

// A BDE connection whose alias the alias list also offers, renamed in letter case only with the
// keyboard: the name typed is kept and refused as a duplicate, whether the user ends with Enter or
// with OK; the connection keeps its alias.
void TRuradConnectionsDialogTest::renameBDEAliasOnlyInCaseIsADuplicate_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("Enter") << true;
    QTest::newRow("OK") << false;
}

void TRuradConnectionsDialogTest::renameBDEAliasOnlyInCaseIsADuplicate()
{
    QFETCH(bool, enter);
    TKvConnectionList list;
    auto* d = Connection(QStringLiteral("MAIN"), KvConnectionType::BDE);
    list.AddConnection(d);
    list.FindByAlias(QStringLiteral("MAIN"));
    TTestDialogService dialogs;
    TShownErrors shown;
    QString typed;
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [&](QDialog* dlg) {
        auto* alias = KvChild<QComboBox>(dlg, "cbxAlias");
        if (alias->findText(QStringLiteral("MAIN")) < 0)
            return int(mrCancel);
        QLineEdit* edit = alias->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("main"));
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
        typed = alias->currentText();
        if (dlg->result() == mrOk || PressOk(dlg) == mrOk)
            return int(mrOk);
        return int(mrCancel);
    });
    TKvConnectionListEditor editor(&list);
    QVERIFY(!editor.EditConnection());
    dialogs.VerifyAllUsed();
    QCOMPARE(typed, QStringLiteral("main"));
    QVERIFY(!shown.Messages.isEmpty());
    QCOMPARE(shown.Messages.last(), QStringLiteral("Алиас с именем main уже существует"));
    QCOMPARE(d->Alias(), QStringLiteral("MAIN"));
}

// The alias field as the user finds it by the connection's type: for BDE a list of the BDE
// aliases opened by its arrow, by F4 and by Alt+Down; for the others a plain text field with no
// arrow, which none of these open.
void TRuradConnectionsDialogTest::aliasFieldByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("offered");
    QTest::newRow("BDE") << QStringLiteral("BDE") << true;
    for (const char* type : {"ADO", "IBX", "CORVEX", "MINIWEB", "1C8.3"})
        QTest::newRow(type) << QString::fromLatin1(type) << false;
}

void TRuradConnectionsDialogTest::aliasFieldByType()
{
    QFETCH(QString, type);
    QFETCH(bool, offered);
    TKvConnectionDescriptor source;
    source.SetAlias(QStringLiteral("W"));
    source.SetConnectionType(type);
    TfrmConnectionEditor e(true);
    e.Init(&source);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    auto* alias = KvChild<QComboBox>(&e, "cbxAlias");
    QCOMPARE(alias->currentText(), QStringLiteral("W"));
    QCOMPARE(alias->count(), offered ? 2 : 0);
    // The text takes the field's width but for an arrow: the same margin on both sides without one.
    const QRect text = alias->lineEdit()->geometry();
    const int rightMargin = alias->width() - 1 - text.right();
    if (offered)
        QVERIFY2(rightMargin > text.left() + 8, qPrintable(QString::number(rightMargin)));
    else
        QVERIFY2(qAbs(rightMargin - text.left()) <= 2, qPrintable(QString::number(rightMargin)));
    auto opens = [&](const std::function<void()>& AAction) -> bool {
        AAction();
        const bool open = alias->view()->isVisible();
        alias->hidePopup();
        return open;
    };
    alias->lineEdit()->setFocus();
    QCOMPARE(opens([&] { QTest::keyClick(alias->lineEdit(), Qt::Key_F4); }), offered);
    QCOMPARE(opens([&] { QTest::keyClick(alias->lineEdit(), Qt::Key_Down, Qt::AltModifier); }), offered);
    QCOMPARE(opens([&] {
        QTest::mouseClick(alias, Qt::LeftButton, {}, QPoint(alias->width() - 6, alias->height() / 2));
    }), offered);
    // Picking another type sets the field up the same way.
    Pick(KvChild<QComboBox>(&e, "cbxTypeConnect"), offered ? QStringLiteral("ADO") : QStringLiteral("BDE"));
    QCOMPARE(alias->count(), offered ? 0 : 2);
    QCOMPARE(opens([&] { QTest::keyClick(alias->lineEdit(), Qt::Key_F4); }), !offered);
    QCOMPARE(alias->currentText(), QStringLiteral("W"));
    QCOMPARE(e.Descriptor()->Alias(), QStringLiteral("W"));
}

void TRuradConnectionsDialogTest::templateWithUntouchedAliasIsADuplicate()
{
    TKvConnectionList list;
    auto* d = Connection(QStringLiteral("MAIN"), KvConnectionType::ADO);
    d->SetParam(QStringLiteral("DSN=x"));
    d->SetScriptBegin(QStringLiteral("SET X"));
    list.AddConnection(d);
    list.FindByAlias(QStringLiteral("main"));
    TTestDialogService dialogs;
    TShownErrors shown;
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog* dlg) {
        auto* e = static_cast<TfrmConnectionEditor*>(dlg);
        if (!KvChild<QComboBox>(e, "cbxAlias")->currentText().isEmpty())
            return int(mrCancel);
        if (PressOk(dlg) == mrOk)
            return int(mrOk);
        Type(KvChild<QComboBox>(e, "cbxAlias")->lineEdit(), QStringLiteral("COPY"));
        return PressOk(dlg);
    });
    TKvConnectionListEditor editor(&list);
    TKvConnectionDescriptor* added = editor.AddMaketConnection();
    QVERIFY(added);
    QCOMPARE(shown.Messages, QStringList{QStringLiteral("Алиас с именем MAIN уже существует")});
    QCOMPARE(added->Alias(), QStringLiteral("COPY"));
    QCOMPARE(added->Param(), QStringLiteral("DSN=x"));
    QCOMPARE(added->ScriptBegin(), QStringLiteral("SET X"));
    QCOMPARE(list.Count(), 2);
}

// A BDE alias is taken as typed, also one this workstation's alias registry does not know (it may
// be known on the workstations that run the configuration): no question comes between.
void TRuradConnectionsDialogTest::unknownBDEAliasIsTakenAsTyped()
{
    TKvConnectionList list;
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog* dlg) {
        Type(KvChild<QComboBox>(dlg, "cbxAlias")->lineEdit(), QStringLiteral("NOSUCH"));
        return PressOk(dlg);
    });
    TKvConnectionListEditor editor(&list);
    TKvConnectionDescriptor* added = editor.AddConnection();
    QVERIFY(added);
    QCOMPARE(added->Alias(), QStringLiteral("NOSUCH"));
    QCOMPARE(added->ConnectionType(), QStringLiteral("BDE"));
    dialogs.VerifyAllUsed();
}

void TRuradConnectionsDialogTest::withoutBDEANewConnectionIsADO()
{
    TKvConnectionList list;
    list.SetBDEExists(false);
    TTestDialogService dialogs;
    TShownErrors shown;
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog* dlg) {
        auto* e = static_cast<TfrmConnectionEditor*>(dlg);
        if (KvChild<QComboBox>(e, "cbxTypeConnect")->currentText() != QLatin1String("ADO")
            || !KvChild<TKvComboEdit>(e, "kvComboEditParam")->Enabled()
            || KvChild<QComboBox>(e, "cbxSQLDialect")->currentText() != QLatin1String("ANSI SQL-92"))
            return int(mrCancel);
        Pick(KvChild<QComboBox>(e, "cbxTypeConnect"), QStringLiteral("BDE"));   // "BDE не установлен", the editor stays
        Type(KvChild<QComboBox>(e, "cbxAlias")->lineEdit(), QStringLiteral("NEW"));
        Pick(KvChild<QComboBox>(e, "cbxTypeConnect"), QStringLiteral("ADO"));
        return PressOk(dlg);
    });
    TKvConnectionListEditor editor(&list);
    TKvConnectionDescriptor* added = editor.AddConnection();
    QVERIFY(added);
    QCOMPARE(added->ConnectionType(), QStringLiteral("ADO"));
    QCOMPARE(added->SQLDialect(), QString());
    QCOMPARE(shown.Messages, QStringList{QStringLiteral("BDE не установлен")});
}

void TRuradConnectionsDialogTest::typesSetUpTheControls()
{
    TKvConnectionDescriptor source;
    source.SetAlias(QStringLiteral("W"));
    source.SetConnectionType(KvConnectionType::IBX);
    source.SetCharset(QStringLiteral("WIN1251"));
    source.SetProject(QStringLiteral("proj"));
    TfrmConnectionEditor e(true);
    e.Init(&source);
    auto* type = KvChild<QComboBox>(&e, "cbxTypeConnect");
    auto* alias = KvChild<QComboBox>(&e, "cbxAlias");
    auto* projectLabel = KvChild<QLabel>(&e, "lblProject");
    auto* project = KvChild<QLineEdit>(&e, "edtProject");
    auto* dialect = KvChild<QComboBox>(&e, "cbxSQLDialect");
    auto* autoCreate = KvChild<QCheckBox>(&e, "cbxAutoCreateDB");
    auto* param = KvChild<TKvComboEdit>(&e, "kvComboEditParam");
    QCOMPARE(projectLabel->text(), QStringLiteral("Набор символов"));
    QCOMPARE(project->text(), QStringLiteral("WIN1251"));
    QCOMPARE(dialect->currentText(), QStringLiteral("Firebird 3.0"));
    QCOMPARE(alias->currentText(), QStringLiteral("W"));
    QVERIFY(!autoCreate->isEnabled());
    // The default dialect shown is not stored.
    QCOMPARE(e.Descriptor()->SQLDialect(), QString());
    Type(project, QStringLiteral("UTF8"));
    Pick(type, QStringLiteral("MINIWEB"));
    QCOMPARE(projectLabel->text(), QStringLiteral("Проект"));
    QCOMPARE(project->text(), QStringLiteral("proj"));
    QVERIFY(autoCreate->isEnabled());
    QCOMPARE(dialect->currentIndex(), -1);
    Type(project, QStringLiteral("p2"));
    Pick(type, QStringLiteral("IBX"));
    QCOMPARE(project->text(), QStringLiteral("UTF8"));
    QCOMPARE(e.Descriptor()->Project(), QStringLiteral("p2"));
    QCOMPARE(e.Descriptor()->Charset(), QStringLiteral("UTF8"));
    // BDE: the aliases come back, the parameter is emptied; other types drop them, the typed alias stays.
    Type(param->Edit(), QStringLiteral("srv:/x.fdb"));
    Pick(type, QStringLiteral("BDE"));
    QCOMPARE(alias->count(), 2);
    QCOMPARE(e.Descriptor()->Param(), QString());
    QVERIFY(!param->Enabled());
    QVERIFY(!project->isEnabled());
    Pick(type, QStringLiteral("CORVEX"));
    QCOMPARE(alias->count(), 0);
    QCOMPARE(alias->currentText(), QStringLiteral("W"));
    QCOMPARE(e.Descriptor()->Param(), QStringLiteral("srv:/x.fdb"));
    QVERIFY(param->Button()->isVisibleTo(&e));
    // The provider chooser writes the connection string.
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmProviderConnectionEditor"), [](QDialog*) { return int(mrOk); });
    e.PromtCorvexConnectionString();
    QCOMPARE(e.Descriptor()->Param(), QStringLiteral("ProgID=; ServerName=; Remote=False"));
    // A CORVEX connection opened in the editor has its dialect list disabled.
    TfrmConnectionEditor e2(true);
    e2.Init(e.Descriptor());
    QVERIFY(!KvChild<QComboBox>(&e2, "cbxSQLDialect")->isEnabled());
}

namespace {

// One connection's keys as the configuration program writes them.
QString ConnectionKeys(int n, const QString& alias, const QString& type, const QString& param, const QString& project,
                       const QString& charset)
{
    QString text;
    const QString k = QString::number(n);
    auto add = [&](const char* key, const QString& value) { text += QString::fromLatin1(key) + k + QLatin1Char('=') + value + QStringLiteral("\r\n"); };
    add("ALIAS_", alias);
    add("LOGIN_", QString());
    add("PASSWORD_", QString());
    add("TYPE_", type);
    add("PARAM_", param);
    add("PROJECT_", project);
    add("CHARSET_", charset);
    add("SQLDIALECT_", QString());
    add("ACTIVE_", QStringLiteral("1"));
    add("AUTOCREATEDB_", QStringLiteral("0"));
    add("AUTH_TYPE_", QStringLiteral("0"));
    add("SCRIPT_BEGIN_", QString());
    add("SCRIPT_END_", QString());
    add("START_SCRIPT_", QString());
    add("FINISH_SCRIPT_", QString());
    return text;
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// "aliases.ini" with four connections (the last a 1C:Enterprise one with a project), opened in
// the connection list, the last connection edited in its editor with the keyboard, and saved as
// the configuration program saves: the editor shows the project, and the file reads back byte for
// byte but for the key the user changed; Cancel in the editor or in the list changes nothing.
void TRuradConnectionsDialogTest::editedConnectionChangesOnlyWhatWasTyped_data()
{
    QTest::addColumn<QString>("field");   // the editor's field typed into, empty for none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("editorOk");
    QTest::addColumn<bool>("listOk");
    QTest::addColumn<QString>("line");    // the file's line that changes
    QTest::addColumn<QString>("changed"); // what it becomes
    QTest::newRow("OK, nothing typed") << "" << "" << true << true << "" << "";
    QTest::newRow("login typed") << "edtLogin" << "operator" << true << true << "LOGIN_3=" << "LOGIN_3=operator";
    QTest::newRow("project typed") << "edtProject" << "ib2" << true << true << "PROJECT_3=ib" << "PROJECT_3=ib2";
    QTest::newRow("project typed, editor cancelled") << "edtProject" << "ib2" << false << true << "" << "";
    QTest::newRow("project typed, list cancelled") << "edtProject" << "ib2" << true << false << "" << "";
}

void TRuradConnectionsDialogTest::editedConnectionChangesOnlyWhatWasTyped()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, editorOk);
    QFETCH(bool, listOk);
    QFETCH(QString, line);
    QFETCH(QString, changed);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString file = folder + QStringLiteral("aliases.ini");
    // As the configuration program writes it: another section before it, the dictionaries after it.
    const QString emptyDictionary = QStringLiteral("ITEM_NAME_Lines=0\r\nITEM_NAME=\r\nITEM_GROUP_Lines=0\r\nITEM_GROUP=\r\n"
                                                   "ITEM_VALUE_Lines=0\r\nITEM_VALUE=\r\nITEM_REMARK_Lines=0\r\nITEM_REMARK=\r\n\r\n");
    const QString text = QStringLiteral("[OTHER]\r\nk=v\r\n\r\n[ALIASES_INFO]\r\nCONNECTION_COUNT=4\r\n")
                         + ConnectionKeys(0, QStringLiteral("ORDERS"), QStringLiteral("BDE"), QString(), QStringLiteral("Канцтовары"),
                                          QStringLiteral("WIN1251"))
                         + ConnectionKeys(1, QStringLiteral("STOCK"), QStringLiteral("IBX"), QStringLiteral("srv:/db/stock.fdb"),
                                          QString(), QStringLiteral("UTF8"))
                         + ConnectionKeys(2, QStringLiteral("WEB"), QStringLiteral("MINIWEB"), QStringLiteral("host:8080/svc"),
                                          QStringLiteral("web"), QStringLiteral("WIN1251"))
                         + ConnectionKeys(3, QStringLiteral("1C"), QStringLiteral("1C8.3"), QStringLiteral("/srv/1c/base"),
                                          QStringLiteral("ib"), QStringLiteral("WIN1251"))
                         + QStringLiteral("REGKEY=ProgID\r\nREGNAME=\r\nREGVALUE=provider\r\n\r\n")
                         + QStringLiteral("[ALIASES_INFO_DICTIONARY_0]\r\n") + emptyDictionary
                         + QStringLiteral("[ALIASES_INFO_DICTIONARY_1]\r\nITEM_NAME_Lines=1\r\nITEM_NAME=\r\n"
                                          "ITEM_NAME_Line_0=TERM_UPPERCASE\r\nITEM_GROUP_Lines=1\r\nITEM_GROUP=\r\n"
                                          "ITEM_GROUP_Line_0=SQL\r\nITEM_VALUE_Lines=1\r\nITEM_VALUE=\r\nITEM_VALUE_Line_0=UPPER\r\n"
                                          "ITEM_REMARK_Lines=1\r\nITEM_REMARK=\r\n"
                                          "ITEM_REMARK_Line_0=Верхний<SPACE_0032>регистр\r\n\r\n")
                         + QStringLiteral("[ALIASES_INFO_DICTIONARY_2]\r\n") + emptyDictionary
                         + QStringLiteral("[ALIASES_INFO_DICTIONARY_3]\r\n") + emptyDictionary;
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(TCp1251::Encode(text));
    }
    const QByteArray before = ReadBytes(file);
    TKvConnectionList list;
    list.LoadFromFile(file);
    QCOMPARE(list.Count(), 4);

    TTestDialogService dialogs;
    QString projectLabel, projectText;
    dialogs.ExpectModal(QStringLiteral("frmConnections"), [&](QDialog* d) {
        d->show();
        if (!QTest::qWaitForWindowActive(d))
            return int(mrCancel);
        QWidget* grid = QApplication::focusWidget();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_F2);
        if (!listOk)
            return int(mrCancel);
        QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(d, "KvComPanel1"), "btnOk"), Qt::LeftButton);
        return d->result();
    });
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [&](QDialog* d) {
        d->show();
        if (!QTest::qWaitForWindowActive(d))
            return int(mrCancel);
        projectLabel = KvChild<QLabel>(d, "lblProject")->text();
        projectText = KvChild<QLineEdit>(d, "edtProject")->text();
        if (!field.isEmpty()) {
            auto* edit = KvChild<QLineEdit>(d, field.toLatin1().constData());
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, typed);
        }
        QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(d, "KvComPanel1"), editorOk ? "btnOk" : "btnCancel"),
                          Qt::LeftButton);
        return d->result();
    });
    // As the configuration window does: the files are written when the list is confirmed.
    if (KvEditConnectionList(&list))
        KvSaveConnectionFiles(&list, folder, folder + QStringLiteral("platform.ini"));
    dialogs.VerifyAllUsed();
    QCOMPARE(projectLabel, QStringLiteral("Проект"));
    QCOMPARE(projectText, QStringLiteral("ib"));
    QString expected = text;
    if (!line.isEmpty()) {
        QVERIFY(expected.contains(line + QStringLiteral("\r\n")));
        expected.replace(line + QStringLiteral("\r\n"), changed + QStringLiteral("\r\n"));
    }
    QCOMPARE(TCp1251::Decode(ReadBytes(file)), expected);
    if (line.isEmpty())
        QCOMPARE(ReadBytes(file), before);
}

void TRuradConnectionsDialogTest::userNameAuthorisationEmptiesTheLogin()
{
    TKvConnectionList list;
    list.SetLogin(QStringLiteral("ivanov"));
    auto* d = Connection(QStringLiteral("U"), KvConnectionType::ADO);
    d->SetAuthType(atUserName);
    d->SetLogin(QStringLiteral("own"));
    list.AddConnection(d);
    auto* s = Connection(QStringLiteral("S"), KvConnectionType::ADO);
    s->SetLogin(QStringLiteral("sa"));
    s->SetPassword(QStringLiteral("pw"));
    list.AddConnection(s);
    TTestDialogService dialogs;
    QStringList rowsBefore, rowsAfter;
    dialogs.ExpectModal(QStringLiteral("frmConnections"), [&](QDialog* dlg) {
        auto* form = static_cast<TfrmConnections*>(dlg);
        rowsBefore = Rows(form);
        form->Connections()->First();
        form->Command(QStringLiteral("Редактировать"))->trigger();
        form->Connections()->Last();
        form->Command(QStringLiteral("Редактировать"))->trigger();
        rowsAfter = Rows(form);
        return PressOk(dlg);
    });
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog* dlg) {
        auto* e = static_cast<TfrmConnectionEditor*>(dlg);
        // The editor shows the list's login, disabled.
        const auto* login = KvChild<QLineEdit>(e, "edtLogin");
        if (login->isEnabled() || login->text() != QLatin1String("ivanov"))
            return int(mrCancel);
        return PressOk(dlg);
    });
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog* dlg) {
        auto* e = static_cast<TfrmConnectionEditor*>(dlg);
        Pick(KvChild<QComboBox>(e, "cbxAuthType"), QStringLiteral("Под именем пользователя"));
        return PressOk(dlg);
    });
    QVERIFY(KvEditConnectionList(&list));
    QCOMPARE(rowsBefore, (QStringList{QStringLiteral("Нет|U|ADO|ivanov|Под именем пользователя"),
                                      QStringLiteral("Нет|S|ADO|sa|Под общим именем")}));
    // After an edit the column shows the connection's own login; user-name authorisation took
    // the list's login and password into the stored connection.
    QCOMPARE(rowsAfter, (QStringList{QStringLiteral("Нет|U|ADO|own|Под именем пользователя"),
                                     QStringLiteral("Нет|S|ADO|ivanov|Под именем пользователя")}));
    QCOMPARE(list.Descriptors(1)->AuthType(), atUserName);
    QCOMPARE(list.Descriptors(1)->Password(), QString());
}

// A web tunnel logs on with the connection's own login and password whatever its kind: "Под
// именем пользователя" shows that pair (disabled) in the editor and the list, not the program
// user's empty one, and picking the kind empties it where the administrator sees it go. A
// connection of another type logs on as the user: its own pair is not shown.
void TRuradConnectionsDialogTest::tunnelShowsThePairItSends()
{
    TKvConnectionList list;
    auto* web = Connection(QStringLiteral("W"), KvConnectionType::MINIWEB);
    web->SetAuthType(atUserName);
    web->SetLogin(QStringLiteral("web"));
    web->SetPassword(QStringLiteral("secret"));
    list.AddConnection(web);
    auto* ibx = Connection(QStringLiteral("I"), KvConnectionType::IBX);
    ibx->SetAuthType(atUserName);
    ibx->SetLogin(QStringLiteral("own"));
    list.AddConnection(ibx);
    TTestDialogService dialogs;
    QStringList rows;
    dialogs.ExpectModal(QStringLiteral("frmConnections"), [&](QDialog* dlg) {
        auto* form = static_cast<TfrmConnections*>(dlg);
        rows = Rows(form);
        form->Connections()->First();
        form->Command(QStringLiteral("Редактировать"))->trigger();
        form->Connections()->Last();
        form->Command(QStringLiteral("Редактировать"))->trigger();
        return PressOk(dlg);
    });
    QStringList shown;
    const auto look = [&](QDialog* dlg) {
        const auto* login = KvChild<QLineEdit>(dlg, "edtLogin");
        const auto* password = KvChild<QLineEdit>(dlg, "edtPassword");
        shown << QStringLiteral("%1/%2/%3").arg(login->text(), password->text(),
                                                login->isEnabled() || password->isEnabled() ? "enabled" : "disabled");
    };
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [&](QDialog* dlg) {
        look(dlg);
        Pick(KvChild<QComboBox>(dlg, "cbxAuthType"), QStringLiteral("Под именем пользователя"));
        look(dlg);
        return PressOk(dlg);
    });
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [&](QDialog* dlg) {
        look(dlg);
        return PressOk(dlg);
    });
    QVERIFY(KvEditConnectionList(&list));
    dialogs.VerifyAllUsed();
    QCOMPARE(rows, (QStringList{QStringLiteral("Нет|W|MINIWEB|web|Под именем пользователя"),
                                QStringLiteral("Нет|I|IBX||Под именем пользователя")}));
    QCOMPARE(shown, (QStringList{"web/secret/disabled", "//disabled", "//disabled"}));
    // What the tunnel sends is what was shown.
    QCOMPARE(list.Descriptors(0)->Login(), QString());
    QCOMPARE(list.Descriptors(0)->Password(), QString());
    QCOMPARE(list.Descriptors(1)->Login(), QStringLiteral("own"));
}

void TRuradConnectionsDialogTest::emptyGridCommands()
{
    TKvConnectionList list;
    TTestDialogService dialogs;
    TTestShell shell;
    dialogs.ExpectModal(QStringLiteral("frmConnections"), [](QDialog* dlg) {
        auto* form = static_cast<TfrmConnections*>(dlg);
        for (const QString& c : {QStringLiteral("Подключать"), QStringLiteral("Добавить по образцу"), QStringLiteral("Редактировать"),
                                 QStringLiteral("Удалить"), QStringLiteral("Скрипт на старт приложения"), QStringLiteral("Словарь"),
                                 QStringLiteral("Параметры подключения"), QStringLiteral("Проверить подключение")})
            form->Command(c)->trigger();
        form->Command(QStringLiteral("ODBC Администратор"))->trigger();
        form->Command(QStringLiteral("Добавить"))->trigger();
        return int(mrCancel);
    });
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog*) { return int(mrCancel); });
    QVERIFY(!KvEditConnectionList(&list));
    dialogs.VerifyAllUsed();
    QCOMPARE(shell.Calls, QStringList{QStringLiteral("start: Odbccp32.cpl")});
}

void TRuradConnectionsDialogTest::deleteToggleScriptsAndParameters()
{
    TKvEnvironment env;
    env.Variables().AddVariable(QStringLiteral("FOLDER"), QStringLiteral("Папка"), QString(), QString(), QString(), QString(), false);
    TKvConnectionList list;
    list.SetEnvironment(&env);
    list.AddVariable(QStringLiteral("[USER_NAME]"), QStringLiteral("Пользователь"));
    auto* ado = Connection(QStringLiteral("A"), KvConnectionType::ADO);
    ado->SetParam(QStringLiteral("Provider=MSDASQL.1;\r\nDSN=old"));
    list.AddConnection(ado);
    list.AddConnection(Connection(QStringLiteral("MAIN"), KvConnectionType::BDE));
    TTestDialogService dialogs;
    QStringList rows;
    dialogs.ExpectModal(QStringLiteral("frmConnections"), [&rows](QDialog* dlg) {
        auto* form = static_cast<TfrmConnections*>(dlg);
        form->Connections()->First();
        form->Command(QStringLiteral("Подключать"))->trigger();
        form->Command(QStringLiteral("Скрипт на подключение"))->trigger();
        form->Command(QStringLiteral("Параметры подключения"))->trigger();
        form->Connections()->Last();
        form->Command(QStringLiteral("Параметры подключения"))->trigger();
        form->Command(QStringLiteral("Удалить"))->trigger();
        form->Command(QStringLiteral("Удалить"))->trigger();
        rows = Rows(form);
        return PressOk(dlg);
    });
    dialogs.ExpectModal(QStringLiteral("frmTextEditor"), [](QDialog* dlg) {
        auto* e = static_cast<TfrmTextEditor*>(dlg);
        if (e->VarValues() != QStringList{QStringLiteral("[FOLDER]"), QStringLiteral("[USER_NAME]")}
            || e->VarCaptions() != QStringList{QStringLiteral("Папка"), QStringLiteral("Пользователь")})
            return int(mrCancel);
        KvChild<QPlainTextEdit>(e, "memText")->setPlainText(QStringLiteral("SET NAMES [USER_NAME]"));
        return int(mrOk);
    });
    dialogs.ExpectModal(QStringLiteral("frmTextEditor"), [](QDialog* dlg) {
        auto* e = static_cast<TfrmTextEditor*>(dlg);
        auto* memo = KvChild<QPlainTextEdit>(e, "memText");
        if (memo->toPlainText() != QLatin1String("Provider=MSDASQL.1;\nDSN=old"))
            return int(mrCancel);
        memo->setPlainText(QStringLiteral("Provider=MSDASQL.1;\nDSN=new"));
        return int(mrOk);
    });
    dialogs.ExpectModal(QStringLiteral("frmTextEditor"), [](QDialog* dlg) {
        auto* e = static_cast<TfrmTextEditor*>(dlg);
        // The alias's parameters, with the environment's variables only.
        auto* memo = KvChild<QPlainTextEdit>(e, "memText");
        if (e->VarValues() != QStringList{QStringLiteral("[FOLDER]")} || !memo->toPlainText().contains(QStringLiteral("PATH=")))
            return int(mrCancel);
        memo->setPlainText(QStringLiteral("PATH=/data/other.sqlite"));
        return int(mrOk);
    });
    dialogs.ExpectMessage(QStringLiteral("Сохранить в BDE новые настройки на будущее"), mrCancel);
    dialogs.ExpectMessage(QStringLiteral("Вы действительно хотите удалить подключение MAIN"), mrNo);
    dialogs.ExpectMessage(QStringLiteral("Вы действительно хотите удалить подключение MAIN"), mrYes);
    QVERIFY(KvEditConnectionList(&list));
    dialogs.VerifyAllUsed();
    QCOMPARE(rows, QStringList{QStringLiteral("Да|A|ADO||Под общим именем")});
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.Descriptors(0)->Active(), true);
    QCOMPARE(list.Descriptors(0)->ScriptBegin(), QStringLiteral("SET NAMES [USER_NAME]"));
    QCOMPARE(list.Descriptors(0)->Param(), QStringLiteral("Provider=MSDASQL.1;\r\nDSN=new"));
    // Not saved to the alias registry.
    QCOMPARE(Session().GetAliasParams(QStringLiteral("MAIN")).value(0), QStringLiteral("PATH=/data/main.sqlite"));
}

void TRuradConnectionsDialogTest::notAssignedList()
{
    TfrmConnections form;
    QVERIFY_THROWS_EXCEPTION(EConnectionListNotAssigned, form.Prepare());
    QVERIFY(!KvEditConnectionList(nullptr));
}

void TRuradConnectionsDialogTest::gridCarriesItsStandardCommands()
{
    TKvConnectionList list;
    list.AddConnection(Connection(QStringLiteral("MAIN"), KvConnectionType::BDE));
    list.AddConnection(Connection(QStringLiteral("STOCK"), KvConnectionType::ADO));
    list.AddConnection(Connection(QStringLiteral("ARCHIVE"), KvConnectionType::ADO));
    TfrmConnections form;
    form.SetConnectionList(&list);
    form.Prepare();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* grid = qobject_cast<TKvDBGrid*>(form.Grid());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QStringLiteral("grdConnections"));

    // The pop-up menu: the dialog's commands, a line, then the grid's own.
    QStringList expected = OwnCommands;
    expected << QStringLiteral("-") << QStringLiteral("Найти") << QStringLiteral("Продолжить поиск")
             << QStringLiteral("Сортировка") << QStringLiteral("-") << QStringLiteral("Перейти в начало")
             << QStringLiteral("Перейти в конец") << QStringLiteral("-") << QStringLiteral("Цвета")
             << QStringLiteral("Показать/Спрятать панель") << QStringLiteral("Экспорт") << QStringLiteral("Обновить");
    QCOMPARE(MenuTexts(KvChild<QMenu>(grid, "PopupMenu")), expected);
    auto* bar = KvChild<QToolBar>(grid, "ToolBar");
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(bar->isVisible());

    // Every column shows in the dialog's width, the last one whole.
    QTableView* view = grid->DBGrid;
    const int columns = view->model()->columnCount();
    QVERIFY(columns >= 5);
    const int last = columns - 1;
    QVERIFY2(view->columnViewportPosition(last) + view->columnWidth(last) <= view->viewport()->width() + 1,
             qPrintable(QStringLiteral("%1 + %2 > %3").arg(view->columnViewportPosition(last)).arg(view->columnWidth(last)).arg(view->viewport()->width())));

    // The standard keys work on the shown window: to the end, to the start, find.
    view->setFocus();
    TClientDataSet* ds = form.Connections();
    QCOMPARE(ds->FieldByName(QStringLiteral("ALIAS"))->AsString(), QStringLiteral("MAIN"));
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(ds->FieldByName(QStringLiteral("ALIAS"))->AsString(), QStringLiteral("ARCHIVE"));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(ds->FieldByName(QStringLiteral("ALIAS"))->AsString(), QStringLiteral("MAIN"));
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmLocateDlg"), [](QDialog* d) {
        auto* fields = KvChild<QComboBox>(d, "cbxFieldList");
        fields->setCurrentIndex(fields->findText(QStringLiteral("Алиас")));
        KvChild<QComboBox>(d, "cbxSearchList")->setEditText(QStringLiteral("STOCK"));
        return int(mrOk);
    });
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    dialogs.VerifyAllUsed();
    QCOMPARE(ds->FieldByName(QStringLiteral("ALIAS"))->AsString(), QStringLiteral("STOCK"));
    // Refreshing keeps the rows; the dialog's own keys still work beside the grid's.
    QTest::keyClick(view, Qt::Key_F11);
    QCOMPARE(Rows(&form).size(), 3);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog*) { return int(mrCancel); });
    QTest::keyClick(view, Qt::Key_F2);
    dialogs.VerifyAllUsed();
    QCOMPARE(list.CurrentConnection()->Alias(), QStringLiteral("ARCHIVE"));
}

void TRuradConnectionsDialogTest::withoutGridMakerOnlyTheDialogsCommands()
{
    KvSetCommandGridMaker({});
    struct TRestore {
        ~TRestore() { KvSetCommandGridMaker(MakeDataGrid); }
    } restore;
    TKvConnectionList list;
    list.AddConnection(Connection(QStringLiteral("MAIN"), KvConnectionType::BDE));
    TfrmConnections form;
    form.SetConnectionList(&list);
    form.Prepare();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(!qobject_cast<TKvDBGrid*>(form.Grid()));
    QCOMPARE(MenuTexts(KvChild<QMenu>(form.Grid(), "PopupMenu")), OwnCommands);
    // The default command runs on a double click, and its key works.
    QTableView* view = KvCommandGridView(form.Grid());
    QVERIFY(view);
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog*) { return int(mrCancel); });
    const QRect cell = view->visualRect(view->model()->index(0, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    dialogs.VerifyAllUsed();
    dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog*) { return int(mrCancel); });
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    dialogs.VerifyAllUsed();
}

QTEST_MAIN(TRuradConnectionsDialogTest)
#include "tst_rurad_connectionsdialog.moc"
