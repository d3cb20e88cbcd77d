#pragma once
// TDBGridDelegate: the cell editor by the column's button style: an ellipsis column gets a button
// (its pick list, if any, is for its chooser), an automatic one with a pick list a combo box, a
// column without a button a plain edit.
#include <QStyledItemDelegate>
#include <functional>

class TDBGridModel;
class TColumn;

class TDBGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDBGridDelegate(TDBGridModel* model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The ellipsis button of a column was clicked (the cursor is on the row being edited).
    std::function<void(const TColumn& column, int row)> OnEditButtonClick;

private:
    TDBGridModel* FModel;
};
