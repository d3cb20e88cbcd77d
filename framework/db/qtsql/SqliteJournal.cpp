#include "framework/db/qtsql/SqliteJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace SqliteJournal {

namespace {

TFileSystemProbe& Probe()
{
    static TFileSystemProbe probe;
    return probe;
}

} // namespace

bool IsLocalFileSystem(qint64 type)
{
    // Disk and memory file systems of the Linux kernel (linux/magic.h and the file systems' own).
    switch (quint32(type)) {
    case 0xEF53u:     // ext2, ext3, ext4
    case 0x58465342u: // xfs
    case 0x9123683Eu: // btrfs
    case 0xF2F52010u: // f2fs
    case 0x2FC12FC1u: // zfs
    case 0xCA451A4Eu: // bcachefs
    case 0x3153464Au: // jfs
    case 0x52654973u: // reiserfs
    case 0x3434u:     // nilfs2
    case 0x01021994u: // tmpfs
    case 0x858458F6u: // ramfs
    case 0x794C7630u: // overlayfs over local layers (containers)
    case 0x4D44u:     // vfat
    case 0x2011BAB0u: // exfat
    case 0x7366746Eu: // ntfs3
    case 0x5346544Eu: // ntfs
    case 0xF15Fu:     // ecryptfs over a local disk
        return true;
    default:
        return false; // nfs, cifs/smb, ceph, 9p, afs, gfs2, ocfs2, fuse, and what is not known
    }
}

qint64 FileSystemType(const QString& folder)
{
    if (Probe())
        return Probe()(folder);
    struct statfs fs {};
    if (statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return 0;
    return qint64(fs.f_type);
}

void SetFileSystemProbe(TFileSystemProbe probe)
{
    Probe() = std::move(probe);
}

bool MayUseWriteAheadLog(const QString& file)
{
    const QFileInfo info(file);
    const QString path = info.canonicalFilePath(); // SQLite keeps its journals beside the link's target
    if (path.isEmpty() || !info.isFile() || info.size() == 0 || !info.isWritable())
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isWritable() || QFileInfo::exists(path + QStringLiteral("-journal")))
        return false;
    return IsLocalFileSystem(FileSystemType(folder));
}

} // namespace SqliteJournal
