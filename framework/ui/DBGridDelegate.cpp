#include "framework/ui/DBGridDelegate.h"
#include "framework/db/DataSource.h"
#include "framework/ui/DBGridModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {
// A line edit with a "…" button.
class TEllipsisEditor : public QWidget {
public:
    explicit TEllipsisEditor(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        Edit = new QLineEdit(this);
        Edit->setObjectName(QStringLiteral("edit"));
        Button = new QToolButton(this);
        Button->setObjectName(QStringLiteral("ellipsis"));
        Button->setText(QStringLiteral("…"));
        layout->addWidget(Edit);
        layout->addWidget(Button);
        setFocusProxy(Edit);
    }
    QLineEdit* Edit;
    QToolButton* Button;
};
} // namespace

TDBGridDelegate::TDBGridDelegate(TDBGridModel* model, QObject* parent) : QStyledItemDelegate(parent), FModel(model) {}

QWidget* TDBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TColumn* column = FModel ? FModel->ColumnAt(index.column()) : nullptr;
    if (column && column->ButtonStyle() == cbsAuto && !column->PickList().isEmpty()) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("picklist"));
        combo->setEditable(true);
        combo->addItems(column->PickList());
        return combo;
    }
    if (column && column->ButtonStyle() == cbsEllipsis) {
        auto* editor = new TEllipsisEditor(parent);
        const int row = index.row();
        const TColumn* c = column;
        connect(editor->Button, &QToolButton::clicked, editor, [this, c, row] {
            if (OnEditButtonClick) {
                try {
                    OnEditButtonClick(*c, row);
                } catch (const std::exception& e) {
                    HandleDataLinkError(e);
                }
            }
        });
        return editor;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void TDBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentText(text);
        return;
    }
    if (auto* e = dynamic_cast<TEllipsisEditor*>(editor)) {
        e->Edit->setText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TDBGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    if (auto* e = dynamic_cast<TEllipsisEditor*>(editor)) {
        model->setData(index, e->Edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
