#include "foundation/search/TsSearch.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvUtilsUi.h"
#include "foundation/KvUtils.h"
#include "foundation/TsReg.h"
#include "framework/db/DataSet.h"
#include "framework/core/DialogService.h"
#include "framework/text/Cp1251.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCondition = QStringLiteral("Condition");
const QString kRegister = QStringLiteral("Register");
const QString kFieldName = QStringLiteral("FieldName");
const QString kText = QStringLiteral("Text");
const QString kListCount = QStringLiteral("ListCount");
const QString kListPrefix = QStringLiteral("List_");

} // namespace

// ---------------------------------------------------------------------------------------------

TKvRadioGroup::TKvRadioGroup(const QString& name, const QStringList& items, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* box = new QGroupBox(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    FGroup = new QButtonGroup(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        b->setObjectName(name + QString::number(i));
        FGroup->addButton(b, i);
        layout->addWidget(b);
    }
}

int TKvRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TKvRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* b = FGroup->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = FGroup->checkedButton()) {
        FGroup->setExclusive(false);
        checked->setChecked(false);
        FGroup->setExclusive(true);
    }
}

QRadioButton* TKvRadioGroup::Button(int index) const
{
    return static_cast<QRadioButton*>(FGroup->button(index));
}

int TKvRadioGroup::Count() const
{
    return FGroup->buttons().size();
}

// ---------------------------------------------------------------------------------------------

TfrmLocateDlg::TfrmLocateDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLocateDlg"));
    setWindowTitle(QStringLiteral("Поиск записи"));
    resize(416, 212);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    FUi.cbxFieldList = new QComboBox(page);
    FUi.cbxFieldList->setObjectName(QStringLiteral("cbxFieldList"));
    FUi.cbxFieldList->setEditable(false);
    FUi.cbxFieldList->setToolTip(QStringLiteral("Имя поля"));
    FUi.cbxFieldList->setStatusTip(QStringLiteral("Поле, по которому производится поиск"));
    FUi.cbxSearchList = new QComboBox(page);
    FUi.cbxSearchList->setObjectName(QStringLiteral("cbxSearchList"));
    FUi.cbxSearchList->setEditable(true);
    FUi.cbxSearchList->setInsertPolicy(QComboBox::NoInsert);
    FUi.cbxSearchList->setMaxVisibleItems(10);
    FUi.cbxSearchList->setToolTip(QStringLiteral("Искомое значение"));
    grid->addWidget(FUi.cbxFieldList, 0, 0);
    grid->addWidget(FUi.cbxSearchList, 0, 1);
    FUi.rgrCondition = new TKvRadioGroup(QStringLiteral("rgrCondition"),
                                     {QStringLiteral("&Внутри строки"), QStringLiteral("&С начала строки"),
                                      QStringLiteral("&С конца строки"), QStringLiteral("&Полное совпадение")},
                                     page);
    FUi.rgrCondition->SetItemIndex(0);
    FUi.rgrRegister = new TKvRadioGroup(QStringLiteral("rgrRegister"),
                                    {QStringLiteral("&Учитывать регистр"), QStringLiteral("&Не учитывать регистр")},
                                    page);
    FUi.rgrRegister->SetItemIndex(1);
    grid->addWidget(FUi.rgrCondition, 1, 0);
    grid->addWidget(FUi.rgrRegister, 1, 1, Qt::AlignTop);
    layout->addWidget(page, 1);
    FUi.pnlButtons = new TKvComPanel(this);
    FUi.pnlButtons->SetOkCaption(QStringLiteral("Ok"));
    layout->addWidget(FUi.pnlButtons);
    connect(FUi.cbxFieldList, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { FFieldName = FUi.cbxFieldList->itemText(index); });
}

QString TfrmLocateDlg::SearchText() const
{
    return FUi.cbxSearchList->currentText();
}

void TfrmLocateDlg::SetSearchText(const QString& text)
{
    FUi.cbxSearchList->setEditText(text);
}

void TfrmLocateDlg::SetFieldList(const QStringList& captions)
{
    FUi.cbxFieldList->clear();
    FUi.cbxFieldList->addItems(captions);
}

int TfrmLocateDlg::FieldCount() const
{
    return FUi.cbxFieldList->count();
}

int TfrmLocateDlg::IndexOfField(const QString& caption) const
{
    return FUi.cbxFieldList->findText(caption, Qt::MatchExactly);
}

QString TfrmLocateDlg::FieldCaption(int index) const
{
    return FUi.cbxFieldList->itemText(index);
}

int TfrmLocateDlg::FieldIndex() const
{
    return FUi.cbxFieldList->currentIndex();
}

void TfrmLocateDlg::SetFieldIndex(int index)
{
    FUi.cbxFieldList->setCurrentIndex(index);
}

QString TfrmLocateDlg::FieldText() const
{
    return FUi.cbxFieldList->currentText();
}

int TfrmLocateDlg::Condition() const
{
    return FUi.rgrCondition->ItemIndex();
}

void TfrmLocateDlg::SetCondition(int index)
{
    FUi.rgrCondition->SetItemIndex(index);
}

int TfrmLocateDlg::Register() const
{
    return FUi.rgrRegister->ItemIndex();
}

void TfrmLocateDlg::SetRegister(int index)
{
    FUi.rgrRegister->SetItemIndex(index);
}

void TfrmLocateDlg::SetEditFont(const QFont& font)
{
    FUi.cbxFieldList->setFont(font);
    FUi.cbxSearchList->setFont(font);
}

QStringList TfrmLocateDlg::History() const
{
    QStringList entries;
    for (int i = 0; i < FUi.cbxSearchList->count(); ++i)
        entries << FUi.cbxSearchList->itemText(i);
    return entries;
}

void TfrmLocateDlg::SetHistory(const QStringList& entries)
{
    const QString text = FUi.cbxSearchList->currentText();
    FUi.cbxSearchList->clear();
    FUi.cbxSearchList->addItems(entries);
    FUi.cbxSearchList->setEditText(text);
}

void TfrmLocateDlg::AddToHistory(const QString& value)
{
    if (value.trimmed().isEmpty())
        return;
    QStringList entries = History();
    entries.removeAll(value);
    entries.prepend(value);
    while (entries.size() > kHistoryMax)
        entries.removeLast();
    SetHistory(entries);
    FUi.cbxSearchList->setEditText(value);
}

void TfrmLocateDlg::done(int result)
{
    if (result == mrOk)
        AddToHistory(SearchText());
    QDialog::done(result);
}

void TfrmLocateDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    KvCentreOnScreen(this);
    FUi.cbxSearchList->setFocus();
    PlaceCaret();
    // Once shown, the dialog hands its focus widget a focus-in of its own, on which a line edit
    // selects its whole text: in quick mode the typed letter would be replaced by the next one.
    // The caret is placed again after it.
    QTimer::singleShot(0, this, [this] { PlaceCaret(); });
}

void TfrmLocateDlg::PlaceCaret()
{
    if (QLineEdit* edit = FUi.cbxSearchList->lineEdit()) {
        if (FQuickMode) {
            edit->deselect();
            edit->setCursorPosition(edit->text().size());
        } else {
            edit->selectAll();
        }
    }
}

// ---------------------------------------------------------------------------------------------

TLocateManager::TLocateManager(QObject* AOwner) : TComponent(AOwner), FRegistry(std::make_unique<TTsRegistry>())
{
    FRegistry->PackageName = QStringLiteral("Common");
    FRegistry->AppName = QStringLiteral("Search");
}

TLocateManager::~TLocateManager() = default;

QString TLocateManager::RegistryPackageName() const
{
    return FRegistry->PackageName;
}

void TLocateManager::SetRegistryPackageName(const QString& value)
{
    FRegistry->PackageName = value;
}

QString TLocateManager::RegistryAppName() const
{
    return FRegistry->AppName;
}

void TLocateManager::SetRegistryAppName(const QString& value)
{
    FRegistry->AppName = value;
}

QVector<TLocateColumn> TKvDataSetLocateGrid::LocateColumns() const
{
    QVector<TLocateColumn> columns;
    if (!FDataSet)
        return columns;
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        TField* f = FDataSet->Fields(i);
        if (f->Visible())
            columns.append(TLocateColumn{f->DisplayLabel(), f});
    }
    return columns;
}

TDataSet* TLocateManager::DataSet() const
{
    return FDBGrid ? FDBGrid->LocateDataSet() : nullptr;
}

QVector<TLocateColumn> TLocateManager::VisibleColumns() const
{
    return FDBGrid ? FDBGrid->LocateColumns() : QVector<TLocateColumn>();
}

void TLocateManager::FillFieldList(TfrmLocateDlg* ALocateDlg)
{
    QStringList captions;
    for (const TLocateColumn& c : VisibleColumns())
        captions << c.Caption;
    ALocateDlg->SetFieldList(captions);
    int index = ALocateDlg->IndexOfField(ALocateDlg->FieldName());
    if (index < 0)
        index = ALocateDlg->FieldCount() > 0 ? 0 : -1;
    ALocateDlg->SetFieldIndex(index);
}

void TLocateManager::LoadSearch(TfrmLocateDlg* ALocateDlg)
{
    ALocateDlg->SetCondition(FRegistry->ReadInteger(kCondition, 0));
    ALocateDlg->SetRegister(FRegistry->ReadInteger(kRegister, 1));
    if (ALocateDlg->FieldName().isEmpty())
        ALocateDlg->SetFieldName(FRegistry->ReadString(kFieldName, QString()));
    const QString text = FRegistry->ReadString(kText, QString());
    FillFieldList(ALocateDlg);
    QStringList entries;
    const int count = FRegistry->ReadInteger(kListCount, 0);
    for (int i = 0; i < count; ++i) {
        const QString entry = FRegistry->ReadString(kListPrefix + QString::number(i), QString());
        if (!entry.trimmed().isEmpty())
            entries << entry;
    }
    ALocateDlg->SetHistory(entries);
    ALocateDlg->SetSearchText(text);
}

void TLocateManager::SaveSearch(TfrmLocateDlg* ALocateDlg)
{
    // The settings file holds code page 1251 only: a value it cannot hold ("✓") is left out of the
    // saved search and its history, so that it reads back nothing it was not typed as, and the
    // search that ran is not followed by an error.
    const auto storable = [](const QString& AValue) { return TCp1251::CanEncode(AValue); };
    FRegistry->WriteInteger(kCondition, ALocateDlg->Condition());
    FRegistry->WriteInteger(kRegister, ALocateDlg->Register());
    if (storable(ALocateDlg->FieldName()))
        FRegistry->WriteString(kFieldName, ALocateDlg->FieldName());
    if (storable(ALocateDlg->SearchText()))
        FRegistry->WriteString(kText, ALocateDlg->SearchText());
    QStringList entries;
    for (const QString& entry : ALocateDlg->History())
        if (storable(entry) && entries.size() < TfrmLocateDlg::kHistoryMax)
            entries << entry;
    FRegistry->WriteInteger(kListCount, entries.size());
    for (int i = 0; i < entries.size(); ++i)
        FRegistry->WriteString(kListPrefix + QString::number(i), entries[i]);
}

void TLocateManager::DBGridKeyPress(QObject* Sender, QChar& Key)
{
    Q_UNUSED(Sender);
    try {
        QString text = FRegistry->ReadString(kText, QString());
        if (Key == QLatin1Char('\b'))
            text.chop(1);
        else if (Key.unicode() >= 32)
            text = QString(Key);
        else
            return;
        if (!TCp1251::CanEncode(text)) {
            Find(true, Key); // a letter the settings cannot hold starts the search all the same
            return;
        }
        FRegistry->WriteString(kText, text);
        if (!text.isEmpty())
            Find(true, QLatin1Char(' '));
        else if (FDBGrid && FDBGrid->LocateWidget())
            FDBGrid->LocateWidget()->setFocus();
    } catch (const std::exception&) {
        // A search started by typing never breaks the grid.
    }
}

bool TLocateManager::CheckDataSet()
{
    TDataSet* ds = DataSet();
    if (!ds) {
        Dialogs().ShowMessage(QStringLiteral("Невозможно начать поиск. Нет источника данных"));
        return false;
    }
    if (!ds->Active()) {
        Dialogs().ShowMessage(QStringLiteral("Невозможно начать поиск. Источник данных не подключен"));
        return false;
    }
    return true;
}

void TLocateManager::Find(bool AQuickMode, QChar ANewChar)
{
    if (!CheckDataSet())
        return;
    TDataSet* ds = DataSet();
    TfrmLocateDlg dlg(FDBGrid ? FDBGrid->LocateWidget() : nullptr);
    dlg.SetDBGrid(FDBGrid);
    dlg.SetQuickMode(AQuickMode);
    dlg.SetEditFont(FEditFont);
    const QVector<TLocateColumn> columns = VisibleColumns();
    if (FindColumnType == fcSelected) {
        const int col = FDBGrid ? FDBGrid->LocateSelectedColumn() : -1;
        if (col >= 0 && col < columns.size() && columns[col].Field)
            dlg.SetFieldName(columns[col].Field->DisplayLabel());
    } else if (FindColumnType == fcFirst && !columns.isEmpty()) {
        dlg.SetFieldName(columns.first().Caption);
    }
    ds->DisableControls();
    struct TEnable {
        TDataSet* D;
        ~TEnable() { D->EnableControls(); }
    } enable{ds};
    LoadSearch(&dlg);
    if (ANewChar != QLatin1Char(' ') && !ANewChar.isNull())
        dlg.SetSearchText(QString(ANewChar));
    if (Dialogs().ExecModal(&dlg) == mrOk && !dlg.SearchText().trimmed().isEmpty()) {
        Register = dlg.Register();
        Condition = dlg.Condition();
        if (!RunFind(true, &dlg))
            Dialogs().ShowMessage(QStringLiteral("Искомая строка %1 = '%2' не найдена")
                                       .arg(dlg.FieldText(), dlg.SearchText()));
        ds->GotoBookmark(Bookmark);
    }
    SaveSearch(&dlg);
}

void TLocateManager::FindAgain()
{
    if (!CheckDataSet())
        return;
    TDataSet* ds = DataSet();
    TfrmLocateDlg dlg(FDBGrid ? FDBGrid->LocateWidget() : nullptr);
    dlg.SetDBGrid(FDBGrid);
    LoadSearch(&dlg);
    if (dlg.SearchText().isEmpty()) {
        Find(false, QLatin1Char(' '));
        return;
    }
    ds->DisableControls();
    struct TEnable {
        TDataSet* D;
        ~TEnable() { D->EnableControls(); }
    } enable{ds};
    if (!RunFind(false, &dlg))
        Dialogs().ShowMessage(QStringLiteral("Искомая строка %1 = '%2' не найдена")
                                   .arg(dlg.FieldText(), dlg.SearchText()));
    ds->GotoBookmark(Bookmark);
}

bool TLocateManager::Accept(const QString& AFieldText, const QString& ASearchText)
{
    QString field = AFieldText;
    QString search = ASearchText;
    if (Register != 0) {
        field = KvUpperCase(field);
        search = KvUpperCase(search);
    }
    // The position of the first occurrence, from 1 (0 when none), as the conditions count it.
    const int p = search.isEmpty() ? 0 : int(field.indexOf(search)) + 1;
    switch (Condition) {
    case 0:
        return p > 0;
    case 1:
        return p == 1;
    case 2:
        // Ends with the value, wherever else it occurs too ("abab" ends with "ab").
        return p > 0 && field.endsWith(search);
    case 3:
        return field.trimmed() == search.trimmed();
    default:
        return false;
    }
}

bool TLocateManager::RunFind(bool AFirst, TfrmLocateDlg* ALocateDlg)
{
    TDataSet* ds = DataSet();
    if (!ds)
        return false;
    TBookmark found = ds->Bookmark();
    const TBookmark current = found;
    bool result = false;
    if (AFirst) {
        ds->First();
    } else {
        ds->GotoBookmark(current);
        ds->Next();
    }
    const QVector<TLocateColumn> columns = VisibleColumns();
    const int index = ALocateDlg->FieldIndex();
    TField* field = index >= 0 && index < columns.size() ? columns[index].Field : nullptr;
    // After Next on the last record the cursor stays there: with Eof nothing further is tested.
    if (field && !(!AFirst && ds->Eof())) {
        while (!ds->Eof()) {
            if (Accept(field->Text(), ALocateDlg->SearchText())) {
                found = ds->Bookmark();
                result = true;
                break;
            }
            ds->Next();
        }
    }
    ds->GotoBookmark(found);
    Bookmark = found;
    return result;
}
