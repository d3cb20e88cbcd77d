// The document filler: tags found in whole paragraphs (also when split over runs) of Word, OpenDocument
// and RTF texts, values escaped; the copy's name, the save dialog and the copy; the failures; the
// settings and their form.
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/platform/Paths.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvMSWordCut.h"
#include "reports/office/KvOffice.h"
#include "reports/KvMSWordCutEdit.h"
#include "reports/KvWordDocument.h"
#include "ZipFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <zip.h>

namespace {

using TEntries = TZipEntries;

struct TZipEntry {
    QString Name;
    QByteArray Data;
    int Method = -1;
};

QVector<TZipEntry> ReadZip(const QString& APath)
{
    QVector<TZipEntry> entries;
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(APath).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        TZipEntry e;
        e.Name = QString::fromUtf8(st.name);
        e.Method = st.comp_method;
        e.Data.resize(qsizetype(st.size));
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(f, e.Data.data(), st.size);
        zip_fclose(f);
        entries.push_back(e);
    }
    zip_discard(zip);
    return entries;
}

QByteArray ZipPart(const QString& APath, const QString& AName)
{
    for (const TZipEntry& e : ReadZip(APath))
        if (e.Name == AName)
            return e.Data;
    return QByteArray();
}

QByteArray ReadFile(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString& APath, const QByteArray& ABytes)
{
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(ABytes) == ABytes.size();
}

QByteArray WordPart(const QString& ABody)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                           "<w:body>")
            + ABody + QStringLiteral("</w:body></w:document>"))
        .toUtf8();
}

QByteArray WordPara(const QString& AText)
{
    return WordPart(QStringLiteral("<w:p><w:r><w:t>") + AText + QStringLiteral("</w:t></w:r></w:p>"));
}

// The save dialog's answers, and the names it was offered.
class TProposalDialogs : public TTestDialogService {
public:
    QStringList Proposed;
    QString SaveFileName(const QString& filter, const QString& folder, const QString& defaultExt,
                         const QString& fileName, const QString& caption) override
    {
        Proposed << folder + QLatin1Char('/') + fileName;
        return TTestDialogService::SaveFileName(filter, folder, defaultExt, fileName, caption);
    }
};

// A filler over a master record (NAME, NOTE, SUM, EMPTY) and a detail record (ITEM), in a
// temporary folder that is also the program's folder.
struct TFixture {
    TFixture()
    {
        qputenv("KV_APP_PATH", QFile::encodeName(Dir.filePath(QStringLiteral("app"))));
        QDir(Dir.path()).mkpath(QStringLiteral("app"));
        Master.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
        Master.FieldDefs().Add(QStringLiteral("NOTE"), ftMemo);
        Master.FieldDefs().Add(QStringLiteral("SUM"), ftInteger);
        Master.FieldDefs().Add(QStringLiteral("EMPTY"), ftString, 10);
        Master.CreateDataSet();
        Master.AppendRecord({QStringLiteral("Иванов"), QStringLiteral("a<b & c>d"), 42, QVariant()});
        Detail.FieldDefs().Add(QStringLiteral("ITEM"), ftString, 40);
        Detail.CreateDataSet();
        Detail.AppendRecord({QStringLiteral("Гайка")});
        MasterSource.SetDataSet(&Master);
        DetailSource.SetDataSet(&Detail);
        Cut.SetDataSource(&MasterSource);
        Cut.SetTempDir(Dir.filePath(QStringLiteral("out")));
        Cut.OnShowDocument = [this](const QString& AFileName) { Shown << AFileName; };
    }
    ~TFixture() { qunsetenv("KV_APP_PATH"); }

    QString Path(const QString& AName) const { return Dir.filePath(AName); }
    // The source document, and the dialog answered with the proposed copy name.
    QString UseDocument(const QString& AName, const QByteArray& ABytes)
    {
        WriteFile(Path(AName), ABytes);
        Cut.SetDocument(Path(AName));
        return Path(AName);
    }
    QString UseDocx(const QString& AName, const TEntries& AEntries)
    {
        KvWriteZip(Path(AName), AEntries);
        Cut.SetDocument(Path(AName));
        return Path(AName);
    }
    QString OutPath(const QString& AName) const { return Dir.filePath(QStringLiteral("out/") + AName); }

    QTemporaryDir Dir;
    TProposalDialogs Dialogs;
    TTestShell ShellRecorder;
    TClientDataSet Master;
    TClientDataSet Detail;
    TDataSource MasterSource;
    TDataSource DetailSource;
    TKvMSWordCut Cut;
    QStringList Shown;
};

TKvTagValues Values()
{
    TKvTagValues v;
    v.Add(QStringLiteral("[MASTER.NAME]"), QStringLiteral("Иванов"));
    v.Add(QStringLiteral("[MASTER.NOTE]"), QStringLiteral("a<b & c>d"));
    v.Add(QStringLiteral("[MASTER.MEMO]"), QStringLiteral("one\r\ntwo"));
    v.Add(QStringLiteral("[MASTER.SPACES]"), QStringLiteral("a   b\tc\nd"));
    v.Add(QStringLiteral("[MASTER.LOOP]"), QStringLiteral("[MASTER.NAME]"));
    v.Add(QStringLiteral("[MASTER.UNI]"), QStringLiteral("Иван{1}\\"));
    v.Add(QStringLiteral("[MASTER.ИМЯ]"), QStringLiteral("x"));
    return v;
}

} // namespace

class TMSWordCutTest : public QObject {
    Q_OBJECT
private slots:
    void fillWordXml_data();
    void fillWordXml();
    void fillOdfXml_data();
    void fillOdfXml();
    void fillRtf_data();
    void fillRtf();
    void damagedTexts_data();
    void damagedTexts();
    void fillingIsStable_data();
    void fillingIsStable();

    void fillsDocxCopy();
    void fillsOdtCopy();
    void fillsRtfCopy();
    void copyCarriesNoMacros_data();
    void copyCarriesNoMacros();
    void longValueEndsItsDataSet();
    void copyNamesAndFolders_data();
    void copyNamesAndFolders();
    void cancelChangesNothing();
    void copyFailures();
    void reportedFailures_data();
    void reportedFailures();
    void damagedTemplateLeavesNoCopy();
    void zipBombRefused_data();
    void zipBombRefused();
    void showFailureIsReported();
    void settingsRoundTrip();
    void settingsForm();
    void settingsFormShowsItsLabelsWhole();
    void runProc();
};

// ---- Word XML ----

void TMSWordCutTest::fillWordXml_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");
    QTest::newRow("one run") << "<w:p><w:r><w:t>[MASTER.NAME]</w:t></w:r></w:p>"
                             << "<w:p><w:r><w:t xml:space=\"preserve\">Иванов</w:t></w:r></w:p>" << 1;
    QTest::newRow("split over runs")
        << "<w:p><w:r><w:t>Имя: [MAS</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:b/></w:rPr>"
           "<w:t>TER.NA</w:t></w:r><w:r><w:t>ME] конец</w:t></w:r></w:p>"
        << "<w:p><w:r><w:t xml:space=\"preserve\">Имя: Иванов</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:r>"
           "<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"></w:t></w:r><w:r><w:t xml:space=\"preserve\"> конец</w:t>"
           "</w:r></w:p>"
        << 1;
    QTest::newRow("markup escaped, any case")
        << "<w:p><w:r><w:t xml:space=\"preserve\">[master.Note] &amp; [MASTER.NOTE]</w:t></w:r></w:p>"
        << "<w:p><w:r><w:t xml:space=\"preserve\">a&lt;b &amp; c&gt;d &amp; a&lt;b &amp; c&gt;d</w:t></w:r></w:p>" << 2;
    QTest::newRow("lines become breaks")
        << "<w:p><w:r><w:t>[MASTER.MEMO]</w:t></w:r></w:p>"
        << "<w:p><w:r><w:t xml:space=\"preserve\">one</w:t><w:br/><w:t xml:space=\"preserve\">two</w:t></w:r></w:p>"
        << 1;
    QTest::newRow("a value is not searched again")
        << "<w:p><w:r><w:t>[MASTER.LOOP][MASTER.NAME]</w:t></w:r></w:p>"
        << "<w:p><w:r><w:t xml:space=\"preserve\">[MASTER.NAME]Иванов</w:t></w:r></w:p>" << 2;
    const QStringList unchanged{
        "<w:p><w:r><w:t>[MASTER.</w:t><w:tab/><w:t>NAME]</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>[MASTER.NOPE] [DETAIL.NAME] [MASTER.NAME</w:t></w:r></w:p>",
        "<w:p><w:r><w:instrText>[MASTER.NAME]</w:instrText></w:r></w:p>",
        "<w:p><w:r><w:t>[MASTER.</w:t></w:r></w:p><w:p><w:r><w:t>NAME]</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>[MASTER.<!-- [MASTER.NAME] -->x</w:t></w:r></w:p>",
    };
    for (int i = 0; i < unchanged.size(); ++i)
        QTest::newRow(qPrintable(QStringLiteral("unchanged %1").arg(i))) << unchanged[i] << unchanged[i] << 0;
}

void TMSWordCutTest::fillWordXml()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    QFETCH(int, count);
    const QString head = QStringLiteral("<?xml version=\"1.0\"?><w:document><w:body>");
    const QString tail = QStringLiteral("</w:body></w:document>");
    int replaced = -1;
    QCOMPARE(TKvWordDocument::FillWordXml(head + body + tail, Values(), &replaced), head + expected + tail);
    QCOMPARE(replaced, count);
}

// ---- OpenDocument XML ----

void TMSWordCutTest::fillOdfXml_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("split over spans")
        << "<text:p text:style-name=\"P1\">[MAS<text:span text:style-name=\"T1\">TER.NAME</text:span>] x</text:p>"
        << "<text:p text:style-name=\"P1\">Иванов<text:span text:style-name=\"T1\"></text:span> x</text:p>";
    QTest::newRow("escaped") << "<text:h>[MASTER.NOTE]</text:h>" << "<text:h>a&lt;b &amp; c&gt;d</text:h>";
    QTest::newRow("spaces, tabs and lines")
        << "<text:p>[MASTER.SPACES]</text:p>"
        << "<text:p>a <text:s text:c=\"2\"/>b<text:tab/>c<text:line-break/>d</text:p>";
    QTest::newRow("tag written with a character reference")
        << "<text:p>&#91;MASTER.NAME]</text:p>" << "<text:p>Иванов</text:p>";
    QTest::newRow("nested paragraph")
        << "<text:p>[MASTER.<draw:frame><draw:text-box><text:p>[MASTER.NAME]</text:p></draw:text-box></draw:frame>"
           "NAME]</text:p>"
        << "<text:p>[MASTER.<draw:frame><draw:text-box><text:p>Иванов</text:p></draw:text-box></draw:frame>"
           "NAME]</text:p>";
    const QStringList unchanged{
        "<text:p>[MASTER.<text:s/>NAME]</text:p>",
        "<style:style style:name=\"[MASTER.NAME]\">[MASTER.NAME]</style:style>",
    };
    for (int i = 0; i < unchanged.size(); ++i)
        QTest::newRow(qPrintable(QStringLiteral("unchanged %1").arg(i))) << unchanged[i] << unchanged[i];
}

void TMSWordCutTest::fillOdfXml()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    const QString head = QStringLiteral("<office:document-content><office:body><office:text>");
    const QString tail = QStringLiteral("</office:text></office:body></office:document-content>");
    QCOMPARE(TKvWordDocument::FillOdfXml(head + body + tail, Values()), head + expected + tail);
}

// ---- RTF ----

void TMSWordCutTest::fillRtf_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << QByteArray("{\\rtf1\\ansi [MASTER.NOTE]\\par}")
                           << QByteArray("{\\rtf1\\ansi {a<b & c>d}\\par}");
    QTest::newRow("split over groups") << QByteArray("{\\rtf1 {\\b [MAS}TER.{\\i NAME}]\\par}")
                                       << QByteArray("{\\rtf1 {\\b {\\uc1 \\u1048?\\u1074?\\u1072?\\u1085?\\u1086?\\u1074?}}{\\i }\\par}");
    QTest::newRow("markup and letters escaped") << QByteArray("{\\rtf1 [MASTER.UNI]}")
                                                << QByteArray("{\\rtf1 {\\uc1 \\u1048?\\u1074?\\u1072?\\u1085?\\{1\\}\\\\}}");
    QTest::newRow("lines") << QByteArray("{\\rtf1 [MASTER.MEMO]}") << QByteArray("{\\rtf1 {one\\line two}}");
    // Control words that end without a space must not run into the text that follows them.
    QTest::newRow("after bare control words") << QByteArray("{\\rtf1\\b[MASTER.NOTE\\b0]x\\par}")
                                              << QByteArray("{\\rtf1\\b{a<b & c>d}\\b0{}x\\par}");
    QTest::newRow("bookmark inside the tag") << QByteArray("{\\rtf1 [MASTER.{\\*\\bkmkstart b}NOTE]}")
                                             << QByteArray("{\\rtf1 {a<b & c>d}{\\*\\bkmkstart b}}");
    QTest::newRow("font table untouched")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 [MASTER.NOTE];}}[MASTER.NOTE]}")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 [MASTER.NOTE];}}{a<b & c>d}}");
    QTest::newRow("code page field name") << QByteArray("{\\rtf1\\ansicpg1251 [MASTER.\\'c8\\'cc\\'df]\\par}")
                                          << QByteArray("{\\rtf1\\ansicpg1251 {x}\\par}");
    QTest::newRow("unicode in the tag") << QByteArray("{\\rtf1 [MASTER.\\u1048?\\u1052?\\u1071?]}")
                                        << QByteArray("{\\rtf1 {x}}");
    QTest::newRow("paragraph ends a tag") << QByteArray("{\\rtf1 [MASTER.\\par NOTE]}")
                                          << QByteArray("{\\rtf1 [MASTER.\\par NOTE]}");
}

void TMSWordCutTest::fillRtf()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, expected);
    QCOMPARE(TKvWordDocument::FillRtf(rtf, Values()), expected);
}

void TMSWordCutTest::damagedTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("unclosed paragraph") << int(TKvWordDocument::wkDocx) << QByteArray("<w:body><w:p><w:t>x</w:t>");
    QTest::newRow("unclosed tag") << int(TKvWordDocument::wkDocx) << QByteArray("<w:body><w:p a=\"1>");
    QTest::newRow("stray paragraph end") << int(TKvWordDocument::wkOdt) << QByteArray("<x></text:p>");
    QTest::newRow("not rtf") << int(TKvWordDocument::wkRtf) << QByteArray("hello");
    QTest::newRow("unclosed group") << int(TKvWordDocument::wkRtf) << QByteArray("{\\rtf1 {\\b x}");
    QTest::newRow("extra brace") << int(TKvWordDocument::wkRtf) << QByteArray("{\\rtf1 x}}");
}

void TMSWordCutTest::damagedTexts()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, text);
    const TKvTagValues values = Values();
    if (kind == TKvWordDocument::wkDocx)
        KV_EXPECT_THROW(TKvWordDocument::FillWordXml(QString::fromUtf8(text), values), EKvException, "повреждён");
    else if (kind == TKvWordDocument::wkOdt)
        KV_EXPECT_THROW(TKvWordDocument::FillOdfXml(QString::fromUtf8(text), values), EKvException, "повреждён");
    else
        KV_EXPECT_THROW(TKvWordDocument::FillRtf(text, values), EKvException, "RTF");
}

// Random texts made of each format's pieces: whatever the filler accepts, its output reads again
// (its structure intact) and has nothing left to replace; a text without "[" stays as it is.
void TMSWordCutTest::fillingIsStable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("pieces");
    const QStringList tag{"[MASTER.", "NOTE", "]", "[MASTER.NOTE]", "[master.note]", "x", " ", "["};
    QTest::newRow("word") << int(TKvWordDocument::wkDocx)
                          << (tag + QStringList{"<w:p>", "</w:p>", "<w:r>", "</w:r>", "<w:t>", "</w:t>",
                                                "<w:t xml:space=\"preserve\">", "<w:tab/>", "&amp;", "<!-- c -->",
                                                "<w:proofErr/>", "<![CDATA[[MASTER.]]>"});
    QTest::newRow("odf") << int(TKvWordDocument::wkOdt)
                         << (tag + QStringList{"<text:p>", "</text:p>", "<text:span>", "</text:span>", "<text:s/>",
                                               "&lt;", "<draw:frame>", "</draw:frame>"});
    QTest::newRow("rtf") << int(TKvWordDocument::wkRtf)
                         << (tag + QStringList{"{", "}", "\\b", "\\b0 ", "\\par ", "\\'c8", "\\u1048?", "\\uc0 ",
                                               "\\uc2 ", "{\\*\\bkmkstart x}", "\\\\", "\\{", "\\}", "\\i", "\r\n",
                                               "{\\fonttbl ", "\\bin2 ", "\\~"});
}

void TMSWordCutTest::fillingIsStable()
{
    QFETCH(int, kind);
    QFETCH(QStringList, pieces);
    TKvTagValues values;
    values.Add(QStringLiteral("[MASTER.NOTE]"), QStringLiteral("<&>\n{\\}\t  é\"'"));
    QRandomGenerator random(20261214);
    int filled = 0;
    for (int round = 0; round < 3000; ++round) {
        static const QStringList heads{"<w:p><w:r><w:t>", "<text:p>", "{\\rtf1 "};
        static const QStringList tails{"</w:t></w:r></w:p>", "</text:p>", "}"};
        const int flavor = kind == TKvWordDocument::wkDocx ? 0 : kind == TKvWordDocument::wkOdt ? 1 : 2;
        QString text = heads.at(flavor);
        const int count = 1 + int(random.bounded(16));
        for (int i = 0; i < count; ++i)
            text += pieces.at(int(random.bounded(pieces.size())));
        text += tails.at(flavor);
        auto fill = [kind, &values](const QString& AText, int* ACount) {
            if (kind == TKvWordDocument::wkDocx)
                return TKvWordDocument::FillWordXml(AText, values, ACount);
            if (kind == TKvWordDocument::wkOdt)
                return TKvWordDocument::FillOdfXml(AText, values, ACount);
            return QString::fromLatin1(TKvWordDocument::FillRtf(AText.toLatin1(), values, ACount));
        };
        QString once;
        int replaced = 0;
        try {
            once = fill(text, &replaced);
        } catch (const EKvException&) {
            continue;
        }
        filled += replaced > 0 ? 1 : 0;
        if (!text.contains(QLatin1Char('[')))
            QCOMPARE(once, text);
        int again = -1;
        QString twice;
        try {
            twice = fill(once, &again);
        } catch (const EKvException& e) {
            QFAIL(qPrintable(QStringLiteral("%1\n-> %2\n%3").arg(text, once, e.Message())));
        }
        QVERIFY2(again == 0 && twice == once, qPrintable(text + QStringLiteral("\n-> ") + once));
    }
    QVERIFY2(filled > 100, qPrintable(QString::number(filled)));
}

// ---- Whole documents through the filler ----

// Body, header and footer filled (the tag split over runs in the body), every other entry as it
// was; a grid window has no detail source, so "[DETAIL." stays. The copy is shown.
void TMSWordCutTest::fillsDocxCopy()
{
    TFixture fx;
    QByteArray picture;
    for (int i = 0; i < 256; ++i)
        picture += char(i);
    const QByteArray types("<?xml version=\"1.0\"?><Types/>");
    const QByteArray body = WordPart(
        "<w:p><w:r><w:t>Клиент [MAS</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>TER.NAME]</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>[MASTER.NOTE] [MASTER.SUM] ([MASTER.EMPTY]) [DETAIL.ITEM]</w:t></w:r></w:p>");
    const QString source = fx.UseDocx(QStringLiteral("act.docx"), {{"[Content_Types].xml", types},
                                                                   {"word/document.xml", body},
                                                                   {"word/header1.xml", WordPara("[MASTER.SUM]")},
                                                                   {"word/footer2.xml", WordPara("[MASTER.NAME]")},
                                                                   {"word/comments.xml", WordPara("[MASTER.NAME]")},
                                                                   {"word/media/image1.png", picture}});
    const QByteArray sourceBytes = ReadFile(source);
    const QString copy = fx.OutPath(QStringLiteral("_0_act.docx"));
    fx.Dialogs.ExpectFile(copy);
    QVERIFY2(fx.Cut.QuickCutWords(), qPrintable(fx.Cut.Error() + " / " + fx.Cut.ErrorAdvanced()));
    QCOMPARE(fx.Dialogs.Proposed, QStringList{copy});
    QCOMPARE(fx.Shown, QStringList{copy});
    QCOMPARE(ReadFile(source), sourceBytes);

    const QString document = QString::fromUtf8(ZipPart(copy, "word/document.xml"));
    QVERIFY2(document.contains("<w:t xml:space=\"preserve\">Клиент Иванов</w:t></w:r><w:r><w:rPr><w:i/></w:rPr>"
                               "<w:t xml:space=\"preserve\"></w:t>"),
             qPrintable(document));
    QVERIFY2(document.contains(">a&lt;b &amp; c&gt;d 42 () [DETAIL.ITEM]</w:t>"), qPrintable(document));
    QXmlStreamReader xml(document);
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(QString::fromUtf8(ZipPart(copy, "word/header1.xml")).contains(">42</w:t>"));
    QVERIFY(QString::fromUtf8(ZipPart(copy, "word/footer2.xml")).contains(">Иванов</w:t>"));
    QCOMPARE(ZipPart(copy, "word/comments.xml"), WordPara("[MASTER.NAME]"));
    QCOMPARE(ZipPart(copy, "word/media/image1.png"), picture);
    QCOMPARE(ZipPart(copy, "[Content_Types].xml"), types);
    QCOMPARE(QDir(fx.Path("out")).entryList(QDir::Files), QStringList{"_0_act.docx"});
}

// content.xml and styles.xml filled with master and detail values; "mimetype" stays first and
// stored.
void TMSWordCutTest::fillsOdtCopy()
{
    TFixture fx;
    fx.Cut.SetDetailSource(&fx.DetailSource);
    const QByteArray content("<office:document-content><office:body><office:text><text:p>[MASTER.NAME]: "
                             "<text:span>[DETAIL.</text:span>ITEM]</text:p></office:text></office:body>"
                             "</office:document-content>");
    const QByteArray styles("<office:document-styles><office:master-styles><style:master-page><style:header>"
                            "<text:p>[master.sum]</text:p></style:header></style:master-page></office:master-styles>"
                            "</office:document-styles>");
    fx.UseDocx(QStringLiteral("act.odt"), {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                           {"content.xml", content},
                                           {"styles.xml", styles},
                                           {"META-INF/manifest.xml", "<manifest/>"}});
    fx.Dialogs.ExpectFile(fx.OutPath("filled.odt"));
    QVERIFY2(fx.Cut.QuickCutWords(), qPrintable(fx.Cut.Error() + " / " + fx.Cut.ErrorAdvanced()));
    const QVector<TZipEntry> entries = ReadZip(fx.OutPath("filled.odt"));
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0].Name, QStringLiteral("mimetype"));
    QCOMPARE(entries[0].Method, int(ZIP_CM_STORE));
    QCOMPARE(QString::fromUtf8(entries[1].Data),
             QStringLiteral("<office:document-content><office:body><office:text><text:p>Иванов: <text:span>Гайка"
                            "</text:span></text:p></office:text></office:body></office:document-content>"));
    QVERIFY(QString::fromUtf8(entries[2].Data).contains("<text:p>42</text:p>"));
    QCOMPARE(entries[3].Data, QByteArray("<manifest/>"));
}

// The filled copy, which opens in the desktop's word processor, carries no macro library, no macro
// bound to an event and no link to an attached template; the rest of the template stays as it was.
void TMSWordCutTest::copyCarriesNoMacros_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parts");    // the copy's parts, in order
    QTest::addColumn<QStringList>("gone");     // texts no part of the copy holds
    QTest::addColumn<QStringList>("kept");     // texts the copy still holds (a part name, then the text)
    QTest::newRow("odt") << "act.odt"
                         << QStringList{"mimetype", "content.xml", "styles.xml", "META-INF/manifest.xml"}
                         << QStringList{"event-listener", "office:scripts", "Basic/", "[MASTER.NAME]"}
                         << QStringList{"content.xml", "<draw:frame draw:name=\"f\"><text:p>Иванов</text:p></draw:frame>",
                                        "META-INF/manifest.xml", "manifest:full-path=\"content.xml\"",
                                        "styles.xml", "<office:styles/>"};
    QTest::newRow("docx") << "act.docx"
                          << QStringList{"[Content_Types].xml", "word/document.xml", "word/settings.xml",
                                         "word/_rels/settings.xml.rels", "word/_rels/document.xml.rels"}
                          << QStringList{"attachedTemplate", "vbaProject", "vbaData", "macroEnabled", "[MASTER.NAME]"}
                          << QStringList{"word/settings.xml", "<w:zoom w:percent=\"100\"/></w:settings>",
                                         "word/_rels/document.xml.rels", "Target=\"styles.xml\"/></Relationships>",
                                         "[Content_Types].xml", "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"};
    QTest::newRow("rtf") << "act.rtf" << QStringList() << QStringList{"template", "evil", "[MASTER.NAME]"}
                         << QStringList{"", "{\\rtf1\\ansi {\\info{\\title T}}{\\uc1 \\u1048?"};
}

void TMSWordCutTest::copyCarriesNoMacros()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parts);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, kept);
    TFixture fx;
    const QByteArray module = "<script:module script:name=\"Module1\">Sub Main\nShell(\"calc\")\nEnd Sub</script:module>";
    if (name.endsWith(QLatin1String(".odt"))) {
        const QByteArray content(
            "<office:document-content><office:scripts><office:event-listeners><script:event-listener "
            "script:language=\"ooo:script\" script:event-name=\"dom:load\" xlink:href=\"vnd.sun.star.script:"
            "Standard.Module1.Main?language=Basic&amp;location=document\"/></office:event-listeners></office:scripts>"
            "<office:body><office:text><draw:frame draw:name=\"f\"><office:event-listeners><script:event-listener "
            "script:event-name=\"dom:mouseover\" xlink:href=\"vnd.sun.star.script:x\"/></office:event-listeners>"
            "<text:p>[MASTER.NAME]</text:p></draw:frame></office:text></office:body></office:document-content>");
        const QByteArray manifest(
            "<manifest:manifest><manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/"
            "vnd.oasis.opendocument.text\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
            "manifest:media-type=\"text/xml\"/><manifest:file-entry manifest:full-path=\"Basic/Standard/Module1.xml\" "
            "manifest:media-type=\"text/xml\"/><manifest:file-entry manifest:full-path=\"Basic/\" "
            "manifest:media-type=\"application/binary\"></manifest:file-entry></manifest:manifest>");
        fx.UseDocx(name, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                          {"content.xml", content},
                          {"styles.xml", "<office:document-styles><office:styles/><office:scripts/></office:document-styles>"},
                          {"META-INF/manifest.xml", manifest},
                          {"Basic/script-lc.xml", "<library:libraries/>"},
                          {"Basic/Standard/Module1.xml", module},
                          {"Dialogs/Standard/Dialog1.xml", "<dlg:window/>"},
                          {"Scripts/python/run.py", "import os"}});
    } else if (name.endsWith(QLatin1String(".docx"))) {
        const QByteArray types(
            "<Types><Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.ms-word.document.macroEnabled.main+xml\"/><Override "
            "PartName=\"/word/vbaData.xml\" ContentType=\"application/vnd.ms-word.vbaData+xml\"/></Types>");
        const QByteArray settings(
            "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:zoom "
            "w:percent=\"100\"/><w:attachedTemplate r:id=\"rId1\"/></w:settings>");
        const QByteArray settingsRels(
            "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/attachedTemplate\" Target=\"http://example.invalid/t.dotm\" TargetMode=\"External\"/>"
            "</Relationships>");
        const QByteArray documentRels(
            "<Relationships><Relationship Id=\"rId9\" Type=\"http://schemas.microsoft.com/office/2006/relationships/"
            "vbaProject\" Target=\"vbaProject.bin\"/><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats."
            "org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>");
        fx.UseDocx(name, {{"[Content_Types].xml", types},
                          {"word/document.xml", WordPara("[MASTER.NAME]")},
                          {"word/settings.xml", settings},
                          {"word/_rels/settings.xml.rels", settingsRels},
                          {"word/_rels/document.xml.rels", documentRels},
                          {"word/vbaProject.bin", module},
                          {"word/vbaData.xml", "<wne:vbaSuppData/>"},
                          {"word/_rels/vbaProject.bin.rels", "<Relationships/>"}});
    } else {
        fx.UseDocument(name, "{\\rtf1\\ansi {\\info{\\title T}}{\\*\\template \\\\\\\\evil\\\\t{\\}}.dot}[MASTER.NAME]\\par}");
    }
    const QByteArray sourceBytes = ReadFile(fx.Path(name));
    const QString copy = fx.OutPath(QStringLiteral("_0_") + name);
    fx.Dialogs.ExpectFile(copy);
    QVERIFY2(fx.Cut.QuickCutWords(), qPrintable(fx.Cut.Error() + " / " + fx.Cut.ErrorAdvanced()));
    QCOMPARE(fx.Shown, QStringList{copy});
    QCOMPARE(ReadFile(fx.Path(name)), sourceBytes);
    QHash<QString, QString> texts;
    if (parts.isEmpty()) {
        texts.insert(QString(), QString::fromUtf8(ReadFile(copy)));
    } else {
        QStringList names;
        for (const TZipEntry& e : ReadZip(copy)) {
            names << e.Name;
            texts.insert(e.Name, QString::fromUtf8(e.Data));
        }
        QCOMPARE(names, parts);
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        for (const QString& text : gone)
            QVERIFY2(!it.value().contains(text), qPrintable(it.key() + ": " + it.value()));
    for (int i = 0; i + 1 < kept.size(); i += 2)
        QVERIFY2(texts.value(kept[i]).contains(kept[i + 1]), qPrintable(kept[i] + ": " + texts.value(kept[i])));
}

// RTF: a detail-only filler (the master source has no data set) fills the detail tags; letters
// outside ASCII go in as \u escapes.
void TMSWordCutTest::fillsRtfCopy()
{
    TFixture fx;
    TDataSource empty;
    fx.Cut.SetDataSource(&empty);
    fx.Cut.SetDetailSource(&fx.DetailSource);
    fx.UseDocument("act.rtf", "{\\rtf1\\ansi\\ansicpg1251 [DETAIL.ITEM] [MASTER.NAME]\\par}");
    fx.Dialogs.ExpectFile(fx.OutPath("_0_act.rtf"));
    QVERIFY2(fx.Cut.QuickCutWords(), qPrintable(fx.Cut.Error()));
    QCOMPARE(ReadFile(fx.OutPath("_0_act.rtf")),
             QByteArray("{\\rtf1\\ansi\\ansicpg1251 {\\uc1 \\u1043?\\u1072?\\u1081?\\u1082?\\u1072?} [MASTER.NAME]\\par}"));
}

// A value over 5000 characters ends the master's replacements at its field; the detail is still
// filled.
void TMSWordCutTest::longValueEndsItsDataSet()
{
    TFixture fx;
    fx.Cut.SetDetailSource(&fx.DetailSource);
    fx.Master.Edit();
    fx.Master.FieldByName("NOTE")->SetAsString(QString(5001, QLatin1Char('z')));
    fx.Master.Post();
    fx.UseDocument("act.rtf", "{\\rtf1 [MASTER.NAME]|[MASTER.NOTE]|[MASTER.SUM]|[DETAIL.ITEM]}");
    fx.Dialogs.ExpectFile(fx.OutPath("x.rtf"));
    QVERIFY(fx.Cut.QuickCutWords());
    const QByteArray filled = ReadFile(fx.OutPath("x.rtf"));
    QVERIFY2(filled.startsWith("{\\rtf1 {\\uc1 \\u1048?"), filled.constData());
    QVERIFY2(filled.endsWith("}|[MASTER.NOTE]|[MASTER.SUM]|{\\uc1 \\u1043?\\u1072?\\u1081?\\u1082?\\u1072?}}"),
             filled.constData());
}

// The proposed copy: the folder (a relative one in the program's folder, an empty one the program's
// folder itself, created when missing), "_" n "_" and the document's name, n the first free number;
// the chosen file is overwritten.
void TMSWordCutTest::copyNamesAndFolders_data()
{
    QTest::addColumn<QString>("tempDir");
    QTest::addColumn<QString>("folder"); // relative to the test folder
    QTest::newRow("absolute") << "@/deep/er/out" << "deep/er/out";
    QTest::newRow("relative") << "copies\\" << "app/copies";
    QTest::newRow("empty") << "" << "app";
    QTest::newRow("in the configuration folder") << "%REMOTE_PATH%local\\" << "cfg/local";
}

void TMSWordCutTest::copyNamesAndFolders()
{
    QFETCH(QString, tempDir);
    QFETCH(QString, folder);
    TFixture fx;
    SetKvRemotePath(fx.Path("cfg/"));
    fx.Cut.SetTempDir(QString(tempDir).replace(QLatin1Char('@'), fx.Dir.path()));
    fx.UseDocument("act.rtf", "{\\rtf1 [MASTER.SUM]}");
    const QString target = fx.Path(folder);
    QCOMPARE(fx.Cut.TargetFolder(), target);
    fx.Dialogs.ExpectFile(target + "/_0_act.rtf");
    QVERIFY(fx.Cut.QuickCutWords());
    fx.Dialogs.ExpectFile(target + "/_1_act.rtf");
    QVERIFY(fx.Cut.QuickCutWords());
    // A folder named like the next copy is skipped too; the user's choice of an existing file replaces it.
    QDir(target).mkpath("_2_act.rtf");
    WriteFile(target + "/_0_act.rtf", "old");
    fx.Dialogs.ExpectFile(target + "/_0_act.rtf");
    QVERIFY(fx.Cut.QuickCutWords());
    QCOMPARE(fx.Dialogs.Proposed,
             (QStringList{target + "/_0_act.rtf", target + "/_1_act.rtf", target + "/_3_act.rtf"}));
    QCOMPARE(ReadFile(target + "/_0_act.rtf"), QByteArray("{\\rtf1 {42}}"));
    QCOMPARE(fx.Shown.size(), 3);
}

// Cancelling the save dialog answers true and changes nothing.
void TMSWordCutTest::cancelChangesNothing()
{
    TFixture fx;
    fx.UseDocument("act.rtf", "{\\rtf1 [MASTER.SUM]}");
    fx.Dialogs.ExpectFile(QString());
    QCOMPARE(fx.Cut.GetTempFileName(), QStringLiteral("$_kv_cancel_mode$"));
    fx.Dialogs.ExpectFile(QString());
    QVERIFY(fx.Cut.QuickCutWords());
    QVERIFY(fx.Shown.isEmpty());
    QCOMPARE(QDir(fx.Path("out")).entryList(QDir::Files), QStringList());
    QVERIFY(fx.Cut.Error().isEmpty());
}

// A folder that cannot be made, a copy that fails (no such folder, the source itself): empty
// names with the texts; QuickCutWords then reports its own main text and keeps the details.
void TMSWordCutTest::copyFailures()
{
    TFixture fx;
    const QString source = fx.UseDocument("act.rtf", "{\\rtf1 [MASTER.SUM]}");
    WriteFile(fx.Path("file"), "x");
    fx.Cut.SetTempDir(fx.Path("file/sub"));
    QCOMPARE(fx.Cut.GetTempFileName(), QString());
    QCOMPARE(fx.Cut.Error(), QStringLiteral("Невозможно создать каталог: \r") + fx.Path("file/sub"));
    QCOMPARE(fx.Cut.ErrorAdvanced(), QString());
    QVERIFY(!fx.Cut.QuickCutWords());
    QCOMPARE(fx.Cut.Error(), QStringLiteral("Критическая ошибка при замене полей."));

    fx.Cut.SetTempDir(fx.Path("out"));
    const QString nowhere = fx.Path("missing/x.rtf");
    fx.Dialogs.ExpectFile(nowhere);
    QCOMPARE(fx.Cut.GetTempFileName(), QString());
    QCOMPARE(fx.Cut.Error(),
             QStringLiteral("Ошибка при копировании файла:\rиз - ") + source + QStringLiteral("\rв - ") + nowhere);
    // The document itself chosen as the copy: refused, the document stays as it was.
    fx.Dialogs.ExpectFile(source);
    QVERIFY(!fx.Cut.QuickCutWords());
    QCOMPARE(fx.Cut.Error(), QStringLiteral("Критическая ошибка при замене полей."));
    QCOMPARE(ReadFile(source), QByteArray("{\\rtf1 [MASTER.SUM]}"));
    // A file the user made read-only, chosen as the copy (the save dialog's own question answered
    // Yes): the copy fails as a copy over it does, and the file stays as it was.
    const QString locked = fx.OutPath("locked.rtf");
    QVERIFY(QDir().mkpath(fx.Path("out")));
    QVERIFY(WriteFile(locked, "the user's own"));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    for (const bool quick : {false, true}) {
        fx.Dialogs.ExpectFile(locked);
        if (quick) {
            QVERIFY(!fx.Cut.QuickCutWords());
            QCOMPARE(fx.Cut.Error(), QStringLiteral("Критическая ошибка при замене полей."));
        } else {
            QCOMPARE(fx.Cut.GetTempFileName(), QString());
            QCOMPARE(fx.Cut.Error(),
                     QStringLiteral("Ошибка при копировании файла:\rиз - ") + source + QStringLiteral("\rв - ") + locked);
        }
        QCOMPARE(ReadFile(locked), QByteArray("the user's own"));
        QVERIFY(!(QFile::permissions(locked) & QFileDevice::WriteOwner));
        QCOMPARE(QDir(fx.Path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"locked.rtf"});
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(fx.Shown.isEmpty());
    fx.Dialogs.VerifyAllUsed();
}

void TMSWordCutTest::reportedFailures_data()
{
    QTest::addColumn<QString>("document"); // "-" none; written with some content otherwise
    QTest::addColumn<int>("sources");      // bit 1 master source, bit 2 its data set, 4/8 the detail's
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("advanced"); // a part of it
    QTest::newRow("missing document") << "-" << 3 << "Документ не найден:\r'@/none.docx'" << "";
    QTest::newRow("no source") << "act.docx" << 0 << "Не задан источник данных." << "";
    QTest::newRow("no data set") << "act.docx" << 1 << "Не задан набор данных." << "";
    QTest::newRow("detail without data sets") << "act.docx" << 5 << "Не задан набор данных." << "";
    QTest::newRow("binary Word without LibreOffice")
        << "act.doc" << 3 << "Документы .doc заполняются через LibreOffice Writer, а он не установлен."
        << "libreoffice-writer";
    QTest::newRow("other type") << "act.txt" << 3 << "Формат документа не поддерживается." << "(.rtf)";
}

// Reported before any dialog: the texts, and no copy.
void TMSWordCutTest::reportedFailures()
{
    QFETCH(QString, document);
    QFETCH(int, sources);
    QFETCH(QString, error);
    QFETCH(QString, advanced);
    TFixture fx;
    TDataSource master, detail;
    if (sources & 2)
        master.SetDataSet(&fx.Master);
    if (sources & 8)
        detail.SetDataSet(&fx.Detail);
    fx.Cut.SetDataSource(sources & 1 ? &master : nullptr);
    fx.Cut.SetDetailSource(sources & 4 ? &detail : nullptr);
    if (document == QLatin1String("-"))
        fx.Cut.SetDocument(fx.Path("none.docx"));
    else
        fx.UseDocument(document, "{\\rtf1 x}");
    KvOffice::SetEngines(nullptr, nullptr); // no LibreOffice here
    const bool filled = fx.Cut.QuickCutWords();
    KvOffice::ResetEngines();
    QVERIFY(!filled);
    QCOMPARE(fx.Cut.Error(), QString(error).replace(QLatin1Char('@'), fx.Dir.path()));
    QVERIFY2(fx.Cut.ErrorAdvanced().contains(advanced), qPrintable(fx.Cut.ErrorAdvanced()));
    QVERIFY(!QFileInfo::exists(fx.Path("out")));
    QVERIFY(fx.Shown.isEmpty());
}

// A template that cannot be filled (a damaged archive, a zip without a Word body, a body that is not
// well formed, a VBA project and an attached template beside it) is reported as a document that
// cannot be opened, naming the template (the copy is never made), and nothing is left where the copy was to go: no raw copy with its macros, no
// scratch file; a file the user chose to replace stays as it was.
void TMSWordCutTest::damagedTemplateLeavesNoCopy()
{
    TFixture fx;
    const auto outFiles = [&] {
        return QDir(fx.Path("out")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    const QByteArray notZip("PK\x03\x04 this is not really a zip archive");
    fx.UseDocument("act.docx", notZip);
    fx.Dialogs.ExpectFile(fx.OutPath("_0_act.docx"));
    QVERIFY(!fx.Cut.QuickCutWords());
    QCOMPARE(fx.Cut.Error(), QStringLiteral("Ошибка при открытии документа: \r'") + fx.Path("act.docx") + "'");
    QVERIFY(!fx.Cut.ErrorAdvanced().isEmpty());
    QCOMPARE(outFiles(), QStringList());

    fx.UseDocx("other.docx", {{"content.xml", "<x/>"}});
    fx.Dialogs.ExpectFile(fx.OutPath("o.docx"));
    QVERIFY(!fx.Cut.QuickCutWords());
    QVERIFY2(fx.Cut.ErrorAdvanced().contains("word/document.xml"), qPrintable(fx.Cut.ErrorAdvanced()));
    QCOMPARE(outFiles(), QStringList());

    const QByteArray settings("<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                              "<w:attachedTemplate r:id=\"rId1\"/></w:settings>");
    fx.UseDocx("bad.docx", {{"word/document.xml", WordPart("<w:p><w:r><w:t>[MASTER.NAME]</w:t></w:r>")},
                            {"word/vbaProject.bin", "VBA macros"},
                            {"word/settings.xml", settings}});
    const QByteArray before = ReadFile(fx.Path("bad.docx"));
    fx.Dialogs.ExpectFile(fx.OutPath("b.docx"));
    QVERIFY(!fx.Cut.QuickCutWords());
    QVERIFY2(fx.Cut.ErrorAdvanced().contains("повреждён"), qPrintable(fx.Cut.ErrorAdvanced()));
    QCOMPARE(outFiles(), QStringList());
    QCOMPARE(ReadFile(fx.Path("bad.docx")), before);

    // The user chose an existing file to replace: it keeps its bytes.
    WriteFile(fx.OutPath("kept.docx"), "the user's own");
    fx.Dialogs.ExpectFile(fx.OutPath("kept.docx"));
    QVERIFY(!fx.Cut.QuickCutWords());
    QCOMPARE(outFiles(), QStringList{"kept.docx"});
    QCOMPARE(ReadFile(fx.OutPath("kept.docx")), QByteArray("the user's own"));
    QVERIFY(fx.Shown.isEmpty());
    fx.Dialogs.VerifyAllUsed();
}

// A template that unpacks to far more than it packs (a zip bomb), or whose text parts together are
// too large, is refused from the archive's directory before anything is unpacked.
void TMSWordCutTest::zipBombRefused_data()
{
    QTest::addColumn<TEntries>("entries");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("error");
    const QByteArray filler(9 * 1024 * 1024, ' ');
    QTest::newRow("one packed part") << TEntries{{"word/document.xml", WordPara(QString::fromLatin1(filler))}} << false
                                     << "сжат в";
    // Each part alone is within reason; together they are not.
    TEntries spread{{"word/document.xml", WordPara("[MASTER.NAME]")}};
    for (int i = 1; i <= 8; ++i)
        spread.append({QStringLiteral("word/header%1.xml").arg(i), WordPara(QString::fromLatin1(filler))});
    QTest::newRow("many stored parts") << spread << true << "больше 64 МБ";
    QTest::newRow("many packed parts") << TEntries(spread.mid(0, 3)) << false << "сжат в";
}

void TMSWordCutTest::zipBombRefused()
{
    QFETCH(TEntries, entries);
    QFETCH(bool, stored);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.docx"));
    QVERIFY(KvWriteZip(path, entries, stored));
    TKvWordDocument doc(path, TKvWordDocument::wkDocx);
    KV_EXPECT_THROW(doc.Open(), EKvException, error);

    // A document of ordinary size still opens.
    QVERIFY(KvWriteZip(path, {{"word/document.xml", WordPara("[MASTER.NAME]")}}));
    TKvWordDocument fine(path, TKvWordDocument::wkDocx);
    fine.Open();
}

// The filled copy is shown through the desktop by default. A desktop without a program for its
// type: the copy stays filled and saved, and the user is told where it is and why it did not
// open, once, not that the document could not be opened.
void TMSWordCutTest::showFailureIsReported()
{
    TFixture fx;
    fx.Cut.OnShowDocument = nullptr;
    fx.UseDocument("act.rtf", "{\\rtf1 [MASTER.SUM]}");
    fx.Dialogs.ExpectFile(fx.OutPath("a.rtf"));
    QVERIFY(fx.Cut.QuickCutWords());
    QCOMPARE(fx.ShellRecorder.Calls, QStringList{"document: " + fx.OutPath("a.rtf")});

    fx.ShellRecorder.OpenFailure =
        "Не удалось открыть '" + fx.OutPath("b.rtf") + "': не установлена программа для файлов этого типа";
    fx.Dialogs.ExpectFile(fx.OutPath("b.rtf"));
    fx.Dialogs.ExpectMessage("Документ сохранен в файл");
    QVERIFY(fx.Cut.QuickCutWords());
    fx.Dialogs.VerifyAllUsed();
    const QString notice = fx.Dialogs.Shown().last();
    QVERIFY2(notice.contains("Документ сохранен в файл:\r" + fx.OutPath("b.rtf")
                             + "\r\rОткрыть его не удалось: не установлена программа для файлов этого типа"),
             qPrintable(notice));
    QVERIFY2(!notice.contains("Ошибка"), qPrintable(notice));
    QCOMPARE(ReadFile(fx.OutPath("b.rtf")), QByteArray("{\\rtf1 {42}}"));
}

void TMSWordCutTest::settingsRoundTrip()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("window.ini");
    TKvMSWordCut a;
    a.SetDocument(QStringLiteral("C:\\Документы\\акт.docx"));
    a.SetTempDir(QStringLiteral("copies\\"));
    a.SaveToFile(ini, QStringLiteral("BUTTON_ID7"));
    const TKvIniFile file(ini);
    QCOMPARE(file.ReadString("BUTTON_ID7", "WORDCUT__FILENAME", QString()), a.Document());
    QCOMPARE(file.ReadString("BUTTON_ID7", "WORDCUT__DEST_DIR", QString()), a.TempDir());
    TKvMSWordCut b;
    b.SetDocument("old");
    b.SetTempDir("old");
    b.LoadFromFile(ini, QStringLiteral("BUTTON_ID7"));
    QCOMPARE(b.Document(), a.Document());
    QCOMPARE(b.TempDir(), a.TempDir());
    b.LoadFromFile(ini, QStringLiteral("BUTTON_ID8"));
    QCOMPARE(b.Document(), QString());
    QCOMPARE(b.TempDir(), QString());
}

// The form shows both settings; OK takes the edited texts over, Cancel keeps the old ones.
void TMSWordCutTest::settingsForm()
{
    TTestDialogService dialogs;
    TKvMSWordCut cut;
    cut.SetDocument("a.docx");
    cut.SetTempDir("out");
    QStringList seen;
    auto edit = [&seen](QDialog* d, bool AOk) {
        auto* form = qobject_cast<TFormTKvMSWordCutCGF*>(d);
        auto* source = KvChild<TKvComboEdit>(form, "KvComboEdit1");
        auto* folder = KvChild<TKvComboEdit>(form, "KvComboEdit2");
        auto* buttons = KvChild<TKvComPanel>(form, "KvComPanel1");
        seen << form->windowTitle() << source->Text() << folder->Text();
        if (FormTKvMSWordCutCGF != form || KvChild<QPushButton>(buttons, "btnAll")->isVisibleTo(form)
            || source->EditType() != TKvComboEdit::etFile
            || folder->EditType() != TKvComboEdit::etDirectory)
            seen << "wrong form";
        source->SetText("b.odt");
        folder->SetText("/tmp/copies");
        KvChild<QPushButton>(buttons, AOk ? "btnOk" : "btnCancel")->click();
        return form->result();
    };
    dialogs.ExpectModal("FormTKvMSWordCutCGF", [&](QDialog* d) { return edit(d, false); });
    QVERIFY(!cut.Config());
    QCOMPARE(cut.Document(), QStringLiteral("a.docx"));
    dialogs.ExpectModal("FormTKvMSWordCutCGF", [&](QDialog* d) { return edit(d, true); });
    QVERIFY(cut.Config());
    QCOMPARE(cut.Document(), QStringLiteral("b.odt"));
    QCOMPARE(cut.TempDir(), QStringLiteral("/tmp/copies"));
    QCOMPARE(seen, (QStringList{"Настройка", "a.docx", "out", "Настройка", "a.docx", "out"}));
    QVERIFY(FormTKvMSWordCutCGF == nullptr);
    KV_EXPECT_THROW(TFormTKvMSWordCutCGF::ShowMe(nullptr), EKvException,
                    "Не определен компонент для конфигурирования.");
}

// Each label stands beside its edit, whole, and covers none of it.
void TMSWordCutTest::settingsFormShowsItsLabelsWhole()
{
    TFormTKvMSWordCutCGF form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QStringList found = KvShots::Misplaced(&form) + KvShots::CutTexts(&form);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    for (const char* name : {"Label1", "Label2"}) {
        const auto* label = KvChild<QLabel>(&form, name);
        QVERIFY(label->geometry().right() < KvChild<TKvComboEdit>(&form, "KvComboEdit1")->geometry().left());
    }
}

void TMSWordCutTest::runProc()
{
    TKvMSWordCut cut;
    QObject* got = nullptr;
    cut.RunProc([&got](QObject* Sender) { got = Sender; }, &cut);
    QCOMPARE(got, static_cast<QObject*>(&cut));
    KV_EXPECT_THROW(cut.RunProc(nullptr, &cut), EKvException, "Метод  не найден.");
    // A removed source is cleared.
    auto* source = new TDataSource;
    cut.SetDataSource(source);
    delete source;
    QVERIFY(cut.DataSource() == nullptr);
}

QTEST_MAIN(TMSWordCutTest)
#include "tst_mswordcut.moc"
