#include "Platform/GridForm.h"
#include "framework/ui/PlainText.h"

#include "framework/platform/PrivateFolder.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvGridPane.h"
#include "Platform/KvInnerMethods.h"

#include "Common/KvBitmapsBin.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Common/KvEnvironment.h"
#include "Platform/GridFormPlugin.h"
#include "reports/KvDBGrid.h"
#include "data/KvDBEditDlg.h"
#include "data/KvExtraLink.h"
#include "data/KvMetaLink.h"
#include "foundation/search/KvChooseMultiString.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvDataSetUtils.h"
#include "data/KvMetaFilter.h"
#include "data/KvMetaSource.h"
#include "data/KvMetaSourceEdit.h"
#include "data/KvMetaSourceViews.h"
#include "data/KvSqlMacros.h"
#include "data/KvStoredProc.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvDataWindowHost.h"
#include "Platform/KvSession.h"
#include "data/KvConnectionList.h"
#include "data/KvIniClientDataSet.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/core/Published.h"
#include "framework/db/DataSet.h"
#include "framework/platform/Paths.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "reports/KvBaseExport.h"
#include "reports/KvMSWordCut.h"
#include "reports/KvOpenOffice.h"
#include "script/meta/KvMetaScript.h"

#include <QScopeGuard>
#include <QAction>
#include <QSplitter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QVBoxLayout>

KV_PUBLISH(TGridForm, Add);
KV_PUBLISH(TGridForm, OpenFile);
KV_PUBLISH(TGridForm, CallMenu);
KV_PUBLISH(TGridForm, CallEmail);
KV_PUBLISH(TGridForm, CallSite);
KV_PUBLISH(TGridForm, AddMaket);
KV_PUBLISH(TGridForm, Edit);
KV_PUBLISH(TGridForm, Delete);
KV_PUBLISH(TGridForm, Mark);
KV_PUBLISH(TGridForm, MarkAll);
KV_PUBLISH(TGridForm, UnMarkAll);
KV_PUBLISH(TGridForm, SaveGrid);
KV_PUBLISH(TGridForm, LoadDefaultLocal);
KV_PUBLISH(TGridForm, SaveDefaultLocal);
KV_PUBLISH(TGridForm, ReloadWindow);
static const bool kvPublished_TGridForm_ReloadWindowSafe [[maybe_unused]] = KvPublish<TGridForm>(
    QStringLiteral("ReloadWindowSafe"), static_cast<void (TGridForm::*)(QObject*)>(&TGridForm::ReloadWindowSafe));
KV_PUBLISH(TGridForm, ReturnModal);
KV_PUBLISH(TGridForm, SetUserFilter);
KV_PUBLISH(TGridForm, SetUserFilterByField);
KV_PUBLISH(TGridForm, UnSetUserFilter);
KV_PUBLISH(TGridForm, RecordHistory);
KV_PUBLISH(TGridForm, RecordDeleteHistory);

// The editors of the window's link and meta source, as the button editor's component commands
// call them ("EditComponent" with the component's nickname).
static const bool kvPublishedEditors [[maybe_unused]] = [] {
    TPublished<void(QObject*)>::Register(&TKvExtraLink::staticMetaObject, QStringLiteral("EditComponent"),
                                         [](QObject* obj, QObject*) { static_cast<TKvExtraLink*>(obj)->EditComponent(); });
    TPublished<void(QObject*)>::Register(&TKvMetaSource::staticMetaObject, QStringLiteral("EditComponent"),
                                         [](QObject* obj, QObject*) {
                                             KvEditMetaSource(*static_cast<TKvMetaSource*>(obj));
                                         });
    return true;
}();

namespace {

const QString kComponent = QStringLiteral("COMPONENT");
const char* const kTag = "Tag";

} // namespace

// The profile's fast-work option (GridFormProfile.cpp: the profile's header has a type of its own
// that clashes with the record search's).
bool KvProfileFastWork(IKvDataWindowHost* AHost);
std::optional<QFont> KvProfileEditFont(IKvDataWindowHost* AHost);
std::optional<QFont> KvProfileGridFont(IKvDataWindowHost* AHost);
bool KvProfileFastChoose(IKvDataWindowHost* AHost);
TFindColumnType KvProfileFindColumnType(IKvDataWindowHost* AHost);

namespace {

TKvGridWindowFactories& Factories()
{
    static TKvGridWindowFactories f;
    return f;
}

// Field text without TABs and line breaks (they would break the parameter text).
QString ParameterValue(const QString& text)
{
    QString r = text;
    for (QChar& c : r)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return r;
}

} // namespace

void KvSetGridWindowFactories(const TKvGridWindowFactories& AFactories)
{
    Factories() = AFactories;
}

const TKvGridWindowFactories& KvGridWindowFactories()
{
    return Factories();
}

TGridForm::TGridForm(QObject* AOwner, const TKvWndowDescription& ADescription) : TKvDataWindow(AOwner, ADescription)
{
    setObjectName(QStringLiteral("GridForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FUi.Component = new TKvDBGrid(this);
    FUi.Component->SetShowCaptions(false);
    FUi.Component->SetShowButtonsLine(false);
    FUi.Component->ShowNegative = false;
    FUi.Component->ColorNegative = clRed;
    FUi.Component->ColorSelected = clSilver;
    FUi.Component->FindColumnType = fcLast;
    FPane = std::make_unique<TKvGridPane>(this, FUi.Component, kComponent);
    // The grid over the admin-mode button editor (hidden outside admin mode).
    {
        QPointer<TGridForm> self(this);
        FUi.Splitter1 = PlaceButtonsEditor(
            layout, FUi.Component, FPane->ButtonsEditor, {401, 199}, QString(),
            [self](QObject* s) {
                if (self)
                    self->OnComponentButtonClick(s);
            },
            [self](TKvContainer* c, const QString& comp, const QString& method, int code) {
                return self && self->RunRequestedProcedure(c, comp, method, code);
            });
        FUi.KvButtonsConfig1 = FPane->ButtonsEditor;
        FUi.KvButtonsConfig1->setObjectName(QStringLiteral("KvButtonsConfig1"));
    }
    FPane->CreateTimer(QStringLiteral("ButtonsTimer"), 0, KvBind(this, &TGridForm::OnComponentButtonClick));
    FUi.ButtonsTimer = FPane->Timer;
    FPane->CreateButtonTable(QStringLiteral("ButtonsParams"), true);
    FUi.ButtonsParams = FPane->Buttons;
    FPane->CreateSource();
    FUi.DataSource = FPane->Source;
    FUi.KvMSWordCut1 = new TKvMSWordCut(this);
    FUi.KvMSWordCut1->setObjectName(QStringLiteral("KvMSWordCut1"));
    if (FUi.DataSource)
        FUi.KvMSWordCut1->SetDataSource(FUi.DataSource->AsDataSource());
    if (TKvMetaSource* meta = MetaSource()) {
        // The parameters the window receives and asks for, and their macros in the query.
        FUi.KvDataInputDlg1 = new TKvDataInputDlg(this);
        FUi.KvDataInputDlg1->setObjectName(QStringLiteral("KvDataInputDlg1"));
        FUi.KvExtraLink = new TKvExtraLink(this);
        FUi.KvExtraLink->setObjectName(QStringLiteral("KvExtraLink"));
        FUi.KvExtraLink->SetMetaSource(meta);
        FUi.KvExtraLink->SetDataInputDlg(FUi.KvDataInputDlg1);
        QPointer<TGridForm> self(this);
        FUi.KvExtraLink->OnVariableEvent = [self](const QString& AName) {
            return self ? self->KvExtraLinkVariableEvent(AName) : QString();
        };
        meta->OnSQLTextEvent = [self](QObject* Sender, const QString& AText) {
            return self ? self->DataSourceSQLTextEvent(Sender, AText) : AText;
        };
        // Saved source settings go to the audit log, page by page of the editor.
        meta->OnSave = [self](QObject* Sender) {
            if (self)
                self->MetaSourceSave(Sender);
        };
        FUi.DataSource->SetNamedParamEvent(
            [self](QObject* Sender, const QString& AName, QString& AValue, bool& ANullIfEmpty) {
                return self && self->DoSetNamedParamStringValue(Sender, AName, AValue, ANullIfEmpty);
            });
        // The stored procedure's own parameters and questions.
        FUi.dlgStoredDialog = new TKvDataInputDlg(this);
        FUi.dlgStoredDialog->setObjectName(QStringLiteral("dlgStoredDialog"));
        FUi.lnkStoredExtraLink = new TKvExtraLink(this);
        FUi.lnkStoredExtraLink->setObjectName(QStringLiteral("lnkStoredExtraLink"));
        FUi.lnkStoredExtraLink->SetMetaSource(meta);
        FUi.lnkStoredExtraLink->SetDataInputDlg(FUi.dlgStoredDialog);
        FUi.lnkStoredExtraLink->SpecialClientDataSetName = QStringLiteral("StoredClientDataSet");
        FUi.lnkStoredExtraLink->OnVariableEvent = FUi.KvExtraLink->OnVariableEvent;
    }
    FUi.Component->OnReplaceVariables = [self = QPointer<TGridForm>(this)](const QString& AText) {
        return self ? self->KvDBEditDlg1ReplaceVariables(AText) : AText;
    };
    // The template report: its texts and query parameters take the window's data and link, its
    // sources connect through the main window. The events are set before any source is loaded.
    FUi.KvOpenOffice1 = new TKvOpenOffice(this);
    FUi.KvOpenOffice1->setObjectName(QStringLiteral("KvOpenOffice1"));
    FUi.KvOpenOffice1->SetTypeReport(trWord);
    FUi.KvOpenOffice1->SetVisibleExport(false);
    FUi.KvOpenOffice1->SetStartedSQL(false);
    FUi.KvBaseExport1 = new TKvBaseExport(this);
    FUi.KvBaseExport1->setObjectName(QStringLiteral("KvBaseExport1"));
    FUi.KvBaseExport1->SetTypeReport(trWord);
    FUi.KvBaseExport1->SetVisibleExport(false);
    FUi.KvBaseExport1->SetStartedSQL(false);
    {
        QPointer<TGridForm> self(this);
        FUi.KvBaseExport1->OnParamReplace = [self](QObject*, const QString& AText) {
            if (!self)
                return AText;
            return self->KvBaseExport1ParamReplace(
                AText, self->FUi.KvExtraLink ? self->FUi.KvExtraLink->SpecialDataSet() : nullptr);
        };
        FUi.KvBaseExport1->OnSqlParamReplace = [self](QObject*, const QString& ASql) {
            if (!self)
                return ASql;
            return self->KvBaseExport1SqlReplace(
                ASql, self->FUi.KvExtraLink ? self->FUi.KvExtraLink->SpecialDataSet() : nullptr);
        };
        FUi.KvBaseExport1->OnSetNamedParamStringValue = [self](QObject*, const QString& AName, QString& AValue,
                                                           bool& ANullIfEmpty) {
            return self && self->DoBaseExportSetNamedParamValue(
                               AName, self->FUi.KvExtraLink ? self->FUi.KvExtraLink->SpecialDataSet() : nullptr, AValue,
                               ANullIfEmpty);
        };
        FUi.KvBaseExport1->SetOnDBConnect([self](QObject* Sender, const QString& ADatabaseName) {
            if (self)
                if (IKvDataWindowHost* host = self->DataHost())
                    host->Session()->OrganizeConnection(qobject_cast<TKvMetaSource*>(Sender), ADatabaseName);
        });
    }
    FPane->CreateEditor([self = QPointer<TGridForm>(this)](const QString& AText) {
        return self ? self->KvDBEditDlg1ReplaceVariables(AText) : AText;
    });
    FUi.Editor = FPane->Editor.get();
    if (gUlvoApp) {
        FUserLocalDir = gUlvoApp->AppLocalDir();
        FDefaultLocalDir = gUlvoApp->DefaultLocalDir();
    }
}

TGridForm::~TGridForm()
{
    // The pane takes the grid and the filter before the data source they show goes.
    FPane.reset();
    FUi.Component = nullptr;
    FUi.Editor = nullptr;
}

TKvMetaSource* TGridForm::MetaSource() const
{
    return FPane->MetaSource();
}

QString TGridForm::SourceParametersText() const
{
    return FUi.KvExtraLink ? FUi.KvExtraLink->GetAllParametersText() : FDataParameters;
}

bool TGridForm::ReadLink()
{
    if (!FUi.KvExtraLink)
        return true;
    // A link that fails stops the loading.
    return TalkWindowLink(FUi.KvExtraLink, MetaSource(), {}, false);
}

TDataSet* TGridForm::DataSet() const
{
    return FPane->DataSet();
}

bool TGridForm::AdminRight() const
{
    if (FAdminRightOverride)
        return *FAdminRightOverride;
    return UserMayAdminister();
}

QString TGridForm::UserCopyFile() const
{
    return UserCopyFileOf(FUserLocalDir, IniFilePath());
}

QString TGridForm::DefaultCopyFile() const
{
    return DefaultCopyFileOf(FDefaultLocalDir, IniFilePath());
}

void TGridForm::SetDataParameters(const QString& AValue)
{
    TKvDataWindow::SetDataParameters(AValue);
}

void TGridForm::InitWindow()
{
    TKvDataWindow::InitWindow();
    FWasMdiChild = IsMdiChild();
    if (AdminRight())
        KvBindButtonsEditor(FUi.KvButtonsConfig1, this, DataHost(), gUlvoApp ? gUlvoApp->RemotePath() : QString());
    if (BitmapBin())
        FUi.Component->SetBitmapsBin(BitmapBin());
    FilterButtons(FUi.ButtonsParams);

    // A modal pick: "_show_modal_|FIELD|VALUE|_show_modal_" names the record to position on.
    if (TakeModalMarker(FDataParameters, FPositionField, FPositionValue))
        FModalPick = true;

    if (DataHost())
        FUi.Component->OnShowMemoText = [self = QPointer<TGridForm>(this)](QObject* s, const QString& t) {
            if (IKvDataWindowHost* host = self ? self->DataHost() : nullptr)
                host->ShowMemoTextOnPanel(s, t);
        };

    try {
        LoadParameters();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Grid window %d: loading its settings failed: %s", Tag(), e.what());
    }
    if (Cancel())
        return;
    try {
        BuildButtons();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Grid window %d: building its buttons failed: %s", Tag(), e.what());
    }
    if (AdminRight())
        KvActivateButtonsEditor(FUi.KvButtonsConfig1, DataHost());
    FInitedWindow = true;
    RememberWindowSettings();
    if (FPane->AutoAction)
        OnComponentButtonClick(FPane->AutoAction);

    if (!IsMdiChild()) {
        // A modal pick: a double click or Enter accepts the record, Escape closes.
        QPointer<TGridForm> self(this);
        FPane->BindPick([self](QObject* s) {
            if (self)
                self->ReturnModal(s);
        });
    }
    TDataSet* ds = DataSet();
    if (FModalPick && !IsMdiChild() && ds && ds->Active()) {
        if (FPositionValue.isEmpty())
            return;
        const QString field = FPositionField.section(QLatin1Char(';'), 0, 0).trimmed();
        const QString value = FPositionValue; // the first key's value, whole
        if (ds->FindField(field)) {
            try {
                ds->Locate(field, value);
            } catch (const std::exception& e) {
                qCWarning(lcKvRuntime, "Grid window %d: the pick's record was not found: %s", Tag(), e.what());
            }
        }
        // The pick's grid edits in place as its source allows.
        if (TKvMetaSource* meta = MetaSource())
            TKvMetaSourceViews(*meta).TuneGrid(FUi.Component->DBGrid);
    }
    FUi.Component->DataChange(nullptr);
    FUi.Component->ExportFileName = Caption();
    UpdateFonts();
    AddEventOpenWindow();
}

void TGridForm::LoadParameters()
{
    // The input dialogs ask for values through the host's pick windows.
    if (DataHost()) {
        const TCallWindowEvent callModal = HostCallModal();
        for (TKvDataInputDlg* dialog : {FUi.KvDataInputDlg1, FUi.dlgStoredDialog})
            if (dialog)
                dialog->OnCallWindow = callModal;
    }
    FUi.Component->setToolTip(KvPlainToolTip(Caption()));
    FOldDataParameters = FDataParameters;
    FUi.ButtonsTimer->SetEnabled(false);
    {
        TKvIniFile ini(IniFilePath());
        FPane->LoadButtons(&ini, QStringLiteral("BUTTONS"));
        if (FUi.DataSource)
            FUi.DataSource->LoadFromIni(&ini, QStringLiteral("DATASOURCE"));
        if (FUi.KvExtraLink)
            FUi.KvExtraLink->LoadFromIni(&ini, QStringLiteral("EXTRA_LINK"));
        FUi.ButtonsTimer->LoadFromIni(&ini, QStringLiteral("KV_TIMER"));
    }
    LoadInputDialogValues();
    if (!ReadLink())
        return;
    // The report's own sources look their aliases up among the configuration's connections.
    if (IKvDataWindowHost* host = DataHost())
        if (TKvConnectionList* connections = host->Session()->Connector()) {
            TStringList lines;
            connections->FillConnectionList(&lines);
            FUi.KvBaseExport1->DataSourceList().AdoConnectionList() = lines.ToStringList();
            FUi.KvBaseExport1->DataSourceList().InitAdoConnectionList();
        }
    if (!FUi.DataSource || LaunchType() == ltDesign)
        return;
    try {
        // The scripts of the opening (after open) run against this window, also when it has not
        // been activated yet.
        BindScripts();
        try {
            if (!FUi.DataSource->Prepare(SourceParametersText()))
                return;
        } catch (const std::exception& e) {
            // A load that failed part-way leaves the source prepared with the rows read before
            // the failure: the user reads the failure and the window goes on with those rows.
            if (!FUi.DataSource->PreparedFlag())
                throw;
            ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
        }
        if (FUi.KvExtraLink)
            FUi.KvExtraLink->ActivateParameters();
        if (FUi.Editor)
            if (IKvDataWindowHost* host = DataHost())
                FUi.Editor->SetMetaScript(host->Session()->MetaScript());
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
        return;
    }
    try {
        LoadLayout();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Grid window %d: its column layout was not read: %s", Tag(), e.what());
    }
    FLayoutRead = true;
    FPane->PrepareFilter();
    FUi.ButtonsTimer->SetEnabled(true);
}

void TGridForm::SaveSettings()
{
    SaveParameters();
}

void TGridForm::SaveParameters()
{
    if (FSaved)
        return;
    if (MayWriteWindowFile()) {
        // A table limited by the user's roles holds only part of the buttons: it never replaces
        // the whole set in the file.
        if (!FPane->ButtonsPartial())
            RefreshMenuDataSet();
        WriteWindowFile();
    }
    // The view is written back only when the window read it: a window whose opening failed
    // before that shows the bare columns, and closing it would wipe the saved colours and widths.
    TDataSet* ds = DataSet();
    if (ds && ds->Active() && FLayoutRead) {
        if (AdminRight()) {
            SaveDefaultLocal(nullptr);
        } else {
            FPane->SaveLayout(UserCopyFile());
        }
    }
    // A modal pick keeps no values (its frame is gone by now: the flag was taken while it lived).
    if (FWasMdiChild)
        SaveInputDialogValues();
    FSaved = true;
}

void TGridForm::WriteWindowSettings(TKvIniFile& AIniFile)
{
    FPane->SaveButtons(&AIniFile, QStringLiteral("BUTTONS"));
    FPane->SaveSource(&AIniFile, QStringLiteral("DATASOURCE"));
    SaveTimerSettings(FUi.ButtonsTimer, AIniFile, QStringLiteral("KV_TIMER"));
}

void TGridForm::LoadInputDialogValues()
{
    const QString user = UserCopyFile();
    if (user.isEmpty() || !QFile::exists(user))
        return;
    if (FUi.KvDataInputDlg1)
        FUi.KvDataInputDlg1->LoadValuesFromFile(user, QStringLiteral("DATA_INPUTDIALOG"));
    if (FUi.dlgStoredDialog)
        FUi.dlgStoredDialog->LoadValuesFromFile(user, QStringLiteral("STORED_INPUTDIALOG"));
}

void TGridForm::SaveInputDialogValues()
{
    const QString user = UserCopyFile();
    if (user.isEmpty() || (!FUi.KvDataInputDlg1 && !FUi.dlgStoredDialog))
        return;
    KvMakeUserFolder(QFileInfo(user).absolutePath());
    TKvIniFile ini(user);
    if (FUi.KvDataInputDlg1)
        FUi.KvDataInputDlg1->SaveValuesToIni(&ini, QStringLiteral("DATA_INPUTDIALOG"));
    if (FUi.dlgStoredDialog)
        FUi.dlgStoredDialog->SaveValuesToIni(&ini, QStringLiteral("STORED_INPUTDIALOG"));
    ini.UpdateFile();
}

void TGridForm::BuildButtons()
{
    QPointer<TGridForm> self(this);
    const TNotifyEvent click = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    const QStringList filters = FUi.DataSource ? FUi.DataSource->GetNamedFilters() : QStringList();
    FPane->BuildButtons(click, &filters);
    OfferStandardButtons(FUi.ButtonsParams, FUi.KvButtonsConfig1);
}

void TGridForm::RefreshMenuDataSet()
{
    FPane->RefreshButtonTable();
}

void TGridForm::AuditButton(const TKvBillItem* AItem)
{
    if (AItem->ButtonProcedureName == QLatin1String("Inner.Delete"))
        return;
    const QString data =
        AItem->ButtonProcedureName == QLatin1String("Inner.RunStoredProc") ? GridValues() : QString();
    AddEvent(AItem->Caption, AItem->ButtonProcedureName, this, true, data);
}

QString TGridForm::GridValues() const
{
    IKvWindowSource* source = FUi.DataSource;
    return AuditRecordValues(DataSet(), [source](const QString& AName) {
        QString caption, switches;
        return source && source->MetaFieldInfo(AName, caption, switches) ? caption : QString();
    });
}

void TGridForm::OnComponentButtonClick(QObject* Sender)
{
    bool ok = false;
    const int code = Sender ? Sender->property(kTag).toInt(&ok) : -1;
    if (!ok || code == -1)
        return;
    const TKvBillItem* item = FUi.Component->Bill.FindByCodeButton(code);
    if (!item)
        return;
    if (item->Switch == QLatin1String("REQUEST") &&
        Dialogs().MessageBox(QStringLiteral("Запрос"), item->Caption + QLatin1Char('?'), mbYes | mbNo,
                             mtConfirmation) != mrYes)
        return;
    AuditButton(item);
    const QString proc = item->ButtonProcedureName;
    QString cls, method;
    if (!SplitButtonProc(proc, cls, method))
        return;
    FLastButtonCaption = item->Caption;
    if (FUi.KvExtraLink) {
        FUi.KvExtraLink->AddAnyValue(QStringLiteral("CURRENT_BUTTON"), QStringLiteral("CODE"), QString::number(code));
        FUi.KvExtraLink->AddAnyValue(QStringLiteral("CURRENT_BUTTON"), QStringLiteral("CAPTION"), item->Caption);
    }
    const QString buttonId = QStringLiteral("BUTTON_ID") + QString::number(code);
    QPointer<TGridForm> self(this);
    if (cls != QLatin1String("Inner") && cls != QLatin1String("Component"))
        RunExternalMethod(cls, method, buttonId);
    else
        RunInternalMethod(cls, method, buttonId, Sender);
    if (!self)
        return;
    // A client data set may have been rebuilt by the procedure: its captions, the edit dialog
    // and the user's layout again.
    TKvMetaSource* meta = MetaSource();
    if (!meta || meta->DataTechnology() != dtClient)
        return;
    try {
        meta->BuildCaptions();
        if (FUi.Editor)
            FUi.Editor->Prepare();
        LoadLayout();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Grid window %d: the rebuilt data's captions or layout were not taken: %s", Tag(), e.what());
    }
}

void TGridForm::RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID)
{
    if (OnRunExternalMethod) {
        OnRunExternalMethod(AClassName, AMethodName, AButtonID);
    } else {
        QStringList parameters{QStringLiteral("FileName=") + IniFilePath(), QStringLiteral("SecsionName=") + AButtonID};
        // The window's parameters, received ones first, each name once.
        parameters << QStringLiteral("InnerFilter=") + CreateFilterStr(FUi.KvExtraLink);
        bool called = false;
        const bool ran = KvRunButtonProcedure(this, DataSet(), AClassName, AMethodName, parameters, &called);
        if (!called)
            return; // "dll не найдена" or "Процедура не найдена": nothing ran, nothing to refresh
        // A procedure that failed has told why: the refresh after it, which would meet the same
        // cause (a store another program holds), tells nothing more.
        FProcedureFailureTold = !ran;
    }
    const auto told = qScopeGuard([this] { FProcedureFailureTold = false; });
    RefreshAfterLibraryProcedure([this] { FUi.Component->RunRefresh(nullptr); });
}

void TGridForm::RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                                  QObject* Sender)
{
    if (AClassName == QLatin1String("Component")) {
        RunButtonMethod(FUi.Component, AMethodName, Sender);
        return;
    }
    if (AClassName != QLatin1String("Inner"))
        return;
    InnerMethods().Run(*this, {AMethodName, AButtonID, Sender, false});
}

const TKvInnerMethods<TGridForm>& TGridForm::InnerMethods()
{
    static const TKvInnerMethods<TGridForm> table = [] {
        TKvInnerMethods<TGridForm> t;
        t.Add(KvWindowNames(wnGridDrillDown), ifDrillDown, [](TGridForm& w, const TKvInnerCall& c) {
                  const QString buttonId = c.ButtonID;
                  w.RunDrillDown(w.DataSet(), w.OnRunProcByName, c.Name, buttonId,
                                 [&w, buttonId] { return w.DrillDownParameters(buttonId); });
              });
        // The window's published methods, their errors shown.
        t.Add({"Add", "AddMaket", "Edit", "Delete", "OpenFile", "CallMenu", "CallEmail", "CallSite", "Mark",
               "MarkAll", "UnMarkAll", "SetUserFilter", "SetUserFilterByField", "UnSetUserFilter", "SaveGrid",
               "LoadDefaultLocal", "RecordHistory", "RecordDeleteHistory", "ReloadWindow"},
              ifPublished, [](TGridForm& w, const TKvInnerCall& c) { RunButtonMethod(&w, c.Name, &w); });
        t.Add({"RunManyButtons"}, 0, [](TGridForm& w, const TKvInnerCall& c) {
            w.RunManyButtons(w.FUi.ButtonsParams, c.ButtonID, rmInternal);
        });
        t.Add({"RunStoredProc"}, 0, [](TGridForm& w, const TKvInnerCall& c) { w.RunStoredProc(c.ButtonID); });
        t.Add({"CallVariable"}, 0, [](TGridForm& w, const TKvInnerCall& c) { w.CallVariable(c.ButtonID); });
        t.Add({"MakeBaseReport"}, 0, [](TGridForm& w, const TKvInnerCall& c) { w.MakeBaseReport(c.ButtonID); });
        t.Add({"MSWordCut"}, 0, [](TGridForm& w, const TKvInnerCall& c) {
            RunMSWordCut(w.FUi.KvMSWordCut1, w.IniFilePath(), c.ButtonID);
        });
        t.Add({"ExportOpenOffice"}, 0, [](TGridForm& w, const TKvInnerCall& c) {
            try {
                w.PrepareOpenOffice(c.ButtonID);
                w.FUi.KvOpenOffice1->ExportToBlank();
            } catch (const std::exception& e) {
                ShowException(QStringLiteral("Ошибка замены полей в документе."), e);
            }
        });
        return t;
    }();
    return table;
}

QString TGridForm::DrillDownParameters(const QString& AButtonID) const
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return QString();
    TField* selected = FUi.Component->DBGrid->SelectedField();
    const QString selectedName = selected ? selected->FieldName() : QString();
    const QString selectedText = selected ? selected->AsString() : QString();
    // The button's link filled from the current record: string values travel as SQL literals.
    if (FPane->MetaLink)
        return FPane->MetaLink->DrillDownText(IniFilePath(), AButtonID, SourceParametersText(), selectedName,
                                          selectedText);

    // A data source that is no meta source: the same text built from the section directly.
    QStringList lines;
    TKvIniFile ini(IniFilePath());
    for (TKvLinkParameterItems p : KvLoadLinkParameters(&ini, AButtonID)) {
        const TParameterType type = KvParamTypeFromWord(p.TypeWord);
        if (type == ptFilter || type == ptInfo)
            if (TField* f = ds->FindField(p.FieldFrom))
                p.Value = f->IsNull() ? QStringLiteral("NULL")
                          : IsStringType(f->DataType()) ? KvLinkStringLiteral(ParameterValue(f->AsString()))
                                                        : ParameterValue(f->AsString());
        p.TypeWord = KvParamTypeWord(type);
        lines << KvLinkParameterLine(p);
    }
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        const QString text = IsBlobType(f->DataType()) ? QString() : ParameterValue(f->Text());
        lines << KvLinkParameterLine({f->FieldName(), QStringLiteral("SPECIAL"), f->FieldName(), f->FieldName(),
                                      QStringLiteral("="), text, QString()});
    }
    if (selected)
        for (const auto& [name, value] : {std::pair<QString, QString>{QStringLiteral("$SelectedFieldName$"), selectedName},
                                          std::pair<QString, QString>{QStringLiteral("$SelectedFieldValue$"),
                                                                      ParameterValue(selectedText)}})
            lines << KvLinkParameterLine({name, QStringLiteral("SPECIAL"), name, name, QStringLiteral("="), value,
                                          QString()});
    return lines.join(QStringLiteral("\r\n"));
}

// ---- inner methods ----

void TGridForm::Add(QObject*)
{
    if (FUi.Editor)
        FUi.Editor->Add(FUi.Component);
}

// The edit dialog's field commands on the current record.
void TGridForm::OpenFile(QObject*)
{
    if (FUi.Editor)
        FUi.Editor->RunFieldCommand(QStringLiteral("OpenFile"));
}

void TGridForm::CallMenu(QObject*)
{
    if (FUi.Editor)
        FUi.Editor->RunFieldCommand(QStringLiteral("CallMenu"));
}

void TGridForm::CallEmail(QObject*)
{
    if (FUi.Editor)
        FUi.Editor->RunFieldCommand(QStringLiteral("CallEmail"));
}

void TGridForm::CallSite(QObject*)
{
    if (FUi.Editor)
        FUi.Editor->RunFieldCommand(QStringLiteral("CallSite"));
}

void TGridForm::AddMaket(QObject*)
{
    if (FUi.Editor)
        FUi.Editor->AddMaket(FUi.Component);
}

void TGridForm::Edit(QObject*)
{
    if (FUi.Editor)
        FUi.Editor->Edit(FUi.Component);
}

void TGridForm::Delete(QObject*)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Нет ни одной записи для редактирования."));
        return;
    }
    if (!FUi.Editor)
        return;
    const int marked = FUi.Component->Marks->Count();
    if (marked == 0) {
        if (YesNo(QStringLiteral("Удалить запись?")))
            FUi.Editor->Delete(FUi.Component);
        return;
    }
    if (!YesNo(QStringLiteral("Отмечено ") + QString::number(marked) + QStringLiteral(" Удалить записи?")))
        return;
    ds->DisableControls();
    struct TDone {
        TGridForm* F;
        TDataSet* D;
        ~TDone()
        {
            F->FUi.Component->Marks->UnMarkAll();
            while (D->ControlsDisabled())
                D->EnableControls();
            F->FUi.Component->DBGrid->viewport()->update();
        }
    } done{this, ds};
    ds->First();
    TMarks* marks = FUi.Component->Marks;
    while (ds->Active() && !ds->Eof()) {
        if (!marks->GetMarkRecord()) {
            ds->Next();
            continue;
        }
        const QString record = marks->FindString();
        FUi.Editor->Delete(FUi.Component); // the set then stands on the following record
        // A record the dialog did not delete (a query's data, a record gone meanwhile) is passed:
        // otherwise the loop would stand on it for ever.
        if (ds->Active() && !ds->Eof() && marks->FindString() == record)
            ds->Next();
    }
}

void TGridForm::Mark(QObject*)
{
    if (FUi.Component->KeyFields().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не указано ключевое поле. Действие остановлено."));
        return;
    }
    FUi.Component->RunIns(FUi.Component);
}

void TGridForm::MarkAll(QObject*)
{
    if (FUi.Component->KeyFields().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не указано ключевое поле. Действие остановлено."));
        return;
    }
    FUi.Component->RunMarkAll(FUi.Component);
}

void TGridForm::UnMarkAll(QObject*)
{
    if (FUi.Component->KeyFields().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не указано ключевое поле. Действие остановлено."));
        return;
    }
    FUi.Component->RunUnMarkAll(FUi.Component);
}

void TGridForm::SaveGrid(QObject*)
{
    FPane->SaveLayout(UserCopyFile());
}

void TGridForm::LoadLayout()
{
    // A user's own layout when his copy holds one; an administrator's is the default copy.
    const QString user = UserCopyFile();
    if (!AdminRight() && CopyHoldsSection(user, kComponent))
        FPane->LoadLayout(user);
    else
        LoadDefaultLocal(nullptr);
}

void TGridForm::LoadDefaultLocal(QObject*)
{
    FPane->LoadLayout(DefaultCopyFile());
}

void TGridForm::SaveDefaultLocal(QObject*)
{
    TDataSet* ds = DataSet();
    const QString file = DefaultCopyFile();
    if (!ds || !ds->Active() || file.isEmpty())
        return;
    // The default copy is shared by every user of the configuration: administrators only.
    if (!AdminRight())
        return;
    FPane->SaveLayout(file, true);
}


void TGridForm::ReloadWindowSafe(QObject*)
{
    FDoReload = true;
    FUi.Component->RefreshFlag = true;
    FUi.Component->SaveColumnsToMemory();
    try {
        FormActivate();
    } catch (...) {
        FUi.Component->LoadColumnsFromMemory();
        FDoReload = false;
        FUi.Component->RefreshFlag = false;
        throw;
    }
    FUi.Component->LoadColumnsFromMemory();
    FDoReload = false;
    FUi.Component->RefreshFlag = false;
}

void TGridForm::ReloadWindow(QObject* Sender)
{
    // The questions of the link first; a button-driven link reloads without them.
    TKvExtraLink* link = FUi.KvExtraLink;
    if (!link || link->TalkToUser() || link->CheckAnySwitch(QStringLiteral("CURRENT_BUTTON")))
        ReloadWindowSafe(Sender);
}

void TGridForm::ReturnModal(QObject*)
{
    SetModalResult(mrOk);
}

void TGridForm::ShowAdminTools()
{
    KvShowButtonsEditor(FUi.KvButtonsConfig1, DataHost(), FInitedWindow && AdminRight());
}

void TGridForm::FormActivate()
{
    TKvDataWindow::FormActivate();
    ShowAdminTools();
    if (!FUi.DataSource)
        return;
    // The configured scripts work on this window's data and link while it is active.
    BindScripts();
    if (FDoReload || (FInitedWindow && !FDataParameters.isEmpty() && FDataParameters != FOldDataParameters)) {
        TKvMetaSource* meta = MetaSource();
        if (FUi.KvExtraLink) {
            if (!FDataParameters.trimmed().isEmpty())
                FUi.KvExtraLink->OutParameters().SetParametersText(FDataParameters);
            SetCaption(InitialCaption() + FUi.KvExtraLink->GetCaptionString());
        } else {
            SetCaption(InitialCaption());
        }
        const bool query = !meta || meta->DataType() == dtQuery || meta->DataType() == dtQueryTable;
        // A table source whose rows could not be read (a stopped or failed load) is opened anew.
        const bool open = meta && meta->DataSet() && meta->DataSet()->Active();
        if (LaunchType() == ltCommon && (query || (FDoReload && !open)))
            FUi.DataSource->Prepare(SourceParametersText());
        else if (FDoReload && LaunchType() == ltCommon)
            // A table source keeps its data set: a reload reads its rows again.
            FUi.DataSource->RefreshWithBookmark();
        if (FUi.KvExtraLink)
            FUi.KvExtraLink->ActivateParameters();
        // The export proposes the caption of the rows the window shows now.
        FUi.Component->ExportFileName = Caption();
        FOldDataParameters = FDataParameters;
    }
}

bool TGridForm::AskToKeepWork()
{
    return KvAskSaveButtons(FUi.KvButtonsConfig1, Caption());
}

QStringList TGridForm::DropUnsavedWork()
{
    if (FUi.KvButtonsConfig1 && FUi.KvButtonsConfig1->HasUnappliedEdit())
        return {QStringLiteral("the button settings")};
    return {};
}

void TGridForm::FormClose(TCloseAction& Action)
{
    FWasMdiChild = IsMdiChild();
    // Unsaved button edits: Yes applies them, Cancel keeps the window open.
    if (!KvAskSaveButtons(FUi.KvButtonsConfig1, Caption())) {
        Action = caNone;
        return;
    }
    IKvDataWindowHost* host = DataHost();
    const bool fastWork = host && KvProfileFastWork(host);
    if (!fastWork || !IsMdiChild() || !FUi.KvButtonsConfig1->isHidden()) {
        Action = caFree;
    } else {
        Action = caHide;
        host->CashWindow(this);
    }
    TKvDataWindow::FormClose(Action);
}

// ---- user filter ----


void TGridForm::RefreshAfterFilter()
{
    FPane->RefreshAfterFilter();
}

void TGridForm::SetUserFilter(QObject*)
{
    FPane->SetUserFilter();
}

void TGridForm::SetUserFilterByField(QObject*)
{
    if (!FPane->Filter || !FUi.DataSource)
        return;
    const QString key = FUi.DataSource->GetKeyValue();
    TField* field = FUi.Component->DBGrid->SelectedField();
    if (!field || field->AsString().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Нельзя фильтровать по пустому полю."));
        return;
    }
    // Read before the filter is set: setting it may free the field.
    const QString name = field->FieldName();
    FUi.Component->SaveColumnsToMemory();
    if (!FPane->Filter->SetFilterByField(field)) {
        Dialogs().ShowMessage(QStringLiteral("Нельзя фильтровать по данному полю."));
        return;
    }
    RefreshAfterFilter();
    FUi.Component->LoadColumnsFromMemory();
    // The title of the column filtered by its cell is the red one.
    FUi.Component->PaintColumns({name});
    FUi.DataSource->SetKeyValue(key);
}

void TGridForm::UnSetUserFilter(QObject*)
{
    FPane->UnsetUserFilter();
}

void TGridForm::RecordHistory(QObject*)
{
    if (AuditRecorder())
        AuditRecorder()->SaveEventList();
    ShowRecordHistory(MetaSource(), WindowID());
}

void TGridForm::RecordDeleteHistory(QObject*)
{
    if (AuditRecorder())
        AuditRecorder()->SaveEventList();
    ShowRecordDeleteHistory(MetaSource(), WindowID());
}

// ---- stored procedure ----

QString TGridForm::ReplaceStringFromGrid(const QString& AString) const
{
    QString result = AString;
    TField* selected = FUi.Component->DBGrid->SelectedField();
    TDataSet* ds = DataSet();
    if (!selected || !ds || !ds->Active())
        return result;
    auto replaceFirst = [&result](const QString& macro, const QString& text) {
        const int p = result.indexOf(macro, 0, Qt::CaseInsensitive);
        if (p >= 0)
            result.replace(p, macro.size(), text);
    };
    if (AString.contains(QStringLiteral("[$SelectedFieldName$]"), Qt::CaseInsensitive))
        replaceFirst(QStringLiteral("[$SelectedFieldName$]"), selected->FieldName());
    if (AString.contains(QStringLiteral("[$SelectedFieldValue$]"), Qt::CaseInsensitive))
        replaceFirst(QStringLiteral("[$SelectedFieldValue$]"), selected->AsString());
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        const QString macro = QLatin1Char('[') + f->FieldName() + QLatin1Char(']');
        if (AString.contains(macro, Qt::CaseInsensitive))
            replaceFirst(macro, IsBlobType(f->DataType()) ? QString() : f->AsString());
    }
    return result;
}

QString TGridForm::ReplaceStringFromClientDataSet(const QString& AString, TKvExtraLink* AExtraLink)
{
    QString result = AString;
    TDataSet* special = AExtraLink ? AExtraLink->SpecialDataSet() : nullptr;
    if (!special || !special->Active())
        return result;
    special->First();
    for (int i = 0; i < special->FieldCount(); ++i) {
        TField* f = special->Fields(i);
        const QString macro = QStringLiteral("[SpecialClientDataSet.") + f->FieldName() + QLatin1Char(']');
        const int p = result.indexOf(macro);
        // A received value written as an SQL literal stands for the text inside it.
        if (AString.contains(macro) && p >= 0)
            result.replace(p, macro.size(), KvLinkValueText(f->AsString()));
    }
    return result;
}

void TGridForm::ReplaceParametersForStoredProcedure()
{
    if (!FPane->StoredProc)
        return;
    if (FUi.KvExtraLink)
        FUi.KvExtraLink->CreateSpecialClientDataSet(this);
    TKvEnvironment* env = DataHost() ? DataHost()->Session()->Environment() : nullptr;
    TStringList& lines = FPane->StoredProc->Parameters();
    for (int i = 0; i < lines.Count(); ++i) {
        QString line = lines[i];
        if (line.contains(QLatin1Char('['))) {
            if (line.contains(QStringLiteral("[SpecialClientDataSet"), Qt::CaseInsensitive))
                line = ReplaceStringFromClientDataSet(line, FUi.KvExtraLink);
            if (line.contains(QStringLiteral("[$SelectedFieldName$"), Qt::CaseInsensitive) ||
                line.contains(QStringLiteral("[$SelectedFieldValue$"), Qt::CaseInsensitive))
                line = ReplaceStringFromGrid(line);
        }
        if (env)
            line = env->ReplaceVariables(line);
        lines.SetStrings(i, line);
    }
}

namespace {

// A parameter line that is exactly one field macro: the procedure binds that field's typed value
// itself, so no text replacement may touch it.
bool IsFieldEntry(const QString& ALine, TDataSet* ADataSet)
{
    const QString t = ALine.trimmed();
    return ADataSet && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) &&
           t.count(QLatin1Char('[')) == 1 && ADataSet->FindField(t.mid(1, t.size() - 2).trimmed());
}

} // namespace

void TGridForm::PrepareStoredProcedure()
{
    if (!FPane->StoredProc || !FUi.lnkStoredExtraLink)
        return;
    // Each run starts from the link's values as answered, so the grid's macros take the values of
    // the record it runs for.
    TKvExtraParameters& configured = FUi.lnkStoredExtraLink->ExtraParameters();
    for (int i = 0; i < configured.Count() && i < FStoredLinkValues.size(); ++i)
        configured.Items(i)->ParamValue = FStoredLinkValues.at(i);
    ReplaceParametersForStoredProcedure();
    // The SPECIAL parameters from the record now current: each marked record passes its own.
    FUi.lnkStoredExtraLink->AddSpecialParameters();
    for (int i = 0; i < configured.Count(); ++i)
        configured.Items(i)->ParamValue = ReplaceStringFromGrid(configured.Items(i)->ParamValue);
    // The link's macros: every line is bound as one value, so a macro gives the value's own text
    // (no quotes doubled for an SQL text).
    TDataSet* ds = DataSet();
    TStringList& lines = FPane->StoredProc->Parameters();
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines[i];
        if (!line.contains(QLatin1Char('[')) || IsFieldEntry(line, ds))
            continue;
        QString out;
        int pos = 0;
        while (pos < line.size()) {
            const int open = int(line.indexOf(QLatin1Char('['), pos));
            const int close = open < 0 ? -1 : int(line.indexOf(QLatin1Char(']'), open + 1));
            if (close < 0)
                break;
            out += line.mid(pos, open - pos);
            const QString name = line.mid(open + 1, close - open - 1);
            QString value;
            if (!name.contains(QLatin1Char('[')) && FUi.lnkStoredExtraLink->FindValue(name, value)) {
                out += KvLinkPlainText(value);
                pos = close + 1;
            } else {
                out += QLatin1Char('[');
                pos = open + 1;
            }
        }
        lines.SetStrings(i, out + line.mid(pos));
    }
}

void TGridForm::RunStoredProc(const QString& AButtonID)
{
    if (!FPane->StoredProc || !FUi.lnkStoredExtraLink)
        return;
    try {
        // The procedure and its own parameter link from the button's section.
        FPane->StoredProc->LoadFromFile(IniFilePath(), AButtonID);
        FUi.lnkStoredExtraLink->LoadFromFile(IniFilePath(), AButtonID);
        // What the window received, the current record and the window's OVERLAY parameters.
        FUi.lnkStoredExtraLink->OutParameters().SetParametersText(FUi.KvExtraLink->OutParameters().ParametersText());
        FUi.lnkStoredExtraLink->AddSpecialParameters();
        FUi.lnkStoredExtraLink->AddOverlayParameters(FUi.KvExtraLink->ExtraParameters().ParametersText());
        // The questions; a cancelled dialog ends the procedure silently.
        FUi.lnkStoredExtraLink->CaptionDialog =
            FLastButtonCaption + QLatin1Char(' ') + FUi.lnkStoredExtraLink->GetCaptionString();
        FUi.lnkStoredExtraLink->ReplaceDefault();
        FUi.lnkStoredExtraLink->ReadOutside();
        if (!FUi.lnkStoredExtraLink->TalkToUser())
            return;
        // The link's values as answered: each run replaces the grid's macros in them anew.
        FStoredLinkValues.clear();
        for (int i = 0; i < FUi.lnkStoredExtraLink->ExtraParameters().Count(); ++i)
            FStoredLinkValues << FUi.lnkStoredExtraLink->ExtraParameters().Items(i)->ParamValue;
        ConnectStoredProc(FPane->StoredProc);
        // Every marked record's call failed: the errors are shown, and the refresh after them
        // tells their cause no second time.
        FProcedureFailureTold = !RunStoredProcedure(FUi.Component, FPane->StoredProc);
    } catch (EKvException& e) {
        e.AddContext(QStringLiteral("Окно: ") + Caption());
        e.AddContext(QStringLiteral("Кнопка: ") + FLastButtonCaption);
        e.AddContext(QStringLiteral("Файл настройки: ") + ExtractFileName(IniFilePath()));
        e.AddContext(QStringLiteral("ButtonID: ") + AButtonID);
        ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
        return;
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
        return;
    }
    // The procedure ran: a refresh that fails after it tells that the data cannot be shown, never
    // that the procedure failed (the user would run it again).
    const auto told = qScopeGuard([this] { FProcedureFailureTold = false; });
    RefreshAfterLibraryProcedure([this] { FUi.Component->RunRefresh(nullptr); });
}

// ---- reports ----

QString TGridForm::KvBaseExport1ParamReplace(const QString& AText, TDataSet* ASpecialDataSet) const
{
    QString result = FUi.KvExtraLink ? FUi.KvExtraLink->ReplaceText(AText) : AText;
    if (TDataSet* ds = DataSet())
        result = KvChangeTextFromDataSet(ds, QStringLiteral("MainQuery"), result);
    if (ASpecialDataSet)
        result = KvChangeTextFromDataSet(ASpecialDataSet, QStringLiteral("SpecialClientDataSet"), result);
    return ReplaceStringFromGrid(result);
}

QString TGridForm::KvBaseExport1SqlReplace(const QString& ASql, TDataSet* ASpecialDataSet) const
{
    TDataSet* ds = DataSet();
    TField* selected = FUi.Component->DBGrid->SelectedField();
    auto fieldOf = [](TDataSet* ADataSet, const QString& AName) -> TField* {
        if (!ADataSet || !ADataSet->Active())
            return nullptr;
        return ADataSet->FindField(AName); // without regard to case, as the servers match names
    };
    return KvReplaceSqlMacros(ASql, [&](const QString& AName, TKvSqlContext AContext, QString& AValue,
                                        bool& AIsText) {
        AIsText = false;
        auto fromField = [&](TField* AField) {
            if (AField->IsNull() || IsBlobType(AField->DataType()))
                AValue = AContext == scCode && AField->IsNull() ? QStringLiteral("NULL") : QString();
            else
                AValue = AField->Text();
            return true;
        };
        if (FUi.KvExtraLink) {
            QString value;
            if (FUi.KvExtraLink->FindValue(AName, value)) {
                AValue = KvLinkSqlText(value, AContext);
                return true;
            }
        }
        for (const char* set : {"MainQuery.", "SpecialClientDataSet."}) {
            const QString head = QLatin1String(set);
            if (AName.startsWith(head))
                if (TField* f = fieldOf(head.startsWith(QLatin1Char('M')) ? ds : ASpecialDataSet,
                                        AName.mid(head.size())))
                    return fromField(f);
        }
        if (selected && ds && ds->Active()) {
            if (AName.compare(QLatin1String("$SelectedFieldName$"), Qt::CaseInsensitive) == 0) {
                // A field name of the window's own query: configuration text.
                AValue = selected->FieldName();
                AIsText = true;
                return true;
            }
            if (AName.compare(QLatin1String("$SelectedFieldValue$"), Qt::CaseInsensitive) == 0)
                return fromField(selected);
            if (TField* f = ds->FindField(AName))
                return fromField(f);
        }
        return false;
    });
}

bool TGridForm::DoBaseExportSetNamedParamValue(const QString& AParamName, TDataSet* ASpecialDataSet,
                                               QString& AParamValue, bool& ANullIfEmpty) const
{
    ANullIfEmpty = true;
    TDataSet* ds = DataSet();
    if (ds && ds->Active())
        if (TField* f = ds->FindField(AParamName)) {
            AParamValue = f->AsString();
            return true;
        }
    const int dot = AParamName.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString set = AParamName.left(dot);
        const QString field = AParamName.mid(dot + 1);
        TDataSet* source = nullptr;
        if (set.compare(QLatin1String("MainQuery"), Qt::CaseInsensitive) == 0)
            source = ds;
        else if (set == QLatin1String("SpecialClientDataSet"))
            source = ASpecialDataSet;
        if (source && source->Active())
            if (TField* f = source->FindField(field)) {
                AParamValue = f->AsString();
                return true;
            }
    }
    return DoSetNamedParamStringValue(nullptr, AParamName, AParamValue, ANullIfEmpty);
}

void TGridForm::PrepareBaseReport(const QString& AButtonID)
{
    TClientDataSet* special = nullptr;
    if (FUi.KvExtraLink) {
        special = FUi.KvExtraLink->SpecialDataSet();
        if (!special || special->FieldCount() == 0) {
            FUi.KvExtraLink->CreateSpecialClientDataSet(this);
            special = FUi.KvExtraLink->SpecialDataSet();
        }
    }
    FUi.KvBaseExport1->ClearExternalDataSet();
    if (TDataSet* ds = DataSet())
        FUi.KvBaseExport1->AddExternalDataSet(QStringLiteral("MainQuery"), ds);
    if (special)
        FUi.KvBaseExport1->AddExternalDataSet(QStringLiteral("SpecialClientDataSet"), special);
    FUi.KvBaseExport1->LoadFromFile(IniFilePath(), AButtonID);
    IKvDataWindowHost* host = DataHost();
    if (host && host->StatusBar())
        FUi.KvBaseExport1->SetRecordExport(host->StatusBar()->ProgressEvent());
    else
        FUi.KvBaseExport1->SetRecordExport(TProgressNotifyEvent());
}

void TGridForm::PrepareOpenOffice(const QString& AButtonID)
{
    TClientDataSet* special = nullptr;
    if (FUi.KvExtraLink) {
        special = FUi.KvExtraLink->SpecialDataSet();
        if (!special || special->FieldCount() == 0) {
            FUi.KvExtraLink->CreateSpecialClientDataSet(this);
            special = FUi.KvExtraLink->SpecialDataSet();
        }
    }
    FUi.KvOpenOffice1->DataSetList().Clear();
    FUi.KvOpenOffice1->AddDataSet(QStringLiteral("Главный"), DataSet());
    FUi.KvOpenOffice1->AddDataSet(QStringLiteral("Добавочный"), special);
    FUi.KvOpenOffice1->LoadFromFile(IniFilePath(), AButtonID);
}

void TGridForm::MakeBaseReport(const QString& AButtonID)
{
    IKvDataWindowHost* host = DataHost();
    QPointer<TKvStatusBarProgress> bar(host ? host->StatusBar() : nullptr);
    // The progress ends whatever the run's outcome, and the stop button goes back to the long
    // operations it served before.
    const TNotifyEvent previousStop = bar ? bar->OnStop() : TNotifyEvent();
    auto finish = [bar, previousStop]() {
        if (bar) {
            bar->FinishProcess();
            bar->SetOnStop(previousStop);
        }
    };
    try {
        PrepareBaseReport(AButtonID);
        if (bar) {
            QPointer<TKvBaseExport> report(FUi.KvBaseExport1);
            bar->SetOnStop([report](QObject* Sender) {
                if (report)
                    report->StopExport(Sender);
            });
            bar->TuneStatus(bar->window());
            bar->StartProcess();
        }
        FUi.KvBaseExport1->MakeReport();
        finish();
    } catch (const std::exception& e) {
        finish();
        ShowException(QStringLiteral("Ошибка выгрузки MakeBaseReport."), e);
    }
}

// ---- environment action ----

void TGridForm::CallVariable(const QString& AButtonID)
{
    const QString name = TKvIniFile(IniFilePath()).ReadString(QStringLiteral("ENVIRONMENT_BUTTON"), AButtonID, QString());
    if (name.isEmpty())
        return;
    IKvDataWindowHost* host = DataHost();
    TKvEnvironment* env = host ? host->Session()->Environment() : nullptr;
    if (!env)
        return;
    // A variable of the restart type closes every window, this one too.
    QPointer<TGridForm> self(this);
    try {
        if (!env->CallVariable(name) || !self || Released())
            return;
    } catch (const EKvEnvironmentError& e) {
        ShowException(QStringLiteral("Ошибка вызова переменной окружения."), e);
        return;
    }
    host->VariablesChanged();
    // The new value reaches the link and the data.
    LoadParameters();
    FormActivate();
}

// ---- event handlers ----

QString TGridForm::KvExtraLinkVariableEvent(const QString& AVarName) const
{
    IKvDataWindowHost* host = DataHost();
    return host ? host->EnvironmentVariable(AVarName) : QString();
}

QString TGridForm::DataSourceSQLTextEvent(QObject*, const QString& AText) const
{
    return FUi.KvExtraLink ? FUi.KvExtraLink->ReplaceTextInSql(AText) : AText;
}

QString TGridForm::KvDBEditDlg1ReplaceVariables(const QString& AText) const
{
    return ReplaceLinkVariables(FUi.KvExtraLink, AText);
}

bool TGridForm::DoSetNamedParamStringValue(QObject*, const QString& AParamName, QString& AParamValue,
                                           bool& ANullIfEmpty) const
{
    return LinkNamedParam(FUi.KvExtraLink, AParamName, AParamValue, ANullIfEmpty);
}

void TGridForm::BindScripts()
{
    TKvMetaSource* meta = MetaSource();
    if (!meta)
        return;
    if (IKvDataWindowHost* host = DataHost())
        if (TKvMetaScript* scripts = host->Session()->MetaScript()) {
            scripts->SetMetaSource(meta);
            scripts->SetExtraLink(FUi.KvExtraLink);
        }
    meta->OnBeforeExecuteScript = [self = QPointer<TGridForm>(this)](QObject* Sender) {
        if (self)
            self->DataSourceBeforeExecuteScript(Sender);
    };
}

void TGridForm::DataSourceBeforeExecuteScript(QObject*)
{
    IKvDataWindowHost* host = DataHost();
    TKvMetaScript* scripts = host ? host->Session()->MetaScript() : nullptr;
    if (!scripts)
        return;
    scripts->SetExtraLink(FUi.KvExtraLink);
    scripts->SetMetaSource(MetaSource());
}

QString TGridForm::ModalCallParameters(const TAskWindowRec& AWindow)
{
    TKvMetaLink* link = FPane->MetaLink;
    if (!link)
        return QString();
    link->SetParametersText(QString());
    if (AWindow.Accepted) {
        if (FUi.KvExtraLink)
            link->AddOverlayParameters(FUi.KvExtraLink->GetAllParametersText());
        link->AddSelectedField(AWindow.SelectedFieldName, AWindow.SelectedFieldCaption, AWindow.SelectedFieldValue);
        link->AddSpecialParameters();
    } else {
        link->AddSpecialParameters();
        if (FUi.KvExtraLink)
            link->AddOverlayParameters(FUi.KvExtraLink->OutParameters().ParametersText());
    }
    return link->GetParametersText();
}

// The profile's grid and edit fonts, and its fast choice for the edit dialog's choice cells.
void TGridForm::UpdateFonts()
{
    TKvDataWindow::UpdateFonts();
    if (IKvDataWindowHost* host = DataHost()) {
        if (const std::optional<QFont> font = KvProfileEditFont(host))
            FEditFont = *font;
        if (const std::optional<QFont> font = KvProfileGridFont(host))
            FPane->SetGridFont(*font);
    }
    FPane->SetEditFont(FEditFont);
    FPane->SetFastChoose(KvProfileFastChoose(DataHost()));
    FPane->SetFindColumnType(KvProfileFindColumnType(DataHost()));
}

void TGridForm::SetShowButtonCaptions(bool AValue)
{
    FUi.Component->SetShowCaptions(AValue);
}

// ---- the button editor's requests ----

bool TGridForm::RunRequestedProcedure(TKvContainer*, const QString& AComponentName, const QString& AMethodName,
                                      int AButtonID)
{
    const QString buttonId = QStringLiteral("BUTTON_ID") + QString::number(AButtonID);
    bool result = false;
    try {
        if (AButtonID == -1 && AComponentName == QLatin1String("Component")) {
            KvRunNotifyEvent(FUi.Component, AMethodName, nullptr);
            result = true;
        } else if (AButtonID == -1 && AComponentName == QLatin1String("DataSource")) {
            if (TKvMetaSource* meta = MetaSource()) {
                KvRunNotifyEvent(meta, AMethodName, nullptr);
                result = true;
            }
        } else if (AButtonID == -1 && AComponentName == QLatin1String("KvExtraLink")) {
            if (FUi.KvExtraLink) {
                RunLinkRequest(FUi.KvExtraLink, AMethodName);
                result = true;
            }
        } else if (AButtonID == -1 && AComponentName == QLatin1String("ButtonsTimer")) {
            KvRunNotifyEvent(FUi.ButtonsTimer, AMethodName, FUi.ButtonsTimer);
            result = true;
        } else if (AButtonID == -1 && AComponentName == QLatin1String("SQLText")) {
            if (TKvMetaSource* meta = MetaSource()) {
                TKvMetaSourceViews(*meta).ShowSQLText(DataSet());
                result = true;
            }
        } else if (AComponentName == QLatin1String("Inner") && AMethodName == QLatin1String("RunManyButtons")) {
            AppointManyButtons(FUi.ButtonsParams, buttonId, AMethodName);
            result = true;
        } else if (AComponentName == QLatin1String("Inner") && AButtonID != -1) {
            if (OnConfig) {
                result = OnConfig(IniFilePath(), buttonId, AMethodName);
            } else if (IKvDataWindowHost* host = DataHost()) {
                host->Config(IniFilePath(), buttonId, AMethodName);
                result = true;
            }
        }
        // The template report's settings of the button: only OK writes them.
        if (AComponentName == QLatin1String("Inner") && AMethodName == QLatin1String("MakeBaseReport") &&
            AButtonID != -1) {
            PrepareBaseReport(buttonId);
            // Saved from the editor's OK: a window file that cannot take it keeps the editor open.
            TKvBaseExport* report = FUi.KvBaseExport1;
            const QString file = IniFilePath();
            report->EditComponent([report, &file, &buttonId](TKvBaseExport* ACopy) {
                ACopy->CopyInformationTo(report);
                report->SaveToFile(file, buttonId);
            });
        }
        // The blank copy's settings: OK writes them, Cancel reads them back.
        if (AComponentName == QLatin1String("Inner") && AMethodName == QLatin1String("ExportOpenOffice") &&
            AButtonID != -1) {
            PrepareOpenOffice(buttonId);
            // Saved from the editor's OK, as the template report's.
            TKvOpenOffice* blank = FUi.KvOpenOffice1;
            const QString file = IniFilePath();
            if (!blank->EditComponent([blank, &file, &buttonId](TKvBaseExport* ACopy) {
                    ACopy->CopyInformationTo(blank);
                    blank->SaveToFile(file, buttonId);
                }))
                blank->LoadFromFile(file, buttonId);
            result = true;
        }
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при запуске метода."), e);
        return false;
    }
    return result;
}

bool TGridForm::AppointManyButtons(TKvIniClientDataSet* AButtonParams, const QString& AButtonID,
                                   const QString&)
{
    return ChooseManyButtons(AButtonParams, AButtonID);
}

bool KvRegisterGridWindow()
{
    TKvWindowKind kind;
    kind.Name = QStringLiteral("GridWindow");
    kind.Create = [](QObject* owner, const TKvWndowDescription& d) -> TKvDataWindow* { return new TGridForm(owner, d); };
    kind.PlaceNextToActive = true;
    kind.ProcessMessagesFirst = true;
    kind.Result = [](TKvDataWindow* w) -> QObject* {
        auto* grid = qobject_cast<TGridForm*>(w);
        return grid && grid->Source() ? grid->Source()->AsDataSource() : nullptr;
    };
    return KvRegisterWindowKind(kind);
}

static const bool kvGridWindowRegistered [[maybe_unused]] = KvRegisterGridWindow();
