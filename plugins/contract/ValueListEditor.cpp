#include "plugins/contract/ValueListEditor.h"

#include "framework/core/DialogService.h"

#include <QHeaderView>
#include <QKeyEvent>

TValueListEditor::TValueListEditor(QWidget* parent) : QTableWidget(0, 2, parent)
{
    SetTitleCaptions(QStringLiteral("Key"), QStringLiteral("Value"));
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* AItem) { KeyEdited(AItem); });
}

void TValueListEditor::SetCell(int ARow, int AColumn, const QString& AText)
{
    const bool setting = FSetting;
    FSetting = true;
    QTableWidgetItem* it = item(ARow, AColumn);
    if (!it) {
        it = new QTableWidgetItem();
        setItem(ARow, AColumn, it);
    }
    it->setText(AText);
    if (AColumn == 0)
        it->setData(Qt::UserRole, AText); // the name to come back to when an edit is refused
    if (AColumn == 0 && !FKeysEditable)
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    FSetting = setting;
}

int TValueListEditor::InsertRow(const QString& AKeyName, const QString& AValue, bool AAppend)
{
    int row = rowCount();
    if (!AAppend && currentRow() >= 0)
        row = currentRow();
    insertRow(row);
    SetCell(row, 0, AKeyName);
    SetCell(row, 1, AValue);
    return row;
}

void TValueListEditor::DeleteRow(int ARow)
{
    if (ARow >= 0 && ARow < rowCount())
        removeRow(ARow);
}

void TValueListEditor::ClearRows() { setRowCount(0); }

QString TValueListEditor::Keys(int ARow) const
{
    const QTableWidgetItem* it = item(ARow, 0);
    return it ? it->text() : QString();
}

void TValueListEditor::SetKeys(int ARow, const QString& AKey) { SetCell(ARow, 0, AKey); }

QString TValueListEditor::ValueAt(int ARow) const
{
    const QTableWidgetItem* it = item(ARow, 1);
    return it ? it->text() : QString();
}

void TValueListEditor::SetValueAt(int ARow, const QString& AValue) { SetCell(ARow, 1, AValue); }

QString TValueListEditor::Values(const QString& AKeyName) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (Keys(r).compare(AKeyName, Qt::CaseInsensitive) == 0)
            return ValueAt(r);
    return QString();
}

void TValueListEditor::SetValues(const QString& AKeyName, const QString& AValue)
{
    for (int r = 0; r < rowCount(); ++r)
        if (Keys(r).compare(AKeyName, Qt::CaseInsensitive) == 0) {
            SetValueAt(r, AValue);
            return;
        }
    InsertRow(AKeyName, AValue, true);
}

QStringList TValueListEditor::Strings() const
{
    QStringList lines;
    for (int r = 0; r < rowCount(); ++r)
        if (!Keys(r).isEmpty() || !ValueAt(r).isEmpty()) // a row added and left blank is no line
            lines << Keys(r) + QLatin1Char('=') + ValueAt(r);
    return lines;
}

void TValueListEditor::SetStrings(const QStringList& ALines)
{
    ClearRows();
    for (const QString& line : ALines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            InsertRow(line, QString(), true);
        else
            InsertRow(line.left(eq), line.mid(eq + 1), true);
    }
}

void TValueListEditor::SetTitleCaptions(const QString& AKeyTitle, const QString& AValueTitle)
{
    setHorizontalHeaderLabels({AKeyTitle, AValueTitle});
}

void TValueListEditor::SetKeysEditable(bool AValue)
{
    FKeysEditable = AValue;
    FSetting = true;
    for (int r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem* it = item(r, 0))
            it->setFlags(AValue ? (it->flags() | Qt::ItemIsEditable) : (it->flags() & ~Qt::ItemIsEditable));
    FSetting = false;
}

void TValueListEditor::SetRowsEditable(bool AValue) { FRowsEditable = AValue; }

void TValueListEditor::AddEmptyRow(int ARow)
{
    insertRow(ARow);
    SetCell(ARow, 0, QString());
    SetCell(ARow, 1, QString());
    setCurrentCell(ARow, FKeysEditable ? 0 : 1);
    editItem(currentItem());
}

void TValueListEditor::keyPressEvent(QKeyEvent* AEvent)
{
    if (FRowsEditable && state() != EditingState) {
        const int row = currentRow();
        if (AEvent->key() == Qt::Key_Insert && AEvent->modifiers() == Qt::NoModifier) {
            AddEmptyRow(row < 0 ? rowCount() : row);
            return;
        }
        if (AEvent->key() == Qt::Key_Down && AEvent->modifiers() == Qt::NoModifier && row == rowCount() - 1
            && (row < 0 || !Keys(row).isEmpty())) {
            AddEmptyRow(rowCount());
            return;
        }
        if (AEvent->key() == Qt::Key_Delete && AEvent->modifiers() == Qt::ControlModifier) {
            DeleteRow(row);
            return;
        }
    }
    QTableWidget::keyPressEvent(AEvent);
}

void TValueListEditor::KeyEdited(QTableWidgetItem* AItem)
{
    if (FSetting || !FRowsEditable || !AItem || AItem->column() != 0)
        return;
    const QString name = AItem->text();
    for (int r = 0; r < rowCount(); ++r)
        if (r != AItem->row() && !name.isEmpty() && Keys(r).compare(name, Qt::CaseInsensitive) == 0) {
            FSetting = true;
            AItem->setText(AItem->data(Qt::UserRole).toString());
            FSetting = false;
            Dialogs().MessageBox(QString(), QStringLiteral("Имя '%1' уже есть в списке.").arg(name), mbOK, mtError);
            return;
        }
    FSetting = true;
    AItem->setData(Qt::UserRole, name);
    FSetting = false;
}
