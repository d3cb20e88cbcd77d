// The exports of the scanner import library "Quillet".
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/text/StringList.h"
#include "plugins/Quillet/KvImportMove.h"
#include "plugins/Quillet/KvImportMoveEditor.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/ValueListEditor.h"

namespace {
const QString kSection = QStringLiteral("SCANNER_DLL");
}

KV_PLUGIN_EXPORT int KvPluginInterface() { return KV_PLUGIN_INTERFACE; }

KV_PLUGIN_EXPORT void ProceduresInfo(TValueListEditor* AList)
{
    if (!AList)
        return;
    AList->InsertRow(QStringLiteral("ImportData"),
                     QStringLiteral("Процедура - 'ImportData'.\r\nИмпортирует данные из выходного файла сканера микрочипа.\r\n"),
                     true);
    AList->InsertRow(QStringLiteral("InitScanner"),
                     QStringLiteral("Процедура - 'InitScanner'.\r\nИнициализирует параметры сканера микрочипа.\r\n"), true);
}

KV_PLUGIN_EXPORT bool Config(const QString& AIniFile, const QString&, const QString&, QObject*)
{
    TKvImportMove move;
    move.LoadFromFile(AIniFile, kSection);
    KvEditImportMove(move, [&AIniFile](const TKvImportMove* AEdited) { AEdited->SaveToFile(AIniFile, kSection); });
    return true;
}

KV_PLUGIN_EXPORT void ImportData(QObject*, QObject* AObject, QObject* AParameters, TStringList* AErrors)
{
    auto* data = qobject_cast<TDataSet*>(AObject);
    if (data)
        data->DisableControls();
    KvPluginGuard(AErrors, QString(), [&] {
        TKvImportMove move;
        move.LoadFromFile(KvPluginParameter(AParameters, QLatin1String(KvParamFileName)), kSection);
        move.Import(data);
    });
    if (data)
        data->EnableControls();
}

KV_PLUGIN_EXPORT void InitScanner(QObject*, QObject*, QObject* AParameters, TStringList* AErrors)
{
    KvPluginGuard(AErrors, QString(), [&] {
        TKvImportMove move;
        move.LoadFromFile(KvPluginParameter(AParameters, QLatin1String(KvParamFileName)), kSection);
        move.InitDevice();
    });
}
