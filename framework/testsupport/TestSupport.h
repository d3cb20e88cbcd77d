#pragma once
// Shared helpers of the tests.
#include "framework/core/Exception.h"

#include <QTest>

// Message, context lines and, for database errors, the statement and the server's text.
QString KvDescribeException(const std::exception& e);

// Checks that stmt throws type and that the message contains text; prints message and
// context lines when it does not.
#define KV_EXPECT_THROW(stmt, type, text)                                                        \
    do {                                                                                         \
        bool kvThrown = false;                                                                   \
        try {                                                                                    \
            stmt;                                                                                \
        } catch (const type& kvE) {                                                              \
            kvThrown = true;                                                                     \
            if (!kvE.Message().contains(text))                                                   \
                QFAIL(qPrintable(QStringLiteral("Unexpected message: %1").arg(KvDescribeException(kvE)))); \
        } catch (const std::exception& kvE) {                                                    \
            QFAIL(qPrintable(QStringLiteral("Unexpected exception: %1").arg(KvDescribeException(kvE)))); \
        }                                                                                        \
        if (!kvThrown)                                                                           \
            QFAIL("No exception thrown by " #stmt);                                              \
    } while (false)

// A window's child named AName, of type T, as a test reaches the widgets a window keeps to itself
// (a user finds them by their captions); the run stops naming it when there is none.
template <class T>
T* KvChild(const QObject* AForm, const char* AName)
{
    T* child = AForm->findChild<T*>(QLatin1String(AName));
    if (!child)
        qFatal("%s has no %s named %s", qPrintable(AForm->objectName()), T::staticMetaObject.className(), AName);
    return child;
}
