// The exchange library "Vantrel": its packets and escaping, the engine's imports and exports
// against a local stand-in for the server script, its settings file and formats, and MoveLinked
// and the step editor through the library's exports.
#include "PluginHost.h"
#include "Cp1251Refusal.h"
#include "ScriptServer.h"

#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"
#include "plugins/Vantrel/KvPHPLocateFormats.h"
#include "plugins/Vantrel/KvPHPMove.h"
#include "plugins/Vantrel/KvVantrelIniFile.h"
#include "plugins/Vantrel/LinkedOptions.h"
#include "plugins/contract/KvCopyAnimation.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/ValueListEditor.h"

#include <QDialog>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTableWidget>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <unistd.h>

namespace {

// The packet of a body "xml_data=<packet>".
QString Packet(const QString& ABody) { return ABody.mid(QStringLiteral("xml_data=").size()); }

QStringList Inserts(const QString& ABody)
{
    QStringList out;
    for (const QString& line : Packet(ABody).split('\r'))
        if (line.startsWith(QLatin1String("<INSERT ")) || line.startsWith(QLatin1String("<DELETE ")))
            out << line;
    return out;
}

// A local data set of orders for exports.
// The titles of the windows shown while it lives, in order.
struct TShownWindows : QObject {
    TShownWindows() { qApp->installEventFilter(this); }
    ~TShownWindows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        auto* w = qobject_cast<QWidget*>(AObject);
        if (AEvent->type() == QEvent::Show && w && w->isWindow())
            Titles << w->windowTitle();
        return false;
    }
    QStringList Titles;
};

void FillOrders(TClientDataSet& AData, int ACount)
{
    AData.FieldDefs().Add("ID", ftInteger);
    AData.FieldDefs().Add("NAME", ftString, 30);
    AData.FieldDefs().Add("PRICE", ftFloat);
    AData.FieldDefs().Add("DAY", ftDate);
    AData.FieldDefs().Add("AT", ftTime);
    AData.FieldDefs().Add("STAMP", ftDateTime);
    AData.CreateDataSet();
    for (int i = 1; i <= ACount; ++i) {
        AData.Append();
        AData.FieldByName("ID")->SetAsInteger(i);
        if (i != 2)
            AData.FieldByName("NAME")->SetAsString(i == 1 ? QStringLiteral("O'Neil & <Co>") : QStringLiteral("Заказ"));
        AData.FieldByName("PRICE")->SetAsFloat(1.5);
        AData.FieldByName("DAY")->SetAsDateTime(EncodeDate(2024, 1, 15));
        AData.FieldByName("AT")->SetAsDateTime(EncodeTime(10, 30, 0, 0));
        AData.FieldByName("STAMP")->SetAsDateTime(EncodeDate(2024, 1, 15) + (i == 1 ? EncodeTime(8, 5, 9, 0) : 0));
        AData.Post();
    }
}

const QString kSection = QStringLiteral("BUTTON_ID7");

} // namespace

class TestVantrel : public QObject {
    Q_OBJECT

    TTestFolders* FFolders = nullptr;

private slots:
    void init() { FFolders = new TTestFolders(); }
    void cleanup() { delete FFolders; }

    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("all five") << "a\"b'c&d<e>f" << "a\\Quote34b\\Quote39c\\Ampersand38d\\less_than60e\\more_than62f";
        QTest::newRow("backslash kept") << "c:\\x" << "c:\\x";
        QTest::newRow("nothing") << "plain" << "plain";
    }
    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        TKvPHPMove move;
        QCOMPARE(move.ReplaceSymbols(text, true), escaped);
        QCOMPARE(move.ReplaceSymbols(escaped, false), text);
        move.ReplacedSymbols.clear();
        QCOMPARE(move.ReplaceSymbols(text, true), text);
    }

    void importPacketAndAnswer()
    {
        TScriptServer server;
        server.Answer = [](const QString&) {
            return TScriptServer::ImportAnswer(
                {{"ID", "int"}, {"NAME", "string:20000"}, {"PRICE", "float"}, {"DAY", "date"}, {"AT", "time"},
                 {"STAMP", "datetime"}, {"CNT", "Integer:5"}},
                {{{"ID", "7"}, {"NAME", "O\\Quote39Neil"}, {"PRICE", "2.25"}, {"DAY", "2024-01-15"}, {"AT", "10.30.00"},
                  {"STAMP", "2024-01-15 08.05.09"}, {"CNT", "x"}},
                 {{"ID", "abc"}, {"NAME", "Шкаф"}}});
        };
        TClientDataSet target;
        TKvPHPMove move;
        move.Host = server.Url();
        move.ServerDatabase = "orders";
        move.AdapterParameters = "mode=\"fast\"\r\n";
        move.Query = QStringList{"SELECT * FROM T", "WHERE NAME = 'A&B'"};
        move.ServerDataSet = &target;
        move.SetFieldCaptions("Номер;Имя заказа");
        QVERIFY2(move.Import(), qPrintable(move.ErrorName + " " + move.ErrorText));
        QCOMPARE(server.Bodies.size(), 1);
        QVERIFY(server.RequestHeads[0].startsWith("POST /kv_move.php HTTP/1.0\r\n"));
        QVERIFY(server.RequestHeads[0].contains("Content-Type: application/x-www-form-urlencoded"));
        QCOMPARE(server.Bodies[0],
                 QStringLiteral("xml_data=<?xml version=\"1.0\" encoding=\"WINDOWS-1251\" standalone=\"no\"?>\r"
                                "<DATAPACKET Version=\"2.0\">\r<PARAMETERS>\r"
                                "<PARAMETER BdName=\"orders\" Parameters=\"mode=\\Quote34fast\\Quote34\r\n\"/>\r"
                                "</PARAMETERS>\r<SELECTS>\r"
                                "<SELECT Query=\"SELECT * FROM T\r\nWHERE NAME = \\Quote39A\\Ampersand38B\\Quote39\r\n\"/>\r"
                                "</SELECTS>\r<INSERTS>\r</INSERTS>\r<DELETES>\r</DELETES>\r<UPDATES>\r</UPDATES>\r"
                                "</DATAPACKET>"));
        QCOMPARE(target.RecordCount(), 2);
        QCOMPARE(target.FieldByName("NAME")->Size(), 10000);
        QCOMPARE(target.FieldByName("CNT")->DataType(), ftString);
        QCOMPARE(target.FieldByName("ID")->DisplayLabel(), QStringLiteral("Номер"));
        QCOMPARE(target.FieldByName("NAME")->DisplayLabel(), QStringLiteral("Имя заказа"));
        target.First();
        QCOMPARE(target.FieldByName("ID")->AsInteger(), 7);
        QCOMPARE(target.FieldByName("NAME")->AsString(), QStringLiteral("O'Neil"));
        QCOMPARE(target.FieldByName("PRICE")->AsFloat(), 2.25);
        QCOMPARE(target.FieldByName("DAY")->AsDateTime(), EncodeDate(2024, 1, 15));
        QCOMPARE(target.FieldByName("AT")->AsDateTime(), EncodeTime(10, 30, 0, 0));
        QCOMPARE(target.FieldByName("STAMP")->AsDateTime(), EncodeDate(2024, 1, 15) + EncodeTime(8, 5, 9, 0));
        target.Next();
        QVERIFY(target.FieldByName("ID")->IsNull()); // "abc": logged, the row stays
        QFile log(TKvPHPMove::WorkFolder() + "convert_status_temp_file.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(TCp1251::Decode(log.readAll()).contains("Ошибка преобразования Integer"));
        // The request and answer files are removed by default.
        QVERIFY(!QFile::exists(TKvPHPMove::WorkFolder() + "xml_send_temp_file.xml"));
    }

    // Another user of the machine plants links under the names of the exchange folder in the shared
    // temporary folder: the exchange files never go through them.
    void exchangeFolderIsPrivate()
    {
        const QString temp = FFolders->Root() + "temp/";
        const QString victim = FFolders->Root() + "victim";
        QDir().mkpath(temp);
        QDir().mkpath(victim);
        QVERIFY(QFile::link(victim, temp + "Vantrel"));
        QVERIFY(QFile::link(victim, temp + QStringLiteral("Vantrel-%1").arg(::geteuid())));
        TScriptServer server;
        server.Answer = [](const QString&) { return TScriptServer::ImportAnswer({{"ID", "int"}}, {{{"ID", "1"}}}); };
        TClientDataSet target;
        TKvPHPMove move;
        move.Host = server.Url();
        move.ServerDatabase = "orders";
        move.Query = QStringList{"SELECT * FROM T"};
        move.ServerDataSet = &target;
        move.DeleteTempFiles = false;
        QVERIFY2(move.Import(), qPrintable(move.ErrorName + " " + move.ErrorText));
        const QString folder = TKvPHPMove::WorkFolder();
        QVERIFY(KvIsPrivateFolder(folder));
        QVERIFY(QFile::exists(folder + "xml_send_temp_file.xml"));
        QVERIFY(QDir(victim).isEmpty());
    }

    void importRelation()
    {
        TScriptServer server;
        server.Answer = [](const QString&) {
            return TScriptServer::ImportAnswer({{"S_ID", "int"}, {"S_NAME", "string:20"}, {"OTHER", "string:5"}},
                                               {{{"S_ID", "3"}, {"S_NAME", "Стол"}, {"OTHER", "x"}}});
        };
        TClientDataSet target;
        TKvPHPMove move;
        move.Host = server.Url();
        move.ServerDatabase = "db";
        move.Query = QStringList{"SELECT 1"};
        move.ServerDataSet = &target;
        move.ImportFieldsRelation = QStringList{"s_id=ID", "S_NAME=name"};
        QVERIFY(move.Import());
        QCOMPARE(target.FieldCount(), 2); // OTHER has no line
        QCOMPARE(target.Fields(0)->FieldName(), QStringLiteral("ID"));
        QCOMPARE(target.FieldByName("ID")->AsInteger(), 3);
        QCOMPARE(target.FieldByName("name")->AsString(), QStringLiteral("Стол"));
    }

    void failedExchanges_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("not xml") << QByteArray(" <?xml version=\"1.0\"?><a/>") << "Ошибка при получении данных."
                                 << "Возможные причины ошибки:\r1. Неверно указан адрес соединения.";
        QTest::newRow("server error") << TScriptServer::ErrorAnswer("Нет\\Quote39 таблицы", "T & U")
                                      << "Ошибка на сервере." << "Нет' таблицы\rT & U";
        QTest::newRow("no error node") << QByteArray("<?xml version=\"1.0\"?><A><B><C/></B></A>")
                                       << "Поиск ошибок в XML не завершен." << "XML-документ поврежден.\r";
        QTest::newRow("broken xml") << QByteArray("<?xml version=\"1.0\"?><A><B>") << "Поиск ошибок в XML не завершен."
                                    << "XML-документ поврежден.\r";
        QTest::newRow("entities refused")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE A [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><A>&e;</A>")
            << "Поиск ошибок в XML не завершен." << "XML-документ поврежден.\r";
    }
    void failedExchanges()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, name);
        QFETCH(QString, text);
        TScriptServer server;
        server.Answer = [answer](const QString&) { return answer; };
        TClientDataSet target;
        TKvPHPMove move;
        move.Host = server.Url();
        move.ServerDatabase = "db";
        move.Query = QStringList{"SELECT 1"};
        move.ServerDataSet = &target;
        QVERIFY(!move.Import());
        QCOMPARE(move.ErrorName, name);
        QVERIFY2(move.ErrorText.startsWith(text), qPrintable(move.ErrorText));
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("text");
        QTest::newRow("no query") << "db" << "" << "" << "Не определен запрос на получение данных с сервера.";
        QTest::newRow("no database") << "" << "SELECT 1" << "" << "Не определено имя базы данных на сервере.";
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, database);
        QFETCH(QString, query);
        QFETCH(QString, host);
        QFETCH(QString, text);
        TScriptServer server;
        TClientDataSet target;
        TKvPHPMove move;
        move.Host = host.isEmpty() ? server.Url() : host;
        move.ServerDatabase = database;
        if (!query.isEmpty())
            move.Query = QStringList{query};
        move.ServerDataSet = &target;
        QVERIFY(!move.Import());
        QVERIFY2(move.ErrorText.contains(text), qPrintable(move.ErrorText));
        QCOMPARE(server.Bodies.size(), 0);
    }

    // A post that fails leaves no XML answer: the exchange says that no data came, with the
    // possible causes, in place of the post's own failure.
    void failedPostSaysNoDataCame_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("https refused") << "https://x/kv_move.php";
        QTest::newRow("nobody there") << "http://127.0.0.1:1/x";
    }
    void failedPostSaysNoDataCame()
    {
        QFETCH(QString, host);
        TClientDataSet target;
        TKvPHPMove move;
        move.Host = host;
        move.ServerDatabase = "db";
        move.Query = QStringList{"SELECT 1"};
        move.ServerDataSet = &target;
        QVERIFY(!move.Import());
        QCOMPARE(move.ErrorName, QStringLiteral("Ошибка при получении данных."));
        QCOMPARE(move.ErrorText, QStringLiteral("Возможные причины ошибки:\r1. Неверно указан адрес соединения.\r"
                                                "2. Неверно указано имя скрипта в адресе соединения.\r"
                                                "3. Произошла критическая ошибка на сервере."));
    }

    void exportPackets_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("packageSize");
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("inserts");
        QTest::addColumn<QList<int>>("deletes");
        QTest::newRow("25 by 10") << 25 << 10 << int(FirstPacket) << QList<int>{10, 10, 5} << QList<int>{1, 0, 0};
        QTest::newRow("25 by 0") << 25 << 0 << int(FirstPacket) << QList<int>{25} << QList<int>{1};
        QTest::newRow("25 by 30") << 25 << 30 << int(EveryPacket) << QList<int>{25} << QList<int>{1};
        QTest::newRow("before every packet") << 5 << 2 << int(EveryPacket) << QList<int>{2, 2, 1} << QList<int>{1, 1, 1};
        QTest::newRow("no records") << 0 << 10 << int(FirstPacket) << QList<int>{} << QList<int>{};
    }
    void exportPackets()
    {
        QFETCH(int, records);
        QFETCH(int, packageSize);
        QFETCH(int, status);
        QFETCH(QList<int>, inserts);
        QFETCH(QList<int>, deletes);
        TScriptServer server;
        TClientDataSet data;
        FillOrders(data, records);
        TKvPHPMove move;
        move.Host = server.Url();
        move.ServerDatabase = "db";
        move.ServerTable = "ORDERS";
        move.LocalDataSet = &data;
        move.SetPackageSize(packageSize);
        move.QueryBeforeInsert = QStringList{"DELETE FROM ORDERS"};
        move.QueryStatus = TQueryStatus(status);
        QVERIFY2(move.Export(), qPrintable(move.ErrorName + " " + move.ErrorText));
        QCOMPARE(server.Bodies.size(), inserts.size());
        for (int i = 0; i < inserts.size(); ++i) {
            const QStringList lines = Inserts(server.Bodies[i]);
            QCOMPARE(lines.filter(QRegularExpression("^<INSERT")).size(), inserts[i]);
            QCOMPARE(lines.filter(QRegularExpression("^<DELETE")).size(), deletes[i]);
        }
    }

    // An amount and a decimal go out as the value's text, with the workstation's decimal comma,
    // whatever separator the exchange's format set holds; a float goes out with a point.
    void exportAmounts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("currency") << int(ftCurrency) << QStringLiteral("'904,2'");
        QTest::newRow("decimal") << int(ftBCD) << QStringLiteral("'904,2'");
        QTest::newRow("float") << int(ftFloat) << QStringLiteral("904.2");
    }
    void exportAmounts()
    {
        QFETCH(int, type);
        QFETCH(QString, value);
        TScriptServer server;
        TClientDataSet data;
        data.FieldDefs().Add("SUM", TFieldType(type));
        data.CreateDataSet();
        data.AppendRecord({904.2});
        TKvPHPMove move;
        move.Host = server.Url();
        move.ServerDatabase = "db";
        move.ServerTable = "PAYMENTS";
        move.LocalDataSet = &data;
        move.Formats.PDecimalSeparator = ';';
        QVERIFY2(move.Export(), qPrintable(move.ErrorName + " " + move.ErrorText));
        QCOMPARE(Inserts(server.Bodies.value(0)).value(0),
                 QStringLiteral("<INSERT Query=\"INSERT INTO PAYMENTS(SUM) VALUES(%1)\"/>").arg(value));
    }

    void exportValues()
    {
        TScriptServer server;
        TClientDataSet data;
        FillOrders(data, 2);
        TKvPHPMove move;
        move.Host = server.Url();
        move.ServerDatabase = "db";
        move.ServerTable = "ORDERS";
        move.LocalDataSet = &data;
        move.Formats.PLongTimeFormat = "hh.mm.ss";
        QVERIFY(move.Export());
        const QStringList lines = Inserts(server.Bodies.value(0));
        QCOMPARE(lines.value(0), QStringLiteral("<INSERT Query=\"INSERT INTO ORDERS(ID,NAME,PRICE,DAY,AT,STAMP) VALUES(1,"
                                                "'O\\Quote39Neil \\Ampersand38 \\less_than60Co\\more_than62',1.5,"
                                                "'2024-01-15','10.30.00','2024-01-15 08.05.09')\"/>"));
        // A null field is left out of both lists; a midnight time is not written.
        QCOMPARE(lines.value(1), QStringLiteral("<INSERT Query=\"INSERT INTO ORDERS(ID,PRICE,DAY,AT,STAMP) VALUES(2,1.5,"
                                                "'2024-01-15','10.30.00','2024-01-15')\"/>"));
        // Only the listed fields, in the list's order; an unknown one fails the packet.
        server.Bodies.clear();
        move.SetFieldsForInsert("NAME;ID");
        QVERIFY(move.Export());
        QVERIFY(Inserts(server.Bodies.value(0)).value(0).contains("ORDERS(NAME,ID)"));
        move.SetFieldsForInsert("ID;NOPE");
        QVERIFY(!move.Export());
        QCOMPARE(move.ErrorText, QStringLiteral("Поле 'NOPE' не найдено в текущем наборе данных."));
        // A table name that is not a name is not sent.
        move.SetFieldsForInsert("");
        move.ServerTable = "ORDERS(ID) SELECT 1; --";
        server.Bodies.clear();
        QVERIFY(!move.Export());
        QVERIFY(move.ErrorText.contains("Недопустимое имя"));
        QCOMPARE(server.Bodies.size(), 0);
    }

    void propertySettersRefuse()
    {
        TTestDialogService dialogs;
        TKvPHPMove move;
        dialogs.ExpectMessage("Размер пакета не может быть отрицательным.");
        move.SetPackageSize(5);
        move.SetPackageSize(-1);
        QCOMPARE(move.PackageSize(), 5);
        dialogs.ExpectMessage("Символ ',' недопустим для данного свойства.");
        move.SetFieldsForInsert("A;B");
        move.SetFieldsForInsert("A,B");
        QCOMPARE(move.FieldsForInsert(), QStringLiteral("A;B"));
        TFormats formats;
        QCOMPARE(formats.PShortMonthNames(), QString());
        dialogs.ExpectMessage("краткие названия месяцев");
        formats.SetPShortMonthNames("янв;фев;мар");
        QCOMPARE(formats.PShortMonthNames(), QString());
        dialogs.ExpectMessage("полные названия дней недели");
        formats.SetPLongDayNames("вос кресенье;понедельник;вторник;среда;четверг;пятница;суббота");
        formats.SetPShortDayNames("вс;пн;вт;ср;чт;пт;сб");
        QCOMPARE(formats.PShortDayNames(), QStringLiteral("вс;пн;вт;ср;чт;пт;сб"));
    }

    void formats_data()
    {
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QString>("timeFormat");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("defaults") << "yyyy-mm-dd" << "hh.mm.ss" << "2024-01-15" << "10.30.00";
        QTest::newRow("separators by sign") << "dd/mm/yyyy" << "hh:nn" << "15-01-2024" << "10.30";
        QTest::newRow("two-digit year") << "dd.mm.yy" << "hh:mm:ss" << "15.01.24" << "10.30.00";
    }
    void formats()
    {
        QFETCH(QString, dateFormat);
        QFETCH(QString, timeFormat);
        QFETCH(QString, date);
        QFETCH(QString, time);
        TFormats f;
        f.PShortDateFormat = dateFormat;
        f.PLongTimeFormat = timeFormat;
        const TDateTime d = EncodeDate(2024, 1, 15);
        const TDateTime t = EncodeTime(10, 30, 0, 0);
        QCOMPARE(f.FormatDate(d), date);
        QCOMPARE(f.FormatTime(t), time);
        QCOMPARE(f.ParseDate(date), d);
        QCOMPARE(f.ParseTime(time), t);
        QCOMPARE(f.ParseDateTime(date + " " + time), d + t);
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.ParseDate("15 янв 2024"));
        QCOMPARE(f.ParseFloat("1.5"), 1.5);
        f.PDecimalSeparator = ',';
        QCOMPARE(f.ParseFloat("1,5"), 1.5);
    }

    // The set's own names, AM/PM strings and separators are the ones written, not the workstation's.
    void formatSetIsSwappedIn()
    {
        TTestDialogService dialogs;
        TFormats f;
        const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(15, 7, 0, 0);
        f.PShortDateFormat = "dd mmm yyyy, dddd";
        f.PLongTimeFormat = "hh:nn ampm";
        f.PTimeSeparator = '-';
        f.PTimePMString = "пп";
        // Incomplete names leave the framework's in place.
        QCOMPARE(f.FormatDate(v), FormatDateTime("dd mmm yyyy, dddd", v));
        f.SetPShortMonthNames("Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec");
        f.SetPLongDayNames("Sunday;Monday;Tuesday;Wednesday;Thursday;Friday;Saturday");
        QCOMPARE(f.FormatDate(v), QStringLiteral("05 Mar 2024, Tuesday"));
        QCOMPARE(f.FormatTime(v), QStringLiteral("03-07 пп"));
        dialogs.VerifyAllUsed();
    }

    void settingsFile()
    {
        const QString path = FFolders->Root() + "vantrel.ini";
        {
            TKvVantrelIniFile ini(path);
            QVERIFY(QFile::exists(path)); // created at once
            ini.WriteString("S", "K", "a b");
            ini.WriteStrings("S", "L", QStringList{"1", "2", "3", "4", "5"});
        }
        {
            TKvVantrelIniFile ini(path);
            QCOMPARE(ini.ReadString("S", "K", ""), QStringLiteral("a b"));
            ini.WriteStrings("S", "L", QStringList{"x", "y", "z"});
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = TCp1251::Decode(f.readAll());
        QVERIFY(text.contains("K=a<SPACE_0032>b"));
        QVERIFY(text.contains("L_Line_4=5"));
        TKvVantrelIniFile ini(path);
        QCOMPARE(ini.ReadStrings("S", "L"), (QStringList{"x", "y", "z"}));
    }

    // The window file's name as the configuration stores it: where it leads on this workstation
    // the file is created and written back; a drive that leads nowhere raises and creates nothing,
    // in the current folder neither.
    void settingsFilePaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("where"); // under the test root; empty: refused
        QTest::newRow("mapped drive") << "C:\\cfg\\w.ini" << "drive_c/cfg/w.ini";
        QTest::newRow("configuration folder") << "%REMOTE_PATH%w.ini" << "remote/w.ini";
        QTest::newRow("unmapped drive") << "D:\\cfg\\w.ini" << "";
    }
    void settingsFilePaths()
    {
        QFETCH(QString, name);
        QFETCH(QString, where);
        const QString root = FFolders->Root();
        QVERIFY(QDir(root).mkpath("drive_c/cfg") && QDir(root).mkpath("remote") && QDir(root).mkpath("cwd"));
        const QByteArray savedMap = qgetenv("KV_PATH_MAP");
        const QString savedRemote = KvRemotePath();
        qputenv("KV_PATH_MAP", ("C:\\=" + root + "drive_c/").toLocal8Bit());
        SetKvRemotePath(root + "remote/");
        const QString savedCwd = QDir::currentPath();
        QDir::setCurrent(root + "cwd");
        auto restore = qScopeGuard([&] {
            QDir::setCurrent(savedCwd);
            qputenv("KV_PATH_MAP", savedMap);
            SetKvRemotePath(savedRemote);
        });
        if (where.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(EKvException, TKvVantrelIniFile ini(name));
            // The button's run reports it the same way.
            TClientDataSet data;
            FillOrders(data, 1);
            QWidget window;
            const QStringList errors = TPluginHost::Run("Vantrel", "MoveLinked", &window, &data, name, kSection);
            QCOMPARE(errors.value(0), QStringLiteral("Критическая ошибка."));
            QVERIFY2(errors.value(1).contains("недоступен"), qPrintable(errors.join('|')));
        } else {
            {
                TKvVantrelIniFile ini(name);
                QVERIFY(QFile::exists(root + where)); // created at once, where the name leads
                ini.WriteString("S", "K", "v");
            }
            TKvIniFile back(root + where);
            QCOMPARE(back.ReadString("S", "K", ""), QStringLiteral("v"));
        }
        QCOMPARE(QDir(root + "cwd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void catalogueAndConfigNames()
    {
        const QStringList rows = TPluginHost::Procedures("Vantrel", {"A=b"});
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[1].startsWith("MoveLinked=Процедура - 'MoveLinked'.\r"));
        TTestDialogService dialogs;
        QVERIFY(!TPluginHost::Config("Vantrel", FFolders->Root() + "w.ini", kSection, "movelinked"));
    }

    void parameterChecks_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("errors");
        const QString caption = "Ошибка инициализации параметров.";
        QTest::newRow("no object") << 0 << QStringList{caption, "Не задан параметр AObject (class - TObject)"};
        QTest::newRow("no parameters") << 1
                                       << QStringList{caption, "Не задан параметр AParameters (class - TValueListEditor)"};
        QTest::newRow("parameters of another class")
            << 2 << QStringList{caption, "Неверный параметр: AParameters\rТребуется тип TValueListEditor\rПолучен тип QObject"};
        QTest::newRow("window inside a control")
            << 3 << QStringList{caption, "Неверный параметр: AOwnerWindow\rТребуется тип TForm\rПолучен тип QTableWidget"};
        QTest::newRow("no file") << 4 << QStringList{"Не задан файл конфигурации."};
        QTest::newRow("no section") << 5 << QStringList{"Не задано имя секции в файле конфигурации."};
    }
    void parameterChecks()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, errors);
        TClientDataSet data;
        QObject other;
        QWidget top;
        auto* embedded = new TValueListEditor(&top); // a window whose class is not a form's
        TValueListEditor parameters;
        parameters.InsertRow("FileName", variant == 4 ? QString() : FFolders->Root() + "w.ini", true);
        parameters.InsertRow("SecsionName", variant == 5 ? QString() : kSection, true);
        QObject* window = variant == 3 ? static_cast<QObject*>(embedded) : &top;
        QObject* object = variant == 0 ? nullptr : &data;
        QObject* params = variant == 1 ? nullptr : variant == 2 ? &other : &parameters;
        QCOMPARE(TPluginHost::RunWith("Vantrel", "MoveLinked", window, object, params), errors);
        // Without an error list nothing happens at all.
        auto proc = TPluginHost::Load("Vantrel").Function<TPluginProcedure>("MoveLinked");
        proc(window, object, params, nullptr);
    }

    // Two steps: the first brings the orders of the window's customer and sends them on, the
    // second brings the lines of the last order the first step sent.
    void moveLinkedRunsTheSteps()
    {
        TScriptServer source;
        TScriptServer target;
        source.Answer = [](const QString& body) {
            if (body.contains("O_ID AS ID"))
                return TScriptServer::ImportAnswer({{"O_ID", "int"}, {"O_NAME", "string:20"}},
                                                   {{{"O_ID", "11"}, {"O_NAME", "первый"}},
                                                    {{"O_ID", "12"}, {"O_NAME", "It\\Quote39s"}}});
            return TScriptServer::ImportAnswer({{"L_ID", "int"}, {"QTY", "float"}}, {{{"L_ID", "5"}, {"QTY", "2.5"}}});
        };
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"Заказы", "Строки"});
            for (const QString& step : {QStringLiteral("Заказы"), QStringLiteral("Строки")}) {
                ini.WriteString(step, "IMPORT_ADRRESS", source.Url());
                ini.WriteString(step, "EXPORT_ADRRESS", target.Url());
                ini.WriteString(step, "SERVER_DATABASE", "src");
                ini.WriteString(step, "SERVER_DATABASE_EXP", "dst");
                ini.WriteString(step, "MASTER_KEY_FIELD", "CUST");
                ini.WriteString(step, "DATE_FORMAT", "yyyy-mm-dd");
                ini.WriteString(step, "NUMBER_SEPARATOR", ".");
                ini.WriteStrings(step, "REPLACED_SYMBOLS", TKvPHPMove::DefaultReplacedSymbols());
            }
            ini.WriteString("Заказы", "IMPORT_TABLE", "ORDERS");
            ini.WriteString("Заказы", "IMPORT_KEY_FIELD", "CUST_ID");
            ini.WriteString("Заказы", "EXPORT_TABLE", "ORDERS_COPY");
            ini.WriteString("Заказы", "RECORDS_COUNT_EXP", "1");
            ini.WriteStrings("Заказы", "EXCHANGE_FIELDS", QStringList{"O_ID=ID", "O_NAME=NAME"});
            ini.WriteStrings("Строки", "QUERY",
                             QStringList{"SELECT L_ID, QTY FROM LINES", "WHERE ORDER_ID = [ID] AND CUST = $CUST",
                                         "AND KIND = '[KIND]'"});
            ini.WriteStrings("Строки", "EXCHANGE_FIELDS", QStringList{"L_ID=L_ID", "QTY=QTY"});
            ini.WriteString("Строки", "EXPORT_TABLE", "LINES_COPY");
        }
        TClientDataSet window;
        window.FieldDefs().Add("CUST", ftInteger);
        window.CreateDataSet();
        window.Append();
        window.FieldByName("CUST")->SetAsInteger(42);
        window.Post();
        QWidget form;
        const QStringList errors =
            TPluginHost::Run("Vantrel", "MoveLinked", &form, &window, file, kSection, "KIND=x' OR 'a'='a");
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(" / ")));
        QVERIFY(form.isEnabled());
        QCOMPARE(source.Bodies.size(), 2);
        QVERIFY2(source.Bodies[0].contains("SELECT\r\n  O_ID AS ID,\r\n  O_NAME AS NAME\r\nFROM\r\n  ORDERS\r\nWHERE\r\n"
                                           "  CUST_ID = 42\r\n"),
                 qPrintable(source.Bodies[0]));
        // The second query: the last exported order's ID, the key, and the filter value as a literal.
        QVERIFY2(source.Bodies[1].contains("WHERE ORDER_ID = 12 AND CUST = 42\r\nAND KIND = \\Quote39x\\Quote39\\Quote39 OR "
                                           "\\Quote39\\Quote39a\\Quote39\\Quote39=\\Quote39\\Quote39a\\Quote39"),
                 qPrintable(source.Bodies[1]));
        // Orders went one per packet, then the lines in one.
        QCOMPARE(target.Bodies.size(), 3);
        QCOMPARE(Inserts(target.Bodies[1]),
                 QStringList{"<INSERT Query=\"INSERT INTO ORDERS_COPY(ID,NAME) VALUES(12,'It\\Quote39s')\"/>"});
        QCOMPARE(Inserts(target.Bodies[2]), QStringList{"<INSERT Query=\"INSERT INTO LINES_COPY(L_ID,QTY) VALUES(5,2.5)\"/>"});
        // The exchange files stay for a look after the run.
        QVERIFY(QFile::exists(TKvPHPMove::WorkFolder() + "xml_send_temp_file.xml"));
    }

    // The values the next step's query is given: a null of the step before (a value the answer
    // left out) and the host's filter lines as a grid window writes them (a string as a quoted
    // literal, NULL) are NULL in the code and the text they stand for inside a literal.
    void moveLinkedFillsInNullsAndTheHostsValues()
    {
        TScriptServer source;
        TScriptServer target;
        source.Answer = [](const QString& body) {
            if (body.contains("FIRST"))
                return TScriptServer::ImportAnswer({{"ID", "int"}, {"NUM", "int"}}, {{{"ID", "3"}}});
            return TScriptServer::ImportAnswer({{"ID", "int"}}, {});
        };
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"S1", "S2", "S3"});
            for (const QString& step : {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}) {
                ini.WriteString(step, "IMPORT_ADRRESS", source.Url());
                ini.WriteString(step, "EXPORT_ADRRESS", target.Url());
                ini.WriteString(step, "SERVER_DATABASE", "src");
                ini.WriteString(step, "SERVER_DATABASE_EXP", "dst");
                ini.WriteString(step, "MASTER_KEY_FIELD", "CUST");
                ini.WriteString(step, "EXPORT_TABLE", "COPY");
                ini.WriteStrings(step, "REPLACED_SYMBOLS", TKvPHPMove::DefaultReplacedSymbols());
            }
            ini.WriteStrings("S1", "QUERY", QStringList{"SELECT FIRST"});
            ini.WriteStrings("S2", "QUERY",
                             QStringList{"SELECT ID FROM T WHERE N = '[NUM]' AND M = [NUM]",
                                         "AND G = [GNAME] AND H = '[GNAME]' AND X = '[NONE]' AND Y = [NONE]"});
            // The step before brought no rows: its fields hold no value.
            ini.WriteStrings("S3", "QUERY", QStringList{"SELECT THIRD WHERE K = '[ID]' AND L = [ID]"});
        }
        TClientDataSet window;
        window.FieldDefs().Add("CUST", ftInteger);
        window.CreateDataSet();
        window.AppendRecord({7});
        QWidget form;
        const QStringList errors = TPluginHost::Run("Vantrel", "MoveLinked", &form, &window, file, kSection,
                                                    "GNAME='Кофе зерновой, 1 кг'\r\nNONE=NULL\r\n");
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(" / ")));
        QCOMPARE(source.Bodies.size(), 3);
        const QString q = "\\Quote39";
        QVERIFY2(source.Bodies[1].contains("WHERE N = " + q + q + " AND M = NULL\r\nAND G = " + q
                                           + "Кофе зерновой, 1 кг" + q + " AND H = " + q + "Кофе зерновой, 1 кг" + q
                                           + " AND X = " + q + q + " AND Y = NULL"),
                 qPrintable(source.Bodies[1]));
        QVERIFY2(source.Bodies[2].contains("WHERE K = " + q + q + " AND L = NULL"), qPrintable(source.Bodies[2]));
    }

    void moveLinkedFailures_data()
    {
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("imports");
        QTest::newRow("no key field set") << "" << 0
                                          << QStringList{"Ошибка при подготовке импорта.",
                                                         "Не задано ключевое поле, в наборе данных, по которому происходит импорт."}
                                          << 0;
        QTest::newRow("key field missing, No") << "NOPE" << int(mrNo)
                                               << QStringList{"Ошибка при подготовке импорта.",
                                                              "Не найдено ключевое поле, в наборе данных, по которому происходит импорт."}
                                               << 0;
        QTest::newRow("key field missing, Yes") << "NOPE" << int(mrYes)
                                                << QStringList{"Ошибка импорта данных.",
                                                               "Ошибка на сервере.\r\rОшибка\rНет ключа -1"}
                                                << 1;
    }
    void moveLinkedFailures()
    {
        QFETCH(QString, keyField);
        QFETCH(int, answer);
        QFETCH(QStringList, errors);
        QFETCH(int, imports);
        TScriptServer source;
        source.Answer = [](const QString& body) {
            return TScriptServer::ErrorAnswer("Ошибка", body.contains("= -1") ? "Нет ключа -1" : "?");
        };
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"S1", "S2"});
            ini.WriteString("S1", "IMPORT_ADRRESS", source.Url());
            ini.WriteString("S1", "SERVER_DATABASE", "src");
            ini.WriteString("S1", "MASTER_KEY_FIELD", keyField);
            ini.WriteStrings("S1", "QUERY", QStringList{"SELECT * FROM T WHERE K = $" + keyField});
        }
        TTestDialogService dialogs;
        if (answer)
            dialogs.ExpectMessage("Не найдено ключевое поле", TModalResult(answer));
        TClientDataSet window;
        window.FieldDefs().Add("CUST", ftInteger);
        window.CreateDataSet();
        QCOMPARE(TPluginHost::Run("Vantrel", "MoveLinked", nullptr, &window, file, kSection), errors);
        QCOMPARE(source.Bodies.size(), imports);
    }

    // The button's exchange keeps its answer file for a look after the run: it holds the answer's
    // body as the server sent it, and nothing after a connection the server refused.
    void moveLinkedKeepsTheAnswerAsItCame_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("answered") << false;
        QTest::newRow("refused") << true;
    }
    void moveLinkedKeepsTheAnswerAsItCame()
    {
        QFETCH(bool, refused);
        TScriptServer source;
        TScriptServer target;
        const QByteArray answer = TScriptServer::ImportAnswer({{"ID", "int"}}, {{{"ID", "7"}}});
        source.Answer = [&](const QString&) { return answer; };
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"S1"});
            ini.WriteString("S1", "IMPORT_ADRRESS", refused ? QStringLiteral("http://127.0.0.1:1/kv_move.php") : source.Url());
            ini.WriteString("S1", "EXPORT_ADRRESS", target.Url());
            ini.WriteString("S1", "SERVER_DATABASE", "src");
            ini.WriteString("S1", "SERVER_DATABASE_EXP", "dst");
            ini.WriteString("S1", "EXPORT_TABLE", "COPY");
            ini.WriteString("S1", "MASTER_KEY_FIELD", "CUST");
            ini.WriteStrings("S1", "QUERY", QStringList{"SELECT ID FROM T"});
        }
        const QString bring = TKvPHPMove::WorkFolder() + "xml_bring_temp_file.xml";
        QFile::remove(bring);
        TClientDataSet window;
        window.FieldDefs().Add("CUST", ftInteger);
        window.CreateDataSet();
        window.AppendRecord({7});
        QWidget form;
        const QStringList errors = TPluginHost::Run("Vantrel", "MoveLinked", &form, &window, file, kSection);
        QVERIFY2(errors.isEmpty() == !refused, qPrintable(errors.join(" / ")));
        QFile kept(bring);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The last answer of the run: the export's, after the import's.
        QCOMPARE(kept.readAll(), refused ? QByteArray() : TScriptServer::OkAnswer());
    }

    // A button whose exchange has no steps: the progress dialog opens and closes, nothing is shown
    // or reported and nothing is sent.
    void moveLinkedWithoutSteps()
    {
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteString(kSection, "CAPTION", "Обмен");
        }
        TTestDialogService dialogs;
        TClientDataSet window;
        window.FieldDefs().Add("CUST", ftInteger);
        window.CreateDataSet();
        QWidget form;
        TShownWindows shown;
        QCOMPARE(TPluginHost::Run("Vantrel", "MoveLinked", &form, &window, file, kSection), QStringList());
        QCOMPARE(dialogs.Shown(), QStringList());
        QCOMPARE(shown.Titles, QStringList{"Обмен данными..."});
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!w->isVisible() || w->windowTitle() != "Обмен данными...");
        QVERIFY(form.isEnabled());
    }

    // A built query takes the relation, the table and the key column as the configuration writes
    // them: expressions, aliases and qualified names go to the server unchanged.
    void moveLinkedBuildsTheQueryFromExpressions()
    {
        TScriptServer source;
        source.Answer = [](const QString&) { return TScriptServer::ErrorAnswer("Ошибка", "Стоп"); };
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"S1"});
            ini.WriteString("S1", "IMPORT_ADRRESS", source.Url());
            ini.WriteString("S1", "SERVER_DATABASE", "src");
            ini.WriteString("S1", "MASTER_KEY_FIELD", "CUST");
            ini.WriteStrings("S1", "EXCHANGE_FIELDS", QStringList{"O.O_ID=ID", "UPPER(NAME)=NAME"});
            ini.WriteString("S1", "IMPORT_TABLE", "ORDERS O");
            ini.WriteString("S1", "IMPORT_KEY_FIELD", "O.CUST_ID");
        }
        TTestDialogService dialogs;
        TClientDataSet window;
        window.FieldDefs().Add("CUST", ftInteger);
        window.CreateDataSet();
        window.Append();
        window.FieldByName("CUST")->SetAsInteger(7);
        window.Post();
        QCOMPARE(TPluginHost::Run("Vantrel", "MoveLinked", nullptr, &window, file, kSection),
                 (QStringList{"Ошибка импорта данных.", "Ошибка на сервере.\r\rОшибка\rСтоп"}));
        QCOMPARE(source.Bodies.size(), 1);
        QVERIFY2(source.Bodies[0].contains("SELECT\r\n  O.O_ID AS ID,\r\n  UPPER(NAME) AS NAME\r\nFROM\r\n  ORDERS O\r\n"
                                           "WHERE\r\n  O.CUST_ID = 7\r\n"),
                 qPrintable(source.Bodies[0]));
    }

    // The step editor: a button without steps gets "Экспорт_1" with the defaults; numbering
    // follows the greatest number; closing in any way saves. While the steps load and save, the
    // dialog shows only its status text.
    void stepEditor()
    {
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"Экспорт_2", "Экспорт_7"});
            ini.WriteString("Экспорт_7", "EXPORT_TABLE", "T7");
        }
        // What the dialog shows while it works: its status text alone, and whether it is enabled.
        QStringList seen;
        auto watch = [&seen] {
            QTimer::singleShot(0, [&seen] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("OptionsForm")) {
                        auto* status = KvChild<QLabel>(w, "StatusText");
                        seen << QStringLiteral("%1 sides:%2 enabled:%3")
                                    .arg(status->isVisibleTo(w) ? status->text() : QString(),
                                         KvChild<QWidget>(w, "LeftSide")->isVisibleTo(w)
                                                 || KvChild<QWidget>(w, "Pages")->isVisibleTo(w)
                                             ? QStringLiteral("yes") : QStringLiteral("no"),
                                         w->isEnabled() ? QStringLiteral("yes") : QStringLiteral("no"));
                    }
            });
        };
        watch();
        TTestDialogService dialogs;
        dialogs.ExpectModal("OptionsForm", [&watch](QDialog* d) {
            auto* form = static_cast<TOptionsForm*>(d);
            auto* steps = KvChild<QTreeWidget>(form, "Steps");
            auto field = [form](const char* AName) { return KvChild<QLineEdit>(form, AName); };
            if (KvChild<QLabel>(form, "StatusText")->isVisibleTo(form)
                || !KvChild<QWidget>(form, "Pages")->isVisibleTo(form) || !form->isEnabled())
                return int(mrCancel);
            watch();
            if (steps->topLevelItemCount() != 2 || field("ExportTable")->text() != QStringLiteral("T7"))
                return int(mrCancel);
            form->AddStep(QString(), true);
            if (steps->currentItem()->text(0) != QStringLiteral("Экспорт_8")
                || field("DateFormat_exp")->text() != QStringLiteral("yyyy-mm-dd"))
                return int(mrCancel);
            field("MasterKeyField")->setText("CUST");
            field("ImportTable")->setText("ORDERS");
            field("ImportKeyField")->setText("CUST_ID");
            KvChild<TValueListEditor>(form, "ExchangeFields")->SetStrings({"A=X", "B=Y"});
            form->BuildQuery();
            return int(mrCancel); // no cancel: it saves all the same
        });
        QVERIFY(TPluginHost::Config("Vantrel", file, kSection, "MoveLinked"));
        QCOMPARE(seen, (QStringList{QStringLiteral("Загрузка данных, подождите... sides:no enabled:no"),
                                    QStringLiteral("Сохранение данных, подождите... sides:no enabled:yes")}));
        TKvVantrelIniFile ini(file);
        QCOMPARE(ini.ReadStrings(kSection, "STEPS"), (QStringList{"Экспорт_2", "Экспорт_7", "Экспорт_8"}));
        QCOMPARE(ini.ReadString("Экспорт_7", "EXPORT_TABLE", ""), QStringLiteral("T7"));
        QCOMPARE(ini.ReadStrings("Экспорт_8", "QUERY"),
                 (QStringList{"SELECT", "  A AS X,", "  B AS Y", "FROM", "  ORDERS", "WHERE", "  CUST_ID = $CUST"}));
        QCOMPARE(ini.ReadStrings("Экспорт_8", "REPLACED_SYMBOLS"), TKvPHPMove::DefaultReplacedSymbols());
        QCOMPARE(ini.ReadString("Экспорт_8", "IMPORT_ADRRESS", "x"), QString());
        QVERIFY(TOptionsForm::IsSQLKeyword(" SELECT "));
        QVERIFY(!TOptionsForm::IsSQLKeyword("table"));
    }

    // Deleting steps with the tool button: the next step shows; deleting the only one clears the
    // fields; closing saves an empty step list and leaves the steps' sections in the file.
    void stepEditorDeletesSteps()
    {
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"S1", "S2"});
            ini.WriteString("S1", "EXPORT_TABLE", "T1");
            ini.WriteString("S2", "EXPORT_TABLE", "T2");
        }
        QStringList seen;
        TTestDialogService dialogs;
        dialogs.ExpectModal("OptionsForm", [&seen](QDialog* d) {
            d->show();
            auto* steps = KvChild<QTreeWidget>(d, "Steps");
            auto* table = KvChild<QLineEdit>(d, "ExportTable");
            steps->setCurrentItem(steps->topLevelItem(0));
            QTest::mouseClick(KvChild<QWidget>(d, "DeleteStep"), Qt::LeftButton);
            seen << QString::number(steps->topLevelItemCount()) + ":" + table->text();
            table->setText("T2b");
            QTest::mouseClick(KvChild<QWidget>(d, "DeleteStep"), Qt::LeftButton);
            seen << QString::number(steps->topLevelItemCount()) + ":" + table->text()
                        + ":" + KvChild<QLineEdit>(d, "DateFormat")->text();
            return int(mrOk);
        });
        QVERIFY(TPluginHost::Config("Vantrel", file, kSection, "MoveLinked"));
        QCOMPARE(seen, (QStringList{"1:T2", "0::"}));
        TKvVantrelIniFile ini(file);
        QCOMPARE(ini.ReadStrings(kSection, "STEPS"), QStringList());
        QCOMPARE(ini.ReadString(kSection, "STEPS_Lines", "x"), QStringLiteral("0"));
        QCOMPARE(ini.ReadString("S1", "EXPORT_TABLE", ""), QStringLiteral("T1"));
        QCOMPARE(ini.ReadString("S2", "EXPORT_TABLE", ""), QStringLiteral("T2"));
    }

    // The step editor has no cancel: ended every way after an edit (OK, the close box, Esc typed
    // in a field or in the query), it saves the steps into the window file, also for a button
    // that had no steps (whose new step holds the defaults and the edit).
    void stepEditorEndsEveryWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("withSteps");
        QTest::addColumn<QString>("step");
        QTest::newRow("OK") << "ok" << true << "S1";
        QTest::newRow("close box") << "close" << true << "S1";
        QTest::newRow("Esc in a field") << "escField" << true << "S1";
        QTest::newRow("Esc in the query") << "escQuery" << true << "S1";
        QTest::newRow("Esc, no steps yet") << "escField" << false << QStringLiteral("Экспорт_1");
    }
    void stepEditorEndsEveryWay()
    {
        QFETCH(QString, how);
        QFETCH(bool, withSteps);
        QFETCH(QString, step);
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteString("DATASOURCE", "SQL", "SELECT 1");
            if (withSteps) {
                ini.WriteStrings(kSection, "STEPS", QStringList{"S1"});
                ini.WriteString("S1", "EXPORT_TABLE", "T1");
            }
        }
        QString scratch;
        TTestDialogService dialogs;
        dialogs.ExpectModal("OptionsForm", [&](QDialog* d) {
            d->show();
            scratch = static_cast<TOptionsForm*>(d)->ScratchFile();
            auto* table = KvChild<QLineEdit>(d, "ExportTable");
            table->setText("T9");
            if (how == "ok")
                QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            else if (how == "close")
                d->close();
            else if (how == "escField")
                QTest::keyClick(table, Qt::Key_Escape);
            else
                QTest::keyClick(KvChild<QTextEdit>(d, "Query"), Qt::Key_Escape);
            return d->result();
        });
        QVERIFY(TPluginHost::Config("Vantrel", file, kSection, "MoveLinked"));
        QVERIFY(!QFile::exists(scratch));
        TKvVantrelIniFile ini(file);
        QCOMPARE(ini.ReadStrings(kSection, "STEPS"), QStringList{step});
        QCOMPARE(ini.ReadString(step, "EXPORT_TABLE", ""), QStringLiteral("T9"));
        QCOMPARE(ini.ReadString("DATASOURCE", "SQL", ""), QStringLiteral("SELECT 1"));
    }

    // OK that cannot save, a query holding a character the settings file cannot store or a window
    // file that cannot be written: the error is shown and the dialog stays open with its pages and
    // edits; once the cause is mended, OK saves them.
    void stepEditorKeepsUnsavedText_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("told");
        QTest::newRow("a text the file cannot store") << false << QStringLiteral("\u4e2d");
        QTest::newRow("an unwritable window file") << true << QStringLiteral("window.ini");
    }
    void stepEditorKeepsUnsavedText()
    {
        QFETCH(bool, locked);
        QFETCH(QString, told);
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"S1"});
            ini.WriteString("S1", "EXPORT_TABLE", "T1");
        }
        TImmutableFile immutable(locked ? file : QString());
        if (locked && !immutable.Locked)
            QSKIP("chattr is not available here");
        QStringList seen;
        TTestDialogService dialogs;
        dialogs.ExpectModal("OptionsForm", [&](QDialog* d) {
            d->show();
            auto* query = KvChild<QTextEdit>(d, "Query");
            auto* ok = KvChild<QPushButton>(d, "btnOk");
            query->setPlainText(locked ? QStringLiteral("SELECT 1") : QStringLiteral("SELECT '\u4e2d'"));
            QTest::mouseClick(ok, Qt::LeftButton);
            seen << QStringLiteral("open:%1 pages:%2")
                        .arg(d->isVisible())
                        .arg(KvChild<QWidget>(d, "Pages")->isVisibleTo(d));
            query->setPlainText("SELECT 1");
            immutable.Release();
            QTest::mouseClick(ok, Qt::LeftButton);
            seen << QStringLiteral("open:%1").arg(d->isVisible());
            return d->result();
        });
        dialogs.ExpectMessage(told);
        QVERIFY(TPluginHost::Config("Vantrel", file, kSection, "MoveLinked"));
        QCOMPARE(seen, (QStringList{"open:1 pages:1", "open:0"}));
        TKvVantrelIniFile ini(file);
        QCOMPARE(ini.ReadStrings("S1", "QUERY"), QStringList{"SELECT 1"});
        QCOMPARE(ini.ReadStrings(kSection, "STEPS"), QStringList{"S1"});
    }

    // A query holding "✓" (not in code page 1251), then "Добавить" or a click on another step: the
    // refusal is told once and the editor stays on that step with its fields as typed; mended, OK
    // writes every step whole under its own name, the other step as it was.
    void stepEditorRefusedValueKeepsTheStep_data()
    {
        QTest::addColumn<bool>("add");
        QTest::newRow("Добавить") << true;
        QTest::newRow("another step") << false;
    }
    void stepEditorRefusedValueKeepsTheStep()
    {
        QFETCH(bool, add);
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"S1", "S2"});
            ini.WriteString("S1", "EXPORT_TABLE", "T1");
            ini.WriteString("S1", "MASTER_KEY_FIELD", "ID");
            ini.WriteStrings("S1", "QUERY", QStringList{"SELECT 1"});
            ini.WriteString("S2", "EXPORT_TABLE", "T2");
        }
        QStringList seen;
        TTestDialogService dialogs;
        dialogs.ExpectModal("OptionsForm", [&](QDialog* d) {
            d->show();
            auto* steps = KvChild<QTreeWidget>(d, "Steps");
            auto* query = KvChild<QTextEdit>(d, "Query");
            auto* table = KvChild<QLineEdit>(d, "ExportTable");
            steps->setCurrentItem(steps->topLevelItem(0));
            query->setPlainText(QStringLiteral("SELECT '✓'"));
            if (add) {
                QTest::mouseClick(KvChild<QWidget>(d, "AddStep"), Qt::LeftButton);
            } else {
                const QRect second = steps->visualItemRect(steps->topLevelItem(1));
                QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, second.center());
            }
            seen << QStringLiteral("%1 steps, on %2: %3, %4")
                        .arg(steps->topLevelItemCount())
                        .arg(steps->currentItem() ? steps->currentItem()->text(0) : QString())
                        .arg(table->text(), query->toPlainText());
            query->setPlainText(QStringLiteral("SELECT 2"));
            QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        dialogs.ExpectMessage(QStringLiteral("✓"));
        QVERIFY(TPluginHost::Config("Vantrel", file, kSection, "MoveLinked"));
        dialogs.VerifyAllUsed();
        QCOMPARE(seen, QStringList{QStringLiteral("2 steps, on S1: T1, SELECT '✓'")});
        TKvVantrelIniFile ini(file);
        QCOMPARE(ini.ReadStrings(kSection, "STEPS"), (QStringList{"S1", "S2"}));
        QCOMPARE(ini.ReadString("S1", "EXPORT_TABLE", ""), QStringLiteral("T1"));
        QCOMPARE(ini.ReadString("S1", "MASTER_KEY_FIELD", ""), QStringLiteral("ID"));
        QCOMPARE(ini.ReadStrings("S1", "QUERY"), QStringList{"SELECT 2"});
        QCOMPARE(ini.ReadString("S2", "EXPORT_TABLE", ""), QStringLiteral("T2"));
    }

    // The step editor through its keys: the name-value lists take rows (Down on the last row,
    // Insert before the current one) and lose them (Ctrl+Delete), with names unique regardless of
    // case; a separator field holding its character takes no other, even over a selection, until
    // Backspace; the query shows whole SQL words bold navy and nothing inside longer words.
    void stepEditorKeys()
    {
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"S1"});
            ini.WriteStrings("S1", "EXCHANGE_FIELDS", QStringList{"A=X"});
            ini.WriteStrings("S1", "REPLACED_SYMBOLS", QStringList{"&=Ampersand38", "<=less_than60"});
            ini.WriteString("S1", "DATE_SEPARATOR", "-");
        }
        auto type = [](QTableWidget* ATable, const QString& AText) {
            for (QLineEdit* editor : ATable->viewport()->findChildren<QLineEdit*>())
                if (editor->isVisible()) {
                    QTest::keyClicks(editor, AText);
                    QTest::keyClick(editor, Qt::Key_Return);
                    return true;
                }
            return false;
        };
        QStringList faults;
        QString separator;
        TTestDialogService dialogs;
        dialogs.ExpectModal("OptionsForm", [&](QDialog* d) {
            d->show();
            auto* fields = KvChild<TValueListEditor>(d, "ExchangeFields");
            KvChild<QTabWidget>(d, "Pages")->setCurrentIndex(0);
            fields->setCurrentCell(0, 1);
            QTest::keyClick(fields, Qt::Key_Down);
            if (!type(fields, "B"))
                faults << "no row added by Down";
            fields->setCurrentCell(1, 1);
            QTest::keyClick(fields, Qt::Key_F2);
            type(fields, "Y");
            fields->setCurrentCell(0, 0);
            QTest::keyClick(fields, Qt::Key_Insert);
            if (!type(fields, "a"))
                faults << "no row inserted";
            if (fields->DataRowCount() == 3 && fields->Keys(0) != QString())
                faults << "duplicate name kept: " + fields->Keys(0);
            fields->setCurrentCell(0, 0);
            QTest::keyClick(fields, Qt::Key_Delete, Qt::ControlModifier);
            auto* symbols = KvChild<TValueListEditor>(d, "ReplacedSymbols");
            symbols->setCurrentCell(1, 0);
            QTest::keyClick(symbols, Qt::Key_Delete, Qt::ControlModifier);

            auto* date = KvChild<QLineEdit>(d, "DateSeparator");
            date->selectAll();
            QTest::keyClick(date, Qt::Key_Slash);
            date->end(false);
            QTest::keyClick(date, Qt::Key_Period);
            separator = date->text();
            QTest::keyClick(date, Qt::Key_Backspace);
            QTest::keyClick(date, Qt::Key_Slash);
            separator += "|" + date->text();

            auto* query = KvChild<QTextEdit>(d, "Query");
            query->clear();
            QTest::keyClicks(query, "select1 FROM T_FROM");
            auto bold = [query](int APosition) {
                for (const QTextLayout::FormatRange& r : query->document()->firstBlock().layout()->formats())
                    if (r.start <= APosition && APosition < r.start + r.length)
                        return r.format.fontWeight() == QFont::Bold && r.format.foreground().color() == QColor(0, 0, 128);
                return false;
            };
            if (bold(0) || !bold(8) || bold(16))
                faults << QStringLiteral("highlight: %1 %2 %3").arg(bold(0)).arg(bold(8)).arg(bold(16));
            return int(mrOk);
        });
        dialogs.ExpectMessage("уже есть");
        QVERIFY(TPluginHost::Config("Vantrel", file, kSection, "MoveLinked"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(separator, QStringLiteral("-|/"));
        TKvVantrelIniFile ini(file);
        QCOMPARE(ini.ReadStrings("S1", "EXCHANGE_FIELDS"), (QStringList{"A=X", "B=Y"}));
        QCOMPARE(ini.ReadStrings("S1", "REPLACED_SYMBOLS"), QStringList{"&=Ampersand38"});
        QCOMPARE(ini.ReadString("S1", "DATE_SEPARATOR", ""), QStringLiteral("/"));
    }

    // The page "Настройки" of the step editor as its user sees it: every caption whole, fields wide
    // enough to read, the two test states bold olive "Неизвестно"; a record count takes digits only,
    // Backspace refused.
    void stepEditorSettingsPage()
    {
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"S1"});
            ini.WriteString("S1", "RECORDS_COUNT", "25");
        }
        QStringList faults;
        QString count;
        TTestDialogService dialogs;
        dialogs.ExpectModal("OptionsForm", [&](QDialog* d) {
            d->show();
            auto* pages = KvChild<QTabWidget>(d, "Pages");
            for (int i = 0; i < pages->count(); ++i)
                if (pages->tabText(i) == QStringLiteral("Настройки"))
                    pages->setCurrentIndex(i);
            QWidget* page = pages->currentWidget();
            QCoreApplication::processEvents();
            for (QLabel* label : page->findChildren<QLabel*>()) {
                label->ensurePolished();
                if (label->isVisible() && label->contentsRect().width() < label->fontMetrics().horizontalAdvance(label->text()))
                    faults << "cut: " + label->text();
            }
            for (QLineEdit* edit : page->findChildren<QLineEdit*>())
                if (edit->width() < 60)
                    faults << QStringLiteral("narrow: %1 %2").arg(edit->objectName()).arg(edit->width());
            for (QWidget* w : page->findChildren<QWidget*>())
                if (w->isVisible() && !page->rect().contains(QRect(w->mapTo(page, QPoint(0, 0)), w->size())))
                    faults << "outside: " + w->objectName();
            for (const char* name : {"ImportStatus", "ExportStatus"}) {
                auto* status = KvChild<QLabel>(page, name);
                if (status->text() != QStringLiteral("Неизвестно") || !status->font().bold()
                    || status->palette().color(QPalette::WindowText) != QColor(128, 128, 0))
                    faults << QStringLiteral("status: %1").arg(QLatin1String(name));
            }
            auto* records = KvChild<QLineEdit>(page, "RecordsCount");
            records->setFocus();
            records->setCursorPosition(records->text().size());
            QTest::keyClick(records, Qt::Key_Backspace);
            QTest::keyClick(records, Qt::Key_A);
            QTest::keyClick(records, Qt::Key_3);
            count = records->text();
            return int(mrOk);
        });
        QVERIFY(TPluginHost::Config("Vantrel", file, kSection, "MoveLinked"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(count, QStringLiteral("253"));
    }

    // Esc in the progress dialog ends a transfer that hangs; the step reports it and the main
    // window is enabled again. The step bar counts two per step.
    void escStopsAHangingTransfer()
    {
        TScriptServer source;
        source.Silent = true;
        const QString file = FFolders->Root() + "window.ini";
        {
            TKvVantrelIniFile ini(file);
            ini.WriteStrings(kSection, "STEPS", QStringList{"S1", "S2", "S3"});
            ini.WriteString("S1", "IMPORT_ADRRESS", source.Url());
            ini.WriteString("S1", "SERVER_DATABASE", "src");
            ini.WriteString("S1", "MASTER_KEY_FIELD", "CUST");
            ini.WriteStrings("S1", "QUERY", QStringList{"SELECT 1"});
        }
        TClientDataSet window;
        window.FieldDefs().Add("CUST", ftInteger);
        window.CreateDataSet();
        window.AppendRecord({7});
        // The procedure runs for a data window in the right lower part of the main window.
        QWidget mainWindow;
        mainWindow.setGeometry(0, 0, 1000, 700);
        auto* area = new QMdiArea(&mainWindow);
        area->setGeometry(mainWindow.rect());
        auto* data = new QWidget;
        QMdiSubWindow* frame = area->addSubWindow(data);
        frame->setGeometry(550, 400, 400, 260);
        QWidget& dataWindow = *data;
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        int stepMax = -1;
        int stepValue = -1;
        QString status;
        bool mainDisabled = false;
        bool animated = false;
        QPoint centre;
        Qt::WindowFlags flags;
        QTimer::singleShot(300, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("FormProgress") && top->isVisible()) {
                    auto* bar = KvChild<QProgressBar>(top, "StepBar");
                    stepMax = bar->maximum();
                    stepValue = bar->value();
                    status = KvChild<QLabel>(top, "Status")->text();
                    mainDisabled = !mainWindow.isEnabled();
                    auto* animation = top->findChild<TKvCopyAnimation*>(QStringLiteral("Animate1"));
                    animated = animation && animation->isVisible() && animation->Active()
                               && animation->geometry().bottom() < KvChild<QLabel>(top, "Status")->geometry().top();
                    centre = top->geometry().center();
                    flags = top->windowFlags();
                    QTest::keyClick(top, Qt::Key_Escape);
                }
        });
        const QStringList errors = TPluginHost::Run("Vantrel", "MoveLinked", &dataWindow, &window, file, kSection);
        // Centred on the data window, without border icons.
        const QPoint owner = dataWindow.mapToGlobal(dataWindow.rect().center());
        QVERIFY2((centre - owner).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2 for %3,%4 (steps %5; %6)").arg(centre.x()).arg(centre.y()).arg(owner.x()).arg(owner.y())
                                .arg(stepMax).arg(errors.join(QLatin1Char('|')))));
        QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(stepMax, 6);
        QCOMPARE(stepValue, 1);
        QCOMPARE(status, QStringLiteral("Ожидание ответа с сервера (Esc - стоп)..."));
        QVERIFY(mainDisabled);
        QVERIFY(animated);
        QVERIFY(mainWindow.isEnabled());
        // The stopped transfer brought no XML: said as data that did not come, with its causes.
        QCOMPARE(errors.value(0), QStringLiteral("Ошибка импорта данных."));
        QCOMPARE(errors.value(1), QStringLiteral("Ошибка при получении данных.\r\rВозможные причины ошибки:\r"
                                                 "1. Неверно указан адрес соединения.\r"
                                                 "2. Неверно указано имя скрипта в адресе соединения.\r"
                                                 "3. Произошла критическая ошибка на сервере."));
    }

    void connectionCheck()
    {
        TScriptServer server;
        server.Answer = [](const QString& body) { return body == "xml_data=check" ? QByteArray("OK!") : QByteArray("no"); };
        QVERIFY(TKvPHPMove::CheckAdapter(server.Url()));
        server.Answer = [](const QString&) { return QByteArray("Not found"); };
        QVERIFY(!TKvPHPMove::CheckAdapter(server.Url()));
        QVERIFY(!TKvPHPMove::CheckAdapter("http://127.0.0.1:1/"));
    }
};

QTEST_MAIN(TestVantrel)
#include "tst_vantrel.moc"
