#include "data/KvMetaSourceViews.h"

#include "data/KvMetaSource.h"
#include "data/KvMetaSourceSQL.h"

#include "data/KvSQLEditor.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/ui/DBGridColumns.h"
#include "framework/ui/DBGridLink.h"
#include "framework/ui/DBGridModel.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const QString kCloseButton = QStringLiteral(" Esc    | Закрыть   | CLOSE     | DEFAULT      |");
const QString kChooseButton = QStringLiteral(" Return | Выбрать   | OK        | DEFAULT      |");
const QString kCancelButton = QStringLiteral(" Esc    | Отмена    | CANCEL    |              |");

// A form of the given share of the screen, centred.
void PlaceOnScreen(QWidget* AForm, double AWidth, double AHeight)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size(int(area.width() * AWidth), int(area.height() * AHeight));
    AForm->resize(size);
    AForm->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

// Clears the source's form pointer when the view ends, however it ends.
class TViewGuard {
public:
    TViewGuard(QPointer<QWidget>& ASlot, QDialog* AForm) : FSlot(ASlot) { FSlot = AForm; }
    ~TViewGuard() { FSlot = nullptr; }

private:
    QPointer<QWidget>& FSlot;
};

} // namespace

QDialog* TKvMetaSourceViews::ViewForm() const
{
    return qobject_cast<QDialog*>(FForm.data());
}

void TKvMetaSourceViews::RunOk(QObject*)
{
    if (QDialog* form = ViewForm())
        form->done(mrOk);
}

void TKvMetaSourceViews::RunCancel(QObject*)
{
    if (QDialog* form = ViewForm())
        form->done(mrCancel);
}

void TKvMetaSourceViews::RunClose(QObject*)
{
    if (QDialog* form = ViewForm())
        form->done(mrOk);
}

namespace {

// The grid form of ShowDataSet and ChooseDataSet: a read-only grid over the data set and the
// buttons under it.
std::unique_ptr<QDialog> MakeGridForm(TDataSet* ADataSet, const QString& AName, const QString& ACaption,
                                      const QList<QPair<QString, TNotifyEvent>>& AButtons,
                                      const TNotifyEvent& ADoubleClick)
{
    auto form = std::make_unique<QDialog>();
    form->setObjectName(AName);
    form->setWindowTitle(ACaption);
    PlaceOnScreen(form.get(), 0.9, 0.8);
    auto* layout = new QVBoxLayout(form.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* source = new TDataSource(form.get());
    source->SetDataSet(ADataSet);
    auto* grid = new QTableView(form.get());
    grid->setObjectName(QStringLiteral("grdView"));
    auto* model = new TDBGridModel(grid);
    model->SetReadOnly(true);
    model->SetDataSource(source);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    // Each column as wide as its field in characters, as the data windows' grid makes it (a text
    // as long as its field shows whole), and never narrower than its title.
    for (int c = 0; c < model->columnCount(); ++c) {
        const TField* field = model->FieldAt(c);
        const int chars = std::clamp(field ? field->DisplayWidth() : 10, 1, 80);
        grid->setColumnWidth(c, std::max(GridCharsToPixels(chars, grid->font()), grid->horizontalHeader()->sectionSizeHint(c)));
    }
    new TDBGridLink(grid, model);
    auto* buttons = new TKvContainer(form.get());
    buttons->setObjectName(QStringLiteral("cntButtons"));
    for (const auto& b : AButtons)
        buttons->AddButton(b.first, b.second);
    buttons->PrepareButtons();
    // The buttons' keys work wherever the focus is in the form.
    form->addActions(buttons->Actions());
    for (QAction* a : buttons->Actions())
        a->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(grid, &QAbstractItemView::doubleClicked, form.get(),
                     [ADoubleClick, grid](const QModelIndex&) { ADoubleClick(grid); });
    layout->addWidget(buttons);
    layout->addWidget(grid, 1);
    grid->setFocus();
    return form;
}

} // namespace

bool TKvMetaSourceViews::ShowDataSet(TDataSet* ADataSet)
{
    if (!ADataSet)
        return false;
    const TNotifyEvent close = [this](QObject* Sender) { RunClose(Sender); };
    std::unique_ptr<QDialog> form = MakeGridForm(ADataSet, QStringLiteral("frmKvMetaSourceShow"),
                                                 FSource.Caption().isEmpty() ? ADataSet->objectName()
                                                                             : FSource.Caption(),
                                                 {{kCloseButton, close}}, close);
    TViewGuard guard(FForm, form.get());
    return Dialogs().ExecModal(form.get()) == mrOk;
}

bool TKvMetaSourceViews::ChooseDataSet(TDataSet* ADataSet)
{
    if (!ADataSet)
        return false;
    const TNotifyEvent ok = [this](QObject* Sender) { RunOk(Sender); };
    const TNotifyEvent cancel = [this](QObject* Sender) { RunCancel(Sender); };
    std::unique_ptr<QDialog> form = MakeGridForm(ADataSet, QStringLiteral("frmKvMetaSourceChoose"),
                                                 QStringLiteral("Выбор из справочника"),
                                                 {{kChooseButton, ok}, {kCancelButton, cancel}}, ok);
    TViewGuard guard(FForm, form.get());
    return Dialogs().ExecModal(form.get()) == mrOk;
}

QString TKvMetaSourceViews::SQLTextForShow(TDataSet* ADataSet) const
{
    QString text = FSource.SQLPart().GetQuerySQL(ADataSet);
    if (ADataSet && !ADataSet->Filter().isEmpty())
        text = QStringLiteral(" /* Выставлен фильтр на источнике: ") + ADataSet->Filter() + QStringLiteral("*/ \n")
               + text;
    return text;
}

bool TKvMetaSourceViews::ShowSQLText(TDataSet* ADataSet)
{
    const QString text = SQLTextForShow(ADataSet);
    auto form = std::make_unique<QDialog>();
    form->setObjectName(QStringLiteral("frmKvMetaSourceSQL"));
    form->setWindowTitle(QStringLiteral("SQL"));
    PlaceOnScreen(form.get(), 0.9, 0.8);
    auto* layout = new QVBoxLayout(form.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* editor = new TKvSQLEditor(form.get());
    editor->setObjectName(QStringLiteral("memSQL"));
    editor->Highlighter()->SetDialect(FSource.DataTechnology() == dtIBX ? sdFirebird : sdStandard);
    editor->setPlainText(text);
    editor->setReadOnly(true);
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    editor->setPalette(pal);
    layout->addWidget(editor, 1);
    auto* buttons = new TKvContainer(form.get());
    const TNotifyEvent close = [this](QObject* Sender) { RunClose(Sender); };
    buttons->AddButton(kCloseButton, close);
    buttons->PrepareButtons();
    form->addActions(buttons->Actions());
    for (QAction* a : buttons->Actions())
        a->setShortcutContext(Qt::WindowShortcut);
    layout->insertWidget(0, buttons);
    TViewGuard guard(FForm, form.get());
    return Dialogs().ExecModal(form.get()) == mrOk;
}

void TKvMetaSourceViews::TuneGrid(QAbstractItemView* AGrid) const
{
    if (!AGrid)
        return;
    const bool editing = FSource.MetaData()->Editing;
    if (auto* model = qobject_cast<TDBGridModel*>(AGrid->model()))
        model->SetReadOnly(!editing);
    AGrid->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
}

void TKvMetaSourceViews::ChangeRelatedField(QObject* Sender)
{
    auto* edit = qobject_cast<TKvDBComboEdit*>(Sender);
    if (!edit)
        return;
    const QString solid = edit->DataField().trimmed();
    const TKvMetaField* mf = FSource.MetaFields().MetaFieldByName(solid);
    if (!mf)
        return;
    const QString alias = mf->ExtractTableName().trimmed();
    const TKvMetaTableRelation* rel = FSource.MetaTableRelations().RelationByTableName(alias);
    TDataSet* ref = FSource.TableDataSet(FSource.MetaTables().TableByAlias(alias));
    TDataSet* target = FSource.EditDataSet() ? FSource.EditDataSet() : FSource.DataSet();
    if (!ref || !target)
        return;
    TField* code = target->FieldByName(rel->FieldName_From);
    const QString savedFilter = ref->Filter();
    const bool savedFiltered = ref->Filtered();
    ref->SetFiltered(false);
    // A reference read by a query (an IBX source edited through its SQL texts) is no table the
    // adapter can order: its rows are put in the chooser's order here and get their own order
    // (the query's, by the shown field, for the look-up lists) back afterwards.
    QString savedIndex;
    bool ownOrder = false;
    auto restore = [&]() {
        if (ownOrder && ref->Active())
            ref->SetIndexFieldNames(savedIndex);
        ref->SetFilter(savedFilter);
        ref->SetFiltered(savedFiltered);
    };
    try {
        const QString order = mf->SwitchValue(QStringLiteral("COMPLEX")).trimmed();
        if (!order.isEmpty()) {
            const QString before = ref->IndexFieldNames();
            FSource.GetInternalDataTechnology()->SetTableIndex(order, ref);
            if (ref->IndexFieldNames() != order) {
                savedIndex = before;
                ownOrder = true;
            }
        }
        if (!ref->Active())
            ref->Open();
        if (ownOrder)
            ref->SetIndexFieldNames(order);
        if (!code->IsNull())
            ref->Locate(rel->FieldName_To, code->Value());
        if (ChooseDataSet(ref)) {
            if (target->State() != dsEdit && target->State() != dsInsert)
                target->Edit();
            code->SetValue(ref->FieldByName(rel->FieldName_To)->Value());
            edit->DBEdit()->LoadValue();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void KvShowSourceQuery(TKvMetaSource& ASource, QObject* AOwner, const QString& ADataSetPrefix, const QString& ASql)
{
    std::unique_ptr<TKvMetaSource> source(new TKvMetaSource(AOwner));
    source->SetDataSetPrefix(ADataSetPrefix);
    TKvMetaData& md = *source->MetaData();
    md.DataBaseName = ASource.DataBaseName();
    md.DataTechnology = ASource.DataTechnology();
    md.DataType = dtQuery;
    md.SQL.SetText(ASql);
    source->SetEnvironment(ASource.Environment());
    source->SetSQLDictionary(ASource.SQLDictionary());
    // The query runs on the source's connection: the source's own connection step first, then
    // its connection objects are shared.
    QPointer<TKvMetaSource> owner(&ASource);
    TKvMetaSource* query = source.get();
    source->OnDBConnect = [owner, query](QObject*, const QString& ADatabaseName) {
        if (!owner)
            return;
        if (owner->OnDBConnect)
            owner->OnDBConnect(owner, ADatabaseName);
        query->SetConnection(owner->Connection());
        query->SetADOConnection(owner->ADOConnection());
        auto* database = qobject_cast<TIBDatabase*>(owner->Connection());
        if (query->DataTechnology() == dtIBX && database && query->IBTransaction()) {
            query->IBTransaction()->SetDefaultDatabase(database);
            if (!query->IBTransaction()->InTransaction())
                query->IBTransaction()->StartTransaction();
        }
    };
    if (!source->Prepare() || !source->DataSet())
        return;
    TKvMetaSourceViews(*source).ShowDataSet(source->DataSet());
    source->DataSet()->Close();
}
