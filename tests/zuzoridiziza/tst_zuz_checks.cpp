// The documentation program's diagnostics, search and small tables.
#include "ZuzFixture.h"

#include "Common/CommonProcedures.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurityAdapter.h"
#include "data/KvExtraLink.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/testsupport/TestDialogService.h"
#include "zuzoridiziza/DocUtils.h"
#include "zuzoridiziza/MetaDataTree.h"
#include "zuzoridiziza/Search.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {
// The findings of one section of the diagnostics report.
QStringList Section(const QString& AReport, const QString& ATitle)
{
    QStringList result;
    bool inside = false;
    for (const QString& line : AReport.split(QLatin1Char('\n'))) {
        if (line.startsWith(ATitle)) {
            inside = true;
            continue;
        }
        if (inside && line.startsWith(QLatin1Char('-')))
            break;
        if (inside)
            result << line;
    }
    return result;
}

QStringList Rows(TClientDataSet* ADataSet)
{
    QStringList rows;
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
        QStringList cells;
        for (int i = 0; i < ADataSet->FieldCount(); ++i)
            cells << ADataSet->Fields(i)->AsString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

using TWriter = std::function<void(TConfigFolderBuilder&)>;

void GridWindow(TConfigFolderBuilder& ACfg, const QString& AFile, const QList<TZuzButton>& AButtons)
{
    TConfigFile& f = ACfg.File(QStringLiteral("parameters/") + AFile);
    ZuzWriteButtons(f, QStringLiteral("BUTTONS"), AButtons);
    ZuzWriteSource(f, QStringLiteral("DATASOURCE"), {QStringLiteral("ID|Код|")});
}
} // namespace

Q_DECLARE_METATYPE(TWriter)

class TestZuzChecks : public QObject {
    Q_OBJECT

private slots:
    // Each check of the diagnostics over a folder that triggers it.
    void diagnostics_data()
    {
        QTest::addColumn<TWriter>("writer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("findings");
        const QString root = QStringLiteral("МЕТАДАННЫЕ - ");
        QTest::newRow("shared hot key") << TWriter([](TConfigFolderBuilder& c) {
            WriteMenu(c, {{"Г", "О", "GridWindow", "w.ini", 1}});
            GridWindow(c, "w.ini",
                       {{"A", "Inner.Add", 1, "F2"}, {"B", "Inner.Edit", 2, "F2"}, {"C", "Inner.Delete", 3, "F3"},
                        {"D", "Inner.X", 4}, {"E", "Inner.Y", 5}});
        }) << "ПОВТОРЯЮЩИХСЯ СОЧЕТАНИЙ КЛАВИШ: "
           << QStringList({"  Окно: Г - О   Клавиша: F2   Повторений: 2 (A, B)"});
        QTest::newRow("hot key differs from the standard") << TWriter([](TConfigFolderBuilder& c) {
            WriteMenu(c, {{"Г", "О", "GridWindow", "w.ini", 1}, {"Г", "К", "CubeWindow", "w.ini", 2}});
            GridWindow(c, "w.ini", {{"Добавить", "Inner.Add", 1, "F9"}, {"Править", "Inner.Edit", 2, "Enter"}});
            c.File("standard_buttons.ini")
                .Section("BUTTONSCONFIG_SECTION")
                .Key("STANDARD_BUTTONS_TKvDBGrid_Lines", "2")
                .Key("STANDARD_BUTTONS_TKvDBGrid", "")
                .Key("STANDARD_BUTTONS_TKvDBGrid_Line_0", "0=Ins|Добавить|ADD||Inner.Add")
                .Key("STANDARD_BUTTONS_TKvDBGrid_Line_1", "1=Enter|Изменить|EDIT||Inner.Edit");
        }) << "РАЗЛИЧАЮЩИХСЯ СОЧЕТАНИЙ КЛАВИШ: "
           << QStringList({"  Окно: Г - О   Кнопка: Добавить   Действие: Inner.Add   Клавиша: F9   Стандарт: Ins"});
        QTest::newRow("window files nothing uses") << TWriter([](TConfigFolderBuilder& c) {
            WriteMenu(c, {{"Г", "О", "GridWindow", "Used.ini", 1}});
            GridWindow(c, "used.ini", {});
            GridWindow(c, "spare.ini", {});
            c.Folder("parameters/folder.ini");
            c.File("parameters/notes.txt").Text("x");
        }) << "НЕИСПОЛЬЗУЕМЫХ ФАЙЛОВ: "
           << QStringList({"     folder.ini", "     spare.ini", "     used.ini"});
        QTest::newRow("reference to a window that does not exist") << TWriter([](TConfigFolderBuilder& c) {
            WriteMenu(c, {{"Г", "О", "GridWindow", "w.ini", 1}});
            GridWindow(c, "w.ini", {{"Куда-то", "Inner.GridWindow", 3}});
            c.File("parameters/w.ini").Section("BUTTON_ID3").Key("WINDOW_ID", "77");
        }) << "ССЫЛОК НА НЕСУЩЕСТВУЮЩИЕ ОКНА: "
           << QStringList({"     Код: 77  узел: " + root + " \\ МЕНЮ \\ Г \\ О \\ Кнопки \\ Куда-то"});
        QTest::newRow("menu item without its file") << TWriter([](TConfigFolderBuilder& c) {
            WriteMenu(c, {{"Г", "О", "GridWindow", "none.ini", 1}, {"Г", "Команда", "CALCULATOR", "x.ini", 2}});
        }) << "ССЫЛОК НА НЕСУЩЕСТВУЮЩИЕ ФАЙЛЫ: "
           << QStringList({"     Файл: none.ini  узел: " + root + " \\ МЕНЮ \\ Г \\ О"});
        QTest::newRow("variables nothing uses") << TWriter([](TConfigFolderBuilder& c) {
            WriteMenu(c, {{"Г", "О", "GridWindow", "w.ini", 1}});
            TConfigFile& f = c.File("parameters/w.ini");
            ZuzWriteSource(f, "DATASOURCE", {"ID|Код|[USED]"});
            ZuzWriteVariables(c, {{"USED", "", ""}, {"SPARE", "", ""}, {"used2", "", ""}});
            ZuzWriteLinks(f, "EXTRA_LINK", {{"P", "FILTER", "USED2", "X", "=", "", "APP_VARIABLE"}});
        }) << "НЕИСПОЛЬЗУЕМЫХ ПЕРЕМЕННЫХ: "
           << QStringList({"     SPARE", "     used2"});
        // The program's title, its about text and the environment panel use variables too.
        QTest::newRow("variables of the title, the about text and the panel") << TWriter([](TConfigFolderBuilder& c) {
            WriteMenu(c, {{"Г", "О", "GridWindow", "w.ini", 1}});
            GridWindow(c, "w.ini", {});
            ZuzWriteVariables(c, {{"РЕГИОН", "", ""}, {"ГОД", "", ""}, {"МЕНЕДЖЕР", "", ""}, {"SPARE", "", ""}});
            c.File("remote.ini")
                .Section("AUTHORIZATION_PROGRAMM_CONFIG")
                .Key("AUTHORIZATION_PROGRAMM_TITLE", "Учёт [регион]")
                .Key("ABOUT__DESCRIPTION_Lines", "2")
                .Key("ABOUT__DESCRIPTION", "")
                .Key("ABOUT__DESCRIPTION_Line_0", "Демо")
                .Key("ABOUT__DESCRIPTION_Line_1", "Год: [ГОД]")
                .Section("ENVIRONMENT_PANEL")
                .Key("PANEL_VARNAME_Lines", "1")
                .Key("PANEL_VARNAME", "")
                .Key("PANEL_VARNAME_Line_0", "МЕНЕДЖЕР");
        }) << "НЕИСПОЛЬЗУЕМЫХ ПЕРЕМЕННЫХ: "
           << QStringList({"     SPARE"});
        QTest::newRow("hidden windows nothing opens") << TWriter([](TConfigFolderBuilder& c) {
            WriteMenu(c, {{"Г", "Открытое", "GridWindow", "a.ini", 1},
                             {"Г", "Скрытое", "GridWindow", "b.ini", 2, "HIDE"},
                             {"Г", "Вызываемое", "GridWindow", "c.ini", 3, "DISABLE"},
                             {"Г", "Смешанное", "GridWindow", "b.ini", 4, "HIDE;AUTO"}});
            GridWindow(c, "a.ini", {{"Туда", "Inner.GridWindow", 1}});
            c.File("parameters/a.ini").Section("BUTTON_ID1").Key("WINDOW_ID", "3");
            GridWindow(c, "b.ini", {});
            GridWindow(c, "c.ini", {});
        }) << "НЕИСПОЛЬЗУЕМЫХ ОКОН: "
           << QStringList({"     Окно: Г - Скрытое   Код: 2   Файл: b.ini"});
        QTest::newRow("security none has no role findings") << TWriter([](TConfigFolderBuilder& c) {
            WriteMenu(c, {{"Г", "О", "GridWindow", "w.ini", 1}});
            GridWindow(c, "w.ini", {{"Туда", "Inner.GridWindow", 1}});
            c.File("parameters/w.ini").Section("BUTTON_ID1").Key("WINDOW_ID", "1");
        }) << "ОШИБОК ПОДКЛЮЧЕНИЯ РОЛЕЙ: " << QStringList();
    }
    void diagnostics()
    {
        QFETCH(TWriter, writer);
        QFETCH(QString, title);
        QFETCH(QStringList, findings);
        TZuzWindow w;
        writer(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        const QString report = form->DiagnosticReport();
        QStringList found = Section(report, title);
        if (title == QLatin1String("НЕИСПОЛЬЗУЕМЫХ ФАЙЛОВ: "))
            found.sort();
        QCOMPARE(found, findings);
        QVERIFY2(report.contains(title + QString::number(findings.size()) + "\n"), qPrintable(report));
        // Every section is there, in order.
        int at = 0;
        for (const char* t : {"ПОВТОРЯЮЩИХСЯ", "РАЗЛИЧАЮЩИХСЯ", "НЕИСПОЛЬЗУЕМЫХ ФАЙЛОВ", "ССЫЛОК НА НЕСУЩЕСТВУЮЩИЕ ОКНА",
                              "ССЫЛОК НА НЕСУЩЕСТВУЮЩИЕ ФАЙЛЫ", "НЕИСПОЛЬЗУЕМЫХ ПЕРЕМЕННЫХ", "НЕИСПОЛЬЗУЕМЫХ ОКОН",
                              "ОШИБОК ПОДКЛЮЧЕНИЯ РОЛЕЙ"}) {
            const int next = report.indexOf(QString::fromUtf8(t), at);
            QVERIFY2(next >= at, t);
            at = next;
        }
    }

    // A role that may press a button calling a window it may not open.
    void roleMayPressAButtonToAWindowItCannotOpen()
    {
        TZuzWindow w;
        WriteMenu(*w.Cfg, {{"Г", "Главное", "GridWindow", "a.ini", 1}, {"Г", "Вложенное", "GridWindow", "b.ini", 12}});
        GridWindow(*w.Cfg, "a.ini", {{"Туда", "Inner.GridWindow", 5}, {"Ещё", "Inner.GridWindow", 6}});
        w.Cfg->File("parameters/a.ini").Section("BUTTON_ID5").Key("WINDOW_ID", "12");
        w.Cfg->File("parameters/a.ini").Section("BUTTON_ID6").Key("WINDOW_ID", "12");
        GridWindow(*w.Cfg, "b.ini", {});
        TfrmMetaDataTree* form = w.Load([](TKvUlvoSecurityAdapter* s) {
            s->AddRole("Оператор");
            s->AddRole("Старший");
            s->GrantWindowUsageToRoleByName(1, "Оператор");
            s->GrantButtonUsageToRoleByName(1, 5, "Оператор");
            s->GrantWindowUsageToRoleByName(1, "Старший");
            s->GrantWindowUsageToRoleByName(12, "Старший");
            s->GrantButtonUsageToRoleByName(1, 5, "Старший");
            s->GrantButtonUsageToRoleByName(1, 6, "Старший");
        });
        QCOMPARE(ZuzChildTexts(form->RolesNode()), QStringList({"Оператор", "Старший"}));
        QCOMPARE(Section(form->DiagnosticReport(), "ОШИБОК ПОДКЛЮЧЕНИЯ РОЛЕЙ: "),
                 QStringList({"   Роль: Оператор,     Окно: Г - Главное,     Кнопка: Туда,     Недоступно окно: Г - "
                              "Вложенное"}));
    }

    // A button of a master-detail window's detail grid is granted under its stored code (its code
    // plus the detail base): the check finds the roles that hold that grid's button, not those that
    // hold the master's button of the same code.
    void detailButtonRolesAreThoseOfItsStoredCode()
    {
        TZuzWindow w;
        WriteMenu(*w.Cfg, {{"Г", "Заказы", "MasterDetailWindow", "md.ini", 3}, {"Г", "Строки", "GridWindow", "b.ini", 12}});
        TConfigFile& md = w.Cfg->File("parameters/md.ini");
        ZuzWriteButtons(md, "BUTTONS", {{"Добавить", "Inner.Add", 7}});
        ZuzWriteButtons(md, "BUTTONS_FOR_DETAIL", {{"Открыть строки", "Inner.GridWindow", 7}});
        md.Section("BUTTON_ID7").Key("WINDOW_ID", "12");
        ZuzWriteSource(md, "DATASOURCE", {"ID|Код|"});
        ZuzWriteSource(md, "DELTASOURCE", {"ORDER_ID|Заказ|"});
        GridWindow(*w.Cfg, "b.ini", {});
        TfrmMetaDataTree* form = w.Load([](TKvUlvoSecurityAdapter* s) {
            s->AddRole("Мастер");
            s->AddRole("Оператор");
            s->GrantWindowUsageToRoleByName(3, "Мастер");
            s->GrantButtonUsageToRoleByName(3, 7, "Мастер");
            s->GrantWindowUsageToRoleByName(3, "Оператор");
            s->GrantButtonUsageToRoleByName(3, KvStoredButtonCode(7, true), "Оператор");
        });
        QCOMPARE(Section(form->DiagnosticReport(), "ОШИБОК ПОДКЛЮЧЕНИЯ РОЛЕЙ: "),
                 QStringList({"   Роль: Оператор,     Окно: Г - Заказы,     Кнопка: Открыть строки,     Недоступно окно: "
                              "Г - Строки"}));
    }

    void diagnosticsWindowShowsTheReport()
    {
        TZuzWindow w;
        WriteMenu(*w.Cfg, {{"Г", "О", "GridWindow", "none.ini", 1}});
        TfrmMetaDataTree* form = w.Load();
        TTestDialogService dialogs;
        QString shown;
        QString caption;
        dialogs.ExpectModal("frmDiagnostic", [&](QDialog* d) {
            shown = d->findChild<QPlainTextEdit*>()->toPlainText();
            caption = d->windowTitle();
            return int(QDialog::Accepted);
        });
        KvChild<QAction>(form, "actDiagnostic")->trigger();
        QVERIFY(shown.contains("ССЫЛОК НА НЕСУЩЕСТВУЮЩИЕ ФАЙЛЫ: 1"));
        // The window says what it shows (the action's caption), not the editor's "Введите текст".
        QCOMPARE(caption, QStringLiteral("Диагностика"));
        dialogs.ExpectModal("frmTuneReport", [&](QDialog* d) {
            caption = d->windowTitle();
            return int(QDialog::Accepted);
        });
        KvChild<QAction>(form, "actTuneReport")->trigger();
        QCOMPARE(caption, QStringLiteral("Отчет о настройках"));
    }

    // Where a hit in a window file leads.
    void searchHits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("hits"); // "line => node path (final or not)"
        QTest::newRow("button caption") << "Печатать"
                                        << QStringList({"w.ini(О) -> BUTTONS_1 -> Caption = Печатать => МЕНЮ \\ Г \\ О "
                                                        "\\ Кнопки \\ Печатать +"});
        QTest::newRow("button section") << "ОТЧЕТ_"
                                        << QStringList({"w.ini(О) -> BUTTON_ID7 -> REPORT = ОТЧЕТ_1 => МЕНЮ \\ Г \\ О "
                                                        "\\ Кнопки \\ Печатать +"});
        QTest::newRow("source alias") << "orders"
                                      << QStringList({"w.ini(О) -> DATASOURCE -> DATABASENAME = ORDERS => МЕНЮ \\ Г "
                                                      "\\ О \\ Источник +"});
        QTest::newRow("field") << "Сумма"
                               << QStringList({"w.ini(О) -> DATASOURCE -> FIELDCAPTION_Line_1 = Сумма => МЕНЮ \\ Г "
                                               "\\ О \\ Источник \\ Поля \\ TOTAL +"});
        QTest::newRow("sql line beyond the count")
            << "ЛИШНЯЯ" << QStringList({"w.ini(О) -> DATASOURCE -> SQL_Line_5 = ЛИШНЯЯ СТРОКА => МЕНЮ \\ Г \\ О \\ "
                                        "Источник \\ SQL -"});
        QTest::newRow("detail source of a plain window")
            << "детальный" << QStringList({"w.ini(О) -> DELTASOURCE -> FIELDNAME_Line_0 = детальный => МЕНЮ \\ Г \\ О -"});
        QTest::newRow("link") << "KEY_FIELD"
                              << QStringList({"w.ini(О) -> EXTRA_LINK -> PARAM_FIELDTO_Line_0 = KEY_FIELD => МЕНЮ \\ Г "
                                              "\\ О \\ Связи \\ P +"});
    }
    void searchHits()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, hits);
        TZuzWindow w;
        WriteMenu(*w.Cfg, {{"Г", "О", "GridWindow", "w.ini", 1}});
        TConfigFile& f = w.Cfg->File("parameters/w.ini");
        ZuzWriteButtons(f, "BUTTONS", {{"Добавить", "Inner.Add", 1}, {"Печатать", "Inner.Report", 7}});
        f.Section("BUTTON_ID7").Key("REPORT", "ОТЧЕТ_1");
        ZuzWriteSource(f, "DATASOURCE", {"ID|Код|", "TOTAL|Сумма|"}, {}, {"SELECT 1"});
        f.Key("SQL_Line_5", "ЛИШНЯЯ СТРОКА");
        f.Section("DELTASOURCE").Key("FIELDNAME_Line_0", "детальный");
        ZuzWriteLinks(f, "EXTRA_LINK", {{"P", "FILTER", "A", "KEY_FIELD"}});
        TfrmMetaDataTree* form = w.Load();
        QCOMPARE(form->RunSearch(text, true, true, true, true, true), hits.size());
        QListWidget* results = KvChild<QListWidget>(form, "lbxResult");
        QStringList actual;
        for (int i = 0; i < results->count(); ++i) {
            results->setCurrentRow(i);
            {
                TTestDialogService dialogs;
                if (!form->FoundFlags().testBit(i))
                    dialogs.ExpectMessage("Не найден конечный элемент.");
                form->lbxResultDblClick();
            }
            actual << results->item(i)->text() + " => " +
                          TfrmMetaDataTree::GetNodePath(ZuzTree(form)->currentItem(), false) +
                          (form->FoundFlags().testBit(i) ? " +" : " -");
        }
        QCOMPARE(actual, hits);
    }

    // A hit that did not reach its element is written in red, selected or not; a found one in
    // the selection's colours; both 1 pixel from the list's edge.
    void searchResultColours()
    {
        TZuzWindow w;
        WriteMenu(*w.Cfg, {{"Г", "О", "GridWindow", "w.ini", 1}});
        TConfigFile& f = w.Cfg->File("parameters/w.ini");
        ZuzWriteSource(f, "DATASOURCE", {"ID|Код|"}, {}, {"SELECT 1"});
        f.Key("SQL_Line_5", "ЛИШНЯЯ СТРОКА");
        f.Key("SOURCECAPTION", "ЛИШНЯЯ ПОДПИСЬ");
        TfrmMetaDataTree* form = w.Load();
        form->resize(900, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->RunSearch("ЛИШНЯЯ", true, true, true, true, true), 2);
        QListWidget* results = KvChild<QListWidget>(form, "lbxResult");
        QVERIFY(!form->FoundFlags().testBit(0));
        QVERIFY(form->FoundFlags().testBit(1));
        auto redPixels = [results](int ARow) {
            const QRect rect = results->visualItemRect(results->item(ARow));
            const QImage image = results->viewport()->grab(rect).toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
                }
            return count;
        };
        // The first column of a row that holds text, its edge being the background.
        auto textStart = [results](int ARow) {
            const QRect rect = results->visualItemRect(results->item(ARow));
            const QImage image = results->viewport()->grab(rect).toImage();
            const QColor back = image.pixelColor(0, image.height() / 2);
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y) {
                    const QColor c = image.pixelColor(x, y);
                    if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                            std::abs(c.blue() - back.blue()) > 120)
                        return x;
                }
            return -1;
        };
        for (int selected : {0, 1}) {
            results->setCurrentRow(selected);
            QVERIFY2(redPixels(0) > 0, qPrintable(QStringLiteral("selected %1").arg(selected)));
            QCOMPARE(redPixels(1), 0);
            // The texts start 1 pixel from the edge (the letter's own side bearing aside).
            for (int row : {0, 1}) {
                const int start = textStart(row);
                QVERIFY2(start >= 1 && start <= 2, qPrintable(QStringLiteral("row %1 selected %2: %3")
                                                                  .arg(row).arg(selected).arg(start)));
            }
        }
    }

    // The dialog's boxes keep parts out of the search, and its options stay for the next search.
    void searchDialogScope()
    {
        TZuzWindow w;
        WriteMenu(*w.Cfg, {{"Г", "О", "GridWindow", "w.ini", 1}});
        TConfigFile& f = w.Cfg->File("parameters/w.ini");
        ZuzWriteButtons(f, "BUTTONS", {{"ZZ кнопка", "Inner.Add", 1}});
        ZuzWriteSource(f, "DATASOURCE", {"ZZ|ZZ поле|"}, {"ZZ_TABLE|"}, {"SELECT ZZ"});
        f.Key("SOURCECAPTION", "ZZ источник");
        ZuzWriteLinks(f, "EXTRA_LINK", {{"ZZ"}});
        TfrmMetaDataTree* form = w.Load();
        TfrmSearch* dialog = form->SearchDialog();
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmSearch", [](QDialog* d) {
            // The dialog as the user sees it: the size of its design, every caption whole.
            d->show();
            QTest::qWaitForWindowExposed(d);
            [&] { QCOMPARE(d->size(), QSize(295, 211)); }();
            for (QCheckBox* box : d->findChildren<QCheckBox*>())
                [&] {
                    QVERIFY2(box->width() >= box->sizeHint().width() && box->height() >= box->sizeHint().height(),
                             qPrintable(box->text()));
                }();
            KvChild<QLineEdit>(d, "edtText")->setText("  zz ");
            for (const char* name : {"chbButtons", "chbLinks", "chbFields", "chbTables", "chbSQL"})
                KvChild<QCheckBox>(d, name)->setChecked(false);
            return int(QDialog::Accepted);
        });
        dialogs.ExpectMessage("Поиск завершен. Найдено: 1");
        KvChild<QAction>(form, "actSearch")->trigger();
        QListWidget* results = KvChild<QListWidget>(form, "lbxResult");
        QCOMPARE(results->count(), 1);
        QVERIFY(results->item(0)->text().contains("SOURCECAPTION = ZZ источник"));
        QCOMPARE(KvChild<QLineEdit>(dialog, "edtText")->text(), QStringLiteral("  zz "));
        QVERIFY(!KvChild<QCheckBox>(dialog, "chbSQL")->isChecked());
        dialogs.ExpectModal("frmSearch", [](QDialog* d) {
            KvChild<QLineEdit>(d, "edtText")->setText("нет такого");
            return int(QDialog::Accepted);
        });
        dialogs.ExpectMessage("Строка 'нет такого' не найдена.");
        KvChild<QAction>(form, "actSearch")->trigger();
    }

    void tableFieldList()
    {
        TClientDataSet table;
        DefineTable(&table, QString::fromUtf8(KvFieldsConnections));
        QStringList fields;
        for (int i = 0; i < table.FieldCount(); ++i)
            fields << table.Fields(i)->FieldName() + "=" + table.Fields(i)->DisplayLabel();
        QCOMPARE(fields, QStringList({"ACTIVE=Подключать", "ALIAS=Алиас", "TYPE=Тип", "LOGIN=Логин",
                                      "AUTH_TYPE=Авторизация"}));
        DefineTable(&table, "A|x|Первое|B|7|Второе");
        QCOMPARE(table.FieldDefs().Items(0).Size(), 20);
        QCOMPARE(table.FieldDefs().Items(1).Size(), 7);
    }

    void catalogueTables()
    {
        TTestFolders folders;
        TConfigFolderBuilder cfg(folders.Root() + "config");
        cfg.File("standard_buttons.ini")
            .Section("BUTTONSCONFIG_SECTION")
            .Key("STANDARD_BUTTONS_ANYONE_Lines", "2")
            .Key("STANDARD_BUTTONS_ANYONE", "")
            .Key("STANDARD_BUTTONS_ANYONE_Line_0", "0=F5|Обновить|REFRESH|DEFAULT|Inner.Refresh")
            .Key("STANDARD_BUTTONS_ANYONE_Line_1", "1=|-|||")
            .Key("STANDARD_BUTTONS_TKvDBCube_Lines", "1")
            .Key("STANDARD_BUTTONS_TKvDBCube", "")
            .Key("STANDARD_BUTTONS_TKvDBCube_Line_0", "0=F6|Транспонировать|T||Inner.Transpose");
        cfg.File("method_names.ini")
            .Section("PROCEDURES_TKvDBGrid")
            .Line("Inner.Add=Добавление\tДобавляет запись")
            .Line("Inner.Edit=Редактирование")
            .Line("Inner.MasterDetailWindow=Открыть главную и подчинённую таблицу")
            .Section("PROCEDURES_TKVMENUCONFIG")
            .Line("GridWindow=Окно-таблица\tТаблица данных")
            .Line("MasterDetailWindow=Главная и подчинённая таблица\tДве таблицы");
        const QString root = cfg.Write();
        TClientDataSet table;
        FillStandardButtonsTable(root, &table);
        QCOMPARE(Rows(&table), QStringList({"ANYONE|F5|Обновить|REFRESH|DEFAULT|Inner.Refresh",
                                            "TKvDBCube|F6|Транспонировать|T||Inner.Transpose"}));
        FillButtonProceduresTable(root, &table);
        QCOMPARE(Rows(&table), QStringList({"TKvDBGrid|Inner.Add|Добавление|Добавляет запись",
                                            "TKvDBGrid|Inner.Edit|Редактирование|",
                                            // A name longer than its column is kept whole.
                                            "TKvDBGrid|Inner.MasterDetailWindow|Открыть главную и подчинённую таблицу|"}));
        FillMenuProceduresTable(root, &table);
        QCOMPARE(Rows(&table), QStringList({"GridWindow|Окно-таблица|Таблица данных",
                                            "MasterDetailWindow|Главная и подчинённая таблица|Две таблицы"}));
        // Missing files give empty tables.
        FillStandardButtonsTable(root + "none/", &table);
        QCOMPARE(table.RecordCount(), 0);
    }

    void actionsTableKeepsTextsWhole()
    {
        // An action's name is the question it asks; its texts are shown whole, however long.
        TKvEnvironment environment;
        const QString question = "Выберите регион, с которым работает менеджер отдела продаж";
        const QString remark = "Регион задаёт, какие заказы и какие клиенты видны во всех окнах этого "
                               "пользователя до конца его работы с программой";
        environment.Actions().AddAction(question, "INPUTLIST", "REGION;REGION_NAME;REGION_CODE;MANAGER_CODE", "",
                                        remark);
        environment.Actions().AddAction("Имя пользователя", "OUTVARIABLE USERNAME", "USERNAME", "", "");
        TClientDataSet table;
        FillActionsTable(&environment, &table);
        QCOMPARE(Rows(&table), QStringList({question + "|INPUTLIST|REGION;REGION_NAME;REGION_CODE;MANAGER_CODE|" + remark,
                                            "Имя пользователя|OUTVARIABLE USERNAME|USERNAME|"}));
    }

    void linksTableFromText()
    {
        TKvExtraParameters parameters;
        parameters.AddMetaParameter("A", ptOverlay, "F1", "F2", "5", "SW", snInsideLeft);
        parameters.AddMetaParameter("B", ptInfo, "", "", "", "", snGreaterEqual);
        TClientDataSet table;
        FillLinksTableFromText(parameters.ParametersText(), &table);
        QCOMPARE(Rows(&table), QStringList({"0|A|OVERLAY|F1|F2|Внутри слева|5|SW", "1|B|INFO|||>=||"}));
    }

    void runTypeClasses_data()
    {
        QTest::addColumn<QString>("runType");
        QTest::addColumn<QString>("cls");
        QTest::newRow("grid") << "GridWindow" << "TKvDBGrid";
        QTest::newRow("master-detail") << "MasterDetailWindow" << "TKvDBGrid";
        QTest::newRow("cube") << "CubeWindow" << "TKvDBCube";
        QTest::newRow("chart") << "ChartWindow" << "TKvDBChart";
        QTest::newRow("report") << "ReportWindow" << "TKvDBReport";
        QTest::newRow("plan") << "PlanWindow" << "TKvDBPlanGrid";
        QTest::newRow("print report") << "PrintReport" << "";
        QTest::newRow("letter case counts") << "gridwindow" << "";
    }
    void runTypeClasses()
    {
        QFETCH(QString, runType);
        QFETCH(QString, cls);
        QCOMPARE(RunTypeToComponentClass(runType), cls);
    }

    void copyRecords()
    {
        TClientDataSet source;
        DefineTable(&source, "A|10|a|B|10|b");
        source.AppendRecord({"1", "x"});
        source.AppendRecord({"2", "y"});
        source.AppendRecord({"3", "z"});
        TClientDataSet dest;
        KvCopyRecords(&source, &dest, 2);
        QCOMPARE(Rows(&dest), QStringList({"1|x", "2|y"}));
        KvCopyRecords(&source, &dest, -1);
        QCOMPARE(dest.RecordCount(), 3);
    }
};

QTEST_MAIN(TestZuzChecks)
#include "tst_zuz_checks.moc"
