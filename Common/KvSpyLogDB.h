#pragma once
// The log database: the audit day files loaded into tables (HISTORY, FIELDVALUES, METHOD_NAMES
// and the closing events of record edits, EDITING_RESULT), where the record history finds who
// added, changed or deleted a record and which procedures ran on it. One subclass per store:
// the MS Access one (an SQLite file at "shadow\log.mdb" of the configuration folder) and the
// Firebird one. Data sets that the operations return belong to the back end: callers read and
// close them, never free them. A begin date of 0 or less means all dates.
#include "framework/core/Component.h"
#include "framework/text/FormatSettings.h"

#include <QString>

class TDataSet;
class TDataSource;
class TKvLogEvent;

enum TKvSpyLogDBType { ldbNone = 0, ldbMSAccess = 1, ldbFirebird = 2 };

class TKvSpyLogDB : public TComponent {
    Q_OBJECT
public:
    explicit TKvSpyLogDB(QObject* AOwner = nullptr) : TComponent(AOwner) {}

    // The log folder with a trailing separator, put before the picture path of each event written.
    const QString& LogFilePath() const { return FLogFilePath; }
    void SetLogFilePath(const QString& AValue) { FLogFilePath = AValue; }
    // The configuration folder.
    const QString& RemotePath() const { return FRemotePath; }
    void SetRemotePath(const QString& AValue) { FRemotePath = AValue; }

    virtual TKvSpyLogDBType GetLogDBType() const = 0;
    TKvSpyLogDBType LogDBType() const { return GetLogDBType(); }
    // The master-detail sets and sources of the record history, the deletions and the procedure
    // calls (nullptr where the back end leaves them to the history window).
    virtual TDataSet* GetWinRecordEditValuesDataSet() = 0;
    virtual TDataSource* GetWindowAddOrEditHistoryDataSource() = 0;
    virtual TDataSource* GetWindowRecordEditValuesDataSource() = 0;
    virtual TDataSet* GetWinRecordDeleteValuesDataSet() = 0;
    virtual TDataSource* GetWindowDeleteHistoryDataSource() = 0;
    virtual TDataSource* GetWindowRecordDeleteValuesDataSource() = 0;
    virtual TDataSet* GetWinSPCallHistoryDetailDataSet() = 0;
    virtual TDataSource* GetWindowSPCallHistoryDataSource() = 0;
    virtual TDataSource* GetWindowSPCallHistoryDetailDataSource() = 0;
    // The connection string of the store, for a writing or a reading connection.
    virtual QString GetConnectionString(bool AWriteMode) = 0;
    virtual void Connect(bool AWriteMode) = 0;
    virtual void Disconnect() = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Keeps what the transaction wrote so far, the data sets it reads left open, and goes on.
    virtual void CommitRetaining()
    {
        Commit();
        StartTransaction();
    }
    virtual void AddMethod(const QString& AMethodNameEng, const QString& AMethodNameRus) = 0;
    virtual void AddFieldValues(int ACodeHistory, const QString& AFieldNameFull, const QString& AOldValue,
                                const QString& ANewValue, const QString& AFieldName, const QString& AFieldCaption) = 0;
    // DATA of the HISTORY row with that code; empty when there is none.
    virtual QString GetHistoryDataByCode(int ACode) = 0;
    // The closing events of record edits (all, or with BYDATE in the period), open.
    virtual TDataSet* GetEditingResult(TDateTime ADateBegin, TDateTime ADateEnd);
    virtual int GetEditingCount(TDateTime ADateBegin, TDateTime ADateEnd);
    // The events "Inner.Delete" and "Inner.RunStoredProc" (all, or in the period), open.
    virtual TDataSet* GetDeleteOrProcedureResult(TDateTime ADateBegin, TDateTime ADateEnd);
    virtual int GetDeleteOrProcedureCount(TDateTime ADateBegin, TDateTime ADateEnd);
    // One HISTORY row from an event read from the day file ALogFileName.
    virtual void WriteEvent(const QString& ALogFileName, const TKvLogEvent& AEvent) = 0;
    // One HISTORY row per row of a data set with the event columns (the recorder's table layout).
    virtual void CopyEventsFromDataSet(TDataSet* ADataSet) = 0;
    virtual void DeleteHistory(TDateTime ADateBegin, TDateTime ADateEnd) = 0;
    // The record history of one record of a window: key names joined by ";", values by "|".
    virtual TDataSet* GetWindowAddOrEditHistory(int ACodeWindow, const QString& AKeyFieldNames,
                                                const QString& AKeyFieldValues) = 0;
    virtual TDataSet* GetWindowDeleteHistory(int ACodeWindow) = 0;
    virtual TDataSet* GetWindowSPCallHistory(int ACodeWindow) = 0;
    virtual void EmptyHistory() = 0;
    virtual void EmptyFieldValues() = 0;
    virtual void EmptyMethods() = 0;
    // A store made empty for a new configuration: the field values, the history and the method
    // names, in this order.
    void EmptyDatabase()
    {
        EmptyFieldValues();
        EmptyHistory();
        EmptyMethods();
    }

protected:
    // The period statements behind the four operations above (named alike in every store): both
    // the statement of all dates AAll and the one of a period AByDate are closed, then AByDate
    // bound to the period when ADateBegin is above 0, else AAll, is opened and returned.
    virtual TDataSet* OpenPeriodQuery(const QString& AAll, const QString& AByDate, TDateTime ADateBegin,
                                      TDateTime ADateEnd) = 0;

private:
    // REC_COUNT of a period count statement; the statement is closed.
    int PeriodCount(const QString& AAll, const QString& AByDate, TDateTime ADateBegin, TDateTime ADateEnd);

    QString FLogFilePath;
    QString FRemotePath;
};

// The declarations of the writing operations and of the read by code in a store that implements
// them all.
#define KV_SPY_LOG_DB_STORE_OPERATIONS                                                                    \
    void AddMethod(const QString& AMethodNameEng, const QString& AMethodNameRus) override;                \
    void AddFieldValues(int ACodeHistory, const QString& AFieldNameFull, const QString& AOldValue,        \
                        const QString& ANewValue, const QString& AFieldName, const QString& AFieldCaption) \
        override;                                                                                         \
    QString GetHistoryDataByCode(int ACode) override;                                                     \
    void WriteEvent(const QString& ALogFileName, const TKvLogEvent& AEvent) override;                     \
    void CopyEventsFromDataSet(TDataSet* ADataSet) override;                                              \
    void DeleteHistory(TDateTime ADateBegin, TDateTime ADateEnd) override;                                \
    void EmptyHistory() override;                                                                         \
    void EmptyFieldValues() override;                                                                     \
    void EmptyMethods() override;

// Key names or values joined into one text (a record history's keys, a window's key value, the
// values of a pick): pieces split at ADelimiter and at line breaks. A piece that opens with a single
// or double quote (blanks before it aside) is read to its closing quote, a doubled quote inside
// being one quote of the value, and a quoted empty piece is kept; any other piece is taken as it
// stands, blanks and quotes inside it included. Empty pieces are dropped unless AKeepEmpty (then
// every piece keeps its place: "a||c" gives "a", "", "c").
QStringList KvSplitKeyText(const QString& AText, QChar ADelimiter, bool AKeepEmpty = false);
// The pieces joined by ADelimiter so that KvSplitKeyText gives them back whole: only a piece that
// holds the delimiter or a line break, or opens with a quote, goes in double quotes; every other
// piece (O'Brien, outer blanks, an empty one) is written as it is.
QString KvJoinKeyText(const QStringList& APieces, QChar ADelimiter);

// Texts of the log databases.
namespace KvSpyLogDBText {
inline const QString KeyCountMismatch = QStringLiteral("Количество полей не совпадает с количеством значений.");
inline const QString NoKeyField = QStringLiteral("Нет ни одного ключевого поля.");
inline const QString AliasNotFound = QStringLiteral("Соединение с именем %1 не найдено");
inline const QString AliasNotFirebird =
    QStringLiteral("Тип соединения с именем %1 не подходит для плагина анализа журналов Firebird");
} // namespace KvSpyLogDBText
