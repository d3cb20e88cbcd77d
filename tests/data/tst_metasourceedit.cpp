// The meta source editor offscreen over SQLite: filling and writing back, duplicate captions,
// the switch list and its whole-word toggle, export and import, the pages greyed by the data
// type and technology, keys shared by several actions, the SQL page (tags, collecting the text,
// search), the named filters and trying the definition out on the result page.
#include "MetaSourceFixture.h"
#include "Cp1251Refusal.h"
#include "RealDialogs.h"
#include "data/KvMetaNamedFilterEditor.h"
#include "data/KvMetaSourceEdit.h"
#include "data/KvMetaSourceSQL.h"
#include "data/KvSQLEditor.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "framework/core/Application.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/testsupport/ScreenInk.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/TextFile.h"
#include "framework/ui/DBGridModel.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace {

// A QUERYTABLE definition touching every part of the form.
void DefineFull(TKvMetaSource& ms)
{
    DefineOrdersTable(ms, dtQueryTable);
    TKvMetaData& md = *ms.MetaData();
    md.Caption = QStringLiteral("Заказы");
    md.SQL.SetText(QStringLiteral("SELECT ID, CUST_ID, QTY, NAME, PRICE FROM ORDERS\nWHERE ID > 0\n"
                                  "/* INSERT NAMEDFILTER BEGIN */ /* INSERT NAMEDFILTER END */"));
    md.DetailFieldNameFrom = QStringLiteral("ID");
    md.DetailFieldNameTo = QStringLiteral("CUST_ID");
    md.DetailFilterType = ftQueryParam;
    md.RefreshAfterPost = true;
    md.GoAfterInsert = aiInserted;
    md.CheckFilter = false;
    md.Editing = true;
    md.FetchAllFlag = true;
    md.SortWithPrimaryKey = true;
    md.BeforeEditScript = QStringLiteral("be");
    md.AfterEditScript = QStringLiteral("ae");
    md.BeforeInsertScript = QStringLiteral("bi");
    md.AfterInsertScript = QStringLiteral("ai");
    md.BeforeDeleteScript = QStringLiteral("bd");
    md.AfterDeleteScript = QStringLiteral("ad");
    md.OnChangeScript = QStringLiteral("oc");
    md.AfterOpenScript = QStringLiteral("ao");
    md.NamedFilters.Add(QStringLiteral("Крупные"), QStringLiteral("QTY > 5"));
    md.NamedFilters.Add(QStringLiteral("Мелкие"), QStringLiteral("QTY <= 5"));
}

QString SectionText(TKvMetaSource& ms, const QString& file)
{
    ms.SaveToFile(file, QStringLiteral("METASOURCE"));
    return ReadTextFile(file);
}

void AppendRow(TClientDataSet* ds, const QStringList& values)
{
    ds->Append();
    for (int i = 0; i < values.size(); ++i)
        ds->Fields(i)->SetAsString(values.at(i));
    ds->Post();
}

QStringList Names(QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// The editor's test dialog double: records what it was asked.
struct TTestDialogLog {
    QStringList Calls;
    int Destroyed = 0;
};

class TFakeTestDialog : public IKvMetaSourceTestDialog {
public:
    explicit TFakeTestDialog(TTestDialogLog& ALog) : FLog(ALog) {}
    ~TFakeTestDialog() override { ++FLog.Destroyed; }
    void Prepare() override { FLog.Calls << QStringLiteral("Prepare"); }
    void Add() override { FLog.Calls << QStringLiteral("Add"); }
    void AddMaket() override { FLog.Calls << QStringLiteral("AddMaket"); }
    void Edit() override { FLog.Calls << QStringLiteral("Edit"); }

private:
    TTestDialogLog& FLog;
};

// The strings dialog answered with the entry at index.
std::function<int(QDialog*)> ChooseEntry(int index, QStringList* offered = nullptr)
{
    return [=](QDialog* d) {
        auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
        if (offered)
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                *offered << tree->topLevelItem(i)->text(0);
        QTreeWidgetItem* item = tree->topLevelItem(index);
        tree->setCurrentItem(item);
        item->setSelected(true);
        return int(mrOk);
    };
}

} // namespace

class TMetaSourceEditTest : public QObject {
    Q_OBJECT
private slots:
    void prepareApplyRoundTrip();
    void rowsAndChoicesOnWriting();
    void duplicateCaptionsRefused_data();
    void duplicateCaptionsRefused();
    void userEndsTheEditor_data();
    void userEndsTheEditor();
    void toggleSwitch_data();
    void textsTheFileCannotHoldRefused();
    void toggleSwitch();
    void switchListInTheForm();
    void gridColumnsInPixels();
    void exportAndImport();
    void greyedByTypeAndTechnology();
    void importAndTheAliasActionsAsTheUserMeetsThem();
    void sharedKeysRunTheFirstEnabledAction();
    void collectSqlText();
    void findInSql();
    void namedFilters();
    void showDataAndTry();
    void recordEditDialogInTheTry();
    void scriptChoosersOnTheirPage();
    void resultGridShowsItsCaptionsWhole();
    void commandsKeepTheChosenRows_data();
    void commandsKeepTheChosenRows();
};

void TMetaSourceEditTest::prepareApplyRoundTrip()
{
    QTemporaryDir dir;
    TKvMetaSource ms;
    DefineFull(ms);
    const QString before = SectionText(ms, dir.filePath("a.ini"));
    TTfrmMetaSourceColumn form;
    auto* edtCaption = KvChild<QLineEdit>(&form, "edtCaption");
    auto* memSQL = KvChild<TKvSQLEditor>(&form, "memSQL");
    form.SetMetaSource(&ms);
    form.Prepare();
    QCOMPARE(KvChild<QTabWidget>(&form, "pcMain")->currentIndex(), 0);
    QCOMPARE(edtCaption->text(), QStringLiteral("Заказы"));
    QVERIFY(KvChild<QRadioButton>(&form, "rbQueryTable")->isChecked());
    QVERIFY(KvChild<QRadioButton>(&form, "rbBDE")->isChecked());
    QVERIFY(KvChild<QRadioButton>(&form, "rbDetailSQLParam")->isChecked());
    QCOMPARE(KvChild<TKvCoolDBGrid>(&form, "grdFields")->DataSet()->RecordCount(), 6);
    QCOMPARE(KvChild<TKvCoolDBGrid>(&form, "grdTables")->DataSet()->RecordCount(), 3);
    QCOMPARE(KvChild<QTreeWidget>(&form, "lvFilters")->topLevelItemCount(), 2);
    QCOMPARE(KvChild<QPlainTextEdit>(&form, "memFilter")->toPlainText(), QStringLiteral("QTY > 5"));
    QCOMPARE(KvChild<TKvComboEdit>(&form, "edtAfterOpen")->Text(), QStringLiteral("ao"));
    form.Apply();
    QCOMPARE(SectionText(ms, dir.filePath("b.ini")), before);

    // Every control reaches the definition.
    edtCaption->setText(QStringLiteral("Другое"));
    KvChild<QRadioButton>(&form, "rbIBX")->setChecked(true);
    KvChild<QRadioButton>(&form, "rbQuery")->setChecked(true);
    KvChild<QRadioButton>(&form, "rbDetailFilter")->setChecked(true);
    KvChild<QComboBox>(&form, "cbAlias")->setEditText(QStringLiteral("FB"));
    KvChild<TKvComboEdit>(&form, "edtPath")->SetText(QStringLiteral("/data/x"));
    KvChild<QLineEdit>(&form, "edtDetailFrom")->setText(QStringLiteral("A"));
    KvChild<QLineEdit>(&form, "edtDetailTo")->setText(QStringLiteral("B"));
    KvChild<QCheckBox>(&form, "chkRefreshAfterPost")->setChecked(false);
    KvChild<QCheckBox>(&form, "chkCheckFilter")->setChecked(true);
    KvChild<QCheckBox>(&form, "chkEditing")->setChecked(false);
    KvChild<QComboBox>(&form, "cbGoAfterInsert")->setCurrentIndex(1);
    KvChild<TKvComboEdit>(&form, "edtOnChange")->SetText(QStringLiteral("changed"));
    memSQL->setPlainText(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    form.Apply();
    const TKvMetaData& md = *ms.MetaData();
    QCOMPARE(md.Caption, QStringLiteral("Другое"));
    QCOMPARE(md.DataTechnology, dtIBX);
    QCOMPARE(md.DataType, dtQuery);
    QCOMPARE(md.DetailFilterType, ftFilter);
    QCOMPARE(md.DataBaseName, QStringLiteral("FB"));
    QCOMPARE(md.Path, QStringLiteral("/data/x"));
    QCOMPARE(md.DetailFieldNameFrom + md.DetailFieldNameTo, QStringLiteral("AB"));
    QVERIFY(!md.RefreshAfterPost && md.CheckFilter && !md.Editing);
    QCOMPARE(md.GoAfterInsert, aiLast);
    QCOMPARE(md.OnChangeScript, QStringLiteral("changed"));
    QCOMPARE(md.SQL.Text().trimmed(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    QCOMPARE(memSQL->Highlighter()->Dialect(), sdFirebird);

    // FETCH_ALL and SORT_WITH_PK go into the copy when clicked.
    KvChild<QCheckBox>(&form, "chkFetchAll")->click();
    QVERIFY(!md.FetchAllFlag);
    KvChild<QCheckBox>(&form, "chkSortWithPK")->click();
    QVERIFY(!md.SortWithPrimaryKey);
}

void TMetaSourceEditTest::rowsAndChoicesOnWriting()
{
    TKvMetaSource ms;
    DefineFull(ms);
    TTfrmMetaSourceColumn form;
    auto* grdFields = KvChild<TKvCoolDBGrid>(&form, "grdFields");
    form.SetMetaSource(&ms);
    form.Prepare();
    // Rows without a table or field name are dropped whatever the rest holds.
    AppendRow(KvChild<TKvCoolDBGrid>(&form, "grdTables")->DataSet(), {"MAIN", "", "X", "ID", "A-B"});
    AppendRow(grdFields->DataSet(), {"", "Пусто", "10", "1", "KEY"});
    AppendRow(grdFields->DataSet(), {"NOTE", "", "", "", ""});
    // "Не обновлять изменения" keeps the stored value.
    KvChild<QComboBox>(&form, "cbGoAfterInsert")->setCurrentIndex(3);
    form.Apply();
    QCOMPARE(ms.MetaTables().Count(), 3);
    QCOMPARE(ms.MetaFields().Count(), 7);
    QCOMPARE(ms.MetaFields().GetMetaField(6)->FieldCaption, QStringLiteral("NOTE")); // empty caption: the name
    QCOMPARE(ms.MetaData()->GoAfterInsert, aiInserted);

    // A definition without fields or tables shows one empty row in each grid.
    TKvMetaSource empty;
    TTfrmMetaSourceColumn form2;
    auto* grdFields2 = KvChild<TKvCoolDBGrid>(&form2, "grdFields");
    form2.SetMetaSource(&empty);
    form2.Prepare();
    QCOMPARE(grdFields2->DataSet()->RecordCount(), 1);
    QCOMPARE(KvChild<TKvCoolDBGrid>(&form2, "grdTables")->DataSet()->RecordCount(), 1);
    form2.Apply();
    QCOMPARE(empty.MetaFields().Count(), 0);

    // Deleting asks first; the last row is only emptied.
    TTestDialogService dialogs;
    grdFields2->DataSet()->Edit();
    grdFields2->DataSet()->Fields(0)->SetAsString(QStringLiteral("ID"));
    grdFields2->DataSet()->Post();
    dialogs.ExpectMessage(QStringLiteral("Удалить строку?"), mrCancel);
    form2.DeleteFieldRow();
    QCOMPARE(grdFields2->DataSet()->Fields(0)->AsString(), QStringLiteral("ID"));
    dialogs.ExpectMessage(QStringLiteral("Удалить строку?"), mrOk);
    form2.DeleteFieldRow();
    QCOMPARE(grdFields2->DataSet()->RecordCount(), 1);
    // The system's question: OK and Cancel under the application's title.
    QCOMPARE(dialogs.Shown().filter(QStringLiteral("Удалить строку?")),
             QStringList(2, Application()->Title() + QStringLiteral(": Удалить строку?")));
    QVERIFY(grdFields2->DataSet()->Fields(0)->IsNull());
    dialogs.VerifyAllUsed();
}

void TMetaSourceEditTest::duplicateCaptionsRefused_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("duplicate");
    QTest::addColumn<int>("row");
    QTest::newRow("same caption") << QStringList{"Имя", "Цена", "Имя"} << "Имя" << 3;
    QTest::newRow("two empty captions") << QStringList{"", "Цена", ""} << "" << 3;
    QTest::newRow("case matters") << QStringList{"имя", "Имя"} << QString() << 0;
}

void TMetaSourceEditTest::duplicateCaptionsRefused()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, duplicate);
    QFETCH(int, row);
    TKvMetaSource ms;
    ms.MetaData()->Caption = QStringLiteral("Старое");
    int saves = 0;
    ms.OnSave = [&](QObject*) { ++saves; };
    TTfrmMetaSourceColumn form;
    auto* grdFields = KvChild<TKvCoolDBGrid>(&form, "grdFields");
    form.SetMetaSource(&ms);
    form.Prepare();
    grdFields->DeleteAll();
    for (int i = 0; i < captions.size(); ++i)
        AppendRow(grdFields->DataSet(), {QStringLiteral("F%1").arg(i), captions.at(i)});
    KvChild<QLineEdit>(&form, "edtCaption")->setText(QStringLiteral("Новое"));
    TTestDialogService dialogs;
    if (row > 0) {
        dialogs.ExpectMessage(QStringLiteral("Найдены повторяющиеся подписи к полям: ") + duplicate);
        QVERIFY(!form.CheckAndApply());
        QCOMPARE(KvChild<QTabWidget>(&form, "pcMain")->currentWidget(), KvChild<QWidget>(&form, "tsFields"));
        QCOMPARE(grdFields->DataSet()->RecNo(), row);
        QCOMPARE(grdFields->CurrentColumn(), 1);
        QCOMPARE(ms.Caption(), QStringLiteral("Старое"));
        QCOMPARE(saves, 0);
    } else {
        QVERIFY(form.CheckAndApply());
        QCOMPARE(ms.Caption(), QStringLiteral("Новое"));
        QCOMPARE(saves, 1);
    }
    dialogs.VerifyAllUsed();
}

void TMetaSourceEditTest::userEndsTheEditor_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("duplicate"); // two fields captioned alike: OK is refused first
    QTest::addColumn<bool>("saved");
    QTest::newRow("Esc") << "escape" << false << false;
    QTest::newRow("Отмена") << "cancel" << false << false;
    QTest::newRow("Ок") << "ok" << false << true;
    QTest::newRow("Enter in the caption") << "enter" << false << true;
    QTest::newRow("Ок refused, then Esc") << "escape" << true << false;
}

// The editor as the administrator ends it, the source read back after each end: Esc and
// "Отмена" leave it as it was, "Ок" and Enter write what was typed and nothing else; duplicate
// captions keep the form open with what was typed.
// The source's name typed with "✓" and a field caption with "ü" (the window file is code page
// 1251) are refused at OK naming the field, while the editor stays open with everything typed;
// mended, OK takes them.
void TMetaSourceEditTest::textsTheFileCannotHoldRefused()
{
    TKvMetaSource ms;
    DefineFull(ms);
    QStringList refused;
    bool stayed = false, captionStayed = false;
    QString captionColumn;
    TRealDialogs real;
    QString first, second;
    real.Then([&](QWidget* d) {
        auto* caption = KvChild<QLineEdit>(d, "edtCaption");
        QTest::mouseClick(caption, Qt::LeftButton);
        QTest::keyClick(caption, Qt::Key_A, Qt::ControlModifier);
        KvTypeText(caption, QStringLiteral("Orders ✓"));
        TClientDataSet* fields = KvChild<TKvCoolDBGrid>(d, "grdFields")->DataSet();
        fields->First();
        fields->Edit();
        fields->FieldByName(QStringLiteral("FIELDCAPTION"))->SetAsString(QStringLiteral("Müller"));
        fields->Post();
        auto* ok = KvChild<QPushButton>(d, "btnOk");
        QTest::mouseClick(ok, Qt::LeftButton);
        captionStayed = d->isVisible() && fields->FieldByName(QStringLiteral("FIELDCAPTION"))->AsString() == QStringLiteral("Müller");
        fields->Edit();
        fields->FieldByName(QStringLiteral("FIELDCAPTION"))->SetAsString(QStringLiteral("Mueller"));
        fields->Post();
        QTest::mouseClick(ok, Qt::LeftButton);
        stayed = d->isVisible() && KvWaitForFocus(caption) && caption->selectedText() == QStringLiteral("✓");
        QTest::keyClicks(caption, QStringLiteral("!"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    real.Then(KvReadAndPress(first, QStringLiteral("ОК")));
    real.Then(KvReadAndPress(second, QStringLiteral("ОК")));
    QVERIFY(KvEditMetaSource(ms));
    QVERIFY2(real.Done(), qPrintable(real.Report()));
    QVERIFY2(first.contains(QStringLiteral("символ «ü» (U+00FC)")), qPrintable(first));
    QVERIFY2(second.contains(QStringLiteral("Поле «Название источника»: символ «✓» (U+2713)")), qPrintable(second));
    QVERIFY(captionStayed);
    QVERIFY(stayed);
    QCOMPARE(ms.MetaData()->Caption, QStringLiteral("Orders !"));
    QCOMPARE(ms.MetaFields().GetMetaField(0)->FieldCaption, QStringLiteral("Mueller"));
}

void TMetaSourceEditTest::userEndsTheEditor()
{
    QFETCH(QString, end);
    QFETCH(bool, duplicate);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    TKvMetaSource ms;
    DefineFull(ms);
    if (duplicate)
        ms.MetaFields().GetMetaField(1)->FieldCaption = ms.MetaFields().GetMetaField(0)->FieldCaption;
    const QString before = SectionText(ms, dir.filePath(QStringLiteral("before.txt")));
    TTestDialogService dialogs;
    bool stayed = false;
    dialogs.ExpectModal(QStringLiteral("TfrmMetaSourceColumn"), [&](QDialog* d) {
        d->show();
        d->activateWindow();
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto* caption = KvChild<QLineEdit>(d, "edtCaption");
            QTest::mouseClick(caption, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), caption);
            QTest::keyClick(caption, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(caption, QStringLiteral("Orders2"));
            if (duplicate) {
                dialogs.ExpectMessage(QStringLiteral("Найдены повторяющиеся подписи к полям: "));
                QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
                stayed = d->isVisible() && d->result() == 0
                         && KvChild<QLineEdit>(d, "edtCaption")->text() == QStringLiteral("Orders2");
            }
            if (end == QLatin1String("escape"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (end == QLatin1String("cancel"))
                QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
            else if (end == QLatin1String("ok"))
                QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }();
        return d->result();
    });
    QCOMPARE(KvEditMetaSource(ms), saved);
    dialogs.VerifyAllUsed();
    QCOMPARE(stayed, duplicate);
    const QString after = SectionText(ms, dir.filePath(QStringLiteral("after.txt")));
    QString expected = before;
    if (saved)
        expected.replace(QStringLiteral("SOURCECAPTION=Заказы"), QStringLiteral("SOURCECAPTION=Orders2"));
    const QStringList afterLines = after.split(QStringLiteral("\r\n")), expectedLines = expected.split(QStringLiteral("\r\n"));
    for (int i = 0; i < qMin(afterLines.size(), expectedLines.size()); ++i)
        QCOMPARE(afterLines.at(i), expectedLines.at(i));
    QCOMPARE(afterLines.size(), expectedLines.size());
    QCOMPARE(ms.Caption(), saved ? QStringLiteral("Orders2") : QStringLiteral("Заказы"));
}

void TMetaSourceEditTest::toggleSwitch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("HIDE beside CUBE_HIDE is added") << "CUBE_HIDE;KEY" << "HIDE" << "" << "CUBE_HIDE;KEY;HIDE";
    QTest::newRow("HIDE removed, CUBE_HIDE kept") << "HIDE;CUBE_HIDE;KEY" << "HIDE" << "" << "CUBE_HIDE;KEY";
    QTest::newRow("CUBE_HIDE removed, HIDE kept") << "CUBE_HIDE;HIDE" << "CUBE_HIDE" << "" << "HIDE";
    QTest::newRow("the value after the word stays") << "PAGE Основное;KEY" << "PAGE" << "" << " Основное;KEY";
    QTest::newRow("from the middle") << "KEY;HIDE;FOCUS" << "HIDE" << "" << "KEY;FOCUS";
    QTest::newRow("every occurrence") << "HIDE;KEY;HIDE" << "HIDE" << "" << "KEY";
    QTest::newRow("into an empty text") << "" << "KEY" << "" << "KEY";
    QTest::newRow("after a trailing ;") << "HIDE;" << "KEY" << "" << "HIDE;KEY";
    QTest::newRow("with a value") << "KEY" << "WINDOW" << "15" << "KEY;WINDOW 15";
}

void TMetaSourceEditTest::toggleSwitch()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(TTfrmMetaSourceColumn::ToggleSwitch(text, word, value), expected);
}

// The columns of the fields and tables grids are as wide as their pixel widths times the screen's
// factor (width / 1024, held between 1 and 1.6), not that many characters: opened, the fields page
// shows "Поле", "Метка", "Ширина" and "Порядок" side by side.
void TMetaSourceEditTest::gridColumnsInPixels()
{
    TKvMetaSource ms;
    ms.MetaFields().AddMetaField("ID", "Номер", "KEY", "", "");
    TTfrmMetaSourceColumn form;
    form.SetMetaSource(&ms);
    form.Prepare();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    KvChild<QTabWidget>(&form, "pcMain")->setCurrentWidget(KvChild<QWidget>(&form, "tsFields"));
    QCoreApplication::processEvents();
    const double factor = qBound(1.0, QGuiApplication::primaryScreen()->geometry().width() / 1024.0, 1.6);
    const struct {
        const char* Grid;
        QList<int> Widths;
    } grids[] = {{"grdFields", {120, 120, 45, 45, 300}}, {"grdTables", {100, 100, 100, 80, 250}}};
    for (const auto& g : grids) {
        auto* grid = KvChild<TKvCoolDBGrid>(&form, g.Grid);
        const int slack = grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 4;
        QCOMPARE(grid->horizontalHeader()->count(), g.Widths.size());
        for (int c = 0; c < g.Widths.size(); ++c) {
            const int wanted = int(g.Widths.at(c) * factor);
            const int shown = grid->columnWidth(c);
            const int title = grid->horizontalHeader()->sectionSizeHint(c);
            QVERIFY2(shown >= wanted - slack && shown <= qMax(wanted + slack, title),
                     qPrintable(QStringLiteral("%1 column %2: %3 pixels, wanted %4").arg(g.Grid).arg(c).arg(shown).arg(wanted)));
        }
    }
    auto* fields = KvChild<TKvCoolDBGrid>(&form, "grdFields");
    const QStringList cut = KvColumnTitlesNotShown(fields);
    QVERIFY2(!cut.join(' ').contains(QStringLiteral("Порядок")), qPrintable(cut.join("; ")));
}

void TMetaSourceEditTest::switchListInTheForm()
{
    const QStringList& lines = TTfrmMetaSourceColumn::SwitchLines();
    QCOMPARE(lines.size(), 63);
    QCOMPARE(lines.at(lines.indexOf("RELATED") + 1), QString());
    QCOMPARE(lines.at(lines.indexOf("CUBE_FORMAT") + 1), QString());
    QCOMPARE(lines.last(), QStringLiteral("GRAPH_COLOR"));
    QCOMPARE(TTfrmMetaSourceColumn::SwitchHelp("KEY"), QStringLiteral("Первичный ключ. Полей может быть несколько."));

    TKvMetaSource ms;
    ms.MetaFields().AddMetaField("ID", "Номер", "CUBE_HIDE;KEY", "", "");
    int menuCalls = 0;
    QString runType = QStringLiteral("not asked");
    ms.OnChooseMenuItem = [&](QObject*, int& code, const QString& AMethod) {
        ++menuCalls;
        runType = AMethod;
        code = 15;
        return true;
    };
    TTfrmMetaSourceColumn form;
    auto* lbSwitches = KvChild<QListWidget>(&form, "lbSwitches");
    form.SetMetaSource(&ms);
    form.Prepare();
    KvChild<QTabWidget>(&form, "pcMain")->setCurrentWidget(KvChild<QWidget>(&form, "tsFields"));
    lbSwitches->setCurrentRow(lines.indexOf("HIDE"));
    QCOMPARE(KvChild<QPlainTextEdit>(&form, "memHelp")->toPlainText(),
             QStringLiteral("Поле не показывается в таблице"));
    TClientDataSet* fields = KvChild<TKvCoolDBGrid>(&form, "grdFields")->DataSet();
    auto switches = [&] { return fields->FieldByName("FIELDSWITCH")->AsString(); };
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+H")));
    QCOMPARE(switches(), QStringLiteral("CUBE_HIDE;KEY;HIDE"));
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+H")));
    QCOMPARE(switches(), QStringLiteral("CUBE_HIDE;KEY"));
    // WINDOW takes the code of the menu item chosen; removing it asks nothing.
    lbSwitches->setCurrentRow(lines.indexOf("WINDOW"));
    form.AddSwitch();
    QCOMPARE(switches(), QStringLiteral("CUBE_HIDE;KEY;WINDOW 15"));
    QCOMPARE(runType, QString()); // every window of the menu is offered
    form.AddSwitch();
    QCOMPARE(switches(), QStringLiteral("CUBE_HIDE;KEY; 15"));
    QCOMPARE(menuCalls, 1);
    // An empty line toggles nothing.
    lbSwitches->setCurrentRow(lines.indexOf("RELATED") + 1);
    form.AddSwitch();
    QCOMPARE(switches(), QStringLiteral("CUBE_HIDE;KEY; 15"));
}

void TMetaSourceEditTest::exportAndImport()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("MetaSource.txt");
    TKvMetaSource ms;
    DefineFull(ms);
    TTfrmMetaSourceColumn form;
    auto* edtCaption = KvChild<QLineEdit>(&form, "edtCaption");
    auto* grdFields = KvChild<TKvCoolDBGrid>(&form, "grdFields");
    form.SetMetaSource(&ms);
    form.Prepare();
    edtCaption->setText(QStringLiteral("Экспорт"));
    TTestDialogService dialogs;
    dialogs.ExpectFile(file);
    form.Export();
    QCOMPARE(ms.Caption(), QStringLiteral("Экспорт")); // the form was written first
    TKvMetaSource back;
    back.LoadFromFile(file, "METASOURCE");
    QCOMPARE(back.Caption(), QStringLiteral("Экспорт"));
    QCOMPARE(back.MetaFields().Count(), 6);
    QCOMPARE(back.NamedFilters().Count(), 2);
    QVERIFY(dialogs.Shown().join('\n').contains(QStringLiteral("Текстовые файлы")));

    // Import fills the form again from the file.
    edtCaption->setText(QStringLiteral("Изменено"));
    grdFields->DeleteAll();
    dialogs.ExpectFile(file);
    form.Import();
    QCOMPARE(edtCaption->text(), QStringLiteral("Экспорт"));
    QCOMPARE(grdFields->DataSet()->RecordCount(), 6);
    // A cancelled dialog changes nothing.
    dialogs.ExpectFile(QString());
    form.Import();
    QCOMPARE(edtCaption->text(), QStringLiteral("Экспорт"));
    dialogs.VerifyAllUsed();
}

// In the shown editor: "Импорт" opens the save dialog of "Экспорт" proposing "MetaSource.txt", and
// the file typed there (confirmed where the dialog asks) fills the form again. With a technology
// other than BDE the two table-alias commands stay on the tables page's tool bar, greyed.
void TMetaSourceEditTest::importAndTheAliasActionsAsTheUserMeetsThem()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saved.txt"));
    TKvMetaSource ms;
    DefineFull(ms);
    ms.SaveToFile(file, QStringLiteral("METASOURCE"));
    TTfrmMetaSourceColumn form;
    form.SetMetaSource(&ms);
    form.Prepare();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* pcMain = KvChild<QTabWidget>(&form, "pcMain");
    auto* edtCaption = KvChild<QLineEdit>(&form, "edtCaption");
    auto toolButton = [&](const char* APage, const QString& ACaption) -> QToolButton* {
        for (QToolButton* b : KvChild<QWidget>(&form, APage)->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->text() == ACaption)
                return b;
        return nullptr;
    };

    pcMain->setCurrentWidget(KvChild<QWidget>(&form, "tsDataBases"));
    edtCaption->setText(QStringLiteral("Изменено"));
    QToolButton* import = toolButton("tsDataBases", QStringLiteral("Импорт"));
    QVERIFY(import && import->isVisible());
    int acceptMode = -1;
    QString proposed;
    TRealDialogs dialogs;
    dialogs.Then([&](QWidget* d) {
        auto* fileDialog = qobject_cast<QFileDialog*>(d);
        if (!fileDialog)
            return;
        acceptMode = int(fileDialog->acceptMode());
        auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        proposed = name ? name->text() : QString();
        TRealDialogs::TypeInto([](QWidget* w) { return w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); },
                               file)(d);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // The file is there: the dialog asks before taking it, as it does for "Экспорт".
    dialogs.Then(TRealDialogs::PressRole(QDialogButtonBox::YesRole));
    QTest::mouseClick(import, Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(dialogs.Done(), qPrintable(dialogs.Report()), 20000);
    QCOMPARE(acceptMode, int(QFileDialog::AcceptSave));
    QCOMPARE(proposed, QStringLiteral("MetaSource.txt"));
    QCOMPARE(edtCaption->text(), QStringLiteral("Заказы"));

    for (const char* technology : {"rbIBX", "rbADO", "rbBDE"}) {
        pcMain->setCurrentWidget(KvChild<QWidget>(&form, "tsDataBases"));
        auto* rb = KvChild<QRadioButton>(&form, technology);
        QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(8, rb->height() / 2));
        QVERIFY(rb->isChecked());
        pcMain->setCurrentWidget(KvChild<QWidget>(&form, "tsTables"));
        const bool bde = QByteArray(technology) == "rbBDE";
        for (const QString& caption : {QStringLiteral("Установить алиас таблицам"), QStringLiteral("Очистить алиасы у таблиц")}) {
            QToolButton* b = toolButton("tsTables", caption);
            QVERIFY2(b && b->defaultAction()->isVisible(), qPrintable(caption));
            QCOMPARE(b->isEnabled(), bde);
        }
    }
}

void TMetaSourceEditTest::greyedByTypeAndTechnology()
{
    TKvMetaSource ms;
    DefineFull(ms);
    TTfrmMetaSourceColumn form;
    auto* rbQuery = KvChild<QRadioButton>(&form, "rbQuery");
    auto* grdTables = KvChild<TKvCoolDBGrid>(&form, "grdTables");
    auto* memSQL = KvChild<TKvSQLEditor>(&form, "memSQL");
    auto* chkRefreshAfterPost = KvChild<QCheckBox>(&form, "chkRefreshAfterPost");
    auto* cbAlias = KvChild<QComboBox>(&form, "cbAlias");
    auto* actTest = KvChild<QAction>(&form, "actTest");
    auto* actSetup = KvChild<QAction>(&form, "actSetup");
    auto* rbADO = KvChild<QRadioButton>(&form, "rbADO");
    auto* edtPath = KvChild<TKvComboEdit>(&form, "edtPath");
    form.SetMetaSource(&ms);
    form.Prepare();
    QAction* showTables = form.ActionByCaption("Показать таблицы");
    QAction* tag = form.ActionByCaption("Вставить тэг");
    rbQuery->setChecked(true);
    QVERIFY(!grdTables->isEnabled() && !KvChild<QToolBar>(&form, "tbTables")->isEnabled() && !showTables->isEnabled());
    QVERIFY(memSQL->isEnabled() && tag->isEnabled());
    QVERIFY(!chkRefreshAfterPost->isEnabled());
    KvChild<QRadioButton>(&form, "rbTable")->setChecked(true);
    QVERIFY(grdTables->isEnabled() && showTables->isEnabled());
    QVERIFY(!memSQL->isEnabled() && !tag->isEnabled());
    QVERIFY(chkRefreshAfterPost->isEnabled());

    KvChild<QRadioButton>(&form, "rbCustom")->setChecked(true);
    QVERIFY(!rbQuery->isEnabled() && !cbAlias->isEnabled() && !actTest->isEnabled());
    KvChild<QRadioButton>(&form, "rbClientDataset")->setChecked(true);
    QVERIFY(!rbQuery->isEnabled() && cbAlias->isEnabled() && !actSetup->isEnabled());
    rbADO->setChecked(true);
    QVERIFY(rbQuery->isEnabled());
    QVERIFY(cbAlias->findText("EXCEL") >= 0); // the source's ADO connections
    cbAlias->setEditText("CUSTOM");
    QVERIFY(actSetup->isEnabled() && !edtPath->Enabled());
    cbAlias->setEditText("EXCEL");
    QVERIFY(!actSetup->isEnabled() && edtPath->Enabled());
    KvChild<QRadioButton>(&form, "rbBDE")->setChecked(true);
    QVERIFY(!actSetup->isEnabled() && !edtPath->Enabled() && actTest->isEnabled());
    QCOMPARE(memSQL->Highlighter()->Dialect(), sdStandard);
    KvChild<QRadioButton>(&form, "rbIBX")->setChecked(true);
    QCOMPARE(memSQL->Highlighter()->Dialect(), sdFirebird);

    // "Настроить" puts the typed connection string into the copy.
    rbADO->setChecked(true);
    cbAlias->setEditText("CUSTOM");
    TTestDialogService dialogs;
    dialogs.ExpectInput(QStringLiteral("Строка подключения"), QStringLiteral("DSN=orders"));
    actSetup->trigger();
    QCOMPARE(ms.MetaData()->ConnectionString, QStringLiteral("DSN=orders"));
    QCOMPARE(ms.GetConnectionString(), QStringLiteral("DSN=orders"));
    dialogs.VerifyAllUsed();
}

void TMetaSourceEditTest::sharedKeysRunTheFirstEnabledAction()
{
    TOrdersDatabase db;
    TKvMetaSource ms;
    DefineFull(ms);
    QStringList connected;
    ms.OnDBConnect = [&](QObject*, const QString& name) { connected << name; };
    TTfrmMetaSourceColumn form;
    auto* pcMain = KvChild<QTabWidget>(&form, "pcMain");
    auto* tsTables = KvChild<QWidget>(&form, "tsTables");
    auto* lbTables = KvChild<QListWidget>(&form, "lbTables");
    auto* lbTableFields = KvChild<QListWidget>(&form, "lbTableFields");
    auto* grdTables = KvChild<TKvCoolDBGrid>(&form, "grdTables");
    auto* memSQL = KvChild<TKvSQLEditor>(&form, "memSQL");
    form.SetMetaSource(&ms);
    form.Prepare();
    TTestDialogService dialogs;

    // Tables page: Ctrl+T shows the tables (not "Вставить таблицу"), Ctrl+F the fields.
    pcMain->setCurrentWidget(tsTables);
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+T")));
    QCOMPARE(connected, QStringList{"MAIN"});
    QStringList tables = Names(lbTables);
    QVERIFY2(tables.contains("ORDERS") && tables.contains("STATES"), qPrintable(tables.join(',')));
    lbTables->setCurrentRow(tables.indexOf("ORDERS"));
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+F")));
    QCOMPARE(Names(lbTableFields), (QStringList{"ID", "CUST_ID", "QTY", "NAME", "PRICE"}));
    // With the first action off, the second of the key runs.
    form.ActionByCaption("Показать таблицы")->setEnabled(false);
    grdTables->DataSet()->First();
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+T")));
    QCOMPARE(grdTables->DataSet()->FieldByName("TABLENAME")->AsString(), QStringLiteral("ORDERS"));
    lbTableFields->setCurrentRow(0);
    form.ActionByCaption("Показать поля")->setEnabled(false);
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+F")));
    QCOMPARE(grdTables->DataSet()->FieldByName("TABLEINDEXNAME")->AsString(), QStringLiteral("ID"));

    // SQL page: Ctrl+T inserts a tag at the caret (the first action of the page with that key).
    pcMain->setCurrentWidget(KvChild<QWidget>(&form, "tsSQL"));
    memSQL->setPlainText(QStringLiteral("SELECT * FROM ORDERS WHERE ID > 0 "));
    memSQL->moveCursor(QTextCursor::End);
    QStringList offered;
    dialogs.ExpectModal("KvStringsDialog", ChooseEntry(1, &offered));
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+T")));
    QCOMPARE(offered.size(), 3);
    QCOMPARE(memSQL->toPlainText(),
             QStringLiteral("SELECT * FROM ORDERS WHERE ID > 0 /* INSERT USERFILTER BEGIN */ /* INSERT USERFILTER END */"));
    // A key of another page does nothing here; a key without an enabled action neither.
    pcMain->setCurrentWidget(KvChild<QWidget>(&form, "tsResult"));
    QVERIFY(!form.RunShortcut(QKeySequence("Ctrl+T")));
    pcMain->setCurrentWidget(tsTables);
    KvChild<QRadioButton>(&form, "rbQuery")->setChecked(true);
    QVERIFY(!form.RunShortcut(QKeySequence("Ctrl+T")));
    dialogs.VerifyAllUsed();
}

void TMetaSourceEditTest::collectSqlText()
{
    TOrdersDatabase db;
    TKvMetaSource ms;
    DefineFull(ms);
    QStringList connected;
    ms.OnDBConnect = [&](QObject*, const QString& name) { connected << name; };
    TTfrmMetaSourceColumn form;
    auto* memSQL = KvChild<TKvSQLEditor>(&form, "memSQL");
    auto* grdTables = KvChild<TKvCoolDBGrid>(&form, "grdTables");
    form.SetMetaSource(&ms);
    form.Prepare();
    memSQL->setPlainText(QStringLiteral("old text"));
    TTestDialogService dialogs;
    dialogs.ExpectMessage(QStringLiteral("Собрать текст запроса из связей таблиц"), mrCancel);
    form.ActionByCaption("Собрать текст запроса")->trigger();
    QCOMPARE(memSQL->toPlainText(), QStringLiteral("old text"));
    QVERIFY(connected.isEmpty());

    // The collected text comes from the tables written into the copy just before.
    grdTables->DataSet()->Last();
    grdTables->DataSet()->Edit();
    grdTables->DataSet()->FieldByName("TABLERELATION")->SetAsString(QStringLiteral("CUST_ID-CUST"));
    grdTables->DataSet()->Post();
    dialogs.ExpectMessage(QStringLiteral("Собрать текст запроса из связей таблиц"), mrOk);
    KvChild<QTabWidget>(&form, "pcMain")->setCurrentWidget(KvChild<QWidget>(&form, "tsSQL"));
    form.ActionByCaption("Вставить тэг")->setEnabled(false);
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+T")));
    const QString collected = memSQL->toPlainText();
    QCOMPARE(connected, QStringList{"MAIN"});
    QVERIFY2(collected.contains("ORDERS") && collected.contains("CUSTOMERS"), qPrintable(collected));
    QCOMPARE(collected, ms.SQLPart().CollectSQL().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    dialogs.VerifyAllUsed();
}

void TMetaSourceEditTest::findInSql()
{
    TKvMetaSource ms;
    TTfrmMetaSourceColumn form;
    auto* memSQL = KvChild<TKvSQLEditor>(&form, "memSQL");
    form.SetMetaSource(&ms);
    form.Prepare();
    KvChild<QRadioButton>(&form, "rbQuery")->setChecked(true);
    memSQL->setPlainText(QStringLiteral("SELECT QTY FROM ORDERS\nWHERE QTY > 1 ORDER BY qty"));
    TTestDialogService dialogs;
    dialogs.ExpectInput(QStringLiteral("Введите строку"), QStringLiteral("qty"));
    form.Find();
    QCOMPARE(memSQL->textCursor().selectionStart(), 7);
    form.FindNext();
    QCOMPARE(memSQL->textCursor().selectionStart(), 29);
    form.FindNext();
    QCOMPARE(memSQL->textCursor().selectionStart(), 46);
    dialogs.ExpectMessage(QStringLiteral("qty не найдено"));
    form.FindNext();
    dialogs.ExpectInput(QStringLiteral("Введите строку"), QStringLiteral("NOPE"));
    dialogs.ExpectMessage(QStringLiteral("NOPE не найдено"));
    form.Find();
    // The font steps by 2 points and not below 8.
    const int size = memSQL->FontSize();
    form.FontLarger();
    QCOMPARE(memSQL->FontSize(), size + 2);
    memSQL->SetFontSize(8);
    form.FontSmaller();
    QCOMPARE(memSQL->FontSize(), 8);
    dialogs.VerifyAllUsed();
}

void TMetaSourceEditTest::namedFilters()
{
    TOrdersDatabase db;
    TKvMetaSource ms;
    DefineFull(ms);
    ms.MetaData()->DataType = dtQuery;
    TTfrmMetaSourceColumn form;
    auto* lvFilters = KvChild<QTreeWidget>(&form, "lvFilters");
    auto* memFilter = KvChild<QPlainTextEdit>(&form, "memFilter");
    form.SetMetaSource(&ms);
    form.Prepare();
    TTestDialogService dialogs;

    dialogs.ExpectModal("frmMetaNamedFilter", [](QDialog* d) {
        auto* f = qobject_cast<TfrmMetaNamedFilter*>(d);
        KvChild<QLineEdit>(f, "edtName")->setText(QStringLiteral("Один"));
        KvChild<QPlainTextEdit>(f, "memText")->setPlainText(QStringLiteral("ID = 1"));
        return int(mrOk);
    });
    form.AddFilter();
    QCOMPARE(ms.NamedFilters().Count(), 3);
    QCOMPARE(lvFilters->currentItem()->text(0), QStringLiteral("Один"));
    QCOMPARE(memFilter->toPlainText(), QStringLiteral("ID = 1"));

    form.MoveFilter(-1);
    QCOMPARE(ms.NamedFilters().GetItem(1)->FilterName, QStringLiteral("Один"));
    QCOMPARE(lvFilters->currentItem()->text(0), QStringLiteral("Один"));
    form.MoveFilter(-1);
    form.MoveFilter(-1); // nothing at the top
    QCOMPARE(ms.NamedFilters().GetItem(0)->FilterName, QStringLiteral("Один"));

    dialogs.ExpectModal("frmMetaNamedFilter", [](QDialog* d) {
        auto* f = qobject_cast<TfrmMetaNamedFilter*>(d);
        if (KvChild<QLineEdit>(f, "edtName")->text() != QStringLiteral("Один"))
            return int(mrCancel);
        KvChild<QPlainTextEdit>(f, "memText")->setPlainText(QStringLiteral("ID IN (1, 4)"));
        return int(mrOk);
    });
    form.EditFilter();
    QCOMPARE(ms.NamedFilters().GetItem(0)->FilterText, QStringLiteral("ID IN (1, 4)"));

    // The SQL with the filter between the tags, and the data it gives.
    dialogs.ExpectModal("frmKvMetaSourceSQL", [](QDialog* d) {
        auto* editor = d->findChild<TKvSQLEditor*>();
        return editor->toPlainText().contains(
                   QStringLiteral("/* INSERT NAMEDFILTER BEGIN */ AND ID IN (1, 4) /* INSERT NAMEDFILTER END */"))
                   ? int(mrOk)
                   : int(mrCancel);
    });
    form.PreviewFilter();
    int rows = 0;
    dialogs.ExpectModal("frmKvMetaSourceShow", [&](QDialog* d) {
        rows = qobject_cast<TDBGridModel*>(d->findChild<QTableView*>()->model())->rowCount();
        return int(mrOk);
    });
    form.TestFilter();
    QCOMPARE(rows, 2);

    dialogs.ExpectMessage(QStringLiteral("Вы действительно ходтите удалить фильтр \"Один\"?"), mrCancel);
    form.DeleteFilter();
    QCOMPARE(ms.NamedFilters().Count(), 3);
    dialogs.ExpectMessage(QStringLiteral("Вы действительно ходтите удалить фильтр \"Один\"?"), mrOk);
    form.DeleteFilter();
    QCOMPARE(ms.NamedFilters().Count(), 2);

    // Without a selection each action says so.
    lvFilters->setCurrentItem(nullptr);
    QCOMPARE(memFilter->toPlainText(), QString());
    dialogs.ExpectMessage(QStringLiteral("Не выбран фильтр для редактирования"));
    form.EditFilter();
    dialogs.ExpectMessage(QStringLiteral("Не выбран фильтр для удаления"));
    form.DeleteFilter();
    dialogs.ExpectMessage(QStringLiteral("Не выбран фильтр для просмотра"));
    form.PreviewFilter();
    dialogs.ExpectMessage(QStringLiteral("Не выбран фильтр для тестирования"));
    form.TestFilter();
    dialogs.VerifyAllUsed();
}

void TMetaSourceEditTest::showDataAndTry()
{
    TOrdersDatabase db;
    TTestDialogLog log;
    QList<TKvMetaSource*> madeOn;
    KvSetMetaSourceTestDialogFactory([&](TKvMetaSource* source, QWidget*) {
        madeOn << source;
        return std::make_unique<TFakeTestDialog>(log);
    });
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    DefineOrdersTable(*ms);
    TTfrmMetaSourceColumn form;
    auto* pcMain = KvChild<QTabWidget>(&form, "pcMain");
    auto* grdResult = KvChild<QTableView>(&form, "grdResult");
    auto* grdFields = KvChild<TKvCoolDBGrid>(&form, "grdFields");
    form.SetMetaSource(ms);
    form.Prepare();
    pcMain->setCurrentWidget(KvChild<QWidget>(&form, "tsResult"));
    TTestDialogService dialogs;

    // Without a test dialog the try asks to open the source first.
    dialogs.ExpectMessage(QStringLiteral("Открыть источник?"), mrCancel);
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+F2")));
    QVERIFY(log.Calls.isEmpty());

    // "Показать данные": the grid shows the data; a new dialog is made and prepared.
    KvChild<QLineEdit>(&form, "edtCaption")->setText(QStringLiteral("Показ"));
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+E")));
    QCOMPARE(ms->Caption(), QStringLiteral("Показ"));
    QCOMPARE(grdResult->model()->rowCount(), 4);
    QCOMPARE(log.Calls, QStringList{"Prepare"});
    QCOMPARE(madeOn, QList<TKvMetaSource*>{ms});
    QVERIFY(form.RunShortcut(QKeySequence("Ctrl+F2"))); // "Добавить", the first of the key
    QVERIFY(form.RunShortcut(QKeySequence("F2")));
    form.TestAddMaket();
    QCOMPARE(log.Calls, (QStringList{"Prepare", "Add", "Edit", "AddMaket"}));

    // A second show frees the first dialog and follows the changed definition.
    grdFields->DataSet()->First();
    grdFields->DataSet()->Edit();
    grdFields->DataSet()->FieldByName("FIELDSWITCH")->SetAsString(QStringLiteral("KEY;HIDE"));
    grdFields->DataSet()->Post();
    form.ShowData();
    QCOMPARE(log.Destroyed, 1);
    QVERIFY(!ms->DataSet()->FieldByName("ID")->Visible());
    QCOMPARE(grdResult->model()->rowCount(), 4);

    // "Окно редактирования" makes its own dialog, edits and frees it.
    pcMain->setCurrentWidget(KvChild<QWidget>(&form, "tsFields"));
    log.Calls.clear();
    QVERIFY(form.RunShortcut(QKeySequence("F2")));
    QCOMPARE(log.Calls, (QStringList{"Prepare", "Edit"}));
    QCOMPARE(log.Destroyed, 3); // the result page's dialog and its own
    QCOMPARE(form.TestDialog(), nullptr);

    // "Попробовать открыть" shows the data set and leaves its state as it was.
    pcMain->setCurrentWidget(KvChild<QWidget>(&form, "tsTables"));
    dialogs.ExpectModal("frmKvMetaSourceShow", [](QDialog*) { return int(mrOk); });
    form.TryOpen();

    // Filling the fields from the table adds what the definition lacks.
    form.FillFields();
    QCOMPARE(ms->MetaFields().Count(), 6);
    dialogs.VerifyAllUsed();
    KvSetMetaSourceTestDialogFactory(nullptr);
}

void TMetaSourceEditTest::recordEditDialogInTheTry()
{
    // Without a replacement the tries run the record edit dialog of the data windows.
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    DefineOrdersTable(*ms);
    TTfrmMetaSourceColumn form;
    form.SetMetaSource(ms);
    form.Prepare();
    form.ShowData();
    QVERIFY(form.TestDialog());
    ms->DataSet()->Locate(QStringLiteral("ID"), 3);
    TTestDialogService dialogs;
    QString shown;
    TDataSetState state = dsInactive;
    dialogs.ExpectModal("EditDlg", [&](QDialog*) {
        state = ms->EditDataSet()->State();
        shown = ms->EditDataSet()->FieldByName(QStringLiteral("NAME"))->AsString();
        return int(mrCancel);
    });
    form.TestEdit();
    QCOMPARE(state, dsEdit);
    QCOMPARE(shown, QStringLiteral("O'Neil"));
    QCOMPARE(ms->DataSet()->State(), dsBrowse);
    QCOMPARE(ms->DataSet()->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    dialogs.VerifyAllUsed();
}


// The page "Скрипты" as the administrator sees it: every chooser's caption whole beside it, and
// each chooser's button asks the source's script choice with the name shown and shows the name
// chosen; OK writes the names, and without the choice event the button leaves the name alone.
void TMetaSourceEditTest::scriptChoosersOnTheirPage()
{
    TKvMetaSource ms;
    DefineFull(ms);
    QStringList asked;
    ms.OnGetScriptEvent = [&](QObject*, QString& AName) {
        asked << AName;
        AName = AName.toUpper() + QStringLiteral("_NEW");
        return true;
    };
    const QList<QPair<QString, QString>> captions{
        {QStringLiteral("edtBeforeEdit"), QStringLiteral("До")},      {QStringLiteral("edtAfterEdit"), QStringLiteral("После")},
        {QStringLiteral("edtBeforeInsert"), QStringLiteral("До")},    {QStringLiteral("edtAfterInsert"), QStringLiteral("После")},
        {QStringLiteral("edtBeforeDelete"), QStringLiteral("До")},    {QStringLiteral("edtAfterDelete"), QStringLiteral("После")},
        {QStringLiteral("edtOnChange"), QStringLiteral("Изменение")}, {QStringLiteral("edtAfterOpen"), QStringLiteral("Открытие")},
    };
    TTestDialogService dialogs;
    QStringList shown;
    for (const bool ok : {true, false}) {
        dialogs.ExpectModal(QStringLiteral("TfrmMetaSourceColumn"), [&](QDialog* d) {
            d->show();
            [&] {
                QVERIFY(QTest::qWaitForWindowExposed(d));
                auto* pages = KvChild<QTabWidget>(d, "pcMain");
                int index = -1;
                for (int i = 0; i < pages->count(); ++i)
                    if (pages->tabText(i) == QStringLiteral("Скрипты"))
                        index = i;
                QVERIFY(index >= 0);
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(index).center());
                QCOMPARE(pages->currentIndex(), index);
                QWidget* page = pages->currentWidget();
                const QStringList cut = KvShots::CutTexts(page);
                QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
                for (const auto& c : captions) {
                    auto* chooser = KvChild<TKvComboEdit>(page, qPrintable(c.first));
                    const QRect box(chooser->mapTo(page, QPoint(0, 0)), chooser->size());
                    // The caption is the label standing just left of the chooser, level with it.
                    QLabel* caption = nullptr;
                    for (QLabel* l : page->findChildren<QLabel*>()) {
                        const QRect r(l->mapTo(page, QPoint(0, 0)), l->size());
                        if (l->isVisible() && r.right() < box.left() && box.left() - r.right() < 40 &&
                            r.top() < box.bottom() && r.bottom() > box.top())
                            caption = l;
                    }
                    QVERIFY2(caption, qPrintable(c.first));
                    QCOMPARE(caption->text(), c.second);
                    QVERIFY2(caption->width() >= caption->fontMetrics().horizontalAdvance(c.second),
                             qPrintable(c.first));
                    QVERIFY(chooser->Button()->isVisible());
                    QTest::mouseClick(chooser->Button(), Qt::LeftButton);
                    shown << chooser->Text();
                }
                QTest::mouseClick(KvChild<QPushButton>(d, ok ? "btnOk" : "btnCancel"), Qt::LeftButton);
            }();
            return d->result();
        });
        QCOMPARE(KvEditMetaSource(ms), ok);
        dialogs.VerifyAllUsed();
        if (ok) {
            QCOMPARE(asked, (QStringList{"be", "ae", "bi", "ai", "bd", "ad", "oc", "ao"}));
            QCOMPARE(shown, (QStringList{"BE_NEW", "AE_NEW", "BI_NEW", "AI_NEW", "BD_NEW", "AD_NEW", "OC_NEW", "AO_NEW"}));
            const TKvMetaData& md = *ms.MetaData();
            QCOMPARE((QStringList{md.BeforeEditScript, md.AfterEditScript, md.BeforeInsertScript, md.AfterInsertScript,
                                  md.BeforeDeleteScript, md.AfterDeleteScript, md.OnChangeScript, md.AfterOpenScript}),
                     shown);
            // Without the choice event the buttons change nothing.
            ms.OnGetScriptEvent = nullptr;
            asked.clear();
            shown.clear();
        } else {
            QVERIFY(asked.isEmpty());
            QCOMPARE(shown, (QStringList{"BE_NEW", "AE_NEW", "BI_NEW", "AI_NEW", "BD_NEW", "AD_NEW", "OC_NEW", "AO_NEW"}));
        }
    }
}

// "Показать данные" on the result page: the grid's column titles show whole, long captions too.
void TMetaSourceEditTest::resultGridShowsItsCaptionsWhole()
{
    TOrdersDatabase db;
    KvSetMetaSourceTestDialogFactory([](TKvMetaSource*, QWidget*) { return std::unique_ptr<IKvMetaSourceTestDialog>(); });
    TKvMetaSource ms;
    DefineOrdersTable(ms);
    ms.MetaFields().GetMetaField(3)->FieldCaption = QStringLiteral("Наименование товара у поставщика");
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("TfrmMetaSourceColumn"), [&](QDialog* d) {
        d->show();
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            auto* pages = KvChild<QTabWidget>(d, "pcMain");
            QWidget* page = KvChild<QWidget>(d, "tsResult");
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(pages->indexOf(page)).center());
            QCOMPARE(pages->currentWidget(), page);
            QToolButton* show = nullptr;
            for (QToolButton* b : page->findChildren<QToolButton*>())
                if (b->text() == QStringLiteral("Показать данные"))
                    show = b;
            QVERIFY(show);
            QTest::mouseClick(show, Qt::LeftButton);
            auto* grid = KvChild<QTableView>(page, "grdResult");
            QCOMPARE(grid->model()->rowCount(), 4);
            const QStringList cut = KvShots::CutTexts(page);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        }();
        return int(mrCancel);
    });
    QVERIFY(!KvEditMetaSource(ms));
    dialogs.VerifyAllUsed();
    KvSetMetaSourceTestDialogFactory(nullptr);
}

QTEST_MAIN(TMetaSourceEditTest)
void TMetaSourceEditTest::commandsKeepTheChosenRows_data()
{
    // A command that writes the form into the source (and walks both grids doing so), pressed on
    // its page's tool bar after the user chose a table row and a field row.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("command");
    QTest::newRow("Показать таблицы") << "tsTables" << "Показать таблицы";
    QTest::newRow("Тест") << "tsDataBases" << "Тест";
    QTest::newRow("Экспорт") << "tsDataBases" << "Экспорт";
    QTest::newRow("Показать SQL Текст") << "tsSQL" << "Показать SQL Текст";
    QTest::newRow("Окно редактирования (F2)") << "tsFields" << "Окно редактирования";
    QTest::newRow("Очистить алиасы у таблиц") << "tsTables" << "Очистить алиасы у таблиц";
}

void TMetaSourceEditTest::commandsKeepTheChosenRows()
{
    QFETCH(QString, page);
    QFETCH(QString, command);
    TOrdersDatabase db;
    QTemporaryDir dir;
    TTestDialogLog log;
    KvSetMetaSourceTestDialogFactory([&](TKvMetaSource*, QWidget*) { return std::make_unique<TFakeTestDialog>(log); });
    TKvMetaSource ms;
    DefineFull(ms);
    TTfrmMetaSourceColumn form;
    auto* pcMain = KvChild<QTabWidget>(&form, "pcMain");
    auto* grdTables = KvChild<TKvCoolDBGrid>(&form, "grdTables");
    auto* grdFields = KvChild<TKvCoolDBGrid>(&form, "grdFields");
    auto* lbTables = KvChild<QListWidget>(&form, "lbTables");
    form.SetMetaSource(&ms);
    form.Prepare();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TTestDialogService dialogs;
    auto press = [&](const QString& APage, const QString& ACaption) {
        QWidget* on = KvChild<QWidget>(&form, APage.toLatin1().constData());
        pcMain->setCurrentWidget(on);
        QAction* action = nullptr;
        for (QToolButton* b : on->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->text() == ACaption)
                action = b->defaultAction();
        if (!action || !action->isEnabled())
            return false;
        // The page's tool bar button (in the bar's overflow menu when the bar is narrow).
        for (QToolButton* b : on->findChildren<QToolButton*>())
            if (b->defaultAction() == action && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return true;
            }
        action->trigger();
        return true;
    };
    auto clickRow = [&](const QString& APage, TKvCoolDBGrid* AGrid, int ARow) {
        pcMain->setCurrentWidget(KvChild<QWidget>(&form, APage.toLatin1().constData()));
        QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, AGrid->visualRect(AGrid->model()->index(ARow, 1)).center());
    };
    // The database's tables listed first; then the user chooses STATES and the field QTY.
    QVERIFY(press("tsTables", QStringLiteral("Показать таблицы")));
    QVERIFY(!lbTables->findItems(QStringLiteral("CUSTOMERS"), Qt::MatchExactly).isEmpty());
    clickRow("tsTables", grdTables, 0);
    clickRow("tsFields", grdFields, 2);
    QCOMPARE(grdTables->DataSet()->RecNo(), 1);
    QCOMPARE(grdFields->DataSet()->RecNo(), 3);

    if (command == QStringLiteral("Тест"))
        dialogs.ExpectMessage(QStringLiteral("Успешное соединение"));
    if (command == QStringLiteral("Экспорт"))
        dialogs.ExpectFile(dir.filePath(QStringLiteral("MetaSource.txt")));
    if (command == QStringLiteral("Показать SQL Текст"))
        dialogs.ExpectModal(QStringLiteral("frmKvMetaSourceSQL"), [](QDialog*) { return int(mrOk); });
    if (command == QStringLiteral("Очистить алиасы у таблиц"))
        dialogs.ExpectMessage(QStringLiteral("Очистить алиасы у таблиц?"), mrOk);
    QVERIFY(press(page, command));
    dialogs.VerifyAllUsed();
    QCOMPARE(grdTables->DataSet()->RecNo(), 1);
    QCOMPARE(grdFields->DataSet()->RecNo(), 3);

    // The next command on the row changes the row chosen, not the last one.
    pcMain->setCurrentWidget(KvChild<QWidget>(&form, "tsTables"));
    lbTables->setCurrentItem(lbTables->findItems(QStringLiteral("CUSTOMERS"), Qt::MatchExactly).value(0));
    QVERIFY(press("tsTables", QStringLiteral("Вставить таблицу")));
    form.Apply();
    QStringList tables;
    for (int i = 0; i < ms.MetaTables().Count(); ++i)
        tables << ms.MetaTables().GetMetaTable(i)->TableName;
    QCOMPARE(tables, (QStringList{"CUSTOMERS", "CUSTOMERS", "ORDERS"}));
    QCOMPARE(grdFields->DataSet()->FieldByName(QStringLiteral("FIELDNAME"))->AsString(), QStringLiteral("QTY"));
    KvSetMetaSourceTestDialogFactory(nullptr);
}

#include "tst_metasourceedit.moc"
