#include "Common/KvSpyLogDBFirebird.h"

#include "Common/KvSpyLog.h"
#include "Common/KvSpyLogDBParams.h"
#include "Common/KvSqlLines.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "framework/db/LostConnection.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/db/firebird/IBDatabase.h"

namespace {

const auto Sql = KvSqlLines;

const QString kCrLf = QStringLiteral("\r\n");

// Where the events of the two period reports come from, and how a period narrows them.
const QString kEditingFrom = Sql(R"(
FROM
  ULVO_V_EDITING_RESULT
)");
const QString kDelOrProcFrom = Sql(R"(
FROM
  ULVO_HISTORY H
WHERE (H.RUNNAME ='Inner.Delete' OR H.RUNNAME ='Inner.RunStoredProc')
)");
const QString kWherePeriod = QStringLiteral("\r\nWHERE BYDATE BETWEEN :ADateBegin AND :ADateEnd");
const QString kAndPeriod = QStringLiteral("\r\n  AND H.BYDATE BETWEEN :ADateBegin AND :ADateEnd");
const QString kCount = QStringLiteral("SELECT\r\n  COUNT(*) AS REC_COUNT\r\n");

const QString kEditingResult = KvSpyLogHistorySelect(QString(), QStringLiteral("ULVO_USER")) + kCrLf + kEditingFrom;
const QString kDelOrProcResult =
    KvSpyLogHistorySelect(QStringLiteral("H."), QStringLiteral("ULVO_USER")) + kCrLf + kDelOrProcFrom;

// The field values of the current history row (the detail of the history window's lists).
const QString kFieldValuesColumns = Sql(R"(
SELECT 
   FIELDVALUES.CODE_HISTORY, 
   FIELDVALUES.FIELDCAPTION, 
   FIELDVALUES.OLDVALUE, 
   FIELDVALUES.NEWVALUE
)");
const QString kFieldValuesOfHistory = Sql(R"(
FROM ULVO_FIELDVALUES FIELDVALUES
WHERE 
   FIELDVALUES.CODE_HISTORY = :CODE
)");
const QString kFieldValuesDetail = kFieldValuesColumns + kCrLf + kFieldValuesOfHistory;

// The columns of the window's record and procedure histories.
const QString kWindowHistoryColumns = Sql(R"(
   H.CODE,
   H.CODEWINDOW,
   H.BYDATE,
   H.BYTIME,
   H.ULVO_USER,
   H.COMPUTERNAME,
   H.ACTIONNAME,
   H.FORMCAPTION,
   H.PICFILENAME
)");

// The picture of the edit dialog event AOffset rows after a history row, when that event is the
// dialog's AAction in the same window, as the column AName.
QString EditPicture(int AOffset, const char* AAction, const char* AName)
{
    return QStringLiteral("   (\r\n"
                          "      SELECT H2.PICFILENAME\r\n"
                          "      FROM ULVO_HISTORY H2\r\n"
                          "      WHERE H2.CODE = H.CODE + %1\r\n"
                          "        AND H2.RUNNAME='Dialog.Execute'\r\n"
                          "        AND H2.ACTIONNAME = '%2'\r\n"
                          "        AND H2.CODEWINDOW = H.CODEWINDOW\r\n"
                          "   ) AS %3")
        .arg(AOffset)
        .arg(QString::fromUtf8(AAction), QLatin1String(AName));
}

// The events of one kind (ARunName, a name of this program) of the window :CODEWINDOW, newest first.
QString WindowEvents(const char* ARunName)
{
    return QStringLiteral("FROM\r\n   ULVO_HISTORY AS H\r\nWHERE\r\n  H.RUNNAME = '%1'\r\n  AND H.CODEWINDOW = :CODEWINDOW\r\n"
                          "ORDER BY H.CODE DESC")
        .arg(QLatin1String(ARunName));
}

const QHash<QString, QString>& Statements()
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("qryEmptyHistory"), QStringLiteral("DELETE FROM ULVO_HISTORY")},
        {QStringLiteral("qryEmptyFieldValues"), QStringLiteral("DELETE FROM ULVO_FIELDVALUES")},
        {QStringLiteral("qryEmptyMethodNames"), QStringLiteral("DELETE FROM ULVO_METHOD_NAMES")},
        {QStringLiteral("qryDeleteHistory"), Sql(R"(
DELETE FROM ULVO_HISTORY
WHERE ByDate BETWEEN :ADateBegin AND :ADateEnd
)")},
        {QStringLiteral("qryAddHistory"),
         KvSpyLogHistoryInsert(QStringLiteral("ULVO_HISTORY"), QStringLiteral("ULVO_USER"), QStringLiteral("ULVO_USER"))},
        {QStringLiteral("qryAddMethodName"), Sql(R"(
MERGE INTO ULVO_METHOD_NAMES M
USING (
  SELECT
    CAST(:NAME_ENG AS VARCHAR(100)) AS NAME_ENG,
    CAST(:NAME_RUS AS VARCHAR(100)) AS NAME_RUS
  FROM RDB$DATABASE
) SRC
ON M.NAME_ENG = SRC.NAME_ENG
WHEN NOT MATCHED THEN
  INSERT (NAME_ENG, NAME_RUS)
  VALUES (SRC.NAME_ENG, SRC.NAME_RUS)
)")},
        {QStringLiteral("qryAddFieldValues"), Sql(R"(
INSERT INTO ULVO_FIELDVALUES (
  CODE_HISTORY,
  FIELDNAME_FULL,
  OLDVALUE,
  NEWVALUE,
  FIELDNAME,
  FIELDCAPTION
)
VALUES (
  :CODE_HISTORY,
  :FIELDNAME_FULL,
  :OLDVALUE,
  :NEWVALUE,
  :FIELDNAME,
  :FIELDCAPTION
)
)")},
        {QStringLiteral("qryHistoryDataByCode"), Sql(R"(
SELECT
  DATA
FROM
  ULVO_HISTORY
WHERE CODE = :CODE
)")},
        {QStringLiteral("qryEditingResultAll"), kEditingResult},
        {QStringLiteral("qryEditingResultByDate"), kEditingResult + kWherePeriod},
        {QStringLiteral("qryEditingCountAll"), kCount + kEditingFrom},
        {QStringLiteral("qryEditingCountByDate"), kCount + kEditingFrom + kWherePeriod},
        {QStringLiteral("qryDelOrProcResultAll"), kDelOrProcResult},
        {QStringLiteral("qryDelOrProcResultByDate"), kDelOrProcResult + kAndPeriod},
        {QStringLiteral("qryDelOrProcCountAll"), kCount + kDelOrProcFrom},
        {QStringLiteral("qryDelOrProcCountByDate"), kCount + kDelOrProcFrom + kAndPeriod},
        {QStringLiteral("qryWinRecordHistory"), Sql(R"(
WITH
  FW AS (
    SELECT
      DISTINCT
      FIELDVALUES.CODE_HISTORY
    FROM ULVO_FIELDVALUES FIELDVALUES
    WHERE (FIELDVALUES.FIELDNAME = :A_FIELD_NAME
      AND (FIELDVALUES.OLDVALUE = :A_FIELD_VALUE OR FIELDVALUES.NEWVALUE = :A_FIELD_VALUE))
      /* FILTER_BEGIN */ /* FILTER_END */
  )
SELECT
)") + kCrLf + kWindowHistoryColumns + QStringLiteral(",\r\n")
             + EditPicture(1, "Начать редактирование", "PIC_EDITBEGIN") + QStringLiteral(",\r\n")
             + EditPicture(2, "Завершить редактирование", "PIC_EDITEND") + kCrLf + Sql(R"(
FROM
   ULVO_HISTORY H
   JOIN FW ON FW.CODE_HISTORY = H.CODE
WHERE H.CODEWINDOW = :A_CODE_WINDOW
ORDER BY H.CODE DESC
)")},
        {QStringLiteral("qryWinRecordEditValues"),
         kFieldValuesColumns + QStringLiteral(", \r\n   IIF(FIELDVALUES.OLDVALUE = FIELDVALUES.NEWVALUE, '', 'Да')  AS CHANGED\r\n")
             + kFieldValuesOfHistory},
        {QStringLiteral("qryWinRecordDeleted"), Sql(R"(
SELECT
   H.CODE,
   H.CODEWINDOW,
   H.ACTIONNAME,
   H.BYDATE,
   H.BYTIME,
   H.ULVO_USER,
   H.FORMCAPTION,
   H.COMPUTERNAME,
   H.PICFILENAME
)") + kCrLf + WindowEvents("Inner.Delete")},
        {QStringLiteral("qryWinRecordDeleteValues"), kFieldValuesDetail},
        {QStringLiteral("qryWinSPCallHistory"),
         QStringLiteral("SELECT\r\n") + kWindowHistoryColumns + kCrLf + WindowEvents("Inner.RunStoredProc")},
        {QStringLiteral("qryWinSPCallDetail"), kFieldValuesDetail},
    };
    return texts;
}

const QString kFilterBegin = QStringLiteral("/* FILTER_BEGIN */");
const QString kFilterEnd = QStringLiteral("/* FILTER_END */");

} // namespace

// ---- TdmSpyLogFirebird ----

TdmSpyLogFirebird::TdmSpyLogFirebird(QObject* AOwner)
    : TComponent(AOwner)
    , dbSpyLog(new TIBDatabase(this))
    , trSpyLogRead(new TIBTransaction(this))
    , trSpyLogWrite(new TIBTransaction(this))
    , dsWinRecordHistory(new TDataSource(this))
    , dsWinRecordEditValues(new TDataSource(this))
    , dsWinRecordDeleted(new TDataSource(this))
    , dsWinRecordDeleteValues(new TDataSource(this))
    , dsWinSPCallHistory(new TDataSource(this))
    , dsWinSPCallHistoryDetail(new TDataSource(this))
{
    trSpyLogRead->SetDefaultDatabase(dbSpyLog);
    for (const char* p : {"read_committed", "rec_version", "nowait", "read"})
        trSpyLogRead->Params().Add(QString::fromLatin1(p));
    dbSpyLog->SetDefaultTransaction(trSpyLogRead);
    trSpyLogWrite->SetDefaultDatabase(dbSpyLog);
    trSpyLogWrite->SetDefaultAction(taRollback);
    for (const char* p : {"read_committed", "rec_version", "nowait"})
        trSpyLogWrite->Params().Add(QString::fromLatin1(p));

    const auto pair = [this](const char* AMaster, TDataSource* AMasterSource, const char* ADetail,
                             TDataSource* ADetailSource) {
        TIBQuery* master = Query(QString::fromLatin1(AMaster));
        TIBQuery* detail = Query(QString::fromLatin1(ADetail));
        AMasterSource->SetDataSet(master);
        ADetailSource->SetDataSet(detail);
        detail->SetDataSource(AMasterSource);
    };
    pair("qryWinRecordHistory", dsWinRecordHistory, "qryWinRecordEditValues", dsWinRecordEditValues);
    pair("qryWinRecordDeleted", dsWinRecordDeleted, "qryWinRecordDeleteValues", dsWinRecordDeleteValues);
    pair("qryWinSPCallHistory", dsWinSPCallHistory, "qryWinSPCallDetail", dsWinSPCallHistoryDetail);
}

QString TdmSpyLogFirebird::SqlText(const QString& AName)
{
    const auto it = Statements().constFind(AName);
    if (it == Statements().constEnd())
        throw EKvException(QStringLiteral("Нет запроса %1").arg(AName));
    return *it;
}

TIBQuery* TdmSpyLogFirebird::Query(const QString& AName)
{
    TIBQuery*& q = FQueries[AName];
    if (!q) {
        const QString sql = SqlText(AName);
        q = new TIBQuery(this);
        q->setObjectName(AName);
        q->SetDatabase(dbSpyLog);
        q->SetTransaction(trSpyLogRead);
        q->SetSQL(sql);
    }
    return q;
}

TIBQuery* TdmSpyLogFirebird::ReadQuery(const QString& AName)
{
    TIBQuery* q = Query(AName);
    TIBTransaction* t = trSpyLogWrite->InTransaction() ? trSpyLogWrite : trSpyLogRead;
    if (q->Transaction() != t)
        q->SetTransaction(t);
    return q;
}

// ---- TKvSpyLogDBFirebird ----

TKvSpyLogDBFirebird::TKvSpyLogDBFirebird(QObject* AOwner)
    : TKvSpyLogDB(AOwner)
    , FDataModule(new TdmSpyLogFirebird(this))
{
}

TKvSpyLogDBFirebird::~TKvSpyLogDBFirebird()
{
    try {
        Disconnect();
    } catch (...) {
        qCWarning(lcKvCommon).noquote() << "Audit log database not disconnected cleanly:" << CurrentExceptionMessage();
    }
}

TDataSet* TKvSpyLogDBFirebird::GetWinRecordEditValuesDataSet()
{
    return FDataModule->Query(QStringLiteral("qryWinRecordEditValues"));
}
TDataSource* TKvSpyLogDBFirebird::GetWindowAddOrEditHistoryDataSource() { return FDataModule->dsWinRecordHistory; }
TDataSource* TKvSpyLogDBFirebird::GetWindowRecordEditValuesDataSource() { return FDataModule->dsWinRecordEditValues; }
TDataSet* TKvSpyLogDBFirebird::GetWinRecordDeleteValuesDataSet()
{
    return FDataModule->Query(QStringLiteral("qryWinRecordDeleteValues"));
}
TDataSource* TKvSpyLogDBFirebird::GetWindowDeleteHistoryDataSource() { return FDataModule->dsWinRecordDeleted; }
TDataSource* TKvSpyLogDBFirebird::GetWindowRecordDeleteValuesDataSource() { return FDataModule->dsWinRecordDeleteValues; }
TDataSet* TKvSpyLogDBFirebird::GetWinSPCallHistoryDetailDataSet()
{
    return FDataModule->Query(QStringLiteral("qryWinSPCallDetail"));
}
TDataSource* TKvSpyLogDBFirebird::GetWindowSPCallHistoryDataSource() { return FDataModule->dsWinSPCallHistory; }
TDataSource* TKvSpyLogDBFirebird::GetWindowSPCallHistoryDetailDataSource() { return FDataModule->dsWinSPCallHistoryDetail; }

void TKvSpyLogDBFirebird::Connect(bool AWriteMode)
{
    Q_UNUSED(AWriteMode);
    if (!FPrepared) {
        if (OnPrepareConnecton)
            OnPrepareConnecton(this, FDBAlias, FDataModule->dbSpyLog);
        FPrepared = true;
    }
    if (!FDataModule->dbSpyLog->Connected()) {
        FDataModule->dbSpyLog->Open();
        FCp1251Only = -1;
    }
}

bool TKvSpyLogDBFirebird::HoldsCp1251Only()
{
    if (FCp1251Only >= 0)
        return FCp1251Only == 1;
    // A connection in WIN1251 (or NONE) sends code page 1251 whatever the database holds; one in
    // UTF8 sends every letter, which a database of another character set refuses.
    bool cp1251 = FDataModule->dbSpyLog->Connection()->CharsetId() != 4; // UTF8
    if (!cp1251) {
        TIBQuery q;
        q.SetDatabase(FDataModule->dbSpyLog);
        q.SetTransaction(FDataModule->trSpyLogWrite->InTransaction() ? FDataModule->trSpyLogWrite
                                                                     : FDataModule->trSpyLogRead);
        q.SetSQL(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
        q.Open();
        const QString charset = q.Eof() ? QString() : q.Fields(0)->AsString().trimmed().toUpper();
        q.Close();
        cp1251 = !charset.isEmpty() && charset != QLatin1String("UTF8") && charset != QLatin1String("UNICODE_FSS")
                 && charset != QLatin1String("NONE");
    }
    FCp1251Only = cp1251 ? 1 : 0;
    return cp1251;
}

QString TKvSpyLogDBFirebird::StoreText(const QString& AText)
{
    return HoldsCp1251Only() ? KvSpyLogCp1251Text(AText) : AText;
}

void TKvSpyLogDBFirebird::FitTexts(TIBQuery* AQuery)
{
    for (int i = 0; i < AQuery->Params().Count(); ++i) {
        TParam& p = AQuery->Params().Items(i);
        const QVariant v = p.Value();
        if (v.typeId() != QMetaType::QString)
            continue;
        const QString text = StoreText(v.toString());
        if (text != v.toString())
            p.SetValue(text);
    }
}

void TKvSpyLogDBFirebird::Disconnect()
{
    if (!FDataModule->dbSpyLog->Connected())
        return;
    if (FDataModule->trSpyLogWrite->InTransaction())
        FDataModule->trSpyLogWrite->Rollback();
    if (FDataModule->trSpyLogRead->InTransaction())
        FDataModule->trSpyLogRead->Rollback();
    FDataModule->dbSpyLog->Close();
}

void TKvSpyLogDBFirebird::StartTransaction()
{
    // The connection may have outlived its server (a window kept it open while the server
    // restarted): the start meets the lost connection, and the connection attaches anew.
    KvRunWithReconnect(
        [this] {
            if (!FDataModule->trSpyLogWrite->InTransaction())
                FDataModule->trSpyLogWrite->StartTransaction();
        },
        {}, FDBAlias);
}

void TKvSpyLogDBFirebird::Commit()
{
    if (FDataModule->trSpyLogWrite->InTransaction())
        FDataModule->trSpyLogWrite->Commit();
}

void TKvSpyLogDBFirebird::CommitRetaining()
{
    // The events being decoded are read on this transaction: a commit would close them.
    if (FDataModule->trSpyLogWrite->InTransaction())
        FDataModule->trSpyLogWrite->CommitRetaining();
    else
        StartTransaction();
}

void TKvSpyLogDBFirebird::Rollback()
{
    if (FDataModule->trSpyLogWrite->InTransaction())
        FDataModule->trSpyLogWrite->Rollback();
}

TIBQuery* TKvSpyLogDBFirebird::Write(const QString& AName)
{
    TIBQuery* q = FDataModule->Query(AName);
    if (q->Transaction() != FDataModule->trSpyLogWrite)
        q->SetTransaction(FDataModule->trSpyLogWrite);
    q->Prepare();
    return q;
}

void TKvSpyLogDBFirebird::Exec(const QString& AName)
{
    Write(AName)->ExecSQL();
}

void TKvSpyLogDBFirebird::AddMethod(const QString& AMethodNameEng, const QString& AMethodNameRus)
{
    TIBQuery* q = Write(QStringLiteral("qryAddMethodName"));
    q->ParamByName(QStringLiteral("NAME_ENG")).SetAsString(AMethodNameEng);
    q->ParamByName(QStringLiteral("NAME_RUS")).SetAsString(AMethodNameRus);
    FitTexts(q);
    q->ExecSQL();
}

void TKvSpyLogDBFirebird::AddFieldValues(int ACodeHistory, const QString& AFieldNameFull, const QString& AOldValue,
                                         const QString& ANewValue, const QString& AFieldName,
                                         const QString& AFieldCaption)
{
    TIBQuery* q = Write(QStringLiteral("qryAddFieldValues"));
    KvSpyLogBindFieldValues(q, ACodeHistory, AFieldNameFull, AOldValue, ANewValue, AFieldName, AFieldCaption);
    FitTexts(q);
    q->ExecSQL();
}

QString TKvSpyLogDBFirebird::GetHistoryDataByCode(int ACode)
{
    TIBQuery* q = FDataModule->ReadQuery(QStringLiteral("qryHistoryDataByCode"));
    q->Close();
    q->Prepare();
    q->ParamByName(QStringLiteral("CODE")).SetAsInteger(ACode);
    q->Open();
    const QString result = q->Eof() ? QString() : q->Fields(0)->AsString();
    q->Close();
    return result;
}

TDataSet* TKvSpyLogDBFirebird::OpenPeriodQuery(const QString& AAll, const QString& AByDate, TDateTime ADateBegin,
                                                TDateTime ADateEnd)
{
    FDataModule->Query(AAll)->Close();
    FDataModule->Query(AByDate)->Close();
    TIBQuery* q = FDataModule->ReadQuery(ADateBegin > 0 ? AByDate : AAll);
    q->Prepare();
    if (ADateBegin > 0)
        KvSpyLogBindPeriod(q, ADateBegin, ADateEnd);
    q->Open();
    return q;
}

void TKvSpyLogDBFirebird::WriteEvent(const QString& ALogFileName, const TKvLogEvent& AEvent)
{
    TIBQuery* q = Write(QStringLiteral("qryAddHistory"));
    KvSpyLogBindEvent(q, QStringLiteral("ULVO_USER"), ALogFileName, LogFilePath(), AEvent);
    FitTexts(q);
    q->ExecSQL();
}

void TKvSpyLogDBFirebird::CopyEventsFromDataSet(TDataSet* ADataSet)
{
    TIBQuery* q = Write(QStringLiteral("qryAddHistory"));
    ADataSet->First();
    while (!ADataSet->Eof()) {
        KvSpyLogBindEventRow(q, QStringLiteral("ULVO_USER"), ADataSet);
        FitTexts(q);
        q->ExecSQL();
        ADataSet->Next();
    }
}

void TKvSpyLogDBFirebird::DeleteHistory(TDateTime ADateBegin, TDateTime ADateEnd)
{
    TIBQuery* q = Write(QStringLiteral("qryDeleteHistory"));
    KvSpyLogBindPeriod(q, ADateBegin, ADateEnd);
    q->ExecSQL();
}

TDataSet* TKvSpyLogDBFirebird::GetWindowAddOrEditHistory(int ACodeWindow, const QString& AKeyFieldNames,
                                                          const QString& AKeyFieldValues)
{
    // Field names: blanks around them are no part of them.
    QStringList names = KvSplitKeyText(AKeyFieldNames, QLatin1Char(';'));
    for (QString& name : names)
        name = name.trimmed();
    names.removeAll(QString());
    const QStringList values = KvSplitKeyText(AKeyFieldValues, QLatin1Char('|'));
    TIBQuery* detail = FDataModule->ReadQuery(QStringLiteral("qryWinRecordEditValues"));
    TIBQuery* list = FDataModule->ReadQuery(QStringLiteral("qryWinRecordHistory"));
    detail->Close();
    detail->Prepare();
    list->Close();
    if (names.size() != values.size())
        throw EKvException(KvSpyLogDBText::KeyCountMismatch);
    if (names.isEmpty())
        throw EKvException(KvSpyLogDBText::NoKeyField);

    // The further keys only add bound conditions: names and values never enter the text.
    QString filter;
    for (int i = 1; i < names.size(); ++i)
        filter += QStringLiteral(" OR (FIELDVALUES.FIELDNAME = :A_FIELD_NAME_%1 AND (FIELDVALUES.OLDVALUE = "
                                 ":A_FIELD_VALUE_%1 OR FIELDVALUES.NEWVALUE = :A_FIELD_VALUE_%1))")
                      .arg(i);
    const QString current = list->SQLText();
    const QString text = KvReplaceStringByTags(current, filter.trimmed(), kFilterBegin, kFilterEnd);
    if (text != current) {
        list->Unprepare();
        list->SetSQL(text);
    }
    list->Prepare();
    list->ParamByName(QStringLiteral("A_FIELD_NAME")).SetAsString(names.first());
    list->ParamByName(QStringLiteral("A_FIELD_VALUE")).SetAsString(values.first());
    for (int i = 1; i < names.size(); ++i) {
        list->ParamByName(QStringLiteral("A_FIELD_NAME_%1").arg(i)).SetAsString(names.at(i));
        list->ParamByName(QStringLiteral("A_FIELD_VALUE_%1").arg(i)).SetAsString(values.at(i));
    }
    list->ParamByName(QStringLiteral("A_CODE_WINDOW")).SetAsInteger(ACodeWindow);
    FitTexts(list); // a key value is looked for as the store holds it
    list->Open();
    detail->Open();
    return list;
}

TDataSet* TKvSpyLogDBFirebird::OpenMasterDetail(const QString& AMaster, const QString& ADetail, int ACodeWindow)
{
    TIBQuery* detail = FDataModule->ReadQuery(ADetail);
    TIBQuery* list = FDataModule->ReadQuery(AMaster);
    detail->Close();
    list->Close();
    detail->Prepare();
    list->Prepare();
    list->ParamByName(QStringLiteral("CODEWINDOW")).SetAsInteger(ACodeWindow);
    list->Open();
    detail->Open();
    return list;
}

TDataSet* TKvSpyLogDBFirebird::GetWindowDeleteHistory(int ACodeWindow)
{
    return OpenMasterDetail(QStringLiteral("qryWinRecordDeleted"), QStringLiteral("qryWinRecordDeleteValues"), ACodeWindow);
}

TDataSet* TKvSpyLogDBFirebird::GetWindowSPCallHistory(int ACodeWindow)
{
    return OpenMasterDetail(QStringLiteral("qryWinSPCallHistory"), QStringLiteral("qryWinSPCallDetail"), ACodeWindow);
}

void TKvSpyLogDBFirebird::EmptyHistory() { Exec(QStringLiteral("qryEmptyHistory")); }

void TKvSpyLogDBFirebird::EmptyFieldValues() { Exec(QStringLiteral("qryEmptyFieldValues")); }

void TKvSpyLogDBFirebird::EmptyMethods() { Exec(QStringLiteral("qryEmptyMethodNames")); }
