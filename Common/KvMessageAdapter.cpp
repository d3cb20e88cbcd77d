#include "Common/KvMessageAdapter.h"

#include "Common/KvAliasConnections.h"
#include "Common/UlvoSecurity.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/db/LostConnection.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/ado/AdoDataSets.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/db/sql/Params.h"
#include "framework/db/sql/TransactionCalls.h"

#include <QSet>
#include <algorithm>

bool KvMayObeyShutdown(const TKvMessage& AMessage)
{
    return AMessage.Code_MessageType == int(TMessageType::mtShutdown) && AMessage.Sender == KvAdminUserName;
}

namespace {

struct TMessageField {
    const char* Name;
    TFieldType Type;
    int Size;
    bool Required;
    const char* Label; // null: hidden
    const char* Column;
};

const TMessageField kFields[] = {
    {"Code_Message", ftInteger, 0, true, nullptr, "CODE_MESSAGE"},
    {"Code_Importance", ftInteger, 0, true, nullptr, "CODE_IMPORTANCE"},
    {"Code_AimType", ftInteger, 0, true, nullptr, "CODE_AIMTYPE"},
    {"Code_MessageType", ftInteger, 0, true, nullptr, "CODE_MESSAGETYPE"},
    {"Text", ftString, 255, false, "Текст сообщения", "ATEXT"},
    {"Date", ftDateTime, 0, true, "Дата отправки", "BYDATE"},
    {"Sender", ftString, 63, true, "Отправитель", "SENDERNAME"},
    {"Computer", ftString, 63, false, "Компьютер отправителя", "COMPUTER"},
    {"Aim", ftString, 63, true, "Получатель", "AIM"},
    {"AimType", ftString, 50, true, "Тип получателя", "AIMTYPE_NAME"},
    {"MessageType", ftString, 35, true, "Тип сообщения", "MESSAGETYPE_NAME"},
    {"Importance", ftString, 50, true, "Важность", "IMPORTANCE_NAME"},
    // A link or file name is opened as it was sent: cut to 50 characters it would open another
    // one (or nothing). The stores keep 255, the compose dialog takes 240.
    {"ReportFile", ftString, 255, false, "Файл", "REPORT_FILE"},
    {"Link", ftString, 255, false, "Ссылка", "LINK"},
    {"ReadFlag", ftBoolean, 0, true, "Прочитано", "READFLAG"},
};

void SetStringOrNull(TParam& AParam, const QString& AValue)
{
    if (AValue.isEmpty()) {
        AParam.SetDataType(ftString);
        AParam.Clear();
    } else {
        AParam.SetAsString(AValue);
    }
}

} // namespace

// ---- TKvCustomMessageAdapter ----

TKvCustomMessageAdapter::TKvCustomMessageAdapter(QObject* AOwner)
    : TComponent(AOwner)
{
    // Made here, on the creating thread: the polling thread refills it.
    FUnreadedMessages = CreateMessagesDataSet();
}

TKvCustomMessageAdapter::~TKvCustomMessageAdapter() = default;

void TKvCustomMessageAdapter::SetSqlDialect(const QString& Value)
{
    if (Value != FSqlDialect || !FMessageSqlDialect) {
        delete FMessageSqlDialect;
        // Made now, on the configuring thread: statements may be prepared on the polling thread.
        FMessageSqlDialect = TKvMessageSQLDialect::Create(Value, this);
    }
    FSqlDialect = Value;
}

TKvMessageSQLDialect* TKvCustomMessageAdapter::GetMessageSQLDialect()
{
    if (!FMessageSqlDialect)
        FMessageSqlDialect = TKvMessageSQLDialect::Create(FSqlDialect, this);
    return FMessageSqlDialect;
}

TClientDataSet* TKvCustomMessageAdapter::CreateMessagesDataSet()
{
    auto* ds = new TClientDataSet(this);
    for (const TMessageField& f : kFields)
        ds->FieldDefs().Add(QString::fromLatin1(f.Name), f.Type, f.Size, f.Required);
    ds->CreateDataSet();
    for (const TMessageField& f : kFields) {
        TField* field = ds->FieldByName(QString::fromLatin1(f.Name));
        field->SetRequired(f.Required);
        if (f.Label)
            field->SetDisplayLabel(QString::fromUtf8(f.Label));
        else
            field->SetVisible(false);
    }
    return ds;
}

TKvMessage* TKvCustomMessageAdapter::CreateMessage()
{
    return new TKvMessage(this);
}

void TKvCustomMessageAdapter::FillMessageFromDataSet(TKvMessage* AMessage, TDataSet* ADataSet)
{
    auto s = [ADataSet](const char* name) { return ADataSet->FieldByName(QString::fromLatin1(name))->AsString(); };
    auto i = [ADataSet](const char* name) { return ADataSet->FieldByName(QString::fromLatin1(name))->AsInteger(); };
    AMessage->Code_Message = i("Code_Message");
    AMessage->Code_Importance = i("Code_Importance");
    AMessage->Code_AimType = i("Code_AimType");
    AMessage->Code_MessageType = i("Code_MessageType");
    AMessage->Text = s("Text");
    AMessage->Date = ADataSet->FieldByName(QStringLiteral("Date"))->AsDateTime();
    AMessage->Sender = s("Sender");
    AMessage->Computer = s("Computer");
    AMessage->Aim = s("Aim");
    AMessage->AimType = s("AimType");
    AMessage->MessageType = s("MessageType");
    AMessage->Importance = s("Importance");
    AMessage->ReportFile = s("ReportFile");
    AMessage->Link = s("Link");
    AMessage->ReadFlag = ADataSet->FieldByName(QStringLiteral("ReadFlag"))->AsBoolean();
}

void TKvCustomMessageAdapter::CheckConnection() const
{
    if (!GetConnection())
        throw EKvMessage(KvMessageText::InvalidConnection);
}

void TKvCustomMessageAdapter::BindRecipients(TParams& AParams, const QString& AGroup) const
{
    AParams.ParamByName(QStringLiteral("AUSERNAME")).SetAsString(FUser);
    AParams.ParamByName(QStringLiteral("AGROUPNAME")).SetAsString(AGroup);
    AParams.ParamByName(QStringLiteral("ACOMPUTERNAME")).SetAsString(FComputerName);
}

QStringList TKvCustomMessageAdapter::Groups() const
{
    return FGroups.isEmpty() ? QStringList{FGroup} : FGroups;
}

void TKvCustomMessageAdapter::SetGroups(const QStringList& Value)
{
    FGroups = Value;
    FGroup = Value.value(0);
}

void TKvCustomMessageAdapter::ReadRows(TDataSet* ASource, QList<QVariantList>& ARows, QSet<int>& ASeen)
{
    for (ASource->First(); !ASource->Eof(); ASource->Next()) {
        // A message of the user or the computer comes back once per group: it is kept once.
        const int code = ASource->FieldByName(QStringLiteral("CODE_MESSAGE"))->AsInteger();
        if (ASeen.contains(code))
            continue;
        ASeen.insert(code);
        QVariantList row;
        for (const TMessageField& f : kFields) {
            TField* src = ASource->FieldByName(QString::fromLatin1(f.Column));
            if (f.Type == ftBoolean)
                row << QVariant(!src->IsNull() && src->AsInteger() == 1);
            else if (src->IsNull())
                row << QVariant();
            else if (f.Type == ftString)
                row << QVariant(src->AsString().left(f.Size));
            else if (f.Type == ftDateTime)
                row << QVariant(src->AsDateTime());
            else
                row << QVariant(src->AsInteger());
        }
        ARows << row;
    }
}

void TKvCustomMessageAdapter::WriteRows(const QList<QVariantList>& ARows, TClientDataSet* ATarget)
{
    ATarget->EmptyDataSet();
    for (const QVariantList& row : ARows) {
        ATarget->Append();
        try {
            for (int i = 0; i < int(std::size(kFields)); ++i) {
                TField* dst = ATarget->FieldByName(QString::fromLatin1(kFields[i].Name));
                const QVariant& v = row.at(i);
                if (!v.isValid())
                    dst->Clear();
                else if (kFields[i].Type == ftDateTime)
                    dst->SetAsDateTime(v.toDouble());
                else
                    dst->SetValue(v);
            }
            ATarget->Post();
        } catch (...) {
            ATarget->Cancel();
            throw;
        }
    }
    ATarget->First();
}

void TKvCustomMessageAdapter::FillSet(TStatement AStatement, TClientDataSet* ATarget)
{
    // A store whose server restarted since the last read: the read meets the lost connection and
    // runs once more on the connection attached anew.
    KvRunWithReconnect([&] { ReadSet(AStatement, ATarget); }, {}, QString());
}

void TKvCustomMessageAdapter::ReadSet(TStatement AStatement, TClientDataSet* ATarget)
{
    WriteRows(ReadStatementRows(AStatement), ATarget);
}

QList<QVariantList> TKvCustomMessageAdapter::ReadUnreadRows()
{
    QList<QVariantList> rows;
    KvRunWithReconnect([&] { rows = ReadStatementRows(stUnread); }, {}, QString());
    return rows;
}

void TKvCustomMessageAdapter::TakeUnreadRows(const QList<QVariantList>& ARows)
{
    GetUnreadedMessages();
    WriteRows(ARows, FUnreadedMessages);
}

QList<QVariantList> TKvCustomMessageAdapter::ReadStatementRows(TStatement AStatement)
{
    CheckConnection();
    TParams& params = PrepareStatement(AStatement);
    const QStringList groups = Groups();
    QList<QVariantList> rows;
    QSet<int> seen;
    BeginRead();
    try {
        for (const QString& group : groups) {
            BindRecipients(params, group);
            TDataSet* q = OpenSelect(AStatement);
            try {
                ReadRows(q, rows, seen);
            } catch (...) {
                q->Close();
                throw;
            }
            q->Close();
        }
    } catch (...) {
        EndRead();
        throw;
    }
    EndRead();
    if (groups.size() > 1) {
        // The selects' own order (unread oldest first, all newest first) over every group.
        const int date = 5;
        const bool newestFirst = AStatement == stAll;
        std::stable_sort(rows.begin(), rows.end(), [=](const QVariantList& a, const QVariantList& b) {
            return newestFirst ? a.at(date).toDouble() > b.at(date).toDouble() : a.at(date).toDouble() < b.at(date).toDouble();
        });
    }
    return rows;
}

TDataSet* TKvCustomMessageAdapter::GetUnreadedMessages()
{
    if (!FUnreadedMessages)
        FUnreadedMessages = CreateMessagesDataSet();
    return FUnreadedMessages;
}

void TKvCustomMessageAdapter::CheckUnreadedMessages()
{
    GetUnreadedMessages();
    FillSet(stUnread, FUnreadedMessages);
}

TDataSet* TKvCustomMessageAdapter::GetAllMessages()
{
    std::unique_ptr<TClientDataSet> all(CreateMessagesDataSet());
    FillSet(stAll, all.get());
    return all.release();
}

void TKvCustomMessageAdapter::Write(const std::function<void()>& AWork)
{
    // Nothing of a write that met a lost connection stays on the server: it runs once more.
    KvRunWithReconnect(
        [&] {
            CheckConnection();
            TTransactionCalls calls([this] { BeginWrite(); }, [this] { CommitWrite(); }, [this] { RollbackWrite(); });
            TTransactionGuard transaction(calls);
            AWork();
            transaction.Commit();
        },
        {}, QString());
}

void TKvCustomMessageAdapter::ReadMessage(int ACodeMessage)
{
    Write([&] {
        PrepareStatement(stReadMessage).ParamByName(QStringLiteral("CODE_MESSAGE")).SetAsInteger(ACodeMessage);
        ExecStatement(stReadMessage);
    });
}

void TKvCustomMessageAdapter::ReadAllMessages()
{
    Write([&] {
        TParams& params = PrepareStatement(stReadAll);
        for (const QString& group : Groups()) {
            BindRecipients(params, group);
            ExecStatement(stReadAll);
        }
    });
}

void TKvCustomMessageAdapter::DeleteAllMessages()
{
    Write([&] {
        TParams& params = PrepareStatement(stDelete);
        for (const QString& group : Groups()) {
            BindRecipients(params, group);
            ExecStatement(stDelete);
        }
    });
}

void TKvCustomMessageAdapter::SendMessage(TKvMessage* AMessage)
{
    CheckConnection();
    TParams& p = PrepareStatement(stSend);
    p.ParamByName(QStringLiteral("CODE_IMPORTANCE")).SetAsInteger(AMessage->Code_Importance);
    p.ParamByName(QStringLiteral("CODE_AIMTYPE")).SetAsInteger(AMessage->Code_AimType);
    p.ParamByName(QStringLiteral("CODE_MESSAGETYPE")).SetAsInteger(AMessage->Code_MessageType);
    p.ParamByName(QStringLiteral("ATEXT")).SetAsString(AMessage->Text);
    p.ParamByName(QStringLiteral("SENDERNAME")).SetAsString(AMessage->Sender);
    p.ParamByName(QStringLiteral("COMPUTER")).SetAsString(AMessage->Computer);
    p.ParamByName(QStringLiteral("AIM")).SetAsString(AMessage->Aim);
    SetStringOrNull(p.ParamByName(QStringLiteral("REPORT_FILE")), AMessage->ReportFile);
    SetStringOrNull(p.ParamByName(QStringLiteral("LINK")), AMessage->Link);
    ExecStatement(stSend);
}

void TKvCustomMessageAdapter::SendToList(TKvMessage* AMessage, TAimType AType, const QString& ATypeName,
                                         const QStringList& AList)
{
    if (AList.isEmpty())
        return;
    if (AMessage->Code_MessageType == int(TMessageType::mtShutdown) && !FAdminMode)
        throw EKvMessage(KvMessageText::ShutdownRefused);
    Write([&] {
        AMessage->Code_AimType = AType;
        AMessage->AimType = ATypeName;
        AMessage->Sender = FUser;
        AMessage->Computer = FComputerName;
        for (const QString& aim : AList) {
            AMessage->Aim = aim;
            SendMessage(AMessage);
        }
    });
}

void TKvCustomMessageAdapter::SendMessageToUser(TKvMessage* AMessage, const QString& AUserName)
{
    SendToList(AMessage, atUser, QStringLiteral("User"), {AUserName});
}

void TKvCustomMessageAdapter::SendMessageToUserList(TKvMessage* AMessage, const QStringList& AUserList)
{
    SendToList(AMessage, atUser, QStringLiteral("User"), AUserList);
}

void TKvCustomMessageAdapter::SendMessageToGroup(TKvMessage* AMessage, const QString& AGroup)
{
    SendToList(AMessage, atGroup, QStringLiteral("Group"), {AGroup});
}

void TKvCustomMessageAdapter::SendMessageToGroupList(TKvMessage* AMessage, const QStringList& AGroupList)
{
    SendToList(AMessage, atGroup, QStringLiteral("Group"), AGroupList);
}

void TKvCustomMessageAdapter::SendMessageToComputer(TKvMessage* AMessage, const QString& AComputer)
{
    SendToList(AMessage, atComputer, QStringLiteral("Computer"), {AComputer});
}

void TKvCustomMessageAdapter::SendMessageToComputerList(TKvMessage* AMessage, const QStringList& AComputerList)
{
    SendToList(AMessage, atComputer, QStringLiteral("Computer"), AComputerList);
}

// ---- BDE ----

namespace {

QString StatementText(TKvMessageSQLDialect* d, int AStatement)
{
    switch (AStatement) {
    case 0: return d->SqlUnreadedMessages();
    case 1: return d->SqlAllMessages();
    case 2: return d->SqlReadMessage();
    case 3: return d->SqlReadAllMessages();
    case 4: return d->SqlSendMessage();
    default: return d->SqlDeleteMessages();
    }
}

} // namespace

TKvBDEMessageAdapter::TKvBDEMessageAdapter(QObject* AOwner)
    : TKvCustomMessageAdapter(AOwner)
{
    for (int i = 0; i < 6; ++i)
        FQueries << new TQuery(this);
}

QObject* TKvBDEMessageAdapter::GetConnection() const { return FConnection; }

void TKvBDEMessageAdapter::SetConnection(QObject* AConnection)
{
    auto* db = qobject_cast<TDatabase*>(AConnection);
    if (!db)
        throw EKvMessage(KvMessageText::InvalidConnection);
    FConnection = db;
    for (TQuery* q : std::as_const(FQueries))
        q->SetDatabase(db);
}

TParams& TKvBDEMessageAdapter::PrepareStatement(TStatement AStatement)
{
    TQuery* q = FQueries.at(AStatement);
    if (!q->Prepared()) {
        q->SetSQL(StatementText(GetMessageSQLDialect(), AStatement));
        q->Prepare();
    }
    return q->Params();
}

TDataSet* TKvBDEMessageAdapter::OpenSelect(TStatement AStatement)
{
    TQuery* q = FQueries.at(AStatement);
    q->Open();
    return q;
}

void TKvBDEMessageAdapter::ExecStatement(TStatement AStatement)
{
    FQueries.at(AStatement)->ExecSQL();
}

// ---- ADO ----

TKvADOMessageAdapter::TKvADOMessageAdapter(QObject* AOwner)
    : TKvCustomMessageAdapter(AOwner)
    , FUnread(new TADOQuery(this))
    , FAll(new TADOQuery(this))
{
    for (int i = 0; i < 4; ++i)
        FCommands << new TADOCommand(this);
    FPrepared = QList<bool>(6, false);
}

QObject* TKvADOMessageAdapter::GetConnection() const { return FConnection; }

void TKvADOMessageAdapter::SetConnection(QObject* AConnection)
{
    auto* c = qobject_cast<TADOConnection*>(AConnection);
    if (!c)
        throw EKvMessage(KvMessageText::InvalidConnection);
    FConnection = c;
    FUnread->SetConnection(c);
    FAll->SetConnection(c);
    for (TADOCommand* cmd : std::as_const(FCommands))
        cmd->SetConnection(c);
}

TParams& TKvADOMessageAdapter::PrepareStatement(TStatement AStatement)
{
    const bool first = !FPrepared[AStatement];
    FPrepared[AStatement] = true;
    const QString text = first ? StatementText(GetMessageSQLDialect(), AStatement) : QString();
    if (AStatement == stUnread || AStatement == stAll) {
        TADOQuery* q = AStatement == stUnread ? FUnread : FAll;
        if (first)
            q->SetSQL(text);
        return q->Params();
    }
    TADOCommand* cmd = FCommands.at(AStatement - 2);
    if (first)
        cmd->SetCommandText(text);
    return cmd->Parameters();
}

TDataSet* TKvADOMessageAdapter::OpenSelect(TStatement AStatement)
{
    TADOQuery* q = AStatement == stUnread ? FUnread : FAll;
    q->Open();
    return q;
}

void TKvADOMessageAdapter::ExecStatement(TStatement AStatement)
{
    FCommands.at(AStatement - 2)->Execute();
}

// ---- IBX ----

TKvIBXMessageAdapter::TKvIBXMessageAdapter(QObject* AOwner)
    : TKvCustomMessageAdapter(AOwner)
    , FReadTransaction(new TIBTransaction(this))
    , FWriteTransaction(new TIBTransaction(this))
{
    FReadTransaction->SetDefaultAction(taCommit);
    for (const char* p : {"read", "read_committed", "rec_version", "nowait"})
        FReadTransaction->Params().Add(QString::fromLatin1(p));
    FWriteTransaction->SetDefaultAction(taRollback);
    for (const char* p : {"read_committed", "rec_version", "nowait"})
        FWriteTransaction->Params().Add(QString::fromLatin1(p));
    for (int i = 0; i < 6; ++i) {
        auto* q = new TIBQuery(this);
        q->SetTransaction(i < 2 ? FReadTransaction : FWriteTransaction);
        FStatements << q;
    }
}

QObject* TKvIBXMessageAdapter::GetConnection() const { return FConnection; }

void TKvIBXMessageAdapter::SetConnection(QObject* AConnection)
{
    auto* db = qobject_cast<TIBDatabase*>(AConnection);
    if (!db)
        throw EKvMessage(KvMessageText::InvalidConnection);
    FConnection = db;
    FReadTransaction->SetDefaultDatabase(db);
    FWriteTransaction->SetDefaultDatabase(db);
    for (int i = 0; i < FStatements.size(); ++i) {
        FStatements[i]->SetDatabase(db);
        FStatements[i]->SetTransaction(i < 2 ? FReadTransaction : FWriteTransaction);
    }
}

TParams& TKvIBXMessageAdapter::PrepareStatement(TStatement AStatement)
{
    TIBQuery* q = FStatements.at(AStatement);
    if (!q->Prepared()) {
        q->SetSQL(StatementText(GetMessageSQLDialect(), AStatement));
        q->Prepare();
    }
    return q->Params();
}

TDataSet* TKvIBXMessageAdapter::OpenSelect(TStatement AStatement)
{
    TIBQuery* q = FStatements.at(AStatement);
    q->Open();
    return q;
}

void TKvIBXMessageAdapter::ExecStatement(TStatement AStatement)
{
    FStatements.at(AStatement)->ExecSQL();
}

void TKvIBXMessageAdapter::BeginRead()
{
    if (!FReadTransaction->InTransaction())
        FReadTransaction->StartTransaction();
}

void TKvIBXMessageAdapter::EndRead()
{
    if (FReadTransaction->InTransaction())
        FReadTransaction->Commit();
}

void TKvIBXMessageAdapter::BeginWrite()
{
    if (!FWriteTransaction->InTransaction())
        FWriteTransaction->StartTransaction();
}

void TKvIBXMessageAdapter::CommitWrite()
{
    if (FWriteTransaction->InTransaction())
        FWriteTransaction->Commit();
}

void TKvIBXMessageAdapter::RollbackWrite()
{
    if (FWriteTransaction->InTransaction())
        FWriteTransaction->Rollback();
}

// ---- factories ----

TKvCustomMessageAdapter* TKvBDEMessageAdapterFactory::CreateAdapter(QObject* AConnection)
{
    if (!qobject_cast<TDatabase*>(AConnection))
        return nullptr;
    auto* a = new TKvBDEMessageAdapter(this);
    a->SetConnection(AConnection);
    return a;
}

TKvCustomMessageAdapter* TKvADOMessageAdapterFactory::CreateAdapter(QObject* AConnection)
{
    if (!qobject_cast<TADOConnection*>(AConnection))
        return nullptr;
    auto* a = new TKvADOMessageAdapter(this);
    a->SetConnection(AConnection);
    return a;
}

TKvCustomMessageAdapter* TKvIBXMessageAdapterFactory::CreateAdapter(QObject* AConnection)
{
    if (!qobject_cast<TIBDatabase*>(AConnection))
        return nullptr;
    auto* a = new TKvIBXMessageAdapter(this);
    a->SetConnection(AConnection);
    return a;
}

// ---- the facade ----

TKvMessageAdapter::TKvMessageAdapter(QObject* AOwner)
    : TKvCustomMessageAdapter(AOwner)
{
    RegisterAdapterFactory<TKvBDEMessageAdapterFactory>();
    RegisterAdapterFactory<TKvADOMessageAdapterFactory>();
    RegisterAdapterFactory<TKvIBXMessageAdapterFactory>();
}

TKvMessageAdapter::~TKvMessageAdapter()
{
    qDeleteAll(FAdapterFactories);
    FAdapterFactories.clear();
}

void TKvMessageAdapter::SetConnection(QObject* AConnection)
{
    if (FPrepared)
        throw EKvMessage(KvMessageText::ConnectionFixed);
    FConnection = AConnection;
}

void TKvMessageAdapter::SetComputerName(const QString& Value)
{
    TKvCustomMessageAdapter::SetComputerName(Value);
    if (FAdapterImp)
        FAdapterImp->SetComputerName(Value);
}

void TKvMessageAdapter::SetAdminMode(bool Value)
{
    TKvCustomMessageAdapter::SetAdminMode(Value);
    if (FAdapterImp)
        FAdapterImp->SetAdminMode(Value);
}

void TKvMessageAdapter::SetGroups(const QStringList& Value)
{
    TKvCustomMessageAdapter::SetGroups(Value);
    if (FAdapterImp)
        FAdapterImp->SetGroups(Value);
}

void TKvMessageAdapter::SetUser(const QString& Value)
{
    TKvCustomMessageAdapter::SetUser(Value);
    if (FAdapterImp)
        FAdapterImp->SetUser(Value);
}

void TKvMessageAdapter::Prepare()
{
    if (FPrepared)
        return;
    QString dialect = SqlDialect();
    delete FAdapterImp;
    FAdapterImp = nullptr;
    if (FConnectionList && !ConnectionAlias().isEmpty()) {
        IKvAliasConnection* entry = FConnectionList->FindAlias(ConnectionAlias());
        if (!entry)
            throw EKvMessage(KvMessageText::AliasNotFound.arg(ConnectionAlias()));
        entry->Connect();
        dialect = entry->SQLDialect();
        FConnection = entry->Connection();
    }
    for (TKvMessageAdapterFactory* f : std::as_const(FAdapterFactories)) {
        FAdapterImp = f->CreateAdapter(FConnection);
        if (FAdapterImp)
            break;
    }
    if (!FAdapterImp)
        throw EKvMessage(KvMessageText::NoFactory);
    FAdapterImp->SetSqlDialect(dialect);
    FAdapterImp->SetUser(User());
    FAdapterImp->SetGroups(Groups());
    FAdapterImp->SetComputerName(ComputerName());
    FAdapterImp->SetAdminMode(AdminMode());
    FPrepared = true;
}

TKvCustomMessageAdapter* TKvMessageAdapter::Imp() const
{
    if (!FPrepared || !FAdapterImp)
        throw EKvMessage(KvMessageText::NotPrepared);
    return FAdapterImp;
}

TParams& TKvMessageAdapter::PrepareStatement(TStatement)
{
    throw EKvMessage(KvMessageText::NotPrepared);
}

TDataSet* TKvMessageAdapter::GetUnreadedMessages() { return Imp()->GetUnreadedMessages(); }
void TKvMessageAdapter::SendMessage(TKvMessage* AMessage) { Imp()->SendMessage(AMessage); }
TKvMessage* TKvMessageAdapter::CreateMessage() { return Imp()->CreateMessage(); }
void TKvMessageAdapter::CheckUnreadedMessages() { Imp()->CheckUnreadedMessages(); }
TDataSet* TKvMessageAdapter::GetAllMessages() { return Imp()->GetAllMessages(); }
void TKvMessageAdapter::ReadMessage(int ACodeMessage) { Imp()->ReadMessage(ACodeMessage); }
void TKvMessageAdapter::ReadAllMessages() { Imp()->ReadAllMessages(); }
void TKvMessageAdapter::DeleteAllMessages() { Imp()->DeleteAllMessages(); }
void TKvMessageAdapter::SendMessageToUser(TKvMessage* AMessage, const QString& AUserName)
{
    Imp()->SendMessageToUser(AMessage, AUserName);
}
void TKvMessageAdapter::SendMessageToUserList(TKvMessage* AMessage, const QStringList& AUserList)
{
    Imp()->SendMessageToUserList(AMessage, AUserList);
}
void TKvMessageAdapter::SendMessageToGroup(TKvMessage* AMessage, const QString& AGroup)
{
    Imp()->SendMessageToGroup(AMessage, AGroup);
}
void TKvMessageAdapter::SendMessageToGroupList(TKvMessage* AMessage, const QStringList& AGroupList)
{
    Imp()->SendMessageToGroupList(AMessage, AGroupList);
}
void TKvMessageAdapter::SendMessageToComputer(TKvMessage* AMessage, const QString& AComputer)
{
    Imp()->SendMessageToComputer(AMessage, AComputer);
}
void TKvMessageAdapter::SendMessageToComputerList(TKvMessage* AMessage, const QStringList& AComputerList)
{
    Imp()->SendMessageToComputerList(AMessage, AComputerList);
}
