// The user profile in the workstation file: defaults, the search column words and the key order.
#include "Common/UlvoUserProfile.h"
#include "foundation/KvIniFile.h"

#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

class TestUlvoUserProfile : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    const QString S = QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG");

private slots:
    void defaultsWithoutFile()
    {
        TKvUlvoUserProfile profile;
        profile.LoadFromFile(FDir.filePath("none.ini"), S);
        for (const TFont* f : {&profile.EditFont, &profile.GridFont, &profile.MenuFont}) {
            QCOMPARE(f->Name, QStringLiteral("MS Sans Serif"));
            QCOMPARE(f->Size, 8);
        }
        QCOMPARE(profile.FindColumnType, fcLast);
        QVERIFY(profile.QuickPanelMode);
        QVERIFY(!profile.ShowEnvPanel && !profile.ShowButtonCaptions && !profile.FastWork && !profile.FastChoose
                && !profile.WriteLoglocal && !profile.CloseWindowOnCall);
    }

    void findColumnWords_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("last") << "LAST" << int(fcLast);
        QTest::newRow("current") << "CURRENT" << int(fcSelected);
        QTest::newRow("first") << "FIRST" << int(fcFirst);
        QTest::newRow("other text keeps the value") << "first" << int(fcSelected);
    }
    void findColumnWords()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        {
            TKvIniFile ini(FDir.filePath("words.ini"));
            ini.WriteString(S, "COLFINDTYPE", stored);
            ini.UpdateFile();
        }
        TKvUlvoUserProfile profile;
        profile.FindColumnType = fcSelected;
        profile.LoadFromFile(FDir.filePath("words.ini"), S);
        QCOMPARE(int(profile.FindColumnType), expected);
    }

    void roundTripInKeyOrder()
    {
        TKvUlvoUserProfile profile;
        profile.GridFont.Name = QStringLiteral("Courier New");
        profile.GridFont.Style = fsBold;
        profile.MenuFont.Size = 12;
        profile.FindColumnType = fcFirst;
        profile.FastWork = true;
        profile.QuickPanelMode = false;
        profile.CloseWindowOnCall = true;
        profile.SaveToFile(FDir.filePath("p.ini"), S);
        profile.SaveToFile(QString(), S); // no name part: nothing

        TKvIniFile ini(FDir.filePath("p.ini"));
        QStringList keys = ini.ReadSection(S);
        QStringList order;
        for (const QString& k : keys)
            if (!k.contains(QLatin1String("_Font")) || k.endsWith(QLatin1String("_FontName")))
                order << k.section(QLatin1Char('_'), 0, 0);
        QCOMPARE(order, (QStringList{"GRIDFONT", "EDITFONT", "MAINMENUFONT", "COLFINDTYPE", "FASTWORK",
                                     "SHOWBUTTONCAPTONS", "QUICKPANELMODE", "SHOWENVPANEL", "FASTCHOOSE",
                                     "WRITELOGLOCAL", "CLOSEWINDOWONCALL"}));

        TKvUlvoUserProfile loaded;
        loaded.LoadFromFile(FDir.filePath("p.ini"), S);
        QCOMPARE(loaded.GridFont, profile.GridFont);
        QCOMPARE(loaded.MenuFont.Size, 12);
        QCOMPARE(loaded.FindColumnType, fcFirst);
        QVERIFY(loaded.FastWork);
        QVERIFY(!loaded.QuickPanelMode);
        QVERIFY(loaded.CloseWindowOnCall);
        QVERIFY(!loaded.ShowEnvPanel);
    }

    // The menu font's colour is stored with the font and the menus drawn after ActivateSets take
    // it, as they take its name and size.
    void menuFontColourIsStoredAndApplied()
    {
        TKvUlvoUserProfile profile;
        profile.MenuFont.Name = QStringLiteral("DejaVu Serif");
        profile.MenuFont.Size = 11;
        profile.MenuFont.Color = RGB(200, 0, 0);
        profile.SaveToFile(FDir.filePath("colour.ini"), S);
        TKvUlvoUserProfile loaded;
        loaded.LoadFromFile(FDir.filePath("colour.ini"), S);
        QCOMPARE(loaded.MenuFont.Color, RGB(200, 0, 0));
        loaded.ActivateSets();
        QMenuBar bar;
        QMenu menu(QStringLiteral("Файл"));
        // As they are shown.
        bar.ensurePolished();
        menu.ensurePolished();
        QCOMPARE(menu.font().pointSize(), 11);
        QCOMPARE(menu.palette().color(QPalette::WindowText), QColor(200, 0, 0));
        QCOMPARE(menu.palette().color(QPalette::Text), QColor(200, 0, 0));
        QCOMPARE(bar.palette().color(QPalette::ButtonText), QColor(200, 0, 0));
        // A command that cannot be given still looks so: its grey stays.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            QVERIFY2(menu.palette().color(QPalette::Disabled, role) != QColor(200, 0, 0), qPrintable(QString::number(role)));
    }
};

QTEST_MAIN(TestUlvoUserProfile)
#include "tst_ulvouserprofile.moc"
