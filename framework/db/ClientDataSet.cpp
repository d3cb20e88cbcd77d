#include "framework/db/ClientDataSet.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/DbCompare_p.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/Cp1251.h"
#include "framework/text/TextFile.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

TClientDataSet::TClientDataSet(QObject* owner) : TDataSet(owner) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::InternalOpen()
{
    if (!Store() && FieldDefs().IsEmpty())
        DatabaseError(msg::NoFieldDefs, this);
}

void TClientDataSet::CreateDataSet()
{
    if (FieldDefs().IsEmpty()) {
        // Persistent data fields describe the set when no defs were given.
        for (int i = 0; i < FieldCount(); ++i) {
            TField* f = Fields(i);
            if (f->FieldKind() == fkData)
                FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required());
        }
    }
    if (FieldDefs().IsEmpty())
        DatabaseError(msg::NoFieldDefs, this);
    Close();
    auto store = std::make_shared<TRecordStore>(FieldDefs());
    store->SetLogChanges(FLogChanges);
    SetStore(store);
    Open();
}

void TClientDataSet::EmptyDataSet()
{
    CheckActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    Store()->Clear(nullptr);
}

void TClientDataSet::CloneCursor(TClientDataSet* source, bool reset, bool keepSettings)
{
    if (!source || !source->Active())
        DatabaseError(msg::DataSetClosed, source);
    Close();
    if (reset) {
        TDataSet::SetFilter(QString());
        TDataSet::SetFiltered(false);
        TDataSet::SetIndexFieldNames(QString());
        FIndexName.clear();
        SetMasterSource(nullptr);
        SetMasterFields(QString());
    } else if (!keepSettings) {
        TDataSet::SetFilter(source->Filter());
        TDataSet::SetFilterOptions(source->FilterOptions());
        TDataSet::SetFiltered(source->Filtered());
        TDataSet::SetIndexFieldNames(source->IndexFieldNames());
        FIndexName = source->FIndexName;
        OnFilterRecord = source->OnFilterRecord;
    }
    FIndexDefs = source->FIndexDefs;
    FLogChanges = source->FLogChanges;
    SetStore(source->SharedStore());
    Open();
}

// ---------------------------------------------------------------- indexes

const TIndexDef* TClientDataSet::FindIndex(const QString& name) const
{
    for (const TIndexDef& d : FIndexDefs)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

void TClientDataSet::AddIndex(const QString& name, const QString& fields, TIndexOptions options,
                              const QString& descFields, const QString& caseInsFields)
{
    if (Active())
        GetFieldList(fields);
    for (int i = 0; i < FIndexDefs.size(); ++i)
        if (FIndexDefs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            FIndexDefs.removeAt(i--);
    const TIndexDef def{name, fields, options, descFields, caseInsFields};
    if (Active() && (options & (ixUnique | ixPrimary))) {
        // An index over rows that already repeat a key is refused.
        for (TRecordId id : Store()->Order())
            CheckUnique(def, Store()->Values(id), id);
    }
    FIndexDefs << def;
}

void TClientDataSet::DeleteIndex(const QString& name)
{
    for (int i = 0; i < FIndexDefs.size(); ++i)
        if (FIndexDefs[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            FIndexDefs.removeAt(i);
            if (FIndexName.compare(name, Qt::CaseInsensitive) == 0)
                SetIndexName(QString());
            return;
        }
    throw EDatabaseError(msg::IndexNotFound.arg(name));
}

void TClientDataSet::SetIndexName(const QString& name)
{
    if (!name.isEmpty() && !FindIndex(name))
        throw EDatabaseError(msg::IndexNotFound.arg(name));
    FIndexName = name;
    if (!name.isEmpty() && !IndexFieldNames().isEmpty()) {
        const bool active = Active();
        if (active)
            TDataSet::SetIndexFieldNames(QString()); // re-sorts through InternalIndexKeys
        else
            TDataSet::SetIndexFieldNames(QString());
        if (active)
            return;
    }
    IndexChanged();
}

void TClientDataSet::SetIndexFieldNames(const QString& names)
{
    FIndexName.clear();
    TDataSet::SetIndexFieldNames(names);
}

std::vector<TIndexKey> TClientDataSet::InternalIndexKeys() const
{
    const TIndexDef* def = FIndexName.isEmpty() ? nullptr : FindIndex(FIndexName);
    if (!def)
        return TDataSet::InternalIndexKeys();
    auto inList = [](const QString& list, const QString& name) {
        for (const QString& n : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (n.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    std::vector<TIndexKey> keys;
    for (TField* f : GetFieldList(def->Fields)) {
        TIndexKey k;
        k.field = f;
        k.descending = def->Options.testFlag(ixDescending) || inList(def->DescFields, f->FieldName());
        k.caseInsensitive = def->Options.testFlag(ixCaseInsensitive) || inList(def->CaseInsFields, f->FieldName());
        keys.push_back(k);
    }
    return keys;
}

void TClientDataSet::CheckUnique(const TIndexDef& index, const TRecordValues& rec, TRecordId self) const
{
    const QStringList names = index.Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<int> cols;
    for (const QString& n : names) {
        const int c = Store()->FieldDefs().IndexOf(n.trimmed());
        if (c < 0)
            throw EDatabaseError(msg::FieldNotFound.arg(n.trimmed()));
        cols.push_back(c);
    }
    const bool ci = index.Options.testFlag(ixCaseInsensitive);
    for (TRecordId id : Store()->Order()) {
        if (id == self)
            continue;
        bool same = true;
        for (int c : cols)
            if (Store()->CompareValue(id, c, rec.value(c), ci) != 0) {
                same = false;
                break;
            }
        if (same)
            throw EDatabaseError(msg::KeyViolation.arg(index.Name));
    }
}

void TClientDataSet::InternalPost(const TRecordValues&, TRecordValues& newRec, bool inserted)
{
    const TRecordId self = inserted ? NoRecord : CurrentRecordId();
    for (const TIndexDef& d : FIndexDefs)
        if (d.Options & (ixUnique | ixPrimary))
            CheckUnique(d, newRec, self);
}

// ---------------------------------------------------------------- change log

void TClientDataSet::SetLogChanges(bool v)
{
    FLogChanges = v;
    if (Store())
        Store()->SetLogChanges(v);
}

int TClientDataSet::ChangeCount() const { return Store() ? Store()->ChangeCount() : 0; }

bool TClientDataSet::UndoLastChange(bool followChange)
{
    CheckActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    Q_UNUSED(followChange);
    return Store()->UndoLastChange(nullptr);
}

void TClientDataSet::CancelUpdates()
{
    CheckActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    Store()->CancelUpdates(nullptr);
}

void TClientDataSet::MergeChangeLog()
{
    CheckActive();
    Store()->MergeChangeLog();
    DataEvent(deDataSetChange);
}

QList<TRecordValues> TClientDataSet::DeletedRecords() const
{
    QList<TRecordValues> list;
    if (!Store())
        return list;
    for (TRecordId id : Store()->DeletedRecords())
        list << Store()->OriginalValues(id);
    return list;
}

size_t TClientDataSet::DataSize() const { return (Store() ? Store()->MemoryUsage() : 0) + ViewMemoryUsage(); }

// ---------------------------------------------------------------- XML packets

namespace {

struct TypeName {
    TFieldType type;
    const char* name;
    const char* subtype;
};

const TypeName kTypeNames[] = {
    {ftString, "string", nullptr},      {ftWideString, "string.uni", nullptr},
    {ftFixedChar, "string", "FixedChar"}, {ftGuid, "string", "Guid"},
    {ftSmallint, "i2", nullptr},        {ftInteger, "i4", nullptr},
    {ftWord, "ui2", nullptr},           {ftAutoInc, "i4", "Autoinc"},
    {ftLargeint, "i8", nullptr},        {ftBoolean, "boolean", nullptr},
    {ftFloat, "r8", nullptr},           {ftCurrency, "r8", "Money"},
    {ftBCD, "fixed", nullptr},          {ftFMTBcd, "fixedFMT", nullptr},
    {ftDate, "date", nullptr},          {ftTime, "time", nullptr},
    {ftDateTime, "dateTime", nullptr},  {ftTimeStamp, "SQLdateTime", nullptr},
    {ftMemo, "bin.hex", "Text"},        {ftFmtMemo, "bin.hex", "WideText"},
    {ftBlob, "bin.hex", "Binary"},      {ftGraphic, "bin.hex", "Graphics"},
    {ftBytes, "bytes", nullptr},        {ftVarBytes, "bytes", "VarBytes"},
    {ftVariant, "variant", nullptr},
};

QString ValueToText(const QVariant& v, TFieldType type)
{
    switch (ValueKindOf(type)) {
    case TValueKind::Int32:
    case TValueKind::Int64:
        return QString::number(v.toLongLong());
    case TValueKind::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TValueKind::Float:
        return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case TValueKind::DateTime: {
        const QDateTime dt = DateTimeToQDateTime(v.toDouble());
        if (type == ftDate)
            return dt.date().toString(QStringLiteral("yyyyMMdd"));
        if (type == ftTime)
            return dt.time().toString(QStringLiteral("hh:mm:sszzz"));
        return dt.toString(QStringLiteral("yyyyMMdd'T'hh:mm:sszzz"));
    }
    case TValueKind::String:
        return v.toString();
    case TValueKind::Bytes:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case TValueKind::Variant:
        return v.toString();
    }
    return v.toString();
}

bool TextToValue(const QString& text, TFieldType type, QVariant& out)
{
    bool ok = true;
    switch (ValueKindOf(type)) {
    case TValueKind::Int32:
        out = text.toInt(&ok);
        return ok;
    case TValueKind::Int64:
        out = text.toLongLong(&ok);
        return ok;
    case TValueKind::Bool:
        out = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        return true;
    case TValueKind::Float:
        out = QLocale::c().toDouble(text, &ok);
        return ok;
    case TValueKind::DateTime: {
        QDateTime dt;
        if (type == ftDate) {
            const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
            dt = QDateTime(d, QTime(0, 0), Qt::UTC);
        } else if (type == ftTime) {
            const QTime t = QTime::fromString(text, QStringLiteral("hh:mm:sszzz"));
            if (!t.isValid())
                return false;
            out = t.msecsSinceStartOfDay() / 86400000.0;
            return true;
        } else {
            dt = QDateTime::fromString(text, QStringLiteral("yyyyMMdd'T'hh:mm:sszzz"));
            dt.setTimeSpec(Qt::UTC);
        }
        if (!dt.isValid())
            return false;
        out = QDateTimeToDateTime(dt);
        return true;
    }
    case TValueKind::String:
        out = text;
        return true;
    case TValueKind::Bytes:
        out = QByteArray::fromBase64(text.toLatin1());
        return true;
    case TValueKind::Variant:
        out = text;
        return true;
    }
    return false;
}

} // namespace

QString TClientDataSet::XMLData() const
{
    CheckActive();
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    const TFieldDefs& defs = Store()->FieldDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef& d = defs[i];
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), d.Name());
        const TypeName* tn = nullptr;
        for (const TypeName& t : kTypeNames)
            if (t.type == d.DataType()) {
                tn = &t;
                break;
            }
        w.writeAttribute(QStringLiteral("fieldtype"), QString::fromLatin1(tn ? tn->name : "variant"));
        if (tn && tn->subtype)
            w.writeAttribute(QStringLiteral("SUBTYPE"), QString::fromLatin1(tn->subtype));
        if (d.Size() > 0 && (IsStringType(d.DataType()) || d.DataType() == ftBytes || d.DataType() == ftVarBytes
                             || d.DataType() == ftBCD || d.DataType() == ftFMTBcd))
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(d.Size()));
        if (d.Precision() > 0)
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(d.Precision()));
        if (d.Required())
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (d.Attributes().testFlag(faReadonly))
            w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
    }
    w.writeEndElement(); // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (TRecordId id : Store()->Order()) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (int c = 0; c < defs.Count(); ++c) {
            const QVariant v = Store()->Value(id, c);
            if (!DbIsNull(v))
                w.writeAttribute(defs[c].Name(), ValueToText(v, defs[c].DataType()));
        }
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    w.writeEndDocument();
    return xml;
}

void TClientDataSet::SaveToFile(const QString& fileName) const
{
    const QByteArray data = XMLData().toUtf8();
    QString error;
    if (!TryWriteFileAtomic(fileName, data, error))
        throw EDatabaseError(msg::FileWriteError.arg(fileName, error));
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(msg::FileReadError.arg(fileName, KvSystemErrorText(file.errorString())));
    const QByteArray data = file.readAll();
    // The XML reader honours the declared encoding (UTF-8 by default).
    QXmlStreamReader probe(data);
    QString text;
    while (!probe.atEnd() && probe.tokenType() != QXmlStreamReader::StartDocument)
        probe.readNext();
    const QString declared = probe.documentEncoding().toString();
    if (declared.compare(QLatin1String("windows-1251"), Qt::CaseInsensitive) == 0) {
        text = TCp1251::Decode(data);
    } else {
        text = QString::fromUtf8(data);
    }
    LoadPacket(text, fileName);
}

void TClientDataSet::SetXMLData(const QString& xml) { LoadPacket(xml, QStringLiteral("XMLData")); }

void TClientDataSet::LoadPacket(const QString& xml, const QString& source)
{
    QXmlStreamReader r(xml);
    TFieldDefs defs;
    QList<TRecordValues> rows;
    bool sawPacket = false, sawFields = false;
    auto fail = [&](const QString& why) { throw EDatabaseError(msg::NotDataPacket.arg(source, why)); };
    // A packet is four elements deep (DATAPACKET, METADATA, FIELDS, FIELD); anything nested far
    // deeper is no packet, and is refused where it goes too deep instead of read to its end.
    constexpr int kMaxDepth = 32;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement())
            --depth;
        if (!r.isStartElement())
            continue;
        if (++depth > kMaxDepth)
            fail(QStringLiteral("элементы вложены глубже %1 уровней (строка %2, позиция %3)")
                     .arg(kMaxDepth)
                     .arg(r.lineNumber())
                     .arg(r.columnNumber()));
        const auto name = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (name == QLatin1String("DATAPACKET")) {
            sawPacket = true;
        } else if (name == QLatin1String("FIELDS")) {
            sawFields = true;
        } else if (name == QLatin1String("FIELD")) {
            const QString attr = a.value(QLatin1String("attrname")).toString();
            const QString type = a.value(QLatin1String("fieldtype")).toString();
            const QString sub = a.value(QLatin1String("SUBTYPE")).toString();
            if (attr.isEmpty())
                fail(QStringLiteral("FIELD без attrname"));
            TFieldType ft = ftUnknown;
            for (const TypeName& t : kTypeNames)
                if (type.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0
                    && (t.subtype ? sub.compare(QLatin1String(t.subtype), Qt::CaseInsensitive) == 0 : true)) {
                    if (ft == ftUnknown || t.subtype)
                        ft = t.type;
                }
            if (ft == ftUnknown)
                fail(QStringLiteral("неизвестный тип поля '%1'").arg(type));
            if (defs.IndexOf(attr) >= 0)
                fail(msg::DuplicateFieldName.arg(attr));
            TFieldDef& d = defs.Add(attr, ft, a.value(QLatin1String("WIDTH")).toInt());
            d.SetPrecision(a.value(QLatin1String("DECIMALS")).toInt());
            d.SetRequired(a.value(QLatin1String("required")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
            if (a.value(QLatin1String("readonly")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                d.SetAttributes(d.Attributes() | faReadonly);
        } else if (name == QLatin1String("ROW")) {
            TRecordValues row(defs.Count());
            for (const QXmlStreamAttribute& at : a) {
                const int c = defs.IndexOf(at.name().toString());
                if (c < 0)
                    continue; // the delta attributes of other writers
                QVariant v;
                if (!TextToValue(at.value().toString(), defs[c].DataType(), v))
                    fail(msg::InvalidFieldValue.arg(at.value().toString(), defs[c].Name()));
                row[c] = v;
            }
            rows << row;
        }
    }
    if (r.hasError())
        fail(KvSystemErrorText(r.errorString()));
    if (!sawPacket || !sawFields || defs.IsEmpty())
        fail(QStringLiteral("нет описания полей"));
    Close();
    auto store = std::make_shared<TRecordStore>(defs);
    for (const TRecordValues& row : rows)
        store->Append(row);
    store->SetLogChanges(FLogChanges);
    FieldDefs() = defs;
    SetStore(store);
    Open();
}
