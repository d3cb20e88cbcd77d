#pragma once
// The contract between the program and the button libraries of its "dll" folder.
//
// Every library exports, with C linkage and by these names:
//   void ProceduresInfo(TValueListEditor* AList);
//       appends one row per button procedure: its name and a description (lines separated by CR);
//   bool Config(const QString& AIniFile, const QString& ASection, const QString& AProcName, QObject* AOwner);
//       shows the settings dialog of the procedure and writes the settings into the window
//       parameter file; false when the library has no settings for that procedure;
//   void <Procedure>(QObject* AOwnerWindow, QObject* AObject, QObject* AParameters, TStringList* AErrors);
//       one per button procedure: the data window, the data set of its main data source, the
//       parameter rows ("FileName", "SecsionName" and, from grid windows, "InnerFilter") and an
//       empty error list. A failure is reported as lines of AErrors (line 0 the caption of the
//       error window, the rest its details) and a normal return; an empty list is success;
//   int KvPluginInterface();
//       KV_PLUGIN_INTERFACE, so that the host refuses a library built for another contract.
// Host and libraries link the same shared framework and this library, so strings, lists and
// objects may be released by either side. A library recognises the host's objects by class
// name (KvPluginClassName), never by class identity, and reads parameter rows by name only.
#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;
class TStringList;
class TValueListEditor;

using TProceduresInfoProc = void (*)(TValueListEditor* AList);
using TPluginConfigFunc = bool (*)(const QString& AIniFile, const QString& ASection, const QString& AProcName,
                                   QObject* AOwner);
using TPluginProcedure = void (*)(QObject* AOwnerWindow, QObject* AObject, QObject* AParameters, TStringList* AErrors);
using TPluginInterfaceFunc = int (*)();

constexpr int KV_PLUGIN_INTERFACE = 1;

// Whether a library is built for this contract: its KvPluginInterface export exists and gives
// KV_PLUGIN_INTERFACE (AInterfaceExport: that export's address, nullptr when missing). Calling
// any other library with the host's objects could bring the program down.
bool KvPluginLibraryFits(void* AInterfaceExport);

#define KV_PLUGIN_EXPORT extern "C" Q_DECL_EXPORT

// The parameter rows a button procedure reads.
extern const char* const KvParamFileName;    // "FileName"
extern const char* const KvParamSectionName; // "SecsionName"
extern const char* const KvParamInnerFilter; // "InnerFilter"

// The value of the row AName of a host's parameter list, asked by name ("Values"), so any list
// class that answers it will do; empty when the row or the list is missing.
QString KvPluginParameter(QObject* AParameters, const QString& AName);
// The class name of a host object, and that of its class's parent class ("" for nullptr).
QString KvPluginClassName(const QObject* AObject);
QString KvPluginParentClassName(const QObject* AObject);
// True when the window sits inside another control (not a top-level or an MDI window).
bool KvPluginHasParentControl(const QObject* AWindow);
// True when a class name stands for a form: "TForm" or the toolkit's window classes.
bool KvPluginIsFormClassName(const QString& AClassName);

// Runs ABody; an exception that leaves it becomes ACaption and its message in AErrors (the
// message alone when ACaption is empty). Returns true when ABody ended normally.
bool KvPluginGuard(TStringList* AErrors, const QString& ACaption, const std::function<void()>& ABody);
// ACaption and AText as two lines of AErrors.
void KvPluginReport(TStringList* AErrors, const QString& ACaption, const QString& AText);
