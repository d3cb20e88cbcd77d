// The update-server check against a local HTTP server: the request it sends and how it judges the
// answers (status, content type, JSON members), and a server that does not answer.
#include "framework/testsupport/TestSupport.h"
#include "rurad/UpdateServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// JSON written with single quotes.
QByteArray J(const char* AText)
{
    return QByteArray(AText).replace('\'', '"');
}

// Answers every request with one canned response and remembers the request lines.
class TCannedHttpServer : public QObject {
public:
    QByteArray Response;
    QStringList Requests;

    TCannedHttpServer()
    {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = FServer.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    FBuffer += s->readAll();
                    if (!FBuffer.contains("\r\n\r\n"))
                        return;
                    Requests << QString::fromLatin1(FBuffer.left(FBuffer.indexOf("\r\n")));
                    FBuffer.clear();
                    s->write(Response);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString Address(const QString& APath = QStringLiteral("/check")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(APath);
    }
    void Reply(int AStatus, const QByteArray& AReason, const QByteArray& AContentType, const QByteArray& ABody)
    {
        Response = "HTTP/1.1 " + QByteArray::number(AStatus) + " " + AReason + "\r\n";
        if (!AContentType.isEmpty())
            Response += "Content-Type: " + AContentType + "\r\n";
        Response += "Content-Length: " + QByteArray::number(ABody.size()) + "\r\nConnection: close\r\n\r\n" + ABody;
    }

private:
    QTcpServer FServer;
    QByteArray FBuffer;
};

} // namespace

class TestUpdateServer : public QObject {
    Q_OBJECT

private slots:
    void requestUrl_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::newRow("both") << "Склад" << "1.2" << "http://h/u?appname=%D0%A1%D0%BA%D0%BB%D0%B0%D0%B4&version=1.2";
        QTest::newRow("no version") << "App" << "" << "http://h/u?appname=App";
        QTest::newRow("nothing") << "" << "" << "http://h/u?";
        QTest::newRow("delimiters stay inside the value") << "A&version=9#x" << "1"
                                                          << "http://h/u?appname=A%26version%3D9%23x&version=1";
    }
    void requestUrl()
    {
        QFETCH(QString, app);
        QFETCH(QString, version);
        QFETCH(QString, url);
        QCOMPARE(TUpdateServer::RequestUrl(QStringLiteral("http://h/u"), app, version), url);
    }

    // The request line reaching the server carries the encoded query.
    void requestReachesServer()
    {
        TCannedHttpServer server;
        server.Reply(200, "OK", "application/json", J("{'message':'ok','status':'1'}"));
        TUpdateServer check;
        check.Check(server.Address(), QStringLiteral("Учёт заказов"), QStringLiteral("2.0"));
        QCOMPARE(server.Requests,
                 QStringList{QStringLiteral("GET /check?appname=%D0%A3%D1%87%D1%91%D1%82%20%D0%B7%D0%B0%D0%BA%D0%B0%D0%B7%D0%BE%D0%B2"
                                            "&version=2.0 HTTP/1.1")});
        QCOMPARE(check.Info().Message, QStringLiteral("ok"));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("info"); // message, status, appname, version, description, update

        const QString badJson = QStringLiteral("Некорректный формат JSON");
        QTest::newRow("message and status only") << 200 << QByteArray("application/json") << (J("{'message':'Нет обновлений','status':'0'}"))
                                                 << "" << QStringList{"Нет обновлений", "0", "", "", "", ""};
        QTest::newRow("full answer with charset") << 200 << QByteArray("application/json; charset=utf-8")
                                                  << J("{'message':'m','status':'1','appname':'a','version':'3.0',"
                                                                  "'update_url':'http://u','description_url':'http://d'}")
                                                  << "" << QStringList{"m", "1", "a", "3.0", "http://d", "http://u"};
        QTest::newRow("version without update_url") << 200 << QByteArray("application/json")
                                                    << (J("{'message':'m','status':'1','version':'3.0'}")) << badJson
                                                    << QStringList{"m", "1", "", "3.0", "", ""};
        QTest::newRow("no message") << 200 << QByteArray("application/json") << (J("{'status':'1'}")) << badJson
                                    << QStringList{"", "", "", "", "", ""};
        QTest::newRow("array") << 200 << QByteArray("application/json") << (J("[{'message':'m','status':'1'}]"))
                               << badJson << QStringList{"", "", "", "", "", ""};
        QTest::newRow("not json") << 200 << QByteArray("application/json") << QByteArray("<html/>") << badJson
                                  << QStringList{"", "", "", "", "", ""};
        QTest::newRow("html page") << 200 << QByteArray("text/html") << QByteArray("<html/>")
                                   << "Не верно настроен адрес обновления. Ожидается что будет возвращён JSON. ContentType=text/html"
                                   << QStringList{"", "", "", "", "", ""};
        QTest::newRow("type in capitals") << 200 << QByteArray("Application/JSON") << J("{'message':'m','status':'1'}")
                                          << "Не верно настроен адрес обновления. Ожидается что будет возвращён JSON. ContentType=Application/JSON"
                                          << QStringList{"", "", "", "", "", ""};
        QTest::newRow("moved") << 301 << QByteArray() << QByteArray() << "Error 301. Произошла переадресация"
                               << QStringList{"", "", "", "", "", ""};
        QTest::newRow("found") << 302 << QByteArray() << QByteArray() << "Error 302. Произошла переадресация"
                               << QStringList{"", "", "", "", "", ""};
        QTest::newRow("forbidden") << 403 << QByteArray() << QByteArray() << "Error 403. Доступ запрещён"
                                   << QStringList{"", "", "", "", "", ""};
        QTest::newRow("server error") << 500 << QByteArray() << QByteArray() << "Error 500. Сервис временно не отвечает"
                                      << QStringList{"", "", "", "", "", ""};
        QTest::newRow("other status") << 418 << QByteArray() << QByteArray() << "Error 418. I'm a teapot"
                                      << QStringList{"", "", "", "", "", ""};
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QStringList, info);
        TCannedHttpServer server;
        QByteArray reason = status == 418 ? "I'm a teapot" : "Reason";
        if (status == 301 || status == 302)
            body.clear();
        server.Reply(status, reason, contentType, body);
        if (status == 301 || status == 302)
            server.Response.replace("\r\nContent-Length", "\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length");
        TUpdateServer check;
        if (error.isEmpty())
            check.Check(server.Address(), QStringLiteral("a"), QStringLiteral("1"));
        else
            KV_EXPECT_THROW(check.Check(server.Address(), QStringLiteral("a"), QStringLiteral("1")), EKvException, error);
        const TUpdateInfo& i = check.Info();
        QCOMPARE((QStringList{i.Message, i.Status, i.AppName, i.Version, i.DescriptionUrl, i.UpdateUrl}), info);
    }

    // 404 names the address without its query; a second check starts with an empty record.
    void notFoundAndCleared()
    {
        TCannedHttpServer server;
        server.Reply(200, "OK", "application/json", J("{'message':'m','status':'1','appname':'x'}"));
        TUpdateServer check;
        check.Check(server.Address(), QStringLiteral("a"), QString());
        QCOMPARE(check.Info().AppName, QStringLiteral("x"));
        server.Reply(404, "Not Found", "text/html", "<html/>");
        KV_EXPECT_THROW(check.Check(server.Address(), QStringLiteral("a"), QStringLiteral("1")), EKvException,
                        QStringLiteral("Error 404. Страница %1 не найдена").arg(server.Address()));
        QVERIFY(check.Info().AppName.isEmpty());
    }

    void noAnswer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("nobody listens") << "http://127.0.0.1:1/check";
        QTest::newRow("not an http address") << "file:///etc/passwd";
        QTest::newRow("empty") << "";
    }
    void noAnswer()
    {
        QFETCH(QString, address);
        TUpdateServer check;
        QVERIFY_THROWS_EXCEPTION(EKvException, check.Check(address, QStringLiteral("a"), QStringLiteral("1")));
    }

    // A server that accepts the connection but never answers is given up after the time-out
    // (without it the check would wait for ever).
    void silentServer()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        TUpdateServer check;
        check.TimeoutMs = 300;
        QVERIFY_THROWS_EXCEPTION(EKvException, check.Check(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()),
                                                           QStringLiteral("a"), QString()));
    }
};

QTEST_MAIN(TestUpdateServer)
#include "tst_updateserver.moc"
