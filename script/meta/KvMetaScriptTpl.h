#pragma once
// The chooser of code templates and of named links with their parameters, for the script editor.
#include "script/meta/KvMetaScript.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;
class QToolBar;

class TfrmTemplates : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTemplates(QWidget* AParent = nullptr);
    ~TfrmTemplates() override;

    void SetMetaScript(TKvMetaScript* AMetaScript) { FMetaScript = AMetaScript; }
    // Prepares the template page for the language; ShowTemplates also shows the form modally.
    void PrepareTemplates(TTemplateLang ALang);
    int ShowTemplates(TTemplateLang ALang);
    // Prepares the link page; ShowLinks also shows the form modally.
    void PrepareLinks();
    int ShowLinks();
    // The text to insert: the template's code, or "[" + link + "." + parameter + "]".
    QString GetResultString() const;

    QListWidget* List() const { return ListBox; }
    QTableWidget* Grid() const { return grdLinks; }
    QComboBox* Lang() const { return cbxLang; }

    void AddLink();
    void RenameLink();
    void DeleteLink();
    // The link's own editor; the grid shows the parameters again after OK.
    void EditLink();

private:
    void FillTemplates();
    void UpdateLinkActions();
    void ShowCurrent();

    TKvMetaScript* FMetaScript = nullptr;
    bool FLinksMode = false;
    QListWidget* ListBox = nullptr;
    QComboBox* cbxLang = nullptr;
    QWidget* pnlLang = nullptr;
    QToolBar* tlbLinks = nullptr;
    QStackedWidget* pages = nullptr;
    QPlainTextEdit* rchTemplate = nullptr;
    QTableWidget* grdLinks = nullptr;
};
