#pragma once
// A small web service inside the test process: a QTcpServer on localhost that reads one
// multipart POST per connection, records its path and form fields, and answers with the body the
// test gives for that path.
#include "framework/text/Cp1251.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

struct TTestHttpRequest {
    QString Path;
    QList<QPair<QString, QString>> Fields;

    QString Field(const QString& AName) const
    {
        for (const auto& f : Fields)
            if (f.first == AName)
                return f.second;
        return QStringLiteral("<missing>");
    }
    bool HasField(const QString& AName) const
    {
        for (const auto& f : Fields)
            if (f.first == AName)
                return true;
        return false;
    }
    QStringList Names() const
    {
        QStringList n;
        for (const auto& f : Fields)
            n << f.first;
        return n;
    }
};

class TTestHttpService : public QObject {
public:
    TTestHttpService()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = FServer.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(s); });
            }
        });
    }

    quint16 Port() const { return FServer.serverPort(); }
    QString Param(const QString& APath = QStringLiteral("svc")) const
    {
        return QStringLiteral("127.0.0.1:%1/%2").arg(Port()).arg(APath);
    }

    // The body answered to a path ("/svc/auth"); a path without an answer gets 404.
    void Answer(const QString& APath, const QByteArray& ABody, int AStatus = 200)
    {
        FAnswers.insert(APath, qMakePair(AStatus, ABody));
        FSilent.removeAll(APath);
        FDropped.removeAll(APath);
    }
    // A path that is never answered (the client's time limit); Answer() answers it again.
    void Silent(const QString& APath) { FSilent << APath; }
    // A path answered with these bytes as they stand (status line and headers included).
    void RawAnswer(const QString& APath, const QByteArray& AReply) { FRaw.insert(APath, AReply); }
    // A path whose request is read and whose connection is then closed without an answer.
    void Drop(const QString& APath) { FDropped << APath; }
    // The service goes away: no new connection is accepted.
    void Close() { FServer.close(); }

    // Called with each request once it is read, before it is answered.
    std::function<void(const TTestHttpRequest&)> OnRequest;

    QList<TTestHttpRequest> Requests;
    int Count(const QString& APath) const
    {
        int n = 0;
        for (const auto& r : Requests)
            n += r.Path == APath;
        return n;
    }
    const TTestHttpRequest& Last() const { return Requests.last(); }

private:
    void Read(QTcpSocket* s)
    {
        QByteArray& buf = FBuffers[s];
        buf += s->readAll();
        const int headerEnd = buf.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = buf.left(headerEnd);
        int length = 0;
        QByteArray boundary;
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toInt();
            if (l.toLower().startsWith("content-type:")) {
                const int b = l.indexOf("boundary=");
                if (b >= 0)
                    boundary = l.mid(b + 9).trimmed();
                if (boundary.startsWith('"'))
                    boundary = boundary.mid(1, boundary.size() - 2);
            }
        }
        if (buf.size() < headerEnd + 4 + length)
            return;
        const QByteArray body = buf.mid(headerEnd + 4, length);
        TTestHttpRequest req;
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        req.Path = QString::fromLatin1(requestLine.value(1));
        // Multipart parts: headers, blank line, value.
        const QByteArray sep = "--" + boundary;
        int pos = 0;
        while (!boundary.isEmpty()) {
            const int start = body.indexOf(sep, pos);
            if (start < 0)
                break;
            const int partStart = start + sep.size() + 2;
            const int next = body.indexOf(sep, partStart);
            if (next < 0)
                break;
            const QByteArray part = body.mid(partStart, next - partStart - 2);
            const int hdrEnd = part.indexOf("\r\n\r\n");
            if (hdrEnd >= 0) {
                const QByteArray hdr = part.left(hdrEnd);
                const int n = hdr.indexOf("name=\"");
                const int nEnd = hdr.indexOf('"', n + 6);
                const QString name = TCp1251::Decode(hdr.mid(n + 6, nEnd - n - 6));
                req.Fields << qMakePair(name, TCp1251::Decode(part.mid(hdrEnd + 4)));
            }
            pos = next;
        }
        Requests << req;
        FBuffers.remove(s);
        if (OnRequest)
            OnRequest(req);
        if (FSilent.contains(req.Path))
            return;
        if (FRaw.contains(req.Path)) {
            s->write(FRaw.value(req.Path));
            s->disconnectFromHost();
            return;
        }
        if (FDropped.contains(req.Path)) {
            s->abort();
            return;
        }
        const auto answer = FAnswers.value(req.Path, qMakePair(404, QByteArray()));
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.first) + (answer.first == 200 ? " OK" : " Error")
                           + "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(answer.second.size())
                           + "\r\nConnection: close\r\n\r\n" + answer.second;
        s->write(reply);
        s->disconnectFromHost();
    }

    QTcpServer FServer;
    QHash<QString, QPair<int, QByteArray>> FAnswers;
    QStringList FSilent;
    QStringList FDropped;
    QHash<QString, QByteArray> FRaw;
    QHash<QTcpSocket*, QByteArray> FBuffers;
};
