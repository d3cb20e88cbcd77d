// A button library built for an older contract: the host must neither list nor call it.
#include <QObject>
#include <QVariant>

extern "C" Q_DECL_EXPORT int KvPluginInterface()
{
    return 0;
}

extern "C" Q_DECL_EXPORT void ProceduresInfo(QObject*)
{
}

extern "C" Q_DECL_EXPORT void Collect(QObject* AWindow, QObject*, QObject*, QObject*)
{
    AWindow->setProperty("ProcResult", QStringLiteral("old library called"));
}
