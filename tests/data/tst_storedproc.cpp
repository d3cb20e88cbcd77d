// The configured stored procedure: the section keys, the call through IBX on the Firebird test
// server (no parameters, one prepare for a call text that stays, the null rules, a failed call
// with its context lines and nothing written) and through BDE on SQLite, where the values are
// bound and the call text is only shown.
#include "FbTestDatabase.h"

#include "data/KvStoredProc.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "framework/db/ado/AdoDataSets.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Session.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/testsupport/ConfigFolderBuilder.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QtTest>

namespace {

// The window's record: QTY integer, NAME string, PRICE float, WHEN date.
struct TSource {
    TSource()
    {
        Data.FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
        Data.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
        Data.FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
        Data.FieldDefs().Add(QStringLiteral("WHEN"), ftDate);
        Data.CreateDataSet();
        Source.SetDataSet(&Data);
    }
    void Record(const QVariant& qty, const QVariant& name, const QVariant& price, const QVariant& when)
    {
        Data.Append();
        Data.FieldByName(QStringLiteral("QTY"))->SetValue(qty);
        Data.FieldByName(QStringLiteral("NAME"))->SetValue(name);
        Data.FieldByName(QStringLiteral("PRICE"))->SetValue(price);
        Data.FieldByName(QStringLiteral("WHEN"))->SetValue(when);
        Data.Post();
    }
    TClientDataSet Data;
    TDataSource Source;
};

TIBDatabase* OpenIB(const TFbTestDatabase& fb, QObject* owner)
{
    auto* db = new TIBDatabase(owner);
    db->SetDatabaseName(fb.DatabaseName());
    db->Params().Add(QStringLiteral("user_name=") + qEnvironmentVariable("KV_TEST_FB_USER", QStringLiteral("SYSDBA")));
    db->Params().Add(QStringLiteral("password=") + qEnvironmentVariable("KV_TEST_FB_PASSWORD"));
    db->Params().Add(QStringLiteral("lc_ctype=WIN1251"));
    db->Open();
    return db;
}

} // namespace

class TStoredProcTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sectionKeys_data();
    void sectionKeys();
    void missingPiecesAreReported();
    void ibxCallsBindAndPrepareOnce();
    void ibxFailureCarriesContextAndRollsBack();
    void bdeBindsValuesAndShowsTheCall();
    void adoPassesEachRecordsValues();

private:
    QTemporaryDir FDir;
    QString FRoot;
};

void TStoredProcTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    TConfigFolderBuilder cfg(FDir.path());
    cfg.SqliteDatabase(QStringLiteral("base.sqlite"), QStringLiteral("CREATE TABLE LOG (V VARCHAR(200));"));
    FRoot = cfg.Write();
    QFile ini(FDir.filePath(QStringLiteral("bde.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[BASE]\r\nTYPE=STANDARD\r\nPATH=%1base.sqlite\r\n").arg(FRoot).toUtf8());
    ini.close();
    qputenv("KV_BDE_CONFIG", FDir.filePath(QStringLiteral("bde.ini")).toUtf8());
    Session().Reload();
}

void TStoredProcTest::sectionKeys_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<QStringList>("expectedParameters");
    QTest::newRow("IBX in capitals") << QStringLiteral("IBX") << QStringList{QStringLiteral("[QTY]"), QStringLiteral("5")}
                                     << int(abIBX) << QStringList{QStringLiteral("[QTY]"), QStringLiteral("5")};
    QTest::newRow("ado") << QStringLiteral("ado") << QStringList{QStringLiteral("[NAME]")} << int(abADO)
                         << QStringList{QStringLiteral("[NAME]")};
    QTest::newRow("unknown is BDE, one empty line is no list")
        << QStringLiteral("paradox") << QStringList{QString()} << int(abBDE) << QStringList();
}

void TStoredProcTest::sectionKeys()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, lines);
    QFETCH(int, expectedMode);
    QFETCH(QStringList, expectedParameters);
    const QString file = FDir.filePath(QStringLiteral("button.ini"));
    QFile::remove(file);
    {
        TKvIniFile ini(file);
        ini.WriteString(QStringLiteral("BUTTON_1"), QStringLiteral("STORED_PROC_NAME"), QStringLiteral("P_LOG"));
        ini.WriteString(QStringLiteral("BUTTON_1"), QStringLiteral("STORED_PROC_ADO_BDE"), mode);
        ini.WriteString(QStringLiteral("BUTTON_1"), QStringLiteral("STORED_PROC_DATABASE"), QStringLiteral("FB"));
        ini.WriteStrings(QStringLiteral("BUTTON_1"), QStringLiteral("STORED_PROC_PARAMETERS"), lines);
    }
    TKvStoredProc proc;
    proc.LoadFromFile(file, QStringLiteral("BUTTON_1"));
    QCOMPARE(int(proc.ADO_BDE_Mode()), expectedMode);
    QCOMPARE(proc.StoredProc(), QStringLiteral("P_LOG"));
    QCOMPARE(proc.DataBaseName(), QStringLiteral("FB"));
    QCOMPARE(proc.ScriptBegin(), QStringLiteral("EXECUTE PROCEDURE"));
    QCOMPARE(proc.ScriptEnd(), QStringLiteral(";"));
    QCOMPARE(proc.Parameters().ToStringList(), expectedParameters);
    proc.LoadFromIni(nullptr, QStringLiteral("BUTTON_1")); // no file: nothing changes
    QCOMPARE(proc.StoredProc(), QStringLiteral("P_LOG"));
}

void TStoredProcTest::missingPiecesAreReported()
{
    TTestDialogService dialogs;
    TKvStoredProc proc;
    proc.SetStoredProc(QStringLiteral("P_LOG"));
    proc.SetDataBaseName(QStringLiteral("BASE"));
    dialogs.ExpectMessage(QStringLiteral("Не определен источник данных."));
    QVERIFY(!proc.RunStoredProc());
    TDataSource empty;
    proc.SetDataSource(&empty);
    dialogs.ExpectMessage(QStringLiteral("Не определен набор данных."));
    QVERIFY(!proc.RunStoredProc());

    TSource src;
    proc.SetDataSource(&src.Source);
    proc.SetDataBaseName(QString());
    dialogs.ExpectMessage(QStringLiteral("Не определено имя базы данных."));
    QVERIFY(!proc.RunStoredProc());
    proc.SetADO_BDE_Mode(abADO);
    dialogs.ExpectMessage(QStringLiteral("Не определена строка подключения."));
    QVERIFY(!proc.RunStoredProc());
    dialogs.VerifyAllUsed();

    proc.SetDataBaseName(QStringLiteral("FB"));
    proc.SetStoredProc(QString());
    KV_EXPECT_THROW(proc.RunStoredProc(), EKvException, QStringLiteral("Не задана хранимая процедура."));
    proc.SetADO_BDE_Mode(abIBX);
    proc.SetStoredProc(QStringLiteral("P_LOG"));
    KV_EXPECT_THROW(proc.RunStoredProc(), EKvException, QStringLiteral("Не определено имя базы данных."));

    // The data source goes away with its window.
    auto* gone = new TDataSource();
    proc.SetDataSource(gone);
    delete gone;
    QCOMPARE(proc.DataSource(), nullptr);
}

void TStoredProcTest::ibxCallsBindAndPrepareOnce()
{
    KV_REQUIRE_FB_SERVER();
    TFbTestDatabase fb;
    fb.Exec(QStringLiteral("CREATE TABLE LOG (N INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                           "A INTEGER, B VARCHAR(40), C DOUBLE PRECISION, D DATE)"));
    fb.Exec(QStringLiteral("CREATE PROCEDURE P_TICK AS BEGIN INSERT INTO LOG (B) VALUES ('tick'); END"));
    fb.Exec(QStringLiteral("CREATE PROCEDURE P_LOG (A INTEGER, B VARCHAR(40), C DOUBLE PRECISION, D DATE) AS "
                           "BEGIN INSERT INTO LOG (A, B, C, D) VALUES (:A, :B, :C, :D); END"));
    QObject window;
    TIBDatabase* db = OpenIB(fb, &window);
    TSource src;
    src.Record(5, QStringLiteral("O'Neil"), 1.5, QDate(2026, 3, 8));

    TKvStoredProc proc;
    proc.SetDataSource(&src.Source);
    proc.SetADO_BDE_Mode(abIBX);
    proc.SetDataBaseName(QStringLiteral("FB"));
    QCOMPARE(proc.GetSQLText(), QString());
    proc.SetIBDatabase(db);

    // Without parameters: no parentheses.
    proc.SetStoredProc(QStringLiteral("P_TICK"));
    QVERIFY(proc.RunStoredProc());
    QCOMPARE(proc.GetSQLText(), QStringLiteral("EXECUTE PROCEDURE P_TICK ;"));
    QVERIFY(!proc.IBTransaction()->InTransaction());

    // The same call text twice: one prepare; the values of each record at the moment of the run.
    proc.SetStoredProc(QStringLiteral("P_LOG"));
    proc.Parameters().SetText(QStringLiteral("[QTY]\n[NAME]\n[PRICE]\n[WHEN]"));
    QVERIFY(proc.RunStoredProc());
    QCOMPARE(proc.GetSQLText(), QStringLiteral("EXECUTE PROCEDURE P_LOG(?, ?, ?, ?) ;"));
    const int prepares = proc.IBPrepareCount();
    src.Record(QVariant(), QVariant(), QVariant(), QVariant());
    QVERIFY(proc.RunStoredProc());
    QCOMPARE(proc.IBPrepareCount(), prepares);
    QStringList debug;
    proc.FillDebugParamValues(debug);
    QCOMPARE(debug, (QStringList{QStringLiteral("Param_0: NULL"), QStringLiteral("Param_1: NULL"),
                                 QStringLiteral("Param_2: NULL"), QStringLiteral("Param_3: NULL")}));

    // Fixed values as text, blank entries as NULL; an empty string field is NULL too.
    src.Record(7, QString(), QVariant(), QVariant());
    proc.Parameters().SetText(QStringLiteral("[QTY]\n[NAME]\n 2.25 \n "));
    QVERIFY(proc.RunStoredProc());
    QCOMPARE(proc.IBPrepareCount(), prepares);

    QCOMPARE(fb.Rows(QStringLiteral("SELECT A, B, C, D FROM LOG ORDER BY N")),
             (QStringList{QStringLiteral("<null>|tick|<null>|<null>"), QStringLiteral("5|O'Neil|1.5|2026-03-08"),
                          QStringLiteral("<null>|<null>|<null>|<null>"), QStringLiteral("7|<null>|2.25|<null>")}));

    // The name stands in the call as the configuration writes it: a quoted name of blanks or of
    // Cyrillic letters too.
    fb.Exec(QStringLiteral("CREATE PROCEDURE \"My Proc\" (A INTEGER) AS BEGIN INSERT INTO LOG (A, B) VALUES (:A, 'my'); END"));
    fb.Exec(QStringLiteral("CREATE PROCEDURE \"Журнал\" (A INTEGER) AS BEGIN INSERT INTO LOG (A, B) VALUES (:A, 'ru'); END"));
    proc.Parameters().SetText(QStringLiteral("[QTY]"));
    proc.SetStoredProc(QStringLiteral("\"My Proc\""));
    QVERIFY(proc.RunStoredProc());
    QCOMPARE(proc.GetSQLText(), QStringLiteral("EXECUTE PROCEDURE \"My Proc\"(?) ;"));
    proc.SetStoredProc(QStringLiteral("\"Журнал\""));
    QVERIFY(proc.RunStoredProc());
    QCOMPARE(fb.Rows(QStringLiteral("SELECT A, B FROM LOG WHERE B IN ('my', 'ru') ORDER BY N")),
             (QStringList{QStringLiteral("7|my"), QStringLiteral("7|ru")}));
    proc.SetStoredProc(QStringLiteral("P_LOG"));

    // A missing field: the substitution error around "Не найдено поле: ".
    proc.Parameters().SetText(QStringLiteral("[NO_SUCH]\n1\n2\n3"));
    KV_EXPECT_THROW(proc.RunStoredProc(), EKvException,
                    QStringLiteral("Ошибка при подcтановки параметров хранимой процедуры\rНе найдено поле: NO_SUCH"));
    QVERIFY(!proc.IBTransaction()->InTransaction());
}

void TStoredProcTest::ibxFailureCarriesContextAndRollsBack()
{
    KV_REQUIRE_FB_SERVER();
    TFbTestDatabase fb;
    fb.Exec(QStringLiteral("CREATE TABLE LOG (B VARCHAR(40))"));
    fb.Exec(QStringLiteral("CREATE PROCEDURE P_HALF (A INTEGER, B VARCHAR(40)) AS DECLARE X INTEGER; "
                           "BEGIN INSERT INTO LOG (B) VALUES (:B); X = 1 / :A; END"));
    QObject window;
    TIBDatabase* db = OpenIB(fb, &window);
    TSource src;
    src.Record(0, QStringLiteral("half"), QVariant(), QVariant());
    TKvStoredProc proc;
    proc.SetDataSource(&src.Source);
    proc.SetADO_BDE_Mode(abIBX);
    proc.SetDataBaseName(QStringLiteral("FB"));
    proc.SetIBDatabase(db);
    proc.SetStoredProc(QStringLiteral("P_HALF"));
    proc.Parameters().SetText(QStringLiteral("[QTY]\n[NAME]"));
    try {
        proc.RunStoredProc();
        QFAIL("the division by zero should raise");
    } catch (const EKvException& e) {
        const QStringList context = e.InfoContext();
        QVERIFY2(context.size() >= 4, qPrintable(context.join(QLatin1Char('\n'))));
        QCOMPARE(context.mid(context.size() - 4),
                 (QStringList{QStringLiteral("Процедура: P_HALF"), QStringLiteral("Параметры:"),
                              QStringLiteral("Param_0: '0'"), QStringLiteral("Param_1: 'half'")}));
    }
    QVERIFY(!proc.IBTransaction()->InTransaction());
    QCOMPARE(fb.Rows(QStringLiteral("SELECT B FROM LOG")), QStringList());
    // The component runs again after the failure.
    src.Data.Edit();
    src.Data.FieldByName(QStringLiteral("QTY"))->SetAsInteger(2);
    src.Data.Post();
    QVERIFY(proc.RunStoredProc());
    QCOMPARE(fb.Rows(QStringLiteral("SELECT B FROM LOG")), QStringList{QStringLiteral("half")});
}

void TStoredProcTest::bdeBindsValuesAndShowsTheCall()
{
    // SQLite has no procedures: the framing words make the call a statement that shows how
    // each value arrives (JSON_ARRAY keeps the types: text quoted, numbers bare, null).
    TSource src;
    TKvStoredProc proc;
    proc.SetDataSource(&src.Source);
    proc.SetDataBaseName(QStringLiteral("BASE"));
    proc.SetScriptBegin(QStringLiteral("INSERT INTO LOG (V) SELECT"));
    proc.SetStoredProc(QStringLiteral("JSON_ARRAY"));
    // A fixed entry is written into the call as it stands (the configuration's own SQL: a literal,
    // a number, an expression); the record's values are bound.
    proc.Parameters().SetText(QStringLiteral("[QTY]\n[NAME]\n[PRICE]\n'it''s fixed'\n \n7\nCURRENT_DATE"));

    src.Record(5, QStringLiteral("O'Neil"), 1.5, QDate(2026, 3, 8));
    QVERIFY(proc.RunStoredProc());
    QCOMPARE(proc.GetSQLText(),
             QStringLiteral("INSERT INTO LOG (V) SELECT JSON_ARRAY(5,'O''Neil',1.5,'it''s fixed',NULL,7,CURRENT_DATE) ;"));
    // Null text goes as an empty string, null numbers as NULL.
    src.Record(QVariant(), QVariant(), QVariant(), QVariant());
    QVERIFY(proc.RunStoredProc());
    // A hostile value stays a value.
    src.Record(1, QStringLiteral("x'); DROP TABLE LOG; --"), 2, QVariant());
    QVERIFY(proc.RunStoredProc());

    TQuery q;
    q.SetDatabaseName(QStringLiteral("BASE"));
    q.SetSQL(QStringLiteral("SELECT V FROM LOG ORDER BY ROWID"));
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << q.FieldByName(QStringLiteral("V"))->AsString();
    q.Close();
    // SQLite's CURRENT_DATE is the day in UTC.
    const QString today = QStringLiteral(",\"%1\"]").arg(QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate));
    QCOMPARE(rows, (QStringList{QStringLiteral("[5,\"O'Neil\",1.5,\"it's fixed\",null,7") + today,
                                QStringLiteral("[null,\"\",null,\"it's fixed\",null,7") + today,
                                QStringLiteral("[1,\"x'); DROP TABLE LOG; --\",2.0,\"it's fixed\",null,7") + today}));

    proc.Parameters().SetText(QStringLiteral("[MISSING]"));
    KV_EXPECT_THROW(proc.RunStoredProc(), EKvException, QStringLiteral("Не найдено поле: MISSING"));
}

void TStoredProcTest::adoPassesEachRecordsValues()
{
    // The parameter list is built anew from the current record on every run; the save and
    // restore around a run keep the configured entries.
    TSource src;
    TKvStoredProc proc;
    proc.SetDataSource(&src.Source);
    proc.SetADO_BDE_Mode(abADO);
    proc.Parameters().SetText(QStringLiteral("[NAME]-[QTY]\nfixed"));
    QStringList seen;
    for (int i = 1; i <= 3; ++i) {
        src.Record(i, QStringLiteral("O'Neil %1").arg(i), QVariant(), QVariant());
        proc.SaveStoredParameters();
        proc.Parameters().Add(QStringLiteral("macro of record %1").arg(i));
        QVERIFY(proc.DefineParametersADO());
        QStringList values;
        TParams& params = proc.StoredProcADO()->Parameters();
        for (int p = 0; p < params.Count(); ++p)
            values << params.Items(p).AsString();
        seen << values.join(QLatin1Char('|'));
        proc.RestoreStoredParameters();
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("O'Neil 1-1|fixed|macro of record 1"),
                                QStringLiteral("O'Neil 2-2|fixed|macro of record 2"),
                                QStringLiteral("O'Neil 3-3|fixed|macro of record 3")}));
    QCOMPARE(proc.Parameters().Count(), 2);
    proc.Parameters().SetText(QStringLiteral("[NOPE]"));
    QVERIFY(!proc.DefineParametersADO());
}

QTEST_MAIN(TStoredProcTest)
#include "tst_storedproc.moc"
