#include "framework/core/ShortCut.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/Pictures.h"
#include "framework/ui/ShortcutDispatcher.h"

#include <QAction>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

class TestShortcutDispatcher : public QObject {
    Q_OBJECT

    // A form with a line edit and actions; the dispatcher is created after the actions.
    struct TForm {
        QWidget Widget;
        QLineEdit* Edit;
        QStringList Fired;
        TForm()
        {
            auto layout = new QVBoxLayout(&Widget);
            Edit = new QLineEdit(&Widget);
            layout->addWidget(Edit);
        }
        QAction* AddAction(const QString& name, const QString& key)
        {
            auto a = new QAction(name, &Widget);
            a->setShortcuts(ShortCutKeys(TextToShortCut(key)));
            Widget.addAction(a);
            connect(a, &QAction::triggered, &Widget, [this, name] { Fired << name; });
            return a;
        }
        bool Show()
        {
            Widget.show();
            Widget.activateWindow();
            Edit->setFocus();
            return QTest::qWaitForWindowActive(&Widget);
        }
    };

private slots:
    void firstOfTwoEqualShortcutsWins()
    {
        TForm form;
        form.AddAction("Find", "Ctrl+F");
        form.AddAction("Filter", "Ctrl+F");
        form.AddAction("Save", "F2");
        TShortcutDispatcher dispatcher(&form.Widget);
        for (QAction* a : form.Widget.actions())
            dispatcher.Add(a);
        QVERIFY(form.Show());
        QTest::keyClick(form.Edit, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(form.Edit, Qt::Key_F2);
        QCOMPARE(form.Fired, QStringList({"Find", "Save"})); // F2 is Qt's own
        QCOMPARE(form.Edit->text(), QString()); // the claimed key did not reach the editor
    }

    void disabledFirstPassesToTheNext()
    {
        TForm form;
        form.AddAction("Find", "Ctrl+F")->setEnabled(false);
        form.AddAction("Filter", "Ctrl+F");
        TShortcutDispatcher dispatcher(&form.Widget);
        for (QAction* a : form.Widget.actions())
            dispatcher.Add(a);
        QVERIFY(form.Show());
        QTest::keyClick(form.Edit, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(form.Fired, QStringList{"Filter"});
    }

    void enterAndKeypadEnter()
    {
        TForm form;
        form.AddAction("Post", "Enter");
        form.AddAction("Other", "Return");
        TShortcutDispatcher dispatcher(&form.Widget);
        for (QAction* a : form.Widget.actions())
            dispatcher.Add(a);
        QVERIFY(form.Show());
        QTest::keyClick(form.Edit, Qt::Key_Return);
        QTest::keyClick(form.Edit, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(form.Fired, QStringList({"Post", "Post"}));
    }

    void claimedOnlyForDuplicates()
    {
        TForm form;
        QAction* a = form.AddAction("A", "Ctrl+A");
        TShortcutDispatcher dispatcher(&form.Widget);
        dispatcher.Add(a);
        dispatcher.Add(a); // once only
        QCOMPARE(dispatcher.Claimed(TextToShortCut("Ctrl+A")), nullptr);
        QAction* b = form.AddAction("B", "Ctrl+A");
        dispatcher.Add(b);
        QCOMPARE(dispatcher.Claimed(TextToShortCut("Ctrl+A")), a);
        delete a; // a dead action is skipped, b alone is Qt's again
        QCOMPARE(dispatcher.Claimed(TextToShortCut("Ctrl+A")), nullptr);
    }

    void pictures()
    {
        QCOMPARE(Picture("save").size(), QSize(16, 16));
        QCOMPARE(Picture("RUNFIND").size(), QSize(8, 4));
        QVERIFY(HasPicture("Save"));
        QTest::ignoreMessage(QtWarningMsg, "no picture Missing");
        QVERIFY(Picture("Missing").isNull());
        QVERIFY(Picture("missing").isNull()); // warned once only
        const QCursor hand = Cursor("hand");
        QCOMPARE(hand.hotSpot(), QPoint(3, 4));
        QCOMPARE(hand.pixmap().size(), QSize(32, 32));
        QTest::ignoreMessage(QtWarningMsg, "no cursor Busy");
        QCOMPARE(Cursor("Busy").shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(TestShortcutDispatcher)
#include "tst_shortcutdispatcher.moc"
