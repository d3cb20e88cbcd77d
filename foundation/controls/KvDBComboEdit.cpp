#include "foundation/controls/KvDBComboEdit.h"

#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvDateDlg.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/Exception.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QKeyEvent>
#include <QToolButton>

TKvDBEdit::TKvDBEdit(QWidget* AParent) : QLineEdit(AParent), TKvDBFieldControl(this)
{
    FDataLink.OnUpdateData = [this]() {
        if (TField* f = FDataLink.Field())
            f->SetText(text());
    };
    KvConnect(this, &QLineEdit::textEdited, this, [this](const QString&) { AcceptTyping(FReadOnly); });
}

void TKvDBEdit::LoadValue()
{
    FLoading = true;
    TField* f = FDataLink.Field();
    // The value being typed in is the field's bare text; elsewhere the edit shows it as the
    // field displays it (a number or a date by its format).
    const bool typing = FEditing && !FReadOnly;
    setText(f && FDataLink.Active() ? (typing ? f->EditText() : f->DisplayText()) : QString());
    // A loaded value shows from its start; the caret of someone typing stays where it is.
    if (!hasFocus())
        setCursorPosition(0);
    FLoading = false;
}

void TKvDBEdit::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    FDataLink.SetReadOnly(AValue);
    setReadOnly(AValue);
}

void TKvDBEdit::keyPressEvent(QKeyEvent* AEvent)
{
    // Esc in a dialog is its Cancel, as in any edit of it; elsewhere it undoes the typing.
    if (AEvent->key() == Qt::Key_Escape && FDataLink.Modified() && !qobject_cast<QDialog*>(window())) {
        FDataLink.Reset();
        LoadValue();
        return;
    }
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) && AEvent->modifiers() == Qt::NoModifier) {
        // The value goes into its field; then Enter goes on to the window, whose default button
        // (a dialog's OK) takes it as from any edit. A value the field refuses keeps it here.
        if (KvGuard([this] { UpdateRecord(); }, this))
            AEvent->ignore();
        return;
    }
    QLineEdit::keyPressEvent(AEvent);
}

void TKvDBEdit::focusInEvent(QFocusEvent* AEvent)
{
    if (!FEditing) {
        FEditing = true;
        if (!FDataLink.Modified())
            LoadValue();
    }
    QLineEdit::focusInEvent(AEvent);
}

void TKvDBEdit::focusOutEvent(QFocusEvent* AEvent)
{
    UpdateRecordOnExit(AEvent, this);
    QLineEdit::focusOutEvent(AEvent);
    // Another window or a popup over the edit leaves the user typing in it.
    if (AEvent->reason() == Qt::ActiveWindowFocusReason || AEvent->reason() == Qt::PopupFocusReason)
        return;
    FEditing = false;
    if (!FDataLink.Modified())
        LoadValue();
}

void TKvDropList::showPopup()
{
    if (BeforePopup)
        KvGuard([this] { BeforePopup(); }, this);
    QComboBox::showPopup();
}

TKvDBComboEdit::TKvDBComboEdit(QWidget* AOwner) : QFrame(AOwner), FDropListCodes(std::make_unique<TStringList>())
{
    setFrameShape(QFrame::NoFrame);
    setMinimumSize(20, 20);
    FDBEdit = new TKvDBEdit(this);
    FDBEdit->setObjectName(QStringLiteral("DBEdit"));
    // The edit keeps its frame: a value that is only chosen stands on the button face, the
    // dialog's own colour, and its box is seen by the frame alone.
    FDBEdit->installEventFilter(this);
    resize(140, FDBEdit->sizeHint().height());
    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("Button"));
    FButton->setFocusPolicy(Qt::NoFocus);
    FResetButton = new QToolButton(this);
    FResetButton->setObjectName(QStringLiteral("ResetButton"));
    FResetButton->setFocusPolicy(Qt::NoFocus);
    FResetButton->setIcon(KvPicture(QStringLiteral("CANCEL")));
    FResetButton->setVisible(false);
    FDropList = new TKvDropList(this);
    FDropList->BeforePopup = [this]() { FillDropList(); };
    FDropList->setObjectName(QStringLiteral("DropList"));
    FDropList->setEditable(true);
    FDropList->setInsertPolicy(QComboBox::NoInsert);
    FDropList->setVisible(false);
    FDropList->installEventFilter(this);
    FDropList->lineEdit()->installEventFilter(this);
    setFocusProxy(FDBEdit);
    KvConnect(FButton, &QToolButton::clicked, this, [this](bool) { ButtonClick(); });
    KvConnect(FResetButton, &QToolButton::clicked, this, [this](bool) { ResetButtonClick(); });
    // Choosing an entry writes its code and leaves the list.
    KvConnect(FDropList, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (index < 0 && FDropList->count() > 0)
            index = 0;
        if (index >= 0)
            FDropList->setCurrentIndex(index);
        DropListTakeItem(index);
        LeaveDropList();
    });
    SetEditType(etSimple);
    LayoutEdit();
}

TKvDBComboEdit::~TKvDBComboEdit() = default;

void TKvDBComboEdit::LayoutEdit()
{
    const int button = FButton->isHidden() ? 0 : 20; // a plain edit has no choose button
    const int buttons = button + (FShowResetButton ? 20 : 0);
    FDBEdit->setGeometry(0, 0, qMax(0, width() - buttons), height());
    FButton->setGeometry(width() - 20, 0, 20, height());
    FResetButton->setGeometry(width() - button - 20, 0, 20, height());
    FDropList->setGeometry(0, 0, width(), height());
}

void TKvDBComboEdit::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    LayoutEdit();
}

void TKvDBComboEdit::SetDataField(const QString& AValue)
{
    FDBEdit->SetDataField(AValue);
    LayoutEdit();
}

void TKvDBComboEdit::SetPrepared(bool AValue)
{
    FPrepared = AValue;
    LayoutEdit();
}

void TKvDBComboEdit::SetEditType(TEditType AValue)
{
    FEditType = AValue;
    FResetButton->setIcon(KvPicture(QStringLiteral("CANCEL")));
    static const char* const pictures[] = {"EDIT_NONE", "EDIT_COMPLEX", "EDIT_DATE", "EDIT_OPEN", "USER_COMPUTE",
                                           "SCRIPT"};
    FButton->setIcon(KvPicture(QString::fromLatin1(pictures[AValue])));
    if (AValue == etScript)
        return;
    SetColor(palette().color(AValue == etComplex ? QPalette::Button : QPalette::Base));
}

QColor TKvDBComboEdit::Color() const
{
    return FDBEdit->palette().color(QPalette::Base);
}

void TKvDBComboEdit::SetColor(const QColor& AValue)
{
    QPalette pal = FDBEdit->palette();
    pal.setColor(QPalette::Base, AValue);
    FDBEdit->setPalette(pal);
}

void TKvDBComboEdit::SetReadOnly(bool AValue)
{
    FDBEdit->SetReadOnly(AValue);
    FButton->setEnabled(!AValue);
}

void TKvDBComboEdit::SetShowedResetButton(bool AValue)
{
    FShowResetButton = AValue;
    FResetButton->setVisible(AValue);
    LayoutEdit();
}

bool TKvDBComboEdit::EnsureEditing()
{
    return FDBEdit->Field() && FDBEdit->DataLink().Edit();
}

void TKvDBComboEdit::ButtonClick()
{
    if (ReadOnly())
        return;
    if (OnExecute) {
        OnExecute(this);
        return;
    }
    TField* field = FDBEdit->Field();
    if (!field)
        return;
    QPointer<TKvDBComboEdit> self(this);
    switch (FEditType) {
    case etDate: {
        TKvDateDialog dialog;
        dialog.SetDate(field->IsNull() ? 0 : field->AsDateTime());
        dialog.SetUseTime(FUseTime);
        if (dialog.Execute() && self && FDBEdit->Field() && EnsureEditing()) {
            FDBEdit->Field()->SetAsDateTime(dialog.Date());
            if (OnChange)
                OnChange(this);
        }
        break;
    }
    case etFile: {
        const QString name = Dialogs().OpenFileName(QString(), QString(), QString());
        if (!name.isEmpty() && self && FDBEdit->Field() && EnsureEditing()) {
            FDBEdit->Field()->SetText(name);
            if (OnChange)
                OnChange(this);
        }
        break;
    }
    case etCalculator: {
        auto* calc = new TfrmCalculator(this);
        FCalculator = calc;
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        calc->move(origin.x() + width() - calc->width(), origin.y() + height());
        calc->OnGetResult = [self](const QString& result) {
            if (self && self->FDBEdit->Field() && self->EnsureEditing()) {
                self->FDBEdit->Field()->SetText(result);
                if (self->OnChange)
                    self->OnChange(self);
            }
        };
        calc->show();
        break;
    }
    default:
        break;
    }
}

void TKvDBComboEdit::ResetButtonClick()
{
    if (ReadOnly())
        return;
    if (OnResetValue) {
        OnResetValue(this);
        return;
    }
    if (EnsureEditing())
        FDBEdit->Field()->Clear();
}

bool TKvDBComboEdit::DropListTakeItem(int AIndex)
{
    auto* source = dynamic_cast<IKvLookupSource*>(DataSource());
    if (!source || AIndex < 0 || AIndex >= FDropListCodes->Count())
        return false;
    TDataSet* dataSet = DataSource()->DataSet();
    const QString code = FDropListCodes->Strings(AIndex);
    for (const QString& metaName : source->MetaFieldNames()) {
        const int dot = metaName.indexOf(QLatin1Char('.'));
        // A reference field names its table's alias before the dot; a field of the edited table
        // itself has no relation that could take a code.
        if (dot < 0)
            continue;
        const QString solid = metaName.left(dot) + metaName.mid(dot + 1);
        if (solid != DataField())
            continue;
        const QString table = metaName.left(dot);
        const QString codeField = source->RelationFieldFrom(table);
        if (!dataSet)
            continue;
        TField* target = dataSet->FieldByName(codeField);
        if (!EnsureEditing())
            DataSource()->Edit();
        target->SetAsString(code);
        // The edit shows the name that goes with the new code (its field is looked up by it).
        FDBEdit->LoadValue();
    }
    return true;
}

bool TKvDBComboEdit::FillDropList()
{
    if (!OnFillDropList)
        return false;
    const QString typed = FDropList->currentText();
    FDropList->clear();
    FDropListCodes->Clear();
    const bool ok = OnFillDropList(FDropList, DataField(), FDropListCodes.get());
    // The list keeps what the user typed.
    FDropList->setEditText(typed);
    return ok;
}

void TKvDBComboEdit::OpenDropList(const QString& AText)
{
    FDropList->clear();
    FDropListCodes->Clear();
    FDropList->setVisible(true);
    FDropList->raise();
    FDropList->setEditText(AText);
    FDropList->setFocus();
    FDropList->lineEdit()->setCursorPosition(qMin(1, int(AText.size())));
}

void TKvDBComboEdit::CloseDropList()
{
    FLeaving = true;
    FDropList->hidePopup();
    FDropList->setVisible(false);
    FDBEdit->setFocus();
    FLeaving = false;
}

void TKvDBComboEdit::LeaveDropList()
{
    if (FLeaving)
        return;
    const int chosen = FDropList->currentIndex();
    const bool matches = chosen >= 0 && FDropList->currentText() == FDropList->itemText(chosen);
    if (!matches) {
        FillDropList();
        DropListTakeItem(0);
    }
    CloseDropList();
}

bool TKvDBComboEdit::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FDBEdit) {
        if (AEvent->type() == QEvent::MouseButtonDblClick) {
            KvGuard([this] { ButtonClick(); }, this);
            return true;
        }
        if (AEvent->type() == QEvent::KeyPress && FFastChoose && !ReadOnly()) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && key->modifiers() == Qt::ShiftModifier && FEditType == etComplex) {
                OpenDropList(FDBEdit->text());
                return true;
            }
            const QString text = key->text();
            if (text.size() == 1 && KvIsAlpha(text.at(0)) && !(key->modifiers() & Qt::ControlModifier)) {
                OpenDropList(text);
                return true;
            }
        }
    } else if (AObject == FDropList || AObject == FDropList->lineEdit()) {
        if (AEvent->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && key->modifiers() == Qt::AltModifier) {
                KvGuard([this] {
                    if (FillDropList() && DropListTakeItem(0))
                        CloseDropList();
                }, this);
                return true;
            }
            if (enter && key->modifiers() == Qt::ShiftModifier) {
                CloseDropList();
                return true;
            }
            if (enter && key->modifiers() == Qt::ControlModifier) {
                CloseDropList();
                FButton->click();
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut && FDropList->isVisible()) {
            auto* focus = static_cast<QFocusEvent*>(AEvent);
            // The list's own popup takes the focus while it is open.
            if (focus->reason() != Qt::PopupFocusReason && !FDropList->view()->isVisible())
                KvGuard([this] { LeaveDropList(); }, this);
        }
    }
    return QFrame::eventFilter(AObject, AEvent);
}
