// The editor of the colouring rules.
#include "foundation/search/KvGridColorDlg.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

QStringList ListItems(QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Types AText key by key, each character a key press with its text (QTest's own typing knows
// Latin letters only).
void TypeKeys(QWidget* AWidget, const QString& AText)
{
    for (const QChar ch : AText) {
        QTest::sendKeyEvent(QTest::Press, AWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, AWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void Choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TestKvGridColorDlg : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showDropsMissingFieldsAndAddsDefault();
    void editsTheSelectedRule();
    void actions();
    void controlsFollowAnEmptyList_data();
    void controlsFollowAnEmptyList();
    void everyCommandOnTheToolBar();
    void commonBackgroundByKey();
    void columnSettings();
    void exportImport();
    void valueTypedWhereTheCursorStands();
    void valueTheFileCannotHoldRefusedAtOk();

private:
    QVector<TField*> Fields() const;
    TTestDialogService* FDialogs = nullptr;
    TClientDataSet* FData = nullptr;
};

void TestKvGridColorDlg::init()
{
    FDialogs = new TTestDialogService;
    FData = new TClientDataSet;
    FData->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    FData->FieldDefs().Add(QStringLiteral("STATUS"), ftInteger);
    FData->FieldDefs().Add(QStringLiteral("HIDDEN"), ftInteger);
    FData->CreateDataSet();
    FData->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Имя"));
    FData->FieldByName(QStringLiteral("STATUS"))->SetDisplayLabel(QStringLiteral("Статус"));
    FData->FieldByName(QStringLiteral("HIDDEN"))->SetVisible(false);
}

void TestKvGridColorDlg::cleanup()
{
    FDialogs->VerifyAllUsed();
    delete FData;
    delete FDialogs;
}

QVector<TField*> TestKvGridColorDlg::Fields() const
{
    QVector<TField*> fields;
    for (int i = 0; i < FData->FieldCount(); ++i)
        fields << FData->Fields(i);
    return fields;
}

void TestKvGridColorDlg::showDropsMissingFieldsAndAddsDefault()
{
    TGridColor rules;
    rules.AddColor(QStringLiteral("GONE"), 1, snEqual, clRed, clRed);
    rules.AddColor(QStringLiteral("status"), 3, snNotEqual, clYellow, clNavy)->WholeRow = true;
    TfrmGridColor form(Fields(), &rules);
    QCOMPARE(rules.Count(), 1);
    QCOMPARE(ListItems(KvChild<QListWidget>(&form, "lbxRules")), QStringList{QStringLiteral("Статус")});
    QCOMPARE(KvChild<QListWidget>(&form, "lbxRules")->currentRow(), 0);
    QCOMPARE(KvChild<QComboBox>(&form, "cbxColumn")->currentText(), QStringLiteral("Статус"));
    QCOMPARE(KvChild<QComboBox>(&form, "cbxSign")->currentText(), QStringLiteral("<>"));
    QCOMPARE(KvChild<QLineEdit>(&form, "edtValue")->text(), QStringLiteral("3"));
    QVERIFY(KvChild<QCheckBox>(&form, "chbWholeRow")->isChecked());
    QCOMPARE(KvChild<QTabWidget>(&form, "pgcMain")->currentIndex(), 0);
    // Only visible fields are offered, and only the seven signs.
    QCOMPARE(KvChild<QComboBox>(&form, "cbxColumn")->count(), 2);
    QCOMPARE(KvChild<QComboBox>(&form, "cbxSign")->count(), 7);

    TGridColor none;
    none.AddColor(QStringLiteral("GONE"), 1, snEqual, clRed, clRed);
    TfrmGridColor empty(Fields(), &none);
    QCOMPARE(none.Count(), 1);
    QCOMPARE(none.Strings(0), QStringLiteral("NAME"));
    QCOMPARE(none.Items(0)->FontColor, clBlue);
    QCOMPARE(none.Items(0)->BackgroundColor, clWhite);
}

void TestKvGridColorDlg::editsTheSelectedRule()
{
    TGridColor rules;
    rules.AddColor(QStringLiteral("NAME"), QString(), snEqual, clWhite, clBlue);
    TfrmGridColor form(Fields(), &rules);
    QTest::keyClicks(KvChild<QLineEdit>(&form, "edtValue"), QStringLiteral("abc"));
    QCOMPARE(rules.Items(0)->Value, QStringLiteral("abc"));
    Choose(KvChild<QComboBox>(&form, "cbxSign"), QStringLiteral("Внутри справа"));
    QCOMPARE(rules.Items(0)->Sign, snInsideRight);
    Choose(KvChild<QComboBox>(&form, "cbxColumn"), QStringLiteral("Статус"));
    QCOMPARE(rules.Strings(0), QStringLiteral("STATUS"));
    QCOMPARE(KvChild<QListWidget>(&form, "lbxRules")->item(0)->text(), QStringLiteral("Статус"));
    Choose(KvChild<QComboBox>(&form, "cbxBackColor"), QStringLiteral("clBtnFace"));
    QCOMPARE(rules.Items(0)->BackgroundColor, clBtnFace);
    // The colour boxes offer the sixteen standard colours and four more, by their identifiers.
    for (const char* name : {"cbxFontColor", "cbxBackColor"}) {
        QStringList offered;
        auto* box = KvChild<QComboBox>(&form, name);
        for (int i = 0; i < 20; ++i)
            offered << box->itemText(i);
        QCOMPARE(offered.join(QLatin1Char(' ')),
                 QStringLiteral("clBlack clMaroon clGreen clOlive clNavy clPurple clTeal clGray clSilver clRed clLime "
                                "clYellow clBlue clFuchsia clAqua clWhite clNone clWindow clWindowText clBtnFace"));
        QCOMPARE(box->itemData(1).toLongLong(), qint64(0x000080));
    }
    // Each colour box has its button "Выбрать цвет в окне", shown whole.
    for (const char* name : {"cbxFontColorButton", "cbxBackColorButton"})
        QCOMPARE(KvChild<QPushButton>(&form, name)->text(), QStringLiteral("Выбрать цвет в окне"));
    FDialogs->ExpectColor(RGB(10, 20, 30));
    QTest::mouseClick(KvChild<QPushButton>(&form, "cbxFontColorButton"), Qt::LeftButton);
    QCOMPARE(rules.Items(0)->FontColor, RGB(10, 20, 30));
    QCOMPARE(KvChild<QComboBox>(&form, "cbxFontColor")->currentData().toLongLong(), qint64(RGB(10, 20, 30)));
    QTest::mouseClick(KvChild<QCheckBox>(&form, "chbWholeRow"), Qt::LeftButton);
    QVERIFY(rules.Items(0)->WholeRow);
    // The sample shows the value in the rule's colours.
    QCOMPARE(KvChild<QLabel>(&form, "pnlSample")->text(), QStringLiteral("abc"));
}

// The commands as the user gives them: by their keys to the focused rule list.
void TestKvGridColorDlg::actions()
{
    TGridColor rules;
    rules.AddColor(QStringLiteral("NAME"), QStringLiteral("a"), snEqual, clWhite, clBlue);
    rules.AddColor(QStringLiteral("STATUS"), QStringLiteral("b"), snEqual, clWhite, clBlue);
    TfrmGridColor form(Fields(), &rules);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* list = KvChild<QListWidget>(&form, "lbxRules");
    list->setFocus();
    QVERIFY(!KvChild<QAction>(&form, "actAddByPattern")->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(rules.Count(), 3);
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(rules.Strings(2), QStringLiteral("NAME"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(rules.Items(1)->Value, QString());
    QCOMPARE(rules.Items(2)->Value, QStringLiteral("b"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(rules.Items(1)->Value, QStringLiteral("b"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(list->currentRow(), 1);
    FDialogs->ExpectMessage(QStringLiteral("Удалить запись"), mrOk);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QCOMPARE(rules.Count(), 2);
    QCOMPARE(rules.Items(1)->Value, QString());
    FDialogs->ExpectMessage(QStringLiteral("Удалить все?"), mrCancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ControlModifier);
    QCOMPARE(rules.Count(), 2);
    FDialogs->ExpectMessage(QStringLiteral("Удалить все?"), mrOk);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, Qt::ControlModifier);
    QCOMPARE(rules.Count(), 0);
    QCOMPARE(list->count(), 0);
}

void TestKvGridColorDlg::controlsFollowAnEmptyList_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("question");
    QTest::newRow("Удалить все") << int(Qt::Key_F8) << int(Qt::ControlModifier) << QStringLiteral("Удалить все?");
    QTest::newRow("Удалить последнее") << int(Qt::Key_F8) << int(Qt::NoModifier) << QStringLiteral("Удалить запись");
}

// Once the list is emptied, the controls no longer show the deleted rule: they are empty and take
// no input until "Добавить" gives them a rule again.
void TestKvGridColorDlg::controlsFollowAnEmptyList()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, question);
    TGridColor rules;
    rules.AddColor(QStringLiteral("STATUS"), QStringLiteral("7"), snNotEqual, clYellow, clNavy)->WholeRow = true;
    TfrmGridColor form(Fields(), &rules);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* list = KvChild<QListWidget>(&form, "lbxRules");
    auto* value = KvChild<QLineEdit>(&form, "edtValue");
    QCOMPARE(value->text(), QStringLiteral("7"));
    list->setFocus();
    FDialogs->ExpectMessage(question, mrOk);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(rules.Count(), 0);
    QCOMPARE(list->count(), 0);
    QCOMPARE(value->text(), QString());
    QCOMPARE(KvChild<QComboBox>(&form, "cbxColumn")->currentText(), QString());
    QCOMPARE(KvChild<QComboBox>(&form, "cbxSign")->currentText(), QString());
    QCOMPARE(KvChild<QComboBox>(&form, "cbxFontColor")->currentText(), QString());
    QCOMPARE(KvChild<QComboBox>(&form, "cbxBackColor")->currentText(), QString());
    QVERIFY(!KvChild<QCheckBox>(&form, "chbWholeRow")->isChecked());
    QCOMPARE(KvChild<QLabel>(&form, "pnlSample")->text(), QString());
    for (QWidget* w : std::initializer_list<QWidget*>{value, KvChild<QComboBox>(&form, "cbxColumn"),
                                                      KvChild<QComboBox>(&form, "cbxSign"),
                                                      KvChild<QCheckBox>(&form, "chbWholeRow"),
                                                      KvChild<QPushButton>(&form, "cbxFontColorButton")})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // A click into the value and typing reach nothing.
    QTest::mouseClick(value, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QCOMPARE(rules.Count(), 0);
    QCOMPARE(value->text(), QString());

    // "Добавить" brings the controls back with the new rule.
    list->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(rules.Count(), 1);
    QVERIFY(value->isEnabled());
    QCOMPARE(KvChild<QComboBox>(&form, "cbxColumn")->currentText(), QStringLiteral("Имя"));
    QCOMPARE(KvChild<QComboBox>(&form, "cbxSign")->currentText(), QStringLiteral("="));
    QTest::mouseClick(value, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    QCOMPARE(rules.Items(0)->Value, QStringLiteral("ab"));
}

// The dialog opens wide enough for its tool bar: no command stands hidden behind the bar's "››".
void TestKvGridColorDlg::everyCommandOnTheToolBar()
{
    TGridColor rules;
    rules.AddColor(QStringLiteral("NAME"), QStringLiteral("a"), snEqual, clWhite, clBlue);
    TfrmGridColor form(Fields(), &rules);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* bar = form.findChild<QToolBar*>();
    QVERIFY(bar);
    QStringList hidden;
    for (QAction* a : bar->actions()) {
        QWidget* button = bar->widgetForAction(a);
        if (!button || !button->isVisible() || !bar->rect().contains(button->geometry()))
            hidden << a->text();
    }
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    QCOMPARE(bar->actions().size(), 8);
}

// "Общий фон" is not shown in the rule list's menu, but Ctrl+B on the open dialog chooses the
// grid's background colour.
void TestKvGridColorDlg::commonBackgroundByKey()
{
    TGridColor rules;
    rules.AddColor(QStringLiteral("NAME"), QStringLiteral("a"), snEqual, clWhite, clBlue);
    TfrmGridColor form(Fields(), &rules);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    KvChild<QListWidget>(&form, "lbxRules")->setFocus();
    FDialogs->ExpectColor(RGB(1, 2, 3));
    QTest::keyClick(KvChild<QListWidget>(&form, "lbxRules"), Qt::Key_B, Qt::ControlModifier);
    FDialogs->VerifyAllUsed();
    QCOMPARE(rules.GridBackgroundColor(), RGB(1, 2, 3));
    bool inMenu = false;
    for (QMenu* menu : form.findChildren<QMenu*>())
        for (QAction* a : menu->actions()) {
            inMenu = inMenu || a->text() == QStringLiteral("Общий фон");
            QVERIFY2(a->text() != QStringLiteral("Общий фон") || !a->isVisible(), "shown in the menu");
        }
    QVERIFY(inMenu);
}

void TestKvGridColorDlg::columnSettings()
{
    TGridColor rules;
    rules.SetFixedCols(1);
    rules.SetFocusColumn(1);
    TfrmGridColor form(Fields(), &rules);
    QCOMPARE(KvChild<QLineEdit>(&form, "edtFixedCols")->text(), QStringLiteral("1"));
    QCOMPARE(KvChild<QComboBox>(&form, "cbxFocusColumn")->currentText(), QStringLiteral("Статус"));
    KvChild<QLineEdit>(&form, "edtFixedCols")->clear();
    QTest::keyClicks(KvChild<QLineEdit>(&form, "edtFixedCols"), QStringLiteral("x"));
    QCOMPARE(rules.FixedCols(), 0);
    KvChild<QLineEdit>(&form, "edtFixedCols")->clear();
    QTest::keyClicks(KvChild<QLineEdit>(&form, "edtFixedCols"), QStringLiteral("2"));
    QCOMPARE(rules.FixedCols(), 2);
    Choose(KvChild<QComboBox>(&form, "cbxFocusColumn"), QStringLiteral("Имя"));
    QCOMPARE(rules.FocusColumn(), 0);
}

void TestKvGridColorDlg::exportImport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scheme.color"));
    TGridColor other;
    other.AddColor(QStringLiteral("NAME"), QStringLiteral("x"), snInside, clBtnFace, clRed);
    other.AddColor(QStringLiteral("ONLY_THERE"), QStringLiteral("y"), snEqual, clRed, clRed);
    TfrmGridColor source(Fields(), &other);
    QCOMPARE(other.Count(), 1); // dropped on show already
    other.AddColor(QStringLiteral("ONLY_THERE"), QStringLiteral("y"), snEqual, clRed, clRed);
    FDialogs->ExpectFile(path);
    KvChild<QAction>(&source, "actExport")->trigger();
    QVERIFY(QFile::exists(path));

    TGridColor rules;
    rules.AddColor(QStringLiteral("STATUS"), 1, snEqual, clWhite, clBlue);
    TfrmGridColor form(Fields(), &rules);
    FDialogs->ExpectFile(path);
    KvChild<QAction>(&form, "actImport")->trigger();
    QCOMPARE(rules.Count(), 1);
    QCOMPARE(rules.Strings(0), QStringLiteral("NAME"));
    QCOMPARE(rules.Items(0)->BackgroundColor, clBtnFace);
    QCOMPARE(KvChild<QLineEdit>(&form, "edtValue")->text(), QStringLiteral("x"));
    QCOMPARE(KvChild<QComboBox>(&form, "cbxSign")->currentText(), QStringLiteral("Внутри"));
}

// The user types into the middle of "Значение" with the keys: each key lands where the cursor
// stands and the rule takes the text as shown; Ctrl+E there still exports the colours; the sample
// shows a value that looks like markup as typed.
void TestKvGridColorDlg::valueTypedWhereTheCursorStands()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scheme.color"));
    TGridColor rules;
    rules.AddColor(QStringLiteral("NAME"), QStringLiteral("abcd"), snEqual, clWhite, clBlue);
    TfrmGridColor form(Fields(), &rules);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* value = KvChild<QLineEdit>(&form, "edtValue");
    QTest::mouseClick(value, Qt::LeftButton, {}, value->rect().center());
    QTRY_VERIFY(value->hasFocus());
    QTest::keyClick(value, Qt::Key_Home);
    QTest::keyClick(value, Qt::Key_Right);
    QTest::keyClick(value, Qt::Key_Right);
    TypeKeys(value, QStringLiteral("Ёж №5"));
    QCOMPARE(value->text(), QStringLiteral("abЁж №5cd"));
    QCOMPARE(value->cursorPosition(), 7);
    QCOMPARE(rules.Items(0)->Value, QStringLiteral("abЁж №5cd"));
    // A deletion in the middle too.
    QTest::keyClick(value, Qt::Key_Backspace);
    QTest::keyClick(value, Qt::Key_Left);
    QTest::keyClick(value, Qt::Key_Delete);
    QCOMPARE(rules.Items(0)->Value, QStringLiteral("abЁж cd"));
    // Ctrl+E from the field asks for the file and writes it.
    FDialogs->ExpectFile(path);
    QTest::keyClick(value, Qt::Key_E, Qt::ControlModifier);
    FDialogs->VerifyAllUsed();
    QVERIFY(QFile::exists(path));
    QVERIFY(value->hasFocus());
    // The sample reads no markup.
    value->selectAll();
    TypeKeys(value, QStringLiteral("<b>x</b> &amp;"));
    auto* sample = KvChild<QLabel>(&form, "pnlSample");
    QCOMPARE(sample->text(), QStringLiteral("<b>x</b> &amp;"));
    QCOMPARE(sample->textFormat(), Qt::PlainText);
    // Drawn as its characters: as wide as the text itself, not as "x &" in bold.
    QVERIFY(sample->sizeHint().width() >= sample->fontMetrics().horizontalAdvance(QStringLiteral("<b>x</b> &amp;")));
}

// The rules are kept in the window's settings file (code page 1251): a value it cannot hold, typed
// into a rule that is not the one shown at OK, is refused by OK, naming the field, with that rule
// shown and the dialog open; the value mended, OK takes the rules.
void TestKvGridColorDlg::valueTheFileCannotHoldRefusedAtOk()
{
    TGridColor rules;
    rules.AddColor(QStringLiteral("NAME"), QStringLiteral("a"), snEqual, clWhite, clBlue);
    rules.AddColor(QStringLiteral("STATUS"), QStringLiteral("1"), snEqual, clWhite, clRed);
    TfrmGridColor form(Fields(), &rules);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* list = KvChild<QListWidget>(&form, "lbxRules");
    auto* value = KvChild<QLineEdit>(&form, "edtValue");
    auto* ok = KvChild<QPushButton>(&form, "btnOk");
    list->setCurrentRow(0);
    value->selectAll();
    TypeKeys(value, QStringLiteral("Müller"));
    list->setCurrentRow(1);
    FDialogs->ExpectMessage(QStringLiteral("Поле «Значение»: символ «ü» (U+00FC)"));
    QTest::mouseClick(ok, Qt::LeftButton);
    FDialogs->VerifyAllUsed();
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), 0);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(value->text(), QStringLiteral("Müller"));
    value->selectAll();
    TypeKeys(value, QStringLiteral("Mueller"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(form.result(), int(mrOk));
    QCOMPARE(rules.Items(0)->Value, QStringLiteral("Mueller"));
}

QTEST_MAIN(TestKvGridColorDlg)
#include "tst_kvgridcolordlg.moc"
