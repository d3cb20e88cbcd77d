// A window library for the tests: its procedure MakeWindow makes a label naming the window file.
#include <QLabel>
#include <QString>

extern "C" Q_DECL_EXPORT QWidget* MakeWindow(QObject*, const QString& AIniFile)
{
    auto* label = new QLabel(QStringLiteral("Окно библиотеки: ") + AIniFile);
    label->setObjectName(QStringLiteral("PluginLabel"));
    return label;
}

extern "C" Q_DECL_EXPORT bool Config(QObject*, const QString&, const QString&)
{
    return false;
}
