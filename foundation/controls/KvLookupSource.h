#pragma once
// What the fast choice of a reference edit needs of the source behind its data source.
#include <QString>
#include <QStringList>

// The configured names of the source's meta fields ("ALIAS.NAME") and, for a table alias, the
// code field of the data set that its relation fills. The source raises "Не найдена связь для
// таблицы: " + alias when it has none.
class IKvLookupSource {
public:
    virtual ~IKvLookupSource() = default;
    virtual QStringList MetaFieldNames() const = 0;
    virtual QString RelationFieldFrom(const QString& ATableName) const = 0;
};
