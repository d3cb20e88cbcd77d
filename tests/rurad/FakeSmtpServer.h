#pragma once
// An SMTP server on 127.0.0.1 in its own thread: answers a fixed script, records the commands
// and the message text. Settings: whether it asks for authentication, which AUTH methods and
// whether it offers STARTTLS, and a code to answer RCPT with.
#include <QByteArray>
#include <QMutex>
#include <QRandomGenerator>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

class TFakeSmtpServer : public QThread {
public:
    QByteArray AuthLine = "250-AUTH PLAIN LOGIN";
    bool OfferStartTls = false;
    QByteArray RcptAnswer = "250 OK";
    QByteArray AuthAnswer = "235 OK";

    TFakeSmtpServer()
    {
        // Below 32000: the settings dialog offers no higher port.
        for (quint16 port = quint16(20000 + QRandomGenerator::global()->bounded(10000)); port < 32000; ++port)
            if (FServer.listen(QHostAddress::LocalHost, port))
                break;
        FPort = FServer.serverPort();
        FServer.moveToThread(this);
    }
    ~TFakeSmtpServer() override
    {
        requestInterruption();
        wait();
    }
    quint16 Port() const { return FPort; }
    QStringList Commands() const
    {
        QMutexLocker lock(&FMutex);
        return FCommands;
    }
    QByteArray Data() const
    {
        QMutexLocker lock(&FMutex);
        return FData;
    }
    int Connections() const
    {
        QMutexLocker lock(&FMutex);
        return FConnections;
    }

protected:
    void run() override
    {
        while (!isInterruptionRequested()) {
            if (!FServer.waitForNewConnection(50))
                continue;
            QTcpSocket* s = FServer.nextPendingConnection();
            {
                QMutexLocker lock(&FMutex);
                ++FConnections;
            }
            Serve(s);
            s->disconnectFromHost();
            delete s;
        }
        FServer.close();
    }

private:
    void Say(QTcpSocket* s, const QByteArray& line)
    {
        s->write(line + "\r\n");
        s->waitForBytesWritten(2000);
    }
    bool ReadLine(QTcpSocket* s, QByteArray& line)
    {
        while (!s->canReadLine())
            if (!s->waitForReadyRead(3000))
                return false;
        line = s->readLine();
        line.chop(2);
        return true;
    }
    void Serve(QTcpSocket* s)
    {
        Say(s, "220 fake ESMTP");
        QByteArray line;
        while (ReadLine(s, line)) {
            {
                QMutexLocker lock(&FMutex);
                FCommands << QString::fromUtf8(line);
            }
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO") {
                Say(s, "250-fake");
                if (OfferStartTls)
                    Say(s, "250-STARTTLS");
                if (!AuthLine.isEmpty())
                    Say(s, AuthLine);
                Say(s, "250 8BITMIME");
            } else if (verb == "AUTH") {
                if (line.startsWith("AUTH LOGIN")) {
                    Say(s, "334 VXNlcm5hbWU6");
                    ReadLine(s, line);
                    Record(line);
                    Say(s, "334 UGFzc3dvcmQ6");
                    ReadLine(s, line);
                    Record(line);
                }
                Say(s, AuthAnswer);
            } else if (verb == "MAIL") {
                Say(s, "250 OK");
            } else if (verb == "RCPT") {
                Say(s, RcptAnswer);
            } else if (verb == "DATA") {
                Say(s, "354 go");
                QByteArray data;
                while (ReadLine(s, line) && line != ".")
                    data += line + "\r\n";
                {
                    QMutexLocker lock(&FMutex);
                    FData = data;
                }
                Say(s, "250 queued");
            } else if (verb == "QUIT") {
                Say(s, "221 bye");
                return;
            } else {
                Say(s, "502 unknown");
            }
        }
    }
    void Record(const QByteArray& line)
    {
        QMutexLocker lock(&FMutex);
        FCommands << QString::fromUtf8(line);
    }

    QTcpServer FServer;
    quint16 FPort = 0;
    mutable QMutex FMutex;
    QStringList FCommands;
    QByteArray FData;
    int FConnections = 0;
};
