#pragma once
// TTfrmMetaSourceColumn: the administrator's editor of a meta source definition ("Поля"). It
// works on a copy made by KvEditMetaSource: every action that needs the definition
// first writes the form into the copy (Apply). Seven pages: data access, tables, SQL, named
// filters, fields, scripts and the result of a try.
//
// Keys bound to several actions of a page run the first enabled action of the current page.
#include <QDialog>
#include <QKeySequence>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolBar;
class QTreeWidget;
class QWidget;
class TDataSource;
class TDBGridModel;
class TKvComPanel;
class TKvComboEdit;
class TKvCoolDBGrid;
class TKvMetaSource;
class TKvSQLEditor;
class TShortcutDispatcher;

// The record edit dialog a definition is tried in ("Показать данные", "Окно редактирования").
class IKvMetaSourceTestDialog {
public:
    virtual ~IKvMetaSourceTestDialog() = default;
    virtual void Prepare() = 0;
    virtual void Add() = 0;
    virtual void AddMaket() = 0;
    virtual void Edit() = 0;
};
using TKvMetaSourceTestDialogFactory =
    std::function<std::unique_ptr<IKvMetaSourceTestDialog>(TKvMetaSource* ASource, QWidget* AParent)>;
// Replaces the record edit dialog in the tries (tests); null: the record edit dialog itself.
void KvSetMetaSourceTestDialogFactory(TKvMetaSourceTestDialogFactory AFactory);

// Edits the source's definition on a copy in the editor; true (copied back) on OK. The button
// editor's component command "EditComponent" on a meta source calls it.
bool KvEditMetaSource(TKvMetaSource& ASource);

class TTfrmMetaSourceColumn : public QDialog {
    Q_OBJECT
public:
    explicit TTfrmMetaSourceColumn(QWidget* AParent = nullptr);
    ~TTfrmMetaSourceColumn() override;

    TKvMetaSource* MetaSource() const { return FMetaSource; }
    void SetMetaSource(TKvMetaSource* AValue) { FMetaSource = AValue; }

    // Fills the form from the copy / writes the form into the copy.
    void Prepare();
    void Apply();
    // OK: duplicate field captions keep the form open; otherwise the form is written and the
    // copy's OnSave is called. True when the form may close with OK.
    bool CheckAndApply();
    // Every text of the definition fits the window file's code page; otherwise the page and the
    // field are shown, the user is told naming the field, and false.
    bool CheckTexts();

    // A switch word toggled in a switch text, as a whole word: removed where it occurs (every
    // occurrence; ";;" made ";", a leading and trailing ";" dropped; a value after it stays),
    // otherwise appended after ";" with AValue after a blank when given.
    static QString ToggleSwitch(const QString& AText, const QString& ASwitch, const QString& AValue = QString());
    // The lines of the switch list box (the switches with an empty line between their groups).
    static const QStringList& SwitchLines();
    static QString SwitchHelp(const QString& ASwitch);
    // The SQL tag pairs offered ("tags=description").
    static const QStringList& SqlTags();

    void UpdateTechnology();
    void UpdateDataType();
    // The drop-down of "Алиас" for the chosen technology.
    QStringList AliasNames() const;

    // ---- Data access page ----
    void Export();
    void Import();
    void SetupConnection();
    void TestConnection();
    void ChoosePath();
    // ---- Tables page ----
    void ShowTables();
    void ShowFields();
    void AddTableRow();
    void DeleteTableRow();
    void PutTable();
    void PutField();
    void ClearTables();
    void SetTableAliases();
    void ClearTableAliases();
    // ---- SQL page ----
    void InsertVariable();
    void InsertTag();
    void ShowSQL();
    void TryOpen();
    void CollectSQL();
    void Find();
    void FindNext();
    void StartDBExplorer();
    void FontLarger();
    void FontSmaller();
    // ---- Filters page ----
    void FilterSelected();
    void AddFilter();
    void EditFilter();
    void DeleteFilter();
    void MoveFilter(int ADelta);
    void PreviewFilter();
    void TestFilter();
    // ---- Fields page ----
    void FillFields();
    void ClearFields();
    void AddFieldRow();
    void DeleteFieldRow();
    void AddSwitch();
    void EditWindow();
    // ---- Result page ----
    void ShowData();
    void TestAdd();
    void TestAddMaket();
    void TestEdit();

    // The first enabled action of the current page bound to the key; false when none ran.
    bool RunShortcut(const QKeySequence& AKey);
    // An action of the form by its caption.
    QAction* ActionByCaption(const QString& ACaption) const;
    IKvMetaSourceTestDialog* TestDialog() const { return FTestDialog.get(); }

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    QWidget* MakeDataBasesPage();
    QWidget* MakeTablesPage();
    QWidget* MakeSQLPage();
    QWidget* MakeFiltersPage();
    QWidget* MakeFieldsPage();
    QWidget* MakeScriptsPage();
    QWidget* MakeResultPage();
    QAction* AddAction(QWidget* APage, QToolBar* ABar, const QString& ACaption, const QString& AKey,
                       std::function<void()> AHandler);
    // The tool bar actions of one page from the form's action table.
    void AddPageActions(QWidget* APage, QToolBar* ABar, int APageId);
    TKvComboEdit* MakeScriptChooser(QWidget* AParent, QGridLayout* ALayout, int ARow, int AColumn,
                                    const QString& ACaption, const char* AName);
    void UpdatePageActions();
    void ConnectAlias();
    void ClearTestDialog();
    bool OpenAndShow();
    bool AskOpenSource();
    int SelectedFilter() const;
    // The selected filter's index; with none, AMessage is shown and -1 returned.
    int SelectedFilterOrSay(const QString& AMessage);
    // Writes the form back and shows the query text, with the named filter applied when given.
    void ShowQueryText(const QString* AFilterName);
    // Drops the test dialog and the shown data, writes the form back and prepares the source again.
    bool PrepareAfresh();
    void FillFilterList(int ASelect);
    void DeleteGridRow(TKvCoolDBGrid* AGrid);
    void FillGrids();
    void ApplyScalars();

    // The form's widgets and actions, as the constructor lays them out.
    struct TUi {
        TKvComPanel* ComPanel = nullptr;
        QPlainTextEdit* memHelp = nullptr;
        QTabWidget* pcMain = nullptr;
        QWidget *tsDataBases = nullptr, *tsTables = nullptr, *tsSQL = nullptr, *tsFilters = nullptr, *tsFields = nullptr,
                *tsScripts = nullptr, *tsResult = nullptr;
        QLineEdit* edtCaption = nullptr;
        QRadioButton *rbTable = nullptr, *rbQuery = nullptr, *rbQueryTable = nullptr;
        QRadioButton *rbBDE = nullptr, *rbADO = nullptr, *rbCDE = nullptr, *rbCustom = nullptr, *rbClientDataset = nullptr,
                     *rbIBX = nullptr;
        QComboBox* cbAlias = nullptr;
        TKvComboEdit* edtPath = nullptr;
        QAction *actSetup = nullptr, *actTest = nullptr, *actExport = nullptr, *actImport = nullptr;
        QLineEdit *edtDetailFrom = nullptr, *edtDetailTo = nullptr;
        QRadioButton *rbDetailFilter = nullptr, *rbDetailSQLString = nullptr, *rbDetailSQLParam = nullptr;
        QCheckBox *chkRefreshAfterPost = nullptr, *chkCheckFilter = nullptr, *chkEditing = nullptr;
        QComboBox* cbGoAfterInsert = nullptr;
        QCheckBox *chkFetchAll = nullptr, *chkSortWithPK = nullptr;
        QToolBar* tbTables = nullptr;
        QListWidget *lbTables = nullptr, *lbTableFields = nullptr;
        TKvCoolDBGrid* grdTables = nullptr;
        QToolBar* tbSQL = nullptr;
        TKvSQLEditor* memSQL = nullptr;
        QTreeWidget* lvFilters = nullptr;
        QPlainTextEdit* memFilter = nullptr;
        TKvCoolDBGrid* grdFields = nullptr;
        QListWidget* lbSwitches = nullptr;
        TKvComboEdit *edtBeforeEdit = nullptr, *edtAfterEdit = nullptr, *edtBeforeInsert = nullptr,
                     *edtAfterInsert = nullptr, *edtBeforeDelete = nullptr, *edtAfterDelete = nullptr,
                     *edtOnChange = nullptr, *edtAfterOpen = nullptr;
        QTableView* grdResult = nullptr;
    };
    TUi FUi;
    // The source file's tables that tie the widgets to the actions and to the definition.
    struct TTables;

    QPointer<TKvMetaSource> FMetaSource;
    QString FLastSearch;
    std::unique_ptr<IKvMetaSourceTestDialog> FTestDialog;
    TDataSource* FResultSource = nullptr;
    TDBGridModel* FResultModel = nullptr;
    // The actions of each page, in the order of their captions in the page.
    QList<QPair<QWidget*, QAction*>> FActions;
};
