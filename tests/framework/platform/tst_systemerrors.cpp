// The causes of failed system calls reach users in Russian: by error number, by the English text
// the C library or Qt gives, and a text of no known cause stays as it is rather than being lost.
#include "framework/platform/SystemErrors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

class TestSystemErrors : public QObject {
    Q_OBJECT
private slots:
    void causes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        QTest::newRow("permission") << EACCES << "нет доступа";
        QTest::newRow("missing") << ENOENT << "нет такого файла или папки";
        QTest::newRow("disk full") << ENOSPC << "Недостаточно места на диске";
        QTest::newRow("quota") << EDQUOT << "Недостаточно места на диске";
        QTest::newRow("read-only disk") << EROFS << "диск доступен только для чтения";
    }
    void causes()
    {
        QFETCH(int, code);
        QFETCH(QString, words);
        QCOMPARE(KvSystemErrorText(code), words);
        QCOMPARE(KvSystemErrorText(QString::fromLocal8Bit(std::strerror(code))), words);
    }

    void unknownCauses()
    {
        QCOMPARE(KvSystemErrorText(99999), QStringLiteral("системная ошибка 99999"));
        QCOMPARE(KvSystemErrorText(QStringLiteral("Неверная подпись")), QStringLiteral("Неверная подпись"));
    }

    // What QFile says of a file in a missing folder, as messages show it.
    void fileErrors()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("no/such/folder/x.txt")));
        QVERIFY(!file.open(QIODevice::WriteOnly));
        QCOMPARE(KvSystemErrorText(file.errorString()), QStringLiteral("нет такого файла или папки"));
    }
};

QTEST_MAIN(TestSystemErrors)
#include "tst_systemerrors.moc"
