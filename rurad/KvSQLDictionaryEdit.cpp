#include "rurad/KvSQLDictionaryEdit.h"
#include "framework/ui/PlainText.h"

#include "data/KvSQLDictionary.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvControlTypes.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/KvIniFile.h"
#include "foundation/search/KvStringsDialog.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "rurad/KvIniFileManager.h"

#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const char* const kCols[] = {"ITEM_NAME", "ITEM_GROUP", "ITEM_VALUE", "ITEM_REMARK"};
const QString kNoPresets = QStringLiteral("Не найден файл с предустановленными словарями  ");

struct TStandardTerm {
    const char* Name;
    const char* Group;
    const char* Value;
    const char* Remark;
};

const TStandardTerm kStandardTerms[] = {
    {"TERM_UPPERCASE", "SQL", "UpperCase", "Название функции для приведения к верхнему регистру"},
    {"TERM_FIELD_LEFTBRACKET", "SQL", "[", "Левая скобка при написании имени поля и таблиы"},
    {"TERM_FIELD_RIGHTBRACKET", "SQL", "]", "Правая скобка при написании имени поля и таблиы"},
    {"TERM_FIELD_ASPOSTFIX", "SQL", "_", "Бописыватея символ/символы к алиасу поля"},
};

// The section the user picks among the file's sections; empty when none.
QString ChooseSection(TKvIniFile& AIni, const QString& ACaption)
{
    if (!QFileInfo::exists(AIni.FileName()))
        return QString();
    QStringList sections = AIni.ReadSections();
    const QStringList names = sections;
    int index = 0;
    TKvStringsDialog dialog;
    if (!dialog.ChooseString(index, sections, ACaption) || index < 0 || index >= names.size())
        return QString();
    return names.at(index);
}

} // namespace

void KvCopyDictionary(const TKvSQLDictionary* ASource, TKvSQLDictionary* AAcceptor)
{
    if (!ASource || !AAcceptor || ASource == AAcceptor)
        return;
    AAcceptor->Items().ItemsClear();
    const TKvSQLDictItems& items = ASource->Items();
    for (int i = 0; i < items.Count(); ++i) {
        const TKvSQLDictItem* item = items.GetKvSQLDictItem(i);
        AAcceptor->Items().AddTerm(item->Name, item->Group, item->Value, item->Remark);
    }
    AAcceptor->SetReadyDictFileName(ASource->ReadyDictFileName());
}

bool KvIsTermPresents(const TKvSQLDictionary* ADictionary, const QString& AName)
{
    return ADictionary && ADictionary->Items().IndexOf(AName) >= 0;
}

void KvFillDictionary(TKvSQLDictionary* ADictionary)
{
    if (!ADictionary)
        return;
    for (const TStandardTerm& t : kStandardTerms) {
        const QString name = QString::fromUtf8(t.Name);
        if (!KvIsTermPresents(ADictionary, name))
            ADictionary->Items().AddTerm(name, QString::fromUtf8(t.Group), QString::fromUtf8(t.Value),
                                         QString::fromUtf8(t.Remark));
    }
}

bool KvExportDictionary(TKvSQLDictionary* ADictionary, const QString& AFileName)
{
    if (!ADictionary)
        return false;
    TKvIniFile ini(AFileName);
    const QString section = ChooseSection(ini, QStringLiteral("Выберите куда загрузитьсловарь"));
    if (section.isEmpty())
        return false;
    ADictionary->SaveToIni(&ini, section);
    ini.UpdateFile();
    return true;
}

bool KvImportDictionary(TKvSQLDictionary* ADictionary, const QString& AFileName)
{
    if (!ADictionary)
        return false;
    TKvIniFile ini(AFileName);
    const QString section = ChooseSection(ini, QStringLiteral("Вберите откуда загрузить словарь"));
    if (section.isEmpty())
        return false;
    ADictionary->LoadFromIni(&ini, section);
    return true;
}

bool KvEditDictionary(TKvSQLDictionary* ADictionary, QWidget* AParent)
{
    if (!ADictionary)
        return false;
    TfrmKvSQLDictionary form(AParent);
    KvCopyDictionary(ADictionary, form.Dictionary());
    form.PrepareGrid();
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    KvCopyDictionary(form.Dictionary(), ADictionary);
    return true;
}

// ---------------------------------------------------------------------------------------------

// The dialog's widgets, named as their objects are.
struct TfrmKvSQLDictionary::Ui {
    TKvCoolDBGrid* grdMain;
    TKvComPanel* KvComPanel1;
    QToolBar* ToolBar;
    QAction* actAdd;
    QAction* actDelete;
    QAction* actFill;
    QAction* actClear;
    QAction* actUp;
    QAction* actDown;
    QAction* actImport;
    QAction* actExport;
    QAction* actDictionaries;
    QAction* actFind;
    QAction* actFindAgain;
};

TfrmKvSQLDictionary::TfrmKvSQLDictionary(QWidget* AParent) : QDialog(AParent), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("frmKvSQLDictionary"));
    setWindowTitle(QStringLiteral("Настройка словаря"));
    resize(720, 420);
    FDictionary = new TKvSQLDictionary(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ui->ToolBar = new QToolBar(this);
    ui->ToolBar->setIconSize(QSize(16, 16));
    ui->ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(ui->ToolBar);
    ui->grdMain = new TKvCoolDBGrid(this);
    ui->grdMain->setObjectName(QStringLiteral("grdMain"));
    layout->addWidget(ui->grdMain, 1);
    ui->KvComPanel1 = new TKvComPanel(this);
    ui->KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    layout->addWidget(ui->KvComPanel1);

    // The tool bar shows each command as a picture of the icon theme with its hint, so that all of
    // them stand on it at the dialog's width; one without its picture shows its caption.
    auto action = [this](const char* name, const QString& caption, const QString& hint, const QString& key,
                         void (TfrmKvSQLDictionary::*run)(), const char* picture = nullptr) {
        auto* a = new QAction(caption, this);
        if (picture)
            a->setIcon(QIcon::fromTheme(QLatin1String(picture)));
        a->setObjectName(QLatin1String(name));
        a->setToolTip(KvPlainToolTip(hint));
        if (!key.isEmpty())
            a->setShortcut(KvHotKeyToShortCut(key));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        if (run)
            connect(a, &QAction::triggered, this, [this, run] { KvGuard([this, run] { (this->*run)(); }, this); });
        return a;
    };
    ui->actAdd = action("actAdd", QStringLiteral("Добавить строку"), QStringLiteral("Добавить еще строку"),
                        QStringLiteral("Shift+F2"), &TfrmKvSQLDictionary::RunAdd, "list-add");
    ui->actDelete = action("actDelete", QStringLiteral("Удалить строку"), QStringLiteral("Удалить текущую строку"),
                           QStringLiteral("F8"), &TfrmKvSQLDictionary::RunDelete, "list-remove");
    ui->actFill = action("actFill", QStringLiteral("Заполнить словарь"), QStringLiteral("Заполнить словарь"), QString(),
                         &TfrmKvSQLDictionary::RunFill, "tools-wizard");
    ui->actClear = action("actClear", QStringLiteral("Удалить все"), QStringLiteral("Удалить все строки"),
                          QStringLiteral("Shift+F8"), &TfrmKvSQLDictionary::RunClear, "edit-clear-all");
    ui->actUp = action("actUp", QStringLiteral("Строку вверх"), QStringLiteral("Поднять строку вверх"),
                       QStringLiteral("Ctrl+Up"), &TfrmKvSQLDictionary::RunUp, "go-up");
    ui->actDown = action("actDown", QStringLiteral("Строку вниз"), QStringLiteral("Опустить строку вниз"),
                         QStringLiteral("Ctrl+Down"), &TfrmKvSQLDictionary::RunDown, "go-down");
    ui->actImport = action("actImport", QStringLiteral("Импорт из стандартных"),
                           QStringLiteral("Импорт из стандартных"), QStringLiteral("Ctrl+I"),
                           &TfrmKvSQLDictionary::RunImport, "document-import");
    ui->actExport = action("actExport", QStringLiteral("Экспорт в стандартные"),
                           QStringLiteral("Экспорт в стандартные"), QStringLiteral("Ctrl+E"),
                           &TfrmKvSQLDictionary::RunExport, "document-export");
    ui->actDictionaries = action("actDictionaries", QStringLiteral("Управление словарями"),
                                 QStringLiteral("Управление словарями"), QString(),
                                 &TfrmKvSQLDictionary::RunDictionaries, "configure");
    ui->actFind = action("actFind", QStringLiteral("Найти"), QStringLiteral("Найти"), QStringLiteral("Ctrl+F"),
                         nullptr);
    ui->actFindAgain = action("actFindAgain", QStringLiteral("Продолжить поиск"), QStringLiteral("Продолжить поиск"),
                              QStringLiteral("F3"), nullptr);

    ui->ToolBar->addAction(ui->actAdd);
    ui->ToolBar->addAction(ui->actDelete);
    ui->ToolBar->addAction(ui->actFill);
    ui->ToolBar->addAction(ui->actClear);
    ui->ToolBar->addSeparator();
    ui->ToolBar->addAction(ui->actUp);
    ui->ToolBar->addAction(ui->actDown);
    ui->ToolBar->addSeparator();
    ui->ToolBar->addAction(ui->actImport);
    ui->ToolBar->addAction(ui->actExport);
    ui->ToolBar->addAction(ui->actDictionaries);

    auto* popup = new QMenu(this);
    popup->addAction(ui->actAdd);
    popup->addAction(ui->actDelete);
    popup->addAction(ui->actClear);
    popup->addSeparator();
    popup->addAction(ui->actUp);
    popup->addAction(ui->actDown);
    popup->addSeparator();
    popup->addAction(ui->actImport);
    popup->addAction(ui->actExport);
    ui->grdMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->grdMain, &QWidget::customContextMenuRequested, popup,
            [this, popup](const QPoint& p) { popup->popup(ui->grdMain->viewport()->mapToGlobal(p)); });
}

TfrmKvSQLDictionary::~TfrmKvSQLDictionary() = default;

void TfrmKvSQLDictionary::PrepareGrid()
{
    ui->grdMain->ClearCols();
    ui->grdMain->AddCol(QLatin1String(kCols[0]), QStringLiteral("Название"), 20, QString(), ctNone);
    ui->grdMain->AddCol(QLatin1String(kCols[1]), QStringLiteral("Группа"), 10, QStringLiteral("SQL;MODE;"), ctSmall);
    ui->grdMain->AddCol(QLatin1String(kCols[2]), QStringLiteral("Значение"), 18, QString(), ctNone);
    ui->grdMain->AddCol(QLatin1String(kCols[3]), QStringLiteral("Примечания"), 50, QString(), ctNone);
    ui->grdMain->Prepare();
    Tune();
}

QString TfrmKvSQLDictionary::CurrentName() const
{
    TClientDataSet* ds = ui->grdMain->DataSet();
    if (!ds->Active() || (ds->Bof() && ds->Eof()))
        return QString();
    return ds->FieldByName(QLatin1String(kCols[0]))->AsString();
}

void TfrmKvSQLDictionary::GotoName(const QString& AName)
{
    TClientDataSet* ds = ui->grdMain->DataSet();
    ds->First();
    while (!ds->Eof()) {
        if (ds->FieldByName(QLatin1String(kCols[0]))->AsString() == AName)
            return;
        ds->Next();
    }
    ds->Last();
}

void TfrmKvSQLDictionary::Tune()
{
    TClientDataSet* ds = ui->grdMain->DataSet();
    if (!ds->Active())
        ds->Open();
    const QString current = CurrentName();
    ds->DisableControls();
    ui->grdMain->DeleteAll();
    const TKvSQLDictItems& items = FDictionary->Items();
    for (int i = 0; i < items.Count(); ++i) {
        const TKvSQLDictItem* item = items.GetKvSQLDictItem(i);
        const QString values[] = {item->Name, item->Group, item->Value, item->Remark};
        ds->Append();
        for (int k = 0; k < 4; ++k)
            ds->FieldByName(QLatin1String(kCols[k]))->SetAsString(values[k]);
        ds->Post();
    }
    GotoName(current);
    ds->EnableControls();
}

void TfrmKvSQLDictionary::Apply()
{
    TClientDataSet* ds = ui->grdMain->DataSet();
    if (!ds->Active())
        return;
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    FDictionary->Items().ItemsClear();
    const QString current = CurrentName();
    ds->DisableControls();
    ds->First();
    while (!ds->Eof()) {
        FDictionary->Items().AddTerm(ds->FieldByName(QLatin1String(kCols[0]))->AsString(),
                                     ds->FieldByName(QLatin1String(kCols[1]))->AsString(),
                                     ds->FieldByName(QLatin1String(kCols[2]))->AsString(),
                                     ds->FieldByName(QLatin1String(kCols[3]))->AsString());
        ds->Next();
    }
    GotoName(current);
    ds->EnableControls();
}

void TfrmKvSQLDictionary::done(int AResult)
{
    if (AResult != mrCancel && AResult != QDialog::Rejected) {
        if (!KvGuard([this] { Apply(); }, this))
            return;
    }
    QDialog::done(AResult);
}

bool TfrmKvSQLDictionary::PresetsFileExists()
{
    const QString file = FDictionary->ReadyDictFileName();
    if (!file.isEmpty() && QFileInfo::exists(file))
        return true;
    Dialogs().ShowMessage(kNoPresets + file);
    return false;
}

void TfrmKvSQLDictionary::RunAdd()
{
    ui->grdMain->AddLine();
}

void TfrmKvSQLDictionary::RunDelete()
{
    if (YesNo(QStringLiteral("Удалить строку?")))
        ui->grdMain->DeleteLine();
}

void TfrmKvSQLDictionary::RunFill()
{
    if (!YesNo(QStringLiteral("Заполнить словарь?")))
        return;
    Apply();
    KvFillDictionary(FDictionary);
    Tune();
}

void TfrmKvSQLDictionary::RunClear()
{
    if (YesNo(QStringLiteral("Удалить все строки?")))
        ui->grdMain->DeleteAll();
}

void TfrmKvSQLDictionary::RunUp()
{
    ui->grdMain->MoveLineUp();
}

void TfrmKvSQLDictionary::RunDown()
{
    ui->grdMain->MoveLineDown();
}

void TfrmKvSQLDictionary::RunImport()
{
    if (!PresetsFileExists())
        return;
    Apply();
    KvImportDictionary(FDictionary, FDictionary->ReadyDictFileName());
    Tune();
}

void TfrmKvSQLDictionary::RunExport()
{
    if (!YesNo(QStringLiteral("Вы уверены, что хотите заменить словарь?")))
        return;
    if (!PresetsFileExists())
        return;
    Apply();
    KvExportDictionary(FDictionary, FDictionary->ReadyDictFileName());
}

void TfrmKvSQLDictionary::RunDictionaries()
{
    if (FDictionary->ReadyDictFileName().isEmpty()) {
        Dialogs().ShowMessage(kNoPresets);
        return;
    }
    TKvIniFile ini(FDictionary->ReadyDictFileName());
    // Written from the dialog's OK: a file that cannot be written keeps the dialog open.
    KvIniFileManager(&ini, this, [&ini] {
        if (ini.Updating())
            ini.UpdateFile();
    });
}
