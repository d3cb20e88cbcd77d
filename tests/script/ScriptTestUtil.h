#pragma once
// Helpers of the interpreter tests: run a text, show a value or the recorded error in one string.
#include "script/KvScriptCalc.h"
#include "script/KvScriptFunc.h"

#include "framework/text/Cp1251.h"

#include <QString>

inline QString scriptRepr(const TVar& v)
{
    if (v.Numeric)
        return QString::fromStdString(ScriptFloatToStr(v.Num));
    return QLatin1Char('\'') + v.Text() + QLatin1Char('\'');
}

inline QString scriptError(const TKvScriptCalc& c)
{
    return QStringLiteral("E%1: %2").arg(c.ErrCode).arg(c.ErrorMessage());
}

// Runs the text; gives the value of the variable, or the error of the run, or "<none>".
inline QString runAndRead(TKvScriptCalc& c, const QString& text, const QString& var)
{
    if (!c.Execute(text))
        return scriptError(c);
    TVar v;
    if (!c.VarByName(TCp1251::Encode(var).toStdString(), v))
        return QStringLiteral("<none>");
    return scriptRepr(v);
}
