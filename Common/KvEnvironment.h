#pragma once
// The environment of a configured application: named variables set by actions (questions,
// input boxes, dialogs, value lists, window picks, system values) and used as text macros.
#include "Common/KvEnvironmentUi.h"
#include "foundation/KvConst.h"
#include "framework/core/Exception.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TKvIniFile;


class EKvEnvironmentError : public EKvException {
public:
    using EKvException::EKvException;
};

// The four variable types, as stored in "VAR_TYPE".
namespace KvEnvVarType {
inline const QString Local = QStringLiteral("Локальная");
inline const QString Server = QStringLiteral("Серверная");
inline const QString Dynamic = QStringLiteral("Динамическая");
inline const QString Restart = QStringLiteral("Рестаровая");
} // namespace KvEnvVarType

class TKvEnvVariable {
public:
    QString VarActionName;
    QString VarValue;
    QString VarName;
    QString VarFieldName;
    QString VarType;
    QString VarDefaultValue;
    bool VarDetected = false;
};

class TKvEnvAction {
public:
    QString ActType;
    QString ActFieldNames;   // ";"-separated
    QString ActFieldValues;  // "|"-separated, in the order of the field names
    QString ActName;         // also the question or prompt shown
    QString ActRemark;
    QStringList ActValueList;
};

// The variables in order, looked up by exact name.
class TKvEnvVariables {
public:
    int Count() const { return int(FItems.size()); }
    TKvEnvVariable* Items(int index) const { return FItems.at(size_t(index)).get(); }
    TKvEnvVariable* VariableByName(const QString& name) const;
    int IndexOf(const QString& name) const;
    // Appends a variable; an empty name becomes "%NEW_VAR_N_ " + (count before - 1) + "%".
    TKvEnvVariable* AddVariable(const QString& AVarName, const QString& AVarActionName, const QString& AVarFieldName,
                                const QString& AVarValue, const QString& AVarType, const QString& AVarDefaultValue,
                                bool AVarDetected);
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    void Move(int from, int to);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TKvEnvVariable>> FItems;
};

// The actions in order, looked up by exact name.
class TKvEnvActions {
public:
    int Count() const { return int(FItems.size()); }
    TKvEnvAction* Items(int index) const { return FItems.at(size_t(index)).get(); }
    TKvEnvAction* ActionByName(const QString& name) const;
    int IndexOf(const QString& name) const;
    TKvEnvAction* AddAction(const QString& AActName, const QString& AActType, const QString& AActFieldNames,
                            const QString& AActFieldValues, const QString& AActRemark,
                            const QStringList* AActValueList = nullptr);
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    void Move(int from, int to);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TKvEnvAction>> FItems;
};

enum TKvEnvironmentOption { eoListEdit = 0x1 };
Q_DECLARE_FLAGS(TKvEnvironmentOptions, TKvEnvironmentOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKvEnvironmentOptions)

class TKvEnvironment : public QObject {
    Q_OBJECT
public:
    using TCallEnvActionEvent = std::function<QString(TKvEnvAction* AAction, const QString& AVarName)>;
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TKvEnvironment(QObject* owner = nullptr);
    ~TKvEnvironment() override;

    TKvEnvVariables& Variables() { return FVariables; }
    const TKvEnvVariables& Variables() const { return FVariables; }
    TKvEnvActions& Actions() { return FActions; }
    const TKvEnvActions& Actions() const { return FActions; }
    QStringList& OutActions() { return FOutActions; }
    const QStringList& OutActions() const { return FOutActions; }
    QString Caption;
    TCallWindowEvent OnCallWindow;
    TCallEnvActionEvent OnCallVariable;
    // A variable of the restart type took a new value: the program restarts its work (closes its
    // windows, connects and builds its menu anew). False: the restart did not take place (a window
    // was kept open); the variables and the action then go back to their values before the call.
    std::function<bool(QObject* Sender)> OnRestartApplication;
    TKvEnvironmentOptions Options;

    // The user interaction of the actions; nullptr uses the program's dialogs.
    void SetUi(IKvEnvironmentUi* ui) { FUi = ui; }
    IKvEnvironmentUi* Ui() const;

    // Definitions ("envvar.ini", "ENVIRONMENT").
    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveToFile(const QString& AFileName, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection);
    // Values of the variables of one type ("FORCE_VARNAME", "FORCE_VARVALUE").
    void LoadVariablesFromFile(const QString& AFileName, const QString& ASection, const QString& AVarType);
    void LoadVariablesFromIni(TKvIniFile* AIniFile, const QString& ASection, const QString& AVarType);
    void SaveVariablesToFile(const QString& AFileName, const QString& ASection, const QString& AVarType);
    void SaveVariablesToIni(TKvIniFile* AIniFile, const QString& ASection, const QString& AVarType);
    // Action results ("ACTNAME", "ACTFIELDVALUES").
    void LoadActValuesFromFile(const QString& AFileName, const QString& ASection);
    void LoadActValuesFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveActValuesToFile(const QString& AFileName, const QString& ASection);
    void SaveActValuesToIni(TKvIniFile* AIniFile, const QString& ASection);
    // Value lists ("ACTVALUELIST" + position).
    void LoadListsFromFile(const QString& AFileName, const QString& ASection);
    void LoadListsFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveListsToFile(const QString& AFileName, const QString& ASection);
    void SaveListsToIni(TKvIniFile* AIniFile, const QString& ASection);

    // The value of the variable with exactly that name; a dynamic one runs its action first.
    // EKvEnvironmentError "Переменная не найдена " + name for a name that is no variable.
    QString GetVariableValue(const QString& AVarName);
    int GetVariableIndex(const QString& AVarName) const { return FVariables.IndexOf(AVarName); }
    bool CallVariable(const QString& AVarName);
    bool CallAction(TKvEnvAction* AAction, const QString& AValue);
    bool CallAction(const QString& AActName, const QString& AFieldName, const QString& AValue);

    // Replaces "[name]" of every variable by its value, the values' own names too, from the start
    // of the text: the first bracketed name that is no variable ends the replacement, so the names
    // after it stay as they stand (a name in other letter case is no variable). A value that names
    // itself again (or a cycle of names) ends it the same way, where the name comes back.
    QString ReplaceVariables(const QString& AText);
    // The same for SQL text (values are not expanded again): inside a quoted literal a value has its apostrophes doubled;
    // outside one it must be a number, NULL, a date "dd.mm.yyyy" or a well-formed quoted
    // literal, else EKvEnvironmentError names the variable.
    QString ReplaceVariablesInSql(const QString& ASql);

    void AddOutAction(const QString& AString) { FOutActions.append(AString); }
    // Edits a copy of the environment in its editor; true when it was taken back with OK.
    bool EditComponent();
    void CopyInformationTo(TKvEnvironment* AAcceptor) const;

    // The nine ready-made actions of the system.
    static QStringList SystemOutActions();

private:
    void ObtaineAllVarsByAction(TKvEnvAction* AAction);
    void SetValueOfActionVariables(TKvEnvAction* AAction, const QString& AValue);
    // Expands text from its start; stopped is set where the replacement ends (a bracketed name
    // that is no variable), and nothing after that point changes.
    QString Expand(const QString& text, QStringList& stack, QHash<QString, QString>& cache, bool sql, bool& stopped);

    TKvEnvVariables FVariables;
    TKvEnvActions FActions;
    QStringList FOutActions;
    IKvEnvironmentUi* FUi = nullptr;
};

// The dialogs of the running program; set by the program (or a later layer) at start-up.
void KvSetDefaultEnvironmentUi(IKvEnvironmentUi* ui);

// AText with the first "[NAME]" of each variable of AEnvironment replaced by the variable's value:
// its current value (GetVariableValue: a dynamic variable runs its action) when AAsk, otherwise
// the value it holds (nothing is asked, as at the login before any connection). A variable whose
// value cannot be had leaves its macro as it stands.
QString KvReplaceVariableMacros(const QString& AText, TKvEnvironment* AEnvironment, bool AAsk);
