// The error window: main text, details, and the audit record written on OK only.
#include "foundation/controls/ErrorWindow.h"
#include "framework/core/AlreadyShown.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

namespace {

class TRecordingSink : public IKvAuditSink {
public:
    QList<TKvAuditEvent> Events;
    int Saves = 0;
    bool Fail = false;
    void AddEvent(const TKvAuditEvent& AEvent) override
    {
        if (Fail)
            throw EKvException(QStringLiteral("Нет доступа к папке журнала"));
        Events.append(AEvent);
    }
    void SaveEventList() override { ++Saves; }
};

// Installs a recording sink for one test.
struct TSinkScope {
    TRecordingSink Sink;
    TSinkScope() { SetErrorAuditSink(&Sink, [] { return QStringLiteral("Иванов"); }); }
    ~TSinkScope() { SetErrorAuditSink(nullptr); }
};

} // namespace

class TestErrorWindow : public QObject {
    Q_OBJECT
private slots:
    void mainText_data();
    void mainText();
    void detailsText();
    void reasonUnderTheMainText_data();
    void reasonUnderTheMainText();
    void longReasonFitsTheWindow();
    void longMainTextShowsWhole_data();
    void longMainTextShowsWhole();
    void detailsToggle();
    void noBorderIcons();
    void longDetailsScroll();
    void wrappedDetailsShowWhole();
    void okRecordsOnce();
    void escapeRecordsNothing();
    void cannotCreateFileIsNotRecorded_data();
    void cannotCreateFileIsNotRecorded();
    void failingRecordStillCloses();
    void showErrorNeverRaises();
    void showErrorRecordsOnOkOnly();
    void failureAlreadyShownIsNotShownAgain();
};

// The caller's text is the window's headline whatever the message marks; a reason marked between
// two "~" stands under it without its markers.
void TestErrorWindow::mainText_data()
{
    QTest::addColumn<QString>("advanced");
    QTest::addColumn<QString>("extracted");
    QTest::addColumn<QString>("reason");
    const QString app = QStringLiteral("Ошибка при выполнении приложения.");
    QTest::newRow("between tildes") << "ORA-1: ~Нет такой таблицы~ at line 3" << "Нет такой таблицы" << "Нет такой таблицы";
    QTest::newRow("one tilde") << "text ~ only one" << app << "text ~ only one";
    QTest::newRow("no tilde") << "plain text" << app << "plain text";
    QTest::newRow("adjacent tildes") << "a ~~ b" << "" << "";
    QTest::newRow("first pair wins") << "~один~ и ~два~" << "один" << "один";
}

void TestErrorWindow::mainText()
{
    QFETCH(QString, advanced);
    const QString app = QStringLiteral("Ошибка при выполнении приложения.");
    TErrorShowWindow w;
    w.Fill(app, advanced, nullptr);
    QCOMPARE(KvChild<QLabel>(&w, "Label1")->text(), app);
    QTEST(KvChild<QLabel>(&w, "lblReason")->text(), "reason");
    QTEST(ExtractMainErrorMessage(advanced, app), "extracted");
    // A caller without a text of its own shows the marked reason as the headline.
    TErrorShowWindow bare;
    bare.Fill(QString(), QStringLiteral("Сбой: ~Нет связи~"), nullptr);
    QCOMPARE(KvChild<QLabel>(&bare, "Label1")->text(), QStringLiteral("Нет связи"));
    QVERIFY(KvChild<QLabel>(&bare, "lblReason")->isHidden());
}

void TestErrorWindow::detailsText()
{
    TErrorShowWindow w;
    w.Fill(QStringLiteral("Главное"), QString(), nullptr);
    QVERIFY(KvChild<QPushButton>(&w, "btnShowDetails")->isHidden());
    QCOMPARE(w.Details(), QStringLiteral("Главное\r\n\r\n"));

    EKvException empty(QStringLiteral("Сообщение"));
    TErrorShowWindow w2;
    w2.Fill(QStringLiteral("Главное"), empty.Message(), &empty.InfoContext());
    QCOMPARE(w2.Details(), QStringLiteral("Главное\r\n\r\nСообщение\r\n\r\n"));
    // The message stands whole under the main text: nothing is left for "Подробно".
    QCOMPARE(KvChild<QLabel>(&w2, "lblReason")->text(), QStringLiteral("Сообщение"));
    QVERIFY(KvChild<QPushButton>(&w2, "btnShowDetails")->isHidden());

    EKvException withContext(QStringLiteral("Сбой"), {QStringLiteral("Процедура: P"), QStringLiteral("База: B")});
    TErrorShowWindow w3;
    w3.Fill(QStringLiteral("Главное"), withContext.Message(), &withContext.InfoContext());
    QCOMPARE(w3.Details(), QStringLiteral("Главное\r\n\r\nСбой\r\n\r\nПроцедура: P\r\nБаза: B\r\n"));
    // The window shows the message under its main text; the details add what is not shown yet.
    QCOMPARE(KvChild<QLabel>(&w3, "lblReason")->text(), QStringLiteral("Сбой"));
    QCOMPARE(KvChild<QPlainTextEdit>(&w3, "Memo1")->toPlainText(), QStringLiteral("Процедура: P\nБаза: B\n"));

    // The record of the error keeps the caller's text and the message as given.
    TErrorShowWindow w4;
    w4.Fill(QStringLiteral("Главное"), QStringLiteral("~Нет связи~: timeout"), nullptr);
    QCOMPARE(w4.Details(), QStringLiteral("Главное\r\n\r\n~Нет связи~: timeout"));
}

// What the user reads without a click: the window's main text (the caller's headline, also when
// the message marks a reason) and under it the reason whole; the details behind "Подробно" hold
// only what is not shown yet, never the main text again and never a "~" marker.
void TestErrorWindow::reasonUnderTheMainText_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("advanced");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("details");
    const QString app = QStringLiteral("Ошибка при выполнении приложения.");
    const QString method = QStringLiteral("Ошибка при запуске метода.");
    QTest::newRow("wrong password") << app << "Неправильно указан пароль" << app << "Неправильно указан пароль" << "";
    QTest::newRow("unknown user") << app << "Пользователь Петров не найден в системе" << app
                                  << "Пользователь Петров не найден в системе" << "";
    QTest::newRow("script error") << method
                                  << "Ошибка при запуске метода.\rНазвание метода: TGridForm.Recount\rDivision by zero"
                                  << method << "Название метода: TGridForm.Recount\nDivision by zero" << "";
    QTest::newRow("lost connection") << app
                                     << "~Соединение с базой данных потеряно~: Unable to complete network request to host"
                                     << app << "Соединение с базой данных потеряно"
                                     << "Unable to complete network request to host";
    QTest::newRow("refusal") << app << "~Такая запись уже есть: нарушена уникальность ключа~ (violation of PRIMARY KEY)"
                             << app << "Такая запись уже есть: нарушена уникальность ключа" << "violation of PRIMARY KEY";
    QTest::newRow("server text on lines of its own")
        << app << "~Не удалось подключиться к базе данных 'db': неверное имя пользователя или пароль~\r\nYour user name "
                  "and password are not defined."
        << app << "Не удалось подключиться к базе данных 'db': неверное имя пользователя или пароль"
        << "Your user name and password are not defined.";
    QTest::newRow("reason inside the message") << method << "Сбой: ~Нет связи~" << method << "Нет связи"
                                               << "Сбой: Нет связи";
    const QString procedure = QStringLiteral("Ошибка запуска хранимой процедуры.");
    QTest::newRow("stored procedure, lost connection")
        << procedure << "~Соединение с базой данных потеряно~\r\nconnection reset by peer" << procedure
        << "Соединение с базой данных потеряно" << "connection reset by peer";
}

void TestErrorWindow::reasonUnderTheMainText()
{
    QFETCH(QString, caller);
    QFETCH(QString, advanced);
    QFETCH(QString, details);
    TErrorShowWindow w;
    w.Fill(caller, advanced, nullptr);
    QTEST(KvChild<QLabel>(&w, "Label1")->text(), "main");
    auto* reason = KvChild<QLabel>(&w, "lblReason");
    QTEST(reason->text(), "reason");
    QCOMPARE(reason->isHidden(), reason->text().isEmpty());
    auto* memo = KvChild<QPlainTextEdit>(&w, "Memo1");
    QCOMPARE(memo->toPlainText(), details);
    QCOMPARE(KvChild<QPushButton>(&w, "btnShowDetails")->isHidden(), details.isEmpty());
    QVERIFY(!memo->toPlainText().contains(QLatin1Char('~')));
    QVERIFY(!reason->text().contains(QLatin1Char('~')));
}

// A reason of several long lines is shown whole: its label holds all of its lines, and the
// buttons and the details start below it.
void TestErrorWindow::longReasonFitsTheWindow()
{
    QStringList lines;
    for (int i = 0; i < 6; ++i)
        lines << QStringLiteral("Строка %1 причины, довольно длинная, чтобы перенестись на следующую строку окна").arg(i);
    const QStringList context{QStringLiteral("Процедура: P")};
    TErrorShowWindow w;
    w.Fill(QStringLiteral("Ошибка при выполнении приложения."), lines.join(QStringLiteral("\r")), &context);
    w.show();
    auto* reason = KvChild<QLabel>(&w, "lblReason");
    QVERIFY(!reason->isHidden());
    QCOMPARE(reason->text(), lines.join(QLatin1Char('\n')));
    QVERIFY(reason->height() >= reason->heightForWidth(reason->width()));
    QVERIFY(reason->geometry().bottom() < KvChild<QWidget>(&w, "pnlButtons")->y());
    KvChild<QPushButton>(&w, "btnShowDetails")->click();
    auto* memo = KvChild<QPlainTextEdit>(&w, "Memo1");
    QVERIFY(memo->y() > reason->geometry().bottom());
    QVERIFY(memo->geometry().bottom() < KvChild<QWidget>(&w, "pnlButtons")->y());
    QCOMPARE(memo->toPlainText(), QStringLiteral("Процедура: P\n"));

    // A message of many lines shows its first dozen under the main text, and whole in the details.
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many << QStringLiteral("строка %1").arg(i);
    TErrorShowWindow w2;
    w2.Fill(QStringLiteral("Главное"), many.join(QStringLiteral("\r\n")), nullptr);
    QCOMPARE(KvChild<QLabel>(&w2, "lblReason")->text(), QStringList(many.mid(0, 12)).join(QLatin1Char('\n')) + QStringLiteral("\n…"));
    QCOMPARE(KvChild<QPlainTextEdit>(&w2, "Memo1")->toPlainText(), many.join(QLatin1Char('\n')));
}

// A main text longer than two lines (a refused connection names its database and server) is
// shown whole: its label takes the lines the text wraps onto, and the reason, the details and
// the buttons start below it, with the details shown and without.
void TestErrorWindow::longMainTextShowsWhole_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("advanced");
    const QString refused = QStringLiteral(
        "~Не удалось подключиться к базе данных 'orders' на сервере db-main.office.local/3051: неверное имя "
        "пользователя или пароль~\r\nYour user name and password are not defined. Ask your database "
        "administrator to set up a Firebird login.");
    QTest::newRow("marked reason") << QStringLiteral(
        "Не удалось открыть окно остатков по складу 'Центральный' за выбранный период: соединение с базой "
        "данных склада не открыто") << refused;
    QTest::newRow("caller's text") << QStringLiteral(
        "Не удалось выполнить процедуру пересчёта остатков по складу 'Центральный' за выбранный период: "
        "данные периода заблокированы другим пользователем")
                                   << QStringLiteral("lock conflict on no wait transaction");
}

void TestErrorWindow::longMainTextShowsWhole()
{
    QFETCH(QString, caller);
    QFETCH(QString, advanced);
    TErrorShowWindow w;
    w.Fill(caller, advanced, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* label = KvChild<QLabel>(&w, "Label1");
    auto* reason = KvChild<QLabel>(&w, "lblReason");
    auto* buttons = KvChild<QWidget>(&w, "pnlButtons");
    auto* memo = KvChild<QPlainTextEdit>(&w, "Memo1");
    QVERIFY2(label->heightForWidth(label->width()) > 40, "the text takes more than two lines");
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QVERIFY(label->geometry().bottom() < buttons->y());
    if (!reason->isHidden())
        QVERIFY(reason->y() > label->geometry().bottom());
    auto* details = KvChild<QPushButton>(&w, "btnShowDetails");
    if (details->isHidden())
        return; // the message stands whole under the main text
    details->click();
    QVERIFY(memo->y() > label->geometry().bottom());
    QVERIFY(memo->geometry().bottom() < buttons->y());
    details->click();
    QVERIFY(label->geometry().bottom() < buttons->y());
}

void TestErrorWindow::detailsToggle()
{
    TErrorShowWindow w;
    w.Fill(QStringLiteral("Главное"), QStringLiteral("~Нет связи~: сервер не отвечает\r\nстрока 2\r\nстрока 3"), nullptr);
    auto* memo = KvChild<QPlainTextEdit>(&w, "Memo1");
    auto* details = KvChild<QPushButton>(&w, "btnShowDetails");
    QCOMPARE(w.size(), QSize(485, 199));
    QVERIFY(memo->isHidden());
    details->click();
    QVERIFY(!memo->isHidden());
    // Room for the three detail lines and one more, in the height of a line of the memo's font.
    const int lineHeight = QFontMetrics(memo->font()).boundingRect(QStringLiteral("D")).height();
    QCOMPARE(memo->height(), (3 + 1) * lineHeight + 20);
    // The reason under the main text pushes the details down by what it takes.
    QCOMPARE(w.height(), memo->height() + 150 + (memo->y() - 63));
    QCOMPARE(details->text(), QStringLiteral("<< Кратко"));
    // The details are painted with the button face, their text area included.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage pane = memo->viewport()->grab().toImage();
    QCOMPARE(pane.pixelColor(pane.width() - 3, pane.height() - 3), w.palette().color(QPalette::Button));
    details->click();
    QVERIFY(memo->isHidden());
    QCOMPARE(w.height(), 150);
    QCOMPARE(details->text(), QStringLiteral("Подробно >>"));
}

// A dialog border without border icons: the window asks for no minimise, maximise or close
// button, keeps the size it gives itself (with and without the details), and a window manager
// that draws a minimise or maximise button on every title anyway (openbox) cannot take it away or
// stretch it while the program waits for its answer.
void TestErrorWindow::noBorderIcons()
{
    TErrorShowWindow w;
    w.Fill(QStringLiteral("Главное"), QStringLiteral("~Нет связи~: сервер не отвечает"), nullptr);
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    for (Qt::WindowType icon : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint,
                                Qt::WindowSystemMenuHint})
        QVERIFY(!flags.testFlag(icon));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.minimumSize(), w.size());
    QCOMPARE(w.maximumSize(), w.size());
    KvChild<QPushButton>(&w, "btnShowDetails")->click();
    QCOMPARE(w.minimumSize(), w.size());
    QCOMPARE(w.maximumSize(), w.size());
    for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        w.setWindowState(state);
        QTRY_COMPARE(w.windowState(), Qt::WindowNoState);
        QVERIFY(w.isVisible());
    }
}

void TestErrorWindow::longDetailsScroll()
{
    QStringList lines;
    for (int i = 0; i < 37; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    TErrorShowWindow w;
    w.Fill(QStringLiteral("Главное"), QStringLiteral("~Сбой~\r\n") + lines.join(QStringLiteral("\r\n")), nullptr);
    QCOMPARE(w.DetailLineCount(), 37);
    KvChild<QPushButton>(&w, "btnShowDetails")->click();
    auto* memo = KvChild<QPlainTextEdit>(&w, "Memo1");
    QCOMPARE(memo->height(), 300);
    QCOMPARE(w.height(), 450 + (memo->y() - 63));
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Details of long lines (a server's text of a lost connection) wrap in the details area: the area
// grows for the wrapped lines, so its last line shows above the buttons.
void TestErrorWindow::wrappedDetailsShowWhole()
{
    const QString details = QStringLiteral(
        "Восстановить соединение с базой данных ORDERS не удалось: Unable to complete network request to host "
        "\"127.0.0.1\". Failed to establish a connection. Connection refused by the remote host or the port "
        "is closed\r\nunknown Win32 error 10061 while the client tried to reach the server on its port 3051\r\n"
        "Последняя строка");
    TErrorShowWindow w;
    w.Fill(QStringLiteral("Ошибка"), QStringLiteral("~Соединение с базой данных потеряно~\r\n") + details, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    KvChild<QPushButton>(&w, "btnShowDetails")->click();
    auto* memo = KvChild<QPlainTextEdit>(&w, "Memo1");
    QCoreApplication::processEvents();
    QVERIFY(memo->toPlainText().endsWith(QStringLiteral("Последняя строка")));
    QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
    QVERIFY(memo->geometry().bottom() < KvChild<QWidget>(&w, "pnlButtons")->y());
}

void TestErrorWindow::okRecordsOnce()
{
    TSinkScope scope;
    TErrorShowWindow w;
    w.Fill(QStringLiteral("Главное"), QStringLiteral("Подробности"), nullptr);
    KvChild<QPushButton>(&w, "Button1")->click();
    QCOMPARE(scope.Sink.Events.size(), 1);
    QCOMPARE(scope.Sink.Saves, 1);
    const TKvAuditEvent& e = scope.Sink.Events.first();
    QCOMPARE(e.UserName, QStringLiteral("Иванов"));
    QCOMPARE(e.Action, QStringLiteral("Сообщение об ошибке"));
    QCOMPARE(e.RunName, QStringLiteral("Application.Error"));
    QCOMPARE(e.Form, &w);
    QCOMPARE(e.WindowCode, 0);
    QVERIFY(e.InitialCaption.isEmpty() && e.Data.isEmpty());
    QCOMPARE(e.Remark, QStringLiteral("Главное\r\n\r\nПодробности"));
    QCOMPARE(w.result(), 2);
}

void TestErrorWindow::escapeRecordsNothing()
{
    TSinkScope scope;
    TErrorShowWindow w;
    w.Fill(QStringLiteral("Главное"), QStringLiteral("Подробности"), nullptr);
    w.setResult(-1);
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(w.result(), 2);
    QVERIFY(scope.Sink.Events.isEmpty());
}

void TestErrorWindow::cannotCreateFileIsNotRecorded_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("events");
    QTest::newRow("at the start") << "Cannot create file /tmp/x.log" << 0;
    QTest::newRow("later in the text") << "Ошибка: Cannot create file /tmp/x.log" << 1;
    QTest::newRow("other case") << "cannot create file /tmp/x.log" << 1;
}

void TestErrorWindow::cannotCreateFileIsNotRecorded()
{
    QFETCH(QString, error);
    TSinkScope scope;
    TErrorShowWindow w;
    w.Fill(error, QStringLiteral("x"), nullptr);
    KvChild<QPushButton>(&w, "Button1")->click();
    QTEST(int(scope.Sink.Events.size()), "events");
    QCOMPARE(w.result(), 2);
}

void TestErrorWindow::failingRecordStillCloses()
{
    TSinkScope scope;
    scope.Sink.Fail = true;
    TErrorShowWindow w;
    w.Fill(QStringLiteral("Главное"), QStringLiteral("x"), nullptr);
    w.setResult(-1);
    KvChild<QPushButton>(&w, "Button1")->click();
    QCOMPARE(w.result(), 2);
}

void TestErrorWindow::showErrorNeverRaises()
{
    TSinkScope scope;
    scope.Sink.Fail = true;
    TTestDialogService dialogs;
    // Each record that fails is told once the window has closed.
    for (int i = 0; i < 3; ++i)
        dialogs
            .ExpectModal(QStringLiteral("ErrorShowWindow"), [](QDialog* d) {
                KvChild<QPushButton>(d, "Button1")->click();
                return d->result();
            })
            .ExpectMessage(QStringLiteral("Сообщение об ошибке не записано в журнал:\nНет доступа к папке журнала"));
    ShowError(QStringLiteral("Главное"), QStringLiteral("~Коротко~ длинно"));
    ShowException(QStringLiteral("Главное"), EKvException(QStringLiteral("Сбой"), {QStringLiteral("строка")}));
    ShowException(QStringLiteral("Главное"), std::runtime_error("std"));
    dialogs.VerifyAllUsed();
}

void TestErrorWindow::showErrorRecordsOnOkOnly()
{
    TSinkScope scope;
    TTestDialogService dialogs;
    QString label;
    dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&label](QDialog* d) {
        auto* w = static_cast<TErrorShowWindow*>(d);
        label = KvChild<QLabel>(w, "Label1")->text();
        QTest::keyClick(w, Qt::Key_Escape);
        return d->result();
    });
    ShowError(QStringLiteral("Ошибка при выполнении приложения."), QStringLiteral("Сбой: ~Нет связи~"));
    QCOMPARE(label, QStringLiteral("Ошибка при выполнении приложения."));
    QVERIFY(scope.Sink.Events.isEmpty());
    dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [](QDialog* d) {
        KvChild<QPushButton>(d, "Button1")->click();
        return d->result();
    });
    ShowException(QStringLiteral("Ошибка при выполнении приложения."),
                  EKvException(QStringLiteral("Сбой"), {QStringLiteral("Процедура: P")}));
    QCOMPARE(scope.Sink.Events.size(), 1);
    QCOMPARE(scope.Sink.Events.first().Remark,
             QStringLiteral("Ошибка при выполнении приложения.\r\n\r\nСбой\r\n\r\nПроцедура: P\r\n"));
}

// A failure raised again after it was told (to stop the work that needed it) opens no window and
// leaves no record.
void TestErrorWindow::failureAlreadyShownIsNotShownAgain()
{
    TSinkScope scope;
    TTestDialogService dialogs;
    ShowException(QStringLiteral("Ошибка при выполнении приложения."), EAlreadyShown(QStringLiteral("Соединение не открыто")));
    QVERIFY2(dialogs.Shown().isEmpty(), qPrintable(dialogs.Shown().join(QLatin1Char('\n'))));
    QVERIFY(scope.Sink.Events.isEmpty());
}

QTEST_MAIN(TestErrorWindow)
#include "tst_errorwindow.moc"
