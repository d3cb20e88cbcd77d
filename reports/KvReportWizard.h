#pragma once
// TfrmKvReportWizard: "Мастер создания шаблона". On a working copy of a report the user picks the
// template file, the sources for a new template, each source's fields in their order, one grouping
// field per source and the sources that roll. The choices go into the copy's wizard list.
#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TExportSourceItem;
class TKvBaseExport;
class TKvComboEdit;

class TfrmKvReportWizard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKvReportWizard(QWidget* AOwner = nullptr);
    ~TfrmKvReportWizard() override;

    TKvBaseExport* BaseExport() const { return FBaseExport; }
    // Sets the copy and shows its state (the wizard's first page).
    void SetBaseExport(TKvBaseExport* AValue);

    int ActiveSourceIndex() const { return FActiveSourceIndex; }

    void FormShow();
    void edtTemplateFileChange();
    void btnNextClick();
    void btnPriorClick();
    void actAddExportAllExecute();
    void actAddExportExecute();
    void actDeleteExportExecute();
    void actDeleteExportAllExecute();
    void actAddFieldsAllExecute();
    void actAddFieldExecute();
    void actDeleteFieldExecute();
    void actDeleteFieldsAllExecute();
    void cbxGroupFieldChange();
    void clbRollSourcesClick();

private:
    TExportSourceItem* ActiveItem() const;
    void RebuildExportSources();
    void UpdateNext();
    void ShowPage(QWidget* APage);
    void FillExportFields();
    void FillGroupField();
    void EnableFieldActions();

    // The wizard's pages, widgets and commands, as the constructor lays them out.
    struct TUi {
        QStackedWidget* Pages = nullptr;
        QWidget* tstMain = nullptr;
        QWidget* tstExportFields = nullptr;
        QWidget* tstRollSources = nullptr;
        TKvComboEdit* edtTemplateFile = nullptr;
        QComboBox* cbxTypeReport = nullptr;
        QListWidget* lbxSources = nullptr;
        QListWidget* lbxExportSources = nullptr;
        QLabel* lblSourceName = nullptr;
        QListWidget* lbxFields = nullptr;
        QListWidget* lbxExportFields = nullptr;
        QComboBox* cbxGroupField = nullptr;
        QListWidget* clbRollSources = nullptr;
        QPushButton* btnPrior = nullptr;
        QPushButton* btnNext = nullptr;
        QPushButton* btnOK = nullptr;
        QPushButton* btnCancel = nullptr;
        QAction* actAddExportAll = nullptr;
        QAction* actAddExport = nullptr;
        QAction* actDeleteExport = nullptr;
        QAction* actDeleteExportAll = nullptr;
        QAction* actAddFieldsAll = nullptr;
        QAction* actAddField = nullptr;
        QAction* actDeleteField = nullptr;
        QAction* actDeleteFieldsAll = nullptr;
    };
    TUi FUi;

    TKvBaseExport* FBaseExport = nullptr;
    QStringList FCaptionsList;
    int FActiveSourceIndex = -1;
    // The wizard's entries: offered (not chosen) and chosen in order; the copy's wizard list gets
    // copies of the chosen ones after every change.
    std::vector<std::unique_ptr<TExportSourceItem>> FOwned;
    QList<TExportSourceItem*> FAvailable;
    QList<TExportSourceItem*> FChosen;
    void SyncWizardList();
    void btnOKClick();
    void done(int AResult) override;
};
