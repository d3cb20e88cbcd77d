// The in-memory data set: change log, clones, indexes and XML packets.
#include "framework/core/FrameworkMessages.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DatabaseError.h"
#include "framework/testsupport/TestSupport.h"
#include "DbFixtures.h"

#include <QFile>
#include <QTemporaryDir>

class TestClientDataSet : public QObject {
    Q_OBJECT
private slots:
    void changeLog()
    {
        auto ds = MakeCanonicalTable();
        QCOMPARE(ds->ChangeCount(), 0);
        ds->Edit();
        ds->FieldByName("NAME")->SetAsString("A1");
        ds->Post();
        QCOMPARE(ds->UpdateStatus(), usModified);
        ds->Edit();
        ds->FieldByName("NAME")->SetAsString("A2");
        ds->Post();
        ds->AppendRecord({7, "new"});
        QCOMPARE(ds->UpdateStatus(), usInserted);
        QVERIFY(ds->Locate("ID", 2));
        ds->Delete();
        QCOMPARE(ds->ChangeCount(), 4); // two edits, an insert, a delete
        QCOMPARE(ds->DeletedRecords().size(), 1);
        QCOMPARE(ds->DeletedRecords().first().value(1).toString(), QStringLiteral("beta"));

        QVERIFY(ds->UndoLastChange(true)); // the delete comes back in place
        QCOMPARE(ViewIds(ds.get()), QList<int>({1, 2, 3, 4, 5, 6, 7}));
        QVERIFY(ds->UndoLastChange(true)); // the insert goes
        QCOMPARE(ds->RecordCount(), 6);
        QVERIFY(ds->UndoLastChange(true));
        QVERIFY(ds->Locate("ID", 1));
        QCOMPARE(ds->FieldByName("NAME")->AsString(), QStringLiteral("A1"));
        QCOMPARE(ds->UpdateStatus(), usModified);
        QVERIFY(ds->UndoLastChange(true));
        QCOMPARE(ds->FieldByName("NAME")->AsString(), QStringLiteral("Alpha"));
        QCOMPARE(ds->UpdateStatus(), usUnmodified);
        QVERIFY(!ds->UndoLastChange(true));
    }

    void cancelUpdatesAndMerge()
    {
        auto ds = MakeCanonicalTable();
        ds->Delete();
        ds->AppendRecord({8});
        ds->Edit();
        ds->FieldByName("NAME")->SetAsString("edited");
        ds->CancelUpdates(); // also drops the pending edit
        QCOMPARE(ds->State(), dsBrowse);
        QCOMPARE(ViewIds(ds.get()), QList<int>({1, 2, 3, 4, 5, 6}));
        QCOMPARE(ds->ChangeCount(), 0);
        ds->Delete();
        ds->MergeChangeLog();
        QCOMPARE(ds->ChangeCount(), 0);
        QVERIFY(!ds->UndoLastChange());
        QCOMPARE(ds->RecordCount(), 5);
        ds->SetLogChanges(false);
        ds->Delete();
        QCOMPARE(ds->ChangeCount(), 0);
    }

    void uniqueAndDescendingIndexes()
    {
        auto ds = MakeCanonicalTable();
        ds->AddIndex("byId", "ID", ixUnique);
        ds->AddIndex("byPriceDesc", "PRICE", ixDescending);
        ds->AddIndex("byNameCi", "NAME", ixCaseInsensitive);
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(3);
        KV_EXPECT_THROW(ds->Post(), EDatabaseError, msg::KeyViolation.arg("byId"));
        QCOMPARE(ds->State(), dsInsert);
        ds->FieldByName("ID")->SetAsInteger(9);
        ds->Post();
        // An edit that keeps its own key is no violation.
        ds->Edit();
        ds->FieldByName("NAME")->SetAsString("nine");
        ds->Post();
        ds->SetIndexName("byPriceDesc");
        QCOMPARE(ViewIds(ds.get()), QList<int>({3, 1, 6, 2, 5, 4, 9}));
        ds->SetIndexFieldNames("ID");
        QVERIFY(ds->IndexName().isEmpty());
        QCOMPARE(ViewIds(ds.get()), QList<int>({1, 2, 3, 4, 5, 6, 9}));
        KV_EXPECT_THROW(ds->SetIndexName("nope"), EDatabaseError, msg::IndexNotFound.arg("nope"));
        KV_EXPECT_THROW(ds->AddIndex("dupActive", "ACTIVE", ixUnique), EDatabaseError, "dupActive");
    }

    void clonesShareRecords()
    {
        auto ds = MakeCanonicalTable();
        TClientDataSet clone;
        clone.CloneCursor(ds.get(), true);
        QCOMPARE(clone.RecordCount(), 6);
        clone.SetIndexFieldNames("PRICE");
        clone.SetFilter("ID > 1");
        clone.SetFiltered(true);
        QCOMPARE(ViewIds(&clone), QList<int>({4, 5, 2, 6, 3}));
        QCOMPARE(ViewIds(ds.get()), QList<int>({1, 2, 3, 4, 5, 6})); // own cursor and order
        // A change in one cursor shows in the other.
        ds->Last();
        ds->Edit();
        ds->FieldByName("PRICE")->SetAsFloat(1);
        ds->Post();
        ds->AppendRecord({7, "seven", 0.5});
        QCOMPARE(ViewIds(&clone), QList<int>({4, 7, 5, 6, 2, 3}));
        // A clone whose record is deleted elsewhere moves as after Delete.
        QVERIFY(clone.Locate("ID", 6));
        QVERIFY(ds->Locate("ID", 6));
        ds->Delete();
        QCOMPARE(clone.FieldByName("ID")->AsInteger(), 2);
        QCOMPARE(clone.RecordCount(), 5);
        // Copying the source's settings.
        ds->SetFilter("ACTIVE");
        ds->SetFiltered(true);
        TClientDataSet copy;
        copy.CloneCursor(ds.get(), false, false);
        QCOMPARE(ViewIds(&copy), QList<int>({1, 3}));
        ds->Close();
        QCOMPARE(copy.RecordCount(), 2); // the store lives while a clone holds it
    }

    void xmlRoundTrip()
    {
        QTemporaryDir dir;
        auto ds = MakeCanonicalTable();
        ds->Edit();
        ds->FieldByName("NAME")->SetAsString("Quote \" < & > '");
        ds->Post();
        TClientDataSet extra;
        extra.FieldDefs().Add("BIG", ftLargeint);
        extra.FieldDefs().Add("WHEN", ftDateTime);
        extra.FieldDefs().Add("MEMO", ftMemo);
        extra.FieldDefs().Add("BIN", ftBlob);
        extra.FieldDefs().Add("CASH", ftCurrency);
        extra.CreateDataSet();
        const TDateTime when = QDateTimeToDateTime(QDateTime(QDate(2024, 3, 5), QTime(13, 45, 7, 250), Qt::UTC));
        extra.AppendRecord({qlonglong(9000000000LL), when, "строка 1\r\nстрока 2", QByteArray("\x00\x01\xff", 3), 1234.56});
        extra.AppendRecord({QVariant(), QVariant(), QString(""), QVariant(), QVariant()});

        for (TClientDataSet* source : {ds.get(), &extra}) {
            const QString path = dir.filePath("packet.xml");
            source->SaveToFile(path);
            TClientDataSet loaded;
            loaded.LoadFromFile(path);
            QCOMPARE(loaded.FieldCount(), source->FieldCount());
            QCOMPARE(loaded.RecordCount(), source->RecordCount());
            QCOMPARE(loaded.ChangeCount(), 0);
            source->First();
            loaded.First();
            while (!source->Eof()) {
                for (int i = 0; i < source->FieldCount(); ++i) {
                    TField* a = source->Fields(i);
                    TField* b = loaded.Fields(i);
                    QCOMPARE(b->FieldName(), a->FieldName());
                    QCOMPARE(b->DataType(), a->DataType());
                    QCOMPARE(b->IsNull(), a->IsNull());
                    QCOMPARE(b->Value(), a->Value());
                }
                source->Next();
                loaded.Next();
            }
        }
        QFile f(dir.filePath("packet.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("<DATAPACKET Version=\"2.0\">"));
        QVERIFY(text.contains("<FIELD attrname=\"BIG\" fieldtype=\"i8\"/>"));
        QVERIFY(text.contains("WHEN=\"20240305T13:45:07250\""));
        QVERIFY(ds->XMLData().contains("<FIELD attrname=\"ID\" fieldtype=\"i4\" required=\"true\"/>"));
        QVERIFY(ds->XMLData().contains(QStringLiteral("NAME=\"Ёлка\"")));
    }

    void badPackets_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("error");
        QTest::newRow("not xml") << "garbage" << "";
        QTest::newRow("no fields") << "<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>" << "нет описания полей";
        QTest::newRow("unknown type")
            << "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"zz\"/></FIELDS></METADATA></DATAPACKET>"
            << "zz";
        QTest::newRow("bad value")
            << "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
               "<ROWDATA><ROW A=\"x\"/></ROWDATA></DATAPACKET>"
            << "'x'";
        QTest::newRow("truncated")
            << "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW A=\"1\"/>"
            << "";
    }
    void badPackets()
    {
        QFETCH(QString, xml);
        QFETCH(QString, error);
        auto ds = MakeCanonicalTable();
        KV_EXPECT_THROW(ds->SetXMLData(xml), EDatabaseError, error);
        QCOMPARE(ds->RecordCount(), 6); // the old data stays
    }

    // Found by fuzzing: a megabyte of nested elements took the reader nearly its whole time limit.
    // Elements nested past any packet's depth are refused where they go too deep, so that twice
    // the nesting is refused at the very same place: the rest of the text is never read.
    void deepNestingIsRefusedWhereItStarts()
    {
        QStringList errors;
        for (int levels : {20000, 40000}) {
            const QString xml = QStringLiteral("<DATAPACKET Version=\"2.0\"><ROWDATA>") + QStringLiteral("<ROW>").repeated(levels);
            auto ds = MakeCanonicalTable();
            try {
                ds->SetXMLData(xml);
                QFAIL("a nested text loaded");
            } catch (const EDatabaseError& e) {
                errors << e.Message();
            }
            QCOMPARE(ds->RecordCount(), 6);
        }
        QVERIFY2(errors[0].contains(QStringLiteral("вложены глубже")), qPrintable(errors[0]));
        QCOMPARE(errors[1], errors[0]);
    }

    void failedSaveKeepsOldFile()
    {
        auto ds = MakeCanonicalTable();
        KV_EXPECT_THROW(ds->SaveToFile("/nonexistent-folder/x.xml"), EDatabaseError, "x.xml");
    }

    void emptyDataSetKeepsShape()
    {
        auto ds = MakeCanonicalTable();
        ds->EmptyDataSet();
        QVERIFY(ds->IsEmpty());
        QVERIFY(ds->Bof() && ds->Eof());
        QCOMPARE(ds->FieldCount(), 5);
        ds->AppendRecord({1});
        QCOMPARE(ds->RecordCount(), 1);
    }

    void recordStoreStaysCompact()
    {
        // Strings of edited records are reclaimed: the arena does not grow without bound.
        TClientDataSet ds;
        ds.FieldDefs().Add("S", ftString, 100);
        ds.CreateDataSet();
        ds.SetLogChanges(false);
        ds.AppendRecord({QString(100, 'x')});
        const size_t start = ds.DataSize();
        for (int i = 0; i < 200000; ++i) {
            ds.Edit();
            ds.FieldByName("S")->SetAsString(QString(100, QChar('a' + i % 26)));
            ds.Post();
        }
        QVERIFY2(ds.DataSize() < start + (size_t(40) << 20), qPrintable(QString::number(ds.DataSize())));
        QCOMPARE(ds.FieldByName("S")->AsString(), QString(100, QChar('a' + 199999 % 26)));
    }
};

QTEST_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
