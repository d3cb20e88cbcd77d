// The grid window over a window file and a real table on SQLite and Firebird: configured buttons
// filtered by role, the AUTO button pressed once, REQUEST asking first, editing and deleting
// through the edit dialog, marks, drill-down, a modal pick, the audit events and the layout
// files.
#include "Platform/GridForm.h"
#include "ErrorWindowText.h"
#include "reports/KvDBGrid.h"
#include "SqlTestBackends.h"
#include "TestWindowSource.h"

#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvSqlMacros.h"
#include "framework/db/ClientDataSet.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/ShownText.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include "foundation/KvUtils.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

const QString kDdl = QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), AMOUNT DOUBLE PRECISION)");
const QString kSql = QStringLiteral("SELECT ID, NAME, AMOUNT FROM T WHERE 1 = 1 ORDER BY ID");

// The window's recorder: a child of the window that collects its events.
struct TEvents : QObject, IKvAuditSink {
    QList<TKvAuditEvent>* Out;
    TEvents(QList<TKvAuditEvent>* out, QObject* parent) : QObject(parent), Out(out) {}
    void AddEvent(const TKvAuditEvent& AEvent) override { Out->append(AEvent); }
    void SaveEventList() override {}
};

// The window's meta source for the tests.
class TWindowSource : public TTestWindowSource {
public:
    TWindowSource(TCustomSQLDataSet* q, QObject* owner) : TTestWindowSource(q, kSql, owner) {}
};

// The edit dialog stand-in: changes the table through its own statements, then reloads.
class TEditor : public IKvRecordEditor {
public:
    TEditor(TWindowSource* s, TSqlTestBackend* b) : FSource(s), FBackend(b) {}
    // Writes through a connection of its own, as another statement of the dialog would, and ends
    // the reading transaction so the reopened query sees the change.
    void Exec(const QString& sql, const QVariantList& values)
    {
        auto c = FBackend->Connect();
        auto tr = c->CreateTransaction();
        tr->Start();
        auto st = c->CreateStatement(tr.get());
        st->Prepare(sql);
        st->Execute(values);
        tr->Commit();
        if (FBackend->Transactions().InTransaction())
            FBackend->Transactions().Commit();
    }
    void Add(TKvDBGrid*) override
    {
        OnShowDialog(nullptr);
        Exec(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT) VALUES (?, ?, ?)"),
             {100, QStringLiteral("Новый"), 7.5});
        OnCloseDialog(nullptr);
        FSource->RefreshWithBookmark();
    }
    void AddMaket(TKvDBGrid* g) override { Add(g); }
    void Edit(TKvDBGrid*) override
    {
        OnShowDialog(nullptr);
        const int id = FSource->DataSet()->FieldByName(QStringLiteral("ID"))->AsInteger();
        const QString key = FSource->GetKeyValue();
        Exec(QStringLiteral("UPDATE T SET NAME = ? WHERE ID = ?"), {QStringLiteral("Изменён"), id});
        OnCloseDialog(nullptr);
        FSource->OrderByFieldNumber(0); // reopens
        FSource->SetKeyValue(key);
    }
    void Delete(TKvDBGrid*) override
    {
        TDataSet* ds = FSource->DataSet();
        const int recNo = ds->RecNo();
        OnDeleteRecord(nullptr);
        Exec(QStringLiteral("DELETE FROM T WHERE ID = ?"), {ds->FieldByName(QStringLiteral("ID"))->AsInteger()});
        if (OnRecordDeleted)
            OnRecordDeleted(nullptr);
        FSource->OrderByFieldNumber(0); // reopens; the following record takes the deleted one's place
        if (!ds->IsEmpty())
            ds->SetRecNo(qMin(recNo, ds->RecordCount()));
    }
    QString RecordValues() const override { return QStringLiteral("values"); }
    bool RunFieldCommand(const QString& AName) override
    {
        FieldCommands() << AName;
        return true;
    }
    static QStringList& FieldCommands()
    {
        static QStringList commands;
        return commands;
    }

private:
    TWindowSource* FSource;
    TSqlTestBackend* FBackend;
};

struct TButton {
    QString Caption, HotKey, Proc, Type;
    int Code;
};

} // namespace

class TGridFormTest : public QObject {
    Q_OBJECT
public:
    explicit TGridFormTest(std::unique_ptr<TSqlTestBackend> b) : FBackend(std::move(b)) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithButtonsAndPressesAutoOnce();
    void buttonsFilteredByRole();
    void requestAsksFirst();
    void addEditDelete();
    void deleteMarkedOnly();
    void drillDownPassesTheRecord();
    void procedureWithoutDot();
    void fieldCommandsGoToTheEditDialog();
    void layoutToUserAndDefaultCopies();
    void closingWritesTheLayoutOrAsks();
    void modalPick();
    void replaceStringFromGrid_data();
    void replaceStringFromGrid();
    void replaceStringFromClientDataSet_data();
    void replaceStringFromClientDataSet();
    void reportTextsAndParameters();
    void reportSqlMacrosFollowValueRules_data();
    void reportSqlMacrosFollowValueRules();
    void markWithoutKeyField_data();
    void markWithoutKeyField();
    void innerMethodsWithoutAction();
    void wordCutFillsCurrentRecord();
    void refreshMenuDataSet();
    void pluginProcedures();

private:
    void CheckReady();
    TGridForm* Open(const QString& params = QString(), std::optional<QStringList> restraints = std::nullopt);
    QList<int> Ids(TGridForm* f);
    void Press(TGridForm* f, int code);
    int Count(const QString& runName) const;
    void FillTable();

    std::unique_ptr<TSqlTestBackend> FBackend;
    bool FReady = false;
    QString FWhy;
    QTemporaryDir FDir;
    QString FFile;
    QList<TKvAuditEvent> FEvents;
    QList<QStringList> FRuns;
    TWindowSource* FLastSource = nullptr;
};

void TGridFormTest::initTestCase()
{
    qInfo("Back end: %s", qPrintable(FBackend->Name()));
    FReady = FBackend->Setup(FWhy);
    if (!FReady)
        return;
    auto c = FBackend->Connect();
    auto tr = c->CreateTransaction();
    tr->Start();
    auto st = c->CreateStatement(tr.get());
    st->Prepare(kDdl);
    st->Execute({});
    tr->Commit();

    FFile = FDir.filePath(QStringLiteral("parameters/grid_window.ini"));
    QDir().mkpath(FDir.filePath(QStringLiteral("parameters")));
    TKvIniClientDataSet buttons;
    buttons.FieldDefs().Add(QStringLiteral("Caption"), ftString, 100);
    buttons.FieldDefs().Add(QStringLiteral("PicName"), ftString, 100);
    buttons.FieldDefs().Add(QStringLiteral("HotKey"), ftString, 20);
    buttons.FieldDefs().Add(QStringLiteral("ProcName"), ftString, 100);
    buttons.FieldDefs().Add(QStringLiteral("Type"), ftString, 100);
    buttons.FieldDefs().Add(QStringLiteral("Code"), ftInteger);
    buttons.FieldDefs().Add(QStringLiteral("Description"), ftMemo);
    buttons.FieldDefs().Add(QStringLiteral("Parameters"), ftString, 20);
    buttons.SetActive(true);
    const QList<TButton> rows = {
        {QStringLiteral("Обновить"), QStringLiteral("F5"), QStringLiteral("Component.RunRefresh"), QStringLiteral("AUTO"), 1},
        {QStringLiteral("Добавить"), QString(), QStringLiteral("Inner.Add"), QString(), 2},
        {QStringLiteral("Изменить"), QString(), QStringLiteral("Inner.Edit"), QString(), 3},
        {QStringLiteral("Удалить"), QString(), QStringLiteral("Inner.Delete"), QStringLiteral("REQUEST"), 4},
        {QStringLiteral("Отметить"), QString(), QStringLiteral("Inner.Mark"), QString(), 5},
        {QStringLiteral("Сортировка"), QString(), QStringLiteral("Component.RunSort"), QString(), 6},
        {QStringLiteral("Подробно"), QString(), QStringLiteral("Inner.GridWindow"), QString(), 7},
        {QStringLiteral("В конец"), QString(), QStringLiteral("Component.RunEnd"), QStringLiteral("AUTO"), 8},
        {QStringLiteral("Без точки"), QString(), QStringLiteral("NoDot"), QString(), 9},
    };
    for (const TButton& b : rows)
        buttons.AppendRecord({b.Caption, QString(), b.HotKey, b.Proc, b.Type, b.Code, QString(), QString()});
    buttons.SaveToFile(FFile, QStringLiteral("BUTTONS"));
    TKvIniFile ini(FFile);
    ini.WriteInteger(QStringLiteral("BUTTON_ID7"), QStringLiteral("WINDOW_ID"), 42);
    ini.WriteInteger(QStringLiteral("BUTTON_ID7"), QStringLiteral("PARAM_COUNT"), 1);
    ini.WriteString(QStringLiteral("BUTTON_ID7"), QStringLiteral("PARAM_NAME_Line_0"), QStringLiteral("P_ID"));
    ini.WriteString(QStringLiteral("BUTTON_ID7"), QStringLiteral("PARAM_TYPE_Line_0"), QStringLiteral("FILTER"));
    ini.WriteString(QStringLiteral("BUTTON_ID7"), QStringLiteral("PARAM_FIELDFROM_Line_0"), QStringLiteral("ID"));
    ini.WriteString(QStringLiteral("BUTTON_ID7"), QStringLiteral("PARAM_FIELDTO_Line_0"), QStringLiteral("MASTER_ID"));
    ini.UpdateFile();

    KvSetAuditRecorderFactory([this](TKvDataWindow* w) -> IKvAuditSink* { return new TEvents(&FEvents, w); });
    KvSetGridWindowFactories({[this](QObject* owner) -> IKvWindowSource* {
                                  auto* s = new TWindowSource(FBackend->NewQuery(nullptr), owner);
                                  s->Meta = {{QStringLiteral("ID"), QStringLiteral("Код"), QStringLiteral("KEY")},
                                             {QStringLiteral("NAME"), QStringLiteral("Имя"), QString()},
                                             {QStringLiteral("AMOUNT"), QStringLiteral("Сумма"), QStringLiteral("CUBE_SUM")}};
                                  FLastSource = s;
                                  return s;
                              },
                              [this](IKvWindowSource* s) -> std::unique_ptr<IKvRecordEditor> {
                                  return std::make_unique<TEditor>(static_cast<TWindowSource*>(s), FBackend.get());
                              }});
}

void TGridFormTest::CheckReady()
{
    if (FReady)
        return;
    if (!FBackend->NeedsServer() || qEnvironmentVariable("CI") == QLatin1String("true"))
        QFAIL(qPrintable(FBackend->Name() + QStringLiteral(" is not available: ") + FWhy));
    QSKIP(qPrintable(FBackend->Name() + QStringLiteral(" is not available: ") + FWhy));
}

void TGridFormTest::FillTable()
{
    auto c = FBackend->Connect();
    auto tr = c->CreateTransaction();
    tr->Start();
    auto run = [&](const QString& sql, const QVariantList& v) {
        auto st = c->CreateStatement(tr.get());
        st->Prepare(sql);
        st->Execute(v);
    };
    run(QStringLiteral("DELETE FROM T"), {});
    for (int i = 1; i <= 5; ++i)
        run(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT) VALUES (?, ?, ?)"),
            {i, QStringLiteral("Строка %1").arg(i), i * 1.5});
    tr->Commit();
}

void TGridFormTest::init()
{
    CheckReady();
    FillTable();
    FEvents.clear();
    FRuns.clear();
    QDir(FDir.filePath(QStringLiteral("user"))).removeRecursively();
    QDir(FDir.filePath(QStringLiteral("local"))).removeRecursively();
}

void TGridFormTest::cleanup() {}

TGridForm* TGridFormTest::Open(const QString& params, std::optional<QStringList> restraints)
{
    TKvWndowDescription d;
    d.rWindowID = 17;
    d.rCaption = QStringLiteral("Справочники - Клиенты");
    d.rIniFilePath = FFile;
    d.rInitDataParams = params;
    d.rRestraints = restraints;
    auto* f = new TGridForm(nullptr, d);
    f->SetUserLocalDir(FDir.filePath(QStringLiteral("user")));
    f->SetDefaultLocalDir(FDir.filePath(QStringLiteral("local")));
    f->SetAdminRightOverride(false);
    f->OnRunProcByName = [this](const QString& a, const QString& b, const QString& c, const QString& e) {
        FRuns << QStringList{a, b, c, e};
    };
    f->resize(640, 480);
    f->show();
    f->InitWindow();
    return f;
}

QList<int> TGridFormTest::Ids(TGridForm* f)
{
    QList<int> r;
    TDataSet* ds = f->DataSet();
    const TBookmark b = ds->Bookmark();
    for (ds->First(); !ds->Eof(); ds->Next())
        r << ds->FieldByName(QStringLiteral("ID"))->AsInteger();
    ds->GotoBookmark(b);
    return r;
}

void TGridFormTest::Press(TGridForm* f, int code)
{
    TKvBillItem* item = KvChild<TKvDBGrid>(f, "Component")->Bill.FindByCodeButton(code);
    QVERIFY2(item && item->Action, qPrintable(QStringLiteral("button %1").arg(code)));
    item->Action->trigger();
}

int TGridFormTest::Count(const QString& runName) const
{
    int n = 0;
    for (const TKvAuditEvent& e : FEvents)
        n += e.RunName == runName ? 1 : 0;
    return n;
}

void TGridFormTest::opensWithButtonsAndPressesAutoOnce()
{
    std::unique_ptr<TGridForm> f(Open());
    QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->Bill.Count(), 9);
    QCOMPARE(Ids(f.get()), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->KeyFields(), QStringLiteral("ID"));
    // Only the first AUTO button is pressed, once, before the window's own event.
    QCOMPARE(Count(QStringLiteral("Component.RunRefresh")), 1);
    QCOMPARE(Count(QStringLiteral("Component.RunEnd")), 0);
    QCOMPARE(FEvents.last().RunName, QStringLiteral("ShowWindow"));
    QCOMPARE(FEvents.last().Action, QStringLiteral("Справочники - Клиенты"));
    QCOMPARE(FEvents.first().WindowCode, 17);
    // The sort drop-down lists the columns.
    QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->Bill.FindByCodeButton(6)->SubMenuStr, QStringLiteral("Без сортировки.;-;Код;Имя;Сумма;"));
}

void TGridFormTest::buttonsFilteredByRole()
{
    TKvUlvoApplication app;
    gUlvoApp = &app;
    app.Security()->SetSecurityType(estMSAccess);
    app.Security()->SetUserCaption(QStringLiteral("ivan"));
    {
        std::unique_ptr<TGridForm> f(Open(QString(), QStringList{QStringLiteral("2"), QStringLiteral("4")}));
        QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->Bill.Count(), 2);
        QVERIFY(KvChild<TKvDBGrid>(f.get(), "Component")->Bill.FindByCodeButton(2));
        QVERIFY(!KvChild<TKvDBGrid>(f.get(), "Component")->Bill.FindByCodeButton(1));
        QCOMPARE(Count(QStringLiteral("Component.RunRefresh")), 0); // its AUTO button is not allowed
    }
    {
        std::unique_ptr<TGridForm> f(Open());
        QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->Bill.Count(), 0); // no restraint list: no buttons
    }
    gUlvoApp = nullptr;
}

void TGridFormTest::requestAsksFirst()
{
    std::unique_ptr<TGridForm> f(Open());
    TTestDialogService dialogs;
    dialogs.ExpectMessage(QStringLiteral("Удалить?"), mrNo);
    Press(f.get(), 4);
    QCOMPARE(Ids(f.get()).size(), 5);
    dialogs.ExpectMessage(QStringLiteral("Удалить?"), mrYes).ExpectMessage(QStringLiteral("Удалить запись?"), mrOk);
    f->DataSet()->First();
    Press(f.get(), 4);
    QCOMPARE(Ids(f.get()), (QList<int>{2, 3, 4, 5}));
    // No button event for the delete, the dialog's "Удаление" instead.
    QCOMPARE(Count(QStringLiteral("Inner.Delete")), 1);
    QCOMPARE(FEvents.last().Action, QStringLiteral("Удаление"));
}

void TGridFormTest::addEditDelete()
{
    std::unique_ptr<TGridForm> f(Open());
    Press(f.get(), 2);
    QCOMPARE(Ids(f.get()), (QList<int>{1, 2, 3, 4, 5, 100}));
    QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->DBGrid->model()->rowCount(), 6);
    QCOMPARE(Count(QStringLiteral("Dialog.Execute")), 2);
    f->DataSet()->First();
    f->DataSet()->Next();
    Press(f.get(), 3);
    QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Изменён"));
    QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    QStringList actions;
    for (const TKvAuditEvent& e : FEvents)
        actions << e.Action;
    QVERIFY(actions.contains(QStringLiteral("Начать редактирование")));
    QVERIFY(actions.contains(QStringLiteral("Завершить редактирование")));
    QVERIFY(actions.contains(QStringLiteral("Изменить")));
}

void TGridFormTest::deleteMarkedOnly()
{
    std::unique_ptr<TGridForm> f(Open());
    TDataSet* ds = f->DataSet();
    ds->First();
    Press(f.get(), 5); // marks 1, moves to 2
    ds->Next();        // 3
    Press(f.get(), 5); // marks 3
    QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->Marks->Count(), 2);
    TTestDialogService dialogs;
    dialogs.ExpectMessage(QStringLiteral("Удалить?"), mrYes).ExpectMessage(QStringLiteral("Отмечено 2 Удалить записи?"), mrCancel);
    Press(f.get(), 4);
    QCOMPARE(Ids(f.get()).size(), 5);
    QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->Marks->Count(), 2);
    dialogs.ExpectMessage(QStringLiteral("Удалить?"), mrYes).ExpectMessage(QStringLiteral("Отмечено 2 Удалить записи?"), mrOk);
    Press(f.get(), 4);
    QCOMPARE(Ids(f.get()), (QList<int>{2, 4, 5}));
    QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->Marks->Count(), 0);
    QCOMPARE(Count(QStringLiteral("Inner.Delete")), 2);
}

void TGridFormTest::drillDownPassesTheRecord()
{
    std::unique_ptr<TGridForm> f(Open());
    f->DataSet()->First();
    f->DataSet()->Next();
    KvChild<TKvDBGrid>(f.get(), "Component")->DBGrid->SetSelectedIndex(1);
    Press(f.get(), 7);
    QCOMPARE(FRuns.size(), 1);
    QCOMPARE(FRuns[0][0], QStringLiteral("GridWindow"));
    QCOMPARE(FRuns[0][2], FFile);
    QCOMPARE(FRuns[0][3], QStringLiteral("BUTTON_ID7"));
    const QStringList lines = FRuns[0][1].split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), QStringLiteral(" P_ID \t FILTER \t ID \t MASTER_ID \t = \t 2 \t  \t"));
    QVERIFY(lines.contains(QStringLiteral(" NAME \t SPECIAL \t NAME \t NAME \t = \t Строка 2 \t  \t")));
    QVERIFY(lines.contains(
        QStringLiteral(" $SelectedFieldName$ \t SPECIAL \t $SelectedFieldName$ \t $SelectedFieldName$ \t = \t NAME \t  \t")));
    QVERIFY(lines.contains(
        QStringLiteral(" $SelectedFieldValue$ \t SPECIAL \t $SelectedFieldValue$ \t $SelectedFieldValue$ \t = \t Строка 2 \t  \t")));

    // An empty data set opens nothing.
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [](QDialog* d) {
        auto* label = d->findChild<QLabel*>(QStringLiteral("Label1"));
        return label && label->text().contains(QStringLiteral("Данные отсутствуют.")) ? int(mrOk) : int(mrCancel);
    });
    FLastSource->NamedFilters.insert(QStringLiteral("none"), QStringLiteral("1 = 0"));
    FLastSource->ApplyNamedFilter(QStringLiteral("none"));
    Press(f.get(), 7);
    QCOMPARE(FRuns.size(), 1);
}

void TGridFormTest::procedureWithoutDot()
{
    std::unique_ptr<TGridForm> f(Open());
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [](QDialog* d) {
        auto* label = d->findChild<QLabel*>(QStringLiteral("Label1"));
        return label && label->text().contains(QStringLiteral("Метод не определен.")) ? int(mrOk) : int(mrCancel);
    });
    Press(f.get(), 9);
    QCOMPARE(FEvents.last().RunName, QStringLiteral("NoDot")); // logged before the check
}

// The window's inner methods of the field commands are the edit dialog's commands of that name.
void TGridFormTest::fieldCommandsGoToTheEditDialog()
{
    std::unique_ptr<TGridForm> f(Open());
    TEditor::FieldCommands().clear();
    const QStringList names{QStringLiteral("OpenFile"), QStringLiteral("CallMenu"), QStringLiteral("CallEmail"),
                            QStringLiteral("CallSite")};
    for (const QString& name : names)
        KvRunNotifyEvent(f.get(), name.toLower(), f.get()); // names compare without case
    QCOMPARE(TEditor::FieldCommands(), names);
}

void TGridFormTest::layoutToUserAndDefaultCopies()
{
    const QString user = FDir.filePath(QStringLiteral("user/parameters/grid_window.ini"));
    const QString def = FDir.filePath(QStringLiteral("local/grid_window.ini"));
    {
        std::unique_ptr<TGridForm> f(Open());
        f->DataSet()->FieldByName(QStringLiteral("AMOUNT"))->SetDisplayWidth(21);
        f.release()->Free(); // the window goes as the program lets it go: its files are written
    }
    QVERIFY(QFile::exists(user));
    QVERIFY(!QFile::exists(def));
    {
        TKvIniFile ini(user);
        const QStringList lines = ini.ReadStrings(QStringLiteral("COMPONENT"), QStringLiteral("COLUMN_PROPERTIES"));
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(2).startsWith(QStringLiteral("AMOUNT\tСумма\t21\t")));
    }
    {
        // The user's copy comes back at the next opening.
        std::unique_ptr<TGridForm> f(Open());
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("AMOUNT"))->DisplayWidth(), 21);
        f->SetAdminRightOverride(true); // an administrator writes the default copy
        f->DataSet()->FieldByName(QStringLiteral("AMOUNT"))->SetDisplayWidth(9);
        const mode_t mask = umask(022);
        f.release()->Free();
        umask(mask);
    }
    QVERIFY(QFile::exists(def));
    // The default copy is shared: its folder stays readable by the other users, unlike the
    // user's own folder.
    QVERIFY(QFileInfo(QFileInfo(def).absolutePath()).permissions() & QFileDevice::ReadOther);
    QVERIFY(!(QFileInfo(QFileInfo(user).absolutePath()).permissions() & QFileDevice::ReadOther));
    {
        TKvIniFile ini(def);
        QVERIFY(ini.ReadStrings(QStringLiteral("COMPONENT"), QStringLiteral("COLUMN_PROPERTIES")).at(2).startsWith(
            QStringLiteral("AMOUNT\tСумма\t9\t")));
    }
}

void TGridFormTest::closingWritesTheLayoutOrAsks()
{
    // Escape closes the window and writes the user's copy as it goes.
    const QString user = FDir.filePath(QStringLiteral("user/parameters/grid_window.ini"));
    QFile::remove(user);
    QPointer<TGridForm> f(Open());
    f->DataSet()->FieldByName(QStringLiteral("AMOUNT"))->SetDisplayWidth(17);
    QTest::keyClick(KvChild<TKvDBGrid>(f, "Component")->DBGrid, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f);
    QVERIFY(QFile::exists(user));
    QVERIFY(TKvIniFile(user)
                .ReadStrings(QStringLiteral("COMPONENT"), QStringLiteral("COLUMN_PROPERTIES"))
                .at(2)
                .startsWith(QStringLiteral("AMOUNT\tСумма\t17\t")));

    // A copy that cannot be written ("parameters" is a file there): the user is told and keeps
    // the window open, or closes it without the copy.
    QDir().mkpath(FDir.filePath(QStringLiteral("blocked")));
    QFile blocker(FDir.filePath(QStringLiteral("blocked/parameters")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f = Open();
    f->SetUserLocalDir(FDir.filePath(QStringLiteral("blocked")));
    TTestDialogService dialogs;
    dialogs.ExpectMessage(QStringLiteral("Настройки окна не сохранены"), mrNo);
    QTest::keyClick(KvChild<TKvDBGrid>(f, "Component")->DBGrid, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f);
    QVERIFY(f->isVisible());
    dialogs.ExpectMessage(QStringLiteral("Настройки окна не сохранены"), mrYes);
    QTest::keyClick(KvChild<TKvDBGrid>(f, "Component")->DBGrid, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f);
    dialogs.VerifyAllUsed();
}

void TGridFormTest::modalPick()
{
    {
        std::unique_ptr<TGridForm> f(Open(QStringLiteral("_show_modal_|ID;NAME|3|x|_show_modal_")));
        QVERIFY(f->ModalPick());
        QCOMPARE(f->PositionField(), QStringLiteral("ID;NAME"));
        QCOMPARE(f->PositionValue(), QStringLiteral("3"));
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
        QVERIFY(!FLastSource->Parameters.contains(QStringLiteral("_show_modal_")));
        QCOMPARE(Count(QStringLiteral("ShowWindow")), 1);
        // Enter in the grid accepts the record, even with a default button configured.
        KvChild<TKvDBGrid>(f.get(), "Component")->Bill.FindByCodeButton(3)->Default = true;
        QTest::keyClick(KvChild<TKvDBGrid>(f.get(), "Component")->DBGrid, Qt::Key_Return);
        QCOMPARE(f->ModalResult(), int(mrOk));
    }
    FEvents.clear();
    {
        // A field without a value shows the data unpositioned and writes no "ShowWindow".
        std::unique_ptr<TGridForm> f(Open(QStringLiteral("_show_modal_|ID||_show_modal_")));
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
        QCOMPARE(Count(QStringLiteral("ShowWindow")), 0);
    }
}

// The grid's macros in a text: the selected column's name and text, the current record's fields
// (names without case), each macro replaced at its first occurrence only.
void TGridFormTest::replaceStringFromGrid_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("field macro in lower case") << 1 << "v=[name]" << "v=Строка 2";
    QTest::newRow("first occurrence only") << 1 << "[NAME]/[NAME]" << "Строка 2/[NAME]";
    QTest::newRow("two fields") << 1 << "[ID]:[amount]" << "2:3";
    QTest::newRow("selected column") << 1 << "[$SelectedFieldName$]=[$selectedfieldvalue$]" << "NAME=Строка 2";
    QTest::newRow("unknown macro stays") << 1 << "[NOPE] [ID" << "[NOPE] [ID";
    QTest::newRow("other selected column") << 2 << "[$SelectedFieldName$]=[$SelectedFieldValue$]" << "AMOUNT=3";
}

void TGridFormTest::replaceStringFromGrid()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    std::unique_ptr<TGridForm> f(Open());
    QVERIFY(f->DataSet()->Locate(QStringLiteral("ID"), 2));
    KvChild<TKvDBGrid>(f.get(), "Component")->DBGrid->SetSelectedIndex(column);
    QCOMPARE(f->ReplaceStringFromGrid(text), expected);
}

// The special client dataset's macros: the received values (a literal stands for its text),
// names with case, first occurrence only, nothing without the dataset.
void TGridFormTest::replaceStringFromClientDataSet_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("literal value") << true << "[SpecialClientDataSet.WHO]!" << "O'Brien!";
    QTest::newRow("first occurrence only") << true << "[SpecialClientDataSet.CITY]/[SpecialClientDataSet.CITY]"
                                           << "Москва/[SpecialClientDataSet.CITY]";
    QTest::newRow("case counts") << true << "[specialclientdataset.WHO] [SpecialClientDataSet.who]"
                                 << "[specialclientdataset.WHO] [SpecialClientDataSet.who]";
    QTest::newRow("no dataset") << false << "[SpecialClientDataSet.WHO]" << "[SpecialClientDataSet.WHO]";
}

void TGridFormTest::replaceStringFromClientDataSet()
{
    QFETCH(bool, create);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QObject owner;
    TKvExtraLink link;
    link.OutParameters().AddMetaParameter(QStringLiteral("WHO"), ptInfo, QString(), QString(),
                                          QStringLiteral("'O''Brien'"), QString(), snEqual);
    link.OutParameters().AddMetaParameter(QStringLiteral("CITY"), ptSpecial, QString(), QString(),
                                          QStringLiteral("Москва"), QString(), snEqual);
    if (create)
        link.CreateSpecialClientDataSet(&owner);
    QCOMPARE(TGridForm::ReplaceStringFromClientDataSet(text, &link), expected);
}

// The template report's texts and query parameters: the window's data ("MainQuery."), the special
// dataset ("SpecialClientDataSet.") and the grid's macros.
void TGridFormTest::reportTextsAndParameters()
{
    std::unique_ptr<TGridForm> f(Open());
    QVERIFY(f->DataSet()->Locate(QStringLiteral("ID"), 4));
    KvChild<TKvDBGrid>(f.get(), "Component")->DBGrid->SetSelectedIndex(1);
    TClientDataSet special;
    special.FieldDefs().Add(QStringLiteral("WHO"), ftString, 20);
    special.CreateDataSet();
    special.AppendRecord({QStringLiteral("Петров")});
    QCOMPARE(f->KvBaseExport1ParamReplace(
                 QStringLiteral("[MainQuery.NAME]; [SpecialClientDataSet.WHO]; [$SelectedFieldName$]; [ID]"), &special),
             QStringLiteral("Строка 4; Петров; NAME; 4"));
    struct TCase {
        const char* Name;
        bool Found;
        const char* Value;
    };
    for (const TCase& c : {TCase{"AMOUNT", true, "6"}, TCase{"mainquery.NAME", true, "Строка 4"},
                           TCase{"SpecialClientDataSet.WHO", true, "Петров"}, TCase{"Other.NAME", false, ""},
                           TCase{"NOPE", false, ""}}) {
        QString value;
        bool nullIfEmpty = false;
        QCOMPARE(f->DoBaseExportSetNamedParamValue(QString::fromUtf8(c.Name), &special, value, nullIfEmpty), c.Found);
        QVERIFY(nullIfEmpty);
        if (c.Found)
            QCOMPARE(value, QString::fromUtf8(c.Value));
    }
}

void TGridFormTest::reportSqlMacrosFollowValueRules_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("refused"); // the macro the error names; empty when accepted
    auto row = [](const char* AName, const char* ASql, const char* AExpected, const char* ARefused = "") {
        QTest::newRow(AName) << QString::fromUtf8(ASql) << QString::fromUtf8(AExpected) << QString::fromUtf8(ARefused);
    };
    row("number in code", "WHERE ID = [MainQuery.ID]", "WHERE ID = 4");
    row("grid field in code", "WHERE ID = [ID]", "WHERE ID = 4");
    row("text in literal", "WHERE N = '[MainQuery.NAME]'", "WHERE N = 'Строка 4'");
    row("apostrophe doubled", "WHERE W = '[SpecialClientDataSet.WHO]'", "WHERE W = 'O''Brien'");
    row("text in code refused", "WHERE N = [MainQuery.NAME]", "", "MainQuery.NAME");
    row("injection in code refused", "WHERE ID = [SpecialClientDataSet.EVIL]", "", "SpecialClientDataSet.EVIL");
    row("injection in literal stays a value", "WHERE N = '[SpecialClientDataSet.EVIL]'", "WHERE N = '1 OR 1=1'");
    row("null in code", "WHERE X = [SpecialClientDataSet.NOTHING]", "WHERE X = NULL");
    row("selected field name", "ORDER BY [$SelectedFieldName$]", "ORDER BY NAME");
    row("unknown stays", "WHERE X = [OTHER]", "WHERE X = [OTHER]");
}

// Record values in a report's source SQL go in by the SQL value rules, never as raw SQL.
void TGridFormTest::reportSqlMacrosFollowValueRules()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QString, refused);
    std::unique_ptr<TGridForm> f(Open());
    QVERIFY(f->DataSet()->Locate(QStringLiteral("ID"), 4));
    KvChild<TKvDBGrid>(f.get(), "Component")->DBGrid->SetSelectedIndex(1);
    TClientDataSet special;
    special.FieldDefs().Add(QStringLiteral("WHO"), ftString, 20);
    special.FieldDefs().Add(QStringLiteral("EVIL"), ftString, 20);
    special.FieldDefs().Add(QStringLiteral("NOTHING"), ftString, 20);
    special.CreateDataSet();
    special.AppendRecord({QStringLiteral("O'Brien"), QStringLiteral("1 OR 1=1"), QVariant()});
    if (!refused.isEmpty())
        KV_EXPECT_THROW(f->KvBaseExport1SqlReplace(sql, &special), EKvSqlMacroError, refused);
    else
        QCOMPARE(f->KvBaseExport1SqlReplace(sql, &special), expected);
}

void TGridFormTest::markWithoutKeyField_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("Mark") << "Mark";
    QTest::newRow("MarkAll") << "MarkAll";
    QTest::newRow("UnMarkAll") << "UnMarkAll";
}

// Marking needs the grid's key fields: without them a message, and nothing is marked.
void TGridFormTest::markWithoutKeyField()
{
    QFETCH(QString, method);
    std::unique_ptr<TGridForm> f(Open());
    KvChild<TKvDBGrid>(f.get(), "Component")->SetKeyFields(QString());
    TTestDialogService dialogs;
    dialogs.ExpectMessage(QStringLiteral("Не указано ключевое поле. Действие остановлено."));
    f->RunInternalMethod(QStringLiteral("Inner"), method, QStringLiteral("BUTTON_ID5"), nullptr);
    dialogs.VerifyAllUsed();
    QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->Marks->Count(), 0);
}

// Inner names outside the table do nothing; the report kinds of this build say so; a grid method
// that does not exist is an error of the method call.
void TGridFormTest::innerMethodsWithoutAction()
{
    std::unique_ptr<TGridForm> f(Open());
    TTestDialogService dialogs;
    f->RunInternalMethod(QStringLiteral("Inner"), QStringLiteral("NoSuchMethod"), QStringLiteral("BUTTON_ID1"), nullptr);
    f->RunInternalMethod(QStringLiteral("Inner"), QStringLiteral("add"), QStringLiteral("BUTTON_ID1"), nullptr);
    QCOMPARE(dialogs.Shown().size(), 0);
    QCOMPARE(Ids(f.get()).size(), 5); // "add" is not "Add": no record was added
    QStringList shown;
    auto expectError = [&dialogs, &shown]() {
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&shown](QDialog* d) {
            auto* label = d->findChild<QLabel*>(QStringLiteral("Label1"));
            shown << (label ? label->text() : QString()) + QLatin1Char('|') + KvErrorWindowText(d);
            return int(mrOk);
        });
    };
    // A blank copy without a template does nothing.
    f->RunInternalMethod(QStringLiteral("Inner"), QStringLiteral("ExportOpenOffice"), QStringLiteral("BUTTON_ID1"), nullptr);
    QCOMPARE(dialogs.Shown().size(), 0);
    expectError();
    f->RunInternalMethod(QStringLiteral("Inner"), QStringLiteral("MakeBaseReport"), QStringLiteral("BUTTON_ID1"), nullptr);
    expectError();
    f->RunInternalMethod(QStringLiteral("Component"), QStringLiteral("RunNothing"), QStringLiteral("BUTTON_ID1"), nullptr);
    dialogs.VerifyAllUsed();
    QCOMPARE(shown.size(), 2);
    // A template report button without report settings: there is no template.
    QVERIFY2(shown[0].startsWith(QStringLiteral("Ошибка выгрузки MakeBaseReport.|")), qPrintable(shown[0]));
    QVERIFY2(shown[1].startsWith(QStringLiteral("Ошибка при запуске метода.|")), qPrintable(shown[1]));
    QVERIFY2(shown[1].contains(QStringLiteral("RunNothing")), qPrintable(shown[1]));
}

// An "MSWordCut" button fills a copy of its section's document for the current record and shows
// it; without a document its failure goes to the error window.
void TGridFormTest::wordCutFillsCurrentRecord()
{
    std::unique_ptr<TGridForm> f(Open());
    TDataSet* ds = f->DataSet();
    QVERIFY(ds->Locate(QStringLiteral("ID"), 3));
    const QString document = FDir.filePath(QStringLiteral("act.rtf"));
    {
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 [MASTER.ID]: [MASTER.NAME] [DETAIL.ID]\\par}");
    }
    {
        TKvIniFile ini(FFile);
        ini.WriteString(QStringLiteral("BUTTON_ID20"), QStringLiteral("WORDCUT__FILENAME"), document);
        ini.WriteString(QStringLiteral("BUTTON_ID20"), QStringLiteral("WORDCUT__DEST_DIR"), FDir.filePath(QStringLiteral("copies")));
        ini.UpdateFile();
    }
    TTestDialogService dialogs;
    TTestShell shell;
    const QString copy = FDir.filePath(QStringLiteral("copies/_0_act.rtf"));
    dialogs.ExpectFile(copy);
    f->RunInternalMethod(QStringLiteral("Inner"), QStringLiteral("MSWordCut"), QStringLiteral("BUTTON_ID20"), nullptr);
    dialogs.VerifyAllUsed();
    QCOMPARE(shell.Calls, QStringList{QStringLiteral("document: ") + copy});
    QFile filled(copy);
    QVERIFY(filled.open(QIODevice::ReadOnly));
    // "Строка 3" as Unicode escapes; a grid window has no detail record.
    QCOMPARE(filled.readAll(), QByteArray("{\\rtf1 {3}: {\\uc1 \\u1057?\\u1090?\\u1088?\\u1086?\\u1082?\\u1072? 3} "
                                          "[DETAIL.ID]\\par}"));

    // The error window's main text: the document's name on a line of its own under the words.
    QString error;
    dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&error](QDialog* d) {
        auto* label = d->findChild<QLabel*>(QStringLiteral("Label1"));
        error = label ? KvLabelShows(label) : QString();
        return int(mrOk);
    });
    f->RunInternalMethod(QStringLiteral("Inner"), QStringLiteral("MSWordCut"), QStringLiteral("BUTTON_ID21"), nullptr);
    dialogs.VerifyAllUsed();
    const QStringList lines = error.split(QLatin1Char('\n'));
    QVERIFY2(lines.size() == 2 && lines.first() == QStringLiteral("Документ не найден:") && lines.last().startsWith(QLatin1Char('\'')),
             qPrintable(error));
    QCOMPARE(shell.Calls.size(), 1);
}

// The grid's commands go back into the button table in their order, with their codes; a row's
// "Parameters" stay with its code.
void TGridFormTest::refreshMenuDataSet()
{
    std::unique_ptr<TGridForm> f(Open());
    TKvIniClientDataSet* b = KvChild<TKvIniClientDataSet>(f.get(), "ButtonsParams");
    QVERIFY(b->Locate(QStringLiteral("Code"), 6));
    b->Edit();
    b->FieldByName(QStringLiteral("Parameters"))->SetAsString(QStringLiteral("p6"));
    b->Post();
    // The button editor renamed a command.
    KvChild<TKvDBGrid>(f.get(), "Component")->Bill.FindByCodeButton(3)->Caption = QStringLiteral("Править");
    f->RefreshMenuDataSet();
    QStringList rows;
    for (b->First(); !b->Eof(); b->Next())
        rows << QStringList{b->FieldByName(QStringLiteral("Code"))->AsString(), b->FieldByName(QStringLiteral("Caption"))->AsString(),
                            b->FieldByName(QStringLiteral("HotKey"))->AsString(), b->FieldByName(QStringLiteral("ProcName"))->AsString(),
                            b->FieldByName(QStringLiteral("Type"))->AsString(), b->FieldByName(QStringLiteral("Parameters"))->AsString()}
                    .join(QLatin1Char('|'));
    QCOMPARE(rows, (QStringList{"1|Обновить|F5|Component.RunRefresh|AUTO|",
                                "2|Добавить||Inner.Add||", "3|Править||Inner.Edit||",
                                "4|Удалить||Inner.Delete|REQUEST|", "5|Отметить||Inner.Mark||",
                                "6|Сортировка||Component.RunSort||p6", "7|Подробно||Inner.GridWindow||",
                                "8|В конец||Component.RunEnd|AUTO|", "9|Без точки||NoDot||"}));
    // A new button after the refresh takes the next free code.
    b->Append();
    b->FieldByName(QStringLiteral("Caption"))->SetAsString(QStringLiteral("Новая"));
    b->Post();
    QCOMPARE(b->FieldByName(QStringLiteral("Code"))->AsInteger(), 10);
}

// A button procedure of a library in the program's library folder runs on the window's data with
// the window file and the button's section; what goes wrong is shown.
void TGridFormTest::pluginProcedures()
{
    std::unique_ptr<TGridForm> f(Open());
    f->RunExternalMethod(QStringLiteral("testproc"), QStringLiteral("Collect"), QStringLiteral("BUTTON_ID12"));
    QCOMPARE(f->property("ProcResult").toString(), QStringLiteral("BUTTON_ID12|") + FFile + QStringLiteral("|5"));
    // The parameter rows as the value-list editor holds them, in this order.
    QStringList names;
    for (const QString& row : f->property("ProcRows").toStringList())
        names << row.section(QLatin1Char('='), 0, 0);
    QCOMPARE(names, (QStringList{QStringLiteral("FileName"), QStringLiteral("SecsionName"), QStringLiteral("InnerFilter")}));
    // The window's parameters for the procedure's filter: received ones, then configured ones, once
    // per name, letter case aside; the first value wins.
    QCOMPARE(CreateFilterStr(nullptr), QString());
    TKvExtraLink link;
    link.OutParameters().AddMetaParameter(QStringLiteral("Code"), ptInfo, QString(), QString(), QStringLiteral("1"),
                                          QString(), snEqual);
    link.OutParameters().AddMetaParameter(QStringLiteral("CODE"), ptInfo, QString(), QString(), QStringLiteral("2"),
                                          QString(), snEqual);
    link.ExtraParameters().AddMetaParameter(QStringLiteral("code"), ptInfo, QString(), QString(), QStringLiteral("3"),
                                            QString(), snEqual);
    link.ExtraParameters().AddMetaParameter(QStringLiteral("Name"), ptInfo, QString(), QString(), QStringLiteral("a=b"),
                                            QString(), snEqual);
    QCOMPARE(CreateFilterStr(&link), QStringLiteral("Code=1\r\nName=a=b\r\n"));
    // A procedure that was not found ran nothing and the grid is not read again; one that ran,
    // even with errors, may have changed the data and the grid shows it.
    struct TCase {
        const char* Library;
        const char* Procedure;
        const char* Message;
        const char* Detail;
        bool Refreshed;
    };
    int nextId = 100;
    for (const TCase& c : {TCase{"nosuchlib", "Collect", "dll не найдена.", "nosuchlib.dll", false},
                           TCase{"../testproc", "Collect", "dll не найдена.", "Расположение: ", false},
                           TCase{"customwnd_testwnd", "MakeWindow", "dll не найдена.", "другой версии", false},
                           TCase{"testproc", "Missing", "Процедура не найдена.", "Имя процедуры: Missing", false},
                           TCase{"testproc", "Fail", "Не удалось выгрузить.", "Нет места на диске.", true},
                           TCase{"testproc", "Throw", "Ошибка при запуске процедуры.", "Сбой библиотеки", true}}) {
        const int before = KvChild<TKvDBGrid>(f.get(), "Component")->DBGrid->model()->rowCount();
        {
            // A row added behind the window's back.
            auto con = FBackend->Connect();
            auto tr = con->CreateTransaction();
            tr->Start();
            auto st = con->CreateStatement(tr.get());
            st->Prepare(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT) VALUES (?, ?, ?)"));
            st->Execute({nextId++, QStringLiteral("Извне"), 1.0});
            tr->Commit();
        }
        TTestDialogService dialogs;
        QString shown;
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&shown](QDialog* d) {
            shown = d->findChild<QLabel*>(QStringLiteral("Label1"))->text() + QLatin1Char('|') +
                    KvErrorWindowText(d);
            return int(mrOk);
        });
        f->RunExternalMethod(QString::fromUtf8(c.Library), QString::fromUtf8(c.Procedure), QStringLiteral("BUTTON_ID12"));
        dialogs.VerifyAllUsed();
        QVERIFY2(shown.startsWith(QString::fromUtf8(c.Message) + QLatin1Char('|')), qPrintable(shown));
        QVERIFY2(shown.contains(QString::fromUtf8(c.Detail)), qPrintable(shown));
        if (c.Refreshed)
            QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->DBGrid->model()->rowCount(), 5 + (nextId - 100)); // the five rows and those added
        else
            QCOMPARE(KvChild<TKvDBGrid>(f.get(), "Component")->DBGrid->model()->rowCount(), before);
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    for (auto make : {+[] { return MakeSqliteBackend(); },
                      +[] { return MakeFirebirdBackend(QStringLiteral("WIN1251")); }}) {
        TGridFormTest test(make());
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_gridform.moc"
