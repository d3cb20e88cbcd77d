#include "plugins/inserting/FormOptions.h"
#include "foundation/controls/KvCp1251Field.h"

#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSource.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/db/bde/Session.h"
#include "framework/ui/DBGridModel.h"
#include "plugins/contract/ValueListEditor.h"
#include "plugins/inserting/InsertingIniFile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace InsertingKeys;

namespace {

// A combo box that fills its list when it is opened.
class TDropDownCombo : public QComboBox {
public:
    std::function<void()> OnDropDown;
    using QComboBox::QComboBox;
    void showPopup() override
    {
        KvGuard([this] {
            if (OnDropDown)
                OnDropDown();
        });
        QComboBox::showPopup();
    }
};

TDropDownCombo* MakeCombo(QWidget* parent, const char* name)
{
    auto* c = new TDropDownCombo(parent);
    c->setEditable(true);
    c->setObjectName(QLatin1String(name));
    return c;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, bool password = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

TFormOptions::TFormOptions(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Опции"));
    resize(520, 440);
    Database1 = new TDatabase(this);
    Table1 = new TTable(this);
    Table1->SetDatabase(Database1);
    DataSource1 = new TDataSource(this);
    DataSource1->SetDataSet(Table1);

    auto* layout = new QVBoxLayout(this);
    FUi.PageControl1 = new QTabWidget(this);
    FUi.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(FUi.PageControl1);

    // Source.
    auto* source = new QWidget(FUi.PageControl1);
    auto* sourceForm = new QFormLayout(source);
    auto* combo1 = MakeCombo(source, "ComboBox1");
    FUi.ComboBox1 = combo1;
    FUi.LabeledEdit1 = MakeEdit(source, "LabeledEdit1");
    FUi.LabeledEdit2 = MakeEdit(source, "LabeledEdit2", true);
    sourceForm->addRow(QStringLiteral("Алиас"), FUi.ComboBox1);
    sourceForm->addRow(QStringLiteral("Логин"), FUi.LabeledEdit1);
    sourceForm->addRow(QStringLiteral("Пароль"), FUi.LabeledEdit2);
    auto* group = new QGroupBox(QStringLiteral("  Запрос  "), source);
    auto* groupLayout = new QVBoxLayout(group);
    FUi.Memo1 = new QPlainTextEdit(group);
    FUi.Memo1->setObjectName(QStringLiteral("Memo1"));
    groupLayout->addWidget(FUi.Memo1);
    sourceForm->addRow(group);
    FUi.PageControl1->addTab(source, QStringLiteral("Извлечение"));

    // Target.
    auto* target = new QWidget(FUi.PageControl1);
    auto* targetForm = new QFormLayout(target);
    auto* combo2 = MakeCombo(target, "ComboBox2");
    FUi.ComboBox2 = combo2;
    FUi.LabeledEdit3 = MakeEdit(target, "LabeledEdit3");
    FUi.LabeledEdit4 = MakeEdit(target, "LabeledEdit4", true);
    auto* combo3 = MakeCombo(target, "ComboBox3");
    FUi.ComboBox3 = combo3;
    targetForm->addRow(QStringLiteral("Алиас"), FUi.ComboBox2);
    targetForm->addRow(QStringLiteral("Логин"), FUi.LabeledEdit3);
    targetForm->addRow(QStringLiteral("Пароль"), FUi.LabeledEdit4);
    targetForm->addRow(QStringLiteral("Таблица"), FUi.ComboBox3);
    auto* pages = new QTabWidget(target);
    pages->setObjectName(QStringLiteral("PageControl2"));
    // The three page titles stand side by side, whole: the dialog is as wide as they need.
    pages->setUsesScrollButtons(false);
    pages->setElideMode(Qt::ElideNone);
    targetForm->addRow(pages);
    FUi.PageControl1->addTab(target, QStringLiteral("Вставка"));

    auto* dataPage = new QWidget(pages);
    auto* dataLayout = new QVBoxLayout(dataPage);
    auto* refresh = new QToolButton(dataPage);
    refresh->setObjectName(QStringLiteral("ToolButton1"));
    refresh->setText(QStringLiteral("Обновить"));
    FUi.DBGrid1 = new QTableView(dataPage);
    FUi.DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    GridModel = new TDBGridModel(this);
    GridModel->SetDataSource(DataSource1);
    GridModel->SetReadOnly(true);
    FUi.DBGrid1->setModel(GridModel);
    dataLayout->addWidget(refresh);
    dataLayout->addWidget(FUi.DBGrid1);
    pages->addTab(dataPage, QStringLiteral("Данные в таблице вставки"));

    FUi.Memo2 = new QPlainTextEdit(pages);
    FUi.Memo2->setObjectName(QStringLiteral("Memo2"));
    pages->addTab(FUi.Memo2, QStringLiteral("Запрос перед вставкой"));

    auto* relationPage = new QWidget(pages);
    auto* relationLayout = new QVBoxLayout(relationPage);
    auto* add = new QToolButton(relationPage);
    add->setObjectName(QStringLiteral("ToolButton2"));
    add->setText(QStringLiteral("Добавить"));
    auto* del = new QToolButton(relationPage);
    del->setObjectName(QStringLiteral("ToolButton3"));
    del->setText(QStringLiteral("Удалить"));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    FUi.ValueListEditor1 = new TValueListEditor(relationPage);
    FUi.ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    FUi.ValueListEditor1->SetTitleCaptions(QStringLiteral("Исходная таблица"), QStringLiteral("Таблица вставки"));
    FUi.ValueListEditor1->SetKeysEditable(true);
    FUi.ValueListEditor1->setColumnWidth(0, 150);
    FUi.ValueListEditor1->setColumnWidth(1, 160);
    auto* note = new QLabel(QStringLiteral("Примечание: если список соотношений пустой, перекидываются все поля, "
                                           "причем имена полей берутся из исходной таблице"),
                            relationPage);
    note->setWordWrap(true);
    relationLayout->addLayout(buttons);
    relationLayout->addWidget(FUi.ValueListEditor1);
    relationLayout->addWidget(note);
    pages->addTab(relationPage, QStringLiteral("Соотношение полей"));

    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    FUi.KvComPanel1->SetShowBtnAll(false);
    FUi.KvComPanel1->OnOkClick = [this](QObject*) { done(mrOk); };
    FUi.KvComPanel1->OnCancelClick = [this](QObject*) { done(mrCancel); };
    layout->addWidget(FUi.KvComPanel1);

    combo1->OnDropDown = [this] { ComboBox1DropDown(FUi.ComboBox1); };
    combo2->OnDropDown = [this] { ComboBox1DropDown(FUi.ComboBox2); };
    combo3->OnDropDown = [this] { ComboBox3DropDown(); };
    KvConnect(FUi.ComboBox3, &QComboBox::currentTextChanged, this, [this](auto&&...) { ShowTableData(); });
    KvConnect(refresh, &QToolButton::clicked, this, [this](auto&&...) { ShowTableData(); });
    KvConnect(add, &QToolButton::clicked, this, [this](auto&&...) { ToolButton2Click(); });
    KvConnect(del, &QToolButton::clicked, this, [this](auto&&...) { ToolButton3Click(); });
}

TFormOptions::~TFormOptions()
{
    GridModel->SetDataSource(nullptr);
}

void TFormOptions::FillAliases(QComboBox* ACombo)
{
    if (ACombo->count() > 0)
        return;
    const QString text = ACombo->currentText();
    ACombo->addItems(Session().GetAliasNames());
    ACombo->setEditText(text);
}

void TFormOptions::FillTables(const QString& AAlias, QComboBox* ACombo)
{
    if (ACombo->count() > 0)
        return;
    TDatabase db;
    db.SetAliasName(AAlias);
    db.Params().Add(QStringLiteral("USER NAME=") + FUi.LabeledEdit3->text());
    db.Params().Add(QStringLiteral("PASSWORD=") + FUi.LabeledEdit4->text());
    const QString text = ACombo->currentText();
    const QSignalBlocker block(ACombo);
    ACombo->addItems(db.GetTableNames(false));
    ACombo->setEditText(text);
}

void TFormOptions::ComboBox1DropDown(QComboBox* ASender)
{
    if (ASender == FUi.ComboBox2) {
        const QSignalBlocker block(FUi.ComboBox3);
        FUi.ComboBox3->clear();
        FUi.ComboBox3->setEditText(QString());
    }
    FillAliases(ASender);
}

void TFormOptions::ComboBox3DropDown()
{
    if (FUi.ComboBox2->currentText().trimmed().isEmpty())
        throw EKvException(QStringLiteral("Не задан алиас базы данных."));
    FillTables(FUi.ComboBox2->currentText().trimmed(), FUi.ComboBox3);
}

void TFormOptions::ConnectDatabase()
{
    Database1->Close();
    const QString alias = FUi.ComboBox2->currentText().trimmed();
    if (alias.isEmpty())
        throw EKvException(QStringLiteral("Не задан алиас базы данных."));
    Database1->SetAliasName(alias);
    Database1->Params().Clear();
    Database1->Params().Add(QStringLiteral("USER NAME=") + FUi.LabeledEdit3->text());
    Database1->Params().Add(QStringLiteral("PASSWORD=") + FUi.LabeledEdit4->text());
    Database1->Open();
}

void TFormOptions::ShowTableData()
{
    Table1->Close();
    const QString table = FUi.ComboBox3->currentText().trimmed();
    if (table.isEmpty())
        throw EKvException(QStringLiteral("Не определено имя таблицы."));
    ConnectDatabase();
    Table1->SetDatabase(Database1);
    Table1->SetTableName(table);
    Table1->Open();
}

void TFormOptions::ToolButton2Click()
{
    const int row = FUi.ValueListEditor1->InsertRow(QStringLiteral("Новое поле"), QStringLiteral("Новое поле"), false);
    FUi.ValueListEditor1->setCurrentCell(row, 0);
}

void TFormOptions::ToolButton3Click()
{
    const int row = FUi.ValueListEditor1->currentRow();
    if (row >= 0)
        FUi.ValueListEditor1->DeleteRow(row);
}

void TFormOptions::LoadOptions(const TKvIniFile& AIni, const QString& ASection)
{
    const QSignalBlocker block(FUi.ComboBox3);
    try {
        FillAliases(FUi.ComboBox1);
    } catch (...) {
        qCWarning(lcKvPlugins).noquote() << "Aliases for the import not listed:" << CurrentExceptionMessage();
    }
    FUi.ComboBox1->setEditText(AIni.ReadString(ASection, ImpAlias, QString()));
    FUi.LabeledEdit1->setText(AIni.ReadString(ASection, ImpUserName, QString()));
    FUi.LabeledEdit2->setText(InsertingReadPassword(AIni, ASection, ImpPassword));
    FUi.Memo1->setPlainText(AIni.ReadStrings(ASection, ImpQuery).join(QLatin1Char('\n')));
    try {
        FillAliases(FUi.ComboBox2);
    } catch (...) {
        qCWarning(lcKvPlugins).noquote() << "Aliases for the export not listed:" << CurrentExceptionMessage();
    }
    FUi.ComboBox2->setEditText(AIni.ReadString(ASection, ExpAlias, QString()));
    FUi.LabeledEdit3->setText(AIni.ReadString(ASection, ExpUserName, QString()));
    FUi.LabeledEdit4->setText(InsertingReadPassword(AIni, ASection, ExpPassword));
    FUi.ComboBox3->setEditText(AIni.ReadString(ASection, ExpTableName, QString()));
    FUi.Memo2->setPlainText(AIni.ReadStrings(ASection, ExpQueryBeforeInsert).join(QLatin1Char('\n')));
    FUi.ValueListEditor1->SetStrings(AIni.ReadStrings(ASection, ExpFieldsRelation));
}

void TFormOptions::SaveOptions(const QString& AFileName, const QString& ASection)
{
    TInsertingIniFile ini(AFileName);
    auto lines = [](const QPlainTextEdit* memo) {
        QStringList l = memo->toPlainText().split(QLatin1Char('\n'));
        if (memo->toPlainText().isEmpty())
            l.clear();
        return l;
    };
    ini.WriteString(ASection, ImpUserName, FUi.LabeledEdit1->text());
    InsertingWritePassword(ini, ASection, ImpPassword, FUi.LabeledEdit2->text());
    ini.WriteString(ASection, ImpAlias, FUi.ComboBox1->currentText().trimmed());
    ini.WriteStrings(ASection, ImpQuery, lines(FUi.Memo1), QString());
    ini.WriteString(ASection, ExpUserName, FUi.LabeledEdit3->text());
    InsertingWritePassword(ini, ASection, ExpPassword, FUi.LabeledEdit4->text());
    ini.WriteString(ASection, ExpAlias, FUi.ComboBox2->currentText().trimmed());
    ini.WriteString(ASection, ExpTableName, FUi.ComboBox3->currentText().trimmed());
    ini.WriteStrings(ASection, ExpQueryBeforeInsert, lines(FUi.Memo2), QString());
    ini.WriteStrings(ASection, ExpFieldsRelation, FUi.ValueListEditor1->Strings(), QString());
    ini.UpdateFile();
}

bool TFormOptions::CheckTexts()
{
    struct TField {
        QString Name;
        QStringList Lines;
        QWidget* Widget;
    };
    const QList<TField> fields = {
        {QStringLiteral("Алиас"), {FUi.ComboBox1->currentText()}, FUi.ComboBox1},
        {QStringLiteral("Логин"), {FUi.LabeledEdit1->text()}, FUi.LabeledEdit1},
        {QStringLiteral("Пароль"), {FUi.LabeledEdit2->text()}, FUi.LabeledEdit2},
        {QStringLiteral("Запрос"), FUi.Memo1->toPlainText().split(QLatin1Char('\n')), FUi.Memo1},
        {QStringLiteral("Алиас"), {FUi.ComboBox2->currentText()}, FUi.ComboBox2},
        {QStringLiteral("Логин"), {FUi.LabeledEdit3->text()}, FUi.LabeledEdit3},
        {QStringLiteral("Пароль"), {FUi.LabeledEdit4->text()}, FUi.LabeledEdit4},
        {QStringLiteral("Таблица"), {FUi.ComboBox3->currentText()}, FUi.ComboBox3},
        {QStringLiteral("Запрос перед вставкой"), FUi.Memo2->toPlainText().split(QLatin1Char('\n')), FUi.Memo2},
        {QStringLiteral("Соотношение полей"), FUi.ValueListEditor1->Strings(), FUi.ValueListEditor1},
    };
    for (const TField& f : fields)
        if (!KvAcceptCp1251Field(f.Name, f.Lines, f.Widget))
            return false;
    return true;
}

void TFormOptions::done(int AResult)
{
    if (AResult == mrOk && !FFileName.isEmpty()) {
        if (!CheckTexts())
            return;
        try {
            SaveOptions(FFileName, FSection);
        } catch (const std::exception& e) {
            Application()->HandleException(e, this);
            return;
        }
        FSaved = true;
    }
    QDialog::done(AResult);
}

bool InsertingConfig(const QString& AFileName, const QString& ASection)
{
    if (AFileName.trimmed().isEmpty())
        throw EKvException(QStringLiteral("Не определен путь к файлу с параметрами."));
    TFormOptions form;
    std::exception_ptr failure;
    {
        TInsertingIniFile ini(AFileName);
        if (QFileInfo::exists(AFileName)) {
            try {
                form.LoadOptions(ini, ASection);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    // OK saves while the dialog is open.
    form.SetTarget(AFileName, ASection);
    if (Dialogs().ExecModal(&form) == mrOk && !form.Saved())
        form.SaveOptions(AFileName, ASection); // a dialog service that answered for the dialog
    if (failure)
        std::rethrow_exception(failure);
    return true;
}
