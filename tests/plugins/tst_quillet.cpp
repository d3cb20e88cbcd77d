// The scanner import library "Quillet" through its exports: the extraction program (a script
// standing in for the vendor's program) writes the values file, which is found in the temporary
// folder, on a removable drive or by asking, and its rows go into the window's data set; the
// initialisation writes the parameter file and runs its program; the settings dialog.
#include "Growth.h"
#include "PluginHost.h"
#include "Cp1251Refusal.h"

#include "foundation/KvIniFile.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/TextFile.h"
#include "framework/ui/DBGridColumns.h"
#include "plugins/Quillet/KvImportMove.h"
#include "plugins/contract/KvPluginContract.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("SCANNER_DLL");

const QList<QStringList> kMappings{{"FIELD_1", "CHIP", "chip id"}, {"FIELD_2", "WEIGHT", "weight"},
                                   {"FIELD_3", "NOTE", ""}, {"FIELD_4", "NOPE", "Вес брутто"}};

class TScannerFixture {
public:
    TScannerFixture() : FFolders(true)
    {
        FIni = FFolders.Root() + QStringLiteral("window.ini");
        QDir().mkpath(FFolders.Root() + QStringLiteral("app/vendor"));
        QDir().mkpath(FFolders.Root() + QStringLiteral("temp"));
        FData.FieldDefs().Add("CHIP", ftString, 20);
        FData.FieldDefs().Add("WEIGHT", ftFloat);
        FData.FieldDefs().Add("NOTE", ftString, 5);
        FData.CreateDataSet();
    }

    // The stand-in for the vendor's program: a script in the program's folder.
    void Script(const QString& AName, const QString& ABody)
    {
        const QString path = FFolders.Root() + QStringLiteral("app/vendor/") + AName;
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + ABody + "\n").toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void Settings(const QMap<QString, QString>& AKeys, const QList<QStringList>& AMappings)
    {
        TKvIniFile ini(FIni);
        ini.EraseSection(kSection);
        ini.WriteString(kSection, "FILEPATH", "scan\\values.txt");
        ini.WriteString(kSection, "EXEFILEPATH", "vendor\\extract.sh");
        for (auto it = AKeys.begin(); it != AKeys.end(); ++it)
            ini.WriteString(kSection, it.key(), it.value());
        ini.WriteInteger(kSection, "COMPARISON_FIELD_COUNT", AMappings.size());
        for (int i = 0; i < AMappings.size(); ++i) {
            ini.WriteString(kSection, QStringLiteral("COMPARISON_SOURCE_FIELD_%1").arg(i), AMappings[i].value(0));
            ini.WriteString(kSection, QStringLiteral("COMPARISON_DEST_FIELD_%1").arg(i), AMappings[i].value(1));
            ini.WriteString(kSection, QStringLiteral("COMPARISON_PARAM_NAME_%1").arg(i), AMappings[i].value(2));
        }
        ini.UpdateFile();
    }

    QStringList Run(const QString& AProcedure = QStringLiteral("ImportData"))
    {
        return TPluginHost::Run("Quillet", AProcedure, nullptr, &FData, FIni, "BUTTON_ID1");
    }

    QStringList Rows()
    {
        QStringList rows;
        for (FData.First(); !FData.Eof(); FData.Next())
            rows << FData.FieldByName("CHIP")->AsString() + "|" + FData.FieldByName("WEIGHT")->AsString() + "|"
                        + FData.FieldByName("NOTE")->AsString();
        return rows;
    }

    // The values file on a removable drive, where the import finds it (the vendor's program is missing).
    void OnStick(const QString& AContent)
    {
        Settings({{"EXEFILEPATH", "vendor\\missing.sh"}, {"SEARCH_ON_REMOVABLE_DISK", "1"}}, kMappings);
        const QString stick = FFolders.Root() + "stick";
        QDir().mkpath(stick + "/scan");
        WriteTextFile(stick + "/scan/values.txt", AContent);
        FFolders.SetEnv("KV_REMOVABLE_ROOTS", stick);
    }

    // The scanner's private folder under the temporary one.
    QString Scratch() const { return FFolders.Root() + QStringLiteral("temp/Quillet-%1/").arg(::geteuid()); }

    TTestFolders FFolders;
    QString FIni;
    TClientDataSet FData;
};

} // namespace

class TestQuillet : public QObject {
    Q_OBJECT

private slots:
    void catalogueRows()
    {
        QCOMPARE(TPluginHost::Procedures("Quillet"),
                 (QStringList{"ImportData=Процедура - 'ImportData'.\r\nИмпортирует данные из выходного файла сканера микрочипа.\r\n",
                              "InitScanner=Процедура - 'InitScanner'.\r\nИнициализирует параметры сканера микрочипа.\r\n"}));
        auto info = TPluginHost::Load("Quillet").Function<TProceduresInfoProc>("ProceduresInfo");
        info(nullptr); // a missing list is ignored
    }

    void importsTheValuesFile_data()
    {
        QTest::addColumn<QString>("separatorIndex");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("own separator") << "0" << ";" << "A1; 1,5 ;ok;x\\r\\nA2;1.5;;\\r\\nA3;abc;z\\r\\nA4;2;\\r\\n"
                                       << QStringList{"A1|1,5|ok", "A2|1,5|", "A4|2|"};
        QTest::newRow("tab") << "2" << "" << "B1\\t3\\r\\n" << QStringList{"B1|3|"};
        QTest::newRow("empty separator keeps the line") << "0" << "" << "C1;2\\n" << QStringList{"C1;2||"};
    }
    void importsTheValuesFile()
    {
        QFETCH(QString, separatorIndex);
        QFETCH(QString, separator);
        QFETCH(QString, content);
        QFETCH(QStringList, rows);
        TScannerFixture fx;
        fx.Script("extract.sh", "printf '" + content + "' > values.txt; pwd > ../workdir.txt");
        fx.Settings({{"SEPARATOR", separator}, {"SEPARATOR_INDEX", separatorIndex}}, kMappings);
        QCOMPARE(fx.Run(), QStringList());
        QCOMPARE(fx.Rows(), rows);
        // The program ran in the values file's folder.
        QCOMPARE(ReadTextFile(fx.Scratch() + "workdir.txt", teUtf8).trimmed(),
                 QDir::cleanPath(fx.Scratch() + "scan"));
    }

    // The vendor's program runs through the program's shell (a recorder here, which runs nothing),
    // by its own path.
    void extractionProgramRunsThroughTheShell()
    {
        TScannerFixture fx;
        fx.Script("extract.sh", "exit 0");
        fx.Settings({}, kMappings);
        TTestShell shell;
        fx.Run();
        QCOMPARE(shell.Calls.size(), 1);
        QVERIFY2(shell.Calls[0].startsWith("run: ") && shell.Calls[0].endsWith("/app/vendor/extract.sh"),
                 qPrintable(shell.Calls[0]));
    }

    void valuesFileFromRemovableDriveOrChosen()
    {
        TScannerFixture fx;
        fx.Settings({{"EXEFILEPATH", "vendor\\missing.sh"}, {"SEARCH_ON_REMOVABLE_DISK", "1"}}, kMappings);
        const QString stick = fx.FFolders.Root() + "stick";
        QDir().mkpath(stick + "/scan");
        WriteTextFile(stick + "/scan/values.txt", "D1;4\r\n");
        fx.FFolders.SetEnv("KV_REMOVABLE_ROOTS", fx.FFolders.Root() + "none;" + stick);
        QCOMPARE(fx.Run(), QStringList());
        QCOMPARE(fx.Rows(), QStringList{"D1|4|"});
        // Not there: the person chooses a file, or cancels and nothing changes.
        fx.FFolders.SetEnv("KV_REMOVABLE_ROOTS", fx.FFolders.Root() + "none");
        WriteTextFile(fx.FFolders.Root() + "chosen.txt", "E1;5\r\n");
        TTestDialogService dialogs;
        dialogs.ExpectFile(fx.FFolders.Root() + "chosen.txt");
        QCOMPARE(fx.Run(), QStringList());
        dialogs.ExpectFile(QString());
        QCOMPARE(fx.Run(), QStringList());
        QCOMPARE(fx.Rows(), (QStringList{"D1|4|", "E1|5|"}));
    }

    // A values file whose first line has many fields loads (the square of the width once took
    // over a minute for 30,000).
    void wideHeaderLoads()
    {
        TScannerFixture fx;
        fx.Settings({{"EXEFILEPATH", "vendor\\missing.sh"}, {"SEARCH_ON_REMOVABLE_DISK", "1"}}, kMappings);
        const QString stick = fx.FFolders.Root() + "stick";
        QDir().mkpath(stick + "/scan");
        WriteTextFile(stick + "/scan/values.txt", "F1;7" + QString(";").repeated(30000) + "\r\n");
        fx.FFolders.SetEnv("KV_REMOVABLE_ROOTS", stick);
        QCOMPARE(fx.Run(), QStringList());
        QCOMPARE(fx.Rows(), QStringList{"F1|7|"});
    }

    // Each value of the first line is a field of the values set: its work and memory grow
    // linearly with their number, twice the values allocating about twice the bytes (a field's
    // column once took some 7 KB of the store with a single row in it).
    void wideFirstLineGrowsLinearly()
    {
        TScannerFixture fx;
        const auto load = [&](int AFields) {
            fx.OnStick("F1;7" + QString(";").repeated(AFields) + "\r\n");
            fx.FData.EmptyDataSet();
            QCOMPARE(fx.Run(), QStringList());
            QCOMPARE(fx.Rows(), QStringList{"F1|7|"});
        };
        const double growth = KvAllocationGrowth(load, 4000);
        QVERIFY2(growth < 2.5, qPrintable(KvGrowthText(growth)));
    }

    // A values file of more fields than a scanner ever writes, or of more values than its lines
    // times the first line's fields should hold (each row holds a cell for every field), is
    // refused whole before a field or a row is made; up to the bounds it loads.
    void tooManyValues_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("rows");
        const QString wide = "A;1" + QString(";x").repeated(998) + "\n"; // 1000 values
        QTest::newRow("32768 fields") << "F1;7" + QString(";").repeated(32767) << "" << 1;
        QTest::newRow("32769 fields") << "F1;7" + QString(";").repeated(32768)
                                      << "Первая строка файла значений содержит больше 32768 значений" << 0;
        QTest::newRow("a megabyte of separators")
            << QString(";").repeated(1 << 20) << "Первая строка файла значений содержит больше 32768 значений" << 0;
        QTest::newRow("a million cells") << wide.repeated(1000) << "" << 1000;
        QTest::newRow("a million cells and one line more")
            << wide.repeated(1001)
            << "Файл значений содержит больше 1000000 значений (строк — 1001, значений в первой строке — 1000)" << 0;
        QTest::newRow("a wide first line and line breaks")
            << QString(";").repeated(30000) + QString("\n").repeated(40000)
            << "Файл значений содержит больше 1000000 значений (строк — 40000, значений в первой строке — 30000)" << 0;
    }
    void tooManyValues()
    {
        QFETCH(QString, content);
        QFETCH(QString, error);
        QFETCH(int, rows);
        TScannerFixture fx;
        fx.OnStick(content);
        const QStringList errors = fx.Run();
        if (error.isEmpty()) {
            QCOMPARE(errors, QStringList());
        } else {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].contains(error), qPrintable(errors[0]));
        }
        QCOMPARE(fx.FData.RecordCount(), rows);
    }

    // Every line of the values file is a row, blank ones too, in work and memory linear in their
    // number: twice the lines allocate about twice the bytes. A file of more lines than a
    // scanner's readings ever fill (a megabyte of line breaks is a million rows in two data sets)
    // is refused whole before a row is made.
    void manyLines()
    {
        TScannerFixture fx;
        fx.Settings({{"EXEFILEPATH", "vendor\\missing.sh"}, {"SEARCH_ON_REMOVABLE_DISK", "1"}}, kMappings);
        const QString stick = fx.FFolders.Root() + "stick";
        QDir().mkpath(stick + "/scan");
        fx.FFolders.SetEnv("KV_REMOVABLE_ROOTS", stick);
        const auto load = [&](int ALines) {
            WriteTextFile(stick + "/scan/values.txt", QStringLiteral("A1;2\r\n").repeated(ALines));
            fx.FData.EmptyDataSet();
            QCOMPARE(fx.Run(), QStringList());
            QCOMPARE(fx.FData.RecordCount(), ALines);
        };
        const double growth = KvAllocationGrowth(load, 5000);
        QVERIFY2(growth < 2.5, qPrintable(KvGrowthText(growth)));

        WriteTextFile(stick + "/scan/values.txt", QString("\n").repeated(50000));
        fx.FData.EmptyDataSet();
        QCOMPARE(fx.Run(), QStringList());
        QCOMPARE(fx.FData.RecordCount(), 50000);
        fx.FData.EmptyDataSet();
        for (const QString& breaks : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")}) {
            WriteTextFile(stick + "/scan/values.txt", breaks.repeated(50001));
            const QStringList errors = fx.Run();
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].contains(QStringLiteral("Файл значений содержит больше 50000 строк")), qPrintable(errors[0]));
            QCOMPARE(fx.FData.RecordCount(), 0);
        }
    }

    void failures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("format") << "FORMAT" << "XML" << "1" << "Библиотека не поддерживает этот формат";
        QTest::newRow("longer line") << "SEPARATOR" << ";" << "1;2\\n1;2;3\\n"
                                     << "Строка 2 файла значений содержит больше значений, чем первая строка.";
        QTest::newRow("empty file") << "SEPARATOR" << ";" << "" << "Файл значений пуст";
        QTest::newRow("values file outside the temporary folder")
            << "FILEPATH" << "..\\..\\values.txt" << "1" << "за пределы папки";
        QTest::newRow("program outside the program folder")
            << "EXEFILEPATH" << "..\\..\\bin\\sh" << "1" << "за пределы папки";
    }
    void failures()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, content);
        QFETCH(QString, error);
        TScannerFixture fx;
        fx.Script("extract.sh", "printf '" + content + "' > values.txt");
        fx.Settings({{key, value}}, kMappings);
        const QStringList errors = fx.Run();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(error), qPrintable(errors[0]));
        QCOMPARE(fx.FData.RecordCount(), 0);
    }

    void initScanner()
    {
        TScannerFixture fx;
        fx.Script("init.sh", "cp params.txt ../loaded.txt");
        fx.Settings({{"INITFILEPATH", "scan\\params.txt"}, {"EXEINITFILEPATH", "vendor\\init.sh"}}, kMappings);
        TTestDialogService dialogs;
        dialogs.ExpectMessage("Вы действительно хотите инициализировать сканнер?", mrCancel);
        QCOMPARE(fx.Run("InitScanner"), QStringList());
        QVERIFY(!QFile::exists(fx.Scratch() + "scan/params.txt"));
        dialogs.ExpectMessage("Вы действительно хотите инициализировать сканнер?", mrOk);
        QCOMPARE(fx.Run("InitScanner"), QStringList());
        QCOMPARE(ReadTextFile(fx.Scratch() + "loaded.txt"),
                 QStringLiteral("CHIP_ID\r\nWEIGHT\r\n\r\nВес_брутто\r\n"));
    }

    // The dialog keeps a tab separator and the mappings; Config answers true for any name.
    void configDialog()
    {
        TScannerFixture fx;
        fx.Settings({{"FORMAT", "XML"}}, {{"FIELD_1", "CHIP", "a"}});
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmImportMoveEditor", [](QDialog* d) {
            if (d->findChild<QComboBox*>("cbxFormat")->currentIndex() != -1)
                return int(mrCancel);
            d->findChild<QComboBox*>("cbxFormat")->setCurrentIndex(0);
            d->findChild<QComboBox*>("cbxSeparator")->setCurrentIndex(2);
            d->findChild<QCheckBox*>("chkSearchRemovableDisk")->setChecked(true);
            auto* grid = d->findChild<QTableWidget*>("grdComparison");
            grid->insertRow(1);
            grid->setItem(1, 0, new QTableWidgetItem("FIELD_2"));
            grid->setItem(1, 1, new QTableWidgetItem("WEIGHT"));
            return int(mrOk);
        });
        QVERIFY(TPluginHost::Config("Quillet", fx.FIni, "BUTTON_ID1", "anything"));
        TKvImportMove move;
        move.LoadFromFile(fx.FIni, kSection);
        QCOMPARE(move.FFormat, QStringLiteral("TXT"));
        QCOMPARE(move.FSeparator, QStringLiteral("\t"));
        QCOMPARE(move.FSeparatorIndex, 2);
        QVERIFY(move.FSearchOnRemovableDisk);
        QCOMPARE(move.FComparisons.size(), 2);
        QCOMPARE(move.GetDestField("FIELD_2"), QStringLiteral("WEIGHT"));
        QCOMPARE(move.GetDestField("field_2"), QString());
        // Cancel stores nothing.
        dialogs.ExpectModal("frmImportMoveEditor", [](QDialog*) { return int(mrCancel); });
        QVERIFY(TPluginHost::Config("Quillet", fx.FIni, "", ""));
        TKvIniFile ini(fx.FIni);
        QCOMPARE(ini.ReadInteger(kSection, "COMPARISON_FIELD_COUNT", 0), 2);
    }

    // The mapping grid's three columns are 31 characters wide, so their titles show whole.
    void configGridColumnsAreThirtyOneCharactersWide()
    {
        TScannerFixture fx;
        fx.Settings({}, {{"FIELD_1", "CHIP", "a"}});
        QStringList faults;
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmImportMoveEditor", [&faults](QDialog* d) {
            auto* grid = d->findChild<QTableWidget*>("grdComparison");
            const int chars = GridCharsToPixels(31, grid->font());
            for (int c = 0; c < grid->columnCount(); ++c) {
                const int hint = grid->horizontalHeader()->sectionSizeHint(c);
                if (grid->columnWidth(c) < chars || grid->columnWidth(c) < hint)
                    faults << QStringLiteral("column %1: %2 px, 31 characters %3 px, title %4 px")
                                  .arg(c)
                                  .arg(grid->columnWidth(c))
                                  .arg(chars)
                                  .arg(hint);
            }
            return int(mrCancel);
        });
        QVERIFY(TPluginHost::Config("Quillet", fx.FIni, "", ""));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // A settings file that cannot be written: OK tells it and the dialog stays open with the
    // edits, a cell still being edited included; once the file can be written, OK saves them.
    void configDialogStaysOpenWhenItsFileCannotBeWritten()
    {
        TScannerFixture fx;
        fx.Settings({}, {{"FIELD_1", "CHIP", "a"}});
        TImmutableFile locked(fx.FIni);
        if (!locked.Locked)
            QSKIP("chattr is not available here");
        QStringList seen;
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmImportMoveEditor", [&](QDialog* d) {
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return int(mrCancel);
            d->findChild<QTabWidget*>("pgcTune")->setCurrentIndex(1);
            auto* grid = d->findChild<QTableWidget*>("grdComparison");
            grid->setFocus();
            grid->setCurrentCell(0, 1);
            QTest::keyClick(grid, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (!editor)
                return int(mrCancel);
            editor->selectAll();
            QTest::keyClicks(editor, "WEIGHT");
            auto* ok = KvChild<QPushButton>(d, "btnOk");
            QTest::mouseClick(ok, Qt::LeftButton);
            seen << QStringLiteral("open:%1 %2").arg(d->isVisible()).arg(grid->item(0, 1)->text());
            locked.Release();
            QTest::mouseClick(ok, Qt::LeftButton);
            seen << QStringLiteral("open:%1").arg(d->isVisible());
            return d->result();
        });
        dialogs.ExpectMessage(QFileInfo(fx.FIni).fileName());
        QVERIFY(TPluginHost::Config("Quillet", fx.FIni, "", ""));
        dialogs.VerifyAllUsed();
        QCOMPARE(seen, (QStringList{"open:1 WEIGHT", "open:0"}));
        TKvImportMove move;
        move.LoadFromFile(fx.FIni, kSection);
        QCOMPARE(move.GetDestField("FIELD_1"), QStringLiteral("WEIGHT"));
    }

    // The mapping page through its keys: Ctrl+I adds a row, Ctrl+D deletes the current one, and
    // the grid's pop-up menu holds both actions; the three columns show whole however many rows.
    void configDialogKeys()
    {
        TScannerFixture fx;
        fx.Settings({}, {{"FIELD_1", "CHIP", "a"}});
        QStringList faults;
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmImportMoveEditor", [&faults](QDialog* d) {
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                faults << "not active";
            d->findChild<QTabWidget*>("pgcTune")->setCurrentIndex(1);
            auto* grid = d->findChild<QTableWidget*>("grdComparison");
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
            QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
            if (grid->rowCount() != 3)
                faults << QStringLiteral("rows after Ctrl+I: %1").arg(grid->rowCount());
            grid->setCurrentCell(0, 0);
            QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
            if (grid->rowCount() != 2 || (grid->item(0, 0) && grid->item(0, 0)->text() == QLatin1String("FIELD_1")))
                faults << QStringLiteral("rows after Ctrl+D: %1").arg(grid->rowCount());
            QStringList menu;
            for (QAction* a : grid->actions())
                menu << a->text();
            if (grid->contextMenuPolicy() != Qt::ActionsContextMenu || menu != QStringList{"Добавить", "Удалить"})
                faults << "pop-up menu: " + menu.join(",");
            // At the dialog's own size every column stays whole as rows are added (the scroll bar
            // they bring included): "Поле источника" does not scroll out of view.
            for (int i = 0; i < 15; ++i)
                QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
            QCoreApplication::processEvents();
            for (int c = 0; c < grid->columnCount(); ++c) {
                const int left = grid->columnViewportPosition(c);
                if (left < 0 || left + grid->columnWidth(c) > grid->viewport()->width())
                    faults << QStringLiteral("column %1 at %2..%3 in a viewport %4 wide")
                                  .arg(c)
                                  .arg(left)
                                  .arg(left + grid->columnWidth(c))
                                  .arg(grid->viewport()->width());
            }
            return int(mrCancel);
        });
        QVERIFY(TPluginHost::Config("Quillet", fx.FIni, "", ""));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(TestQuillet)
#include "tst_quillet.moc"
