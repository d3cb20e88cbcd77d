#include "rurad/KvConnectionTest.h"

#include "data/KvCDSCustomTunnel.h"
#include "data/KvConnectionList.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/ado/AdoConnectionString.h"
#include "framework/db/bde/Database.h"
#include "framework/db/bde/Session.h"
#include "framework/db/firebird/FbError.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/text/StringList.h"
#include "rurad/KvClientCorvexProvider.h"

#include <memory>

namespace {

// The text with the passwords in use and every "password=" value blanked.
QString Masked(const QString& text, const QStringList& secrets)
{
    QString t = MaskSecrets(text);
    for (const QString& s : secrets)
        if (!s.isEmpty())
            t.replace(s, QStringLiteral("***"));
    return t;
}

void ShowSuccess()
{
    Dialogs().MessageBox(Application()->Title(), KvConnectionTestMsg::Success, mbOK, mtInformation);
}

void ShowFailure(const std::exception& e, const QStringList& secrets)
{
    Dialogs().ShowError(Application()->Title(), KvConnectionTestMsg::Failure, {Masked(ExceptionMessage(e), secrets)});
}

void ShowOwnMessage(const std::exception& e, const QStringList& secrets)
{
    Dialogs().MessageBox(Application()->Title(), Masked(ExceptionMessage(e), secrets), mbOK, mtError);
}

// The login pair of a try: the connection's own, or the one passed for atUserName.
void Pair(const TKvConnectionDescriptor* c, const QString& login, const QString& password, QString& outLogin,
          QString& outPassword)
{
    if (c->AuthType() == atUserName) {
        outLogin = login;
        outPassword = password;
    } else if (c->AuthType() == atSharedName) {
        outLogin = c->Login();
        outPassword = c->Password();
    }
}

} // namespace

void KvTryConnect(TKvConnectionDescriptor* AConnection, const QString& ALogin, const QString& APassword)
{
    if (!AConnection)
        return;
    const QString& type = AConnection->ConnectionType();
    if (type == KvConnectionType::BDE)
        KvTryConnectBDE(AConnection, ALogin, APassword);
    else if (type == KvConnectionType::ADO)
        KvTryConnectADO(AConnection, ALogin, APassword);
    else if (type == KvConnectionType::IBX)
        KvTryConnectIBX(AConnection, ALogin, APassword);
    else if (type == KvConnectionType::CORVEX)
        KvTryConnectCorvex(AConnection);
    else
        KvTryConnectTunnel(AConnection);
}

void KvTryConnectBDE(TKvConnectionDescriptor* AConnection, const QString& ALogin, const QString& APassword)
{
    if (!AConnection->BDEExists()) {
        Application()->HandleException(EKvException(KvConnectionMsg::NoBDE), AConnection);
        return;
    }
    QString login, password;
    Pair(AConnection, ALogin, APassword, login, password);
    TSession& session = Session();
    const QString alias = AConnection->Alias();
    // The rewrite with the environment is for this try only: the registry keeps its own lines
    // (they may be saved to the alias file later).
    const QStringList before = session.GetAliasParams(alias);
    AConnection->BDEAliasParamReplace();
    // The try opens a database of its own: the session's database of the alias belongs to the
    // connection and to the windows' data sets on it, and stays as it is (open or closed, with
    // its own login).
    try {
        TDatabase temporary;
        temporary.Params().Add(QStringLiteral("USER NAME=") + login);
        temporary.Params().Add(QStringLiteral("PASSWORD=") + password);
        temporary.SetLoginPrompt(false);
        temporary.SetDatabaseName(alias);
        temporary.SetAliasName(alias);
        temporary.Open();
        ShowSuccess();
        temporary.Close();
    } catch (const std::exception& e) {
        ShowFailure(e, {password, AConnection->Password()});
    }
    if (session.IsAlias(alias) && session.GetAliasParams(alias) != before)
        session.ModifyAlias(alias, before);
}

void KvTryConnectADO(TKvConnectionDescriptor* AConnection, const QString& ALogin, const QString& APassword)
{
    QString login, password;
    Pair(AConnection, ALogin, APassword, login, password);
    try {
        TADOConnection connection;
        QStringList lines = SplitLines(AConnection->Param());
        AConnection->DoBeforeAliasReplace(lines);
        QString text;
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        connection.SetLoginPrompt(false);
        connection.SetConnectionString(TAdoConnectionString::WithLogon(text, login, password));
        connection.Open();
        ShowSuccess();
        connection.Close();
    } catch (const std::exception& e) {
        ShowFailure(e, {password, AConnection->Password()});
    }
}

void KvTryConnectIBX(TKvConnectionDescriptor* AConnection, const QString& ALogin, const QString& APassword)
{
    QString login, password;
    Pair(AConnection, ALogin, APassword, login, password);
    try {
        TIBDatabase db;
        QStringList lines = SplitLines(AConnection->Param());
        AConnection->DoBeforeAliasReplace(lines);
        db.SetDatabaseName(lines.join(QStringLiteral("\r\n")).trimmed());
        db.SetLoginPrompt(false);
        const QString charset = AConnection->Charset().trimmed();
        if (!charset.isEmpty())
            db.Params().Add(QStringLiteral("lc_ctype=") + charset);
        db.Params().Add(QStringLiteral("user_name=") + login);
        db.Params().Add(QStringLiteral("password=") + password);
        db.Open();
        ShowSuccess();
        db.Close();
    } catch (const EFbError& e) {
        ShowOwnMessage(e, {password, AConnection->Password()});
    } catch (const std::exception& e) {
        ShowFailure(e, {password, AConnection->Password()});
    }
}

void KvTryConnectCorvex(TKvConnectionDescriptor* AConnection)
{
    try {
        TKvClientCorvexProvider client;
        const QString param = AConnection->Param();
        client.SetProgID(TKvClientCorvexProvider::GetParamByName(param, QStringLiteral("ProgID")));
        client.SetServerName(TKvClientCorvexProvider::GetParamByName(param, QStringLiteral("ServerName")));
        client.SetRemote(TKvClientCorvexProvider::GetParamByName(param, QStringLiteral("Remote"))
                             .compare(QLatin1String("true"), Qt::CaseInsensitive)
                         == 0);
        client.LoadLibrary();
        ShowSuccess();
        client.UnloadLibrary();
    } catch (const std::exception& e) {
        ShowFailure(e, {AConnection->Password()});
    }
}

void KvTryConnectTunnel(TKvConnectionDescriptor* AConnection)
{
    try {
        std::unique_ptr<TKvCDSCustomTunnel> tunnel(AConnection->CreateTunnel());
        if (!tunnel)
            throw EKvException(KvConnectionMsg::TypeNotSupported);
        tunnel->Connect();
        ShowSuccess();
        tunnel->Disconnect();
    } catch (const std::exception& e) {
        ShowOwnMessage(e, {AConnection->Password()});
    }
}

void KvTryConnectCurrent(TKvConnectionList* AConnections)
{
    if (AConnections && AConnections->CurrentConnection())
        KvTryConnect(AConnections->CurrentConnection(), AConnections->Login(), AConnections->Password());
}
