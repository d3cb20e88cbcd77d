#include "foundation/search/KvCoolDBGrid.h"

#include "foundation/search/KvStringsDialog.h"
#include "framework/core/Application.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/text/FormatSettings.h"
#include "framework/ui/DBGridColumns.h"
#include "framework/ui/DBGridDelegate.h"
#include "framework/ui/DBGridLink.h"
#include "framework/ui/DBGridModel.h"

#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {
// The cell editor of the list grid covers its own cell and no more: Qt's text editor would grow
// with a long text over the next columns and hide their texts.
class TCoolGridDelegate : public TDBGridDelegate {
public:
    using TDBGridDelegate::TDBGridDelegate;

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        if (!editor)
            return;
        editor->setMaximumWidth(QWIDGETSIZE_MAX);
        TDBGridDelegate::updateEditorGeometry(editor, option, index);
        editor->setMaximumWidth(editor->width());
    }
};
} // namespace

TKvCoolDBGrid::TKvCoolDBGrid(QWidget* parent) : QTableView(parent)
{
    FDataSet = new TClientDataSet(this);
    FCLientDataSource = new TDataSource(this);
    FCLientDataSource->SetDataSet(FDataSet);
    FModel = new TDBGridModel(this);
    FModel->SetDataSource(FCLientDataSource);
    setModel(FModel);
    auto* delegate = new TCoolGridDelegate(FModel, this);
    delegate->OnEditButtonClick = [this](const TColumn&, int) { RunColumnEditor(); };
    setItemDelegate(delegate);
    FLink = new TDBGridLink(this, FModel);
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { ApplyWidths(); });
    // The cell editor is always shown, as in the settings editors.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Titles start at the left of their column: a wide last column shows its title where the
    // column begins, not in its middle beyond the grid's edge.
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The cell editors are the viewport's children: their double clicks are watched as its own.
    viewport()->installEventFilter(this);
}

TKvCoolDBGrid::~TKvCoolDBGrid()
{
    // The model and its data set go with the widget's children, after this part of the grid is
    // gone: their last reset must not reach the grid's widths.
    disconnect(FModel, nullptr, this, nullptr);
}

TKvCoolColumnType TKvCoolDBGrid::ColumnType(int index) const
{
    bool ok = false;
    const int v = FColType.value(index).toInt(&ok);
    return ok && v >= ctNone && v <= ctMemo ? TKvCoolColumnType(v) : ctNone;
}

TFieldDef* TKvCoolDBGrid::AddCol(const QString& AColName, const QString& AColCaption, int AColWidth,
                                 const QString& APickList, TKvCoolColumnType AColumnType)
{
    TFieldDef* def = &FDataSet->FieldDefs().Add(AColName, AColumnType == ctMemo ? ftMemo : ftString,
                                                AColumnType == ctMemo ? 0 : 100, false);
    FColCaptions << AColCaption;
    FColWidth << QString::number(AColWidth);
    FColType << QString::number(int(AColumnType));
    FPickList << APickList;
    return def;
}

void TKvCoolDBGrid::ClearCols()
{
    FDataSet->Close();
    FDataSet->FieldDefs().Clear();
    FModel->Columns().Clear();
    FColCaptions.clear();
    FColWidth.clear();
    FColType.clear();
    FPickList.clear();
}

QStringList TKvCoolDBGrid::DropDownItems(const QString& pickList)
{
    QStringList items;
    for (const QString& piece : pickList.split(QLatin1Char(';'))) {
        const QString item = piece.trimmed();
        if (item.isEmpty())
            break;
        items << item;
    }
    return items;
}

void TKvCoolDBGrid::Prepare()
{
    // The widths are read first, so that a bad one fails before anything changes.
    QVector<int> widths;
    for (const QString& w : FColWidth)
        widths << StrToInt(w.trimmed());
    FDataSet->CreateDataSet();
    TDBGridColumns& columns = FModel->Columns();
    columns.Clear();
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        TField* field = FDataSet->Fields(i);
        field->SetDisplayWidth(widths.value(i));
        field->SetDisplayLabel(FColCaptions.value(i));
        if (ColumnType(i) == ctMemo) {
            field->SetVisible(false);
            continue;
        }
        TColumn& column = columns.Add(field->FieldName(), FColCaptions.value(i), widths.value(i));
        column.SetPickList(DropDownItems(FPickList.value(i)));
        if (ColumnType(i) == ctComplex || ColumnType(i) == ctComplexAdd)
            column.SetButtonStyle(cbsEllipsis);
    }
    if (columns.OnChange)
        columns.OnChange();
    if (!FDataSet->Active())
        FDataSet->Open();
    ApplyWidths();
}

void TKvCoolDBGrid::ApplyWidths()
{
    // Each column as wide as its width in characters, and never narrower than its title.
    for (int col = 0; col < FModel->ColumnCount(); ++col) {
        TField* field = FModel->FieldAt(col);
        if (!field)
            continue;
        const int chars = GridCharsToPixels(field->DisplayWidth(), font());
        setColumnWidth(col, std::max(chars, horizontalHeader()->sectionSizeHint(col)));
    }
}

int TKvCoolDBGrid::CurrentColumn() const
{
    const int col = currentIndex().column();
    TField* field = col >= 0 ? FModel->FieldAt(col) : nullptr;
    return field ? field->Index() : -1;
}

void TKvCoolDBGrid::SetCurrentColumn(int index)
{
    for (int col = 0; col < FModel->ColumnCount(); ++col) {
        TField* field = FModel->FieldAt(col);
        if (field && field->Index() == index) {
            const int row = qMax(0, FDataSet->RecNo() - 1);
            setCurrentIndex(FModel->index(row, col));
            return;
        }
    }
}

void TKvCoolDBGrid::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers().testFlag(Qt::ControlModifier)) {
        RunColumnEditor();
        return;
    }
    QTableView::keyPressEvent(event);
}

namespace {
// The enabled command of the grid's window on a key that the cell editor keeps for itself though
// it edits no text with it (Ctrl+E, the end of the line in Qt's editors on X11), or nullptr. The
// editor keeps its keys of editing: copy, paste, undo, select all and the moves along the text.
QAction* WindowCommandOverEditor(QWidget* AEditor, QKeyEvent* AEvent)
{
    const bool fkey = AEvent->key() >= Qt::Key_F1 && AEvent->key() <= Qt::Key_F35;
    if (!(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !fkey)
        return nullptr;
    for (QKeySequence::StandardKey k : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                                        QKeySequence::Redo, QKeySequence::SelectAll})
        if (AEvent->matches(k))
            return nullptr;
    switch (AEvent->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
        return nullptr;
    default:
        break;
    }
    const QKeySequence key(AEvent->keyCombination());
    QWidget* window = AEditor->window();
    QList<QAction*> actions = window->actions();
    actions << window->findChildren<QAction*>();
    for (QAction* a : actions)
        if (a->isEnabled() && a->shortcuts().contains(key))
            return a;
    return nullptr;
}
} // namespace

bool TKvCoolDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool inside = widget && (widget == viewport() || viewport()->isAncestorOf(widget));
    // Ctrl+Enter in an open cell editor is the cell's ellipsis button, as on the grid itself.
    if (inside && widget != viewport() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            KvGuard([this] { RunColumnEditor(); });
            return true;
        }
    }
    // A key press reaches the editor only when it kept the key from the window's shortcuts.
    if (inside && widget != viewport() && event->type() == QEvent::KeyPress) {
        if (QPointer<QAction> command = WindowCommandOverEditor(widget, static_cast<QKeyEvent*>(event))) {
            KvGuard([&] {
                if (command)
                    command->trigger();
            });
            return true;
        }
    }
    if (inside && event->type() == QEvent::ChildAdded) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    } else if (inside && OnDblClick && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = viewport()->mapFromGlobal(mouse->globalPosition().toPoint());
        if (mouse->button() == Qt::LeftButton && indexAt(at).isValid()) {
            const TNotifyEvent run = OnDblClick;
            KvGuard([&] { run(this); });
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TKvCoolDBGrid::RunColumnEditor()
{
    // A grid only to be read offers no choice.
    if (FModel->ReadOnly())
        return;
    if (OnColumnEditor) {
        OnColumnEditor(this);
        return;
    }
    const int col = CurrentColumn();
    const TKvCoolColumnType type = ColumnType(col);
    if (col < 0 || (type != ctComplex && type != ctComplexAdd) || FPickList.value(col).isEmpty())
        return;
    // What was typed in the open cell goes to its row first: an added choice follows it, and the
    // editor's older text cannot come back over the choice when the editor closes.
    CommitEdit();
    QStringList lines = FPickList.value(col).split(QLatin1Char(';'));
    TKvStringsDialog dlg(this);
    dlg.SetWholeLines(FChoiceWholeLines);
    int index = -1;
    if (!dlg.ChooseString(index, lines, QStringLiteral("Выберите из списка")) || index < 0 || index >= lines.size())
        return;
    // The value is the line's name: the text before the first "=", trimmed (after the dialog a
    // line listed by its name is that name already).
    const QString value = lines.at(index).section(QLatin1Char('='), 0, 0).trimmed();
    if (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert)
        FDataSet->Edit();
    TField* field = FDataSet->Fields(col);
    if (type == ctComplex)
        field->SetAsString(value);
    else
        field->SetAsString(field->AsString() + FAdditionSeparator + value);
    FDataSet->Post();
}

void TKvCoolDBGrid::AddLine()
{
    CommitEdit();
    FDataSet->Append();
    FDataSet->Post();
}

void TKvCoolDBGrid::CommitEdit()
{
    KvCommitCellEditor(this);
    if (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert)
        FDataSet->Post();
}

void TKvCoolDBGrid::DeleteLine()
{
    CommitEdit();
    if (!FDataSet->IsEmpty())
        FDataSet->Delete();
}

void TKvCoolDBGrid::DeleteAll()
{
    CommitEdit();
    // From the first row, so that rows before the current one go too.
    FDataSet->First();
    while (!FDataSet->IsEmpty())
        FDataSet->Delete();
}

QStringList TKvCoolDBGrid::RowTexts() const
{
    QStringList texts;
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        texts << FDataSet->Fields(i)->AsString();
    return texts;
}

void TKvCoolDBGrid::SetRowTexts(const QStringList& texts)
{
    for (int i = 0; i < FDataSet->FieldCount() && i < texts.size(); ++i) {
        TField* field = FDataSet->Fields(i);
        if (field->ReadOnly())
            continue;
        if (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert)
            FDataSet->Edit();
        field->SetAsString(texts[i]);
        FDataSet->Post();
    }
}

void TKvCoolDBGrid::AddMaketLine()
{
    CommitEdit();
    // On an empty grid the current row is an empty one, and so is its copy.
    const QStringList texts = RowTexts();
    FDataSet->Insert();
    SetRowTexts(texts);
    if (FDataSet->State() == dsInsert)
        FDataSet->Post();
}

void TKvCoolDBGrid::MoveLine(bool down)
{
    CommitEdit();
    if (FDataSet->RecordCount() < 2)
        return;
    // The view follows the row only when the swap is done: a cell that became current on the
    // way would open its editor and write its text back into another row.
    FDataSet->DisableControls();
    struct TEnable {
        TClientDataSet* DataSet;
        ~TEnable() { DataSet->EnableControls(); }
    } enable{FDataSet};
    const QStringList first = RowTexts();
    const int recNo = FDataSet->RecNo();
    if (down ? recNo >= FDataSet->RecordCount() : recNo <= 1)
        return;
    if (down)
        FDataSet->Next();
    else
        FDataSet->Prior();
    const QStringList second = RowTexts();
    SetRowTexts(first);
    if (down)
        FDataSet->Prior();
    else
        FDataSet->Next();
    SetRowTexts(second);
    if (down)
        FDataSet->Next();
    else
        FDataSet->Prior();
}

void TKvCoolDBGrid::MoveLineDown()
{
    MoveLine(true);
}

void TKvCoolDBGrid::MoveLineUp()
{
    MoveLine(false);
}
