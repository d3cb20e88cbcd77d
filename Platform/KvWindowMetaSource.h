#pragma once
// TKvWindowMetaSource: the meta source of a grid window as the window and its grid see it. The
// configured source opens with the parameters the window received (query parameters take their
// values by name), keeps the current record across reloads by its key value, orders by a field
// position, applies named filters and puts the grid's search condition between the query's
// INSERT LIKE markers with the search value bound as a parameter.
#include "Platform/KvGridWindowSource.h"
#include "data/KvMetaSource.h"

class TKvWindowMetaSource : public TKvMetaSource, public IKvWindowSource {
    Q_OBJECT
public:
    explicit TKvWindowMetaSource(QObject* AOwner = nullptr);
    ~TKvWindowMetaSource() override;

    // IKvWindowSource
    TDataSource* AsDataSource() override { return this; }
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection) override;
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) override;
    bool Prepare(const QString& AParametersText) override;
    using TKvMetaSource::Prepare;
    TKvMetaSource* MetaSource() override { return this; }
    void SetNamedParamEvent(const TKvNamedParamEvent& AEvent) override { OnNamedParam = AEvent; }

    // IKvDBGridSource
    QStringList MetaFieldNames() const override;
    bool MetaFieldInfo(const QString& AFieldName, QString& ACaption, QString& ASwitches) const override;
    QString GetKeyFields() const override;
    QString GetKeyValue() const override;
    void SetKeyValue(const QString& AValue) override;
    void RefreshWithBookmark() override;
    void OrderByFieldNumber(int AFieldNumber) override;
    bool PreparedFlag() const override { return Prepared(); }
    QStringList GetNamedFilters() const override;
    void ApplyNamedFilter(const QString& AName) override;
    QString QueryText() const override;
    void SetFindCondition(const QString& ACondition, const QString& AParamName, const QVariant& AValue) override;

    // The parameter text of the last Prepare (configured, then received parameters).
    const QString& ParametersText() const { return FParametersText; }
    // A query parameter's value by name: the window's parameters first, then OnNamedParam.
    TKvSetNamedParamStringValue OnNamedParam;

private:
    // Reopens the main query with a new text, its parameters bound again.
    void ReopenWithSQL(const QString& ASql);
    bool IsQuerySource() const override;

    // The value of the parameter named AName (trimmed, without case); a later one wins, so the
    // received parameters override the configured ones.
    bool FindParameter(const QString& AName, QString& AValue) const;

    QString FParametersText;
};
