#pragma once
// TDataSet: fields, a cursor over a view of records, edit states, events and data links.
//
// State lives in private members behind public non-virtual methods. Records live in a
// TRecordStore (shared with clones); the data set shows a *view*: the ids of the records that
// pass the master range, the filter and OnFilterRecord, in index order.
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

    // Opening and closing.
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool v);
    void Open();
    void Close();
    TDataSetState State() const;
    bool IsEmpty() const;
    bool CanModify() const;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }

    // Shape.
    TFieldDefs& FieldDefs() { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }
    int FieldCount() const { return int(FFields.size()); }
    TField* Fields(int i) const { return FFields.at(size_t(i)); }
    TField* FieldByName(const QString& name) const; // "Поле '%1' не найдено"
    TField* FindField(const QString& name) const;
    TField* FieldByNumber(int fieldNo) const;
    // "A;B" -> the fields, raising on an unknown name.
    QList<TField*> GetFieldList(const QString& names) const;
    QVariant FieldValues(const QString& names) const; // one value, or a list for "A;B"
    void SetFieldValues(const QString& names, const QVariant& values);
    bool DefaultFields() const { return FDefaultFields; }
    // Fields added or removed on an open set: rebinding, recalculation, a layout change.
    void AddField(TField* field);
    void RemoveField(TField* field);

    // Cursor.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    int RecNo() const; // from 1 in the view; 0 when empty; during an insert the new row's place
    void SetRecNo(int v);
    int RecordCount() const; // the view: fetched rows that pass the filter
    // The current record's cell of a data field read in place (see TRecordStore::ReadCell), for
    // walks over many records that need no QVariant per value; false when the value does not
    // come straight from the records (not browsing, a calculated or lookup field, a kind only
    // Value() reads): read Value() then.
    bool CurrentCell(const TField* f, TStoreCell& cell) const;
    // The same for the record of a row of the view (as RecordValue reads it), while browsing;
    // false also for a row outside the view.
    bool RecordCell(int row, const TField* f, TStoreCell& cell) const;
    bool Modified() const { return FModified; }

    // Editing.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    void UpdateRecord(); // asks the links to write pending editor text
    void Refresh();
    void InsertRecord(const QVariantList& values);
    void AppendRecord(const QVariantList& values);
    void SetFields(const QVariantList& values);
    void ClearFields();

    // Events and calculation.
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool v) { FAutoCalcFields = v; }
    void RecalcAll(); // drops cached calculated values
    TUpdateStatus UpdateStatus() const;

    // Filters.
    const QString& Filter() const { return FFilterText; }
    void SetFilter(const QString& text);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool v);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions v);
    void SetOnFilterRecord(const TFilterRecordEvent& handler); // refilters an open filtered set
    bool FindFirst();
    bool FindNext();
    bool FindPrior();
    bool FindLast();

    // Search.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);
    bool FindKey(const QVariantList& keyValues);
    void FindNearest(const QVariantList& keyValues);

    // Bookmarks.
    TBookmark Bookmark() const;
    TBookmark GetBookmark() const { return Bookmark(); }
    void SetBookmark(const TBookmark& b) { GotoBookmark(b); }
    void GotoBookmark(const TBookmark& b); // "Запись не найдена" when gone
    bool BookmarkValid(const TBookmark& b) const;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
    void FreeBookmark(const TBookmark&) {}

    // Index.
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& v);
    QList<TField*> IndexFields() const;

    // Master-detail.
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* source);
    const QString& MasterFields() const { return FMasterFields; }
    void SetMasterFields(const QString& v);
    const QString& DetailFields() const { return FDetailFields; }
    void SetDetailFields(const QString& v);

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    void DataEvent(TDataEvent event, qintptr info = 0);
    QList<TDataSource*> DataSources() const;

    // Grid service: any fetched view row with its calculated values, without moving.
    QVariant RecordValue(int row, TField* field);
    QString RecordDisplayText(int row, TField* field);
    TUpdateStatus RecordUpdateStatus(int row) const;
    int FetchMore(int count); // rows added to the view
    bool AllFetched() const { return FAllFetched; }
    int PacketRecords() const { return FPacketRecords; }
    void SetPacketRecords(int v) { FPacketRecords = v; } // -1: all at Open
    // The view row of the current record (from 0; -1 when empty). During an insert: the row the
    // new record occupies; ViewRowCount() then counts it.
    int CurrentRow() const;
    int ViewRowCount() const;
    bool IsInsertRow(int row) const;
    // A number that changes each time the set opens (bookmarks of another generation go by
    // position).
    quint64 Generation() const { return FGeneration; }

    // Events.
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
    virtual void MasterChanged();
    // The sort keys of the view; the default parses IndexFieldNames (client sets add named
    // indexes). Called at Open and by IndexChanged().
    virtual std::vector<TIndexKey> InternalIndexKeys() const;
    // Re-reads the index keys and re-sorts the view, keeping the current record.
    void IndexChanged();
    std::vector<TIndexKey> ParseIndexFieldNames(const QString& names, bool descending = false,
                                                bool caseInsensitive = false) const;

    // Services for subclasses.
    TRecordStore* Store() const { return FStore.get(); }
    std::shared_ptr<TRecordStore> SharedStore() const { return FStore; }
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
    void SetAllFetched(bool v) { FAllFetched = v; }
    // A field value of the current record for a given column (data fields).
    QVariant ColumnValue(int column) const;
    bool InCalcOrFilter() const;
    // A filter parsed against this set.
    std::unique_ptr<TFilterExpression> ParseFilter(const QString& text) const;
    bool MasterRangeActive() const { return FRangeActive; }
    // Bytes held by the view and the cached calculated values.
    size_t ViewMemoryUsage() const;

    // Store listener (changes made through a clone).
    void StoreRecordInserted(TRecordId id) override;
    void StoreRecordRemoved(TRecordId id) override;
    void StoreRecordChanged(TRecordId id) override;
    void StoreReset() override;

private:
    friend class TField;
    friend class TSystemWrite;
    friend class TFieldDefs;
    friend class TDataSource;
    friend class TMasterDataLink;
    struct Calc;

    // Field plumbing.
    QVariant GetFieldValue(const TField* f) const;
    void SetFieldValue(TField* f, const QVariant& v);
    QVariant GetFieldOldValue(const TField* f) const;
    void BindFields();
    void CreateDefaultFields();
    void DestroyDefaultFields();
    void FieldListChanged();
    void CheckFieldName(TField* f, const QString& name) const;
    bool HasCalcFields() const { return FCalcCount > 0; }
    QVector<QVariant>* CalcValues(TRecordId id);
    void CalculateRecord(const TRecordValues* data, TRecordId id, QVector<QVariant>& calc);
    void CalculateEditBuffer();

    // View.
    bool RecordPasses(TRecordId id);
    // sort = false: the records already stand in index order (fetched from an ordered cursor).
    void RebuildView(TRecordId keep, bool sort = true);
    void SortView();
    bool ViewLess(TRecordId a, TRecordId b) const;
    int ViewIndexOf(TRecordId id) const;
    int SortedPosition(TRecordId id) const; // insertion point in the sorted view
    int FetchRows(int count);  // view rows added; a filtered view reads on until one is added
    int FetchPacket(int count); // one packet from the back end
    bool ViewHidesRows() const;
    void FillHiddenView(); // an empty filtered view reads on while rows remain
    void ApplyFilterText(const QString& text, bool filtered, TFilterOptions options);
    void EnsureAllFetchedForSort();
    void ViewRecordRemoved(int index);

    // State.
    void SetState(TDataSetState s);
    void DoEvent(const TDataSetNotifyEvent& e);
    void DoBeforeScroll();
    void DoAfterScroll();
    void CheckCanModify() const;
    void CheckRequiredFields();
    void BeginInsert(bool append);
    void FinishCursorMove(int newIndex, bool scrollEvents);
    void SetCurrentIndex(int index);
    TRecordValues NewRecordValues() const;
    void ApplyMasterValuesToNew();
    bool LocateRecord(const QString& keyFields, const QVariant& keyValues, TLocateOptions options,
                      int from, int& found);
    bool RecordMatches(TRecordId id, const QList<TField*>& fields, const QVariantList& values,
                       TLocateOptions options) const;
    void NotifyDataSources(TDataEvent event, qintptr info);
    void MasterChangedInternal();
    bool FindRecord(int dir);
    void DetailFollow();

    // Fields.
    TFieldDefs FFieldDefs;
    std::vector<TField*> FFields;
    bool FDefaultFields = false;
    int FCalcCount = 0;
    bool FLayoutChanged = false;

    // Store and view.
    std::shared_ptr<TRecordStore> FStore;
    std::vector<TRecordId> FView;
    int FCurrent = -1; // index in FView
    bool FBof = true;
    bool FEof = true;
    bool FAllFetched = true;
    int FPacketRecords = -1;
    quint64 FGeneration = 0;
    QHash<TRecordId, QVector<QVariant>> FCalcCache;

    // Editing.
    TDataSetState FState = dsInactive;
    std::vector<TDataSetState> FTempStates;
    TRecordValues FEditBuf;
    QVector<QVariant> FEditCalc;
    TRecordValues FOldBuf;
    bool FModified = false;
    int FInsertRow = -1;         // view row of a pending insert
    int FInsertPrevCurrent = -1; // cursor before Insert
    bool FReadOnly = false;
    int FSystemWrites = 0; // live TSystemWrite guards
    bool FAutoCalcFields = true;
    // The record a calculation or filter reads (dsCalcFields / dsFilter).
    const TRecordValues* FTempData = nullptr;
    TRecordId FTempId = NoRecord;
    QVector<QVariant>* FTempCalc = nullptr;
    TRecordId FTempBrowseId = NoRecord; // RecordValue of a row that is not current
    bool FInNewRecord = false;
    std::vector<TField*> FDefaultFieldList;

    // Filter.
    QString FFilterText;
    bool FFiltered = false;
    TFilterOptions FFilterOptions;
    std::unique_ptr<TFilterExpression> FFilterExpr;

    // Index.
    QString FIndexFieldNames;
    std::vector<TIndexKey> FIndexKeys;

    // Master-detail.
    TMasterDataLink* FMasterLink = nullptr;
    QString FMasterFields;
    QString FDetailFields;
    bool FRangeActive = false;
    bool FRangeEmpty = false; // master inserting or closed: no detail rows
    QVariantList FRangeValues;
    QList<TField*> FRangeFields;

    // Links.
    QList<QPointer<TDataSource>> FDataSources;
    int FDisableCount = 0;
    TDataSetState FDisabledState = dsInactive;
    bool FInDataEvent = false;
};

// The system's own writes into a record (defaults, generated codes, a master's link value, the
// answers of its questions): read-only fields stop the user typing, not the system filling, so
// while a guard lives the fields of its set take values although they are read-only.
class TSystemWrite {
public:
    explicit TSystemWrite(TDataSet* ADataSet) : FDataSet(ADataSet)
    {
        if (FDataSet)
            ++FDataSet->FSystemWrites;
    }
    ~TSystemWrite()
    {
        if (FDataSet)
            --FDataSet->FSystemWrites;
    }
    TSystemWrite(const TSystemWrite&) = delete;
    TSystemWrite& operator=(const TSystemWrite&) = delete;

private:
    QPointer<TDataSet> FDataSet;
};
