#include "rurad/UpdateServer.h"

#include "framework/core/Exception.h"
#include "framework/platform/SystemErrors.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

const QString kBadJson = QStringLiteral("Некорректный формат JSON");

// A JSON member as text (numbers and booleans as written, other kinds empty).
QString MemberText(const QJsonValue& AValue)
{
    if (AValue.isString())
        return AValue.toString();
    if (AValue.isDouble())
        return QString::number(AValue.toDouble(), 'g', 17);
    if (AValue.isBool())
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

} // namespace

TUpdateServer::TUpdateServer(QObject* AOwner)
    : TComponent(AOwner)
{
}

void TUpdateServer::ClearInfo()
{
    FInfo = TUpdateInfo();
}

QString TUpdateServer::RequestUrl(const QString& AAddress, const QString& AAppName, const QString& AVersion)
{
    QStringList pairs;
    // Values are encoded whole, so that "&", "=" or "#" in a title cannot add or cut parameters.
    if (!AAppName.isEmpty())
        pairs << QStringLiteral("appname=") + QString::fromLatin1(QUrl::toPercentEncoding(AAppName));
    if (!AVersion.isEmpty())
        pairs << QStringLiteral("version=") + QString::fromLatin1(QUrl::toPercentEncoding(AVersion));
    return AAddress.trimmed() + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

void TUpdateServer::ParseAnswer(const QString& AText)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(AText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EKvException(kBadJson);
    const QJsonObject o = doc.object();
    if (!o.contains(QLatin1String("message")) || !o.contains(QLatin1String("status")))
        throw EKvException(kBadJson);
    FInfo.Message = MemberText(o.value(QLatin1String("message")));
    FInfo.Status = MemberText(o.value(QLatin1String("status")));
    if (o.contains(QLatin1String("appname")))
        FInfo.AppName = MemberText(o.value(QLatin1String("appname")));
    if (!o.contains(QLatin1String("version")))
        return;
    FInfo.Version = MemberText(o.value(QLatin1String("version")));
    if (!o.contains(QLatin1String("update_url")))
        throw EKvException(kBadJson);
    FInfo.UpdateUrl = MemberText(o.value(QLatin1String("update_url")));
    if (o.contains(QLatin1String("description_url")))
        FInfo.DescriptionUrl = MemberText(o.value(QLatin1String("description_url")));
}

void TUpdateServer::Check(const QString& AAddress, const QString& AAppName, const QString& AVersion)
{
    ClearInfo();
    const QUrl url(RequestUrl(AAddress, AAppName, AVersion), QUrl::TolerantMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw EKvException(QStringLiteral("Адрес обновления должен начинаться с http:// или https://: %1").arg(AAddress));

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects are reported, not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept-Charset", "utf-8");
    request.setTransferTimeout(TimeoutMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid())
        throw EKvException(KvSystemErrorText(reply->errorString()));
    const int status = statusValue.toInt();
    const QString body = QString::fromUtf8(reply->readAll());
    switch (status) {
    case 200: {
        // The media type as the client reports it: its parameters (a charset) are set aside; the
        // type itself must be exactly "application/json".
        const QString contentType =
            QString::fromLatin1(reply->rawHeader("Content-Type")).section(QLatin1Char(';'), 0, 0).trimmed();
        if (contentType != QLatin1String("application/json"))
            throw EKvException(
                QStringLiteral("Не верно настроен адрес обновления. Ожидается что будет возвращён JSON. ContentType=%1")
                    .arg(contentType));
        ParseAnswer(body);
        return;
    }
    case 301:
    case 302:
        throw EKvException(QStringLiteral("Error %1. Произошла переадресация").arg(status));
    case 403:
        throw EKvException(QStringLiteral("Error %1. Доступ запрещён").arg(status));
    case 404:
        throw EKvException(QStringLiteral("Error %1. Страница %2 не найдена").arg(status).arg(AAddress));
    case 500:
        throw EKvException(QStringLiteral("Error %1. Сервис временно не отвечает").arg(status));
    default:
        throw EKvException(QStringLiteral("Error %1. %2")
                               .arg(status)
                               .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    }
}
