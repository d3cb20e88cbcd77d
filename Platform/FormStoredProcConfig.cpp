#include "Platform/FormStoredProcConfig.h"

#include "Common/KvEnvironment.h"
#include "data/KvExtraLink.h"
#include "data/KvStoredProc.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/db/Field.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Session.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/db/sql/TransactionGuard.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kProcedureNamesSql = QStringLiteral(
    "select\n"
    "  trim(coalesce(trim(p.rdb$package_name) || '.', '') || p.RDB$PROCEDURE_NAME) as name\n"
    "from rdb$procedures p\n"
    "where coalesce(p.rdb$system_flag, 0) = 0\n"
    "order by 1");

QString Key(const char* AName)
{
    return QString::fromLatin1(AName);
}

} // namespace

void TKvDropDownCombo::showPopup()
{
    if (OnDropDown)
        KvGuard([this] { OnDropDown(); });
    QComboBox::showPopup();
}

TFormStoredProcConfig::TFormStoredProcConfig(QWidget* AOwner) : QWidget(AOwner, Qt::Window | Qt::Dialog)
{
    setObjectName(QStringLiteral("FormStoredProcConfig"));
    setWindowTitle(QStringLiteral("Выбор хранимой процедуры"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(501, 372);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);

    auto* page1 = new QWidget(PageControl);
    auto* grid = new QGridLayout(page1);
    auto* group = new QGroupBox(QStringLiteral("Использовать"), page1);
    auto* groupLayout = new QHBoxLayout(group);
    rbADO = new QRadioButton(QStringLiteral("ADO"), group);
    rbBDE = new QRadioButton(QStringLiteral("BDE"), group);
    rbIBX = new QRadioButton(QStringLiteral("IBX"), group);
    rbADO->setObjectName(QStringLiteral("rbADO"));
    rbBDE->setObjectName(QStringLiteral("rbBDE"));
    rbIBX->setObjectName(QStringLiteral("rbIBX"));
    for (QRadioButton* rb : {rbADO, rbBDE, rbIBX})
        groupLayout->addWidget(rb);
    grid->addWidget(group, 0, 0, 1, 3);
    lblDatabase = new QLabel(QStringLiteral("Имя базы данных"), page1);
    lblDatabase->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lblDatabase, 1, 0);
    ADOConnectionString = new QLineEdit(page1);
    ADOConnectionString->setObjectName(QStringLiteral("ADOConnectionString"));
    AliasNames = new TKvDropDownCombo(page1);
    AliasNames->setObjectName(QStringLiteral("AliasNames"));
    AliasNames->setEditable(true);
    auto* databaseBox = new QHBoxLayout();
    databaseBox->addWidget(ADOConnectionString);
    databaseBox->addWidget(AliasNames);
    grid->addLayout(databaseBox, 1, 1, 1, 2);
    auto* procLabel = new QLabel(QStringLiteral("Хранимая процедура"), page1);
    procLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(procLabel, 2, 0);
    StoredProc = new TKvDropDownCombo(page1);
    StoredProc->setObjectName(QStringLiteral("StoredProc"));
    StoredProc->setEditable(true);
    grid->addWidget(StoredProc, 2, 1, 1, 2);
    Parameters = new QTableWidget(1, 2, page1);
    Parameters->setObjectName(QStringLiteral("Parameters"));
    Parameters->setHorizontalHeaderLabels({QStringLiteral(" №"), QStringLiteral(" Значение параметра")});
    Parameters->verticalHeader()->hide();
    Parameters->verticalHeader()->setDefaultSectionSize(18);
    Parameters->setColumnWidth(0, 30);
    Parameters->setColumnWidth(1, 166);
    Parameters->viewport()->installEventFilter(this);
    grid->addWidget(Parameters, 3, 0, 3, 2);
    btnAdd = new QPushButton(QStringLiteral("Добавить"), page1);
    btnDelete = new QPushButton(QStringLiteral("Удалить"), page1);
    btnDialogs = new QPushButton(QStringLiteral("Диалоги"), page1);
    grid->addWidget(btnAdd, 3, 2);
    grid->addWidget(btnDelete, 4, 2);
    grid->addWidget(btnDialogs, 5, 2);
    PageControl->addTab(page1, QStringLiteral("Процедура"));

    auto* page2 = new QWidget(PageControl);
    auto* form = new QGridLayout(page2);
    form->addWidget(new QLabel(QStringLiteral("Начало"), page2), 0, 0);
    edtScriptBegin = new QLineEdit(page2);
    edtScriptBegin->setObjectName(QStringLiteral("edtScriptBegin"));
    form->addWidget(edtScriptBegin, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Конец"), page2), 1, 0);
    edtScriptEnd = new QLineEdit(page2);
    edtScriptEnd->setObjectName(QStringLiteral("edtScriptEnd"));
    form->addWidget(edtScriptEnd, 1, 1);
    memSQLText = new QPlainTextEdit(page2);
    memSQLText->setObjectName(QStringLiteral("memSQLText"));
    memSQLText->setReadOnly(true);
    memSQLText->setBackgroundRole(QPalette::Button);
    form->addWidget(memSQLText, 2, 0, 1, 2);
    btnGenerate = new QPushButton(QStringLiteral("Сгенерировать"), page2);
    form->addWidget(btnGenerate, 3, 1, Qt::AlignRight);
    PageControl->addTab(page2, QStringLiteral("Скрипты"));

    KvComPanel1 = new TKvComPanel(this);
    layout->addWidget(KvComPanel1);
    KvComPanel1->OnOkClick = [this](QObject*) { KvGuard([this] { KvComPanel1OkClick(); }); };
    KvComPanel1->OnCancelClick = [this](QObject*) { KvComPanel1CancelClick(); };

    dlgStoredDialog = new TKvDataInputDlg(this);
    lnkStoredExtraLink = new TKvExtraLink(this);
    lnkStoredExtraLink->SetDataInputDlg(dlgStoredDialog);
    lnkStoredExtraLink->SpecialClientDataSetName = QStringLiteral("SpecialClientDataSet");

    KvConnect(rbADO, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetMode(QStringLiteral("ado"));
    });
    KvConnect(rbBDE, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetMode(QStringLiteral("bde"));
    });
    KvConnect(rbIBX, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetMode(QStringLiteral("ibx"));
    });
    KvConnect(btnAdd, &QPushButton::clicked, this, [this](bool) { AddParameter(); });
    KvConnect(btnDelete, &QPushButton::clicked, this, [this](bool) { DeleteParameter(); });
    KvConnect(btnDialogs, &QPushButton::clicked, this, [this](bool) { EditDialogs(); });
    KvConnect(btnGenerate, &QPushButton::clicked, this, [this](bool) { Generate(); });
    AliasNames->OnDropDown = [this] { FillAliases(); };
    KvConnect(AliasNames, &QComboBox::textActivated, this, [this](const QString& a) { ChooseAlias(a); });
    StoredProc->OnDropDown = [this] {
        if (!FFilled)
            FillStoredProcs();
    };
    ADOConnectionString->hide();
}

TFormStoredProcConfig::~TFormStoredProcConfig()
{
    if (FDisabledOwner)
        FDisabledOwner->setEnabled(true);
}

void TFormStoredProcConfig::Init()
{
    if (QWidget* owner = parentWidget()) {
        FDisabledOwner = owner;
        owner->setEnabled(false);
        // The dialog itself stays usable although its owner is disabled.
        setEnabled(true);
    }
    LoadParameters();
    dlgStoredDialog->OnCallWindow = OnCallWindow;
}

void TFormStoredProcConfig::closeEvent(QCloseEvent* AEvent)
{
    if (FDisabledOwner)
        FDisabledOwner->setEnabled(true);
    FDisabledOwner = nullptr;
    QWidget::closeEvent(AEvent);
}

void TFormStoredProcConfig::SetMode(const QString& AMode)
{
    FBDE_ADO_Mode = AMode;
    const bool ado = AMode == QLatin1String("ado");
    ADOConnectionString->setVisible(ado);
    AliasNames->setVisible(!ado);
    lblDatabase->setText(ado ? QStringLiteral("Строка соединения") : QStringLiteral("Имя базы данных"));
    if (AMode == QLatin1String("ibx")) {
        edtScriptBegin->setText(QStringLiteral("EXECUTE PROCEDURE "));
        edtScriptEnd->clear();
    }
}

void TFormStoredProcConfig::NumberRows()
{
    for (int row = 0; row < Parameters->rowCount(); ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        Parameters->setItem(row, 0, number);
        if (!Parameters->item(row, 1))
            Parameters->setItem(row, 1, new QTableWidgetItem());
    }
}

QStringList TFormStoredProcConfig::ParameterValues() const
{
    QStringList values;
    for (int row = 0; row < Parameters->rowCount(); ++row) {
        const QTableWidgetItem* item = Parameters->item(row, 1);
        values << (item ? item->text() : QString());
    }
    return values;
}

void TFormStoredProcConfig::LoadParameters()
{
    const TKvIniFile ini(FIniFile);
    const QString mode = ini.ReadString(FSecsion, Key("STORED_PROC_ADO_BDE"), QStringLiteral("bde")).toLower();
    const QString database = ini.ReadString(FSecsion, Key("STORED_PROC_DATABASE"), QString());
    if (mode == QLatin1String("ado")) {
        ADOConnectionString->setText(database);
        rbADO->setChecked(true);
        SetMode(QStringLiteral("ado"));
    } else {
        AliasNames->setCurrentText(database);
        FCurrentAlias = database;
        QRadioButton* rb = mode == QLatin1String("ibx") ? rbIBX : rbBDE;
        rb->setChecked(true);
        SetMode(mode == QLatin1String("ibx") ? QStringLiteral("ibx") : QStringLiteral("bde"));
        edtScriptBegin->setText(
            ini.ReadString(FSecsion, Key("STORED_PROC_SCRIPTBEGIN"), QStringLiteral("EXECUTE PROCEDURE")));
        edtScriptEnd->setText(ini.ReadString(FSecsion, Key("STORED_PROC_SCRIPTEND"), QStringLiteral(";")));
    }
    StoredProc->setCurrentText(ini.ReadString(FSecsion, Key("STORED_PROC_NAME"), QString()));
    const QStringList values = ini.ReadStrings(FSecsion, Key("STORED_PROC_PARAMETERS"));
    Parameters->clearContents();
    Parameters->setRowCount(qMax(1, int(values.size())));
    NumberRows();
    for (int i = 0; i < values.size(); ++i)
        Parameters->item(i, 1)->setText(values.at(i));
    lnkStoredExtraLink->LoadFromFile(FIniFile, FSecsion);
}

void TFormStoredProcConfig::SaveParameters()
{
    if (QFile::exists(FIniFile))
        QFile::setPermissions(FIniFile, QFile::permissions(FIniFile) | QFileDevice::WriteOwner);
    {
        TKvIniFile ini(FIniFile);
        ini.WriteString(FSecsion, Key("STORED_PROC_NAME"), StoredProc->currentText());
        if (FBDE_ADO_Mode == QLatin1String("ado")) {
            ini.WriteString(FSecsion, Key("STORED_PROC_ADO_BDE"), QStringLiteral("ado"));
            ini.WriteString(FSecsion, Key("STORED_PROC_DATABASE"), ADOConnectionString->text());
        } else {
            ini.WriteString(FSecsion, Key("STORED_PROC_ADO_BDE"), FBDE_ADO_Mode);
            ini.WriteString(FSecsion, Key("STORED_PROC_DATABASE"), AliasNames->currentText());
            ini.WriteString(FSecsion, Key("STORED_PROC_SCRIPTBEGIN"), edtScriptBegin->text());
            ini.WriteString(FSecsion, Key("STORED_PROC_SCRIPTEND"), edtScriptEnd->text());
        }
        QStringList values = ParameterValues();
        if (values.size() == 1 && values.first().isEmpty())
            values.clear();
        ini.WriteStrings(FSecsion, Key("STORED_PROC_PARAMETERS"), values);
        ini.UpdateFile();
    }
    lnkStoredExtraLink->SaveToFile(FIniFile, FSecsion);
}

void TFormStoredProcConfig::FillAliases()
{
    const QString current = AliasNames->currentText();
    AliasNames->clear();
    AliasNames->addItems(FBDE_ADO_Mode == QLatin1String("ibx") ? FIBXAliases : Session().GetAliasNames());
    AliasNames->setCurrentText(current);
}

void TFormStoredProcConfig::ChooseAlias(const QString& AAlias)
{
    FCurrentAlias = AAlias;
    FFilled = false;
    if (FBDE_ADO_Mode == QLatin1String("ibx") && OnIBXAliasChange)
        OnIBXAliasChange(this);
}

QStringList TFormStoredProcConfig::QueryProcedureNames(const QString& AMode)
{
    QStringList names;
    ++FQueries;
    if (AMode == QLatin1String("ibx")) {
        TIBTransaction transaction;
        transaction.SetDefaultDatabase(FIBDatabase);
        TIBQuery query;
        query.SetDatabase(FIBDatabase);
        query.SetTransaction(&transaction);
        query.SetSQL(kProcedureNamesSql);
        // Only read: the guard rolls the transaction back however the reading ends.
        TTransactionGuard reading(transaction);
        query.Open();
        for (; !query.Eof(); query.Next())
            names << query.FieldByName(QStringLiteral("NAME"))->AsString();
        query.Close();
    } else if (AMode == QLatin1String("bde")) {
        // Of the BDE drivers only InterBase keeps stored procedures.
        if (Session().GetAliasDriverName(FCurrentAlias).compare(QLatin1String("INTRBASE"), Qt::CaseInsensitive) == 0) {
            TQuery query;
            query.SetDatabaseName(FCurrentAlias);
            query.SetSQL(kProcedureNamesSql);
            query.Open();
            for (; !query.Eof(); query.Next())
                names << query.FieldByName(QStringLiteral("NAME"))->AsString();
            query.Close();
        }
    } else {
        // The connection must open; its back ends (Jet as SQLite, ODBC) name no procedures here.
        TADOConnection connection;
        connection.SetConnectionString(ADOConnectionString->text());
        connection.Open();
        connection.Close();
    }
    return names;
}

void TFormStoredProcConfig::FillStoredProcs()
{
    const QString mode = FBDE_ADO_Mode;
    QString error;
    if (mode == QLatin1String("bde")) {
        if (FCurrentAlias.isEmpty() && AliasNames->currentText().isEmpty()) {
            ShowError(QStringLiteral("Не определен алиас базы данных."), QString());
            return;
        }
        if (FCurrentAlias.isEmpty())
            FCurrentAlias = AliasNames->currentText();
        error = QStringLiteral("Ошибка BDE");
    } else if (mode == QLatin1String("ibx")) {
        if (FCurrentAlias.isEmpty() || !FIBDatabase) {
            ShowError(QStringLiteral("Не определен алиас базы данных."), QString());
            return;
        }
        error = QStringLiteral("Ошибка IBX");
    } else {
        if (ADOConnectionString->text().isEmpty()) {
            ShowError(QStringLiteral("Не определена строка соединения с базой данных ADO."), QString());
            return;
        }
        error = QStringLiteral("Ошибка ADO");
    }
    QStringList names;
    try {
        names = QueryProcedureNames(mode);
    } catch (const std::exception& e) {
        ShowError(error, ExceptionMessage(e));
        return;
    }
    const QString text = StoredProc->currentText();
    StoredProc->clear();
    StoredProc->addItems(names);
    StoredProc->setCurrentText(text);
    FFilled = true;
}

void TFormStoredProcConfig::AddParameter()
{
    const QStringList values = ParameterValues();
    if (values.size() == 1 && values.first().isEmpty()) {
        NumberRows();
        return;
    }
    Parameters->setRowCount(Parameters->rowCount() + 1);
    NumberRows();
}

void TFormStoredProcConfig::DeleteParameter()
{
    int row = Parameters->currentRow();
    if (row < 0)
        row = 0;
    QStringList values = ParameterValues();
    if (row >= values.size())
        return;
    values.removeAt(row);
    if (values.isEmpty())
        values << QString();
    Parameters->clearContents();
    Parameters->setRowCount(int(values.size()));
    NumberRows();
    for (int i = 0; i < values.size(); ++i)
        Parameters->item(i, 1)->setText(values.at(i));
}

void TFormStoredProcConfig::SwapCells(int ARowFrom, int ARowTo)
{
    if (ARowFrom < 0 || ARowTo < 0 || ARowFrom >= Parameters->rowCount() || ARowTo >= Parameters->rowCount())
        return;
    const QString a = Parameters->item(ARowFrom, 1)->text();
    Parameters->item(ARowFrom, 1)->setText(Parameters->item(ARowTo, 1)->text());
    Parameters->item(ARowTo, 1)->setText(a);
}

bool TFormStoredProcConfig::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == Parameters->viewport()) {
        if (AEvent->type() == QEvent::MouseButtonPress) {
            const QModelIndex index = Parameters->indexAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
            FDragRow = index.isValid() && index.column() == 1 ? index.row() : -1;
        } else if (AEvent->type() == QEvent::MouseButtonRelease && FDragRow >= 0) {
            const QModelIndex index = Parameters->indexAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
            if (index.isValid() && index.column() == 1 && index.row() != FDragRow)
                SwapCells(FDragRow, index.row());
            FDragRow = -1;
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}

void TFormStoredProcConfig::EditDialogs()
{
    lnkStoredExtraLink->EditComponent();
}

void TFormStoredProcConfig::Generate()
{
    SaveParameters();
    TKvStoredProc proc;
    proc.LoadFromFile(FIniFile, FSecsion);
    lnkStoredExtraLink->LoadFromFile(FIniFile, FSecsion);
    lnkStoredExtraLink->TalkToUser();
    TStringList& parameters = proc.Parameters();
    for (int i = 0; i < parameters.Count(); ++i) {
        QString value = lnkStoredExtraLink->ReplaceText(parameters[i]);
        if (Environment)
            value = Environment->ReplaceVariables(value);
        parameters.SetStrings(i, value);
    }
    if (proc.ADO_BDE_Mode() == abBDE) {
        proc.DefineParametersBDE();
    } else if (proc.ADO_BDE_Mode() == abIBX) {
        if (OnIBXAliasChange)
            OnIBXAliasChange(this);
        TIBTransaction* transaction = proc.GetIBTransaction();
        transaction->SetDefaultDatabase(FIBDatabase);
        proc.SetIBDatabase(FIBDatabase);
        proc.GetIBStoredProc()->SetTransaction(transaction);
        try {
            transaction->StartTransaction();
            proc.PrepareSQLProcIBX();
        } catch (...) {
            if (transaction->InTransaction())
                transaction->Rollback();
            transaction->SetDefaultDatabase(nullptr);
            throw;
        }
        transaction->Rollback();
        transaction->SetDefaultDatabase(nullptr);
    }
    memSQLText->setPlainText(proc.GetSQLText());
}

void TFormStoredProcConfig::KvComPanel1OkClick()
{
    SaveParameters();
    close();
}

void TFormStoredProcConfig::KvComPanel1CancelClick()
{
    close();
}
