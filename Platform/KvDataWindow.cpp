#include "Platform/KvDataWindow.h"
#include "framework/core/Logging.h"

#include "Common/CommonProcedures.h"
#include "Common/KvSpyDrillDown.h"
#include "Common/KvSpyLogDB.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/KvDataWindowHost.h"
#include "Platform/KvPlatformSecurity.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaSource.h"
#include "data/KvStoredProc.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/search/KvTextEditor.h"
#include "reports/KvDBGrid.h"
#include "reports/KvDBGridSource.h"
#include "reports/KvBaseExport.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/MarkedText.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/FileLock.h"
#include "framework/platform/Paths.h"

#include <QAction>
#include <QFile>
#include <QHash>
#include <QTabWidget>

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
        } catch (const std::exception& e) {
            // The window opens as one another computer holds, whose name is not known.
            qCWarning(lcKvRuntime, "Window %d: the owner of its parameter file's lock was not read: %s", Tag(),
                      e.what());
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
        // The lock is let go and its file stays: a file removed after the unlock could be the one
        // another program has locked in the meantime, and a third would then lock a new one.
        if (HoldsLock()) {
            FAccessFileHandle->Unlock();
            FAccessFileHandle.reset();
        }
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Window %d: its parameter file's lock was not released: %s", Tag(), e.what());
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
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Window %d: its buttons were not limited to the user's roles: %s", Tag(), e.what());
    }
}

bool TKvDataWindow::RoleTookButton(int ACode, bool ADetail) const
{
    if (!KvRestrictedByRoles(Security()))
        return false;
    if (!FRestraints)
        return true;
    const qint64 granted = KvStoredButtonCode(ACode, ADetail);
    for (const QString& code : *FRestraints) {
        bool ok = false;
        if (code.trimmed().toLongLong(&ok) == granted && ok)
            return false;
    }
    return true;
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
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Window %d: the audit event \"%s\" was not recorded: %s", Tag(), qPrintable(AAction), e.what());
        TellAuditFailure(e);
    }
}

void TKvDataWindow::MetaSourceSave(QObject* ASender)
{
    auto* editor = qobject_cast<QWidget*>(ASender);
    auto* pages = editor ? editor->findChild<QTabWidget*>(QStringLiteral("pcMain")) : nullptr;
    if (!FAudit || !pages)
        return;
    for (int i = 0; i < pages->count(); ++i) {
        const QString name = pages->widget(i)->objectName();
        if (name == QLatin1String("tsResult") || name == QLatin1String("tshResult"))
            continue;
        try {
            pages->setCurrentIndex(i);
            TKvAuditEvent event;
            event.UserName = Security() ? Security()->UserCaption() : QString();
            event.Action = QStringLiteral("Сохранить настройки источника");
            event.RunName = QStringLiteral("MetaSource.Save");
            event.Form = editor;
            event.WindowCode = Tag();
            event.InitialCaption = pages->tabText(i);
            FAudit->AddEvent(event);
        } catch (const std::exception& e) {
            qCWarning(lcKvRuntime, "Window %d: the save of its source settings was not recorded: %s", Tag(), e.what());
            TellAuditFailure(e);
            break;
        }
    }
}

QString TKvDataWindow::AuditRecordValues(TDataSet* ADataSet, const std::function<QString(const QString&)>& ACaption)
{
    QStringList entries;
    try {
        if (!ADataSet || !ADataSet->Active())
            return QString();
        for (int i = 0; i < ADataSet->FieldCount(); ++i) {
            TField* f = ADataSet->Fields(i);
            switch (f->DataType()) {
            case ftString: case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency:
            case ftDate: case ftTime: case ftDateTime: case ftBytes: case ftVarBytes: case ftAutoInc: case ftLargeint:
            case ftTimeStamp:
                entries << f->FieldName() + QLatin1Char('|') + (ACaption ? ACaption(f->FieldName()) : QString()) +
                               QLatin1Char('=') + f->AsString();
                break;
            default:
                break;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "The record's values for the audit were not all read: %s", e.what());
    }
    return entries.join(QStringLiteral("$FD$"));
}

void TKvDataWindow::AddEventOpenWindow()
{
    if (!isVisible())
        return;
    AddEvent(Caption(), QStringLiteral("ShowWindow"), this, false);
}

// ---- Record history ----

namespace {

// The meta fields that make the record's key.
QList<TKvMetaField*> KeyMetaFields(TKvMetaSource* ASource)
{
    QList<TKvMetaField*> result;
    if (!ASource)
        return result;
    TKvMetaFields& fields = ASource->MetaFields();
    for (int i = 0; i < fields.Count(); ++i)
        if (fields[i]->SwitchOn(QStringLiteral("KEY")))
            return {fields[i]};
    for (int i = 0; i < fields.Count(); ++i)
        if (fields[i]->SwitchOn(QStringLiteral("POSITION")))
            result << fields[i];
    if (result.isEmpty() && fields.Count() > 0)
        result << fields[0];
    return result;
}

const QString NoLogDatabase = QStringLiteral("Плагин анализа журналов None не поддерживает данную функцию");

bool HasLogDatabase()
{
    return gUlvoApp && gUlvoApp->SpyLogDBPluginType != ldbNone;
}

} // namespace

void TKvDataWindow::CheckMetaSource(TKvMetaSource* ASource)
{
    TDataSet* ds = ASource ? ASource->DataSet() : nullptr;
    if (!ds)
        throw EKvException(QStringLiteral("Нет источника данных"));
    if (!ds->Active())
        throw EKvException(QStringLiteral("Источник закрыт"));
    if (ds->IsEmpty())
        throw EKvException(QStringLiteral("Нет записей для просмотра истории изменений."));
}

QString TKvDataWindow::GetKeyFieldNames(TKvMetaSource* ASource)
{
    QStringList names;
    for (const TKvMetaField* f : KeyMetaFields(ASource))
        names << f->FieldName;
    return KvJoinKeyText(names, QLatin1Char(';'));
}

QString TKvDataWindow::GetKeyFieldValues(TKvMetaSource* ASource)
{
    TDataSet* ds = ASource ? ASource->DataSet() : nullptr;
    QStringList values;
    for (const TKvMetaField* f : KeyMetaFields(ASource)) {
        TField* field = ds ? ds->FindField(f->FieldName) : nullptr;
        if (!field && ds)
            field = ds->FindField(f->FieldNameSolid());
        values << (field ? field->AsString() : QString());
    }
    // Joined by "|" as they are; a value holding "|" or a line break, or opening with a quote,
    // goes in quotes so that the history reads it back whole.
    return KvJoinKeyText(values, QLatin1Char('|'));
}

void TKvDataWindow::ShowRecordHistory(TKvMetaSource* ASource, int AWindowId)
{
    if (!HasLogDatabase()) {
        Dialogs().ShowMessage(NoLogDatabase);
        return;
    }
    CheckMetaSource(ASource);
    const QString names = GetKeyFieldNames(ASource);
    const QString values = GetKeyFieldValues(ASource);
    TfrmSpyDrillDown form;
    form.ShowRecordUpdateHistory(AWindowId, names, values);
}

void TKvDataWindow::ShowRecordDeleteHistory(TKvMetaSource*, int AWindowId)
{
    if (!HasLogDatabase()) {
        Dialogs().ShowMessage(NoLogDatabase);
        return;
    }
    TfrmSpyDrillDown form;
    form.ShowDeleteHistory(AWindowId);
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
    if (!AButtonParams || FManyButtonsRunning.contains(AButtonID))
        return;
    // A list naming its own button, or a button whose list names this one back, would run
    // without end: a button already running is passed over.
    FManyButtonsRunning.append(AButtonID);
    struct TDone {
        QStringList& Running;
        ~TDone() { Running.removeLast(); }
    } done{FManyButtonsRunning};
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
        if (FManyButtonsRunning.contains(section)) {
            qCWarning(lcKvRuntime, "%s: the button %s is already running, passed over", qPrintable(AButtonID),
                      qPrintable(section));
            continue;
        }
        if (ARunMethod == rmInternal)
            RunInternalMethod(cls, method, section, this);
        else
            RunInternalMethodForDetailData(cls, method, section, this);
    }
}

// ---- application variables ----

bool TKvDataWindow::CheckEnvVariablesChenged(TKvEnvironment* AEnvironment, TKvMetaSource* AMetaSource,
                                             TKvExtraLink* AExtraLink) const
{
    IKvDataWindowHost* host = DataHost();
    if (!AEnvironment || !AMetaSource || !AExtraLink || !host)
        return false;
    bool changed = false;
    const TKvExtraParameters& configured = AExtraLink->ExtraParameters();
    for (int i = 0; i < configured.Count(); ++i) {
        const TKvExtraParameter* p = configured.Items(i);
        if (!p->SwitchOn(QStringLiteral("APP_VARIABLE")))
            continue;
        try {
            if (host->EnvironmentVariable(p->ParamFieldFrom) != p->ParamValue)
                changed = true;
        } catch (const std::exception&) {
            // A variable that no longer exists changes nothing here.
        }
    }
    return changed;
}

void TKvDataWindow::ReloadWindowSafe()
{
    try {
        if (TKvExtraLink* link = ExtraLink())
            link->ReadOutside();
        ReloadWithCurrentParameters();
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
    }
}

// ---- stored procedures ----

bool TKvDataWindow::RunStoredProcedure(TKvDBGrid* AGrid, TKvStoredProc* AStoredProc)
{
    TDataSet* ds = AGrid ? AGrid->DataSet() : nullptr;
    const int marked = AGrid ? AGrid->Marks->Count() : 0;
    if (marked == 0 || !ds || !ds->Active()) {
        PrepareStoredProcedure();
        AStoredProc->RunStoredProc();
        return true;
    }
    // One call per marked record, counted on the status bar; the errors are shown together at
    // the end, the grid goes back to the record it stood on and the marks go.
    IKvDataWindowHost* host = DataHost();
    TKvStatusBarProgress* bar = host ? host->StatusBar() : nullptr;
    if (bar)
        bar->StartProcess();
    IKvDBGridSource* source = AGrid->MetaSource();
    const QString key = source ? source->GetKeyValue() : QString();
    QString errors;
    int processed = 0;
    int failed = 0;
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
                ++failed;
                errors += UnmarkedText(ExceptionMessage(e)).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) +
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
    if (source)
        source->SetKeyValue(key);
    if (processed < marked)
        Dialogs().ShowMessage(QStringLiteral("Не все записи перенесены. Осталось: ") +
                              QString::number(marked - processed));
    if (!errors.isEmpty()) {
        QString text = QStringLiteral("ВОЗНИКЛИ ОШИБКИ \r\n") + dashes + QStringLiteral("\r\n") + errors;
        KvInputText(text);
    }
    AGrid->Marks->UnMarkAll();
    return failed < processed;
}

// ---- saving as the window goes ----

// A write of the audit log that failed (the local folder's day file cannot be written either) is
// told to the user as the program's other failures are.
void TKvDataWindow::TellAuditFailure(const std::exception& AError)
{
    ShowException(QStringLiteral("Ошибка при выполнении приложения."), AError);
}

// The events the window still holds are written while it closes, so that a write that fails is
// told to the window that closes instead of being lost when its recorder is freed.
void TKvDataWindow::WriteAuditAtClose()
{
    if (!FAudit)
        return;
    try {
        FAudit->SaveEventList();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Window %d: its audit events were not written at its close: %s", Tag(), e.what());
        TellAuditFailure(e);
    }
}

void TKvDataWindow::FormClose(TCloseAction& Action)
{
    FKeptOpen = false;
    TKvWindow::FormClose(Action);
    if (Action != caFree)
        return;
    WriteAuditAtClose();
    if (!SaveSettingsOrAsk())
        Action = caNone;
}

bool TKvDataWindow::SaveSettingsOrAsk()
{
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Настройки окна не сохранены:\n") +
                             ExceptionMessage(e) +
                             QStringLiteral("\n\nЗакрыть окно без сохранения настроек?");
        FKeptOpen = Dialogs().MessageBox(Caption(), text, mbYes | mbNo, mtError) != mrYes;
        if (FKeptOpen)
            return false;
        FSettingsGivenUp = true; // the user let them go: not tried and told again as it goes
    }
    return true;
}

bool TKvDataWindow::SaveSettingsAtEnd()
{
    FKeptOpen = false;
    if (FSettingsGivenUp)
        return true;
    return SaveSettingsOrAsk();
}

void TKvDataWindow::EndCancelled()
{
    FSettingsGivenUp = false;
    ForgetSettingsWritten();
}

void TKvDataWindow::BeforeFree()
{
    WriteAuditAtClose();
    if (FSettingsGivenUp)
        return;
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Настройки окна не сохранены."), e);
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
    // The closing marker outside quotes: a quoted value may hold "|" and even the marker's text.
    int e = -1;
    QChar quote;
    for (int i = p + open.size(); i < AParameters.size(); ++i) {
        const QChar c = AParameters.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (AParameters.mid(i, close.size()) == close) {
            e = i;
            break;
        }
    }
    const int end = e < 0 ? AParameters.size() : e;
    const QString inner = AParameters.mid(p + open.size(), end - p - open.size());
    AParameters = AParameters.left(p) + QLatin1Char(' ') + (e < 0 ? QString() : AParameters.mid(e + close.size()));
    const int bar = inner.indexOf(QLatin1Char('|'));
    AField = (bar < 0 ? inner : inner.left(bar)).trimmed();
    // The value as the caller joined it: the first piece after the field, whole when quoted.
    AValue = bar < 0 ? QString() : KvSplitKeyText(inner.mid(bar + 1), QLatin1Char('|'), true).value(0);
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

bool TKvDataWindow::CopyHoldsSection(const QString& AFile, const QString& ASection)
{
    return !AFile.isEmpty() && QFile::exists(AFile) && TKvIniFile(AFile).SectionExists(ASection);
}

bool TKvDataWindow::UserMayAdminister()
{
    return gUlvoApp && gUlvoApp->Security() && gUlvoApp->Security()->Allow_AdminMode();
}

QAction* TKvDataWindow::BuildButtonTable(TKvContainer* AComponent, TKvIniClientDataSet* ATable, QObject* AActionOwner,
                                          const TNotifyEvent& AClick, const TKvDropDownRow& ADropDown, int AWindowTag,
                                          const QString& AIniFile, int ADropDownChecked)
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
                AComponent->AddDropButton(buttonString, items, procedure, ADropDownChecked);
            else
                AComponent->AddButton(buttonString, AClick);
        } catch (const std::exception& e) {
            qCWarning(lcKvRuntime, "Window %d: button %d skipped: %s", AWindowTag, code, e.what());
            continue;
        }
        TKvBillItem* item = AComponent->Bill.Items(AComponent->Bill.Count() - 1);
        item->CodeButton = code;
        item->ButtonProcedureName = proc;
        item->ButtonDescription = text("Description");
        if (proc == QLatin1String("Inner.MakeBaseReport") && !AIniFile.isEmpty())
            item->ThemePicture =
                TKvBaseExport::KindPictureName(AIniFile, QStringLiteral("BUTTON_ID") + QString::number(code));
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
