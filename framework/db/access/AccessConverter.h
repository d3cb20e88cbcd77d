#pragma once
// MS Access databases (Jet 3, Jet 4, ACE) that a configuration brings are read once with libmdb
// (mdbtools) and written as SQLite databases with the same tables, columns and rows:
//   - Boolean 0/1, Byte and Integer as SMALLINT, Long Integer as INTEGER, an AutoNumber column as
//     INTEGER PRIMARY KEY AUTOINCREMENT that goes on from the number the Access table had issued;
//   - Currency as CURRENCY and Decimal as DECIMAL(p,s) (numbers), Single and Double as FLOAT and
//     DOUBLE, Date/Time as DATETIME text "yyyy-MM-dd hh:mm:ss[.zzz]";
//   - Text as VARCHAR(n), Memo as TEXT, OLE objects and binary columns as BLOB, replication ids
//     as their "{...}" text;
//   - the primary key, unique and plain indexes.
// Conversion writes a temporary file beside the target in one transaction and renames it into
// place only when it is complete: a failure or a stop leaves every existing file as it was. A
// file is converted only when it is whole by every check that can be made: each table's pages lie
// within the file, the catalogue reads all its rows, libmdb reports nothing, and every table gives
// as many rows as its description says and as were written.
#include <QString>
#include <QStringList>

#include <functional>

class TAccessConverter {
public:
    // The state of a running conversion, handed to the progress callback.
    struct TProgress {
        QString File;       // the MS Access file
        QString Table;      // the table being copied
        int TableIndex = 0; // from 0
        int TableCount = 0;
        qint64 Rows = 0;    // rows of this table copied so far
        qint64 TableRows = 0;
    };
    // Called between tables and every few hundred rows; false stops the conversion.
    using TProgressFn = std::function<bool(const TProgress&)>;

    // What a conversion did.
    struct TResult {
        bool Converted = false; // false: the file was no MS Access database and stays as it was
        QString KeptAs;         // where the original now lies (in-place conversion)
        QStringList Tables;
        qint64 Rows = 0;
        QList<qint64> TableRows; // the rows of each of Tables
    };

    // libmdb is not made for damaged files (a changed byte may loop it for ever, make it read past
    // its buffers or fill memory), so the file is read in a child process: the child is ended and
    // the file refused when it shows no progress for StallMs, holds more than MemoryBytes, writes
    // more than 16 times the file's size plus 256 MB, or crashes. The parent passes its progress on
    // and ends it when the progress callback says stop.
    struct TReadLimits {
        int StallMs = 60000;
        qint64 MemoryBytes = qint64(2) << 30;
    };
    static void SetReadLimits(const TReadLimits& ALimits);
    static TReadLimits ReadLimits();

    // True when the file begins like a Jet 3/4 or ACE database.
    static bool IsAccessFile(const QString& AFile);
    // "Jet 3", "Jet 4", "ACE 12" and so on; empty for anything else.
    static QString FormatName(const QString& AFile);

    // Writes the SQLite database ATarget (which must not exist) from the MS Access file ASource.
    // EDatabaseError: a damaged or truncated file, a row that cannot be written (naming the table
    // and the row), a stop; ATarget is then not created.
    static TResult ConvertFile(const QString& ASource, const QString& ATarget, const TProgressFn& AProgress = {});

    // Converts AFile in place when it is an MS Access database: the original is kept beside it
    // (KeptName) and never overwritten, the SQLite database takes its name. A file that is not
    // MS Access (already converted, or SQLite from the start) is left alone: Converted is false.
    // Several programs may open the same file at once: one converts, the others wait for it.
    static TResult ConvertInPlace(const QString& AFile, const TProgressFn& AProgress = {});

    // "roles.mdb" → "roles.mdb.access" (then ".access-2", ".access-3" when that name is taken by
    // another file).
    static QString KeptName(const QString& AFile);

    // What a connection does when it meets an MS Access file: converts it in place (the default),
    // or, in a program that only reads a configuration and must leave its folder as it is
    // (zuzoridiziza), opens a converted copy kept in the user's temporary folder.
    enum TOpenMode { omConvertInPlace, omPrivateCopy };
    static void SetOpenMode(TOpenMode AMode);
    static TOpenMode OpenMode();
    // The SQLite database to open for AFile, an MS Access file, in the current open mode.
    static QString PrepareForOpen(const QString& AFile);
    // The converted copy of AFile in the temporary folder, made once for each version of the file
    // (its path, size and time of change).
    static QString PrivateCopy(const QString& AFile);
};
