#include "reports/export/KvExportRun.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"

#include <condition_variable>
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
            qCWarning(lcKvCore).noquote() << "Position of the exported data set not restored:"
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

// Reads the current record: every value once, the texts the walk must make.
void ReadRecord(const QVector<TField*>& AFields, const QVector<TTextKind>& AKinds, bool AFormatNow,
                QVector<TKvExportValue>& AValues)
{
    for (int i = 0; i < AFields.size(); ++i) {
        TField* f = AFields[i];
        TKvExportValue& v = AValues[i];
        v.Value = f->Value();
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

// The writer on a thread of its own, fed with batches of records: the walk over the data set and
// the formatting and writing overlap. At most a few batches wait, so memory stays bounded.
class TWriterThread {
public:
    TWriterThread(IKvExporter& AExporter, const QVector<TField*>& AFields, const QVector<TTextKind>& AKinds)
        : FExporter(AExporter), FFields(AFields), FKinds(AKinds), FThread([this] { Run(); })
    {
    }
    ~TWriterThread() { Finish(); }

    // Hands over a batch; raises the writer's error when it failed.
    void Push(std::vector<QVector<TKvExportValue>>&& ABatch)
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

    static constexpr size_t kBatch = 512;

private:
    static constexpr size_t kMaxBatches = 4;

    void Run()
    {
        for (;;) {
            std::vector<QVector<TKvExportValue>> batch;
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
                for (QVector<TKvExportValue>& row : batch) {
                    for (int i = 0; i < row.size(); ++i)
                        if (FKinds[i] == tkFormat && row[i].Value.isValid())
                            row[i].Text = FFields[i]->FormatValue(row[i].Value, true);
                    FExporter.Record(row);
                }
            } catch (...) {
                std::lock_guard<std::mutex> lock(FMutex);
                FError = std::current_exception();
                FQueue.clear();
                FSpace.notify_all();
                return;
            }
        }
    }

    IKvExporter& FExporter;
    const QVector<TField*> FFields;
    const QVector<TTextKind> FKinds;
    std::mutex FMutex;
    std::condition_variable FReady, FSpace;
    std::deque<std::vector<QVector<TKvExportValue>>> FQueue;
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
            try {
                std::vector<QVector<TKvExportValue>> batch;
                batch.reserve(TWriterThread::kBatch);
                while (!ADataSet->Eof()) {
                    batch.emplace_back(AColumns.size());
                    ReadRecord(fields, kinds, false, batch.back());
                    if (batch.size() == TWriterThread::kBatch) {
                        writer.Push(std::move(batch));
                        batch = {};
                        batch.reserve(TWriterThread::kBatch);
                    }
                    ++recNo;
                    if (AAfterRecord)
                        AAfterRecord(recNo, ADataSet->RecordCount());
                    ADataSet->Next();
                }
                if (!batch.empty())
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
