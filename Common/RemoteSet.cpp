#include "Common/RemoteSet.h"

#include "Common/UlvoWorkstation.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/KvIniFile.h"
#include "foundation/search/KvStringsDialog.h"
#include "foundation/KvUtils.h"
#include "Common/CommonProcedures.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/ui/DBGridColumns.h"
#include "framework/ui/DBGridModel.h"

#include <QAction>
#include <QFileInfo>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kName = QStringLiteral("REMOTENAME");
const QString kPath = QStringLiteral("REMOTEPATH");
const QString kId = QStringLiteral("REMOTEID");
const QString kAppPathVariable = QStringLiteral("%APP_PATH%");

QAction* NewAction(QWidget* owner, const char* name, const QString& caption, const QKeySequence& shortcut)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
    return a;
}

} // namespace

TfrmRemoteSet::TfrmRemoteSet(QWidget* AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmRemoteSet"));
    setWindowTitle(QStringLiteral("Настройка путей конфигураций"));
    resize(640, 360);
    auto* layout = new QVBoxLayout(this);
    FUi.tbMain = new QToolBar(this);
    FUi.tbMain->setObjectName(QStringLiteral("tbMain"));
    layout->addWidget(FUi.tbMain);
    FUi.grdRemote = new TKvCoolDBGrid(this);
    FUi.grdRemote->setObjectName(QStringLiteral("grdRemote"));
    FUi.grdRemote->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(FUi.grdRemote, 1);
    FUi.pnlButtons = new TKvComPanel(this);
    FUi.pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    layout->addWidget(FUi.pnlButtons);

    FUi.actAdd = NewAction(this, "actAdd", QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert));
    FUi.actDelete = NewAction(this, "actDelete", QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    FUi.actUp = NewAction(this, "actUp", QStringLiteral("Поднять переменную"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    FUi.actDown = NewAction(this, "actDown", QStringLiteral("Опустить переменную"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    FUi.actDeleteAll = NewAction(this, "actDeleteAll", QStringLiteral("Удалить все "),
                             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Delete));
    FUi.actInsertVariable = NewAction(this, "actInsertVariable", QStringLiteral("Вставить переменную"), QKeySequence());
    FUi.actChooseFolder = NewAction(this, "actChooseFolder", QStringLiteral("Указать путь"), QKeySequence(Qt::CTRL | Qt::Key_O));
    FUi.tbMain->addAction(FUi.actAdd);
    FUi.tbMain->addAction(FUi.actDelete);
    FUi.tbMain->addSeparator();
    FUi.tbMain->addAction(FUi.actUp);
    FUi.tbMain->addAction(FUi.actDown);
    FUi.tbMain->addAction(FUi.actDeleteAll);
    FUi.tbMain->addSeparator();
    FUi.tbMain->addAction(FUi.actInsertVariable);
    FUi.tbMain->addAction(FUi.actChooseFolder);
    FUi.grdRemote->addActions({FUi.actAdd, FUi.actDelete, FUi.actUp, FUi.actDown, FUi.actDeleteAll,
                               FUi.actInsertVariable, FUi.actChooseFolder});
    // Wide enough for the whole tool bar: no command hides behind its extension button.
    const QMargins margins = layout->contentsMargins();
    resize(std::max(width(), FUi.tbMain->sizeHint().width() + margins.left() + margins.right()), height());

    KvConnect(FUi.actAdd, &QAction::triggered, this, [this](auto&&...) { AddRow(); });
    KvConnect(FUi.actDelete, &QAction::triggered, this, [this](auto&&...) { DeleteRow(); });
    KvConnect(FUi.actUp, &QAction::triggered, this, [this](auto&&...) { MoveUp(); });
    KvConnect(FUi.actDown, &QAction::triggered, this, [this](auto&&...) { MoveDown(); });
    KvConnect(FUi.actDeleteAll, &QAction::triggered, this, [this](auto&&...) { DeleteAll(); });
    KvConnect(FUi.actInsertVariable, &QAction::triggered, this, [this](auto&&...) { InsertVariable(); });
    KvConnect(FUi.actChooseFolder, &QAction::triggered, this, [this](auto&&...) { ChooseFolder(); });
    // A double click on a row closes the list with OK, in the cell's editor too.
    FUi.grdRemote->OnDblClick = [this](QObject*) { done(mrOk); };
}

void TfrmRemoteSet::Prepare(const QString& AFileName)
{
    FUi.grdRemote->ClearCols();
    FUi.grdRemote->AddCol(kName, QStringLiteral("Название настройки"), 30, QString(), ctNone);
    FUi.grdRemote->AddCol(kPath, QStringLiteral("Путь к настройке"), 50, QString(), ctNone);
    FUi.grdRemote->AddCol(kId, QStringLiteral("N"), 10, QString(), ctNone);
    FUi.grdRemote->Prepare();
    TDBGridColumns& columns = FUi.grdRemote->GridModel()->Columns();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i].FieldName() == kId)
            columns[i].SetVisible(false);
    if (columns.OnChange)
        columns.OnChange();
    FFileName = AFileName;
    LoadFromFile(AFileName);
}

int TfrmRemoteSet::RowCount() const
{
    return FUi.grdRemote->DataSet()->RecordCount();
}

QStringList TfrmRemoteSet::Row(int AIndex) const
{
    TClientDataSet* ds = FUi.grdRemote->DataSet();
    const int keep = ds->RecNo();
    ds->SetRecNo(AIndex + 1);
    const QStringList row{ds->FieldByName(kName)->AsString(), ds->FieldByName(kPath)->AsString(),
                          ds->FieldByName(kId)->AsString()};
    if (keep > 0)
        ds->SetRecNo(keep);
    return row;
}

void TfrmRemoteSet::AppendRow(const QString& AName, const QString& APath)
{
    TClientDataSet* ds = FUi.grdRemote->DataSet();
    if (!ds->Active())
        ds->Open();
    ds->Append();
    ds->FieldByName(kName)->SetAsString(AName);
    ds->FieldByName(kPath)->SetAsString(APath);
    ds->Post();
}

void TfrmRemoteSet::LoadFromFile(const QString& AFileName)
{
    TClientDataSet* ds = FUi.grdRemote->DataSet();
    FUi.grdRemote->DeleteAll();
    QStringList names, paths, ids;
    {
        TKvIniFile ini(AFileName);
        names = ini.ReadStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_APPS"));
        paths = ini.ReadStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_PATHS"));
        ids = ini.ReadStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_ID"));
        bool counted = false;
        while (ids.size() < names.size()) {
            ids << QString::number(ini.GetGenerator(KvConfigSection, QStringLiteral("REMOTEID")));
            counted = true;
        }
        if (counted)
            ini.UpdateFile();
    }
    for (int i = 0; i < names.size(); ++i) {
        ds->Append();
        ds->FieldByName(kName)->SetAsString(names.at(i));
        ds->FieldByName(kPath)->SetAsString(paths.value(i));
        ds->FieldByName(kId)->SetAsString(ids.value(i));
        ds->Post();
    }
    ds->First();
}

void TfrmRemoteSet::SaveToFile(const QString& AFileName)
{
    TClientDataSet* ds = FUi.grdRemote->DataSet();
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    TKvIniFile ini(AFileName);
    QStringList names, paths, ids;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (ds->FieldByName(kId)->AsString().trimmed().isEmpty()) {
            ds->Edit();
            ds->FieldByName(kId)->SetAsString(QString::number(ini.GetGenerator(KvConfigSection, QStringLiteral("REMOTEID"))));
            ds->Post();
        }
        names << ds->FieldByName(kName)->AsString();
        paths << ds->FieldByName(kPath)->AsString();
        ids << ds->FieldByName(kId)->AsString();
    }
    ini.WriteStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_APPS"), names);
    ini.WriteStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_PATHS"), paths);
    ini.WriteStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_ID"), ids);
    ini.UpdateFile();
}

QString TfrmRemoteSet::SeeRemoteCaption(const QString& APath)
{
    QString file;
    try {
        QString folder = APath;
        if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('\\');
        file = KvResolvePath(folder + QStringLiteral("remote.ini"));
    } catch (const EKvException&) {
        file.clear();
    }
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        Dialogs().ShowMessage(QStringLiteral("Каталог конфигурирования указан неверно."));
        return QString();
    }
    TKvIniFile ini(file);
    return ini.ReadString(KvConfigSection, QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"), QString());
}

void TfrmRemoteSet::AddRow()
{
    FUi.grdRemote->DataSet()->Append();
    FAdding = true;
    ChooseFolder();
}

void TfrmRemoteSet::DeleteRow()
{
    if (FUi.grdRemote->DataSet()->IsEmpty() && FUi.grdRemote->DataSet()->State() != dsInsert)
        return;
    if (KvAskOkCancel(QStringLiteral("Удалить текущую строку?"))) {
        TClientDataSet* ds = FUi.grdRemote->DataSet();
        if (ds->State() == dsInsert)
            ds->Cancel();
        else
            FUi.grdRemote->DeleteLine();
    }
}

void TfrmRemoteSet::MoveUp()
{
    FUi.grdRemote->MoveLineUp();
}

void TfrmRemoteSet::MoveDown()
{
    FUi.grdRemote->MoveLineDown();
}

void TfrmRemoteSet::DeleteAll()
{
    if (KvAskOkCancel(QStringLiteral("Удалить все строки?"))) {
        TClientDataSet* ds = FUi.grdRemote->DataSet();
        if (ds->State() == dsInsert || ds->State() == dsEdit)
            ds->Cancel();
        FUi.grdRemote->DeleteAll();
    }
}

void TfrmRemoteSet::InsertVariable()
{
    QStringList values{QStringLiteral("%APP_PATH% - Путь к приложению")};
    int index = 0;
    TKvStringsDialog dialog(this);
    if (!dialog.ChooseString(index, values, QStringLiteral("Выберите переменную")))
        return;
    TClientDataSet* ds = FUi.grdRemote->DataSet();
    if (ds->IsEmpty() && ds->State() != dsInsert)
        return;
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    ds->FieldByName(kPath)->SetAsString(kAppPathVariable + ds->FieldByName(kPath)->AsString());
    ds->Post();
}

void TfrmRemoteSet::ChooseFolder()
{
    TClientDataSet* ds = FUi.grdRemote->DataSet();
    const bool adding = FAdding;
    FAdding = false;
    if (ds->IsEmpty() && ds->State() != dsInsert)
        return;
    QString start = ds->FieldByName(kPath)->AsString();
    try {
        start = KvResolvePath(KvChangeWord(start, kAppPathVariable, ::ApplicationPath()));
    } catch (const EKvException&) {
        start.clear();
    }
    const QString folder = Dialogs().SelectFolder(QStringLiteral("Выбор каталога настройки"), start);
    if (folder.isEmpty()) {
        if (adding || ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
        return;
    }
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    ds->FieldByName(kPath)->SetAsString(folder);
    ds->FieldByName(kName)->SetAsString(SeeRemoteCaption(folder));
    ds->Post();
}

void TfrmRemoteSet::done(int r)
{
    TClientDataSet* ds = FUi.grdRemote->DataSet();
    if (r == mrOk)
        KvCommitCellEditor(FUi.grdRemote);
    if (r == mrOk && (ds->State() == dsEdit || ds->State() == dsInsert))
        ds->Post();
    FSelectedRemoteName = ds->IsEmpty() ? QString() : ds->FieldByName(kName)->AsString();
    if (r == mrOk && !FFileName.isEmpty())
        SaveToFile(FFileName);
    QDialog::done(r);
}
