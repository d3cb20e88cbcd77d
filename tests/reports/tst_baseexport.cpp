// The report component: its settings section, its sources and their master values, the choice of
// the back end and the steps of a run before and around the back end.
#include "RealDialogs.h"
#include "ReportFixture.h"

#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvBaseExport.h"
#include "reports/KvTextReport.h"

#include <QtTest>

namespace {
QStringList Captions(TKvBaseExport& AReport)
{
    QStringList out;
    for (int i = 0; i < AReport.DataSourceList().Count(); ++i) {
        TExtKvMetaSource* s = AReport.DataSourceList().Items(i);
        out << s->Caption() + QLatin1Char('<') + s->MasterName + QLatin1Char('<')
                   + (s->MasterSource ? s->MasterSource->Caption() : QStringLiteral("-"));
    }
    return out;
}

QList<int> Sheets(const TKvBaseExport& AReport)
{
    QList<int> out;
    for (int i = 0; i < 256; ++i)
        if (AReport.ExportedSheets().test(size_t(i)))
            out << i;
    return out;
}
} // namespace

class TBaseExportTest : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        TKvBaseExport r;
        QCOMPARE(r.TypeReport(), trWord);
        QCOMPARE(r.EncodingIndex(), etANSI);
        QVERIFY(r.EnableDeleteGroup);
        QVERIFY(!r.EnabledQueryReplace && !r.CheckedTag && !r.Active() && !r.VisibleExport());
        QVERIFY(Sheets(r).isEmpty());
    }

    void settingsSurviveSaveAndLoad()
    {
        TReportFixture fx;
        const QString file = fx.Path("window.ini");
        TKvBaseExport r;
        r.SetTypeReport(trRTF);
        r.SetEncodingIndex(etUTF_8);
        r.ExportedSheets().set(2);
        r.ExportedSheets().set(5);
        r.ExportedSheets().set(0); // never written
        r.EnabledQueryReplace = false;
        r.CheckedTag = true;
        r.EnableDeleteGroup = false;
        r.SetFileName("C:\\reports\\act.rtf");
        r.SetOutPath("  ");
        r.SetRollSourceIndex(3);
        r.Tags().AddTag("Head|ID|[Head.ID]|RECNO 2;|");
        r.Tags().AddTag("Lines|QTY|[Lines.QTY]||");
        TExtKvMetaSource* head = r.AddMetaSource("Head");
        head->SQL().SetText("SELECT ID FROM CUSTOMERS");
        TExtKvMetaSource* lines = r.AddMetaSource("Lines");
        lines->MasterName = "Head";
        r.SaveToFile(file, "BUTTON_ID3");

        TKvIniFile ini(file);
        QCOMPARE(ini.ReadString("BUTTON_ID3", "EXPORTED_SHEETS", "?"), QString("2,5"));
        QCOMPARE(ini.ReadString("BUTTON_ID3", "SHEET_CAPTION_Lines", "?"), QString("0"));
        QCOMPARE(ini.ReadString("BUTTON_ID3_SOURCE_1", "DETAIL_NAME", "?"), QString("Head"));
        QVERIFY(ini.SectionExists("BUTTON_ID3_SOURCE_0"));

        TKvBaseExport back;
        back.LoadFromFile(file, "BUTTON_ID3");
        QCOMPARE(back.TypeReport(), trRTF);
        QCOMPARE(back.EncodingIndex(), etUTF_8);
        QCOMPARE(Sheets(back), (QList<int>{2, 5}));
        QVERIFY(!back.EnabledQueryReplace);
        QVERIFY(back.CheckedTag);
        QVERIFY(!back.EnableDeleteGroup);
        QCOMPARE(back.FileName(), QString("C:\\reports\\act.rtf"));
        QCOMPARE(back.OutPath(), QString("  "));
        QCOMPARE(back.RollSourceIndex(), 3);
        QCOMPARE(back.Tags().Count(), 2);
        QCOMPARE(back.Tags().Tag(0)->GetTagString(), QString("Head|ID|[Head.ID]|RECNO 2;|"));
        QCOMPARE(back.Tags().Tag(0)->RecNo, 2);
        QCOMPARE(Captions(back), (QStringList{"Head<<-", "Lines<Head<Head"}));
        QCOMPARE(back.DataSourceList().Items(0)->SQL().Text().trimmed(), QString("SELECT ID FROM CUSTOMERS"));

        // Fewer sources: the sections of the former ones go away.
        back.DataSourceList().Delete(1);
        back.SaveToFile(file, "BUTTON_ID3");
        TKvIniFile again(file);
        QVERIFY(!again.SectionExists("BUTTON_ID3_SOURCE_1"));
        QVERIFY(again.SectionExists("BUTTON_ID3_SOURCE_0"));
    }

    void loadingReplacesTheFormerSettings()
    {
        TReportFixture fx;
        const QString file = fx.Path("window.ini");
        {
            TKvIniFile ini(file);
            ini.WriteString("A", "EXPORTED_SHEETS", "2,x,300");
            ini.WriteInteger("A", "TYPE_REPORT", 3);
            ini.WriteString("B", "EXPORTED_SHEETS", "7");
            ini.UpdateFile();
        }
        TKvBaseExport r;
        r.Tags().AddTag("X|Y|[X.Y]||");
        r.AddMetaSource("Old");
        r.LoadFromFile(file, "A");
        QCOMPARE(Sheets(r), (QList<int>{0, 2}));
        QCOMPARE(r.TypeReport(), trTXT);
        QVERIFY(r.EnabledQueryReplace); // default when read
        QCOMPARE(r.Tags().Count(), 0);
        QCOMPARE(r.DataSourceList().Count(), 0);
        r.LoadFromFile(file, "B");
        QCOMPARE(Sheets(r), (QList<int>{7}));
        r.LoadFromFile(fx.Path("missing.ini"), "A");
        QVERIFY(Sheets(r).isEmpty());
        QCOMPARE(r.TypeReport(), trWord);
        // Saving to a name without a file part writes nothing.
        r.SaveToFile(fx.Path("") + "/", "A");
        QCOMPARE(fx.Files(), QStringList{"window.ini"});
    }

    void sourceNamesAreChecked()
    {
        TKvBaseExport r;
        r.AddMetaSource("Source_0");
        r.AddMetaSource("Source_1");
        QCOMPARE(r.AddMetaSource("Third")->DataSetPrefix(), QString("Source_2_"));
        KV_EXPECT_THROW(r.AddMetaSource(""), EKvEmptySourceName, "Имя источника не может быть пустой строкой");
        KV_EXPECT_THROW(r.AddMetaSource("Source_0"), EKvDuplicateSourceName, "Дублирование имени источника");
        QVERIFY(r.DataSourceList().FindByName("source_0") == nullptr); // exact case
        QCOMPARE(r.DataSourceList().Count(), 3);

        // A repeated name in the stored list: the error, with the sources read so far.
        TReportFixture fx;
        const QString file = fx.Path("w.ini");
        {
            TKvIniFile ini(file);
            ini.WriteStrings("S", "METASOURCE", QStringList{"One", "Two", "One"});
            ini.UpdateFile();
        }
        KV_EXPECT_THROW(r.LoadFromFile(file, "S"), EKvDuplicateSourceName, "Дублирование");
        QCOMPARE(r.DataSourceList().Count(), 2);
    }

    void detailsAreListedInOrder()
    {
        TKvBaseExport r;
        r.AddMetaSource("Head");
        r.AddMetaSource("B")->MasterName = "Head";
        r.AddMetaSource("X")->MasterName = "head";
        r.AddMetaSource("A")->MasterName = "Head";
        QStringList details{"stale"};
        r.DataSourceList().FillDetailSources("Head", details);
        QCOMPARE(details, (QStringList{"B", "A"}));
        QVERIFY(!r.IsMaster(nullptr));
    }

    // Master values reach the detail's SQL as bound parameters (in code) or as quoted text (inside
    // a literal); before the master is open they are zeros through the master's meta fields.
    void masterMacrosInTheDetailSql()
    {
        TKvBaseExport r;
        r.OnParamReplace = [](QObject*, const QString& AText) { return QString(AText).replace("[WINDOW]", "7"); };
        TExtKvMetaSource* head = r.AddMetaSource("Head");
        head->MetaFields().AddMetaField("ID", "", "", "", "");
        head->MetaFields().AddMetaField("NAME", "", "", "", "");
        TExtKvMetaSource* lines = r.AddMetaSource("Lines");
        lines->MasterName = "Head";
        const QString sql = "select * from LINES where DOC_ID = [Head.ID] and NAME = '[head.NAME]' and W = [WINDOW]";
        // Without a resolved master nothing is replaced but the window's macros.
        QCOMPARE(lines->DoSQLTextReplace(sql),
                 QString("select * from LINES where DOC_ID = [Head.ID] and NAME = '[head.NAME]' and W = 7"));
        lines->MasterSource = head;
        QCOMPARE(lines->DoSQLTextReplace(sql), QString("select * from LINES where DOC_ID = 0 and NAME = '0' and W = 7")
                                                   .replace("DOC_ID = 0", "DOC_ID = :\"[Head.ID]\""));

        TClientDataSet master;
        master.FieldDefs().Add("ID", ftInteger);
        master.FieldDefs().Add("NAME", ftString, 20);
        master.CreateDataSet();
        master.AppendRecord({17, "O'Neil"});
        master.AppendRecord({QVariant(), QVariant()});
        master.First();
        lines->MasterDataSet = &master;
        QCOMPARE(lines->DoSQLTextReplace(sql),
                 QString("select * from LINES where DOC_ID = :\"[Head.ID]\" and NAME = 'O''Neil' and W = 7"));

        // The parameter is answered from the master's current record; a null integer is 0.
        QString value;
        bool nullIfEmpty = false;
        QVERIFY(r.DoSetNamedParamStringValue(lines, "[Head.ID]", value, nullIfEmpty));
        QCOMPARE(value, QString("17"));
        QVERIFY(r.DoSetNamedParamStringValue(lines, "[head.id]", value, nullIfEmpty));
        master.Next();
        QVERIFY(r.DoSetNamedParamStringValue(lines, "[Head.ID]", value, nullIfEmpty));
        QCOMPARE(value, QString("0"));
        // A record value is never SQL text: an apostrophe in a code position cannot end up there.
        QVERIFY(!lines->DoSQLTextReplace("where X = [Head.NAME]").contains("O'Neil"));
    }

    void namedParametersFromTheMaster_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("value");
        QTest::newRow("master field") << "Head.ID" << true << "17";
        QTest::newRow("master in other case") << "HEAD.ID" << true << "17";
        QTest::newRow("other master") << "Other.ID" << false << "";
        QTest::newRow("unknown field") << "Head.NOPE" << false << "";
        QTest::newRow("no dot") << "ID" << false << "";
        QTest::newRow("window first") << "MainQuery.CODE" << true << "window";
    }
    void namedParametersFromTheMaster()
    {
        QFETCH(QString, param);
        TKvBaseExport r;
        r.OnSetNamedParamStringValue = [](QObject*, const QString& AName, QString& AValue, bool&) {
            if (!AName.startsWith("MainQuery."))
                return false;
            AValue = "window";
            return true;
        };
        TExtKvMetaSource* head = r.AddMetaSource("Head");
        TExtKvMetaSource* lines = r.AddMetaSource("Lines");
        lines->MasterName = "Head";
        lines->MasterSource = head;
        TClientDataSet master;
        master.FieldDefs().Add("ID", ftInteger);
        master.CreateDataSet();
        master.AppendRecord({17});
        lines->MasterDataSet = &master;
        QString value = "stale";
        bool nullIfEmpty = false;
        QTEST(r.DoSetNamedParamStringValue(lines, param, value, nullIfEmpty), "answered");
        QTEST(value, "value");
        QVERIFY(nullIfEmpty);
        // Only report sources are answered.
        QObject other;
        QVERIFY(!r.DoSetNamedParamStringValue(&other, "Head.ID", value, nullIfEmpty));
    }

    void backEndsOfTheReportTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("className");
        QTest::newRow("HTML") << int(trHTML) << "TKvTextReport";
        QTest::newRow("TXT") << int(trTXT) << "TKvTextReport";
        QTest::newRow("RTF") << int(trRTF) << "TKvRTFReport";
        QTest::newRow("Word") << int(trWord) << "TKvWordReport";
        QTest::newRow("Excel") << int(trExcel) << "TKvExcelReport";
        QTest::newRow("OpenOffice") << int(trOpenOffice) << "TKvOpenOfficeReport";
        QTest::newRow("stored 9") << 9 << "";
    }
    void backEndsOfTheReportTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, className);
        TKvBaseExport r;
        r.SetTypeReport(TTypeReport(type));
        if (className.isEmpty()) {
            KV_EXPECT_THROW(delete r.CreateReport(), EKvReportTypeUnavailable,
                            QStringLiteral("Тип отчёта %1 недоступен").arg(TKvBaseExport::TypeReportName(TTypeReport(type))));
            return;
        }
        std::unique_ptr<TKvBaseExport> back(r.CreateReport());
        QCOMPARE(QString(back->metaObject()->className()), className);
        QCOMPARE(back->Owner(), &r);
    }

    void copyGivesTheBackEndItsOwnSources()
    {
        TKvBaseExport r;
        int connects = 0;
        r.SetOnDBConnect([&](QObject*, const QString&) { ++connects; });
        r.SetTypeReport(trTXT);
        r.Tags().AddTag("Head|ID|[Head.ID]||");
        TClientDataSet ext;
        r.AddExternalDataSet("MainQuery", &ext);
        r.AddDataSet("NotCopied", &ext);
        r.AddMetaSource("Head");
        r.AddMetaSource("Lines")->MasterName = "Head";
        TKvBaseExport copy;
        copy.AddMetaSource("Gone");
        r.CopyInformationTo(&copy);
        QCOMPARE(Captions(copy), (QStringList{"Head<<-", "Lines<Head<Head"}));
        QVERIFY(copy.DataSourceList().Items(0) != r.DataSourceList().Items(0));
        QCOMPARE(copy.DataSourceList().Items(0)->parent(), &copy);
        QCOMPARE(copy.ExternalDataSetList().FindByName("MainQuery"), &ext);
        QCOMPARE(copy.DataSetList().Count(), 0);
        QCOMPARE(copy.Tags().Count(), 1);
        QCOMPARE(copy.TypeReport(), trTXT);
        copy.DataSourceList().Items(1)->OnDBConnect(nullptr, "MAIN");
        QCOMPARE(connects, 1);
    }

    // Every source looks its alias up in the list of connections the report was handed: a source
    // added afterwards, the sources there when the list changes, and the back end's copies.
    void sourcesTakeTheReportsConnectionList()
    {
        const auto aliases = [](TExtKvMetaSource* AS, const QString& ATechnology) {
            TStringList list;
            AS->GetConnectionAliasNames(&list, ATechnology);
            return list.ToStringList();
        };
        TKvBaseExport r;
        TExtKvMetaSource* early = r.AddMetaSource("Early");
        r.DataSourceList().AdoConnectionList() = QStringList{"ORDERS | IBX | localhost:/db/orders.fdb",
                                                             "STORE | ADO | Provider=MSDASQL.1;DSN=store"};
        r.DataSourceList().InitAdoConnectionList();
        TExtKvMetaSource* late = r.AddMetaSource("Late");
        for (TExtKvMetaSource* s : {early, late}) {
            QCOMPARE(aliases(s, QString()), (QStringList{"ORDERS", "STORE"}));
            QCOMPARE(aliases(s, "IBX"), QStringList{"ORDERS"});
        }
        late->MetaData()->DataBaseName = "STORE";
        QCOMPARE(late->GetConnectionString(), QString("Provider=MSDASQL.1;DSN=store"));
        TKvBaseExport copy;
        r.CopyInformationTo(&copy);
        QCOMPARE(aliases(copy.DataSourceList().Items(1), "ADO"), QStringList{"STORE"});
    }

    // Source SQL takes the SQL replacement when there is one (on the report and on its run copy);
    // the text replacement stays for texts and file names.
    void sourceSqlUsesTheSqlReplacement()
    {
        TKvBaseExport r;
        r.OnParamReplace = [](QObject*, const QString& AText) { return QString(AText).replace("[X]", "text"); };
        TExtKvMetaSource* plain = r.AddMetaSource("Plain");
        QCOMPARE(plain->DoSQLTextReplace("where A = [X]"), QString("where A = text"));
        r.OnSqlParamReplace = [](QObject*, const QString& AText) { return QString(AText).replace("[X]", "sql"); };
        TExtKvMetaSource* head = r.AddMetaSource("Head");
        QCOMPARE(head->DoSQLTextReplace("where A = [X]"), QString("where A = sql"));
        QCOMPARE(r.DoParamReplace("[X].txt"), QString("text.txt"));
        TKvBaseExport copy;
        r.CopyInformationTo(&copy);
        for (int i = 0; i < copy.DataSourceList().Count(); ++i)
            QCOMPARE(copy.DataSourceList().Items(i)->DoSQLTextReplace("where A = [X]"), QString("where A = sql"));
    }

    void outputNameAndFolder_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("outPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside the template") << "act.txt" << "" << "~act.txt";
        QTest::newRow("blank out path") << "act.txt" << "   " << "~act.txt";
        QTest::newRow("out path") << "act.txt" << "out.txt" << "out.txt";
        QTest::newRow("macro with wildcards") << "act.txt" << "[NAME].txt" << "a!b!c.txt";
        QTest::newRow("macro with separators stays in the folder") << "act.txt" << "[PATH].txt" << "x_.._.._evil.txt";
    }
    void outputNameAndFolder()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, outPath);
        QFETCH(QString, expected);
        TReportFixture fx;
        TKvBaseExport r;
        r.SetTypeReport(trTXT);
        r.OnParamReplace = [](QObject*, const QString& AText) {
            return QString(AText).replace("[NAME]", "a?b*c").replace("[PATH]", "x/../../evil");
        };
        r.SetFileName(fx.WriteTemplate(templateName, "x"));
        r.SetOutPath(outPath.trimmed().isEmpty() ? outPath : fx.Path(outPath));
        r.MakeReport();
        QCOMPARE(r.NewFileName(), fx.Path(expected));
        QVERIFY(fx.Exists(expected));
    }

    void missingOutputFolderEndsTheRun()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.SetTypeReport(trTXT);
        int ends = 0;
        r.OnEndExport = [&](QObject*) { ++ends; };
        r.SetFileName(fx.WriteTemplate("act.txt", "x"));
        r.SetOutPath(fx.Path("nowhere/out.txt"));
        KV_EXPECT_THROW(r.MakeReport(), EKvException,
                        QStringLiteral("Директория \"%1\" не существует").arg(fx.Path("nowhere")));
        QCOMPARE(ends, 0);
        QVERIFY(!r.Active());
    }

    void existingOutputFile()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.SetTypeReport(trTXT);
        int ends = 0;
        r.OnEndExport = [&](QObject*) { ++ends; };
        r.SetFileName(fx.WriteTemplate("act.txt", "new"));
        fx.WriteTemplate("~act.txt", "old");
        r.EnabledQueryReplace = true;

        // No: the existing file is opened, nothing runs.
        fx.Dialogs.ExpectMessage("Заменить его?", mrNo);
        r.MakeReport();
        QCOMPARE(fx.ReadText("~act.txt"), QString("old"));
        QCOMPARE(fx.ShellRecorder.Calls, QStringList{"document: " + fx.Path("~act.txt")});
        QCOMPARE(ends, 0);

        // Yes with the name dialog cancelled: the first name is replaced.
        r.EnabledFileNameReplaceDlg = true;
        fx.Dialogs.ExpectMessage("Заменить его?", mrYes).ExpectFile(QString());
        r.MakeReport();
        QCOMPARE(fx.ReadText("~act.txt"), QString("new"));
        QCOMPARE(ends, 1);
        QVERIFY(fx.Dialogs.Shown().last().contains("(*.txt)|*.txt"));

        // Yes with another name chosen.
        fx.Dialogs.ExpectMessage("Заменить его?", mrYes).ExpectFile(fx.Path("other.txt"));
        r.MakeReport();
        QCOMPARE(fx.ReadText("other.txt"), QString("new"));
        fx.Dialogs.VerifyAllUsed();

        // An output the user made read-only gets the usual question: another name chosen leaves it
        // as it was, read-only included; the first name kept, or no question, ends the run with
        // its refusal, and the file keeps its bytes and its protection.
        const QString locked = fx.Path("~act.txt");
        fx.WriteTemplate("~act.txt", "locked");
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner));
        fx.Dialogs.ExpectMessage(QStringLiteral("Файл %1 существует. Заменить его?").arg(locked), mrYes)
            .ExpectFile(fx.Path("third.txt"));
        r.MakeReport();
        QCOMPARE(fx.ReadText("third.txt"), QString("new"));
        QCOMPARE(fx.ReadText("~act.txt"), QString("locked"));
        QVERIFY(!(QFile::permissions(locked) & QFileDevice::WriteOwner));
        r.EnabledQueryReplace = false;
        KV_EXPECT_THROW(r.MakeReport(), EKvException, QStringLiteral("Файл %1 только для чтения").arg(locked));
        QCOMPARE(fx.ReadText("~act.txt"), QString("locked"));
        r.EnabledQueryReplace = true;
        fx.Dialogs.ExpectMessage(QStringLiteral("Файл %1 существует. Заменить его?").arg(locked), mrYes)
            .ExpectFile(QString());
        KV_EXPECT_THROW(r.MakeReport(), EKvException, QStringLiteral("Файл %1 только для чтения").arg(locked));
        QCOMPARE(fx.ReadText("~act.txt"), QString("locked"));
        QVERIFY(!(QFile::permissions(locked) & QFileDevice::WriteOwner));
        fx.Dialogs.VerifyAllUsed();
        // Another name of a file that is there is taken as chosen: the user was asked once, and
        // the first file is neither written nor opened.
        r.SetFileName(fx.WriteTemplate("act.txt", "newer"));
        fx.WriteTemplate("taken.txt", "kept");
        fx.WriteTemplate("~act.txt", "first");
        const int opened = fx.ShellRecorder.Calls.size();
        fx.Dialogs.ExpectMessage("Заменить его?", mrYes).ExpectFile(fx.Path("taken.txt"));
        r.MakeReport();
        fx.Dialogs.VerifyAllUsed();
        QCOMPARE(fx.ReadText("taken.txt"), QString("newer"));
        QCOMPARE(fx.ReadText("~act.txt"), QString("first"));
        QVERIFY(!fx.ShellRecorder.Calls.mid(opened).contains("document: " + fx.Path("~act.txt")));
    }

    // At Qt's real dialogs: after "Да" to the program's own question, "Сохранить как..." keeping
    // the name replaces the file without asking a second time.
    void saveAsAfterYesAsksNoMore()
    {
        TReportFixture fx;
        TKvBaseExport r;
        r.SetTypeReport(trTXT);
        r.SetFileName(fx.WriteTemplate("act.txt", "new"));
        fx.WriteTemplate("~act.txt", "old");
        r.EnabledQueryReplace = true;
        r.EnabledFileNameReplaceDlg = true;
        TRealDialogs dialogs;
        dialogs.Then(TRealDialogs::Press(QStringLiteral("Да"))).Then(TRealDialogs::Key(Qt::Key_Return));
        r.MakeReport();
        QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
        QCOMPARE(dialogs.Titles.size(), 2);
        QCOMPARE(fx.ReadText("~act.txt"), QString("new"));
    }

    void stopClearsTheBackEndToo()
    {
        TKvBaseExport r;
        r.SetTypeReport(trTXT);
        r.SetActive(true);
        std::unique_ptr<TKvBaseExport> back(r.CreateReport());
        r.CopyInformationTo(back.get());
        QVERIFY(back->Active() && back->RunActive());
        r.StopExport(nullptr);
        QVERIFY(!r.Active());
        QVERIFY(!back->Active());
        QVERIFY(!back->RunActive());
    }
};

QTEST_MAIN(TBaseExportTest)
#include "tst_baseexport.moc"
