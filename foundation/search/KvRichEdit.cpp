#include "foundation/search/KvRichEdit.h"
#include "foundation/controls/KvUtilsUi.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvRtf.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/text/TextFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Published.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kAllFiles = QStringLiteral("| Все файлы|*.*");

} // namespace

// The editor's commands are reached by name too, from a configured button ("Component.RunReplace").
static const bool kvPublished_TKvRichEdit [[maybe_unused]] = [] {
    using TCall = TPublished<void(QObject*)>;
    const QMetaObject* mo = &TKvRichEdit::staticMetaObject;
    const std::pair<const char*, void (TKvRichEdit::*)()> commands[] = {
        {"RunFind", &TKvRichEdit::RunFind},           {"RunFindAgain", &TKvRichEdit::RunFindAgain},
        {"RunReplace", &TKvRichEdit::RunReplace},     {"RunFont", &TKvRichEdit::RunFont},
        {"RunFontPlus", &TKvRichEdit::RunFontPlus},   {"RunFontMinus", &TKvRichEdit::RunFontMinus},
        {"RunOpenFile", &TKvRichEdit::RunOpenFile},   {"RunSaveFile", &TKvRichEdit::RunSaveFile},
        {"RunInsertVariable", &TKvRichEdit::RunInsertVariable},
        {"RunPreview", &TKvRichEdit::RunPreview},     {"RunPainted", &TKvRichEdit::RunPainted},
        {"RunRepaint", &TKvRichEdit::RunRepaint},
    };
    for (const auto& [name, method] : commands)
        TCall::Register(mo, QString::fromLatin1(name),
                        [method = method](QObject* obj, QObject*) { (static_cast<TKvRichEdit*>(obj)->*method)(); });
    // Prepare builds the commands' controls afresh: pressed from one of them, it runs once the
    // press is over, not under the button it is about to replace.
    TCall::Register(mo, QStringLiteral("Prepare"), [](QObject* obj, QObject* Sender) {
        auto* editor = static_cast<TKvRichEdit*>(obj);
        if (!Sender) {
            editor->Prepare();
            return;
        }
        QTimer::singleShot(0, editor, [editor] { KvGuard([editor] { editor->Prepare(); }, editor); });
    });
    // The whole text in the editor's default font.
    TCall::Register(mo, QStringLiteral("FixFont"), [](QObject* obj, QObject*) {
        auto* editor = static_cast<TKvRichEdit*>(obj);
        editor->FixFont(editor->DefaultFont());
    });
    return true;
}();

TKvRichEdit::TKvRichEdit(QWidget* AOwner) : TKvContainer(AOwner), FDefaultFont(QStringLiteral("Arial"), 10)
{
    FRichEdit = new QTextEdit(this);
    FRichEdit->setObjectName(QStringLiteral("RichEdit"));
    FRichEdit->setAcceptRichText(false);
    FRichEdit->setLineWrapMode(QTextEdit::NoWrap);
    FRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FRichEdit->setFocusPolicy(Qt::StrongFocus);
    FRichEdit->setFont(font());
    FRichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FRichEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowPopupMenu(FRichEdit->mapToGlobal(p)); });
    // The edit fills the container below its tool bar (in place of the container's spacer).
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
        if (box->count() > 0 && box->itemAt(box->count() - 1)->spacerItem())
            delete box->takeAt(box->count() - 1);
        box->addWidget(FRichEdit, 1);
    }

}

TKvRichEdit::~TKvRichEdit() = default;

void TKvRichEdit::FormButtons()
{
    AddButton(QStringLiteral(" Ctrl+O       | Загрузить из файла   | RICHEDIT_OPEN      |            |"),
              [this](QObject*) { RunOpenFile(); });
    AddButton(QStringLiteral(" Ctrl+S       | Сохранить в файл     | RICHEDIT_SAVE      |            |"),
              [this](QObject*) { RunSaveFile(); });
    AddButtonLine();
    AddButton(QStringLiteral(" Ctrl+F       | Найти                | GRID_FIND          |            |"),
              [this](QObject*) { RunFind(); });
    AddButton(QStringLiteral(" F3           | Продолжить поиск     | GRID_FIND_AGAIN    |            |"),
              [this](QObject*) { RunFindAgain(); });
    AddButtonLine();
    AddButton(QStringLiteral(" Ctrl+F       | Шрифт текста         | RICHEDIT_FONT      |            |"),
              [this](QObject*) { RunFont(); });
    AddButton(QStringLiteral(" Ctrl+Up      | Увеличить шрифт      | RICHEDIT_FONTPLUS  |            |"),
              [this](QObject*) { RunFontPlus(); });
    AddButton(QStringLiteral(" Ctrl+Down    | Уменьшить шрифт      | RICHEDIT_FONTMINUS |            |"),
              [this](QObject*) { RunFontMinus(); });
    AddButtonLine();
    AddButton(QStringLiteral(" Ctrl+E       | Вставить переменную  | RICHEDIT_VARIABLE  |            |"),
              [this](QObject*) { RunInsertVariable(); });
    AddButton(QStringLiteral(" Ctrl+P       | Предпросмотр         | RICHEDIT_PREVIEW   |            |"),
              [this](QObject*) { RunPreview(); });
    AddButtonLine();
    AddButton(QStringLiteral(" Ctrl+O       | Раскрашивать         | RICHEDIT_PAINTED   | CHECKED    |"),
              [this](QObject*) { RunPainted(); });
    AddButton(QStringLiteral(" F11          | Раскрасить           | RICHEDIT_REPAINT   |            |"),
              [this](QObject*) { RunRepaint(); });
}

void TKvRichEdit::FormReadOnlyButtons()
{
    AddButton(QStringLiteral(" Ctrl+S       | Сохранить в файл     | RICHEDIT_SAVE      |            |"),
              [this](QObject*) { RunSaveFile(); });
    AddButton(QStringLiteral(" Ctrl+F       | Найти                | GRID_FIND          |            |"),
              [this](QObject*) { RunFind(); });
    AddButton(QStringLiteral(" F3           | Продолжить поиск     | GRID_FIND_AGAIN    |            |"),
              [this](QObject*) { RunFindAgain(); });
}

void TKvRichEdit::Prepare()
{
    TKvContainer::Prepare();
    RunRepaint();
}

void TKvRichEdit::SetPainted(bool value)
{
    FPainted = value;
    RunRepaint();
}

QString TKvRichEdit::Text() const
{
    return FRichEdit->toPlainText();
}

void TKvRichEdit::SetText(const QString& text)
{
    FRichEdit->setPlainText(text);
}

void TKvRichEdit::FixFont(const QFont& AFont)
{
    FDefaultFont = AFont;
    const QTextCursor keep = FRichEdit->textCursor();
    QTextCursor all(FRichEdit->document());
    all.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFont(FDefaultFont);
    all.mergeCharFormat(f);
    FRichEdit->document()->setDefaultFont(FDefaultFont);
    FRichEdit->setTextCursor(keep);
}

void TKvRichEdit::RunRepaint()
{
    const QTextCursor keep = FRichEdit->textCursor();
    const int anchor = keep.anchor();
    const int position = keep.position();
    FRichEdit->document()->setDefaultFont(FDefaultFont);
    FCrayons.Paint(FRichEdit->document(), FDefaultFont, FRichEdit->palette().color(QPalette::Text), FPainted);
    QTextCursor c(FRichEdit->document());
    c.setPosition(qMin(anchor, FRichEdit->document()->characterCount() - 1));
    c.setPosition(qMin(position, FRichEdit->document()->characterCount() - 1), QTextCursor::KeepAnchor);
    FRichEdit->setTextCursor(c);
}

void TKvRichEdit::FindNext()
{
    if (!KvFindTextInMemo(FRichEdit, FFindText, FLastFindPosition))
        Dialogs().ShowMessage(FFindText + QStringLiteral(" не найдено"));
}

void TKvRichEdit::RunFind()
{
    FRichEdit->setFocus();
    QString text = FFindText;
    if (!Dialogs().InputQuery(QStringLiteral("Поиск"), QStringLiteral("Введите строку"), text))
        return;
    FFindText = text;
    FLastFindPosition = 0;
    FindNext();
}

void TKvRichEdit::RunFindAgain()
{
    if (!FFindText.trimmed().isEmpty())
        FindNext();
}

void TKvRichEdit::RunReplace()
{
    Dialogs().ShowMessage(QStringLiteral("Не реализовано"));
}

void TKvRichEdit::RunFont()
{
    TFont font = TFont::FromQFont(FDefaultFont);
    if (Dialogs().ChooseFont(font)) {
        FixFont(font.ToQFont());
        RunRepaint();
    }
}

void TKvRichEdit::RunFontPlus()
{
    QFont f = FDefaultFont;
    f.setPointSizeF(f.pointSizeF() + FFontSizeStep);
    FixFont(f);
    RunRepaint();
}

void TKvRichEdit::RunFontMinus()
{
    QFont f = FDefaultFont;
    if (f.pointSizeF() - FFontSizeStep >= 1)
        f.setPointSizeF(f.pointSizeF() - FFontSizeStep);
    FixFont(f);
    RunRepaint();
}

void TKvRichEdit::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    if (TKvRtf::IsRtf(data)) {
        FRichEdit->document()->setDefaultFont(FDefaultFont);
        TKvRtf::ToDocument(data, FRichEdit->document());
    } else {
        FRichEdit->setPlainText(ReadOutsideTextFile(fileName));
    }
    FLastOpenFileName = fileName;
}

void TKvRichEdit::SaveToFile(const QString& fileName)
{
    // The text is saved as plain text whatever the name: its colours are the crayons', painted
    // afresh on every load.
    WriteTextFile(fileName, FRichEdit->toPlainText(), teCp1251);
    FLastOpenFileName = fileName;
}

void TKvRichEdit::RunOpenFile()
{
    if (FRichEdit->isReadOnly())
        return;
    const QString name = Dialogs().OpenFileName(FFileFilter + kAllFiles, QString(), FDefaultExt);
    if (name.isEmpty())
        return;
    LoadFromFile(name);
    RunRepaint();
}

void TKvRichEdit::RunSaveFile()
{
    const QString proposed = FLastOpenFileName.isEmpty() ? QStringLiteral("Текст") : FLastOpenFileName;
    const QString name = Dialogs().SaveFileName(FFileFilter + kAllFiles, QString(), FDefaultExt, proposed);
    if (name.isEmpty())
        return;
    SaveToFile(name);
    RunRepaint();
}

void TKvRichEdit::RunInsertVariable()
{
    QStringList lines;
    QVector<TKvCrayon*> variables;
    for (int i = 0; i < FCrayons.Count(); ++i) {
        TKvCrayon* c = FCrayons.Items(i);
        if (c->CrayonType != ctVariable)
            continue;
        lines << c->CrayonName + QLatin1Char('=') + c->Value;
        variables << c;
    }
    TKvStringsDialog dlg(this);
    int index = 0;
    if (dlg.ChooseString(index, lines, QStringLiteral("Выберите переменную")) && index >= 0
        && index < variables.size()) {
        // At the caret, the text kept whole: a selection (a word found) stays in the text.
        QTextCursor cursor = FRichEdit->textCursor();
        cursor.clearSelection();
        cursor.insertText(variables[index]->CrayonName);
        FRichEdit->setTextCursor(cursor);
    }
    RunRepaint();
}

void TKvRichEdit::RunPreview()
{
    KvInputRichText(FCrayons.ReplaceVariables(Text()), true, this);
}

void TKvRichEdit::RunPainted()
{
    SetPainted(!FPainted);
    for (int i = 0; i < Bill.Count(); ++i) {
        TKvBillItem* item = Bill.Items(i);
        if (item->BitmapName == QStringLiteral("RICHEDIT_PAINTED") && item->Action)
            item->Action->setChecked(FPainted);
    }
}

QString KvInputRichText(const QString& AText, bool AReadOnly, TKvRichEdit* AKvRichEdit)
{
    QDialog form;
    form.setObjectName(QStringLiteral("frmRichText"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    form.resize(qRound(desktop.width() * 0.9), qRound(desktop.height() * 0.8));
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new TKvRichEdit(&form);
    layout->addWidget(edit, 1);
    auto* buttons = new TKvComPanel(&form);
    layout->addWidget(buttons);
    if (AKvRichEdit) {
        edit->FixFont(AKvRichEdit->DefaultFont());
        edit->Crayons() = AKvRichEdit->Crayons();
        edit->SetPainted(AKvRichEdit->Painted());
    }
    edit->SetText(AText);
    if (AReadOnly) {
        edit->RichEdit()->setReadOnly(true);
        edit->RichEdit()->setBackgroundRole(QPalette::Button);
        edit->RichEdit()->viewport()->setBackgroundRole(QPalette::Button);
    }
    edit->ClearButtons();
    if (AReadOnly)
        edit->FormReadOnlyButtons();
    else
        edit->FormButtons();
    edit->Prepare();
    Dialogs().ExecModal(&form);
    return edit->Text();
}
