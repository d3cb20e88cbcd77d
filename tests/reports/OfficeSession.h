#pragma once
// The real office engine for the integration tests: one LibreOffice session per test program, in
// a profile under the test's temporary folder; at the end the session is ended and no soffice
// process of this program may be left.
#include "reports/office/KvOffice.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TOfficeSession {
public:
    // AOwnProfile: the profile goes into the session's own folder (else into the user's folder
    // as the test has set it).
    explicit TOfficeSession(bool AOwnProfile = true)
    {
        if (AOwnProfile)
            qputenv("KV_USER_APPDATA", QFile::encodeName(Folder.path()) + "/appdata/");
        KvOffice::ResetEngines();
        KvOffice::Engine(); // the profile's folder is fixed now; the session starts on first use
    }
    // Starts the session now: empty when LibreOffice answers, else why not. A starting LibreOffice
    // is waited for as long as the test's limit allows (KV_OFFICE_START_SECONDS of the tests'
    // environment); a test that cannot have it fails with this reason instead of being ended by
    // an exception its function does not catch.
    static QString Start()
    {
        try {
            KvOffice::Engine()->NewText()->Close();
            return QString();
        } catch (const std::exception& e) {
            return QStringLiteral("LibreOffice did not start: ") + QString::fromUtf8(e.what());
        }
    }
    // The processes whose command line names a pipe of this program ("name=ulvo-<pid>-...").
    static QStringList OwnOffices()
    {
        QProcess ps;
        ps.start(QStringLiteral("ps"), {QStringLiteral("-eo"), QStringLiteral("pid,args")});
        ps.waitForFinished(10000);
        const QString tag = QStringLiteral("pipe,name=ulvo-%1-").arg(QCoreApplication::applicationPid());
        QStringList own;
        for (const QString& line : QString::fromLocal8Bit(ps.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("soffice")) && line.contains(tag))
                own << line.trimmed();
        return own;
    }
    // Ends the sessions and checks that nothing is left running.
    static void EndAndCheck()
    {
        KvOffice::Shutdown();
        QStringList left;
        for (int i = 0; i < 50; ++i) {
            left = OwnOffices();
            if (left.isEmpty())
                break;
            QTest::qWait(100);
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    QTemporaryDir Folder;
};

// Starts the office session in a test function, or fails the function with the reason.
#define KV_VERIFY_OFFICE_STARTED()                                                                                     \
    do {                                                                                                               \
        const QString why_ = TOfficeSession::Start();                                                                  \
        QVERIFY2(why_.isEmpty(), qPrintable(why_));                                                                    \
    } while (false)

