#include "plugins/contract/KvPluginContract.h"

#include "framework/core/Exception.h"
#include "framework/text/StringList.h"

#include <QMdiSubWindow>
#include <QMetaObject>
#include <QWidget>

#include <exception>

const char* const KvParamFileName = "FileName";
const char* const KvParamSectionName = "SecsionName";
const char* const KvParamInnerFilter = "InnerFilter";

QString KvPluginParameter(QObject* AParameters, const QString& AName)
{
    if (!AParameters || AParameters->metaObject()->indexOfMethod("Values(QString)") < 0)
        return QString();
    QString value;
    if (!QMetaObject::invokeMethod(AParameters, "Values", Qt::DirectConnection, Q_RETURN_ARG(QString, value),
                                   Q_ARG(QString, AName)))
        return QString();
    return value;
}

QString KvPluginClassName(const QObject* AObject)
{
    return AObject ? QString::fromLatin1(AObject->metaObject()->className()) : QString();
}

QString KvPluginParentClassName(const QObject* AObject)
{
    if (!AObject || !AObject->metaObject()->superClass())
        return QString();
    return QString::fromLatin1(AObject->metaObject()->superClass()->className());
}

bool KvPluginHasParentControl(const QObject* AWindow)
{
    const auto* w = qobject_cast<const QWidget*>(AWindow);
    if (!w || w->isWindow())
        return false;
    QWidget* parent = w->parentWidget();
    return parent && !qobject_cast<QMdiSubWindow*>(parent);
}

bool KvPluginIsFormClassName(const QString& AClassName)
{
    static const QStringList forms{QStringLiteral("TForm"), QStringLiteral("QWidget"), QStringLiteral("QDialog"),
                                   QStringLiteral("QMainWindow")};
    return forms.contains(AClassName);
}

void KvPluginReport(TStringList* AErrors, const QString& ACaption, const QString& AText)
{
    if (!AErrors)
        return;
    AErrors->Add(ACaption);
    AErrors->Add(AText);
}

bool KvPluginGuard(TStringList* AErrors, const QString& ACaption, const std::function<void()>& ABody)
{
    QString message;
    try {
        ABody();
        return true;
    } catch (const Exception& e) {
        message = MaskSecrets(e.Message());
    } catch (const std::exception& e) {
        message = MaskSecrets(QString::fromUtf8(e.what()));
    } catch (...) {
        message = QStringLiteral("Неизвестная ошибка");
    }
    if (AErrors) {
        if (!ACaption.isEmpty())
            AErrors->Add(ACaption);
        AErrors->Add(message);
    }
    return false;
}

bool KvPluginLibraryFits(void* AInterfaceExport)
{
    return AInterfaceExport && reinterpret_cast<TPluginInterfaceFunc>(AInterfaceExport)() == KV_PLUGIN_INTERFACE;
}
