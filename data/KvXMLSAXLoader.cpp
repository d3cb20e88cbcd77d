#include "data/KvXMLSAXLoader.h"

#include "data/KvSafeXml.h"
#include "foundation/KvUtils.h"
#include "framework/db/ClientDataSet.h"
#include "framework/text/FormatSettings.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace {

const QString LoadCancelled = QStringLiteral("Загрузка таблицы %1 отменена");
const QString LoadingTable = QStringLiteral("Загрузка таблицы %1");
const QString NoFieldAttribute = QStringLiteral("В описании поля нет атрибута \"%1\"");
const QString NotAnInteger = QStringLiteral("Атрибут \"%1\" описания поля: '%2' не является целым числом");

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

namespace {

// One field element read: its definition's values and its "index".
struct TXmlFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Precision = 0;
    int Size = 0;
    TFieldAttributes Attributes;
    int Index = 0;
};

TXmlFieldDef ReadFieldDef(const QXmlStreamAttributes& A, bool AMetadata)
{
    TXmlFieldDef d;
    QString caption, typeName;
    if (AMetadata) {
        d.Name = StrictText(A, QStringLiteral("name"));
        caption = StrictText(A, QStringLiteral("caption"));
        d.Precision = StrictInt(A, QStringLiteral("precision"));
        d.Index = StrictInt(A, QStringLiteral("index"));
        typeName = StrictText(A, QStringLiteral("type"));
    } else {
        d.Name = A.value(QLatin1String("name")).toString();
        caption = A.value(QLatin1String("caption")).toString();
        d.Precision = LenientInt(A, QStringLiteral("precision"));
        d.Index = LenientInt(A, QStringLiteral("index"));
        typeName = A.value(QLatin1String("type")).toString();
    }
    // The caption names the field; a field without one keeps its name.
    if (!caption.trimmed().isEmpty())
        d.Name = caption;
    d.DataType = StrToFieldType(typeName.trimmed());
    if (!AMetadata || IsStringType(d.DataType))
        d.Size = LenientInt(A, QStringLiteral("size"));
    if (A.value(QLatin1String("visible")) == QLatin1String("0"))
        d.Attributes |= faHiddenCol;
    if (!AMetadata && A.value(QLatin1String("required")) == QLatin1String("-1"))
        d.Attributes |= faRequired;
    if (A.value(QLatin1String("link")) == QLatin1String("-1"))
        d.Attributes |= faLink;
    if (A.value(QLatin1String("unnamed")) == QLatin1String("-1"))
        d.Attributes |= faUnNamed;
    if (A.value(QLatin1String("fixed")) == QLatin1String("-1"))
        d.Attributes |= faFixed;
    return d;
}

} // namespace

void KvAddFieldDefsFromXml(TFieldDefs& ADefs, const QList<QXmlStreamAttributes>& AFields, bool AMetadata)
{
    // Every element is read first, so that a broken one fails before anything is added.
    std::vector<TXmlFieldDef> defs;
    defs.reserve(size_t(AFields.size()));
    for (const QXmlStreamAttributes& a : AFields)
        defs.push_back(ReadFieldDef(a, AMetadata));
    // "index" is the definition's position: the definitions follow it, those of one index in
    // the order of the document.
    std::stable_sort(defs.begin(), defs.end(),
                     [](const TXmlFieldDef& A, const TXmlFieldDef& B) { return A.Index < B.Index; });
    for (const TXmlFieldDef& d : defs) {
        TFieldDef& def = ADefs.AddFieldDef();
        def.SetName(d.Name);
        def.SetDataType(d.DataType);
        def.SetPrecision(d.Precision);
        def.SetSize(d.Size); // 0 where the element's size does not count
        def.SetAttributes(d.Attributes);
    }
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
        FFieldElements.clear();
    } else if (AName == QLatin1String("field") && FFieldsTagFlag) {
        if (FDataSet && !FDataSet->Active())
            FFieldElements << A;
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
        throw EKvException(FErrorText.trimmed());
    }
    if (AName == QLatin1String("table"))
        FTableTagFlag = false;
    else if (AName == QLatin1String("data"))
        FDataTagFlag = false;
    else if (AName == QLatin1String("fields") && FFieldsTagFlag) {
        FFieldsTagFlag = false;
        if (FDataSet && !FDataSet->Active() && !FFieldElements.isEmpty()) {
            KvAddFieldDefsFromXml(FDataSet->FieldDefs(), FFieldElements, false);
            FFieldElements.clear();
            if (!FDataSet->FieldDefs().IsEmpty())
                FDataSet->CreateDataSet();
        }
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
