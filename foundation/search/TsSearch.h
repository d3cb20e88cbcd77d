#pragma once
// The record search of a data-bound grid: a dialog asks for a column, a value, a condition and
// letter-case handling; the manager walks the data set and moves to the first matching record.
// The last search, its settings and a history of searched values are kept per user.
#include "foundation/search/FindColumnType.h"
#include "framework/core/Component.h"
#include "framework/db/DataSet.h"

#include <QDialog>
#include <QFont>
#include <QVariant>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QRadioButton;
class TDataSet;
class TField;
class TKvComPanel;
class TTsRegistry;

// A column of the grid as the search sees it.
struct TLocateColumn {
    QString Caption;
    TField* Field = nullptr;
};

// What the search needs of a grid: its data set, its visible columns in grid order and the
// selected one. The data grids implement it.
class IKvLocateGrid {
public:
    virtual ~IKvLocateGrid() = default;
    virtual TDataSet* LocateDataSet() const = 0;
    virtual QVector<TLocateColumn> LocateColumns() const = 0;
    virtual int LocateSelectedColumn() const = 0; // index among LocateColumns, -1 for none
    virtual QWidget* LocateWidget() const = 0;    // parent of the dialog, focused after a search
};

// The visible fields of a data set as the columns of a grid (for grids that show every visible
// field in field order).
class TKvDataSetLocateGrid : public IKvLocateGrid {
public:
    explicit TKvDataSetLocateGrid(TDataSet* dataSet = nullptr, QWidget* widget = nullptr)
        : FDataSet(dataSet), FWidget(widget) {}
    void SetDataSet(TDataSet* dataSet) { FDataSet = dataSet; }
    int SelectedColumn = -1;
    TDataSet* LocateDataSet() const override { return FDataSet; }
    QVector<TLocateColumn> LocateColumns() const override;
    int LocateSelectedColumn() const override { return SelectedColumn; }
    QWidget* LocateWidget() const override { return FWidget; }

private:
    TDataSet* FDataSet;
    QWidget* FWidget;
};

// A group of radio buttons with an item index, as the dialog's condition and case choices.
class TKvRadioGroup : public QWidget {
    Q_OBJECT
public:
    TKvRadioGroup(const QString& name, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;
    int Count() const;

private:
    QButtonGroup* FGroup;
};

class TfrmLocateDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHistoryMax = 20;

    explicit TfrmLocateDlg(QWidget* parent = nullptr);

    // The grid searched (not owned).
    IKvLocateGrid* DBGrid() const { return FDBGrid; }
    void SetDBGrid(IKvLocateGrid* grid) { FDBGrid = grid; }
    // The caption of the column searched; the field list sets it when the user picks a column.
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value) { FFieldName = value; }
    // Quick mode: the value field starts with the typed letter, the cursor after it.
    bool QuickMode() const { return FQuickMode; }
    void SetQuickMode(bool value) { FQuickMode = value; }

    // The field list: its captions, the chosen one and its index (-1 for none).
    void SetFieldList(const QStringList& captions);
    int FieldCount() const;
    int IndexOfField(const QString& caption) const;
    QString FieldCaption(int index) const;
    int FieldIndex() const;
    void SetFieldIndex(int index);
    QString FieldText() const;
    // The condition (inside, from the start, from the end, whole) and the letter case (with, without).
    int Condition() const;
    void SetCondition(int index);
    int Register() const;
    void SetRegister(int index);
    // The font of the field list and the value field.
    void SetEditFont(const QFont& font);

    // The value field's text and the history entries.
    QString SearchText() const;
    void SetSearchText(const QString& text);
    QStringList History() const;
    void SetHistory(const QStringList& entries);
    // The value goes to the top of the history, once, and the history keeps 20 entries.
    void AddToHistory(const QString& value);
    // OK: the history takes the value, then the dialog closes with OK.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The caret after the text in quick mode, else the whole text selected.
    void PlaceCaret();

private:
    struct TUi {
        QComboBox* cbxFieldList = nullptr;
        QComboBox* cbxSearchList = nullptr;
        TKvRadioGroup* rgrCondition = nullptr;
        TKvRadioGroup* rgrRegister = nullptr;
        TKvComPanel* pnlButtons = nullptr;
    };
    TUi FUi;
    IKvLocateGrid* FDBGrid = nullptr;
    QString FFieldName;
    bool FQuickMode = false;
};

class TLocateManager : public TComponent {
    Q_OBJECT
public:
    explicit TLocateManager(QObject* AOwner = nullptr);
    ~TLocateManager() override;

    // The grid searched (not owned).
    IKvLocateGrid* DBGrid() const { return FDBGrid; }
    void SetDBGrid(IKvLocateGrid* grid) { FDBGrid = grid; }

    TTsRegistry* Registry() const { return FRegistry.get(); }
    QString RegistryPackageName() const;
    void SetRegistryPackageName(const QString& value);
    QString RegistryAppName() const;
    void SetRegistryAppName(const QString& value);

    int Condition = 0;
    int Register = 0;
    QString FieldName;
    QString LocalizationSection;
    QString LocalizationKeyPrefix;
    TFindColumnType FindColumnType = fcLast;
    TBookmark Bookmark;

    const QFont& EditFont() const { return FEditFont; }
    void SetEditFont(const QFont& value) { FEditFont = value; }

    virtual void FillFieldList(TfrmLocateDlg* ALocateDlg);
    virtual void LoadSearch(TfrmLocateDlg* ALocateDlg);
    virtual void SaveSearch(TfrmLocateDlg* ALocateDlg);
    virtual void DBGridKeyPress(QObject* Sender, QChar& Key);
    virtual void Find(bool AQuickMode, QChar ANewChar);
    virtual void FindAgain();
    virtual bool Accept(const QString& AFieldText, const QString& ASearchText);
    virtual bool RunFind(bool AFirst, TfrmLocateDlg* ALocateDlg);

    // The data set of the grid (null when the grid has none).
    TDataSet* DataSet() const;
    // The grid's visible columns in grid order.
    QVector<TLocateColumn> VisibleColumns() const;

private:
    bool CheckDataSet();

    std::unique_ptr<TTsRegistry> FRegistry;
    QFont FEditFont;
    IKvLocateGrid* FDBGrid = nullptr;
};
