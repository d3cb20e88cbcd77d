#pragma once
// Button procedures of plug-in libraries: a button whose procedure is library "." procedure runs
// that export of the library in the program's library folder on the window's data:
//   extern "C" void Procedure(QObject* AOwnerWindow, TDataSet* ADataSet, TStringList* AParameters,
//                             QStringList* AErrors);
// AParameters holds "name=value" lines ("FileName", "SecsionName", for grid windows "InnerFilter");
// the library reports failures as lines of AErrors: the first is the message, the rest its
// details. The objects stay the host's.
#include <QString>
#include <QStringList>

class QObject;
class TDataSet;
class TStringList;

using TPluginProcedure = void (*)(QObject* AOwnerWindow, TDataSet* ADataSet, TStringList* AParameters,
                                  QStringList* AErrors);

// Runs the procedure and shows what went wrong (library or export missing, an exception, the
// library's error lines); true when it ran without errors.
bool KvRunButtonProcedure(QObject* AWindow, TDataSet* ADataSet, const QString& ALibrary, const QString& AProcedure,
                          const QStringList& AParameters);
