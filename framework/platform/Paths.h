#pragma once
// Paths: configuration files carry Windows-style paths, memory holds Linux paths, stored text
// keeps its form.
#include <QString>
#include <QStringList>

// The folders "%APP_PATH%" and "%REMOTE_PATH%" stand for (with a trailing separator). The program
// folder defaults to SpecialFolder(sfProgramDir); the configuration folder is set by the program.
QString KvAppPath();
QString KvRemotePath();
void SetKvRemotePath(const QString& folder);

// Every file-system call on a path from a file, setting or person goes through this: expands
// "%APP_PATH%"/"%REMOTE_PATH%", turns "\" into "/", maps drives and UNC prefixes by KV_PATH_MAP
// ("C:\=/srv/c/;\\fs\docs\=/mnt/docs/"; longest first; an unmapped one raises EKvException "Путь
// '%1' недоступен на этой рабочей станции"), drops doubled separators and matches every component
// that does not exist without case (several matches: the first in sorted order, with a warning;
// a new name stays as given).
QString KvResolvePath(const QString& path);

// The "\" form to store: mapped prefixes back to their drive or share, "/" as "\", folders with a
// trailing "\".
QString ToStoredPath(const QString& path);

// Delphi path helpers; they accept "\" and "/" alike and keep the path's own separators.
bool IsPathDelimiter(QChar c);
QString ExtractFilePath(const QString& path);  // with the trailing separator
QString ExtractFileDir(const QString& path);   // without it
QString ExtractFileName(const QString& path);
QString ExtractFileExt(const QString& path);   // ".txt", empty when none
QString ChangeFileExt(const QString& path, const QString& ext);
QString ExtractFileNameWithoutExt(const QString& path);
QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);
QString ExtractFileDrive(const QString& path); // "C:" or "\\server\share"
bool IsAbsolutePath(const QString& path);      // "/x", "C:\x", "\\server\x"

// File-system shortcuts over KvResolvePath.
bool FileExists(const QString& path);
bool DirectoryExists(const QString& path);
bool ForceDirectories(const QString& path);
bool DeleteFile(const QString& path);
bool RenameFile(const QString& from, const QString& to);

// A name from data or a person reduced to one safe file name component: no separators, no "..",
// no control characters; empty input gives "_".
QString KvSafeFileName(const QString& name);
// True when path lies inside folder (after resolving "." and ".."; no symbolic link check).
bool KvPathIsInside(const QString& path, const QString& folder);
