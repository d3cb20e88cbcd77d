// The message box with details.
#include "foundation/search/TsMessage.h"
#include "framework/testsupport/TestDialogService.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

class TestTsMessage : public QObject {
    Q_OBJECT
private slots:
    void errorReportDefaultsAndDetails();
    void buttons_data();
    void buttons();
};

void TestTsMessage::errorReportDefaultsAndDetails()
{
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmMessageForm"), [](QDialog* d) {
        auto* f = static_cast<TTsMessageForm*>(d);
        [&] {
            QCOMPARE(f->windowTitle(), QStringLiteral("Ошибка"));
            QCOMPARE(f->lblMessage->text(), QStringLiteral("Ошибка"));
            QCOMPARE(f->btnOk->text(), QStringLiteral("Ок"));
            QVERIFY(!f->btnCancel);
            QVERIFY(f->memDetails->isHidden());
            QCOMPARE(f->memDetails->toPlainText(), QStringLiteral("Стек вызовов"));
            // With details the one button moves left of the details button.
            QCOMPARE(f->btnOk->x(), f->width() - 200);
            QCOMPARE(f->btnDetails->x(), f->width() - 100);
            const int height = f->height();
            QTest::mouseClick(f->btnDetails, Qt::LeftButton);
            QCOMPARE(f->height(), height + 110);
            QVERIFY(!f->memDetails->isHidden());
            QCOMPARE(f->btnDetails->text(), QStringLiteral("<< Подробнее"));
            QTest::mouseClick(f->btnDetails, Qt::LeftButton);
            QCOMPARE(f->height(), height);
            QVERIFY(f->memDetails->isHidden());
            QCOMPARE(f->btnDetails->text(), QStringLiteral("Подробнее >>"));
        }();
        QTest::mouseClick(f->btnOk, Qt::LeftButton);
        return f->result();
    });
    ShowErrorReport(QString(), QString(), QStringLiteral("Стек вызовов"));
    dialogs.VerifyAllUsed();
    QVERIFY(frmMessageForm.isNull()); // freed after showing
}

void TestTsMessage::buttons_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<int>("okResult");
    QTest::addColumn<int>("cancelResult");
    QTest::newRow("ok") << int(btOk) << QStringLiteral("Ок") << QString() << int(mrOk) << 0;
    QTest::newRow("ok cancel") << int(btOkCancel) << QStringLiteral("Ок") << QStringLiteral("Отмена") << int(mrOk)
                               << int(mrCancel);
    QTest::newRow("yes no") << int(btYesNo) << QStringLiteral("Да") << QStringLiteral("Нет") << int(mrYes)
                            << int(mrNo);
}

void TestTsMessage::buttons()
{
    QFETCH(int, buttons);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    QFETCH(int, okResult);
    QFETCH(int, cancelResult);
    for (bool pressOk : {true, false}) {
        if (!pressOk && cancel.isEmpty())
            continue;
        std::unique_ptr<TTsMessageForm> f(
            CreateFormReport(QStringLiteral("Короткий текст"), QString(), QString(), itQuestion, TButtonType(buttons)));
        QCOMPARE(frmMessageForm.data(), f.get());
        QCOMPARE(f->windowTitle(), QStringLiteral("Сообщение"));
        QCOMPARE(f->btnOk->text(), ok);
        QVERIFY(!f->btnDetails);
        // At least 270 wide; the client ends 10 pixels below the button row.
        QVERIFY(f->width() >= 270);
        QCOMPARE(f->height(), f->btnOk->geometry().bottom() + 1 + 10);
        if (!cancel.isEmpty()) {
            QCOMPARE(f->btnCancel->text(), cancel);
            QCOMPARE(f->btnCancel->x() - f->btnOk->x(), 100);
            QCOMPARE(f->btnCancel->x(), f->width() - 100);
        } else {
            QCOMPARE(f->btnOk->x(), qRound(f->width() / 2.0 - 45));
        }
        QTest::mouseClick(pressOk ? f->btnOk : f->btnCancel, Qt::LeftButton);
        QCOMPARE(f->result(), pressOk ? okResult : cancelResult);
    }
}

QTEST_MAIN(TestTsMessage)
#include "tst_tsmessage.moc"
