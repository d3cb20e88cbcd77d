#include "Platform/KvExternalProcedures.h"
#include "framework/core/Logging.h"

#include "Platform/GridFormPlugin.h"
#include "Platform/KvButtonConfigDescription.h"
#include "framework/platform/Library.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/ValueListEditor.h"

#include <QDir>

void KvAssistExternalProcedures(TKvButtonsConfigItems& ADestination)
{
    const QString folder = TLibrary::LibraryFolder();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.so"), QStringLiteral("*.dll")},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    TValueListEditor list; // one for the whole scan
    for (const QString& file : files) {
        QString module = file.left(file.lastIndexOf(QLatin1Char('.')));
        TProceduresInfoProc info = nullptr;
        QString belong;
        try {
            const TLibrary library = TLibrary::Load(file);
            if (!KvPluginLibraryFits(library.TryFunction(QStringLiteral("KvPluginInterface"))))
                continue;
            info = reinterpret_cast<TProceduresInfoProc>(library.TryFunction(QStringLiteral("ProceduresInfo")));
            belong = KvAnyoneClass;
            if (!info) {
                info = reinterpret_cast<TProceduresInfoProc>(library.TryFunction(QStringLiteral("WindowInfo")));
                belong = KvMenuConfigClass;
                // A window library is named in menu rows by the word after "customwnd_", which
                // the window opener puts back.
                static const QString prefix = QStringLiteral("customwnd_");
                const qsizetype at = module.indexOf(prefix, 0, Qt::CaseInsensitive);
                if (at == 0 || (at == 3 && module.startsWith(QLatin1String("lib"))))
                    module = module.mid(at + prefix.size());
            }
            if (!info)
                continue;
            list.ClearRows();
            info(&list);
        } catch (const std::exception& e) {
            qCWarning(lcKvRuntime, "Library %s skipped: %s", qPrintable(file), e.what());
            continue;
        }
        for (int i = 0; i < list.DataRowCount(); ++i) {
            const QString name = list.Keys(i);
            if (name.trimmed().isEmpty())
                continue;
            TKvButtonConfigItem* item = ADestination.Add(belong);
            item->SetNickName(module + QLatin1Char('.') + name);
            item->SetCaption(QStringLiteral("Внешняя процедура '") + module + QLatin1Char('.') + name +
                             QLatin1Char('\''));
            item->SetDescription(list.ValueAt(i));
            item->SetTag(ADestination.Count() - 1);
        }
    }
}
