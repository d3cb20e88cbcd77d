// SQLite statements on the sqlite3 library: one statement per text, schema changes seen by
// later statements, values in and out with their types, a cursor that lets go of its lock and
// finds its place again, the journal a database file takes.
#include "framework/db/DatabaseError.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/db/sql/SqlValues.h"

#include <QtTest>
#include <sqlite3.h>

namespace {


// The journal a database file keeps, as another program opening it finds it.
QString JournalMode(const QString& file)
{
    sqlite3* db = nullptr;
    QString mode;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return mode;
}

} // namespace

// What a column of the record store keeps of a cursor's value: converted to the field's type
// when it can be, else taken as the column's kind takes it.
QVariant Stored(const QVariant& value, TFieldType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    QVariant c;
    if (!ConvertToFieldType(value, type, c))
        c = value;
    if (!c.isValid() || c.isNull())
        return {};
    switch (ValueKindOf(type)) {
    case TValueKind::Int32: return c.toInt();
    case TValueKind::Int64: return c.toLongLong();
    case TValueKind::Float:
    case TValueKind::DateTime: return c.toDouble();
    case TValueKind::String: return c.toString();
    default: return c;
    }
}

class TSqliteStatementTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("s%1.sqlite").arg(++FCount));
        FDb = std::make_unique<TQtSqlConnection>(TQtSqlConnection::skSQLite, FFile, true);
        FDb->Open();
        FDb->ExecDirect(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), D DATE, X DOUBLE)"));
    }
    void cleanup()
    {
        FDb.reset();
    }

    void oneStatementPerText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "SELECT ID FROM T" << true;
        QTest::newRow("semicolon") << "SELECT ID FROM T;" << true;
        QTest::newRow("trailing comment") << "SELECT ID FROM T; -- done" << true;
        QTest::newRow("two statements") << "SELECT ID FROM T; DELETE FROM T" << false;
        QTest::newRow("empty") << "   " << false;
    }
    void oneStatementPerText()
    {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        auto st = FDb->CreateStatement();
        bool ok = true;
        try {
            st->Prepare(sql);
        } catch (const EDatabaseError&) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
    }

    void schemaChangesAreSeen()
    {
        QCOMPARE(FDb->TableColumns(QStringLiteral("T")).size(), 4);
        QCOMPARE(FDb->PrimaryKey(QStringLiteral("T")), QStringList{QStringLiteral("ID")});
        auto st = FDb->CreateStatement();
        st->Prepare(QStringLiteral("ALTER TABLE T ADD COLUMN NOTE TEXT"));
        st->Execute({});
        QCOMPARE(FDb->TableColumns(QStringLiteral("T")).size(), 5);
        auto sel = FDb->CreateStatement();
        sel->Prepare(QStringLiteral("SELECT * FROM T"));
        QCOMPARE(sel->Describe().size(), 5);
        QCOMPARE(sel->Describe().last().DataType, ftMemo);
    }

    void valuesRoundTrip()
    {
        auto ins = FDb->CreateStatement();
        ins->Prepare(QStringLiteral("INSERT INTO T (ID, NAME, D, X) VALUES (?, ?, ?, ?)"));
        QCOMPARE(ins->Execute({qlonglong(1), QStringLiteral("Ёлка 'в' лесу"), QDate(2024, 2, 29), 1.5}), qint64(1));
        QCOMPARE(ins->Execute({qlonglong(2), QVariant(), QVariant(), QVariant()}), qint64(1));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ins->Execute({qlonglong(3)})); // too few values
        auto sel = FDb->CreateStatement();
        sel->Prepare(QStringLiteral("SELECT ID, NAME, D, X FROM T WHERE ID >= ? ORDER BY ID"));
        auto cur = sel->Open({1});
        QVariantList row;
        QVERIFY(cur->Fetch(row));
        QCOMPARE(row[0].toLongLong(), 1LL);
        QCOMPARE(row[1].toString(), QStringLiteral("Ёлка 'в' лесу"));
        QCOMPARE(row[2].toDate(), QDate(2024, 2, 29));
        QCOMPARE(row[3].toDouble(), 1.5);
        QVERIFY(cur->Fetch(row));
        QVERIFY(row[1].isNull());
        QCOMPARE(row[2].metaType().id(), int(QMetaType::QDate)); // a null keeps its column's type
        QVERIFY(!cur->Fetch(row));
        QVERIFY(!cur->Fetch(row));
    }

    // A data set reads rows straight into its store; every value must come out as the cursor's
    // own row would give it, whatever the bytes in the file.
    void dataSetRowsMatchCursorRows_data()
    {
        QTest::addColumn<QString>("values");
        QTest::newRow("plain") << "1, 'Anna', '2024-02-29', 1.25";
        QTest::newRow("cyrillic") << "2, 'Ёлка в лесу', '1999-12-31', -0.1";
        QTest::newRow("latin-1 letters") << "3, 'Café Müller', NULL, 3";
        QTest::newRow("astral") << "4, 'a😀b', '2024-13-01', NULL";
        QTest::newRow("byte order mark") << "5, CAST(X'EFBBBF41' AS TEXT), '24-1-1', 1e300";
        QTest::newRow("malformed utf-8") << "6, CAST(X'41C328FF42E282' AS TEXT), 20240101, 7";
        QTest::newRow("overlong and surrogate") << "7, CAST(X'C0AFEDA080' AS TEXT), '', 'x'";
        QTest::newRow("empty and big") << "8, '', '2024-01-01 10:00:00', 123456789012.5";
        QTest::newRow("integer out of range") << "5000000000, 'big key', NULL, 1";
    }
    void dataSetRowsMatchCursorRows()
    {
        QFETCH(QString, values);
        FDb->ExecDirect(QStringLiteral("INSERT INTO T (ID, NAME, D, X) VALUES (") + values + QStringLiteral(")"));
        auto sel = FDb->CreateStatement();
        sel->Prepare(QStringLiteral("SELECT ID, NAME, D, X FROM T"));
        auto cur = sel->Open({});
        QVariantList row;
        QVERIFY(cur->Fetch(row));
        cur->Close();

        TDatabase db;
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.Params().Add(QStringLiteral("PATH=") + FFile);
        db.Open();
        TQuery q;
        q.SetDatabase(&db);
        q.SQL().SetText(QStringLiteral("SELECT ID, NAME, D, X FROM T"));
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        for (int i = 0; i < q.FieldCount(); ++i) {
            TField* f = q.Fields(i);
            const QVariant expected = Stored(row[i], f->DataType());
            QCOMPARE(f->IsNull(), !expected.isValid());
            QCOMPARE(f->Value().toString(), expected.toString());
        }
    }

    // Every integer column of SQLite keeps 64 bits: one declared INTEGER (a key or not) reads
    // whole; one declared narrower keeps its type, and a value past it is refused with the field
    // named, never cut to its low bits.
    void integerColumnsKeepEveryDigit()
    {
        FDb->ExecDirect(QStringLiteral("CREATE TABLE N (K INTEGER PRIMARY KEY, I INT, S SMALLINT)"));
        FDb->ExecDirect(QStringLiteral("INSERT INTO N VALUES (1234567890123456, 9007199254740993, 7)"));
        TDatabase db;
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.Params().Add(QStringLiteral("PATH=") + FFile);
        db.Open();
        TQuery q;
        q.SetDatabase(&db);
        q.SQL().SetText(QStringLiteral("SELECT K, I, S FROM N"));
        q.Open();
        QCOMPARE(q.Fields(0)->AsString(), QStringLiteral("1234567890123456"));
        QCOMPARE(q.Fields(1)->AsLargeInt(), Q_INT64_C(9007199254740993));
        QCOMPARE(q.Fields(1)->DisplayText(), QStringLiteral("9007199254740993"));
        QCOMPARE(q.Fields(2)->AsInteger(), 7);
        q.Close();
        FDb->ExecDirect(QStringLiteral("UPDATE N SET S = 5000000000"));
        try {
            q.Open();
            QFAIL(qPrintable(QStringLiteral("read as ") + q.Fields(2)->AsString()));
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("Значение 5000000000 вне допустимого диапазона поля 'S'")),
                     qPrintable(e.Message()));
        }
    }

    // Texts of a database kept in UTF-16 (its encoding chosen before anything was in it) read as
    // they were written, as those of a UTF-8 one.
    void utf16DatabaseTexts_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-8") << "UTF-8";
        QTest::newRow("UTF-16le") << "UTF-16le";
        QTest::newRow("UTF-16be") << "UTF-16be";
    }
    void utf16DatabaseTexts()
    {
        QFETCH(QString, encoding);
        const QString file = FDir.filePath(QStringLiteral("enc%1.sqlite").arg(++FCount));
        {
            TQtSqlConnection c(TQtSqlConnection::skSQLite, file, true);
            c.Open();
            c.ExecDirect(QStringLiteral("PRAGMA encoding = '%1'").arg(encoding));
            c.ExecDirect(QStringLiteral("CREATE TABLE E (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))"));
            c.ExecDirect(QStringLiteral("INSERT INTO E VALUES (1, 'Ёлка'), (2, 'a😀b'), (3, ''), (4, 'plain')"));
        }
        TDatabase db;
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.Params().Add(QStringLiteral("PATH=") + file);
        db.Open();
        TQuery q;
        q.SetDatabase(&db);
        q.SQL().SetText(QStringLiteral("SELECT NAME FROM E ORDER BY ID"));
        q.Open();
        QStringList names;
        for (; !q.Eof(); q.Next())
            names << q.Fields(0)->AsString();
        QCOMPARE(names, QStringList({QStringLiteral("Ёлка"), QStringLiteral("a😀b"), QString(), QStringLiteral("plain")}));
    }

    // A column without a declared type holds every row's value: its type comes from all the rows,
    // not from the first (5 * 400 is an integer, 5 * 415.5 a fraction); a declared column keeps
    // its declaration.
    void undeclaredColumnsHoldEveryRow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("integer first, fraction later")
            << "SELECT QUANTITY * PRICE AS TOTAL FROM L ORDER BY ID" << int(ftFloat)
            << QStringList{"2\u00a0000,00", "2\u00a0077,50", "0,50"};
        QTest::newRow("bound value") << "SELECT QUANTITY * PRICE FROM L WHERE ID >= ? ORDER BY ID -- a comment ends the text" << int(ftFloat)
                                     << QStringList{"2\u00a0000,00", "2\u00a0077,50", "0,50"};
        QTest::newRow("integers only") << "SELECT QUANTITY * 2 AS Q2 FROM L ORDER BY ID" << int(ftLargeint)
                                       << QStringList{"10", "10", "4"};
        QTest::newRow("null first") << "SELECT CASE WHEN ID = 1 THEN NULL ELSE PRICE END AS P FROM L ORDER BY ID;"
                                    << int(ftFloat) << QStringList{"", "415,50", "0,25"};
        QTest::newRow("number and text") << "SELECT CASE WHEN ID = 1 THEN 7 ELSE NAME END AS V FROM L ORDER BY ID"
                                         << int(ftString) << QStringList{"7", "b", "c"};
        QTest::newRow("declared") << "SELECT QUANTITY FROM L ORDER BY ID -- the column's own type (SQLite's 64 bits)" << int(ftLargeint)
                                  << QStringList{"5", "5", "2"};
    }
    void undeclaredColumnsHoldEveryRow()
    {
        QFETCH(QString, sql);
        QFETCH(int, type);
        QFETCH(QStringList, texts);
        FDb->ExecDirect(QStringLiteral("CREATE TABLE L (ID INTEGER PRIMARY KEY, QUANTITY INTEGER, PRICE NUMERIC(15,2), "
                                       "NAME VARCHAR(10))"));
        FDb->ExecDirect(QStringLiteral("INSERT INTO L VALUES (1, 5, 400, 'a'), (2, 5, 415.5, 'b'), (3, 2, 0.25, 'c')"));
        TDatabase db;
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.Params().Add(QStringLiteral("PATH=") + FFile);
        db.Open();
        TQuery q;
        q.SetDatabase(&db);
        q.SQL().SetText(sql);
        if (q.Params().Count() > 0)
            q.Params().Items(0).SetValue(1);
        q.SetPacketRecords(1); // the first packet holds the first row only
        q.Open();
        TField* f = q.Fields(0);
        QCOMPARE(int(f->DataType()), type);
        if (type == ftFloat)
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        QStringList shown;
        for (; !q.Eof(); q.Next())
            shown << f->DisplayText();
        QCOMPARE(shown, texts);
    }

    // "yyyy-mm-dd" texts are read in place: calendar dates as QDate reads them, anything else as
    // the general date parser reads it.
    void isoDatesReadInPlace_data()
    {
        QTest::addColumn<QString>("text");
        for (const char* t : {"2024-02-29", "2000-02-29", "1900-02-29", "2023-02-29", "2023-02-28", "0001-01-01",
                              "9999-12-31", "2024-04-30", "2024-04-31", "2024-00-10", "2024-12-32", "1582-10-10",
                              "0000-01-01", "2024-1-010"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void isoDatesReadInPlace()
    {
        QFETCH(QString, text);
        auto ins = FDb->CreateStatement();
        ins->Prepare(QStringLiteral("INSERT INTO T (ID, D) VALUES (1, ?)"));
        ins->Execute({text});
        auto sel = FDb->CreateStatement();
        sel->Prepare(QStringLiteral("SELECT D FROM T"));
        auto cur = sel->Open({});
        QVariantList row;
        QVERIFY(cur->Fetch(row));
        const QDate iso = QDate::fromString(text, Qt::ISODate);
        const QVariant expected = iso.isValid() ? QVariant(iso) : SqlValues::ParseDateValue(QVariant(text), ftDate);
        QCOMPARE(row[0].toDate(), expected.toDate());
    }

    void tableSeesItsNewColumnAfterReopen()
    {
        FDb->ExecDirect(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'a')"));
        TDatabase db;
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.Params().Add(QStringLiteral("PATH=") + FFile);
        db.Open();
        TTable t;
        t.SetDatabase(&db);
        t.SetTableName(QStringLiteral("T"));
        t.Open();
        QCOMPARE(t.FieldCount(), 4);
        t.Close();
        FDb->ExecDirect(QStringLiteral("ALTER TABLE T ADD COLUMN NOTE TEXT")); // another connection
        FDb->ExecDirect(QStringLiteral("UPDATE T SET NOTE = 'n'"));
        t.Open();
        QCOMPARE(t.FieldCount(), 5);
        QCOMPARE(t.FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("n"));
        t.Close();
        t.SetIndexFieldNames(QStringLiteral("NAME"));
        t.Open();
        QCOMPARE(t.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("a"));
    }

    void closedCursorReleasesTheFile()
    {
        auto ins = FDb->CreateStatement();
        ins->Prepare(QStringLiteral("INSERT INTO T (ID) VALUES (?)"));
        for (int i = 1; i <= 5; ++i)
            ins->Execute({i});
        auto sel = FDb->CreateStatement();
        sel->Prepare(QStringLiteral("SELECT ID FROM T"));
        auto cur = sel->Open({});
        QVariantList row;
        QVERIFY(cur->Fetch(row));
        cur->Close();
        // Another connection may write at once: the reader holds no lock after Close.
        TQtSqlConnection other(TQtSqlConnection::skSQLite, FFile);
        other.Open();
        other.ExecDirect(QStringLiteral("PRAGMA busy_timeout=0"));
        other.ExecDirect(QStringLiteral("BEGIN EXCLUSIVE"));
        other.ExecDirect(QStringLiteral("COMMIT"));
    }

    // A window reads its rows in packets, and between them holds nothing: another workstation
    // saves at once, without waiting. The rows read on are each the table's once, those shown
    // stay as they were, and what the other connection did past them is seen. So it is whether
    // the statement starts again after the last key read or steps past the rows it had.
    void unfinishedReadLetsOthersWrite_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("gone");  // IDs the window no longer gets
        QTest::addColumn<QList<int>>("added"); // IDs it gets besides 1..310
        struct TChange {
            const char* name;
            QString sql;
            QList<int> gone, added;
        };
        const QList<TChange> changes{
            {"nothing", QString(), {}, {}},
            {"added and deleted at the end",
             "INSERT INTO T (ID, NAME) VALUES (1000, 'n'); DELETE FROM T WHERE ID = 300", {300}, {1000}},
            {"shown rows deleted", "DELETE FROM T WHERE ID <= 20", {}, {}},
            {"a row added before the shown", "INSERT INTO T (ID, NAME) VALUES (0, 'n')", {}, {}},
            {"every row renamed", "UPDATE T SET NAME = 'x'", {}, {}},
            // None of the rows read last is left as it was read, and the rows before them moved.
            {"every row renamed, a shown row deleted", "UPDATE T SET NAME = 'x'; DELETE FROM T WHERE ID = 5", {}, {}},
            {"every row renamed, a row added before the shown",
             "UPDATE T SET NAME = 'x'; INSERT INTO T (ID, NAME) VALUES (0, 'n')", {}, {}},
            {"every row renamed, two shown rows deleted",
             "UPDATE T SET NAME = 'x'; DELETE FROM T WHERE ID IN (2, 3)", {}, {}},
        };
        const QList<QPair<QString, QString>> selects{
            {QStringLiteral("by key"), QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID")},
            {QStringLiteral("sorted"), QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID + 0")},
        };
        for (const auto& select : selects)
            for (const TChange& c : changes)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(select.first, QString::fromLatin1(c.name))))
                    << select.second << c.sql << c.gone << c.added;
    }
    void unfinishedReadLetsOthersWrite()
    {
        QFETCH(QString, select);
        QFETCH(QString, change);
        QFETCH(QList<int>, gone);
        QFETCH(QList<int>, added);
        FDb->ExecDirect(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 310) "
                                       "INSERT INTO T (ID, NAME) SELECT I, 'n' || I FROM N"));
        TDatabase db;
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.Params().Add(QStringLiteral("PATH=") + FFile);
        db.Open();
        QCOMPARE(JournalMode(FFile), QStringLiteral("delete")); // the file keeps the journal other programs expect
        TQuery q;
        q.SetDatabase(&db);
        q.SQL().SetText(select);
        q.Open();
        QVERIFY(!q.AllFetched());
        const int shown = q.RecordCount();
        QVERIFY(shown > 0 && shown < 310);
        QList<int> expected;
        for (int id = 1; id <= 310; ++id)
            if (!gone.contains(id))
                expected << id;
        expected << added;
        // Another workstation writes, not waiting for the window.
        {
            TQtSqlConnection other(TQtSqlConnection::skSQLite, FFile);
            other.Open();
            other.ExecDirect(QStringLiteral("PRAGMA busy_timeout=0"));
            other.ExecDirect(QStringLiteral("BEGIN EXCLUSIVE"));
            for (const QString& sql : change.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                other.ExecDirect(sql.trimmed());
            other.ExecDirect(QStringLiteral("COMMIT"));
        }
        // Scrolling on, a packet at a time, then to the end; the other connection writes between.
        QList<int> ids;
        QStringList names;
        q.First();
        int packets = 0;
        while (!q.Eof()) {
            ids << q.FieldByName(QStringLiteral("ID"))->AsInteger();
            names << q.FieldByName(QStringLiteral("NAME"))->AsString();
            q.Next();
            if (ids.size() % 50 == 0 && ++packets % 2 == 0) {
                TQtSqlConnection other(TQtSqlConnection::skSQLite, FFile);
                other.Open();
                other.ExecDirect(QStringLiteral("PRAGMA busy_timeout=0"));
                other.ExecDirect(QStringLiteral("BEGIN EXCLUSIVE"));
                other.ExecDirect(QStringLiteral("UPDATE T SET X = %1 WHERE ID = 1").arg(packets));
                other.ExecDirect(QStringLiteral("COMMIT"));
            }
        }
        QCOMPARE(ids, expected);
        if (change.isEmpty())
            for (int i = 0; i < ids.size(); ++i)
                QCOMPARE(names[i], QStringLiteral("n%1").arg(ids[i]));
        else if (change.startsWith(QLatin1String("UPDATE")))
            QCOMPARE(names.last(), QStringLiteral("x"));
        // Read to its end, the statement holds nothing either.
        TQtSqlConnection other(TQtSqlConnection::skSQLite, FFile);
        other.Open();
        other.ExecDirect(QStringLiteral("PRAGMA busy_timeout=0"));
        other.ExecDirect(QStringLiteral("BEGIN EXCLUSIVE"));
        other.ExecDirect(QStringLiteral("DELETE FROM T"));
        other.ExecDirect(QStringLiteral("COMMIT"));
    }

    // Reading on after a pause, a statement that reads a table in the order of its integer key
    // starts after the last key read: SQLite gives each row once, however many packets. Any
    // other statement still gives the right rows.
    void readingOnStartsAfterTheLastKey_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("from"); // the value of "?", if any
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("once"); // each row comes from SQLite once
        QTest::newRow("key rising") << "SELECT ID, NAME, KV_SEEN(ID) AS SEEN FROM T ORDER BY ID" << QVariant() << 1
                                    << 700 << true;
        QTest::newRow("key falling") << "SELECT ID, NAME, KV_SEEN(ID) AS SEEN FROM T ORDER BY ID DESC" << QVariant()
                                     << 700 << 1 << true;
        QTest::newRow("the table's own order, the key renamed")
            << "SELECT NAME, ID AS K, KV_SEEN(ID) FROM T" << QVariant() << 1 << 700 << true;
        QTest::newRow("a bound range of the key")
            << "SELECT ID, NAME, KV_SEEN(ID) FROM T WHERE ID > ? ORDER BY ID -- from a value" << QVariant(100) << 101
            << 700 << true;
        QTest::newRow("a bound range, key falling")
            << "SELECT ID, NAME, KV_SEEN(ID) FROM T WHERE ID <= ? ORDER BY ID DESC;" << QVariant(650) << 650 << 1
            << true;
        QTest::newRow("sorted by an expression")
            << "SELECT ID, NAME, KV_SEEN(ID) FROM T ORDER BY -ID" << QVariant() << 700 << 1 << false;
        QTest::newRow("two tables") << "SELECT T.ID, U.NAME, KV_SEEN(T.ID) FROM T JOIN T AS U ON U.ID = T.ID ORDER BY T.ID"
                                    << QVariant() << 1 << 700 << false;
        QTest::newRow("the key named twice")
            << "SELECT ID, X AS ID, KV_SEEN(ID) FROM T ORDER BY 1" << QVariant() << 1 << 700 << false;
    }
    void readingOnStartsAfterTheLastKey()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, from);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, once);
        FDb->ExecDirect(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 700) "
                                       "INSERT INTO T (ID, NAME, X) SELECT I, 'n' || I, I FROM N"));
        TDatabase db;
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.Params().Add(QStringLiteral("PATH=") + FFile);
        db.Open();
        auto* connection = dynamic_cast<TQtSqlConnection*>(db.SqlConnection());
        QVERIFY(connection);
        QList<qint64> seen; // the keys of the rows SQLite made, in order
        sqlite3_create_function_v2(
            static_cast<sqlite3*>(connection->SqliteHandle()), "KV_SEEN", 1, SQLITE_UTF8, &seen,
            [](sqlite3_context* c, int, sqlite3_value** v) {
                static_cast<QList<qint64>*>(sqlite3_user_data(c))->append(sqlite3_value_int64(v[0]));
                sqlite3_result_text(c, "seen", -1, SQLITE_STATIC); // a text: no look at the whole result for its type
            },
            nullptr, nullptr, nullptr);
        TQuery q;
        q.SetDatabase(&db);
        q.SQL().SetText(sql);
        if (from.isValid())
            q.Params().Items(0).SetValue(from);
        q.Open();
        QList<qint64> ids, expected;
        for (int id = first; id != last + (last > first ? 1 : -1); id += last > first ? 1 : -1)
            expected << id;
        // A packet at a time, another workstation saving now and then between them.
        TField* key = q.Fields(sql.contains(QLatin1String("SELECT NAME")) ? 1 : 0);
        for (; !q.Eof(); q.Next()) {
            ids << key->AsLargeInt();
            if (ids.size() % 120 == 0) {
                TQtSqlConnection other(TQtSqlConnection::skSQLite, FFile);
                other.Open();
                other.ExecDirect(QStringLiteral("PRAGMA busy_timeout=0"));
                other.ExecDirect(QStringLiteral("UPDATE T SET X = X + 1 WHERE ID = 1"));
            }
        }
        QCOMPARE(ids, expected);
        if (once)
            QCOMPARE(seen, expected);
        else
            QVERIFY(seen.size() > expected.size()); // read again past the rows it had
    }

    // A refresh while rows read ahead wait drops them with the rows read: the table comes back
    // as it is now, each row once, and the window stays on its row.
    void refreshDropsTheRowsReadAhead()
    {
        FDb->ExecDirect(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 700) "
                                       "INSERT INTO T (ID, NAME) SELECT I, 'n' || I FROM N"));
        TDatabase db;
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.Params().Add(QStringLiteral("PATH=") + FFile);
        db.Open();
        TTable t;
        t.SetDatabase(&db);
        t.SetTableName(QStringLiteral("T"));
        t.SetIndexFieldNames(QStringLiteral("ID"));
        t.Open();
        while (t.FieldByName(QStringLiteral("ID"))->AsInteger() < 120)
            t.Next();
        FDb->ExecDirect(QStringLiteral("DELETE FROM T WHERE ID IN (5, 130)"));
        FDb->ExecDirect(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (701, 'n701')"));
        t.Refresh();
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->AsInteger(), 120);
        QList<int> ids, expected;
        for (t.First(); !t.Eof(); t.Next())
            ids << t.FieldByName(QStringLiteral("ID"))->AsInteger();
        for (int id = 1; id <= 701; ++id)
            if (id != 5 && id != 130)
                expected << id;
        QCOMPARE(ids, expected);
        QCOMPARE(t.RecordCount(), expected.size());
    }

    // A value that its field cannot hold, met among the rows read ahead, is told when the reader
    // comes to it: the rows before it are all shown, and reading on goes on after it.
    void valueOutOfRangeAheadIsToldWhereItStands()
    {
        FDb->ExecDirect(QStringLiteral("CREATE TABLE N (K INTEGER PRIMARY KEY, S SMALLINT)"));
        FDb->ExecDirect(QStringLiteral("WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R WHERE I < 200) "
                                       "INSERT INTO N SELECT I, CASE I WHEN 120 THEN 5000000000 ELSE I END FROM R"));
        TDatabase db;
        db.SetDriverName(QStringLiteral("STANDARD"));
        db.Params().Add(QStringLiteral("PATH=") + FFile);
        db.Open();
        TQuery q;
        q.SetDatabase(&db);
        q.SQL().SetText(QStringLiteral("SELECT K, S FROM N ORDER BY K"));
        q.Open();
        QList<int> ids{q.Fields(0)->AsInteger()};
        QStringList errors;
        while (errors.size() < 3) {
            try {
                q.Next();
            } catch (const EDatabaseError& e) {
                errors << e.Message();
                continue;
            }
            if (q.Eof())
                break;
            ids << q.Fields(0)->AsInteger();
            QCOMPARE(q.Fields(1)->AsInteger(), ids.last());
        }
        QList<int> expected;
        for (int k = 1; k <= 200; ++k)
            if (k != 120)
                expected << k;
        QCOMPARE(ids, expected);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("Значение 5000000000 вне допустимого диапазона поля 'S'")),
                 qPrintable(errors.first()));
    }

    void errorsNameTheServerText()
    {
        auto st = FDb->CreateStatement();
        try {
            st->Prepare(QStringLiteral("SELECT * FROM MISSING"));
            QFAIL("prepared a missing table");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QLatin1String("no such table")), qPrintable(e.Message()));
        }
        // A failed run leaves the statement usable with other values.
        auto dup = FDb->CreateStatement();
        dup->Prepare(QStringLiteral("INSERT INTO T (ID) VALUES (?)"));
        dup->Execute({1});
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dup->Execute({1}));
        QCOMPARE(dup->Execute({2}), qint64(1));
    }

    // A refusal of the database says why in words; the driver's text follows for the details.
    void refusalsInWords_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("driver");
        QTest::newRow("reference") << "DELETE FROM T WHERE ID = 1" << msg::SqlRefusedForeignKey
                                   << "FOREIGN KEY constraint failed";
        QTest::newRow("key") << "INSERT INTO T (ID) VALUES (1)" << msg::SqlRefusedUnique << "UNIQUE constraint failed";
        QTest::newRow("required") << "INSERT INTO R (ID, T_ID) VALUES (2, NULL)" << msg::SqlRefusedNotNull
                                  << "NOT NULL constraint failed";
        QTest::newRow("not a refusal") << "INSERT INTO MISSING VALUES (1)" << msg::SqlError << "no such table";
    }
    void refusalsInWords()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QFETCH(QString, driver);
        FDb->ExecDirect(QStringLiteral("CREATE TABLE R (ID INTEGER PRIMARY KEY, T_ID INTEGER NOT NULL REFERENCES T(ID))"));
        FDb->ExecDirect(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
        FDb->ExecDirect(QStringLiteral("INSERT INTO R VALUES (1, 1)"));
        try {
            auto st = FDb->CreateStatement();
            st->Prepare(sql);
            st->Execute({});
            QFAIL("the statement ran");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().startsWith(message.section(QStringLiteral("%1"), 0, 0)), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(driver), qPrintable(e.Message()));
            QVERIFY2(e.ServerMessage().contains(driver), qPrintable(e.ServerMessage()));
        }
    }

private:
    QTemporaryDir FDir;
    QString FFile;
    int FCount = 0;
    std::unique_ptr<TQtSqlConnection> FDb;
};

QTEST_GUILESS_MAIN(TSqliteStatementTest)
#include "tst_sqlite_statement.moc"
