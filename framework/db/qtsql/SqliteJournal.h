#pragma once
// Which journal an SQLite database file takes. The write-ahead log lets a writer commit while
// others read, but its index lives in memory shared by the processes of one machine: SQLite
// forbids it on a network share. So a file takes the log only where it lies on this machine's
// own storage, and only while nothing shows another program using it in rollback mode: a
// rollback journal beside the file (a workstation on Windows keeps one there) leaves the file
// as it is, and so does a file not yet made (its encoding and page size still to be chosen).
#include <QString>
#include <functional>

namespace SqliteJournal {

// Whether a file system, by its statfs type, lies on this machine's own storage. Network and
// cluster file systems, FUSE (sshfs and the desktop's shares among them) and any type not known
// are not.
bool IsLocalFileSystem(qint64 type);

// The statfs type of the file system a folder lies on; 0 when it cannot be had.
qint64 FileSystemType(const QString& folder);

// Where FileSystemType asks; tests put a network share in its place. An empty probe restores
// statfs.
using TFileSystemProbe = std::function<qint64(const QString& folder)>;
void SetFileSystemProbe(TFileSystemProbe probe);

// Whether an existing database file may be switched to the write-ahead log.
bool MayUseWriteAheadLog(const QString& file);

} // namespace SqliteJournal
