#include "foundation/search/KvGridColorDlg.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvCp1251Field.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/ui/StandardColors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The system's OK/Cancel question with the application's title.
bool AskOk(const QString& text)
{
    return Dialogs().MessageBox(Application()->Title(), text, mbOK | mbCancel, mtConfirmation) == mrOk;
}

const QString kColorFilter = QStringLiteral("Цветовые схемы|*.color");

// The colours of the colour boxes beyond the sixteen standard ones; a chosen colour outside them
// all is added as custom.
struct TNamedColor {
    const char* Name;
    TColor Color;
};
const TNamedColor kMoreColors[] = {
    {"clNone", clNone}, {"clWindow", clWindow}, {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace},
};

} // namespace

QVector<TSign> TfrmGridColor::OfferedSigns()
{
    return {snEqual, snGreater, snLess, snNotEqual, snInside, snInsideLeft, snInsideRight};
}

QString TfrmGridColor::SignText(TSign sign)
{
    switch (sign) {
    case snEqual: return QStringLiteral("=");
    case snGreater: return QStringLiteral(">");
    case snLess: return QStringLiteral("<");
    case snNotEqual: return QStringLiteral("<>");
    case snInside: return QStringLiteral("Внутри");
    case snInsideLeft: return QStringLiteral("Внутри слева");
    case snInsideRight: return QStringLiteral("Внутри справа");
    default: return QString();
    }
}

TfrmGridColor::TfrmGridColor(const QVector<TField*>& fields, TGridColor* rules, QWidget* parent)
    : QDialog(parent), FFields(fields), FRules(rules)
{
    setObjectName(QStringLiteral("frmGridColor"));
    setWindowTitle(QStringLiteral("Настройка цветов"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FUi.pgcMain = new QTabWidget(this);
    FUi.pgcMain->setObjectName(QStringLiteral("pgcMain"));
    layout->addWidget(FUi.pgcMain, 1);

    // Page "Раскраска".
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    FUi.ToolBar = new QToolBar(page);
    pageLayout->addWidget(FUi.ToolBar);
    FUi.lbxRules = new QListWidget(page);
    FUi.lbxRules->setObjectName(QStringLiteral("lbxRules"));
    FUi.lbxRules->setContextMenuPolicy(Qt::CustomContextMenu);
    pageLayout->addWidget(FUi.lbxRules, 1);
    auto* condition = new QGroupBox(QStringLiteral("Условие"), page);
    FUi.gbxCondition = condition;
    auto* condLayout = new QFormLayout(condition);
    FUi.cbxColumn = new QComboBox(condition);
    FUi.cbxColumn->setObjectName(QStringLiteral("cbxColumn"));
    FUi.cbxSign = new QComboBox(condition);
    FUi.cbxSign->setObjectName(QStringLiteral("cbxSign"));
    for (TSign s : OfferedSigns())
        FUi.cbxSign->addItem(SignText(s));
    FUi.edtValue = new QLineEdit(condition);
    FUi.edtValue->setObjectName(QStringLiteral("edtValue"));
    condLayout->addRow(QStringLiteral("Колонка"), FUi.cbxColumn);
    condLayout->addRow(QStringLiteral("Знак"), FUi.cbxSign);
    condLayout->addRow(QStringLiteral("Значение"), FUi.edtValue);
    pageLayout->addWidget(condition);
    auto* colouring = new QGroupBox(QStringLiteral("Раскраска"), page);
    FUi.gbxColouring = colouring;
    auto* colLayout = new QFormLayout(colouring);
    auto makeColorRow = [&](const QString& name, const QString& caption, QComboBox*& box, QPushButton*& button) {
        box = new QComboBox(colouring);
        box->setObjectName(name);
        for (const TKvStandardColor& c : KvStandardColors)
            box->addItem(QString::fromLatin1(c.Ident), QVariant::fromValue(qint64(qint32(c.Color))));
        for (const TNamedColor& c : kMoreColors)
            box->addItem(QString::fromLatin1(c.Name), QVariant::fromValue(qint64(qint32(c.Color))));
        button = new QPushButton(QStringLiteral("Выбрать цвет в окне"), colouring);
        button->setObjectName(name + QStringLiteral("Button"));
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(button);
        colLayout->addRow(caption, row);
    };
    makeColorRow(QStringLiteral("cbxFontColor"), QStringLiteral("Цвет шрифта"), FUi.cbxFontColor, FUi.btnFontColor);
    makeColorRow(QStringLiteral("cbxBackColor"), QStringLiteral("Цвет фона"), FUi.cbxBackColor, FUi.btnBackColor);
    FUi.chbWholeRow = new QCheckBox(QStringLiteral("Раскрашивать всю запись"), colouring);
    FUi.chbWholeRow->setObjectName(QStringLiteral("chbWholeRow"));
    colLayout->addRow(FUi.chbWholeRow);
    FUi.pnlSample = new QLabel(colouring);
    FUi.pnlSample->setObjectName(QStringLiteral("pnlSample"));
    FUi.pnlSample->setAutoFillBackground(true);
    FUi.pnlSample->setTextFormat(Qt::PlainText); // the value as typed, never read as markup
    FUi.pnlSample->setMinimumHeight(24);
    colLayout->addRow(QStringLiteral("Пример"), FUi.pnlSample);
    pageLayout->addWidget(colouring);
    FUi.pgcMain->addTab(page, QStringLiteral("Раскраска"));

    // Page "Колонки".
    auto* columns = new QWidget;
    auto* columnsLayout = new QFormLayout(columns);
    FUi.cbxFocusColumn = new QComboBox(columns);
    FUi.cbxFocusColumn->setObjectName(QStringLiteral("cbxFocusColumn"));
    FUi.edtFixedCols = new QLineEdit(columns);
    FUi.edtFixedCols->setObjectName(QStringLiteral("edtFixedCols"));
    columnsLayout->addRow(QStringLiteral("Сразу выбрать колонку"), FUi.cbxFocusColumn);
    columnsLayout->addRow(QStringLiteral("Фиксировать колонок"), FUi.edtFixedCols);
    FUi.pgcMain->addTab(columns, QStringLiteral("Колонки"));

    FUi.pnlButtons = new TKvComPanel(this);
    layout->addWidget(FUi.pnlButtons);

    auto makeAction = [&](const QString& name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    FUi.actAdd = makeAction(QStringLiteral("actAdd"), QStringLiteral("Добавить"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    FUi.actAddByPattern = makeAction(QStringLiteral("actAddByPattern"), QStringLiteral("Добавить по образцу"),
                                     QKeySequence(Qt::SHIFT | Qt::Key_F2));
    FUi.actAddByPattern->setEnabled(false);
    FUi.actDelete = makeAction(QStringLiteral("actDelete"), QStringLiteral("Удалить"), QKeySequence(Qt::Key_F8));
    FUi.actDeleteAll =
        makeAction(QStringLiteral("actDeleteAll"), QStringLiteral("Удалить все"), QKeySequence(Qt::CTRL | Qt::Key_F8));
    FUi.actUp = makeAction(QStringLiteral("actUp"), QStringLiteral("Поднять"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    FUi.actDown =
        makeAction(QStringLiteral("actDown"), QStringLiteral("Опустить"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    FUi.actCommonBackground = makeAction(QStringLiteral("actCommonBackground"), QStringLiteral("Общий фон"),
                                         QKeySequence(Qt::CTRL | Qt::Key_B));
    FUi.actExport =
        makeAction(QStringLiteral("actExport"), QStringLiteral("Экспорт цветов"), QKeySequence(Qt::CTRL | Qt::Key_E));
    FUi.actImport =
        makeAction(QStringLiteral("actImport"), QStringLiteral("Импорт цветов"), QKeySequence(Qt::CTRL | Qt::Key_I));
    for (QAction* a : {FUi.actAdd, FUi.actAddByPattern, FUi.actDelete, FUi.actDeleteAll, FUi.actUp, FUi.actDown,
                       FUi.actExport, FUi.actImport})
        FUi.ToolBar->addAction(a);
    // The bar's commands are words: the dialog is as wide as all of them, none behind the bar's "››".
    FUi.ToolBar->setMinimumWidth(FUi.ToolBar->sizeHint().width());
    FUi.popRules = new QMenu(this);
    FUi.popRules->addAction(FUi.actAdd);
    FUi.popRules->addAction(FUi.actAddByPattern);
    FUi.popRules->addAction(FUi.actDeleteAll);
    FUi.popRules->addAction(FUi.actDelete);
    FUi.popRules->addSeparator();
    FUi.popRules->addAction(FUi.actUp);
    FUi.popRules->addAction(FUi.actDown);
    FUi.popRules->addSeparator();
    // "Общий фон" has no place on screen: its menu entry does not show, while the command itself
    // stays visible to Qt so that Ctrl+B reaches it (a hidden action takes no key).
    QAction* background = FUi.popRules->addAction(FUi.actCommonBackground->text());
    background->setShortcut(FUi.actCommonBackground->shortcut());
    background->setVisible(false);
    connect(background, &QAction::triggered, FUi.actCommonBackground, &QAction::trigger);
    connect(FUi.lbxRules, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FUi.popRules->popup(FUi.lbxRules->viewport()->mapToGlobal(p)); });

    connect(FUi.actAdd, &QAction::triggered, this, [this] { RunAdd(); });
    connect(FUi.actDelete, &QAction::triggered, this, [this] { RunDelete(); });
    connect(FUi.actDeleteAll, &QAction::triggered, this, [this] { RunDeleteAll(); });
    connect(FUi.actUp, &QAction::triggered, this, [this] { RunUp(); });
    connect(FUi.actDown, &QAction::triggered, this, [this] { RunDown(); });
    connect(FUi.actExport, &QAction::triggered, this, [this] { RunExport(); });
    connect(FUi.actImport, &QAction::triggered, this, [this] { RunImport(); });
    connect(FUi.actCommonBackground, &QAction::triggered, this, [this] { RunCommonBackground(); });
    connect(FUi.lbxRules, &QListWidget::currentRowChanged, this, [this](int) { ShowRule(); });
    connect(FUi.cbxColumn, qOverload<int>(&QComboBox::activated), this, [this](int) { WriteBack(); });
    connect(FUi.cbxSign, qOverload<int>(&QComboBox::activated), this, [this](int) { WriteBack(); });
    connect(FUi.edtValue, &QLineEdit::textEdited, this, [this](const QString&) { WriteBack(); });
    connect(FUi.cbxFontColor, qOverload<int>(&QComboBox::activated), this, [this](int) { WriteBack(); });
    connect(FUi.cbxBackColor, qOverload<int>(&QComboBox::activated), this, [this](int) { WriteBack(); });
    connect(FUi.btnFontColor, &QPushButton::clicked, this, [this] { ChooseColor(FUi.cbxFontColor); });
    connect(FUi.btnBackColor, &QPushButton::clicked, this, [this] { ChooseColor(FUi.cbxBackColor); });
    connect(FUi.chbWholeRow, &QCheckBox::toggled, this, [this](bool on) {
        const int row = FUi.lbxRules->currentRow();
        if (!FUpdating && row >= 0 && row < FRules->Count())
            FRules->Items(row)->WholeRow = on;
    });
    connect(FUi.edtFixedCols, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        FRules->SetFixedCols(ok ? n : 0);
    });
    connect(FUi.cbxFocusColumn, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { FRules->SetFocusColumn(index); });
    for (QLineEdit* edit : {FUi.edtValue, FUi.edtFixedCols})
        edit->installEventFilter(this);
    ShowRules();
}

bool TfrmGridColor::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ShortcutOverride && (AWatched == FUi.edtValue || AWatched == FUi.edtFixedCols)) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* a : actions())
            if (a->isEnabled() && a->shortcut() == pressed) {
                AEvent->ignore(); // left to the dialog's command
                return true;
            }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TfrmGridColor::accept()
{
    for (int i = 0; i < FRules->Count(); ++i) {
        const QString value = FRules->Items(i)->Value;
        if (KvCp1251FieldError(QString(), value).isEmpty())
            continue;
        FUi.pgcMain->setCurrentIndex(0);
        FUi.lbxRules->setCurrentRow(i);
        ShowRule();
        KvAcceptCp1251Field(QStringLiteral("Значение"), value, FUi.edtValue);
        return;
    }
    QDialog::accept();
}

QVector<TField*> TfrmGridColor::VisibleFields() const
{
    QVector<TField*> visible;
    for (TField* f : FFields)
        if (f && f->Visible())
            visible << f;
    return visible;
}

TField* TfrmGridColor::FieldByLabel(const QString& label) const
{
    for (TField* f : VisibleFields())
        if (f->DisplayLabel() == label)
            return f;
    return nullptr;
}

TField* TfrmGridColor::FieldByName(const QString& name) const
{
    for (TField* f : FFields)
        if (f && f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

void TfrmGridColor::ShowRules()
{
    for (int i = FRules->Count() - 1; i >= 0; --i)
        if (!FieldByName(FRules->Strings(i)))
            FRules->DeleteColor(i);
    const QVector<TField*> visible = VisibleFields();
    if (FRules->Count() == 0 && !visible.isEmpty())
        FRules->AddColor(visible.first()->FieldName(), QString(), snEqual, TColor(0xFFFFFF), TColor(0xFF0000));
    FUpdating = true;
    FUi.cbxColumn->clear();
    FUi.cbxFocusColumn->clear();
    for (TField* f : visible) {
        FUi.cbxColumn->addItem(f->DisplayLabel());
        FUi.cbxFocusColumn->addItem(f->DisplayLabel());
    }
    FUi.edtFixedCols->setText(QString::number(FRules->FixedCols()));
    FUi.cbxFocusColumn->setCurrentIndex(FRules->FocusColumn() < FUi.cbxFocusColumn->count() ? FRules->FocusColumn()
                                                                                            : -1);
    FUpdating = false;
    FUi.pgcMain->setCurrentIndex(0);
    FillList();
    FUi.lbxRules->setCurrentRow(FRules->Count() > 0 ? 0 : -1);
    ShowRule();
}

void TfrmGridColor::FillList()
{
    const QSignalBlocker block(FUi.lbxRules);
    const int row = FUi.lbxRules->currentRow();
    FUi.lbxRules->clear();
    for (int i = 0; i < FRules->Count(); ++i) {
        TField* f = FieldByName(FRules->Strings(i));
        FUi.lbxRules->addItem(f ? f->DisplayLabel() : FRules->Strings(i));
    }
    if (row >= 0 && row < FUi.lbxRules->count())
        FUi.lbxRules->setCurrentRow(row);
}

void TfrmGridColor::SetColorBox(QComboBox* box, TColor color)
{
    const QVariant key = QVariant::fromValue(qint64(qint32(color)));
    int index = box->findData(key);
    if (index < 0) {
        box->addItem(ColorToString(color), key);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

TColor TfrmGridColor::ColorOf(QComboBox* box) const
{
    return TColor(qint32(box->currentData().toLongLong()));
}

void TfrmGridColor::ShowRule()
{
    const int row = FUi.lbxRules->currentRow();
    const bool any = row >= 0 && row < FRules->Count();
    // Without a selected rule (the list emptied) the controls show nothing and take no input:
    // there is no rule for them to change until one is added.
    FUi.gbxCondition->setEnabled(any);
    FUi.gbxColouring->setEnabled(any);
    if (!any) {
        FUpdating = true;
        for (QComboBox* box : {FUi.cbxColumn, FUi.cbxSign, FUi.cbxFontColor, FUi.cbxBackColor})
            box->setCurrentIndex(-1);
        FUi.edtValue->clear();
        FUi.chbWholeRow->setChecked(false);
        FUi.pnlSample->setPalette(palette());
        FUi.pnlSample->clear();
        FUpdating = false;
        return;
    }
    FUpdating = true;
    const TRecordColor* rule = FRules->Items(row);
    TField* f = FieldByName(rule->FieldName);
    FUi.cbxColumn->setCurrentIndex(f ? FUi.cbxColumn->findText(f->DisplayLabel()) : -1);
    FUi.cbxSign->setCurrentIndex(FUi.cbxSign->findText(SignText(rule->Sign)));
    // The value being typed stays as it is, with the cursor where the user types.
    if (FUi.edtValue->text() != rule->Value)
        FUi.edtValue->setText(rule->Value);
    SetColorBox(FUi.cbxFontColor, rule->FontColor);
    SetColorBox(FUi.cbxBackColor, rule->BackgroundColor);
    FUi.chbWholeRow->setChecked(rule->WholeRow);
    QPalette p = FUi.pnlSample->palette();
    p.setColor(QPalette::Window, ColorToQColor(rule->BackgroundColor, palette()));
    p.setColor(QPalette::WindowText, ColorToQColor(rule->FontColor, palette()));
    FUi.pnlSample->setPalette(p);
    FUi.pnlSample->setText(rule->Value);
    FUpdating = false;
}

void TfrmGridColor::WriteBack()
{
    const int row = FUi.lbxRules->currentRow();
    if (FUpdating || row < 0 || row >= FRules->Count())
        return;
    TRecordColor* rule = FRules->Items(row);
    rule->FontColor = ColorOf(FUi.cbxFontColor);
    rule->BackgroundColor = ColorOf(FUi.cbxBackColor);
    if (TField* f = FieldByLabel(FUi.cbxColumn->currentText())) {
        rule->FieldName = f->FieldName();
        FUi.lbxRules->item(row)->setText(f->DisplayLabel());
    }
    for (TSign s : OfferedSigns())
        if (SignText(s) == FUi.cbxSign->currentText())
            rule->Sign = s;
    rule->Value = FUi.edtValue->text();
    ShowRule();
}

void TfrmGridColor::ChooseColor(QComboBox* box)
{
    const int row = FUi.lbxRules->currentRow();
    if (row < 0 || row >= FRules->Count())
        return;
    TColor color = ColorOf(box);
    if (!Dialogs().ChooseColor(color))
        return;
    SetColorBox(box, color);
    WriteBack();
}

void TfrmGridColor::RunCommonBackground()
{
    TColor color = FRules->GridBackgroundColor();
    if (Dialogs().ChooseColor(color))
        FRules->SetGridBackgroundColor(color);
}

void TfrmGridColor::RunAdd()
{
    const QVector<TField*> visible = VisibleFields();
    if (visible.isEmpty())
        return;
    FRules->AddColor(visible.first()->FieldName(), QString(), snEqual, TColor(0xFFFFFF), TColor(0xFF0000));
    FillList();
    FUi.lbxRules->setCurrentRow(FRules->Count() - 1);
    ShowRule();
}

void TfrmGridColor::RunDelete()
{
    const int row = FUi.lbxRules->currentRow();
    if (row < 0 || row >= FRules->Count() || !AskOk(QStringLiteral("Удалить запись")))
        return;
    FRules->DeleteColor(row);
    FillList();
    FUi.lbxRules->setCurrentRow(qMin(row, FRules->Count() - 1));
    ShowRule();
}

void TfrmGridColor::RunDeleteAll()
{
    if (!AskOk(QStringLiteral("Удалить все?")))
        return;
    FRules->ClearColors();
    FillList();
    ShowRule();
}

void TfrmGridColor::RunUp()
{
    const int row = FUi.lbxRules->currentRow();
    if (row <= 0 || row >= FRules->Count())
        return;
    FRules->Exchange(row, row - 1);
    FillList();
    FUi.lbxRules->setCurrentRow(row - 1);
}

void TfrmGridColor::RunDown()
{
    const int row = FUi.lbxRules->currentRow();
    if (row < 0 || row >= FRules->Count() - 1)
        return;
    FRules->Exchange(row, row + 1);
    FillList();
    FUi.lbxRules->setCurrentRow(row + 1);
}

void TfrmGridColor::RunExport()
{
    const QString name =
        Dialogs().SaveFileName(kColorFilter, QString(), QStringLiteral("color"), QStringLiteral("Цветовая схема"));
    if (!name.isEmpty())
        FRules->SaveToFile(name, TGridColor::kSchemeSection);
}

void TfrmGridColor::RunImport()
{
    const QString name = Dialogs().OpenFileName(kColorFilter, QString(), QStringLiteral("color"));
    if (name.isEmpty())
        return;
    FRules->LoadFromFile(name, TGridColor::kSchemeSection);
    ShowRules();
}
