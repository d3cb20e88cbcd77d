#pragma once
// The data-aware edit with a button: a field of a data set typed in or picked with a calendar, a
// file dialog or the calculator, with a reset button and a fast-choose drop list of names.
#include "foundation/KvConst.h"
#include "foundation/controls/KvControlTypes.h"
#include "foundation/controls/KvDBFieldControl.h"
#include "foundation/controls/KvLookupSource.h"
#include "framework/db/DataSource.h"
#include "framework/text/StringList.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>

#include <memory>

class QToolButton;
class TfrmCalculator;

// The fast-choose list: asks to be filled before it drops down.
class TKvDropList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;
    void showPopup() override;
};

// A line edit bound to one field.
class TKvDBEdit : public QLineEdit, public TKvDBFieldControl {
    Q_OBJECT
public:
    explicit TKvDBEdit(QWidget* AParent = nullptr);

    TFieldDataLink& DataLink() { return FDataLink; }
    bool IsReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    void LoadValue() override;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    bool FReadOnly = false;
    bool FEditing = false; // the user is in the edit: it shows the field's text, not its display text
};

class TKvDBComboEdit : public QFrame {
    Q_OBJECT
public:
    enum TEditType { etSimple, etComplex, etDate, etFile, etCalculator, etScript };

    explicit TKvDBComboEdit(QWidget* AOwner = nullptr);
    ~TKvDBComboEdit() override;

    TKvDBEdit* DBEdit() const { return FDBEdit; }
    QToolButton* Button() const { return FButton; }
    QToolButton* ResetButton() const { return FResetButton; }
    TKvDropList* DropList() const { return FDropList; }
    TDataSource* DataSource() const { return FDBEdit->DataSource(); }
    void SetDataSource(TDataSource* AValue) { FDBEdit->SetDataSource(AValue); }
    QString DataField() const { return FDBEdit->DataField(); }
    void SetDataField(const QString& AValue);
    bool Prepared() const { return FPrepared; }
    void SetPrepared(bool AValue);
    TEditType EditType() const { return FEditType; }
    void SetEditType(TEditType AValue);
    bool ReadOnly() const { return FDBEdit->IsReadOnly(); }
    void SetReadOnly(bool AValue);
    QColor Color() const;
    void SetColor(const QColor& AValue);
    bool ShowedResetButton() const { return FShowResetButton; }
    void SetShowedResetButton(bool AValue);
    // A date edit's calendar also asks for the time.
    bool UseTime() const { return FUseTime; }
    void SetUseTime(bool AValue) { FUseTime = AValue; }
    // A key typed into a complex edit opens the fast-choose drop list of names.
    bool FastChoose() const { return FFastChoose; }
    void SetFastChoose(bool AValue) { FFastChoose = AValue; }
    TNotifyEvent OnExecute;
    TNotifyEvent OnResetValue;
    // A chooser of the edit (the date dialog, the file dialog, the calculator) wrote the field:
    // the change of the edit's text, as typing is.
    TNotifyEvent OnChange;
    TFillDropListEvent OnFillDropList;
    TStringList& DropListCodes() { return *FDropListCodes; }
    // The calculator while it is open.
    TfrmCalculator* Calculator() const { return FCalculator; }

    void ButtonClick();
    void ResetButtonClick();
    // Writes code AIndex of the drop list into the code fields of the edited record.
    bool DropListTakeItem(int AIndex);
    // Shows the drop list over the edit with AText, focused, the caret after its first character.
    void OpenDropList(const QString& AText);
    bool FillDropList();
    void CloseDropList();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    void LayoutEdit();
    void LeaveDropList();
    bool EnsureEditing();
    TKvDBEdit* FDBEdit = nullptr;
    QToolButton* FButton = nullptr;
    QToolButton* FResetButton = nullptr;
    TKvDropList* FDropList = nullptr;
    bool FPrepared = false;
    TEditType FEditType = etSimple;
    bool FShowResetButton = false;
    bool FLeaving = false;
    bool FUseTime = false;
    bool FFastChoose = false;
    std::unique_ptr<TStringList> FDropListCodes;
    QPointer<TfrmCalculator> FCalculator;
};
