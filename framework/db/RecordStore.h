#pragma once
// The records of a data set: a compact typed column store shared by a data set and its clones.
//
// Every record has a stable id (its slot, never reused until Clear). Values live in one column
// per field def: integers, floats and dates in fixed-width chunked arrays, strings and blobs in a
// shared byte arena (Latin-1 when possible, else UTF-16), a Null bitmap per column. The natural
// order (insertion and fetch order) is kept apart from the ids. An optional change log records
// each posted insert, edit and delete with the values needed to undo it.
#include "framework/db/FieldDefs.h"

#include <QVector>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

using TRecordId = quint32;
using TRecordValues = QVector<QVariant>; // one value per column; QVariant() is Null
constexpr TRecordId NoRecord = 0xFFFFFFFFu;

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// A cell read in place, without a QVariant: the kind of its column, Null, and the value (Int for
// Int32 and Int64, Float for Float and DateTime) or where the text lies (String: Size bytes at
// Data, Latin-1 or, when Wide, UTF-16). The text stays valid while the store lives and the cell
// is not written again.
struct TStoreCell {
    TValueKind Kind = TValueKind::Variant;
    bool Null = true;
    bool Wide = false;
    qint64 Int = 0;
    double Float = 0;
    const char* Data = nullptr;
    size_t Size = 0;
};

// Told about changes that another party made to a shared store.
class TRecordStoreListener {
public:
    virtual ~TRecordStoreListener() = default;
    virtual void StoreRecordInserted(TRecordId id) = 0;
    virtual void StoreRecordRemoved(TRecordId id) = 0;
    virtual void StoreRecordChanged(TRecordId id) = 0;
    virtual void StoreReset() = 0; // records replaced wholesale (empty, load, undo of many)
};

class TRecordStore {
public:
    explicit TRecordStore(const TFieldDefs& defs);
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    int ColumnCount() const { return int(FColumns.size()); }
    TFieldType ColumnType(int col) const;
    int ColumnSize(int col) const;
    const TFieldDefs& FieldDefs() const { return FDefs; }

    // Records. Values are converted to the column types (callers pass converted values).
    TRecordId Append(const TRecordValues& values, TRecordStoreListener* origin = nullptr);
    TRecordId Insert(int naturalPos, const TRecordValues& values, TRecordStoreListener* origin = nullptr);
    void Update(TRecordId id, const TRecordValues& values, TRecordStoreListener* origin = nullptr);
    void Remove(TRecordId id, TRecordStoreListener* origin = nullptr);
    void Clear(TRecordStoreListener* origin = nullptr); // all records and the log; ids start anew

    // Appending fetched rows cell by cell, without a value list: BeginRow gives a new record with
    // every column Null, outside the natural order; the Set calls fill it with values already of
    // the column's kind; EndRow puts it at the end of the natural order (AbandonRow drops it).
    TRecordId BeginRow() { return NewSlot(); }
    void SetInt64(TRecordId id, int col, qint64 v);  // Int32 (value in range) and Int64 columns
    void SetDouble(TRecordId id, int col, double v); // Float and DateTime columns
    // A String column from UTF-8 bytes; ASCII is copied as it is.
    void SetUtf8(TRecordId id, int col, const char* data, size_t n);
    void SetValue(TRecordId id, int col, const QVariant& converted);
    void EndRow(TRecordId id, TRecordStoreListener* origin = nullptr);
    void AbandonRow(TRecordId id) { ReleaseSlot(id); }
    // Rows read ahead of their reader: filled as fetched rows are (BeginRow and the Set calls),
    // then held outside the natural order (HoldRow) until EndHeldRows puts the oldest of them at
    // its end, as EndRow does; count < 0 ends them all. Clear drops the rows held.
    void HoldRow(TRecordId id) { FHeld.push_back(id); }
    int HeldCount() const { return int(FHeld.size()); }
    int EndHeldRows(int count, TRecordStoreListener* origin = nullptr);

    bool IsLive(TRecordId id) const;
    int Count() const { return int(FOrder.size()); }
    const std::vector<TRecordId>& Order() const { return FOrder; } // live records, natural order
    int NaturalPos(TRecordId id) const; // -1 when not live

    QVariant Value(TRecordId id, int col) const;
    // Typed reads of a live cell that is not Null, by the column's kind: Int32/Int64, Float and
    // DateTime, String.
    qint64 IntValue(TRecordId id, int col) const;
    double FloatValue(TRecordId id, int col) const;
    QString StringValue(TRecordId id, int col) const;
    bool IsNull(TRecordId id, int col) const;
    // Reads a cell of a live record in place; false for the kinds only Value() reads (Bool, Bytes,
    // Variant), whose cell is then left as it was.
    bool ReadCell(TRecordId id, int col, TStoreCell& cell) const;
    TRecordValues Values(TRecordId id) const;
    // Typed comparison of one column of two records: Null first; strings by code point, or without
    // case, or by the collation of display text (collate = true).
    int Compare(TRecordId a, TRecordId b, int col, bool caseInsensitive, bool collate) const;
    // Compares a column with an already converted value (Null first).
    int CompareValue(TRecordId id, int col, const QVariant& value, bool caseInsensitive) const;

    // Change log (off by default; client data sets turn it on).
    bool LogChanges() const { return FLogChanges; }
    void SetLogChanges(bool v) { FLogChanges = v; }
    int ChangeCount() const { return int(FLog.size()); }
    TUpdateStatus UpdateStatus(TRecordId id) const;
    bool UndoLastChange(TRecordStoreListener* origin = nullptr); // false when the log is empty
    void CancelUpdates(TRecordStoreListener* origin = nullptr);
    void MergeChangeLog(); // forgets the log; deleted records are released
    // Records deleted but still held for the log, in deletion order.
    std::vector<TRecordId> DeletedRecords() const;
    // The values a record had before the first logged change (its own values when unchanged).
    TRecordValues OriginalValues(TRecordId id) const;

    void AddListener(TRecordStoreListener* l);
    void RemoveListener(TRecordStoreListener* l);
    int ListenerCount() const { return int(FListeners.size()); }

    // Bytes held for the records (columns, arena, order, log), for the memory budget.
    size_t MemoryUsage() const;

private:
    struct Column;
    class Arena;
    enum SlotState : quint8 { slFree, slLive, slDeleted };
    struct LogEntry {
        enum Kind { Inserted, Modified, Deleted } kind;
        TRecordId id;
        TRecordValues before; // Modified: the values before; Deleted: unused
        int naturalPos = -1;  // Deleted: where it stood
        TUpdateStatus statusBefore = usUnmodified;
    };

    TRecordId NewSlot();
    void WriteValues(TRecordId id, const TRecordValues& values);
    void WriteCell(TRecordId id, int col, const QVariant& v);
    void PutString(Column& c, TRecordId id, const QString& s);
    void ReleaseSlot(TRecordId id);
    void NotifyInserted(TRecordId id, TRecordStoreListener* origin);
    void NotifyRemoved(TRecordId id, TRecordStoreListener* origin);
    void NotifyChanged(TRecordId id, TRecordStoreListener* origin);
    void NotifyReset(TRecordStoreListener* origin);
    void MaybeCompact();

    TFieldDefs FDefs;
    std::vector<std::unique_ptr<Column>> FColumns;
    std::unique_ptr<Arena> FArena;
    std::vector<quint8> FSlots;         // SlotState per id
    std::vector<quint8> FStatus;        // TUpdateStatus per id
    std::vector<TRecordId> FOrder;
    std::deque<TRecordId> FHeld;        // rows read ahead, oldest first
    std::vector<LogEntry> FLog;
    bool FLogChanges = false;
    std::vector<TRecordStoreListener*> FListeners;
};
