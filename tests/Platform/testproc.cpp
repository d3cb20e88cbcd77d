// A button library for the tests, built on the plug-in contract: its procedures report what they
// were given, report errors, or throw; its catalogue lists two of them.
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/text/StringList.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/ValueListEditor.h"

#include <QObject>
#include <QStringList>

KV_PLUGIN_EXPORT int KvPluginInterface()
{
    return KV_PLUGIN_INTERFACE;
}

KV_PLUGIN_EXPORT void ProceduresInfo(TValueListEditor* AList)
{
    AList->InsertRow(QStringLiteral("Collect"), QStringLiteral("Запоминает параметры\rи число записей"), true);
    AList->InsertRow(QStringLiteral("Fail"), QStringLiteral("Сообщает об ошибке"), true);
}

KV_PLUGIN_EXPORT void Collect(QObject* AWindow, QObject* AObject, QObject* AParameters, TStringList*)
{
    auto* dataSet = dynamic_cast<TDataSet*>(AObject);
    AWindow->setProperty("ProcResult", KvPluginParameter(AParameters, QStringLiteral("SecsionName")) +
                                           QLatin1Char('|') + KvPluginParameter(AParameters, QStringLiteral("FileName")) +
                                           QLatin1Char('|') + QString::number(dataSet ? dataSet->RecordCount() : -1));
    // The rows as the list gives them, and who owns the list.
    auto* list = qobject_cast<TValueListEditor*>(AParameters);
    AWindow->setProperty("ProcRows", list ? list->Strings() : QStringList{QStringLiteral("not a value list")});
    AWindow->setProperty("ProcParamsOwned", AParameters && AParameters->parent() == AWindow);
}

KV_PLUGIN_EXPORT void Fail(QObject*, QObject*, QObject*, TStringList* AErrors)
{
    AErrors->Add(QStringLiteral("Не удалось выгрузить."));
    AErrors->Add(QStringLiteral("Нет места на диске."));
    AErrors->Add(QStringLiteral("Диск: /tmp"));
}

KV_PLUGIN_EXPORT void Throw(QObject*, QObject*, QObject*, TStringList*)
{
    throw EKvException(QStringLiteral("Сбой библиотеки"));
}
