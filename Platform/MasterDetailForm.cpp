#include "Platform/MasterDetailForm.h"
#include "framework/ui/PlainText.h"
#include "framework/db/DatabaseError.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/core/Logging.h"

#include "Common/CommonProcedures.h"
#include "Common/KvBitmapsBin.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/GridFormPlugin.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvGridPane.h"
#include "Platform/KvInnerMethods.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvDataWindowHost.h"
#include "Platform/KvSession.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaFilter.h"
#include "data/KvMetaLink.h"
#include "data/KvMetaSource.h"
#include "data/KvMetaSourceViews.h"
#include "data/KvStoredProc.h"
#include "foundation/controls/ErrorWindow.h"
#include "reports/KvMSWordCut.h"
#include "foundation/search/KvChooseMultiString.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/search/KvTextEditor.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Published.h"
#include "framework/db/DataSet.h"
#include "framework/platform/Paths.h"
#include "script/meta/KvMetaScript.h"
#include "framework/core/MarkedText.h"

#include <QScopeGuard>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

KV_PUBLISH(TMasterDetailForm, Add);
KV_PUBLISH(TMasterDetailForm, AddMaket);
KV_PUBLISH(TMasterDetailForm, Edit);
KV_PUBLISH(TMasterDetailForm, Delete);
KV_PUBLISH(TMasterDetailForm, RecordHistory);
KV_PUBLISH(TMasterDetailForm, SetUserFilter);
KV_PUBLISH(TMasterDetailForm, SetUserFilterByField);
KV_PUBLISH(TMasterDetailForm, UnSetUserFilter);
KV_PUBLISH(TMasterDetailForm, SaveGrid);
KV_PUBLISH(TMasterDetailForm, LoadGrid);
KV_PUBLISH(TMasterDetailForm, SaveDefaultLocal);
KV_PUBLISH(TMasterDetailForm, LoadDefaultLocal);
KV_PUBLISH(TMasterDetailForm, Transpose);
KV_PUBLISH(TMasterDetailForm, ReloadWindow);
static const bool kvPublished_TMasterDetailForm_ReloadWindowSafe [[maybe_unused]] = KvPublish<TMasterDetailForm>(
    QStringLiteral("ReloadWindowSafe"),
    static_cast<void (TMasterDetailForm::*)(QObject*)>(&TMasterDetailForm::ReloadWindowSafe));
KV_PUBLISH(TMasterDetailForm, ReturnModal);

std::optional<QFont> KvProfileEditFont(IKvDataWindowHost* AHost);
std::optional<QFont> KvProfileGridFont(IKvDataWindowHost* AHost);
bool KvProfileFastChoose(IKvDataWindowHost* AHost);
TFindColumnType KvProfileFindColumnType(IKvDataWindowHost* AHost);

namespace {

const QString kComponent = QStringLiteral("COMPONENT");
const QString kComponentDetail = QStringLiteral("COMPONENT_DETAIL");
const QString kLayoutKey = QStringLiteral("WND_ADV__IDENT_GRIDS_LAYOUT");
const QString kWidthKey = QStringLiteral("WND_ADV__IDENT_MASTER_WIDTH");
const QString kHeightKey = QStringLiteral("WND_ADV__IDENT_MASTER_HEIGHT");
const QString kHorizontal = QStringLiteral("GRIDS_HORIZONTAL");
const QString kVertical = QStringLiteral("GRIDS_VERTICAL");
// Detail button codes as the role system knows them.
constexpr int kDetailCodeBase = KvDetailButtonCodeBase;
constexpr int kSplitterWidth = 3;
// The least room the second grid keeps when the first one's saved size is applied.
constexpr int kMinPane = 60;

TKvDBGrid* NewGrid(QWidget* AParent, const QString& AName, TColor ASelected)
{
    auto* grid = new TKvDBGrid(AParent);
    grid->setObjectName(AName);
    grid->SetShowCaptions(false);
    grid->SetShowButtonsLine(false);
    grid->ShowNegative = false;
    grid->ColorNegative = clRed;
    grid->ColorSelected = ASelected;
    grid->FindColumnType = fcLast;
    return grid;
}

QSplitter* NewSplitter(Qt::Orientation AOrientation, QWidget* AParent, const QString& AName)
{
    auto* splitter = new QSplitter(AOrientation, AParent);
    splitter->setObjectName(AName);
    splitter->setHandleWidth(kSplitterWidth);
    return splitter;
}

// A button editor at the end of the splitter.
TKvButtonsConfig* NewButtonsEditor(QSplitter* AParent, const QString& AName, const QString& AToolTip)
{
    auto* editor = new TKvButtonsConfig(AParent);
    editor->setObjectName(AName);
    editor->SetParent(AParent);
    editor->setToolTip(KvPlainToolTip(AToolTip));
    AParent->addWidget(editor);
    return editor;
}

} // namespace

TMasterDetailForm::TMasterDetailForm(QObject* AOwner, const TKvWndowDescription& ADescription)
    : TKvDataWindow(AOwner, ADescription)
{
    setObjectName(QStringLiteral("MasterDetailForm"));
    resize(891, 492);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The grids above the admin-mode button editors.
    FUi.Splitter3 = NewSplitter(Qt::Vertical, this, QStringLiteral("Splitter3"));
    FUi.Splitter3->setChildrenCollapsible(false);
    layout->addWidget(FUi.Splitter3);
    FUi.sptHalfWindow = NewSplitter(Qt::Horizontal, FUi.Splitter3, QStringLiteral("sptHalfWindow"));
    FUi.sptHalfWindow->setOpaqueResize(true);
    FUi.Component = NewGrid(FUi.sptHalfWindow, QStringLiteral("Component"), clSilver);
    FUi.DetailDataView = NewGrid(FUi.sptHalfWindow, QStringLiteral("DetailDataView"), clBtnFace);
    FUi.sptHalfWindow->addWidget(FUi.Component);
    FUi.sptHalfWindow->addWidget(FUi.DetailDataView);
    FUi.sptHalfWindow->setStretchFactor(1, 1);
    FUi.Splitter3->addWidget(FUi.sptHalfWindow);
    FUi.Panel1 = new QWidget(FUi.Splitter3);
    FUi.Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(FUi.Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    FUi.Splitter2 = NewSplitter(Qt::Horizontal, FUi.Panel1, QStringLiteral("Splitter2"));
    panelLayout->addWidget(FUi.Splitter2);
    FUi.Splitter3->addWidget(FUi.Panel1);
    FUi.Splitter3->setStretchFactor(0, 1);
    FUi.Splitter3->setSizes({292, 200});
    FMaster = std::make_unique<TKvGridPane>(this, FUi.Component, kComponent);
    FDetail = std::make_unique<TKvGridPane>(this, FUi.DetailDataView, kComponentDetail);
    FMaster->ButtonsEditor = NewButtonsEditor(FUi.Splitter2, QStringLiteral("ButtonsConfigComponent"),
                                             QStringLiteral("Настройка кнопок компонента (главный)"));
    FDetail->ButtonsEditor = NewButtonsEditor(FUi.Splitter2, QStringLiteral("ButtonsConfigDetailData"),
                                             QStringLiteral("Настройка кнопок компонента (детализирующий)"));
    FUi.Splitter2->setSizes({441, 450});
    FUi.Panel1->hide();
    KvConnect(FUi.sptHalfWindow, &QSplitter::splitterMoved, this, [this](int pos, int) { sptHalfWindowMoved(pos); });

    QPointer<TMasterDetailForm> self(this);
    for (const bool detail : {false, true}) {
        TKvGridPane& pane = PaneOf(detail);
        pane.ButtonsEditor->SetKvComponent(pane.Grid);
        pane.ButtonsEditor->ButtonProcedure = [self, detail](QObject* s) {
            if (self)
                self->ButtonClick(detail, s);
        };
        pane.ButtonsEditor->ParentRunMethod = [self](TKvContainer* c, const QString& comp, const QString& method,
                                                     int code) {
            return self && self->RunRequestedProcedure(c, comp, method, code);
        };
    }
    FMaster->CreateTimer(QStringLiteral("ButtonsTimer"), 0, KvBind(this, &TMasterDetailForm::OnComponentButtonClick));
    FDetail->CreateTimer(QStringLiteral("ButtonsTimerDetail"), 0,
                        KvBind(this, &TMasterDetailForm::OnDetailDataButtonClick));
    // New buttons of either table take the next code of that table.
    FMaster->CreateButtonTable(QStringLiteral("ButtonsParams"), false);
    FDetail->CreateButtonTable(QStringLiteral("DetailButtonsParams"), false);

    // The detail's source first: the master names it as its detail.
    FDetail->CreateSource();
    FMaster->CreateSource();
    TKvMetaSource* master = MetaSource();
    TKvMetaSource* detail = DetailMetaSource();
    FUi.KvMSWordCut1 = new TKvMSWordCut(this);
    FUi.KvMSWordCut1->setObjectName(QStringLiteral("KvMSWordCut1"));
    FUi.KvMSWordCut1->SetDataSource(FMaster->Source ? FMaster->Source->AsDataSource() : nullptr);
    FUi.KvMSWordCut1->SetDetailSource(FDetail->Source ? FDetail->Source->AsDataSource() : nullptr);
    if (master) {
        master->setObjectName(QStringLiteral("DataSource"));
        master->SetDataSetPrefix(QStringLiteral("Master"));
        master->SetDetailSource(detail);
        master->OnSQLTextEvent = [self](QObject* Sender, const QString& AText) {
            return self ? self->DataSourceSQLTextEvent(Sender, AText) : AText;
        };
        master->OnBeforeRefreshDetail = [self](QObject* s) {
            if (self)
                self->DoBeforeRefreshDetail(s);
        };
        master->OnAfterRefreshDetail = [self](QObject* s) {
            if (self)
                self->DoAfterRefreshDetail(s);
        };
        FMaster->Source->SetNamedParamEvent(
            [self](QObject* Sender, const QString& AName, QString& AValue, bool& ANull) {
                return self && self->DoSetNamedParamStringValue(Sender, AName, AValue, ANull);
            });
        FUi.KvDataInputDlg1 = new TKvDataInputDlg(this);
        FUi.KvDataInputDlg1->setObjectName(QStringLiteral("KvDataInputDlg1"));
        FUi.KvExtraLink = new TKvExtraLink(this);
        FUi.KvExtraLink->setObjectName(QStringLiteral("KvExtraLink"));
        FUi.KvExtraLink->SetMetaSource(master);
        FUi.KvExtraLink->SetDataInputDlg(FUi.KvDataInputDlg1);
        FUi.KvExtraLink->SpecialClientDataSetName = QStringLiteral("SpecialClientDataSet");
        FUi.KvExtraLink->OnVariableEvent = [self](const QString& AName) {
            return self ? self->KvExtraLinkVariableEvent(AName) : QString();
        };
    }
    if (detail) {
        detail->setObjectName(QStringLiteral("DetailDataSource"));
        detail->SetDataSetPrefix(QStringLiteral("Detail"));
        detail->OnSQLTextEvent = [self](QObject* Sender, const QString& AText) {
            return self ? self->DetailDataSourceSQLTextEvent(Sender, AText) : AText;
        };
        FDetail->Source->SetNamedParamEvent(
            [self](QObject* Sender, const QString& AName, QString& AValue, bool& ANull) {
                return self && self->DoSetNamedParamStringValueDetail(Sender, AName, AValue, ANull);
            });
    }
    // Each script of a source runs against that source and this window's link, whichever window
    // bound the configured scripts before (another one may have closed since): a script bound to a
    // closed window's link would not run, and the values it fills would be saved unfilled.
    for (TKvMetaSource* meta : {master, detail})
        if (meta)
            meta->OnBeforeExecuteScript = [self, meta](QObject*) {
                if (self)
                    self->SourceBeforeExecuteScript(meta);
            };
    for (TKvDBGrid* grid : {FUi.Component, FUi.DetailDataView})
        grid->OnReplaceVariables = [self](const QString& AText) {
            return self ? self->KvDBEditDlg1ReplaceVariables(AText) : AText;
        };
    SetupPane(false);
    SetupPane(true);
    if (gUlvoApp) {
        FUserLocalDir = gUlvoApp->AppLocalDir();
        FDefaultLocalDir = gUlvoApp->DefaultLocalDir();
    }
    SetGridsLayout(loHorizontal);
}

TMasterDetailForm::~TMasterDetailForm()
{
    // The panes take the grids and the filters before the sources they show go.
    FMaster.reset();
    FDetail.reset();
    FUi.Component = nullptr;
    FUi.DetailDataView = nullptr;
}

void TMasterDetailForm::SetupPane(bool ADetail)
{
    TKvGridPane& pane = PaneOf(ADetail);
    pane.CreateEditor([self = QPointer<TMasterDetailForm>(this)](const QString& AText) {
        return self ? self->KvDBEditDlg1ReplaceVariables(AText) : AText;
    });
    // Yes/No fields of both dialogs.
    if (pane.Editor)
        pane.Editor->SetCheckedTexts(QStringLiteral("Да"), QStringLiteral("Нет"));
}

TKvMetaSource* TMasterDetailForm::MetaSource() const
{
    return FMaster->MetaSource();
}

TKvMetaSource* TMasterDetailForm::DetailMetaSource() const
{
    return FDetail->MetaSource();
}

TDataSet* TMasterDetailForm::DataSet() const
{
    return FMaster->DataSet();
}

TDataSet* TMasterDetailForm::DetailDataSet() const
{
    return FDetail->DataSet();
}

IKvWindowSource* TMasterDetailForm::DetailSource() const
{
    return FDetail->Source;
}

IKvRecordEditor* TMasterDetailForm::DetailEditor() const
{
    return FDetail->Editor.get();
}

QString TMasterDetailForm::UserCopyFile() const
{
    return UserCopyFileOf(FUserLocalDir, IniFilePath());
}

QString TMasterDetailForm::DefaultCopyFile() const
{
    return DefaultCopyFileOf(FDefaultLocalDir, IniFilePath());
}

bool TMasterDetailForm::AdminRight() const
{
    return FAdminRightOverride ? *FAdminRightOverride : UserMayAdminister();
}

QString TMasterDetailForm::SourceParametersText() const
{
    return FUi.KvExtraLink ? FUi.KvExtraLink->GetAllParametersText() : FDataParameters;
}

// ---- the link between master and detail ----

QString TMasterDetailForm::LinkFieldFrom() const
{
    TKvMetaSource* master = MetaSource();
    return master ? master->MetaData()->DetailFieldNameFrom.trimmed() : QString();
}

QString TMasterDetailForm::LinkFieldTo() const
{
    TKvMetaSource* master = MetaSource();
    return master ? master->MetaData()->DetailFieldNameTo.trimmed() : QString();
}

void TMasterDetailForm::AdoptDetailLink()
{
    // The link fields may be kept in either definition: the master follows them from its own.
    TKvMetaSource* master = MetaSource();
    TKvMetaSource* detail = DetailMetaSource();
    FLinkAdopted = false;
    if (!master || !detail)
        return;
    TKvMetaData* m = master->MetaData();
    const TKvMetaData* d = detail->MetaData();
    if ((m->DetailFieldNameFrom.trimmed().isEmpty() || m->DetailFieldNameTo.trimmed().isEmpty()) &&
        !d->DetailFieldNameFrom.trimmed().isEmpty() && !d->DetailFieldNameTo.trimmed().isEmpty()) {
        m->DetailFieldNameFrom = d->DetailFieldNameFrom;
        m->DetailFieldNameTo = d->DetailFieldNameTo;
        m->DetailFilterType = d->DetailFilterType;
        FLinkAdopted = true;
    }
}

void TMasterDetailForm::ForgetAdoptedLink()
{
    TKvMetaSource* master = MetaSource();
    if (!FLinkAdopted || !master)
        return;
    TKvMetaData* m = master->MetaData();
    m->DetailFieldNameFrom.clear();
    m->DetailFieldNameTo.clear();
    m->DetailFilterType = ftFilter;
    FLinkAdopted = false;
}

// ---- initialisation ----

void TMasterDetailForm::FilterButtonTables()
{
    FMaster->Buttons->SetFiltered(false);
    FDetail->Buttons->SetFiltered(false);
    if (!KvRestrictedByRoles(gUlvoApp ? gUlvoApp->Security() : nullptr))
        return;
    QStringList master, detail;
    if (Restraints())
        for (const QString& text : *Restraints()) {
            if (text.size() < 7) {
                master << QStringLiteral("Code=") + text.trimmed();
            } else {
                bool ok = false;
                const int value = text.trimmed().toInt(&ok);
                detail << QStringLiteral("Code=") + QString::number((ok ? value : kDetailCodeBase) - kDetailCodeBase);
            }
        }
    for (auto [table, parts] : {std::pair<TKvIniClientDataSet*, QStringList*>{FMaster->Buttons, &master},
                                std::pair<TKvIniClientDataSet*, QStringList*>{FDetail->Buttons, &detail}}) {
        try {
            table->SetFilter(parts->isEmpty() ? QStringLiteral("Code=-1") : parts->join(QStringLiteral(" OR ")));
            table->SetFiltered(true);
        } catch (...) {
            // A restraint that is no number filters nothing of this table.
        }
    }
}

void TMasterDetailForm::InitWindow()
{
    TKvDataWindow::InitWindow();
    FWasMdiChild = IsMdiChild();
    IKvDataWindowHost* host = DataHost();
    if (AdminRight()) {
        const QString folder = gUlvoApp ? gUlvoApp->RemotePath() : QString();
        KvBindButtonsEditor(FMaster->ButtonsEditor, this, host, folder);
        KvBindButtonsEditor(FDetail->ButtonsEditor, this, host, folder);
        // Each editor grants the roles of its own grid's buttons.
        QPointer<TMasterDetailForm> self(this);
        FMaster->ButtonsEditor->OnGrantButtonRole = [self](QObject* s, int w, int b, const QString& c) {
            return self && self->ButtonsConfigComponentGrantButtonRole(s, w, b, c);
        };
        FDetail->ButtonsEditor->OnGrantButtonRole = [self](QObject* s, int w, int b, const QString& c) {
            return self && self->ButtonsConfigDetailDataGrantButtonRole(s, w, b, c);
        };
    }
    if (BitmapBin()) {
        FUi.Component->SetBitmapsBin(BitmapBin());
        FUi.DetailDataView->SetBitmapsBin(BitmapBin());
    }
    FilterButtonTables();
    if (gUlvoApp && gUlvoApp->RestoreConnections && host) {
        for (TKvMetaSource* source : {MetaSource(), DetailMetaSource()})
            if (source)
                source->OnDBReconnect = HostReconnect();
    }
    try {
        LoadParameters();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Master-detail window %d: loading its settings failed: %s", Tag(), e.what());
    }
    if (Cancel())
        return;
    try {
        BuildButtons();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Master-detail window %d: building its buttons failed: %s", Tag(), e.what());
    }
    if (AdminRight()) {
        KvActivateButtonsEditor(FMaster->ButtonsEditor, host);
        KvActivateButtonsEditor(FDetail->ButtonsEditor, host);
    }
    FInitedWindow = true;
    RememberWindowSettings();
    QPointer<TMasterDetailForm> self(this);
    if (FMaster->AutoAction)
        OnComponentButtonClick(FMaster->AutoAction);
    if (self && FDetail->AutoAction)
        OnDetailDataButtonClick(FDetail->AutoAction);
    if (!self)
        return;

    if (!IsMdiChild()) {
        // A modal pick returns a detail record: a double click or Enter accepts it.
        FDetail->BindPick([self](QObject* s) {
            if (self)
                self->ReturnModal(s);
        });
    }
    TDataSet* ds = DataSet();
    TDataSet* dds = DetailDataSet();
    QString field, value;
    if (!IsMdiChild() && ds && ds->Active() && dds && dds->Active() &&
        FDataParameters.contains(KvModalMarker + QLatin1Char('|')) &&
        TakeModalMarker(FDataParameters, field, value)) {
        TKvMetaSource* master = MetaSource();
        if (master && FUi.KvExtraLink && master->DataTechnology() != dtClient)
            FUi.KvExtraLink->OutParameters().SetParametersText(FDataParameters);
        if (value.isEmpty())
            return;
        const QString key = field.section(QLatin1Char(';'), 0, 0).trimmed();
        const QString& first = value; // the first key's value, whole
        try {
            if (master)
                master->LocateDetail(key, first);
        } catch (const std::exception& e) {
            qCWarning(lcKvRuntime, "Master-detail window %d: the pick's record was not found: %s", Tag(), e.what());
        }
    }
    FUi.Component->ExportFileName = Caption();
    FUi.DetailDataView->ExportFileName = Caption();
    UpdateFonts();
    AddEventOpenWindow();
}

bool TMasterDetailForm::ReadLink()
{
    if (!FUi.KvExtraLink)
        return true;
    try {
        TKvMetaSource* master = MetaSource();
        FUi.KvExtraLink->LoadFromFile(IniFilePath(), QStringLiteral("EXTRA_LINK"));
        if (!FDataParameters.isEmpty() && master && master->DataTechnology() != dtClient)
            FUi.KvExtraLink->OutParameters().SetParametersText(FDataParameters);
        if (!AskWindowLink(FUi.KvExtraLink))
            return false;
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации связующего источника."), e);
    }
    return true;
}

bool TMasterDetailForm::LoadSource(bool ADetail, TKvIniFile* AIniFile, QString* AFailedDatabase)
{
    TKvGridPane& pane = PaneOf(ADetail);
    IKvWindowSource* source = pane.Source;
    if (!source)
        return true;
    TKvMetaSource* meta = pane.MetaSource();
    IKvRecordEditor* editor = pane.Editor.get();
    IKvDataWindowHost* host = DataHost();
    try {
        source->LoadFromIni(AIniFile, ADetail ? QStringLiteral("DELTASOURCE") : QStringLiteral("DATASOURCE"));
        if (!ADetail)
            AdoptDetailLink();
        if (meta && host)
            meta->SetEnvironment(host->Session()->Environment());
        if (LaunchType() == ltDesign)
            return true;
        // A first load broken off part-way leaves the source prepared with the rows read: its
        // link and record editor are set up over them, and the failure is told after.
        std::exception_ptr failure;
        bool prepared = false;
        try {
            prepared = source->Prepare(ADetail ? QString() : SourceParametersText());
        } catch (const std::exception&) {
            if (!source->PreparedFlag())
                throw;
            failure = std::current_exception();
            prepared = true;
        }
        if (!prepared)
            return false;
        if (!ADetail && FUi.KvExtraLink)
            FUi.KvExtraLink->ActivateParameters();
        if (editor) {
            if (host)
                editor->SetMetaScript(host->Session()->MetaScript());
            editor->Prepare();
        }
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        if (AFailedDatabase && meta && dynamic_cast<const EDatabaseError*>(&e)) {
            const QString database = meta->DataBaseName().trimmed().toUpper();
            if (!database.isEmpty() && database == *AFailedDatabase)
                return true;
            *AFailedDatabase = database;
        }
        ShowException(ADetail ? QStringLiteral("Ошибка при инициализации детализирующего источника данных.")
                              : QStringLiteral("Ошибка при инициализации ведущего источника данных."),
                      e);
    }
    return true;
}

void TMasterDetailForm::LoadParameters()
{
    // Tab leaves the grids.
    for (TKvDBGrid* grid : {FUi.Component, FUi.DetailDataView}) {
        grid->DBGrid->setTabKeyNavigation(false);
        grid->setToolTip(KvPlainToolTip(Caption()));
    }
    if (DataHost() && FUi.KvDataInputDlg1)
        FUi.KvDataInputDlg1->OnCallWindow = HostCallModal();
    FOldDataParameters = FDataParameters;
    FMaster->Timer->SetEnabled(false);
    FDetail->Timer->SetEnabled(false);
    TKvIniFile ini(IniFilePath());
    FDetail->LoadButtons(&ini, QStringLiteral("BUTTONS_FOR_DETAIL"));
    FMaster->LoadButtons(&ini, QStringLiteral("BUTTONS"));
    const QString user = UserCopyFile();
    if (FUi.KvDataInputDlg1 && !user.isEmpty() && QFile::exists(user))
        FUi.KvDataInputDlg1->LoadValuesFromFile(user, QStringLiteral("DATA_INPUTDIALOG"));
    if (!ReadLink())
        return;
    // The detail opens first: the master's first record then filters it. A failure both meet
    // (the server down) is told once. A source that declines to prepare ends the loading, as in
    // the grid window: the master is not opened over a detail that is not there.
    QString failedDatabase;
    if (!LoadSource(true, &ini, &failedDatabase) || !LoadSource(false, &ini, &failedDatabase))
        return;
    try {
        if (AdminRight())
            LoadDefaultLocal(nullptr);
        else
            LoadGrid(nullptr);
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Master-detail window %d: its column layout was not read: %s", Tag(), e.what());
    }
    FLayoutRead = true;
    FMaster->Timer->LoadFromIni(&ini, QStringLiteral("KV_TIMER"));
    FDetail->Timer->LoadFromIni(&ini, QStringLiteral("KV_TIMER_DETAIL"));
    FMaster->PrepareFilter();
    FDetail->PrepareFilter();
    FMaster->Timer->SetEnabled(true);
    FDetail->Timer->SetEnabled(true);
}

void TMasterDetailForm::SaveSettings()
{
    SaveParameters();
}

void TMasterDetailForm::WriteWindowSettings(TKvIniFile& AIniFile)
{
    FMaster->SaveButtons(&AIniFile, QStringLiteral("BUTTONS"));
    FDetail->SaveButtons(&AIniFile, QStringLiteral("BUTTONS_FOR_DETAIL"));
    // The link the master took from the detail is no setting of the master's: it is written as
    // the file had it (the save itself forgets it first).
    TKvMetaData* m = FLinkAdopted && MetaSource() ? MetaSource()->MetaData() : nullptr;
    const QString from = m ? m->DetailFieldNameFrom : QString();
    const QString to = m ? m->DetailFieldNameTo : QString();
    const auto type = m ? m->DetailFilterType : ftFilter;
    if (m) {
        m->DetailFieldNameFrom.clear();
        m->DetailFieldNameTo.clear();
        m->DetailFilterType = ftFilter;
    }
    FMaster->SaveSource(&AIniFile, QStringLiteral("DATASOURCE"));
    if (m) {
        m->DetailFieldNameFrom = from;
        m->DetailFieldNameTo = to;
        m->DetailFilterType = type;
    }
    FDetail->SaveSource(&AIniFile, QStringLiteral("DELTASOURCE"));
    SaveTimerSettings(FMaster->Timer, AIniFile, QStringLiteral("KV_TIMER"));
    SaveTimerSettings(FDetail->Timer, AIniFile, QStringLiteral("KV_TIMER_DETAIL"));
}

void TMasterDetailForm::SaveParameters()
{
    if (FSaved)
        return;
    if (MayWriteWindowFile()) {
        // A table limited by the user's roles holds only part of the buttons: it never replaces
        // the whole set in the file.
        if (!FMaster->ButtonsPartial() && !FDetail->ButtonsPartial())
            RefreshMenuDataSet();
        ForgetAdoptedLink();
        WriteWindowFile();
    }
    if (FWasMdiChild && FUi.KvDataInputDlg1) {
        const QString user = UserCopyFile();
        if (!user.isEmpty()) {
            KvMakeUserFolder(QFileInfo(user).absolutePath());
            TKvIniFile ini(user);
            FUi.KvDataInputDlg1->SaveValuesToIni(&ini, QStringLiteral("DATA_INPUTDIALOG"));
            ini.UpdateFile();
        }
    }
    // Only a view the window read is written back (see the grid window).
    TDataSet* ds = DataSet();
    if (ds && ds->Active() && FLayoutRead) {
        if (AdminRight())
            SaveDefaultLocal(nullptr);
        else
            SaveGrid(nullptr);
    }
    FSaved = true;
}

void TMasterDetailForm::BuildButtons()
{
    QPointer<TMasterDetailForm> self(this);
    const TNotifyEvent masterClick = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    const TNotifyEvent detailClick = [self](QObject* s) {
        if (self)
            self->OnDetailDataButtonClick(s);
    };
    FMaster->BuildButtons(masterClick, nullptr);
    FDetail->BuildButtons(detailClick, nullptr);
    OfferStandardButtons(FMaster->Buttons, FMaster->ButtonsEditor);
    OfferStandardButtons(FDetail->Buttons, FDetail->ButtonsEditor);
}

void TMasterDetailForm::RefreshMenuDataSet()
{
    FMaster->RefreshButtonTable();
    FDetail->RefreshButtonTable();
}

// ---- layout of the grids ----

void TMasterDetailForm::SetGridsLayout(TKvMDUGridsLayout Value)
{
    FGridsLayout = Value;
    FMasterWidth = -1;
    FMasterHeight = -1;
    FUi.sptHalfWindow->setOrientation(Value == loHorizontal ? Qt::Horizontal : Qt::Vertical);
    ApplyMasterSize();
}

void TMasterDetailForm::ApplyMasterSize()
{
    const int total = FGridsLayout == loHorizontal ? FUi.sptHalfWindow->width() : FUi.sptHalfWindow->height();
    const int half = int(std::lround((FGridsLayout == loHorizontal ? width() : height()) / 2.0));
    int master = FGridsLayout == loHorizontal ? FMasterWidth : FMasterHeight;
    if (master < 0)
        master = half;
    // A master size that leaves the other grid no room in the window as it stands (a window
    // loaded smaller than it was left) leaves it some: a grid given no room would stay collapsed
    // when the window grows.
    const int room = total - kSplitterWidth;
    if (room > 1 && room - master < qMin(kMinPane, room / 2))
        master = room - qMin(kMinPane, room / 2);
    FApplyingLayout = true;
    FUi.sptHalfWindow->setSizes({master, qMax(0, qMax(total, master + kSplitterWidth) - master - kSplitterWidth)});
    FApplyingLayout = false;
}

int TMasterDetailForm::MasterWidth() const
{
    return FUi.Component->width();
}

int TMasterDetailForm::MasterHeight() const
{
    return FUi.Component->height();
}

void TMasterDetailForm::resizeEvent(QResizeEvent* AEvent)
{
    TKvDataWindow::resizeEvent(AEvent);
    // Until the user drags the splitter the master keeps half of the window.
    const bool sized = FGridsLayout == loHorizontal ? FMasterWidth >= 0 : FMasterHeight >= 0;
    if (!sized)
        ApplyMasterSize();
}

void TMasterDetailForm::Transpose(QObject*)
{
    SetGridsLayout(FGridsLayout == loHorizontal ? loVertical : loHorizontal);
}

void TMasterDetailForm::sptHalfWindowMoved(int APos)
{
    if (FApplyingLayout)
        return;
    if (APos < 10) {
        // Dragged to the edge: the grids take the other arrangement.
        SetGridsLayout(FGridsLayout == loHorizontal ? loVertical : loHorizontal);
        return;
    }
    if (FGridsLayout == loHorizontal)
        FMasterWidth = APos;
    else
        FMasterHeight = APos;
}

void TMasterDetailForm::LoadLocationWindow(TKvIniFile* AIniFile, const QString& ASection)
{
    TKvDataWindow::LoadLocationWindow(AIniFile, ASection);
    const QString layoutText = AIniFile->ReadString(ASection, kLayoutKey, kHorizontal);
    SetGridsLayout(layoutText == kHorizontal ? loHorizontal : loVertical);
    const int width = AIniFile->ReadInteger(ASection, kWidthKey, int(std::lround(this->width() / 2.0)));
    const int height = AIniFile->ReadInteger(ASection, kHeightKey, int(std::lround(this->height() / 2.0)));
    FMasterWidth = width;
    FMasterHeight = height;
    ApplyMasterSize();
    if (!IsMdiChild())
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            QRect r = geometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
}

void TMasterDetailForm::SaveLocationWindow(TKvIniFile* AIniFile, const QString& ASection)
{
    TKvDataWindow::SaveLocationWindow(AIniFile, ASection);
    AIniFile->WriteString(ASection, kLayoutKey, FGridsLayout == loHorizontal ? kHorizontal : kVertical);
    // The master grid's size as it stands, in either arrangement (the arrangement reads the one
    // it divides by).
    AIniFile->WriteInteger(ASection, kWidthKey, MasterWidth());
    AIniFile->WriteInteger(ASection, kHeightKey, MasterHeight());
}

// ---- layout files ----

void TMasterDetailForm::SaveGrid(QObject*)
{
    const QString user = UserCopyFile();
    if (user.isEmpty())
        return;
    FMaster->SaveLayout(user);
    FDetail->SaveLayout(user);
    TKvIniFile ini(user);
    SaveLocationWindow(&ini, kComponent);
    ini.UpdateFile();
}

void TMasterDetailForm::SaveDefaultLocal(QObject*)
{
    const QString file = DefaultCopyFile();
    // The default copy is shared by every user of the configuration: administrators only.
    if (file.isEmpty() || !AdminRight())
        return;
    FMaster->SaveLayout(file, true);
    FDetail->SaveLayout(file, true);
    TKvIniFile ini(file);
    SaveLocationWindow(&ini, kComponent);
    ini.UpdateFile();
}

void TMasterDetailForm::LoadGrid(QObject* Sender)
{
    const QString user = UserCopyFile();
    // A user copy that holds only other settings of the window (the input dialog's last values)
    // has no layout of the user's: the default copy's stands.
    if (user.isEmpty() || !QFile::exists(user) || !TKvIniFile(user).SectionExists(kComponent)) {
        LoadDefaultLocal(Sender);
        return;
    }
    FMaster->LoadLayout(user);
    FDetail->LoadLayout(user);
    TKvIniFile ini(user);
    LoadLocationWindow(&ini, kComponent);
}

void TMasterDetailForm::LoadDefaultLocal(QObject*)
{
    const QString file = DefaultCopyFile();
    if (file.isEmpty() || !QFile::exists(file))
        return;
    FMaster->LoadLayout(file);
    FDetail->LoadLayout(file);
    TKvIniFile ini(file);
    LoadLocationWindow(&ini, kComponent);
}

// ---- buttons ----

void TMasterDetailForm::OnComponentButtonClick(QObject* Sender)
{
    ButtonClick(false, Sender);
}

void TMasterDetailForm::OnDetailDataButtonClick(QObject* Sender)
{
    ButtonClick(true, Sender);
}

void TMasterDetailForm::ButtonClick(bool ADetail, QObject* Sender)
{
    bool ok = false;
    const int code = Sender ? Sender->property("Tag").toInt(&ok) : -1;
    if (!ok || code == -1)
        return;
    TKvDBGrid* grid = ADetail ? FUi.DetailDataView : FUi.Component;
    const TKvBillItem* item = grid->Bill.FindByCodeButton(code);
    if (!item && RoleTookButton(code, ADetail))
        return;
    const QString proc = item ? item->ButtonProcedureName : QString();
    const QString caption = item ? item->Caption : QString();
    if (item && item->Switch == QLatin1String("REQUEST")) {
        try {
            if (Dialogs().MessageBox(QStringLiteral("Запрос"), caption + QLatin1Char('?'), mbYes | mbNo,
                                     mtConfirmation) != mrYes)
                return;
        } catch (...) {
            // The question failed: the button runs as if answered.
        }
    }
    if (item && proc != QLatin1String("Inner.Delete")) {
        // A stored procedure's press keeps the record of the grid it runs on.
        QString data;
        if (proc == QLatin1String("Inner.RunStoredProc"))
            if (TKvMetaSource* source = ADetail ? DetailMetaSource() : MetaSource())
                data = AuditRecordValues(source->DataSet(), [source](const QString& AName) {
                    for (int i = 0; i < source->MetaFields().Count(); ++i) {
                        const TKvMetaField* mf = source->MetaFields().GetMetaField(i);
                        if (mf->FieldNameSolid().trimmed().compare(AName, Qt::CaseInsensitive) == 0)
                            return mf->FieldCaption;
                    }
                    return QString();
                });
        AddEvent(caption, proc, this, true, data);
    }
    QString cls, method;
    if (!SplitButtonProc(proc, cls, method))
        return;
    FLastButtonCaption = caption;
    const QString buttonId = QStringLiteral("BUTTON_ID") + QString::number(code);
    QPointer<TMasterDetailForm> self(this);
    if (cls != QLatin1String("Inner") && cls != QLatin1String("Component"))
        RunExternalMethod(cls, method, buttonId);
    else if (ADetail)
        RunInternalMethodForDetailData(cls, method, buttonId, Sender);
    else
        RunInternalMethod(cls, method, buttonId, Sender);
    if (!self)
        return;
    // A client data set may have been rebuilt by the procedure: its captions and edit dialog again.
    TKvMetaSource* meta = ADetail ? DetailMetaSource() : MetaSource();
    if (!meta || meta->DataTechnology() != dtClient)
        return;
    try {
        meta->BuildCaptions();
        if (IKvRecordEditor* editor = PaneOf(ADetail).Editor.get())
            editor->Prepare();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Master-detail window %d: the rebuilt data's captions were not taken: %s", Tag(), e.what());
    }
}

void TMasterDetailForm::RunExternalMethod(const QString& AClassName, const QString& AMethodName,
                                          const QString& AButtonID)
{
    if (OnRunExternalMethod) {
        OnRunExternalMethod(AClassName, AMethodName, AButtonID);
        return;
    }
    const QStringList parameters{QStringLiteral("FileName=") + IniFilePath(),
                                 QStringLiteral("SecsionName=") + AButtonID};
    bool called = false;
    QPointer<TMasterDetailForm> self(this);
    const bool ran = KvRunButtonProcedure(this, DataSet(), AClassName, AMethodName, parameters, &called);
    if (!called || !self)
        return; // "dll не найдена" or "Процедура не найдена": nothing ran, nothing to refresh
    // A procedure that failed has told why: the refresh after it tells nothing more.
    FProcedureFailureTold = !ran;
    const auto told = qScopeGuard([this] { FProcedureFailureTold = false; });
    // What the procedure wrote shows at once, as in the other windows: the master's rows, and the
    // lines, which the refresh of the master reads again only when the record changes.
    RefreshAfterButtonProcedure([this] {
        FUi.Component->RunRefresh(nullptr);
        FUi.DetailDataView->RunRefresh(nullptr);
    });
}

void TMasterDetailForm::RefreshAfterButtonProcedure(const std::function<void()>& ARefresh)
{
    QPointer<TMasterDetailForm> self(this);
    const bool refreshed = RefreshAfterLibraryProcedure(ARefresh);
    // After a failure told once, the lines stop reading too: they would meet the same failure at
    // their next rows and tell it again. The window's "Обновить" reads both again.
    if (!refreshed && self) {
        try {
            if (TDataSet* lines = DetailDataSet(); lines && lines->Active())
                lines->Close();
        } catch (const std::exception& e) {
            qCWarning(lcKvRuntime, "Master-detail window %d: the lines were not closed: %s", Tag(), e.what());
        }
    }
}

void TMasterDetailForm::DrillDown(bool ADetail, const QString& AMethodName, const QString& AButtonID)
{
    TDataSet* ds = ADetail ? DetailDataSet() : DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        ShowError(QStringLiteral("Данные отсутствуют."), QString());
        return;
    }
    TKvMetaLink* link = PaneOf(ADetail).MetaLink;
    if (!link)
        return;
    // The master passes on what the window has; the detail what the window received.
    const QString overlay = ADetail ? (FUi.KvExtraLink ? FUi.KvExtraLink->OutParameters().ParametersText() : QString())
                                    : SourceParametersText();
    const QString parameters = link->DrillDownText(IniFilePath(), AButtonID, overlay);
    if (OnRunProcByName)
        OnRunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
    else if (IKvDataWindowHost* host = DataHost())
        host->RunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
}

void TMasterDetailForm::RunGridMethod(const QString& AMethodName, TKvDBGrid* AGrid)
{
    KvRunNotifyEvent(this, AMethodName, AGrid);
}

void TMasterDetailForm::RunInternalMethod(const QString& AClassName, const QString& AMethodName,
                                          const QString& AButtonID, QObject* Sender)
{
    RunInnerMethod(false, AClassName, AMethodName, AButtonID, Sender);
}

void TMasterDetailForm::RunInternalMethodForDetailData(const QString& AClassName, const QString& AMethodName,
                                                       const QString& AButtonID, QObject* Sender)
{
    RunInnerMethod(true, AClassName, AMethodName, AButtonID, Sender);
}

const TKvInnerMethods<TMasterDetailForm>& TMasterDetailForm::InnerMethods()
{
    static const TKvInnerMethods<TMasterDetailForm> table = [] {
        constexpr unsigned both = ifMaster | ifDetail;
        TKvInnerMethods<TMasterDetailForm> t;
        t.Add(KvWindowNames(wnMasterDetailDrillDown), ifDrillDown | both,
              [](TMasterDetailForm& w, const TKvInnerCall& c) { w.DrillDown(c.Detail, c.Name, c.ButtonID); });
        // Published methods on the button's grid.
        const auto onGrid = [](TMasterDetailForm& w, const TKvInnerCall& c) {
            w.RunGridMethod(c.Name, c.Detail ? w.FUi.DetailDataView : w.FUi.Component);
        };
        t.Add({"Add", "AddMaket", "Edit", "Delete", "RecordHistory", "SetUserFilter", "SetUserFilterByField",
               "UnSetUserFilter"},
              ifPublished | both, onGrid);
        // The layout copies hold both grids: the master's buttons only.
        t.Add({"SaveGrid", "LoadGrid", "LoadDefaultLocal"}, ifPublished | ifMaster, onGrid);
        t.Add({"RunStoredProc"}, both,
              [](TMasterDetailForm& w, const TKvInnerCall& c) { w.RunStoredProc(c.Detail, c.ButtonID); });
        t.Add({"MSWordCut"}, both, [](TMasterDetailForm& w, const TKvInnerCall& c) {
            RunMSWordCut(w.FUi.KvMSWordCut1, w.IniFilePath(), c.ButtonID);
        });
        // The arrangement of the grids belongs to the master's buttons.
        t.Add({"Transpose"}, ifMaster, [](TMasterDetailForm& w, const TKvInnerCall&) {
            try {
                w.Transpose(&w);
            } catch (const std::exception& e) {
                ShowException(QStringLiteral("Ошибка смены расположения таблиц."), e);
            }
        });
        t.Add({"RunManyButtons"}, both, [](TMasterDetailForm& w, const TKvInnerCall& c) {
            w.RunManyButtons(w.PaneOf(c.Detail).Buttons, c.ButtonID, c.Detail ? rmInternalDetail : rmInternal);
        });
        return t;
    }();
    return table;
}

void TMasterDetailForm::RunInnerMethod(bool ADetail, const QString& AClassName, const QString& AMethodName,
                                       const QString& AButtonID, QObject* Sender)
{
    TKvDBGrid* grid = ADetail ? FUi.DetailDataView : FUi.Component;
    try {
        if (AClassName == QLatin1String("Component")) {
            KvRunNotifyEvent(grid, AMethodName, Sender);
            // The master's refresh reads the lines of its record again too: they may have
            // changed elsewhere while the record itself stayed the same.
            if (!ADetail && AMethodName.compare(QLatin1String("RunRefresh"), Qt::CaseInsensitive) == 0)
                FUi.DetailDataView->RunRefresh(Sender);
            return;
        }
        if (AClassName != QLatin1String("Inner"))
            return;
        InnerMethods().Run(*this, {AMethodName, AButtonID, Sender, ADetail}, ADetail ? ifDetail : ifMaster);
    } catch (const EAbort&) {
        // An abort is the user's own stop: nothing to report.
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при запуске метода."), e);
    }
}

// ---- stored procedures ----

void TMasterDetailForm::RunStoredProc(bool ADetail, const QString& AButtonID)
{
    TKvStoredProc* proc = PaneOf(ADetail).StoredProc;
    if (!proc)
        return;
    TKvDBGrid* grid = ADetail ? FUi.DetailDataView : FUi.Component;
    try {
        proc->LoadFromFile(IniFilePath(), AButtonID);
        ConnectStoredProc(proc);
        // Every marked record's call failed: the refresh after them tells their cause no second time.
        FProcedureFailureTold = !RunStoredProcedure(grid, proc);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
        return;
    }
    // The procedure ran: a refresh that fails after it tells that the data cannot be shown, never
    // that the procedure failed (the user would run it again).
    const auto told = qScopeGuard([this] { FProcedureFailureTold = false; });
    RefreshAfterButtonProcedure([this, grid, ADetail] {
        grid->RunRefresh(nullptr);
        // A detail that does not follow the master by its link fields is refreshed as well.
        if (!ADetail && (LinkFieldFrom().isEmpty() || LinkFieldTo().isEmpty()))
            FUi.DetailDataView->RunRefresh(nullptr);
    });
}

// ---- inner methods on a grid ----

TKvDBGrid* TMasterDetailForm::GridOf(QObject* Sender) const
{
    if (Sender == FUi.Component || Sender == FUi.DetailDataView)
        return static_cast<TKvDBGrid*>(Sender);
    return nullptr;
}

IKvRecordEditor* TMasterDetailForm::FontedEditorOf(QObject* Sender, TKvDBGrid*& AGrid) const
{
    AGrid = GridOf(Sender);
    IKvRecordEditor* editor = AGrid ? PaneOf(AGrid).Editor.get() : nullptr;
    if (editor)
        editor->SetEditFont(FEditFont);
    return editor;
}

void TMasterDetailForm::Add(QObject* Sender)
{
    TKvDBGrid* grid = nullptr;
    if (IKvRecordEditor* editor = FontedEditorOf(Sender, grid))
        editor->Add(grid);
}

void TMasterDetailForm::AddMaket(QObject* Sender)
{
    TKvDBGrid* grid = nullptr;
    if (IKvRecordEditor* editor = FontedEditorOf(Sender, grid))
        editor->AddMaket(grid);
}

void TMasterDetailForm::Edit(QObject* Sender)
{
    TKvDBGrid* grid = nullptr;
    if (IKvRecordEditor* editor = FontedEditorOf(Sender, grid))
        editor->Edit(grid);
}

void TMasterDetailForm::Delete(QObject* Sender)
{
    if (TKvDBGrid* grid = GridOf(Sender))
        if (IKvRecordEditor* editor = PaneOf(grid).Editor.get())
            editor->Delete(grid);
}

void TMasterDetailForm::RecordHistory(QObject* Sender)
{
    TKvDBGrid* grid = GridOf(Sender);
    if (!grid)
        return;
    if (AuditRecorder())
        AuditRecorder()->SaveEventList();
    ShowRecordHistory(IsDetail(grid) ? DetailMetaSource() : MetaSource(), WindowID());
}

void TMasterDetailForm::SetUserFilter(QObject* Sender)
{
    TKvDBGrid* grid = GridOf(Sender);
    if (!grid || !PaneOf(grid).Filter || !PaneOf(grid).Source)
        return;
    TKvGridPane& pane = PaneOf(grid);
    const QString key = pane.Source->GetKeyValue();
    if (pane.SetUserFilter() && !key.isEmpty())
        pane.Source->SetKeyValue(key);
}

void TMasterDetailForm::SetUserFilterByField(QObject* Sender)
{
    TKvDBGrid* grid = GridOf(Sender);
    TKvMetaFilter* filter = grid ? PaneOf(grid).Filter : nullptr;
    IKvWindowSource* source = grid ? PaneOf(grid).Source : nullptr;
    if (!filter || !source)
        return;
    const QString key = source->GetKeyValue();
    TField* field = grid->DBGrid->SelectedField();
    if (!field)
        return;
    // Read before the filter is set: setting it may free the field.
    const QString name = field->FieldName();
    grid->SaveColumnsToMemory();
    if (!filter->SetFilterByField(field)) {
        Dialogs().ShowMessage(QStringLiteral("Нельзя фильтровать по данному полю."));
        return;
    }
    PaneOf(grid).RefreshAfterFilter();
    grid->LoadColumnsFromMemory();
    // The title of the column filtered by its cell is the red one.
    grid->PaintColumns({name});
    source->SetKeyValue(key);
}

void TMasterDetailForm::UnSetUserFilter(QObject* Sender)
{
    if (TKvDBGrid* grid = GridOf(Sender))
        PaneOf(grid).UnsetUserFilter();
}

// ---- reloads and the modal pick ----


void TMasterDetailForm::ReloadWindowSafe(QObject*)
{
    FDoReload = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FDoReload};
    FormActivate();
}

void TMasterDetailForm::ReloadWindow(QObject* Sender)
{
    if (!FUi.KvExtraLink || FUi.KvExtraLink->TalkToUser())
        ReloadWindowSafe(Sender);
}

void TMasterDetailForm::ReturnModal(QObject*)
{
    SetModalResult(mrOk);
}

void TMasterDetailForm::ShowAdminTools()
{
    IKvDataWindowHost* host = DataHost();
    const bool admin = host && host->AdminMode();
    FUi.Panel1->setVisible(admin);
    if (FInitedWindow && AdminRight()) {
        KvActivateButtonsEditor(FMaster->ButtonsEditor, host);
        KvActivateButtonsEditor(FDetail->ButtonsEditor, host);
    }
}

void TMasterDetailForm::FormActivate()
{
    TKvDataWindow::FormActivate();
    ShowAdminTools();
    BindScripts();
    if (FDoReload || (FInitedWindow && !FDataParameters.isEmpty() && FDataParameters != FOldDataParameters)) {
        TKvMetaSource* master = MetaSource();
        if (FUi.KvExtraLink && master && master->DataTechnology() != dtClient) {
            if (!FDataParameters.trimmed().isEmpty())
                FUi.KvExtraLink->OutParameters().SetParametersText(FDataParameters);
            FUi.KvExtraLink->ActivateParameters();
            SetCaption(InitialCaption() + FUi.KvExtraLink->GetCaptionString());
            // The exports propose the caption of the rows the window shows now.
            FUi.Component->ExportFileName = Caption();
            FUi.DetailDataView->ExportFileName = Caption();
        }
        FOldDataParameters = FDataParameters;
    }
}

bool TMasterDetailForm::AskToKeepWork()
{
    const bool master = FMaster->ButtonsEditor->HasUnappliedEdit();
    const bool detail = FDetail->ButtonsEditor->HasUnappliedEdit();
    if (!master && !detail)
        return true;
    TModalResult answer = mrNo;
    try {
        answer = Dialogs().MessageBox(Caption(), QStringLiteral("Сохранить настройку кнопок?"),
                                      mbYes | mbNo | mbCancel, mtConfirmation);
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Master-detail window %d: %s", Tag(), e.what());
    }
    if (answer == mrCancel)
        return false;
    if (answer == mrYes) {
        if (detail)
            FDetail->ButtonsEditor->ApplyButtons();
        if (master)
            FMaster->ButtonsEditor->ApplyButtons();
    } else {
        // Dropped: a close that follows does not ask again.
        FDetail->ButtonsEditor->SetChanged(false);
        FMaster->ButtonsEditor->SetChanged(false);
    }
    return true;
}

QStringList TMasterDetailForm::DropUnsavedWork()
{
    if (FMaster->ButtonsEditor->HasUnappliedEdit() || FDetail->ButtonsEditor->HasUnappliedEdit())
        return {QStringLiteral("the button settings")};
    return {};
}

void TMasterDetailForm::FormClose(TCloseAction& Action)
{
    FWasMdiChild = IsMdiChild();
    Action = caFree;
    if (!AskToKeepWork()) {
        Action = caNone;
        return;
    }
    TKvDataWindow::FormClose(Action);
}

// ---- event handlers ----

void TMasterDetailForm::DoBeforeRefreshDetail(QObject*)
{
    FUi.DetailDataView->SaveColumnsToMemory();
}

void TMasterDetailForm::DoAfterRefreshDetail(QObject*)
{
    FUi.DetailDataView->LoadColumnsFromMemory();
}

// The configured scripts work on this window's sources while it is active: the script choice of
// either source's editor asks them, as a script of either source runs on it.
void TMasterDetailForm::BindScripts()
{
    IKvDataWindowHost* host = DataHost();
    TKvMetaScript* scripts = host ? host->Session()->MetaScript() : nullptr;
    if (!scripts)
        return;
    scripts->SetExtraLink(FUi.KvExtraLink);
    for (TKvMetaSource* meta : {DetailMetaSource(), MetaSource()})
        if (meta)
            scripts->SetMetaSource(meta);
}

void TMasterDetailForm::SourceBeforeExecuteScript(TKvMetaSource* ASource)
{
    IKvDataWindowHost* host = DataHost();
    TKvMetaScript* scripts = host ? host->Session()->MetaScript() : nullptr;
    if (!scripts)
        return;
    scripts->SetExtraLink(FUi.KvExtraLink);
    scripts->SetMetaSource(ASource);
}

QString TMasterDetailForm::KvExtraLinkVariableEvent(const QString& AVarName) const
{
    IKvDataWindowHost* host = DataHost();
    return host ? host->EnvironmentVariable(AVarName) : QString();
}

QString TMasterDetailForm::DataSourceSQLTextEvent(QObject*, const QString& AText) const
{
    return FUi.KvExtraLink ? FUi.KvExtraLink->ReplaceTextInSql(AText) : AText;
}

QString TMasterDetailForm::DetailDataSourceSQLTextEvent(QObject*, const QString& AText) const
{
    return FUi.KvExtraLink ? FUi.KvExtraLink->ReplaceTextInSql(AText) : AText;
}

QString TMasterDetailForm::KvDBEditDlg1ReplaceVariables(const QString& AText) const
{
    return ReplaceLinkVariables(FUi.KvExtraLink, AText);
}

bool TMasterDetailForm::DoSetNamedParamStringValue(QObject*, const QString& AParamName, QString& AParamValue,
                                                   bool& ANullIfEmpty) const
{
    return LinkNamedParam(FUi.KvExtraLink, AParamName, AParamValue, ANullIfEmpty);
}

bool TMasterDetailForm::DoSetNamedParamStringValueDetail(QObject* Sender, const QString& AParamName,
                                                         QString& AParamValue, bool& ANullIfEmpty) const
{
    return DoSetNamedParamStringValue(Sender, AParamName, AParamValue, ANullIfEmpty);
}

bool TMasterDetailForm::ButtonsConfigComponentGrantButtonRole(QObject* Sender, int AWindowId, int AButtonId,
                                                              const QString& ACaption)
{
    IKvDataWindowHost* host = DataHost();
    return host && host->GrantButtonRoles(Sender, AWindowId, AButtonId, ACaption);
}

bool TMasterDetailForm::ButtonsConfigDetailDataGrantButtonRole(QObject* Sender, int AWindowId, int AButtonId,
                                                               const QString& ACaption)
{
    IKvDataWindowHost* host = DataHost();
    return host && host->GrantButtonRoles(Sender, AWindowId, KvStoredButtonCode(AButtonId, true), ACaption);
}

QString TMasterDetailForm::ModalCallParameters(const TAskWindowRec& AWindow)
{
    // Only a modal pick takes the master's record along.
    TKvMetaLink* link = FMaster->MetaLink;
    if (!link || !AWindow.Accepted)
        return QString();
    // In the grid window's order: the OVERLAY parameters travel on, then the selected field, and
    // the record's fields last, so that a field's value takes the place of a travelling parameter
    // of its name instead of standing beside it.
    link->SetParametersText(QString());
    if (FUi.KvExtraLink)
        link->AddOverlayParameters(FUi.KvExtraLink->GetAllParametersText());
    link->AddSelectedField(AWindow.SelectedFieldName, AWindow.SelectedFieldCaption, AWindow.SelectedFieldValue);
    link->AddSpecialParameters();
    return link->GetParametersText();
}

// The profile's grid and edit fonts, and its fast choice for the edit dialog's choice cells.
void TMasterDetailForm::UpdateFonts()
{
    TKvDataWindow::UpdateFonts();
    if (IKvDataWindowHost* host = DataHost()) {
        if (const std::optional<QFont> font = KvProfileEditFont(host))
            FEditFont = *font;
        if (const std::optional<QFont> font = KvProfileGridFont(host)) {
            FMaster->SetGridFont(*font);
            FDetail->SetGridFont(*font);
        }
    }
    FMaster->SetEditFont(FEditFont);
    FDetail->SetEditFont(FEditFont);
    const bool fastChoose = KvProfileFastChoose(DataHost());
    FMaster->SetFastChoose(fastChoose);
    FDetail->SetFastChoose(fastChoose);
    const TFindColumnType findColumn = KvProfileFindColumnType(DataHost());
    FMaster->SetFindColumnType(findColumn);
    FDetail->SetFindColumnType(findColumn);
}

void TMasterDetailForm::SetShowButtonCaptions(bool AValue)
{
    FUi.Component->SetShowCaptions(AValue);
    FUi.DetailDataView->SetShowCaptions(AValue);
}

// ---- the button editors' requests ----

bool TMasterDetailForm::RunRequestedProcedure(TKvContainer* AEditedComponent, const QString& AComponentName,
                                              const QString& AMethodName, int AButtonID)
{
    const bool detail = AEditedComponent == FUi.DetailDataView;
    const QString buttonId = QStringLiteral("BUTTON_ID") + QString::number(AButtonID);
    try {
        if (AComponentName == QLatin1String("Component")) {
            KvRunNotifyEvent(FUi.Component, AMethodName, nullptr);
            return true;
        }
        if (AComponentName == QLatin1String("DataSource")) {
            if (TKvMetaSource* meta = detail ? DetailMetaSource() : MetaSource())
                KvRunNotifyEvent(meta, AMethodName, nullptr);
            return true;
        }
        if (AComponentName == QLatin1String("ButtonsTimer") && AButtonID == -1) {
            KvRunNotifyEvent(FMaster->Timer, AMethodName, FMaster->Timer);
            return true;
        }
        if (AComponentName == QLatin1String("ButtonsTimerDetail") && AButtonID == -1) {
            KvRunNotifyEvent(FDetail->Timer, AMethodName, FDetail->Timer);
            return true;
        }
        if (AComponentName == QLatin1String("KvExtraLink") && AButtonID == -1) {
            if (FUi.KvExtraLink) {
                RunLinkRequest(FUi.KvExtraLink, AMethodName);
            }
            return true;
        }
        if (AComponentName == QLatin1String("SQLText") && AButtonID == -1) {
            if (TKvMetaSource* meta = detail ? DetailMetaSource() : MetaSource())
                TKvMetaSourceViews(*meta).ShowSQLText(meta->DataSet());
            return true;
        }
        if (AComponentName == QLatin1String("Inner") && AMethodName == QLatin1String("RunManyButtons")) {
            AppointManyButtons(PaneOf(detail).Buttons, buttonId);
            return true;
        }
        if (AComponentName == QLatin1String("Inner") && AButtonID != -1) {
            if (OnConfig)
                return OnConfig(IniFilePath(), buttonId, AMethodName);
            if (IKvDataWindowHost* host = DataHost())
                host->Config(IniFilePath(), buttonId, AMethodName);
            return true;
        }
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при запуске метода."), e);
        return false;
    }
    return false;
}

bool TMasterDetailForm::AppointManyButtons(TKvIniClientDataSet* AButtonParams, const QString& AButtonID)
{
    return ChooseManyButtons(AButtonParams, AButtonID);
}

bool KvRegisterMasterDetailWindow()
{
    TKvWindowKind kind;
    kind.Name = QStringLiteral("MasterDetailWindow");
    kind.Create = [](QObject* owner, const TKvWndowDescription& d) -> TKvDataWindow* {
        return new TMasterDetailForm(owner, d);
    };
    kind.PlaceNextToActive = true;
    // A pick hands back the detail meta source.
    kind.Result = [](TKvDataWindow* w) -> QObject* {
        auto* form = qobject_cast<TMasterDetailForm*>(w);
        return form && form->DetailSource() ? form->DetailSource()->AsDataSource() : nullptr;
    };
    return KvRegisterWindowKind(kind);
}

static const bool kvMasterDetailWindowRegistered [[maybe_unused]] = KvRegisterMasterDetailWindow();
