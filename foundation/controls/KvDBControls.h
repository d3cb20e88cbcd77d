#pragma once
// Data-aware controls bound to one field of a data set: a multi-line memo, a check box that
// writes two configured texts, a list with free typing and a look-up list over the field's
// reference set. Each writes its value into the field (edit mode first) and reports changes.
#include "framework/core/Events.h"
#include "foundation/controls/KvDBFieldControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

class TKvDBMemo : public QPlainTextEdit, public TKvDBFieldControl {
    Q_OBJECT
public:
    explicit TKvDBMemo(QWidget* AParent = nullptr);
    void SetReadOnly(bool AValue);
    void LoadValue() override;
    TNotifyEvent OnChange;

protected:
    void focusOutEvent(QFocusEvent* AEvent) override;
};

class TKvDBCheckBox : public QCheckBox, public TKvDBFieldControl {
    Q_OBJECT
public:
    explicit TKvDBCheckBox(QWidget* AParent = nullptr);
    // The texts written for a ticked and a cleared box (a Boolean field takes true and false).
    QString ValueChecked = QStringLiteral("Да");
    QString ValueUnchecked = QStringLiteral("Нет");
    void LoadValue() override;
    TNotifyEvent OnClick;

private:
    void WriteValue();
};

class TKvDBComboBox : public QComboBox, public TKvDBFieldControl {
    Q_OBJECT
public:
    explicit TKvDBComboBox(QWidget* AParent = nullptr);
    void SetReadOnly(bool AValue);
    bool IsReadOnly() const { return FReadOnly; }
    void LoadValue() override;
    TNotifyEvent OnChange;

protected:
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    bool FReadOnly = false;
};

// The list of a look-up field: the result texts of its reference set; choosing one writes the
// reference key into the field's key fields.
class TKvDBLookupComboBox : public QComboBox, public TKvDBFieldControl {
    Q_OBJECT
public:
    explicit TKvDBLookupComboBox(QWidget* AParent = nullptr);
    // Fills the items from the reference set (keys kept as item data).
    void FillItems();
    // Takes the item at AIndex: its key goes into the key fields.
    void TakeItem(int AIndex);
    void LoadValue() override;
    void showPopup() override;
    TNotifyEvent OnClick;

protected:
    // The arrow keys, a letter or the wheel choose in the closed list as well: the entries, each
    // with its key, are read from the reference set first.
    void keyPressEvent(QKeyEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
};
