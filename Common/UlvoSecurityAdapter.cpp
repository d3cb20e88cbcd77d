#include "Common/UlvoSecurityAdapter.h"

#include "foundation/KvEncoding.h"
#include "foundation/KvPasswordHash.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"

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

QString TKvUlvoSecurityAdapter::NameKey(const QString& AName)
{
    return KvUpperCase(AName.trimmed());
}

void TKvUlvoSecurityAdapter::CheckNameFree(TDataSet* ANames, const QString& AWhat, const QString& AName, int AExceptCode)
{
    if (AName.trimmed().isEmpty())
        throw EKvException(QStringLiteral("%1: пустое имя").arg(AWhat));
    const QString key = NameKey(AName);
    QString taken;
    for (ANames->First(); !ANames->Eof() && taken.isEmpty(); ANames->Next()) {
        const QString name = ANames->FieldByName(QStringLiteral("NAME"))->AsString();
        if (ANames->FieldByName(QStringLiteral("CODE"))->AsInteger() != AExceptCode && NameKey(name) == key)
            taken = name;
    }
    if (!taken.isEmpty())
        throw EKvException(QStringLiteral("%1 '%2' уже есть").arg(AWhat, taken));
}

void TKvUlvoSecurityAdapter::CheckSingleAccount(TDataSet* ANames, const QString& AUser)
{
    const QString key = NameKey(AUser);
    int accounts = 0;
    for (ANames->First(); !ANames->Eof(); ANames->Next())
        if (NameKey(ANames->FieldByName(QStringLiteral("NAME"))->AsString()) == key)
            ++accounts;
    if (accounts > 1)
        throw EKvException(QStringLiteral("Имя %1 носят несколько учётных записей (без учёта регистра букв): "
                                          "вход по нему запрещён").arg(AUser));
}
