#pragma once
// What the data window tests over the running program share: the menu item that opens a window,
// statements and rows of the fixture's SQLite database, a window file's button table, the press
// of a configured button, the Firebird connection of the fixture, the two back ends as data rows,
// the error window and the close of the main window at the end of a test.
#include "PlatformFixture.h"

#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestDialogService.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The item AItem of the main menu's group AGroup (nullptr when there is none).
inline QAction* MenuAction(QMenuBar* ABar, const QString& AGroup, const QString& AItem)
{
    for (QAction* top : ABar->actions())
        if (top->text() == AGroup && top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->text() == AItem)
                    return a;
    return nullptr;
}

// Chooses the item AItem of the main menu's group AGroup; false when there is none.
inline bool TriggerMenu(QMenuBar* ABar, const QString& AGroup, const QString& AItem)
{
    QAction* action = MenuAction(ABar, AGroup, AItem);
    if (!action)
        return false;
    action->trigger();
    return true;
}

// The master grid's "Обновить" button of the window file AFile given the procedure AProcedure
// (a reload of the window, Inner.ReloadWindow, or the grid's refresh, Component.RunRefresh);
// false when the file has no such button.
inline bool KvSetRefreshProcedure(const QString& AFile, const QString& AProcedure)
{
    TKvIniFile parameters(AFile);
    bool changed = false;
    for (const QString& section : parameters.ReadSections())
        if (section.startsWith(QLatin1String("BUTTONS_")) && !section.startsWith(QLatin1String("BUTTONS_FOR_DETAIL"))
            && parameters.ReadString(section, QStringLiteral("Caption"), QString()) == QStringLiteral("Обновить")) {
            parameters.WriteString(section, QStringLiteral("ProcName"), AProcedure);
            changed = true;
        }
    parameters.UpdateFile();
    return changed;
}

// The button timers of the window file AFile stopped: a test that presses "Обновить" itself
// sees what its own press reads.
inline void KvStopButtonTimers(const QString& AFile)
{
    TKvIniFile parameters(AFile);
    for (const QString& section : parameters.ReadSections())
        if (section.startsWith(QLatin1String("KV_TIMER")))
            parameters.WriteString(section, QStringLiteral("KVTIMER_ACTIVE"), QStringLiteral("false"));
    parameters.UpdateFile();
}

// The fixture's SQLite database (the connection ORDERS).
inline QString FixtureDatabase(const TPlatformFixture& AFx)
{
    return AFx.Config + QStringLiteral("data/orders.sqlite");
}

// Runs one statement on the SQLite database AFile; a failing one fails the test.
inline void SqliteExec(const QString& AFile, const QString& ASql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(AFile);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(ASql), qPrintable(ASql));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// The first column of a query's rows on the SQLite database AFile; a failing query gives its
// error text as the only row.
inline QStringList SqliteRows(const QString& AFile, const QString& ASql)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(AFile);
        db.open();
        QSqlQuery q(db);
        if (!q.exec(ASql))
            rows << q.lastError().text();
        while (q.next())
            rows.append(q.value(0).toString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

// One row of a window file's button table.
struct TFixtureButton {
    QString Caption;
    QString Proc;
    QString Type;
    int Code = 0;
};

// The button table ASection ("BUTTONS", "BUTTONS_FOR_DETAIL") with its rows in order, with an
// empty "Parameters" key each when AWithParameters.
inline void WriteButtons(TConfigFile& AFile, const QString& ASection, const QList<TFixtureButton>& AButtons,
                         bool AWithParameters = true)
{
    AFile.Section(ASection).Key("RecordCount", QString::number(AButtons.size()));
    for (int i = 0; i < AButtons.size(); ++i) {
        TConfigFile& row = AFile.Section(ASection + QStringLiteral("_%1").arg(i))
                               .Key("Caption", AButtons[i].Caption)
                               .Key("PicName", "")
                               .Key("HotKey", "")
                               .Key("ProcName", AButtons[i].Proc)
                               .Key("Type", AButtons[i].Type)
                               .Key("Code", QString::number(AButtons[i].Code))
                               .Key("Description_Lines", "0");
        if (AWithParameters)
            row.Key("Parameters", "");
    }
}

// The text of script number AIndex in the script store AFile (a configuration's metascript.ini)
// replaced by AText when that script is named AName; the name found there.
inline QString ReplaceScriptText(const QString& AFile, int AIndex, const QString& AName, const QString& AText)
{
    TKvIniFile scripts(AFile);
    const QString key = QStringLiteral("SCRIPT%1_").arg(AIndex);
    const QString name = scripts.ReadString(QStringLiteral("METASCRIPT"), key + QStringLiteral("NAME"), QString());
    if (name == AName) {
        scripts.WriteString(QStringLiteral("METASCRIPT"), key + QStringLiteral("TEXT"), AText);
        scripts.UpdateFile();
    }
    return name;
}

// The customers' source in the section being written: the key ID ("Код") and NAME ("Клиент"),
// read by ASql from the fixture's database ORDERS; the section is returned for more keys.
inline TConfigFile& WriteCustomersSource(TConfigFile& ASection, const QString& ASql)
{
    return ASection.Key("FIELD_COUNT", "2")
        .Key("FIELDNAME_Line_0", "ID")
        .Key("FIELDCAPTION_Line_0", "Код")
        .Key("FIELDSWITCH_Line_0", "KEY;")
        .Key("FIELDNAME_Line_1", "NAME")
        .Key("FIELDCAPTION_Line_1", "Клиент")
        .Key("SQL_Lines", "1")
        .Key("SQL_Line_0", ASql)
        .Key("DATABASENAME", "ORDERS")
        .Key("DATATECHNOLOGY", "BDE_TYPE")
        .Key("DATATYPE", "QUERY")
        .Key("ENABLED", "1");
}

// A link of one parameter (sign "=", no value) in the section being written, which is returned
// for more keys.
inline TConfigFile& WriteLinkParam(TConfigFile& ASection, const QString& AName, const QString& AType,
                                   const QString& AFieldFrom, const QString& AFieldTo,
                                   const QString& ASwitch = QString())
{
    return ASection.Key("PARAM_COUNT", "1")
        .Key("PARAM_NAME_Line_0", AName)
        .Key("PARAM_TYPE_Line_0", AType)
        .Key("PARAM_FIELDFROM_Line_0", AFieldFrom)
        .Key("PARAM_FIELDTO_Line_0", AFieldTo)
        .Key("PARAM_SIGN_Line_0", "=")
        .Key("PARAM_VALUE_Line_0", "")
        .Key("PARAM_SWITCH_Line_0", ASwitch);
}

// Presses the window's configured button of code ACode as its tool button would.
template <class TWindow>
void Press(TWindow* AWindow, int ACode)
{
    QObject sender;
    sender.setProperty("Tag", ACode);
    AWindow->OnComponentButtonClick(&sender);
}

// The fixture's second connection "FB" (an IBX connection in code page 1251) over the Firebird
// test database ADatabaseName, with the test server's login.
inline void UseFirebirdAlias(TPlatformFixture& AFx, const QString& ADatabaseName)
{
    AFx.ExtraConnections = 1;
    AFx.AliasKeys = {
        {QStringLiteral("ALIAS_1"), QStringLiteral("FB")},
        {QStringLiteral("TYPE_1"), QStringLiteral("IBX")},
        {QStringLiteral("PARAM_1"), ADatabaseName},
        {QStringLiteral("CHARSET_1"), QStringLiteral("WIN1251")},
        {QStringLiteral("LOGIN_1"), qEnvironmentVariable("KV_TEST_FB_USER", QStringLiteral("SYSDBA"))},
        {QStringLiteral("PASSWORD_1"), KvEncoding::Encode(qEnvironmentVariable("KV_TEST_FB_PASSWORD"))}};
}

// The data rows of a test over both back ends (the row's name tells which).
inline void AddBackendRows()
{
    QTest::addColumn<int>("dummy");
    QTest::newRow("SQLite") << 0;
    QTest::newRow("Firebird") << 0;
}

// The error window, answered OK when its headline or the reason under it holds AText (else
// aborted, which fails).
inline void ExpectErrorWindow(TTestDialogService& ADialogs, const QString& AText)
{
    ADialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [AText](QDialog* d) {
        auto* label = d->findChild<QLabel*>(QStringLiteral("Label1"));
        auto* reason = d->findChild<QLabel*>(QStringLiteral("lblReason"));
        const QString shown = (label ? label->text() : QString()) + QLatin1Char('\n')
            + (reason && !reason->isHidden() ? reason->text() : QString());
        if (!label || !shown.contains(AText))
            qWarning("error window: %s", qPrintable(shown));
        return label && shown.contains(AText) ? int(mrOk) : int(mrAbort);
    });
}

// The end of a test: the main window closes, its question answered yes.
inline void CloseMainWindow(TPlatformFixture* AFx, TTestDialogService* ADialogs)
{
    if (AFx && AFx->Form) {
        ADialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        AFx->Close();
    }
}
