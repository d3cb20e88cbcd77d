#pragma once
// A fresh copy of the bundled demo for a test: built by demo/build-demo.sh under the test's own
// folders, with the workstation, the user folder and the BDE aliases pointed at it; the demo's
// orders may live on a Firebird test database in place of SQLite.
#include "framework/testsupport/TestFolders.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Runs demo/build-demo.sh of ASourceDir to make the demo in ATarget; with AFirebirdDatabase
// ("host/port:path", filled from KvDemoSqlStatements) the copy's orders are read from there.
// False with the script's error output in AError.
inline bool KvRunDemoBuild(const QString& ATarget, const QString& ASourceDir, QString* AError = nullptr,
                           const QString& AFirebirdDatabase = QString())
{
    QProcess build;
    if (!AFirebirdDatabase.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_DEMO_FIREBIRD"), AFirebirdDatabase);
        build.setProcessEnvironment(env);
    }
    build.start(QStringLiteral("bash"), {ASourceDir + QStringLiteral("/demo/build-demo.sh"), ATarget});
    if (!build.waitForFinished(60000) || build.exitCode() != 0) {
        if (AError)
            *AError = QStringLiteral("demo/build-demo.sh: ") + QString::fromLocal8Bit(build.readAllStandardError());
        return false;
    }
    return true;
}

// Builds the copy as AFolders' AName (KvRunDemoBuild) and points the workstation, the user folder
// and the BDE aliases at it; the copy's folder, or an empty string with the error in AError.
inline QString KvBuildDemoCopy(TTestFolders& AFolders, const QString& ASourceDir, QString* AError = nullptr,
                               const QString& AFirebirdDatabase = QString(),
                               const QString& AName = QStringLiteral("ulvo-demo"))
{
    const QString demo = AFolders.Root() + AName;
    if (!KvRunDemoBuild(demo, ASourceDir, AError, AFirebirdDatabase))
        return QString();
    AFolders.SetEnv("KV_COMMON_APPDATA", demo + QStringLiteral("/workstation"));
    AFolders.SetEnv("KV_USER_APPDATA", demo + QStringLiteral("/workstation"));
    AFolders.SetEnv("KV_BDE_CONFIG", demo + QStringLiteral("/bde.ini"));
    return demo;
}

// A fresh set of test folders in AFolders with the demo built in them (KvBuildDemoCopy): the
// copy's folder, or an empty string with the error in AError.
inline QString KvFreshDemoCopy(std::unique_ptr<TTestFolders>& AFolders, const QString& ASourceDir, QString* AError = nullptr,
                               const QString& AFirebirdDatabase = QString())
{
    AFolders = std::make_unique<TTestFolders>();
    return KvBuildDemoCopy(*AFolders, ASourceDir, AError, AFirebirdDatabase);
}

// The statements of the demo's SQL script demo/sql/orders.sql (comments dropped, split at the ";"
// ending a line); empty when the file cannot be read.
inline QStringList KvDemoSqlStatements(const QString& ASourceDir)
{
    QFile f(ASourceDir + QStringLiteral("/demo/sql/orders.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    QString current;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("--")) || line.isEmpty())
            continue;
        current += line + QLatin1Char(' ');
        if (line.endsWith(QLatin1Char(';'))) {
            current.chop(2);
            result << current;
            current.clear();
        }
    }
    return result;
}
