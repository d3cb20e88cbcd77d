// A data provider library for the tests, on the provider contract of the configuration program:
// its connection string names a table file (a line "ID;NAME" per record, UTF-8), its data are
// those records, its changes are written back to the file, and every call that matters is noted
// in the file's log ("<table>.log"). Like a provider that works on a cursor, it changes only the
// record it was positioned on: a change sent without GotoRecord to its record fails.
#include "rurad/KvCorvexProviderLibrary.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

struct TRow {
    QString Id;
    QString Name;
};

struct TProvider {
    QString ProgId;
    QString ConnectionString;
    QString CurrentObject, CurrentTable, QueryText, CurrentFields;
    int ProviderType = 0;
    bool Connected = false;
    QList<TRow> Rows;
    QString Position;
    QByteArray Text;  // the last text handed out
    QByteArray Error; // the last failure

    void Log(const QString& ALine) const
    {
        QFile log(ConnectionString + QStringLiteral(".log"));
        if (log.open(QIODevice::Append))
            log.write((ALine + QLatin1Char('\n')).toUtf8());
    }

    int Fail(const QString& AReason)
    {
        Error = AReason.toUtf8();
        return 1;
    }

    bool Read()
    {
        QFile f(ConnectionString);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        Rows.clear();
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int semi = line.indexOf(QLatin1Char(';'));
            if (semi > 0)
                Rows.append({line.left(semi), line.mid(semi + 1)});
        }
        return true;
    }

    bool Write() const
    {
        QFile f(ConnectionString);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        for (const TRow& r : Rows)
            f.write((r.Id + QLatin1Char(';') + r.Name + QLatin1Char('\n')).toUtf8());
        return true;
    }

    QString Packet() const
    {
        QString xml;
        QXmlStreamWriter w(&xml);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("DATAPACKET"));
        w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
        w.writeStartElement(QStringLiteral("METADATA"));
        w.writeStartElement(QStringLiteral("FIELDS"));
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), QStringLiteral("ID"));
        w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("i4"));
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), QStringLiteral("NAME"));
        w.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
        w.writeAttribute(QStringLiteral("WIDTH"), QStringLiteral("40"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("ROWDATA"));
        for (const TRow& r : Rows) {
            w.writeEmptyElement(QStringLiteral("ROW"));
            w.writeAttribute(QStringLiteral("ID"), r.Id);
            w.writeAttribute(QStringLiteral("NAME"), r.Name);
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return xml;
    }

    int Find(const QString& AId) const
    {
        for (int i = 0; i < Rows.size(); ++i)
            if (Rows.at(i).Id == AId)
                return i;
        return -1;
    }
};

// The first record of a one-record data packet.
bool RecordOf(const char* APacket, TRow& ARow)
{
    QXmlStreamReader r(QByteArray(APacket ? APacket : ""));
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("ROW")) {
            ARow.Id = r.attributes().value(QLatin1String("ID")).toString();
            ARow.Name = r.attributes().value(QLatin1String("NAME")).toString();
            return !ARow.Id.isEmpty();
        }
    }
    return false;
}

TProvider* Self(void* AObject) { return static_cast<TProvider*>(AObject); }

void Release(void* o) { delete Self(o); }
const char* LastError(void* o) { return Self(o)->Error.constData(); }

int GetText(void* o, int what, const char** value)
{
    TProvider* p = Self(o);
    QString text;
    switch (what) {
    case kvcCurrentObject: text = p->CurrentObject; break;
    case kvcCurrentTable: text = p->CurrentTable; break;
    case kvcQueryText: text = p->QueryText; break;
    case kvcFields: text = QStringLiteral("ID\nNAME"); break;
    case kvcConnectionString: text = p->ConnectionString; break;
    case kvcInfo: text = QStringLiteral("Склад: провайдер из файла (") + p->ProgId + QLatin1Char(')'); break;
    case kvcData: text = p->Packet(); break;
    case kvcObjects: text = QStringLiteral("Склад"); break;
    case kvcTables: text = QStringLiteral("ТОВАРЫ"); break;
    case kvcCurrentFields: text = p->CurrentFields; break;
    case kvcParameters: text = QString(); break;
    default: return p->Fail(QStringLiteral("Неизвестный текст %1").arg(what));
    }
    p->Text = text.toUtf8();
    *value = p->Text.constData();
    return 0;
}

int SetText(void* o, int what, const char* value)
{
    TProvider* p = Self(o);
    const QString text = QString::fromUtf8(value ? value : "");
    switch (what) {
    case kvcCurrentObject: p->CurrentObject = text; break;
    case kvcCurrentTable: p->CurrentTable = text; break;
    case kvcQueryText: p->QueryText = text; break;
    case kvcConnectionString: p->ConnectionString = text; break;
    case kvcCurrentFields: p->CurrentFields = text; break;
    default: return p->Fail(QStringLiteral("Текст %1 не меняется").arg(what));
    }
    return 0;
}

int GetProviderType(void* o, int* value)
{
    *value = Self(o)->ProviderType;
    return 0;
}

int SetProviderType(void* o, int value)
{
    Self(o)->ProviderType = value;
    return 0;
}

int GetConnected(void* o, int* value)
{
    *value = Self(o)->Connected ? 1 : 0;
    return 0;
}

int Connect(void* o)
{
    TProvider* p = Self(o);
    if (!QFile::exists(p->ConnectionString))
        return p->Fail(QStringLiteral("Нет файла таблицы '%1'").arg(p->ConnectionString));
    p->Connected = true;
    p->Log(QStringLiteral("connect"));
    return 0;
}

int Disconnect(void* o)
{
    TProvider* p = Self(o);
    if (p->Connected)
        p->Log(QStringLiteral("disconnect"));
    p->Connected = false;
    return 0;
}

int Prepare(void* o)
{
    TProvider* p = Self(o);
    if (!p->Connected)
        return p->Fail(QStringLiteral("Провайдер не подключён"));
    if (!p->Read())
        return p->Fail(QStringLiteral("Файл таблицы не читается"));
    p->Log(QStringLiteral("prepare"));
    return 0;
}

int ExecuteQuery(void* o, const char* query)
{
    Self(o)->Log(QStringLiteral("execute ") + QString::fromUtf8(query));
    return 0;
}

int GotoRecord(void* o, const char* record)
{
    TProvider* p = Self(o);
    TRow row;
    if (!RecordOf(record, row))
        return p->Fail(QStringLiteral("Запись не прочитана"));
    p->Position = row.Id;
    p->Log(QStringLiteral("goto ") + row.Id);
    return 0;
}

int ApplyUpdate(void* o, const char* kind, const char* record, int, int* errorCount)
{
    TProvider* p = Self(o);
    TRow row;
    if (!RecordOf(record, row))
        return p->Fail(QStringLiteral("Изменение не прочитано"));
    const QString k = QString::fromUtf8(kind);
    p->Log(QStringLiteral("apply %1 %2").arg(k, row.Id));
    // A cursor changes the record it stands on.
    if (p->Position != row.Id)
        return p->Fail(QStringLiteral("Провайдер стоит на записи '%1', изменение относится к '%2'").arg(p->Position, row.Id));
    const int at = p->Find(row.Id);
    if (k == QLatin1String("insert"))
        p->Rows.append(row);
    else if (at < 0)
        return p->Fail(QStringLiteral("Записи '%1' нет").arg(row.Id));
    else if (k == QLatin1String("delete"))
        p->Rows.removeAt(at);
    else
        p->Rows[at].Name = row.Name;
    if (!p->Write())
        return p->Fail(QStringLiteral("Файл таблицы не записан"));
    *errorCount = 0;
    return 0;
}

const KvCorvexProviderCalls kCalls = {KV_CORVEX_CONTRACT_VERSION, Release, LastError, GetText, SetText,
                                      GetProviderType, SetProviderType, GetConnected, Connect, Disconnect,
                                      Prepare, ExecuteQuery, GotoRecord, ApplyUpdate};

} // namespace

extern "C" __attribute__((visibility("default"))) int KvCorvexCreateProvider(const char* progId, void** object,
                                                                           const KvCorvexProviderCalls** calls)
{
    auto* p = new TProvider;
    p->ProgId = QString::fromUtf8(progId ? progId : "");
    *object = p;
    *calls = &kCalls;
    return 0;
}
