#pragma once
// TKvStoredProc: the stored procedure a window button runs. The button's section names the
// procedure, the connection, the words around the call and the parameter list; an entry is a
// fixed value or "[FIELD]", the value of that field in the data source's current record.
//
// Every value is bound as a statement parameter ("?" in the call): the call text with the values
// written in (SQLText for BDE) is only a display string.
#include "foundation/KvConst.h"
#include "framework/core/Component.h"
#include "framework/db/DataSource.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/text/StringList.h"

#include <QPointer>
#include <QVariant>

class TKvIniFile;
class TDataSource;
class TDataSet;
class TDatabase;
class TQuery;
class TIBDatabase;
class TIBTransaction;
class TIBSQL;
class TADOConnection;
class TADOStoredProc;

enum TADO_BDE_Mode { abBDE, abADO, abIBX };

class TKvStoredProc : public TComponent {
    Q_OBJECT
public:
    explicit TKvStoredProc(QObject* AOwner = nullptr);
    ~TKvStoredProc() override;

    // Reads the section; nothing without a file.
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void LoadFromFile(const QString& AFileName, const QString& ASecsionName);

    // True when the call ran. Missing data source, data set or database name: an error box and
    // false; an empty procedure name, an IBX call without database and database errors raise. A
    // BDE call that meets a lost connection runs once more after OnDBReconnect (when bound; else
    // the connection attaches anew at its next use).
    bool RunStoredProc();
    TDBConnectEvent OnDBReconnect;

    bool DefineParametersBDE();
    void PrepareSQLProcIBX();
    bool DefineParametersIBX();
    bool DefineParametersADO();

    void SaveStoredParameters();
    void RestoreStoredParameters();

    // BDE: the call with its values written in (display only); ADO: the procedure name; IBX: the
    // statement's text (empty while there is no statement).
    QString GetSQLText() const;
    QString SQLText() const { return GetSQLText(); }
    // IBX: "Param_<i>: " + NULL or the value in single quotes, per statement parameter.
    void FillDebugParamValues(QStringList& AValues) const;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value) { FDataSource = Value; }
    const QString& StoredProc() const { return FStoredProcName; }
    void SetStoredProc(const QString& Value) { FStoredProcName = Value; }
    TStringList& Parameters() { return FParameters; }
    const QString& DataBaseName() const { return FDatabaseName; }
    void SetDataBaseName(const QString& Value) { FDatabaseName = Value; }
    TADO_BDE_Mode ADO_BDE_Mode() const { return FADO_BDE_Mode; }
    void SetADO_BDE_Mode(TADO_BDE_Mode Value) { FADO_BDE_Mode = Value; }
    const QString& ScriptBegin() const { return FScriptBegin; }
    void SetScriptBegin(const QString& Value) { FScriptBegin = Value; }
    const QString& ScriptEnd() const { return FScriptEnd; }
    void SetScriptEnd(const QString& Value) { FScriptEnd = Value; }
    TQuery* StoredProcedure() const { return FStoredProc; }
    TADOStoredProc* StoredProcADO() const { return FStoredProcADO; }
    TIBDatabase* IBDatabase() const { return FIBDatabase; }
    void SetIBDatabase(TIBDatabase* Value);
    TIBTransaction* GetIBTransaction();
    TIBTransaction* IBTransaction() { return GetIBTransaction(); }
    TIBSQL* GetIBStoredProc();
    TIBSQL* IBStoredProc() { return GetIBStoredProc(); }
    // How many times the IBX statement was prepared (a call text that stays is prepared once).
    int IBPrepareCount() const { return FIBPrepareCount; }

private:
    // The value an entry binds: fixed text, or the field's value by the rules of the mode.
    QVariant EntryValue(const QString& AEntry, bool AForIBX, QString* ADisplay) const;
    TDataSet* SourceDataSet() const;
    // The framing words, the name as configured and the arguments joined by ASeparator.
    QString CallText(const QStringList& AArguments, const QString& ASeparator) const;

    QPointer<TDataSource> FDataSource;
    QString FStoredProcName;
    TStringList FParameters;
    TDatabase* FDatabase = nullptr;
    QPointer<TIBDatabase> FIBDatabase;
    TIBTransaction* FIBTransaction = nullptr;
    TQuery* FStoredProc = nullptr;
    TIBSQL* FIBStoredProc = nullptr;
    TADOStoredProc* FStoredProcADO = nullptr;
    TADOConnection* FADOConnection = nullptr;
    QString FDatabaseName;
    bool FDefined = false;
    TADO_BDE_Mode FADO_BDE_Mode = abBDE;
    QString FScriptBegin = QStringLiteral("EXECUTE PROCEDURE");
    QString FScriptEnd = QStringLiteral(";");
    TStringList FTemporaryParameters;
    QString FDisplayText;
    int FIBPrepareCount = 0;
};
