#include "data/KvXMLSAXLoader.h"

#include "data/KvSafeXml.h"
#include "foundation/KvUtils.h"
#include "framework/db/ClientDataSet.h"
#include "framework/text/FormatSettings.h"

#include <QXmlStreamReader>

namespace {

const QString LoadCancelled = QStringLiteral("Загрузка таблицы %1 отменена");
const QString LoadingTable = QStringLiteral("Загрузка таблицы %1");
const QString NoFieldAttribute = QStringLiteral("В описании поля нет атрибута \"%1\"");
const QString NotAnInteger = QStringLiteral("Атрибут \"%1\" описания поля: '%2' не является целым числом");
const QString ServerError = QStringLiteral("Сервер сообщил об ошибке");

int LenientInt(const QXmlStreamAttributes& A, const QString& AName, int ADefault = 0)
{
    bool ok = false;
    const int v = A.value(AName).toString().trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

QString StrictText(const QXmlStreamAttributes& A, const QString& AName)
{
    if (!A.hasAttribute(AName))
        throw EConvertError(NoFieldAttribute.arg(AName));
    return A.value(AName).toString();
}

int StrictInt(const QXmlStreamAttributes& A, const QString& AName)
{
    const QString s = StrictText(A, AName);
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(NotAnInteger.arg(AName, s));
    return v;
}

} // namespace

QString StrXHtmlDecode(const QString& ASource)
{
    QString s = ASource;
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    return s;
}

void KvAddFieldDefFromXml(TFieldDefs& ADefs, const QXmlStreamAttributes& A, bool AMetadata)
{
    QString name, caption, typeName;
    int precision = 0;
    if (AMetadata) {
        name = StrictText(A, QStringLiteral("name"));
        caption = StrictText(A, QStringLiteral("caption"));
        precision = StrictInt(A, QStringLiteral("precision"));
        StrictInt(A, QStringLiteral("index"));
        typeName = StrictText(A, QStringLiteral("type"));
    } else {
        name = A.value(QLatin1String("name")).toString();
        caption = A.value(QLatin1String("caption")).toString();
        precision = LenientInt(A, QStringLiteral("precision"));
        typeName = A.value(QLatin1String("type")).toString();
    }
    // The caption names the field; a field without one keeps its name.
    if (!caption.trimmed().isEmpty())
        name = caption;
    TFieldDef& def = ADefs.AddFieldDef();
    def.SetName(name);
    def.SetDataType(StrToFieldType(typeName.trimmed()));
    def.SetPrecision(precision);
    if (!AMetadata || IsStringType(def.DataType()))
        def.SetSize(LenientInt(A, QStringLiteral("size")));
    TFieldAttributes attrs;
    if (A.value(QLatin1String("visible")) == QLatin1String("0"))
        attrs |= faHiddenCol;
    if (!AMetadata && A.value(QLatin1String("required")) == QLatin1String("-1"))
        attrs |= faRequired;
    if (A.value(QLatin1String("link")) == QLatin1String("-1"))
        attrs |= faLink;
    if (A.value(QLatin1String("unnamed")) == QLatin1String("-1"))
        attrs |= faUnNamed;
    if (A.value(QLatin1String("fixed")) == QLatin1String("-1"))
        attrs |= faFixed;
    def.SetAttributes(attrs);
}

// ---- TKvContentHandler ----

TKvContentHandler::TKvContentHandler(TClientDataSet* ADataSet) : FDataSet(ADataSet) {}

void TKvContentHandler::StartElement(const QString& AName, const QXmlStreamAttributes& A)
{
    if (AName == QLatin1String("error")) {
        FError = true;
        FErrorText.clear();
    } else if (AName == QLatin1String("table")) {
        if (!OnlyData)
            TableName = A.value(QLatin1String("name")).toString();
        FTableTagFlag = true;
    } else if (AName == QLatin1String("fields") && FTableTagFlag) {
        FFieldsTagFlag = true;
        FFieldsAdded = false;
    } else if (AName == QLatin1String("field") && FFieldsTagFlag) {
        if (FDataSet && !FDataSet->Active()) {
            KvAddFieldDefFromXml(FDataSet->FieldDefs(), A, false);
            FFieldsAdded = true;
        }
    } else if (AName == QLatin1String("data") && (FTableTagFlag || PartFlag)) {
        FDataTagFlag = true;
        FRecordCount = LenientInt(A, QStringLiteral("record_count"));
        FPacketSize = LenientInt(A, QStringLiteral("packet_size"), -1);
        FInnerFileName = A.value(QLatin1String("file_name")).toString();
    } else if (AName == QLatin1String("record") && FDataTagFlag) {
        if (FInnerFileName.isEmpty() && EnabledLoadData)
            LoadRecord(A);
    }
}

void TKvContentHandler::EndElement(const QString& AName)
{
    if (AName == QLatin1String("error") && FError) {
        FError = false;
        const QString text = FErrorText.trimmed();
        throw EKvException(text.isEmpty() ? ServerError : text);
    }
    if (AName == QLatin1String("table"))
        FTableTagFlag = false;
    else if (AName == QLatin1String("data"))
        FDataTagFlag = false;
    else if (AName == QLatin1String("fields") && FFieldsTagFlag) {
        FFieldsTagFlag = false;
        if (FDataSet && FFieldsAdded && !FDataSet->FieldDefs().IsEmpty())
            FDataSet->CreateDataSet();
    }
}

void TKvContentHandler::Characters(const QString& AText)
{
    if (FError)
        FErrorText += AText;
}

void TKvContentHandler::LoadRecord(const QXmlStreamAttributes& A)
{
    if (!FDataSet)
        return;
    bool cancel = false;
    if (OnLoadCancel)
        OnLoadCancel(cancel);
    if (cancel)
        throw EKvParseCancel(LoadCancelled.arg(TableName));
    TClientDataSet* ds = FDataSet;
    if (AppendData)
        ds->Append();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        QString value = StrXHtmlDecode(A.value(f->FieldName()).toString());
        if (f->DataType() == ftFloat || f->DataType() == ftCurrency) {
            value.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
            value.replace(QLatin1Char(','), FormatSettings().DecimalSeparator);
        }
        f->SetDisplayWidth(25);
        // What the service stored goes in even where the user may not type.
        const bool readOnly = f->ReadOnly();
        f->SetReadOnly(false);
        try {
            if (value == QLatin1String("#NULL"))
                f->Clear();
            else
                f->SetText(value);
        } catch (...) {
            f->SetReadOnly(readOnly);
            if (AppendData)
                ds->Cancel();
            throw;
        }
        f->SetReadOnly(readOnly);
    }
    if (AppendData)
        ds->Post();
    ++Counter;
    if (OnShowProgress)
        OnShowProgress(Sender, Counter, FRecordCount, LoadingTable.arg(TableName));
}

// ---- TKvXMLSAXLoader ----

TKvXMLSAXLoader::TKvXMLSAXLoader(QObject* AOwner) : TComponent(AOwner) {}

void TKvXMLSAXLoader::LoadDataFromString(const QString& AStr, bool AAppendData)
{
    QXmlStreamReader reader(AStr);
    Parse(reader, AAppendData);
}

void TKvXMLSAXLoader::LoadDataFromBytes(const QByteArray& AData, bool AAppendData)
{
    QXmlStreamReader reader;
    KvXmlSetInput(reader, AData);
    Parse(reader, AAppendData);
}

void TKvXMLSAXLoader::Parse(QXmlStreamReader& AReader, bool AAppendData)
{
    TKvContentHandler handler(FDataSet);
    handler.AppendData = AAppendData;
    handler.EnabledLoadData = FEnabledLoadData;
    handler.OnShowProgress = OnShowProgress;
    handler.OnLoadCancel = OnLoadCancel;
    handler.PartFlag = FPartFlag;
    handler.Counter = FCounter;
    handler.OnlyData = FOnlyData;
    handler.Sender = this;
    auto finish = [&] {
        FRecordCount = handler.RecordCount();
        FInnerFileName = handler.InnerFileName();
        FTableName = handler.TableName;
        FCounter = handler.Counter;
    };
    try {
        while (!AReader.atEnd()) {
            switch (AReader.readNext()) {
            case QXmlStreamReader::DTD:
                KvXmlCheckDtd(AReader);
                break;
            case QXmlStreamReader::EntityReference:
                throw EKvException(KvXmlEntityRefused);
            case QXmlStreamReader::StartElement:
                handler.StartElement(AReader.name().toString(), AReader.attributes());
                break;
            case QXmlStreamReader::EndElement:
                handler.EndElement(AReader.name().toString());
                break;
            case QXmlStreamReader::Characters:
                handler.Characters(AReader.text().toString());
                break;
            default:
                break;
            }
        }
        KvXmlCheckError(AReader);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
