#pragma once
// Transaction control shared by TDatabase, TADOConnection and TIBTransaction, and the guard
// that starts a transaction when idle and rolls it back on scope exit unless Commit() ran.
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
    explicit TTransactionGuard(ITransactionControl& control);
    ~TTransactionGuard();
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;

    // Commits the transaction this guard started (one started before it is left to its owner).
    void Commit();
    bool Started() const { return FStarted; }

private:
    ITransactionControl& FControl;
    bool FStarted = false;
    bool FDone = false;
};
