#include "framework/db/sql/TransactionGuard.h"

#include <QtGlobal>
#include <exception>

TTransactionGuard::TTransactionGuard(ITransactionControl& control) : FControl(control)
{
    if (!FControl.InTransaction()) {
        FControl.StartTransaction();
        FStarted = true;
    }
}

TTransactionGuard::~TTransactionGuard()
{
    if (!FStarted || FDone)
        return;
    try {
        if (FControl.InTransaction())
            FControl.Rollback();
    } catch (const std::exception& e) {
        qWarning("Rollback on scope exit failed: %s", e.what());
    }
}

void TTransactionGuard::Commit()
{
    if (FStarted && !FDone)
        FControl.Commit();
    FDone = true;
}
