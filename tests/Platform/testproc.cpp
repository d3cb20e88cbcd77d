// A button library for the tests: its procedures report what they were given, report errors, or
// throw.
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/text/StringList.h"

#include <QObject>
#include <QStringList>

extern "C" Q_DECL_EXPORT void Collect(QObject* AWindow, TDataSet* ADataSet, TStringList* AParameters, QStringList*)
{
    AWindow->setProperty("ProcResult", AParameters->Values(QStringLiteral("SecsionName")) + QLatin1Char('|') +
                                           AParameters->Values(QStringLiteral("FileName")) + QLatin1Char('|') +
                                           QString::number(ADataSet ? ADataSet->RecordCount() : -1));
}

extern "C" Q_DECL_EXPORT void Fail(QObject*, TDataSet*, TStringList*, QStringList* AErrors)
{
    *AErrors << QStringLiteral("Не удалось выгрузить.") << QStringLiteral("Нет места на диске.");
}

extern "C" Q_DECL_EXPORT void Throw(QObject*, TDataSet*, TStringList*, QStringList*)
{
    throw EKvException(QStringLiteral("Сбой библиотеки"));
}
