#pragma once
// TFormStoredProcConfig: the set-up of a "RunStoredProc" button in its section of the window
// parameter file: the data library (ADO, BDE or IBX), the database, the procedure, the parameter
// values, the words around the generated call and the parameter dialogs (a TKvExtraLink). It can
// generate the call text for a check. Not modal: its owner is disabled while it is open.
#include "foundation/KvConst.h"
#include "framework/core/Events.h"

#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;
#include "framework/db/firebird/IBDatabase.h"
class TKvComPanel;
class TKvDataInputDlg;
class TKvEnvironment;
class TKvExtraLink;

// A combo box that tells before its list drops down.
class TKvDropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TFormStoredProcConfig : public QWidget {
    Q_OBJECT
public:
    explicit TFormStoredProcConfig(QWidget* AOwner = nullptr);
    ~TFormStoredProcConfig() override;

    QStringList& IBXAliases() { return FIBXAliases; }
    TNotifyEvent OnIBXAliasChange;
    TIBDatabase* IBDatabase() const { return FIBDatabase; }
    void SetIBDatabase(TIBDatabase* AValue) { FIBDatabase = AValue; }
    const QString& CurrentAlias() const { return FCurrentAlias; }
    const QString& Mode() const { return FBDE_ADO_Mode; }
    bool Filled() const { return FFilled; }
    // The main window's environment and modal window call, for generating the call.
    void SetEnvironment(TKvEnvironment* AValue) { FEnvironment = AValue; }
    TCallWindowEvent OnCallWindow;

    void SetIniFile(const QString& AFileName) { FIniFile = AFileName; }
    void SetSection(const QString& ASection) { FSecsion = ASection; }
    // Disables the owner and loads the parameters.
    void Init();
    void LoadParameters();
    void SaveParameters();
    void FillStoredProcs();
    // The procedure names the database reports (a query per mode); how many times it asked.
    int ProcedureQueries() const { return FQueries; }

    void KvComPanel1OkClick();
    void KvComPanel1CancelClick();
    void AddParameter();    // "Добавить"
    void DeleteParameter(); // "Удалить"
    void EditDialogs();     // "Диалоги"
    void Generate();        // "Сгенерировать"
    void ChooseAlias(const QString& AAlias);
    void SwapCells(int ARowFrom, int ARowTo);
    // The values of the value column below the header.
    QStringList ParameterValues() const;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    void SetMode(const QString& AMode);
    void NumberRows();
    void FillAliases();
    QStringList QueryProcedureNames(const QString& AMode);

    // The form's widgets and components, as the constructor lays them out.
    struct TUi {
        QRadioButton* rbADO = nullptr;
        QRadioButton* rbBDE = nullptr;
        QRadioButton* rbIBX = nullptr;
        QLabel* lblDatabase = nullptr;
        QLineEdit* ADOConnectionString = nullptr;
        TKvDropDownCombo* AliasNames = nullptr;
        TKvDropDownCombo* StoredProc = nullptr;
        QTableWidget* Parameters = nullptr;
        QPushButton* btnAdd = nullptr;
        QPushButton* btnDelete = nullptr;
        QPushButton* btnDialogs = nullptr;
        QLineEdit* edtScriptBegin = nullptr;
        QLineEdit* edtScriptEnd = nullptr;
        QPlainTextEdit* memSQLText = nullptr;
        QPushButton* btnGenerate = nullptr;
        QTabWidget* PageControl = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
        TKvDataInputDlg* dlgStoredDialog = nullptr;
        TKvExtraLink* lnkStoredExtraLink = nullptr;
    };
    TUi FUi;

    QStringList FIBXAliases;
    TKvEnvironment* FEnvironment = nullptr;
    QPointer<TIBDatabase> FIBDatabase;
    QString FCurrentAlias;
    QString FIniFile;
    QString FSecsion;
    QString FBDE_ADO_Mode = QStringLiteral("bde");
    bool FFilled = false;
    int FQueries = 0;
    int FDragRow = -1;
    QPointer<QWidget> FDisabledOwner;
    // The owner's control that had the focus, given it back with the owner.
    QPointer<QWidget> FOwnerFocus;
    void EnableOwner();
};
