#pragma once
// Inner structures of the interpreter: tokens, compiled expressions and statements, variables.
#include "script/KvScriptCalc.h"

#include <chrono>
#include <cstring>
#include <deque>

// a op b for the bit operators (tBITOR, tBITAND, tBITXOR, tSHL, tSHR) on the low 32 bits of
// their operands (KvScriptNumeric::Low32); any other operator is taken for tSHR.
inline uint32_t ScriptBitOp(unsigned char op, uint32_t a, uint32_t b)
{
    switch (op) {
    case tBITOR: return a | b;
    case tBITAND: return a & b;
    case tBITXOR: return a ^ b;
    case tSHL: return uint32_t(a << (b & 31));
    default: return uint32_t(a >> (b & 31));
    }
}

// One token of a text: its code, its text and the source line it starts on.
struct TKvScriptTok {
    unsigned char code = tEMPTY;
    std::string text;
    int line = 0;
};

struct TKvScriptStmtIndex;

struct TKvScriptTokens {
    std::vector<TKvScriptTok> t;
    int size() const { return int(t.size()); }
    unsigned char code(int i, int e) const { return i < e ? t[size_t(i)].code : (unsigned char)tEMPTY; }
    // Where statements end, built on the first split of the finished text (KvScriptGetOperator):
    // nested statements find their ends by look-up instead of walking the rest of the text again
    // at every level.
    mutable std::shared_ptr<TKvScriptStmtIndex> stmtIndex;
};

// Tokens the statement splitter has stepped over or looked up on this thread, for growth checks.
uint64_t KvScriptSplitWork();

// A value while it is evaluated or stored. The string part means nothing while numeric.
struct TKvScriptValue {
    long double num = 0;
    std::string str;
    bool numeric = true;

    // The number is copied as bytes: an 80-bit store through the FPU is several times slower.
    void assign(const TKvScriptValue& v) {
        numeric = v.numeric;
        std::memcpy(&num, &v.num, sizeof num);
        if (!v.numeric)
            str = v.str;
    }
    void setNum(long double x) {
        numeric = true;
        num = x;
    }
};

// A variable named by a call argument or a parameter: a plain variable or an array element.
struct TKvScriptRef {
    bool valid = false;
    TKvScriptVarSlot* slot = nullptr;
    int kind = 0; // 0 plain, 1 element with an integer key, 2 element with a text key
    int64_t ikey = 0;
    std::string skey;
};

struct TKvScriptVarRec {
    TKvScriptValue v;
    uint64_t epoch = 0;
    bool defined = false;
};

// Blocks of array elements go back to a pool of the thread when their array is cleared or its
// interpreter ends, so scripts run again and again (events, buttons, timers) reuse warm memory.
struct TKvScriptChunkRelease {
    void operator()(TKvScriptVarRec* p) const;
};
using TKvScriptChunk = std::unique_ptr<TKvScriptVarRec[], TKvScriptChunkRelease>;
TKvScriptChunk KvScriptNewChunk(); // kChunk elements, every one undefined

// Every variable of one name: the plain variable and the array elements "NAME[...]". Elements with
// keys 0, 1, 2, ... live in fixed chunks (never moved), the others in hash maps.
struct TKvScriptVarSlot {
    static constexpr size_t kChunk = 512;
    std::string name;
    TKvScriptVarRec plain;
    std::vector<TKvScriptChunk> chunks;
    std::unordered_map<int64_t, TKvScriptVarRec> sparse;
    std::unordered_map<std::string, TKvScriptVarRec> named; // keys such as "2,3" or "02"
    size_t elemCount = 0;

    size_t denseSize() const { return chunks.size() * kChunk; }
    TKvScriptVarRec& denseAt(size_t k) { return chunks[k / kChunk][k % kChunk]; }
    TKvScriptVarRec* findElem(int64_t k)
    {
        if (k >= 0 && uint64_t(k) < denseSize()) {
            TKvScriptVarRec& r = denseAt(size_t(k));
            return r.defined ? &r : nullptr;
        }
        if (sparse.empty())
            return nullptr;
        auto it = sparse.find(k);
        return it == sparse.end() ? nullptr : &it->second;
    }
    TKvScriptVarRec* findElem(const std::string& k)
    {
        auto it = named.find(k);
        return it == named.end() ? nullptr : &it->second;
    }
};

struct TKvScriptJournalEntry {
    TKvScriptVarSlot* slot;
    int kind;
    int64_t ikey;
    std::string skey;
    TKvScriptVarRec old;
};

// One step of the stack code of a pure numeric expression.
struct TKvScriptNumOp {
    enum Op : unsigned char { PushC, PushV, PushE, Neg, Not, BitNot, Bin };
    Op op = PushC;
    unsigned char bin = 0; // the operator token of Bin
    TKvScriptVarSlot* slot = nullptr;
    const struct TKvScriptExpr* index = nullptr; // PushE: the element's index
    long double c = 0;
};

// Compiled form of a pure numeric expression: a tree of small evaluators, each specialised for
// the kind of its operands (variable, constant or another evaluator), so a number stays in a
// register from one operation to the next. An evaluator clears ok whenever the general
// evaluation could do anything but produce the same number; the caller then evaluates the
// expression the general way, which is safe because a pure expression has no side effects.
struct TKvScriptFast;
using TKvScriptFastFn = long double (*)(const TKvScriptFast*, bool& ok);
struct TKvScriptFast {
    TKvScriptFastFn fn = nullptr;
    unsigned char op = 0;
    int height = 1; // evaluators on the longest path down
    const TKvScriptFast* a = nullptr;
    const TKvScriptFast* b = nullptr;
    TKvScriptVarSlot* va = nullptr;
    TKvScriptVarSlot* vb = nullptr;
    long double ca = 0;
    double da = 0, db = 0; // constant operands, which a double holds exactly
};

// One expression as Calc sees it: a token range, its tree and whether a second stray token makes
// it fail without an error. A pure numeric expression also gets stack code.
struct TKvScriptExpr {
    const TKvScriptTokens* toks = nullptr;
    int b = 0, e = 0;
    TKvScriptENode* root = nullptr;
    bool silentFail = false;
    bool numCall = false; // numbers, variables, operators and calls of user procedures only
    std::vector<TKvScriptNumOp> code;
    const TKvScriptFast* fast = nullptr; // set together with code
};

// What only calls and indexed names carry.
struct TKvScriptENodeExt {
    std::vector<TKvScriptExpr> list1, list2, args;
    std::vector<TKvScriptRef> refs;
    TKvScriptProc* proc = nullptr;
    std::shared_ptr<TFunc> func;
    unsigned funcVersion = 0;
};

struct TKvScriptENode {
    enum Kind : unsigned char { Num, Str, Err, Var, Indexed, Call, Unary, Chain, Paren };
    Kind kind = Num;
    unsigned char op = 0;
    bool hasList2 = false;
    bool isProc = false;
    bool pure = false; // numbers, variables and operators only: no calls, no strings
    bool numCall = false; // pure, or calls of user procedures with such arguments in place of operands
    int code = 0;      // error code
    long double num = 0;
    std::string str;   // constant, error message, call or variable name
    TKvScriptVarSlot* slot = nullptr;
    std::vector<TKvScriptENode*> kids;
    std::vector<unsigned char> ops;
    std::unique_ptr<TKvScriptENodeExt> x;
};

struct TKvScriptBlock;

// A staged error: recorded when a statement reaches it.
struct TKvScriptErr {
    int code = 0;
    std::string msg;
};

struct TKvScriptCaseEntry {
    enum Kind : unsigned char { Items, Else, Error, End };
    Kind kind = Items;
    TKvScriptErr err;                 // Error entries; split errors of Items and Else statements
    std::vector<TKvScriptExpr> low, high; // high.root == nullptr: a single value
    std::unique_ptr<TKvScriptBlock> body;
};

struct TKvScriptSNode {
    enum Kind : unsigned char { Error, Assign, CallStmt, Begin, If, For, While, Repeat, Case, Goto, Jump };
    // Forms the block runs without the general machinery while their values stay numeric:
    // NAME := number, NAME[number] := number.
    enum Fast : unsigned char { NoFast, FastAssign, FastElem };
    Kind kind = Error;
    Fast fast = NoFast;
    TKvScriptErr err;   // Error: the error; others: an error met after the first evaluations
    TKvScriptErr err2;  // FOR: an error met after the start value
    // Assign, CallStmt
    std::string name;
    TKvScriptVarSlot* slot = nullptr;
    bool nameValid = false;
    int nLists = 0;
    std::vector<TKvScriptExpr> list1, list2;
    TKvScriptExpr expr, expr2; // value; IF/WHILE/REPEAT condition; FOR start and end; CASE selector
    bool downto = false;
    std::unique_ptr<TKvScriptBlock> body, elseBody;
    TKvScriptErr bodyErr; // split error of an IF's THEN part
    std::vector<TKvScriptCaseEntry> cases;
    unsigned char jump = tEMPTY;
};

struct TKvScriptStmt {
    const TKvScriptTokens* toks = nullptr;
    int b = 0, e = 0;      // the whole statement
    int cmd = 0;           // index of the command token (== e when none)
    unsigned char cmdCode = tEMPTY;
    std::string label;
    TKvScriptErr splitErr;
    std::unique_ptr<TKvScriptSNode> node;
};

struct TKvScriptBlock {
    const TKvScriptTokens* toks = nullptr;
    int b = 0, e = 0;
    bool split = false;
    std::vector<TKvScriptStmt> stmts;
};

struct TKvScriptProc {
    std::string name;
    bool isFunc = false;
    std::vector<std::string> params;
    std::vector<TKvScriptVarSlot*> paramSlots;
    std::vector<bool> paramValid;
    TKvScriptBlock body;
    // Whether the body is a numeric one (see TKvScriptCalc::FastCall): 0 not known yet, 1 yes, -1 no.
    signed char numeric = 0;
};

// A prepared text: its tokens, its user procedures, its top-level block and every compiled node.
struct TKvScriptProgram {
    std::string text;
    unsigned funcVersion = 0;
    bool cacheable = true;
    std::vector<std::unique_ptr<TKvScriptTokens>> tokens;
    std::unordered_map<std::string, std::unique_ptr<TKvScriptProc>> procs;
    TKvScriptBlock top;
    std::deque<TKvScriptENode> nodes;
    std::deque<TKvScriptFast> fast;
};

// Builds the fast evaluator of a pure tree whose stack code exists; its parts go to prog.fast.
const TKvScriptFast* KvScriptBuildFast(TKvScriptProgram& prog, const TKvScriptENode* root);

struct TKvScriptCalc::Private {
    std::shared_ptr<TKvScriptProgram> prog;     // the current text
    std::deque<std::unique_ptr<TKvScriptVarSlot>> slotList;
    std::unordered_map<std::string, TKvScriptVarSlot*> slotIndex;
    std::vector<TKvScriptJournalEntry> journal; // entries [0, journalTop) are live; the rest are kept for reuse
    size_t journalTop = 0;
    uint64_t curEpoch = 0;
    uint64_t epochCounter = 0;
    int procDepth = 0;
    int blockDepth = 0; // blocks nested inside the current procedure body or text
    const char* stackBase = nullptr;
    const char* stackFloor = nullptr; // below this address the interpreter stops descending
    // Error context: the statement and the expression being run.
    const TKvScriptStmt* curStmt = nullptr;
    const TKvScriptExpr* curExpr = nullptr;
    const TKvScriptStmt* gotoStmt = nullptr;
    std::vector<std::string> includeStack;
    unsigned pumpTick = 0;
    std::chrono::steady_clock::time_point lastPump;
    bool pumping = false; // window messages of this instance's run are being dispatched
    int runs = 0;         // Execute and Calc calls under way (a host function may nest one)
    TKvScriptVarSlot* resultSlot = nullptr;
    std::vector<TKvScriptValue> finals; // final parameter values of the returning procedure
    bool fastCallsOff = false; // a numeric call gave up during this run: calls take the general way
    std::vector<char> haveFinal;
};

// Lexical layer and the compiler (KvScriptParser.cpp).
void KvScriptTokenize(const std::string& cleaned, TKvScriptTokens& out);
void KvScriptReadTokenForm(const std::string& s, TKvScriptTokens& out);
std::string KvScriptUnParse(const TKvScriptTokens& toks, int b, int e, bool show);
// The tokens in readable form for messages: each token followed by one blank.
std::string KvScriptReadable(const TKvScriptTokens& toks, int b, int e);
// GetOperator: the next statement [sb, se) from pos, ending at a token of endSet at depth 0.
bool KvScriptGetOperator(const TKvScriptTokens& toks, int& pos, int end, uint64_t endSet, int& sb, int& se,
                         TKvScriptErr& err, unsigned char* stopCode = nullptr);
// GetTokenLine: the tokens from pos up to the first of stopSet; pos moves after it.
unsigned char KvScriptGetTokenLine(const TKvScriptTokens& toks, int& pos, int end, uint64_t stopSet, int& lb, int& le);

using TKvScriptProcMap = std::unordered_map<std::string, std::unique_ptr<TKvScriptProc>>;
// Compiles one expression (a Calc unit) of T; its nodes go to nodes, calls see the procedures of procs.
TKvScriptExpr KvScriptCompileExpr(TKvScriptCalc& calc, TKvScriptProgram& nodes, const TKvScriptTokens& T, int b, int e,
                                  const TKvScriptProcMap* procs);

inline uint64_t KvTokSet(std::initializer_list<unsigned char> codes) {
    uint64_t s = 0;
    for (unsigned char c : codes)
        s |= uint64_t(1) << c;
    return s;
}
inline bool KvInSet(uint64_t set, unsigned char c) { return c < 64 && (set >> c) & 1; }

inline bool TKvScriptCalc::StackExhausted() const
{
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return d->stackFloor && here < d->stackFloor;
}
