#pragma once
// TOptionsForm: the step editor of a linked-records button. The steps of the button are edited
// in a scratch copy and written into the window parameter file when the dialog closes with OK,
// its close box or otherwise; Esc leaves the window parameter file as it was (the dialog has no
// cancel button, and Esc is how a user leaves a dialog without its changes).
#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TKvComPanel;
class TKvIniFile;
class TValueListEditor;

class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* AOwner = nullptr);
    ~TOptionsForm() override;

    // The window parameter file and the button's section the steps are read from and written to.
    void SetIniFile(const QString& AFileName) { FIniFile = AFileName; }
    void SetSectionName(const QString& ASection) { FSectionName = ASection; }

    void LoadSteps();
    void SaveSteps();
    void LoadStep(const QString& AStep);
    void SaveStep(const QString& AStep);
    // Saves the step shown; false, told, when a text of it cannot be stored.
    bool KeepStep();
    void SaveStepList();
    void AddStep(const QString& AStep, bool ALoading);
    void DeleteStep();
    void SetDefaults();
    void ClearFields();
    void BuildQuery();
    void CheckConnections();
    static bool IsSQLKeyword(const QString& AWord);
    // The scratch file of the open dialog.
    QString ScratchFile() const { return FScratch; }

    // Runs the steps' loading on first show (FormActivate).
    void Activate();

    // Closing saves the steps, except after Esc.
    void done(int AResult) override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    QLineEdit* Field(const QString& AKey) const { return FUi.Fields.value(AKey); }
    QString CurrentStep() const;
    void ShowStatus(const QString& AText);

    // The dialog's widgets, as the constructor lays them out.
    struct TUi {
        QTreeWidget* Steps = nullptr;
        QWidget* LeftSide = nullptr;
        QWidget* Pages = nullptr;
        // "Загрузка данных, подождите..." and "Сохранение данных, подождите..." in place of the sides.
        QLabel* StatusText = nullptr;
        TValueListEditor* ExchangeFields = nullptr;
        TValueListEditor* ReplacedSymbols = nullptr;
        QTextEdit* Query = nullptr;
        QTextEdit* AdapterParameters = nullptr;
        QLabel* ImportStatus = nullptr;
        QLabel* ExportStatus = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
        // The single-line fields by their key ("IMPORT_ADRRESS", "DATE_FORMAT_EXP", ...).
        QMap<QString, QLineEdit*> Fields;
    };
    TUi FUi;

    QString FIniFile;
    QString FSectionName;
    bool FLoading = true;
    bool FActivated = false;
    bool FClosed = false;
    QString FScratch;
    QString FCurrent;
};

// Config of the exchange library for MoveLinked: the step editor on the file and section.
bool VantrelConfig(const QString& AIniFile, const QString& ASection, QObject* AOwner);
