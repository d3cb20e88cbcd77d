// TKvDataWindow: what every data window does through its host (the main window) and its components:
// the button editor and timer, the link's questions, drill-downs, the standard and chained
// buttons, the stored procedure's connection and the window file's copy.
#include "Platform/KvDataWindow.h"
#include "framework/ui/PlainText.h"
#include "framework/core/Logging.h"

#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvDataWindowHost.h"
#include "Platform/KvSession.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaSource.h"
#include "data/KvStoredProc.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/search/KvChooseMultiString.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Published.h"
#include "reports/KvMSWordCut.h"

#include "framework/core/Exception.h"
#include "framework/platform/Paths.h"

#include <QBoxLayout>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QSplitter>
#include <QTemporaryDir>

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
    AEditor->setObjectName(QStringLiteral("KvButtonsConfig1"));
    AEditor->SetParent(splitter);
    if (!AToolTip.isEmpty())
        AEditor->setToolTip(KvPlainToolTip(AToolTip));
    splitter->addWidget(AEditor);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes(ASizes);
    AEditor->hide();
    AEditor->SetKvComponent(AComponent);
    AEditor->ButtonProcedure = AClick;
    AEditor->ParentRunMethod = ARun;
    return splitter;
}

IKvDataWindowHost* TKvDataWindow::DataHost() const
{
    return dynamic_cast<IKvDataWindowHost*>(Owner());
}

TCallWindowEvent TKvDataWindow::HostCallModal() const
{
    return [window = QPointer<const TKvDataWindow>(this)](const TAskWindowRec& AWindow) {
        IKvDataWindowHost* host = window ? window->DataHost() : nullptr;
        return host ? host->CallModal(AWindow) : AWindow;
    };
}

TDBConnectEvent TKvDataWindow::HostReconnect() const
{
    return [window = QPointer<const TKvDataWindow>(this)](QObject*, const QString& ADatabaseName) {
        if (IKvDataWindowHost* host = window ? window->DataHost() : nullptr)
            host->Session()->OrganizeReconnection(ADatabaseName);
    };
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
                AValue = KvLinkPlainText(list->Items(i)->ParamValue);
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
    // The host's environment variables, one "name=value" line each.
    TStringList& variables = ALink->VariablesList();
    variables.Clear();
    if (IKvDataWindowHost* host = DataHost())
        if (TKvEnvironment* env = host->Session()->Environment())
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
    // The caption names the values the user has just entered.
    SetCaption(InitialCaption() + ALink->GetCaptionString());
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
        // An abort is the user's own stop: nothing to report.
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при запуске метода."), e);
    }
}

bool TKvDataWindow::RefreshAfterLibraryProcedure(const std::function<void()>& ARefresh)
{
    try {
        ARefresh();
        return true;
    } catch (const EAbort&) {
        // The user's own stop: nothing to report.
    } catch (const std::exception& e) {
        if (FProcedureFailureTold)
            qCWarning(lcKvRuntime, "Window %d: the refresh after a failed procedure failed too: %s", Tag(), e.what());
        else
            ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
    }
    return false;
}

void TKvDataWindow::RunLinkRequest(TKvExtraLink* ALink, const QString& AMethodName)
{
    if (!ALink)
        return;
    if (AMethodName == QLatin1String("EditComponent")) {
        // Written from the editor's OK: a window file that cannot be written keeps it open.
        ALink->EditComponent([this, ALink] { ALink->SaveToFile(IniFilePath(), QStringLiteral("EXTRA_LINK")); });
        return;
    } else {
        KvRunNotifyEvent(ALink, AMethodName, nullptr);
    }
    ALink->SaveToFile(IniFilePath(), QStringLiteral("EXTRA_LINK"));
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
    else if (IKvDataWindowHost* host = DataHost())
        host->RunProcByName(AMethodName, parameters, file, AButtonID);
}

void TKvDataWindow::OfferStandardButtons(TKvIniClientDataSet* ATable, TKvButtonsConfig* AEditor)
{
    IKvDataWindowHost* host = DataHost();
    if (!ATable->IsEmpty() || !host || !host->AdminMode() ||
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

namespace {

// What a settings image holds, the order of its sections and of the keys in each aside.
QString SettingsContent(const TKvIniFile& AIni)
{
    QStringList sections;
    for (const QString& name : AIni.ReadSections()) {
        QStringList lines = AIni.ReadSectionValues(name);
        lines.sort();
        sections << QLatin1Char('[') + name.toUpper() + QStringLiteral("]\n") + lines.join(QLatin1Char('\n'));
    }
    sections.sort();
    return sections.join(QLatin1Char('\n'));
}

// The window file's image, which may be left unwritten.
class TWindowFileImage : public TKvIniFile {
public:
    using TKvIniFile::TKvIniFile;
    void Forget() { ClearUpdated(); }
};

} // namespace

QString TKvDataWindow::SettingsText(const std::function<void(TKvIniFile&)>& AWrite)
{
    // The image bears a file's name, never written: a settings file without a name takes no
    // lists, and the image would leave out the buttons' descriptions and every other list.
    QTemporaryDir dir;
    TWindowFileImage image(dir.filePath(QStringLiteral("image.ini")));
    AWrite(image);
    const QString text = SettingsContent(image);
    image.Forget();
    return text;
}

void TKvDataWindow::WriteWindowSettings(TKvIniFile&) {}

void TKvDataWindow::RememberWindowSettings()
{
    FLoadedSettings = SettingsText([this](TKvIniFile& ini) { WriteWindowSettings(ini); });
}

bool TKvDataWindow::WriteWindowFile(bool AKeepCopy)
{
    // Settings as the window loaded them: the file is neither read nor written.
    if (FLoadedSettings && SettingsText([this](TKvIniFile& i) { WriteWindowSettings(i); }) == *FLoadedSettings)
        return false;
    const QString file = IniFilePath();
    TWindowFileImage ini(file);
    // Without a loaded image the file itself tells whether anything changes.
    const QString before = FLoadedSettings ? QString() : SettingsContent(ini);
    WriteWindowSettings(ini);
    if (!FLoadedSettings && SettingsContent(ini) == before) {
        ini.Forget();
        return false;
    }
    if (AKeepCopy)
        BackupWindowFile(file);
    ini.UpdateFile();
    return true;
}

void TKvDataWindow::SaveTimerSettings(TKvButtonsTimer* ATimer, TKvIniFile& AIniFile, const QString& ASection)
{
    if (ATimer && ATimer->Loaded() && ATimer->ChangedSettings())
        ATimer->SaveToIni(&AIniFile, ASection);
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
        // An abort is the user's own stop: nothing to report.
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка замены полей в документе."), e);
    }
}

bool TKvDataWindow::MayWriteWindowFile() const
{
    IKvDataWindowHost* host = DataHost();
    return host && host->SaveChanges() && !Cancel() && !IniFilePath().isEmpty();
}

void TKvDataWindow::ConnectStoredProc(TKvStoredProc* AProc) const
{
    // A lost connection is mended as for the window's data sources.
    AProc->OnDBReconnect = nullptr;
    if (gUlvoApp && gUlvoApp->RestoreConnections)
        AProc->OnDBReconnect = HostReconnect();
    if (AProc->ADO_BDE_Mode() != abIBX) {
        AProc->SetIBDatabase(nullptr);
        return;
    }
    TIBDatabase* database = nullptr;
    if (IKvDataWindowHost* host = DataHost())
        if (TKvConnectionList* list = host->Session()->Connector()) {
            list->ConnectByAlias(AProc->DataBaseName());
            if (TKvConnectionDescriptor* d = list->GetDescriptorByAlias(AProc->DataBaseName()))
                database = d->GetIBConnection();
        }
    AProc->SetIBDatabase(database);
}

QString TKvDataWindow::ReplaceLinkVariables(const TKvExtraLink* ALink, const QString& AText) const
{
    QString result = ALink ? ALink->ReplaceText(AText) : AText;
    if (IKvDataWindowHost* host = DataHost())
        if (TKvEnvironment* env = host->Session()->Environment())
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
