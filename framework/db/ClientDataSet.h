#pragma once
// TClientDataSet: the in-memory data set with a change log, clones, indexes and XML files.
#include "framework/db/DataSet.h"

#include <QFlags>

enum TIndexOption { ixPrimary = 0x01, ixUnique = 0x02, ixDescending = 0x04, ixCaseInsensitive = 0x08 };
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

struct TIndexDef {
    QString Name;
    QString Fields;        // "A;B"
    TIndexOptions Options;
    QString DescFields;    // fields sorted descending (all of them with ixDescending)
    QString CaseInsFields; // fields compared without case (all of them with ixCaseInsensitive)
};

class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject* owner = nullptr);
    ~TClientDataSet() override;

    // An empty set with the shape of FieldDefs ("Не заданы поля набора данных" without defs).
    void CreateDataSet();
    void EmptyDataSet();
    // Shares the records of source (which must be open): own cursor, filter, index and range;
    // changes show in every cursor. reset: no filter, index or range; keepSettings: keep this
    // set's own; neither: copy the source's.
    void CloneCursor(TClientDataSet* source, bool reset, bool keepSettings = false);

    // Indexes.
    void AddIndex(const QString& name, const QString& fields, TIndexOptions options = {},
                  const QString& descFields = {}, const QString& caseInsFields = {});
    void DeleteIndex(const QString& name);
    const QList<TIndexDef>& IndexDefs() const { return FIndexDefs; }
    const QString& IndexName() const { return FIndexName; }
    void SetIndexName(const QString& name);        // clears IndexFieldNames
    void SetIndexFieldNames(const QString& names); // clears IndexName

    // Change log.
    bool LogChanges() const { return FLogChanges; }
    void SetLogChanges(bool v);
    int ChangeCount() const;
    bool UndoLastChange(bool followChange = false);
    void CancelUpdates();
    void MergeChangeLog();
    // The records deleted since the last merge, as value lists (for writers of the changes).
    QList<TRecordValues> DeletedRecords() const;

    // Files: UTF-8 XML <DATAPACKET Version="2.0">, the change log merged. Saving goes through a
    // temporary file; a failed write raises and leaves the old file intact.
    void SaveToFile(const QString& fileName) const;
    void LoadFromFile(const QString& fileName);
    QString XMLData() const;
    void SetXMLData(const QString& xml);

    // Memory held by the records (the shared store) and this cursor's view.
    size_t DataSize() const;

protected:
    void InternalOpen() override;
    void InternalPost(const TRecordValues& oldRec, TRecordValues& newRec, bool inserted) override;
    std::vector<TIndexKey> InternalIndexKeys() const override;

private:
    void CheckUnique(const TIndexDef& index, const TRecordValues& rec, TRecordId self) const;
    void LoadPacket(const QString& xml, const QString& source);
    const TIndexDef* FindIndex(const QString& name) const;

    QList<TIndexDef> FIndexDefs;
    QString FIndexName;
    bool FLogChanges = true;
    bool FCreating = false;
};
