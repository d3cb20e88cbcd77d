// The RTF writer's settings dialog: shown from the writer, typed into, applied on OK.
#include "ReportFixture.h"
#include "RealDialogs.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvRTFExport.h"
#include "reports/KvRTFExportEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

class TRtfExportEditTest : public QObject {
    Q_OBJECT
private slots:
    // The dialog keeps its fixed client size of 459 x 376, and each page shows every control whole
    // inside it: nothing outside the page, no caption cut, nothing squeezed below its least height.
    void fixedSizeHoldsThePages()
    {
        TKvRTFExport w;
        TFormRTFExportCfg form;
        form.SetRTFExport(&w);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(459, 376));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        auto* tabs = KvChild<QTabWidget>(&form, "PageControl1");
        QStringList faults;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            faults << KvShots::Misplaced(&form) << KvShots::CutTexts(&form);
            for (QWidget* c : tabs->widget(i)->findChildren<QWidget*>())
                if (c->isVisible() && c->height() < c->minimumSizeHint().height())
                    faults << "squeezed: " + QString(c->metaObject()->className()) + QLatin1Char(' ') + c->objectName();
        }
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The note of the page "Информация", line by line.
    void informationNoteLines()
    {
        TFormRTFExportCfg form;
        QCOMPARE(KvChild<QPlainTextEdit>(&form, "Memo3")->toPlainText().split(QLatin1Char('\n')),
                 (QStringList{"ВНИМАНИЕ !", "", "Документы, подставляемые до и после основного доумента ",
                              "создаются в MSWord  и сохраняются в формате RTF.", "",
                              "При описании функции или поля для замены в документах, ",
                              "необходимо пользоваться функцией MSWord - \"Вставить поле\", ",
                              "тип поля - комментарий (comments)."}));
        QVERIFY(KvChild<QPlainTextEdit>(&form, "Memo3")->isReadOnly());
        QVERIFY(KvChild<QPlainTextEdit>(&form, "Memo3")->font().bold());
    }

    void editAndApply()
    {
        TReportFixture fx;
        TKvRTFExport w;
        w.SetTitlePath("t.rtf");
        w.SetMaxColumnWidth(300);
        fx.Dialogs.ExpectModal("FormRTFExportCfg", [&](QDialog* d) {
            auto* f = static_cast<TFormRTFExportCfg*>(d);
            [&] {
                QCOMPARE(KvChild<QLineEdit>(f, "LabeledEdit1")->text(), QString("11906"));
                QCOMPARE(KvChild<TKvComboEdit>(f, "KvComboEdit1")->Text(), QString("t.rtf"));
                QCOMPARE(KvChild<QTreeWidget>(f, "TreeView1")->topLevelItemCount(), 5);
                QVERIFY(KvChild<QPlainTextEdit>(f, "Memo2")->toPlainText().startsWith("Вытаскивает номер дня из даты"));
                QCOMPARE(KvChild<QPlainTextEdit>(f, "Memo1")->toPlainText(), QString("Внешний источник данных не подключен."));
                // Letters do not reach a margin; a digit in the width makes the page "Другая".
                KvChild<QLineEdit>(f, "LabeledEdit4")->clear();
                QTest::keyClicks(KvChild<QLineEdit>(f, "LabeledEdit4"), "a1b2");
                QCOMPARE(KvChild<QLineEdit>(f, "LabeledEdit4")->text(), QString("12"));
                KvChild<QLineEdit>(f, "LabeledEdit3")->clear(); // an emptied margin keeps its value
                KvChild<QLineEdit>(f, "edtMaxColumnWidth")->clear();
                KvChild<QLineEdit>(f, "LabeledEdit1")->clear();
                QTest::keyClicks(KvChild<QLineEdit>(f, "LabeledEdit1"), "9000");
                QCOMPARE(KvChild<QComboBox>(f, "ComboBox1")->currentIndex(), 2);
                KvChild<TKvComboEdit>(f, "KvComboEdit3")->SetText("out");
            }();
            QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(f, "KvComPanel1"), "btnOk"), Qt::LeftButton);
            return f->result();
        });
        QVERIFY(w.EditComponent());
        QCOMPARE(w.Page().MarginLeft, 12);
        QCOMPARE(w.Page().MarginTop, 600);
        QCOMPARE(w.MaxColumnWidth(), 0);
        QCOMPARE(w.Page().PageWidth(), 9000);
        QCOMPARE(w.Page().PageOrientation(), poCustom);
        QCOMPARE(w.OutPutFile(), QString("out"));
    }

    // The margins in the real dialog with the real keys: Ctrl+A selects what a click left, so the
    // typed number replaces it ("500", not "600500"); Tab goes on to the next margin; Enter there
    // closes the dialog with OK, Esc with Cancel.
    void marginsTakeTheEditingKeys_data()
    {
        QTest::addColumn<int>("closeKey");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
    }
    void marginsTakeTheEditingKeys()
    {
        QFETCH(int, closeKey);
        QFETCH(bool, accepted);
        TKvRTFExport w;
        QCOMPARE(w.Page().MarginTop, 600);
        TRealDialogs dialogs;
        QString typed, focusAfterTab;
        dialogs.Then([&](QWidget* ADialog) {
            auto* top = KvChild<QLineEdit>(ADialog, "LabeledEdit3");
            QTest::mouseClick(top, Qt::LeftButton, {}, top->rect().center());
            QTest::keyClick(top, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(top, "500");
            typed = top->text();
            QTest::keyClick(top, Qt::Key_Tab);
            QWidget* next = QApplication::focusWidget();
            focusAfterTab = next ? next->objectName() : QString();
            if (next)
                QTest::keyClick(next, Qt::Key(closeKey));
        });
        QCOMPARE(w.EditComponent(), accepted);
        QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
        QCOMPARE(typed, QString("500"));
        QCOMPARE(focusAfterTab, QString("LabeledEdit4"));
        QCOMPARE(w.Page().MarginTop, accepted ? 500 : 600);
    }

    // Ctrl+V into a number field, over its selected text: only digits reach it (a text with a
    // letter is refused whole and the old number stays); a size pasted into the width makes the
    // page "Другая", as a typed one does, so OK keeps it.
    void numbersTakeOnlyPastedDigits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("applied");
        QTest::newRow("letters in a margin") << "LabeledEdit3" << "7a8" << "600" << 600;
        QTest::newRow("digits in a margin") << "LabeledEdit3" << "750" << "750" << 750;
        QTest::newRow("a blank in the column width") << "edtMaxColumnWidth" << "1 2" << "300" << 300;
        QTest::newRow("digits in the width") << "LabeledEdit1" << "9000" << "9000" << 9000;
    }
    void numbersTakeOnlyPastedDigits()
    {
        QFETCH(QString, field);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(int, applied);
        TKvRTFExport w;
        w.SetMaxColumnWidth(300);
        w.Page().SetPageOrientation(poBook);
        TRealDialogs dialogs;
        QString text;
        dialogs.Then([&](QWidget* ADialog) {
            auto* edit = KvChild<QLineEdit>(ADialog, qPrintable(field));
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            text = edit->text();
            TRealDialogs::Press(QStringLiteral("Ок"))(ADialog);
        });
        QVERIFY(w.EditComponent());
        QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
        QCOMPARE(text, shown);
        const int value = field == "LabeledEdit3" ? w.Page().MarginTop
                          : field == "LabeledEdit1" ? w.Page().PageWidth()
                                                    : w.MaxColumnWidth();
        QCOMPARE(value, applied);
    }

    void orientationReplacesTheSizes()
    {
        TReportFixture fx;
        TClientDataSet data;
        data.FieldDefs().Add("NUM", ftInteger);
        data.FieldDefs().Add("DATE", ftDate);
        data.CreateDataSet();
        TKvRTFExport w;
        w.SetOuterData(&data);
        fx.Dialogs.ExpectModal("FormRTFExportCfg", [&](QDialog* d) {
            auto* f = static_cast<TFormRTFExportCfg*>(d);
            [&] {
                QCOMPARE(KvChild<QPlainTextEdit>(f, "Memo1")->toPlainText(), QString("[NUM]\n[DATE]"));
                KvChild<QComboBox>(f, "ComboBox1")->setCurrentIndex(1);
                f->ComboBox1Change();
                QCOMPARE(KvChild<QLineEdit>(f, "LabeledEdit1")->text(), QString("16838"));
                KvChild<QComboBox>(f, "ComboBox1")->setCurrentIndex(0);
                f->ComboBox1Change();
                QCOMPARE(KvChild<QTreeWidget>(f, "TreeView1")->topLevelItemCount(), 5);
                KvChild<QLineEdit>(f, "LabeledEdit1")->setText("5");
            }();
            QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(f, "KvComPanel1"), "btnCancel"),
                              Qt::LeftButton);
            return f->result();
        });
        QVERIFY(!w.EditComponent());
        // Applied by the orientation change before Cancel.
        QCOMPARE(w.Page().PageOrientation(), poBook);
        QCOMPARE(w.Page().PageWidth(), 11906);
    }
};

QTEST_MAIN(TRtfExportEditTest)
#include "tst_rtfexportedit.moc"
