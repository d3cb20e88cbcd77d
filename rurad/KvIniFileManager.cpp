#include "rurad/KvIniFileManager.h"
#include "framework/ui/PlainText.h"

#include "foundation/controls/KvCp1251Field.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvControlTypes.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "rurad/KvBase64.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kName = QStringLiteral("NAME");
const QString kPrompt = QStringLiteral("Введите название");

// A settings file whose flags the copy can set: the flag of pending writes is protected.
class TIniFlags : public TKvIniFile {
public:
    static void SetUpdating(TKvIniFile* AIni, bool AValue)
    {
        // Through pointers to the members: AIni is no TIniFlags, so it may not be cast to one.
        void (TKvIniFile::*set)() = AValue ? &TIniFlags::MarkUpdated : &TIniFlags::ClearUpdated;
        (AIni->*set)();
    }
};
} // namespace

void KvIniCopyInformationTo(TKvIniFile* ASource, TKvIniFile* ADest)
{
    if (!ASource || !ADest || ASource == ADest)
        return;
    ADest->SetFastSaving(ASource->FastSaving());
    ADest->SetSafeSaving(ASource->SafeSaving());
    TIniFlags::SetUpdating(ADest, ASource->Updating());
    for (const QString& section : ADest->ReadSections())
        ADest->EraseSection(section);
    for (const QString& section : ASource->ReadSections()) {
        const QStringList keys = ASource->ReadSection(section);
        ADest->EraseSection(section);
        for (const QString& key : keys)
            ADest->WriteString(section, key, ASource->ReadString(section, key, QString()));
    }
}

QString KvReadStringBase64(const TKvIniFile* AIni, const QString& ASection, const QString& AIdent,
                           const QString& ADefault)
{
    if (!AIni)
        return ADefault;
    const QString value = AIni->ReadString(ASection, AIdent, ADefault);
    return value == ADefault ? value : KvDecodeBase64(value);
}

void KvWriteStringBase64(TKvIniFile* AIni, const QString& ASection, const QString& AIdent, const QString& AValue)
{
    if (AIni)
        AIni->WriteString(ASection, AIdent, KvEncodeBase64(AValue));
}

QString KvIniWorkingCopyName(const QString& AFileName)
{
    return AFileName + QLatin1Char('~');
}

bool KvIniFileManager(TKvIniFile* AIni, QWidget* AParent, const std::function<void()>& ASave)
{
    if (!AIni)
        return false;
    TfrmKvIniFileManager form(AParent);
    TKvIniFile copy(KvIniWorkingCopyName(AIni->FileName()));
    form.SetIniFile(&copy);
    KvIniCopyInformationTo(AIni, &copy);
    form.PrepareGrid();
    form.Tune();
    if (ASave)
        form.Save = [AIni, &copy, &ASave] {
            KvIniCopyInformationTo(&copy, AIni);
            try {
                ASave();
            } catch (...) {
                TIniFlags::SetUpdating(AIni, false); // nothing of a refused save is written later
                throw;
            }
        };
    bool result = false;
    if (Dialogs().ExecModal(&form) == mrOk) {
        if (!form.Saved()) {
            KvIniCopyInformationTo(&copy, AIni);
            if (ASave)
                ASave(); // a dialog service that answered for the dialog
        }
        result = true;
    }
    if (copy.Updating())
        copy.UpdateFile();
    return result;
}

// ---------------------------------------------------------------------------------------------

// The dialog's widgets, named as their objects are.
struct TfrmKvIniFileManager::Ui {
    TKvComPanel* frmKvIniFileManager;
    QTabWidget* pgcMain;
    QWidget* tshSections;
    QWidget* tshBlock;
    QToolBar* ToolBar;
    TKvCoolDBGrid* grdMain;
    QTableWidget* vleParameters;
    QAction* actEdit;
    QAction* actAdd;
    QAction* actAddMaket;
    QAction* actDelete;
    QAction* actDeleteAll;
    QAction* actUp;
    QAction* actDown;
    QAction* actExport;
    QAction* actImport;
};

TfrmKvIniFileManager::TfrmKvIniFileManager(QWidget* AParent) : QDialog(AParent), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("frmKvIniFileManager"));
    setWindowTitle(QStringLiteral("Управление файлом"));
    resize(680, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ui->pgcMain = new QTabWidget(this);
    ui->pgcMain->setObjectName(QStringLiteral("pgcMain"));
    ui->tshSections = new QWidget;
    ui->tshSections->setObjectName(QStringLiteral("tshSections"));
    ui->tshBlock = new QWidget;
    ui->tshBlock->setObjectName(QStringLiteral("tshBlock"));
    ui->pgcMain->addTab(ui->tshSections, QStringLiteral("Секции"));
    ui->pgcMain->addTab(ui->tshBlock, QStringLiteral("Содержимое секции"));
    layout->addWidget(ui->pgcMain, 1);

    auto* first = new QVBoxLayout(ui->tshSections);
    ui->ToolBar = new QToolBar(ui->tshSections);
    first->addWidget(ui->ToolBar);
    ui->grdMain = new TKvCoolDBGrid(ui->tshSections);
    ui->grdMain->setObjectName(QStringLiteral("grdMain"));
    ui->grdMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    first->addWidget(ui->grdMain, 1);

    auto* second = new QVBoxLayout(ui->tshBlock);
    ui->vleParameters = new QTableWidget(0, 2, ui->tshBlock);
    ui->vleParameters->setObjectName(QStringLiteral("vleParameters"));
    ui->vleParameters->setHorizontalHeaderLabels({QStringLiteral("Название"), QStringLiteral("Значение")});
    ui->vleParameters->setColumnWidth(0, 150);
    ui->vleParameters->setColumnWidth(1, 478);
    ui->vleParameters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->vleParameters->verticalHeader()->hide();
    second->addWidget(ui->vleParameters);

    ui->frmKvIniFileManager = new TKvComPanel(this);
    ui->frmKvIniFileManager->setObjectName(QStringLiteral("frmKvIniFileManager"));
    layout->addWidget(ui->frmKvIniFileManager);

    auto action = [this](const char* name, const QString& caption, const QString& hint, const QString& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(KvPlainToolTip(hint.isEmpty() ? caption : hint));
        if (!key.isEmpty())
            a->setShortcut(KvHotKeyToShortCut(key));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    ui->actEdit = action("actEdit", QStringLiteral("actEdit"), QString(), QStringLiteral("Enter"));
    ui->actAdd = action("actAdd", QStringLiteral("Добавить строку"), QStringLiteral("Добавить еще строку"),
                        QStringLiteral("Shift+F2"));
    ui->actAddMaket = action("actAddMaket", QStringLiteral("actAddMaket"), QString(), QString());
    ui->actDelete = action("actDelete", QStringLiteral("Удалить строку"), QStringLiteral("Удалить текущую строку"),
                           QStringLiteral("F8"));
    // Offered for symmetry with the other list editors; they do nothing here.
    ui->actDeleteAll = action("actDeleteAll", QStringLiteral("Удалить все"), QString(), QStringLiteral("Shift+F8"));
    ui->actUp = action("actUp", QStringLiteral("Строку вверх"), QString(), QStringLiteral("Ctrl+Up"));
    ui->actDown = action("actDown", QStringLiteral("Строку вниз"), QString(), QStringLiteral("Ctrl+Down"));
    ui->actExport = action("actExport", QStringLiteral("Экспорт в стандартные"), QString(), QStringLiteral("Ctrl+E"));
    ui->actImport = action("actImport", QStringLiteral("Импорт из стандартных"), QString(), QStringLiteral("Ctrl+I"));
    connect(ui->actEdit, &QAction::triggered, this, [this] { KvGuard([this] { RunEdit(); }, this); });
    connect(ui->actAdd, &QAction::triggered, this, [this] { KvGuard([this] { RunAdd(); }, this); });
    connect(ui->actAddMaket, &QAction::triggered, this, [this] { KvGuard([this] { RunAddMaket(); }, this); });
    connect(ui->actDelete, &QAction::triggered, this, [this] { KvGuard([this] { RunDelete(); }, this); });
    ui->ToolBar->addAction(ui->actEdit);
    ui->ToolBar->addAction(ui->actAdd);
    ui->ToolBar->addAction(ui->actAddMaket);
    ui->ToolBar->addSeparator();
    ui->ToolBar->addAction(ui->actDelete);
    ui->ToolBar->addSeparator();

    auto* popup = new QMenu(this);
    popup->addAction(ui->actAdd);
    popup->addAction(ui->actDelete);
    popup->addAction(ui->actDeleteAll);
    popup->addSeparator();
    popup->addAction(ui->actUp);
    popup->addAction(ui->actDown);
    popup->addSeparator();
    popup->addAction(ui->actExport);
    popup->addAction(ui->actImport);
    ui->grdMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->grdMain, &QWidget::customContextMenuRequested, popup,
            [this, popup](const QPoint& p) { popup->popup(ui->grdMain->viewport()->mapToGlobal(p)); });
    connect(ui->pgcMain, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            KvGuard([this] { ShowSection(); }, this);
    });
}

TfrmKvIniFileManager::~TfrmKvIniFileManager() = default;

void TfrmKvIniFileManager::done(int AResult)
{
    if (AResult == mrOk && Save) {
        if (!KvGuard([this] { Save(); }, this))
            return;
        FSaved = true;
    }
    QDialog::done(AResult);
}

void TfrmKvIniFileManager::showEvent(QShowEvent* AEvent)
{
    ui->pgcMain->setCurrentIndex(0);
    QDialog::showEvent(AEvent);
}

void TfrmKvIniFileManager::PrepareGrid()
{
    ui->grdMain->ClearCols();
    ui->grdMain->AddCol(kName, QStringLiteral("CAPTION"), 40, QString(), ctNone);
    ui->grdMain->Prepare();
}

void TfrmKvIniFileManager::AppendRow(const QString& AName)
{
    TClientDataSet* ds = ui->grdMain->DataSet();
    ds->Append();
    ds->FieldByName(kName)->SetAsString(AName);
    ds->Post();
}

void TfrmKvIniFileManager::Tune()
{
    TClientDataSet* ds = ui->grdMain->DataSet();
    if (!ds->Active())
        ds->Open();
    ds->DisableControls();
    ui->grdMain->DeleteAll();
    if (FIniFile)
        for (const QString& section : FIniFile->ReadSections())
            AppendRow(section);
    ds->First();
    ds->EnableControls();
}

bool TfrmKvIniFileManager::HasRows() const
{
    TClientDataSet* ds = ui->grdMain->DataSet();
    return ds->Active() && !(ds->Bof() && ds->Eof());
}

QString TfrmKvIniFileManager::CurrentName() const
{
    return HasRows() ? ui->grdMain->DataSet()->FieldByName(kName)->AsString() : QString();
}

QStringList TfrmKvIniFileManager::RowNames() const
{
    QStringList names;
    TClientDataSet* ds = ui->grdMain->DataSet();
    if (!ds->Active())
        return names;
    ds->DisableControls();
    const TBookmark mark = ds->Bookmark();
    ds->First();
    while (!ds->Eof()) {
        names << ds->FieldByName(kName)->AsString();
        ds->Next();
    }
    if (!mark.isEmpty() && ds->BookmarkValid(mark))
        ds->GotoBookmark(mark);
    ds->EnableControls();
    return names;
}

void TfrmKvIniFileManager::CashSectionRead(const QString& ASection)
{
    FParamNames.clear();
    FParamValues.clear();
    if (!FIniFile)
        return;
    FParamNames = FIniFile->ReadSection(ASection);
    for (const QString& name : FParamNames)
        FParamValues << FIniFile->ReadString(ASection, name, QString());
}

void TfrmKvIniFileManager::CashSectionWrite(const QString& ASection)
{
    if (!FIniFile)
        return;
    for (int i = 0; i < FParamNames.size(); ++i)
        FIniFile->WriteString(ASection, FParamNames.at(i), FParamValues.value(i));
}

void TfrmKvIniFileManager::ShowSection()
{
    if (!HasRows())
        return;
    CashSectionRead(CurrentName());
    ui->vleParameters->setRowCount(FParamNames.size());
    for (int i = 0; i < FParamNames.size(); ++i) {
        ui->vleParameters->setItem(i, 0, new QTableWidgetItem(FParamNames.at(i)));
        ui->vleParameters->setItem(i, 1, new QTableWidgetItem(FParamValues.value(i)));
    }
}

void TfrmKvIniFileManager::RunEdit()
{
    if (!HasRows() || !FIniFile)
        return;
    const QString old = CurrentName();
    QString name = old;
    // A name the file's code page cannot hold is asked for again, before anything changes.
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Изменеие секции"), kPrompt, name))
            return;
    } while (!KvAcceptCp1251Field(QStringLiteral("Название секции"), name));
    CashSectionRead(old);
    TClientDataSet* ds = ui->grdMain->DataSet();
    ds->Edit();
    ds->FieldByName(kName)->SetAsString(name);
    ds->Post();
    FIniFile->EraseSection(old);
    CashSectionWrite(name);
}

void TfrmKvIniFileManager::RunAdd()
{
    QString name;
    // A name the file's code page cannot hold is asked for again, before anything changes.
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Добавление секции"), kPrompt, name))
            return;
    } while (!KvAcceptCp1251Field(QStringLiteral("Название секции"), name));
    if (FIniFile)
        FIniFile->WriteString(name, QStringLiteral("DUMMY"), QString());
    AppendRow(name);
}

void TfrmKvIniFileManager::RunAddMaket()
{
    const QString source = CurrentName();
    QString name;
    // A name the file's code page cannot hold is asked for again, before anything changes.
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Добавление секции по образцу"), kPrompt, name))
            return;
    } while (!KvAcceptCp1251Field(QStringLiteral("Название секции"), name));
    CashSectionRead(source);
    AppendRow(name);
    CashSectionWrite(name);
}

void TfrmKvIniFileManager::RunDelete()
{
    if (!HasRows() || !FIniFile)
        return;
    const QString name = CurrentName();
    if (!YesNo(QStringLiteral("Удалить %1").arg(name)))
        return;
    FIniFile->EraseSection(name);
    Tune();
}
