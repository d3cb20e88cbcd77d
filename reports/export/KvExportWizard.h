#pragma once
// The dataset export wizard: TKvExportWizard owns one modal form, TfrmKvDataExport ("Мастер
// экспорта"), in which the user chooses the format and the file, the fields and the options of the
// format and starts the export. The settings are kept per user in the ini store of the registry
// values (package "Common", application "Export").
#include "foundation/TsReg.h"
#include "framework/core/Component.h"
#include "framework/core/Events.h"
#include "reports/export/KvExporter.h"

#include <QDialog>
#include <QPointer>
#include <QTableView>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

class QTreeWidget;
class TDataSet;
class TKvExportWizard;

using TPercentProgressEvent = std::function<void(QObject* Sender, int APercentValue, const QString& AProgressText)>;

// A font box of an options page: the font's name, a sample and a "..." button.
struct TKvFontBox {
    QLineEdit* Edit = nullptr;
    QLabel* Sample = nullptr;
    QPushButton* Button = nullptr;
};

class TfrmKvDataExport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKvDataExport(TKvExportWizard* AWizard);
    ~TfrmKvDataExport() override;

    // The header and footer memos and the fonts of a format's options page (null when it has none).
    QPlainTextEdit* HeaderMemo(TKvExportFormat AFormat) const { return FHeaderMemo[AFormat]; }
    QPlainTextEdit* FooterMemo(TKvExportFormat AFormat) const { return FFooterMemo[AFormat]; }
    const TKvFontBox& HeaderFontBox(TKvExportFormat AFormat) const { return FHeaderFont[AFormat]; }
    const TKvFontBox& DataFontBox(TKvExportFormat AFormat) const { return FDataFont[AFormat]; }
    // The options of each format's writer (what the controls edit).
    TKvExportOptions& Options(TKvExportFormat AFormat) { return FOptions[AFormat]; }

    TKvExportFormat Format() const;
    QString StatusInfo() const { return FStatusInfo; }
    bool Aborted() const { return FAborted; }
    bool Running() const { return FRunning; }
    // The initial folder of the save dialog.
    QString InitialDir() const;

    // The form's activation: first page, fields from the grid, settings from the store.
    void Activate();
    // Shows the form modally; true when an export ran to its end.
    bool Execute(const QString& AFileName);
    // "Готово".
    void RunExport();

    TTsRegistry& Registry() { return FTsRegistry; }

    // Esc and closing the window: "Отмена" outside an export, the stop question during one.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvent) override;

private:
    QWidget* BuildFormatPage();
    QWidget* BuildFieldsPage();
    QWidget* BuildOptionsPage(TKvExportFormat AFormat, bool AFonts);
    QWidget* BuildHtmlPage();
    QWidget* BuildTextPage();
    QWidget* BuildSqlPage();
    QWidget* PageFrame(const QString& ATitle, const QString& AHint, QWidget* ABody);
    void BuildFontBox(TKvExportFormat AFormat, bool AHeader, QWidget* AParent, class QGridLayout* ALayout, int ARow);
    void ChooseFont(TKvExportFormat AFormat, bool AHeader);
    void ShowFont(TKvExportFormat AFormat, bool AHeader);
    void FormatChanged();
    void AsciiTypeChanged(int AIndex);
    void SeparatorChanged();
    void HtmlTemplateChanged(int AIndex);
    void FileNameChanged();
    void ChooseFileName();
    void ShowPage(int APage);
    void Next();
    void Back();
    void UpdateCaption();
    void CancelClicked();
    void SetRunning(bool ARunning);
    void FillFields();
    void LoadSettings();
    void SaveSettings();
    // The texts of a format's options page the settings file is to hold fit its code page;
    // otherwise the user is told naming the field, the field gets the focus, and false.
    bool CheckOptionTexts(TKvExportFormat AFormat);
    void WriteSettings(TTsRegistry& r);
    void ControlsFromOptions();
    QString ChangeExtension(const QString& AFileName) const;
    int OptionsPage(TKvExportFormat AFormat) const;
    void SetInitialDir(const QString& AFolder);

    // The form's widgets, as the constructor lays them out (object names as the members).
    struct TUi {
        QStackedWidget* pcMain = nullptr;
        QLabel* lblStepCaption = nullptr;
        QLabel* lblStepHint = nullptr;
        QTreeWidget* lvwFormat = nullptr;
        QLabel* lblFileName = nullptr;
        QLineEdit* edtFileName = nullptr;
        QPushButton* btnFileName = nullptr;
        QCheckBox* chkRunViewer = nullptr;
        QTreeWidget* lvwFields = nullptr;
        QPushButton* btnSelectAll = nullptr;
        QPushButton* btnUnselectAll = nullptr;
        QComboBox* cbxHTMLTemplate = nullptr;
        QLabel* pnlHTMLHead = nullptr;
        QLabel* pnlHTMLRow1 = nullptr;
        QLabel* pnlHTMLRow2 = nullptr;
        QSpinBox* spnHTMLMaxRecords = nullptr;
        QComboBox* cbxASCIIType = nullptr;
        std::array<QRadioButton*, 6> rbSeparator{};
        QLineEdit* edtOtherSeparator = nullptr;
        QLineEdit* edtSQLTableName = nullptr;
        QCheckBox* chkSQLCreateTable = nullptr;
        QLineEdit* edtSQLCommitStatement = nullptr;
        QSpinBox* spnSQLCommitRecCount = nullptr;
        QPushButton* btnBack = nullptr;
        QPushButton* btnNext = nullptr;
        QPushButton* btnFinish = nullptr;
        QPushButton* btnCancel = nullptr;
    };
    TUi FUi;

    TKvExportWizard* FExportWizard;
    TTsRegistry FTsRegistry;
    bool FAborted = false;
    bool FRunning = false;
    bool FExported = false;
    QString FStatusInfo;
    int FExportPercent = -1;
    QString FFileName = QStringLiteral("export");
    QString FInitialDir;
    QHash<QString, bool> FViewerKnown; // extension -> a program is registered
    std::array<TKvExportOptions, KvExportFormatCount> FOptions;
    std::array<QPlainTextEdit*, KvExportFormatCount> FHeaderMemo{};
    std::array<QPlainTextEdit*, KvExportFormatCount> FFooterMemo{};
    std::array<TKvFontBox, KvExportFormatCount> FHeaderFont{};
    std::array<TKvFontBox, KvExportFormatCount> FDataFont{};
    std::array<int, KvExportFormatCount> FPageOf{};
    bool FBackEnabled = false, FNextEnabled = true;
    class TLongOperation* FOperation = nullptr;
};

class TKvExportWizard : public TComponent {
    Q_OBJECT
public:
    explicit TKvExportWizard(QObject* AOwner = nullptr);
    ~TKvExportWizard() override;

    // The grid whose data set and shown columns are exported.
    QTableView* DBGrid() const { return FDBGrid; }
    void SetDBGrid(QTableView* AGrid) { FDBGrid = AGrid; }
    TDataSet* DataSet() const;
    QString DefaultDir() const { return FDefaultDir; }
    void SetDefaultDir(const QString& AValue) { FDefaultDir = AValue; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }
    int DefaultCharset() const { return FDefaultCharset; }
    void SetDefaultCharset(int AValue) { FDefaultCharset = AValue; }
    QString StatusInfo() const;
    QString RegistryAppName() const { return FfrmExport->Registry().AppName; }
    void SetRegistryAppName(const QString& AValue) { FfrmExport->Registry().AppName = AValue; }
    QString RegistryPackageName() const { return FfrmExport->Registry().PackageName; }
    void SetRegistryPackageName(const QString& AValue) { FfrmExport->Registry().PackageName = AValue; }

    TNotifyEvent BeforeExport;
    TNotifyEvent AfterExport;
    TPercentProgressEvent OnPercentExport;

    // Shows the wizard; true when the export ran to its end and the form closed with OK.
    bool Execute();
    TfrmKvDataExport* Form() const { return FfrmExport; }

private:
    TfrmKvDataExport* FfrmExport;
    QPointer<QTableView> FDBGrid;
    QString FDefaultDir;
    QString FFileName = QStringLiteral("export");
    int FDefaultCharset = 204;
};

// The wizard's texts.
namespace kvexport {
extern const QString Caption;       // "Мастер экспорта"
extern const QString AskAbort;      // "Прервать экспорт данных?"
extern const QString ErrExecute;    // "Ошибка экспорта данных"
extern const QString ErrNotSave;    // "Возможно файл открыт ..."
extern const QString StepFromSteps; // " (Шаг %d из %d) "
extern const QString StatusFormat;  // "Экспорт данных в формат %s"
QString FormatName(TKvExportFormat AFormat);
QString FormatDescription(TKvExportFormat AFormat);
} // namespace kvexport
