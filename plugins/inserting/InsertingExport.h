#pragma once
// ExportData of the copy library: runs the configured source query on one BDE alias (names in
// square brackets filled in, as bound values, from the window's filter lines and current record),
// runs the configured statements on the target alias and inserts every row of the query into
// the target table, by the configured relation of fields or by equal names. Statements and rows
// go in one transaction of the target: a failed or stopped copy leaves the target as it was.
// Failures become a caption line and the message in the error list.
#include <QString>
#include <QStringList>

class QObject;
class TDataSet;
class TDatabase;
class TQuery;
class TStringList;
class QWidget;

class TInsertingExport {
public:
    TInsertingExport(QObject* AOwnerWindow, TDataSet* ADataSet, QObject* AParameters, TStringList* AErrors);
    ~TInsertingExport();
    TInsertingExport(const TInsertingExport&) = delete;
    TInsertingExport& operator=(const TInsertingExport&) = delete;

    void Run();

    // The settings list gets "key=value" lines; the two lists of lines joined into one line.
    bool ReadExportSettings(const QString& AFileName, const QString& ASection, TStringList* ASettings);
    // The database of an alias (one per alias for the whole run).
    bool OpenDatabase(const QString& AAlias, const QString& ALogin, const QString& APassword, TDatabase*& ADatabase);
    bool OpenSourceQuery(TQuery* AQuery, const QString& AAlias, const QString& AText);
    bool ExportRows(TQuery* AQuery, const QString& ASourceAlias, const QStringList& ARelation,
                    const QString& AStatements, const QString& ATableName, const QString& ATargetAlias);

    // The statements text cut at ";": the pieces up to the first empty one.
    static QStringList SplitStatements(const QString& AText);

private:
    QObject* FOwnerWindow;
    TDataSet* FDataSet;
    QObject* FParameters;
    TStringList* FErrors;
    QStringList FFilter;
    QObject* FHolder; // owns the databases, queries and table of the run
};
