#pragma once
// Errors of the data-set and query layers.
#include "framework/core/Exception.h"

// A database or data-set error; Sql() is the statement that failed, ServerMessage() the back
// end's own text (both already masked), IsConnectionLost() marks a broken connection.
class EDatabaseError : public EKvException {
public:
    using EKvException::EKvException;
    EDatabaseError(const QString& message, const QString& sql, const QString& serverMessage,
                   bool connectionLost = false);

    const QString& Sql() const { return FSql; }
    const QString& ServerMessage() const { return FServerMessage; }
    bool IsConnectionLost() const { return FConnectionLost; }
    void SetSql(const QString& sql);
    void SetConnectionLost(bool lost) { FConnectionLost = lost; }

private:
    QString FSql;
    QString FServerMessage;
    bool FConnectionLost = false;
};

// Malformed SQL text found before it reaches the server (parameters, quotes).
class ESqlError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};
