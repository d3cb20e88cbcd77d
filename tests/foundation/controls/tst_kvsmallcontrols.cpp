// Status-bar progress, component list, the log loader's period dialog, the edit with a button,
// and the editor routines (memo search, rich-text colouring, letter metrics).
#include "foundation/controls/KvComboEdit.h"
#include "framework/core/LongOperation.h"
#include "foundation/controls/KvComponentList.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/controls/KvUtilsUi.h"
#include "foundation/controls/ShadowLoad.h"
#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/core/Application.h"
#include "foundation/controls/KvDateDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include "framework/ui/QtDialogService.h"
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QtTest>

class TestKvSmallControls : public QObject {
    Q_OBJECT
private slots:
    void statusBarLayout();
    void statusBarProcess();
    void statusBarExtraButtons();
    void longOperationStopsByStopButton();
    void longOperationOnTheBar();
    void mainBarLeavesWindowsWithTheirOwnBar();
    void componentListTellsWhoLeft();
    void shadowLoadEnablesDates();
    void comboEditLabelPositions_data();
    void comboEditLabelPositions();
    void comboEditExecuteByType();
    void comboEditKeysAndEnabling();
    void comboEditChoosers();
    void comboEditFileDialogChoosesTheNamedFile();
    void comboEditFolderDialogStartsAtInitialDir();
    void questions();
    void questionBoxHoldsItsTitle();
    void findTextInMemo();
    void paintRichWord();
    void paintRichInside();
    void letterMetrics();
    void delphiEditMasks_data();
    void delphiEditMasks();
};

void TestKvSmallControls::statusBarLayout()
{
    QMainWindow form;
    form.resize(800, 600);
    auto* bar = new TKvStatusBarProgress(&form);
    bar->TuneStatus(&form);
    // The panel lies over the whole bar, from its top to its bottom.
    QCOMPARE(bar->FProgressPanel->geometry(), QRect(0, 0, 778, bar->height()));
    QCOMPARE(bar->FProgressCaptionPanel->width(), 150);
    QCOMPARE(bar->FProgressBar->x(), 150);
    QCOMPARE(bar->FProgressBar->width(), 579);
    // Navigation buttons appear only with their events; OnStop at once, OnRun at the next tuning.
    QVERIFY(bar->FBtnStop->isHidden());
    bar->SetOnStop([](QObject*) {});
    QVERIFY(!bar->FBtnStop->isHidden());
    bar->SetOnRun([](QObject*) {});
    QVERIFY(bar->FBtnRun->isHidden());
    bar->TuneStatus(&form);
    QVERIFY(!bar->FBtnRun->isHidden());
    QVERIFY(bar->FBtnPause->isHidden());
}

void TestKvSmallControls::statusBarProcess()
{
    QMainWindow form;
    form.resize(800, 600);
    auto* bar = new TKvStatusBarProgress(&form);
    QStringList events;
    bar->OnDisableApplication = [&events](QObject*) { events << "disable"; };
    bar->OnEnableApplication = [&events](QObject*) { events << "enable"; };
    QVERIFY(bar->FProgressPanel->isHidden());
    bar->StartProcess();
    QVERIFY(!bar->FProgressPanel->isHidden());
    bar->ShowProgress(nullptr, 0, 0, QStringLiteral("Загрузка"));
    QCOMPARE(bar->FProgressBar->value(), 0);
    // An empty bar, not the moving "busy" bar that a range of 0 to 0 draws.
    QVERIFY(bar->FProgressBar->maximum() > bar->FProgressBar->minimum());
    QCOMPARE(bar->FProgressCaptionPanel->text(), QStringLiteral("Загрузка"));
    bar->ProgressEvent()(nullptr, 30, 120, QStringLiteral("Строка 30"));
    QCOMPARE(bar->FProgressBar->maximum(), 120);
    QCOMPARE(bar->FProgressBar->value(), 30);
    // A step past the end fills the bar instead of leaving the last position shown.
    bar->ShowProgress(nullptr, 150, 120, QStringLiteral("Строка 150"));
    QCOMPARE(bar->FProgressBar->value(), 120);
    bar->FinishProcess();
    QVERIFY(bar->FProgressPanel->isHidden());
    QCOMPARE(events, QStringList({"disable", "enable"}));
}

void TestKvSmallControls::statusBarExtraButtons()
{
    QMainWindow form;
    form.resize(800, 600);
    auto* bar = new TKvStatusBarProgress(&form);
    QStringList clicked;
    QToolButton* pic = bar->AddButton(QStringLiteral("Найти"), QStringLiteral("FIND"),
                                      [&clicked](QObject*) { clicked << "find"; });
    QToolButton* text = bar->AddButton(QStringLiteral("Текст"), QStringLiteral("NO_SUCH_PICTURE"),
                                       [&clicked](QObject*) { clicked << "text"; });
    QCOMPARE(bar->ButtonsCount(), 2);
    QCOMPARE(pic->width(), 16);
    QVERIFY(!pic->icon().isNull());
    QCOMPARE(text->text(), QStringLiteral("Текст"));
    QCOMPARE(text->width(), text->fontMetrics().horizontalAdvance(QStringLiteral("Текст")) + 5);
    QCOMPARE(text->x(), 0); // the newest at the left
    QCOMPARE(pic->x(), text->width());
    QCOMPARE(bar->FAnyButtonPanel->width(), 16 + text->width());
    QCOMPARE(bar->FZeroPanel->width(), bar->FAnyButtonPanel->width() + 2);
    bar->TuneStatus(&form);
    QCOMPARE(bar->FProgressPanel->x(), bar->FAnyButtonPanel->width() + 2);
    QCOMPARE(bar->FProgressPanel->width(), 800 - bar->FAnyButtonPanel->width() - 22);
    pic->click();
    text->click();
    QCOMPARE(clicked, QStringList({"find", "text"}));
}

void TestKvSmallControls::longOperationStopsByStopButton()
{
    QMainWindow form;
    form.resize(800, 600);
    auto* bar = new TKvStatusBarProgress(&form);
    bool stop = false;
    bar->SetOnStop([&stop](QObject*) { stop = true; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bar->StartProcess();
    int done = 0;
    for (int i = 1; i <= 100 && !stop; ++i) {
        // The user presses stop while the fifth step is shown; the press is delivered by the pump.
        if (i == 5)
            QMetaObject::invokeMethod(bar->FBtnStop, "click", Qt::QueuedConnection);
        bar->ShowProgress(nullptr, i, 100, QStringLiteral("Шаг %1").arg(i));
        done = i;
    }
    bar->FinishProcess();
    QCOMPARE(done, 5);
    QVERIFY(stop);
}

void TestKvSmallControls::longOperationOnTheBar()
{
    TManualClock clock;
    QMainWindow form;
    form.resize(800, 600);
    auto* bar = new TKvStatusBarProgress(&form);
    bar->FollowLongOperations(&form);
    QVERIFY(!bar->FBtnStop->isHidden());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    int reached = 0;
    QStringList captions;
    bool interrupted = false;
    try {
        TLongOperation op(&form, QStringLiteral("Выгрузка"));
        QVERIFY(!bar->FProgressPanel->isHidden());
        for (int i = 1; i <= 100; ++i) {
            clock.Advance(60); // every step is due for a pump
            if (i == 4)
                QMetaObject::invokeMethod(bar->FBtnStop, "click", Qt::QueuedConnection);
            op.Step(i, 100, QStringLiteral("Запись %1").arg(i));
            captions << bar->FProgressCaptionPanel->text();
            reached = i;
        }
    } catch (const EOperationInterrupted&) {
        interrupted = true;
    }
    QVERIFY(interrupted);
    // The press is handled while step 4 pumps, and that step raises.
    QCOMPARE(reached, 3);
    QCOMPARE(captions, QStringList({"Запись 1", "Запись 2", "Запись 3"}));
    QCOMPARE(bar->FProgressCaptionPanel->text(), QStringLiteral("Запись 4"));
    QCOMPARE(bar->FProgressBar->maximum(), 100);
    QVERIFY(bar->FProgressPanel->isHidden()); // finished when the operation ended
    // Operations of other windows are not shown here.
    QWidget other;
    {
        TLongOperation op(&other, QStringLiteral("Чужая"));
        QVERIFY(bar->FProgressPanel->isHidden());
    }
    TLongOperation::ProgressHook() = nullptr;
    TLongOperation::DisableHook() = nullptr;
}

// The main window's bar follows the operations of every window, except a window that shows its
// progress on a bar of its own (the audit history loading day files): the main bar would stand
// with the caption of its own last process over an empty bar all the while.
void TestKvSmallControls::mainBarLeavesWindowsWithTheirOwnBar()
{
    QMainWindow main;
    main.resize(800, 600);
    auto* mainBar = new TKvStatusBarProgress(&main);
    mainBar->FollowLongOperations(nullptr);
    mainBar->StartProcess();
    mainBar->ShowProgress(nullptr, 23, 23, QStringLiteral("Загрузка меню N 23"));
    mainBar->FinishProcess();
    QWidget history;
    history.resize(600, 400);
    auto* ownBar = new TKvStatusBarProgress(&history);
    {
        TLongOperation op(&history, QStringLiteral("Загрузка файла"));
        QVERIFY(mainBar->FProgressPanel->isHidden());
        QCOMPARE(mainBar->FProgressCaptionPanel->text(), QStringLiteral("Загрузка меню N 23"));
        Q_UNUSED(ownBar);
    }
    QWidget grid;
    {
        TLongOperation op(&grid, QStringLiteral("Выгрузка"));
        QVERIFY(!mainBar->FProgressPanel->isHidden());
        QCOMPARE(mainBar->FProgressCaptionPanel->text(), QStringLiteral("Выгрузка"));
    }
    QVERIFY(mainBar->FProgressPanel->isHidden());
    // The main window's own operations, also while a window with its own bar stands in its area.
    history.setParent(&main);
    {
        TLongOperation op(&main, QStringLiteral("Меню"));
        QVERIFY(!mainBar->FProgressPanel->isHidden());
    }
    history.setParent(nullptr);
    TLongOperation::ProgressHook() = nullptr;
    TLongOperation::DisableHook() = nullptr;
}

void TestKvSmallControls::componentListTellsWhoLeft()
{
    TKvComponentList list;
    QList<int> left;
    list.OnDeleting = [&left, &list](QObject* sender, int index) {
        QCOMPARE(sender, &list);
        left << index;
    };
    auto* a = new QObject;
    auto* b = new QObject;
    auto* c = new QObject;
    list.Add(a);
    list.Add(b);
    list.Add(c);
    delete b; // freed elsewhere
    QCOMPARE(left, QList<int>({1}));
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Items(1), c);
    QCOMPARE(list.Extract(c), c);
    QCOMPARE(left, QList<int>({1, 1}));
    delete c; // no longer listed
    QPointer<QObject> guard(a);
    list.Delete(0); // deletion frees without the event
    QVERIFY(!guard);
    QCOMPARE(left, QList<int>({1, 1}));
    list.Add(new QObject); // freed by the list's destructor
}

void TestKvSmallControls::shadowLoadEnablesDates()
{
    TManualClock clock(EncodeDate(2024, 5, 17));
    TfrmShadowLoad form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Загрузка файлов в БД"));
    QCOMPARE(KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Text(), QStringLiteral("17.05.2024"));
    QCOMPARE(KvChild<TKvComboEdit>(&form, "cbeDateEnd")->Text(), QStringLiteral("17.05.2024"));
    QVERIFY(KvChild<QRadioButton>(&form, "rbPeriod")->isChecked());
    QVERIFY(!form.AllFiles());
    KvChild<QRadioButton>(&form, "rbAll")->click();
    QVERIFY(form.AllFiles());
    QVERIFY(!KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Edit()->isEnabled());
    QVERIFY(!KvChild<TKvComboEdit>(&form, "cbeDateEnd")->Button()->isEnabled());
    KvChild<QRadioButton>(&form, "rbPeriod")->click();
    QVERIFY(KvChild<TKvComboEdit>(&form, "cbeDateBegin")->Edit()->isEnabled());
    QCOMPARE(form.DateEnd(), EncodeDate(2024, 5, 17));
}

void TestKvSmallControls::comboEditLabelPositions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QString>("rule"); // which edge the label keeps to
    QTest::newRow("left") << int(TKvComboEdit::lpLeft) << 5 << "left";
    QTest::newRow("right") << int(TKvComboEdit::lpRight) << 7 << "right";
    QTest::newRow("above") << int(TKvComboEdit::lpAbove) << 3 << "above";
    QTest::newRow("below") << int(TKvComboEdit::lpBelow) << 4 << "below";
}

void TestKvSmallControls::comboEditLabelPositions()
{
    QFETCH(int, position);
    QFETCH(int, spacing);
    QFETCH(QString, rule);
    QWidget form;
    form.resize(600, 400);
    auto* edit = new TKvComboEdit(&form);
    edit->setGeometry(200, 100, 140, 20);
    form.show();
    edit->SetLabelSpacing(spacing);
    edit->SetLabelPosition(TKvComboEdit::TLabelPosition(position));
    edit->SetCaption(QStringLiteral("Дата начала"));
    QLabel* label = edit->Label();
    QCOMPARE(label->parentWidget(), &form);
    QCOMPARE(label->width(), (QStringLiteral("Дата начала").size() + 1) * KvCalculateLetterWidth(label->font()));
    QCOMPARE(label->height(), KvCalculateLetterHeight(label->font()));
    if (rule == "left") {
        QCOMPARE(label->x() + label->width(), 200 - spacing);
        QCOMPARE(label->y(), 102);
    } else if (rule == "right") {
        QCOMPARE(label->x(), 340 + spacing);
        QCOMPARE(label->y(), 102);
    } else if (rule == "above") {
        QCOMPARE(label->x(), 200);
        QCOMPARE(label->y() + label->height(), 100 - spacing);
    } else {
        QCOMPARE(label->x(), 200);
        QCOMPARE(label->y(), 120 + spacing);
    }
    // The label follows a move of the panel.
    edit->move(220, 130);
    QCOMPARE(label->x() - 220, rule == "left" ? -label->width() - spacing : rule == "right" ? 140 + spacing : 0);
    // The edit keeps 20 pixels for the button.
    QCOMPARE(edit->Edit()->width(), 120);
    QCOMPARE(edit->Button()->geometry(), QRect(120, 0, 20, 20));
}

void TestKvSmallControls::comboEditExecuteByType()
{
    TKvComboEdit edit;
    QStringList calls;
    edit.BeforeChoose = [&calls](QObject* s) { calls << QStringLiteral("before:") + s->objectName(); };
    edit.AfterChoose = [&calls](QObject* s) { calls << QStringLiteral("after:") + s->objectName(); };
    edit.OnExecute = [&calls](QObject*) { calls << "execute"; };
    edit.SetEditType(TKvComboEdit::etComplex);
    QVERIFY(!edit.Button()->icon().isNull());
    edit.Button()->click();
    QCOMPARE(calls, QStringList({"before:Button", "execute", "after:Button"}));
    calls.clear();
    QTest::mouseDClick(edit.Edit(), Qt::LeftButton);
    QCOMPARE(calls, QStringList({"before:Edit", "execute", "after:Edit"}));
    // A date edit takes the date mask; an empty one reads as blanks.
    edit.SetEditType(TKvComboEdit::etDate);
    QCOMPARE(edit.Text(), QStringLiteral("  .  .    "));
    QTest::keyClicks(edit.Edit(), "05062024");
    QCOMPARE(edit.Text(), QStringLiteral("05.06.2024"));
}

void TestKvSmallControls::comboEditKeysAndEnabling()
{
    TKvComboEdit edit;
    int executed = 0;
    edit.OnExecute = [&executed](QObject*) { ++executed; };
    edit.SetEditType(TKvComboEdit::etComplex);
    QTest::keyClick(edit.Edit(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(executed, 1);
    QTest::keyClick(edit.Edit(), Qt::Key_Return);
    QCOMPARE(executed, 1);
    int changes = 0;
    edit.OnChange = [&changes](QObject*) { ++changes; };
    edit.SetText(QStringLiteral("x"));
    QCOMPARE(changes, 1);
    // A text longer than the box shows from its start, as a menu row's long parameters do when the
    // row is chosen; what the user types goes on where the caret is.
    edit.resize(120, 21);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.SetText(QStringLiteral("DATEBEGIN=[PERIOD_BEGIN];DATEEND=[PERIOD_END];REGION=[REGION];MANAGER=[MANAGER]"));
    QCOMPARE(edit.Edit()->cursorPosition(), 0);
    edit.Edit()->setFocus();
    QTest::keyClick(edit.Edit(), Qt::Key_End);
    QTest::keyClicks(edit.Edit(), QStringLiteral(";X=1"));
    QVERIFY(edit.Text().endsWith(QStringLiteral("MANAGER=[MANAGER];X=1")));
    edit.SetEnabled(false);
    QVERIFY(!edit.Edit()->isEnabled());
    QVERIFY(!edit.Button()->isEnabled());
    QCOMPARE(edit.Edit()->palette().color(QPalette::Base), edit.palette().color(QPalette::Button));
    edit.SetShowen(false);
    QVERIFY(edit.isHidden());
}

void TestKvSmallControls::comboEditChoosers()
{
    TManualClock clock(EncodeDate(2024, 5, 17) + EncodeTime(9, 0, 0, 0));
    TTestDialogService dialogs;
    TKvComboEdit edit;
    edit.SetEditType(TKvComboEdit::etDate);
    edit.SetText(QStringLiteral("31.02.20"));
    QString started;
    dialogs.ExpectModal(QStringLiteral("frmCalendar"), [&started](QDialog* d) {
        auto* form = static_cast<TfrmCalendar*>(d);
        started = DateToStr(form->SelectedDate());
        KvChild<QListWidget>(form, "lbxMonth")->setCurrentRow(11);
        return int(mrOk);
    });
    edit.Button()->click();
    QCOMPARE(started, QStringLiteral("17.05.2024")); // an invalid text opens on today
    QCOMPARE(edit.Text(), QStringLiteral("17.12.2024"));

    edit.SetEditType(TKvComboEdit::etFile);
    edit.SetFilter(QStringLiteral("Текст|*.txt"));
    dialogs.ExpectFile(QStringLiteral("/data/отчет.txt"));
    QTest::mouseDClick(edit.Edit(), Qt::LeftButton);
    QCOMPARE(edit.Text(), QStringLiteral("/data/отчет.txt"));
    dialogs.ExpectFile(QString()); // cancelled: the text stays
    edit.Button()->click();
    QCOMPARE(edit.Text(), QStringLiteral("/data/отчет.txt"));

    edit.SetEditType(TKvComboEdit::etDirectory);
    dialogs.ExpectFile(QStringLiteral("/data/archive"));
    edit.Button()->click();
    QCOMPARE(edit.Text(), QStringLiteral("/data/archive"));
    QVERIFY(dialogs.Shown().last().contains(QStringLiteral("Выбор каталога")));
}

// The file button of an edit opens the real file dialog beside the file the edit names, with that
// file chosen; an edit naming nothing opens in its initial folder.
void TestKvSmallControls::comboEditFileDialogChoosesTheNamedFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("отчет.txt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("start")));
    TQtDialogService real;
    TDialogService* previous = InstalledDialogs();
    SetDialogs(&real);
    TKvComboEdit edit;
    edit.SetEditType(TKvComboEdit::etFile);
    edit.SetFilter(QStringLiteral("Текст|*.txt|Все файлы|*.*"));
    edit.SetInitialDir(dir.filePath(QStringLiteral("start")));
    edit.show();
    QStringList seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&seen] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            const QStringList chosen = files->selectedFiles();
            seen << files->directory().absolutePath() + QStringLiteral(" | ")
                        + (chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).fileName());
            files->reject();
        }
    });
    answer.start(50);
    edit.SetText(file);
    edit.Button()->click();
    edit.SetText(QString());
    edit.Button()->click();
    answer.stop();
    SetDialogs(previous);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0), QDir(dir.path()).absolutePath() + QStringLiteral(" | отчет.txt"));
    QVERIFY2(seen.at(1).startsWith(QDir(dir.filePath(QStringLiteral("start"))).absolutePath() + QStringLiteral(" | ")),
             qPrintable(seen.at(1)));
    QCOMPARE(edit.Text(), QString());
}

// The folder button of an edit opens the real folder dialog at the edit's initial folder, whatever
// folder the edit holds; the folder chosen there goes into the edit.
void TestKvSmallControls::comboEditFolderDialogStartsAtInitialDir()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("root/inner")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("held")));
    const QString root = QDir(dir.filePath(QStringLiteral("root"))).absolutePath();
    TQtDialogService real;
    TDialogService* previous = InstalledDialogs();
    SetDialogs(&real);
    TKvComboEdit edit;
    edit.SetEditType(TKvComboEdit::etDirectory);
    edit.SetInitialDir(root);
    edit.SetText(dir.filePath(QStringLiteral("held")));
    edit.show();
    QStringList seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&seen] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files)
            return;
        if (!seen.isEmpty()) { // the choice was not taken
            files->reject();
            return;
        }
        seen << files->windowTitle() + QStringLiteral(" | ") + files->directory().absolutePath();
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = files->findChild<QDialogButtonBox*>();
        QPushButton* choose = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (!name || !choose) {
            files->reject();
            return;
        }
        QTest::keyClicks(name, QStringLiteral("inner"));
        QTest::mouseClick(choose, Qt::LeftButton);
    });
    answer.start(50);
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    answer.stop();
    SetDialogs(previous);
    QCOMPARE(seen, QStringList{QStringLiteral("Выбор каталога | ") + root});
    QCOMPARE(QDir(edit.Text()).absolutePath(), root + QStringLiteral("/inner"));
}

void TestKvSmallControls::questions()
{
    TTestDialogService dialogs;
    dialogs.ExpectMessage(QStringLiteral("Удалить запись?"), mrOk)
        .ExpectMessage(QStringLiteral("Удалить запись?"), mrCancel)
        .ExpectMessage(QStringLiteral("Сохранить?"), mrNo);
    QVERIFY(YesNo(QStringLiteral("Удалить запись?")));
    QVERIFY(!YesNo(QStringLiteral("Удалить запись?")));
    QCOMPARE(YesNoCancel(QStringLiteral("Сохранить?")), int(mrNo));
}

// The real question box under a long application title is wide enough for the title and the
// frame's buttons, so the window manager does not cut the title ("Канцтовары: уч…еверо-Запад 1.0").
void TestKvSmallControls::questionBoxHoldsItsTitle()
{
    const QString title = Application()->Title();
    Application()->SetTitle(QStringLiteral("Канцтовары: учёт заказов Северо-Запад 1.0"));
    TQtDialogService real;
    TDialogService* previous = InstalledDialogs();
    SetDialogs(&real);
    int width = 0;
    int titleWidth = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            width = box->width();
            QFont bold = box->font(); // title bars draw their text bold
            bold.setBold(true);
            titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    answer.start(50);
    const bool ok = YesNo(QStringLiteral("Удалить запись"));
    answer.stop();
    SetDialogs(previous);
    Application()->SetTitle(title);
    QVERIFY(!ok);
    QVERIFY2(width >= titleWidth + 100, qPrintable(QStringLiteral("%1 for a title of %2").arg(width).arg(titleWidth)));
}

void TestKvSmallControls::findTextInMemo()
{
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("Строка Один\nвторая строка\nСТРОКА три"));
    QString what = QStringLiteral("строка");
    int position = 0;
    QList<int> starts;
    while (KvFindTextInMemo(&memo, what, position)) {
        starts << memo.textCursor().selectionStart();
        QCOMPARE(memo.textCursor().selectedText().toUpper(), QStringLiteral("СТРОКА"));
        QVERIFY(starts.size() < 10);
    }
    QCOMPARE(starts, QList<int>({0, 19, 26}));
    QString missing = QStringLiteral("нет");
    int p = 0;
    QVERIFY(!KvFindTextInMemo(&memo, missing, p));
    QCOMPARE(p, 0);
}

void TestKvSmallControls::paintRichWord()
{
    QTextEdit rich;
    rich.setPlainText(QStringLiteral("select a, selected from t where select"));
    QList<int> painted;
    int position = 0;
    int last = -1;
    for (int calls = 0; position != -1 && calls < 10; ++calls) {
        KvPaintRichWord(&rich, QStringLiteral("SELECT"), position, true, Qt::blue);
        const QTextCursor cursor = rich.textCursor();
        if (position != -1 && cursor.hasSelection() && cursor.selectionStart() != last) {
            last = cursor.selectionStart();
            painted << last;
            QCOMPARE(cursor.selectedText(), QStringLiteral("select"));
        }
    }
    QCOMPARE(position, -1);
    // "selected" is not a whole word.
    QCOMPARE(painted, QList<int>({0, 32}));
    QTextCursor c(rich.document());
    c.setPosition(34);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::blue));
    c.setPosition(12);
    QVERIFY(c.charFormat().fontWeight() != int(QFont::Bold));
}

void TestKvSmallControls::paintRichInside()
{
    QTextEdit rich;
    rich.setPlainText(QStringLiteral("a {x} b {y}\n-- comment"));
    int position = 0;
    KvPaintRichInside(&rich, QStringLiteral("{"), QStringLiteral("}"), position, Qt::red);
    QCOMPARE(rich.textCursor().selectionStart(), 2);
    QCOMPARE(rich.textCursor().selectedText(), QStringLiteral("{x}"));
    KvPaintRichInside(&rich, QStringLiteral("{"), QStringLiteral("}"), position, Qt::red);
    QCOMPARE(rich.textCursor().selectedText(), QStringLiteral("{y}"));
    KvPaintRichInside(&rich, QStringLiteral("{"), QStringLiteral("}"), position, Qt::red);
    QCOMPARE(position, -1);
    // A comment runs to the line end, also on the last line.
    position = 0;
    KvPaintRichInside(&rich, QStringLiteral("--"), QStringLiteral("\r\n"), position, Qt::gray);
    QCOMPARE(rich.textCursor().selectedText(), QStringLiteral("-- comment"));
}

void TestKvSmallControls::letterMetrics()
{
    QCOMPARE(KvLetterSampleText().size(), 155);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const int width = QFontMetrics(font).horizontalAdvance(KvLetterSampleText());
    QCOMPARE(KvCalculateLetterWidth(font), (width + 150) / 151);
    QCOMPARE(KvCalculateLetterHeight(font), QFontMetrics(font).height());
    QFont big = font;
    big.setPixelSize(24);
    QVERIFY(KvCalculateLetterWidth(big) > KvCalculateLetterWidth(font));
}

void TestKvSmallControls::delphiEditMasks_data()
{
    QTest::addColumn<QString>("delphi");
    QTest::addColumn<QString>("qt");
    QTest::newRow("date") << "!99/99/0000;" << "00.00.9999; ";
    QTest::newRow("number with literals kept") << "!90.00,00;1;" << "09.99,99; ";
    QTest::newRow("blank character") << "LL-000;0;_" << "AA-999;_";
    QTest::newRow("upper case") << ">LLL" << ">AAA; ";
    QTest::newRow("case off") << "<>cc" << "!xx; ";
    QTest::newRow("escaped mask letter") << "\\A00" << "\\A99; ";
    QTest::newRow("Qt letters are literals") << "N-00" << "\\N-99; ";
    QTest::newRow("phone") << "(999) 000-0000" << "(000) 999-9999; ";
    QTest::newRow("empty") << "" << "";
}

void TestKvSmallControls::delphiEditMasks()
{
    QFETCH(QString, delphi);
    QTEST(KvDelphiMaskToQt(delphi), "qt");
}

QTEST_MAIN(TestKvSmallControls)
#include "tst_kvsmallcontrols.moc"
