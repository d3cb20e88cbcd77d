// Base64 values of the settings file, copying a settings file, and the section manager working
// on its "~" copy.
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/KvIniFile.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "rurad/KvBase64.h"
#include "rurad/KvIniFileManager.h"

#include <QAction>
#include <QFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(TCp1251::Encode(text));
}
} // namespace

class TRuradIniFileTest : public QObject {
    Q_OBJECT
private slots:
    void base64_data();
    void base64();
    void decodeSkipsAndStops_data();
    void decodeSkipsAndStops();
    void base64Values();
    void copyInformationTo();
    void managerEditsTheCopy();
    void managerCancelLeavesTheFile();
    void managerRenameMergesAndShowsSection();
    void managerTemplateOnEmptyGrid();
    void managerKeysOnTheGrid();

private:
    QTemporaryDir FDir;
};

void TRuradIniFileTest::base64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("one byte") << "M" << "TQ==";
    QTest::newRow("two bytes") << "Ma" << "TWE=";
    QTest::newRow("three bytes") << "Man" << "TWFu";
    QTest::newRow("rfc") << "foobar" << "Zm9vYmFy";
    // Code page 1251 bytes: "П" = CF, "а" = E0, "р" = F0.
    QTest::newRow("cyrillic") << QStringLiteral("Пар") << "z+Dw";
    QTest::newRow("cyrillic password") << QStringLiteral("Пароль №1 ё") << QString();
    QTest::newRow("blanks and quotes") << QStringLiteral(" a \"b\"\t") << QString();
    QTest::newRow("all 64 characters") << TCp1251::Decode(QByteArray("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14"
                                                             "\x93\x51\x55\x97\x61\x96\x9b\x71\xd7\x9f\x82\x18\xa3"
                                                             "\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3"
                                                             "\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf", 48))
                                      << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

void TRuradIniFileTest::base64()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    const QString e = KvEncodeBase64(text);
    if (!encoded.isEmpty() || text.isEmpty())
        QCOMPARE(e, encoded);
    QCOMPARE(e, QString::fromLatin1(TCp1251::Encode(text).toBase64()));
    QCOMPARE(KvDecodeBase64(e), text);
}

void TRuradIniFileTest::decodeSkipsAndStops_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("text");
    QTest::newRow("line breaks and blanks skipped") << "TW\r\nFu Zm9v" << "Manfoo";
    QTest::newRow("short last group dropped") << "TWFuTW" << "Man";
    QTest::newRow("padding in the third place") << "TQ==TWFu" << "M";
    QTest::newRow("padding in the fourth place") << "TWE=TWFu" << "Ma";
    QTest::newRow("only foreign characters") << "!!**" << "";
}

void TRuradIniFileTest::decodeSkipsAndStops()
{
    QFETCH(QString, encoded);
    QFETCH(QString, text);
    QCOMPARE(KvDecodeBase64(encoded), text);
}

void TRuradIniFileTest::base64Values()
{
    const QString file = FDir.filePath(QStringLiteral("values.ini"));
    {
        TKvIniFile ini(file);
        KvWriteStringBase64(&ini, QStringLiteral("S"), QStringLiteral("PASSWORD"), QStringLiteral("Секрет 1"));
        KvWriteStringBase64(&ini, QStringLiteral("S"), QStringLiteral("EMPTY"), QString());
    }
    const QString text = TCp1251::Decode(ReadAll(file));
    QVERIFY2(text.contains(QStringLiteral("PASSWORD=0eXq8OXyIDE=")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Секрет")));
    QVERIFY(text.contains(QStringLiteral("EMPTY=\r\n")));
    TKvIniFile ini(file);
    QCOMPARE(KvReadStringBase64(&ini, QStringLiteral("S"), QStringLiteral("PASSWORD"), QString()),
             QStringLiteral("Секрет 1"));
    QCOMPARE(KvReadStringBase64(&ini, QStringLiteral("S"), QStringLiteral("EMPTY"), QString()), QString());
    // A missing key gives the default undecoded, and so does a stored value equal to the default.
    QCOMPARE(KvReadStringBase64(&ini, QStringLiteral("S"), QStringLiteral("NONE"), QStringLiteral("TWFu")),
             QStringLiteral("TWFu"));
    QCOMPARE(KvReadStringBase64(&ini, QStringLiteral("S"), QStringLiteral("PASSWORD"), QStringLiteral("0eXq8OXyIDE=")),
             QStringLiteral("0eXq8OXyIDE="));
}

void TRuradIniFileTest::copyInformationTo()
{
    const QString src = FDir.filePath(QStringLiteral("copy-src.ini"));
    const QString dst = FDir.filePath(QStringLiteral("copy-dst.ini"));
    WriteAll(src, QStringLiteral("[B]\r\nx=1\r\ny=\r\n[A]\r\nz=с пробелами\r\n"));
    WriteAll(dst, QStringLiteral("[OLD]\r\nk=v\r\n[A]\r\nq=gone\r\n"));
    {
        TKvIniFile s(src);
        s.WriteString(QStringLiteral("A"), QStringLiteral("multi"), QStringLiteral(" two\r\nlines\t\"q\" "));
        TKvIniFile d(dst);
        KvIniCopyInformationTo(&s, &d);
        QCOMPARE(d.ReadSections(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        QCOMPARE(d.ReadSection(QStringLiteral("A")), (QStringList{QStringLiteral("z"), QStringLiteral("multi")}));
        QCOMPARE(d.ReadString(QStringLiteral("A"), QStringLiteral("multi"), QString()),
                 QStringLiteral(" two\r\nlines\t\"q\" "));
        KvIniCopyInformationTo(nullptr, &d);
        KvIniCopyInformationTo(&s, nullptr);
    }
    TKvIniFile d(dst);
    QCOMPARE(d.ReadSections(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    QCOMPARE(d.ReadString(QStringLiteral("B"), QStringLiteral("x"), QString()), QStringLiteral("1"));
    QCOMPARE(d.ReadString(QStringLiteral("A"), QStringLiteral("z"), QString()), QStringLiteral("с пробелами"));
}

void TRuradIniFileTest::managerEditsTheCopy()
{
    // A folder whose name holds the extension text keeps its name: only the file gets the "~".
    QDir(FDir.path()).mkdir(QStringLiteral("a.ini.d"));
    const QString file = FDir.filePath(QStringLiteral("a.ini.d/dictionary.ini"));
    WriteAll(file, QStringLiteral("[MSSQL]\r\nITEM_NAME_Lines=1\r\nITEM_NAME_Line_0=TERM_UPPERCASE\r\n[OLD]\r\nk=v\r\n"));
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvIniFileManager"), [](QDialog* d) {
        auto* form = static_cast<TfrmKvIniFileManager*>(d);
        if (form->RowNames() != QStringList{QStringLiteral("MSSQL"), QStringLiteral("OLD")})
            return int(mrCancel);
        auto* sections = KvChild<TKvCoolDBGrid>(form, "grdMain");
        form->findChild<QAction*>(QStringLiteral("actAdd"))->trigger();        // new section FB
        sections->DataSet()->First();
        form->findChild<QAction*>(QStringLiteral("actAddMaket"))->trigger();   // MSSQL copied as ORA
        sections->DataSet()->Last();
        form->findChild<QAction*>(QStringLiteral("actDelete"))->trigger();     // ORA asked, refused
        sections->DataSet()->First();
        sections->DataSet()->Next();
        form->findChild<QAction*>(QStringLiteral("actDelete"))->trigger();     // OLD deleted
        form->findChild<QAction*>(QStringLiteral("actUp"))->trigger();          // does nothing
        return int(mrOk);
    });
    dialogs.ExpectInput(QStringLiteral("Добавление секции"), QStringLiteral("FB"));
    dialogs.ExpectInput(QStringLiteral("Добавление секции по образцу"), QStringLiteral("ORA"));
    dialogs.ExpectMessage(QStringLiteral("Удалить ORA"), mrCancel);
    dialogs.ExpectMessage(QStringLiteral("Удалить OLD"), mrOk);
    {
        TKvIniFile ini(file);
        QVERIFY(KvIniFileManager(&ini));
        QCOMPARE(ini.ReadSections(),
                 (QStringList{QStringLiteral("MSSQL"), QStringLiteral("FB"), QStringLiteral("ORA")}));
    }
    dialogs.VerifyAllUsed();
    TKvIniFile ini(file);
    QCOMPARE(ini.ReadSections(), (QStringList{QStringLiteral("MSSQL"), QStringLiteral("FB"), QStringLiteral("ORA")}));
    QCOMPARE(ini.ReadSection(QStringLiteral("FB")), QStringList{QStringLiteral("DUMMY")});
    QCOMPARE(ini.ReadString(QStringLiteral("ORA"), QStringLiteral("ITEM_NAME_Line_0"), QString()),
             QStringLiteral("TERM_UPPERCASE"));
    QVERIFY(QFile::exists(file + QLatin1Char('~')));
    QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("a.ini~.d"))));
}

void TRuradIniFileTest::managerCancelLeavesTheFile()
{
    const QString file = FDir.filePath(QStringLiteral("cancel.ini"));
    WriteAll(file, QStringLiteral("[A]\r\nk=v\r\n"));
    const QByteArray before = ReadAll(file);
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvIniFileManager"), [](QDialog* d) {
        d->findChild<QAction*>(QStringLiteral("actAdd"))->trigger();
        return int(mrCancel);
    });
    dialogs.ExpectInput(QStringLiteral("Добавление секции"), QStringLiteral("NEW"));
    {
        TKvIniFile ini(file);
        QVERIFY(!KvIniFileManager(&ini));
        QVERIFY(!ini.Updating());
    }
    QCOMPARE(ReadAll(file), before);
    // The working copy was written, with the section added in the dialog.
    TKvIniFile copy(file + QLatin1Char('~'));
    QCOMPARE(copy.ReadSections(), (QStringList{QStringLiteral("A"), QStringLiteral("NEW")}));
}

void TRuradIniFileTest::managerRenameMergesAndShowsSection()
{
    const QString file = FDir.filePath(QStringLiteral("rename.ini"));
    WriteAll(file, QStringLiteral("[A]\r\nk=a\r\nonlyA=1\r\n[B]\r\nk=b\r\nonlyB=2\r\n"));
    TTestDialogService dialogs;
    QStringList shown;
    dialogs.ExpectModal(QStringLiteral("frmKvIniFileManager"), [&shown](QDialog* d) {
        auto* form = static_cast<TfrmKvIniFileManager*>(d);
        KvChild<TKvCoolDBGrid>(form, "grdMain")->DataSet()->First();
        form->findChild<QAction*>(QStringLiteral("actEdit"))->trigger();
        shown << form->RowNames().join(QLatin1Char(','));
        KvChild<TKvCoolDBGrid>(form, "grdMain")->DataSet()->Last();
        KvChild<QTabWidget>(form, "pgcMain")->setCurrentIndex(1);
        const auto* parameters = KvChild<QTableWidget>(form, "vleParameters");
        for (int r = 0; r < parameters->rowCount(); ++r)
            shown << parameters->item(r, 0)->text() + QLatin1Char('=') + parameters->item(r, 1)->text();
        return int(mrOk);
    });
    dialogs.ExpectInput(QStringLiteral("Изменеие секции"), QStringLiteral("B"));
    TKvIniFile ini(file);
    QVERIFY(KvIniFileManager(&ini));
    // The grid shows the name twice; the file holds one section with the keys merged.
    QCOMPARE(shown, (QStringList{QStringLiteral("B,B"), QStringLiteral("k=a"), QStringLiteral("onlyB=2"),
                                 QStringLiteral("onlyA=1")}));
    QCOMPARE(ini.ReadSections(), QStringList{QStringLiteral("B")});
    QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("k"), QString()), QStringLiteral("a"));
}

void TRuradIniFileTest::managerTemplateOnEmptyGrid()
{
    // Without a file the manager starts empty; a template copy of nothing adds a row only.
    const QString file = FDir.filePath(QStringLiteral("missing.ini"));
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvIniFileManager"), [](QDialog* d) {
        auto* form = static_cast<TfrmKvIniFileManager*>(d);
        form->findChild<QAction*>(QStringLiteral("actEdit"))->trigger();   // no rows: nothing asked
        form->findChild<QAction*>(QStringLiteral("actAddMaket"))->trigger();
        return form->RowNames() == QStringList{QStringLiteral("X")} ? int(mrOk) : int(mrCancel);
    });
    dialogs.ExpectInput(QStringLiteral("Добавление секции по образцу"), QStringLiteral("X"));
    TKvIniFile ini(file);
    QVERIFY(KvIniFileManager(&ini));
    QVERIFY(ini.ReadSections().isEmpty());
}

// The commands' keys on the shown dialog's grid: Enter renames, Shift+F2 adds, F8 deletes.
void TRuradIniFileTest::managerKeysOnTheGrid()
{
    const QString file = FDir.filePath(QStringLiteral("keys.ini"));
    WriteAll(file, QStringLiteral("[A]\r\nk=a\r\n"));
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmKvIniFileManager"), [](QDialog* d) {
        auto* form = static_cast<TfrmKvIniFileManager*>(d);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            return int(mrCancel);
        auto* grid = KvChild<TKvCoolDBGrid>(form, "grdMain");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_F2, Qt::ShiftModifier);
        const QStringList before = form->RowNames();
        QTest::keyClick(grid, Qt::Key_F8);
        const bool ok = before == QStringList{QStringLiteral("B"), QStringLiteral("C")}
                        && form->RowNames() == QStringList{QStringLiteral("B")};
        return ok ? int(mrOk) : int(mrCancel);
    });
    dialogs.ExpectInput(QStringLiteral("Изменеие секции"), QStringLiteral("B"));
    dialogs.ExpectInput(QStringLiteral("Добавление секции"), QStringLiteral("C"));
    dialogs.ExpectMessage(QStringLiteral("Удалить C"), mrOk);
    TKvIniFile ini(file);
    QVERIFY(KvIniFileManager(&ini));
    dialogs.VerifyAllUsed();
    QCOMPARE(ini.ReadSections(), QStringList{QStringLiteral("B")});
}

QTEST_MAIN(TRuradIniFileTest)
#include "tst_rurad_inifile.moc"
