#pragma once
// What the foundation, the application core and the data layer need of the code above them: the
// configured scripts, the main window with its data windows, the picture store and the audit
// recorder. The programs install their own implementations; tests install fakes.
#include "foundation/KvConst.h"
#include "foundation/KvIniFile.h"

#include <QImage>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

class QObject;
class QWidget;
class TDataSet;
class TField;
class TKvMetaSource;

class IKvScriptHost;
class ISqlConnection;

// The property a configured script leaves on a control it shows or hides (SetControlVisibility):
// a control that shows and hides itself by its own rules (a tool bar by its buttons) keeps the
// script's word.
inline constexpr char KvScriptVisibleProperty[] = "KvScriptVisible";

// A meta source as the configured scripts see it. The data layer's TKvMetaSource implements it.
class IKvScriptSource {
public:
    virtual ~IKvScriptSource() = default;
    // The object whose destruction ends every binding to this source (its window or itself): a
    // script bound to a closed window fails with an error instead of reaching freed memory.
    virtual QObject* ScriptLifetime() = 0;
    // The edit data set (record functions, field macros); null when there is none.
    virtual TDataSet* ScriptDataSet() = 0;
    virtual TDataTechnology ScriptTechnology() const = 0;
    // The open connection for SQL of a script: AAlias trimmed, empty or
    // "SCRIPT_CURRENT_CONNECTION" for the source's own; null when the source's technology runs no
    // SQL of scripts. Connection errors are thrown.
    virtual ISqlConnection* ScriptConnection(const QString& AAlias) = 0;
    // The source's own text hook applied to a script text before it runs (none: the text).
    virtual QString ReplaceScriptText(const QString& AText) { return AText; }
    // Hooks the source's script events (before insert, after open, ...) to AHost, or unhooks them.
    virtual void SetScriptHost(IKvScriptHost* AHost) = 0;
};

// A parameter link between windows (TKvExtraLink) as the configured scripts see it.
class IKvScriptLink : public IKvIniSerializable {
public:
    virtual QObject* ScriptLifetime() { return nullptr; } // null: lives as long as its owner says
    virtual QString Name() const = 0;
    virtual void SetName(const QString& AName) = 0;
    // The parameters by name with their values: the configured ones in order, then the received.
    virtual QList<QPair<QString, QString>> ScriptParameters() const = 0;
    // Asks the user for the parameters (when the link says so) and reads the outside values.
    virtual void AskParameters() = 0;
};

// The environment variables of the application (TKvEnvironment) as the scripts see them.
class IKvScriptEnvironment {
public:
    virtual ~IKvScriptEnvironment() = default;
    virtual QStringList VariableNames() const = 0;          // in order
    virtual bool HasVariable(const QString& AName) const = 0; // exact name, case counted
    virtual QString VariableValue(const QString& AName) const = 0;
    virtual void SetVariableValue(const QString& AName, const QString& AValue) = 0; // memory only
    virtual QString VariableAction(const QString& AName) const = 0; // empty: no action
    // Runs the variable's action, which may change its value; failures are thrown.
    virtual void CallVariable(const QString& AName) = 0;
};

// The configured scripts of the application, bound to one meta source at a time.
class IKvScriptHost {
public:
    virtual ~IKvScriptHost() = default;
    // Makes AMetaSource the scripts' current source and hooks its script events to this host; a
    // null source only clears the binding.
    virtual void SetMetaSource(IKvScriptSource* AMetaSource) = 0;
    // Runs the script of that (trimmed) name with the bound source; false for an empty name. A
    // missing or failing script is shown and the caller goes on; a script that leaves a text in
    // "SCRIPT_EXTERNALEXCEPTION", or one bound to a window that has closed, raises EKvException.
    virtual bool DoExecuteScriptEvent(QObject* ASender, const QString& AScriptName) = 0;
    // Opens the script editor positioned on AScriptName; true with the chosen name on OK.
    virtual bool DoGetScriptEvent(QObject* ASender, QString& AScriptName) = 0;
    // Makes AField the scripts' current field and runs the named script (nothing for an empty name).
    virtual void ExecuteScriptFromField(const QString& AScriptName, TField* AField) = 0;
    // The runs of this host under way (nested ones counted), and a stop for those started after
    // the first ADepth of them: each ends before its next statement.
    virtual int RunningScripts() const { return 0; }
    virtual void StopScriptsFrom(int ADepth) { (void)ADepth; }
};

// The main window and the services it gives the data windows and their dialogs.
class IKvMainWindowServices {
public:
    virtual ~IKvMainWindowServices() = default;
    // Opens the menu window named by AWindow.Window to pick a record; the answer carries Value,
    // DisplayStr and Accepted.
    virtual TAskWindowRec CallModal(const TAskWindowRec& AWindow) = 0;
    // Runs the menu row named by AWindow.Window as if chosen from the menu.
    virtual TAskWindowRec CallMenu(const TAskWindowRec& AWindow) = 0;
    // The environment's window pick ("Вызываемое окно не найдено." when the window is unknown).
    virtual TAskWindowRec EnvironmentCallWindow(const TAskWindowRec& AWindow) = 0;
    // The menu-item choice; true with the chosen code in ACode.
    virtual bool ChooseWindowCode(QObject* ASender, int& ACode, const QString& AMethod) = 0;
    // Connects the alias of a meta source (its connect event) and reconnects one after a lost connection.
    virtual void OrganizeConnection(TKvMetaSource* AMetaSource, const QString& ADatabaseName) = 0;
    virtual void OrganizeReconnection(QObject* ASender, const QString& ADatabaseName) = 0;
    virtual void RestartConnections() = 0;
    // DATEBEGIN, DATEEND, USERCAPTION, USERROLES, HOST, else the environment variable's value.
    virtual QString EnvironmentVariable(const QString& AVariable) = 0;
    // Replaces the built-in macros "[USER_NAME]", "[USER_ROLES]", "[HOST]" and "[ULVOVERSION]".
    virtual QString ReplaceInsideVariables(const QString& AText) = 0;
    // The record history and the deleted records of a window ("Плагин анализа журналов None не
    // поддерживает данную функцию" when no log database is configured).
    virtual void ShowRecordHistory(TKvMetaSource* ASource, int AWindowId) = 0;
    virtual void ShowRecordDeleteHistory(int AWindowId) = 0;
    // Offers a window's export wizard over a data set.
    virtual void ExportDataSet(TDataSet* ADataSet, const QString& AFileName) = 0;
};

// The pictures of the configuration ("bitmap.bin"), looked up by name without regard to case.
class IKvPictureStore {
public:
    virtual ~IKvPictureStore() = default;
    virtual int Count() const = 0;
    virtual QString Name(int AIndex) const = 0;
    // -1 when no picture has the name.
    virtual int IndexOf(const QString& AName) const = 0;
    // A null image when the index or name is unknown.
    virtual QImage Image(int AIndex) const = 0;
    QImage ImageByName(const QString& AName) const { return Image(IndexOf(AName)); }
};

// One event of the audit trail.
struct TKvAuditEvent {
    QString UserName;       // the logged-in user's caption
    QString Action;         // a button's caption, "Начать редактирование", "Удаление", ...
    QString RunName;        // "ShowWindow", "Dialog.Execute", "Inner.Delete", a procedure name
    int WindowCode = -1;    // the window's code (its Tag), -1 for none
    QString InitialCaption; // the window's initial caption, or an editor page's caption
    QString Data;           // field values: "NAME|Caption=value" joined by "$FD$"
    QWidget* Form = nullptr; // the form whose screenshot goes with the event, when any
    QString Remark;         // free text (the error window's details)
};

// The audit recorder of a data window.
class IKvAuditSink {
public:
    virtual ~IKvAuditSink() = default;
    virtual void AddEvent(const TKvAuditEvent& AEvent) = 0;
    // Writes the buffered events to the day file.
    virtual void SaveEventList() = 0;
};
