// Crayons of the rich editor: painting and variable replacement.
#include "foundation/search/KvCrayons.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// "b" for bold, then the colour name, of the character at pos; "" for the default look.
QString Look(QTextDocument& doc, int pos)
{
    QTextCursor c(&doc);
    c.setPosition(pos + 1);
    const QTextCharFormat f = c.charFormat();
    QString s;
    if (f.fontWeight() >= QFont::Bold)
        s += QLatin1Char('b');
    if (f.foreground().color() != QColor(Qt::black))
        s += f.foreground().color().name();
    return s;
}

QString Looks(QTextDocument& doc)
{
    QStringList parts;
    for (int i = 0; i < doc.characterCount() - 1; ++i)
        parts << Look(doc, i);
    return parts.join(QLatin1Char('|'));
}

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);

} // namespace

class TestKvCrayons : public QObject {
    Q_OBJECT
private slots:
    void paints_data();
    void paints();
    void unpaintedTextKeepsDefaultFont();
    void replaceVariables();
    void assignCopies();
};

void TestKvCrayons::paints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("painted"); // per character: w word, s span, v variable, . plain
    QTest::newRow("word any case") << QStringLiteral("begin Begin") << QStringLiteral("wwwww.wwwww");
    QTest::newRow("not inside a word") << QStringLiteral("beginning begin;") << QStringLiteral("..........wwwww.");
    QTest::newRow("after tab and bracket") << QStringLiteral("\tBEGIN(") << QStringLiteral(".wwwww.");
    QTest::newRow("span") << QStringLiteral("a {x} b") << QStringLiteral("..sss..");
    QTest::newRow("span to the line end") << QStringLiteral("x // c\ny") << QStringLiteral("..ssss..");
    QTest::newRow("variable touching letters") << QStringLiteral("x[A]y") << QStringLiteral(".vvv.");
    QTest::newRow("variable overrides span") << QStringLiteral("{[A]}") << QStringLiteral("svvvs");
    QTest::newRow("cyrillic word") << QStringLiteral("если Если") << QStringLiteral("wwww.wwww");
}

void TestKvCrayons::paints()
{
    QFETCH(QString, text);
    QFETCH(QString, painted);
    TKvCrayons crayons;
    crayons.AddReservedWord(QStringLiteral("BEGIN"), kBlue);
    crayons.AddReservedWord(QStringLiteral("ЕСЛИ"), kBlue);
    crayons.AddIncludeInside(QStringLiteral("{"), QStringLiteral("}"), kGreen);
    crayons.AddIncludeInside(QStringLiteral("//"), QStringLiteral("\r\n"), kGreen);
    crayons.AddVariable(QStringLiteral("A"), QStringLiteral("5"), QString(), kRed);
    QTextDocument doc;
    QTextCursor(&doc).insertText(text);
    crayons.Paint(&doc, QFont(QStringLiteral("Arial"), 10), Qt::black, true);
    QStringList expected;
    for (QChar k : painted) {
        if (k == QLatin1Char('w'))
            expected << QStringLiteral("b") + kBlue.name();
        else if (k == QLatin1Char('s'))
            expected << kGreen.name();
        else if (k == QLatin1Char('v'))
            expected << QStringLiteral("b") + kRed.name();
        else
            expected << QString();
    }
    QCOMPARE(Looks(doc), expected.join(QLatin1Char('|')));
}

void TestKvCrayons::unpaintedTextKeepsDefaultFont()
{
    TKvCrayons crayons;
    crayons.AddReservedWord(QStringLiteral("BEGIN"), kBlue);
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("begin x"));
    crayons.Paint(&doc, QFont(QStringLiteral("Arial"), 10), Qt::black, true);
    crayons.Paint(&doc, QFont(QStringLiteral("Courier New"), 12), Qt::black, false);
    QCOMPARE(Looks(doc), QStringLiteral("||||||"));
    QTextCursor c(&doc);
    c.setPosition(1);
    QCOMPARE(c.charFormat().fontPointSize(), 12.0);
    QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
}

void TestKvCrayons::replaceVariables()
{
    TKvCrayons crayons;
    crayons.AddVariable(QStringLiteral("A"), QStringLiteral("5"), QString(), kRed);
    crayons.AddVariable(QStringLiteral("Б"), QStringLiteral("[A]"), QString(), kRed);
    crayons.AddReservedWord(QStringLiteral("A"), kBlue);
    // In list order: [A] first, so the [A] that [Б] brings stays.
    QCOMPARE(crayons.ReplaceVariables(QStringLiteral("[A]+[A]=[Б] [a]")), QStringLiteral("5+5=[A] [a]"));
}

void TestKvCrayons::assignCopies()
{
    TKvCrayons a;
    a.AddVariable(QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("икс"), kRed);
    a.AddIncludeInside(QStringLiteral("'"), QStringLiteral("'"), kGreen);
    TKvCrayons b;
    b.AddReservedWord(QStringLiteral("END"), kBlue);
    b = a;
    a.Items(0)->Value = QStringLiteral("2");
    QCOMPARE(b.Count(), 2);
    QCOMPARE(b.Items(0)->CrayonName, QStringLiteral("[X]"));
    QCOMPARE(b.Items(0)->Value, QStringLiteral("1"));
    QCOMPARE(b.Items(0)->Remark, QStringLiteral("икс"));
    QCOMPARE(b.Items(1)->CrayonType, ctIncludeInside);
    QCOMPARE(b.Items(1)->StringEnd, QStringLiteral("'"));
}

QTEST_MAIN(TestKvCrayons)
#include "tst_kvcrayons.moc"
