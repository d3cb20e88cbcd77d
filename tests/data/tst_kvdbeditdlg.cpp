// The record edit dialog: cells, rows and pages built from the meta fields, the control of each
// field, the values of a new record, the checks on OK, the scripts, the commands over TABLE and
// QUERYTABLE sources on SQLite and the Firebird test server, the choice window and the copy of a
// record's file.
#include "BdeTestDatabase.h"
#include "FbTestDatabase.h"
#include "framework/db/sql/SqlMessages.h"
#include "data/KvDBEditDlg.h"
#include "data/KvMetaSource.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/controls/KvDBControls.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/FormatSettings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QCheckBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

namespace {

// ---- An in-memory source ----

struct TFieldLine {
    QString Name;
    TFieldType Type = ftString;
    QString Switch;
    QString Order = "1";
    QString Width = "10";
    bool Required = false;
};

// A client-technology TABLE source over a fresh data set with one row.
TKvMetaSource* MakeClientSource(QObject* AOwner, const QList<TFieldLine>& AFields, bool AWithRow = true)
{
    auto* ds = new TClientDataSet(AOwner);
    for (const TFieldLine& f : AFields)
        if (f.Name != "<none>")
            ds->FieldDefs().Add(f.Name, f.Type, f.Type == ftString ? 60 : 0, f.Required);
    ds->CreateDataSet();
    if (!ds->Active())
        ds->Open();
    if (AWithRow) {
        ds->Append();
        for (const TFieldLine& f : AFields)
            if (f.Type == ftString && f.Name != "<none>" && !f.Required)
                ds->FieldByName(f.Name)->SetAsString("v");
        for (const TFieldLine& f : AFields)
            if (f.Required)
                ds->FieldByName(f.Name)->SetAsString("r");
        ds->Post();
    }
    auto* ms = new TKvMetaSource(AOwner);
    ms->MetaData()->DataTechnology = dtClient;
    ms->MetaData()->DataType = dtTable;
    for (const TFieldLine& f : AFields)
        ms->MetaData()->MetaFields.AddMetaField(f.Name == "<none>" ? "MISSING" : f.Name, "Поле " + f.Name, f.Switch,
                                                f.Order, f.Width);
    ms->SetClientDataSet(ds);
    if (!ms->Prepare())
        qFatal("the source did not prepare");
    return ms;
}

// Types text of any alphabet key by key into the focused control, as a keyboard does (QTest's
// own typing knows Latin letters only).
void TypeRussian(const QString& AText)
{
    for (const QChar c : AText) {
        QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QStringList RowNames(TKvDBEditDlg& dlg, int APage)
{
    QStringList rows;
    TKvDBTabSheet* page = dlg.Page(APage);
    for (QFrame* row : page->Rows()) {
        QStringList names;
        for (auto* c : row->findChildren<TKvDBCell*>(QString(), Qt::FindDirectChildrenOnly))
            names << c->DataSetName();
        rows << names.join(',');
    }
    return rows;
}

// ---- Databases ----

const QStringList kSchema{
    "CREATE TABLE STATES (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(40))",
    "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), PHONE VARCHAR(20), STATE_ID INTEGER)",
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUST_ID INTEGER, QTY INTEGER, PRICE DOUBLE PRECISION, "
    "ODATE DATE, NOTE VARCHAR(40))",
    "INSERT INTO STATES VALUES (1, 'Москва')",
    "INSERT INTO CUSTOMERS VALUES (1, 'Иванов', '111', 1)",
    "INSERT INTO CUSTOMERS VALUES (2, 'Петров', '222', 1)",
    "INSERT INTO CUSTOMERS VALUES (3, 'O''Brien', '333', NULL)",
    "INSERT INTO ORDERS VALUES (1, 1, 5, 1234.5, '2026-03-01', 'a')",
    "INSERT INTO ORDERS VALUES (2, 1, 15, 10, '2026-04-01', 'b')",
    "INSERT INTO ORDERS VALUES (3, 2, 20, 7, '2025-05-01', 'c')",
    "INSERT INTO ORDERS VALUES (4, 3, 1, 3, '2026-06-01', 'd')"};

// The scripts of the source's events, recorded; one may fail.
class TFakeScripts : public IKvScriptHost {
public:
    QStringList Calls;
    QString FailOn;
    // The values of ID and NOTE that the scripts named here see, as "ID NOTE".
    QStringList Watched;
    QStringList Seen;
    IKvScriptSource* Source = nullptr;
    void SetMetaSource(IKvScriptSource* AMetaSource) override
    {
        ++Bound;
        Source = AMetaSource;
        if (AMetaSource)
            AMetaSource->SetScriptHost(this);
    }
    bool DoExecuteScriptEvent(QObject*, const QString& AScriptName) override
    {
        const QString name = AScriptName.trimmed();
        if (name.isEmpty())
            return false;
        Calls << name;
        if (Watched.contains(name) && Source) {
            TDataSet* ds = Source->ScriptDataSet();
            Seen << (ds && ds->Active() ? ds->FieldByName("ID")->AsString() + " " + ds->FieldByName("NOTE")->AsString()
                                        : QStringLiteral("closed"));
        }
        if (name == FailOn)
            throw EKvException("Скрипт остановил запись: " + name);
        return true;
    }
    bool DoGetScriptEvent(QObject*, QString&) override { return false; }
    void ExecuteScriptFromField(const QString& AName, TField* AField) override
    {
        Calls << "field:" + AName + ":" + (AField ? AField->FieldName() : QString());
    }
    int Bound = 0;
};

// The orders source: STATES <- CUSTOMERS <- ORDERS (the main table, last).
void DefineOrders(TKvMetaSource& ms, TDataType type)
{
    TKvMetaData& md = *ms.MetaData();
    md.DataTechnology = dtBDE;
    md.DataType = type;
    md.DataBaseName = "MAIN";
    md.MetaTables.AddMetaTable("", "STATES", "", "ID", "ST");
    md.MetaTables.AddMetaTable("", "CUSTOMERS", "STATE_ID-ST", "ID", "CUST");
    md.MetaTables.AddMetaTable("", "ORDERS", "CUST_ID-CUST", "ID", "");
    md.MetaFields.AddMetaField("ID", "Номер", "KEY;POSITION", "1", "8");
    md.MetaFields.AddMetaField("CUST_ID", "Код клиента", "", "1", "8");
    md.MetaFields.AddMetaField("QTY", "Количество", "", "2", "8");
    md.MetaFields.AddMetaField("NOTE", "Примечание", "", "3", "20");
    md.MetaFields.AddMetaField("CUST.NAME", "Клиент", "WINDOW CLIENTS-ID", "4", "20");
    if (type == dtQueryTable)
        ms.SQL().SetText("SELECT O.ID, O.CUST_ID, O.QTY, O.NOTE, C.NAME AS CUSTNAME FROM ORDERS O "
                         "JOIN CUSTOMERS C ON C.ID = O.CUST_ID ORDER BY O.ID");
}

// The schema above on SQLite or the Firebird test server, reached as the BDE database "MAIN";
// Scalar reads through a connection of its own, so it sees committed data only.
std::unique_ptr<TBdeTestDatabase> MakeBackend(const QString& name)
{
    std::unique_ptr<TBdeTestDatabase> be = MakeBdeTestDatabase(name);
    be->Exec(kSchema);
    be->Db("MAIN");
    return be;
}

// The source reaches the Firebird database of ABackend through IBX (the connection AIb,
// which outlives the window's data sets) instead of the BDE.
void UseIbx(TKvMetaSource* ASource, TIBDatabase& AIb, TBdeTestDatabase& ABackend)
{
    TFbTestDatabase& fb = *ABackend.Fb();
    AIb.SetDatabaseName(fb.DatabaseName());
    AIb.Params().Add("user_name=" + fb.Params().User);
    AIb.Params().Add("password=" + fb.Params().Password);
    AIb.Params().Add("lc_ctype=" + fb.Params().Charset);
    ASource->MetaData()->DataTechnology = dtIBX;
    ASource->OnDBConnect = [ASource, &AIb](QObject*, const QString&) { ASource->SetConnection(&AIb); };
}

// The record card of a prepared source, its dialogs recorded, opened from a grid.
struct TCardOfSource {
    TCardOfSource(QObject* AWindow, TKvMetaSource* ASource) : Dlg(AWindow)
    {
        Dlg.SetMetaSource(ASource);
        Dlg.Prepare();
    }
    TTestDialogService Dialogs;
    TKvDBEditDlg Dlg;
    QObject Grid;
};

// The columns of the tests over every technology: backend, type and ibx.
void AddTechnologyColumns()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ibx");
}

// The rows of the tests over every technology: SQLite and Firebird through the BDE, and Firebird
// through IBX, each as TABLE and as QUERYTABLE, named with ASuffix; AMore adds a row's further
// columns.
void AddTechnologyRows(const QString& ASuffix = QString(), const std::function<void(QTestData&)>& AMore = nullptr)
{
    const auto add = [&](const QString& AName, const char* ABackend, TDataType AType, bool AIbx) {
        QTestData& row = QTest::newRow(qPrintable(AName + ASuffix)) << QString(ABackend) << int(AType) << AIbx;
        if (AMore)
            AMore(row);
    };
    for (const char* b : {"SQLite", "Firebird"}) {
        add(QString(b) + " TABLE", b, dtTable, false);
        add(QString(b) + " QUERYTABLE", b, dtQueryTable, false);
    }
    add("Firebird IBX TABLE", "Firebird", dtTable, true);
    add("Firebird IBX QUERYTABLE", "Firebird", dtQueryTable, true);
}

} // namespace

Q_DECLARE_METATYPE(QList<TFieldLine>)

class TestKvDBEditDlg : public QObject {
    Q_OBJECT

private slots:
    // Cells by order, rows by number, fields side by side.
    void rowsOfOnePage()
    {
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"A", ftString, "", "1"},
                                                      {"B", ftString, "", "3"},
                                                      {"C", ftString, "", "2"},
                                                      {"D", ftString, "", " 2 "},
                                                      {"E", ftString, "", "0"},
                                                      {"F", ftString, "", "x"},
                                                      {"<none>", ftString, "", "1"}});
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QCOMPARE(dlg.CellCount(), 4);
        QCOMPARE(dlg.PageCount(), 1);
        QVERIFY(!dlg.PageControl()->tabBar()->isVisibleTo(dlg.EditDlg()));
        QCOMPARE(RowNames(dlg, 0), (QStringList{"A", "C,D", "B"}));
        QCOMPARE(dlg.CellByName("c")->LineRow(), 2);
        // Orders 1 and 3 only: the second row is there, empty.
        QObject owner2;
        TKvMetaSource* ms2 = MakeClientSource(&owner2, {{"A", ftString, "", "1"}, {"B", ftString, "", "3"}});
        dlg.SetMetaSource(ms2);
        dlg.Prepare();
        QCOMPARE(RowNames(dlg, 0), (QStringList{"A", "", "B"}));
        QCOMPARE(dlg.Page(0)->Rows().at(1)->minimumHeight(), 0);
    }

    // Pages by the PAGE values; an unnamed first page among others is "Основное".
    void pages()
    {
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"A", ftString, "", "1"},
                                                      {"B", ftString, "PAGE Main", "1"},
                                                      {"C", ftString, "PAGE main", "2"},
                                                      {"D", ftString, "PAGE Other", "1"}});
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QCOMPARE(dlg.PageCount(), 3);
        QCOMPARE(dlg.PageControl()->tabText(0), QString("Основное"));
        QCOMPARE(dlg.PageControl()->tabText(1), QString("Main"));
        QCOMPARE(dlg.PageControl()->tabText(2), QString("Other"));
        QCOMPARE(dlg.CellByName("A")->PageName(), QString("Основное"));
        QCOMPARE(RowNames(dlg, 0), QStringList{"A"});
        QCOMPARE(RowNames(dlg, 1), QStringList{"B"}); // "main" is not "Main": C stands nowhere
        QVERIFY(dlg.PageExists(" MAIN "));
        dlg.ActivatePage("other");
        QCOMPARE(dlg.PageControl()->currentIndex(), 2);
        dlg.NextPage();
        QCOMPARE(dlg.PageControl()->currentIndex(), 0);
        dlg.PreviousPage();
        QCOMPARE(dlg.PageControl()->currentIndex(), 2);
        KV_EXPECT_THROW(dlg.ActivatePage("Нет"), EKvException, "Не найдена закладка: Нет");
    }

    // Configured captions show their "&": Alt with the letter after it neither switches to the
    // page nor ticks the check box.
    void ampersandsInCaptionsAreNoShortcuts()
    {
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"A", ftString, "PAGE Main", "1"},
                                                      {"FLAG", ftString, "CHECKBOX;PAGE R&D", "1"}});
        ms->MetaData()->MetaFields.MetaFieldByName("FLAG")->FieldCaption = QStringLiteral("Q&A");
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&owner);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QString flagAfter;
        int pageAfterAltD = -1;
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return int(mrCancel);
            auto* box = qobject_cast<QCheckBox*>(dlg.CellByName("FLAG")->Control());
            if (!box)
                return int(mrCancel);
            dlg.ActivatePage("Main");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
            pageAfterAltD = dlg.PageControl()->currentIndex();
            dlg.ActivatePage("R&D");
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_A, Qt::AltModifier);
            flagAfter = ms->EditDataSet()->FieldByName("FLAG")->AsString();
            return int(mrCancel);
        });
        QVERIFY(!dlg.Edit());
        dialogs.VerifyAllUsed();
        QCOMPARE(pageAfterAltD, 0);
        QCOMPARE(flagAfter, QStringLiteral("v"));
        QVERIFY(QKeySequence::mnemonic(dlg.PageControl()->tabText(1)).isEmpty());
    }

    // The control each field gets, in the order of precedence.
    void controls_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("editType"); // TKvDBComboEdit only
        QTest::newRow("script over check box") << int(ftString) << "CHECKBOX;SCRIPT s1" << "TKvDBComboEdit"
                                               << int(TKvDBComboEdit::etScript);
        QTest::newRow("calculator") << int(ftFloat) << "CALCULATOR" << "TKvDBComboEdit"
                                    << int(TKvDBComboEdit::etCalculator);
        QTest::newRow("list") << int(ftString) << "LISTBOX a-b-c" << "TKvDBComboBox" << -1;
        QTest::newRow("window") << int(ftString) << "WINDOW 12-ID;RESETBUTTON" << "TKvDBComboEdit"
                                << int(TKvDBComboEdit::etComplex);
        QTest::newRow("complex") << int(ftString) << "COMPLEX" << "TKvDBComboEdit" << int(TKvDBComboEdit::etComplex);
        QTest::newRow("file") << int(ftString) << "FILENAME" << "TKvDBComboEdit" << int(TKvDBComboEdit::etFile);
        QTest::newRow("check box") << int(ftString) << "CHECKBOX" << "TKvDBCheckBox" << -1;
        QTest::newRow("date with memo") << int(ftDate) << "MEMO 3" << "TKvDBComboEdit" << int(TKvDBComboEdit::etDate);
        QTest::newRow("memo") << int(ftString) << "MEMO 3" << "TKvDBMemo" << -1;
        QTest::newRow("plain") << int(ftInteger) << "" << "TKvDBEdit" << -1;
    }
    void controls()
    {
        QFETCH(int, type);
        QFETCH(QString, switches);
        QFETCH(QString, className);
        QFETCH(int, editType);
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"F_1", TFieldType(type), switches, "1", "15"}});
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        TKvDBCell* cell = dlg.CellByName("F_1");
        QVERIFY(cell);
        QWidget* control = cell->Control();
        QCOMPARE(QString(control->metaObject()->className()), className);
        QCOMPARE(control->objectName(), QString("edtF_1"));
        QCOMPARE(dlg.EditDlg()->findChild<QWidget*>("edtF_1"), control);
        QCOMPARE(cell->width(), 120);
        QCOMPARE(control->width(), 110);
        if (auto* e = qobject_cast<TKvDBComboEdit*>(control))
            QCOMPARE(int(e->EditType()), editType);
        if (auto* list = qobject_cast<TKvDBComboBox*>(control))
            QCOMPARE(list->count(), 3);
        if (qobject_cast<TKvDBCheckBox*>(control))
            QVERIFY(KvChild<QLabel>(cell, "Label")->isHidden());
        if (qobject_cast<TKvDBMemo*>(control))
            QCOMPARE(cell->height(), 3 * 18 + KvChild<QLabel>(cell, "Label")->height() + 10);
    }

    // A date cell shows its whole date (and time) however narrow its configured width; a wide
    // enough cell keeps its width.
    void dateCellHoldsAWholeDate_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<bool>("widened");
        QTest::newRow("10 (80 pixels)") << "10" << "" << true;
        QTest::newRow("5 with the time") << "5" << "DATETIME" << true;
        QTest::newRow("12 with the time") << "12" << "DATETIME" << true;
        QTest::newRow("20") << "20" << "" << false;
    }
    void dateCellHoldsAWholeDate()
    {
        QFETCH(QString, width);
        QFETCH(QString, switches);
        QFETCH(bool, widened);
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"D", ftDateTime, switches, "1", width}});
        TDataSet* ds = ms->EditDataSet();
        ds->Edit();
        ds->FieldByName("D")->SetAsDateTime(EncodeDate(2025, 6, 24) + EncodeTime(13, 45, 50, 0));
        ds->Post();
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        TKvDBCell* cell = dlg.CellByName("D");
        auto* date = qobject_cast<TKvDBComboEdit*>(cell ? cell->Control() : nullptr);
        QVERIFY(date && date->EditType() == TKvDBComboEdit::etDate);
        QCOMPARE(cell->width() > width.toInt() * 8, widened);
        QCOMPARE(date->width(), cell->width() - 10);
        dlg.EditDlg()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.EditDlg()));
        QLineEdit* edit = date->DBEdit();
        edit->setText(switches.isEmpty() ? QStringLiteral("24.06.2025") : QStringLiteral("24.06.2025 13:45:50"));
        QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) + 6 <= edit->width(),
                 qPrintable(QStringLiteral("%1 in %2 px (cell %3, control %4, advance %5)").arg(edit->text()).arg(edit->width()).arg(cell->width()).arg(date->width()).arg(edit->fontMetrics().horizontalAdvance(edit->text()))));
        QVERIFY(!edit->geometry().intersects(date->Button()->geometry()));
    }

    // Whatever width the configuration gives a field, its caption shows whole, a list shows its
    // value whole from its first letter, and a check box its whole caption, in the dialog's font.
    void captionsAndListsShowWhole_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("default font") << 0;
        QTest::newRow("larger font") << 16;
    }
    void captionsAndListsShowWhole()
    {
        QFETCH(int, pointSize);
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"UNIT", ftString, "", "1", "6"},
                                                      {"MIN_REST", ftString, "", "1", "6"},
                                                      {"SUPPLIER", ftString, "", "1", "5"},
                                                      {"STATE", ftString, "LISTBOX Черновик-Проведена-Отменена", "2", "6"},
                                                      {"DONE", ftString, "CHECKBOX", "2", "3"}});
        TKvMetaFields& fields = ms->MetaData()->MetaFields;
        fields.MetaFieldByName("UNIT")->FieldCaption = QStringLiteral("Ед. измерения");
        fields.MetaFieldByName("MIN_REST")->FieldCaption = QStringLiteral("Мин. остаток на складе");
        fields.MetaFieldByName("SUPPLIER")->FieldCaption = QStringLiteral("Поставщик товара");
        fields.MetaFieldByName("DONE")->FieldCaption = QStringLiteral("Проведена полностью");
        TDataSet* ds = ms->EditDataSet();
        ds->Edit();
        ds->FieldByName("STATE")->SetAsString(QStringLiteral("Проведена"));
        ds->Post();
        TTestDialogService dialogs;
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        if (pointSize) {
            QFont font = dlg.EditDlg()->font();
            font.setPointSize(pointSize);
            dlg.SetEditFont(font); // as the window sets the profile's font, and tunes before a command
            dlg.TuneFont();
        }
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->show();
            [&] {
                QVERIFY(QTest::qWaitForWindowExposed(d));
                for (const char* name : {"UNIT", "MIN_REST", "SUPPLIER", "STATE"}) {
                    TKvDBCell* cell = dlg.CellByName(QString::fromLatin1(name));
                    QVERIFY(cell);
                    auto* label = KvChild<QLabel>(cell, "Label");
                    QCOMPARE(label->text(), cell->Caption());
                    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width()
                                 && label->geometry().right() < cell->width(),
                             qPrintable(QStringLiteral("%1: %2 px in a label of %3, cell %4")
                                            .arg(label->text())
                                            .arg(label->fontMetrics().horizontalAdvance(label->text()))
                                            .arg(label->width())
                                            .arg(cell->width())));
                    QCOMPARE(cell->Control()->width(), cell->width() - 10);
                    QVERIFY2(label->fontMetrics().height() <= label->height()
                                 && label->geometry().bottom() < cell->Control()->y()
                                 && cell->Control()->geometry().bottom() < cell->height()
                                 && cell->geometry().bottom() < cell->parentWidget()->height(),
                             qPrintable(QStringLiteral("%1: label %2 high at %3, control at %4 to %5, cell %6 high, row %7")
                                            .arg(label->text())
                                            .arg(label->height())
                                            .arg(label->y())
                                            .arg(cell->Control()->y())
                                            .arg(cell->Control()->geometry().bottom())
                                            .arg(cell->height())
                                            .arg(cell->parentWidget()->height())));
                }
                auto* list = qobject_cast<TKvDBComboBox*>(dlg.CellByName("STATE")->Control());
                QVERIFY(list && list->lineEdit());
                QCOMPARE(list->currentText(), QStringLiteral("Проведена"));
                QLineEdit* edit = list->lineEdit();
                QCOMPARE(edit->cursorPosition(), 0);
                for (int i = 0; i < list->count(); ++i)
                    QVERIFY2(edit->fontMetrics().horizontalAdvance(list->itemText(i)) + 4 <= edit->width(),
                             qPrintable(QStringLiteral("%1 in %2 px").arg(list->itemText(i)).arg(edit->width())));
                auto* box = qobject_cast<TKvDBCheckBox*>(dlg.CellByName("DONE")->Control());
                QVERIFY(box && box->sizeHint().width() <= box->width());
            }();
            return int(mrCancel);
        });
        QVERIFY(!dlg.Edit());
        dialogs.VerifyAllUsed();
    }

    // A new record's values in their order: a later switch overrides an earlier one.
    void newRecordValues()
    {
        TManualClock clock;
        clock.SetNow(EncodeDate(2026, 7, 1));
        SetClock(&clock);
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"NAME", ftString, "DEFAULT [X];IFEMPTY e", "1"},
                                                      {"NOTE", ftString, "IFEMPTY [X]", "1"},
                                                      {"QTY", ftInteger, "AUTOZERO;IFEMPTY 5", "1"},
                                                      {"DAY", ftDate, "AUTOTODAY", "1"},
                                                      {"CALC", ftString, "CALCULATED;DEFAULT no", "1"}});
        TTestDialogService dialogs;
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.OnReplaceVariables = [](const QString& AText) { return QString(AText).replace("[X]", "икс"); };
        int shown = 0;
        dlg.OnShowDialog = [&](QWidget* d) { shown += d == dlg.EditDlg(); };
        dlg.Prepare();
        TDataSet* ed = ms->EditDataSet();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            [&] {
                QCOMPARE(d->windowTitle(), QString("Добавление"));
                QCOMPARE(ed->State(), dsInsert);
                QCOMPARE(ed->FieldByName("NAME")->AsString(), QString("икс"));
                QCOMPARE(ed->FieldByName("NOTE")->AsString(), QString("икс"));
                QCOMPARE(ed->FieldByName("QTY")->AsInteger(), 0);
                QCOMPARE(ed->FieldByName("DAY")->AsDateTime(), EncodeDate(2026, 7, 1));
                QVERIFY(ed->FieldByName("CALC")->IsNull());
                QCOMPARE(shown, 1);
            }();
            return int(mrCancel);
        });
        QVERIFY(!dlg.Add());
        QCOMPARE(ed->State(), dsBrowse);
        QCOMPARE(ed->RecordCount(), 1);
        SetClock(nullptr);
        dialogs.VerifyAllUsed();
    }

    // OK is refused while a required field is empty or the record leaves the filter.
    void refusals()
    {
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"NAME", ftString, "", "1", "10", true},
                                                      {"QTY", ftInteger, "", "2"}});
        ms->EditDataSet()->FieldByName("NAME")->SetDisplayLabel("Имя");
        ms->EditDataSet()->First();
        ms->EditDataSet()->Edit();
        ms->EditDataSet()->FieldByName("QTY")->SetAsInteger(3);
        ms->EditDataSet()->Post();
        ms->EditDataSet()->SetFilter("QTY > 0");
        ms->EditDataSet()->SetFiltered(true);
        TTestDialogService dialogs;
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        TDataSet* ed = ms->EditDataSet();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            dialogs.ExpectMessage("Не указано поле: Имя");
            d->done(mrOk);
            [&] { QCOMPARE(ed->State(), dsInsert); }();
            ed->FieldByName("NAME")->SetAsString("Новый");
            ed->FieldByName("QTY")->SetAsInteger(-1);
            dialogs.ExpectMessage("Не выполняется условие фильтрации. Исправте данные.");
            d->done(mrOk);
            [&] { QCOMPARE(ed->State(), dsInsert); }();
            ed->FieldByName("QTY")->SetAsInteger(2);
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Add());
        QCOMPARE(ed->RecordCount(), 2);
        QCOMPARE(dlg.ChangedFieldName(), QString());
        // Nothing to edit.
        ed->SetFilter("QTY > 100");
        dialogs.ExpectMessage("Нет ни одной записи для редактирования.");
        QVERIFY(!dlg.Edit());
        dialogs.ExpectMessage("Нет ни одной записи для добавления по образцу.");
        QVERIFY(!dlg.AddMaket());
        dialogs.VerifyAllUsed();
    }

    // The questions of OK: an empty ASKOK value ends the step for the fields after it.
    void askOnOk()
    {
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"A", ftString, "ASKOK Поставить а?-а", "1"},
                                                      {"B", ftString, "ASKOK Пусто?-", "1"},
                                                      {"C", ftString, "BEFOREOK [X]", "1"}});
        TTestDialogService dialogs;
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.OnReplaceVariables = [](const QString& AText) { return QString(AText).replace("[X]", "икс"); };
        dlg.Prepare();
        TDataSet* ed = ms->EditDataSet();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            dialogs.ExpectMessage("Поставить а?", mrCancel);
            d->done(mrOk); // Cancel keeps the dialog open
            dialogs.ExpectMessage("Поставить а?", mrYes);
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Edit());
        QCOMPARE(ed->FieldByName("A")->AsString(), QString("а"));
        QCOMPARE(ed->FieldByName("C")->AsString(), QString("v")); // BEFOREOK was not reached
        dialogs.VerifyAllUsed();
    }

    // READONLY stops the user typing, not the system filling: a new order whose key is
    // KEY;READONLY;AUTOCODE, whose quantity is AUTOZERO and whose customer key is the master's link
    // value in a HIDE;READONLY field is typed in through the dialog's own controls and reaches the
    // table. The ASKOK question of the read-only price only decides whether to go on: its value is
    // not written.
    void systemFillsReadOnlyFields()
    {
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        TKvMetaData& md = *ms->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtTable;
        md.DataBaseName = "MAIN";
        md.MetaTables.AddMetaTable("", "ORDERS", "", "ID", "");
        md.MetaFields.AddMetaField("ID", "Номер", "KEY;READONLY;AUTOCODE", "1", "8");
        md.MetaFields.AddMetaField("CUST_ID", "Клиент", "HIDE;READONLY", "", "8");
        md.MetaFields.AddMetaField("QTY", "Количество", "AUTOZERO;READONLY", "2", "8");
        md.MetaFields.AddMetaField("PRICE", "Цена", "READONLY;ASKOK Цена по прайсу?-99,5", "2", "8");
        md.MetaFields.AddMetaField("NOTE", "Примечание", "", "3", "20");
        QVERIFY(ms->Prepare());
        ms->ReplaceItemNewValue("CUST_ID", "3"); // as the master window does
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->show();
            [&] { QVERIFY(QTest::qWaitForWindowExposed(d)); }();
            auto* id = d->findChild<QLineEdit*>("edtID");
            auto* qty = d->findChild<QLineEdit*>("edtQTY");
            auto* note = d->findChild<QLineEdit*>("edtNOTE");
            auto* ok = d->findChild<QPushButton*>("btnOk");
            [&] {
                QVERIFY(id && qty && note && ok);
                QCOMPARE(qty->text(), QString("0"));
            }();
            // The read-only key takes no typing; the note does.
            QTest::mouseClick(id, Qt::LeftButton);
            QTest::keyClicks(id, "77");
            QTest::mouseClick(note, Qt::LeftButton);
            QTest::keyClicks(note, "urgent");
            dialogs.ExpectMessage("Цена по прайсу?", mrOk); // OK and Cancel for a READONLY field
            QTest::mouseClick(ok, Qt::LeftButton);
            return d->result();
        });
        QVERIFY(dlg.Add());
        dialogs.VerifyAllUsed();
        QCOMPARE(be->Scalar("SELECT ID || '|' || CUST_ID || '|' || QTY || '|' || COALESCE(PRICE, '-') FROM ORDERS WHERE NOTE = 'urgent'"),
                 QString("5|3|0|-"));
        // The key stays closed to the user when the record is edited.
        QVERIFY(ms->DataSet()->Locate("ID", 5));
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->show();
            auto* id = d->findChild<QLineEdit*>("edtID");
            QTest::keyClicks(id, "9");
            [&] { QCOMPARE(id->text(), QString("5")); }();
            dialogs.ExpectMessage("Цена по прайсу?", mrOk); // OK and Cancel for a READONLY field
            QTest::mouseClick(d->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
            return d->result();
        });
        QVERIFY(dlg.Edit());
        dialogs.VerifyAllUsed();
        QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS WHERE ID = 5"), QString("1"));
    }

    // The commands over real databases: commits that another connection sees, and the shown
    // set standing on the record.
    void commandsCommit_data()
    {
        AddTechnologyColumns();
        AddTechnologyRows();
    }
    void commandsCommit()
    {
        QFETCH(QString, backend);
        QFETCH(int, type);
        QFETCH(bool, ibx);
        if (backend == "Firebird")
            KV_REQUIRE_FB_SERVER();
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend(backend);
        TIBDatabase ib; // outlives the window's data sets
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, TDataType(type));
        if (ibx)
            UseIbx(ms, ib, *be);
        ms->MetaData()->GoAfterInsert = aiInserted;
        ms->MetaData()->AfterInsertScript = "afterInsert";
        TFakeScripts scripts;
        scripts.SetMetaSource(ms);
        QVERIFY(ms->Prepare());
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QStringList layout;
        dlg.OnKeepGridLayout = [&](QObject* s) { layout << "keep:" + s->objectName(); };
        dlg.OnRestoreGridLayout = [&](QObject* s) { layout << "restore:" + s->objectName(); };
        QObject grid;
        grid.setObjectName("grid");
        TDataSet* main = ms->DataSet();

        // Edit: the record of the shown set, committed, the set back on it.
        QVERIFY(main->Locate("ID", 3));
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            TDataSet* ed = ms->EditDataSet();
            [&] {
                QCOMPARE(d->windowTitle(), QString("Редактирование"));
                QCOMPARE(ed->FieldByName("QTY")->AsInteger(), 20);
            }();
            auto* qty = d->findChild<TKvDBEdit*>("edtQTY");
            qty->setText("42");
            emit qty->textEdited("42"); // as typed
            qty->UpdateRecord();
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Edit(&grid));
        QCOMPARE(be->Scalar("SELECT QTY FROM ORDERS WHERE ID = 3"), QString("42"));
        QCOMPARE(main->FieldByName("ID")->AsInteger(), 3);
        QCOMPARE(main->FieldByName("QTY")->AsInteger(), 42);

        // Add: a failing after-insert script keeps the dialog open and the record unsaved.
        scripts.FailOn = "afterInsert";
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            TDataSet* ed = ms->EditDataSet();
            ed->FieldByName("ID")->SetAsInteger(9);
            ed->FieldByName("CUST_ID")->SetAsInteger(2);
            ed->FieldByName("QTY")->SetAsInteger(7);
            dialogs.ExpectMessage("Скрипт остановил запись: afterInsert");
            d->done(mrOk);
            [&] { QCOMPARE(ed->State(), dsInsert); }();
            return int(mrCancel);
        });
        QVERIFY(!dlg.Add(&grid));
        QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS"), QString("4"));
        scripts.FailOn.clear();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            TDataSet* ed = ms->EditDataSet();
            ed->FieldByName("ID")->SetAsInteger(10);
            ed->FieldByName("CUST_ID")->SetAsInteger(2);
            ed->FieldByName("QTY")->SetAsInteger(7);
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Add(&grid));
        QCOMPARE(be->Scalar("SELECT QTY FROM ORDERS WHERE ID = 10"), QString("7"));
        QCOMPARE(main->FieldByName("ID")->AsInteger(), 10); // GOAFTERINSERT INSERTED
        QCOMPARE(main->FieldByName("CUSTNAME")->AsString(), QString("Петров"));

        // Add a copy of record 1 with a key of its own.
        QVERIFY(main->Locate("ID", 1));
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            TDataSet* ed = ms->EditDataSet();
            [&] {
                QCOMPARE(d->windowTitle(), QString("Добавление по образцу"));
                QCOMPARE(ed->FieldByName("QTY")->AsInteger(), 5);
            }();
            ed->FieldByName("ID")->SetAsInteger(11);
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.AddMaket(&grid));
        QCOMPARE(be->Scalar("SELECT NOTE FROM ORDERS WHERE ID = 11"), QString("a"));

        // Delete the current record.
        QVERIFY(main->Locate("ID", 11));
        int deletes = 0;
        dlg.OnDeleteRecord = [&](QWidget*) { ++deletes; };
        QVERIFY(dlg.Delete(&grid));
        QCOMPARE(deletes, 1);
        QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS WHERE ID = 11"), QString("0"));
        QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS"), QString("5"));
        if (type == dtQueryTable)
            QCOMPARE(layout.size(), 9); // keep and restore around each re-read; a cancel restores nothing
        QCOMPARE(scripts.Calls.count("afterInsert"), 3);
        dialogs.VerifyAllUsed();
    }

    // The copy of a record shows the names its copied keys stand for, and a new record the name
    // of the key typed into it: the card shows what OK will save.
    void referenceNamesFollowTheirKeys_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("TABLE") << int(dtTable);
        QTest::newRow("QUERYTABLE") << int(dtQueryTable);
    }
    void referenceNamesFollowTheirKeys()
    {
        QFETCH(int, type);
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, TDataType(type));
        QVERIFY(ms->Prepare());
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QObject grid;
        QVERIFY(ms->DataSet()->Locate("ID", 1));
        QString copied, typed;
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return int(mrAbort);
            auto* name = d->findChild<TKvDBComboEdit*>("edtCUSTNAME");
            auto* key = d->findChild<TKvDBEdit*>("edtCUST_ID");
            if (!name || !key)
                return int(mrAbort);
            copied = name->DBEdit()->text();
            QTest::mouseClick(key, Qt::LeftButton);
            key->selectAll();
            QTest::keyClicks(key, "2");
            QTest::keyClick(key, Qt::Key_Tab);
            typed = name->DBEdit()->text();
            return int(mrCancel);
        });
        QVERIFY(!dlg.AddMaket(&grid));
        dialogs.VerifyAllUsed();
        QCOMPARE(copied, QString("Иванов"));
        QCOMPARE(typed, QString("Петров"));
        QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS"), QString("4"));
    }

    // A new record whose key OK counts (AUTOCODE) is the one the shown set stands on afterwards
    // (POSITION, GOAFTERINSERT INSERTED), without a word to the user.
    void insertedRecordWithACountedKeyIsShown_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("copy");
        QTest::newRow("TABLE, new") << int(dtTable) << false;
        QTest::newRow("TABLE, copy") << int(dtTable) << true;
        QTest::newRow("QUERYTABLE, copy") << int(dtQueryTable) << true;
    }
    void insertedRecordWithACountedKeyIsShown()
    {
        QFETCH(int, type);
        QFETCH(bool, copy);
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, TDataType(type));
        ms->MetaData()->MetaFields.FindMetaField("ID")->FieldSwitch = "KEY;POSITION;AUTOCODE;READONLY";
        ms->MetaData()->GoAfterInsert = aiInserted;
        QVERIFY(ms->Prepare());
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QObject grid;
        QVERIFY(ms->DataSet()->Locate("ID", 2));
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            TDataSet* ed = ms->EditDataSet();
            ed->FieldByName("CUST_ID")->SetAsInteger(3);
            ed->FieldByName("NOTE")->SetAsString("counted");
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(copy ? dlg.AddMaket(&grid) : dlg.Add(&grid));
        dialogs.VerifyAllUsed();
        QCOMPARE(be->Scalar("SELECT ID FROM ORDERS WHERE NOTE = 'counted'"), QString("5"));
        QCOMPARE(ms->DataSet()->FieldByName("ID")->AsInteger(), 5);
    }

    // The dialog as the user ends it: Esc, the "Отмена" button and Enter (OK is the default
    // button), over a table and over a query of the database. After each the table holds exactly
    // what the user changed and saved, nothing else.
    void keysAndButtons_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("folded");
        for (const char* b : {"SQLite", "Firebird"}) {
            QTest::newRow(qPrintable(QString(b) + " TABLE")) << QString(b) << int(dtTable) << false;
            QTest::newRow(qPrintable(QString(b) + " QUERYTABLE")) << QString(b) << int(dtQueryTable) << false;
        }
        // A server that folds names (PostgreSQL) gives the query's columns in lower case; the
        // configuration names them in upper case.
        QTest::newRow("SQLite QUERYTABLE, names folded") << "SQLite" << int(dtQueryTable) << true;
    }
    void keysAndButtons()
    {
        QFETCH(QString, backend);
        QFETCH(int, type);
        QFETCH(bool, folded);
        if (backend == "Firebird")
            KV_REQUIRE_FB_SERVER();
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend(backend);
        TIBDatabase ib; // outlives the window's data sets
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, TDataType(type));
        if (folded)
            ms->SQL().SetText("SELECT O.ID AS id, O.CUST_ID AS cust_id, O.QTY AS qty, O.NOTE AS note, C.NAME AS custname "
                              "FROM ORDERS O JOIN CUSTOMERS C ON C.ID = O.CUST_ID ORDER BY O.ID");
        if (backend == "Firebird")
            UseIbx(ms, ib, *be);
        QVERIFY(ms->Prepare());
        if (folded)
            QCOMPARE(ms->DataSet()->Fields(0)->FieldName(), QString("id"));
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QObject grid;
        // The whole table, a line per row: every column's text joined by "|".
        auto table = [&] {
            QStringList rows;
            for (const char* column : {"ID", "CUST_ID", "QTY", "PRICE", "ODATE", "NOTE"}) {
                const QStringList values = be->Rows(QString("SELECT %1 FROM ORDERS ORDER BY ID").arg(column));
                for (int i = 0; i < values.size(); ++i) {
                    if (rows.size() <= i)
                        rows << values.at(i);
                    else
                        rows[i] += "|" + values.at(i);
                }
            }
            return rows;
        };
        const QStringList before = table();
        QCOMPARE(before.size(), 4);

        bool closed = false; // the key or button ended the dialog
        int grabs = 0;
        // Types the texts into the cells named (the focus moved there by a click), presses
        // Ctrl+PageDown (one page: nothing happens), then ends the dialog with AEnd.
        auto expect = [&](const QList<QPair<QString, QString>>& ATyped, const std::function<void(QDialog*)>& AEnd) {
            dialogs.ExpectModal("EditDlg", [&, ATyped, AEnd](QDialog* d) {
                d->show();
                d->activateWindow();
                [&] {
                    QVERIFY(QTest::qWaitForWindowActive(d));
                    for (const auto& [field, text] : ATyped) {
                        auto* edit = d->findChild<QLineEdit*>("edt" + field);
                        QVERIFY2(edit, qPrintable(field));
                        QTest::mouseClick(edit, Qt::LeftButton);
                        QCOMPARE(QApplication::focusWidget(), edit);
                        QTest::keyClick(edit, Qt::Key_End);
                        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
                        QTest::keyClicks(QApplication::focusWidget(), text);
                        QCOMPARE(edit->text(), text);
                    }
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
                    QCOMPARE(dlg.PageControl()->currentIndex(), 0);
                    // KV_GRAB_DIR=<folder> keeps the picture of the dialog as the user sees it.
                    if (qEnvironmentVariableIsSet("KV_GRAB_DIR"))
                        d->grab().save(QDir(qEnvironmentVariable("KV_GRAB_DIR"))
                                           .filePath(QString("%1-%2.png").arg(QTest::currentDataTag()).arg(++grabs)));
                    AEnd(d);
                }();
                // A dialog the key left open ends as the user would leave it: not with OK.
                closed = !d->isVisible();
                return closed ? d->result() : int(mrNone);
            });
        };
        auto escape = [](QDialog*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
        auto cancel = [](QDialog* d) { QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton); };
        auto enter = [](QDialog*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };

        // Editing the third order's note: Esc and Cancel save nothing, Enter saves the note only.
        TDataSet* main = ms->DataSet();
        for (const auto& end : {std::function<void(QDialog*)>(escape), std::function<void(QDialog*)>(cancel)}) {
            QVERIFY(main->Locate("ID", 3));
            expect({{"NOTE", "forgotten"}}, end);
            QVERIFY(!dlg.Edit(&grid));
            QVERIFY(closed);
            dialogs.VerifyAllUsed();
            QCOMPARE(table(), before);
            QVERIFY(ms->EditDataSet()->State() == dsBrowse || !ms->EditDataSet()->Active());
        }
        QVERIFY(main->Locate("ID", 3));
        expect({{"NOTE", "urgent"}}, enter);
        QVERIFY(dlg.Edit(&grid));
        QVERIFY(closed);
        dialogs.VerifyAllUsed();
        QStringList after = before;
        after[2] = after[2].section('|', 0, -2) + "|urgent";
        QCOMPARE(table(), after);
        QCOMPARE(main->FieldByName("NOTE")->AsString(), QString("urgent"));

        // Adding: Esc and Cancel add nothing, Enter adds the one record typed.
        const QList<QPair<QString, QString>> typed{{"ID", "9"}, {"CUST_ID", "2"}, {"QTY", "7"}, {"NOTE", "new"}};
        for (const auto& end : {std::function<void(QDialog*)>(escape), std::function<void(QDialog*)>(cancel)}) {
            expect(typed, end);
            QVERIFY(!dlg.Add(&grid));
            QVERIFY(closed);
            dialogs.VerifyAllUsed();
            QCOMPARE(table(), after);
        }
        expect(typed, enter);
        QVERIFY(dlg.Add(&grid));
        QVERIFY(closed);
        dialogs.VerifyAllUsed();
        const QStringList added = table();
        QCOMPARE(added.mid(0, 4), after);
        QCOMPARE(added.size(), 5);
        QCOMPARE(be->Scalar("SELECT CUST_ID || '|' || QTY || '|' || NOTE FROM ORDERS WHERE ID = 9"), QString("2|7|new"));
        QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS WHERE ID = 9 AND PRICE IS NULL AND ODATE IS NULL"), QString("1"));
    }

    // A change script that could not run (it raised) stops OK: the record is not saved with the
    // value the script was to replace, and the dialog stays. Once it runs, OK saves.
    void failedChangeScriptStopsOk()
    {
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, dtQueryTable);
        ms->MetaData()->OnChangeScript = "onChange";
        TFakeScripts scripts;
        scripts.SetMetaSource(ms);
        scripts.FailOn = "onChange";
        QVERIFY(ms->Prepare());
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QObject grid;
        QVERIFY(ms->DataSet()->Locate("ID", 3));
        const auto typeQuantity = [&](QDialog* d) {
            d->show();
            auto* qty = d->findChild<TKvDBEdit*>("edtQTY");
            qty->setFocus();
            qty->selectAll();
            QTest::keyClick(qty, Qt::Key_4);
        };
        bool stayed = false;
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            dialogs.ExpectMessage("Скрипт остановил запись: onChange");
            typeQuantity(d);
            dialogs.ExpectMessage("Запись не сохранена.");
            d->done(mrOk);
            stayed = ms->EditDataSet()->State() == dsEdit;
            return int(mrCancel);
        });
        QVERIFY(!dlg.Edit(&grid));
        dialogs.VerifyAllUsed();
        QVERIFY(stayed);
        QCOMPARE(be->Scalar("SELECT QTY FROM ORDERS WHERE ID = 3"), QString("20"));

        scripts.FailOn.clear();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            typeQuantity(d);
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Edit(&grid));
        QCOMPARE(be->Scalar("SELECT QTY FROM ORDERS WHERE ID = 3"), QString("4"));
        QVERIFY(scripts.Calls.count("onChange") >= 2);
    }

    // A value put in by a chooser is a change of its cell as typing is: the calculator's result and
    // the day of the date dialog each set the AFTERCHANGE field and run the change script.
    void choosersReportTheirChange()
    {
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, dtTable);
        TKvMetaFields& fields = ms->MetaData()->MetaFields;
        fields.FindMetaField("QTY")->FieldSwitch = "CALCULATOR;AFTERCHANGE NOTE-посчитано";
        fields.AddMetaField("ODATE", "Дата", "AFTERCHANGE NOTE-датировано", "5", "12");
        ms->MetaData()->OnChangeScript = "onChange";
        TFakeScripts scripts;
        scripts.SetMetaSource(ms);
        QVERIFY(ms->Prepare());
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QVERIFY(ms->EditDataSet()->Locate("ID", 3));
        QStringList notes;
        int scriptRuns = 0;
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return int(mrAbort);
            TDataSet* ed = ms->EditDataSet();
            auto* qty = d->findChild<TKvDBComboEdit*>("edtQTY");
            auto* day = d->findChild<TKvDBComboEdit*>("edtODATE");
            if (!qty || !day)
                return int(mrAbort);
            QTest::mouseClick(qty->Button(), Qt::LeftButton);
            QPointer<TfrmCalculator> calc = qty->Calculator();
            if (!calc)
                return int(mrAbort);
            for (const char c : {'6', '*', '7'})
                QTest::keyClick(calc, c);
            QTest::keyClick(calc, Qt::Key_Return);
            QTest::keyClick(calc, Qt::Key_Return);
            notes << ed->FieldByName("QTY")->AsString() + " " + ed->FieldByName("NOTE")->AsString();
            scriptRuns = int(scripts.Calls.count("onChange"));
            dialogs.ExpectModal("frmCalendar", [](QDialog*) { return int(mrOk); });
            QTest::mouseClick(day->Button(), Qt::LeftButton);
            notes << ed->FieldByName("NOTE")->AsString();
            return int(mrCancel);
        });
        QVERIFY(!dlg.Edit());
        dialogs.VerifyAllUsed();
        QCOMPARE(notes, QStringList({"42 посчитано", "датировано"}));
        QCOMPARE(scriptRuns, 1);
        QVERIFY(scripts.Calls.count("onChange") == 2);
        QCOMPARE(be->Scalar("SELECT QTY || '|' || NOTE FROM ORDERS WHERE ID = 3"), QString("20|c"));
    }

    void deleteScriptSeesTheRecordDeleted_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("SQLite") << "SQLite";
        QTest::newRow("Firebird") << "Firebird";
    }
    // The BEFOREDELETE script sees the fields of the record being deleted, also after another
    // record was added through the dialog; its refusal keeps the record, and the next delete goes.
    void deleteScriptSeesTheRecordDeleted()
    {
        QFETCH(QString, backend);
        if (backend == "Firebird")
            KV_REQUIRE_FB_SERVER();
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend(backend);
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, dtQueryTable);
        ms->MetaData()->BeforeDeleteScript = "beforeDelete";
        TFakeScripts scripts;
        scripts.Watched << "beforeDelete";
        scripts.SetMetaSource(ms);
        QVERIFY(ms->Prepare());
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QObject grid;
        TDataSet* main = ms->DataSet();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            TDataSet* ed = ms->EditDataSet();
            ed->FieldByName("ID")->SetAsInteger(10);
            ed->FieldByName("CUST_ID")->SetAsInteger(2);
            ed->FieldByName("NOTE")->SetAsString("новая");
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Add(&grid));
        QCOMPARE(be->Scalar("SELECT NOTE FROM ORDERS WHERE ID = 10"), QString("новая"));
        const QString note3 = be->Scalar("SELECT NOTE FROM ORDERS WHERE ID = 3");
        QVERIFY(main->Locate("ID", 3));
        scripts.FailOn = "beforeDelete";
        KV_EXPECT_THROW(dlg.Delete(&grid), EKvException, "Скрипт остановил запись: beforeDelete");
        QCOMPARE(scripts.Seen, QStringList{"3 " + note3});
        QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS WHERE ID = 3"), QString("1"));
        QCOMPARE(main->FieldByName("ID")->AsInteger(), 3);
        scripts.FailOn.clear();
        QVERIFY(main->Locate("ID", 2));
        const QString note2 = be->Scalar("SELECT NOTE FROM ORDERS WHERE ID = 2");
        QVERIFY(dlg.Delete(&grid));
        QCOMPARE(scripts.Seen.last(), "2 " + note2);
        QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS WHERE ID = 2"), QString("0"));
        dialogs.VerifyAllUsed();
    }

    // Another workstation changes or deletes the record while the dialog edits it, on every
    // technology and kind of source: OK does not write over the change; the user keeps editing,
    // or reloads the record and sees the other's change.
    void anotherWorkstationChangedTheRecord_data()
    {
        AddTechnologyColumns();
        QTest::addColumn<bool>("deleted");
        for (const bool deleted : {false, true})
            AddTechnologyRows(deleted ? " deleted" : " changed", [deleted](QTestData& ARow) { ARow << deleted; });
    }
    void anotherWorkstationChangedTheRecord()
    {
        QFETCH(QString, backend);
        QFETCH(int, type);
        QFETCH(bool, ibx);
        QFETCH(bool, deleted);
        if (backend == "Firebird")
            KV_REQUIRE_FB_SERVER();
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend(backend);
        TIBDatabase ib; // outlives the window's data sets
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, TDataType(type));
        if (ibx)
            UseIbx(ms, ib, *be);
        QVERIFY(ms->Prepare());
        TCardOfSource card(&window, ms);
        TDataSet* main = ms->DataSet();
        QVERIFY(main->Locate("ID", 3));
        const auto otherWorkstation = [&] {
            TDatabase other;
            be->Connect(other, "OTHER");
            TQuery q;
            q.SetDatabase(&other);
            q.SetSQL(deleted ? "DELETE FROM ORDERS WHERE ID = 3" : "UPDATE ORDERS SET NOTE = 'чужая правка' WHERE ID = 3");
            q.ExecSQL();
            q.Close();
            other.Close();
        };
        card.Dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->show();
            [&] { QVERIFY(QTest::qWaitForWindowExposed(d)); }();
            otherWorkstation();
            auto* qty = d->findChild<QLineEdit*>("edtQTY");
            auto* ok = d->findChild<QPushButton*>("btnOk");
            [&] { QVERIFY(qty && ok); }();
            if (!qty || !ok)
                return int(mrAbort);
            qty->selectAll();
            QTest::keyClicks(qty, "42"); // OK with the box still being edited
            card.Dialogs.ExpectMessage(msg::SqlRecordChanged, mrNo); // go on editing
            QTest::mouseClick(ok, Qt::LeftButton);
            [&] {
                QVERIFY(d->isVisible());
                QCOMPARE(ms->EditDataSet()->State(), dsEdit);
                QCOMPARE(qty->text(), QString("42"));
            }();
            card.Dialogs.ExpectMessage("Перечитать запись?", mrYes); // reload
            QTest::mouseClick(ok, Qt::LeftButton);
            return d->isVisible() ? int(mrAbort) : d->result();
        });
        QVERIFY(!card.Dlg.Edit(&card.Grid));
        card.Dialogs.VerifyAllUsed();
        if (deleted) {
            QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS WHERE ID = 3"), QString("0"));
            QVERIFY(!main->Locate("ID", 3));
            return;
        }
        QCOMPARE(be->Scalar("SELECT NOTE FROM ORDERS WHERE ID = 3"), QString("чужая правка"));
        QCOMPARE(be->Scalar("SELECT QTY FROM ORDERS WHERE ID = 3"), QString("20"));
        QVERIFY(main->Locate("ID", 3));
        QCOMPARE(main->FieldByName("NOTE")->AsString(), QString("чужая правка"));
        QCOMPARE(main->FieldByName("QTY")->AsInteger(), 20);
    }

    // A column the server computes (Firebird COMPUTED BY, an SQLite generated column), shown in a
    // window without READONLY: its box in the card takes no typing, a new record and a changed
    // one are saved (the column never written), and the window shows the server's value after.
    void computedColumnOfTheCatalog_data()
    {
        AddTechnologyColumns();
        AddTechnologyRows();
    }
    void computedColumnOfTheCatalog()
    {
        QFETCH(QString, backend);
        if (backend == "Firebird")
            KV_REQUIRE_FB_SERVER();
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend(backend);
        be->Exec(QStringList{backend == "SQLite"
                                 ? "CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, QTY INTEGER, "
                                   "TOTAL INTEGER GENERATED ALWAYS AS (QTY * 2) VIRTUAL)"
                                 : "CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, QTY INTEGER, TOTAL COMPUTED BY (QTY * 2))",
                             "INSERT INTO GOODS (ID, QTY) VALUES (1, 5)"});
        QFETCH(int, type);
        QFETCH(bool, ibx);
        TIBDatabase ib; // outlives the window's data sets
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        TKvMetaData& md = *ms->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = TDataType(type);
        md.DataBaseName = "MAIN";
        md.MetaTables.AddMetaTable("", "GOODS", "", "ID", "");
        md.MetaFields.AddMetaField("ID", "Номер", "KEY;POSITION", "1", "8");
        md.MetaFields.AddMetaField("QTY", "Количество", "", "2", "8");
        md.MetaFields.AddMetaField("TOTAL", "Итого", "", "3", "8");
        if (type == dtQueryTable)
            ms->SQL().SetText("SELECT G.ID, G.QTY, G.TOTAL FROM GOODS G ORDER BY G.ID");
        if (ibx)
            UseIbx(ms, ib, *be);
        QVERIFY(ms->Prepare());
        TCardOfSource card(&window, ms);
        TDataSet* main = ms->DataSet();
        // Typed as the user types: into the key and the quantity, and into the computed box.
        const auto type3 = [&](const char* AId, const char* AQty) {
            card.Dialogs.ExpectModal("EditDlg", [&, AId, AQty](QDialog* d) {
                d->show();
                [&] { QVERIFY(QTest::qWaitForWindowExposed(d)); }();
                auto* id = d->findChild<QLineEdit*>("edtID");
                auto* qty = d->findChild<QLineEdit*>("edtQTY");
                auto* total = d->findChild<QLineEdit*>("edtTOTAL");
                auto* ok = d->findChild<QPushButton*>("btnOk");
                [&] { QVERIFY(id && qty && total && ok); }();
                if (!id || !qty || !total || !ok)
                    return int(mrAbort);
                [&] { QVERIFY(total->isReadOnly()); }();
                const QString before = total->text();
                QTest::mouseClick(total, Qt::LeftButton);
                QTest::keyClicks(total, "77");
                [&] { QCOMPARE(total->text(), before); }();
                if (*AId) {
                    id->selectAll();
                    QTest::keyClicks(id, AId);
                }
                qty->selectAll();
                QTest::keyClicks(qty, AQty);
                QTest::mouseClick(ok, Qt::LeftButton);
                return d->isVisible() ? int(mrAbort) : d->result();
            });
        };
        type3("2", "21");
        QVERIFY(card.Dlg.Add(&card.Grid));
        card.Dialogs.VerifyAllUsed();
        QCOMPARE(be->Scalar("SELECT QTY || '|' || TOTAL FROM GOODS WHERE ID = 2"), QString("21|42"));
        QVERIFY(main->Locate("ID", 2));
        QCOMPARE(main->FieldByName("TOTAL")->AsInteger(), 42);

        QVERIFY(main->Locate("ID", 1));
        type3("", "8");
        QVERIFY(card.Dlg.Edit(&card.Grid));
        card.Dialogs.VerifyAllUsed();
        QCOMPARE(be->Scalar("SELECT QTY || '|' || TOTAL FROM GOODS WHERE ID = 1"), QString("8|16"));
        QVERIFY(main->Locate("ID", 1));
        QCOMPARE(main->FieldByName("TOTAL")->AsInteger(), 16);
    }

    // A LISTBOX cell over a CHAR column (which Firebird pads with blanks) shows the value as its
    // list entry, without the padding; a chosen entry is what the record gets.
    void listBoxOfPaddedText_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("SQLite") << "SQLite";
        QTest::newRow("Firebird") << "Firebird";
    }
    void listBoxOfPaddedText()
    {
        QFETCH(QString, backend);
        if (backend == "Firebird")
            KV_REQUIRE_FB_SERVER();
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend(backend);
        be->Exec(QStringList{"CREATE TABLE CITIES (ID INTEGER NOT NULL PRIMARY KEY, CITY CHAR(40))",
                             "INSERT INTO CITIES VALUES (1, 'Москва')"});
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        TKvMetaData& md = *ms->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtTable;
        md.DataBaseName = "MAIN";
        md.MetaTables.AddMetaTable("", "CITIES", "", "ID", "");
        md.MetaFields.AddMetaField("ID", "Номер", "KEY", "1", "8");
        md.MetaFields.AddMetaField("CITY", "Город", "LISTBOX Казань-Москва-Тверь", "2", "20");
        QVERIFY(ms->Prepare());
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QObject grid;
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            auto* box = d->findChild<TKvDBComboBox*>("edtCITY");
            [&] {
                QVERIFY(box);
                QCOMPARE(box->currentIndex(), 1);
                QCOMPARE(box->currentText(), QString("Москва"));
                QCOMPARE(box->lineEdit()->cursorPosition(), 0);
            }();
            // The user picks the next entry with the keyboard.
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Down);
            [&] { QCOMPARE(box->currentText(), QString("Тверь")); }();
            box->UpdateRecord();
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Edit(&grid));
        QCOMPARE(be->Scalar("SELECT CITY FROM CITIES WHERE ID = 1").trimmed(), QString("Тверь"));
        dialogs.VerifyAllUsed();
    }

    // Keys of 64 bits: the record whose key is the smallest one is edited like any other (its key
    // filter holds every digit), and a new record's AUTOCODE follows a key past 32 bits.
    void wideKeys_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("TABLE") << int(dtTable);
        QTest::newRow("QUERYTABLE") << int(dtQueryTable);
    }
    void wideKeys()
    {
        QFETCH(int, type);
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        be->Exec(QStringList{"INSERT INTO ORDERS VALUES (-9223372036854775808, 1, 3, 1, '2026-01-01', 'min')",
                             "INSERT INTO ORDERS VALUES (1099511627776, 2, 4, 1, '2026-01-02', 'big')"});
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, TDataType(type));
        ms->MetaData()->MetaFields.MetaFieldByName("ID")->FieldSwitch += QStringLiteral(";AUTOCODE");
        QVERIFY(ms->Prepare());
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QObject grid;
        TDataSet* main = ms->DataSet();
        QVERIFY(main->Locate("ID", QVariant(std::numeric_limits<qlonglong>::min())));
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            auto* qty = d->findChild<TKvDBEdit*>("edtQTY");
            [&] { QVERIFY(qty); }();
            if (!qty)
                return int(mrCancel);
            qty->setText("42");
            emit qty->textEdited("42"); // as typed
            qty->UpdateRecord();
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Edit(&grid));
        QCOMPARE(be->Scalar("SELECT QTY FROM ORDERS WHERE ID = -9223372036854775808"), QString("42"));
        QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS WHERE QTY = 42"), QString("1"));

        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            TDataSet* ed = ms->EditDataSet();
            ed->FieldByName("CUST_ID")->SetAsInteger(2);
            ed->FieldByName("NOTE")->SetAsString("next");
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Add(&grid));
        QCOMPARE(be->Scalar("SELECT ID FROM ORDERS WHERE NOTE = 'next'"), QString("1099511627777"));
        QCOMPARE(be->Scalar("SELECT COUNT(*) FROM ORDERS"), QString("7"));
        dialogs.VerifyAllUsed();
    }

    // Ctrl+PageDown and Ctrl+PageUp turn the pages whichever cell has the focus: in a list cell
    // they do not pick another entry, and OK saves the record as it was.
    void pageKeysInAListCell()
    {
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        be->Exec(QStringList{"CREATE TABLE CITIES (ID INTEGER NOT NULL PRIMARY KEY, CITY VARCHAR(40), NOTE VARCHAR(40))",
                             "INSERT INTO CITIES VALUES (1, 'Москва', 'n')"});
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        TKvMetaData& md = *ms->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtTable;
        md.DataBaseName = "MAIN";
        md.MetaTables.AddMetaTable("", "CITIES", "", "ID", "");
        md.MetaFields.AddMetaField("ID", "Номер", "KEY", "1", "8");
        md.MetaFields.AddMetaField("CITY", "Город", "LISTBOX Казань-Москва-Тверь;FOCUS", "2", "20");
        md.MetaFields.AddMetaField("NOTE", "Примечание", "PAGE Прочее", "1", "20");
        QVERIFY(ms->Prepare());
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        QObject grid;
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->show();
            d->activateWindow();
            [&] {
                QVERIFY(QTest::qWaitForWindowActive(d));
                auto* box = d->findChild<TKvDBComboBox*>("edtCITY");
                QVERIFY(box);
                QCOMPARE(QApplication::focusWidget(), box);
                QCOMPARE(dlg.PageControl()->currentIndex(), 0);
                for (const auto key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown}) {
                    const int before = dlg.PageControl()->currentIndex();
                    QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
                    QCOMPARE(dlg.PageControl()->currentIndex(), 1 - before);
                    QCOMPARE(box->currentText(), QString("Москва"));
                }
                QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            }();
            return d->result();
        });
        QVERIFY(dlg.Edit(&grid));
        QCOMPARE(be->Scalar("SELECT CITY || '|' || NOTE FROM CITIES WHERE ID = 1"), QString("Москва|n"));
        dialogs.VerifyAllUsed();
    }

    // The choice window of a WINDOW cell through the main window's modal call.
    void windowChooser()
    {
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, dtTable);
        QVERIFY(ms->Prepare());
        TFakeScripts scripts;
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.SetMetaScript(&scripts);
        dlg.Prepare();
        TDataSet* ed = ms->EditDataSet();
        QVERIFY(ed->Locate("ID", 1));
        TKvDBCell* cell = dlg.CellByName("CUSTNAME");
        auto* chooser = qobject_cast<TKvDBComboEdit*>(cell ? cell->Control() : nullptr);
        QVERIFY(chooser && chooser->EditType() == TKvDBComboEdit::etComplex);
        TAskWindowRec asked;
        dialogs.ExpectModal("EditDlg", [&](QDialog*) {
            dialogs.ExpectMessage("Не указано окно для вызова.");
            chooser->ButtonClick();
            dlg.OnCallModal = [&](const TAskWindowRec& AWindow) {
                asked = AWindow;
                TAskWindowRec answer = AWindow;
                answer.Value = "3";
                answer.Accepted = true;
                return answer;
            };
            chooser->ButtonClick();
            [&] {
                QCOMPARE(ed->FieldByName("CUST_ID")->AsInteger(), 3);
                QCOMPARE(ed->FieldByName("CUSTNAME")->AsString(), QString("O'Brien"));
                QCOMPARE(dlg.ChangedFieldName(), QString("CUSTNAME"));
            }();
            return int(mrCancel);
        });
        QVERIFY(!dlg.Edit());
        QCOMPARE(asked.Window, QString("CLIENTS"));
        QCOMPARE(asked.KeyFieldName, QString("ID"));
        QCOMPARE(asked.Value, QString("1"));
        QCOMPARE(asked.SelectedFieldName, QString("CUSTNAME"));
        QCOMPARE(asked.SelectedFieldValue, QString("Иванов"));
        QVERIFY(asked.Accepted);
        QCOMPARE(scripts.Bound, 2); // bound to this source as the dialog opens, and again after the choice
        QCOMPARE(ed->FieldByName("CUST_ID")->AsInteger(), 1); // cancelled
        QCOMPARE(be->Scalar("SELECT CUST_ID FROM ORDERS WHERE ID = 1"), QString("1"));
        dialogs.VerifyAllUsed();
    }

    // The fast choice of a reference cell (the profile's "Поиск с вводом в поле выбора"), typed
    // and chosen as the user does, over a real source: a letter typed into "Клиент" opens the
    // list, more letters narrow it, the entry taken from the dropped-down list is shown, and OK
    // saves its code.
    void fastChooseSavesTheChosenCode_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("type");
        QTest::newRow("SQLite TABLE") << "SQLite" << int(dtTable);
        QTest::newRow("SQLite QUERYTABLE") << "SQLite" << int(dtQueryTable);
        QTest::newRow("Firebird QUERYTABLE") << "Firebird" << int(dtQueryTable);
    }
    void fastChooseSavesTheChosenCode()
    {
        QFETCH(QString, backend);
        QFETCH(int, type);
        if (backend == "Firebird")
            KV_REQUIRE_FB_SERVER();
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend(backend);
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, TDataType(type));
        ms->MetaData()->MetaFields.GetMetaField(4)->FieldSwitch = "COMPLEX";
        QVERIFY(ms->Prepare());
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.FastChoose = true;
        dlg.Prepare();
        QObject grid;
        QVERIFY(ms->DataSet()->Locate("ID", 3)); // Петров's
        QStringList offered;
        QString shown;
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->show();
            d->activateWindow();
            [&] {
                QVERIFY(QTest::qWaitForWindowActive(d));
                auto* chooser = qobject_cast<TKvDBComboEdit*>(d->findChild<QWidget*>("edtCUSTNAME"));
                QVERIFY(chooser);
                QComboBox* list = chooser->DropList();
                QTest::mouseClick(chooser->DBEdit(), Qt::LeftButton);
                TypeRussian("Иван");
                QVERIFY(list->isVisible());
                QCOMPARE(list->currentText(), QString("Иван"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
                QVERIFY(list->view()->isVisible());
                for (int i = 0; i < list->count(); ++i)
                    offered << list->itemText(i);
                QTest::keyClick(list->view(), Qt::Key_Return);
                QVERIFY(!list->isVisible());
                shown = chooser->DBEdit()->text();
            }();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return d->result();
        });
        QVERIFY(dlg.Edit(&grid));
        dialogs.VerifyAllUsed();
        QCOMPARE(offered, QStringList{"Иванов"});
        QCOMPARE(shown, QString("Иванов"));
        QCOMPARE(be->Scalar("SELECT CUST_ID FROM ORDERS WHERE ID = 3"), QString("1"));
        QCOMPARE(ms->DataSet()->FieldByName("CUSTNAME")->AsString(), QString("Иванов"));
    }

    // The fast choice's keys and the rules of writing a code, on the edit of a reference field
    // bound to the edit source of a real source: Alt+Enter takes the first entry found, an entry
    // chosen takes its own, Shift+Enter leaves without a choice, leaving the list for another
    // control takes the first entry of what was typed. A field no meta field names takes nothing;
    // a plain data source is no look-up source; a reference without its relation is refused.
    void fastChooseOnTheEditSource()
    {
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, dtTable);
        ms->MetaData()->MetaFields.GetMetaField(4)->FieldSwitch = "COMPLEX";
        QVERIFY(ms->Prepare());
        TDataSet* ed = ms->EditDataSet();
        QVERIFY(ed->Locate("ID", 3));
        QWidget form;
        form.resize(400, 200);
        auto* edit = new TKvDBComboEdit(&form);
        edit->setGeometry(100, 50, 200, 22);
        edit->SetEditType(TKvDBComboEdit::etComplex);
        edit->SetDataSource(ms->EditSource());
        edit->SetDataField("CUSTNAME");
        edit->SetFastChoose(true);
        edit->OnFillDropList = [ms](QObject* Sender, const QString& AFieldName, TStringList* ACodes) {
            auto* box = qobject_cast<QComboBox*>(Sender);
            QStringList items, keys;
            ms->FillDropList(AFieldName, box->currentText(), items, keys);
            box->addItems(items);
            for (const QString& k : keys)
                ACodes->Add(k);
            return !items.isEmpty();
        };
        auto* other = new QLineEdit(&form);
        other->move(0, 150);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QComboBox* list = edit->DropList();

        // Alt+Enter: the first entry of what was typed.
        edit->DBEdit()->setFocus();
        TypeRussian("Ив");
        QVERIFY(list->isVisible());
        QCOMPARE(list->lineEdit()->text(), QString("Ив"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::AltModifier);
        QVERIFY(!list->isVisible());
        QCOMPARE(ed->FieldByName("CUST_ID")->AsInteger(), 1);
        // An entry chosen from the dropped-down list, the second: its own code.
        edit->DBEdit()->setFocus();
        TypeRussian("ов");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QVERIFY(list->view()->isVisible());
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QString("Петров"));
        QTest::keyClick(list->view(), Qt::Key_Home);
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QCOMPARE(ed->FieldByName("CUST_ID")->AsInteger(), 2);
        QCOMPARE(ed->FieldByName("CUSTNAME")->AsString(), QString("Петров"));
        // Shift+Enter: no choice.
        edit->DBEdit()->setFocus();
        TypeRussian("И");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(!list->isVisible());
        QCOMPARE(ed->FieldByName("CUST_ID")->AsInteger(), 2);
        // Leaving for another control: the first entry of what was typed.
        edit->DBEdit()->setFocus();
        TypeRussian("O'B");
        QVERIFY(list->isVisible());
        other->setFocus();
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(ed->FieldByName("CUST_ID")->AsInteger(), 3);
        ed->Cancel();

        // Writing code i.
        edit->DropListCodes().Clear();
        edit->DropListCodes().Add("1");
        QVERIFY(!edit->DropListTakeItem(1)); // no such code
        QVERIFY(edit->DropListTakeItem(0));
        QCOMPARE(ed->FieldByName("CUST_ID")->AsInteger(), 1);
        ed->Cancel();
        edit->SetDataField("NOTE"); // no reference: true, nothing written
        QVERIFY(edit->DropListTakeItem(0));
        QCOMPARE(ed->State(), dsBrowse);
        TDataSource plain;
        plain.SetDataSet(ed);
        TKvDBComboEdit loose;
        loose.SetDataSource(&plain);
        loose.SetDataField("CUSTNAME");
        loose.DropListCodes().Add("2");
        QVERIFY(!loose.DropListTakeItem(0));
        edit->SetDataField("CUSTNAME");
        ms->MetaTableRelations().Clear();
        KV_EXPECT_THROW(edit->DropListTakeItem(0), EKvException, "Не найдена связь для таблицы: CUST");
        ed->Cancel();
        QCOMPARE(be->Scalar("SELECT CUST_ID FROM ORDERS WHERE ID = 3"), QString("2"));
    }

    // Files, mail and sites named by field values go to the desktop's opener.
    void fieldCommands_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("empty") << "" << "Не указан путь к файлу.|Не указан почтовый ящик.|Не указан сайт." << QStringList();
        QTest::newRow("values") << "x@example.org"
                                << "Файл не найден: x@example.org"
                                << QStringList{"url: mailto:x@example.org", "url: http://x@example.org"};
    }
    void fieldCommands()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"F", ftString, "FILENAME", "1"},
                                                      {"M", ftString, "CALLEMAIL", "1"},
                                                      {"S", ftString, "CALLSITE", "1"},
                                                      {"C", ftString, "CALLMENU", "1"}});
        TDataSet* ed = ms->EditDataSet();
        ed->Edit();
        for (const char* f : {"F", "M", "S", "C"})
            ed->FieldByName(f)->SetAsString(value);
        ed->Post();
        TTestDialogService dialogs;
        TTestShell shell;
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        QStringList menus;
        dlg.OnCallMenu = [&](const TAskWindowRec& AWindow) {
            menus << AWindow.Window;
            return AWindow;
        };
        for (const QString& m : message.split('|'))
            dialogs.ExpectMessage(m);
        dlg.OpenFile();
        dlg.CallEmail();
        dlg.CallSite();
        dlg.CallMenu();
        QCOMPARE(shell.Calls, calls);
        QCOMPARE(menus, QStringList{value});
        dialogs.VerifyAllUsed();
    }

    // Where the focus is as the card opens: on the last field with FOCUS, on its page; without
    // FOCUS, on the first cell of the page shown, also when the first field has no cell (a hidden
    // key), so that the user types into the card as it opens.
    void focus_data()
    {
        QTest::addColumn<QList<TFieldLine>>("fields");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focused");
        QTest::newRow("the last FOCUS") << QList<TFieldLine>{{"A", ftString, "", "1"},
                                                             {"B", ftString, "FOCUS;PAGE Two", "1"},
                                                             {"C", ftString, "FOCUS;PAGE Three", "1"}}
                                        << 2 << QStringLiteral("edtC");
        QTest::newRow("a first field without a cell") << QList<TFieldLine>{{"ID", ftString, "KEY;HIDE", "0"},
                                                                           {"B", ftString, "", "2"},
                                                                           {"A", ftString, "", "1"},
                                                                           {"C", ftString, "PAGE Two", "1"}}
                                                      << 0 << QStringLiteral("edtA");
    }
    void focus()
    {
        QFETCH(QList<TFieldLine>, fields);
        QFETCH(int, page);
        QFETCH(QString, focused);
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, fields);
        TTestDialogService dialogs;
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            [&] {
                QCOMPARE(dlg.PageControl()->currentIndex(), page);
                QCOMPARE(d->focusWidget(), d->findChild<QWidget*>(focused));
            }();
            return int(mrCancel);
        });
        QVERIFY(!dlg.Edit());
        dialogs.VerifyAllUsed();
    }

    // A number edit shows its field by the field's FORMAT while the user is elsewhere, the bare
    // value while he types in it, and what he typed, formatted again, once he has left it.
    void numberEditShowsItsFormatWhenLeft()
    {
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"A", ftString, "FOCUS", "1"},
                                                      {"P", ftFloat, "FORMAT 0.00", "2"}});
        TDataSet* ds = ms->EditDataSet();
        TField* price = ds->FieldByName("P");
        ds->Edit();
        price->SetAsFloat(3);
        ds->Post();
        const QString shown = price->DisplayText();
        QVERIFY(shown.startsWith("3") && shown.size() == 4); // "3,00" with the desktop's separator
        TTestDialogService dialogs;
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            [&] {
                d->show();
                QApplication::setActiveWindow(d);
                QVERIFY(QTest::qWaitForWindowActive(d));
                auto* edit = d->findChild<QLineEdit*>("edtP");
                QVERIFY(edit);
                QCOMPARE(QApplication::focusWidget(), d->findChild<QWidget*>("edtA"));
                QCOMPARE(edit->text(), shown);
                QTest::mouseClick(edit, Qt::LeftButton);
                QVERIFY(edit->hasFocus());
                QCOMPARE(edit->text(), QString("3"));
                edit->selectAll();
                QTest::keyClicks(edit, "4");
                QTest::keyClick(edit, Qt::Key_Tab);
                QVERIFY(!edit->hasFocus());
                QCOMPARE(edit->text(), QString(shown).replace(0, 1, "4"));
            }();
            return int(mrOk);
        });
        QVERIFY(dlg.Edit());
        dialogs.VerifyAllUsed();
        QCOMPARE(price->AsFloat(), 4.0);
    }

    // The window takes the height its rows, its button panel and 120 pixels of tabs and margins
    // give it, trimmed by nothing, and its last row shows whole. The page keeps a blank strip
    // 20 pixels high along its top and one 40 pixels wide along its left.
    void windowHoldsItsRows_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("one page") << QString();
        QTest::newRow("named page") << QStringLiteral("PAGE Основное");
    }
    void windowHoldsItsRows()
    {
        QFETCH(QString, page);
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(&owner, {{"A", ftString, page, "1"},
                                                      {"B", ftString, page, "2"},
                                                      {"C", ftString, page, "3"}});
        TTestDialogService dialogs;
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->show();
            [&] {
                QVERIFY(QTest::qWaitForWindowExposed(d));
                TKvDBTabSheet* sheet = dlg.Page(0);
                const QWidget* last = sheet->Rows().last();
                const QWidget* room = KvChild<QScrollArea>(sheet, "ScrollBox")->viewport();
                const int bottom = last->mapTo(room, QPoint(0, last->height())).y();
                QVERIFY2(bottom <= room->height(), "the last row is cut");
                QCOMPARE(d->height(), sheet->SheetHeight() + dlg.ComPanel()->height() + 120);
                const QWidget* cells = KvChild<QScrollArea>(sheet, "ScrollBox");
                QCOMPARE(cells->mapTo(sheet, QPoint(0, 0)), QPoint(40, 20));
            }();
            return int(mrCancel);
        });
        QVERIFY(!dlg.Edit());
        dialogs.VerifyAllUsed();
    }

    // The dialog's frame offers no minimize button, and, as a window that can grow to most of the
    // screen, a maximize button and the close button; the flags are what the window manager gets.
    void frameButtons()
    {
        TKvDBEditDlg dlg;
        const Qt::WindowFlags flags = dlg.EditDlg()->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowTitleHint);
    }

    // The copy of a record's file: one name component per value, inside the target folder.
    void fileCopy()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("store"));
        const QString source = dir.filePath("in.txt");
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("data");
        f.close();
        QObject owner;
        TKvMetaSource* ms = MakeClientSource(
            &owner, {{"NAME", ftString, "", "1"},
                     {"DOC", ftString, "FILENAME [NAME]-copy;FILEPATH " + dir.filePath("store"), "1", "30"}});
        TDataSet* ed = ms->EditDataSet();
        ed->Edit();
        ed->FieldByName("NAME")->SetAsString("../../evil/x");
        ed->FieldByName("DOC")->SetAsString(source);
        ed->Post();
        TTestDialogService dialogs;
        TKvDBEditDlg dlg;
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Edit());
        const QString name = ed->FieldByName("DOC")->AsString();
        QCOMPARE(name, QString(".._.._evil_x-copy.txt")); // one name component
        QVERIFY(QFileInfo(dir.filePath("store/" + name)).isFile());
        QCOMPARE(QDir(dir.filePath("store")).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
        dialogs.VerifyAllUsed();
    }
};

QTEST_MAIN(TestKvDBEditDlg)
#include "tst_kvdbeditdlg.moc"
