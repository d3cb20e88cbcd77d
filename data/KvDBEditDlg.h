#pragma once
// The record edit dialog of a data window: one record of a meta source in a modal form built at
// run time from the meta fields (one cell per field with a positive order, in numbered rows on
// pages). It runs the record commands Edit, Add, AddMaket (add a copy) and Delete on the source's
// edit data set, fills values from the field switches, checks required fields and the filter,
// runs the configured scripts and opens choice windows, menu items, files and addresses.
#include "foundation/KvConst.h"
#include "foundation/KvHostServices.h"
#include "framework/core/Component.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QTabWidget;
class TField;
class TKvComPanel;
class TKvDBCheckBox;
class TKvDBComboBox;
class TKvDBComboEdit;
class TKvDBEdit;
class TKvDBEditDlg;
class TKvDBLookupComboBox;
class TKvDBMemo;
class TKvMetaField;
class TKvMetaSource;

enum TEditDialogType { dtShow, dtAdd, dtAddMaket, dtEdit };

// One cell: a label and the one control of its field. Both are its own; tests find the label by
// its object name ("Label") and the control through Control() (named "edt" and the field).
class TKvDBCell : public QFrame {
    Q_OBJECT
public:
    TKvDBCell(TKvDBEditDlg* ADialog, QWidget* AParent, TKvMetaField* AMetaField);

    TKvMetaField* MetaField() const { return FMetaField; }
    // The cell's place: its page (by caption; empty for the first page) and its row there.
    const QString& PageName() const { return FPageName; }
    void SetPageName(const QString& AValue) { FPageName = AValue; }
    int LineRow() const { return FLineRow; }
    void SetLineRow(int AValue) { FLineRow = AValue; }

    QString Caption() const;
    // The dataset name of the field (the meta name without its first ".").
    QString DataSetName() const;
    // The control of the cell.
    QWidget* Control() const;
    // The control's text (a check box: the dialog's checked or unchecked text).
    QString ControlText() const;
    // Builds the control for the field (the kinds in their order of precedence).
    void Fill();
    void TuneFont(const QFont& AFont);
    // Writes what the control shows into the edited record (the text typed in and not yet left).
    void UpdateRecord();
    // The same for a plain edit only (a field script reads the record).
    void UpdateEditRecord();
    // Closes the look-up list when it is dropped down; true when it was.
    bool CloseLookUp();

private:
    struct TUi {
        QLabel* Label = nullptr;
        TKvDBEdit* Edit = nullptr;
        TKvDBMemo* Memo = nullptr;
        TKvDBComboEdit* Date = nullptr;
        TKvDBCheckBox* CheckBox = nullptr;
        TKvDBLookupComboBox* LookUp = nullptr;
        TKvDBComboBox* ComboBox = nullptr;
        TKvDBComboEdit* File = nullptr; // also the complex and window choosers
        TKvDBComboEdit* Calculator = nullptr;
        TKvDBComboEdit* Script = nullptr;
    };
    // Widens the cell (never narrows it) so that its caption, a list's widest item and a whole
    // date (and time) show in their fonts, whatever width the configuration gives the field.
    void FitWidth();
    // Places the label and the control and sizes the cell in its present font.
    void Arrange();
    // The combo edits of the cell (null where the cell has another control).
    std::array<TKvDBComboEdit*, 4> ComboEdits() const;

    TKvDBEditDlg* FDialog = nullptr;
    TKvMetaField* FMetaField = nullptr;
    TKvMetaSource* FSource = nullptr;
    int FLineRow = 0;
    int FCellWidth = 160; // the configured width, the least the cell takes
    QString FPageName;
    TUi FUi;
};

// A page: a scroll box, and inside it the row panels.
class TKvDBTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TKvDBTabSheet(QWidget* AParent = nullptr);
    // The page's PAGE value, empty for an unnamed page.
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    // The row panels, top to bottom.
    const QList<QFrame*>& Rows() const { return FRows; }
    // A new empty row panel named AName below the others; the cells are put into its layout.
    QFrame* AddRow(const QString& AName);
    int PanelWidth() const { return FPanelWidth; }
    void SetPanelWidth(int AValue);
    // The bottom of the last row panel, 0 without rows.
    int SheetHeight() const;

private:
    struct TUi {
        QScrollArea* ScrollBox = nullptr;
        QWidget* Inner = nullptr;
    };
    TUi FUi;
    QString FCaption;
    QList<QFrame*> FRows;
    int FPanelWidth = 0;
};

// The dialog window: its close query runs the checks and the post.
class TKvEditDlgWindow : public QDialog {
    Q_OBJECT
public:
    TKvEditDlgWindow(TKvDBEditDlg* ADialog, QWidget* AParent = nullptr);
    void done(int AResult) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    // Ctrl+PageDown and Ctrl+PageUp turn the pages; true when the key was one of them.
    bool PageKey(QKeyEvent* AEvent);

    TKvDBEditDlg* FDialog;
};

using TKvCloseDialogEvent = std::function<void(QObject* Sender, int& AAction)>;
using TKvReplaceVariablesEvent = std::function<QString(const QString& AText)>;

class TKvDBEditDlg : public TComponent {
    Q_OBJECT
public:
    explicit TKvDBEditDlg(QObject* AOwner = nullptr);
    ~TKvDBEditDlg() override;

    QDialog* EditDlg() const;
    TKvMetaSource* MetaSource() const { return FMetaSource; }
    void SetMetaSource(TKvMetaSource* ASource) { FMetaSource = ASource; }
    IKvScriptHost* MetaScript() const { return FMetaScript; }
    void SetMetaScript(IKvScriptHost* AHost) { FMetaScript = AHost; }
    TKvComPanel* ComPanel() const { return FComPanel; }
    QTabWidget* PageControl() const { return FPageControl; }
    TEditDialogType EditDialogType() const { return FEditDialogType; }

    bool FastChoose = false;
    QString ValueChecked = QStringLiteral("Да");
    QString ValueUnChecked = QStringLiteral("Нет");
    QFont EditFont() const;
    void SetEditFont(const QFont& AFont);

    TCallWindowEvent OnCallModal;
    TCallWindowEvent OnCallMenu;
    std::function<void(QWidget* ADialog)> OnShowDialog;
    TKvCloseDialogEvent OnCloseDialog;
    // Before a deletion (the record is still current), and once it is done: a deletion that the
    // database refuses never reaches OnRecordDeleted.
    std::function<void(QWidget* ADialog)> OnDeleteRecord;
    std::function<void(QWidget* ADialog)> OnRecordDeleted;
    TKvReplaceVariablesEvent OnReplaceVariables;
    // A grid as the Sender of a record command keeps its column layout (and selected column)
    // across the re-read: the window hooks these to its grid.
    std::function<void(QObject* Sender)> OnKeepGridLayout;
    std::function<void(QObject* Sender)> OnRestoreGridLayout;

    // ---- Cells ----
    int CellCount() const { return int(FCells.size()); }
    TKvDBCell* Cell(int AIndex) const { return FCells.at(size_t(AIndex)); }
    // By dataset name (trimmed, without case); nullptr when there is none.
    TKvDBCell* CellByName(const QString& ADataSetName) const;
    int PageCount() const { return int(FPages.size()); }
    TKvDBTabSheet* Page(int AIndex) const { return FPages.at(size_t(AIndex)); }
    bool PageExists(const QString& APage) const;
    // Raises "Не найдена закладка: " + name.
    void ActivatePage(const QString& APage);

    // ---- Commands ----
    void Prepare();
    bool Execute();
    bool Edit(QObject* Sender = nullptr);
    bool Add(QObject* Sender = nullptr);
    bool AddMaket(QObject* Sender = nullptr);
    bool Delete(QObject* Sender = nullptr);
    void OpenFile();
    void CallMenu();
    void CallEmail();
    void CallSite();
    void TuneFont();
    void ClearDialog();
    void NextPage();
    void PreviousPage();

    // ---- What the window and the cells call ----
    // The dialog's close query: false keeps it open.
    bool CloseQuery(int AModalResult);
    void TuneWindow();
    void CellChanged(TKvDBCell* ACell);
    void CallModalWindow(TKvDBCell* ACell);
    void ResetValue(TKvDBCell* ACell);
    void RunFieldScript(TKvDBCell* ACell);
    // Stops the field scripts this dialog started that still run (at its close).
    void StopFieldScripts();
    QString ReplaceScriptText(const QString& AText) const;
    QString ChangedFieldName() const { return FChangedFieldName; }
    QString ChangedFieldValue() const { return FChangedFieldValue; }
    QString PositionFields() const { return FPosistionFields; }
    QVariant PositionValues() const;

private:
    QString Replace(const QString& AText) const;
    bool IsIBXEdit() const;
    void RunScript(const QString& AScriptName);
    bool BeforeOk();
    void CopyFileOfField(TKvMetaField* AMetaField, QString& ALastTarget);
    void NewRecordValues();
    void FocusFirst();
    void CancelEdit();
    // The edit set of an edit or insert about to be shown as AType with ATitle; null for a query
    // source, which takes neither. Raises "Не указан источник" without one.
    TDataSet* BeginDialog(TEditDialogType AType, const QString& ATitle);
    // The key of the shown data set's current record (empty without one).
    QString CurrentShownKey() const;
    // Ends an insert the dialog ran: taken (AOk), it is committed, the shown set refreshed and
    // AGoAfterInsert moves to the record; otherwise the insert is cancelled. AQueryTable: the
    // record went in through the related tables of a query-and-table source. Returns AOk.
    bool EndInsert(QObject* Sender, bool AOk, bool AQueryTable, TDataSet* AEdit,
                   const std::function<void(TKvGoAfterInsert)>& AGoAfterInsert);
    TKvMetaField* FirstWithSwitch(const QString& ASwitch) const;
    QString ShownValue(TKvMetaField* AMetaField) const;
    // The key field of the edited record behind a reference field: the relation's own field for
    // a field of a related table, otherwise the field itself.
    QString OwnKeyField(TKvMetaField* AMetaField) const;
    // The field with ASwitch whose value a call button takes; null without an open edit set.
    TKvMetaField* CallField(const QString& ASwitch) const;
    // Opens the address AUrl makes of the shown value of the ASwitch field; AMissing when empty.
    void OpenShownAddress(const QString& ASwitch, const QString& AMissing,
                          const std::function<QString(const QString&)>& AUrl);

    TKvEditDlgWindow* FEditDlg = nullptr;
    QPointer<TKvMetaSource> FMetaSource;
    IKvScriptHost* FMetaScript = nullptr;
    // The depth of the script runs when the first script this dialog started began; -1: none runs.
    int FFieldScriptDepth = -1;
    // Marks the script runs started within its life as this dialog's.
    class TOwnScriptRuns {
    public:
        explicit TOwnScriptRuns(TKvDBEditDlg* ADialog);
        ~TOwnScriptRuns();

    private:
        TKvDBEditDlg* FDialog;
        int FDepth;
    };
    TKvComPanel* FComPanel = nullptr;
    std::vector<TKvDBCell*> FCells;
    std::vector<TKvDBTabSheet*> FPages;
    QString FChangedFieldName, FChangedFieldValue;
    TEditDialogType FEditDialogType = dtShow;
    QTabWidget* FPageControl = nullptr;
    QString FPosistionFields;
    QVariantList FPosistionValues;
    bool FIsOnChangeScriptRunning = false;
    // Why a script of this record's fields did not run (its error), until one runs again: OK
    // does not save the values the script was to set while it stands.
    QString FScriptFailure;
    bool FClosed = false;      // the close query ran to its end
    bool FClosedWithOk = false;
};
