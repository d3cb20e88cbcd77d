#pragma once
// The function library of the script language: strings, dates and arithmetic, and the hook through
// which the application supplies the host functions (data sources, dialogs, files, colours ...).
#include "script/KvScriptCalc.h"

#include <QString>

// Registers every function a configured script can call into PC, in the order of the library's
// table: the built-in functions, and each host function whose routine the application installed.
void SetFunctions(TKvScriptCalc* PC);

// Installs (or, with an empty routine, removes) the routine of a host function of the table, by its
// name as registered ("ShowMessage", "ExecSQL", ...). Gives false for a name the table does not hold.
bool SetScriptHostFunction(const QString& name, const PFunction& routine);

// One row of the library's table.
struct TKvScriptFuncInfo {
    QString Name;
    QString Group;
    QString Descr;
    bool Host = false; // supplied by the application
};
QList<TKvScriptFuncInfo> ScriptFunctionTable();

// The library's own number text: fixed point with 15 decimals and "." as the point, trailing zeros
// and a trailing point removed.
std::string ScriptFloatToStr(long double x);
