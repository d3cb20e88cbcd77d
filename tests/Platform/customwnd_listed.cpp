// A window library for the tests built on the plug-in contract: its catalogue (WindowInfo) lists
// its window procedure, which makes a label naming the window file.
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/ValueListEditor.h"

#include <QLabel>
#include <QString>

KV_PLUGIN_EXPORT int KvPluginInterface()
{
    return KV_PLUGIN_INTERFACE;
}

KV_PLUGIN_EXPORT void WindowInfo(TValueListEditor* AList)
{
    AList->InsertRow(QStringLiteral("ListedWindow"), QStringLiteral("Окно из каталога"), true);
}

extern "C" Q_DECL_EXPORT QWidget* ListedWindow(QObject*, const QString& AIniFile)
{
    auto* label = new QLabel(QStringLiteral("Окно из каталога: ") + AIniFile);
    label->setObjectName(QStringLiteral("PluginLabel"));
    return label;
}
