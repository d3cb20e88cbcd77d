#include "Common/KvMessageReader.h"

#include "Common/KvMessageAdapter.h"
#include "framework/db/DataSet.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>

// The facade's connection and data sets belong to the interface thread: the poll hands the
// database work over to it and does not wait, so a Suspend there can never wait on the poll.
// The interface thread checks the messages, tells of unread ones and reports a failure itself.
class TKvMessageReader::TAdapterPoll : public IKvMessagePoll {
public:
    TAdapterPoll(TKvMessageReader* AReader, TKvMessageAdapter* AAdapter) : FReader(AReader), FAdapter(AAdapter) {}
    bool PollUnread() override
    {
        TKvMessageReader* reader = FReader;
        TKvMessageAdapter* adapter = FAdapter;
        QMetaObject::invokeMethod(
            reader,
            [reader, adapter] {
                {
                    QMutexLocker lock(&reader->FMutex);
                    if (reader->FClosing || reader->FPauseCount > 0 || reader->FAdapter != adapter)
                        return;
                }
                bool found = false;
                try {
                    adapter->CheckUnreadedMessages();
                    TDataSet* unread = adapter->GetUnreadedMessages();
                    found = unread && !unread->IsEmpty();
                } catch (const std::exception& e) {
                    if (reader->OnPollError)
                        reader->OnPollError(reader, QString::fromUtf8(e.what()));
                    return;
                }
                if (reader->OnPollOk)
                    reader->OnPollOk(reader);
                if (found)
                    reader->DoNewMessages();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    TKvMessageReader* FReader;
    TKvMessageAdapter* FAdapter;
};

// ---- the thread ----

TKvMessageReaderThread::TKvMessageReaderThread(TKvMessageReader* AReader, unsigned ATimeout)
    : FReader(AReader)
    , FTimeout(ATimeout)
{
    ReportErrors = false;
}

TKvMessageReaderThread::~TKvMessageReaderThread()
{
    SignalStop();
    StopAndWait();
}

void TKvMessageReaderThread::SignalStop()
{
    Terminate();
    QMutexLocker lock(&FTimerMutex);
    FSignalled = true;
    FTimerEvent.wakeAll();
}

void TKvMessageReaderThread::Execute()
{
    while (!Terminated()) {
        {
            QMutexLocker lock(&FTimerMutex);
            QDeadlineTimer deadline(FTimeout);
            while (!FSignalled && !deadline.hasExpired())
                FTimerEvent.wait(&FTimerMutex, deadline);
            if (FSignalled)
                continue; // only a stop signals the event
        }
        if (Terminated())
            break;
        if (!FReader->EnterPoll(this))
            break;
        bool found = false;
        bool failed = false;
        QString error;
        try {
            IKvMessagePoll* poll = FReader->FPoll;
            found = poll && poll->PollUnread();
        } catch (const std::exception& e) {
            failed = true;
            error = QString::fromUtf8(e.what());
        } catch (...) {
            failed = true;
            error = QStringLiteral("unknown error");
        }
        FReader->LeavePoll();
        if (found || failed)
            FReader->HandOver(this, failed, error);
    }
}

// ---- the reader ----

TKvMessageReader::TKvMessageReader(QObject* AOwner)
    : TComponent(AOwner)
{
}

TKvMessageReader::~TKvMessageReader()
{
    if (FThread) {
        {
            QMutexLocker lock(&FMutex);
            FClosing = true;
            FChanged.wakeAll();
        }
        FThread->SignalStop();
        delete FThread; // waits until the thread has ended
        FThread = nullptr;
    }
}

void TKvMessageReader::SetAdapter(TKvMessageAdapter* AAdapter)
{
    FAdapter = AAdapter;
    FAdapterPoll = AAdapter ? std::make_unique<TAdapterPoll>(this, AAdapter) : nullptr;
    FPoll = FAdapterPoll.get();
}

void TKvMessageReader::SetPeriod(unsigned APeriod)
{
    FPeriod = qBound(MinPeriod, APeriod, MaxPeriod);
}

void TKvMessageReader::Start()
{
    if (FThread)
        return;
    FThread = new TKvMessageReaderThread(this, FPeriod * 1000u);
    FThread->start();
}

void TKvMessageReader::Suspend()
{
    if (!FThread)
        return;
    QMutexLocker lock(&FMutex);
    ++FPauseCount;
    while (FInPoll)
        FChanged.wait(&FMutex);
}

void TKvMessageReader::Resume()
{
    if (!FThread)
        return;
    QMutexLocker lock(&FMutex);
    if (FPauseCount > 0)
        --FPauseCount;
    FChanged.wakeAll();
}

bool TKvMessageReader::EnterPoll(TKvThread* AThread)
{
    QMutexLocker lock(&FMutex);
    while (FPauseCount > 0 && !FClosing && !AThread->Terminated())
        FChanged.wait(&FMutex);
    if (FClosing || AThread->Terminated())
        return false;
    FInPoll = true;
    ++FPollCount;
    return true;
}

void TKvMessageReader::LeavePoll()
{
    QMutexLocker lock(&FMutex);
    FInPoll = false;
    FChanged.wakeAll();
}

void TKvMessageReader::HandOver(TKvThread* AThread, bool AError, const QString& AMessage)
{
    {
        QMutexLocker lock(&FMutex);
        if (FClosing)
            return;
        FNoticePending = true;
    }
    // Queued to the reader: a notice posted while the reader is being destroyed is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, AError, AMessage] {
            try {
                if (AError) {
                    if (OnPollError)
                        OnPollError(this, AMessage);
                } else {
                    DoNewMessages();
                }
            } catch (...) {
                QMutexLocker lock(&FMutex);
                FNoticePending = false;
                FChanged.wakeAll();
                throw;
            }
            QMutexLocker lock(&FMutex);
            FNoticePending = false;
            FChanged.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker lock(&FMutex);
    while (FNoticePending && !FClosing && !AThread->Terminated())
        FChanged.wait(&FMutex);
}

void TKvMessageReader::DoNewMessages()
{
    if (OnNewMessages)
        OnNewMessages(this);
}

int TKvMessageReader::PollCount() const
{
    QMutexLocker lock(&FMutex);
    return FPollCount;
}
