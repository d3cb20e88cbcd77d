#pragma once
// A data provider inside the test process: a fixed table of two records, every call logged.
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "rurad/KvClientCorvexProvider.h"

#include <QStringList>

class TFakeCorvexProvider : public IKvCorvexProvider {
public:
    explicit TFakeCorvexProvider(QStringList* ALog) : FLog(ALog) {}
    ~TFakeCorvexProvider() override { Log(QStringLiteral("released")); }

    QString Get_CurrentObject() override { return FObject; }
    void Set_CurrentObject(const QString& v) override { FObject = v; Log(QStringLiteral("object=") + v); }
    QString Get_CurrentTable() override { return FTable; }
    void Set_CurrentTable(const QString& v) override { FTable = v; Log(QStringLiteral("table=") + v); }
    QString Get_QueryText() override { return FQuery; }
    void Set_QueryText(const QString& v) override { FQuery = v; Log(QStringLiteral("query=") + v); }
    QString Get_Fields() override { return QStringLiteral("ID\r\nNAME\r\n"); }
    QString Get_ConnectionString() override { return FConnectionString; }
    void Set_ConnectionString(const QString& v) override { FConnectionString = v; }
    QString Get_Info() override { return QStringLiteral("Тестовый провайдер"); }
    void Connect() override
    {
        if (FailConnect)
            throw EKvException(QStringLiteral("no server"));
        FConnected = true;
        Log(QStringLiteral("connect ") + FConnectionString);
    }
    void Disconnect() override { FConnected = false; Log(QStringLiteral("disconnect")); }
    QString Get_Data() override
    {
        if (FailFetch)
            throw EKvException(QStringLiteral("fetch failed"));
        Log(QStringLiteral("data"));
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
        ds.CreateDataSet();
        for (int i = 1; i <= Rows; ++i) {
            ds.Append();
            ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(i);
            ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Запись %1").arg(i));
            ds.Post();
        }
        ds.MergeChangeLog();
        return ds.XMLData();
    }
    void Prepare() override { Log(QStringLiteral("prepare")); }
    void ExecuteQuery(const QString& q) override { Log(QStringLiteral("execute ") + q); }
    void ApplyUpdate(const QString& kind, const QString& delta, int maxErrors, int& errors) override
    {
        TClientDataSet ds;
        ds.SetXMLData(delta);
        Log(QStringLiteral("apply %1 %2 %3").arg(kind, ds.FieldByName(QStringLiteral("NAME"))->AsString()).arg(maxErrors));
        errors = 0;
    }
    QString Get_Objects() override { return QStringLiteral("DB1\r\nDB2"); }
    QString Get_Tables() override { return FObject + QStringLiteral(".T1\r\n") + FObject + QStringLiteral(".T2"); }
    QString Get_CurrentFields() override { return FFields; }
    void Set_CurrentFields(const QString& v) override { FFields = v; Log(QStringLiteral("fields=") + QString(v).replace(QStringLiteral("\r\n"), QStringLiteral(","))); }
    int Get_ProviderType() override { return FType; }
    void Set_ProviderType(int v) override { FType = v; Log(QStringLiteral("type=%1").arg(v)); }
    QString Get_Parameters() override { return QStringLiteral("P1\r\nP2"); }
    bool Get_Connected() override { return FConnected; }
    void GotoRecord(const QString& record) override
    {
        TClientDataSet ds;
        ds.SetXMLData(record);
        Log(QStringLiteral("goto ") + ds.FieldByName(QStringLiteral("ID"))->AsString());
    }

    bool FailConnect = false;
    bool FailFetch = false;
    // The number of records the provider hands out.
    int Rows = 2;

private:
    void Log(const QString& s)
    {
        if (FLog)
            FLog->append(s);
    }
    QStringList* FLog;
    QString FObject, FTable, FQuery, FConnectionString, FFields;
    int FType = 0;
    bool FConnected = false;
};
