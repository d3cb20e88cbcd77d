#pragma once
// Transaction control shared by TDatabase, TADOConnection and TIBTransaction, and the guard
// that rolls its transaction back on scope exit unless Commit() ran: one it started when the
// control was idle, or whatever transaction is running at its end.
class ITransactionControl {
public:
    virtual ~ITransactionControl() = default;
    virtual bool InTransaction() const = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

class TTransactionGuard {
public:
    enum TMode {
        // Starts a transaction when the control is idle; one begun before is left to its owner.
        gmStartWhenIdle,
        // Starts nothing and takes the transaction running when it commits or ends, whoever
        // began it (the code it guards starts one when it needs it).
        gmTakeRunning,
    };
    explicit TTransactionGuard(ITransactionControl& control, TMode mode = gmStartWhenIdle);
    ~TTransactionGuard();
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;

    // Commits the guard's transaction: the one it started, or the running one (gmTakeRunning).
    void Commit();
    bool Started() const { return FStarted; }

private:
    ITransactionControl& FControl;
    TMode FMode;
    bool FStarted = false;
    bool FDone = false;
};
