#pragma once
// A long test program run as several CTest tests (kv_test_part in cmake/KvHelpers.cmake), each a
// part of its functions on some of its global data rows, so that each part stays well inside its
// time limit on a busy machine. Run by hand, without the variables, the program runs whole.
//   KV_TEST_ROWS       the tags of the global data rows to run, separated by ","
//   KV_TEST_FUNCTIONS  a regular expression: only the test functions whose names match run
#include <QApplication>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

// Whether the global data row of this tag is one of the part's.
inline bool KvTestRowWanted(const char* ATag)
{
    const QString rows = qEnvironmentVariable("KV_TEST_ROWS");
    return rows.isEmpty() || rows.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(QLatin1String(ATag));
}

// The command line, with the names of the part's test functions added when none was given.
inline QStringList KvTestArguments(const QObject* ATest, int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString pattern = qEnvironmentVariable("KV_TEST_FUNCTIONS");
    if (pattern.isEmpty() || argc > 1)
        return args;
    const QRegularExpression wanted(pattern);
    static const QStringList kFixed{"initTestCase", "initTestCase_data", "cleanupTestCase", "init", "cleanup"};
    const QMetaObject* mo = ATest->metaObject();
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        const QString name = QString::fromLatin1(m.name());
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private || m.parameterCount() != 0
            || kFixed.contains(name) || name.endsWith(QLatin1String("_data")))
            continue;
        if (wanted.match(name).hasMatch())
            args << name;
    }
    return args;
}

// QTEST_MAIN for a program run in parts.
#define KV_TEST_MAIN_IN_PARTS(TestObject)                                                                             \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, KvTestArguments(&tc, argc, argv));                                                    \
    }
