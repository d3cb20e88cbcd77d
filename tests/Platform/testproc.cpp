// A button library for the tests, by the plug-in contract: its procedures report what they were
// given, report errors, or throw.
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/text/StringList.h"

#include <QMetaObject>
#include <QObject>

namespace {

QString Parameter(QObject* AParameters, const char* AName)
{
    QString value;
    QMetaObject::invokeMethod(AParameters, "Values", Qt::DirectConnection, Q_RETURN_ARG(QString, value),
                              Q_ARG(QString, QString::fromLatin1(AName)));
    return value;
}

} // namespace

extern "C" Q_DECL_EXPORT int KvPluginInterface()
{
    return 1;
}

extern "C" Q_DECL_EXPORT void Collect(QObject* AWindow, QObject* AObject, QObject* AParameters, TStringList*)
{
    auto* ds = qobject_cast<TDataSet*>(AObject);
    AWindow->setProperty("ProcResult", Parameter(AParameters, "SecsionName") + QLatin1Char('|') +
                                           Parameter(AParameters, "FileName") + QLatin1Char('|') +
                                           QString::number(ds ? ds->RecordCount() : -1));
}

extern "C" Q_DECL_EXPORT void Fail(QObject*, QObject*, QObject*, TStringList* AErrors)
{
    AErrors->Add(QStringLiteral("Не удалось выгрузить."));
    AErrors->Add(QStringLiteral("Нет места на диске."));
}

extern "C" Q_DECL_EXPORT void Throw(QObject*, QObject*, QObject*, TStringList*)
{
    throw EKvException(QStringLiteral("Сбой библиотеки"));
}
