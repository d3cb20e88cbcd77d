// The exports of the copy library "inserting".
#include "framework/db/DataSet.h"
#include "framework/text/StringList.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/ValueListEditor.h"
#include "plugins/inserting/FormOptions.h"
#include "plugins/inserting/InsertingExport.h"

KV_PLUGIN_EXPORT int KvPluginInterface() { return KV_PLUGIN_INTERFACE; }

KV_PLUGIN_EXPORT void ProceduresInfo(TValueListEditor* AList)
{
    if (!AList)
        return;
    AList->InsertRow(QStringLiteral("ExportData"),
                     QStringLiteral("Процедура - 'ExportData'.\r"
                                    "Предназначена для окон типа 'Grid', 'Cube', 'MasterDetail', 'Chart', 'Report'.\r"
                                    "Экспортирует данные, полученные по запросу (опции) в указанную таблицу"
                                    "Принимает в качестве параметра TDataSet (AObject)."),
                     true);
}

KV_PLUGIN_EXPORT bool Config(const QString& AIniFile, const QString& ASection, const QString& AProcName, QObject*)
{
    if (AProcName != QLatin1String("ExportData"))
        return false;
    return InsertingConfig(AIniFile, ASection);
}

KV_PLUGIN_EXPORT void ExportData(QObject* AOwnerWindow, QObject* AObject, QObject* AParameters, TStringList* AErrors)
{
    TInsertingExport run(AOwnerWindow, qobject_cast<TDataSet*>(AObject), AParameters, AErrors);
    run.Run();
}
