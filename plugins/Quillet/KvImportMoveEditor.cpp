#include "plugins/Quillet/KvImportMoveEditor.h"

#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "plugins/Quillet/KvImportMove.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

TfrmImportMoveEditor::TfrmImportMoveEditor(QWidget* AParent)
    : QDialog(AParent), FImportMove(std::make_unique<TKvImportMove>())
{
    setObjectName(QStringLiteral("frmImportMoveEditor"));
    setWindowTitle(QStringLiteral("Настройка"));
    auto* layout = new QVBoxLayout(this);
    pgcTune = new QTabWidget(this);
    pgcTune->setObjectName(QStringLiteral("pgcTune"));
    layout->addWidget(pgcTune);

    auto* main = new QWidget(pgcTune);
    main->setObjectName(QStringLiteral("tsMain"));
    auto* form = new QFormLayout(main);
    auto edit = [main](const char* name) {
        auto* e = new QLineEdit(main);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    cbxFormat = new QComboBox(main);
    cbxFormat->setObjectName(QStringLiteral("cbxFormat"));
    cbxSeparator = new QComboBox(main);
    cbxSeparator->setObjectName(QStringLiteral("cbxSeparator"));
    cbxSeparator->addItems({QStringLiteral("Свой"), QStringLiteral("Пробел"), QStringLiteral("Табуляция")});
    edtSeparator = edit("edtSeparator");
    edtSeparator->setText(QStringLiteral(";"));
    chkSearchRemovableDisk = new QCheckBox(QStringLiteral("Искать файл на съёмных носителях"), main);
    chkSearchRemovableDisk->setObjectName(QStringLiteral("chkSearchRemovableDisk"));
    edtFilePath = edit("edtFilePath");
    edtExeFile = edit("edtExeFile");
    edtExeFileInit = edit("edtExeFileInit");
    edtInitFilePath = edit("edtInitFilePath");
    form->addRow(QStringLiteral("Формат"), cbxFormat);
    form->addRow(QStringLiteral("Разделитель"), cbxSeparator);
    form->addRow(QStringLiteral("Разделитель"), edtSeparator);
    form->addRow(chkSearchRemovableDisk);
    form->addRow(QStringLiteral("Относительный путь к файлу значений"), edtFilePath);
    form->addRow(QStringLiteral("Относительный путь к exe файлу для извлечения"), edtExeFile);
    form->addRow(QStringLiteral("Относительный путь к exe файлу для инициализации"), edtExeFileInit);
    form->addRow(QStringLiteral("Относительный путь к файлу настроек"), edtInitFilePath);
    pgcTune->addTab(main, QStringLiteral("Главная"));

    auto* fields = new QWidget(pgcTune);
    fields->setObjectName(QStringLiteral("tsComparison"));
    auto* fieldsLayout = new QVBoxLayout(fields);
    auto* tools = new QToolBar(fields);
    auto* add = tools->addAction(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("actAddField"));
    add->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    auto* del = tools->addAction(QStringLiteral("Удалить"));
    del->setObjectName(QStringLiteral("actDeleteField"));
    del->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    grdComparison = new QTableWidget(0, 3, fields);
    grdComparison->setObjectName(QStringLiteral("grdComparison"));
    grdComparison->setHorizontalHeaderLabels({QStringLiteral("Поле источника"), QStringLiteral("Поле приёмника"),
                                              QStringLiteral("Наименование параметра в сканнере")});
    grdComparison->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdComparison->addAction(add);
    grdComparison->addAction(del);
    fieldsLayout->addWidget(tools);
    fieldsLayout->addWidget(grdComparison);
    pgcTune->addTab(fields, QStringLiteral("Поля"));

    pnlOKCancel = new TKvComPanel(this);
    pnlOKCancel->setObjectName(QStringLiteral("pnlOKCancel"));
    pnlOKCancel->SetShowBtnAll(false);
    pnlOKCancel->OnOkClick = [this](QObject*) { done(mrOk); };
    pnlOKCancel->OnCancelClick = [this](QObject*) { done(mrCancel); };
    layout->addWidget(pnlOKCancel);

    KvConnect(cbxSeparator, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { UpdateSeparator(); });
    KvConnect(chkSearchRemovableDisk, &QCheckBox::toggled, this, [this](bool) { UpdateSeparator(); });
    KvConnect(add, &QAction::triggered, this, [this](bool) { actAddFieldExecute(); });
    KvConnect(del, &QAction::triggered, this, [this](bool) { actDeleteFieldExecute(); });
}

TfrmImportMoveEditor::~TfrmImportMoveEditor() = default;

void TfrmImportMoveEditor::SetImportMove(const TKvImportMove* AImportMove) { AImportMove->CopyTo(FImportMove.get()); }

void TfrmImportMoveEditor::UpdateSeparator()
{
    switch (cbxSeparator->currentIndex()) {
    case 1:
        edtSeparator->setText(QStringLiteral(" "));
        edtSeparator->setEnabled(false);
        break;
    case 2:
        edtSeparator->setText(QStringLiteral("\t"));
        edtSeparator->setEnabled(false);
        break;
    default:
        edtSeparator->setEnabled(true);
    }
}

void TfrmImportMoveEditor::actAddFieldExecute()
{
    const int row = grdComparison->rowCount();
    grdComparison->insertRow(row);
    for (int c = 0; c < 3; ++c)
        grdComparison->setItem(row, c, new QTableWidgetItem());
    grdComparison->setCurrentCell(row, 0);
}

void TfrmImportMoveEditor::actDeleteFieldExecute()
{
    if (grdComparison->currentRow() >= 0)
        grdComparison->removeRow(grdComparison->currentRow());
}

bool TfrmImportMoveEditor::Execute()
{
    TKvImportMove* m = FImportMove.get();
    grdComparison->setRowCount(0);
    for (const TKvComparisonStruct& c : m->FComparisons) {
        actAddFieldExecute();
        const int row = grdComparison->rowCount() - 1;
        grdComparison->item(row, 0)->setText(c.SourceField);
        grdComparison->item(row, 1)->setText(c.DestField);
        grdComparison->item(row, 2)->setText(c.ParamName);
    }
    QStringList formats;
    TKvImportMove::FillFormats(formats);
    cbxFormat->clear();
    cbxFormat->addItems(formats);
    cbxFormat->setCurrentIndex(formats.indexOf(m->FFormat));
    edtSeparator->setText(m->FSeparator);
    cbxSeparator->setCurrentIndex(qBound(0, m->FSeparatorIndex, 2));
    edtFilePath->setText(m->FFilePath);
    edtExeFile->setText(m->FExeFilePath);
    edtExeFileInit->setText(m->FExeInitFilePath);
    edtInitFilePath->setText(m->FInitFilePath);
    chkSearchRemovableDisk->setChecked(m->FSearchOnRemovableDisk);
    UpdateSeparator();
    pgcTune->setCurrentIndex(0);
    if (Dialogs().ExecModal(this) != mrOk)
        return false;
    m->FFormat = cbxFormat->currentText();
    m->FSeparator = edtSeparator->text();
    m->FSeparatorIndex = cbxSeparator->currentIndex();
    m->FFilePath = edtFilePath->text();
    m->FExeFilePath = edtExeFile->text();
    m->FExeInitFilePath = edtExeFileInit->text();
    m->FInitFilePath = edtInitFilePath->text();
    m->FSearchOnRemovableDisk = chkSearchRemovableDisk->isChecked();
    m->FComparisons.clear();
    for (int r = 0; r < grdComparison->rowCount(); ++r) {
        auto text = [this, r](int c) { return grdComparison->item(r, c) ? grdComparison->item(r, c)->text() : QString(); };
        m->FComparisons.append({text(0), text(1), text(2)});
    }
    return true;
}

// The import's command that shows this dialog, defined with the dialog: the import's unit does not
// include the dialog that includes it.
bool TKvImportMove::EditComponent()
{
    TfrmImportMoveEditor dialog;
    dialog.SetImportMove(this);
    if (!dialog.Execute())
        return false;
    dialog.ImportMove()->CopyTo(this);
    return true;
}
