#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"

#include <QRegularExpression>


Exception::Exception(const QString& message) { SetMessage(message); }

void Exception::SetMessage(const QString& message)
{
    FMessage = message;
    FUtf8 = message.toStdString();
}

EKvException::EKvException(const QString& message, const QStringList& context)
    : Exception(message), FContext(context)
{
}

EKvException EKvException::CreateFromException(const std::exception& e)
{
    if (auto kv = dynamic_cast<const EKvException*>(&e))
        return *kv;
    return EKvException(ExceptionMessage(e));
}

QString ExceptionMessage(const std::exception& e)
{
    if (const auto* ours = dynamic_cast<const Exception*>(&e))
        return ours->Message();
    return QString::fromUtf8(e.what());
}

QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return ExceptionMessage(e);
    } catch (...) {
        return msg::UnknownException;
    }
}

EOperationInterrupted::EOperationInterrupted() : EAbort(msg::OperationInterrupted) {}

void Abort() { throw EAbort(); }

QString MaskSecrets(const QString& text)
{
    static const QRegularExpression::PatternOptions options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
#define KV_SECRET_KEY R"((?:(?:isc_|user_)?password(?:_\d+)?|pwd|passwd|пароль))"
    // key=value up to ";" or the end of the line; "key = value", quoted values and ODBC's braced
    // values ("PWD={a;b}}c}", where "}}" stands for one brace) too.
    static const QRegularExpression assigned(
        QStringLiteral(R"((\b)" KV_SECRET_KEY R"(\s*=\s*)(\{(?:\}\}|[^}])*\}?|"[^"]*"|'[^']*'|[^;\r\n]*))"), options);
    // "password: x" up to the next blank, ";" or ","; a quoted value whole.
    static const QRegularExpression colon(
        QStringLiteral(R"((\b)" KV_SECRET_KEY R"(\s*:[ \t]*)("[^"]*"|'[^']*'|[^\s;,]+))"), options);
    // A command line's "-password x" or "--pwd x".
    static const QRegularExpression option(
        QStringLiteral(R"(((?:^|\s)--?)" KV_SECRET_KEY R"([ \t]+)("[^"]*"|'[^']*'|\S+))"), options);
#undef KV_SECRET_KEY
    // The password of "user:pass@host" (with or without a scheme before it).
    static const QRegularExpression userInfo(
        QStringLiteral(R"(((?:^|[\s/'"=(<,;])(?!mailto:)[^\s:@/'"<>;,]+:)([^\s@/'"<>]+)(@[\w\[]))"), options);
    QString result = text;
    result.replace(assigned, QStringLiteral("\\1*****"));
    result.replace(colon, QStringLiteral("\\1*****"));
    result.replace(option, QStringLiteral("\\1*****"));
    result.replace(userInfo, QStringLiteral("\\1*****\\3"));
    return result;
}

