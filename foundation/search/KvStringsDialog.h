#pragma once
// The strings dialog: choose one entry of a list of "name=description" lines, optionally adding,
// renaming and deleting entries.
#include <QDialog>
#include <QFlags>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TKvComPanel;

enum TKvTypeModifyOptions { moChoose = 0x1, moAdd = 0x2, moEdit = 0x4, moDelete = 0x8 };
Q_DECLARE_FLAGS(TKvModifyOptions, TKvTypeModifyOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKvModifyOptions)

class TKvStringsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TKvStringsDialog(QWidget* parent = nullptr);

    // Shows AValues (lines without "=" get one appended); on OK with a selected entry sets AIndex
    // and answers true. After OK every line of AValues is reduced to its trimmed name.
    bool ChooseString(int& AIndex, QStringList& AValues, const QString& ACaption);
    // After ChooseString, per line of AValues: the index the line had when the dialog opened, or
    // -1 for a line the user added. A caller that keeps an object per line follows its lines
    // through deletes and additions with it.
    const QList<int>& LineOrigins() const { return FOrigins; }

    TKvModifyOptions Options() const { return FOptions; }
    void SetOptions(TKvModifyOptions value) { FOptions = value; }
    // Lines taken whole, as values without descriptions: a value that holds "=" is shown, edited
    // and returned as it stands.
    bool WholeLines() const { return FWholeLines; }
    void SetWholeLines(bool value) { FWholeLines = value; }

    // The hint of a description: longer than 20 characters, its first 20 and "...".
    static QString ShortHint(const QString& description);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TUi {
        QTreeWidget* TreeView1 = nullptr;
        QPlainTextEdit* memHint = nullptr;
        QMenu* popMain = nullptr;
        QAction* actAdd = nullptr;
        QAction* actEdit = nullptr;
        QAction* actDelete = nullptr;
        QAction* actChoose = nullptr;
        TKvComPanel* pnlButtons = nullptr;
    };
    void FillTree();
    void SelectIndex(int index);
    int SelectedIndex() const;
    void ShowDescription(QTreeWidgetItem* item);
    void DoChoose();
    void DoAdd();
    void DoEdit();
    void DoDelete();
    QString Name(const QString& line) const;
    QString Description(const QString& line) const;
    QString NewLine(const QString& text) const;

    TUi FUi;
    QStringList* FStrings = nullptr;
    QList<int> FOrigins;
    TKvModifyOptions FOptions = moChoose;
    bool FWholeLines = false;
};
