#pragma once
// The data-link plumbing the data-aware controls share: the data source and field a control is
// bound to, the value loaded again when the link's record or active state changes, and the
// typed value written into the field.
#include "foundation/controls/KvControlTypes.h"
#include "framework/core/Application.h"
#include "framework/db/DataSource.h"

#include <QFocusEvent>
#include <QString>
#include <QWidget>

class TField;

class TKvDBFieldControl {
public:
    TKvDBFieldControl(const TKvDBFieldControl&) = delete;
    TKvDBFieldControl& operator=(const TKvDBFieldControl&) = delete;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* AValue) { FDataLink.SetDataSource(AValue); LoadValue(); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& AValue) { FDataLink.SetFieldName(AValue); LoadValue(); }
    TField* Field() const { return FDataLink.Field(); }
    // Shows the field's value (empty without a field or an open set).
    virtual void LoadValue() = 0;
    // Writes a typed value into the field when the control has one.
    void UpdateRecord()
    {
        if (FDataLink.Modified())
            FDataLink.UpdateRecord();
    }

protected:
    // Leaving the control for another control of its window writes the typed value. A window
    // or popup that takes the focus over it (the message that refuses the value among them)
    // does not: the value stays typed until the user leaves the control or takes the window.
    // A refusal is shown as AControl's.
    void UpdateRecordOnExit(const QFocusEvent* AEvent, QObject* AControl)
    {
        if (AEvent->reason() != Qt::ActiveWindowFocusReason && AEvent->reason() != Qt::PopupFocusReason)
            KvGuard([this] { UpdateRecord(); }, AControl);
    }

    // AControl is the widget that derives from this too.
    explicit TKvDBFieldControl(QObject* AControl)
    {
        FDataLink.SetControl(AControl);
        FDataLink.OnDataChange = [this]() { LoadValue(); };
        FDataLink.OnActiveChange = [this]() { LoadValue(); };
        // A data set that names the field to the user (a required one left empty) brings the
        // user to its control, on whatever page of the window it stands.
        FDataLink.OnFocusControl = [AControl]() { KvFocusControl(qobject_cast<QWidget*>(AControl)); };
    }
    virtual ~TKvDBFieldControl() = default;

    // A value typed into the control: false when it is the control loading its own value, or when
    // the field takes no change (no field, AReadOnly, no edit mode), which shows the field's value
    // again; otherwise the link is marked modified.
    bool AcceptTyping(bool AReadOnly)
    {
        if (FLoading)
            return false;
        if (!FDataLink.Field() || AReadOnly || !FDataLink.Edit()) {
            LoadValue();
            return false;
        }
        FDataLink.SetModified();
        return true;
    }
    TFieldDataLink FDataLink;
    bool FLoading = false;
};
