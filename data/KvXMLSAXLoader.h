#pragma once
// TKvXMLSAXLoader reads a records document of the web service into a client data set, one
// element at a time: the table, its field definitions, the data element and one record element
// per record. TKvContentHandler holds the state of one parse.
//
// Records document:
//   <table name="T"><fields><field name=".." caption=".." type="ftString" size="20" .../></fields>
//     <data record_count="2" packet_size="-1" file_name=""><record F1="..." F2="#NULL"/>...</data>
//   </table>
// or <error>text</error>. Documents that declare entities or an outside DTD are refused.
#include "framework/core/Component.h"
#include "framework/core/Exception.h"

#include <QPointer>
#include <QXmlStreamAttributes>
#include <functional>

class TClientDataSet;
class TFieldDefs;

using TKvShowProgressEvent = std::function<void(QObject* Sender, int ACurrent, int AMax, const QString& AMessage)>;
using TKvLoadCancelEvent = std::function<void(bool& ACancel)>;

// The user stopped a load: "Загрузка таблицы %1 отменена".
class EKvParseCancel : public Exception {
public:
    using Exception::Exception;
};

// "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;" replaced, in this order.
QString StrXHtmlDecode(const QString& ASource);

// Adds the field definitions of a list of field elements, ordered by their "index" (the position
// of the definition; equal ones in the order given). AMetadata: the strict rules of a metadata
// answer (name, caption, precision, index and type must be present, precision and index integers;
// size only for string fields; required not read); otherwise the lenient rules of a records
// document (missing text empty, missing or bad numbers 0).
void KvAddFieldDefsFromXml(TFieldDefs& ADefs, const QList<QXmlStreamAttributes>& AFields, bool AMetadata);

class TKvContentHandler {
public:
    explicit TKvContentHandler(TClientDataSet* ADataSet);

    bool PartFlag = false;
    bool OnlyData = false;
    bool EnabledLoadData = true;
    bool AppendData = true;
    int Counter = 0;
    QString TableName;
    TKvShowProgressEvent OnShowProgress;
    TKvLoadCancelEvent OnLoadCancel;
    QObject* Sender = nullptr;

    int RecordCount() const { return FRecordCount; }
    int PacketSize() const { return FPacketSize; }
    const QString& InnerFileName() const { return FInnerFileName; }

    void StartElement(const QString& AName, const QXmlStreamAttributes& AAttributes);
    void EndElement(const QString& AName);
    void Characters(const QString& AText);

private:
    void LoadRecord(const QXmlStreamAttributes& AAttributes);

    QPointer<TClientDataSet> FDataSet;
    bool FTableTagFlag = false;
    bool FFieldsTagFlag = false;
    bool FDataTagFlag = false;
    bool FError = false;
    QList<QXmlStreamAttributes> FFieldElements; // the field elements of the open fields element
    QString FErrorText;
    int FRecordCount = 0;
    int FPacketSize = -1;
    QString FInnerFileName;
};

class TKvXMLSAXLoader : public TComponent {
    Q_OBJECT
public:
    explicit TKvXMLSAXLoader(QObject* AOwner = nullptr);

    TClientDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TClientDataSet* AValue) { FDataSet = AValue; }
    int Counter() const { return FCounter; }
    void SetCounter(int AValue) { FCounter = AValue; }
    bool PartFlag() const { return FPartFlag; }
    void SetPartFlag(bool AValue) { FPartFlag = AValue; }
    bool EnabledLoadData() const { return FEnabledLoadData; }
    void SetEnabledLoadData(bool AValue) { FEnabledLoadData = AValue; }
    bool OnlyData() const { return FOnlyData; }
    void SetOnlyData(bool AValue) { FOnlyData = AValue; }
    const QString& TableName() const { return FTableName; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }
    // The count the last document announced (record_count).
    int RecordCount() const { return FRecordCount; }
    const QString& InnerFileName() const { return FInnerFileName; }

    // Parses a document. AAppendData: each record is appended and posted; otherwise the record's
    // values go into the data set's current record (a record being posted). An error element
    // raises its text; a cancel raises EKvParseCancel; records read before a failure stay.
    void LoadDataFromString(const QString& AStr, bool AAppendData);
    void LoadDataFromBytes(const QByteArray& AData, bool AAppendData);

    TKvShowProgressEvent OnShowProgress;
    TKvLoadCancelEvent OnLoadCancel;

private:
    void Parse(class QXmlStreamReader& AReader, bool AAppendData);

    int FCounter = 0;
    QString FTableName;
    bool FPartFlag = false;
    QPointer<TClientDataSet> FDataSet;
    QString FFileName;
    int FRecordCount = 0;
    QString FInnerFileName;
    bool FEnabledLoadData = true;
    bool FOnlyData = false;
};
