// The RTF reader and writer of the rich editor.
#include "foundation/search/KvRtf.h"
#include "framework/testsupport/TestSupport.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

QTextCharFormat CharAt(QTextDocument& doc, int pos)
{
    QTextCursor c(&doc);
    c.setPosition(pos + 1);
    return c.charFormat();
}

QByteArray ReadData(const QString& name)
{
    QFile f(qEnvironmentVariable("KV_SEARCH_TEST_DATA") + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

class TestKvRtf : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsTextAndFormats();
    void writerEscapes_data();
    void writerEscapes();
    void readsWordProcessorFile();
    void refusesPlainText();
};

void TestKvRtf::roundTripKeepsTextAndFormats()
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontPointSize(10);
    c.insertText(QStringLiteral("begin "), plain);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(255, 0, 0));
    c.insertText(QStringLiteral("Привет"), bold);
    QTextCharFormat big = plain;
    big.setFontPointSize(14);
    big.setFontItalic(true);
    big.setFontUnderline(true);
    big.setFontFamilies({QStringLiteral("Courier New")});
    big.setForeground(QColor(0, 0, 255));
    c.insertText(QStringLiteral(" {x}\\y\tё№ ✓"), big);
    c.insertBlock();
    c.insertBlock();
    c.insertText(QStringLiteral("[ДАТА] конец"), plain);

    const QByteArray rtf = TKvRtf::FromDocument(&doc);
    for (char b : rtf)
        QVERIFY2(uchar(b) < 0x80, "the writer escapes every byte above 7 bits");
    QVERIFY(rtf.contains("\\ansicpg1251"));
    QVERIFY(rtf.contains("\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2")); // "Привет" in code page 1251

    QTextDocument back;
    back.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    TKvRtf::ToDocument(rtf, &back);
    QCOMPARE(back.defaultFont().family(), QStringLiteral("Arial"));
    QCOMPARE(back.toPlainText(), doc.toPlainText());
    QCOMPARE(back.blockCount(), 3);
    QCOMPARE(TKvRtf::PlainText(rtf), doc.toPlainText());

    const QTextCharFormat b = CharAt(back, 6);
    QCOMPARE(b.fontWeight(), int(QFont::Bold));
    QCOMPARE(b.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(b.fontPointSize(), 10.0);
    const QTextCharFormat g = CharAt(back, 13);
    QVERIFY(g.fontItalic());
    QVERIFY(g.fontUnderline());
    QCOMPARE(g.fontWeight(), int(QFont::Normal));
    QCOMPARE(g.fontPointSize(), 14.0);
    QCOMPARE(g.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    QCOMPARE(g.foreground().color(), QColor(0, 0, 255));
    const QTextCharFormat p = CharAt(back, 0);
    QCOMPARE(p.fontWeight(), int(QFont::Normal));
    QCOMPARE(p.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));

    // A second trip gives the same file.
    QCOMPARE(TKvRtf::FromDocument(&back), rtf);
}

void TestKvRtf::writerEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("braces and backslash") << QStringLiteral("{a}\\") << QByteArray("\\{a\\}\\\\");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    QTest::newRow("cyrillic") << QStringLiteral("Яё") << QByteArray("\\'df\\'b8");
    QTest::newRow("outside code page") << QStringLiteral("✓") << QByteArray("\\u10003?");
    QTest::newRow("high unicode negative") << QStringLiteral("\uF0B7") << QByteArray("\\u-3913?");
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << QByteArray("a\\'a0b");
}

void TestKvRtf::writerEscapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QTextDocument doc;
    QTextCursor(&doc).insertText(text);
    const QByteArray rtf = TKvRtf::FromDocument(&doc);
    QVERIFY2(rtf.contains(expected), rtf.constData());
    QCOMPARE(TKvRtf::PlainText(rtf), text);
}

void TestKvRtf::readsWordProcessorFile()
{
    const QByteArray data = ReadData(QStringLiteral("wordprocessor.rtf"));
    QVERIFY(!data.isEmpty());
    QTextDocument doc;
    TKvRtf::ToDocument(data, &doc);
    // Style sheet, info, generator and bookmarks add no text; charset 0 fonts read code page 1252.
    QCOMPARE(doc.toPlainText(), QStringLiteral("Привет мир italic\ncafé № 5 {x}\ty\nЭто \uF0B7end"));
    const QTextCharFormat bold = CharAt(doc, 0);
    QCOMPARE(bold.fontWeight(), int(QFont::Bold));
    QCOMPARE(bold.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(bold.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Sans"));
    const QTextCharFormat italic = CharAt(doc, 11);
    QVERIFY(italic.fontItalic());
    QCOMPARE(italic.fontPointSize(), 16.0);
    const QTextBlock third = doc.findBlockByNumber(2);
    const QTextCharFormat under = CharAt(doc, third.position());
    QVERIFY(under.fontUnderline());
    QVERIFY(!CharAt(doc, third.position() + 4).fontUnderline());
}

void TestKvRtf::refusesPlainText()
{
    QTextDocument doc;
    KV_EXPECT_THROW(TKvRtf::ToDocument("plain text", &doc), EConvertError, QStringLiteral("RTF"));
    QVERIFY(TKvRtf::IsRtf(" \r\n{\\rtf1 x}"));
    QVERIFY(!TKvRtf::IsRtf("{\\rt"));
}

QTEST_MAIN(TestKvRtf)
#include "tst_kvrtf.moc"
