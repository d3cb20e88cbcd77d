#include "foundation/KvUtils.h"

namespace {
const QChar kSmallYo(0x0451);
}

QString KvUpperCase(const QString& AString)
{
    QString result(AString);
    QChar* p = result.data();
    const qsizetype n = result.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (c.unicode() < 128) {
            if (c.unicode() >= 'a' && c.unicode() <= 'z')
                p[i] = QChar(c.unicode() - 32);
        } else if (c != kSmallYo) {
            p[i] = c.toUpper();
        }
    }
    return result;
}

QString KvTrim(const QString& AString)
{
    qsizetype b = 0, e = AString.size();
    while (b < e && AString.at(b).unicode() <= 32)
        ++b;
    while (e > b && AString.at(e - 1).unicode() <= 32)
        --e;
    if (b == 0 && e == AString.size())
        return AString;
    return AString.mid(b, e - b);
}

QString KvTrimLeft(const QString& AString)
{
    qsizetype b = 0;
    while (b < AString.size() && AString.at(b).unicode() <= 32)
        ++b;
    return b == 0 ? AString : AString.mid(b);
}

QString KvTrimRight(const QString& AString)
{
    qsizetype e = AString.size();
    while (e > 0 && AString.at(e - 1).unicode() <= 32)
        --e;
    return e == AString.size() ? AString : AString.left(e);
}

bool KvSameText(const QString& A, const QString& B)
{
    return A.size() == B.size() && KvUpperCase(A) == KvUpperCase(B);
}
