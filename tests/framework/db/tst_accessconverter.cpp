// MS Access files converted to SQLite: every table of three real files (Jet 3, Jet 4, ACE 12)
// holds the rows that mdb-export reads, the types the data-set layer sees, auto-increment keys
// that go on, and the safety of the conversion (original kept, converting twice, damaged copies,
// a stop, the ADO connection that converts on open).
#include "fixtures/AccessFixtures.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/access/AccessConverter.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/platform/FileReplace.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/testsupport/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QSet>
#include <QUuid>
#include <QtEndian>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList kFixtures = {QStringLiteral("nwind.mdb"), QStringLiteral("DateTestDatabase.mdb"),
                               QStringLiteral("ASampleDatabase.accdb")};

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One line of mdb-export -e: fields separated by commas, text in double quotes (doubled inside),
// \r \n \t \\ escaped; an empty unquoted field is Null (nullopt).
QList<std::optional<QString>> ParseCsvLine(const QString& line)
{
    QList<std::optional<QString>> fields;
    int i = 0;
    const int n = line.size();
    while (true) {
        if (i < n && line[i] == QLatin1Char('"')) {
            QString v;
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        v += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (line[i] == QLatin1Char('\\') && i + 1 < n) {
                    const QChar c = line[i + 1];
                    v += c == QLatin1Char('r') ? QChar('\r') : c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('t') ? QChar('\t') : c;
                    i += 2;
                    continue;
                }
                v += line[i++];
            }
            fields.append(v);
        } else {
            const int comma = line.indexOf(QLatin1Char(','), i);
            const QString v = line.mid(i, comma < 0 ? -1 : comma - i);
            fields.append(v.isEmpty() ? std::nullopt : std::optional<QString>(v));
            i = comma < 0 ? n : comma;
        }
        if (i >= n)
            break;
        ++i; // the comma
        if (i == n) {
            fields.append(std::nullopt);
            break;
        }
    }
    return fields;
}

QString Number(double v) { return QString::number(v, 'g', 7); }

// A valid "yyyy-MM-dd hh:mm:ss" (mdb-export prints day 0 for dates it cannot handle).
bool ValidStamp(const QString& text)
{
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid();
}

class TSqliteFile {
public:
    explicit TSqliteFile(const QString& file) : FName(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(file);
        db.open();
    }
    ~TSqliteFile()
    {
        QSqlDatabase::database(FName).close();
        QSqlDatabase::removeDatabase(FName);
    }
    QSqlDatabase Db() const { return QSqlDatabase::database(FName); }
    QVariant Value(const QString& sql) const
    {
        QSqlQuery q(Db());
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }
    // Declared type of each column.
    QStringList Types(const QString& table) const
    {
        QStringList types;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (q.next())
            types.append(q.value(2).toString().toUpper());
        return types;
    }

private:
    QString FName;
};

// The damaged copy AFile, alone in its folder AFolder, is refused for the reason AWhy and left as
// it was, with no scratch file beside it.
void VerifyRefusedAsDamaged(const QString& AFile, const QString& AFolder, const QString& AWhy)
{
    const QByteArray before = KvFileHash(AFile);
    try {
        const auto r = TAccessConverter::ConvertInPlace(AFile);
        QFAIL(qPrintable(QStringLiteral("converted: %1").arg(r.Tables.join(QStringLiteral(", ")))));
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("повреждённая или неполная база данных MS Access")), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(AWhy), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QStringLiteral("файл не изменён")), qPrintable(e.Message()));
    }
    QCOMPARE(KvFileHash(AFile), before);
    QCOMPARE(QDir(AFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.mdb")});
}

} // namespace

class TAccessConverterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsMatchMdbExport_data();
    void rowsMatchMdbExport();
    void valuesKeepTheirMeaning_data();
    void valuesKeepTheirMeaning();
    void typesAsTheDataSetLayerSeesThem_data();
    void typesAsTheDataSetLayerSeesThem();
    void autoIncrementGoesOn_data();
    void autoIncrementGoesOn();
    void inPlaceKeepsTheOriginalAndRunsOnce();
    void keptNameNeverOverwrites();
    void inPlaceKeepsRightsAndClearsLeftovers();
    void damagedCopiesAreRefused_data();
    void damagedCopiesAreRefused();
    void damagedCatalogueRowsAreRefused_data();
    void damagedCatalogueRowsAreRefused();
    void renamedColumnsAreRefused_data();
    void renamedColumnsAreRefused();
    void lengthsShorterThanTheValuesAreRefused_data();
    void lengthsShorterThanTheValuesAreRefused();
    void longValuesOffTheirPagesAreRefused_data();
    void longValuesOffTheirPagesAreRefused();
    void oneScratchNamePerConversion();
    void stopLeavesNothing();
    void limitsEndTheReading_data();
    void limitsEndTheReading();
    void readingKilledFromOutsideIsAnInterruption();
    void mutantsAreConvertedWholeOrRefused();
    void adoConnectionConvertsOnOpen();
    void cutRolesStoreIsNotOpened();
    void privateCopyLeavesTheFolderAlone();
    void privateCopyIgnoresWhatOthersPutThere();

private:
    QString Converted(const QString& fixture) const { return FDir.filePath(fixture + QStringLiteral(".sqlite")); }

    QTemporaryDir FDir;
};

void TAccessConverterTest::initTestCase()
{
    KV_NEED_ACCESS_FIXTURES();
    QVERIFY(FDir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty(), "mdbtools is not installed");
    for (const QString& f : kFixtures) {
        QVERIFY(TAccessConverter::IsAccessFile(KvAccessFixture(f)));
        const auto r = TAccessConverter::ConvertFile(KvAccessFixture(f), Converted(f));
        QVERIFY(r.Converted);
        QVERIFY(!r.Tables.isEmpty());
    }
    QCOMPARE(TAccessConverter::FormatName(KvAccessFixture(QStringLiteral("nwind.mdb"))), QStringLiteral("Jet 3"));
    QCOMPARE(TAccessConverter::FormatName(KvAccessFixture(QStringLiteral("DateTestDatabase.mdb"))), QStringLiteral("Jet 4"));
    QCOMPARE(TAccessConverter::FormatName(KvAccessFixture(QStringLiteral("ASampleDatabase.accdb"))), QStringLiteral("ACE 12"));
    // The converted files are SQLite, not MS Access.
    QVERIFY(!TAccessConverter::IsAccessFile(Converted(kFixtures[0])));
}

void TAccessConverterTest::rowsMatchMdbExport_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("table");
    for (const QString& f : kFixtures) {
        const QStringList tables = RunTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), KvAccessFixture(f)})
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(!tables.isEmpty(), qPrintable(f));
        for (const QString& t : tables)
            QTest::newRow(qPrintable(f + QLatin1Char('/') + t)) << f << t;
    }
}

void TAccessConverterTest::rowsMatchMdbExport()
{
    QFETCH(QString, fixture);
    QFETCH(QString, table);
    const QString csv = RunTool(QStringLiteral("mdb-export"),
                                {QStringLiteral("-e"), QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-T"),
                                 QStringLiteral("%Y-%m-%d %H:%M:%S"), KvAccessFixture(fixture), table});
    QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    const QStringList header = lines.takeFirst().split(QLatin1Char(','));

    TSqliteFile db(Converted(fixture));
    const QStringList types = db.Types(table);
    QCOMPARE(types.size(), header.size());
    QSqlQuery q(db.Db());
    QVERIFY(q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)));
    QCOMPARE(q.record().count(), header.size());
    for (int i = 0; i < header.size(); ++i)
        QCOMPARE(q.record().fieldName(i), header[i]);

    // Rows compared as sorted lists of canonical texts: numbers to 7 digits, blobs in hex, dates
    // as text; cells that mdb-export cannot print (dates before 1900 or after 2099) are checked
    // against their known values in valuesKeepTheirMeaning.
    auto canonical = [&](int column, const std::optional<QString>& text, const QVariant& stored, bool fromSqlite) -> QString {
        const QString& type = types[column];
        if (fromSqlite ? stored.isNull() : !text)
            return QStringLiteral("<null>");
        if (type.startsWith(QLatin1String("VARCHAR")) || type == QLatin1String("TEXT"))
            return fromSqlite ? stored.toString() : *text;
        if (type == QLatin1String("DATETIME"))
            return fromSqlite ? stored.toString().left(19) : *text;
        if (type == QLatin1String("BLOB"))
            return fromSqlite ? QString::fromLatin1(stored.toByteArray().toHex().toUpper()) : text->toUpper();
        return Number(fromSqlite ? stored.toDouble() : text->toDouble());
    };
    QStringList expected, actual;
    QSet<int> skipped; // cells mdb-export prints wrongly, by column
    QList<QList<std::optional<QString>>> exported;
    for (const QString& line : lines) {
        const auto fields = ParseCsvLine(line);
        QCOMPARE(fields.size(), header.size());
        exported.append(fields);
    }
    for (const auto& fields : exported)
        for (int c = 0; c < fields.size(); ++c)
            if (types[c] == QLatin1String("DATETIME") && fields[c] && !ValidStamp(*fields[c]))
                skipped.insert(c);
    for (const auto& fields : exported) {
        QStringList cells;
        for (int c = 0; c < fields.size(); ++c)
            cells.append(skipped.contains(c) ? QString() : canonical(c, fields[c], QVariant(), false));
        expected.append(cells.join(QLatin1Char('|')));
    }
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < header.size(); ++c)
            cells.append(skipped.contains(c) ? QString() : canonical(c, std::nullopt, q.value(c), true));
        actual.append(cells.join(QLatin1Char('|')));
    }
    expected.sort();
    actual.sort();
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(actual[i], expected[i]);
}

void TAccessConverterTest::valuesKeepTheirMeaning_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");
    const QString nwind = QStringLiteral("nwind.mdb"), dates = QStringLiteral("DateTestDatabase.mdb"),
                  ace = QStringLiteral("ASampleDatabase.accdb");
    QTest::newRow("memo with a line break") << nwind
        << "SELECT Address FROM Employees WHERE EmployeeID = 1" << QVariant(QStringLiteral("507 - 20th Ave. E.\r\nApt. 2A"));
    QTest::newRow("memo with a line break (Jet 4)") << dates
        << "SELECT LongTextCol FROM DateTest WHERE IDCol = 6" << QVariant(QStringLiteral("New line\r\nin field"));
    QTest::newRow("backslashes stay text") << dates
        << "SELECT ShortTextCol FROM DateTest WHERE IDCol = 5" << QVariant(QStringLiteral("Escaped new line \\r\\n in field"));
    QTest::newRow("date and time") << nwind
        << "SELECT OrderDate FROM Orders WHERE OrderID = 10248" << QVariant(QStringLiteral("1994-08-04 00:00:00"));
    QTest::newRow("year 9999") << dates
        << "SELECT DateTimeCol FROM DateTest WHERE IDCol = 2" << QVariant(QStringLiteral("9999-01-01 00:00:00"));
    QTest::newRow("before 1900") << dates
        << "SELECT DateTimeCol || ' ' || DateCol || ' ' || TimeCol FROM DateTest WHERE IDCol = 3"
        << QVariant(QStringLiteral("1898-01-01 00:00:00 1899-01-01 00:00:00 1900-01-01 00:00:00"));
    QTest::newRow("before the year 1000") << dates
        << "SELECT DateTimeCol || ' ' || TimeCol FROM DateTest WHERE IDCol = 4"
        << QVariant(QStringLiteral("0632-01-01 00:00:00 0634-01-01 00:00:00"));
    QTest::newRow("money is a number, not text") << nwind
        << "SELECT typeof(Freight) || ' ' || Freight FROM Orders WHERE OrderID = 10248" << QVariant(QStringLiteral("real 32.38"));
    QTest::newRow("money total to the cent") << nwind
        << "SELECT ROUND(SUM(Freight), 2) FROM Orders" << QVariant(64942.69);
    QTest::newRow("single keeps its decimal") << nwind
        << "SELECT COUNT(*) FROM \"Order Details\" WHERE Discount = 0.15" << QVariant(157);
    QTest::newRow("boolean") << nwind
        << "SELECT COUNT(*) FROM Products WHERE Discontinued = 1" << QVariant(8);
    QTest::newRow("picture as a blob") << nwind
        << "SELECT typeof(Picture) || ' ' || length(Picture) FROM Categories WHERE CategoryID = 1"
        << QVariant(QStringLiteral("blob 10746"));
    QTest::newRow("non-ASCII table name") << nwind << "SELECT COUNT(*) FROM \"Umsätze\"" << QVariant(830);
    QTest::newRow("text key with a space in the table name (ACE)") << ace
        << "SELECT Make FROM \"Asset Items\" WHERE \"Asset No\" = '30050'" << QVariant(QStringLiteral("GEO Rocket"));
    QTest::newRow("two-column primary key") << nwind
        << "SELECT group_concat(name) FROM pragma_table_info('Order Details') WHERE pk > 0" << QVariant(QStringLiteral("OrderID,ProductID"));
    QTest::newRow("unique index kept") << nwind
        << "SELECT \"unique\" FROM pragma_index_list('Categories') WHERE name = 'Categories.CategoryName'" << QVariant(1);
}

void TAccessConverterTest::valuesKeepTheirMeaning()
{
    QFETCH(QString, fixture);
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    TSqliteFile db(Converted(fixture));
    const QVariant v = db.Value(sql);
    QVERIFY2(v.isValid(), qPrintable(sql));
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(v.toDouble(), expected.toDouble());
    else if (expected.typeId() == QMetaType::Int)
        QCOMPARE(v.toInt(), expected.toInt());
    else
        QCOMPARE(v.toString(), expected.toString());
}

void TAccessConverterTest::typesAsTheDataSetLayerSeesThem_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::newRow("auto-increment key") << "Orders" << "OrderID" << int(ftAutoInc);
    // An Access long integer becomes an SQLite INTEGER column, which holds 64-bit values.
    QTest::newRow("long integer") << "Orders" << "EmployeeID" << int(ftLargeint);
    QTest::newRow("integer") << "Products" << "UnitsInStock" << int(ftSmallint);
    QTest::newRow("date and time") << "Orders" << "OrderDate" << int(ftDateTime);
    QTest::newRow("money") << "Orders" << "Freight" << int(ftCurrency);
    QTest::newRow("single") << "Order Details" << "Discount" << int(ftFloat);
    QTest::newRow("text") << "Customers" << "CompanyName" << int(ftString);
    QTest::newRow("memo") << "Employees" << "Notes" << int(ftMemo);
    QTest::newRow("OLE object") << "Employees" << "Photo" << int(ftBlob);
    QTest::newRow("Boolean") << "Products" << "Discontinued" << int(ftBoolean);
}

void TAccessConverterTest::typesAsTheDataSetLayerSeesThem()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, type);
    TQtSqlConnection c(TQtSqlConnection::skSQLite, Converted(kFixtures[0]));
    c.Open();
    const TSqlColumns cols = c.TableColumns(table);
    for (const TSqlColumn& col : cols)
        if (col.Name == column) {
            const int actual = col.AutoIncrement ? int(ftAutoInc) : int(col.DataType);
            QCOMPARE(actual, type);
            if (type == ftString)
                QCOMPARE(col.Size, 40);
            return;
        }
    QFAIL("no such column");
}

void TAccessConverterTest::autoIncrementGoesOn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qlonglong>("next");
    QTest::newRow("after the last row") << "Products" << "ProductName" << "'Tea'" << "ProductID" << 78LL;
    QTest::newRow("orders") << "Orders" << "CustomerID" << "'ALFKI'" << "OrderID" << 11078LL;
    // The last rows were deleted in Access: the numbers they had are not issued again.
    QTest::newRow("after deleted rows") << "Umsätze" << "CustomerID" << "'ALFKI'" << "OrderID" << 11160LL;
}

void TAccessConverterTest::autoIncrementGoesOn()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QFETCH(QString, values);
    QFETCH(QString, key);
    QFETCH(qlonglong, next);
    const QString copy = FDir.filePath(QStringLiteral("autoinc.sqlite"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(Converted(kFixtures[0]), copy));
    TSqliteFile db(copy);
    QSqlQuery q(db.Db());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, columns, values)));
    QCOMPARE(q.lastInsertId().toLongLong(), next);
    QCOMPARE(db.Value(QStringLiteral("SELECT MAX(\"%1\") FROM \"%2\"").arg(key, table)).toLongLong(), next);
}

void TAccessConverterTest::inPlaceKeepsTheOriginalAndRunsOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.mdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("DateTestDatabase.mdb"), file));
    const QByteArray original = KvFileHash(file);
    QStringList seen;
    const auto r = TAccessConverter::ConvertInPlace(file, [&](const TAccessConverter::TProgress& p) {
        seen.append(p.Table);
        return true;
    });
    QVERIFY(r.Converted);
    QCOMPARE(r.KeptAs, file + QStringLiteral(".access"));
    QCOMPARE(r.Rows, 6LL);
    QVERIFY(seen.contains(QStringLiteral("DateTest")));
    QCOMPARE(KvFileHash(r.KeptAs), original);
    QVERIFY(!TAccessConverter::IsAccessFile(file));
    {
        TSqliteFile db(file);
        QCOMPARE(db.Value(QStringLiteral("SELECT COUNT(*) FROM DateTest")).toInt(), 6);
    }
    // Nothing else is left in the folder (no temporary or lock file).
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("log.mdb"), QStringLiteral("log.mdb.access")}));

    // Converting again finds SQLite and changes nothing.
    const QByteArray converted = KvFileHash(file);
    const QDateTime stamp = QFileInfo(file).lastModified();
    const auto again = TAccessConverter::ConvertInPlace(file);
    QVERIFY(!again.Converted);
    QCOMPARE(KvFileHash(file), converted);
    QCOMPARE(QFileInfo(file).lastModified(), stamp);
    QCOMPARE(KvFileHash(r.KeptAs), original);
}

void TAccessConverterTest::keptNameNeverOverwrites()
{
    // An older kept original of different content stays; the new one gets the next name.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("roles.mdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("DateTestDatabase.mdb"), file));
    {
        QFile other(file + QStringLiteral(".access"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("an earlier original");
    }
    const auto r = TAccessConverter::ConvertInPlace(file);
    QCOMPARE(r.KeptAs, file + QStringLiteral(".access-2"));
    QCOMPARE(KvFileHash(r.KeptAs), KvFileHash(KvAccessFixture(QStringLiteral("DateTestDatabase.mdb"))));
    QFile earlier(file + QStringLiteral(".access"));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier original"));
}

// A roles store shared with the configuration's group stays shared once converted, and what a
// conversion killed half-way left beside the file goes (not what a living process holds).
void TAccessConverterTest::inPlaceKeepsRightsAndClearsLeftovers()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("roles.mdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("DateTestDatabase.mdb"), file));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0660) == 0);
    const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
    QVERIFY(::chown(QFile::encodeName(file).constData(), uid_t(-1), group) == 0);
    const QString stale = dir.filePath(QStringLiteral(".roles.mdb.kvtmp-999999-abcDEF")); // no such process
    // A scratch name made from a scratch name, which earlier versions left.
    const QString staleTwice = dir.filePath(QStringLiteral("..roles.mdb.kvtmp-999999-abcDEF.kvtmp-999999-ghiJKL"));
    const QString living = dir.filePath(QStringLiteral(".roles.mdb.kvtmp-%1-abcDEF").arg(::getpid()));
    for (const QString& f : {stale, staleTwice, living}) {
        QFile leftover(f);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
    }
    QVERIFY(TAccessConverter::ConvertInPlace(file).Converted);
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QStringLiteral("660"));
    QCOMPARE(st.st_gid, group);
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(!QFileInfo::exists(staleTwice));
    QVERIFY(QFileInfo::exists(living));
}

void TAccessConverterTest::damagedCopiesAreRefused_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qint64>("keep");    // bytes kept from the start; -1: all
    QTest::addColumn<qint64>("zeroFrom"); // bytes zeroed from there to the end; -1: none
    QTest::addColumn<int>("zeroPage");    // one page zeroed; -1: none
    QTest::addColumn<qint64>("byteAt");   // one byte changed; -1: none
    QTest::addColumn<int>("byteValue");
    QTest::newRow("cut inside a page") << "nwind.mdb" << qint64(1000000) << qint64(-1) << -1 << qint64(-1) << 0;
    QTest::newRow("cut at a page boundary (Jet 3)") << "nwind.mdb" << qint64(2048 * 100) << qint64(-1) << -1 << qint64(-1) << 0;
    // libmdb reads past the end of the file there and the tables after it are missing.
    QTest::newRow("cut at page 597 (Jet 3)") << "nwind.mdb" << qint64(2048 * 597) << qint64(-1) << -1 << qint64(-1) << 0;
    QTest::newRow("cut at a page boundary (ACE)") << "ASampleDatabase.accdb" << qint64(4096 * 40) << qint64(-1) << -1 << qint64(-1) << 0;
    QTest::newRow("header only") << "DateTestDatabase.mdb" << qint64(4096) << qint64(-1) << -1 << qint64(-1) << 0;
    QTest::newRow("pages zeroed (Jet 4)") << "DateTestDatabase.mdb" << qint64(-1) << qint64(4096 * 2) << -1 << qint64(-1) << 0;
    QTest::newRow("catalogue page zeroed (Jet 4)") << "DateTestDatabase.mdb" << qint64(-1) << qint64(-1) << 6 << qint64(-1) << 0;
    // A changed byte gives two rows the same key of a unique index, which MS Access never allows.
    QTest::newRow("duplicate key (Jet 3)") << "nwind.mdb" << qint64(-1) << qint64(-1) << -1 << qint64(1628037) << 0xa4;
}

void TAccessConverterTest::damagedCopiesAreRefused()
{
    QFETCH(QString, fixture);
    QFETCH(qint64, keep);
    QFETCH(qint64, zeroFrom);
    QFETCH(int, zeroPage);
    QFETCH(qint64, byteAt);
    QFETCH(int, byteValue);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.mdb"));
    QVERIFY(KvCopyAccessFixture(fixture, file));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (keep >= 0)
            QVERIFY(f.resize(keep));
        if (zeroFrom >= 0) {
            f.seek(zeroFrom);
            f.write(QByteArray(f.size() - zeroFrom, '\0'));
        }
        if (zeroPage >= 0) {
            f.seek(qint64(zeroPage) * 4096);
            f.write(QByteArray(4096, '\0'));
        }
        if (byteAt >= 0) {
            f.seek(byteAt);
            f.write(QByteArray(1, char(byteValue)));
        }
    }
    const QByteArray before = KvFileHash(file);
    try {
        const auto r = TAccessConverter::ConvertInPlace(file);
        QFAIL(qPrintable(QStringLiteral("a damaged copy was converted: %1 tables, %2 rows").arg(r.Tables.size()).arg(r.Rows)));
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("повреждённая или неполная база данных MS Access")), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QStringLiteral("файл не изменён")), qPrintable(e.Message()));
    }
    QCOMPARE(KvFileHash(file), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.mdb")});
}

namespace {

// The offset of the catalogue (MSysObjects) row of the table whose definition starts at page
// ATablePage: its number and its parent ("Tables", 0x0F000001) on a data page of the catalogue
// (type 1, owned by page 2). -1 unless there is exactly one.
qint64 CatalogueRow(const QByteArray& ABytes, qint64 APageSize, quint32 ATablePage)
{
    QByteArray key(8, '\0');
    qToLittleEndian<quint32>(ATablePage, key.data());
    qToLittleEndian<quint32>(0x0F000001u, key.data() + 4);
    qint64 found = -1;
    for (qint64 at = ABytes.indexOf(key); at >= 0; at = ABytes.indexOf(key, at + 1)) {
        const qint64 page = at / APageSize * APageSize;
        if (ABytes[page] != 0x01 || qFromLittleEndian<quint32>(ABytes.constData() + page + 4) != 2)
            continue;
        if (found >= 0)
            return -1;
        found = at;
    }
    return found;
}

// The catalogue row of the navigation pane's list (MSysNavPaneObjectIDs) of a Jet 4 or ACE file: the
// first row of the catalogue that names it (the name at 30 in UTF-16); -1 when none.
qint64 NavigationListRow(const QString& AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    const QByteArray name = QByteArray(reinterpret_cast<const char*>(u"MSysNavPaneObjectIDs"), 40);
    for (qint64 at = bytes.indexOf(name); at >= 30; at = bytes.indexOf(name, at + 1)) {
        const qint64 row = at - 30;
        const qint64 page = row / 4096 * 4096;
        if (bytes[page] == 0x01 && qFromLittleEndian<quint32>(bytes.constData() + page + 4) == 2
            && qFromLittleEndian<quint32>(bytes.constData() + row + 4) == 0x0F000001u)
            return row;
    }
    return -1;
}

} // namespace

void TAccessConverterTest::damagedCatalogueRowsAreRefused_data()
{
    // One byte of a table's catalogue row changed: the catalogue still reads all its rows, but a
    // table would be lost, renamed, added or read from another table's pages. A catalogue row
    // holds the table's number (its definition's page) at 0, its type at 8, its flags at 26 and
    // its name from 30 (one byte a character in Jet 3, two in Jet 4 and ACE).
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("tablePage");
    QTest::addColumn<int>("offset"); // within the row
    QTest::addColumn<int>("was");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QList<int>>("also"); // a second change: table page, offset, was, value
    QTest::newRow("Orders no longer a table (Jet 3)") << "nwind.mdb" << 449 << 8 << 0x01 << 0x05
                                                      << "таблица со страницы 449 не найдена в списке таблиц" << QList<int>();
    QTest::newRow("Umsätze flagged as a system table (Jet 3)") << "nwind.mdb" << 753 << 29 << 0x00 << 0x80
                                                               << "таблица 'Umsätze' отмечена как системная" << QList<int>();
    QTest::newRow("a system table flagged as the user's (Jet 3)")
        << "nwind.mdb" << 215 << 26 << 0x02 << 0x00 << "системная таблица 'MSysIMEXSpecs' отмечена как таблица пользователя" << QList<int>();
    QTest::newRow("Categories read from the catalogue's pages (Jet 3)") << "nwind.mdb" << 23 << 0 << 0x17 << 0x02
                                                                        << "описаны на одной странице 2" << QList<int>();
    // Jet 3 keeps no second list of names; the catalogue's index on the names keeps their keys.
    QTest::newRow("Orders renamed Ordxrs (Jet 3)") << "nwind.mdb" << 449 << 33 << int('e') << int('x')
                                                   << "имя таблицы 'Ordxrs' не совпадает с указателем имён" << QList<int>();
    QTest::newRow("Umsätze renamed Umsatze (Jet 3)") << "nwind.mdb" << 753 << 33 << 0xe4 << int('a')
                                                     << "имя таблицы 'Umsatze' не совпадает с указателем имён" << QList<int>();
    QTest::newRow("Categories renamed Catégories (Jet 3)") << "nwind.mdb" << 23 << 33 << int('e') << 0xe9
                                                           << "имя таблицы 'Catégories' не совпадает с указателем имён" << QList<int>();
    // A name's character whose weight the real files do not show still has one that is no known
    // character's: a sign, a letter of another alphabet's use, a control character.
    QTest::newRow("Orders renamed Ord€rs (Jet 3)") << "nwind.mdb" << 449 << 33 << int('e') << 0x80
                                                   << "имя таблицы 'Ord€rs' не совпадает с указателем имён" << QList<int>();
    QTest::newRow("Orders renamed Ord:rs (Jet 3)") << "nwind.mdb" << 449 << 33 << int('e') << int(':')
                                                   << "имя таблицы 'Ord:rs' не совпадает с указателем имён" << QList<int>();
    QTest::newRow("Orders renamed Ordñrs (Jet 3)") << "nwind.mdb" << 449 << 33 << int('e') << 0xf1
                                                   << "имя таблицы 'Ordñrs' не совпадает с указателем имён" << QList<int>();
    QTest::newRow("Orders renamed with a control character (Jet 3)")
        << "nwind.mdb" << 449 << 33 << int('e') << 0x01 << "в имени таблицы 'Ord\\x01rs' управляющий символ" << QList<int>();
    QTest::newRow("Shippers renamed with a control character (Jet 3)")
        << "nwind.mdb" << 581 << 30 << int('S') << 0x13 << "в имени таблицы '\\x13hippers' управляющий символ" << QList<int>();
    // A letter with a mark where the name's key has none for it.
    QTest::newRow("Umsätze renamed Umsätzé (Jet 3)") << "nwind.mdb" << 753 << 36 << int('e') << 0xe9
                                                     << "имя таблицы 'Umsätzé' не совпадает с указателем имён" << QList<int>();
    QTest::newRow("Categories renamed Catªgories (Jet 3)") << "nwind.mdb" << 23 << 33 << int('e') << 0xaa
                                                           << "имя таблицы 'Catªgories' не совпадает с указателем имён" << QList<int>();
    QTest::newRow("Umsätze renamed U¤sätze (Jet 3)") << "nwind.mdb" << 753 << 31 << int('m') << 0xa4
                                                     << "имя таблицы 'U¤sätze' не совпадает с указателем имён" << QList<int>();
    QTest::newRow("Shippers renamed Šhippers (Jet 3)") << "nwind.mdb" << 581 << 30 << int('S') << 0x8a
                                                       << "имя таблицы 'Šhippers' не совпадает с указателем имён" << QList<int>();
    QTest::newRow("DateTest renamed DateTYst (Jet 4)") << "DateTestDatabase.mdb" << 18 << 40 << int('e') << int('Y')
                                                       << "таблица 'DateTest' записана в списке объектов как 'DateTYst'" << QList<int>();
    // The navigation pane's list renamed as well: it is found by its columns all the same, and
    // its own name no longer matches its row in it.
    QTest::newRow("DateTest renamed DateTYst, the list renamed too (Jet 4)")
        << "DateTestDatabase.mdb" << 18 << 40 << int('e') << int('Y') << "записана в списке объектов как"
        << QList<int>{-1, 58, int('e'), int('Y')};
    QTest::newRow("Asset Items renamed AssetYItems, the list renamed too (ACE)")
        << "ASampleDatabase.accdb" << 42 << 40 << int(' ') << int('Y') << "записана в списке объектов как"
        << QList<int>{-1, 58, int('e'), int('Y')};
    QTest::newRow("Asset Items no longer a table (ACE)") << "ASampleDatabase.accdb" << 42 << 8 << 0x01 << 0x05
                                                         << "таблица со страницы 42 не найдена в списке таблиц" << QList<int>();
}

void TAccessConverterTest::damagedCatalogueRowsAreRefused()
{
    QFETCH(QString, fixture);
    QFETCH(int, tablePage);
    QFETCH(int, offset);
    QFETCH(int, was);
    QFETCH(int, value);
    QFETCH(QString, why);
    QFETCH(QList<int>, also);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.mdb"));
    QVERIFY(KvCopyAccessFixture(fixture, file));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        const qint64 pageSize = fixture == QLatin1String("nwind.mdb") ? 2048 : 4096;
        QList<QList<int>> changes{{tablePage, offset, was, value}};
        if (!also.isEmpty())
            changes.append(also);
        for (QList<int> change : changes) {
            // The navigation pane's list, wherever the file has it.
            const qint64 row = change[0] < 0 ? NavigationListRow(file) : CatalogueRow(bytes, pageSize, quint32(change[0]));
            QVERIFY2(row >= 0, "the table's catalogue row is not where it was");
            QCOMPARE(int(quint8(bytes[row + change[1]])), change[2]);
            f.seek(row + change[1]);
            f.write(QByteArray(1, char(change[3])));
        }
    }
    VerifyRefusedAsDamaged(file, dir.path(), why);
}

void TAccessConverterTest::renamedColumnsAreRefused_data()
{
    // One byte of a column's name changed in its table's description: the table still reads, but
    // the column would come out under a name the file never gave it, without the properties the
    // file keeps under its name (a required column no longer required). A table's description
    // holds its columns' names before its indexes' (one byte a character in Jet 3 with a byte of
    // length before it, two in Jet 4 and ACE with two).
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("tablePage");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("at"); // the character changed
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("why");
    QTest::newRow("Categories.CategoryID, the key, renamed CatWgoryID (Jet 3)")
        << "nwind.mdb" << 23 << "CategoryID" << 3 << "W" << "в таблице 'Categories' нет столбца 'CategoryID'";
    QTest::newRow("Products.ProductName, required, renamed PgoductName (Jet 3)")
        << "nwind.mdb" << 567 << "ProductName" << 1 << "g" << "в таблице 'Products' нет столбца 'ProductName'";
    QTest::newRow("DateTest.ShortTextCol renamed ShortTeXtCol (Jet 4)")
        << "DateTestDatabase.mdb" << 18 << "ShortTextCol" << 7 << "X" << "в таблице 'DateTest' нет столбца 'ShortTextCol'";
    QTest::newRow("Asset Items.Serial No renamed SeYial No (ACE)")
        << "ASampleDatabase.accdb" << 42 << "Serial No" << 2 << "Y" << "в таблице 'Asset Items' нет столбца 'Serial No'";
}

void TAccessConverterTest::renamedColumnsAreRefused()
{
    QFETCH(QString, fixture);
    QFETCH(int, tablePage);
    QFETCH(QString, column);
    QFETCH(int, at);
    QFETCH(QString, value);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.mdb"));
    QVERIFY(KvCopyAccessFixture(fixture, file));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const bool jet3 = fixture == QLatin1String("nwind.mdb");
        const qint64 pageSize = jet3 ? 2048 : 4096;
        QVERIFY(f.seek(qint64(tablePage) * pageSize));
        const QByteArray page = f.read(pageSize);
        QCOMPARE(page.at(0), char(0x02)); // a table's description
        const QByteArray text = jet3 ? column.toLatin1() : QByteArray(reinterpret_cast<const char*>(column.utf16()), column.size() * 2);
        QByteArray length(jet3 ? 1 : 2, '\0');
        length[0] = char(text.size());
        const qsizetype name = page.indexOf(length + text);
        QVERIFY2(name > 0, "the column's name is not where it was");
        f.seek(qint64(tablePage) * pageSize + name + length.size() + at * (jet3 ? 1 : 2));
        f.write(value.toLatin1());
    }
    VerifyRefusedAsDamaged(file, dir.path(), why);
}

void TAccessConverterTest::lengthsShorterThanTheValuesAreRefused_data()
{
    // A text column's declared length changed in its table's description: the rows still read,
    // with their whole values, but the table would be declared with a length its values exceed.
    // A column's description: its type (10 for text), its number and its length in bytes (Jet 3:
    // 18 bytes, the number at 1, the length at 16; Jet 4 and ACE: 25 bytes, at 5 and 23).
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("tablePage");
    QTest::addColumn<int>("columnNumber");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("cutTo");
    QTest::addColumn<QString>("why");
    QTest::newRow("Suppliers.City VARCHAR(15) cut to 1 (Jet 3)")
        << "nwind.mdb" << 550 << 5 << 15 << 1 << "в таблице 'Suppliers' значение столбца 'City' в строке 1 длиннее";
    QTest::newRow("DateTest.ShortTextCol VARCHAR(255) cut to 1 (Jet 4)")
        << "DateTestDatabase.mdb" << 18 << 5 << 510 << 2 << "в таблице 'DateTest' значение столбца 'ShortTextCol' в строке 1 длиннее";
    QTest::newRow("Asset Items.Serial No VARCHAR(15) cut to 1 (ACE)")
        << "ASampleDatabase.accdb" << 42 << 6 << 30 << 2 << "в таблице 'Asset Items' значение столбца 'Serial No' в строке 1 длиннее";
}

void TAccessConverterTest::lengthsShorterThanTheValuesAreRefused()
{
    QFETCH(QString, fixture);
    QFETCH(int, tablePage);
    QFETCH(int, columnNumber);
    QFETCH(int, length);
    QFETCH(int, cutTo);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.mdb"));
    QVERIFY(KvCopyAccessFixture(fixture, file));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const bool jet3 = fixture == QLatin1String("nwind.mdb");
        const qint64 pageSize = jet3 ? 2048 : 4096;
        const int numberAt = jet3 ? 1 : 5;
        const int lengthAt = jet3 ? 16 : 23;
        QVERIFY(f.seek(qint64(tablePage) * pageSize));
        const QByteArray page = f.read(pageSize);
        QCOMPARE(page.at(0), char(0x02)); // a table's description
        qsizetype at = -1;
        for (qsizetype p = 0; p + lengthAt + 2 <= page.size() && at < 0; ++p)
            if (page.at(p) == 10 && qFromLittleEndian<quint16>(page.constData() + p + numberAt) == columnNumber
                && qFromLittleEndian<quint16>(page.constData() + p + lengthAt) == length)
                at = p;
        QVERIFY2(at >= 0, "the column's description is not where it was");
        char cut[2];
        qToLittleEndian<quint16>(quint16(cutTo), cut);
        f.seek(qint64(tablePage) * pageSize + at + lengthAt);
        f.write(cut, 2);
    }
    VerifyRefusedAsDamaged(file, dir.path(), why);
}

void TAccessConverterTest::longValuesOffTheirPagesAreRefused_data()
{
    // A memo text or a picture longer than its row lies on long-value pages: data pages (type 1)
    // marked "LVAL" at 4, their rows counted at 8 (Jet 3) or 12 (Jet 4, ACE). Such a page zeroed,
    // overwritten by a page of another table's rows or its count of rows cut to none: the value can no
    // longer be read, and its bytes must not come out as the value.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("why");
    // The long-value pages of the user's tables in nwind.mdb: the first categories' pictures on 25
    // and 26, their descriptions on 31, the first employee's photo from 100 on. (The long-value
    // pages of the other two files hold only what the system tables keep.)
    QTest::newRow("a picture's page zeroed") << "nwind.mdb" << 25 << "zeroed"
                                             << "в таблице 'Categories' значение столбца 'Picture' в строке 1: страница 25 не страница длинных значений";
    QTest::newRow("a picture's page overwritten") << "nwind.mdb" << 26 << "overwritten" << "страница 26 не страница длинных значений";
    QTest::newRow("a photo's page zeroed") << "nwind.mdb" << 100 << "zeroed"
                                           << "в таблице 'Employees' значение столбца 'Photo' в строке 1: страница 100 не страница длинных значений";
    QTest::newRow("a photo's row outside its page") << "nwind.mdb" << 100 << "no rows" << "строки 0 нет на странице 100";
    QTest::newRow("a memo's page zeroed") << "nwind.mdb" << 31 << "zeroed"
                                          << "в таблице 'Categories' значение столбца 'Description' в строке 1: страница 31 не страница длинных значений";
    QTest::newRow("a memo's row outside its page") << "nwind.mdb" << 31 << "no rows" << "строки 0 нет на странице 31";
    // Long-value pages that still read as such but give the value another length than its head
    // says: the second page of the first category's picture overwritten by a page of the first
    // employee's photo (the chain goes on through the photo), the memo page's row table damaged
    // (the first description's row made shorter). Refused naming table, column, row and page.
    QTest::newRow("a picture's page overwritten by another long-value page")
        << "nwind.mdb" << 26 << "copy of 101"
        << "в таблице 'Categories' значение столбца 'Picture' в строке 1: длина значения";
    QTest::newRow("a memo's row table damaged") << "nwind.mdb" << 31 << "row 0 shorter"
                                                << "в таблице 'Categories' значение столбца 'Description' в строке 1: "
                                                   "длина значения";
    // The page's head and its row table intact, the text's bytes zeroed (whole, or from the middle
    // on): the text would end at its first NUL, shorter than its head says.
    QTest::newRow("a memo's text zeroed") << "nwind.mdb" << 31 << "row 0 text zeroed"
                                          << "в таблице 'Categories' значение столбца 'Description' в строке 1: "
                                             "текст обрывается на странице 31: нулевой символ после 0 байт";
    QTest::newRow("a memo's text zeroed from its middle") << "nwind.mdb" << 31 << "row 0 text zeroed from 10"
                                                          << "в таблице 'Categories' значение столбца 'Description' в "
                                                             "строке 1: текст обрывается на странице 31: нулевой "
                                                             "символ после 10 байт";
}

void TAccessConverterTest::longValuesOffTheirPagesAreRefused()
{
    QFETCH(QString, fixture);
    QFETCH(int, page);
    QFETCH(QString, how);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.mdb"));
    QVERIFY(KvCopyAccessFixture(fixture, file));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const bool jet3 = fixture == QLatin1String("nwind.mdb");
        const qint64 pageSize = jet3 ? 2048 : 4096;
        QVERIFY(f.seek(qint64(page) * pageSize));
        const QByteArray before = f.read(pageSize);
        QCOMPARE(before.at(0), char(0x01));
        QCOMPARE(before.mid(4, 4), QByteArray("LVAL"));
        f.seek(qint64(page) * pageSize);
        if (how == QLatin1String("zeroed")) {
            f.write(QByteArray(pageSize, '\0'));
        } else if (how.startsWith(QLatin1String("copy of "))) {
            QVERIFY(f.seek(how.mid(8).toLongLong() * pageSize));
            const QByteArray other = f.read(pageSize);
            QCOMPARE(other.mid(4, 4), QByteArray("LVAL"));
            f.seek(qint64(page) * pageSize);
            f.write(other);
        } else if (how == QLatin1String("row 0 shorter")) {
            const int at = jet3 ? 10 : 14; // the first row's offset, after the count of rows
            const quint16 offset = qFromLittleEndian<quint16>(before.constData() + at);
            f.seek(qint64(page) * pageSize + at);
            const quint16 shorter = qToLittleEndian<quint16>(quint16(offset + 5));
            f.write(reinterpret_cast<const char*>(&shorter), 2);
        } else if (how.startsWith(QLatin1String("row 0 text zeroed"))) {
            const int at = jet3 ? 10 : 14;
            const int start = qFromLittleEndian<quint16>(before.constData() + at) & 0x1FFF;
            const int from = start + how.section(QLatin1Char(' '), 5).toInt();
            QVERIFY(from < pageSize);
            f.seek(qint64(page) * pageSize + from);
            f.write(QByteArray(int(pageSize) - from, '\0'));
        } else if (how == QLatin1String("overwritten")) {
            QVERIFY(f.seek(399 * pageSize)); // a data page of the orders
            const QByteArray other = f.read(pageSize);
            QCOMPARE(qFromLittleEndian<quint32>(other.constData() + 4), quint32(449));
            f.seek(qint64(page) * pageSize);
            f.write(other);
        } else {
            f.seek(qint64(page) * pageSize + (jet3 ? 8 : 12));
            f.write(QByteArray(2, '\0'));
        }
    }
    VerifyRefusedAsDamaged(file, dir.path(), why);
}

// A conversion in place writes its scratch files under names made from the file's own, which the
// cleaning of the next conversion recognises; never a scratch name made from a scratch name.
void TAccessConverterTest::oneScratchNamePerConversion()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("roles.mdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("nwind.mdb"), file));
    QSet<QString> seen;
    QVERIFY(TAccessConverter::ConvertInPlace(file, [&](const TAccessConverter::TProgress&) {
                for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                    seen.insert(name);
                return true;
            }).Converted);
    seen.remove(QStringLiteral("roles.mdb"));
    seen.remove(QStringLiteral("roles.mdb.lock"));
    QVERIFY(!seen.isEmpty()); // the conversion's own scratch file
    for (const QString& name : seen)
        QVERIFY2(KvScratchTarget(dir.filePath(name)) == file, qPrintable(name));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("roles.mdb"), QStringLiteral("roles.mdb.access")}));
}

void TAccessConverterTest::stopLeavesNothing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nwind.mdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("nwind.mdb"), file));
    const QByteArray before = KvFileHash(file);
    int calls = 0;
    KV_EXPECT_THROW(TAccessConverter::ConvertInPlace(file, [&](const TAccessConverter::TProgress& p) {
                        ++calls;
                        return p.TableIndex < 2; // stops in the third table
                    }),
                    EDatabaseError, msg::AccessStopped.arg(file));
    QVERIFY(calls > 2);
    QCOMPARE(KvFileHash(file), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("nwind.mdb")});
}

namespace {

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

// This process's children (while a file is converted, the reading child is the only one).
QList<qint64> ChildProcesses()
{
    QList<qint64> pids;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!pid.at(0).isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest.at(1) == self)
            pids.append(pid.toLongLong());
    }
    return pids;
}

// The state letter of a process ('R', 'S', 'T' stopped, 'Z' ended), or 0 when it is gone.
char ProcessState(qint64 APid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype at = text.lastIndexOf(')') + 2;
    return at > 1 && at < text.size() ? text.at(at) : 0;
}

// Restores the reading limits when the test ends.
struct TLimitsGuard {
    TAccessConverter::TReadLimits Saved = TAccessConverter::ReadLimits();
    ~TLimitsGuard() { TAccessConverter::SetReadLimits(Saved); }
};

} // namespace

void TAccessConverterTest::limitsEndTheReading_data()
{
    // Each limit ends the reading child: the file is refused with the reason, nothing is left and
    // the stop works while the child shows no progress. The child is held (stopped) as soon as it
    // has reported its first table, so that it surely makes no more progress and keeps the
    // memory it has, however fast the machine reads the rest of the file; on a slow one the limit
    // may end it earlier.
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<qint64>("memoryBytes");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("why");
    QTest::newRow("no progress") << 200 << (qint64(2) << 30) << false << QStringLiteral("чтение не продвигается");
    QTest::newRow("memory") << 60000 << (qint64(1) << 20) << false << QStringLiteral("чтению нужно больше 1 МБ памяти");
    QTest::newRow("stop") << 60000 << (qint64(2) << 30) << true << QStringLiteral("остановлен");
}

void TAccessConverterTest::limitsEndTheReading()
{
    QFETCH(int, stallMs);
    QFETCH(qint64, memoryBytes);
    QFETCH(bool, stop);
    QFETCH(QString, why);
    TLimitsGuard guard;
    TAccessConverter::SetReadLimits({stallMs, memoryBytes});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nwind.mdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("nwind.mdb"), file));
    const QByteArray before = KvFileHash(file);
    const int fds = OpenDescriptors();
    qint64 held = 0;
    char heldState = 0;
    // The reading is ended by its limit (the reason says which), not run to its end.
    try {
        TAccessConverter::ConvertInPlace(file, [&](const TAccessConverter::TProgress& p) {
            if (held)
                return !stop;
            if (p.TableCount == 0)
                return true; // not reading the tables yet
            const QList<qint64> children = ChildProcesses();
            if (children.size() != 1)
                return true;
            held = children.first();
            ::kill(pid_t(held), SIGSTOP);
            // Stopped, not ended before the signal came.
            while ((heldState = ProcessState(held)) == 'R' || heldState == 'S' || heldState == 'D')
                QThread::yieldCurrentThread();
            return true;
        });
        QFAIL("converted beyond the limit");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.Message().contains(why), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QStringLiteral("файл не изменён")), qPrintable(e.Message()));
    }
    if (held) // else the limit ended the reading before its first table (a slow machine)
        QCOMPARE(heldState, 'T');
    QCOMPARE(KvFileHash(file), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("nwind.mdb")});
    QCOMPARE(OpenDescriptors(), fds);
}

// The reading child ended by someone else (a kill, a shutdown, the memory killer) says that the
// conversion was interrupted: nothing is known against the file, which stays as it was.
void TAccessConverterTest::readingKilledFromOutsideIsAnInterruption()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nwind.mdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("nwind.mdb"), file));
    const QByteArray before = KvFileHash(file);
    bool killed = false;
    try {
        TAccessConverter::ConvertInPlace(file, [&](const TAccessConverter::TProgress&) {
            if (!killed)
                for (const qint64 pid : ChildProcesses())
                    killed = ::kill(pid_t(pid), SIGKILL) == 0 || killed;
            return true;
        });
        QFAIL("converted although the reading was killed");
    } catch (const EDatabaseError& e) {
        QVERIFY(killed);
        QCOMPARE(e.Message(), msg::AccessInterrupted.arg(file).arg(SIGKILL));
        QVERIFY2(!e.Message().contains(QStringLiteral("повреждённая")), qPrintable(e.Message()));
    }
    QCOMPARE(KvFileHash(file), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("nwind.mdb")});
}

void TAccessConverterTest::mutantsAreConvertedWholeOrRefused()
{
    // Damaged copies of the three files (cut at a page, a page zeroed, a few bytes changed):
    // each converts with every table and row of the original or is refused with a clear error,
    // within the reading limit, leaving no descriptor open. KV_ACCESS_MUTANTS sets how many of
    // each file (a longer run for the night).
    const int perFile = qEnvironmentVariableIsSet("KV_ACCESS_MUTANTS") ? qEnvironmentVariableIntValue("KV_ACCESS_MUTANTS") : 12;
    TLimitsGuard guard;
    TAccessConverter::SetReadLimits({5000, qint64(1) << 30});
    QTemporaryDir dir;
    QRandomGenerator random(43);
    const int fds = OpenDescriptors();
    int refused = 0, converted = 0;
    for (const QString& fixture : kFixtures) {
        QFile in(KvAccessFixture(fixture));
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray original = in.readAll();
        const qint64 page = fixture == QLatin1String("nwind.mdb") ? 2048 : 4096;
        const qint64 pages = original.size() / page;
        TSqliteFile reference(Converted(fixture));
        for (int m = 0; m < perFile; ++m) {
            QByteArray bytes = original;
            QString how;
            switch (m % 3) {
            case 0: {
                const qint64 keep = 2 + random.bounded(pages - 2);
                bytes.truncate(keep * page);
                how = QStringLiteral("cut at page %1").arg(keep);
                break;
            }
            case 1: {
                const qint64 p = 1 + random.bounded(pages - 1);
                bytes.replace(p * page, page, QByteArray(page, '\0'));
                how = QStringLiteral("page %1 zeroed").arg(p);
                break;
            }
            default:
                for (int k = 1 + random.bounded(4); k > 0; --k) {
                    const qint64 at = page + random.bounded(bytes.size() - page);
                    bytes[at] = char(random.bounded(256));
                    how += QStringLiteral("byte %1; ").arg(at);
                }
            }
            const QString source = dir.filePath(QStringLiteral("m.mdb"));
            const QString target = dir.filePath(QStringLiteral("m.sqlite"));
            QFile::remove(target);
            {
                QFile out(source);
                QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(bytes);
            }
            // A reading that hangs is ended by the reading limit and refused.
            const QString what = fixture + QStringLiteral(": ") + how;
            try {
                const auto r = TAccessConverter::ConvertFile(source, target);
                ++converted;
                // Converted: whole, as the original's conversion.
                QStringList expected;
                QSqlQuery q(reference.Db());
                QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'")));
                while (q.next())
                    expected.append(q.value(0).toString());
                QStringList got = r.Tables;
                expected.sort();
                got.sort();
                QVERIFY2(got == expected, qPrintable(what));
                TSqliteFile result(target);
                for (const QString& table : expected) {
                    const QString count = QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table);
                    QVERIFY2(result.Value(count) == reference.Value(count), qPrintable(what + table));
                }
            } catch (const EDatabaseError& e) {
                ++refused;
                QVERIFY2(e.Message().contains(QStringLiteral("файл не изменён")) || e.Message().contains(QStringLiteral("не выполнен")),
                         qPrintable(what + e.Message()));
                QVERIFY2(!QFile::exists(target), qPrintable(what));
            }
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("m.sqlite.")), QStringList());
        }
    }
    QCOMPARE(OpenDescriptors(), fds);
    qInfo("%d converted, %d refused", converted, refused);
}

void TAccessConverterTest::cutRolesStoreIsNotOpened()
{
    // A roles store cut short is refused as it opens, and stays the MS Access file it was: it never
    // becomes an empty SQLite database that later fails with "no such table".
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("roles.mdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("nwind.mdb"), file));
    QVERIFY(QFile::resize(file, 2048 * 597));
    const QByteArray before = KvFileHash(file);
    for (int round = 0; round < 2; ++round) {
        TADOConnection c;
        c.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"%1\"").arg(file));
        KV_EXPECT_THROW(c.Open(), EKvException, QStringLiteral("повреждённая или неполная база данных MS Access"));
        QCOMPARE(KvFileHash(file), before);
        QVERIFY(TAccessConverter::IsAccessFile(file));
    }
}

void TAccessConverterTest::adoConnectionConvertsOnOpen()
{
    // A data database named in an ADO connection string is converted the first time it opens,
    // and later connections open the SQLite file under the same name.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Склад.accdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("ASampleDatabase.accdb"), file));
    const QString cs = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"%1\";Jet OLEDB:Database Password=x").arg(file);
    for (int round = 0; round < 2; ++round) {
        TADOConnection c;
        c.SetConnectionString(cs);
        c.Open();
        QVERIFY(c.GetTableNames().contains(QStringLiteral("Asset Items")));
        auto st = c.SqlConnection()->CreateStatement(nullptr);
        st->Prepare(QStringLiteral("SELECT COUNT(*) FROM \"Asset Items\""));
        auto cur = st->Open({});
        QVariantList row;
        QVERIFY(cur->Fetch(row));
        QCOMPARE(row[0].toInt(), 65);
    }
    QCOMPARE(KvFileHash(file + QStringLiteral(".access")), KvFileHash(KvAccessFixture(QStringLiteral("ASampleDatabase.accdb"))));
}

void TAccessConverterTest::privateCopyLeavesTheFolderAlone()
{
    // A program that only reads the configuration (the documentation program) opens a converted
    // copy in the temporary folder, made once; the folder stays as it was.
    QTemporaryDir dir, temp;
    qputenv("KV_TEMP", temp.path().toUtf8());
    TAccessConverter::SetOpenMode(TAccessConverter::omPrivateCopy);
    auto restore = qScopeGuard([] {
        TAccessConverter::SetOpenMode(TAccessConverter::omConvertInPlace);
        qunsetenv("KV_TEMP");
    });
    const QString file = dir.filePath(QStringLiteral("roles.mdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("DateTestDatabase.mdb"), file));
    const QByteArray original = KvFileHash(file);
    for (int round = 0; round < 2; ++round) {
        TADOConnection c;
        c.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"%1\"").arg(file));
        c.Open();
        QCOMPARE(c.GetTableNames(), QStringList{QStringLiteral("DateTest")});
    }
    QCOMPARE(KvFileHash(file), original);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("roles.mdb")});
    // The copy lies in the user's private folder, nothing in the shared one.
    const QString copy = TAccessConverter::PrivateCopy(file);
    QVERIFY(KvIsPrivateFolder(QFileInfo(copy).absolutePath()));
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TAccessConverterTest::privateCopyIgnoresWhatOthersPutThere()
{
    // A link put where the copy goes (to a database of someone else's choosing) is never opened:
    // the copy is made afresh as this user's own file.
    QTemporaryDir dir, temp;
    qputenv("KV_TEMP", temp.path().toUtf8());
    auto restore = qScopeGuard([] { qunsetenv("KV_TEMP"); });
    const QString file = dir.filePath(QStringLiteral("roles.mdb"));
    QVERIFY(KvCopyAccessFixture(QStringLiteral("DateTestDatabase.mdb"), file));
    const QString copy = TAccessConverter::PrivateCopy(file);
    const QString planted = dir.filePath(QStringLiteral("planted.sqlite"));
    {
        TSqliteFile db(planted);
        QSqlQuery q(db.Db());
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE USERS_DICT (NAME TEXT)")));
    }
    QVERIFY(QFile::remove(copy));
    QVERIFY(QFile::link(planted, copy));
    QCOMPARE(TAccessConverter::PrivateCopy(file), copy);
    QVERIFY(!QFileInfo(copy).isSymLink());
    TSqliteFile db(copy);
    QCOMPARE(db.Value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'USERS_DICT'")).toInt(), 0);
    QCOMPARE(db.Value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'DateTest'")).toInt(), 1);
}

QTEST_GUILESS_MAIN(TAccessConverterTest)
#include "tst_accessconverter.moc"
