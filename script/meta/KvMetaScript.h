#pragma once
// The configured scripts of a configuration: named script texts with their SQL tabs, named
// parameter links and code templates; stored in one section of a settings file ("metascript.ini",
// section "METASCRIPT"), substituted and run against the data window that bound itself last.
#include "foundation/KvHostServices.h"
#include "framework/core/Component.h"
#include "script/meta/KvScriptFuncExt.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class TKvDataInputDlg;
class TKvIniFile;
class TField;
class TKvMetaScript;
struct TSqlColumn;

class TSQLTab {
public:
    explicit TSQLTab(const QString& AName) : FName(AName.trimmed()) {}
    const QString& Name() const { return FName; }
    void SetName(const QString& AName) { FName = AName; }
    const QString& Text() const { return FText; }
    void SetText(const QString& AText) { FText = AText; }

private:
    QString FName;
    QString FText;
};

class TScript {
public:
    explicit TScript(const QString& AName) : FName(AName.trimmed()) {}
    const QString& Name() const { return FName; }
    void SetName(const QString& AName) { FName = AName; }
    const QString& Text() const { return FText; }
    void SetText(const QString& AText) { FText = AText; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& ADescription) { FDescription = ADescription; }

    int TabCount() const { return int(FTabList.size()); }
    TSQLTab* Tab(int AIndex) const { return FTabList.at(size_t(AIndex)).get(); }
    TSQLTab* GetTabByName(const QString& AName) const;
    // With the name check (message and nil when refused).
    TSQLTab* AddTab(const QString& AName);
    // Without any check.
    void AddTab(std::unique_ptr<TSQLTab> ATab) { FTabList.push_back(std::move(ATab)); }
    bool DeleteTab(const QString& AName);
    bool RenameTab(const QString& AOldName, const QString& ANewName);
    void ClearTabs() { FTabList.clear(); }
    bool CheckTabName(const QString& AOldName, const QString& ANewName) const;

private:
    QString FName;
    QString FText;
    QString FDescription;
    std::vector<std::unique_ptr<TSQLTab>> FTabList;
};

enum TTemplateType { ttBuildIn = 0, ttCustom = 1 };
enum TTemplateLang { tlPascal = 0, tlSQL = 1 };
extern const QString LANG_NAME[2]; // "Паскаль", "SQL"

class TTemplate {
public:
    TTemplate(const QString& AName, const QString& ACode, TTemplateLang ALang, TTemplateType AType)
        : FName(AName), FCode(ACode), FType(AType), FLang(ALang) {}
    const QString& Name() const { return FName; }
    const QString& Code() const { return FCode; }
    TTemplateLang Lang() const { return FLang; }
    TTemplateType Type() const { return FType; }

private:
    QString FName;
    QString FCode;
    TTemplateType FType;
    TTemplateLang FLang;
};

// One configured parameter of a named link as the link chooser lists it: the type and sign as
// their words ("FILTER", "INFO", "SPECIAL", empty for an overlay; "=", ">", ... empty for a range).
struct TKvScriptLinkParam {
    QString Name, Type, FieldFrom, FieldTo, Sign, Value, Switch;
};

// What a named link offers beyond IKvScriptLink when it has it: its configured parameters in
// full, the input dialog it asks the user with, and its own editor.
class IKvScriptLinkDetails {
public:
    virtual ~IKvScriptLinkDetails() = default;
    virtual QList<TKvScriptLinkParam> ScriptParameterDetails() const = 0;
    virtual void SetScriptInputDialog(TKvDataInputDlg* ADialog) = 0;
    // Edits the link on a copy; true (taken over) on OK.
    virtual bool EditScriptLink() = 0;
};

using TScriptEvent = std::function<void(TKvMetaScript* Sender, QString& AScriptName)>;
// Makes a named link of the configuration (the data layer's TKvExtraLink).
using TKvScriptLinkFactory = std::function<std::unique_ptr<IKvScriptLink>()>;
// Shows the script editor over a copy; installed by the editor's unit. AScriptName: in the
// position to show and, for choosing, the chosen name; AChoose with AFilter as ChooseScript says.
using TKvScriptEditorCall = std::function<bool(TKvMetaScript* ACopy, QString& AScriptName, bool AChoose, bool AFilter)>;

class TKvMetaScript : public TComponent, public IKvScriptHost, public IKvScriptRunner {
    Q_OBJECT
public:
    explicit TKvMetaScript(QObject* AOwner = nullptr);
    ~TKvMetaScript() override;

    // Lists.
    int ScriptCount() const { return int(FScriptList.size()); }
    int TemplateCount() const { return int(FTemplateList.size()); }
    int LinkCount() const { return int(FLinkList.size()); }
    TScript* Script(int AIndex) const { return FScriptList.at(size_t(AIndex)).get(); }
    TTemplate* Template(int AIndex) const { return FTemplateList.at(size_t(AIndex)).get(); }
    IKvScriptLink* Link(int AIndex) const { return FLinkList.at(size_t(AIndex)).get(); }
    TScript* GetScriptByName(const QString& AName) const;
    IKvScriptLink* GetLinkByName(const QString& AName) const override;

    bool AddScript(std::unique_ptr<TScript> AScript);
    bool DeleteScript(const QString& AName);
    bool RenameScript(const QString& AOldName, const QString& ANewName);
    bool CheckScriptName(const QString& AOldName, const QString& ANewName) const;
    QString GetNewScriptName() const;

    IKvScriptLink* AddLink(const QString& AName);
    int AddLink(std::unique_ptr<IKvScriptLink> ALink);
    bool DeleteLink(const QString& AName);
    bool RenameLink(const QString& AOldName, const QString& ANewName);
    bool CheckLinkName(const QString& AOldName, const QString& ANewName) const;

    int AddTemplate(const QString& AName, const QString& ACode, TTemplateLang ALang, TTemplateType AType);
    void Clear();
    void ClearTemplates() { FTemplateList.clear(); }
    void ClearLinks() { FLinkList.clear(); }
    // Hands the parameter input dialog to every named link.
    void PrepareLinks();

    // Storage.
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const;
    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void SaveToFile(const QString& AFileName, const QString& ASection) const;
    void LoadFromIniFile(TKvIniFile* AIniFile, const QString& ASection); // scripts and links
    void SaveToIniFile(TKvIniFile* AIniFile, const QString& ASection) const;
    void CopyInformationTo(TKvMetaScript* AAcceptor) const;

    // Bindings. A binding ends by itself when the object that owns the bound source or link goes.
    void SetMetaSource(IKvScriptSource* AMetaSource) override;
    IKvScriptSource* MetaSource() const { return FMetaSource; }
    void SetEnvironment(IKvScriptEnvironment* AEnvironment) { FEnvironment = AEnvironment; }
    IKvScriptEnvironment* Environment() const { return FEnvironment; }
    void SetExtraLink(IKvScriptLink* ALink);
    IKvScriptLink* ExtraLink() const { return FExtraLink; }
    void SetCurrentField(TField* AField) { FCurrentField = AField; }
    TField* CurrentField() const { return FCurrentField; }
    void SetDataInputDlg(TKvDataInputDlg* ADialog);
    TKvDataInputDlg* DataInputDlg() const;
    void SetLinkFactory(TKvScriptLinkFactory AFactory) { FLinkFactory = std::move(AFactory); }
    const TKvScriptLinkFactory& LinkFactory() const { return FLinkFactory; }

    TScriptEvent OnStartScript;
    TScriptEvent OnEndScript;

    // Running.
    bool ExecuteScript(const QString& AScriptName);
    bool DoExecuteScriptEvent(QObject* ASender, const QString& AScriptName) override;
    bool DoGetScriptEvent(QObject* ASender, QString& AScriptName) override;
    void ExecuteScriptFromField(const QString& AScriptName, TField* AField) override;
    int RunningScripts() const override { return int(FRunning.size()); }
    void StopScriptsFrom(int ADepth) override;
    static QString PreTranslate(const QString& AText);
    QString ReplaceAll(const QString& AText, TScript* AScript);
    // The same macros in an SQL text run as it stands (an SQL tab run from the editor): each
    // value by the value rules of SQL where it stands.
    QString ReplaceAllInSql(const QString& ASql, TScript* AScript);

    // Editing on a copy (the editor unit installs the form).
    bool EditComponent();
    bool ChooseScript(QString& AScriptName, bool AFilter);
    static void SetEditorCall(TKvScriptEditorCall ACall);

    // Query results of OpenQuery: identifiers from 1.
    int AddQueryResult(TKvScriptQueryResult AResult) override;
    const TKvScriptQueryResult* QueryResult(int AId) const override;

private:
    // Throws when a bound source or link belongs to a window that has been closed.
    void CheckBindings() const;
    // The interpreters of the runs under way, the outermost first.
    std::vector<TKvScriptCalc*> FRunning;
    bool EditOrChoose(QString& AScriptName, bool AChoose, bool AFilter);
    void AddBuildInTemplates();

    std::vector<std::unique_ptr<TScript>> FScriptList;
    std::vector<std::unique_ptr<TTemplate>> FTemplateList;
    // The links and variables already asked while one text is replaced: each asks once.
    struct TSqlAsked {
        QList<IKvScriptLink*> Links;
        QStringList Variables;
    };
    QString ReplaceInSql(const QString& ASql, TScript* AScript, TSqlAsked& AAsked, bool AInScript);
    std::vector<std::unique_ptr<IKvScriptLink>> FLinkList;
    IKvScriptSource* FMetaSource = nullptr;
    QPointer<QObject> FMetaSourceLife;
    bool FMetaSourceGuarded = false;
    IKvScriptEnvironment* FEnvironment = nullptr;
    IKvScriptLink* FExtraLink = nullptr;
    QPointer<QObject> FExtraLinkLife;
    bool FExtraLinkGuarded = false;
    TField* FCurrentField = nullptr;
    QPointer<QObject> FDataInputDlg; // the dialog (a QObject) ends the binding when it goes
    TKvScriptLinkFactory FLinkFactory;
    std::vector<TKvScriptQueryResult> FQueries;
};
