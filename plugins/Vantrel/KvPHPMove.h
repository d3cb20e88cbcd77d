#pragma once
// TKvPHPMove: one import or one export against a server script. An import posts a packet with one
// SELECT and fills a client data set with the rows of the answer; an export posts the records of
// a local data set as INSERT statements, in packets of PackageSize records. Values are written
// and read in the formats of Formats. Operations return false and leave a caption and a text in
// ErrorName and ErrorText instead of raising.
//
// Request: "xml_data=" + packet + CR LF, code page 1251, HTTP/1.0 POST. Packet lines end in a
// lone CR. The answer must begin with "<?xml"; its parts are found by position: root, head (its
// first child) with the field list (first child) and the error node (third child), rows (the
// root's second child).
#include "framework/core/Component.h"
#include "plugins/Vantrel/KvHttpPost.h"
#include "plugins/Vantrel/KvPHPLocateFormats.h"

#include <QStringList>

#include <functional>
#include <memory>

class TClientDataSet;
class TDataSet;
struct TKvXmlElement;

enum TQueryStatus { FirstPacket, EveryPacket };

using TKvProgressEvent = std::function<void(int APosition, int ATotal)>;

class TKvPHPMove : public TComponent {
    Q_OBJECT
public:
    explicit TKvPHPMove(QObject* AOwner = nullptr);
    ~TKvPHPMove() override;

    QStringList ImportFieldsRelation; // answer field name = local field name
    QStringList Query;
    TClientDataSet* ServerDataSet = nullptr;
    TDataSet* LocalDataSet = nullptr;
    QString Host = QStringLiteral("http://_address_/kv_move.php");
    QString ServerDatabase;
    QStringList QueryBeforeInsert;
    TQueryStatus QueryStatus = FirstPacket;
    bool DeleteTempFiles = true;
    QString ServerTable;
    QStringList ReplacedSymbols = DefaultReplacedSymbols();
    TFormats Formats;
    QString AdapterParameters;
    TKvProgressEvent OnXMLCreate;
    TKvProgressEvent OnXMLConvert;
    TKvProgressEvent OnSendData;
    TKvProgressEvent OnReceiveData;
    QString ErrorName;
    QString ErrorText;

    int PackageSize() const { return FPackageSize; }
    // A negative size shows an error box and changes nothing.
    void SetPackageSize(int AValue);
    // ";"-separated lists; a text with "," shows an error box and changes nothing. In captions
    // blanks are kept ("_" stands for a blank).
    QString FieldsForInsert() const;
    void SetFieldsForInsert(const QString& AText);
    QString FieldCaptions() const;
    void SetFieldCaptions(const QString& AText);

    bool Import();
    bool Export();
    // Ends the transfer in progress, which then fails.
    void Abort();

    // The steps of the operations.
    bool ReplaceFieldValues();
    bool CreateXMLPacket(bool AImport, int AFirst, int ALast);
    bool SendData();
    bool FindErrors();
    bool ConvertXML();
    QString ReplaceSymbols(const QString& AText, bool AEscape) const;
    const QString& PacketText() const { return FPacket; }

    static QStringList DefaultReplacedSymbols();
    // The folder of the exchange's files ("xml_send_temp_file.xml", "xml_bring_temp_file.xml",
    // "HTTPHeader.out", "convert_status_temp_file.log", "CheckAdapter.post"): a folder of the
    // user's own in the temporary folder.
    static QString WorkFolder();
    // Posts "xml_data=check": true when the answer begins with "ok" (any case).
    static bool CheckAdapter(const QString& AUrl);

private:
    void Fail(const QString& AName, const QString& AText);
    QString Lines(const QStringList& ALines) const; // each line followed by CR LF

    int FPackageSize = 0;
    QStringList FFieldsForInsert;
    QStringList FFieldCaptions;
    QString FPacket;
    int FRecordCounter = 0;
    int FRecordTotal = 0;
    TKvHttpPost FHttp;
    QByteArray FAnswer;
    std::unique_ptr<TKvXmlElement> FDocument;
};
