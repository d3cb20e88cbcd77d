#include "foundation/search/KvTextEditor.h"
#include "foundation/controls/KvUtilsUi.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/text/TextFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The system's OK/Cancel question with the application's title.
bool AskOk(const QString& text)
{
    return Dialogs().MessageBox(Application()->Title(), text, mbOK | mbCancel, mtConfirmation) == mrOk;
}

const QString kTextFilter = QStringLiteral("Текстовые файлы|*.txt| Все файлы|*.*");

} // namespace

TfrmTextEditor::TfrmTextEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTextEditor"));
    setWindowTitle(QStringLiteral("Введите текст"));
    resize(517, 341);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FUi.ToolBar = new QToolBar(this);
    FUi.ToolBar->setObjectName(QStringLiteral("ToolBar"));
    FUi.ToolBar->setIconSize(QSize(16, 16));
    FUi.ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(FUi.ToolBar);
    FUi.memText = new QPlainTextEdit(this);
    FUi.memText->setObjectName(QStringLiteral("memText"));
    FUi.memText->setLineWrapMode(QPlainTextEdit::NoWrap);
    FUi.memText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FUi.memText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FUi.memText->installEventFilter(this);
    layout->addWidget(FUi.memText, 1);
    FUi.pnlButtons = new TKvComPanel(this);
    FUi.pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    layout->addWidget(FUi.pnlButtons);
    // Enter belongs to the memo, not to the default button.
    FUi.pnlButtons->SetOkDefault(false);

    // Each command is a picture of the icon theme with its caption as the hint, so that all of
    // them stand on the tool bar at the editor's width; one without its picture shows its caption.
    auto makeAction = [&](const QString& name, const QString& caption, const QKeySequence& key,
                          void (TfrmTextEditor::*run)(), const QString& picture) {
        auto* a = new QAction(QIcon::fromTheme(picture), caption, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
        FUi.ToolBar->addAction(a);
        addAction(a);
        return a;
    };
    FUi.actOpenFile = makeAction(QStringLiteral("actOpenFile"), QStringLiteral("Загрузить из файла"), {},
                                 &TfrmTextEditor::RunOpenFile, QStringLiteral("document-open"));
    FUi.actSaveAs = makeAction(QStringLiteral("actSaveAs"), QStringLiteral("Сохранить в файл"), {},
                               &TfrmTextEditor::RunSaveAs, QStringLiteral("document-save-as"));
    FUi.actFind = makeAction(QStringLiteral("actFind"), QStringLiteral("Найти"), QKeySequence(Qt::CTRL | Qt::Key_F),
                             &TfrmTextEditor::RunFind, QStringLiteral("edit-find"));
    FUi.actFindAgain = makeAction(QStringLiteral("actFindAgain"), QStringLiteral("Продолжить поиск"),
                                  QKeySequence(Qt::Key_F3), &TfrmTextEditor::RunFindAgain,
                                  QStringLiteral("go-down-search"));
    FUi.actFontSizePlus = makeAction(QStringLiteral("actFontSizePlus"), QStringLiteral("Увеличить шрифт"),
                                     QKeySequence(Qt::CTRL | Qt::Key_Up), &TfrmTextEditor::RunFontSizePlus,
                                     QStringLiteral("format-font-size-more"));
    FUi.actFontSizeMinus = makeAction(QStringLiteral("actFontSizeMinus"), QStringLiteral("Уменьшить шрифт"), {},
                                      &TfrmTextEditor::RunFontSizeMinus, QStringLiteral("format-font-size-less"));
    FUi.actInsertVariable = makeAction(QStringLiteral("actInsertVariable"), QStringLiteral("Вставить переменную"), {},
                                       &TfrmTextEditor::RunInsertVariable, QStringLiteral("code-variable"));
    SetReadOnly(false);
}

void TfrmTextEditor::AddVariable(const QString& AValue, const QString& ACaption)
{
    FVarValues << AValue;
    FVarCaptions << ACaption;
}

void TfrmTextEditor::SetReadOnly(bool value)
{
    FReadOnly = value;
    FUi.memText->setReadOnly(value);
    FUi.memText->setBackgroundRole(value ? QPalette::Button : QPalette::Base);
    FUi.memText->viewport()->setBackgroundRole(value ? QPalette::Button : QPalette::Base);
    FUi.actOpenFile->setEnabled(!value);
}

void TfrmTextEditor::SetText(const QString& AText)
{
    FUi.memText->setPlainText(AText);
    FLastText = FUi.memText->toPlainText();
}

bool TfrmTextEditor::InputText(QString& AText)
{
    FUi.memText->setPlainText(AText);
    FLastText = FUi.memText->toPlainText();
    FUi.memText->setFocus();
    if (Dialogs().ExecModal(this) != mrOk)
        return false;
    AText = FUi.memText->toPlainText();
    return true;
}

bool TfrmTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FUi.memText && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (FUi.memText->toPlainText() == FLastText)
            done(mrCancel);
        else
            done(AskOk(QStringLiteral("Сохранить изменения?")) ? mrOk : mrCancel);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmTextEditor::RunOpenFile()
{
    if (FReadOnly)
        return;
    const QString name = Dialogs().OpenFileName(kTextFilter, QString(), QStringLiteral("txt"));
    if (name.isEmpty())
        return;
    FUi.memText->setPlainText(ReadOutsideTextFile(name));
}

void TfrmTextEditor::RunSaveAs()
{
    const QString name = Dialogs().SaveFileName(kTextFilter, QString(), QStringLiteral("txt"), QStringLiteral("Текст"));
    if (name.isEmpty())
        return;
    WriteTextFile(name, FUi.memText->toPlainText(), teCp1251);
}

void TfrmTextEditor::FindNext()
{
    if (!KvFindTextInMemo(FUi.memText, FFindText, FLastFindPosition))
        Dialogs().ShowMessage(FFindText + QStringLiteral(" не найдено"));
}

void TfrmTextEditor::RunFind()
{
    FUi.memText->setFocus();
    QString text = FFindText;
    if (!Dialogs().InputQuery(QStringLiteral("Поиск"), QStringLiteral("Введите строку"), text))
        return;
    FFindText = text;
    FLastFindPosition = 0;
    FindNext();
}

void TfrmTextEditor::RunFindAgain()
{
    if (FFindText.trimmed().isEmpty())
        return;
    FindNext();
}

void TfrmTextEditor::RunFontSizePlus()
{
    QFont f = FUi.memText->font();
    f.setPointSizeF(f.pointSizeF() + 2);
    FUi.memText->setFont(f);
}

void TfrmTextEditor::RunFontSizeMinus()
{
    QFont f = FUi.memText->font();
    if (f.pointSizeF() > 2)
        f.setPointSizeF(f.pointSizeF() - 2);
    FUi.memText->setFont(f);
}

void TfrmTextEditor::RunInsertVariable()
{
    QStringList lines;
    for (int i = 0; i < FVarValues.size(); ++i)
        lines << FVarValues[i] + QStringLiteral(" - ") + FVarCaptions.value(i);
    TKvStringsDialog dlg(this);
    int index = 0;
    if (!dlg.ChooseString(index, lines, QStringLiteral("Выберите переменную")))
        return;
    if (index < 0 || index >= FVarValues.size())
        return;
    // At the caret, the text kept whole: a selection (a word found) stays in the text.
    QTextCursor cursor = FUi.memText->textCursor();
    cursor.clearSelection();
    cursor.insertText(FVarValues[index]);
    FUi.memText->setTextCursor(cursor);
}

bool KvInputText(QString& AText)
{
    TfrmTextEditor editor;
    return editor.InputText(AText);
}
