#include "rurad/KvSmtpClient.h"

#include "framework/core/Exception.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/Cp1251.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslSocket>

namespace {

QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

bool IsAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 126 || (c.unicode() < 32 && c != QLatin1Char('\t')))
            return false;
    return true;
}

// No line break may reach a header or a command.
QString OneLine(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

} // namespace

TKvSmtpClient::TKvSmtpClient() = default;

TKvSmtpClient::~TKvSmtpClient()
{
    if (FSocket)
        FSocket->abort();
}

QStringList TKvSmtpClient::ParseAddresses(const QString& AText)
{
    QStringList out;
    static const QRegularExpression split(QStringLiteral("[,;]"));
    for (QString part : AText.split(split)) {
        part = part.trimmed();
        const int lt = part.lastIndexOf(QLatin1Char('<'));
        const int gt = part.lastIndexOf(QLatin1Char('>'));
        if (lt >= 0 && gt > lt)
            part = part.mid(lt + 1, gt - lt - 1).trimmed();
        if (!part.isEmpty())
            out << OneLine(part);
    }
    return out;
}

QByteArray TKvSmtpClient::EncodeHeader(const QString& AText)
{
    const QString text = OneLine(AText);
    if (IsAscii(text))
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray TKvSmtpClient::BuildMessage(const TKvSmtpMessage& AMessage, const QString& ABoundary)
{
    QByteArray m;
    m += "From: " + EncodeHeader(AMessage.From) + "\r\n";
    m += "To: " + EncodeHeader(ParseAddresses(AMessage.To).join(QStringLiteral(", "))) + "\r\n";
    m += "Subject: " + EncodeHeader(AMessage.Subject) + "\r\n";
    m += "Date: "
         + QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1()
         + " +0000\r\n";
    m += "MIME-Version: 1.0\r\n";
    const QByteArray charset = AMessage.Charset.toLatin1();
    QString body = AMessage.Body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray text = "Content-Type: text/plain; charset=\"" + charset + "\"\r\n"
                            + "Content-Transfer-Encoding: base64\r\n\r\n"
                            + Base64Lines(TCp1251::Encode(body, QStringLiteral("письмо")));
    if (AMessage.Files.isEmpty())
        return m + text;
    const QByteArray boundary = ABoundary.toLatin1();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n" + text;
    for (const QString& path : AMessage.Files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw EKvException(QStringLiteral("Файл %1 не найден").arg(path));
        const QByteArray name = EncodeHeader(QFileInfo(path).fileName());
        m += "--" + boundary + "\r\n";
        m += "Content-Type:  application/octet-stream; name=\"" + name + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        m += Base64Lines(f.readAll());
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

bool TKvSmtpClient::Connected() const
{
    return FSocket && FSocket->state() == QAbstractSocket::ConnectedState;
}

void TKvSmtpClient::Fail(const QString& AWhat)
{
    QString text = AWhat;
    if (!Password.isEmpty())
        text.replace(Password, QStringLiteral("***"));
    throw EKvException(MaskSecrets(text));
}

void TKvSmtpClient::Command(const QByteArray& ALine)
{
    FSocket->write(ALine + "\r\n");
    if (!FSocket->waitForBytesWritten(TimeoutMs) && FSocket->bytesToWrite() > 0)
        Fail(QStringLiteral("SMTP: ") + KvSystemErrorText(FSocket->errorString()));
}

int TKvSmtpClient::Reply(std::initializer_list<int> AExpected, QStringList* ALines)
{
    // A reply is a few short lines; a server that sends without end is cut off.
    constexpr qint64 kMaxReply = 64 * 1024;
    // One buffer for all the lines of the reply (readLine(maxSize) would allocate the whole limit
    // for every line: thousands of lines, thousands of large blocks).
    QByteArray buffer(kMaxReply + 2, Qt::Uninitialized);
    QStringList lines;
    qint64 replySize = 0;
    int code = 0;
    for (;;) {
        while (!FSocket->canReadLine()) {
            if (FSocket->bytesAvailable() > kMaxReply)
                Fail(QStringLiteral("SMTP: ответ сервера слишком длинный"));
            if (!FSocket->waitForReadyRead(TimeoutMs))
                Fail(QStringLiteral("SMTP: нет ответа сервера (%1)").arg(KvSystemErrorText(FSocket->errorString())));
        }
        const qint64 size = FSocket->readLine(buffer.data(), buffer.size());
        if (size < 0)
            Fail(QStringLiteral("SMTP: нет ответа сервера (%1)").arg(KvSystemErrorText(FSocket->errorString())));
        replySize += size;
        if (replySize > kMaxReply)
            Fail(QStringLiteral("SMTP: ответ сервера слишком длинный"));
        const QString line = QString::fromUtf8(buffer.constData(), size).trimmed();
        lines << line;
        code = line.left(3).toInt();
        if (line.size() < 4 || line.at(3) != QLatin1Char('-'))
            break;
    }
    if (ALines)
        *ALines = lines;
    for (int e : AExpected)
        if (code == e)
            return code;
    Fail(QStringLiteral("SMTP: ") + lines.join(QLatin1Char(' ')));
}

void TKvSmtpClient::Ehlo(QStringList& AExtensions)
{
    Command("EHLO " + OneLine(HeloName).toLatin1());
    Reply({250}, &AExtensions);
}

void TKvSmtpClient::Open()
{
    FSocket = std::make_unique<QSslSocket>();
    if (TlsMode == tlsImplicit) {
        FSocket->connectToHostEncrypted(Host, Port);
        if (!FSocket->waitForEncrypted(TimeoutMs))
            Fail(QStringLiteral("SMTP: ") + KvSystemErrorText(FSocket->errorString()));
    } else {
        FSocket->connectToHost(Host, Port);
        if (!FSocket->waitForConnected(TimeoutMs))
            Fail(QStringLiteral("SMTP: ") + KvSystemErrorText(FSocket->errorString()));
    }
    Reply({220});
}

void TKvSmtpClient::Authenticate(const QStringList& AExtensions)
{
    if (UserName.isEmpty())
        return;
    QString auth;
    for (const QString& line : AExtensions)
        if (line.mid(4).startsWith(QLatin1String("AUTH"), Qt::CaseInsensitive))
            auth += QLatin1Char(' ') + line.mid(4).toUpper() + QLatin1Char(' ');
    const QByteArray user = UserName.toUtf8();
    const QByteArray password = Password.toUtf8();
    if (auth.contains(QLatin1String(" PLAIN")) || !auth.contains(QLatin1String(" LOGIN"))) {
        Command("AUTH PLAIN " + (QByteArray(1, '\0') + user + QByteArray(1, '\0') + password).toBase64());
        Reply({235});
    } else {
        Command("AUTH LOGIN");
        Reply({334});
        Command(user.toBase64());
        Reply({334});
        Command(password.toBase64());
        Reply({235});
    }
}

void TKvSmtpClient::Send(const TKvSmtpMessage& AMessage)
{
    const QStringList recipients = ParseAddresses(AMessage.To);
    const QStringList from = ParseAddresses(AMessage.From);
    const QString boundary = QStringLiteral("kv-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    // Built first: a missing attachment raises before any connection.
    QByteArray data = BuildMessage(AMessage, boundary);
    if (recipients.isEmpty())
        throw EKvException(QStringLiteral("Не указан адрес получателя"));
    Open();
    QStringList extensions;
    Ehlo(extensions);
    if (TlsMode == tlsStartTls) {
        bool offered = false;
        for (const QString& e : extensions)
            offered = offered || e.mid(4).compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0;
        if (!offered)
            Fail(QStringLiteral("SMTP: сервер не поддерживает STARTTLS"));
        Command("STARTTLS");
        Reply({220});
        FSocket->startClientEncryption();
        if (!FSocket->waitForEncrypted(TimeoutMs))
            Fail(QStringLiteral("SMTP: ") + KvSystemErrorText(FSocket->errorString()));
        Ehlo(extensions);
    }
    Authenticate(extensions);
    Command("MAIL FROM:<" + from.value(0).toUtf8() + ">");
    Reply({250});
    for (const QString& r : recipients) {
        Command("RCPT TO:<" + r.toUtf8() + ">");
        Reply({250, 251});
    }
    Command("DATA");
    Reply({354});
    // Dot-stuffing of lines that start with ".".
    data.replace("\r\n.", "\r\n..");
    if (data.startsWith('.'))
        data.prepend('.');
    FSocket->write(data);
    Command(".");
    Reply({250});
}

void TKvSmtpClient::Disconnect()
{
    if (!FSocket)
        return;
    if (Connected()) {
        try {
            Command("QUIT");
            Reply({221});
        } catch (const std::exception&) {
            // The letter went out or failed already; closing is all that is left.
        }
    }
    FSocket->abort();
    FSocket.reset();
}
