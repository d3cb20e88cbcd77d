#pragma once
// An exclusive lock on a named file (fcntl open-file-description lock), holding the holder's
// description in the file, code page 1251. Advisory; unreliable on network file systems.
#include <QString>

class TFileLock {
public:
    TFileLock() = default;
    ~TFileLock() { Unlock(); }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // Takes the lock and writes content; false when another holder (another process, or another
    // TFileLock in this one) has it. EKvException when the file cannot be opened.
    bool TryLock(const QString& path, const QString& content);
    void Unlock();
    bool Locked() const { return FFd >= 0; }
    QString Path() const { return FPath; }

    // Who holds the lock: the file's content (empty when unreadable).
    static QString ReadHolder(const QString& path);
    // True when someone holds the lock on path.
    static bool IsLocked(const QString& path);

private:
    int FFd = -1;
    QString FPath;
};
