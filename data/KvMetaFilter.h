#pragma once
// TKvMetaFilter: the user filter of a data window. One labelled cell per visible field of the
// source's main data set; the values entered stay in a one-record client data set and become a
// filter: a filter text for TABLE sources, a condition between the user-filter tags of the
// query's SQL for QUERY and QUERYTABLE sources.
//
// The filter reaches its source through IKvMetaFilterSource, which the meta source implements.
#include "data/KvBoundValue.h"
#include "foundation/KvConst.h"
#include "framework/core/Component.h"
#include "framework/core/Graphics.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"

#include <QFrame>
#include <QPointer>
#include <QVariant>

#include <QDialog>
class QLabel;
class QScrollArea;
class TDataSet;
class TField;
class TKvComPanel;
class TKvDBComboEdit;

// Field tags of the filter data set.
enum : int {
    KvFilterTagData = 100,
    KvFilterTagCalculated = 200,
    KvFilterTagLookup = 300,
    KvFilterTagNotFilterable = 400,
    KvFilterTagComputedColumn = 500
};

const QString KvUserFilterBegin = QStringLiteral("/* INSERT USERFILTER BEGIN */");
const QString KvUserFilterEnd = QStringLiteral("/* INSERT USERFILTER END */");
// The user filter's parameters in a query: this prefix and the number of the field.
const QString KvUserFilterParam = QStringLiteral("KV_USERFILTER_");

// A reference table's relation to the main data set.
struct TKvFilterRelation {
    QString FromField;        // code field of the main data set
    QString ToField;          // code field of the reference data set
    bool FromMainTable = true; // the relation starts at the main table
};

// What the user filter needs of its meta source.
class IKvMetaFilterSource {
public:
    virtual ~IKvMetaFilterSource() = default;
    // "TABLE", "QUERY" or "QUERYTABLE".
    virtual QString FilterDataType() const = 0;
    virtual TDataSet* FilterMainDataSet() const = 0;
    // The data set records are edited in (may be the main one); null when none.
    virtual TDataSet* FilterEditDataSet() const = 0;
    // The meta field with that solid name: its name as written ("ALIAS.FIELD" for a field of a
    // reference table) and its switch text; false when there is none.
    virtual bool FilterMetaField(const QString& ASolidName, QString& AMetaName, QString& ASwitches) const = 0;
    // TABLE sources: the source's user filter.
    virtual void SetFilterUserFilter(const QString& AFilter) = 0;
    // The main data set's live SQL; false for technologies without one.
    virtual bool GetFilterSQL(QString& AText) const = 0;
    // The new text and the values of its user-filter parameters, which the query keeps taking
    // each time it is opened again.
    virtual void SetFilterSQL(const QString& AText, const TKvBoundValues& AValues) = 0;
    // The relation of a reference table; raises "Не найдена связь для таблицы: " without one.
    virtual TKvFilterRelation FilterRelation(const QString& AAlias) const = 0;
    // The choice list of a reference table: true with the chosen code and field value.
    virtual bool ChooseFilterReference(const QString& ASolidName, const QVariant& ACurrentCode, QVariant& ACode,
                                       QVariant& AValue) = 0;
};

class TKvFilterCell : public QFrame {
    Q_OBJECT
public:
    explicit TKvFilterCell(QWidget* AParent = nullptr);
    QString Caption() const;
    void SetCaption(const QString& AValue);
    QLabel* Label() const { return FLabel; }
    TKvDBComboEdit* ComboEdit() const { return FComboEdit; }

private:
    QLabel* FLabel = nullptr;
    TKvDBComboEdit* FComboEdit = nullptr;
};

class TKvMetaFilter : public TComponent {
    Q_OBJECT
public:
    explicit TKvMetaFilter(QObject* AOwner = nullptr);
    ~TKvMetaFilter() override;

    IKvMetaFilterSource* MetaSource() const { return FMetaSource; }
    void SetMetaSource(IKvMetaFilterSource* AValue) { FMetaSource = AValue; }
    bool Filtered() const { return FFiltered; }
    TClientDataSet* FilterDataSet() { return &FFilterDataSet; }
    TDataSource* FilterDataSource() { return &FFilterDataSource; }
    TCallWindowEvent OnCallModal;
    TFont& EditFont() { return FEditFont; }

    void Prepare();
    bool SetFilter();
    bool SetFilterByField(TField* AField);
    void UnsetFilter();
    // The condition of the entered values. A TABLE source's is a filter text with the values as
    // literals; a query's compares each expression with a parameter, whose typed value goes to
    // AValues (when given).
    QString FormFilter(TKvBoundValues* AValues = nullptr) const;
    bool InsertFilterIntoSQL();
    bool DeleteFilterFromSQL();
    bool CheckField(TField* AField) const;
    // The title colour of a column: the filtered colour when the filter holds a value for it (an
    // empty text is none).
    TColor ColumnTitleColor(const QString& AFieldName, TColor ACommonColor, TColor AFilteredColor) const;

    // The window of the last SetFilter (kept until the next one or the filter's end).
    QDialog* Form() const { return FForm; }
    int CellCount() const { return FCells.size(); }
    TKvFilterCell* GetCells(int AIndex) const { return FCells.value(AIndex); }

    void ClearFieldValues();
    void ChangeRelated(TKvFilterCell* ACell);
    void ChangeRelatedByWindow(TKvFilterCell* ACell);

private:
    void PrepareSource();
    void MakeWindow();
    void AddCell(TField* AField);
    void CellsClear();
    bool IsQuery() const;
    QString FieldExpression(const QString& AName, const QString& ASQL) const;
    void PostFilterRecord();

    IKvMetaFilterSource* FMetaSource = nullptr;
    TClientDataSet FFilterDataSet;
    TDataSource FFilterDataSource;
    QPointer<QDialog> FForm;
    TKvComPanel* FComPanel = nullptr;
    QList<TKvFilterCell*> FCells;
    QScrollArea* FScrollBox = nullptr;
    bool FFiltered = false;
    QString FOriginalFilter;
    bool FOriginalFiltered = false;
    TFont FEditFont;
};
