#pragma once
// The MS Access files of a configuration folder and their one-time conversion to SQLite, for the
// configuration program's "Перенос из MS Access" and the command line (ulvo-access).
// The files: "roles.mdb" and "shadow\log.mdb" of the folder, the data databases that the ADO
// connections of its "aliases.ini" name (Jet and ACE providers), and every other ".mdb",
// ".mde", ".accdb" or ".accde" file inside the folder; only those still in MS Access form count.
// Each file is converted in place (TAccessConverter::ConvertInPlace): the original stays beside
// it as "<name>.access".
#include "framework/db/access/AccessConverter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TKvAccessFile {
    QString File;   // a path of this workstation
    QString Format; // "Jet 3", "Jet 4", "ACE 12", ...
};

struct TKvAccessOutcome {
    QString File;
    bool Converted = false;
    QString KeptAs;
    QStringList Tables;
    qint64 Rows = 0;
    QString Error; // the message when the file could not be converted (it stays as it was)
};

// The MS Access files of the configuration folder AFolder, each once, in a fixed order.
QList<TKvAccessFile> KvFindAccessFiles(const QString& AFolder);

// Called with the file being converted (its index in the list) and the converter's progress;
// false stops: the file being converted stays as it was and the later ones are not touched.
using TKvAccessProgress =
    std::function<bool(int AFileIndex, int AFileCount, const TAccessConverter::TProgress& AProgress)>;

// Converts the files one after another; a file that fails is reported in its outcome and the
// others go on. AStopped (when given) tells whether the progress callback stopped the run.
QList<TKvAccessOutcome> KvConvertAccessFiles(const QList<TKvAccessFile>& AFiles, const TKvAccessProgress& AProgress = {},
                                             bool* AStopped = nullptr);

// ulvo-access: the command-line form.
//   ulvo-access FOLDER           converts the MS Access files of a configuration folder
//   ulvo-access --list FOLDER    only lists them
//   ulvo-access FILE...          converts the given files
// Answers 0 when everything asked for was converted (or there was nothing to do), 1 when a file
// could not be converted, 2 on a usage error; AOutput gets one line per file.
int KvAccessTool(const QStringList& AArgs, QString& AOutput);
