#pragma once
// A configured data source for the grid tests: a query with meta fields (caption and switches),
// key fields, named filters and ordering, as a window's meta source gives them to the grid.
// TInterface is the grid's source interface or one derived from it (the window tests' source).
#include "reports/KvDBGridSource.h"
#include "foundation/KvUtils.h"
#include "framework/db/DataSource.h"
#include "framework/db/sql/CustomSQLDataSet.h"

#include <QMap>
#include <QPointer>

template <class TInterface>
class TTestGridSourceOf : public TDataSource, public TInterface {
public:
    struct TMeta {
        QString Name;
        QString Caption;
        QString Switches;
    };

    explicit TTestGridSourceOf(TCustomSQLDataSet* query, const QString& baseSql, QObject* owner = nullptr)
        : TDataSource(owner), FQuery(query), FBaseSql(baseSql)
    {
        if (!query->parent())
            query->setParent(this);
        SetDataSet(query);
        FQuery->SetSQL(baseSql);
    }

    QList<TMeta> Meta;
    QMap<QString, QString> NamedFilters; // name -> condition
    int Refreshes = 0;

    void Open()
    {
        FQuery->Open();
        FPrepared = true;
        ApplyCaptions();
    }
    void ApplyCaptions()
    {
        for (const TMeta& m : Meta)
            if (TField* f = FQuery->FindField(m.Name)) {
                f->SetDisplayLabel(m.Caption);
                f->SetVisible(!KvSwitchOn(m.Switches, QStringLiteral("HIDE")));
            }
    }

    QStringList MetaFieldNames() const override
    {
        QStringList r;
        for (const TMeta& m : Meta)
            r << m.Name;
        return r;
    }
    bool MetaFieldInfo(const QString& AFieldName, QString& ACaption, QString& ASwitches) const override
    {
        for (const TMeta& m : Meta)
            if (m.Name.compare(AFieldName.trimmed(), Qt::CaseInsensitive) == 0) {
                ACaption = m.Caption;
                ASwitches = m.Switches;
                return true;
            }
        return false;
    }
    QString GetKeyFields() const override
    {
        QStringList r;
        for (const TMeta& m : Meta)
            if (KvSwitchOn(m.Switches, QStringLiteral("KEY")))
                r << m.Name;
        return r.join(QLatin1Char(';'));
    }
    QString GetKeyValue() const override
    {
        QStringList r;
        if (!FQuery->Active() || FQuery->IsEmpty())
            return QString();
        for (const QString& n : GetKeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts))
            r << FQuery->FieldByName(n)->AsString();
        return r.join(QLatin1Char('|'));
    }
    void SetKeyValue(const QString& AValue) override
    {
        const QString keys = GetKeyFields();
        if (keys.isEmpty() || AValue.isEmpty())
            return;
        // Key texts become values of the key fields' types.
        const QStringList names = keys.split(QLatin1Char(';'));
        const QStringList texts = AValue.split(QLatin1Char('|'));
        QVariantList values;
        for (int i = 0; i < names.size(); ++i) {
            TField* f = FQuery->FieldByName(names.at(i));
            const QString t = texts.value(i);
            values << (IsNumericType(f->DataType()) ? QVariant(t.toDouble()) : QVariant(t));
        }
        FQuery->Locate(keys, values.size() == 1 ? values.first() : QVariant(values));
    }
    void RefreshWithBookmark() override
    {
        ++Refreshes;
        const QString key = GetKeyValue();
        Reopen();
        SetKeyValue(key);
    }
    void OrderByFieldNumber(int AFieldNumber) override
    {
        FOrder = AFieldNumber;
        Reopen();
    }
    bool PreparedFlag() const override { return FPrepared; }
    QStringList GetNamedFilters() const override { return NamedFilters.keys(); }
    void ApplyNamedFilter(const QString& AName) override
    {
        FNamedFilter = NamedFilters.value(AName);
        Reopen();
    }
    QString QueryText() const override { return FBaseSql; }
    void SetFindCondition(const QString& ACondition, const QString& AParamName, const QVariant& AValue) override
    {
        FFind = ACondition;
        FFindParam = AParamName;
        FFindValue = AValue;
        Reopen();
    }

    QString CurrentSql() const { return FQuery->SQLText(); }

private:
    void Reopen()
    {
        FQuery->Close();
        QString sql = FBaseSql;
        if (!FNamedFilter.isEmpty())
            sql = KvInsertBeforeOrderBy(sql, QStringLiteral(" AND ") + FNamedFilter + QLatin1Char(' '));
        sql = KvReplaceSQLLike(sql, FFind);
        if (FOrder > 0)
            sql = MakeSQLOrderByNumber(sql, FOrder);
        FQuery->SetSQL(sql);
        if (!FFind.isEmpty())
            FQuery->ParamByName(FFindParam).SetValue(FFindValue);
        FQuery->Open();
        ApplyCaptions();
    }

    QPointer<TCustomSQLDataSet> FQuery;
    QString FBaseSql;
    QString FNamedFilter;
    QString FFind;
    QString FFindParam;
    QVariant FFindValue;
    int FOrder = 0;
    bool FPrepared = false;
};

using TTestGridSource = TTestGridSourceOf<IKvDBGridSource>;
