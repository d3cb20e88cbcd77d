#include "Platform/GridForm.h"

#include "Common/KvBitmapsBin.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Common/KvEnvironment.h"
#include "Platform/KvDBGrid.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "data/KvExtraLink.h"
#include "foundation/KvDataInput.h"
#include "data/KvMetaFilter.h"
#include "data/KvMetaSource.h"
#include "data/KvMetaFilterSource.h"
#include "data/KvStoredProc.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/MainForm.h"
#include "data/KvIniClientDataSet.h"
#include "foundation/ErrorWindow.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "foundation/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/core/Published.h"
#include "framework/db/DataSet.h"
#include "framework/platform/Paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
KV_PUBLISH(TGridForm, ReloadWindowSafe);
KV_PUBLISH(TGridForm, ReturnModal);
KV_PUBLISH(TGridForm, SetUserFilter);
KV_PUBLISH(TGridForm, SetUserFilterByField);
KV_PUBLISH(TGridForm, UnSetUserFilter);
KV_PUBLISH(TGridForm, RecordHistory);
KV_PUBLISH(TGridForm, RecordDeleteHistory);

namespace {

const QString kComponent = QStringLiteral("COMPONENT");
const char* const kTag = "Tag";

} // namespace

// The profile's fast-work option (GridFormProfile.cpp: the profile's header has a type of its own
// that clashes with the record search's).
bool KvProfileFastWork(TMainForm* AMainForm);

namespace {

TKvGridWindowFactories& Factories()
{
    static TKvGridWindowFactories f;
    return f;
}

const QStringList& DrillDownKinds()
{
    static const QStringList kinds{QStringLiteral("CubeWindow"),    QStringLiteral("GridWindow"),
                                   QStringLiteral("ChartWindow"),   QStringLiteral("ReportWindow"),
                                   QStringLiteral("Report2Window"), QStringLiteral("MasterDetailWindow"),
                                   QStringLiteral("PrintReport"),   QStringLiteral("PlanWindow")};
    return kinds;
}

const QStringList& WindowMethods()
{
    static const QStringList names{QStringLiteral("Add"),          QStringLiteral("AddMaket"),
                                   QStringLiteral("Edit"),         QStringLiteral("Delete"),
                                   QStringLiteral("OpenFile"),     QStringLiteral("CallMenu"),
                                   QStringLiteral("CallEmail"),    QStringLiteral("CallSite"),
                                   QStringLiteral("Mark"),         QStringLiteral("MarkAll"),
                                   QStringLiteral("UnMarkAll"),    QStringLiteral("SetUserFilter"),
                                   QStringLiteral("SetUserFilterByField"), QStringLiteral("UnSetUserFilter"),
                                   QStringLiteral("SaveGrid"),     QStringLiteral("LoadDefaultLocal"),
                                   QStringLiteral("RecordHistory"), QStringLiteral("RecordDeleteHistory"),
                                   QStringLiteral("ReloadWindow")};
    return names;
}

// One parameter of a link's parameter text: seven items, each closed by a TAB.
QString ParameterLine(const QStringList& items)
{
    QString r = QLatin1Char(' ') + items.value(0).trimmed();
    for (int i = 1; i < 7; ++i)
        r += QStringLiteral(" \t ") + items.value(i).trimmed();
    return r + QStringLiteral(" \t");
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

bool IsAuditType(TFieldType t)
{
    switch (t) {
    case ftString: case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency:
    case ftDate: case ftTime: case ftDateTime: case ftBytes: case ftVarBytes: case ftAutoInc: case ftLargeint:
    case ftTimeStamp:
        return true;
    default:
        return false;
    }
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
    Component = new TKvDBGrid(this);
    Component->SetShowCaptions(false);
    Component->SetShowButtonsLine(false);
    Component->ShowNegative = false;
    Component->ColorNegative = clRed;
    Component->ColorSelected = clSilver;
    Component->FindColumnType = fcLast;
    layout->addWidget(Component);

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

    if (Factories().Source) {
        DataSource = Factories().Source(this);
        if (DataSource)
            Component->SetDataSource(DataSource->AsDataSource());
    }
    if (TKvMetaSource* meta = MetaSource()) {
        MetaFilter = new TKvMetaFilter(this);
        MetaFilter->SetMetaSource(new TKvMetaFilterSource(meta, MetaFilter));
        // The parameters the window receives and asks for, and their macros in the query.
        KvDataInputDlg1 = new TKvDataInputDlg(this);
        KvExtraLink = new TKvExtraLink(this);
        KvExtraLink->SetMetaSource(meta);
        KvExtraLink->SetDataInputDlg(KvDataInputDlg1);
        QPointer<TGridForm> self(this);
        KvExtraLink->OnVariableEvent = [self](const QString& AName) {
            TMainForm* main = self ? self->MainForm() : nullptr;
            return main ? main->EnvironmentVariable(AName) : QString();
        };
        meta->OnSQLTextEvent = [self](QObject*, const QString& AText) {
            return self && self->KvExtraLink ? self->KvExtraLink->ReplaceTextInSql(AText) : AText;
        };
        FStoredProc = new TKvStoredProc(this);
        FStoredProc->SetDataSource(meta);
    }
    if (DataSource && Factories().Editor)
        Editor = Factories().Editor(DataSource);
    if (Editor) {
        QPointer<TGridForm> self(this);
        Editor->OnShowDialog = [self](QWidget* dialog) {
            if (self)
                self->AddEvent(QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"), dialog,
                               true, self->Editor->RecordValues());
        };
        Editor->OnCloseDialog = [self](QWidget* dialog) {
            if (self)
                self->AddEvent(QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"), dialog,
                               true, self->Editor->RecordValues());
        };
        Editor->OnDeleteRecord = [self](QWidget*) {
            if (self)
                self->AddEvent(QStringLiteral("Удаление"), QStringLiteral("Inner.Delete"), self, true,
                               self->Editor->RecordValues());
        };
    }
    if (gUlvoApp) {
        UserLocalDir = gUlvoApp->AppLocalDir();
        DefaultLocalDir = gUlvoApp->DefaultLocalDir();
    }
}

TGridForm::~TGridForm()
{
    try {
        SaveParameters();
    } catch (const std::exception& e) {
        qWarning("Grid window %d: saving its settings failed: %s", Tag(), e.what());
    }
    // The grid and the filter go before the data source they show.
    delete Component;
    Component = nullptr;
    delete MetaFilter;
    MetaFilter = nullptr;
}

TMainForm* TGridForm::MainForm() const
{
    return qobject_cast<TMainForm*>(Owner());
}

TKvMetaSource* TGridForm::MetaSource() const
{
    return DataSource ? dynamic_cast<TKvMetaSource*>(DataSource->AsDataSource()) : nullptr;
}

QString TGridForm::SourceParametersText() const
{
    return KvExtraLink ? KvExtraLink->GetAllParametersText() : FDataParameters;
}

bool TGridForm::ReadLink()
{
    if (!KvExtraLink)
        return true;
    try {
        TKvMetaSource* meta = MetaSource();
        if (!FDataParameters.trimmed().isEmpty() && !FDataParameters.contains(KvModalMarker + QLatin1Char('|')) &&
            meta && meta->DataTechnology() != dtClient)
            KvExtraLink->OutParameters().SetParametersText(FDataParameters);
        SetCaption(InitialCaption() + KvExtraLink->GetCaptionString());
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
        return false;
    }
    return true;
}

TDataSet* TGridForm::DataSet() const
{
    return DataSource && DataSource->AsDataSource() ? DataSource->AsDataSource()->DataSet() : nullptr;
}

bool TGridForm::AdminRight() const
{
    if (AdminRightOverride)
        return *AdminRightOverride;
    return gUlvoApp && gUlvoApp->Security() && gUlvoApp->Security()->Allow_AdminMode();
}

QString TGridForm::UserCopyFile() const
{
    if (UserLocalDir.isEmpty() || IniFilePath().isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(UserLocalDir) + QStringLiteral("parameters/") + ExtractFileName(IniFilePath());
}

QString TGridForm::DefaultCopyFile() const
{
    if (DefaultLocalDir.isEmpty() || IniFilePath().isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(DefaultLocalDir) + ExtractFileName(IniFilePath());
}

void TGridForm::SetDataParameters(const QString& AValue)
{
    TKvDataWindow::SetDataParameters(AValue);
}

void TGridForm::InitWindow()
{
    TKvDataWindow::InitWindow();
    if (BitmapBin())
        Component->SetBitmapsBin(BitmapBin());
    FilterButtons(ButtonsParams);

    // A modal pick: "_show_modal_|FIELD|VALUE|_show_modal_" names the record to position on.
    const QString open = KvModalMarker + QLatin1Char('|');
    const QString close = QLatin1Char('|') + KvModalMarker;
    const int p = FDataParameters.indexOf(open);
    if (p >= 0) {
        const int e = FDataParameters.indexOf(close, p + open.size());
        const int end = e < 0 ? FDataParameters.size() : e;
        const QString inner = FDataParameters.mid(p + open.size(), end - p - open.size());
        FDataParameters = FDataParameters.left(p) + QLatin1Char(' ') +
                          (e < 0 ? QString() : FDataParameters.mid(e + close.size()));
        const int bar = inner.indexOf(QLatin1Char('|'));
        FPositionField = (bar < 0 ? inner : inner.left(bar)).trimmed();
        QString value = bar < 0 ? QString() : inner.mid(bar + 1);
        const int bar2 = value.indexOf(QLatin1Char('|'));
        if (bar2 >= 0)
            value = value.left(bar2);
        FPositionValue = value.trimmed();
        FModalPick = true;
    }

    if (MainForm())
        Component->OnShowMemoText = [form = QPointer<TMainForm>(MainForm())](QObject* s, const QString& t) {
            if (form)
                form->ShowMemoTextOnPanel(s, t);
        };

    try {
        LoadParameters();
    } catch (const std::exception& e) {
        qWarning("Grid window %d: loading its settings failed: %s", Tag(), e.what());
    }
    if (Cancel())
        return;
    try {
        BuildButtons();
    } catch (const std::exception& e) {
        qWarning("Grid window %d: building its buttons failed: %s", Tag(), e.what());
    }
    FInitedWindow = true;
    if (FAction)
        OnComponentButtonClick(FAction);

    if (!IsMdiChild()) {
        QPointer<TGridForm> self(this);
        Component->DBGrid->OnDblClick = [self](QObject* s) {
            if (self)
                self->ReturnModal(s);
        };
    }
    TDataSet* ds = DataSet();
    if (FModalPick && !IsMdiChild() && ds && ds->Active()) {
        if (FPositionValue.isEmpty())
            return;
        const QString field = FPositionField.section(QLatin1Char(';'), 0, 0).trimmed();
        const QString value = FPositionValue.section(QLatin1Char('|'), 0, 0);
        if (ds->FindField(field)) {
            try {
                ds->Locate(field, value);
            } catch (...) {
            }
        }
    }
    Component->DataChange(nullptr);
    Component->ExportFileName = Caption();
    UpdateFonts();
    AddEventOpenWindow();
}

void TGridForm::LoadParameters()
{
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
        if (DataSource)
            DataSource->LoadFromIni(&ini, QStringLiteral("DATASOURCE"));
        if (KvExtraLink)
            KvExtraLink->LoadFromIni(&ini, QStringLiteral("EXTRA_LINK"));
    }
    if (!ReadLink())
        return;
    if (!DataSource || LaunchType() == ltDesign)
        return;
    try {
        if (!DataSource->Prepare(SourceParametersText()))
            return;
        if (KvExtraLink)
            KvExtraLink->ActivateParameters();
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при инициализации источника данных."), e);
        return;
    }
    try {
        const QString user = UserCopyFile();
        if (!AdminRight() && !user.isEmpty() && QFile::exists(user))
            Component->LoadFromFile(user, kComponent);
        else
            LoadDefaultLocal(nullptr);
    } catch (...) {
    }
    if (MetaFilter) {
        try {
            MetaFilter->Prepare();
        } catch (const std::exception& e) {
            qWarning("Grid window %d: the user filter is not ready: %s", Tag(), e.what());
        }
    }
}

void TGridForm::SaveParameters()
{
    if (FSaved)
        return;
    FSaved = true;
    TMainForm* main = MainForm();
    if (main && main->SaveChanges() && !Cancel() && !IniFilePath().isEmpty()) {
        const QString file = IniFilePath();
        if (QFile::exists(file)) {
            const QString backup = ChangeFileExt(file, QStringLiteral(".~ini"));
            QFile::remove(backup);
            QFile::copy(file, backup);
        }
        TKvIniFile ini(file);
        ButtonsParams->SaveToIni(&ini, QStringLiteral("BUTTONS"));
        if (DataSource) {
            ini.EraseSection(QStringLiteral("DATASOURCE"));
            DataSource->SaveToIni(&ini, QStringLiteral("DATASOURCE"));
        }
        ini.UpdateFile();
    }
    TDataSet* ds = DataSet();
    if (ds && ds->Active()) {
        if (AdminRight()) {
            SaveDefaultLocal(nullptr);
        } else {
            const QString user = UserCopyFile();
            if (!user.isEmpty()) {
                QDir().mkpath(QFileInfo(user).absolutePath());
                Component->SaveToFile(user, kComponent);
            }
        }
    }
}

void TGridForm::BuildButtons()
{
    Component->ClearButtons();
    FAction = nullptr;
    for (ButtonsParams->First(); !ButtonsParams->Eof(); ButtonsParams->Next()) {
        auto text = [&](const char* name) { return ButtonsParams->FieldByName(QString::fromLatin1(name))->AsString(); };
        const QString type = text("Type");
        const QString proc = text("ProcName");
        const int code = ButtonsParams->FieldByName(QStringLiteral("Code"))->AsInteger();
        const QString buttonString =
            text("HotKey") + QStringLiteral(" | ") + text("Caption") + QStringLiteral(" | ") + text("PicName") +
            QStringLiteral(" | ") + type;
        if (type == QLatin1String("AUTO") && !FAction) {
            FAction = new QAction(this);
            FAction->setProperty(kTag, code);
        }
        QPointer<TGridForm> self(this);
        TNotifyEvent click = [self](QObject* s) {
            if (self)
                self->OnComponentButtonClick(s);
        };
        try {
            if (proc == QLatin1String("Component.RunSort"))
                Component->AddDropButton(buttonString,
                                         QStringLiteral("Без сортировки.;-;") + Component->KnowIndexFieldCaptions(),
                                         click, 0);
            else if (proc == QLatin1String("Component.RunNamedFilter"))
                Component->AddDropButton(buttonString, QStringLiteral("Без фильтра;-;") + KnowNamedFilters(), click, 0);
            else
                Component->AddButton(buttonString, click);
        } catch (const std::exception& e) {
            qWarning("Grid window %d: button %d skipped: %s", Tag(), code, e.what());
            continue;
        }
        TKvBillItem* item = Component->Bill.Items(Component->Bill.Count() - 1);
        item->CodeButton = code;
        item->ButtonProcedureName = proc;
        item->ButtonDescription = text("Description");
    }
    ButtonsParams->First();
    Component->Prepare();
    if (DataSource)
        Component->SetKeyFields(DataSource->GetKeyFields());
    TMainForm* main = MainForm();
    if (ButtonsParams->IsEmpty() && main && main->AdminMode())
        YesNo(QStringLiteral("Загрузить стандартный набор кнопок?"));
}

QString TGridForm::KnowNamedFilters() const
{
    return DataSource ? DataSource->GetNamedFilters().join(QLatin1Char(';')) : QString();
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
    QString r;
    try {
        TDataSet* ds = DataSet();
        if (!ds || !ds->Active())
            return r;
        QStringList entries;
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField* f = ds->Fields(i);
            if (!IsAuditType(f->DataType()))
                continue;
            QString caption, switches;
            if (!DataSource->MetaFieldInfo(f->FieldName(), caption, switches))
                caption.clear();
            entries << f->FieldName() + QLatin1Char('|') + caption + QLatin1Char('=') + f->AsString();
            r = entries.join(QStringLiteral("$FD$"));
        }
    } catch (...) {
    }
    return r;
}

void TGridForm::OnComponentButtonClick(QObject* Sender)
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
    AuditButton(item);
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
    FLastButtonCaption = item->Caption;
    if (KvExtraLink) {
        KvExtraLink->AddAnyValue(QStringLiteral("CURRENT_BUTTON"), QStringLiteral("CODE"), QString::number(code));
        KvExtraLink->AddAnyValue(QStringLiteral("CURRENT_BUTTON"), QStringLiteral("CAPTION"), item->Caption);
    }
    const QString buttonId = QStringLiteral("BUTTON_ID") + QString::number(code);
    if (cls != QLatin1String("Inner") && cls != QLatin1String("Component"))
        RunExternalMethod(cls, method, buttonId);
    else
        RunInternalMethod(cls, method, buttonId, Sender);
}

void TGridForm::RunExternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID)
{
    if (OnRunExternalMethod)
        OnRunExternalMethod(AClassName, AMethodName, AButtonID);
    Component->RunRefresh(nullptr);
}

void TGridForm::RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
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
        const QString parameters = DrillDownParameters(AButtonID);
        if (OnRunProcByName)
            OnRunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
        else if (TMainForm* main = MainForm())
            main->RunProcByName(AMethodName, parameters, IniFilePath(), AButtonID);
        return;
    }
    if (WindowMethods().contains(AMethodName)) {
        try {
            KvRunNotifyEvent(this, AMethodName, this);
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Ошибка при запуске метода."), e);
        }
        return;
    }
    if (AMethodName == QLatin1String("RunManyButtons"))
        RunManyButtons(ButtonsParams, AButtonID, rmInternal);
    else if (AMethodName == QLatin1String("RunStoredProc"))
        RunStoredProc(AButtonID);
}

QString TGridForm::DrillDownParameters(const QString& AButtonID) const
{
    QStringList lines;
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return QString();
    // The configured parameters of the button's link: FILTER and INFO take the current record's
    // value of their "from" field.
    TKvIniFile ini(IniFilePath());
    int count = ini.ReadInteger(AButtonID, QStringLiteral("PARAM_COUNT"), 0);
    if (count == 0)
        count = ini.ReadInteger(AButtonID, QStringLiteral("PARAM_NAME_Lines"), 0);
    auto key = [&](const QString& word, int i) {
        return ini.ReadString(AButtonID, word + QStringLiteral("_Line_") + QString::number(i),
                              word == QLatin1String("PARAM_SIGN") ? QStringLiteral("=") : QString());
    };
    for (int i = 0; i < count; ++i) {
        const QString type = key(QStringLiteral("PARAM_TYPE"), i);
        const QString from = key(QStringLiteral("PARAM_FIELDFROM"), i);
        QString value = key(QStringLiteral("PARAM_VALUE"), i);
        if (type == QLatin1String("FILTER") || type == QLatin1String("INFO") || type.isEmpty()) {
            if (TField* f = ds->FindField(from))
                value = ParameterValue(f->AsString());
        }
        lines << ParameterLine({key(QStringLiteral("PARAM_NAME"), i), type.isEmpty() ? QStringLiteral("FILTER") : type,
                                from, key(QStringLiteral("PARAM_FIELDTO"), i), key(QStringLiteral("PARAM_SIGN"), i),
                                value, key(QStringLiteral("PARAM_SWITCH"), i)});
    }
    // Every field of the record as a SPECIAL parameter.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        const QString text = IsBlobType(f->DataType()) ? QString() : ParameterValue(f->AsString());
        lines << ParameterLine({f->FieldName(), QStringLiteral("SPECIAL"), f->FieldName(), f->FieldName(),
                                QStringLiteral("="), text, QString()});
    }
    if (TField* f = Component->DBGrid->SelectedField()) {
        lines << ParameterLine({QStringLiteral("$SelectedFieldName$"), QStringLiteral("SPECIAL"),
                                QStringLiteral("$SelectedFieldName$"), QStringLiteral("$SelectedFieldName$"),
                                QStringLiteral("="), f->FieldName(), QString()});
        lines << ParameterLine({QStringLiteral("$SelectedFieldValue$"), QStringLiteral("SPECIAL"),
                                QStringLiteral("$SelectedFieldValue$"), QStringLiteral("$SelectedFieldValue$"),
                                QStringLiteral("="), ParameterValue(f->AsString()), QString()});
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString TGridForm::PickValue(const QString& AKeyFieldNames) const
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return QString();
    QStringList values;
    for (const QString& name : AKeyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        values << ds->FieldByName(name.trimmed())->AsString();
    return values.join(QLatin1Char('|'));
}

// ---- inner methods ----

void TGridForm::Add(QObject*)
{
    if (Editor)
        Editor->Add(Component);
}

// The edit dialog's field commands on the current record.
void TGridForm::OpenFile(QObject*)
{
    if (Editor)
        Editor->RunFieldCommand(QStringLiteral("OpenFile"));
}

void TGridForm::CallMenu(QObject*)
{
    if (Editor)
        Editor->RunFieldCommand(QStringLiteral("CallMenu"));
}

void TGridForm::CallEmail(QObject*)
{
    if (Editor)
        Editor->RunFieldCommand(QStringLiteral("CallEmail"));
}

void TGridForm::CallSite(QObject*)
{
    if (Editor)
        Editor->RunFieldCommand(QStringLiteral("CallSite"));
}

void TGridForm::AddMaket(QObject*)
{
    if (Editor)
        Editor->AddMaket(Component);
}

void TGridForm::Edit(QObject*)
{
    if (Editor)
        Editor->Edit(Component);
}

void TGridForm::Delete(QObject*)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Нет ни одной записи для редактирования."));
        return;
    }
    if (!Editor)
        return;
    const int marked = Component->Marks->Count();
    if (marked == 0) {
        if (YesNo(QStringLiteral("Удалить запись?")))
            Editor->Delete(Component);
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
            F->Component->Marks->UnMarkAll();
            while (D->ControlsDisabled())
                D->EnableControls();
            F->Component->DBGrid->viewport()->update();
        }
    } done{this, ds};
    ds->First();
    while (ds->Active() && !ds->Eof()) {
        if (Component->Marks->GetMarkRecord())
            Editor->Delete(Component); // the set then stands on the following record
        else
            ds->Next();
    }
}

void TGridForm::Mark(QObject*)
{
    if (Component->KeyFields().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не указано ключевое поле. Действие остановлено."));
        return;
    }
    Component->RunIns(Component);
}

void TGridForm::MarkAll(QObject*)
{
    if (Component->KeyFields().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не указано ключевое поле. Действие остановлено."));
        return;
    }
    Component->RunMarkAll(Component);
}

void TGridForm::UnMarkAll(QObject*)
{
    if (Component->KeyFields().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не указано ключевое поле. Действие остановлено."));
        return;
    }
    Component->RunUnMarkAll(Component);
}

void TGridForm::SaveGrid(QObject*)
{
    const QString user = UserCopyFile();
    if (user.isEmpty())
        return;
    QDir().mkpath(QFileInfo(user).absolutePath());
    Component->SaveToFile(user, kComponent);
}

void TGridForm::LoadDefaultLocal(QObject*)
{
    const QString file = DefaultCopyFile();
    if (!file.isEmpty() && QFile::exists(file))
        Component->LoadFromFile(file, kComponent);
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
    QDir().mkpath(QFileInfo(file).absolutePath());
    Component->SaveToFile(file, kComponent);
}

void TGridForm::ReloadWindowSafe(QObject*)
{
    FDoReload = true;
    Component->RefreshFlag = true;
    Component->SaveColumnsToMemory();
    try {
        FormActivate();
    } catch (...) {
        Component->LoadColumnsFromMemory();
        FDoReload = false;
        Component->RefreshFlag = false;
        throw;
    }
    Component->LoadColumnsFromMemory();
    FDoReload = false;
    Component->RefreshFlag = false;
}

void TGridForm::ReloadWindow(QObject* Sender)
{
    // The questions of the link first; a button-driven link reloads without them.
    if (!KvExtraLink || KvExtraLink->TalkToUser() || KvExtraLink->CheckAnySwitch(QStringLiteral("CURRENT_BUTTON")))
        ReloadWindowSafe(Sender);
}

void TGridForm::ReturnModal(QObject*)
{
    SetModalResult(mrOk);
}

void TGridForm::FormActivate()
{
    TKvDataWindow::FormActivate();
    if (!DataSource)
        return;
    if (FDoReload || (FInitedWindow && !FDataParameters.isEmpty() && FDataParameters != FOldDataParameters)) {
        TKvMetaSource* meta = MetaSource();
        if (KvExtraLink) {
            if (!FDataParameters.trimmed().isEmpty())
                KvExtraLink->OutParameters().SetParametersText(FDataParameters);
            SetCaption(InitialCaption() + KvExtraLink->GetCaptionString());
        } else {
            SetCaption(InitialCaption());
        }
        const bool query = !meta || meta->DataType() == dtQuery || meta->DataType() == dtQueryTable;
        if (LaunchType() == ltCommon && query)
            DataSource->Prepare(SourceParametersText());
        if (KvExtraLink)
            KvExtraLink->ActivateParameters();
        FOldDataParameters = FDataParameters;
    }
}

void TGridForm::FormClose(TCloseAction& Action)
{
    TMainForm* main = MainForm();
    const bool fastWork = main && KvProfileFastWork(main);
    if (!fastWork || !IsMdiChild()) {
        Action = caFree;
    } else {
        Action = caHide;
        main->CashWindow(this);
    }
    TKvDataWindow::FormClose(Action);
}

// ---- user filter ----

namespace {

QStringList FilteredFields(TKvMetaFilter* AFilter, TDataSet* ADataSet)
{
    QStringList r;
    if (!AFilter || !ADataSet)
        return r;
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        const QString name = ADataSet->Fields(i)->FieldName();
        if (AFilter->ColumnTitleColor(name, clBlack, clRed) == clRed)
            r << name;
    }
    return r;
}

} // namespace

void TGridForm::RefreshAfterFilter()
{
    // A new query text leaves the data closed: they reopen with it, keeping the current record.
    TDataSet* ds = DataSet();
    if (ds && !ds->Active())
        DataSource->RefreshWithBookmark();
    else
        Component->Refresh();
}

void TGridForm::SetUserFilter(QObject*)
{
    if (!MetaFilter)
        return;
    Component->SaveColumnsToMemory();
    if (!MetaFilter->SetFilter())
        return;
    RefreshAfterFilter();
    Component->LoadColumnsFromMemory();
    Component->PaintColumns(FilteredFields(MetaFilter, DataSet()));
}

void TGridForm::SetUserFilterByField(QObject*)
{
    if (!MetaFilter || !DataSource)
        return;
    const QString key = DataSource->GetKeyValue();
    TField* field = Component->DBGrid->SelectedField();
    if (!field || field->AsString().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Нельзя фильтровать по пустому полю."));
        return;
    }
    Component->SaveColumnsToMemory();
    if (!MetaFilter->SetFilterByField(field)) {
        Dialogs().ShowMessage(QStringLiteral("Нельзя фильтровать по данному полю."));
        return;
    }
    const QString name = field->FieldName();
    RefreshAfterFilter();
    Component->LoadColumnsFromMemory();
    Component->PaintColumns(QStringList{name});
    DataSource->SetKeyValue(key);
}

void TGridForm::UnSetUserFilter(QObject*)
{
    if (!MetaFilter)
        return;
    Component->SaveColumnsToMemory();
    MetaFilter->UnsetFilter();
    RefreshAfterFilter();
    Component->LoadColumnsFromMemory();
    Component->PaintColumns(QStringList());
}

void TGridForm::RecordHistory(QObject*)
{
    if (AuditRecorder())
        AuditRecorder()->SaveEventList();
    if (TMainForm* main = MainForm())
        main->ShowRecordHistory(MetaSource(), WindowID());
}

void TGridForm::RecordDeleteHistory(QObject*)
{
    if (AuditRecorder())
        AuditRecorder()->SaveEventList();
    if (TMainForm* main = MainForm())
        main->ShowRecordDeleteHistory(WindowID());
}

// ---- stored procedure ----

QString TGridForm::ReplaceStringFromGrid(const QString& AString) const
{
    QString result = AString;
    TField* selected = Component->DBGrid->SelectedField();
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

void TGridForm::PrepareStoredProcedureLines(const QStringList& AConfigured)
{
    // An entry that is exactly one field macro stays: the procedure binds that field's typed
    // value itself. Any other entry gets the grid's macros and the environment's variables
    // written in and is bound as text.
    TStringList& lines = FStoredProc->Parameters();
    lines.Clear();
    TKvEnvironment* env = MainForm() ? MainForm()->Environment() : nullptr;
    TDataSet* ds = DataSet();
    for (const QString& line : AConfigured) {
        const QString t = line.trimmed();
        const bool fieldEntry = t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) &&
                                t.count(QLatin1Char('[')) == 1 && ds && ds->FindField(t.mid(1, t.size() - 2).trimmed());
        QString value = line;
        if (!fieldEntry) {
            if (value.contains(QLatin1Char('[')))
                value = ReplaceStringFromGrid(value);
            if (env)
                value = env->ReplaceVariables(value);
        }
        lines.Add(value);
    }
}

void TGridForm::RunStoredProc(const QString& AButtonID)
{
    if (!FStoredProc)
        return;
    try {
        FStoredProc->LoadFromFile(IniFilePath(), AButtonID);
        const QStringList configured = FStoredProc->Parameters().ToStringList();
        if (FStoredProc->ADO_BDE_Mode() == abIBX) {
            TIBDatabase* database = nullptr;
            if (TMainForm* main = MainForm())
                if (TKvConnectionList* list = main->Connector()) {
                    list->ConnectByAlias(FStoredProc->DataBaseName());
                    if (TKvConnectionDescriptor* d = list->GetDescriptorByAlias(FStoredProc->DataBaseName()))
                        database = d->GetIBConnection();
                }
            FStoredProc->SetIBDatabase(database);
        } else {
            FStoredProc->SetIBDatabase(nullptr);
        }
        TDataSet* ds = DataSet();
        const int marked = Component->Marks->Count();
        if (marked == 0 || !ds || !ds->Active()) {
            PrepareStoredProcedureLines(configured);
            FStoredProc->RunStoredProc();
        } else {
            // One call per marked record; the errors are shown together at the end.
            QStringList errors;
            const QString key = DataSource->GetKeyValue();
            ds->DisableControls();
            try {
                for (ds->First(); !ds->Eof(); ds->Next()) {
                    if (!Component->Marks->GetMarkRecord())
                        continue;
                    try {
                        PrepareStoredProcedureLines(configured);
                        FStoredProc->RunStoredProc();
                    } catch (const std::exception& e) {
                        errors << QString::fromUtf8(e.what());
                    }
                }
            } catch (...) {
                ds->EnableControls();
                throw;
            }
            ds->EnableControls();
            DataSource->SetKeyValue(key);
            if (!errors.isEmpty())
                throw EKvException(errors.join(QLatin1Char('\n')));
        }
        Component->RunRefresh(nullptr);
    } catch (EKvException& e) {
        e.AddContext(QStringLiteral("Окно: ") + Caption());
        e.AddContext(QStringLiteral("Кнопка: ") + FLastButtonCaption);
        e.AddContext(QStringLiteral("Файл настройки: ") + IniFilePath());
        e.AddContext(QStringLiteral("ButtonID: ") + AButtonID);
        ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка запуска хранимой процедуры."), e);
    }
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
        return grid && grid->DataSource ? grid->DataSource->AsDataSource() : nullptr;
    };
    return KvRegisterWindowKind(kind);
}

static const bool kvGridWindowRegistered [[maybe_unused]] = KvRegisterGridWindow();
