// The quoted settings file, the language file and the dormant localization manager.
#include "foundation/TsConst.h"
#include "foundation/TsIniFile.h"
#include "framework/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TstTsIniFile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;

private slots:
    void quotedValues()
    {
        TTsIniFile ini(FDir.filePath(QStringLiteral("q.ini")));
        const QChar q = QLatin1Char('\'');
        ini.TKvIniFile::WriteString(QStringLiteral("S"), QStringLiteral("Two"), QStringLiteral("''"));
        ini.TKvIniFile::WriteString(QStringLiteral("S"), QStringLiteral("Three"), QStringLiteral("'a'"));
        ini.TKvIniFile::WriteString(QStringLiteral("S"), QStringLiteral("Half"), QStringLiteral("'abc"));
        QCOMPARE(ini.ReadStringQuote(QStringLiteral("S"), QStringLiteral("Two"), QString(), q), QStringLiteral("''"));
        QCOMPARE(ini.ReadStringQuote(QStringLiteral("S"), QStringLiteral("Three"), QString(), q), QStringLiteral("a"));
        QCOMPARE(ini.ReadStringQuote(QStringLiteral("S"), QStringLiteral("Half"), QString(), q), QStringLiteral("'abc"));
        ini.WriteStringQuote(QStringLiteral("S"), QStringLiteral("W"), q, QStringLiteral(" с пробелом "));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("W"), QString()), QStringLiteral("' с пробелом '"));
        QCOMPARE(ini.ReadStringQuote(QStringLiteral("S"), QStringLiteral("W"), QString(), q), QStringLiteral(" с пробелом "));
    }

    void defaultsAreNotWritten()
    {
        TTsIniFile ini(FDir.filePath(QStringLiteral("d.ini")));
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("I"), 5);
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("I"), 0);
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("I"), -1), 5);
        ini.WriteBool(QStringLiteral("S"), QStringLiteral("B"), false);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("T"), QString());
        ini.WriteFloat(QStringLiteral("S"), QStringLiteral("F"), 0);
        QCOMPARE(ini.ReadSection(QStringLiteral("S")), QStringList(QStringLiteral("I")));
        ini.CheckDefault = false;
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("I"), 0);
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("I"), -1), 0);
    }

    void floatsUseAPoint()
    {
        TTsIniFile ini(FDir.filePath(QStringLiteral("f.ini")));
        ini.WriteFloat(QStringLiteral("S"), QStringLiteral("F"), 1.5);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("F"), QString()), QStringLiteral("1.5"));
        QCOMPARE(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("F"), 0), 1.5);
        ini.TKvIniFile::WriteString(QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("1,5"));
        QCOMPARE(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("C"), 9.0), 9.0);
    }

    void messagesAndLists()
    {
        TTsIniFile ini(FDir.filePath(QStringLiteral("m.ini")));
        ini.WriteMessage(QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("одна строка"));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("M"), QString()), QStringLiteral("'одна строка'"));
        QCOMPARE(ini.ReadMessage(QStringLiteral("S"), QStringLiteral("M"), QString()), QStringLiteral("одна строка"));
        ini.WriteMessage(QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("первая\r\nвторая"));
        QVERIFY(!ini.ValueExists(QStringLiteral("S"), QStringLiteral("M")));
        QCOMPARE(ini.ReadMessage(QStringLiteral("S"), QStringLiteral("M"), QString()), QStringLiteral("первая\r\nвторая\r\n"));
        ini.WriteMessage(QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("снова одна"));
        QVERIFY(!ini.ValueExists(QStringLiteral("S"), QStringLiteral("M_Lines")));
        QVERIFY(!ini.ValueExists(QStringLiteral("S"), QStringLiteral("M_Line_1")));
        QCOMPARE(ini.ReadMessage(QStringLiteral("S"), QStringLiteral("None"), QStringLiteral("def")), QStringLiteral("def"));

        // Empty lines are skipped but keep the other lines' indices.
        ini.WriteStrings(QStringLiteral("L"), QStringLiteral("K"), {QStringLiteral("a"), QString(), QStringLiteral("c")},
                         QStringLiteral("Count"), QStringLiteral("Item"));
        QCOMPARE(ini.ReadSection(QStringLiteral("L")),
                 QStringList({QStringLiteral("KCount"), QStringLiteral("KItem0"), QStringLiteral("KItem2")}));
        QStringList back;
        ini.ReadStrings(QStringLiteral("L"), QStringLiteral("K"), back, QStringLiteral("Count"), QStringLiteral("Item"));
        QCOMPARE(back, QStringList({QStringLiteral("a"), QString(), QStringLiteral("c")}));
        ini.WriteStrings(QStringLiteral("L"), QStringLiteral("K"), {}, QStringLiteral("Count"), QStringLiteral("Item"));
        QVERIFY(ini.ReadSection(QStringLiteral("L")).isEmpty());
    }

    void flushRefreshAndRecreate()
    {
        const QString path = FDir.filePath(QStringLiteral("ru.lng"));
        {
            TTsIniFile ini(path);
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
            ini.FlushFile();
            QCOMPARE(ReadBytes(path), QByteArray("[S]\r\nK=v\r\n\r\n"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write("X=1\r\n");
            f.close();
            ini.Refresh();
            QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("X"), 0), 1);
            ini.ReCreate();
        }
        QCOMPARE(ReadBytes(FDir.filePath(QStringLiteral("ru.~lng"))), QByteArray("[S]\r\nK=v\r\nX=1\r\n\r\n"));
        QCOMPARE(ReadBytes(path), QByteArray());

        TTsIniFile bad(FDir.filePath(QStringLiteral("ru.lng/inside.ini")));
        bad.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        KV_EXPECT_THROW(bad.FlushFile(), EKvException, QStringLiteral("Возникла ошибка при записи в файл:\r"));
        QVERIFY(!bad.CanModify);
        bad.FlushFile(); // nothing more
    }

    void langFileReadsCommonFirstAndWritesMissingTexts()
    {
        const QString path = FDir.filePath(QStringLiteral("en.lng"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Common]\r\nbtnOk.Caption='OK'\r\n[Ts_Const]\r\nbtnOk.Caption='Ok here'\r\nbtnNo.Caption='No'\r\n");
        f.close();
        TTsLangFile lang(path);
        QCOMPARE(lang.ReadMessage(QStringLiteral("Ts_Const"), QStringLiteral("btnOk.Caption"), QStringLiteral("Ок")), QStringLiteral("OK"));
        QCOMPARE(lang.ReadMessage(QStringLiteral("Ts_Const"), QStringLiteral("btnNo.Caption"), QStringLiteral("Нет")), QStringLiteral("No"));
        QCOMPARE(lang.ReadMessage(QStringLiteral("Ts_Const"), QStringLiteral("btnStop.Caption"), QStringLiteral("Стоп")), QStringLiteral("Стоп"));
        QCOMPARE(lang.ReadString(QStringLiteral("Ts_Const"), QStringLiteral("btnStop.Caption"), QString()), QStringLiteral("'Стоп'"));
        lang.AutoWrite = true;
        lang.OnWriteValue = [](QObject*, const QString&, const QString&, bool& accept) { accept = false; };
        lang.ReadMessage(QStringLiteral("Ts_Const"), QStringLiteral("btnYes.Caption"), QStringLiteral("Да"));
        QVERIFY(!lang.ValueExists(QStringLiteral("Ts_Const"), QStringLiteral("btnYes.Caption")));
        QStringList months = TsConst().MonthNames;
        lang.OnWriteValue = nullptr;
        lang.AutoWrite = false;
        lang.ReadArrayOfString(QStringLiteral("Ts_Const"), QStringLiteral("MonthNames_"), {QStringLiteral("1"), QStringLiteral("2")}, months);
        QCOMPARE(months.first(), QStringLiteral("Январь"));
    }

    void localizationStaysDormant()
    {
        QVERIFY(!TsLocalization()->CheckReady());
        QVERIFY(TsLocalization()->PathLocalization.endsWith(QStringLiteral("/Language/")));
        TTsLocalization loc;
        loc.PathLocalization = FDir.path() + QLatin1Char('/');
        loc.PrepareListMenu();
        QCOMPARE(loc.ListMenu, QStringList(QStringLiteral("en.lng")) << QStringLiteral("ru.lng"));
        QVERIFY(!loc.CheckReady());
        auto proc = [](TTsLangFile*, const QString&, const QString&) {};
        loc.RegisterReadLocProc(proc);
        loc.RegisterReadLocProc(proc);
        loc.RegisterReadLocProc(nullptr);
        QCOMPARE(loc.WhiteList.size(), 1);
        QCOMPARE(loc.RegistryPackageName, QStringLiteral("Common"));
        QCOMPARE(loc.RegistryAppName, QStringLiteral("Localization"));
        QCOMPARE(TsConst().DateIntervalNames.at(5), QStringLiteral("День месяца"));
        QCOMPARE(TsConst().btnOk, QStringLiteral("Ок"));
    }
};

QTEST_GUILESS_MAIN(TstTsIniFile)
#include "tst_tsinifile.moc"
