#pragma once
// The outgoing mail settings of a configuration ("remote.ini" section "EMAILBOX": host, port,
// user, Base64 password, TLS, sender) and the sender of one letter with macro replacement and a
// cancel hook; the settings dialog "Настройки SMTP" sends a test letter to the sender itself.
#include "framework/core/Component.h"
#include "framework/core/Events.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TKvComPanel;
class TKvIniFile;

inline const QString KvMailSection = QStringLiteral("EMAILBOX");

class TKvSendMail : public TComponent {
    Q_OBJECT
public:
    explicit TKvSendMail(QObject* AOwner = nullptr);
    ~TKvSendMail() override;

    bool CancelFlag() const { return FCancelFlag; }
    void SetCancelFlag(bool AValue) { FCancelFlag = AValue; }
    const QString& Host() const { return FHost; }
    void SetHost(const QString& AValue) { FHost = AValue; }
    quint16 Port() const { return FPort; }
    void SetPort(quint16 AValue) { FPort = AValue; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& AValue) { FUserName = AValue; }
    // Never shown or logged; stored as Base64.
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& AValue) { FPassword = AValue; }
    bool UseTLS() const { return FUseTLS; }
    void SetUseTLS(bool AValue) { FUseTLS = AValue; }
    // How a letter starts its TLS (a TKvSmtpClient::TTlsMode): none without UseTLS; with it at
    // once on connecting, except STARTTLS on the ports 25 and 587.
    static int TlsModeFor(bool AUseTLS, quint16 APort);
    const QString& AddressFrom() const { return FAddressFrom; }
    void SetAddressFrom(const QString& AValue) { FAddressFrom = AValue; }
    const QString& AddressTo() const { return FAddressTo; }
    void SetAddressTo(const QString& AValue) { FAddressTo = AValue; }
    const QString& Subject() const { return FSubject; }
    void SetSubject(const QString& AValue) { FSubject = AValue; }
    const QString& Body() const { return FBody; }
    void SetBody(const QString& AValue) { FBody = AValue; }
    const QStringList& FileNames() const { return FFileNames; }
    // A copy of the list; null clears the names.
    void SetFileNames(const QStringList* AValue);
    // Seconds to wait for the server at each step.
    int TimeoutSeconds = 30;

    TNotifyEvent BeforeSendMail;
    std::function<QString(const QString& AText)> OnReplaceText;
    std::function<QString(QObject* Sender, const QString& AText)> OnMacroReplace;

    // Host, port, user, password, TLS, sender, recipients, subject, body and files. Null does nothing.
    void CopyInformationTo(TKvSendMail* AAcceptor) const;
    // The settings dialog on a copy; true and the copy taken over on OK.
    bool EditComponent(QWidget* AParent = nullptr);
    void LoadFromFile(const QString& AFileName, const QString& ASection = KvMailSection);
    void SaveToFile(const QString& AFileName, const QString& ASection = KvMailSection);
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection);

    // One letter. A missing attachment raises "Файл %s не найден" before connecting; a server
    // failure raises with the server's text after the connection is closed.
    void Send();
    // The letter "Проверка отправки тестового письма" to AddressFrom, without attachments; the
    // recipients, subject, body and files are back afterwards.
    void SendTestMail();
    void DoBeforeSendMail();
    QString DoMacroReplace(const QString& AText);

private:
    QString FHost;
    quint16 FPort = 25;
    QString FUserName;
    QString FPassword;
    bool FUseTLS = false;
    QString FSubject;
    QString FBody;
    QStringList FFileNames;
    QString FAddressFrom;
    QString FAddressTo;
    bool FCancelFlag = false;
};

class TfrmKvSendMailEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKvSendMailEditor(QWidget* AParent = nullptr);

    // The component's values into the dialog's own component and the controls. Null does nothing.
    void SetSendMail(const TKvSendMail* AValue);
    // The controls into SendMailTest.
    void InitSendMailProperties();
    void btnTestClick();
    // The dialog's own component: the values shown, and on OK the values taken over.
    TKvSendMail* SendMailTest() const { return FSendMailTest; }

private:
    // The dialog's widgets, as the constructor lays them out.
    struct TUi {
        QLineEdit* edtHost = nullptr;
        QSpinBox* edtPort = nullptr;
        QLineEdit* edtUserName = nullptr;
        QLineEdit* edtPassword = nullptr;
        QLineEdit* edtAddressFrom = nullptr;
        QCheckBox* cbxUseTLS = nullptr;
        QPushButton* btnTest = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;
    TKvSendMail* FSendMailTest = nullptr;
};

// The settings window's mail button: the dialog over the component (see EditComponent).
bool KvEditSendMail(TKvSendMail* ASendMail, QWidget* AParent = nullptr);
