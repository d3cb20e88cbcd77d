// The Firebird log database: the back-end contract of the log databases and the loader on a
// database made from Common/sql/firebird-log.sql, the binding to the alias, and the record
// history lists that only this back end builds.
#include "Common/KvSpyLogDBFactory.h"
#include "Common/KvSpyLogDBFirebird.h"
#include "FbStoreScripts.h"
#include "SpyLogDBSuite.h"
#include "data/KvAliasConnectionList.h"
#include "framework/db/DataSource.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const TFbTestDatabase& SharedDb()
{
    static std::unique_ptr<TFbTestDatabase> db;
    if (!db) {
        db = std::make_unique<TFbTestDatabase>();
        KvRunFbScript(*db, QStringLiteral("firebird-log.sql"));
    }
    return *db;
}

void EmptyDb()
{
    SharedDb().Exec(QStringLiteral("EXECUTE BLOCK AS BEGIN DELETE FROM ULVO_FIELDVALUES; DELETE FROM ULVO_HISTORY; "
                                   "DELETE FROM ULVO_METHOD_NAMES; END"));
}

QList<QStringList> SelectRows(TKvSpyLogDB* db, const QString& sql)
{
    TdmSpyLogFirebird* dm = static_cast<TKvSpyLogDBFirebird*>(db)->DataModule();
    TIBQuery q;
    q.SetDatabase(dm->dbSpyLog);
    q.SetTransaction(dm->trSpyLogWrite->InTransaction() ? dm->trSpyLogWrite : dm->trSpyLogRead);
    q.SetSQL(sql);
    q.Open();
    QList<QStringList> rows;
    for (; !q.Eof(); q.Next()) {
        QStringList row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Fields(i)->AsString();
        rows << row;
    }
    q.Close();
    return rows;
}

TDateTime At(int h, int m, int s, int ms, int day = 15)
{
    return EncodeDate(2024, 1, day) + (h * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}

} // namespace

class TestKvSpyLogFirebird : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString Cfg() const { return FDir.path() + QStringLiteral("/cfg/"); }

    // A fresh back end over the emptied shared database, made by the factory of a configuration
    // that names the Firebird log database, connected for writing.
    TKvSpyLogDB* Create()
    {
        EmptyDb();
        auto* factory = new TKvSpyLogDBFactory();
        factory->Configure(Cfg(), QString(), QStringLiteral("LOG"), ldbFirebird);
        TKvSpyLogDB* db = factory->SpyLogDB();
        db->setParent(nullptr);
        connect(db, &QObject::destroyed, factory, [factory] { factory->deleteLater(); });
        db->Connect(true);
        return db;
    }

    TSpyLogDBSuite Suite()
    {
        TSpyLogDBSuite suite;
        suite.Create = [this] { return Create(); };
        suite.Select = SelectRows;
        suite.History = QStringLiteral("ULVO_HISTORY");
        suite.FieldValues = QStringLiteral("ULVO_FIELDVALUES");
        suite.MethodNames = QStringLiteral("ULVO_METHOD_NAMES");
        suite.UserColumn = QStringLiteral("ULVO_USER");
        return suite;
    }

private slots:
    void initTestCase()
    {
        KvInstallAliasListLoader();
        KV_REQUIRE_FB_SERVER();
        QDir().mkpath(Cfg());
        KvWriteFbAlias(Cfg(), QStringLiteral("LOG"), SharedDb());
    }

    void contract()
    {
        TManualClock clock(At(10, 0, 0, 0));
        TSpyLogDBSuite suite = Suite();
        suite.WriteEventAndPeriods();
        if (QTest::currentTestFailed())
            return;
        suite.EditingResult();
        if (QTest::currentTestFailed())
            return;
        suite.FieldValuesAndMethods();
        if (QTest::currentTestFailed())
            return;
        suite.CopyEvents();
    }

    void loader()
    {
        TManualClock clock(At(10, 0, 0, 0, 20));
        QTemporaryDir dir;
        TSpyLogDBSuite suite = Suite();
        const QString root = dir.path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("cfg"));
        KvWriteFbAlias(root + QStringLiteral("cfg/"), QStringLiteral("LOG"), SharedDb());
        suite.LoadAndDecode(root);
    }

    // A method name added twice is kept once; deleting an event takes its field values along.
    void methodNamesAreSingleAndFieldValuesFollowTheirEvent()
    {
        std::unique_ptr<TKvSpyLogDB> db(Create());
        db->AddMethod(QStringLiteral("Inner.Delete"), QStringLiteral("Удаление"));
        db->AddMethod(QStringLiteral("Inner.Delete"), QStringLiteral("Другое"));
        TKvLogEvent e;
        db->WriteEvent(QString(), *TSpyLogDBSuite::MakeEvent(e, QStringLiteral("a"), QStringLiteral("Inner.Delete"),
                                                           EncodeDate(2024, 1, 15), 1, QString()));
        const int code = SelectRows(db.get(), QStringLiteral("SELECT MAX(CODE) FROM ULVO_HISTORY")).first().first().toInt();
        db->AddFieldValues(code, QStringLiteral("ID|Код"), QStringLiteral("1"), QString(), QStringLiteral("ID"),
                           QStringLiteral("Код"));
        db->Commit();
        QCOMPARE(SelectRows(db.get(), QStringLiteral("SELECT NAME_RUS FROM ULVO_METHOD_NAMES")),
                 QList<QStringList>{{QStringLiteral("Удаление")}});
        db->EmptyHistory();
        QCOMPARE(SelectRows(db.get(), QStringLiteral("SELECT COUNT(*) FROM ULVO_FIELDVALUES")),
                 QList<QStringList>{{QStringLiteral("0")}});
        db->Disconnect();
    }

    // The history of a record: events of the window with a field value of any key, newest first,
    // with the screenshots of the dialog's opening and closing; the field values follow the row.
    void recordHistory_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("error");
        QTest::newRow("one key, newest first") << "ID" << "7" << QStringList{"Удалить", "Изменить"} << "";
        QTest::newRow("two keys, second matches") << "ID;NAME" << "8|Склад"
                                                  << QStringList{"Изменить"} << "";
        QTest::newRow("quoted value kept whole") << "NAME" << "'Склад|№2'" << QStringList{} << "";
        QTest::newRow("more names than values") << "ID;NAME" << "7" << QStringList{} << KvSpyLogDBText::KeyCountMismatch;
        QTest::newRow("empty value dropped") << "ID;NAME" << "7|" << QStringList{} << KvSpyLogDBText::KeyCountMismatch;
        QTest::newRow("no key") << "" << "" << QStringList{} << KvSpyLogDBText::NoKeyField;
    }
    void recordHistory()
    {
        QFETCH(QString, names);
        QFETCH(QString, values);
        QFETCH(QStringList, actions);
        QFETCH(QString, error);
        std::unique_ptr<TKvSpyLogDB> db(Create());
        db->SetLogFilePath(QStringLiteral("/log/"));
        TKvLogEvent e;
        const TDateTime d = EncodeDate(2024, 1, 15);
        auto write = [&](const QString& action, const QString& run, int window) {
            db->WriteEvent(QString(), *TSpyLogDBSuite::MakeEvent(e, action, run, d, window, QString()));
            return SelectRows(db.get(), QStringLiteral("SELECT MAX(CODE) FROM ULVO_HISTORY")).first().first().toInt();
        };
        const int edit = write(QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), 3);
        write(QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"), 3);
        write(QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"), 3);
        const int del = write(QStringLiteral("Удалить"), QStringLiteral("Inner.Delete"), 3);
        const int other = write(QStringLiteral("Чужое"), QStringLiteral("Inner.Edit"), 4);
        db->AddFieldValues(edit, QStringLiteral("ID|Код"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("ID"),
                           QStringLiteral("Код"));
        db->AddFieldValues(edit, QStringLiteral("NAME|Имя"), QStringLiteral("Склад"), QStringLiteral("Склад 2"),
                           QStringLiteral("NAME"), QStringLiteral("Имя"));
        db->AddFieldValues(del, QStringLiteral("ID|Код"), QStringLiteral("7"), QString(), QStringLiteral("ID"),
                           QStringLiteral("Код"));
        db->AddFieldValues(other, QStringLiteral("ID|Код"), QStringLiteral("7"), QString(), QStringLiteral("ID"),
                           QStringLiteral("Код"));
        db->Commit();

        if (!error.isEmpty()) {
            KV_EXPECT_THROW(db->GetWindowAddOrEditHistory(3, names, values), EKvException, error);
            return;
        }
        TDataSet* list = db->GetWindowAddOrEditHistory(3, names, values);
        QCOMPARE(db->GetWindowAddOrEditHistoryDataSource()->DataSet(), list);
        QStringList got;
        for (list->First(); !list->Eof(); list->Next())
            got << list->FieldByName(QStringLiteral("ACTIONNAME"))->AsString();
        QCOMPARE(got, actions);
        if (actions.contains(QStringLiteral("Изменить"))) {
            QVERIFY(list->Locate(QStringLiteral("CODE"), edit, {}));
            QCOMPARE(list->FieldByName(QStringLiteral("PIC_EDITBEGIN"))->AsString(),
                     QStringLiteral("/log/Иванов\\20240115 100000 000.jpg"));
            QVERIFY(!list->FieldByName(QStringLiteral("PIC_EDITEND"))->IsNull());
            TDataSet* values2 = db->GetWinRecordEditValuesDataSet();
            QStringList changed;
            for (values2->First(); !values2->Eof(); values2->Next())
                changed << values2->FieldByName(QStringLiteral("FIELDCAPTION"))->AsString() + QLatin1Char('=')
                               + values2->FieldByName(QStringLiteral("CHANGED"))->AsString().trimmed();
            changed.sort();
            QCOMPARE(changed, (QStringList{QStringLiteral("Имя=Да"), QStringLiteral("Код=")}));
        }
        list->Close();
        db->Disconnect();
    }

    // The deletions and procedure calls of a window with their field values.
    void deletionsAndProcedureCalls()
    {
        std::unique_ptr<TKvSpyLogDB> db(Create());
        TKvLogEvent e;
        const TDateTime d = EncodeDate(2024, 1, 15);
        db->WriteEvent(QString(), *TSpyLogDBSuite::MakeEvent(e, QStringLiteral("Удалить"), QStringLiteral("Inner.Delete"), d, 5, QString()));
        const int del = SelectRows(db.get(), QStringLiteral("SELECT MAX(CODE) FROM ULVO_HISTORY")).first().first().toInt();
        db->WriteEvent(QString(), *TSpyLogDBSuite::MakeEvent(e, QStringLiteral("Пересчёт"), QStringLiteral("Inner.RunStoredProc"), d, 5, QString()));
        db->AddFieldValues(del, QStringLiteral("ID|Код"), QStringLiteral("9"), QString(), QStringLiteral("ID"), QStringLiteral("Код"));
        db->Commit();
        TDataSet* deleted = db->GetWindowDeleteHistory(5);
        QCOMPARE(deleted->RecordCount(), 1);
        QCOMPARE(db->GetWinRecordDeleteValuesDataSet()->FieldByName(QStringLiteral("OLDVALUE"))->AsString(), QStringLiteral("9"));
        QCOMPARE(db->GetWindowDeleteHistory(6)->RecordCount(), 0);
        TDataSet* calls = db->GetWindowSPCallHistory(5);
        QCOMPARE(calls->FieldByName(QStringLiteral("ACTIONNAME"))->AsString(), QStringLiteral("Пересчёт"));
        QVERIFY(db->GetWinSPCallHistoryDetailDataSet()->Eof());
        QCOMPARE(db->GetWindowSPCallHistoryDataSource()->DataSet(), calls);
        db->Disconnect();
    }

    // A store on a WIN1251 database, reached in WIN1251 or in UTF8: the letters it lacks go in as
    // the day file writes them, the load reports nothing, a second load adds nothing, and the
    // record's history is found by the value as typed.
    void lettersTheStoreLacks_data()
    {
        QTest::addColumn<QString>("charset");
        QTest::newRow("WIN1251 connection") << "WIN1251";
        QTest::newRow("UTF8 connection") << "UTF8";
    }
    void lettersTheStoreLacks()
    {
        QFETCH(QString, charset);
        TManualClock clock(At(10, 0, 0, 0, 20));
        EmptyDb();
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        const QString log = root + QStringLiteral("log/");
        const QString cfg = root + QStringLiteral("cfg/");
        QDir().mkpath(log);
        QDir().mkpath(cfg);
        KvWriteFbAlias(cfg, QStringLiteral("LOG"), SharedDb());
        {
            TKvIniFile ini(cfg + QStringLiteral("aliases.ini"));
            ini.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("CHARSET_0"), charset);
            ini.UpdateFile();
        }
        const QString name = QStringLiteral("Müller ✓");
        auto line = [](const QString& action, const QString& run, const QString& data) {
            return QStringList{action, QStringLiteral("15.01.2024"), QStringLiteral("10:00:00"), QStringLiteral("M&#252;ller"),
                               QStringLiteral("Склады"), QStringLiteral("WS-01"), run, QString(), QString(),
                               QStringLiteral("3"), QStringLiteral("Склады"), data}
                       .join(QLatin1Char('\t'))
                + QStringLiteral("\r\n");
        };
        const QString written = QStringLiteral("M&#252;ller &#10003;");
        QFile f(log + QStringLiteral("15012024 M&#252;ller.log"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(TCp1251::Encode(line(QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), QString())
                                + line(QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"),
                                       QStringLiteral("ID|Код=7$FD$NAME|Имя=Старое"))
                                + line(QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"),
                                       QStringLiteral("ID|Код=7$FD$NAME|Имя=") + written)));
        f.close();
        QFile methods(cfg + QStringLiteral("method_names.ini"));
        QVERIFY(methods.open(QIODevice::WriteOnly));
        methods.write(TCp1251::Encode(QStringLiteral("Inner.Edit=Изменение\r\n")));
        methods.close();

        auto* factory = new TKvSpyLogDBFactory();
        factory->Configure(cfg, log, QStringLiteral("LOG"), ldbFirebird);
        std::unique_ptr<TKvSpyLogDB> db(factory->SpyLogDB());
        db->setParent(nullptr);
        connect(db.get(), &QObject::destroyed, factory, [factory] { factory->deleteLater(); });
        TKvSpyLog spy;
        spy.SetLogFilePath(log);
        spy.SetRemotePath(cfg);
        spy.SetErrorFileName(root + QStringLiteral("ErrorLog.txt"));
        for (int load = 0; load < 2; ++load) {
            spy.SaveToDBDirect(db.get(), 0, 0);
            QVERIFY2(!QFile::exists(root + QStringLiteral("ErrorLog.txt")),
                     qPrintable(TCp1251::Decode([&] {
                         QFile e(root + QStringLiteral("ErrorLog.txt"));
                         return e.open(QIODevice::ReadOnly) ? e.readAll() : QByteArray();
                     }())));
        }
        db->Connect(false);
        QCOMPARE(SelectRows(db.get(), QStringLiteral("SELECT ULVO_USER, LOGFILENAME, DATA FROM ULVO_HISTORY ORDER BY CODE")).last(),
                 (QStringList{QStringLiteral("M&#252;ller"), log + QStringLiteral("15012024 M&#252;ller.log"),
                              QStringLiteral("ID|Код=7$FD$NAME|Имя=") + written}));
        QCOMPARE(SelectRows(db.get(), QStringLiteral("SELECT COUNT(*) FROM ULVO_HISTORY")).first().first(), QStringLiteral("3"));
        QCOMPARE(SelectRows(db.get(), QStringLiteral("SELECT OLDVALUE, NEWVALUE FROM ULVO_FIELDVALUES WHERE FIELDNAME = 'NAME'")),
                 (QList<QStringList>{{QStringLiteral("Старое"), written}}));
        TDataSet* history = db->GetWindowAddOrEditHistory(3, QStringLiteral("NAME"), name);
        QCOMPARE(history->RecordCount(), 1);
        QCOMPARE(history->FieldByName(QStringLiteral("ACTIONNAME"))->AsString(), QStringLiteral("Изменить"));
        history->Close();
        db->Disconnect();
    }

    // The first Connect binds the database to the alias; a failure leaves it unbound and the next
    // Connect tries again.
    void bindingToTheAlias()
    {
        TKvSpyLogDBFactory factory;
        factory.Configure(FDir.path() + QStringLiteral("/none/"), QString(), QStringLiteral("LOG"), ldbFirebird);
        auto* db = qobject_cast<TKvSpyLogDBFirebird*>(factory.SpyLogDB());
        QVERIFY(db);
        QCOMPARE(db->DBAlias(), QStringLiteral("LOG"));
        QVERIFY(db->GetConnectionString(true).isEmpty());
        KV_EXPECT_THROW(db->Connect(false), EKvException, QStringLiteral("Соединение с именем LOG не найдено"));
        QVERIFY(!db->Prepared());
        QDir().mkpath(FDir.path() + QStringLiteral("/none"));
        KvWriteFbAlias(FDir.path() + QStringLiteral("/none/"), QStringLiteral("LOG"), SharedDb(), QStringLiteral("ADO"));
        KV_EXPECT_THROW(db->Connect(false), EKvException,
                        QStringLiteral("Тип соединения с именем LOG не подходит для плагина анализа журналов Firebird"));
        factory.SetRemotePath(Cfg());
        db->Connect(false);
        QVERIFY(db->Prepared());
        db->Disconnect();
    }
};

QTEST_MAIN(TestKvSpyLogFirebird)
#include "tst_kvspylogfirebird.moc"
