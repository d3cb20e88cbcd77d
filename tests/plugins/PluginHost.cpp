#include "PluginHost.h"

#include "framework/core/Exception.h"
#include "framework/text/StringList.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/ValueListEditor.h"

TLibrary TPluginHost::Load(const QString& ALibrary)
{
    TLibrary lib = TLibrary::Load(ALibrary);
    auto version = lib.Function<TPluginInterfaceFunc>(QStringLiteral("KvPluginInterface"));
    if (version() != KV_PLUGIN_INTERFACE)
        throw EKvException(QStringLiteral("wrong plug-in interface"));
    return lib;
}

QStringList TPluginHost::Procedures(const QString& ALibrary, const QStringList& APresetRows)
{
    auto info = Load(ALibrary).Function<TProceduresInfoProc>(QStringLiteral("ProceduresInfo"));
    TValueListEditor list;
    list.SetStrings(APresetRows);
    info(&list);
    return list.Strings();
}

bool TPluginHost::Config(const QString& ALibrary, const QString& AIniFile, const QString& ASection,
                         const QString& AProcName, QObject* AOwner)
{
    auto config = Load(ALibrary).Function<TPluginConfigFunc>(QStringLiteral("Config"));
    return config(AIniFile, ASection, AProcName, AOwner);
}

QStringList TPluginHost::Run(const QString& ALibrary, const QString& AProcedure, QObject* AWindow, QObject* ADataSet,
                             const QString& AIniFile, const QString& ASection, const QString& AFilter)
{
    TValueListEditor parameters;
    parameters.InsertRow(QStringLiteral("FileName"), AIniFile, true);
    parameters.InsertRow(QStringLiteral("SecsionName"), ASection, true);
    if (!AFilter.isNull())
        parameters.InsertRow(QStringLiteral("InnerFilter"), AFilter, true);
    return RunWith(ALibrary, AProcedure, AWindow, ADataSet, &parameters);
}

QStringList TPluginHost::RunWith(const QString& ALibrary, const QString& AProcedure, QObject* AWindow,
                                 QObject* ADataSet, QObject* AParameters)
{
    auto proc = Load(ALibrary).Function<TPluginProcedure>(AProcedure);
    TStringList errors;
    proc(AWindow, ADataSet, AParameters, &errors);
    return errors.ToStringList();
}
