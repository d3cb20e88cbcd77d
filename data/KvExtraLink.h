#pragma once
// The receiving end of the parameters one window passes to another: the parameters a window
// accepts (configured by the administrator) and those it received (the parameter text of the
// calling window or menu row). From them the link fills values (application variables, defaults,
// the user, the current record, the pressed button), builds the filter and the new-record values
// of the window's meta source and replaces the parameter macros ("[NAME]") in texts.
//
// Parameter values. A value is text; a value written as a well-formed SQL string literal
// ('O''Brien') stands for the text inside it. The calling side writes the values of string
// fields that way, so one value serves filters and SQL alike: a filter term quotes a plain value
// and takes a literal as it is, macros in SQL follow the SQL value rules, and plain texts
// (captions, new-record values) get the text inside the literal.
#include "data/KvMetaSource.h"
#include "data/KvSqlMacros.h"
#include "foundation/KvConst.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvHostServices.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Component.h"
#include "framework/db/ClientDataSet.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TClientDataSet;
class TKvDataInputDlg;
class TKvExtraLink;
class TKvMetaSource;
class TStringList;

// ---- Words of the parameter types and signs ----
// "FILTER", "INFO", "SPECIAL", "OVERLAY".
extern const QStringList PARAM_TYPE_NAMES;
// "=", ">", "<", "<>", ">=", "<=", "Внутри", "Внутри слева", "Внутри справа".
extern const QStringList PARAM_SIGN_NAMES;
QString KvParamTypeWord(TParameterType AType);
QString KvParamSignWord(TSign ASign);
// Exact lookups; any other word gives FILTER / "=".
TParameterType KvParamTypeFromWord(const QString& AWord);
TSign KvParamSignFromWord(const QString& AWord);
// Only "=", ">=", "<=", "<", ">", "<>"; the "Внутри" words and any other text give "=".
TSign KvParamPlainSignFromWord(const QString& AWord);

// ---- Parameter values ----
// True for a well-formed SQL string literal: quotes around, every quote inside doubled.
bool KvLinkValueIsLiteral(const QString& AValue);
// The text a value stands for: the inside of a literal with its quotes undoubled, else the value.
QString KvLinkValueText(const QString& AValue);
// The value as a literal: a literal as it is, any other text quoted with its quotes doubled.
QString KvLinkQuotedValue(const QString& AValue);
// A text as a literal, always quoted (a text that looks like a literal is quoted again).
QString KvLinkStringLiteral(const QString& AText);
// The receivers of a value in the form the calling side writes it (a quoted literal with its
// quotes doubled, NULL, a number, a date "dd.mm.yyyy"; the filter lines a plug-in library gets,
// the parameters of scripts and links):
// - NULL (any case, blanks around) stands for no value;
bool KvLinkValueIsNull(const QString& AValue);
// - as plain text, a literal is the text inside it and NULL is nothing;
QString KvLinkPlainText(const QString& AValue);
// - where a "[NAME]" stands in SQL text, in the code the value as it stands (the SQL value rules
//   then check it), in a literal, comment or quoted name its plain text;
QString KvLinkSqlText(const QString& AValue, TKvSqlContext AContext);
// - as a bound parameter, NULL a null, a literal its text, a whole or decimal number (a comma read
//   as a point) the number, a date the date, a date with its time the date and time, a time the
//   time, anything else the text.
QVariant KvLinkParamValue(const QString& AValue);
// One filter term: field, sign and the value as a literal ("FIELD=NULL" / "FIELD<>NULL" for the
// bare value NULL). The "Внутри" signs have no filter form and compare as "=".
QString KvLinkFilterTerm(const QString& AFieldTo, TSign ASign, const QString& AValue);

// ---- The parameter text ----
// One parameter as it travels: seven TAB-closed items (name, type, from, to, sign, value,
// switch). A TAB inside an item is written as a blank, so that a value never breaks the text.
struct TKvLinkParameterItems {
    QString Name, TypeWord, FieldFrom, FieldTo, SignWord, Value, Switch;
};
QString KvLinkParameterLine(const TKvLinkParameterItems& AItems);
// Cuts the text into parameters; a last item without its closing TAB is the rest of the text.
QList<TKvLinkParameterItems> KvParseLinkParameters(const QString& AText);

// The seven keys per parameter of a link's settings section and their counts ("PARAM_COUNT",
// "PARAM_NAME_Lines" ..., "PARAM_NAME_Line_0" ...). Loading reads the count from "PARAM_COUNT",
// else from "PARAM_NAME_Lines"; a missing sign reads as "=".
void KvSaveLinkParameters(TKvIniFile* AIniFile, const QString& ASection, const QList<TKvLinkParameterItems>& AItems);
QList<TKvLinkParameterItems> KvLoadLinkParameters(TKvIniFile* AIniFile, const QString& ASection);

// The switch words of the window link and their descriptions, as the editor offers them
// ("WORD=description" lines).
const QStringList& KvExtraLinkSwitchLines();

// ---- One parameter ----
class TKvExtraParameter {
public:
    QString ParamName;
    QString ParamFieldTo;
    QString ParamFieldFrom;
    QString ParamValue;
    TParameterType ParamType = ptFilter;
    QString ParamSwitch;
    TSign ParamSign = snEqual;

    // The trimmed upper-cased switch occurs in the trimmed upper-cased switch text.
    bool SwitchOn(const QString& ASwitch) const;
    // The text after the first occurrence of the switch word up to the next ";", trimmed.
    QString SwitchValue(const QString& ASwitch) const;
};

// The parameters of one link (configured or received).
class TKvExtraParameters {
public:
    explicit TKvExtraParameters(TKvExtraLink* ALink = nullptr) : ExtraLink(ALink) {}
    TKvExtraParameters(const TKvExtraParameters&) = delete;
    TKvExtraParameters& operator=(const TKvExtraParameters&) = delete;

    TKvExtraLink* ExtraLink;

    int Count() const { return int(FItems.size()); }
    TKvExtraParameter* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TKvExtraParameter* AddMetaParameter(const QString& AParamName, TParameterType AParamType,
                                        const QString& AParamFieldFrom, const QString& AParamFieldTo,
                                        const QString& AParamValue, const QString& AParamSwitch, TSign AParamSign);
    // Names compared trimmed and upper-cased; raises "Не найден параметер: " + name.
    TKvExtraParameter* ParameterByName(const QString& AParameterName) const;
    TKvExtraParameter* FindParameter(const QString& AParameterName) const;
    bool IsMetaParameterExists(const QString& AParameterName) const { return FindParameter(AParameterName); }
    void ParamsClear() { FItems.clear(); }
    void Assign(const TKvExtraParameters& ASource);

    // The parameter text, parameters separated by the character 15.
    QString ParametersText() const;
    void SetParametersText(const QString& AText);
    // The FILTER parameters as one filter expression, terms joined by " AND ".
    QString GetFilter() const;
    QString Filter() const { return GetFilter(); }
    // The link's parameters, then the application variables, replaced in a filter or SQL text.
    QString ReplaceVariablesToText(const QString& AText) const;

private:
    std::vector<std::unique_ptr<TKvExtraParameter>> FItems;
};

// The window link.
class TKvExtraLink : public TComponent, public IKvScriptLink {
    Q_OBJECT
public:
    explicit TKvExtraLink(QObject* AOwner = nullptr);
    ~TKvExtraLink() override;

    TKvExtraParameters& ExtraParameters() { return FExtraParameters; }
    const TKvExtraParameters& ExtraParameters() const { return FExtraParameters; }
    TKvExtraParameters& OutParameters() { return FOutParameters; }
    const TKvExtraParameters& OutParameters() const { return FOutParameters; }
    TKvMetaSource* MetaSource() const { return FMetaSource; }
    void SetMetaSource(TKvMetaSource* ASource) { FMetaSource = ASource; }
    TKvDataInputDlg* DataInputDlg() const { return FDataInputDlg; }
    void SetDataInputDlg(TKvDataInputDlg* ADialog) { FDataInputDlg = ADialog; }
    TClientDataSet* SpecialDataSet() const { return FSpecialDataSet; }
    TStringList& VariablesList() { return *FVariablesList; }

    // The variable lookup of the main window (working period, user, host, environment).
    TCallVariableEvent OnVariableEvent;
    QString CaptionTemplate;
    QString SpecialClientDataSetName = QStringLiteral("SpecialClientDataSet");
    QString CaptionDialog;

    // ---- The settings section (only the configured parameters are stored) ----
    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection) override;
    void SaveToFile(const QString& AFileName, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) override;

    // Runs the editor on a copy; true after OK (the link then takes the copy). ASave writes the
    // link from the editor's OK, which keeps the editor open when it fails.
    bool EditComponent(const std::function<void()>& ASave = {});
    // Copies configured and received parameters, caption template and variables list.
    void CopyInformationTo(TKvExtraLink* AAcceptor) const;

    // ---- Values ----
    void ReadOutside();
    void ReplaceDefault();
    // Asks the user for the INPUT_ parameters; false when the user refused.
    bool TalkToUser();
    bool AddCurrentFields();
    bool AddAnyValue(const QString& ASwitch, const QString& AName, const QString& AValue);
    bool CheckAnySwitch(const QString& ASwitch) const;
    void AddSpecialParameters();
    void AddOverlayParameters(const QString& AParametersText);

    // ---- The window's data ----
    // Filter, new-record values and the meta source's variables list.
    void ActivateParameters();
    void Filtering();
    void SetNewValues(const TKvExtraParameters& AParameters);

    // ---- Texts ----
    // "[NAME]" of every parameter (configured first) by the value's text with its quotes doubled,
    // the form for macros that stand inside quoted literals of scripts and report texts.
    QString ReplaceText(const QString& AText) const;
    // The same in SQL by the SQL value rules: inside a literal the text with its quotes doubled,
    // outside one a number, NULL, a date or a literal, anything else refused (EKvSqlMacroError).
    QString ReplaceTextInSql(const QString& ASql) const;
    // The value of a parameter by name (configured first); false when there is none.
    bool FindValue(const QString& AName, QString& AValue, bool AReceivedFirst = false) const;
    QString GetCaptionString() const;
    QString GetAllParametersText() const;
    void CreateSpecialClientDataSet(QObject* AOwner);

    bool CheckReady() const;
    bool CheckActive() const;
    void RunProc(const TNotifyEvent& AProc, QObject* Sender) const;

    // ---- What the configured scripts see ----
    QObject* ScriptLifetime() override { return parent(); }
    QString Name() const override { return TComponent::Name(); }
    void SetName(const QString& AName) override { TComponent::SetName(AName); }
    QList<QPair<QString, QString>> ScriptParameters() const override;
    void AskParameters() override;
    // The input dialog a named link of the scripts asks with, looked up when it asks.
    std::function<TKvDataInputDlg*()> DataInputDlgProvider;

private:
    TKvDataInputDlg* InputDialog() const;

    TKvExtraParameters FExtraParameters;
    TKvExtraParameters FOutParameters;
    QPointer<TKvMetaSource> FMetaSource;
    QPointer<TKvDataInputDlg> FDataInputDlg;
    QPointer<TClientDataSet> FSpecialDataSet;
    std::unique_ptr<TStringList> FVariablesList;
};

// Makes the named links of the configured scripts; each asks with the dialog the provider gives
// at the time it asks (the main window's parameter input dialog).
std::function<std::unique_ptr<IKvScriptLink>()>
KvExtraLinkFactory(std::function<TKvDataInputDlg*()> ADialogProvider = {});

// The filter text of a window link for plug-in procedures: a line name "=" value, closed by CR LF,
// for each received parameter and then each configured one; a name met before, letter case
// aside, is skipped, so the first value wins.
QString CreateFilterStr(const TKvExtraLink* AExtraLink);
