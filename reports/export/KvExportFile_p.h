#pragma once
// Shared pieces of the export writers: the temporary file beside the target that is renamed over it
// at the end, a buffered UTF-8 or code page 1251 text stream, the writers' error texts and the
// value conversions.
#include "reports/export/KvExporter.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>

#include <memory>

class QIODevice;
class QFileDevice;

// A temporary file in the target's folder ("<folder>/.<name>.kvtmp-<pid>-XXXXXX<suffix>"), created
// at once (an error names the file; a read-only target is refused), removed by the destructor
// unless Commit() put it in place with the old file's rights. Those that killed exports left
// beside the target are removed first.
class TKvExportTarget {
public:
    explicit TKvExportTarget(const QString& AFileName, const QString& ASuffix = QStringLiteral(".part"));
    ~TKvExportTarget();
    TKvExportTarget(const TKvExportTarget&) = delete;
    TKvExportTarget& operator=(const TKvExportTarget&) = delete;

    const QString& FileName() const { return FFileName; }
    const QString& TempName() const { return FTempName; }
    // Renames the temporary file over the target; raises when that fails.
    void Commit();
    // Removes the temporary file.
    void Discard();

private:
    QString FFileName;
    QString FTempName;
    bool FDone = false;
};

// A buffered text file on a target's temporary file.
class TKvTextStream {
public:
    enum TEncoding { teUtf8, teCp1251 };
    TKvTextStream(const QString& APath, TEncoding AEncoding = teUtf8);
    ~TKvTextStream();
    void Write(const QString& AText);
    void Write(const QByteArray& ABytes);
    // UTF-8 written in place (UTF-8 streams only): Room gives space for at most ASize more bytes
    // at the end, Written(end) keeps what was put there up to end.
    char* Room(qsizetype ASize);
    void Written(const char* AEnd);
    void Close(); // flushes; raises on a write error
    QIODevice* Device();

private:
    void Flush();
    QFile FFile;
    TEncoding FEncoding;
    QStringEncoder FUtf8;
    QByteArray FBuffer;
};

// "Не удалось записать файл '%1': %2" and its kin.
[[noreturn]] void KvExportFail(const QString& AText);
QString KvExportWriteError(const QString& AFileName, const QString& AReason);
// The template of an export's own scratch folder in the temporary folder,
// "<temporary folder>/<APrefix>XXXXXX" (for QTemporaryDir); a temporary folder that KV_TEMP names
// and that is not there yet is made. The error of a scratch folder that could not be made names
// the temporary folder, not the file the user chose.
QString KvExportScratchTemplate(const QString& APrefix);
QString KvExportScratchError(const QString& AReason);
// Why a write to the file failed, errno taken right after it: "Недостаточно места на диске" for
// a full disk or quota, else the system's words.
QString KvWriteFailure(const QFileDevice& AFile, int AErrno);

bool KvIsNumberType(TFieldType AType);
bool KvIsIntegerType(TFieldType AType);
bool KvIsDateType(TFieldType AType); // date, time, date-time
// The value as a double (numbers, Booleans as 0/1, date-times as days since 1899-12-30).
double KvExportNumber(const TKvExportValue& AValue);
// Invariant forms: "1234.5", "2024-01-31", "2024-01-31T10:20:30", "10:20:30".
QString KvInvariantNumber(double AValue);
// The number of a cell in invariant form; a whole number with every digit (a double keeps 15).
QString KvExportNumberText(const TKvExportValue& AValue);
// A whole number of more than 15 digits, which a spreadsheet's number would cut: written as text.
bool KvIsLongWhole(const TKvExportValue& AValue);
QString KvIsoDate(double ADateTime, TFieldType AType);
// A base name of the file without folder and extension.
QString KvExportBaseName(const QString& AFileName);
// XML text escaping (also for attribute values): & < > " and control characters dropped.
QString KvXmlEscape(const QString& AText);
