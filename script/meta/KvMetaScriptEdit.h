#pragma once
// The script editor: the scripts of a TKvMetaScript copy with their texts, descriptions and SQL
// tabs; adds, renames and deletes scripts and tabs, previews a text with its macros replaced and
// runs a script. Every text is a rich editor with its command buttons (file, find, font,
// colouring, variables) and the editor's own (template, function, link parameter, preview, run).
#include "foundation/search/KvCrayons.h"

#include <QDialog>

#include <functional>
#include <QString>
#include <QStringList>

class QAction;
class QTextEdit;
class TKvRichEdit;
class TKvScriptHighlighter;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TKvMetaScript;
class TScript;

class TfrmMetaScriptEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMetaScriptEditor(QWidget* AParent = nullptr);
    ~TfrmMetaScriptEditor() override;

    void SetMetaScript(TKvMetaScript* AMetaScript) { FMetaScript = AMetaScript; }
    TKvMetaScript* MetaScript() const { return FMetaScript; }
    void SetForChoose(bool AForChoose) { FForChoose = AForChoose; }
    void SetFilterBy(const QString& AFilter) { FFilterBy = AFilter; }
    void Prepare();
    void PositionTo(const QString& AName);
    QString SelectedScriptName() const;
    bool Changed() const { return FChanged; }
    // The text of the last preview.
    const QString& LastPreview() const { return FLastPreview; }

    // The actions, as the tool bar runs them.
    void AddScript();
    void EditScriptName();
    void DeleteScript();
    void SaveScript();
    void AddSQLTab();
    void EditSQLTab();
    void DeleteSQLTab();
    void RunPreviewScript();
    void RunExecuteScript();
    // The query of the active SQL page, its macros replaced, on the bound source's connection;
    // the rows are shown in the meta source's modal data view. A statement that returns no rows
    // is run in a transaction of its own and reported "Запрос не возвращает данных.".
    void RunExecuteSQL();
    void RunInsTemplate();
    void RunInsLinkParam();
    void RunInsFunction();
    // Puts AText into the caret's line at the caret and moves the caret after it.
    static void InsertText(const QString& AText, QTextEdit* AEditor);
    // "Пре-трансляция" does nothing; "Редактировать связи" opens the named links.
    void PreTranslate() {}
    void EditLinks();
    // OK: writes the open texts into the copy and closes.
    void AcceptEditor();

    QTreeWidget* Tree() const { return trvMetaScript; }
    QTabWidget* Pages() const { return pgcScript; }
    // The script text's rich editor and its text edit; the rich editor of a page (the script
    // text's or an SQL tab's; nullptr for the description).
    TKvRichEdit* ScriptEditor() const { return rchScriptText; }
    QTextEdit* ScriptText() const;
    static TKvRichEdit* PageEditor(QWidget* APage);
    QPlainTextEdit* Description() const { return memDescr; }
    QAction* Action(const QString& AName) const;

private:
    TScript* SelectedScript() const;
    // Before the selection leaves the script: tabs written, and the question about unsaved edits;
    // false to keep the selection.
    bool LeaveScript(TScript* AScript);
    // The texts the script file is to hold of the shown script (its SQL pages; with AWithText its
    // text and description too) fit the file's code page; otherwise the page is shown, the user
    // told naming it, and false.
    bool CheckShownTexts(bool AWithText);
    void ShowScript(TScript* AScript);
    void SaveTabs(TScript* AScript);
    void RemoveSQLPages();
    void AddTabPage(const QString& AName, const QString& AText);
    void SetSqlTabName(int AIndex, const QString& AName);
    QString SqlTabName(int AIndex) const;
    void RefillTree(const QString& ASelect);
    void UpdateActions();
    void EnableEditors();
    void OnCurrentItemChanged(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious);
    // A rich editor with the colouring, the common commands and then the page's own commands.
    TKvRichEdit* NewEditor(QWidget* AParent, bool ASqlPage);
    void FormCommonButtons(TKvRichEdit* ARichEdit);
    // The colouring of a rich editor: reserved words, spans and the environment's variables.
    void AddCrayons(TKvRichEdit* ARichEdit);
    void SetCrayons(TKvScriptHighlighter* AHighlighter);
    // The rich editor of the active page (nullptr on the description).
    TKvRichEdit* ActiveEditor() const;
    // Runs a command of the rich editor that changes only the look of the text (no edit).
    void Restyle(const std::function<void()>& ACommand);

    QTreeWidget* trvMetaScript = nullptr;
    QTabWidget* pgcScript = nullptr;
    TKvRichEdit* rchScriptText = nullptr;
    QPlainTextEdit* memDescr = nullptr;
    TKvMetaScript* FMetaScript = nullptr;
    bool FLoading = true;
    bool FChanged = false;
    bool FForChoose = false;
    bool FSwitching = false;
    QString FFilterBy;
    QString FShownScript; // the script whose texts the editors hold
    QString FLastPreview;
    QStringList FFuncNames;
    QStringList FFuncCaptions;
    TKvCrayons FVariableCrayons; // the environment's variables
    int FDataSetPref = 0;        // SQL runs so far
};

// Shows the editor modally over a copy (used by TKvMetaScript.EditComponent and ChooseScript).
bool KvRunMetaScriptEditor(TKvMetaScript* ACopy, QString& AScriptName, bool AChoose, bool AFilter);
