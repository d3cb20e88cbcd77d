// Execution of compiled statements and evaluation of expression trees.
#include "script/KvScriptCalc_p.h"

#include "framework/text/Cp1251.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

using KvScriptNumeric::FitsInt64;
using KvScriptNumeric::TFault;

[[noreturn]] void mathFault(long double x)
{
    throw EScriptMathError(std::isnan(x) ? QStringLiteral("Invalid floating point operation")
                                         : QStringLiteral("Floating point overflow"));
}

inline long double checked(long double x)
{
    if (!(std::fabs(x) <= LDBL_MAX))
        mathFault(x);
    return x;
}

// The low 32 bits of x's integer part; an invalid operation beyond the 64-bit range.
inline uint32_t low32(long double x)
{
    if (!FitsInt64(x))
        mathFault(std::numeric_limits<long double>::quiet_NaN());
    return KvScriptNumeric::Low32(x);
}

long double power(long double l, long double r)
{
    TFault fault;
    const long double v = KvScriptNumeric::Power(l, r, fault);
    switch (fault) {
    case TFault::None: return v;
    case TFault::ZeroDivide: throw EScriptMathError(QStringLiteral("Floating point division by zero"));
    case TFault::Overflow: mathFault(std::numeric_limits<long double>::infinity());
    case TFault::Invalid: break;
    }
    mathFault(std::numeric_limits<long double>::quiet_NaN());
}

// Like power, with NaN in place of a fault.
long double powerQuiet(long double l, long double r)
{
    TFault fault;
    const long double v = KvScriptNumeric::Power(l, r, fault);
    return fault == TFault::None ? v : std::numeric_limits<long double>::quiet_NaN();
}

inline int cmpVal(const TKvScriptValue& a, const TKvScriptValue& b)
{
    if (a.numeric)
        return a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
    int c = KvScriptHasValueMarks(a.str) || KvScriptHasValueMarks(b.str)
                ? KvScriptWithoutValueMarks(a.str).compare(KvScriptWithoutValueMarks(b.str))
                : a.str.compare(b.str);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string decimal(int64_t v) { return std::to_string(v); }

// Sets an 80-bit number to an integer with integer stores: a store of the x87 form through the
// floating-point unit is several times slower, and a loop writes its control variable every step.
inline void storeInt(long double& dst, int64_t c)
{
    static_assert(sizeof(long double) >= 10 && LDBL_MANT_DIG == 64, "x87 extended format expected");
    if (c == 0) {
        dst = 0;
        return;
    }
    uint64_t m = c < 0 ? uint64_t(0) - uint64_t(c) : uint64_t(c);
    int lz = __builtin_clzll(m);
    m <<= lz;
    uint16_t se = uint16_t((16383 + 63 - lz) | (c < 0 ? 0x8000 : 0));
    unsigned char* p = reinterpret_cast<unsigned char*>(&dst);
    std::memcpy(p, &m, 8);
    std::memcpy(p + 8, &se, 2);
}

// Blocks nested inside one procedure body or text; each level re-reads the text of the next.
constexpr int kMaxBlockNesting = 256;

// Parameters of a procedure that FastCall takes.
constexpr size_t kMaxNumericParams = 8;

// Operators of the numeric evaluations: false whenever the general evaluation would fault.
inline bool numUnary(unsigned char op, long double& x)
{
    switch (op) {
    case tSUB: x = -x; return true;
    case tNOT: x = x == 0 ? 1 : 0; return true;
    case tBITNOT:
        if (!FitsInt64(x))
            return false;
        x = uint32_t(~low32(x));
        return true;
    default: return true;
    }
}

inline bool numBinary(unsigned char op, long double& x, long double y)
{
    switch (op) {
    case tADD: x = x + y; break;
    case tSUB: x = x - y; break;
    case tMUL: x = x * y; break;
    case tDIV:
        if (y == 0)
            return false;
        x = x / y;
        break;
    case tLS: x = x < y; break;
    case tGT: x = x > y; break;
    case tLSE: x = x <= y; break;
    case tGTE: x = x >= y; break;
    case tEQU: x = x == y; break;
    case tNEQ: x = x != y; break;
    case tOR: x = (x != 0 || y != 0) ? 1 : 0; break;
    case tAND: x = (x != 0 && y != 0) ? 1 : 0; break;
    case tPWR: x = powerQuiet(x, y); break;
    default:
        if (!FitsInt64(x) || !FitsInt64(y))
            return false;
        x = ScriptBitOp(op, low32(x), low32(y));
        break;
    }
    return std::fabs(x) <= LDBL_MAX;
}

// A unary or chained operator of a numeric tree, each operand's value given by AOperand (the
// evaluation that called it); false for any other node and whenever an operand or operator would
// fault.
template <class TOperand>
inline bool numOperator(const TKvScriptENode* n, long double& x, const TOperand& AOperand)
{
    if (n->kind == TKvScriptENode::Unary)
        return AOperand(n->kids[0], x) && numUnary(n->op, x);
    if (n->kind != TKvScriptENode::Chain || !AOperand(n->kids[0], x))
        return false;
    const size_t count = n->kids.size();
    for (size_t i = 1; i < count; ++i) {
        long double y;
        if (!AOperand(n->kids[i], y) || !numBinary(n->ops[i - 1], x, y))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Blocks and statements.

inline void TKvScriptCalc::Process()
{
    if (Stop.load(std::memory_order_relaxed))
        BlockCmd = tEXIT;
    if (ProcessProc)
        ProcessProc();
    else if ((++d->pumpTick & 1023) == 0)
        SlowPump();
}

inline bool TKvScriptCalc::LeavesLoop()
{
    Process();
    if (BlockCmd == tEMPTY)
        return false;
    if (BlockCmd == tBREAK) {
        BlockCmd = tEMPTY;
        return true;
    }
    if (BlockCmd != tCONTINUE)
        return true;
    BlockCmd = tEMPTY;
    return false;
}

void TKvScriptCalc::ExecBlock(TKvScriptBlock& blk)
{
    // Nested blocks of one body are bounded here; procedure calls check the native stack.
    if (__builtin_expect(d->blockDepth >= kMaxBlockNesting, 0)) {
        Error("Blocks are nested too deeply", 27);
        return;
    }
    if (__builtin_expect(!blk.split, 0))
        EnsureSplit(blk);
    ++BlockLevel;
    ++d->blockDepth;
    TKvScriptStmt* S = blk.stmts.data();
    size_t n = blk.stmts.size();
    size_t i = 0;
    while (i < n && !FHalted) {
        TKvScriptStmt& st = S[i];
        if (__builtin_expect(st.splitErr.code != 0, 0)) {
            ErrorAt(st.splitErr.msg, st.splitErr.code, st.toks, st.b, st.e);
            break;
        }
        if (!st.node || !RunFast(*st.node))
            ExecStmt(st);
        Process();
        if (__builtin_expect(BlockCmd == tEMPTY, 1)) {
            ++i;
            continue;
        }
        if (!BlockJump(blk, i))
            break;
    }
    --BlockLevel;
    --d->blockDepth;
    if (__builtin_expect(BlockLevel < 0 && BlockCmd == tGOTO, 0))
        GotoFailed();
}

// A statement of the block at i ended with BlockCmd set: true with i at the statement to go on
// with (the target of a GOTO), false when the block ends.
bool TKvScriptCalc::BlockJump(TKvScriptBlock& blk, size_t& i)
{
    std::vector<TKvScriptStmt>& S = blk.stmts;
    size_t n = S.size();
    const TKvScriptStmt& st = S[i];
    if (BlockLevel == 0 && (BlockCmd == tBREAK || BlockCmd == tCONTINUE)) {
        ErrorAt(std::string(ResWords[BlockCmd]) + " outside loop", 15, st.toks, st.b, st.e);
        return false;
    }
    if (BlockCmd != tGOTO || FHalted)
        return false;
    size_t j = 0;
    for (; j < n; ++j) {
        if (S[j].splitErr.code) {
            ErrorAt(S[j].splitErr.msg, S[j].splitErr.code, S[j].toks, S[j].b, S[j].e);
            break;
        }
        if (!S[j].label.empty() && S[j].label == GotoLabel)
            break;
    }
    if (j >= n || FHalted)
        return false;
    BlockCmd = tEMPTY;
    i = j;
    return true;
}

void TKvScriptCalc::GotoFailed()
{
    const TKvScriptStmt* g = d->gotoStmt;
    if (g)
        ErrorAt("Label " + GotoLabel + " not exist or unreacheble", 18, g->toks, g->b, g->e);
    else
        Error("Label " + GotoLabel + " not exist or unreacheble", 18);
}

// The fast forms of a statement; false when the statement must run the general way, which it
// then does from the start (the fast forms change nothing before they give true).
inline bool TKvScriptCalc::RunFast(TKvScriptSNode& n)
{
    switch (n.fast) {
    case TKvScriptSNode::FastAssign: {
        TKvScriptVarSlot* s = n.slot;
        if (s->elemCount)
            return false;
        bool ok = true;
        long double x = n.expr.fast->fn(n.expr.fast, ok);
        if (!ok)
            return false;
        TKvScriptVarRec& r = s->plain;
        if (r.epoch != d->curEpoch) {
            Journal(s, 0, 0, nullptr);
            r.epoch = d->curEpoch;
        }
        r.v.numeric = true;
        r.v.num = x;
        r.defined = true;
        return true;
    }
    case TKvScriptSNode::FastElem: {
        TKvScriptVarSlot* s = n.slot;
        if (s->plain.defined)
            return false;
        bool ok = true;
        long double k = n.list1[0].fast->fn(n.list1[0].fast, ok);
        if (!ok || !(std::fabs(k) < 9.2e18L))
            return false;
        long double x = n.expr.fast->fn(n.expr.fast, ok);
        if (!ok)
            return false;
        int64_t key = ExtToInt(k);
        if (key >= 0 && uint64_t(key) < s->denseSize()) {
            TKvScriptVarRec& r = s->denseAt(size_t(key));
            if (r.defined && r.epoch == d->curEpoch) {
                r.v.numeric = true;
                r.v.num = x;
                return true;
            }
        }
        TKvScriptValue v;
        v.num = x;
        WriteElem(s, key, nullptr, v);
        return true;
    }
    case TKvScriptSNode::NoFast:
        break;
    }
    return false;
}

void TKvScriptCalc::ExecStmt(TKvScriptStmt& st)
{
    if (!st.node)
        CompileStmt(st);
    const TKvScriptStmt* savedStmt = d->curStmt;
    const TKvScriptExpr* savedExpr = d->curExpr;
    d->curStmt = &st;
    d->curExpr = nullptr;
    TKvScriptSNode& n = *st.node;
    switch (n.kind) {
    case TKvScriptSNode::Error:
        Error(n.err.msg, n.err.code);
        break;
    case TKvScriptSNode::Assign:
    case TKvScriptSNode::CallStmt:
        DoSet(st);
        break;
    case TKvScriptSNode::Begin:
        ExecBlock(*n.body);
        break;
    case TKvScriptSNode::If: {
        long double cond;
        bool ok = n.expr.fast && !n.expr.silentFail;
        if (ok)
            cond = n.expr.fast->fn(n.expr.fast, ok);
        if (!ok) {
            TKvScriptValue v;
            if (!CalcExpr(n.expr, v) || !v.numeric) {
                Error("Error in expression", 1);
                break;
            }
            cond = v.num;
        }
        if (n.bodyErr.code) {
            Error(n.bodyErr.msg, n.bodyErr.code);
            break;
        }
        if (ExtToInt(cond) != 0)
            ExecBlock(*n.body);
        else if (n.elseBody)
            ExecBlock(*n.elseBody);
        break;
    }
    case TKvScriptSNode::For:
        DoFor(st);
        break;
    case TKvScriptSNode::While:
        DoWhile(st);
        break;
    case TKvScriptSNode::Repeat:
        DoRepeat(st);
        break;
    case TKvScriptSNode::Case:
        DoCase(st);
        break;
    case TKvScriptSNode::Goto:
        GotoLabel = n.name;
        BlockCmd = tGOTO;
        d->gotoStmt = &st;
        break;
    case TKvScriptSNode::Jump:
        BlockCmd = TToken(n.jump);
        break;
    }
    d->curStmt = savedStmt;
    d->curExpr = savedExpr;
}

void TKvScriptCalc::DoSet(TKvScriptStmt& st)
{
    TKvScriptSNode& n = *st.node;
    if (n.nLists == 0) {
        if (n.err.code) {
            Error(n.err.msg, n.err.code);
            return;
        }
        TKvScriptValue v;
        if (!CalcExpr(n.expr, v)) {
            Error("Error in expression", 1);
            return;
        }
        if (n.kind == TKvScriptSNode::CallStmt)
            return;
        if (!n.nameValid) {
            Error("Invalid variable name: " + n.name, 4);
            return;
        }
        if (n.slot->elemCount) {
            Error("Array with same name exist : " + n.name, 24);
            return;
        }
        WritePlain(n.slot, v);
        return;
    }
    if (n.nLists == 1 && n.kind == TKvScriptSNode::Assign && n.nameValid && !n.err.code && n.list1.size() == 1
        && !n.list1[0].code.empty() && !n.expr.code.empty() && !n.slot->plain.defined) {
        // A[numeric index] := numeric value; both pure, so on any doubt the general way below
        // evaluates them again without a difference.
        long double k, x;
        if (RunNum(n.list1[0], k) && std::fabs(k) < 9.2e18L && RunNum(n.expr, x) && !n.expr.silentFail) {
            TKvScriptValue v;
            v.num = x;
            WriteElem(n.slot, ExtToInt(k), nullptr, v);
            return;
        }
    }
    std::string key1, key2;
    int64_t ik1 = 0, ik2 = 0;
    bool single1 = true, single2 = true;
    if (n.nLists >= 1 && !n.list1.empty() && !GetIndex(n.list1, key1, ik1, single1))
        return;
    if (n.nLists >= 2 && !n.list2.empty() && !GetIndex(n.list2, key2, ik2, single2))
        return;
    if (n.err.code) {
        Error(n.err.msg, n.err.code);
        return;
    }
    TKvScriptValue v;
    if (!CalcExpr(n.expr, v)) {
        Error("Error in expression", 1);
        return;
    }
    if (n.kind == TKvScriptSNode::CallStmt)
        return;
    TKvScriptVarSlot* s = n.slot;
    if (n.nLists == 0 && n.nameValid) {
        if (s->elemCount) {
            Error("Array with same name exist : " + n.name, 24);
            return;
        }
        WritePlain(s, v);
        return;
    }
    bool charIdx = n.nLists == 1 && s->plain.defined;
    if (!n.nameValid) {
        Error("Invalid variable name: " + n.name, 4);
        return;
    }
    std::string elemName;
    TKvScriptVarRec* rec = nullptr;
    if (!charIdx) {
        if (s->plain.defined) {
            Error("Variable with same name exist : " + n.name, 24);
            return;
        }
        if (n.nLists == 1) {
            if (single1)
                WriteElem(s, ik1, nullptr, v);
            else
                WriteElem(s, 0, &key1, v);
            return;
        }
        rec = single1 ? s->findElem(ik1) : s->findElem(key1);
        elemName = n.name + "[" + (single1 ? decimal(ik1) : key1) + "]";
    } else
        rec = &s->plain;
    // Assignment of one character.
    bool single = charIdx ? single1 : single2;
    int64_t idx = charIdx ? ik1 : ik2;
    if (!rec) {
        Error("Variable not found :" + elemName, 3);
        return;
    }
    if (rec->v.numeric) {
        Error("Invalid variable type: " + n.name, 5);
        return;
    }
    if (!single) {
        Error("Invalid string index", 19);
        return;
    }
    if (idx < 1 || uint64_t(idx) > rec->v.str.size()) {
        Error("String index out of range: " + decimal(idx), 19);
        return;
    }
    char ch;
    if (v.numeric) {
        int64_t c = ExtToInt(v.num);
        if (c < 0 || c > 255) {
            Error("Character value out of range: " + decimal(c), 20);
            return;
        }
        ch = char(c);
    } else {
        if (v.str.size() != 1) {
            Error("Character expected: '" + v.str + "'", 20);
            return;
        }
        ch = v.str[0];
    }
    TKvScriptValue nv = rec->v;
    nv.str[size_t(idx - 1)] = ch;
    if (charIdx)
        WritePlain(s, nv);
    else if (single1)
        WriteElem(s, ik1, nullptr, nv);
    else
        WriteElem(s, 0, &key1, nv);
}

void TKvScriptCalc::DoFor(TKvScriptStmt& st)
{
    TKvScriptSNode& n = *st.node;
    if (n.err.code) {
        Error(n.err.msg, n.err.code);
        return;
    }
    TKvScriptValue v;
    if (!CalcExpr(n.expr, v) || !v.numeric) {
        Error("Error in expression", 1);
        return;
    }
    int64_t from = ExtToInt(v.num);
    if (n.err2.code) {
        Error(n.err2.msg, n.err2.code);
        return;
    }
    if (!CalcExpr(n.expr2, v) || !v.numeric) {
        Error("Error in expression", 1);
        return;
    }
    int64_t to = ExtToInt(v.num);
    bool down = n.downto;
    if (down ? from < to : from > to)
        return;
    if (!n.nameValid || n.name.find('[') != std::string::npos) {
        Error("Invalid variable name: " + n.name, 1);
        return;
    }
    TKvScriptVarSlot* s = n.slot;
    TKvScriptBlock& body = *n.body;
    TKvScriptVarRec& var = s->plain;
    for (int64_t c = from;;) {
        if (var.epoch != d->curEpoch) {
            Journal(s, 0, 0, nullptr);
            var.epoch = d->curEpoch;
        }
        var.v.numeric = true;
        storeInt(var.v.num, c);
        var.defined = true;
        // A body of one statement in a fast form skips the block machinery; it does what the
        // block would do for it.
        if (body.split && body.stmts.size() == 1 && d->blockDepth < kMaxBlockNesting && body.stmts[0].node
            && !body.stmts[0].splitErr.code && RunFast(*body.stmts[0].node))
            Process();
        else
            ExecBlock(body);
        if (FHalted)
            break;
        if (LeavesLoop())
            break;
        if (c == to)
            break;
        if (down)
            --c;
        else
            ++c;
    }
}

void TKvScriptCalc::DoWhile(TKvScriptStmt& st)
{
    TKvScriptSNode& n = *st.node;
    TKvScriptBlock& body = *n.body;
    TKvScriptValue v;
    for (;;) {
        if (!CalcExpr(n.expr, v) || !v.numeric) {
            Error("Error in expression", 1);
            return;
        }
        if (ExtToInt(v.num) == 0)
            return;
        ExecBlock(body);
        if (FHalted)
            return;
        if (LeavesLoop())
            return;
    }
}

void TKvScriptCalc::DoRepeat(TKvScriptStmt& st)
{
    TKvScriptSNode& n = *st.node;
    TKvScriptBlock& body = *n.body;
    TKvScriptValue v;
    for (;;) {
        ExecBlock(body);
        if (FHalted)
            return;
        if (!CalcExpr(n.expr, v) || !v.numeric) {
            Error("Error in expression", 1);
            return;
        }
        if (ExtToInt(v.num) != 0) {
            if (BlockCmd == tBREAK || BlockCmd == tCONTINUE)
                BlockCmd = tEMPTY;
            return;
        }
        if (LeavesLoop())
            return;
    }
}

void TKvScriptCalc::DoCase(TKvScriptStmt& st)
{
    TKvScriptSNode& n = *st.node;
    TKvScriptValue sel;
    if (!CalcExpr(n.expr, sel)) {
        Error("Error in expression", 1);
        return;
    }
    TKvScriptBlock* elseBody = nullptr;
    for (TKvScriptCaseEntry& c : n.cases) {
        switch (c.kind) {
        case TKvScriptCaseEntry::Error:
            Error(c.err.msg, c.err.code);
            return;
        case TKvScriptCaseEntry::End:
            if (elseBody)
                ExecBlock(*elseBody);
            return;
        case TKvScriptCaseEntry::Else:
            if (c.err.code) {
                Error(c.err.msg, c.err.code);
                return;
            }
            elseBody = c.body.get();
            break;
        case TKvScriptCaseEntry::Items:
            if (c.err.code) {
                Error(c.err.msg, c.err.code);
                return;
            }
            for (size_t k = 0; k < c.low.size(); ++k) {
                TKvScriptValue lo, hi;
                if (!CalcExpr(c.low[k], lo)) {
                    Error("Error in expression", 1);
                    return;
                }
                bool match;
                if (c.high[k].root) {
                    if (!CalcExpr(c.high[k], hi)) {
                        Error("Error in expression", 1);
                        return;
                    }
                    if (lo.numeric != hi.numeric) {
                        Error("Invalid typecast in CASE range", 1);
                        return;
                    }
                    if (cmpVal(lo, hi) > 0)
                        std::swap(lo, hi);
                    match = sel.numeric == lo.numeric && cmpVal(lo, sel) <= 0 && cmpVal(sel, hi) <= 0;
                } else
                    match = sel.numeric == lo.numeric && cmpVal(lo, sel) == 0;
                if (match) {
                    ExecBlock(*c.body);
                    return;
                }
            }
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Expressions.

// Numbers only: gives false whenever the general evaluation could do anything but produce a number
// (a string, a missing variable, an array, a fault); the caller then evaluates the tree the general
// way, which is safe because a pure tree has no side effects.
bool TKvScriptCalc::EvalNum(const TKvScriptENode* n, long double& x) const
{
    switch (n->kind) {
    case TKvScriptENode::Num:
        x = n->num;
        return true;
    case TKvScriptENode::Var: {
        const TKvScriptVarSlot* s = n->slot;
        if (s->elemCount || !s->plain.defined || !s->plain.v.numeric)
            return false;
        x = s->plain.v.num;
        return true;
    }
    case TKvScriptENode::Indexed: {
        TKvScriptVarSlot* s = n->slot;
        long double k;
        if (s->plain.defined || !RunNum(n->x->list1[0], k) || !(std::fabs(k) < 9.2e18L))
            return false;
        const TKvScriptVarRec* r = s->findElem(ExtToInt(k));
        if (!r || !r->v.numeric)
            return false;
        x = r->v.num;
        return true;
    }
    case TKvScriptENode::Unary:
    case TKvScriptENode::Chain:
        return numOperator(n, x, [this](const TKvScriptENode* k, long double& v) { return EvalNum(k, v); });
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Numeric procedures.
//
// A procedure whose body only tests numbers (IF), groups statements (BEGIN) and gives RESULT a
// number, with numeric expressions that may call such procedures again, runs without the
// general machinery: its arguments are evaluated into registers, its parameters and RESULT are
// saved on the native stack and written in place, and restored on the way back. Nothing reaches
// the journal, because nothing else is written. Whenever the general way could do anything but
// give the same number (a string, a missing variable, an overflow, too deep a recursion, a stop
// request, RESULT not given), the call restores what it wrote and gives false; the caller then
// runs the expression the general way, which reports the error as usual. The write-back of
// parameters named by variables changes nothing here: the body never assigns a parameter.

bool TKvScriptCalc::IsNumericBlock(TKvScriptBlock& blk, int depth)
{
    if (depth > 16)
        return false;
    if (!blk.split)
        EnsureSplit(blk);
    for (TKvScriptStmt& st : blk.stmts) {
        if (st.splitErr.code || !st.label.empty())
            return false;
        if (!st.node)
            CompileStmt(st);
        const TKvScriptSNode& n = *st.node;
        auto numeric = [](const TKvScriptExpr& x) { return x.root && x.numCall && !x.silentFail; };
        switch (n.kind) {
        case TKvScriptSNode::Assign:
            if (n.nLists || !n.nameValid || n.err.code || n.slot != d->resultSlot || !numeric(n.expr))
                return false;
            break;
        case TKvScriptSNode::If:
            if (n.err.code || n.bodyErr.code || !numeric(n.expr) || !n.body || !IsNumericBlock(*n.body, depth + 1)
                || (n.elseBody && !IsNumericBlock(*n.elseBody, depth + 1)))
                return false;
            break;
        case TKvScriptSNode::Begin:
            if (n.err.code || !n.body || !IsNumericBlock(*n.body, depth + 1))
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

inline bool TKvScriptCalc::NumExpr(const TKvScriptExpr& ce, long double& x)
{
    if (ce.fast) {
        bool ok = true;
        x = ce.fast->fn(ce.fast, ok);
        return ok;
    }
    return EvalNumCall(ce.root, x);
}

bool TKvScriptCalc::EvalNumCall(const TKvScriptENode* n, long double& x)
{
    if (n->pure)
        return EvalNum(n, x);
    switch (n->kind) {
    case TKvScriptENode::Call:
        return FastCall(n, x);
    case TKvScriptENode::Unary:
    case TKvScriptENode::Chain:
        return numOperator(n, x, [this](const TKvScriptENode* k, long double& v) { return EvalNumCall(k, v); });
    default:
        return false;
    }
}

bool TKvScriptCalc::RunNumericBlock(const TKvScriptBlock& blk)
{
    for (const TKvScriptStmt& st : blk.stmts) {
        const TKvScriptSNode& n = *st.node;
        switch (n.kind) {
        case TKvScriptSNode::Assign: {
            long double x;
            if (!NumExpr(n.expr, x))
                return false;
            TKvScriptVarRec& r = n.slot->plain;
            r.v.numeric = true;
            r.v.num = x;
            r.defined = true;
            break;
        }
        case TKvScriptSNode::If: {
            // ExtToInt(c) != 0 without the conversion: the rounded magnitude is at least 1.
            long double c;
            if (!NumExpr(n.expr, c))
                return false;
            long double a = std::fabs(c) + 0.000000001L;
            if (!(a < KvScriptNumeric::kInt64Bound))
                return false;
            if (a >= 1.0L) {
                if (!RunNumericBlock(*n.body))
                    return false;
            } else if (n.elseBody && !RunNumericBlock(*n.elseBody))
                return false;
            break;
        }
        default: // Begin
            if (!RunNumericBlock(*n.body))
                return false;
            break;
        }
        Process();
        if (BlockCmd != tEMPTY || FHalted)
            return false;
    }
    return true;
}

bool TKvScriptCalc::FastCall(const TKvScriptENode* n, long double& x)
{
    TKvScriptProc* p = n->x->proc;
    if (__builtin_expect(p->numeric <= 0, 0)) {
        if (p->numeric < 0)
            return false;
        bool ok = p->params.size() <= kMaxNumericParams;
        for (size_t i = 0; ok && i < p->params.size(); ++i)
            ok = p->paramValid[i] && p->paramSlots[i] != d->resultSlot;
        p->numeric = ok && IsNumericBlock(p->body, 0) ? 1 : -1;
        if (p->numeric < 0)
            return false;
    }
    const size_t np = p->params.size();
    if (d->fastCallsOff || n->x->args.size() != np || Stop.load(std::memory_order_relaxed)
        || d->procDepth >= MaxRecursion || StackExhausted() || d->resultSlot->elemCount)
        return false;
    struct Saved {
        long double num;
        uint64_t epoch;
        bool numeric, defined;
    } saved[kMaxNumericParams + 1];
    auto save = [](Saved& s, const TKvScriptVarRec& r) {
        std::memcpy(&s.num, &r.v.num, sizeof s.num);
        s.epoch = r.epoch;
        s.numeric = r.v.numeric;
        s.defined = r.defined;
    };
    auto restore = [](const Saved& s, TKvScriptVarRec& r) {
        std::memcpy(&r.v.num, &s.num, sizeof s.num);
        r.epoch = s.epoch;
        r.v.numeric = s.numeric;
        r.defined = s.defined;
    };
    // Each argument is stored before the next one is evaluated, which may read it. The string of
    // a saved string value stays where it is: a number written over it leaves it alone.
    for (size_t i = 0; i < np; ++i) {
        long double v;
        TKvScriptVarRec& r = p->paramSlots[i]->plain;
        if (!NumExpr(n->x->args[i], v) || p->paramSlots[i]->elemCount) {
            while (i-- > 0)
                restore(saved[i], p->paramSlots[i]->plain);
            return false;
        }
        save(saved[i], r);
        r.v.numeric = true;
        r.v.num = v;
        r.defined = true;
    }
    TKvScriptVarRec& res = d->resultSlot->plain;
    save(saved[np], res);
    if (p->isFunc)
        res.defined = false;
    auto restoreAll = [&] {
        restore(saved[np], res);
        for (size_t i = np; i-- > 0;)
            restore(saved[i], p->paramSlots[i]->plain);
    };
    ++d->procDepth;
    int blockDepth = d->blockDepth;
    d->blockDepth = 0;
    bool ok;
    try {
        ok = RunNumericBlock(p->body);
    } catch (...) {
        --d->procDepth;
        d->blockDepth = blockDepth;
        restoreAll();
        throw;
    }
    --d->procDepth;
    d->blockDepth = blockDepth;
    if (ok && p->isFunc) {
        ok = res.defined && res.v.numeric;
        x = res.v.num;
    } else
        x = 0;
    restoreAll();
    if (!ok)
        d->fastCallsOff = true; // the general way takes it from here, once
    return ok;
}

bool TKvScriptCalc::RunNum(const TKvScriptExpr& ce, long double& out) const
{
    if (ce.fast) {
        bool ok = true;
        out = ce.fast->fn(ce.fast, ok);
        return ok;
    }
    long double st[33];
    int sp = 0;
    for (const TKvScriptNumOp& op : ce.code) {
        switch (op.op) {
        case TKvScriptNumOp::PushC:
            st[sp++] = op.c;
            continue;
        case TKvScriptNumOp::PushV: {
            const TKvScriptVarSlot* s = op.slot;
            if (s->elemCount || !s->plain.defined || !s->plain.v.numeric)
                return false;
            st[sp++] = s->plain.v.num;
            continue;
        }
        case TKvScriptNumOp::PushE: {
            TKvScriptVarSlot* s = op.slot;
            long double k;
            if (s->plain.defined || !RunNum(*op.index, k) || !(std::fabs(k) < 9.2e18L))
                return false;
            const TKvScriptVarRec* r = s->findElem(ExtToInt(k));
            if (!r || !r->v.numeric)
                return false;
            st[sp++] = r->v.num;
            continue;
        }
        case TKvScriptNumOp::Neg:
            st[sp - 1] = -st[sp - 1];
            continue;
        case TKvScriptNumOp::Not:
            st[sp - 1] = st[sp - 1] == 0 ? 1 : 0;
            continue;
        case TKvScriptNumOp::BitNot:
            if (!FitsInt64(st[sp - 1]))
                return false;
            st[sp - 1] = uint32_t(~low32(st[sp - 1]));
            continue;
        case TKvScriptNumOp::Bin:
            break;
        }
        --sp;
        if (!numBinary(op.bin, st[sp - 1], st[sp]))
            return false;
    }
    out = st[0];
    return true;
}

bool TKvScriptCalc::CalcExpr(const TKvScriptExpr& ce, TKvScriptValue& out)
{
    if (ce.fast) {
        bool ok = true;
        long double x = ce.fast->fn(ce.fast, ok);
        if (ok) {
            out.setNum(x);
            return !FHalted && !ce.silentFail;
        }
    } else if (ce.root->pure) {
        long double x;
        if (EvalNum(ce.root, x)) {
            out.setNum(x);
            return !FHalted && !ce.silentFail;
        }
    } else if (ce.numCall && !d->fastCallsOff) {
        long double x;
        if (EvalNumCall(ce.root, x)) {
            out.setNum(x);
            return !FHalted && !ce.silentFail;
        }
    }
    out.num = 0;
    const TKvScriptExpr* saved = d->curExpr;
    d->curExpr = &ce;
    Eval(ce.root, out);
    d->curExpr = saved;
    return !FHalted && !ce.silentFail;
}

bool TKvScriptCalc::GetIndex(const std::vector<TKvScriptExpr>& parts, std::string& key, int64_t& ikey, bool& single)
{
    single = parts.size() == 1;
    key.clear();
    TKvScriptValue v;
    for (size_t i = 0; i < parts.size(); ++i) {
        const TKvScriptExpr& part = parts[i];
        if (!CalcExpr(part, v)) {
            Error("Error in expression: " + KvScriptReadable(*part.toks, part.b, part.e), 1);
            return false;
        }
        if (!v.numeric) {
            Error("Invalid index: " + KvScriptReadable(*part.toks, part.b, part.e), 5);
            return false;
        }
        int64_t k = ExtToInt(v.num);
        if (single) {
            ikey = k;
        } else {
            if (i)
                key += ',';
            key += decimal(k);
        }
    }
    return true;
}

void TKvScriptCalc::Eval(const TKvScriptENode* n, TKvScriptValue& out)
{
    switch (n->kind) {
    case TKvScriptENode::Num:
        out.setNum(n->num);
        return;
    case TKvScriptENode::Str:
        out.numeric = false;
        out.str = n->str;
        return;
    case TKvScriptENode::Err:
        Error(n->str, n->code);
        return;
    case TKvScriptENode::Var: {
        const TKvScriptVarSlot* s = n->slot;
        if (!s->elemCount && s->plain.defined) {
            out.assign(s->plain.v);
            return;
        }
        EvalVar(n, out);
        return;
    }
    case TKvScriptENode::Indexed:
        EvalIndexed(n, out);
        return;
    case TKvScriptENode::Call:
        if (n->isProc)
            CallProc(n, out);
        else
            CallFunc(n, out);
        return;
    case TKvScriptENode::Unary:
        Eval(n->kids[0], out);
        if (!FHalted)
            Unary(n->op, out);
        return;
    case TKvScriptENode::Chain:
        EvalChain(n, out);
        return;
    case TKvScriptENode::Paren:
        Eval(n->kids[0], out);
        Error("')' expected", 2);
        return;
    }
}

void TKvScriptCalc::EvalChain(const TKvScriptENode* n, TKvScriptValue& out)
{
    Eval(n->kids[0], out);
    if (FHalted)
        return;
    TKvScriptValue tmp;
    size_t count = n->kids.size();
    for (size_t i = 1; i < count; ++i) {
        const TKvScriptENode* k = n->kids[i];
        const TKvScriptValue* r;
        TKvScriptValue constant;
        if (k->pure && out.numeric && EvalNum(k, constant.num)) {
            r = &constant;
        } else if (k->kind == TKvScriptENode::Var && !k->slot->elemCount && k->slot->plain.defined) {
            r = &k->slot->plain.v;
        } else {
            Eval(k, tmp);
            if (FHalted)
                return;
            r = &tmp;
        }
        unsigned char op = n->ops[i - 1];
        if (out.numeric && r->numeric) {
            long double a = out.num, b = r->num;
            switch (op) {
            case tADD: out.num = checked(a + b); continue;
            case tSUB: out.num = checked(a - b); continue;
            case tMUL: out.num = checked(a * b); continue;
            case tLS: out.num = a < b; continue;
            case tGT: out.num = a > b; continue;
            case tLSE: out.num = a <= b; continue;
            case tGTE: out.num = a >= b; continue;
            case tEQU: out.num = a == b; continue;
            case tNEQ: out.num = a != b; continue;
            default: break;
            }
        }
        Arith(op, out, *r);
        if (FHalted)
            return;
    }
}

void TKvScriptCalc::Arith(unsigned char op, TKvScriptValue& l, const TKvScriptValue& r)
{
    const char* form = ResWords[op];
    switch (op) {
    case tEQU:
    case tNEQ:
    case tGT:
    case tLS:
    case tGTE:
    case tLSE: {
        if (l.numeric != r.numeric) {
            Error(std::string("Invalid typecast (") + form + ")", 5);
            return;
        }
        int c = cmpVal(l, r);
        bool res = op == tEQU ? c == 0 : op == tNEQ ? c != 0 : op == tGT ? c > 0 : op == tLS ? c < 0 : op == tGTE ? c >= 0 : c <= 0;
        l.numeric = true;
        l.num = res ? 1 : 0;
        return;
    }
    case tADD:
        if (l.numeric != r.numeric) {
            Error("Invalid typecast (+)", 5);
            return;
        }
        if (l.numeric)
            l.num = checked(l.num + r.num);
        else {
            if (l.str.size() + r.str.size() > MaxStringLength) {
                Error("String too long", 5);
                return;
            }
            l.str += r.str;
        }
        return;
    default:
        break;
    }
    if (!l.numeric || !r.numeric) {
        Error(std::string("Invalid operand type - string (") + form + ")", 5);
        return;
    }
    long double a = l.num, b = r.num;
    switch (op) {
    case tOR: l.num = (a != 0 || b != 0) ? 1 : 0; break;
    case tAND: l.num = (a != 0 && b != 0) ? 1 : 0; break;
    case tBITOR:
    case tBITAND:
    case tBITXOR:
    case tSHL:
    case tSHR: l.num = ScriptBitOp(op, low32(a), low32(b)); break;
    case tSUB: l.num = checked(a - b); break;
    case tMUL: l.num = checked(a * b); break;
    case tDIV:
        if (b == 0) {
            Error("Zero divide", 23);
            return;
        }
        l.num = checked(a / b);
        break;
    case tPWR: l.num = power(a, b); break;
    default: break;
    }
}

void TKvScriptCalc::Unary(unsigned char op, TKvScriptValue& v)
{
    if (!v.numeric) {
        Error(std::string("Invalid operand type - string (") + ResWords[op] + ")", 5);
        return;
    }
    switch (op) {
    case tSUB: v.num = -v.num; break;
    case tNOT: v.num = v.num == 0 ? 1 : 0; break;
    case tBITNOT: v.num = uint32_t(~low32(v.num)); break;
    default: break;
    }
}

void TKvScriptCalc::EvalVar(const TKvScriptENode* n, TKvScriptValue& out)
{
    const TKvScriptVarSlot* s = n->slot;
    if (s->elemCount) {
        Error("Array with same name exist : " + n->str, 24);
        return;
    }
    if (!s->plain.defined) {
        Error("Variable not found: " + n->str, 3);
        return;
    }
    out.assign(s->plain.v);
}

void TKvScriptCalc::EvalIndexed(const TKvScriptENode* n, TKvScriptValue& out)
{
    std::string key1, key2;
    int64_t ik1 = 0, ik2 = 0;
    bool single1 = true, single2 = true;
    if (!GetIndex(n->x->list1, key1, ik1, single1))
        return;
    if (n->hasList2 && !GetIndex(n->x->list2, key2, ik2, single2))
        return;
    TKvScriptVarSlot* s = n->slot;
    const TKvScriptValue* v;
    bool single;
    int64_t idx;
    if (!n->hasList2 && s->plain.defined) {
        v = &s->plain.v;
        single = single1;
        idx = ik1;
    } else {
        if (n->hasList2 && s->plain.defined) {
            Error("Variable with same name exist : " + n->str, 24);
            return;
        }
        TKvScriptVarRec* r = single1 ? s->findElem(ik1) : s->findElem(key1);
        if (!r) {
            Error("Variable not found: " + n->str + "[" + (single1 ? decimal(ik1) : key1) + "]", 3);
            return;
        }
        if (!n->hasList2) {
            out.assign(r->v);
            return;
        }
        v = &r->v;
        single = single2;
        idx = ik2;
    }
    if (v->numeric) {
        Error("Invalid variable type: " + n->str, 5);
        return;
    }
    if (!single) {
        Error("Invalid string index", 19);
        return;
    }
    if (idx < 1 || uint64_t(idx) > v->str.size()) {
        Error("String index out of range: " + decimal(idx), 19);
        return;
    }
    char c = v->str[size_t(idx - 1)];
    out.numeric = false;
    out.str.assign(1, c);
}

// ---------------------------------------------------------------------------------------------
// Calls.

void TKvScriptCalc::CallFunc(const TKvScriptENode* cn, TKvScriptValue& out)
{
    TKvScriptENode* n = const_cast<TKvScriptENode*>(cn);
    if (n->x->funcVersion != FFuncVersion) {
        auto it = FFuncIndex.find(n->str);
        n->x->func = it == FFuncIndex.end() ? nullptr : it->second;
        n->x->funcVersion = FFuncVersion;
    }
    std::shared_ptr<TFunc> f = n->x->func;
    if (!f) {
        Error("Unknown function: " + n->str, 8);
        return;
    }
    TVarList A;
    A.reserve(n->x->args.size());
    std::vector<int> refArgs;
    TKvScriptValue v;
    for (size_t i = 0; i < n->x->args.size(); ++i) {
        const TKvScriptExpr& a = n->x->args[i];
        if (!CalcExpr(a, v)) {
            Error("Invalid expression in function params: " + KvScriptReadable(*a.toks, a.b, a.e), 7);
            return;
        }
        TVar t;
        t.Numeric = v.numeric;
        t.Num = v.num;
        if (!v.numeric)
            t.Str = v.str;
        if (RefExists(n->x->refs[i])) {
            t.Name = "VAR";
            refArgs.push_back(int(i));
        } else
            t.Name = "VALUE";
        A.push_back(std::move(t));
    }
    TVar R;
    bool ok = false;
    bool hasMessage = false;
    QString message;
    try {
        ok = f->Func(*this, A, R);
    } catch (const Exception& e) {
        ok = false;
        hasMessage = true;
        message = e.Message();
    }
    if (FHalted)
        return;
    if (!ok) {
        std::string msg = "Invalid parameters, function " + f->Name;
        if (hasMessage) {
            msg += " : ";
            for (QChar c : message) {
                int b = TCp1251::EncodeChar(c);
                msg += b < 0 ? '?' : char(b);
            }
        }
        Error(msg, 7);
        return;
    }
    for (int i : refArgs) {
        const TVar& t = A[size_t(i)];
        v.numeric = t.Numeric;
        v.num = t.Num;
        v.str = t.Str;
        WriteRef(n->x->refs[size_t(i)], v);
    }
    out.numeric = R.Numeric;
    out.num = R.Num;
    if (!R.Numeric)
        out.str = std::move(R.Str);
}

void TKvScriptCalc::CallProc(const TKvScriptENode* n, TKvScriptValue& out)
{
    TKvScriptProc* p = n->x->proc;
    if (Stop.load(std::memory_order_relaxed)) {
        Halt(); // the run ends without an error
        return;
    }
    if (d->procDepth >= MaxRecursion || StackExhausted()) {
        Error("Too deep recursion, procedure " + p->name, 27);
        return;
    }
    uint64_t savedEpoch = d->curEpoch;
    size_t mark = d->journalTop;
    d->curEpoch = ++d->epochCounter;
    auto restore = [&] {
        Unwind(mark);
        d->curEpoch = savedEpoch;
    };
    if (n->x->args.size() != p->params.size()) {
        Error("Wrong parameters amount, procedure " + p->name, 7);
        restore();
        return;
    }
    TKvScriptValue v;
    for (size_t i = 0; i < n->x->args.size(); ++i) {
        const TKvScriptExpr& a = n->x->args[i];
        if (a.fast && !a.silentFail && p->paramValid[i]) {
            // A numeric argument goes straight into its parameter.
            bool ok = true;
            long double x = a.fast->fn(a.fast, ok);
            if (ok) {
                TKvScriptVarRec& r = p->paramSlots[i]->plain;
                if (r.epoch != d->curEpoch) {
                    Journal(p->paramSlots[i], 0, 0, nullptr);
                    r.epoch = d->curEpoch;
                }
                r.v.numeric = true;
                r.v.num = x;
                r.defined = true;
                continue;
            }
        }
        if (!CalcExpr(a, v)) {
            Error("Invalid expression in function params: " + KvScriptReadable(*a.toks, a.b, a.e), 7);
            restore();
            return;
        }
        if (!p->paramValid[i]) {
            Error("Duplicate variable name: " + p->params[i], 24);
            restore();
            return;
        }
        WritePlain(p->paramSlots[i], v);
    }
    if (p->isFunc)
        RemovePlain(d->resultSlot);
    ++d->procDepth;
    int blockDepth = d->blockDepth;
    d->blockDepth = 0;
    try {
        ExecBlock(p->body);
    } catch (...) {
        --d->procDepth;
        d->blockDepth = blockDepth;
        restore();
        throw;
    }
    --d->procDepth;
    d->blockDepth = blockDepth;
    if (FHalted) {
        restore();
        return;
    }
    if (BlockCmd == tEXIT)
        BlockCmd = tEMPTY;
    else if (BlockCmd == tBREAK || BlockCmd == tCONTINUE) {
        Error(std::string(ResWords[BlockCmd]) + " outside loop", 15);
        restore();
        return;
    } else if (BlockCmd == tGOTO) {
        Error("Label " + GotoLabel + " not exist or unreacheble", 18);
        restore();
        return;
    }
    // Final values of the parameters and of RESULT, then the caller's variables come back.
    size_t np = p->params.size();
    // Nothing runs between here and the write-back that could call another procedure, so one
    // buffer serves every call.
    if (d->finals.size() < np) {
        d->finals.resize(np);
        d->haveFinal.resize(np);
    }
    TKvScriptValue* finals = d->finals.data();
    char* have = d->haveFinal.data();
    for (size_t i = 0; i < np; ++i) {
        const TKvScriptVarRec& r = p->paramSlots[i]->plain;
        // Only a parameter that reaches back to a variable of the caller needs its final value.
        have[i] = r.defined && n->x->refs[i].valid;
        if (have[i])
            finals[i].assign(r.v);
    }
    bool hasResult = p->isFunc && d->resultSlot->plain.defined;
    TKvScriptValue result;
    if (hasResult)
        result.assign(d->resultSlot->plain.v);
    restore();
    for (size_t i = 0; i < np; ++i)
        if (have[i] && n->x->refs[i].valid && RefExists(n->x->refs[i]))
            WriteRef(n->x->refs[i], finals[i]);
    if (p->isFunc) {
        if (!hasResult) {
            Error("Function must return result : " + p->name, 26);
            return;
        }
        out.numeric = result.numeric;
        std::memcpy(&out.num, &result.num, sizeof out.num);
        if (!result.numeric)
            out.str = std::move(result.str);
    } else
        out.setNum(0);
}
