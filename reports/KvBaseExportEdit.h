#pragma once
// TfrmBaseExport: the editor of a template report ("Редактор экспорта"). It edits a copy of the
// report: template and output file, type, encoding and flags, the report's own sources with their
// master-detail links, and the tags (one row each: source, field, tag text, switches). From it the
// template can be opened in its application and tags and markers inserted into it, the wizard run,
// and the report or its tags imported and exported. TfrmKvSwitches edits the switches of one tag.
#include <QDialog>
#include <QKeySequence>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class QToolBar;
class TDataSet;
class TKvBaseExport;
class TKvComboEdit;
class TKvComPanel;
class TTag;

class TfrmKvSwitches : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKvSwitches(QWidget* AOwner = nullptr);
    // Shows the switches of ATag; the cell and the sheet only where ACells (the spreadsheet kinds).
    void ShowTag(const TTag& ATag, bool ACells);
    // The switch text the dialog gives: SHEET, CELL, RECNO, NOTRIM, the function, each + "; ".
    QString SwitchText() const;

private:
    // The dialog's widgets, as the constructor lays them out.
    struct TUi {
        QSpinBox* speRecNo = nullptr;
        QLineEdit* edtCell = nullptr;
        QSpinBox* speSheet = nullptr;
        QCheckBox* chkNoTrim = nullptr;
        QComboBox* cbxFunction = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;
};

class TfrmBaseExport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBaseExport(QWidget* AOwner = nullptr);
    ~TfrmBaseExport() override;

    // The copy of the report the form edits (not owned); set before Prepare.
    TKvBaseExport* EditedReport() const { return FBaseExport; }
    void SetEditedReport(TKvBaseExport* AReport) { FBaseExport = AReport; }
    TKvBaseExport* OpenTemplateReport() const { return FOpenTemplate; }

    void Prepare();
    void Apply();
    void Tune();
    bool RecordExists(const QString& SourceName, const QString& FieldName) const;
    // The ellipsis of the field grid's column (1 field, 2 tag, 3 switches) on the current row.
    void FieldEllipsis(int AColumn);
    void ImportReport(const QString& AFileName);
    void ExportReport(const QString& AFileName);
    void ImportFields(const QString& AFileName);
    void ExportFields(const QString& AFileName);
    void TemplatePathChanged(const QString& AText);

    // Run by OK after the form's values went into the copy: the save of the settings, while the
    // form is open, so that a file that cannot take them keeps the form and the typed work.
    std::function<void(TKvBaseExport* ACopy)> Save;
    bool Saved() const { return FSaved; }

    void done(int AResult) override;

private:
    // The typed texts fit the settings file's code page; otherwise the user is told naming the
    // field, the field gets the focus, and false.
    bool CheckTexts();
    bool FSaved = false;
    QWidget* CreateGeneralPage();
    QWidget* CreateFieldsPage();
    void ConnectSettings();
    QAction* MakeAction(const QString& AName, const QString& ACaption, const QString& AHint, const QKeySequence& AKey,
                        std::function<void()> AHandler);
    void Run(QAction* AAction, const std::function<void()>& AHandler);
    void AddRow(const QStringList& ACells, int AAt = -1);
    QStringList Row(int ARow) const;
    QString CurrentSource() const;
    void AppendFieldsOf(const QString& AName, TDataSet* ADataSet);
    TDataSet* PrepareSourceForFields(int AIndex, const QString& ANamePrefix);
    void UpdateTypeControls();
    void FillExternal();
    void FillSources();
    QString ChooseString(const QString& ACaption, const QStringList& AItems, const QString& ACurrent, bool* AOk);
    void CheckTemplateOpen() const;

    void FillFieldsExecute();
    void EraseFieldsExecute();
    void AddSourceTagsExecute();
    void DeleteSourceTagsExecute();
    void DeleteFieldExecute();
    void MoveLine(int ADelta);
    void EditTemplateExecute();
    void InsertTagExecute();
    void RollExecute(bool AGroup);
    void WizardExecute();
    void SourceConfigExecute();
    void SourceAddExecute();
    void SourceDeleteExecute();
    void SourceRenameExecute();
    void SourceSubordinateExecute();
    void SourceReleaseExecute();
    void CheckPath(bool ATemplate);
    void OpenFileExecute();

    // The form's widgets and commands, as the constructor lays them out.
    struct TUi {
        // Controls of the page "Общие настройки".
        QTabWidget* PageControl = nullptr;
        QComboBox* cbxTypeReport = nullptr;
        QComboBox* cbxEncoding = nullptr;
        TKvComboEdit* edtTemplate = nullptr;
        TKvComboEdit* edtNewFile = nullptr;
        QListWidget* lbxExternal = nullptr;
        QTableWidget* grdSources = nullptr;
        QLineEdit* edtSheets = nullptr;
        QCheckBox* chkCheckedTag = nullptr;
        QCheckBox* chkNoQueryReplace = nullptr;
        QCheckBox* chkVisible = nullptr;
        QCheckBox* chkDeleteGroup = nullptr;
        QCheckBox* chkAskFileName = nullptr;
        // The page "Поля".
        QTableWidget* grdFields = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;

        // Commands of the page "Поля".
        QAction* actWizard = nullptr;
        QAction* actFillFields = nullptr;
        QAction* actEraseFields = nullptr;
        QAction* actAddSourceTags = nullptr;
        QAction* actDeleteSourceTags = nullptr;
        QAction* actImportFields = nullptr;
        QAction* actExportFields = nullptr;
        QAction* actAddField = nullptr;
        QAction* actAddFieldBySample = nullptr;
        QAction* actDeleteField = nullptr;
        QAction* actLineUp = nullptr;
        QAction* actLineDown = nullptr;
        QAction* actEditTemplate = nullptr;
        QAction* actInsertTag = nullptr;
        QAction* actRoll = nullptr;
        QAction* actGroup = nullptr;
        // Commands of the sources.
        QAction* actSourceConfig = nullptr;
        QAction* actSourceAdd = nullptr;
        QAction* actSourceDelete = nullptr;
        QAction* actSourceRename = nullptr;
        QAction* actSourceSubordinate = nullptr;
        QAction* actSourceRelease = nullptr;
    };
    TUi FUi;

    TKvBaseExport* FBaseExport = nullptr; // not owned
    TKvBaseExport* FOpenTemplate = nullptr;
    bool FPreparing = false;
};
