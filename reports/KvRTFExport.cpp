#include "reports/KvRTFExport.h"
#include "reports/KvOpenDocument.h"

#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemInfo.h"
#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"
#include "framework/text/TextFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

namespace {
const QString kTitle = QStringLiteral("RTF - экспорт.");
const QString kCrLf = QStringLiteral("\r\n");

QString HexLE(quint32 AValue, int ABytes)
{
    QString out;
    for (int i = 0; i < ABytes; ++i)
        out += QStringLiteral("%1").arg((AValue >> (8 * i)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

const QStringList& MonthNames()
{
    static const QStringList names{
        QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),     QStringLiteral("Апрель"),
        QStringLiteral("Май"),    QStringLiteral("Июнь"),    QStringLiteral("Июль"),     QStringLiteral("Август"),
        QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    return names;
}
} // namespace

// ---- TRTFPage ----

void TRTFPage::SetPageWidth(int AValue)
{
    FPageWidth = AValue;
    FPageOrientation = poCustom;
}

void TRTFPage::SetPageHeight(int AValue)
{
    FPageHeight = AValue;
    FPageOrientation = poCustom;
}

void TRTFPage::SetPageOrientation(TPageOrientation AValue)
{
    FPageOrientation = AValue;
    if (AValue == poBook) {
        FPageWidth = 11906;
        FPageHeight = 16836;
    } else if (AValue == poAlbum) {
        FPageWidth = 16838;
        FPageHeight = 11906;
    }
}

// ---- Life and settings ----

TKvRTFExport::TKvRTFExport(QObject* AOwner) : TComponent(AOwner)
{
    FFontCurrent.Name = QStringLiteral("Arial");
    FFontCurrent.Size = 12;
    FFontCurrent.Color = clBlack;
    FFontsRoll << QStringLiteral("Arial");
    const QString in = QStringLiteral("На входе: 1 параметр (TDateTime)");
    FBuildInFuncs << QStringLiteral("EXTRACT_DAY_NUM=Вытаскивает номер дня из даты\r") + in
                         + QStringLiteral("\rНа выходе: номер дня (integer)")
                  << QStringLiteral("EXTRACT_MONTH_NUM=Вытаскивает номер месяца из даты\r") + in
                         + QStringLiteral("\rНа выходе: номер месяца (integer)")
                  << QStringLiteral("EXTRACT_YEAR_NUM=Вытаскивает номер года из даты\r") + in
                         + QStringLiteral("\rНа выходе: номер года (integer)")
                  << QStringLiteral("EXTRACT_MONTH_STR=Вытаскивает название месяца из даты\r") + in
                         + QStringLiteral("\rНа выходе: название месяца (string)")
                  << QStringLiteral("EXTRACT_MONTH_STR_UPPER=Вытаскивает название месяца из даты\r") + in
                         + QStringLiteral("\rНа выходе: название месяца (string) в верхнем регистре");
}

TKvRTFExport::~TKvRTFExport() = default;

void TKvRTFExport::Fail(const QStringList& ALines)
{
    throw ERTFExportError((QStringList{kTitle} + ALines).join(QLatin1Char('\r')));
}

void TKvRTFExport::SetGlobalPath(const QString& AValue)
{
    if (AValue.isEmpty())
        return;
    QString v = AValue;
    if (v.endsWith(QLatin1Char('\\')) || (v.size() > 1 && v.endsWith(QLatin1Char('/'))))
        v.chop(1);
    FGlobalPath = v;
}

void TKvRTFExport::LoadFromFile(const QString& AFileName, const QString& ASectionName)
{
    if (AFileName.isEmpty() || !QFileInfo(KvResolvePath(AFileName)).isFile())
        return;
    const TKvIniFile ini(KvResolvePath(AFileName));
    LoadFromIni(ini, ASectionName);
}

void TKvRTFExport::LoadFromIni(const TKvIniFile& ini, const QString& ASectionName)
{
    const QString& s = ASectionName;
    FMaxColumnWidth = ini.ReadInteger(s, QStringLiteral("RTF__MAXCOLUMN_WIDTH"), 0);
    FTitlePath = ini.ReadString(s, QStringLiteral("RTF__TITLE_FILE"), QString());
    FFooterPath = ini.ReadString(s, QStringLiteral("RTF__FOOTER_FILE"), QString());
    FPage.SetPageWidth(ini.ReadInteger(s, QStringLiteral("RTF__PAGE_WIDTH"), 11906));
    FPage.SetPageHeight(ini.ReadInteger(s, QStringLiteral("RTF__PAGE_HEIGHT"), 16836));
    const QString orientation = ini.ReadString(s, QStringLiteral("RTF__PAGE_ORIENTATION"), QString()).trimmed().toLower();
    if (orientation == QLatin1String("pobook"))
        FPage.SetPageOrientation(poBook);
    else if (orientation == QLatin1String("poalbum"))
        FPage.SetPageOrientation(poAlbum);
    else
        FPage.SetPageOrientation(poCustom);
    FPage.MarginLeft = ini.ReadInteger(s, QStringLiteral("RTF__MARGIN_LEFT"), 1300);
    FPage.MarginRight = ini.ReadInteger(s, QStringLiteral("RTF__MARGIN_RIGHT"), 500);
    FPage.MarginTop = ini.ReadInteger(s, QStringLiteral("RTF__MARGIN_TOP"), 500);
    FPage.MarginBottom = ini.ReadInteger(s, QStringLiteral("RTF__MARGIN_BOTTOM"), 500);
    FFileName = ini.ReadString(s, QStringLiteral("RTF__OUTPUT_FILE"), QString());
    SetGlobalPath(ini.ReadString(s, QStringLiteral("RTF__GLOBAL_PATH"), QString()));
    FAutoSize = ini.ReadBool(s, QStringLiteral("RTF__TBLAUTOSIZE"), true);
}

void TKvRTFExport::SaveToFile(const QString& AFileName, const QString& ASectionName)
{
    if (AFileName.isEmpty())
        Fail({QStringLiteral("Не определен файл для сохранения параметров (SaveToFile).")});
    // The owner's other sections stay as they are, comments and all.
    TKvIniFile ini(KvResolvePath(AFileName), true);
    SaveToIni(ini, ASectionName);
    ini.UpdateFile();
}

void TKvRTFExport::SaveToIni(TKvIniFile& ini, const QString& ASectionName) const
{
    const QString& s = ASectionName;
    ini.WriteInteger(s, QStringLiteral("RTF__MAXCOLUMN_WIDTH"), FMaxColumnWidth);
    ini.WriteString(s, QStringLiteral("RTF__TITLE_FILE"), FTitlePath);
    ini.WriteString(s, QStringLiteral("RTF__FOOTER_FILE"), FFooterPath);
    static const QStringList orientations{QStringLiteral("poBook"), QStringLiteral("poAlbum"), QStringLiteral("poCustom")};
    ini.WriteString(s, QStringLiteral("RTF__PAGE_ORIENTATION"), orientations.at(int(FPage.PageOrientation())));
    ini.WriteInteger(s, QStringLiteral("RTF__PAGE_WIDTH"), FPage.PageWidth());
    ini.WriteInteger(s, QStringLiteral("RTF__PAGE_HEIGHT"), FPage.PageHeight());
    ini.WriteInteger(s, QStringLiteral("RTF__MARGIN_LEFT"), FPage.MarginLeft);
    ini.WriteInteger(s, QStringLiteral("RTF__MARGIN_RIGHT"), FPage.MarginRight);
    ini.WriteInteger(s, QStringLiteral("RTF__MARGIN_TOP"), FPage.MarginTop);
    ini.WriteInteger(s, QStringLiteral("RTF__MARGIN_BOTTOM"), FPage.MarginBottom);
    ini.WriteString(s, QStringLiteral("RTF__OUTPUT_FILE"), FFileName);
    ini.WriteString(s, QStringLiteral("RTF__GLOBAL_PATH"), FGlobalPath);
    ini.WriteBool(s, QStringLiteral("RTF__TBLAUTOSIZE"), FAutoSize);
}

// ---- Words, numbers, escaping ----

int TKvRTFExport::FontNumber(const QString& AName)
{
    for (int i = 0; i < FFontsRoll.size(); ++i)
        if (FFontsRoll.at(i).compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    FFontsRoll << AName;
    return int(FFontsRoll.size()) - 1;
}

int TKvRTFExport::ColorNumber(TColor AColor)
{
    const TColor rgb = ColorToRgbFixed(AColor);
    const QString entry = QStringLiteral("\\red%1\\green%2\\blue%3").arg(rgb & 0xFF).arg((rgb >> 8) & 0xFF).arg((rgb >> 16) & 0xFF);
    qsizetype i = FColorsRoll.indexOf(entry);
    if (i < 0) {
        FColorsRoll << entry;
        i = FColorsRoll.size() - 1;
    }
    return int(i) + 1;
}

QString TKvRTFExport::FontWords(const TFont& AFont)
{
    QString w;
    w += AFont.Style.testFlag(fsBold) ? QStringLiteral("\\b") : QStringLiteral("\\b0");
    w += AFont.Style.testFlag(fsItalic) ? QStringLiteral("\\i") : QStringLiteral("\\i0");
    w += AFont.Style.testFlag(fsUnderline) ? QStringLiteral("\\ul") : QStringLiteral("\\ul0");
    w += AFont.Style.testFlag(fsStrikeOut) ? QStringLiteral("\\strike") : QStringLiteral("\\strike0");
    w += QStringLiteral("\\fs%1").arg(AFont.Size * 2);
    w += QStringLiteral("\\cf%1").arg(ColorNumber(AFont.Color));
    return w;
}

QString TKvRTFExport::AlignWord(TRTFAlign AAlign) const
{
    switch (AAlign) {
    case raLeft:
        return QStringLiteral("\\ql");
    case raRight:
        return QStringLiteral("\\qr");
    case raCenter:
        return QStringLiteral("\\qc");
    case raJustify:
        return QStringLiteral("\\qj");
    }
    return QStringLiteral("\\ql");
}

QString TKvRTFExport::ConvertText(const QString& AText, bool AFollowed)
{
    QString out;
    out.reserve(AText.size() + 8);
    const qsizetype n = AText.size();
    // After "\par" the next character must not continue the control word.
    const auto endWord = [&](qsizetype ANext) {
        if (ANext >= n) {
            if (AFollowed)
                out += QLatin1Char(' ');
            return;
        }
        const char16_t next = AText.at(ANext).unicode();
        if ((next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || (next >= u'0' && next <= u'9')
            || next == u'-' || next == u' ')
            out += QLatin1Char(' ');
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == u'\r') {
            out += QLatin1String("\\par");
            if (i + 1 < n && AText.at(i + 1) == QLatin1Char('\n')) {
                out += QLatin1Char('\n'); // the line feed of a CR LF stays, as readers pass it over
                ++i;
            } else {
                endWord(i + 1);
            }
        } else if (u == u'\n') {
            out += QLatin1String("\\par");
            endWord(i + 1);
        } else if (u == u'\t' || (u >= 0x20 && u < 0x7F)) {
            out += c;
        } else if (u < 0x20 || u == 0x7F || u == 0xFFFE || u == 0xFFFF) {
            // No place in the text.
        } else if (u != 0x0098 && TCp1251::CanEncode(c)) {
            out += c;
        } else {
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        }
    }
    return out;
}

void TKvRTFExport::CheckNotTable() const
{
    if (FTableMode)
        Fail({QStringLiteral("Компонент находится в режиме построения таблицы.Необходимо закончить"),
              QStringLiteral("построение, вызовом метода EndTable.")});
}

// ---- Writing ----

void TKvRTFExport::StrWrite(const QString& AText)
{
    CheckNotTable();
    const int font = FontNumber(FFontCurrent.Name);
    const QString words = FontWords(FFontCurrent);
    const int highlight = ColorNumber(FBGColorCurrent);
    FBody << QStringLiteral("\\f%1").arg(font) + words + QStringLiteral("\\highlight%1").arg(highlight)
                 + AlignWord(FAlignCurrent) + QLatin1Char(' ') + ConvertText(AText);
}

void TKvRTFExport::StrWriteLn(const QString& AText)
{
    StrWrite(AText);
    StrWriteLn();
}

void TKvRTFExport::StrWriteLn()
{
    CheckNotTable();
    FBody << QStringLiteral("\\par");
}

void TKvRTFExport::PageBreak()
{
    CheckNotTable();
    // Right after a table the break needs a paragraph of its own to stand on: LibreOffice drops a
    // bare break that follows the table's last row, and the next text goes on under the table.
    if (!FBody.isEmpty() && FBody.last().endsWith(QLatin1String("\\row\\pard")))
        FBody << QStringLiteral("\\pard\\par\\page");
    else
        FBody << QStringLiteral("\\pard\\page");
}

void TKvRTFExport::InsertBitmap(const QImage& ABitmap)
{
    CheckNotTable();
    const QString group = BitmapToRtf(ABitmap);
    FBody << AlignWord(FAlignCurrent);
    FBody << group;
}

QString TKvRTFExport::MetafileToRtf(const QByteArray& ABytes, int AWidth, int AHeight)
{
    constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
    constexpr int kPlaceableSize = 22;
    QByteArray metafile = ABytes;
    double inchesW = 1.0, inchesH = 1.0; // without the placeable header: an inch square
    if (metafile.size() >= kPlaceableSize && qFromLittleEndian<quint32>(metafile.constData()) == kPlaceableKey) {
        const auto left = qFromLittleEndian<qint16>(metafile.constData() + 6);
        const auto top = qFromLittleEndian<qint16>(metafile.constData() + 8);
        const auto right = qFromLittleEndian<qint16>(metafile.constData() + 10);
        const auto bottom = qFromLittleEndian<qint16>(metafile.constData() + 12);
        const auto inch = qFromLittleEndian<quint16>(metafile.constData() + 14);
        if (inch > 0 && right != left && bottom != top) {
            inchesW = std::abs(int(right) - int(left)) / double(inch);
            inchesH = std::abs(int(bottom) - int(top)) / double(inch);
        }
        metafile = metafile.mid(kPlaceableSize);
    }
    // The metafile's own header: type 1 (memory) or 2 (disk), nine 16-bit words.
    if (metafile.size() < 18)
        return QString();
    const auto type = qFromLittleEndian<quint16>(metafile.constData());
    const auto headerWords = qFromLittleEndian<quint16>(metafile.constData() + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
        return QString();
    // The shown size in pixels at 96 DPI, sized as a bitmap is.
    double w = inchesW * 96.0, h = inchesH * 96.0;
    if (AHeight != -1 && AWidth == -1) {
        w = w * (double(AHeight) / h);
        h = AHeight;
    } else if (AWidth != -1 && AHeight == -1) {
        h = h * (double(AWidth) / w);
        w = AWidth;
    } else if (AWidth != -1 && AHeight != -1) {
        w = AWidth;
        h = AHeight;
    }
    // \picw and \pich in hundredths of a millimetre, the goals in twips.
    QString out = QStringLiteral("{\\pict\\wmetafile8\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 ")
                      .arg(qRound(w * 2540.0 / 96.0))
                      .arg(qRound(h * 2540.0 / 96.0))
                      .arg(qRound(w * 15.0))
                      .arg(qRound(h * 15.0))
                  + kCrLf;
    static const char digits[] = "0123456789abcdef";
    int inLine = 0;
    for (char c : std::as_const(metafile)) {
        const auto b = static_cast<unsigned char>(c);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 0xF]);
        if (++inLine == 64) {
            out += kCrLf;
            inLine = 0;
        }
    }
    out += QStringLiteral("}\\par") + kCrLf;
    return out;
}

QString TKvRTFExport::BitmapToRtf(const QImage& ABitmap, const std::function<void(qint64, qint64)>& AProgress)
{
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ABitmap.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    }
    const int w = ABitmap.width();
    const int h = ABitmap.height();
    // The stream as it is read back: six integers (0, 0, w, h, w, h), then the BMP file.
    const qint64 streamSize = 24 + bmp.size();
    QString out;
    out += QStringLiteral("{\\pict\\wmetafile8\\picw%1\\pich%2 \\picbmp\\picbpp4")
               .arg(qRound(w * 26.46875))
               .arg(qRound(h * 26.46875))
           + kCrLf;
    const quint32 fileSize = bmp.size() >= 6 ? qFromLittleEndian<quint32>(bmp.constData() + 2) : 0;
    const quint32 s = fileSize / 2 + 7;
    out += QStringLiteral("010009000003") + HexLE(s + 36, 4) + QStringLiteral("0000") + HexLE(s, 4)
           + QStringLiteral("0000050000000b0200000000050000000c02") + HexLE(quint32(h), 2) + HexLE(quint32(w), 2)
           + QStringLiteral("05000000090200000000050000000102ffffff000400000007010300") + HexLE(s, 4)
           + QStringLiteral("430f2000cc000000") + HexLE(quint32(h), 2) + HexLE(quint32(w), 2)
           + QStringLiteral("00000000") + HexLE(quint32(h), 2) + HexLE(quint32(w), 2) + QStringLiteral("00000000")
           + kCrLf;
    const QByteArray dib = bmp.mid(14);
    qint64 pos = 24 + 14;
    int inLine = 0;
    static const char digits[] = "0123456789ABCDEF";
    for (qsizetype block = 0; block < dib.size(); block += 1024) {
        const qsizetype end = qMin<qsizetype>(block + 1024, dib.size());
        for (qsizetype i = block; i < end; ++i) {
            const auto b = static_cast<unsigned char>(dib.at(i));
            out += QLatin1Char(digits[b >> 4]);
            out += QLatin1Char(digits[b & 0xF]);
            if (++inLine == 64) {
                out += kCrLf;
                inLine = 0;
            }
        }
        pos += end - block;
        if (AProgress)
            AProgress(pos, streamSize);
    }
    out += QStringLiteral("030000000000}\\par") + kCrLf;
    return out;
}

// ---- Tables ----

void TKvRTFExport::BeginTable(int ACols, int ARows, bool AAutoSize, TRTFAlign AAlign)
{
    if (FTableMode)
        Fail({QStringLiteral("Построение таблицы должно заканчиваться вызовом метода EndTable.")});
    FColsCount = ACols;
    FRowsCount = ARows;
    FAutoSize = AAutoSize;
    FAlignTable = AAlign;
    FTableMode = true;
}

void TKvRTFExport::DefineColumn(int AColumn, int ASize)
{
    if (!FTableMode)
        Fail({QStringLiteral("Методы для построения таблицы вызывать между вызовами методов:"),
              QStringLiteral("BeginTable...EndTable")});
    if (ASize < 0)
        Fail({QStringLiteral("Недопустимое значение для ширины столбца: %1").arg(ASize),
              QStringLiteral("Значение ширины столбца должно быть положительным.")});
    if (FColsCount <= 0)
        Fail({QStringLiteral("Нет столбцов в таблице.")});
    if (AColumn < 0 || AColumn > FColsCount - 1)
        Fail({QStringLiteral("Недопустимый индекс для столбца: %1").arg(AColumn),
              QStringLiteral("Допустимый диапазон: [0, %1].").arg(FColsCount - 1)});
    while (FCols.size() <= AColumn)
        FCols << QString();
    FCols[AColumn] = QString::number(ASize);
}

int TKvRTFExport::AddRow(int ACols)
{
    const int index = FRowsCount;
    if (int(FRows.size()) <= index)
        FRows.resize(size_t(index) + 1);
    FRows[size_t(index)].clear();
    ++FRowsCount;
    if (ACols > FColsCount)
        FColsCount = ACols;
    return index;
}

void TKvRTFExport::DefineCell(int ACol, int ARow, const QString& AText, TColor AColor, const QImage* ABitmap,
                              TCellHidenBorders AHiddenBorders)
{
    if (FRowsCount <= 0)
        Fail({QStringLiteral("Нет строк в таблице.")});
    if (ARow < 0 || ARow > FRowsCount - 1)
        Fail({QStringLiteral("Недопустимое значение для индекса строки: %1").arg(ARow),
              QStringLiteral("Индекс должен лежать впределах: [0, %1].").arg(FRowsCount - 1)});
    if (FColsCount <= 0)
        Fail({QStringLiteral("Нет столбцов в таблице.")});
    if (ACol < 0 || ACol > FColsCount - 1)
        Fail({QStringLiteral("Недопустимое значение для индекса столбца: %1").arg(ACol),
              QStringLiteral("Индекс должен лежать впределах: [0, %1].").arg(FColsCount - 1)});
    QString borders;
    if (!AHiddenBorders.testFlag(cbHiddenBottom))
        borders += QStringLiteral("\\clbrdrb\\brdrth ");
    if (!AHiddenBorders.testFlag(cbHiddenTop))
        borders += QStringLiteral("\\clbrdrt\\brdrth ");
    if (!AHiddenBorders.testFlag(cbHiddenLeft))
        borders += QStringLiteral("\\clbrdrl\\brdrth ");
    if (!AHiddenBorders.testFlag(cbHiddenRight))
        borders += QStringLiteral("\\clbrdrr\\brdrth");
    QString content = QStringLiteral("\\pard\\intbl");
    if (AColor != -1)
        content += QStringLiteral("\\cbpat%1").arg(ColorNumber(AColor));
    // "\highlight0", no highlight: LibreOffice draws a cell of "\highlight-1" as a black box.
    content += QStringLiteral("\\f%1").arg(FontNumber(FFontCurrent.Name)) + FontWords(FFontCurrent)
               + QStringLiteral("\\highlight0") + AlignWord(FAlignCurrent) + QLatin1Char(' ') + ConvertText(AText);
    if (ABitmap && !ABitmap->isNull())
        content += BitmapToRtf(*ABitmap);
    content += QStringLiteral("\\cell");
    if (int(FRows.size()) <= ARow)
        FRows.resize(size_t(ARow) + 1);
    auto& row = FRows[size_t(ARow)];
    if (int(row.size()) <= ACol)
        row.resize(size_t(ACol) + 1);
    row[size_t(ACol)] = borders + QLatin1Char('|') + content;
}

void TKvRTFExport::MergeHorz(int ARow, int AFirst, int ALast)
{
    if (ARow < 0 || ARow > FRowsCount - 1)
        Fail({QStringLiteral("Недопустимое значение для индекса строки: %1").arg(ARow),
              QStringLiteral("Значение должно лежать в пределах: [0, %1].").arg(FRowsCount - 1)});
    if (AFirst < 0 || AFirst >= ALast || ALast > FColsCount - 1)
        Fail({QStringLiteral("Недопустимый диапазон объединения столбцов: [%1, %2].").arg(AFirst).arg(ALast),
              QStringLiteral("Первый индекс должен быть меньше последнего, допустимый диапазон: [0, %1].")
                  .arg(FColsCount - 1)});
    while (FMergedHorz.size() <= ARow)
        FMergedHorz.append(QStringList());
    FMergedHorz[ARow] << QStringLiteral("%1|%2").arg(AFirst).arg(ALast);
}

void TKvRTFExport::MergeVert(int ACol, int AFirst, int ALast)
{
    if (ACol < 0 || ACol > FColsCount - 1)
        Fail({QStringLiteral("Недопустимое значение для индекса столбца: %1").arg(ACol),
              QStringLiteral("Значение должно лежать в пределах: [0, %1].").arg(FColsCount - 1)});
    if (AFirst < 0 || AFirst >= ALast || ALast > FRowsCount - 1)
        Fail({QStringLiteral("Недопустимый диапазон объединения строк: [%1, %2].").arg(AFirst).arg(ALast),
              QStringLiteral("Первый индекс должен быть меньше последнего, допустимый диапазон: [0, %1].")
                  .arg(FRowsCount - 1)});
    while (FMergedVert.size() <= ACol)
        FMergedVert.append(QStringList());
    FMergedVert[ACol] << QStringLiteral("%1|%2").arg(AFirst).arg(ALast);
}

int TKvRTFExport::GetRTFTextLen(const QString& AText, const TFont& AFont) const
{
    try {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return -1;
        const QFontMetrics fm(AFont.ToQFont());
        // One character more than the text, as the width of a column needs.
        const int pixels = fm.horizontalAdvance(AText) + fm.averageCharWidth();
        int result = pixels * 15;
        if (FMaxColumnWidth > 0 && FMaxColumnWidth < result)
            result = FMaxColumnWidth;
        return result;
    } catch (...) {
        return -1;
    }
}

void TKvRTFExport::ForgetTable()
{
    FRows.clear();
    FCols.clear();
    // Merges belong to the table they were registered for.
    FMergedHorz.clear();
    FMergedVert.clear();
    FColsCount = 0;
    FRowsCount = 0;
    FAutoSize = true;
    FTableMode = false;
}

void TKvRTFExport::EndTable()
{
    if (!FTableMode)
        Fail({QStringLiteral("Вызову метода EndTable должен предшествовать вызов метода BeginTable.")});
    if (!FAutoSize) {
        for (int c = 0; c < FColsCount; ++c)
            if (c >= FCols.size() || FCols.at(c).isEmpty())
                Fail({QStringLiteral("При выключенной автоширине столбцов (TBLAutoSize)должна быть задана"),
                      QStringLiteral("ширина всех столбцов (DefineColumn).")});
    }
    QStringList entries;
    const QString tableAlign = AlignWord(FAlignTable).mid(1);
    for (int r = 0; r < FRowsCount; ++r) {
        QStringList defs;
        QString first = QStringLiteral("\\trowd\\tr") + tableAlign + QStringLiteral("\\trgaph0\\trleft36");
        if (FAutoSize)
            first += QStringLiteral("\\trautofit1");
        defs << first;
        QString contents;
        int edge = 0;
        for (int c = 0; c < FColsCount; ++c) {
            QString borders;
            QString content;
            const std::optional<QString>* cell = nullptr;
            if (r < int(FRows.size()) && c < int(FRows[size_t(r)].size()))
                cell = &FRows[size_t(r)][size_t(c)];
            if (cell && cell->has_value()) {
                const QString& stored = **cell;
                const qsizetype bar = stored.indexOf(QLatin1Char('|'));
                borders = stored.left(bar);
                content = stored.mid(bar + 1);
            } else {
                borders = QStringLiteral("\\clbrdrl\\brdrth \\clbrdrr\\brdrth \\clbrdrt\\brdrth \\clbrdrb\\brdrth");
                content = QStringLiteral("\\pard\\intbl\\highlight0") + AlignWord(FAlignCurrent) + QStringLiteral(" \\cell");
            }
            edge += FAutoSize ? 100 : FCols.at(c).toInt();
            defs << borders + QStringLiteral("\\cellx%1").arg(edge);
            contents += content;
        }
        // Merges: horizontal words first, vertical words in front of them.
        if (r < FMergedHorz.size()) {
            for (const QString& line : FMergedHorz.at(r)) {
                int firstCol = line.section(QLatin1Char('|'), 0, 0).toInt();
                int lastCol = line.section(QLatin1Char('|'), 1, 1).toInt();
                if (firstCol >= FColsCount)
                    continue;
                lastCol = qMin(lastCol, FColsCount - 1);
                if (firstCol == lastCol)
                    continue;
                defs[firstCol + 1].prepend(QStringLiteral("\\clmgf"));
                for (int c = firstCol + 1; c <= lastCol; ++c)
                    defs[c + 1].prepend(QStringLiteral("\\clmrg"));
            }
        }
        for (int c = 0; c < FColsCount && c < FMergedVert.size(); ++c) {
            for (const QString& line : FMergedVert.at(c)) {
                const int firstRow = line.section(QLatin1Char('|'), 0, 0).toInt();
                int lastRow = line.section(QLatin1Char('|'), 1, 1).toInt();
                if (firstRow >= FRowsCount)
                    continue;
                lastRow = qMin(lastRow, FRowsCount - 1);
                if (firstRow == lastRow)
                    continue;
                if (r == firstRow)
                    defs[c + 1].prepend(QStringLiteral("\\clvmgf"));
                else if (r > firstRow && r <= lastRow)
                    defs[c + 1].prepend(QStringLiteral("\\clvmrg"));
            }
        }
        entries << defs.join(kCrLf) + kCrLf + contents + QStringLiteral("\\row\\pard");
    }
    FBody << entries;
    ForgetTable();
}

// ---- Output ----

void TKvRTFExport::ClearBody()
{
    FBody.clear();
    ForgetTable();
}

QString TKvRTFExport::PageWords() const
{
    QString w = QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6")
                    .arg(FPage.PageWidth())
                    .arg(FPage.PageHeight())
                    .arg(FPage.MarginLeft)
                    .arg(FPage.MarginRight)
                    .arg(FPage.MarginTop)
                    .arg(FPage.MarginBottom);
    if (FPage.PageOrientation() == poAlbum)
        w += QStringLiteral("\\lndscpsxn");
    return w;
}

QStringList TKvRTFExport::LoadPart(const QString& AFileName, bool ATitle) const
{
    if (!QFileInfo(KvResolvePath(AFileName)).isFile())
        Fail({ATitle ? QStringLiteral("Не найден файл с содержимым заголовка документа:")
                     : QStringLiteral("Не найден файл с содержимым завершающей части документа:"),
              AFileName});
    try {
        return ReadTextFile(KvResolvePath(AFileName)).split(QStringLiteral("\r\n"));
    } catch (const std::exception&) {
        Fail({ATitle ? QStringLiteral("Ошибка загрузки заголовочной части документа:")
                     : QStringLiteral("Ошибка загрузки завершающей части документа:"),
              AFileName});
    }
}

QString TKvRTFExport::ExchangeFields(const QString& AText) const
{
    if (!FOuterData || !FOuterData->Active() || FOuterData->IsEmpty())
        return AText;
    QString text = AText;
    for (int i = 0; i < FOuterData->FieldCount(); ++i) {
        TField* f = FOuterData->Fields(i);
        text.replace(QLatin1Char('[') + f->FieldName() + QLatin1Char(']'), ConvertText(f->AsString(), true));
    }
    return text;
}

QString TKvRTFExport::ProcessBuildInFuncs(const QString& AText) const
{
    QStringList names;
    for (const QString& line : FBuildInFuncs)
        names << line.section(QLatin1Char('='), 0, 0);
    QString out;
    qsizetype pos = 0;
    for (;;) {
        qsizetype best = -1;
        int bestName = -1;
        for (int n = 0; n < names.size(); ++n) {
            const qsizetype p = AText.indexOf(names.at(n) + QLatin1Char('('), pos);
            if (p >= 0 && (best < 0 || p < best)) {
                best = p;
                bestName = n;
            }
        }
        if (best < 0)
            break;
        const qsizetype open = best + names.at(bestName).size();
        const qsizetype close = AText.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0)
            break;
        out += AText.mid(pos, best - pos);
        const QString param = AText.mid(open + 1, close - open - 1);
        TDateTime value = 0;
        if (!TryStrToDateTime(param.trimmed(), value))
            value = 0;
        QString result;
        if (value != 0) {
            int y = 0, m = 0, d = 0;
            DecodeDate(value, y, m, d);
            switch (bestName) {
            case 0:
                result = QString::number(d);
                break;
            case 1:
                result = QString::number(m);
                break;
            case 2:
                result = QString::number(y);
                break;
            case 3:
                result = MonthNames().value(m - 1);
                break;
            case 4:
                result = MonthNames().value(m - 1).toUpper();
                break;
            }
        }
        out += result;
        pos = close + 1;
    }
    out += AText.mid(pos);
    return out;
}

QStringList TKvRTFExport::BuildRTF()
{
    QString title = FTitlePath;
    QString footer = FFooterPath;
    if (!FGlobalPath.isEmpty()) {
        if (!title.isEmpty())
            title = FGlobalPath + QLatin1Char('\\') + ExtractFileName(title);
        if (!footer.isEmpty())
            footer = FGlobalPath + QLatin1Char('\\') + ExtractFileName(footer);
    }
    if (FTableMode)
        Fail({QStringLiteral("Компонент находится в режиме создания таблицы."),
              QStringLiteral("Необходимо сначала закончить работу с таблицей, вызовом метода EndTable.")});
    // The font and colour tables as they stand after the body was written.
    QString fonts = QStringLiteral("{\\fonttbl");
    for (int n = 0; n < FFontsRoll.size(); ++n)
        fonts += QStringLiteral("{\\f%1\\fnil\\fcharset204 %2;}").arg(n).arg(FFontsRoll.at(n));
    fonts += QLatin1Char('}');
    QString colors = QStringLiteral("{\\colortbl;");
    for (const QString& c : FColorsRoll)
        colors += c + QLatin1Char(';');
    colors += QLatin1Char('}');

    QString footerText;
    if (!footer.isEmpty()) {
        footerText = LoadPart(footer, false).join(QStringLiteral("\r\n")).trimmed();
        const qsizetype p = footerText.indexOf(QLatin1String("\\pard"));
        if (p >= 0)
            footerText = footerText.mid(p, footerText.size() - 1 - p);
        footerText = ProcessBuildInFuncs(ExchangeFields(footerText));
    }
    QString titleText;
    if (!title.isEmpty()) {
        titleText = LoadPart(title, true).join(QStringLiteral("\r\n"));
        const qsizetype p = titleText.indexOf(QLatin1String("{\\colortbl"));
        if (p >= 0)
            titleText.insert(p, colors);
        titleText = titleText.trimmed();
        titleText.chop(1);
        titleText += QLatin1Char('\r') + PageWords();
        titleText = ProcessBuildInFuncs(ExchangeFields(titleText));
    }
    QStringList lines;
    if (!title.isEmpty())
        lines << titleText;
    lines << QStringLiteral("{\\rtf1\\ansi\\ansicpg1251");
    lines << PageWords();
    lines << fonts;
    lines << colors;
    lines << FBody;
    if (!footer.isEmpty())
        lines << footerText;
    lines << QStringLiteral("}");
    if (!title.isEmpty() || !footer.isEmpty())
        lines << QStringLiteral("}");
    return lines;
}

void TKvRTFExport::SaveRTFToFile(const QString& AFileName, bool AOpen)
{
    const QStringList lines = BuildRTF();
    QString name = AFileName;
    try {
        const QString ext = ExtractFileExt(name);
        if (ext.isEmpty())
            name += QStringLiteral(".rtf");
        else if (ext != QLatin1String(".rtf"))
            name = ChangeFileExt(name, QStringLiteral(".rtf"));
        WriteFileAtomic(KvResolvePath(name), TCp1251::Encode(lines.join(kCrLf) + kCrLf, name));
    } catch (const std::exception& e) {
        Fail({QStringLiteral("Ошибка сохранения документа в файл:"), name, QString(),
              ExceptionMessage(e)});
    }
    if (!AOpen || !QFileInfo(KvResolvePath(name)).isFile())
        return;
    // The document is written: a desktop that cannot show it does not make the save a failure.
    KvOpenSavedDocument(name, QStringLiteral("RTF - экспорт."));
}

void TKvRTFExport::SaveRTFToFile(bool AQuery, bool AOpen)
{
    QString name = FFileName;
    if (!FGlobalPath.isEmpty() && !name.isEmpty())
        name = FGlobalPath + QLatin1Char('\\') + ExtractFileName(name);
    if (AQuery) {
        // The dialog starts in the user's documents with the output's file name proposed.
        const QString chosen = Dialogs().SaveFileName(QStringLiteral("RTF Формат|*.rtf"), KvDocumentsFolder(),
                                                      QStringLiteral("rtf"), ExtractFileName(name));
        if (chosen.isEmpty())
            return;
        name = chosen;
    }
    if (name.isEmpty())
        Fail({QStringLiteral("Не задано имя выходного файля (поле OutPutFile).")});
    SaveRTFToFile(name, AOpen);
}

void TKvRTFExport::GetBuildInFuncs(QStringList* AStrings) const
{
    if (!AStrings)
        return;
    for (const QString& line : FBuildInFuncs)
        *AStrings << line.section(QLatin1Char('='), 0, 0);
}

QString TKvRTFExport::GetDescrBuildInFunc(const QString& AFuncName) const
{
    for (const QString& line : FBuildInFuncs)
        if (line.section(QLatin1Char('='), 0, 0) == AFuncName)
            return line.section(QLatin1Char('='), 1);
    return QString();
}
