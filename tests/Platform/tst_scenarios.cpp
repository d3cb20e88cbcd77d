// What a user does with the demo, done as the user does it: keys and clicks on the real widgets
// (the login window, the menu, the grid's hot keys, the edit dialog's fields and buttons, tool
// buttons and drop-downs), on the demo's data in SQLite and in a Firebird database. Each result is
// checked where the user sees it (the text painted in the grid) and where it is kept (the database).
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/KvApplication.h"
#include "WindowFixture.h"

#include "DemoFirebird.h"
#include "DialogKeys.h"
#include "GridReading.h"
#include "ErrorWindowText.h"
#include "RuntimeStart.h"
#include "RealDialogs.h"
#include "framework/testsupport/ShownText.h"
#include "Common/FbStoreScripts.h"
#include "Common/KvSpyDrillDown.h"
#include "Common/UlvoLogin.h"
#include "Common/KvMessageDialogs.h"
#include "Common/KvProgramStart.h"
#include "framework/testsupport/ShotReading.h"
#include "Platform/AdminWindow.h"
#include "Platform/KvEnvironmentPanel.h"
#include "Platform/GridForm.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvMenuConfig.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/KvQuickPanel.h"
#include "Platform/MasterDetailForm.h"
#include "data/KvMetaFilter.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/KvIniFile.h"
#include "foundation/search/TsSearch.h"
#include "framework/core/Application.h"
#include "framework/core/LongOperationsAll.h"
#include "framework/db/bde/Session.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"
#ifdef KV_OFFICE_TESTS
#include "reports/OfficeSession.h"
#endif
#include "reports/export/KvExportWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QMdiArea>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include <zip.h>

#include "TestParts.h"

namespace {

const QString kSource = QStringLiteral(KV_SOURCE_DIR);

// The rows of the first sheet of an .xlsx file as JSON (a list of lists of texts), read by
// Python's own zip and XML modules.
const char* const kPyXlsx = R"(
import json, sys, zipfile, xml.etree.ElementTree as ET
m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    shared = [''.join(t.text or '' for t in si.iter(m + 't')) for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall(m + 'si')]
rows = []
for r in ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(m + 'row'):
    cells = []
    for c in r.findall(m + 'c'):
        v = c.find(m + 'v')
        if c.get('t') == 's':
            cells.append(shared[int(v.text)])
        elif c.get('t') == 'inlineStr':
            cells.append(''.join(t.text or '' for t in c.iter(m + 't')))
        else:
            cells.append(v.text if v is not None else '')
    rows.append(cells)
print(json.dumps(rows))
)";

// The bytes of a file (empty when it cannot be read).
QByteArray ReadAll(const QString& AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One part of a zip package (a Word document's "word/document.xml"); empty when it is missing.
QByteArray ZipPart(const QString& AFile, const char* APart)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(AFile).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return QByteArray();
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(zip, APart, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(zip, APart, 0)) {
            data.resize(qsizetype(st.size));
            if (zip_fread(f, data.data(), st.size) != zip_int64_t(st.size))
                data.clear();
            zip_fclose(f);
        }
    }
    zip_discard(zip);
    return data;
}

// The letters of an RTF document's text: \'hh escapes read in code page 1251, \uN escapes as
// characters; control words stay as they are (enough to find a value in it).
QString RtfPlainText(const QByteArray& ARtf)
{
    QString text;
    for (int i = 0; i < ARtf.size(); ++i) {
        if (ARtf[i] == '\\' && i + 3 < ARtf.size() && ARtf[i + 1] == '\'') {
            bool ok = false;
            const int code = ARtf.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                text += TCp1251::Decode(QByteArray(1, char(code)));
                i += 3;
                continue;
            }
        }
        if (ARtf[i] == '\\' && i + 2 < ARtf.size() && ARtf[i + 1] == 'u' &&
            (QChar::fromLatin1(ARtf[i + 2]).isDigit() || ARtf[i + 2] == '-')) {
            int j = i + 2;
            while (j < ARtf.size() && (QChar::fromLatin1(ARtf[j]).isDigit() || ARtf[j] == '-'))
                ++j;
            text += QChar(ushort(ARtf.mid(i + 2, j - i - 2).toInt()));
            i = (j < ARtf.size() && ARtf[j] == '?') ? j : j - 1;
            continue;
        }
        text += QChar::fromLatin1(ARtf[i]);
    }
    return text;
}

// In the dropped-down list of a look-up box, types the name of an entry (the list moves to it
// as the letters come) and takes it with Enter. False when the list is not down or holds no
// such entry.
bool PickByName(QComboBox* ABox, const QString& AName)
{
    Settle();
    QAbstractItemView* list = ABox->view();
    if (!list->isVisible() || ABox->findText(AName) < 0)
        return false;
    TypeText(list, AName);
    if (list->currentIndex().data().toString() != AName)
        return false;
    QTest::keyClick(list, Qt::Key_Return);
    Settle();
    return ABox->currentText() == AName;
}

// Picks the entry ACaption of the drop-down menu that the next blocking popup shows; AEntries,
// when given, receives the menu's entries ("-" for a separator).
void PickFromNextPopup(const QString& ACaption, QStringList* AEntries = nullptr)
{
    QTimer::singleShot(200, [ACaption, AEntries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (AEntries)
            for (QAction* a : menu->actions())
                *AEntries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        for (QAction* a : menu->actions())
            if (a->text() == ACaption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        menu->close();
    });
}

} // namespace

class TestScenarios : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestFolders> FFolders;
    std::unique_ptr<TFbTestDatabase> FFb;
    std::unique_ptr<TTestDialogService> FDialogs;
    // The gallery's reading of words, for the messages the scenarios show.
    KvShots::TWordCheck FWords;
    TMainForm* FForm = nullptr;
    QString FDemo;

    bool Firebird() const { return FFb != nullptr; }

    // The first column of a query's rows, from the demo's database.
    QStringList Rows(const QString& ASql) const
    {
        if (FFb)
            return FFb->Rows(ASql);
        return SqliteRows(FDemo + QStringLiteral("/data/orders.sqlite"), ASql);
    }

    TMainForm* Start(const QString& AUser, const QString& APassword)
    {
        ExpectLogin(*FDialogs, AUser, APassword);
        return KvStartPlatformShown();
    }

    TKvWindow* ChooseFromMenu(const QString& AGroup, const QString& AItem) { return KvChooseFromMenu(FForm, AGroup, AItem); }

    // The next compose dialog: its message types read into ATypes as shown; the message to AAim
    // written and sent, or, without AAim, the dialog left with Escape.
    void ExpectCompose(QStringList& ATypes, const QString& AAim, const QString& AText)
    {
        FDialogs->ExpectModal(QStringLiteral("frmKvMessageSender"), [&ATypes, AAim, AText](QDialog* d) {
            d->show();
            auto* kinds = KvChild<QComboBox>(d, "cbxMessageType");
            for (int i = 0; i < kinds->count(); ++i)
                ATypes << kinds->itemText(i);
            if (AAim.isEmpty()) {
                QTest::keyClick(KvChild<QPlainTextEdit>(d, "mmMessage"), Qt::Key_Escape);
                return d->result();
            }
            KvChild<QComboBox>(d, "cbxAim")->setFocus();
            for (int i = 0; i < 10 && KvChild<QComboBox>(d, "cbxAim")->currentText() != AAim; ++i)
                QTest::keyClick(KvChild<QComboBox>(d, "cbxAim"), Qt::Key_Down);
            KvChild<QPlainTextEdit>(d, "mmMessage")->setFocus();
            TypeText(KvChild<QPlainTextEdit>(d, "mmMessage"), AText);
            return ClickOk(d);
        });
    }

    // The manager's "Крупные заказы", its parameter dialog answered with OK as it stands.
    TGridForm* OpenBigOrdersAsManager()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        if (!FForm)
            return nullptr;
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) {
            d->show();
            return ClickOk(d);
        });
        return qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Крупные заказы")));
    }

    TGridForm* OpenCustomers()
    {
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Клиенты")));
        return f;
    }


    // The log database of the demo copy: the SQLite one that the demo names, or, on Firebird, the
    // log objects in the test database behind the alias "LOG". Called before Start.
    void UseLogDatabase()
    {
        if (!FFb)
            return;
        KvRunFbScript(*FFb, QStringLiteral("firebird-log.sql"));
        const TFbConnectParams p = FFb->Params();
        const QString config = FDemo + QStringLiteral("/config/");
        TKvIniFile aliases(config + QStringLiteral("aliases.ini"));
        const QString s = QStringLiteral("ALIASES_INFO");
        const int n = aliases.ReadInteger(s, QStringLiteral("CONNECTION_COUNT"), 0);
        const QString i = QString::number(n);
        aliases.WriteInteger(s, QStringLiteral("CONNECTION_COUNT"), n + 1);
        aliases.WriteString(s, QStringLiteral("ALIAS_") + i, QStringLiteral("LOG"));
        aliases.WriteString(s, QStringLiteral("LOGIN_") + i, p.User);
        aliases.WriteString(s, QStringLiteral("PASSWORD_") + i, KvEncoding::Encode(p.Password));
        aliases.WriteString(s, QStringLiteral("TYPE_") + i, QStringLiteral("IBX"));
        aliases.WriteString(s, QStringLiteral("PARAM_") + i, FFb->DatabaseName());
        aliases.WriteString(s, QStringLiteral("CHARSET_") + i, p.Charset);
        aliases.WriteString(s, QStringLiteral("SQLDIALECT_") + i, QStringLiteral("Firebird 3.0"));
        aliases.WriteBool(s, QStringLiteral("ACTIVE_") + i, false);
        aliases.UpdateFile();
        TKvIniFile remote(config + QStringLiteral("remote.ini"));
        remote.WriteString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("SPY_LOG_DB_PLUGIN"),
                           QStringLiteral("Firebird"));
        remote.WriteString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("SPY_LOG_DB_ALIAS"),
                           QStringLiteral("LOG"));
        remote.UpdateFile();
    }

    // The field values that the log database holds for window AWindow and field AField, as
    // "user|action|caption|old|new".
    QStringList LoggedValues(int AWindow, const QString& AField) const
    {
        const QString user = FFb ? QStringLiteral("H.ULVO_USER") : QStringLiteral("H.\"USER\"");
        const QString prefix = FFb ? QStringLiteral("ULVO_") : QString();
        const QString sql = QStringLiteral(
            "SELECT %1 || '|' || H.ACTIONNAME || '|' || F.FIELDCAPTION || '|' || COALESCE(F.OLDVALUE, '') || '|' || "
            "COALESCE(F.NEWVALUE, '') FROM %2HISTORY H JOIN %2FIELDVALUES F ON F.CODE_HISTORY = H.CODE "
            "WHERE H.CODEWINDOW = %3 AND F.FIELDNAME = '%4' ORDER BY H.CODE")
                                .arg(user, prefix).arg(AWindow).arg(AField);
        if (FFb)
            return FFb->Rows(sql);
        return SqliteRows(FDemo + QStringLiteral("/config/shadow/log.mdb"), sql);
    }

    // What the history window shows, read from its grids: the list's rows as "user|action" with
    // the date and time checked, and, for the row whose action is AAction (the last such), the
    // field values as "caption|old|new". Each cell read is also checked for ink.
    struct THistoryShown {
        QString Caption;
        QStringList Events;
        QStringList Values;
        QStringList Faults;
    };

    static int ColumnOf(QTableView* AGrid, const QString& ATitle)
    {
        for (int c = 0; c < AGrid->model()->columnCount(); ++c)
            if (AGrid->model()->headerData(c, Qt::Horizontal).toString() == ATitle)
                return c;
        return -1;
    }

    static QString CellShown(QTableView* AGrid, int ARow, const QString& ATitle, QStringList& AFaults)
    {
        const int col = ColumnOf(AGrid, ATitle);
        if (col < 0) {
            AFaults << QStringLiteral("no column ") + ATitle;
            return QString();
        }
        const QModelIndex index = AGrid->model()->index(ARow, col);
        const QString text = index.data().toString();
        if (text.isEmpty())
            return text;
        AGrid->scrollTo(index);
        Settle();
        QWidget* window = AGrid->window();
        const QImage shot = KvShots::Grab(window);
        const QRect cell = AGrid->visualRect(index).adjusted(3, 3, -3, -3);
        if (!KvShots::HasInk(shot, QRect(AGrid->viewport()->mapTo(window, cell.topLeft()), cell.size())))
            AFaults << QStringLiteral("not painted: ") + text;
        return text;
    }

    // Expects the history window: it loads the day files through its button (the period dialog
    // answered with OK for today) and the shown rows are read into AShown.
    void ExpectHistory(THistoryShown& AShown, const QString& AAction)
    {
        FDialogs->ExpectModal(QStringLiteral("frmSpyDrillDown"), [this, &AShown, AAction](QDialog* d) {
            auto* form = static_cast<TfrmSpyDrillDown*>(d);
            d->show();
            (void)QTest::qWaitForWindowExposed(d);
            AShown.Caption = d->windowTitle();
            auto* load = KvChild<TKvContainer>(form, "ButtonPanel")->Bill.Items(6)->ToolButton.data();
            if (!load) {
                AShown.Faults << QStringLiteral("no load button");
                return int(mrCancel);
            }
            QTest::mouseClick(load, Qt::LeftButton);
            Settle();
            QTableView* list = KvChild<QTableView>(form, "grdMaster");
            int chosen = -1;
            for (int r = 0; r < list->model()->rowCount(); ++r) {
                const QString date = CellShown(list, r, QStringLiteral("Дата"), AShown.Faults);
                const QString time = CellShown(list, r, QStringLiteral("Время"), AShown.Faults);
                if (date.isEmpty() || !QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{2}")).match(time).hasMatch())
                    AShown.Faults << QStringLiteral("date and time: '%1' '%2'").arg(date, time);
                const QString action = CellShown(list, r, QStringLiteral("Действие"), AShown.Faults);
                AShown.Events << CellShown(list, r, QStringLiteral("Пользователь"), AShown.Faults) + QLatin1Char('|') + action;
                if (action == AAction)
                    chosen = r;
            }
            if (chosen >= 0) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(list->model()->index(chosen, ColumnOf(list, QStringLiteral("Действие")))).center());
                Settle();
                QTableView* values = KvChild<QTableView>(form, "grdDetail");
                for (int r = 0; r < values->model()->rowCount(); ++r) {
                    QString row = CellShown(values, r, QStringLiteral("Поле"), AShown.Faults) + QLatin1Char('|') +
                                  CellShown(values, r, QStringLiteral("Старое значение"), AShown.Faults);
                    if (ColumnOf(values, QStringLiteral("Новое значение")) >= 0)
                        row += QLatin1Char('|') + CellShown(values, r, QStringLiteral("Новое значение"), AShown.Faults);
                    AShown.Values << row;
                }
            }
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        FDialogs->ExpectModal(QStringLiteral("frmShadowLoad"), [](QDialog* d) {
            d->show();
            return ClickOk(d);
        });
    }

    // The actions of the audit day files of the log folder (their first fields), in file order.
    static QStringList LoggedActions()
    {
        QStringList actions;
        const QDir folder(gUlvoApp->LogFilePath());
        for (const QString& name : folder.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name))
            for (const QString& line : TCp1251::Decode(ReadAll(folder.filePath(name))).split(QStringLiteral("\r\n")))
                if (!line.isEmpty())
                    actions << line.section(QLatin1Char('\t'), 0, 0);
        return actions;
    }

    // The text of the error window the next error shows (its message and details) goes to AText.
    void ExpectErrorWindow(QString& AText)
    {
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&AText](QDialog* d) {
            for (QLabel* l : d->findChildren<QLabel*>())
                AText += l->text() + QLatin1Char(' ');
            for (QPlainTextEdit* e : d->findChildren<QPlainTextEdit*>())
                AText += e->toPlainText() + QLatin1Char(' ');
            return int(mrOk);
        });
    }

    // The manager logged in, "Заказы" opened from the menu and the order of this number chosen
    // with a click on its row; nullptr when a step failed.
    TMasterDetailForm* ManagersOrderChosen(const QString& ANumber)
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        if (!FForm)
            return nullptr;
        auto* f = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы")));
        if (!f)
            return nullptr;
        TKvDBWeelGrid* master = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const int row = RowShowing(master, QStringLiteral("Номер"), ANumber);
        if (row < 0)
            return nullptr;
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(row, 1)).center());
        Settle();
        return f;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(FWords.Load(kSource + QStringLiteral("/tests/shots/words.txt"), kSource + QStringLiteral("/tests/shots/latin.txt"), &error),
                 qPrintable(error));
    }

    void initTestCase_data()
    {
        QTest::addColumn<QString>("backend");
        if (KvTestRowWanted("SQLite"))
            QTest::newRow("SQLite") << QStringLiteral("SQLite");
        if (KvTestRowWanted("Firebird"))
            QTest::newRow("Firebird") << QStringLiteral("Firebird");
    }

    void init()
    {
        QFETCH_GLOBAL(QString, backend);
        FFolders = std::make_unique<TTestFolders>();
        if (backend == QLatin1String("Firebird")) {
            KV_REQUIRE_FB_SERVER();
            FFb = UseDemoFirebird(*FFolders, kSource);
        }
        QString error;
        FDemo = KvBuildDemoCopy(*FFolders, kSource, &error, FFb ? FFb->DatabaseName() : QString());
        QVERIFY2(!FDemo.isEmpty(), qPrintable(error));
        KvPlatformLogin() = [](TKvUlvoApplication* app) { return KvDefaultLogin(app); };
        FDialogs = std::make_unique<TTestDialogService>();
    }

    void cleanup()
    {
        Application()->OnException = nullptr;
        if (FForm) {
            FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
            FForm->close();
            delete FForm;
            FForm = nullptr;
        }
        delete gUlvoApp;
        gUlvoApp = nullptr;
        if (FDialogs) {
            FDialogs->VerifyAllUsed();
            // Every message the scenario was shown is spelled and in Russian.
            QStringList words;
            static const QRegularExpression notText(QStringLiteral("^(modal|open|save|folder): |^(colour|font)$"));
            for (const QString& shown : FDialogs->Shown())
                for (const QString& f : notText.match(shown).hasMatch() ? QStringList() : FWords.Check(shown))
                    words << f + QStringLiteral(" in '") + shown.simplified().left(120) + QLatin1Char('\'');
            words.removeDuplicates();
            FDialogs.reset();
            QVERIFY2(words.isEmpty(), qPrintable(words.join(QLatin1Char('\n'))));
        }
        FDialogs.reset();
        FFolders.reset();
        FFb.reset();
    }

    // The viewer's window of the working period shows the demo's orders on a fresh workstation:
    // the demo's period is that of its data, not today.
    void periodWindowShowsTheOrders()
    {
        FForm = Start(QStringLiteral("viewer"), QStringLiteral("viewer"));
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы за период")));
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QCOMPARE(grid->model()->rowCount(), 10);
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Номер"), QStringLiteral("З-0001")));
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Номер"), QStringLiteral("З-0010")));
    }

    // The manager logs in through the login window and opens the customers from the menu: the
    // window shows their names.
    void logInAndOpenFromTheMenu()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        QCOMPARE(gUlvoApp->Security()->UserCaption(), QStringLiteral("manager"));
        // The menu bar shows with the window (the windows opened at start-up were laid out
        // under it), its groups painted.
        QMenuBar* bar = FForm->menuBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->height() > 0);
        const QImage shot = KvShots::Grab(FForm);
        for (QAction* a : bar->actions())
            QVERIFY2(KvShots::HasInk(shot, bar->actionGeometry(a).translated(bar->mapTo(FForm, QPoint()))), qPrintable(a->text()));
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        QCOMPARE(f->Tag(), 1);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17")));
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Город"), QStringLiteral("Екатеринбург")));
    }

    // A customer added through the edit dialog (Ins, typing, OK) is painted in the grid and kept
    // in the database (its hidden key numbered by AUTOCODE); Enter changes it, Ctrl+Del deletes it
    // after the question.
    void addEditAndDeleteACustomer()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));

        const QString name = QStringLiteral("ООО «Полярная звезда»");
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            const bool typed = TypeInto(d, "NAME", name) && TypeInto(d, "CITY", QStringLiteral("Мурманск")) &&
                               TypeInto(d, "PHONE", QStringLiteral("+7 8152 45-00-01"));
            return typed ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        Settle();
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE NAME = '%1'").arg(name)),
                 QStringList{QStringLiteral("Мурманск")});
        grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Клиент"), name));
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Город"), QStringLiteral("Мурманск")));

        // Enter on its row edits it.
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), name), 1));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            return TypeInto(d, "CITY", QStringLiteral("Мончегорск")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE NAME = '%1'").arg(name)),
                 QStringList{QStringLiteral("Мончегорск")});
        grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Город"), QStringLiteral("Мончегорск")));

        // Ctrl+Del deletes it once the user agrees: one question, not two.
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), name), 1));
        FDialogs->ExpectMessage(QStringLiteral("Удалить запись?"), mrOk);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        Settle();
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS WHERE NAME = '%1'").arg(name)),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(RowShowing(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Клиент"), name), -1);
    }

    // Every delete button of every demo window asks exactly once before anything goes: the grid
    // window asks its own question, the master-detail window none, so there the button's
    // configured question asks. Refused, the record stays.
    void everyDeleteAsksOnce()
    {
        FForm = Start(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(FForm);
        struct TDeleteButton {
            QString Group, Item, Panel, Caption;
        };
        QList<TDeleteButton> buttons;
        TKvIniFile menu(FDemo + QStringLiteral("/config/menu.ini"));
        const int rows = menu.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0);
        for (int r = 0; r < rows; ++r) {
            const QString row = QStringLiteral("MAIN_MENU_") + QString::number(r);
            const QString runType = menu.ReadString(row, QStringLiteral("RunType"), QString());
            const QString file = menu.ReadString(row, QStringLiteral("File"), QString());
            if (file.isEmpty() || (runType != QLatin1String("GridWindow") && runType != QLatin1String("MasterDetailWindow")))
                continue;
            TKvIniFile window(FDemo + QStringLiteral("/config/parameters/") + file);
            for (const auto& [section, panel] : {std::pair{QStringLiteral("BUTTONS"), QStringLiteral("Component")},
                                                 std::pair{QStringLiteral("BUTTONS_FOR_DETAIL"), QStringLiteral("DetailDataView")}}) {
                const int count = window.ReadInteger(section, QStringLiteral("RecordCount"), 0);
                for (int b = 0; b < count; ++b) {
                    const QString button = section + QLatin1Char('_') + QString::number(b);
                    if (window.ReadString(button, QStringLiteral("ProcName"), QString()) == QLatin1String("Inner.Delete"))
                        buttons.append({menu.ReadString(row, QStringLiteral("Group"), QString()),
                                        menu.ReadString(row, QStringLiteral("Name"), QString()), panel,
                                        window.ReadString(button, QStringLiteral("Caption"), QString())});
                }
            }
        }
        // The customers, the goods, the orders and their lines.
        QCOMPARE(buttons.size(), 4);
        for (const TDeleteButton& b : buttons) {
            const QString what = b.Item + QLatin1Char('/') + b.Panel;
            TKvWindow* w = ChooseFromMenu(b.Group, b.Item);
            QVERIFY2(w, qPrintable(what));
            auto* panel = KvChild<TKvDBGrid>(w, qPrintable(b.Panel));
            QVERIFY2(panel, qPrintable(what));
            TKvDBWeelGrid* grid = FocusGrid(panel);
            const int before = grid->model()->rowCount();
            QVERIFY2(before > 0, qPrintable(what));
            grid->setCurrentIndex(grid->model()->index(0, 1));
            QToolButton* button = ToolButton(panel, b.Caption);
            QVERIFY2(button, qPrintable(what));
            const int shown = FDialogs->Shown().size();
            // Any question, refused; a second one is a dialog nobody expected.
            FDialogs->ExpectMessage(QString(), mrCancel);
            QTest::mouseClick(button, Qt::LeftButton);
            Settle();
            QVERIFY2(FDialogs->Shown().size() == shown + 1, qPrintable(what + QStringLiteral(": ") +
                                                                        FDialogs->Shown().mid(shown).join(QStringLiteral(" / "))));
            QCOMPARE(FDialogs->Pending(), 0);
            QVERIFY2(FDialogs->Shown().last().contains(QStringLiteral("Удалить")), qPrintable(FDialogs->Shown().last()));
            QCOMPARE(KvChild<TKvDBGrid>(w, qPrintable(b.Panel))->DBGrid->model()->rowCount(), before);
        }
    }

    // A customer whose orders refer to it: the database refuses the deletion, the user is shown
    // the reason, and the customer stays in the grid and in the database.
    void deleteRefusedByTheDatabase()
    {
        UseLogDatabase();
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        // The customer of orders 2 and others: the orders refer to it.
        const QString name = QStringLiteral("АО «Уральские мастерские»");
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), name), 1));
        FDialogs->ExpectMessage(QStringLiteral("Удалить запись?"), mrOk);
        // The window's headline is the program's own text; the reason stands under it.
        QString told;
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&told](QDialog* d) {
            if (auto* reason = d->findChild<QLabel*>(QStringLiteral("lblReason")))
                told = reason->isHidden() ? QString() : reason->text();
            return int(mrOk);
        });
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        Settle();
        QCOMPARE(told, QStringLiteral("Нарушена ссылочная целостность: запись связана с другими данными"));
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS WHERE ID = 3")), QStringList{QStringLiteral("1")});
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Клиент"), name));
        // Nothing was deleted, and the audit log says so: "История удалений" (which writes the
        // window's events first and loads the day files) lists no deletion, and no day file holds one.
        THistoryShown shown;
        ExpectHistory(shown, QStringLiteral("Удаление"));
        QToolButton* deleted = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История удалений"));
        QVERIFY(deleted);
        QTest::mouseClick(deleted, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.Faults.isEmpty(), qPrintable(shown.Faults.join(QLatin1Char('\n'))));
        QCOMPARE(shown.Caption, QStringLiteral("История удаления записей"));
        QCOMPARE(shown.Events, QStringList());
        const QStringList actions = LoggedActions();
        QVERIFY(!actions.isEmpty());
        QVERIFY2(!actions.contains(QStringLiteral("Удаление")), qPrintable(actions.join(QLatin1Char('\n'))));
    }

    // The search button asks for a text and moves to the row holding it; the sort drop-down
    // orders the rows by the column chosen.
    void searchAndSort()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(0, 1));
        FDialogs->ExpectModal(QStringLiteral("frmLocateDlg"), [](QDialog* d) {
            auto* dlg = static_cast<TfrmLocateDlg*>(d);
            d->show();
            // The dialog takes the keyboard as a modal window does on the desktop: the keys typed
            // below are its, not the grid's under it (Enter there would edit the record).
            QApplication::setActiveWindow(d);
            const int city = KvChild<QComboBox>(dlg, "cbxFieldList")->findText(QStringLiteral("Город"));
            QLineEdit* text = KvChild<QComboBox>(dlg, "cbxSearchList")->lineEdit();
            if (city < 0 || !text)
                return int(mrAbort);
            KvChild<QComboBox>(dlg, "cbxFieldList")->setCurrentIndex(city);
            text->setFocus();
            TypeText(text, QStringLiteral("каз"));
            QTest::keyClick(text, Qt::Key_Return);
            d->hide();
            return dlg->result() ? dlg->result() : int(mrOk);
        });
        QToolButton* find = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поиск"));
        QVERIFY(find);
        QTest::mouseClick(find, Qt::LeftButton);
        Settle();
        grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        const int cityCol = [&] {
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Город"))
                    return c;
            return -1;
        }();
        QVERIFY(cityCol >= 0);
        QCOMPARE(grid->model()->index(grid->currentIndex().row(), cityCol).data().toString(), QStringLiteral("Казань"));
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("CITY"))->AsString(), QStringLiteral("Казань"));
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Город"), QStringLiteral("Казань")));

        // The sort drop-down: by city.
        QToolButton* sort = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Сортировка"));
        QVERIFY(sort);
        // Its arrow drops the list of columns down.
        PickFromNextPopup(QStringLiteral("Город"));
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
        Settle();
        grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QStringList sorted;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            sorted << grid->model()->index(r, cityCol).data().toString();
        QStringList expected = sorted;
        std::sort(expected.begin(), expected.end(),
                  [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
        QCOMPARE(sorted, expected);
    }

    // The user filter: a city typed into the filter dialog leaves the customers of that city;
    // "Снять фильтр" shows them all again.
    void userFilter()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        const int all = KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount();
        FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [](QDialog* d) {
            return FilterBy(d, QStringLiteral("Город"), QStringLiteral("Казань"));
        });
        QToolButton* filter = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Фильтр"));
        QVERIFY(filter);
        QTest::mouseClick(filter, Qt::LeftButton);
        Settle();
        TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Клиент"), QStringLiteral("ИП Ахмедов Р. Ш.")));
        QToolButton* unfilter = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Снять фильтр"));
        QVERIFY(unfilter);
        QTest::mouseClick(unfilter, Qt::LeftButton);
        Settle();
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount(), all);
    }

    // The large orders (a query with GROUP BY) filtered by a date typed in the user filter: the
    // database compares it as a date, the order of that day stays, and "Снять фильтр" brings the
    // others back.
    void userFilterByDateOfAQuery()
    {
        TGridForm* f = OpenBigOrdersAsManager();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QCOMPARE(grid->model()->rowCount(), 3);
        FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [](QDialog* d) {
            return FilterBy(d, QStringLiteral("Дата"), QStringLiteral("11.02.2025"));
        });
        QTest::keyClick(grid, Qt::Key_L, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Номер"), QStringLiteral("З-0002")));
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Снять фильтр")), Qt::LeftButton);
        Settle();
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount(), 3);
    }

    // The customers' named filters drop down with a separator before the last one; choosing one
    // leaves the customers it names.
    void namedFilter()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        QToolButton* filters = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Отбор"));
        QVERIFY(filters);
        QStringList entries;
        PickFromNextPopup(QStringLiteral("Урал и Поволжье"), &entries);
        QTest::mouseClick(filters, Qt::LeftButton, {}, QPoint(filters->width() - 4, filters->height() / 2));
        Settle();
        QCOMPARE(entries, QStringList({QStringLiteral("Без фильтра"), QStringLiteral("-"), QStringLiteral("Северо-Запад"),
                                       QStringLiteral("Центр"), QStringLiteral("Урал и Поволжье"), QStringLiteral("-"),
                                       QStringLiteral("Без почты")}));
        TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QStringList cities;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            cities << grid->model()->index(r, 1).data().toString();
        cities.sort();
        QCOMPARE(cities, QStringList({QStringLiteral("Екатеринбург"), QStringLiteral("Казань"), QStringLiteral("Самара")}));
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Город"), QStringLiteral("Казань")));
    }

    // "Сортировка" of the orders from its drop-down: the order the user stands on stays current
    // and the grid shows it where the sort put it, also after the user scrolled the list away from
    // it: the newest order, the last by its number, at the end of the list beyond the rows the
    // first reading brought; by the date it is the last again.
    void sortOfTheOrdersShowsTheCurrentOrder()
    {
        TMasterDetailForm* f = ManagersOrderChosen(QStringLiteral("З-0010"));
        QVERIFY(f);
        auto shown = [f] {
            TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
            const QRect cell = grid->visualRect(grid->currentIndex());
            return cell.isValid() && grid->viewport()->rect().contains(cell.center());
        };
        for (const QString& caption : {QStringLiteral("Номер"), QStringLiteral("Дата")}) {
            // The list scrolled away from the order, its row kept.
            QScrollBar* bar = KvChild<TKvDBGrid>(f, "Component")->DBGrid->verticalScrollBar();
            bar->setValue(bar->value() > bar->maximum() / 2 ? 0 : bar->maximum());
            Settle();
            QToolButton* sort = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Сортировка"));
            QVERIFY(sort);
            QStringList entries;
            PickFromNextPopup(caption, &entries);
            QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
            Settle();
            QVERIFY2(entries.contains(caption), qPrintable(entries.join(QLatin1Char('|'))));
            QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("NUM"))->AsString(), QStringLiteral("З-0010"));
            TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
            QCOMPARE(grid->currentIndex().row(), f->DataSet()->RecNo() - 1);
            QTRY_VERIFY2(shown(), qPrintable(QStringLiteral("%1: row %2, scrolled to %3 of %4")
                                                 .arg(caption)
                                                 .arg(grid->currentIndex().row())
                                                 .arg(grid->verticalScrollBar()->value())
                                                 .arg(grid->verticalScrollBar()->maximum())));
        }
    }

    // The orders, chosen from the menu: choosing an order shows its lines with the goods' names.
    // A line is added through the detail's edit dialog: the goods are picked by name from the
    // look-up list, the price comes from the price list on the spot, and the line is kept with
    // the goods' code and painted with their name.
    void masterAndItsLines()
    {
        TMasterDetailForm* f = ManagersOrderChosen(QStringLiteral("З-0002"));
        QVERIFY(f);
        TKvDBWeelGrid* lines = KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid;
        QCOMPARE(lines->model()->rowCount(), 3);
        QVERIFY(PaintedInGrid(lines, QStringLiteral("Товар"), QStringLiteral("Папка-регистратор 75 мм")));
        // The goods' code is the link, never a column the user sees.
        for (int c = 0; c < lines->model()->columnCount(); ++c)
            QVERIFY(lines->isColumnHidden(c) || lines->model()->headerData(c, Qt::Horizontal).toString() != QStringLiteral("Код товара"));

        // Both grids have "Добавить" on Ins: the lines' own tool button adds a line.
        QToolButton* addLine = ToolButton(KvChild<TKvDBGrid>(f, "DetailDataView"), QStringLiteral("Добавить"));
        QVERIFY(addLine);
        const QString coffee = QStringLiteral("Кофе зерновой, 1 кг");
        QString priceShown, pickedShown;
        bool pricePainted = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            (void)QTest::qWaitForWindowExposed(d);
            auto* goods = d->findChild<QComboBox*>(QStringLiteral("edtGOODSNAME"));
            if (!goods || FieldEdit(d, "GOODS_ID"))
                return int(mrAbort);
            // The list drops down on a click and holds the goods by name.
            QTest::mouseClick(goods, Qt::LeftButton);
            if (!PickByName(goods, coffee))
                return int(mrAbort);
            pickedShown = goods->currentText();
            QLineEdit* price = FieldEdit(d, "PRICE");
            if (!price)
                return int(mrAbort);
            priceShown = price->text();
            const QImage shot = KvShots::Grab(d);
            pricePainted = KvShots::HasInk(shot, QRect(price->mapTo(d, QPoint(3, 3)), price->size() - QSize(6, 6)));
            return TypeInto(d, "QUANTITY", QStringLiteral("7")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::mouseClick(addLine, Qt::LeftButton);
        Settle();
        QCOMPARE(pickedShown, coffee);
        // The latest price of the price list, shown in the dialog before OK.
        QVERIFY2(priceShown.remove(QRegularExpression(QStringLiteral("[\\s\\x{a0}]"))).startsWith(QStringLiteral("1590")),
                 qPrintable(priceShown));
        QVERIFY(pricePainted);
        QCOMPARE(Rows(QStringLiteral("SELECT CAST(PRICE * 100 AS INTEGER) FROM ORDER_LINES WHERE ORDER_ID = 2 AND GOODS_ID = 12")),
                 QStringList{QStringLiteral("159000")});
        // The new line is numbered after the 2024 archive's lines: it comes in a late packet of
        // the lines' query.
        lines = KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid;
        // The grid reads on while it has room: the picture as the user sees it.
        KvShots::Grab(FForm);
        Settle();
        QCOMPARE(lines->model()->rowCount(), 4);
        // Scrolled down to, it is painted with the goods' name.
        QVERIFY(PaintedInGrid(lines, QStringLiteral("Товар"), coffee));
        QVERIFY(PaintedInGrid(lines, QStringLiteral("Количество"), QStringLiteral("7")));
    }

    // A line's goods changed in the edit dialog take the new goods' price; a price the user typed
    // afterwards is kept.
    void changedGoodsTakeTheirPrice()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        TKvDBWeelGrid* master = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const int row = RowShowing(master, QStringLiteral("Номер"), QStringLiteral("З-0002"));
        QVERIFY(row >= 0);
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(row, 1)).center());
        Settle();
        TKvDBWeelGrid* lines = FocusGrid(KvChild<TKvDBGrid>(f, "DetailDataView"));
        const int folder = RowShowing(lines, QStringLiteral("Товар"), QStringLiteral("Папка-регистратор 75 мм"));
        QVERIFY(folder >= 0);
        lines->setCurrentIndex(lines->model()->index(folder, 1));
        QString priceAfterPick;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            // The dialog takes the keyboard from the grid, as a modal window does.
            d->show();
            QApplication::setActiveWindow(d);
            auto* goods = d->findChild<QComboBox*>(QStringLiteral("edtGOODSNAME"));
            if (!goods)
                return int(mrAbort);
            goods->setFocus();
            QTest::mouseClick(goods, Qt::LeftButton);
            if (!PickByName(goods, QStringLiteral("Калькулятор настольный")))
                return int(mrAbort);
            priceAfterPick = FieldEdit(d, "PRICE")->text();
            // A price of the user's own, then the quantity: the typed price stays.
            return TypeInto(d, "PRICE", QStringLiteral("299")) && TypeInto(d, "QUANTITY", QStringLiteral("3")) ? ClickOk(d)
                                                                                                              : int(mrAbort);
        });
        QTest::keyClick(lines, Qt::Key_Return);
        Settle();
        QVERIFY2(priceAfterPick.remove(QRegularExpression(QStringLiteral("[\\s\\x{a0}]"))).startsWith(QStringLiteral("720")),
                 qPrintable(priceAfterPick));
        QCOMPARE(Rows(QStringLiteral("SELECT GOODS_ID || ' ' || CAST(PRICE AS INTEGER) FROM ORDER_LINES WHERE ID = 3")),
                 QStringList{QStringLiteral("11 299")});
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid, QStringLiteral("Товар"), QStringLiteral("Калькулятор настольный")));
    }

    // The edit dialog's page is one face: the strips above and to the left of the fields are
    // drawn as the room below them, not as a blank band of another colour.
    void editDialogPageIsOneFace()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        TKvDBWeelGrid* lines = FocusGrid(KvChild<TKvDBGrid>(f, "DetailDataView"));
        lines->setCurrentIndex(lines->model()->index(0, 1));
        QColor strip, below, face;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                return int(mrAbort);
            auto* box = d->findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
            if (!box)
                return int(mrAbort);
            const QImage shot = KvShots::Grab(d);
            const QWidget* page = box->parentWidget();
            strip = shot.pixelColor(page->mapTo(d, QPoint(8, 8)));
            const QWidget* view = box->viewport();
            below = shot.pixelColor(view->mapTo(d, QPoint(view->width() / 2, view->height() - 4)));
            face = d->palette().color(QPalette::Window);
            return int(mrCancel);
        });
        QTest::keyClick(lines, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(strip.name(), below.name());
        QCOMPARE(strip.name(), face.name());
    }

    // A long script of the lines (the goods' price script made to loop for half a minute) leaves
    // the program alive while it runs: the edit dialog's timers fire and the dialog repaints, and
    // the program's stop request (its end's) ends the script where it stands, so its last
    // statement, the price, never runs.
    void longScriptLeavesTheProgramAlive()
    {
        QCOMPARE(ReplaceScriptText(FDemo + QStringLiteral("/config/metascript.ini"), 3, QStringLiteral("LINE_PRICE"),
                                   QStringLiteral("IF Pos('-', '[PRICE]') = 1 THEN<RETURN_0013>BEGIN<RETURN_0013>"
                                                  "  T := Now;<RETURN_0013>  I := 0;<RETURN_0013>  WHILE Now - T < 0.0003 DO<RETURN_0013>"
                                                  "    I := I + 1;<RETURN_0013>  FIELD.PRICE := '4321'<RETURN_0013>END;")),
                 QStringLiteral("LINE_PRICE"));
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        TKvDBWeelGrid* master = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const int row = RowShowing(master, QStringLiteral("Номер"), QStringLiteral("З-0002"));
        QVERIFY(row >= 0);
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(row, 1)).center());
        Settle();
        TKvDBWeelGrid* lines = FocusGrid(KvChild<TKvDBGrid>(f, "DetailDataView"));
        lines->setCurrentIndex(lines->model()->index(0, 1));

        // Paints of the price box, counted from the moment the running script is seen.
        struct TPaints : QObject {
            int Count = 0;
            bool eventFilter(QObject*, QEvent* AEvent) override
            {
                if (AEvent->type() == QEvent::Paint)
                    ++Count;
                return false;
            }
        } paints;
        QString priceWhileRunning, priceAfter;
        int paintsWhileRunning = -1;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            (void)QTest::qWaitForWindowExposed(d);
            auto* goods = d->findChild<QComboBox*>(QStringLiteral("edtGOODSNAME"));
            QLineEdit* price = FieldEdit(d, "PRICE");
            if (!goods || !price)
                return int(mrAbort);
            price->installEventFilter(&paints);
            // A watch that fires every few milliseconds: once it sees the price the goods' choice
            // gives (the script is running on it), the box is asked to repaint; on its next turn
            // the script is asked to stop.
            QTimer watch;
            watch.setInterval(5);
            int seenAt = -1;
            connect(&watch, &QTimer::timeout, d, [&] {
                if (seenAt < 0) {
                    if (!price->text().startsWith(QLatin1Char('-')))
                        return;
                    priceWhileRunning = price->text();
                    seenAt = paints.Count;
                    price->update();
                    return;
                }
                if (paints.Count == seenAt)
                    return;
                paintsWhileRunning = paints.Count - seenAt;
                watch.stop();
                KvInterruptLongOperations();
            });
            watch.start();
            goods->setFocus();
            QTest::mouseClick(goods, Qt::LeftButton);
            if (!PickByName(goods, QStringLiteral("Калькулятор настольный")))
                return int(mrAbort);
            watch.stop();
            priceAfter = price->text();
            return int(mrCancel);
        });
        QTest::keyClick(lines, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(priceWhileRunning.startsWith(QLatin1Char('-')), qPrintable(priceAfter));
        QVERIFY(paintsWhileRunning > 0);
        QVERIFY2(!priceAfter.contains(QStringLiteral("4321")), qPrintable(priceAfter));
        // The line is as it was.
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM ORDER_LINES WHERE PRICE = 4321")), QStringList{QStringLiteral("0")});
    }

    // A line's goods take their price from the script of the lines also after another window has
    // opened and closed: the script runs against the orders window, never the closed one, and the
    // line is saved with the price of the price list.
    void lineTakesItsPriceAfterAnotherWindowClosed()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        // The customers open from the menu and close with Esc.
        QPointer<TGridForm> customers = OpenCustomers();
        QVERIFY(customers);
        FocusGrid(KvChild<TKvDBGrid>(customers, "Component"));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && customers->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_Escape);
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!customers);

        f->BringToFront();
        Settle();
        TKvDBWeelGrid* master = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const int row = RowShowing(master, QStringLiteral("Номер"), QStringLiteral("З-0002"));
        QVERIFY(row >= 0);
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(row, 1)).center());
        Settle();
        FocusGrid(KvChild<TKvDBGrid>(f, "DetailDataView"));
        QToolButton* addLine = ToolButton(KvChild<TKvDBGrid>(f, "DetailDataView"), QStringLiteral("Добавить"));
        QVERIFY(addLine);
        const QString coffee = QStringLiteral("Кофе зерновой, 1 кг");
        QString priceShown;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            (void)QTest::qWaitForWindowExposed(d);
            auto* goods = d->findChild<QComboBox*>(QStringLiteral("edtGOODSNAME"));
            if (!goods)
                return int(mrAbort);
            QTest::mouseClick(goods, Qt::LeftButton);
            if (!PickByName(goods, coffee))
                return int(mrAbort);
            QLineEdit* price = FieldEdit(d, "PRICE");
            if (!price)
                return int(mrAbort);
            priceShown = price->text();
            return TypeInto(d, "QUANTITY", QStringLiteral("2")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::mouseClick(addLine, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(priceShown.remove(QRegularExpression(QStringLiteral("[\\s\\x{a0}]"))).startsWith(QStringLiteral("1590")),
                 qPrintable(priceShown));
        QCOMPARE(Rows(QStringLiteral("SELECT CAST(PRICE * 100 AS INTEGER) || ' ' || CAST(QUANTITY AS INTEGER) FROM ORDER_LINES "
                                     "WHERE ORDER_ID = 2 AND GOODS_ID = 12")),
                 QStringList{QStringLiteral("159000 2")});
    }

    // The orders window, its grids one above the other, keeps the master grid's size in the
    // user's placement file when it closes: its width as well as its height.
    void ordersWindowKeepsTheMasterGridsSize()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        QCOMPARE(f->GridsLayout(), loVertical);
        auto* master = KvChild<TKvDBGrid>(f, "Component");
        const QSize size = master->size();
        QVERIFY(size.width() > 0 && size.height() > 0);
        FocusGrid(master);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && f->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_Escape);
        Settle();
        QVERIFY(!FForm->FindWindow(10));
        const TKvIniFile placement(gUlvoApp->AppLocalDir() + QStringLiteral("parameters/common.ini"));
        const QString section = QStringLiteral("WND__SECSION10");
        QCOMPARE(placement.ReadString(section, QStringLiteral("WND_ADV__IDENT_GRIDS_LAYOUT"), QString()),
                 QStringLiteral("GRIDS_VERTICAL"));
        QCOMPARE(placement.ReadInteger(section, QStringLiteral("WND_ADV__IDENT_MASTER_WIDTH"), -1), size.width());
        QCOMPARE(placement.ReadInteger(section, QStringLiteral("WND_ADV__IDENT_MASTER_HEIGHT"), -1), size.height());
    }

    // The large orders ask for their parameters when they open: a counter and a list. The window
    // shows the orders chosen.
    void parameterDialogAtOpening()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        QStringList labels;
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [&labels](QDialog* d) {
            d->show();
            // The caption of each input cell (its editors' own labels are not shown).
            for (QLabel* l : d->findChildren<QLabel*>(QStringLiteral("Label")))
                if (l->isVisibleTo(d) && !l->text().isEmpty())
                    labels << l->text();
            auto* counter = d->findChild<QSpinBox*>();
            auto* list = d->findChild<QComboBox*>();
            if (!counter || !list)
                return int(mrAbort);
            counter->setFocus();
            QTest::keyClick(counter, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(counter, QStringLiteral("100"));
            list->setFocus();
            for (int i = 0; i < 5 && list->currentText() != QStringLiteral("Выполнен"); ++i)
                QTest::keyClick(list, list->currentIndex() < list->findText(QStringLiteral("Выполнен")) ? Qt::Key_Down : Qt::Key_Up);
            return ClickOk(d);
        });
        TKvWindow* w = ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Крупные заказы"));
        auto* f = qobject_cast<TGridForm*>(w);
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QStringList numbers;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            numbers << grid->model()->index(r, 0).data().toString();
        numbers.sort();
        QCOMPARE(numbers, QStringList({QStringLiteral("З-0001"), QStringLiteral("З-0003")}));
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Номер"), QStringLiteral("З-0003")));
        // The caption names the values entered, not the window file's defaults.
        QCOMPARE(f->Caption(), QStringLiteral("Документы - Крупные заказы: Выполнен, от 100 шт."));
        // The fields are labelled in words, not with the names of the query's parameters.
        labels.sort();
        QCOMPARE(labels, QStringList({QStringLiteral("Минимум"), QStringLiteral("Состояние")}));
    }

    // A new order takes its customer by name from a look-up list, as its lines take their goods;
    // the customer's code is kept, never typed.
    void orderTakesItsCustomerByName()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QToolButton* add = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Добавить"));
        QVERIFY(add);
        const QString school = QStringLiteral("Школа № 17");
        bool codeField = true;
        QString picked;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            (void)QTest::qWaitForWindowExposed(d);
            codeField = FieldEdit(d, "CUSTOMER_ID") != nullptr;
            auto* customer = d->findChild<QComboBox*>(QStringLiteral("edtCUSTOMERSNAME"));
            if (!customer)
                return int(mrAbort);
            QTest::mouseClick(customer, Qt::LeftButton);
            if (!PickByName(customer, school))
                return int(mrAbort);
            picked = customer->currentText();
            return TypeInto(d, "NUM", QStringLiteral("З-0100")) && TypeInto(d, "ORDER_DATE", QStringLiteral("16.06.2025"))
                       ? ClickOk(d)
                       : int(mrAbort);
        });
        QTest::mouseClick(add, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(!codeField);
        QCOMPARE(picked, school);
        QCOMPARE(Rows(QStringLiteral("SELECT C.NAME FROM ORDERS O JOIN CUSTOMERS C ON C.ID = O.CUSTOMER_ID "
                                     "WHERE O.NUM = 'З-0100'")),
                 QStringList{school});
        TKvDBWeelGrid* master = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        const int row = RowShowing(master, QStringLiteral("Номер"), QStringLiteral("З-0100"));
        QVERIFY(row >= 0);
        QVERIFY(PaintedInGrid(master, QStringLiteral("Номер"), QStringLiteral("З-0100")));
    }

    // A new order without its customer: OK names the field by the caption the dialog shows for
    // it, "Клиент", and the dialog stays; cancelled, nothing is saved.
    void newOrderWithoutACustomerNamesTheCustomer()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QToolButton* add = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Добавить"));
        QVERIFY(add);
        QStringList labels;
        bool stayed = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->isVisibleTo(d))
                    labels << l->text();
            if (!TypeInto(d, "NUM", QStringLiteral("З-0101")) || !TypeInto(d, "ORDER_DATE", QStringLiteral("17.06.2025")))
                return int(mrAbort);
            FDialogs->ExpectMessage(QStringLiteral("Не указано поле: Клиент"));
            ClickOk(d);
            stayed = d->isVisible();
            QTest::mouseClick(KvChild<QPushButton>(d->findChild<TKvComPanel*>(), "btnCancel"), Qt::LeftButton);
            return d->result();
        });
        QTest::mouseClick(add, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(stayed);
        QVERIFY2(labels.contains(QStringLiteral("Клиент")), qPrintable(labels.join(QLatin1Char('|'))));
        QCOMPARE(Rows(QStringLiteral("SELECT NUM FROM ORDERS WHERE NUM = 'З-0101'")), QStringList());
    }

    // A date typed without its dots in a new order is refused as a message about the value (the
    // program's own routing of errors), the dialog stays with what was typed, and the date typed
    // again is saved.
    void dateTypedWithoutDotsIsAMessage()
    {
        KvInstallErrorWindow();
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QToolButton* add = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Добавить"));
        QVERIFY(add);
        bool stayed = false;
        QString kept;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            (void)QTest::qWaitForWindowExposed(d);
            auto* customer = d->findChild<QComboBox*>(QStringLiteral("edtCUSTOMERSNAME"));
            if (!customer)
                return int(mrAbort);
            QTest::mouseClick(customer, Qt::LeftButton);
            if (!PickByName(customer, QStringLiteral("Школа № 17")) || !TypeInto(d, "NUM", QStringLiteral("З-0102"))
                || !TypeInto(d, "ORDER_DATE", QStringLiteral("05122025")))
                return int(mrAbort);
            // Enter in the date's edit, as the user ends the typing.
            FDialogs->ExpectMessage(QStringLiteral("'05122025' — недопустимое значение для поля 'Дата'"));
            QTest::keyClick(FieldEdit(d, "ORDER_DATE"), Qt::Key_Return);
            stayed = d->isVisible() && d->result() != mrOk;
            kept = FieldEdit(d, "ORDER_DATE")->text();
            TypeInto(d, "ORDER_DATE", QStringLiteral("05.12.2025"));
            return ClickOk(d);
        });
        QTest::mouseClick(add, Qt::LeftButton);
        Settle();
        Application()->OnException = nullptr;
        FDialogs->VerifyAllUsed();
        QVERIFY(stayed);
        QCOMPARE(kept, QStringLiteral("05122025"));
        QCOMPARE(Rows(QStringLiteral("SELECT ORDER_DATE FROM ORDERS WHERE NUM = 'З-0102'")).size(), 1);
        QVERIFY(Rows(QStringLiteral("SELECT ORDER_DATE FROM ORDERS WHERE NUM = 'З-0102'")).first().startsWith(QStringLiteral("2025-12-05")));
    }

    // Ctrl+F in a grid opens the search for that grid's columns: in a table window and in
    // either grid of the master-detail window.
    void ctrlFOpensTheSearch()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* orders = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(orders);
        TGridForm* customers = OpenCustomers();
        QVERIFY(customers);
        const std::pair<TKvDBGrid*, QString> cases[] = {
            {KvChild<TKvDBGrid>(customers, "Component"), QStringLiteral("Город")},
            {KvChild<TKvDBGrid>(orders, "Component"), QStringLiteral("Номер")},
            {KvChild<TKvDBGrid>(orders, "DetailDataView"), QStringLiteral("Количество")},
        };
        for (const auto& [panel, column] : cases) {
            TKvDBWeelGrid* grid = FocusGrid(panel);
            // One command answers the key where the grid has the focus.
            QStringList bound;
            for (QWidget* w = grid; w; w = w->parentWidget())
                for (QAction* a : w->actions())
                    if (a->isEnabled() && a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F)))
                        bound << a->text();
            QCOMPARE(bound.size(), 1);
            QStringList offered;
            FDialogs->ExpectModal(QStringLiteral("frmLocateDlg"), [&offered](QDialog* d) {
                auto* dlg = static_cast<TfrmLocateDlg*>(d);
                for (int i = 0; i < KvChild<QComboBox>(dlg, "cbxFieldList")->count(); ++i)
                    offered << KvChild<QComboBox>(dlg, "cbxFieldList")->itemText(i);
                return int(mrCancel);
            });
            QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
            Settle();
            FDialogs->VerifyAllUsed();
            QVERIFY2(offered.contains(column), qPrintable(column + QStringLiteral(": ") + offered.join(QLatin1Char(','))));
        }
    }

    // The manager writes to the viewer through the environment panel; the message is kept in the
    // message store, and the viewer, logged in next, finds it in the panel's list.
    void sendAndReadAMessage()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        // The panel as the interface settings show it.
        FForm->SetShowInfoPanel(true);
        TKvEnvironmentPanel* panel = FForm->EnvPanel();
        QVERIFY(panel && KvChild<QToolButton>(panel, "btnSend"));
        const QString text = QStringLiteral("Проверьте заказ З-0009");
        ExpectMessageTo(*FDialogs, QStringLiteral("viewer"), text);
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnSend"), Qt::LeftButton);
        Settle();
        const QString store = FDemo + QStringLiteral("/data/messages.sqlite");
        QCOMPARE(SqliteRows(store, QStringLiteral("SELECT COUNT(*) FROM ULVO_MESSAGE WHERE AIM = 'viewer' AND "
                                                  "SENDERNAME = 'manager' AND ATEXT LIKE '%1%'").arg(text)),
                 QStringList{QStringLiteral("1")});
        FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        FForm->close();
        delete FForm;
        FForm = nullptr;

        FForm = Start(QStringLiteral("viewer"), QStringLiteral("viewer"));
        QVERIFY(FForm);
        FForm->SetShowInfoPanel(true);
        panel = FForm->EnvPanel();
        QListWidget* list = KvChild<QListWidget>(panel, "Messages");
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnRefresh"), Qt::LeftButton);
        Settle();
        QListWidgetItem* shown = nullptr;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().contains(QStringLiteral("Проверьте заказ")))
                shown = list->item(i);
        QVERIFY2(shown, "the message is in the viewer's list");
        const QImage shot = KvShots::Grab(FForm);
        const QRect r = list->visualItemRect(shown).adjusted(2, 2, -2, -2);
        QVERIFY(KvShots::HasInk(shot, QRect(list->viewport()->mapTo(FForm, r.topLeft()), r.size())));
    }

    // The region, made a variable that restarts the work, is chosen from "Сервис → Регион работы":
    // the connections reconnect, and the messages go on: one sent after it is in the store.
    void messageSentAfterTheConnectionsReconnect()
    {
        {
            TKvIniFile vars(FDemo + QStringLiteral("/config/envvar.ini"));
            QCOMPARE(vars.ReadString(QStringLiteral("ENVIRONMENT"), QStringLiteral("VARNAME_Line_0"), QString()),
                     QStringLiteral("РЕГИОН"));
            vars.WriteString(QStringLiteral("ENVIRONMENT"), QStringLiteral("VAR_TYPE_Line_0"), QStringLiteral("Рестаровая"));
            vars.UpdateFile();
        }
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        FForm->SetShowInfoPanel(true);
        TKvEnvironmentPanel* panel = FForm->EnvPanel();
        QVERIFY(panel && KvChild<QToolButton>(panel, "btnSend"));
        FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
            return ChooseString(d, QStringLiteral("Урал"));
        });
        ChooseFromMenu(QStringLiteral("Сервис"), QStringLiteral("Регион работы"));
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(FForm->windowTitle().contains(QStringLiteral("Урал")), qPrintable(FForm->windowTitle()));

        const QString text = QStringLiteral("После смены региона");
        ExpectMessageTo(*FDialogs, QStringLiteral("viewer"), text);
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnSend"), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        const QString store = FDemo + QStringLiteral("/data/messages.sqlite");
        QCOMPARE(SqliteRows(store, QStringLiteral("SELECT COUNT(*) FROM ULVO_MESSAGE WHERE AIM = 'viewer' AND ATEXT LIKE '%1%'")
                                       .arg(text)),
                 QStringList{QStringLiteral("1")});
        // The panel's own reading of the store goes on too.
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnRefresh"), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        // The orders window, opened anew after the restart, reads its orders.
        auto* orders = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        if (!orders)
            orders = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы")));
        QVERIFY(orders);
        QVERIFY(KvChild<TKvDBGrid>(orders, "Component")->DBGrid->model()->rowCount() > 0);
    }

    // The administrator writes to the manager and then works as the manager: the panel lists the
    // manager's message, not the administrator's mail, and the admin window's menu tree is the
    // whole menu in its order, each group once.
    void changeOfUserReadsTheNewUsersMessages()
    {
        FForm = Start(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(FForm);
        FForm->SetShowInfoPanel(true);
        TKvEnvironmentPanel* panel = FForm->EnvPanel();
        QVERIFY(panel && KvChild<QToolButton>(panel, "btnSend"));
        // The administrator's message rights: the all-messages button and the shut-down message.
        QVERIFY(KvChild<QToolButton>(panel, "btnAll")->isVisibleTo(panel));
        const QString text = QStringLiteral("Заказ З-0010 ждёт оплаты");
        QStringList types;
        ExpectCompose(types, QStringLiteral("manager"), text);
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnSend"), Qt::LeftButton);
        Settle();
        QVERIFY2(types.contains(QStringLiteral("Завершить работу")), qPrintable(types.join(", ")));

        FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
            auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
            d->show();
            const QList<QTreeWidgetItem*> manager = tree->findItems(QStringLiteral("manager"), Qt::MatchExactly);
            if (manager.isEmpty())
                return int(mrAbort);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(manager.first()).center());
            return ClickOk(d);
        });
        FForm->actChangeUser->trigger();
        Settle();
        QCOMPARE(gUlvoApp->Security()->UserCaption(), QStringLiteral("manager"));
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnRefresh"), Qt::LeftButton);
        Settle();
        QListWidget* list = KvChild<QListWidget>(panel, "Messages");
        QStringList listed;
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        QVERIFY2(listed.join(QLatin1Char('\n')).contains(text), qPrintable(listed.join(QStringLiteral(" / "))));
        // The manager has the manager's message rights, as after a login of their own.
        QVERIFY(!KvChild<QToolButton>(panel, "btnAll")->isVisibleTo(panel));
        types.clear();
        ExpectCompose(types, QString(), QString());
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnSend"), Qt::LeftButton);
        Settle();
        QCOMPARE(types, QStringList({QStringLiteral("Информация"), QStringLiteral("Подсказка"),
                                     QStringLiteral("Предупреждение"), QStringLiteral("Ошибка")}));

        // The admin window, still open to the one who logged in as the administrator.
        FForm->actAdminWnd->trigger();
        Settle();
        auto* admin = qobject_cast<TAdminForm*>(FForm->FindWindow(KvAdminWindowId));
        QVERIFY(admin);
        QTreeWidget* tree = admin->KvMenuConfig1->MainTree();
        QStringList groups;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            groups << tree->topLevelItem(i)->text(0);
        QCOMPARE(groups, QStringList({QStringLiteral("Справочники"), QStringLiteral("Документы"), QStringLiteral("Анализ"),
                                      QStringLiteral("Сервис"), QStringLiteral("Окна"), QStringLiteral("Справка")}));
        QTreeWidgetItem* analysis = tree->topLevelItem(2);
        QCOMPARE(analysis->childCount(), 3);
        QCOMPARE(analysis->child(2)->text(0), QStringLiteral("План закупок"));
        FForm->actAdminWnd->trigger();
        Settle();
    }

    // The large orders' report buttons fill the HTML and the RTF template with the rows of the
    // window.
    void templateReports()
    {
        // The commands' pictures from the icon theme, as the programs' application finds them.
        InstallIconTheme();
        TGridForm* f = OpenBigOrdersAsManager();
        QVERIFY(f);
        // The configuration names no picture of its own for them: each shows its report kind's.
        QList<QImage> pictures;
        for (const char* caption : {"HTML", "RTF", "Word", "Calc"}) {
            QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QString::fromUtf8(caption));
            QVERIFY2(button, caption);
            const QImage picture = button->icon().pixmap(16, 16).toImage();
            QVERIFY2(!picture.isNull() && !pictures.contains(picture), caption);
            pictures << picture;
        }
        TTestShell shell;
        for (const auto& [caption, file] : {std::pair<const char*, const char*>{"HTML", "orders.htm"},
                                            std::pair<const char*, const char*>{"RTF", "orders.rtf"}}) {
            QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QString::fromUtf8(caption));
            QVERIFY2(button, caption);
            QTest::mouseClick(button, Qt::LeftButton);
            Settle();
            const QByteArray written = ReadAll(FDemo + QStringLiteral("/config/local/") + QLatin1String(file));
            QVERIFY2(written.contains("0003") && !written.contains("[MainQuery."), caption);
        }
        QVERIFY(QString::fromUtf8(ReadAll(FDemo + QStringLiteral("/config/local/orders.htm")))
                    .contains(QStringLiteral("<td>Школа № 17</td>")));
        // The RTF document reads in its own code page: the numbers and names as the grid shows them.
        const QString rtf = RtfPlainText(ReadAll(FDemo + QStringLiteral("/config/local/orders.rtf")));
        QVERIFY2(rtf.contains(QStringLiteral("З-0003")) && rtf.contains(QStringLiteral("Школа № 17")), qPrintable(rtf));
    }

    // The large orders' HTML report writes to "%REMOTE_PATH%local\\orders.htm": with the replace
    // question on, the question names the file as it resolves and "Сохранить как..." opens in its
    // folder; with the question off, an output the user made read-only is neither asked about nor
    // replaced.
    void templateReportAsksWithTheResolvedPath()
    {
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("SQLite"))
            QSKIP("the question is asked alike on every database: one run is enough");
        const QString local = FDemo + QStringLiteral("/config/local");
        const QString output = local + QStringLiteral("/orders.htm");
        {
            TKvIniFile ini(FDemo + QStringLiteral("/config/parameters/big_orders.ini"));
            ini.WriteBool(QStringLiteral("BUTTON_ID50"), QStringLiteral("ENABLE_QUERY_REPLACE"), true);
            ini.WriteBool(QStringLiteral("BUTTON_ID50"), QStringLiteral("ENABLE_REPLACE_FILE_DLG"), true);
            ini.UpdateFile();
        }
        QVERIFY(QDir().mkpath(local));
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        TGridForm* f = OpenBigOrdersAsManager();
        QVERIFY(f);
        TTestShell shell;
        QToolButton* html = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("HTML"));
        QVERIFY(html);
        const QString other = local + QStringLiteral("/orders-2.htm");
        FDialogs->ExpectMessage(QStringLiteral("Файл ") + output + QStringLiteral(" существует. Заменить его?"), mrYes)
            .ExpectFile(other);
        QTest::mouseClick(html, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(QDir(FDialogs->SaveFolder).absolutePath(), local);
        QCOMPARE(FDialogs->SaveName, QStringLiteral("orders.htm"));
        QVERIFY(ReadAll(other).contains("0003"));
        QCOMPARE(ReadAll(output), QByteArray("old"));

        // The RTF button asks nothing: a read-only output stays as it was, the error window says why.
        const QString rtf = local + QStringLiteral("/orders.rtf");
        QFile readOnly(rtf);
        QVERIFY(readOnly.open(QIODevice::WriteOnly));
        readOnly.write("kept");
        readOnly.close();
        QVERIFY(QFile::setPermissions(rtf, QFileDevice::ReadOwner));
        QString error;
        ExpectErrorWindow(error);
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("RTF")), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(error.contains(rtf) && error.contains(QStringLiteral("только для чтения")), qPrintable(error));
        QFile::setPermissions(rtf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(ReadAll(rtf), QByteArray("kept"));
    }

    // The large orders' "Карточка" fills the demo's Word card (a .docx: no office program needed)
    // with the order the user stands on: the save dialog proposes a copy in the configuration's
    // "local" folder, the copy holds the order's values and no tag, the desktop shows it, and the
    // card itself stays as it was.
    void orderCardFromTheWordTemplate()
    {
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("SQLite"))
            QSKIP("the card takes the grid's current record alike on every database: one run is enough");
        TGridForm* f = OpenBigOrdersAsManager();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QVERIFY(grid->model()->rowCount() >= 2);
        QTest::keyClick(grid, Qt::Key_Down);
        Settle();
        const QString number = f->DataSet()->FieldByName(QStringLiteral("NUM"))->AsString();
        const QString client = f->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString();
        QVERIFY(!number.isEmpty() && !client.isEmpty());
        const QString card = FDemo + QStringLiteral("/config/reports/order_card.docx");
        const QByteArray cardBefore = ReadAll(card);
        QVERIFY(!cardBefore.isEmpty());
        const QString local = FDemo + QStringLiteral("/config/local");
        const QString copy = local + QStringLiteral("/_0_order_card.docx");
        TTestShell shell;
        FDialogs->ExpectFile(copy);
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Карточка"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(QDir(FDialogs->SaveFolder).absolutePath(), local);
        QCOMPARE(FDialogs->SaveName, QStringLiteral("_0_order_card.docx"));
        QCOMPARE(shell.Calls, QStringList{QStringLiteral("document: ") + copy});
        const QString text = QString::fromUtf8(ZipPart(copy, "word/document.xml"));
        QVERIFY2(text.contains(QStringLiteral("Карточка заказа ") + number), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Клиент: ") + client.toHtmlEscaped()), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("[MASTER.")), qPrintable(text));
        QCOMPARE(ReadAll(card), cardBefore);

        // A card that cannot be filled (its body damaged, a VBA project beside it): the error
        // window says so and names the card to mend, and the chosen name stays free: no raw copy,
        // no scratch file.
        {
            int code = 0;
            zip_t* zip = zip_open(QFile::encodeName(card).constData(), ZIP_TRUNCATE | ZIP_CREATE, &code);
            QVERIFY(zip);
            const QByteArray body("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                  "<w:body><w:p><w:r><w:t>[MASTER.NUM]</w:t></w:r>");
            const QByteArray vba("VBA project");
            zip_file_add(zip, "word/document.xml", zip_source_buffer(zip, body.constData(), zip_uint64_t(body.size()), 0),
                         0);
            zip_file_add(zip, "word/vbaProject.bin", zip_source_buffer(zip, vba.constData(), zip_uint64_t(vba.size()), 0),
                         0);
            QCOMPARE(zip_close(zip), 0);
        }
        const QStringList before = QDir(local).entryList(QDir::Files | QDir::Hidden);
        const QString second = local + QStringLiteral("/_1_order_card.docx");
        FDialogs->ExpectFile(second);
        QString error;
        ExpectErrorWindow(error);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(error.contains(QStringLiteral("Ошибка при открытии документа")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("order_card.docx'")) && !error.contains(QStringLiteral("_1_order_card")),
                 qPrintable(error));
        QCOMPARE(QDir(local).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(shell.Calls.size(), 1);
    }

    // The large orders' Word and Calc buttons fill their templates (a .docx and an .ods of the
    // demo) on LibreOffice; the documents are read back through it.
    void officeTemplateReports()
    {
#ifndef KV_OFFICE_TESTS
        QSKIP("the office engine is not built here (no LibreOffice development files)");
#else
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("SQLite"))
            QSKIP("the office back ends read the window's rows alike on every database: one run is enough");
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TOfficeSession session(false);
        KV_VERIFY_OFFICE_STARTED();
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) {
            d->show();
            return ClickOk(d);
        });
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Крупные заказы")));
        QVERIFY(f);
        QStringList numbers;
        // The sums as the grid shows them, by order number.
        QHash<QString, QString> sums;
        QAbstractItemModel* m = KvChild<TKvDBGrid>(f, "Component")->DBGrid->model();
        int sumColumn = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Сумма"))
                sumColumn = c;
        QVERIFY(sumColumn >= 0);
        for (int r = 0; r < m->rowCount(); ++r) {
            numbers << m->index(r, 0).data().toString();
            sums.insert(numbers.last(), m->index(r, sumColumn).data().toString());
        }
        QVERIFY(numbers.size() >= 2);
        TTestShell shell;
        const QString word = FDemo + QStringLiteral("/config/local/orders.docx");
        const QString calc = FDemo + QStringLiteral("/config/local/orders.ods");
        for (const char* caption : {"Word", "Calc"}) {
            QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QString::fromUtf8(caption));
            QVERIFY2(button, caption);
            QTest::mouseClick(button, Qt::LeftButton);
            Settle();
        }
        QCOMPARE(shell.Calls, QStringList({QStringLiteral("document: ") + word, QStringLiteral("document: ") + calc}));

        std::unique_ptr<KvOffice::ITextDocument> text = KvOffice::Engine()->OpenText(word, false);
        for (const QString& number : numbers)
            QVERIFY2(text->Find(number), qPrintable(number));
        QVERIFY(text->Find(QStringLiteral("Школа № 17")));
        QVERIFY(!text->Find(QStringLiteral("ROLLTEXT")));
        QVERIFY(!text->Find(QStringLiteral("[MainQuery.")));
        text->Close();
        // Every order's row keeps the template row's font (Arial), the rows copied for the second
        // and later orders as the first.
        const QString xml = QString::fromUtf8(ZipPart(word, "word/document.xml"));
        for (const QString& number : numbers) {
            const QRegularExpression run(QStringLiteral("<w:r>(?:<w:rPr>((?:(?!</w:rPr>).)*)</w:rPr>)?<w:t[^>]*>")
                                         + QRegularExpression::escape(number) + QStringLiteral("</w:t>"));
            const QRegularExpressionMatch m = run.match(xml);
            QVERIFY2(m.hasMatch(), qPrintable(number));
            QVERIFY2(m.captured(1).contains(QStringLiteral("Arial")), qPrintable(number + QLatin1Char(' ') + m.captured(0)));
        }

        std::unique_ptr<KvOffice::ISheetDocument> sheet = KvOffice::Engine()->OpenSheet(calc);
        QCOMPARE(sheet->CellText(0, 0), QStringLiteral("Номер"));
        QStringList rows;
        // Each sum is a number (the column's sum takes them all) shown as in the grid.
        for (int r = 1; r <= numbers.size(); ++r) {
            rows << sheet->CellText(0, r);
            QVERIFY(sheet->CellIsNumber(4, r));
            QCOMPARE(sheet->CellText(4, r), sums.value(rows.last()));
        }
        rows.sort();
        numbers.sort();
        QCOMPARE(rows, numbers);
        QCOMPARE(sheet->CellText(0, numbers.size() + 1), QStringLiteral("Итого по крупным заказам"));
        // The total row sums the orders' quantities and sums, whatever their number; the sum of
        // money is shown as the orders' sums are.
        const auto number = [](QString AText) {
            AText.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
            return AText.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        };
        double total = 0, quantity = 0;
        for (int r = 1; r <= numbers.size(); ++r) {
            total += number(sheet->CellText(4, r));
            quantity += number(sheet->CellText(3, r));
        }
        const QString shownTotal = sheet->CellText(4, numbers.size() + 1);
        QVERIFY2(sheet->IsFormula(4, numbers.size() + 1), qPrintable(shownTotal));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,3}(\u00a0\\d{3})*,\\d\\d$")).match(shownTotal).hasMatch(),
                 qPrintable(shownTotal));
        QVERIFY2(qFuzzyCompare(number(shownTotal), total), qPrintable(shownTotal));
        QCOMPARE(number(sheet->CellText(3, numbers.size() + 1)), quantity);
        QCOMPARE(sheet->FindAll(QStringLiteral("[")), QVector<QPoint>());
        sheet->Close();
        // A document belongs to its engine's session: let both go before the session ends.
        sheet.reset();
        text.reset();
        TOfficeSession::EndAndCheck();
#endif
    }

    // Ctrl+E in the customers' grid: the export wizard, a format picked with the keys, its pages
    // clicked through to "Готово"; the file in the documents folder holds the grid's columns
    // and every customer.
    void exportThroughTheWizard_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("ext");
        QTest::newRow("CSV") << int(xfASCII) << "csv";
        QTest::newRow("xlsx") << int(xfExcel2007) << "xlsx";
    }
    void exportThroughTheWizard()
    {
        QFETCH(int, format);
        QFETCH(QString, ext);
        const QString documents = FDemo + QStringLiteral("/documents/");
        QVERIFY(QDir().mkpath(documents));
        FFolders->SetEnv("KV_DOCUMENTS", documents);
        FFolders->SetEnv("XDG_CONFIG_HOME", FDemo + QStringLiteral("/xdg-config"));
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QStringList pages;
        FDialogs->ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* w = static_cast<TfrmKvDataExport*>(d);
            d->show();
            KvChild<QTreeWidget>(w, "lvwFormat")->setFocus();
            QTest::keyClick(KvChild<QTreeWidget>(w, "lvwFormat"), Qt::Key_Home);
            for (int i = 0; i < format; ++i)
                QTest::keyClick(KvChild<QTreeWidget>(w, "lvwFormat"), Qt::Key_Down);
            if (KvChild<QCheckBox>(w, "chkRunViewer")->isChecked())
                QTest::mouseClick(KvChild<QCheckBox>(w, "chkRunViewer"), Qt::LeftButton);
            // "Вперед >" through the pages the format has, then "Готово".
            for (int i = 0; i < 5 && KvChild<QPushButton>(w, "btnNext")->isEnabled(); ++i) {
                QTest::mouseClick(KvChild<QPushButton>(w, "btnNext"), Qt::LeftButton);
                pages << QString::number(KvChild<QStackedWidget>(w, "pcMain")->currentIndex());
            }
            QTest::mouseClick(KvChild<QPushButton>(w, "btnFinish"), Qt::LeftButton);
            return w->result();
        });
        QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(!pages.isEmpty(), "the wizard has pages after the format");
        const QStringList files = QDir(documents).entryList({QStringLiteral("*.") + ext}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString file = documents + files.first();

        // The rows as a reader sees them.
        QList<QStringList> rows;
        if (ext == QLatin1String("csv")) {
            for (const QString& line : QString::fromUtf8(ReadAll(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                QStringList cells = line.split(QLatin1Char(';'));
                for (QString& c : cells)
                    if (c.startsWith(QLatin1Char('"')) && c.endsWith(QLatin1Char('"')))
                        c = c.mid(1, c.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
                rows << cells;
            }
        } else {
            QProcess py;
            py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kPyXlsx), file});
            QVERIFY(py.waitForFinished(30000));
            QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
            for (const QJsonValue& row : QJsonDocument::fromJson(py.readAllStandardOutput()).array()) {
                QStringList cells;
                for (const QJsonValue& c : row.toArray())
                    cells << c.toString();
                rows << cells;
            }
        }
        const int customers = Rows(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS")).value(0).toInt();
        QCOMPARE(rows.size(), customers + 1);
        QVERIFY2(rows.first().contains(QStringLiteral("Клиент")) && rows.first().contains(QStringLiteral("Город")),
                 qPrintable(rows.first().join(QLatin1Char('|'))));
        bool found = false;
        for (const QStringList& r : rows)
            found = found || r.contains(QStringLiteral("Школа № 17"));
        QVERIFY2(found, qPrintable(rows.value(1).join(QLatin1Char('|'))));
    }

    // The price list's button opens the price log of the chosen goods (a drill-down).
    void drillDown()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* prices = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Прайс-лист")));
        QVERIFY(prices);
        TKvDBGrid* panel = KvChild<TKvDBGrid>(prices, "Component");
        TKvDBWeelGrid* grid = FocusGrid(panel);
        const int row = RowShowing(grid, QStringLiteral("Товар"), QStringLiteral("Кофе зерновой, 1 кг"));
        QVERIFY(row >= 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        QToolButton* drill = nullptr;
        for (int i = 0; i < panel->Bill.Count(); ++i)
            if (panel->Bill.Items(i)->ButtonProcedureName == QLatin1String("Inner.GridWindow"))
                drill = panel->Bill.Items(i)->ToolButton;
        QVERIFY(drill);
        QTest::mouseClick(drill, Qt::LeftButton);
        Settle();
        auto* log = qobject_cast<TGridForm*>(FForm->FindWindow(5));
        QVERIFY(log);
        QAbstractItemModel* m = KvChild<TKvDBGrid>(log, "Component")->DBGrid->model();
        QVERIFY(m->rowCount() > 0);
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Товар"))
                    QCOMPARE(m->index(r, c).data().toString(), QStringLiteral("Кофе зерновой, 1 кг"));
    }

    // A customer's city changed through the edit dialog: the window's "История изменений" shows,
    // once the day files are loaded, the edit with the user, its date and time, and the old and
    // new city; the log database holds the same.
    void recordHistoryOfAnEdit()
    {
        UseLogDatabase();
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const QString school = QStringLiteral("Школа № 17");
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), school), 1));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [](QDialog* d) {
            d->show();
            return TypeInto(d, "CITY", QStringLiteral("Ржев")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE ID = 5")), QStringList{QStringLiteral("Ржев")});

        THistoryShown shown;
        ExpectHistory(shown, QStringLiteral("Изменить"));
        QToolButton* history = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История изменений"));
        QVERIFY(history);
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), school), 1));
        QTest::mouseClick(history, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.Faults.isEmpty(), qPrintable(shown.Faults.join(QLatin1Char('\n'))));
        QCOMPARE(shown.Caption, QStringLiteral("История изменений записи"));
        QCOMPARE(shown.Events, QStringList{QStringLiteral("manager|Изменить")});
        QVERIFY2(shown.Values.contains(QStringLiteral("Город|Тверь|Ржев")), qPrintable(shown.Values.join(QLatin1Char('\n'))));
        QVERIFY2(shown.Values.contains(QStringLiteral("Клиент|Школа № 17|Школа № 17")),
                 qPrintable(shown.Values.join(QLatin1Char('\n'))));
        QCOMPARE(LoggedValues(1, QStringLiteral("CITY")), QStringList{QStringLiteral("manager|Изменить|Город|Тверь|Ржев")});
    }

    // A city typed with letters code page 1251 lacks ("Müller ✓") through the edit dialog, then
    // changed again: the day file keeps both edits, and the window's "История изменений" shows
    // each with the text as typed.
    void recordHistoryKeepsEveryLetter()
    {
        if (FFb)
            QSKIP("the demo's Firebird database holds code page 1251 only");
        UseLogDatabase();
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        const QString school = QStringLiteral("Школа № 17");
        for (const QString& city : {QStringLiteral("Müller ✓"), QStringLiteral("Ржев")}) {
            TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
            grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), school), 1));
            FDialogs->ExpectModal(QStringLiteral("EditDlg"), [city](QDialog* d) {
                d->show();
                return TypeInto(d, "CITY", city) ? ClickOk(d) : int(mrAbort);
            });
            QTest::keyClick(grid, Qt::Key_Return);
            Settle();
            QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE ID = 5")), QStringList{city});
        }
        THistoryShown shown;
        ExpectHistory(shown, QStringLiteral("Изменить"));
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), school), 1));
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История изменений")),
                          Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.Faults.isEmpty(), qPrintable(shown.Faults.join(QLatin1Char('\n'))));
        QCOMPARE(shown.Events, (QStringList{QStringLiteral("manager|Изменить"), QStringLiteral("manager|Изменить")}));
        // The list's last row is chosen: the first edit, from the city before it to the one typed.
        QVERIFY2(shown.Values.contains(QStringLiteral("Город|Тверь|Müller ✓")), qPrintable(shown.Values.join(QLatin1Char('\n'))));
        QCOMPARE(LoggedValues(1, QStringLiteral("CITY")),
                 (QStringList{QStringLiteral("manager|Изменить|Город|Тверь|Müller ✓"),
                              QStringLiteral("manager|Изменить|Город|Müller ✓|Ржев")}));
    }

    // The day file can be written neither in the log folder nor in the local one (both immutable):
    // the customers' window that closes with an edit still held tells the failure in the error
    // window, and the error window's own record, which fails too, is told after it.
    void auditWriteThatFailsIsToldAtTheClose()
    {
        {
            TKvIniFile remote(FDemo + QStringLiteral("/config/remote.ini"));
            remote.WriteBool(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("LOGFILE_FORCEWRITE"), false);
            remote.WriteInteger(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("LOGFILE_MAXEVENTSCOUNT"), 100);
            remote.UpdateFile();
        }
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        const QString day = FormatDateTime(QStringLiteral("ddmmyyyy"), Date()) + QStringLiteral(" manager.log");
        const QStringList files{QDir(gUlvoApp->LogFilePath()).filePath(day),
                                QDir(gUlvoApp->AppLocalDir() + QStringLiteral("log/")).filePath(day)};
        QStringList locked;
        auto release = qScopeGuard([&locked] {
            for (const QString& file : locked)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file});
        });
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        for (const QString& file : files) {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QFile touch(file);
            QVERIFY(touch.open(QIODevice::Append));
            touch.close();
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0)
                QSKIP("chattr +i is not available here");
            locked << file;
        }
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17")), 1));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [](QDialog* d) {
            d->show();
            return TypeInto(d, "CITY", QStringLiteral("Ржев")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QString told;
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&told](QDialog* d) {
            told = KvErrorWindowShows(d) + QLatin1Char('\n') + KvErrorWindowText(d);
            QTest::mouseClick(KvChild<QPushButton>(d, "Button1"), Qt::LeftButton);
            return d->result();
        });
        FDialogs->ExpectMessage(QStringLiteral("Сообщение об ошибке не записано в журнал"));
        QPointer<TGridForm> closing(f);
        QVERIFY(f->MdiFrame());
        f->MdiFrame()->close();
        QTRY_VERIFY(!closing);
        FDialogs->VerifyAllUsed();
        QVERIFY2(told.contains(QStringLiteral("Не удалось открыть файл журнала")) && told.contains(files.last()),
                 qPrintable(told));
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE ID = 5")), QStringList{QStringLiteral("Ржев")});
    }

    // A searched text that is not in the grid comes back in the message box as it was typed:
    // markup, an ampersand and a line of the message each as they stand (the real message box).
    void searchNotFoundShowsTheTextAsTyped()
    {
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const QString typed = QStringLiteral("<b>Horns</b> & <i>Hooves");
        QString shown;
        {
            TRealDialogs dialogs;
            dialogs
                .Then(TRealDialogs::Both(TRealDialogs::TypeInto(
                                             [](QWidget* d) { return KvChild<QComboBox>(d, "cbxSearchList")->lineEdit(); },
                                             typed),
                                         TRealDialogs::Key(Qt::Key_Return)))
                .Then([&shown](QWidget* box) {
                    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                        shown = KvLabelShows(label);
                    TRealDialogs::PressRole(QDialogButtonBox::AcceptRole)(box);
                });
            QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
            QTRY_VERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
        }
        QVERIFY2(shown.startsWith(QStringLiteral("Искомая строка ")) &&
                     shown.endsWith(QStringLiteral(" = '") + typed + QStringLiteral("' не найдена")),
                 qPrintable(shown));
    }

    // A customer whose key is its name, a name with an apostrophe, quotes or the separator "|":
    // after an edit of its city, the window's "История изменений" finds the edit by that name,
    // with no message.
    void recordHistoryOfAQuotedKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien");
        QTest::newRow("quotes and separator") << QStringLiteral("ООО \"Вектор\" | центр");
        QTest::newRow("leading quote") << QStringLiteral("'Ромашка'");
        QTest::newRow("line break") << QStringLiteral("Ромашка\nцентр");
        QTest::newRow("letters code page 1251 lacks") << QStringLiteral("Müller ✓");
    }
    void recordHistoryOfAQuotedKey()
    {
        QFETCH(QString, name);
        if (FFb && !TCp1251::CanEncode(name))
            QSKIP("the demo's Firebird database holds code page 1251 only");
        {
            TKvIniFile window(FDemo + QStringLiteral("/config/parameters/customers.ini"));
            window.WriteString(QStringLiteral("DATASOURCE"), QStringLiteral("FIELDSWITCH_Line_0"), QStringLiteral("HIDE;AUTOCODE;"));
            window.WriteString(QStringLiteral("DATASOURCE"), QStringLiteral("FIELDSWITCH_Line_1"), QStringLiteral("REQUIRED;KEY;"));
            window.UpdateFile();
        }
        QString quoted = name;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        const QString rename = QStringLiteral("UPDATE CUSTOMERS SET NAME = '%1' WHERE ID = 5").arg(quoted);
        if (FFb)
            FFb->Exec(rename);
        else
            SqliteExec(FDemo + QStringLiteral("/data/orders.sqlite"), rename);
        UseLogDatabase();
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), name), 1));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [](QDialog* d) {
            d->show();
            return TypeInto(d, "CITY", QStringLiteral("Ржев")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE ID = 5")), QStringList{QStringLiteral("Ржев")});

        THistoryShown shown;
        ExpectHistory(shown, QStringLiteral("Изменить"));
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), name), 1));
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История изменений")),
                          Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.Faults.isEmpty(), qPrintable(shown.Faults.join(QLatin1Char('\n'))));
        QCOMPARE(shown.Events, QStringList{QStringLiteral("manager|Изменить")});
        QVERIFY2(shown.Values.contains(QStringLiteral("Город|Тверь|Ржев")), qPrintable(shown.Values.join(QLatin1Char('\n'))));
    }

    // A customer added and then deleted: "История удалений" shows the deletion with the user and
    // the deleted values; the log database holds them as old values.
    void recordHistoryOfADeletion()
    {
        UseLogDatabase();
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const QString name = QStringLiteral("ООО «Однодневка»");
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            return TypeInto(d, "NAME", name) && TypeInto(d, "CITY", QStringLiteral("Торжок")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        Settle();
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), name), 1));
        FDialogs->ExpectMessage(QStringLiteral("Удалить запись?"), mrOk);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        Settle();
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS WHERE NAME = '%1'").arg(name)),
                 QStringList{QStringLiteral("0")});

        THistoryShown shown;
        ExpectHistory(shown, QStringLiteral("Удаление"));
        QToolButton* deleted = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История удалений"));
        QVERIFY(deleted);
        QTest::mouseClick(deleted, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.Faults.isEmpty(), qPrintable(shown.Faults.join(QLatin1Char('\n'))));
        QCOMPARE(shown.Caption, QStringLiteral("История удаления записей"));
        QCOMPARE(shown.Events, QStringList{QStringLiteral("manager|Удаление")});
        const QStringList logged = LoggedValues(1, QStringLiteral("NAME"));
        QVERIFY2(logged.contains(QStringLiteral("manager|Удаление|Клиент|") + name + QLatin1Char('|')),
                 qPrintable(logged.join(QLatin1Char('\n'))));
        const QString values = shown.Values.join(QLatin1Char('\n'));
        QVERIFY2(shown.Values.contains(QStringLiteral("Клиент|") + name + QLatin1Char('|')) ||
                     shown.Values.contains(QStringLiteral("Клиент|") + name),
                 qPrintable(values));
        QVERIFY2(values.contains(QStringLiteral("Город|Торжок")), qPrintable(values));
    }

    // An edit of a customer ends each way it can end (OK, Esc, "Отмена", the dialog's close, an OK
    // the dialog refuses followed by Esc, an OK that finds the record changed by another workstation
    // answered with reading it again), and the audit log goes on: the deletion of another
    // customer right after it is listed by "История удалений", and the day file holds the edit's
    // events before the deletion.
    void recordHistoryAfterEveryEndOfAnEdit_data()
    {
        QTest::addColumn<QString>("end");
        for (const char* end : {"OK", "Esc", "Отмена", "close", "refused OK, then Esc", "record read again"})
            QTest::newRow(end) << QString::fromUtf8(end);
    }
    void recordHistoryAfterEveryEndOfAnEdit()
    {
        QFETCH(QString, end);
        UseLogDatabase();
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        const QString name = QStringLiteral("ООО «Однодневка»");
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            return TypeInto(d, "NAME", name) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(FocusGrid(KvChild<TKvDBGrid>(f, "Component")), Qt::Key_Insert);
        Settle();

        // Enter on another customer, and the dialog ended the row's way.
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const QString school = QStringLiteral("Школа № 17");
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), school), 1));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [this, end](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                return int(mrAbort);
            if (end == QLatin1String("OK"))
                return TypeInto(d, "CITY", QStringLiteral("Ржев")) ? ClickOk(d) : int(mrAbort);
            if (end == QLatin1String("record read again")) {
                const QString other = QStringLiteral("UPDATE CUSTOMERS SET PHONE = '+7 000 000-00-00' WHERE ID = 5");
                if (FFb)
                    FFb->Exec(other);
                else
                    SqliteRows(FDemo + QStringLiteral("/data/orders.sqlite"), other);
                if (!TypeInto(d, "CITY", QStringLiteral("Ржев")))
                    return int(mrAbort);
                ClickOk(d);
                return d->isVisible() ? int(mrAbort) : d->result();
            }
            if (end == QStringLiteral("Отмена")) {
                QTest::mouseClick(KvChild<QPushButton>(d->findChild<TKvComPanel*>(), "btnCancel"), Qt::LeftButton);
            } else if (end == QLatin1String("close")) {
                d->close();
            } else {
                if (end != QLatin1String("Esc")) {
                    // The required name emptied: OK is refused and the dialog stays.
                    if (!TypeInto(d, "NAME", QString()))
                        return int(mrAbort);
                    ClickOk(d);
                    if (!d->isVisible())
                        return int(mrAbort);
                }
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
            }
            return d->isVisible() ? int(mrAbort) : d->result();
        });
        if (end.startsWith(QLatin1String("refused")))
            FDialogs->ExpectMessage(QStringLiteral("Не указано поле: Клиент"));
        if (end == QLatin1String("record read again"))
            FDialogs->ExpectMessage(QStringLiteral("Перечитать запись?"), mrYes);
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE ID = 5")),
                 QStringList{end == QLatin1String("OK") ? QStringLiteral("Ржев") : QStringLiteral("Тверь")});

        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), name), 1));
        FDialogs->ExpectMessage(QStringLiteral("Удалить запись?"), mrOk);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        Settle();
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS WHERE NAME = '%1'").arg(name)),
                 QStringList{QStringLiteral("0")});

        THistoryShown shown;
        ExpectHistory(shown, QStringLiteral("Удаление"));
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История удалений")), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.Faults.isEmpty(), qPrintable(shown.Faults.join(QLatin1Char('\n'))));
        QCOMPARE(shown.Events, QStringList{QStringLiteral("manager|Удаление")});
        // In the day file: the edit's button and its opening, its closing only after an OK, then
        // the deletion.
        const QStringList actions = LoggedActions();
        const int opened = int(actions.lastIndexOf(QStringLiteral("Начать редактирование")));
        QVERIFY2(opened > 0 && actions.at(opened - 1) == QStringLiteral("Изменить"), qPrintable(actions.join(QLatin1Char('\n'))));
        QStringList after = actions.mid(opened + 1);
        if (end == QLatin1String("OK"))
            QCOMPARE(after.takeFirst(), QStringLiteral("Завершить редактирование"));
        QVERIFY2(!after.contains(QStringLiteral("Завершить редактирование")), qPrintable(actions.join(QLatin1Char('\n'))));
        QVERIFY2(after.contains(QStringLiteral("Удаление")), qPrintable(actions.join(QLatin1Char('\n'))));
    }

    // The window's buffer fills up (a small "LOGFILE_MAXEVENTSCOUNT") at the button that opens the
    // edit, or at the dialog's opening; the first OK is refused with the error window (a code that
    // leaves the window's filter), the second saves. The error written at once does not come
    // between the edit's events: the record history shows the edit as "Изменить" with its values.
    void recordHistoryWhenTheBufferFillsAtAnEdit_data()
    {
        QTest::addColumn<int>("maxEvents");
        QTest::newRow("full at the button") << 2;
        QTest::newRow("full at the dialog's opening") << 3;
    }
    void recordHistoryWhenTheBufferFillsAtAnEdit()
    {
        QFETCH(int, maxEvents);
        KvInstallErrorWindow();
        UseLogDatabase();
        {
            TKvIniFile remote(FDemo + QStringLiteral("/config/remote.ini"));
            remote.WriteInteger(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("LOGFILE_MAXEVENTSCOUNT"),
                                maxEvents);
            remote.UpdateFile();
        }
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const QString school = QStringLiteral("Школа № 17");
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), school), 1));
        QString told;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [this, &told](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d) || !TypeInto(d, "ID", QStringLiteral("1")))
                return int(mrAbort);
            FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&told](QDialog* e) {
                e->show();
                for (QLabel* l : e->findChildren<QLabel*>())
                    told += l->text() + QLatin1Char(' ');
                QTest::mouseClick(KvChild<QPushButton>(e, "Button1"), Qt::LeftButton);
                return e->result();
            });
            ClickOk(d);
            if (!d->isVisible())
                return int(mrAbort);
            if (!TypeInto(d, "ID", QStringLiteral("5")) || !TypeInto(d, "CITY", QStringLiteral("Ржев")))
                return int(mrAbort);
            ClickOk(d);
            return d->isVisible() ? int(mrAbort) : d->result();
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(told.contains(QStringLiteral("Не выполняется условие фильтрации")), qPrintable(told));
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE ID = 5")), QStringList{QStringLiteral("Ржев")});

        THistoryShown shown;
        ExpectHistory(shown, QStringLiteral("Изменить"));
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), school), 1));
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История изменений")), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.Faults.isEmpty(), qPrintable(shown.Faults.join(QLatin1Char('\n'))));
        QCOMPARE(shown.Events, QStringList{QStringLiteral("manager|Изменить")});
        QVERIFY2(shown.Values.contains(QStringLiteral("Город|Тверь|Ржев")), qPrintable(shown.Values.join(QLatin1Char('\n'))));
        // In the day file the edit is one block, the error outside it.
        const QStringList actions = LoggedActions();
        const int opened = int(actions.lastIndexOf(QStringLiteral("Начать редактирование")));
        QVERIFY2(opened > 0 && actions.at(opened - 1) == QStringLiteral("Изменить")
                     && actions.value(opened + 1) == QStringLiteral("Завершить редактирование"),
                 qPrintable(actions.join(QLatin1Char('\n'))));
        QVERIFY2(actions.contains(QStringLiteral("Сообщение об ошибке")), qPrintable(actions.join(QLatin1Char('\n'))));
    }

    // Both grids of the orders have "История изменений": an order's remark and a line's quantity,
    // changed through their edit dialogs, each show in the history of their own record.
    void recordHistoryOfBothGrids()
    {
        UseLogDatabase();
        TMasterDetailForm* f = ManagersOrderChosen(QStringLiteral("З-0002"));
        QVERIFY(f);
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [](QDialog* d) {
            d->show();
            return TypeInto(d, "REMARK", QStringLiteral("Самовывоз")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(KvChild<TKvDBGrid>(f, "Component")->DBGrid, Qt::Key_Return);
        Settle();
        QCOMPARE(Rows(QStringLiteral("SELECT REMARK FROM ORDERS WHERE ID = 2")), QStringList{QStringLiteral("Самовывоз")});

        TKvDBWeelGrid* lines = FocusGrid(KvChild<TKvDBGrid>(f, "DetailDataView"));
        const int folder = RowShowing(lines, QStringLiteral("Товар"), QStringLiteral("Папка-регистратор 75 мм"));
        QVERIFY(folder >= 0);
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualRect(lines->model()->index(folder, 1)).center());
        Settle();
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [](QDialog* d) {
            d->show();
            return TypeInto(d, "QUANTITY", QStringLiteral("45")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(lines, Qt::Key_Return);
        Settle();
        QCOMPARE(Rows(QStringLiteral("SELECT QUANTITY FROM ORDER_LINES WHERE ID = 3")), QStringList{QStringLiteral("45")});

        // The order's history.
        THistoryShown order;
        ExpectHistory(order, QStringLiteral("Изменить"));
        QToolButton* history = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История изменений"));
        QVERIFY(history);
        QTest::mouseClick(history, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(order.Faults.isEmpty(), qPrintable(order.Faults.join(QLatin1Char('\n'))));
        QCOMPARE(order.Events, QStringList{QStringLiteral("manager|Изменить")});
        QVERIFY2(order.Values.contains(QStringLiteral("Примечание|Доставка до склада|Самовывоз")),
                 qPrintable(order.Values.join(QLatin1Char('\n'))));

        // The line's history: its own record, not the order's.
        THistoryShown line;
        ExpectHistory(line, QStringLiteral("Изменить"));
        QToolButton* lineHistory = ToolButton(KvChild<TKvDBGrid>(f, "DetailDataView"), QStringLiteral("История изменений"));
        QVERIFY(lineHistory);
        QTest::mouseClick(lineHistory, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(line.Faults.isEmpty(), qPrintable(line.Faults.join(QLatin1Char('\n'))));
        QCOMPARE(line.Events, QStringList{QStringLiteral("manager|Изменить")});
        const QString values = line.Values.join(QLatin1Char('\n'));
        QVERIFY2(line.Values.contains(QStringLiteral("Количество|40|45")), qPrintable(values));
        QVERIFY2(!values.contains(QStringLiteral("Самовывоз")), qPrintable(values));
        QCOMPARE(LoggedValues(10, QStringLiteral("QUANTITY")), QStringList{QStringLiteral("manager|Изменить|Количество|40|45")});
    }

    // The history of a window without records to show: customers filtered to none say "Нет записей
    // для просмотра истории изменений."; a window opened for set-up, without its data, says so too.
    void recordHistoryWithoutARecord()
    {
        UseLogDatabase();
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [](QDialog* d) {
            return FilterBy(d, QStringLiteral("Город"), QStringLiteral("Нигдейск"));
        });
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Фильтр")), Qt::LeftButton);
        Settle();
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount(), 0);
        QString told;
        ExpectErrorWindow(told);
        QTest::mouseClick(ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История изменений")), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(told.contains(QStringLiteral("Нет записей для просмотра истории изменений.")), qPrintable(told));
    }

    // The administrator opens the customers for set-up (Ctrl+F8 in the menu editor): the window has
    // no data, and its history says that the source is missing.
    void recordHistoryOfAWindowWithoutData()
    {
        UseLogDatabase();
        FForm = Start(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(FForm);
        QToolButton* adminButton = qobject_cast<QToolButton*>(FForm->QuickPanel()->widgetForAction(FForm->actAdminWnd));
        QVERIFY(adminButton);
        QTest::mouseClick(adminButton, Qt::LeftButton);
        Settle();
        auto* admin = qobject_cast<TAdminForm*>(FForm->FindWindow(KvAdminWindowId));
        QVERIFY(admin);
        QTreeWidget* tree = admin->KvMenuConfig1->MainTree();
        const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("Клиенты"), Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
        Settle();
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F8, Qt::ControlModifier);
        Settle();
        auto* f = qobject_cast<TGridForm*>(FForm->FindWindow(1));
        QVERIFY(f);
        QCOMPARE(f->LaunchType(), ltDesign);
        QString told;
        ExpectErrorWindow(told);
        QToolButton* history = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История изменений"));
        QVERIFY(history);
        QTest::mouseClick(history, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(told.contains(QStringLiteral("Нет источника данных")) || told.contains(QStringLiteral("Источник закрыт")),
                 qPrintable(told));
        f->Close();
        Settle();
        QTest::mouseClick(adminButton, Qt::LeftButton);
        Settle();
    }

private:
    // The names of the menu rows in "menu.ini", in their order.
    QStringList MenuFileNames() const
    {
        const TKvIniFile ini(FDemo + QStringLiteral("/config/menu.ini"));
        QStringList names;
        const int count = ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0);
        for (int i = 0; i < count; ++i)
            names << ini.ReadString(QStringLiteral("MAIN_MENU_%1").arg(i), QStringLiteral("Name"), QString());
        return names;
    }

private slots:

    // The admin command's second press asks about the edited menu: "Отмена" keeps the window open
    // in admin mode with the edit and "menu.ini" as it was; "Да" then saves the edit.
    void adminCommandCancelKeepsTheMenuEdit()
    {
        FForm = Start(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(FForm);
        QToolButton* adminButton = qobject_cast<QToolButton*>(FForm->QuickPanel()->widgetForAction(FForm->actAdminWnd));
        QVERIFY(adminButton);
        QTest::mouseClick(adminButton, Qt::LeftButton);
        Settle();
        QPointer<TAdminForm> admin = qobject_cast<TAdminForm*>(FForm->FindWindow(KvAdminWindowId));
        QVERIFY(admin);
        QTreeWidget* tree = admin->KvMenuConfig1->MainTree();
        const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("Товары"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
        Settle();
        QVERIFY(QApplication::focusWidget() == tree);
        QTest::keyClick(tree, Qt::Key_F2);
        Settle();
        auto* inPlace = tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(inPlace);
        inPlace->selectAll();
        TypeText(inPlace, QStringLiteral("Изделия"));
        QTest::keyClick(inPlace, Qt::Key_Return);
        Settle();
        const QByteArray menuBefore = ReadAll(FDemo + QStringLiteral("/config/menu.ini"));
        QVERIFY(MenuFileNames().contains(QStringLiteral("Товары")));

        FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения в меню?"), mrCancel);
        QTest::mouseClick(adminButton, Qt::LeftButton);
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FDialogs->VerifyAllUsed();
        QVERIFY(admin);
        QCOMPARE(FForm->FindWindow(KvAdminWindowId), admin.data());
        QVERIFY(FForm->AdminMode());
        QCOMPARE(FForm->MdiChildren().count(admin.data()), 1);
        QVERIFY(!tree->findItems(QStringLiteral("Изделия"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        QCOMPARE(ReadAll(FDemo + QStringLiteral("/config/menu.ini")), menuBefore);

        FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения в меню?"), mrYes);
        QTest::mouseClick(adminButton, Qt::LeftButton);
        Settle();
        QVERIFY(!FForm->FindWindow(KvAdminWindowId));
        QVERIFY(!FForm->AdminMode());
        const QStringList names = MenuFileNames();
        QVERIFY2(names.contains(QStringLiteral("Изделия")) && !names.contains(QStringLiteral("Товары")),
                 qPrintable(names.join(QStringLiteral(", "))));
    }


    // "Предоствление ролей" (Ctrl+F4) on a menu item of the admin window: the dialog shows the
    // roles that hold the window; "Отмена" leaves the store as it was, and OK rewrites the grants
    // it shows only: the viewer's grant of the sales chart, switched off in the store, stays.
    void windowRolesKeepTheGrantsTheDialogDoesNotShow()
    {
        const QString roles = FDemo + QStringLiteral("/config/roles.mdb");
        const QString grants = QStringLiteral("SELECT CODE_ROLES_DICT || ':' || ENABLE FROM MATCH_ITEMS "
                                              "WHERE ITEM_CODE = 20 ORDER BY CODE_ROLES_DICT, ENABLE");
        QCOMPARE(SqliteRows(roles, grants), (QStringList{QStringLiteral("1:1"), QStringLiteral("2:0")}));
        FForm = Start(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(FForm);
        QToolButton* adminButton = qobject_cast<QToolButton*>(FForm->QuickPanel()->widgetForAction(FForm->actAdminWnd));
        QVERIFY(adminButton);
        QTest::mouseClick(adminButton, Qt::LeftButton);
        Settle();
        auto* admin = qobject_cast<TAdminForm*>(FForm->FindWindow(KvAdminWindowId));
        QVERIFY(admin);
        QTreeWidget* tree = admin->KvMenuConfig1->MainTree();
        const QList<QTreeWidgetItem*> found =
            tree->findItems(QStringLiteral("Продажи по датам"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
        Settle();
        QVERIFY(QApplication::focusWidget() == tree);

        struct TCase {
            const char* Button;
            QStringList Moved; // the roles moved to "Выбрано" first (clicked, then ">")
            QStringList Stored;
        };
        const QList<TCase> cases{
            {"btnCancel", {QStringLiteral("Наблюдатель")}, {QStringLiteral("1:1"), QStringLiteral("2:0")}},
            {"btnOk", {}, {QStringLiteral("1:1"), QStringLiteral("2:0")}},
            {"btnOk", {QStringLiteral("Наблюдатель")}, {QStringLiteral("1:1"), QStringLiteral("2:0"), QStringLiteral("2:1")}},
        };
        for (const TCase& c : cases) {
            QStringList shown;
            FDialogs->ExpectModal(QStringLiteral("KvMultiStringDialog"), [&c, &shown](QDialog* d) {
                d->show();
                (void)QTest::qWaitForWindowExposed(d);
                auto* from = KvChild<QListWidget>(d, "lbxFrom");
                auto* to = KvChild<QListWidget>(d, "lbxTo");
                shown << d->windowTitle();
                for (int i = 0; i < to->count(); ++i)
                    shown << to->item(i)->text();
                for (const QString& role : c.Moved) {
                    const QList<QListWidgetItem*> items = from->findItems(role, Qt::MatchExactly);
                    if (items.isEmpty())
                        return int(mrAbort);
                    QTest::mouseClick(from->viewport(), Qt::LeftButton, {}, from->visualItemRect(items.first()).center());
                    QTest::mouseClick(KvChild<QPushButton>(d, "btnRight"), Qt::LeftButton);
                }
                QTest::mouseClick(KvChild<QPushButton>(d, c.Button), Qt::LeftButton);
                return d->result();
            });
            QTest::keyClick(tree, Qt::Key_F4, Qt::ControlModifier);
            Settle();
            FDialogs->VerifyAllUsed();
            QCOMPARE(shown, (QStringList{QStringLiteral("Выбор ролей для окна \"Продажи по датам\""),
                                         QStringLiteral("Менеджер")}));
            QCOMPARE(SqliteRows(roles, grants), c.Stored);
        }
    }

    // The administrator adds a menu item in the admin window's menu editor; after saving it is
    // in the main menu and in "menu.ini". Then the administrator switches to the viewer, whose
    // menu has no analysis and no admin window.
    void adminMenuEditorAndSwitchingUser()
    {
        FForm = Start(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(FForm);
        // The status bar's progress told the menu's rows as they loaded, the last one left.
        auto* progress = FForm->StatusBar()->findChild<QLabel*>(QStringLiteral("ProgressCaption"));
        auto* progressBar = FForm->StatusBar()->findChild<QProgressBar*>();
        QVERIFY(progress && progressBar);
        QCOMPARE(progress->text(), QStringLiteral("Загрузка меню N 23"));
        QToolButton* adminButton = qobject_cast<QToolButton*>(FForm->QuickPanel()->widgetForAction(FForm->actAdminWnd));
        QVERIFY(adminButton);
        QTest::mouseClick(adminButton, Qt::LeftButton);
        Settle();
        auto* admin = qobject_cast<TAdminForm*>(FForm->FindWindow(KvAdminWindowId));
        QVERIFY(admin);
        TKvMenuConfig* editor = admin->KvMenuConfig1;
        QTreeWidget* tree = editor->MainTree();
        const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("Товары"), Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
        Settle();
        QAction* add = editor->Action(QStringLiteral("ActionAddItem"));
        QVERIFY(add);
        tree->setFocus();
        QTest::keySequence(tree, add->shortcut());
        Settle();
        QTreeWidgetItem* added = tree->currentItem();
        QVERIFY(added && added != found.first());
        // The new item's name is typed in place.
        tree->editItem(added, 0);
        Settle();
        auto* inPlace = tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(inPlace);
        inPlace->selectAll();
        TypeText(inPlace, QStringLiteral("Поставщики"));
        QTest::keyClick(inPlace, Qt::Key_Return);
        Settle();
        FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения в меню?"), mrYes);
        QTest::mouseClick(adminButton, Qt::LeftButton);
        Settle();
        QVERIFY(!FForm->FindWindow(KvAdminWindowId));
        // Saving told the rows with their total.
        QCOMPARE(progress->text(), QStringLiteral("Сохраннеие меню"));
        QCOMPARE(progressBar->maximum(), 24);
        QVERIFY(MenuCaptions(FForm->menuBar()).join(QLatin1Char('\n')).contains(QStringLiteral("Поставщики")));
        const QString menuFile = TKvIniFile(FDemo + QStringLiteral("/config/menu.ini")).ReadString(
            QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), QString());
        QCOMPARE(menuFile.toInt(), 24);

        // Switching to the viewer.
        QToolButton* switchButton = qobject_cast<QToolButton*>(FForm->QuickPanel()->widgetForAction(FForm->actChangeUser));
        QVERIFY(switchButton);
        FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
            auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
            d->show();
            const QList<QTreeWidgetItem*> viewer =
                tree->findItems(QStringLiteral("viewer"), Qt::MatchStartsWith | Qt::MatchRecursive);
            if (viewer.isEmpty())
                return int(mrAbort);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(viewer.first()).center());
            return ClickOk(d);
        });
        QTest::mouseClick(switchButton, Qt::LeftButton);
        Settle();
        QCOMPARE(gUlvoApp->Security()->UserCaption(), QStringLiteral("viewer"));
        // The viewer did nothing yet: the audit log holds no day file of theirs.
        const QStringList viewerDays =
            QDir(gUlvoApp->LogFilePath()).entryList({QStringLiteral("* viewer.log")}, QDir::Files);
        QVERIFY2(viewerDays.isEmpty(), qPrintable(viewerDays.join(QLatin1Char(' '))));
        const QString menu = MenuCaptions(FForm->menuBar()).join(QLatin1Char('\n'));
        QVERIFY2(!menu.contains(QStringLiteral("Анализ")), qPrintable(menu));
        QVERIFY2(menu.contains(QStringLiteral("Клиенты")), qPrintable(menu));
    }
};

KV_TEST_MAIN_IN_PARTS(TestScenarios)
#include "tst_scenarios.moc"
