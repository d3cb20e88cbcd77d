// The export wizard driven through its buttons and keys: the format list and the file name's
// extension, the pages and their step captions, the fields page, the settings kept by "Готово" and
// dropped by "Отмена", the error box with its details, the stop question answered Yes and No, and
// the progress in the status bar.
#include "ExportFixture.h"
#include "Cp1251Refusal.h"

#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/search/TsMessage.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "framework/ui/WindowTitle.h"
#include "reports/export/KvExportWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

namespace {

// Picks a format in the list with the keyboard, as a user would: Home, then Down.
void PickFormat(TfrmKvDataExport* f, int AFormat)
{
    KvChild<QTreeWidget>(f, "lvwFormat")->setFocus();
    QTest::keyClick(KvChild<QTreeWidget>(f, "lvwFormat"), Qt::Key_Home);
    for (int i = 0; i < AFormat; ++i)
        QTest::keyClick(KvChild<QTreeWidget>(f, "lvwFormat"), Qt::Key_Down);
}

// Types a text of any letters (QTest::keyClicks takes Latin-1 only).
void TypeText(QWidget* AWidget, const QString& AText)
{
    for (const QChar c : AText)
        QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString PageTitle(TfrmKvDataExport* f)
{
    auto* l = KvChild<QStackedWidget>(f, "pcMain")->currentWidget()->findChild<QLabel*>(QStringLiteral("lblTitle"));
    return l ? l->text() : QString();
}

QStringList FieldItems(TfrmKvDataExport* f)
{
    QStringList out;
    for (int i = 0; i < KvChild<QTreeWidget>(f, "lvwFields")->topLevelItemCount(); ++i)
        out << KvChild<QTreeWidget>(f, "lvwFields")->topLevelItem(i)->text(1);
    return out;
}

QStringList FileLines(const QString& APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Files in the folder, temporary ones included.
QStringList FolderFiles(const QString& APath)
{
    return QDir(APath).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The wizard over the fixture's grid, its files going to the fixture's folder.
void Attach(TKvExportWizard& AWizard, TExportFixture& AFixture)
{
    AWizard.SetDBGrid(&AFixture.Grid);
    AWizard.SetDefaultDir(AFixture.Path(QString()));
}

// The wizard's form made ready and shown, as its Execute shows it, for the test to drive.
TfrmKvDataExport* ShowForm(TKvExportWizard& AWizard)
{
    TfrmKvDataExport* f = AWizard.Form();
    f->Activate();
    f->show();
    return f;
}

} // namespace

class TExportWizardTest : public QObject {
    Q_OBJECT
private slots:
    void formatChangesTheExtension_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fileEnabled");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("optionsTitle");
        QTest::newRow("Excel") << int(xfExcel) << "Окна.xls" << true << 3 << "Экспорт в MS Excel";
        QTest::newRow("Word") << int(xfWord) << "Окна.rtf" << true << 3 << "Экспорт в MS Word";
        QTest::newRow("HTML") << int(xfHTML) << "Окна.html" << true << 3 << "Экспорт в HTML";
        QTest::newRow("XML") << int(xfXML) << "Окна.xml" << true << 2 << "";
        QTest::newRow("DBase") << int(xfDBase) << "Окна.dbf" << true << 2 << "";
        QTest::newRow("ASCII") << int(xfASCII) << "Окна.csv" << true << 3 << "Экспорт в текстовой формат";
        QTest::newRow("SQL") << int(xfSQL) << "Окна.sql" << true << 3 << "Экспорт в SQL";
        QTest::newRow("Clipboard") << int(xfClipboard) << "" << false << 2 << "";
        QTest::newRow("Word 2007") << int(xfWord2007) << "Окна.docx" << true << 3 << "Экспорт в MS Word 2007";
        QTest::newRow("Excel 2007") << int(xfExcel2007) << "Окна.xlsx" << true << 3 << "Экспорт в MS Excel 2007";
        QTest::newRow("ODT") << int(xfODT) << "Окна.odt" << true << 3 << "Экспорт в OpenDocument Text";
        QTest::newRow("ODS") << int(xfODS) << "Окна.ods" << true << 3 << "Экспорт в OpenDocument Spreadsheet";
        QTest::newRow("PDF") << int(xfPDF) << "Окна.pdf" << true << 3 << "Экспорт в PDF";
    }
    // Every format: the file name's extension, the file controls, the pages and their captions.
    void formatChangesTheExtension()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(bool, fileEnabled);
        QFETCH(int, steps);
        QFETCH(QString, optionsTitle);
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        w.SetFileName(QStringLiteral("Окна"));
        bool seen = false;
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            f->show();
            [&] {
            // The first format is Excel, with the documents folder and the base name.
            QCOMPARE(KvChild<QLineEdit>(f, "edtFileName")->text(), x.Path(QStringLiteral("Окна.xls")));
            QVERIFY(!KvChild<QPushButton>(f, "btnBack")->isEnabled());
            PickFormat(f, format);
            QCOMPARE(int(f->Format()), format);
            QCOMPARE(KvChild<QLineEdit>(f, "edtFileName")->isEnabled(), fileEnabled);
            QCOMPARE(KvChild<QPushButton>(f, "btnFileName")->isEnabled(), fileEnabled);
            QCOMPARE(KvChild<QLabel>(f, "lblFileName")->isEnabled(), fileEnabled);
            if (fileEnabled)
                QCOMPARE(KvChild<QLineEdit>(f, "edtFileName")->text(), x.Path(name));
            QCOMPARE(w.StatusInfo(), QStringLiteral("Экспорт данных в формат ") + kvexport::FormatName(TKvExportFormat(format)));
            const QString tail = fileEnabled ? QStringLiteral(" - ") + name : QString();
            QCOMPARE(f->windowTitle(), QStringLiteral("Мастер экспорта (Шаг 1 из %1) - %2").arg(steps).arg(
                                           kvexport::FormatName(TKvExportFormat(format))) + tail);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
            QCOMPARE(KvChild<QStackedWidget>(f, "pcMain")->currentIndex(), 1);
            QVERIFY(f->windowTitle().contains(QStringLiteral("(Шаг 2 из %1)").arg(steps)));
            QVERIFY(KvChild<QPushButton>(f, "btnBack")->isEnabled());
            // The last step has no "Вперед >".
            QCOMPARE(KvChild<QPushButton>(f, "btnNext")->isEnabled(), steps == 3);
            if (steps == 3) {
                QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
                QCOMPARE(PageTitle(f), optionsTitle);
                QVERIFY(f->windowTitle().contains(QStringLiteral("(Шаг 3 из 3)")));
                QVERIFY(!KvChild<QPushButton>(f, "btnNext")->isEnabled());
                QTest::mouseClick(KvChild<QPushButton>(f, "btnBack"), Qt::LeftButton);
                QCOMPARE(KvChild<QStackedWidget>(f, "pcMain")->currentIndex(), 1);
                QVERIFY(KvChild<QPushButton>(f, "btnNext")->isEnabled());
            }
            QTest::mouseClick(KvChild<QPushButton>(f, "btnBack"), Qt::LeftButton);
            QCOMPARE(KvChild<QStackedWidget>(f, "pcMain")->currentIndex(), 0);
            QVERIFY(!KvChild<QPushButton>(f, "btnBack")->isEnabled());
            seen = true;
            }();
            QTest::keyClick(f, Qt::Key_Escape);
            return f->result();
        });
        QVERIFY(!w.Execute());
        QVERIFY(seen);
        x.Dialogs.VerifyAllUsed();
    }

    // The wizard is as wide as its title in the window's frame as it opens and whenever the title
    // grows: another format, a longer file name.
    void wizardIsAsWideAsItsTitle()
    {
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        w.SetFileName(QStringLiteral("Справочники - Клиенты"));
        bool seen = false;
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            f->show();
            const auto fits = [f] {
                int need = KvTitleBarWidth(f->windowTitle());
                if (f->screen())
                    need = qMin(need, f->screen()->availableGeometry().width());
                return f->width() >= need;
            };
            [&] {
                QVERIFY(QTest::qWaitForWindowExposed(f));
                QVERIFY2(fits(), qPrintable(f->windowTitle()));
                PickFormat(f, int(xfExcel2007));
                QVERIFY(f->windowTitle().endsWith(QStringLiteral("Справочники - Клиенты.xlsx")));
                QVERIFY2(fits(), qPrintable(QStringLiteral("%1: %2").arg(f->windowTitle()).arg(f->width())));
                // A longer name, as the file chooser puts it in.
                auto* file = KvChild<QLineEdit>(f, "edtFileName");
                file->setText(x.Path(QStringLiteral("Справочники - Клиенты и поставщики за весь год.xlsx")));
                QVERIFY2(f->windowTitle().contains(QStringLiteral("за весь год")), qPrintable(f->windowTitle()));
                QVERIFY2(fits(), qPrintable(QStringLiteral("%1: %2").arg(f->windowTitle()).arg(f->width())));
                seen = true;
            }();
            QTest::keyClick(f, Qt::Key_Escape);
            return f->result();
        });
        QVERIFY(!w.Execute());
        QVERIFY(seen);
        x.Dialogs.VerifyAllUsed();
    }

    void textTypeSetsItsExtension_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("CSV") << 0 << "csv";
        QTest::newRow("DIF") << 1 << "dif";
        QTest::newRow("SYLK") << 2 << "syl";
        QTest::newRow("Txt") << 3 << "txt";
    }
    void textTypeSetsItsExtension()
    {
        QFETCH(int, type);
        QFETCH(QString, suffix);
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        TfrmKvDataExport* f = ShowForm(w);
        PickFormat(f, xfASCII);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
        KvChild<QComboBox>(f, "cbxASCIIType")->setFocus();
        QTest::keyClick(KvChild<QComboBox>(f, "cbxASCIIType"), Qt::Key_Home);
        for (int i = 0; i < type; ++i)
            QTest::keyClick(KvChild<QComboBox>(f, "cbxASCIIType"), Qt::Key_Down);
        QCOMPARE(KvChild<QLineEdit>(f, "edtFileName")->text(), x.Path(QStringLiteral("export.") + suffix));
        QCOMPARE(f->Options(xfASCII).AsciiType, TKvAsciiType(type));
    }

    // Hidden columns are not offered; the ticked fields go out in the grid's order, unticked ones not.
    void fieldsPageChoosesTheColumns()
    {
        TExportFixture x;
        x.Grid.setColumnHidden(x.Model.ColumnOfField(QStringLiteral("AMOUNT")), true);
        TKvExportWizard w;
        Attach(w, x);
        w.SetFileName(QStringLiteral("поля"));
        x.Data.Last();
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            f->show();
            PickFormat(f, xfASCII);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
            [&] { QCOMPARE(FieldItems(f), (QStringList{"ID", "NAME", "D", "NOTE"})); }();
            // Untick NOTE with the keyboard.
            KvChild<QTreeWidget>(f, "lvwFields")->setFocus();
            KvChild<QTreeWidget>(f, "lvwFields")->setCurrentItem(KvChild<QTreeWidget>(f, "lvwFields")->topLevelItem(3));
            QTest::keyClick(KvChild<QTreeWidget>(f, "lvwFields")->viewport(), Qt::Key_Space);
            QTest::keyClick(KvChild<QTreeWidget>(f, "lvwFields"), Qt::Key_Space);
            if (KvChild<QTreeWidget>(f, "lvwFields")->topLevelItem(3)->checkState(0) != Qt::Unchecked)
                KvChild<QTreeWidget>(f, "lvwFields")->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
            return f->result();
        });
        QVERIFY(w.Execute());
        const QStringList lines = FileLines(x.Path(QStringLiteral("поля.csv")));
        QCOMPARE(lines.value(0), QStringLiteral("\"Код\";\"Наименование\";\"Дата\""));
        QCOMPARE(lines.value(1), QStringLiteral("1;\"Ёлка «Зимняя», Иванов\";15.03.2024"));
        QCOMPARE(lines.value(2), QStringLiteral("2;\"'=1+1\";")); // a formula's text is not run by a spreadsheet
        QCOMPARE(lines.size(), 4);
        // The data set is back on the record it was on.
        QCOMPARE(x.Data.RecNo(), 3);
        x.Dialogs.VerifyAllUsed();
    }

    // CSV from the wizard: a text a spreadsheet would compute opens as a text behind an
    // apostrophe; a phone number or a dash is written as the grid shows it.
    void csvGuardsOnlyWhatASpreadsheetComputes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::newRow("phone") << "+7 8182 20-11-01" << "\"+7 8182 20-11-01\"";
        QTest::newRow("phone in brackets") << "+7 (8182) 20-11-01" << "\"+7 (8182) 20-11-01\"";
        QTest::newRow("dash") << "-" << "\"-\"";
        QTest::newRow("sum") << "+1+2" << "\"'+1+2\"";
        QTest::newRow("command") << "-2+3+cmd|' /C calc'!A0" << "\"'-2+3+cmd|' /C calc'!A0\"";
        QTest::newRow("formula behind a tab") << "\t=1+1" << "\"'\t=1+1\"";
    }
    void csvGuardsOnlyWhatASpreadsheetComputes()
    {
        QFETCH(QString, name);
        TExportFixture x;
        QVERIFY(x.Data.Locate(QStringLiteral("ID"), 2));
        x.Data.Edit();
        x.Data.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        x.Data.Post();
        x.Data.First();
        TKvExportWizard w;
        Attach(w, x);
        w.SetFileName(QStringLiteral("телефоны"));
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            f->show();
            PickFormat(f, xfASCII);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
            return f->result();
        });
        QVERIFY(w.Execute());
        x.Dialogs.VerifyAllUsed();
        const QStringList lines = FileLines(x.Path(QStringLiteral("телефоны.csv")));
        QVERIFY2(lines.value(2).startsWith(QStringLiteral("2;")), qPrintable(lines.value(2)));
        QTEST(lines.value(2).section(QLatin1Char(';'), 1, 1), "field");
    }

    void unselectAllExportsNoField()
    {
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        TfrmKvDataExport* f = ShowForm(w);
        PickFormat(f, xfASCII);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnUnselectAll"), Qt::LeftButton);
        for (int i = 0; i < KvChild<QTreeWidget>(f, "lvwFields")->topLevelItemCount(); ++i)
            QCOMPARE(KvChild<QTreeWidget>(f, "lvwFields")->topLevelItem(i)->checkState(0), Qt::Unchecked);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnSelectAll"), Qt::LeftButton);
        QCOMPARE(KvChild<QTreeWidget>(f, "lvwFields")->topLevelItem(0)->checkState(0), Qt::Checked);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnUnselectAll"), Qt::LeftButton);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
        // Three records of no value: the captions line and three empty lines.
        QCOMPARE(FileLines(x.Path(QStringLiteral("export.csv"))), (QStringList{"", "", "", ""}));
    }

    // The first showing closed with Esc leaves no settings file behind, however far it went.
    void firstShowingCancelledMakesNoSettingsFile()
    {
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        QString file;
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            file = f->Registry().AppKeyFile();
            f->show();
            PickFormat(f, xfSQL);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
            QTest::keyClick(f, Qt::Key_Escape);
            return f->result();
        });
        QVERIFY(!w.Execute());
        x.Dialogs.VerifyAllUsed();
        QVERIFY(!file.isEmpty());
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    }

    // "Готово" keeps the settings for the next showing; "Отмена" keeps nothing.
    void settingsKeptAfterFinishNotAfterCancel()
    {
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        TFont chosen;
        chosen.Name = QStringLiteral("Liberation Serif");
        chosen.Size = 14;
        chosen.Style = TFontStyles(fsBold);
        chosen.Color = clBlack;
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            f->show();
            PickFormat(f, xfSQL);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
            KvChild<QLineEdit>(f, "edtSQLTableName")->setFocus();
            TypeText(KvChild<QLineEdit>(f, "edtSQLTableName"), QStringLiteral("ТАБЛИЦА"));
            QTest::mouseClick(KvChild<QCheckBox>(f, "chkSQLCreateTable"), Qt::LeftButton);
            KvChild<QSpinBox>(f, "spnSQLCommitRecCount")->setValue(2);
            TypeText(f->HeaderMemo(xfSQL), QStringLiteral("-- первая"));
            QTest::keyClick(f->HeaderMemo(xfSQL), Qt::Key_Return);
            TypeText(f->HeaderMemo(xfSQL), QStringLiteral("-- вторая"));
            // Fonts and the other pages are kept too.
            f->Options(xfPDF).DataFont = chosen;
            KvChild<QComboBox>(f, "cbxASCIIType")->setCurrentIndex(3);
            QTest::mouseClick(KvChild<QRadioButton>(f, "rbSeparator5"), Qt::LeftButton);
            KvChild<QLineEdit>(f, "edtOtherSeparator")->setText(QStringLiteral("|"));
            KvChild<QComboBox>(f, "cbxHTMLTemplate")->setCurrentIndex(4);
            KvChild<QSpinBox>(f, "spnHTMLMaxRecords")->setValue(50);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
            return f->result();
        });
        QVERIFY(w.Execute());
        const QStringList sql = FileLines(x.Path(QStringLiteral("export.sql")));
        QCOMPARE(sql.mid(0, 3), (QStringList{"-- первая", "-- вторая", "CREATE TABLE \"ТАБЛИЦА\" ("}));
        QVERIFY(sql.contains(QStringLiteral("COMMIT WORK;")));

        // The second showing starts on the first page with everything restored; then it is changed
        // and cancelled.
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            f->show();
            [&] {
                QCOMPARE(KvChild<QStackedWidget>(f, "pcMain")->currentIndex(), 0);
                QCOMPARE(f->Format(), xfSQL);
                QCOMPARE(KvChild<QLineEdit>(f, "edtSQLTableName")->text(), QStringLiteral("ТАБЛИЦА"));
                QVERIFY(KvChild<QCheckBox>(f, "chkSQLCreateTable")->isChecked());
                QCOMPARE(KvChild<QSpinBox>(f, "spnSQLCommitRecCount")->value(), 2);
                QCOMPARE(f->HeaderMemo(xfSQL)->toPlainText(), QStringLiteral("-- первая\n-- вторая"));
                QCOMPARE(f->Options(xfPDF).DataFont.Name, chosen.Name);
                QCOMPARE(f->Options(xfPDF).DataFont.Size, 14);
                QVERIFY(f->Options(xfPDF).DataFont.Style.testFlag(fsBold));
                QVERIFY(f->DataFontBox(xfPDF).Edit->text().startsWith(chosen.Name));
                QCOMPARE(KvChild<QComboBox>(f, "cbxASCIIType")->currentIndex(), 3);
                QVERIFY(KvChild<QRadioButton>(f, "rbSeparator5")->isChecked());
                QCOMPARE(KvChild<QLineEdit>(f, "edtOtherSeparator")->text(), QStringLiteral("|"));
                QCOMPARE(f->Options(xfASCII).Separator, QChar(QLatin1Char('|')));
                QCOMPARE(KvChild<QComboBox>(f, "cbxHTMLTemplate")->currentIndex(), 4);
                QCOMPARE(KvChild<QSpinBox>(f, "spnHTMLMaxRecords")->value(), 50);
            }();
            PickFormat(f, xfPDF);
            KvChild<QLineEdit>(f, "edtSQLTableName")->setText(QStringLiteral("ДРУГАЯ"));
            QTest::mouseClick(KvChild<QPushButton>(f, "btnCancel"), Qt::LeftButton);
            return f->result();
        });
        QVERIFY(!w.Execute());
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            [&] {
                QCOMPARE(f->Format(), xfSQL);
                QCOMPARE(KvChild<QLineEdit>(f, "edtSQLTableName")->text(), QStringLiteral("ТАБЛИЦА"));
            }();
            return int(mrCancel);
        });
        QVERIFY(!w.Execute());
        x.Dialogs.VerifyAllUsed();
    }

    // A header the settings file cannot hold ("✓") is refused at "Готово" naming the field, before
    // anything is written (no settings file on a first run, no export); a settings file that
    // cannot be written is told and left whole. The wizard stays open with what was typed, and the
    // mended export runs and keeps every setting.
    void finishRefusesWhatTheSettingsCannotHold_data()
    {
        QTest::addColumn<bool>("immutable");
        QTest::newRow("header with ✓") << false;
        QTest::newRow("read-only settings") << true;
    }
    void finishRefusesWhatTheSettingsCannotHold()
    {
        QFETCH(bool, immutable);
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        std::optional<TImmutableFile> locked;
        QString file;
        QString refused;
        bool openAfterRefusal = false, focusOnHeader = false, settingsAfterRefusal = true, exportedAfterRefusal = true;
        QByteArray settingsBytes;
        bool lockedAtStart = false;
        TRealDialogs real;
        real.Then([&](QWidget* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            file = f->Registry().AppKeyFile();
            if (immutable) {
                QDir().mkpath(QFileInfo(file).absolutePath());
                QFile old(file);
                if (old.open(QIODevice::WriteOnly))
                    old.write("[Export]\r\nFormat_ItemIndex=0\r\n");
                old.close();
                locked.emplace(file);
                lockedAtStart = locked->Locked;
            }
            PickFormat(f, xfSQL);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
            f->HeaderMemo(xfSQL)->setFocus();
            TypeText(f->HeaderMemo(xfSQL), immutable ? QStringLiteral("-- отчёт") : QStringLiteral("-- отчёт ✓"));
            QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
            openAfterRefusal = f->isVisible();
            focusOnHeader = !immutable && KvWaitForFocus(f->HeaderMemo(xfSQL));
            settingsAfterRefusal = QFile::exists(file);
            QFile kept(file);
            if (kept.open(QIODevice::ReadOnly))
                settingsBytes = kept.readAll();
            exportedAfterRefusal = QFile::exists(x.Path(QStringLiteral("export.sql")));
            if (locked)
                locked->Release();
            else
                QTest::keyClick(f->HeaderMemo(xfSQL), Qt::Key_Backspace);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
        });
        real.Then(KvReadAndPress(refused, immutable ? QStringLiteral("OK") : QStringLiteral("ОК")));
        const bool exported = w.Execute();
        if (immutable && !lockedAtStart)
            QSKIP("chattr is not available");
        QVERIFY(exported);
        QVERIFY2(real.Done(), qPrintable(real.Report()));
        QVERIFY2(refused.contains(immutable ? QStringLiteral("Не удалось записать файл настроек")
                                            : QStringLiteral("Поле «Заголовок»: символ «✓» (U+2713)")),
                 qPrintable(refused));
        QVERIFY(openAfterRefusal);
        QVERIFY(!exportedAfterRefusal);
        if (immutable) {
            QCOMPARE(settingsBytes, QByteArray("[Export]\r\nFormat_ItemIndex=0\r\n"));
        } else {
            QVERIFY(focusOnHeader);
            QVERIFY2(!settingsAfterRefusal, qPrintable(file));
        }
        QVERIFY(FileLines(x.Path(QStringLiteral("export.sql"))).value(0).startsWith(QStringLiteral("-- отчёт")));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString text = TCp1251::Decode(saved.readAll());
        // Every key, the last one included: nothing half-written.
        QVERIFY2(text.contains(QStringLiteral("SQLHeader_Lines_Text")) && text.contains(QStringLiteral("ClipboardExport_Separator")),
                 qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
    }

    // The name and the sample of a font open the font dialog as "..." does, on every page with fonts.
    void fontBoxesOpenOnDoubleClick_data()
    {
        QTest::addColumn<int>("format");
        for (TKvExportFormat f : {xfExcel, xfWord, xfWord2007, xfExcel2007, xfODT, xfODS, xfPDF})
            QTest::newRow(qPrintable(QString::number(int(f)))) << int(f);
    }
    void fontBoxesOpenOnDoubleClick()
    {
        QFETCH(int, format);
        const auto fmt = TKvExportFormat(format);
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        TFont header;
        header.Name = QStringLiteral("Liberation Serif");
        header.Size = 15;
        TFont data;
        data.Name = QStringLiteral("Liberation Mono");
        data.Size = 9;
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            f->show();
            PickFormat(f, fmt);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
            x.Dialogs.ExpectFont(header);
            QTest::mouseDClick(f->HeaderFontBox(fmt).Edit, Qt::LeftButton);
            x.Dialogs.ExpectFont(data);
            QTest::mouseDClick(f->DataFontBox(fmt).Sample, Qt::LeftButton);
            [&] {
                QCOMPARE(f->Options(fmt).HeaderFont.Name, header.Name);
                QCOMPARE(f->Options(fmt).DataFont.Name, data.Name);
                QCOMPARE(f->HeaderFontBox(fmt).Sample->font().family(), header.Name);
                // The edit names the font; its size shows in the sample.
                QCOMPARE(f->HeaderFontBox(fmt).Edit->text(), header.Name);
                QCOMPARE(f->DataFontBox(fmt).Edit->text(), data.Name);
            }();
            return int(mrCancel);
        });
        QVERIFY(!w.Execute());
        x.Dialogs.VerifyAllUsed();
    }

    // After "Готово" the wizard closes without a word when the file is not to be opened; when
    // the program the user asked for cannot open it, he learns that it was saved all the same.
    void theUserLearnsWhereTheFileWent()
    {
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        const QString file = x.Path(QStringLiteral("export.csv"));
        TfrmKvDataExport* f = ShowForm(w);
        PickFormat(f, xfASCII);
        KvChild<QCheckBox>(f, "chkRunViewer")->setChecked(false);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
        QVERIFY(x.Dialogs.Shown().isEmpty());
        QCOMPARE(f->result(), int(mrOk));
        QVERIFY(QFile::exists(file));
        QVERIFY(x.ShellRecorder.Calls.isEmpty());

        // The file's program asked for, where the desktop has none for it.
        f->Activate();
        f->show();
        PickFormat(f, xfASCII);
        KvChild<QCheckBox>(f, "chkRunViewer")->setEnabled(true);
        KvChild<QCheckBox>(f, "chkRunViewer")->setChecked(true);
        x.ShellRecorder.OpenFailure = QStringLiteral("Нет программы для файла");
        x.Dialogs.ExpectMessage(QStringLiteral("Документ сохранен в файл"));
        QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
        x.Dialogs.VerifyAllUsed();
        const QString said = x.Dialogs.Shown().last();
        QVERIFY2(said.contains(file) && said.contains(QStringLiteral("Нет программы для файла")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("Ошибка")), qPrintable(said));
        QCOMPARE(x.ShellRecorder.Calls, QStringList{QStringLiteral("document: ") + file});
        QVERIFY(QFile::exists(file));
    }

    // "Классическая" is the scheme of blues its colour numbers give: the preview panels show it
    // and the page is written with it, the header blue, the rows and the page in blues.
    void classicSchemeIsBlue()
    {
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        TfrmKvDataExport* f = ShowForm(w);
        QVERIFY(QTest::qWaitForWindowExposed(f));
        PickFormat(f, xfHTML);
        KvChild<QCheckBox>(f, "chkRunViewer")->setChecked(false);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnNext"), Qt::LeftButton);
        auto* schemes = KvChild<QComboBox>(f, "cbxHTMLTemplate");
        QTRY_VERIFY(schemes->isVisible());
        schemes->setFocus();
        QTest::keyClick(schemes, Qt::Key_Home);
        QTest::keyClick(schemes, Qt::Key_Down);
        QCOMPARE(schemes->currentText(), QStringLiteral("Классическая"));
        // What each preview panel shows next to its border.
        const auto shown = [f](const char* AName) {
            auto* panel = KvChild<QLabel>(f, AName);
            return panel->grab().toImage().pixelColor(3, 3);
        };
        for (const auto& [panel, colour] : {std::pair{"pnlHTMLHead", QColor(0x00, 0x00, 0xFF)},
                                            std::pair{"pnlHTMLRow1", QColor(0x00, 0x7A, 0xEC)},
                                            std::pair{"pnlHTMLRow2", QColor(0x00, 0x6B, 0xCE)}})
            QCOMPARE(shown(panel), colour);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
        QCOMPARE(f->result(), int(mrOk));
        const QStringList pages = QDir(x.Path(QString())).entryList({QStringLiteral("*.htm*")}, QDir::Files);
        QCOMPARE(pages.size(), 1);
        const QStringList lines = FileLines(x.Path(pages.first()));
        for (const QString& rule : {QStringLiteral("body { background: #333399; color: #FFFFFF;"),
                                    QStringLiteral("table { border-collapse: collapse; background: #007AEC; color: #FFFFFF; }"),
                                    QStringLiteral("th { background: #0000FF; color: #FFFFFF; }"),
                                    QStringLiteral("tr.odd { background: #006BCE; }")})
            QVERIFY2(!lines.filter(rule).isEmpty(), qPrintable(rule));
    }

    // A file that cannot be written: the error box with the reason and the details, the wizard stays open, the data
    // set is back where it was with its controls enabled, and nothing is left in the folder.
    void errorBoxShowsTheDetails()
    {
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        const QString missing = x.Path(QStringLiteral("нет такой папки/data.csv"));
        x.Data.First();
        x.Data.Next();
        QString message, details;
        bool stayedOpen = false;
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            f->show();
            PickFormat(f, xfASCII);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnFileName"), Qt::LeftButton);
            [&] { QCOMPARE(KvChild<QLineEdit>(f, "edtFileName")->text(), missing); }();
            QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
            stayedOpen = f->result() == 0 && !f->Running() &&
                         KvChild<QPushButton>(f, "btnCancel")->text() == QStringLiteral("Отмена") &&
                         KvChild<QPushButton>(f, "btnFinish")->isEnabled() &&
                         KvChild<QTreeWidget>(f, "lvwFormat")->isEnabled();
            QTest::mouseClick(KvChild<QPushButton>(f, "btnCancel"), Qt::LeftButton);
            return f->result();
        });
        x.Dialogs.ExpectFile(missing);
        x.Dialogs.ExpectModal(QStringLiteral("frmMessageForm"), [&](QDialog* d) {
            auto* m = static_cast<TTsMessageForm*>(d);
            message = KvChild<QLabel>(m, "lblMessage")->text();
            details = m->findChild<QPlainTextEdit*>(QStringLiteral("memDetails")) ? KvChild<QPlainTextEdit>(m, "memDetails")->toPlainText() : QString();
            return int(mrOk);
        });
        QVERIFY(!w.Execute());
        QVERIFY(stayedOpen);
        // The wizard's own headline with the reason under it; the details give the usual guess and
        // the reason.
        QVERIFY2(message.startsWith(QStringLiteral("Ошибка экспорта данных\n")) && message.contains(QStringLiteral("нет такой папки")),
                 qPrintable(message));
        QVERIFY2(details.startsWith(QStringLiteral("Возможно файл открыт или занят другим приложением, либо не существует "
                                                   "папка куда должен сохраниться файл.")),
                 qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("нет такой папки")), qPrintable(details));
        QCOMPARE(x.Data.RecNo(), 2);
        QVERIFY(!x.Data.ControlsDisabled());
        x.Dialogs.VerifyAllUsed();
    }

    void stopAsksTheQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes stops, no file") << true;
        QTest::newRow("No goes on") << false;
    }
    // "Стоп" during an export asks; Yes leaves no file (nor a temporary one) and the wizard open,
    // No lets the export finish. The status bar shows the progress meanwhile.
    void stopAsksTheQuestion()
    {
        QFETCH(bool, yes);
        TExportFixture x(3000);
        TKvStatusBarProgress bar;
        bar.FollowLongOperations(nullptr);
        bar.resize(600, 24);
        bar.show();
        TKvExportWizard w;
        Attach(w, x);
        QString statusDuring;
        bool progressShown = false;
        int percents = 0;
        TfrmKvDataExport* form = w.Form();
        w.OnPercentExport = [&](QObject* sender, int percent, const QString& text) {
            QCOMPARE(sender, static_cast<QObject*>(&w));
            QCOMPARE(text, QStringLiteral("Экспорт данных в формат ASCII"));
            ++percents;
            if (percent == 30 && statusDuring.isEmpty()) {
                statusDuring = bar.FProgressCaptionPanel->text();
                progressShown = bar.FProgressBar->isVisible();
                QCOMPARE(KvChild<QPushButton>(form, "btnCancel")->text(), QStringLiteral("Стоп"));
                QVERIFY(!KvChild<QPushButton>(form, "btnFinish")->isEnabled());
                QTest::mouseClick(KvChild<QPushButton>(form, "btnCancel"), Qt::LeftButton);
            }
        };
        bool openAfter = false;
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            f->show();
            PickFormat(f, xfASCII);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
            openAfter = f->result() == 0 && KvChild<QPushButton>(f, "btnCancel")->text() == QStringLiteral("Отмена");
            if (openAfter)
                QTest::mouseClick(KvChild<QPushButton>(f, "btnCancel"), Qt::LeftButton);
            return f->result();
        });
        x.Dialogs.ExpectMessage(QStringLiteral("Прервать экспорт данных?"), yes ? mrYes : mrNo);
        QCOMPARE(w.Execute(), !yes);
        x.Dialogs.VerifyAllUsed();
        QCOMPARE(statusDuring, QStringLiteral("Экспорт данных в формат ASCII"));
        QVERIFY(progressShown);
        const QString file = x.Path(QStringLiteral("export.csv"));
        if (yes) {
            QVERIFY(openAfter);
            QVERIFY(!QFile::exists(file));
            QCOMPARE(FolderFiles(x.Path(QString())), QStringList());
            QVERIFY(w.Form()->Aborted());
        } else {
            QCOMPARE(FileLines(file).size(), 3004);
            QCOMPARE(FolderFiles(x.Path(QString())), QStringList{"export.csv"});
            QVERIFY(percents >= 99);
        }
    }

    // A stopped export keeps the old file of the same name as it was.
    void stoppedExportKeepsTheOldFile()
    {
        TExportFixture x(2000);
        const QString file = x.Path(QStringLiteral("export.csv"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        TKvExportWizard w;
        Attach(w, x);
        TfrmKvDataExport* form = w.Form();
        w.OnPercentExport = [&](QObject*, int percent, const QString&) {
            if (percent == 50 && !form->Aborted())
                QTest::mouseClick(KvChild<QPushButton>(form, "btnCancel"), Qt::LeftButton);
        };
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            PickFormat(f, xfASCII);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
            return int(mrCancel);
        });
        x.Dialogs.ExpectMessage(QStringLiteral("Прервать экспорт данных?"), mrYes);
        QVERIFY(!w.Execute());
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content"));
        QCOMPARE(FolderFiles(x.Path(QString())), QStringList{"export.csv"});
    }

    // The caption of a window as the base name: one safe name component in the documents folder,
    // with one dot before its extension.
    void windowCaptionBecomesASafeName_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("separators") << QStringLiteral("../Заказы: 2024/25") << int(xfXML)
                                    << QStringLiteral("_Заказы_ 2024_25.xml");
        QTest::newRow("ends in a dot") << QStringLiteral("Документы - Крупные заказы: Выполнен, от 50 шт.") << int(xfExcel)
                                       << QStringLiteral("Документы - Крупные заказы_ Выполнен, от 50 шт.xls");
        QTest::newRow("dots and spaces at the end") << QStringLiteral("Итоги ... ") << int(xfXML)
                                                    << QStringLiteral("Итоги.xml");
        QTest::newRow("a dot inside") << QStringLiteral("Версия 1.5") << int(xfXML) << QStringLiteral("Версия 1.5.xml");
        QTest::newRow("only dots") << QStringLiteral("..") << int(xfXML) << QStringLiteral("export.xml");
    }

    void windowCaptionBecomesASafeName()
    {
        QFETCH(QString, caption);
        QFETCH(int, format);
        QFETCH(QString, proposed);
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        w.SetFileName(caption);
        QString shown;
        x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* f = static_cast<TfrmKvDataExport*>(d);
            PickFormat(f, TKvExportFormat(format));
            shown = KvChild<QLineEdit>(f, "edtFileName")->text();
            return int(mrCancel);
        });
        QVERIFY(!w.Execute());
        QCOMPARE(shown, x.Path(proposed));
    }

    // The pages as the user sees them (written as PNG files when KV_EXPORT_SHOTS names a folder):
    // every page paints its controls.
    void pagesPaint()
    {
        TExportFixture x;
        TKvExportWizard w;
        Attach(w, x);
        TfrmKvDataExport* f = ShowForm(w);
        const QString shots = qEnvironmentVariable("KV_EXPORT_SHOTS");
        for (int page = 0; page < KvChild<QStackedWidget>(f, "pcMain")->count(); ++page) {
            KvChild<QStackedWidget>(f, "pcMain")->setCurrentIndex(page);
            const QImage img = f->grab().toImage();
            if (!shots.isEmpty())
                img.save(QDir(shots).filePath(QStringLiteral("export-page-%1.png").arg(page)));
            // Dark ink of the texts in the page's upper half.
            int dark = 0;
            for (int y = 0; y < img.height() / 2; ++y)
                for (int xx = 0; xx < img.width(); ++xx)
                    if (qGray(img.pixel(xx, y)) < 80)
                        ++dark;
            QVERIFY2(dark > 200, qPrintable(QString::number(page)));
        }
    }
};

QTEST_MAIN(TExportWizardTest)
#include "tst_exportwizard.moc"
