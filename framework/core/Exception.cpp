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

namespace {

// Characters of the user and the password of "user:pass@host", and those a user name may follow.
bool InUserName(QChar c)
{
    return !c.isSpace() && c != u':' && c != u'@' && c != u'/' && c != u'\'' && c != u'"' && c != u'<' && c != u'>'
           && c != u';' && c != u',';
}
bool InPassword(QChar c)
{
    return !c.isSpace() && c != u'@' && c != u'/' && c != u'\'' && c != u'"' && c != u'<' && c != u'>';
}
bool BeforeUserName(QChar c)
{
    return c.isSpace() || c == u'/' || c == u'\'' || c == u'"' || c == u'=' || c == u'(' || c == u'<' || c == u','
           || c == u';';
}

// Blanks the password of "user:pass@host" (with or without a scheme before it; not "mailto:"):
// a user name at the start of the text or after a blank or one of /'"=(<,; then ":", the password,
// "@" and a letter, digit, "_" or "[". One pass over the text: each character is looked at a few
// times at most, so a long text of brackets or colons costs no more than a short one.
QString MaskUserInfo(const QString& text)
{
    const qsizetype n = text.size();
    QString out;
    qsizetype copied = 0; // text[0, copied) is in out
    qsizetype from = 0;   // a match begins (with the character before the user name) at or after this
    qsizetype passFrom = 0, passEnd = 0; // the last run of password characters looked at
    for (qsizetype k = 0; k < n; ++k) {
        if (text[k] != u':')
            continue;
        // The user name: user characters before the colon, from the leftmost place one may begin.
        qsizetype a = k;
        while (a > 0 && InUserName(text[a - 1]))
            --a;
        qsizetype s = -1;
        for (qsizetype i = a; i < k; ++i)
            if (i == 0 ? from == 0 : i - 1 >= from && BeforeUserName(text[i - 1])) {
                s = i;
                break;
            }
        if (s < 0 || QStringView(text).mid(s, 7).compare(u"mailto:", Qt::CaseInsensitive) == 0)
            continue;
        // The password runs to the first character that cannot be in one (colons can).
        if (k + 1 < passFrom || k + 1 >= passEnd) {
            passFrom = passEnd = k + 1;
            while (passEnd < n && InPassword(text[passEnd]))
                ++passEnd;
        }
        if (passEnd == k + 1 || passEnd + 1 >= n || text[passEnd] != u'@')
            continue;
        const QChar host = text[passEnd + 1];
        if (!host.isLetterOrNumber() && host != u'_' && host != u'[')
            continue;
        if (out.isEmpty())
            out.reserve(n);
        out += QStringView(text).mid(copied, k + 1 - copied);
        out += QStringLiteral("*****");
        copied = passEnd;
        from = passEnd + 2;
        k = passEnd + 1;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace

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
    QString result = text;
    result.replace(assigned, QStringLiteral("\\1*****"));
    result.replace(colon, QStringLiteral("\\1*****"));
    result.replace(option, QStringLiteral("\\1*****"));
    result = MaskUserInfo(result);
    return result;
}

