#pragma once
// A Firebird error: the first gds code, the SQL code, Firebird's own text and the statement.
#include "framework/db/DatabaseError.h"

class EFbError : public EDatabaseError {
public:
    // The server's own text is the message unless a message in words is given with it.
    EFbError(const QString& message, const QString& sql, long gdsCode, int sqlCode, bool connectionLost,
             const QString& serverMessage = {});
    ~EFbError() override;

    long GdsCode() const { return FGdsCode; }
    int SqlCode() const { return FSqlCode; }

private:
    long FGdsCode = 0;
    int FSqlCode = 0;
};
