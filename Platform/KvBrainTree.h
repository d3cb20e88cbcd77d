#pragma once
// The planning tree: the records of a planning window's data set as groups -> items -> days, each
// day leaf carrying the planned quantity and the day type of one record; plus the planning settings
// (dimension fields, quantity and day-type fields, working days per week, rounding of totals).
#include "framework/core/Component.h"
#include "framework/core/Events.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "framework/db/DataSource.h"
class TDataSet;
class TKvRTFExport;

// Progress: Sender, current position, maximum, message.
using TKvPlanProgressEvent = std::function<void(QObject* Sender, int ACurrent, int AMax, const QString& AMessage)>;

class TKvBrainTreeCell {
public:
    explicit TKvBrainTreeCell(TKvBrainTreeCell* AParent = nullptr, const QString& ACaption = QString());
    ~TKvBrainTreeCell();
    TKvBrainTreeCell(const TKvBrainTreeCell&) = delete;
    TKvBrainTreeCell& operator=(const TKvBrainTreeCell&) = delete;

    QString Caption;
    TKvBrainTreeCell* Parent = nullptr;
    QString CodeValue;
    int Width = 0;
    bool FirstLevel = false;
    bool LastLevel = false;
    double Fact = 0;
    QString DayType;

    int ChlidrenCount() const { return int(FChildren.size()); }
    TKvBrainTreeCell* Child(int AIndex) const { return FChildren.at(size_t(AIndex)).get(); }
    // The child with that caption (exact), or null.
    TKvBrainTreeCell* FindChild(const QString& ACaption) const;
    // The child with that caption, created and appended when there is none.
    TKvBrainTreeCell* AddChild(const QString& ACaption);
    void ClearChildren();

private:
    std::vector<std::unique_ptr<TKvBrainTreeCell>> FChildren;
    QHash<QString, TKvBrainTreeCell*> FIndex;
};

// One dimension: its distinct values in order of first occurrence, with their codes.
class TKvBrainRefer : public QStringList {
public:
    QString FieldName;
    QString CodeFieldName;
    QStringList Codes;

    QString CodeValue(int AIndex) const { return Codes.value(AIndex); }
    // Appends value and code unless the value is present (then the first code stays).
    void AddValue(const QString& AValue, const QString& ACode);
    // The days from AFirst to ALast (whole days, both included) formatted with AFormat, each day's
    // text its own code; empty when ALast lies before AFirst.
    void FillDays(double AFirst, double ALast, const QString& AFormat);
    void ClearValues() { clear(); Codes.clear(); }
};

// The dimension list: entry text = value field name, object = the dimension (owned).
class TKvBrainDimensions {
public:
    int Count() const { return int(FItems.size()); }
    QString Strings(int AIndex) const { return FItems.at(size_t(AIndex))->FieldName; }
    TKvBrainRefer* Refer(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TKvBrainRefer* Add(const QString& AFieldName, const QString& ACodeFieldName);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TKvBrainRefer>> FItems;
};

class TfrmBrainTreeEdit;

class TKvBrainTree : public TComponent {
    Q_OBJECT
public:
    explicit TKvBrainTree(QObject* AOwner = nullptr);
    ~TKvBrainTree() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* AValue) { FDataSource = AValue; }
    TDataSet* DataSet() const;

    TKvBrainDimensions& Dimensions() { return FDimensions; }
    const TKvBrainDimensions& Dimensions() const { return FDimensions; }
    TKvBrainTreeCell* Root() const { return FRoot.get(); }
    TKvRTFExport* RTFExport() const { return FRTFExport; }

    QString FactFiledName;
    QString DayTypeFiledName;
    int DaysPerWeek = 5;
    int SumPrecision = -1;
    TKvPlanProgressEvent OnTreeBuild;

    void AddDimension(const QString& AFieldName, const QString& ACodeFieldName);
    void ClearDimensions() { FDimensions.Clear(); }
    // Rebuilds the tree from every record of the data set. Shows "Не указан источник." without a
    // data source. A configured field the data set lacks raises the data set's error.
    void LoadData();
    void ClearTree() { FRoot.reset(); }
    void ClearBranch(TKvBrainTreeCell* ANode) { if (ANode) ANode->ClearChildren(); }

    // The settings section (keys FIELDNAME, CODEFIELDNAME, FACTFIELDNAME, DAYTYPEFIELDNAME,
    // DAYSPERWEEK, SUMPRECISION and the RTF writer's own "RTF__" keys).
    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void SaveToFile(const QString& AFileName, const QString& ASection);
    // The settings dialog; true when confirmed.
    bool EditComponent();
    TfrmBrainTreeEdit* Editor() const { return FEditor.get(); }

private:
    void AddBranch(TKvBrainTreeCell* ANode, int AIndex, TDataSet* ADataSet);
    // Deletes the settings dialog in the dialog's own unit.
    struct TEditorDelete {
        void operator()(TfrmBrainTreeEdit* AEditor) const;
    };

    QPointer<TDataSource> FDataSource;
    TKvBrainDimensions FDimensions;
    std::unique_ptr<TKvBrainTreeCell> FRoot;
    TKvRTFExport* FRTFExport = nullptr;
    std::unique_ptr<TfrmBrainTreeEdit, TEditorDelete> FEditor; // created on first use, kept for the tree's lifetime
};
