#include "Platform/GridFormPlugin.h"

#include "foundation/ErrorWindow.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/platform/Library.h"
#include "framework/text/StringList.h"
#include "plugins/contract/KvPluginContract.h"

QString TKvPluginParameters::Values(const QString& AKeyName) const
{
    for (const QString& row : Rows) {
        const int eq = row.indexOf(QLatin1Char('='));
        if (eq >= 0 && row.left(eq).compare(AKeyName, Qt::CaseInsensitive) == 0)
            return row.mid(eq + 1);
    }
    return QString();
}

bool KvRunButtonProcedure(QObject* AWindow, TDataSet* ADataSet, const QString& ALibrary, const QString& AProcedure,
                          const QStringList& AParameters)
{
    const QString path = TLibrary::LibraryFolder() + ALibrary + QStringLiteral(".dll");
    TPluginProcedure procedure = nullptr;
    try {
        // Only the program's own library folder: a name with a path in it is refused.
        const TLibrary library = TLibrary::Load(ALibrary + QStringLiteral(".dll"));
        auto version = reinterpret_cast<TPluginInterfaceFunc>(library.TryFunction(QStringLiteral("KvPluginInterface")));
        if (!version || version() != KV_PLUGIN_INTERFACE) {
            ShowError(QStringLiteral("dll не найдена."), QStringLiteral("Расположение: ") + path + QLatin1Char('\r') +
                                                            QStringLiteral("Библиотека собрана для другой версии программы."));
            return false;
        }
        procedure = reinterpret_cast<TPluginProcedure>(library.TryFunction(AProcedure));
    } catch (const std::exception&) {
        ShowError(QStringLiteral("dll не найдена."), QStringLiteral("Расположение: ") + path);
        return false;
    }
    const QString where = QStringLiteral("Имя процедуры: ") + AProcedure + QLatin1Char('\r') +
                          QStringLiteral("Имя модуля: ") + path;
    if (!procedure) {
        ShowError(QStringLiteral("Процедура не найдена."),
                  where + QLatin1Char('\r') + QStringLiteral("Возможно, dll повреждена или запрашиваемая процедура отсутствует."));
        return false;
    }
    TKvPluginParameters parameters;
    parameters.Rows = AParameters;
    TStringList errors;
    try {
        procedure(AWindow, ADataSet, &parameters, &errors);
    } catch (const std::exception& e) {
        const auto* ex = dynamic_cast<const Exception*>(&e);
        ShowError(QStringLiteral("Ошибка при запуске процедуры."),
                  where + QLatin1Char('\r') + (ex ? ex->Message() : QString::fromUtf8(e.what())));
        return false;
    }
    if (errors.Count() > 0) {
        const QStringList lines = errors.ToStringList();
        ShowError(lines.first(), lines.mid(1).join(QLatin1Char('\r')));
        return false;
    }
    return true;
}
