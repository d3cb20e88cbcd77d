#pragma once
// Errors of the data-set layer and of the database back ends.
#include "framework/core/Exception.h"

// A data-set or database error. Sql() is the statement that failed (if any), ServerMessage() the
// back end's own text; IsConnectionLost() marks a broken connection that Reconnect() may mend.
class EDatabaseError : public EKvException {
public:
    EDatabaseError() = default;
    explicit EDatabaseError(const QString& message, const QString& sql = {},
                            const QString& serverMessage = {}, bool connectionLost = false);

    const QString& Sql() const { return FSql; }
    const QString& ServerMessage() const { return FServerMessage; }
    bool IsConnectionLost() const { return FConnectionLost; }
    void SetConnectionLost(bool value) { FConnectionLost = value; }

private:
    QString FSql;
    QString FServerMessage;
    bool FConnectionLost = false;
};

// A filter expression that does not parse or bind; Position() counts from 1.
class EFilterError : public EDatabaseError {
public:
    EFilterError(int position, const QString& reason);
    int Position() const { return FPosition; }
    const QString& Reason() const { return FReason; }

private:
    int FPosition = 0;
    QString FReason;
};

// Throws EDatabaseError with the message (and the data set's name as context, when given).
[[noreturn]] void DatabaseError(const QString& message, const QObject* component = nullptr);
