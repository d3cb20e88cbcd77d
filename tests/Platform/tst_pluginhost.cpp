// The host side of the button libraries: the library part of the procedure catalogue and the call
// of a button procedure with the parameter rows and the error list, over the test library folder
// (testproc: the contract; testproc_old: another contract version; customwnd_testwnd: a window
// library without a catalogue; customwnd_listed: a window library whose catalogue lists its window).
#include "Platform/GridFormPlugin.h"
#include "ErrorWindowText.h"
#include "Platform/KvButtonConfigDescription.h"
#include "Platform/KvExternalProcedures.h"
#include "framework/testsupport/TestDialogService.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <QtTest>

namespace {

// Runs a procedure that fails; the error window's message "|" its memo (message, blank line, details).
QString RunAndCatchError(QWidget* AWindow, const QString& ALibrary, const QString& AProcedure,
                         const QStringList& AParameters, bool* AResult = nullptr)
{
    TTestDialogService dialogs;
    QString shown;
    dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&shown](QDialog* d) {
        shown = d->findChild<QLabel*>(QStringLiteral("Label1"))->text() + QLatin1Char('|') +
                KvErrorWindowText(d);
        return 0;
    });
    const bool ok = KvRunButtonProcedure(AWindow, nullptr, ALibrary, AProcedure, AParameters);
    if (AResult)
        *AResult = ok;
    return shown;
}

} // namespace

class TestPluginHost : public QObject {
    Q_OBJECT
private slots:
    // Entries follow those already read from "method_names.ini"; only libraries of this contract
    // that list procedures take part.
    void catalogueListsTheLibraryProcedures()
    {
        TKvButtonsConfigItems items;
        TKvButtonConfigItem* preset = items.Add(KvAnyoneClass);
        preset->SetNickName(QStringLiteral("Inner.Delete"));
        preset->SetTag(0);
        KvAssistExternalProcedures(items);
        QStringList got;
        for (int i = 0; i < items.Count(); ++i) {
            const TKvButtonConfigItem* it = items.Item(i);
            got << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(it->NickName(), it->ClassBelong(), it->Caption(), it->Description())
                       .arg(it->Tag());
        }
        // A window library's procedures belong to the menu, named as menu rows name them: without
        // the "customwnd_" of the library file.
        QCOMPARE(got, (QStringList{QStringLiteral("Inner.Delete|ANYONE|||0"),
                                   QStringLiteral("listed.ListedWindow|TKvMenuConfig|Внешняя процедура "
                                                  "'listed.ListedWindow'|Окно из каталога|1"),
                                   QStringLiteral("testproc.Collect|ANYONE|Внешняя процедура 'testproc.Collect'|"
                                                  "Запоминает параметры\rи число записей|2"),
                                   QStringLiteral("testproc.Fail|ANYONE|Внешняя процедура 'testproc.Fail'|"
                                                  "Сообщает об ошибке|3")}));
        // The entries are found by nickname as the button editor looks them up.
        QCOMPARE(items.FindShown(QStringLiteral("testproc.Fail"), QStringLiteral("TKvDBGrid")), 3);
    }

    // The rows arrive in the editor in order, a value may hold "=" and line breaks, the editor is
    // the window's while the procedure runs and is freed afterwards.
    void procedureGetsTheParameterRows()
    {
        QWidget window;
        const QStringList rows{QStringLiteral("FileName=/conf/w12.ini"), QStringLiteral("SecsionName=BUTTON_ID3"),
                               QStringLiteral("InnerFilter=ID=5\r\nNAME=a=b\r\n")};
        QVERIFY(KvRunButtonProcedure(&window, nullptr, QStringLiteral("testproc"), QStringLiteral("Collect"), rows));
        QCOMPARE(window.property("ProcRows").toStringList(), rows);
        QCOMPARE(window.property("ProcResult").toString(), QStringLiteral("BUTTON_ID3|/conf/w12.ini|-1"));
        QVERIFY(window.property("ProcParamsOwned").toBool());
        QVERIFY(window.findChildren<QObject*>(QStringLiteral("KvButtonParameters")).isEmpty());
    }

    void failuresAreShown_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        const QString folder = QString::fromLocal8Bit(qgetenv("KV_LIBRARY_PATH")) + QLatin1Char('/');
        QTest::newRow("missing library") << "nosuch" << "Collect" << "dll не найдена."
                                         << QStringLiteral("Расположение: ") + folder + QStringLiteral("nosuch.dll");
        QTest::newRow("missing export")
            << "testproc" << "Missing" << "Процедура не найдена."
            << QStringLiteral("Имя процедуры: Missing\nИмя модуля: ") + folder +
                   QStringLiteral("testproc.dll\nВозможно, dll поврежденаили запрашиваемая процедура отсутствует.");
        for (const char* library : {"testproc_old", "customwnd_testwnd"})
            QTest::newRow(library) << library << "Collect" << "dll не найдена."
                                   << QStringLiteral("Расположение: ") + folder + QString::fromLatin1(library) +
                                          QStringLiteral(".dll\nБиблиотека собрана для другой версии программы.");
        QTest::newRow("error lines") << "testproc" << "Fail" << "Не удалось выгрузить."
                                     << "Нет места на диске.\nДиск: /tmp";
        QTest::newRow("exception") << "testproc" << "Throw" << "Ошибка при запуске процедуры."
                                   << QStringLiteral("Имя процедуры: Throw\nИмя модуля: ") + folder +
                                          QStringLiteral("testproc.dll\nСбой библиотеки");
    }
    void failuresAreShown()
    {
        QFETCH(QString, library);
        QFETCH(QString, procedure);
        QFETCH(QString, message);
        QFETCH(QString, details);
        QWidget window;
        bool ok = true;
        QString shown = RunAndCatchError(&window, library, procedure, {QStringLiteral("FileName=x.ini")}, &ok);
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QCOMPARE(shown, message + QLatin1Char('|') + message + QStringLiteral("\n\n") + details);
        QVERIFY(!ok);
        QVERIFY(!window.property("ProcResult").isValid());
    }
};

QTEST_MAIN(TestPluginHost)
#include "tst_pluginhost.moc"
