#pragma once
// A stand-in for the server script of the exchange library: an HTTP server on a local port that
// records each posted body (decoded from code page 1251) and answers with what the test says.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>

class TScriptServer : public QObject {
    Q_OBJECT
public:
    TScriptServer();
    QString Url(const QString& APath = QStringLiteral("/kv_move.php")) const;

    // The answer to a body ("xml_data=..." without the trailing CR LF); the default answers an
    // export with an empty error node.
    std::function<QByteArray(const QString& ABody)> Answer;
    // When set, requests are taken but never answered (a script that hangs).
    bool Silent = false;
    QStringList Bodies;
    QStringList RequestHeads;

    using TField = QPair<QString, QString>; // name, "type:length"
    // An import answer: the fields and the rows (attribute name -> text), declared windows-1251.
    static QByteArray ImportAnswer(const QList<TField>& AFields, const QList<QMap<QString, QString>>& ARows);
    static QByteArray OkAnswer();
    static QByteArray ErrorAnswer(const QString& AName, const QString& AText);

private:
    QTcpServer FServer;
};
