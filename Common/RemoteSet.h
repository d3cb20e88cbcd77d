#pragma once
// The list of known configurations of the workstation (name, folder, identifier), kept in the
// workstation file as three parallel lists and the identifier counter "REMOTEID".
#include <QDialog>

class QAction;
class QToolBar;
class TKvComPanel;
class TKvCoolDBGrid;

class TfrmRemoteSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRemoteSet(QWidget* AOwner = nullptr);

    // Builds the columns, remembers the file and loads it.
    void Prepare(const QString& AFileName);
    void LoadFromFile(const QString& AFileName);
    void SaveToFile(const QString& AFileName);
    // The title of the configuration in APath ("remote.ini"); a folder without it is reported.
    static QString SeeRemoteCaption(const QString& APath);
    // The name of the current row when the form closed.
    const QString& SelectedRemoteName() const { return FSelectedRemoteName; }

    void AddRow();
    void DeleteRow();
    void MoveUp();
    void MoveDown();
    void DeleteAll();
    void InsertVariable();
    // Chooses the current row's folder; a cancel drops a row being added.
    void ChooseFolder();

    int RowCount() const;
    // Name, folder and identifier of a row.
    QStringList Row(int AIndex) const;

    // Appends a row with a name and a folder; its identifier comes from the counter on saving.
    void AppendRow(const QString& AName, const QString& APath);

    void done(int r) override;

private:
    struct TUi {
        TKvCoolDBGrid* grdRemote = nullptr;
        QToolBar* tbMain = nullptr;
        TKvComPanel* pnlButtons = nullptr;
        QAction* actAdd = nullptr;
        QAction* actDelete = nullptr;
        QAction* actUp = nullptr;
        QAction* actDown = nullptr;
        QAction* actDeleteAll = nullptr;
        QAction* actInsertVariable = nullptr;
        QAction* actChooseFolder = nullptr;
    };
    TUi FUi;
    QString FFileName;
    QString FSelectedRemoteName;
    bool FAdding = false;
};
