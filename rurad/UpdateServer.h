#pragma once
// The check of an update server: an HTTP GET of the address with the configuration's title and
// version as the query "appname=...&version=...", answered with status 200, the content type
// "application/json" and a JSON object with at least "message" and "status".
#include "framework/core/Component.h"

#include <QString>

struct TUpdateInfo {
    QString Message;
    QString Status;
    QString AppName;
    QString Version;
    QString DescriptionUrl;
    QString UpdateUrl;
};

class TUpdateServer : public TComponent {
    Q_OBJECT
public:
    explicit TUpdateServer(QObject* AOwner = nullptr);

    // Asks the address; returns for a valid answer and raises EKvException with the reason
    // otherwise. Blocks (with the interface's events running) until the answer or the time-out.
    void Check(const QString& AAddress, const QString& AAppName, const QString& AVersion);
    void ClearInfo();
    // Validates the answer and fills Info; raises "Некорректный формат JSON".
    void ParseAnswer(const QString& AText);
    // The address asked, with its query (UTF-8, percent-encoded values).
    static QString RequestUrl(const QString& AAddress, const QString& AAppName, const QString& AVersion);

    const TUpdateInfo& Info() const { return FInfo; }
    // Milliseconds without an answer before the request is given up.
    int TimeoutMs = 30000;

private:
    TUpdateInfo FInfo;
};
