#pragma once
// The causes of failed system calls in the users' words: the C library and Qt name them in
// English ("Permission denied"); messages shown to users name them in Russian.
#include <QString>

// The cause of the error number AErrno ("нет доступа", "нет такого файла или папки", ...); an
// unknown number gives "системная ошибка N". A full disk (or quota) is "Недостаточно места на
// диске", the one text every writer gives for it.
QString KvSystemErrorText(int AErrno);

// The cause of a failed write of AFile as a library named it (AReason, in English or Russian), in
// the users' words: when the disk that holds AFile has no room left for this user, the cause is
// "Недостаточно места на диске" whatever the library said ("Zip generic error ZIP_ERRNO", "database
// or disk is full", Qt's "Unknown error").
// A folder whose file system is mounted read-only is named as the cause ("папка … на диске,
// доступном только для чтения"), whatever the library said of the file.
QString KvWriteErrorCause(const QString& AFile, const QString& AReason);

// The folder of AFile (or the nearest one above it that exists) when its file system is mounted
// read-only; empty otherwise.
QString KvReadOnlyFolder(const QString& AFile);

// True when the file system that holds APath (or the nearest folder above it that exists) has
// no block left that this user may take.
bool KvDiskIsFull(const QString& APath);

// The cause a library reported in English (QFile::errorString(), strerror()), in Russian when it is
// one of the system's causes or a known text of Qt; any other text is kept as it is.
QString KvSystemErrorText(const QString& AText);
