#include "Common/KvMessageReader.h"

#include "Common/KvMessageAdapter.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/bde/Database.h"
#include "framework/db/firebird/IBDatabase.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>

// ---- the polling thread's own store connection ----

// A copy of the facade's connection and a library adapter over it, made on the interface thread
// and then used by the polling thread only: the poll's query waits on its own thread (a store
// locked by another program), never on the window's.
class TKvMessageOwnPoll {
public:
    static TKvMessageOwnPoll* Create(TKvMessageAdapter* AFacade)
    {
        TKvCustomMessageAdapter* imp = AFacade ? AFacade->AdapterImp() : nullptr;
        QObject* connection = AFacade ? AFacade->Connection() : nullptr;
        if (!imp || !connection)
            return nullptr;
        QObject* copy = nullptr;
        TKvCustomMessageAdapter* adapter = nullptr;
        if (auto* db = qobject_cast<TDatabase*>(connection)) {
            TDatabase* c = db->Clone();
            // A database known by its name alone reaches the same alias by that name.
            if (c->AliasName().isEmpty() && c->DriverName().isEmpty())
                c->SetAliasName(db->DatabaseName());
            copy = c;
            adapter = new TKvBDEMessageAdapter();
        } else if (auto* ib = qobject_cast<TIBDatabase*>(connection)) {
            copy = ib->Clone();
            adapter = new TKvIBXMessageAdapter();
        } else if (auto* ado = qobject_cast<TADOConnection*>(connection)) {
            auto* c = new TADOConnection();
            c->SetConnectionString(ado->ConnectionString());
            copy = c;
            adapter = new TKvADOMessageAdapter();
        } else {
            return nullptr;
        }
        auto* poll = new TKvMessageOwnPoll(copy, adapter);
        try {
            adapter->SetConnection(copy);
            adapter->SetSqlDialect(imp->SqlDialect());
            adapter->SetUser(imp->User());
            adapter->SetGroups(imp->Groups());
            adapter->SetComputerName(imp->ComputerName());
        } catch (...) {
            delete poll;
            return nullptr;
        }
        return poll;
    }
    ~TKvMessageOwnPoll()
    {
        delete FAdapter;
        delete FConnection;
    }
    void MoveTo(QThread* AThread)
    {
        FConnection->moveToThread(AThread);
        FAdapter->moveToThread(AThread);
    }
    // The recipients the facade reads for (a change of user changes them), as one text.
    static QString RecipientsOf(const TKvCustomMessageAdapter* AAdapter)
    {
        return AAdapter->User() + QLatin1Char('\n') + AAdapter->ComputerName() + QLatin1Char('\n')
            + AAdapter->Groups().join(QLatin1Char('\t'));
    }
    // On the interface thread: the next read is for the facade's recipients now.
    void FollowRecipients(const TKvCustomMessageAdapter* AFacade)
    {
        QMutexLocker lock(&FMutex);
        FUser = AFacade->User();
        FComputer = AFacade->ComputerName();
        FGroups = AFacade->Groups();
        FRecipientsChanged = true;
    }
    // On the polling thread: the rows, and the recipients they were read for.
    QList<QVariantList> Read(QString& ARecipients)
    {
        {
            QMutexLocker lock(&FMutex);
            if (FRecipientsChanged) {
                FAdapter->SetUser(FUser);
                FAdapter->SetComputerName(FComputer);
                FAdapter->SetGroups(FGroups);
                FRecipientsChanged = false;
            }
        }
        ARecipients = RecipientsOf(FAdapter);
        return FAdapter->ReadUnreadRows();
    }

private:
    TKvMessageOwnPoll(QObject* AConnection, TKvCustomMessageAdapter* AAdapter)
        : FConnection(AConnection)
        , FAdapter(AAdapter)
    {
    }
    QObject* FConnection;
    TKvCustomMessageAdapter* FAdapter;
    QMutex FMutex;
    QString FUser;
    QString FComputer;
    QStringList FGroups;
    bool FRecipientsChanged = false;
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
    bool told = false; // the last poll over the own connection handed something over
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
        if (!FReader->FPoll && FReader->FOwnPoll) {
            // The store is read here, over this thread's own connection; only the rows read go
            // to the interface thread, which fills the facade's unread set and tells the window.
            // This thread waits for that notice, so notices never pile up.
            QList<QVariantList> rows;
            QString recipients;
            bool failed = false;
            QString error;
            try {
                rows = FReader->FOwnPoll->Read(recipients);
            } catch (const std::exception& e) {
                failed = true;
                error = ExceptionMessage(e);
            } catch (...) {
                failed = true;
                error = QStringLiteral("unknown error");
            }
            FReader->LeavePoll();
            // Only a poll with something to tell reaches the window: unread messages, a failure,
            // or the first poll after one of those (the list emptied, the failure over).
            const bool tell = failed || !rows.isEmpty() || told;
            told = failed || !rows.isEmpty();
            if (!tell)
                continue;
            FReader->HandOver(this, [reader = FReader, rows, recipients, failed, error] {
                if (failed) {
                    if (reader->OnPollError)
                        reader->OnPollError(reader, error);
                } else {
                    reader->TakeRows(rows, recipients);
                }
            });
            continue;
        }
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
    delete FOwnPoll;
    FOwnPoll = nullptr;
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

void TKvMessageReader::TakeRows(const QList<QVariantList>& ARows, const QString& ARecipients)
{
    {
        QMutexLocker lock(&FMutex);
        // A command of the window that uses the facade now reads the store itself.
        if (FClosing || FPauseCount > 0)
            return;
    }
    TKvCustomMessageAdapter* target = FAdapter ? FAdapter->AdapterImp() : nullptr;
    if (!target)
        return;
    // Rows read for other recipients (the user changed meanwhile) are dropped; the next poll
    // reads for the new ones.
    if (FOwnPoll && ARecipients != TKvMessageOwnPoll::RecipientsOf(target)) {
        FOwnPoll->FollowRecipients(target);
        return;
    }
    try {
        target->TakeUnreadRows(ARows);
    } catch (const std::exception& e) {
        if (OnPollError)
            OnPollError(this, ExceptionMessage(e));
        return;
    }
    if (OnPollOk)
        OnPollOk(this);
    if (!ARows.isEmpty())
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
    // The poll reads the store on its own thread over a copy of the facade's connection.
    if (!FPoll && !FOwnPoll && FAdapter && FAdapter->Prepared())
        FOwnPoll = TKvMessageOwnPoll::Create(FAdapter);
    FThread = new TKvMessageReaderThread(this, FPeriod * 1000u);
    if (FOwnPoll)
        FOwnPoll->MoveTo(FThread);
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
    bool last = false;
    {
        QMutexLocker lock(&FMutex);
        if (FPauseCount > 0)
            --FPauseCount;
        last = FPauseCount == 0;
        FChanged.wakeAll();
    }
    // What the interface thread changed in its turn (a change of user) is what the polling
    // thread reads for from now on.
    if (last && FOwnPoll && FAdapter && FAdapter->AdapterImp())
        FOwnPoll->FollowRecipients(FAdapter->AdapterImp());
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

bool TKvMessageReader::Polling() const
{
    QMutexLocker lock(&FMutex);
    return FInPoll;
}

int TKvMessageReader::PollCount() const
{
    QMutexLocker lock(&FMutex);
    return FPollCount;
}
