#pragma once
// Button procedures of plug-in libraries: a button whose procedure is library "." procedure runs
// that export of the library in the program's library folder ("dll") on the window's data, by the
// one contract of plugins/contract/KvPluginContract.h (TPluginProcedure): the window, the data set
// of its main data source, a value-list editor owned by the window with the parameter rows and an
// empty error list. The library reports failures as lines of the error list: the first is the
// message, the rest its details. The objects stay the host's.
#include "plugins/contract/KvPluginContract.h"

#include <QString>
#include <QStringList>

class QObject;

// Runs the procedure and shows what went wrong (library or export missing, a library built for
// another contract version (or none), an exception, the library's error lines); true when it ran without errors.
// AParameters are the rows in order, as "name=value" lines split at the first "=" (a value may
// hold line breaks).
// ACalled (when given) tells whether the procedure was called at all: false when the library or
// the procedure was not found, and then the window has nothing to refresh.
bool KvRunButtonProcedure(QObject* AWindow, QObject* ADataSet, const QString& ALibrary, const QString& AProcedure,
                          const QStringList& AParameters, bool* ACalled = nullptr);
