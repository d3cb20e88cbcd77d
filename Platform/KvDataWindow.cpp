#include "Platform/KvDataWindow.h"

#include "Common/CommonProcedures.h"
#include "Common/UlvoApplication.h"
#include "Platform/KvPlatformSecurity.h"
#include "data/KvIniClientDataSet.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Exception.h"
#include "framework/db/Field.h"
#include "framework/platform/FileLock.h"
#include "framework/platform/Paths.h"
#include "foundation/KvContainer.h"
#include "Common/UlvoSecurity.h"

#include <QAction>
#include <QHash>

#include "Common/KvEnvironment.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/MainForm.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "data/KvExtraLink.h"
#include "data/KvMetaSource.h"
#include "data/KvStoredProc.h"
#include "foundation/ErrorWindow.h"
#include "foundation/KvChooseMultiString.h"
#include "foundation/KvUtils.h"
#include "foundation/KvUtilsUi.h"
#include "framework/core/Published.h"
#include "reports/KvMSWordCut.h"

#include <QBoxLayout>
#include <QMap>
#include <QSplitter>
#include <QFile>

namespace {
TKvAuditRecorderFactory& AuditFactory()
{
    static TKvAuditRecorderFactory factory;
    return factory;
}

TKvUlvoSecurity* Security()
{
    return gUlvoApp ? gUlvoApp->Security() : nullptr;
}
} // namespace

void KvSetAuditRecorderFactory(TKvAuditRecorderFactory AFactory)
{
    AuditFactory() = std::move(AFactory);
}

const TKvAuditRecorderFactory& KvAuditRecorderFactory()
{
    return AuditFactory();
}

TKvDataWindow::TKvDataWindow(QObject* AOwner, const TKvWndowDescription& ADescription)
    : TKvWindow(AOwner, ADescription.rWindowID)
{
    SetCaption(ADescription.rCaption);
    FLogFilePath = ADescription.rLogFilePath;
    FBitmapBin = ADescription.rBitmapBin;
    FRestraints = ADescription.rRestraints;
    SetIniFilePath(ADescription.rIniFilePath);
    FDataParameters = ADescription.rInitDataParams;
    FWindowID = ADescription.rWindowID;
    if (AuditFactory())
        FAudit = AuditFactory()(this);
}

TKvDataWindow::~TKvDataWindow()
{
    ReleaseLock();
    // The recorder, a child component, writes what it still holds when it is freed.
    FAudit = nullptr;
}

void TKvDataWindow::InitWindow()
{
    SetInitialCaption(Caption());
    FLaunchType = ltCommon;
    const int marker = FDataParameters.indexOf(KvDesignMarker);
    if (marker >= 0) {
        FLaunchType = ltDesign;
        FDataParameters.remove(marker, KvDesignMarker.size());
    }
    FBlockedFileOwner.clear();
    TKvUlvoSecurity* security = Security();
    if (!security || !security->Allow_AdminMode())
        return;
    // A window without a parameter file has nothing to lock.
    if (!IniFilePath().isEmpty()) {
        FBlockedFileName = KvWindowAccessFile(IniFilePath());
        try {
            FBlockedFileOwner = CheckUlvoAccess(FBlockedFileName, FAccessFileHandle);
        } catch (const std::exception&) {
            FBlockedFileOwner = QStringLiteral("Компьютер не определен");
        }
    }
    FBlocked = !gFileOwnerName.isEmpty() || !security->IsAdminUser();
}

bool TKvDataWindow::HoldsLock() const
{
    return FAccessFileHandle && FAccessFileHandle->Locked();
}

void TKvDataWindow::ReleaseLock()
{
    try {
        TKvUlvoSecurity* security = Security();
        if (FBlocked || !security || !security->Allow_AdminMode())
            return;
        // Only the holder removes the lock file: one another program holds stays.
        if (HoldsLock()) {
            FAccessFileHandle->Unlock();
            FAccessFileHandle.reset();
            QFile::remove(FBlockedFileName);
        }
    } catch (...) {
    }
}

void TKvDataWindow::RunInternalMethod(const QString&, const QString&, const QString&, QObject*) {}
void TKvDataWindow::RunInternalMethodForDetailData(const QString&, const QString&, const QString&, QObject*) {}

void TKvDataWindow::FilterButtons(TKvIniClientDataSet* AButtonParams)
{
    if (!AButtonParams)
        return;
    AButtonParams->SetFiltered(false);
    if (!KvRestrictedByRoles(Security()))
        return;
    QStringList parts;
    if (FRestraints) {
        const QString current = AButtonParams->Filter().trimmed();
        if (!current.isEmpty())
            parts.append(current);
        for (const QString& code : *FRestraints) {
            bool ok = false;
            const int value = code.toInt(&ok);
            if (ok)
                parts.append(QStringLiteral("Code=") + QString::number(value));
        }
    }
    const QString filter = parts.isEmpty() ? QStringLiteral("Code=-1") : parts.join(QStringLiteral(" OR "));
    try {
        AButtonParams->SetFilter(filter);
        AButtonParams->SetFiltered(true);
    } catch (...) {
    }
}

void TKvDataWindow::AddEvent(const QString& AAction, const QString& ARunName, QWidget* AForm, bool AWithWindow,
                             const QString& AData)
{
    if (!FAudit)
        return;
    try {
        TKvAuditEvent event;
        event.UserName = Security() ? Security()->UserCaption() : QString();
        event.Action = AAction;
        event.RunName = ARunName;
        event.Form = AForm;
        event.WindowCode = AWithWindow ? Tag() : -1;
        event.InitialCaption = AWithWindow ? InitialCaption() : QString();
        event.Data = AData;
        FAudit->AddEvent(event);
    } catch (...) {
    }
}

void TKvDataWindow::AddEventOpenWindow()
{
    if (!isVisible())
        return;
    AddEvent(Caption(), QStringLiteral("ShowWindow"), this, false);
}

QString TKvDataWindow::LoadButtonParameters(const QString& AButtonID) const
{
    TKvIniFile ini(IniFilePath());
    return ini.ReadString(AButtonID, QStringLiteral("PARAMETERS"), QString());
}

void TKvDataWindow::SaveButtonParameters(const QString& AButtonID, const QString& AParameters)
{
    TKvIniFile ini(IniFilePath());
    ini.WriteString(AButtonID, QStringLiteral("PARAMETERS"), AParameters);
    ini.UpdateFile();
}

void TKvDataWindow::RunManyButtons(TKvIniClientDataSet* AButtonParams, const QString& AButtonID,
                                   TKvUlvoRunMethod ARunMethod)
{
    if (!AButtonParams)
        return;
    const QStringList codes = LoadButtonParameters(AButtonID).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& text : codes) {
        bool ok = false;
        const int code = text.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' — неверное целое число").arg(text));
        if (!AButtonParams->Locate(QStringLiteral("Code"), code))
            continue;
        const QString proc = AButtonParams->FieldByName(QStringLiteral("ProcName"))->AsString();
        const int dot = proc.indexOf(QLatin1Char('.'));
        const QString cls = dot >= 0 ? proc.left(dot) : proc;
        const QString method = dot >= 0 ? proc.mid(dot + 1) : QString();
        const QString section = QStringLiteral("BUTTON_ID") + QString::number(code);
        if (ARunMethod == rmInternal)
            RunInternalMethod(cls, method, section, this);
        else
            RunInternalMethodForDetailData(cls, method, section, this);
    }
}

// ---- button tables and the window file's copies ----

TKvIniClientDataSet* TKvDataWindow::CreateButtonTable(QObject* AOwner, const QString& AName, bool AWithParameters)
{
    auto* table = new TKvIniClientDataSet(AOwner);
    table->setObjectName(AName);
    table->FieldDefs().Add(QStringLiteral("Caption"), ftString, 100);
    table->FieldDefs().Add(QStringLiteral("PicName"), ftString, 100);
    table->FieldDefs().Add(QStringLiteral("HotKey"), ftString, 20);
    table->FieldDefs().Add(QStringLiteral("ProcName"), ftString, 100);
    table->FieldDefs().Add(QStringLiteral("Type"), ftString, 100);
    table->FieldDefs().Add(QStringLiteral("Code"), ftInteger);
    table->FieldDefs().Add(QStringLiteral("Description"), ftMemo);
    if (AWithParameters)
        table->FieldDefs().Add(QStringLiteral("Parameters"), ftString, 20);
    table->SetActive(true);
    return table;
}

void TKvDataWindow::NumberNewButtons(TKvIniClientDataSet* ATable, int& ACounter, const bool& ANumbering)
{
    int* counter = &ACounter;
    const bool* numbering = &ANumbering;
    ATable->BeforeInsert = [counter](TDataSet*) { ++*counter; };
    ATable->BeforeCancel = [counter](TDataSet*) { --*counter; };
    ATable->BeforePost = [counter, numbering](TDataSet* ds) {
        if (*numbering && ds->State() == dsInsert)
            ds->FieldByName(QStringLiteral("Code"))->SetAsInteger(*counter);
    };
}

int TKvDataWindow::MaxButtonCode(TKvIniClientDataSet* ATable)
{
    int code = 0;
    for (ATable->First(); !ATable->Eof(); ATable->Next())
        code = qMax(code, ATable->FieldByName(QStringLiteral("Code"))->AsInteger());
    ATable->First();
    return code;
}

bool TKvDataWindow::TakeModalMarker(QString& AParameters, QString& AField, QString& AValue)
{
    const QString marker = QStringLiteral("_show_modal_");
    const QString open = marker + QLatin1Char('|');
    const QString close = QLatin1Char('|') + marker;
    const int p = AParameters.indexOf(open);
    if (p < 0)
        return false;
    const int e = AParameters.indexOf(close, p + open.size());
    const int end = e < 0 ? AParameters.size() : e;
    const QString inner = AParameters.mid(p + open.size(), end - p - open.size());
    AParameters = AParameters.left(p) + QLatin1Char(' ') + (e < 0 ? QString() : AParameters.mid(e + close.size()));
    const int bar = inner.indexOf(QLatin1Char('|'));
    AField = (bar < 0 ? inner : inner.left(bar)).trimmed();
    QString value = bar < 0 ? QString() : inner.mid(bar + 1);
    const int bar2 = value.indexOf(QLatin1Char('|'));
    if (bar2 >= 0)
        value = value.left(bar2);
    AValue = value.trimmed();
    return true;
}

QString TKvDataWindow::UserCopyFileOf(const QString& AUserLocalDir, const QString& AIniFile)
{
    if (AUserLocalDir.isEmpty() || AIniFile.isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(AUserLocalDir) + QStringLiteral("parameters/") + ExtractFileName(AIniFile);
}

QString TKvDataWindow::DefaultCopyFileOf(const QString& ADefaultLocalDir, const QString& AIniFile)
{
    if (ADefaultLocalDir.isEmpty() || AIniFile.isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(ADefaultLocalDir) + ExtractFileName(AIniFile);
}

bool TKvDataWindow::UserMayAdminister()
{
    return gUlvoApp && gUlvoApp->Security() && gUlvoApp->Security()->Allow_AdminMode();
}

QAction* TKvDataWindow::BuildButtonTable(TKvContainer* AComponent, TKvIniClientDataSet* ATable, QObject* AActionOwner,
                                          const TNotifyEvent& AClick, const TKvDropDownRow& ADropDown, int AWindowTag)
{
    AComponent->ClearButtons();
    QAction* action = nullptr;
    for (ATable->First(); !ATable->Eof(); ATable->Next()) {
        auto text = [&](const char* name) { return ATable->FieldByName(QString::fromLatin1(name))->AsString(); };
        const QString type = text("Type");
        const QString proc = text("ProcName");
        const int code = ATable->FieldByName(QStringLiteral("Code"))->AsInteger();
        const QString buttonString = text("HotKey") + QStringLiteral(" | ") + text("Caption") + QStringLiteral(" | ") +
                                     text("PicName") + QStringLiteral(" | ") + type;
        if (type == QLatin1String("AUTO") && !action) {
            action = new QAction(AActionOwner);
            action->setProperty("Tag", code);
        }
        QString items;
        TNotifyEvent procedure = AClick;
        try {
            if (ADropDown && ADropDown(proc, items, procedure))
                AComponent->AddDropButton(buttonString, items, procedure, 0);
            else
                AComponent->AddButton(buttonString, AClick);
        } catch (const std::exception& e) {
            qWarning("Window %d: button %d skipped: %s", AWindowTag, code, e.what());
            continue;
        }
        TKvBillItem* item = AComponent->Bill.Items(AComponent->Bill.Count() - 1);
        item->CodeButton = code;
        item->ButtonProcedureName = proc;
        item->ButtonDescription = text("Description");
    }
    ATable->First();
    return action;
}

int TKvDataWindow::RefreshButtonTable(TKvContainer* AComponent, TKvIniClientDataSet* ATable)
{
    const bool withParameters = ATable->FindField(QStringLiteral("Parameters")) != nullptr;
    QHash<int, QString> parameters;
    if (withParameters)
        for (ATable->First(); !ATable->Eof(); ATable->Next())
            parameters.insert(ATable->FieldByName(QStringLiteral("Code"))->AsInteger(),
                              ATable->FieldByName(QStringLiteral("Parameters"))->AsString());
    ATable->EmptyDataSet();
    int code = 0;
    for (int i = 0; i < AComponent->Bill.Count(); ++i) {
        const TKvBillItem* item = AComponent->Bill.Items(i);
        QVariantList row{item->Caption,  item->BitmapName, item->ShortCut, item->ButtonProcedureName,
                         item->Switch,   item->CodeButton, item->ButtonDescription};
        if (withParameters)
            row << parameters.value(item->CodeButton);
        ATable->AppendRecord(row);
        code = qMax(code, item->CodeButton);
    }
    ATable->First();
    return code;
}

// ---- what every data window does with its buttons, its link and its window file ----

QSplitter* TKvDataWindow::PlaceButtonsEditor(QBoxLayout* ALayout, TKvContainer* AComponent, TKvButtonsConfig*& AEditor,
                                            const QList<int>& ASizes, const QString& AToolTip,
                                            const TNotifyEvent& AClick, const TKvRunRequest& ARun)
{
    auto* splitter = new QSplitter(Qt::Vertical, ALayout->parentWidget());
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(2);
    splitter->setChildrenCollapsible(false);
    ALayout->addWidget(splitter);
    splitter->addWidget(AComponent);
    AEditor = new TKvButtonsConfig(splitter);
    AEditor->SetParent(splitter);
    if (!AToolTip.isEmpty())
        AEditor->setToolTip(AToolTip);
    splitter->addWidget(AEditor);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes(ASizes);
    AEditor->hide();
    AEditor->SetKvComponent(AComponent);
    AEditor->ButtonProcedure = AClick;
    AEditor->ParentRunMethod = ARun;
    return splitter;
}

TMainForm* TKvDataWindow::OwnerMainForm() const
{
    return qobject_cast<TMainForm*>(Owner());
}

bool TKvDataWindow::LinkNamedParam(const TKvExtraLink* ALink, const QString& AParamName, QString& AValue,
                                   bool& ANullIfEmpty)
{
    ANullIfEmpty = true;
    if (!ALink)
        return false;
    bool found = false;
    const QString name = AParamName.trimmed();
    // The configured parameters first; a received one of the same name overrides.
    for (const TKvExtraParameters* list : {&ALink->ExtraParameters(), &ALink->OutParameters()})
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->ParamName.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                AValue = KvLinkValueText(list->Items(i)->ParamValue);
                found = true;
                break;
            }
    return found;
}

bool TKvDataWindow::AskWindowLink(TKvExtraLink* ALink, const std::function<void()>& AAfterCaption)
{
    SetCaption(InitialCaption() + ALink->GetCaptionString());
    if (AAfterCaption)
        AAfterCaption();
    // The main window's environment variables, one "name=value" line each.
    TStringList& variables = ALink->VariablesList();
    variables.Clear();
    if (TMainForm* main = OwnerMainForm())
        if (TKvEnvironment* env = main->Environment())
            for (int i = 0; i < env->Variables().Count(); ++i) {
                const TKvEnvVariable* v = env->Variables().Items(i);
                variables.Add(v->VarName + QLatin1Char('=') + v->VarValue);
            }
    ALink->ReplaceDefault();
    ALink->ReadOutside();
    SetCancel(false);
    ALink->CaptionDialog = MenuCaption();
    if (!ALink->TalkToUser()) {
        SetCancel(true);
        return false;
    }
    return true;
}

bool TKvDataWindow::TalkWindowLink(TKvExtraLink* ALink, TKvMetaSource* ASource,
                                   const std::function<void()>& AAfterCaption, bool AResultOnError)
{
    try {
        const QString parameters = DataParameters();
        if (!parameters.trimmed().isEmpty() && !parameters.contains(KvModalMarker + QLatin1Char('|')) && ASource &&
            ASource->DataTechnology() != dtClient)
            ALink->OutParameters().SetParametersText(parameters);
        return AskWindowLink(ALink, AAfterCaption);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации связующего источника."), e);
    }
    return AResultOnError;
}

void TKvDataWindow::RunButtonMethod(QObject* AObject, const QString& AMethodName, QObject* Sender)
{
    try {
        KvRunNotifyEvent(AObject, AMethodName, Sender);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при запуске метода."), e);
    }
}

bool TKvDataWindow::SplitButtonProc(const QString& AProcName, QString& AClass, QString& AMethod)
{
    const int dot = AProcName.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        ShowError(QStringLiteral("Метод не определен."),
                  QStringLiteral("Имя метода: '") + AProcName + QStringLiteral("'\rНевозможно определить компонент,") +
                      QStringLiteral("к которому относится метод:\rComponent - метод компонента.\r") +
                      QStringLiteral("Inner - внутренний метод.\rВнешний метод из dll"));
        return false;
    }
    AClass = AProcName.left(dot);
    AMethod = AProcName.mid(dot + 1);
    return true;
}

void TKvDataWindow::RunDrillDown(TDataSet* ADataSet, const TKvRunProcByName& AHook, const QString& AMethodName,
                                 const QString& AButtonID, const std::function<QString()>& AParameters)
{
    if (!ADataSet || !ADataSet->Active() || ADataSet->IsEmpty()) {
        ShowError(QStringLiteral("Данные отсутствуют."), QString());
        return;
    }
    const QString parameters = AParameters();
    const QString file = IniFilePath();
    if (AHook)
        AHook(AMethodName, parameters, file, AButtonID);
    else if (TMainForm* main = OwnerMainForm())
        main->RunProcByName(AMethodName, parameters, file, AButtonID);
}

void TKvDataWindow::OfferStandardButtons(TKvIniClientDataSet* ATable, TKvButtonsConfig* AEditor)
{
    TMainForm* main = OwnerMainForm();
    if (!ATable->IsEmpty() || !main || !main->AdminMode() ||
        !YesNo(QStringLiteral("Загрузить стандартный набор кнопок?")))
        return;
    try {
        AEditor->BuildStandardButtons();
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Стандартный набор кнопок не построен."), e);
    }
}

bool TKvDataWindow::ChooseManyButtons(TKvIniClientDataSet* ATable, const QString& AButtonID)
{
    if (!ATable || !ATable->Active())
        return false;
    QStringList all;
    QMap<int, QString> captions;
    for (ATable->First(); !ATable->Eof(); ATable->Next()) {
        const QString caption = ATable->FieldByName(QStringLiteral("Caption"))->AsString();
        all << caption;
        captions.insert(ATable->FieldByName(QStringLiteral("Code"))->AsInteger(), caption);
    }
    QStringList chosen;
    for (const QString& code : LoadButtonParameters(AButtonID).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (captions.contains(code.trimmed().toInt()))
            chosen << captions.value(code.trimmed().toInt());
    TKvMultiStringDialog dialog(this);
    if (!dialog.ChooseMultiString(all, chosen, QStringLiteral("Выбор действий"), QStringLiteral("Возможно"),
                                  QStringLiteral("Выбрано")))
        return false;
    // The chosen buttons replace the list (they include those listed before).
    QStringList codes;
    for (const QString& caption : chosen) {
        if (caption == QLatin1String("-"))
            continue;
        if (ATable->Locate(QStringLiteral("Caption"), caption))
            codes << ATable->FieldByName(QStringLiteral("Code"))->AsString();
    }
    SaveButtonParameters(AButtonID, codes.join(QLatin1Char('|')));
    return true;
}

void TKvDataWindow::BackupWindowFile(const QString& AIniFile)
{
    if (!QFile::exists(AIniFile))
        return;
    const QString backup = ChangeFileExt(AIniFile, QStringLiteral(".~ini"));
    QFile::remove(backup);
    QFile::copy(AIniFile, backup);
}

void TKvDataWindow::RunMSWordCut(TKvMSWordCut* ACut, const QString& AIniFile, const QString& AButtonID)
{
    if (!ACut)
        return;
    try {
        ACut->LoadFromFile(AIniFile, AButtonID);
        if (!ACut->QuickCutWords())
            ShowError(ACut->Error(), ACut->ErrorAdvanced());
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка замены полей в документе."), e);
    }
}

bool TKvDataWindow::MayWriteWindowFile() const
{
    TMainForm* main = OwnerMainForm();
    return main && main->SaveChanges() && !Cancel() && !IniFilePath().isEmpty();
}

void TKvDataWindow::ConnectStoredProc(TKvStoredProc* AProc) const
{
    if (AProc->ADO_BDE_Mode() != abIBX) {
        AProc->SetIBDatabase(nullptr);
        return;
    }
    TIBDatabase* database = nullptr;
    if (TMainForm* main = OwnerMainForm())
        if (TKvConnectionList* list = main->Connector()) {
            list->ConnectByAlias(AProc->DataBaseName());
            if (TKvConnectionDescriptor* d = list->GetDescriptorByAlias(AProc->DataBaseName()))
                database = d->GetIBConnection();
        }
    AProc->SetIBDatabase(database);
}

QString TKvDataWindow::ReplaceLinkVariables(const TKvExtraLink* ALink, const QString& AText) const
{
    QString result = ALink ? ALink->ReplaceText(AText) : AText;
    if (TMainForm* main = OwnerMainForm())
        if (TKvEnvironment* env = main->Environment())
            result = env->ReplaceVariables(result);
    return result;
}

TKvButtonsTimer* TKvDataWindow::CreateButtonsTimer(const QString& AName, TKvContainer* AComponent, int AInterval,
                                                   const TNotifyEvent& AClick)
{
    auto* timer = new TKvButtonsTimer(this);
    timer->setObjectName(AName);
    timer->SetKvComponent(AComponent);
    timer->SetInterval(AInterval);
    if (AClick)
        timer->ButtonProcedure = AClick;
    return timer;
}
