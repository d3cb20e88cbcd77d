// The message box with details.
#include "foundation/search/TsMessage.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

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
    void escapeIsTheCancelButton();
};

void TestTsMessage::errorReportDefaultsAndDetails()
{
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmMessageForm"), [](QDialog* d) {
        auto* f = static_cast<TTsMessageForm*>(d);
        [&] {
            QCOMPARE(f->windowTitle(), QStringLiteral("Ошибка"));
            QCOMPARE(KvChild<QLabel>(f, "lblMessage")->text(), QStringLiteral("Ошибка"));
            QCOMPARE(KvChild<QPushButton>(f, "btnOk")->text(), QStringLiteral("Ок"));
            QVERIFY(!f->findChild<QPushButton*>(QStringLiteral("btnCancel")));
            QVERIFY(KvChild<QPlainTextEdit>(f, "memDetails")->isHidden());
            QCOMPARE(KvChild<QPlainTextEdit>(f, "memDetails")->toPlainText(), QStringLiteral("Стек вызовов"));
            // With details the one button moves left of the details button: the buttons are 90
            // wide, 10 apart, or wider alike where a caption needs it.
            auto* ok = KvChild<QPushButton>(f, "btnOk");
            auto* more = KvChild<QPushButton>(f, "btnDetails");
            QVERIFY(ok->width() >= 90);
            QCOMPARE(more->width(), ok->width());
            QCOMPARE(ok->x(), f->width() - 2 * (ok->width() + 10));
            QCOMPARE(more->x(), f->width() - (ok->width() + 10));
            // Neither caption of the details button is cut.
            QVERIFY2(more->sizeHint().width() <= more->width(), qPrintable(QString::number(more->sizeHint().width())));
            const int height = f->height();
            QTest::mouseClick(KvChild<QPushButton>(f, "btnDetails"), Qt::LeftButton);
            QCOMPARE(f->height(), height + 110);
            QVERIFY(!KvChild<QPlainTextEdit>(f, "memDetails")->isHidden());
            QCOMPARE(KvChild<QPushButton>(f, "btnDetails")->text(), QStringLiteral("<< Подробнее"));
            // The details pane is painted with the button face, its text area included.
            auto* memo = KvChild<QPlainTextEdit>(f, "memDetails");
            const QImage pane = memo->viewport()->grab().toImage();
            const QPoint blank(pane.width() - 3, pane.height() - 3);
            QCOMPARE(pane.pixelColor(blank), f->palette().color(QPalette::Button));
            QVERIFY2(more->sizeHint().width() <= more->width(), qPrintable(QString::number(more->sizeHint().width())));
            QTest::mouseClick(KvChild<QPushButton>(f, "btnDetails"), Qt::LeftButton);
            QCOMPARE(f->height(), height);
            QVERIFY(KvChild<QPlainTextEdit>(f, "memDetails")->isHidden());
            QCOMPARE(KvChild<QPushButton>(f, "btnDetails")->text(), QStringLiteral("Подробнее >>"));
        }();
        QTest::mouseClick(KvChild<QPushButton>(f, "btnOk"), Qt::LeftButton);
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
        QCOMPARE(KvChild<QPushButton>(f.get(), "btnOk")->text(), ok);
        QVERIFY(!f->findChild<QPushButton*>(QStringLiteral("btnDetails")));
        // At least 270 wide; the client ends 10 pixels below the button row.
        QVERIFY(f->width() >= 270);
        QCOMPARE(f->height(), KvChild<QPushButton>(f.get(), "btnOk")->geometry().bottom() + 1 + 10);
        const int width = KvChild<QPushButton>(f.get(), "btnOk")->width();
        QCOMPARE(width, 90); // short captions keep the buttons 90 wide
        if (!cancel.isEmpty()) {
            QCOMPARE(KvChild<QPushButton>(f.get(), "btnCancel")->text(), cancel);
            QCOMPARE(KvChild<QPushButton>(f.get(), "btnCancel")->x() - KvChild<QPushButton>(f.get(), "btnOk")->x(), 100);
            QCOMPARE(KvChild<QPushButton>(f.get(), "btnCancel")->x(), f->width() - 100);
        } else {
            QCOMPARE(KvChild<QPushButton>(f.get(), "btnOk")->x(), qRound(f->width() / 2.0 - 45));
        }
        QTest::mouseClick(pressOk ? KvChild<QPushButton>(f.get(), "btnOk") : KvChild<QPushButton>(f.get(), "btnCancel"), Qt::LeftButton);
        QCOMPARE(f->result(), pressOk ? okResult : cancelResult);
    }
}

void TestTsMessage::escapeIsTheCancelButton()
{
    // Esc (and closing the box) answers Cancel, never a result no button gives.
    for (TButtonType buttons : {btOk, btOkCancel, btYesNo}) {
        std::unique_ptr<TTsMessageForm> f(
            CreateFormReport(QStringLiteral("Короткий текст"), QString(), QString(), itQuestion, buttons));
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        QTest::keyClick(f.get(), Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(mrCancel));
    }
}

QTEST_MAIN(TestTsMessage)
#include "tst_tsmessage.moc"
