#pragma once
// The connection editor "Подключение": one connection's type, alias, login, password,
// connection string (with its chooser by type), SQL dialect, project or character set,
// authorisation, flags and a connection test. Every control the user changes writes into the
// editor's own working connection at once; the caller copies it out after OK.
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class TKvConnectionDescriptor;
class TKvConnectionList;

namespace KvConnectionEditorMsg {
inline const QString NoBDE = QStringLiteral("BDE не установлен");
inline const QString EmptyAlias = QStringLiteral("Поле алиас не заполнено");
} // namespace KvConnectionEditorMsg

// The data-link dialog's stand-in: the ADO connection string in the text editor (lines kept,
// CR LF between them); true and the new text on OK.
bool KvPromptAdoConnectionString(QString& AConnectionString, QWidget* AParent = nullptr);

// True when the connection logs on with its own login and password: one "Под общим именем", and
// a web or 1C tunnel whatever its kind (a tunnel sends the connection's own pair). Otherwise it
// logs on as the user of the program.
bool KvLogsOnWithOwnPair(const TKvConnectionDescriptor* AConnection);

class TfrmConnectionEditor : public QDialog {
    Q_OBJECT
public:
    // AConnections: the list that owns the editor (its criteria for providers); may be null.
    explicit TfrmConnectionEditor(bool ABDEExists, TKvConnectionList* AConnections = nullptr,
                                  QWidget* AParent = nullptr);
    ~TfrmConnectionEditor() override;

    TKvConnectionDescriptor* Descriptor() const { return FDescriptor; }
    const QString& Login() const { return FLogin; }
    void SetLogin(const QString& AValue) { FLogin = AValue; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& AValue) { FPassword = AValue; }
    const QString& OldAlias() const { return FOldAlias; }
    void SetSQLDialects(const QStringList& ADialects);
    void SetOnCheckConnection(std::function<void(TfrmConnectionEditor* Sender)> AValue)
    {
        FOnCheckConnection = std::move(AValue);
    }
    void DoCheckConnection();

    // The controls from a connection (copied into the working one). Null does nothing.
    void Init(const TKvConnectionDescriptor* ADescriptor);
    // The editor as a new connection starts: BDE offered when installed, else ADO chosen.
    void InitNew();
    void SetConnStr(const QString& AValue);
    const QString& ConnStr() const { return FConnStr; }
    // The BDE aliases into the alias list; "BDE не установлен" without BDE.
    void FillAliases();
    // What picking a type in the type list does.
    void PickType(int AIndex);
    // What picking an authorisation entry does.
    void PickAuthType(int AIndex);
    void ShowLogonPair();
    void PromtADOConnectionString();
    void PromtCorvexConnectionString();
    void TryConnect();

public slots:
    // OK is refused (the editor stays open, the reason shown) for an empty alias or a duplicate.
    void done(int AResult) override;

protected:
    // Esc closes the editor as Cancel only while the window itself has the keyboard focus: in one
    // of its controls it does nothing (and so does not drop what was typed).
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    enum TChooser { chNone, chADO, chCorvex, chFolder };
    void SetupType(const QString& AType, bool AByUser);
    void SetChooser(TChooser AChooser);
    void SetEditEnabled(QWidget* AEdit, bool AEnabled);
    void SelectDialect(const QString& ADialect);
    void RemoveOfferedAliases();
    void CheckClose();

    struct Ui;
    std::unique_ptr<Ui> ui;
    std::function<void(TfrmConnectionEditor* Sender)> FOnCheckConnection;
    TKvConnectionDescriptor* FDescriptor;
    TKvConnectionList* FConnections;
    bool FBDEExists;
    QString FOldAlias;
    QString FConnStr;
    QString FLogin;
    QString FPassword;
    TChooser FChooser = chNone;
};
