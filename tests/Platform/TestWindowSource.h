#pragma once
// The grid tests' configured data source as a window's meta source: the section is not read, and
// Prepare opens the query.
#include "Platform/KvGridWindowSource.h"
#include "reports/TestGridSource.h"

class TTestWindowSource : public TTestGridSourceOf<IKvWindowSource> {
public:
    using TTestGridSourceOf<IKvWindowSource>::TTestGridSourceOf;

    TDataSource* AsDataSource() override { return this; }
    void LoadFromIni(TKvIniFile*, const QString&) override {}
    void SaveToIni(TKvIniFile*, const QString&) override {}
    bool Prepare(const QString& AParametersText) override
    {
        Parameters = AParametersText;
        ++Prepares;
        Open();
        return true;
    }
    QString Parameters;
    int Prepares = 0;
};
