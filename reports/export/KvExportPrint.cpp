// PDF (QPdfWriter, page by page), dBase III (shapelib) and Word RTF writers, and the writer factory.
#include "reports/export/KvExportWriters_p.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/text/Cp1251.h"
#include "framework/text/RtfText.h"
#include "reports/KvRTFExport.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>

#include <shapefil.h>

#include <cmath>

// ---- PDF ----

namespace {
constexpr int kPdfDpi = 300;
constexpr int kCellPad = 12; // device units at 300 dpi, about 1 mm

// Cell text wraps between words, and inside a word only when the word is wider than the cell.
QTextOption WrapOption(Qt::Alignment AAlign)
{
    QTextOption o(AAlign);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}
}

TKvPdfExporter::TKvPdfExporter(const QString& AFileName, const TKvExportOptions& AOptions)
    : FOptions(AOptions), FTarget(AFileName)
{
    FFile = std::make_unique<QFile>(FTarget.TempName());
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Truncate))
        KvExportFail(KvExportWriteError(AFileName, FFile->errorString()));
}

TKvPdfExporter::~TKvPdfExporter()
{
    if (FPainter && FPainter->isActive())
        FPainter->end();
}

void TKvPdfExporter::Begin(const QVector<TKvExportColumn>& AColumns)
{
    FColumns = AColumns;
    FWriter = std::make_unique<QPdfWriter>(FFile.get());
    FWriter->setResolution(kPdfDpi);
    FWriter->setTitle(KvExportBaseName(FTarget.FileName()));
    FWriter->setCreator(QStringLiteral("Ulvo"));
    // The margins in inches: left 1.17, right 0.57, top and bottom 0.78.
    FWriter->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                       AColumns.size() > 6 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(1.17, 0.78, 0.57, 0.78), QPageLayout::Inch));
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FWriter.get()))
        KvExportFail(KvExportWriteError(FTarget.FileName(), QStringLiteral("не удалось начать документ PDF")));
    const QRect page = FWriter->pageLayout().paintRectPixels(kPdfDpi);
    FPageWidth = page.width();
    FPageHeight = page.height();
    // Column widths from the captions and the types, scaled to the page width.
    const QFontMetrics fm(FOptions.DataFont.ToQFont(), FWriter.get());
    QVector<double> want;
    double total = 0, fixed = 0;
    for (const TKvExportColumn& c : AColumns) {
        const bool memo = c.DataType == ftMemo || c.DataType == ftFmtMemo;
        const int chars = KvIsDateType(c.DataType) ? 12 : KvIsNumberType(c.DataType) ? 10 : memo ? 40 : qBound(6, c.Size, 40);
        const double w = qMax(fm.horizontalAdvance(QString(chars, QLatin1Char('0'))),
                              QFontMetrics(FOptions.HeaderFont.ToQFont(), FWriter.get()).horizontalAdvance(c.Caption)) +
                         2 * kCellPad;
        want.append(w);
        total += w;
        if (KvIsDateType(c.DataType) || KvIsNumberType(c.DataType))
            fixed += w;
    }
    // Numbers and dates keep their width; the texts share the rest of the page and wrap.
    const double textScale = total - fixed > 0 ? qMax(0.2, (FPageWidth - fixed) / (total - fixed)) : 1.0;
    double scaled = 0;
    for (int i = 0; i < want.size(); ++i) {
        if (!(KvIsDateType(AColumns[i].DataType) || KvIsNumberType(AColumns[i].DataType)))
            want[i] *= textScale;
        scaled += want[i];
    }
    int x = 0;
    for (double w : want) {
        const int cw = scaled > 0 ? int(w * FPageWidth / scaled) : FPageWidth;
        FX.append(x);
        FW.append(cw);
        x += cw;
    }
    FPageNo = 1;
    FY = 0;
    FStarted = true;
    DrawLines(FOptions.HeaderLines);
    DrawCaptions();
}

void TKvPdfExporter::NewPage()
{
    if (!FWriter->newPage())
        KvExportFail(KvExportWriteError(FTarget.FileName(), QStringLiteral("не удалось начать страницу")));
    ++FPageNo;
    FY = 0;
}

void TKvPdfExporter::DrawLines(const QStringList& ALines)
{
    const QFont font = FOptions.HeaderFont.ToQFont();
    FPainter->setFont(font);
    FPainter->setPen(ColorToQColor(FOptions.HeaderFont.Color == clWindowText ? clBlack : FOptions.HeaderFont.Color));
    for (const QString& line : ALines) {
        const QRect r = FPainter->boundingRect(QRect(0, 0, FPageWidth, FPageHeight), Qt::TextWordWrap, line);
        if (FY + r.height() > FPageHeight && FY > 0)
            NewPage();
        FPainter->drawText(QRect(0, FY, FPageWidth, r.height()), Qt::TextWordWrap, line);
        FY += r.height();
    }
    if (!ALines.isEmpty())
        FY += kCellPad;
}

int TKvPdfExporter::RowHeight(const QStringList& ATexts, const QFont& AFont) const
{
    const QFontMetrics fm(AFont, FWriter.get());
    int h = fm.height();
    FPainter->setFont(AFont);
    for (int i = 0; i < ATexts.size(); ++i) {
        const QRectF r = FPainter->boundingRect(QRectF(0, 0, FW[i] - 2 * kCellPad, 1 << 20), ATexts[i], WrapOption(Qt::AlignLeft));
        h = qMax(h, int(std::ceil(r.height())));
    }
    return qMin(h + 2 * kCellPad, FPageHeight / 2);
}

void TKvPdfExporter::DrawRow(const QStringList& ATexts, const QFont& AFont, bool ACaptions)
{
    const int h = RowHeight(ATexts, AFont);
    if (FY + h > FPageHeight) {
        NewPage();
        if (!ACaptions)
            DrawCaptions();
    }
    FPainter->setFont(AFont);
    const TFont& tf = ACaptions ? FOptions.HeaderFont : FOptions.DataFont;
    for (int i = 0; i < ATexts.size(); ++i) {
        const QRect cell(FX[i], FY, FW[i], h);
        if (ACaptions)
            FPainter->fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
        FPainter->setPen(QPen(Qt::black, 2));
        FPainter->drawRect(cell);
        FPainter->setPen(ColorToQColor(tf.Color == clWindowText ? clBlack : tf.Color));
        const Qt::Alignment align = Qt::AlignTop | (ACaptions ? Qt::AlignHCenter
                                                              : (KvIsNumberType(FColumns[i].DataType) ? Qt::AlignRight : Qt::AlignLeft));
        FPainter->save();
        FPainter->setClipRect(cell);
        FPainter->drawText(QRectF(cell.adjusted(kCellPad, kCellPad, -kCellPad, -kCellPad)), ATexts[i], WrapOption(align));
        FPainter->restore();
    }
    FY += h;
}

void TKvPdfExporter::DrawCaptions()
{
    QStringList caps;
    for (const TKvExportColumn& c : FColumns)
        caps << c.Caption;
    QFont f = FOptions.HeaderFont.ToQFont();
    f.setBold(true);
    DrawRow(caps, f, true);
}

void TKvPdfExporter::Record(const QVector<TKvExportValue>& AValues)
{
    QStringList texts;
    for (const TKvExportValue& v : AValues)
        texts << (v.IsNull() ? QString() : QString(v.Text).remove(QLatin1Char('\r')));
    DrawRow(texts, FOptions.DataFont.ToQFont(), false);
}

void TKvPdfExporter::End()
{
    FY += kCellPad;
    DrawLines(FOptions.FooterLines);
    FPainter->end();
    FWriter.reset();
    if (!FFile->flush())
        KvExportFail(KvExportWriteError(FTarget.FileName(), FFile->errorString()));
    FFile->close();
    FTarget.Commit();
}

void TKvPdfExporter::Stop()
{
    if (FPainter && FPainter->isActive())
        FPainter->end();
    FWriter.reset();
    if (FFile)
        FFile->close();
    FTarget.Discard();
}

// ---- dBase III ----

namespace {
// shapelib tells its errors in English on standard error; the user hears of them from the writer in
// Russian, and the library's own words go to the log.
void DbfLibraryError(const char* AMessage) { qCDebug(lcKvReports, "shapelib: %s", AMessage); }
} // namespace

TKvDbfExporter::TKvDbfExporter(const QString& AFileName, const TKvExportOptions& AOptions)
    : FOptions(AOptions), FTarget(AFileName, QStringLiteral(".dbf"))
{
}

TKvDbfExporter::~TKvDbfExporter() { Close(); }

void TKvDbfExporter::Close()
{
    if (FDbf) {
        DBFClose(static_cast<DBFHandle>(FDbf));
        FDbf = nullptr;
    }
}

QList<QByteArray> TKvDbfExporter::FieldNames(const QVector<TKvExportColumn>& AColumns)
{
    QList<QByteArray> names;
    for (const TKvExportColumn& c : AColumns) {
        QString base = c.FieldName.toUpper();
        for (QChar& ch : base)
            if (!ch.isLetterOrNumber() || !TCp1251::CanEncode(ch))
                ch = QLatin1Char('_');
        QByteArray name = TCp1251::Encode(base).left(10);
        if (name.isEmpty())
            name = "F";
        for (int n = 1; names.contains(name); ++n) {
            const QByteArray suffix = QByteArray::number(n);
            name = TCp1251::Encode(base).left(10 - suffix.size()) + suffix;
        }
        names << name;
    }
    return names;
}

void TKvDbfExporter::Begin(const QVector<TKvExportColumn>& AColumns)
{
    FColumns = AColumns;
    // Language driver 201 (0xC9) is Russian Windows, code page 1251.
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = DbfLibraryError;
    DBFHandle h = DBFCreateLL(QFile::encodeName(FTarget.TempName()).constData(), "LDID/201", &hooks);
    if (!h)
        KvExportFail(KvExportWriteError(FTarget.FileName(), QStringLiteral("не удалось создать таблицу dBase")));
    FDbf = h;
    const QList<QByteArray> names = FieldNames(AColumns);
    for (int i = 0; i < AColumns.size(); ++i) {
        const TKvExportColumn& c = AColumns[i];
        int r;
        int width;
        if (KvIsIntegerType(c.DataType)) {
            width = c.DataType == ftLargeint ? 19 : 11;
            r = DBFAddField(h, names[i].constData(), FTInteger, width, 0);
        } else if (KvIsNumberType(c.DataType)) {
            const int decimals = c.DataType == ftFloat ? 6 : 4;
            width = 20;
            r = DBFAddField(h, names[i].constData(), FTDouble, width, decimals);
        } else if (c.DataType == ftBoolean) {
            width = 1;
            r = DBFAddField(h, names[i].constData(), FTLogical, width, 0);
        } else if (c.DataType == ftDate || c.DataType == ftDateTime || c.DataType == ftTimeStamp) {
            width = 8;
            r = DBFAddNativeFieldType(h, names[i].constData(), 'D', width, 0);
        } else {
            // dBase III keeps at most 254 characters in a field; longer texts (memos) are cut there.
            width = c.Size > 0 && c.Size <= 254 && c.DataType != ftMemo && c.DataType != ftFmtMemo ? c.Size : 254;
            r = DBFAddField(h, names[i].constData(), FTString, width, 0);
        }
        if (r < 0)
            KvExportFail(KvExportWriteError(FTarget.FileName(),
                                            QStringLiteral("не удалось добавить поле '%1'").arg(c.FieldName)));
        FWidths.append(width);
    }
    FRow = 0;
}

void TKvDbfExporter::Record(const QVector<TKvExportValue>& AValues)
{
    DBFHandle h = static_cast<DBFHandle>(FDbf);
    bool ok = true;
    for (int i = 0; i < AValues.size(); ++i) {
        const TKvExportValue& v = AValues[i];
        const TFieldType type = FColumns[i].DataType;
        if (v.IsNull()) {
            // Blanks are dBase's empty value; readers take the library's "*" filling as a number.
            char blank[] = "";
            if (type == ftBoolean)
                ok = DBFWriteNULLAttribute(h, FRow, i) && ok;
            else
                ok = DBFWriteAttributeDirectly(h, FRow, i, blank) && ok;
        } else if (KvIsIntegerType(type) && v.Value.typeId() != QMetaType::Double) {
            // Every digit, right-aligned as dBase keeps numbers (a double would round past 15 digits).
            QByteArray digits = KvExportNumberText(v).toLatin1();
            if (digits.size() > FWidths[i])
                KvExportFail(KvExportWriteError(FTarget.FileName(), QStringLiteral("число %1 не помещается в поле '%2'")
                                                                         .arg(QString::fromLatin1(digits), FColumns[i].FieldName)));
            digits = digits.rightJustified(FWidths[i], ' ');
            ok = DBFWriteAttributeDirectly(h, FRow, i, digits.data()) && ok;
        } else if (KvIsNumberType(type)) {
            ok = DBFWriteDoubleAttribute(h, FRow, i, KvExportNumber(v)) && ok;
        } else if (type == ftBoolean) {
            ok = DBFWriteLogicalAttribute(h, FRow, i, v.Value.toBool() ? 'T' : 'F') && ok;
        } else if (type == ftDate || type == ftDateTime || type == ftTimeStamp) {
            const QByteArray d = KvIsoDate(KvExportNumber(v), ftDate).remove(QLatin1Char('-')).toLatin1();
            QByteArray bytes = d;
            ok = DBFWriteAttributeDirectly(h, FRow, i, bytes.data()) && ok;
        } else {
            QString text = v.Text;
            text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QByteArray bytes = TCp1251::Encode(text.left(FWidths[i]), FColumns[i].FieldName);
            // The library reports a cut text as a failure; the cut is wanted here.
            DBFWriteStringAttribute(h, FRow, i, bytes.constData());
        }
    }
    if (!ok)
        KvExportFail(KvExportWriteError(FTarget.FileName(), QStringLiteral("не удалось записать запись %1").arg(FRow + 1)));
    ++FRow;
}

void TKvDbfExporter::End()
{
    Close();
    if (QFileInfo(FTarget.TempName()).size() == 0)
        KvExportFail(KvExportWriteError(FTarget.FileName(), QStringLiteral("таблица dBase не записана")));
    FTarget.Commit();
}

void TKvDbfExporter::Stop()
{
    Close();
    FTarget.Discard();
}

// ---- RTF ----

TKvRtfExporter::TKvRtfExporter(const QString& AFileName, const TKvExportOptions& AOptions)
    : FOptions(AOptions), FTarget(AFileName)
{
    FStream = std::make_unique<TKvTextStream>(FTarget.TempName());
}

TKvRtfExporter::~TKvRtfExporter() = default;

QString TKvRtfExporter::Text(const QString& AText) const
{
    // Line ends inside a value become line breaks of the cell.
    TRtfTextRules rules;
    rules.LineEnd = TRtfLineEnd::Line;
    return RtfEscape(AText, rules);
}

QString TKvRtfExporter::Row(const QStringList& ATexts, bool ACaptions) const
{
    QString out = FRowHead;
    if (ACaptions)
        out.replace(QStringLiteral("\\trowd"), QStringLiteral("\\trowd\\trhdr"));
    for (int i = 0; i < ATexts.size(); ++i) {
        const bool right = !ACaptions && KvIsNumberType(FColumns[i].DataType);
        out += QStringLiteral("\\pard\\intbl") + (ACaptions ? QStringLiteral("\\qc") : right ? QStringLiteral("\\qr") : QStringLiteral("\\ql")) +
               (ACaptions ? QStringLiteral("\\f0\\fs%1\\b ").arg(FOptions.HeaderFont.Size * 2)
                          : QStringLiteral("\\f1\\fs%1 ").arg(FOptions.DataFont.Size * 2)) +
               Text(ATexts[i]) + (ACaptions ? QStringLiteral("\\b0\\cell") : QStringLiteral("\\cell")) + QStringLiteral("\r\n");
    }
    return out + QStringLiteral("\\row\r\n");
}

void TKvRtfExporter::Begin(const QVector<TKvExportColumn>& AColumns)
{
    FColumns = AColumns;
    // A4 with the report writer's margins; the table fills the width between them.
    const TRTFPage page;
    const int width = page.PageWidth() - page.MarginLeft - page.MarginRight;
    QVector<int> want;
    int total = 0;
    for (const TKvExportColumn& c : AColumns) {
        const bool memo = c.DataType == ftMemo || c.DataType == ftFmtMemo;
        const int chars = KvIsDateType(c.DataType) ? 12 : KvIsNumberType(c.DataType) ? 10 : memo ? 40 : qBound(6, c.Size, 40);
        const int w = qMax(chars, int(c.Caption.size()));
        want << w;
        total += w;
    }
    FRowHead = QStringLiteral("\\trowd\\trgaph60\\trleft0");
    int x = 0;
    for (int w : want) {
        x += total > 0 ? w * width / total : width;
        FRowHead += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                                   "\\clbrdrr\\brdrs\\brdrw10\\cellx%1").arg(x);
    }
    FRowHead += QStringLiteral("\r\n");
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\r\n{\\fonttbl{\\f0\\fnil\\fcharset204 %1;}"
                                 "{\\f1\\fnil\\fcharset204 %2;}}\r\n")
                      .arg(TKvRTFExport::ConvertText(FOptions.HeaderFont.Name), TKvRTFExport::ConvertText(FOptions.DataFont.Name));
    out += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6\r\n")
               .arg(page.PageWidth())
               .arg(page.PageHeight())
               .arg(page.MarginLeft)
               .arg(page.MarginRight)
               .arg(page.MarginTop)
               .arg(page.MarginBottom);
    for (const QString& line : FOptions.HeaderLines)
        out += QStringLiteral("\\pard\\f0\\fs%1 ").arg(FOptions.HeaderFont.Size * 2) + Text(line) + QStringLiteral("\\par\r\n");
    QStringList caps;
    for (const TKvExportColumn& c : AColumns)
        caps << c.Caption;
    out += Row(caps, true);
    FStream->Write(out);
}

void TKvRtfExporter::Record(const QVector<TKvExportValue>& AValues)
{
    QStringList texts;
    for (const TKvExportValue& v : AValues)
        texts << (v.IsNull() ? QString() : v.Text);
    FStream->Write(Row(texts, false));
}

void TKvRtfExporter::End()
{
    QString out = QStringLiteral("\\pard\\par\r\n");
    for (const QString& line : FOptions.FooterLines)
        out += QStringLiteral("\\pard\\f0\\fs%1 ").arg(FOptions.HeaderFont.Size * 2) + Text(line) + QStringLiteral("\\par\r\n");
    FStream->Write(out + QStringLiteral("}\r\n"));
    FStream->Close();
    FTarget.Commit();
}

void TKvRtfExporter::Stop()
{
    FStream.reset();
    FTarget.Discard();
}

// ---- Factory ----

std::unique_ptr<IKvExporter> KvCreateExporter(TKvExportFormat AFormat, const QString& AFileName,
                                              const TKvExportOptions& AOptions)
{
    switch (AFormat) {
    case xfExcel: return std::make_unique<TKvXlsExporter>(AFileName, AOptions);
    case xfWord: return std::make_unique<TKvRtfExporter>(AFileName, AOptions);
    case xfHTML: return std::make_unique<TKvHtmlExporter>(AFileName, AOptions);
    case xfXML: return std::make_unique<TKvXmlExporter>(AFileName, AOptions);
    case xfDBase: return std::make_unique<TKvDbfExporter>(AFileName, AOptions);
    case xfASCII: return std::make_unique<TKvAsciiExporter>(AFileName, AOptions);
    case xfSQL: return std::make_unique<TKvSqlExporter>(AFileName, AOptions);
    case xfClipboard: return std::make_unique<TKvClipboardExporter>(AOptions);
    case xfWord2007: return std::make_unique<TKvZipXmlExporter>(TKvZipXmlExporter::zkDocx, AFileName, AOptions);
    case xfExcel2007: return std::make_unique<TKvXlsxExporter>(AFileName, AOptions);
    case xfODT: return std::make_unique<TKvZipXmlExporter>(TKvZipXmlExporter::zkOdt, AFileName, AOptions);
    case xfODS: return std::make_unique<TKvZipXmlExporter>(TKvZipXmlExporter::zkOds, AFileName, AOptions);
    case xfPDF: return std::make_unique<TKvPdfExporter>(AFileName, AOptions);
    }
    KvExportFail(QStringLiteral("Неизвестный формат экспорта %1").arg(int(AFormat)));
}

QString KvExportExtension(TKvExportFormat AFormat, TKvAsciiType AType)
{
    static const char* const ext[KvExportFormatCount] = {"xls", "rtf", "html", "xml", "dbf", "",    "sql",
                                                         "",    "docx", "xlsx", "odt", "ods", "pdf"};
    if (AFormat == xfASCII) {
        static const char* const text[4] = {"csv", "dif", "syl", "txt"};
        return QString::fromLatin1(text[qBound(0, int(AType), 3)]);
    }
    if (AFormat < 0 || AFormat >= KvExportFormatCount)
        return QString();
    return QString::fromLatin1(ext[AFormat]);
}

TKvExportOptions KvDefaultExportOptions(TKvExportFormat AFormat)
{
    TKvExportOptions o;
    auto font = [](const char* name, int height) {
        TFont f;
        f.Name = QString::fromLatin1(name);
        f.SetHeight(-height);
        f.Color = clBlack;
        f.Charset = 204;
        return f;
    };
    switch (AFormat) {
    case xfExcel2007: case xfWord2007:
        o.HeaderFont = o.DataFont = font("Calibri", 15);
        break;
    case xfExcel:
        o.HeaderFont = o.DataFont = font("Arial", 13);
        o.SheetName = QStringLiteral("Sheet 1");
        o.PageFooter = QStringLiteral("Page &P of &N");
        break;
    default:
        o.HeaderFont = o.DataFont = font("Arial", 13);
    }
    if (AFormat == xfExcel2007)
        o.SheetName = QStringLiteral("sheet1");
    if (AFormat == xfODS)
        o.SheetName = QStringLiteral("Страница 1");
    if (AFormat == xfODT)
        o.SheetName = QStringLiteral("Таблица 1");
    if (AFormat == xfClipboard)
        o.Separator = QLatin1Char(';');
    return o;
}
