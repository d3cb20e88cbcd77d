#pragma once
// TKvCDSDataTechnology: the data technology of meta sources whose data come from client-dataset
// databases (tunnel connections): tables and queries of a TKvCDSSession.
#include "data/KvCDSSession.h"
#include "data/KvDataTechnology.h"

#include <QPointer>

class TKvCDSDataTechnology : public TKvDataTechnology {
    Q_OBJECT
public:
    explicit TKvCDSDataTechnology(QObject* AOwner = nullptr);
    ~TKvCDSDataTechnology() override;

    // The global CDSSession unless the meta source sets another.
    TKvCDSSession* CDSSession() const;
    void SetCDSSession(TKvCDSSession* AValue);

    // Tables and queries are owned by the technology's owner (the meta source).
    TDataSet* CreateTable(const QString& ADatabaseName, const QString& ATableName) override;
    TDataSet* CreateQuery(const QString& ASqlText) override;
    TDataSet* CreateQueryWithSameTransaction(const QString& ASqlText, TDataSet* ADataSetMaket) override;
    TDataSet* CreateEditDataSet() override { return nullptr; }
    void SetTableIndex(const QString& AIndexField, TDataSet* ADataSet) override;
    void GetFieldNames(const QString& ATableName, TStringList* AList) override;
    void GetTableNames(TStringList* AList) override;
    // "Для технологии CDS переключатель NEXTSEQVAL не поддерживается".
    qint64 GetNextSeqValue(TDataSet* ADataSet, const QString& ASequenceName) override;
    QString GetQuerySQL(TDataSet* ADataSet) override;
    // Closes the query and sets the text; false in every case.
    bool SetQuerySQL(TDataSet* ADataSet, const QString& ASqlText) override;

private:
    QPointer<TKvCDSSession> FCDSSession;
};
