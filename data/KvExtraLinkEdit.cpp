#include "data/KvExtraLinkEdit.h"
#include "foundation/controls/KvCp1251Field.h"
#include "framework/ui/PlainText.h"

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
        a->setToolTip(KvPlainToolTip(AHint));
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

bool KvAcceptLinkGridTexts(TKvCoolDBGrid* AGrid)
{
    static const char* const captions[] = {"Подпись", "Тип", "Поле извлечния", "Поле вставки", "Знак", "Значение",
                                           "Переключатели"};
    TClientDataSet* ds = AGrid->DataSet();
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    const TBookmark mark = ds->Bookmark();
    for (ds->First(); !ds->Eof(); ds->Next())
        for (int k = 0; k < 7; ++k) {
            const QString text = ds->FieldByName(QLatin1String(kCols[k]))->AsString();
            if (!KvCp1251FieldError(QString(), text).isEmpty())
                return KvAcceptCp1251Field(QString::fromUtf8(captions[k]), text, AGrid);
        }
    if (!mark.isEmpty() && ds->BookmarkValid(mark))
        ds->GotoBookmark(mark);
    return true;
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
    FUi.PageControl = new QTabWidget(this);
    FUi.PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(FUi.PageControl, 1);

    // The configured parameters.
    auto* pageParams = new QWidget(FUi.PageControl);
    auto* lp = new QVBoxLayout(pageParams);
    FUi.tbParams = new QToolBar(pageParams);
    FUi.grdParams = new TKvCoolDBGrid(pageParams);
    FUi.grdParams->setObjectName(QStringLiteral("grdParams"));
    FUi.grdParams->setContextMenuPolicy(Qt::ActionsContextMenu);
    lp->addWidget(FUi.tbParams);
    lp->addWidget(FUi.grdParams, 1);
    FUi.PageControl->addTab(pageParams, QStringLiteral("Настройка"));
    FUi.actAdd = NewAction(this, "actAdd", QStringLiteral("Добавить параметр"), QKeySequence(Qt::Key_F3));
    FUi.actDelete = NewAction(this, "actDelete", QStringLiteral("Удалить параметр"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    FUi.actClear = NewAction(this, "actClear", QStringLiteral("Очистить параметры"), QKeySequence(Qt::CTRL | Qt::Key_D));
    FUi.actGetValues = NewAction(this, "actGetValues", QStringLiteral("Проставить значения"), QKeySequence(Qt::CTRL | Qt::Key_U));
    FUi.actUp = NewAction(this, "actUp", QStringLiteral("Поднять вверх"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    FUi.actDown = NewAction(this, "actDown", QStringLiteral("Опустить вниз"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    // The tool bars show the commands' pictures (all of them fit), the grid's menu their captions.
    const std::pair<QAction*, const char*> pictures[] = {
        {FUi.actAdd, "list-add"},          {FUi.actDelete, "edit-delete"}, {FUi.actClear, "edit-clear-all"},
        {FUi.actGetValues, "view-refresh"}, {FUi.actUp, "go-up"},          {FUi.actDown, "go-down"}};
    for (const auto& [a, picture] : pictures) {
        a->setIcon(QIcon::fromTheme(QString::fromLatin1(picture)));
        FUi.tbParams->addAction(a);
        FUi.grdParams->addAction(a);
    }
    FUi.tbParams->setToolButtonStyle(Qt::ToolButtonIconOnly);
    KvConnect(FUi.actAdd, &QAction::triggered, this, [this](auto&&...) { FUi.grdParams->AddLine(); });
    KvConnect(FUi.actDelete, &QAction::triggered, this, [this](auto&&...) { FUi.grdParams->DeleteLine(); });
    KvConnect(FUi.actClear, &QAction::triggered, this, [this](auto&&...) { FUi.grdParams->DeleteAll(); });
    KvConnect(FUi.actGetValues, &QAction::triggered, this, [this](auto&&...) { GetValues(); });
    KvConnect(FUi.actUp, &QAction::triggered, this, [this](auto&&...) { FUi.grdParams->MoveLineUp(); });
    KvConnect(FUi.actDown, &QAction::triggered, this, [this](auto&&...) { FUi.grdParams->MoveLineDown(); });

    // The received parameters.
    auto* pageOut = new QWidget(FUi.PageControl);
    auto* lo = new QVBoxLayout(pageOut);
    FUi.tbOut = new QToolBar(pageOut);
    FUi.grdOut = new TKvCoolDBGrid(pageOut);
    FUi.grdOut->setObjectName(QStringLiteral("grdOut"));
    FUi.grdOut->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FUi.grdOut->setStyleSheet(QStringLiteral("QTableView { background: palette(button); }"));
    lo->addWidget(FUi.tbOut);
    lo->addWidget(FUi.grdOut, 1);
    FUi.PageControl->addTab(pageOut, QStringLiteral("Внешние параметры"));
    FUi.actPrepare = NewAction(this, "actPrepare", QStringLiteral("Подготовть"), QKeySequence());
    FUi.actShowFilter = NewAction(this, "actShowFilter", QStringLiteral("Показать фильтр"), QKeySequence());
    FUi.tbOut->addAction(FUi.actPrepare);
    FUi.tbOut->addAction(FUi.actShowFilter);
    KvConnect(FUi.actPrepare, &QAction::triggered, this, [this](auto&&...) {
        if (FLink)
            FLink->ActivateParameters();
    });
    KvConnect(FUi.actShowFilter, &QAction::triggered, this, [this](auto&&...) { ShowFilter(); });

    // The caption.
    auto* pageCaption = new QWidget(FUi.PageControl);
    auto* lc = new QVBoxLayout(pageCaption);
    lc->addWidget(new QLabel(QStringLiteral("Подпись к окну (подстанова значений по имени). "), pageCaption));
    auto* row = new QHBoxLayout;
    FUi.edtCaption = new QLineEdit(pageCaption);
    FUi.edtCaption->setObjectName(QStringLiteral("edtCaption"));
    FUi.btnInsertParam = new QPushButton(QStringLiteral("Вставить параметр"), pageCaption);
    FUi.btnInsertParam->setObjectName(QStringLiteral("btnInsertParam"));
    row->addWidget(FUi.edtCaption, 1);
    row->addWidget(FUi.btnInsertParam);
    lc->addLayout(row);
    lc->addWidget(new QLabel(QStringLiteral("Результат"), pageCaption));
    auto* row2 = new QHBoxLayout;
    FUi.edtResult = new QLineEdit(pageCaption);
    FUi.edtResult->setObjectName(QStringLiteral("edtResult"));
    FUi.edtResult->setReadOnly(true);
    FUi.btnShowVariable = new QPushButton(QStringLiteral("Показать переменную"), pageCaption);
    FUi.btnShowVariable->setObjectName(QStringLiteral("btnShowVariable"));
    row2->addWidget(FUi.edtResult, 1);
    row2->addWidget(FUi.btnShowVariable);
    lc->addLayout(row2);
    lc->addStretch(1);
    FUi.PageControl->addTab(pageCaption, QStringLiteral("Подпись"));
    KvConnect(FUi.btnInsertParam, &QPushButton::clicked, this, [this](auto&&...) { InsertParameter(); });
    KvConnect(FUi.btnShowVariable, &QPushButton::clicked, this, [this](auto&&...) { ShowVariable(); });

    FUi.pnlButtons = new TKvComPanel(this);
    FUi.pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    FUi.pnlButtons->SetShowBtnAll(false);
    // OK takes only texts the configuration file can hold.
    FUi.pnlButtons->OnOkClick = [this](QObject*) {
        if (!KvAcceptLinkGridTexts(FUi.grdParams) ||
            !KvAcceptCp1251Field(QStringLiteral("Подпись к окну"), FUi.edtCaption->text(), FUi.edtCaption))
            return;
        if (Save) {
            if (!KvGuard([this] { Save(); }, this))
                return;
            FSaved = true;
        }
        done(mrOk);
    };
    layout->addWidget(FUi.pnlButtons);
    FUi.PageControl->setCurrentIndex(0);
}

void TfrmExtraLinkEdit::Prepare(TKvExtraLink* ALink)
{
    FLink = ALink;
    QStringList from;
    for (int i = 0; i < ALink->VariablesList().Count(); ++i)
        from << ALink->VariablesList().Strings(i);
    KvPrepareLinkGrid(FUi.grdParams, 40, from, KvExtraLinkSwitchLines());
    // The choosers of FROM and SWITCH list each line whole: the word, "=" and its description.
    FUi.grdParams->SetChoiceWholeLines(true);
    KvPrepareLinkGrid(FUi.grdOut, 40, QStringList(), QStringList());
    FUi.edtCaption->setText(ALink->CaptionTemplate);
    FillGrids();
    // The switches' column is wide: the form opens wide enough for every column, as far as the
    // screen allows.
    KvWidenToShowColumns(this, FUi.grdParams);
}

void TfrmExtraLinkEdit::FillGrids()
{
    KvFillLinkGrid(FUi.grdOut, KvLinkItems(FLink->OutParameters()));
    KvFillLinkGrid(FUi.grdParams, KvLinkItems(FLink->ExtraParameters()));
}

void TfrmExtraLinkEdit::Apply(TKvExtraLink* ALink)
{
    TKvExtraParameters& list = ALink->ExtraParameters();
    list.ParamsClear();
    for (const TKvLinkParameterItems& p : KvReadLinkGrid(FUi.grdParams))
        list.AddMetaParameter(p.Name, KvParamTypeFromWord(p.TypeWord), p.FieldFrom, p.FieldTo, p.Value, p.Switch,
                              KvParamSignFromWord(p.SignWord));
    ALink->CaptionTemplate = FUi.edtCaption->text();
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
    for (TKvCoolDBGrid* grid : {FUi.grdParams, FUi.grdOut})
        for (const TKvLinkParameterItems& p : KvReadLinkGrid(grid)) {
            lines << p.Name + QLatin1Char('=') + p.Value;
            names << p.Name.trimmed();
        }
    TKvStringsDialog dlg(this);
    int index = -1;
    if (!dlg.ChooseString(index, lines, QStringLiteral("Выберите параметр")) || index < 0 || index >= names.size())
        return;
    FUi.edtCaption->insert(QLatin1Char('[') + names.at(index) + QLatin1Char(']'));
}

void TfrmExtraLinkEdit::ShowVariable()
{
    if (!FLink || !YesNo(QStringLiteral("Осторожно, данные придется сохранить. Проджолжить?")))
        return;
    Apply(FLink);
    FUi.edtResult->setText(FLink->GetCaptionString());
}

void TfrmExtraLinkEdit::ShowFilter()
{
    TDataSet* ds = FLink && FLink->MetaSource() ? FLink->MetaSource()->DataSet() : nullptr;
    Dialogs().ShowMessage(QStringLiteral("Фильтр: ") + (ds ? ds->Filter() : QString()));
}

// ---- The link's editor call ----

bool TKvExtraLink::EditComponent(const std::function<void()>& ASave)
{
    // The form works on a copy: Cancel, and the values the form fills in on the way, leave the
    // link as it was.
    TKvExtraLink copy;
    CopyInformationTo(&copy);
    TfrmExtraLinkEdit form;
    form.Prepare(&copy);
    auto take = [this, &form, &copy] {
        form.Apply(&copy);
        FExtraParameters.Assign(copy.ExtraParameters());
        CaptionTemplate = copy.CaptionTemplate;
    };
    if (ASave)
        form.Save = [this, &take, &ASave] {
            TKvExtraLink before;
            CopyInformationTo(&before);
            take();
            try {
                ASave();
            } catch (...) {
                FExtraParameters.Assign(before.ExtraParameters()); // the link keeps what its file holds
                CaptionTemplate = before.CaptionTemplate;
                throw;
            }
        };
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    if (!form.Saved()) {
        take(); // also a dialog service that answered for the form
        if (ASave)
            ASave();
    }
    return true;
}
