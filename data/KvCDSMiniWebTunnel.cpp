#include "data/KvCDSMiniWebTunnel.h"

#include "data/KvSafeXml.h"
#include "data/KvXMLSAXLoader.h"
#include "framework/core/Exception.h"
#include "framework/core/LongOperation.h"
#include "framework/db/ClientDataSet.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/Cp1251.h"
#include "framework/text/StringList.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTcpSocket>
#include <QRandomGenerator>
#include <QTimer>

#include <memory>

namespace {

const QString NoAnswer = QStringLiteral("Не удалось подключиться к серверу");
const QString NoAnswerInTime = QStringLiteral("Сервер %1 не ответил за %2 с");
const QString Requesting = QStringLiteral("Обращение к серверу %1");
const QString LoadingTable = QStringLiteral("Загрузка таблицы %1");
const QString LoadCancelled = QStringLiteral("Загрузка таблицы %1 отменена");

// The text of an error root; false when the root is something else.
bool ErrorRoot(const TKvXmlElement& ARoot, QString& AText)
{
    if (ARoot.Name != QLatin1String("error"))
        return false;
    AText = ARoot.Text.trimmed();
    return true;
}

std::unique_ptr<TKvXmlElement> ParseAnswer(const QByteArray& AAnswer)
{
    auto root = KvXmlParse(AAnswer);
    QString text;
    if (ErrorRoot(*root, text))
        throw EKvException(text);
    return root;
}

// A form field name as the header carries it: no quotes or line breaks.
QByteArray HeaderName(const QString& AName)
{
    QString n = AName;
    n.replace(QLatin1Char('"'), QLatin1String("%22"));
    n.remove(QLatin1Char('\r'));
    n.remove(QLatin1Char('\n'));
    return TCp1251::Encode(n, QStringLiteral("имя поля формы"));
}

// An HTTP/1.1 answer as it arrives: the status line, the headers, and the body by its length,
// in chunks, or up to the end of the connection.
struct THttpAnswer {
    QByteArray Data;
    QByteArray StatusLine;
    int Status = 0;

    int HeadEnd() const { return Data.indexOf("\r\n\r\n"); }
    QByteArray Header(const QByteArray& AName) const
    {
        const int end = HeadEnd();
        for (const QByteArray& line : Data.left(end).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == AName)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    bool Chunked() const { return Header("transfer-encoding").toLower().contains("chunked"); }
    // The chunks joined; AWhole is set when the last chunk has come.
    QByteArray Dechunk(const QByteArray& ARaw, bool* AWhole) const
    {
        QByteArray out;
        int pos = 0;
        *AWhole = false;
        for (;;) {
            const int eol = ARaw.indexOf("\r\n", pos);
            if (eol < 0)
                return out;
            bool ok = false;
            const qlonglong size = ARaw.mid(pos, eol - pos).split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return out;
            if (size == 0) {
                *AWhole = true;
                return out;
            }
            if (ARaw.size() < eol + 2 + size + 2)
                return out;
            out += ARaw.mid(eol + 2, int(size));
            pos = int(eol + 2 + size + 2);
        }
    }
    // Whether the answer is whole; AClosed: the service has closed the connection.
    bool Complete(bool AClosed)
    {
        const int end = HeadEnd();
        if (end < 0)
            return false;
        StatusLine = Data.left(Data.indexOf("\r\n")).trimmed();
        const QList<QByteArray> parts = StatusLine.split(' ');
        Status = parts.value(1).toInt();
        if (Status >= 100 && Status < 200) { // an interim answer goes before the real one
            Data.remove(0, end + 4);
            return Complete(AClosed);
        }
        const QByteArray raw = Data.mid(end + 4);
        if (Chunked()) {
            bool whole = false;
            Dechunk(raw, &whole);
            return whole;
        }
        bool ok = false;
        const qlonglong length = Header("content-length").toLongLong(&ok);
        if (ok)
            return raw.size() >= length;
        return AClosed;
    }
    QByteArray Body() const
    {
        const QByteArray raw = Data.mid(HeadEnd() + 4);
        if (Chunked()) {
            bool whole = false;
            return Dechunk(raw, &whole);
        }
        bool ok = false;
        const qlonglong length = Header("content-length").toLongLong(&ok);
        return ok ? raw.left(int(length)) : raw;
    }
};

} // namespace

TKvCDSMiniWebTunnel::TKvCDSMiniWebTunnel(QObject* AOwner)
    : TKvCDSTunnel(AOwner)
{
}

TKvCDSMiniWebTunnel::~TKvCDSMiniWebTunnel() = default;

QString TKvCDSMiniWebTunnel::GetDatabaseName() const
{
    const QString name = DatabaseName();
    return name.trimmed().isEmpty() ? Alias() : name;
}

QUrl TKvCDSMiniWebTunnel::RequestUrl(const QString& ARequestPath) const
{
    QString p = Param().trimmed();
    bool https = false;
    if (p.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        https = true;
        p = p.mid(8);
    } else if (p.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        p = p.mid(7);
    }
    const int slash = p.indexOf(QLatin1Char('/'));
    const QString hostPort = slash < 0 ? p : p.left(slash);
    QString path = slash < 0 ? QStringLiteral("/") : p.mid(slash);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += ARequestPath;
    const int colon = hostPort.indexOf(QLatin1Char(':'));
    const QString host = (colon < 0 ? hostPort : hostPort.left(colon)).trimmed();
    bool ok = false;
    int port = colon < 0 ? 0 : hostPort.mid(colon + 1).trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        port = https ? 443 : 80;
    QUrl url;
    url.setScheme(https ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(path);
    return url;
}

QByteArray TKvCDSMiniWebTunnel::Post(const QString& ARequestPath, const TFormFields& AFields)
{
    return Post(ARequestPath, AFields, QString(), QString());
}

QByteArray TKvCDSMiniWebTunnel::Post(const QString& ARequestPath, const TFormFields& AFields, const QString& ACaption,
                                     const QString& AStopped)
{
    const QUrl url = RequestUrl(ARequestPath);
    if (url.host().isEmpty())
        throw EKvException(NoAnswer);

    QByteArray form;
    const QByteArray boundary = "----KvFormBoundary" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    for (const auto& field : AFields) {
        form += "--" + boundary + "\r\n";
        form += "Content-Disposition: form-data; name=\"" + HeaderName(field.first) + "\"\r\n";
        form += "Content-Type: text/plain; charset=windows-1251\r\n\r\n";
        form += TCp1251::Encode(field.second, field.first);
        form += "\r\n";
    }
    form += "--" + boundary + "--\r\n";

    // One connection per request, and the request is written once: a connection lost before the
    // answer fails the request, never sends it again (the service may have stored a change).
    const bool https = url.scheme() == QLatin1String("https");
    std::unique_ptr<QTcpSocket> socket;
    if (https) {
        auto* ssl = new QSslSocket;
        socket.reset(ssl);
        ssl->connectToHostEncrypted(url.host(), quint16(url.port()));
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(url.host(), quint16(url.port()));
    }
    QByteArray head = "POST " + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\n";
    head += "Host: " + url.host(QUrl::FullyEncoded).toLatin1();
    if (url.port() != (https ? 443 : 80))
        head += ':' + QByteArray::number(url.port());
    head += "\r\nContent-Type: multipart/form-data; boundary=" + boundary;
    head += "\r\nContent-Length: " + QByteArray::number(form.size());
    head += "\r\nConnection: close\r\n\r\n";
    // Written once the connection (and its encryption) stands.
    socket->write(head + form);

    // Wait with the operation's stop button (and the time limit, where one is set).
    const QString caption = ACaption.isEmpty() ? Requesting.arg(url.host()) : ACaption;
    std::unique_ptr<TLongOperation> own;
    TLongOperation* op = TLongOperation::Running(Window());
    if (!op) {
        own = std::make_unique<TLongOperation>(Window(), caption);
        op = own.get();
    } else if (TLongOperation::ProgressHook()) {
        TLongOperation::ProgressHook()(Window(), 0, 0, caption);
    }
    THttpAnswer answer;
    bool timedOut = false;
    bool stopped = false;
    QString failure;
    {
        QEventLoop loop;
        auto read = [&] {
            answer.Data += socket->readAll();
            if (answer.Complete(false))
                loop.quit();
        };
        QObject::connect(socket.get(), &QIODevice::readyRead, &loop, read);
        QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, [&] {
            answer.Data += socket->readAll();
            if (!answer.Complete(true))
                failure = KvSystemErrorText(QStringLiteral("Remote host closed"));
            loop.quit();
        });
        QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError AError) {
            if (AError == QAbstractSocket::RemoteHostClosedError)
                return; // told by disconnected, after what is left is read
            failure = KvSystemErrorText(socket->errorString());
            loop.quit();
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (op->Interrupted()) {
                stopped = true;
                loop.quit();
            }
        });
        if (FTimeout > 0)
            limit.start(FTimeout);
        poll.start(50);
        loop.exec();
    }
    socket->abort();
    if (stopped) {
        // The stop of a table's load is told as the load's own cancel.
        if (!AStopped.isEmpty())
            throw EKvParseCancel(AStopped);
        throw EOperationInterrupted();
    }
    if (timedOut)
        throw EKvException(NoAnswerInTime.arg(url.host()).arg(FTimeout / 1000.0));
    if (!failure.isEmpty())
        throw EKvException(failure);
    const QByteArray body = answer.Body();
    if (answer.Status < 200 || answer.Status > 299) {
        // A service may answer an error status with its error document.
        QString text;
        if (!body.trimmed().isEmpty()) {
            try {
                auto root = KvXmlParse(body);
                ErrorRoot(*root, text);
            } catch (const std::exception&) {
                text.clear();
            }
        }
        throw EKvException(text.isEmpty() ? QString::fromLatin1(answer.StatusLine) : text);
    }
    if (body.trimmed().isEmpty())
        throw EKvException(NoAnswer);
    return body;
}

TKvCDSMiniWebTunnel::TFormFields TKvCDSMiniWebTunnel::CommonFields() const
{
    return {{QStringLiteral("session_id"), FSessionId},
            {QStringLiteral("format"), QStringLiteral("XML")},
            {QStringLiteral("project"), Project()},
            {QStringLiteral("alias"), GetDatabaseName()}};
}

void TKvCDSMiniWebTunnel::Connect()
{
    try {
        const QByteArray answer = Post(QStringLiteral("auth"), {{QStringLiteral("format"), QStringLiteral("XML")},
                                                                {QStringLiteral("project"), Project()},
                                                                {QStringLiteral("user"), Login()},
                                                                {QStringLiteral("password"), Password()}});
        auto root = ParseAnswer(answer);
        if (root->Name == QLatin1String("session_id"))
            FSessionId = root->Text.trimmed();
        FConnected = true;
    } catch (const EOperationInterrupted&) {
        Disconnect();
        throw;
    } catch (const std::exception& e) {
        Disconnect();
        throw EKvException(MaskSecrets(QString::fromUtf8(e.what())));
    }
}

void TKvCDSMiniWebTunnel::Disconnect()
{
    FConnected = false;
}

void TKvCDSMiniWebTunnel::GetTableNames(TStringList* AList)
{
    auto root = ParseAnswer(Post(QStringLiteral("connection/viewTables"), CommonFields()));
    if (!AList || root->Name != QLatin1String("tables"))
        return;
    for (const auto& child : root->Children)
        if (child->Name == QLatin1String("table"))
            AList->Add(child->Text.trimmed());
}

void TKvCDSMiniWebTunnel::GetFieldNames(const QString& ATableName, TStringList* AList)
{
    TClientDataSet temp(this);
    InitTable(&temp, ATableName);
    if (!AList)
        return;
    AList->Clear();
    for (int i = 0; i < temp.FieldDefs().Count(); ++i)
        AList->Add(temp.FieldDefs()[i].Name());
}

void TKvCDSMiniWebTunnel::InitFieldDefs(TClientDataSet* ADataSet, const TFormFields& AFields, bool AClear)
{
    auto root = ParseAnswer(Post(QStringLiteral("dataset/getMetaData"), AFields));
    if (root->Name != QLatin1String("table"))
        return;
    ADataSet->Close();
    if (AClear)
        ADataSet->FieldDefs().Clear();
    if (const TKvXmlElement* fields = root->FirstChild()) {
        QList<QXmlStreamAttributes> elements;
        for (const auto& child : fields->Children)
            if (child->Name == QLatin1String("field"))
                elements << child->Attributes;
        KvAddFieldDefsFromXml(ADataSet->FieldDefs(), elements, true);
    }
    ADataSet->CreateDataSet();
}

void TKvCDSMiniWebTunnel::InitTable(TClientDataSet* ADataSet, const QString& ATableName)
{
    TFormFields fields = CommonFields();
    fields << qMakePair(QStringLiteral("type"), QStringLiteral("table"))
           << qMakePair(QStringLiteral("table"), ATableName);
    InitFieldDefs(ADataSet, fields, false);
}

void TKvCDSMiniWebTunnel::InitQuery(TClientDataSet* ADataSet, const QString& ASql)
{
    TFormFields fields = CommonFields();
    fields << qMakePair(QStringLiteral("type"), QStringLiteral("sql")) << qMakePair(QStringLiteral("sql"), ASql);
    InitFieldDefs(ADataSet, fields, true);
}

void TKvCDSMiniWebTunnel::LoadRecords(TClientDataSet* ADataSet, const QByteArray& AAnswer, bool AAppend)
{
    TKvXMLSAXLoader loader;
    loader.SetDataSet(ADataSet);
    std::unique_ptr<TLongOperation> own;
    TLongOperation* op = TLongOperation::Running(Window());
    if (!op) {
        own = std::make_unique<TLongOperation>(Window());
        op = own.get();
    }
    // The stop button pressed while the progress pumps is noted there and answered by the next
    // record's cancel question, so that the user reads which table's load was cancelled.
    loader.OnShowProgress = [op](QObject*, int ACurrent, int AMax, const QString& AMessage) {
        try {
            op->Step(ACurrent, AMax, AMessage);
        } catch (const EOperationInterrupted&) {
        }
    };
    loader.OnLoadCancel = [op](bool& ACancel) { ACancel = op->Interrupted(); };
    if (AAppend)
        ADataSet->DisableControls();
    try {
        loader.LoadDataFromBytes(AAnswer, AAppend);
        // A stop during the last record's progress has no next record to ask.
        if (AAppend && op->Interrupted())
            throw EKvParseCancel(LoadCancelled.arg(loader.TableName()));
    } catch (...) {
        if (AAppend)
            ADataSet->EnableControls();
        throw;
    }
    if (AAppend)
        ADataSet->EnableControls();
}

void TKvCDSMiniWebTunnel::LoadTableData(TClientDataSet* ADataSet, const QString& ATableName)
{
    TFormFields fields = CommonFields();
    fields << qMakePair(QStringLiteral("type"), QStringLiteral("table"))
           << qMakePair(QStringLiteral("table"), ATableName);
    LoadRecords(ADataSet,
                Post(QStringLiteral("dataset/select"), fields, LoadingTable.arg(ATableName),
                     LoadCancelled.arg(ATableName)),
                true);
}

void TKvCDSMiniWebTunnel::LoadQueryData(TClientDataSet* ADataSet, const QString& ASql)
{
    TFormFields fields = CommonFields();
    fields << qMakePair(QStringLiteral("type"), QStringLiteral("sql")) << qMakePair(QStringLiteral("sql"), ASql);
    LoadRecords(ADataSet, Post(QStringLiteral("dataset/select"), fields), true);
}

void TKvCDSMiniWebTunnel::ChangeTableData(TClientDataSet* ADataSet, const QString& ATableName, const QString& ACommand)
{
    TFormFields fields = CommonFields();
    fields << qMakePair(QStringLiteral("type"), QStringLiteral("table"))
           << qMakePair(QStringLiteral("fetchRow"), QStringLiteral("true"))
           << qMakePair(QStringLiteral("table"), ATableName);
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        TField* f = ADataSet->Fields(i);
        if (f->FieldKind() != fkData || f->IsNull())
            continue;
        fields << qMakePair(QLatin1Char('@') + f->FieldName(), f->AsString());
    }
    const QByteArray answer = Post(QStringLiteral("dataset/") + ACommand, fields);
    if (ACommand == QLatin1String("insert") || ACommand == QLatin1String("update"))
        LoadRecords(ADataSet, answer, false);
    else
        ParseAnswer(answer);
}
