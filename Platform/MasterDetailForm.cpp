#include "Platform/MasterDetailForm.h"

#include "Common/KvBitmapsBin.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/GridFormPlugin.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvDataWindowParts.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvGridRecordEditor.h"
#include "Platform/KvGridWindowParts.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvWindowMetaSource.h"
#include "Platform/MainForm.h"
#include "data/KvDBEditDlg.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaFilter.h"
#include "data/KvMetaFilterSource.h"
#include "data/KvMetaLink.h"
#include "data/KvMetaSource.h"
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

std::optional<QFont> KvProfileEditFont(TMainForm* AMainForm);

namespace {

const QString kComponent = QStringLiteral("COMPONENT");
const QString kComponentDetail = QStringLiteral("COMPONENT_DETAIL");
const QString kLayoutKey = QStringLiteral("WND_ADV__IDENT_GRIDS_LAYOUT");
const QString kWidthKey = QStringLiteral("WND_ADV__IDENT_MASTER_WIDTH");
const QString kHeightKey = QStringLiteral("WND_ADV__IDENT_MASTER_HEIGHT");
const QString kHorizontal = QStringLiteral("GRIDS_HORIZONTAL");
const QString kVertical = QStringLiteral("GRIDS_VERTICAL");
// Detail button codes as the role system knows them.
constexpr int kDetailCodeBase = 1000000;
constexpr int kSplitterWidth = 3;

const QStringList& DrillDownKinds()
{
    static const QStringList kinds{QStringLiteral("CubeWindow"),    QStringLiteral("GridWindow"),
                                   QStringLiteral("ChartWindow"),   QStringLiteral("ReportWindow"),
                                   QStringLiteral("Report2Window"), QStringLiteral("MasterDetailWindow"),
                                   QStringLiteral("PlanWindow")};
    return kinds;
}

const QStringList& DetailGridMethods()
{
    static const QStringList names{QStringLiteral("Add"),           QStringLiteral("AddMaket"),
                                   QStringLiteral("Edit"),          QStringLiteral("Delete"),
                                   QStringLiteral("RecordHistory"), QStringLiteral("SetUserFilter"),
                                   QStringLiteral("SetUserFilterByField"), QStringLiteral("UnSetUserFilter")};
    return names;
}

const QStringList& MasterGridMethods()
{
    static const QStringList names = [] {
        QStringList r = DetailGridMethods();
        r << QStringLiteral("SaveGrid") << QStringLiteral("LoadGrid") << QStringLiteral("LoadDefaultLocal");
        return r;
    }();
    return names;
}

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
    editor->setToolTip(AToolTip);
    AParent->addWidget(editor);
    return editor;
}

QString ExceptionText(const std::exception& e)
{
    const auto* ex = dynamic_cast<const Exception*>(&e);
    return ex ? ex->Message() : QString::fromUtf8(e.what());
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
    Splitter3 = NewSplitter(Qt::Vertical, this, QStringLiteral("Splitter3"));
    Splitter3->setChildrenCollapsible(false);
    layout->addWidget(Splitter3);
    sptHalfWindow = NewSplitter(Qt::Horizontal, Splitter3, QStringLiteral("sptHalfWindow"));
    sptHalfWindow->setOpaqueResize(true);
    Component = NewGrid(sptHalfWindow, QStringLiteral("Component"), clSilver);
    DetailDataView = NewGrid(sptHalfWindow, QStringLiteral("DetailDataView"), clBtnFace);
    sptHalfWindow->addWidget(Component);
    sptHalfWindow->addWidget(DetailDataView);
    sptHalfWindow->setStretchFactor(1, 1);
    Splitter3->addWidget(sptHalfWindow);
    Panel1 = new QWidget(Splitter3);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = NewSplitter(Qt::Horizontal, Panel1, QStringLiteral("Splitter2"));
    panelLayout->addWidget(Splitter2);
    Splitter3->addWidget(Panel1);
    Splitter3->setStretchFactor(0, 1);
    Splitter3->setSizes({292, 200});
    ButtonsConfigComponent = NewButtonsEditor(Splitter2, QStringLiteral("ButtonsConfigComponent"),
                                              QStringLiteral("Настройка кнопок компонента (главный)"));
    ButtonsConfigDetailData = NewButtonsEditor(Splitter2, QStringLiteral("ButtonsConfigDetailData"),
                                               QStringLiteral("Настройка кнопок компонента (детализирующий)"));
    Splitter2->setSizes({441, 450});
    Panel1->hide();
    KvConnect(sptHalfWindow, &QSplitter::splitterMoved, this, [this](int pos, int) { sptHalfWindowMoved(pos); });

    QPointer<TMasterDetailForm> self(this);
    ButtonsConfigComponent->SetKvComponent(Component);
    ButtonsConfigDetailData->SetKvComponent(DetailDataView);
    ButtonsConfigComponent->ButtonProcedure = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    ButtonsConfigDetailData->ButtonProcedure = [self](QObject* s) {
        if (self)
            self->OnDetailDataButtonClick(s);
    };
    for (TKvButtonsConfig* editor : {ButtonsConfigComponent, ButtonsConfigDetailData})
        editor->ParentRunMethod = [self](TKvContainer* c, const QString& comp, const QString& method, int code) {
            return self && self->RunRequestedProcedure(c, comp, method, code);
        };

    ButtonsTimerMaster = KvCreateButtonsTimer(this, QStringLiteral("ButtonsTimer"), Component, 0,
                                              KvBind(this, &TMasterDetailForm::OnComponentButtonClick));
    ButtonsTimerDetail = KvCreateButtonsTimer(this, QStringLiteral("ButtonsTimerDetail"), DetailDataView, 0,
                                              KvBind(this, &TMasterDetailForm::OnDetailDataButtonClick));

    // New buttons of either table take the next code of that table.
    ButtonsParams = KvCreateButtonTable(this, QStringLiteral("ButtonsParams"), false);
    KvNumberNewButtons(ButtonsParams, FCurrentRecord, FEnableAutoIncr);
    DetailButtonsParams = KvCreateButtonTable(this, QStringLiteral("DetailButtonsParams"), false);
    KvNumberNewButtons(DetailButtonsParams, FCurrentRecordDetail, FEnableAutoIncr);

    const TKvGridWindowFactories& factories = KvGridWindowFactories();
    if (factories.Source) {
        DetailDataSource = factories.Source(this);
        DataSource = factories.Source(this);
    }
    TKvMetaSource* master = MetaSource();
    TKvMetaSource* detail = DetailMetaSource();
    if (DataSource)
        Component->SetDataSource(DataSource->AsDataSource());
    if (DetailDataSource)
        DetailDataView->SetDataSource(DetailDataSource->AsDataSource());
    KvMSWordCut1 = new TKvMSWordCut(this);
    KvMSWordCut1->setObjectName(QStringLiteral("KvMSWordCut1"));
    KvMSWordCut1->SetDataSource(DataSource ? DataSource->AsDataSource() : nullptr);
    KvMSWordCut1->SetDetailSource(DetailDataSource ? DetailDataSource->AsDataSource() : nullptr);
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
        if (auto* ws = dynamic_cast<TKvWindowMetaSource*>(master))
            ws->OnNamedParam = [self](QObject* Sender, const QString& AName, QString& AValue, bool& ANull) {
                return self && self->DoSetNamedParamStringValue(Sender, AName, AValue, ANull);
            };
        MetaFilter = new TKvMetaFilter(this);
        MetaFilter->SetMetaSource(new TKvMetaFilterSource(master, MetaFilter));
        KvDataInputDlg1 = new TKvDataInputDlg(this);
        KvExtraLink = new TKvExtraLink(this);
        KvExtraLink->setObjectName(QStringLiteral("KvExtraLink"));
        KvExtraLink->SetMetaSource(master);
        KvExtraLink->SetDataInputDlg(KvDataInputDlg1);
        KvExtraLink->SpecialClientDataSetName = QStringLiteral("SpecialClientDataSet");
        KvExtraLink->OnVariableEvent = [self](const QString& AName) {
            return self ? self->KvExtraLinkVariableEvent(AName) : QString();
        };
        KvMetaLink1 = new TKvMetaLink(this);
        KvMetaLink1->SetMetaSource(master);
        KvStoredProc1 = new TKvStoredProc(this);
        KvStoredProc1->SetDataSource(master);
    }
    if (detail) {
        detail->setObjectName(QStringLiteral("DetailDataSource"));
        detail->SetDataSetPrefix(QStringLiteral("Detail"));
        detail->OnSQLTextEvent = [self](QObject* Sender, const QString& AText) {
            return self ? self->DetailDataSourceSQLTextEvent(Sender, AText) : AText;
        };
        if (auto* ws = dynamic_cast<TKvWindowMetaSource*>(detail))
            ws->OnNamedParam = [self](QObject* Sender, const QString& AName, QString& AValue, bool& ANull) {
                return self && self->DoSetNamedParamStringValueDetail(Sender, AName, AValue, ANull);
            };
        DetailMetaFilter = new TKvMetaFilter(this);
        DetailMetaFilter->SetMetaSource(new TKvMetaFilterSource(detail, DetailMetaFilter));
        KvMetaLink2 = new TKvMetaLink(this);
        KvMetaLink2->SetMetaSource(detail);
        KvStoredProc2 = new TKvStoredProc(this);
        KvStoredProc2->SetDataSource(detail);
    }
    for (TKvDBGrid* grid : {Component, DetailDataView})
        grid->OnReplaceVariables = [self](const QString& AText) {
            return self ? self->KvDBEditDlg1ReplaceVariables(AText) : AText;
        };
    if (factories.Editor) {
        if (DataSource)
            KvDBEditDlg1 = factories.Editor(DataSource);
        if (DetailDataSource)
            KvDBEditDlg2 = factories.Editor(DetailDataSource);
    }
    SetupEditor(KvDBEditDlg1.get());
    SetupEditor(KvDBEditDlg2.get());
    if (gUlvoApp) {
        UserLocalDir = gUlvoApp->AppLocalDir();
        DefaultLocalDir = gUlvoApp->DefaultLocalDir();
    }
    SetGridsLayout(loHorizontal);
}

TMasterDetailForm::~TMasterDetailForm()
{
    try {
        SaveParameters();
    } catch (const std::exception& e) {
        qWarning("Master-detail window %d: saving its settings failed: %s", Tag(), e.what());
    }
    // The grids and the filters go before the sources they show.
    delete Component;
    Component = nullptr;
    delete DetailDataView;
    DetailDataView = nullptr;
    delete MetaFilter;
    MetaFilter = nullptr;
    delete DetailMetaFilter;
    DetailMetaFilter = nullptr;
}

void TMasterDetailForm::SetupEditor(IKvRecordEditor* AEditor)
{
    if (!AEditor)
        return;
    if (auto* editor = dynamic_cast<TKvGridRecordEditor*>(AEditor))
        if (TKvDBEditDlg* dialog = editor->Dialog()) {
            dialog->OnReplaceVariables = [self = QPointer<TMasterDetailForm>(this)](const QString& AText) {
                return self ? self->KvDBEditDlg1ReplaceVariables(AText) : AText;
            };
            // Yes/No fields of both dialogs.
            dialog->ValueChecked = QStringLiteral("Да");
            dialog->ValueUnChecked = QStringLiteral("Нет");
        }
    KvAuditRecordEditor(this, AEditor);
}

TMainForm* TMasterDetailForm::MainForm() const
{
    return qobject_cast<TMainForm*>(Owner());
}

TKvMetaSource* TMasterDetailForm::MetaSource() const
{
    return DataSource ? dynamic_cast<TKvMetaSource*>(DataSource->AsDataSource()) : nullptr;
}

TKvMetaSource* TMasterDetailForm::DetailMetaSource() const
{
    return DetailDataSource ? dynamic_cast<TKvMetaSource*>(DetailDataSource->AsDataSource()) : nullptr;
}

TDataSet* TMasterDetailForm::DataSet() const
{
    return DataSource && DataSource->AsDataSource() ? DataSource->AsDataSource()->DataSet() : nullptr;
}

TDataSet* TMasterDetailForm::DetailDataSet() const
{
    return DetailDataSource && DetailDataSource->AsDataSource() ? DetailDataSource->AsDataSource()->DataSet()
                                                                : nullptr;
}

QString TMasterDetailForm::UserCopyFile() const
{
    return KvUserCopyFile(UserLocalDir, IniFilePath());
}

QString TMasterDetailForm::DefaultCopyFile() const
{
    return KvDefaultCopyFile(DefaultLocalDir, IniFilePath());
}

bool TMasterDetailForm::AdminRight() const
{
    return AdminRightOverride ? *AdminRightOverride : KvUserMayAdminister();
}

QString TMasterDetailForm::SourceParametersText() const
{
    return KvExtraLink ? KvExtraLink->GetAllParametersText() : FDataParameters;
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
    ButtonsParams->SetFiltered(false);
    DetailButtonsParams->SetFiltered(false);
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
    for (auto [table, parts] : {std::pair<TKvIniClientDataSet*, QStringList*>{ButtonsParams, &master},
                                std::pair<TKvIniClientDataSet*, QStringList*>{DetailButtonsParams, &detail}}) {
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
    TMainForm* main = MainForm();
    if (AdminRight()) {
        const QString folder = gUlvoApp ? gUlvoApp->RemotePath() : QString();
        KvBindButtonsEditor(ButtonsConfigComponent, this, main, folder);
        KvBindButtonsEditor(ButtonsConfigDetailData, this, main, folder);
        // Each editor grants the roles of its own grid's buttons.
        QPointer<TMasterDetailForm> self(this);
        ButtonsConfigComponent->OnGrantButtonRole = [self](QObject* s, int w, int b, const QString& c) {
            return self && self->ButtonsConfigComponentGrantButtonRole(s, w, b, c);
        };
        ButtonsConfigDetailData->OnGrantButtonRole = [self](QObject* s, int w, int b, const QString& c) {
            return self && self->ButtonsConfigDetailDataGrantButtonRole(s, w, b, c);
        };
    }
    if (BitmapBin()) {
        Component->SetBitmapsBin(BitmapBin());
        DetailDataView->SetBitmapsBin(BitmapBin());
    }
    FilterButtonTables();
    if (gUlvoApp && gUlvoApp->RestoreConnections && main) {
        QPointer<TMainForm> form(main);
        for (TKvMetaSource* source : {MetaSource(), DetailMetaSource()})
            if (source)
                source->OnDBReconnect = [form](QObject* ASender, const QString& ADatabaseName) {
                    if (form)
                        form->OrganizeReconnection(ASender, ADatabaseName);
                };
    }
    try {
        LoadParameters();
    } catch (const std::exception& e) {
        qWarning("Master-detail window %d: loading its settings failed: %s", Tag(), e.what());
    }
    if (Cancel())
        return;
    try {
        BuildButtons();
    } catch (const std::exception& e) {
        qWarning("Master-detail window %d: building its buttons failed: %s", Tag(), e.what());
    }
    if (AdminRight()) {
        KvActivateButtonsEditor(ButtonsConfigComponent, main);
        KvActivateButtonsEditor(ButtonsConfigDetailData, main);
    }
    FInitedWindow = true;
    QPointer<TMasterDetailForm> self(this);
    if (FAction)
        OnComponentButtonClick(FAction);
    if (self && FActionDetail)
        OnDetailDataButtonClick(FActionDetail);
    if (!self)
        return;

    if (!IsMdiChild()) {
        // A modal pick returns a detail record: a double click or Enter accepts it.
        KvBindPickGrid(DetailDataView, this, [self](QObject* s) {
            if (self)
                self->ReturnModal(s);
        });
    }
    TDataSet* ds = DataSet();
    TDataSet* dds = DetailDataSet();
    QString field, value;
    if (!IsMdiChild() && ds && ds->Active() && dds && dds->Active() &&
        FDataParameters.contains(KvModalMarker + QLatin1Char('|')) &&
        KvTakeModalMarker(FDataParameters, field, value)) {
        TKvMetaSource* master = MetaSource();
        if (master && KvExtraLink && master->DataTechnology() != dtClient)
            KvExtraLink->OutParameters().SetParametersText(FDataParameters);
        if (value.isEmpty())
            return;
        const QString key = field.section(QLatin1Char(';'), 0, 0).trimmed();
        const QString first = value.section(QLatin1Char('|'), 0, 0);
        try {
            if (master)
                master->LocateDetail(key, first);
        } catch (const std::exception& e) {
            qWarning("Master-detail window %d: the pick's record was not found: %s", Tag(), e.what());
        }
    }
    Component->ExportFileName = Caption();
    DetailDataView->ExportFileName = Caption();
    UpdateFonts();
    AddEventOpenWindow();
}

bool TMasterDetailForm::ReadLink()
{
    if (!KvExtraLink)
        return true;
    try {
        TKvMetaSource* master = MetaSource();
        KvExtraLink->LoadFromFile(IniFilePath(), QStringLiteral("EXTRA_LINK"));
        if (!FDataParameters.isEmpty() && master && master->DataTechnology() != dtClient)
            KvExtraLink->OutParameters().SetParametersText(FDataParameters);
        if (!KvAskWindowLink(this, KvExtraLink))
            return false;
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации связующего источника."), e);
    }
    return true;
}

void TMasterDetailForm::LoadSource(bool ADetail, TKvIniFile* AIniFile)
{
    IKvWindowSource* source = ADetail ? DetailDataSource : DataSource;
    if (!source)
        return;
    TKvMetaSource* meta = ADetail ? DetailMetaSource() : MetaSource();
    IKvRecordEditor* editor = ADetail ? KvDBEditDlg2.get() : KvDBEditDlg1.get();
    TKvDBEditDlg* dialog = nullptr;
    if (auto* e = dynamic_cast<TKvGridRecordEditor*>(editor))
        dialog = e->Dialog();
    TMainForm* main = MainForm();
    try {
        source->LoadFromIni(AIniFile, ADetail ? QStringLiteral("DELTASOURCE") : QStringLiteral("DATASOURCE"));
        if (!ADetail)
            AdoptDetailLink();
        if (meta && main)
            meta->SetEnvironment(main->Environment());
        if (LaunchType() == ltDesign)
            return;
        if (!source->Prepare(ADetail ? QString() : SourceParametersText()))
            return;
        if (!ADetail && KvExtraLink)
            KvExtraLink->ActivateParameters();
        if (dialog) {
            if (main)
                dialog->SetMetaScript(main->MetaScript());
            dialog->Prepare();
        }
    } catch (const std::exception& e) {
        ShowException(ADetail ? QStringLiteral("Ошибка при инициализации детализирующего источника данных.")
                              : QStringLiteral("Ошибка при инициализации ведущего источника данных."),
                      e);
    }
}

void TMasterDetailForm::LoadParameters()
{
    // Tab leaves the grids.
    for (TKvDBGrid* grid : {Component, DetailDataView}) {
        grid->DBGrid->setTabKeyNavigation(false);
        grid->setToolTip(Caption());
    }
    if (TMainForm* main = MainForm())
        if (KvDataInputDlg1) {
            QPointer<TMainForm> form(main);
            KvDataInputDlg1->OnCallWindow = [form](const TAskWindowRec& AWindow) {
                return form ? form->CallModal(AWindow) : AWindow;
            };
        }
    FOldDataParameters = FDataParameters;
    ButtonsTimerMaster->SetEnabled(false);
    ButtonsTimerDetail->SetEnabled(false);
    TKvIniFile ini(IniFilePath());
    FEnableAutoIncr = false;
    DetailButtonsParams->LoadFromIni(&ini, QStringLiteral("BUTTONS_FOR_DETAIL"));
    ButtonsParams->LoadFromIni(&ini, QStringLiteral("BUTTONS"));
    FEnableAutoIncr = true;
    FCurrentRecord = KvMaxButtonCode(ButtonsParams);
    FCurrentRecordDetail = KvMaxButtonCode(DetailButtonsParams);
    const QString user = UserCopyFile();
    if (KvDataInputDlg1 && !user.isEmpty() && QFile::exists(user))
        KvDataInputDlg1->LoadValuesFromFile(user, QStringLiteral("DATA_INPUTDIALOG"));
    if (!ReadLink())
        return;
    // The detail opens first: the master's first record then filters it.
    LoadSource(true, &ini);
    LoadSource(false, &ini);
    try {
        if (AdminRight())
            LoadDefaultLocal(nullptr);
        else
            LoadGrid(nullptr);
    } catch (...) {
    }
    ButtonsTimerMaster->LoadFromIni(&ini, QStringLiteral("KV_TIMER"));
    ButtonsTimerDetail->LoadFromIni(&ini, QStringLiteral("KV_TIMER_DETAIL"));
    for (TKvMetaFilter* filter : {MetaFilter, DetailMetaFilter})
        if (filter) {
            try {
                filter->Prepare();
            } catch (const std::exception& e) {
                qWarning("Master-detail window %d: the user filter is not ready: %s", Tag(), e.what());
            }
        }
    ButtonsTimerMaster->SetEnabled(true);
    ButtonsTimerDetail->SetEnabled(true);
}

void TMasterDetailForm::SaveParameters()
{
    if (FSaved)
        return;
    FSaved = true;
    if (KvMayWriteWindowFile(this)) {
        // A table limited by the user's roles holds only part of the buttons: it never replaces
        // the whole set in the file.
        const bool partialMaster = ButtonsParams->Filtered();
        const bool partialDetail = DetailButtonsParams->Filtered();
        if (!partialMaster && !partialDetail)
            RefreshMenuDataSet();
        const QString file = IniFilePath();
        KvBackupWindowFile(file);
        TKvIniFile ini(file);
        if (!partialMaster)
            ButtonsParams->SaveToIni(&ini, QStringLiteral("BUTTONS"));
        if (!partialDetail)
            DetailButtonsParams->SaveToIni(&ini, QStringLiteral("BUTTONS_FOR_DETAIL"));
        ForgetAdoptedLink();
        KvSaveWindowSource(&ini, DataSource, QStringLiteral("DATASOURCE"));
        KvSaveWindowSource(&ini, DetailDataSource, QStringLiteral("DELTASOURCE"));
        ButtonsTimerMaster->SaveToIni(&ini, QStringLiteral("KV_TIMER"));
        ButtonsTimerDetail->SaveToIni(&ini, QStringLiteral("KV_TIMER_DETAIL"));
        ini.UpdateFile();
    }
    if (FWasMdiChild && KvDataInputDlg1) {
        const QString user = UserCopyFile();
        if (!user.isEmpty()) {
            QDir().mkpath(QFileInfo(user).absolutePath());
            TKvIniFile ini(user);
            KvDataInputDlg1->SaveValuesToIni(&ini, QStringLiteral("DATA_INPUTDIALOG"));
            ini.UpdateFile();
        }
    }
    TDataSet* ds = DataSet();
    if (ds && ds->Active()) {
        try {
            if (AdminRight())
                SaveDefaultLocal(nullptr);
            else
                SaveGrid(nullptr);
        } catch (...) {
        }
    }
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
    FAction = KvBuildGridButtons(Component, ButtonsParams, this, masterClick, nullptr, Tag());
    FActionDetail = KvBuildGridButtons(DetailDataView, DetailButtonsParams, this, detailClick, nullptr, Tag());
    if (DataSource)
        Component->SetKeyFields(DataSource->GetKeyFields());
    if (DetailDataSource)
        DetailDataView->SetKeyFields(DetailDataSource->GetKeyFields());
    KvOfferStandardButtons(MainForm(), ButtonsParams, ButtonsConfigComponent);
    KvOfferStandardButtons(MainForm(), DetailButtonsParams, ButtonsConfigDetailData);
}

void TMasterDetailForm::RefreshMenuDataSet()
{
    TKvAutoIncrPause pause(FEnableAutoIncr);
    FCurrentRecord = KvRefreshButtonTable(Component, ButtonsParams);
    FCurrentRecordDetail = KvRefreshButtonTable(DetailDataView, DetailButtonsParams);
}

// ---- layout of the grids ----

void TMasterDetailForm::SetGridsLayout(TKvMDUGridsLayout Value)
{
    FGridsLayout = Value;
    FMasterWidth = -1;
    FMasterHeight = -1;
    sptHalfWindow->setOrientation(Value == loHorizontal ? Qt::Horizontal : Qt::Vertical);
    ApplyMasterSize();
}

void TMasterDetailForm::ApplyMasterSize()
{
    const int total = FGridsLayout == loHorizontal ? sptHalfWindow->width() : sptHalfWindow->height();
    const int half = int(std::lround((FGridsLayout == loHorizontal ? width() : height()) / 2.0));
    int master = FGridsLayout == loHorizontal ? FMasterWidth : FMasterHeight;
    if (master < 0)
        master = half;
    FApplyingLayout = true;
    sptHalfWindow->setSizes({master, qMax(0, qMax(total, master + kSplitterWidth) - master - kSplitterWidth)});
    FApplyingLayout = false;
}

int TMasterDetailForm::MasterWidth() const
{
    return Component->width();
}

int TMasterDetailForm::MasterHeight() const
{
    return Component->height();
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
    AIniFile->WriteInteger(ASection, kWidthKey, FGridsLayout == loHorizontal ? MasterWidth() : qMax(FMasterWidth, 0));
    AIniFile->WriteInteger(ASection, kHeightKey, FGridsLayout == loVertical ? MasterHeight() : qMax(FMasterHeight, 0));
}

// ---- layout files ----

void TMasterDetailForm::SaveGrid(QObject*)
{
    const QString user = UserCopyFile();
    if (user.isEmpty())
        return;
    QDir().mkpath(QFileInfo(user).absolutePath());
    Component->SaveToFile(user, kComponent);
    DetailDataView->SaveToFile(user, kComponentDetail);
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
    QDir().mkpath(QFileInfo(file).absolutePath());
    Component->SaveToFile(file, kComponent);
    DetailDataView->SaveToFile(file, kComponentDetail);
    TKvIniFile ini(file);
    SaveLocationWindow(&ini, kComponent);
    ini.UpdateFile();
}

void TMasterDetailForm::LoadGrid(QObject* Sender)
{
    const QString user = UserCopyFile();
    if (user.isEmpty() || !QFile::exists(user)) {
        LoadDefaultLocal(Sender);
        return;
    }
    Component->LoadFromFile(user, kComponent);
    DetailDataView->LoadFromFile(user, kComponentDetail);
    TKvIniFile ini(user);
    LoadLocationWindow(&ini, kComponent);
}

void TMasterDetailForm::LoadDefaultLocal(QObject*)
{
    const QString file = DefaultCopyFile();
    if (file.isEmpty() || !QFile::exists(file))
        return;
    Component->LoadFromFile(file, kComponent);
    DetailDataView->LoadFromFile(file, kComponentDetail);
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
    TKvDBGrid* grid = ADetail ? DetailDataView : Component;
    const TKvBillItem* item = grid->Bill.FindByCodeButton(code);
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
    if (item && proc != QLatin1String("Inner.Delete"))
        AddEvent(caption, proc, this, true, QString());
    QString cls, method;
    if (!KvSplitButtonProc(proc, cls, method))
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
        if (auto* editor = dynamic_cast<TKvGridRecordEditor*>(ADetail ? KvDBEditDlg2.get() : KvDBEditDlg1.get()))
            if (TKvDBEditDlg* dialog = editor->Dialog())
                dialog->Prepare();
    } catch (...) {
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
    KvRunButtonProcedure(this, DataSet(), AClassName, AMethodName, parameters);
}

void TMasterDetailForm::DrillDown(bool ADetail, const QString& AMethodName, const QString& AButtonID)
{
    TDataSet* ds = ADetail ? DetailDataSet() : DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        ShowError(QStringLiteral("Данные отсутствуют."), QString());
        return;
    }
    TKvMetaLink* link = ADetail ? KvMetaLink2 : KvMetaLink1;
    if (!link)
        return;
    // The master passes on what the window has; the detail what the window received.
    const QString overlay = ADetail ? (KvExtraLink ? KvExtraLink->OutParameters().ParametersText() : QString())
                                    : SourceParametersText();
    const QString parameters = link->DrillDownText(IniFilePath(), AButtonID, overlay);
    if (OnRunProcByName)
        OnRunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
    else if (TMainForm* main = MainForm())
        main->RunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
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

void TMasterDetailForm::RunInnerMethod(bool ADetail, const QString& AClassName, const QString& AMethodName,
                                       const QString& AButtonID, QObject* Sender)
{
    TKvDBGrid* grid = ADetail ? DetailDataView : Component;
    try {
        if (AClassName == QLatin1String("Component")) {
            KvRunNotifyEvent(grid, AMethodName, Sender);
            return;
        }
        if (AClassName != QLatin1String("Inner"))
            return;
        if (DrillDownKinds().contains(AMethodName)) {
            DrillDown(ADetail, AMethodName, AButtonID);
        } else if ((ADetail ? DetailGridMethods() : MasterGridMethods()).contains(AMethodName)) {
            RunGridMethod(AMethodName, grid);
        } else if (AMethodName == QLatin1String("RunStoredProc")) {
            RunStoredProc(ADetail, AButtonID);
        } else if (AMethodName == QLatin1String("MSWordCut")) {
            KvRunMSWordCut(KvMSWordCut1, IniFilePath(), AButtonID);
        } else if (!ADetail && AMethodName == QLatin1String("Transpose")) {
            // The arrangement of the grids belongs to the master's buttons.
            try {
                Transpose(this);
            } catch (const std::exception& e) {
                ShowException(QStringLiteral("Ошибка смены расположения таблиц."), e);
            }
        } else if (AMethodName == QLatin1String("RunManyButtons")) {
            RunManyButtons(ADetail ? DetailButtonsParams : ButtonsParams, AButtonID,
                           ADetail ? rmInternalDetail : rmInternal);
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при запуске метода."), e);
    }
}

// ---- stored procedures ----

void TMasterDetailForm::RunStoredProc(bool ADetail, const QString& AButtonID)
{
    TKvStoredProc* proc = ADetail ? KvStoredProc2 : KvStoredProc1;
    if (!proc)
        return;
    TKvDBGrid* grid = ADetail ? DetailDataView : Component;
    try {
        proc->LoadFromFile(IniFilePath(), AButtonID);
        KvConnectStoredProc(proc, MainForm());
        RunStoredProcedure(grid, proc);
        grid->RunRefresh(nullptr);
        // A detail that does not follow the master by its link fields is refreshed as well.
        if (!ADetail && (LinkFieldFrom().isEmpty() || LinkFieldTo().isEmpty()))
            DetailDataView->RunRefresh(nullptr);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
    }
}

void TMasterDetailForm::RunStoredProcedure(TKvDBGrid* AGrid, TKvStoredProc* AStoredProc)
{
    TDataSet* ds = AGrid->DataSet();
    const int marked = AGrid->Marks->Count();
    if (marked == 0 || !ds || !ds->Active()) {
        PrepareStoredProcedure();
        AStoredProc->RunStoredProc();
        return;
    }
    TMainForm* main = MainForm();
    TKvStatusBarProgress* bar = main ? main->StatusBar() : nullptr;
    if (bar)
        bar->StartProcess();
    QString errors;
    int processed = 0;
    const QString dashes(74, QLatin1Char('-'));
    ds->DisableControls();
    try {
        for (ds->First(); !ds->Eof() && processed < marked; ds->Next()) {
            if (!AGrid->Marks->GetMarkRecord())
                continue;
            AStoredProc->SaveStoredParameters();
            try {
                PrepareStoredProcedure();
                AStoredProc->RunStoredProc();
            } catch (const std::exception& e) {
                errors += ExceptionText(e).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) +
                          QStringLiteral("\r\n") + dashes + QStringLiteral("\r\n");
            }
            AStoredProc->RestoreStoredParameters();
            ++processed;
            if (bar)
                bar->ShowProgress(this, processed, marked,
                                  QStringLiteral("Обработка N ") + QString::number(processed) + QStringLiteral(" из ") +
                                      QString::number(marked));
        }
    } catch (...) {
        ds->EnableControls();
        if (bar)
            bar->FinishProcess();
        throw;
    }
    ds->EnableControls();
    if (bar)
        bar->FinishProcess();
    if (processed < marked)
        Dialogs().ShowMessage(QStringLiteral("Не все записи перенесены. Осталось: ") +
                              QString::number(marked - processed));
    if (!errors.isEmpty()) {
        QString text = QStringLiteral("ВОЗНИКЛИ ОШИБКИ \r\n") + dashes + QStringLiteral("\r\n") + errors;
        KvInputText(text);
    }
    AGrid->Marks->UnMarkAll();
}

// ---- inner methods on a grid ----

TKvDBGrid* TMasterDetailForm::GridOf(QObject* Sender) const
{
    if (Sender == Component || Sender == DetailDataView)
        return static_cast<TKvDBGrid*>(Sender);
    return nullptr;
}

IKvWindowSource* TMasterDetailForm::SourceOf(TKvDBGrid* AGrid) const
{
    return IsDetail(AGrid) ? DetailDataSource : DataSource;
}

IKvRecordEditor* TMasterDetailForm::EditorOf(TKvDBGrid* AGrid) const
{
    return IsDetail(AGrid) ? KvDBEditDlg2.get() : KvDBEditDlg1.get();
}

TKvMetaFilter* TMasterDetailForm::FilterOf(TKvDBGrid* AGrid) const
{
    return IsDetail(AGrid) ? DetailMetaFilter : MetaFilter;
}

IKvRecordEditor* TMasterDetailForm::FontedEditorOf(QObject* Sender, TKvDBGrid*& AGrid) const
{
    AGrid = GridOf(Sender);
    IKvRecordEditor* editor = AGrid ? EditorOf(AGrid) : nullptr;
    if (auto* e = dynamic_cast<TKvGridRecordEditor*>(editor))
        if (TKvDBEditDlg* dialog = e->Dialog())
            dialog->SetEditFont(EditFont);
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
        if (IKvRecordEditor* editor = EditorOf(grid))
            editor->Delete(grid);
}

void TMasterDetailForm::RecordHistory(QObject* Sender)
{
    TKvDBGrid* grid = GridOf(Sender);
    if (!grid)
        return;
    if (AuditRecorder())
        AuditRecorder()->SaveEventList();
    if (TMainForm* main = MainForm())
        main->ShowRecordHistory(IsDetail(grid) ? DetailMetaSource() : MetaSource(), WindowID());
}

void TMasterDetailForm::RefreshAfterFilter(TKvDBGrid* AGrid)
{
    KvRefreshAfterFilter(SourceOf(AGrid), AGrid);
}

void TMasterDetailForm::SetUserFilter(QObject* Sender)
{
    TKvDBGrid* grid = GridOf(Sender);
    TKvMetaFilter* filter = grid ? FilterOf(grid) : nullptr;
    IKvWindowSource* source = grid ? SourceOf(grid) : nullptr;
    if (!filter || !source)
        return;
    const QString key = source->GetKeyValue();
    grid->SaveColumnsToMemory();
    if (!filter->SetFilter())
        return;
    RefreshAfterFilter(grid);
    grid->LoadColumnsFromMemory();
    grid->PaintColumns(KvFilteredFields(filter, grid->DataSet()));
    if (!key.isEmpty())
        source->SetKeyValue(key);
}

void TMasterDetailForm::SetUserFilterByField(QObject* Sender)
{
    TKvDBGrid* grid = GridOf(Sender);
    TKvMetaFilter* filter = grid ? FilterOf(grid) : nullptr;
    IKvWindowSource* source = grid ? SourceOf(grid) : nullptr;
    if (!filter || !source)
        return;
    const QString key = source->GetKeyValue();
    TField* field = grid->DBGrid->SelectedField();
    if (!field)
        return;
    // The filter closes the data set and frees its fields: keep the name first.
    const QString name = field->FieldName();
    grid->SaveColumnsToMemory();
    if (!filter->SetFilterByField(field)) {
        Dialogs().ShowMessage(QStringLiteral("Нельзя фильтровать по данному полю."));
        return;
    }
    RefreshAfterFilter(grid);
    grid->LoadColumnsFromMemory();
    grid->PaintColumns(QStringList{name});
    source->SetKeyValue(key);
}

void TMasterDetailForm::UnSetUserFilter(QObject* Sender)
{
    TKvDBGrid* grid = GridOf(Sender);
    TKvMetaFilter* filter = grid ? FilterOf(grid) : nullptr;
    if (filter)
        KvUnsetUserFilter(filter, SourceOf(grid), grid);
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
    if (!KvExtraLink || KvExtraLink->TalkToUser())
        ReloadWindowSafe(Sender);
}

void TMasterDetailForm::ReturnModal(QObject*)
{
    SetModalResult(mrOk);
}

void TMasterDetailForm::FormActivate()
{
    TKvDataWindow::FormActivate();
    TMainForm* main = MainForm();
    const bool admin = main && main->AdminMode();
    Panel1->setVisible(admin);
    if (FInitedWindow && AdminRight()) {
        KvActivateButtonsEditor(ButtonsConfigComponent, main);
        KvActivateButtonsEditor(ButtonsConfigDetailData, main);
    }
    if (FDoReload || (FInitedWindow && !FDataParameters.isEmpty() && FDataParameters != FOldDataParameters)) {
        TKvMetaSource* master = MetaSource();
        if (KvExtraLink && master && master->DataTechnology() != dtClient) {
            if (!FDataParameters.trimmed().isEmpty())
                KvExtraLink->OutParameters().SetParametersText(FDataParameters);
            KvExtraLink->ActivateParameters();
            SetCaption(InitialCaption() + KvExtraLink->GetCaptionString());
        }
        FOldDataParameters = FDataParameters;
    }
}

void TMasterDetailForm::FormClose(TCloseAction& Action)
{
    FWasMdiChild = IsMdiChild();
    Action = caFree;
    const bool changed = ButtonsConfigComponent->Changed() || ButtonsConfigDetailData->Changed();
    if (changed) {
        TModalResult answer = mrNo;
        try {
            answer = Dialogs().MessageBox(Caption(), QStringLiteral("Сохранить настройку кнопок?"),
                                          mbYes | mbNo | mbCancel, mtConfirmation);
        } catch (const std::exception& e) {
            qWarning("Master-detail window %d: %s", Tag(), e.what());
        }
        if (answer == mrCancel) {
            Action = caNone;
            return;
        }
        if (answer == mrYes) {
            if (ButtonsConfigDetailData->Changed())
                ButtonsConfigDetailData->ApplyButtons();
            if (ButtonsConfigComponent->Changed())
                ButtonsConfigComponent->ApplyButtons();
        }
    }
    TKvDataWindow::FormClose(Action);
}

// ---- event handlers ----

void TMasterDetailForm::DoBeforeRefreshDetail(QObject*)
{
    DetailDataView->SaveColumnsToMemory();
}

void TMasterDetailForm::DoAfterRefreshDetail(QObject*)
{
    DetailDataView->LoadColumnsFromMemory();
}

QString TMasterDetailForm::KvExtraLinkVariableEvent(const QString& AVarName) const
{
    TMainForm* main = MainForm();
    return main ? main->EnvironmentVariable(AVarName) : QString();
}

QString TMasterDetailForm::DataSourceSQLTextEvent(QObject*, const QString& AText) const
{
    return KvExtraLink ? KvExtraLink->ReplaceTextInSql(AText) : AText;
}

QString TMasterDetailForm::DetailDataSourceSQLTextEvent(QObject*, const QString& AText) const
{
    return KvExtraLink ? KvExtraLink->ReplaceTextInSql(AText) : AText;
}

QString TMasterDetailForm::KvDBEditDlg1ReplaceVariables(const QString& AText) const
{
    return KvReplaceLinkVariables(MainForm(), KvExtraLink, AText);
}

bool TMasterDetailForm::DoSetNamedParamStringValue(QObject*, const QString& AParamName, QString& AParamValue,
                                                   bool& ANullIfEmpty) const
{
    return KvLinkNamedParam(KvExtraLink, AParamName, AParamValue, ANullIfEmpty);
}

bool TMasterDetailForm::DoSetNamedParamStringValueDetail(QObject* Sender, const QString& AParamName,
                                                         QString& AParamValue, bool& ANullIfEmpty) const
{
    return DoSetNamedParamStringValue(Sender, AParamName, AParamValue, ANullIfEmpty);
}

bool TMasterDetailForm::ButtonsConfigComponentGrantButtonRole(QObject* Sender, int AWindowId, int AButtonId,
                                                              const QString& ACaption)
{
    TMainForm* main = MainForm();
    return main && main->GrantButtonRoles(Sender, AWindowId, AButtonId, ACaption);
}

bool TMasterDetailForm::ButtonsConfigDetailDataGrantButtonRole(QObject* Sender, int AWindowId, int AButtonId,
                                                               const QString& ACaption)
{
    TMainForm* main = MainForm();
    return main && main->GrantButtonRoles(Sender, AWindowId, AButtonId + kDetailCodeBase, ACaption);
}

void TMasterDetailForm::UpdateFonts()
{
    TKvDataWindow::UpdateFonts();
    if (TMainForm* main = MainForm())
        if (const std::optional<QFont> font = KvProfileEditFont(main))
            EditFont = *font;
    for (TKvDBGrid* grid : {Component, DetailDataView})
        KvSetGridEditFont(EditFont, EditorOf(grid), grid, FilterOf(grid));
}

// ---- the button editors' requests ----

bool TMasterDetailForm::RunRequestedProcedure(TKvContainer* AEditedComponent, const QString& AComponentName,
                                              const QString& AMethodName, int AButtonID)
{
    const bool detail = AEditedComponent == DetailDataView;
    const QString buttonId = QStringLiteral("BUTTON_ID") + QString::number(AButtonID);
    try {
        if (AComponentName == QLatin1String("Component")) {
            KvRunNotifyEvent(Component, AMethodName, nullptr);
            return true;
        }
        if (AComponentName == QLatin1String("DataSource")) {
            if (TKvMetaSource* meta = detail ? DetailMetaSource() : MetaSource())
                KvRunNotifyEvent(meta, AMethodName, nullptr);
            return true;
        }
        if (AComponentName == QLatin1String("ButtonsTimer") && AButtonID == -1) {
            KvRunNotifyEvent(ButtonsTimerMaster, AMethodName, ButtonsTimerMaster);
            return true;
        }
        if (AComponentName == QLatin1String("ButtonsTimerDetail") && AButtonID == -1) {
            KvRunNotifyEvent(ButtonsTimerDetail, AMethodName, ButtonsTimerDetail);
            return true;
        }
        if (AComponentName == QLatin1String("KvExtraLink") && AButtonID == -1) {
            if (KvExtraLink) {
                KvRunNotifyEvent(KvExtraLink, AMethodName, nullptr);
                KvExtraLink->SaveToFile(IniFilePath(), QStringLiteral("EXTRA_LINK"));
            }
            return true;
        }
        if (AComponentName == QLatin1String("SQLText") && AButtonID == -1) {
            if (TKvMetaSource* meta = detail ? DetailMetaSource() : MetaSource())
                meta->ShowSQLText(meta->DataSet());
            return true;
        }
        if (AComponentName == QLatin1String("Inner") && AMethodName == QLatin1String("RunManyButtons")) {
            AppointManyButtons(detail ? DetailButtonsParams : ButtonsParams, buttonId);
            return true;
        }
        if (AComponentName == QLatin1String("Inner") && AButtonID != -1) {
            if (OnConfig)
                return OnConfig(IniFilePath(), buttonId, AMethodName);
            if (TMainForm* main = MainForm())
                main->Config(IniFilePath(), buttonId, AMethodName);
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
    return KvAppointManyButtons(this, AButtonParams, AButtonID);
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
        return form && form->DetailDataSource ? form->DetailDataSource->AsDataSource() : nullptr;
    };
    return KvRegisterWindowKind(kind);
}

static const bool kvMasterDetailWindowRegistered [[maybe_unused]] = KvRegisterMasterDetailWindow();
