// The office engine on a real headless LibreOffice: the session starts once for the program and is
// gone afterwards; spreadsheet and text documents made, stored in each format and read back;
// conversions; the session started again after it died.
#include "OfficeSession.h"

#include "ReportFixture.h"

#include "foundation/controls/KvComPanel.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/text/FormatSettings.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvBaseExport.h"
#include "reports/KvBaseExportEdit.h"
#include "reports/KvOpenOffice.h"
#include "reports/KvRTFExport.h"
#include "reports/KvSheetReport.h"
#include "reports/KvWordReport.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTabWidget>
#include <QDirIterator>
#include <QtTest>

#include "framework/platform/PrivateFolder.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

using namespace KvOffice;

namespace {

// A web server on a port of 127.0.0.1 that answers every request "404" and counts them.
class TCountingServer {
public:
    TCountingServer()
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FSocket, 16) != 0
            || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] {
            while (!FStop) {
                pollfd p{FSocket, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0)
                    continue;
                const int c = ::accept(FSocket, nullptr, nullptr);
                if (c < 0)
                    continue;
                ++FHits;
                char buf[4096];
                (void)!::read(c, buf, sizeof buf);
                const char answer[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
                (void)!::write(c, answer, sizeof answer - 1);
                ::close(c);
            }
        });
    }
    ~TCountingServer()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FSocket >= 0)
            ::close(FSocket);
    }
    int Port() const { return FPort; }
    int Hits() const { return FHits; }

private:
    int FSocket = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FHits{0};
    std::thread FThread;
};

// A Word package (.docx) with the given body (the children of w:body).
bool WriteWordPackage(const QString& APath, const QByteArray& ABody)
{
    const QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                             "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                             "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                             "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" ContentType=\""
                             "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
                            "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
                            "schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                            "Target=\"word/document.xml\"/></Relationships>";
    const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas."
                                "openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + ABody +
                                "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    const QList<QPair<const char*, const QByteArray*>> parts{
        {"[Content_Types].xml", &types}, {"_rels/.rels", &rels}, {"word/document.xml", &document}};
    for (const auto& [name, bytes] : parts) {
        zip_source_t* src = zip_source_buffer(zip, bytes->constData(), zip_uint64_t(bytes->size()), 0);
        if (zip_file_add(zip, name, src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

// An OpenDocument package of the given type with the given content.xml and further parts
// (name, bytes), each listed in its manifest.
bool WritePackage(const QString& APath, const QByteArray& AMime, const QByteArray& AContent,
                  const QList<QPair<QByteArray, QByteArray>>& AParts = {}, const QList<QByteArray>& AFolders = {})
{
    QByteArray entries;
    for (const auto& part : AParts)
        entries += "<manifest:file-entry manifest:full-path=\"" + part.first + "\" manifest:media-type=\"text/xml\"/>";
    // Folder entries, as LibreOffice lists the folders of a document's Basic library.
    for (const QByteArray& folder : AFolders)
        entries += "<manifest:file-entry manifest:full-path=\"" + folder + "\" manifest:media-type=\"application/binary\"/>";
    const QByteArray manifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest xmlns:manifest="
                                "\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
                                "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"" + AMime + "\"/>"
                                "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                                + entries + "</manifest:manifest>";
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    QList<QPair<QByteArray, const QByteArray*>> parts{
        {"mimetype", &AMime}, {"META-INF/manifest.xml", &manifest}, {"content.xml", &AContent}};
    for (const auto& part : AParts)
        parts.append({part.first, &part.second});
    for (const auto& [name, bytes] : parts) {
        zip_source_t* src = zip_source_buffer(zip, bytes->constData(), zip_uint64_t(bytes->size()), 0);
        const zip_int64_t i = zip_file_add(zip, name.constData(), src, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_source_free(src);
            zip_discard(zip);
            return false;
        }
        if (name == "mimetype")
            zip_set_file_compression(zip, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    return zip_close(zip) == 0;
}

// The names of a package's parts, and the bytes of one of them.
QStringList PackageParts(const QString& APath, const char* ARead = nullptr, QByteArray* ABytes = nullptr)
{
    QStringList names;
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(APath).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
    if (ARead && ABytes) {
        if (zip_file_t* f = zip_fopen(zip, ARead, 0)) {
            char buf[65536];
            for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;)
                ABytes->append(buf, int(n));
            zip_fclose(f);
        }
    }
    zip_close(zip);
    return names;
}

// A Writer template whose Basic macro adds a line to AMarker, bound to the events that run
// without the user: the document opened, made from the template, loaded, shown.
bool WriteMacroTemplate(const QString& APath, const QString& AMarker)
{
    const QByteArray script = "vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document";
    QByteArray events;
    for (const char* event : {"dom:load", "office:new", "office:load-finished", "office:view-created"})
        events += QByteArray("<script:event-listener script:language=\"ooo:script\" script:event-name=\"") + event +
                  "\" xlink:href=\"" + script + "\" xlink:type=\"simple\"/>";
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:ooo=\"http://openoffice.org/2004/office\" "
        "xmlns:dom=\"http://www.w3.org/2001/xml-events\" office:version=\"1.2\"><office:scripts><office:event-listeners>"
        + events + "</office:event-listeners></office:scripts><office:body><office:text><text:p>[T.F]</text:p>"
        "</office:text></office:body></office:document-content>";
    const QByteArray dtd = "PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\"";
    const QByteArray libraries = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE library:libraries " + dtd +
                                 " \"libraries.dtd\"><library:libraries xmlns:library=\"http://openoffice.org/2000/library\" "
                                 "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><library:library library:name=\"Standard\" "
                                 "library:link=\"false\"/></library:libraries>";
    const QByteArray library = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE library:library " + dtd +
                               " \"library.dtd\"><library:library xmlns:library=\"http://openoffice.org/2000/library\" "
                               "library:name=\"Standard\" library:readonly=\"false\" library:passwordprotected=\"false\">"
                               "<library:element library:name=\"Module1\"/></library:library>";
    const QByteArray module = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE script:module " + dtd +
                              " \"module.dtd\"><script:module xmlns:script=\"http://openoffice.org/2000/script\" "
                              "script:name=\"Module1\" script:language=\"StarBasic\">Sub Main\n  n = FreeFile\n  Open &quot;" +
                              AMarker.toHtmlEscaped().toUtf8() + "&quot; For Append As #n\n  Print #n, &quot;ran&quot;\n"
                              "  Close #n\nEnd Sub\n</script:module>";
    return WritePackage(APath, "application/vnd.oasis.opendocument.text", content,
                        {{"Basic/script-lc.xml", libraries}, {"Basic/Standard/script-lb.xml", library},
                         {"Basic/Standard/Module1.xml", module}});
}

// Opens AFile shown, as a template, with every macro allowed, in a LibreOffice of its own (a
// fresh profile in AProfile whose own Basic macro does the opening): what the template's macros
// would do where nothing stopped them. False when LibreOffice did not run.
bool OpenWithMacrosAllowed(const QString& AFile, const QString& AProfile)
{
    const QString program = qEnvironmentVariable("KV_OFFICE_PROGRAM", QStringLiteral("/usr/lib/libreoffice/program"));
    const auto office = [&](const QString& AWhat) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program + QStringLiteral("/soffice"),
                {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(AProfile).toString(),
                 QStringLiteral("--headless"), QStringLiteral("--norestore"), AWhat});
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    };
    // A first start makes the profile (and would put its own Basic library over ours).
    if (!office(QStringLiteral("--terminate_after_init")))
        return false;
    const QString basic = AProfile + QStringLiteral("/user/basic/Standard");
    if (!QDir().mkpath(basic))
        return false;
    const auto write = [](const QString& APath, const QByteArray& ABytes) {
        QFile f(APath);
        return f.open(QIODevice::WriteOnly) && f.write(ABytes) == ABytes.size();
    };
    const QByteArray dtd = "PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\"";
    const QByteArray url = QUrl::fromLocalFile(AFile).toEncoded();
    const bool written =
        write(AProfile + QStringLiteral("/user/basic/script.xlc"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE library:libraries " + dtd +
                  " \"libraries.dtd\"><library:libraries xmlns:library=\"http://openoffice.org/2000/library\" "
                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><library:library library:name=\"Standard\" "
                  "xlink:href=\"$(USER)/basic/Standard/script.xlb/\" xlink:type=\"simple\" library:link=\"false\"/>"
                  "</library:libraries>")
        && write(basic + QStringLiteral("/script.xlb"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE library:library " + dtd +
                     " \"library.dtd\"><library:library xmlns:library=\"http://openoffice.org/2000/library\" "
                     "library:name=\"Standard\" library:readonly=\"false\" library:passwordprotected=\"false\">"
                     "<library:element library:name=\"Module1\"/></library:library>")
        && write(basic + QStringLiteral("/Module1.xba"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE script:module " + dtd +
                     " \"module.dtd\"><script:module xmlns:script=\"http://openoffice.org/2000/script\" "
                     "script:name=\"Module1\" script:language=\"StarBasic\">Sub Main\n"
                     "  Dim p(2) As New com.sun.star.beans.PropertyValue\n"
                     "  p(0).Name = &quot;Hidden&quot;\n  p(0).Value = False\n"
                     "  p(1).Name = &quot;MacroExecutionMode&quot;\n  p(1).Value = 4\n"
                     "  p(2).Name = &quot;AsTemplate&quot;\n  p(2).Value = True\n"
                     "  d = StarDesktop.loadComponentFromURL(&quot;" + url + "&quot;, &quot;_blank&quot;, 0, p())\n"
                     "  Wait 1000\n  d.close(True)\nEnd Sub\n</script:module>");
    if (!written)
        return false;
    // Every macro allowed.
    QFile settings(AProfile + QStringLiteral("/user/registrymodifications.xcu"));
    if (!settings.open(QIODevice::ReadWrite))
        return false;
    QByteArray xml = settings.readAll();
    const int end = xml.lastIndexOf("</oor:items>");
    if (end < 0)
        return false;
    xml.insert(end, "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"MacroSecurityLevel\" "
                    "oor:op=\"fuse\"><value>0</value></prop></item>\n");
    settings.resize(0);
    settings.write(xml);
    settings.close();
    return office(QStringLiteral("macro:///Standard.Module1.Main"));
}

const QByteArray kOfficeNs = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                             "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                             "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                             "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                             "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\"";

} // namespace

class TOfficeEngineTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TOfficeSession> FSession;
    QString FStalePipe, FStaleCopies;
    int FHeld = -1;
    QString Path(const QString& AName) const { return FSession->Folder.filePath(AName); }

private slots:
    void initTestCase()
    {
        // Left by sessions of a program that was killed (process 999999, above Linux's usual
        // pid_max, is none that lives).
        if (qEnvironmentVariableIsSet("KV_TEST_NO_OFFICE_CHILD"))
            return; // the child of missingProgramInAFreshProcess: no office at all
        ::umask(0); // the session's files stay private whatever the program's umask
        FStalePipe = QStringLiteral("/tmp/OSL_PIPE_%1_ulvo-%2-stale").arg(getuid()).arg(999999);
        QVERIFY(QDir().mkpath(FStalePipe));
        FStaleCopies = KvPrivateFolder(QStringLiteral("ulvo-office")) + QStringLiteral("session-999999-abcdef");
        QVERIFY(QDir().mkpath(FStaleCopies));
        // Held open without close-on-exec while the session starts, as a database client's socket
        // may be: the office must not get it.
        FHeld = ::open("/proc/self/exe", O_RDONLY);
        QVERIFY(FHeld >= 3);
        FSession = std::make_unique<TOfficeSession>();
        KV_VERIFY_OFFICE_STARTED(); // the session starts here
        QVERIFY(Engine()->Alive());
    }
    void cleanupTestCase()
    {
        if (FHeld >= 0)
            ::close(FHeld);
        if (!qEnvironmentVariableIsSet("KV_TEST_NO_OFFICE_CHILD"))
            TOfficeSession::EndAndCheck();
    }

    // A program whose office folder leads nowhere, at its first use of the office (UNO's own
    // bootstrap not yet read): the reason names the missing LibreOffice and how to install it,
    // not UNO's bootstrap text. Run in a child of this test, which has never started an office.
    void missingProgramInAFreshProcess()
    {
        if (qEnvironmentVariableIsSet("KV_TEST_NO_OFFICE_CHILD")) {
            try {
                KvOffice::Engine()->NewSheet();
                QFAIL("the office started from a folder without it");
            } catch (const EKvOfficeNotInstalled& e) {
                const QString told = QString::fromUtf8(e.what());
                QVERIFY2(told.startsWith(QStringLiteral("LibreOffice не найден (")), qPrintable(told));
                QVERIFY2(told.contains(QStringLiteral("Установите LibreOffice")), qPrintable(told));
                QVERIFY2(!told.contains(QStringLiteral("UNO")), qPrintable(told));
            }
            return;
        }
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_TEST_NO_OFFICE_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("KV_OFFICE_PROGRAM"), home.filePath(QStringLiteral("no-office")));
        env.insert(QStringLiteral("KV_USER_APPDATA"), home.path() + QStringLiteral("/appdata/"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("missingProgramInAFreshProcess")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray out = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
        QVERIFY2(out.contains("PASS   : TOfficeEngineTest::missingProgramInAFreshProcess()"), out.constData());
    }

    // A number written with a format in the common notation shows this system's separators: a
    // space between groups, a comma before the decimals; kept in each format stored.
    void numberFormats_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }
    void numberFormats()
    {
        QFETCH(QString, ext);
        const QString nbsp(QChar(0x00A0));
        const QList<std::tuple<double, QString, QString>> cases{{1115.55, "#,##0.00", "1" + nbsp + "115,55"},
                                                               {904.2, "#,##0.00", "904,20"},
                                                               {0, "#,##0.00", "0,00"},
                                                               {904.2, "General", "904,2"},
                                                               {0.125, "0.000", "0,125"},
                                                               {1234567, "#,##0", "1" + nbsp + "234" + nbsp + "567"}};
        std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
        for (int i = 0; i < cases.size(); ++i)
            d->SetCellValue(0, i, std::get<0>(cases[i]), std::get<1>(cases[i]));
        // The same format again takes the key found before.
        d->SetCellValue(1, 0, 2.5, QStringLiteral("#,##0.00"));
        const QString file = Path("formats." + ext);
        d->Store(file);
        d->Close();
        std::unique_ptr<ISheetDocument> r = Engine()->OpenSheet(file);
        for (int i = 0; i < cases.size(); ++i) {
            QVERIFY(r->CellIsNumber(0, i));
            QCOMPARE(r->CellText(0, i), std::get<2>(cases[i]));
        }
        QCOMPARE(r->CellText(1, 0), QStringLiteral("2,50"));
        r->Close();
    }

    // Rows inserted, a block copied with its contents, cells found by part of their text without
    // case, numbers and texts kept apart; stored in each format and read back.
    void sheetRoundTrip_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }
    void sheetRoundTrip()
    {
        QFETCH(QString, ext);
        std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
        d->SetCellText(0, 0, QStringLiteral("[ROLLTEXT.S]Имя"));
        d->SetCellText(1, 1, QStringLiteral("=1+1 [/rolltext.s]"));
        d->SetCellValue(2, 1, 12.5);
        d->SetCellText(0, 2, QStringLiteral("после"));
        QPoint cell;
        QVERIFY(d->FindFirst(QStringLiteral("[/ROLLTEXT.S]"), &cell));
        QCOMPARE(cell, QPoint(1, 1));
        d->InsertRows(2, 2);
        d->CopyRange({0, 0, 2, 1}, 0, 2);
        QCOMPARE(d->FindAll(QStringLiteral("[rolltext.s]")), (QVector<QPoint>{{0, 0}, {0, 2}}));
        const QString file = Path("round." + ext);
        d->Store(file);
        d->Close();
        QVERIFY(QFileInfo(file).size() > 0);

        std::unique_ptr<ISheetDocument> r = Engine()->OpenSheet(file);
        QCOMPARE(r->CellText(0, 2), QStringLiteral("[ROLLTEXT.S]Имя"));
        QCOMPARE(r->CellText(1, 3), QStringLiteral("=1+1 [/rolltext.s]"));
        QVERIFY(!r->IsFormula(1, 3));
        QVERIFY(r->CellIsNumber(2, 3));
        QCOMPARE(r->CellText(0, 4), QStringLiteral("после"));
        r->Close();
    }

    // The spreadsheet service on a real two-sheet document being filled (its views locked): the
    // second sheet chosen is the one its cell calls write, by position and by name; the stored
    // copy keeps them there.
    void serviceChoosesTheSheetItWrites()
    {
        const QString file = Path("two.ods");
        QVERIFY(WritePackage(file, "application/vnd.oasis.opendocument.spreadsheet",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + kOfficeNs +
                                 "><office:body><office:spreadsheet>"
                                 "<table:table table:name=\"A\"><table:table-row><table:table-cell/></table:table-row></table:table>"
                                 "<table:table table:name=\"B\"><table:table-row><table:table-cell/></table:table-row></table:table>"
                                 "</office:spreadsheet></office:body></office:document-content>"));
        TKvOpenOffice o;
        o.Connect();
        QVERIFY(o.OpenFile(file));
        o.Document()->LockControllers(true);
        o.SetSheetIndex(2);
        o.WriteCellText(QStringLiteral("вторая"), 1, 0);
        o.WriteCellTextByName(QStringLiteral("A3"), QStringLiteral("по имени"));
        o.SetSheetIndex(1);
        o.Document()->LockControllers(false);
        QVERIFY(o.SaveAsFile(Path("two-out.ods")));
        o.CloseFile();

        std::unique_ptr<ISheetDocument> r = Engine()->OpenSheet(Path("two-out.ods"));
        QCOMPARE(r->CellText(1, 0), QString());
        r->SetActiveSheet(1);
        QCOMPARE(r->CellText(1, 0), QStringLiteral("вторая"));
        QCOMPARE(r->CellText(0, 2), QStringLiteral("по имени"));
        r->Close();
    }

    // Text: literal search without case, a span copied after itself with its text, a replacement
    // of any length, tables built and their rows copied, stored as .doc, .docx, .rtf and read back.
    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("doc") << "doc";
        QTest::newRow("docx") << "docx";
        QTest::newRow("rtf") << "rtf";
    }
    void textRoundTrip()
    {
        QFETCH(QString, ext);
        std::unique_ptr<ITextDocument> d = Engine()->NewText();
        d->AppendParagraph(QStringLiteral("Заголовок [S.*]"));
        d->AppendParagraph(QStringLiteral("[ROLLTEXT.S]Строка [S.NAME][/ROLLTEXT.S]"));
        d->AppendTable({{QStringLiteral("Имя"), QStringLiteral("Сумма")}, {QStringLiteral("[T.NAME]"), QStringLiteral("[T.SUM]")}});
        d->AppendParagraph(QStringLiteral("Конец"));
        TTextRange s = d->Find(QStringLiteral("[rolltext.s]"));
        TTextRange e = d->Find(QStringLiteral("[/ROLLTEXT.S]"));
        QVERIFY(s && e);
        QVERIFY(!d->TableRows(s, e));
        d->CopyAfter(d->Span(s, e));
        QCOMPARE(d->Replace(nullptr, QStringLiteral("[s.name]"), QString(300, QLatin1Char('x'))), 2);
        // "*" is not a wildcard: only the literal text is found
        QCOMPARE(d->Replace(nullptr, QStringLiteral("[S.*]"), QStringLiteral("№1")), 1);
        TTextRange cell = d->Find(QStringLiteral("[T.NAME]"));
        TTextRange rows = d->TableRows(cell, cell);
        QVERIFY(rows);
        QCOMPARE(d->RowCount(rows), 1);
        d->CopyAfter(rows);
        QCOMPARE(d->Replace(rows, QStringLiteral("[T.NAME]"), QStringLiteral("Иванов")), 1);
        const QString file = Path("round." + ext);
        d->Store(file);
        d->Close();

        std::unique_ptr<ITextDocument> r = Engine()->OpenText(file, false);
        const QString body = r->Text(nullptr);
        QVERIFY2(body.contains(QStringLiteral("Заголовок №1")), qPrintable(body));
        QCOMPARE(body.count(QString(300, QLatin1Char('x'))), 2);
        QCOMPARE(body.count(QStringLiteral("[ROLLTEXT.S]")), 2);
        QVERIFY(r->Find(QStringLiteral("Иванов")));
        TTextRange left = r->Find(QStringLiteral("[T.NAME]"));
        QVERIFY(left); // the copied row kept its tag
        QVERIFY(r->TableRows(left, left));
        r->Close();
    }

    // A Word section whose start marker stands in the first of two tables is repeated in plain
    // mode: each record gets the section from the marker's row, the second table included; one
    // with a single table gets its rows (table mode).
    void wordSectionTableModeNeedsOneTable_data()
    {
        QTest::addColumn<bool>("twoTables");
        QTest::newRow("one table: its rows") << false;
        QTest::newRow("two tables: the whole section") << true;
    }
    void wordSectionTableModeNeedsOneTable()
    {
        QFETCH(bool, twoTables);
        TReportFixture fx;
        const QString tpl = Path(QStringLiteral("two-tables.docx"));
        {
            std::unique_ptr<ITextDocument> d = Engine()->NewText();
            d->AppendParagraph(QStringLiteral("До"));
            d->AppendTable({{QStringLiteral("№")}, {QStringLiteral("[ROLLTEXT.S][S.NUM]")}});
            if (twoTables)
                d->AppendTable({{QStringLiteral("Подпись")}, {QStringLiteral("[S.NUM]")}});
            d->AppendParagraph(QStringLiteral("[/ROLLTEXT.S]После"));
            d->Store(tpl);
            d->Close();
        }
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("NUM"), ftString, 20);
        ds.CreateDataSet();
        for (const char* n : {"N-1", "N-2", "N-3"})
            ds.AppendRecord({QString::fromLatin1(n)});
        ds.First();
        const QString out = fx.Path(QStringLiteral("out.docx"));
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.SetFileName(tpl);
        r.SetOutPath(out);
        r.EnabledQueryReplace = false;
        r.AddExternalDataSet(QStringLiteral("S"), &ds);
        r.Tags().AddTag(QStringLiteral("S|NUM|[S.NUM]||"));
        r.MakeReport();
        fx.Dialogs.VerifyAllUsed();
        std::unique_ptr<ITextDocument> d = Engine()->OpenText(out, false);
        const QString body = d->Text(nullptr);
        d->Close();
        QVERIFY2(!body.contains(QStringLiteral("ROLLTEXT")), qPrintable(body));
        // The header row stays once: a section that begins in a table's row copies from that row.
        QVERIFY2(body.count(QStringLiteral("№")) == 1, qPrintable(body));
        QCOMPARE(body.count(QStringLiteral("Подпись")), twoTables ? 3 : 0);
        for (const char* n : {"N-1", "N-2", "N-3"})
            QCOMPARE(body.count(QString::fromLatin1(n)), twoTables ? 2 : 1);
        QVERIFY(body.indexOf(QStringLiteral("N-1")) < body.indexOf(QStringLiteral("N-2")));
        QVERIFY(body.indexOf(QStringLiteral("N-2")) < body.indexOf(QStringLiteral("N-3")));
    }

    // The rows a Word table section gets for the second and later records keep the height rule of
    // the template's row: a row "at least" so high grows with a value that wraps (a row of exact
    // height would cut its second line off); the exact row below the section stays exact.
    void wordRowsKeepTheirHeightRule()
    {
        auto cell = [](const char* AText, int AWidth) {
            return QByteArray("<w:tc><w:tcPr><w:tcW w:w=\"") + QByteArray::number(AWidth) +
                   "\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>" + AText + "</w:t></w:r></w:p></w:tc>";
        };
        auto row = [](const char* AHeight, const QByteArray& ACells) {
            return QByteArray("<w:tr>") + (AHeight ? QByteArray("<w:trPr>") + AHeight + "</w:trPr>" : QByteArray()) +
                   ACells + "</w:tr>";
        };
        const QByteArray grid = "<w:tblGrid><w:gridCol w:w=\"600\"/><w:gridCol w:w=\"1400\"/></w:tblGrid>";
        const QByteArray body =
            "<w:p><w:r><w:t>Клиенты</w:t></w:r></w:p><w:tbl><w:tblPr><w:tblW w:w=\"2000\" w:type=\"dxa\"/></w:tblPr>" +
            grid + row(nullptr, cell("№", 600) + cell("Клиент", 1400)) +
            row("<w:trHeight w:val=\"300\" w:hRule=\"atLeast\"/>",
                cell("[ROLLTEXT.S][S.NUM]", 600) + cell("[S.NAME][/ROLLTEXT.S]", 1400)) +
            row("<w:trHeight w:val=\"400\" w:hRule=\"exact\"/>", cell("Итого", 600) + cell("", 1400)) +
            "</w:tbl><w:p/>";
        const QString tpl = Path(QStringLiteral("rows.docx"));
        QVERIFY(WriteWordPackage(tpl, body));
        TReportFixture fx;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("NUM"), ftString, 20);
        ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 100);
        ds.CreateDataSet();
        const QStringList names{QStringLiteral("АО «Уральские самоцветы и металлы»"), QStringLiteral("ООО «Север»"),
                                QStringLiteral("АО «Уральские заводы тяжёлого машиностроения»")};
        for (int i = 0; i < names.size(); ++i)
            ds.AppendRecord({QString::number(i + 1), names.at(i)});
        ds.First();
        const QString out = fx.Path(QStringLiteral("out.docx"));
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.SetFileName(tpl);
        r.SetOutPath(out);
        r.EnabledQueryReplace = false;
        r.AddExternalDataSet(QStringLiteral("S"), &ds);
        r.Tags().AddTag(QStringLiteral("S|NUM|[S.NUM]||"));
        r.Tags().AddTag(QStringLiteral("S|NAME|[S.NAME]||"));
        r.MakeReport();
        fx.Dialogs.VerifyAllUsed();
        QByteArray xml;
        PackageParts(out, "word/document.xml", &xml);
        const QString text = QString::fromUtf8(xml);
        // The rows in order, each with its height rule ("" for none).
        QStringList rules;
        static const QRegularExpression rowExp(QStringLiteral("<w:tr[ >].*?</w:tr>"));
        static const QRegularExpression ruleExp(QStringLiteral("<w:trHeight[^>]*w:hRule=\"(\\w+)\""));
        QStringList rowTexts;
        for (auto it = rowExp.globalMatch(text); it.hasNext();) {
            const QString rowXml = it.next().captured(0);
            rules << ruleExp.match(rowXml).captured(1);
            QString plain = rowXml;
            plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            rowTexts << plain;
        }
        QCOMPARE(rowTexts.size(), 5);
        QCOMPARE(rules.mid(1), (QStringList{"atLeast", "atLeast", "atLeast", "exact"}));
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(rowTexts.at(i + 1), QString::number(i + 1) + names.at(i));
    }

    // The RTF writer's page break right after a table holds when LibreOffice lays the document out:
    // the documentation program starts each section this way, and a lost break runs the sections
    // together on one page.
    void rtfPageBreakAfterATableHolds()
    {
        TKvRTFExport w;
        w.StrWriteLn(QStringLiteral("Описание меню"));
        w.BeginTable(2, 0, false, raCenter);
        w.DefineColumn(0, 3000);
        w.DefineColumn(1, 3000);
        const int row = w.AddRow(0);
        w.DefineCell(0, row, QStringLiteral("Файл"), -1, nullptr, {});
        w.DefineCell(1, row, QStringLiteral("Открыть"), -1, nullptr, {});
        w.EndTable();
        w.PageBreak();
        w.StrWriteLn(QStringLiteral("Описание кнопок"));
        w.PageBreak();
        w.StrWriteLn(QStringLiteral("Роли"));
        w.SaveRTFToFile(Path(QStringLiteral("breaks")), false);
        ConvertFile(Path(QStringLiteral("breaks.rtf")), Path(QStringLiteral("breaks.pdf")));
        QFile pdf(Path(QStringLiteral("breaks.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString bytes = QString::fromLatin1(pdf.readAll());
        QCOMPARE(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"))), 3);
    }

    // A conversion writes the target in the format of its extension and leaves the source as it was.
    void convertKeepsTheSource()
    {
        std::unique_ptr<ITextDocument> d = Engine()->NewText();
        d->AppendParagraph(QStringLiteral("Привет [MASTER.NAME]"));
        const QString doc = Path("conv.doc");
        d->Store(doc);
        d->Close();
        const QByteArray before = [&] { QFile f(doc); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        ConvertFile(doc, Path("conv.docx"));
        ConvertFile(Path("conv.docx"), Path("conv.txt"));
        QFile txt(Path("conv.txt"));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(txt.readAll()).contains(QStringLiteral("Привет [MASTER.NAME]")));
        QFile again(doc);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), before);
        // no temporary files are left beside the targets
        const QStringList left = QDir(FSession->Folder.path()).entryList({QStringLiteral(".kv*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList());
        QVERIFY_THROWS_EXCEPTION(EKvOfficeError, ConvertFile(doc, Path("conv.xyz")));
    }

    // An HTML table or a CSV file becomes a workbook (what an export writes as text, for .xls).
    void convertTextTablesToWorkbooks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("html") << "t.html"
                              << QByteArray("<html><head><meta charset=\"utf-8\"></head><body><table>"
                                            "<tr><td>Имя</td><td>Сумма</td></tr><tr><td>Щука</td><td>12</td></tr>"
                                            "</table></body></html>");
        QTest::newRow("csv") << "t.csv" << QByteArray("Имя,Сумма\nЩука,12\n");
    }
    void convertTextTablesToWorkbooks()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFile f(Path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ConvertFile(Path(name), Path(name + ".xls"));
        std::unique_ptr<ISheetDocument> d = Engine()->OpenSheet(Path(name + ".xls"));
        QCOMPARE(d->CellText(0, 1), QStringLiteral("Щука"));
        QVERIFY(d->CellIsNumber(1, 1));
        d->Close();
    }

    // The wizard's templates: a Word document with a bold yellow header row and the roll markers in
    // the table, a Calc sheet with captions, tags and the markers in the table's row.
    void wizardTemplates()
    {
        TKvBaseExport r;
        TExportSourceItem* item = r.WizardSourcesList().Add();
        item->Name = QStringLiteral("Клиенты");
        item->FieldsList = QStringList{"city", "name"};
        item->FieldCaptionList = QStringList{"Город", "Имя"};
        item->RollChecked = true;
        TKvOfficeReport::OnShowOutput() = [](const QString&) {};

        r.SetTypeReport(trWord);
        r.SetFileName(Path("wizard.docx"));
        TKvWordReport w(&r);
        r.CopyInformationTo(&w);
        w.CreateTemplate();
        std::unique_ptr<ITextDocument> t = Engine()->OpenText(Path("wizard.docx"), false);
        TTextRange start = t->Find(QStringLiteral("[ROLLTEXT.Клиенты][Клиенты.city]"));
        QVERIFY(start);
        QVERIFY(t->TableRows(start, start));
        QVERIFY(t->Find(QStringLiteral("Город")));
        QVERIFY(t->Find(QStringLiteral("[/ROLLTEXT.Клиенты]")));
        t->Close();

        r.SetTypeReport(trOpenOffice);
        r.SetFileName(Path("wizard.ods"));
        TKvOpenOfficeReport c(&r);
        r.CopyInformationTo(&c);
        c.CreateTemplate();
        std::unique_ptr<ISheetDocument> d = Engine()->OpenSheet(Path("wizard.ods"));
        QCOMPARE(d->CellText(1, 1), QStringLiteral("Город"));
        QCOMPARE(d->CellText(1, 2), QStringLiteral("[ROLLTEXT.Клиенты][Клиенты.city]"));
        QCOMPARE(d->CellText(2, 2), QStringLiteral("[Клиенты.name][/ROLLTEXT.Клиенты]"));
        d->Close();
        // The captions' background is Calc's colour 65535: cyan.
        QByteArray content;
        PackageParts(Path("wizard.ods"), "content.xml", &content);
        QVERIFY2(content.contains("fo:background-color=\"#00ffff\""), content.constData());
        QVERIFY2(!content.contains("#ffff00"), content.constData());
        TKvOfficeReport::OnShowOutput() = nullptr;
    }

    // The editor's insertions at the view's selection (here the cursor after the text typed
    // last, and the active cell A1 of a hidden document).
    void insertAtTheSelection()
    {
        std::unique_ptr<ITextDocument> t = Engine()->NewText();
        t->AppendParagraph(QStringLiteral("Сумма"));
        t->InsertAtSelection(QStringLiteral("[Док.SUM]"));
        t->InsertAtSelection(QStringLiteral("[ROLLTEXT.Док]"), QStringLiteral("[/ROLLTEXT.Док]"));
        QCOMPARE(t->Text(nullptr), QStringLiteral("Сумма[Док.SUM][ROLLTEXT.Док][/ROLLTEXT.Док]"));
        t->Close();
        std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
        QCOMPARE(d->Selection(), (TCellRect{0, 0, 0, 0}));
        QCOMPARE(d->ActiveCell(), QPoint(0, 0));
        QCOMPARE(d->ActiveSheet(), 0);
        d->Close();
    }

    // The report editor on a real template: Ctrl+N opens it in the second (visible) session, F2
    // puts the row's tag at the cursor there; the edited file is the template itself. That session
    // checks neither spelling nor grammar as the user types (as it keeps it when it ends).
    void editorInsertsIntoTheOpenTemplate()
    {
        TReportFixture fx;
        const QString tpl = Path("edit.odt");
        {
            std::unique_ptr<ITextDocument> d = Engine()->NewText();
            d->AppendParagraph(QStringLiteral("Сумма: "));
            d->Store(tpl);
            d->Close();
        }
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.SetFileName(tpl);
        r.Tags().AddTag(QStringLiteral("Док|SUM|[Док.SUM]||"));
        QString text;
        fx.Dialogs.ExpectModal("frmBaseExport", [&](QDialog* d) {
            auto* f = static_cast<TfrmBaseExport*>(d);
            f->show();
            QApplication::setActiveWindow(f);
            [&] { QVERIFY(QTest::qWaitForWindowActive(f)); }();
            KvChild<QTabWidget>(f, "PageControl")->setCurrentIndex(1);
            KvChild<QTableWidget>(f, "grdFields")->setCurrentCell(0, 1);
            QTest::keyClick(f, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(f, Qt::Key_F2);
            if (auto* word = qobject_cast<TKvWordReport*>(f->OpenTemplateReport()); word && word->Document()) {
                text = word->Document()->Text(nullptr);
                word->Document()->Close(); // the user closes the window
            }
            QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(f, "KvComPanel1"), "btnCancel"),
                              Qt::LeftButton);
            return f->result();
        });
        r.EditComponent();
        fx.Dialogs.VerifyAllUsed();
        QVERIFY(EditSessionRunning());
        QCOMPARE(text, QStringLiteral("[Док.SUM]Сумма: ")); // a document opens with the cursor at its start
        EditEngine()->Shutdown();
        QFile settings(Path(QStringLiteral("appdata/zentrel/office-profile-edit/user/registrymodifications.xcu")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(settings.readAll());
        for (const char* key : {"Linguistic/SpellChecking\"><prop oor:name=\"IsSpellAuto\"",
                                "Linguistic/GrammarChecking\"><prop oor:name=\"IsAutoCheck\""}) {
            const QRegularExpression off(QRegularExpression::escape(QString::fromLatin1(key))
                                         + QStringLiteral("[^>]*><value>false</value>"));
            QVERIFY2(off.match(xml).hasMatch(), key);
        }
    }

    // On a desktop whose LibreOffice is the headless one (the packages without windows), Ctrl+N in
    // the report editor cannot show the template: it says in Russian which packages to install,
    // and no session is left behind.
    void editorOnADesktopWithoutOfficeWindowsSaysWhatToInstall()
    {
        // The window systems of a LibreOffice that shows windows are plug-ins of its own.
        if (!QDir(QStringLiteral("/usr/lib/libreoffice/program")).entryList({QStringLiteral("libvclplug_*")}, QDir::Files).isEmpty())
            QSKIP("this LibreOffice shows windows: the editor opens the template there");
        TReportFixture fx;
        const QString tpl = Path("desk.odt");
        {
            std::unique_ptr<ITextDocument> d = Engine()->NewText();
            d->AppendParagraph(QStringLiteral("Сумма: "));
            d->Store(tpl);
            d->Close();
        }
        EditEngine()->Shutdown();
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":97"); // a desktop: windows are asked for
        auto restore = qScopeGuard([display] {
            if (display.isNull())
                qunsetenv("DISPLAY");
            else
                qputenv("DISPLAY", display);
        });
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.SetFileName(tpl);
        r.Tags().AddTag(QStringLiteral("Док|SUM|[Док.SUM]||"));
        fx.Dialogs.ExpectModal("frmBaseExport", [&](QDialog* d) {
            auto* f = static_cast<TfrmBaseExport*>(d);
            f->show();
            QApplication::setActiveWindow(f);
            [&] { QVERIFY(QTest::qWaitForWindowActive(f)); }();
            fx.Dialogs.ExpectMessage(QStringLiteral("libreoffice-writer"));
            QTest::keyClick(f, Qt::Key_N, Qt::ControlModifier);
            QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(f, "KvComPanel1"), "btnCancel"),
                              Qt::LeftButton);
            return f->result();
        });
        r.EditComponent();
        fx.Dialogs.VerifyAllUsed();
        const QString said = fx.Dialogs.Shown().join(QLatin1Char('\n'));
        QVERIFY2(said.contains(QStringLiteral("libreoffice-calc")) && said.contains(QStringLiteral("Установите")),
                 qPrintable(said));
        QVERIFY(!EditSessionRunning());
        QStringList visible;
        for (const QString& line : TOfficeSession::OwnOffices())
            if (!line.contains(QLatin1String("--headless")))
                visible << line;
        QCOMPARE(visible, QStringList());
    }

    // A report shown while it fills works in the visible session on its own private copy: the
    // template is not the document (no lock file beside it), and the fill does not change it.
    // (A visible spreadsheet cannot be shown without a display: the word processor stands for both.)
    void shownRunFillsAPrivateCopy()
    {
        const QString words = Path(QStringLiteral("shown.odt"));
        {
            std::unique_ptr<ITextDocument> t = Engine()->NewText();
            t->AppendParagraph(QStringLiteral("[S.NAME]"));
            t->Store(words);
            t->Close();
        }
        auto bytes = [](const QString& AFile) {
            QFile f(AFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytes(words);
        std::unique_ptr<ITextDocument> text = EditEngine()->OpenTextCopy(words);
        QCOMPARE(text->Replace(nullptr, QStringLiteral("[S.NAME]"), QStringLiteral("значение")), 1);
        QCOMPARE(QDir(Path(QString())).entryList({QStringLiteral(".~lock.shown*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        text->Close();
        QCOMPARE(bytes(words), before);
    }

    // The session's pipe has a name no one can guess, in a folder only this user may enter (also
    // under umask 000), and what sessions of ended processes left was removed when it started.
    void sessionFilesArePrivate()
    {
        QString session;
        for (const QString& line : TOfficeSession::OwnOffices())
            if (line.contains(QLatin1String("--headless")))
                session = line;
        static const QRegularExpression name(QStringLiteral("pipe,name=(ulvo-\\d+-([a-z0-9]+))/s;"));
        const QRegularExpressionMatch m = name.match(session);
        QVERIFY2(m.hasMatch(), qPrintable(session));
        QVERIFY2(m.captured(2).size() >= 20, qPrintable(m.captured(2))); // two random 64-bit numbers
        const QString folder = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(getuid()).arg(m.captured(1));
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &st) == 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, getuid());
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QVERIFY(::lstat(QFile::encodeName(folder + QStringLiteral("/s")).constData(), &st) == 0 && S_ISSOCK(st.st_mode));
        QVERIFY(!QFileInfo::exists(FStalePipe));
        QVERIFY(!QFileInfo::exists(FStaleCopies));
        // The session's profile and everything in it are the user's alone.
        const QString profile = Path(QStringLiteral("appdata/zentrel/office-profile"));
        QVERIFY(QFileInfo(profile + QStringLiteral("/user/registrymodifications.xcu")).isFile());
        QStringList open;
        QDirIterator entries(profile, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        QStringList paths{profile};
        while (entries.hasNext())
            paths.append(entries.next());
        for (const QString& path : paths)
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & 077) != 0)
                open.append(QStringLiteral("%1 %2").arg(st.st_mode & 0777, 0, 8).arg(path));
        QVERIFY2(open.isEmpty(), qPrintable(open.join(QLatin1Char('\n'))));
    }

    // The session holds only its own descriptors: none of those the program had open when it
    // started the session (a file here, a database server's socket in the program).
    void sessionGetsNoneOfTheProgramsDescriptors()
    {
        const QString held = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(FHeld));
        QVERIFY(!held.isEmpty());
        QString pid;
        for (const QString& line : TOfficeSession::OwnOffices())
            if (line.contains(QLatin1String("--headless")))
                pid = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        QVERIFY(!pid.isEmpty());
        QStringList open;
        QDirIterator fds(QStringLiteral("/proc/%1/fd").arg(pid), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        while (fds.hasNext())
            open << QFile::symLinkTarget(fds.next());
        QVERIFY2(!open.isEmpty(), qPrintable(pid));
        QVERIFY2(!open.contains(held), qPrintable(open.join(QLatin1Char('\n'))));
    }

    // The session starts without the office's graphics self-tests, which a headless office runs
    // at every start of a profile that does not record the installed version as its last one
    // (many seconds on a busy machine before the first document); they leave their log in the
    // profile.
    void sessionSkipsTheOfficeSelfTests()
    {
        const QString user = Path(QStringLiteral("appdata/zentrel/office-profile/user/"));
        QVERIFY(QFileInfo(user + QStringLiteral("registrymodifications.xcu")).isFile());
        QVERIFY2(!QFileInfo::exists(user + QStringLiteral("GraphicsRenderTests.log")), qPrintable(user));
    }

    // A template that links an image on a web server or asks one in a formula (WEBSERVICE)
    // fetches nothing when it is loaded, filled or stored.
    void templatesFetchNothingFromTheNetwork_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("local");
        QTest::newRow("linked image in a text") << false << false;
        QTest::newRow("WEBSERVICE in a sheet") << true << false;
        QTest::newRow("image from a file outside the template") << false << true;
    }
    void templatesFetchNothingFromTheNetwork()
    {
        QFETCH(bool, sheet);
        QFETCH(bool, local);
        TCountingServer server;
        QVERIFY(server.Port() > 0);
        QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.Port()) + "/picture.png";
        // A file elsewhere: any opening of it is seen.
        const QString outside = Path(QStringLiteral("outside.png"));
        {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
        }
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0 && inotify_add_watch(watch, QFile::encodeName(outside).constData(), IN_OPEN) >= 0);
        if (local)
            url = QUrl::fromLocalFile(outside).toEncoded();
        const QString file = Path(sheet ? QStringLiteral("linked.ods") : QStringLiteral("linked.odt"));
        if (sheet) {
            QVERIFY(WritePackage(file, "application/vnd.oasis.opendocument.spreadsheet",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + kOfficeNs +
                                     "><office:body><office:spreadsheet><table:table table:name=\"S\"><table:table-row>"
                                     "<table:table-cell table:formula=\"of:=WEBSERVICE(&quot;" + url +
                                     "&quot;)\" office:value-type=\"string\"><text:p>old</text:p></table:table-cell>"
                                     "<table:table-cell office:value-type=\"string\"><text:p>[T.F]</text:p></table:table-cell>"
                                     "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>"));
            std::unique_ptr<ISheetDocument> d = Engine()->OpenSheet(file);
            d->SetCellText(1, 0, QStringLiteral("значение"));
            d->Store(Path(QStringLiteral("linked-out.ods")));
            d->Close();
        } else {
            QVERIFY(WritePackage(file, "application/vnd.oasis.opendocument.text",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + kOfficeNs +
                                     "><office:body><office:text><text:p>[T.F]<draw:frame draw:name=\"p\" "
                                     "svg:width=\"2cm\" svg:height=\"2cm\" text:anchor-type=\"as-char\"><draw:image "
                                     "xlink:href=\"" + url + "\" xlink:type=\"simple\" xlink:show=\"embed\" "
                                     "xlink:actuate=\"onLoad\"/></draw:frame></text:p></office:text></office:body>"
                                     "</office:document-content>"));
            std::unique_ptr<ITextDocument> d = Engine()->OpenText(file, true);
            d->Store(Path(QStringLiteral("linked-out.odt")));
            d->Close();
        }
        QTest::qWait(500);
        QCOMPARE(server.Hits(), 0);
        char events[4096];
        const ssize_t opened = ::read(watch, events, sizeof events);
        ::close(watch);
        QVERIFY2(opened <= 0, "the file outside the template was opened");
    }

    // A template's relative link comes out in the output as the template had it: the engine reads
    // a private copy of the template from its own folder, and neither that folder nor the way back
    // from the output's folder to it may appear in the link.
    void relativeLinksKeepTheirForm_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QString>("ext");
        QTest::newRow("odt") << false << "odt";
        QTest::newRow("docx") << false << "docx";
        QTest::newRow("rtf") << false << "rtf";
        QTest::newRow("ods") << true << "ods";
        QTest::newRow("xlsx") << true << "xlsx";
    }
    void relativeLinksKeepTheirForm()
    {
        QFETCH(bool, sheet);
        QFETCH(QString, ext);
        QVERIFY(QDir().mkpath(Path(QStringLiteral("templates"))));
        QVERIFY(QDir().mkpath(Path(QStringLiteral("outputs"))));
        // In an OpenDocument package a link is seen from inside the package: "../docs/a.pdf" is
        // the file docs/a.pdf beside the template.
        const QByteArray link = "<text:a xlink:type=\"simple\" xlink:href=\"../docs/a.pdf\">Приложение</text:a>";
        const QString tpl = Path(sheet ? QStringLiteral("templates/linked.ods") : QStringLiteral("templates/linked.odt"));
        if (sheet)
            QVERIFY(WritePackage(tpl, "application/vnd.oasis.opendocument.spreadsheet",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + kOfficeNs +
                                     "><office:body><office:spreadsheet><table:table table:name=\"S\"><table:table-row>"
                                     "<table:table-cell office:value-type=\"string\"><text:p>" + link + "</text:p></table:table-cell>"
                                     "<table:table-cell office:value-type=\"string\"><text:p>[T.F]</text:p></table:table-cell>"
                                     "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>"));
        else
            QVERIFY(WritePackage(tpl, "application/vnd.oasis.opendocument.text",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + kOfficeNs +
                                     "><office:body><office:text><text:p>[T.F] " + link +
                                     "</text:p></office:text></office:body></office:document-content>"));
        const QString out = Path(QStringLiteral("outputs/linked-out.") + ext);
        if (sheet) {
            std::unique_ptr<ISheetDocument> d = Engine()->OpenSheet(tpl);
            d->SetCellText(1, 0, QStringLiteral("значение"));
            d->Store(out);
            d->Close();
        } else {
            std::unique_ptr<ITextDocument> d = Engine()->OpenText(tpl, true);
            QCOMPARE(d->Replace(nullptr, QStringLiteral("[T.F]"), QStringLiteral("значение")), 1);
            d->Store(out);
            d->Close();
        }
        // The link as the output's format writes it: OpenDocument from inside the package, the
        // others from the output's folder.
        QByteArray bytes;
        QString expected = QStringLiteral("docs/a.pdf");
        if (ext == QLatin1String("odt") || ext == QLatin1String("ods")) {
            PackageParts(out, "content.xml", &bytes);
            expected = QStringLiteral("\"../docs/a.pdf\"");
        } else if (ext == QLatin1String("docx")) {
            // The Microsoft formats are written from the output's folder: the same file.
            PackageParts(out, "word/_rels/document.xml.rels", &bytes);
            expected = QStringLiteral("\"../templates/docs/a.pdf\"");
        } else if (ext == QLatin1String("xlsx")) {
            PackageParts(out, "xl/worksheets/_rels/sheet1.xml.rels", &bytes);
            expected = QStringLiteral("\"../templates/docs/a.pdf\"");
        } else {
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
            expected = QStringLiteral("docs/a.pdf");
        }
        const QString text = QString::fromUtf8(bytes);
        QVERIFY2(text.contains(expected), qPrintable(text.mid(std::max<qsizetype>(0, text.indexOf(QLatin1String("a.pdf")) - 200), 400)));
        const qsizetype at = text.indexOf(QLatin1String("a.pdf"));
        QVERIFY2(!text.contains(QLatin1String("ulvo-office")) && !text.contains(QLatin1String("../../")),
                 qPrintable(text.mid(std::max<qsizetype>(0, at - 200), 400)));
    }

    // A template's macros bound to its opening do not run when it is filled, in the hidden
    // session or in the visible one of the editor; the same template in a LibreOffice that allows
    // macros runs them (the Basic runtime is there, the macro is sound).
    void templateMacrosDoNotRun()
    {
        const QString marker = Path(QStringLiteral("macro-ran.txt"));
        const QString tpl = Path(QStringLiteral("macro.odt"));
        QVERIFY(WriteMacroTemplate(tpl, marker));
        QTemporaryDir profile;
        QVERIFY(OpenWithMacrosAllowed(tpl, profile.path()));
        QVERIFY2(QFileInfo::exists(marker), "the control did not run the template's macro");
        QVERIFY(QFile::remove(marker));

        for (bool asTemplate : {true, false}) {
            std::unique_ptr<ITextDocument> d = Engine()->OpenText(tpl, asTemplate);
            d->AppendParagraph(QStringLiteral("значение"));
            const QString out = Path(QStringLiteral("macro-out.odt"));
            d->Store(out);
            d->Close();
            // The output carries neither the macros nor their bindings.
            QByteArray content;
            const QStringList parts = PackageParts(out, "content.xml", &content);
            QVERIFY2(parts.contains(QStringLiteral("content.xml")), qPrintable(parts.join(' ')));
            for (const QString& part : parts)
                QVERIFY2(!part.startsWith(QLatin1String("Basic/")), qPrintable(part));
            QVERIFY2(!content.contains("event-listener"), content.constData());
        }
        std::unique_ptr<ITextDocument> shown = EditEngine()->OpenText(tpl, false);
        QTest::qWait(1000);
        shown->Close();
        QVERIFY2(!QFileInfo::exists(marker), "a macro of the template ran");
    }

    // A hostile sender's template carries a Basic library (a module that writes a file and runs
    // a program) bound to the document's opening: the report's filled .odt or .ods output
    // carries no macro library and no binding, filled hidden or shown ("Отображать процесс").
    void reportOutputsCarryNoMacros_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("folders");
        QTest::newRow("Word, odt") << false << false << false;
        QTest::newRow("Calc, ods") << true << false << false;
        QTest::newRow("Word, odt, shown") << false << true << false;
        QTest::newRow("Calc, ods, shown") << true << true << false;
        // The manifest as LibreOffice writes it, with the library's folders listed.
        QTest::newRow("Word, odt, folders listed") << false << false << true;
        QTest::newRow("Calc, ods, folders listed") << true << false << true;
        QTest::newRow("Word, odt, shown, folders listed") << false << true << true;
        QTest::newRow("Calc, ods, shown, folders listed") << true << true << true;
        // The blank copy of "ExportOpenOffice" is such an output too.
        QTest::newRow("Calc, blank copy") << true << false << false;
        QTest::newRow("Calc, blank copy, folders listed") << true << false << true;
    }
    void reportOutputsCarryNoMacros()
    {
        QFETCH(bool, sheet);
        QFETCH(bool, shown);
        QFETCH(bool, folders);
        const QByteArray script = "vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document";
        const QByteArray events = "<office:scripts><office:event-listeners><script:event-listener "
                                  "script:language=\"ooo:script\" script:event-name=\"office:load-finished\" xlink:href=\""
                                  + script + "\" xlink:type=\"simple\"/></office:event-listeners></office:scripts>";
        const QByteArray body = sheet ? "<office:spreadsheet><table:table table:name=\"Лист1\"><table:table-row>"
                                        "<table:table-cell office:value-type=\"string\"><text:p>[ROLLTEXT.T][T.F]"
                                        "[/ROLLTEXT.T]</text:p></table:table-cell></table:table-row></table:table>"
                                        "</office:spreadsheet>"
                                      : "<office:text><text:p>[ROLLTEXT.T][T.F][/ROLLTEXT.T]</text:p></office:text>";
        const QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + kOfficeNs +
                                   " xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\" "
                                   "xmlns:ooo=\"http://openoffice.org/2004/office\">" + events + "<office:body>" + body +
                                   "</office:body></office:document-content>";
        const QByteArray dtd = "PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\"";
        const QByteArray libraries = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE library:libraries " + dtd +
                                     " \"libraries.dtd\"><library:libraries xmlns:library=\"http://openoffice.org/2000/library\" "
                                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><library:library library:name=\"Standard\" "
                                     "library:link=\"false\"/></library:libraries>";
        const QByteArray library = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE library:library " + dtd +
                                   " \"library.dtd\"><library:library xmlns:library=\"http://openoffice.org/2000/library\" "
                                   "library:name=\"Standard\" library:readonly=\"false\" library:passwordprotected=\"false\">"
                                   "<library:element library:name=\"Module1\"/></library:library>";
        const QByteArray module = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE script:module " + dtd +
                                  " \"module.dtd\"><script:module xmlns:script=\"http://openoffice.org/2000/script\" "
                                  "script:name=\"Module1\" script:language=\"StarBasic\">Sub Main\n  n = FreeFile\n"
                                  "  Open &quot;/tmp/kv-owned.txt&quot; For Append As #n\n  Print #n, &quot;owned&quot;\n"
                                  "  Close #n\n  Shell(&quot;/bin/sh -c true&quot;)\nEnd Sub\n</script:module>";
        const QString tpl = Path(sheet ? QStringLiteral("hostile.ods") : QStringLiteral("hostile.odt"));
        QVERIFY(WritePackage(tpl,
                             sheet ? "application/vnd.oasis.opendocument.spreadsheet" : "application/vnd.oasis.opendocument.text",
                             content,
                             {{"Basic/script-lc.xml", libraries}, {"Basic/Standard/script-lb.xml", library},
                              {"Basic/Standard/Module1.xml", module}},
                             folders ? QList<QByteArray>{"Basic/Standard/", "Basic/"} : QList<QByteArray>{}));
        TReportFixture fx;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("F"), ftString, 20);
        ds.CreateDataSet();
        ds.AppendRecord({QStringLiteral("Первая")});
        ds.AppendRecord({QStringLiteral("Вторая")});
        ds.First();
        const bool blank = QByteArray(QTest::currentDataTag()).contains("blank");
        const QString out = blank ? fx.Path(QStringLiteral("b_NEW_1.ods"))
                                  : fx.Path(sheet ? QStringLiteral("out.ods") : QStringLiteral("out.odt"));
        if (blank) {
            TKvOpenOffice o;
            o.SetFileName(tpl);
            o.SetOutPath(fx.Path(QStringLiteral("b_")));
            o.ExportToBlank();
            QVERIFY(o.Document() && o.Document()->IsOpen());
            o.CloseFile();
        } else {
            TKvBaseExport r;
            r.SetTypeReport(sheet ? trOpenOffice : trWord);
            r.SetFileName(tpl);
            r.SetOutPath(out);
            r.SetVisibleExport(shown);
            r.EnabledQueryReplace = false;
            r.AddExternalDataSet(QStringLiteral("T"), &ds);
            r.Tags().AddTag(QStringLiteral("T|F|[T.F]||"));
            r.MakeReport();
            QCOMPARE(fx.ShellRecorder.Calls, QStringList{QStringLiteral("document: ") + out});
        }
        fx.Dialogs.VerifyAllUsed();
        QByteArray filled;
        const QStringList parts = PackageParts(out, "content.xml", &filled);
        QVERIFY2(parts.contains(QStringLiteral("content.xml")), qPrintable(parts.join(' ')));
        QVERIFY2(filled.contains(blank ? "[ROLLTEXT.T]" : "Вторая"), filled.constData());
        for (const QString& part : parts)
            QVERIFY2(!part.startsWith(QLatin1String("Basic/")), qPrintable(parts.join(' ')));
        QVERIFY2(!filled.contains("event-listener"), filled.constData());
        // Nor does its manifest name one.
        QByteArray manifest;
        PackageParts(out, "META-INF/manifest.xml", &manifest);
        QVERIFY2(!manifest.isEmpty(), qPrintable(parts.join(' ')));
        QVERIFY2(!manifest.contains("\"Basic/"), manifest.constData());
    }

    // A template whose text is no well-formed XML: the refusal names the template, and for a Word
    // template its damaged part, as the document filler's does; never the engine's private copy
    // of it. No output is written.
    void malformedTemplateNamedItself_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("Word") << int(trWord) << "malformed.docx" << "Часть 'word/document.xml'";
        QTest::newRow("Calc") << int(trOpenOffice) << "malformed.ods" << "";
    }
    void malformedTemplateNamedItself()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, part);
        TReportFixture fx;
        const QString tpl = fx.Path(name);
        if (type == trWord)
            QVERIFY(WriteWordPackage(tpl, "<w:p><w:r><w:t>[T.F]</w:t></w:r>"));
        else
            QVERIFY(WritePackage(tpl, "application/vnd.oasis.opendocument.spreadsheet",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + kOfficeNs
                                     + "><office:body><office:spreadsheet><table:table table:name=\"Лист1\">"
                                       "<table:table-row><table:table-cell"));
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("F"), ftString, 20);
        ds.CreateDataSet();
        ds.AppendRecord({QStringLiteral("Первая")});
        const QString out = fx.Path(QStringLiteral("out") + name.mid(name.lastIndexOf(QLatin1Char('.'))));
        TKvBaseExport r;
        r.SetTypeReport(TTypeReport(type));
        r.SetFileName(tpl);
        r.SetOutPath(out);
        r.EnabledQueryReplace = false;
        r.AddExternalDataSet(QStringLiteral("T"), &ds);
        r.Tags().AddTag(QStringLiteral("T|F|[T.F]||"));
        fx.Dialogs.ExpectMessage(tpl);
        r.MakeReport();
        fx.Dialogs.VerifyAllUsed();
        const QString said = fx.Dialogs.Shown().last();
        QVERIFY2(said.contains(part), qPrintable(said));
        QVERIFY2(!said.contains(KvPrivateFolder(QStringLiteral("ulvo-office"))) && !said.contains(QStringLiteral("-") + name),
                 qPrintable(said));
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY(fx.ShellRecorder.Calls.isEmpty());
    }

    // The demo's Calc template of the large orders: every order gets its row and the row
    // "Итого по крупным заказам" sums their quantities and sums, the money shown as the orders' is.
    void demoCalcTemplateTotals_data()
    {
        QTest::addColumn<int>("orders");
        QTest::newRow("one order") << 1;
        QTest::newRow("four orders") << 4;
    }
    void demoCalcTemplateTotals()
    {
        QFETCH(int, orders);
        TReportFixture fx;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("NUM"), ftString, 20);
        ds.FieldDefs().Add(QStringLiteral("ORDER_DATE"), ftDate);
        ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 60);
        ds.FieldDefs().Add(QStringLiteral("QUANTITY"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("TOTAL"), ftFloat);
        ds.CreateDataSet();
        ds.FieldByName(QStringLiteral("TOTAL"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        double total = 0;
        int quantity = 0;
        for (int i = 0; i < orders; ++i) {
            ds.AppendRecord({QStringLiteral("З-%1").arg(i + 1), EncodeDate(2025, 3, i + 1), QStringLiteral("Клиент %1").arg(i),
                             10 * (i + 1), 1234.5 * (i + 1)});
            total += 1234.5 * (i + 1);
            quantity += 10 * (i + 1);
        }
        ds.First();
        const QString out = fx.Path(QStringLiteral("orders.ods"));
        TKvBaseExport r;
        r.SetTypeReport(trOpenOffice);
        r.SetFileName(QStringLiteral(KV_SOURCE_DIR "/demo/config/reports/orders.ods"));
        r.SetOutPath(out);
        r.EnabledQueryReplace = false;
        r.AddExternalDataSet(QStringLiteral("MainQuery"), &ds);
        for (const char* field : {"NUM", "ORDER_DATE", "NAME", "QUANTITY", "TOTAL"})
            r.Tags().AddTag(QStringLiteral("MainQuery|%1|[MainQuery.%1]||").arg(QLatin1String(field)));
        r.MakeReport();
        fx.Dialogs.VerifyAllUsed();
        std::unique_ptr<ISheetDocument> d = Engine()->OpenSheet(out);
        QCOMPARE(d->CellText(0, orders), QStringLiteral("З-%1").arg(orders));
        QCOMPARE(d->CellText(0, orders + 1), QStringLiteral("Итого по крупным заказам"));
        QVERIFY(d->IsFormula(3, orders + 1));
        QCOMPARE(d->CellText(3, orders + 1), QString::number(quantity));
        QVERIFY(d->IsFormula(4, orders + 1));
        QCOMPARE(d->CellText(4, orders + 1), ds.FieldByName(QStringLiteral("TOTAL"))->FormatValue(total, true));
        d->Close();
    }

    // A session that died is started again by the next call.
    void deadSessionRestarts()
    {
        // The hidden session of the engine, not the visible one an earlier case left for editing.
        QString session;
        for (const QString& line : TOfficeSession::OwnOffices())
            if (line.contains(QLatin1String("--headless")))
                session = line;
        QVERIFY(!session.isEmpty());
        const qint64 pid = session.section(QLatin1Char(' '), 0, 0).toLongLong();
        QVERIFY(pid > 0);
        QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-9"), QString::number(pid)});
        QTRY_VERIFY(!Engine()->Alive());
        std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
        d->SetCellText(0, 0, QStringLiteral("снова"));
        QCOMPARE(d->CellText(0, 0), QStringLiteral("снова"));
        d->Close();
        QVERIFY(Engine()->Alive());
    }
};

QTEST_MAIN(TOfficeEngineTest)
#include "tst_officeengine.moc"
