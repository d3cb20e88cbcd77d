#include "cube/CubeExport.h"

#include "cube/CubeEngine.h"
#include "cube/CubeEngineViews.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"
#include "framework/text/TextFile.h"

#include <QCoreApplication>

#include <cmath>

QString& CubeExportMeta()
{
    static QString meta = QStringLiteral("content=\"text/html; charset=windows-1251\" http-equiv=Content-Type");
    return meta;
}

TCubeExport::TCubeExport(QObject* AOwner) : TComponent(AOwner), FMeta(CubeExportMeta()) {}

QString TCubeExport::TagLine(int indent, const QString& name, bool closing, const QString& attributes)
{
    QString s = QString(indent, QLatin1Char(' ')) + QLatin1Char('<');
    if (closing)
        s += QLatin1Char('/');
    s += name;
    if (!attributes.isEmpty())
        s += QLatin1Char(' ') + attributes;
    return s + QLatin1Char('>');
}

QString TCubeExport::HtmlColor(TColor color)
{
    const quint32 c = quint32(IsSystemColor(color) ? ColorToRgbFixed(color) : color);
    const quint32 rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QString TCubeExport::StyleLine(int indent, const QString& name, TColor background, TColor text, bool bold,
                               TAlignment alignment)
{
    QString s = QString(indent, QLatin1Char(' ')) + QLatin1Char('.') + name + QStringLiteral("{background-color: #") +
                HtmlColor(background) + QStringLiteral("; color: #") + HtmlColor(text) + QLatin1Char(';');
    if (bold)
        s += QStringLiteral(" font-weight: bold;");
    switch (alignment) {
    case taLeftJustify:
        s += QStringLiteral(" text-align: left;");
        break;
    case taRightJustify:
        s += QStringLiteral(" text-align: right;");
        break;
    default:
        s += QStringLiteral(" text-align: center;");
        break;
    }
    return s + QLatin1Char('}');
}

QString TCubeExport::CellLine(int indent, const QString& attributes, const QString& text)
{
    QString s = QString(indent, QLatin1Char(' ')) + QStringLiteral("<td");
    if (!attributes.isEmpty())
        s += QLatin1Char(' ') + attributes;
    return s + QLatin1Char('>') + text + QStringLiteral("</td>");
}

QString TCubeExport::Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            if (TCp1251::CanEncode(c))
                out += c;
            else
                out += QStringLiteral("&#%1;").arg(c.unicode());
        }
    }
    return out;
}

QString TCubeExport::CellText(double AValue)
{
    // Two decimals while the whole part has at most 15 digits; a larger value has no more digits
    // to show than 15 and is written by them with its exponent ("1,23456789012346E18").
    if (std::fabs(AValue) >= 1E15)
        return FloatToStr(AValue);
    return FormatFloat(QStringLiteral("0.00"), AValue);
}

double TCubeExport::CellByType(int ACol, int ARow, TCubeGridCasesShowMethod ACasesShowMethod) const
{
    if (!FCubeEngine || !FCubeEngine->Active())
        return 0;
    const TCubeGridCells& cells = FCubeEngine->CubeGridCells();
    const double value = cells.Cells(ACol, ARow).Value;
    double total = 0;
    switch (ACasesShowMethod) {
    case csmValues:
        return value;
    case csmPercentByCol:
        total = cells.Cells(ACol, cells.RowCount() - 1).Value;
        break;
    case csmPercentByRow: {
        const int f = qMax(FVisibleCaseCount, 1);
        total = cells.Cells(cells.ColCount() - f + ACol % f, ARow).Value;
        break;
    }
    }
    return total == 0 ? 0 : value / total * 100;
}

QString TCubeExport::BuildDocument()
{
    const TCubeEngineCells& cells = FCubeEngine->CubeEngineCells();
    const int caseOffset = FVisibleCaseCount == 1 ? 0 : 1;
    const int rowDims = FCubeEngine->RowHeaders().DimensionCount();
    const int colDims = FCubeEngine->ColHeaders().DimensionCount();
    const QString title = Escape(FTitle);
    QStringList lines;
    lines << TagLine(0, QStringLiteral("html"), false) << TagLine(0, QStringLiteral("meta"), false, FMeta)
          << TagLine(0, QStringLiteral("title"), false) + title + TagLine(0, QStringLiteral("title"), true)
          << TagLine(0, QStringLiteral("style"), false, QStringLiteral("type=\"text/css\""))
          << StyleLine(1, QStringLiteral("h"), FColorHeader, clBlack, false, taLeftJustify)
          << StyleLine(1, QStringLiteral("r"), FColorResult, clBlack, false, taRightJustify)
          << StyleLine(1, QStringLiteral("c"), FColorCell, clBlack, false, taRightJustify)
          << TagLine(0, QStringLiteral("style"), true) << TagLine(0, QStringLiteral("body"), false)
          << TagLine(0, QStringLiteral("table"), false, QStringLiteral("border=0 CELLPADDING=2 CELLSPACING=0"))
          << TagLine(0, QStringLiteral("tr"), false) << TagLine(0, QStringLiteral("td"), false, QStringLiteral("border=0"))
          << title << TagLine(0, QStringLiteral("td"), true) << TagLine(0, QStringLiteral("tr"), true)
          << TagLine(0, QStringLiteral("table"), true)
          << TagLine(0, QStringLiteral("table"), false, QStringLiteral("border=1 CELLPADDING=2 CELLSPACING=0"));
    const qint64 colCount = cells.ColCount();
    const qint64 rowCount = cells.RowCount();
    for (qint64 r = 0; r < rowCount; ++r) {
        lines << TagLine(1, QStringLiteral("tr"), false);
        for (qint64 c = 0; c < colCount; ++c) {
            const TCubeCell cell = cells.Cells(c, r);
            if (!(cell.Border & chbTop) || !(cell.Border & chbLeft))
                continue;
            const bool result = cell.CellType & ctResult;
            qint64 x = 0;
            qint64 y = 0;
            if (result) {
                for (qint64 i = c + 1; i < colCount; ++i) {
                    if (cells.Cells(i, r).Border & chbLeft)
                        break;
                    ++x;
                }
                for (qint64 i = r + 1; i < rowCount - 1; ++i) {
                    if (cells.Cells(c, i).Border & chbTop)
                        break;
                    ++y;
                }
            } else {
                qint64 i = c;
                while (!(cells.Cells(i, r).Border & chbRight))
                    ++i; // leaves the table with the engine's index error
                x = i - c;
                i = r;
                while (!(cells.Cells(c, i).Border & chbBottom))
                    ++i;
                y = i - r;
            }
            QString attributes;
            if (x > 0)
                attributes += QStringLiteral("COLSPAN=%1 ").arg(x + 1);
            if (y > 0)
                attributes += QStringLiteral("ROWSPAN=%1 ").arg(y + 1);
            if (cell.CellType & ctHeader)
                attributes += QStringLiteral("class=\"h\"");
            else if (result)
                attributes += QStringLiteral("class=\"r\"");
            else
                attributes += QStringLiteral("class=\"c\"");
            QString text;
            if (cell.CellType & ctHeader) {
                text = cell.ValueStr.isEmpty() ? QStringLiteral("&nbsp;") : Escape(cell.ValueStr);
            } else if (cell.Value == 0) {
                text = QStringLiteral("0");
            } else {
                text = CellText(CellByType(int(c - rowDims), int(r - colDims - caseOffset), FCaseShowAs));
            }
            lines << CellLine(2, attributes, text);
        }
        lines << TagLine(1, QStringLiteral("tr"), true);
        if (OnExportRow)
            OnExportRow(this);
    }
    lines << TagLine(0, QStringLiteral("table"), true) << TagLine(0, QStringLiteral("body"), true)
          << TagLine(0, QStringLiteral("html"), true);
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool TCubeExport::Execute()
{
    FLastError.clear();
    if (!FCubeEngine) {
        FLastError = QStringLiteral("Нет данных куба");
        return false;
    }
    if (BeforeExport)
        BeforeExport(this);
    FVisibleCaseCount = 0;
    for (int i = 0; i < FCubeEngine->Cases().Count(); ++i)
        if (FCubeEngine->Cases().Items(i)->Visible())
            ++FVisibleCaseCount;
    bool ok = false;
    try {
        WriteFileAtomic(FFileName, TCp1251::Encode(BuildDocument()));
        ok = true;
    } catch (const std::exception& e) {
        FLastError = ExceptionMessage(e);
        qCWarning(lcKvCube) << "cube export to" << FFileName << "failed:" << FLastError;
    }
    if (AfterExport)
        AfterExport(this);
    return ok;
}
