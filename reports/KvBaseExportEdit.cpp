#include "reports/KvBaseExportEdit.h"
#include "framework/ui/PlainText.h"
#include "foundation/KvUtils.h"

#include "reports/KvWordReport.h"

#include "data/KvMetaSourceEdit.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvCp1251Field.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvControlTypes.h"
#include "foundation/controls/KvUtilsUi.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/text/TextFile.h"
#include "framework/ui/DBGridColumns.h"
#include "reports/KvBaseExport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A tool bar that wraps its buttons onto more rows where one row has no room: every command
// stays in sight at the form's size (a plain tool bar hides the rest behind its extension).
class TWrapLayout : public QLayout {
public:
    explicit TWrapLayout(QWidget* AParent) : QLayout(AParent) { setContentsMargins(0, 0, 0, 0); setSpacing(2); }
    ~TWrapLayout() override { qDeleteAll(FItems); }
    void addItem(QLayoutItem* AItem) override { FItems.append(AItem); }
    int count() const override { return int(FItems.size()); }
    QLayoutItem* itemAt(int AIndex) const override { return FItems.value(AIndex); }
    QLayoutItem* takeAt(int AIndex) override
    {
        return AIndex >= 0 && AIndex < FItems.size() ? FItems.takeAt(AIndex) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int AWidth) const override { return Place(QRect(0, 0, AWidth, 0), false); }
    void setGeometry(const QRect& ARect) override
    {
        QLayout::setGeometry(ARect);
        Place(ARect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem* item : FItems)
            size = size.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    int Place(const QRect& ARect, bool AMove) const
    {
        const QRect r = ARect.marginsRemoved(contentsMargins());
        int x = r.x(), y = r.y(), line = 0;
        for (QLayoutItem* item : FItems) {
            const QSize hint = item->sizeHint();
            if (x > r.x() && x + hint.width() > r.right() + 1) {
                x = r.x();
                y += line + spacing();
                line = 0;
            }
            if (AMove)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + spacing();
            line = std::max(line, hint.height());
        }
        return y + line - ARect.y() + contentsMargins().bottom();
    }
    QList<QLayoutItem*> FItems;
};

// The commands as flat buttons in rows that wrap.
QWidget* WrappingBar(QWidget* AParent, const QList<QAction*>& AActions)
{
    auto* bar = new QWidget(AParent);
    auto* layout = new TWrapLayout(bar);
    for (QAction* a : AActions) {
        auto* b = new QToolButton(bar);
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        layout->addWidget(b);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    bar->setSizePolicy(policy);
    return bar;
}

const QStringList& TypeNames()
{
    static const QStringList names{QStringLiteral("Word"), QStringLiteral("Excel"), QStringLiteral("HTML"),
                                   QStringLiteral("TXT"), QStringLiteral("OpenOffice"), QStringLiteral("RTF")};
    return names;
}

bool Confirm(const QString& AText)
{
    return Dialogs().MessageBox(Application()->Title(), AText, mbOK | mbCancel, mtConfirmation) == mrOk;
}

// The four fields of a tag-string line, each closed by "|", trimmed (as a tag string is read).
QStringList TagFields(const QString& ALine)
{
    TTag tag(ALine);
    return {tag.MetaSourceName, tag.FieldName, tag.TagName, tag.Switch};
}
// Every column of a grid 20 characters wide, and never narrower than its title.
void SetColumnWidths(QTableWidget* AGrid)
{
    AGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int chars = GridCharsToPixels(20, AGrid->font());
    for (int c = 0; c < AGrid->columnCount(); ++c)
        AGrid->setColumnWidth(c, std::max(chars, AGrid->horizontalHeader()->sectionSizeHint(c)));
}

// A tag line closes each of its four texts with "|": a "|" typed into one of them would split it
// on OK ("[a|b]" would come back as the tag "[a" with the switches "b]"), so the editors of the
// field grid and the switches dialog's cell take no "|", typed or pasted.
void RefuseTagBar(QLineEdit* AEdit)
{
    AEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|]*")), AEdit));
}

// The field grid's editor is always open, so its text edit has the keyboard whenever the grid has:
// Delete goes past the edit to the form's "delete the row" command (Backspace still erases).
class TDeleteKeyPassThrough : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                key->ignore();
                return true;
            }
        }
        return QObject::eventFilter(AObject, AEvent);
    }
};

// The editors of the field grid: the source column picks from the report's source names, the
// field, tag and switch columns carry an ellipsis button next to their text.
class TFieldGridDelegate : public QStyledItemDelegate {
public:
    TFieldGridDelegate(std::function<QStringList()> APickList, std::function<void(int)> AEllipsis, QObject* AParent)
        : QStyledItemDelegate(AParent), FPickList(std::move(APickList)), FEllipsis(std::move(AEllipsis))
    {
    }

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        if (AIndex.column() == 0) {
            auto* combo = new QComboBox(AParent);
            combo->setObjectName(QStringLiteral("cbxPickList"));
            combo->setEditable(true);
            combo->addItems(FPickList());
            combo->lineEdit()->installEventFilter(new TDeleteKeyPassThrough(combo));
            RefuseTagBar(combo->lineEdit());
            return combo;
        }
        if (AIndex.column() > 3)
            return QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
        auto* editor = new QWidget(AParent);
        editor->setObjectName(QStringLiteral("edtEllipsis"));
        auto* layout = new QHBoxLayout(editor);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* edit = new QLineEdit(editor);
        edit->setObjectName(QStringLiteral("edtText"));
        edit->installEventFilter(new TDeleteKeyPassThrough(edit));
        RefuseTagBar(edit);
        auto* button = new QToolButton(editor);
        button->setObjectName(QStringLiteral("btnEllipsis"));
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(edit);
        layout->addWidget(button);
        editor->setFocusProxy(edit);
        const int column = AIndex.column();
        QPointer<QAbstractItemView> view = qobject_cast<QAbstractItemView*>(AParent->parentWidget());
        connect(button, &QToolButton::clicked, editor, [this, editor, column, view] {
            // The typed text goes to the cell and the editor closes before the chooser runs, so
            // the chosen value is not overwritten by the editor's older text afterwards.
            auto* self = const_cast<TFieldGridDelegate*>(this);
            emit self->commitData(editor);
            emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
            QMetaObject::invokeMethod(self, [self, column, view] {
                self->FEllipsis(column);
                // The keyboard goes back to the cell the chooser was opened from.
                if (view)
                    view->setFocus(Qt::OtherFocusReason);
            }, Qt::QueuedConnection);
        });
        return editor;
    }

    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override
    {
        const QString text = AIndex.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(AEditor))
            combo->setCurrentText(text);
        else if (auto* edit = AEditor->findChild<QLineEdit*>(QStringLiteral("edtText")))
            edit->setText(text);
        else
            QStyledItemDelegate::setEditorData(AEditor, AIndex);
    }

    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(AEditor))
            AModel->setData(AIndex, combo->currentText(), Qt::EditRole);
        else if (auto* edit = AEditor->findChild<QLineEdit*>(QStringLiteral("edtText")))
            AModel->setData(AIndex, edit->text(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
    }

private:
    std::function<QStringList()> FPickList;
    std::function<void(int)> FEllipsis;
};
} // namespace

// ---- TfrmKvSwitches ----

TfrmKvSwitches::TfrmKvSwitches(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmKvSwitches"));
    setWindowTitle(QStringLiteral("Переключатели"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FUi.speRecNo = new QSpinBox(this);
    FUi.speRecNo->setObjectName(QStringLiteral("speRecNo"));
    FUi.speRecNo->setRange(-1, 2000000000);
    FUi.edtCell = new QLineEdit(this);
    FUi.edtCell->setObjectName(QStringLiteral("edtCell"));
    RefuseTagBar(FUi.edtCell);
    FUi.speSheet = new QSpinBox(this);
    FUi.speSheet->setObjectName(QStringLiteral("speSheet"));
    FUi.speSheet->setRange(-1, 2000000000);
    FUi.chkNoTrim = new QCheckBox(QStringLiteral("Не обрезать строки"), this);
    FUi.chkNoTrim->setObjectName(QStringLiteral("chkNoTrim"));
    FUi.cbxFunction = new QComboBox(this);
    FUi.cbxFunction->setObjectName(QStringLiteral("cbxFunction"));
    FUi.cbxFunction->addItems(KV_BASE_FUNCTION_LIST());
    form->addRow(QStringLiteral("Экспорт записи №:"), FUi.speRecNo);
    form->addRow(QStringLiteral("Экспорт в ячейку:"), FUi.edtCell);
    form->addRow(QStringLiteral("Лист №"), FUi.speSheet);
    form->addRow(FUi.chkNoTrim);
    form->addRow(QStringLiteral("Функция:"), FUi.cbxFunction);
    layout->addLayout(form);
    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->SetShowBtnAll(false);
    layout->addWidget(FUi.KvComPanel1);
}

void TfrmKvSwitches::ShowTag(const TTag& ATag, bool ACells)
{
    FUi.edtCell->setText(ATag.Cell);
    FUi.speRecNo->setValue(ATag.RecNo);
    FUi.speSheet->setValue(ATag.Sheet);
    FUi.chkNoTrim->setChecked(!ATag.Trimed());
    FUi.cbxFunction->setCurrentIndex(int(ATag.FunctionIndex));
    FUi.edtCell->setEnabled(ACells);
    FUi.speSheet->setEnabled(ACells);
}

QString TfrmKvSwitches::SwitchText() const
{
    QString s;
    if (FUi.speSheet->value() != -1)
        s += QStringLiteral("SHEET %1; ").arg(FUi.speSheet->value());
    if (!FUi.edtCell->text().trimmed().isEmpty())
        s += QStringLiteral("CELL %1; ").arg(FUi.edtCell->text().trimmed());
    if (FUi.speRecNo->value() != -1)
        s += QStringLiteral("RECNO %1; ").arg(FUi.speRecNo->value());
    if (FUi.chkNoTrim->isChecked())
        s += QStringLiteral("NOTRIM; ");
    if (FUi.cbxFunction->currentIndex() > 0)
        s += FUi.cbxFunction->currentText() + QStringLiteral("; ");
    return s;
}

// ---- TfrmBaseExport ----

TfrmBaseExport::TfrmBaseExport(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmBaseExport"));
    setWindowTitle(QStringLiteral("Редактор экспорта"));
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    FUi.PageControl = new QTabWidget(this);
    FUi.PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(FUi.PageControl);
    FUi.PageControl->addTab(CreateGeneralPage(), QStringLiteral("Общие настройки"));
    FUi.PageControl->addTab(CreateFieldsPage(), QStringLiteral("Поля"));
    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    FUi.KvComPanel1->OnOkClick = [this](QObject*) { done(mrOk); };
    FUi.KvComPanel1->OnCancelClick = [this](QObject*) { done(mrCancel); };
    layout->addWidget(FUi.KvComPanel1);
    ConnectSettings();
}

QAction* TfrmBaseExport::MakeAction(const QString& AName, const QString& ACaption, const QString& AHint,
                                    const QKeySequence& AKey, std::function<void()> AHandler)
{
    auto* a = new QAction(ACaption, this);
    a->setObjectName(AName);
    a->setToolTip(KvPlainToolTip(AHint));
    a->setStatusTip(AHint);
    if (!AKey.isEmpty()) {
        a->setShortcut(AKey);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(a, &QAction::triggered, this, [this, a, AHandler] { Run(a, AHandler); });
    addAction(a);
    return a;
}

// The page "Общие настройки": report kind and encoding, template, sources, accelerators.
QWidget* TfrmBaseExport::CreateGeneralPage()
{
    auto* general = new QWidget;
    auto* g = new QVBoxLayout(general);
    // Close margins throughout, as the editor's own size has to hold every group.
    g->setContentsMargins(6, 6, 6, 6);
    g->setSpacing(4);
    auto* top = new QHBoxLayout;
    FUi.cbxTypeReport = new QComboBox(general);
    FUi.cbxTypeReport->setObjectName(QStringLiteral("cbxTypeReport"));
    FUi.cbxTypeReport->addItems(TypeNames());
    FUi.cbxEncoding = new QComboBox(general);
    FUi.cbxEncoding->setObjectName(QStringLiteral("cbxEncoding"));
    FUi.cbxEncoding->addItems({QStringLiteral("ANSI"), QStringLiteral("UTF-8")});
    top->addWidget(new QLabel(QStringLiteral("Тип отчёта"), general));
    top->addWidget(FUi.cbxTypeReport);
    top->addWidget(new QLabel(QStringLiteral("Кодировка"), general));
    top->addWidget(FUi.cbxEncoding);
    auto* btnExport = new QPushButton(QStringLiteral("Экспорт"), general);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    auto* btnImport = new QPushButton(QStringLiteral("Импорт"), general);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    top->addWidget(btnExport);
    top->addWidget(btnImport);
    g->addLayout(top);

    auto* templ = new QGroupBox(QStringLiteral("Шаблон"), general);
    auto* t = new QVBoxLayout(templ);
    t->setContentsMargins(6, 4, 6, 4);
    t->setSpacing(4);
    FUi.edtTemplate = new TKvComboEdit(templ);
    FUi.edtTemplate->setObjectName(QStringLiteral("edtTemplate"));
    FUi.edtTemplate->SetEditType(TKvComboEdit::etSimple);
    FUi.edtTemplate->SetCaption(QStringLiteral("Путь к шаблону"));
    FUi.edtNewFile = new TKvComboEdit(templ);
    FUi.edtNewFile->setObjectName(QStringLiteral("edtNewFile"));
    FUi.edtNewFile->SetEditType(TKvComboEdit::etSimple);
    FUi.edtNewFile->SetCaption(QStringLiteral("Путь к новому файлу"));
    // The paths' captions stand above their edits, in room the layout keeps for them; the two
    // paths side by side, so that the sources below keep room for their rows.
    auto* paths = new QHBoxLayout;
    for (TKvComboEdit* e : {FUi.edtTemplate, FUi.edtNewFile}) {
        // File edits: their buttons show the file picture, though they choose through their own
        // handler below.
        e->Button()->setIcon(KvPicture(QStringLiteral("EDIT_OPEN")));
        e->SetLabelPosition(TKvComboEdit::lpAbove);
        auto* path = new QVBoxLayout;
        path->addSpacing(KvCalculateLetterHeight(e->font()) + e->LabelSpacing());
        path->addWidget(e);
        paths->addLayout(path, 1);
    }
    // The three small buttons stand beside the paths, at the level of their edits.
    auto* small = new QHBoxLayout;
    auto smallButton = [&](const QString& AName, const QString& AHint, const QString& APicture) {
        auto* b = new QToolButton(templ);
        b->setObjectName(AName);
        b->setToolTip(KvPlainToolTip(AHint));
        b->setText(QStringLiteral("…"));
        b->setIcon(QIcon::fromTheme(APicture));
        small->addWidget(b);
        return b;
    };
    // The two checks show the path as the report will use it; the third opens the template.
    QToolButton* btnCheckTemplate =
        smallButton(QStringLiteral("btnCheckTemplate"), QStringLiteral("Проверить путь"), QStringLiteral("document-preview"));
    QToolButton* btnCheckNewPath =
        smallButton(QStringLiteral("btnCheckNewPath"), QStringLiteral("Проверить путь"), QStringLiteral("document-preview"));
    QToolButton* btnOpenFile =
        smallButton(QStringLiteral("btnOpenFile"), QStringLiteral("Открыть файл"), QStringLiteral("document-open"));
    auto* beside = new QVBoxLayout;
    beside->addStretch();
    beside->addLayout(small);
    auto* row = new QHBoxLayout;
    row->addLayout(paths, 1);
    row->addLayout(beside);
    t->addLayout(row);
    g->addWidget(templ);

    auto* sources = new QGroupBox(QStringLiteral("Источники"), general);
    auto* s = new QVBoxLayout(sources);
    s->setContentsMargins(6, 4, 6, 4);
    s->setSpacing(4);
    FUi.lbxExternal = new QListWidget(sources);
    FUi.lbxExternal->setObjectName(QStringLiteral("lbxExternal"));
    FUi.lbxExternal->setEnabled(false);
    // The external data sets beside the sources grid, so that the grid keeps the group's height.
    FUi.lbxExternal->setFixedWidth(150);
    FUi.actSourceConfig = MakeAction(QStringLiteral("actSourceConfig"), QStringLiteral("Настроить"),
                                     QStringLiteral("Настроить источник"), {}, [this] { SourceConfigExecute(); });
    FUi.actSourceAdd = MakeAction(QStringLiteral("actSourceAdd"), QStringLiteral("Добавить"),
                                  QStringLiteral("Добавить источник"), {}, [this] { SourceAddExecute(); });
    FUi.actSourceDelete = MakeAction(QStringLiteral("actSourceDelete"), QStringLiteral("Удалить"),
                                     QStringLiteral("Удалить источник"), {}, [this] { SourceDeleteExecute(); });
    FUi.actSourceRename = MakeAction(QStringLiteral("actSourceRename"), QStringLiteral("Переименовать"),
                                     QStringLiteral("Переименоавть источник"), {}, [this] { SourceRenameExecute(); });
    FUi.actSourceSubordinate =
        MakeAction(QStringLiteral("actSourceSubordinate"), QStringLiteral("Подчинить"),
                   QStringLiteral("Подчинить источник"), {}, [this] { SourceSubordinateExecute(); });
    FUi.actSourceRelease = MakeAction(QStringLiteral("actSourceRelease"), QStringLiteral("Освободить"),
                                      QStringLiteral("Освободить источник"), {}, [this] { SourceReleaseExecute(); });
    const QList<QAction*> sourceCommands{FUi.actSourceConfig,    FUi.actSourceAdd,        FUi.actSourceDelete,
                                         FUi.actSourceRename,    FUi.actSourceSubordinate, FUi.actSourceRelease};
    s->addWidget(WrappingBar(sources, sourceCommands));
    FUi.grdSources = new QTableWidget(0, 2, sources);
    FUi.grdSources->setObjectName(QStringLiteral("grdSources"));
    FUi.grdSources->setHorizontalHeaderLabels({QStringLiteral("Источник"), QStringLiteral("Источник-мастер")});
    FUi.grdSources->setSelectionBehavior(QAbstractItemView::SelectRows);
    FUi.grdSources->setSelectionMode(QAbstractItemView::SingleSelection);
    FUi.grdSources->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FUi.grdSources->setContextMenuPolicy(Qt::ActionsContextMenu);
    FUi.grdSources->addActions(sourceCommands);
    auto* lists = new QHBoxLayout;
    lists->addWidget(FUi.lbxExternal);
    lists->addWidget(FUi.grdSources, 1);
    s->addLayout(lists, 1);
    g->addWidget(sources, 1);

    auto* accel = new QGroupBox(QStringLiteral("Акселераторы"), general);
    // The check boxes in two columns, so that the sources keep room for their rows.
    auto* a = new QGridLayout(accel);
    a->setContentsMargins(6, 4, 6, 4);
    a->setSpacing(4);
    FUi.edtSheets = new QLineEdit(accel);
    FUi.edtSheets->setObjectName(QStringLiteral("edtSheets"));
    auto* sheets = new QHBoxLayout;
    sheets->addWidget(new QLabel(QStringLiteral("Cтраницы"), accel));
    sheets->addWidget(FUi.edtSheets, 1);
    int checks = 0;
    auto check = [&](const QString& AName, const QString& ACaption) {
        auto* c = new QCheckBox(ACaption, accel);
        c->setObjectName(AName);
        a->addWidget(c, 1 + checks / 2, checks % 2);
        ++checks;
        return c;
    };
    FUi.chkCheckedTag = check(QStringLiteral("chkCheckedTag"), QStringLiteral("Пропуск не используемых тэгов"));
    FUi.chkNoQueryReplace =
        check(QStringLiteral("chkNoQueryReplace"), QStringLiteral("Не спрашивать замену файла отчёта"));
    FUi.chkVisible = check(QStringLiteral("chkVisible"), QStringLiteral("Отображать процесс"));
    FUi.chkDeleteGroup = check(QStringLiteral("chkDeleteGroup"), QStringLiteral("Удалять строки группировки"));
    FUi.chkDeleteGroup->setTristate(true);
    FUi.chkAskFileName = check(QStringLiteral("chkAskFileName"), QStringLiteral("Спрашивать имя файла для замены"));
    // The sheets' edit takes the place left beside the last check box.
    a->addLayout(sheets, 1 + checks / 2, checks % 2);
    g->addWidget(accel);

    connect(btnCheckTemplate, &QToolButton::clicked, this, [this] { KvGuard([&] { CheckPath(true); }); });
    connect(btnCheckNewPath, &QToolButton::clicked, this, [this] { KvGuard([&] { CheckPath(false); }); });
    connect(btnOpenFile, &QToolButton::clicked, this, [this] { KvGuard([&] { OpenFileExecute(); }); });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        KvGuard([&] {
            const QString file = Dialogs().OpenFileName(QStringLiteral("Ini files (*.ini)|*.ini"), QString(),
                                                        QStringLiteral("ini"), QStringLiteral("Импорт отчёта"));
            if (!file.isEmpty())
                ImportReport(file);
        });
    });
    connect(btnExport, &QPushButton::clicked, this, [this] {
        KvGuard([&] {
            const QString file = Dialogs().SaveFileName(QStringLiteral("Ini files (*.ini)|*.ini"), QString(),
                                                        QStringLiteral("ini"), QString(), QStringLiteral("Экспорт отчёта"));
            if (!file.isEmpty())
                ExportReport(file);
        });
    });
    return general;
}

// The page "Поля": the fields' commands and their table.
QWidget* TfrmBaseExport::CreateFieldsPage()
{
    auto* fields = new QWidget;
    auto* f = new QVBoxLayout(fields);
    FUi.actWizard =
        MakeAction(QStringLiteral("actWizard"), QStringLiteral("Запустить мастер"), QStringLiteral("Запустить мастер"),
                   QKeySequence(Qt::Key_F10), [this] { WizardExecute(); });
    FUi.actFillFields =
        MakeAction(QStringLiteral("actFillFields"), QStringLiteral("Заполнить поля"), QStringLiteral("Заполнить поля"),
                   QKeySequence(Qt::Key_F5), [this] { FillFieldsExecute(); });
    FUi.actEraseFields =
        MakeAction(QStringLiteral("actEraseFields"), QStringLiteral("Очистить поля"), QStringLiteral("Очистить поля"),
                   QKeySequence(Qt::Key_F8), [this] { EraseFieldsExecute(); });
    FUi.actAddSourceTags =
        MakeAction(QStringLiteral("actAddSourceTags"), QStringLiteral("Добавить теги источника"),
                   QStringLiteral("Добавить тэги источника"), {}, [this] { AddSourceTagsExecute(); });
    FUi.actDeleteSourceTags =
        MakeAction(QStringLiteral("actDeleteSourceTags"), QStringLiteral("Удалить тэги источника"),
                   QStringLiteral("Удалить тэги истоника"), {}, [this] { DeleteSourceTagsExecute(); });
    FUi.actImportFields = MakeAction(QStringLiteral("actImportFields"), QStringLiteral("Импортировать поля"),
                                     QStringLiteral("Импортировать поля"), {}, [this] {
                                         const QString file = Dialogs().OpenFileName(
                                             QStringLiteral("Text files (*.txt)|*.txt"), QString(),
                                             QStringLiteral("txt"), QStringLiteral("Импорт полей отчёта"));
                                         if (!file.isEmpty())
                                             ImportFields(file);
                                     });
    FUi.actExportFields = MakeAction(QStringLiteral("actExportFields"), QStringLiteral("Экспортировать поля"),
                                     QStringLiteral("Экспортировать поля"), {}, [this] {
                                         const QString file = Dialogs().SaveFileName(
                                             QStringLiteral("Text files (*.txt)|*.txt"), QString(),
                                             QStringLiteral("txt"), QString(), QStringLiteral("Экспорт полей отчёта"));
                                         if (!file.isEmpty())
                                             ExportFields(file);
                                     });
    FUi.actAddField = MakeAction(QStringLiteral("actAddField"), QStringLiteral("Добавить поле"),
                                 QStringLiteral("Добавить строку"), QKeySequence(Qt::Key_Insert), [this] {
                                     AddRow({QString(), QString(), QString(), QString()});
                                 });
    FUi.actAddFieldBySample =
        MakeAction(QStringLiteral("actAddFieldBySample"), QStringLiteral("Добавить поле по образцу"),
                   QStringLiteral("Добавить поле по образцу"), {}, [this] {
                       const int row = FUi.grdFields->currentRow();
                       if (row >= 0)
                           AddRow(Row(row), row);
                   });
    FUi.actDeleteField =
        MakeAction(QStringLiteral("actDeleteField"), QStringLiteral("Удалить строку"),
                   QStringLiteral("Удалить колонку"), QKeySequence(Qt::Key_Delete), [this] { DeleteFieldExecute(); });
    FUi.actLineUp =
        MakeAction(QStringLiteral("actLineUp"), QStringLiteral("Строку вверх"), QStringLiteral("Строку вверх"),
                   QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { MoveLine(-1); });
    FUi.actLineDown =
        MakeAction(QStringLiteral("actLineDown"), QStringLiteral("Строку вниз"), QStringLiteral("Строку вниз"),
                   QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { MoveLine(1); });
    FUi.actEditTemplate = MakeAction(QStringLiteral("actEditTemplate"), QStringLiteral("Редактирование шаблона"),
                                     QStringLiteral("Редактирование шаблона"), QKeySequence(Qt::CTRL | Qt::Key_N),
                                     [this] { EditTemplateExecute(); });
    FUi.actInsertTag =
        MakeAction(QStringLiteral("actInsertTag"), QStringLiteral("Добавить поле"), QStringLiteral("Добавить поле"),
                   QKeySequence(Qt::Key_F2), [this] { InsertTagExecute(); });
    FUi.actRoll = MakeAction(QStringLiteral("actRoll"), QStringLiteral("Прокручивать"), QStringLiteral("Прокрутить"),
                             QKeySequence(Qt::CTRL | Qt::Key_R), [this] { RollExecute(false); });
    FUi.actGroup =
        MakeAction(QStringLiteral("actGroup"), QStringLiteral("Группировать"), QStringLiteral("Группировать"),
                   QKeySequence(Qt::CTRL | Qt::Key_G), [this] { RollExecute(true); });
    const QList<QAction*> fieldCommands{
        FUi.actWizard,   FUi.actFillFields,         FUi.actEraseFields,  FUi.actAddSourceTags, FUi.actDeleteSourceTags,
        FUi.actImportFields, FUi.actExportFields,   FUi.actAddField,     FUi.actAddFieldBySample, FUi.actDeleteField,
        FUi.actLineUp,   FUi.actLineDown,           FUi.actEditTemplate, FUi.actInsertTag,    FUi.actRoll,
        FUi.actGroup};
    f->addWidget(WrappingBar(fields, fieldCommands));
    FUi.grdFields = new QTableWidget(0, 4, fields);
    FUi.grdFields->setObjectName(QStringLiteral("grdFields"));
    FUi.grdFields->setHorizontalHeaderLabels({QStringLiteral("Источник"), QStringLiteral("Поле"),
                                              QStringLiteral("Тег/Ячейка"), QStringLiteral("Переключатели")});
    // The cell editor is always shown, as in the settings editors' grids.
    FUi.grdFields->setEditTriggers(QAbstractItemView::AllEditTriggers);
    FUi.grdFields->setContextMenuPolicy(Qt::ActionsContextMenu);
    FUi.grdFields->addActions(fieldCommands);
    // The source column picks from the external data sets and the report's sources; the other
    // columns' ellipsis buttons run their choosers on the current row.
    FUi.grdFields->setItemDelegate(new TFieldGridDelegate(
        [this] {
            QStringList names;
            if (!FBaseExport)
                return names;
            for (int i = 0; i < FBaseExport->ExternalDataSetList().Count(); ++i)
                names << FBaseExport->ExternalDataSetList().Names(i);
            for (int i = 0; i < FBaseExport->DataSourceList().Count(); ++i)
                names << FBaseExport->DataSourceList().Items(i)->Caption();
            return names;
        },
        [this](int AColumn) { KvGuard([&] { FieldEllipsis(AColumn); }, this); }, FUi.grdFields));
    f->addWidget(FUi.grdFields);

    return fields;
}

// Settings controls act on the copy at once.
void TfrmBaseExport::ConnectSettings()
{
    connect(FUi.cbxTypeReport, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        if (FPreparing || !FBaseExport || AIndex < 0)
            return;
        FBaseExport->SetTypeReport(TTypeReport(AIndex));
        UpdateTypeControls();
    });
    connect(FUi.cbxEncoding, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        if (!FPreparing && FBaseExport)
            FBaseExport->SetEncodingIndex(AIndex == 1 ? etUTF_8 : etANSI);
    });
    auto onCheck = [this](QCheckBox* ABox, std::function<void(bool)> ASet) {
        connect(ABox, &QCheckBox::stateChanged, this, [this, ABox, ASet] {
            if (!FPreparing && FBaseExport)
                ASet(ABox->checkState() != Qt::Unchecked);
        });
    };
    onCheck(FUi.chkCheckedTag, [this](bool v) { FBaseExport->CheckedTag = v; });
    onCheck(FUi.chkNoQueryReplace, [this](bool v) { FBaseExport->EnabledQueryReplace = !v; });
    onCheck(FUi.chkVisible, [this](bool v) { FBaseExport->SetVisibleExport(v); });
    onCheck(FUi.chkDeleteGroup, [this](bool v) { FBaseExport->EnableDeleteGroup = v; });
    onCheck(FUi.chkAskFileName, [this](bool v) { FBaseExport->EnabledFileNameReplaceDlg = v; });
    FUi.edtTemplate->OnChange = [this](QObject*) {
        if (!FPreparing)
            TemplatePathChanged(FUi.edtTemplate->Text());
    };
    FUi.edtNewFile->OnChange = [this](QObject*) {
        if (!FPreparing && FBaseExport)
            FBaseExport->SetOutPath(FUi.edtNewFile->Text());
    };
    // Each path edit's button chooses its own path, starting from the path it shows. (Choosing the
    // new file's path into the template's edit would change the template the user did not mean.)
    auto choosePath = [this](TKvComboEdit* AEdit) {
        KvGuard([&] {
            // A stored path with the configuration's macros opens where it resolves.
            const QString current = TKvComboEdit::ResolvedPath(AEdit->Text().trimmed());
            const QString chosen =
                Dialogs().SaveFileName(QString(), ExtractFileDir(current), QString(), ExtractFileName(current));
            if (!chosen.isEmpty())
                AEdit->SetText(chosen);
        });
    };
    FUi.edtTemplate->OnExecute = [this, choosePath](QObject*) { choosePath(FUi.edtTemplate); };
    FUi.edtNewFile->OnExecute = [this, choosePath](QObject*) { choosePath(FUi.edtNewFile); };
}

TfrmBaseExport::~TfrmBaseExport()
{
    delete FOpenTemplate;
}

void TfrmBaseExport::Run(QAction* AAction, const std::function<void()>& AHandler)
{
    Q_UNUSED(AAction);
    // What the open cell editor holds goes into its own row before a command reads or moves rows.
    KvCommitCellEditor(FUi.grdFields);
    if (AHandler)
        KvGuard(AHandler, this);
}

// ---- Showing and applying ----

void TfrmBaseExport::Prepare()
{
    if (!FBaseExport)
        return;
    FPreparing = true;
    FUi.PageControl->setCurrentIndex(0);
    FUi.edtTemplate->SetText(FBaseExport->FileName());
    FUi.edtNewFile->SetText(FBaseExport->OutPath());
    FUi.cbxEncoding->setCurrentIndex(int(FBaseExport->EncodingIndex()));
    QStringList sheets;
    for (int i = 1; i < 256; ++i)
        if (FBaseExport->ExportedSheets().test(size_t(i)))
            sheets << QString::number(i);
    FUi.edtSheets->setText(sheets.join(QLatin1Char(',')));
    FUi.chkDeleteGroup->setCheckState(FBaseExport->EnableDeleteGroup ? Qt::Checked : Qt::Unchecked);
    FUi.chkNoQueryReplace->setChecked(!FBaseExport->EnabledQueryReplace);
    FUi.chkCheckedTag->setChecked(FBaseExport->CheckedTag);
    FUi.chkVisible->setChecked(FBaseExport->VisibleExport());
    FUi.chkAskFileName->setChecked(FBaseExport->EnabledFileNameReplaceDlg);
    const int type = int(FBaseExport->TypeReport());
    FUi.cbxTypeReport->setCurrentIndex(type >= 0 && type < TypeNames().size() ? type : -1);
    UpdateTypeControls();
    FillExternal();
    FillSources();
    Tune();
    SetColumnWidths(FUi.grdSources);
    SetColumnWidths(FUi.grdFields);
    FPreparing = false;
}

void TfrmBaseExport::UpdateTypeControls()
{
    const TTypeReport t = FBaseExport ? FBaseExport->TypeReport() : trWord;
    const bool sheets = t == trExcel || t == trOpenOffice;
    FUi.edtSheets->setEnabled(sheets);
    FUi.chkDeleteGroup->setEnabled(sheets);
}

void TfrmBaseExport::FillExternal()
{
    FUi.lbxExternal->clear();
    for (int i = 0; i < FBaseExport->ExternalDataSetList().Count(); ++i)
        FUi.lbxExternal->addItem(FBaseExport->ExternalDataSetList().Names(i));
}

void TfrmBaseExport::FillSources()
{
    FUi.grdSources->setRowCount(0);
    TKvExportDataSourceList& list = FBaseExport->DataSourceList();
    for (int i = 0; i < list.Count(); ++i) {
        FUi.grdSources->insertRow(i);
        FUi.grdSources->setItem(i, 0, new QTableWidgetItem(list.Items(i)->Caption()));
        FUi.grdSources->setItem(i, 1, new QTableWidgetItem(list.Items(i)->MasterName));
    }
    if (list.Count() > 0)
        FUi.grdSources->setCurrentCell(0, 0);
}

void TfrmBaseExport::Tune()
{
    FUi.grdFields->setRowCount(0);
    for (int i = 0; i < FBaseExport->Tags().Count(); ++i) {
        const TTag* tag = FBaseExport->Tags().Tag(i);
        AddRow({tag->MetaSourceName, tag->FieldName, tag->TagName, tag->Switch});
    }
    if (FUi.grdFields->rowCount() > 0)
        FUi.grdFields->setCurrentCell(0, 0);
}

void TfrmBaseExport::Apply()
{
    if (!FBaseExport)
        return;
    FBaseExport->Tags().Clear();
    for (int r = 0; r < FUi.grdFields->rowCount(); ++r)
        FBaseExport->Tags().AddTag(Row(r).join(QLatin1Char('|')) + QLatin1Char('|'));
    FBaseExport->ExportedSheets().reset();
    const QString text = FUi.edtSheets->text();
    if (!text.trimmed().isEmpty()) {
        for (const QString& piece : text.split(QLatin1Char(','))) {
            bool ok = false;
            int n = piece.trimmed().toInt(&ok);
            if (!ok)
                n = 0;
            if (n >= 0 && n <= 255)
                FBaseExport->ExportedSheets().set(size_t(n));
        }
    }
}

bool TfrmBaseExport::CheckTexts()
{
    for (int r = 0; r < FUi.grdFields->rowCount(); ++r) {
        const QStringList cells = Row(r);
        for (int c = 0; c < cells.size(); ++c) {
            if (KvCp1251FieldError(QString(), cells.at(c)).isEmpty())
                continue;
            FUi.grdFields->setCurrentCell(r, c);
            const QTableWidgetItem* head = FUi.grdFields->horizontalHeaderItem(c);
            return KvAcceptCp1251Field(head ? head->text() : QString(), cells.at(c), FUi.grdFields);
        }
    }
    for (TKvComboEdit* e : {FUi.edtTemplate, FUi.edtNewFile})
        if (!KvAcceptCp1251Field(e->Caption(), e->Text(), e->Edit()))
            return false;
    return true;
}

void TfrmBaseExport::done(int AResult)
{
    KvCommitCellEditor(FUi.grdFields);
    if (AResult == mrOk && !CheckTexts())
        return;
    if (AResult == mrOk)
        Apply();
    if (FBaseExport)
        FBaseExport->SetFileName(FUi.edtTemplate->Text());
    if (AResult == mrOk && Save && FBaseExport) {
        try {
            Save(FBaseExport);
        } catch (const std::exception& e) {
            Application()->HandleException(e, this);
            return;
        }
        FSaved = true;
    }
    delete FOpenTemplate;
    FOpenTemplate = nullptr;
    QDialog::done(AResult);
}

// ---- Rows ----

void TfrmBaseExport::AddRow(const QStringList& ACells, int AAt)
{
    const int row = AAt < 0 ? FUi.grdFields->rowCount() : AAt;
    FUi.grdFields->insertRow(row);
    for (int c = 0; c < 4; ++c)
        FUi.grdFields->setItem(row, c, new QTableWidgetItem(ACells.value(c)));
    FUi.grdFields->setCurrentCell(row, FUi.grdFields->currentColumn() < 0 ? 0 : FUi.grdFields->currentColumn());
}

QStringList TfrmBaseExport::Row(int ARow) const
{
    QStringList cells;
    for (int c = 0; c < 4; ++c) {
        const QTableWidgetItem* item = FUi.grdFields->item(ARow, c);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

QString TfrmBaseExport::CurrentSource() const
{
    const int row = FUi.grdFields->currentRow();
    return row < 0 ? QString() : Row(row).at(0);
}

bool TfrmBaseExport::RecordExists(const QString& SourceName, const QString& FieldName) const
{
    for (int r = 0; r < FUi.grdFields->rowCount(); ++r) {
        const QStringList cells = Row(r);
        if (cells.at(0) == SourceName && cells.at(1) == FieldName)
            return true;
    }
    return false;
}

void TfrmBaseExport::AppendFieldsOf(const QString& AName, TDataSet* ADataSet)
{
    if (!ADataSet)
        return;
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        const QString field = ADataSet->Fields(i)->FieldName();
        if (!RecordExists(AName, field))
            AddRow({AName, field, QStringLiteral("[%1.%2]").arg(AName, field), QString()});
    }
}

TDataSet* TfrmBaseExport::PrepareSourceForFields(int AIndex, const QString& ANamePrefix)
{
    TExtKvMetaSource* source = FBaseExport->DataSourceList().Items(AIndex);
    auto name = [](TDataSet* ADataSet, const QString& AName) {
        if (!ADataSet)
            return;
        try {
            ADataSet->SetName(AName);
        } catch (const EKvException&) {
            // A name taken by another set of the owner: the set keeps its own.
        }
    };
    if (source->IsDetail()) {
        source->MetaData()->DetailFilterType = ftQueryParam;
        if (TExtKvMetaSource* master = source->MasterSource) {
            master->Prepare();
            name(master->DataSet(), QStringLiteral("Master_%1").arg(ANamePrefix));
        }
        source->Prepare();
        name(source->DataSet(), QStringLiteral("Detail_%1").arg(ANamePrefix));
    } else {
        source->Prepare();
        name(source->DataSet(), QStringLiteral("Source_%1").arg(ANamePrefix));
    }
    return source->DataSet();
}

// ---- Field commands ----

void TfrmBaseExport::FillFieldsExecute()
{
    if (!Confirm(QStringLiteral("Вы действительно хотите заполнить поля?")))
        return;
    TKvExportDataSetList& ext = FBaseExport->ExternalDataSetList();
    for (int i = 0; i < ext.Count(); ++i) {
        TDataSet* ds = ext.Items(i);
        if (ds && ds->Active())
            AppendFieldsOf(ext.Names(i), ds);
    }
    for (int i = 0; i < FBaseExport->DataSourceList().Count(); ++i)
        AppendFieldsOf(FBaseExport->DataSourceList().Items(i)->Caption(),
                       PrepareSourceForFields(i, QString::number(i)));
    if (FUi.grdFields->rowCount() > 0)
        FUi.grdFields->setCurrentCell(0, 0);
}

void TfrmBaseExport::EraseFieldsExecute()
{
    if (Confirm(QStringLiteral("Вы действительно хотите очистить поля?")))
        FUi.grdFields->setRowCount(0);
}

QString TfrmBaseExport::ChooseString(const QString& ACaption, const QStringList& AItems, const QString& ACurrent,
                                     bool* AOk)
{
    QStringList values = AItems;
    int index = qMax(0, int(AItems.indexOf(ACurrent)));
    TKvStringsDialog dialog(this);
    *AOk = dialog.ChooseString(index, values, ACaption) && index >= 0 && index < AItems.size();
    return *AOk ? AItems.at(index) : QString();
}

void TfrmBaseExport::AddSourceTagsExecute()
{
    QStringList names;
    TKvExportDataSetList& ext = FBaseExport->ExternalDataSetList();
    for (int i = 0; i < ext.Count(); ++i)
        names << ext.Names(i);
    const int externalCount = int(names.size());
    for (int i = 0; i < FBaseExport->DataSourceList().Count(); ++i)
        names << FBaseExport->DataSourceList().Items(i)->Caption();
    if (names.isEmpty())
        return;
    bool ok = false;
    const QString chosen = ChooseString(QStringLiteral("Добавление полей источника"), names, names.first(), &ok);
    if (!ok)
        return;
    const int line = int(names.indexOf(chosen));
    if (line >= externalCount) {
        const int index = FBaseExport->DataSourceList().IndexOf(FBaseExport->DataSourceList().FindByName(chosen));
        AppendFieldsOf(chosen, PrepareSourceForFields(index, QString::number(line)));
    } else if (TDataSet* ds = ext.Items(line); ds && ds->Active()) {
        AppendFieldsOf(chosen, ds);
    }
}

void TfrmBaseExport::DeleteSourceTagsExecute()
{
    if (FUi.PageControl->currentIndex() != 1)
        return;
    const QString source = CurrentSource();
    if (source.isEmpty())
        return;
    if (!Confirm(QStringLiteral("Вы действительно хотите удалить все теги источника %1").arg(source)))
        return;
    for (int r = FUi.grdFields->rowCount() - 1; r >= 0; --r)
        if (Row(r).at(0) == source)
            FUi.grdFields->removeRow(r);
}

void TfrmBaseExport::DeleteFieldExecute()
{
    if (FUi.PageControl->currentIndex() != 1 || FUi.grdFields->currentRow() < 0)
        return;
    if (Confirm(QStringLiteral("Вы действительно хотите удалить поле?")))
        FUi.grdFields->removeRow(FUi.grdFields->currentRow());
}

void TfrmBaseExport::MoveLine(int ADelta)
{
    const int row = FUi.grdFields->currentRow();
    const int other = row + ADelta;
    if (row < 0 || other < 0 || other >= FUi.grdFields->rowCount())
        return;
    const QStringList a = Row(row);
    const QStringList b = Row(other);
    for (int c = 0; c < 4; ++c) {
        FUi.grdFields->item(row, c)->setText(b.at(c));
        FUi.grdFields->item(other, c)->setText(a.at(c));
    }
    FUi.grdFields->setCurrentCell(other, FUi.grdFields->currentColumn());
}

void TfrmBaseExport::ImportFields(const QString& AFileName)
{
    // A field file may come from any system: every kind of line end closes a row.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = ReadTextFile(KvResolvePath(AFileName)).split(lineEnd);
    for (const QString& line : lines)
        if (!line.isEmpty())
            AddRow(TagFields(line));
}

void TfrmBaseExport::ExportFields(const QString& AFileName)
{
    QStringList lines;
    for (int r = 0; r < FUi.grdFields->rowCount(); ++r)
        lines << Row(r).join(QLatin1Char('|')) + QLatin1Char('|');
    WriteTextFile(KvResolvePath(AFileName), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TfrmBaseExport::FieldEllipsis(int AColumn)
{
    const int row = FUi.grdFields->currentRow();
    if (row < 0)
        return;
    QStringList cells = Row(row);
    if (AColumn == 1) {
        QStringList names;
        if (TDataSet* ds = FBaseExport->ExternalDataSetList().FindByName(cells.at(0))) {
            for (int i = 0; i < ds->FieldCount(); ++i)
                names << ds->Fields(i)->FieldName();
        } else if (TExtKvMetaSource* s = FBaseExport->DataSourceList().FindByName(cells.at(0))) {
            for (int i = 0; i < s->MetaFields().Count(); ++i)
                names << s->MetaFields().GetMetaField(i)->FieldName;
        }
        bool ok = false;
        const QString chosen = ChooseString(QStringLiteral("Выбор поля"), names, cells.at(1), &ok);
        if (ok)
            FUi.grdFields->item(row, 1)->setText(chosen);
    } else if (AColumn == 2) {
        FUi.grdFields->item(row, 2)->setText(QStringLiteral("[%1.%2]").arg(cells.at(0), cells.at(1)));
    } else if (AColumn == 3) {
        TTag tag(cells.join(QLatin1Char('|')) + QLatin1Char('|'));
        TfrmKvSwitches dialog(this);
        const TTypeReport t = FBaseExport->TypeReport();
        dialog.ShowTag(tag, t == trExcel || t == trOpenOffice);
        if (Dialogs().ExecModal(&dialog) == mrOk)
            FUi.grdFields->item(row, 3)->setText(dialog.SwitchText());
    }
}

// ---- Template commands ----

void TfrmBaseExport::CheckTemplateOpen() const
{
    if (!FOpenTemplate)
        throw EKvNotOpenTemplate(QStringLiteral("Не открыт шаблон для редактирования"));
}

void TfrmBaseExport::EditTemplateExecute()
{
    delete FOpenTemplate;
    FOpenTemplate = nullptr;
    // RTF templates are edited in the word processor, like Word ones.
    FOpenTemplate = FBaseExport->TypeReport() == trRTF ? new TKvWordReport(FBaseExport) : FBaseExport->CreateReport();
    FBaseExport->CopyInformationTo(FOpenTemplate);
    FBaseExport->SetActive(true);
    FOpenTemplate->SetActive(true);
    FOpenTemplate->OpenEditTemplate();
    FOpenTemplate->Show();
}

void TfrmBaseExport::InsertTagExecute()
{
    CheckTemplateOpen();
    const int row = FUi.grdFields->currentRow();
    const QString tag = row < 0 ? QString() : Row(row).at(2);
    if (!tag.isEmpty())
        FOpenTemplate->InsertTag(tag);
}

void TfrmBaseExport::RollExecute(bool AGroup)
{
    CheckTemplateOpen();
    const QString source = CurrentSource();
    if (source.isEmpty())
        return;
    if (AGroup)
        FOpenTemplate->InsertRollTags(TKvBaseExport::GroupStart(source), TKvBaseExport::GroupEnd(source));
    else
        FOpenTemplate->InsertRollTags(TKvBaseExport::RollStart(source), TKvBaseExport::RollEnd(source));
}

void TfrmBaseExport::WizardExecute()
{
    if (!FBaseExport->RunWizard())
        return;
    FPreparing = true;
    FUi.edtTemplate->SetText(FBaseExport->FileName());
    FUi.cbxTypeReport->setCurrentIndex(int(FBaseExport->TypeReport()));
    FPreparing = false;
    UpdateTypeControls();
    Tune();
}

void TfrmBaseExport::TemplatePathChanged(const QString& AText)
{
    if (!FBaseExport)
        return;
    FBaseExport->SetFileName(AText);
    const QString ext = ExtractFileExt(AText);
    if (ext.isEmpty())
        return;
    const struct {
        const char* Texts;
        TTypeReport Type;
    } table[] = {{".doc .docx .rtf", trWord}, {".xls .xlsx", trExcel}, {".htm .html", trHTML},
                 {".txt .xml", trTXT},        {".ods", trOpenOffice},   {".rtf", trRTF}};
    for (const auto& entry : table)
        if (QString::fromLatin1(entry.Texts).contains(ext))
            FBaseExport->SetTypeReport(entry.Type);
    const bool preparing = FPreparing;
    FPreparing = true;
    FUi.cbxTypeReport->setCurrentIndex(int(FBaseExport->TypeReport()));
    FPreparing = preparing;
    UpdateTypeControls();
}

void TfrmBaseExport::CheckPath(bool ATemplate)
{
    const QString path = ATemplate ? FBaseExport->FileName() : FBaseExport->OutPath();
    // The path as the file system knows it: the window's macros and the configuration's replaced.
    Dialogs().MessageBox(Application()->Title(), KvShownPath(FBaseExport->DoParamReplace(path)), mbOK, mtInformation);
}

void TfrmBaseExport::OpenFileExecute()
{
    const TTypeReport t = FBaseExport->TypeReport();
    if (t == trHTML || t == trTXT) {
        const QString name = FBaseExport->DoParamReplace(FBaseExport->FileName());
        if (!QFileInfo(KvResolvePath(name)).isFile())
            throw EKvTemplateNotFound(QStringLiteral("Файл шаблона %1 не найден").arg(KvShownPath(name)));
        Shell().OpenDocument(KvResolvePath(name));
        return;
    }
    EditTemplateExecute();
}

void TfrmBaseExport::ImportReport(const QString& AFileName)
{
    FBaseExport->LoadFromFile(AFileName, QStringLiteral("BASEEXPORT"));
    Prepare();
}

void TfrmBaseExport::ExportReport(const QString& AFileName)
{
    FBaseExport->SaveToFile(AFileName, QStringLiteral("BASEEXPORT"));
}

// ---- Source commands ----

void TfrmBaseExport::SourceConfigExecute()
{
    const int row = FUi.grdSources->currentRow();
    if (row < 0)
        return;
    if (TExtKvMetaSource* s = FBaseExport->DataSourceList().FindByName(FUi.grdSources->item(row, 0)->text()))
        KvEditMetaSource(*s);
}

void TfrmBaseExport::SourceAddExecute()
{
    QString name = QStringLiteral("Source_%1").arg(FBaseExport->DataSourceList().Count());
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Новый источник"), QStringLiteral("Имя источника"), name))
            return;
    } while (!KvAcceptCp1251Field(QStringLiteral("Имя источника"), name));
    TExtKvMetaSource* source = FBaseExport->AddMetaSource(name);
    FBaseExport->AddDataSet(name, source->DataSet());
    const int row = FUi.grdSources->rowCount();
    FUi.grdSources->insertRow(row);
    FUi.grdSources->setItem(row, 0, new QTableWidgetItem(name));
    FUi.grdSources->setItem(row, 1, new QTableWidgetItem(QString()));
    FUi.grdSources->setCurrentCell(row, 0);
}

void TfrmBaseExport::SourceDeleteExecute()
{
    const int row = FUi.grdSources->currentRow();
    if (row < 0)
        return;
    const QString name = FUi.grdSources->item(row, 0)->text();
    if (!Confirm(QStringLiteral("Вы действительно хотите удалить источник %1?").arg(name)))
        return;
    TKvExportDataSourceList& list = FBaseExport->DataSourceList();
    TExtKvMetaSource* source = list.FindByName(name);
    // Its details are released: a link never points at a source that is gone.
    for (int i = 0; i < list.Count(); ++i) {
        TExtKvMetaSource* s = list.Items(i);
        if (s != source && (s->MasterSource == source || s->MasterName == name)) {
            s->MasterSource = nullptr;
            s->MasterName.clear();
        }
    }
    if (source)
        list.Delete(list.IndexOf(source));
    const int entry = FBaseExport->DataSetList().IndexOf(name);
    if (entry >= 0)
        FBaseExport->DataSetList().Delete(entry);
    FillSources();
    if (FUi.grdSources->rowCount() > 0)
        FUi.grdSources->setCurrentCell(qMin(row, FUi.grdSources->rowCount() - 1), 0);
}

void TfrmBaseExport::SourceRenameExecute()
{
    const int row = FUi.grdSources->currentRow();
    if (row < 0)
        return;
    const QString old = FUi.grdSources->item(row, 0)->text();
    QString name = old;
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Переименовать источник"), QStringLiteral("Имя источника"), name))
            return;
    } while (!KvAcceptCp1251Field(QStringLiteral("Имя источника"), name));
    if (name.isEmpty())
        throw EKvEmptySourceName(QStringLiteral("Имя источника не может быть пустой строкой"));
    TKvExportDataSourceList& list = FBaseExport->DataSourceList();
    TExtKvMetaSource* source = list.FindByName(old);
    TExtKvMetaSource* other = list.FindByName(name);
    if (other && other != source)
        throw EKvDuplicateSourceName(QStringLiteral("Дублирование имени источника"));
    if (!source)
        return;
    source->SetCaption(name);
    // The details follow their master's new name, so the link survives saving.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i)->MasterName == old)
            list.Items(i)->MasterName = name;
    FillSources();
    FUi.grdSources->setCurrentCell(row, 0);
}

void TfrmBaseExport::SourceSubordinateExecute()
{
    const int row = FUi.grdSources->currentRow();
    if (row < 0)
        return;
    TKvExportDataSourceList& list = FBaseExport->DataSourceList();
    TExtKvMetaSource* source = list.FindByName(FUi.grdSources->item(row, 0)->text());
    if (!source)
        return;
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) != source)
            names << list.Items(i)->Caption();
    if (names.isEmpty())
        return;
    bool ok = false;
    const QString chosen = ChooseString(QStringLiteral("Выбор главного источника"), names, source->MasterName, &ok);
    if (!ok)
        return;
    source->MasterSource = list.FindByName(chosen);
    source->MasterName = chosen;
    source->OnReplaceSQL = FBaseExport->SqlReplaceEvent();
    FUi.grdSources->item(row, 1)->setText(chosen);
}

void TfrmBaseExport::SourceReleaseExecute()
{
    const int row = FUi.grdSources->currentRow();
    if (row < 0)
        return;
    if (TExtKvMetaSource* source = FBaseExport->DataSourceList().FindByName(FUi.grdSources->item(row, 0)->text())) {
        source->MasterSource = nullptr;
        source->MasterName.clear();
    }
    FUi.grdSources->item(row, 1)->setText(QString());
}

// ---- The report's editor ----

bool TKvBaseExport::EditComponent(const std::function<void(TKvBaseExport* ACopy)>& ASave)
{
    TfrmBaseExport form;
    std::unique_ptr<TKvBaseExport> copy(new TKvBaseExport(this));
    CopyInformationTo(copy.get());
    form.SetEditedReport(copy.get());
    form.Save = ASave;
    form.Prepare();
    const bool ok = Dialogs().ExecModal(&form) == mrOk;
    if (ok && ASave && !form.Saved())
        ASave(copy.get()); // a dialog service that answered for the form
    // "Отмена" discards the wizard's templates with the rest: each file is as it was before.
    const QVector<TWrittenTemplate> written = copy->TakeWizardWrites();
    if (ok)
        copy->CopyInformationTo(this);
    else
        RestoreTemplates(written);
    return ok;
}
