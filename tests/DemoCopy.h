#pragma once
// A fresh copy of the bundled demo for a test: built by demo/build-demo.sh under the test's own
// folders, with the workstation, the user folder and the BDE aliases pointed at it.
#include "framework/testsupport/TestFolders.h"

#include <QProcess>
#include <QString>

// Builds the copy as AFolders' "ulvo-demo" from the sources in ASourceDir; the copy's folder, or an
// empty string with the script's error output in AError.
inline QString KvBuildDemoCopy(TTestFolders& AFolders, const QString& ASourceDir, QString* AError = nullptr)
{
    const QString demo = AFolders.Root() + QStringLiteral("ulvo-demo");
    QProcess build;
    build.start(QStringLiteral("bash"), {ASourceDir + QStringLiteral("/demo/build-demo.sh"), demo});
    if (!build.waitForFinished(60000) || build.exitCode() != 0) {
        if (AError)
            *AError = QString::fromLocal8Bit(build.readAllStandardError());
        return QString();
    }
    AFolders.SetEnv("KV_COMMON_APPDATA", demo + QStringLiteral("/workstation"));
    AFolders.SetEnv("KV_USER_APPDATA", demo + QStringLiteral("/workstation"));
    AFolders.SetEnv("KV_BDE_CONFIG", demo + QStringLiteral("/bde.ini"));
    return demo;
}
