#include "data/KvExtraLinkEdit.h"

#include "data/KvMetaSource.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/search/KvStringsDialog.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/text/StringList.h"
#include "framework/ui/TableFit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const char* const kCols[] = {"NAME", "TYPE", "FROM", "TO", "SIGN", "VALUE", "SWITCH"};

QAction* NewAction(QWidget* AOwner, const char* AName, const QString& ACaption, const QKeySequence& AShortcut,
                   const QString& AHint = QString())
{
    auto* a = new QAction(ACaption, AOwner);
    a->setObjectName(QLatin1String(AName));
    a->setShortcut(AShortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (!AHint.isEmpty())
        a->setToolTip(AHint);
    return a;
}

QString SignCell(const QString& ASignWord)
{
    const TSign sign = KvParamSignFromWord(ASignWord);
    return sign > snLessEqual ? QString() : ASignWord;
}

} // namespace

void KvPrepareLinkGrid(TKvCoolDBGrid* AGrid, int ASwitchWidth, const QStringList& AFromLines,
                       const QStringList& ASwitchLines)
{
    AGrid->ClearCols();
    AGrid->AddCol(QStringLiteral("NAME"), QStringLiteral("Подпись"), 15, QString(), ctNone);
    AGrid->AddCol(QStringLiteral("TYPE"), QStringLiteral("Тип"), 10, PARAM_TYPE_NAMES.join(QLatin1Char(';')), ctSmall);
    AGrid->AddCol(QStringLiteral("FROM"), QStringLiteral("Поле извлечния"), 14, AFromLines.join(QLatin1Char(';')),
                  AFromLines.isEmpty() ? ctNone : ctComplex);
    AGrid->AddCol(QStringLiteral("TO"), QStringLiteral("Поле вставки"), 14, QString(), ctNone);
    AGrid->AddCol(QStringLiteral("SIGN"), QStringLiteral("Знак"), 5, PARAM_SIGN_NAMES.mid(0, 6).join(QLatin1Char(';')),
                  ctSmall);
    AGrid->AddCol(QStringLiteral("VALUE"), QStringLiteral("Значение"), 10, QString(), ctNone);
    AGrid->AddCol(QStringLiteral("SWITCH"), QStringLiteral("Переключатели"), ASwitchWidth,
                  ASwitchLines.join(QLatin1Char(';')), ctComplex);
    AGrid->Prepare();
}

void KvFillLinkGrid(TKvCoolDBGrid* AGrid, const QList<TKvLinkParameterItems>& AItems)
{
    TClientDataSet* ds = AGrid->DataSet();
    ds->DisableControls();
    AGrid->DeleteAll();
    for (const TKvLinkParameterItems& p : AItems) {
        const QString values[] = {p.Name, p.TypeWord, p.FieldFrom, p.FieldTo, SignCell(p.SignWord), p.Value, p.Switch};
        ds->Append();
        for (int k = 0; k < 7; ++k)
            ds->FieldByName(QLatin1String(kCols[k]))->SetAsString(values[k]);
        ds->Post();
    }
    ds->First();
    ds->EnableControls();
}

QList<TKvLinkParameterItems> KvReadLinkGrid(TKvCoolDBGrid* AGrid)
{
    TClientDataSet* ds = AGrid->DataSet();
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    QList<TKvLinkParameterItems> items;
    ds->DisableControls();
    const TBookmark mark = ds->Bookmark();
    ds->First();
    while (!ds->Eof()) {
        TKvLinkParameterItems p;
        QString* values[] = {&p.Name, &p.TypeWord, &p.FieldFrom, &p.FieldTo, &p.SignWord, &p.Value, &p.Switch};
        for (int k = 0; k < 7; ++k)
            *values[k] = ds->FieldByName(QLatin1String(kCols[k]))->AsString();
        items.append(p);
        ds->Next();
    }
    if (!mark.isEmpty() && ds->BookmarkValid(mark))
        ds->GotoBookmark(mark);
    ds->EnableControls();
    return items;
}

QList<TKvLinkParameterItems> KvLinkItems(const TKvExtraParameters& AParameters)
{
    QList<TKvLinkParameterItems> items;
    for (int i = 0; i < AParameters.Count(); ++i) {
        const TKvExtraParameter* p = AParameters.Items(i);
        items.append({p->ParamName, KvParamTypeWord(p->ParamType), p->ParamFieldFrom, p->ParamFieldTo,
                      KvParamSignWord(p->ParamSign), p->ParamValue, p->ParamSwitch});
    }
    return items;
}

// ---- The form ----

TfrmExtraLinkEdit::TfrmExtraLinkEdit(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmExtraLinkEdit"));
    setWindowTitle(QStringLiteral("Параметры фильтрации"));
    resize(736, 387);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    // The configured parameters.
    auto* pageParams = new QWidget(PageControl);
    auto* lp = new QVBoxLayout(pageParams);
    tbParams = new QToolBar(pageParams);
    grdParams = new TKvCoolDBGrid(pageParams);
    grdParams->setObjectName(QStringLiteral("grdParams"));
    grdParams->setContextMenuPolicy(Qt::ActionsContextMenu);
    lp->addWidget(tbParams);
    lp->addWidget(grdParams, 1);
    PageControl->addTab(pageParams, QStringLiteral("Настройка"));
    actAdd = NewAction(this, "actAdd", QStringLiteral("Добавить параметр"), QKeySequence(Qt::Key_F3));
    actDelete = NewAction(this, "actDelete", QStringLiteral("Удалить параметр"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actClear = NewAction(this, "actClear", QStringLiteral("Очистить параметры"), QKeySequence(Qt::CTRL | Qt::Key_D));
    actGetValues = NewAction(this, "actGetValues", QStringLiteral("Проставить значения"), QKeySequence(Qt::CTRL | Qt::Key_U));
    actUp = NewAction(this, "actUp", QStringLiteral("Поднять вверх"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    actDown = NewAction(this, "actDown", QStringLiteral("Опустить вниз"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    // The tool bars show the commands' pictures (all of them fit), the grid's menu their captions.
    const std::pair<QAction*, const char*> pictures[] = {
        {actAdd, "list-add"},          {actDelete, "edit-delete"}, {actClear, "edit-clear-all"},
        {actGetValues, "view-refresh"}, {actUp, "go-up"},          {actDown, "go-down"}};
    for (const auto& [a, picture] : pictures) {
        a->setIcon(QIcon::fromTheme(QString::fromLatin1(picture)));
        tbParams->addAction(a);
        grdParams->addAction(a);
    }
    tbParams->setToolButtonStyle(Qt::ToolButtonIconOnly);
    KvConnect(actAdd, &QAction::triggered, this, [this](auto&&...) { grdParams->AddLine(); });
    KvConnect(actDelete, &QAction::triggered, this, [this](auto&&...) { grdParams->DeleteLine(); });
    KvConnect(actClear, &QAction::triggered, this, [this](auto&&...) { grdParams->DeleteAll(); });
    KvConnect(actGetValues, &QAction::triggered, this, [this](auto&&...) { GetValues(); });
    KvConnect(actUp, &QAction::triggered, this, [this](auto&&...) { grdParams->MoveLineUp(); });
    KvConnect(actDown, &QAction::triggered, this, [this](auto&&...) { grdParams->MoveLineDown(); });

    // The received parameters.
    auto* pageOut = new QWidget(PageControl);
    auto* lo = new QVBoxLayout(pageOut);
    tbOut = new QToolBar(pageOut);
    grdOut = new TKvCoolDBGrid(pageOut);
    grdOut->setObjectName(QStringLiteral("grdOut"));
    grdOut->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdOut->setStyleSheet(QStringLiteral("QTableView { background: palette(button); }"));
    lo->addWidget(tbOut);
    lo->addWidget(grdOut, 1);
    PageControl->addTab(pageOut, QStringLiteral("Внешние параметры"));
    actPrepare = NewAction(this, "actPrepare", QStringLiteral("Подготовть"), QKeySequence());
    actShowFilter = NewAction(this, "actShowFilter", QStringLiteral("Показать фильтр"), QKeySequence());
    tbOut->addAction(actPrepare);
    tbOut->addAction(actShowFilter);
    KvConnect(actPrepare, &QAction::triggered, this, [this](auto&&...) {
        if (FLink)
            FLink->ActivateParameters();
    });
    KvConnect(actShowFilter, &QAction::triggered, this, [this](auto&&...) { ShowFilter(); });

    // The caption.
    auto* pageCaption = new QWidget(PageControl);
    auto* lc = new QVBoxLayout(pageCaption);
    lc->addWidget(new QLabel(QStringLiteral("Подпись к окну (подстанова значений по имени). "), pageCaption));
    auto* row = new QHBoxLayout;
    edtCaption = new QLineEdit(pageCaption);
    edtCaption->setObjectName(QStringLiteral("edtCaption"));
    btnInsertParam = new QPushButton(QStringLiteral("Вставить параметр"), pageCaption);
    btnInsertParam->setObjectName(QStringLiteral("btnInsertParam"));
    row->addWidget(edtCaption, 1);
    row->addWidget(btnInsertParam);
    lc->addLayout(row);
    lc->addWidget(new QLabel(QStringLiteral("Результат"), pageCaption));
    auto* row2 = new QHBoxLayout;
    edtResult = new QLineEdit(pageCaption);
    edtResult->setObjectName(QStringLiteral("edtResult"));
    edtResult->setReadOnly(true);
    btnShowVariable = new QPushButton(QStringLiteral("Показать переменную"), pageCaption);
    btnShowVariable->setObjectName(QStringLiteral("btnShowVariable"));
    row2->addWidget(edtResult, 1);
    row2->addWidget(btnShowVariable);
    lc->addLayout(row2);
    lc->addStretch(1);
    PageControl->addTab(pageCaption, QStringLiteral("Подпись"));
    KvConnect(btnInsertParam, &QPushButton::clicked, this, [this](auto&&...) { InsertParameter(); });
    KvConnect(btnShowVariable, &QPushButton::clicked, this, [this](auto&&...) { ShowVariable(); });

    pnlButtons = new TKvComPanel(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->SetShowBtnAll(false);
    layout->addWidget(pnlButtons);
    PageControl->setCurrentIndex(0);
}

void TfrmExtraLinkEdit::Prepare(TKvExtraLink* ALink)
{
    FLink = ALink;
    QStringList from;
    for (int i = 0; i < ALink->VariablesList().Count(); ++i)
        from << ALink->VariablesList().Strings(i);
    KvPrepareLinkGrid(grdParams, 40, from, KvExtraLinkSwitchLines());
    KvPrepareLinkGrid(grdOut, 40, QStringList(), QStringList());
    edtCaption->setText(ALink->CaptionTemplate);
    FillGrids();
    // The switches' column is wide: the form opens wide enough for every column, as far as the
    // screen allows.
    KvWidenToShowColumns(this, grdParams);
}

void TfrmExtraLinkEdit::FillGrids()
{
    KvFillLinkGrid(grdOut, KvLinkItems(FLink->OutParameters()));
    KvFillLinkGrid(grdParams, KvLinkItems(FLink->ExtraParameters()));
}

void TfrmExtraLinkEdit::Apply(TKvExtraLink* ALink)
{
    TKvExtraParameters& list = ALink->ExtraParameters();
    list.ParamsClear();
    for (const TKvLinkParameterItems& p : KvReadLinkGrid(grdParams))
        list.AddMetaParameter(p.Name, KvParamTypeFromWord(p.TypeWord), p.FieldFrom, p.FieldTo, p.Value, p.Switch,
                              KvParamSignFromWord(p.SignWord));
    ALink->CaptionTemplate = edtCaption->text();
}

void TfrmExtraLinkEdit::GetValues()
{
    if (!FLink || !YesNo(QStringLiteral("Осторожно, данные придется сохранить. Проджолжить?")))
        return;
    Apply(FLink);
    FLink->TalkToUser();
    FLink->ReadOutside();
    FillGrids();
}

void TfrmExtraLinkEdit::InsertParameter()
{
    QStringList lines;
    QStringList names;
    for (TKvCoolDBGrid* grid : {grdParams, grdOut})
        for (const TKvLinkParameterItems& p : KvReadLinkGrid(grid)) {
            lines << p.Name + QLatin1Char('=') + p.Value;
            names << p.Name.trimmed();
        }
    TKvStringsDialog dlg(this);
    int index = -1;
    if (!dlg.ChooseString(index, lines, QStringLiteral("Выберите параметр")) || index < 0 || index >= names.size())
        return;
    edtCaption->insert(QLatin1Char('[') + names.at(index) + QLatin1Char(']'));
}

void TfrmExtraLinkEdit::ShowVariable()
{
    if (!FLink || !YesNo(QStringLiteral("Осторожно, данные придется сохранить. Проджолжить?")))
        return;
    Apply(FLink);
    edtResult->setText(FLink->GetCaptionString());
}

void TfrmExtraLinkEdit::ShowFilter()
{
    TDataSet* ds = FLink && FLink->MetaSource() ? FLink->MetaSource()->DataSet() : nullptr;
    Dialogs().ShowMessage(QStringLiteral("Фильтр: ") + (ds ? ds->Filter() : QString()));
}

// ---- The link's editor call ----

bool TKvExtraLink::EditComponent()
{
    // The form works on a copy: Cancel, and the values the form fills in on the way, leave the
    // link as it was.
    TKvExtraLink copy;
    CopyInformationTo(&copy);
    TfrmExtraLinkEdit form;
    form.Prepare(&copy);
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    form.Apply(&copy);
    FExtraParameters.Assign(copy.ExtraParameters());
    CaptionTemplate = copy.CaptionTemplate;
    return true;
}
