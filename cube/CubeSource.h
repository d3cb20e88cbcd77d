#pragma once
// The cube source: which data-set fields are dimensions, dates (with their splits) and facts,
// and the column cache that holds every record once the source is active. One source can serve
// several engines; switching it off makes them inactive.
#include "cube/CubeCache.h"
#include "framework/core/Component.h"
#include "framework/db/FieldDefs.h"

#include <QHash>
#include <QPointer>
#include <vector>

class TCubeEngine;
class TCubeSource;
class TDataSet;

enum TCubeFieldType { cftDimension, cftDate, cftCase };

// One field of the source.
class TCubeSourceField {
public:
    const QString& FieldName() const { return FFieldName; }
    // While the label still follows the name (equal after trimming), it follows the new name too.
    void SetFieldName(const QString& v);
    TCubeFieldType FieldType() const { return FFieldType; }
    void SetFieldType(TCubeFieldType v) { FFieldType = v; }
    const QString& DisplayLabel() const { return FFieldLabel; }
    void SetDisplayLabel(const QString& v) { FFieldLabel = v; }
    const TDateSplit& DateSplit() const { return FDateSplit; }
    void SetDateSplit(const TDateSplit& v) { FDateSplit = v; }
    // The cache's dimension column of the same name after loading; not owned.
    TCubeCacheStrCol* CasheCol() const { return FCasheCol; }
    void SetCasheCol(TCubeCacheStrCol* v) { FCasheCol = v; }

private:
    QString FFieldName;
    TCubeFieldType FFieldType = cftDimension;
    QString FFieldLabel;
    TDateSplit FDateSplit;
    TCubeCacheStrCol* FCasheCol = nullptr;
};

class TCubeSourceFields : public TCubeCollection<TCubeSourceField> {
public:
    // A new field with name (the label follows it), type and, when given, its own label.
    TCubeSourceField* AddField(const QString& name, TCubeFieldType type, const QString& label = QString());
    // The first field whose label equals name exactly; -1 when none.
    int FieldIndexByLabel(const QString& name) const;
};

// An engine's link to its source.
class TCubeSourceDataLink {
public:
    explicit TCubeSourceDataLink(TCubeEngine* AOwner = nullptr) : FOwner(AOwner) {}
    virtual ~TCubeSourceDataLink();
    TCubeSourceDataLink(const TCubeSourceDataLink&) = delete;
    TCubeSourceDataLink& operator=(const TCubeSourceDataLink&) = delete;

    TCubeSource* CubeSource() const { return FCubeSource; }
    // Leaves the old source and joins the new one.
    void SetCubeSource(TCubeSource* v);
    TCubeEngine* Owner() const { return FOwner; }
    virtual void BeginCaching() {}
    virtual void EndCaching() {}
    virtual void Refresh() {}
    // Switches the engine off: the cache its cells and headers point into is about to change or
    // go. The engine's own link does it.
    virtual void Deactivate() = 0;

private:
    friend class TCubeSource;
    TCubeSource* FCubeSource = nullptr;
    TCubeEngine* FOwner;
};

class TCubeSource : public TComponent {
    Q_OBJECT
public:
    explicit TCubeSource(QObject* AOwner = nullptr);
    ~TCubeSource() override;

    TCubeCacheBase* Cache() const { return FCache.get(); }
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* v) { FDataSet = v; }
    TCubeSourceFields& Fields() { return FFields; }
    const TCubeSourceFields& Fields() const { return FFields; }
    bool Active() const { return FActive; }
    // Off: the engines go inactive and the cache is cleared. On: the cache is (re)loaded; a
    // failed load leaves the source inactive and passes the failure on.
    void SetActive(bool v);
    bool Reloaded() const { return FReloaded; }
    // The cache described as a table: a text field per dimension column, a float per fact, each
    // named by the column's caption.
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }

    // The component is being read: Active only stores its value until Loaded.
    void BeginLoading() { FLoading = true; }
    void Loaded();

    void LoadCache();
    void ClearCache();
    // The caption of the cache's dimension column of that name, else of its fact column, else empty.
    QString GetLabelByFieldName(const QString& FieldName) const;

    void AddEngine(TCubeSourceDataLink* Link);
    void RemoveEngine(TCubeSourceDataLink* Link);
    int EngineCount() const { return int(FEngineList.size()); }

    // Progress of a load (Sender, current, maximum, message), and the window whose long
    // operation it joins (nullptr: the application's).
    TCubeProgressEvent OnProgress;
    QObject* ProgressWindow = nullptr;

private:
    // Switches every engine of the source off, each through its link.
    void DeactivateEngines();

    std::unique_ptr<TCubeCacheBase> FCache;
    QPointer<TDataSet> FDataSet;
    bool FActive = false;
    bool FLoading = false;
    TCubeSourceFields FFields;
    bool FReloaded = false;
    std::vector<TCubeSourceDataLink*> FEngineList;
    TFieldDefs FFieldDefs;
    // The widths the user gave dimension sections, by dimension name: a cache loaded again (a
    // refresh, a reload of the window) gives them back to its columns.
    QHash<QString, int> FUserWidths;
};
