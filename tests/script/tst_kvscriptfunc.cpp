// The built-in functions: conversions, Format, dates, rounding, argument checks and registration.
#include "ScriptTestUtil.h"

#include "framework/testsupport/TestSupport.h"
#include "framework/text/FormatSettings.h"

#include <QtTest>

namespace {

class FixedClock : public TClock {
public:
    TDateTime Now() const override { return 45356.75; } // 2024-03-05 18:00
    quint64 TickCount() const override { return 0; }
};

QString eval(const QString& expr)
{
    TKvScriptCalc c;
    SetFunctions(&c);
    return runAndRead(c, QStringLiteral("R := ") + expr + QStringLiteral(";"), QStringLiteral("R"));
}

QString run(const QString& text, const QString& var)
{
    TKvScriptCalc c;
    SetFunctions(&c);
    return runAndRead(c, text, var);
}

} // namespace

class TstKvScriptFunc : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetClock(&FClock); }
    void cleanupTestCase() { SetClock(nullptr); }
    void functions_data();
    void functions();
    void varArguments_data();
    void varArguments();
    void registration();

private:
    FixedClock FClock;
};

void TstKvScriptFunc::functions_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("expected");
    const QString bad = QStringLiteral("E7: Invalid parameters, function ");
    // Number and text conversions.
    QTest::newRow("IntToStr cuts") << "IntToStr(2.999)" << "'2'";
    QTest::newRow("IntToStr minus zero") << "IntToStr(-0.5)" << "'-0'";
    QTest::newRow("IntToStr of a string") << "IntToStr('1')" << bad + "INTTOSTR";
    QTest::newRow("FloatToStr whole") << "FloatToStr(100)" << "'100'";
    QTest::newRow("FloatToStr tenth") << "FloatToStr(0.1)" << "'0.1'";
    QTest::newRow("FloatToStr third") << "FloatToStr(1 / 3)" << "'0.333333333333333'";
    QTest::newRow("FloatToStr rounds at 15") << "FloatToStr(0.1234567890123456)" << "'0.123456789012346'";
    QTest::newRow("FloatToStr negative") << "FloatToStr(-2.5)" << "'-2.5'";
    QTest::newRow("StrToInt") << "StrToInt(' 42')" << "42";
    QTest::newRow("StrToInt negative") << "StrToInt('-7')" << "-7";
    QTest::newRow("StrToInt hex") << "StrToInt('$1F')" << "31";
    QTest::newRow("StrToInt bad") << "StrToInt('12a')" << bad + "STRTOINT : '12a' is not a valid integer value";
    QTest::newRow("StrToInt beyond 32 bits") << "StrToInt('3000000000')" << bad + "STRTOINT : '3000000000' is not a valid integer value";
    QTest::newRow("StrToFloat trimmed") << "StrToFloat(' 2.5 ')" << "2.5";
    QTest::newRow("StrToFloat exponent") << "StrToFloat('1e3')" << "1000";
    QTest::newRow("StrToFloat comma") << "StrToFloat('2,5')" << bad + "STRTOFLOAT";
    // Strings.
    QTest::newRow("argument over two lines stays one") << "Length('ab\r\ncd')" << "6";
    QTest::newRow("arguments over lines") << "Copy('abcdef',\r\n 2,\r\n 3)" << "'bcd'";
    QTest::newRow("Copy from 0") << "Copy('abcdef', 0, 2)" << "'ab'";
    QTest::newRow("Copy beyond") << "Copy('abc', 5, 1)" << "''";
    QTest::newRow("Copy to the end") << "Copy('abcdef', 3, 100)" << "'cdef'";
    QTest::newRow("Copy nothing") << "Copy('abc', 2, 0)" << "''";
    QTest::newRow("Copy truncates") << "Copy('abcdef', 2.9, 2.9)" << "'bc'";
    QTest::newRow("Pos") << "Pos('c', 'abcabc')" << "3";
    QTest::newRow("Pos of empty") << "Pos('', 'abc')" << "0";
    QTest::newRow("Pos case counts") << "Pos('B', 'abc')" << "0";
    QTest::newRow("Length") << "Length('abc')" << "3";
    QTest::newRow("Length of a number") << "Length(5)" << bad + "LENGTH";
    QTest::newRow("Trim") << "Trim('  a b  ')" << "'a b'";
    QTest::newRow("TrimLeft") << "TrimLeft('  a ')" << "'a '";
    QTest::newRow("TrimRight") << "TrimRight('  a ')" << "'  a'";
    QTest::newRow("UpperCase") << QString::fromUtf8("UpperCase('abcабвё')") << QString::fromUtf8("'ABCАБВЁ'");
    QTest::newRow("LowerCase") << QString::fromUtf8("LowerCase('ABCАБВЁ')") << QString::fromUtf8("'abcабвё'");
    // Format.
    QTest::newRow("Format mixed") << "Format('%d of %5.2f: %s', 3, 2.5, 'ok')" << "'3 of  2.50: ok'";
    QTest::newRow("Format %d truncates") << "Format('%d items', 3.7)" << "'3 items'";
    QTest::newRow("Format %s of a number") << "Format('%s', 1)" << bad + "FORMAT : Format '%s' invalid or incompatible with argument";
    QTest::newRow("Format %d of a string") << "Format('%d', 'x')" << bad + "FORMAT : Format '%d' invalid or incompatible with argument";
    QTest::newRow("Format alone") << "Format('a%')" << bad + "FORMAT";
    QTest::newRow("Format missing argument") << "Format('%s and %s', 'x')" << "'x and '";
    QTest::newRow("Format open specifier") << "Format('%d%', 1)" << "'1%'";
    QTest::newRow("Format hex") << "Format('%x', 255)" << "'FF'";
    QTest::newRow("Format left") << "Format('%-5d|', 42)" << "'42   |'";
    QTest::newRow("Format digits") << "Format('%.3d', 7)" << "'007'";
    QTest::newRow("Format zero") << "Format('%d', 0)" << "'0'";
    QTest::newRow("Format hex zero") << "Format('%x', 0)" << "'0'";
    QTest::newRow("Format zero in width") << "Format('[%3d]', 0)" << "'[  0]'";
    QTest::newRow("Format zero, precision 0") << "Format('%.0d', 0)" << "'0'";
    QTest::newRow("Format string width") << "Format('%5s|%.2s', 'ab', 'xyz')" << "'   ab|xy'";
    QTest::newRow("Format exponent") << "Format('%e', 1234.5)" << "'1.23450000000000E+003'";
    QTest::newRow("Format thousands") << "Format('%n', 1234567.891)" << "'1,234,567.89'";
    QTest::newRow("Format general") << "Format('%g', 0.5)" << "'0.5'";
    // Dates and times.
    QTest::newRow("EncodeDate") << "EncodeDate(1900, 1, 1)" << "2";
    QTest::newRow("EncodeDate impossible") << "EncodeDate(2024, 2, 30)" << bad + "ENCODEDATE : Invalid argument to date encode";
    QTest::newRow("EncodeTime") << "EncodeTime(10, 30, 0, 0)" << "0.4375";
    QTest::newRow("EncodeTime out of range") << "EncodeTime(24, 0, 0, 0)" << bad + "ENCODETIME : Invalid argument to time encode";
    QTest::newRow("IncMonth to the month end") << "IncMonth(EncodeDate(2024, 1, 31), 1) = EncodeDate(2024, 2, 29)" << "1";
    QTest::newRow("IncMonth back") << "IncMonth(EncodeDate(2024, 3, 15) + 0.5, -2) = EncodeDate(2024, 1, 15) + 0.5" << "1";
    QTest::newRow("IncMonth needs two") << "IncMonth(1)" << bad + "INCMONTH";
    QTest::newRow("DayOfWeek Sunday") << "DayOfWeek(EncodeDate(2024, 6, 2))" << "1";
    QTest::newRow("DateToStr") << "DateToStr(EncodeDate(2024, 3, 5) + 0.5)" << "'05.03.2024'";
    QTest::newRow("TimeToStr") << "TimeToStr(0.4375)" << "'10:30:00'";
    QTest::newRow("StrToDate") << "StrToDate('05.03.2024') = EncodeDate(2024, 3, 5)" << "1";
    QTest::newRow("StrToDate bad") << "StrToDate('xx')" << bad + "STRTODATE : 'xx' is not a valid date";
    QTest::newRow("StrToTime") << "StrToTime('10:30') = 0.4375" << "1";
    // The script's times are the framework's: equal to the times it reads.
    QTest::newRow("StrToTime = EncodeTime") << "StrToTime('08:20:00') = EncodeTime(8, 20, 0, 0)" << "1";
    QTest::newRow("StrToTime = EncodeTime, milliseconds")
        << "StrToTime('23:59:59.999') = EncodeTime(23, 59, 59, 999)" << "1";
    QTest::newRow("StrToTime bad") << "StrToTime('xx')" << bad + "STRTOTIME : 'xx' is not a valid time";
    QTest::newRow("FormatDateTime") << "FormatDateTime('yyyy-mm-dd hh:nn', EncodeDate(2024, 3, 5) + 0.75)" << "'2024-03-05 18:00'";
    QTest::newRow("Now") << "Now" << "45356.75";
    QTest::newRow("Date") << "Date()" << "45356";
    QTest::newRow("Time") << "Time" << "0.75";
    QTest::newRow("Now takes nothing") << "Now(1)" << bad + "NOW";
    // Arithmetic and rounding.
    QTest::newRow("Round half even down") << "Round(2.5)" << "2";
    QTest::newRow("Round half even up") << "Round(3.5)" << "4";
    QTest::newRow("Round negative half") << "Round(-2.5)" << "-2";
    QTest::newRow("Round") << "Round(2.6)" << "3";
    QTest::newRow("Round to zero from below") << "IntToStr(Round(-0.4))" << "'0'";
    QTest::newRow("Round -0.5 is zero") << "IntToStr(Round(-0.5))" << "'0'";
    QTest::newRow("Floor") << "Floor(-2.5)" << "-3";
    QTest::newRow("Ceil") << "Ceil(-2.5)" << "-2";
    QTest::newRow("Trunc") << "Trunc(-2.7)" << "-2";
    QTest::newRow("Int") << "Int(-2.7)" << "-2";
    QTest::newRow("Frac") << "Frac(-2.5)" << "-0.5";
    QTest::newRow("Abs") << "Abs(-3)" << "3";
    QTest::newRow("Sqr") << "Sqr(3)" << "9";
    QTest::newRow("Sqrt") << "Sqrt(2.25)" << "1.5";
    QTest::newRow("Sqrt negative") << "Sqrt(-1)" << bad + "SQRT";
    QTest::newRow("Ln") << "Ln(Exp(2))" << "2";
    QTest::newRow("Ln of zero") << "Ln(0)" << bad + "LN";
    QTest::newRow("ArcSin out of range") << "ArcSin(2)" << bad + "ARCSIN";
    QTest::newRow("ArcTan") << "Round(ArcTan(1) * 4 * 1000)" << "3142";
    QTest::newRow("Sin and Cos") << "Sin(0) + Cos(0)" << "1";
    QTest::newRow("IntPower") << "IntPower(2, 10)" << "1024";
    QTest::newRow("IntPower negative") << "IntPower(2, -2)" << "0.25";
    QTest::newRow("IntPower truncates") << "IntPower(3, 2.9)" << "9";
    QTest::newRow("Exp overflow") << "Exp(100000)" << bad + "EXP : Floating point overflow";
    QTest::newRow("Max") << "Max(3, 7, 5)" << "7";
    QTest::newRow("Max strings") << "Max('b', 'a')" << "'b'";
    QTest::newRow("Min") << "Min(3, -7, 5)" << "-7";
    QTest::newRow("Max mixed") << "Max(1, 'a')" << bad + "MAX";
    QTest::newRow("Min of nothing") << "Min()" << bad + "MIN";
}

void TstKvScriptFunc::functions()
{
    QFETCH(QString, expr);
    QFETCH(QString, expected);
    QCOMPARE(eval(expr), expected);
}

void TstKvScriptFunc::varArguments_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("var");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Insert") << "S := 'abcdef'; Insert('XY', S, 3);" << "S" << "'abXYcdef'";
    QTest::newRow("Insert at the end") << "S := 'ab'; Insert('X', S, 10);" << "S" << "'abX'";
    QTest::newRow("Insert value") << "S := 'ab'; T := Insert('X', S, 0);" << "T" << "'Xab'";
    QTest::newRow("Delete") << "S := 'abcdef'; Delete(S, 2, 3);" << "S" << "'aef'";
    QTest::newRow("Delete beyond") << "S := 'abc'; Delete(S, 5, 1);" << "S" << "'abc'";
    QTest::newRow("Delete to the end") << "S := 'abcdef'; Delete(S, 4, 100);" << "S" << "'abc'";
    QTest::newRow("Inc") << "I := 1; Inc(I);" << "I" << "2";
    QTest::newRow("Inc by a fraction") << "I := 1; Inc(I, 2.5);" << "I" << "3.5";
    QTest::newRow("Dec") << "I := 1; Dec(I, 3);" << "I" << "-2";
    QTest::newRow("Inc of an element") << "A[2] := 5; Inc(A[2]);" << "A[2]" << "6";
    QTest::newRow("Inc of a string") << "S := 'a'; Inc(S);" << "S" << "E7: Invalid parameters, function INC";
    QTest::newRow("Inc of a missing variable") << "Inc(NOPE);" << "NOPE" << "E3: Variable not found: NOPE";
    QTest::newRow("DecodeDate year") << "Y := 0; M := 0; D := 0; DecodeDate(EncodeDate(2020, 5, 17), Y, M, D); R := Y * 10000 + M * 100 + D;" << "R" << "20200517";
    QTest::newRow("DecodeTime") << "H := 0; N := 0; S := 0; MS := 0; DecodeTime(EncodeTime(10, 20, 30, 400), H, N, S, MS); R := H * 1000000 + N * 10000 + S * 100 + MS / 100;" << "R" << "10203004";
    QTest::newRow("DecodeDate needs numbers") << "Y := ''; M := 0; D := 0; DecodeDate(1, Y, M, D);" << "Y" << "E7: Invalid parameters, function DECODEDATE";
    QTest::newRow("Val") << "V := 0; C := 0; Val('12.5', V, C);" << "V" << "12.5";
    QTest::newRow("Val code") << "V := 0; C := 0; Val('12x', V, C);" << "C" << "3";
    QTest::newRow("Val complete") << "V := 0; C := 5; Val('7', V, C);" << "C" << "0";
}

void TstKvScriptFunc::varArguments()
{
    QFETCH(QString, script);
    QFETCH(QString, var);
    QFETCH(QString, expected);
    QCOMPARE(run(script, var), expected);
}

void TstKvScriptFunc::registration()
{
    TKvScriptCalc c;
    SetFunctions(&c);
    QStringList names, descr;
    c.GetFuncNames(&names);
    c.GetFuncDescriptions(&descr);
    QCOMPARE(names.size(), 52);
    QCOMPARE(names.first(), QStringLiteral("Val"));
    QCOMPARE(names.last(), QStringLiteral("Max"));
    QCOMPARE(descr.at(names.indexOf("Format")), QString::fromUtf8("Форматировать строку  Format(const Format: string; const Args: array of const): string"));
    QCOMPARE(c.FindFunc("ROUND") != nullptr, true);
    QCOMPARE(c.Functions().at(size_t(names.indexOf("Now")))->Group, QString::fromUtf8("Дата/время"));
    // A host function takes its place in the table once the application installs it.
    QVERIFY(!SetScriptHostFunction(QStringLiteral("Round"), [](TKvScriptCalc&, TVarList&, TVar&) { return true; }));
    QVERIFY(SetScriptHostFunction(QStringLiteral("Chr"), [](TKvScriptCalc&, TVarList& a, TVar& r) {
        r = TVar::String(std::string(1, char(int(a.at(0).Num))));
        return true;
    }));
    TKvScriptCalc h;
    SetFunctions(&h);
    h.GetFuncNames(&names);
    QCOMPARE(names.size(), 53);
    QCOMPARE(names.indexOf("Chr"), names.indexOf("Max") + 1);
    QCOMPARE(runAndRead(h, "X := Chr(65);", "X"), QStringLiteral("'A'"));
    QVERIFY(SetScriptHostFunction(QStringLiteral("Chr"), PFunction()));
    QCOMPARE(ScriptFunctionTable().size(), 110);
}

QTEST_GUILESS_MAIN(TstKvScriptFunc)
#include "tst_kvscriptfunc.moc"
