#include "Platform/FormStoredProcConfig.h"

#include "Common/KvEnvironment.h"
#include "data/KvExtraLink.h"
#include "data/KvStoredProc.h"
#include "foundation/controls/KvCp1251Field.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/db/Field.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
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
    FUi.PageControl = new QTabWidget(this);
    layout->addWidget(FUi.PageControl, 1);

    auto* page1 = new QWidget(FUi.PageControl);
    auto* grid = new QGridLayout(page1);
    auto* group = new QGroupBox(QStringLiteral("Использовать"), page1);
    auto* groupLayout = new QHBoxLayout(group);
    FUi.rbADO = new QRadioButton(QStringLiteral("ADO"), group);
    FUi.rbBDE = new QRadioButton(QStringLiteral("BDE"), group);
    FUi.rbIBX = new QRadioButton(QStringLiteral("IBX"), group);
    FUi.rbADO->setObjectName(QStringLiteral("rbADO"));
    FUi.rbBDE->setObjectName(QStringLiteral("rbBDE"));
    FUi.rbIBX->setObjectName(QStringLiteral("rbIBX"));
    for (QRadioButton* rb : {FUi.rbADO, FUi.rbBDE, FUi.rbIBX})
        groupLayout->addWidget(rb);
    grid->addWidget(group, 0, 0, 1, 3);
    FUi.lblDatabase = new QLabel(QStringLiteral("Имя базы данных"), page1);
    FUi.lblDatabase->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(FUi.lblDatabase, 1, 0);
    FUi.ADOConnectionString = new QLineEdit(page1);
    FUi.ADOConnectionString->setObjectName(QStringLiteral("ADOConnectionString"));
    FUi.AliasNames = new TKvDropDownCombo(page1);
    FUi.AliasNames->setObjectName(QStringLiteral("AliasNames"));
    FUi.AliasNames->setEditable(true);
    auto* databaseBox = new QHBoxLayout();
    databaseBox->addWidget(FUi.ADOConnectionString);
    databaseBox->addWidget(FUi.AliasNames);
    grid->addLayout(databaseBox, 1, 1, 1, 2);
    auto* procLabel = new QLabel(QStringLiteral("Хранимая процедура"), page1);
    procLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(procLabel, 2, 0);
    FUi.StoredProc = new TKvDropDownCombo(page1);
    FUi.StoredProc->setObjectName(QStringLiteral("StoredProc"));
    FUi.StoredProc->setEditable(true);
    grid->addWidget(FUi.StoredProc, 2, 1, 1, 2);
    FUi.Parameters = new QTableWidget(1, 2, page1);
    FUi.Parameters->setObjectName(QStringLiteral("Parameters"));
    FUi.Parameters->setHorizontalHeaderLabels({QStringLiteral(" №"), QStringLiteral(" Значение параметра")});
    FUi.Parameters->verticalHeader()->hide();
    FUi.Parameters->verticalHeader()->setDefaultSectionSize(18);
    FUi.Parameters->setColumnWidth(0, 30);
    FUi.Parameters->setColumnWidth(1, 166);
    FUi.Parameters->viewport()->installEventFilter(this);
    grid->addWidget(FUi.Parameters, 3, 0, 3, 2);
    FUi.btnAdd = new QPushButton(QStringLiteral("Добавить"), page1);
    FUi.btnDelete = new QPushButton(QStringLiteral("Удалить"), page1);
    FUi.btnDialogs = new QPushButton(QStringLiteral("Диалоги"), page1);
    grid->addWidget(FUi.btnAdd, 3, 2);
    grid->addWidget(FUi.btnDelete, 4, 2);
    grid->addWidget(FUi.btnDialogs, 5, 2);
    FUi.PageControl->addTab(page1, QStringLiteral("Процедура"));

    auto* page2 = new QWidget(FUi.PageControl);
    auto* form = new QGridLayout(page2);
    form->addWidget(new QLabel(QStringLiteral("Начало"), page2), 0, 0);
    FUi.edtScriptBegin = new QLineEdit(page2);
    FUi.edtScriptBegin->setObjectName(QStringLiteral("edtScriptBegin"));
    form->addWidget(FUi.edtScriptBegin, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Конец"), page2), 1, 0);
    FUi.edtScriptEnd = new QLineEdit(page2);
    FUi.edtScriptEnd->setObjectName(QStringLiteral("edtScriptEnd"));
    form->addWidget(FUi.edtScriptEnd, 1, 1);
    FUi.memSQLText = new QPlainTextEdit(page2);
    FUi.memSQLText->setObjectName(QStringLiteral("memSQLText"));
    FUi.memSQLText->setReadOnly(true);
    // The text area is the memo's viewport, which paints the palette's base colour.
    QPalette memoPalette = FUi.memSQLText->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    FUi.memSQLText->setPalette(memoPalette);
    form->addWidget(FUi.memSQLText, 2, 0, 1, 2);
    FUi.btnGenerate = new QPushButton(QStringLiteral("Сгенерировать"), page2);
    form->addWidget(FUi.btnGenerate, 3, 1, Qt::AlignRight);
    FUi.PageControl->addTab(page2, QStringLiteral("Скрипты"));

    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    layout->addWidget(FUi.KvComPanel1);
    FUi.KvComPanel1->OnOkClick = [this](QObject*) { KvGuard([this] { KvComPanel1OkClick(); }); };
    FUi.KvComPanel1->OnCancelClick = [this](QObject*) { KvComPanel1CancelClick(); };

    FUi.dlgStoredDialog = new TKvDataInputDlg(this);
    FUi.lnkStoredExtraLink = new TKvExtraLink(this);
    FUi.lnkStoredExtraLink->SetDataInputDlg(FUi.dlgStoredDialog);
    FUi.lnkStoredExtraLink->SpecialClientDataSetName = QStringLiteral("SpecialClientDataSet");

    KvConnect(FUi.rbADO, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetMode(QStringLiteral("ado"));
    });
    KvConnect(FUi.rbBDE, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetMode(QStringLiteral("bde"));
    });
    KvConnect(FUi.rbIBX, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetMode(QStringLiteral("ibx"));
    });
    KvConnect(FUi.btnAdd, &QPushButton::clicked, this, [this](bool) { AddParameter(); });
    KvConnect(FUi.btnDelete, &QPushButton::clicked, this, [this](bool) { DeleteParameter(); });
    KvConnect(FUi.btnDialogs, &QPushButton::clicked, this, [this](bool) { EditDialogs(); });
    KvConnect(FUi.btnGenerate, &QPushButton::clicked, this, [this](bool) { Generate(); });
    FUi.AliasNames->OnDropDown = [this] { FillAliases(); };
    KvConnect(FUi.AliasNames, &QComboBox::textActivated, this, [this](const QString& a) { ChooseAlias(a); });
    // An alias typed into the box changes it as one chosen from the list does.
    KvConnect(FUi.AliasNames->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& a) { ChooseAlias(a); });
    FUi.StoredProc->OnDropDown = [this] {
        if (!FFilled)
            FillStoredProcs();
    };
    FUi.ADOConnectionString->hide();
}

TFormStoredProcConfig::~TFormStoredProcConfig()
{
    EnableOwner();
}

void TFormStoredProcConfig::EnableOwner()
{
    if (!FDisabledOwner)
        return;
    FDisabledOwner->setEnabled(true);
    // Disabling the owner took its focus: given back, the window the set-up was opened from
    // stays in front when the owner is active again, not the first window that takes a focus.
    if (FOwnerFocus && FOwnerFocus->isEnabled())
        FOwnerFocus->setFocus(Qt::OtherFocusReason);
    FDisabledOwner = nullptr;
}

void TFormStoredProcConfig::Init()
{
    if (QWidget* owner = parentWidget()) {
        FDisabledOwner = owner;
        FOwnerFocus = owner->window()->focusWidget();
        owner->setEnabled(false);
        // The dialog itself stays usable although its owner is disabled.
        setEnabled(true);
    }
    LoadParameters();
    FUi.dlgStoredDialog->OnCallWindow = OnCallWindow;
}

void TFormStoredProcConfig::closeEvent(QCloseEvent* AEvent)
{
    EnableOwner();
    QWidget::closeEvent(AEvent);
}

void TFormStoredProcConfig::SetMode(const QString& AMode)
{
    FBDE_ADO_Mode = AMode;
    const bool ado = AMode == QLatin1String("ado");
    FUi.ADOConnectionString->setVisible(ado);
    FUi.AliasNames->setVisible(!ado);
    FUi.lblDatabase->setText(ado ? QStringLiteral("Строка соединения") : QStringLiteral("Имя базы данных"));
    if (AMode == QLatin1String("ibx")) {
        FUi.edtScriptBegin->setText(QStringLiteral("EXECUTE PROCEDURE "));
        FUi.edtScriptEnd->clear();
    }
}

void TFormStoredProcConfig::NumberRows()
{
    for (int row = 0; row < FUi.Parameters->rowCount(); ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        FUi.Parameters->setItem(row, 0, number);
        if (!FUi.Parameters->item(row, 1))
            FUi.Parameters->setItem(row, 1, new QTableWidgetItem());
    }
}

QStringList TFormStoredProcConfig::ParameterValues() const
{
    QStringList values;
    for (int row = 0; row < FUi.Parameters->rowCount(); ++row) {
        const QTableWidgetItem* item = FUi.Parameters->item(row, 1);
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
        FUi.ADOConnectionString->setText(database);
        FUi.rbADO->setChecked(true);
        SetMode(QStringLiteral("ado"));
    } else {
        FUi.AliasNames->setCurrentText(database);
        FCurrentAlias = database;
        QRadioButton* rb = mode == QLatin1String("ibx") ? FUi.rbIBX : FUi.rbBDE;
        rb->setChecked(true);
        SetMode(mode == QLatin1String("ibx") ? QStringLiteral("ibx") : QStringLiteral("bde"));
        FUi.edtScriptBegin->setText(
            ini.ReadString(FSecsion, Key("STORED_PROC_SCRIPTBEGIN"), QStringLiteral("EXECUTE PROCEDURE")));
        FUi.edtScriptEnd->setText(ini.ReadString(FSecsion, Key("STORED_PROC_SCRIPTEND"), QStringLiteral(";")));
    }
    FUi.StoredProc->setCurrentText(ini.ReadString(FSecsion, Key("STORED_PROC_NAME"), QString()));
    const QStringList values = ini.ReadStrings(FSecsion, Key("STORED_PROC_PARAMETERS"));
    FUi.Parameters->clearContents();
    FUi.Parameters->setRowCount(qMax(1, int(values.size())));
    NumberRows();
    for (int i = 0; i < values.size(); ++i)
        FUi.Parameters->item(i, 1)->setText(values.at(i));
    FUi.lnkStoredExtraLink->LoadFromFile(FIniFile, FSecsion);
}

void TFormStoredProcConfig::SaveParameters()
{
    if (QFile::exists(FIniFile))
        QFile::setPermissions(FIniFile, QFile::permissions(FIniFile) | QFileDevice::WriteOwner);
    {
        TKvIniFile ini(FIniFile);
        ini.WriteString(FSecsion, Key("STORED_PROC_NAME"), FUi.StoredProc->currentText());
        if (FBDE_ADO_Mode == QLatin1String("ado")) {
            ini.WriteString(FSecsion, Key("STORED_PROC_ADO_BDE"), QStringLiteral("ado"));
            ini.WriteString(FSecsion, Key("STORED_PROC_DATABASE"), FUi.ADOConnectionString->text());
        } else {
            ini.WriteString(FSecsion, Key("STORED_PROC_ADO_BDE"), FBDE_ADO_Mode);
            ini.WriteString(FSecsion, Key("STORED_PROC_DATABASE"), FUi.AliasNames->currentText());
            ini.WriteString(FSecsion, Key("STORED_PROC_SCRIPTBEGIN"), FUi.edtScriptBegin->text());
            ini.WriteString(FSecsion, Key("STORED_PROC_SCRIPTEND"), FUi.edtScriptEnd->text());
        }
        QStringList values = ParameterValues();
        if (values.size() == 1 && values.first().isEmpty())
            values.clear();
        ini.WriteStrings(FSecsion, Key("STORED_PROC_PARAMETERS"), values);
        ini.UpdateFile();
    }
    FUi.lnkStoredExtraLink->SaveToFile(FIniFile, FSecsion);
}

void TFormStoredProcConfig::FillAliases()
{
    const QString current = FUi.AliasNames->currentText();
    FUi.AliasNames->clear();
    FUi.AliasNames->addItems(FBDE_ADO_Mode == QLatin1String("ibx") ? FIBXAliases : Session().GetAliasNames());
    FUi.AliasNames->setCurrentText(current);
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
        // The procedures the alias's database keeps (Firebird, PostgreSQL, an ODBC source; SQLite
        // keeps none).
        TDatabase* database = Session().OpenDatabase(FCurrentAlias);
        names = database->GetProcedureNames();
    } else {
        TADOConnection connection;
        connection.SetConnectionString(FUi.ADOConnectionString->text());
        connection.Open();
        names = connection.GetProcedureNames();
        connection.Close();
    }
    return names;
}

void TFormStoredProcConfig::FillStoredProcs()
{
    const QString mode = FBDE_ADO_Mode;
    QString error;
    if (mode == QLatin1String("bde")) {
        if (FCurrentAlias.isEmpty() && FUi.AliasNames->currentText().isEmpty()) {
            ShowError(QStringLiteral("Не определен алиас базы данных."), QString());
            return;
        }
        if (FCurrentAlias.isEmpty())
            FCurrentAlias = FUi.AliasNames->currentText();
        error = QStringLiteral("Ошибка BDE");
    } else if (mode == QLatin1String("ibx")) {
        // The alias the button was saved with is connected on first need, as one chosen from the
        // list is: the form shows it as defined.
        if (!FCurrentAlias.isEmpty() && !FIBDatabase && OnIBXAliasChange)
            OnIBXAliasChange(this);
        if (FCurrentAlias.isEmpty() || !FIBDatabase) {
            ShowError(QStringLiteral("Не определен алиас базы данных."), QString());
            return;
        }
        error = QStringLiteral("Ошибка IBX");
    } else {
        if (FUi.ADOConnectionString->text().isEmpty()) {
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
    const QString text = FUi.StoredProc->currentText();
    FUi.StoredProc->clear();
    FUi.StoredProc->addItems(names);
    FUi.StoredProc->setCurrentText(text);
    FFilled = true;
}

void TFormStoredProcConfig::AddParameter()
{
    const QStringList values = ParameterValues();
    if (values.size() == 1 && values.first().isEmpty()) {
        NumberRows();
        return;
    }
    FUi.Parameters->setRowCount(FUi.Parameters->rowCount() + 1);
    NumberRows();
}

void TFormStoredProcConfig::DeleteParameter()
{
    int row = FUi.Parameters->currentRow();
    if (row < 0)
        row = 0;
    QStringList values = ParameterValues();
    if (row >= values.size())
        return;
    values.removeAt(row);
    if (values.isEmpty())
        values << QString();
    FUi.Parameters->clearContents();
    FUi.Parameters->setRowCount(int(values.size()));
    NumberRows();
    for (int i = 0; i < values.size(); ++i)
        FUi.Parameters->item(i, 1)->setText(values.at(i));
}

void TFormStoredProcConfig::SwapCells(int ARowFrom, int ARowTo)
{
    if (ARowFrom < 0 || ARowTo < 0 || ARowFrom >= FUi.Parameters->rowCount() || ARowTo >= FUi.Parameters->rowCount())
        return;
    const QString a = FUi.Parameters->item(ARowFrom, 1)->text();
    FUi.Parameters->item(ARowFrom, 1)->setText(FUi.Parameters->item(ARowTo, 1)->text());
    FUi.Parameters->item(ARowTo, 1)->setText(a);
}

bool TFormStoredProcConfig::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FUi.Parameters->viewport()) {
        if (AEvent->type() == QEvent::MouseButtonPress) {
            const QModelIndex index = FUi.Parameters->indexAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
            FDragRow = index.isValid() && index.column() == 1 ? index.row() : -1;
        } else if (AEvent->type() == QEvent::MouseButtonRelease && FDragRow >= 0) {
            const QModelIndex index = FUi.Parameters->indexAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
            if (index.isValid() && index.column() == 1 && index.row() != FDragRow)
                SwapCells(FDragRow, index.row());
            FDragRow = -1;
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}

void TFormStoredProcConfig::EditDialogs()
{
    FUi.lnkStoredExtraLink->EditComponent();
}

void TFormStoredProcConfig::Generate()
{
    SaveParameters();
    TKvStoredProc proc;
    proc.LoadFromFile(FIniFile, FSecsion);
    FUi.lnkStoredExtraLink->LoadFromFile(FIniFile, FSecsion);
    FUi.lnkStoredExtraLink->TalkToUser();
    TStringList& parameters = proc.Parameters();
    for (int i = 0; i < parameters.Count(); ++i) {
        QString value = FUi.lnkStoredExtraLink->ReplaceText(parameters[i]);
        if (FEnvironment)
            value = FEnvironment->ReplaceVariables(value);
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
    FUi.memSQLText->setPlainText(proc.GetSQLText());
}

void TFormStoredProcConfig::KvComPanel1OkClick()
{
    // The window file's code page: a text it cannot hold is refused here, naming the field.
    const bool ado = FBDE_ADO_Mode == QLatin1String("ado");
    if (!KvAcceptCp1251Field(QStringLiteral("Хранимая процедура"), FUi.StoredProc->currentText(), FUi.StoredProc) ||
        !KvAcceptCp1251Field(QStringLiteral("Имя базы данных"),
                             ado ? FUi.ADOConnectionString->text() : FUi.AliasNames->currentText(),
                             ado ? static_cast<QWidget*>(FUi.ADOConnectionString) : FUi.AliasNames) ||
        (!ado && !KvAcceptCp1251Field(QStringLiteral("Начало"), FUi.edtScriptBegin->text(), FUi.edtScriptBegin)) ||
        (!ado && !KvAcceptCp1251Field(QStringLiteral("Конец"), FUi.edtScriptEnd->text(), FUi.edtScriptEnd)) ||
        !KvAcceptCp1251Table(FUi.Parameters))
        return;
    SaveParameters();
    close();
}

void TFormStoredProcConfig::KvComPanel1CancelClick()
{
    close();
}
