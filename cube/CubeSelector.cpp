#include "cube/CubeSelector.h"

#include "cube/CubeEngine.h"
#include "cube/CubeSelectorDim.h"
#include "framework/core/DialogService.h"
#include "framework/text/FormatSettings.h"
#include "foundation/controls/KvDialogButtons.h"
#include "foundation/search/TsSearch.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QIcon StateIcon(int AImage)
{
    static const QColor colours[] = {QColor(0, 0, 160), QColor(200, 0, 0), QColor(0, 140, 0), QColor(230, 150, 0)};
    QPixmap pix(12, 12);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colours[qBound(0, AImage, 3)]);
    p.setPen(Qt::NoPen);
    if (AImage <= 1)
        p.drawRect(1, 1, 10, 10);
    else
        p.drawEllipse(1, 1, 10, 10);
    return QIcon(pix);
}

const QList<TCubeCaseFilterType>& FilterTypes()
{
    static const QList<TCubeCaseFilterType> types{ftInterval, ftGreate,  ftGreateOrEqual, ftLess,
                                                   ftLessOrEqual, ftEqual, ftNotEqual};
    return types;
}

} // namespace

TfrmCubeSelector::TfrmCubeSelector(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmCubeSelector"));
    CubeSetHelpTopic(this, hcCubeSelector);
    setWindowTitle(QStringLiteral("Селектор"));
    resize(578, 354);
    setMinimumSize(565, 340);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    splitter->setHandleWidth(3);
    FUi.ListView = new QTreeWidget(splitter);
    FUi.ListView->setObjectName(QStringLiteral("ListView"));
    FUi.ListView->setColumnCount(3);
    FUi.ListView->setHeaderLabels(
        {QStringLiteral("Измерения/факты"), QStringLiteral("Выделено"), QStringLiteral("Всего")});
    FUi.ListView->setRootIsDecorated(false);
    FUi.ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FUi.ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The counts take the room of their titles; the names have the rest.
    FUi.ListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FUi.ListView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    FUi.ListView->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    FUi.ListView->header()->setStretchLastSection(false);

    FUi.pnlCases = new QWidget(splitter);
    FUi.pnlCases->setObjectName(QStringLiteral("pnlCases"));
    FUi.pnlCases->setMinimumWidth(210);
    auto* casesLayout = new QVBoxLayout(FUi.pnlCases);
    casesLayout->setContentsMargins(0, 0, 0, 0);
    FUi.ToolBar = new QToolBar(FUi.pnlCases);
    FUi.ToolBar->setObjectName(QStringLiteral("ToolBar"));
    FUi.ToolBar->hide();
    casesLayout->addWidget(FUi.ToolBar);

    auto* facts = new QWidget(FUi.pnlCases);
    facts->setObjectName(QStringLiteral("pnlFactFilter"));
    auto* grid = new QGridLayout(facts);
    FUi.lblDimension = new QLabel(QStringLiteral("Измерение"), facts);
    FUi.lblCase = new QLabel(QStringLiteral("Факт"), facts);
    FUi.lblAggregationType = new QLabel(QStringLiteral("Агрегация"), facts);
    FUi.lblFilterType = new QLabel(QStringLiteral("Условие"), facts);
    FUi.lblMin = new QLabel(QStringLiteral("Минимум"), facts);
    FUi.lblMin->setObjectName(QStringLiteral("lblMin"));
    FUi.lblMax = new QLabel(QStringLiteral("Максимум"), facts);
    FUi.lblMax->setObjectName(QStringLiteral("lblMax"));
    FUi.cbxDimension = new QComboBox(facts);
    FUi.cbxDimension->setObjectName(QStringLiteral("cbxDimension"));
    FUi.cbxCase = new QComboBox(facts);
    FUi.cbxCase->setObjectName(QStringLiteral("cbxCase"));
    FUi.cbxFilterType = new QComboBox(facts);
    FUi.cbxFilterType->setObjectName(QStringLiteral("cbxFilterType"));
    FUi.cbxFilterType->addItems({QStringLiteral("Интервал"), QStringLiteral("Больше"),
                                 QStringLiteral("Больше или равно"), QStringLiteral("Меньше"),
                                 QStringLiteral("Меньше или равно"), QStringLiteral("Равно"),
                                 QStringLiteral("Не равно")});
    FUi.edtMin = new QLineEdit(QStringLiteral("0"), facts);
    FUi.edtMin->setObjectName(QStringLiteral("edtMin"));
    FUi.edtMax = new QLineEdit(QStringLiteral("0"), facts);
    FUi.edtMax->setObjectName(QStringLiteral("edtMax"));
    FUi.rgpAggeregation =
        new TKvRadioGroup(QStringLiteral("rgpAggeregation"),
                          {QStringLiteral("Сумма"), QStringLiteral("Минимум"), QStringLiteral("Максимум"),
                           QStringLiteral("Среднее"), QStringLiteral("Количество")},
                          facts);
    int row = 0;
    for (auto [label, editor] :
         std::initializer_list<std::pair<QLabel*, QWidget*>>{{FUi.lblDimension, FUi.cbxDimension},
                                                             {FUi.lblCase, FUi.cbxCase},
                                                             {FUi.lblAggregationType, FUi.rgpAggeregation},
                                                             {FUi.lblFilterType, FUi.cbxFilterType},
                                                             {FUi.lblMin, FUi.edtMin},
                                                             {FUi.lblMax, FUi.edtMax}}) {
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(editor, row, 1);
        ++row;
    }
    grid->setRowStretch(row, 1);
    casesLayout->addWidget(facts, 1);
    splitter->addWidget(FUi.ListView);
    splitter->addWidget(FUi.pnlCases);
    splitter->setStretchFactor(0, 1);
    FUi.pnlCases->resize(283, FUi.pnlCases->height());
    outer->addWidget(splitter, 1);

    auto* pnlBottom = new TKvDialogButtons(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    outer->addWidget(pnlBottom);

    // The tool bar shows each command by its picture (the caption is the hint): captions side by
    // side would not fit the panel, and the last commands would hide behind the bar's extension.
    auto makeAction = [this](const QString& name, const QString& text, const QList<QKeySequence>& keys,
                             const QString& picture, void (TfrmCubeSelector::*slot)()) {
        auto* a = new QAction(QIcon::fromTheme(picture), text, this);
        a->setObjectName(name);
        a->setToolTip(text);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    FUi.actSelectAll = makeAction(QStringLiteral("actSelectAll"), QStringLiteral("Выбрать все"),
                                  {QKeySequence(QStringLiteral("Ctrl+A")), QKeySequence(QStringLiteral("+"))},
                                  QStringLiteral("edit-select-all"), &TfrmCubeSelector::SelectAll);
    FUi.actUnselectAll = makeAction(QStringLiteral("actUnselectAll"), QStringLiteral("Отменить все"),
                                    {QKeySequence(QStringLiteral("Ctrl+Shift+A")), QKeySequence(QStringLiteral("-"))},
                                    QStringLiteral("edit-select-none"), &TfrmCubeSelector::UnselectAll);
    FUi.actInvertSelect = makeAction(QStringLiteral("actInvertSelect"), QStringLiteral("Инверсия отметок"),
                                     {QKeySequence(QStringLiteral("Ctrl+B")), QKeySequence(QStringLiteral("*"))},
                                     QStringLiteral("edit-select-invert"), &TfrmCubeSelector::InvertSelect);
    FUi.actAdvancedMode = makeAction(QStringLiteral("actAdvancedMode"), QStringLiteral("Выбор по условию"),
                                     {QKeySequence(QStringLiteral("F3"))}, QStringLiteral("edit-find"),
                                     &TfrmCubeSelector::AdvancedMode);
    FUi.PopupMenu = new QMenu(this);
    for (QAction* a : {FUi.actSelectAll, FUi.actUnselectAll, FUi.actInvertSelect}) {
        FUi.ToolBar->addAction(a);
        FUi.PopupMenu->addAction(a);
    }
    FUi.ToolBar->addSeparator();
    FUi.PopupMenu->addSeparator();
    FUi.ToolBar->addAction(FUi.actAdvancedMode);
    FUi.PopupMenu->addAction(FUi.actAdvancedMode);

    connect(FUi.ListView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { SelectRow(item ? FUi.ListView->indexOfTopLevelItem(item) : 0); });
    connect(FUi.ListView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ToggleRow(FUi.ListView->indexOfTopLevelItem(item)); });
    connect(FUi.cbxFilterType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { FilterTypeChanged(); });
    connect(FUi.cbxDimension, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { DimensionChanged(); });
}

void TfrmCubeSelector::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous() && !FShown) {
        FShown = true;
        FormShow();
    }
}

void TfrmCubeSelector::SetStateImage(int ARow, int AImage)
{
    QTreeWidgetItem* item = FUi.ListView->topLevelItem(ARow);
    item->setData(0, kStateRole, AImage);
    item->setIcon(0, StateIcon(AImage));
}

void TfrmCubeSelector::FormShow()
{
    FUi.ListView->clear();
    for (QListWidget* l : FCheckLists)
        delete l;
    FCheckLists.clear();
    FDimensionNames.clear();
    FCaseNames.clear();
    FUi.cbxDimension->clear();
    FUi.cbxCase->clear();
    new QTreeWidgetItem(FUi.ListView, {CubeTexts().ScolCubeSelectorCasesCaption});
    SetStateImage(0, siFacts);
    TCubeCacheBase* cache = FCubeEngine && FCubeEngine->CubeSource() ? FCubeEngine->CubeSource()->Cache() : nullptr;
    QStringList dimensionLabels;
    if (cache) {
        for (int d = 0; d < cache->DimensionCount(); ++d) {
            TCubeCacheStrCol* col = cache->DimensionCol(d);
            FDimensionNames << col->FieldName();
            dimensionLabels << col->Caption();
            auto* list = new QListWidget(FUi.pnlCases);
            list->setObjectName(QStringLiteral("clb_%1").arg(col->FieldName()));
            list->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(list, &QWidget::customContextMenuRequested, this,
                    [this, list](const QPoint& pos) { FUi.PopupMenu->popup(list->mapToGlobal(pos)); });
            list->hide();
            static_cast<QVBoxLayout*>(FUi.pnlCases->layout())->addWidget(list, 1);
            const int fi = FCubeEngine->DimensionFilters().ItemIndex(col->FieldName());
            const TCubeDimensionFilter* filter = fi >= 0 ? FCubeEngine->DimensionFilters().Items(fi) : nullptr;
            for (const QString& v : col->UniqueValues()) {
                auto* item = new QListWidgetItem(v, list);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(!filter || filter->Accepts(v) ? Qt::Checked : Qt::Unchecked);
            }
            FCheckLists.push_back(list);
            new QTreeWidgetItem(FUi.ListView, {col->Caption()});
            const int row = d + 1;
            connect(list, &QListWidget::itemChanged, this, [this, row] { Recount(row); });
            Recount(row);
        }
        for (int c = 0; c < cache->CaseCount(); ++c) {
            FCaseNames << cache->CaseCol(c)->FieldName();
            FUi.cbxCase->addItem(cache->CaseCol(c)->Caption());
        }
    }
    FUi.cbxDimension->addItem(CubeTexts().SinfCubeSelectorDimensionNone);
    FUi.cbxDimension->addItems(dimensionLabels);
    if (FCubeEngine) {
        const TCubeCaseFilter& cf = FCubeEngine->CaseFilter();
        const int dim = FDimensionNames.indexOf(cf.DimensionName());
        FUi.cbxDimension->setCurrentIndex(cf.DimensionName().isEmpty() || dim < 0 ? 0 : dim + 1);
        const int fact = FCaseNames.indexOf(cf.CaseName());
        FUi.cbxCase->setCurrentIndex(!cf.DimensionName().isEmpty() && fact >= 0 ? fact
                                                                                : (FUi.cbxCase->count() ? 0 : -1));
        FUi.rgpAggeregation->SetItemIndex(int(cf.AggregationType()));
        const int type = FilterTypes().indexOf(cf.FilterType());
        if (type >= 0)
            FUi.cbxFilterType->setCurrentIndex(type);
        FUi.edtMin->setText(FloatToStr(cf.Min()));
        FUi.edtMax->setText(FloatToStr(cf.Max()));
    }
    FilterTypeChanged();
    DimensionChanged();
    FUi.ListView->setCurrentItem(FUi.ListView->topLevelItem(0));
    SelectRow(0);
}

QListWidget* TfrmCubeSelector::CheckList(int ARow) const
{
    return ARow >= 1 && ARow <= int(FCheckLists.size()) ? FCheckLists[size_t(ARow - 1)] : nullptr;
}

QListWidget* TfrmCubeSelector::CurrentCheckList() const { return CheckList(FSelectedDim); }

void TfrmCubeSelector::SelectRow(int ARow)
{
    QWidget* facts = FUi.pnlCases->findChild<QWidget*>(QStringLiteral("pnlFactFilter"));
    QListWidget* list = CheckList(ARow);
    FSelectedDim = list ? ARow : 0;
    for (QListWidget* l : FCheckLists)
        l->setVisible(l == list);
    FUi.ToolBar->setVisible(list != nullptr);
    if (facts)
        facts->setVisible(list == nullptr);
}

void TfrmCubeSelector::Recount(int ARow)
{
    QListWidget* list = CheckList(ARow);
    QTreeWidgetItem* item = FUi.ListView->topLevelItem(ARow);
    if (!list || !item)
        return;
    int ticked = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ++ticked;
    SetStateImage(ARow, ticked == list->count() ? siAllTicked : siSomeUnticked);
    item->setText(1, QString::number(ticked));
    item->setText(2, QString::number(list->count()));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

namespace {
void SetAll(QListWidget* list, const std::function<Qt::CheckState(Qt::CheckState)>& f)
{
    const QSignalBlocker block(list);
    list->setUpdatesEnabled(false);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(f(list->item(i)->checkState()));
    list->setUpdatesEnabled(true);
}
} // namespace

void TfrmCubeSelector::SelectAll()
{
    if (QListWidget* list = CurrentCheckList()) {
        SetAll(list, [](Qt::CheckState) { return Qt::Checked; });
        Recount(FSelectedDim);
    }
}

void TfrmCubeSelector::UnselectAll()
{
    if (QListWidget* list = CurrentCheckList()) {
        SetAll(list, [](Qt::CheckState) { return Qt::Unchecked; });
        Recount(FSelectedDim);
    }
}

void TfrmCubeSelector::InvertSelect()
{
    if (QListWidget* list = CurrentCheckList()) {
        SetAll(list, [](Qt::CheckState s) { return s == Qt::Checked ? Qt::Unchecked : Qt::Checked; });
        Recount(FSelectedDim);
    }
}

void TfrmCubeSelector::ToggleRow(int ARow)
{
    QListWidget* list = CheckList(ARow);
    if (!list)
        return;
    bool all = true;
    for (int i = 0; i < list->count(); ++i)
        all = all && list->item(i)->checkState() == Qt::Checked;
    SetAll(list, [all](Qt::CheckState) { return all ? Qt::Unchecked : Qt::Checked; });
    Recount(ARow);
}

void TfrmCubeSelector::AdvancedMode()
{
    QListWidget* list = CurrentCheckList();
    if (!list)
        return;
    TfrmCubeSelectorDim dlg(this);
    dlg.SetCheckListBox(list);
    dlg.SetDimensionLabel(FUi.ListView->topLevelItem(FSelectedDim)->text(0));
    dlg.SetRegistry(FRegistry);
    {
        const QSignalBlocker block(list);
        Dialogs().ExecModal(&dlg);
    }
    Recount(FSelectedDim);
}

void TfrmCubeSelector::FilterTypeChanged()
{
    const bool interval = FUi.cbxFilterType->currentIndex() == 0;
    FUi.lblMin->setText(interval ? CubeTexts().SlblCubeSelectorIntervalMinCaption
                                 : CubeTexts().SlblCubeSelectorMinCaption);
    if (interval)
        FUi.lblMax->setText(CubeTexts().SlblCubeSelectorIntervalMaxCaption);
    FUi.lblMax->setVisible(interval);
    FUi.edtMax->setVisible(interval);
}

void TfrmCubeSelector::DimensionChanged()
{
    const bool on = FUi.cbxDimension->currentIndex() > 0;
    if (FUi.ListView->topLevelItemCount() > 0)
        SetStateImage(0, on ? siFactsFiltered : siFacts);
    for (QWidget* w : std::initializer_list<QWidget*>{FUi.lblCase, FUi.cbxCase, FUi.lblAggregationType,
                                                      FUi.rgpAggeregation, FUi.lblFilterType, FUi.cbxFilterType,
                                                      FUi.lblMin, FUi.edtMin, FUi.lblMax, FUi.edtMax})
        w->setEnabled(on);
}

void TfrmCubeSelector::done(int r)
{
    if (r != QDialog::Accepted || !FCubeEngine) {
        QDialog::done(r);
        return;
    }
    // The numbers first, so that a typing error leaves the engine as it was.
    double min = 0;
    double max = 0;
    for (auto [edit, value] :
         std::initializer_list<std::pair<QLineEdit*, double*>>{{FUi.edtMin, &min}, {FUi.edtMax, &max}}) {
        if (!TryStrToFloat(edit->text().trimmed(), *value)) {
            Dialogs().ShowError(windowTitle(), QStringLiteral("'%1' - недопустимое число").arg(edit->text()), {});
            edit->setFocus();
            return;
        }
    }
    TCubeEngine* engine = FCubeEngine;
    engine->DropLimits();
    for (size_t d = 0; d < FCheckLists.size(); ++d) {
        QListWidget* list = FCheckLists[d];
        QStringList ticked;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                ticked << list->item(i)->text();
        if (ticked.size() < list->count())
            engine->SetLimitByDimension(FDimensionNames.at(int(d)), ticked);
    }
    TCubeCaseFilter& cf = engine->CaseFilter();
    const int dim = FUi.cbxDimension->currentIndex();
    cf.SetDimensionName(dim > 0 ? FDimensionNames.value(dim - 1) : QString());
    cf.SetCaseName(FCaseNames.value(FUi.cbxCase->currentIndex()));
    cf.SetAggregationType(TAggregationType(qMax(0, FUi.rgpAggeregation->ItemIndex())));
    cf.SetFilterType(FilterTypes().value(FUi.cbxFilterType->currentIndex(), ftInterval));
    cf.SetMin(min);
    cf.SetMax(max);
    engine->SetFiltered(true);
    engine->Build();
    QDialog::done(r);
}

bool TCubeSelectorDialog::Execute()
{
    TfrmCubeSelector form;
    form.SetCubeEngine(FCubeEngine);
    form.SetRegistry(FRegistry);
    if (!FCubeEngine)
        return false;
    return Dialogs().ExecModal(&form) == mrOk;
}
