#pragma once
// The message store over one data access library, and the facade the rest of the system uses.
//
//   TKvMessageAdapter messages;
//   messages.SetConnectionList(aliases);       // the connections of the configuration
//   messages.SetConnectionAlias(alias);        // the configured message alias
//   messages.SetUser(user); messages.SetComputerName(KvComputerName());
//   messages.Prepare();                        // picks the library by the connection object
//   messages.CheckUnreadedMessages(); TDataSet* unread = messages.GetUnreadedMessages();
//
// The facade, its library adapter, its connection and its unread-messages set are not safe for
// concurrent use: the message reader and the interface thread take turns (KvMessageReader.h).
#include "Common/KvMessage.h"
#include "Common/KvMessageSQLDialect.h"

#include <QList>
#include <QPointer>

class IKvAliasConnections;
class TClientDataSet;
class TDataSet;
class TParams;
template <typename T> class QSet;

// The messages dataset: field names in column order.
namespace KvMessageFields {
inline const QString Code_Message = QStringLiteral("Code_Message");
inline const QString Text = QStringLiteral("Text");
inline const QString Date = QStringLiteral("Date");
inline const QString Sender = QStringLiteral("Sender");
inline const QString Aim = QStringLiteral("Aim");
inline const QString ReportFile = QStringLiteral("ReportFile");
inline const QString Link = QStringLiteral("Link");
inline const QString ReadFlag = QStringLiteral("ReadFlag");
inline const QString Code_MessageType = QStringLiteral("Code_MessageType");
} // namespace KvMessageFields

class TKvCustomMessageAdapter : public TComponent {
    Q_OBJECT
public:
    explicit TKvCustomMessageAdapter(QObject* AOwner = nullptr);
    ~TKvCustomMessageAdapter() override;

    virtual QObject* GetConnection() const = 0;
    virtual void SetConnection(QObject* AConnection) = 0;
    QObject* Connection() const { return GetConnection(); }
    virtual void SetComputerName(const QString& Value) { FComputerName = Value; }
    virtual void SetGroup(const QString& Value) { SetGroups({Value}); }
    // A workstation whose user holds several roles reads the messages of every one of them: each
    // select and change runs once per group (a message of the user or computer is kept once).
    virtual void SetGroups(const QStringList& Value);
    QStringList Groups() const;
    virtual void SetUser(const QString& Value) { FUser = Value; }
    virtual void SetSqlDialect(const QString& Value);
    const QString& ComputerName() const { return FComputerName; }
    const QString& Group() const { return FGroup; }
    const QString& User() const { return FUser; }
    const QString& SqlDialect() const { return FSqlDialect; }
    const QString& ConnectionAlias() const { return FConnectionAlias; }
    void SetConnectionAlias(const QString& Value) { FConnectionAlias = Value; }
    // Only an administrator may send a shut-down message (refused otherwise).
    bool AdminMode() const { return FAdminMode; }
    virtual void SetAdminMode(bool Value) { FAdminMode = Value; }

    // The set the last CheckUnreadedMessages filled (empty before the first), oldest first.
    virtual TDataSet* GetUnreadedMessages();
    TDataSet* UnreadedMessages() { return GetUnreadedMessages(); }
    // Inserts one row with the message's codes, text, sender, computer, recipient, file and link
    // (an empty file or link is stored as null).
    virtual void SendMessage(TKvMessage* AMessage);
    // A new message owned by the adapter, all fields empty.
    virtual TKvMessage* CreateMessage();
    // Reads the unread messages of this user, group or computer afresh.
    virtual void CheckUnreadedMessages();
    // The rows CheckUnreadedMessages would put into the unread set, read without touching it (the
    // message reader's own thread reads them so), and the unread set filled from such rows.
    QList<QVariantList> ReadUnreadRows();
    void TakeUnreadRows(const QList<QVariantList>& ARows);
    // A new set (owned by the adapter until the caller frees it) with every message of this user,
    // group or computer, newest first.
    virtual TDataSet* GetAllMessages();
    virtual void ReadMessage(int ACodeMessage);
    virtual void ReadAllMessages();
    virtual void DeleteAllMessages();
    // The sender and computer become User and ComputerName; the recipient kind and name are set.
    virtual void SendMessageToUser(TKvMessage* AMessage, const QString& AUserName);
    virtual void SendMessageToUserList(TKvMessage* AMessage, const QStringList& AUserList);
    virtual void SendMessageToGroup(TKvMessage* AMessage, const QString& AGroup);
    virtual void SendMessageToGroupList(TKvMessage* AMessage, const QStringList& AGroupList);
    virtual void SendMessageToComputer(TKvMessage* AMessage, const QString& AComputer);
    virtual void SendMessageToComputerList(TKvMessage* AMessage, const QStringList& AComputerList);

    // The dialect object of SqlDialect, created on first use.
    TKvMessageSQLDialect* GetMessageSQLDialect();
    // A new empty messages set owned by the adapter.
    TClientDataSet* CreateMessagesDataSet();
    // The current row of a messages set into a message.
    static void FillMessageFromDataSet(TKvMessage* AMessage, TDataSet* ADataSet);

protected:
    enum TStatement { stUnread, stAll, stReadMessage, stReadAll, stSend, stDelete };
    // The statement of a library, prepared on first use with the dialect's text.
    virtual TParams& PrepareStatement(TStatement AStatement) = 0;
    // Opens a prepared select; runs a prepared command.
    virtual TDataSet* OpenSelect(TStatement AStatement) = 0;
    virtual void ExecStatement(TStatement AStatement) = 0;
    // The transactions of the library (nothing for the libraries that commit each statement).
    virtual void BeginRead() {}
    virtual void EndRead() {}
    virtual void BeginWrite() {}
    virtual void CommitWrite() {}
    virtual void RollbackWrite() {}
    void CheckConnection() const;

private:
    void BindRecipients(TParams& AParams, const QString& AGroup) const;
    static void ReadRows(TDataSet* ASource, QList<QVariantList>& ARows, QSet<int>& ASeen);
    static void WriteRows(const QList<QVariantList>& ARows, TClientDataSet* ATarget);
    void FillSet(TStatement AStatement, TClientDataSet* ATarget);
    void ReadSet(TStatement AStatement, TClientDataSet* ATarget);
    QList<QVariantList> ReadStatementRows(TStatement AStatement);
    void Write(const std::function<void()>& AWork);
    void SendToList(TKvMessage* AMessage, TAimType AType, const QString& ATypeName, const QStringList& AList);

    QString FUser;
    QString FGroup;
    QStringList FGroups;
    QString FComputerName;
    QString FConnectionAlias;
    QString FSqlDialect;
    bool FAdminMode = false;
    TKvMessageSQLDialect* FMessageSqlDialect = nullptr;
    TClientDataSet* FUnreadedMessages = nullptr;
};

// Over a BDE database (TDatabase): six queries, each statement committed on its own.
class TKvBDEMessageAdapter : public TKvCustomMessageAdapter {
    Q_OBJECT
public:
    explicit TKvBDEMessageAdapter(QObject* AOwner = nullptr);
    QObject* GetConnection() const override;
    void SetConnection(QObject* AConnection) override;

protected:
    TParams& PrepareStatement(TStatement AStatement) override;
    TDataSet* OpenSelect(TStatement AStatement) override;
    void ExecStatement(TStatement AStatement) override;

private:
    QPointer<QObject> FConnection;
    QList<class TQuery*> FQueries;
};

// Over an ADO connection: two queries and four commands, each statement committed on its own.
class TKvADOMessageAdapter : public TKvCustomMessageAdapter {
    Q_OBJECT
public:
    explicit TKvADOMessageAdapter(QObject* AOwner = nullptr);
    QObject* GetConnection() const override;
    void SetConnection(QObject* AConnection) override;

protected:
    TParams& PrepareStatement(TStatement AStatement) override;
    TDataSet* OpenSelect(TStatement AStatement) override;
    void ExecStatement(TStatement AStatement) override;

private:
    QPointer<QObject> FConnection;
    class TADOQuery* FUnread;
    class TADOQuery* FAll;
    QList<class TADOCommand*> FCommands;
    QList<bool> FPrepared;
};

// Over a Firebird database: the selects in a read transaction that is committed after each, the
// changes in a write transaction; sending to several recipients is one transaction.
class TKvIBXMessageAdapter : public TKvCustomMessageAdapter {
    Q_OBJECT
public:
    explicit TKvIBXMessageAdapter(QObject* AOwner = nullptr);
    QObject* GetConnection() const override;
    void SetConnection(QObject* AConnection) override;
    class TIBTransaction* ReadTransaction() const { return FReadTransaction; }
    class TIBTransaction* WriteTransaction() const { return FWriteTransaction; }

protected:
    TParams& PrepareStatement(TStatement AStatement) override;
    TDataSet* OpenSelect(TStatement AStatement) override;
    void ExecStatement(TStatement AStatement) override;
    void BeginRead() override;
    void EndRead() override;
    void BeginWrite() override;
    void CommitWrite() override;
    void RollbackWrite() override;

private:
    QPointer<QObject> FConnection;
    class TIBTransaction* FReadTransaction;
    class TIBTransaction* FWriteTransaction;
    QList<class TIBQuery*> FStatements;
};

class TKvMessageAdapterFactory : public TComponent {
    Q_OBJECT
public:
    explicit TKvMessageAdapterFactory(QObject* AOwner = nullptr) : TComponent(AOwner) {}
    // An adapter owned by the factory for a connection of its library; null for any other.
    virtual TKvCustomMessageAdapter* CreateAdapter(QObject* AConnection) = 0;
};

class TKvBDEMessageAdapterFactory : public TKvMessageAdapterFactory {
    Q_OBJECT
public:
    using TKvMessageAdapterFactory::TKvMessageAdapterFactory;
    TKvCustomMessageAdapter* CreateAdapter(QObject* AConnection) override;
};

class TKvADOMessageAdapterFactory : public TKvMessageAdapterFactory {
    Q_OBJECT
public:
    using TKvMessageAdapterFactory::TKvMessageAdapterFactory;
    TKvCustomMessageAdapter* CreateAdapter(QObject* AConnection) override;
};

class TKvIBXMessageAdapterFactory : public TKvMessageAdapterFactory {
    Q_OBJECT
public:
    using TKvMessageAdapterFactory::TKvMessageAdapterFactory;
    TKvCustomMessageAdapter* CreateAdapter(QObject* AConnection) override;
};

// The facade: takes the connection of ConnectionAlias from the connection list, picks the
// library adapter by the class of that connection object and the dialect by the connection's
// dialect name, and forwards every operation ("MessageAdapter component not prepared" before
// Prepare).
class TKvMessageAdapter : public TKvCustomMessageAdapter {
    Q_OBJECT
public:
    explicit TKvMessageAdapter(QObject* AOwner = nullptr);
    ~TKvMessageAdapter() override;

    template <class TFactory>
    void RegisterAdapterFactory() { FAdapterFactories << new TFactory(this); }

    bool Prepared() const { return FPrepared; }
    IKvAliasConnections* ConnectionList() const { return FConnectionList; }
    void SetConnectionList(IKvAliasConnections* AList) { FConnectionList = AList; }
    TKvCustomMessageAdapter* AdapterImp() const { return FAdapterImp; }
    void Prepare();

    QObject* GetConnection() const override { return FConnection; }
    void SetConnection(QObject* AConnection) override;
    void SetComputerName(const QString& Value) override;
    void SetGroups(const QStringList& Value) override;
    void SetUser(const QString& Value) override;
    void SetAdminMode(bool Value) override;
    TDataSet* GetUnreadedMessages() override;
    void SendMessage(TKvMessage* AMessage) override;
    TKvMessage* CreateMessage() override;
    void CheckUnreadedMessages() override;
    TDataSet* GetAllMessages() override;
    void ReadMessage(int ACodeMessage) override;
    void ReadAllMessages() override;
    void DeleteAllMessages() override;
    void SendMessageToUser(TKvMessage* AMessage, const QString& AUserName) override;
    void SendMessageToUserList(TKvMessage* AMessage, const QStringList& AUserList) override;
    void SendMessageToGroup(TKvMessage* AMessage, const QString& AGroup) override;
    void SendMessageToGroupList(TKvMessage* AMessage, const QStringList& AGroupList) override;
    void SendMessageToComputer(TKvMessage* AMessage, const QString& AComputer) override;
    void SendMessageToComputerList(TKvMessage* AMessage, const QStringList& AComputerList) override;

protected:
    TParams& PrepareStatement(TStatement) override;
    TDataSet* OpenSelect(TStatement) override { return nullptr; }
    void ExecStatement(TStatement) override {}

private:
    TKvCustomMessageAdapter* Imp() const;

    QList<TKvMessageAdapterFactory*> FAdapterFactories;
    QPointer<QObject> FConnection;
    TKvCustomMessageAdapter* FAdapterImp = nullptr;
    bool FPrepared = false;
    IKvAliasConnections* FConnectionList = nullptr;
};

namespace KvMessageText {
inline const QString NotPrepared = QStringLiteral("MessageAdapter component not prepared");
inline const QString ConnectionFixed = QStringLiteral("Cannot change connection property after prepare call");
inline const QString AliasNotFound = QStringLiteral("MessageAdapter error. Connection with alias \"%1\" not found");
inline const QString NoFactory = QStringLiteral("MessageAdapter factory for given connection type not registered");
inline const QString InvalidConnection = QStringLiteral("Invalid connection type");
inline const QString ShutdownRefused = QStringLiteral("Сообщение о завершении работы может отправить только администратор");
} // namespace KvMessageText
