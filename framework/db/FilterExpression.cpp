#include "framework/db/FilterExpression.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/ComparedValue.h"
#include "framework/db/DbCompare_p.h"
#include "framework/text/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>

namespace {

enum class NodeKind {
    Const, Field, Neg, Add, Sub, Mul, Div, Cmp, Like, In, IsNull, And, Or, Not, Func
};
enum class CmpOp { Eq, Ne, Lt, Le, Gt, Ge };

enum class Tok { End, Number, String, Ident, Field, LParen, RParen, Comma, Op, Plus, Minus, Star, Slash };

struct Token {
    Tok kind = Tok::End;
    QString text;
    double number = 0;
    qint64 integer = 0;
    bool isInteger = false;
    bool isMinMagnitude = false; // the digits of 2^63: whole only with a minus before them
    int pos = 1; // from 1
};

bool IsNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

bool IsWhole(const QVariant& v) { return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong; }

// Whole numbers are exact while they fit in 64 bits, and a fraction is a double: a whole number
// is never carried on past 64 bits, nor into a double that cannot hold it, nor is a double result
// taken when its rounding lost whole units (beyond 2^53 a double drops them). Each of these is an
// error said to the user, at the position of the operation: a rounded answer would keep or drop
// the wrong rows. A division by zero is said too, never an empty result.
constexpr double kExactWhole = 9007199254740992.0; // 2^53
const QString kFilterOverflow = QStringLiteral("переполнение при вычислении");
const QString kFilterInexact = QStringLiteral("результат нельзя вычислить без округления");
const QString kFilterDivisionByZero = QStringLiteral("деление на ноль");
const QString kFilterLiteralTooLarge = QStringLiteral("значение '%1' слишком велико для поля '%2'");
const QString kFilterLiteralTooSmall = QStringLiteral("значение '%1' слишком мало для поля '%2'");

const QString kFilterInField = QStringLiteral("%1 (поле '%2')");

bool IsArithReason(const QString& AReason)
{
    return AReason == kFilterOverflow || AReason == kFilterInexact || AReason == kFilterDivisionByZero;
}

[[noreturn]] void ArithFail(int pos, const QString& reason) { throw EFilterError(pos, reason); }

double ExactDouble(const QVariant& v, int pos)
{
    if (IsWhole(v)) {
        const qint64 x = v.toLongLong();
        if (x > qint64(kExactWhole) || x < -qint64(kExactWhole))
            ArithFail(pos, kFilterInexact);
    }
    return v.toDouble();
}

// A double result: one that left the doubles is an overflow; one past 2^53 must be exact.
QVariant CheckedDouble(double r, bool exact, int pos)
{
    if (!std::isfinite(r))
        ArithFail(pos, kFilterOverflow);
    if (std::fabs(r) >= kExactWhole && !exact)
        ArithFail(pos, kFilterInexact);
    return r;
}

// -v; a whole number whose negation leaves 64 bits is an overflow.
QVariant Negated(const QVariant& v, int pos)
{
    if (IsWhole(v)) {
        qint64 r = 0;
        if (__builtin_sub_overflow(qint64(0), qint64(v.toLongLong()), &r))
            ArithFail(pos, kFilterOverflow);
        return QVariant(qlonglong(r));
    }
    return QVariant(-v.toDouble());
}

enum class ArithOp { Add, Sub, Mul, Div };

QVariant Arith(ArithOp op, const QVariant& a, const QVariant& b, int pos)
{
    if (IsWhole(a) && IsWhole(b)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        case ArithOp::Add: overflow = __builtin_add_overflow(x, y, &r); break;
        case ArithOp::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
        case ArithOp::Mul: overflow = __builtin_mul_overflow(x, y, &r); break;
        case ArithOp::Div:
            if (y == 0)
                ArithFail(pos, kFilterDivisionByZero);
            if (y == -1 && x == std::numeric_limits<qint64>::min())
                ArithFail(pos, kFilterOverflow);
            if (x % y == 0)
                return QVariant(qlonglong(x / y));
            break; // a fraction
        }
        if (overflow)
            ArithFail(pos, kFilterOverflow);
        if (op != ArithOp::Div)
            return QVariant(qlonglong(r));
    }
    // A zero divisor is said as such before anything else of the operands.
    if (op == ArithOp::Div && b.toDouble() == 0)
        ArithFail(pos, kFilterDivisionByZero);
    const double x = ExactDouble(a, pos), y = ExactDouble(b, pos);
    switch (op) {
    case ArithOp::Add:
    case ArithOp::Sub: {
        const double yy = op == ArithOp::Add ? y : -y;
        const double r = x + yy;
        // The sum's rounding error, exactly (Knuth's two-sum).
        const double bv = r - x, av = r - bv;
        return CheckedDouble(r, (x - av) + (yy - bv) == 0, pos);
    }
    case ArithOp::Mul: {
        const double r = x * y;
        return CheckedDouble(r, std::fma(x, y, -r) == 0, pos);
    }
    case ArithOp::Div: {
        if (y == 0)
            ArithFail(pos, kFilterDivisionByZero);
        const double r = x / y;
        return CheckedDouble(r, std::fma(r, y, -x) == 0, pos);
    }
    }
    return {};
}

// A number as the arithmetic takes it: a whole number as 64 bits, anything else as a double.
QVariant NumericValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return QVariant(qlonglong(v.toLongLong()));
    case QMetaType::ULongLong:
        if (v.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant(qlonglong(v.toLongLong()));
        break;
    default:
        break;
    }
    return QVariant(v.toDouble());
}

ArithOp ArithKind(NodeKind k)
{
    switch (k) {
    case NodeKind::Add: return ArithOp::Add;
    case NodeKind::Sub: return ArithOp::Sub;
    case NodeKind::Mul: return ArithOp::Mul;
    default: return ArithOp::Div;
    }
}

} // namespace

struct TFilterExpression::Node {
    NodeKind kind = NodeKind::Const;
    int pos = 1;
    QVariant value;            // Const
    QString text;              // Const: a number as typed; Field: the name as typed
    bool stringLiteral = false;
    bool nullLiteral = false;
    FieldRef field;            // Field
    CmpOp op = CmpOp::Eq;      // Cmp
    bool prefix = false;       // Cmp with a literal ending in "*"
    bool negate = false;       // IsNull: IS NOT NULL
    QString func;              // Func
    std::vector<std::unique_ptr<Node>> kids;
    bool caseInsensitive = false;
};

using NodePtr = std::unique_ptr<TFilterExpression::Node>;

namespace {

// The first field a node reads, for the message of an error in its condition; null when none.
const TFilterExpression::Node* FirstField(const TFilterExpression::Node& n)
{
    if (n.kind == NodeKind::Field)
        return &n;
    for (const auto& kid : n.kids)
        if (const TFilterExpression::Node* f = FirstField(*kid))
            return f;
    return nullptr;
}

// An error worked out in a condition names the field the condition tests: the position alone
// tells the user nothing of a filter he never saw (a link's, a named one).
[[noreturn]] void FailInCondition(const EFilterError& e, const TFilterExpression::Node& condition)
{
    const TFilterExpression::Node* f = FirstField(condition);
    if (!f)
        throw e;
    throw EFilterError(e.Position(), kFilterInField.arg(e.Reason(), f->text));
}

} // namespace

namespace {

class Parser {
public:
    Parser(const QString& text, const TFilterExpression::Resolver& resolver, bool ci, bool noPartial)
        : FText(text), FResolver(resolver), FCi(ci), FNoPartial(noPartial)
    {
    }

    NodePtr ParseAll()
    {
        Advance();
        if (FTok.kind == Tok::End)
            return nullptr;
        NodePtr root = ParseOr();
        if (FTok.kind != Tok::End)
            Unexpected();
        return Condition(std::move(root));
    }

private:
    using Node = TFilterExpression::Node;

    [[noreturn]] void Fail(int pos, const QString& reason) { throw EFilterError(pos, reason); }
    [[noreturn]] void Unexpected()
    {
        if (FTok.kind == Tok::End)
            Fail(FTok.pos, msg::FilterUnexpectedEnd);
        Fail(FTok.pos, msg::FilterUnexpected.arg(FTok.text));
    }

    void SkipBlanks()
    {
        for (;;) {
            while (FPos < FText.size() && FText[FPos].isSpace())
                ++FPos;
            if (FPos + 1 < FText.size() && FText[FPos] == QLatin1Char('/') && FText[FPos + 1] == QLatin1Char('*')) {
                const int start = FPos;
                const int end = FText.indexOf(QLatin1String("*/"), FPos + 2);
                if (end < 0)
                    Fail(start + 1, msg::FilterUnclosedComment);
                FPos = end + 2;
                continue;
            }
            break;
        }
    }

    void Advance()
    {
        SkipBlanks();
        FTok = Token();
        FTok.pos = FPos + 1;
        if (FPos >= FText.size())
            return;
        const QChar c = FText[FPos];
        if (c.isDigit() || (c == QLatin1Char('.') && FPos + 1 < FText.size() && FText[FPos + 1].isDigit())) {
            int p = FPos;
            QString digits;
            bool isInt = true;
            while (p < FText.size() && FText[p].isDigit())
                digits += FText[p++];
            auto decimalAt = [&](int at) {
                if (at >= FText.size() || at + 1 >= FText.size() || !FText[at + 1].isDigit())
                    return false;
                if (FText[at] == QLatin1Char('.'))
                    return true;
                return FText[at] == QLatin1Char(',') && FListDepth == 0;
            };
            if (decimalAt(p)) {
                isInt = false;
                digits += QLatin1Char('.');
                ++p;
                while (p < FText.size() && FText[p].isDigit())
                    digits += FText[p++];
            }
            if (p < FText.size() && (FText[p] == QLatin1Char('e') || FText[p] == QLatin1Char('E'))) {
                int q = p + 1;
                if (q < FText.size() && (FText[q] == QLatin1Char('+') || FText[q] == QLatin1Char('-')))
                    ++q;
                if (q < FText.size() && FText[q].isDigit()) {
                    isInt = false;
                    digits += FText.mid(p, q - p);
                    p = q;
                    while (p < FText.size() && FText[p].isDigit())
                        digits += FText[p++];
                }
            }
            FTok.kind = Tok::Number;
            FTok.text = FText.mid(FPos, p - FPos);
            FTok.number = digits.toDouble();
            // A whole number is read as one exactly (never through a double); one past 64 bits
            // is a decimal.
            bool fits = false;
            FTok.integer = isInt ? digits.toLongLong(&fits) : 0;
            FTok.isInteger = isInt && fits;
            FTok.isMinMagnitude = false;
            if (isInt && !fits) {
                int z = 0;
                while (z < digits.size() - 1 && digits[z] == QLatin1Char('0'))
                    ++z;
                FTok.isMinMagnitude = QStringView(digits).mid(z) == QLatin1String("9223372036854775808");
            }
            FPos = p;
            return;
        }
        if (c == QLatin1Char('\'')) {
            int p = FPos + 1;
            QString s;
            for (;;) {
                if (p >= FText.size())
                    Fail(FTok.pos, msg::FilterUnclosedString);
                if (FText[p] == QLatin1Char('\'')) {
                    if (p + 1 < FText.size() && FText[p + 1] == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += FText[p++];
            }
            FTok.kind = Tok::String;
            FTok.text = s;
            FPos = p;
            return;
        }
        if (c == QLatin1Char('[')) {
            const int end = FText.indexOf(QLatin1Char(']'), FPos + 1);
            if (end < 0)
                Fail(FTok.pos, msg::FilterExpected.arg(QStringLiteral("«]»")));
            FTok.kind = Tok::Field;
            FTok.text = FText.mid(FPos + 1, end - FPos - 1);
            FPos = end + 1;
            return;
        }
        if (IsNameStart(c)) {
            int p = FPos + 1;
            while (p < FText.size() && IsNamePart(FText[p]))
                ++p;
            FTok.kind = Tok::Ident;
            FTok.text = FText.mid(FPos, p - FPos);
            FPos = p;
            return;
        }
        FTok.text = c;
        ++FPos;
        switch (c.unicode()) {
        case '(': FTok.kind = Tok::LParen; return;
        case ')': FTok.kind = Tok::RParen; return;
        case ',': FTok.kind = Tok::Comma; return;
        case '+': FTok.kind = Tok::Plus; return;
        case '-': FTok.kind = Tok::Minus; return;
        case '*': FTok.kind = Tok::Star; return;
        case '/': FTok.kind = Tok::Slash; return;
        case '=': FTok.kind = Tok::Op; return;
        case '<':
            FTok.kind = Tok::Op;
            if (FPos < FText.size() && (FText[FPos] == QLatin1Char('>') || FText[FPos] == QLatin1Char('='))) {
                FTok.text += FText[FPos];
                ++FPos;
            }
            return;
        case '>':
            FTok.kind = Tok::Op;
            if (FPos < FText.size() && FText[FPos] == QLatin1Char('=')) {
                FTok.text += FText[FPos];
                ++FPos;
            }
            return;
        default:
            Fail(FTok.pos, msg::FilterUnexpected.arg(FTok.text));
        }
    }

    bool IsKeyword(const char* word) const
    {
        return FTok.kind == Tok::Ident && FTok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    NodePtr Make(NodeKind kind, int pos)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->pos = pos;
        n->caseInsensitive = FCi;
        return n;
    }

    NodePtr Binary(NodeKind kind, int pos, NodePtr a, NodePtr b)
    {
        auto n = Make(kind, pos);
        n->kids.push_back(std::move(a));
        n->kids.push_back(std::move(b));
        return n;
    }

    // Whether a node yields a truth value; a Boolean field alone means "is true".
    static bool IsCondition(const Node& n)
    {
        switch (n.kind) {
        case NodeKind::Cmp:
        case NodeKind::Like:
        case NodeKind::In:
        case NodeKind::IsNull:
        case NodeKind::And:
        case NodeKind::Or:
        case NodeKind::Not:
            return true;
        case NodeKind::Const:
            return n.value.typeId() == QMetaType::Bool;
        case NodeKind::Field:
            return n.field.type == ftBoolean;
        default:
            return false;
        }
    }

    NodePtr Condition(NodePtr n)
    {
        if (!IsCondition(*n))
            Fail(n->pos, msg::FilterNotBoolean);
        return n;
    }

    NodePtr ParseOr()
    {
        const TDeeper deeper(*this);
        NodePtr left = ParseAnd();
        while (IsKeyword("OR")) {
            const int pos = FTok.pos;
            Advance();
            NodePtr right = ParseAnd();
            left = Binary(NodeKind::Or, pos, Condition(std::move(left)), Condition(std::move(right)));
        }
        return left;
    }

    NodePtr ParseAnd()
    {
        NodePtr left = ParseNot();
        while (IsKeyword("AND")) {
            const int pos = FTok.pos;
            Advance();
            NodePtr right = ParseNot();
            left = Binary(NodeKind::And, pos, Condition(std::move(left)), Condition(std::move(right)));
        }
        return left;
    }

    NodePtr ParseNot()
    {
        const TDeeper deeper(*this);
        if (IsKeyword("NOT")) {
            const int pos = FTok.pos;
            Advance();
            auto n = Make(NodeKind::Not, pos);
            n->kids.push_back(Condition(ParseNot()));
            return n;
        }
        return ParseCmp();
    }

    NodePtr ParseCmp()
    {
        NodePtr left = ParseSum();
        if (FTok.kind == Tok::Op) {
            const int pos = FTok.pos;
            const QString op = FTok.text;
            Advance();
            NodePtr right;
            try {
                right = ParseSum();
            } catch (const EFilterError& e) {
                // Only a fault of the arithmetic: the other errors name what they found.
                if (!IsArithReason(e.Reason()))
                    throw;
                FailInCondition(e, *left);
            }
            return BindCompare(op, pos, std::move(left), std::move(right));
        }
        if (IsKeyword("LIKE")) {
            const int pos = FTok.pos;
            Advance();
            NodePtr right = ParseSum();
            if (left->nullLiteral || right->nullLiteral)
                Fail(pos, msg::FilterNullCompare);
            return Binary(NodeKind::Like, pos, std::move(left), std::move(right));
        }
        if (IsKeyword("IN")) {
            const int pos = FTok.pos;
            Advance();
            if (FTok.kind != Tok::LParen)
                Fail(FTok.pos, msg::FilterExpected.arg(QStringLiteral("«(»")));
            ++FListDepth;
            Advance();
            auto n = Make(NodeKind::In, pos);
            const Node* target = left->kind == NodeKind::Field ? left.get() : nullptr;
            n->kids.push_back(std::move(left));
            for (;;) {
                NodePtr item = ParseSum();
                if (item->nullLiteral)
                    Fail(item->pos, msg::FilterNullCompare);
                if (target)
                    ConvertLiteral(*item, *target);
                n->kids.push_back(std::move(item));
                if (FTok.kind == Tok::Comma) {
                    Advance();
                    continue;
                }
                break;
            }
            --FListDepth;
            if (FTok.kind != Tok::RParen)
                Fail(FTok.pos, msg::FilterExpected.arg(QStringLiteral("«)»")));
            Advance();
            return n;
        }
        if (IsKeyword("IS")) {
            const int pos = FTok.pos;
            Advance();
            auto n = Make(NodeKind::IsNull, pos);
            if (IsKeyword("NOT")) {
                n->negate = true;
                Advance();
            }
            if (!IsKeyword("NULL"))
                Fail(FTok.pos, msg::FilterExpected.arg(QStringLiteral("NULL")));
            Advance();
            n->kids.push_back(std::move(left));
            return n;
        }
        return left;
    }

    // A literal next to a field takes the field's type. One that cannot is refused as the user
    // typed it: a number past a whole-number field's range as too large (or too small) for it.
    void ConvertLiteral(Node& lit, const Node& fieldNode)
    {
        const TFilterExpression::FieldRef& field = fieldNode.field;
        if (lit.kind != NodeKind::Const || lit.nullLiteral)
            return;
        if (IsStringType(field.type) || field.type == ftMemo || field.type == ftFmtMemo) {
            lit.value = lit.value.toString();
            return;
        }
        QVariant converted;
        QVariant source = lit.value;
        if (IsDateTimeType(field.type) && source.typeId() == QMetaType::QString) {
            const QString s = source.toString().trimmed();
            TDateTime d;
            const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
            if (iso.isValid())
                converted = QDateTimeToDateTime(iso);
            else if (TryStrToDateTime(s, d))
                converted = d;
        } else if (!ConvertToFieldType(source, field.type, converted)) {
            converted = QVariant();
        }
        if (!converted.isValid()) {
            const QString typed = lit.text.isEmpty() ? lit.value.toString() : lit.text;
            const TValueKind kind = ValueKindOf(field.type);
            const bool number = IsWhole(source) || source.typeId() == QMetaType::Double;
            if (number && (kind == TValueKind::Int32 || kind == TValueKind::Int64))
                Fail(lit.pos, (source.toDouble() < 0 ? kFilterLiteralTooSmall : kFilterLiteralTooLarge)
                                  .arg(typed, fieldNode.text));
            Fail(lit.pos, msg::FilterBadLiteral.arg(typed, fieldNode.text));
        }
        lit.value = converted;
        lit.stringLiteral = false;
    }

    NodePtr BindCompare(const QString& op, int pos, NodePtr left, NodePtr right)
    {
        CmpOp cmp = CmpOp::Eq;
        if (op == QLatin1String("="))
            cmp = CmpOp::Eq;
        else if (op == QLatin1String("<>"))
            cmp = CmpOp::Ne;
        else if (op == QLatin1String("<"))
            cmp = CmpOp::Lt;
        else if (op == QLatin1String("<="))
            cmp = CmpOp::Le;
        else if (op == QLatin1String(">"))
            cmp = CmpOp::Gt;
        else if (op == QLatin1String(">="))
            cmp = CmpOp::Ge;
        if (left->nullLiteral && right->nullLiteral)
            Fail(pos, msg::FilterNullCompare);
        if (left->nullLiteral || right->nullLiteral) {
            if (cmp != CmpOp::Eq && cmp != CmpOp::Ne)
                Fail(pos, msg::FilterNullCompare);
            auto n = Make(NodeKind::IsNull, pos);
            n->negate = cmp == CmpOp::Ne;
            n->kids.push_back(left->nullLiteral ? std::move(right) : std::move(left));
            return n;
        }
        bool prefix = false;
        auto bindSide = [&](Node& field, Node& lit) {
            if (field.kind != NodeKind::Field)
                return;
            const bool textField = IsStringType(field.field.type) || field.field.type == ftMemo
                                   || field.field.type == ftFmtMemo;
            if (textField && lit.kind == NodeKind::Const && lit.stringLiteral && !FNoPartial
                && (cmp == CmpOp::Eq || cmp == CmpOp::Ne) && lit.value.toString().endsWith(QLatin1Char('*'))) {
                QString s = lit.value.toString();
                s.chop(1);
                lit.value = s;
                prefix = true;
            }
            ConvertLiteral(lit, field);
        };
        bindSide(*left, *right);
        bindSide(*right, *left);
        auto n = Binary(NodeKind::Cmp, pos, std::move(left), std::move(right));
        n->op = cmp;
        n->prefix = prefix;
        return n;
    }

    // Arithmetic of two number literals is done here, so that an overflow or a division by zero
    // in it is said as the filter is set.
    NodePtr Folded(NodePtr n)
    {
        auto number = [](const Node& k) {
            return k.kind == NodeKind::Const && !k.stringLiteral && !k.nullLiteral
                   && (IsWhole(k.value) || k.value.typeId() == QMetaType::Double);
        };
        if (!number(*n->kids[0]) || !number(*n->kids[1]))
            return n;
        auto c = Make(NodeKind::Const, n->pos);
        c->value = Arith(ArithKind(n->kind), n->kids[0]->value, n->kids[1]->value, n->pos);
        if (!n->kids[0]->text.isEmpty() && !n->kids[1]->text.isEmpty()) {
            static const char* const signs[] = {" + ", " - ", " * ", " / "};
            c->text = n->kids[0]->text + QLatin1String(signs[int(ArithKind(n->kind))]) + n->kids[1]->text;
        }
        return c;
    }

    NodePtr ParseSum()
    {
        NodePtr left = ParseTerm();
        while (FTok.kind == Tok::Plus || FTok.kind == Tok::Minus) {
            const NodeKind k = FTok.kind == Tok::Plus ? NodeKind::Add : NodeKind::Sub;
            const int pos = FTok.pos;
            Advance();
            left = Folded(Binary(k, pos, std::move(left), ParseTerm()));
        }
        return left;
    }

    NodePtr ParseTerm()
    {
        NodePtr left = ParseUnary();
        while (FTok.kind == Tok::Star || FTok.kind == Tok::Slash) {
            const NodeKind k = FTok.kind == Tok::Star ? NodeKind::Mul : NodeKind::Div;
            const int pos = FTok.pos;
            Advance();
            left = Folded(Binary(k, pos, std::move(left), ParseUnary()));
        }
        return left;
    }

    NodePtr ParseUnary()
    {
        const TDeeper deeper(*this);
        const int pos = FTok.pos;
        switch (FTok.kind) {
        case Tok::Minus: {
            Advance();
            if (FTok.kind == Tok::Number && FTok.isMinMagnitude) {
                // -9223372036854775808: the smallest 64-bit number, whose digits alone do not fit.
                auto n = Make(NodeKind::Const, pos);
                n->value = QVariant(qlonglong(std::numeric_limits<qint64>::min()));
                n->text = QLatin1Char('-') + FTok.text;
                Advance();
                return n;
            }
            NodePtr inner = ParseUnary();
            if (inner->kind == NodeKind::Const && !inner->stringLiteral && !inner->nullLiteral) {
                inner->value = Negated(NumericValue(inner->value), pos);
                inner->pos = pos;
                if (!inner->text.isEmpty())
                    inner->text = QLatin1Char('-') + inner->text;
                return inner;
            }
            auto n = Make(NodeKind::Neg, pos);
            n->kids.push_back(std::move(inner));
            return n;
        }
        case Tok::Number: {
            auto n = Make(NodeKind::Const, pos);
            n->value = FTok.isInteger ? QVariant(qlonglong(FTok.integer)) : QVariant(FTok.number);
            n->text = FTok.text;
            Advance();
            return n;
        }
        case Tok::String: {
            auto n = Make(NodeKind::Const, pos);
            n->value = FTok.text;
            n->stringLiteral = true;
            Advance();
            return n;
        }
        case Tok::Field: {
            const QString name = FTok.text;
            Advance();
            return FieldNode(name, pos);
        }
        case Tok::LParen: {
            const int saved = FListDepth;
            FListDepth = 0;
            Advance();
            NodePtr inner = ParseOr();
            if (FTok.kind != Tok::RParen)
                Fail(FTok.pos, msg::FilterExpected.arg(QStringLiteral("«)»")));
            FListDepth = saved;
            Advance();
            return inner;
        }
        case Tok::Ident: {
            if (IsKeyword("NULL")) {
                auto n = Make(NodeKind::Const, pos);
                n->nullLiteral = true;
                Advance();
                return n;
            }
            if (IsKeyword("TRUE") || IsKeyword("FALSE")) {
                auto n = Make(NodeKind::Const, pos);
                n->value = IsKeyword("TRUE");
                Advance();
                return n;
            }
            if (IsKeyword("AND") || IsKeyword("OR") || IsKeyword("NOT") || IsKeyword("LIKE")
                || IsKeyword("IN") || IsKeyword("IS"))
                Unexpected();
            const QString name = FTok.text;
            Advance();
            if (FTok.kind == Tok::LParen)
                return FuncNode(name, pos);
            return FieldNode(name, pos);
        }
        default:
            Unexpected();
        }
    }

    NodePtr FieldNode(const QString& name, int pos)
    {
        auto n = Make(NodeKind::Field, pos);
        n->text = name;
        const QString error = FResolver ? FResolver(name, n->field) : msg::FieldNotFound.arg(name);
        if (!error.isEmpty())
            Fail(pos, error);
        return n;
    }

    NodePtr FuncNode(const QString& name, int pos)
    {
        static const QStringList known = {
            QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("SUBSTRING"),
            QStringLiteral("TRIM"), QStringLiteral("TRIMLEFT"), QStringLiteral("TRIMRIGHT"),
            QStringLiteral("YEAR"), QStringLiteral("MONTH"), QStringLiteral("DAY"),
            QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND"),
            QStringLiteral("GETDATE"), QStringLiteral("DATE"), QStringLiteral("TIME")};
        const QString upper = name.toUpper();
        if (!known.contains(upper))
            Fail(pos, msg::FilterUnknownFunction.arg(name));
        auto n = Make(NodeKind::Func, pos);
        n->func = upper;
        ++FListDepth;
        Advance(); // past "("
        if (FTok.kind != Tok::RParen) {
            for (;;) {
                n->kids.push_back(ParseSum());
                if (FTok.kind == Tok::Comma) {
                    Advance();
                    continue;
                }
                break;
            }
        }
        --FListDepth;
        if (FTok.kind != Tok::RParen)
            Fail(FTok.pos, msg::FilterExpected.arg(QStringLiteral("«)»")));
        Advance();
        const int argc = int(n->kids.size());
        bool ok;
        if (upper == QLatin1String("GETDATE"))
            ok = argc == 0;
        else if (upper == QLatin1String("SUBSTRING"))
            ok = argc == 2 || argc == 3;
        else
            ok = argc == 1;
        if (!ok)
            Fail(pos, msg::FilterArgCount.arg(upper));
        return n;
    }

    QString FText;
    const TFilterExpression::Resolver& FResolver;
    bool FCi;
    bool FNoPartial;
    int FPos = 0;
    int FListDepth = 0;
    // Brackets, NOTs and signs nest by recursion: a depth past this is refused, not a stack overflow.
    static constexpr int kMaxDepth = 300;
    int FDepth = 0;
    struct TDeeper {
        Parser& P;
        explicit TDeeper(Parser& AParser) : P(AParser)
        {
            if (++P.FDepth > kMaxDepth)
                P.Fail(P.FTok.pos, QStringLiteral("выражение вложено глубже %1 уровней").arg(kMaxDepth));
        }
        ~TDeeper() { --P.FDepth; }
    };
    Token FTok;
};

// --- evaluation ---

bool IsNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

QString TrimRight(const QString& s)
{
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

bool LikeMatch(const QString& s, int si, const QString& p, int pi, Qt::CaseSensitivity cs)
{
    while (pi < p.size()) {
        const QChar pc = p[pi];
        if (pc == QLatin1Char('%')) {
            while (pi < p.size() && p[pi] == QLatin1Char('%'))
                ++pi;
            if (pi == p.size())
                return true;
            for (int k = si; k <= s.size(); ++k)
                if (LikeMatch(s, k, p, pi, cs))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        if (pc != QLatin1Char('_')) {
            const bool same = cs == Qt::CaseSensitive ? s[si] == pc : s[si].toCaseFolded() == pc.toCaseFolded();
            if (!same)
                return false;
        }
        ++si;
        ++pi;
    }
    return si == s.size();
}

using Node = TFilterExpression::Node;

// Evaluates a node; Null is an invalid QVariant; truth values are bool or Null (unknown).
QVariant Eval(const Node& n, const TRecordStore& store, TRecordId id);

int CompareValues(const QVariant& a, const QVariant& b, bool ci)
{
    if (IsNumeric(a) && IsNumeric(b))
        return DbCompareVariants(a, b, false);
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return DbCompareVariants(a, b, false);
    return DbCompareStrings(TrimRight(a.toString()), TrimRight(b.toString()), ci, false);
}

QVariant EvalFunc(const Node& n, const TRecordStore& store, TRecordId id)
{
    const QString& f = n.func;
    if (f == QLatin1String("GETDATE"))
        return Now();
    const QVariant a = Eval(*n.kids[0], store, id);
    if (DbIsNull(a))
        return {};
    if (f == QLatin1String("UPPER"))
        return a.toString().toUpper();
    if (f == QLatin1String("LOWER"))
        return a.toString().toLower();
    if (f == QLatin1String("TRIM"))
        return a.toString().trimmed();
    if (f == QLatin1String("TRIMLEFT")) {
        const QString s = a.toString();
        int i = 0;
        while (i < s.size() && s[i].isSpace())
            ++i;
        return s.mid(i);
    }
    if (f == QLatin1String("TRIMRIGHT")) {
        const QString s = a.toString();
        int i = s.size();
        while (i > 0 && s[i - 1].isSpace())
            --i;
        return s.left(i);
    }
    if (f == QLatin1String("SUBSTRING")) {
        const QVariant from = Eval(*n.kids[1], store, id);
        if (DbIsNull(from))
            return {};
        const int start = std::max(1, from.toInt());
        if (n.kids.size() == 3) {
            const QVariant count = Eval(*n.kids[2], store, id);
            if (DbIsNull(count))
                return {};
            return a.toString().mid(start - 1, std::max(0, count.toInt()));
        }
        return a.toString().mid(start - 1);
    }
    const double d = a.toDouble();
    if (f == QLatin1String("DATE"))
        return std::trunc(d);
    if (f == QLatin1String("TIME"))
        return std::fabs(d - std::trunc(d));
    int y, m, dd, h, mi, s, ms;
    DecodeDate(d, y, m, dd);
    DecodeTime(d, h, mi, s, ms);
    if (f == QLatin1String("YEAR"))
        return qlonglong(y);
    if (f == QLatin1String("MONTH"))
        return qlonglong(m);
    if (f == QLatin1String("DAY"))
        return qlonglong(dd);
    if (f == QLatin1String("HOUR"))
        return qlonglong(h);
    if (f == QLatin1String("MINUTE"))
        return qlonglong(mi);
    if (f == QLatin1String("SECOND"))
        return qlonglong(s);
    return {};
}

QVariant Truth(const QVariant& v)
{
    if (DbIsNull(v))
        return {};
    return v.toBool();
}

QVariant Eval(const Node& n, const TRecordStore& store, TRecordId id)
{
    switch (n.kind) {
    case NodeKind::Const:
        return n.value;
    case NodeKind::Field:
        return ComparedValue(store.Value(id, n.field.column), n.field.type);
    case NodeKind::Neg: {
        const QVariant v = Eval(*n.kids[0], store, id);
        if (DbIsNull(v))
            return {};
        return Negated(IsNumeric(v) ? NumericValue(v) : QVariant(v.toDouble()), n.pos);
    }
    case NodeKind::Add:
    case NodeKind::Sub:
    case NodeKind::Mul:
    case NodeKind::Div: {
        const QVariant a = Eval(*n.kids[0], store, id);
        const QVariant b = Eval(*n.kids[1], store, id);
        if (DbIsNull(a) || DbIsNull(b))
            return {};
        if (n.kind == NodeKind::Add && (!IsNumeric(a) || !IsNumeric(b)))
            return a.toString() + b.toString();
        if (!IsNumeric(a) || !IsNumeric(b))
            return Arith(ArithKind(n.kind), a.toDouble(), b.toDouble(), n.pos);
        return Arith(ArithKind(n.kind), NumericValue(a), NumericValue(b), n.pos);
    }
    case NodeKind::Cmp: {
        QVariant a, b;
        try {
            a = Eval(*n.kids[0], store, id);
            b = Eval(*n.kids[1], store, id);
        } catch (const EFilterError& e) {
            if (!IsArithReason(e.Reason()))
                throw;
            FailInCondition(e, n);
        }
        if (DbIsNull(a) || DbIsNull(b))
            return {};
        if (n.prefix) {
            const Node& fieldSide = n.kids[0]->kind == NodeKind::Field ? *n.kids[0] : *n.kids[1];
            const QString value = (&fieldSide == n.kids[0].get() ? a : b).toString();
            const QString prefix = (&fieldSide == n.kids[0].get() ? b : a).toString();
            const bool starts = value.startsWith(prefix, n.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return n.op == CmpOp::Eq ? starts : !starts;
        }
        const int c = CompareValues(a, b, n.caseInsensitive);
        switch (n.op) {
        case CmpOp::Eq: return c == 0;
        case CmpOp::Ne: return c != 0;
        case CmpOp::Lt: return c < 0;
        case CmpOp::Le: return c <= 0;
        case CmpOp::Gt: return c > 0;
        case CmpOp::Ge: return c >= 0;
        }
        return {};
    }
    case NodeKind::Like: {
        const QVariant a = Eval(*n.kids[0], store, id);
        const QVariant b = Eval(*n.kids[1], store, id);
        if (DbIsNull(a) || DbIsNull(b))
            return {};
        return LikeMatch(TrimRight(a.toString()), 0, TrimRight(b.toString()), 0,
                         n.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    case NodeKind::In: {
        const QVariant a = Eval(*n.kids[0], store, id);
        if (DbIsNull(a))
            return {};
        bool unknown = false;
        for (size_t i = 1; i < n.kids.size(); ++i) {
            const QVariant b = Eval(*n.kids[i], store, id);
            if (DbIsNull(b)) {
                unknown = true;
                continue;
            }
            if (CompareValues(a, b, n.caseInsensitive) == 0)
                return true;
        }
        return unknown ? QVariant() : QVariant(false);
    }
    case NodeKind::IsNull: {
        const bool isNull = DbIsNull(Eval(*n.kids[0], store, id));
        return n.negate ? !isNull : isNull;
    }
    case NodeKind::And: {
        const QVariant a = Truth(Eval(*n.kids[0], store, id));
        if (!DbIsNull(a) && !a.toBool())
            return false;
        const QVariant b = Truth(Eval(*n.kids[1], store, id));
        if (!DbIsNull(b) && !b.toBool())
            return false;
        if (DbIsNull(a) || DbIsNull(b))
            return {};
        return true;
    }
    case NodeKind::Or: {
        const QVariant a = Truth(Eval(*n.kids[0], store, id));
        if (!DbIsNull(a) && a.toBool())
            return true;
        const QVariant b = Truth(Eval(*n.kids[1], store, id));
        if (!DbIsNull(b) && b.toBool())
            return true;
        if (DbIsNull(a) || DbIsNull(b))
            return {};
        return false;
    }
    case NodeKind::Not: {
        const QVariant a = Truth(Eval(*n.kids[0], store, id));
        if (DbIsNull(a))
            return {};
        return !a.toBool();
    }
    case NodeKind::Func:
        return EvalFunc(n, store, id);
    }
    return {};
}

} // namespace

TFilterExpression::TFilterExpression() = default;
TFilterExpression::~TFilterExpression() = default;

std::unique_ptr<TFilterExpression> TFilterExpression::Parse(const QString& text, const Resolver& resolver,
                                                            bool caseInsensitive, bool noPartialCompare)
{
    Parser p(text, resolver, caseInsensitive, noPartialCompare);
    std::unique_ptr<TFilterExpression> e(new TFilterExpression());
    e->FRoot = p.ParseAll();
    return e;
}

bool TFilterExpression::Matches(const TRecordStore& store, TRecordId id) const
{
    if (!FRoot)
        return true;
    const QVariant v = Truth(Eval(*FRoot, store, id));
    return !DbIsNull(v) && v.toBool();
}
