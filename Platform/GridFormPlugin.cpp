#include "Platform/GridFormPlugin.h"

#include "foundation/ErrorWindow.h"
#include "framework/core/Exception.h"
#include "framework/platform/Library.h"
#include "framework/text/StringList.h"

bool KvRunButtonProcedure(QObject* AWindow, TDataSet* ADataSet, const QString& ALibrary, const QString& AProcedure,
                          const QStringList& AParameters)
{
    const QString path = TLibrary::LibraryFolder() + ALibrary + QStringLiteral(".dll");
    TPluginProcedure procedure = nullptr;
    try {
        // Only the program's own library folder: a name with a path in it is refused.
        const TLibrary library = TLibrary::Load(ALibrary + QStringLiteral(".dll"));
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
    TStringList parameters;
    parameters.AddStrings(AParameters);
    QStringList errors;
    try {
        procedure(AWindow, ADataSet, &parameters, &errors);
    } catch (const std::exception& e) {
        const auto* ex = dynamic_cast<const Exception*>(&e);
        ShowError(QStringLiteral("Ошибка при запуске процедуры."),
                  where + QLatin1Char('\r') + (ex ? ex->Message() : QString::fromUtf8(e.what())));
        return false;
    }
    if (!errors.isEmpty()) {
        ShowError(errors.first(), errors.mid(1).join(QLatin1Char('\r')));
        return false;
    }
    return true;
}
