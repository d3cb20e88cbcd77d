// Lexical layer, statement splitting and the compiler of statements and expressions.
#include "script/KvScriptCalc_p.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

const char* const ResWords[tBAD + 1] = {
    "", "", "", "TRUE", "FALSE", "OR", "AND", "NOT", "=", ",", ":", "<>", ">", "<", ">=", "<=", "+", "-",
    "*", "/", "^", "(", ")", "[", "]", ";", "//", "{", "}", ":=", "BEGIN", "END", "IF", "THEN", "ELSE",
    "FOR", "TO", "DOWNTO", "DO", "WHILE", "REPEAT", "UNTIL", "BREAK", "CONTINUE", "EXIT", "GOTO",
    "BITAND", "BITOR", "BITNOT", "BITXOR", "SHL", "SHR", "PROCEDURE", "FUNCTION", "USES", "INCLUDE",
    "CASE", "OF", "..", ""};

namespace {

inline bool isAlphaChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || c == 0xA8
           || c == 0xB8 || c >= 0xC0;
}
inline bool isBlank(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Keyword and operator forms by their first byte, so the tokenizer tries only the few that can match.
struct FormTable {
    std::vector<unsigned char> byFirst[256];
    bool word[tBAD + 1] = {};
    size_t len[tBAD + 1] = {};
    FormTable()
    {
        for (int c = tTRUE; c < tBAD; ++c) {
            const char* w = ResWords[c];
            len[c] = std::strlen(w);
            if (!len[c])
                continue;
            bool allAlpha = true;
            for (size_t i = 0; i < len[c]; ++i)
                allAlpha = allAlpha && isAlphaChar((unsigned char)w[i]);
            word[c] = allAlpha;
            byFirst[(unsigned char)w[0]].push_back((unsigned char)c);
        }
    }
};
const FormTable& forms()
{
    static const FormTable t;
    return t;
}

locale_t cLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Character and text helpers.

char TKvScriptCalc::UpCaseR(char ch)
{
    unsigned char c = (unsigned char)ch;
    if ((c >= 'a' && c <= 'z') || c >= 0xE0)
        return char(c - 32);
    if (c == 0xB8)
        return char(0xA8);
    return ch;
}

std::string TKvScriptCalc::StUpCaseR(const std::string& s)
{
    std::string r(s);
    for (char& c : r)
        c = UpCaseR(c);
    return r;
}

std::string TKvScriptCalc::StLowCaseR(const std::string& s)
{
    std::string r(s);
    for (char& ch : r) {
        unsigned char c = (unsigned char)ch;
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF))
            ch = char(c + 32);
        else if (c == 0xA8)
            ch = char(0xB8);
    }
    return r;
}

bool TKvScriptCalc::IsAlpha(const std::string& s)
{
    for (unsigned char c : s)
        if (!isAlphaChar(c))
            return false;
    return true;
}

bool TKvScriptCalc::ValidName(const std::string& s)
{
    if (s.empty())
        return false;
    unsigned char c0 = (unsigned char)s[0];
    if (!isAlphaChar(c0) || (c0 >= '0' && c0 <= '9'))
        return false;
    size_t i = 1;
    for (; i < s.size() && s[i] != '['; ++i)
        if (!isAlphaChar((unsigned char)s[i]))
            return false;
    if (i == s.size())
        return true;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == ']') {
            if (i != s.size() - 1)
                return false;
        } else if (!((c >= '0' && c <= '9') || c == '-' || c == ','))
            return false;
    }
    return true;
}

bool TKvScriptCalc::StrToNum(const std::string& src, long double& value)
{
    size_t b = 0, e = src.size();
    while (b < e && (unsigned char)src[b] <= ' ')
        ++b;
    while (e > b && (unsigned char)src[e - 1] <= ' ')
        --e;
    std::string s = src.substr(b, e - b);
    int dots = 0, commas = 0;
    char last = 0;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.'))
            return false;
        if (c == '.')
            ++dots, last = c;
        if (c == ',')
            ++commas, last = c;
    }
    std::string t;
    if (last == '.' && dots == 1) {
        for (char c : s)
            if (c != ',')
                t += c;
    } else if (last == ',' && commas == 1) {
        for (char c : s)
            if (c != '.')
                t += c == ',' ? '.' : c;
    } else
        t = s;
    // A complete decimal number: optional sign, digits with at most one point, at least one digit.
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    int digits = 0, points = 0;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            ++digits;
        else if (t[i] == '.' && !points)
            ++points;
        else
            return false;
    }
    if (!digits)
        return false;
    value = strtold_l(t.c_str(), nullptr, cLocale());
    return std::isfinite(value);
}

void TKvScriptCalc::ExtToIntFault()
{
    throw EScriptMathError(QStringLiteral("Invalid floating point operation"));
}

std::string TKvScriptCalc::DelRemarks(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    bool inStr = false, inRem = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (!inRem && c == '\'')
            inStr = !inStr;
        if (!inStr) {
            if (c == '{' || (c == '/' && i + 1 < s.size() && s[i + 1] == '/'))
                inRem = true;
            else if (c == '}') {
                inRem = false;
                continue;
            } else if (c == '\r' || c == '\n')
                inRem = false;
        }
        if (inRem)
            continue;
        out += inStr ? c : UpCaseR(c);
    }
    return out;
}

void KvScriptTokenize(const std::string& s, TKvScriptTokens& out)
{
    const FormTable& ft = forms();
    size_t pos = 0, n = s.size();
    int line = 1;
    out.t.reserve(out.t.size() + n / 3 + 16);
    for (;;) {
        while (pos < n && isBlank((unsigned char)s[pos])) {
            if (s[pos] == '\n')
                ++line;
            ++pos;
        }
        if (pos >= n)
            return;
        int best = -1;
        size_t bestLen = 0;
        for (unsigned char c : ft.byFirst[(unsigned char)s[pos]]) {
            size_t l = ft.len[c];
            if (l <= bestLen || pos + l > n || s.compare(pos, l, ResWords[c]) != 0)
                continue;
            if (ft.word[c] && pos + l < n && isAlphaChar((unsigned char)s[pos + l]))
                continue;
            best = c;
            bestLen = l;
        }
        TKvScriptTok tok;
        tok.line = line;
        if (best >= 0) {
            tok.code = (unsigned char)best;
            tok.text = ResWords[best];
            pos += bestLen;
            out.t.push_back(std::move(tok));
            continue;
        }
        size_t start = pos;
        if (s[pos] == '\'') {
            size_t close = s.find('\'', pos + 1);
            size_t end = close == std::string::npos ? n : close + 1;
            tok.text = s.substr(pos, end - pos);
            pos = end;
        } else {
            size_t end = pos + 1;
            while (end < n && (isAlphaChar((unsigned char)s[end]) || s[end] == '.'))
                ++end;
            size_t b = start, e = end;
            while (b < e && (unsigned char)s[b] <= ' ')
                ++b;
            while (e > b && (unsigned char)s[e - 1] <= ' ')
                --e;
            pos = end;
            tok.text = s.substr(b, e - b);
            if (tok.text.empty())
                return; // control characters alone: reading ends here
            if (tok.text[0] >= '0' && tok.text[0] <= '9') {
                size_t cut = tok.text.find("..");
                if (cut != std::string::npos) {
                    tok.text.resize(cut);
                    pos = b + cut;
                }
            }
        }
        for (size_t i = start; i < pos; ++i)
            if (s[i] == '\n')
                ++line;
        unsigned char c0 = (unsigned char)tok.text[0];
        tok.code = (c0 >= '0' && c0 <= '9') || c0 == '\'' ? tCON : tVR;
        out.t.push_back(std::move(tok));
    }
}

void KvScriptReadTokenForm(const std::string& s, TKvScriptTokens& out)
{
    size_t pos = 0, n = s.size();
    while (pos + 1 < n && s[pos] == TokenDelimiter) {
        int code = int((unsigned char)s[pos + 1]) - 64;
        if (code == tEMPTY)
            return;
        size_t next = s.find(TokenDelimiter, pos + 2);
        if (next == std::string::npos)
            next = n;
        TKvScriptTok tok;
        tok.code = code > 0 && code < tBAD ? (unsigned char)code : (unsigned char)tBAD;
        tok.text = s.substr(pos + 2, next - pos - 2);
        out.t.push_back(std::move(tok));
        pos = next;
    }
}

std::string TKvScriptCalc::Parse(const std::string& S)
{
    TKvScriptTokens toks;
    KvScriptTokenize(DelRemarks(S), toks);
    std::string r;
    for (const auto& t : toks.t) {
        r += TokenDelimiter;
        r += char(64 + t.code);
        r += t.text;
    }
    return r;
}

std::string KvScriptUnParse(const TKvScriptTokens& toks, int b, int e, bool show)
{
    std::string r;
    for (int i = b; i < e; ++i) {
        r += toks.t[size_t(i)].text;
        if (show)
            r += ' ';
    }
    if (show)
        r += ' ';
    return r;
}

std::string KvScriptReadable(const TKvScriptTokens& toks, int b, int e)
{
    std::string r;
    for (int i = b; i < e; ++i) {
        r += toks.t[size_t(i)].text;
        r += ' ';
    }
    return r;
}

std::string TKvScriptCalc::UnParse(const std::string& S, bool Show)
{
    TKvScriptTokens toks;
    KvScriptReadTokenForm(S, toks);
    return KvScriptUnParse(toks, 0, toks.size(), Show);
}

// The index of statement ends of a token text. The block depth (BEGIN and CASE against END) and the
// loop depth (REPEAT against UNTIL) before each token are counted once from the start; a statement
// that begins at b ends at the first end token k >= b whose depths equal those at b, since the
// depths between are the walk's own counts plus the same constant. The end tokens of each set
// asked for are kept by their depths, in text order, for a binary search.
struct TKvScriptStmtIndex {
    size_t count = 0; // the tokens the index was built for
    std::vector<int> block, loop; // depths before each token (and after the last)
    struct TEnds {
        uint64_t set;
        std::unordered_map<uint64_t, std::vector<int>> byDepth;
    };
    std::vector<TEnds> ends;
};

namespace {

thread_local uint64_t gSplitWork = 0;

inline uint64_t DepthKey(int block, int loop) { return (uint64_t(uint32_t(block)) << 32) | uint32_t(loop); }

TKvScriptStmtIndex& StmtIndex(const TKvScriptTokens& toks)
{
    if (!toks.stmtIndex || toks.stmtIndex->count != toks.t.size()) {
        auto x = std::make_shared<TKvScriptStmtIndex>();
        const size_t n = toks.t.size();
        x->count = n;
        x->block.resize(n + 1);
        x->loop.resize(n + 1);
        int block = 0, loop = 0;
        for (size_t i = 0; i < n; ++i) {
            x->block[i] = block;
            x->loop[i] = loop;
            const unsigned char c = toks.t[i].code;
            if (c == tBEGIN || c == tCASE)
                ++block;
            else if (c == tEND)
                --block;
            else if (c == tREPEAT)
                ++loop;
            else if (c == tUNTIL)
                --loop;
        }
        x->block[n] = block;
        x->loop[n] = loop;
        gSplitWork += n;
        toks.stmtIndex = std::move(x);
    }
    return *toks.stmtIndex;
}

const std::unordered_map<uint64_t, std::vector<int>>& EndsOf(const TKvScriptTokens& toks, TKvScriptStmtIndex& x,
                                                             uint64_t endSet)
{
    for (const auto& e : x.ends)
        if (e.set == endSet)
            return e.byDepth;
    TKvScriptStmtIndex::TEnds e{endSet, {}};
    for (size_t i = 0; i < x.count; ++i)
        if (KvInSet(endSet, toks.t[i].code))
            e.byDepth[DepthKey(x.block[i], x.loop[i])].push_back(int(i));
    gSplitWork += x.count;
    x.ends.push_back(std::move(e));
    return x.ends.back().byDepth;
}

} // namespace

uint64_t KvScriptSplitWork() { return gSplitWork; }

bool KvScriptGetOperator(const TKvScriptTokens& toks, int& pos, int end, uint64_t endSet, int& sb, int& se,
                         TKvScriptErr& err, unsigned char* stopCode)
{
    if (stopCode)
        *stopCode = tEMPTY;
    while (pos < end && toks.t[size_t(pos)].code == tSEMI) {
        ++pos;
        ++gSplitWork;
    }
    sb = se = pos;
    err = TKvScriptErr();
    if (pos >= end)
        return false;
    TKvScriptStmtIndex& x = StmtIndex(toks);
    const auto& ends = EndsOf(toks, x, endSet);
    int stop = end;
    const auto found = ends.find(DepthKey(x.block[size_t(sb)], x.loop[size_t(sb)]));
    if (found != ends.end()) {
        const std::vector<int>& at = found->second;
        const auto k = std::lower_bound(at.begin(), at.end(), sb);
        gSplitWork += 1 + uint64_t(std::log2(double(at.size()) + 1));
        if (k != at.end() && *k < end)
            stop = *k;
    }
    if (stop < end) {
        if (stopCode)
            *stopCode = toks.t[size_t(stop)].code;
        se = stop;
        pos = stop + 1;
        return se > sb;
    }
    se = pos = end;
    const int block = x.block[size_t(end)] - x.block[size_t(sb)];
    const int loop = x.loop[size_t(end)] - x.loop[size_t(sb)];
    if (block > 0)
        err = {10, "END expected"};
    else if (block < 0)
        err = {11, "Too many END"};
    else if (loop > 0)
        err = {16, "UNTIL expected"};
    else if (loop < 0)
        err = {17, "Too many UNTIL"};
    return se > sb;
}

unsigned char KvScriptGetTokenLine(const TKvScriptTokens& toks, int& pos, int end, uint64_t stopSet, int& lb, int& le)
{
    lb = pos;
    while (pos < end) {
        unsigned char c = toks.t[size_t(pos)].code;
        if (KvInSet(stopSet, c)) {
            le = pos;
            ++pos;
            return c;
        }
        ++pos;
    }
    le = pos;
    return tEMPTY;
}

// ---------------------------------------------------------------------------------------------
// The compiler: token ranges to expression trees and statement nodes.

struct TKvScriptCompiler {
    TKvScriptCalc& calc;
    TKvScriptProgram& prog;
    const TKvScriptTokens& T;
    int p = 0, e = 0;
    bool aborted = false;
    int nest = 0;
    static constexpr int kMaxNest = 200;

    const std::unordered_map<std::string, std::unique_ptr<TKvScriptProc>>* procs;

    TKvScriptCompiler(TKvScriptCalc& c, TKvScriptProgram& pr, const TKvScriptTokens& t)
        : calc(c), prog(pr), T(t), procs(&pr.procs)
    {
    }

    unsigned char code() const { return p < e ? T.t[size_t(p)].code : (unsigned char)tEMPTY; }

    TKvScriptENode* node(TKvScriptENode::Kind k)
    {
        prog.nodes.emplace_back();
        prog.nodes.back().kind = k;
        return &prog.nodes.back();
    }
    TKvScriptENode* err(int c, std::string msg)
    {
        TKvScriptENode* n = node(TKvScriptENode::Err);
        n->code = c;
        n->str = std::move(msg);
        aborted = true;
        return n;
    }

    TKvScriptExpr expr(int b, int end)
    {
        int sp = p, se = e;
        bool sa = aborted;
        p = b;
        e = end;
        aborted = false;
        TKvScriptExpr x;
        x.toks = &T;
        x.b = b;
        x.e = end;
        if (b >= end)
            x.root = err(1, "Empty string - not expression");
        else if (++nest > kMaxNest || calc.StackExhausted())
            x.root = err(27, "Expression is nested too deeply");
        else
            x.root = level(1);
        if (b < end)
            --nest;
        if (!aborted)
            x.silentFail = e - p >= 2;
        if (!aborted)
            x.numCall = markNumCall(x.root);
        // An expression with stray tokens after it fails when it is run: it gets no numeric code,
        // whose runners would take the value before them (an index "2 2 2" as 2).
        if (!aborted && x.root->pure && !x.silentFail) {
            int depth = 0, maxDepth = 0;
            genNum(x.root, x.code, depth, maxDepth);
            if (maxDepth > kNumStack)
                x.code.clear();
            else
                x.fast = KvScriptBuildFast(prog, x.root);
            if (!x.fast)
                x.code.clear();
        }
        p = sp;
        e = se;
        aborted = sa;
        return x;
    }

    static constexpr int kNumStack = 32;

    // Marks the nodes that a numeric evaluation with procedure calls can take (see FastCall).
    static bool markNumCall(TKvScriptENode* n)
    {
        switch (n->kind) {
        case TKvScriptENode::Num:
        case TKvScriptENode::Var:
        case TKvScriptENode::Indexed:
            n->numCall = n->pure;
            break;
        case TKvScriptENode::Unary:
        case TKvScriptENode::Chain: {
            bool all = true;
            for (TKvScriptENode* k : n->kids)
                all = markNumCall(k) && all;
            n->numCall = all;
            break;
        }
        case TKvScriptENode::Call: {
            bool all = n->isProc;
            for (const TKvScriptExpr& a : n->x->args)
                all = all && a.numCall && !a.silentFail;
            n->numCall = all;
            break;
        }
        default:
            n->numCall = false;
            break;
        }
        return n->numCall;
    }

    static void genNum(const TKvScriptENode* n, std::vector<TKvScriptNumOp>& code, int& depth, int& maxDepth)
    {
        TKvScriptNumOp op;
        switch (n->kind) {
        case TKvScriptENode::Num:
            op.op = TKvScriptNumOp::PushC;
            op.c = n->num;
            code.push_back(op);
            maxDepth = std::max(maxDepth, ++depth);
            return;
        case TKvScriptENode::Var:
            op.op = TKvScriptNumOp::PushV;
            op.slot = n->slot;
            code.push_back(op);
            maxDepth = std::max(maxDepth, ++depth);
            return;
        case TKvScriptENode::Indexed:
            op.op = TKvScriptNumOp::PushE;
            op.slot = n->slot;
            op.index = &n->x->list1[0];
            code.push_back(op);
            maxDepth = std::max(maxDepth, ++depth);
            return;
        case TKvScriptENode::Unary:
            genNum(n->kids[0], code, depth, maxDepth);
            if (n->op == tADD)
                return;
            op.op = n->op == tSUB ? TKvScriptNumOp::Neg : n->op == tNOT ? TKvScriptNumOp::Not : TKvScriptNumOp::BitNot;
            code.push_back(op);
            return;
        case TKvScriptENode::Chain:
            genNum(n->kids[0], code, depth, maxDepth);
            for (size_t i = 1; i < n->kids.size(); ++i) {
                genNum(n->kids[i], code, depth, maxDepth);
                op.op = TKvScriptNumOp::Bin;
                op.bin = n->ops[i - 1];
                code.push_back(op);
                --depth;
            }
            return;
        default:
            maxDepth = kNumStack + 1; // not expected in a pure tree: no code
            return;
        }
    }

    static bool isOp(int lvl, unsigned char c)
    {
        switch (lvl) {
        case 1: return c == tOR || c == tBITOR || c == tBITXOR;
        case 2: return c == tAND || c == tBITAND;
        case 3: return c == tEQU || c == tNEQ || c == tGT || c == tLS || c == tGTE || c == tLSE;
        case 4: return c == tADD || c == tSUB;
        case 5: return c == tMUL || c == tDIV;
        case 6: return c == tPWR || c == tSHL || c == tSHR;
        }
        return false;
    }

    TKvScriptENode* level(int lvl)
    {
        if (lvl == 7)
            return unary();
        TKvScriptENode* first = level(lvl + 1);
        TKvScriptENode* chain = nullptr;
        while (!aborted && isOp(lvl, code())) {
            unsigned char op = code();
            ++p;
            TKvScriptENode* r = level(lvl + 1);
            if (!chain) {
                chain = node(TKvScriptENode::Chain);
                chain->kids.push_back(first);
                chain->pure = first->pure;
            }
            chain->ops.push_back(op);
            chain->kids.push_back(r);
            chain->pure = chain->pure && r->pure;
        }
        return chain ? chain : first;
    }

    TKvScriptENode* unary()
    {
        unsigned char c = code();
        if (c == tNOT || c == tADD || c == tSUB || c == tBITNOT) {
            ++p;
            TKvScriptENode* x = primary();
            TKvScriptENode* n = node(TKvScriptENode::Unary);
            n->op = c;
            n->kids.push_back(x);
            n->pure = x->pure;
            return n;
        }
        return primary();
    }

    TKvScriptENode* primary()
    {
        if (p >= e)
            return err(1, "Unknown or invalid operator in expression: ");
        const TKvScriptTok& t = T.t[size_t(p)];
        switch (t.code) {
        case tTRUE:
        case tFALSE: {
            ++p;
            TKvScriptENode* n = node(TKvScriptENode::Num);
            n->num = t.code == tTRUE ? 1 : 0;
            n->pure = true;
            return n;
        }
        case tCON: {
            ++p;
            if (!t.text.empty() && t.text[0] == '\'') {
                if (t.text.size() < 2 || t.text.back() != '\'')
                    return err(6, "Unterminated string: " + t.text);
                TKvScriptENode* n = node(TKvScriptENode::Str);
                n->str = t.text.substr(1, t.text.size() - 2);
                return n;
            }
            long double v;
            if (!TKvScriptCalc::StrToNum(t.text, v))
                return err(1, "Invalid number: " + t.text);
            TKvScriptENode* n = node(TKvScriptENode::Num);
            n->num = v;
            n->pure = true;
            return n;
        }
        case tLBR: {
            ++p;
            if (++nest > kMaxNest || calc.StackExhausted())
                return err(27, "Expression is nested too deeply");
            TKvScriptENode* inner = level(1);
            --nest;
            if (aborted)
                return inner;
            if (code() == tRBR) {
                ++p;
                return inner;
            }
            TKvScriptENode* n = node(TKvScriptENode::Paren);
            n->kids.push_back(inner);
            aborted = true;
            return n;
        }
        case tVR:
            return name();
        default:
            return err(1, "Unknown or invalid operator in expression: " + t.text);
        }
    }

    // Splits [b, end) at commas outside parentheses (and outside brackets when brackets is set).
    void splitArgs(int b, int end, bool brackets, bool emptyIsNone, std::vector<TKvScriptExpr>& out)
    {
        if (b >= end && emptyIsNone)
            return;
        int depth = 0, start = b;
        for (int k = b; k < end; ++k) {
            unsigned char c = T.t[size_t(k)].code;
            if (c == tLBR || (brackets && c == tLARR))
                ++depth;
            else if (c == tRBR || (brackets && c == tRARR))
                --depth;
            else if (c == tCOMMA && depth == 0) {
                out.push_back(expr(start, k));
                start = k + 1;
            }
        }
        out.push_back(expr(start, end));
    }

    // An index list at p (which holds "["); false with the error when "]" is missing.
    bool indexList(std::vector<TKvScriptExpr>& out, TKvScriptErr& error)
    {
        int q = p + 1, depth = 1, k = q;
        for (; k < e; ++k) {
            unsigned char c = T.t[size_t(k)].code;
            if (c == tLARR)
                ++depth;
            else if (c == tRARR && --depth == 0)
                break;
        }
        if (k >= e) {
            error = {21, "] expected"};
            return false;
        }
        splitArgs(q, k, true, false, out);
        p = k + 1;
        return true;
    }

    TKvScriptRef ref(int b, int end)
    {
        TKvScriptRef r;
        std::string joined = KvScriptUnParse(T, b, end, false);
        std::string base;
        if (TKvScriptCalc::ValidName(joined) && calc.SplitName(joined, base, r))
            r.slot = calc.Slot(base);
        else
            r.valid = false;
        return r;
    }

    TKvScriptENode* name()
    {
        const std::string& nm = T.t[size_t(p)].text;
        ++p;
        auto pit = procs->find(nm);
        const TFunc* f = calc.FindFunc(nm);
        if (code() == tLBR || f || pit != procs->end()) {
            TKvScriptENode* n = node(TKvScriptENode::Call);
            n->x = std::make_unique<TKvScriptENodeExt>();
            n->str = nm;
            if (pit != procs->end()) {
                n->isProc = true;
                n->x->proc = pit->second.get();
            } else {
                auto fit = calc.FFuncIndex.find(nm);
                if (fit != calc.FFuncIndex.end())
                    n->x->func = fit->second;
                n->x->funcVersion = calc.FFuncVersion;
            }
            if (code() != tLBR)
                return n;
            int q = p + 1, depth = 1, k = q;
            for (; k < e; ++k) {
                unsigned char c = T.t[size_t(k)].code;
                if (c == tLBR)
                    ++depth;
                else if (c == tRBR && --depth == 0)
                    break;
            }
            if (k >= e)
                return err(1, "Invalid function params: " + KvScriptReadable(T, q, e));
            if (++nest > kMaxNest)
                return err(27, "Expression is nested too deeply");
            splitArgs(q, k, false, true, n->x->args);
            --nest;
            for (const auto& a : n->x->args)
                n->x->refs.push_back(ref(a.b, a.e));
            p = k + 1;
            return n;
        }
        TKvScriptVarSlot* slot = calc.Slot(nm);
        if (code() != tLARR) {
            TKvScriptENode* n = node(TKvScriptENode::Var);
            n->slot = slot;
            n->str = nm;
            n->pure = true;
            return n;
        }
        TKvScriptENode* n = node(TKvScriptENode::Indexed);
        n->x = std::make_unique<TKvScriptENodeExt>();
        n->slot = slot;
        n->str = nm;
        TKvScriptErr error;
        if (!indexList(n->x->list1, error))
            return err(error.code, error.msg);
        if (code() == tLARR) {
            n->hasList2 = true;
            if (!indexList(n->x->list2, error))
                return err(error.code, error.msg);
        }
        // A[numeric expression] can join numeric stack code.
        n->pure = !n->hasList2 && n->x->list1.size() == 1 && !n->x->list1[0].code.empty();
        return n;
    }

    std::unique_ptr<TKvScriptBlock> block(int b, int end)
    {
        auto blk = std::make_unique<TKvScriptBlock>();
        blk->toks = &T;
        blk->b = b;
        blk->e = end;
        return blk;
    }

    void set(TKvScriptStmt& st, TKvScriptSNode& n)
    {
        n.name = T.t[size_t(st.cmd)].text;
        n.nameValid = TKvScriptCalc::ValidName(n.name);
        n.slot = calc.Slot(n.name);
        p = st.cmd + 1;
        e = st.e;
        if (code() == tLARR) {
            n.nLists = 1;
            if (!indexList(n.list1, n.err))
                return;
            if (code() == tLARR) {
                n.nLists = 2;
                if (!indexList(n.list2, n.err))
                    return;
            }
        }
        unsigned char c = code();
        if (c == tASSIGN) {
            n.kind = TKvScriptSNode::Assign;
            n.expr = expr(p + 1, st.e);
            if (n.nameValid && !n.err.code && n.expr.fast && !n.expr.silentFail) {
                if (n.nLists == 0)
                    n.fast = TKvScriptSNode::FastAssign;
                else if (n.nLists == 1 && n.list1.size() == 1 && n.list1[0].fast)
                    n.fast = TKvScriptSNode::FastElem;
            }
            return;
        }
        if (c != tLBR && c != tLARR && c != tEMPTY) {
            n.err = {1, "Found " + T.t[size_t(p)].text + ", expected :=, (, [ or ;"};
            return;
        }
        n.expr = expr(st.cmd, st.e);
    }

    void forStmt(TKvScriptStmt& st, TKvScriptSNode& n)
    {
        int q = st.cmd + 1, lb, le;
        unsigned char c = KvScriptGetTokenLine(T, q, st.e, KvTokSet({tTO, tDOWNTO}), lb, le);
        if (c == tEMPTY) {
            n.err = {12, "TO or DOWNTO expected"};
            return;
        }
        n.downto = c == tDOWNTO;
        if (lb >= le || T.t[size_t(lb)].code != tVR) {
            n.err = {13, "FOR control variable expected"};
            return;
        }
        if (lb + 1 >= le || T.t[size_t(lb + 1)].code != tASSIGN) {
            std::string tok = lb + 1 < le ? T.t[size_t(lb + 1)].text : std::string();
            n.err = {9, "Invalid \xEE\xF0" "erator: " + tok + " (':=' expected "};
            return;
        }
        n.name = T.t[size_t(lb)].text;
        n.nameValid = TKvScriptCalc::ValidName(n.name);
        n.slot = calc.Slot(n.name);
        n.expr = expr(lb + 2, le);
        int eb, ee;
        if (KvScriptGetTokenLine(T, q, st.e, KvTokSet({tDO}), eb, ee) == tEMPTY) {
            n.err2 = {14, "DO expected"};
            return;
        }
        n.expr2 = expr(eb, ee);
        n.body = block(q, st.e);
    }

    void caseStmt(TKvScriptStmt& st, TKvScriptSNode& n)
    {
        int q = st.cmd + 1, lb, le;
        if (KvScriptGetTokenLine(T, q, st.e, KvTokSet({tOF}), lb, le) == tEMPTY) {
            n.kind = TKvScriptSNode::Error;
            n.err = {14, "OF expected"};
            return;
        }
        n.expr = expr(lb, le);
        bool haveElse = false;
        for (;;) {
            TKvScriptCaseEntry entry;
            unsigned char c = q < st.e ? T.t[size_t(q)].code : (unsigned char)tEMPTY;
            if (c == tEMPTY) {
                entry.kind = TKvScriptCaseEntry::Error;
                entry.err = {1, "Error in CASE statement"};
                n.cases.push_back(std::move(entry));
                return;
            }
            if (c == tEND) {
                entry.kind = TKvScriptCaseEntry::End;
                n.cases.push_back(std::move(entry));
                return;
            }
            int sb, se;
            if (c == tELSE) {
                if (haveElse) {
                    entry.kind = TKvScriptCaseEntry::Error;
                    entry.err = {28, "Too many ELSEin CASE statement"};
                    n.cases.push_back(std::move(entry));
                    return;
                }
                haveElse = true;
                ++q;
                KvScriptGetOperator(T, q, st.e, KvTokSet({tSEMI}), sb, se, entry.err);
                entry.kind = TKvScriptCaseEntry::Else;
                entry.body = block(sb, se);
                n.cases.push_back(std::move(entry));
                continue;
            }
            if (KvScriptGetTokenLine(T, q, st.e, KvTokSet({tLBL}), lb, le) == tEMPTY) {
                entry.kind = TKvScriptCaseEntry::Error;
                entry.err = {29, ": expected"};
                n.cases.push_back(std::move(entry));
                return;
            }
            if (lb >= le) {
                entry.kind = TKvScriptCaseEntry::Error;
                entry.err = {29, "Range defininition expected"};
                n.cases.push_back(std::move(entry));
                return;
            }
            KvScriptGetOperator(T, q, st.e, KvTokSet({tSEMI}), sb, se, entry.err);
            entry.body = block(sb, se);
            // Items at commas outside parentheses; each a value or "low .. high".
            int depth = 0, start = lb;
            for (int k = lb; k <= le; ++k) {
                unsigned char t = k < le ? T.t[size_t(k)].code : (unsigned char)tCOMMA;
                if (t == tLBR)
                    ++depth;
                else if (t == tRBR)
                    --depth;
                else if (t == tCOMMA && (depth == 0 || k == le)) {
                    int mid = -1, dd = 0;
                    for (int m = start; m < k; ++m) {
                        unsigned char mc = T.t[size_t(m)].code;
                        if (mc == tLBR)
                            ++dd;
                        else if (mc == tRBR)
                            --dd;
                        else if (mc == tCOMMA2 && dd == 0) {
                            mid = m;
                            break;
                        }
                    }
                    if (mid < 0) {
                        entry.low.push_back(expr(start, k));
                        entry.high.push_back(TKvScriptExpr());
                    } else {
                        entry.low.push_back(expr(start, mid));
                        entry.high.push_back(expr(mid + 1, k));
                    }
                    start = k + 1;
                }
            }
            n.cases.push_back(std::move(entry));
        }
    }

    std::unique_ptr<TKvScriptSNode> stmt(TKvScriptStmt& st)
    {
        auto n = std::make_unique<TKvScriptSNode>();
        e = st.e;
        int rest = st.cmd + 1;
        switch (st.cmdCode) {
        case tVR:
            n->kind = TKvScriptSNode::CallStmt;
            set(st, *n);
            break;
        case tBEGIN:
            if (rest >= st.e || T.t[size_t(st.e - 1)].code != tEND) {
                n->err = {10, "END expected"};
                break;
            }
            n->kind = TKvScriptSNode::Begin;
            n->body = block(rest, st.e - 1);
            break;
        case tIF: {
            n->kind = TKvScriptSNode::If;
            int q = rest, lb, le;
            KvScriptGetTokenLine(T, q, st.e, KvTokSet({tTHEN}), lb, le);
            n->expr = expr(lb, le);
            int sb, se;
            unsigned char stop;
            KvScriptGetOperator(T, q, st.e, KvTokSet({tSEMI, tELSE}), sb, se, n->bodyErr, &stop);
            n->body = block(sb, se);
            if (stop == tELSE)
                n->elseBody = block(q, st.e);
            break;
        }
        case tFOR:
            n->kind = TKvScriptSNode::For;
            forStmt(st, *n);
            break;
        case tWHILE: {
            int q = rest, lb, le;
            if (KvScriptGetTokenLine(T, q, st.e, KvTokSet({tDO}), lb, le) == tEMPTY) {
                n->err = {14, "DO expected"};
                break;
            }
            n->kind = TKvScriptSNode::While;
            n->expr = expr(lb, le);
            n->body = block(q, st.e);
            break;
        }
        case tREPEAT: {
            int q = rest, lb, le;
            if (KvScriptGetTokenLine(T, q, st.e, KvTokSet({tUNTIL}), lb, le) == tEMPTY) {
                n->err = {16, "UNTIL expected"};
                break;
            }
            n->kind = TKvScriptSNode::Repeat;
            n->body = block(lb, le);
            n->expr = expr(q, st.e);
            break;
        }
        case tCASE:
            n->kind = TKvScriptSNode::Case;
            caseStmt(st, *n);
            break;
        case tGOTO: {
            const TKvScriptTok* t = rest < st.e ? &T.t[size_t(rest)] : nullptr;
            if (!t || (t->code != tVR && t->code != tCON) || t->text.empty() || !TKvScriptCalc::IsAlpha(t->text))
                n->err = {1, "Invalid label in GOTO"};
            else if (rest + 1 < st.e)
                n->err = {1, "Error in GOTO statement"};
            else {
                n->kind = TKvScriptSNode::Goto;
                n->name = t->text;
            }
            break;
        }
        case tBREAK:
        case tCONTINUE:
        case tEXIT:
            if (rest < st.e)
                n->err = {1, std::string("Invalid ") + ResWords[st.cmdCode] + " operator"};
            else {
                n->kind = TKvScriptSNode::Jump;
                n->jump = st.cmdCode;
            }
            break;
        case tEND:
            n->err = {11, "Too many END"};
            break;
        case tELSE:
            n->err = {9, "ELSE without IF"};
            break;
        default:
            n->err = {9, "Invalid operator: " + (st.cmd < st.e ? T.t[size_t(st.cmd)].text : std::string())};
            break;
        }
        return n;
    }
};

TKvScriptExpr KvScriptCompileExpr(TKvScriptCalc& calc, TKvScriptProgram& nodes, const TKvScriptTokens& T, int b, int e,
                                  const TKvScriptProcMap* procs)
{
    TKvScriptCompiler c(calc, nodes, T);
    c.procs = procs;
    return c.expr(b, e);
}

void TKvScriptCalc::EnsureSplit(TKvScriptBlock& blk)
{
    blk.split = true;
    int pos = blk.b;
    for (;;) {
        TKvScriptStmt st;
        if (!KvScriptGetOperator(*blk.toks, pos, blk.e, KvTokSet({tSEMI}), st.b, st.e, st.splitErr))
            break;
        st.toks = blk.toks;
        st.cmd = st.b;
        if (st.b + 1 < st.e && blk.toks->t[size_t(st.b + 1)].code == tLBL) {
            st.label = blk.toks->t[size_t(st.b)].text;
            st.cmd = st.b + 2;
        }
        st.cmdCode = st.cmd < st.e ? blk.toks->t[size_t(st.cmd)].code : (unsigned char)tEMPTY;
        blk.stmts.push_back(std::move(st));
        if (!blk.stmts.back().splitErr.code)
            continue;
        break; // the rest of the block is never reached
    }
}

void TKvScriptCalc::CompileStmt(TKvScriptStmt& st)
{
    TKvScriptCompiler c(*this, *d->prog, *st.toks);
    st.node = c.stmt(st);
}

// ---------------------------------------------------------------------------------------------
// Preparation: user procedures and included files.

