#include "Platform/CubeForm.h"

#include "Common/KvBitmapsBin.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/GridFormPlugin.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsConfigHost.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvWindowMetaSource.h"
#include "Platform/MainForm.h"
#include "cube/KvDBCube.h"
#include "data/KvConnectionList.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaLink.h"
#include "data/KvStoredProc.h"
#include "foundation/ErrorWindow.h"
#include "foundation/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "foundation/KvUtilsUi.h"
#include "framework/core/DialogService.h"
#include "framework/core/Published.h"
#include "framework/platform/Paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSplitter>
#include <QVBoxLayout>

KV_PUBLISH(TCubeForm, LoadDefaultLocal);
KV_PUBLISH(TCubeForm, SaveDefaultLocal);
KV_PUBLISH(TCubeForm, ReloadWindow);
static const bool kvPublished_TCubeForm_ReloadWindowSafe [[maybe_unused]] = KvPublish<TCubeForm>(
    QStringLiteral("ReloadWindowSafe"), static_cast<void (TCubeForm::*)(QObject*)>(&TCubeForm::ReloadWindowSafe));

namespace {

const QString kComponent = QStringLiteral("COMPONENT");
const char* const kTag = "Tag";

const QStringList& DrillDownKinds()
{
    static const QStringList kinds{QStringLiteral("CubeWindow"),  QStringLiteral("GridWindow"),
                                   QStringLiteral("ChartWindow"), QStringLiteral("ReportWindow"),
                                   QStringLiteral("MasterDetailWindow"), QStringLiteral("PrintReport"),
                                   QStringLiteral("PlanWindow")};
    return kinds;
}

} // namespace

TCubeForm::TCubeForm(QObject* AOwner, const TKvWndowDescription& ADescription) : TKvDataWindow(AOwner, ADescription)
{
    setObjectName(QStringLiteral("CubeForm"));
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    DataSource = new TKvWindowMetaSource(this);
    DataSource->setObjectName(QStringLiteral("DataSource"));
    QPointer<TCubeForm> self(this);
    DataSource->OnDBConnect = [self](QObject*, const QString& ADatabaseName) {
        if (!self)
            return;
        if (TMainForm* main = self->MainForm()) {
            main->OrganizeConnection(self->DataSource, ADatabaseName);
            if (TKvConnectionList* list = main->Connector())
                if (TKvConnectionDescriptor* d = list->GetDescriptorByAlias(ADatabaseName))
                    if (d->Dictionary())
                        self->DataSource->SetSQLDictionary(d->Dictionary());
        }
    };
    DataSource->OnSQLTextEvent = [self](QObject* Sender, const QString& AText) {
        return self ? self->DataSourceSQLTextEvent(Sender, AText) : AText;
    };
    DataSource->OnNamedParam = [self](QObject* Sender, const QString& AName, QString& AValue, bool& ANullIfEmpty) {
        return self && self->DoSetNamedParamStringValue(Sender, AName, AValue, ANullIfEmpty);
    };
    if (TMainForm* main = MainForm())
        DataSource->SetEnvironment(main->Environment());

    Component = new TKvDBCube(this);
    Component->SetShowCaptions(false);
    Component->SetShowButtonsLine(false);
    Component->SetMetaSource(DataSource);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(2);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);
    Splitter1->addWidget(Component);
    KvButtonsConfig1 = new TKvButtonsConfig(Splitter1);
    KvButtonsConfig1->SetParent(Splitter1);
    KvButtonsConfig1->setToolTip(QStringLiteral("Настройка кнопок компонента"));
    Splitter1->addWidget(KvButtonsConfig1);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({400, 200});
    KvButtonsConfig1->hide();
    KvButtonsConfig1->SetKvComponent(Component);
    KvButtonsConfig1->ButtonProcedure = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };
    KvButtonsConfig1->ParentRunMethod = [self](TKvContainer* c, const QString& comp, const QString& method, int code) {
        return self && self->RunRequestedProcedure(c, comp, method, code);
    };

    ButtonsTimer = new TKvButtonsTimer(this);
    ButtonsTimer->setObjectName(QStringLiteral("ButtonsTimer"));
    ButtonsTimer->SetKvComponent(Component);
    ButtonsTimer->SetInterval(5000);
    ButtonsTimer->ButtonProcedure = [self](QObject* s) {
        if (self)
            self->OnComponentButtonClick(s);
    };

    ButtonsParams = new TKvIniClientDataSet(this);
    ButtonsParams->setObjectName(QStringLiteral("ButtonsParams"));
    ButtonsParams->FieldDefs().Add(QStringLiteral("Caption"), ftString, 100);
    ButtonsParams->FieldDefs().Add(QStringLiteral("PicName"), ftString, 100);
    ButtonsParams->FieldDefs().Add(QStringLiteral("HotKey"), ftString, 20);
    ButtonsParams->FieldDefs().Add(QStringLiteral("ProcName"), ftString, 100);
    ButtonsParams->FieldDefs().Add(QStringLiteral("Type"), ftString, 100);
    ButtonsParams->FieldDefs().Add(QStringLiteral("Code"), ftInteger);
    ButtonsParams->FieldDefs().Add(QStringLiteral("Description"), ftMemo);
    ButtonsParams->FieldDefs().Add(QStringLiteral("Parameters"), ftString, 20);
    ButtonsParams->SetActive(true);
    ButtonsParams->BeforeInsert = [this](TDataSet*) { ++FCurrentRecord; };
    ButtonsParams->BeforeCancel = [this](TDataSet*) { --FCurrentRecord; };
    ButtonsParams->BeforePost = [this](TDataSet* ds) {
        if (FEnableAutoIncr && ds->State() == dsInsert)
            ds->FieldByName(QStringLiteral("Code"))->SetAsInteger(FCurrentRecord);
    };

    KvDataInputDlg1 = new TKvDataInputDlg(this);
    KvExtraLink = new TKvExtraLink(this);
    KvExtraLink->SetMetaSource(DataSource);
    KvExtraLink->SetDataInputDlg(KvDataInputDlg1);
    KvExtraLink->OnVariableEvent = [self](const QString& AName) {
        return self ? self->KvExtraLinkVariableEvent(AName) : QString();
    };
    KvMetaLink1 = new TKvMetaLink(this);
    KvMetaLink1->SetMetaSource(DataSource);
    KvStoredProc1 = new TKvStoredProc(this);
    KvStoredProc1->SetDataSource(DataSource);
    if (gUlvoApp) {
        UserLocalDir = gUlvoApp->AppLocalDir();
        DefaultLocalDir = gUlvoApp->DefaultLocalDir();
    }
}

TCubeForm::~TCubeForm()
{
    try {
        SaveParameters();
    } catch (const std::exception& e) {
        qWarning("Cube window %d: saving its settings failed: %s", Tag(), e.what());
    }
    // The cube goes before the data source it reads.
    delete Component;
    Component = nullptr;
}

TMainForm* TCubeForm::MainForm() const { return qobject_cast<TMainForm*>(Owner()); }

TKvMetaSource* TCubeForm::MetaSource() const { return DataSource; }

TDataSet* TCubeForm::DataSet() const { return DataSource ? DataSource->DataSet() : nullptr; }

bool TCubeForm::AdminRight() const
{
    if (AdminRightOverride)
        return *AdminRightOverride;
    return gUlvoApp && gUlvoApp->Security() && gUlvoApp->Security()->Allow_AdminMode();
}

QString TCubeForm::UserCopyFile() const
{
    if (UserLocalDir.isEmpty() || IniFilePath().isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(UserLocalDir) + QStringLiteral("parameters/") + ExtractFileName(IniFilePath());
}

QString TCubeForm::DefaultCopyFile() const
{
    if (DefaultLocalDir.isEmpty() || IniFilePath().isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(DefaultLocalDir) + ExtractFileName(IniFilePath());
}

QString TCubeForm::SourceParametersText() const
{
    return KvExtraLink ? KvExtraLink->GetAllParametersText() : FDataParameters;
}

void TCubeForm::InitWindow()
{
    TKvDataWindow::InitWindow();
    if (AdminRight())
        KvBindButtonsEditor(KvButtonsConfig1, this, MainForm(), gUlvoApp ? gUlvoApp->RemotePath() : QString());
    if (BitmapBin())
        Component->SetBitmapsBin(BitmapBin());
    try {
        FilterButtons(ButtonsParams);
    } catch (...) {
    }
    if (gUlvoApp && gUlvoApp->RestoreConnections)
        DataSource->OnDBReconnect = [self = QPointer<TCubeForm>(this)](QObject* ASender, const QString& AName) {
            if (self)
                if (TMainForm* main = self->MainForm())
                    main->OrganizeReconnection(ASender, AName);
        };
    try {
        LoadParameters();
    } catch (const std::exception& e) {
        qWarning("Cube window %d: loading its settings failed: %s", Tag(), e.what());
    }
    if (Cancel()) {
        Close();
        return;
    }
    try {
        BuildButtons();
    } catch (const std::exception& e) {
        qWarning("Cube window %d: building its buttons failed: %s", Tag(), e.what());
    }
    if (AdminRight())
        KvActivateButtonsEditor(KvButtonsConfig1, MainForm());
    FInitedWindow = true;
    if (FAction)
        OnComponentButtonClick(FAction);
    Component->SetExportFileName(Caption());
    AddEventOpenWindow();
}

bool TCubeForm::ReadLink()
{
    try {
        if (!FDataParameters.trimmed().isEmpty() && !FDataParameters.contains(KvModalMarker + QLatin1Char('|')) &&
            DataSource->DataTechnology() != dtClient)
            KvExtraLink->OutParameters().SetParametersText(FDataParameters);
        SetCaption(InitialCaption() + KvExtraLink->GetCaptionString());
        TStringList& variables = KvExtraLink->VariablesList();
        variables.Clear();
        if (TMainForm* main = MainForm())
            if (TKvEnvironment* env = main->Environment())
                for (int i = 0; i < env->Variables().Count(); ++i) {
                    const TKvEnvVariable* v = env->Variables().Items(i);
                    variables.Add(v->VarName + QLatin1Char('=') + v->VarValue);
                }
        KvExtraLink->ReplaceDefault();
        KvExtraLink->ReadOutside();
        SetCancel(false);
        KvExtraLink->CaptionDialog = MenuCaption();
        if (!KvExtraLink->TalkToUser()) {
            SetCancel(true);
            return false;
        }
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации связующего источника."), e);
    }
    return true;
}

void TCubeForm::LoadParameters()
{
    if (TMainForm* main = MainForm()) {
        QPointer<TMainForm> form(main);
        KvDataInputDlg1->OnCallWindow = [form](const TAskWindowRec& AWindow) {
            return form ? form->CallModal(AWindow) : AWindow;
        };
    }
    Component->setToolTip(Caption());
    FOldDataParameters = FDataParameters;
    {
        TKvIniFile ini(IniFilePath());
        FEnableAutoIncr = false;
        ButtonsParams->LoadFromIni(&ini, QStringLiteral("BUTTONS"));
        FEnableAutoIncr = true;
        FCurrentRecord = 0;
        for (ButtonsParams->First(); !ButtonsParams->Eof(); ButtonsParams->Next())
            FCurrentRecord = qMax(FCurrentRecord, ButtonsParams->FieldByName(QStringLiteral("Code"))->AsInteger());
        ButtonsParams->First();
        DataSource->LoadFromIni(&ini, QStringLiteral("DATASOURCE"));
        try {
            KvExtraLink->LoadFromIni(&ini, QStringLiteral("EXTRA_LINK"));
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Ошибка при инициализации связующего источника."), e);
        }
    }
    const QString user = UserCopyFile();
    FHasUserCopy = !user.isEmpty() && QFile::exists(user);
    if (FHasUserCopy)
        KvDataInputDlg1->LoadValuesFromFile(user, QStringLiteral("DATA_INPUTDIALOG"));
    if (!ReadLink())
        return;
    try {
        if (LaunchType() != ltDesign) {
            DataSource->Prepare(SourceParametersText());
            KvExtraLink->ActivateParameters();
        }
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
    }
    if (LaunchType() != ltDesign) {
        Component->Build();
        if (AdminRight() || !FHasUserCopy)
            LoadDefaultLocal(nullptr);
        else
            LoadCurrentCube();
        // The component prepares (and builds) once its buttons are there (BuildButtons).
    }
    TKvIniFile ini(IniFilePath());
    ButtonsTimer->LoadFromIni(&ini, QStringLiteral("KV_TIMER"));
}

void TCubeForm::SaveParameters()
{
    if (FSaved)
        return;
    FSaved = true;
    TMainForm* main = MainForm();
    if (main && main->SaveChanges() && !Cancel() && !IniFilePath().isEmpty()) {
        const bool partial = ButtonsParams->Filtered();
        if (!partial)
            RefreshMenuDataSet();
        const QString file = IniFilePath();
        if (QFile::exists(file)) {
            const QString backup = ChangeFileExt(file, QStringLiteral(".~ini"));
            QFile::remove(backup);
            QFile::copy(file, backup);
        }
        TKvIniFile ini(file);
        if (!partial)
            ButtonsParams->SaveToIni(&ini, QStringLiteral("BUTTONS"));
        ini.EraseSection(QStringLiteral("DATASOURCE"));
        DataSource->SaveToIni(&ini, QStringLiteral("DATASOURCE"));
        ButtonsTimer->SaveToIni(&ini, QStringLiteral("KV_TIMER"));
        ini.UpdateFile();
    }
    const QString user = UserCopyFile();
    if (!user.isEmpty()) {
        QDir().mkpath(QFileInfo(user).absolutePath());
        KvDataInputDlg1->SaveValuesToFile(user, QStringLiteral("DATA_INPUTDIALOG"));
    }
    if (Cancel() || !Component->Active())
        return;
    if (AdminRight())
        SaveDefaultLocal(nullptr);
    else
        SaveCurrentCube();
}

void TCubeForm::BuildButtons()
{
    Component->ClearButtons();
    FAction = nullptr;
    for (ButtonsParams->First(); !ButtonsParams->Eof(); ButtonsParams->Next()) {
        auto text = [&](const char* name) { return ButtonsParams->FieldByName(QString::fromLatin1(name))->AsString(); };
        const QString type = text("Type");
        const QString proc = text("ProcName");
        const int code = ButtonsParams->FieldByName(QStringLiteral("Code"))->AsInteger();
        const QString buttonString = text("HotKey") + QStringLiteral(" | ") + text("Caption") + QStringLiteral(" | ") +
                                     text("PicName") + QStringLiteral(" | ") + type;
        if (type == QLatin1String("AUTO") && !FAction) {
            FAction = new QAction(this);
            FAction->setProperty(kTag, code);
        }
        QPointer<TCubeForm> self(this);
        TNotifyEvent click = [self](QObject* s) {
            if (self)
                self->OnComponentButtonClick(s);
        };
        try {
            if (proc == QLatin1String("Component.RunPrefer"))
                Component->AddDropButton(buttonString,
                                         Component->KnowPreferItems() + QStringLiteral(";-;Сохранить..."), click, 0);
            else
                Component->AddButton(buttonString, click);
        } catch (const std::exception& e) {
            qWarning("Cube window %d: button %d skipped: %s", Tag(), code, e.what());
            continue;
        }
        TKvBillItem* item = Component->Bill.Items(Component->Bill.Count() - 1);
        item->CodeButton = code;
        item->ButtonProcedureName = proc;
        item->ButtonDescription = text("Description");
    }
    ButtonsParams->First();
    if (LaunchType() != ltDesign)
        Component->Prepare();
    TMainForm* main = MainForm();
    if (ButtonsParams->IsEmpty() && main && main->AdminMode() &&
        YesNo(QStringLiteral("Загрузить стандартный набор кнопок?"))) {
        try {
            KvButtonsConfig1->BuildStandardButtons();
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Стандартный набор кнопок не построен."), e);
        }
    }
}

void TCubeForm::RefreshMenuDataSet()
{
    QHash<int, QString> parameters;
    for (ButtonsParams->First(); !ButtonsParams->Eof(); ButtonsParams->Next())
        parameters.insert(ButtonsParams->FieldByName(QStringLiteral("Code"))->AsInteger(),
                          ButtonsParams->FieldByName(QStringLiteral("Parameters"))->AsString());
    FEnableAutoIncr = false;
    struct TRestore {
        bool& Flag;
        ~TRestore() { Flag = true; }
    } restore{FEnableAutoIncr};
    ButtonsParams->EmptyDataSet();
    FCurrentRecord = 0;
    for (int i = 0; i < Component->Bill.Count(); ++i) {
        const TKvBillItem* item = Component->Bill.Items(i);
        ButtonsParams->AppendRecord({item->Caption, item->BitmapName, item->ShortCut, item->ButtonProcedureName,
                                     item->Switch, item->CodeButton, item->ButtonDescription,
                                     parameters.value(item->CodeButton)});
        FCurrentRecord = qMax(FCurrentRecord, item->CodeButton);
    }
    ButtonsParams->First();
}

void TCubeForm::OnComponentButtonClick(QObject* Sender)
{
    bool ok = false;
    const int code = Sender ? Sender->property(kTag).toInt(&ok) : -1;
    if (!ok || code == -1)
        return;
    const TKvBillItem* item = Component->Bill.FindByCodeButton(code);
    if (!item)
        return;
    if (item->Switch == QLatin1String("REQUEST") &&
        Dialogs().MessageBox(QStringLiteral("Запрос"), item->Caption + QLatin1Char('?'), mbYes | mbNo,
                             mtConfirmation) != mrYes)
        return;
    AddEvent(item->Caption, item->ButtonProcedureName, this, false);
    const QString proc = item->ButtonProcedureName;
    const int dot = proc.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        ShowError(QStringLiteral("Метод не определен."),
                  QStringLiteral("Имя метода: '") + proc + QStringLiteral("'\rНевозможно определить компонент,") +
                      QStringLiteral("к которому относится метод:\rComponent - метод компонента.\r") +
                      QStringLiteral("Inner - внутренний метод.\rВнешний метод из dll"));
        return;
    }
    const QString cls = proc.left(dot);
    const QString method = proc.mid(dot + 1);
    const QString buttonId = QStringLiteral("BUTTON_ID") + QString::number(code);
    QPointer<TCubeForm> self(this);
    if (cls != QLatin1String("Inner") && cls != QLatin1String("Component"))
        RunExternalMethod(cls, method, buttonId);
    else
        RunInternalMethod(cls, method, buttonId, Sender);
    if (self && DataSource->DataTechnology() == dtClient) {
        try {
            DataSource->BuildCaptions();
        } catch (...) {
        }
    }
}

void TCubeForm::RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID)
{
    QStringList parameters{QStringLiteral("FileName=") + IniFilePath(), QStringLiteral("SecsionName=") + AButtonID};
    KvRunButtonProcedure(this, DataSet(), AClassName, AMethodName, parameters);
    try {
        Component->RunRefresh(nullptr);
    } catch (...) {
    }
}

void TCubeForm::RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                                  QObject* Sender)
{
    if (AClassName == QLatin1String("Component")) {
        try {
            KvRunNotifyEvent(Component, AMethodName, Sender);
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Ошибка при запуске метода."), e);
        }
        return;
    }
    if (AClassName != QLatin1String("Inner"))
        return;
    if (DrillDownKinds().contains(AMethodName)) {
        TDataSet* ds = DataSet();
        if (!ds || !ds->Active() || ds->IsEmpty()) {
            ShowError(QStringLiteral("Данные отсутствуют."), QString());
            return;
        }
        const QString parameters =
            KvMetaLink1->DrillDownText(IniFilePath(), AButtonID, SourceParametersText(), QString(), QString());
        if (OnRunProcByName)
            OnRunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
        else if (TMainForm* main = MainForm())
            main->RunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
        return;
    }
    if (AMethodName == QLatin1String("ReloadWindow"))
        ReloadWindow(Sender);
    else if (AMethodName == QLatin1String("RunManyButtons"))
        RunManyButtons(ButtonsParams, AButtonID, rmInternal);
    else if (AMethodName == QLatin1String("RunStoredProc")) {
        try {
            KvStoredProc1->LoadFromFile(IniFilePath(), AButtonID);
            KvStoredProc1->RunStoredProc();
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
        }
    }
}

bool TCubeForm::RunRequestedProcedure(TKvContainer*, const QString& AComponentName, const QString& AMethodName,
                                      int AButtonID)
{
    const QString buttonId = QStringLiteral("BUTTON_ID") + QString::number(AButtonID);
    try {
        if (AButtonID == -1 && AComponentName == QLatin1String("Component")) {
            KvRunNotifyEvent(Component, AMethodName, nullptr);
            return true;
        }
        if (AButtonID == -1 && AComponentName == QLatin1String("DataSource")) {
            KvRunNotifyEvent(DataSource, AMethodName, nullptr);
            return true;
        }
        if (AButtonID == -1 && AComponentName == QLatin1String("KvExtraLink")) {
            KvRunNotifyEvent(KvExtraLink, AMethodName, nullptr);
            KvExtraLink->SaveToFile(IniFilePath(), QStringLiteral("EXTRA_LINK"));
            return true;
        }
        if (AButtonID == -1 && AComponentName == QLatin1String("ButtonsTimer")) {
            KvRunNotifyEvent(ButtonsTimer, AMethodName, ButtonsTimer);
            return true;
        }
        if (AButtonID == -1 && AComponentName == QLatin1String("SQLText")) {
            DataSource->ShowSQLText(DataSet());
            return true;
        }
        if (AComponentName == QLatin1String("Inner") && AButtonID != -1) {
            if (TMainForm* main = MainForm()) {
                main->Config(IniFilePath(), buttonId, AMethodName);
                return true;
            }
        }
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при запуске метода."), e);
    }
    return false;
}

void TCubeForm::LoadCurrentCube()
{
    const QString user = UserCopyFile();
    if (!user.isEmpty() && QFile::exists(user))
        Component->LoadFromFile(user, kComponent);
}

void TCubeForm::SaveCurrentCube()
{
    const QString user = UserCopyFile();
    if (user.isEmpty())
        return;
    QDir().mkpath(QFileInfo(user).absolutePath());
    Component->SaveToFile(user, kComponent);
}

void TCubeForm::LoadDefaultLocal(QObject*)
{
    const QString file = DefaultCopyFile();
    if (!file.isEmpty() && QFile::exists(file))
        Component->LoadFromFile(file, kComponent);
}

void TCubeForm::SaveDefaultLocal(QObject*)
{
    TDataSet* ds = DataSet();
    const QString file = DefaultCopyFile();
    // The default copy is shared by every user of the configuration: administrators only.
    if (!ds || !ds->Active() || file.isEmpty() || !AdminRight())
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    Component->SaveToFile(file, kComponent);
}

bool TCubeForm::DoSetNamedParamStringValue(QObject*, const QString& AParamName, QString& AParamValue,
                                           bool& ANullIfEmpty) const
{
    ANullIfEmpty = true;
    bool found = false;
    const QString name = AParamName.trimmed();
    for (const TKvExtraParameters* list : {&KvExtraLink->ExtraParameters(), &KvExtraLink->OutParameters()})
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->ParamName.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                AParamValue = KvLinkValueText(list->Items(i)->ParamValue);
                found = true;
                break;
            }
    return found;
}

QString TCubeForm::KvExtraLinkVariableEvent(const QString& AVarName) const
{
    TMainForm* main = MainForm();
    return main ? main->EnvironmentVariable(AVarName) : QString();
}

QString TCubeForm::DataSourceSQLTextEvent(QObject*, const QString& AText) const
{
    return KvExtraLink ? KvExtraLink->ReplaceTextInSql(AText) : AText;
}

void TCubeForm::ReloadWindow(QObject* Sender)
{
    if (KvExtraLink->TalkToUser())
        ReloadWindowSafe(Sender);
}

void TCubeForm::ReloadWindowSafe(QObject*)
{
    FDoReload = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FDoReload};
    SaveCurrentCube();
    FormActivate();
}

void TCubeForm::ReloadWindowSafe()
{
    try {
        KvExtraLink->ReadOutside();
        ReloadWindowSafe(nullptr);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
    }
}

void TCubeForm::FormActivate()
{
    TKvDataWindow::FormActivate();
    KvShowButtonsEditor(KvButtonsConfig1, Splitter1, MainForm(), FInitedWindow && AdminRight());
    if (DataSource->DataTechnology() == dtClient)
        return;
    if (!FDoReload && (!FInitedWindow || FDataParameters.isEmpty() || FDataParameters == FOldDataParameters))
        return;
    if (!FDataParameters.trimmed().isEmpty())
        KvExtraLink->OutParameters().SetParametersText(FDataParameters);
    KvExtraLink->ActivateParameters();
    const TDataType type = DataSource->DataType();
    if (LaunchType() != ltDesign && (type == dtQueryTable || type == dtQuery))
        DataSource->Prepare(SourceParametersText());
    // Every reload passes the layout through the user's copy.
    SaveCurrentCube();
    Component->Build();
    LoadCurrentCube();
    Component->Tune();
    FOldDataParameters = FDataParameters;
}

void TCubeForm::FormClose(TCloseAction& Action)
{
    if (!KvAskSaveButtons(KvButtonsConfig1, Caption())) {
        Action = caNone;
        return;
    }
    Action = caFree;
    TKvDataWindow::FormClose(Action);
}

bool KvRegisterCubeWindow()
{
    TKvWindowKind kind;
    kind.Name = QStringLiteral("CubeWindow");
    kind.Create = [](QObject* owner, const TKvWndowDescription& d) -> TKvDataWindow* { return new TCubeForm(owner, d); };
    kind.Result = [](TKvDataWindow* w) -> QObject* {
        auto* cube = qobject_cast<TCubeForm*>(w);
        return cube ? cube->DataSource : nullptr;
    };
    return KvRegisterWindowKind(kind);
}

static const bool kvCubeWindowRegistered [[maybe_unused]] = KvRegisterCubeWindow();
