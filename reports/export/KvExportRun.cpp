#include "reports/export/KvExportRun.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/ComparedValue.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

QVector<TKvExportColumn> KvExportColumns(TDataSet* ADataSet, const QStringList& AFieldNames,
                                         const QStringList& ACaptions)
{
    QVector<TKvExportColumn> columns;
    for (int i = 0; i < AFieldNames.size(); ++i) {
        TField* f = ADataSet->FieldByName(AFieldNames[i]);
        TKvExportColumn c;
        c.FieldName = f->FieldName();
        c.Caption = i < ACaptions.size() ? ACaptions[i] : f->DisplayLabel();
        c.DataType = f->DataType();
        c.Size = f->Size();
        c.Precision = f->Currency() ? 2 : 0;
        c.DisplayFormat = f->DisplayFormat();
        if (f->Currency() && c.DataType == ftFloat)
            c.DataType = ftCurrency;
        columns.append(c);
    }
    return columns;
}

namespace {

// Puts the data set back where it was and lets its controls hear again, whatever happened.
class TDataSetRestore {
public:
    explicit TDataSetRestore(TDataSet* ADataSet) : FDataSet(ADataSet)
    {
        if (!FDataSet->IsEmpty())
            FBookmark = FDataSet->Bookmark();
        FDataSet->DisableControls();
    }
    ~TDataSetRestore()
    {
        try {
            if (!FBookmark.isEmpty() && FDataSet->BookmarkValid(FBookmark))
                FDataSet->GotoBookmark(FBookmark);
        } catch (...) {
            qCWarning(lcKvReports).noquote() << "Position of the exported data set not restored:"
                                          << CurrentExceptionMessage();
        }
        FDataSet->EnableControls();
    }

private:
    TDataSet* FDataSet;
    TBookmark FBookmark;
};

} // namespace

namespace {

// How the text of a column is made: in the walk (handlers of the data set, memos) or by the field's
// format, which needs nothing but the value and may run beside the walk.
enum TTextKind { tkNone, tkHandler, tkValue, tkFormat };

TTextKind TextKind(const TField* f)
{
    const TFieldType type = f->DataType();
    if (type == ftMemo || type == ftFmtMemo || type == ftWideString)
        return tkValue;
    if (f->OnGetText)
        return tkHandler;
    if (type == ftBlob || type == ftGraphic || type == ftBytes || type == ftVarBytes)
        return tkNone;
    return tkFormat;
}

// The value a field exports: a fixed-width text (CHAR) without the blanks the server pads it
// with, as grids, filters and colours take it.
QVariant ExportedValue(const TField* f)
{
    return ComparedValue(f->Value(), f->DataType());
}

// Reads the current record: every value once, the texts the walk must make.
void ReadRecord(const QVector<TField*>& AFields, const QVector<TTextKind>& AKinds, bool AFormatNow,
                QVector<TKvExportValue>& AValues)
{
    for (int i = 0; i < AFields.size(); ++i) {
        TField* f = AFields[i];
        TKvExportValue& v = AValues[i];
        v.Value = ExportedValue(f);
        if (!v.Value.isValid() || v.Value.isNull()) {
            v.Value = QVariant();
            v.Text.clear();
            continue;
        }
        switch (AKinds[i]) {
        case tkHandler: v.Text = f->DisplayText(); break;
        case tkValue: v.Text = v.Value.toString(); break;
        case tkNone: v.Text.clear(); break;
        case tkFormat:
            if (AFormatNow)
                v.Text = f->FormatValue(v.Value, true);
            break;
        }
    }
}

// How a writer that takes cells may spell a column's cells: as FormatValue(value, true) or the
// value's own text would, for the plain cases only.
TKvCellSpelling SpellingOf(const TField* f, TTextKind AKind)
{
    const TValueKind kind = ValueKindOf(f->DataType());
    if (AKind == tkValue)
        return kind == TValueKind::String ? csString : csText;
    if (AKind != tkFormat)
        return csText;
    const bool plain = f->DisplayFormat().isEmpty();
    switch (kind) {
    case TValueKind::Int32:
    case TValueKind::Int64: return plain ? csInteger : csText;
    case TValueKind::Float: return plain && !f->Currency() ? csFloat : csText;
    case TValueKind::DateTime: return plain && f->DataType() == ftDate ? csDate : csText;
    case TValueKind::String: return csString;
    default: return csText;
    }
}

// Records of the walk in stored form: cells, the texts they point into and the values the data
// set had to make itself. Reused from batch to batch, so a long walk allocates nothing per record.
struct TCellBatch {
    int Columns = 0;
    size_t Rows = 0;
    std::vector<TKvCell> Cells;
    std::vector<char> Text;
    std::vector<TKvExportValue> Values;

    void Clear()
    {
        Rows = 0;
        Cells.clear();
        Text.clear();
        Values.clear(); // frees the strings now, on the writer's thread
    }
    // Copies a text and returns where it starts (UTF-16 on an even offset).
    quint64 AddText(const char* AData, size_t ASize, bool AWide)
    {
        size_t at = Text.size();
        if (AWide && (at & 1))
            ++at;
        Text.resize(at + ASize);
        if (ASize)
            std::memcpy(Text.data() + at, AData, ASize);
        return at;
    }
};

// Reads the current record into the batch: cells straight from the records where the data set
// allows it, else the values as ReadRecord makes them.
void ReadCells(TDataSet* ADataSet, const QVector<TField*>& AFields, const QVector<TTextKind>& AKinds,
               const std::vector<bool>& AReadable, TCellBatch& ABatch)
{
    const size_t first = ABatch.Cells.size();
    ABatch.Cells.resize(first + size_t(AFields.size()));
    TStoreCell sc;
    for (int i = 0; i < AFields.size(); ++i) {
        TKvCell& c = ABatch.Cells[first + size_t(i)];
        TField* f = AFields[i];
        if (AReadable[size_t(i)] && ADataSet->CurrentCell(f, sc)) {
            if (sc.Null) {
                c.Kind = TKvCell::ckNull;
                continue;
            }
            switch (sc.Kind) {
            case TValueKind::Int32: c.Kind = TKvCell::ckInt32; c.Int = sc.Int; break;
            case TValueKind::Int64: c.Kind = TKvCell::ckInt64; c.Int = sc.Int; break;
            case TValueKind::Float:
            case TValueKind::DateTime: c.Kind = TKvCell::ckFloat; c.Float = sc.Float; break;
            default:
                c.Kind = sc.Wide ? TKvCell::ckUtf16 : TKvCell::ckLatin1;
                c.Size = quint32(sc.Wide ? sc.Size / 2 : sc.Size);
                c.Offset = ABatch.AddText(sc.Data, sc.Size, sc.Wide);
                break;
            }
            continue;
        }
        TKvExportValue v;
        v.Value = ExportedValue(f);
        if (!v.Value.isValid() || v.Value.isNull()) {
            c.Kind = TKvCell::ckNull;
            continue;
        }
        switch (AKinds[i]) {
        case tkHandler: v.Text = f->DisplayText(); break;
        case tkValue: v.Text = v.Value.toString(); break;
        default: break; // tkFormat: made by the writer's thread; tkNone: no text
        }
        c.Kind = TKvCell::ckValue;
        c.Offset = ABatch.Values.size();
        ABatch.Values.push_back(std::move(v));
    }
    ++ABatch.Rows;
}

// One record of a batch as the writers see it.
class TCellRow : public IKvCellRow {
public:
    TCellRow(const QVector<TField*>& AFields, const QVector<TTextKind>& AKinds,
             const QVector<TKvCellSpelling>& ASpellings)
        : FFields(AFields), FKinds(AKinds), FSpellings(ASpellings)
    {
    }
    void Point(const TCellBatch& ABatch, size_t ARow)
    {
        FBatch = &ABatch;
        FCells = ABatch.Cells.data() + ARow * size_t(ABatch.Columns);
    }

    int Count() const override { return FFields.size(); }
    const TKvCell& Cell(int AIndex) const override { return FCells[AIndex]; }
    TKvCellSpelling Spelling(int AIndex) const override { return FSpellings[AIndex]; }
    const char* TextData(const TKvCell& ACell) const override { return FBatch->Text.data() + ACell.Offset; }

    QString Text(int AIndex) const override
    {
        const TKvCell& c = FCells[AIndex];
        if (c.Kind == TKvCell::ckNull)
            return {};
        if (c.Kind == TKvCell::ckValue) {
            const TKvExportValue& v = FBatch->Values[size_t(c.Offset)];
            return FKinds[AIndex] == tkFormat ? FFields[AIndex]->FormatValue(v.Value, true) : v.Text;
        }
        return TextOf(AIndex, ValueOf(c));
    }

    void Values(QVector<TKvExportValue>& AValues) const override
    {
        AValues.resize(FFields.size());
        for (int i = 0; i < FFields.size(); ++i) {
            const TKvCell& c = FCells[i];
            TKvExportValue& v = AValues[i];
            if (c.Kind == TKvCell::ckNull) {
                v.Value = QVariant();
                v.Text.clear();
            } else if (c.Kind == TKvCell::ckValue) {
                v = FBatch->Values[size_t(c.Offset)];
                if (FKinds[i] == tkFormat)
                    v.Text = FFields[i]->FormatValue(v.Value, true);
            } else {
                v.Value = ValueOf(c);
                v.Text = TextOf(i, v.Value);
            }
        }
    }

private:
    // The value as TField::Value() gives it.
    QVariant ValueOf(const TKvCell& c) const
    {
        switch (c.Kind) {
        case TKvCell::ckInt32: return int(c.Int);
        case TKvCell::ckInt64: return qlonglong(c.Int);
        case TKvCell::ckFloat: return c.Float;
        case TKvCell::ckLatin1: return QString::fromLatin1(TextData(c), qsizetype(c.Size));
        case TKvCell::ckUtf16:
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(TextData(c)), qsizetype(c.Size));
        default: return {};
        }
    }
    QString TextOf(int AIndex, const QVariant& AValue) const
    {
        switch (FKinds[AIndex]) {
        case tkFormat: return FFields[AIndex]->FormatValue(AValue, true);
        case tkValue: return AValue.toString();
        default: return {};
        }
    }

    const QVector<TField*>& FFields;
    const QVector<TTextKind>& FKinds;
    const QVector<TKvCellSpelling>& FSpellings;
    const TCellBatch* FBatch = nullptr;
    const TKvCell* FCells = nullptr;
};

// The writer on a thread of its own, fed with batches of records: the walk over the data set and
// the formatting and writing overlap. At most a few batches wait, so memory stays bounded; the
// batches the writer is done with go back to the walk.
class TWriterThread {
public:
    TWriterThread(IKvExporter& AExporter, const QVector<TField*>& AFields, const QVector<TTextKind>& AKinds)
        : FExporter(AExporter), FFields(AFields), FKinds(AKinds), FThread([this] { Run(); })
    {
    }
    ~TWriterThread() { Finish(); }

    // An empty batch for the walk to fill.
    std::unique_ptr<TCellBatch> Take()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            if (!FFree.empty()) {
                std::unique_ptr<TCellBatch> b = std::move(FFree.back());
                FFree.pop_back();
                return b;
            }
        }
        auto b = std::make_unique<TCellBatch>();
        b->Columns = FFields.size();
        b->Cells.reserve(kBatch * size_t(b->Columns));
        return b;
    }
    // Hands over a batch; raises the writer's error when it failed.
    void Push(std::unique_ptr<TCellBatch> ABatch)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FSpace.wait(lock, [this] { return FQueue.size() < kMaxBatches || FError; });
        Rethrow();
        FQueue.push_back(std::move(ABatch));
        FReady.notify_one();
    }
    // Waits for the writer to take everything; raises its error.
    void Finish()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
            FReady.notify_one();
        }
        if (FThread.joinable())
            FThread.join();
    }
    void Abort()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FAbort = true;
            FQueue.clear();
        }
        Finish();
    }
    void Rethrow()
    {
        if (FError) {
            std::exception_ptr e = FError;
            FError = nullptr;
            FFailed = true;
            std::rethrow_exception(e);
        }
    }
    bool Failed() const { return FFailed; }

    static constexpr size_t kBatch = 1024;

private:
    static constexpr size_t kMaxBatches = 4;

    void Run()
    {
        QVector<TKvCellSpelling> spellings;
        for (int i = 0; i < FFields.size(); ++i)
            spellings.append(SpellingOf(FFields[i], FKinds[i]));
        TCellRow row(FFields, FKinds, spellings);
        const bool cells = FExporter.TakesCells();
        QVector<TKvExportValue> values;
        for (;;) {
            std::unique_ptr<TCellBatch> batch;
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FReady.wait(lock, [this] { return !FQueue.empty() || FDone || FAbort; });
                if (FAbort || (FQueue.empty() && FDone))
                    return;
                batch = std::move(FQueue.front());
                FQueue.pop_front();
                FSpace.notify_one();
            }
            try {
                for (size_t r = 0; r < batch->Rows; ++r) {
                    row.Point(*batch, r);
                    if (cells) {
                        FExporter.RecordCells(row);
                    } else {
                        row.Values(values);
                        FExporter.Record(values);
                    }
                }
            } catch (...) {
                std::lock_guard<std::mutex> lock(FMutex);
                FError = std::current_exception();
                FQueue.clear();
                FSpace.notify_all();
                return;
            }
            batch->Clear();
            std::lock_guard<std::mutex> lock(FMutex);
            if (FFree.size() < kMaxBatches + 2)
                FFree.push_back(std::move(batch));
        }
    }

    IKvExporter& FExporter;
    const QVector<TField*> FFields;
    const QVector<TTextKind> FKinds;
    std::mutex FMutex;
    std::condition_variable FReady, FSpace;
    std::deque<std::unique_ptr<TCellBatch>> FQueue;
    std::vector<std::unique_ptr<TCellBatch>> FFree;
    std::exception_ptr FError;
    bool FDone = false, FAbort = false, FFailed = false;
    std::thread FThread; // last: starts when everything else is ready
};

} // namespace

qint64 KvExportDataSet(TDataSet* ADataSet, const QVector<TKvExportColumn>& AColumns, IKvExporter& AExporter,
                       const std::function<void(qint64, qint64)>& AAfterRecord)
{
    ADataSet->CheckBrowseMode();
    TDataSetRestore restore(ADataSet);
    QVector<TField*> fields;
    QVector<TTextKind> kinds;
    for (const TKvExportColumn& c : AColumns) {
        fields.append(ADataSet->FieldByName(c.FieldName));
        kinds.append(TextKind(fields.last()));
    }
    qint64 recNo = 0;
    try {
        AExporter.Begin(AColumns);
        QVector<TKvExportValue> values(AColumns.size());
        ADataSet->First();
        if (!AExporter.Threadable()) {
            while (!ADataSet->Eof()) {
                ReadRecord(fields, kinds, true, values);
                AExporter.Record(values);
                ++recNo;
                if (AAfterRecord)
                    AAfterRecord(recNo, ADataSet->RecordCount());
                ADataSet->Next();
            }
        } else {
            TWriterThread writer(AExporter, fields, kinds);
            std::vector<bool> readable;
            for (int i = 0; i < fields.size(); ++i)
                readable.push_back((kinds[i] == tkFormat || kinds[i] == tkValue) && fields[i]->FieldKind() == fkData
                                   && fields[i]->DataType() != ftFixedChar);
            try {
                std::unique_ptr<TCellBatch> batch = writer.Take();
                while (!ADataSet->Eof()) {
                    ReadCells(ADataSet, fields, kinds, readable, *batch);
                    if (batch->Rows == TWriterThread::kBatch) {
                        writer.Push(std::move(batch));
                        batch = writer.Take();
                    }
                    ++recNo;
                    if (AAfterRecord)
                        AAfterRecord(recNo, ADataSet->RecordCount());
                    ADataSet->Next();
                }
                if (batch->Rows)
                    writer.Push(std::move(batch));
                writer.Finish();
                writer.Rethrow();
            } catch (...) {
                // The writer stops before anyone else touches it.
                writer.Abort();
                throw;
            }
        }
        AExporter.End();
    } catch (...) {
        AExporter.Stop();
        throw;
    }
    return recNo;
}
