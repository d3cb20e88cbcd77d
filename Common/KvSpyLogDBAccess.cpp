#include "Common/KvSpyLogDBAccess.h"

#include "Common/KvSpyLog.h"
#include "Common/KvSpyLogDBParams.h"
#include "Common/KvSqlLines.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/db/Field.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/ado/AdoDataSets.h"
#include "framework/db/access/AccessConverter.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/platform/Paths.h"
#include "framework/platform/PrivateFolder.h"

#include <QFileInfo>

namespace {

const auto Lines = KvSqlJoinLines;

const QString HistoryColumns = KvSpyLogHistorySelect(QString(), QStringLiteral("[USER]"));
const QString DelOrProcWhere =
    Lines({"WHERE ", "  (HISTORY.RUNNAME ='Inner.Delete' OR HISTORY.RUNNAME ='Inner.RunStoredProc')"});

const QHash<QString, QString>& Statements()
{
    static const QHash<QString, QString> sql{
        {QStringLiteral("qryEmptyHistory"), Lines({"DELETE FROM HISTORY"})},
        {QStringLiteral("qryEmptyFieldValues"), Lines({"DELETE FROM FIELDVALUES"})},
        {QStringLiteral("qryEmptyMethodNames"), Lines({"DELETE FROM METHOD_NAMES"})},
        {QStringLiteral("qryDeleteHistory"),
         Lines({"DELETE FROM HISTORY", "WHERE ByDate BETWEEN :ADateBegin AND :ADateEnd"})},
        {QStringLiteral("qryAddHistory"),
         KvSpyLogHistoryInsert(QStringLiteral("HISTORY"), QStringLiteral("[USER]"), QStringLiteral("USER"))},
        {QStringLiteral("qryAddMethodName"),
         Lines({"INSERT INTO METHOD_NAMES (", "  NAME_ENG,", "  NAME_RUS)", "VALUES (", "  :NAME_ENG,", "  :NAME_RUS)"})},
        {QStringLiteral("qryAddFieldValues"),
         Lines({"INSERT INTO FIELDVALUES (", "  CODE_HISTORY,", "  FIELDNAME_FULL,", "  OLDVALUE,", "  NEWVALUE,",
                "  FIELDNAME,", "  FIELDCAPTION", ")", "VALUES (", "  :CODE_HISTORY,", "  :FIELDNAME_FULL,",
                "  :OLDVALUE,", "  :NEWVALUE,", "  :FIELDNAME,", "  :FIELDCAPTION", ")"})},
        {QStringLiteral("qryHistoryDataByCode"), Lines({"SELECT", "  DATA", "FROM", "  HISTORY", "WHERE CODE = :CODE"})},
        {QStringLiteral("qryEditingResultAll"), HistoryColumns + Lines({"", "FROM", "  EDITING_RESULT"})},
        {QStringLiteral("qryEditingResultByDate"),
         HistoryColumns
             + Lines({"", "FROM", "  EDITING_RESULT", "WHERE BYDATE >= :ADateBegin AND BYDATE <= :ADateEnd"})},
        {QStringLiteral("qryEditingCountAll"), Lines({"SELECT", "  COUNT(*) AS REC_COUNT", "FROM", "  EDITING_RESULT"})},
        {QStringLiteral("qryEditingCountByDate"),
         Lines({"SELECT", "  COUNT(*) AS REC_COUNT", "FROM", "  EDITING_RESULT",
                "WHERE BYDATE >= :ADateBegin AND BYDATE <= :ADateEnd"})},
        {QStringLiteral("qryDelOrProcResultAll"), HistoryColumns + Lines({"", "FROM", "  HISTORY", ""}) + DelOrProcWhere},
        {QStringLiteral("qryDelOrProcResultByDate"),
         HistoryColumns + Lines({"", "FROM", "  HISTORY", ""}) + DelOrProcWhere
             + Lines({"", "  AND (BYDATE >= :ADateBegin AND BYDATE <= :ADateEnd)"})},
        {QStringLiteral("qryDelOrProcCountAll"),
         Lines({"SELECT", "  COUNT(*) AS REC_COUNT", "FROM", "  HISTORY", ""}) + DelOrProcWhere},
        {QStringLiteral("qryDelOrProcCountByDate"),
         Lines({"SELECT", "  COUNT(*) AS REC_COUNT", "FROM", "  HISTORY", ""}) + DelOrProcWhere
             + Lines({"", "  AND (BYDATE >= :ADateBegin AND BYDATE <= :ADateEnd)"})},
    };
    return sql;
}

} // namespace

// ---- TdmSpyLogMSAccess ----

TdmSpyLogMSAccess::TdmSpyLogMSAccess(QObject* AOwner) : TComponent(AOwner), FConnection(new TADOConnection(this)) {}

QString TdmSpyLogMSAccess::SqlText(const QString& AName)
{
    const auto it = Statements().constFind(AName);
    if (it == Statements().constEnd())
        throw EKvException(QStringLiteral("Неизвестный запрос журнала %1").arg(AName));
    return *it;
}

TADOQuery* TdmSpyLogMSAccess::Query(const QString& AName)
{
    TADOQuery*& q = FQueries[AName];
    if (!q) {
        q = new TADOQuery(this);
        q->SetName(AName);
        q->SetConnection(FConnection);
        q->SetSQL(SqlText(AName));
    }
    return q;
}

QStringList TdmSpyLogMSAccess::CreateTablesSql()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS HISTORY (\r\n"
                       "  CODE INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
                       "  ACTIONNAME VARCHAR(50),\r\n"
                       "  BYDATE DATE,\r\n"
                       "  BYTIME TIME,\r\n"
                       "  [USER] VARCHAR(50),\r\n"
                       "  CODEWINDOW INTEGER,\r\n"
                       "  FORMCAPTION VARCHAR(100),\r\n"
                       "  FORMINITCAPTION VARCHAR(100),\r\n"
                       "  COMPUTERNAME VARCHAR(50),\r\n"
                       "  RUNNAME VARCHAR(100),\r\n"
                       "  REMARK VARCHAR(50),\r\n"
                       "  LOGFILENAME VARCHAR(255),\r\n"
                       "  PICFILENAME VARCHAR(255),\r\n"
                       "  DATA MEMO)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS HISTORY_BYDATE ON HISTORY (BYDATE)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS FIELDVALUES (\r\n"
                       "  CODE_HISTORY INTEGER,\r\n"
                       "  FIELDNAME_FULL VARCHAR(255),\r\n"
                       "  OLDVALUE VARCHAR(100),\r\n"
                       "  NEWVALUE VARCHAR(100),\r\n"
                       "  FIELDNAME VARCHAR(100),\r\n"
                       "  FIELDCAPTION VARCHAR(63))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS FIELDVALUES_CODE ON FIELDVALUES (CODE_HISTORY)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS FIELDVALUES_NAME ON FIELDVALUES (FIELDNAME)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS METHOD_NAMES (\r\n"
                       "  NAME_ENG VARCHAR(100),\r\n"
                       "  NAME_RUS VARCHAR(100))"),
        // The field values of a deleted event go with it.
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS HISTORY_DELETE AFTER DELETE ON HISTORY\r\n"
                       "BEGIN\r\n"
                       "  DELETE FROM FIELDVALUES WHERE CODE_HISTORY = OLD.CODE;\r\n"
                       "END"),
        // The events that close a record edit dialog whose opening is the event just before and
        // the button that opened it the one before that (the record history shows that event).
        QStringLiteral("CREATE VIEW IF NOT EXISTS EDITING_RESULT AS\r\n"
                       "SELECT H.* FROM HISTORY H\r\n"
                       "WHERE H.RUNNAME = 'Dialog.Execute'\r\n"
                       "  AND H.ACTIONNAME = 'Завершить редактирование'\r\n"
                       "  AND EXISTS (SELECT 1 FROM HISTORY B\r\n"
                       "    WHERE B.CODE = H.CODE - 1\r\n"
                       "      AND B.RUNNAME = 'Dialog.Execute'\r\n"
                       "      AND B.ACTIONNAME = 'Начать редактирование'\r\n"
                       "      AND B.CODEWINDOW = H.CODEWINDOW)\r\n"
                       "  AND EXISTS (SELECT 1 FROM HISTORY C\r\n"
                       "    WHERE C.CODE = H.CODE - 2\r\n"
                       "      AND C.RUNNAME <> 'Dialog.Execute'\r\n"
                       "      AND C.CODEWINDOW = H.CODEWINDOW)"),
    };
}

// ---- TKvSpyLogDBAccess ----

TKvSpyLogDBAccess::TKvSpyLogDBAccess(QObject* AOwner)
    : TKvSpyLogDB(AOwner), FDataModule(new TdmSpyLogMSAccess(this))
{
}

TKvSpyLogDBAccess::~TKvSpyLogDBAccess() = default;

QString TKvSpyLogDBAccess::DatabaseFile() const
{
    return KvResolvePath(KvAddPathSlash(RemotePath()) + FDBFileName);
}

QString TKvSpyLogDBAccess::GetConnectionString(bool AWriteMode)
{
    QString path = DatabaseFile();
    if (path.contains(QLatin1Char(';')))
        path = QLatin1Char('"') + path + QLatin1Char('"');
    return AWriteMode ? QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Mode=ReadWrite;"
                                       "Persist Security Info=False")
                            .arg(path)
                      : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False")
                            .arg(path);
}

void TKvSpyLogDBAccess::CreateDatabase()
{
    const QString file = DatabaseFile();
    const QString folder = QFileInfo(file).absolutePath();
    if (!DirectoryExists(folder) && !ForceDirectories(folder))
        throw EKvException(QStringLiteral("Не удалось создать папку %1").arg(folder));
    // A log database brought from Windows is converted to SQLite first (the original is kept).
    TAccessConverter::ConvertInPlace(file);
    KvCreateStoreFile(file);
    TQtSqlConnection connection(TQtSqlConnection::skSQLite, file, true);
    connection.Open();
    const QStringList statements = TdmSpyLogMSAccess::CreateTablesSql();
    for (const QString& sql : statements)
        connection.ExecDirect(sql);
    // A store made when the view did not check the button event yet gets the view of today.
    QVariantList row;
    auto view = connection.CreateStatement();
    view->Prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = 'EDITING_RESULT'"));
    if (view->Open({})->Fetch(row) && !row.value(0).toString().contains(QLatin1String("CODE - 2"))) {
        view.reset();
        connection.ExecDirect(QStringLiteral("DROP VIEW EDITING_RESULT"));
        for (const QString& sql : statements)
            if (sql.contains(QLatin1String("VIEW IF NOT EXISTS EDITING_RESULT")))
                connection.ExecDirect(sql);
    }
    view.reset();
    connection.Close();
}

void TKvSpyLogDBAccess::Connect(bool AWriteMode)
{
    TADOConnection* c = FDataModule->Connection();
    if (c->Connected())
        c->Close();
    if (AWriteMode)
        CreateDatabase();
    c->SetConnectionString(GetConnectionString(AWriteMode));
    c->SetLoginPrompt(false);
    c->Open();
}

void TKvSpyLogDBAccess::Disconnect()
{
    TADOConnection* c = FDataModule->Connection();
    if (c->InTransaction())
        c->RollbackTrans();
    c->Close();
}

// Statements run in transactions of their own while a load runs, so that thousands of rows do not
// wait for a disk flush each; what was committed stays as in a store without transactions.
void TKvSpyLogDBAccess::StartTransaction()
{
    TADOConnection* c = FDataModule->Connection();
    if (c->Connected() && !c->InTransaction())
        c->BeginTrans();
}

void TKvSpyLogDBAccess::Commit()
{
    TADOConnection* c = FDataModule->Connection();
    if (c->InTransaction())
        c->CommitTrans();
}

void TKvSpyLogDBAccess::Rollback()
{
    TADOConnection* c = FDataModule->Connection();
    if (c->InTransaction())
        c->RollbackTrans();
}

void TKvSpyLogDBAccess::Exec(const QString& AName)
{
    TADOQuery* q = FDataModule->Query(AName);
    q->Prepare();
    q->ExecSQL();
}

void TKvSpyLogDBAccess::AddMethod(const QString& AMethodNameEng, const QString& AMethodNameRus)
{
    TADOQuery* q = FDataModule->Query(QStringLiteral("qryAddMethodName"));
    q->ParamByName(QStringLiteral("NAME_ENG")).SetAsString(AMethodNameEng);
    q->ParamByName(QStringLiteral("NAME_RUS")).SetAsString(AMethodNameRus);
    q->Prepare();
    q->ExecSQL();
}

void TKvSpyLogDBAccess::AddFieldValues(int ACodeHistory, const QString& AFieldNameFull, const QString& AOldValue,
                                       const QString& ANewValue, const QString& AFieldName,
                                       const QString& AFieldCaption)
{
    TADOQuery* q = FDataModule->Query(QStringLiteral("qryAddFieldValues"));
    KvSpyLogBindFieldValues(q, ACodeHistory, AFieldNameFull, AOldValue, ANewValue, AFieldName, AFieldCaption);
    q->Prepare();
    q->ExecSQL();
}

QString TKvSpyLogDBAccess::GetHistoryDataByCode(int ACode)
{
    TADOQuery* q = FDataModule->Query(QStringLiteral("qryHistoryDataByCode"));
    q->Close();
    q->ParamByName(QStringLiteral("CODE")).SetAsInteger(ACode);
    q->Prepare();
    q->Open();
    const QString result = q->Eof() ? QString() : q->Fields(0)->AsString();
    q->Close();
    return result;
}

TDataSet* TKvSpyLogDBAccess::OpenPeriodQuery(const QString& AAll, const QString& AByDate, TDateTime ADateBegin,
                                              TDateTime ADateEnd)
{
    TADOQuery* all = FDataModule->Query(AAll);
    TADOQuery* byDate = FDataModule->Query(AByDate);
    all->Close();
    byDate->Close();
    TADOQuery* q = all;
    if (ADateBegin > 0) {
        q = byDate;
        KvSpyLogBindPeriod(q, ADateBegin, ADateEnd);
    }
    q->Prepare();
    q->Open();
    return q;
}

void TKvSpyLogDBAccess::WriteEvent(const QString& ALogFileName, const TKvLogEvent& AEvent)
{
    TADOQuery* q = FDataModule->Query(QStringLiteral("qryAddHistory"));
    KvSpyLogBindEvent(q, QStringLiteral("USER"), ALogFileName, LogFilePath(), AEvent);
    q->Prepare();
    q->ExecSQL();
}

void TKvSpyLogDBAccess::CopyEventsFromDataSet(TDataSet* ADataSet)
{
    TADOQuery* q = FDataModule->Query(QStringLiteral("qryAddHistory"));
    ADataSet->First();
    while (!ADataSet->Eof()) {
        KvSpyLogBindEventRow(q, QStringLiteral("USER"), ADataSet);
        q->Prepare();
        q->ExecSQL();
        ADataSet->Next();
    }
}

void TKvSpyLogDBAccess::DeleteHistory(TDateTime ADateBegin, TDateTime ADateEnd)
{
    TADOQuery* q = FDataModule->Query(QStringLiteral("qryDeleteHistory"));
    KvSpyLogBindPeriod(q, ADateBegin, ADateEnd);
    q->Prepare();
    q->ExecSQL();
}

void TKvSpyLogDBAccess::EmptyHistory() { Exec(QStringLiteral("qryEmptyHistory")); }

void TKvSpyLogDBAccess::EmptyFieldValues() { Exec(QStringLiteral("qryEmptyFieldValues")); }

void TKvSpyLogDBAccess::EmptyMethods() { Exec(QStringLiteral("qryEmptyMethodNames")); }
