// The record search: conditions and case options over an in-memory data set, find again, the
// remembered settings and the history of searched values.
#include "foundation/controls/KvComPanel.h"
#include "foundation/TsReg.h"
#include "foundation/search/TsSearch.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/QtDialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the user does in the search dialog.
struct TUserInput {
    QString Column;      // caption to choose; empty keeps the preselected one
    QString Value;
    int Condition = -1;  // -1 keeps the remembered one
    int Register = -1;
    bool Ok = true;
};

} // namespace

class TestTsSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void accept_data();
    void accept();

    void findThenFindAgain();
    void findRemembersSettings();
    void findWithBlankValueSavesOnly();
    void valueTheSettingsCannotHold();
    void findOnMissingOrClosedDataSet();
    void findAgainWithoutValueOpensDialog();
    void preselectedColumn_data();
    void preselectedColumn();
    void historyKeepsTwentyWithoutDuplicates();
    void historyThroughRegistry();
    void keyPressStartsQuickSearch();
    void quickSearchTypingGoesOn();

private:
    void ExpectDialog(const TUserInput& input, std::function<void(TfrmLocateDlg*)> check = {});
    TTsRegistry Registry() const;

    QTemporaryDir FConfig;
    TTestDialogService* FDialogs = nullptr;
    TClientDataSet* FData = nullptr;
    TKvDataSetLocateGrid* FGrid = nullptr;
    TLocateManager* FManager = nullptr;
};

void TestTsSearch::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
}

void TestTsSearch::init()
{
    // Each test starts without remembered values.
    QDir(FConfig.path()).removeRecursively();
    QDir().mkpath(FConfig.path());
    FDialogs = new TTestDialogService;
    FData = new TClientDataSet;
    FData->FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
    FData->FieldDefs().Add(QStringLiteral("CODE"), ftInteger);
    FData->CreateDataSet();
    FData->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Фамилия"));
    FData->FieldByName(QStringLiteral("CODE"))->SetDisplayLabel(QStringLiteral("Код"));
    const QStringList names{QStringLiteral("Иванов"), QStringLiteral("Петров-Иванов"), QStringLiteral("abab"),
                            QStringLiteral("ABC def"), QStringLiteral("иванова")};
    for (int i = 0; i < names.size(); ++i)
        FData->AppendRecord({names[i], 10 * (i + 1)});
    FData->First();
    FGrid = new TKvDataSetLocateGrid(FData);
    FManager = new TLocateManager;
    FManager->SetDBGrid(FGrid);
}

void TestTsSearch::cleanup()
{
    FDialogs->VerifyAllUsed();
    delete FManager;
    delete FGrid;
    delete FData;
    delete FDialogs;
}

TTsRegistry TestTsSearch::Registry() const
{
    TTsRegistry r;
    r.PackageName = QStringLiteral("Common");
    r.AppName = QStringLiteral("Search");
    return r;
}

void TestTsSearch::ExpectDialog(const TUserInput& input, std::function<void(TfrmLocateDlg*)> check)
{
    FDialogs->ExpectModal(QStringLiteral("frmLocateDlg"), [this, input, check](QDialog* d) {
        auto* dlg = static_cast<TfrmLocateDlg*>(d);
        [&] { QVERIFY2(FData->ControlsDisabled(), "controls are disabled while the dialog shows"); }();
        if (check)
            check(dlg);
        if (!input.Column.isEmpty()) {
            const int index = KvChild<QComboBox>(dlg, "cbxFieldList")->findText(input.Column);
            KvChild<QComboBox>(dlg, "cbxFieldList")->setCurrentIndex(index);
            emit KvChild<QComboBox>(dlg, "cbxFieldList")->activated(index);
        }
        KvChild<QComboBox>(dlg, "cbxSearchList")->setEditText(input.Value);
        if (input.Condition >= 0)
            QTest::mouseClick(KvChild<TKvRadioGroup>(dlg, "rgrCondition")->Button(input.Condition), Qt::LeftButton);
        if (input.Register >= 0)
            QTest::mouseClick(KvChild<TKvRadioGroup>(dlg, "rgrRegister")->Button(input.Register), Qt::LeftButton);
        QTest::mouseClick(input.Ok ? KvChild<QPushButton>(dlg, "btnOk") : KvChild<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
        return dlg->result();
    });
}

void TestTsSearch::accept_data()
{
    QTest::addColumn<int>("condition");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("expected");
    QTest::newRow("contains") << 0 << 0 << QStringLiteral("ABC def") << QStringLiteral("C d") << true;
    QTest::newRow("contains, case differs") << 0 << 0 << QStringLiteral("ABC def") << QStringLiteral("c d") << false;
    QTest::newRow("contains, ignore case") << 0 << 1 << QStringLiteral("ABC def") << QStringLiteral("c d") << true;
    QTest::newRow("begins") << 1 << 0 << QStringLiteral("abab") << QStringLiteral("ab") << true;
    QTest::newRow("begins, not at start") << 1 << 0 << QStringLiteral("xab") << QStringLiteral("ab") << false;
    QTest::newRow("begins, cyrillic ignore case") << 1 << 1 << QStringLiteral("ИВАНОВ") << QStringLiteral("иван")
                                                   << true;
    QTest::newRow("ends") << 2 << 0 << QStringLiteral("xab") << QStringLiteral("ab") << true;
    QTest::newRow("ends, also occurring earlier") << 2 << 0 << QStringLiteral("abab") << QStringLiteral("ab")
                                                   << true;
    QTest::newRow("ends, only earlier") << 2 << 0 << QStringLiteral("abx") << QStringLiteral("ab") << false;
    QTest::newRow("ends, ignore case") << 2 << 1 << QStringLiteral("+7 843 200-10-AB") << QStringLiteral("ab")
                                       << true;
    QTest::newRow("ends, longer value") << 2 << 0 << QStringLiteral("b") << QStringLiteral("ab") << false;
    QTest::newRow("equals trimmed") << 3 << 0 << QStringLiteral(" abc ") << QStringLiteral("abc") << true;
    QTest::newRow("equals, case differs") << 3 << 0 << QStringLiteral("Abc") << QStringLiteral("abc") << false;
    QTest::newRow("equals, ignore case") << 3 << 1 << QStringLiteral("Abc") << QStringLiteral("abc") << true;
    QTest::newRow("equals, part only") << 3 << 1 << QStringLiteral("abcd") << QStringLiteral("abc") << false;
    QTest::newRow("unknown condition") << 4 << 1 << QStringLiteral("abc") << QStringLiteral("abc") << false;
    QTest::newRow("wildcards are plain text") << 0 << 1 << QStringLiteral("a%b") << QStringLiteral("%") << true;
    QTest::newRow("percent does not match all") << 0 << 1 << QStringLiteral("ab") << QStringLiteral("%") << false;
}

void TestTsSearch::accept()
{
    QFETCH(int, condition);
    QFETCH(int, reg);
    QFETCH(QString, field);
    QFETCH(QString, search);
    QFETCH(bool, expected);
    FManager->Condition = condition;
    FManager->Register = reg;
    QCOMPARE(FManager->Accept(field, search), expected);
}

void TestTsSearch::findThenFindAgain()
{
    FData->Last();
    ExpectDialog({QStringLiteral("Фамилия"), QStringLiteral("иван"), 1, 1});
    FManager->Find(false, QLatin1Char(' '));
    QCOMPARE(FData->RecNo(), 1); // from the first record: "Иванов"
    QVERIFY(!FData->ControlsDisabled());
    QCOMPARE(FManager->Condition, 1);
    QCOMPARE(FManager->Register, 1);

    FManager->FindAgain();
    QCOMPARE(FData->RecNo(), 5); // "иванова"; "Петров-Иванов" does not begin with it
    FDialogs->ExpectMessage(QStringLiteral("Искомая строка Фамилия = 'иван' не найдена"));
    FManager->FindAgain();
    QCOMPARE(FData->RecNo(), 5);

    // Contains, case-sensitive: only "Петров-Иванов" holds "Иван" after the first.
    ExpectDialog({QString(), QStringLiteral("Иван"), 0, 0});
    FManager->Find(false, QLatin1Char(' '));
    QCOMPARE(FData->RecNo(), 1);
    FManager->FindAgain();
    QCOMPARE(FData->RecNo(), 2);

    // A number column is searched by its text.
    ExpectDialog({QStringLiteral("Код"), QStringLiteral("40"), 3, 1});
    FManager->Find(false, QLatin1Char(' '));
    QCOMPARE(FData->RecNo(), 4);

    // Not found: the message names the column and the value, the record stays.
    ExpectDialog({QStringLiteral("Фамилия"), QStringLiteral("нет такой"), 0, 1});
    FDialogs->ExpectMessage(QStringLiteral("Искомая строка Фамилия = 'нет такой' не найдена"));
    FManager->Find(false, QLatin1Char(' '));
    QCOMPARE(FData->RecNo(), 4);
}

void TestTsSearch::findRemembersSettings()
{
    ExpectDialog({QStringLiteral("Фамилия"), QStringLiteral("def"), 2, 0});
    FManager->Find(false, QLatin1Char(' '));
    QCOMPARE(FData->RecNo(), 4);
    TTsRegistry r = Registry();
    QCOMPARE(r.ReadInteger(QStringLiteral("Condition"), -1), 2);
    QCOMPARE(r.ReadInteger(QStringLiteral("Register"), -1), 0);
    QCOMPARE(r.ReadString(QStringLiteral("FieldName"), QString()), QStringLiteral("Фамилия"));
    QCOMPARE(r.ReadString(QStringLiteral("Text"), QString()), QStringLiteral("def"));
    QCOMPARE(r.ReadInteger(QStringLiteral("ListCount"), -1), 1);
    QCOMPARE(r.ReadString(QStringLiteral("List_0"), QString()), QStringLiteral("def"));

    // A new manager (the next run of the program) offers the same settings.
    TLocateManager next;
    next.SetDBGrid(FGrid);
    ExpectDialog({QString(), QStringLiteral("def"), -1, -1, false}, [](TfrmLocateDlg* dlg) {
        QCOMPARE(KvChild<TKvRadioGroup>(dlg, "rgrCondition")->ItemIndex(), 2);
        QCOMPARE(KvChild<TKvRadioGroup>(dlg, "rgrRegister")->ItemIndex(), 0);
        QCOMPARE(KvChild<QComboBox>(dlg, "cbxFieldList")->currentText(), QStringLiteral("Фамилия"));
        QCOMPARE(KvChild<QComboBox>(dlg, "cbxSearchList")->currentText(), QStringLiteral("def"));
        QCOMPARE(dlg->History(), QStringList{QStringLiteral("def")});
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Поиск записи"));
    });
    next.Find(false, QLatin1Char(' '));
    // Find again uses the manager's own condition (contains, with case: 0 and 0 before any
    // accepted search) from the record after the current one.
    FData->First();
    next.FindAgain();
    QCOMPARE(FData->RecNo(), 4);
    FDialogs->ExpectMessage(QStringLiteral("'def' не найдена"));
    next.FindAgain();
    QCOMPARE(FData->RecNo(), 4);
}

void TestTsSearch::findWithBlankValueSavesOnly()
{
    FData->SetRecNo(3);
    ExpectDialog({QString(), QStringLiteral("   "), 3, 0});
    FManager->Find(false, QLatin1Char(' '));
    QCOMPARE(FData->RecNo(), 3);
    QCOMPARE(FManager->Condition, 0); // unchanged: nothing was searched
    QCOMPARE(Registry().ReadInteger(QStringLiteral("Condition"), -1), 3);
    QCOMPARE(Registry().ReadInteger(QStringLiteral("ListCount"), -1), 0);

    // Cancel also saves what the dialog holds.
    ExpectDialog({QString(), QStringLiteral("abc"), 1, 1, false});
    FManager->Find(false, QLatin1Char(' '));
    QCOMPARE(FData->RecNo(), 3);
    QCOMPARE(Registry().ReadString(QStringLiteral("Text"), QString()), QStringLiteral("abc"));
    QCOMPARE(Registry().ReadInteger(QStringLiteral("ListCount"), -1), 0);
}

// "✓" is not in code page 1251: the search answers once ("не найдена", no error after it), the
// history keeps the values before it and leaves it out, and the next search offers them as typed.
void TestTsSearch::valueTheSettingsCannotHold()
{
    ExpectDialog({QStringLiteral("Фамилия"), QStringLiteral("def"), 0, 1});
    FManager->Find(false, QLatin1Char(' '));
    ExpectDialog({QStringLiteral("Фамилия"), QStringLiteral("Müller ✓"), 0, 1});
    FDialogs->ExpectMessage(QStringLiteral("Искомая строка Фамилия = 'Müller ✓' не найдена"));
    FManager->Find(false, QLatin1Char(' '));
    FDialogs->VerifyAllUsed();
    TTsRegistry r = Registry();
    QCOMPARE(r.ReadInteger(QStringLiteral("ListCount"), -1), 1);
    QCOMPARE(r.ReadString(QStringLiteral("List_0"), QString()), QStringLiteral("def"));
    QCOMPARE(r.ReadString(QStringLiteral("Text"), QString()), QStringLiteral("def"));
    TLocateManager next;
    next.SetDBGrid(FGrid);
    ExpectDialog({QString(), QStringLiteral("def"), -1, -1, false},
                 [](TfrmLocateDlg* dlg) { QCOMPARE(dlg->History(), QStringList{QStringLiteral("def")}); });
    next.Find(false, QLatin1Char(' '));
    FDialogs->VerifyAllUsed();
}

void TestTsSearch::findOnMissingOrClosedDataSet()
{
    TKvDataSetLocateGrid empty;
    FManager->SetDBGrid(&empty);
    FDialogs->ExpectMessage(QStringLiteral("Невозможно начать поиск. Нет источника данных"));
    FManager->Find(false, QLatin1Char(' '));
    FManager->SetDBGrid(FGrid);
    FData->Close();
    FDialogs->ExpectMessage(QStringLiteral("Невозможно начать поиск. Источник данных не подключен"));
    FManager->FindAgain();
}

void TestTsSearch::findAgainWithoutValueOpensDialog()
{
    ExpectDialog({QStringLiteral("Фамилия"), QStringLiteral("abab"), 3, 1});
    FManager->FindAgain();
    QCOMPARE(FData->RecNo(), 3);
}

void TestTsSearch::preselectedColumn_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("last") << int(fcLast) << QStringLiteral("Код");
    QTest::newRow("selected") << int(fcSelected) << QStringLiteral("Фамилия");
    QTest::newRow("first") << int(fcFirst) << QStringLiteral("Фамилия");
}

void TestTsSearch::preselectedColumn()
{
    QFETCH(int, type);
    QFETCH(QString, expected);
    TTsRegistry r = Registry();
    r.WriteString(QStringLiteral("FieldName"), QStringLiteral("Код"));
    FGrid->SelectedColumn = 0;
    FManager->FindColumnType = TFindColumnType(type);
    ExpectDialog({QString(), QString(), -1, -1, false},
                 [&](TfrmLocateDlg* dlg) { QCOMPARE(KvChild<QComboBox>(dlg, "cbxFieldList")->currentText(), expected); });
    FManager->Find(false, QLatin1Char(' '));
}

void TestTsSearch::historyKeepsTwentyWithoutDuplicates()
{
    TfrmLocateDlg dlg;
    QStringList entries;
    for (int i = 0; i < 20; ++i)
        entries << QStringLiteral("v%1").arg(i);
    dlg.SetHistory(entries);
    dlg.AddToHistory(QStringLiteral("v5"));
    QCOMPARE(dlg.History().size(), 20);
    QCOMPARE(dlg.History().first(), QStringLiteral("v5"));
    QCOMPARE(dlg.History().count(QStringLiteral("v5")), 1);
    QCOMPARE(dlg.History().last(), QStringLiteral("v19"));
    dlg.AddToHistory(QStringLiteral("новое"));
    QCOMPARE(dlg.History().size(), 20);
    QCOMPARE(dlg.History().first(), QStringLiteral("новое"));
    QVERIFY(!dlg.History().contains(QStringLiteral("v19")));
    // Duplicates are found with regard to case; blank values are not kept.
    dlg.AddToHistory(QStringLiteral("V5"));
    QCOMPARE(dlg.History().mid(0, 3), (QStringList{QStringLiteral("V5"), QStringLiteral("новое"), QStringLiteral("v5")}));
    dlg.AddToHistory(QStringLiteral("  "));
    QCOMPARE(dlg.History().first(), QStringLiteral("V5"));
}

void TestTsSearch::historyThroughRegistry()
{
    TTsRegistry r = Registry();
    r.WriteInteger(QStringLiteral("ListCount"), 21);
    for (int i = 0; i < 21; ++i)
        r.WriteString(QStringLiteral("List_%1").arg(i), i == 7 ? QStringLiteral(" ") : QStringLiteral("h%1").arg(i));
    ExpectDialog({QStringLiteral("Фамилия"), QStringLiteral("h3"), 0, 1}, [](TfrmLocateDlg* dlg) {
        QCOMPARE(dlg->History().size(), 20); // the blank entry is skipped
        QVERIFY(!dlg->History().contains(QStringLiteral(" ")));
    });
    FDialogs->ExpectMessage(QStringLiteral("не найдена"));
    FManager->Find(false, QLatin1Char(' '));
    QCOMPARE(r.ReadInteger(QStringLiteral("ListCount"), -1), 20);
    QCOMPARE(r.ReadString(QStringLiteral("List_0"), QString()), QStringLiteral("h3"));
    QCOMPARE(r.ReadString(QStringLiteral("List_1"), QString()), QStringLiteral("h0"));
    QCOMPARE(r.ReadString(QStringLiteral("List_19"), QString()), QStringLiteral("h20"));
}

void TestTsSearch::keyPressStartsQuickSearch()
{
    // A typed letter replaces the remembered text and starts the search in quick mode.
    QChar key = QLatin1Char('a');
    ExpectDialog({QStringLiteral("Фамилия"), QStringLiteral("ab"), 1, 1}, [](TfrmLocateDlg* dlg) {
        QVERIFY(dlg->QuickMode());
        QCOMPARE(KvChild<QComboBox>(dlg, "cbxSearchList")->currentText(), QStringLiteral("a"));
    });
    FManager->DBGridKeyPress(nullptr, key);
    QCOMPARE(FData->RecNo(), 3);
    // Backspace shortens the remembered text ("ab" after the search above).
    key = QLatin1Char('\b');
    ExpectDialog({QString(), QStringLiteral("a"), -1, -1, false},
                 [](TfrmLocateDlg* dlg) { QCOMPARE(KvChild<QComboBox>(dlg, "cbxSearchList")->currentText(), QStringLiteral("a")); });
    FManager->DBGridKeyPress(nullptr, key);
    // Backspace on one letter leaves nothing to search: no dialog.
    key = QLatin1Char('\b');
    FManager->DBGridKeyPress(nullptr, key);
    QCOMPARE(Registry().ReadString(QStringLiteral("Text"), QStringLiteral("?")), QString());
    // Other control keys do nothing.
    key = QChar(9);
    FManager->DBGridKeyPress(nullptr, key);
}

// A letter typed in the grid opens the real dialog with that letter and the caret after it: the
// letters the user types next follow it, and Enter searches for all of them.
void TestTsSearch::quickSearchTypingGoesOn()
{
    TQtDialogService real;
    SetDialogs(&real);
    QString typed;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("frmLocateDlg") || !typed.isEmpty())
            return;
        // The user types once the dialog has the keyboard.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != modal)
            return;
        QTest::keyClicks(focus, QStringLiteral("bc"));
        typed = KvChild<QComboBox>(modal, "cbxSearchList")->currentText();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    user.start();
    QChar key = QLatin1Char('a');
    FManager->DBGridKeyPress(nullptr, key);
    user.stop();
    SetDialogs(FDialogs);
    QCOMPARE(typed, QStringLiteral("abc"));
    QCOMPARE(Registry().ReadString(QStringLiteral("Text"), QString()), QStringLiteral("abc"));
    // Without regard to case: "ABC def".
    QCOMPARE(FData->RecNo(), 4);
}

QTEST_MAIN(TestTsSearch)
#include "tst_tssearch.moc"
