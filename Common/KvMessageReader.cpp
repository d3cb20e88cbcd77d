#include "Common/KvMessageReader.h"

#include "Common/KvMessageAdapter.h"
#include "framework/db/DataSet.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>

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
        if (!FReader->FPoll) {
            // The facade's connection and data sets belong to the interface thread: the check is
            // handed over to it whole, and this thread waits outside the database until it is
            // done, so that one check at most is ever on its way and a Suspend there never waits
            // on this thread.
            FReader->LeavePoll();
            FReader->HandOver(this, [reader = FReader] { reader->CheckFacade(); });
            continue;
        }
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
            FReader->HandOver(this, [reader = FReader, failed, error] {
                if (failed) {
                    if (reader->OnPollError)
                        reader->OnPollError(reader, error);
                } else {
                    reader->DoNewMessages();
                }
            });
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
    FPoll = nullptr;
}

void TKvMessageReader::CheckFacade()
{
    {
        QMutexLocker lock(&FMutex);
        if (FClosing || FPauseCount > 0)
            return;
    }
    TKvMessageAdapter* adapter = FAdapter;
    if (!adapter)
        return;
    bool found = false;
    try {
        adapter->CheckUnreadedMessages();
        TDataSet* unread = adapter->GetUnreadedMessages();
        found = unread && !unread->IsEmpty();
    } catch (const std::exception& e) {
        if (OnPollError)
            OnPollError(this, QString::fromUtf8(e.what()));
        return;
    }
    if (OnPollOk)
        OnPollOk(this);
    if (found)
        DoNewMessages();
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

void TKvMessageReader::HandOver(TKvThread* AThread, std::function<void()> AWork)
{
    {
        QMutexLocker lock(&FMutex);
        if (FClosing)
            return;
        FNoticePending = true;
    }
    // Queued to the reader: work posted while the reader is being destroyed is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, AWork] {
            auto done = [this] {
                QMutexLocker lock(&FMutex);
                FNoticePending = false;
                FChanged.wakeAll();
            };
            try {
                AWork();
            } catch (...) {
                done();
                throw;
            }
            done();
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
