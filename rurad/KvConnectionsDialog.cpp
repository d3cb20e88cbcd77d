#include "rurad/KvConnectionsDialog.h"

#include "Common/KvEnvironment.h"
#include "data/KvConnectionList.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvControlTypes.h"
#include "foundation/search/KvTextEditor.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "framework/db/bde/Session.h"
#include "framework/platform/Shell.h"
#include "framework/text/StringList.h"
#include "framework/ui/Pictures.h"
#include "rurad/KvCommandGrid.h"
#include "rurad/KvConnectionEditor.h"
#include "rurad/KvConnectionListWriter.h"
#include "rurad/KvConnectionTest.h"
#include "rurad/KvSQLDictionaryEdit.h"

#include <QAction>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

// ---- List operations ------------------------------------------------------------------------

TKvConnectionListEditor::TKvConnectionListEditor(TKvConnectionList* AList, QWidget* AParent)
    : FList(AList), FParent(AParent)
{
}

TfrmConnectionEditor* TKvConnectionListEditor::CreateEditor()
{
    auto* editor = new TfrmConnectionEditor(FList->BDEExists(), FList, FParent);
    editor->SetSQLDialects(FList->SQLDialects());
    editor->SetOnCheckConnection([this](TfrmConnectionEditor* Sender) { CheckConnection(Sender); });
    editor->SetLogin(FList->Login());
    editor->SetPassword(FList->Password());
    TKvConnectionDescriptor* d = editor->Descriptor();
    d->SetEnvironment(FList->Environment());
    d->SetReadyDictFileName(FList->ReadyDictFileName());
    return editor;
}

TKvConnectionDescriptor* TKvConnectionListEditor::AddFromEditor(TfrmConnectionEditor* AEditor)
{
    if (Dialogs().ExecModal(AEditor) != mrOk)
        return nullptr;
    auto* d = new TKvConnectionDescriptor();
    KvCopyConnectionDescriptor(AEditor->Descriptor(), d);
    FList->AddConnection(d); // frees d and raises on a duplicate
    return d;
}

TKvConnectionDescriptor* TKvConnectionListEditor::AddConnection()
{
    if (!FList)
        return nullptr;
    std::unique_ptr<TfrmConnectionEditor> editor(CreateEditor());
    editor->InitNew();
    return AddFromEditor(editor.get());
}

TKvConnectionDescriptor* TKvConnectionListEditor::AddMaketConnection()
{
    if (!FList || !FList->CurrentConnection())
        return nullptr;
    try {
        std::unique_ptr<TfrmConnectionEditor> editor(CreateEditor());
        KvCopyConnectionDescriptor(FList->CurrentConnection(), editor->Descriptor());
        editor->InitNew();
        return AddFromEditor(editor.get());
    } catch (const std::exception& e) {
        Application()->HandleException(e);
        return nullptr;
    }
}

bool TKvConnectionListEditor::EditConnection()
{
    TKvConnectionDescriptor* current = FList ? FList->CurrentConnection() : nullptr;
    if (!current)
        return false;
    std::unique_ptr<TfrmConnectionEditor> editor(CreateEditor());
    editor->Init(current);
    if (Dialogs().ExecModal(editor.get()) != mrOk)
        return false;
    KvCopyConnectionDescriptor(editor->Descriptor(), current);
    return true;
}

bool TKvConnectionListEditor::DeleteConnection()
{
    TKvConnectionDescriptor* current = FList ? FList->CurrentConnection() : nullptr;
    if (!current)
        return false;
    if (Dialogs().MessageBox(Application()->Title(), KvConnectionsMsg::DeleteQuestion + current->Alias(),
                             mbYes | mbNo, mtConfirmation)
        != mrYes)
        return false;
    // The list has no removal of one entry: it is rebuilt from copies of the others.
    QList<TKvConnectionDescriptor*> keep;
    for (int i = 0; i < FList->Count(); ++i)
        if (FList->Descriptors(i) != current) {
            auto* copy = new TKvConnectionDescriptor();
            KvCopyConnectionDescriptor(FList->Descriptors(i), copy);
            keep << copy;
        }
    FList->Clear();
    for (TKvConnectionDescriptor* d : keep)
        FList->AddConnection(d);
    return true;
}

void TKvConnectionListEditor::CheckConnection(TfrmConnectionEditor* Sender)
{
    if (FList && Sender && FList->AliasExists(Sender->Descriptor()->Alias()))
        throw EKvException(KvConnectionMsg::AliasExists.arg(Sender->Descriptor()->Alias()));
}

bool TKvConnectionListEditor::EditText(QString& AText, bool AListVariables)
{
    TfrmTextEditor editor(FParent);
    if (TKvEnvironment* env = FList->Environment())
        for (int i = 0; i < env->Variables().Count(); ++i) {
            const TKvEnvVariable* v = env->Variables().Items(i);
            editor.AddVariable(QLatin1Char('[') + v->VarName + QLatin1Char(']'), v->VarActionName);
        }
    if (AListVariables)
        for (int i = 0; i < FList->VarValues().size(); ++i)
            editor.AddVariable(FList->VarValues().at(i), FList->VarCaptions().value(i));
    return editor.InputText(AText);
}

void TKvConnectionListEditor::EditScript(const QString& (TKvConnectionDescriptor::*AGet)() const,
                                         void (TKvConnectionDescriptor::*ASet)(const QString&))
{
    TKvConnectionDescriptor* current = FList ? FList->CurrentConnection() : nullptr;
    if (!current)
        return;
    QString text = (current->*AGet)();
    if (EditText(text, true))
        (current->*ASet)(text);
}

void TKvConnectionListEditor::EditScriptAfterConnect()
{
    EditScript(&TKvConnectionDescriptor::ScriptBegin, &TKvConnectionDescriptor::SetScriptBegin);
}

void TKvConnectionListEditor::EditScriptBeforeDisconnect()
{
    EditScript(&TKvConnectionDescriptor::ScriptEnd, &TKvConnectionDescriptor::SetScriptEnd);
}

void TKvConnectionListEditor::EditScriptStartApp()
{
    EditScript(&TKvConnectionDescriptor::StartAppScript, &TKvConnectionDescriptor::SetStartAppScript);
}

void TKvConnectionListEditor::EditScriptFinishApp()
{
    EditScript(&TKvConnectionDescriptor::FinishAppScript, &TKvConnectionDescriptor::SetFinishAppScript);
}

void TKvConnectionListEditor::EditParameters()
{
    TKvConnectionDescriptor* current = FList ? FList->CurrentConnection() : nullptr;
    if (!current)
        return;
    if (current->ConnectionType() == KvConnectionType::BDE) {
        TSession& session = Session();
        QString text = session.GetAliasParams(current->Alias()).join(QStringLiteral("\r\n"));
        if (!EditText(text, false))
            return;
        if (!YesNo(KvConnectionsMsg::SaveBDEQuestion))
            return;
        session.ModifyAlias(current->Alias(), SplitLines(text));
        session.SaveConfigFile();
    } else if (current->ConnectionType() == KvConnectionType::ADO) {
        QString text = current->Param();
        if (KvPromptAdoConnectionString(text, FParent))
            current->SetParam(text);
    }
}

bool TKvConnectionListEditor::EditDictionary()
{
    TKvConnectionDescriptor* current = FList ? FList->CurrentConnection() : nullptr;
    return current && KvEditDictionary(current->Dictionary(), FParent);
}

void TKvConnectionListEditor::TryConnect()
{
    KvTryConnectCurrent(FList);
}

namespace {
// The icon theme's picture of a command whose picture name has no built-in picture.
QString ThemePicture(const QString& AName)
{
    static const QHash<QString, QString> theme = {
        {QStringLiteral("YES_NO"), QStringLiteral("checkbox")},
        {QStringLiteral("GRID_ADD"), QStringLiteral("list-add")},
        {QStringLiteral("GRID_ADDMAKET"), QStringLiteral("edit-copy")},
        {QStringLiteral("GRID_EDIT"), QStringLiteral("document-edit")},
        {QStringLiteral("GRID_DELETE"), QStringLiteral("edit-delete")},
        {QStringLiteral("SCRIPT_START"), QStringLiteral("media-playback-start")},
        {QStringLiteral("SCRIPT_FINISH"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("SCRIPT_AFTER"), QStringLiteral("network-connect")},
        {QStringLiteral("SCRIPT_BEFORE"), QStringLiteral("network-disconnect")},
        {QStringLiteral("SQL_DICT"), QStringLiteral("database-index")},
        {QStringLiteral("OK"), QStringLiteral("configure")},
        {QStringLiteral("BDEADMIN"), QStringLiteral("server-database")},
        {QStringLiteral("DBEXPLORER"), QStringLiteral("network-server-database")},
        {QStringLiteral("ODBCADMIN"), QStringLiteral("preferences-system-network")},
        {QStringLiteral("TRY_CONNECT"), QStringLiteral("network-wired")},
    };
    return theme.value(AName.trimmed().toUpper());
}
} // namespace

// ---- The dialog -----------------------------------------------------------------------------

TfrmConnections::TfrmConnections(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmConnections"));
    setWindowTitle(QStringLiteral("Подключения"));
    resize(640, 400);
    FConnections = new TClientDataSet(this);
    FConnections->FieldDefs().Add(QStringLiteral("ACTIVE"), ftBoolean);
    FConnections->FieldDefs().Add(QStringLiteral("ALIAS"), ftString, 50, true);
    FConnections->FieldDefs().Add(QStringLiteral("TYPE"), ftString, 50);
    FConnections->FieldDefs().Add(QStringLiteral("LOGIN"), ftString, 50);
    FConnections->FieldDefs().Add(QStringLiteral("AUTH_TYPE"), ftString, 50);
    FConnections->CreateDataSet();
    FActiveField = FConnections->FieldByName(QStringLiteral("ACTIVE"));
    FActiveField->SetDisplayLabel(QStringLiteral("Подключать"));
    FActiveField->SetDisplayValues(QStringLiteral("Да;Нет"));
    // As wide as its title: the data grid gives a column the characters of its field.
    FActiveField->SetDisplayWidth(int(FActiveField->DisplayLabel().size()));
    // The text columns get the characters their values take, not their fields' 50, so that every
    // column shows in the dialog's width without scrolling.
    FAliasField = FConnections->FieldByName(QStringLiteral("ALIAS"));
    FAliasField->SetDisplayLabel(QStringLiteral("Алиас"));
    FAliasField->SetDisplayWidth(20);
    FTypeField = FConnections->FieldByName(QStringLiteral("TYPE"));
    FTypeField->SetDisplayLabel(QStringLiteral("Тип"));
    FTypeField->SetDisplayWidth(10);
    FLoginField = FConnections->FieldByName(QStringLiteral("LOGIN"));
    FLoginField->SetDisplayLabel(QStringLiteral("Логин"));
    FLoginField->SetDisplayWidth(12);
    FAuthField = FConnections->FieldByName(QStringLiteral("AUTH_TYPE"));
    FAuthField->SetDisplayLabel(QStringLiteral("Авторизация"));
    FAuthField->SetDisplayWidth(12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FUi.dsConnections = new TDataSource(this);
    FUi.dsConnections->SetDataSet(FConnections);
    FUi.grdConnections = KvMakeCommandGrid(this, FUi.dsConnections);
    FUi.grdConnections->setObjectName(QStringLiteral("grdConnections"));
    FUi.grdConnections->SetShowCaptions(false);
    if (QTableView* view = KvCommandGridView(FUi.grdConnections)) {
        // The last column (the authorisation) takes the rest of the width, its text on one line.
        view->horizontalHeader()->setStretchLastSection(true);
        view->setWordWrap(false);
        view->setFocus();
    }
    layout->addWidget(FUi.grdConnections, 1);
    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    layout->addWidget(FUi.KvComPanel1);
}

TfrmConnections::~TfrmConnections() = default;

void TfrmConnections::done(int AResult)
{
    // What the connection files cannot hold (a password with a character the settings have no
    // code for) is refused here, with the dialog and every edit made in it still open, rather
    // than after it closed, when the files are written.
    if (AResult == mrOk && FConnectionList && !KvGuard([this] { FConnectionList->CheckCanSave(); }, this))
        return;
    // The files are written before the dialog closes: a file that cannot be written keeps it open.
    if (AResult == mrOk && FConnectionList && Save) {
        if (!KvGuard([this] { Save(FConnectionList); }, this))
            return;
        FSaved = true;
    }
    QDialog::done(AResult);
}

QAction* TfrmConnections::Command(const QString& ACaption) const
{
    const TKvBill& bill = FUi.grdConnections->Bill;
    for (int i = 0; i < bill.Count(); ++i)
        if (bill.Items(i)->Caption == ACaption)
            return bill.Items(i)->Action;
    return nullptr;
}

void TfrmConnections::AddCommand(const QString& AButton, std::function<void()> ARun)
{
    QPointer<TfrmConnections> self(this);
    FUi.grdConnections->AddButton(AButton, [self, ARun](QObject*) {
        if (self)
            KvGuard(ARun, self);
    });
    TKvBill& bill = FUi.grdConnections->Bill;
    TKvBillItem* item = bill.Items(bill.Count() - 1);
    if (!HasPicture(item->BitmapName))
        item->ThemePicture = ThemePicture(item->BitmapName);
}

void TfrmConnections::AddCommandLine()
{
    FUi.grdConnections->AddButtonLine();
}

bool TfrmConnections::FindRow()
{
    if (!FConnections->Active() || FConnections->RecordCount() == 0 || FAliasField->IsNull())
        return false;
    FConnectionList->FindByAlias(FAliasField->AsString());
    return FConnectionList->CurrentConnection() != nullptr;
}

void TfrmConnections::WriteRow(const TKvConnectionDescriptor* d, bool AListLogin)
{
    FActiveField->SetAsBoolean(d->Active());
    FAliasField->SetAsString(d->Alias());
    FTypeField->SetAsString(d->ConnectionType());
    // The login the connection logs on with (a tunnel's own whatever the kind), as the editor shows it.
    FLoginField->SetAsString(AListLogin && !KvLogsOnWithOwnPair(d) ? FConnectionList->Login() : d->Login());
    FAuthField->SetAsString(KvGetAuthTypeStr(d->AuthType()));
}

void TfrmConnections::AppendRow(const TKvConnectionDescriptor* d, bool AListLogin)
{
    FConnections->Append();
    WriteRow(d, AListLogin);
    FConnections->Post();
}

void TfrmConnections::StartProgram(const QString& AProgram, const QString& AMissing)
{
    try {
        Shell().StartProcess(AProgram);
    } catch (const std::exception&) {
        Dialogs().ShowMessage(AMissing);
    }
}

void TfrmConnections::Prepare()
{
    if (!FConnectionList)
        throw EConnectionListNotAssigned(KvConnectionsMsg::NotAssigned);
    FUi.dsConnections->SetDataSet(FConnections);
    FConnections->EmptyDataSet();
    FConnections->DisableControls();
    for (int i = 0; i < FConnectionList->Count(); ++i)
        AppendRow(FConnectionList->Descriptors(i), true);
    FConnections->First();
    FConnections->EnableControls();

    FUi.grdConnections->ClearButtons();
    auto* self = this;
    auto editor = [self] { return TKvConnectionListEditor(self->FConnectionList, self); };
    AddCommand(QStringLiteral("              | Подключать | YES_NO | |"), [self] {
        if (!self->FindRow())
            return;
        TKvConnectionDescriptor* d = self->FConnectionList->CurrentConnection();
        d->SetActive(!d->Active());
        self->FConnections->Edit();
        self->FActiveField->SetAsBoolean(d->Active());
        self->FConnections->Post();
    });
    AddCommandLine();
    AddCommand(QStringLiteral(" Ctrl+F2      | Добавить                 | GRID_ADD        |            |"), [self, editor] {
        if (TKvConnectionDescriptor* d = editor().AddConnection())
            self->AppendRow(d, false);
    });
    AddCommand(QStringLiteral("Ctrl+F5       | Добавить по образцу   | GRID_ADDMAKET  |      |"), [self, editor] {
        if (!self->FindRow())
            return;
        if (TKvConnectionDescriptor* d = editor().AddMaketConnection())
            self->AppendRow(d, false);
    });
    AddCommand(QStringLiteral(" F2           | Редактировать            | GRID_EDIT       | DEFAULT    |"), [self, editor] {
        if (!self->FindRow())
            return;
        if (editor().EditConnection()) {
            self->FConnections->Edit();
            self->WriteRow(self->FConnectionList->CurrentConnection(), false);
            self->FConnections->Post();
        }
    });
    AddCommand(QStringLiteral(" Del          | Удалить                  | GRID_DELETE     |            |"), [self, editor] {
        if (self->FindRow() && editor().DeleteConnection())
            self->FConnections->Delete();
    });
    AddCommandLine();
    AddCommand(QStringLiteral("          | Скрипт на старт приложения | SCRIPT_START | |"), [self, editor] {
        if (self->FindRow())
            editor().EditScriptStartApp();
    });
    AddCommand(QStringLiteral("          | Скрипт на завершение приложения | SCRIPT_FINISH | |"), [self, editor] {
        if (self->FindRow())
            editor().EditScriptFinishApp();
    });
    AddCommandLine();
    AddCommand(QStringLiteral("              | Скрипт на подключение | SCRIPT_AFTER | |"), [self, editor] {
        if (self->FindRow())
            editor().EditScriptAfterConnect();
    });
    AddCommand(QStringLiteral("              | Скрипт на отключение  | SCRIPT_BEFORE | |"), [self, editor] {
        if (self->FindRow())
            editor().EditScriptBeforeDisconnect();
    });
    AddCommand(QStringLiteral("              | Словарь | SQL_DICT | |"), [self, editor] {
        if (self->FindRow())
            editor().EditDictionary();
    });
    AddCommand(QStringLiteral("              | Параметры подключения | OK | |"), [self, editor] {
        if (self->FindRow())
            editor().EditParameters();
    });
    AddCommandLine();
    AddCommand(QStringLiteral("              | BDE Admin | BDEADMIN | |"),
               [self] { self->StartProgram(QStringLiteral("bdeadmin.cpl"), QStringLiteral("BDE не установлен")); });
    AddCommand(QStringLiteral("              | Database Explorer | DBEXPLORER | |"), [self] {
        self->StartProgram(QStringLiteral("dbexplor.exe"), QStringLiteral("DB Explorer не установлен"));
    });
    AddCommand(QStringLiteral("              | ODBC Администратор | ODBCADMIN | |"), [self] {
        self->StartProgram(QStringLiteral("Odbccp32.cpl"), QStringLiteral("ODBC администратор не установлен"));
    });
    AddCommandLine();
    AddCommand(QStringLiteral("Ctrl+B        | Проверить подключение | TRY_CONNECT    |      |"), [self, editor] {
        if (self->FindRow())
            editor().TryConnect();
    });
    // The grid's own standard commands follow the dialog's (the plain grid has none).
    if (!qobject_cast<TKvPlainCommandGrid*>(FUi.grdConnections)) {
        AddCommandLine();
        FUi.grdConnections->FormButtons();
    }
    FUi.grdConnections->Prepare();
}

bool KvEditConnectionList(TKvConnectionList* AList, QWidget* AParent,
                          const std::function<void(const TKvConnectionList* AEdited)>& ASave)
{
    if (!AList)
        return false;
    TfrmConnections form(AParent);
    TKvConnectionList working;
    KvCopyConnectionList(AList, &working);
    form.SetConnectionList(&working);
    form.Save = ASave;
    form.Prepare();
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    if (ASave && !form.Saved())
        ASave(&working); // a dialog service that answered for the dialog
    KvCopyConnectionList(&working, AList);
    return true;
}
