// A data provider as a library of its own: the test's provider library put where the program
// looks for providers ("providers/" of the library folder, named by its ProgID), listed by the
// provider connection dialog, chosen there with the mouse and keys, tried by the connection
// editor and saved with the connections; the client fetching through it and sending each change
// to the provider's record before the change, read back from the provider's table file.
#include "framework/testsupport/TestSupport.h"

#include "data/KvConnectionList.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/db/Field.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/text/StringList.h"
#include "reports/KvDBGrid.h"
#include "rurad/KvClientCorvexProvider.h"
#include "rurad/KvCommandGrid.h"
#include "rurad/KvConnectionListWriter.h"
#include "rurad/KvConnectionTest.h"
#include "rurad/KvConnectionsDialog.h"
#include "rurad/KvProviderConnectionEditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kProgID = QStringLiteral("Test.Provider.1");

// Types AText key by key into AWidget (any alphabet).
void TypeText(QWidget* AWidget, const QString& AText)
{
    for (const QChar c : AText) {
        QTest::sendKeyEvent(QTest::Press, AWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, AWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Shows the dialog as the active window, as a modal dialog comes up.
void ShowActive(QDialog* ADialog)
{
    ADialog->show();
    ADialog->activateWindow();
    QApplication::setActiveWindow(ADialog);
}

int ClickOk(QDialog* ADialog)
{
    ADialog->setResult(0);
    QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(ADialog, "KvComPanel1"), "btnOk"), Qt::LeftButton);
    return ADialog->result();
}

// The program's grid maker: the windows' data grid over the dialog's data source.
TKvContainer* MakeDataGrid(QWidget* AParent, TDataSource* ASource)
{
    auto* grid = new TKvDBGrid(AParent);
    grid->SetDataSource(ASource);
    return grid;
}

QStringList Lines(const QString& AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void WriteLines(const QString& AFile, const QStringList& ALines)
{
    QFile f(AFile);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((ALines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace

class TRuradProviderLibraryTest : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FTable;

private slots:
    void initTestCase()
    {
        // The program's library folder of this test, with the provider installed in it as an
        // administrator installs one, and a file there that is no library.
        const QString folder = FDir.filePath(QStringLiteral("lib/providers/"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QStringLiteral(KV_TEST_PROVIDER), folder + kProgID + QStringLiteral(".so")));
        QFile broken(folder + QStringLiteral("Broken.Provider.1.so"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a library");
        broken.close();
        qputenv("KV_LIBRARY_PATH", QFile::encodeName(FDir.filePath(QStringLiteral("lib"))));
        KvSetCommandGridMaker(MakeDataGrid);
        FTable = FDir.filePath(QStringLiteral("goods.txt"));
    }

    void init()
    {
        WriteLines(FTable, {QStringLiteral("1;Ручка"), QStringLiteral("2;Тетрадь"), QStringLiteral("3;Линейка")});
        QFile::remove(FTable + QStringLiteral(".log"));
    }

    // The search for installed providers lists the libraries by their ProgID under the key
    // "ProgID", and by their file under "InprocServer32".
    void librariesAreListed_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("defaults") << "ProgID" << "" << "provider" << QStringList{"Broken.Provider.1", kProgID};
        QTest::newRow("part of the ProgID") << "progid" << "" << "TEST." << QStringList{kProgID};
        QTest::newRow("the file") << "InprocServer32" << "" << "/providers/test." << QStringList{kProgID};
        QTest::newRow("a named value") << "ProgID" << "Kind" << "provider" << QStringList{};
        QTest::newRow("another key") << "TypeLib" << "" << "" << QStringList{};
    }

    void librariesAreListed()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        TStringList list;
        KvFindRegisteredProgIDs(&list, key, name, value);
        QCOMPARE(list.ToStringList(), found);
    }

    // A new connection: the type chosen with the arrow keys, the alias typed, the provider picked
    // from the dropped-down list of the provider dialog, tried with "Проверить" (the library is
    // loaded) and kept in the connection files.
    void chosenTriedAndSaved()
    {
        TKvConnectionList list;
        TTestDialogService dialogs;
        QStringList offered;
        dialogs.ExpectModal(QStringLiteral("frmConnections"), [](QDialog* d) {
            ShowActive(d);
            QTableView* grid = d->findChild<QTableView*>();
            if (!grid)
                return int(mrAbort);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_F2, Qt::ControlModifier);
            return ClickOk(d);
        });
        dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [](QDialog* d) {
            ShowActive(d);
            auto* type = KvChild<QComboBox>(d, "cbxTypeConnect");
            type->setFocus();
            for (int i = 0; i < 6 && type->currentText() != QLatin1String("CORVEX"); ++i)
                QTest::keyClick(type, Qt::Key_Down);
            auto* alias = KvChild<QComboBox>(d, "cbxAlias");
            alias->lineEdit()->setFocus();
            alias->lineEdit()->selectAll();
            QTest::keyClick(alias->lineEdit(), Qt::Key_Backspace);
            TypeText(alias->lineEdit(), QStringLiteral("Склад"));
            auto* param = KvChild<TKvComboEdit>(d, "kvComboEditParam");
            QTest::mouseClick(param->Button(), Qt::LeftButton);
            if (param->Text() != QStringLiteral("ProgID=") + kProgID + QStringLiteral("; ServerName=; Remote=False"))
                return int(mrAbort);
            QTest::mouseClick(KvChild<QPushButton>(d, "btnTryConnect"), Qt::LeftButton);
            return ClickOk(d);
        });
        dialogs.ExpectModal(QStringLiteral("frmProviderConnectionEditor"), [&offered](QDialog* d) {
            ShowActive(d);
            auto* progId = KvChild<QComboBox>(d, "cbxProgID");
            // The arrow at the box's right end drops the list down.
            QTest::mouseClick(progId, Qt::LeftButton, {}, QPoint(progId->width() - 6, progId->height() / 2));
            QAbstractItemView* view = progId->view();
            if (!view->isVisible())
                return int(mrAbort);
            for (int i = 0; i < progId->count(); ++i)
                offered << progId->itemText(i);
            const int at = progId->findText(kProgID);
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Home);
            for (int i = 0; i < at; ++i)
                QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Return);
            return ClickOk(d);
        });
        dialogs.ExpectMessage(KvConnectionTestMsg::Success);
        QVERIFY(KvEditConnectionList(&list));
        dialogs.VerifyAllUsed();
        QCOMPARE(offered, (QStringList{QStringLiteral("Broken.Provider.1"), kProgID}));
        QCOMPARE(list.Count(), 1);

        const QString folder = FDir.filePath(QStringLiteral("cfg/"));
        QDir().mkpath(folder);
        KvSaveConnectionFiles(&list, folder, FDir.filePath(QStringLiteral("platform.ini")));
        TKvConnectionList back;
        back.LoadFromFile(folder + QStringLiteral("aliases.ini"));
        QCOMPARE(back.Count(), 1);
        QCOMPARE(back.Descriptors(0)->Alias(), QStringLiteral("Склад"));
        QCOMPARE(back.Descriptors(0)->ConnectionType(), QStringLiteral("CORVEX"));
        QCOMPARE(back.Descriptors(0)->Param(), QStringLiteral("ProgID=") + kProgID + QStringLiteral("; ServerName=; Remote=False"));
    }

    // The connection test of a file that is no library, of a ProgID nobody installed and of a
    // remote provider: each says why.
    void failuresSayWhy_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("text");
        QTest::newRow("no library") << "ProgID=Broken.Provider.1; ServerName=; Remote=False" << KvCorvexMsg::BadProgID;
        QTest::newRow("not installed") << "ProgID=No.Provider.1; ServerName=; Remote=False" << KvCorvexMsg::BadProgID;
        QTest::newRow("remote") << "ProgID=Test.Provider.1; ServerName=far; Remote=True" << KvCorvexMsg::NoRemote;
    }

    void failuresSayWhy()
    {
        QFETCH(QString, param);
        QFETCH(QString, text);
        TKvConnectionDescriptor connection;
        connection.SetAlias(QStringLiteral("P"));
        connection.SetConnectionType(QStringLiteral("CORVEX"));
        connection.SetParam(param);
        TTestDialogService dialogs;
        dialogs.ExpectMessage(text);
        KvTryConnect(&connection, QString(), QString());
        dialogs.VerifyAllUsed();
    }

    // The client through the library: the data of the table file, a change and a delete, each
    // sent after the provider went to its record, and the file as the provider wrote it.
    void clientWritesBackThroughTheLibrary()
    {
        TKvClientCorvexProvider client;
        client.SetProgID(QStringLiteral("test.provider.1"));
        client.LoadLibrary();
        QVERIFY(client.Info().contains(QStringLiteral("Склад")));
        client.SetConnectionString(FTable);
        QVERIFY(client.Connect());
        QVERIFY(client.Prepare());
        TExtClientDataSet* ds = client.DataSet();
        QCOMPARE(ds->RecordCount(), 3);
        ds->Last();
        ds->Edit();
        ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Линейка 30 см"));
        ds->Post();
        ds->First();
        ds->Delete();
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(Lines(FTable), (QStringList{QStringLiteral("2;Тетрадь"), QStringLiteral("3;Линейка 30 см")}));
        QCOMPARE(Lines(FTable + QStringLiteral(".log")),
                 (QStringList{QStringLiteral("connect"), QStringLiteral("prepare"), QStringLiteral("goto 3"),
                              QStringLiteral("apply update 3"), QStringLiteral("goto 1"), QStringLiteral("apply delete 1")}));
        // A refresh fetches what the file holds now.
        ds->Refresh();
        QCOMPARE(ds->RecordCount(), 2);
        client.UnloadLibrary();
        QCOMPARE(Lines(FTable + QStringLiteral(".log")).last(), QStringLiteral("disconnect"));
    }
};

QTEST_MAIN(TRuradProviderLibraryTest)
#include "tst_rurad_providerlibrary.moc"
