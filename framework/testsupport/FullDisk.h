#pragma once
// A full disk for one piece of work: a child process in which a folder is a small file system of
// its own (tmpfs, mounted in private user and mount namespaces) that is filled to its last block
// before the work starts, so that every write there fails with ENOSPC as on a real full disk.
#include <QByteArray>
#include <QString>

#include <functional>

struct TFullDiskRun {
    bool Ran = false;   // false: the system allows no such mount (Why says why)
    QString Why;
    QString Result;     // what the work answered
    QByteArray Stderr;  // what the child wrote to standard error while the work ran
};

// Mounts the file system on AFolder (an empty folder) in a child process, runs APrepare there
// while room remains (the old files), fills the disk (all but about ALeaveFree bytes, so that a
// write fills it part-way through), then runs AWork and hands back its answer.
TFullDiskRun KvRunOnFullDisk(const QString& AFolder, const std::function<void()>& APrepare,
                             const std::function<QString()>& AWork, qint64 ALeaveFree = 0);
