// Grid colouring rules: evaluation per row and per cell, and the rules in settings files.
#include "foundation/search/KvGridColor.h"
#include "foundation/KvIniFile.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A data set with a text, a number and a date column; row 2 is all Null.
std::unique_ptr<TClientDataSet> MakeData()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    ds->FieldDefs().Add(QStringLiteral("STATUS"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("DT"), ftDate);
    ds->CreateDataSet();
    ds->AppendRecord({QStringLiteral("abab"), 1, EncodeDate(2024, 12, 31)});
    ds->AppendRecord({QStringLiteral("xab"), 2, EncodeDate(2025, 1, 1)});
    ds->AppendRecord({QVariant(), QVariant(), QVariant()});
    ds->AppendRecord({QStringLiteral("ab"), 1, EncodeDate(2020, 5, 5)});
    ds->First();
    return ds;
}

void MakeRules(TGridColor& rules)
{
    rules.AddColor(QStringLiteral("STATUS"), 1, snEqual, clYellow, clBlack)->WholeRow = true;
    rules.AddColor(QStringLiteral("NAME"), QStringLiteral("ab"), snInsideRight, clAqua, clRed);
    rules.AddColor(QStringLiteral("NAME"), QString(), snEqual, clGray, clWhite);
    rules.AddColor(QStringLiteral("DT"), QStringLiteral("31.12.2024"), snGreater, clLime, clNavy);
    rules.AddColor(QStringLiteral("MISSING"), 1, snEqual, clRed, clRed)->WholeRow = true;
    rules.AddColor(QStringLiteral("STATUS"), QStringLiteral("1"), snGreater, clBtnFace, clBlue);
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestKvGridColor : public QObject {
    Q_OBJECT
private slots:
    void cellColors_data();
    void cellColors();
    void currentRecord();
    void paddedFixedWidthText();
    void roundTripWithSystemColours();
    void defaultsWhenKeysMissing();
    void badLineFailsAndKeepsRules();
    void assignCopies();
};

void TestKvGridColor::cellColors_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<int>("font");
    QTest::addColumn<int>("back");
    QTest::newRow("whole row on another column") << 0 << QStringLiteral("DT") << true << int(clBlack) << int(clYellow);
    QTest::newRow("abab ends with ab") << 0 << QStringLiteral("NAME") << true << int(clRed) << int(clAqua);
    QTest::newRow("cell rule on its column") << 1 << QStringLiteral("NAME") << true << int(clRed) << int(clAqua);
    QTest::newRow("cell rule not on other columns") << 1 << QStringLiteral("CODE") << false << int(clNone)
                                                    << int(clNone);
    QTest::newRow("number compared as number") << 1 << QStringLiteral("STATUS") << true << int(clBlue)
                                               << int(clBtnFace);
    QTest::newRow("date rule value converted") << 1 << QStringLiteral("DT") << true << int(clNavy) << int(clLime);
    QTest::newRow("date not greater") << 3 << QStringLiteral("DT") << true << int(clBlack) << int(clYellow);
    QTest::newRow("null never matches") << 2 << QStringLiteral("NAME") << false << int(clNone) << int(clNone);
    QTest::newRow("later rule wins") << 3 << QStringLiteral("NAME") << true << int(clRed) << int(clAqua);
}

void TestKvGridColor::cellColors()
{
    QFETCH(int, row);
    QFETCH(QString, cell);
    QFETCH(bool, matched);
    QFETCH(int, font);
    QFETCH(int, back);
    auto ds = MakeData();
    TGridColor rules;
    MakeRules(rules);
    TColor f = clNone, b = clNone;
    QCOMPARE(rules.CellColors(ds.get(), row, cell, f, b), matched);
    QCOMPARE(f, TColor(font));
    QCOMPARE(b, TColor(back));
    QCOMPARE(ds->RecNo(), 1); // evaluating a row does not move the cursor
}

void TestKvGridColor::currentRecord()
{
    auto ds = MakeData();
    TGridColor rules;
    MakeRules(rules);
    ds->SetRecNo(2);
    TColor f = clNone, b = clNone;
    QVERIFY(rules.CurrentCellColors(ds.get(), QStringLiteral("NAME"), f, b));
    QCOMPARE(b, clAqua);
    ds->SetRecNo(3);
    f = b = clDefault;
    QVERIFY(!rules.CurrentCellColors(ds.get(), QStringLiteral("NAME"), f, b));
    QCOMPARE(b, clDefault);
    QVERIFY(!rules.CellColors(nullptr, 0, QStringLiteral("NAME"), f, b));
}

// A CHAR value comes padded with blanks (Firebird's CASE of short literals): the rule compares
// it without them; a VARCHAR keeps its blanks.
void TestKvGridColor::paddedFixedWidthText()
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("PAID"), ftFixedChar, 3);
    ds.FieldDefs().Add(QStringLiteral("NOTE"), ftString, 10);
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("Да "), QStringLiteral("Да ")});
    ds.AppendRecord({QStringLiteral("Нет"), QStringLiteral("Нет")});
    TGridColor rules;
    rules.AddColor(QStringLiteral("PAID"), QStringLiteral("Да"), snEqual, clLime, clBlack);
    rules.AddColor(QStringLiteral("NOTE"), QStringLiteral("Да"), snEqual, clRed, clWhite);
    TColor f = clNone, b = clNone;
    QVERIFY(rules.CellColors(&ds, 0, QStringLiteral("PAID"), f, b));
    QCOMPARE(b, TColor(clLime));
    QVERIFY(!rules.CellColors(&ds, 1, QStringLiteral("PAID"), f, b));
    QVERIFY(!rules.CellColors(&ds, 0, QStringLiteral("NOTE"), f, b));
    // The value shown keeps what the server sent.
    ds.First();
    QCOMPARE(ds.FieldByName(QStringLiteral("PAID"))->AsString(), QStringLiteral("Да "));
}

void TestKvGridColor::roundTripWithSystemColours()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Цветовая схема.color"));
    TGridColor rules;
    rules.AddColor(QStringLiteral("STATUS"), 1, snEqual, clBtnFace, clWindowText)->WholeRow = true;
    rules.AddColor(QStringLiteral("ИМЯ"), QStringLiteral("Иван; \"Петров\""), snInsideLeft, clNone, clHighlight);
    rules.AddColor(QStringLiteral("DT"), QStringLiteral("01.02.2025"), snLessEqual, RGB(1, 2, 3), clInfoBk);
    rules.SetGridBackgroundColor(clInfoBk);
    rules.SetFixedCols(1);
    rules.SetFocusColumn(2);
    rules.SaveToFile(path, TGridColor::kSchemeSection);

    const QString text = TCp1251::Decode(ReadBytes(path));
    QVERIFY2(text.contains(QStringLiteral("[DEFAULT_COLOR_SECTION]")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("GRID_COLOR_BACKGOUND_COLOR_Line_0=-16777201")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("GRID_COLOR_FONT_COLOR_Line_0=-16777208")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("GRID_COLOR_BACKGOUND_COLOR_Line_1=536870911")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("GRID_COLOR_WHOLE_ROW_Line_0=-1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("GRID_COLOR_WHOLE_ROW_Line_1=0")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("GRID_COLOR_TYPE_Line_1=7")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("GRID_COLOR_FOCUSCOULMN=2")), qPrintable(text));
    QVERIFY(text.indexOf(QStringLiteral("GRID_COLOR_FIELD")) < text.indexOf(QStringLiteral("GRID_COLOR_VALUE")));
    QVERIFY(text.indexOf(QStringLiteral("GRID_COLOR_WHOLE_ROW")) < text.indexOf(QStringLiteral("GRID_COLOR_COMMON")));

    TGridColor back;
    back.AddColor(QStringLiteral("OLD"), 1, snEqual, clRed, clRed);
    back.LoadFromFile(path, TGridColor::kSchemeSection);
    QCOMPARE(back.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TRecordColor* a = rules.Items(i);
        const TRecordColor* b = back.Items(i);
        QCOMPARE(back.Strings(i), rules.Strings(i));
        QCOMPARE(b->Value, a->Value);
        QCOMPARE(b->Sign, a->Sign);
        QCOMPARE(b->BackgroundColor, a->BackgroundColor);
        QCOMPARE(b->FontColor, a->FontColor);
        QCOMPARE(b->WholeRow, a->WholeRow);
    }
    QCOMPARE(back.GridBackgroundColor(), clInfoBk);
    QCOMPARE(back.FixedCols(), 1);
    QCOMPARE(back.FocusColumn(), 2);

    // Loading from no settings object changes nothing.
    back.LoadFromIni(nullptr, TGridColor::kSchemeSection);
    QCOMPARE(back.Count(), 3);
}

void TestKvGridColor::defaultsWhenKeysMissing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.ini"));
    {
        TKvIniFile ini(path);
        ini.WriteStrings(QStringLiteral("GRID"), QStringLiteral("GRID_COLOR_FIELD"),
                         {QStringLiteral("A"), QStringLiteral("B")});
        ini.WriteStrings(QStringLiteral("GRID"), QStringLiteral("GRID_COLOR_TYPE"),
                         {QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("not read")});
        ini.UpdateFile();
    }
    TKvIniFile ini(path);
    TGridColor rules;
    rules.LoadFromIni(&ini, QStringLiteral("GRID"));
    QCOMPARE(rules.Count(), 2);
    QCOMPARE(rules.Items(0)->Sign, snNotEqual);
    QCOMPARE(rules.Items(1)->Sign, snInside);
    QCOMPARE(rules.Items(1)->Value, QString());
    QCOMPARE(rules.Items(1)->BackgroundColor, clNone);
    QCOMPARE(rules.Items(1)->FontColor, clNone);
    QVERIFY(!rules.Items(1)->WholeRow);
    QCOMPARE(rules.GridBackgroundColor(), clWindow);
    QCOMPARE(rules.FixedCols(), 0);
    QCOMPARE(rules.FocusColumn(), 0);
}

void TestKvGridColor::badLineFailsAndKeepsRules()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.color"));
    {
        TKvIniFile ini(path);
        ini.WriteStrings(TGridColor::kSchemeSection, QStringLiteral("GRID_COLOR_FIELD"), {QStringLiteral("A")});
        ini.WriteStrings(TGridColor::kSchemeSection, QStringLiteral("GRID_COLOR_BACKGOUND_COLOR"),
                         {QStringLiteral("clRed")});
        ini.UpdateFile();
    }
    TGridColor rules;
    rules.AddColor(QStringLiteral("KEPT"), 1, snEqual, clRed, clRed);
    KV_EXPECT_THROW(rules.LoadFromFile(path, TGridColor::kSchemeSection), EConvertError, QStringLiteral("clRed"));
    QCOMPARE(rules.Count(), 1);
    QCOMPARE(rules.Strings(0), QStringLiteral("KEPT"));
}

void TestKvGridColor::assignCopies()
{
    TGridColor a;
    MakeRules(a);
    a.SetFixedCols(3);
    TGridColor b;
    b.AddColor(QStringLiteral("X"), 1, snEqual, clRed, clRed);
    b = a;
    a.Items(0)->Value = QStringLiteral("changed");
    a.DeleteColor(1);
    QCOMPARE(b.Count(), 6);
    QCOMPARE(b.Items(0)->Value, QStringLiteral("1"));
    QVERIFY(b.Items(0)->WholeRow);
    QCOMPARE(b.Strings(1), QStringLiteral("NAME"));
    QCOMPARE(b.FixedCols(), 3);
    b.ClearColors();
    QCOMPARE(b.Count(), 0);
}

QTEST_MAIN(TestKvGridColor)
#include "tst_kvgridcolor.moc"
