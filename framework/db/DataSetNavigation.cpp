// TDataSet, navigation: the view (the records that pass the range and the filter, in index order),
// fetching on demand, the cursor over the view and bookmarks.
#include "framework/core/FrameworkMessages.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSet_p.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/DbCompare_p.h"
#include "framework/db/FilterExpression.h"

#include <QCollator>
#include <QDataStream>
#include <QIODevice>
#include <algorithm>

// ---------------------------------------------------------------- view

TRecordId TDataSet::CurrentRecordId() const
{
    if (d->FState == dsInsert || d->FCurrent < 0 || d->FCurrent >= int(d->FView.size()))
        return NoRecord;
    return d->FView[size_t(d->FCurrent)];
}

bool TDataSetPrivate::RecordPasses(TRecordId id)
{
    if (FRangeActive) {
        if (FRangeEmpty)
            return false;
        for (int i = 0; i < FRangeFields.size(); ++i) {
            const int col = FRangeFields[i]->FColumn;
            if (col < 0 || FStore->CompareValue(id, col, FRangeValues.value(i), false) != 0)
                return false;
        }
    }
    if (!FFiltered)
        return true;
    if (FFilterExpr && !FFilterExpr->Matches(*FStore, id))
        return false;
    if (q->OnFilterRecord) {
        bool accept = true;
        TDataSetTempState temp(FTempStates, FTempData, FTempId, FTempCalc, dsFilter, nullptr, id, nullptr);
        q->OnFilterRecord(q, accept);
        return accept;
    }
    return true;
}

void TDataSetPrivate::RebuildView(TRecordId keep, bool sort)
{
    Q_UNUSED(keep);
    FView.clear();
    const auto& order = FStore->Order();
    const bool filtering = FRangeActive || FFiltered;
    if (!filtering) {
        FView.assign(order.begin(), order.end());
    } else {
        for (TRecordId id : order)
            if (RecordPasses(id))
                FView.push_back(id);
    }
    if (sort && !FIndexKeys.empty())
        SortView();
}

bool TDataSetPrivate::ViewLess(TRecordId a, TRecordId b) const
{
    for (const TIndexKey& k : FIndexKeys) {
        if (!k.field || k.field->FColumn < 0)
            continue;
        int c = FStore->Compare(a, b, k.field->FColumn, k.caseInsensitive, true);
        if (k.descending)
            c = -c;
        if (c)
            return c < 0;
    }
    return false;
}

void TDataSetPrivate::SortView()
{
    if (FView.size() < 2)
        return;
    // Precomputed collation keys make big sorts fast; numbers compare in the store.
    struct KeyColumn {
        int column;
        bool descending;
        bool text;
        std::vector<QCollatorSortKey> keys;
        std::vector<bool> nulls;
    };
    std::vector<KeyColumn> cols;
    for (const TIndexKey& k : FIndexKeys) {
        if (!k.field || k.field->FColumn < 0)
            continue;
        const TValueKind kind = ValueKindOf(FStore->ColumnType(k.field->FColumn));
        KeyColumn kc{k.field->FColumn, k.descending, kind == TValueKind::String, {}, {}};
        if (kc.text) {
            const QCollator& coll = DbCollator(k.caseInsensitive);
            kc.keys.reserve(FView.size());
            kc.nulls.reserve(FView.size());
            for (TRecordId id : FView) {
                const QVariant v = FStore->Value(id, kc.column);
                kc.nulls.push_back(!v.isValid());
                kc.keys.push_back(coll.sortKey(v.toString()));
            }
        }
        cols.push_back(std::move(kc));
    }
    std::vector<quint32> perm(FView.size());
    for (quint32 i = 0; i < perm.size(); ++i)
        perm[i] = i;
    std::stable_sort(perm.begin(), perm.end(), [&](quint32 x, quint32 y) {
        for (const KeyColumn& kc : cols) {
            int c;
            if (kc.text) {
                const bool nx = kc.nulls[x], ny = kc.nulls[y];
                if (nx || ny)
                    c = nx == ny ? 0 : (nx ? -1 : 1);
                else
                    c = kc.keys[x].compare(kc.keys[y]);
            } else {
                c = FStore->Compare(FView[x], FView[y], kc.column, false, false);
            }
            if (kc.descending)
                c = -c;
            if (c)
                return c < 0;
        }
        return false;
    });
    std::vector<TRecordId> sorted(FView.size());
    for (size_t i = 0; i < perm.size(); ++i)
        sorted[i] = FView[perm[i]];
    FView.swap(sorted);
}

int TDataSetPrivate::ViewIndexOf(TRecordId id) const
{
    const auto it = std::find(FView.begin(), FView.end(), id);
    return it == FView.end() ? -1 : int(it - FView.begin());
}

int TDataSetPrivate::SortedPosition(TRecordId id) const
{
    const auto it = std::upper_bound(FView.begin(), FView.end(), id,
                                     [this](TRecordId a, TRecordId b) { return ViewLess(a, b); });
    return int(it - FView.begin());
}

bool TDataSetPrivate::ViewHidesRows() const
{
    return (FRangeActive || FFiltered) && !(FRangeActive && FRangeEmpty);
}

int TDataSetPrivate::FetchRows(int count)
{
    int added = FetchPacket(count);
    // A filter or a range never hides rows that were not read yet: a packet that brought no
    // visible row is followed by the next one.
    while (added == 0 && count > 0 && FState != dsOpening && ViewHidesRows() && !FAllFetched)
        added = FetchPacket(count);
    return added;
}

void TDataSetPrivate::FillHiddenView()
{
    if (FView.empty() && FState != dsOpening && ViewHidesRows() && !FAllFetched)
        FetchRows(MovePacket());
}

int TDataSetPrivate::FetchPacket(int count)
{
    if (FAllFetched || !FStore)
        return 0;
    const int before = FStore->Count();
    int got = 0;
    try {
        got = q->InternalFetch(count);
    } catch (...) {
        // The rows that came before the failing one are shown all the same: the next packet
        // starts after them.
        if (FState != dsOpening && FStore) {
            try {
                ViewFetchedRows(before);
            } catch (...) {
                // The fetch's own error follows; one of the view's filter would hide it.
            }
        }
        throw;
    }
    if (count < 0 || got < count || got <= 0)
        FAllFetched = true;
    if (FState == dsOpening)
        return std::max(0, FStore->Count() - before); // the view is built after the first packet
    return ViewFetchedRows(before);
}

int TDataSetPrivate::ViewFetchedRows(int before)
{
    const auto& order = FStore->Order();
    const int added = int(order.size()) - before;
    if (added <= 0)
        return 0;
    const size_t viewBefore = FView.size();
    for (size_t i = size_t(before); i < order.size(); ++i)
        if (!(FRangeActive || FFiltered) || RecordPasses(order[i]))
            FView.push_back(order[i]);
    if (!FIndexKeys.empty() && !q->InternalOrderedByIndex()) {
        const TRecordId cur = q->CurrentRecordId();
        SortView();
        if (cur != NoRecord)
            FCurrent = ViewIndexOf(cur);
    }
    return int(FView.size() - viewBefore);
}

// ---------------------------------------------------------------- fetching

bool TDataSet::AllFetched() const { return d->FAllFetched; }

void TDataSet::SetAllFetched(bool v) { d->FAllFetched = v; }

int TDataSet::PacketRecords() const { return d->FPacketRecords; }

void TDataSet::SetPacketRecords(int v) { d->FPacketRecords = v; }

int TDataSet::FetchMore(int count)
{
    if (!Active() || d->FAllFetched)
        return 0;
    const int before = int(d->FView.size());
    d->FetchRows(count);
    const int added = int(d->FView.size()) - before;
    if (added > 0 && d->FEof && d->FCurrent == before - 1)
        d->FEof = false;
    return added;
}

void TDataSetPrivate::EnsureAllFetchedForSort()
{
    if (!FAllFetched)
        FetchRows(-1);
}

void TDataSet::Resync()
{
    CheckActive();
    const TRecordId cur = CurrentRecordId();
    d->RebuildView(cur);
    const int idx = cur == NoRecord ? -1 : d->ViewIndexOf(cur);
    d->SetCurrentIndex(idx >= 0 ? idx : std::min(std::max(d->FCurrent, 0), int(d->FView.size()) - 1));
    DataEvent(deDataSetChange);
}

void TDataSetPrivate::ScrollTo(int index)
{
    DoBeforeScroll();
    const int distance = index - FCurrent;
    FCurrent = index;
    FBof = FEof = false;
    q->DataEvent(deDataSetScroll, distance);
    DoAfterScroll();
}

void TDataSetPrivate::SetCurrentIndex(int index)
{
    FCurrent = FView.empty() ? -1 : std::clamp(index, 0, int(FView.size()) - 1);
    if (FView.empty())
        FBof = FEof = true;
}

// ---------------------------------------------------------------- cursor

void TDataSet::First()
{
    CheckBrowseMode();
    d->DoBeforeScroll();
    d->FCurrent = d->FView.empty() ? -1 : 0;
    d->FBof = true;
    d->FEof = d->FView.empty();
    DataEvent(deDataSetChange);
    d->DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    d->DoBeforeScroll();
    d->FetchRows(-1);
    d->FCurrent = int(d->FView.size()) - 1;
    d->FEof = true;
    d->FBof = d->FView.empty();
    DataEvent(deDataSetChange);
    d->DoAfterScroll();
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int moved = 0;
    d->DoBeforeScroll();
    if (distance > 0 && !d->FEof) {
        d->FBof = false;
        while (distance > 0) {
            if (d->FCurrent + 1 >= int(d->FView.size())) {
                if (!d->FAllFetched)
                    d->FetchRows(d->MovePacket());
                if (d->FCurrent + 1 >= int(d->FView.size())) {
                    d->FEof = true;
                    break;
                }
            }
            ++d->FCurrent;
            ++moved;
            --distance;
        }
    } else if (distance < 0 && !d->FBof) {
        d->FEof = false;
        while (distance < 0) {
            if (d->FCurrent <= 0) {
                d->FBof = true;
                break;
            }
            --d->FCurrent;
            --moved;
            ++distance;
        }
    }
    if (d->FView.empty())
        d->FBof = d->FEof = true;
    if (moved != 0)
        DataEvent(deDataSetScroll, moved);
    d->DoAfterScroll();
    return moved;
}

bool TDataSet::Bof() const { return d->FBof; }

bool TDataSet::Eof() const { return d->FEof; }

int TDataSet::RecNo() const
{
    if (d->FState == dsInsert)
        return d->FInsertRow + 1;
    return d->FCurrent < 0 ? 0 : d->FCurrent + 1;
}

void TDataSet::SetRecNo(int v)
{
    CheckBrowseMode();
    while (v > int(d->FView.size()) && !d->FAllFetched)
        d->FetchRows(d->MovePacket());
    if (d->FView.empty())
        return;
    const int target = std::clamp(v, 1, int(d->FView.size())) - 1;
    if (target == d->FCurrent)
        return;
    d->DoBeforeScroll();
    const int distance = target - d->FCurrent;
    d->FCurrent = target;
    d->FBof = d->FEof = false;
    DataEvent(deDataSetScroll, distance);
    d->DoAfterScroll();
}

int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    return int(d->FView.size());
}

int TDataSet::CurrentRow() const
{
    if (d->FState == dsInsert)
        return d->FInsertRow;
    return d->FCurrent;
}

int TDataSet::ViewRowCount() const { return int(d->FView.size()) + (d->FState == dsInsert ? 1 : 0); }

bool TDataSet::IsInsertRow(int row) const { return d->FState == dsInsert && row == d->FInsertRow; }

// The cursor after a row left the view: the row that followed, else the new last row (Eof).
void TDataSetPrivate::ViewRecordRemoved(int index)
{
    FView.erase(FView.begin() + index);
    if (index < FCurrent) {
        --FCurrent;
        return;
    }
    if (index > FCurrent)
        return;
    if (index >= int(FView.size()) && !FAllFetched)
        FetchRows(MovePacket());
    if (FView.empty()) {
        FCurrent = -1;
        FBof = FEof = true;
    } else if (index >= int(FView.size())) {
        FCurrent = int(FView.size()) - 1;
        FEof = true;
        FBof = false;
    } else {
        FCurrent = index;
        FBof = FEof = false;
    }
}

// ---------------------------------------------------------------- bookmarks

namespace {
struct BookmarkData {
    quint32 id = NoRecord;
    qint32 pos = -1;
    quint64 generation = 0;
};

TBookmark EncodeBookmark(const BookmarkData& b)
{
    TBookmark data;
    QDataStream s(&data, QIODevice::WriteOnly);
    s << b.id << b.pos << b.generation;
    return data;
}

bool DecodeBookmark(const TBookmark& data, BookmarkData& b)
{
    if (data.size() != 16)
        return false;
    QDataStream s(data);
    s >> b.id >> b.pos >> b.generation;
    return s.status() == QDataStream::Ok;
}
} // namespace

TBookmark TDataSet::Bookmark() const
{
    const TRecordId id = CurrentRecordId();
    if (!Active() || id == NoRecord)
        return {};
    return EncodeBookmark({id, d->FCurrent, d->FGeneration});
}

bool TDataSet::BookmarkValid(const TBookmark& b) const
{
    BookmarkData mark;
    if (!Active() || !DecodeBookmark(b, mark))
        return false;
    if (mark.generation == d->FGeneration)
        return d->FStore->IsLive(mark.id) && d->ViewIndexOf(mark.id) >= 0;
    return mark.pos >= 0 && (mark.pos < int(d->FView.size()) || !d->FAllFetched);
}

void TDataSet::GotoBookmark(const TBookmark& b)
{
    // No bookmark (that of an empty data set) names no record to go to: nothing happens.
    if (b.isEmpty())
        return;
    CheckBrowseMode();
    BookmarkData mark;
    int index = -1;
    if (DecodeBookmark(b, mark)) {
        if (mark.generation == d->FGeneration) {
            index = d->FStore->IsLive(mark.id) ? d->ViewIndexOf(mark.id) : -1;
        } else if (mark.pos >= 0) {
            while (mark.pos >= int(d->FView.size()) && !d->FAllFetched)
                d->FetchRows(d->MovePacket());
            index = mark.pos < int(d->FView.size()) ? mark.pos : -1;
        }
    }
    if (index < 0)
        DatabaseError(msg::RecordNotFound, this);
    d->ScrollTo(index);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    BookmarkData x, y;
    const bool vx = DecodeBookmark(a, x), vy = DecodeBookmark(b, y);
    if (!vx || !vy)
        return vx == vy ? 0 : (vx ? 1 : -1);
    int px = x.generation == d->FGeneration ? d->ViewIndexOf(x.id) : x.pos;
    int py = y.generation == d->FGeneration ? d->ViewIndexOf(y.id) : y.pos;
    if (px < 0)
        px = x.pos;
    if (py < 0)
        py = y.pos;
    return px < py ? -1 : (px > py ? 1 : 0);
}
