#pragma once
// Colours and fonts as the configuration files and forms carry them.
#include <QFlags>
#include <QString>

class QColor;
class QFont;
class QPalette;

// BGR: 0x00BBGGRR. clNone paints nothing, clDefault is the control's own colour; a system colour
// is the Windows colour index with the high byte 0xFF (as written) or 0x80 (also read).
using TColor = qint32;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

constexpr TColor KvSystemColor(int index) { return TColor(0xFF000000u | unsigned(index)); }
constexpr TColor clScrollBar = KvSystemColor(0);
constexpr TColor clBackground = KvSystemColor(1);
constexpr TColor clActiveCaption = KvSystemColor(2);
constexpr TColor clInactiveCaption = KvSystemColor(3);
constexpr TColor clMenu = KvSystemColor(4);
constexpr TColor clWindow = KvSystemColor(5);
constexpr TColor clWindowFrame = KvSystemColor(6);
constexpr TColor clMenuText = KvSystemColor(7);
constexpr TColor clWindowText = KvSystemColor(8);
constexpr TColor clCaptionText = KvSystemColor(9);
constexpr TColor clActiveBorder = KvSystemColor(10);
constexpr TColor clInactiveBorder = KvSystemColor(11);
constexpr TColor clAppWorkSpace = KvSystemColor(12);
constexpr TColor clHighlight = KvSystemColor(13);
constexpr TColor clHighlightText = KvSystemColor(14);
constexpr TColor clBtnFace = KvSystemColor(15);
constexpr TColor clBtnShadow = KvSystemColor(16);
constexpr TColor clGrayText = KvSystemColor(17);
constexpr TColor clBtnText = KvSystemColor(18);
constexpr TColor clInactiveCaptionText = KvSystemColor(19);
constexpr TColor clBtnHighlight = KvSystemColor(20);
constexpr TColor cl3DDkShadow = KvSystemColor(21);
constexpr TColor cl3DLight = KvSystemColor(22);
constexpr TColor clInfoText = KvSystemColor(23);
constexpr TColor clInfoBk = KvSystemColor(24);
constexpr TColor clHotLight = KvSystemColor(26);
constexpr TColor clGradientActiveCaption = KvSystemColor(27);
constexpr TColor clGradientInactiveCaption = KvSystemColor(28);
constexpr TColor clMenuHighlight = KvSystemColor(29);
constexpr TColor clMenuBar = KvSystemColor(30);

// True for a system colour (high byte 0xFF or 0x80).
bool IsSystemColor(TColor color);
// The Windows index of a system colour, -1 for others.
int SystemColorIndex(TColor color);
// A plain colour from red, green, blue.
constexpr TColor RGB(int r, int g, int b) { return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)); }

// A system colour through the palette roles (clWindow Base, clWindowText Text, clBtnFace Button,
// clHighlight Highlight, clInfoBk ToolTipBase, clGrayText disabled Text...); clNone transparent,
// clDefault invalid (the control's own colour).
QColor ColorToQColor(TColor color, const QPalette& palette);
QColor ColorToQColor(TColor color); // against the default palette of a light theme
// Fixed RGB for exports and RTF, independent of the theme (clBtnFace #F0F0F0, clHighlight #3399FF...).
// Returns 0x00BBGGRR; clNone and clDefault give white.
TColor ColorToRgbFixed(TColor color);
TColor QColorToColor(const QColor& color);
// "clRed", "clBtnFace", otherwise "$00BBGGRR".
QString ColorToString(TColor color);
// cl names without case, "$00BBGGRR", "0x..." and decimal numbers; false for anything else.
bool IdentToColor(const QString& text, TColor& color);
TColor StringToColor(const QString& text); // EConvertError on bad text

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// A font as forms and settings describe it (value type).
class TFont {
public:
    QString Name = QStringLiteral("MS Sans Serif");
    int Size = 8; // points
    TFontStyles Style;
    TColor Color = clWindowText;
    int Charset = 204; // RUSSIAN_CHARSET, kept as read

    // Pixels at 96 DPI, negative as Delphi stores it (character height); setting it sets Size.
    int Height() const;
    void SetHeight(int height);

    QFont ToQFont() const;
    static TFont FromQFont(const QFont& font, TColor color = clWindowText);

    bool operator==(const TFont& other) const;
    bool operator!=(const TFont& other) const { return !(*this == other); }
};

// The Windows font names as the installed Linux fonts with Cyrillic: Arial -> Liberation Sans,
// Times New Roman -> Liberation Serif, Courier New -> Liberation Mono, MS Sans Serif, Tahoma,
// Verdana -> DejaVu Sans, Calibri -> Carlito. Idempotent.
void InstallFontSubstitutes();
