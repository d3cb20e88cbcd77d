#include "framework/db/RecordStore.h"
#include "framework/db/DbCompare_p.h"

#include <QArrayData>
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct TFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Zeroed memory from calloc: large blocks come as fresh zero pages from the system, so a
// chunk costs nothing until its rows are written (a value-initialised new[] would write
// every byte at once).
template <class T>
std::unique_ptr<T[], TFreeDeleter> ZeroedArray(size_t n)
{
    static_assert(std::is_trivial<T>::value, "zeroed chunks hold plain values");
    void* p = std::calloc(n, sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return std::unique_ptr<T[], TFreeDeleter>(static_cast<T*>(p));
}

// A growable array in chunks that double: 2^Shift elements, 2^Shift, 2 * 2^Shift, 4 * 2^Shift ...
// so a set of a few rows costs a few cells per column (a data set may have a great many columns
// and a single row), a large one is never copied on growth, and an index maps to its chunk with
// one bit scan. Until its first element it holds nothing but an empty list of chunks.
template <class T, size_t Shift = 4>
class TChunked {
public:
    static constexpr size_t Base = size_t(1) << Shift;
    static constexpr size_t MaxChunks = 64 - Shift;

    T& at(size_t i) { return FChunks[chunkOf(i)][offsetIn(i)]; }
    const T& at(size_t i) const { return FChunks[chunkOf(i)][offsetIn(i)]; }
    void ensure(size_t n)
    {
        while (capacity() < n) {
            const size_t count = FChunks.size();
            if (count == MaxChunks)
                throw std::bad_alloc();
            FChunks.push_back(ZeroedArray<T>(count == 0 ? Base : Base << (count - 1)));
        }
    }
    void clear()
    {
        FChunks.clear();
        FChunks.shrink_to_fit();
    }
    size_t bytes() const { return capacity() * sizeof(T) + FChunks.capacity() * sizeof(FChunks[0]); }
    size_t capacity() const { return FChunks.empty() ? 0 : Base << (FChunks.size() - 1); }

private:
    static int chunkOf(size_t i)
    {
        const size_t q = i >> Shift;
        return q == 0 ? 0 : 64 - __builtin_clzll(q);
    }
    static size_t offsetIn(size_t i)
    {
        const size_t q = i >> Shift;
        return q == 0 ? i : i - (Base << (63 - __builtin_clzll(q)));
    }

    std::vector<std::unique_ptr<T[], TFreeDeleter>> FChunks;
};

constexpr quint64 EmptyRef = ~quint64(0);

} // namespace

// Strings and blobs: a varint header (byte length * 2 + wide flag) then the bytes. UTF-16
// values start on an even byte and end with a zero unit, so that a block can hand them out as
// QStrings sharing its memory: the blocks are Qt array data, and a string handed out holds a
// reference to its block, which outlives the arena while the string lives. Bytes once written
// are never written again (freed values are only counted until the next compaction).
class TRecordStore::Arena {
public:
    // Blocks grow from a page-sized first one (a screenful of rows) to 1 MB.
    static constexpr size_t FirstBlockSize = size_t(1) << 14;
    static constexpr size_t BlockSize = size_t(1) << 20;
    using Data = QTypedArrayData<char16_t>;

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena()
    {
        for (const Block& b : FBlocks)
            if (!b.header->deref())
                Data::deallocate(b.header);
    }

    quint64 Put(const char* data, size_t n, bool wide)
    {
        if (n == 0 && !wide)
            return EmptyRef;
        quint64 ref = EmptyRef;
        char* p = Alloc(n, wide, ref);
        if (n)
            std::memcpy(p, data, n);
        return ref;
    }

    // Room for n bytes of a value (n > 0 or wide); the caller fills them.
    char* Alloc(size_t n, bool wide, quint64& ref)
    {
        char header[10];
        size_t h = 0;
        quint64 v = (quint64(n) << 1) | (wide ? 1 : 0);
        do {
            quint8 b = v & 0x7F;
            v >>= 7;
            header[h++] = char(v ? (b | 0x80) : b);
        } while (v);
        const size_t value = h + n + (wide ? 2 : 0);
        const size_t need = value + 1; // with the byte that may align a UTF-16 value
        if (FBlocks.empty() || FUsed + need > FBlocks.back().size) {
            const size_t next = FBlocks.empty() ? FirstBlockSize : std::min(BlockSize, FBlocks.back().size * 2);
            NewBlock(std::max(next, need));
        }
        if (wide && ((FUsed + h) & 1))
            ++FUsed;
        char* p = FBlocks.back().data + FUsed;
        std::memcpy(p, header, h);
        if (wide) {
            p[h + n] = 0;
            p[h + n + 1] = 0;
        }
        ref = (quint64(FBlocks.size() - 1) << 32) | quint64(FUsed);
        FUsed += value;
        FLive += value;
        return p + h;
    }

    // Returns the data pointer, its byte length and whether it is UTF-16.
    const char* Get(quint64 ref, size_t& n, bool& wide) const
    {
        if (ref == EmptyRef) {
            n = 0;
            wide = false;
            return "";
        }
        const char* p = FBlocks[size_t(ref >> 32)].data + (ref & 0xFFFFFFFFu);
        quint64 v = 0;
        int shift = 0;
        quint8 b;
        do {
            b = quint8(*p++);
            v |= quint64(b & 0x7F) << shift;
            shift += 7;
        } while (b & 0x80);
        n = size_t(v >> 1);
        wide = v & 1;
        return p;
    }

    // A string of the value at ref: UTF-16 values share the block's memory, Latin-1 ones are
    // widened into a string of their own.
    QString String(quint64 ref) const
    {
        size_t n;
        bool wide;
        const char* p = Get(ref, n, wide);
        if (!wide)
            return QString::fromLatin1(p, qsizetype(n));
        Data* header = FBlocks[size_t(ref >> 32)].header;
        header->ref();
        auto* units = reinterpret_cast<char16_t*>(const_cast<char*>(p));
        return QString(QString::DataPointer(header, units, qsizetype(n / 2)));
    }

    void Free(quint64 ref)
    {
        if (ref == EmptyRef)
            return;
        size_t n;
        bool wide;
        const char* data = Get(ref, n, wide);
        const char* start = FBlocks[size_t(ref >> 32)].data + (ref & 0xFFFFFFFFu);
        const size_t total = size_t(data - start) + n + (wide ? 2 : 0);
        FLive -= total;
        FGarbage += total;
    }

    size_t Garbage() const { return FGarbage; }
    size_t Live() const { return FLive; }
    size_t Bytes() const
    {
        size_t s = 0;
        for (const Block& b : FBlocks)
            s += b.size + sizeof(QArrayData);
        return s;
    }

private:
    struct Block {
        Data* header;
        char* data;
        size_t size;
    };

    void NewBlock(size_t bytes)
    {
        FBlocks.reserve(FBlocks.size() + 1);
        const auto block = Data::allocate(qsizetype((bytes + 1) / 2));
        if (!block.first)
            throw std::bad_alloc();
        FBlocks.push_back({block.first, reinterpret_cast<char*>(block.second), size_t(block.first->alloc) * 2});
        FUsed = 0;
    }

    std::vector<Block> FBlocks;
    size_t FUsed = 0;
    size_t FLive = 0;
    size_t FGarbage = 0;
};

struct TRecordStore::Column {
    TFieldType type = ftUnknown;
    TValueKind kind = TValueKind::Variant;
    TChunked<qint32> i32;
    TChunked<qint64> i64;
    TChunked<quint8> i8;
    TChunked<double> f64;
    TChunked<quint64> ref;
    std::vector<QVariant> var;
    TChunked<quint64, 0> nulls; // a bit per row: one word holds 64 rows
    size_t room = 0; // ids below it have their cells

    void ensure(size_t n)
    {
        if (n <= room)
            return;
        nulls.ensure((n + 63) / 64);
        size_t cells = 0;
        switch (kind) {
        case TValueKind::Int32: i32.ensure(n); cells = i32.capacity(); break;
        case TValueKind::Int64: i64.ensure(n); cells = i64.capacity(); break;
        case TValueKind::Bool: i8.ensure(n); cells = i8.capacity(); break;
        case TValueKind::Float:
        case TValueKind::DateTime: f64.ensure(n); cells = f64.capacity(); break;
        case TValueKind::String:
        case TValueKind::Bytes: ref.ensure(n); cells = ref.capacity(); break;
        case TValueKind::Variant:
            if (var.size() < n)
                var.resize(std::max(n, var.size() * 3 / 2 + 16));
            cells = var.size();
            break;
        }
        room = std::min(cells, nulls.capacity() * 64);
    }
    bool isNull(size_t id) const { return nulls.at(id >> 6) & (quint64(1) << (id & 63)); }
    void setNull(size_t id, bool v)
    {
        if (v)
            nulls.at(id >> 6) |= quint64(1) << (id & 63);
        else
            nulls.at(id >> 6) &= ~(quint64(1) << (id & 63));
    }
    size_t bytes() const
    {
        return i32.bytes() + i64.bytes() + i8.bytes() + f64.bytes() + ref.bytes() + nulls.bytes()
               + var.capacity() * sizeof(QVariant);
    }
};

namespace {

// Decodes well-formed UTF-8 into UTF-16 units (room for n), the first `ascii` bytes being
// ASCII: the count of units, and in `widest` a value above 0xFF when any code point is; -1 at anything else (a malformed
// sequence, a byte order mark), which the caller leaves to Qt's decoder and its replacement rules.
ptrdiff_t DecodeUtf8(const unsigned char* p, size_t n, size_t ascii, char16_t* out, unsigned& widest)
{
    for (size_t k = 0; k < ascii; ++k)
        out[k] = p[k];
    char16_t* w = out + ascii;
    unsigned wide = 0x7F;
    size_t i = ascii;
    auto cont = [p](size_t k) { return (p[k] & 0xC0) == 0x80; };
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            *w++ = char16_t(c);
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (i + 1 >= n || !cont(i + 1))
                return -1;
            const unsigned cp = ((c & 0x1F) << 6) | (p[i + 1] & 0x3F);
            wide |= cp;
            *w++ = char16_t(cp);
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (i + 2 >= n || !cont(i + 1) || !cont(i + 2))
                return -1;
            const unsigned cp = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF)
                return -1;
            wide |= cp;
            *w++ = char16_t(cp);
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (i + 3 >= n || !cont(i + 1) || !cont(i + 2) || !cont(i + 3))
                return -1;
            const unsigned cp = ((c & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6)
                                | (p[i + 3] & 0x3F);
            if (cp < 0x10000 || cp > 0x10FFFF)
                return -1;
            wide |= cp;
            *w++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *w++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            i += 4;
        } else {
            return -1;
        }
    }
    widest = wide;
    return w - out;
}

bool FitsLatin1(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

TRecordStore::TRecordStore(const TFieldDefs& defs) : FDefs(defs), FArena(std::make_unique<Arena>())
{
    for (int i = 0; i < defs.Count(); ++i) {
        auto c = std::make_unique<Column>();
        c->type = defs[i].DataType();
        c->kind = ValueKindOf(c->type);
        FColumns.push_back(std::move(c));
    }
}

TRecordStore::~TRecordStore() = default;

TFieldType TRecordStore::ColumnType(int col) const { return FColumns.at(size_t(col))->type; }
int TRecordStore::ColumnSize(int col) const { return FDefs[col].Size(); }

TRecordId TRecordStore::NewSlot()
{
    const TRecordId id = TRecordId(FSlots.size());
    if (FSlots.size() == FSlots.capacity()) {
        // A first packet of rows in one allocation, then doubling.
        const size_t room = std::max<size_t>(64, FSlots.capacity() * 2);
        FSlots.reserve(room);
        FStatus.reserve(room);
    }
    FSlots.push_back(slLive);
    FStatus.push_back(usUnmodified);
    for (auto& c : FColumns) {
        c->ensure(size_t(id) + 1);
        c->setNull(id, true);
        if (c->kind == TValueKind::String || c->kind == TValueKind::Bytes)
            c->ref.at(id) = EmptyRef;
    }
    return id;
}

void TRecordStore::WriteValues(TRecordId id, const TRecordValues& values)
{
    for (size_t col = 0; col < FColumns.size(); ++col)
        WriteCell(id, int(col), int(col) < values.size() ? values[int(col)] : QVariant());
}

void TRecordStore::WriteCell(TRecordId id, int col, const QVariant& v)
{
    Column& c = *FColumns[size_t(col)];
    const bool null = !v.isValid() || v.isNull();
    if (c.kind == TValueKind::String || c.kind == TValueKind::Bytes) {
        if (!c.isNull(id) && c.ref.at(id) != EmptyRef)
            FArena->Free(c.ref.at(id));
        c.ref.at(id) = EmptyRef;
    }
    c.setNull(id, null);
    if (null) {
        if (c.kind == TValueKind::Variant)
            c.var[id] = QVariant();
        return;
    }
    switch (c.kind) {
    case TValueKind::Int32: c.i32.at(id) = v.toInt(); break;
    case TValueKind::Int64: c.i64.at(id) = v.toLongLong(); break;
    case TValueKind::Bool: c.i8.at(id) = v.toBool() ? 1 : 0; break;
    case TValueKind::Float:
    case TValueKind::DateTime: c.f64.at(id) = v.toDouble(); break;
    case TValueKind::String: PutString(c, id, v.toString()); break;
    case TValueKind::Bytes: {
        const QByteArray b = v.toByteArray();
        c.ref.at(id) = FArena->Put(b.constData(), size_t(b.size()), false);
        break;
    }
    case TValueKind::Variant: c.var[id] = v; break;
    }
}

void TRecordStore::PutString(Column& c, TRecordId id, const QString& s)
{
    if (FitsLatin1(s)) {
        const QByteArray b = s.toLatin1();
        c.ref.at(id) = FArena->Put(b.constData(), size_t(b.size()), false);
    } else {
        c.ref.at(id) = FArena->Put(reinterpret_cast<const char*>(s.utf16()), size_t(s.size()) * 2, true);
    }
}

void TRecordStore::SetInt64(TRecordId id, int col, qint64 v)
{
    Column& c = *FColumns[size_t(col)];
    c.setNull(id, false);
    if (c.kind == TValueKind::Int64)
        c.i64.at(id) = v;
    else
        c.i32.at(id) = qint32(v);
}

void TRecordStore::SetDouble(TRecordId id, int col, double v)
{
    Column& c = *FColumns[size_t(col)];
    c.setNull(id, false);
    c.f64.at(id) = v;
}

void TRecordStore::SetUtf8(TRecordId id, int col, const char* data, size_t n)
{
    Column& c = *FColumns[size_t(col)];
    if (!c.isNull(id) && c.ref.at(id) != EmptyRef)
        FArena->Free(c.ref.at(id));
    c.setNull(id, false);
    size_t i = 0;
    while (i < n && quint8(data[i]) < 0x80)
        ++i;
    if (i == n) {
        c.ref.at(id) = FArena->Put(data, n, false);
        return;
    }
    // Decoded in one pass (never more UTF-16 units than bytes), then stored narrow or wide.
    char16_t small[256];
    std::unique_ptr<char16_t[]> large;
    char16_t* units = small;
    if (n > 256) {
        large.reset(new char16_t[n]);
        units = large.get();
    }
    unsigned widest = 0;
    const ptrdiff_t count = DecodeUtf8(reinterpret_cast<const unsigned char*>(data), n, i, units, widest);
    if (count < 0) {
        PutString(c, id, QString::fromUtf8(data, qsizetype(n)));
        return;
    }
    quint64 ref = EmptyRef;
    if (widest <= 0xFF) {
        char* out = FArena->Alloc(size_t(count), false, ref);
        for (ptrdiff_t k = 0; k < count; ++k)
            out[k] = char(units[k]);
    } else {
        char* out = FArena->Alloc(size_t(count) * 2, true, ref);
        std::memcpy(out, units, size_t(count) * 2);
    }
    c.ref.at(id) = ref;
}

void TRecordStore::SetValue(TRecordId id, int col, const QVariant& converted)
{
    WriteCell(id, col, converted);
}

void TRecordStore::EndRow(TRecordId id, TRecordStoreListener* origin)
{
    if (FOrder.size() == FOrder.capacity())
        FOrder.reserve(std::max<size_t>(64, FOrder.capacity() * 2));
    FOrder.push_back(id);
    if (FLogChanges) {
        FStatus[id] = usInserted;
        FLog.push_back({LogEntry::Inserted, id, {}, int(FOrder.size()) - 1, usUnmodified});
    }
    NotifyInserted(id, origin);
}

int TRecordStore::EndHeldRows(int count, TRecordStoreListener* origin)
{
    int ended = 0;
    while (!FHeld.empty() && (count < 0 || ended < count)) {
        const TRecordId id = FHeld.front();
        FHeld.pop_front();
        EndRow(id, origin);
        ++ended;
    }
    return ended;
}

void TRecordStore::ReleaseSlot(TRecordId id)
{
    for (auto& cp : FColumns) {
        Column& c = *cp;
        if ((c.kind == TValueKind::String || c.kind == TValueKind::Bytes) && !c.isNull(id)) {
            FArena->Free(c.ref.at(id));
            c.ref.at(id) = EmptyRef;
        } else if (c.kind == TValueKind::Variant) {
            c.var[id] = QVariant();
        }
        c.setNull(id, true);
    }
    FSlots[id] = slFree;
}

TRecordId TRecordStore::Append(const TRecordValues& values, TRecordStoreListener* origin)
{
    return Insert(int(FOrder.size()), values, origin);
}

TRecordId TRecordStore::Insert(int naturalPos, const TRecordValues& values, TRecordStoreListener* origin)
{
    const TRecordId id = NewSlot();
    WriteValues(id, values);
    naturalPos = std::clamp(naturalPos, 0, int(FOrder.size()));
    FOrder.insert(FOrder.begin() + naturalPos, id);
    if (FLogChanges) {
        FStatus[id] = usInserted;
        FLog.push_back({LogEntry::Inserted, id, {}, naturalPos, usUnmodified});
    }
    NotifyInserted(id, origin);
    return id;
}

void TRecordStore::Update(TRecordId id, const TRecordValues& values, TRecordStoreListener* origin)
{
    if (!IsLive(id))
        return;
    if (FLogChanges) {
        FLog.push_back({LogEntry::Modified, id, Values(id), -1, TUpdateStatus(FStatus[id])});
        if (FStatus[id] == usUnmodified)
            FStatus[id] = usModified;
    }
    WriteValues(id, values);
    MaybeCompact();
    NotifyChanged(id, origin);
}

void TRecordStore::Remove(TRecordId id, TRecordStoreListener* origin)
{
    if (!IsLive(id))
        return;
    auto it = !FOrder.empty() && FOrder.back() == id ? FOrder.end() - 1 : std::find(FOrder.begin(), FOrder.end(), id);
    const int pos = int(it - FOrder.begin());
    if (it != FOrder.end())
        FOrder.erase(it);
    if (FLogChanges) {
        FLog.push_back({LogEntry::Deleted, id, {}, pos, TUpdateStatus(FStatus[id])});
        FSlots[id] = slDeleted;
        FStatus[id] = usDeleted;
    } else {
        ReleaseSlot(id);
    }
    MaybeCompact();
    NotifyRemoved(id, origin);
}

void TRecordStore::Clear(TRecordStoreListener* origin)
{
    for (auto& c : FColumns) {
        auto fresh = std::make_unique<Column>();
        fresh->type = c->type;
        fresh->kind = c->kind;
        c = std::move(fresh);
    }
    FArena = std::make_unique<Arena>();
    FSlots.clear();
    FSlots.shrink_to_fit();
    FStatus.clear();
    FStatus.shrink_to_fit();
    FOrder.clear();
    FOrder.shrink_to_fit();
    FHeld.clear();
    FLog.clear();
    NotifyReset(origin);
}

bool TRecordStore::IsLive(TRecordId id) const { return id < FSlots.size() && FSlots[id] == slLive; }

int TRecordStore::NaturalPos(TRecordId id) const
{
    if (!FOrder.empty() && FOrder.back() == id) // appends ask for the last record
        return int(FOrder.size()) - 1;
    const auto it = std::find(FOrder.begin(), FOrder.end(), id);
    return it == FOrder.end() ? -1 : int(it - FOrder.begin());
}

QVariant TRecordStore::Value(TRecordId id, int col) const
{
    if (id >= FSlots.size() || FSlots[id] == slFree)
        return {};
    const Column& c = *FColumns.at(size_t(col));
    if (c.isNull(id))
        return {};
    switch (c.kind) {
    case TValueKind::Int32:
        return c.i32.at(id);
    case TValueKind::Int64:
        return qlonglong(c.i64.at(id));
    case TValueKind::Bool:
        return bool(c.i8.at(id));
    case TValueKind::Float:
    case TValueKind::DateTime:
        return c.f64.at(id);
    case TValueKind::String: {
        size_t n;
        bool wide;
        const char* p = FArena->Get(c.ref.at(id), n, wide);
        if (wide)
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), qsizetype(n / 2));
        return QString::fromLatin1(p, qsizetype(n));
    }
    case TValueKind::Bytes: {
        size_t n;
        bool wide;
        const char* p = FArena->Get(c.ref.at(id), n, wide);
        return QByteArray(p, qsizetype(n));
    }
    case TValueKind::Variant:
        return c.var[id];
    }
    return {};
}

qint64 TRecordStore::IntValue(TRecordId id, int col) const
{
    const Column& c = *FColumns[size_t(col)];
    return c.kind == TValueKind::Int64 ? c.i64.at(id) : qint64(c.i32.at(id));
}

double TRecordStore::FloatValue(TRecordId id, int col) const
{
    return FColumns[size_t(col)]->f64.at(id);
}

// A non-Latin-1 text shares the store's memory rather than copying it: it stays valid after the
// cell changes or the store goes, but while it lives it keeps that block (up to a megabyte), so it
// is for display, not for keeping. Value() copies.
QString TRecordStore::StringValue(TRecordId id, int col) const
{
    return FArena->String(FColumns[size_t(col)]->ref.at(id));
}

bool TRecordStore::IsNull(TRecordId id, int col) const
{
    if (id >= FSlots.size() || FSlots[id] == slFree)
        return true;
    return FColumns.at(size_t(col))->isNull(id);
}

bool TRecordStore::ReadCell(TRecordId id, int col, TStoreCell& cell) const
{
    const Column& c = *FColumns[size_t(col)];
    switch (c.kind) {
    case TValueKind::Int32:
    case TValueKind::Int64:
    case TValueKind::Float:
    case TValueKind::DateTime:
    case TValueKind::String:
        break;
    default:
        return false;
    }
    cell.Kind = c.kind;
    cell.Null = id >= FSlots.size() || FSlots[id] == slFree || c.isNull(id);
    if (cell.Null)
        return true;
    switch (c.kind) {
    case TValueKind::Int32: cell.Int = c.i32.at(id); break;
    case TValueKind::Int64: cell.Int = c.i64.at(id); break;
    case TValueKind::String: cell.Data = FArena->Get(c.ref.at(id), cell.Size, cell.Wide); break;
    default: cell.Float = c.f64.at(id); break;
    }
    return true;
}

TRecordValues TRecordStore::Values(TRecordId id) const
{
    TRecordValues v(int(FColumns.size()));
    for (int i = 0; i < int(FColumns.size()); ++i)
        v[i] = Value(id, i);
    return v;
}

int TRecordStore::Compare(TRecordId a, TRecordId b, int col, bool caseInsensitive, bool collate) const
{
    const Column& c = *FColumns.at(size_t(col));
    const bool na = c.isNull(a), nb = c.isNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (c.kind) {
    case TValueKind::Int32: return cmp(c.i32.at(a), c.i32.at(b));
    case TValueKind::Int64: return cmp(c.i64.at(a), c.i64.at(b));
    case TValueKind::Bool: return cmp(c.i8.at(a), c.i8.at(b));
    case TValueKind::Float:
    case TValueKind::DateTime: return cmp(c.f64.at(a), c.f64.at(b));
    case TValueKind::String:
    case TValueKind::Bytes: {
        size_t n1, n2;
        bool w1, w2;
        const char* p1 = FArena->Get(c.ref.at(a), n1, w1);
        const char* p2 = FArena->Get(c.ref.at(b), n2, w2);
        if (c.kind == TValueKind::Bytes || (!w1 && !w2 && !caseInsensitive && !collate)) {
            const int r = std::memcmp(p1, p2, std::min(n1, n2));
            return r ? (r < 0 ? -1 : 1) : cmp(n1, n2);
        }
        return DbCompareStrings(Value(a, col).toString(), Value(b, col).toString(), caseInsensitive, collate);
    }
    case TValueKind::Variant:
        return DbCompareVariants(c.var[a], c.var[b], caseInsensitive);
    }
    return 0;
}

int TRecordStore::CompareValue(TRecordId id, int col, const QVariant& value, bool caseInsensitive) const
{
    return DbCompareVariants(Value(id, col), value, caseInsensitive);
}

TUpdateStatus TRecordStore::UpdateStatus(TRecordId id) const
{
    return id < FStatus.size() ? TUpdateStatus(FStatus[id]) : usUnmodified;
}

bool TRecordStore::UndoLastChange(TRecordStoreListener* origin)
{
    if (FLog.empty())
        return false;
    const LogEntry e = FLog.back();
    FLog.pop_back();
    switch (e.kind) {
    case LogEntry::Inserted: {
        const auto it = std::find(FOrder.begin(), FOrder.end(), e.id);
        if (it != FOrder.end())
            FOrder.erase(it);
        ReleaseSlot(e.id);
        NotifyRemoved(e.id, origin);
        break;
    }
    case LogEntry::Modified:
        WriteValues(e.id, e.before);
        FStatus[e.id] = e.statusBefore;
        NotifyChanged(e.id, origin);
        break;
    case LogEntry::Deleted:
        FSlots[e.id] = slLive;
        FStatus[e.id] = e.statusBefore;
        FOrder.insert(FOrder.begin() + std::clamp(e.naturalPos, 0, int(FOrder.size())), e.id);
        NotifyInserted(e.id, origin);
        break;
    }
    return true;
}

void TRecordStore::CancelUpdates(TRecordStoreListener* origin)
{
    std::vector<TRecordStoreListener*> saved;
    saved.swap(FListeners);
    while (UndoLastChange(nullptr)) {
    }
    FListeners.swap(saved);
    NotifyReset(origin);
}

void TRecordStore::MergeChangeLog()
{
    for (const LogEntry& e : FLog)
        if (e.kind == LogEntry::Deleted && e.id < FSlots.size() && FSlots[e.id] == slDeleted)
            ReleaseSlot(e.id);
    FLog.clear();
    FLog.shrink_to_fit();
    std::fill(FStatus.begin(), FStatus.end(), quint8(usUnmodified));
    MaybeCompact();
}

std::vector<TRecordId> TRecordStore::DeletedRecords() const
{
    std::vector<TRecordId> r;
    for (const LogEntry& e : FLog)
        if (e.kind == LogEntry::Deleted && FSlots[e.id] == slDeleted)
            r.push_back(e.id);
    return r;
}

TRecordValues TRecordStore::OriginalValues(TRecordId id) const
{
    for (const LogEntry& e : FLog)
        if (e.id == id && e.kind == LogEntry::Modified)
            return e.before;
    return Values(id);
}

void TRecordStore::AddListener(TRecordStoreListener* l)
{
    if (std::find(FListeners.begin(), FListeners.end(), l) == FListeners.end())
        FListeners.push_back(l);
}

void TRecordStore::RemoveListener(TRecordStoreListener* l)
{
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), l), FListeners.end());
}

void TRecordStore::NotifyInserted(TRecordId id, TRecordStoreListener* origin)
{
    if (FListeners.empty() || (FListeners.size() == 1 && FListeners[0] == origin))
        return; // a fetch into a store of its own: nobody else to tell
    const auto ls = FListeners;
    for (auto* l : ls)
        if (l != origin)
            l->StoreRecordInserted(id);
}

void TRecordStore::NotifyRemoved(TRecordId id, TRecordStoreListener* origin)
{
    if (FListeners.empty() || (FListeners.size() == 1 && FListeners[0] == origin))
        return; // a fetch into a store of its own: nobody else to tell
    const auto ls = FListeners;
    for (auto* l : ls)
        if (l != origin)
            l->StoreRecordRemoved(id);
}

void TRecordStore::NotifyChanged(TRecordId id, TRecordStoreListener* origin)
{
    if (FListeners.empty() || (FListeners.size() == 1 && FListeners[0] == origin))
        return; // a fetch into a store of its own: nobody else to tell
    const auto ls = FListeners;
    for (auto* l : ls)
        if (l != origin)
            l->StoreRecordChanged(id);
}

void TRecordStore::NotifyReset(TRecordStoreListener* origin)
{
    const auto ls = FListeners;
    for (auto* l : ls)
        if (l != origin)
            l->StoreReset();
}

void TRecordStore::MaybeCompact()
{
    if (FArena->Garbage() < (size_t(8) << 20) || FArena->Garbage() < FArena->Live())
        return;
    auto fresh = std::make_unique<Arena>();
    for (auto& cp : FColumns) {
        Column& c = *cp;
        if (c.kind != TValueKind::String && c.kind != TValueKind::Bytes)
            continue;
        for (size_t id = 0; id < FSlots.size(); ++id) {
            if (FSlots[id] == slFree || c.isNull(id))
                continue;
            size_t n;
            bool wide;
            const char* p = FArena->Get(c.ref.at(id), n, wide);
            c.ref.at(id) = fresh->Put(p, n, wide);
        }
    }
    FArena = std::move(fresh);
}

size_t TRecordStore::MemoryUsage() const
{
    size_t s = sizeof(*this) + FArena->Bytes() + FSlots.capacity() + FStatus.capacity()
               + (FOrder.capacity() + FHeld.size()) * sizeof(TRecordId);
    for (const auto& c : FColumns)
        s += sizeof(Column) + c->bytes();
    for (const LogEntry& e : FLog)
        s += sizeof(LogEntry) + size_t(e.before.size()) * sizeof(QVariant);
    return s;
}
