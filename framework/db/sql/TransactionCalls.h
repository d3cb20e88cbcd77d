#pragma once
// Transaction control through three calls, for the stores that keep their own transactions (the
// roles store, the messages, the audit log): TTransactionGuard drives them like a database's.
#include "framework/db/sql/TransactionGuard.h"

#include <functional>
#include <utility>

class TTransactionCalls : public ITransactionControl {
public:
    TTransactionCalls(std::function<void()> AStart, std::function<void()> ACommit, std::function<void()> ARollback)
        : FStart(std::move(AStart)), FCommit(std::move(ACommit)), FRollback(std::move(ARollback))
    {
    }

    bool InTransaction() const override { return FActive; }
    void StartTransaction() override
    {
        FStart();
        FActive = true;
    }
    void Commit() override
    {
        FCommit();
        FActive = false;
    }
    void Rollback() override
    {
        FActive = false;
        FRollback();
    }

private:
    std::function<void()> FStart, FCommit, FRollback;
    bool FActive = false;
};
