#include "plugins/Vantrel/KvPHPMove.h"

#include "data/KvSafeXml.h"
#include "data/KvSqlMacros.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/platform/SystemErrors.h"
#include "framework/platform/SystemInfo.h"
#include "framework/text/Cp1251.h"
#include "framework/text/StringList.h"
#include "plugins/contract/KvPluginSql.h"

#include <QDir>
#include <QHash>
#include <QFile>

namespace {

const char* const kSendFile = "xml_send_temp_file.xml";
const char* const kBringFile = "xml_bring_temp_file.xml";
const char* const kHeaderFile = "HTTPHeader.out";
const char* const kLogFile = "convert_status_temp_file.log";

QString Path(const char* AName) { return TKvPHPMove::WorkFolder() + QLatin1String(AName); }

void WriteFile(const QString& APath, const QByteArray& AData)
{
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EKvException(QStringLiteral("Не удалось записать файл '%1': %2").arg(APath, KvSystemErrorText(f.errorString())));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); // the user's alone, whatever the umask
    f.write(AData);
}

QStringList SplitList(const QString& AText)
{
    TStringList list;
    list.SetDelimiter(QLatin1Char(';'));
    list.SetDelimitedText(AText);
    return list.ToStringList();
}

QString JoinList(const QStringList& AItems)
{
    TStringList list(AItems);
    list.SetDelimiter(QLatin1Char(';'));
    return list.DelimitedText();
}

const QString kCause = QStringLiteral("Возможные причины ошибки:\r1. Неверно указан адрес соединения.\r"
                                      "2. Неверно указано имя скрипта в адресе соединения.\r"
                                      "3. Произошла критическая ошибка на сервере.");

} // namespace

TKvPHPMove::TKvPHPMove(QObject* AOwner) : TComponent(AOwner)
{
    FHttp.OnSendData = [this](qint64 a, qint64 b) {
        if (OnSendData)
            OnSendData(int(a), int(b));
    };
    FHttp.OnReceiveData = [this](qint64 a, qint64 b) {
        if (OnReceiveData)
            OnReceiveData(int(a), int(b));
    };
}

TKvPHPMove::~TKvPHPMove() = default;

QStringList TKvPHPMove::DefaultReplacedSymbols()
{
    return {QStringLiteral("\"=Quote34"), QStringLiteral("'=Quote39"), QStringLiteral("&=Ampersand38"),
            QStringLiteral("<=less_than60"), QStringLiteral(">=more_than62")};
}

QString TKvPHPMove::WorkFolder()
{
    // The exchange files hold the data sent and received: a folder of this user's own.
    return KvPrivateFolder(QStringLiteral("Vantrel"));
}

void TKvPHPMove::Fail(const QString& AName, const QString& AText)
{
    ErrorName = AName;
    ErrorText = AText;
}

void TKvPHPMove::SetPackageSize(int AValue)
{
    if (AValue < 0) {
        Dialogs().MessageBox(QString(), QStringLiteral("Размер пакета не может быть отрицательным."), mbOK, mtError);
        return;
    }
    FPackageSize = AValue;
}

QString TKvPHPMove::FieldsForInsert() const { return JoinList(FFieldsForInsert); }

void TKvPHPMove::SetFieldsForInsert(const QString& AText)
{
    if (AText.contains(QLatin1Char(','))) {
        Dialogs().MessageBox(QString(), QStringLiteral("Символ ',' недопустим для данного свойства."), mbOK, mtError);
        return;
    }
    FFieldsForInsert = SplitList(AText);
}

QString TKvPHPMove::FieldCaptions() const { return JoinList(FFieldCaptions); }

void TKvPHPMove::SetFieldCaptions(const QString& AText)
{
    if (AText.contains(QLatin1Char(','))) {
        Dialogs().MessageBox(QString(), QStringLiteral("Символ ',' недопустим для данного свойства."), mbOK, mtError);
        return;
    }
    FFieldCaptions.clear();
    for (const QString& item : SplitList(QString(AText).replace(QLatin1Char(' '), QLatin1Char('_'))))
        FFieldCaptions << QString(item).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString TKvPHPMove::ReplaceSymbols(const QString& AText, bool AEscape) const
{
    QString text = AText;
    for (const QString& line : ReplacedSymbols) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString symbol = line.left(eq);
        const QString name = QLatin1Char('\\') + line.mid(eq + 1);
        if (AEscape)
            text.replace(symbol, name);
        else
            text.replace(name, symbol);
    }
    return text;
}

QString TKvPHPMove::Lines(const QStringList& ALines) const
{
    QString text;
    for (const QString& l : ALines)
        text += l + QStringLiteral("\r\n");
    return text;
}

bool TKvPHPMove::ReplaceFieldValues()
{
    if (!LocalDataSet || !LocalDataSet->Active())
        return true;
    try {
        TDataSet* data = LocalDataSet;
        auto field = [data](const QString& AName) -> TField* {
            for (int i = 0; i < data->FieldCount(); ++i)
                if (data->Fields(i)->FieldName() == AName)
                    return data->Fields(i);
            return nullptr;
        };
        // Values go into the query by the value rules of SQL text (they cannot change what the
        // statement does), into the adapter parameters as they are.
        // A null (also a field of an import that brought no rows) is NULL in the code and nothing
        // inside a literal.
        const QString sql = KvReplaceSqlMacros(Lines(Query), [&](const QString& AName, TKvSqlContext AContext,
                                                                QString& AValue, bool& AIsText) {
            TField* f = field(AName);
            if (!f)
                return false;
            AValue = f->IsNull() ? (AContext == scCode ? QStringLiteral("NULL") : QString()) : f->AsString();
            AIsText = false;
            return true;
        });
        Query = sql.split(QStringLiteral("\r\n"));
        if (!Query.isEmpty() && Query.last().isEmpty())
            Query.removeLast();
        for (int i = 0; i < data->FieldCount(); ++i) {
            TField* f = data->Fields(i);
            AdapterParameters.replace(QLatin1Char('[') + f->FieldName() + QLatin1Char(']'), f->AsString());
        }
        return true;
    } catch (const std::exception& e) {
        Fail(QStringLiteral("Ошибка замены полей в запросе и параметрах адаптера"), MaskSecrets(ExceptionMessage(e)));
        return false;
    }
}

bool TKvPHPMove::CreateXMLPacket(bool AImport, int AFirst, int ALast)
{
    FPacket.clear();
    bool failed = false;
    const QString caption = QStringLiteral("Ошибка при создании XML-документа.");
    if (ServerDatabase.isEmpty()) {
        Fail(caption, QStringLiteral("Не определено имя базы данных на сервере."));
        failed = true;
    }
    if (!AImport && ServerTable.isEmpty()) {
        Fail(caption, QStringLiteral("Не определено имя таблицы на сервере для экспорта."));
        failed = true;
    }
    if (AImport && Lines(Query).trimmed().isEmpty()) {
        Fail(caption, QStringLiteral("Не определен запрос на получение данных с сервера."));
        failed = true;
    }
    QStringList body;
    try {
        if (AImport && !failed) {
            body << QStringLiteral("<SELECT Query=\"%1\"/>").arg(ReplaceSymbols(Lines(Query), true));
        } else if (!AImport) {
            TDataSet* data = LocalDataSet;
            if (!data)
                throw EKvException(QStringLiteral("Не определен набор данных для экспорта."));
            for (const QString& name : FFieldsForInsert) {
                bool found = false;
                for (int i = 0; i < data->FieldCount(); ++i)
                    found = found || data->Fields(i)->FieldName() == name;
                if (!found) {
                    Fail(caption, QStringLiteral("Поле '%1' не найдено в текущем наборе данных.").arg(name));
                    failed = true;
                }
            }
            if (!failed) {
                const QString table = KvPluginCheckIdentifier(ServerTable, QStringLiteral("таблицы на сервере"));
                QList<TField*> fields;
                if (FFieldsForInsert.isEmpty())
                    for (int i = 0; i < data->FieldCount(); ++i)
                        fields << data->Fields(i);
                else
                    for (const QString& name : FFieldsForInsert)
                        fields << data->FieldByName(name);
                const int count = ALast - AFirst + 1;
                for (int n = 0; n < count && FRecordCounter <= FRecordTotal; ++n) {
                    if (OnXMLCreate)
                        OnXMLCreate(FRecordCounter, FRecordTotal);
                    if (!QueryBeforeInsert.isEmpty()
                        && ((QueryStatus == FirstPacket && FRecordCounter == 1) || (QueryStatus == EveryPacket && n == 0)))
                        body << QStringLiteral("<DELETE Query=\"%1\"/>").arg(Lines(QueryBeforeInsert));
                    QStringList names;
                    QStringList values;
                    for (TField* f : fields) {
                        const QString text = f->AsString();
                        if (text.isEmpty())
                            continue;
                        names << KvPluginCheckIdentifier(f->FieldName(), QStringLiteral("поля"));
                        switch (f->DataType()) {
                        case ftSmallint:
                        case ftInteger:
                        case ftWord:
                        case ftAutoInc:
                        case ftFloat:
                            values << QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
                            break;
                        case ftDate:
                            values << QLatin1Char('\'') + Formats.FormatDate(f->AsDateTime()) + QLatin1Char('\'');
                            break;
                        case ftTime:
                            values << QLatin1Char('\'') + Formats.FormatTime(f->AsDateTime()) + QLatin1Char('\'');
                            break;
                        case ftDateTime: {
                            const TDateTime v = f->AsDateTime();
                            QString s = Formats.FormatDate(v);
                            int h = 0, m = 0, sec = 0, ms = 0;
                            DecodeTime(v, h, m, sec, ms);
                            if (h || m || sec || ms)
                                s += QLatin1Char(' ') + Formats.FormatTime(v);
                            values << QLatin1Char('\'') + s + QLatin1Char('\'');
                            break;
                        }
                        default:
                            // Text, amounts, decimals, Booleans and memos: the value's text as the
                            // field gives it (an amount with the workstation's decimal comma).
                            values << QLatin1Char('\'') + ReplaceSymbols(text, true) + QLatin1Char('\'');
                        }
                    }
                    body << QStringLiteral("<INSERT Query=\"INSERT INTO %1(%2) VALUES(%3)\"/>")
                                .arg(table, names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
                    if (FRecordCounter == FRecordTotal) {
                        ++FRecordCounter;
                        break;
                    }
                    data->Next();
                    ++FRecordCounter;
                }
            }
        }
    } catch (const std::exception& e) {
        Fail(caption, MaskSecrets(ExceptionMessage(e)));
        failed = true;
    }
    if (failed)
        return false;
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"WINDOWS-1251\" standalone=\"no\"?>"),
                      QStringLiteral("<DATAPACKET Version=\"2.0\">"), QStringLiteral("<PARAMETERS>"),
                      QStringLiteral("<PARAMETER BdName=\"%1\" Parameters=\"%2\"/>")
                          .arg(ServerDatabase, ReplaceSymbols(AdapterParameters, true)),
                      QStringLiteral("</PARAMETERS>"), QStringLiteral("<SELECTS>")};
    if (AImport)
        lines << body;
    lines << QStringLiteral("</SELECTS>") << QStringLiteral("<INSERTS>");
    if (!AImport)
        lines << body;
    lines << QStringLiteral("</INSERTS>") << QStringLiteral("<DELETES>") << QStringLiteral("</DELETES>")
          << QStringLiteral("<UPDATES>") << QStringLiteral("</UPDATES>") << QStringLiteral("</DATAPACKET>");
    FPacket = lines.join(QLatin1Char('\r'));
    return true;
}

bool TKvPHPMove::SendData()
{
    const QString caption = QStringLiteral("Ошибка при отправке XML-данных.");
    if (FPacket.isEmpty()) {
        Fail(caption, QStringLiteral("Отсутствуют данные для отправки."));
        return false;
    }
    if (Host.trimmed().isEmpty()) {
        Fail(caption, QStringLiteral("Не задан адрес соединения."));
        return false;
    }
    bool ok = true;
    FAnswer.clear();
    FDocument.reset();
    try {
        const QByteArray body = "xml_data=" + TCp1251::Encode(FPacket, QStringLiteral("xml_data")) + "\r\n";
        WriteFile(Path(kSendFile), body);
        FAnswer = FHttp.Post(Host, body, Path(kHeaderFile));
    } catch (const std::exception& e) {
        const QString reason = MaskSecrets(ExceptionMessage(e));
        qCWarning(lcKvPlugins).noquote() << "Exchange packet not sent:" << reason;
        Fail(caption, reason);
        ok = false;
    }
    try {
        WriteFile(Path(kBringFile), FAnswer);
    } catch (...) {
        qCWarning(lcKvPlugins).noquote() << "Answer file of the exchange not written:" << CurrentExceptionMessage();
    }
    // Whatever came back that is not XML, also nothing after a failed or stopped post, is said as
    // data that did not come, with its possible causes.
    if (!FAnswer.startsWith("<?xml")) {
        Fail(QStringLiteral("Ошибка при получении данных."), kCause);
        ok = false;
    }
    if (DeleteTempFiles) {
        QFile::remove(Path(kSendFile));
        QFile::remove(Path(kBringFile));
    }
    return ok;
}

bool TKvPHPMove::FindErrors()
{
    try {
        FDocument = KvXmlParse(FAnswer);
        if (!FDocument || FDocument->Children.empty() || FDocument->Children[0]->Children.size() < 3)
            throw EKvException(QStringLiteral("Нет узла ошибок."));
        const TKvXmlElement* errors = FDocument->Children[0]->Children[2].get();
        if (const TKvXmlElement* first = errors->FirstChild()) {
            Fail(QStringLiteral("Ошибка на сервере."), ReplaceSymbols(first->Attribute(QStringLiteral("ErrorName")), false)
                                                           + QLatin1Char('\r')
                                                           + ReplaceSymbols(first->Attribute(QStringLiteral("ErrorText")), false));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Fail(QStringLiteral("Поиск ошибок в XML не завершен."),
             QStringLiteral("XML-документ поврежден.\r") + MaskSecrets(ExceptionMessage(e)));
        return false;
    }
}

bool TKvPHPMove::ConvertXML()
{
    QString log = QStringLiteral("Преобразование типов данных.\r");
    const int logStart = log.size();
    bool ok = true;
    const QString caption = QStringLiteral("Невозможно конвертировать XML-данные.");
    if (!ServerDataSet) {
        Fail(caption, QStringLiteral("Отсутствует набор данных для импорта."));
        ok = false;
    } else {
        TClientDataSet* data = ServerDataSet;
        data->DisableControls();
        try {
            if (!FDocument)
                FDocument = KvXmlParse(FAnswer);
            if (FDocument->Children.size() < 2 || FDocument->Children[0]->Children.empty())
                throw EKvException(QStringLiteral("Нет списка полей или строк."));
            const TKvXmlElement* fieldList = FDocument->Children[0]->Children[0].get();
            const TKvXmlElement* rows = FDocument->Children[1].get();
            data->Close();
            data->FieldDefs().Clear();
            auto relationName = [this](const QString& AName) -> QString {
                for (const QString& line : ImportFieldsRelation) {
                    const int eq = line.indexOf(QLatin1Char('='));
                    if (eq > 0 && line.left(eq).compare(AName, Qt::CaseInsensitive) == 0)
                        return line.mid(eq + 1);
                }
                return QString();
            };
            const bool relation = !ImportFieldsRelation.isEmpty();
            QHash<QString, QString> attributeOf; // local field -> answer field
            for (const auto& f : fieldList->Children) {
                const QString name = f->Attribute(QStringLiteral("FieldName"));
                const QString type = f->Attribute(QStringLiteral("FieldType"));
                TFieldType ft = ftString;
                int size = 0;
                if (type == QLatin1String("int"))
                    ft = ftInteger;
                else if (type == QLatin1String("float"))
                    ft = ftFloat;
                else if (type == QLatin1String("date"))
                    ft = ftDate;
                else if (type == QLatin1String("time"))
                    ft = ftTime;
                else if (type == QLatin1String("datetime"))
                    ft = ftDateTime;
                if (ft == ftString)
                    size = qMin(10000, StrToInt(f->Attribute(QStringLiteral("FieldLength"))));
                const QString local = relation ? relationName(name) : name;
                if (local.isEmpty())
                    continue;
                attributeOf.insert(local.toUpper(), name);
                data->FieldDefs().Add(local, ft, qMax(size, ft == ftString ? 1 : 0), false);
            }
            data->CreateDataSet();
            for (int i = 0; i < data->FieldCount() && i < FFieldCaptions.size(); ++i)
                data->Fields(i)->SetDisplayLabel(FFieldCaptions[i]);
            // The answer attribute of a local field: the answer field it was defined from. Matching
            // the local name back to a relation line by its capitals would leave every field whose
            // local name is written in small letters empty, and its imported values lost.
            auto attributeName = [&](const QString& ALocal) { return attributeOf.value(ALocal.toUpper()); };
            const int total = int(rows->Children.size());
            int number = 0;
            for (const auto& row : rows->Children) {
                ++number;
                if (OnXMLConvert)
                    OnXMLConvert(number, total);
                data->Append();
                for (int i = 0; i < data->FieldCount(); ++i) {
                    TField* field = data->Fields(i);
                    const QString attr = attributeName(field->FieldName());
                    const QString text = attr.isEmpty() ? QString() : row->Attribute(attr);
                    QString header;
                    try {
                        switch (field->DataType()) {
                        case ftString:
                            header = QStringLiteral("String");
                            field->SetAsString(ReplaceSymbols(text, false));
                            break;
                        case ftDateTime:
                            header = QStringLiteral("DateTime");
                            field->SetAsDateTime(Formats.ParseDateTime(text));
                            break;
                        case ftDate:
                            header = QStringLiteral("Date");
                            field->SetAsDateTime(Formats.ParseDate(text));
                            break;
                        case ftTime:
                            header = QStringLiteral("Time");
                            field->SetAsDateTime(Formats.ParseTime(text));
                            break;
                        case ftInteger:
                            header = QStringLiteral("Integer");
                            field->SetAsLargeInt(Formats.ParseInteger(text));
                            break;
                        default:
                            header = QStringLiteral("Float");
                            field->SetAsFloat(Formats.ParseFloat(text));
                        }
                    } catch (const std::exception& e) {
                        static const QHash<QString, QString> headers{
                            {"String", "-------------------- Ошибка преобразования String -----------------------"},
                            {"DateTime", "------------------ Ошибка преобразования DateTime ---------------------"},
                            {"Date", "-------------------- Ошибка преобразования Date -----------------------"},
                            {"Time", "-------------------- Ошибка преобразования Time -----------------------"},
                            {"Integer", "-------------------- Ошибка преобразования Integer -----------------------"},
                            {"Float", "-------------------- Ошибка преобразования Float -----------------------"}};
                        log += headers.value(header) + QLatin1Char('\r') + MaskSecrets(ExceptionMessage(e))
                               + QLatin1Char('\r');
                        field->Clear();
                    }
                }
                data->Post();
            }
            data->First();
        } catch (const std::exception& e) {
            Fail(caption, MaskSecrets(ExceptionMessage(e)));
            ok = false;
        }
        data->EnableControls();
    }
    if (log.size() == logStart)
        log += QStringLiteral("Завершено без ошибок.");
    try {
        WriteFile(Path(kLogFile), TCp1251::CanEncode(log) ? TCp1251::Encode(log) : log.toUtf8());
    } catch (...) {
        qCWarning(lcKvPlugins).noquote() << "Exchange log file not written:" << CurrentExceptionMessage();
    }
    return ok;
}

bool TKvPHPMove::Import()
{
    const bool replaced = ReplaceFieldValues();
    const bool built = CreateXMLPacket(true, 0, 0);
    if (!replaced || !built)
        return false;
    return SendData() && FindErrors() && ConvertXML();
}

bool TKvPHPMove::Export()
{
    const QString caption = QStringLiteral("Ошибка импорта из локального источника данных.");
    FRecordCounter = 1;
    if (!LocalDataSet) {
        Fail(caption, QStringLiteral("Не определен набор данных для экспорта."));
        return false;
    }
    TDataSet* data = LocalDataSet;
    if (data->FieldCount() == 0) {
        Fail(caption, QStringLiteral("Отсутствуют данные для экспорта."));
        return false;
    }
    if (Host.trimmed().isEmpty()) {
        Fail(caption, QStringLiteral("Не задан адрес соединения."));
        return false;
    }
    bool ok = true;
    data->DisableControls();
    try {
        data->Last();
        FRecordTotal = data->RecordCount();
        int size = FPackageSize;
        if (size == 0 || size > FRecordTotal)
            size = FRecordTotal;
        data->First();
        const int packets = size == 0 ? 0 : (FRecordTotal + size - 1) / size;
        for (int k = 0; k < packets && ok; ++k)
            ok = CreateXMLPacket(false, k * size + 1, k * size + size) && SendData() && FindErrors();
    } catch (const std::exception& e) {
        Fail(caption, MaskSecrets(ExceptionMessage(e)));
        ok = false;
    }
    data->EnableControls();
    return ok;
}

void TKvPHPMove::Abort() { FHttp.Abort(); }

bool TKvPHPMove::CheckAdapter(const QString& AUrl)
{
    try {
        const QByteArray body = "xml_data=check\r\n";
        WriteFile(Path("CheckAdapter.post"), body);
        TKvHttpPost http;
        const QByteArray answer = http.Post(AUrl, body);
        return answer.left(2).toLower() == "ok";
    } catch (...) {
        return false;
    }
}
