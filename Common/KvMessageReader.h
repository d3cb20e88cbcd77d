#pragma once
// The message reader: a background thread polls the message facade every Period seconds and, when
// unread messages exist, hands a notice to the interface thread (OnNewMessages).
//
// The facade is not safe for concurrent use, so the two threads take turns: the interface thread
// brackets each of its own uses with Suspend() and Resume() (TKvMessageReaderPause does both);
// Suspend waits until a poll in progress has left the database and keeps the next one from
// starting. A poll's notice runs on the interface thread while the polling thread waits outside
// the database, so a handler may use the facade (with or without Suspend). Destroying the reader
// ends a wait at once, and never waits for a notice that the interface thread cannot run any more.
#include "framework/core/Component.h"
#include "framework/core/KvThread.h"

#include <QList>
#include <QMutex>
#include <QVariant>
#include <QPointer>
#include <QWaitCondition>
#include <functional>

class TKvMessageAdapter;
class TKvMessageOwnPoll;
class TKvMessageReader;

// What the polling thread polls in place of the facade (tests).
class IKvMessagePoll {
public:
    virtual ~IKvMessagePoll() = default;
    // Reads the unread messages afresh; true when there are any.
    virtual bool PollUnread() = 0;
};

class TKvMessageReaderThread : public TKvThread {
    Q_OBJECT
public:
    TKvMessageReaderThread(TKvMessageReader* AReader, unsigned ATimeout);
    ~TKvMessageReaderThread() override;
    unsigned Timeout() const { return FTimeout; }
    // Ends the wait between polls at once (the thread is asked to stop).
    void SignalStop();

protected:
    void Execute() override;

private:
    TKvMessageReader* FReader;
    unsigned FTimeout;
    QMutex FTimerMutex;
    QWaitCondition FTimerEvent;
    bool FSignalled = false;
};

class TKvMessageReader : public TComponent {
    Q_OBJECT
public:
    // Periods outside this range (in seconds) are taken as its nearest end.
    static constexpr unsigned MinPeriod = 1;
    static constexpr unsigned MaxPeriod = 3600;

    explicit TKvMessageReader(QObject* AOwner = nullptr);
    ~TKvMessageReader() override;

    TKvMessageAdapter* Adapter() const { return FAdapter; }
    void SetAdapter(TKvMessageAdapter* AAdapter);
    // Polls something else than a facade (tests); not owned.
    void SetPoll(IKvMessagePoll* APoll) { FPoll = APoll; }
    unsigned Period() const { return FPeriod; }
    void SetPeriod(unsigned APeriod);
    std::function<void(QObject* Sender)> OnNewMessages;
    // A failed poll, on the interface thread; polling goes on.
    std::function<void(QObject* Sender, const QString& AMessage)> OnPollError;
    // A poll that reached the store (on the interface thread): what told of a failure may go.
    std::function<void(QObject* Sender)> OnPollOk;

    // Creates and runs the polling thread once; a later call does nothing.
    void Start();
    bool Started() const { return FThread != nullptr; }
    // The interface thread's turn at the facade (no effect without a thread); may nest.
    void Suspend();
    void Resume();
    // Runs OnNewMessages (on the interface thread).
    void DoNewMessages();
    int PollCount() const;
    // The polling thread is inside the store now.
    bool Polling() const;

private:
    friend class TKvMessageReaderThread;
    // Called by the polling thread.
    bool EnterPoll(TKvThread* AThread);
    void LeavePoll();
    // Runs AWork on the interface thread and waits until it is done (or the reader closes).
    void HandOver(TKvThread* AThread, std::function<void()> AWork);
    // The facade's check, on the interface thread: unread messages are told, a failure reported.
    void CheckFacade();
    // The rows the polling thread read over its own connection, on the interface thread: they
    // become the facade's unread set, and unread messages are told.
    void TakeRows(const QList<QVariantList>& ARows, const QString& ARecipients);

    TKvMessageAdapter* FAdapter = nullptr;
    IKvMessagePoll* FPoll = nullptr; // nullptr: the facade is checked
    // The polling thread's own connection to the store and its library adapter (a copy of the
    // facade's); none when the facade's connection is of a kind it cannot copy.
    TKvMessageOwnPoll* FOwnPoll = nullptr;
    unsigned FPeriod = 5;
    TKvMessageReaderThread* FThread = nullptr;

    mutable QMutex FMutex;
    QWaitCondition FChanged;
    int FPauseCount = 0;
    bool FInPoll = false;
    bool FNoticePending = false;
    bool FClosing = false;
    int FPollCount = 0;
};

// Suspend for the life of a scope.
class TKvMessageReaderPause {
public:
    explicit TKvMessageReaderPause(TKvMessageReader* AReader) : FReader(AReader)
    {
        if (FReader)
            FReader->Suspend();
    }
    ~TKvMessageReaderPause()
    {
        if (FReader)
            FReader->Resume();
    }
    TKvMessageReaderPause(const TKvMessageReaderPause&) = delete;
    TKvMessageReaderPause& operator=(const TKvMessageReaderPause&) = delete;

private:
    TKvMessageReader* FReader;
};
