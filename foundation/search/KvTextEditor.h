#pragma once
// The modal plain-text editor "Введите текст": open, save, find, font size and insert variable.
#include <QDialog>
#include <QStringList>

class QAction;
class QPlainTextEdit;
class QToolBar;
class TKvComPanel;

class TfrmTextEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTextEditor(QWidget* parent = nullptr);

    // Shows AText; on OK AText takes the edited text and the answer is true.
    bool InputText(QString& AText);

    QString LastText() const { return FLastText; }
    QStringList VarValues;
    QStringList VarCaptions;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);

    void RunOpenFile();
    void RunSaveAs();
    void RunFind();
    void RunFindAgain();
    void RunFontSizePlus();
    void RunFontSizeMinus();
    void RunInsertVariable();

    QToolBar* ToolBar;
    QPlainTextEdit* memText;
    TKvComPanel* pnlButtons;
    QAction* actOpenFile;
    QAction* actSaveAs;
    QAction* actFind;
    QAction* actFindAgain;
    QAction* actFontSizePlus;
    QAction* actFontSizeMinus;
    QAction* actInsertVariable;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FindNext();

    QString FLastText;
    QString FFindText;
    int FLastFindPosition = 0;
    bool FReadOnly = false;
};

// Edits AText in a new editor; true and the new text on OK.
bool KvInputText(QString& AText);
