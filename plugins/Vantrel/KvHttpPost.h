#pragma once
// The HTTP client of the exchange: one HTTP/1.0 POST of a form body to a plain "http://" address,
// the answer's body back. Waits in a local event loop, so progress handlers can process pending
// messages and Abort (from Esc) can end the transfer.
#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>

class QEventLoop;
class QTcpSocket;

class TKvHttpPost {
public:
    // Posts ABody with the content type "application/x-www-form-urlencoded"; the answer's body.
    // The header lines go to AHeaderFile when it is named. EKvException on a failed connection,
    // an address that is not plain HTTP, an HTTP error status, a time-out or Abort.
    QByteArray Post(const QString& AUrl, const QByteArray& ABody, const QString& AHeaderFile = QString());
    void Abort();
    // The last Post ended by Abort.
    bool Aborted() const { return FAborted; }

    // (bytes sent, total) while the request goes out; (bytes received, content length or -1).
    std::function<void(qint64, qint64)> OnSendData;
    std::function<void(qint64, qint64)> OnReceiveData;
    int TimeoutMs = 60000;

private:
    QPointer<QTcpSocket> FSocket;
    QPointer<QEventLoop> FLoop;
    bool FAborted = false;
};
