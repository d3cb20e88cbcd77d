#pragma once
// TKvMetaSourceFilter: a meta source as the user filter sees it. The filter's condition goes into
// the live SQL of a query source (the data reopen on the window's next refresh) or becomes the
// user filter of a table source; reference fields filter through the source's table relations.
#include "data/KvMetaFilter.h"

#include <QPointer>

class TKvMetaSource;

class TKvMetaSourceFilter : public IKvMetaFilterSource {
public:
    explicit TKvMetaSourceFilter(TKvMetaSource* ASource) : FSource(ASource) {}

    TKvMetaSource* Source() const { return FSource; }

    QString FilterDataType() const override;
    TDataSet* FilterMainDataSet() const override;
    TDataSet* FilterEditDataSet() const override;
    bool FilterMetaField(const QString& ASolidName, QString& AMetaName, QString& ASwitches) const override;
    void SetFilterUserFilter(const QString& AFilter) override;
    bool GetFilterSQL(QString& AText) const override;
    void SetFilterSQL(const QString& AText) override;
    TKvFilterRelation FilterRelation(const QString& AAlias) const override;
    // No choice window is attached: a reference cell takes typed values only.
    bool ChooseFilterReference(const QString&, const QVariant&, QVariant&, QVariant&) override { return false; }

private:
    bool IsQuery() const;
    QPointer<TKvMetaSource> FSource;
};
