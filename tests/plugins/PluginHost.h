#pragma once
// The host's side of the plug-in contract as the program calls it: libraries load by name from
// the library folder (KV_LIBRARY_PATH), the catalogue call, the set-up call and a button
// procedure with the window, the data set, the parameter rows and an error list.
#include "framework/platform/Library.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TPluginHost {
public:
    // Loads the library and checks its contract version.
    static TLibrary Load(const QString& ALibrary);
    // The rows ProceduresInfo appends to a list that already holds APresetRows.
    static QStringList Procedures(const QString& ALibrary, const QStringList& APresetRows = {});
    static bool Config(const QString& ALibrary, const QString& AIniFile, const QString& ASection,
                       const QString& AProcName, QObject* AOwner = nullptr);
    // Runs a button procedure and gives its error lines. AFilter null: no "InnerFilter" row (a
    // window other than a grid window).
    static QStringList Run(const QString& ALibrary, const QString& AProcedure, QObject* AWindow, QObject* ADataSet,
                           const QString& AIniFile, const QString& ASection, const QString& AFilter = QString());
    // The same with a parameter object of the caller's choosing.
    static QStringList RunWith(const QString& ALibrary, const QString& AProcedure, QObject* AWindow,
                               QObject* ADataSet, QObject* AParameters);
};
