#include "data/KvMetaFilter.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/text/FormatSettings.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString NotAllowed = QStringLiteral("Фильтрация по этому полю не предусмотрена.");

bool NotFilterableType(TFieldType t)
{
    switch (t) {
    case ftBCD: case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo:
    case ftTypedBinary: case ftArray: case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// Every value but a number or a truth value goes into the condition as a quoted literal (times and
// time stamps included), so no typed text becomes part of the statement.
bool IsQuotedType(TFieldType t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftFMTBcd: case ftBoolean:
        return false;
    default:
        return true;
    }
}

bool IsFloatType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency;
}

// The value of a filter field as a parameter takes it.
QVariant BoundValue(const TField* f)
{
    switch (f->DataType()) {
    case ftDate:
        return DateTimeToQDateTime(f->AsDateTime()).date();
    case ftTime:
        return DateTimeToQDateTime(f->AsDateTime()).time();
    case ftDateTime: case ftTimeStamp:
        return DateTimeToQDateTime(f->AsDateTime());
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        return QVariant(qlonglong(f->AsLargeInt()));
    case ftFloat: case ftCurrency:
        return f->AsFloat();
    case ftBoolean:
        return f->AsBoolean();
    default:
        return f->AsString();
    }
}

// "ALIAS.FIELD" stands in the data sets as ALIAS + FIELD; the alias is the part before the dot.
QString AliasOf(const QString& metaName)
{
    const int dot = metaName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : metaName.left(dot);
}

// Any key without Ctrl, and Ctrl+Enter, press the chooser button of a reference cell. The keys
// of the window itself stay its own, as a dialog takes them before its edits: Esc cancels it,
// Enter presses its default button, Tab moves on.
class TComplexKeys : public QObject {
public:
    TComplexKeys(QObject* parent, std::function<void()> press) : QObject(parent), FPress(std::move(press)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const bool ctrl = k->modifiers() & Qt::ControlModifier;
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            const bool modifierOnly = k->key() == Qt::Key_Control || k->key() == Qt::Key_Shift ||
                                      k->key() == Qt::Key_Alt || k->key() == Qt::Key_Meta;
            const bool windowKey = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ||
                                   k->key() == Qt::Key_Escape || (enter && !ctrl);
            if ((!ctrl && !modifierOnly && !windowKey) || (ctrl && enter)) {
                FPress();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> FPress;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TKvFilterCell::TKvFilterCell(QWidget* AParent) : QFrame(AParent)
{
    setFixedHeight(50);
    FLabel = new QLabel(this);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setGeometry(5, 5, 390, 16);
    FComboEdit = new TKvDBComboEdit(this);
    FComboEdit->setGeometry(5, 5 + 16 + 5, 360, 22);
}

QString TKvFilterCell::Caption() const
{
    return FLabel->text();
}

void TKvFilterCell::SetCaption(const QString& AValue)
{
    FLabel->setText(AValue);
}

// ---------------------------------------------------------------------------------------------

TKvMetaFilter::TKvMetaFilter(QObject* AOwner) : TComponent(AOwner)
{
    FFilterDataSource.SetDataSet(&FFilterDataSet);
}

TKvMetaFilter::~TKvMetaFilter()
{
    CellsClear();
    delete FForm.data();
}

bool TKvMetaFilter::IsQuery() const
{
    const QString t = FMetaSource ? FMetaSource->FilterDataType().trimmed().toUpper() : QString();
    return t == QLatin1String("QUERY") || t == QLatin1String("QUERYTABLE");
}

QString TKvMetaFilter::FieldExpression(const QString& AName, const QString& ASQL) const
{
    return KvFindFieldFromSQL(ASQL, AName).trimmed();
}

void TKvMetaFilter::Prepare()
{
    if (!FMetaSource) {
        Dialogs().ShowMessage(QStringLiteral("Не указан источник для фильтрации"));
        return;
    }
    PrepareSource();
    TDataSet* main = FMetaSource->FilterMainDataSet();
    FOriginalFilter = main ? main->Filter() : QString();
    FOriginalFiltered = main && main->Filtered();
}

void TKvMetaFilter::PrepareSource()
{
    TDataSet* main = FMetaSource->FilterMainDataSet();
    TDataSet* edit = FMetaSource->FilterEditDataSet();
    FFilterDataSet.Close();
    FFilterDataSet.FieldDefs().Clear();
    if (!main)
        return;
    for (int i = 0; i < main->FieldCount(); ++i) {
        const TField* f = main->Fields(i);
        FFilterDataSet.FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), false);
    }
    FFilterDataSet.CreateDataSet();

    QString sql;
    const bool query = FMetaSource->FilterDataType().trimmed().compare(QLatin1String("QUERY"), Qt::CaseInsensitive) == 0
                       && FMetaSource->GetFilterSQL(sql);
    for (int i = 0; i < FFilterDataSet.FieldCount(); ++i) {
        TField* f = FFilterDataSet.Fields(i);
        f->SetTag(0);
        if (TField* e = edit ? edit->FindField(f->FieldName()) : nullptr)
            f->SetTag(e->Lookup() ? KvFilterTagLookup : e->Calculated() ? KvFilterTagCalculated : KvFilterTagData);
        QString metaName, switches;
        if (FMetaSource->FilterMetaField(f->FieldName(), metaName, switches) && KvSwitchOn(switches, QStringLiteral("MEMO")))
            f->SetTag(KvFilterTagNotFilterable);
        if (query) {
            const QString expr = FieldExpression(f->FieldName(), sql);
            if (expr.contains(QLatin1Char('(')) || expr.contains(QLatin1Char(')')) || expr.contains(QLatin1Char(' '))
                || expr.contains(QLatin1Char(',')))
                f->SetTag(KvFilterTagComputedColumn);
        }
        if (NotFilterableType(f->DataType()))
            f->SetTag(KvFilterTagNotFilterable);
    }
    FFilterDataSet.Append();
    FFilterDataSet.Post();
    FFilterDataSet.Edit();
    for (int i = 0; i < FFilterDataSet.FieldCount(); ++i)
        FFilterDataSet.Fields(i)->Clear();
    FFilterDataSet.Post();
}

void TKvMetaFilter::CellsClear()
{
    for (TKvFilterCell* c : std::as_const(FCells))
        delete c;
    FCells.clear();
}

void TKvMetaFilter::MakeWindow()
{
    CellsClear();
    delete FForm.data();
    auto* form = new QDialog();
    FForm = form;
    form->setObjectName(QStringLiteral("frmKvMetaFilter"));
    form->setWindowTitle(QStringLiteral("Фильтрация"));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    FScrollBox = new QScrollArea(form);
    FScrollBox->setWidgetResizable(true);
    auto* inner = new QWidget(FScrollBox);
    auto* cells = new QVBoxLayout(inner);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    FScrollBox->setWidget(inner);
    layout->addWidget(FScrollBox, 1);
    FComPanel = new TKvComPanel(form);
    FComPanel->SetShowBtnAll(true);
    FComPanel->SetAllCaption(QStringLiteral("Очистить"));
    FComPanel->OnAllClick = [this](QObject*) { ClearFieldValues(); };
    layout->addWidget(FComPanel);

    TDataSet* main = FMetaSource->FilterMainDataSet();
    TDataSet* edit = FMetaSource->FilterEditDataSet();
    for (int i = 0; main && i < main->FieldCount(); ++i) {
        TField* f = main->Fields(i);
        TField* ff = FFilterDataSet.FindField(f->FieldName());
        if (!f->Visible() || !ff || ff->Tag() == KvFilterTagNotFilterable || ff->Tag() == KvFilterTagComputedColumn)
            continue;
        TField* source = edit ? edit->FindField(f->FieldName()) : nullptr;
        AddCell(source ? source : f);
    }
    cells->addStretch(1);

    int height = 50 * FCells.size() + FComPanel->sizeHint().height() + 50;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().height() * 8 / 10 : height;
    if (height > limit)
        form->resize(400, limit);
    else
        form->resize(385, height);
    if (!FCells.isEmpty()) {
        // The window opens with the focus in the first cell's edit.
        QWidget* first = FCells.first()->ComboEdit()->DBEdit();
        form->setFocusProxy(first);
        first->setFocus();
    }
}

void TKvMetaFilter::AddCell(TField* AField)
{
    auto* inner = FScrollBox->widget();
    auto* cell = new TKvFilterCell(inner);
    static_cast<QVBoxLayout*>(inner->layout())->addWidget(cell);
    cell->ComboEdit()->setFont(FEditFont.ToQFont());
    cell->SetCaption(AField->DisplayName());
    TKvDBComboEdit* edit = cell->ComboEdit();
    if (AField->Calculated() || AField->Lookup()) {
        QString metaName, switches;
        if (!FMetaSource->FilterMetaField(AField->FieldName(), metaName, switches))
            throw EKvException(QStringLiteral("Не найдено поле: ") + AField->FieldName());
        edit->SetEditType(TKvDBComboEdit::etComplex);
        const bool window = KvSwitchOn(switches, QStringLiteral("WINDOW"));
        edit->OnExecute = [this, cell, window](QObject*) {
            window ? ChangeRelatedByWindow(cell) : ChangeRelated(cell);
        };
        edit->DBEdit()->installEventFilter(new TComplexKeys(edit, [edit]() { edit->ButtonClick(); }));
    } else if (AField->DataType() == ftDate || AField->DataType() == ftDateTime) {
        edit->SetEditType(TKvDBComboEdit::etDate);
        edit->SetUseTime(AField->DataType() == ftDateTime);
    } else {
        edit->SetEditType(TKvDBComboEdit::etSimple);
        edit->Button()->hide(); // a plain edit: the edit takes the button's room
        edit->resize(edit->size());
    }
    edit->SetDataSource(&FFilterDataSource);
    edit->SetDataField(AField->FieldName());
    FCells.append(cell);
}

void TKvMetaFilter::ClearFieldValues()
{
    if (FFilterDataSet.State() != dsEdit && FFilterDataSet.State() != dsInsert)
        FFilterDataSet.Edit();
    for (int i = 0; i < FFilterDataSet.FieldCount(); ++i)
        FFilterDataSet.Fields(i)->Clear();
    for (TKvFilterCell* c : std::as_const(FCells))
        c->ComboEdit()->DBEdit()->LoadValue();
}

void TKvMetaFilter::ChangeRelated(TKvFilterCell* ACell)
{
    const QString solid = ACell->ComboEdit()->DataField();
    QString metaName, switches;
    if (!FMetaSource->FilterMetaField(solid, metaName, switches))
        throw EKvException(QStringLiteral("Не найдено поле: ") + solid);
    const TKvFilterRelation rel = FMetaSource->FilterRelation(AliasOf(metaName));
    TDataSet* main = FMetaSource->FilterMainDataSet();
    if (!main || !main->FindField(rel.FromField)) {
        Dialogs().ShowMessage(NotAllowed);
        return;
    }
    TField* from = FFilterDataSet.FindField(rel.FromField);
    QVariant code, value;
    if (!FMetaSource->ChooseFilterReference(solid, from ? from->Value() : QVariant(), code, value))
        return;
    if (FFilterDataSet.State() != dsEdit)
        FFilterDataSet.Edit();
    if (from)
        from->SetValue(code);
    if (TField* f = FFilterDataSet.FindField(solid))
        f->SetValue(value);
    ACell->ComboEdit()->DBEdit()->LoadValue();
}

void TKvMetaFilter::ChangeRelatedByWindow(TKvFilterCell* ACell)
{
    if (!OnCallModal) {
        Dialogs().ShowMessage(QStringLiteral("Не указано окно для вызова."));
        return;
    }
    const QString solid = ACell->ComboEdit()->DataField();
    QString metaName, switches;
    if (!FMetaSource->FilterMetaField(solid, metaName, switches))
        throw EKvException(QStringLiteral("Не найдено поле: ") + solid);
    const TKvFilterRelation rel = FMetaSource->FilterRelation(AliasOf(metaName));
    const QString windowValue = KvSwitchParam(switches, QStringLiteral("WINDOW"), 0, QStringLiteral(";"));
    const int dash = windowValue.indexOf(QLatin1Char('-'));
    const QString windowName = dash < 0 ? windowValue : windowValue.left(dash);
    QString resultField = dash < 0 ? QString() : windowValue.mid(dash + 1);
    if (resultField.isEmpty())
        resultField = rel.FromField;
    TField* from = FFilterDataSet.FindField(rel.FromField);
    TDataSet* main = FMetaSource->FilterMainDataSet();
    TField* mainField = main ? main->FindField(solid) : nullptr;
    TAskWindowRec ask;
    ask.Window = windowName;
    ask.KeyFieldName = resultField;
    ask.Value = from ? from->AsString() : QString();
    ask.FormatDisplayStr = QLatin1Char('[') + metaName.mid(metaName.indexOf(QLatin1Char('.')) + 1) + QLatin1Char(']');
    ask.SelectedFieldName = solid;
    ask.SelectedFieldCaption = mainField ? mainField->DisplayLabel() : solid;
    ask.SelectedFieldValue = ACell->ComboEdit()->DBEdit()->text();
    ask.Accepted = true;
    const TAskWindowRec answer = OnCallModal(ask);
    if (!answer.Accepted)
        return;
    if (FFilterDataSet.State() != dsEdit)
        FFilterDataSet.Edit();
    if (from)
        from->SetAsString(answer.Value);
    if (TField* f = FFilterDataSet.FindField(solid))
        f->SetAsString(answer.DisplayStr);
    ACell->ComboEdit()->DBEdit()->LoadValue();
}

void TKvMetaFilter::PostFilterRecord()
{
    if (FFilterDataSet.State() == dsEdit || FFilterDataSet.State() == dsInsert)
        FFilterDataSet.Post();
}

bool TKvMetaFilter::SetFilter()
{
    if (!FMetaSource) {
        Dialogs().ShowMessage(QStringLiteral("Не указан источник для фильтрации"));
        return false;
    }
    MakeWindow();
    FFilterDataSet.Edit();
    for (TKvFilterCell* c : std::as_const(FCells))
        c->ComboEdit()->DBEdit()->LoadValue();
    if (Dialogs().ExecModal(FForm) != mrOk) {
        FFilterDataSet.Cancel();
        return false;
    }
    for (TKvFilterCell* c : std::as_const(FCells))
        c->ComboEdit()->DBEdit()->UpdateRecord();
    PostFilterRecord();
    if (!IsQuery()) {
        const QString condition = FormFilter();
        FFiltered = true;
        if (!condition.isEmpty()) {
            FMetaSource->SetFilterUserFilter(condition);
        } else if (TDataSet* main = FMetaSource->FilterMainDataSet()) {
            main->SetFilter(FOriginalFilter);
            main->SetFiltered(FOriginalFiltered);
        }
        return true;
    }
    return InsertFilterIntoSQL();
}

QString TKvMetaFilter::FormFilter(TKvBoundValues* AValues) const
{
    if (AValues)
        AValues->clear();
    if (!FMetaSource || !FFilterDataSet.Active())
        return QString();
    const bool query = IsQuery();
    QString sql;
    if (query)
        FMetaSource->GetFilterSQL(sql);
    QStringList parts;
    for (int i = 0; i < FFilterDataSet.FieldCount(); ++i) {
        const TField* f = FFilterDataSet.Fields(i);
        if (f->IsNull() || f->AsString().isEmpty())
            continue;
        const qint64 tag = f->Tag();
        if (query ? (tag == KvFilterTagNotFilterable || tag == KvFilterTagComputedColumn)
                  : (tag == KvFilterTagCalculated || tag == KvFilterTagLookup || tag == KvFilterTagNotFilterable))
            continue;
        if (query) {
            // A query compares its column with a parameter of the field's type: the back end
            // gets a date, a number or a text as it stores them, whatever the field shows.
            const QString param = KvUserFilterParam + QString::number(i);
            parts.append(FieldExpression(f->FieldName(), sql) + QStringLiteral(" = :") + param);
            if (AValues)
                AValues->append({param, f->DataType(), BoundValue(f)});
            continue;
        }
        // The value comes from a typed field: a number stays a number, text and dates are quoted.
        QString value = f->AsString();
        if (IsFloatType(f->DataType()))
            value.replace(QLatin1Char(','), QLatin1Char('.'));
        value.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (IsQuotedType(f->DataType()))
            value = QLatin1Char('\'') + value + QLatin1Char('\'');
        parts.append(f->FieldName() + QLatin1Char('=') + value);
    }
    return parts.join(QStringLiteral(" AND "));
}

bool TKvMetaFilter::InsertFilterIntoSQL()
{
    TKvBoundValues values;
    QString condition = FormFilter(&values);
    if (!condition.isEmpty())
        condition = QStringLiteral("AND ") + condition + QLatin1Char(' ');
    QString sql;
    if (!FMetaSource->GetFilterSQL(sql))
        return true;
    if (!sql.contains(KvUserFilterBegin))
        sql = KvInsertBeforeOrderBy(sql, KvUserFilterBegin + QLatin1Char(' ') + condition + QLatin1Char(' ')
                                             + KvUserFilterEnd + QLatin1Char(' '));
    else
        sql = KvReplaceStringByTags(sql, condition.trimmed(), KvUserFilterBegin, KvUserFilterEnd);
    FMetaSource->SetFilterSQL(sql, values);
    return true;
}

bool TKvMetaFilter::DeleteFilterFromSQL()
{
    QString sql;
    if (!FMetaSource || !FMetaSource->GetFilterSQL(sql))
        return true;
    if (sql.contains(KvUserFilterBegin))
        sql = KvReplaceStringByTags(sql, QString(), KvUserFilterBegin, KvUserFilterEnd);
    else
        Dialogs().ShowMessage(QStringLiteral("Не найдены теги вставки фильтров в SQL-запрос"));
    FMetaSource->SetFilterSQL(sql, {});
    return true;
}

void TKvMetaFilter::UnsetFilter()
{
    if (!FMetaSource)
        return;
    if (FFilterDataSet.Active()) {
        if (FFilterDataSet.State() != dsEdit)
            FFilterDataSet.Edit();
        for (int i = 0; i < FFilterDataSet.FieldCount(); ++i)
            FFilterDataSet.Fields(i)->Clear();
        FFilterDataSet.Post();
    }
    if (!IsQuery()) {
        if (TDataSet* main = FMetaSource->FilterMainDataSet()) {
            main->SetFilter(FOriginalFilter);
            main->SetFiltered(FOriginalFiltered);
        }
        FFiltered = false;
    } else {
        DeleteFilterFromSQL();
    }
}

bool TKvMetaFilter::CheckField(TField* AField) const
{
    if (!AField)
        return false;
    const TField* f = FFilterDataSet.Active() ? FFilterDataSet.FindField(AField->FieldName()) : nullptr;
    return !(f && f->Tag() == KvFilterTagComputedColumn);
}

bool TKvMetaFilter::SetFilterByField(TField* AField)
{
    if (!FMetaSource || !AField || !CheckField(AField))
        return false;
    TField* target = FFilterDataSet.FindField(AField->FieldName());
    if (!target)
        return false;
    FFilterDataSet.Edit();
    if (AField->Calculated() || AField->Lookup()) {
        QString metaName, switches;
        if (!FMetaSource->FilterMetaField(AField->FieldName(), metaName, switches))
            throw EKvException(QStringLiteral("Не найдено поле: ") + AField->FieldName());
        const TKvFilterRelation rel = FMetaSource->FilterRelation(AliasOf(metaName));
        TDataSet* main = FMetaSource->FilterMainDataSet();
        TField* mainFrom = main ? main->FindField(rel.FromField) : nullptr;
        TField* from = FFilterDataSet.FindField(rel.FromField);
        if (!rel.FromMainTable || !mainFrom || !from) {
            FFilterDataSet.Cancel();
            Dialogs().ShowMessage(NotAllowed);
            return false;
        }
        from->SetValue(mainFrom->Value());
    } else if (target->Tag() == KvFilterTagCalculated || target->Tag() == KvFilterTagLookup) {
        // A query's column that the edit data set looks up: the filter window gives it a chooser,
        // which finds the value by its code, so the code is taken along where the row has it.
        QString metaName, switches;
        if (FMetaSource->FilterMetaField(AField->FieldName(), metaName, switches) && !AliasOf(metaName).isEmpty()) {
            const TKvFilterRelation rel = FMetaSource->FilterRelation(AliasOf(metaName));
            TDataSet* main = FMetaSource->FilterMainDataSet();
            TField* mainFrom = main ? main->FindField(rel.FromField) : nullptr;
            if (TField* from = rel.FromMainTable && mainFrom ? FFilterDataSet.FindField(rel.FromField) : nullptr)
                from->SetValue(mainFrom->Value());
        }
    }
    target->SetValue(AField->Value());
    FFilterDataSet.Post();
    if (!IsQuery()) {
        FFiltered = true;
        FMetaSource->SetFilterUserFilter(FormFilter());
        return true;
    }
    return InsertFilterIntoSQL();
}

TColor TKvMetaFilter::ColumnTitleColor(const QString& AFieldName, TColor ACommonColor, TColor AFilteredColor) const
{
    // A value emptied in the window filters nothing (the condition skips it), so it colours nothing.
    const TField* f = FFilterDataSet.Active() ? FFilterDataSet.FindField(AFieldName) : nullptr;
    return f && !f->IsNull() && !f->AsString().isEmpty() ? AFilteredColor : ACommonColor;
}
