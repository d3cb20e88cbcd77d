#pragma once
// A small SMTP client for the mail settings' test letter: plain, implicit TLS or
// STARTTLS (required, never silently skipped), AUTH PLAIN or LOGIN, one text part in code page
// 1251 and attachments, headers as UTF-8 encoded words. Blocking with a timeout; the password
// never appears in an error text.
#include <QString>
#include <QStringList>

#include <memory>

class QSslSocket;

struct TKvSmtpMessage {
    QString From;
    // Addresses as written ("a@x, Name <b@y>; c@z").
    QString To;
    QString Subject;
    QString Body;
    QStringList Files;
    QString Charset = QStringLiteral("windows-1251");
};

class TKvSmtpClient {
public:
    enum TTlsMode { tlsNone, tlsImplicit, tlsStartTls };

    TKvSmtpClient();
    ~TKvSmtpClient();

    QString Host;
    quint16 Port = 25;
    QString UserName;
    QString Password;
    TTlsMode TlsMode = tlsNone;
    int TimeoutMs = 30000;
    // The name sent with EHLO.
    QString HeloName = QStringLiteral("localhost");

    // Connects, authenticates and sends; raises EKvException with the server's answer.
    void Send(const TKvSmtpMessage& AMessage);
    bool Connected() const;
    // QUIT when connected, then closes.
    void Disconnect();

    // The addresses of an address-list text.
    static QStringList ParseAddresses(const QString& AText);
    // The whole message as sent after DATA (before dot-stuffing).
    static QByteArray BuildMessage(const TKvSmtpMessage& AMessage, const QString& ABoundary);
    // "=?UTF-8?B?...?=" when the text is not plain ASCII.
    static QByteArray EncodeHeader(const QString& AText);

private:
    void Open();
    // Reads one (multi-line) reply; raises unless its code is one of AExpected.
    int Reply(std::initializer_list<int> AExpected, QStringList* ALines = nullptr);
    void Command(const QByteArray& ALine);
    void Ehlo(QStringList& AExtensions);
    void Authenticate(const QStringList& AExtensions);
    [[noreturn]] void Fail(const QString& AWhat);

    std::unique_ptr<QSslSocket> FSocket;
};
