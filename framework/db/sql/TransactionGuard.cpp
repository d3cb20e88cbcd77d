#include "framework/db/sql/TransactionGuard.h"
#include "framework/core/Logging.h"

#include <QtGlobal>
#include <exception>

TTransactionGuard::TTransactionGuard(ITransactionControl& control, TMode mode) : FControl(control), FMode(mode)
{
    if (FMode == gmStartWhenIdle && !FControl.InTransaction()) {
        FControl.StartTransaction();
        FStarted = true;
    }
}

TTransactionGuard::~TTransactionGuard()
{
    if (FDone || (FMode == gmStartWhenIdle && !FStarted))
        return;
    try {
        if (FControl.InTransaction())
            FControl.Rollback();
    } catch (const std::exception& e) {
        qCWarning(lcDb, "Rollback on scope exit failed: %s", e.what());
    }
}

void TTransactionGuard::Commit()
{
    if (!FDone && (FMode == gmStartWhenIdle ? FStarted : FControl.InTransaction()))
        FControl.Commit();
    FDone = true;
}
