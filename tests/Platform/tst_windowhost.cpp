// A grid window hosted by a small stand-in for the main window, over a SQLite table: what the
// window asks of its host (the memo text of the marks' sums, a drill-down run by name, the pick of
// a record for its input dialogs, the working variables, the edit font and the hidden keeping of
// the profile's fast work), and that a window without a host asks nothing.
#include "Platform/GridForm.h"
#include "Platform/KvDataWindowHost.h"
#include "Platform/KvSession.h"
#include "SqlTestBackends.h"
#include "TestWindowSource.h"

#include "Common/KvEnvironment.h"
#include "Common/UlvoUserProfile.h"
#include "data/KvIniClientDataSet.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvDBGrid.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kSql = QStringLiteral("SELECT ID, NAME, AMOUNT FROM T WHERE 1 = 1 ORDER BY ID");

// The main window's stand-in: a session of its own, a status bar, a profile, the MDI area it is
// given (none by default), and a record of every request.
class TFakeHost : public QObject, public IKvDataWindowHost {
public:
    explicit TFakeHost(QMdiArea* AArea = nullptr) : FArea(AArea)
    {
        FProfile.EditFont.Name = QStringLiteral("DejaVu Sans Mono");
        FProfile.EditFont.Size = 13;
    }

    QStringList Memo;
    QList<QStringList> Runs;
    QStringList Picks;
    QStringList Variables;
    QList<TKvDataWindow*> Cashed;
    bool Admin = false;

    // IKvWindowHost
    QMdiArea* MdiArea() const override { return FArea; }
    void AddUniqueTab(const QString&) override {}
    void DeleteUniqueTab(const QString&) override {}
    void SelectTab(const QString&) override {}

    // IKvDataWindowHost
    TKvSession* Session() const override { return &FSession; }
    QString EnvironmentVariable(const QString& AVariable) override
    {
        Variables << AVariable;
        return AVariable == QLatin1String("DATEBEGIN") ? QStringLiteral("01.01.2025") : QString();
    }
    TKvUlvoUserProfile* Profile() const override { return &FProfile; }
    TKvStatusBarProgress* StatusBar() const override { return &FBar; }
    void ShowMemoTextOnPanel(QObject*, const QString& AText) override { Memo << AText; }
    TAskWindowRec CallModal(const TAskWindowRec& AWindow) override
    {
        Picks << AWindow.Window;
        TAskWindowRec answer = AWindow;
        answer.Value = QStringLiteral("7");
        answer.Accepted = true;
        return answer;
    }
    TAskWindowRec CallMenu(const TAskWindowRec& AWindow) override { return AWindow; }
    void RunProcByName(const QString& AProcName, const QString& AParameters, const QString& AIniFile,
                       const QString& AButtonID) override
    {
        Runs << QStringList{AProcName, AParameters, AIniFile, AButtonID};
    }
    void CashWindow(TKvDataWindow* AWindow) override
    {
        Cashed << AWindow;
        AWindow->SetMdiChild(false);
        AWindow->hide();
    }
    bool AdminMode() const override { return Admin; }
    bool SaveChanges() const override { return false; }
    TKvButtonsConfigItems* GetButtonsConfigSwitchesList() override { return nullptr; }
    TKvButtonsConfigItems* GetButtonsConfigProceduresList() override { return nullptr; }
    TKvButtonsConfigItems* GetButtonsConfigComponentsList() override { return nullptr; }
    bool GrantWindowRoles(QObject*, int, const QString&) override { return false; }
    bool GrantButtonRoles(QObject*, int, int, const QString&) override { return false; }
    void Config(const QString&, const QString&, const QString&) override {}

private:
    mutable TKvSession FSession;
    mutable TKvUlvoUserProfile FProfile;
    mutable TKvStatusBarProgress FBar;
    QMdiArea* FArea;
};

struct TButton {
    QString Caption, Proc;
    int Code;
};

} // namespace

class TestWindowHost : public QObject {
    Q_OBJECT

    std::unique_ptr<TSqlTestBackend> FBackend = MakeSqliteBackend();
    QTemporaryDir FDir;
    QString FFile;

    TGridForm* Open(QObject* AOwner)
    {
        TKvWndowDescription d;
        d.rWindowID = 17;
        d.rCaption = QStringLiteral("Справочники - Клиенты");
        d.rIniFilePath = FFile;
        auto* f = new TGridForm(AOwner, d);
        f->SetUserLocalDir(FDir.filePath(QStringLiteral("user")));
        f->SetDefaultLocalDir(FDir.filePath(QStringLiteral("local")));
        f->SetAdminRightOverride(false);
        f->resize(640, 480);
        f->show();
        f->InitWindow();
        return f;
    }

    static void Press(TGridForm* AForm, int ACode)
    {
        TKvBillItem* item = KvChild<TKvDBGrid>(AForm, "Component")->Bill.FindByCodeButton(ACode);
        QVERIFY2(item && item->Action, qPrintable(QStringLiteral("button %1").arg(ACode)));
        item->Action->trigger();
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(FBackend->Setup(why), qPrintable(why));
        {
            auto c = FBackend->Connect();
            auto tr = c->CreateTransaction();
            tr->Start();
            for (const QString& sql :
                 {QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), AMOUNT DOUBLE PRECISION)"),
                  QStringLiteral("INSERT INTO T VALUES (1, 'Первая', 1.5)"),
                  QStringLiteral("INSERT INTO T VALUES (2, 'Вторая', 2.25)"),
                  QStringLiteral("INSERT INTO T VALUES (3, 'Третья', 4)")}) {
                auto st = c->CreateStatement(tr.get());
                st->Prepare(sql);
                st->Execute({});
            }
            tr->Commit();
        }

        FFile = FDir.filePath(QStringLiteral("parameters/clients.ini"));
        QDir().mkpath(FDir.filePath(QStringLiteral("parameters")));
        std::unique_ptr<TKvIniClientDataSet> buttons(TKvDataWindow::CreateButtonTable(nullptr, QStringLiteral("B"), true));
        for (const TButton& b : {TButton{QStringLiteral("Отметить"), QStringLiteral("Inner.Mark"), 1},
                                 TButton{QStringLiteral("Подробно"), QStringLiteral("Inner.GridWindow"), 2}})
            buttons->AppendRecord({b.Caption, QString(), QString(), b.Proc, QString(), b.Code, QString(), QString()});
        buttons->SaveToFile(FFile, QStringLiteral("BUTTONS"));
        TKvIniFile ini(FFile);
        ini.WriteInteger(QStringLiteral("BUTTON_ID2"), QStringLiteral("WINDOW_ID"), 42);
        ini.WriteInteger(QStringLiteral("BUTTON_ID2"), QStringLiteral("PARAM_COUNT"), 1);
        ini.WriteString(QStringLiteral("BUTTON_ID2"), QStringLiteral("PARAM_NAME_Line_0"), QStringLiteral("P_ID"));
        ini.WriteString(QStringLiteral("BUTTON_ID2"), QStringLiteral("PARAM_TYPE_Line_0"), QStringLiteral("FILTER"));
        ini.WriteString(QStringLiteral("BUTTON_ID2"), QStringLiteral("PARAM_FIELDFROM_Line_0"), QStringLiteral("ID"));
        ini.WriteString(QStringLiteral("BUTTON_ID2"), QStringLiteral("PARAM_FIELDTO_Line_0"), QStringLiteral("CLIENT_ID"));
        ini.UpdateFile();

        KvSetAuditRecorderFactory({});
        KvSetGridWindowFactories({[this](QObject* AOwner) -> IKvWindowSource* {
                                      auto* s = new TTestWindowSource(FBackend->NewQuery(nullptr), kSql, AOwner);
                                      s->Meta = {{QStringLiteral("ID"), QStringLiteral("Код"), QStringLiteral("KEY")},
                                                 {QStringLiteral("NAME"), QStringLiteral("Имя"), QString()},
                                                 {QStringLiteral("AMOUNT"), QStringLiteral("Сумма"), QStringLiteral("CUBE_SUM")}};
                                      return s;
                                  },
                                  {}});
    }

    void cleanupTestCase() { KvSetGridWindowFactories({}); }

    // The marks' sums go to the host's memo; a drill-down goes to the host by the opener's name
    // with the window file, the button's section and the current record's parameters.
    void memoTextAndDrillDown()
    {
        TFakeHost host;
        std::unique_ptr<TGridForm> f(Open(&host));
        QCOMPARE(f->DataHost(), static_cast<IKvDataWindowHost*>(&host));
        TDataSet* ds = f->DataSet();
        ds->First();
        Press(f.get(), 1); // marks 1, moves to 2
        Press(f.get(), 1); // marks 2
        QVERIFY2(!host.Memo.isEmpty(), "no memo text");
        QCOMPARE(host.Memo.last(), QStringLiteral("Сумма: 3,75"));

        ds->First();
        Press(f.get(), 2);
        QCOMPARE(host.Runs.size(), 1);
        QCOMPARE(host.Runs[0][0], QStringLiteral("GridWindow"));
        QCOMPARE(host.Runs[0][2], FFile);
        QCOMPARE(host.Runs[0][3], QStringLiteral("BUTTON_ID2"));
        QVERIFY2(host.Runs[0][1].startsWith(QStringLiteral(" P_ID \t FILTER \t ID \t CLIENT_ID \t = \t 1 \t")),
                 qPrintable(host.Runs[0][1]));
    }

    // The input dialogs pick through the host, the window's variables come from it, and the edit
    // font is the host's profile's.
    void picksVariablesAndFont()
    {
        TFakeHost host;
        std::unique_ptr<TGridForm> f(Open(&host));
        TAskWindowRec ask;
        ask.Window = QStringLiteral("Клиенты");
        const TAskWindowRec answer = f->HostCallModal()(ask);
        QCOMPARE(host.Picks, QStringList{QStringLiteral("Клиенты")});
        QVERIFY(answer.Accepted);
        QCOMPARE(answer.Value, QStringLiteral("7"));

        QCOMPARE(f->KvExtraLinkVariableEvent(QStringLiteral("DATEBEGIN")), QStringLiteral("01.01.2025"));
        QCOMPARE(host.Variables.last(), QStringLiteral("DATEBEGIN"));

        QCOMPARE(f->EditFont().family(), QStringLiteral("DejaVu Sans Mono"));
    }

    // With the profile's fast work an MDI child that closes is handed to the host to keep hidden;
    // without it the window closes for good.
    void fastWorkKeepsTheWindowAtTheHost()
    {
        QMdiArea area;
        area.resize(800, 600);
        TFakeHost host(&area);
        host.Profile()->FastWork = true;
        QPointer<TGridForm> f(Open(&host));
        f->SetMdiChild(true);
        f->Close();
        QCOMPARE(host.Cashed.size(), 1);
        QCOMPARE(host.Cashed[0], static_cast<TKvDataWindow*>(f.data()));
        QVERIFY(f);
        QVERIFY(!f->isVisible());
        delete f.data();

        host.Profile()->FastWork = false;
        QPointer<TGridForm> g(Open(&host));
        g->SetMdiChild(true);
        g->Close();
        QCOMPARE(host.Cashed.size(), 1);
        QTRY_VERIFY(!g);
    }

    // A window without a host asks nothing: its picks come back unanswered and its drill-down
    // and marks go nowhere.
    void noHostNoRequest()
    {
        std::unique_ptr<TGridForm> f(Open(nullptr));
        QCOMPARE(f->DataHost(), nullptr);
        TAskWindowRec ask;
        ask.Window = QStringLiteral("Клиенты");
        QVERIFY(!f->HostCallModal()(ask).Accepted);
        f->DataSet()->First();
        Press(f.get(), 2);
        Press(f.get(), 1);
        QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->Marks->Count(), 1);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWindowHost test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowhost.moc"
