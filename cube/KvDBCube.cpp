#include "cube/KvDBCube.h"

#include "cube/CubeAggType.h"
#include "cube/CubeEngineViews.h"
#include "cube/CubeExport.h"
#include "cube/CubeGrid.h"
#include "cube/CubeSelector.h"
#include "cube/KvDBCubeChart.h"
#include "data/KvMetaSource.h"
#include "data/KvMetaSourceViews.h"
#include "framework/db/ClientDataSet.h"
#include "foundation/KvIniFile.h"
#include "foundation/search/KvStringsDialog.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Published.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemInfo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

KV_PUBLISH(TKvDBCube, RunTranspose);
KV_PUBLISH(TKvDBCube, RunFilter);
KV_PUBLISH(TKvDBCube, RunFacts);
KV_PUBLISH(TKvDBCube, RunPercent);
KV_PUBLISH(TKvDBCube, RunDrillDown);
KV_PUBLISH(TKvDBCube, RunChart);
KV_PUBLISH(TKvDBCube, RunFind);
KV_PUBLISH(TKvDBCube, RunFindAgain);
KV_PUBLISH(TKvDBCube, RunExportWord);
KV_PUBLISH(TKvDBCube, RunExportExcel);
KV_PUBLISH(TKvDBCube, RunExportHTML);
KV_PUBLISH(TKvDBCube, RunRefresh);
KV_PUBLISH(TKvDBCube, RunPrefer);
KV_PUBLISH(TKvDBCube, RunPreferTune);
KV_PUBLISH(TKvDBCube, RunShowPreferItems);

namespace {
const QString kSaveItem = QStringLiteral("Сохранить...");
const QString kNone = QStringLiteral("CUBE_NONE");
const QString kHor = QStringLiteral("CUBE_HOR");
const QString kVer = QStringLiteral("CUBE_VER");
const QString kCasePrefix = QStringLiteral("CUBE_CASE_");
const QString kExportDir = QStringLiteral("CUBE_EXPORTDIR");

// The caption of a chosen menu item without its first "&"; empty for any other sender.
QString MenuCaption(QObject* Sender)
{
    return KvDropDownCaption(Sender);
}
} // namespace

// The component's other published methods are reached by name too ("Component.Build" on a button).
// None of them takes a sender: the pressed command is passed over, and the three that name a saved
// layout take the name from the command's caption (the entry or the button the user pressed).
static const bool kvPublished_TKvDBCube_Others [[maybe_unused]] = [] {
    using TCall = TPublished<void(QObject*)>;
    const QMetaObject* mo = &TKvDBCube::staticMetaObject;
    TCall::Register(mo, QStringLiteral("Build"), [](QObject* obj, QObject*) { static_cast<TKvDBCube*>(obj)->Build(); });
    TCall::Register(mo, QStringLiteral("Tune"), [](QObject* obj, QObject*) { static_cast<TKvDBCube*>(obj)->Tune(); });
    // Prepare builds the commands' controls afresh: pressed from one of them, it runs once the
    // press is over, not under the button and the action it is about to replace.
    TCall::Register(mo, QStringLiteral("Prepare"), [](QObject* obj, QObject* Sender) {
        auto* cube = static_cast<TKvDBCube*>(obj);
        if (!Sender) {
            cube->Prepare();
            return;
        }
        QTimer::singleShot(0, cube, [cube] { KvGuard([cube] { cube->Prepare(); }, cube); });
    });
    TCall::Register(mo, QStringLiteral("IsCubeReady"),
                    [](QObject* obj, QObject*) { (void)static_cast<TKvDBCube*>(obj)->IsCubeReady(); });
    TCall::Register(mo, QStringLiteral("KeepPreferItem"),
                    [](QObject* obj, QObject* Sender) { static_cast<TKvDBCube*>(obj)->KeepPreferItem(MenuCaption(Sender)); });
    TCall::Register(mo, QStringLiteral("SharePreferItem"),
                    [](QObject* obj, QObject* Sender) { static_cast<TKvDBCube*>(obj)->SharePreferItem(MenuCaption(Sender)); });
    TCall::Register(mo, QStringLiteral("DeletePreferItem"), [](QObject* obj, QObject* Sender) {
        static_cast<TKvDBCube*>(obj)->DeletePreferItem(MenuCaption(Sender));
    });
    return true;
}();

// ---------------------------------------------------------------------------------------------
// TCubeLocateManager

TCubeLocateManager::TCubeLocateManager(QObject* AOwner) : TLocateManager(AOwner)
{
    SetRegistryPackageName(QStringLiteral("Ulvo"));
    SetRegistryAppName(QStringLiteral("CubeSearch"));
}

void TCubeLocateManager::FillFieldList(TfrmLocateDlg* ALocateDlg)
{
    QStringList captions;
    TCubeEngine* engine = FCubeGrid ? FCubeGrid->CubeEngine() : nullptr;
    if (engine && engine->CubeSource())
        for (int i = 0; i < engine->Rows().Count(); ++i) {
            const QString name = engine->Rows().Items(i)->FieldName();
            const QString label = engine->CubeSource()->GetLabelByFieldName(name);
            captions << (label.isEmpty() ? name : label);
        }
    ALocateDlg->SetFieldList(captions);
    int index = ALocateDlg->IndexOfField(ALocateDlg->FieldName());
    if (index < 0 && ALocateDlg->FieldCount() > 0) {
        index = 0;
        ALocateDlg->SetFieldName(ALocateDlg->FieldCaption(0));
    }
    ALocateDlg->SetFieldIndex(index);
}

void TCubeLocateManager::Find(bool, QChar)
{
    TCubeEngine* engine = FCubeGrid ? FCubeGrid->CubeEngine() : nullptr;
    if (!engine || engine->Rows().Count() == 0) {
        Dialogs().ShowMessage(QStringLiteral("Нет ни одного поля по которому может производться поиск"));
        return;
    }
    TfrmLocateDlg dlg(FCubeGrid);
    LoadSearch(&dlg);
    if (Dialogs().ExecModal(&dlg) == mrOk && !dlg.SearchText().trimmed().isEmpty()) {
        Register = dlg.Register();
        Condition = dlg.Condition();
        dlg.SetFieldName(dlg.FieldText());
        if (!RunFind(true, &dlg))
            Dialogs().ShowMessage(QStringLiteral("Не найдено: ") + dlg.FieldText());
    }
    SaveSearch(&dlg);
}

void TCubeLocateManager::FindAgain()
{
    TfrmLocateDlg dlg(FCubeGrid);
    LoadSearch(&dlg);
    if (dlg.SearchText().isEmpty()) {
        Find(false, QLatin1Char(' '));
        return;
    }
    Register = dlg.Register();
    Condition = dlg.Condition();
    if (!RunFind(false, &dlg))
        Dialogs().ShowMessage(QStringLiteral("Не найдено: ") + dlg.FieldText());
}

bool TCubeLocateManager::RunFind(bool AFirst, TfrmLocateDlg* ALocateDlg)
{
    TCubeEngine* engine = FCubeGrid ? FCubeGrid->CubeEngine() : nullptr;
    const int col = ALocateDlg->FieldIndex();
    if (!engine || !engine->Active() || col < 0 || col >= engine->Rows().Count())
        return false;
    const TCubeEngineCells& cells = engine->CubeEngineCells();
    const qint64 header = engine->CubeGridHeaders().ColInfo().RowCount;
    const QString search = ALocateDlg->SearchText();
    for (qint64 r = AFirst ? header : header + FCubeGrid->Row() + 1; r < cells.RowCount(); ++r)
        if (Accept(cells.Cells(col, r).ValueStr, search)) {
            FCubeGrid->SetRow(int(r - header));
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TKvDBCube

TKvDBCube::TKvDBCube(QWidget* AOwner)
    : TKvContainer(AOwner), FCubeSource(new TCubeSource(this)), FCubeEngine(new TCubeEngine(this)),
      FCubeGrid(new TCubeGrid(this)), FCubeLocateManager(new TCubeLocateManager(this))
{
    setObjectName(QStringLiteral("Component"));
    FCubeGrid->setObjectName(QStringLiteral("CubeGrid"));
    CubeClientLayout(this)->addWidget(FCubeGrid, 1);
    FCubeGrid->SetAvailableDimensionColor(clGray);
    FCubeGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FCubeGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowPopupMenu(FCubeGrid->mapToGlobal(p)); });
    FCubeGrid->SetOnKeyDown([this](QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && DefaultProcedure())
            ExecuteDefaultAction(this);
    });
    FCubeLocateManager->SetCubeGrid(FCubeGrid);
}

TKvDBCube::~TKvDBCube()
{
    FPreferList.ClearList();
    // The grid and the engine go before the source they read.
    delete FCubeGrid;
    delete FCubeEngine;
    delete FCubeSource;
}

void TKvDBCube::Build()
{
    if (!parentWidget())
        return;
    FCubeSource->SetActive(false);
    FCubeEngine->Cases().Clear();
    FCubeEngine->Cols().Clear();
    FCubeEngine->Rows().Clear();
    FCubeSource->ClearCache();
    FCubeSource->Fields().Clear();
    FCubeSource->SetDataSet(FMetaSource ? FMetaSource->DataSet() : nullptr);
    FCubeEngine->SetCubeSource(FCubeSource);
    FCubeGrid->SetCubeEngine(FCubeEngine);
    if (!FMetaSource)
        return;
    const TKvMetaFields& fields = FMetaSource->MetaData()->MetaFields;
    static const QStringList factSwitches{QStringLiteral("CUBE_SUM"), QStringLiteral("CUBE_AVG"),
                                          QStringLiteral("CUBE_MIN"), QStringLiteral("CUBE_MAX"),
                                          QStringLiteral("CUBE_COUNT")};
    static const TAggregationType factTypes[] = {atSum, atAvg, atMin, atMax, atCount};
    static const QStringList dateSwitches{QStringLiteral("CUBE_YEAR"), QStringLiteral("CUBE_QUARTER"),
                                          QStringLiteral("CUBE_MONTH"), QStringLiteral("CUBE_WEEK"),
                                          QStringLiteral("CUBE_DAY")};
    static const TDateInterval dateSplits[] = {diYear, diQuarter, diMonth, diWeek, diDay};
    for (int i = 0; i < fields.Count(); ++i) {
        const TKvMetaField* f = fields.GetMetaField(i);
        const QString name = f->FieldNameSolid();
        const QString caption = f->FieldCaption;
        if (f->SwitchOn(QStringLiteral("CUBE_DIM"))) {
            FCubeSource->Fields().AddField(name, cftDimension, caption);
            if (FCubeEngine->Rows().Count() == 0)
                FCubeEngine->Rows().AddName(name);
        }
        bool fact = false;
        for (const QString& s : factSwitches)
            fact = fact || f->SwitchOn(s);
        if (fact) {
            FCubeSource->Fields().AddField(name, cftCase, caption);
            TCubeCase* c = FCubeEngine->Cases().AddCase(name);
            const QString format = f->SwitchValue(QStringLiteral("CUBE_FORMAT"));
            c->SetDisplayFormat(f->SwitchOn(QStringLiteral("CUBE_FORMAT")) && !format.isEmpty() ? format
                                                                                             : QStringLiteral(",0.00"));
            for (int k = 0; k < factSwitches.size(); ++k)
                if (f->SwitchOn(factSwitches[k]))
                    c->SetAggregationType(factTypes[k]);
        }
        TDateSplit split;
        for (int k = 0; k < dateSwitches.size(); ++k)
            if (f->SwitchOn(dateSwitches[k]))
                split.Include(dateSplits[k]);
        if (!split.IsEmpty())
            FCubeSource->Fields().AddField(name, cftDate, caption)->SetDateSplit(split);
    }
}

void TKvDBCube::Tune()
{
    FCubeSource->SetActive(true);
    FCubeEngine->SetActive(true);
    FActive = true;
}

void TKvDBCube::Prepare()
{
    TKvContainer::Prepare();
    if (FMetaSource && FMetaSource->DataSet()) {
        Tune();
        FCubeGrid->SetOnDblClick([this](QObject* Sender) { ExecuteDefaultAction(Sender); });
    } else {
        Dialogs().ShowMessage(CubeSourceNotSetText());
    }
}

void TKvDBCube::FormButtons()
{
    auto bind = [this](void (TKvDBCube::*m)(QObject*)) {
        QPointer<TKvDBCube> self(this);
        return TNotifyEvent([self, m](QObject* s) {
            if (self)
                (self.data()->*m)(s);
        });
    };
    auto add = [&](const char* text, void (TKvDBCube::*m)(QObject*), const char* name) {
        AddButton(QString::fromUtf8(text), bind(m));
        Bill.Items(Bill.Count() - 1)->ButtonProcedureName = QString::fromLatin1(name);
    };
    add(" Ctrl+T       | Транспонировать      | CUBE_TRANSPOSE  |           |", &TKvDBCube::RunTranspose, "RunTranspose");
    add(" Ctrl+I       | Фильтровать          | CUBE_FILTER     |           |", &TKvDBCube::RunFilter, "RunFilter");
    add(" Ctrl+S       | Отображать факты     | CUBE_FACTS      |           |", &TKvDBCube::RunFacts, "RunFacts");
    add(" Ctrl+P       | Отобраэжать проценты | CUBE_PERCENT    |           |", &TKvDBCube::RunPercent, "RunPercent");
    add(" Return       | Содержимое           | CUBE_DRILLDOWN  | DEFAULT   |", &TKvDBCube::RunDrillDown, "RunDrillDown");
    add(" F2           | График               | CUBE_CHART      |           |", &TKvDBCube::RunChart, "RunChart");
    AddMenuLine();
    add(" Ctrl+F       | Найти                | GRID_FIND       |           |", &TKvDBCube::RunFind, "RunFind");
    add(" F3           | Продолжить поиск     | GRID_FIND_AGAIN |           |", &TKvDBCube::RunFindAgain, "RunFindAgain");
    AddMenuLine();
    const QString names = KnowPreferItems();
    AddDropButton(QStringLiteral(" F9           | Предпочтение         | CUBE_PREFER     |           |"),
                  names + QStringLiteral(";-;") + kSaveItem, bind(&TKvDBCube::RunPrefer), -1);
    Bill.Items(Bill.Count() - 1)->ButtonProcedureName = QStringLiteral("RunPrefer");
    add("              | Экспорт в MS Word    | MSWORD          |           |", &TKvDBCube::RunExportWord, "RunExportWord");
    add("              | Экспорт в MS Excel   | MSEXCEL         |           |", &TKvDBCube::RunExportExcel,
        "RunExportExcel");
    add("              | Экспорт в HTML       | MSEXPLORER      |           |", &TKvDBCube::RunExportHTML, "RunExportHTML");
    AddMenuLine();
    add(" F11          | Обновить             | GRID_REFRESH    |           |", &TKvDBCube::RunRefresh, "RunRefresh");
}

bool TKvDBCube::IsCubeReady() const
{
    if (!FMetaSource || !FMetaSource->DataSet() || !FMetaSource->DataSet()->Active())
        return false;
    const TKvMetaFields& fields = FMetaSource->MetaData()->MetaFields;
    for (int i = 0; i < fields.Count(); ++i)
        if (fields.GetMetaField(i)->SwitchOn(QStringLiteral("CUBE_DIM")))
            return true;
    return false;
}

void TKvDBCube::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    {
        TKvIniFile ini(AFileName);
        LoadFromIni(&ini, ASection);
    }
    FPreferList.LoadFromFile(AFileName, ASection);
}

void TKvDBCube::SaveToFile(const QString& AFileName, const QString& ASection)
{
    if (QFile::exists(AFileName))
        QFile::setPermissions(AFileName, QFile::permissions(AFileName) | QFileDevice::WriteOwner);
    {
        TKvIniFile ini(AFileName);
        SaveToIni(&ini, ASection);
        ini.UpdateFile(); // a file that cannot be written is an error for the caller to tell
    }
    FPreferList.SaveToFile(AFileName, ASection);
}

QString TKvDBCube::TuneValue(const QString& AKey, const QString& ADefault) const
{
    for (const QString& line : FTuneStrings) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(AKey, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return ADefault;
}

void TKvDBCube::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    FTuneStrings.clear();
    for (const QString& key : AIniFile->ReadSection(ASection))
        FTuneStrings << key + QLatin1Char('=') + AIniFile->ReadString(ASection, key, QString());
    ApplyTuneStrings();
    FExportDir = TuneValue(kExportDir, QString());
}

void TKvDBCube::ApplyTuneStrings()
{
    // The saved layout replaces the default one of Build: a field it does not name stands on
    // neither side, so a layout naming no field leaves both sides empty.
    FCubeEngine->Cols().Clear();
    FCubeEngine->Rows().Clear();
    for (int i = 0; i < FCubeSource->Fields().Count(); ++i) {
        const QString name = FCubeSource->Fields().Items(i)->FieldName();
        const QString side = TuneValue(name, kNone).trimmed();
        if (side.compare(kHor, Qt::CaseInsensitive) == 0)
            FCubeEngine->Rows().AddName(name);
        else if (side.compare(kVer, Qt::CaseInsensitive) == 0)
            FCubeEngine->Cols().AddName(name);
    }
    TCubeCases& cases = FCubeEngine->Cases();
    for (int i = 0; i < cases.Count(); ++i) {
        const QString v = TuneValue(kCasePrefix + cases.Items(i)->FieldName(), QString()).trimmed();
        bool ok = false;
        const int n = v.toInt(&ok);
        cases.Items(i)->SetVisible(v.isEmpty() || !ok || n != 0);
    }
}

void TKvDBCube::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    for (int i = 0; i < FCubeSource->Fields().Count(); ++i)
        AIniFile->WriteString(ASection, FCubeSource->Fields().Items(i)->FieldName(), kNone);
    for (int i = 0; i < FCubeEngine->Rows().Count(); ++i)
        AIniFile->WriteString(ASection, FCubeEngine->Rows().Items(i)->FieldName(), kHor);
    for (int i = 0; i < FCubeEngine->Cols().Count(); ++i)
        AIniFile->WriteString(ASection, FCubeEngine->Cols().Items(i)->FieldName(), kVer);
    for (int i = 0; i < FCubeEngine->Cases().Count(); ++i)
        AIniFile->WriteBool(ASection, kCasePrefix + FCubeEngine->Cases().Items(i)->FieldName(),
                            FCubeEngine->Cases().Items(i)->Visible());
    AIniFile->WriteString(ASection, kExportDir, FExportDir);
}

void TKvDBCube::ExecuteDefaultAction(QObject*)
{
    TriggerDefaultAction();
}

void TKvDBCube::RunTranspose(QObject*)
{
    if (FCubeEngine->Active() && (FCubeEngine->Rows().Count() > 0 || FCubeEngine->Cols().Count() > 0)) {
        FCubeEngine->Transpose();
        SetModified(true);
    }
}

void TKvDBCube::RunFilter(QObject*)
{
    if (!IsCubeReady())
        return;
    TCubeSelectorDialog dlg;
    dlg.SetCubeEngine(FCubeGrid->CubeEngine());
    dlg.Execute();
}

void TKvDBCube::RunFacts(QObject*)
{
    TCubeAggDialog dlg;
    dlg.SetCubeEngine(FCubeGrid->CubeEngine());
    if (dlg.Execute())
        SetModified(true);
}

void TKvDBCube::RunPercent(QObject*)
{
    if (!IsCubeReady())
        return;
    switch (FCubeGrid->CaseShowAs()) {
    case csmValues:
        FCubeGrid->SetCaseShowAs(csmPercentByRow);
        break;
    case csmPercentByRow:
        FCubeGrid->SetCaseShowAs(csmPercentByCol);
        break;
    default:
        FCubeGrid->SetCaseShowAs(csmValues);
        break;
    }
}

void TKvDBCube::RunDrillDown(QObject*)
{
    if (!IsCubeReady())
        return;
    TDataSet* ds = FMetaSource->DataSet();
    TCubeEngine* engine = FCubeGrid->CubeEngine();
    if ((ds->Bof() && ds->Eof()) || !engine || !engine->Active())
        return;
    FCubeGrid->DoCellDetail();
    TKvMetaSourceViews(*FMetaSource).ShowDataSet(FCubeGrid->CellDetail());
    FCubeGrid->ClearDetail();
}

void TKvDBCube::RunChart(QObject*)
{
    if (!IsCubeReady())
        return;
    QDialog form(window());
    form.setObjectName(QStringLiteral("frmCubeChart"));
    form.setWindowTitle(QStringLiteral("График"));
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        form.resize(qRound(r.width() * 0.9), qRound(r.height() * 0.8));
        form.move(r.center() - form.rect().center());
    }
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chart = new TKvDBCubeChart(&form);
    layout->addWidget(chart);
    FForm = &form;
    chart->SetCubeEngine(FCubeEngine);
    chart->ClearButtons();
    chart->FormButtons();
    QPointer<QDialog> guard(&form);
    chart->AddButton(QStringLiteral(" Esc    | Закрыть   | CLOSE     | DEFAULT      |"), [guard](QObject*) {
        if (guard)
            guard->done(mrOk);
    });
    chart->Prepare();
    Dialogs().ExecModal(&form);
}

void TKvDBCube::RunFind(QObject*) { FCubeLocateManager->Find(false, QLatin1Char(' ')); }

void TKvDBCube::RunFindAgain(QObject*)
{
    if (FCubeEngine->Rows().Count() > 0)
        FCubeLocateManager->FindAgain();
}

void TKvDBCube::RunExportWord(QObject*) { Export(QStringLiteral("Word"), QStringLiteral("doc")); }

void TKvDBCube::RunExportExcel(QObject*) { Export(QStringLiteral("Excel"), QStringLiteral("xls")); }

void TKvDBCube::RunExportHTML(QObject*) { Export(QStringLiteral("HTML"), QStringLiteral("htm")); }

void TKvDBCube::Export(const QString& ATypeName, const QString& AExtension)
{
    const QString filter = ATypeName + QStringLiteral(" (*.") + AExtension + QStringLiteral(") | *.") + AExtension;
    // The user's documents folder of the folder service, made when missing: a folder that does
    // not exist would leave the save dialog in the current folder.
    // A stored folder with the configuration's macros opens where it resolves.
    QString folder = FExportDir.isEmpty() ? KvDocumentsFolder() : KvShownPath(FExportDir);
    if (FExportFileName.isEmpty())
        FExportFileName = QStringLiteral("export");
    // The proposed name comes from the window caption: no folder parts may slip into it.
    const QString proposed = QDir(folder).filePath(KvSafeFileName(FExportFileName) + QLatin1Char('.') + AExtension);
    const QString file = Dialogs().SaveFileName(filter, folder, AExtension, proposed);
    if (file.isEmpty())
        return;
    TCubeExport exp;
    exp.SetFileName(file);
    exp.SetCubeEngine(FCubeGrid->CubeEngine());
    exp.SetCaseShowAs(FCubeGrid->CaseShowAs());
    exp.SetColorHeader(FCubeGrid->Color());
    exp.SetColorResult(FCubeGrid->Color());
    exp.SetTitle(FTitle);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    QString reason;
    try {
        ok = exp.Execute();
        reason = exp.LastError();
    } catch (const std::exception& e) {
        ok = false;
        reason = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // The system's reason names the file; one that does not gets the file put before it.
        if (!reason.contains(file))
            reason = file + QStringLiteral(": ") + (reason.isEmpty() ? QStringLiteral("?") : reason);
        Dialogs().ShowError(QString(), QStringLiteral("Не удалось экспортировать файл.\n") + reason, {});
        return;
    }
    FExportDir = QFileInfo(file).absolutePath();
    if (YesNo(QStringLiteral("Открыть файл?"))) {
        try {
            Shell().OpenDocument(file);
        } catch (const std::exception& e) {
            Dialogs().ShowError(QStringLiteral("Не удалось открыть файл."), QString::fromUtf8(e.what()), {});
        }
    }
}

void TKvDBCube::RunRefresh(QObject*)
{
    // The records are read again from the database first: the cube shows what the source holds
    // now, not the rows read when the window opened.
    TDataSet* ds = FMetaSource ? FMetaSource->DataSet() : nullptr;
    if (ds && ds->Active())
        ds->Refresh();
    Build();
    Tune();
}

void TKvDBCube::RunPrefer(QObject* Sender)
{
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item || !FMetaSource || !FMetaSource->DataSet() || !FMetaSource->DataSet()->Active())
        return;
    const QString caption = MenuCaption(Sender);
    if (caption == kSaveItem) {
        RunPreferTune(Sender);
        RunShowPreferItems(Sender);
        return;
    }
    item->setChecked(true);
    SharePreferItem(caption);
    FCubeEngine->Clear();
    FCubeEngine->SetActive(true);
}

void TKvDBCube::RunPreferTune(QObject*)
{
    QStringList lines;
    for (int i = 0; i < FPreferList.Count(); ++i)
        lines << FPreferList.Strings(i);
    TKvStringsDialog dlg(this);
    dlg.SetOptions(TKvModifyOptions(moChoose) | moAdd | moEdit | moDelete);
    int index = -1;
    if (!dlg.ChooseString(index, lines, QStringLiteral("Выберите название")))
        return;
    // Each line keeps the layout it came with; a deleted line takes its layout with it.
    FPreferList.Rearrange(lines, dlg.LineOrigins());
    FPreferList.SyncWithLines();
    const QString chosen = lines.value(index).section(QLatin1Char('='), 0, 0).trimmed();
    for (int i = 0; i < FPreferList.Count(); ++i)
        if (FPreferList.Items(i) && FPreferList.Items(i)->PreferName() == chosen)
            FPreferList.Items(i)->SetKeepFilters(false);
    KeepPreferItem(chosen);
}

void TKvDBCube::RunShowPreferItems(QObject* Sender)
{
    auto* a = qobject_cast<QAction*>(Sender);
    if (!a)
        return;
    TKvBillItem* item = Bill.FindByCodeButton(a->property("Tag").toInt());
    if (!item)
        return;
    const QString names = KnowPreferItems();
    item->SubMenuStr = names + QStringLiteral(";-;") + kSaveItem;
    QMenu* sub = item->MenuItem ? item->MenuItem->menu() : nullptr;
    if (!sub)
        return;
    // The chosen item may be the one being replaced: the old entries go once control returns.
    for (QAction* old : sub->actions()) {
        sub->removeAction(old);
        old->deleteLater();
    }
    MakeDropDown(item, sub);
}
