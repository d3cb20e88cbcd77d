// Fast evaluators of pure numeric expressions (see TKvScriptFast).
#include "script/KvScriptCalc_p.h"

#include <cfloat>
#include <algorithm>
#include <cmath>

namespace {

using F = TKvScriptFast;

inline long double loadVar(const TKvScriptVarSlot* s, bool& ok)
{
    if (s->elemCount || !s->plain.defined || !s->plain.v.numeric) {
        ok = false;
        return 0;
    }
    return s->plain.v.num;
}

// x - x is 0 for every finite number and NaN for infinities and NaN; unlike a comparison with
// LDBL_MAX it needs no 80-bit constant from memory.
inline long double finite(long double x, bool& ok)
{
    if (!(x - x == 0.0L))
        ok = false;
    return x;
}

using KvScriptNumeric::FitsInt64;
using KvScriptNumeric::Low32;

// Operators that are rare in loops share one evaluator.
long double otherOp(unsigned char op, long double x, long double y, bool& ok)
{
    if (op == tPWR) {
        KvScriptNumeric::TFault fault;
        const long double v = KvScriptNumeric::Power(x, y, fault);
        if (fault != KvScriptNumeric::TFault::None)
            ok = false;
        return v;
    }
    if (op != tBITOR && op != tBITAND && op != tBITXOR && op != tSHL && op != tSHR) {
        ok = false;
        return 0;
    }
    if (!FitsInt64(x) || !FitsInt64(y)) {
        ok = false;
        return 0;
    }
    return ScriptBitOp(op, Low32(x), Low32(y));
}

enum Kind { KN, KV, KC };

template <int K>
struct Left;
template <>
struct Left<KN> {
    static long double get(const F* f, bool& ok) { return f->a->fn(f->a, ok); }
};
template <>
struct Left<KV> {
    static long double get(const F* f, bool& ok) { return loadVar(f->va, ok); }
};
template <>
struct Left<KC> {
    static long double get(const F* f, bool&) { return f->da; }
};
template <int K>
struct Right;
template <>
struct Right<KN> {
    static long double get(const F* f, bool& ok) { return f->b->fn(f->b, ok); }
};
template <>
struct Right<KV> {
    static long double get(const F* f, bool& ok) { return loadVar(f->vb, ok); }
};
template <>
struct Right<KC> {
    static long double get(const F* f, bool&) { return f->db; }
};

template <int OP>
inline long double apply(long double x, long double y, bool& ok, unsigned char op)
{
    switch (OP) {
    case tADD: return finite(x + y, ok);
    case tSUB: return finite(x - y, ok);
    case tMUL: return finite(x * y, ok);
    case tDIV:
        if (y == 0) {
            ok = false;
            return 0;
        }
        return finite(x / y, ok);
    case tLS: return x < y ? 1 : 0;
    case tGT: return x > y ? 1 : 0;
    case tLSE: return x <= y ? 1 : 0;
    case tGTE: return x >= y ? 1 : 0;
    case tEQU: return x == y ? 1 : 0;
    case tNEQ: return x != y ? 1 : 0;
    case tOR: return (x != 0 || y != 0) ? 1 : 0;
    case tAND: return (x != 0 && y != 0) ? 1 : 0;
    default: return otherOp(op, x, y, ok);
    }
}

template <int OP, int LK, int RK>
long double binary(const F* f, bool& ok)
{
    // A pure expression has no side effects, so a call goes first and no number waits in
    // memory across it.
    if (RK == KN && LK != KN) {
        long double y = Right<RK>::get(f, ok);
        long double x = Left<LK>::get(f, ok);
        return apply<OP>(x, y, ok, f->op);
    }
    long double x = Left<LK>::get(f, ok);
    long double y = Right<RK>::get(f, ok);
    return apply<OP>(x, y, ok, f->op);
}

template <int OP>
TKvScriptFastFn pick(int lk, int rk)
{
    static const TKvScriptFastFn table[3][3] = {
        {binary<OP, KN, KN>, binary<OP, KN, KV>, binary<OP, KN, KC>},
        {binary<OP, KV, KN>, binary<OP, KV, KV>, binary<OP, KV, KC>},
        {binary<OP, KC, KN>, binary<OP, KC, KV>, binary<OP, KC, KC>},
    };
    return table[lk][rk];
}

TKvScriptFastFn binaryFn(unsigned char op, int lk, int rk)
{
    switch (op) {
    case tADD: return pick<tADD>(lk, rk);
    case tSUB: return pick<tSUB>(lk, rk);
    case tMUL: return pick<tMUL>(lk, rk);
    case tDIV: return pick<tDIV>(lk, rk);
    case tLS: return pick<tLS>(lk, rk);
    case tGT: return pick<tGT>(lk, rk);
    case tLSE: return pick<tLSE>(lk, rk);
    case tGTE: return pick<tGTE>(lk, rk);
    case tEQU: return pick<tEQU>(lk, rk);
    case tNEQ: return pick<tNEQ>(lk, rk);
    case tOR: return pick<tOR>(lk, rk);
    case tAND: return pick<tAND>(lk, rk);
    default: return pick<tEMPTY>(lk, rk);
    }
}

long double constFn(const F* f, bool&) { return f->ca; }
long double varFn(const F* f, bool& ok) { return loadVar(f->va, ok); }

long double negFn(const F* f, bool& ok) { return -f->a->fn(f->a, ok); }
long double notFn(const F* f, bool& ok) { return f->a->fn(f->a, ok) == 0 ? 1 : 0; }
long double bitNotFn(const F* f, bool& ok)
{
    long double x = f->a->fn(f->a, ok);
    if (!FitsInt64(x)) {
        ok = false;
        return 0;
    }
    return uint32_t(~Low32(x));
}

// A[index]: an element with an integer key of an array that has no plain variable.
long double elemFn(const F* f, bool& ok)
{
    TKvScriptVarSlot* s = f->va;
    if (s->plain.defined) {
        ok = false;
        return 0;
    }
    bool indexOk = true;
    long double k = f->a->fn(f->a, indexOk);
    if (!indexOk || !(std::fabs(k) < 9.2e18L)) {
        ok = false;
        return 0;
    }
    int64_t key = TKvScriptCalc::ExtToInt(k);
    const TKvScriptVarRec* r;
    if (key >= 0 && uint64_t(key) < s->denseSize()) {
        r = &s->denseAt(size_t(key));
        if (!r->defined)
            r = nullptr;
    } else
        r = s->findElem(key);
    if (!r || !r->v.numeric) {
        ok = false;
        return 0;
    }
    return r->v.num;
}

struct Builder {
    TKvScriptProgram& prog;
    // Evaluators call each other, so a tree deeper than this (a long chain such as
    // 1+1+...+1) is left to the iterative general evaluation.
    static constexpr int kMaxHeight = 48;

    F* make()
    {
        prog.fast.emplace_back();
        return &prog.fast.back();
    }

    // An operand: a variable or a constant goes into the parent, anything else becomes a child.
    bool operand(const TKvScriptENode* n, int& kind, const F*& child, TKvScriptVarSlot*& var, long double& c, int& height)
    {
        height = 0;
        if (n->kind == TKvScriptENode::Var) {
            kind = KV;
            var = n->slot;
            return true;
        }
        // A constant that a double holds exactly goes in as a double: loading it is cheaper.
        if (n->kind == TKvScriptENode::Num && std::fabs(n->num) <= LDBL_MAX && (long double)(double)n->num == n->num) {
            kind = KC;
            c = n->num;
            return true;
        }
        kind = KN;
        child = build(n, height);
        return child != nullptr;
    }

    const F* build(const TKvScriptENode* n, int& height)
    {
        const F* f = buildNode(n, height);
        if (f && height > kMaxHeight)
            return nullptr;
        if (f)
            const_cast<F*>(f)->height = height;
        return f;
    }

    const F* buildNode(const TKvScriptENode* n, int& height)
    {
        height = 1;
        switch (n->kind) {
        case TKvScriptENode::Num: {
            if (!(std::fabs(n->num) <= LDBL_MAX))
                return nullptr;
            F* f = make();
            f->fn = constFn;
            f->ca = n->num;
            return f;
        }
        case TKvScriptENode::Var: {
            F* f = make();
            f->fn = varFn;
            f->va = n->slot;
            return f;
        }
        case TKvScriptENode::Indexed: {
            const TKvScriptExpr& index = n->x->list1[0];
            if (!index.fast)
                return nullptr;
            height = index.fast->height + 1;
            F* f = make();
            f->fn = elemFn;
            f->va = n->slot;
            f->a = index.fast;
            return f;
        }
        case TKvScriptENode::Unary: {
            const F* kid = build(n->kids[0], height);
            if (!kid)
                return nullptr;
            if (n->op == tADD)
                return kid;
            if (++height > kMaxHeight)
                return nullptr;
            F* f = make();
            f->fn = n->op == tSUB ? negFn : n->op == tNOT ? notFn : bitNotFn;
            f->a = kid;
            return f;
        }
        case TKvScriptENode::Chain: {
            // Left to right: ((k0 op k1) op k2) ...
            int lk;
            const F* lchild = nullptr;
            TKvScriptVarSlot* lvar = nullptr;
            long double lc = 0;
            int lh;
            if (!operand(n->kids[0], lk, lchild, lvar, lc, lh))
                return nullptr;
            const F* acc = nullptr;
            for (size_t i = 1; i < n->kids.size(); ++i) {
                int rk;
                const F* rchild = nullptr;
                TKvScriptVarSlot* rvar = nullptr;
                long double rc = 0;
                int rh;
                if (!operand(n->kids[i], rk, rchild, rvar, rc, rh))
                    return nullptr;
                lh = std::max(lh, rh) + 1;
                if (lh > kMaxHeight)
                    return nullptr;
                F* f = make();
                f->op = n->ops[i - 1];
                if (acc) {
                    lk = KN;
                    lchild = acc;
                }
                f->fn = binaryFn(f->op, lk, rk);
                f->a = lchild;
                f->va = lvar;
                f->da = double(lc);
                f->b = rchild;
                f->vb = rvar;
                f->db = double(rc);
                acc = f;
            }
            height = lh;
            return acc;
        }
        default:
            return nullptr;
        }
    }
};

} // namespace

const TKvScriptFast* KvScriptBuildFast(TKvScriptProgram& prog, const TKvScriptENode* root)
{
    Builder b{prog};
    int height;
    return b.build(root, height);
}
