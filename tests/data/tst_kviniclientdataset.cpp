// The ini client data set: "menu.ini"-style sections load into it and save from it.
#include "data/KvIniClientDataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"

#include "Growth.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void DefineMenu(TKvIniClientDataSet& ds)
{
    ds.FieldDefs().Add("CAPTION", ftString, 60);
    ds.FieldDefs().Add("LEVEL", ftInteger);
    ds.FieldDefs().Add("WEIGHT", ftFloat);
    ds.FieldDefs().Add("SQL", ftMemo);
    ds.FieldDefs().Add("CREATED", ftDate); // not stored
}

void WriteRaw(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(TCp1251::Encode(text));
}

QString ReadRaw(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return TCp1251::Decode(f.readAll());
}

} // namespace

class TestKvIniClientDataSet : public QObject {
    Q_OBJECT
private slots:
    void loadsMenuSections()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("menu.ini");
        WriteRaw(path, "[MENU]\r\nRecordCount=2\r\n\r\n"
                       "[MENU_0]\r\nCAPTION=Справочники\r\nLEVEL=0\r\nWEIGHT=1,5\r\nSQL_Lines=2\r\n"
                       "SQL_Line_0=select *\r\nSQL_Line_1=from T\r\nCREATED=01.01.2024\r\n\r\n"
                       "[MENU_1]\r\nCAPTION=Клиенты\r\nLEVEL=1\r\n\r\n");
        TKvIniClientDataSet ds;
        DefineMenu(ds);
        int progress = 0;
        ds.OnLoadFromFileProcess = [&](int current, int total) {
            QCOMPARE(total, 2);
            progress = current;
        };
        ds.LoadFromFile(path, "MENU");
        QCOMPARE(progress, 2);
        QCOMPARE(ds.FileName(), path);
        QCOMPARE(ds.RecordCount(), 2);
        QCOMPARE(ds.ChangeCount(), 0);
        QCOMPARE(ds.FieldByName("CAPTION")->AsString(), QStringLiteral("Справочники"));
        QCOMPARE(ds.FieldByName("WEIGHT")->AsFloat(), 1.5);
        QCOMPARE(ds.FieldByName("SQL")->AsString(), QStringLiteral("select *\r\nfrom T"));
        QVERIFY(ds.FieldByName("CREATED")->IsNull()); // dates are not stored
        ds.Next();
        QCOMPARE(ds.FieldByName("LEVEL")->AsInteger(), 1);
        QCOMPARE(ds.FieldByName("WEIGHT")->AsFloat(), 0.0);
        QCOMPARE(ds.FieldByName("SQL")->AsString(), QString());
    }

    void saveRoundTripsAndErasesRemovedRecords()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("menu.ini");
        TKvIniClientDataSet ds;
        DefineMenu(ds);
        ds.SetActive(true);
        QVERIFY(ds.Active());
        for (int i = 0; i < 5; ++i)
            ds.AppendRecord({QStringLiteral("Пункт %1").arg(i), i, i / 4.0, QStringLiteral("line 1\r\nline 2")});
        ds.SaveToFile(path, "MENU");
        QString text = ReadRaw(path);
        QVERIFY(text.contains("[MENU_4]"));
        QVERIFY(text.contains("WEIGHT=0,25"));
        QVERIFY(text.contains("SQL_Lines=2"));
        QVERIFY(!text.contains("CREATED"));
        // Three records after five: sections 3 and 4 go.
        ds.Last();
        ds.Delete();
        ds.Delete();
        ds.SaveToFile(path, "MENU");
        text = ReadRaw(path);
        QVERIFY(text.contains("RecordCount=3"));
        QVERIFY(text.contains("[MENU_2]"));
        QVERIFY(!text.contains("[MENU_3]"));
        QVERIFY(!text.contains("[MENU_4]"));
        TKvIniClientDataSet back;
        DefineMenu(back);
        back.LoadFromFile(path, "MENU");
        QCOMPARE(back.RecordCount(), 3);
        back.Last();
        QCOMPARE(back.FieldByName("CAPTION")->AsString(), QStringLiteral("Пункт 2"));
        QCOMPARE(back.FieldByName("WEIGHT")->AsFloat(), 0.5);
        QCOMPARE(back.FieldByName("SQL")->AsString(), QStringLiteral("line 1\r\nline 2"));
    }

    void maxItemsCountWarnsOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("menu.ini");
        QString text = "[M]\r\nRecordCount=12\r\n\r\n";
        for (int i = 0; i < 12; ++i)
            text += QStringLiteral("[M_%1]\r\nCAPTION=p%1\r\n\r\n").arg(i);
        WriteRaw(path, text);
        TTestDialogService dialogs;
        dialogs.ExpectMessage("не должно превышать 10");
        TKvIniClientDataSet ds;
        DefineMenu(ds);
        ds.SetMaxItemsCount(10);
        ds.LoadFromFile(path, "M");
        QCOMPARE(ds.RecordCount(), 10);
        dialogs.VerifyAllUsed();
    }

    // A damaged count (found by fuzzing: a count of millions in a file of three lines kept the
    // program busy) loads no more than the records whose sections are there.
    void damagedCountIsBoundedBySections_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("loaded");
        QTest::newRow("huge") << "2000000000" << 2;
        QTest::newRow("padded") << "0000000000000000020312" << 2;
        QTest::newRow("more than present") << "3" << 2;
        QTest::newRow("fewer than present") << "1" << 1;
        QTest::newRow("negative") << "-5" << 0;
    }
    void damagedCountIsBoundedBySections()
    {
        QFETCH(QString, count);
        QFETCH(int, loaded);
        QTemporaryDir dir;
        const QString path = dir.filePath("menu.ini");
        // The record sections in another case and order than written.
        auto write = [&](const QString& ACount) {
            WriteRaw(path, "[M]\r\nRecordCount=" + ACount + "\r\n\r\n[m_1]\r\nCAPTION=b\r\n\r\n[M_0]\r\nCAPTION=a\r\n\r\n[M_01]\r\nCAPTION=x\r\n");
        };
        // The work of a load does not follow the count: it allocates no more than a load of the
        // same file with a count of 3 (allocations are counted outside the sanitizers' builds).
        write(QStringLiteral("3"));
        const qint64 reference = KvBytesOf([&] {
            TKvIniClientDataSet three;
            DefineMenu(three);
            three.LoadFromFile(path, "M");
        });
        write(count);
        TKvIniClientDataSet ds;
        DefineMenu(ds);
        const qint64 bytes = KvBytesOf([&] { ds.LoadFromFile(path, "M"); });
        if (reference >= 0)
            QVERIFY2(bytes < 2 * reference, qPrintable(QStringLiteral("%1 bytes, %2 for a count of 3").arg(bytes).arg(reference)));
        QCOMPARE(ds.RecordCount(), loaded);
        if (loaded == 2) {
            ds.Last();
            QCOMPARE(ds.FieldByName("CAPTION")->AsString(), QStringLiteral("b"));
        }
    }

    void activeFailureIsShown()
    {
        TTestDialogService dialogs;
        TKvIniClientDataSet ds;
        ds.FieldDefs().Add("A", ftInteger);
        auto* orphan = new TStringField(&ds); // a persistent field without a definition
        orphan->SetFieldName("B");
        orphan->SetDataSet(&ds);
        dialogs.ExpectMessage("Поле 'B' не найдено");
        ds.SetActive(true);
        QVERIFY(!ds.Active());
        dialogs.VerifyAllUsed();
        TKvIniClientDataSet noDefs;
        noDefs.SetActive(true);
        QVERIFY(noDefs.Active()); // the stored value, though nothing opened
        QVERIFY(!noDefs.TDataSet::Active());
    }
};

QTEST_MAIN(TestKvIniClientDataSet)
#include "tst_kviniclientdataset.moc"
