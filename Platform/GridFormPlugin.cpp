#include "Platform/GridFormPlugin.h"

#include "foundation/controls/ErrorWindow.h"
#include "framework/core/Exception.h"
#include "framework/platform/Library.h"
#include "framework/text/StringList.h"
#include "plugins/contract/ValueListEditor.h"

#include <QWidget>

#include <memory>

bool KvRunButtonProcedure(QObject* AWindow, QObject* ADataSet, const QString& ALibrary, const QString& AProcedure,
                          const QStringList& AParameters, bool* ACalled)
{
    if (ACalled)
        *ACalled = false;
    const QString path = TLibrary::LibraryFolder() + ALibrary + QStringLiteral(".dll");
    TPluginProcedure procedure = nullptr;
    try {
        // Only the program's own library folder: a name with a path in it is refused.
        const TLibrary library = TLibrary::Load(ALibrary + QStringLiteral(".dll"));
        if (!KvPluginLibraryFits(library.TryFunction(QStringLiteral("KvPluginInterface")))) {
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
        // The last two sentences stand joined, without a blank, as the program has always shown them.
        ShowError(QStringLiteral("Процедура не найдена."),
                  where + QLatin1Char('\r') + QStringLiteral("Возможно, dll повреждена") +
                                                                   QStringLiteral("или запрашиваемая процедура отсутствует."));
        return false;
    }
    // The parameter rows, owned by the window while the procedure runs.
    auto parameters = std::make_unique<TValueListEditor>(qobject_cast<QWidget*>(AWindow));
    parameters->setObjectName(QStringLiteral("KvButtonParameters"));
    parameters->hide();
    for (const QString& line : AParameters) {
        const int eq = line.indexOf(QLatin1Char('='));
        parameters->InsertRow(eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1), true);
    }
    TStringList errors;
    if (ACalled)
        *ACalled = true;
    try {
        procedure(AWindow, ADataSet, parameters.get(), &errors);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка при запуске процедуры."),
                  where + QLatin1Char('\r') + ExceptionMessage(e));
        return false;
    }
    if (errors.Count() > 0) {
        const QStringList lines = errors.ToStringList();
        ShowError(lines.first(), lines.mid(1).join(QLatin1Char('\r')));
        return false;
    }
    return true;
}
