#pragma once
// Data-aware controls bound to one field of a data set: a multi-line memo, a check box that
// writes two configured texts, a list with free typing and a look-up list over the field's
// reference set. Each writes its value into the field (edit mode first) and reports changes.
#include "framework/core/Events.h"
#include "framework/db/DataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

class TKvDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TKvDBMemo(QWidget* AParent = nullptr);
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* AValue) { FDataLink.SetDataSource(AValue); LoadValue(); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& AValue) { FDataLink.SetFieldName(AValue); LoadValue(); }
    TField* Field() const { return FDataLink.Field(); }
    void SetReadOnly(bool AValue);
    void UpdateRecord();
    void LoadValue();
    TNotifyEvent OnChange;

protected:
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    TFieldDataLink FDataLink;
    bool FLoading = false;
};

class TKvDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TKvDBCheckBox(QWidget* AParent = nullptr);
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* AValue) { FDataLink.SetDataSource(AValue); LoadValue(); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& AValue) { FDataLink.SetFieldName(AValue); LoadValue(); }
    TField* Field() const { return FDataLink.Field(); }
    // The texts written for a ticked and a cleared box (a Boolean field takes true and false).
    QString ValueChecked = QStringLiteral("Да");
    QString ValueUnchecked = QStringLiteral("Нет");
    void LoadValue();
    TNotifyEvent OnClick;

private:
    void WriteValue();
    TFieldDataLink FDataLink;
    bool FLoading = false;
};

class TKvDBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TKvDBComboBox(QWidget* AParent = nullptr);
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* AValue) { FDataLink.SetDataSource(AValue); LoadValue(); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& AValue) { FDataLink.SetFieldName(AValue); LoadValue(); }
    TField* Field() const { return FDataLink.Field(); }
    void SetReadOnly(bool AValue);
    bool IsReadOnly() const { return FReadOnly; }
    void UpdateRecord();
    void LoadValue();
    TNotifyEvent OnChange;

protected:
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    TFieldDataLink FDataLink;
    bool FLoading = false;
    bool FReadOnly = false;
};

// The list of a look-up field: the result texts of its reference set; choosing one writes the
// reference key into the field's key fields.
class TKvDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TKvDBLookupComboBox(QWidget* AParent = nullptr);
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* AValue) { FDataLink.SetDataSource(AValue); LoadValue(); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& AValue) { FDataLink.SetFieldName(AValue); LoadValue(); }
    TField* Field() const { return FDataLink.Field(); }
    // Fills the items from the reference set (keys kept as item data).
    void FillItems();
    // Takes the item at AIndex: its key goes into the key fields.
    void TakeItem(int AIndex);
    void LoadValue();
    void showPopup() override;
    TNotifyEvent OnClick;

private:
    TFieldDataLink FDataLink;
    bool FLoading = false;
};
