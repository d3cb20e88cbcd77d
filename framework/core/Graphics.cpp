#include "framework/core/Graphics.h"

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <cmath>

namespace {

struct TSystemColorInfo {
    const char* Name;
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
    unsigned FixedRgb; // 0xRRGGBB
};

// By Windows colour index.
const TSystemColorInfo kSystemColors[] = {
    {"clScrollBar", QPalette::Active, QPalette::Button, 0xC8C8C8},
    {"clBackground", QPalette::Active, QPalette::Window, 0x000000},
    {"clActiveCaption", QPalette::Active, QPalette::Highlight, 0x99B4D1},
    {"clInactiveCaption", QPalette::Active, QPalette::Mid, 0xBFCDDB},
    {"clMenu", QPalette::Active, QPalette::Window, 0xF0F0F0},
    {"clWindow", QPalette::Active, QPalette::Base, 0xFFFFFF},
    {"clWindowFrame", QPalette::Active, QPalette::Shadow, 0x646464},
    {"clMenuText", QPalette::Active, QPalette::WindowText, 0x000000},
    {"clWindowText", QPalette::Active, QPalette::Text, 0x000000},
    {"clCaptionText", QPalette::Active, QPalette::HighlightedText, 0x000000},
    {"clActiveBorder", QPalette::Active, QPalette::Window, 0xB4B4B4},
    {"clInactiveBorder", QPalette::Active, QPalette::Window, 0xF4F7FC},
    {"clAppWorkSpace", QPalette::Active, QPalette::Dark, 0xABABAB},
    {"clHighlight", QPalette::Active, QPalette::Highlight, 0x3399FF},
    {"clHighlightText", QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},
    {"clBtnFace", QPalette::Active, QPalette::Button, 0xF0F0F0},
    {"clBtnShadow", QPalette::Active, QPalette::Dark, 0xA0A0A0},
    {"clGrayText", QPalette::Disabled, QPalette::Text, 0x6D6D6D},
    {"clBtnText", QPalette::Active, QPalette::ButtonText, 0x000000},
    {"clInactiveCaptionText", QPalette::Disabled, QPalette::WindowText, 0x434E54},
    {"clBtnHighlight", QPalette::Active, QPalette::Light, 0xFFFFFF},
    {"cl3DDkShadow", QPalette::Active, QPalette::Shadow, 0x696969},
    {"cl3DLight", QPalette::Active, QPalette::Midlight, 0xE3E3E3},
    {"clInfoText", QPalette::Active, QPalette::ToolTipText, 0x000000},
    {"clInfoBk", QPalette::Active, QPalette::ToolTipBase, 0xFFFFE1},
    {nullptr, QPalette::Active, QPalette::Button, 0xB5B5B5},
    {"clHotLight", QPalette::Active, QPalette::Link, 0x0066CC},
    {"clGradientActiveCaption", QPalette::Active, QPalette::Highlight, 0xB9D1EA},
    {"clGradientInactiveCaption", QPalette::Active, QPalette::Mid, 0xD7E4F2},
    {"clMenuHighlight", QPalette::Active, QPalette::Highlight, 0x3399FF},
    {"clMenuBar", QPalette::Active, QPalette::Window, 0xF0F0F0},
};
constexpr int kSystemColorCount = int(sizeof(kSystemColors) / sizeof(kSystemColors[0]));

struct TNamedColor {
    const char* Name;
    TColor Color;
};

// Names written by ColorToString come first; aliases after them are only read.
const TNamedColor kNamedColors[] = {
    {"clBlack", clBlack},   {"clMaroon", clMaroon},   {"clGreen", clGreen},   {"clOlive", clOlive},
    {"clNavy", clNavy},     {"clPurple", clPurple},   {"clTeal", clTeal},     {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed},         {"clLime", clLime},     {"clYellow", clYellow},
    {"clBlue", clBlue},     {"clFuchsia", clFuchsia}, {"clAqua", clAqua},     {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream}, {"clMedGray", clMedGray},
    {"clNone", clNone},     {"clDefault", clDefault},
    {"clLtGray", clLtGray}, {"clDkGray", clDkGray},
};

TColor FromRgb(unsigned rgb) { return RGB(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

QColor FromBgr(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace

bool IsSystemColor(TColor color)
{
    const unsigned high = unsigned(color) >> 24;
    return high == 0xFF || high == 0x80;
}

int SystemColorIndex(TColor color)
{
    if (!IsSystemColor(color))
        return -1;
    return int(unsigned(color) & 0xFFFFFF);
}

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color == clDefault)
        return QColor();
    const int index = SystemColorIndex(color);
    if (index >= 0) {
        if (index >= kSystemColorCount)
            return palette.color(QPalette::Active, QPalette::Window);
        return palette.color(kSystemColors[index].Group, kSystemColors[index].Role);
    }
    return FromBgr(color);
}

QColor ColorToQColor(TColor color)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color == clDefault)
        return QColor();
    return FromBgr(ColorToRgbFixed(color));
}

TColor ColorToRgbFixed(TColor color)
{
    if (color == clNone || color == clDefault)
        return clWhite;
    const int index = SystemColorIndex(color);
    if (index >= 0)
        return index < kSystemColorCount ? FromRgb(kSystemColors[index].FixedRgb) : clWhite;
    return color & 0xFFFFFF;
}

TColor QColorToColor(const QColor& color)
{
    if (!color.isValid())
        return clDefault;
    if (color.alpha() == 0)
        return clNone;
    return RGB(color.red(), color.green(), color.blue());
}

QString ColorToString(TColor color)
{
    for (const TNamedColor& n : kNamedColors)
        if (n.Color == color)
            return QString::fromLatin1(n.Name);
    const int index = SystemColorIndex(color);
    if (index >= 0 && index < kSystemColorCount && kSystemColors[index].Name)
        return QString::fromLatin1(kSystemColors[index].Name);
    return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool IdentToColor(const QString& text, TColor& color)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const TNamedColor& n : kNamedColors)
        if (t.compare(QLatin1String(n.Name), Qt::CaseInsensitive) == 0) {
            color = n.Color;
            return true;
        }
    for (int i = 0; i < kSystemColorCount; ++i)
        if (kSystemColors[i].Name && t.compare(QLatin1String(kSystemColors[i].Name), Qt::CaseInsensitive) == 0) {
            color = KvSystemColor(i);
            return true;
        }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > qint64(std::numeric_limits<quint32>::max()))
        return false;
    color = TColor(quint32(v));
    return true;
}

TColor StringToColor(const QString& text)
{
    TColor c = 0;
    if (!IdentToColor(text, c))
        throw EConvertError(msg::InvalidColor.arg(text));
    return c;
}

// ---------------------------------------------------------------------------------------------

int TFont::Height() const { return -int(std::lround(Size * 96.0 / 72.0)); }

void TFont::SetHeight(int height)
{
    Size = int(std::lround(std::abs(height) * 72.0 / 96.0));
}

QFont TFont::ToQFont() const
{
    QFont f(Name);
    if (Size > 0)
        f.setPointSize(Size);
    f.setBold(Style.testFlag(fsBold));
    f.setItalic(Style.testFlag(fsItalic));
    f.setUnderline(Style.testFlag(fsUnderline));
    f.setStrikeOut(Style.testFlag(fsStrikeOut));
    return f;
}

TFont TFont::FromQFont(const QFont& font, TColor color)
{
    TFont f;
    f.Name = font.family();
    if (font.pointSize() > 0)
        f.Size = font.pointSize();
    else if (font.pixelSize() > 0)
        f.Size = int(std::lround(font.pixelSize() * 72.0 / 96.0));
    f.Style = TFontStyles();
    if (font.bold())
        f.Style |= fsBold;
    if (font.italic())
        f.Style |= fsItalic;
    if (font.underline())
        f.Style |= fsUnderline;
    if (font.strikeOut())
        f.Style |= fsStrikeOut;
    f.Color = color;
    return f;
}

bool TFont::operator==(const TFont& o) const
{
    return Name == o.Name && Size == o.Size && Style == o.Style && Color == o.Color && Charset == o.Charset;
}

void InstallFontSubstitutes()
{
    static const struct {
        const char* Windows;
        const char* Linux;
    } subs[] = {
        {"Arial", "Liberation Sans"},        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},  {"MS Sans Serif", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans"},           {"Verdana", "DejaVu Sans"},
        {"Calibri", "Carlito"},              {"Courier", "Liberation Mono"},
        {"MS Shell Dlg", "DejaVu Sans"},     {"MS Shell Dlg 2", "DejaVu Sans"},
    };
    for (const auto& s : subs) {
        const QString win = QString::fromLatin1(s.Windows);
        if (!QFont::substitutes(win).contains(QString::fromLatin1(s.Linux)))
            QFont::insertSubstitution(win, QString::fromLatin1(s.Linux));
    }
}
