#pragma once
// TDataSetPrivate: the state of a TDataSet and the helpers over it, kept out of the public header.
// Only the data-set layer's own sources include this file: TDataSet's (DataSet*.cpp) and its
// collaborators TField, TFieldDefs, TDataSource and the master link, which reach a set's state
// through TDataSetPrivate::get.
#include "framework/db/DataSet.h"
#include "framework/db/FilterExpression.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

class TDataSetPrivate {
public:
    explicit TDataSetPrivate(TDataSet* q);

    static TDataSetPrivate* get(TDataSet* dataSet) { return dataSet->d.get(); }
    static const TDataSetPrivate* get(const TDataSet* dataSet) { return dataSet->d.get(); }

    TDataSet* const q;

    // ---- Field access (DataSetFields.cpp).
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
    // Asks the set to describe itself without opening (TFieldDefs::Update).
    void InitFieldDefs() { q->InternalInitFieldDefs(); }

    // ---- The view and the cursor (DataSetNavigation.cpp).
    bool RecordPasses(TRecordId id);
    // sort = false: the records already stand in index order (fetched from an ordered cursor).
    void RebuildView(TRecordId keep, bool sort = true);
    void SortView();
    bool ViewLess(TRecordId a, TRecordId b) const;
    int ViewIndexOf(TRecordId id) const;
    int SortedPosition(TRecordId id) const; // insertion point in the sorted view
    int FetchRows(int count);  // view rows added; a filtered view reads on until one is added
    int FetchPacket(int count); // one packet from the back end
    int ViewFetchedRows(int before); // puts the records fetched after the first `before` in the view
    // The size of the packets read while moving: PacketRecords, or 100 when all come at Open.
    int MovePacket() const { return FPacketRecords > 0 ? FPacketRecords : 100; }
    bool ViewHidesRows() const;
    void FillHiddenView(); // an empty filtered view reads on while rows remain
    void EnsureAllFetchedForSort();
    void ViewRecordRemoved(int index);
    void SetCurrentIndex(int index);
    // Moves the cursor to a view row with the scroll events (Locate, a bookmark).
    void ScrollTo(int index);

    // ---- Filters, search and the master range (DataSetSearch.cpp).
    void ApplyFilterText(const QString& text, bool filtered, TFilterOptions options);
    bool FindRecord(int dir);
    bool LocateRecord(const QString& keyFields, const QVariant& keyValues, TLocateOptions options,
                      int from, int& found);
    bool RecordMatches(TRecordId id, const QList<TField*>& fields, const QVariantList& values,
                       TLocateOptions options) const;
    void MasterChangedInternal();

    // ---- Editing (DataSetEditing.cpp).
    void CheckCanModify() const;
    void CheckRequiredFields();
    void BeginInsert(bool append);
    TRecordValues NewRecordValues() const;
    void ApplyMasterValuesToNew();

    // ---- State, events and links (DataSet.cpp).
    void SetState(TDataSetState s);
    void DoEvent(const TDataSetNotifyEvent& e);
    void DoBeforeScroll() { DoEvent(q->BeforeScroll); }
    void DoAfterScroll() { DoEvent(q->AfterScroll); }
    void NotifyDataSources(TDataEvent event, qintptr info);

    // Fields.
    TFieldDefs FFieldDefs;
    std::vector<TField*> FFields;
    bool FDefaultFields = false;
    int FCalcCount = 0;
    bool FLayoutChanged = false;
    std::vector<TField*> FDefaultFieldList;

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
};

// Pushes a temporary state with the record a calculation or filter reads; restores on exit.
struct TDataSetTempState {
    TDataSetTempState(std::vector<TDataSetState>& states, const TRecordValues*& data, TRecordId& id,
                      QVector<QVariant>*& calc, TDataSetState state, const TRecordValues* newData,
                      TRecordId newId, QVector<QVariant>* newCalc)
        : FStates(states), FData(data), FId(id), FCalc(calc), FSavedData(data), FSavedId(id), FSavedCalc(calc)
    {
        FStates.push_back(state);
        FData = newData;
        FId = newId;
        FCalc = newCalc;
    }
    ~TDataSetTempState()
    {
        FStates.pop_back();
        FData = FSavedData;
        FId = FSavedId;
        FCalc = FSavedCalc;
    }
    std::vector<TDataSetState>& FStates;
    const TRecordValues*& FData;
    TRecordId& FId;
    QVector<QVariant>*& FCalc;
    const TRecordValues* FSavedData;
    TRecordId FSavedId;
    QVector<QVariant>* FSavedCalc;
};
