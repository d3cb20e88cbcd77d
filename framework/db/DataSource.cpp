#include "framework/db/DataSource.h"
#include "framework/core/Application.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/db/DataSet_p.h"
#include "framework/db/DatabaseError.h"

#include <QLoggingCategory>


namespace {
TDataLinkErrorHandler& ErrorHandler()
{
    static TDataLinkErrorHandler handler;
    return handler;
}
} // namespace

void SetDataLinkErrorHandler(TDataLinkErrorHandler handler) { ErrorHandler() = std::move(handler); }

void HandleDataLinkError(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    if (ErrorHandler())
        ErrorHandler()(e);
    else
        Application()->HandleException(e);
}

namespace {
TDataLinkErrorHandler& ReadErrorHandler()
{
    static TDataLinkErrorHandler handler;
    return handler;
}
} // namespace

void SetDataReadErrorHandler(TDataLinkErrorHandler handler) { ReadErrorHandler() = std::move(handler); }

void HandleDataReadError(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    if (ReadErrorHandler())
        ReadErrorHandler()(e);
    else
        HandleDataLinkError(e);
}

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(QObject* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    OnDataChange = nullptr;
    OnStateChange = nullptr;
    OnUpdateData = nullptr;
    SetDataSet(nullptr);
    const auto links = FLinks;
    for (TDataLink* l : links)
        l->FDataSource = nullptr;
    FLinks.clear();
    // Links left in a rebuild end it: the source is gone.
    if (FUpdateCount > 0)
        for (TDataLink* l : links)
            l->SourceUpdateEnded();
}

void TDataSource::BeginUpdate()
{
    if (FUpdateCount++ > 0)
        return;
    const QList<TDataLink*> links = FLinks;
    for (TDataLink* l : links)
        if (FLinks.contains(l))
            l->SourceUpdateBegun();
}

void TDataSource::EndUpdate()
{
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    const QList<TDataLink*> links = FLinks;
    for (TDataLink* l : links) {
        if (!FLinks.contains(l))
            continue;
        try {
            l->SourceUpdateEnded();
        } catch (const std::exception& e) {
            HandleDataLinkError(e);
        }
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (FDataSet == dataSet)
        return;
    if (dataSet) {
        // A detail set whose master source is this one must not become its data set's master.
        for (TDataSource* s = dataSet->MasterSource(); s; s = s->DataSet() ? s->DataSet()->MasterSource() : nullptr)
            if (s == this)
                throw EDatabaseError(msg::CircularDataLink);
    }
    if (FDataSet)
        TDataSetPrivate::get(FDataSet)->FDataSources.removeAll(QPointer<TDataSource>(this));
    // One open set giving way to another leaves the state as it was: the links see the old set go
    // before the new one comes, so that a grid or an edit takes the new set's fields and rows.
    if (FDataSet && dataSet) {
        FDataSet = nullptr;
        NotifyLinks(deUpdateState, 0);
    }
    FDataSet = dataSet;
    if (dataSet)
        TDataSetPrivate::get(dataSet)->FDataSources.append(this);
    NotifyLinks(deUpdateState, 0);
}

void TDataSource::SetEnabled(bool v)
{
    if (FEnabled == v)
        return;
    FEnabled = v;
    NotifyLinks(deUpdateState, 0);
}

void TDataSource::Edit()
{
    if (FAutoEdit && FDataSet && FDataSet->State() == dsBrowse)
        FDataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) const
{
    for (const TDataSource* s = this; s && s->FDataSet;) {
        if (s->FDataSet == dataSet)
            return true;
        s = s->FDataSet->MasterSource();
    }
    return false;
}

void TDataSource::AddLink(TDataLink* link)
{
    if (FLinks.contains(link))
        return;
    // Detail links are told first.
    if (link->IsDetailLink())
        FLinks.prepend(link);
    else
        FLinks.append(link);
}

void TDataSource::RemoveLink(TDataLink* link) { FLinks.removeAll(link); }

void TDataSource::NotifyState()
{
    const TDataSetState s = FDataSet ? FDataSet->State() : dsInactive;
    if (s == FState)
        return;
    FState = s;
    if (OnStateChange) {
        try {
            OnStateChange(this);
        } catch (const std::exception& e) {
            HandleDataLinkError(e);
        }
    }
}

void TDataSource::NotifyLinks(TDataEvent event, qintptr info)
{
    if (event == deUpdateState)
        NotifyState();
    const bool active = FEnabled && FDataSet && FDataSet->Active();
    if (!FEnabled && event != deUpdateState)
        return;
    const QList<TDataLink*> links = FLinks;
    for (TDataLink* l : links) {
        if (!FLinks.contains(l))
            continue;
        if (event == deUpdateRecord) {
            l->DataEvent(event, info); // a bad editor text stops the Post
            continue;
        }
        try {
            l->DataEvent(event, info);
        } catch (const std::exception& e) {
            HandleDataLinkError(e);
        }
    }
    if (!active)
        return;
    try {
        switch (event) {
        case deFieldChange:
            if (OnDataChange)
                OnDataChange(this, reinterpret_cast<TField*>(info));
            break;
        case deRecordChange:
        case deDataSetChange:
        case deDataSetScroll:
        case deLayoutChange:
            if (OnDataChange)
                OnDataChange(this, nullptr);
            break;
        case deUpdateState:
            if (OnDataChange && FDataSet->State() == dsBrowse)
                OnDataChange(this, nullptr);
            break;
        case deUpdateRecord:
            if (OnUpdateData)
                OnUpdateData(this);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        if (event == deUpdateRecord)
            throw;
        HandleDataLinkError(e);
    }
}

// ---------------------------------------------------------------- TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (FDataSource == source)
        return;
    TDataSource* old = FDataSource;
    if (old)
        old->RemoveLink(this);
    FDataSource = source;
    if (source)
        source->AddLink(this);
    // A link leaving or joining a source in the middle of a rebuild keeps its calls balanced.
    const bool wasUpdating = old && old->Updating();
    const bool nowUpdating = source && source->Updating();
    if (wasUpdating && !nowUpdating)
        SourceUpdateEnded();
    else if (!wasUpdating && nowUpdating)
        SourceUpdateBegun();
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool v)
{
    if (FReadOnly == v)
        return;
    FReadOnly = v;
    UpdateState();
}

bool TDataLink::Edit()
{
    if (!FReadOnly && FDataSource && FActive)
        FDataSource->Edit();
    return FEditing;
}

void TDataLink::UpdateRecord()
{
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::UpdateState()
{
    TDataSet* ds = DataSet();
    const bool active = FDataSource && FDataSource->Enabled() && ds && ds->Active();
    if (active != FActive) {
        FActive = active;
        ActiveChanged();
    }
    const bool editing = active && !FReadOnly && (ds->State() == dsEdit || ds->State() == dsInsert);
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent event, qintptr info)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating)
            RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(int(info));
        break;
    case deLayoutChange:
    case deFieldListChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField*>(info));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- TFieldDataLink

void TFieldDataLink::SetFieldName(const QString& v)
{
    if (FFieldName == v)
        return;
    FFieldName = v;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    TDataSet* ds = DataSet();
    FField = Active() && ds && !FFieldName.isEmpty() ? ds->FindField(FFieldName) : nullptr;
    FModified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

bool TFieldDataLink::CanModify() const { return !ReadOnly() && FField && FField->CanModify(); }

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::FocusControl(TField* field)
{
    if (field && field == FField && OnFocusControl)
        OnFocusControl();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field)
{
    if (!field || field == FField) {
        FModified = false;
        if (OnDataChange)
            OnDataChange();
    }
}

void TFieldDataLink::UpdateData()
{
    if (FModified) {
        if (FField && OnUpdateData)
            OnUpdateData();
        FModified = false;
    }
}

// ---------------------------------------------------------------- TMasterDataLink

void TMasterDataLink::ActiveChanged()
{
    if (FDetail)
        TDataSetPrivate::get(FDetail)->MasterChangedInternal();
}

void TMasterDataLink::CheckBrowseMode()
{
    if (FDetail && FDetail->Active())
        FDetail->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* field)
{
    if (!FDetail || !FDetail->Active())
        return;
    if (field) {
        bool isKey = false;
        for (const QString& n : FDetail->MasterFields().split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (n.trimmed().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
                isKey = true;
        if (!isKey)
            return;
    }
    TDataSetPrivate::get(FDetail)->MasterChangedInternal();
}

void TMasterDataLink::DataSetScrolled(int)
{
    if (FDetail)
        TDataSetPrivate::get(FDetail)->MasterChangedInternal();
}
