#include "foundation/controls/KvDBControls.h"

#include "framework/core/Application.h"
#include "framework/db/ComparedValue.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

// ---- Memo ----

TKvDBMemo::TKvDBMemo(QWidget* AParent) : QPlainTextEdit(AParent), TKvDBFieldControl(this)
{
    FDataLink.OnUpdateData = [this]() {
        if (TField* f = FDataLink.Field())
            f->SetAsString(toPlainText());
    };
    KvConnect(this, &QPlainTextEdit::textChanged, this, [this]() {
        if (AcceptTyping(isReadOnly()) && OnChange)
            OnChange(this);
    });
}

void TKvDBMemo::SetReadOnly(bool AValue)
{
    FDataLink.SetReadOnly(AValue);
    setReadOnly(AValue);
}

void TKvDBMemo::LoadValue()
{
    FLoading = true;
    TField* f = FDataLink.Field();
    const QString text = f && FDataLink.Active() ? f->AsString() : QString();
    if (text != toPlainText())
        setPlainText(text);
    FLoading = false;
}

void TKvDBMemo::focusOutEvent(QFocusEvent* AEvent)
{
    UpdateRecordOnExit(AEvent, this);
    QPlainTextEdit::focusOutEvent(AEvent);
}

// ---- Check box ----

TKvDBCheckBox::TKvDBCheckBox(QWidget* AParent) : QCheckBox(AParent), TKvDBFieldControl(this)
{
    KvConnect(this, &QCheckBox::clicked, this, [this](bool) {
        if (FLoading)
            return;
        WriteValue();
        if (OnClick)
            OnClick(this);
    });
}

void TKvDBCheckBox::LoadValue()
{
    FLoading = true;
    TField* f = FDataLink.Field();
    bool on = false;
    if (f && FDataLink.Active() && !f->IsNull())
        on = f->DataType() == ftBoolean ? f->AsBoolean()
                                        : f->AsString().compare(ValueChecked, Qt::CaseInsensitive) == 0;
    setChecked(on);
    FLoading = false;
}

void TKvDBCheckBox::WriteValue()
{
    TField* f = FDataLink.Field();
    if (!f || !FDataLink.Edit()) {
        LoadValue();
        return;
    }
    if (f->DataType() == ftBoolean)
        f->SetAsBoolean(isChecked());
    else
        f->SetAsString(isChecked() ? ValueChecked : ValueUnchecked);
}

// ---- List with free typing ----

TKvDBComboBox::TKvDBComboBox(QWidget* AParent) : QComboBox(AParent), TKvDBFieldControl(this)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    FDataLink.OnUpdateData = [this]() {
        if (TField* f = FDataLink.Field())
            f->SetText(currentText());
    };
    KvConnect(this, &QComboBox::editTextChanged, this, [this](const QString&) {
        if (AcceptTyping(FReadOnly) && OnChange)
            OnChange(this);
    });
    KvConnect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { UpdateRecord(); });
}

void TKvDBComboBox::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    FDataLink.SetReadOnly(AValue);
    if (lineEdit())
        lineEdit()->setReadOnly(AValue);
}

void TKvDBComboBox::LoadValue()
{
    FLoading = true;
    TField* f = FDataLink.Field();
    QString text = f && FDataLink.Active() ? f->EditText() : QString();
    // A fixed-width text (CHAR, which the server pads with blanks) is its list entry: the value
    // without the padding is what the entries are compared with and what the edit shows.
    if (f && f->DataType() == ftFixedChar)
        text = ComparedValue(text, ftFixedChar).toString();
    const int entry = text.isEmpty() ? -1 : findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (currentIndex() != entry || currentText() != text) {
        setCurrentIndex(entry);
        setEditText(text);
        // A loaded value shows from its start (the edit would show its end, cutting the start off
        // when the value is wider than the box); the caret of someone typing stays where it is.
        if (lineEdit() && !lineEdit()->hasFocus())
            lineEdit()->setCursorPosition(0);
    }
    FLoading = false;
}

void TKvDBComboBox::focusOutEvent(QFocusEvent* AEvent)
{
    UpdateRecordOnExit(AEvent, this);
    QComboBox::focusOutEvent(AEvent);
}

// ---- Look-up list ----

TKvDBLookupComboBox::TKvDBLookupComboBox(QWidget* AParent) : QComboBox(AParent), TKvDBFieldControl(this)
{
    setEditable(false);
    KvConnect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int AIndex) {
        if (FLoading)
            return;
        TakeItem(AIndex);
        if (OnClick)
            OnClick(this);
    });
}

void TKvDBLookupComboBox::FillItems()
{
    TField* f = FDataLink.Field();
    TDataSet* ref = f ? f->LookupDataSet() : nullptr;
    FLoading = true;
    clear();
    if (ref && ref->Active()) {
        TField* result = ref->FindField(f->LookupResultField());
        const QStringList keys = f->LookupKeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        ref->DisableControls();
        const TBookmark mark = ref->Bookmark();
        ref->First();
        while (!ref->Eof()) {
            QVariantList key;
            for (const QString& k : keys)
                key << ref->FieldByName(k.trimmed())->Value();
            addItem(result ? result->AsString() : QString(), key);
            ref->Next();
        }
        if (!mark.isEmpty() && ref->BookmarkValid(mark))
            ref->GotoBookmark(mark);
        ref->EnableControls();
    }
    FLoading = false;
    LoadValue();
}

void TKvDBLookupComboBox::TakeItem(int AIndex)
{
    TField* f = FDataLink.Field();
    TDataSet* ds = FDataLink.DataSet();
    if (!f || !ds || AIndex < 0 || AIndex >= count() || !FDataLink.Edit())
        return;
    const QVariantList key = itemData(AIndex).toList();
    const QStringList own = f->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < own.size() && i < key.size(); ++i)
        ds->FieldByName(own.at(i).trimmed())->SetValue(key.at(i));
}

void TKvDBLookupComboBox::LoadValue()
{
    FLoading = true;
    TField* f = FDataLink.Field();
    const QString text = f && FDataLink.Active() ? f->EditText() : QString();
    int index = findText(text);
    if (index < 0 && !text.isEmpty()) {
        addItem(text);
        index = count() - 1;
    }
    setCurrentIndex(index);
    FLoading = false;
}

void TKvDBLookupComboBox::showPopup()
{
    KvGuard([this] { FillItems(); }, this);
    QComboBox::showPopup();
}

void TKvDBLookupComboBox::keyPressEvent(QKeyEvent* AEvent)
{
    if (!view()->isVisible())
        KvGuard([this] { FillItems(); }, this);
    QComboBox::keyPressEvent(AEvent);
}

void TKvDBLookupComboBox::wheelEvent(QWheelEvent* AEvent)
{
    if (!view()->isVisible())
        KvGuard([this] { FillItems(); }, this);
    QComboBox::wheelEvent(AEvent);
}
