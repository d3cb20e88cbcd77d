#pragma once
// The connection list dialog "Подключения" and the list operations it runs: add, add by
// template, edit, delete, the four scripts, the dictionary, the BDE alias parameters or ADO
// string, the administration programs and the connection test. The dialog edits a copy of the
// program's list; OK takes the copy back.
//
//   KvEditConnectionList(&connections, this, [&](const TKvConnectionList* AEdited) {
//       KvSaveConnectionFiles(AEdited, app->RemotePath(), app->PlatformLocalFile());
//   });
#include "framework/core/Exception.h"

#include <QDialog>

#include <functional>

class QAction;
class TClientDataSet;
class TDataSource;
class TField;
class TKvComPanel;
class TKvContainer;
class TKvConnectionDescriptor;
class TKvConnectionList;
class TfrmConnectionEditor;

namespace KvConnectionsMsg {
inline const QString NotAssigned = QStringLiteral("Список подключений не инициализирован");
inline const QString DeleteQuestion = QStringLiteral("Вы действительно хотите удалить подключение ");
inline const QString SaveBDEQuestion = QStringLiteral("Сохранить в BDE новые настройки на будущее");
} // namespace KvConnectionsMsg

class EConnectionListNotAssigned : public EKvException {
public:
    using EKvException::EKvException;
};

// The list operations that open dialogs. All but AddConnection and CheckConnection work on the
// list's CurrentConnection and do nothing (false, null) without one.
class TKvConnectionListEditor {
public:
    explicit TKvConnectionListEditor(TKvConnectionList* AList, QWidget* AParent = nullptr);

    TKvConnectionList* List() const { return FList; }
    // The editor for a new connection; the new descriptor (in the list) or null.
    TKvConnectionDescriptor* AddConnection();
    // The same, the working connection starting as a copy of the current one.
    TKvConnectionDescriptor* AddMaketConnection();
    bool EditConnection();
    bool DeleteConnection();
    void EditScriptAfterConnect();
    void EditScriptBeforeDisconnect();
    void EditScriptStartApp();
    void EditScriptFinishApp();
    // BDE: the alias's parameter lines (saved to the alias file after a question); ADO: the string.
    void EditParameters();
    bool EditDictionary();
    // Raises "Алиас с именем %s уже существует" when the editor's alias is in the list (without case).
    void CheckConnection(TfrmConnectionEditor* Sender);
    void TryConnect();

private:
    TfrmConnectionEditor* CreateEditor();
    TKvConnectionDescriptor* AddFromEditor(TfrmConnectionEditor* AEditor);
    void EditScript(const QString& (TKvConnectionDescriptor::*AGet)() const,
                    void (TKvConnectionDescriptor::*ASet)(const QString&));
    // Lines edited in the text editor with the environment's (and optionally the list's) variables.
    bool EditText(QString& AText, bool AListVariables);

    TKvConnectionList* FList;
    QWidget* FParent;
};

class TfrmConnections : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConnections(QWidget* AParent = nullptr);
    ~TfrmConnections() override;

    TKvConnectionList* ConnectionList() const { return FConnectionList; }
    void SetConnectionList(TKvConnectionList* AValue) { FConnectionList = AValue; }
    // Fills the rows and builds the commands; EConnectionListNotAssigned without a list.
    void Prepare();
    TClientDataSet* Connections() const { return FConnections; }
    // The command of that caption (for the tool bar, the menu and tests); null before Prepare.
    QAction* Command(const QString& ACaption) const;
    // The grid of the connections with its commands (the program's data grid when one is
    // registered, see KvSetCommandGridMaker).
    TKvContainer* Grid() const { return FUi.grdConnections; }

    // OK first checks that the connection files can hold the list, then writes them with Save;
    // a refusal or a failed write is shown and the dialog stays open with every edit.
    void done(int AResult) override;
    std::function<void(const TKvConnectionList* AEdited)> Save;
    bool Saved() const { return FSaved; }

private:
    struct TUi {
        TKvContainer* grdConnections = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
        TDataSource* dsConnections = nullptr;
    };
    void AddCommand(const QString& AButton, std::function<void()> ARun);
    void AddCommandLine();
    // The row's connection made current; false when the grid has no row.
    bool FindRow();
    void AppendRow(const TKvConnectionDescriptor* ADescriptor, bool AListLogin);
    void WriteRow(const TKvConnectionDescriptor* ADescriptor, bool AListLogin);
    void StartProgram(const QString& AProgram, const QString& AMissing);

    TUi FUi;
    TKvConnectionList* FConnectionList = nullptr;
    bool FSaved = false;
    TClientDataSet* FConnections;
    TField* FActiveField = nullptr;
    TField* FAliasField = nullptr;
    TField* FTypeField = nullptr;
    TField* FLoginField = nullptr;
    TField* FAuthField = nullptr;
};

// The connection list dialog on a copy of AList; true and the copy taken back on OK. ASave, when
// given, writes the copy from the dialog's OK (see TfrmConnections::done).
bool KvEditConnectionList(TKvConnectionList* AList, QWidget* AParent = nullptr,
                          const std::function<void(const TKvConnectionList* AEdited)>& ASave = {});
