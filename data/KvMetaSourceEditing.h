#pragma once
// TKvMetaSourceEditing: the helpers of a meta source's record editing that the record edit
// dialog and the grid use: the edit data set of a QUERYTABLE source opened on the record, the
// new-record values, the move to an inserted record, the SMALLREF reference indexes while a record
// is edited, and the automatic numbers (NEXTNUMBER, NEXTCODE). The insert, edit, post and delete
// themselves, with the configured scripts around them, are the dialog's (data/KvDBEditDlg.h).
// It works on the source it belongs to, through the source's public face (see data/KvMetaSource.h),
// and is reached as TKvMetaSource::EditingPart().
//
// State: it reads the definition, the relations and the data sets of the source and takes the key
// fields and the key filter from its SQL part; it writes the records of the edit data set and the
// indexes of the SMALLREF reference tables while a record is edited.
#include <QString>
#include <QStringList>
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

    // The technology's defaults and the meta fields' new-record values into an inserted record.
    void InsertNewValues();
    // Opens a QUERYTABLE source's edit data set on the shown record (found by its key fields: SQL
    // parameters of a query edit set, a key filter otherwise) or, with false, for a new record;
    // the reference lists of its lookup fields open with it.
    void OpenEditDataSet(bool AOnCurrentRecord);
    // Every filter the rows shown are under (the data set's filter, the named filter and the
    // user filter of a query) as a filter of the edit data set.
    QString ShownRowsFilter(TDataSet* AEdit, TDataSet* AMain);
    QString SqlConditionAsFilter(TDataSet* AEdit, const QString& ACondition, const QStringList& AMainAliases) const;
    // The record of the position fields' values made current ("Не найдено" when there is none).
    void GoInserted(const QString& APositionFields, const QVariant& APositionValues);
    qint64 NextNumber(const QString& ANumberFieldName, const QString& ADateFieldName);
    qint64 NextCode(const QString& ACodeFieldName);
    void SetRefsAlphabetically();
    void UnSetRefsAlphabetically();

private:
    void OpenEditReferences();
    // AAction for each "SMALLREF" meta field of a related table whose data set is built.
    void ForEachSmallRef(const std::function<void(const TKvMetaField*, TKvMetaTable*, TDataSet*)>& AAction);
    // The parameters of a SQL edit data set named as the key fields take the shown record's values.
    void SetKeyParams(TDataSet* AEditDataSet, TDataSet* AMain);

    TKvMetaSource& FSource;
};
