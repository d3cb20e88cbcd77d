#include "plugins/Quillet/KvImportMoveEditor.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/ui/DBGridColumns.h"
#include "plugins/Quillet/KvImportMove.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

TfrmImportMoveEditor::TfrmImportMoveEditor(QWidget* AParent)
    : QDialog(AParent), FImportMove(std::make_unique<TKvImportMove>())
{
    setObjectName(QStringLiteral("frmImportMoveEditor"));
    setWindowTitle(QStringLiteral("Настройка"));
    auto* layout = new QVBoxLayout(this);
    FUi.pgcTune = new QTabWidget(this);
    FUi.pgcTune->setObjectName(QStringLiteral("pgcTune"));
    layout->addWidget(FUi.pgcTune);

    auto* main = new QWidget(FUi.pgcTune);
    main->setObjectName(QStringLiteral("tsMain"));
    auto* form = new QFormLayout(main);
    auto edit = [main](const char* name) {
        auto* e = new QLineEdit(main);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    FUi.cbxFormat = new QComboBox(main);
    FUi.cbxFormat->setObjectName(QStringLiteral("cbxFormat"));
    FUi.cbxSeparator = new QComboBox(main);
    FUi.cbxSeparator->setObjectName(QStringLiteral("cbxSeparator"));
    FUi.cbxSeparator->addItems({QStringLiteral("Свой"), QStringLiteral("Пробел"), QStringLiteral("Табуляция")});
    FUi.edtSeparator = edit("edtSeparator");
    FUi.edtSeparator->setText(QStringLiteral(";"));
    FUi.chkSearchRemovableDisk = new QCheckBox(QStringLiteral("Искать файл на съёмных носителях"), main);
    FUi.chkSearchRemovableDisk->setObjectName(QStringLiteral("chkSearchRemovableDisk"));
    FUi.edtFilePath = edit("edtFilePath");
    FUi.edtExeFile = edit("edtExeFile");
    FUi.edtExeFileInit = edit("edtExeFileInit");
    FUi.edtInitFilePath = edit("edtInitFilePath");
    form->addRow(QStringLiteral("Формат"), FUi.cbxFormat);
    form->addRow(QStringLiteral("Разделитель"), FUi.cbxSeparator);
    form->addRow(QStringLiteral("Разделитель"), FUi.edtSeparator);
    form->addRow(FUi.chkSearchRemovableDisk);
    form->addRow(QStringLiteral("Относительный путь к файлу значений"), FUi.edtFilePath);
    form->addRow(QStringLiteral("Относительный путь к exe файлу для извлечения"), FUi.edtExeFile);
    form->addRow(QStringLiteral("Относительный путь к exe файлу для инициализации"), FUi.edtExeFileInit);
    form->addRow(QStringLiteral("Относительный путь к файлу настроек"), FUi.edtInitFilePath);
    FUi.pgcTune->addTab(main, QStringLiteral("Главная"));

    auto* fields = new QWidget(FUi.pgcTune);
    fields->setObjectName(QStringLiteral("tsComparison"));
    auto* fieldsLayout = new QVBoxLayout(fields);
    auto* tools = new QToolBar(fields);
    auto* add = tools->addAction(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("actAddField"));
    add->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    auto* del = tools->addAction(QStringLiteral("Удалить"));
    del->setObjectName(QStringLiteral("actDeleteField"));
    del->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    FUi.grdComparison = new QTableWidget(0, 3, fields);
    FUi.grdComparison->setObjectName(QStringLiteral("grdComparison"));
    FUi.grdComparison->setHorizontalHeaderLabels({QStringLiteral("Поле источника"), QStringLiteral("Поле приёмника"),
                                              QStringLiteral("Наименование параметра в сканнере")});
    FUi.grdComparison->setContextMenuPolicy(Qt::ActionsContextMenu);
    FUi.grdComparison->addAction(add);
    FUi.grdComparison->addAction(del);
    fieldsLayout->addWidget(tools);
    fieldsLayout->addWidget(FUi.grdComparison);
    FUi.pgcTune->addTab(fields, QStringLiteral("Поля"));

    FUi.pnlOKCancel = new TKvComPanel(this);
    FUi.pnlOKCancel->setObjectName(QStringLiteral("pnlOKCancel"));
    FUi.pnlOKCancel->SetShowBtnAll(false);
    FUi.pnlOKCancel->OnOkClick = [this](QObject*) { OkClick(); };
    FUi.pnlOKCancel->OnCancelClick = [this](QObject*) { done(mrCancel); };
    layout->addWidget(FUi.pnlOKCancel);

    KvConnect(FUi.cbxSeparator, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { UpdateSeparator(); });
    KvConnect(FUi.chkSearchRemovableDisk, &QCheckBox::toggled, this, [this](bool) { UpdateSeparator(); });
    KvConnect(add, &QAction::triggered, this, [this](bool) { actAddFieldExecute(); });
    KvConnect(del, &QAction::triggered, this, [this](bool) { actDeleteFieldExecute(); });
}

TfrmImportMoveEditor::~TfrmImportMoveEditor() = default;

void TfrmImportMoveEditor::SetImportMove(const TKvImportMove* AImportMove) { AImportMove->CopyTo(FImportMove.get()); }

void TfrmImportMoveEditor::UpdateSeparator()
{
    switch (FUi.cbxSeparator->currentIndex()) {
    case 1:
        FUi.edtSeparator->setText(QStringLiteral(" "));
        FUi.edtSeparator->setEnabled(false);
        break;
    case 2:
        FUi.edtSeparator->setText(QStringLiteral("\t"));
        FUi.edtSeparator->setEnabled(false);
        break;
    default:
        FUi.edtSeparator->setEnabled(true);
    }
}

void TfrmImportMoveEditor::actAddFieldExecute()
{
    const int row = FUi.grdComparison->rowCount();
    FUi.grdComparison->insertRow(row);
    for (int c = 0; c < 3; ++c)
        FUi.grdComparison->setItem(row, c, new QTableWidgetItem());
    FUi.grdComparison->setCurrentCell(row, 0);
}

void TfrmImportMoveEditor::actDeleteFieldExecute()
{
    if (FUi.grdComparison->currentRow() >= 0)
        FUi.grdComparison->removeRow(FUi.grdComparison->currentRow());
}

bool TfrmImportMoveEditor::Execute()
{
    TKvImportMove* m = FImportMove.get();
    // Each column is 31 characters wide (wider where its title needs it), and the grid is as wide as
    // the three need beside the row numbers and a vertical scroll bar: every column shows whole, and
    // none scrolls out of view as rows are added.
    QTableWidget* grid = FUi.grdComparison;
    const int chars = GridCharsToPixels(31, grid->font());
    const QFontMetrics numbers(grid->verticalHeader()->font());
    grid->verticalHeader()->setFixedWidth(numbers.horizontalAdvance(QStringLiteral("9999")) + 2 * numbers.averageCharWidth());
    int needed = 2 * grid->frameWidth() + grid->verticalHeader()->width() + grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid->columnCount(); ++c) {
        grid->setColumnWidth(c, std::max(chars, grid->horizontalHeader()->sectionSizeHint(c)));
        needed += grid->columnWidth(c);
    }
    grid->setMinimumWidth(needed);
    FUi.grdComparison->setRowCount(0);
    for (const TKvComparisonStruct& c : m->FComparisons) {
        actAddFieldExecute();
        const int row = FUi.grdComparison->rowCount() - 1;
        FUi.grdComparison->item(row, 0)->setText(c.SourceField);
        FUi.grdComparison->item(row, 1)->setText(c.DestField);
        FUi.grdComparison->item(row, 2)->setText(c.ParamName);
    }
    QStringList formats;
    TKvImportMove::FillFormats(formats);
    FUi.cbxFormat->clear();
    FUi.cbxFormat->addItems(formats);
    FUi.cbxFormat->setCurrentIndex(formats.indexOf(m->FFormat));
    FUi.edtSeparator->setText(m->FSeparator);
    FUi.cbxSeparator->setCurrentIndex(qBound(0, m->FSeparatorIndex, 2));
    FUi.edtFilePath->setText(m->FFilePath);
    FUi.edtExeFile->setText(m->FExeFilePath);
    FUi.edtExeFileInit->setText(m->FExeInitFilePath);
    FUi.edtInitFilePath->setText(m->FInitFilePath);
    FUi.chkSearchRemovableDisk->setChecked(m->FSearchOnRemovableDisk);
    UpdateSeparator();
    FUi.pgcTune->setCurrentIndex(0);
    if (Dialogs().ExecModal(this) != mrOk)
        return false;
    if (!FSaved) {
        Apply(); // a dialog service that answered for the dialog
        if (Save)
            Save(m);
    }
    return true;
}

void TfrmImportMoveEditor::OkClick()
{
    // A cell still being edited counts; saved here, a settings file that cannot be written keeps
    // the dialog open with every edit.
    KvCommitCellEditor(FUi.grdComparison);
    Apply();
    if (Save) {
        try {
            Save(FImportMove.get());
        } catch (const std::exception& e) {
            Application()->HandleException(e, this);
            return;
        }
    }
    FSaved = true;
    done(mrOk);
}

void TfrmImportMoveEditor::Apply()
{
    TKvImportMove* m = FImportMove.get();
    m->FFormat = FUi.cbxFormat->currentText();
    m->FSeparator = FUi.edtSeparator->text();
    m->FSeparatorIndex = FUi.cbxSeparator->currentIndex();
    m->FFilePath = FUi.edtFilePath->text();
    m->FExeFilePath = FUi.edtExeFile->text();
    m->FExeInitFilePath = FUi.edtExeFileInit->text();
    m->FInitFilePath = FUi.edtInitFilePath->text();
    m->FSearchOnRemovableDisk = FUi.chkSearchRemovableDisk->isChecked();
    m->FComparisons.clear();
    for (int r = 0; r < FUi.grdComparison->rowCount(); ++r) {
        auto text = [this, r](int c) { return FUi.grdComparison->item(r, c) ? FUi.grdComparison->item(r, c)->text() : QString(); };
        m->FComparisons.append({text(0), text(1), text(2)});
    }
}

bool KvEditImportMove(TKvImportMove& AImportMove, const std::function<void(const TKvImportMove* AEdited)>& ASave)
{
    TfrmImportMoveEditor dialog;
    dialog.Save = ASave;
    dialog.SetImportMove(&AImportMove);
    if (!dialog.Execute())
        return false;
    dialog.ImportMove()->CopyTo(&AImportMove);
    return true;
}
