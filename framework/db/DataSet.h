#pragma once
// TDataSet: fields, a cursor over a view of records, edit states, events and data links.
//
// State lives in TDataSetPrivate (DataSet_p.h) behind public non-virtual methods. Records live in
// a TRecordStore (shared with clones); the data set shows a *view*: the ids of the records that
// pass the master range, the filter and OnFilterRecord, in index order.
//
// The methods come in four groups, each in its own source: the life of the set (open, close,
// refresh, state, controls and links: DataSet.cpp), navigation (the cursor, bookmarks and the
// view: DataSetNavigation.cpp; filters, Locate, the index and the master range:
// DataSetSearch.cpp), editing (the edit states and the record buffer: DataSetEditing.cpp) and
// field access (fields, values, calculated fields, the grid's reads: DataSetFields.cpp).
//
// Subclass contract (the back ends derive from TDataSet and supply only these hooks):
//   InternalOpen()       Connect, run the statement, describe the result: fill FieldDefs() when
//                        it is empty (keep them when they are set). Do not fetch rows here. When it
//                        returns, the base creates the store from FieldDefs() (unless the subclass
//                        already set one with SetStore) and the fields, then calls InternalFetch.
//   InternalFetch(n)     Append up to n more rows (n < 0: all) with AppendRecord(values) in
//                        field-def order; return how many were appended. Fewer than asked (or 0)
//                        means all rows are fetched. The default returns 0 (all in memory).
//   InternalPost(oldRec, newRec, inserted)
//                        Write the record to the database. oldRec holds the values before the
//                        edit (all Null for an insert), newRec the values to post; the hook may
//                        change newRec (a generated key, values read back) and they are stored.
//                        Throw to refuse: state, values and Modified stay as they were.
//   InternalDelete(rec)  Delete the record with these values in the database; throw to refuse.
//   InternalRefresh()    Reload. The default does nothing (the store is the data). A back end
//                        that re-reads calls ClearRecords() and prepares to fetch anew; the base
//                        then fetches the first packet and returns to the same key or RecNo.
//   InternalClose()      Release the cursor and statement. The base then drops its fields made
//                        at Open and the store (unless shared).
//   InternalInitFieldDefs()  Describe without opening (FieldDefs().Update()); default: nothing.
//   InternalCanModify()  False for read-only sets (queries): Edit/Insert/Delete then raise
//                        "Набор данных открыт только для чтения".
//   InternalKeyFields()  Names of the key fields Refresh returns to (default: pfInKey fields).
//   InternalOrderedByIndex()  True when rows come already in IndexFieldNames order (a table
//                        opened with ORDER BY): the view is then not sorted at Open and fetching
//                        stays on demand.
//   MasterChanged()      The master record of a detail set changed (called through the master
//                        link). The default applies a range on the view (MasterFields against
//                        DetailFields or the first index fields); SQL sets override it to
//                        re-open with bound conditions.
// Errors from hooks should be EDatabaseError (or subclasses). A subclass that holds resources calls
// Close() in its own destructor: the base destructor can no longer reach the hooks.
// Records go through AppendRecordValues (fetch) and SetCurrentRecordValues (a re-read of the
// current record); values are converted to the field-def types (a QDate or ISO text becomes a
// TDateTime, text a number) but should come in those types already for speed.
#include "framework/core/Component.h"
#include "framework/db/Field.h"
#include "framework/db/FieldDefs.h"
#include "framework/db/RecordStore.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TDataLink;
class TMasterDataLink;
class TFilterExpression;
class TDataSetPrivate;

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
    dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
    deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
    deFocusControl, deParentScroll, deConnectChange, deReconcileError, deDisabledStateChange
};

enum TLocateOption { loCaseInsensitive = 0x01, loPartialKey = 0x02 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 0x01, foNoPartialCompare = 0x02 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

enum TGetMode { gmCurrent, gmNext, gmPrior };

using TBookmark = QByteArray;
using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

// One sort key of a view: a field, descending, without case.
struct TIndexKey {
    TField* field = nullptr;
    bool descending = false;
    bool caseInsensitive = false;
};

class TDataSet : public TComponent, protected TRecordStoreListener {
    Q_OBJECT
public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    // ---- Life: opening, closing, reloading and the state.
    bool Active() const;
    void SetActive(bool v);
    void Open();
    void Close();
    void Refresh();
    TDataSetState State() const;
    bool IsEmpty() const;
    bool CanModify() const;
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    // A number that changes each time the set opens (bookmarks of another generation go by
    // position).
    quint64 Generation() const;

    // ---- Navigation: the cursor over the view.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const;
    bool Eof() const;
    int RecNo() const; // from 1 in the view; 0 when empty; during an insert the new row's place
    void SetRecNo(int v);
    int RecordCount() const; // the view: fetched rows that pass the filter
    int FetchMore(int count); // rows added to the view
    bool AllFetched() const;
    int PacketRecords() const;
    void SetPacketRecords(int v); // -1: all at Open
    // The view row of the current record (from 0; -1 when empty). During an insert: the row the
    // new record occupies; ViewRowCount() then counts it.
    int CurrentRow() const;
    int ViewRowCount() const;
    bool IsInsertRow(int row) const;

    // Bookmarks.
    TBookmark Bookmark() const;
    TBookmark GetBookmark() const { return Bookmark(); }
    void SetBookmark(const TBookmark& b) { GotoBookmark(b); }
    void GotoBookmark(const TBookmark& b); // "Запись не найдена" when gone
    bool BookmarkValid(const TBookmark& b) const;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
    void FreeBookmark(const TBookmark&) {}

    // Search.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);
    bool FindKey(const QVariantList& keyValues);
    void FindNearest(const QVariantList& keyValues);

    // Filters.
    const QString& Filter() const;
    void SetFilter(const QString& text);
    bool Filtered() const;
    void SetFiltered(bool v);
    TFilterOptions FilterOptions() const;
    void SetFilterOptions(TFilterOptions v);
    void SetOnFilterRecord(const TFilterRecordEvent& handler); // refilters an open filtered set
    bool FindFirst();
    bool FindNext();
    bool FindPrior();
    bool FindLast();

    // Index.
    const QString& IndexFieldNames() const;
    void SetIndexFieldNames(const QString& v);
    QList<TField*> IndexFields() const;

    // Master-detail.
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* source);
    const QString& MasterFields() const;
    void SetMasterFields(const QString& v);
    const QString& DetailFields() const;
    void SetDetailFields(const QString& v);

    // ---- Editing: the edit states (dsBrowse, dsEdit, dsInsert) and the record buffer.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    void UpdateRecord(); // asks the links to write pending editor text
    void InsertRecord(const QVariantList& values);
    void AppendRecord(const QVariantList& values);
    void SetFields(const QVariantList& values);
    void ClearFields();
    bool Modified() const;
    TUpdateStatus UpdateStatus() const;

    // ---- Field access: the fields, their values and the calculated fields.
    TFieldDefs& FieldDefs();
    const TFieldDefs& FieldDefs() const;
    int FieldCount() const;
    TField* Fields(int i) const;
    TField* FieldByName(const QString& name) const; // "Поле '%1' не найдено"
    TField* FindField(const QString& name) const;
    TField* FieldByNumber(int fieldNo) const;
    // "A;B" -> the fields, raising on an unknown name.
    QList<TField*> GetFieldList(const QString& names) const;
    QVariant FieldValues(const QString& names) const; // one value, or a list for "A;B"
    void SetFieldValues(const QString& names, const QVariant& values);
    bool DefaultFields() const;
    // Fields added or removed on an open set: rebinding, recalculation, a layout change.
    void AddField(TField* field);
    void RemoveField(TField* field);
    // The current record's cell of a data field read in place (see TRecordStore::ReadCell), for
    // walks over many records that need no QVariant per value; false when the value does not
    // come straight from the records (not browsing, a calculated or lookup field, a kind only
    // Value() reads): read Value() then.
    bool CurrentCell(const TField* f, TStoreCell& cell) const;
    // The same for the record of a row of the view (as RecordValue reads it), while browsing;
    // false also for a row outside the view.
    bool RecordCell(int row, const TField* f, TStoreCell& cell) const;
    bool AutoCalcFields() const;
    void SetAutoCalcFields(bool v);
    void RecalcAll(); // drops cached calculated values

    // Grid service: any fetched view row with its calculated values, without moving.
    QVariant RecordValue(int row, TField* field);
    QString RecordDisplayText(int row, TField* field);
    TUpdateStatus RecordUpdateStatus(int row) const;

    // ---- Controls and data links.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;
    void DataEvent(TDataEvent event, qintptr info = 0);
    QList<TDataSource*> DataSources() const;

    // ---- Events.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TFilterRecordEvent OnFilterRecord;

protected:
    // Hooks (see the contract above).
    virtual void InternalOpen() {}
    virtual int InternalFetch(int count);
    virtual void InternalPost(const TRecordValues& oldRec, TRecordValues& newRec, bool inserted);
    virtual void InternalDelete(const TRecordValues& rec);
    virtual void InternalRefresh() {}
    virtual void InternalClose() {}
    virtual void InternalInitFieldDefs() {}
    virtual bool InternalCanModify() const { return true; }
    virtual QStringList InternalKeyFields() const;
    virtual bool InternalOrderedByIndex() const { return false; }
    // True when a first fetch that fails part-way leaves the rows it read: the set then opens
    // with them and Open raises the failure after.
    virtual bool InternalOpenKeepsReadRows() const { return false; }
    virtual void MasterChanged();
    // The sort keys of the view; the default parses IndexFieldNames (client sets add named
    // indexes). Called at Open and by IndexChanged().
    virtual std::vector<TIndexKey> InternalIndexKeys() const;
    // Re-reads the index keys and re-sorts the view, keeping the current record.
    void IndexChanged();
    std::vector<TIndexKey> ParseIndexFieldNames(const QString& names, bool descending = false,
                                                bool caseInsensitive = false) const;

    // Services for subclasses.
    TRecordStore* Store() const;
    std::shared_ptr<TRecordStore> SharedStore() const;
    void SetStore(std::shared_ptr<TRecordStore> store); // before Open or to replace wholesale
    TRecordId AppendRecordValues(const TRecordValues& values); // from InternalFetch
    // The same for values already converted to the field types (ConvertToFieldType).
    TRecordId AppendConvertedValues(const TRecordValues& values);
    void ClearRecords();                                     // from InternalRefresh
    TRecordId CurrentRecordId() const;
    void SetCurrentRecordValues(const TRecordValues& values); // re-read of one record
    void CheckActive() const;
    void CheckInactive() const;
    // Rebuilds the view (filter, range, index) and keeps the current record where possible.
    void Resync();
    void SetAllFetched(bool v);
    // A field value of the current record for a given column (data fields).
    QVariant ColumnValue(int column) const;
    bool InCalcOrFilter() const;
    // A filter parsed against this set.
    std::unique_ptr<TFilterExpression> ParseFilter(const QString& text) const;
    bool MasterRangeActive() const;
    // Bytes held by the view and the cached calculated values.
    size_t ViewMemoryUsage() const;

    // Store listener (changes made through a clone).
    void StoreRecordInserted(TRecordId id) override;
    void StoreRecordRemoved(TRecordId id) override;
    void StoreRecordChanged(TRecordId id) override;
    void StoreReset() override;

private:
    // Fields, store, view, edit buffers, filter, index, range and links, and the helpers over
    // them; TField, TFieldDefs, TDataSource and the master link reach them through
    // TDataSetPrivate::get.
    friend class TDataSetPrivate;
    std::unique_ptr<TDataSetPrivate> d;
};

// The system's own writes into a record (defaults, generated codes, a master's link value, the
// answers of its questions): read-only fields stop the user typing, not the system filling, so
// while a guard lives the fields of its set take values although they are read-only.
class TSystemWrite {
public:
    explicit TSystemWrite(TDataSet* ADataSet);
    ~TSystemWrite();
    TSystemWrite(const TSystemWrite&) = delete;
    TSystemWrite& operator=(const TSystemWrite&) = delete;

private:
    QPointer<TDataSet> FDataSet;
};
