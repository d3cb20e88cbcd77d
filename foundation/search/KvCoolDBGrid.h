#pragma once
// A data-aware grid over its own in-memory data set of text columns, for the settings editors:
// the editor declares the columns, fills rows and reads them back; rows can be added, copied,
// deleted and moved; complex columns choose their value from a pick list.
#include "framework/core/Events.h"
#include "framework/ui/CellEditors.h"

#include <QStringList>
#include <QTableView>

class TClientDataSet;
class TDataSource;
class TDBGridModel;
class TFieldDef;
class TDBGridLink;

enum TKvCoolColumnType { ctNone, ctSmall, ctComplex, ctComplexAdd, ctMemo };

class TKvCoolDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TKvCoolDBGrid(QWidget* parent = nullptr);
    ~TKvCoolDBGrid() override;

    TClientDataSet* DataSet() const { return FDataSet; }
    TDataSource* CLientDataSource() const { return FCLientDataSource; }
    TDBGridModel* GridModel() const { return FModel; }
    TKvCoolColumnType ColumnType(int index) const;
    QChar AdditionSeparator() const { return FAdditionSeparator; }
    void SetAdditionSeparator(QChar value) { FAdditionSeparator = value; }
    // The pick-list chooser lists each line whole (word, "=", description) where set; otherwise
    // the words, with the description of the one under the mouse below them.
    bool ChoiceWholeLines() const { return FChoiceWholeLines; }
    void SetChoiceWholeLines(bool value) { FChoiceWholeLines = value; }
    TNotifyEvent OnColumnEditor;
    // A double click on a row: on its cell, or inside the cell's open editor, which takes the
    // click first. When set, it is the grid's double click in place of the editor's own.
    TNotifyEvent OnDblClick;

    TFieldDef* AddCol(const QString& AColName, const QString& AColCaption, int AColWidth, const QString& APickList,
                      TKvCoolColumnType AColumnType);
    void ClearCols();
    void Prepare();
    // Sets the columns' widths: their widths in characters, at least their titles'.
    void ApplyWidths();
    void AddLine();
    void DeleteLine();
    void DeleteAll();
    void AddMaketLine();
    void MoveLineUp();
    void MoveLineDown();

    // The pick-list chooser of the current column (the ellipsis button, or Ctrl+Enter).
    void RunColumnEditor();

    // The drop-down items of a pick-list text: cut at ";", trimmed, up to the first empty item.
    static QStringList DropDownItems(const QString& pickList);

    // The current column's field index, or -1.
    int CurrentColumn() const;
    void SetCurrentColumn(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList RowTexts() const;
    void SetRowTexts(const QStringList& texts);
    void MoveLine(bool down);
    // Takes what an open cell editor holds into its row, closes the editor and posts the row, so
    // that a row operation works on the rows as the user sees them.
    void CommitEdit();

    TClientDataSet* FDataSet;
    QStringList FColCaptions;
    QStringList FColWidth;
    QStringList FColType;
    QStringList FPickList;
    TDataSource* FCLientDataSource;
    TDBGridModel* FModel;
    TDBGridLink* FLink = nullptr;
    QChar FAdditionSeparator = QLatin1Char(';');
    bool FChoiceWholeLines = false;
};
