#include "Platform/KvContainerWindow.h"
#include "framework/ui/PlainText.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/core/Logging.h"
#include "Platform/KvWindowKinds.h"

#include "Common/KvBitmapsBin.h"
#include "Common/UlvoApplication.h"
#include "Platform/GridFormPlugin.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvInnerMethods.h"
#include "Platform/KvWindowMetaSource.h"
#include "Platform/KvDataWindowHost.h"
#include "Platform/KvSession.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaLink.h"
#include "data/KvMetaSourceViews.h"
#include "data/KvStoredProc.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "framework/core/DialogService.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/core/Published.h"

#include <QScopeGuard>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// Turns the numbering of new buttons off while it lives (on again after, exceptions included).
class TKvAutoIncrPause {
public:
    explicit TKvAutoIncrPause(bool& AFlag) : FFlag(AFlag) { FFlag = false; }
    ~TKvAutoIncrPause() { FFlag = true; }
    TKvAutoIncrPause(const TKvAutoIncrPause&) = delete;
    TKvAutoIncrPause& operator=(const TKvAutoIncrPause&) = delete;

private:
    bool& FFlag;
};
} // namespace

TKvContainerWindow::TKvContainerWindow(QObject* AOwner, const TKvWndowDescription& ADescription, bool ANamedParams)
    : TKvDataWindow(AOwner, ADescription)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<TKvContainerWindow> self(this);

    DataSource = new TKvWindowMetaSource(this);
    DataSource->setObjectName(QStringLiteral("DataSource"));

    // The seven columns of a button table; "Parameters" is the grid window's own.
    ButtonsParams = CreateButtonTable(this, QStringLiteral("ButtonsParams"), false);
    NumberNewButtons(ButtonsParams, FCurrentRecord, FEnableAutoIncr);

    KvDataInputDlg1 = new TKvDataInputDlg(this);
    KvExtraLink = new TKvExtraLink(this);
    KvExtraLink->SetMetaSource(DataSource);
    KvExtraLink->SetDataInputDlg(KvDataInputDlg1);
    KvExtraLink->OnVariableEvent = [self](const QString& AName) {
        return self ? self->KvExtraLinkVariableEvent(AName) : QString();
    };
    BindSource(ANamedParams);
    KvMetaLink1 = new TKvMetaLink(this);
    KvMetaLink1->SetMetaSource(DataSource);
    KvStoredProc1 = new TKvStoredProc(this);
    KvStoredProc1->SetDataSource(DataSource);
    if (gUlvoApp)
        UserLocalDir = gUlvoApp->AppLocalDir();
}

TKvContainerWindow::~TKvContainerWindow() = default;

void TKvContainerWindow::PlaceComponent(TKvContainer* AComponent, bool ATimerPresses)
{
    QPointer<TKvContainerWindow> self(this);
    const TNotifyEvent click = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    Splitter1 = PlaceButtonsEditor(
        qobject_cast<QBoxLayout*>(layout()), AComponent, KvButtonsConfig1, {400, 200},
        QStringLiteral("Настройка кнопок компонента"), click,
        [self](TKvContainer* c, const QString& comp, const QString& method, int code) {
            return self && self->RunRequestedProcedure(c, comp, method, code);
        });
    ButtonsTimer = CreateButtonsTimer(QStringLiteral("ButtonsTimer"), AComponent, 5000,
                                        ATimerPresses ? click : TNotifyEvent());
}

void TKvContainerWindow::SaveSettings()
{
    try {
        SaveParameters();
    } catch (...) {
        FSaved = false; // written again at the next try
        throw;
    }
}

TKvMetaSource* TKvContainerWindow::MetaSource() const { return DataSource; }

void TKvContainerWindow::SetShowButtonCaptions(bool AValue)
{
    if (TKvContainer* c = Container())
        c->SetShowCaptions(AValue);
}

TDataSet* TKvContainerWindow::DataSet() const { return DataSource ? DataSource->DataSet() : nullptr; }

bool TKvContainerWindow::AdminRight() const
{
    if (AdminRightOverride)
        return *AdminRightOverride;
    return UserMayAdminister();
}

QString TKvContainerWindow::UserCopyFile() const { return UserCopyFileOf(UserLocalDir, IniFilePath()); }

QString TKvContainerWindow::SourceParametersText() const
{
    return KvExtraLink ? KvExtraLink->GetAllParametersText() : FDataParameters;
}

void TKvContainerWindow::InitWindow()
{
    TKvDataWindow::InitWindow();
    if (AdminRight())
        KvBindButtonsEditor(KvButtonsConfig1, this, DataHost(), gUlvoApp ? gUlvoApp->RemotePath() : QString());
    if (BitmapBin())
        Container()->SetBitmapsBin(BitmapBin());
    try {
        FilterButtons(ButtonsParams);
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "%s %d: its buttons were not limited to the user's roles: %s", KindName(), Tag(), e.what());
    }
    BindSourceReconnect();
    try {
        LoadParameters();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "%s %d: loading its settings failed: %s", KindName(), Tag(), e.what());
    }
    if (Cancel()) {
        Close();
        return;
    }
    try {
        BuildButtons();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "%s %d: building its buttons failed: %s", KindName(), Tag(), e.what());
    }
    if (AdminRight())
        KvActivateButtonsEditor(KvButtonsConfig1, DataHost());
    FInitedWindow = true;
    RememberWindowSettings();
    if (FAction)
        OnComponentButtonClick(FAction);
    AfterInitWindow();
    AddEventOpenWindow();
}

void TKvContainerWindow::StartLoading()
{
    if (DataHost())
        KvDataInputDlg1->OnCallWindow = HostCallModal();
    Container()->setToolTip(KvPlainToolTip(Caption()));
    FOldDataParameters = FDataParameters;
    FEnableAutoIncr = false;
    {
        TKvIniFile ini(IniFilePath());
        ButtonsParams->LoadFromIni(&ini, QStringLiteral("BUTTONS"));
    }
    FEnableAutoIncr = true;
    FCurrentRecord = MaxButtonCode(ButtonsParams);
}

bool TKvContainerWindow::SaveWindowFile(bool AKeepCopy)
{
    if (FSaved)
        return false;
    FSaved = true;
    if (MayWriteWindowFile()) {
        // A table limited by the user's roles holds only part of the buttons: it never replaces
        // the whole set in the file.
        const bool partial = ButtonsParams->Filtered();
        if (!partial)
            RefreshMenuDataSet();
        // A copy with the extension ".~ini" first, then "BUTTONS", "DATASOURCE" anew and "KV_TIMER".
        WriteWindowFile(AKeepCopy);
    }
    return true;
}

void TKvContainerWindow::WriteWindowSettings(TKvIniFile& AIniFile)
{
    // A table limited by the user's roles holds only part of the buttons: it never replaces the
    // whole set in the file.
    if (!ButtonsParams->Filtered())
        ButtonsParams->SaveToIni(&AIniFile, QStringLiteral("BUTTONS"));
    AIniFile.EraseSection(QStringLiteral("DATASOURCE"));
    DataSource->SaveToIni(&AIniFile, QStringLiteral("DATASOURCE"));
    SaveTimerSettings(ButtonsTimer, AIniFile, QStringLiteral("KV_TIMER"));
}

void TKvContainerWindow::SaveInputValues()
{
    const QString user = UserCopyFile();
    if (user.isEmpty())
        return;
    KvMakeUserFolder(QFileInfo(user).absolutePath());
    KvDataInputDlg1->SaveValuesToFile(user, QStringLiteral("DATA_INPUTDIALOG"));
}

void TKvContainerWindow::ShowAdminTools()
{
    KvShowButtonsEditor(KvButtonsConfig1, DataHost(), FInitedWindow && AdminRight());
}

void TKvContainerWindow::BuildContainerButtons(const TKvDropDownRow& ADropDown, int ADropDownChecked)
{
    QPointer<TKvContainerWindow> self(this);
    const TNotifyEvent click = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    FAction = BuildButtonTable(Container(), ButtonsParams, this, click, ADropDown, Tag(), IniFilePath(), ADropDownChecked);
    if (KvButtonsConfig1) {
        KvButtonsConfig1->DropDownRow = ADropDown;
        KvButtonsConfig1->DropDownChecked = ADropDownChecked;
    }
    if (LaunchType() != ltDesign) {
        // The buttons stand; a component that cannot show its data (a period that is no date, a
        // field the table lacks) is told about, not dropped with the buttons' own errors.
        try {
            Container()->Prepare();
        } catch (const std::exception& e) {
            TellDataFailure(e);
        }
    }
    OfferStandardButtons(ButtonsParams, KvButtonsConfig1);
}

void TKvContainerWindow::PrepareSource(TKvExtraLink* ALink)
{
    try {
        DataSource->Prepare(SourceParametersText());
    } catch (const std::exception&) {
        if (!DataSource->Prepared())
            throw;
        try {
            if (ALink)
                ALink->ActivateParameters();
        } catch (const std::exception& e) {
            qCWarning(lcKvRuntime, "%s %d: its link is not set: %s", KindName(), Tag(), e.what());
        }
        throw;
    }
    if (ALink)
        ALink->ActivateParameters();
}

void TKvContainerWindow::TellDataFailure(const std::exception& E)
{
    if (FDataFailureTold) {
        qCWarning(lcKvRuntime, "%s %d: its data are not shown: %s", KindName(), Tag(), E.what());
        return;
    }
    FDataFailureTold = true;
    ShowException(QStringLiteral("Ошибка при инициализации источника данных."), E);
}

void TKvContainerWindow::RefreshMenuDataSet()
{
    TKvAutoIncrPause pause(FEnableAutoIncr);
    FCurrentRecord = RefreshButtonTable(Container(), ButtonsParams);
}

void TKvContainerWindow::OnComponentButtonClick(QObject* Sender)
{
    QString cls, method, buttonId;
    if (!TakeButtonPress(Sender, cls, method, buttonId))
        return;
    QPointer<TKvContainerWindow> self(this);
    if (cls != QLatin1String("Inner") && cls != QLatin1String("Component"))
        RunExternalMethod(cls, method, buttonId);
    else
        RunInternalMethod(cls, method, buttonId, Sender);
    if (self && DataSource->DataTechnology() == dtClient) {
        try {
            DataSource->BuildCaptions();
        } catch (const std::exception& e) {
            qCWarning(lcKvRuntime, "%s %d: the rebuilt data's captions were not taken: %s", KindName(), Tag(), e.what());
        }
    }
}

void TKvContainerWindow::RunExternalMethod(const QString& AClassName, const QString& AMethodName,
                                           const QString& AButtonID)
{
    QStringList parameters{QStringLiteral("FileName=") + IniFilePath(), QStringLiteral("SecsionName=") + AButtonID};
    bool called = false;
    const bool ran = KvRunButtonProcedure(this, DataSet(), AClassName, AMethodName, parameters, &called);
    if (!called)
        return;
    // A procedure that failed has told why: the refresh after it tells nothing more.
    FProcedureFailureTold = !ran;
    const auto told = qScopeGuard([this] { FProcedureFailureTold = false; });
    RefreshAfterProcedure();
}

QString TKvContainerWindow::DrillDownParameters(const QString& AButtonID)
{
    return KvMetaLink1->DrillDownText(IniFilePath(), AButtonID, SourceParametersText(), QString(), QString());
}

void TKvContainerWindow::RunLoadedStoredProc()
{
    KvStoredProc1->RunStoredProc();
}

void TKvContainerWindow::RunInternalMethod(const QString& AClassName, const QString& AMethodName,
                                           const QString& AButtonID, QObject* Sender)
{
    if (AClassName == QLatin1String("Component")) {
        RunButtonMethod(Container(), AMethodName, Sender);
        return;
    }
    if (AClassName != QLatin1String("Inner"))
        return;
    InnerMethods().Run(*this, {AMethodName, AButtonID, Sender, false});
}

const TKvInnerMethods<TKvContainerWindow>& TKvContainerWindow::InnerMethods()
{
    static const TKvInnerMethods<TKvContainerWindow> table = [] {
        TKvInnerMethods<TKvContainerWindow> t;
        t.Add(KvWindowNames(wnContainerDrillDown), ifDrillDown, [](TKvContainerWindow& w, const TKvInnerCall& c) {
                  const QString buttonId = c.ButtonID;
                  w.RunDrillDown(w.DataSet(), w.OnRunProcByName, c.Name, buttonId,
                                 [&w, buttonId] { return w.DrillDownParameters(buttonId); });
              });
        t.Add({"ReloadWindow"}, 0, [](TKvContainerWindow& w, const TKvInnerCall& c) { w.ReloadWindow(c.Sender); });
        t.Add({"RunManyButtons"}, 0, [](TKvContainerWindow& w, const TKvInnerCall& c) {
            w.RunManyButtons(w.ButtonsParams, c.ButtonID, rmInternal);
        });
        t.Add({"RunStoredProc"}, 0, [](TKvContainerWindow& w, const TKvInnerCall& c) {
            try {
                w.KvStoredProc1->LoadFromFile(w.IniFilePath(), c.ButtonID);
                w.RunLoadedStoredProc();
            } catch (const std::exception& e) {
                ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
            }
        });
        return t;
    }();
    return table;
}

bool TKvContainerWindow::RunRequestedProcedure(TKvContainer*, const QString& AComponentName,
                                               const QString& AMethodName, int AButtonID)
{
    try {
        if (AButtonID == -1) {
            if (AComponentName == QLatin1String("Component")) {
                KvRunNotifyEvent(Container(), AMethodName, nullptr);
                return true;
            }
            if (AComponentName == QLatin1String("DataSource")) {
                KvRunNotifyEvent(DataSource, AMethodName, nullptr);
                return true;
            }
            if (AComponentName == QLatin1String("KvExtraLink")) {
                RunLinkRequest(KvExtraLink, AMethodName);
                return true;
            }
            if (AComponentName == QLatin1String("ButtonsTimer")) {
                KvRunNotifyEvent(ButtonsTimer, AMethodName, ButtonsTimer);
                return true;
            }
            if (AComponentName == QLatin1String("SQLText")) {
                TKvMetaSourceViews(*DataSource).ShowSQLText(DataSource->DataSet());
                return true;
            }
            return false;
        }
        // A many-buttons button is set up here: the buttons it presses, chosen from the window's.
        if (AComponentName == QLatin1String("Inner") && AMethodName == QLatin1String("RunManyButtons")) {
            ChooseManyButtons(ButtonsParams, QStringLiteral("BUTTON_ID") + QString::number(AButtonID));
            return true;
        }
        // "Inner" with a button code: the main window's set-up of that inner procedure.
        if (AComponentName == QLatin1String("Inner"))
            if (IKvDataWindowHost* host = DataHost()) {
                host->Config(IniFilePath(), QStringLiteral("BUTTON_ID") + QString::number(AButtonID), AMethodName);
                return true;
            }
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при запуске метода."), e);
    }
    return false;
}

void TKvContainerWindow::BindSource(bool ANamedParams)
{
    QPointer<TKvContainerWindow> window(this);
    QPointer<TKvWindowMetaSource> source(DataSource);
    QPointer<TKvExtraLink> link(KvExtraLink);
    // The handler goes with every copy of the source (the source editor's, a filter's test, a
    // report's): it connects the source that asks, not the window's own.
    DataSource->OnDBConnect = [window, source](QObject* Sender, const QString& ADatabaseName) {
        IKvDataWindowHost* host = window ? window->DataHost() : nullptr;
        TKvMetaSource* asking = qobject_cast<TKvMetaSource*>(Sender);
        if (!asking)
            asking = source.data();
        if (!host || !asking)
            return;
        host->Session()->OrganizeConnection(asking, ADatabaseName);
        if (TKvConnectionList* list = host->Session()->Connector())
            if (TKvConnectionDescriptor* d = list->GetDescriptorByAlias(ADatabaseName))
                if (d->Dictionary())
                    asking->SetSQLDictionary(d->Dictionary());
    };
    DataSource->OnSQLTextEvent = [window, link](QObject*, const QString& AText) {
        return window && link ? link->ReplaceTextInSql(AText) : AText;
    };
    if (ANamedParams)
        DataSource->OnNamedParam = [window, link](QObject*, const QString& AName, QString& AValue,
                                                  bool& ANullIfEmpty) {
            return window && link && LinkNamedParam(link, AName, AValue, ANullIfEmpty);
        };
    if (IKvDataWindowHost* host = DataHost())
        DataSource->SetEnvironment(host->Session()->Environment());
}

void TKvContainerWindow::BindSourceReconnect()
{
    if (!gUlvoApp || !gUlvoApp->RestoreConnections)
        return;
    DataSource->OnDBReconnect = HostReconnect();
}

bool TKvContainerWindow::TakeButtonPress(QObject* Sender, QString& AClass, QString& AMethod, QString& AButtonID)
{
    bool ok = false;
    const int code = Sender ? Sender->property("Tag").toInt(&ok) : -1;
    if (!ok)
        return false;
    // Unlike the grid window, a code that no command has goes on with no procedure name and so
    // ends in "Метод не определен." (a timer set to a button the window lacks says so).
    const TKvBillItem* item = Container()->Bill.FindByCodeButton(code);
    if (!item && RoleTookButton(code))
        return false;
    QString procName;
    if (item) {
        if (item->Switch == QLatin1String("REQUEST") &&
            Dialogs().MessageBox(QStringLiteral("Запрос"), item->Caption + QLatin1Char('?'), mbYes | mbNo,
                                 mtConfirmation) != mrYes)
            return false;
        AddEvent(item->Caption, item->ButtonProcedureName, this, true);
        procName = item->ButtonProcedureName;
    }
    if (!SplitButtonProc(procName, AClass, AMethod))
        return false;
    AButtonID = QStringLiteral("BUTTON_ID") + QString::number(code);
    return true;
}

bool TKvContainerWindow::DoSetNamedParamStringValue(QObject*, const QString& AParamName, QString& AParamValue,
                                                    bool& ANullIfEmpty) const
{
    return LinkNamedParam(KvExtraLink, AParamName, AParamValue, ANullIfEmpty);
}

QString TKvContainerWindow::KvExtraLinkVariableEvent(const QString& AVarName) const
{
    IKvDataWindowHost* host = DataHost();
    return host ? host->EnvironmentVariable(AVarName) : QString();
}

QString TKvContainerWindow::DataSourceSQLTextEvent(QObject*, const QString& AText) const
{
    return KvExtraLink ? KvExtraLink->ReplaceTextInSql(AText) : AText;
}

void TKvContainerWindow::ReloadWindow(QObject* Sender)
{
    if (KvExtraLink->TalkToUser())
        ReloadWindowSafe(Sender);
}

void TKvContainerWindow::ReloadWindowSafe(QObject*)
{
    FDoReload = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FDoReload};
    BeforeReload();
    FormActivate();
}


bool TKvContainerWindow::TakeNewParameters()
{
    if (DataSource->DataTechnology() == dtClient)
        return false;
    if (!FDoReload && (!FInitedWindow || FDataParameters.isEmpty() || FDataParameters == FOldDataParameters))
        return false;
    if (!FDataParameters.trimmed().isEmpty())
        KvExtraLink->OutParameters().SetParametersText(FDataParameters);
    KvExtraLink->ActivateParameters();
    return true;
}

void TKvContainerWindow::PrepareQueryAgain()
{
    if (LaunchType() == ltDesign)
        return;
    const TDataType type = DataSource->DataType();
    if (type == dtQueryTable || type == dtQuery) {
        DataSource->Prepare(SourceParametersText());
        return;
    }
    // A table keeps its statement: it reads its records again, so that the window shows what the
    // table holds now (changed by a procedure, a script or another user since it was read). A
    // table whose rows could not be read (the store held, the server down) is opened anew.
    TDataSet* ds = DataSet();
    if (DataSource->DataTechnology() == dtClient)
        return;
    if (!ds || !ds->Active())
        DataSource->Prepare(SourceParametersText());
    else
        ds->Refresh();
}

bool TKvContainerWindow::AskToKeepWork()
{
    return KvAskSaveButtons(KvButtonsConfig1, Caption());
}

QStringList TKvContainerWindow::DropUnsavedWork()
{
    if (KvButtonsConfig1 && KvButtonsConfig1->HasUnappliedEdit())
        return {QStringLiteral("the button settings")};
    return {};
}

void TKvContainerWindow::FormClose(TCloseAction& Action)
{
    if (!KvAskSaveButtons(KvButtonsConfig1, Caption())) {
        Action = caNone;
        return;
    }
    Action = caFree;
    TKvDataWindow::FormClose(Action);
}
