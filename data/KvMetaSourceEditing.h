#pragma once
// TKvMetaSourceEditing: the edit lifecycle of a meta source's records, the road of the record
// edit dialog and the grid. Insert or edit (the edit data set of a QUERYTABLE source opened on
// the record), the new-record values, the configured scripts around each step, post with commit
// and re-read, cancel with rollback, delete, and the automatic numbers (NEXTNUMBER, NEXTCODE).
// It works on the source it belongs to; the source's own methods of the same names hand over to it.
#include <QString>
#include <QVariant>

#include <functional>

class TDataSet;
class TKvMetaField;
class TKvMetaSource;
class TKvMetaTable;

class TKvMetaSourceEditing {
public:
    explicit TKvMetaSourceEditing(TKvMetaSource& ASource) : FSource(ASource) {}
    TKvMetaSourceEditing(const TKvMetaSourceEditing&) = delete;
    TKvMetaSourceEditing& operator=(const TKvMetaSourceEditing&) = delete;

    void BeginInsert();
    void BeginEdit();
    void PostRecord(const QString& APositionFields, const QVariant& APositionValues);
    void CancelRecord();
    void DeleteRecord();
    void InsertNewValues();
    void OpenEditDataSet(bool AOnCurrentRecord);
    void GoInserted(const QString& APositionFields, const QVariant& APositionValues);
    int NextNumber(const QString& ANumberFieldName, const QString& ADateFieldName);
    int NextCode(const QString& ACodeFieldName);
    void SetRefsAlphabetically();
    void UnSetRefsAlphabetically();
    // A record is being inserted (from BeginInsert to its post or cancel).
    bool Inserting() const { return FInserting; }

private:
    void OpenEditReferences();
    // AAction for each "SMALLREF" meta field of a related table whose data set is built.
    void ForEachSmallRef(const std::function<void(const TKvMetaField*, TKvMetaTable*, TDataSet*)>& AAction);
    // The parameters of a SQL edit data set named as the key fields take the shown record's values.
    void SetKeyParams(TDataSet* AEditDataSet, TDataSet* AMain);

    TKvMetaSource& FSource;
    bool FInserting = false;
};
