#pragma once
// The exception family of the framework and of every module built on it.
#include <QString>
#include <QStringList>
#include <exception>
#include <string>


// Base of every error the system raises: a Russian message text.
class Exception : public std::exception {
public:
    Exception() = default;
    explicit Exception(const QString& message);
    ~Exception() override = default;

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& message);
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// An error with context lines (where it happened, what was being done).
class EKvException : public Exception {
public:
    EKvException() = default;
    explicit EKvException(const QString& message, const QStringList& context = {});

    const QStringList& InfoContext() const { return FContext; }
    QStringList& InfoContext() { return FContext; }
    void AddContext(const QString& line) { FContext.append(line); }

    // Wraps any exception as an EKvException, keeping the context of one that already is.
    static EKvException CreateFromException(const std::exception& e);

private:
    QStringList FContext;
};

// A silent stop: a Before* handler or the user cancels the operation.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    using Exception::Exception;
};

// A long operation stopped by the user.
class EOperationInterrupted : public EAbort {
public:
    EOperationInterrupted();
    using EAbort::EAbort;
};

class EConvertError : public EKvException {
public:
    using EKvException::EKvException;
};

class EEncodingError : public EKvException {
public:
    using EKvException::EKvException;
};

class ELibraryError : public EKvException {
public:
    using EKvException::EKvException;
};

// The message of an error for the user or the log: the text of one of ours, what() of any other.
QString ExceptionMessage(const std::exception& e);
// The same for the exception being handled, inside a catch block (also "catch (...)").
QString CurrentExceptionMessage();

// Throws EAbort.
[[noreturn]] void Abort();

// Blanks the values of "password=", "pwd=" and the like, so that a text can be shown or logged.
QString MaskSecrets(const QString& text);

