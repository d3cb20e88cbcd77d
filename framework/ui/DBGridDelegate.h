#pragma once
// TDBGridDelegate: pick lists get a combo box, ellipsis columns a button.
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
