// The pop-up calculator, driven by keys and by its buttons.
#include "foundation/controls/KvCalculator.h"
#include "framework/testsupport/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Types a key sequence: digits and operators as characters, "O" for Enter, "B" for backspace.
void Type(TfrmCalculator& c, const QString& keys)
{
    for (QChar k : keys) {
        if (k == QLatin1Char('O'))
            QTest::keyClick(&c, Qt::Key_Return);
        else if (k == QLatin1Char('B'))
            QTest::keyClick(&c, Qt::Key_Backspace);
        else
            QTest::keyClicks(&c, QString(k));
    }
}

} // namespace

class TestKvCalculator : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void resultTwiceGivesItAndCloses();
    void errorBlocksUntilCleared();
    void buttonsWorkLikeKeys();
    void escapeClosesWithoutResult();
};

void TestKvCalculator::keys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("sign");
    QTest::newRow("start") << "" << "0" << "=";
    QTest::newRow("addition") << "2+3O" << "5" << "=";
    QTest::newRow("pending operation") << "2+3" << "3" << "+";
    QTest::newRow("two operators change the operation") << "6+*4O" << "24" << "=";
    QTest::newRow("operator computes the pending one") << "2+3*4O" << "20" << "=";
    QTest::newRow("division gives a fraction") << "1/4O" << "0,25" << "=";
    QTest::newRow("subtraction below zero") << "3-5O" << "-2" << "=";
    QTest::newRow("second comma refused") << "1,2,3" << "1,23" << "=";
    QTest::newRow("point is a comma") << "1.5*2O" << "3" << "=";
    QTest::newRow("leading zero replaced") << "007" << "7" << "=";
    QTest::newRow("comma after zero") << ",5" << "0,5" << "=";
    QTest::newRow("backspace") << "123B" << "12" << "=";
    QTest::newRow("backspace to empty") << "1B" << "0" << "=";
    QTest::newRow("seventeen digits at most") << "123456789012345678" << "12345678901234567" << "=";
    QTest::newRow("digit after result starts anew") << "2+3O7" << "7" << "=";
}

void TestKvCalculator::keys()
{
    QFETCH(QString, keys);
    TfrmCalculator c;
    Type(c, keys);
    QTEST(KvChild<QLabel>(&c, "lblNumber")->text(), "shown");
    QTEST(KvChild<QLabel>(&c, "lblSign")->text(), "sign");
}

void TestKvCalculator::resultTwiceGivesItAndCloses()
{
    auto* c = new TfrmCalculator;
    QPointer<TfrmCalculator> guard(c);
    QStringList results;
    c->OnGetResult = [&results](const QString& r) { results << r; };
    c->show();
    Type(*c, "2+3O");
    QCOMPARE(c->CalcMode(), TfrmCalculator::cmResult);
    QVERIFY(KvChild<QPushButton>(c, "btnOk")->text().isEmpty());
    QVERIFY(!KvChild<QPushButton>(c, "btnOk")->icon().isNull());
    QVERIFY(results.isEmpty());
    Type(*c, "O");
    QCOMPARE(results, QStringList({"5"}));
    QTRY_VERIFY(!guard); // frees itself on close
}

void TestKvCalculator::errorBlocksUntilCleared()
{
    TfrmCalculator c;
    Type(c, "1/0O");
    QCOMPARE(KvChild<QLabel>(&c, "lblNumber")->text(), QStringLiteral("#ОШИБКА"));
    QCOMPARE(c.CalcMode(), TfrmCalculator::cmError);
    QCOMPARE(KvChild<QPushButton>(&c, "btnOk")->text(), QStringLiteral("Ok"));
    Type(c, "5+O");
    c.ButtonByCaption("+/-")->click();
    QCOMPARE(KvChild<QLabel>(&c, "lblNumber")->text(), QStringLiteral("#ОШИБКА"));
    c.ButtonByCaption("<-")->click();
    QCOMPARE(c.CalcMode(), TfrmCalculator::cmInput);
    QCOMPARE(KvChild<QLabel>(&c, "lblNumber")->text(), QStringLiteral("0"));
    Type(c, "1/0O");
    c.ButtonByCaption("C")->click();
    Type(c, "4O");
    QCOMPARE(KvChild<QLabel>(&c, "lblNumber")->text(), QStringLiteral("4"));
}

void TestKvCalculator::buttonsWorkLikeKeys()
{
    TfrmCalculator c;
    for (const char* b : {"9", ",", "5", "+/-", "*", "2", "Ok"})
        c.ButtonByCaption(QString::fromLatin1(b))->click();
    QCOMPARE(KvChild<QLabel>(&c, "lblNumber")->text(), QStringLiteral("-19"));
    QCOMPARE(c.OutValue(), -19.0);
    c.ButtonByCaption("+/-")->click();
    QCOMPARE(KvChild<QLabel>(&c, "lblNumber")->text(), QStringLiteral("19"));
}

void TestKvCalculator::escapeClosesWithoutResult()
{
    auto* c = new TfrmCalculator;
    QPointer<TfrmCalculator> guard(c);
    bool called = false;
    c->OnGetResult = [&called](const QString&) { called = true; };
    c->show();
    Type(*c, "7");
    QTest::keyClick(c, Qt::Key_Escape);
    QTRY_VERIFY(!guard);
    QVERIFY(!called);
}

QTEST_MAIN(TestKvCalculator)
#include "tst_kvcalculator.moc"
