#pragma once
// Whole text files through the code page 1251 codec or UTF-8, written atomically.
#include <QByteArray>
#include <QString>

enum TTextEncoding { teCp1251, teUtf8 };

// Reads the file; a UTF-8 byte order mark is skipped (and the rest read as UTF-8).
// Line ends are kept as they stand. Raises EKvException when the file cannot be read.
QString ReadTextFile(const QString& path, TTextEncoding encoding = teCp1251);

// Reads a text file from outside the configuration (one the user chose to load): UTF-8 when it
// has the mark or decodes as UTF-8 without an error, else code page 1251 (a Russian text in code
// page 1251 is almost never valid UTF-8). Raises EKvException when the file cannot be read.
QString ReadOutsideTextFile(const QString& path);

// Writes the text with CR LF line ends through a temporary file renamed over the old one;
// a failed write (or a character code page 1251 cannot hold) raises and leaves the old file intact.
void WriteTextFile(const QString& path, const QString& text, TTextEncoding encoding = teCp1251);

// Every line end (CR LF, LF or CR) as CR LF.
QString ToCrLf(const QString& text);

// Writes bytes atomically (temporary file in the same folder, then rename). Everything is flushed
// and checked before the rename: a full disk or any other write error raises and keeps the old file.
void WriteFileAtomic(const QString& path, const QByteArray& bytes);

// The same without raising: false with the reason in `error` (the old file is kept).
bool TryWriteFileAtomic(const QString& path, const QByteArray& bytes, QString& error);

class QSaveFile;
// Commits an open QSaveFile only when everything written reached the file: flushes first, and on an
// error cancels the write (the old file stays) and answers false with the reason in `error`.
bool CommitSaveFile(QSaveFile& file, QString& error);
