#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/KvThread.h"
#include "framework/core/LongOperation.h"
#include "framework/core/MarkedText.h"
#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QTimer>

// Records what reaches the application's exception handler.
struct TErrorRecorder {
    QStringList Errors;
    TErrorRecorder()
    {
        Application()->OnException = [this](QObject*, const std::exception& e) {
            Errors << EKvException::CreateFromException(e).Message();
        };
    }
    ~TErrorRecorder() { Application()->OnException = nullptr; }
};

class TWorker : public TKvThread {
public:
    std::function<void(TWorker*)> Body;
    ~TWorker() override { StopAndWait(); }
    void Execute() override { Body(this); }
};

class TestApplication : public QObject {
    Q_OBJECT
signals:
    void valueChanged(int value);

private slots:
    void guardRoutesErrors()
    {
        TErrorRecorder rec;
        QVERIFY(KvGuard([] {}));
        QVERIFY(!KvGuard([] { Abort(); }));
        QVERIFY(!KvGuard([] { throw EKvException("Таблица не найдена"); }));
        QVERIFY(!KvGuard([] { throw std::runtime_error("std"); }));
        QVERIFY(!KvGuard([] { throw 42; }));
        QCOMPARE(rec.Errors, QStringList({"Таблица не найдена", "std", "Неизвестная ошибка"}));
    }

    void kvConnectGuardsLambdas()
    {
        TErrorRecorder rec;
        QList<int> seen;
        KvConnect(this, &TestApplication::valueChanged, this, [&](int v) {
            seen << v;
            if (v < 0)
                throw EKvException(QStringLiteral("отрицательное: %1").arg(v));
        });
        emit valueChanged(1);
        emit valueChanged(-2); // must not escape into Qt
        QCOMPARE(seen, QList<int>({1, -2}));
        QCOMPARE(rec.Errors, QStringList{"отрицательное: -2"});
        disconnect(this, &TestApplication::valueChanged, nullptr, nullptr);
    }

    void defaultHandlerShowsTheErrorWindow()
    {
        TTestDialogService dialogs;
        dialogs.ExpectMessage("Нет связи с сервером");
        Application()->SetTitle("Ulvo");
        EKvException e("Нет связи с сервером", {"Окно: Клиенты"});
        Application()->HandleException(e);
        QVERIFY(dialogs.Shown().first().startsWith("Ulvo: Нет связи с сервером\nОкно: Клиенты"));
        Application()->HandleException(EAbort()); // silent
        QCOMPARE(dialogs.Shown().size(), 1);
    }

    // A plain message is captioned with the program's title, with the program's name while none is
    // set, whichever dialog service shows it.
    void showMessageTakesTheTitle()
    {
        Application()->SetTitle(QString());
        {
            TTestDialogService dialogs;
            dialogs.ExpectMessage("Готово");
            Dialogs().ShowMessage("Готово");
            QCOMPARE(dialogs.Shown(), QStringList{QCoreApplication::applicationName() + ": Готово"});
        }
        Application()->SetTitle("Ulvo");
        TTestDialogService dialogs;
        dialogs.ExpectMessage("Готово");
        Dialogs().ShowMessage("Готово");
        QCOMPARE(dialogs.Shown(), QStringList{"Ulvo: Готово"});
        QCOMPARE(Application()->Title(), QStringLiteral("Ulvo"));
    }

    void onExceptionThatThrowsIsContained()
    {
        Application()->OnException = [](QObject*, const std::exception&) { throw std::runtime_error("again"); };
        QVERIFY(!KvGuard([] { throw EKvException("x"); }));
        Application()->OnException = nullptr;
    }

    void testDialogServiceAnswers()
    {
        TTestDialogService dialogs;
        dialogs.ExpectMessage("удалить запись", mrNo)
            .ExpectMessage("сохранить", mrYes)
            .ExpectInput("Имя", "Иван")
            .ExpectFile("/tmp/x.txt")
            .ExpectFile("")
            .ExpectModal("FormFind", [](QDialog* d) {
                d->findChild<QLineEdit*>("EditText")->setText("найти");
                return int(mrOk);
            });
        QVERIFY(!Dialogs().YesNo("Удалить запись?"));
        QCOMPARE(Dialogs().YesNoCancel("Сохранить изменения?"), mrYes);
        QString name = "старое";
        QVERIFY(Dialogs().InputQuery("Ввод", "Имя:", name));
        QCOMPARE(name, QStringLiteral("Иван"));
        QCOMPARE(Dialogs().OpenFileName("Текст|*.txt", "/tmp", "txt"), QStringLiteral("/tmp/x.txt"));
        QCOMPARE(Dialogs().SaveFileName("Текст|*.txt", "/tmp", "txt"), QString()); // cancelled
        QDialog form;
        form.setObjectName("FormFind");
        auto edit = new QLineEdit(&form);
        edit->setObjectName("EditText");
        QCOMPARE(Dialogs().ExecModal(&form), int(mrOk));
        QCOMPARE(edit->text(), QStringLiteral("найти"));
        QCOMPARE(dialogs.Pending(), 0);
    }

    // The "~" markers of a message's reason are for the error window alone: a plain message shows
    // the text between them without them; a single "~" (a file name) stays.
    void markedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("reason and details") << "~Нарушена ссылочная целостность~ (FOREIGN KEY)"
                                            << "Нарушена ссылочная целостность (FOREIGN KEY)";
        QTest::newRow("two reasons") << "~Первая~\n~Вторая~" << "Первая\nВторая";
        QTest::newRow("file name") << "Не удалось записать файл '/tmp/~отчёт.doc'" << "Не удалось записать файл '/tmp/~отчёт.doc'";
        QTest::newRow("pair and a single one") << "~Ошибка~ в файле ~x" << "Ошибка в файле ~x";
        QTest::newRow("empty reason") << "~~" << "";
        QTest::newRow("plain") << "Запись сохранена" << "Запись сохранена";
    }
    void markedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(UnmarkedText(text), shown);
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QString()).ExpectMessage(QString(), mrYes).ExpectMessage(QString(), mrNo).ExpectMessage(QString());
        dialogs.ExpectMessage(QString(), mrRetry);
        Dialogs().ShowMessage(text);
        QVERIFY(Dialogs().YesNo(text));
        QCOMPARE(Dialogs().YesNoCancel(text), mrNo);
        Dialogs().Warning(text);
        // A message box called directly, as most windows do.
        QCOMPARE(Dialogs().MessageBox(QStringLiteral("Ошибка"), text, mbRetry | mbCancel, mtError), mrRetry);
        for (const QString& s : dialogs.Shown())
            QVERIFY2(s.endsWith(QStringLiteral(": ") + shown), qPrintable(s));
        QCOMPARE(dialogs.Shown().size(), 5);
    }

    void noServiceCancels()
    {
        QCOMPARE(InstalledDialogs(), nullptr);
        QVERIFY(!Dialogs().YesNo("?"));
        QCOMPARE(Dialogs().OpenFileName("", "", ""), QString());
    }

    void filters_data()
    {
        QTest::addColumn<QString>("delphi");
        QTest::addColumn<QString>("qt");
        QTest::newRow("two") << "Текст (*.txt)|*.txt|Все файлы (*.*)|*.*" << "Текст (*.txt) (*.txt);;Все файлы (*.*) (*)";
        QTest::newRow("caption with its own parentheses")
            << "Сжатые файлы изображений ( jpg )|*.jpg" << "Сжатые файлы изображений ( jpg ) (*.jpg)";
        QTest::newRow("several masks") << "Таблицы|*.xls;*.xlsx" << "Таблицы (*.xls *.xlsx)";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("mask only") << "*.ini" << "*.ini";
    }
    void filters()
    {
        QFETCH(QString, delphi);
        QFETCH(QString, qt);
        QCOMPARE(KvConvertFilter(delphi), qt);
    }

    void longOperationHooksAndReentry()
    {
        QStringList log;
        TLongOperation::BusyCursorHook() = [&](bool busy) { log << (busy ? "busy" : "idle"); };
        TLongOperation::DisableHook() = [&](QObject* w, bool running) {
            log << QStringLiteral("%1 %2").arg(w ? w->objectName() : "app", running ? "off" : "on");
        };
        QObject window;
        window.setObjectName("Form1");
        {
            TLongOperation op(&window);
            QCOMPARE(TLongOperation::Running(&window), &op);
            KV_EXPECT_THROW(TLongOperation second(&window), EKvException, QStringLiteral("Операция уже выполняется"));
            TLongOperation other(nullptr); // another window may run its own
        }
        QVERIFY(!TLongOperation::IsRunning(&window));
        QCOMPARE(log, QStringList({"busy", "Form1 off", "app off", "app on", "Form1 on", "idle"}));
        TLongOperation::BusyCursorHook() = nullptr;
        TLongOperation::DisableHook() = nullptr;
    }

    void longOperationPumpThrottle()
    {
        TManualClock clock;
        int pumped = 0;
        QList<qint64> progress;
        TLongOperation::ProgressHook() = [&](QObject*, qint64 cur, qint64, const QString&) { progress << cur; };
        QTimer timer; // counts the pumps that reach the event loop
        {
            TLongOperation op;
            QMetaObject::invokeMethod(this, [&] { ++pumped; }, Qt::QueuedConnection);
            op.Step(1, 10);
            QCOMPARE(pumped, 0); // no time has passed: no pump
            clock.Advance(49);
            op.Step(2, 10);
            QCOMPARE(pumped, 0);
            clock.Advance(1);
            op.Step(3, 10);
            QCOMPARE(pumped, 1);
            QCOMPARE(progress, QList<qint64>{3});

            // A stop request made during a pump (a close request of the window) ends the work at
            // the next step.
            QVERIFY(!TLongOperation::RequestStop(this));
            QMetaObject::invokeMethod(this, [&] { QVERIFY(TLongOperation::RequestStop(nullptr)); },
                                      Qt::QueuedConnection);
            clock.Advance(50);
            KV_EXPECT_THROW(op.Step(4, 10), EOperationInterrupted, QStringLiteral("Операция прервана пользователем"));
            KV_EXPECT_THROW(op.Step(5, 10), EOperationInterrupted, QStringLiteral("прервана"));
        }
        TLongOperation::ProgressHook() = nullptr;
        // EOperationInterrupted is an EAbort: a guard swallows it silently.
        TErrorRecorder rec;
        QVERIFY(!KvGuard([] {
            TLongOperation op;
            op.Interrupt();
            op.Pump();
        }));
        QVERIFY(rec.Errors.isEmpty());
    }

    void threadsAndMainThreadCalls()
    {
        TErrorRecorder rec;
        QThread* mainThread = QThread::currentThread();
        QThread* ranIn = nullptr;
        int fromMain = 0;
        TWorker worker;
        worker.Body = [&](TWorker* self) {
            RunInMainThread([&] {
                ranIn = QThread::currentThread();
                fromMain = 5;
            });
            try {
                RunInMainThread([] { throw EKvException("в главном потоке"); });
            } catch (const EKvException& e) {
                fromMain += e.Message() == "в главном потоке" ? 1 : 100;
            }
            if (!self->Terminated())
                throw EKvException("рабочий поток упал");
        };
        worker.start();
        QTRY_VERIFY(worker.isFinished());
        QCOMPARE(ranIn, mainThread);
        QCOMPARE(fromMain, 6);
        QCOMPARE(worker.FatalError(), QStringLiteral("рабочий поток упал"));
        // The worker's error reaches the handler in the main thread, queued.
        QTRY_COMPARE(rec.Errors, QStringList{"рабочий поток упал"});
    }

    void threadDestructorStopsAndWaits()
    {
        std::atomic<bool> stopped{false};
        {
            TWorker worker;
            worker.Body = [&](TWorker* self) {
                while (!self->Terminated())
                    QThread::msleep(1);
                stopped = true;
            };
            worker.start();
        }
        QVERIFY(stopped.load());
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
