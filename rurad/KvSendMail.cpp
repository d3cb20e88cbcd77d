#include "rurad/KvSendMail.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvCp1251Field.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "rurad/KvIniFileManager.h"
#include "rurad/KvSmtpClient.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

int TKvSendMail::TlsModeFor(bool AUseTLS, quint16 APort)
{
    if (!AUseTLS)
        return TKvSmtpClient::tlsNone;
    // TLS starts as soon as the connection is made, except on the relay port 25 and the submission
    // port 587, whose servers greet in plain text and only ever offer STARTTLS (implicit TLS
    // there could never connect).
    if (APort == 25 || APort == 587)
        return TKvSmtpClient::tlsStartTls;
    return TKvSmtpClient::tlsImplicit;
}

TKvSendMail::TKvSendMail(QObject* AOwner) : TComponent(AOwner) {}

TKvSendMail::~TKvSendMail() = default;

void TKvSendMail::SetFileNames(const QStringList* AValue)
{
    if (AValue)
        FFileNames = *AValue;
    else
        FFileNames.clear();
}

void TKvSendMail::CopyInformationTo(TKvSendMail* AAcceptor) const
{
    if (!AAcceptor || AAcceptor == this)
        return;
    AAcceptor->FHost = FHost;
    AAcceptor->FPort = FPort;
    AAcceptor->FUserName = FUserName;
    AAcceptor->FPassword = FPassword;
    AAcceptor->FUseTLS = FUseTLS;
    AAcceptor->FAddressFrom = FAddressFrom;
    AAcceptor->FAddressTo = FAddressTo;
    AAcceptor->FSubject = FSubject;
    AAcceptor->FBody = FBody;
    AAcceptor->FFileNames = FFileNames;
}

void TKvSendMail::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    FHost = AIniFile->ReadString(ASection, QStringLiteral("HOST"), QString());
    const int port = AIniFile->ReadInteger(ASection, QStringLiteral("PORT"), 25);
    FPort = port > 0 && port <= 65535 ? quint16(port) : quint16(25);
    FUserName = AIniFile->ReadString(ASection, QStringLiteral("USERNAME"), QString());
    FPassword = KvReadStringBase64(AIniFile, ASection, QStringLiteral("PASSWORD"), QString());
    FUseTLS = AIniFile->ReadBool(ASection, QStringLiteral("USE_TLS"), false);
    FAddressFrom = AIniFile->ReadString(ASection, QStringLiteral("ADDRESS_FROM"), QString());
}

void TKvSendMail::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    AIniFile->WriteString(ASection, QStringLiteral("HOST"), FHost);
    AIniFile->WriteInteger(ASection, QStringLiteral("PORT"), FPort);
    AIniFile->WriteString(ASection, QStringLiteral("USERNAME"), FUserName);
    KvWriteStringBase64(AIniFile, ASection, QStringLiteral("PASSWORD"), FPassword);
    AIniFile->WriteBool(ASection, QStringLiteral("USE_TLS"), FUseTLS);
    AIniFile->WriteString(ASection, QStringLiteral("ADDRESS_FROM"), FAddressFrom);
}

void TKvSendMail::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASection);
}

void TKvSendMail::SaveToFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    SaveToIni(&ini, ASection);
    ini.UpdateFile();
}

void TKvSendMail::DoBeforeSendMail()
{
    if (BeforeSendMail)
        BeforeSendMail(this);
}

QString TKvSendMail::DoMacroReplace(const QString& AText)
{
    QString text = AText;
    if (OnMacroReplace)
        text = OnMacroReplace(this, text);
    if (OnReplaceText)
        text = OnReplaceText(text);
    return text;
}

void TKvSendMail::Send()
{
    FCancelFlag = false;
    DoBeforeSendMail();
    if (FCancelFlag)
        return;
    TKvSmtpClient client;
    client.Host = DoMacroReplace(FHost);
    client.Port = FPort;
    client.UserName = DoMacroReplace(FUserName);
    client.Password = DoMacroReplace(FPassword);
    client.TimeoutMs = TimeoutSeconds * 1000;
    client.TlsMode = TKvSmtpClient::TTlsMode(TlsModeFor(FUseTLS, FPort));
    TKvSmtpMessage message;
    message.From = DoMacroReplace(FAddressFrom);
    message.To = DoMacroReplace(FAddressTo);
    message.Subject = DoMacroReplace(FSubject);
    message.Body = DoMacroReplace(FBody);
    for (const QString& name : FFileNames) {
        const QString file = DoMacroReplace(name);
        if (file.trimmed().isEmpty())
            continue;
        if (!QFileInfo(file).isFile())
            throw EKvException(QStringLiteral("Файл %1 не найден").arg(file));
        message.Files << file;
    }
    QString error;
    try {
        client.Send(message);
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (client.Connected())
        client.Disconnect();
    if (!error.isEmpty())
        throw EKvException(error);
}

void TKvSendMail::SendTestMail()
{
    const QString to = FAddressTo;
    const QString subject = FSubject;
    const QString body = FBody;
    const QStringList files = FFileNames;
    FFileNames.clear();
    FAddressTo = FAddressFrom;
    FSubject = QStringLiteral("Проверка отправки тестового письма");
    FBody = QStringLiteral("Если вы видете данное сообщение, то компонент отправки почты настроен правильно.");
    auto restore = [&] {
        FAddressTo = to;
        FSubject = subject;
        FBody = body;
        FFileNames = files;
    };
    try {
        Send();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

bool TKvSendMail::EditComponent(QWidget* AParent)
{
    TfrmKvSendMailEditor form(AParent);
    form.SetSendMail(this);
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    form.SendMailTest()->CopyInformationTo(this);
    return true;
}

bool KvEditSendMail(TKvSendMail* ASendMail, QWidget* AParent)
{
    return ASendMail && ASendMail->EditComponent(AParent);
}

// ---------------------------------------------------------------------------------------------

TfrmKvSendMailEditor::TfrmKvSendMailEditor(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmKvSendMailEditor"));
    setWindowTitle(QStringLiteral("Настройки SMTP"));
    FSendMailTest = new TKvSendMail(this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // Room for a server's name or an address of usual length, seen whole.
    const int room = fontMetrics().horizontalAdvance(QStringLiteral("sales.department@example-company.ru")) + 24;
    auto edit = [this, room](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(room);
        return e;
    };
    FUi.edtHost = edit("edtHost");
    FUi.edtPort = new QSpinBox(this);
    FUi.edtPort->setObjectName(QStringLiteral("edtPort"));
    FUi.edtPort->setRange(1, 32000);
    FUi.edtPort->setValue(25);
    FUi.edtUserName = edit("edtUserName");
    FUi.edtPassword = edit("edtPassword");
    FUi.edtPassword->setEchoMode(QLineEdit::Password);
    // Each letter of the password shows as "*".
    FUi.edtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    FUi.edtAddressFrom = edit("edtAddressFrom");
    FUi.cbxUseTLS = new QCheckBox(QStringLiteral("Использовать TLS"), this);
    FUi.cbxUseTLS->setObjectName(QStringLiteral("cbxUseTLS"));
    FUi.btnTest = new QPushButton(QStringLiteral("Тест"), this);
    FUi.btnTest->setObjectName(QStringLiteral("btnTest"));
    form->addRow(QStringLiteral("Адрес SMTP сервера"), FUi.edtHost);
    form->addRow(QStringLiteral("Порт"), FUi.edtPort);
    form->addRow(QStringLiteral("Имя пользователя"), FUi.edtUserName);
    form->addRow(QStringLiteral("Пароль"), FUi.edtPassword);
    form->addRow(QStringLiteral("Адрес отправителя"), FUi.edtAddressFrom);
    form->addRow(FUi.cbxUseTLS);
    form->addRow(FUi.btnTest);
    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    layout->addWidget(FUi.KvComPanel1);
    FUi.KvComPanel1->OnOkClick = [this](QObject*) {
        // The settings are kept in "remote.ini" (code page 1251): a value it cannot hold is refused
        // here, while the dialog is open, naming its field.
        for (const auto& [caption, edit] : {std::pair{QStringLiteral("Адрес SMTP сервера"), FUi.edtHost},
                                            {QStringLiteral("Имя пользователя"), FUi.edtUserName},
                                            {QStringLiteral("Пароль"), FUi.edtPassword},
                                            {QStringLiteral("Адрес отправителя"), FUi.edtAddressFrom}})
            if (!KvAcceptCp1251Field(caption, edit->text(), edit))
                return;
        InitSendMailProperties();
        done(mrOk);
    };
    KvConnect(FUi.btnTest, &QPushButton::clicked, this, [this](bool) { btnTestClick(); });
}

void TfrmKvSendMailEditor::SetSendMail(const TKvSendMail* AValue)
{
    if (!AValue)
        return;
    AValue->CopyInformationTo(FSendMailTest);
    FUi.edtHost->setText(FSendMailTest->Host());
    FUi.edtPort->setValue(FSendMailTest->Port());
    FUi.edtUserName->setText(FSendMailTest->UserName());
    FUi.edtPassword->setText(FSendMailTest->Password());
    FUi.cbxUseTLS->setChecked(FSendMailTest->UseTLS());
    FUi.edtAddressFrom->setText(FSendMailTest->AddressFrom());
}

void TfrmKvSendMailEditor::InitSendMailProperties()
{
    FSendMailTest->SetHost(FUi.edtHost->text());
    FSendMailTest->SetPort(quint16(FUi.edtPort->value()));
    FSendMailTest->SetUserName(FUi.edtUserName->text());
    FSendMailTest->SetPassword(FUi.edtPassword->text());
    FSendMailTest->SetUseTLS(FUi.cbxUseTLS->isChecked());
    FSendMailTest->SetAddressFrom(FUi.edtAddressFrom->text());
}

void TfrmKvSendMailEditor::btnTestClick()
{
    try {
        InitSendMailProperties();
        FSendMailTest->SendTestMail();
        Dialogs().ShowMessage(QStringLiteral("Тестовое письмо успешно отправлено"));
    } catch (const std::exception& e) {
        Application()->HandleException(e, this);
    }
}
