// The exports of the exchange library "Vantrel".
#include "framework/text/StringList.h"
#include "plugins/Vantrel/LinkedOptions.h"
#include "plugins/Vantrel/MoveLinked.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/ValueListEditor.h"

KV_PLUGIN_EXPORT int KvPluginInterface() { return KV_PLUGIN_INTERFACE; }

KV_PLUGIN_EXPORT void ProceduresInfo(TValueListEditor* AList)
{
    if (AList)
        AList->InsertRow(QStringLiteral("MoveLinked"), TMoveLinked::Description(), true);
}

KV_PLUGIN_EXPORT bool Config(const QString& AIniFile, const QString& ASection, const QString& AProcName, QObject* AOwner)
{
    if (AProcName != QLatin1String("MoveLinked"))
        return false;
    return VantrelConfig(AIniFile, ASection, AOwner);
}

KV_PLUGIN_EXPORT void MoveLinked(QObject* AOwnerWindow, QObject* AObject, QObject* AParameters, TStringList* AErrors)
{
    TMoveLinked run(AOwnerWindow, AObject, AParameters, AErrors);
    run.Run();
}
