// The command-line parser: quoting, repeated switches, blocks before the first switch, errors.
#include "Common/KvCommandLine.h"

#include <QtTest>

namespace {

// "NAME{a=1,=b}" per switch, switches joined by " | ".
QString Describe(const TKvCommandLine& cl)
{
    QStringList out;
    for (int i = 0; i < cl.SwitchCount(); ++i)
        out.append(cl.Switches().Strings(i) + QLatin1Char('{')
                   + cl.Switches().ParamsByIndex(i)->Lines().join(QLatin1Char(',')) + QLatin1Char('}'));
    return out.join(QStringLiteral(" | "));
}

} // namespace

class TestKvCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("switches");

        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("one switch") << "/REMOTE" << true << "REMOTE{}";
        QTest::newRow("blanks around = and quoted folder")
            << "/REMOTE REMOTEPATH = \"C:\\My Folder\\cfg\"" << true << "REMOTE{REMOTEPATH=C:\\My Folder\\cfg}";
        QTest::newRow("runs of blanks") << "  /A   x=1    y=2  " << true << "A{x=1,y=2}";
        QTest::newRow("bare word before first switch") << "word /B k=v" << true << "{=word} | B{k=v}";
        QTest::newRow("repeated switch")
            << "/DATABASE ALIAS=db SERVERNAME=s1 /DATABASE ALIAS=DB SERVERNAME=s2" << true
            << "DATABASE{ALIAS=db,SERVERNAME=s1} | DATABASE{ALIAS=DB,SERVERNAME=s2}";
        QTest::newRow("value split at first =") << "/S k=a=b" << true << "S{k=a=b}";
        QTest::newRow("quoted = stays in value") << "/S \"k=a\"=b" << true << "S{k=a=b}";
        QTest::newRow("quoted block without = outside") << "/S \"a=b c\"" << true << "S{=a=b c}";
        QTest::newRow("escaped quote") << "/S k=say/\"hi/\"" << true << "S{k=say\"hi\"}";
        QTest::newRow("escaped quote inside quotes") << "/S k=\"a /\"b/\" c\"" << true << "S{k=a \"b\" c}";
        QTest::newRow("double blank inside quotes kept") << "/S k=\"a  b\"" << true << "S{k=a  b}";
        QTest::newRow("quoted switch name") << "/MY\" S\"W" << true << "MY SW{}";
        QTest::newRow("slash before quote is an escape, not a switch") << "/\"MY/\"" << true << "{=\"MY\"}";
        QTest::newRow("odd quotes") << "/REMOTE REMOTEPATH=\"C:\\x" << false << "";
        QTest::newRow("three quotes") << "/A \"x\" \"y" << false << "";
        QTest::newRow("server_name pair as plain blocks") << "-server_name db=host" << true << "{=-server_name,db=host}";
    }
    void parse()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        QFETCH(QString, switches);
        TKvCommandLine cl(line, nullptr);
        QCOMPARE(cl.Parse(), ok);
        QCOMPARE(cl.Parsed(), ok);
        QCOMPARE(Describe(cl), switches);
        QCOMPARE(cl.ParseError(), ok ? QString() : KvCommandLineQuoteError);
        if (!ok)
            QCOMPARE(cl.SwitchCount(), 0);
    }

    void errorText()
    {
        // The first letter is the Latin capital H, as the message always was.
        QCOMPARE(KvCommandLineQuoteError.at(0), QLatin1Char('H'));
        QCOMPARE(KvCommandLineQuoteError.mid(1), QStringLiteral("есоответствие открывающих и закрывающих кавычек."));
    }

    void lookupIgnoresCaseAndBlanks()
    {
        TKvCommandLine cl(QStringLiteral("/Remote RemotePath=x /DATABASE ALIAS=a"), nullptr);
        QVERIFY(cl.Parse());
        QVERIFY(cl.SwitchExists(QStringLiteral("  REMOTE ")));
        QVERIFY(!cl.SwitchExists(QStringLiteral("REMOTE2")));
        QCOMPARE(cl.Switches().ParamsByName(QStringLiteral(" remote"))->ParamValueByName(QStringLiteral(" REMOTEPATH ")),
                 QStringLiteral("x"));
        QCOMPARE(cl.Switches().ParamsByName(QStringLiteral("remote"))->ParamValueByName(QStringLiteral("none")), QString());
        QVERIFY(cl.Switches().ParamsByName(QStringLiteral("nothing")) == nullptr);
    }

    void reparseRebuildsAndClears()
    {
        TKvCommandLine cl(QStringLiteral("/A x=1"), nullptr);
        QVERIFY(cl.Parse());
        QVERIFY(cl.Parse());
        QCOMPARE(Describe(cl), QStringLiteral("A{x=1}"));
        QCOMPARE(cl.SwitchTable().size(), 1);
        cl.SetParamLine(QStringLiteral("/A \"x"));
        QVERIFY(!cl.Parse());
        QCOMPARE(cl.SwitchTable().size(), 0);
        QStringList blocks{QStringLiteral("stale")};
        cl.GetBlockList(&blocks);
        QVERIFY(blocks.isEmpty());
    }

    void switchTableAndBlocks()
    {
        TKvCommandLine cl(QStringLiteral("pre /D\"B\" ALIAS=\"a b\" free /X"), nullptr);
        QStringList seen;
        cl.OnSwitch = [&](const QString& name, TParamList* params) { seen.append(name + QString::number(params->Count())); };
        QVERIFY(cl.Parse());
        QCOMPARE(seen, (QStringList{QString("1"), QString("DB2"), QString("X0")}));
        const auto& t = cl.SwitchTable();
        QCOMPARE(t.size(), 3);
        QCOMPARE(t[0].CodeSwitch, 0);
        QCOMPARE(t[0].SwitchName, QString());
        QCOMPARE(t[0].KeyValue, QStringLiteral("pre"));
        QCOMPARE(t[1].CodeSwitch, 1);
        QCOMPARE(t[1].SwitchName, QStringLiteral("/DB"));
        QCOMPARE(t[1].KeyName, QStringLiteral("ALIAS"));
        QCOMPARE(t[1].KeyValue, QStringLiteral("a b"));
        QCOMPARE(t[2].KeyName, QString());
        QStringList blocks;
        cl.GetBlockList(&blocks);
        QCOMPARE(blocks, (QStringList{"pre", "/DB", "ALIAS=a b", "free", "/X"}));
        cl.GetBlockList(nullptr);
    }

    void programPathCut_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("paramLine");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("path alone") << "/opt/ulvo/platform" << "";
        QTest::newRow("quoted path alone") << "\"/opt/my ulvo/platform\"" << "";
        QTest::newRow("path and switch") << "platform   /REMOTE  " << "/REMOTE";
        QTest::newRow("quoted path and switch") << "\"/my dir/platform\" /A x=1" << "/A x=1";
        QTest::newRow("unclosed quoted path is taken whole") << "\"/my dir/platform /A" << "\"/my dir/platform /A";
    }
    void programPathCut()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, paramLine);
        QCOMPARE(TKvCommandLine::ParamLineFromCommandLine(commandLine), paramLine);
    }

    // Arguments as the shell hands them over come back as the same parameters.
    void argumentsRoundTrip()
    {
        const QStringList args{QStringLiteral("/usr/bin/my platform"), QStringLiteral("/REMOTE"),
                               QStringLiteral("REMOTEPATH=/home/u/my cfg/"), QStringLiteral("say=\"hi\" there"),
                               QStringLiteral("a b"), QStringLiteral("")};
        const QString full = TKvCommandLine::CommandLineFromArguments(args);
        TKvCommandLine cl(TKvCommandLine::ParamLineFromCommandLine(full), nullptr);
        QVERIFY2(cl.Parse(), qPrintable(full));
        QCOMPARE(Describe(cl), QStringLiteral("REMOTE{REMOTEPATH=/home/u/my cfg/,say=\"hi\" there,=a b,=}"));
    }
};

QTEST_GUILESS_MAIN(TestKvCommandLine)
#include "tst_kvcommandline.moc"
