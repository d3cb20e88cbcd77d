// Fuzzes the filter expressions of data sets ("QTY > 5 and NAME = 'x*'"): any text filters or
// fails with EFilterError, and never crashes. A text of whole numbers and + - * / ( ) is also
// reckoned here exactly (in 128 bits): a result that fits in 64 bits must keep the record holding
// it, and an overflow of 64 bits or a division by zero on the way must be refused, never rounded.
#include "framework/db/ClientDataSet.h"
#include "framework/db/DatabaseError.h"

#include <QDateTime>

#include <exception>
#include <limits>

namespace {
TClientDataSet* Table()
{
    static TClientDataSet* ds = [] {
        auto* t = new TClientDataSet();
        t->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        t->FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
        t->FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
        t->FieldDefs().Add(QStringLiteral("BORN"), ftDateTime);
        t->FieldDefs().Add(QStringLiteral("ACTIVE"), ftBoolean);
        t->CreateDataSet();
        t->AppendRecord({1, QStringLiteral("Alpha"), 10.5, QDateTime(QDate(2024, 1, 15), QTime(10, 0)), true});
        t->AppendRecord({2, QStringLiteral("Ёлка"), 2.5, QVariant(), false});
        t->AppendRecord({3, QVariant(), QVariant(), QDateTime(QDate(2020, 2, 29), QTime()), QVariant()});
        return t;
    }();
    return ds;
}
TClientDataSet* BigTable()
{
    static TClientDataSet* ds = [] {
        auto* t = new TClientDataSet();
        t->FieldDefs().Add(QStringLiteral("BIG"), ftLargeint);
        t->CreateDataSet();
        t->AppendRecord({QVariant(qlonglong(0))});
        return t;
    }();
    return ds;
}

// The exact value of an arithmetic text, as the filter's grammar reads it.
class TExactArith {
public:
    enum TState { Whole, Overflow, DivByZero, Skip };
    explicit TExactArith(const QString& AText) : FText(AText) {}
    TState Run(qint64& AValue)
    {
        __int128 v = Sum();
        Blanks();
        if (FPos != FText.size())
            FState = Skip;
        if (FState == Whole)
            AValue = qint64(v);
        return FState;
    }

private:
    static constexpr __int128 kMin = std::numeric_limits<qint64>::min();
    static constexpr __int128 kMax = std::numeric_limits<qint64>::max();
    void Blanks()
    {
        while (FPos < FText.size() && FText[FPos] == QLatin1Char(' '))
            ++FPos;
    }
    bool At(char c)
    {
        Blanks();
        return FPos < FText.size() && FText[FPos] == QLatin1Char(c);
    }
    void Fail(TState AState)
    {
        if (FState == Whole)
            FState = AState;
    }
    __int128 Checked(__int128 v)
    {
        if (v < kMin || v > kMax)
            Fail(Overflow);
        return FState == Whole ? v : 0;
    }
    __int128 Sum()
    {
        __int128 v = Term();
        while (FState == Whole && (At('+') || At('-'))) {
            const bool plus = FText[FPos++] == QLatin1Char('+');
            const __int128 w = Term();
            v = Checked(plus ? v + w : v - w);
        }
        return v;
    }
    __int128 Term()
    {
        __int128 v = Unary();
        while (FState == Whole && (At('*') || At('/'))) {
            const bool times = FText[FPos++] == QLatin1Char('*');
            const __int128 w = Unary();
            if (FState != Whole)
                break;
            if (times) {
                v = Checked(v * w);
            } else if (w == 0) {
                Fail(DivByZero);
            } else if (v % w != 0) {
                Fail(Skip); // a fraction: reckoned in doubles
            } else {
                v = Checked(v / w);
            }
        }
        return v;
    }
    __int128 Unary()
    {
        if (++FDepth > 200) {
            Fail(Skip);
            return 0;
        }
        __int128 v = 0;
        if (At('-')) {
            ++FPos;
            Blanks();
            const int start = FPos;
            while (FPos < FText.size() && FText[FPos] == QLatin1Char('0'))
                ++FPos;
            if (FText.mid(FPos, 19) == QLatin1String("9223372036854775808")
                && (FPos + 19 >= FText.size() || !FText[FPos + 19].isDigit())) {
                FPos += 19;
                v = kMin;
            } else {
                FPos = start;
                v = Checked(-Unary());
            }
        } else if (At('(')) {
            ++FPos;
            v = Sum();
            if (!At(')'))
                Fail(Skip);
            else
                ++FPos;
        } else if (FPos < FText.size() && FText[FPos].isDigit()) {
            QString digits;
            while (FPos < FText.size() && FText[FPos].isDigit())
                digits += FText[FPos++];
            bool fits = false;
            v = digits.toLongLong(&fits);
            if (!fits)
                Fail(Skip); // past 64 bits a literal is a double
        } else {
            Fail(Skip);
        }
        --FDepth;
        return v;
    }

    QString FText;
    int FPos = 0;
    int FDepth = 0;
    TState FState = Whole;
};

// Whole-number arithmetic: exact, or refused.
void CheckArithmetic(const QString& text)
{
    for (QChar c : text)
        if (!c.isDigit() && !QStringLiteral(" +-*/()").contains(c))
            return;
    qint64 value = 0;
    const TExactArith::TState state = TExactArith(text).Run(value);
    if (state == TExactArith::Skip)
        return;
    TClientDataSet* ds = BigTable();
    ds->SetFiltered(false);
    ds->Edit();
    ds->FieldByName(QStringLiteral("BIG"))->SetAsLargeInt(value);
    ds->Post();
    bool refused = false;
    try {
        ds->SetFilter(QStringLiteral("BIG = (") + text + QStringLiteral(")"));
        ds->SetFiltered(true);
    } catch (const EFilterError&) {
        refused = true;
    }
    if (state == TExactArith::Whole && (refused || ds->RecordCount() != 1))
        std::abort(); // a whole result lost or rounded
    if (state != TExactArith::Whole && !refused)
        std::abort(); // an overflow or a division by zero not said
    ds->SetFiltered(false);
    ds->SetFilter(QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TClientDataSet* ds = Table();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        ds->SetFiltered(false);
        ds->SetFilter(text);
        ds->SetFiltered(true);
        int n = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            ++n;
        if (n > 3)
            std::abort();
    } catch (const std::exception&) {
    }
    ds->SetFiltered(false);
    ds->SetFilter(QString());
    CheckArithmetic(text);
    return 0;
}
