#pragma once
// The data-link plumbing the data-aware controls share: the data source and field a control is
// bound to, the value loaded again when the link's record or active state changes, and the
// typed value written into the field.
#include "framework/db/DataSource.h"

#include <QString>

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
    // AControl is the widget that derives from this too.
    explicit TKvDBFieldControl(QObject* AControl)
    {
        FDataLink.SetControl(AControl);
        FDataLink.OnDataChange = [this]() { LoadValue(); };
        FDataLink.OnActiveChange = [this]() { LoadValue(); };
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
