// The copy library "inserting" loaded from the library folder: its catalogue row, its set-up
// dialog and ExportData copying query rows between SQLite (and Firebird) aliases, with filter
// lines and record values as bound values, one transaction for the target and a stop button.
#include "PluginHost.h"
#include "Cp1251Refusal.h"
#include "foundation/controls/KvComPanel.h"

#include "FbTestDatabase.h"
#include "foundation/KvIniFile.h"
#include "framework/core/LongOperation.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/db/bde/Session.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/FormatSettings.h"
#include "plugins/contract/KvCopyAnimation.h"
#include "plugins/contract/ValueListEditor.h"

#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

const QString kSection = QStringLiteral("BUTTON_ID5");

// Two SQLite aliases (SRC, DST) with their tables, a window file and the window's data set.
class TCopyFixture {
public:
    TCopyFixture()
    {
        const QString bde = FFolders.Root() + QStringLiteral("bde.ini");
        TKvIniFile aliases(bde);
        aliases.SetSafeSaving(false);
        for (const QString& a : {QStringLiteral("SRC"), QStringLiteral("DST")}) {
            aliases.WriteString(a, QStringLiteral("TYPE"), QStringLiteral("STANDARD"));
            aliases.WriteString(a, QStringLiteral("PATH"), FFolders.Root() + a.toLower() + QStringLiteral(".sqlite"));
        }
        aliases.UpdateFile();
        FFolders.SetEnv("KV_BDE_CONFIG", bde);
        for (const QString& a : {QStringLiteral("SRC"), QStringLiteral("DST")}) {
            // SQLite creates the file on first connect only when asked; an empty file will do.
            QFile f(FFolders.Root() + a.toLower() + QStringLiteral(".sqlite"));
            f.open(QIODevice::WriteOnly);
        }
        Session().Reload();
        Exec(QStringLiteral("SRC"), QStringLiteral("CREATE TABLE ORDERS (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), "
                                                   "AMOUNT DOUBLE, CUST INTEGER, SHIPPED DATE)"));
        Exec(QStringLiteral("SRC"), QStringLiteral("INSERT INTO ORDERS VALUES (1, 'Стол', 10.5, 1, '2024-01-15'), "
                                                   "(2, 'Стул', 3, 1, NULL), (3, 'Шкаф', 99, 2, '2024-02-01'), "
                                                   "(4, 'It''s', 1, 3, NULL)"));
        Exec(QStringLiteral("DST"), QStringLiteral("CREATE TABLE COPY (ID INTEGER NOT NULL UNIQUE, NAME VARCHAR(40), "
                                                   "AMOUNT DOUBLE, SHIPPED DATE, TITLE VARCHAR(40))"));
        Exec(QStringLiteral("DST"), QStringLiteral("INSERT INTO COPY (ID, NAME) VALUES (100, 'было')"));
        FIniFile = FFolders.Root() + QStringLiteral("window.ini");
        FWindowData.FieldDefs().Add(QStringLiteral("CUST"), ftInteger);
        FWindowData.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
        FWindowData.CreateDataSet();
        FWindowData.Append();
        FWindowData.FieldByName(QStringLiteral("CUST"))->SetAsInteger(1);
        FWindowData.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Стул"));
        FWindowData.Post();
    }
    ~TCopyFixture() { Session().Reload(); }

    static void Exec(const QString& alias, const QString& sql)
    {
        TDatabase db;
        db.SetAliasName(alias);
        db.Execute(sql);
    }
    // The rows of a query as "a|b|..." (Null as "<null>").
    static QStringList Rows(const QString& alias, const QString& sql)
    {
        TDatabase db;
        db.SetAliasName(alias);
        TQuery q;
        q.SetDatabase(&db);
        q.SetSQL(sql);
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) {
            QStringList cells;
            for (int i = 0; i < q.FieldCount(); ++i)
                cells << (q.Fields(i)->IsNull() ? QStringLiteral("<null>") : q.Fields(i)->AsString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Writes the button's settings: a map of key -> value, lists as "\n"-joined text.
    void Settings(const QMap<QString, QString>& keys)
    {
        TKvIniFile ini(FIniFile);
        ini.SetSafeSaving(false);
        ini.EraseSection(kSection);
        ini.WriteString(kSection, QStringLiteral("PROD__IMP_ALIAS"), QStringLiteral("SRC"));
        ini.WriteString(kSection, QStringLiteral("PROD__EXP_ALIAS"), QStringLiteral("DST"));
        ini.WriteString(kSection, QStringLiteral("PROD__EXP_TABLENAME"), QStringLiteral("COPY"));
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            if (it.key().startsWith(QLatin1String("PROD__IMP_QUERY")) || it.key() == QLatin1String("PROD__EXP_QUERY_BEF_INS")
                || it.key() == QLatin1String("PROD__EXP_FIELDS_RELATION"))
                ini.WriteStrings(kSection, it.key(), it.value().isEmpty() ? QStringList() : it.value().split('\n'));
            else
                ini.WriteString(kSection, it.key(), it.value());
        }
        ini.UpdateFile();
    }

    QStringList Run(const QString& filter = QString(), const QString& file = QString())
    {
        return TPluginHost::Run(QStringLiteral("inserting"), QStringLiteral("ExportData"), &FWindow, &FWindowData,
                                file.isNull() ? FIniFile : file, kSection, filter);
    }

    TTestFolders FFolders;
    QString FIniFile;
    TClientDataSet FWindowData;
    QWidget FWindow;
};

const QStringList kBefore{QStringLiteral("100|было")};

// A clock that moves 60 ms at each reading, so that every progress step pumps.
class TRunningClock : public TClock {
public:
    TRunningClock() { SetClock(this); }
    ~TRunningClock() override { SetClock(nullptr); }
    TDateTime Now() const override { return 45306.4375; }
    quint64 TickCount() const override { return FTicks += 60; }

private:
    mutable quint64 FTicks = 1000;
};

} // namespace

class TestInserting : public QObject {
    Q_OBJECT

private slots:
    void catalogueRowIsAppended()
    {
        const QStringList rows = TPluginHost::Procedures(QStringLiteral("inserting"), {QStringLiteral("Other=x")});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], QStringLiteral("Other=x"));
        QVERIFY(rows[1].startsWith(QStringLiteral("ExportData=Процедура - 'ExportData'.\rПредназначена")));
        QVERIFY(rows[1].endsWith(QStringLiteral("таблицуПринимает в качестве параметра TDataSet (AObject).")));
    }

    void copies_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        const QString byCust = QStringLiteral("SELECT ID, NAME, AMOUNT, SHIPPED FROM ORDERS\nWHERE CUST = [CUST] ORDER BY ID");
        QTest::newRow("equal names, record value")
            << byCust << "" << QString() << QStringList{"1|Стол|10,5|15.01.2024", "2|Стул|3|<null>", "100|было|<null>|<null>"};
        QTest::newRow("filter line before record value")
            << byCust << "" << "CUST=2" << QStringList{"3|Шкаф|99|01.02.2024", "100|было|<null>|<null>"};
        QTest::newRow("value in its own literal")
            << "SELECT ID, NAME FROM ORDERS WHERE NAME = '[NAME]'" << "" << QString()
            << QStringList{"2|Стул|<null>|<null>", "100|было|<null>|<null>"};
        QTest::newRow("value inside a longer literal")
            << "SELECT ID, NAME FROM ORDERS WHERE NAME LIKE '%[TAIL]'" << "" << "TAIL=s"
            << QStringList{"4|It's|<null>|<null>", "100|было|<null>|<null>"};
        QTest::newRow("filter value cannot change the statement")
            << "SELECT ID, NAME FROM ORDERS WHERE NAME = '[NAME]'" << "" << "NAME=x' OR '1'='1"
            << QStringList{"100|было|<null>|<null>"};
        QTest::newRow("filter value in code is one value")
            << "SELECT ID, NAME FROM ORDERS WHERE CUST = [CUST]" << "" << "CUST=1 OR 1=1"
            << QStringList{"100|было|<null>|<null>"};
        QTest::newRow("relation of fields")
            << "SELECT ID AS K, NAME FROM ORDERS WHERE ID = 3" << "K=ID\nNAME=TITLE" << QString()
            << QStringList{"3|<null>|<null>|<null>", "100|было|<null>|<null>"};
    }
    void copies()
    {
        QFETCH(QString, query);
        QFETCH(QString, relation);
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        TCopyFixture fx;
        fx.Settings({{"PROD__IMP_QUERY", query}, {"PROD__EXP_FIELDS_RELATION", relation}});
        QCOMPARE(fx.Run(filter), QStringList());
        QCOMPARE(fx.Rows("DST", "SELECT ID, NAME, AMOUNT, SHIPPED FROM COPY ORDER BY ID"), rows);
        if (!relation.isEmpty())
            QCOMPARE(fx.Rows("DST", "SELECT TITLE FROM COPY WHERE ID = 3"), QStringList{"Шкаф"});
    }

    // Every failure is a caption and a message, and the target stays as it was.
    void failures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown source alias") << "PROD__IMP_ALIAS" << "NOPE" << "Ошибка соединения с базой данных (NOPE)."
                                              << "NOPE";
        QTest::newRow("unknown target alias") << "PROD__EXP_ALIAS" << "NOPE" << "Ошибка соединения с базой данных (NOPE)."
                                              << "NOPE";
        QTest::newRow("bad query") << "PROD__IMP_QUERY" << "SELECT * FROM NOTHERE" << "Ошибка импорта данных (SRC)."
                                   << "NOTHERE";
        QTest::newRow("relation source missing") << "PROD__EXP_FIELDS_RELATION" << "ID=ID\nXX=NAME"
                                                 << "Ошибка экспорта данных (DST)."
                                                 << "Поле 'XX' не найдено в таблице-источнике.";
        QTest::newRow("relation target missing") << "PROD__EXP_FIELDS_RELATION" << "ID=ID\nNAME=YY"
                                                 << "Ошибка экспорта данных (DST)."
                                                 << "Поле 'YY' не найдено в таблице-приемнике.";
        QTest::newRow("equal names, target missing") << "PROD__IMP_QUERY" << "SELECT ID, CUST FROM ORDERS"
                                                     << "Ошибка экспорта данных (DST)."
                                                     << "Поле 'CUST' не найдено в таблице-приемнике.";
        QTest::newRow("table name is not a name") << "PROD__EXP_TABLENAME" << "COPY; DROP TABLE COPY"
                                                  << "Ошибка экспорта данных (DST)." << "Недопустимое имя таблицы вставки: 'COPY; DROP TABLE COPY'.";
        QTest::newRow("statement fails") << "PROD__EXP_QUERY_BEF_INS" << "DELETE FROM COPY; UPDATE NOTHERE SET A = 1"
                                         << "Ошибка экспорта данных (DST)."
                                         << "Ошибка при выполнении запроса перед вставкой.\r\r";
        QTest::newRow("row breaks a constraint after others went in")
            << "PROD__IMP_QUERY" << "SELECT ID, NAME FROM ORDERS UNION ALL SELECT 100, 'дубль'"
            << "Ошибка экспорта данных (DST)." << "UNIQUE";
    }
    void failures()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        TCopyFixture fx;
        QMap<QString, QString> keys{{"PROD__IMP_QUERY", "SELECT ID, NAME FROM ORDERS"}};
        keys[key] = value;
        fx.Settings(keys);
        const QStringList errors = fx.Run();
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors[0], caption);
        QVERIFY2(errors[1].contains(message), qPrintable(errors[1]));
        QCOMPARE(fx.Rows("DST", "SELECT ID, NAME FROM COPY ORDER BY ID"), kBefore);
        QCOMPARE(fx.Rows("SRC", "SELECT COUNT(*) FROM ORDERS"), QStringList{"4"});
    }

    void missingFileName()
    {
        TCopyFixture fx;
        QCOMPARE(fx.Run(QString(), QStringLiteral("")),
                 (QStringList{"Ошибка загрузки параметров.", "Файл не определен."}));
    }

    // The statements run up to the first empty piece, in the copy's transaction.
    void statementsBeforeInsert()
    {
        TCopyFixture fx;
        fx.Exec("DST", "INSERT INTO COPY (ID, NAME) VALUES (101, 'ещё')");
        fx.Settings({{"PROD__IMP_QUERY", "SELECT ID, NAME FROM ORDERS WHERE ID = [CUST]"},
                     {"PROD__EXP_QUERY_BEF_INS", "DELETE FROM COPY WHERE ID = 100;\n ; DELETE FROM COPY"}});
        QCOMPARE(fx.Run(), QStringList());
        QCOMPARE(fx.Rows("DST", "SELECT ID, NAME FROM COPY ORDER BY ID"), (QStringList{"1|Стол", "101|ещё"}));
    }

    void sameAliasForSourceAndTarget()
    {
        TCopyFixture fx;
        fx.Exec("SRC", "CREATE TABLE ARCHIVE (ID INTEGER, NAME VARCHAR(40))");
        fx.Settings({{"PROD__IMP_QUERY", "SELECT ID, NAME FROM ORDERS"},
                     {"PROD__EXP_ALIAS", "SRC"},
                     {"PROD__EXP_TABLENAME", "ARCHIVE"},
                     {"PROD__EXP_USERNAME", "ignored"},
                     {"PROD__EXP_QUERY_BEF_INS", "DELETE FROM ORDERS WHERE ID = 4"}});
        QCOMPARE(fx.Run(), QStringList());
        QCOMPARE(fx.Rows("SRC", "SELECT COUNT(*) FROM ARCHIVE"), QStringList{"4"});
        QCOMPARE(fx.Rows("SRC", "SELECT COUNT(*) FROM ORDERS"), QStringList{"3"});
    }

    // The stop button (here: a stop request at the third row) ends the copy and rolls it back.
    void stopLeavesTargetUnchanged()
    {
        TCopyFixture fx;
        fx.Settings({{"PROD__IMP_QUERY", "SELECT ID, NAME FROM ORDERS"},
                     {"PROD__EXP_QUERY_BEF_INS", "DELETE FROM COPY"}});
        TRunningClock clock;
        QWidget* window = &fx.FWindow;
        int shown = 0;
        bool animated = false;
        TLongOperation::ProgressHook() = [&](QObject* w, qint64 current, qint64 max, const QString&) {
            QCOMPARE(w, window);
            if (max == 0)
                return; // the operation's start
            QCOMPARE(max, qint64(4));
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("FormProgress") && top->isVisible()) {
                    ++shown;
                    // Its copy animation plays at the top, inside the window.
                    auto* animation = top->findChild<TKvCopyAnimation*>(QStringLiteral("Animate1"));
                    animated = animation && animation->isVisible() && animation->Active()
                               && top->rect().contains(QRect(animation->mapTo(top, QPoint(0, 0)), animation->size()))
                               && animation->geometry().bottom() < top->findChild<QWidget*>(QStringLiteral("Label1"))->geometry().top();
                }
            if (current == 3)
                QVERIFY(TLongOperation::RequestStop(w));
        };
        const QStringList errors = fx.Run();
        TLongOperation::ProgressHook() = nullptr;
        QVERIFY(shown > 0);
        QVERIFY(animated);
        QCOMPARE(errors, (QStringList{"Экспорт данных прерван.", "Таблица COPY (DST) не изменена."}));
        QCOMPARE(fx.Rows("DST", "SELECT ID, NAME FROM COPY ORDER BY ID"), kBefore);
    }

    void configOnlyForItsProcedure()
    {
        TCopyFixture fx;
        TTestDialogService dialogs; // any dialog would fail the test
        QVERIFY(!TPluginHost::Config("inserting", fx.FIniFile, kSection, "exportdata"));
        QVERIFY(!TPluginHost::Config("inserting", fx.FIniFile, kSection, "MoveLinked"));
        KV_EXPECT_THROW(TPluginHost::Config("inserting", "", kSection, "ExportData"), EKvException,
                        "Не определен путь к файлу с параметрами.");
    }

    // The dialog on a new file writes the keys in order; passwords do not stay readable; a
    // shorter relation list leaves the old lines behind while reading gives the new count.
    void configWritesTheSection()
    {
        TCopyFixture fx;
        const QString file = fx.FFolders.Root() + QStringLiteral("new.ini");
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("FormOptions"), [](QDialog* d) {
            d->findChild<QComboBox*>("ComboBox1")->setEditText("SRC");
            d->findChild<QLineEdit*>("LabeledEdit1")->setText("reader");
            d->findChild<QLineEdit*>("LabeledEdit2")->setText("секрет");
            d->findChild<QPlainTextEdit*>("Memo1")->setPlainText("SELECT ID\nFROM ORDERS");
            d->findChild<QComboBox*>("ComboBox2")->setEditText("DST");
            d->findChild<QComboBox*>("ComboBox3")->setEditText("COPY");
            auto* relation = d->findChild<TValueListEditor*>("ValueListEditor1");
            relation->SetStrings({"ID=ID", "NAME=TITLE", "AMOUNT=AMOUNT"});
            return int(mrOk);
        });
        QVERIFY(TPluginHost::Config("inserting", file, kSection, "ExportData"));
        {
            TKvIniFile ini(file);
            ini.SetSafeSaving(false);
            QCOMPARE(ini.ReadSection(kSection).mid(0, 5),
                     (QStringList{"PROD__IMP_USERNAME", "PROD__IMP_PSWRD", "PROD__IMP_ALIAS", "PROD__IMP_QUERY_Lines",
                                  "PROD__IMP_QUERY"}));
            QCOMPARE(ini.ReadString(kSection, "PROD__IMP_USERNAME", ""), QStringLiteral("reader"));
            QVERIFY(!ini.ReadString(kSection, "PROD__IMP_PSWRD", "").contains(QStringLiteral("секрет")));
            QCOMPARE(ini.ReadStrings(kSection, "PROD__IMP_QUERY"), (QStringList{"SELECT ID", "FROM ORDERS"}));
            QCOMPARE(ini.ReadStrings(kSection, "PROD__EXP_FIELDS_RELATION").size(), 3);
        }
        // Opened again: the dialog shows what was stored (the password too) and is cut down.
        dialogs.ExpectModal(QStringLiteral("FormOptions"), [](QDialog* d) {
            if (d->findChild<QLineEdit*>("LabeledEdit2")->text() != QStringLiteral("секрет")
                || d->findChild<QComboBox*>("ComboBox3")->currentText() != QStringLiteral("COPY"))
                return int(mrCancel);
            d->findChild<TValueListEditor*>("ValueListEditor1")->SetStrings({"ID=ID"});
            return int(mrOk);
        });
        QVERIFY(TPluginHost::Config("inserting", file, kSection, "ExportData"));
        TKvIniFile ini(file);
        ini.SetSafeSaving(false);
        QCOMPARE(ini.ReadStrings(kSection, "PROD__EXP_FIELDS_RELATION"), QStringList{"ID=ID"});
        QCOMPARE(ini.ReadString(kSection, "PROD__EXP_FIELDS_RELATION_Line_2", ""), QStringLiteral("AMOUNT=AMOUNT"));
        // The stored settings run: the password was read back for the connection.
        QCOMPARE(TPluginHost::Run("inserting", "ExportData", &fx.FWindow, &fx.FWindowData, file, kSection),
                 QStringList());
        QCOMPARE(fx.Rows("DST", "SELECT COUNT(*) FROM COPY"), QStringList{"5"});
    }

    // "Опции" keeps itself open on an error: a login the settings file cannot hold ("Müller ✓")
    // is refused at OK naming the field, which gets the focus; a file that cannot be written is
    // told at OK; the typed values stay, and once the file can be written OK saves them.
    void configStaysOpenOnAnError()
    {
        TCopyFixture fx;
        const QString file = fx.FFolders.Root() + QStringLiteral("locked.ini");
        {
            TKvIniFile ini(file);
            ini.WriteString(kSection, QStringLiteral("PROD__IMP_ALIAS"), QStringLiteral("OLD"));
            ini.UpdateFile();
        }
        TImmutableFile locked(file);
        if (!locked.Locked)
            QSKIP("chattr is not available");
        QString refusedLogin, refusedFile;
        bool focusOnLogin = false, openAfterFile = false;
        QString loginAfterFile;
        TRealDialogs real;
        real.Then([&](QWidget* d) {
            auto* login = d->findChild<QLineEdit*>("LabeledEdit1");
            QTest::mouseClick(login, Qt::LeftButton);
            KvTypeText(login, QStringLiteral("Müller ✓"));
            d->findChild<QComboBox*>("ComboBox1")->setEditText("SRC");
            auto* ok = d->findChild<TKvComPanel*>()->findChild<QPushButton*>(QStringLiteral("btnOk"));
            QTest::mouseClick(ok, Qt::LeftButton);
            focusOnLogin = d->isVisible() && KvWaitForFocus(login);
            QTest::keyClick(login, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(login, QStringLiteral("Mueller"));
            QTest::mouseClick(ok, Qt::LeftButton);
            openAfterFile = d->isVisible();
            loginAfterFile = login->text();
            locked.Release();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        real.Then(KvReadAndPress(refusedLogin, QStringLiteral("ОК")));
        real.Then(KvReadAndPress(refusedFile, QStringLiteral("OK")));
        QVERIFY(TPluginHost::Config("inserting", file, kSection, "ExportData"));
        QVERIFY2(real.Done(), qPrintable(real.Report()));
        QVERIFY2(refusedLogin.contains(QStringLiteral("Поле «Логин»: символ «ü» (U+00FC) не представим в кодировке windows-1251")),
                 qPrintable(refusedLogin));
        QVERIFY(focusOnLogin);
        QVERIFY2(refusedFile.contains(QStringLiteral("Не удалось записать файл настроек")), qPrintable(refusedFile));
        QVERIFY(openAfterFile);
        QCOMPARE(loginAfterFile, QStringLiteral("Mueller"));
        TKvIniFile ini(file);
        ini.SetSafeSaving(false);
        QCOMPARE(ini.ReadString(kSection, "PROD__IMP_USERNAME", ""), QStringLiteral("Mueller"));
        QCOMPARE(ini.ReadString(kSection, "PROD__IMP_ALIAS", ""), QStringLiteral("SRC"));
    }

    // Every page title of the dialog shows whole when it opens: the three pages under "Вставка"
    // ("Данные в таблице вставки", "Запрос перед вставкой", "Соотношение полей") side by side.
    void configPageTitlesShowWhole()
    {
        TCopyFixture fx;
        TTestDialogService dialogs;
        QStringList cut;
        dialogs.ExpectModal(QStringLiteral("FormOptions"), [&cut](QDialog* d) {
            d->show();
            d->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
            QApplication::processEvents();
            for (auto* tabs : d->findChildren<QTabWidget*>()) {
                QTabBar* bar = tabs->tabBar();
                for (int i = 0; i < bar->count(); ++i) {
                    const QRect r = bar->tabRect(i);
                    if (!bar->rect().contains(r) || r.width() < bar->fontMetrics().horizontalAdvance(bar->tabText(i))
                        || bar->visibleRegion().intersected(r) != QRegion(r))
                        cut << bar->tabText(i);
                }
            }
            return int(mrCancel);
        });
        QVERIFY(TPluginHost::Config("inserting", fx.FIniFile, kSection, "ExportData"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
    }

    // The dialog lists the aliases and the target's tables when opened, and shows the table's rows.
    void configListsAliasesAndTables()
    {
        TCopyFixture fx;
        TTestDialogService dialogs;
        QStringList aliases, tables;
        int gridRows = -1;
        dialogs.ExpectModal(QStringLiteral("FormOptions"), [&](QDialog* d) {
            auto* source = d->findChild<QComboBox*>("ComboBox1");
            source->showPopup();
            source->hidePopup();
            for (int i = 0; i < source->count(); ++i)
                aliases << source->itemText(i);
            d->findChild<QComboBox*>("ComboBox2")->setEditText("DST");
            auto* table = d->findChild<QComboBox*>("ComboBox3");
            table->showPopup();
            table->hidePopup();
            for (int i = 0; i < table->count(); ++i)
                tables << table->itemText(i);
            table->setCurrentText("COPY");
            gridRows = d->findChild<QTableView*>("DBGrid1")->model()->rowCount();
            return int(mrCancel);
        });
        QVERIFY(TPluginHost::Config("inserting", fx.FIniFile, kSection, "ExportData"));
        QCOMPARE(aliases, (QStringList{"DST", "SRC"}));
        QCOMPARE(tables, QStringList{"COPY"});
        QCOMPARE(gridRows, 1);
        // Cancel writes nothing.
        QVERIFY(!QFile::exists(fx.FIniFile));
    }

    // A Firebird target with its password stored plain, as older files hold it.
    void firebirdTargetInOneTransaction()
    {
        KV_REQUIRE_FB_SERVER();
        TFbTestDatabase fb;
        fb.Exec("CREATE TABLE COPY (ID INTEGER NOT NULL UNIQUE, NAME VARCHAR(40))");
        fb.Exec("INSERT INTO COPY VALUES (100, 'было')");
        TCopyFixture fx;
        {
            TKvIniFile aliases(qEnvironmentVariable("KV_BDE_CONFIG"));
            aliases.SetSafeSaving(false);
            aliases.WriteString("FB", "TYPE", "INTRBASE");
            aliases.WriteString("FB", "SERVER NAME", fb.DatabaseName());
            aliases.UpdateFile();
            Session().Reload();
        }
        QMap<QString, QString> keys{{"PROD__IMP_QUERY", "SELECT ID, NAME FROM ORDERS"},
                                    {"PROD__EXP_ALIAS", "FB"},
                                    {"PROD__EXP_USERNAME", qEnvironmentVariable("KV_TEST_FB_USER")},
                                    {"PROD__EXP_PSWRD", qEnvironmentVariable("KV_TEST_FB_PASSWORD")}};
        // A row that breaks the unique key after three went in: nothing stays.
        keys["PROD__IMP_QUERY"] = "SELECT ID, NAME FROM ORDERS UNION ALL SELECT 100, 'дубль'";
        fx.Settings(keys);
        const QStringList failed = fx.Run();
        QCOMPARE(failed.value(0), QStringLiteral("Ошибка экспорта данных (FB)."));
        QCOMPARE(fb.Rows("SELECT ID, NAME FROM COPY ORDER BY ID"), kBefore);
        keys["PROD__IMP_QUERY"] = "SELECT ID, NAME FROM ORDERS";
        fx.Settings(keys);
        QCOMPARE(fx.Run(), QStringList());
        QCOMPARE(fb.Rows("SELECT COUNT(*) FROM COPY"), QStringList{"5"});
    }
};

QTEST_MAIN(TestInserting)
#include "tst_inserting.moc"
