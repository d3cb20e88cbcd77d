#include "ScriptServer.h"

#include "framework/text/Cp1251.h"

#include <QTcpSocket>

TScriptServer::TScriptServer()
{
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            auto* buffer = new QByteArray();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                int length = 0;
                for (const QByteArray& line : buffer->left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toInt();
                if (buffer->size() < end + 4 + length)
                    return;
                RequestHeads << QString::fromLatin1(buffer->left(end));
                QString body = TCp1251::Decode(buffer->mid(end + 4, length));
                if (body.endsWith(QLatin1String("\r\n")))
                    body.chop(2);
                Bodies << body;
                if (Silent)
                    return;
                const QByteArray answer = Answer ? Answer(body) : OkAnswer();
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: "
                              + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
                socket->disconnectFromHost();
                buffer->clear();
            });
            connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
        }
    });
}

QString TScriptServer::Url(const QString& APath) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(APath);
}

static QByteArray Document(const QString& AFields, const QString& AErrors, const QString& ARows)
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<DATAPACKET><METADATA><FIELDS>")
                        + AFields + QStringLiteral("</FIELDS><PARAMS/><ERRORS>") + AErrors
                        + QStringLiteral("</ERRORS></METADATA><ROWDATA>") + ARows
                        + QStringLiteral("</ROWDATA></DATAPACKET>");
    return TCp1251::Encode(xml);
}

static QString Attr(const QString& AText)
{
    return QString(AText).replace('&', "&amp;").replace('"', "&quot;").replace('<', "&lt;");
}

QByteArray TScriptServer::ImportAnswer(const QList<TField>& AFields, const QList<QMap<QString, QString>>& ARows)
{
    QString fields;
    for (const TField& f : AFields) {
        const QStringList type = f.second.split(':');
        fields += QStringLiteral("<FIELD FieldName=\"%1\" FieldType=\"%2\" FieldLength=\"%3\"/>")
                      .arg(f.first, type.value(0), type.value(1, QStringLiteral("0")));
    }
    QString rows;
    for (const auto& row : ARows) {
        rows += QStringLiteral("<ROW");
        for (auto it = row.begin(); it != row.end(); ++it)
            rows += QStringLiteral(" %1=\"%2\"").arg(it.key(), Attr(it.value()));
        rows += QStringLiteral("/>");
    }
    return Document(fields, QString(), rows);
}

QByteArray TScriptServer::OkAnswer() { return Document(QString(), QString(), QString()); }

QByteArray TScriptServer::ErrorAnswer(const QString& AName, const QString& AText)
{
    return Document(QString(),
                    QStringLiteral("<ERROR ErrorName=\"%1\" ErrorText=\"%2\"/>").arg(Attr(AName), Attr(AText)),
                    QString());
}
