#pragma once
// The interpreter of the configuration's script language: a small Pascal-like language whose
// values are 80-bit numbers and code page 1251 strings.
//
// A script text is cleaned of remarks, turned into tokens once and prepared (user procedures,
// included files). Statements and expressions are compiled lazily into trees the first time they
// run, with variable and function names resolved to their records, so loops and procedure calls
// never read the text again. Errors are recorded, not thrown: only the first error of a run is
// kept in ErrCode, ErrMsg and ErrLine.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/Exception.h"
#include "script/KvScriptNumeric.h"

// A value the configured scripts put into a script's text keeps its apostrophes and its "<" as the
// marks 0x01 and 0x02, so that the SQL functions can tell them from the script's own quotes.
// Compared or searched, a marked character is the character it stands for.
inline bool KvScriptHasValueMarks(const std::string& AText)
{
    return AText.find_first_of("\x01\x02") != std::string::npos;
}
inline std::string KvScriptWithoutValueMarks(std::string AText)
{
    for (char& c : AText)
        if (c == '\x01')
            c = '\'';
        else if (c == '\x02')
            c = '<';
    return AText;
}

// Token codes; the byte 64 + code marks a token in the token form.
enum TToken : unsigned char {
    tEMPTY, tVR, tCON, tTRUE, tFALSE, tOR, tAND, tNOT, tEQU, tCOMMA, tLBL, tNEQ, tGT, tLS, tGTE,
    tLSE, tADD, tSUB, tMUL, tDIV, tPWR, tLBR, tRBR, tLARR, tRARR, tSEMI, tREM, tREMB, tREME,
    tASSIGN, tBEGIN, tEND, tIF, tTHEN, tELSE, tFOR, tTO, tDOWNTO, tDO, tWHILE, tREPEAT, tUNTIL,
    tBREAK, tCONTINUE, tEXIT, tGOTO, tBITAND, tBITOR, tBITNOT, tBITXOR, tSHL, tSHR, tPROC,
    tFUNCT, tUSES, tINCLUDE, tCASE, tOF, tCOMMA2,
    tBAD // not a code of the language: a token form byte that names no code
};

// Written form of each token code ("" for the codes the tokenizer produces itself).
extern const char* const ResWords[tBAD + 1];

// The byte that starts every token of the token form.
constexpr char TokenDelimiter = '\x7F';

// One value: a variable, a call argument or a result. Strings are code page 1251 bytes.
struct TVar {
    std::string Name; // upper case; for a call argument "VAR" or "VALUE"
    bool Numeric = true;
    std::string Str;
    long double Num = 0;

    static TVar Number(long double value, const std::string& name = std::string());
    static TVar String(const std::string& value, const std::string& name = std::string());
    // The string value decoded from code page 1251, and set from a QString (characters outside the
    // code page become '?').
    QString Text() const;
    void SetText(const QString& text);
};

using TVarList = std::vector<TVar>;

class TKvScriptCalc;

// A registered function: gets the interpreter, its argument records and the result record; gives
// true when it accepted its arguments. A "var" argument is changed through its record.
using PFunction = std::function<bool(TKvScriptCalc& sender, TVarList& args, TVar& result)>;

struct TFunc {
    std::string Name; // upper case: the key
    PFunction Func;
    bool Old = false;
    QString OrigName;
    QString Group;
    QString Descr;
};

// A floating-point fault of the evaluator (overflow, invalid operation, a number beyond the
// 64-bit range where an integer is needed). It ends Execute and reaches its caller.
class EScriptMathError : public Exception {
public:
    using Exception::Exception;
};

struct TKvScriptProgram;
struct TKvScriptBlock;
struct TKvScriptStmt;
struct TKvScriptExpr;
struct TKvScriptENode;
struct TKvScriptSNode;
struct TKvScriptVarSlot;
struct TKvScriptValue;
struct TKvScriptRef;
struct TKvScriptTokens;
struct TKvScriptProc;
struct TKvScriptJournalEntry;

class TKvScriptCalc {
public:
    TKvScriptCalc();
    ~TKvScriptCalc();
    TKvScriptCalc(const TKvScriptCalc&) = delete;
    TKvScriptCalc& operator=(const TKvScriptCalc&) = delete;

    // Runs a script text (source text, or token form when it holds the byte 0x7F); true when no
    // error was recorded. Variables stay from run to run until ClearVars.
    bool Execute(const std::string& S);
    bool Execute(const QString& S);
    // Evaluates one expression given in token form.
    bool Calc(const std::string& S, TVar& R);

    void Clear();
    void ClearVars();

    // Variables. VarByName and SetVarNum trim and upper-case the name; SetVar takes it as is.
    int VarIndex(const std::string& N) const;
    bool VarByName(const std::string& N, TVar& V) const;
    bool SetVar(const TVar& V);
    bool SetVarNum(const std::string& N, long double X);
    std::vector<std::string> VarNames() const; // every variable, array elements included

    // Registered functions.
    bool SetFunction(const QString& N, const PFunction& F, const QString& Group = QString(),
                     const QString& Descr = QString());
    void GetFuncNames(QStringList* List) const;
    void GetFuncDescriptions(QStringList* List) const;
    const TFunc* FindFunc(const std::string& upperName) const;
    std::vector<std::shared_ptr<TFunc>> Functions() const { return FFuncList; }

    // Records an error (only the first of a run counts); for registered functions as well.
    void Error(const std::string& msg, int code);

    // Text helpers of the language.
    static std::string DelRemarks(const std::string& S);
    static std::string Parse(const std::string& S);
    static std::string UnParse(const std::string& S, bool Show);
    static char UpCaseR(char c);
    static std::string StUpCaseR(const std::string& s);
    static std::string StLowCaseR(const std::string& s);
    static bool ValidName(const std::string& s);
    static bool IsAlpha(const std::string& s);
    static bool StrToNum(const std::string& s, long double& value);
    // Rounds toward zero (after adding 1e-9 to the magnitude); throws EScriptMathError beyond
    // the 64-bit range.
    static int64_t ExtToInt(long double x)
    {
        long double a = std::fabs(x) + 0.000000001L;
        if (!(a < KvScriptNumeric::kInt64Bound))
            ExtToIntFault();
        int64_t r = TruncNonNegative(a);
        return x < 0 ? -r : r;
    }
    // a in [0, 2^63): its integer part. On x87 a conversion toward zero would switch the FPU's
    // rounding mode twice, which costs more than the rest of a loop step; this rounds to nearest
    // and corrects.
    static int64_t TruncNonNegative(long double a)
    {
#if defined(__x86_64__) || defined(__i386__)
        int64_t r;
        __asm__("fistpll %0" : "=m"(r) : "t"(a) : "st");
        if (r < 0) // a just below 2^63 rounded up to 2^63
            return INT64_MAX;
        if ((long double)r > a)
            --r;
        return r;
#else
        return int64_t(std::trunc(a));
#endif
    }
    [[noreturn]] static void ExtToIntFault();

    // The message pump used when ProcessProc is empty, called at most every 20 ms of a run: by
    // default it dispatches the interface thread's waiting window messages (a quit among them
    // ends the run); a host may put its own in place. It gives true when the run is to end.
    // Message handlers may set Stop; they may not start a run on the same instance.
    static void SetDefaultPump(std::function<bool()> pump);

    // Reads a USES or INCLUDE file: gives false with a system error number when it cannot.
    using TIncludeLoader = std::function<bool(const std::string& fileName, std::string& text, int& errorNumber)>;

    std::function<void()> ProcessProc; // when set, called after every statement instead of the pump
    TIncludeLoader IncludeLoader;       // empty: files are read from disk
    std::atomic<bool> Stop{false};      // set by the host to end the run
    int ErrCode = 0;
    std::string ErrMsg;
    std::string ErrLine;
    int ErrLineNo = 0; // source line of the failing statement (0 when unknown)
    QString ErrorMessage() const;      // ErrMsg decoded
    int BlockLevel = -1;
    TToken BlockCmd = tEMPTY;
    std::string GotoLabel;

    // Bounds that keep bad scripts from exhausting the native stack or memory.
    int MaxRecursion = 1000000;         // nested user procedure calls; the native stack's room stops them first
    int MaxIncludeDepth = 16;           // nested USES and INCLUDE files
    size_t MaxStringLength = size_t(1) << 30;

private:
    friend struct TKvScriptCompiler;
    struct Private;

    // Preparation and compilation.
    std::shared_ptr<TKvScriptProgram> Prepare(const std::string& S);
    bool PreProcess(TKvScriptProgram& prog, const TKvScriptTokens& toks, TKvScriptTokens* result, int depth);
    bool LoadInclude(TKvScriptProgram& prog, const TKvScriptStmt& st, TKvScriptTokens* result, int depth);
    void EnsureSplit(TKvScriptBlock& blk);
    void CompileStmt(TKvScriptStmt& st);

    // Execution.
    void ExecBlock(TKvScriptBlock& blk);
    [[gnu::noinline, gnu::cold]] bool BlockJump(TKvScriptBlock& blk, size_t& i);
    [[gnu::noinline, gnu::cold]] void GotoFailed();
    void ExecStmt(TKvScriptStmt& st);
    inline bool RunFast(TKvScriptSNode& n);
    void DoSet(TKvScriptStmt& st);
    void DoFor(TKvScriptStmt& st);
    void DoWhile(TKvScriptStmt& st);
    void DoRepeat(TKvScriptStmt& st);
    void DoCase(TKvScriptStmt& st);
    bool CalcExpr(const TKvScriptExpr& ce, TKvScriptValue& out);
    void Eval(const TKvScriptENode* n, TKvScriptValue& out);
    bool EvalNum(const TKvScriptENode* n, long double& x) const;
    bool RunNum(const TKvScriptExpr& ce, long double& x) const;
    void EvalChain(const TKvScriptENode* n, TKvScriptValue& out);
    void EvalVar(const TKvScriptENode* n, TKvScriptValue& out);
    void EvalIndexed(const TKvScriptENode* n, TKvScriptValue& out);
    void CallFunc(const TKvScriptENode* n, TKvScriptValue& out);
    void CallProc(const TKvScriptENode* n, TKvScriptValue& out);
    // Calls of numeric procedures: no journal, no values in general form, the parameters saved
    // and restored in place. They give false, with nothing changed, whenever the general way could
    // do anything but give the same number.
    bool FastCall(const TKvScriptENode* n, long double& x);
    bool EvalNumCall(const TKvScriptENode* n, long double& x);
    bool NumExpr(const TKvScriptExpr& ce, long double& x);
    bool RunNumericBlock(const TKvScriptBlock& blk);
    bool IsNumericBlock(TKvScriptBlock& blk, int depth);
    bool GetIndex(const std::vector<TKvScriptExpr>& parts, std::string& key, int64_t& ikey, bool& single);
    void Arith(unsigned char op, TKvScriptValue& l, const TKvScriptValue& r);
    void Unary(unsigned char op, TKvScriptValue& v);
    inline void Process();
    // After a loop's body: pumps events and takes the body's BREAK or CONTINUE; true when the loop
    // ends here (BREAK, or a command that leaves more than the loop).
    inline bool LeavesLoop();
    void SlowPump();
    bool StackExhausted() const;
    void ErrorAt(const std::string& msg, int code, const TKvScriptTokens* toks, int b, int e);
    void Halt() { FHalted = true; }

    // Variables.
    TKvScriptVarSlot* Slot(const std::string& name);            // interned, created on demand
    TKvScriptVarSlot* FindSlot(const std::string& name) const;
    bool SplitName(const std::string& name, std::string& base, TKvScriptRef& ref) const;
    bool RefExists(const TKvScriptRef& ref) const;
    const TKvScriptValue* RefValue(const TKvScriptRef& ref) const;
    void WriteRef(const TKvScriptRef& ref, const TKvScriptValue& v);
    void WritePlain(TKvScriptVarSlot* s, const TKvScriptValue& v);
    void WriteNum(TKvScriptVarSlot* s, long double x);
    void RemovePlain(TKvScriptVarSlot* s);
    void WriteElem(TKvScriptVarSlot* s, int64_t ikey, const std::string* skey, const TKvScriptValue& v);
    void Journal(TKvScriptVarSlot* s, int kind, int64_t ikey, const std::string* skey);
    void Unwind(size_t mark);

    std::unique_ptr<Private> d;
    std::vector<std::shared_ptr<TFunc>> FFuncList;
    std::unordered_map<std::string, std::shared_ptr<TFunc>> FFuncIndex;
    unsigned FFuncVersion = 1;
    bool FHalted = false;
};
