#pragma once
// A fresh copy of the showcase configuration for a test: built by demo/showcase/build-showcase.sh
// under the test's own folders, with the workstation, the user folder and the BDE aliases pointed
// at it (as the demo's copy is, tests/DemoCopy.h).
#include "framework/testsupport/TestFolders.h"

#include <QProcess>
#include <QString>

// The copy's folder, or an empty string with the script's error output in AError.
inline QString KvBuildShowcaseCopy(TTestFolders& AFolders, const QString& ASourceDir, QString* AError = nullptr,
                                   const QString& AName = QStringLiteral("ulvo-showcase"))
{
    const QString target = AFolders.Root() + AName;
    QProcess build;
    build.start(QStringLiteral("bash"), {ASourceDir + QStringLiteral("/demo/showcase/build-showcase.sh"), target});
    if (!build.waitForFinished(60000) || build.exitCode() != 0) {
        if (AError)
            *AError = QStringLiteral("demo/showcase/build-showcase.sh: ") + QString::fromLocal8Bit(build.readAllStandardError());
        return QString();
    }
    AFolders.SetEnv("KV_COMMON_APPDATA", target + QStringLiteral("/workstation"));
    AFolders.SetEnv("KV_USER_APPDATA", target + QStringLiteral("/workstation"));
    AFolders.SetEnv("KV_BDE_CONFIG", target + QStringLiteral("/bde.ini"));
    return target;
}
