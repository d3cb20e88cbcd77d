#include "data/KvMetaSourceEdit.h"
#include "foundation/controls/KvCp1251Field.h"
#include "framework/ui/PlainText.h"

#include "data/KvDBEditDlg.h"
#include "data/KvMetaNamedFilterEditor.h"
#include "data/KvMetaSource.h"
#include "data/KvMetaSourceSQL.h"
#include "data/KvMetaSourceViews.h"
#include "data/KvSQLEditor.h"
#include "data/KvCDSSession.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvUtilsUi.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/bde/Database.h"
#include "framework/db/bde/Session.h"
#include "framework/platform/Shell.h"
#include "framework/text/StringList.h"
#include "framework/ui/DBGridLink.h"
#include "framework/ui/DBGridModel.h"

#include <QAction>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QFontMetrics>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

TKvMetaSourceTestDialogFactory& TestDialogFactory()
{
    static TKvMetaSourceTestDialogFactory factory;
    return factory;
}

struct TSwitchHelp {
    const char* Name;
    const char* Help;
};

const TSwitchHelp kSwitches[] = {
    {"AFTERCHANGE", "AFTERCHANGE XXX-YYY Проставление значения другого поля на изменение текущего, где XXX-имя поля, YYY-значение. Например AFTERCHANGE HAND-Да"},
    {"AFTEROK", "AFTEROK XXX Значение, записываемое в поле после нажатия OK в окне редактирования, где XXX - значение"},
    {"ASKOK", "Переспросить пользователя на сохранеие данных ASKOK XXX-YYY, где XXX - сообщение YYYY - значение для вставки"},
    {"AUTOCODE", "Автоматический код: при добавлении записи максимальное значение поля в таблице плюс 1"},
    {"AUTONUMBER", "AUTONUMBER XXX Автоматический номер в пределах текущего года, где XXX - имя поля даты"},
    {"AUTOTODAY", "При добавлении записи в поле проставляется текущая дата"},
    {"AUTOZERO", "При добавлении записи в поле проставляется 0"},
    {"BEFOREOK", "BEFOREOK XXX Значение, записываемое в поле перед сохранением, где XXX - значение или переменная"},
    {"CALCULATED", "Вычисляемое поле: не создается из таблицы и не записывается в нее"},
    {"CALLMENU", "Поле содержит код пункта меню или \"Группа.Пункт\" для вызова из окна редактирования"},
    {"CALLEMAIL", "Поле содержит адрес электронной почты для написания письма"},
    {"CALLSITE", "Поле содержит адрес сайта для открытия"},
    {"CHECKBOX", "Редактирование поля флажком"},
    {"COMPLEX", "COMPLEX XXX Выбор значения из справочника в окне выбора, где XXX - индексное поле справочника"},
    {"CALCULATOR", "Калькулятор в ячейке редактирования"},
    {"CURRENCY", "Денежное поле: два знака после запятой в таблице и в итогах"},
    {"DATETIME", "Редактирование даты вместе со временем"},
    {"DEFAULT", "DEFAULT XXX Значение по умолчанию при добавлении записи, где XXX - значение или переменная"},
    {"DROPSQL", "DROPSQL XXX SQL-запрос выпадающего списка справочного поля, где XXX - текст запроса"},
    {"EDITMASK", "EDITMASK XXX Маска ввода поля, где XXX - маска (~ вместо ;)"},
    {"FASTPANEL", "Показ поля в нижней панели таблицы (текст или картинка из файла)"},
    {"FINDEXPR", "FINDEXPR XXX Выражение SQL для поиска по полю, где XXX - выражение"},
    {"FOCUS", "Окно редактирования открывается с фокусом на этом поле"},
    {"FORMAT", "FORMAT XXX Формат отображения числа или даты, где XXX - формат"},
    {"FILENAME", "FILENAME XXX Имя файла, выбираемое в диалоге; XXX - новый путь для копирования файла"},
    {"FILEPATH", "FILEPATH XXX Папка для копирования файла, где XXX - путь или переменная"},
    {"HIDE", "Поле не показывается в таблице"},
    {"INSERTONLY", "Только вставка"},
    {"IFEMPTY", "IFEMPTY XXX Значение пустого поля при добавлении записи, где XXX - значение или переменная"},
    {"KEY", "Первичный ключ. Полей может быть несколько."},
    {"LISTBOX", "LISTBOX XXX-YYY-ZZZ Выпадающий список значений, разделенных \"-\""},
    {"MEMO", "MEMO XXX Многострочное поле, где XXX - число строк"},
    {"NEXTSEQ", "NEXTSEQ XXX Следующее значение последовательности при добавлении записи, где XXX - имя последовательности"},
    {"PAGE", "PAGE XXX Размещение поля на странице окна редактирования, где XXX - имя страницы"},
    {"POSITION", "После добавления таблица позиционируется по этому полю. Полей может быть несколько."},
    {"READONLY", "Поле только для чтения"},
    {"RESETBUTTON", "Кнопка сброса значения в NULL или DEFAULT. Используется вместе с переключателем WINDOW"},
    {"SCRIPT", "SCRIPT XXX Кнопка запуска скрипта в ячейке, где XXX - имя скрипта"},
    {"SMALLREF", "Выбор значения из выпадающего списка справочника"},
    {"SORTBY", "SORTBY XXX Сортировка по другому полю, где XXX - имя поля"},
    {"WINDOW", "WINDOW XXX-YYY Вызов окна приложения, где XXX - имя окна YYY - имя результирующего поля. Если поле не указано, то берется поле связи"},
    {"RELATED", "RELATED XXX-YYY Дополнительные поля из выбранной записи, где XXX - поле источника, YYY - поле выбранного окна. Используется вместе с WINDOW"},
    {"", ""},
    {"CUBE_DIM", "Измерение куба"},
    {"CUBE_YEAR", "Измерение куба по годам"},
    {"CUBE_QUARTER", "Измерение куба по кварталам"},
    {"CUBE_MONTH", "Измерение куба по месяцам"},
    {"CUBE_WEEK", "Измерение куба по неделям"},
    {"CUBE_DAY", "Измерение куба по дням"},
    {"CUBE_SUM", "Показатель куба: сумма. Поле также попадает в итоги таблицы"},
    {"CUBE_COUNT", "Показатель куба: количество"},
    {"CUBE_AVG", "Показатель куба: среднее"},
    {"CUBE_MIN", "Показатель куба: минимум"},
    {"CUBE_MAX", "Показатель куба: максимум"},
    {"CUBE_HIDE", "Скрытое измерение куба"},
    {"CUBE_FORMAT", "Формат для измерения куба. CUBE_FORMAT XXX, где XXX-формат (по умолчанию ,0.00)."},
    {"", ""},
    {"GRAPH_X", "Ось X графика"},
    {"GRAPH_Y", "Серия графика"},
    {"GRAPH_START", "Начало периода диаграммы Ганта"},
    {"GRAPH_END", "Окончание периода диаграммы Ганта"},
    {"GRAPH_CAPTION", "Подпись точек серии графика"},
    {"GRAPH_COLOR", "Поле для задания цвета графика"},
};

const QString kSection = QStringLiteral("METASOURCE");
const QString kTextFilter = QStringLiteral("Текстовые файлы|*.txt");

// Grid columns: name, caption, width.
struct TColumnDef {
    const char* Name;
    const char* Caption;
    int Width;
};
const TColumnDef kTableColumns[] = {{"TABLEDATABASENAME", "База данных", 100}, {"TABLENAME", "Таблица", 100},
                                    {"TABLEALIASNAME", "Алиас таблицы", 100}, {"TABLEINDEXNAME", "Индекс", 80},
                                    {"TABLERELATION", "Связи", 250}};
const TColumnDef kFieldColumns[] = {{"FIELDNAME", "Поле", 120}, {"FIELDCAPTION", "Метка", 120},
                                    {"FIELDWIDTH", "Ширина", 45}, {"FIELDORDER", "Порядок", 45},
                                    {"FIELDSWITCH", "Свойства", 300}};

// The grids' widths follow the screen: width / 1024, held between 1 and 1.6.
double WidthFactor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double f = screen ? screen->geometry().width() / 1024.0 : 1.0;
    return qBound(1.0, f, 1.6);
}

void DefineColumns(TKvCoolDBGrid* AGrid, const TColumnDef* ACols, int ACount)
{
    const double factor = WidthFactor();
    // The widths are pixels; the list grid takes its widths in characters of its font.
    const int charWidth = std::max(1, QFontMetrics(AGrid->font()).horizontalAdvance(QLatin1Char('0')));
    AGrid->ClearCols();
    for (int i = 0; i < ACount; ++i) {
        const int pixels = int(ACols[i].Width * factor);
        AGrid->AddCol(QString::fromUtf8(ACols[i].Name), QString::fromUtf8(ACols[i].Caption),
                      std::max(1, qRound(double(pixels - 4) / charWidth)), QString(), ctNone);
    }
    AGrid->Prepare();
}

QString Cell(TDataSet* ADataSet, const char* AName)
{
    return ADataSet->FieldByName(QString::fromLatin1(AName))->AsString();
}

void PostIfEditing(TDataSet* ADataSet)
{
    if (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert)
        ADataSet->Post();
}

void SetCell(TDataSet* ADataSet, const char* AName, const QString& AValue)
{
    if (ADataSet->IsEmpty())
        ADataSet->Append();
    else if (ADataSet->State() != dsEdit && ADataSet->State() != dsInsert)
        ADataSet->Edit();
    ADataSet->FieldByName(QString::fromLatin1(AName))->SetAsString(AValue);
    ADataSet->Post();
}

// Fills a grid with rows of texts in the order of its columns; an empty grid keeps one empty line.
void FillGrid(TKvCoolDBGrid* AGrid, const TColumnDef* ACols, const QList<QStringList>& ARows)
{
    TClientDataSet* ds = AGrid->DataSet();
    AGrid->DeleteAll();
    for (const QStringList& row : ARows) {
        ds->Append();
        for (int c = 0; c < row.size(); ++c)
            ds->FieldByName(QString::fromLatin1(ACols[c].Name))->SetAsString(row.at(c));
        ds->Post();
    }
    if (ds->IsEmpty())
        AGrid->AddLine();
    ds->First();
}

// Runs AEach on every row of a grid's data set (a pending edit posted first), then puts the
// cursor back on the row the user stood on: the next command on the row (put a table or a field,
// delete, move) acts on that row, not on the last one the walk reached.
void WalkRows(TDataSet* ADataSet, const std::function<void()>& AEach)
{
    PostIfEditing(ADataSet);
    const TBookmark chosen = ADataSet->Bookmark();
    ADataSet->DisableControls();
    const auto back = qScopeGuard([ADataSet, &chosen] {
        if (ADataSet->Active() && !chosen.isEmpty() && ADataSet->BookmarkValid(chosen))
            ADataSet->GotoBookmark(chosen);
        ADataSet->EnableControls();
    });
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next())
        AEach();
}

// Runs AEach on every row of a grid whose AKey column holds more than blanks.
void ForEachFilledRow(TKvCoolDBGrid* AGrid, const char* AKey, const std::function<void(TDataSet*)>& AEach)
{
    TClientDataSet* ds = AGrid->DataSet();
    WalkRows(ds, [&] {
        if (!Cell(ds, AKey).trimmed().isEmpty())
            AEach(ds);
    });
}

// Changes the AName field of every row of a grid.
void ChangeEveryRow(TKvCoolDBGrid* AGrid, const char* AName, const std::function<void(TField*)>& AChange)
{
    TClientDataSet* ds = AGrid->DataSet();
    WalkRows(ds, [&] {
        ds->Edit();
        AChange(ds->FieldByName(QString::fromLatin1(AName)));
        ds->Post();
    });
}

// One line chosen from ALines in the strings dialog; false when none was.
bool ChooseLine(QWidget* AParent, const QStringList& ALines, const QString& ACaption, QString& AChosen)
{
    QStringList lines = ALines;
    TKvStringsDialog dialog(AParent);
    int index = 0;
    if (!dialog.ChooseString(index, lines, ACaption) || index < 0 || index >= lines.size())
        return false;
    AChosen = lines.at(index);
    return true;
}

// The tool bar actions of the pages with a tool bar of their own, page by page in the order of
// their buttons.
enum TActionPage { apTables, apSQL, apFilters, apFields, apResult };
using TForm = TTfrmMetaSourceColumn;

} // namespace

// The tables that tie the form's widgets to its actions and to the definition.
struct TTfrmMetaSourceColumn::TTables {
    using TUi = TForm::TUi;
    struct TPageAction {
        TActionPage Page;
        const char* Caption;
        const char* Key;
        void (*Handler)(TForm&);
    };
    static constexpr TPageAction kPageActions[] = {
        {apTables, "Показать таблицы", "Ctrl+T", [](TForm& f) { f.ShowTables(); }},
        {apTables, "Показать поля", "Ctrl+F", [](TForm& f) { f.ShowFields(); }},
        {apTables, "Добавить строку", "F3", [](TForm& f) { f.AddTableRow(); }},
        {apTables, "Удалить строку", "Ctrl+Del", [](TForm& f) { f.DeleteTableRow(); }},
        {apTables, "Вставить таблицу", "Ctrl+T", [](TForm& f) { f.PutTable(); }},
        {apTables, "Вставить поле", "Ctrl+F", [](TForm& f) { f.PutField(); }},
        {apTables, "Очистить список таблиц", "", [](TForm& f) { f.ClearTables(); }},
        {apTables, "Установить алиас таблицам", "", [](TForm& f) { f.SetTableAliases(); }},
        {apTables, "Очистить алиасы у таблиц", "", [](TForm& f) { f.ClearTableAliases(); }},
        {apTables, "Строку вверх", "Ctrl+Up", [](TForm& f) { f.FUi.grdTables->MoveLineUp(); }},
        {apTables, "Строку вниз", "Ctrl+Down", [](TForm& f) { f.FUi.grdTables->MoveLineDown(); }},
        {apSQL, "Вставить переменную", "Ctrl+I", [](TForm& f) { f.InsertVariable(); }},
        {apSQL, "Вставить тэг", "Ctrl+T", [](TForm& f) { f.InsertTag(); }},
        {apSQL, "Показать SQL Текст", "Ctrl+Alt+S", [](TForm& f) { f.ShowSQL(); }},
        {apSQL, "Попробовать открыть", "Ctrl+E", [](TForm& f) { f.TryOpen(); }},
        {apSQL, "Собрать текст запроса", "Ctrl+T", [](TForm& f) { f.CollectSQL(); }},
        {apSQL, "Поиск", "Ctrl+F", [](TForm& f) { f.Find(); }},
        {apSQL, "Продолжить поиск", "F3", [](TForm& f) { f.FindNext(); }},
        {apSQL, "DB Explorer", "Ctrl+F9", [](TForm& f) { f.StartDBExplorer(); }},
        {apSQL, "Увеличить шрифт", "Ctrl+Up", [](TForm& f) { f.FontLarger(); }},
        {apSQL, "Уменьшить шрифт", "Ctrl+Down", [](TForm& f) { f.FontSmaller(); }},
        {apSQL, "Выделить все", "Ctrl+A", [](TForm& f) { f.FUi.memSQL->selectAll(); }},
        {apSQL, "Вырезать", "Ctrl+X", [](TForm& f) { f.FUi.memSQL->cut(); }},
        {apSQL, "Копировать", "Ctrl+C", [](TForm& f) { f.FUi.memSQL->copy(); }},
        {apSQL, "Вставить", "Ctrl+V", [](TForm& f) { f.FUi.memSQL->paste(); }},
        {apFilters, "Добавить фильтр", "", [](TForm& f) { f.AddFilter(); }},
        {apFilters, "Редактировать фильтр", "", [](TForm& f) { f.EditFilter(); }},
        {apFilters, "actDeleteFilter", "", [](TForm& f) { f.DeleteFilter(); }},
        {apFilters, "Переместить выше", "", [](TForm& f) { f.MoveFilter(-1); }},
        {apFilters, "Переметсить ниже", "", [](TForm& f) { f.MoveFilter(1); }},
        {apFilters, "Просмотр запроса с фильтром", "", [](TForm& f) { f.PreviewFilter(); }},
        {apFilters, "Тест именованного фильтра", "", [](TForm& f) { f.TestFilter(); }},
        {apFields, "Показать поля таблицы", "Ctrl+F3", [](TForm& f) { f.FillFields(); }},
        {apFields, "Очистить список полей", "Ctrl+F8", [](TForm& f) { f.ClearFields(); }},
        {apFields, "Добавить колонку", "F3", [](TForm& f) { f.AddFieldRow(); }},
        {apFields, "Удалить колонку", "Ctrl+Del", [](TForm& f) { f.DeleteFieldRow(); }},
        {apFields, "Строку вверх", "Ctrl+Up", [](TForm& f) { f.FUi.grdFields->MoveLineUp(); }},
        {apFields, "Строку вниз", "Ctrl+Down", [](TForm& f) { f.FUi.grdFields->MoveLineDown(); }},
        {apFields, "Добавить переключатель", "Ctrl+H", [](TForm& f) { f.AddSwitch(); }},
        {apFields, "Окно редактирования", "F2", [](TForm& f) { f.EditWindow(); }},
        {apResult, "Показать данные", "Ctrl+E", [](TForm& f) { f.ShowData(); }},
        {apResult, "Добавить", "Ctrl+F2", [](TForm& f) { f.TestAdd(); }},
        {apResult, "Добавить по образцу", "Ctrl+F2", [](TForm& f) { f.TestAddMaket(); }},
        {apResult, "Редактировать", "F2", [](TForm& f) { f.TestEdit(); }},
    };

    // The script choosers and the script names of the definition they show.
    struct TScriptBinding {
        TKvComboEdit* TUi::*Edit;
        QString TKvMetaData::*Script;
    };
    static constexpr TScriptBinding kScriptBindings[] = {
        {&TUi::edtBeforeEdit, &TKvMetaData::BeforeEditScript},     {&TUi::edtAfterEdit, &TKvMetaData::AfterEditScript},
        {&TUi::edtBeforeInsert, &TKvMetaData::BeforeInsertScript}, {&TUi::edtAfterInsert, &TKvMetaData::AfterInsertScript},
        {&TUi::edtBeforeDelete, &TKvMetaData::BeforeDeleteScript}, {&TUi::edtAfterDelete, &TKvMetaData::AfterDeleteScript},
        {&TUi::edtOnChange, &TKvMetaData::OnChangeScript},         {&TUi::edtAfterOpen, &TKvMetaData::AfterOpenScript}};

    // The radio buttons of a choice and the values they stand for, in the order they are read.
    template <typename T>
    struct TRadioValue {
        QRadioButton* TUi::*Button;
        T Value;
    };
    static constexpr TRadioValue<TDataTechnology> kTechnologyRadios[] = {
        {&TUi::rbBDE, dtBDE}, {&TUi::rbADO, dtADO}, {&TUi::rbCDE, dtCDE}, {&TUi::rbClientDataset, dtClient},
        {&TUi::rbIBX, dtIBX}, {&TUi::rbCustom, dtCustom}};
    static constexpr TRadioValue<TDataType> kDataTypeRadios[] = {
        {&TUi::rbTable, dtTable}, {&TUi::rbQuery, dtQuery}, {&TUi::rbQueryTable, dtQueryTable}};
    static constexpr TRadioValue<TFilterType> kDetailFilterRadios[] = {
        {&TUi::rbDetailFilter, ftFilter}, {&TUi::rbDetailSQLString, ftQueryString}, {&TUi::rbDetailSQLParam, ftQueryParam}};

    template <typename T, size_t N>
    static void CheckRadio(TUi& AUi, const TRadioValue<T> (&ARadios)[N], T AValue)
    {
        for (const TRadioValue<T>& r : ARadios)
            if (r.Value == AValue)
                (AUi.*r.Button)->setChecked(true);
    }

    // The value of the first checked button; false when none is checked.
    template <typename T, size_t N>
    static bool CheckedRadio(const TUi& AUi, const TRadioValue<T> (&ARadios)[N], T& AValue)
    {
        for (const TRadioValue<T>& r : ARadios)
            if ((AUi.*r.Button)->isChecked()) {
                AValue = r.Value;
                return true;
            }
        return false;
    }
};

namespace {

// The record edit dialog of the data windows, without window link, modal calls or scripts: the
// features that need them answer with their messages.
class TKvDBEditDlgTry : public IKvMetaSourceTestDialog {
public:
    explicit TKvDBEditDlgTry(TKvMetaSource* ASource) { FDialog.SetMetaSource(ASource); }
    void Prepare() override { FDialog.Prepare(); }
    void Add() override { FDialog.Add(); }
    void AddMaket() override { FDialog.AddMaket(); }
    void Edit() override { FDialog.Edit(); }

private:
    TKvDBEditDlg FDialog;
};

std::unique_ptr<IKvMetaSourceTestDialog> MakeTestDialog(TKvMetaSource* ASource, QWidget* AParent)
{
    if (TestDialogFactory())
        return TestDialogFactory()(ASource, AParent);
    return std::make_unique<TKvDBEditDlgTry>(ASource);
}

} // namespace

void KvSetMetaSourceTestDialogFactory(TKvMetaSourceTestDialogFactory AFactory)
{
    TestDialogFactory() = std::move(AFactory);
}

// ---------------------------------------------------------------------------------------------
// Switches

const QStringList& TTfrmMetaSourceColumn::SwitchLines()
{
    static const QStringList lines = [] {
        QStringList l;
        for (const TSwitchHelp& s : kSwitches)
            l << QString::fromLatin1(s.Name);
        return l;
    }();
    return lines;
}

QString TTfrmMetaSourceColumn::SwitchHelp(const QString& ASwitch)
{
    for (const TSwitchHelp& s : kSwitches)
        if (!ASwitch.isEmpty() && ASwitch == QLatin1String(s.Name))
            return QString::fromUtf8(s.Help);
    return QString();
}

const QStringList& TTfrmMetaSourceColumn::SqlTags()
{
    static const QStringList tags{
        QStringLiteral("/* INSERT LIKE BEGIN */ /* INSERT LIKE END */=Вставка фильтрации c оператором LIKE"),
        QStringLiteral("/* INSERT USERFILTER BEGIN */ /* INSERT USERFILTER END */=Вставка фильтрации пользователя"),
        QStringLiteral("/* INSERT NAMEDFILTER BEGIN */ /* INSERT NAMEDFILTER END */=Вставка именованного фильтра")};
    return tags;
}

QString TTfrmMetaSourceColumn::ToggleSwitch(const QString& AText, const QString& ASwitch, const QString& AValue)
{
    if (ASwitch.isEmpty())
        return AText;
    // Whole words only: HIDE is no part of CUBE_HIDE.
    const QRegularExpression word(QStringLiteral("(?<![\\p{L}\\p{N}_])") + QRegularExpression::escape(ASwitch)
                                  + QStringLiteral("(?![\\p{L}\\p{N}_])"));
    QString text = AText;
    if (text.contains(word)) {
        // Every occurrence goes; a value that followed it stays.
        text.remove(word);
        while (text.contains(QLatin1String(";;")))
            text.replace(QLatin1String(";;"), QLatin1String(";"));
        if (text.startsWith(QLatin1Char(';')))
            text.remove(0, 1);
        if (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        return text;
    }
    if (!text.trimmed().isEmpty() && !text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    text += ASwitch;
    if (!AValue.isEmpty())
        text += QLatin1Char(' ') + AValue;
    return text;
}

// ---------------------------------------------------------------------------------------------
// Construction

TTfrmMetaSourceColumn::TTfrmMetaSourceColumn(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("TfrmMetaSourceColumn"));
    setWindowTitle(QStringLiteral("Поля"));
    auto* layout = new QVBoxLayout(this);
    FUi.pcMain = new QTabWidget(this);
    FUi.pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(FUi.pcMain, 1);

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    FUi.memHelp = new QPlainTextEdit(bottom);
    FUi.memHelp->setObjectName(QStringLiteral("memHelp"));
    FUi.memHelp->setReadOnly(true);
    FUi.memHelp->setFrameShape(QFrame::NoFrame);
    FUi.memHelp->setMaximumHeight(48);
    bottomLayout->addWidget(FUi.memHelp, 1);
    FUi.ComPanel = new TKvComPanel(bottom);
    FUi.ComPanel->setObjectName(QStringLiteral("ComPanel"));
    FUi.ComPanel->OnOkClick = [this](QObject*) {
        KvGuard([this] {
            if (CheckAndApply())
                done(mrOk);
        });
    };
    // The help text beside the buttons leaves them their room (the panel has no width of its own).
    FUi.ComPanel->setMinimumWidth(FUi.ComPanel->ButtonsWidth());
    bottomLayout->addWidget(FUi.ComPanel);
    layout->addWidget(bottom);

    FUi.tsDataBases = MakeDataBasesPage();
    FUi.tsTables = MakeTablesPage();
    FUi.tsSQL = MakeSQLPage();
    FUi.tsFilters = MakeFiltersPage();
    FUi.tsFields = MakeFieldsPage();
    FUi.tsScripts = MakeScriptsPage();
    FUi.tsResult = MakeResultPage();
    FUi.tsDataBases->setObjectName(QStringLiteral("tsDataBases"));
    FUi.tsTables->setObjectName(QStringLiteral("tsTables"));
    FUi.tsSQL->setObjectName(QStringLiteral("tsSQL"));
    FUi.tsFilters->setObjectName(QStringLiteral("tsFilters"));
    FUi.tsFields->setObjectName(QStringLiteral("tsFields"));
    FUi.tsScripts->setObjectName(QStringLiteral("tsScripts"));
    FUi.tsResult->setObjectName(QStringLiteral("tsResult"));
    FUi.pcMain->addTab(FUi.tsDataBases, QStringLiteral("Базы данных"));
    FUi.pcMain->addTab(FUi.tsTables, QStringLiteral("Таблицы"));
    FUi.pcMain->addTab(FUi.tsSQL, QStringLiteral("SQL"));
    FUi.pcMain->addTab(FUi.tsFilters, QStringLiteral("Фильтры"));
    FUi.pcMain->addTab(FUi.tsFields, QStringLiteral("Поля"));
    FUi.pcMain->addTab(FUi.tsScripts, QStringLiteral("Скрипты"));
    FUi.pcMain->addTab(FUi.tsResult, QStringLiteral("Результат"));
    FUi.pcMain->setCurrentIndex(0);
    connect(FUi.pcMain, &QTabWidget::currentChanged, this, [this](int) { UpdatePageActions(); });

    // One window shortcut per key; it runs the first enabled action of the current page.
    QList<QKeySequence> keys;
    for (const auto& pa : std::as_const(FActions))
        if (!pa.second->shortcut().isEmpty() && !keys.contains(pa.second->shortcut()))
            keys << pa.second->shortcut();
    for (const QKeySequence& key : std::as_const(keys)) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, key] { RunShortcut(key); });
    }
    UpdatePageActions();
}

TTfrmMetaSourceColumn::~TTfrmMetaSourceColumn()
{
    ClearTestDialog();
}

QAction* TTfrmMetaSourceColumn::AddAction(QWidget* APage, QToolBar* ABar, const QString& ACaption,
                                          const QString& AKey, std::function<void()> AHandler)
{
    auto* action = new QAction(ACaption, this);
    if (!AKey.isEmpty()) {
        action->setShortcut(QKeySequence(AKey));
        // The form's own shortcuts run it (see RunShortcut); the action only shows its key.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setToolTip(KvPlainToolTip(ACaption + QStringLiteral(" (") + AKey + QLatin1Char(')')));
    }
    connect(action, &QAction::triggered, this, [this, AHandler] { KvGuard(AHandler, this); });
    if (ABar)
        ABar->addAction(action);
    FActions.append({APage, action});
    return action;
}

void TTfrmMetaSourceColumn::AddPageActions(QWidget* APage, QToolBar* ABar, int APageId)
{
    for (const TTables::TPageAction& a : TTables::kPageActions)
        if (a.Page == APageId) {
            const auto handler = a.Handler;
            AddAction(APage, ABar, QString::fromUtf8(a.Caption), QString::fromLatin1(a.Key),
                      [this, handler] { handler(*this); });
        }
}

QAction* TTfrmMetaSourceColumn::ActionByCaption(const QString& ACaption) const
{
    for (const auto& pa : FActions)
        if (pa.second->text() == ACaption)
            return pa.second;
    return nullptr;
}

bool TTfrmMetaSourceColumn::RunShortcut(const QKeySequence& AKey)
{
    QWidget* page = FUi.pcMain->currentWidget();
    for (const auto& pa : std::as_const(FActions))
        if (pa.first == page && pa.second->shortcut() == AKey && pa.second->isEnabled()) {
            pa.second->trigger();
            return true;
        }
    return false;
}

void TTfrmMetaSourceColumn::UpdatePageActions()
{
    const bool tables = FUi.rbTable->isChecked() || FUi.rbQueryTable->isChecked();
    const bool sql = FUi.rbQuery->isChecked() || FUi.rbQueryTable->isChecked();
    for (const auto& pa : std::as_const(FActions)) {
        bool on = true;
        if (pa.first == FUi.tsTables)
            on = tables;
        else if (pa.first == FUi.tsSQL)
            on = sql;
        if (pa.second == FUi.actSetup || pa.second == FUi.actTest)
            continue;
        // The two table-alias actions are for BDE only: greyed for the other technologies.
        const QString caption = pa.second->text();
        if (caption == QStringLiteral("Установить алиас таблицам") || caption == QStringLiteral("Очистить алиасы у таблиц"))
            on = on && FUi.rbBDE && FUi.rbBDE->isChecked();
        pa.second->setEnabled(on);
    }
}

QWidget* TTfrmMetaSourceColumn::MakeDataBasesPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);

    grid->addWidget(new QLabel(QStringLiteral("Название источника"), page), 0, 0);
    FUi.edtCaption = new QLineEdit(page);
    FUi.edtCaption->setObjectName(QStringLiteral("edtCaption"));
    grid->addWidget(FUi.edtCaption, 0, 1, 1, 2);

    auto* gbType = new QGroupBox(QStringLiteral("Тип источника"), page);
    auto* typeLayout = new QVBoxLayout(gbType);
    FUi.rbTable = new QRadioButton(QStringLiteral("Таблица"), gbType);
    FUi.rbQuery = new QRadioButton(QStringLiteral("Запрос"), gbType);
    FUi.rbQueryTable = new QRadioButton(QStringLiteral("Запрос и Таблица"), gbType);
    FUi.rbTable->setObjectName(QStringLiteral("rbTable"));
    FUi.rbQuery->setObjectName(QStringLiteral("rbQuery"));
    FUi.rbQueryTable->setObjectName(QStringLiteral("rbQueryTable"));
    for (QRadioButton* rb : {FUi.rbTable, FUi.rbQuery, FUi.rbQueryTable}) {
        typeLayout->addWidget(rb);
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                UpdateDataType();
        });
    }
    grid->addWidget(gbType, 1, 0);

    auto* tbFile = new QToolBar(page);
    FUi.actExport = AddAction(page, tbFile, QStringLiteral("Экспорт"), QString(), [this] { Export(); });
    FUi.actImport = AddAction(page, tbFile, QStringLiteral("Импорт"), QString(), [this] { Import(); });
    grid->addWidget(tbFile, 1, 1);

    auto* gbAccess = new QGroupBox(QStringLiteral("Доступ к данным"), page);
    auto* accessLayout = new QGridLayout(gbAccess);
    FUi.rbBDE = new QRadioButton(QStringLiteral("BDE"), gbAccess);
    FUi.rbADO = new QRadioButton(QStringLiteral("ADO"), gbAccess);
    FUi.rbCDE = new QRadioButton(QStringLiteral("CDE"), gbAccess);
    FUi.rbCustom = new QRadioButton(QStringLiteral("Custom"), gbAccess);
    FUi.rbClientDataset = new QRadioButton(QStringLiteral("ClientDataset"), gbAccess);
    FUi.rbIBX = new QRadioButton(QStringLiteral("IBX"), gbAccess);
    FUi.rbBDE->setObjectName(QStringLiteral("rbBDE"));
    FUi.rbADO->setObjectName(QStringLiteral("rbADO"));
    FUi.rbCDE->setObjectName(QStringLiteral("rbCDE"));
    FUi.rbCustom->setObjectName(QStringLiteral("rbCustom"));
    FUi.rbClientDataset->setObjectName(QStringLiteral("rbClientDataset"));
    FUi.rbIBX->setObjectName(QStringLiteral("rbIBX"));
    int col = 0;
    for (QRadioButton* rb : {FUi.rbBDE, FUi.rbADO, FUi.rbCDE, FUi.rbCustom, FUi.rbClientDataset, FUi.rbIBX}) {
        accessLayout->addWidget(rb, 0, col++);
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                UpdateTechnology();
        });
    }
    accessLayout->addWidget(new QLabel(QStringLiteral("Алиас"), gbAccess), 1, 0);
    FUi.cbAlias = new QComboBox(gbAccess);
    FUi.cbAlias->setObjectName(QStringLiteral("cbAlias"));
    FUi.cbAlias->setEditable(true);
    connect(FUi.cbAlias, &QComboBox::editTextChanged, this, [this](const QString&) { UpdateTechnology(); });
    accessLayout->addWidget(FUi.cbAlias, 1, 1, 1, 5);
    // The path's caption stands in the captions' column, as the alias's does.
    accessLayout->addWidget(new QLabel(QStringLiteral("Путь к данным"), gbAccess), 2, 0);
    FUi.edtPath = new TKvComboEdit(gbAccess);
    FUi.edtPath->setObjectName(QStringLiteral("edtPath"));
    FUi.edtPath->SetEditType(TKvComboEdit::etComplex);
    FUi.edtPath->OnExecute = [this](QObject*) { KvGuard([this] { ChoosePath(); }, this); };
    accessLayout->addWidget(FUi.edtPath, 2, 1, 1, 5);
    auto* tbAccess = new QToolBar(gbAccess);
    FUi.actSetup = AddAction(page, tbAccess, QStringLiteral("Настроить"), QString(), [this] { SetupConnection(); });
    FUi.actTest = AddAction(page, tbAccess, QStringLiteral("Тест"), QString(), [this] { TestConnection(); });
    FUi.actSetup->setObjectName(QStringLiteral("actSetup"));
    FUi.actTest->setObjectName(QStringLiteral("actTest"));
    accessLayout->addWidget(tbAccess, 3, 0, 1, 6);
    grid->addWidget(gbAccess, 2, 0, 1, 3);

    auto* gbDetail = new QGroupBox(QStringLiteral("Фильтрация"), page);
    auto* detailLayout = new QGridLayout(gbDetail);
    detailLayout->addWidget(new QLabel(QStringLiteral("Имя поля в ведущей таблице"), gbDetail), 0, 0);
    FUi.edtDetailFrom = new QLineEdit(gbDetail);
    FUi.edtDetailFrom->setObjectName(QStringLiteral("edtDetailFrom"));
    detailLayout->addWidget(FUi.edtDetailFrom, 0, 1);
    detailLayout->addWidget(new QLabel(QStringLiteral("Имя поля в детализированной"), gbDetail), 1, 0);
    FUi.edtDetailTo = new QLineEdit(gbDetail);
    FUi.edtDetailTo->setObjectName(QStringLiteral("edtDetailTo"));
    detailLayout->addWidget(FUi.edtDetailTo, 1, 1);
    FUi.rbDetailFilter = new QRadioButton(QStringLiteral("Фильтр"), gbDetail);
    FUi.rbDetailFilter->setObjectName(QStringLiteral("rbDetailFilter"));
    FUi.rbDetailSQLString = new QRadioButton(QStringLiteral("Строка SQL"), gbDetail);
    FUi.rbDetailSQLString->setObjectName(QStringLiteral("rbDetailSQLString"));
    FUi.rbDetailSQLString->setEnabled(false);
    FUi.rbDetailSQLParam = new QRadioButton(QStringLiteral("Параметр SQL запроса"), gbDetail);
    FUi.rbDetailSQLParam->setObjectName(QStringLiteral("rbDetailSQLParam"));
    detailLayout->addWidget(FUi.rbDetailFilter, 2, 0);
    detailLayout->addWidget(FUi.rbDetailSQLString, 2, 1);
    detailLayout->addWidget(FUi.rbDetailSQLParam, 3, 0);
    grid->addWidget(gbDetail, 3, 0, 1, 3);

    auto* gbEdit = new QGroupBox(QStringLiteral("Редактирование"), page);
    auto* editLayout = new QGridLayout(gbEdit);
    FUi.chkRefreshAfterPost = new QCheckBox(QStringLiteral("Обновлять источник"), gbEdit);
    FUi.chkRefreshAfterPost->setObjectName(QStringLiteral("chkRefreshAfterPost"));
    editLayout->addWidget(FUi.chkRefreshAfterPost, 0, 0);
    editLayout->addWidget(new QLabel(QStringLiteral("После добавления"), gbEdit), 1, 0);
    FUi.cbGoAfterInsert = new QComboBox(gbEdit);
    FUi.cbGoAfterInsert->setObjectName(QStringLiteral("cbGoAfterInsert"));
    FUi.cbGoAfterInsert->addItems({QStringLiteral("Оставаться на текущей"), QStringLiteral("Пеерйти в конец таблицы"),
                               QStringLiteral("Перейти на добавленную запись"),
                               QStringLiteral("Не обновлять изменения")});
    editLayout->addWidget(FUi.cbGoAfterInsert, 1, 1);
    FUi.chkCheckFilter = new QCheckBox(QStringLiteral("Проверять фильтр"), gbEdit);
    FUi.chkCheckFilter->setObjectName(QStringLiteral("chkCheckFilter"));
    editLayout->addWidget(FUi.chkCheckFilter, 2, 0);
    FUi.chkEditing = new QCheckBox(QStringLiteral("Разрешить в таблице"), gbEdit);
    FUi.chkEditing->setObjectName(QStringLiteral("chkEditing"));
    editLayout->addWidget(FUi.chkEditing, 3, 0);
    grid->addWidget(gbEdit, 4, 0, 1, 3);

    FUi.chkFetchAll = new QCheckBox(QStringLiteral("Загружать все записи при открытии"), page);
    FUi.chkSortWithPK = new QCheckBox(QStringLiteral("Добавлять первчиный ключ к сортировке"), page);
    FUi.chkFetchAll->setObjectName(QStringLiteral("chkFetchAll"));
    FUi.chkSortWithPK->setObjectName(QStringLiteral("chkSortWithPK"));
    // These two go into the copy when clicked.
    connect(FUi.chkFetchAll, &QCheckBox::clicked, this, [this](bool on) {
        if (FMetaSource)
            FMetaSource->MetaData()->FetchAllFlag = on;
    });
    connect(FUi.chkSortWithPK, &QCheckBox::clicked, this, [this](bool on) {
        if (FMetaSource)
            FMetaSource->MetaData()->SortWithPrimaryKey = on;
    });
    grid->addWidget(FUi.chkFetchAll, 5, 0, 1, 3);
    grid->addWidget(FUi.chkSortWithPK, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* TTfrmMetaSourceColumn::MakeTablesPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    FUi.tbTables = new QToolBar(page);
    FUi.tbTables->setObjectName(QStringLiteral("tbTables"));
    AddPageActions(page, FUi.tbTables, apTables);
    layout->addWidget(FUi.tbTables);
    auto* split = new QSplitter(Qt::Vertical, page);
    auto* lists = new QSplitter(Qt::Horizontal, split);
    FUi.lbTables = new QListWidget(lists);
    FUi.lbTables->setObjectName(QStringLiteral("lbTables"));
    FUi.lbTableFields = new QListWidget(lists);
    FUi.lbTableFields->setObjectName(QStringLiteral("lbTableFields"));
    connect(FUi.lbTables, &QListWidget::itemDoubleClicked, this, [this] { KvGuard([this] { PutTable(); }, this); });
    connect(FUi.lbTableFields, &QListWidget::itemDoubleClicked, this, [this] { KvGuard([this] { PutField(); }, this); });
    FUi.grdTables = new TKvCoolDBGrid(split);
    FUi.grdTables->setObjectName(QStringLiteral("grdTables"));
    DefineColumns(FUi.grdTables, kTableColumns, 5);
    layout->addWidget(split, 1);
    return page;
}

QWidget* TTfrmMetaSourceColumn::MakeSQLPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    FUi.tbSQL = new QToolBar(page);
    FUi.tbSQL->setObjectName(QStringLiteral("tbSQL"));
    FUi.memSQL = new TKvSQLEditor(page);
    FUi.memSQL->setObjectName(QStringLiteral("memSQL"));
    AddPageActions(page, FUi.tbSQL, apSQL);
    layout->addWidget(FUi.tbSQL);
    layout->addWidget(FUi.memSQL, 1);
    return page;
}

QWidget* TTfrmMetaSourceColumn::MakeFiltersPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QToolBar(page);
    AddPageActions(page, bar, apFilters);
    ActionByCaption(QStringLiteral("actDeleteFilter"))->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    ActionByCaption(QStringLiteral("Переметсить ниже"))->setToolTip(QStringLiteral("Переместить ниже"));
    layout->addWidget(bar);
    auto* split = new QSplitter(Qt::Vertical, page);
    FUi.lvFilters = new QTreeWidget(split);
    FUi.lvFilters->setObjectName(QStringLiteral("lvFilters"));
    FUi.lvFilters->setHeaderLabels({QStringLiteral("Имя фильтра")});
    FUi.lvFilters->setRootIsDecorated(false);
    connect(FUi.lvFilters, &QTreeWidget::currentItemChanged, this, [this] { FilterSelected(); });
    FUi.memFilter = new QPlainTextEdit(split);
    FUi.memFilter->setObjectName(QStringLiteral("memFilter"));
    FUi.memFilter->setReadOnly(true);
    layout->addWidget(split, 1);
    return page;
}

QWidget* TTfrmMetaSourceColumn::MakeFieldsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QToolBar(page);
    AddPageActions(page, bar, apFields);
    layout->addWidget(bar);
    auto* split = new QSplitter(Qt::Horizontal, page);
    FUi.grdFields = new TKvCoolDBGrid(split);
    FUi.grdFields->setObjectName(QStringLiteral("grdFields"));
    DefineColumns(FUi.grdFields, kFieldColumns, 5);
    FUi.lbSwitches = new QListWidget(split);
    FUi.lbSwitches->setObjectName(QStringLiteral("lbSwitches"));
    FUi.lbSwitches->addItems(SwitchLines());
    FUi.lbSwitches->installEventFilter(this);
    connect(FUi.lbSwitches, &QListWidget::currentTextChanged, this,
            [this](const QString& s) { FUi.memHelp->setPlainText(SwitchHelp(s)); });
    connect(FUi.lbSwitches, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { FUi.memHelp->setPlainText(SwitchHelp(item->text())); });
    connect(FUi.lbSwitches, &QListWidget::itemDoubleClicked, this, [this] { KvGuard([this] { AddSwitch(); }, this); });
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    return page;
}

bool TTfrmMetaSourceColumn::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FUi.lbSwitches && AEvent->type() == QEvent::FocusOut)
        FUi.memHelp->clear();
    return QDialog::eventFilter(AObject, AEvent);
}

TKvComboEdit* TTfrmMetaSourceColumn::MakeScriptChooser(QWidget* AParent, QGridLayout* ALayout, int ARow, int AColumn,
                                                       const QString& ACaption, const char* AName)
{
    // The caption stands in a column of its own, as "Путь к данным" does: the chooser's own label
    // would hang left of it, over the group's margin, and show only its last letters.
    auto* label = new QLabel(ACaption, AParent);
    auto* edit = new TKvComboEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetEditType(TKvComboEdit::etComplex);
    label->setBuddy(edit);
    edit->OnExecute = [this, edit](QObject*) {
        if (!FMetaSource || !FMetaSource->OnGetScriptEvent)
            return;
        KvGuard([this, edit] {
            QString name = edit->Text();
            if (FMetaSource->OnGetScriptEvent(FMetaSource, name))
                edit->SetText(name);
        }, this);
    };
    ALayout->addWidget(label, ARow, AColumn);
    ALayout->addWidget(edit, ARow, AColumn + 1);
    ALayout->setColumnStretch(AColumn + 1, 1);
    return edit;
}

QWidget* TTfrmMetaSourceColumn::MakeScriptsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto group = [&](const QString& ACaption, TKvComboEdit*& ABefore, TKvComboEdit*& AAfter, const char* ABeforeName,
                     const char* AAfterName) {
        auto* gb = new QGroupBox(ACaption, page);
        auto* gl = new QGridLayout(gb);
        ABefore = MakeScriptChooser(gb, gl, 0, 0, QStringLiteral("До"), ABeforeName);
        AAfter = MakeScriptChooser(gb, gl, 0, 2, QStringLiteral("После"), AAfterName);
        layout->addWidget(gb);
    };
    group(QStringLiteral(" Редактирование "), FUi.edtBeforeEdit, FUi.edtAfterEdit, "edtBeforeEdit", "edtAfterEdit");
    group(QStringLiteral(" Добавление "), FUi.edtBeforeInsert, FUi.edtAfterInsert, "edtBeforeInsert", "edtAfterInsert");
    group(QStringLiteral(" Удаление "), FUi.edtBeforeDelete, FUi.edtAfterDelete, "edtBeforeDelete", "edtAfterDelete");
    auto* events = new QGridLayout;
    FUi.edtOnChange = MakeScriptChooser(page, events, 0, 0, QStringLiteral("Изменение"), "edtOnChange");
    FUi.edtAfterOpen = MakeScriptChooser(page, events, 1, 0, QStringLiteral("Открытие"), "edtAfterOpen");
    layout->addLayout(events);
    layout->addStretch(1);
    return page;
}

QWidget* TTfrmMetaSourceColumn::MakeResultPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QToolBar(page);
    AddPageActions(page, bar, apResult);
    layout->addWidget(bar);
    FUi.grdResult = new QTableView(page);
    FUi.grdResult->setObjectName(QStringLiteral("grdResult"));
    FResultSource = new TDataSource(this);
    FResultModel = new TDBGridModel(FUi.grdResult);
    FResultModel->SetReadOnly(true);
    FResultModel->SetDataSource(FResultSource);
    FUi.grdResult->setModel(FResultModel);
    FUi.grdResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    new TDBGridLink(FUi.grdResult, FResultModel);
    layout->addWidget(FUi.grdResult, 1);
    return page;
}

void TTfrmMetaSourceColumn::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size(area.width() * 8 / 10, area.height() * 8 / 10);
        resize(size);
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

// ---------------------------------------------------------------------------------------------
// Filling and writing back

void TTfrmMetaSourceColumn::FillGrids()
{
    const TKvMetaData& md = *FMetaSource->MetaData();
    QList<QStringList> fields, tables;
    for (int i = 0; i < md.MetaFields.Count(); ++i) {
        const TKvMetaField* mf = md.MetaFields.GetMetaField(i);
        fields << QStringList{mf->FieldName, mf->FieldCaption, mf->FieldWidth, mf->FieldOrder, mf->FieldSwitch};
    }
    for (int i = 0; i < md.MetaTables.Count(); ++i) {
        const TKvMetaTable* t = md.MetaTables.GetMetaTable(i);
        tables << QStringList{t->TableDatabaseName, t->TableName, t->GetTableAliasName(), t->TableIndexFieldName,
                              t->TableRelation};
    }
    FillGrid(FUi.grdFields, kFieldColumns, fields);
    FillGrid(FUi.grdTables, kTableColumns, tables);
}

void TTfrmMetaSourceColumn::Prepare()
{
    if (!FMetaSource)
        return;
    const TKvMetaData& md = *FMetaSource->MetaData();
    FUi.edtCaption->setText(md.Caption);
    FillGrids();
    FillFilterList(0);
    FUi.memSQL->setPlainText(md.SQL.Text());
    FUi.cbAlias->setEditText(md.DataBaseName);
    FUi.edtPath->SetText(md.Path);
    // A web service shows as Custom.
    TTables::CheckRadio(FUi, TTables::kTechnologyRadios, md.DataTechnology == dtWebService ? dtCustom : md.DataTechnology);
    TTables::CheckRadio(FUi, TTables::kDataTypeRadios, md.DataType);
    TTables::CheckRadio(FUi, TTables::kDetailFilterRadios, md.DetailFilterType);
    FUi.edtDetailFrom->setText(md.DetailFieldNameFrom);
    FUi.edtDetailTo->setText(md.DetailFieldNameTo);
    FUi.chkRefreshAfterPost->setChecked(md.RefreshAfterPost);
    FUi.chkCheckFilter->setChecked(md.CheckFilter);
    FUi.chkEditing->setChecked(md.Editing);
    FUi.chkFetchAll->setChecked(md.FetchAllFlag);
    FUi.chkSortWithPK->setChecked(md.SortWithPrimaryKey);
    FUi.cbGoAfterInsert->setCurrentIndex(int(md.GoAfterInsert));
    for (const TTables::TScriptBinding& b : TTables::kScriptBindings)
        (FUi.*b.Edit)->SetText(md.*b.Script);
    UpdateTechnology();
    UpdateDataType();
    setMinimumSize(minimumSize().expandedTo(FUi.tsDataBases->minimumSizeHint()));
}

void TTfrmMetaSourceColumn::ApplyScalars()
{
    TKvMetaData& md = *FMetaSource->MetaData();
    md.Caption = FUi.edtCaption->text();
    md.SQL.SetText(FUi.memSQL->toPlainText());
    md.DataBaseName = FUi.cbAlias->currentText();
    md.Path = FUi.edtPath->Text();
    // Custom keeps a web service a web service.
    TDataTechnology technology = md.DataTechnology;
    if (TTables::CheckedRadio(FUi, TTables::kTechnologyRadios, technology) && !(technology == dtCustom && md.DataTechnology == dtWebService))
        md.DataTechnology = technology;
    TTables::CheckedRadio(FUi, TTables::kDataTypeRadios, md.DataType);
    TTables::CheckedRadio(FUi, TTables::kDetailFilterRadios, md.DetailFilterType);
    md.DetailFieldNameFrom = FUi.edtDetailFrom->text();
    md.DetailFieldNameTo = FUi.edtDetailTo->text();
    md.RefreshAfterPost = FUi.chkRefreshAfterPost->isChecked();
    // "Не обновлять изменения" keeps the value the definition has.
    if (FUi.cbGoAfterInsert->currentIndex() >= 0 && FUi.cbGoAfterInsert->currentIndex() <= int(aiInserted))
        md.GoAfterInsert = TKvGoAfterInsert(FUi.cbGoAfterInsert->currentIndex());
    md.CheckFilter = FUi.chkCheckFilter->isChecked();
    md.Editing = FUi.chkEditing->isChecked();
    for (const TTables::TScriptBinding& b : TTables::kScriptBindings)
        md.*b.Script = (FUi.*b.Edit)->Text();
}

void TTfrmMetaSourceColumn::Apply()
{
    if (!FMetaSource)
        return;
    TKvMetaData& md = *FMetaSource->MetaData();
    md.MetaFields.Clear();
    ForEachFilledRow(FUi.grdFields, "FIELDNAME", [&md](TDataSet* r) {
        md.MetaFields.AddMetaField(Cell(r, "FIELDNAME"), Cell(r, "FIELDCAPTION"), Cell(r, "FIELDSWITCH"),
                                   Cell(r, "FIELDORDER"), Cell(r, "FIELDWIDTH"));
    });
    md.MetaTables.Clear();
    ForEachFilledRow(FUi.grdTables, "TABLENAME", [&md](TDataSet* r) {
        md.MetaTables.AddMetaTable(Cell(r, "TABLEDATABASENAME"), Cell(r, "TABLENAME"), Cell(r, "TABLERELATION"),
                                   Cell(r, "TABLEINDEXNAME"), Cell(r, "TABLEALIASNAME"));
    });
    ApplyScalars();
}

bool TTfrmMetaSourceColumn::CheckTexts()
{
    // The grids: the first cell that does not fit, its row made current and its column chosen.
    for (TKvCoolDBGrid* grid : {FUi.grdFields, FUi.grdTables}) {
        TClientDataSet* rows = grid->DataSet();
        TBookmark badAt;
        int badField = -1;
        QString badText;
        WalkRows(rows, [&] {
            for (int f = 0; f < rows->FieldCount() && badField < 0; ++f) {
                const QString text = rows->Fields(f)->AsString();
                if (!KvCp1251FieldError(QString(), text).isEmpty()) {
                    badAt = rows->Bookmark();
                    badField = f;
                    badText = text;
                }
            }
        });
        if (badField < 0)
            continue;
        rows->GotoBookmark(badAt);
        FUi.pcMain->setCurrentWidget(grid == FUi.grdFields ? FUi.tsFields : FUi.tsTables);
        grid->SetCurrentColumn(badField);
        const QString column = grid->model()->headerData(grid->currentIndex().column(), Qt::Horizontal).toString();
        return KvAcceptCp1251Field(column, badText, grid);
    }
    const struct {
        QString Name;
        QString Text;
        QWidget* Widget;
    } fields[] = {
        {QStringLiteral("Название источника"), FUi.edtCaption->text(), FUi.edtCaption},
        {QStringLiteral("Алиас"), FUi.cbAlias->currentText(), FUi.cbAlias},
        {QStringLiteral("Путь к данным"), FUi.edtPath->Text(), FUi.edtPath->Edit()},
        {QStringLiteral("Имя поля в ведущей таблице"), FUi.edtDetailFrom->text(), FUi.edtDetailFrom},
        {QStringLiteral("Имя поля в детализированной"), FUi.edtDetailTo->text(), FUi.edtDetailTo},
    };
    for (const auto& f : fields)
        if (!KvAcceptCp1251Field(f.Name, f.Text, f.Widget))
            return false;
    if (!KvAcceptCp1251Field(QStringLiteral("SQL"), FUi.memSQL->toPlainText().split(QLatin1Char('\n')), FUi.memSQL))
        return false;
    for (const TTables::TScriptBinding& b : TTables::kScriptBindings)
        if (!KvAcceptCp1251Field(QStringLiteral("Скрипт"), (FUi.*b.Edit)->Text(), (FUi.*b.Edit)->Edit()))
            return false;
    return true;
}

bool TTfrmMetaSourceColumn::CheckAndApply()
{
    if (!CheckTexts())
        return false;
    TClientDataSet* fields = FUi.grdFields->DataSet();
    QStringList seen;
    QString twice;
    TBookmark twiceAt;
    WalkRows(fields, [&] {
        const QString caption = Cell(fields, "FIELDCAPTION");
        if (twice.isEmpty() && seen.contains(caption)) {
            twice = caption;
            twiceAt = fields->Bookmark();
        }
        seen << caption;
    });
    if (!twiceAt.isEmpty()) {
        // The grid stands on the repeated caption.
        fields->GotoBookmark(twiceAt);
        Dialogs().ShowMessage(QStringLiteral("Найдены повторяющиеся подписи к полям: ") + twice);
        FUi.pcMain->setCurrentWidget(FUi.tsFields);
        FUi.grdFields->SetCurrentColumn(fields->FieldByName(QStringLiteral("FIELDCAPTION"))->Index());
        return false;
    }
    Apply();
    if (FMetaSource && FMetaSource->OnSave)
        FMetaSource->OnSave(this);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Technology and data type

void TTfrmMetaSourceColumn::UpdateTechnology()
{
    for (QRadioButton* rb : {FUi.rbTable, FUi.rbQuery, FUi.rbQueryTable})
        rb->setEnabled(true);
    const bool custom = FUi.cbAlias->currentText() == QLatin1String("CUSTOM");
    bool setup = false, path = false, types = true;
    FUi.memSQL->Highlighter()->SetDialect(sdStandard);
    if (FUi.rbBDE->isChecked()) {
    } else if (FUi.rbADO->isChecked() || FUi.rbCDE->isChecked()) {
        setup = custom;
        path = !custom;
    } else if (FUi.rbIBX->isChecked()) {
        FUi.memSQL->Highlighter()->SetDialect(sdFirebird);
    } else if (FUi.rbClientDataset->isChecked()) {
        types = false;
    } else if (FUi.rbCustom->isChecked()) {
        types = false;
    }
    FUi.cbAlias->setEnabled(!FUi.rbCustom->isChecked());
    FUi.actTest->setEnabled(!FUi.rbCustom->isChecked());
    FUi.actSetup->setEnabled(setup);
    FUi.edtPath->SetEnabled(path);
    for (QRadioButton* rb : {FUi.rbTable, FUi.rbQuery, FUi.rbQueryTable})
        rb->setEnabled(types);
    // The alias list of the technology.
    const QString text = FUi.cbAlias->currentText();
    const QSignalBlocker block(FUi.cbAlias);
    FUi.cbAlias->clear();
    FUi.cbAlias->addItems(AliasNames());
    FUi.cbAlias->setEditText(text);
    UpdatePageActions();
}

QStringList TTfrmMetaSourceColumn::AliasNames() const
{
    if (!FMetaSource)
        return {};
    TStringList list;
    if (FUi.rbBDE->isChecked())
        return Session().GetAliasNames();
    if (FUi.rbADO->isChecked())
        FMetaSource->GetConnectionAliasNames(&list, QStringLiteral("ADO"));
    else if (FUi.rbIBX->isChecked())
        FMetaSource->GetConnectionAliasNames(&list, QStringLiteral("IBX"));
    else if (FUi.rbCDE->isChecked())
        CDSSession()->GetDatabaseNames(&list);
    else if (FUi.rbClientDataset->isChecked())
        FMetaSource->GetConnectionAliasNames(&list, QStringLiteral("CDE"));
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list[i];
    return names;
}

void TTfrmMetaSourceColumn::UpdateDataType()
{
    const bool tables = FUi.rbTable->isChecked() || FUi.rbQueryTable->isChecked();
    const bool sql = FUi.rbQuery->isChecked() || FUi.rbQueryTable->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{FUi.tbTables, FUi.lbTables, FUi.lbTableFields, FUi.grdTables})
        w->setEnabled(tables);
    for (QWidget* w : std::initializer_list<QWidget*>{FUi.tbSQL, FUi.memSQL})
        w->setEnabled(sql);
    FUi.chkRefreshAfterPost->setEnabled(tables);
    UpdatePageActions();
}

// ---------------------------------------------------------------------------------------------
// Data access page

void TTfrmMetaSourceColumn::ConnectAlias()
{
    if (FMetaSource && FMetaSource->OnDBConnect)
        FMetaSource->OnDBConnect(FMetaSource, FMetaSource->DataBaseName());
}

void TTfrmMetaSourceColumn::Export()
{
    Apply();
    const QString name = Dialogs().SaveFileName(kTextFilter, QString(), QStringLiteral("txt"),
                                                QStringLiteral("MetaSource.txt"));
    if (name.isEmpty())
        return;
    FMetaSource->SaveToFile(name, kSection);
}

void TTfrmMetaSourceColumn::Import()
{
    // The file is chosen in the dialog "Экспорт" uses, with the name it proposes.
    const QString name = Dialogs().SaveFileName(kTextFilter, QString(), QStringLiteral("txt"),
                                                QStringLiteral("MetaSource.txt"));
    if (name.isEmpty())
        return;
    FMetaSource->LoadFromFile(name, kSection);
    Prepare();
}

void TTfrmMetaSourceColumn::ChoosePath()
{
    const QString name = Dialogs().SaveFileName(QString(), QString(), QString(), FUi.edtPath->Text());
    if (!name.isEmpty())
        FUi.edtPath->SetText(name);
}

void TTfrmMetaSourceColumn::SetupConnection()
{
    Apply();
    QString text = FMetaSource->MetaData()->ConnectionString;
    if (Dialogs().InputQuery(QStringLiteral("Строка подключения"), QStringLiteral("Строка подключения"), text))
        FMetaSource->MetaData()->ConnectionString = text;
}

void TTfrmMetaSourceColumn::TestConnection()
{
    Apply();
    if (FMetaSource->DataTechnology() == dtBDE) {
        TDatabase* db = Session().OpenDatabase(FMetaSource->DataBaseName());
        if (db && db->Connected())
            Dialogs().ShowMessage(QStringLiteral("Успешное соединение"));
    } else if (FMetaSource->DataTechnology() == dtADO) {
        TADOConnection connection;
        connection.SetConnectionString(FMetaSource->GetConnectionString());
        connection.Open();
        if (connection.Connected())
            Dialogs().ShowMessage(QStringLiteral("Успешное соединение"));
        connection.Close();
    }
}

// ---------------------------------------------------------------------------------------------
// Tables page

void TTfrmMetaSourceColumn::ShowTables()
{
    Apply();
    ConnectAlias();
    TStringList list;
    FMetaSource->GetTableNames(&list);
    FUi.lbTables->clear();
    for (int i = 0; i < list.Count(); ++i)
        FUi.lbTables->addItem(list[i]);
}

void TTfrmMetaSourceColumn::ShowFields()
{
    QListWidgetItem* item = FUi.lbTables->currentItem();
    if (!item)
        return;
    TStringList list;
    FMetaSource->GetFieldNames(item->text(), &list);
    FUi.lbTableFields->clear();
    for (int i = 0; i < list.Count(); ++i)
        FUi.lbTableFields->addItem(list[i]);
}

void TTfrmMetaSourceColumn::AddTableRow()
{
    FUi.grdTables->AddLine();
}

void TTfrmMetaSourceColumn::DeleteGridRow(TKvCoolDBGrid* AGrid)
{
    if (!YesNo(QStringLiteral("Удалить строку?")))
        return;
    TClientDataSet* ds = AGrid->DataSet();
    PostIfEditing(ds);
    if (ds->RecordCount() <= 1) {
        // The last row is only emptied.
        if (ds->IsEmpty())
            return;
        ds->Edit();
        for (int i = 0; i < ds->FieldCount(); ++i)
            ds->Fields(i)->Clear();
        ds->Post();
        return;
    }
    AGrid->DeleteLine();
}

void TTfrmMetaSourceColumn::DeleteTableRow()
{
    DeleteGridRow(FUi.grdTables);
}

void TTfrmMetaSourceColumn::PutTable()
{
    if (QListWidgetItem* item = FUi.lbTables->currentItem())
        SetCell(FUi.grdTables->DataSet(), "TABLENAME", item->text());
}

void TTfrmMetaSourceColumn::PutField()
{
    if (QListWidgetItem* item = FUi.lbTableFields->currentItem())
        SetCell(FUi.grdTables->DataSet(), "TABLEINDEXNAME", item->text());
}

void TTfrmMetaSourceColumn::ClearTables()
{
    if (!YesNo(QStringLiteral("Очистить список таблиц?")))
        return;
    Apply();
    FMetaSource->MetaTables().Clear();
    Prepare();
}

void TTfrmMetaSourceColumn::SetTableAliases()
{
    QString alias;
    if (!ChooseLine(this, AliasNames(), QStringLiteral("Выберите алиас"), alias))
        return;
    ChangeEveryRow(FUi.grdTables, "TABLEDATABASENAME", [&alias](TField* f) { f->SetAsString(alias); });
}

void TTfrmMetaSourceColumn::ClearTableAliases()
{
    if (!YesNo(QStringLiteral("Очистить алиасы у таблиц?")))
        return;
    ChangeEveryRow(FUi.grdTables, "TABLEDATABASENAME", [](TField* f) { f->Clear(); });
}

// ---------------------------------------------------------------------------------------------
// SQL page

void TTfrmMetaSourceColumn::InsertVariable()
{
    QString name;
    if (ChooseLine(this, FMetaSource->VariablesList().ToStringList(), QStringLiteral("Выберите переменную"), name))
        FUi.memSQL->InsertText(QLatin1Char('[') + name + QLatin1Char(']'));
}

void TTfrmMetaSourceColumn::InsertTag()
{
    QString tag;
    if (ChooseLine(this, SqlTags(), QStringLiteral("Выберите тэг"), tag))
        FUi.memSQL->InsertText(tag);
}

void TTfrmMetaSourceColumn::ShowSQL()
{
    ShowQueryText(nullptr);
}

void TTfrmMetaSourceColumn::ShowQueryText(const QString* AFilterName)
{
    Apply();
    ConnectAlias();
    FMetaSource->MetaSourceClear();
    if (AFilterName)
        FMetaSource->ApplyNamedFilter(*AFilterName);
    FMetaSource->MakeQuery();
    TKvMetaSourceViews(*FMetaSource).ShowSQLText(FMetaSource->DataSet());
}

bool TTfrmMetaSourceColumn::OpenAndShow()
{
    if (!FMetaSource->Prepare())
        return false;
    TDataSet* ds = FMetaSource->DataSet();
    if (!ds)
        return false;
    const bool wasActive = ds->Active();
    if (!wasActive)
        ds->Open();
    TKvMetaSourceViews(*FMetaSource).ShowDataSet(ds);
    if (!wasActive && FMetaSource->DataSet() == ds)
        ds->Close();
    return true;
}

void TTfrmMetaSourceColumn::TryOpen()
{
    Apply();
    OpenAndShow();
}

void TTfrmMetaSourceColumn::CollectSQL()
{
    if (!YesNo(QStringLiteral("Собрать текст запроса из связей таблиц")))
        return;
    Apply();
    ConnectAlias();
    FMetaSource->SQLPart().GatherSQLDictionary();
    FUi.memSQL->setPlainText(FMetaSource->SQLPart().CollectSQL());
}

void TTfrmMetaSourceColumn::Find()
{
    QString text = FLastSearch;
    if (!Dialogs().InputQuery(QStringLiteral("Поиск"), QStringLiteral("Введите строку"), text))
        return;
    FLastSearch = text;
    if (!FUi.memSQL->FindText(text, true))
        Dialogs().ShowMessage(text + QStringLiteral(" не найдено"));
}

void TTfrmMetaSourceColumn::FindNext()
{
    if (FLastSearch.trimmed().isEmpty())
        return;
    if (!FUi.memSQL->FindText(FLastSearch, false))
        Dialogs().ShowMessage(FLastSearch + QStringLiteral(" не найдено"));
}

void TTfrmMetaSourceColumn::StartDBExplorer()
{
    try {
        Shell().StartProcess(QStringLiteral("dbexplor.exe"));
    } catch (const std::exception&) {
        Dialogs().ShowMessage(QStringLiteral("DB Explorer не установлен"));
    }
}

void TTfrmMetaSourceColumn::FontLarger()
{
    FUi.memSQL->SetFontSize(FUi.memSQL->FontSize() + 2);
}

void TTfrmMetaSourceColumn::FontSmaller()
{
    if (FUi.memSQL->FontSize() > 8)
        FUi.memSQL->SetFontSize(FUi.memSQL->FontSize() - 2);
}

// ---------------------------------------------------------------------------------------------
// Filters page

int TTfrmMetaSourceColumn::SelectedFilter() const
{
    QTreeWidgetItem* item = FUi.lvFilters->currentItem();
    return item ? FUi.lvFilters->indexOfTopLevelItem(item) : -1;
}

int TTfrmMetaSourceColumn::SelectedFilterOrSay(const QString& AMessage)
{
    const int index = SelectedFilter();
    if (index < 0)
        Dialogs().ShowMessage(AMessage);
    return index;
}

void TTfrmMetaSourceColumn::FillFilterList(int ASelect)
{
    const QSignalBlocker block(FUi.lvFilters);
    FUi.lvFilters->clear();
    const TKvMetaNamedFilters& filters = FMetaSource->NamedFilters();
    for (int i = 0; i < filters.Count(); ++i)
        FUi.lvFilters->addTopLevelItem(new QTreeWidgetItem(QStringList{filters.GetItem(i)->FilterName}));
    if (ASelect >= 0 && ASelect < FUi.lvFilters->topLevelItemCount())
        FUi.lvFilters->setCurrentItem(FUi.lvFilters->topLevelItem(ASelect));
    FilterSelected();
}

void TTfrmMetaSourceColumn::FilterSelected()
{
    const int index = SelectedFilter();
    const TKvMetaNamedFilters& filters = FMetaSource->NamedFilters();
    FUi.memFilter->setPlainText(index >= 0 && index < filters.Count() ? filters.GetItem(index)->FilterText : QString());
}

void TTfrmMetaSourceColumn::AddFilter()
{
    TfrmMetaNamedFilter form(this);
    if (!form.Execute())
        return;
    FMetaSource->NamedFilters().Add(form.FilterName(), form.FilterText());
    FillFilterList(FMetaSource->NamedFilters().Count() - 1);
}

void TTfrmMetaSourceColumn::EditFilter()
{
    const int index = SelectedFilterOrSay(QStringLiteral("Не выбран фильтр для редактирования"));
    if (index < 0)
        return;
    TKvMetaNamedFilter* filter = FMetaSource->NamedFilters().GetItem(index);
    TfrmMetaNamedFilter form(this);
    form.SetFilterName(filter->FilterName);
    form.SetFilterText(filter->FilterText);
    if (!form.Execute())
        return;
    filter->FilterName = form.FilterName();
    filter->FilterText = form.FilterText();
    FillFilterList(index);
}

void TTfrmMetaSourceColumn::DeleteFilter()
{
    const int index = SelectedFilterOrSay(QStringLiteral("Не выбран фильтр для удаления"));
    if (index < 0)
        return;
    const QString name = FMetaSource->NamedFilters().GetItem(index)->FilterName;
    if (Dialogs().MessageBox(Application()->Title(),
                             QStringLiteral("Вы действительно ходтите удалить фильтр \"%1\"?").arg(name),
                             mbOK | mbCancel, mtConfirmation)
        != mrOk)
        return;
    FMetaSource->NamedFilters().Delete(index);
    FillFilterList(qMin(index, FMetaSource->NamedFilters().Count() - 1));
}

void TTfrmMetaSourceColumn::MoveFilter(int ADelta)
{
    const int index = SelectedFilter();
    TKvMetaNamedFilters& filters = FMetaSource->NamedFilters();
    const int target = index + ADelta;
    if (index < 0 || target < 0 || target >= filters.Count())
        return;
    TKvMetaNamedFilter* a = filters.GetItem(index);
    TKvMetaNamedFilter* b = filters.GetItem(target);
    std::swap(a->FilterName, b->FilterName);
    std::swap(a->FilterText, b->FilterText);
    FillFilterList(target);
}

void TTfrmMetaSourceColumn::PreviewFilter()
{
    const int index = SelectedFilterOrSay(QStringLiteral("Не выбран фильтр для просмотра"));
    if (index < 0)
        return;
    const QString name = FMetaSource->NamedFilters().GetItem(index)->FilterName;
    ShowQueryText(&name);
}

void TTfrmMetaSourceColumn::TestFilter()
{
    const int index = SelectedFilterOrSay(QStringLiteral("Не выбран фильтр для тестирования"));
    if (index < 0)
        return;
    Apply();
    FMetaSource->ApplyNamedFilter(FMetaSource->NamedFilters().GetItem(index)->FilterName);
    OpenAndShow();
}

// ---------------------------------------------------------------------------------------------
// Fields page

void TTfrmMetaSourceColumn::FillFields()
{
    try {
        Apply();
        FMetaSource->Prepare();
        FMetaSource->AddFields();
        Prepare();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        Application()->ShowException(e);
    }
}

void TTfrmMetaSourceColumn::ClearFields()
{
    if (!YesNo(QStringLiteral("Удалить поля?")))
        return;
    Apply();
    FMetaSource->MetaFields().Clear();
    Prepare();
}

void TTfrmMetaSourceColumn::AddFieldRow()
{
    FUi.grdFields->AddLine();
}

void TTfrmMetaSourceColumn::DeleteFieldRow()
{
    DeleteGridRow(FUi.grdFields);
}

void TTfrmMetaSourceColumn::AddSwitch()
{
    QListWidgetItem* item = FUi.lbSwitches->currentItem();
    const QString word = item ? item->text() : QString();
    if (word.isEmpty())
        return;
    TClientDataSet* ds = FUi.grdFields->DataSet();
    PostIfEditing(ds);
    if (ds->IsEmpty())
        return;
    const QString text = Cell(ds, "FIELDSWITCH");
    QString value;
    if (word == QLatin1String("WINDOW") && !text.contains(word) && FMetaSource && FMetaSource->OnChooseMenuItem) {
        int code = 0;
        // Any window of the menu may be the one chosen from: no run type narrows the choice.
        if (FMetaSource->OnChooseMenuItem(FMetaSource, code, QString()))
            value = QString::number(code);
    }
    ds->Edit();
    ds->FieldByName(QStringLiteral("FIELDSWITCH"))->SetAsString(ToggleSwitch(text, word, value));
    ds->Post();
}

void TTfrmMetaSourceColumn::ClearTestDialog()
{
    FTestDialog.reset();
}

bool TTfrmMetaSourceColumn::PrepareAfresh()
{
    ClearTestDialog();
    FResultSource->SetDataSet(nullptr);
    FMetaSource->MetaSourceClear();
    Apply();
    return FMetaSource->Prepare();
}

void TTfrmMetaSourceColumn::EditWindow()
{
    if (!PrepareAfresh())
        return;
    std::unique_ptr<IKvMetaSourceTestDialog> dialog = MakeTestDialog(FMetaSource, this);
    if (!dialog)
        return;
    dialog->Prepare();
    dialog->Edit();
}

// ---------------------------------------------------------------------------------------------
// Result page

void TTfrmMetaSourceColumn::ShowData()
{
    if (!PrepareAfresh())
        return;
    if (TDataSet* ds = FMetaSource->DataSet()) {
        FResultSource->SetDataSet(ds);
        if (!ds->Active())
            ds->Open();
        // Each column as wide as its title and the values shown, so no caption is cut.
        FUi.grdResult->resizeColumnsToContents();
    }
    FTestDialog = MakeTestDialog(FMetaSource, this);
    if (FTestDialog)
        FTestDialog->Prepare();
}

bool TTfrmMetaSourceColumn::AskOpenSource()
{
    if (FTestDialog)
        return true;
    if (!YesNo(QStringLiteral("Открыть источник?")))
        return false;
    ShowData();
    return FTestDialog != nullptr;
}

void TTfrmMetaSourceColumn::TestAdd()
{
    if (AskOpenSource())
        FTestDialog->Add();
}

void TTfrmMetaSourceColumn::TestAddMaket()
{
    if (AskOpenSource())
        FTestDialog->AddMaket();
}

void TTfrmMetaSourceColumn::TestEdit()
{
    if (AskOpenSource())
        FTestDialog->Edit();
}

// ---------------------------------------------------------------------------------------------
// The editor over a source

bool KvEditMetaSource(TKvMetaSource& ASource)
{
    auto* copy = new TKvMetaSource(&ASource);
    std::unique_ptr<TKvMetaSource> owned(copy);
    ASource.CopyInformationTo(copy);
    copy->SetDataSetPrefix(QStringLiteral("tmp_") + ASource.DataSetPrefix());
    TTfrmMetaSourceColumn form;
    form.SetMetaSource(copy);
    form.Prepare();
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    copy->MetaSourceClear();
    copy->CopyInformationTo(&ASource);
    return true;
}
