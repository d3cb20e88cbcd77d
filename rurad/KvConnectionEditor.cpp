#include "rurad/KvConnectionEditor.h"

#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvUtilsUi.h"
#include "foundation/search/KvTextEditor.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/bde/Session.h"
#include "framework/text/StringList.h"
#include "rurad/KvConnectionListWriter.h"
#include "rurad/KvConnectionTest.h"
#include "rurad/KvProviderConnectionEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

bool KvPromptAdoConnectionString(QString& AConnectionString, QWidget* AParent)
{
    // A text editor: connection strings may run over several lines.
    TfrmTextEditor editor(AParent);
    editor.setWindowTitle(QStringLiteral("Строка соединения ADO"));
    QString text = AConnectionString;
    if (!editor.InputText(text))
        return false;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    AConnectionString = text;
    return true;
}

TfrmConnectionEditor::TfrmConnectionEditor(bool ABDEExists, TKvConnectionList* AConnections, QWidget* AParent)
    : QDialog(AParent), FConnections(AConnections), FBDEExists(ABDEExists)
{
    setObjectName(QStringLiteral("frmConnectionEditor"));
    setWindowTitle(QStringLiteral("Подключение"));
    FDescriptor = new TKvConnectionDescriptor(this);
    FDescriptor->SetBDEExists(ABDEExists);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    cbxTypeConnect = new QComboBox(this);
    cbxTypeConnect->setObjectName(QStringLiteral("cbxTypeConnect"));
    cbxAlias = new QComboBox(this);
    cbxAlias->setObjectName(QStringLiteral("cbxAlias"));
    cbxAlias->setEditable(true);
    cbxAlias->setInsertPolicy(QComboBox::NoInsert);
    edtLogin = new QLineEdit(this);
    edtLogin->setObjectName(QStringLiteral("edtLogin"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    kvComboEditParam = new TKvComboEdit(this);
    kvComboEditParam->setObjectName(QStringLiteral("kvComboEditParam"));
    kvComboEditParam->SetCaption(QString());
    cbxSQLDialect = new QComboBox(this);
    cbxSQLDialect->setObjectName(QStringLiteral("cbxSQLDialect"));
    lblProject = new QLabel(QStringLiteral("Проект"), this);
    lblProject->setObjectName(QStringLiteral("lblProject"));
    edtProject = new QLineEdit(this);
    edtProject->setObjectName(QStringLiteral("edtProject"));
    cbxAuthType = new QComboBox(this);
    cbxAuthType->setObjectName(QStringLiteral("cbxAuthType"));
    cbxAuthType->addItems({KvGetAuthTypeStr(atSharedName), KvGetAuthTypeStr(atUserName)});
    cbxActive = new QCheckBox(QStringLiteral("Активно"), this);
    cbxActive->setObjectName(QStringLiteral("cbxActive"));
    btnTryConnect = new QPushButton(QStringLiteral("Проверить"), this);
    btnTryConnect->setObjectName(QStringLiteral("btnTryConnect"));
    cbxAutoCreateDB = new QCheckBox(QStringLiteral("Автоматически создавать БД"), this);
    cbxAutoCreateDB->setObjectName(QStringLiteral("cbxAutoCreateDB"));
    form->addRow(QStringLiteral("Тип подключения"), cbxTypeConnect);
    form->addRow(QStringLiteral("Алиас"), cbxAlias);
    form->addRow(QStringLiteral("Логин"), edtLogin);
    form->addRow(QStringLiteral("Пароль"), edtPassword);
    form->addRow(QStringLiteral("Строка соединения"), kvComboEditParam);
    form->addRow(QStringLiteral("SQL диалект"), cbxSQLDialect);
    form->addRow(lblProject, edtProject);
    form->addRow(QStringLiteral("Тип авторизации"), cbxAuthType);
    form->addRow(cbxActive);
    form->addRow(btnTryConnect);
    form->addRow(cbxAutoCreateDB);
    KvComPanel1 = new TKvComPanel(this);
    KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    layout->addWidget(KvComPanel1);

    // Creation: the connection-string edit disabled, the BDE aliases offered, the six types.
    SetEditEnabled(kvComboEditParam, false);
    SetChooser(chNone);
    if (FBDEExists)
        FillAliases();
    TStringList types;
    KvFillConnectionTypes(&types);
    cbxTypeConnect->addItems(types.ToStringList());
    cbxTypeConnect->setCurrentIndex(-1);
    SetSQLDialects(FConnections ? FConnections->SQLDialects() : TKvConnectionList().SQLDialects());

    // The user's changes go to the working connection; set-up from code stores nothing.
    KvConnect(cbxTypeConnect, &QComboBox::activated, this, [this](int index) { PickType(index); });
    KvConnect(cbxAlias, &QComboBox::activated, this,
              [this](int index) { FDescriptor->SetAlias(cbxAlias->itemText(index)); });
    KvConnect(cbxAlias->lineEdit(), &QLineEdit::textEdited, this,
              [this](const QString& text) { FDescriptor->SetAlias(text); });
    KvConnect(edtLogin, &QLineEdit::textEdited, this, [this](const QString& text) { FDescriptor->SetLogin(text); });
    KvConnect(edtPassword, &QLineEdit::textEdited, this,
              [this](const QString& text) { FDescriptor->SetPassword(text); });
    KvConnect(kvComboEditParam->Edit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        FConnStr = text;
        FDescriptor->SetParam(text);
    });
    KvConnect(cbxActive, &QCheckBox::clicked, this, [this](bool on) { FDescriptor->SetActive(on); });
    KvConnect(cbxAutoCreateDB, &QCheckBox::clicked, this,
              [this](bool on) { FDescriptor->SetAutoCreateDatabase(on); });
    KvConnect(cbxSQLDialect, &QComboBox::activated, this,
              [this](int index) { FDescriptor->SetSQLDialect(cbxSQLDialect->itemText(index)); });
    KvConnect(edtProject, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (FDescriptor->ConnectionType() == KvConnectionType::MINIWEB)
            FDescriptor->SetProject(text);
        else if (FDescriptor->ConnectionType() == KvConnectionType::IBX)
            FDescriptor->SetCharset(text);
    });
    KvConnect(cbxAuthType, &QComboBox::activated, this, [this](int index) { PickAuthType(index); });
    KvConnect(btnTryConnect, &QPushButton::clicked, this, [this](bool) { TryConnect(); });
    kvComboEditParam->OnExecute = [this](QObject*) {
        if (FChooser == chADO)
            PromtADOConnectionString();
        else if (FChooser == chCorvex)
            PromtCorvexConnectionString();
        else if (FChooser == chFolder) {
            const QString folder = Dialogs().SelectFolder(QString(), FConnStr);
            if (!folder.isEmpty()) {
                SetConnStr(folder);
                FDescriptor->SetParam(folder);
            }
        }
    };
}

TfrmConnectionEditor::~TfrmConnectionEditor() = default;

void TfrmConnectionEditor::SetSQLDialects(const QStringList& ADialects)
{
    cbxSQLDialect->clear();
    cbxSQLDialect->addItems(ADialects);
    cbxSQLDialect->setCurrentIndex(-1);
}

void TfrmConnectionEditor::SetEditEnabled(QWidget* AEdit, bool AEnabled)
{
    if (auto* combo = qobject_cast<TKvComboEdit*>(AEdit))
        combo->SetEnabled(AEnabled);
    else
        AEdit->setEnabled(AEnabled);
    QWidget* colored = qobject_cast<TKvComboEdit*>(AEdit) ? static_cast<TKvComboEdit*>(AEdit)->Edit() : AEdit;
    QPalette p = colored->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(AEnabled ? QPalette::Base : QPalette::Button));
    colored->setPalette(p);
}

void TfrmConnectionEditor::SetChooser(TChooser AChooser)
{
    FChooser = AChooser;
    kvComboEditParam->SetEditType(TKvComboEdit::etSimple);
    kvComboEditParam->Button()->setVisible(AChooser != chNone);
}

void TfrmConnectionEditor::SetConnStr(const QString& AValue)
{
    FConnStr = AValue;
    kvComboEditParam->SetText(AValue);
}

void TfrmConnectionEditor::FillAliases()
{
    if (!FBDEExists)
        throw EKvException(KvConnectionEditorMsg::NoBDE);
    const QString typed = cbxAlias->currentText();
    cbxAlias->clear();
    cbxAlias->addItems(Session().GetAliasNames());
    cbxAlias->setCurrentIndex(-1);
    cbxAlias->setEditText(typed);
}

void TfrmConnectionEditor::RemoveOfferedAliases()
{
    const QString typed = cbxAlias->currentText();
    cbxAlias->clear();
    cbxAlias->setEditText(typed);
}

void TfrmConnectionEditor::SelectDialect(const QString& ADialect)
{
    cbxSQLDialect->setCurrentIndex(cbxSQLDialect->findText(ADialect));
}

void TfrmConnectionEditor::SetupType(const QString& AType, bool AByUser)
{
    cbxTypeConnect->setCurrentIndex(cbxTypeConnect->findText(AType));
    const QString dialect = AByUser ? QString() : FDescriptor->SQLDialect();
    auto selectDialect = [&](const QString& def) {
        cbxSQLDialect->setEnabled(true);
        SelectDialect(dialect.isEmpty() ? def : dialect);
    };
    auto noDialect = [&] {
        cbxSQLDialect->setCurrentIndex(-1);
        if (!AByUser)
            cbxSQLDialect->setEnabled(false);
    };
    if (AType == KvConnectionType::BDE) {
        SetEditEnabled(edtProject, false);
        SetEditEnabled(kvComboEditParam, false);
        SetChooser(chNone);
        cbxAutoCreateDB->setEnabled(false);
        selectDialect(QStringLiteral("ANSI SQL-92"));
    } else if (AType == KvConnectionType::ADO) {
        SetEditEnabled(edtProject, false);
        SetEditEnabled(kvComboEditParam, true);
        SetChooser(chADO);
        cbxAutoCreateDB->setEnabled(false);
        selectDialect(QStringLiteral("ANSI SQL-92"));
    } else if (AType == KvConnectionType::IBX) {
        SetEditEnabled(edtProject, true);
        lblProject->setText(QStringLiteral("Набор символов"));
        edtProject->setText(FDescriptor->Charset());
        SetEditEnabled(kvComboEditParam, true);
        SetChooser(chNone);
        cbxAutoCreateDB->setEnabled(false);
        selectDialect(QStringLiteral("Firebird 3.0"));
    } else if (AType == KvConnectionType::CORVEX) {
        SetEditEnabled(edtProject, false);
        SetEditEnabled(kvComboEditParam, true);
        SetChooser(chCorvex);
        cbxAutoCreateDB->setEnabled(false);
        noDialect();
    } else if (AType == KvConnectionType::MINIWEB) {
        SetEditEnabled(edtProject, true);
        lblProject->setText(QStringLiteral("Проект"));
        edtProject->setText(FDescriptor->Project());
        SetEditEnabled(kvComboEditParam, true);
        SetChooser(chNone);
        cbxAutoCreateDB->setEnabled(true);
        noDialect();
    } else if (AType == KvConnectionType::C1C83) {
        SetEditEnabled(edtProject, true);
        SetEditEnabled(kvComboEditParam, true);
        SetChooser(chFolder);
        cbxAutoCreateDB->setEnabled(true);
        noDialect();
    }
    if (!AByUser)
        cbxAlias->setEditText(FDescriptor->Alias());
}

void TfrmConnectionEditor::PickType(int AIndex)
{
    const QString type = cbxTypeConnect->itemText(AIndex);
    FDescriptor->SetConnectionType(type);
    if (type == KvConnectionType::BDE) {
        FDescriptor->SetParam(QString());
        edtProject->clear();
        FillAliases();
    } else {
        FDescriptor->SetParam(kvComboEditParam->Text());
        if (type == KvConnectionType::ADO)
            edtProject->clear();
        else
            RemoveOfferedAliases();
    }
    SetupType(type, true);
}

void TfrmConnectionEditor::PickAuthType(int AIndex)
{
    if (AIndex == 0) {
        SetEditEnabled(edtLogin, true);
        SetEditEnabled(edtPassword, true);
    } else {
        SetEditEnabled(edtLogin, false);
        SetEditEnabled(edtPassword, false);
        edtLogin->setText(FLogin);
        edtPassword->setText(FPassword);
        FDescriptor->SetLogin(FLogin);
        FDescriptor->SetPassword(FPassword);
    }
    FDescriptor->SetAuthType(static_cast<TAuthorizationType>(AIndex));
}

void TfrmConnectionEditor::InitNew()
{
    if (!FBDEExists) {
        FDescriptor->SetConnectionType(KvConnectionType::ADO);
        SetupType(KvConnectionType::ADO, true);
        cbxTypeConnect->setCurrentIndex(cbxTypeConnect->findText(KvConnectionType::ADO));
    }
}

void TfrmConnectionEditor::Init(const TKvConnectionDescriptor* ADescriptor)
{
    if (!ADescriptor)
        return;
    KvCopyConnectionDescriptor(ADescriptor, FDescriptor);
    FOldAlias = ADescriptor->Alias();
    const bool shared = ADescriptor->AuthType() == atSharedName;
    SetEditEnabled(edtLogin, shared);
    SetEditEnabled(edtPassword, shared);
    edtLogin->setText(shared ? ADescriptor->Login() : FLogin);
    edtPassword->setText(shared ? ADescriptor->Password() : FPassword);
    cbxActive->setChecked(ADescriptor->Active());
    cbxAutoCreateDB->setChecked(ADescriptor->AutoCreateDatabase());
    cbxAuthType->setCurrentIndex(ADescriptor->AuthType() == atUserName ? 1 : 0);
    SetConnStr(ADescriptor->Param());
    SetupType(ADescriptor->ConnectionType(), false);
}

void TfrmConnectionEditor::DoCheckConnection()
{
    if (OnCheckConnection)
        OnCheckConnection(this);
}

void TfrmConnectionEditor::PromtADOConnectionString()
{
    QString text = FConnStr;
    if (KvPromptAdoConnectionString(text, this)) {
        SetConnStr(text);
        FDescriptor->SetParam(text);
    }
}

void TfrmConnectionEditor::PromtCorvexConnectionString()
{
    QString text = FConnStr;
    if (KvEditProviderConnection(text, FConnections, this)) {
        SetConnStr(text);
        FDescriptor->SetParam(text);
    }
}

void TfrmConnectionEditor::TryConnect()
{
    KvTryConnect(FDescriptor, FLogin, FPassword);
}

void TfrmConnectionEditor::CheckClose()
{
    if (FDescriptor->Alias().isEmpty())
        throw EKvException(KvConnectionEditorMsg::EmptyAlias);
    if (FOldAlias != FDescriptor->Alias())
        DoCheckConnection();
    if (FBDEExists && FDescriptor->ConnectionType() == KvConnectionType::BDE
        && !Session().GetAliasNames().contains(FDescriptor->Alias(), Qt::CaseInsensitive)
        && !YesNo(KvConnectionEditorMsg::UnknownBDEAlias.arg(FDescriptor->Alias())))
        Abort();
}

void TfrmConnectionEditor::done(int AResult)
{
    if (AResult == mrOk && !KvGuard([this] { CheckClose(); }, this))
        return;
    QDialog::done(AResult);
}
