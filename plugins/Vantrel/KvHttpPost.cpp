#include "plugins/Vantrel/KvHttpPost.h"

#include "framework/core/Exception.h"
#include "framework/platform/SystemErrors.h"

#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

QByteArray TKvHttpPost::Post(const QString& AUrl, const QByteArray& ABody, const QString& AHeaderFile)
{
    const QUrl url(AUrl.trimmed());
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        throw EKvException(QStringLiteral("Неверный адрес соединения: '%1' (поддерживается только http://).").arg(AUrl));
    FAborted = false;
    QTcpSocket socket;
    FSocket = &socket;
    QEventLoop loop;
    FLoop = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    QByteArray answer;
    QString failure;
    qint64 headerEnd = -1;
    qint64 contentLength = -1;

    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray request = "POST " + path + " HTTP/1.0\r\nHost: " + url.host().toLatin1();
    if (url.port() > 0)
        request += ':' + QByteArray::number(url.port());
    request += "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
               + QByteArray::number(ABody.size()) + "\r\nConnection: close\r\n\r\n";
    const qint64 total = qMax<qint64>(1, request.size() + ABody.size());

    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        socket.write(request);
        socket.write(ABody);
    });
    QObject::connect(&socket, &QTcpSocket::bytesWritten, &loop, [&, sent = qint64(0)](qint64 n) mutable {
        sent += n;
        if (OnSendData)
            OnSendData(sent, total);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        if (headerEnd < 0) {
            headerEnd = answer.indexOf("\r\n\r\n");
            if (headerEnd >= 0)
                for (const QByteArray& line : answer.left(headerEnd).split('\n'))
                    if (line.trimmed().toLower().startsWith("content-length:")) {
                        bool ok = false;
                        contentLength = line.mid(line.indexOf(':') + 1).trimmed().toLongLong(&ok);
                        if (!ok || contentLength == 0)
                            contentLength = -1;
                    }
        }
        if (headerEnd >= 0 && OnReceiveData)
            OnReceiveData(answer.size() - headerEnd - 4, contentLength);
        timer.start(TimeoutMs);
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        if (e != QAbstractSocket::RemoteHostClosedError)
            failure = KvSystemErrorText(socket.errorString());
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        failure = QStringLiteral("Время ожидания ответа сервера истекло.");
        loop.quit();
    });
    timer.start(TimeoutMs);
    socket.connectToHost(url.host(), quint16(url.port(80)));
    if (socket.state() != QAbstractSocket::UnconnectedState || failure.isEmpty())
        loop.exec();
    if (socket.bytesAvailable())
        answer += socket.readAll();
    FSocket = nullptr;
    if (FAborted)
        throw EKvException(QStringLiteral("Передача данных прервана."));
    if (!failure.isEmpty())
        throw EKvException(failure);
    const qint64 end = answer.indexOf("\r\n\r\n");
    if (end < 0)
        throw EKvException(QStringLiteral("Сервер не прислал ответ."));
    const QByteArray header = answer.left(end);
    if (!AHeaderFile.isEmpty()) {
        QFile f(AHeaderFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(header + "\r\n");
    }
    const QList<QByteArray> status = header.left(header.indexOf('\r')).split(' ');
    const int code = status.size() > 1 ? status[1].toInt() : 0;
    if (code < 200 || code > 299)
        throw EKvException(QStringLiteral("HTTP/1.0 %1").arg(QString::fromLatin1(header.left(header.indexOf('\r')))));
    return answer.mid(end + 4);
}

void TKvHttpPost::Abort()
{
    FAborted = true;
    if (FSocket)
        FSocket->abort();
    if (FLoop)
        FLoop->quit();
}
