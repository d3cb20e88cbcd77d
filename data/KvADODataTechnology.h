#pragma once
// The ADO data technology: TADOTable and TADOQuery on the ADO connection the meta source gives
// (the connection of its alias or one of its own). No sequences.
#include "data/KvDataTechnology.h"

#include <QPointer>

class TADOConnection;

class TKvADODataTechnology : public TKvDataTechnology {
    Q_OBJECT
public:
    explicit TKvADODataTechnology(QObject* AOwner = nullptr);
    ~TKvADODataTechnology() override;

    TADOConnection* ADOConnection() const;
    void SetADOConnection(TADOConnection* AValue);
    // A connection of the source's own (or, with AAlways, any) goes before it connects again;
    // a source left without one gets its own over the connection string.
    void ReleaseOwnConnection(QObject* AOwner, bool AAlways) override;
    void EnsureOwnConnection(QObject* AOwner, const std::function<QString()>& AConnectionString) override;

    TDataSet* CreateTable(const QString& ADatabaseName, const QString& ATableName) override;
    TDataSet* CreateQuery(const QString& ASqlText) override;
    TDataSet* CreateQueryWithSameTransaction(const QString& ASqlText, TDataSet* ADataSetMaket) override;
    TDataSet* CreateEditDataSet() override { return nullptr; }
    void SetTableIndex(const QString& AIndexField, TDataSet* ADataSet) override;
    void SetParamValue(TDataSet* ADataSet, int AParamIndex, const QVariant& AValue) override;
    void SetParamByNameValue(TDataSet* ADataSet, const QString& AParamName, const QVariant& AValue) override;
    QString GetParamByNameValueAsString(TDataSet* ADataSet, const QString& AParamName) override;
    void SetParamByNameString(TDataSet* ADataSet, const QString& AParamName, const QString& AParamValue,
                              bool ANullIfEmpty) override;
    int GetParamCount(TDataSet* ADataSet) override;
    void FillParamNames(TDataSet* ADataSet, TStringList* AParamNames) override;
    // Through a connection of the definition's ConnectionString (the ADOConnection when the
    // definition has none).
    void GetFieldNames(const QString& ATableName, TStringList* AList) override;
    void GetTableNames(TStringList* AList) override;
    // Raises "Для технологии ADO переключатель NEXTSEQVAL не поддерживается".
    qint64 GetNextSeqValue(TDataSet* ADataSet, const QString& ASequenceName) override;
    QString GetQuerySQL(TDataSet* ADataSet) override;
    bool SetQuerySQL(TDataSet* ADataSet, const QString& ASqlText) override;
    void SetReadonlyDataSet(TDataSet* ADataSet, bool AReadOnly) override;

private:
    template <typename F>
    void WithCatalogConnection(F&& f);

    QPointer<TADOConnection> FADOConnection;
};
