#include "framework/core/Graphics.h"
#include "framework/core/ShortCut.h"
#include "framework/testsupport/TestSupport.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class TestGraphics : public QObject {
    Q_OBJECT
private slots:
    void colorNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("written"); // ColorToString of the colour
        QTest::newRow("red") << "clRed" << int(0x0000FF) << "clRed";
        QTest::newRow("name without case") << "CLBTNFACE" << int(clBtnFace) << "clBtnFace";
        QTest::newRow("alias read only") << "clLtGray" << int(clSilver) << "clSilver";
        QTest::newRow("hex bgr") << "$00804020" << int(0x804020) << "$00804020";
        QTest::newRow("hex of a name") << "$000000FF" << int(clRed) << "clRed";
        QTest::newRow("old system form") << "$80000005" << int(0x80000005u) << "clWindow";
        QTest::newRow("new system form") << "$FF00000F" << int(clBtnFace) << "clBtnFace";
        QTest::newRow("decimal") << "16777215" << int(clWhite) << "clWhite";
        QTest::newRow("negative decimal") << "-16777201" << int(clBtnFace) << "clBtnFace";
        QTest::newRow("none") << "clNone" << int(clNone) << "clNone";
        QTest::newRow("default") << "clDefault" << int(clDefault) << "clDefault";
        QTest::newRow("info background") << "clInfoBk" << int(clInfoBk) << "clInfoBk";
    }
    void colorNames()
    {
        QFETCH(QString, text);
        QFETCH(int, color);
        QFETCH(QString, written);
        QCOMPARE(StringToColor(text), TColor(color));
        QCOMPARE(ColorToString(TColor(color)), written);
        // The written form reads back as the same colour.
        QCOMPARE(ColorToRgbFixed(StringToColor(written)), ColorToRgbFixed(TColor(color)));
        QCOMPARE(IsSystemColor(StringToColor(written)), IsSystemColor(TColor(color)));
    }

    void badColors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown name") << "clPink";
        QTest::newRow("empty") << "";
        QTest::newRow("bad hex") << "$GG";
        QTest::newRow("too large") << "$1FFFFFFFF";
    }
    void badColors()
    {
        QFETCH(QString, text);
        TColor c = 0;
        QVERIFY(!IdentToColor(text, c));
        KV_EXPECT_THROW(StringToColor(text), EConvertError, QStringLiteral("неверный цвет"));
    }

    void systemColorsThroughThePalette_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("role");
        QTest::newRow("window") << int(clWindow) << int(QPalette::Active) << int(QPalette::Base);
        QTest::newRow("window text") << int(clWindowText) << int(QPalette::Active) << int(QPalette::Text);
        QTest::newRow("button face") << int(clBtnFace) << int(QPalette::Active) << int(QPalette::Button);
        QTest::newRow("highlight") << int(clHighlight) << int(QPalette::Active) << int(QPalette::Highlight);
        QTest::newRow("info background") << int(clInfoBk) << int(QPalette::Active) << int(QPalette::ToolTipBase);
        QTest::newRow("gray text") << int(clGrayText) << int(QPalette::Disabled) << int(QPalette::Text);
        QTest::newRow("old form of window") << int(0x80000005u) << int(QPalette::Active) << int(QPalette::Base);
    }
    void systemColorsThroughThePalette()
    {
        QFETCH(int, color);
        QFETCH(int, group);
        QFETCH(int, role);
        // A palette whose every entry is distinct, so a wrong role shows.
        QPalette palette;
        int n = 1;
        for (int g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (int r = 0; r < QPalette::NColorRoles; ++r)
                palette.setColor(QPalette::ColorGroup(g), QPalette::ColorRole(r), QColor(n++, 7, 9));
        QCOMPARE(ColorToQColor(TColor(color), palette),
                 palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
    }

    void plainAndSpecialColors()
    {
        const QPalette palette;
        QCOMPARE(ColorToQColor(RGB(0x12, 0x34, 0x56), palette), QColor(0x12, 0x34, 0x56));
        QCOMPARE(ColorToQColor(clNone, palette).alpha(), 0);
        QVERIFY(!ColorToQColor(clDefault, palette).isValid());
        QCOMPARE(QColorToColor(QColor(0x12, 0x34, 0x56)), RGB(0x12, 0x34, 0x56));
        QCOMPARE(QColorToColor(QColor(Qt::transparent)), clNone);
        QVERIFY(IsSystemColor(clBtnFace) && IsSystemColor(TColor(0x8000000F)) && !IsSystemColor(clRed));
    }

    void fixedColors_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("rgb"); // 0xRRGGBB
        QTest::newRow("button face") << int(clBtnFace) << 0xF0F0F0;
        QTest::newRow("highlight") << int(clHighlight) << 0x3399FF;
        QTest::newRow("window") << int(clWindow) << 0xFFFFFF;
        QTest::newRow("window text") << int(clWindowText) << 0x000000;
        QTest::newRow("info background") << int(clInfoBk) << 0xFFFFE1;
        QTest::newRow("plain stays") << int(RGB(1, 2, 3)) << 0x010203;
        QTest::newRow("none is white") << int(clNone) << 0xFFFFFF;
    }
    void fixedColors()
    {
        QFETCH(int, color);
        QFETCH(int, rgb);
        const TColor fixed = ColorToRgbFixed(TColor(color));
        QCOMPARE(fixed, RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
        if (color != clNone) // clNone paints nothing on screen
            QCOMPARE(ColorToQColor(TColor(color)).rgb() & 0xFFFFFF, QRgb(rgb));
    }

    void fonts()
    {
        TFont f;
        f.Name = "Arial";
        f.Size = 10;
        f.Style = fsBold | fsUnderline;
        f.Color = clRed;
        QCOMPARE(f.Height(), -13);
        const QFont q = f.ToQFont();
        QCOMPARE(q.family(), QStringLiteral("Arial"));
        QCOMPARE(q.pointSize(), 10);
        QVERIFY(q.bold() && q.underline() && !q.italic() && !q.strikeOut());
        const TFont back = TFont::FromQFont(q, clRed);
        QCOMPARE(back, f);
        f.SetHeight(-16);
        QCOMPARE(f.Size, 12);
        QCOMPARE(f.Charset, 204);
        QFont px;
        px.setPixelSize(16);
        QCOMPARE(TFont::FromQFont(px).Size, 12);
    }

    void fontSubstitutes()
    {
        InstallFontSubstitutes();
        InstallFontSubstitutes();
        // Qt keeps family names in lower case.
        QCOMPARE(QFont::substitutes("Arial"), QStringList{"liberation sans"});
        QCOMPARE(QFont::substitute("times new roman"), QStringLiteral("liberation serif"));
        QCOMPARE(QFont::substitute("Tahoma"), QStringLiteral("dejavu sans"));
        QCOMPARE(QFont::substitute("Calibri"), QStringLiteral("carlito"));
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("written");
        QTest::newRow("ctrl letter") << "Ctrl+F" << QKeySequence(Qt::CTRL | Qt::Key_F) << "Ctrl+F";
        QTest::newRow("order and case") << "ctrl+SHIFT+s" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << "Shift+Ctrl+S";
        QTest::newRow("all modifiers") << "Alt+Ctrl+Shift+Del" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_Delete) << "Shift+Ctrl+Alt+Del";
        QTest::newRow("function key") << "F12" << QKeySequence(Qt::Key_F12) << "F12";
        QTest::newRow("digit") << "Alt+5" << QKeySequence(Qt::ALT | Qt::Key_5) << "Alt+5";
        QTest::newRow("enter") << "Enter" << QKeySequence(Qt::Key_Return) << "Enter";
        QTest::newRow("return alias") << "Ctrl+Return" << QKeySequence(Qt::CTRL | Qt::Key_Return) << "Ctrl+Enter";
        QTest::newRow("escape alias") << "escape" << QKeySequence(Qt::Key_Escape) << "Esc";
        QTest::newRow("bksp") << "BkSp" << QKeySequence(Qt::Key_Backspace) << "BkSp";
        QTest::newRow("backspace alias") << "Backspace" << QKeySequence(Qt::Key_Backspace) << "BkSp";
        QTest::newRow("pgdn aliases") << "PageDown" << QKeySequence(Qt::Key_PageDown) << "PgDn";
        QTest::newRow("pgdown") << "PgDown" << QKeySequence(Qt::Key_PageDown) << "PgDn";
        QTest::newRow("pageup") << "Shift+PageUp" << QKeySequence(Qt::SHIFT | Qt::Key_PageUp) << "Shift+PgUp";
        QTest::newRow("insert alias") << "Insert" << QKeySequence(Qt::Key_Insert) << "Ins";
        QTest::newRow("space with blanks") << " Ctrl + Space " << QKeySequence(Qt::CTRL | Qt::Key_Space) << "Ctrl+Space";
        QTest::newRow("arrows") << "Ctrl+Up" << QKeySequence(Qt::CTRL | Qt::Key_Up) << "Ctrl+Up";
        QTest::newRow("unknown key") << "Ctrl+Foo" << QKeySequence() << "";
        QTest::newRow("F13 unknown") << "F13" << QKeySequence() << "";
        QTest::newRow("F0 unknown") << "F0" << QKeySequence() << "";
        QTest::newRow("unknown modifier") << "Win+F" << QKeySequence() << "";
        QTest::newRow("repeated modifier") << "Ctrl+Ctrl+F" << QKeySequence() << "";
        QTest::newRow("modifier only") << "Ctrl+" << QKeySequence() << "";
        QTest::newRow("empty") << "" << QKeySequence() << "";
        QTest::newRow("cyrillic letter") << "Ctrl+Ф" << QKeySequence() << "";
    }
    void shortcuts()
    {
        QFETCH(QString, text);
        QFETCH(QKeySequence, key);
        QFETCH(QString, written);
        QCOMPARE(TextToShortCut(text), key);
        QCOMPARE(ShortCutToText(key), written);
    }

    void enterBindsKeypadEnter()
    {
        const QList<QKeySequence> keys = ShortCutKeys(TextToShortCut("Ctrl+Enter"));
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.at(1), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)));
        QCOMPARE(ShortCutKeys(TextToShortCut("F2")).size(), 1);
        QCOMPARE(ShortCutToText(QKeySequence(Qt::Key_Enter)), QStringLiteral("Enter"));
    }
};

QTEST_MAIN(TestGraphics)
#include "tst_graphics.moc"
