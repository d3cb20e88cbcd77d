#pragma once
// TKvCDSMiniWebTunnel: the tunnel of a "MINIWEB" connection. Every request is a multipart form
// POST to the service; every answer is an XML document.
//
// Param: [http:// | https://]host[:port]/path. Without a scheme plain HTTP is used (port 80 when
// missing or not a number); "https://" is kept and used with the certificates checked (port 443
// by default). Each request goes over a connection of its own and is sent once. Requests block
// the caller with progress and a stop button (TLongOperation) until the service answers or the
// user stops the wait; Timeout() milliseconds, where set, also end it.
#include "data/KvCDSTunnel.h"

#include <QList>
#include <QPair>
#include <QUrl>

class TKvCDSMiniWebTunnel : public TKvCDSTunnel {
    Q_OBJECT
public:
    using TFormFields = QList<QPair<QString, QString>>;

    explicit TKvCDSMiniWebTunnel(QObject* AOwner = nullptr);
    ~TKvCDSMiniWebTunnel() override;

    const QString& SessionId() const { return FSessionId; }
    void SetSessionId(const QString& AValue) { FSessionId = AValue; }
    int Timeout() const { return FTimeout; }
    void SetTimeout(int AMilliseconds) { FTimeout = AMilliseconds; }
    static int DefaultTimeout() { return 0; }

    // The address of a request path ("auth", "dataset/select", ...).
    QUrl RequestUrl(const QString& ARequestPath) const;

    void ChangeTableData(TClientDataSet* ADataSet, const QString& ATableName, const QString& ACommand) override;
    bool GetConnected() override { return FConnected; }
    QString GetDatabaseName() const override;
    void Connect() override;
    void Disconnect() override;
    void GetTableNames(TStringList* AList) override;
    void GetFieldNames(const QString& ATableName, TStringList* AList) override;
    void InitTable(TClientDataSet* ADataSet, const QString& ATableName) override;
    void InitQuery(TClientDataSet* ADataSet, const QString& ASql) override;
    void LoadTableData(TClientDataSet* ADataSet, const QString& ATableName) override;
    void LoadQueryData(TClientDataSet* ADataSet, const QString& ASql) override;

    // One request: the answer's body (raises on a network failure, a timeout, a stop and an
    // answer that is empty after trimming).
    QByteArray Post(const QString& ARequestPath, const TFormFields& AFields);

private:
    // ACaption: the progress caption while waiting ("Обращение к серверу %1" when empty);
    // AStopped: the cancel raised by the stop button (EOperationInterrupted when empty).
    QByteArray Post(const QString& ARequestPath, const TFormFields& AFields, const QString& ACaption,
                    const QString& AStopped);
    TFormFields CommonFields() const;
    void InitFieldDefs(TClientDataSet* ADataSet, const TFormFields& AFields, bool AClear);
    void LoadRecords(TClientDataSet* ADataSet, const QByteArray& AAnswer, bool AAppend);

    QString FSessionId;
    bool FConnected = false;
    int FTimeout = DefaultTimeout();
};
