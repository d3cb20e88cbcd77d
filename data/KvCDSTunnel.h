#pragma once
// TKvCDSTunnel: a tunnel bound to the connection that made it. It takes the alias, login,
// password, parameter and project of that connection (copied when the tunnel is made: a
// connection makes a new tunnel at every connect).
#include "data/KvCDSCustomTunnel.h"

#include <QPointer>

struct TKvTunnelSettings {
    QString Alias;
    QString Login;
    QString Password; // never shown or logged
    QString Param;
    QString Project;
};

class TKvCDSTunnel : public TKvCDSCustomTunnel {
    Q_OBJECT
public:
    explicit TKvCDSTunnel(QObject* AOwner = nullptr) : TKvCDSCustomTunnel(AOwner) {}

    // The connection descriptor that made the tunnel (not owned; may be null in tests).
    QObject* Connection() const { return FConnection; }
    void SetConnection(QObject* AValue) { FConnection = AValue; }
    const TKvTunnelSettings& Settings() const { return FSettings; }
    void SetSettings(const TKvTunnelSettings& AValue) { FSettings = AValue; }

    const QString& Alias() const { return FSettings.Alias; }
    const QString& Login() const { return FSettings.Login; }
    const QString& Password() const { return FSettings.Password; }
    const QString& Param() const { return FSettings.Param; }
    const QString& Project() const { return FSettings.Project; }

    // The form the operations' progress and stop button belong to (null: the application).
    QObject* Window() const { return FWindow; }
    void SetWindow(QObject* AValue) { FWindow = AValue; }

private:
    QPointer<QObject> FConnection;
    QPointer<QObject> FWindow;
    TKvTunnelSettings FSettings;
};
