#pragma once
// Worker threads: a terminate flag, a guarded Execute() and a destructor that waits.
// A worker opens its own connection (Clone()); objects belong to their creating thread.
#include <QString>
#include <QThread>
#include <atomic>

class TKvThread : public QThread {
    Q_OBJECT
public:
    explicit TKvThread(QObject* parent = nullptr);
    // Asks the thread to stop and waits for it. A derived class calls StopAndWait() in its own
    // destructor, since Execute must not run while the derived part is being destroyed.
    ~TKvThread() override;

    void Terminate();
    void StopAndWait();
    bool Terminated() const { return FTerminated.load(); }
    // The message of the exception that ended Execute, empty if none.
    QString FatalError() const;
    // When set, an exception that ends Execute also goes to Application()->HandleException
    // (queued to the main thread).
    bool ReportErrors = true;

protected:
    virtual void Execute() = 0;
    void run() final;

private:
    std::atomic<bool> FTerminated{false};
    QString FFatalError;
};
