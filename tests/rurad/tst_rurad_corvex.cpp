// The data-provider client (load, lists, fetch, changes sent back, parameter lookup) against a
// provider inside the test process, and the provider connection dialog with its criteria.
#include "FakeCorvexProvider.h"

#include "data/KvConnectionList.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "foundation/KvUtils.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/StringList.h"
#include "rurad/KvClientCorvexProvider.h"
#include "rurad/KvProviderConnectionEditor.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

class TRuradCorvexTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void getParamByName_data();
    void getParamByName();
    void callsNeedALoadedProvider();
    void loadListsAndUnload();
    void fetchAndWriteBack();
    void failedFetchFetchesAgainLater();
    void registrySearch_data();
    void registrySearch();
    void connectionString_data();
    void connectionString();
    void dropDownListsProviders();
    void criteriaDialogChangesTheList();

private:
    QStringList FLog;
    TFakeCorvexProvider* FLast = nullptr;
};

void TRuradCorvexTest::initTestCase()
{
    KvRegisterCorvexProvider(QStringLiteral("{A1}"), QStringLiteral("Sklad.Provider.1"), [this] {
        FLast = new TFakeCorvexProvider(&FLog);
        return FLast;
    });
    KvSetCorvexClassValue(QStringLiteral("{A1}"), QStringLiteral("InprocServer32"), QString(), QStringLiteral("/opt/sklad.so"));
    KvRegisterCorvexProvider(QStringLiteral("{A2}"), QStringLiteral("Other.Server.1"), [] { return nullptr; });
    KvSetCorvexClassValue(QStringLiteral("{A2}"), QStringLiteral("InprocServer32"), QStringLiteral("Kind"),
                          QStringLiteral("Provider"));
    KvRegisterCorvexProvider(QStringLiteral("{A3}"), QStringLiteral("Broken.Provider.1"),
                             []() -> IKvCorvexProvider* { throw std::runtime_error("class not registered"); });
}

void TRuradCorvexTest::getParamByName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    const QString s = QStringLiteral("ProgID=A.B; ServerName=; Remote=False");
    QTest::newRow("empty server") << s << "ServerName" << "";
    QTest::newRow("case of the name") << s << "remote" << "False";
    QTest::newRow("progid") << s << "ProgID" << "A.B";
    QTest::newRow("missing") << s << "Port" << "";
    QTest::newRow("progid containing remote is found first")
        << "ProgID=Remote.Prov.1; ServerName=far; Remote=True" << "Remote" << "ProgID.Prov.1";
}

void TRuradCorvexTest::getParamByName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(TKvClientCorvexProvider::GetParamByName(text, name), value);
}

void TRuradCorvexTest::callsNeedALoadedProvider()
{
    TKvClientCorvexProvider client;
    const QString msg = KvCorvexMsg::NotLoaded;
    KV_EXPECT_THROW(client.GetInfo(), Exception, msg);
    KV_EXPECT_THROW(client.Connect(), Exception, msg);
    KV_EXPECT_THROW(client.Prepare(), Exception, msg);
    KV_EXPECT_THROW(client.GetTables(nullptr), Exception, msg);
    client.UnloadLibrary();
    client.SetProgID(QStringLiteral("No.Such.1"));
    KV_EXPECT_THROW(client.LoadLibrary(), Exception, KvCorvexMsg::BadProgID);
    client.SetProgID(QStringLiteral("Broken.Provider.1"));
    KV_EXPECT_THROW(client.LoadLibrary(), Exception, KvCorvexMsg::BadProgID);
    QVERIFY(!client.Loaded());
}

void TRuradCorvexTest::loadListsAndUnload()
{
    FLog.clear();
    {
        TKvClientCorvexProvider client;
        client.SetProgID(QStringLiteral("sklad.provider.1"));
        client.LoadLibrary();
        QCOMPARE(client.Info(), QStringLiteral("Тестовый провайдер"));
        client.SetConnectionString(QStringLiteral("db=main"));
        QVERIFY(client.Connect());
        client.SetCurrentObject(QStringLiteral("DB2"));
        TStringList list;
        client.GetObjects(&list);
        QCOMPARE(list.ToStringList(), (QStringList{QStringLiteral("DB1"), QStringLiteral("DB2")}));
        client.GetTables(&list);
        QCOMPARE(list.ToStringList(), (QStringList{QStringLiteral("DB2.T1"), QStringLiteral("DB2.T2")}));
        client.GetParameters(&list);
        QCOMPARE(list.Count(), 2);
        client.GetFields(nullptr);
        // A second load releases the first provider, disconnecting it.
        client.LoadLibrary();
        FLast->FailConnect = true;
        QVERIFY(!client.Connect());
    }
    QCOMPARE(FLog, (QStringList{QStringLiteral("connect db=main"), QStringLiteral("object=DB2"), QStringLiteral("disconnect"),
                                QStringLiteral("released"), QStringLiteral("released")}));
}

void TRuradCorvexTest::fetchAndWriteBack()
{
    FLog.clear();
    TKvClientCorvexProvider client;
    client.SetProgID(QStringLiteral("Sklad.Provider.1"));
    client.LoadLibrary();
    client.SetCurrentTable(QStringLiteral("GOODS"));
    client.Fields() << QStringLiteral("ID") << QStringLiteral("NAME");
    client.SetProviderType(2);
    QVERIFY(client.Prepare());
    QCOMPARE(FLog, (QStringList{QStringLiteral("type=2"), QStringLiteral("query="), QStringLiteral("object="),
                                QStringLiteral("table=GOODS"), QStringLiteral("fields=ID,NAME,"), QStringLiteral("prepare"),
                                QStringLiteral("data")}));
    TExtClientDataSet* ds = client.DataSet();
    QVERIFY(ds->Active());
    QCOMPARE(ds->RecordCount(), 2);
    FLog.clear();
    ds->Last();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Новое"));
    ds->Post();
    ds->First();
    ds->Delete();
    // Each change goes to its record first: a deleted one too.
    QCOMPARE(FLog, (QStringList{QStringLiteral("goto 2"), QStringLiteral("apply update Новое -1"),
                                QStringLiteral("goto 1"), QStringLiteral("apply delete Запись 1 -1")}));
    QCOMPARE(ds->ChangeCount(), 0);
    // Read-only data cannot be changed.
    client.SetReadOnly(true);
    QVERIFY(client.Prepare());
    QVERIFY(ds->ReadOnly());
    // The data set's own refresh, and a close and open, fetch again from the provider.
    FLast->Rows = 3;
    FLog.clear();
    ds->Refresh();
    QCOMPARE(FLog, (QStringList{QStringLiteral("prepare"), QStringLiteral("data")}));
    QCOMPARE(ds->RecordCount(), 3);
    QVERIFY(ds->ReadOnly());
    FLast->Rows = 1;
    FLog.clear();
    ds->Close();
    QVERIFY(FLog.isEmpty());
    ds->Open();
    QCOMPARE(FLog, (QStringList{QStringLiteral("prepare"), QStringLiteral("data")}));
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Запись 1"));
}

void TRuradCorvexTest::failedFetchFetchesAgainLater()
{
    TKvClientCorvexProvider client;
    client.SetProgID(QStringLiteral("Sklad.Provider.1"));
    client.LoadLibrary();
    FLast->FailFetch = true;
    KV_EXPECT_THROW(client.Prepare(), Exception, QStringLiteral("fetch failed"));
    FLast->FailFetch = false;
    FLog.clear();
    QVERIFY(client.Prepare());
    QVERIFY(FLog.contains(QStringLiteral("data")));
    QCOMPARE(client.DataSet()->RecordCount(), 2);
}

void TRuradCorvexTest::registrySearch_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("defaults") << "ProgID" << "" << "provider"
                              << QStringList{QStringLiteral("Sklad.Provider.1"), QStringLiteral("Broken.Provider.1")};
    QTest::newRow("another key's default") << "InprocServer32" << "" << "SKLAD" << QStringList{QStringLiteral("Sklad.Provider.1")};
    QTest::newRow("a named value") << "inprocserver32" << "kind" << "prov" << QStringList{QStringLiteral("Other.Server.1")};
    QTest::newRow("nothing") << "ProgID" << "" << "zzz" << QStringList{};
}

void TRuradCorvexTest::registrySearch()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, found);
    TStringList list;
    list.Add(QStringLiteral("old"));
    KvFindRegisteredProgIDs(&list, key, name, value);
    QCOMPARE(list.ToStringList(), found);
    KvFindRegisteredProgIDs(nullptr, key, name, value);
}

void TRuradCorvexTest::connectionString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("serverEnabled");
    QTest::newRow("local") << "ProgID=P.1; ServerName=; Remote=False" << "ProgID=P.1; ServerName=; Remote=False" << false;
    QTest::newRow("remote") << "progid=P.2;ServerName=far;Remote=True" << "ProgID=P.2; ServerName=far; Remote=True" << true;
    // Hand-written names in other letter cases keep their values through the dialog.
    QTest::newRow("names in lower case") << "ProgID=P.6; servername=far; remote=True"
                                         << "ProgID=P.6; ServerName=far; Remote=True" << true;
    QTest::newRow("two items leave the fields") << "ProgID=P.3; ServerName=x" << "ProgID=old; ServerName=keep; Remote=False"
                                                << false;
    QTest::newRow("a blank in the ProgID") << "ProgID=P 4; ServerName=; Remote=True"
                                           << "ProgID=old; ServerName=keep; Remote=False" << false;
    QTest::newRow("quoted blank") << "\"ProgID=P 5\"; ServerName=; Remote=true" << "ProgID=P 5; ServerName=; Remote=False"
                                  << false;
}

void TRuradCorvexTest::connectionString()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(bool, serverEnabled);
    TfrmProviderConnectionEditor form(nullptr);
    form.SetConnedctionString(QStringLiteral("ProgID=old; ServerName=keep; Remote=False"));
    form.SetConnedctionString(text);
    QCOMPARE(form.GetConnectionString(), result);
    QCOMPARE(KvChild<QLineEdit>(&form, "edtServerName")->isEnabled(), serverEnabled);
    KvChild<QCheckBox>(&form, "cbxRemote")->click();
    QCOMPARE(KvChild<QLineEdit>(&form, "edtServerName")->isEnabled(), !serverEnabled);
}

void TRuradCorvexTest::dropDownListsProviders()
{
    TKvConnectionList list;
    TfrmProviderConnectionEditor form(&list);
    form.SetConnedctionString(QStringLiteral("ProgID=typed; ServerName=") + KvComputerName().toLower()
                              + QStringLiteral("; Remote=True"));
    auto* progId = KvChild<TKvDropDownComboBox>(&form, "cbxProgID");
    // The own computer's name searches the local registry; the typed text stays.
    form.cbxProgIDDropDown();
    QCOMPARE(progId->count(), 2);
    QCOMPARE(progId->itemText(0), QStringLiteral("Broken.Provider.1"));
    QCOMPARE(progId->currentText(), QStringLiteral("typed"));
    // Another computer's registry service is not on this system: the list says so.
    KvChild<QLineEdit>(&form, "edtServerName")->setText(QStringLiteral("far"));
    KV_EXPECT_THROW(form.cbxProgIDDropDown(), Exception, KvCorvexMsg::NoRemote);
    QCOMPARE(progId->currentText(), QStringLiteral("typed"));
    // Dropped down by the user: the error is shown and the list stays closed.
    QStringList shown;
    Application()->OnException = [&shown](QObject*, const std::exception& e) {
        shown << static_cast<const Exception&>(e).Message();
    };
    progId->showPopup();
    Application()->OnException = nullptr;
    QCOMPARE(shown, QStringList{KvCorvexMsg::NoRemote});
    QVERIFY(!progId->view()->isVisible());
}

void TRuradCorvexTest::criteriaDialogChangesTheList()
{
    TKvConnectionList list;
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmProviderConnectionEditor"), [](QDialog* d) {
        auto* form = static_cast<TfrmProviderConnectionEditor*>(d);
        KvChild<QToolButton>(form, "btnEditProviderRetrievalCriteria")->click();
        KvChild<QToolButton>(form, "btnEditProviderRetrievalCriteria")->click();
        KvChild<TKvDropDownComboBox>(form, "cbxProgID")->setEditText(QStringLiteral("Sklad.Provider.1"));
        return int(mrOk);
    });
    dialogs.ExpectModal(QStringLiteral("frmProviderRetrievalCriteriaEditor"), [](QDialog* d) {
        auto* key = KvChild<QLineEdit>(d, "edtRegKey");
        auto* value = KvChild<QLineEdit>(d, "edtRegValue");
        if (key->text() != QLatin1String("ProgID") || value->text() != QLatin1String("provider"))
            return int(mrCancel);
        key->setText(QStringLiteral("InprocServer32"));
        value->setText(QStringLiteral(".so"));
        return int(mrOk);
    });
    dialogs.ExpectModal(QStringLiteral("frmProviderRetrievalCriteriaEditor"), [](QDialog* d) {
        KvChild<QLineEdit>(d, "edtRegKey")->setText(QStringLiteral("ignored"));
        return int(mrCancel);
    });
    QString text = QStringLiteral("ProgID=P.1; ServerName=; Remote=False");
    QVERIFY(KvEditProviderConnection(text, &list));
    dialogs.VerifyAllUsed();
    QCOMPARE(text, QStringLiteral("ProgID=Sklad.Provider.1; ServerName=; Remote=False"));
    QCOMPARE(list.FindRegKey, QStringLiteral("InprocServer32"));
    QCOMPARE(list.FindRegValue, QStringLiteral(".so"));
}

QTEST_MAIN(TRuradCorvexTest)
#include "tst_rurad_corvex.moc"
