#pragma once
// TKvMetaFilterSource: a meta source as the user filter sees it. A grid window gives its user
// filter one of these over its meta source:
//     auto* adapter = new TKvMetaFilterSource(metaSource, window);
//     filter->SetMetaSource(adapter);
//     filter->Prepare(); // after the source is built
#include "data/KvMetaFilter.h"
#include "framework/core/Component.h"

#include <QPointer>

class TKvMetaSource;

class TKvMetaFilterSource : public TComponent, public IKvMetaFilterSource {
    Q_OBJECT
public:
    explicit TKvMetaFilterSource(TKvMetaSource* ASource, QObject* AOwner = nullptr);
    TKvMetaSource* Source() const { return FSource; }

    QString FilterDataType() const override;
    TDataSet* FilterMainDataSet() const override;
    TDataSet* FilterEditDataSet() const override;
    bool FilterMetaField(const QString& ASolidName, QString& AMetaName, QString& ASwitches) const override;
    void SetFilterUserFilter(const QString& AFilter) override;
    // BDE, ADO and IBX queries have a live text; the other technologies none.
    bool GetFilterSQL(QString& AText) const override;
    void SetFilterSQL(const QString& AText, const TKvBoundValues& AValues) override;
    TKvFilterRelation FilterRelation(const QString& AAlias) const override;
    // The reference table of the field's alias in the source's choice list, unfiltered and
    // positioned on the current code; its filter and state are restored afterwards.
    bool ChooseFilterReference(const QString& ASolidName, const QVariant& ACurrentCode, QVariant& ACode,
                               QVariant& AValue) override;

private:
    QPointer<TKvMetaSource> FSource;
};
