#include "foundation/KvPasswordHash.h"

#include "foundation/KvEncoding.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256$");
// The administrator's form: the password upper-cased only (blanks and layout kept).
const QString kCaselessPrefix = QStringLiteral("pbkdf2-sha256-caseless$");
constexpr int kKeyLength = 32;

// PBKDF2-HMAC-SHA256 (RFC 8018) through libcrypto.
QByteArray Derive(const QString& normalised, const QByteArray& salt, int iterations)
{
    const QByteArray password = normalised.toUtf8();
    QByteArray key(kKeyLength, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), kKeyLength, reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        return QByteArray(); // never equal to a stored key
    return key;
}

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

QString KvPasswordHash::Normalise(const QString& APassword)
{
    return KvStrToLatin(KvUpperCase(KvTrim(APassword)));
}

namespace {

QString HashOf(const QString& APrefix, const QString& normalised, int AIterations)
{
    if (normalised.isEmpty())
        return QString();
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const int iterations = qMax(1, AIterations);
    const QByteArray key = Derive(normalised, salt, iterations);
    if (key.isEmpty())
        throw Exception(QStringLiteral("Не удалось вычислить хэш пароля"));
    return APrefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toHex())
           + QLatin1Char('$') + QString::fromLatin1(key.toHex());
}

} // namespace

QString KvPasswordHash::Hash(const QString& APassword, int AIterations)
{
    return HashOf(kPrefix, Normalise(APassword), AIterations);
}

QString KvPasswordHash::HashCaseless(const QString& APassword, int AIterations)
{
    return HashOf(kCaselessPrefix, KvUpperCase(APassword), AIterations);
}

bool KvPasswordHash::IsHash(const QString& AStored)
{
    return AStored.startsWith(kPrefix) || AStored.startsWith(kCaselessPrefix);
}

bool KvPasswordHash::Verify(const QString& AStored, const QString& ATyped)
{
    const QString stored = KvTrim(AStored);
    // A user without a password is let in whatever is typed, as the scrambled form compares.
    if (stored.isEmpty())
        return true;
    if (!IsHash(stored)) {
        // A value that does not decode is damaged: it lets nobody in.
        const QString legacy = KvEncoding::Decode(stored);
        return !legacy.isEmpty() && KVComparePassword(legacy, ATyped, false);
    }
    const bool caseless = stored.startsWith(kCaselessPrefix);
    const QStringList parts = stored.mid(caseless ? kCaselessPrefix.size() : kPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts.at(0).toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(1).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(2).toLatin1());
    if (salt.isEmpty() || expected.size() != kKeyLength)
        return false;
    const QString normalised = caseless ? KvUpperCase(ATyped) : Normalise(ATyped);
    if (normalised.isEmpty())
        return false;
    return ConstantTimeEqual(Derive(normalised, salt, iterations), expected);
}
