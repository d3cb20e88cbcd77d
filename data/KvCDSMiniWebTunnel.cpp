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
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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
    if (AText.isEmpty())
        AText = QStringLiteral("Сервер сообщил об ошибке");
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

} // namespace

TKvCDSMiniWebTunnel::TKvCDSMiniWebTunnel(QObject* AOwner)
    : TKvCDSTunnel(AOwner), FHTTP(new QNetworkAccessManager(this))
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

    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& field : AFields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + HeaderName(field.first) + '"');
        part.setRawHeader("Content-Type", "text/plain; charset=windows-1251");
        part.setBody(TCp1251::Encode(field.second, field.first));
        multi->append(part);
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = FHTTP->post(request, multi);
    multi->setParent(reply);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> guard(reply, [](QNetworkReply* r) { r->deleteLater(); });

    // Wait with the operation's stop button and a time limit.
    const QString caption = ACaption.isEmpty() ? Requesting.arg(url.host()) : ACaption;
    std::unique_ptr<TLongOperation> own;
    TLongOperation* op = TLongOperation::Running(Window());
    if (!op) {
        own = std::make_unique<TLongOperation>(Window(), caption);
        op = own.get();
    } else if (TLongOperation::ProgressHook()) {
        TLongOperation::ProgressHook()(Window(), 0, 0, caption);
    }
    bool timedOut = false;
    bool stopped = false;
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (op->Interrupted() && !stopped) {
                stopped = true;
                reply->abort();
            }
        });
        if (FTimeout > 0)
            limit.start(FTimeout);
        poll.start(50);
        if (!reply->isFinished())
            loop.exec();
    }
    if (stopped) {
        // The stop of a table's load is told as the load's own cancel.
        if (!AStopped.isEmpty())
            throw EKvParseCancel(AStopped);
        throw EOperationInterrupted();
    }
    if (timedOut)
        throw EKvException(NoAnswerInTime.arg(url.host()).arg(FTimeout / 1000.0));
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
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
        throw EKvException(text.isEmpty() ? KvSystemErrorText(reply->errorString()) : text);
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
    FHTTP->clearConnectionCache();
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
