#pragma once
// Runs a writer over the records of a data set: from the first record to the last, one value per
// exported field, without moving what the user sees (controls disabled, position restored).
#include "reports/export/KvExporter.h"

#include <functional>

class TDataSet;

// The columns of the named fields of the data set (captions as given, or the fields' labels).
QVector<TKvExportColumn> KvExportColumns(TDataSet* ADataSet, const QStringList& AFieldNames,
                                         const QStringList& ACaptions = {});

// Writes every record. AAfterRecord (optional) gets the record number and the data set's record
// count after each record; it may throw to stop (EOperationInterrupted): the writer is then
// stopped, and so it is on any error, which propagates. Returns the number of records written.
qint64 KvExportDataSet(TDataSet* ADataSet, const QVector<TKvExportColumn>& AColumns, IKvExporter& AExporter,
                       const std::function<void(qint64 ARecNo, qint64 ACount)>& AAfterRecord = {});
