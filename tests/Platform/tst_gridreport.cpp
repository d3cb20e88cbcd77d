// The template report of a grid window's "MakeBaseReport" button in the running program over the
// SQLite orders database: the button's section holds an HTML report that rolls the window's rows
// ("MainQuery"), the received parameters ("SpecialClientDataSet") and a source of its own whose
// query takes a parameter of the window's link and a field of the current record. Errors, the stop
// button of the main window's status bar and the set-up through the report editor.
#include "WindowFixture.h"
#include "Cp1251Refusal.h"
#include "Platform/KvButtonsConfig.h"
#include "framework/testsupport/TestSupport.h"
#include "foundation/controls/KvComPanel.h"
#include "ErrorWindowText.h"
#include "GridReading.h"
#include "RealDialogs.h"

#include "Platform/GridForm.h"
#include "reports/KvDBGrid.h"
#include "data/KvExtraLink.h"
#include "data/KvMetaData.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "framework/db/DataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/Cp1251.h"
#include "reports/KvBaseExport.h"
#include "reports/KvReportSources.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QMenu>
#include <QPointer>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

const QStringList kGoods{
    "CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), PRICE DOUBLE PRECISION)",
    "INSERT INTO GOODS VALUES (1, 'Ручка', 10)", "INSERT INTO GOODS VALUES (2, 'Стол', 200)",
    "INSERT INTO GOODS VALUES (3, 'Шкаф', 300)", "INSERT INTO GOODS VALUES (4, 'Лампа <LED>', 400)"};

const char* kTemplate = "<html><body><p>Для [SpecialClientDataSet.WHO]</p><table>"
                        "[ROLLTEXT.MainQuery]<tr><td>[MainQuery.ID]</td><td>[MainQuery.NAME]</td></tr>"
                        "[/ROLLTEXT.MainQuery]</table>"
                        "<p>Дороже: [ROLLTEXT.Big][Big.NAME];[/ROLLTEXT.Big]</p></body></html>";

} // namespace

class TGridReportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TPlatformFixture> FFx;
    std::unique_ptr<TTestDialogService> FDialogs;
    std::unique_ptr<TTestShell> FShell;
    QString FWindowFile;
    QString FOut;

    void Exec(const QString& sql) { SqliteExec(FixtureDatabase(*FFx), sql); }

    // The report section of button 1 as the report editor writes it.
    void WriteReport(TTypeReport AType, const QString& AOutPath)
    {
        TKvBaseExport r;
        r.SetTypeReport(AType);
        r.SetFileName(FFx->Config + QStringLiteral("templates/goods.html"));
        r.SetOutPath(AOutPath);
        r.EnabledQueryReplace = false;
        TExtKvMetaSource* big = r.AddMetaSource(QStringLiteral("Big"));
        TKvMetaData& md = *big->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = QStringLiteral("ORDERS");
        md.SQL.SetText(QStringLiteral("SELECT NAME FROM GOODS WHERE PRICE > :MINPRICE AND ID <> :MainQuery.ID "
                                      "ORDER BY ID"));
        md.MetaFields.AddMetaField(QStringLiteral("NAME"), QString(), QString(), QString(), QString());
        for (const char* tag : {"MainQuery|ID|[MainQuery.ID]||", "MainQuery|NAME|[MainQuery.NAME]||",
                                "SpecialClientDataSet|WHO|[SpecialClientDataSet.WHO]||", "Big|NAME|[Big.NAME]||"})
            r.Tags().AddTag(QString::fromUtf8(tag));
        r.SaveToFile(FWindowFile, QStringLiteral("BUTTON_ID1"));
    }

    TGridForm* OpenGoods()
    {
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Товары"));
        if (!a)
            return nullptr;
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(2));
        if (auto* link = f ? f->findChild<TKvExtraLink*>(QStringLiteral("KvExtraLink")) : nullptr)
            link->OutParameters().SetParametersText(
                KvLinkParameterLine({"MINPRICE", "INFO", "", "", "=", "150", ""}) +
                KvLinkParameterLine({"WHO", "INFO", "", "", "=", "Иванов & сын", ""}));
        return f;
    }

    QString Output() const
    {
        QFile file(FOut);
        return file.open(QIODevice::ReadOnly) ? TCp1251::Decode(file.readAll()) : QString();
    }

    // The error window's text of the next error.
    void ExpectError(QString& AText)
    {
        FDialogs->ExpectModal("ErrorShowWindow", [&AText](QDialog* d) {
            AText = KvErrorWindowText(d);
            return int(mrOk);
        });
    }

    // The report's button as the user clicks it on the window's tool bar.
    static void ClickReport(TGridForm* AForm)
    {
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(AForm, "Component"), QStringLiteral("Прайс"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The report asks before it replaces an existing output.
    void AskBeforeReplacing()
    {
        TKvIniFile ini(FWindowFile);
        ini.WriteBool("BUTTON_ID1", "ENABLE_QUERY_REPLACE", true);
        ini.UpdateFile();
    }

    static void WriteBytes(const QString& APath, const QByteArray& ABytes)
    {
        QFile f(APath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
    static QByteArray ReadBytes(const QString& APath)
    {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A step at a real message box or window: its texts are read, then it is answered.
    static TRealDialogs::TStep Read(QString& AText, TRealDialogs::TStep AAnswer)
    {
        return [&AText, AAnswer](QWidget* ADialog) {
            if (auto* error = qobject_cast<QDialog*>(ADialog); error && !KvErrorWindowText(error).isEmpty())
                AText += KvErrorWindowText(error);
            else
                for (QLabel* l : ADialog->findChildren<QLabel*>())
                    if (l->isVisible())
                        AText += l->text() + QLatin1Char(' ');
            AAnswer(ADialog);
        };
    }

private slots:
    void init()
    {
        FFx = std::make_unique<TPlatformFixture>();
        FFx->WriteStandard();
        for (const QString& sql : kGoods)
            Exec(sql);
        TConfigFolderBuilder cfg(FFx->Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Товары"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods.ini"), 2, QString(), QString()}});
        TConfigFile& f = cfg.File(QStringLiteral("parameters/goods.ini"));
        f.Section("BUTTONS").Key("RecordCount", "1");
        f.Section("BUTTONS_0")
            .Key("Caption", "Прайс")
            .Key("ProcName", "Inner.MakeBaseReport")
            .Key("Type", "")
            .Key("Code", "1")
            .Key("Description_Lines", "0");
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "2")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Товар")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, NAME FROM GOODS ORDER BY ID")
            .Key("DATABASENAME", "ORDERS")
            .Key("DATATECHNOLOGY", "BDE_TYPE")
            .Key("DATATYPE", "QUERY")
            .Key("ENABLED", "1");
        // The button editor of admin mode starts only with a standard set.
        cfg.File(QStringLiteral("standard_buttons.ini"))
            .Section("BUTTONSCONFIG_SECTION")
            .Key("STANDARD_BUTTONS_TKVDBGRID_Lines", "1")
            .Key("STANDARD_BUTTONS_TKVDBGRID", "")
            .Key("STANDARD_BUTTONS_TKVDBGRID_Line_0", "Справочник=F5 | Обновить | | | Inner.ReloadWindow | ");
        cfg.Write();
        QDir().mkpath(FFx->Config + QStringLiteral("templates"));
        QFile t(FFx->Config + QStringLiteral("templates/goods.html"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(TCp1251::Encode(QString::fromUtf8(kTemplate)));
        t.close();
        FWindowFile = FFx->Config + QStringLiteral("parameters/goods.ini");
        FOut = FFx->Config + QStringLiteral("out/goods.html");
        QDir().mkpath(FFx->Config + QStringLiteral("out"));
        WriteReport(trHTML, FOut);
        FDialogs = std::make_unique<TTestDialogService>();
        FShell = std::make_unique<TTestShell>();
        QVERIFY(FFx->Start());
    }

    void cleanup()
    {
        CloseMainWindow(FFx.get(), FDialogs.get());
        FDialogs.reset();
        FShell.reset();
        FFx.reset();
    }

    // The rows of the window, the received parameters and the report's own query whose parameters
    // come from the link (MINPRICE) and the current record (MainQuery.ID).
    void pressWritesTheRows()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f && f->findChild<TKvBaseExport*>(QStringLiteral("KvBaseExport1")));
        QVERIFY(f->DataSet()->Locate("ID", 3));
        TKvStatusBarProgress* bar = FFx->Form->StatusBar();
        const bool hadStop = bool(bar->OnStop());
        Press(f, 1);
        FDialogs->VerifyAllUsed();
        QCOMPARE(Output(), QStringLiteral("<html><body><p>Для Иванов &amp; сын</p><table>"
                                          "<tr><td>1</td><td>Ручка</td></tr><tr><td>2</td><td>Стол</td></tr>"
                                          "<tr><td>3</td><td>Шкаф</td></tr><tr><td>4</td><td>Лампа &lt;LED&gt;</td></tr>"
                                          "</table><p>Дороже: Стол;Лампа &lt;LED&gt;;</p></body></html>"));
        // The window stays on its record; the progress is over and the stop button serves what it
        // served before.
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 3);
        QVERIFY(bar->FProgressPanel->isHidden());
        QCOMPARE(bool(bar->OnStop()), hadStop);
    }

    // The stop button of the status bar during the run: nothing is written, no error.
    void stopWritesNothing()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TKvStatusBarProgress* bar = FFx->Form->StatusBar();
        QTimer::singleShot(0, bar, [bar]() { bar->FBtnStop->click(); });
        Press(f, 1);
        FDialogs->VerifyAllUsed();
        QVERIFY(!QFile::exists(FOut));
        QCOMPARE(FShell->Calls, QStringList());
        QVERIFY(bar->FProgressPanel->isHidden());
        // The next press runs to the end again.
        Press(f, 1);
        QVERIFY(Output().contains(QStringLiteral("<td>Шкаф</td>")));
    }

    // A report written where the desktop has no program for it: the user is told where it was
    // saved, never an error of the run.
    void savedButNotOpenedIsSaid()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        FShell->OpenFailure = QStringLiteral("Не удалось открыть '%1'").arg(FOut);
        FDialogs->ExpectMessage(QStringLiteral("Документ сохранен в файл"));
        Press(f, 1);
        FDialogs->VerifyAllUsed();
        const QString said = FDialogs->Shown().last();
        QVERIFY2(said.contains(FOut) && said.contains(QStringLiteral("открыть его не удалось"), Qt::CaseInsensitive),
                 qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("MakeBaseReport")), qPrintable(said));
        QVERIFY(Output().contains(QStringLiteral("<td>Шкаф</td>")));
        QCOMPARE(FShell->Calls, QStringList{QStringLiteral("document: ") + FOut});
    }

    void errorsAreShownAndWriteNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("text");
        QTest::newRow("type without back end") << 9 << QString() << "Тип отчёта 9 недоступен";
        QTest::newRow("missing folder") << int(trHTML) << "nowhere/goods.html" << "не существует";
    }
    void errorsAreShownAndWriteNothing()
    {
        QFETCH(int, type);
        QFETCH(QString, out);
        QFETCH(QString, text);
        const QString target = out.isEmpty() ? FOut : FFx->Config + out;
        WriteReport(TTypeReport(type), target);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QString shown;
        ExpectError(shown);
        Press(f, 1);
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.startsWith(QStringLiteral("Ошибка выгрузки MakeBaseReport.")), qPrintable(shown));
        QVERIFY2(shown.contains(text), qPrintable(shown));
        QVERIFY(!QFile::exists(target));
        QVERIFY(FFx->Form->StatusBar()->FProgressPanel->isHidden());
    }

    // "Нет" to "Файл … существует. Заменить его?" on a desktop that has no program for the file:
    // the user is told that the file kept could not be opened, never that it was saved; the file
    // stays as it was.
    void declinedReplaceIsNotReportedAsSaved()
    {
        AskBeforeReplacing();
        WriteBytes(FOut, "old");
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        FShell->OpenFailure = QStringLiteral("Не удалось открыть '%1': нет программы для этого файла").arg(FOut);
        QString question;
        QString told;
        {
            TRealDialogs dialogs;
            dialogs.Then(Read(question, TRealDialogs::Press(QStringLiteral("Нет"))))
                .Then(Read(told, TRealDialogs::Key(Qt::Key_Return)));
            ClickReport(f);
            QTRY_VERIFY_WITH_TIMEOUT(dialogs.Done() && !QApplication::activeModalWidget(), 20000);
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
        }
        QVERIFY2(question.contains(QStringLiteral("Файл %1 существует. Заменить его?").arg(FOut)), qPrintable(question));
        QVERIFY2(told.contains(QStringLiteral("Не удалось открыть '%1'").arg(FOut)), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("сохранен")), qPrintable(told));
        QCOMPARE(ReadBytes(FOut), QByteArray("old"));
        QCOMPARE(FShell->Calls, QStringList{QStringLiteral("document: ") + FOut});
    }

    // An output the user protected (a read-only mode, or the immutable attribute that binds root
    // too): the usual question; "Да" ends in the save's refusal, told once, and the file keeps its
    // bytes and its protection.
    void protectedOutputStaysProtected_data()
    {
        QTest::addColumn<bool>("immutable");
        QTest::newRow("read-only mode") << false;
        QTest::newRow("immutable") << true;
    }
    void protectedOutputStaysProtected()
    {
        QFETCH(bool, immutable);
        AskBeforeReplacing();
        WriteBytes(FOut, "old");
        const auto chattr = [&](const char* AFlag) {
            return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(AFlag), FOut}) == 0;
        };
        if (immutable && !chattr("+i"))
            QSKIP("this system lets no file be made immutable to the test");
        const auto unlock = qScopeGuard([&] {
            if (immutable)
                chattr("-i");
            QFile::setPermissions(FOut, QFile::ReadOwner | QFile::WriteOwner);
        });
        if (!immutable)
            QVERIFY(QFile::setPermissions(FOut, QFile::ReadOwner | QFile::ReadGroup));
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QString question;
        QString told;
        {
            TRealDialogs dialogs;
            dialogs.Then(Read(question, TRealDialogs::Press(QStringLiteral("Да"))))
                .Then(Read(told, TRealDialogs::Key(Qt::Key_Escape)));
            ClickReport(f);
            QTRY_VERIFY_WITH_TIMEOUT(dialogs.Done() && !QApplication::activeModalWidget(), 20000);
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
            QCOMPARE(dialogs.Titles.size(), 2);
        }
        QVERIFY2(question.contains(QStringLiteral("Файл %1 существует. Заменить его?").arg(FOut)), qPrintable(question));
        QVERIFY2(told.contains(FOut), qPrintable(told));
        QVERIFY2(told.contains(immutable ? QStringLiteral("Не удалось записать") : QStringLiteral("только для чтения")),
                 qPrintable(told));
        QCOMPARE(ReadBytes(FOut), QByteArray("old"));
        QCOMPARE(FShell->Calls, QStringList());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(FOut).constData(), &st), 0);
        if (immutable) {
            QProcess lsattr;
            lsattr.start(QStringLiteral("lsattr"), {FOut});
            QVERIFY(lsattr.waitForFinished());
            const QByteArray flags = lsattr.readAllStandardOutput().split(' ').value(0);
            QVERIFY2(flags.contains('i'), flags.constData());
        } else {
            QCOMPARE(int(st.st_mode & 0777), 0440);
        }
        QVERIFY(QDir(FFx->Config + QStringLiteral("out")).entryList(QDir::Files | QDir::Hidden) == QStringList{"goods.html"});
    }

    // A record's value that holds a tag's text ("[MainQuery.ID]", a tag of the received
    // parameters) or the markers of a roll section or a group is written as it is: the pass that
    // fills the window's tags outside the roll and the received parameters after it never read a
    // value as a tag, and a value never opens, closes or splits a section (a row per record).
    void valueHoldingATagIsWrittenAsItIs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tags") << "Лампа [SpecialClientDataSet.WHO] [MainQuery.ID]";
        QTest::newRow("section markers") << "Лампа [/ROLLTEXT.MainQuery] [ROLLTEXT.Big] [/ROLLTEXT.Big] [GROUP.Big]";
    }
    void valueHoldingATagIsWrittenAsItIs()
    {
        QFETCH(QString, name);
        Exec(QStringLiteral("UPDATE GOODS SET NAME = '%1' WHERE ID = 4").arg(name));
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 2));
        ClickReport(f);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(FOut), 20000);
        QTRY_VERIFY(FFx->Form->StatusBar()->FProgressPanel->isHidden());
        FDialogs->VerifyAllUsed();
        const QString out = Output();
        QVERIFY2(out.contains(QStringLiteral("<tr><td>3</td><td>Шкаф</td></tr><tr><td>4</td><td>%1</td></tr></table>").arg(name)),
                 qPrintable(out));
        QCOMPARE(out.count(QStringLiteral("<tr>")), 4);
        QVERIFY2(out.contains(QStringLiteral("<p>Дороже: Шкаф;%1;</p>").arg(name)), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("<p>Для Иванов &amp; сын</p>")), qPrintable(out));
    }

    // The button editor's set-up of a report button: the report editor over the button's section;
    // only OK writes the changed settings back.
    void setUpSavesOnlyOnOk_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("ok") << int(mrOk) << int(trTXT);
        QTest::newRow("cancel") << int(mrCancel) << int(trHTML);
    }
    void setUpSavesOnlyOnOk()
    {
        QFETCH(int, answer);
        QFETCH(int, stored);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        f->OnConfig = [](const QString&, const QString&, const QString&) { return true; };
        QString loadedOut;
        FDialogs->ExpectModal("frmBaseExport", [answer](QDialog* d) {
            auto* type = d->findChild<QComboBox*>("cbxTypeReport");
            if (!type)
                return int(mrCancel);
            type->setCurrentIndex(int(trTXT));
            return answer;
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "Inner", "MakeBaseReport", 1));
        FDialogs->VerifyAllUsed();
        TKvIniFile ini(FWindowFile);
        QCOMPARE(ini.ReadInteger("BUTTON_ID1", "TYPE_REPORT", -1), stored);
        // The section's sources survive the round trip through the editor.
        QCOMPARE(ini.ReadStrings("BUTTON_ID1", "METASOURCE"), QStringList({"Big"}));
    }

    // The report editor opened from the button editor ("Вызвать редактор функции"): a tag the
    // window file cannot hold ("✓") is refused at OK naming the column, a read-only window file is
    // told at OK, and either way the editor stays open with the typed work; mended, OK saves. The
    // next set-up opens the editor again, without a word.
    void reportEditorKeepsTheWorkWhenTheFileCannotTakeIt_data()
    {
        QTest::addColumn<bool>("immutable");
        QTest::newRow("tag with ✓") << false;
        QTest::newRow("read-only window file") << true;
    }
    void reportEditorKeepsTheWorkWhenTheFileCannotTakeIt()
    {
        QFETCH(bool, immutable);
        FFx->Form->SetAdminMode(true);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        auto* editor = KvChild<TKvButtonsConfig>(f, "KvButtonsConfig1");
        QVERIFY(editor->isVisible());
        QTreeWidgetItem* button = editor->MainTree()->findItems(QStringLiteral("Прайс"), Qt::MatchExactly).value(0);
        QVERIFY(button);
        QTest::mouseClick(editor->MainTree()->viewport(), Qt::LeftButton, {},
                          editor->MainTree()->visualItemRect(button).center());
        QAction* configure = editor->Action(QStringLiteral("ActionFunctionConfig"));
        QVERIFY(configure && configure->isEnabled());
        std::optional<TImmutableFile> locked;
        if (immutable) {
            locked.emplace(FWindowFile);
            if (!locked->Locked)
                QSKIP("chattr is not available");
        }
        QString refused;
        bool openAfterRefusal = false;
        QString typedAfterRefusal;
        auto typeTag = [](QWidget* d, const QString& AText) {
            auto* grid = d->findChild<QTableWidget*>(QStringLiteral("grdFields"));
            for (QWidget* w = grid; w && w->parentWidget(); w = w->parentWidget())
                if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                    if (tabs->indexOf(w) >= 0)
                        tabs->setCurrentIndex(tabs->indexOf(w));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 2)).center());
            QLineEdit* edit = nullptr;
            if (!QTest::qWaitFor([&] {
                    QWidget* editor = grid->indexWidget(grid->currentIndex());
                    return (edit = editor ? editor->findChild<QLineEdit*>(QStringLiteral("edtText")) : nullptr) != nullptr;
                }))
                return;
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            KvTypeText(edit, AText);
        };
        auto real = std::make_unique<TRealDialogs>();
        real->Then([&](QWidget* d) {
            d->findChild<QComboBox*>(QStringLiteral("cbxTypeReport"))->setCurrentIndex(int(trTXT));
            if (!immutable)
                typeTag(d, QStringLiteral("[MainQuery.ID] ✓"));
            auto* ok = d->findChild<TKvComPanel*>()->findChild<QPushButton*>(QStringLiteral("btnOk"));
            QTest::mouseClick(ok, Qt::LeftButton);
            openAfterRefusal = d->isVisible();
            auto* grid = d->findChild<QTableWidget*>(QStringLiteral("grdFields"));
            typedAfterRefusal = grid->item(0, 2)->text();
            if (immutable)
                locked->Release();
            else
                typeTag(d, QStringLiteral("[MainQuery.ID]!"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        real->Then(KvReadAndPress(refused, immutable ? QStringLiteral("OK") : QStringLiteral("ОК")));
        configure->trigger();
        QVERIFY2(real->Done(), qPrintable(real->Report()));
        real.reset();
        QVERIFY2(refused.contains(immutable ? QStringLiteral("Не удалось записать файл настроек")
                                            : QStringLiteral("Поле «Тег/Ячейка»: символ «✓» (U+2713)")),
                 qPrintable(refused));
        QVERIFY(openAfterRefusal);
        QCOMPARE(typedAfterRefusal, immutable ? QStringLiteral("[MainQuery.ID]") : QStringLiteral("[MainQuery.ID] ✓"));
        {
            TKvIniFile ini(FWindowFile);
            QCOMPARE(ini.ReadInteger("BUTTON_ID1", "TYPE_REPORT", -1), int(trTXT));
            QCOMPARE(ini.ReadStrings("BUTTON_ID1", "TAG").value(0),
                     immutable ? QStringLiteral("MainQuery|ID|[MainQuery.ID]||") : QStringLiteral("MainQuery|ID|[MainQuery.ID]!||"));
        }
        {
            // The next set-up: the editor again, nothing else.
            TRealDialogs again;
            again.Then([](QWidget* d) {
                QTest::mouseClick(d->findChild<TKvComPanel*>()->findChild<QPushButton*>(QStringLiteral("btnCancel")),
                                  Qt::LeftButton);
            });
            button = editor->MainTree()->findItems(QStringLiteral("Прайс"), Qt::MatchExactly).value(0);
            QVERIFY(button);
            QTest::mouseClick(editor->MainTree()->viewport(), Qt::LeftButton, {},
                              editor->MainTree()->visualItemRect(button).center());
            QVERIFY(configure->isEnabled());
            configure->trigger();
            QVERIFY2(again.Done(), qPrintable(again.Report()));
            QCOMPARE(again.Titles.size(), 1);
        }
        // The report's set-up changed no button (the second click on the button only began and
        // left the edit of its name): the program's end asks nothing about the buttons.
        FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        FFx->Form->close();
        QTRY_VERIFY(!FFx->Form->isVisible());
        delete FFx->Form;
        FFx->Form = nullptr;
        FDialogs->VerifyAllUsed();
    }

    // The report's own sources take their aliases from the configuration's connections, as the
    // window's source does: the editor opened by the set-up lists ORDERS, not a stock list.
    void reportSourcesTakeTheConfigurationsConnections()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        f->OnConfig = [](const QString&, const QString&, const QString&) { return true; };
        QStringList aliases;
        FDialogs->ExpectModal("frmBaseExport", [&](QDialog*) {
            auto* report = f->findChild<TKvBaseExport*>(QStringLiteral("KvBaseExport1"));
            if (TExtKvMetaSource* big = report ? report->DataSourceList().FindByName(QStringLiteral("Big")) : nullptr) {
                TStringList list;
                big->GetConnectionAliasNames(&list, QString());
                aliases = list.ToStringList();
            }
            return int(mrCancel);
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "Inner", "MakeBaseReport", 1));
        FDialogs->VerifyAllUsed();
        QCOMPARE(aliases, QStringList{QStringLiteral("ORDERS")});
    }
};

QTEST_MAIN(TGridReportTest)
#include "tst_gridreport.moc"
