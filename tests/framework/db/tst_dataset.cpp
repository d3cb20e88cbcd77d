// The behaviour table of the data-set layer over the in-memory data set.
#include "framework/core/FrameworkMessages.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/DatabaseError.h"
#include "framework/testsupport/TestSupport.h"
#include "DbFixtures.h"

#include <functional>

class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    void eventOrder_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("events");
        QTest::newRow("open") << "open" << "BeforeOpen,AfterOpen,AfterScroll";
        QTest::newRow("close") << "close" << "BeforeClose,AfterClose";
        QTest::newRow("next") << "next" << "BeforeScroll,AfterScroll";
        QTest::newRow("insert") << "insert" << "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll";
        QTest::newRow("append") << "append" << "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll";
        QTest::newRow("edit post") << "editpost" << "BeforeEdit,AfterEdit,BeforePost,AfterPost";
        QTest::newRow("edit cancel") << "editcancel" << "BeforeEdit,AfterEdit,BeforeCancel,AfterCancel";
        QTest::newRow("delete") << "delete" << "BeforeDelete,BeforeScroll,AfterDelete,AfterScroll";
        QTest::newRow("refresh") << "refresh" << "BeforeRefresh,AfterRefresh";
        QTest::newRow("modified edit then next posts")
            << "editnext" << "BeforeEdit,AfterEdit,BeforePost,AfterPost,BeforeScroll,AfterScroll";
        QTest::newRow("untouched insert then next cancels")
            << "insertnext"
            << "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll,BeforeCancel,AfterCancel,BeforeScroll,AfterScroll";
        QTest::newRow("edit then close: no cancel events") << "editclose" << "BeforeEdit,AfterEdit,BeforeClose,AfterClose";
        QTest::newRow("locate") << "locate" << "BeforeScroll,AfterScroll";
    }
    void eventOrder()
    {
        QFETCH(QString, operation);
        QFETCH(QString, events);
        auto ds = MakeCanonicalTable();
        TEventRecorder rec;
        rec.Attach(ds.get());
        const std::map<QString, std::function<void()>> ops = {
            {"open", [&] { ds->Close(); rec.events.clear(); ds->Open(); }},
            {"close", [&] { ds->Close(); }},
            {"next", [&] { ds->Next(); }},
            {"insert", [&] { ds->Insert(); }},
            {"append", [&] { ds->Append(); }},
            {"editpost", [&] { ds->Edit(); ds->FieldByName("NAME")->SetAsString("x"); ds->Post(); }},
            {"editcancel", [&] { ds->Edit(); ds->FieldByName("NAME")->SetAsString("x"); ds->Cancel(); }},
            {"delete", [&] { ds->Delete(); }},
            {"refresh", [&] { ds->Refresh(); }},
            {"editnext", [&] { ds->Edit(); ds->FieldByName("NAME")->SetAsString("x"); ds->Next(); }},
            {"insertnext", [&] { ds->Insert(); ds->Next(); }},
            {"editclose", [&] { ds->Edit(); ds->FieldByName("NAME")->SetAsString("x"); ds->Close(); }},
            {"locate", [&] { QVERIFY(ds->Locate("ID", 3)); }},
        };
        if (operation == "open") {
            ds->Close();
            rec.events.clear();
            ds->Open();
        } else {
            ops.at(operation)();
        }
        QCOMPARE(rec.Take(), events);
    }

    // Where the cursor lands after Delete.
    void cursorAfterDelete_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("deleteRecNo");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("bof");
        QTest::addColumn<bool>("eof");
        QTest::newRow("first: the next row") << 3 << 1 << 1 << 2 << false << false;
        QTest::newRow("middle: the row that followed") << 3 << 2 << 2 << 3 << false << false;
        QTest::newRow("last: the new last row, Eof") << 3 << 3 << 2 << 2 << false << true;
        QTest::newRow("only: empty, Bof and Eof") << 1 << 1 << 0 << 0 << true << true;
    }
    void cursorAfterDelete()
    {
        QFETCH(int, rows);
        QFETCH(int, deleteRecNo);
        QFETCH(int, recNo);
        QFETCH(int, id);
        QFETCH(bool, bof);
        QFETCH(bool, eof);
        TClientDataSet ds;
        ds.FieldDefs().Add("ID", ftInteger);
        ds.CreateDataSet();
        for (int i = 1; i <= rows; ++i)
            ds.AppendRecord({i});
        ds.SetRecNo(deleteRecNo);
        ds.Delete();
        QCOMPARE(ds.RecNo(), recNo);
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), id);
        QCOMPARE(ds.Bof(), bof);
        QCOMPARE(ds.Eof(), eof);
        QCOMPARE(ds.RecordCount(), rows - 1);
    }

    void deleteLoopEndsAtEof()
    {
        auto ds = MakeCanonicalTable();
        ds->First();
        int steps = 0;
        while (!ds->Eof() && steps++ < 20) {
            if (ds->FieldByName("ACTIVE")->AsBoolean())
                ds->Delete();
            else
                ds->Next();
        }
        QCOMPARE(ViewIds(ds.get()), QList<int>({2, 4, 5}));
    }

    void cursorBasics()
    {
        auto ds = MakeCanonicalTable();
        QVERIFY(ds->Bof());
        QVERIFY(!ds->Eof());
        QCOMPARE(ds->RecNo(), 1);
        ds->Last();
        QVERIFY(ds->Eof());
        QCOMPARE(ds->RecNo(), 6);
        ds->Next(); // stays on the last record
        QCOMPARE(ds->RecNo(), 6);
        QVERIFY(ds->Eof());
        ds->Prior();
        QVERIFY(!ds->Eof());
        QCOMPARE(ds->RecNo(), 5);
        QCOMPARE(ds->MoveBy(-10), -4);
        QVERIFY(ds->Bof());
        ds->SetRecNo(4);
        QVERIFY(ds->FieldByName("NAME")->IsNull());
        QCOMPARE(ds->RecordCount(), 6);
    }

    void postWithMissingRequiredField()
    {
        auto ds = MakeCanonicalTable();
        ds->FieldByName("NAME")->SetRequired(true);
        bool focused = false;
        TDataSource src;
        src.SetDataSet(ds.get());
        TFieldDataLink link;
        link.SetDataSource(&src);
        link.SetFieldName("NAME");
        link.OnFocusControl = [&] { focused = true; };
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        KV_EXPECT_THROW(ds->Post(), EDatabaseError, msg::FieldRequired.arg("NAME"));
        QVERIFY(focused);
        QCOMPARE(ds->State(), dsInsert);
        QVERIFY(ds->Modified());
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 7); // nothing typed is lost
        ds->FieldByName("NAME")->SetAsString("Seven");
        ds->Post();
        QCOMPARE(ds->State(), dsBrowse);
        QCOMPARE(ds->RecordCount(), 7);
        QCOMPARE(ds->FieldByName("NAME")->AsString(), QStringLiteral("Seven"));
    }

    void failedPostKeepsEditState()
    {
        auto ds = MakeCanonicalTable();
        ds->BeforePost = [](TDataSet* d) {
            if (d->FieldByName("NAME")->AsString() == "bad")
                throw EDatabaseError("refused");
        };
        ds->Edit();
        ds->FieldByName("NAME")->SetAsString("bad");
        KV_EXPECT_THROW(ds->Post(), EDatabaseError, "refused");
        QCOMPARE(ds->State(), dsEdit);
        QCOMPARE(ds->FieldByName("NAME")->AsString(), QStringLiteral("bad"));
        QCOMPARE(ds->FieldByName("NAME")->OldValue().toString(), QStringLiteral("Alpha"));
        ds->Cancel();
        QCOMPARE(ds->FieldByName("NAME")->AsString(), QStringLiteral("Alpha"));
    }

    void cancelOfInsertReturnsToPreviousRecord()
    {
        auto ds = MakeCanonicalTable();
        ds->SetRecNo(3);
        ds->Insert();
        QCOMPARE(ds->RecNo(), 3);
        QVERIFY(ds->FieldByName("ID")->IsNull());
        ds->FieldByName("ID")->SetAsInteger(99);
        ds->Cancel();
        QCOMPARE(ds->State(), dsBrowse);
        QCOMPARE(ds->RecordCount(), 6);
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 3);
        QVERIFY(!ds->Locate("ID", 99));
    }

    void insertPlacesRecordBeforeCurrent()
    {
        auto ds = MakeCanonicalTable();
        ds->SetRecNo(2);
        ds->InsertRecord({10, "ten"});
        QCOMPARE(ds->RecNo(), 2);
        QCOMPARE(ViewIds(ds.get()), QList<int>({1, 10, 2, 3, 4, 5, 6}));
        ds->AppendRecord({11});
        QCOMPARE(ds->RecNo(), 8);
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 11);
    }

    void onNewRecordValuesAreNotAModification()
    {
        auto ds = MakeCanonicalTable();
        ds->OnNewRecord = [](TDataSet* d) { d->FieldByName("ACTIVE")->SetAsBoolean(true); };
        ds->Append();
        QVERIFY(!ds->Modified());
        QVERIFY(ds->FieldByName("ACTIVE")->AsBoolean());
        ds->First(); // an untouched insert vanishes
        QCOMPARE(ds->RecordCount(), 6);
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(8);
        ds->First(); // a modified one is posted
        QCOMPARE(ds->RecordCount(), 7);
    }

    void editOnEmptySetInserts()
    {
        TClientDataSet ds;
        ds.FieldDefs().Add("ID", ftInteger);
        ds.CreateDataSet();
        QVERIFY(ds.IsEmpty());
        ds.Edit();
        QCOMPARE(ds.State(), dsInsert);
        KV_EXPECT_THROW(ds.Cancel(); ds.Delete(), EDatabaseError, msg::DataSetEmpty);
    }

    void stateErrors()
    {
        auto ds = MakeCanonicalTable();
        KV_EXPECT_THROW(ds->FieldByName("NAME")->SetAsString("x"), EDatabaseError, msg::NotEditing);
        KV_EXPECT_THROW(ds->FieldByName("NOPE"), EDatabaseError, msg::FieldNotFound.arg("NOPE"));
        QCOMPARE(ds->FieldByName("name")->FieldName(), QStringLiteral("NAME"));
        ds->FieldByName("ID")->SetReadOnly(true);
        ds->Edit();
        KV_EXPECT_THROW(ds->FieldByName("ID")->SetAsInteger(5), EDatabaseError, msg::FieldReadOnly.arg("ID"));
        ds->Cancel();
        ds->SetReadOnly(true);
        KV_EXPECT_THROW(ds->Edit(), EDatabaseError, msg::DataSetReadOnly);
        KV_EXPECT_THROW(ds->Delete(), EDatabaseError, msg::DataSetReadOnly);
        ds->Close();
        KV_EXPECT_THROW(ds->Next(), EDatabaseError, msg::DataSetClosed);
        TClientDataSet empty;
        KV_EXPECT_THROW(empty.CreateDataSet(), EDatabaseError, msg::NoFieldDefs);
    }

    void fieldValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("asString"); // empty: an error
        QTest::newRow("integer") << int(ftInteger) << "42" << "42";
        QTest::newRow("integer bad text") << int(ftInteger) << "4x" << "";
        QTest::newRow("smallint range") << int(ftSmallint) << "40000" << "";
        QTest::newRow("word negative") << int(ftWord) << "-1" << "";
        QTest::newRow("largeint") << int(ftLargeint) << "9000000000" << "9000000000";
        QTest::newRow("float comma") << int(ftFloat) << "2,5" << "2,5";
        QTest::newRow("float point") << int(ftFloat) << "2.5" << "2,5";
        QTest::newRow("date") << int(ftDate) << "31.12.2024" << "31.12.2024";
        QTest::newRow("date iso") << int(ftDate) << "2024-12-31" << "31.12.2024";
        QTest::newRow("bad date") << int(ftDate) << "32.13.2024" << "";
        QTest::newRow("boolean") << int(ftBoolean) << "True" << "True";
        QTest::newRow("string cut to size") << int(ftString) << "abcdefgh" << "abcde";
    }
    void fieldValues()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, asString);
        TClientDataSet ds;
        ds.FieldDefs().Add("F", TFieldType(type), type == ftString ? 5 : 0);
        ds.CreateDataSet();
        ds.Append();
        TField* f = ds.FieldByName("F");
        if (asString.isEmpty()) {
            KV_EXPECT_THROW(f->SetAsString(text), EDatabaseError, "'F'");
            QVERIFY(f->IsNull());
            return;
        }
        f->SetAsString(text);
        ds.Post();
        QCOMPARE(f->AsString(), asString);
    }

    // A Boolean shows the user "Да" and "Нет", in the grid and in the edit, unless the field has
    // words of its own; AsString keeps the words a filter or a statement reads, and a text typed
    // in either pair is taken back.
    void booleanTexts_data()
    {
        QTest::addColumn<QString>("displayValues");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<QString>("shown"); // DisplayText and EditText
        QTest::newRow("typed as shown") << QString() << "да" << "True" << "Да";
        QTest::newRow("no typed as shown") << QString() << "Нет" << "False" << "Нет";
        QTest::newRow("typed as stored") << QString() << "False" << "False" << "Нет";
        QTest::newRow("words of its own") << "Y;N" << "N" << "N" << "N";
    }
    void booleanTexts()
    {
        QFETCH(QString, displayValues);
        QFETCH(QString, typed);
        QFETCH(QString, asString);
        QFETCH(QString, shown);
        TClientDataSet ds;
        ds.FieldDefs().Add("F", ftBoolean);
        ds.CreateDataSet();
        TField* f = ds.FieldByName("F");
        f->SetDisplayValues(displayValues);
        ds.Append();
        f->SetText(typed);
        ds.Post();
        QCOMPARE(f->AsString(), asString);
        QCOMPARE(f->DisplayText(), shown);
        QCOMPARE(f->EditText(), shown);
        QCOMPARE(f->AsBoolean(), asString == QLatin1String("True"));
    }

    void nullReadsAsEmptyAndZero()
    {
        auto ds = MakeCanonicalTable();
        QVERIFY(ds->Locate("ID", 4));
        QCOMPARE(ds->FieldByName("NAME")->AsString(), QString());
        QCOMPARE(ds->FieldByName("PRICE")->AsFloat(), 0.0);
        QCOMPARE(ds->FieldByName("ID")->Value().typeId(), int(QMetaType::Int));
        QVERIFY(!ds->FieldByName("PRICE")->Value().isValid());
        ds->FieldByName("ACTIVE")->SetDisplayValues("Да;Нет");
        ds->First();
        QCOMPARE(ds->FieldByName("ACTIVE")->DisplayText(), QStringLiteral("Да"));
        ds->FieldByName("PRICE")->SetDisplayFormat("0.00");
        QCOMPARE(ds->FieldByName("PRICE")->DisplayText(), QStringLiteral("10,50"));
    }

    void validateAndChangeOrder()
    {
        auto ds = MakeCanonicalTable();
        QStringList log;
        TField* name = ds->FieldByName("NAME");
        name->OnValidate = [&](TField* f) {
            log << "validate:" + f->AsString();
            if (f->AsString() == "no")
                throw EDatabaseError("invalid");
        };
        name->OnChange = [&](TField* f) { log << "change:" + f->AsString(); };
        ds->Edit();
        name->SetAsString("ok");
        KV_EXPECT_THROW(name->SetAsString("no"), EDatabaseError, "invalid");
        QCOMPARE(name->AsString(), QStringLiteral("ok"));
        QCOMPARE(log, QStringList({"validate:ok", "change:ok", "validate:no"}));
    }

    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("id"); // 0: not found
        QTest::newRow("exact") << "NAME" << QVariant("beta") << 0 << 2;
        QTest::newRow("case differs") << "NAME" << QVariant("BETA") << 0 << 0;
        QTest::newRow("case insensitive") << "NAME" << QVariant("BETA") << int(loCaseInsensitive) << 2;
        QTest::newRow("partial") << "NAME" << QVariant("Alp") << int(loPartialKey) << 1;
        QTest::newRow("partial is not exact") << "NAME" << QVariant("Alp") << 0 << 0;
        QTest::newRow("partial ci") << "NAME" << QVariant("alpha b") << int(loCaseInsensitive | loPartialKey) << 6;
        QTest::newRow("cyrillic ci") << "NAME" << QVariant("ёЛКА") << int(loCaseInsensitive) << 3;
        QTest::newRow("null matches null") << "NAME" << QVariant() << 0 << 4;
        QTest::newRow("number as text") << "ID" << QVariant("5") << 0 << 5;
        QTest::newRow("decimal") << "PRICE" << QVariant(0.75) << 0 << 5;
        QTest::newRow("date text") << "BORN" << QVariant("29.02.2020") << 0 << 5;
        QTest::newRow("two fields") << "ACTIVE;PRICE" << QVariant(QVariantList{true, 7}) << 0 << 6;
        QTest::newRow("two fields, no match") << "ACTIVE;PRICE" << QVariant(QVariantList{false, 7}) << 0 << 0;
    }
    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariant, values);
        QFETCH(int, options);
        QFETCH(int, id);
        auto ds = MakeCanonicalTable();
        ds->SetRecNo(2);
        const bool found = ds->Locate(fields, values, TLocateOptions(options));
        QCOMPARE(found, id != 0);
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), id != 0 ? id : 2); // not found: stays
    }

    void lookupDoesNotMove()
    {
        auto ds = MakeCanonicalTable();
        int scrolls = 0;
        ds->AfterScroll = [&](TDataSet*) { ++scrolls; };
        QCOMPARE(ds->Lookup("ID", 3, "NAME").toString(), QStringLiteral("Ёлка"));
        QCOMPARE(ds->Lookup("ID", 3, "NAME;PRICE").toList(), QVariantList({QStringLiteral("Ёлка"), 100.0}));
        QVERIFY(!ds->Lookup("ID", 42, "NAME").isValid());
        QCOMPARE(ds->RecNo(), 1);
        QCOMPARE(scrolls, 0);
    }

    void bookmarksSurviveInsertsSortAndFilter()
    {
        auto ds = MakeCanonicalTable();
        ds->SetRecNo(3);
        const TBookmark mark = ds->Bookmark();
        ds->First();
        ds->InsertRecord({20});
        ds->AppendRecord({21});
        ds->GotoBookmark(mark);
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 3);
        ds->SetIndexFieldNames("PRICE");
        ds->First();
        ds->GotoBookmark(mark);
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 3);
        ds->SetFilter("ID > 2");
        ds->SetFiltered(true);
        QVERIFY(ds->BookmarkValid(mark));
        ds->SetFilter("ID < 3");
        QVERIFY(!ds->BookmarkValid(mark));
        KV_EXPECT_THROW(ds->GotoBookmark(mark), EDatabaseError, msg::RecordNotFound);
        ds->SetFiltered(false);
        ds->GotoBookmark(mark);
        const TBookmark other = ds->Bookmark();
        ds->Delete();
        QVERIFY(!ds->BookmarkValid(other));
        QVERIFY(!ds->BookmarkValid(QByteArray("junk")));
    }

    void bookmarkAfterReopenGoesToSamePosition()
    {
        auto ds = MakeCanonicalTable();
        ds->SetRecNo(4);
        const TBookmark mark = ds->Bookmark();
        const QString xml = ds->XMLData();
        ds->SetXMLData(xml); // a reload: a new generation
        ds->GotoBookmark(mark);
        QCOMPARE(ds->RecNo(), 4);
    }

    void compareBookmarks()
    {
        auto ds = MakeCanonicalTable();
        const TBookmark a = ds->Bookmark();
        ds->Last();
        const TBookmark b = ds->Bookmark();
        QCOMPARE(ds->CompareBookmarks(a, b), -1);
        QCOMPARE(ds->CompareBookmarks(b, a), 1);
        QCOMPARE(ds->CompareBookmarks(a, a), 0);
    }

    void calculatedAndLookupFields()
    {
        TClientDataSet names;
        names.FieldDefs().Add("CODE", ftInteger);
        names.FieldDefs().Add("TITLE", ftString, 20);
        names.CreateDataSet();
        names.AppendRecord({1, "один"});
        names.AppendRecord({2, "два"});

        TClientDataSet ds;
        ds.FieldDefs().Add("ID", ftInteger);
        ds.FieldDefs().Add("CODE", ftInteger);
        ds.FieldDefs().Add("QTY", ftFloat);
        auto* title = new TStringField(&ds);
        title->SetFieldName("TITLE");
        title->SetFieldKind(fkLookup);
        title->SetLookupDataSet(&names);
        title->SetKeyFields("CODE");
        title->SetLookupKeyFields("CODE");
        title->SetLookupResultField("TITLE");
        title->SetDataSet(&ds);
        auto* total = new TFloatField(&ds);
        total->SetFieldName("TOTAL");
        total->SetFieldKind(fkCalculated);
        total->SetDataSet(&ds);
        int calcs = 0;
        QString seenTitle;
        ds.OnCalcFields = [&](TDataSet* d) {
            ++calcs;
            seenTitle = d->FieldByName("TITLE")->AsString(); // lookups are filled first
            d->FieldByName("TOTAL")->SetAsFloat(d->FieldByName("QTY")->AsFloat() * 2);
            KV_EXPECT_THROW(d->FieldByName("QTY")->SetAsFloat(1), EDatabaseError, "QTY");
        };
        ds.CreateDataSet();
        QCOMPARE(ds.FieldCount(), 5);
        ds.AppendRecord({1, 2, 1.5});
        ds.AppendRecord({2, QVariant(), 4.0});
        ds.First();
        QCOMPARE(ds.FieldByName("TITLE")->AsString(), QStringLiteral("два"));
        QCOMPARE(seenTitle, QStringLiteral("два"));
        QCOMPARE(ds.FieldByName("TOTAL")->AsFloat(), 3.0);
        ds.Next();
        QVERIFY(ds.FieldByName("TITLE")->IsNull()); // a Null key gives Null
        QCOMPARE(ds.FieldByName("TOTAL")->AsFloat(), 8.0);
        // Recalculated on each change in edit mode, cached in browse mode.
        ds.Edit();
        ds.FieldByName("QTY")->SetAsFloat(5);
        QCOMPARE(ds.FieldByName("TOTAL")->AsFloat(), 10.0);
        ds.FieldByName("CODE")->SetAsInteger(1);
        QCOMPARE(ds.FieldByName("TITLE")->AsString(), QStringLiteral("один"));
        ds.Post();
        ds.FieldByName("TOTAL")->AsFloat();
        const int before = calcs;
        ds.FieldByName("TOTAL")->AsFloat();
        ds.FieldByName("TOTAL")->AsFloat();
        QCOMPARE(calcs, before);
        // Calculated fields cannot be filtered on, and read Null inside OnFilterRecord.
        ds.SetFilter("TOTAL > 1");
        KV_EXPECT_THROW(ds.SetFiltered(true), EFilterError, msg::FilterFieldNotData.arg("TOTAL"));
        QVERIFY(!ds.Filtered());
        ds.SetFilter(QString());
        QVariant inFilter = 1;
        ds.OnFilterRecord = [&](TDataSet* d, bool& accept) {
            inFilter = d->FieldByName("TOTAL")->Value();
            accept = true;
        };
        ds.SetFiltered(true);
        QVERIFY(!inFilter.isValid());
    }

    void lookupCacheAndRecordValue()
    {
        TClientDataSet names;
        names.FieldDefs().Add("CODE", ftInteger);
        names.FieldDefs().Add("TITLE", ftString, 20);
        names.CreateDataSet();
        names.AppendRecord({1, "один"});
        TClientDataSet ds;
        ds.FieldDefs().Add("CODE", ftInteger);
        auto* title = new TStringField(&ds);
        title->SetFieldName("TITLE");
        title->SetFieldKind(fkLookup);
        title->SetLookupDataSet(&names);
        title->SetKeyFields("CODE");
        title->SetLookupKeyFields("CODE");
        title->SetLookupResultField("TITLE");
        title->SetLookupCache(true);
        title->SetDataSet(&ds);
        ds.CreateDataSet();
        ds.AppendRecord({1});
        ds.AppendRecord({1});
        QCOMPARE(ds.RecordValue(0, title).toString(), QStringLiteral("один"));
        names.Edit();
        names.FieldByName("TITLE")->SetAsString("first");
        names.Post();
        QCOMPARE(ds.RecordValue(1, title).toString(), QStringLiteral("один")); // cached
        ds.RecalcAll();
        QCOMPARE(ds.RecordValue(1, title).toString(), QStringLiteral("first"));
    }

    void masterDetailFollowsMaster()
    {
        TClientDataSet master, detail, sub;
        master.FieldDefs().Add("ID", ftInteger);
        master.CreateDataSet();
        for (int i = 1; i <= 3; ++i)
            master.AppendRecord({i});
        detail.FieldDefs().Add("ID", ftInteger);
        detail.FieldDefs().Add("MASTER_ID", ftInteger);
        detail.CreateDataSet();
        detail.AppendRecord({10, 1});
        detail.AppendRecord({11, 1});
        detail.AppendRecord({20, 2});
        detail.AppendRecord({30, 3});
        sub.FieldDefs().Add("DETAIL_ID", ftInteger);
        sub.FieldDefs().Add("N", ftInteger);
        sub.CreateDataSet();
        sub.AppendRecord({10, 1});
        sub.AppendRecord({10, 2});
        sub.AppendRecord({20, 3});

        TDataSource masterSrc, detailSrc;
        masterSrc.SetDataSet(&master);
        detailSrc.SetDataSet(&detail);
        detail.SetIndexFieldNames("MASTER_ID");
        detail.SetMasterFields("ID");
        detail.SetMasterSource(&masterSrc);
        sub.SetDetailFields("DETAIL_ID");
        sub.SetMasterFields("ID");
        sub.SetMasterSource(&detailSrc);

        master.First();
        QCOMPARE(ViewIds(&detail), QList<int>({10, 11}));
        detail.First();
        QCOMPARE(ViewIds(&sub, "N"), QList<int>({1, 2}));
        master.Next();
        QCOMPARE(ViewIds(&detail), QList<int>({20}));
        QCOMPARE(ViewIds(&sub, "N"), QList<int>({3})); // three levels follow
        // A new detail record gets the master's values.
        detail.Append();
        detail.FieldByName("ID")->SetAsInteger(21);
        detail.Post();
        QCOMPARE(detail.FieldByName("MASTER_ID")->AsInteger(), 2);
        QCOMPARE(detail.RecordCount(), 2);
        // While the master inserts, the detail is empty.
        master.Append();
        QCOMPARE(detail.RecordCount(), 0);
        master.FieldByName("ID")->SetAsInteger(3);
        master.Post();
        QCOMPARE(ViewIds(&detail), QList<int>({30}));
        // Disabled master controls: the detail waits for the last EnableControls.
        master.DisableControls();
        master.First();
        QCOMPARE(ViewIds(&detail), QList<int>({30}));
        master.EnableControls();
        QCOMPARE(ViewIds(&detail), QList<int>({10, 11}));
        // A master key change in edit mode moves the detail too.
        master.Edit();
        master.FieldByName("ID")->SetAsInteger(2);
        QCOMPARE(ViewIds(&detail), QList<int>({20, 21}));
        master.Cancel();
        QCOMPARE(ViewIds(&detail), QList<int>({10, 11}));
        KV_EXPECT_THROW(master.SetMasterSource(&detailSrc), EDatabaseError, msg::CircularDataLink);
    }

    void linksAndDisableControls()
    {
        auto ds = MakeCanonicalTable();
        TDataSource src;
        QStringList states;
        src.OnStateChange = [&](QObject*) { states << QString::number(src.State()); };
        src.SetDataSet(ds.get());
        TRecordingLink link;
        link.SetDataSource(&src);
        QVERIFY(link.Active());
        link.heard.clear();
        ds->Next();
        QCOMPARE(link.heard, QStringList({"scroll1"}));
        link.heard.clear();
        ds->Edit();
        ds->FieldByName("NAME")->SetAsString("x");
        QCOMPARE(link.heard, QStringList({"editing", "field:NAME"}));
        ds->Post();
        link.heard.clear();
        ds->DisableControls();
        ds->DisableControls();
        ds->Next();
        ds->Edit();
        ds->Cancel();
        ds->EnableControls();
        QVERIFY(link.heard.isEmpty());
        ds->EnableControls();
        QCOMPARE(link.heard, QStringList({"change"}));
        link.heard.clear();
        ds->DisableControls();
        ds->FieldByName("NAME")->SetDisplayLabel("Имя");
        ds->EnableControls();
        QCOMPARE(link.heard, QStringList({"layout"}));
        QCOMPARE(states, QStringList({"1", "2", "1"})); // the disabled edit and cancel went unheard
        // A throwing link does not break the data set.
        src.OnDataChange = [](QObject*, TField*) { throw EDatabaseError("boom"); };
        int errors = 0;
        SetDataLinkErrorHandler([&](const std::exception&) { ++errors; });
        ds->Next();
        SetDataLinkErrorHandler(nullptr);
        QCOMPARE(errors, 1);
    }

    void fieldDataLinkWritesPendingTextOnPost()
    {
        auto ds = MakeCanonicalTable();
        TDataSource src;
        src.SetDataSet(ds.get());
        TFieldDataLink link;
        link.SetDataSource(&src);
        link.SetFieldName("PRICE");
        QString editorText = "12,5";
        link.OnUpdateData = [&] { link.Field()->SetText(editorText); };
        QVERIFY(link.Edit());
        link.SetModified();
        ds->Post();
        QCOMPARE(ds->FieldByName("PRICE")->AsFloat(), 12.5);
        // Bad text in the editor stops the Post, the set stays in edit mode.
        link.Edit();
        editorText = "abc";
        link.SetModified();
        KV_EXPECT_THROW(ds->Post(), EDatabaseError, "'abc'");
        QCOMPARE(ds->State(), dsEdit);
        QVERIFY(!src.AutoEdit() == false);
    }

    void refreshReturnsToKey()
    {
        auto ds = MakeCanonicalTable();
        ds->FieldByName("ID")->SetProviderFlags(pfInKey);
        ds->SetIndexFieldNames("NAME");
        QVERIFY(ds->Locate("ID", 5));
        const int recNo = ds->RecNo();
        ds->Refresh();
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 5);
        QCOMPARE(ds->RecNo(), recNo);
    }

    void indexFieldNamesSortsAndPostedRecordMoves()
    {
        auto ds = MakeCanonicalTable();
        ds->SetIndexFieldNames("NAME");
        // Null first, then the Russian collation: Cyrillic before Latin, Ё after А.
        QCOMPARE(ViewIds(ds.get()), QList<int>({4, 5, 3, 1, 6, 2}));
        ds->SetIndexFieldNames("ACTIVE;PRICE");
        QCOMPARE(ViewIds(ds.get()), QList<int>({4, 5, 2, 6, 1, 3}));
        QVERIFY(ds->Locate("ID", 5));
        ds->Edit();
        ds->FieldByName("PRICE")->SetAsFloat(3);
        ds->Post();
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 5); // stays current at its new place
        QCOMPARE(ds->RecNo(), 3);
        KV_EXPECT_THROW(ds->SetIndexFieldNames("NOPE"), EDatabaseError, "NOPE");
        QCOMPARE(ds->IndexFieldNames(), QStringLiteral("ACTIVE;PRICE"));
        ds->SetIndexFieldNames("ID");
        QVERIFY(ds->FindKey({4}));
        QCOMPARE(ds->RecNo(), 4);
        ds->FindNearest({7});
        QVERIFY(ds->Eof() || ds->FieldByName("ID")->AsInteger() == 6);
    }

    void filterRecordEventAndErrors()
    {
        auto ds = MakeCanonicalTable();
        ds->OnFilterRecord = [](TDataSet* d, bool& accept) {
            QCOMPARE(d->State(), dsFilter);
            accept = d->FieldByName("ID")->AsInteger() % 2 == 0;
        };
        ds->SetFilter("ACTIVE");
        ds->SetFiltered(true);
        QCOMPARE(ViewIds(ds.get()), QList<int>({6}));
        QCOMPARE(ds->RecordCount(), 1);
        // A bad filter changes nothing.
        KV_EXPECT_THROW(ds->SetFilter("ID = "), EFilterError, "позиция");
        QCOMPARE(ds->Filter(), QStringLiteral("ACTIVE"));
        QCOMPARE(ds->RecordCount(), 1);
        ds->OnFilterRecord = nullptr;
        ds->SetFiltered(false);
        ds->SetFilter("NAME = 'beta'");
        QVERIFY(ds->FindFirst());
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 2);
        QVERIFY(!ds->FindNext());
        // A posted record that the filter rejects leaves the view like a deleted one.
        ds->SetFilter("ACTIVE");
        ds->SetFiltered(true);
        ds->First();
        ds->Edit();
        ds->FieldByName("ACTIVE")->SetAsBoolean(false);
        ds->Post();
        QCOMPARE(ViewIds(ds.get()), QList<int>({3, 6}));
    }

    void fieldsAddedToOpenSet()
    {
        auto ds = MakeCanonicalTable();
        TRecordingLink link;
        TDataSource src;
        src.SetDataSet(ds.get());
        link.SetDataSource(&src);
        link.heard.clear();
        auto* calc = new TStringField(ds.get());
        calc->SetFieldName("UPPERNAME");
        calc->SetFieldKind(fkCalculated);
        ds->OnCalcFields = [](TDataSet* d) { d->FieldByName("UPPERNAME")->SetAsString(d->FieldByName("NAME")->AsString().toUpper()); };
        calc->SetDataSet(ds.get());
        QCOMPARE(link.heard, QStringList({"layout"}));
        QCOMPARE(ds->FieldByName("UPPERNAME")->AsString(), QStringLiteral("ALPHA"));
        auto* dup = new TStringField(ds.get());
        dup->SetFieldName("NAME");
        KV_EXPECT_THROW(dup->SetDataSet(ds.get()), EDatabaseError, "NAME");
        delete dup;
        delete calc;
        QVERIFY(!ds->FindField("UPPERNAME"));
    }

    // A cell read in place holds what Value() gives; where Value() does not come from the records
    // (an edit under way, a calculated field, a kind only Value() reads, as Booleans) the cell is
    // not read.
    void currentCellMatchesValue()
    {
        auto ds = MakeCanonicalTable();
        auto* calc = new TStringField(ds.get());
        calc->SetFieldName("UPPERNAME");
        calc->SetFieldKind(fkCalculated);
        ds->OnCalcFields = [](TDataSet* d) { d->FieldByName("UPPERNAME")->SetAsString(d->FieldByName("NAME")->AsString().toUpper()); };
        calc->SetDataSet(ds.get());
        TStoreCell cell;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            for (const char* name : {"ID", "NAME", "PRICE", "BORN"}) {
                TField* f = ds->FieldByName(name);
                QVERIFY2(ds->CurrentCell(f, cell), name);
                const QVariant v = f->Value();
                QCOMPARE(cell.Null, !v.isValid());
                if (cell.Null)
                    continue;
                if (cell.Kind == TValueKind::String)
                    QCOMPARE(cell.Wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(cell.Data), qsizetype(cell.Size / 2))
                                       : QString::fromLatin1(cell.Data, qsizetype(cell.Size)),
                             v.toString());
                else if (cell.Kind == TValueKind::Int32 || cell.Kind == TValueKind::Int64)
                    QCOMPARE(cell.Int, v.toLongLong());
                else
                    QCOMPARE(cell.Float, v.toDouble());
            }
            QVERIFY(!ds->CurrentCell(ds->FieldByName("ACTIVE"), cell));
            QVERIFY(!ds->CurrentCell(calc, cell));
        }
        ds->First();
        ds->Edit();
        ds->FieldByName("NAME")->SetAsString(QStringLiteral("правка"));
        QVERIFY(!ds->CurrentCell(ds->FieldByName("NAME"), cell));
        ds->Cancel();
        QVERIFY(ds->CurrentCell(ds->FieldByName("NAME"), cell));
        QCOMPARE(QString::fromLatin1(cell.Data, qsizetype(cell.Size)), QStringLiteral("Alpha"));
    }
};

QTEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
