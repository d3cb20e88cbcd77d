#include "Common/UlvoSecurityAdapter.h"

#include "foundation/KvEncoding.h"
#include "foundation/KvPasswordHash.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"

TKvUlvoSecurityAdapter::TKvUlvoSecurityAdapter(QObject* owner)
    : TComponent(owner)
{
}

TKvUlvoSecurityAdapter::~TKvUlvoSecurityAdapter() = default;

QString TKvUlvoSecurityAdapter::PasswordForStore(const QString& AValue)
{
    const QString value = KvTrim(AValue);
    if (value.isEmpty() || KvPasswordHash::IsHash(value))
        return value;
    const QString password = KvEncoding::Decode(value);
    if (password.isEmpty())
        throw EKvException(QStringLiteral("Пароль пользователя передан в неверном виде"));
    return KvPasswordHash::Hash(password);
}

bool TKvUlvoSecurityAdapter::StoredPasswordMatches(const QString& AStored, const QString& ATyped)
{
    return KvPasswordHash::Verify(AStored, ATyped);
}

QString TKvUlvoSecurityAdapter::UserNotFoundText(const QString& AUser)
{
    return QStringLiteral("Пользователь %1 не найден в системе").arg(AUser);
}
