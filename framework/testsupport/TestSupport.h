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
