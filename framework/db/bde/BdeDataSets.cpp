#include "framework/db/bde/BdeDataSets.h"

#include "framework/db/DatabaseError.h"
#include "framework/db/bde/Session.h"
#include "framework/db/sql/SqlMessages.h"

TDatabase* TBdeDatabaseRef::Database()
{
    if (FDatabase)
        return FDatabase;
    if (FName.isEmpty())
        throw EDatabaseError(msg::BdeNoDatabase);
    return Session().OpenDatabase(FName);
}

void TStoredProc::ExecProc()
{
    TDatabase* db = FRef.Database();
    try {
        ExecProcedure(db->SqlConnection(), db->SqlTransaction(), FProcName, Params());
    } catch (...) {
        db->WriteDone(false);
        throw;
    }
    db->WriteDone(true);
}
