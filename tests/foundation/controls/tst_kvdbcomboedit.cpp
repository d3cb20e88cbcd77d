// The data-aware edit with a button over a client data set: typing, the choosers and reset. Its
// fast choice, which needs a meta source behind the data source, is tested with the record edit
// dialog over a real one (tests/data).
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/controls/KvDateDlg.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/QtDialogService.h"

#include <QLabel>
#include <QMessageBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Types text of any alphabet (QTest::keyClicks knows only ASCII).
void TypeText(QWidget* AWidget, const QString& AText)
{
    for (QChar c : AText) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(AWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(AWidget, &release);
    }
}

struct TFixture {
    TClientDataSet Data;
    TDataSource Source;
    QWidget Form;
    TKvDBComboEdit* Edit = nullptr;
    TFixture()
    {
        Data.FieldDefs().Add("CODE", ftInteger);
        Data.FieldDefs().Add("ALIASNAME", ftString, 40);
        Data.FieldDefs().Add("DOCNUM", ftString, 10);
        Data.FieldDefs().Add("DAY", ftDateTime);
        Data.FieldDefs().Add("SUM", ftFloat);
        Data.CreateDataSet();
        Data.AppendRecord({1, QStringLiteral("Склад"), QStringLiteral("A-1"), EncodeDate(2024, 3, 5), 2.5});
        Source.SetDataSet(&Data);
        Form.resize(400, 200);
        Edit = new TKvDBComboEdit(&Form);
        Edit->setGeometry(100, 50, 200, 22);
        Edit->SetDataSource(&Source);
    }
};

} // namespace

class TestKvDBComboEdit : public QObject {
    Q_OBJECT
private slots:
    void typingEditsTheField();
    void refusedTextIsToldOnce();
    void layoutFollowsResetButton();
    void showsItsBox_data();
    void showsItsBox();
    void datePicker();
    void filePicker();
    void calculatorWritesResult();
    void resetClearsOrCallsHandler();
    void readOnlyIgnoresButtons();
    void onExecuteOverridesType();
};

void TestKvDBComboEdit::typingEditsTheField()
{
    TFixture f;
    f.Edit->SetDataField("ALIASNAME");
    QCOMPARE(f.Edit->DBEdit()->text(), QStringLiteral("Склад"));
    f.Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Form));
    f.Edit->DBEdit()->setFocus();
    f.Edit->DBEdit()->selectAll();
    TypeText(f.Edit->DBEdit(), QStringLiteral("Цех"));
    QCOMPARE(f.Data.State(), dsEdit);
    QTest::keyClick(f.Edit->DBEdit(), Qt::Key_Return);
    QCOMPARE(f.Data.FieldByName("ALIASNAME")->AsString(), QStringLiteral("Цех"));
    f.Data.Post();
    // Escape puts back the field's text.
    f.Edit->DBEdit()->selectAll();
    QTest::keyClicks(f.Edit->DBEdit(), "X");
    QTest::keyClick(f.Edit->DBEdit(), Qt::Key_Escape);
    QCOMPARE(f.Edit->DBEdit()->text(), QStringLiteral("Цех"));
    // A change in the data set shows in the edit.
    f.Data.Cancel();
    f.Data.Edit();
    f.Data.FieldByName("ALIASNAME")->SetAsString("Офис");
    QCOMPARE(f.Edit->DBEdit()->text(), QStringLiteral("Офис"));
}

// A text the field refuses, taken with Enter, is told once in the real message box: the box takes
// the focus from the edit, and leaving the edit that way does not write (and refuse) it again. The
// text stays for the user to mend.
void TestKvDBComboEdit::refusedTextIsToldOnce()
{
    TFixture f;
    TQtDialogService real;
    TDialogService* previous = InstalledDialogs();
    SetDialogs(&real);
    f.Edit->SetDataField("DAY");
    f.Edit->SetEditType(TKvDBComboEdit::etDate);
    f.Form.show();
    QApplication::setActiveWindow(&f.Form);
    QVERIFY(QTest::qWaitForWindowActive(&f.Form));
    f.Edit->DBEdit()->setFocus();
    f.Edit->DBEdit()->selectAll();
    QTest::keyClicks(f.Edit->DBEdit(), "31.02.2024");
    QStringList told;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&told] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told << box->text() + QLatin1Char(' ') + box->informativeText();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answer.start(50);
    QTest::keyClick(f.Edit->DBEdit(), Qt::Key_Return);
    QTest::qWait(300);
    answer.stop();
    SetDialogs(previous);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.value(0).contains(QStringLiteral("31.02.2024")), qPrintable(told.join(QLatin1Char('|'))));
    QCOMPARE(f.Edit->DBEdit()->text(), QStringLiteral("31.02.2024"));
    QCOMPARE(DateToStr(f.Data.FieldByName("DAY")->AsDateTime()), QStringLiteral("05.03.2024"));
}

void TestKvDBComboEdit::layoutFollowsResetButton()
{
    TFixture f;
    f.Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Form));
    QCOMPARE(f.Edit->DBEdit()->width(), 180);
    QVERIFY(f.Edit->ResetButton()->isHidden());
    f.Edit->SetShowedResetButton(true);
    QCOMPARE(f.Edit->DBEdit()->width(), 160);
    QCOMPARE(f.Edit->ResetButton()->x(), 160);
    f.Edit->SetEditType(TKvDBComboEdit::etComplex);
    QCOMPARE(f.Edit->Color(), f.Edit->palette().color(QPalette::Button));
    f.Edit->SetEditType(TKvDBComboEdit::etCalculator);
    QCOMPARE(f.Edit->Color(), f.Edit->palette().color(QPalette::Base));
    QVERIFY(!f.Edit->Button()->icon().isNull());
}

// Each kind of edit shows its box beside its button, as the plain edits around it do; a value that
// is only chosen stands on the button face, the dialog's own colour (a filter showed the "..."
// button alone).
void TestKvDBComboEdit::showsItsBox_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("chosen") << int(TKvDBComboEdit::etComplex);
    QTest::newRow("date") << int(TKvDBComboEdit::etDate);
    QTest::newRow("typed") << int(TKvDBComboEdit::etSimple);
}

void TestKvDBComboEdit::showsItsBox()
{
    QFETCH(int, type);
    TFixture f;
    f.Edit->SetEditType(TKvDBComboEdit::TEditType(type));
    f.Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Form));
    const QImage image = f.Edit->DBEdit()->grab().toImage();
    const QColor face = f.Form.palette().color(QPalette::Window);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - face.red()) + qAbs(c.green() - face.green()) + qAbs(c.blue() - face.blue()) > 60)
                ++ink;
        }
    // At least the box's outline: two long sides.
    QVERIFY2(ink >= image.width(), qPrintable(QStringLiteral("%1 pixels of ink").arg(ink)));
}

void TestKvDBComboEdit::datePicker()
{
    TFixture f;
    TTestDialogService dialogs;
    f.Edit->SetDataField("DAY");
    f.Edit->SetEditType(TKvDBComboEdit::etDate);
    QString started;
    dialogs.ExpectModal("frmCalendar", [&started](QDialog* d) {
        auto* form = static_cast<TfrmCalendar*>(d);
        started = DateToStr(form->SelectedDate());
        KvChild<QListWidget>(form, "lbxMonth")->setCurrentRow(5);
        return int(mrOk);
    });
    f.Edit->Button()->click();
    QCOMPARE(started, QStringLiteral("05.03.2024"));
    QCOMPARE(f.Data.State(), dsEdit);
    QCOMPARE(DateToStr(f.Data.FieldByName("DAY")->AsDateTime()), QStringLiteral("05.06.2024"));
    dialogs.ExpectModal("frmCalendar", [](QDialog*) { return int(mrCancel); });
    QTest::mouseDClick(f.Edit->DBEdit(), Qt::LeftButton);
    QCOMPARE(DateToStr(f.Data.FieldByName("DAY")->AsDateTime()), QStringLiteral("05.06.2024"));
}

void TestKvDBComboEdit::filePicker()
{
    TFixture f;
    TTestDialogService dialogs;
    f.Edit->SetDataField("ALIASNAME");
    f.Edit->SetEditType(TKvDBComboEdit::etFile);
    dialogs.ExpectFile("/srv/docs/акт.doc");
    f.Edit->Button()->click();
    QCOMPARE(f.Data.FieldByName("ALIASNAME")->AsString(), QStringLiteral("/srv/docs/акт.doc"));
    // Not bound to a field: nothing is asked.
    TKvDBComboEdit loose;
    loose.SetEditType(TKvDBComboEdit::etFile);
    loose.Button()->click();
    QCOMPARE(dialogs.Pending(), 0);
}

void TestKvDBComboEdit::calculatorWritesResult()
{
    TFixture f;
    f.Edit->SetDataField("SUM");
    f.Edit->SetEditType(TKvDBComboEdit::etCalculator);
    f.Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Form));
    f.Edit->Button()->click();
    QPointer<TfrmCalculator> calc = f.Edit->Calculator();
    QVERIFY(calc && calc->isVisible());
    const QPoint origin = f.Edit->mapToGlobal(QPoint(0, 0));
    QCOMPARE(calc->pos(), QPoint(origin.x() + f.Edit->width() - calc->width(), origin.y() + f.Edit->height()));
    for (const char* b : {"1", "2", "*", "3", "Ok", "Ok"})
        calc->ButtonByCaption(QString::fromLatin1(b))->click();
    QTRY_VERIFY(!calc);
    QCOMPARE(f.Data.FieldByName("SUM")->AsFloat(), 36.0);
    QCOMPARE(f.Edit->DBEdit()->text(), QStringLiteral("36"));
}

void TestKvDBComboEdit::resetClearsOrCallsHandler()
{
    TFixture f;
    f.Edit->SetDataField("ALIASNAME");
    f.Edit->SetShowedResetButton(true);
    f.Edit->ResetButton()->click();
    QVERIFY(f.Data.FieldByName("ALIASNAME")->IsNull());
    f.Data.Cancel();
    int calls = 0;
    f.Edit->OnResetValue = [&calls](QObject*) { ++calls; };
    f.Edit->ResetButton()->click();
    QCOMPARE(calls, 1);
    QCOMPARE(f.Data.FieldByName("ALIASNAME")->AsString(), QStringLiteral("Склад"));
}

void TestKvDBComboEdit::readOnlyIgnoresButtons()
{
    TFixture f;
    TTestDialogService dialogs; // any dialog would fail the test
    f.Edit->SetDataField("DAY");
    f.Edit->SetEditType(TKvDBComboEdit::etDate);
    int executed = 0;
    f.Edit->OnResetValue = [&executed](QObject*) { ++executed; };
    f.Edit->SetReadOnly(true);
    QVERIFY(!f.Edit->Button()->isEnabled());
    f.Edit->ButtonClick();
    f.Edit->ResetButtonClick();
    QTest::mouseDClick(f.Edit->DBEdit(), Qt::LeftButton);
    QCOMPARE(executed, 0);
    QCOMPARE(f.Data.State(), dsBrowse);
    QTest::keyClicks(f.Edit->DBEdit(), "1");
    QCOMPARE(f.Data.State(), dsBrowse);
}

void TestKvDBComboEdit::onExecuteOverridesType()
{
    TFixture f;
    TTestDialogService dialogs;
    f.Edit->SetDataField("DAY");
    f.Edit->SetEditType(TKvDBComboEdit::etDate);
    QObject* sender = nullptr;
    f.Edit->OnExecute = [&sender](QObject* s) { sender = s; };
    f.Edit->Button()->click();
    QCOMPARE(sender, f.Edit);
}

QTEST_MAIN(TestKvDBComboEdit)
#include "tst_kvdbcomboedit.moc"
