#pragma once
// Files written beside the file they replace.
//
// A new version of a file is written to a scratch file in the same folder and renamed over the
// old one. The scratch file is named ".<name>.kvtmp-<pid>-XXXXXX<suffix>", so that one left by a
// process that was killed half-way can be told from the files of living ones and removed by the
// next run of the same operation. The new version takes the old file's rights: a file shared
// with a group stays shared.
#include <QString>

// A template for QTemporaryFile: "<folder>/.<name>.kvtmp-<this process>-XXXXXX<suffix>".
QString KvScratchTemplate(const QString& ATarget, const QString& ASuffix = QString());

// The target of a scratch file made from KvScratchTemplate; empty for any other name.
QString KvScratchTarget(const QString& AScratch);

// Removes the scratch files of ATarget that this user's processes left and that no living
// process holds (regular files owned by this user whose process has ended). Gives their number.
int KvRemoveStaleScratch(const QString& ATarget);

// Gives the file open as ANewFd, which is about to replace ATarget, ATarget's mode and group (the
// group where this process may set it; the owner is this user). When ATarget does not exist the
// new file gets the mode of a new file in its folder (KvNewFileMode).
void KvTakeRights(const QString& ATarget, int ANewFd);
void KvTakeRights(const QString& ATarget, const QString& ANewFile);

// The mode of a new file in AFolder: 0666 less the umask, and no right for the group or others
// that the folder does not give them (reading through it, and writing only where they may write
// the folder), so that a file in a private folder is private whatever the umask, and one in a
// folder shared with a group is shared with that group alone.
unsigned KvNewFileMode(const QString& AFolder);
// The same for a new folder in AParent (0777 less the umask, the rights of group and others
// capped by AParent's).
unsigned KvNewFolderMode(const QString& AParent);
// Gives AFile, just created by this process, the mode of a new file in its folder.
void KvFitNewFileRights(const QString& AFile);

// Renames ANewFile over ATarget in one step after giving it ATarget's rights; false with the
// system's reason when the rename fails.
bool KvReplaceFile(const QString& ANewFile, const QString& ATarget, QString* AReason = nullptr);

// True when ATarget exists and this user may not write it (an output the user made read-only).
bool KvIsReadOnlyFile(const QString& ATarget);
