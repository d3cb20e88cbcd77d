#pragma once
// Tests of the configuration program reach a window's widgets by their object names, as a user
// finds them by their captions: the windows keep their widgets to themselves.
#include <QObject>
#include <QtGlobal>

// The child of AForm named AName, of type T; the test run stops naming it when there is none.
template <class T>
T* KvChild(const QObject* AForm, const char* AName)
{
    T* child = AForm->findChild<T*>(QLatin1String(AName));
    if (!child)
        qFatal("%s has no %s named %s", qPrintable(AForm->objectName()), T::staticMetaObject.className(), AName);
    return child;
}
