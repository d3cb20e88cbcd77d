// The rich editor (crayons, find, variables, preview, files in RTF and code page 1251) and the
// plain-text editor.
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvRichEdit.h"
#include "foundation/search/KvRtf.h"
#include "foundation/search/KvTextEditor.h"
#include "foundation/KvUtils.h"
#include "framework/core/Published.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "framework/ui/KvApplication.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

QTextCharFormat CharAt(QTextEdit* edit, int pos)
{
    QTextCursor c(edit->document());
    c.setPosition(pos + 1);
    return c.charFormat();
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An editor with the script words and one variable, prepared as the script editor does it.
void Setup(TKvRichEdit& edit)
{
    edit.Crayons().AddReservedWord(QStringLiteral("BEGIN"), kBlue);
    edit.Crayons().AddIncludeInside(QStringLiteral("{"), QStringLiteral("}"), QColor(0, 128, 0));
    edit.Crayons().AddVariable(QStringLiteral("A"), QStringLiteral("5"), QStringLiteral("пять"), kRed);
    edit.FormButtons();
    edit.Prepare();
}

QAction* ActionOf(TKvContainer& c, const QString& picture)
{
    for (int i = 0; i < c.Bill.Count(); ++i)
        if (c.Bill.Items(i)->BitmapName == picture)
            return c.Bill.Items(i)->Action;
    return nullptr;
}

} // namespace

class TestKvEditors : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void richCommandsInOrder();
    void richRepaintAndPaintedToggle();
    void richRtfFileRoundTrip();
    void richPlainFileInCodePage1251();
    void loadedTextFileInItsEncoding_data();
    void loadedTextFileInItsEncoding();
    void richFind();
    void richInsertVariableAtCaret();
    void richPreviewReplacesVariables();
    void richCommandsByName();
    void insertedVariableKeepsTheFoundWord();

    void textEditorOkReturnsText();
    void textEditorEscape_data();
    void textEditorEscape();
    void textEditorReadOnly();
    void textEditorSaveAndOpen();
    void textEditorShowsEveryCommand();

private:
    TTestDialogService* FDialogs = nullptr;
    QTemporaryDir* FDir = nullptr;
};

void TestKvEditors::init()
{
    FDialogs = new TTestDialogService;
    FDir = new QTemporaryDir;
}

void TestKvEditors::cleanup()
{
    FDialogs->VerifyAllUsed();
    delete FDialogs;
    delete FDir;
}

void TestKvEditors::richCommandsInOrder()
{
    TKvRichEdit edit;
    Setup(edit);
    QStringList captions;
    for (int i = 0; i < edit.Bill.Count(); ++i)
        captions << edit.Bill.Items(i)->Caption;
    QCOMPARE(captions.join(QLatin1Char('|')),
             QStringLiteral("Загрузить из файла|Сохранить в файл|-|Найти|Продолжить поиск|-|Шрифт текста|"
                            "Увеличить шрифт|Уменьшить шрифт|-|Вставить переменную|Предпросмотр|-|Раскрашивать|"
                            "Раскрасить"));
    QAction* painted = ActionOf(edit, QStringLiteral("RICHEDIT_PAINTED"));
    QVERIFY(painted && painted->isChecked());
}

void TestKvEditors::richRepaintAndPaintedToggle()
{
    TKvRichEdit edit;
    Setup(edit);
    edit.SetText(QStringLiteral("begin x[A]y beginning {c}"));
    edit.RunRepaint();
    QCOMPARE(CharAt(edit.RichEdit(), 0).foreground().color(), kBlue);
    QCOMPARE(CharAt(edit.RichEdit(), 0).fontWeight(), int(QFont::Bold));
    QCOMPARE(CharAt(edit.RichEdit(), 8).foreground().color(), kRed);
    QCOMPARE(CharAt(edit.RichEdit(), 12).fontWeight(), int(QFont::Normal)); // "beginning"

    edit.RunPainted();
    QVERIFY(!edit.Painted());
    QVERIFY(!ActionOf(edit, QStringLiteral("RICHEDIT_PAINTED"))->isChecked());
    for (int pos : {0, 8, 23}) {
        QCOMPARE(CharAt(edit.RichEdit(), pos).fontWeight(), int(QFont::Normal));
        QVERIFY(CharAt(edit.RichEdit(), pos).foreground().color() != kBlue);
        QVERIFY(CharAt(edit.RichEdit(), pos).foreground().color() != kRed);
    }
    // The font steps keep the painting off and change the size of the whole text.
    const double size = edit.DefaultFont().pointSizeF();
    edit.RunFontPlus();
    QCOMPARE(CharAt(edit.RichEdit(), 20).fontPointSize(), size + 2);
    edit.RunFontMinus();
    QCOMPARE(CharAt(edit.RichEdit(), 20).fontPointSize(), size);
}

void TestKvEditors::richRtfFileRoundTrip()
{
    // Saving writes the plain text whatever the name; an RTF file (written by another program) is
    // read with its formats.
    const QString path = FDir->filePath(QStringLiteral("скрипт.rtf"));
    TKvRichEdit edit;
    Setup(edit);
    edit.SetText(QStringLiteral("BEGIN\n  Итог := [A] + 1; {примечание}\nEND"));
    edit.RunRepaint();
    FDialogs->ExpectFile(path);
    edit.RunSaveFile();
    const QByteArray saved = ReadBytes(path);
    QVERIFY(!TKvRtf::IsRtf(saved));
    QVERIFY(saved.startsWith("BEGIN\r\n  \xc8\xf2\xee\xe3 := [A] + 1;")); // "Итог" in code page 1251
    QCOMPARE(edit.LastOpenFileName(), path);

    TKvRichEdit painted;
    Setup(painted);
    painted.SetText(edit.Text());
    painted.RunRepaint();
    const QString rtfPath = FDir->filePath(QStringLiteral("other.rtf"));
    QFile rtfFile(rtfPath);
    QVERIFY(rtfFile.open(QIODevice::WriteOnly));
    rtfFile.write(TKvRtf::FromDocument(painted.RichEdit()->document()));
    rtfFile.close();

    TKvRichEdit other;
    other.FormButtons();
    other.Prepare();
    FDialogs->ExpectFile(rtfPath);
    other.RunOpenFile();
    QCOMPARE(other.Text(), edit.Text());
    // Without crayons of its own the opened text keeps the colours of the file.
    other.SetPainted(false);
    TKvRichEdit unpainted;
    unpainted.LoadFromFile(rtfPath);
    QCOMPARE(CharAt(unpainted.RichEdit(), 0).foreground().color(), kBlue);
    QCOMPARE(CharAt(unpainted.RichEdit(), 0).fontWeight(), int(QFont::Bold));
    const int var = unpainted.Text().indexOf(QStringLiteral("[A]"));
    QCOMPARE(CharAt(unpainted.RichEdit(), var).foreground().color(), kRed);
}

void TestKvEditors::richPlainFileInCodePage1251()
{
    const QString path = FDir->filePath(QStringLiteral("text.txt"));
    TKvRichEdit edit;
    Setup(edit);
    edit.SetText(QStringLiteral("Строка 1\nСтрока 2"));
    FDialogs->ExpectFile(path);
    edit.RunSaveFile();
    QCOMPARE(ReadBytes(path), TCp1251::Encode(QStringLiteral("Строка 1\r\nСтрока 2")));
    TKvRichEdit other;
    FDialogs->ExpectFile(path);
    other.RunOpenFile();
    QCOMPARE(other.Text(), QStringLiteral("Строка 1\nСтрока 2"));
    // Cancel of the save dialog writes nothing.
    FDialogs->ExpectFile(QString());
    edit.RunSaveFile();
}

// "Загрузить из файла" of both text editors: an ordinary UTF-8 file (with or without the mark) is
// read as UTF-8, a code page 1251 file as before.
void TestKvEditors::loadedTextFileInItsEncoding_data()
{
    const QString text = QStringLiteral("Строка 1\r\nИтог: «5»");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("code page 1251") << TCp1251::Encode(text);
}

void TestKvEditors::loadedTextFileInItsEncoding()
{
    QFETCH(QByteArray, bytes);
    const QString path = FDir->filePath(QStringLiteral("loaded.txt"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString expected = QStringLiteral("Строка 1\nИтог: «5»");
    TKvRichEdit rich;
    Setup(rich);
    FDialogs->ExpectFile(path);
    rich.RunOpenFile();
    QCOMPARE(rich.Text(), expected);
    TfrmTextEditor editor;
    FDialogs->ExpectFile(path);
    KvChild<QAction>(&editor, "actOpenFile")->trigger();
    QCOMPARE(KvChild<QPlainTextEdit>(&editor, "memText")->toPlainText(), expected);
    FDialogs->VerifyAllUsed();
}

void TestKvEditors::richFind()
{
    TKvRichEdit edit;
    Setup(edit);
    edit.SetText(QStringLiteral("Поиск: ab AB aB"));
    FDialogs->ExpectInput(QStringLiteral("Поиск"), QStringLiteral("ab"));
    edit.RunFind();
    QCOMPARE(edit.RichEdit()->textCursor().selectionStart(), 7);
    edit.RunFindAgain();
    QCOMPARE(edit.RichEdit()->textCursor().selectionStart(), 10);
    QCOMPARE(edit.RichEdit()->textCursor().selectedText(), QStringLiteral("AB"));
    edit.RunFindAgain();
    QCOMPARE(edit.RichEdit()->textCursor().selectionStart(), 13);
    FDialogs->ExpectMessage(QStringLiteral("ab не найдено"));
    edit.RunFindAgain();
    QCOMPARE(edit.RichEdit()->textCursor().selectionStart(), 13); // the selection stays
    FDialogs->ExpectMessage(QStringLiteral("Не реализовано"));
    edit.RunReplace();
}

void TestKvEditors::richInsertVariableAtCaret()
{
    TKvRichEdit edit;
    Setup(edit);
    edit.Crayons().AddVariable(QStringLiteral("ДАТА"), QStringLiteral("01.01.2025"), QString(), kRed);
    edit.SetText(QStringLiteral("abc\ndef"));
    QTextCursor c(edit.RichEdit()->document());
    c.setPosition(5); // line 2, after "d"
    edit.RichEdit()->setTextCursor(c);
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
        auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
        [&] {
            QCOMPARE(d->windowTitle(), QStringLiteral("Выберите переменную"));
            QCOMPARE(tree->topLevelItemCount(), 2);
            QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("[ДАТА]"));
            QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
        }();
        tree->setCurrentItem(tree->topLevelItem(1));
        return int(mrOk);
    });
    edit.RunInsertVariable();
    QCOMPARE(edit.Text(), QStringLiteral("abc\nd[ДАТА]ef"));
    QCOMPARE(edit.RichEdit()->textCursor().position(), 5 + 6);
    QCOMPARE(CharAt(edit.RichEdit(), 6).foreground().color(), kRed);
}

void TestKvEditors::richPreviewReplacesVariables()
{
    TKvRichEdit edit;
    Setup(edit);
    edit.SetText(QStringLiteral("[A] + [A] begin"));
    FDialogs->ExpectModal(QStringLiteral("frmRichText"), [](QDialog* d) {
        auto* preview = d->findChild<TKvRichEdit*>();
        [&] {
            QVERIFY(preview);
            QCOMPARE(preview->Text(), QStringLiteral("5 + 5 begin"));
            QVERIFY(preview->RichEdit()->isReadOnly());
            QCOMPARE(preview->Bill.Count(), 3);
            QCOMPARE(preview->Bill.Items(0)->Caption, QStringLiteral("Сохранить в файл"));
            // The crayons came along: "begin" is painted.
            QCOMPARE(CharAt(preview->RichEdit(), 8).foreground().color(), kBlue);
        }();
        return int(mrOk);
    });
    edit.RunPreview();
}

// A configured button reaches the editor's commands by name ("Component.RunReplace").
void TestKvEditors::richCommandsByName()
{
    for (const char* name : {"Prepare", "RunFind", "RunFindAgain", "RunReplace", "RunFont", "RunFontPlus",
                             "RunFontMinus", "RunOpenFile", "RunSaveFile", "RunInsertVariable", "RunPreview",
                             "RunPainted", "RunRepaint", "FixFont"})
        QVERIFY2(TPublished<void(QObject*)>::Has(&TKvRichEdit::staticMetaObject, QLatin1String(name)), name);
    TKvRichEdit edit;
    Setup(edit);
    FDialogs->ExpectMessage(QStringLiteral("Не реализовано"));
    KvRunNotifyEvent(&edit, QStringLiteral("RunReplace"), nullptr);
    const qreal size = edit.DefaultFont().pointSizeF();
    KvRunNotifyEvent(&edit, QStringLiteral("RunFontPlus"), nullptr);
    QCOMPARE(edit.DefaultFont().pointSizeF(), size + edit.FontSizeStep());
}

// "Найти" selects the word it finds; a variable inserted then goes in at the caret (behind the
// word) and the word stays, in the rich editor and in the text editor alike. The variable is
// chosen with the list's real OK.
void TestKvEditors::insertedVariableKeepsTheFoundWord()
{
    auto chooseSecond = [this] {
        FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
            auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
            tree->setCurrentItem(tree->topLevelItem(1));
            QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            return d->result();
        });
    };
    {
        TKvRichEdit edit;
        Setup(edit);
        edit.Crayons().AddVariable(QStringLiteral("ДАТА"), QStringLiteral("01.01.2025"), QString(), kRed);
        edit.SetText(QStringLiteral("SELECT name FROM t"));
        FDialogs->ExpectInput(QStringLiteral("Поиск"), QStringLiteral("name"));
        edit.RunFind();
        QCOMPARE(edit.RichEdit()->textCursor().selectedText(), QStringLiteral("name"));
        chooseSecond();
        edit.RunInsertVariable();
        QCOMPARE(edit.Text(), QStringLiteral("SELECT name[ДАТА] FROM t"));
        QCOMPARE(edit.RichEdit()->textCursor().position(), 11 + 6);
    }
    {
        TfrmTextEditor editor;
        editor.AddVariable(QStringLiteral("%APP_PATH%"), QStringLiteral("Путь к приложению"));
        editor.AddVariable(QStringLiteral("%USER%"), QStringLiteral("Пользователь"));
        editor.SetText(QStringLiteral("SELECT name FROM t"));
        auto* memo = KvChild<QPlainTextEdit>(&editor, "memText");
        FDialogs->ExpectInput(QStringLiteral("Поиск"), QStringLiteral("name"));
        KvChild<QAction>(&editor, "actFind")->trigger();
        QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("name"));
        chooseSecond();
        KvChild<QAction>(&editor, "actInsertVariable")->trigger();
        QCOMPARE(memo->toPlainText(), QStringLiteral("SELECT name%USER% FROM t"));
        QCOMPARE(memo->textCursor().position(), 11 + 6);
    }
}

void TestKvEditors::textEditorOkReturnsText()
{
    FDialogs->ExpectModal(QStringLiteral("frmTextEditor"), [](QDialog* d) {
        auto* e = static_cast<TfrmTextEditor*>(d);
        [&] {
            QCOMPARE(e->windowTitle(), QStringLiteral("Введите текст"));
            QCOMPARE(e->LastText(), QStringLiteral("SELECT 1"));
        }();
        auto* memo = KvChild<QPlainTextEdit>(e, "memText");
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QStringLiteral(" FROM T"));
        QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(e, "pnlButtons"), "btnOk"), Qt::LeftButton);
        return e->result();
    });
    QString text = QStringLiteral("SELECT 1");
    QVERIFY(KvInputText(text));
    QCOMPARE(text, QStringLiteral("SELECT 1 FROM T"));
}

void TestKvEditors::textEditorEscape_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer"); // of the question; 0 = no question expected
    QTest::addColumn<bool>("result");
    QTest::newRow("unchanged closes without a question") << false << 0 << false;
    QTest::newRow("changed, Cancel discards") << true << int(mrCancel) << false;
    QTest::newRow("changed, OK keeps") << true << int(mrOk) << true;
}

void TestKvEditors::textEditorEscape()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, result);
    FDialogs->ExpectModal(QStringLiteral("frmTextEditor"), [&](QDialog* d) {
        auto* e = static_cast<TfrmTextEditor*>(d);
        if (change)
            QTest::keyClicks(KvChild<QPlainTextEdit>(e, "memText"), QStringLiteral("x"));
        if (answer)
            FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения?"), TModalResult(answer));
        QTest::keyClick(KvChild<QPlainTextEdit>(e, "memText"), Qt::Key_Escape);
        return e->result();
    });
    QString text = QStringLiteral("abc");
    QCOMPARE(KvInputText(text), result);
    QCOMPARE(text, result ? QStringLiteral("xabc") : QStringLiteral("abc"));
}

void TestKvEditors::textEditorReadOnly()
{
    TfrmTextEditor editor;
    editor.SetReadOnly(true);
    QVERIFY(KvChild<QPlainTextEdit>(&editor, "memText")->isReadOnly());
    QVERIFY(!KvChild<QAction>(&editor, "actOpenFile")->isEnabled());
    QVERIFY(KvChild<QAction>(&editor, "actSaveAs")->isEnabled());
    editor.SetReadOnly(false);
    QVERIFY(!KvChild<QPlainTextEdit>(&editor, "memText")->isReadOnly());
    QVERIFY(KvChild<QAction>(&editor, "actOpenFile")->isEnabled());
    // A report shown read-only: Escape closes it without asking to save what nobody changed.
    editor.SetReadOnly(true);
    editor.SetText(QStringLiteral("отчёт\nстроки"));
    FDialogs->ExpectModal(QStringLiteral("frmTextEditor"), [&](QDialog* d) {
        QTest::keyClick(KvChild<QPlainTextEdit>(d, "memText"), Qt::Key_Escape);
        return d->result();
    });
    QCOMPARE(Dialogs().ExecModal(&editor), int(mrCancel));
    FDialogs->VerifyAllUsed();
}

void TestKvEditors::textEditorSaveAndOpen()
{
    const QString path = FDir->filePath(QStringLiteral("Текст.txt"));
    TfrmTextEditor editor;
    KvChild<QPlainTextEdit>(&editor, "memText")->setPlainText(QStringLiteral("SELECT *\nFROM Клиенты"));
    FDialogs->ExpectFile(path);
    KvChild<QAction>(&editor, "actSaveAs")->trigger();
    QCOMPARE(ReadBytes(path), TCp1251::Encode(QStringLiteral("SELECT *\r\nFROM Клиенты")));
    TfrmTextEditor other;
    FDialogs->ExpectFile(path);
    KvChild<QAction>(&other, "actOpenFile")->trigger();
    QCOMPARE(KvChild<QPlainTextEdit>(&other, "memText")->toPlainText(), QStringLiteral("SELECT *\nFROM Клиенты"));
    FDialogs->ExpectInput(QStringLiteral("Поиск"), QStringLiteral("клиент"));
    KvChild<QAction>(&other, "actFind")->trigger();
    QCOMPARE(KvChild<QPlainTextEdit>(&other, "memText")->textCursor().selectedText(), QStringLiteral("Клиент"));
}

// The editor at its own size, as KvInputText shows it: every command stands on the tool bar as
// its picture with its caption as the hint, none behind the bar's extension button.
void TestKvEditors::textEditorShowsEveryCommand()
{
    InstallIconTheme(); // as the programs do at their start
    FDialogs->ExpectModal(QStringLiteral("frmTextEditor"), [](QDialog* d) {
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            return int(mrCancel);
        [&] {
            QCOMPARE(d->size(), QSize(517, 341));
            auto* bar = KvChild<QToolBar>(d, "ToolBar");
            QApplication::processEvents();
            QStringList hidden;
            for (QAction* action : bar->actions()) {
                QWidget* button = bar->widgetForAction(action);
                if (!button || !button->isVisible() || !bar->rect().contains(button->geometry()))
                    hidden << action->text();
                else
                    QCOMPARE(button->toolTip(), action->text());
            }
            QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
            QCOMPARE(bar->actions().size(), 7);
        }();
        return int(mrCancel);
    });
    QString text = QStringLiteral("SELECT 1");
    QVERIFY(!KvInputText(text));
    FDialogs->VerifyAllUsed();
}

QTEST_MAIN(TestKvEditors)
#include "tst_kveditors.moc"
