#include "plugins/Vantrel/LinkedOptions.h"

#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/platform/SystemInfo.h"
#include "plugins/Vantrel/KvPHPMove.h"
#include "plugins/Vantrel/KvVantrelIniFile.h"
#include "plugins/contract/ValueListEditor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QRegularExpressionValidator>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kScratchSection = QStringLiteral("SECSION_STEPS");
const QString kDefaultAddress = QStringLiteral("http://_address_/kv_move.php");
const QStringList kListKeys{QStringLiteral("EXCHANGE_FIELDS"), QStringLiteral("QUERY"), QStringLiteral("REPLACED_SYMBOLS"),
                            QStringLiteral("ADAPTER_PARAMETERS")};

// SQL keywords of the query in bold navy.
class TKeywordHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& AText) override
    {
        // Whole words only: "select1" or "T_FROM" hold no keyword.
        static const QRegularExpression word(QStringLiteral("\\w+"));
        QTextCharFormat f;
        f.setFontWeight(QFont::Bold);
        f.setForeground(QColor(0, 0, 128));
        auto it = word.globalMatch(AText);
        while (it.hasNext()) {
            const auto m = it.next();
            if (TOptionsForm::IsSQLKeyword(m.captured()))
                setFormat(int(m.capturedStart()), int(m.capturedLength()), f);
        }
    }
};

QStringList TextLines(const QTextEdit* AEdit)
{
    const QString text = AEdit->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Copies every key and list of a section from one file into another.
void CopySection(const TKvIniFile& AFrom, TKvIniFile& ATo, const QString& ASection)
{
    for (const QString& key : AFrom.ReadSection(ASection))
        ATo.WriteString(ASection, key, AFrom.ReadString(ASection, key, QString()));
}

} // namespace

TOptionsForm::TOptionsForm(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("OptionsForm"));
    setFixedSize(800, 365);
    FScratch = TKvPHPMove::WorkFolder() + QStringLiteral("temp_phpmove_export_list.tmp");
    QFile::remove(FScratch);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout();
    layout->addLayout(body);
    FUi.LeftSide = new QWidget(this);
    FUi.LeftSide->setObjectName(QStringLiteral("LeftSide"));
    auto* left = new QVBoxLayout(FUi.LeftSide);
    left->setContentsMargins(0, 0, 0, 0);
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("AddStep"));
    add->setText(QStringLiteral("Добавить"));
    auto* del = new QToolButton(this);
    del->setObjectName(QStringLiteral("DeleteStep"));
    del->setText(QStringLiteral("Удалить "));
    auto* tools = new QHBoxLayout();
    tools->addWidget(add);
    tools->addWidget(del);
    left->addLayout(tools);
    FUi.Steps = new QTreeWidget(this);
    FUi.Steps->setObjectName(QStringLiteral("Steps"));
    FUi.Steps->setHeaderHidden(true);
    FUi.Steps->setRootIsDecorated(false);
    left->addWidget(FUi.Steps);
    // The step list keeps a narrow column: the pages need the dialog's width.
    FUi.LeftSide->setFixedWidth(130);
    body->addWidget(FUi.LeftSide);
    // Shown in the emptied dialog while the steps load and save.
    FUi.StatusText = new QLabel(this);
    FUi.StatusText->setObjectName(QStringLiteral("StatusText"));
    FUi.StatusText->setAlignment(Qt::AlignCenter);
    FUi.StatusText->hide();
    body->addWidget(FUi.StatusText, 1);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("Pages"));
    FUi.Pages = tabs;
    body->addWidget(tabs, 1);
    auto line = [this](QWidget* parent, const QString& key, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        FUi.Fields.insert(key, e);
        return e;
    };
    // Tables.
    auto* tables = new QWidget(tabs);
    auto* tablesForm = new QFormLayout(tables);
    tablesForm->addRow(QStringLiteral("Ключевое поле"), line(tables, "MASTER_KEY_FIELD", "MasterKeyField"));
    tablesForm->addRow(QStringLiteral("Импортируемая таблица"), line(tables, "IMPORT_TABLE", "ImportTable"));
    tablesForm->addRow(QStringLiteral("Ключевое поле в импорт. таблице"), line(tables, "IMPORT_KEY_FIELD", "ImportKeyField"));
    tablesForm->addRow(QStringLiteral("Экспортируемая таблица"), line(tables, "EXPORT_TABLE", "ExportTable"));
    FUi.ExchangeFields = new TValueListEditor(tables);
    FUi.ExchangeFields->setObjectName(QStringLiteral("ExchangeFields"));
    FUi.ExchangeFields->SetTitleCaptions(QStringLiteral("Импорт->поле"), QStringLiteral("Экспорт->поле"));
    FUi.ExchangeFields->SetKeysEditable(true);
    FUi.ExchangeFields->SetRowsEditable(true);
    tablesForm->addRow(FUi.ExchangeFields);
    auto* build = new QPushButton(QStringLiteral("Построить запрос"), tables);
    build->setObjectName(QStringLiteral("Button1"));
    tablesForm->addRow(build);
    tabs->addTab(tables, QStringLiteral("Параметры таблиц"));
    // Query.
    FUi.Query = new QTextEdit(tabs);
    FUi.Query->setObjectName(QStringLiteral("Query"));
    FUi.Query->setAcceptRichText(false);
    FUi.Query->setFont(QFont(QStringLiteral("Courier New"), 10));
    new TKeywordHighlighter(FUi.Query->document());
    tabs->addTab(FUi.Query, QStringLiteral("Запрос"));
    // Settings: the import and export groups side by side, each a column of captions and fields
    // (the captions whole, the fields taking the rest), the connection test below them.
    auto* settings = new QWidget(tabs);
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(4, 4, 4, 4);
    settingsLayout->setSpacing(4);
    auto* groups = new QHBoxLayout();
    groups->setSpacing(4);
    settingsLayout->addLayout(groups);
    const QRegularExpression digits(QStringLiteral("\\d*"));
    for (const QString& suffix : {QString(), QStringLiteral("_EXP")}) {
        const bool exp = !suffix.isEmpty();
        auto* group = new QGroupBox(exp ? QStringLiteral(" Экспорт ") : QStringLiteral(" Импорт "), settings);
        auto* form = new QFormLayout(group);
        form->setContentsMargins(4, 2, 4, 2);
        form->setVerticalSpacing(1);
        form->setHorizontalSpacing(4);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const QString objSuffix = exp ? QStringLiteral("_exp") : QString();
        auto add = [&](const QString& key, const QString& obj, const QString& caption) {
            QLineEdit* e = line(group, key + suffix, (obj + objSuffix).toLatin1().constData());
            form->addRow(caption, e);
            return e;
        };
        QLineEdit* address = line(group, exp ? QStringLiteral("EXPORT_ADRRESS") : QStringLiteral("IMPORT_ADRRESS"),
                                  exp ? "ExportAddress" : "ImportAddress");
        form->addRow(exp ? QStringLiteral("Адрес экспорта") : QStringLiteral("Адрес импорта"), address);
        QLineEdit* count =
            add(QStringLiteral("RECORDS_COUNT"), QStringLiteral("RecordsCount"), QStringLiteral("Количество записей в пакете"));
        count->setValidator(new QRegularExpressionValidator(digits, this));
        // Only the digits: Backspace is refused too (Delete still erases).
        count->installEventFilter(this);
        add(QStringLiteral("SERVER_DATABASE"), QStringLiteral("ServerDatabase"), QStringLiteral("База данных на сервере"));
        add(QStringLiteral("DATE_FORMAT"), QStringLiteral("DateFormat"), QStringLiteral("Формат даты"));
        // A separator is one character: a field that holds one takes no more typing but Backspace.
        auto separator = [this](QLineEdit* AEdit) {
            AEdit->setMaxLength(1);
            AEdit->setProperty("kvSeparator", true);
            AEdit->installEventFilter(this);
        };
        separator(add(QStringLiteral("DATE_SEPARATOR"), QStringLiteral("DateSeparator"), QStringLiteral("Разделитель даты")));
        add(QStringLiteral("TIME_FORMAT"), QStringLiteral("TimeFormat"), QStringLiteral("Формат времени"));
        separator(
            add(QStringLiteral("TIME_SEPARATOR"), QStringLiteral("TimeSeparator"), QStringLiteral("Разделитель времени")));
        separator(add(QStringLiteral("NUMBER_SEPARATOR"), QStringLiteral("NumberSeparator"),
                      QStringLiteral("Десятичный разделитель")));
        groups->addWidget(group, 1);
    }
    auto* checks = new QGridLayout();
    checks->setContentsMargins(0, 0, 0, 0);
    checks->setVerticalSpacing(0);
    auto* test = new QPushButton(QStringLiteral("Тест соединения"), settings);
    test->setObjectName(QStringLiteral("Button2"));
    auto status = [settings](const char* AName) {
        // Bold olive until a test says otherwise.
        auto* label = new QLabel(QStringLiteral("Неизвестно"), settings);
        label->setObjectName(QLatin1String(AName));
        label->setStyleSheet(QStringLiteral("color: rgb(128, 128, 0); font-weight: bold"));
        return label;
    };
    FUi.ImportStatus = status("ImportStatus");
    FUi.ExportStatus = status("ExportStatus");
    checks->addWidget(test, 0, 0, 2, 1, Qt::AlignVCenter);
    checks->addWidget(new QLabel(QStringLiteral("Соединение со скриптом импорта:"), settings), 0, 1);
    checks->addWidget(FUi.ImportStatus, 0, 2);
    checks->addWidget(new QLabel(QStringLiteral("Соединение со скриптом экспорта:"), settings), 1, 1);
    checks->addWidget(FUi.ExportStatus, 1, 2);
    checks->setColumnStretch(3, 1);
    checks->setColumnMinimumWidth(0, 0);
    settingsLayout->addLayout(checks);
    settingsLayout->addStretch();
    tabs->addTab(settings, QStringLiteral("Настройки"));
    // Symbols and adapter parameters.
    FUi.ReplacedSymbols = new TValueListEditor(tabs);
    FUi.ReplacedSymbols->setObjectName(QStringLiteral("ReplacedSymbols"));
    FUi.ReplacedSymbols->SetTitleCaptions(QStringLiteral("Символ"), QStringLiteral("Замена"));
    FUi.ReplacedSymbols->SetKeysEditable(true);
    FUi.ReplacedSymbols->SetRowsEditable(true);
    tabs->addTab(FUi.ReplacedSymbols, QStringLiteral("Дополнительно"));
    FUi.AdapterParameters = new QTextEdit(tabs);
    FUi.AdapterParameters->setObjectName(QStringLiteral("AdapterParameters"));
    FUi.AdapterParameters->setAcceptRichText(false);
    tabs->addTab(FUi.AdapterParameters, QStringLiteral("Параметры адаптера"));

    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    FUi.KvComPanel1->SetShowBtnAll(false);
    FUi.KvComPanel1->SetShowBtnCancel(false);
    FUi.KvComPanel1->OnOkClick = [this](QObject*) { done(mrOk); };
    layout->addWidget(FUi.KvComPanel1);

    KvConnect(add, &QToolButton::clicked, this, [this](auto&&...) { AddStep(QString(), true); });
    KvConnect(del, &QToolButton::clicked, this, [this](auto&&...) { DeleteStep(); });
    KvConnect(build, &QPushButton::clicked, this, [this](auto&&...) { BuildQuery(); });
    KvConnect(test, &QPushButton::clicked, this, [this](auto&&...) { CheckConnections(); });
    KvConnect(FUi.Steps, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
        if (!KeepStep()) {
            // Back on the step whose text was refused.
            const QSignalBlocker block(FUi.Steps);
            FUi.Steps->setCurrentItem(previous);
            return;
        }
        FCurrent = current ? current->text(0) : QString();
        if (FLoading && current)
            LoadStep(FCurrent);
    });
}

TOptionsForm::~TOptionsForm() { QFile::remove(FScratch); }

bool TOptionsForm::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        if (AObject->property("kvSeparator").toBool()) {
            // A separator field that holds its character refuses every other typed one, pasting too.
            const auto* edit = static_cast<QLineEdit*>(AObject);
            if (!edit->text().isEmpty() && key->key() != Qt::Key_Backspace
                && (key->matches(QKeySequence::Paste) || (!key->text().isEmpty() && key->text().at(0).isPrint())))
                return true;
        } else if (key->key() == Qt::Key_Backspace) {
            // The record counts take digits only: Backspace, the one key their validator would let
            // through besides them, is refused.
            return true;
        }
    }
    return QDialog::eventFilter(AObject, AEvent);
}

bool TOptionsForm::IsSQLKeyword(const QString& AWord)
{
    static const QStringList words{"select", "from", "where", "and", "or",    "group", "by",  "order",
                                   "join",   "in",   "like",  "max", "count", "avg",   "sum", "as"};
    return words.contains(AWord.trimmed().toLower());
}

QString TOptionsForm::CurrentStep() const
{
    return FUi.Steps->currentItem() ? FUi.Steps->currentItem()->text(0) : QString();
}

void TOptionsForm::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    Activate();
}

void TOptionsForm::Activate()
{
    if (FActivated)
        return;
    FActivated = true;
    setEnabled(false);
    FLoading = true;
    ShowStatus(QStringLiteral("Загрузка данных, подождите..."));
    LoadSteps();
    if (FUi.Steps->topLevelItemCount() == 0)
        AddStep(QString(), true);
    FUi.StatusText->hide();
    FUi.LeftSide->show();
    FUi.Pages->show();
    setEnabled(true);
}

void TOptionsForm::ShowStatus(const QString& AText)
{
    FUi.LeftSide->hide();
    FUi.Pages->hide();
    FUi.StatusText->setText(AText);
    FUi.StatusText->show();
    QCoreApplication::processEvents();
}

void TOptionsForm::ClearFields()
{
    for (QLineEdit* e : FUi.Fields)
        e->clear();
    FUi.ExchangeFields->ClearRows();
    FUi.ReplacedSymbols->ClearRows();
    FUi.Query->clear();
    FUi.AdapterParameters->clear();
}

void TOptionsForm::SetDefaults()
{
    ClearFields();
    FUi.ReplacedSymbols->SetStrings(TKvPHPMove::DefaultReplacedSymbols());
    for (const QString& s : {QString(), QStringLiteral("_EXP")}) {
        Field(QStringLiteral("DATE_FORMAT") + s)->setText(QStringLiteral("yyyy-mm-dd"));
        Field(QStringLiteral("DATE_SEPARATOR") + s)->setText(QStringLiteral("-"));
        Field(QStringLiteral("TIME_FORMAT") + s)->setText(QStringLiteral("hh.mm.ss"));
        Field(QStringLiteral("TIME_SEPARATOR") + s)->setText(QStringLiteral("."));
        Field(QStringLiteral("NUMBER_SEPARATOR") + s)->setText(QStringLiteral("."));
    }
}

void TOptionsForm::LoadStep(const QString& AStep)
{
    TKvVantrelIniFile ini(FScratch);
    for (auto it = FUi.Fields.begin(); it != FUi.Fields.end(); ++it) {
        const bool address = it.key() == QLatin1String("IMPORT_ADRRESS") || it.key() == QLatin1String("EXPORT_ADRRESS");
        it.value()->setText(ini.ReadString(AStep, it.key(), address ? kDefaultAddress : QString()));
    }
    FUi.ExchangeFields->SetStrings(ini.ReadStrings(AStep, QStringLiteral("EXCHANGE_FIELDS")));
    FUi.Query->setPlainText(ini.ReadStrings(AStep, QStringLiteral("QUERY")).join(QLatin1Char('\n')));
    FUi.ReplacedSymbols->SetStrings(ini.ReadStrings(AStep, QStringLiteral("REPLACED_SYMBOLS")));
    FUi.AdapterParameters->setPlainText(
        ini.ReadStrings(AStep, QStringLiteral("ADAPTER_PARAMETERS")).join(QLatin1Char('\n')));
}

void TOptionsForm::SaveStep(const QString& AStep)
{
    if (AStep.isEmpty())
        return;
    TKvVantrelIniFile ini(FScratch);
    try {
        for (auto it = FUi.Fields.begin(); it != FUi.Fields.end(); ++it)
            ini.WriteString(AStep, it.key(), it.value()->text());
        ini.WriteStrings(AStep, QStringLiteral("EXCHANGE_FIELDS"), FUi.ExchangeFields->Strings(), QString());
        ini.WriteStrings(AStep, QStringLiteral("QUERY"), TextLines(FUi.Query), QString());
        ini.WriteStrings(AStep, QStringLiteral("REPLACED_SYMBOLS"), FUi.ReplacedSymbols->Strings(), QString());
        ini.WriteStrings(AStep, QStringLiteral("ADAPTER_PARAMETERS"), TextLines(FUi.AdapterParameters), QString());
    } catch (...) {
        ini.Discard(); // a text the file cannot hold: the step is written whole or not at all
        throw;
    }
}

bool TOptionsForm::KeepStep()
{
    // The step shown is saved before another is shown or added; a text it cannot hold is told and
    // the editor stays on that step with its fields as typed.
    return FCurrent.isEmpty() || KvGuard([this] { SaveStep(FCurrent); }, this);
}

void TOptionsForm::LoadSteps()
{
    QStringList steps;
    {
        TKvVantrelIniFile window(FIniFile);
        TKvVantrelIniFile scratch(FScratch);
        steps = window.ReadStrings(FSectionName, QStringLiteral("STEPS"));
        for (const QString& step : steps)
            CopySection(window, scratch, step);
    }
    for (const QString& step : steps)
        AddStep(step, true);
}

void TOptionsForm::AddStep(const QString& AStep, bool ALoading)
{
    FLoading = ALoading;
    QString name = AStep;
    if (name.isEmpty()) {
        int top = 0;
        for (int i = 0; i < FUi.Steps->topLevelItemCount(); ++i) {
            const QString n = FUi.Steps->topLevelItem(i)->text(0);
            const int us = n.indexOf(QLatin1Char('_'));
            bool ok = false;
            const int number = us < 0 ? 0 : n.mid(us + 1).toInt(&ok);
            top = qMax(top, ok ? number : 1);
        }
        name = QStringLiteral("Экспорт_%1").arg(top + 1);
        if (!KeepStep())
            return;
    }
    auto* item = new QTreeWidgetItem(FUi.Steps, {name});
    if (AStep.isEmpty()) {
        FLoading = false;
        FUi.Steps->setCurrentItem(item);
        SetDefaults();
        SaveStep(name);
    } else {
        FUi.Steps->setCurrentItem(item);
    }
    FLoading = true;
}

void TOptionsForm::DeleteStep()
{
    QTreeWidgetItem* item = FUi.Steps->currentItem();
    if (!item)
        return;
    const bool only = FUi.Steps->topLevelItemCount() == 1;
    FCurrent.clear(); // the deleted step is not saved
    delete item;
    if (only)
        ClearFields();
}

void TOptionsForm::SaveStepList()
{
    QStringList names;
    for (int i = 0; i < FUi.Steps->topLevelItemCount(); ++i)
        names << FUi.Steps->topLevelItem(i)->text(0);
    TKvVantrelIniFile scratch(FScratch);
    scratch.WriteStrings(kScratchSection, QStringLiteral("STEPS"), names, QString());
}

void TOptionsForm::SaveSteps()
{
    if (FIniFile.isEmpty())
        return;
    TKvVantrelIniFile scratch(FScratch);
    TKvVantrelIniFile window(FIniFile);
    const QStringList steps = scratch.ReadStrings(kScratchSection, QStringLiteral("STEPS"));
    window.WriteStrings(FSectionName, QStringLiteral("STEPS"), steps, QString());
    for (const QString& step : steps)
        CopySection(scratch, window, step);
    // A window file that cannot be written is told, not only logged: the editor stays open.
    try {
        if (window.Updating())
            window.UpdateFile();
    } catch (...) {
        window.Discard();
        throw;
    }
}

void TOptionsForm::BuildQuery()
{
    QStringList lines{QStringLiteral("SELECT")};
    for (int r = 0; r < FUi.ExchangeFields->DataRowCount(); ++r)
        lines << QStringLiteral("  ") + FUi.ExchangeFields->Keys(r) + QStringLiteral(" AS ")
                     + FUi.ExchangeFields->ValueAt(r)
                     + (r + 1 < FUi.ExchangeFields->DataRowCount() ? QStringLiteral(",") : QString());
    lines << QStringLiteral("FROM") << QStringLiteral("  ") + Field(QStringLiteral("IMPORT_TABLE"))->text()
          << QStringLiteral("WHERE")
          << QStringLiteral("  ") + Field(QStringLiteral("IMPORT_KEY_FIELD"))->text() + QStringLiteral(" = $")
                 + Field(QStringLiteral("MASTER_KEY_FIELD"))->text();
    FUi.Query->setPlainText(lines.join(QLatin1Char('\n')));
}

void TOptionsForm::CheckConnections()
{
    setEnabled(false);
    auto check = [](QLabel* status, const QString& address) {
        status->setText(QStringLiteral("Проверка..."));
        Application()->ProcessMessages();
        const bool ok = TKvPHPMove::CheckAdapter(address);
        status->setText(ok ? QStringLiteral("OK") : QStringLiteral("Ошибка"));
        status->setStyleSheet(ok ? QStringLiteral("color: green; font-weight: bold")
                                 : QStringLiteral("color: red; font-weight: bold"));
    };
    check(FUi.ImportStatus, Field(QStringLiteral("IMPORT_ADRRESS"))->text());
    check(FUi.ExportStatus, Field(QStringLiteral("EXPORT_ADRRESS"))->text());
    setEnabled(true);
}

void TOptionsForm::done(int AResult)
{
    // The dialog has no cancel: however it closes, Esc included, the steps are saved.
    if (!FClosed) {
        Activate();
        ShowStatus(QStringLiteral("Сохранение данных, подождите..."));
        try {
            SaveStep(CurrentStep());
            SaveStepList();
            SaveSteps();
        } catch (...) {
            // A text the settings file cannot store: the dialog stays open with its steps, so the
            // text can be mended and saved, instead of closing with the edits lost.
            FUi.StatusText->hide();
            FUi.LeftSide->show();
            FUi.Pages->show();
            throw;
        }
        FClosed = true;
        FCurrent.clear();
        QFile::remove(FScratch);
    }
    QDialog::done(AResult);
}

bool VantrelConfig(const QString& AIniFile, const QString& ASection, QObject* AOwner)
{
    auto* form = new TOptionsForm(qobject_cast<QWidget*>(AOwner));
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->SetIniFile(AIniFile);
    form->SetSectionName(ASection);
    form->Activate();
    Dialogs().ExecModal(form);
    form->done(mrOk); // a dialog that closed without its own done() saves too
    delete form;
    return true;
}
