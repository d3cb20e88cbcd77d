#include "data/KvCDS1C83Tunnel.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/ClientDataSet.h"
#include "framework/text/StringList.h"

namespace {

TKv1CConnectorFactory& Factory()
{
    static TKv1CConnectorFactory factory;
    return factory;
}

const QString ReadOnlyMessage = QStringLiteral("Данные 1С:Предприятия доступны только для чтения");
const QString NotConnected = QStringLiteral("Нет подключения к информационной базе 1С:Предприятия");

QString Quoted(const QString& AValue)
{
    QString v = AValue;
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return v;
}

} // namespace

TKvCDS1C83Tunnel::TKvCDS1C83Tunnel(QObject* AOwner) : TKvCDSTunnel(AOwner)
{
    if (Factory())
        FApp = Factory()();
}

TKvCDS1C83Tunnel::~TKvCDS1C83Tunnel()
{
    ReleaseQuery();
    FConn.reset();
    FApp.reset();
}

void TKvCDS1C83Tunnel::SetConnectorFactory(TKv1CConnectorFactory AFactory) { Factory() = std::move(AFactory); }

bool TKvCDS1C83Tunnel::ConnectorAvailable() { return bool(Factory()); }

const QString& TKvCDS1C83Tunnel::ConnectorMissingMessage()
{
    static const QString text =
        QStringLiteral("Компонента V83.ComConnector для подключения к 1С:Предприятию 8.3 недоступна в этой системе");
    return text;
}

QString TKvCDS1C83Tunnel::ConnectionString() const
{
    return QStringLiteral("File=\"%1\";Usr=\"%2\";Pwd=\"%3\"").arg(Quoted(Param()), Quoted(Login()), Quoted(Password()));
}

QString TKvCDS1C83Tunnel::FieldNameOf(const QString& AColumnName, int ANumber)
{
    if (AColumnName.size() < 29)
        return AColumnName;
    return AColumnName.left(28) + QLatin1Char('_') + QString::number(ANumber);
}

TFieldType TKvCDS1C83Tunnel::FieldTypeOf(const QString& ATypeName)
{
    if (ATypeName == QLatin1String("Null"))
        return ftUnknown;
    if (ATypeName == QStringLiteral("Результат запроса"))
        return ftBlob;
    if (ATypeName == QStringLiteral("Булево"))
        return ftBoolean;
    if (ATypeName == QStringLiteral("Дата"))
        return ftTimeStamp;
    if (ATypeName == QStringLiteral("Число"))
        return ftFloat;
    // "Строка" and every reference type.
    return ftString;
}

IKv1CConnection& TKvCDS1C83Tunnel::Conn()
{
    if (!FConn)
        throw EKvException(NotConnected);
    return *FConn;
}

void TKvCDS1C83Tunnel::Connect()
{
    if (!FApp)
        throw EKvException(ConnectorMissingMessage());
    try {
        FConn = FApp->Connect(ConnectionString());
    } catch (const std::exception& e) {
        FConn.reset();
        // The connector may echo the connection string.
        throw EKvException(MaskSecrets(QString::fromUtf8(e.what())));
    }
    if (!FConn)
        throw EKvException(NotConnected);
}

void TKvCDS1C83Tunnel::Disconnect()
{
    ReleaseQuery();
    FConn.reset();
}

void TKvCDS1C83Tunnel::ReleaseQuery()
{
    FCursor.reset();
    FQueryResult.reset();
    FQuery.reset();
}

void TKvCDS1C83Tunnel::GetTableNames(TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    for (const QString& name : Conn().CatalogNames())
        AList->Add(QStringLiteral("Справочник.") + name);
    for (const QString& name : Conn().DocumentNames())
        AList->Add(QStringLiteral("Документ.") + name);
}

void TKvCDS1C83Tunnel::GetFieldNames(const QString& ATableName, TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    QStringList attributes;
    if (Conn().FindAttributes(ATableName, attributes))
        AList->AddStrings(attributes);
}

void TKvCDS1C83Tunnel::RunQuery(const QString& ASql)
{
    ReleaseQuery();
    FQuery = Conn().NewQuery();
    FQuery->SetText(ASql);
    FQueryResult = FQuery->Execute();
}

void TKvCDS1C83Tunnel::InitTable(TClientDataSet* ADataSet, const QString& ATableName)
{
    InitQuery(ADataSet, QStringLiteral("select * from ") + ATableName);
}

void TKvCDS1C83Tunnel::InitQuery(TClientDataSet* ADataSet, const QString& ASql)
{
    RunQuery(ASql);
    ADataSet->Close();
    TFieldDefs& defs = ADataSet->FieldDefs();
    defs.Clear();
    const int count = FQueryResult->ColumnCount();
    for (int i = 0; i < count; ++i) {
        const TKv1CColumn column = FQueryResult->Column(i);
        TFieldType type = ftUnknown;
        for (const QVariant& t : column.Types) {
            type = FieldTypeOf(FConn->String(t));
            if (type != ftUnknown)
                break;
        }
        if (type == ftUnknown)
            continue;
        TFieldDef& def = defs.Add(FieldNameOf(column.Name, i + 1), type);
        if (type == ftString)
            def.SetSize(column.Width);
    }
    FFiltered = ADataSet->Filtered();
    ADataSet->SetFiltered(false);
    ADataSet->CreateDataSet();
}

void TKvCDS1C83Tunnel::LoadTableData(TClientDataSet* ADataSet, const QString& ATableName)
{
    LoadQueryData(ADataSet, QStringLiteral("select * from ") + ATableName);
}

void TKvCDS1C83Tunnel::LoadQueryData(TClientDataSet* ADataSet, const QString& ASql)
{
    struct Restore {
        TKvCDS1C83Tunnel* Self;
        TClientDataSet* DataSet;
        ~Restore()
        {
            Self->ReleaseQuery();
            try {
                DataSet->SetFiltered(Self->FFiltered);
            } catch (...) {
                qCWarning(lcKvData).noquote() << "Filter of the 1C data set not restored:" << CurrentExceptionMessage();
            }
        }
    } restore{this, ADataSet};
    if (!FQuery)
        RunQuery(ASql);
    FCursor = FQueryResult->Select();
    const int count = FQueryResult->ColumnCount();
    QVector<TField*> fields(count, nullptr);
    for (int i = 0; i < count; ++i) {
        TField* f = ADataSet->FindField(FieldNameOf(FQueryResult->Column(i).Name, i + 1));
        if (f && f->FieldKind() == fkData) {
            f->SetTag(i);
            fields[i] = f;
        }
    }
    ADataSet->DisableControls();
    try {
        while (FCursor->Next()) {
            ADataSet->Append();
            for (int i = 0; i < count; ++i) {
                TField* f = fields[i];
                if (!f || IsBlobType(f->DataType()))
                    continue;
                const QVariant value = FCursor->Get(i);
                if (IsStringType(f->DataType()) && value.isValid() && value.typeId() != QMetaType::QString)
                    f->SetValue(FConn->XMLString(value));
                else
                    f->SetValue(value);
            }
            ADataSet->Post();
        }
    } catch (...) {
        if (ADataSet->State() == dsInsert)
            ADataSet->Cancel();
        ADataSet->EnableControls();
        throw;
    }
    ADataSet->EnableControls();
}

void TKvCDS1C83Tunnel::ChangeTableData(TClientDataSet*, const QString&, const QString&)
{
    throw EKvException(ReadOnlyMessage);
}
