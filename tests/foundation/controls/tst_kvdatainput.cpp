// The parameter input dialog: switch strings become typed cells with limits; OK is refused with
// the cell's message; last values are remembered per caption.
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(TValueInputType)

namespace {

// Gives the dialog remembered lists the way a user's values file does.
void Remember(TKvDataInputDlg& ADialog, const QStringList& ACaptions, const QStringList& AValues,
              const QStringList& ADisplayStrs, const QStringList& AWindowNames)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("remembered.ini");
    {
        TKvIniFile ini(file);
        ini.WriteStrings("DATA_INPUTDIALOG", "LAST_CAPTION", ACaptions, QString());
        ini.WriteStrings("DATA_INPUTDIALOG", "LAST_VALUES", AValues, QString());
        ini.WriteStrings("DATA_INPUTDIALOG", "LAST_DISPLAY_STR", ADisplayStrs, QString());
        ini.WriteStrings("DATA_INPUTDIALOG", "LAST_WINDOW_NAME", AWindowNames, QString());
    }
    ADialog.LoadValuesFromFile(file, "DATA_INPUTDIALOG");
    QCOMPARE(ADialog.LastCaptions(), ACaptions);
    QCOMPARE(ADialog.LastValues(), AValues);
}

} // namespace

class TestKvDataInput : public QObject {
    Q_OBJECT
private slots:
    void cellTypes_data();
    void cellTypes();
    void checks_data();
    void checks();
    void okRefusedKeepsWindowAndLastValues();
    void listItemsStopAtEmptyPiece();
    void memoHeights();
    void counterLimits_data();
    void counterLimits();
    void editMaskKeepsTypedText();
    void layout();
    void lastValuesPerCaption();
    void cancelKeepsTheConfirmedValues();
    void valuesFileRoundTrip();
    void windowCellDefaults_data();
    void windowCellDefaults();
    void windowCellCallsWindow();
    void prepareFocusesFirstCell();
    void executeAsModalForm();
    void emptiedCounterIsRefused();
    void counterShowsTheGivenValue_data();
    void counterShowsTheGivenValue();
    void windowCellWithoutHandlerSaysSo();
    void dateTypedPastTheCalendarIsRefused_data();
    void dateTypedPastTheCalendarIsRefused();
};

void TestKvDataInput::cellTypes_data()
{
    QTest::addColumn<QString>("sw");
    QTest::addColumn<TValueInputType>("type");
    QTest::addColumn<QString>("element");
    QTest::newRow("string") << "INPUT_STRING" << itString << "Edit";
    QTest::newRow("float") << "input_float" << itFloat << "Edit";
    QTest::newRow("date") << "INPUT_DATE;NOTNULL" << itDate << "Date";
    QTest::newRow("check") << "INPUT_CHECKBOX" << itCheck << "CheckBox";
    QTest::newRow("window") << "INPUT_WINDOW 12-NAME-CODE" << itWindow << "Window";
    QTest::newRow("mask") << "INPUT_EDITMASK 000" << itEditMask << "MaskEdit";
    QTest::newRow("list") << "INPUT_LISTBOX A-B" << itList << "ComboBox";
    QTest::newRow("counter") << "INPUT_COUNTER 0-10" << itCounter << "Counter";
    QTest::newRow("memo") << "INPUT_MEMO 3" << itMemo << "Memo";
    QTest::newRow("later word wins") << "INPUT_COUNTER;INPUT_STRING" << itCounter << "Counter";
}

void TestKvDataInput::cellTypes()
{
    QFETCH(QString, sw);
    TKvDataInputDlg dlg;
    TKvInputCell* cell = dlg.InputCells()->AddCell(QStringLiteral("Поле"), QString(), sw);
    QTEST(cell->InputType(), "type");
    QTEST(cell->Element()->objectName(), "element");
    QVERIFY(!cell->Element()->isHidden());
    int shown = 0;
    for (QWidget* w : cell->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && w != KvChild<QLabel>(cell, "Label"))
            ++shown;
    QCOMPARE(shown, 1);
}

void TestKvDataInput::checks_data()
{
    QTest::addColumn<QString>("sw");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString need = QStringLiteral("Необходимо ввести поле Поле");
    const QString shortMsg = QStringLiteral("Слишком короткая строка. Символов не менее 3");
    const QString longMsg = QStringLiteral("Слишком длинная строка. Символов не более 5");
    QTest::newRow("empty date") << "INPUT_DATE;NOTNULL" << "" << need;
    QTest::newRow("filled date") << "INPUT_DATE;NOTNULL" << "01.02.2024" << "";
    QTest::newRow("blank string") << "INPUT_STRING;NOTNULL" << "   " << need;
    QTest::newRow("empty memo") << "INPUT_MEMO;NOTNULL" << "" << need;
    QTest::newRow("empty list") << "INPUT_LISTBOX;NOTNULL" << "" << need;
    QTest::newRow("too short") << "INPUT_STRING;MINLENGTH 3;MAXLENGTH 5" << "ab" << shortMsg;
    QTest::newRow("too long") << "INPUT_STRING;MINLENGTH 3;MAXLENGTH 5" << "abcdef" << longMsg;
    QTest::newRow("just right") << "INPUT_STRING;MINLENGTH 3;MAXLENGTH 5" << "abc" << "";
    QTest::newRow("memo too long") << "INPUT_MEMO;MAXLENGTH 5" << "abcdefg" << longMsg;
    QTest::newRow("limits not on float") << "INPUT_FLOAT;MINLENGTH 3;MAXLENGTH 5" << "1234567" << "";
    QTest::newRow("limits without ; are no number") << "INPUT_STRING MINLENGTH 3 MAXLENGTH 5" << "ab" << "";
    QTest::newRow("empty before length") << "INPUT_STRING;NOTNULL;MINLENGTH 3" << "" << need;
    QTest::newRow("check box has no check") << "INPUT_CHECKBOX;NOTNULL" << "" << "";
    QTest::newRow("window has no check") << "INPUT_WINDOW 1-A-B;NOTNULL" << "" << "";
    QTest::newRow("empty counter") << "INPUT_COUNTER 0-100;NOTNULL" << "" << need;
    QTest::newRow("counter beyond limits") << "INPUT_COUNTER 0-100;NOTNULL" << "150" << "";
    QTest::newRow("date") << "INPUT_DATE" << "05.06.2024" << "";
    QTest::newRow("date left empty") << "INPUT_DATE" << "" << "";
    QTest::newRow("day past the month") << "INPUT_DATE" << "31.06.2024" << "'31.06.2024' — неверная дата";
}

void TestKvDataInput::checks()
{
    QFETCH(QString, sw);
    QFETCH(QString, value);
    TKvDataInputDlg dlg;
    dlg.InputCells()->AddCell(QStringLiteral("Поле"), value, sw);
    QTEST(dlg.CheckCells(), "message");
}

void TestKvDataInput::okRefusedKeepsWindowAndLastValues()
{
    TTestDialogService dialogs;
    dialogs.ExpectMessage(QStringLiteral("Необходимо ввести поле Дата"));
    TKvDataInputDlg dlg;
    Remember(dlg, {"Старое"}, {"1"}, {""}, {""});
    TKvInputCell* first = dlg.InputCells()->AddCell(QStringLiteral("Код"), QStringLiteral("7"), "INPUT_STRING");
    TKvInputCell* date = dlg.InputCells()->AddCell(QStringLiteral("Дата"), QString(), "INPUT_DATE;NOTNULL");
    dlg.InputWindow()->setResult(0);
    KvChild<QPushButton>(dlg.ComPanel(), "btnOk")->click();
    QCOMPARE(dlg.InputWindow()->result(), 0);
    QCOMPARE(dialogs.Pending(), 0);
    QCOMPARE(dlg.LastCaptions(), QStringList({"Старое"}));
    QCOMPARE(first->Value(), QStringLiteral("7"));
    KvChild<TKvComboEdit>(date, "Date")->SetText(QStringLiteral("05.06.2024"));
    KvChild<QPushButton>(dlg.ComPanel(), "btnOk")->click();
    QCOMPARE(dlg.InputWindow()->result(), 1);
    QCOMPARE(dlg.LastCaptions(), QStringList({"Код", "Дата"}));
    QCOMPARE(dlg.LastValues(), QStringList({"7", "05.06.2024"}));
}

void TestKvDataInput::listItemsStopAtEmptyPiece()
{
    TKvDataInputDlg dlg;
    TKvInputCell* cell = dlg.InputCells()->AddCell("Список", "B", "INPUT_LISTBOX A-B--C");
    QCOMPARE(KvChild<QComboBox>(cell, "ComboBox")->count(), 2);
    QCOMPARE(KvChild<QComboBox>(cell, "ComboBox")->itemText(1), QStringLiteral("B"));
    QCOMPARE(cell->Value(), QStringLiteral("B"));
    cell->SetValue("C"); // not listed: no change
    QCOMPARE(cell->Value(), QStringLiteral("B"));
}

void TestKvDataInput::memoHeights()
{
    TKvDataInputDlg dlg;
    TKvInputCell* five = dlg.InputCells()->AddCell("Пять", "", "INPUT_MEMO 5");
    TKvInputCell* ten = dlg.InputCells()->AddCell("Десять", "", "INPUT_MEMO");
    TKvInputCell* bad = dlg.InputCells()->AddCell("Плохо", "", "INPUT_MEMO x");
    QCOMPARE(KvChild<QPlainTextEdit>(five, "Memo")->height(), 90);
    QCOMPARE(five->height(), 140);
    QCOMPARE(ten->MemoLines(), 10);
    QCOMPARE(ten->height(), 230);
    QCOMPARE(bad->MemoLines(), 10);
    KvChild<QPlainTextEdit>(five, "Memo")->setPlainText("a\nb");
    QCOMPARE(five->Value(), QStringLiteral("a\r\nb"));
}

void TestKvDataInput::counterLimits_data()
{
    QTest::addColumn<QString>("sw");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::newRow("both") << "INPUT_COUNTER 0-100" << 0 << 100;
    QTest::newRow("minimum only") << "INPUT_COUNTER 5" << 5 << INT_MAX;
    QTest::newRow("bad maximum") << "INPUT_COUNTER 5-x" << 5 << INT_MAX;
    QTest::newRow("bad minimum stops") << "INPUT_COUNTER x-100" << INT_MIN << INT_MAX;
}

void TestKvDataInput::counterLimits()
{
    QFETCH(QString, sw);
    TKvDataInputDlg dlg;
    TKvInputCell* cell = dlg.InputCells()->AddCell("Счетчик", "7", sw);
    QTEST(KvChild<QSpinBox>(cell, "Counter")->minimum(), "min");
    QTEST(KvChild<QSpinBox>(cell, "Counter")->maximum(), "max");
    QCOMPARE(cell->Value(), QStringLiteral("7"));
}

void TestKvDataInput::editMaskKeepsTypedText()
{
    TKvDataInputDlg dlg;
    TKvInputCell* cell = dlg.InputCells()->AddCell("Сумма", "12.34,56", "INPUT_EDITMASK !90.00,00~1~");
    QCOMPARE(KvChild<QLineEdit>(cell, "MaskEdit")->inputMask(), QStringLiteral("09.99,99"));
    QCOMPARE(cell->Value(), QStringLiteral("12.34,56"));
}

void TestKvDataInput::layout()
{
    TKvDataInputDlg dlg;
    QCOMPARE(dlg.InputWindow()->windowTitle(), QStringLiteral("Введите данные"));
    TKvInputCell* a = dlg.InputCells()->AddCell("A", "", "INPUT_STRING");
    TKvInputCell* b = dlg.InputCells()->AddCell("B", "", "INPUT_MEMO 2");
    TKvInputCell* c = dlg.InputCells()->AddCell("C", "", "INPUT_CHECKBOX");
    QCOMPARE(a->geometry(), QRect(20, 10, 400, 50));
    QCOMPARE(b->geometry(), QRect(20, 60, 400, 86));
    QCOMPARE(c->y(), 146);
    QCOMPARE(dlg.InputCells()->Height(), 186);
    QCOMPARE(dlg.InputWindow()->height(), 186 + 87);
    QCOMPARE(dlg.InputWindow()->width(), 440);
}

void TestKvDataInput::lastValuesPerCaption()
{
    TKvDataInputDlg dlg;
    Remember(dlg, {"Код", "Имя", "Код"}, {"1", "Иван", "3"}, {"", "", ""}, {"", "", ""});
    TKvInputCell* a = dlg.InputCells()->AddCell("Код", "0", "INPUT_STRING");
    TKvInputCell* b = dlg.InputCells()->AddCell("Код", "0", "INPUT_STRING");
    TKvInputCell* c = dlg.InputCells()->AddCell("Имя", "Петр", "INPUT_STRING;DEFAULT");
    TKvInputCell* d = dlg.InputCells()->AddCell("", "x", "INPUT_STRING");
    QCOMPARE(a->Value(), QStringLiteral("3"));
    QCOMPARE(b->Value(), QStringLiteral("3"));
    QCOMPARE(c->Value(), QStringLiteral("Петр"));
    QCOMPARE(d->Value(), QStringLiteral("x"));
    QVERIFY(!dlg.AcceptLastValues(d));
    // A caption whose other lists are short is not taken.
    Remember(dlg, {"Код", "Имя", "Код"}, {"1", "Иван"}, {"", "", ""}, {"", "", ""});
    TKvInputCell* e = dlg.InputCells()->AddCell("Код", "0", "INPUT_STRING");
    QCOMPARE(e->Value(), QStringLiteral("1"));
}

void TestKvDataInput::cancelKeepsTheConfirmedValues()
{
    TKvDataInputDlg dlg;
    TKvInputCell* s = dlg.InputCells()->AddCell("Строка", "", "INPUT_STRING;NOTNULL");
    TKvInputCell* ch = dlg.InputCells()->AddCell("Флаг", "Да", "INPUT_CHECKBOX");
    QTest::keyClicks(KvChild<QLineEdit>(s, "Edit"), "abc");
    QTest::mouseClick(KvChild<QPushButton>(dlg.ComPanel(), "btnOk"), Qt::LeftButton);
    QCOMPARE(dlg.LastCaptions(), QStringList({"Строка", "Флаг"}));
    QCOMPARE(dlg.LastValues(), QStringList({"abc", "Да"}));
    // Typed, then cancelled: the confirmed values stay the last ones.
    KvChild<QLineEdit>(s, "Edit")->selectAll();
    QTest::keyClicks(KvChild<QLineEdit>(s, "Edit"), "O'Brien");
    KvChild<QCheckBox>(ch, "CheckBox")->click();
    QTest::mouseClick(KvChild<QPushButton>(dlg.ComPanel(), "btnCancel"), Qt::LeftButton);
    QCOMPARE(dlg.InputWindow()->result(), 2);
    QCOMPARE(dlg.LastValues(), QStringList({"abc", "Да"}));
    // Cancel with an empty required cell still closes, and stores nothing either.
    KvChild<QLineEdit>(s, "Edit")->clear();
    dlg.InputWindow()->reject();
    QCOMPARE(dlg.InputWindow()->result(), 0);
    QCOMPARE(dlg.LastValues(), QStringList({"abc", "Да"}));
    TKvInputCell* again = dlg.InputCells()->AddCell("Строка", "", "INPUT_STRING");
    QCOMPARE(again->Value(), QStringLiteral("abc"));
}

void TestKvDataInput::valuesFileRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("window.ini");
    TKvDataInputDlg saved;
    Remember(saved, {"Код", "Примечание"}, {"12", " два\tслова "}, {"Склад", ""}, {"5", ""});
    saved.SaveValuesToFile(file, "DATA_INPUTDIALOG");
    saved.SaveValuesToIni(nullptr, "DATA_INPUTDIALOG");
    {
        TKvIniFile ini(file);
        QCOMPARE(ini.ReadStrings("DATA_INPUTDIALOG", "LAST_CAPTION"), saved.LastCaptions());
    }
    TKvDataInputDlg loaded;
    loaded.LoadValuesFromFile(file, "DATA_INPUTDIALOG");
    QCOMPARE(loaded.LastCaptions(), saved.LastCaptions());
    QCOMPARE(loaded.LastValues(), saved.LastValues());
    QCOMPARE(loaded.LastDisplayStrs(), saved.LastDisplayStrs());
    QCOMPARE(loaded.LastWindowNames(), saved.LastWindowNames());
    QCOMPARE(loaded.FindLastDisplay("12", "5"), QStringLiteral("Склад"));
    QCOMPARE(loaded.FindLastDisplay("12", "6"), QString());
    // A window cell shows the remembered display string of its value.
    TKvInputCell* cell = loaded.InputCells()->AddCell("Другое", "12", "INPUT_WINDOW 5-NAME-CODE");
    QCOMPARE(KvChild<TKvComboEdit>(cell, "Window")->Text(), QStringLiteral("Склад"));
}

void TestKvDataInput::windowCellDefaults_data()
{
    QTest::addColumn<QString>("sw");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<QString>("expectedValue");
    QTest::addColumn<QString>("expectedDisplay");
    QTest::newRow("default with handler") << "INPUT_WINDOW 3-N-C;DEFAULT [CODE]|[NAME]" << "9" << true << "код 42"
                                          << "имя Склад";
    QTest::newRow("default without handler") << "INPUT_WINDOW 3-N-C;DEFAULT [CODE]|[NAME]" << "9" << false
                                             << "[CODE]" << "[NAME]";
    QTest::newRow("if empty") << "INPUT_WINDOW 3-N-C;IFEMPTY-1|Не определено" << "" << false << "-1"
                              << "Не определено";
    QTest::newRow("if empty with a value") << "INPUT_WINDOW 3-N-C;IFEMPTY-1|Не определено" << "4" << false << "4"
                                           << "";
}

void TestKvDataInput::windowCellDefaults()
{
    QFETCH(QString, sw);
    QFETCH(QString, value);
    QFETCH(bool, handler);
    TKvDataInputDlg dlg;
    if (handler)
        dlg.OnVariableEvent = [](const QString& name) {
            return name == QLatin1String("CODE") ? QStringLiteral("код 42") : QStringLiteral("имя Склад");
        };
    TKvInputCell* cell = dlg.InputCells()->AddCell("Склад", value, sw);
    QTEST(cell->Value(), "expectedValue");
    QTEST(cell->DisplayStr(), "expectedDisplay");
    QTEST(KvChild<TKvComboEdit>(cell, "Window")->Text(), "expectedDisplay");
    QVERIFY(KvChild<TKvComboEdit>(cell, "Window")->Edit()->isReadOnly());
}

void TestKvDataInput::windowCellCallsWindow()
{
    TKvDataInputDlg dlg;
    TKvInputCell* cell = dlg.InputCells()->AddCell("Склад", "9", "INPUT_WINDOW 31-NAME-CODE");
    auto* window = KvChild<TKvComboEdit>(cell, "Window");
    TAskWindowRec seen;
    bool accept = false;
    dlg.OnCallWindow = [&](const TAskWindowRec& r) {
        seen = r;
        TAskWindowRec answer = r;
        answer.Accepted = accept;
        answer.Value = "17";
        answer.DisplayStr = "Центральный";
        return answer;
    };
    window->Button()->click();
    QCOMPARE(seen.Window, QStringLiteral("31"));
    QCOMPARE(seen.Caption, QStringLiteral("Введите значения"));
    QCOMPARE(seen.KeyFieldName, QStringLiteral("CODE"));
    QCOMPARE(seen.FormatDisplayStr, QStringLiteral("NAME"));
    QCOMPARE(seen.Value, QStringLiteral("9"));
    QVERIFY(seen.Accepted);
    QCOMPARE(cell->Value(), QStringLiteral("9"));
    accept = true;
    QTest::mouseDClick(window->Edit(), Qt::LeftButton);
    QCOMPARE(cell->Value(), QStringLiteral("17"));
    QCOMPARE(window->Text(), QStringLiteral("Центральный"));
}

void TestKvDataInput::prepareFocusesFirstCell()
{
    TKvDataInputDlg dlg;
    TKvInputCell* first = dlg.InputCells()->AddCell("Флаг", "", "INPUT_CHECKBOX");
    dlg.InputCells()->AddCell("Строка", "", "INPUT_STRING");
    dlg.InputWindow()->show();
    QVERIFY(QTest::qWaitForWindowActive(dlg.InputWindow()));
    dlg.Prepare();
    QTRY_VERIFY(KvChild<QCheckBox>(first, "CheckBox")->hasFocus());
    dlg.InputWindow()->hide();
}

void TestKvDataInput::executeAsModalForm()
{
    TTestDialogService dialogs;
    TKvDataInputDlg dlg;
    dlg.InputCells()->AddCell("Код", "", "INPUT_STRING;NOTNULL;MAXLENGTH 3");
    dlg.InputCells()->AddCell("Флаг", "Нет", "INPUT_CHECKBOX");
    dialogs.ExpectModal(QStringLiteral("DataInputWindow"), [&dlg, &dialogs](QDialog* form) {
        dialogs.ExpectMessage(QStringLiteral("Слишком длинная строка. Символов не более 3"));
        QLineEdit* edit = KvChild<QLineEdit>(dlg.InputCells()->Items(0), "Edit");
        QTest::keyClicks(edit, "1234");
        KvChild<QPushButton>(dlg.ComPanel(), "btnOk")->click(); // refused: too long
        if (form->result() != 0)
            return form->result();
        QTest::keyClick(edit, Qt::Key_Backspace);
        KvChild<QCheckBox>(dlg.InputCells()->Items(1), "CheckBox")->click();
        KvChild<QPushButton>(dlg.ComPanel(), "btnOk")->click();
        return form->result();
    });
    dlg.Prepare();
    QVERIFY(dlg.Execute());
    QCOMPARE(dlg.InputCells()->Items(0)->Value(), QStringLiteral("123"));
    QCOMPARE(dlg.LastValues(), QStringList({"123", "Да"}));
}

// A NOTNULL counter the user empties with the keys: OK is refused while it is empty (the spin
// box must not put its last number back when the focus leaves it), a typed number is taken, and
// the arrow key brings a number back into an emptied counter.
void TestKvDataInput::emptiedCounterIsRefused()
{
    TTestDialogService dialogs;
    TKvDataInputDlg dlg;
    dlg.InputCells()->AddCell("Количество", "5", "INPUT_COUNTER 0-100;NOTNULL");
    QStringList shown;
    dialogs.ExpectModal(QStringLiteral("DataInputWindow"), [&](QDialog* form) {
        form->show();
        if (!QTest::qWaitForWindowActive(form))
            return 0;
        QSpinBox* counter = KvChild<QSpinBox>(dlg.InputCells()->Items(0), "Counter");
        counter->setFocus();
        QTest::keyClick(counter, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(counter, Qt::Key_Backspace);
        dialogs.ExpectMessage(QStringLiteral("Необходимо ввести поле Количество"));
        QTest::mouseClick(KvChild<QPushButton>(dlg.ComPanel(), "btnOk"), Qt::LeftButton);
        shown << counter->text() << QString::number(form->result()) << QString::number(dialogs.Pending());
        if (form->result() != 0)
            return form->result();
        // Up steps from the last number.
        counter->setFocus();
        QTest::keyClick(counter, Qt::Key_Up);
        shown << counter->text();
        QTest::keyClick(counter, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(counter, "42");
        QTest::mouseClick(KvChild<QPushButton>(dlg.ComPanel(), "btnOk"), Qt::LeftButton);
        return form->result();
    });
    dlg.Prepare();
    QVERIFY(dlg.Execute());
    QCOMPARE(shown, QStringList({"", "0", "0", "6"}));
    QCOMPARE(dlg.InputCells()->Items(0)->Value(), QStringLiteral("42"));
}

// The counter shows the value given to it as it is, an empty one or one beyond its limits too; the
// user who leaves it untouched gets that value back. Leaving the counter after typing brings a
// number beyond the limits to the nearest limit.
void TestKvDataInput::counterShowsTheGivenValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("afterLeaving");
    QTest::newRow("within") << "7" << "7" << "7" << "7";
    QTest::newRow("above") << "150" << "150" << "150" << "100";
    QTest::newRow("below") << "-5" << "-5" << "-5" << "0";
    QTest::newRow("empty") << "" << "" << "" << "";
}

void TestKvDataInput::counterShowsTheGivenValue()
{
    QFETCH(QString, value);
    TTestDialogService dialogs;
    TKvDataInputDlg dlg;
    dlg.InputCells()->AddCell("Имя", "А", "INPUT_STRING");
    dlg.InputCells()->AddCell("Количество", value, "INPUT_COUNTER 0-100");
    QString shown;
    dialogs.ExpectModal(QStringLiteral("DataInputWindow"), [&](QDialog* form) {
        form->show();
        if (!QTest::qWaitForWindowActive(form))
            return 0;
        shown = KvChild<QSpinBox>(dlg.InputCells()->Items(1), "Counter")->text();
        QTest::mouseClick(KvChild<QPushButton>(dlg.ComPanel(), "btnOk"), Qt::LeftButton);
        return form->result();
    });
    dlg.Prepare();
    QVERIFY(dlg.Execute());
    QTEST(shown, "shown");
    QFETCH(QString, result);
    QCOMPARE(dlg.LastValues(), QStringList({"А", result}));
    QCOMPARE(dlg.InputCells()->Items(1)->Value(), result);

    // The user goes into the counter and leaves it for the next field.
    dialogs.ExpectModal(QStringLiteral("DataInputWindow"), [&](QDialog* form) {
        form->show();
        if (!QTest::qWaitForWindowActive(form))
            return 0;
        QSpinBox* counter = KvChild<QSpinBox>(dlg.InputCells()->Items(1), "Counter");
        counter->setFocus();
        QTest::keyClick(counter, Qt::Key_Tab);
        shown = counter->text();
        QTest::mouseClick(KvChild<QPushButton>(dlg.ComPanel(), "btnCancel"), Qt::LeftButton);
        return form->result();
    });
    dlg.InputCells()->Items(1)->SetValue(value);
    QVERIFY(!dlg.Execute());
    QTEST(shown, "afterLeaving");
}

void TestKvDataInput::windowCellWithoutHandlerSaysSo()
{
    TTestDialogService dialogs;
    dialogs.ExpectMessage(QStringLiteral("Не указано окно для вызова."));
    TKvDataInputDlg dlg;
    TKvInputCell* cell = dlg.InputCells()->AddCell("Склад", "9", "INPUT_WINDOW 31-NAME-CODE");
    KvChild<TKvComboEdit>(cell, "Window")->Button()->click();
    QCOMPARE(cell->Value(), QStringLiteral("9"));
}


// A date typed past the calendar ("99.12.2025") is refused by OK with the system's date message and
// the window stays; the date mended, OK takes it.
void TestKvDataInput::dateTypedPastTheCalendarIsRefused_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("OK clicked") << true;
    QTest::newRow("Enter") << false;
}

void TestKvDataInput::dateTypedPastTheCalendarIsRefused()
{
    QFETCH(bool, byMouse);
    TTestDialogService dialogs;
    TKvDataInputDlg dlg;
    dlg.InputCells()->AddCell(QStringLiteral("По"), QStringLiteral("31.12.2025"), "INPUT_DATE");
    QStringList shown;
    dialogs.ExpectModal(QStringLiteral("DataInputWindow"), [&](QDialog* form) {
        form->show();
        if (!QTest::qWaitForWindowActive(form))
            return 0;
        const auto ok = [&] {
            if (byMouse)
                QTest::mouseClick(KvChild<QPushButton>(dlg.ComPanel(), "btnOk"), Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        dialogs.ExpectMessage(QStringLiteral("'99.12.2025' — неверная дата"));
        QLineEdit* edit = KvChild<TKvComboEdit>(dlg.InputCells()->Items(0), "Date")->Edit();
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, "99");
        ok(); // refused
        shown = dialogs.Shown();
        if (form->result() != 0)
            return form->result();
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, "30");
        ok();
        return form->result();
    });
    dlg.Prepare();
    QVERIFY(dlg.Execute());
    QCOMPARE(dialogs.Pending(), 0);
    // The message once, whichever way OK came.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(dlg.InputCells()->Items(0)->Value(), QStringLiteral("30.12.2025"));
}

QTEST_MAIN(TestKvDataInput)
#include "tst_kvdatainput.moc"
