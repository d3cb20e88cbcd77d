// Words, switches, tags, layouts, paths, comparison by sign.
#include "foundation/KvUtils.h"
#include "framework/core/Published.h"
#include "framework/db/bde/Session.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TPublishedTarget : public QObject {
    Q_OBJECT
public:
    QObject* LastSender = nullptr;
    void RunOk(QObject* Sender) { LastSender = Sender; }
    void RunFails(QObject*) { throw EKvException(QStringLiteral("нет данных")); }
    void RunAborts(QObject*) { Abort(); }
};
KV_PUBLISH(TPublishedTarget, RunOk);
KV_PUBLISH(TPublishedTarget, RunFails);
KV_PUBLISH(TPublishedTarget, RunAborts);

class TstKvUtils : public QObject {
    Q_OBJECT

private slots:
    void cutWord()
    {
        QString s = QStringLiteral("first; second ");
        QCOMPARE(KvCutWord(s, QLatin1Char(';')), QStringLiteral("first"));
        QCOMPARE(s, QStringLiteral(" second "));
        QCOMPARE(KvCutWord(s, QLatin1Char(';')), QStringLiteral("second"));
        QCOMPARE(s, QString());
        QCOMPARE(KvCutWord(s, QLatin1Char(';')), QString());

        QString t = QStringLiteral("a<>b");
        QCOMPARE(KvCutWord(t, QStringLiteral("<>")), QStringLiteral("a"));
        QCOMPARE(t, QStringLiteral(">b")); // only the first character of the border goes
    }

    void findWordReadsButtonString()
    {
        const QString button = QStringLiteral("Найти | Inner.Find |F3| switch");
        int pos = 1;
        QStringList fields;
        for (int i = 0; i < 5; ++i)
            fields << KvFindWord(button, QLatin1Char('|'), pos);
        QCOMPARE(fields, QStringList({QStringLiteral("Найти"), QStringLiteral("Inner.Find"), QStringLiteral("F3"),
                                      QStringLiteral("switch"), QString()}));
        QCOMPARE(pos, int(button.size()) + 1);
        // Empty fields between borders and a trailing border.
        const QString audit = QStringLiteral("a\t\tc\t");
        pos = 0;
        QCOMPARE(KvFindWord(audit, QLatin1Char('\t'), pos), QStringLiteral("a"));
        QCOMPARE(KvFindWord(audit, QLatin1Char('\t'), pos), QString());
        QCOMPARE(KvFindWord(audit, QLatin1Char('\t'), pos), QStringLiteral("c"));
        QCOMPARE(KvFindWord(audit, QLatin1Char('\t'), pos), QString());
    }

    void changeAndPos_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("oldWord");
        QTest::addColumn<QString>("newWord");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first, case") << "one" << "aXbxcX" << "X" << "-" << "a-bxcX";
        QTest::newRow("first, case, absent") << "one" << "abc" << "B" << "-" << "abc";
        QTest::newRow("first, no case") << "oneN" << "abXbx" << "x" << "-" << "ab-bx";
        QTest::newRow("first, no case, cyrillic") << "oneN" << "Имя=имя" << "ИМЯ" << "N" << "N=имя";
        QTest::newRow("all, case") << "all" << "a b a" << "a" << "[x]" << "[x] b [x]";
        QTest::newRow("all, empty old") << "all" << "abc" << "" << "x" << "abc";
    }
    void changeAndPos()
    {
        QFETCH(QString, routine);
        QFETCH(QString, source);
        QFETCH(QString, oldWord);
        QFETCH(QString, newWord);
        QFETCH(QString, expected);
        QString r = routine == QLatin1String("one")    ? KvChangeWord(source, oldWord, newWord)
                    : routine == QLatin1String("oneN") ? KvChangeWordN(source, oldWord, newWord)
                                                       : KvChangeWords(source, oldWord, newWord);
        QCOMPARE(r, expected);
    }

    void positions()
    {
        QCOMPARE(KvPosN(QStringLiteral("bc"), QStringLiteral("ABCD")), 2);
        QCOMPARE(KvPosN(QStringLiteral("я"), QStringLiteral("ЮЯ")), 2);
        QCOMPARE(KvPosN(QStringLiteral("x"), QStringLiteral("abc")), 0);
        QCOMPARE(PosEx(QStringLiteral("a"), QStringLiteral("abca"), 0), 1);
        QCOMPARE(PosEx(QStringLiteral("a"), QStringLiteral("abca"), 1), 1);
        QCOMPARE(PosEx(QStringLiteral("a"), QStringLiteral("abca"), 2), 4);
        QCOMPARE(PosEx(QStringLiteral("a"), QStringLiteral("abca"), 5), 0);
        QCOMPARE(PosEx(QStringLiteral("ca"), QStringLiteral("abca"), 4), 0);
        QCOMPARE(PosEx(QString(), QStringLiteral("abca"), 1), 0);
    }

    void smallTextRoutines()
    {
        QCOMPARE(KvNoBracket(QStringLiteral("[a]]b[")), QStringLiteral("a]b["));
        QCOMPARE(KvDropQuotes(QStringLiteral("  'abc' ")), QStringLiteral("abc"));
        QCOMPARE(KvDropQuotes(QStringLiteral("\"x y\"")), QStringLiteral("x y"));
        QCOMPARE(KvDropQuotes(QStringLiteral(" 'abc ")), QStringLiteral(" 'abc "));
        QCOMPARE(KvDropQuotes(QStringLiteral("'abc\"")), QStringLiteral("'abc\""));
        QCOMPARE(KvDropQuotes(QStringLiteral("'")), QStringLiteral("'"));
        QCOMPARE(KvDropQuotes(QStringLiteral("''")), QString());
        QVERIFY(KvIsAlpha(QLatin1Char('z')) && KvIsAlpha(QLatin1Char('7')) && KvIsAlpha(QChar(0x0416)));
        QVERIFY(!KvIsAlpha(QChar(0x0451)) && !KvIsAlpha(QChar(0x0401)) && !KvIsAlpha(QLatin1Char('_')));
        QCOMPARE(KvInteger(QStringLiteral("$1F"), 0), 31);
        QCOMPARE(KvInteger(QStringLiteral("12x"), -1), -1);
        QCOMPARE(KvFormatFloatToString(1234567.891, 2), QStringLiteral("   1\u00A0234\u00A0567,89"));
        QCOMPARE(KvFormatFloatToString(-5, 0), QStringLiteral("             -5"));
        QCOMPARE(DaysPerMonth(1900, 2), 28);
        QCOMPARE(DaysPerMonth(2000, 2), 29);
        QCOMPARE(DaysPerMonth(2023, 4), 30);
        QCOMPARE(ExtractYear(45366.5), 2024); // 15.03.2024
        QCOMPARE(KvUpperCase(QStringLiteral("abcабвё")), QStringLiteral("ABCАБВё"));
    }

    // Money text: digits grouped by a no-break space, a comma before the decimals, padded to 15.
    void formatFloat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped") << 1234567.891 << 2 << QStringLiteral("   1\u00A0234\u00A0567,89");
        QTest::newRow("negative whole") << -5.0 << 0 << QStringLiteral("             -5");
        QTest::newRow("rounds up a group") << 999999.996 << 2 << QStringLiteral("   1\u00A0000\u00A0000,00");
        QTest::newRow("negative zero after rounding") << -0.004 << 2 << QStringLiteral("           0,00");
        QTest::newRow("small negative") << -0.5 << 1 << QStringLiteral("           -0,5");
        QTest::newRow("three digits") << 125.0 << 2 << QStringLiteral("         125,00");
        QTest::newRow("longer than the pad") << 1e15 << 2
                                             << QStringLiteral("1\u00A0000\u00A0000\u00A0000\u00A0000\u00A0000,00");
        QTest::newRow("decimals bounded") << 1.5 << -3 << QStringLiteral("              2");
    }
    void formatFloat()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(KvFormatFloatToString(value, decimals), text);
    }

    void fieldTypes()
    {
        QCOMPARE(StrToFieldType(QStringLiteral("ftString")), ftString);
        QCOMPARE(StrToFieldType(QStringLiteral("ftFMTBcd")), ftFMTBcd);
        QCOMPARE(StrToFieldType(QStringLiteral("ftLargeint")), ftLargeint);
        QCOMPARE(StrToFieldType(QStringLiteral("FTSTRING")), ftUnknown);
        QCOMPARE(StrToFieldType(QStringLiteral("ftNothing")), ftUnknown);
    }

    void runNotifyEvent()
    {
        TPublishedTarget target;
        KvRunNotifyEvent(&target, QStringLiteral("runok"), this);
        QCOMPARE(target.LastSender, this);
        KvRunNotifyEvent(nullptr, QStringLiteral("RunOk"), this);
        KV_EXPECT_THROW(KvRunNotifyEvent(&target, QStringLiteral("RunNone"), this), EKvException,
                        QStringLiteral("Метод не найден.\rНазвание метода: TPublishedTarget.RunNone\rВозможно, метод определен неверно."));
        KV_EXPECT_THROW(KvRunNotifyEvent(&target, QStringLiteral("RunFails"), this), EKvException,
                        QStringLiteral("Ошибка при запуске метода.\rНазвание метода: TPublishedTarget.RunFails\rнет данных"));
        KV_EXPECT_THROW(KvRunNotifyEvent(&target, QStringLiteral("RunAborts"), this), EAbort, QString());
    }

    void switches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sw");
        QTest::addColumn<bool>("on");
        QTest::newRow("plain") << "KEY POSITION" << "KEY" << true;
        QTest::newRow("no case") << "key" << " KEY " << true;
        QTest::newRow("inside longer word") << "KEYFIELD" << "KEY" << true;
        QTest::newRow("absent") << "POSITION" << "KEY" << false;
        QTest::newRow("empty switch") << "KEY" << "  " << false;
        QTest::newRow("cyrillic") << "поле СУММА" << "сумма" << true;
    }
    void switches()
    {
        QFETCH(QString, text);
        QFETCH(QString, sw);
        QFETCH(bool, on);
        QCOMPARE(KvSwitchOn(text, sw), on);
    }

    void switchParams_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sw");
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dash piece 0") << "KEY ROUND-2-3; CUBE_SUM" << "ROUND" << 0 << "-" << "";
        QTest::newRow("dash piece 1") << "KEY ROUND-2-3; CUBE_SUM" << "ROUND" << 1 << "-" << "2";
        QTest::newRow("dash piece 2") << "KEY ROUND-2-3; CUBE_SUM" << "ROUND" << 2 << "-" << "3";
        QTest::newRow("dash piece 3") << "KEY ROUND-2-3; CUBE_SUM" << "ROUND" << 3 << "-" << "";
        QTest::newRow("value to end") << "LOOKUP=CLIENTS,ID,NAME" << "LOOKUP=" << 1 << "," << "ID";
        QTest::newRow("lower case text") << "lookup=Clients,Id" << "LOOKUP=" << 0 << "," << "Clients";
        QTest::newRow("leading blanks") << "   WIDTH=20;" << "WIDTH=" << 0 << "," << "20";
        QTest::newRow("switch off") << "KEY" << "WIDTH=" << 0 << "," << "";
        QTest::newRow("negative piece cuts nothing") << "KEY ROUND2-3" << "ROUND" << -1 << "-" << "";
    }
    void switchParams()
    {
        QFETCH(QString, text);
        QFETCH(QString, sw);
        QFETCH(int, no);
        QFETCH(QString, sep);
        QFETCH(QString, expected);
        QCOMPARE(KvSwitchParam(text, sw, no, sep), expected);
    }

    void switchBlocks()
    {
        const QString text = QStringLiteral("KEY RELATED A.ID=B.ID; RELATED C.X=D.Y");
        QCOMPARE(KvSwitchBlockByIndex(text, QStringLiteral("related"), 0, QStringLiteral(";")), QStringLiteral(" A.ID=B.ID"));
        QCOMPARE(KvSwitchBlockByIndex(text, QStringLiteral("RELATED"), 1, QStringLiteral(";")), QStringLiteral(" C.X=D.Y"));
        QCOMPARE(KvSwitchBlockByIndex(text, QStringLiteral("RELATED"), 2, QStringLiteral(";")), QString());
        // Only capitals in the text match.
        QCOMPARE(KvSwitchBlockByIndex(QStringLiteral("related x"), QStringLiteral("RELATED"), 0, QStringLiteral(";")), QString());
    }

    void tags()
    {
        const QString params = QStringLiteral("_show_modal_|ID|15|_show_modal_ rest");
        QCOMPARE(KvGetStringByTags(params, QStringLiteral("_show_modal_|"), QStringLiteral("|_show_modal_")),
                 QStringLiteral("ID|15"));
        QCOMPARE(KvGetStringByTags(QStringLiteral("x <a> y"), QStringLiteral("<b>"), QStringLiteral("</b>")), QString());
        QCOMPARE(KvGetStringByTags(QStringLiteral("</b> <b> x"), QStringLiteral("<b>"), QStringLiteral("</b>")), QString());

        const QString sql = QStringLiteral("SELECT * FROM T WHERE 1=1 /* INSERT USERFILTER BEGIN */ AND A=1 "
                                           "/* INSERT USERFILTER END */ ORDER BY NAME");
        const QString from = QStringLiteral("/* INSERT USERFILTER BEGIN */"), to = QStringLiteral("/* INSERT USERFILTER END */");
        QCOMPARE(KvReplaceStringByTags(sql, QStringLiteral("AND B=2"), from, to),
                 QStringLiteral("SELECT * FROM T WHERE 1=1 /* INSERT USERFILTER BEGIN */ AND B=2 "
                                "/* INSERT USERFILTER END */ ORDER BY NAME"));
        QCOMPARE(KvReplaceStringByTags(sql, QString(), from, to),
                 QStringLiteral("SELECT * FROM T WHERE 1=1 /* INSERT USERFILTER BEGIN */ "
                                "/* INSERT USERFILTER END */ ORDER BY NAME"));
        KV_EXPECT_THROW(KvReplaceStringByTags(QStringLiteral("SELECT 1"), QStringLiteral("x"), from, to), EKvException,
                        QStringLiteral("Не найдены теги для вставки /* INSERT USERFILTER BEGIN */ /* INSERT USERFILTER END */"));
        KV_EXPECT_THROW(KvReplaceStringByTags(to + QLatin1Char(' ') + from, QStringLiteral("x"), from, to), EKvException,
                        QStringLiteral("Не найдены теги"));
    }

    void latinAndTransliteration()
    {
        QCOMPARE(KvStrToLatin(QStringLiteral("ПАРОЛЬ")), QStringLiteral("GFHJKM"));
        QCOMPARE(KvStrToLatin(QStringLiteral("Ю.Ж,Э")), QStringLiteral("//;,'"));
        QCOMPARE(KvStrToLatin(QStringLiteral("ЁёabcЙ")), QStringLiteral("ЁёabcQ"));
        QCOMPARE(KvTransLiterate(QStringLiteral("Щука щи Жук"), tltLatinic), QStringLiteral("SHHuka shhi ZHuk"));
        QCOMPARE(KvTransLiterate(QStringLiteral("ъЬ"), tltLatinic), QStringLiteral("'\""));
        QCOMPARE(KvTransLiterate(QStringLiteral("zh Moskva"), tltCyrillic), QStringLiteral("зх Москва"));
        QCOMPARE(KvTransLiterate(QStringLiteral("\"j'"), tltCyrillic), QStringLiteral("ьйъ"));
        KvTurnLanguage(laEng);
        QCOMPARE(KvGetLanguage(), laEng);
        KvTurnLanguage(laRus);
        QCOMPARE(KvGetLanguage(), laRus);
    }

    void paths()
    {
        QString s = QStringLiteral("  C:\\Data ");
        KvAddSlash(s);
        QCOMPARE(s, QStringLiteral("C:\\Data\\"));
        QString e;
        KvAddSlash(e);
        QCOMPARE(e, QStringLiteral("\\"));
        QCOMPARE(KvAddPathSlash(QStringLiteral("C:\\Data\\")), QStringLiteral("C:\\Data\\"));
        QCOMPARE(KvAddPathSlash(QStringLiteral("/srv/data/")), QStringLiteral("/srv/data/"));
        QCOMPARE(KvAddPathSlash(QStringLiteral("/srv/data")), QStringLiteral("/srv/data/"));
        QCOMPARE(KvAddPathSlash(QStringLiteral("C:\\Data")), QStringLiteral("C:\\Data\\"));
        QCOMPARE(KvAddHttpSlash(QStringLiteral("http://h/x")), QStringLiteral("http://h/x/"));
        QCOMPARE(KvAddHttpSlash(QStringLiteral("http://h/")), QStringLiteral("http://h/"));
        QCOMPARE(KvReplacePath(QStringLiteral("C:\\A\\win.ini"), QStringLiteral("D:\\B\\")), QStringLiteral("D:\\B\\win.ini"));
        QCOMPARE(KvReplacePath(QStringLiteral("/a/b/win.ini"), QStringLiteral("/c/")), QStringLiteral("/c/win.ini"));
        QCOMPARE(KvExtractHostByPath(QStringLiteral("\\\\server\\share\\dir")), QStringLiteral("server"));
        QCOMPARE(KvExtractHostByPath(QStringLiteral("C:\\dir")), QString());
        QCOMPARE(KvExtractHostByPath(QStringLiteral("/srv/dir")), QString());
    }

    void fileParams_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("params");
        QTest::newRow("quoted") << "\"C:\\Program Files\\x.exe\" /a /b" << "C:\\Program Files\\x.exe" << " /a /b";
        QTest::newRow("apostrophes") << "'my prog' -v" << "my prog" << " -v";
        QTest::newRow("plain") << "notepad.exe file.txt" << "notepad.exe" << "file.txt";
        QTest::newRow("no params") << "calc" << "calc" << "";
        QTest::newRow("unclosed quote") << "\"a b" << "a b" << "";
    }
    void fileParams()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, params);
        QCOMPARE(KvExtractFileParam(command, fpWhole), command);
        QCOMPARE(KvExtractFileParam(command, fpFile), file);
        QCOMPARE(KvExtractFileParam(command, fpParams), params);
    }

    void filesInFolders()
    {
        QTemporaryDir dir;
        for (const char* n : {"a.ini", "B.INI", "c.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QDir(dir.path()).mkdir(QStringLiteral("sub.ini"));
        QStringList names;
        QVERIFY(KvFindFiles(dir.path() + QStringLiteral("/*.ini"), names));
        QCOMPARE(names, QStringList({QStringLiteral("a.ini"), QStringLiteral("B.INI"), QStringLiteral("sub.ini")}));
        QVERIFY(!KvFindFiles(dir.path() + QStringLiteral("/*.none"), names));
        QCOMPARE(KvFileCount(dir.path() + QStringLiteral("/*.ini"), 0), 2);
        QCOMPARE(KvFileCount(dir.path() + QStringLiteral("/*.ini"), 16), 3);
        QStringList failed;
        QVERIFY(KvDeleteFiles(dir.path() + QStringLiteral("/"), QStringLiteral("*.INI"), &failed));
        QVERIFY(failed.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList(QStringLiteral("c.txt")));
        QVERIFY(QDir(dir.path()).exists(QStringLiteral("sub.ini")));
    }

    // A file that cannot be deleted is named in a message box and makes the answer false; the
    // others are still deleted.
    void deleteFilesReportsWhatStays()
    {
        QTemporaryDir dir;
        const QString sub = dir.path() + QStringLiteral("/sub/");
        QVERIFY(QDir().mkpath(sub));
        for (const char* n : {"a.report", "b.report"}) {
            QFile f(sub + QString::fromLatin1(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Root deletes from a read-only folder; an immutable file holds even for root.
        const bool root = ::geteuid() == 0;
        const QString kept = sub + QStringLiteral("a.report");
        if (root) {
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), kept}) != 0)
                QSKIP("no way to keep a file from root here");
        } else {
            QVERIFY(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Не могу удалить файл ") + kept);
        if (!root)
            dialogs.ExpectMessage(QStringLiteral("Не могу удалить файл ") + sub + QStringLiteral("b.report"));
        QStringList failed;
        const bool ok = KvDeleteFiles(dir.path() + QStringLiteral("/"), QStringLiteral("sub/*.report"), &failed);
        if (root)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), kept});
        else
            QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!ok);
        dialogs.VerifyAllUsed();
        QVERIFY(failed.contains(kept));
        QCOMPARE(QFile::exists(sub + QStringLiteral("b.report")), !root);
    }

    // The parameter lines of a workstation alias that begin with the name change; a name the
    // alias lacks is not added, and nothing changes then.
    void changeAliasParam()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bde.ini"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[FB]\r\nTYPE=INTRBASE\r\nSERVER NAME=old:/db/a.fdb\r\nUSER NAME=SYSDBA\r\n"
                    "[LITE]\r\nTYPE=STANDARD\r\nPATH=/tmp/x.sqlite\r\n");
        }
        qputenv("KV_BDE_CONFIG", file.toUtf8());
        Session().Reload();
        QVERIFY(KvBDEExists());
        QVERIFY(KvChangeAliasParam(QStringLiteral("FB"), QStringLiteral("SERVER NAME"), QStringLiteral("srv01:/db/a.fdb")));
        QCOMPARE(Session().GetAliasParams(QStringLiteral("FB")),
                 (QStringList{QStringLiteral("SERVER NAME=srv01:/db/a.fdb"), QStringLiteral("USER NAME=SYSDBA")}));
        QVERIFY(!KvChangeAliasParam(QStringLiteral("LITE"), QStringLiteral("SERVER NAME"), QStringLiteral("srv02")));
        QCOMPARE(Session().GetAliasParams(QStringLiteral("LITE")), QStringList{QStringLiteral("PATH=/tmp/x.sqlite")});
        // "SERVER" is no line of its own: a line begins with the name followed by "=".
        QVERIFY(!KvChangeAliasParam(QStringLiteral("FB"), QStringLiteral("SERVER"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(std::exception, KvChangeAliasParam(QStringLiteral("NOPE"), QStringLiteral("PATH"), QString()));
        qunsetenv("KV_BDE_CONFIG");
        Session().Reload();
    }

    void specialFolders()
    {
        QTemporaryDir dir;
        qputenv("KV_TEMP", dir.path().toUtf8());
        qputenv("KV_USER_APPDATA", (dir.path() + QStringLiteral("/user")).toUtf8());
        QCOMPARE(KvGetTempDir(), dir.path() + QLatin1Char('/'));
        QCOMPARE(KvGetWindowsPath(0x1A), dir.path() + QStringLiteral("/user/"));
        QCOMPARE(KvGetApplicationData(), dir.path() + QStringLiteral("/user/"));
        QVERIFY(QDir(dir.path() + QStringLiteral("/user")).exists());
        QCOMPARE(KvGetCommonApplicationData(), dir.path() + QStringLiteral("/user/"));
        QCOMPARE(KvGetWindowsPath(0x25), QString());
        qunsetenv("KV_TEMP");
        qunsetenv("KV_USER_APPDATA");
        qputenv("KV_HOSTNAME", "ws-buh-01");
        QCOMPARE(KvComputerName(), QStringLiteral("ws-buh-01"));
        qunsetenv("KV_HOSTNAME");
        QVERIFY(KvAPIFreeSpace(dir.path()) > 0);
    }

    void compareParts_data()
    {
        QTest::addColumn<QVariant>("one");
        QTest::addColumn<QVariant>("two");
        QTest::addColumn<int>("sign");
        QTest::addColumn<bool>("expected");
        QTest::newRow("equal numbers") << QVariant(5) << QVariant(5.0) << int(snEqual) << true;
        QTest::newRow("number vs text") << QVariant(10) << QVariant(QStringLiteral("9")) << int(snGreater) << true;
        QTest::newRow("number vs comma text") << QVariant(1.5) << QVariant(QStringLiteral("1,5")) << int(snGreaterEqual) << true;
        QTest::newRow("greater-equal equal") << QVariant(3) << QVariant(3) << int(snGreaterEqual) << true;
        QTest::newRow("less-equal") << QVariant(4) << QVariant(3) << int(snLessEqual) << false;
        QTest::newRow("not equal texts") << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("A")) << int(snNotEqual) << true;
        QTest::newRow("texts less") << QVariant(QStringLiteral("Анна")) << QVariant(QStringLiteral("Борис")) << int(snLess) << true;
        QTest::newRow("bad number") << QVariant(1) << QVariant(QStringLiteral("x")) << int(snEqual) << false;
        QTest::newRow("date vs text") << QVariant(QDate(2024, 3, 15)) << QVariant(QStringLiteral("01.03.2024")) << int(snGreater) << true;
        QTest::newRow("date vs bad text") << QVariant(QDate(2024, 3, 15)) << QVariant(QStringLiteral("later")) << int(snGreater) << false;
        QTest::newRow("inside") << QVariant(QStringLiteral("abcd")) << QVariant(QStringLiteral("bc")) << int(snInside) << true;
        QTest::newRow("inside with case") << QVariant(QStringLiteral("abcd")) << QVariant(QStringLiteral("BC")) << int(snInside) << false;
        QTest::newRow("inside left") << QVariant(QStringLiteral("abcd")) << QVariant(QStringLiteral("ab")) << int(snInsideLeft) << true;
        QTest::newRow("inside left no") << QVariant(QStringLiteral("abcd")) << QVariant(QStringLiteral("bc")) << int(snInsideLeft) << false;
        QTest::newRow("inside right") << QVariant(QStringLiteral("abcd")) << QVariant(QStringLiteral("cd")) << int(snInsideRight) << true;
        QTest::newRow("inside right, also occurring earlier") << QVariant(QStringLiteral("abab")) << QVariant(QStringLiteral("ab")) << int(snInsideRight) << true;
        QTest::newRow("inside right, only earlier") << QVariant(QStringLiteral("abx")) << QVariant(QStringLiteral("ab")) << int(snInsideRight) << false;
        QTest::newRow("inside right longer") << QVariant(QStringLiteral("ab")) << QVariant(QStringLiteral("xab")) << int(snInsideRight) << false;
        QTest::newRow("number inside") << QVariant(12345) << QVariant(34) << int(snInside) << true;
        QTest::newRow("null equal null") << QVariant() << QVariant() << int(snEqual) << true;
        QTest::newRow("null greater") << QVariant() << QVariant(1) << int(snGreater) << false;
    }
    void compareParts()
    {
        QFETCH(QVariant, one);
        QFETCH(QVariant, two);
        QFETCH(int, sign);
        QFETCH(bool, expected);
        QCOMPARE(CompareParts(one, two, static_cast<TSign>(sign)), expected);
    }

    // A picture saved over a file: replaced whole with the new picture, and a file the user made
    // read-only is not replaced (the reason in the error, the file as it was).
    void savedPictureReplacesOnlyWritableFiles()
    {
        QTemporaryDir dir;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString open = dir.filePath(QStringLiteral("open.bmp"));
        const QString locked = dir.filePath(QStringLiteral("locked.bmp"));
        for (const QString& p : {open, locked}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner));
        KvSavePixToFile(open, image, 0);
        QCOMPARE(QImage(open).pixel(0, 0), qRgb(255, 0, 0));
        QString error;
        try {
            KvSavePixToFile(locked, image, 0);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY2(error.contains(locked) && error.contains(QStringLiteral("только для чтения")), qPrintable(error));
        QFile f(locked);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"locked.bmp", "open.bmp"}));
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QTEST_GUILESS_MAIN(TstKvUtils)
#include "tst_kvutils.moc"
