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
    if (auto base = dynamic_cast<const Exception*>(&e))
        return EKvException(base->Message());
    return EKvException(QString::fromUtf8(e.what()));
}

EOperationInterrupted::EOperationInterrupted() : EAbort(msg::OperationInterrupted) {}

void Abort() { throw EAbort(); }

QString MaskSecrets(const QString& text)
{
    // key=value up to ";" or the end of the line; "key = value" and quoted values too.
    static const QRegularExpression re(
        QStringLiteral(R"((\b(?:password|pwd|passwd|user_password|пароль)\s*=\s*)("[^"]*"|'[^']*'|[^;\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    result.replace(re, QStringLiteral("\\1*****"));
    return result;
}

