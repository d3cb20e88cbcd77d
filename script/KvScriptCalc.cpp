// The interpreter's interface: runs, variables, registered functions, preparation of a text.
#include "script/KvScriptCalc_p.h"

#include "framework/core/Exception.h"
#include "framework/core/LongOperationsAll.h"
#include "framework/text/Cp1251.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<bool()>& defaultPump()
{
    static std::function<bool()> pump;
    return pump;
}

// Counts the quit requests the application takes, so that a run whose pump met one ends.
class TQuitWatch : public QObject {
public:
    // Called on the interface thread only.
    static quint64 Count()
    {
        static QPointer<TQuitWatch> watch;
        if (!watch) {
            watch = new TQuitWatch(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
        return quits();
    }

protected:
    using QObject::QObject;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (AObject == QCoreApplication::instance() && AEvent->type() == QEvent::Quit)
            ++quits();
        return false;
    }

private:
    static quint64& quits()
    {
        static quint64 n = 0;
        return n;
    }
};

// The window messages waiting on the interface thread, dispatched until none is left; true when
// a quit request came among them (the quit itself goes on: the program's event loops end).
bool dispatchWindowMessages()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || QCoreApplication::closingDown())
        return false;
    const quint64 quits = TQuitWatch::Count();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return TQuitWatch::Count() != quits;
}

// One Execute or Calc of an instance: refuses a second one that a window message dispatched by
// the first would start on the same instance.
struct TRunGuard {
    TRunGuard(bool APumping, int& ARuns) : FRuns(ARuns)
    {
        if (APumping)
            throw EKvException(QStringLiteral("Скрипт уже выполняется: второй запуск отклонён."));
        ++FRuns;
    }
    ~TRunGuard() { --FRuns; }
    int& FRuns;
};

std::string toCp1251(const QString& s)
{
    std::string r;
    r.reserve(size_t(s.size()));
    for (QChar c : s) {
        int b = TCp1251::EncodeChar(c);
        r += b < 0 ? '?' : char(b);
    }
    return r;
}

std::string trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (unsigned char)s[b] <= ' ')
        ++b;
    while (e > b && (unsigned char)s[e - 1] <= ' ')
        --e;
    return s.substr(b, e - b);
}

// A canonical decimal (no leading zeros, no "-0") within the 64-bit range.
bool canonicalInt(const std::string& s, int64_t& v)
{
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && s[i] == '-')
        neg = true, ++i;
    if (i >= s.size() || s.size() - i > 18)
        return false;
    if (s[i] == '0' && (s.size() - i > 1 || neg))
        return false;
    int64_t r = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        r = r * 10 + (s[i] - '0');
    }
    v = neg ? -r : r;
    return true;
}

bool readFile(const std::string& name, std::string& text, int& errorNumber, size_t maxSize)
{
    QByteArray path = QFile::encodeName(TCp1251::Decode(name.data(), qsizetype(name.size())));
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errorNumber = errno;
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        errorNumber = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    text.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            errorNumber = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        if (text.size() + size_t(n) > maxSize) {
            errorNumber = EFBIG;
            ::close(fd);
            return false;
        }
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TVar TVar::Number(long double value, const std::string& name)
{
    TVar v;
    v.Name = name;
    v.Num = value;
    return v;
}

TVar TVar::String(const std::string& value, const std::string& name)
{
    TVar v;
    v.Name = name;
    v.Numeric = false;
    v.Str = value;
    return v;
}

QString TVar::Text() const { return TCp1251::Decode(Str.data(), qsizetype(Str.size())); }

void TVar::SetText(const QString& text)
{
    Numeric = false;
    Str = toCp1251(text);
}

TKvScriptCalc::TKvScriptCalc() : d(std::make_unique<Private>())
{
    d->resultSlot = Slot("RESULT");
}

TKvScriptCalc::~TKvScriptCalc() = default;

void TKvScriptCalc::SetDefaultPump(std::function<bool()> pump) { defaultPump() = std::move(pump); }

void TKvScriptCalc::SlowPump()
{
    auto now = std::chrono::steady_clock::now();
    if (now - d->lastPump < std::chrono::milliseconds(20))
        return;
    d->lastPump = now;
    auto& pump = defaultPump();
    d->pumping = true;
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{d->pumping};
    if (pump ? pump() : dispatchWindowMessages())
        BlockCmd = tEXIT;
    // A stop request of a message handler ends the run at once.
    if (Stop.load(std::memory_order_relaxed))
        BlockCmd = tEXIT;
}

QString TKvScriptCalc::ErrorMessage() const { return TCp1251::Decode(ErrMsg.data(), qsizetype(ErrMsg.size())); }

void TKvScriptCalc::Clear()
{
    BlockLevel = -1;
    BlockCmd = tEMPTY;
    GotoLabel.clear();
    Stop = false;
    ErrCode = 0;
    ErrMsg.clear();
    ErrLine.clear();
    ErrLineNo = 0;
    FHalted = false;
}

void TKvScriptCalc::Error(const std::string& msg, int code)
{
    // The line of an error is the statement being run; outside statements, the expression.
    if (d->curStmt)
        ErrorAt(msg, code, d->curStmt->toks, d->curStmt->b, d->curStmt->e);
    else if (d->curExpr)
        ErrorAt(msg, code, d->curExpr->toks, d->curExpr->b, d->curExpr->e);
    else
        ErrorAt(msg, code, nullptr, 0, 0);
}

void TKvScriptCalc::ErrorAt(const std::string& msg, int code, const TKvScriptTokens* toks, int b, int e)
{
    if (FHalted || ErrCode)
        return;
    FHalted = true;
    ErrCode = code;
    ErrMsg = msg;
    if (toks) {
        ErrLine = KvScriptUnParse(*toks, b, e, true);
        ErrLineNo = b < e ? toks->t[size_t(b)].line : 0;
    } else
        ErrLine = " ";
    if (!ErrLineNo && d->curStmt && d->curStmt->b < d->curStmt->e)
        ErrLineNo = d->curStmt->toks->t[size_t(d->curStmt->b)].line;
}


// ---------------------------------------------------------------------------------------------
// Runs.

namespace {

// The lowest address the interpreter may use on the calling thread's stack: the stack's real end
// (the main thread's limit or the size a thread was started with) less a reserve for the functions,
// the library and the host code called at the deepest level. Where the thread's stack cannot be
// asked, a conservative 3 MiB below the entry is used.
const char* stackFloorBelow(const char* entry)
{
    constexpr size_t kFallback = size_t(3) << 20;
    constexpr size_t kMinReserve = size_t(64) << 10;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        size_t size = 0;
        int rc = pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
        const char* low = static_cast<const char*>(addr);
        if (rc == 0 && addr && size && entry > low && entry <= low + size) {
            size_t reserve = std::max(kMinReserve, size / 16);
            size_t avail = size_t(entry - low);
            return avail > reserve ? low + reserve : entry;
        }
    }
    return uintptr_t(entry) > kFallback ? entry - kFallback : nullptr;
}

// Marks the outermost entry of the interpreter, from where the native stack is measured.
struct StackBase {
    const char*& base;
    const char*& floor;
    bool owner;
    StackBase(const char*& b, const char*& f) : base(b), floor(f), owner(!b)
    {
        if (owner) {
            base = static_cast<const char*>(__builtin_frame_address(0));
            floor = stackFloorBelow(base);
        }
    }
    ~StackBase()
    {
        if (owner)
            base = floor = nullptr;
    }
};

} // namespace

bool TKvScriptCalc::Execute(const QString& S) { return Execute(toCp1251(S)); }

bool TKvScriptCalc::Execute(const std::string& S)
{
    TRunGuard running(d->pumping, d->runs);
    // The outermost run stops with the program's end, which waits for it.
    std::optional<TKvStoppableRun> stoppable;
    if (d->runs == 1)
        stoppable.emplace([this] { Stop = true; });
    Clear();
    StackBase guard(d->stackBase, d->stackFloor);
    if (d->procDepth == 0)
        d->fastCallsOff = false;
    std::shared_ptr<TKvScriptProgram> prog = d->prog;
    if (!prog || !prog->cacheable || prog->funcVersion != FFuncVersion || prog->text != S)
        prog = Prepare(S);
    d->prog = prog;
    const TKvScriptStmt* savedStmt = d->curStmt;
    const TKvScriptExpr* savedExpr = d->curExpr;
    size_t mark = d->journalTop;
    uint64_t epoch = d->curEpoch;
    int level = BlockLevel;
    int blockDepth = d->blockDepth;
    try {
        if (!FHalted)
            ExecBlock(prog->top);
    } catch (...) {
        Unwind(mark);
        d->curEpoch = epoch;
        d->curStmt = savedStmt;
        d->curExpr = savedExpr;
        BlockLevel = level;
        d->blockDepth = blockDepth;
        throw;
    }
    d->curStmt = savedStmt;
    d->curExpr = savedExpr;
    return ErrCode == 0;
}

bool TKvScriptCalc::Calc(const std::string& S, TVar& R)
{
    TRunGuard running(d->pumping, d->runs);
    R.Num = 0;
    StackBase guard(d->stackBase, d->stackFloor);
    if (!d->prog)
        d->prog = std::make_shared<TKvScriptProgram>();
    std::shared_ptr<TKvScriptProgram> prog = d->prog;
    TKvScriptProgram tmp;
    TKvScriptTokens toks;
    KvScriptReadTokenForm(S, toks);
    TKvScriptExpr x = KvScriptCompileExpr(*this, tmp, toks, 0, toks.size(), &prog->procs);
    TKvScriptValue v;
    bool ok = CalcExpr(x, v);
    R.Numeric = v.numeric;
    R.Num = v.num;
    R.Str = v.numeric ? std::string() : v.str;
    return ok;
}

std::shared_ptr<TKvScriptProgram> TKvScriptCalc::Prepare(const std::string& S)
{
    auto prog = std::make_shared<TKvScriptProgram>();
    prog->text = S;
    prog->funcVersion = FFuncVersion;
    d->prog = prog;
    auto src = std::make_unique<TKvScriptTokens>();
    if (S.find(TokenDelimiter) != std::string::npos)
        KvScriptReadTokenForm(S, *src);
    else
        KvScriptTokenize(DelRemarks(S), *src);
    prog->tokens.push_back(std::move(src));
    const TKvScriptTokens& srcRef = *prog->tokens.back();
    prog->tokens.push_back(std::make_unique<TKvScriptTokens>());
    TKvScriptTokens* result = prog->tokens.back().get();
    result->t.reserve(size_t(srcRef.size()) + size_t(srcRef.size()) / 8 + 16);
    d->includeStack.clear();
    if (!PreProcess(*prog, srcRef, result, 0))
        prog->cacheable = false;
    prog->top.toks = result;
    prog->top.b = 0;
    prog->top.e = result->size();
    return prog;
}

bool TKvScriptCalc::PreProcess(TKvScriptProgram& prog, const TKvScriptTokens& T, TKvScriptTokens* result, int depth)
{
    int pos = 0, end = T.size();
    const uint64_t semi = KvTokSet({tSEMI});
    for (;;) {
        TKvScriptStmt st;
        st.toks = &T;
        if (!KvScriptGetOperator(T, pos, end, semi, st.b, st.e, st.splitErr))
            return true;
        st.cmd = st.b;
        st.cmdCode = T.t[size_t(st.b)].code;
        if (st.splitErr.code) {
            ErrorAt(st.splitErr.msg, st.splitErr.code, &T, st.b, st.e);
            return false;
        }
        unsigned char c = st.cmdCode;
        if (c == tPROC || c == tFUNCT) {
            auto fail = [&](const char* msg, int code) {
                ErrorAt(msg, code, &T, st.b, st.e);
                return false;
            };
            int q = st.b + 1;
            if (q >= st.e || T.t[size_t(q)].code != tVR)
                return fail("Invalid procedure name", 4);
            std::string name = T.t[size_t(q)].text;
            if (prog.procs.count(name))
                return fail("Duplicate procedure name", 24);
            if (++q >= st.e || T.t[size_t(q)].code != tLBR)
                return fail("( expected", 2);
            ++q;
            auto proc = std::make_unique<TKvScriptProc>();
            proc->name = name;
            proc->isFunc = c == tFUNCT;
            if (q >= st.e || T.t[size_t(q)].code != tRBR) {
                for (;;) {
                    if (q >= st.e || T.t[size_t(q)].code != tVR)
                        return fail("Invalid function call", 7);
                    proc->params.push_back(StUpCaseR(T.t[size_t(q)].text));
                    ++q;
                    if (q < st.e && T.t[size_t(q)].code == tCOMMA) {
                        ++q;
                        continue;
                    }
                    if (q < st.e && T.t[size_t(q)].code == tRBR)
                        break;
                    return fail("Invalid function call", 7);
                }
            }
            for (const std::string& p : proc->params) {
                bool valid = ValidName(p) && p.find('[') == std::string::npos;
                proc->paramValid.push_back(valid);
                proc->paramSlots.push_back(valid ? Slot(p) : nullptr);
            }
            TKvScriptStmt body;
            KvScriptGetOperator(T, pos, end, semi, body.b, body.e, body.splitErr);
            if (body.splitErr.code) {
                ErrorAt(body.splitErr.msg, body.splitErr.code, &T, body.b, body.e);
                return false;
            }
            proc->body.toks = &T;
            proc->body.b = body.b;
            proc->body.e = body.e;
            prog.procs[name] = std::move(proc);
            continue;
        }
        if (c == tUSES || c == tINCLUDE) {
            if (!LoadInclude(prog, st, c == tUSES ? nullptr : result, depth))
                return false;
            continue;
        }
        if (result) {
            result->t.insert(result->t.end(), T.t.begin() + st.b, T.t.begin() + st.e);
            TKvScriptTok semiTok;
            semiTok.code = tSEMI;
            semiTok.text = ";";
            semiTok.line = T.t[size_t(st.e - 1)].line;
            result->t.push_back(std::move(semiTok));
        }
    }
}

bool TKvScriptCalc::LoadInclude(TKvScriptProgram& prog, const TKvScriptStmt& st, TKvScriptTokens* result, int depth)
{
    const std::string kw = ResWords[st.cmdCode];
    const TKvScriptTokens& T = *st.toks;
    std::string rest = KvScriptReadable(T, st.b + 1, st.e);
    TKvScriptExpr x = KvScriptCompileExpr(*this, prog, T, st.b + 1, st.e, &prog.procs);
    TKvScriptValue v;
    const TKvScriptStmt* saved = d->curStmt;
    d->curStmt = &st;
    bool ok = CalcExpr(x, v);
    d->curStmt = saved;
    if (FHalted)
        return false;
    if (!ok || v.numeric) {
        ErrorAt("Invalid filename \"" + rest + "\" in " + kw + " statement", 1, &T, st.b, st.e);
        return false;
    }
    if (depth >= MaxIncludeDepth) {
        ErrorAt("Too many nested " + kw + " files: \"" + rest + "\"", 25, &T, st.b, st.e);
        return false;
    }
    std::string key = v.str;
    if (!IncludeLoader) {
        QFileInfo fi(TCp1251::Decode(v.str.data(), qsizetype(v.str.size())));
        QString canonical = fi.canonicalFilePath();
        if (!canonical.isEmpty())
            key = canonical.toStdString();
    }
    if (std::find(d->includeStack.begin(), d->includeStack.end(), key) != d->includeStack.end()) {
        ErrorAt("Recursive " + kw + " of file \"" + rest + "\"", 25, &T, st.b, st.e);
        return false;
    }
    std::string text;
    int errNo = 0;
    bool loaded = IncludeLoader ? IncludeLoader(v.str, text, errNo) : readFile(v.str, text, errNo, MaxStringLength);
    if (!loaded) {
        ErrorAt("Can't open file \"" + rest + "\", error code " + std::to_string(errNo), 25, &T, st.b, st.e);
        return false;
    }
    auto toks = std::make_unique<TKvScriptTokens>();
    KvScriptTokenize(DelRemarks(text), *toks);
    prog.tokens.push_back(std::move(toks));
    prog.cacheable = false;
    d->includeStack.push_back(key);
    bool r = PreProcess(prog, *prog.tokens.back(), result, depth + 1);
    d->includeStack.pop_back();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Variables.

TKvScriptVarSlot* TKvScriptCalc::Slot(const std::string& name)
{
    auto it = d->slotIndex.find(name);
    if (it != d->slotIndex.end())
        return it->second;
    d->slotList.push_back(std::make_unique<TKvScriptVarSlot>());
    TKvScriptVarSlot* s = d->slotList.back().get();
    s->name = name;
    d->slotIndex.emplace(name, s);
    return s;
}

TKvScriptVarSlot* TKvScriptCalc::FindSlot(const std::string& name) const
{
    auto it = d->slotIndex.find(name);
    return it == d->slotIndex.end() ? nullptr : it->second;
}

bool TKvScriptCalc::SplitName(const std::string& name, std::string& base, TKvScriptRef& ref) const
{
    ref.valid = true;
    size_t br = name.find('[');
    if (br == std::string::npos) {
        base = name;
        ref.kind = 0;
        return true;
    }
    base = name.substr(0, br);
    std::string inside = name.substr(br + 1);
    if (!inside.empty() && inside.back() == ']')
        inside.pop_back();
    else
        inside.insert(inside.begin(), '\x01');
    if (canonicalInt(inside, ref.ikey)) {
        ref.kind = 1;
    } else {
        ref.kind = 2;
        ref.skey = inside;
    }
    return true;
}

const TKvScriptValue* TKvScriptCalc::RefValue(const TKvScriptRef& ref) const
{
    if (!ref.valid || !ref.slot)
        return nullptr;
    TKvScriptVarSlot* s = ref.slot;
    if (ref.kind == 0)
        return s->plain.defined ? &s->plain.v : nullptr;
    TKvScriptVarRec* r = ref.kind == 1 ? s->findElem(ref.ikey) : s->findElem(ref.skey);
    return r ? &r->v : nullptr;
}

bool TKvScriptCalc::RefExists(const TKvScriptRef& ref) const { return RefValue(ref) != nullptr; }

void TKvScriptCalc::WriteRef(const TKvScriptRef& ref, const TKvScriptValue& v)
{
    if (ref.kind == 0)
        WritePlain(ref.slot, v);
    else if (ref.kind == 1)
        WriteElem(ref.slot, ref.ikey, nullptr, v);
    else
        WriteElem(ref.slot, 0, &ref.skey, v);
}

void TKvScriptCalc::Journal(TKvScriptVarSlot* s, int kind, int64_t ikey, const std::string* skey)
{
    if (d->journalTop == d->journal.size())
        d->journal.emplace_back();
    TKvScriptJournalEntry& j = d->journal[d->journalTop++];
    j.slot = s;
    j.kind = kind;
    j.ikey = ikey;
    const TKvScriptVarRec* r;
    if (kind == 0)
        r = &s->plain;
    else {
        r = kind == 1 ? s->findElem(ikey) : s->findElem(*skey);
        if (kind == 2)
            j.skey = *skey;
    }
    if (r) {
        j.old.v.assign(r->v);
        j.old.epoch = r->epoch;
        j.old.defined = r->defined;
    } else {
        j.old.v.setNum(0);
        j.old.epoch = 0;
        j.old.defined = false;
    }
}

void TKvScriptCalc::WritePlain(TKvScriptVarSlot* s, const TKvScriptValue& v)
{
    TKvScriptVarRec& r = s->plain;
    if (r.epoch != d->curEpoch) {
        Journal(s, 0, 0, nullptr);
        r.epoch = d->curEpoch;
    }
    r.v.assign(v);
    r.defined = true;
}

void TKvScriptCalc::WriteNum(TKvScriptVarSlot* s, long double x)
{
    TKvScriptVarRec& r = s->plain;
    if (r.epoch != d->curEpoch) {
        Journal(s, 0, 0, nullptr);
        r.epoch = d->curEpoch;
    }
    r.v.setNum(x);
    r.defined = true;
}

void TKvScriptCalc::RemovePlain(TKvScriptVarSlot* s)
{
    TKvScriptVarRec& r = s->plain;
    if (!r.defined)
        return;
    if (r.epoch != d->curEpoch) {
        Journal(s, 0, 0, nullptr);
        r.epoch = d->curEpoch;
    }
    r.defined = false;
    r.v.str.clear();
}

void TKvScriptCalc::WriteElem(TKvScriptVarSlot* s, int64_t ikey, const std::string* skey, const TKvScriptValue& v)
{
    TKvScriptVarRec* r = skey ? s->findElem(*skey) : s->findElem(ikey);
    if (!r || r->epoch != d->curEpoch) {
        if (d->curEpoch || (r && r->epoch))
            Journal(s, skey ? 2 : 1, ikey, skey);
    }
    if (!r) {
        if (skey)
            r = &s->named[*skey];
        else if (ikey >= 0 && uint64_t(ikey) < s->denseSize())
            r = &s->denseAt(size_t(ikey));
        else if (ikey >= 0 && uint64_t(ikey) < s->denseSize() * 2 + TKvScriptVarSlot::kChunk) {
            size_t oldSize = s->denseSize();
            while (s->denseSize() <= size_t(ikey))
                s->chunks.push_back(KvScriptNewChunk());
            // Elements that went to the hash map before the chunks reached them move in.
            for (auto it = s->sparse.begin(); it != s->sparse.end();) {
                if (it->first >= 0 && uint64_t(it->first) >= oldSize && uint64_t(it->first) < s->denseSize()) {
                    s->denseAt(size_t(it->first)) = std::move(it->second);
                    it = s->sparse.erase(it);
                } else
                    ++it;
            }
            r = &s->denseAt(size_t(ikey));
        } else
            r = &s->sparse[ikey];
        r->defined = true;
        ++s->elemCount;
    }
    r->epoch = d->curEpoch;
    r->v.assign(v);
}

namespace {

// Set when the thread's pool is gone (thread exit): an interpreter that outlives it (a static
// one) frees its blocks directly.
thread_local bool tPoolGone = false;

struct ChunkPool {
    static constexpr size_t kMaxChunks = 256; // about 20 MB of elements
    std::vector<TKvScriptVarRec*> free;
    ~ChunkPool()
    {
        tPoolGone = true;
        for (TKvScriptVarRec* p : free)
            delete[] p;
    }
};

ChunkPool* chunkPool()
{
    if (tPoolGone)
        return nullptr;
    thread_local ChunkPool pool;
    return &pool;
}

} // namespace

void TKvScriptChunkRelease::operator()(TKvScriptVarRec* p) const
{
    ChunkPool* pool = chunkPool();
    if (!pool || pool->free.size() >= ChunkPool::kMaxChunks) {
        delete[] p;
        return;
    }
    for (size_t i = 0; i < TKvScriptVarSlot::kChunk; ++i) {
        TKvScriptVarRec& r = p[i];
        if (r.v.str.capacity() > 15)
            std::string().swap(r.v.str);
        else
            r.v.str.clear();
        r.v.num = 0;
        r.v.numeric = true;
        r.epoch = 0;
        r.defined = false;
    }
    pool->free.push_back(p);
}

TKvScriptChunk KvScriptNewChunk()
{
    ChunkPool* pool = chunkPool();
    if (!pool || pool->free.empty())
        return TKvScriptChunk(new TKvScriptVarRec[TKvScriptVarSlot::kChunk]);
    TKvScriptVarRec* p = pool->free.back();
    pool->free.pop_back();
    return TKvScriptChunk(p);
}

void TKvScriptCalc::Unwind(size_t mark)
{
    auto& J = d->journal;
    while (d->journalTop > mark) {
        TKvScriptJournalEntry& j = J[--d->journalTop];
        TKvScriptVarSlot* s = j.slot;
        if (j.kind == 0) {
            TKvScriptVarRec& p = s->plain;
            p.v.numeric = j.old.v.numeric;
            p.v.num = j.old.v.num;
            if (!j.old.v.numeric)
                p.v.str.swap(j.old.v.str);
            else if (!j.old.defined)
                p.v.str.clear();
            p.epoch = j.old.epoch;
            p.defined = j.old.defined;
        } else {
            TKvScriptVarRec* r = j.kind == 1 ? s->findElem(j.ikey) : s->findElem(j.skey);
            if (j.old.defined) {
                if (!r) {
                    TKvScriptValue none;
                    int64_t saved = int64_t(d->curEpoch);
                    d->curEpoch = 0;
                    WriteElem(s, j.ikey, j.kind == 2 ? &j.skey : nullptr, none);
                    d->curEpoch = uint64_t(saved);
                    r = j.kind == 1 ? s->findElem(j.ikey) : s->findElem(j.skey);
                }
                *r = std::move(j.old);
            } else if (r) {
                --s->elemCount;
                if (j.kind == 2)
                    s->named.erase(j.skey);
                else if (j.ikey >= 0 && uint64_t(j.ikey) < s->denseSize())
                    s->denseAt(size_t(j.ikey)) = TKvScriptVarRec();
                else
                    s->sparse.erase(j.ikey);
            }
        }
    }
}

void TKvScriptCalc::ClearVars()
{
    for (auto& s : d->slotList) {
        s->plain = TKvScriptVarRec();
        s->chunks.clear();
        s->sparse.clear();
        s->named.clear();
        s->elemCount = 0;
    }
    d->journal.clear();
    d->journalTop = 0;
}

std::vector<std::string> TKvScriptCalc::VarNames() const
{
    std::vector<std::string> r;
    auto elemName = [](const std::string& base, const std::string& key) {
        if (!key.empty() && key[0] == '\x01')
            return base + "[" + key.substr(1);
        return base + "[" + key + "]";
    };
    for (const auto& s : d->slotList) {
        if (s->plain.defined)
            r.push_back(s->name);
        for (size_t i = 0; i < s->denseSize(); ++i)
            if (s->denseAt(i).defined)
                r.push_back(s->name + "[" + std::to_string(i) + "]");
        std::vector<int64_t> keys;
        for (const auto& kv : s->sparse)
            keys.push_back(kv.first);
        std::sort(keys.begin(), keys.end());
        for (int64_t k : keys)
            r.push_back(s->name + "[" + std::to_string(k) + "]");
        std::vector<std::string> named;
        for (const auto& kv : s->named)
            named.push_back(kv.first);
        std::sort(named.begin(), named.end());
        for (const auto& k : named)
            r.push_back(elemName(s->name, k));
    }
    return r;
}

int TKvScriptCalc::VarIndex(const std::string& N) const
{
    std::vector<std::string> names = VarNames();
    auto it = std::find(names.begin(), names.end(), N);
    return it == names.end() ? -1 : int(it - names.begin());
}

bool TKvScriptCalc::VarByName(const std::string& N, TVar& V) const
{
    std::string name = StUpCaseR(trimmed(N));
    std::string base;
    TKvScriptRef ref;
    SplitName(name, base, ref);
    ref.slot = FindSlot(base);
    const TKvScriptValue* v = RefValue(ref);
    if (!v)
        return false;
    V.Name = name;
    V.Numeric = v->numeric;
    V.Num = v->num;
    V.Str = v->numeric ? std::string() : v->str;
    return true;
}

bool TKvScriptCalc::SetVar(const TVar& V)
{
    std::string base;
    TKvScriptRef ref;
    SplitName(V.Name, base, ref);
    ref.slot = FindSlot(base);
    if (!RefExists(ref)) {
        if (!ValidName(V.Name))
            return false;
        ref.slot = Slot(base);
    }
    TKvScriptValue v;
    v.numeric = V.Numeric;
    v.num = V.Num;
    v.str = V.Str;
    WriteRef(ref, v);
    return true;
}

bool TKvScriptCalc::SetVarNum(const std::string& N, long double X)
{
    std::string name = StUpCaseR(trimmed(N));
    std::string base;
    TKvScriptRef ref;
    SplitName(name, base, ref);
    ref.slot = FindSlot(base);
    const TKvScriptValue* old = RefValue(ref);
    if (!old) {
        if (!ValidName(name))
            return false;
        ref.slot = Slot(base);
    }
    TKvScriptValue v;
    if (old)
        v.str = old->str;
    v.numeric = true;
    v.num = X;
    WriteRef(ref, v);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registered functions.

const TFunc* TKvScriptCalc::FindFunc(const std::string& upperName) const
{
    auto it = FFuncIndex.find(upperName);
    return it == FFuncIndex.end() ? nullptr : it->second.get();
}

bool TKvScriptCalc::SetFunction(const QString& N, const PFunction& F, const QString& Group, const QString& Descr)
{
    QString orig = N.trimmed();
    std::string key = StUpCaseR(toCp1251(orig));
    auto it = FFuncIndex.find(key);
    if (it == FFuncIndex.end()) {
        if (!F || !ValidName(key))
            return false;
        auto f = std::make_shared<TFunc>();
        f->Name = key;
        f->Func = F;
        f->OrigName = orig;
        f->Group = Group;
        f->Descr = Descr;
        FFuncList.push_back(f);
        FFuncIndex.emplace(key, f);
        ++FFuncVersion;
        return true;
    }
    if (F) {
        it->second->Func = F;
        it->second->Old = false;
    } else {
        std::shared_ptr<TFunc> f = it->second;
        FFuncIndex.erase(it);
        FFuncList.erase(std::find(FFuncList.begin(), FFuncList.end(), f));
        ++FFuncVersion;
    }
    return true;
}

void TKvScriptCalc::GetFuncNames(QStringList* List) const
{
    if (!List)
        return;
    List->clear();
    for (const auto& f : FFuncList)
        List->append(f->OrigName);
}

void TKvScriptCalc::GetFuncDescriptions(QStringList* List) const
{
    if (!List)
        return;
    List->clear();
    for (const auto& f : FFuncList)
        List->append(f->Descr);
}
