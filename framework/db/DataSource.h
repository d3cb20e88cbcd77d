#pragma once
// TDataSource and the data links that bind controls, grids and detail sets to a data set.
//
// The data set sends its data events synchronously to each source, and the source to each
// link (detail links first). Link hooks never throw out of the event: an error inside one is
// routed to the handler installed with SetDataLinkErrorHandler (by default the application's
// HandleException), except
// UpdateData, whose error (an editor's bad text) stops the Post that asked for it.
#include "framework/core/Component.h"
#include "framework/core/Events.h"
#include "framework/db/DataSet.h"

#include <QObject>
#include <QPointer>
#include <functional>

class TDataLink;

using TDataChangeEvent = std::function<void(QObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool v) { FAutoEdit = v; }
    TDataSetState State() const { return FState; }
    // Puts the set into edit mode when AutoEdit allows (browse only).
    void Edit();
    bool IsLinkedTo(TDataSet* dataSet) const;
    QList<TDataLink*> DataLinks() const { return FLinks; }
    // Brackets a rebuild of the source's data (its data set closed, replaced or reopened, its
    // fields relabelled): links that present the whole data set (grids) may hold their updates
    // and take the change as one at the outermost EndUpdate. Calls nest; every link still gets
    // every data event.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    TDataChangeEvent OnDataChange; // null field: scroll or whole-record change
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    friend class TDataSetPrivate;
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    void NotifyLinks(TDataEvent event, qintptr info);
    void NotifyState();

    QPointer<TDataSet> FDataSet;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
    QList<TDataLink*> FLinks;
    int FUpdateCount = 0;
};

// TDataSource::BeginUpdate for a scope: EndUpdate comes also when an exception leaves it.
class TDataSourceUpdate {
public:
    explicit TDataSourceUpdate(TDataSource* source) : FSource(source)
    {
        if (FSource)
            FSource->BeginUpdate();
    }
    ~TDataSourceUpdate()
    {
        if (FSource)
            FSource->EndUpdate();
    }
    TDataSourceUpdate(const TDataSourceUpdate&) = delete;
    TDataSourceUpdate& operator=(const TDataSourceUpdate&) = delete;

private:
    QPointer<TDataSource> FSource;
};

class TDataLink {
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    // Puts the set into edit mode (through the source's AutoEdit); true when editing.
    bool Edit();
    void UpdateRecord(); // calls UpdateData
    // Detail links are told first.
    virtual bool IsDetailLink() const { return false; }

protected:
    friend class TDataSource;
    // The VCL hooks.
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { Q_UNUSED(distance); DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* field) { Q_UNUSED(field); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) { Q_UNUSED(field); }
    virtual void UpdateData() {}
    // The source began or ended a rebuild (TDataSource::BeginUpdate): calls are balanced for
    // each link, also when it joins or leaves the source in the middle of one.
    virtual void SourceUpdateBegun() {}
    virtual void SourceUpdateEnded() {}

private:
    void DataEvent(TDataEvent event, qintptr info);
    void UpdateState();
    QPointer<TDataSource> FDataSource;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
};

// Binds an editor to one field.
class TFieldDataLink : public TDataLink {
public:
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& v);
    TField* Field() const { return FField; }
    bool Modified() const { return FModified; }
    void Modified(bool) {}
    void SetModified() { FModified = true; }
    void Reset(); // tells the control to reload the value (RecordChanged(Field))
    bool CanModify() const;
    QObject* Control() const { return FControl; }
    void SetControl(QObject* v) { FControl = v; }

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;
    std::function<void()> OnFocusControl;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField* field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    QString FFieldName;
    QPointer<TField> FField;
    QPointer<QObject> FControl;
    bool FModified = false;
};

// The link a detail set keeps to its master source.
class TMasterDataLink : public TDataLink {
public:
    explicit TMasterDataLink(TDataSet* detail) : FDetail(detail) {}
    bool IsDetailLink() const override { return true; }
    TDataSet* Detail() const { return FDetail; }

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void LayoutChanged() override { ActiveChanged(); }
    void RecordChanged(TField* field) override;
    void DataSetScrolled(int) override;

private:
    TDataSet* FDetail;
};

// Where errors raised inside link hooks go (the application's handler in programs).
using TDataLinkErrorHandler = std::function<void(const std::exception& e)>;
void SetDataLinkErrorHandler(TDataLinkErrorHandler handler);
void HandleDataLinkError(const std::exception& e);
// Where a failed read of further rows goes (a grid that read only its first rows reading more on
// a scroll or after a relayout): the handler installed with SetDataReadErrorHandler, else the link
// handler above.
void SetDataReadErrorHandler(TDataLinkErrorHandler handler);
void HandleDataReadError(const std::exception& e);
