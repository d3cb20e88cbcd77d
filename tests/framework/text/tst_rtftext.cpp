// The RTF text escaper: markup characters, line ends in each of their forms, tabs and no-break
// spaces, control characters, letters as code page escapes or as Unicode escapes.
#include "framework/text/RtfText.h"

#include <QtTest>

Q_DECLARE_METATYPE(TRtfLineEnd)
Q_DECLARE_METATYPE(TRtfLetters)

class TestRtfText : public QObject {
    Q_OBJECT
private slots:
    void escape_data();
    void escape();
};

void TestRtfText::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TRtfLineEnd>("lineEnd");
    QTest::addColumn<TRtfLetters>("letters");
    QTest::addColumn<bool>("upperHex");
    QTest::addColumn<QString>("rtf");

    const auto par = TRtfLineEnd::Par;
    const auto cp = TRtfLetters::CodePage1251;
    const auto uni = TRtfLetters::Unicode;
    QTest::newRow("plain ASCII") << "Total: 12.5%" << par << cp << false << "Total: 12.5%";
    QTest::newRow("empty") << "" << par << cp << false << "";
    QTest::newRow("braces and backslash") << "{a}\\b" << par << cp << false << "\\{a\\}\\\\b";
    QTest::newRow("a control word in the text stays text") << "\\par x" << par << cp << false << "\\\\par x";

    // One line end for CR LF, a lone CR or a lone LF, in the form the caller asks for.
    QTest::newRow("CR LF as \\par") << "a\r\nb" << par << cp << false << "a\\par b";
    QTest::newRow("CR as \\par") << "a\rb" << par << cp << false << "a\\par b";
    QTest::newRow("LF as \\par") << "a\nb" << par << cp << false << "a\\par b";
    QTest::newRow("LF CR is two ends") << "a\n\rb" << par << cp << false << "a\\par \\par b";
    QTest::newRow("blank line") << "a\r\n\r\nb" << par << cp << false << "a\\par \\par b";
    QTest::newRow("trailing end") << "a\r\n" << par << cp << false << "a\\par ";
    QTest::newRow("{\\par}") << "a\r\nb\nc" << TRtfLineEnd::ParGroup << cp << false << "a{\\par}b{\\par}c";
    QTest::newRow("\\line") << "a\r\nb\rc" << TRtfLineEnd::Line << cp << false << "a\\line b\\line c";
    QTest::newRow("dropped") << "a\r\nb\nc" << TRtfLineEnd::Drop << cp << false << "abc";

    QTest::newRow("tab") << "a\tb" << par << cp << false << "a\\tab b";
    QTest::newRow("no-break space, code page") << "a\u00A0b" << par << cp << true << "a\\'A0b";
    QTest::newRow("no-break space, unicode") << "a\u00A0b" << par << uni << false << "a\\u160?b";
    QTest::newRow("control characters left out") << QString("a\x01\x08\x0b\x0c\x1b\x7f") + QChar(0xFFFE) + "b" << par
                                                  << cp << false << "ab";
    QTest::newRow("NUL left out") << QString("a") + QChar(0) + "b" << par << cp << false << "ab";

    QTest::newRow("code page letters") << "Ёжик" << par << cp << false << "\\'a8\\'e6\\'e8\\'ea";
    QTest::newRow("code page letters, upper hex") << "Ёж€" << par << cp << true << "\\'A8\\'E6\\'88";
    QTest::newRow("outside the code page") << "✓" << par << cp << false << "\\u10003?";
    QTest::newRow("above 32767 is negative") << "\uF0B7" << par << cp << false << "\\u-3913?";
    QTest::newRow("the unassigned byte of the code page") << QString(QChar(0x0098)) << par << cp << false << "\\u152?";
    QTest::newRow("unicode letters") << "Яa✓" << par << uni << false << "\\u1071?a\\u10003?";
    QTest::newRow("letter pair outside the BMP")
        << QString::fromUcs4(U"\U0001F600") << par << uni << false << "\\u-10179?\\u-8704?";
    QTest::newRow("everything at once") << "Счёт {№ 5}\r\n\tитог" << TRtfLineEnd::Line << uni << false
                                        << "\\u1057?\\u1095?\\u1105?\\u1090? \\{\\u8470? 5\\}\\line \\tab "
                                           "\\u1080?\\u1090?\\u1086?\\u1075?";
}

void TestRtfText::escape()
{
    QFETCH(QString, text);
    QFETCH(TRtfLineEnd, lineEnd);
    QFETCH(TRtfLetters, letters);
    QFETCH(bool, upperHex);
    TRtfTextRules rules;
    rules.LineEnd = lineEnd;
    rules.Letters = letters;
    rules.UpperHex = upperHex;
    const QString rtf = RtfEscape(text, rules);
    QTEST(rtf, "rtf");
    for (QChar c : rtf)
        QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7F, qPrintable(rtf));
}

QTEST_GUILESS_MAIN(TestRtfText)
#include "tst_rtftext.moc"
