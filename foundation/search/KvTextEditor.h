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
    // Puts AText in the text box, as a report shown read-only does before the editor is shown; it is
    // the text Escape compares with.
    void SetText(const QString& AText);

    QString LastText() const { return FLastText; }
    // The variables offered by "Вставить переменную": the text inserted and its caption.
    const QStringList& VarValues() const { return FVarValues; }
    const QStringList& VarCaptions() const { return FVarCaptions; }
    void AddVariable(const QString& AValue, const QString& ACaption);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);

    void RunOpenFile();
    void RunSaveAs();
    void RunFind();
    void RunFindAgain();
    void RunFontSizePlus();
    void RunFontSizeMinus();
    void RunInsertVariable();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FindNext();

    // The editor's tool bar, buttons and commands, as the constructor makes them.
    struct TUi {
        QPlainTextEdit* memText = nullptr;
        QToolBar* ToolBar = nullptr;
        TKvComPanel* pnlButtons = nullptr;
        QAction* actOpenFile = nullptr;
        QAction* actSaveAs = nullptr;
        QAction* actFind = nullptr;
        QAction* actFindAgain = nullptr;
        QAction* actFontSizePlus = nullptr;
        QAction* actFontSizeMinus = nullptr;
        QAction* actInsertVariable = nullptr;
    };
    TUi FUi;

    QStringList FVarValues;
    QStringList FVarCaptions;
    QString FLastText;
    QString FFindText;
    int FLastFindPosition = 0;
    bool FReadOnly = false;
};

// Edits AText in a new editor; true and the new text on OK.
bool KvInputText(QString& AText);
