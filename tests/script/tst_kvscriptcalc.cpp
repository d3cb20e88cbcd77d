// The script language: tokens, expressions, statements, procedures, errors and bad input.
#include "ScriptTestUtil.h"

#include "framework/testsupport/TestSupport.h"
#include "script/KvScriptCalc_p.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A few registered functions with known behaviour.
void registerTestFunctions(TKvScriptCalc& c)
{
    c.SetFunction(QStringLiteral("Now"), [](TKvScriptCalc&, TVarList& a, TVar& r) {
        if (!a.empty())
            return false;
        r = TVar::Number(42);
        return true;
    });
    c.SetFunction(QStringLiteral("SetX"), [](TKvScriptCalc&, TVarList& a, TVar&) {
        if (a.size() != 1)
            return false;
        a[0].Numeric = false;
        a[0].Str = "changed";
        return true;
    });
    c.SetFunction(QStringLiteral("Bad"), [](TKvScriptCalc&, TVarList&, TVar&) -> bool { throw Exception(QStringLiteral("bad")); });
    c.SetFunction(QStringLiteral("Refuse"), [](TKvScriptCalc&, TVarList&, TVar&) { return false; });
    c.SetFunction(QStringLiteral("ArgKinds"), [](TKvScriptCalc&, TVarList& a, TVar& r) {
        std::string s;
        for (const TVar& v : a)
            s += v.Name + (v.Numeric ? "#" : "$") + ";";
        r = TVar::String(s);
        return true;
    });
}

QString run(const QString& text, const QString& var)
{
    TKvScriptCalc c;
    registerTestFunctions(c);
    return runAndRead(c, text, var);
}

} // namespace

class TstKvScriptCalc : public QObject {
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void expressions_data();
    void expressions();
    void statements_data();
    void statements();
    void errors_data();
    void errors();
    void registeredFunctions();
    void functionRegistry();
    void runsShareVariables();
    void tokenFormAndCalc();
    void includeFiles();
    void stopAndPump();
    void windowEventsBetweenStatements_data();
    void windowEventsBetweenStatements();
    void floatingPointFault();
    void badInput_data();
    void badInput();
    void recursionFollowsTheStack_data();
    void recursionFollowsTheStack();
    void numericCalls_data();
    void numericCalls();
    void nestedStatementsSplitInLinearWork_data();
    void nestedStatementsSplitInLinearWork();
};

void TstKvScriptCalc::tokens_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("readable");
    QTest::newRow("case-insensitive") << "if x=1 then" << "IF X = 1 THEN  ";
    QTest::newRow("blanks") << "IF X = 1 THEN" << "IF X = 1 THEN  ";
    QTest::newRow("keyword inside a name") << "ORDER := ENDING" << "ORDER := ENDING  ";
    QTest::newRow("longest operator") << "A<>B<=C:=D" << "A <> B <= C := D  ";
    QTest::newRow("range") << "1..5" << "1 .. 5  ";
    QTest::newRow("dots in a name") << "X..Y a.b" << "X..Y A.B  ";
    QTest::newRow("line remark") << "X // rest\nY" << "X Y  ";
    QTest::newRow("brace remark") << "X { a } Y" << "X Y  ";
    QTest::newRow("brace remark ends at line end") << "X { a\nY" << "X Y  ";
    QTest::newRow("lone closing brace") << "X } Y" << "X Y  ";
    QTest::newRow("braces in a string") << "'{x}' 'Ab'" << "'{x}' 'Ab'  ";
    QTest::newRow("doubled apostrophe") << "'it''s'" << "'it' 's'  ";
    QTest::newRow("unterminated string runs to the end") << "'ab cd" << "'ab cd  ";
    QTest::newRow("cyrillic upper case") << QString::fromUtf8("итог ёж") << QString::fromUtf8("ИТОГ ЁЖ  ");
    QTest::newRow("control characters end reading") << QString("X \f Y") << "X  ";
    QTest::newRow("number with letters") << "12AB 1E5" << "12AB 1E5  ";
}

void TstKvScriptCalc::tokens()
{
    QFETCH(QString, source);
    QFETCH(QString, readable);
    std::string parsed = TKvScriptCalc::Parse(TCp1251::Encode(source).toStdString());
    QCOMPARE(TCp1251::Decode(QByteArray::fromStdString(TKvScriptCalc::UnParse(parsed, true))), readable);
}

void TstKvScriptCalc::expressions_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("expected");
    // Values and operators.
    QTest::newRow("division") << "7 / 2" << "3.5";
    QTest::newRow("precedence") << "2 + 3 * 4" << "14";
    QTest::newRow("parentheses") << "(2 + 3) * 4" << "20";
    QTest::newRow("left to right") << "10 - 2 - 3" << "5";
    QTest::newRow("prefix minus binds tighter than power") << "-2 ^ 2" << "4";
    QTest::newRow("power left to right") << "2 ^ 3 ^ 2" << "64";
    QTest::newRow("power above multiplication") << "2 * 3 ^ 2" << "18";
    QTest::newRow("negative power") << "2 ^ -1" << "0.5";
    QTest::newRow("fractional power") << "4 ^ 0.5" << "2";
    QTest::newRow("zero power") << "5 ^ 0" << "1";
    QTest::newRow("power of zero") << "0 ^ 3" << "0";
    QTest::newRow("comparison below addition") << "1 + 2 = 3" << "1";
    QTest::newRow("OR below comparison") << "1 = 1 OR 2 = 3" << "1";
    QTest::newRow("NOT binds to the primary") << "NOT 1 = 0" << "1";
    QTest::newRow("NOT is exact") << "NOT 0.5" << "0";
    QTest::newRow("NOT zero") << "NOT 0" << "1";
    QTest::newRow("AND is exact") << "TRUE AND 0.5" << "1";
    QTest::newRow("OR") << "0 OR 0" << "0";
    QTest::newRow("TRUE is a number") << "TRUE + 1" << "2";
    QTest::newRow("FALSE in parentheses") << "(FALSE)" << "0";
    QTest::newRow("BITAND") << "5 BITAND 3" << "1";
    QTest::newRow("BITAND unsigned") << "-1 BITAND -1" << "4294967295";
    QTest::newRow("BITOR") << "6 BITOR 3" << "7";
    QTest::newRow("BITXOR") << "6 BITXOR 3" << "5";
    QTest::newRow("SHL modulo 32") << "1 SHL 33" << "2";
    QTest::newRow("SHR") << "5 SHR 1" << "2";
    QTest::newRow("BITNOT") << "BITNOT 0" << "4294967295";
    QTest::newRow("parenthesized prefix") << "-(-1)" << "1";
    QTest::newRow("one stray token is dropped") << "1 2" << "1";
    QTest::newRow("doubled apostrophe gives the first string") << "'it''s'" << "'it'";
    QTest::newRow("empty string") << "''" << "''";
    QTest::newRow("join") << "'ab' + 'cd'" << "'abcd'";
    // Strings compare by byte.
    QTest::newRow("string less") << "'abc' < 'abd'" << "1";
    QTest::newRow("case counts") << "'B' > 'a'" << "0";
    QTest::newRow("prefix is less") << "'ab' < 'abc'" << "1";
    QTest::newRow("cyrillic above latin") << QString::fromUtf8("'Б' > 'Z'") << "1";
    QTest::newRow("yo before A") << QString::fromUtf8("'Ё' < 'А'") << "1";
    QTest::newRow("registered function without parentheses") << "Now" << "42";
    QTest::newRow("registered function with parentheses") << "Now()" << "42";
    // Errors.
    QTest::newRow("zero divide") << "1 / 0" << "E23: Zero divide";
    QTest::newRow("mixed plus") << "'a' + 1" << "E5: Invalid typecast (+)";
    QTest::newRow("mixed comparison") << "1 < 'a'" << "E5: Invalid typecast (<)";
    QTest::newRow("string times") << "'a' * 2" << "E5: Invalid operand type - string (*)";
    QTest::newRow("string OR") << "'a' OR 1" << "E5: Invalid operand type - string (OR)";
    QTest::newRow("string negated") << "-'a'" << "E5: Invalid operand type - string (-)";
    QTest::newRow("two prefix operators") << "- -1" << "E1: Unknown or invalid operator in expression: -";
    QTest::newRow("missing operand") << "1 +" << "E1: Unknown or invalid operator in expression: ";
    QTest::newRow("two stray tokens") << "1 2 3" << "E1: Error in expression";
    QTest::newRow("two points") << "1.5.2" << "E1: Invalid number: 1.5.2";
    QTest::newRow("exponent") << "1E5" << "E1: Invalid number: 1E5";
    QTest::newRow("unterminated string") << "'abc" << "E6: Unterminated string: 'abc;";
    QTest::newRow("missing parenthesis") << "(1 + 2" << "E2: ')' expected";
    QTest::newRow("unknown variable") << "Y" << "E3: Variable not found: Y";
    QTest::newRow("unknown function") << "Foo(1)" << "E8: Unknown function: FOO";
    QTest::newRow("unbalanced call") << "Now(1" << "E1: Invalid function params: 1 ";
    QTest::newRow("empty expression") << "" << "E1: Empty string - not expression";
}

void TstKvScriptCalc::expressions()
{
    QFETCH(QString, expr);
    QFETCH(QString, expected);
    QCOMPARE(run(QStringLiteral("R := ") + expr + QStringLiteral(";"), QStringLiteral("R")), expected);
}

void TstKvScriptCalc::statements_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("var");
    QTest::addColumn<QString>("expected");
    QTest::newRow("assignment replaces the kind") << "x := 1; x := 'a';" << "X" << "'a'";
    QTest::newRow("cyrillic names") << QString::fromUtf8("итог := 5; ИТОГ := Итог + 1;") << QString::fromUtf8("ИТОГ") << "6";
    QTest::newRow("function name as variable") << "Now := 5; X := Now;" << "X" << "42";
    QTest::newRow("the variable exists all the same") << "Now := 5; X := Now;" << "NOW" << "5";
    QTest::newRow("remarks") << "X := 1; // X := 2\nY := 3 { Y := 4 } ;" << "Y" << "3";
    // IF and its ELSE.
    QTest::newRow("else of the outer IF, inner false") << "A := 1; B := 0; X := 0; IF A THEN IF B THEN X := 1 ELSE X := 2;" << "X" << "0";
    QTest::newRow("else of the outer IF, outer false") << "A := 0; B := 0; X := 0; IF A THEN IF B THEN X := 1 ELSE X := 2;" << "X" << "2";
    QTest::newRow("BEGIN gives the ELSE to the inner IF") << "A := 1; B := 0; X := 0; IF A THEN BEGIN IF B THEN X := 1 ELSE X := 2 END;" << "X" << "2";
    QTest::newRow("ELSE IF chain") << "A := 2; IF A = 1 THEN X := 1 ELSE IF A = 2 THEN X := 2 ELSE X := 3;" << "X" << "2";
    QTest::newRow("IF 0.5 is false") << "IF 0.5 THEN X := 1 ELSE X := 2;" << "X" << "2";
    QTest::newRow("IF 0.9999999995 is true") << "IF 0.9999999995 THEN X := 1 ELSE X := 2;" << "X" << "1";
    // Loops.
    QTest::newRow("FOR") << "S := ''; FOR I := 1 TO 3 DO S := S + 'x';" << "S" << "'xxx'";
    QTest::newRow("FOR leaves the end value") << "FOR I := 1 TO 3 DO S := 1;" << "I" << "3";
    QTest::newRow("empty FOR leaves the variable") << "I := 7; FOR I := 3 TO 1 DO X := 1;" << "I" << "7";
    QTest::newRow("FOR bound truncated") << "N := 0; FOR I := 1 TO 2.5 DO N := N + 1;" << "N" << "2";
    QTest::newRow("DOWNTO") << "N := 0; FOR I := 3 DOWNTO 1 DO N := N * 10 + I;" << "N" << "321";
    QTest::newRow("changing the control variable") << "N := 0; FOR I := 1 TO 3 DO BEGIN I := 10; N := N + 1 END;" << "N" << "3";
    QTest::newRow("BREAK and CONTINUE in FOR") << "N := 0; FOR I := 1 TO 10 DO BEGIN IF I = 2 THEN CONTINUE; IF I = 5 THEN BREAK; N := N + I END;" << "N" << "8";
    QTest::newRow("WHILE 0.5 never runs") << "X := 0; WHILE 0.5 DO X := 1;" << "X" << "0";
    QTest::newRow("WHILE") << "I := 0; WHILE I < 5 DO I := I + 1;" << "I" << "5";
    QTest::newRow("REPEAT with BREAK") << "I := 0; REPEAT I := I + 1; IF I = 3 THEN BREAK; UNTIL I >= 3; Y := 1;" << "I" << "3";
    QTest::newRow("statement after REPEAT runs") << "I := 0; REPEAT I := I + 1; IF I = 3 THEN BREAK; UNTIL I >= 3; Y := 1;" << "Y" << "1";
    QTest::newRow("REPEAT runs once") << "I := 0; REPEAT I := I + 1 UNTIL 1;" << "I" << "1";
    QTest::newRow("nested loops") << "N := 0; FOR I := 1 TO 4 DO FOR J := 1 TO I DO N := N + 1;" << "N" << "10";
    // Numeric statements inside loops take shortcuts; whatever leaves numbers takes the general way.
    QTest::newRow("loop of negative numbers") << "S := 0; FOR I := -3 TO 2 DO S := S + I * 2;" << "S" << "-6";
    QTest::newRow("loop control variable read back") << "FOR I := -1099511627776 DOWNTO -1099511627778 DO X := I;" << "X" << "-1099511627778";
    QTest::newRow("loop turns a number into a string") << "S := 0; FOR I := 1 TO 3 DO S := S + 1; S := 'a'; FOR I := 1 TO 2 DO S := S + 'b';" << "S" << "'abb'";
    QTest::newRow("array filled and summed") << "FOR I := 0 TO 1999 DO A[I] := I * 2; S := 0; FOR I := 0 TO 1999 DO S := S + A[I];" << "S" << "3998000";
    QTest::newRow("array with a gap, then filled") << "A[5000] := 1; FOR I := 0 TO 600 DO A[I] := I; S := A[5000] + A[600];" << "S" << "601";
    QTest::newRow("element takes a string") << "FOR I := 0 TO 2 DO A[I] := I; A[1] := 'x'; S := A[1] + A[1];" << "S" << "'xx'";
    QTest::newRow("character of a string by index") << "S := 'abc'; FOR I := 1 TO 1 DO S[2] := 'X';" << "S" << "'aXc'";
    QTest::newRow("negative element keys") << "FOR I := -5 TO -1 DO A[I] := I; S := A[-5] + A[-1];" << "S" << "-6";
    QTest::newRow("fractional key truncated") << "A[2] := 7; S := A[2.5];" << "S" << "7";
    QTest::newRow("key just below an integer counts up") << "A[3] := 7; S := A[2.9999999999999];" << "S" << "7";
    QTest::newRow("negative fractional key") << "A[-2] := 5; S := A[-2.5];" << "S" << "5";
    QTest::newRow("IF of a negative fraction") << "IF -0.5 THEN X := 1 ELSE X := 2;" << "X" << "2";
    QTest::newRow("IF of a large number") << "IF 9000000000000000000 THEN X := 1 ELSE X := 2;" << "X" << "1";
    QTest::newRow("long chain of additions") << "S := 1" + QString(" + 1").repeated(300) + ";" << "S" << "301";
    QTest::newRow("deep nesting of element keys") << "A[0] := 0; S := " + QString("A[").repeated(60) + "0" + QString("]").repeated(60) + ";" << "S" << "0";
    QTest::newRow("procedure sees the caller's loop variable") << "PROCEDURE P(A); BEGIN A := A + I END; T := 0; FOR I := 1 TO 4 DO P(T); X := T;" << "X" << "10";
    QTest::newRow("recursion") << "FUNCTION F(N); BEGIN IF N < 2 THEN RESULT := N ELSE RESULT := F(N - 1) + F(N - 2) END; S := F(15);" << "S" << "610";
    // CASE.
    QTest::newRow("CASE list") << "X := 7; CASE X OF 1..3: Y := 1; 5, 7: Y := 2; ELSE Y := 0; END;" << "Y" << "2";
    QTest::newRow("CASE range") << "X := 2; CASE X OF 1..3: Y := 1; 5, 7: Y := 2; ELSE Y := 0; END;" << "Y" << "1";
    QTest::newRow("CASE string selector misses numbers") << "X := '7'; CASE X OF 1..3: Y := 1; 5, 7: Y := 2; ELSE Y := 0; END;" << "Y" << "0";
    QTest::newRow("CASE on strings") << "S := 'C'; CASE S OF 'A'..'M': Y := 1; ELSE Y := 2; END;" << "Y" << "1";
    QTest::newRow("CASE swapped range") << "CASE 2 OF 3..1: Y := 1; END;" << "Y" << "1";
    QTest::newRow("CASE first match wins") << "CASE 1 OF 1: Y := 1; 1: Y := 2; END;" << "Y" << "1";
    QTest::newRow("CASE ELSE anywhere") << "CASE 9 OF ELSE Y := 5; 1: Y := 1; END;" << "Y" << "5";
    QTest::newRow("CASE without match") << "Y := 0; CASE 9 OF 1: Y := 1; END;" << "Y" << "0";
    QTest::newRow("CASE with expressions") << "A := 4; CASE A * 2 OF A + 4: Y := 1; END;" << "Y" << "1";
    QTest::newRow("nested CASE") << "CASE 1 OF 1: CASE 2 OF 2: Y := 22; END; END;" << "Y" << "22";
    // GOTO.
    QTest::newRow("GOTO backwards") << "X := 0; L: X := X + 1; IF X < 10 THEN GOTO L;" << "X" << "10";
    QTest::newRow("GOTO out of a loop") << "FOR I := 1 TO 10 DO IF I = 3 THEN GOTO DONE; X := 0; DONE: Y := I;" << "Y" << "3";
    QTest::newRow("numeric label") << "X := 0; 10: X := X + 1; IF X < 3 THEN GOTO 10;" << "X" << "3";
    QTest::newRow("EXIT at the top") << "X := 1; EXIT; X := 2;" << "X" << "1";
    // User procedures.
    QTest::newRow("argument by reference") << "PROCEDURE Inc2(A); BEGIN A := A + 2 END; X := 1; Inc2(X);" << "X" << "3";
    QTest::newRow("expression argument by value") << "PROCEDURE Inc2(A); BEGIN A := A + 2 END; X := 1; Inc2(X + 0);" << "X" << "1";
    QTest::newRow("element argument by reference") << "PROCEDURE Inc2(A); BEGIN A := A + 2 END; B[2] := 1; Inc2(B[2]);" << "B[2]" << "3";
    QTest::newRow("caller variables restored") << "PROCEDURE P(); BEGIN G := 5 END; G := 1; P();" << "G" << "1";
    QTest::newRow("new variables dropped") << "PROCEDURE P(); BEGIN H := 5 END; P();" << "H" << "<none>";
    QTest::newRow("parameter hides a caller variable") << "PROCEDURE P(A); BEGIN A := 7 END; A := 1; X := 2; P(X);" << "A" << "1";
    QTest::newRow("arguments stored one by one") << "FUNCTION F(A, B); RESULT := A * 10 + B; A := 1; B := 2; X := F(B, A);" << "X" << "22";
    QTest::newRow("function result") << "FUNCTION F(A); BEGIN RESULT := A * 2 END; Y := F(4);" << "Y" << "8";
    QTest::newRow("function with a result type") << "FUNCTION F(A, B): INTEGER; RESULT := A - B; Y := F(4, 1);" << "Y" << "3";
    QTest::newRow("recursion") << "FUNCTION Fact(N); BEGIN IF N <= 1 THEN RESULT := 1 ELSE RESULT := N * Fact(N - 1) END; Y := Fact(10);" << "Y" << "3628800";
    QTest::newRow("EXIT ends the procedure") << "PROCEDURE P(A); BEGIN A := 1; EXIT; A := 2 END; X := 0; P(X); Y := 1;" << "X" << "1";
    QTest::newRow("procedure sees caller variables") << "FUNCTION F(); RESULT := G * 2; G := 21; Y := F();" << "Y" << "42";
    // Arrays and characters.
    QTest::newRow("element by expression") << "A[1+1] := 5; X := A[2];" << "X" << "5";
    QTest::newRow("index truncated") << "A[1.6] := 3; X := A[1];" << "X" << "3";
    QTest::newRow("negative index") << "A[-1] := 4; X := A[-1];" << "X" << "4";
    QTest::newRow("two dimensions") << "I := 1; M[I, 2] := 7; X := M[1,2];" << "X" << "7";
    QTest::newRow("element names") << "M[1, 2] := 7;" << "M[1,2]" << "7";
    QTest::newRow("character") << "S := 'abc'; X := S[2];" << "X" << "'b'";
    QTest::newRow("character of an element") << "A[1] := 'abc'; X := A[1][3];" << "X" << "'c'";
    QTest::newRow("assign a character") << "S := 'abc'; S[2] := 'X';" << "S" << "'aXc'";
    QTest::newRow("assign a character code") << "S := 'abc'; S[2] := 65;" << "S" << "'aAc'";
    QTest::newRow("character of an element assigned") << "A[1] := 'abc'; A[1][1] := 'z';" << "A[1]" << "'zbc'";
    QTest::newRow("sparse and dense elements") << "A[100000] := 1; FOR I := 0 TO 99999 DO A[I] := I; X := A[100000] + A[99999];" << "X" << "100000";
}

void TstKvScriptCalc::statements()
{
    QFETCH(QString, script);
    QFETCH(QString, var);
    QFETCH(QString, expected);
    QCOMPARE(run(script, var), expected);
}

void TstKvScriptCalc::errors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("lineNo");
    QTest::newRow("zero divide line") << "X := 1;\nY := 1 / 0;" << 23 << "Zero divide" << "Y := 1 / 0  " << 2;
    QTest::newRow("no = assignment") << "x = 1" << 1 << "Found =, expected :=, (, [ or ;" << "X = 1  " << 1;
    QTest::newRow("two stray tokens") << "X := 1 2 3;" << 1 << "Error in expression" << "X := 1 2 3  " << 1;
    QTest::newRow("BEGIN without END") << "X := 1;\n\nBEGIN X := 1;" << 10 << "END expected" << "BEGIN X := 1 ;  " << 3;
    QTest::newRow("nested BEGIN without END") << "BEGIN BEGIN X := 1; END;" << 10 << "END expected" << "BEGIN BEGIN X := 1 ; END ;  " << 1;
    QTest::newRow("END alone") << "X := 1; END;" << 11 << "Too many END" << "END ;  " << 1;
    QTest::newRow("REPEAT without UNTIL") << "REPEAT X := 1;" << 16 << "UNTIL expected" << "REPEAT X := 1 ;  " << 1;
    QTest::newRow("UNTIL alone") << "X := 1 UNTIL 1;" << 17 << "Too many UNTIL" << "X := 1 UNTIL 1 ;  " << 1;
    QTest::newRow("FOR without :=") << "FOR I = 1 TO 2 DO X := 1;" << 9 << QString::fromUtf8("Invalid орerator: = (':=' expected ") << "FOR I = 1 TO 2 DO X := 1  " << 1;
    QTest::newRow("FOR without TO") << "FOR I := 1 X := 2;" << 12 << "TO or DOWNTO expected" << "FOR I := 1 X := 2  " << 1;
    QTest::newRow("FOR without variable") << "FOR 1 := 1 TO 2 DO X := 1;" << 13 << "FOR control variable expected" << "FOR 1 := 1 TO 2 DO X := 1  " << 1;
    QTest::newRow("FOR without DO") << "FOR I := 1 TO 2 X := 1;" << 14 << "DO expected" << "FOR I := 1 TO 2 X := 1  " << 1;
    QTest::newRow("FOR over a string") << "FOR I := 'a' TO 2 DO X := 1;" << 1 << "Error in expression" << "FOR I := 'a' TO 2 DO X := 1  " << 1;
    QTest::newRow("WHILE without DO") << "WHILE 1 X := 1;" << 14 << "DO expected" << "WHILE 1 X := 1  " << 1;
    QTest::newRow("string condition") << "IF 'a' THEN X := 1;" << 1 << "Error in expression" << "IF 'a' THEN X := 1  " << 1;
    QTest::newRow("CASE without OF") << "CASE 1 X: Y := 1; END;" << 14 << "OF expected" << "CASE 1 X : Y := 1 ; END  " << 1;
    QTest::newRow("CASE with two ELSE") << "CASE 1 OF 2: Y := 1; ELSE Y := 2; ELSE Y := 3; END;" << 28 << "Too many ELSEin CASE statement" << "CASE 1 OF 2 : Y := 1 ; ELSE Y := 2 ; ELSE Y := 3 ; END  " << 1;
    QTest::newRow("CASE branch without colon") << "CASE 1 OF 2 Y := 1; END;" << 29 << ": expected" << "CASE 1 OF 2 Y := 1 ; END  " << 1;
    QTest::newRow("CASE branch without labels") << "CASE 1 OF : Y := 1; END;" << 29 << "Range defininition expected" << "CASE 1 OF : Y := 1 ; END  " << 1;
    QTest::newRow("CASE range of two kinds") << "CASE 1 OF 1..'a': Y := 1; END;" << 1 << "Invalid typecast in CASE range" << "CASE 1 OF 1 .. 'a' : Y := 1 ; END  " << 1;
    QTest::newRow("loop assigns a plain variable over an array") << "A[1] := 1; FOR I := 1 TO 2 DO A := I;" << 24 << "Array with same name exist : A" << "A := I  " << 1;
    QTest::newRow("loop assigns a character of a number") << "X := 1; FOR I := 1 TO 2 DO X[I] := 1;" << 5 << "Invalid variable type: X" << "X [ I ] := 1  " << 1;
    QTest::newRow("loop reads a missing element") << "S := 0;\nFOR I := 0 TO 2 DO S := S + A[I];" << 3 << "Variable not found: A[0]" << "S := S + A [ I ]  " << 2;
    QTest::newRow("ELSE alone") << "ELSE X := 1;" << 9 << "ELSE without IF" << "ELSE X := 1  " << 1;
    QTest::newRow("THEN alone") << "THEN;" << 9 << "Invalid operator: THEN" << "THEN  " << 1;
    QTest::newRow("label without statement") << "L: ;" << 9 << "Invalid operator: " << "L :  " << 1;
    QTest::newRow("GOTO a string") << "GOTO 'x';" << 1 << "Invalid label in GOTO" << "GOTO 'x'  " << 1;
    QTest::newRow("GOTO with more") << "GOTO L M;" << 1 << "Error in GOTO statement" << "GOTO L M  " << 1;
    QTest::newRow("GOTO nowhere") << "GOTO NOWHERE;" << 18 << "Label NOWHERE not exist or unreacheble" << "GOTO NOWHERE  " << 1;
    QTest::newRow("GOTO into a block") << "GOTO IN; BEGIN IN: X := 1 END;" << 18 << "Label IN not exist or unreacheble" << "GOTO IN  " << 1;
    QTest::newRow("BREAK at the top") << "BREAK;" << 15 << "BREAK outside loop" << "BREAK  " << 1;
    QTest::newRow("CONTINUE in a block") << "BEGIN CONTINUE END;" << 15 << "CONTINUE outside loop" << "BEGIN CONTINUE END  " << 1;
    QTest::newRow("BREAK with more") << "BREAK 1;" << 1 << "Invalid BREAK operator" << "BREAK 1  " << 1;
    QTest::newRow("procedure without name") << "PROCEDURE ;" << 4 << "Invalid procedure name" << "PROCEDURE  " << 1;
    QTest::newRow("procedure without parentheses") << "PROCEDURE P; BEGIN END;" << 2 << "( expected" << "PROCEDURE P  " << 1;
    QTest::newRow("bad parameter list") << "PROCEDURE P(1); X := 1;" << 7 << "Invalid function call" << "PROCEDURE P ( 1 )  " << 1;
    QTest::newRow("duplicate procedure") << "PROCEDURE P(); X := 1; PROCEDURE P(); X := 2;" << 24 << "Duplicate procedure name" << "PROCEDURE P ( )  " << 1;
    QTest::newRow("BREAK leaves a procedure") << "PROCEDURE P(); BEGIN BREAK END; FOR I := 1 TO 2 DO P();" << 15 << "BREAK outside loop" << "P ( )  " << 1;
    QTest::newRow("GOTO leaves a procedure") << "PROCEDURE P(); BEGIN GOTO L END; L: P();" << 18 << "Label L not exist or unreacheble" << "L : P ( )  " << 1;
    QTest::newRow("declaration in a block") << "BEGIN PROCEDURE P(); END;" << 9 << "Invalid operator: PROCEDURE" << "PROCEDURE P ( )  " << 1;
    QTest::newRow("missing result") << "FUNCTION F(A); BEGIN B := A END; Y := F(4);" << 26 << "Function must return result : F" << "Y := F ( 4 )  " << 1;
    QTest::newRow("wrong argument count") << "FUNCTION F(A); RESULT := A; Y := F(1, 2);" << 7 << "Wrong parameters amount, procedure F" << "Y := F ( 1 , 2 )  " << 1;
    QTest::newRow("bad argument") << "FUNCTION F(A); RESULT := A; Y := F(Z);" << 3 << "Variable not found: Z" << "Y := F ( Z )  " << 1;
    QTest::newRow("bad parameter name") << "PROCEDURE P(A.B); X := 1; P(1);" << 24 << "Duplicate variable name: A.B" << "P ( 1 )  " << 1;
    QTest::newRow("invalid target") << "A.B := 1;" << 4 << "Invalid variable name: A.B" << "A.B := 1  " << 1;
    QTest::newRow("number statement") << "1X := 2;" << 9 << "Invalid operator: 1X" << "1X := 2  " << 1;
    QTest::newRow("missing bracket") << "X := A[1;" << 21 << "] expected" << "X := A [ 1  " << 1;
    QTest::newRow("string index") << "A[1] := 1; X := A['a'];" << 5 << "Invalid index: 'a' " << "X := A [ 'a' ]  " << 1;
    QTest::newRow("bad index") << "X := A[1 2 3];" << 1 << "Error in expression: 1 2 3 " << "X := A [ 1 2 3 ]  " << 1;
    // A number array stops on a malformed index as a text array does, reading or writing.
    QTest::newRow("bad index, number written") << "A[2 2 2] := 9;" << 1 << "Error in expression: 2 2 2 " << "A [ 2 2 2 ] := 9  " << 1;
    QTest::newRow("bad index, text written") << "A[2 2 2] := 'x';" << 1 << "Error in expression: 2 2 2 " << "A [ 2 2 2 ] := 'x'  " << 1;
    QTest::newRow("bad index, number read") << "A[2] := 1; X := A[2 2 2] + 1;" << 1 << "Error in expression: 2 2 2 " << "X := A [ 2 2 2 ] + 1  " << 1;
    QTest::newRow("bad index in a loop") << "FOR I := 1 TO 3 DO A[I I I] := I;" << 1 << "Error in expression: I I I " << "A [ I I I ] := I  " << 1;
    QTest::newRow("element not found") << "A[2] := 5; X := A[3];" << 3 << "Variable not found: A[3]" << "X := A [ 3 ]  " << 1;
    QTest::newRow("plain name of an array") << "A[2] := 5; X := A;" << 24 << "Array with same name exist : A" << "X := A  " << 1;
    QTest::newRow("assign a plain name of an array") << "A[2] := 5; A := 1;" << 24 << "Array with same name exist : A" << "A := 1  " << 1;
    QTest::newRow("two lists on a variable") << "A := 'x'; A[1][2] := 3;" << 24 << "Variable with same name exist : A" << "A [ 1 ] [ 2 ] := 3  " << 1;
    QTest::newRow("character of a number") << "N := 1; N[1] := 'a';" << 5 << "Invalid variable type: N" << "N [ 1 ] := 'a'  " << 1;
    QTest::newRow("read character of a number") << "N := 1; X := N[1];" << 5 << "Invalid variable type: N" << "X := N [ 1 ]  " << 1;
    QTest::newRow("character out of range") << "S := 'abc'; X := S[4];" << 19 << "String index out of range: 4" << "X := S [ 4 ]  " << 1;
    QTest::newRow("character index list") << "S := 'abc'; X := S[1,2];" << 19 << "Invalid string index" << "X := S [ 1 , 2 ]  " << 1;
    QTest::newRow("assign character out of range") << "S := 'abc'; S[5] := 'x';" << 19 << "String index out of range: 5" << "S [ 5 ] := 'x'  " << 1;
    QTest::newRow("character code too big") << "S := 'abc'; S[2] := 300;" << 20 << "Character value out of range: 300" << "S [ 2 ] := 300  " << 1;
    QTest::newRow("two characters") << "S := 'abc'; S[2] := 'xy';" << 20 << "Character expected: 'xy'" << "S [ 2 ] := 'xy'  " << 1;
    QTest::newRow("unterminated string") << "X := 'abc" << 6 << "Unterminated string: 'abc" << "X := 'abc  " << 1;
    QTest::newRow("USES a number") << "USES 1;" << 1 << "Invalid filename \"1 \" in USES statement" << "USES 1  " << 1;
    QTest::newRow("INCLUDE a missing file") << "INCLUDE 'no/such/file.txt';" << 25 << "Can't open file \"'no/such/file.txt' \", error code 2" << "INCLUDE 'no/such/file.txt'  " << 1;
    QTest::newRow("refused function") << "X := Refuse(1);" << 7 << "Invalid parameters, function REFUSE" << "X := REFUSE ( 1 )  " << 1;
    QTest::newRow("function raising") << "X := Bad();" << 7 << "Invalid parameters, function BAD : bad" << "X := BAD ( )  " << 1;
    QTest::newRow("bad function argument") << "X := ArgKinds(1 2 3);" << 7 << "Invalid expression in function params: 1 2 3 " << "X := ARGKINDS ( 1 2 3 )  " << 1;
    QTest::newRow("unknown procedure statement") << "Foo();" << 8 << "Unknown function: FOO" << "FOO ( )  " << 1;
    QTest::newRow("bare name statement") << "Foo;" << 3 << "Variable not found: FOO" << "FOO  " << 1;
}

void TstKvScriptCalc::errors()
{
    QFETCH(QString, script);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, line);
    QFETCH(int, lineNo);
    TKvScriptCalc c;
    registerTestFunctions(c);
    QVERIFY(!c.Execute(script));
    QCOMPARE(c.ErrCode, code);
    QCOMPARE(c.ErrorMessage(), message);
    QCOMPARE(TCp1251::Decode(QByteArray::fromStdString(c.ErrLine)), line);
    QCOMPARE(c.ErrLineNo, lineNo);
}

void TstKvScriptCalc::registeredFunctions()
{
    // A "var" argument is written back only when the call succeeds and the argument is a variable.
    QCOMPARE(run("S := 'a'; SetX(S);", "S"), QStringLiteral("'changed'"));
    QCOMPARE(run("S := 'a'; SetX(S + '');", "S"), QStringLiteral("'a'"));
    QCOMPARE(run("A[3] := 1; SetX(A[3]);", "A[3]"), QStringLiteral("'changed'"));
    QCOMPARE(run("I := 3; A[3] := 1; SetX(A[I]);", "A[3]"), QStringLiteral("1"));
    // Brackets do not protect a comma of an argument list.
    QCOMPARE(run("A := 1; B := 'x'; X := ArgKinds(A, B, 1, A + 1);", "X"), QStringLiteral("'VAR#;VAR$;VALUE#;VALUE#;'"));
    QCOMPARE(run("A[1] := 1; X := ArgKinds(A[1,2]);", "X"), QStringLiteral("E21: ] expected"));
}

void TstKvScriptCalc::functionRegistry()
{
    TKvScriptCalc c;
    auto one = [](TKvScriptCalc&, TVarList&, TVar& r) { r = TVar::Number(1); return true; };
    auto two = [](TKvScriptCalc&, TVarList&, TVar& r) { r = TVar::Number(2); return true; };
    QVERIFY(c.SetFunction(QStringLiteral(" First "), one, QStringLiteral("G1"), QStringLiteral("D1")));
    QVERIFY(c.SetFunction(QStringLiteral("Second"), one, QStringLiteral("G2"), QStringLiteral("D2")));
    QVERIFY(!c.SetFunction(QStringLiteral("1bad"), one));
    QVERIFY(c.SetFunction(QStringLiteral("FIRST"), two, QStringLiteral("G3"), QStringLiteral("D3")));
    QStringList names, descr;
    c.GetFuncNames(&names);
    c.GetFuncDescriptions(&descr);
    QCOMPARE(names, QStringList({"First", "Second"}));
    QCOMPARE(descr, QStringList({"D1", "D2"}));
    QCOMPARE(runAndRead(c, "X := first;", "X"), QStringLiteral("2"));
    QVERIFY(c.SetFunction(QStringLiteral("First"), PFunction()));
    c.GetFuncNames(&names);
    QCOMPARE(names, QStringList({"Second"}));
    // The same text runs again after the function is gone: FIRST is now a variable.
    QCOMPARE(runAndRead(c, "X := first;", "X"), QStringLiteral("E3: Variable not found: FIRST"));
}

void TstKvScriptCalc::runsShareVariables()
{
    TKvScriptCalc c;
    QVERIFY(c.Execute(QStringLiteral("PROCEDURE P(); X := 1; A := 5;")));
    QCOMPARE(runAndRead(c, "B := A + 1;", "B"), QStringLiteral("6"));
    QCOMPARE(runAndRead(c, "P();", "A"), QStringLiteral("E8: Unknown function: P"));
    // The same text twice: the second run reuses the prepared text and sees the first's variables.
    QVERIFY(c.Execute(QStringLiteral("N := 6;")));
    QVERIFY(c.Execute(QStringLiteral("N := N + 1;")));
    QVERIFY(c.Execute(QStringLiteral("N := N + 1;")));
    QCOMPARE(runAndRead(c, "", "N"), QStringLiteral("8"));
    c.ClearVars();
    QCOMPARE(runAndRead(c, "", "N"), QStringLiteral("<none>"));
    // Host access to variables.
    QVERIFY(c.SetVarNum(" total ", 2.5));
    QVERIFY(c.SetVar(TVar::String("abc", "S")));
    QVERIFY(c.SetVar(TVar::Number(9, "A[4]")));
    QVERIFY(!c.SetVar(TVar::Number(1, "1X")));
    QCOMPARE(runAndRead(c, "X := TOTAL * 2 + A[4]; S[1] := 'z';", "X"), QStringLiteral("14"));
    TVar v;
    QVERIFY(c.VarByName("s", v));
    QCOMPARE(v.Text(), QStringLiteral("zbc"));
    QVERIFY(c.VarIndex("X") >= 0);
    QCOMPARE(c.VarIndex("NOPE"), -1);
}

void TstKvScriptCalc::tokenFormAndCalc()
{
    TKvScriptCalc c;
    std::string form = TKvScriptCalc::Parse("x := 'Ab' + 1 // note");
    QCOMPARE(form, std::string("\x7F" "AX" "\x7F]:=" "\x7F" "B'Ab'" "\x7FP+" "\x7F" "B1"));
    QCOMPARE(TKvScriptCalc::UnParse(TKvScriptCalc::Parse("A [ 3 ]"), false), std::string("A[3]"));
    // A text holding the byte 0x7F is token form.
    QVERIFY(c.Execute(TKvScriptCalc::Parse("X := 5")));
    QCOMPARE(runAndRead(c, "", "X"), QStringLiteral("5"));
    TVar r;
    QVERIFY(c.Calc(TKvScriptCalc::Parse("X * 2 + 1"), r));
    QCOMPARE(scriptRepr(r), QStringLiteral("11"));
    QVERIFY(!c.Calc(TKvScriptCalc::Parse("1 / 0"), r));
    QCOMPARE(c.ErrCode, 23);
    // Garbage token form: codes out of range read as unknown tokens, never a crash.
    c.Clear();
    QVERIFY(!c.Execute(std::string("\x7F\x01X\x7F\xFFY")));
    QCOMPARE(c.ErrCode, 9);
}

void TstKvScriptCalc::includeFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("lib.txt", "FUNCTION Twice(A); RESULT := A * 2; LOADED := 1;");
    write("self.txt", "X := 1; INCLUDE '" + dir.filePath("self.txt").toLocal8Bit() + "';");
    QByteArray lib = dir.filePath("lib.txt").toLocal8Bit();
    QCOMPARE(run("USES '" + lib + "'; Y := Twice(21);", "Y"), QStringLiteral("42"));
    QCOMPARE(run("USES '" + lib + "';", "LOADED"), QStringLiteral("<none>"));
    QCOMPARE(run("INCLUDE '" + lib + "';", "LOADED"), QStringLiteral("1"));
    TKvScriptCalc c;
    QVERIFY(!c.Execute(QString("INCLUDE '" + dir.filePath("self.txt") + "';")));
    QCOMPARE(c.ErrCode, 25);
    QVERIFY(c.ErrorMessage().startsWith(QStringLiteral("Recursive INCLUDE of file")));
    // A loader supplied by the host.
    c.IncludeLoader = [](const std::string& name, std::string& text, int& err) {
        if (name != "virtual")
            return err = 2, false;
        text = "V := 7;";
        return true;
    };
    QCOMPARE(runAndRead(c, "INCLUDE 'virtual'; W := V + 1;", "W"), QStringLiteral("8"));
}

void TstKvScriptCalc::stopAndPump()
{
    TKvScriptCalc c;
    int calls = 0;
    c.ProcessProc = [&] {
        if (++calls == 1000)
            c.Stop = true;
    };
    QVERIFY(c.Execute(QStringLiteral("X := 0; WHILE 1 DO X := X + 1;")));
    QVERIFY(calls >= 1000 && calls < 1010);
    // An explosion of calls ends as well: a stopped run starts no more user procedures.
    calls = 0;
    QVERIFY(c.Execute(QStringLiteral("FUNCTION F(N); BEGIN IF N > 0 THEN RESULT := F(N - 1) + F(N - 1) ELSE RESULT := 0 END; X := F(60);")));
    QVERIFY(calls < 5000);
    // Without ProcessProc the pump hook runs; a quit request ends the run.
    c.ProcessProc = nullptr;
    int pumps = 0;
    TKvScriptCalc::SetDefaultPump([&] { return ++pumps >= 2; });
    QVERIFY(c.Execute(QStringLiteral("WHILE 1 DO X := X + 1;")));
    QCOMPARE(pumps, 2);
    TKvScriptCalc::SetDefaultPump(nullptr);
}

// Without a pump of the host's, a run dispatches the thread's waiting events itself: a timer's
// handler runs while the script loops, cannot start a run of the same instance, and ends the run
// where it stands by setting Stop or by a quit request.
void TstKvScriptCalc::windowEventsBetweenStatements_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("a handler sets Stop") << false;
    QTest::newRow("a quit request") << true;
}

void TstKvScriptCalc::windowEventsBetweenStatements()
{
    QFETCH(bool, quit);
    TKvScriptCalc c;
    bool fired = false;
    QString refused;
    QTimer::singleShot(0, [&] {
        fired = true;
        try {
            c.Execute(QStringLiteral("Y := 1;"));
        } catch (const std::exception& e) {
            refused = QString::fromUtf8(e.what());
        }
        if (quit)
            QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        else
            c.Stop = true;
    });
    QVERIFY(c.Execute(QStringLiteral("X := 0; WHILE X < 300000000 DO X := X + 1; DONE := 1;")));
    QVERIFY(fired);
    QVERIFY2(!refused.isEmpty(), "the handler ran the busy instance");
    TVar v;
    QVERIFY(!c.VarByName("Y", v));
    QVERIFY(!c.VarByName("DONE", v));
}

void TstKvScriptCalc::floatingPointFault()
{
    TKvScriptCalc c;
    bool thrown = false;
    try {
        c.Execute(QStringLiteral("X := 10 ^ 5000;"));
    } catch (const EScriptMathError&) {
        thrown = true;
    }
    QVERIFY(thrown);
    thrown = false;
    try {
        c.Execute(QStringLiteral("PROCEDURE P(A); X := (0 - 2) ^ 0.5; Y := 1; P(Y);"));
    } catch (const EScriptMathError&) {
        thrown = true;
    }
    QVERIFY(thrown);
    // The interpreter is usable afterwards.
    QCOMPARE(runAndRead(c, "Z := 1;", "Z"), QStringLiteral("1"));
}

void TstKvScriptCalc::badInput_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("code");
    QByteArray longSum = "X := 1";
    while (longSum.size() < 1000000)
        longSum += "+1";
    QTest::newRow("1 MB expression") << longSum + ";" << 0;
    QTest::newRow("deep parentheses") << "X := " + QByteArray(300000, '(') + "1" + QByteArray(300000, ')') + ";" << 27;
    QTest::newRow("deep calls") << "X := " + QByteArray("Abs(").repeated(100000) + "1" + QByteArray(100000, ')') + ";" << 27;
    QTest::newRow("deep indexes") << "A[1] := 1; X := " + QByteArray("A[").repeated(100000) + "1" + QByteArray(100000, ']') + ";" << 27;
    QTest::newRow("deep blocks") << QByteArray("BEGIN ").repeated(200000) + "X := 1" + QByteArray(" END").repeated(200000) + ";" << 27;
    QTest::newRow("deep IF") << QByteArray("IF 1 THEN ").repeated(200000) + "X := 1;" << 27;
    QTest::newRow("infinite recursion") << QByteArray("PROCEDURE P(); P(); P();") << 27;
    QTest::newRow("infinite numeric recursion") << QByteArray("FUNCTION F(N); RESULT := F(N + 1) + 1; X := F(1);") << 27;
    QTest::newRow("unbalanced END") << QByteArray("END END END") << 11;
    QTest::newRow("unterminated string") << QByteArray("X := 'abc;\nY := 1;") << 6;
    QTest::newRow("only remarks") << QByteArray("{ nothing") << 0;
}

void TstKvScriptCalc::badInput()
{
    QFETCH(QByteArray, script);
    QFETCH(int, code);
    TKvScriptCalc c;
    c.SetFunction(QStringLiteral("Abs"), [](TKvScriptCalc&, TVarList& a, TVar& r) {
        r = a.empty() ? TVar::Number(0) : a[0];
        return true;
    });
    c.Execute(script.toStdString());
    QCOMPARE(c.ErrCode, code);
}

// Recursion is stopped by the room left on the running thread's stack, not by a fixed count: a
// recursion thousands deep runs where the stack holds it, and a small stack ends it with error 27.
void TstKvScriptCalc::recursionFollowsTheStack_data()
{
    QTest::addColumn<int>("stackKiB"); // 0: the test's own thread
    QTest::addColumn<bool>("general"); // keeps the procedure off the numeric shortcut
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("code");
    QTest::newRow("3000 deep, numeric") << 0 << false << 3000 << 0;
    QTest::newRow("2500 deep, general") << 0 << true << 2500 << 0;
    QTest::newRow("64 MiB thread, 20000 deep, numeric") << 65536 << false << 20000 << 0;
    QTest::newRow("64 MiB thread, 10000 deep, general") << 65536 << true << 10000 << 0;
    QTest::newRow("256 KiB thread, 5000 deep, numeric") << 256 << false << 5000 << 27;
    QTest::newRow("256 KiB thread, 5000 deep, general") << 256 << true << 5000 << 27;
    QTest::newRow("256 KiB thread, 20 deep") << 256 << true << 20 << 0;
}

void TstKvScriptCalc::recursionFollowsTheStack()
{
    QFETCH(int, stackKiB);
    QFETCH(bool, general);
    QFETCH(int, depth);
    QFETCH(int, code);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer makes every frame several times larger: a depth that must run is scaled down.
    if (code == 0)
        depth /= 8;
#endif
    const std::string script = std::string("FUNCTION F(N); BEGIN ") + (general ? "S := 'x'; " : "")
        + "IF N = 0 THEN RESULT := 0 ELSE RESULT := F(N - 1) + 1 END; X := F(" + std::to_string(depth) + ");";
    int err = -1;
    QString x;
    auto run = [&] {
        TKvScriptCalc c;
        c.Execute(script);
        err = c.ErrCode;
        TVar v;
        if (c.VarByName("X", v))
            x = scriptRepr(v);
    };
    if (stackKiB) {
        std::unique_ptr<QThread> t(QThread::create(run));
        t->setStackSize(uint(stackKiB) * 1024);
        t->start();
        QVERIFY(t->wait(60000));
    } else {
        run();
    }
    QCOMPARE(err, code);
    if (!code)
        QCOMPARE(x, QString::number(depth));
}

// Numeric procedures take a shortcut; every program here runs once as written and once with a
// statement that keeps its procedures on the general way ("@" marks where it goes), and both runs
// must end alike: the same error, the same values of the listed variables.
void TstKvScriptCalc::numericCalls_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("vars");
    QTest::newRow("fibonacci") << "FUNCTION Fib(N); BEGIN @ IF N < 2 THEN RESULT := N ELSE RESULT := Fib(N - 1) + Fib(N - 2) END; S := Fib(20);" << "S";
    QTest::newRow("caller's string parameter comes back") << "FUNCTION F(N); BEGIN @ RESULT := N * 2 END; N := 'text'; X := F(4);" << "N,X";
    QTest::newRow("caller's RESULT comes back") << "FUNCTION G(A); BEGIN @ RESULT := A + 1 END; FUNCTION F(A); BEGIN RESULT := 5; B := G(A); RESULT := RESULT + B END; X := F(1);" << "X";
    QTest::newRow("variable argument unchanged") << "FUNCTION F(A); BEGIN @ RESULT := A * A END; V := 3; X := F(V); Y := V;" << "X,Y";
    QTest::newRow("procedure statement") << "PROCEDURE P(A); BEGIN @ RESULT := A END; RESULT := 7; P(1); X := RESULT;" << "X";
    QTest::newRow("no result on one branch") << "FUNCTION F(N); BEGIN @ IF N > 3 THEN RESULT := N END; X := F(5); Y := F(1);" << "X,Y";
    QTest::newRow("too deep") << "FUNCTION F(N); BEGIN @ IF N = 0 THEN RESULT := 0 ELSE RESULT := F(N - 1) + 1 END; X := F(2000000);" << "X";
    QTest::newRow("string argument") << "FUNCTION F(N); BEGIN @ RESULT := N + 1 END; X := F(1); Y := F('a');" << "X,Y";
    QTest::newRow("global read inside") << "FUNCTION F(N); BEGIN @ RESULT := N + G END; G := 10; X := F(1); G := 'a'; Y := F(1);" << "X,Y";
    QTest::newRow("array parameter name") << "FUNCTION F(A); BEGIN @ RESULT := A END; A[1] := 5; X := F(2);" << "X";
    QTest::newRow("condition out of range") << "FUNCTION F(N); BEGIN @ IF N THEN RESULT := 1 ELSE RESULT := 2 END; X := F(0.5); Y := F(-1); Z := F(1E30);" << "X,Y,Z";
    QTest::newRow("zero divide inside") << "FUNCTION F(N); BEGIN @ RESULT := 1 / N END; X := F(2); Y := F(0);" << "X,Y";
    QTest::newRow("nested calls in arguments") << "FUNCTION F(A, B); BEGIN @ RESULT := A * 10 + B END; X := F(F(1, 2), F(3, 4)) - F(0, 1);" << "X";
    QTest::newRow("arguments stored one by one") << "FUNCTION F(A, B); BEGIN @ RESULT := A * 10 + B END; A := 1; B := 2; X := F(B, A); Y := F(B, C);" << "X,Y";
    QTest::newRow("calls inside a loop") << "FUNCTION Sq(N); BEGIN @ RESULT := N * N END; S := 0; FOR I := 1 TO 100 DO S := S + Sq(I);" << "S,I";
}

void TstKvScriptCalc::numericCalls()
{
    QFETCH(QString, script);
    QFETCH(QString, vars);
    auto run = [&](const QString& text) {
        TKvScriptCalc c;
        QStringList out;
        bool ok = false;
        try {
            ok = c.Execute(text);
        } catch (const Exception& e) {
            return QStringList{QStringLiteral("exception: ") + e.Message()};
        }
        if (!ok)
            out << scriptError(c);
        for (const QString& v : vars.split(QLatin1Char(','))) {
            TVar value;
            out << v + QLatin1Char('=') + (c.VarByName(v.toStdString(), value) ? scriptRepr(value) : QStringLiteral("<none>"));
        }
        return out;
    };
    QStringList fast = run(QString(script).replace(QLatin1Char('@'), QString()));
    QStringList general = run(QString(script).replace(QLatin1Char('@'), QStringLiteral("Z := 0;")));
    QCOMPARE(fast, general);
}

// Found by fuzzing: a megabyte of "if 1 then " took the parser 19 s. Each nested statement walked
// the rest of the text to find where it ends, so the work grew with the square of the nesting.
// The ends are found once for the whole text: twice the nesting costs about twice the tokens
// stepped over or looked up (counted by the splitter), not four times.
void TstKvScriptCalc::nestedStatementsSplitInLinearWork_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    QTest::newRow("if") << "if 1 then " << "";
    QTest::newRow("if else") << "if 0 then y := 1 else " << "";
    QTest::newRow("begin") << "begin " << " end";
    QTest::newRow("while") << "while x < 1 do " << "";
}

void TstKvScriptCalc::nestedStatementsSplitInLinearWork()
{
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    auto work = [&](int ADepth) {
        TKvScriptCalc c;
        const QString text = opening.repeated(ADepth) + QStringLiteral("x := x + 1") + closing.repeated(ADepth);
        const uint64_t before = KvScriptSplitWork();
        const QString x = runAndRead(c, QStringLiteral("x := 0; ") + text, QStringLiteral("x"));
        const uint64_t done = KvScriptSplitWork() - before;
        return qMakePair(x, done);
    };
    // Within the nesting of blocks the interpreter allows (256).
    const auto one = work(100);
    const auto two = work(200);
    QCOMPARE(one.first, QStringLiteral("1"));
    QCOMPARE(two.first, QStringLiteral("1"));
    const double growth = double(two.second) / double(one.second);
    QVERIFY2(growth < 3, qPrintable(QStringLiteral("%1 tokens at 100 deep, %2 at 200").arg(one.second).arg(two.second)));
}

QTEST_GUILESS_MAIN(TstKvScriptCalc)
#include "tst_kvscriptcalc.moc"
