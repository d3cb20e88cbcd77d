#pragma once
// The host functions of the script language: the record of the window's data source, SQL on its
// connection, query results, environment variables, named links, controls, dialogs, files,
// colours and the exception channel back to the host. They read the run context, which the
// configured-scripts runner sets before each run.
#include "foundation/KvHostServices.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class TKvScriptCalc;

// The alias that names the data source's own connection.
inline const QString SCRIPT_CURRENT_CONNECTION_NAME = QStringLiteral("SCRIPT_CURRENT_CONNECTION");
// The script variable through which a script, or a failed SQL statement, hands an exception text
// to the host.
inline const QString SCRIPT_VAR_EXTERNALEXCEPTION = QStringLiteral("SCRIPT_EXTERNALEXCEPTION");
inline const QString E_UNSUPPORTED_FUNCTION =
    QStringLiteral("Функциональность не поддерживается для для данной технологии доступа");

// The result of OpenQuery: the columns, the first record and the record count.
struct TKvScriptQueryResult {
    QStringList Columns;
    QVariantList FirstRow;
    bool HasRow = false;
    int RecordCount = 0;
};

// The component that runs the script (the configured scripts, TKvMetaScript) as the host
// functions use it: its named links and the results of the script's queries.
class IKvScriptRunner {
public:
    virtual ~IKvScriptRunner() = default;
    virtual IKvScriptLink* GetLinkByName(const QString& AName) const = 0;
    // Query results of OpenQuery: identifiers from 1.
    virtual int AddQueryResult(TKvScriptQueryResult AResult) = 0;
    virtual const TKvScriptQueryResult* QueryResult(int AId) const = 0;
};

// The context of the script that runs now.
struct TKvScriptRunContext {
    IKvScriptSource* MetaSource = nullptr;
    IKvScriptEnvironment* Environment = nullptr;
    IKvScriptLink* ExtraLink = nullptr;
    IKvScriptRunner* MetaScript = nullptr;
    TField* CurrentField = nullptr;
};

// The context the host functions read.
const TKvScriptRunContext& ScriptRunContext();

// Sets the context for one run and gives the previous one back when the run ends, so a run
// started while another pumps messages never leaves its context to the outer run.
class TKvScriptRunScope {
public:
    explicit TKvScriptRunScope(const TKvScriptRunContext& AContext);
    ~TKvScriptRunScope();
    TKvScriptRunScope(const TKvScriptRunScope&) = delete;
    TKvScriptRunScope& operator=(const TKvScriptRunScope&) = delete;

private:
    TKvScriptRunContext FSaved;
};

// Installs every host function into the function library (SetScriptHostFunction); SetFunctions
// registers them from then on. Safe to call more than once.
void InstallScriptHostFunctions();

// SQL text encoded for a script string constant and back: apostrophe, TAB, CR LF.
QString SQLEncode(const QString& AText);
QString SQLDecode(const QString& AText);

// True when a query of a script's host function met a database error since the last call, which
// clears it: the runner then tells the script's failure as a database error.
bool TakeScriptDatabaseFailure();
