#include "reports/KvSheetReport.h"

#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/DataSet.h"
#include "framework/platform/Paths.h"
#include "framework/text/FormatSettings.h"
#include "reports/export/KvExporter.h"

#include <QFileInfo>

#include <algorithm>
#include <QScopeGuard>

using KvOffice::TCellRect;

TKvSheetReport::TKvSheetReport(QObject* AOwner) : TKvOfficeReport(AOwner) {}

TKvSheetReport::~TKvSheetReport()
{
    Close();
}

void TKvSheetReport::RaiseNotInstalled(const QString& ADetails)
{
    throw EExcelNotInstalled(QStringLiteral("LibreOffice Calc не установлен на вашем компьютере. ") + ADetails);
}

// ---- Cells ----

bool TKvSheetReport::FindInterval(const QString& ATagStart, const QString& ATagEnd, TCellRect* ARect)
{
    QPoint start;
    QPoint finish;
    if (!FindMarker(ATagStart, &start) || !FindMarker(ATagEnd, &finish))
        return false;
    ARect->Left = std::min(start.x(), finish.x());
    ARect->Right = std::max(start.x(), finish.x());
    ARect->Top = std::min(start.y(), finish.y());
    ARect->Bottom = std::max(start.y(), finish.y());
    return true;
}

namespace {

// A date-time format of this system's own ("dd.mm.yyyy hh:nn") as a spreadsheet's format code
// ("dd.mm.yyyy hh:mm"); empty for a format with more than numbers of days, months, years, hours,
// minutes and seconds between separators (names of days and months are spelt otherwise there).
QString SheetDateCode(const QString& AFormat)
{
    const QString format = AFormat.toLower();
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        const bool letter = QStringLiteral("dmhns").contains(c);
        if (letter ? run > 2 : c == QLatin1Char('y') ? run != 2 && run != 4 : !QStringLiteral(".:/ -").contains(c))
            return QString();
        i += run;
    }
    QString code = format;
    code.replace(QLatin1Char('n'), QLatin1Char('m'));
    return code;
}

// The spreadsheet's format code that shows the day number AValue as the text AShown: the field's
// own format (AFormat) when it has one a spreadsheet can show, else the common forms of dates and
// times; empty when none of them gives that text.
QString SheetDateFormat(double AValue, const QString& AFormat, const QString& AShown)
{
    // Day numbers before 1 March 1900 are not the same day in every spreadsheet (one counts a
    // 29 February 1900): such a date stays a text. A time alone lies within day 0 and is shown
    // without a date.
    if (AValue < 0 || (AValue >= 1 && AValue < 61))
        return QString();
    QStringList forms;
    if (!AFormat.trimmed().isEmpty())
        forms << AFormat;
    forms << QStringLiteral("dd.mm.yyyy") << QStringLiteral("dd.mm.yyyy hh:nn:ss") << QStringLiteral("hh:nn:ss")
          << QStringLiteral("dd.mm.yyyy hh:nn") << QStringLiteral("hh:nn") << QStringLiteral("dd.mm.yy");
    const QString shown = AShown.trimmed();
    for (const QString& form : forms) {
        const QString code = SheetDateCode(form);
        if (code.isEmpty() || (AValue < 1 && (code.contains(QLatin1Char('d')) || code.contains(QLatin1Char('y')))))
            continue;
        if (FormatDateTime(form, AValue) == shown)
            return code;
    }
    return QString();
}

} // namespace

void TKvSheetReport::NoteNumber(int ACol, int ARow, const TTagNumber& ANumber, const QString& AShown)
{
    const TFieldType type = TFieldType(ANumber.DataType);
    if (type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp) {
        // A date written as a date with its format, as the window showed it; one that no format
        // shows as that text stays a text.
        const QString format = SheetDateFormat(ANumber.Value, ANumber.DisplayFormat, AShown);
        if (!format.isEmpty())
            FNumbers.insert(QPoint(ACol, ARow), {ANumber.Value, format, AShown});
        else
            FNumbers.remove(QPoint(ACol, ARow));
        return;
    }
    TKvExportColumn column;
    column.DataType = TFieldType(ANumber.DataType);
    column.Precision = ANumber.Precision;
    column.DisplayFormat = ANumber.DisplayFormat;
    QString format = KvSheetNumberFormat(column);
    // Without a format of its own the number shows as the window's general form ("904,2").
    if (format.isEmpty())
        format = QStringLiteral("General");
    FNumbers.insert(QPoint(ACol, ARow), {ANumber.Value, format, AShown});
}

void TKvSheetReport::WriteValue(int ACol, int ARow, const QString& AValue)
{
    const auto number = FNumbers.constFind(QPoint(ACol, ARow));
    if (number != FNumbers.constEnd() && !AValue.trimmed().isEmpty() && AValue.trimmed() == number->Shown.trimmed())
        Doc()->SetCellValue(ACol, ARow, number->Value, number->Format);
    else
        Doc()->SetCellText(ACol, ARow, AValue);
}

void TKvSheetReport::LoadBlock(const TCellRect& ARect)
{
    FlushBlock();
    FBlock.Cells = Doc()->ReadCells(ARect);
    FBlock.Rect = ARect;
    FBlock.Dirty = QVector<bool>(FBlock.Cells.size(), false);
    FBlock.Active = true;
}

void TKvSheetReport::FlushBlock()
{
    if (!FBlock.Active)
        return;
    FBlock.Active = false;
    const int columns = FBlock.Rect.Columns();
    for (int i = 0; i < FBlock.Cells.size(); ++i)
        if (FBlock.Dirty[i])
            WriteValue(FBlock.Rect.Left + i % columns, FBlock.Rect.Top + i / columns, FBlock.Cells[i].Text);
    FBlock.Cells.clear();
    FBlock.Dirty.clear();
}

int TKvSheetReport::FindAndReplace(const TCellRect* ARange, const QString& AFindStr, const QString& AReplaceStr,
                                   const TTagNumber* ANumber)
{
    if (AFindStr.isEmpty())
        return 0;
    const bool number = ANumber && ANumber->Valid && !AReplaceStr.isEmpty();
    int n = 0;
    if (FBlock.Active && ARange && *ARange == FBlock.Rect) {
        const int columns = FBlock.Rect.Columns();
        for (int i = 0; i < FBlock.Cells.size(); ++i) {
            KvOffice::TCellContent& cell = FBlock.Cells[i];
            // A formula of the template stays as it is.
            if (cell.Formula || cell.Number || !cell.Text.contains(AFindStr, Qt::CaseInsensitive))
                continue;
            const int col = FBlock.Rect.Left + i % columns;
            const int row = FBlock.Rect.Top + i / columns;
            if (ReplaceInCell(col, row, cell.Text, AFindStr, AReplaceStr) == 0)
                continue;
            FBlock.Dirty[i] = true;
            if (number)
                NoteNumber(col, row, *ANumber, AReplaceStr);
            ++n;
        }
        return n;
    }
    FlushBlock();
    for (const QPoint& cell : Doc()->FindAll(AFindStr, ARange)) {
        // A formula of the template stays as it is.
        if (Doc()->IsFormula(cell.x(), cell.y()))
            continue;
        QString text = Doc()->CellText(cell.x(), cell.y());
        if (ReplaceInCell(cell.x(), cell.y(), text, AFindStr, AReplaceStr) == 0)
            continue;
        if (number)
            NoteNumber(cell.x(), cell.y(), *ANumber, AReplaceStr);
        WriteValue(cell.x(), cell.y(), text);
        ++n;
    }
    return n;
}

bool TKvSheetReport::InValue(const TValueSpans& ASpans, int AStart, int ALength)
{
    return std::any_of(ASpans.cbegin(), ASpans.cend(), [&](const TValueSpan& ASpan) {
        return AStart < ASpan.Start + ASpan.Length && AStart + ALength > ASpan.Start;
    });
}

bool TKvSheetReport::FindMarker(const QString& AMarker, QPoint* ACell)
{
    QPoint first;
    if (!Doc()->FindFirst(AMarker, &first))
        return false;
    if (!FValueSpans.contains(first)) {
        *ACell = first;
        return true;
    }
    // A cell that holds values: the marker counts only outside them.
    for (const QPoint& cell : Doc()->FindAll(AMarker)) {
        const auto spans = FValueSpans.constFind(cell);
        if (spans == FValueSpans.cend()) {
            *ACell = cell;
            return true;
        }
        const QString text = Doc()->CellText(cell.x(), cell.y());
        for (qsizetype at = text.indexOf(AMarker, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(AMarker, at + 1, Qt::CaseInsensitive))
            if (!InValue(*spans, int(at), int(AMarker.size()))) {
                *ACell = cell;
                return true;
            }
    }
    return false;
}

int TKvSheetReport::ReplaceInCell(int ACol, int ARow, QString& AText, const QString& AFind, const QString& AWith)
{
    if (AFind.isEmpty())
        return 0;
    const QPoint key(ACol, ARow);
    TValueSpans spans = FValueSpans.value(key);
    const int findLength = int(AFind.size());
    const int delta = int(AWith.size()) - findLength;
    int n = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = AText.indexOf(AFind, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const int start = int(at);
        if (InValue(spans, start, findLength)) {
            from = at + 1;
            continue;
        }
        AText.replace(at, findLength, AWith);
        for (TValueSpan& span : spans)
            if (span.Start >= start + findLength)
                span.Start += delta;
        if (!AWith.isEmpty())
            spans.push_back({start, int(AWith.size())});
        from = at + AWith.size();
        ++n;
    }
    if (n > 0) {
        if (spans.isEmpty())
            FValueSpans.remove(key);
        else
            FValueSpans.insert(key, spans);
    }
    return n;
}

void TKvSheetReport::MarkWholeValue(int ACol, int ARow, int ALength)
{
    if (ALength > 0)
        FValueSpans.insert(QPoint(ACol, ARow), {TValueSpan{0, ALength}});
    else
        FValueSpans.remove(QPoint(ACol, ARow));
}

void TKvSheetReport::InsertSheetRows(int ARow, int ACount)
{
    Doc()->InsertRows(ARow, ACount);
    QHash<QPoint, TValueSpans> moved;
    for (auto it = FValueSpans.cbegin(); it != FValueSpans.cend(); ++it)
        moved.insert(it.key().y() >= ARow ? it.key() + QPoint(0, ACount) : it.key(), it.value());
    FValueSpans = std::move(moved);
}

void TKvSheetReport::RemoveSheetRows(int ARow, int ACount)
{
    Doc()->RemoveRows(ARow, ACount);
    QHash<QPoint, TValueSpans> moved;
    for (auto it = FValueSpans.cbegin(); it != FValueSpans.cend(); ++it) {
        const int y = it.key().y();
        if (y >= ARow && y < ARow + ACount)
            continue;
        moved.insert(y >= ARow + ACount ? it.key() - QPoint(0, ACount) : it.key(), it.value());
    }
    FValueSpans = std::move(moved);
}

void TKvSheetReport::CopySheetRange(const TCellRect& ASource, int ACol, int ARow)
{
    Doc()->CopyRange(ASource, ACol, ARow);
    const QPoint offset(ACol - ASource.Left, ARow - ASource.Top);
    QHash<QPoint, TValueSpans> copied;
    for (auto it = FValueSpans.cbegin(); it != FValueSpans.cend(); ++it)
        if (ASource.Contains(it.key().x(), it.key().y()))
            copied.insert(it.key() + offset, it.value());
    const TCellRect target{ACol, ARow, ACol + ASource.Columns() - 1, ARow + ASource.Rows() - 1};
    for (auto it = FValueSpans.begin(); it != FValueSpans.end();)
        it = target.Contains(it.key().x(), it.key().y()) ? FValueSpans.erase(it) : std::next(it);
    for (auto it = copied.cbegin(); it != copied.cend(); ++it)
        FValueSpans.insert(it.key(), it.value());
}

void TKvSheetReport::ResetSelectionRange()
{
    FHasSelection = false;
}

void TKvSheetReport::ReplaceTag(TTag* aTag, const QString& aValue, bool AEscapeFlag)
{
    Q_UNUSED(AEscapeFlag);
    // A tag that writes into a cell (CELL) need not stand in the sheet: disabling it would blank
    // its value on the sheets that follow.
    if (FindAndReplace(FHasSelection ? &FSelection : nullptr, aTag->TagName, aValue, &TagNumber()) == 0
        && aTag->Cell.isEmpty())
        aTag->Disable();
}

void TKvSheetReport::WriteNamedCell(const QString& ACell, const QString& AStr)
{
    int col = 0;
    int row = 0;
    if (!KvOffice::ParseCellName(ACell, &col, &row)) {
        Dialogs().MessageBox(Application()->Title(), QStringLiteral("Не могу найти ячеку: ") + ACell, mbOK, mtError);
        return;
    }
    Doc()->SetCellText(col, row, AStr);
}

void TKvSheetReport::InsertStringInCell(const QString& AStr, const QString& ACell, int ANumSheet)
{
    if (SheetIndex() != ANumSheet)
        return;
    int col = 0;
    int row = 0;
    if (!KvOffice::ParseCellName(ACell, &col, &row)) {
        WriteNamedCell(ACell, AStr); // says the cell is not found
        return;
    }
    if (TagNumber().Valid && !AStr.isEmpty())
        NoteNumber(col, row, TagNumber(), AStr);
    // The cell holds the value alone: no later tag reads it.
    MarkWholeValue(col, row, int(AStr.size()));
    if (FBlock.Active && FBlock.Rect.Contains(col, row)) {
        const int i = (row - FBlock.Rect.Top) * FBlock.Rect.Columns() + (col - FBlock.Rect.Left);
        FBlock.Cells[i] = {AStr, false, false};
        FBlock.Dirty[i] = true;
        return;
    }
    FlushBlock();
    if (FNumbers.contains(QPoint(col, row)))
        WriteValue(col, row, AStr);
    else
        WriteNamedCell(ACell, AStr);
    FNumbers.remove(QPoint(col, row));
}

// ---- Roll and groups ----

bool TKvSheetReport::FillText(const QString& aTagStart, const QString& aTagEnd, const QString& MetaSourceName,
                              TDataSet* aDataSet)
{
    TCellRect block;
    if (!FindInterval(aTagStart, aTagEnd, &block))
        return false;
    const QString progress = QStringLiteral("Экспорт источника %1").arg(MetaSourceName);
    if (!aDataSet || !aDataSet->Active() || aDataSet->IsEmpty()) {
        FSelection = block;
        FHasSelection = true;
        FillEmptySource(MetaSourceName);
        FindAndReplace(&block, aTagStart, QString());
        FindAndReplace(&block, aTagEnd, QString());
        DoProgress(1, 1, progress);
        return true;
    }
    const bool external = ExternalDataSetList().Contains(aDataSet);
    const TBookmark bookmark = external ? aDataSet->Bookmark() : TBookmark();
    const int count = RollRecordCount(aDataSet);
    aDataSet->First();
    int i = 0;
    bool spare = false;
    while (!aDataSet->Eof() && RunActive()) {
        ProcessMessages();
        ++i;
        if (!FindInterval(aTagStart, aTagEnd, &block)) {
            spare = false;
            break;
        }
        // The section, tags and markers included, copied below for a record that may follow;
        // the copy is removed again when none does.
        InsertSheetRows(block.Bottom + 1, block.Rows());
        CopySheetRange(block, block.Left, block.Bottom + 1);
        spare = true;
        LoadBlock(block);
        FindAndReplace(&block, aTagStart, QString());
        FindAndReplace(&block, aTagEnd, QString());
        FSelection = block;
        FHasSelection = true;
        FillDocument(MetaSourceName, aDataSet);
        FlushBlock();
        aDataSet->Next();
        DoProgress(i, std::max(count, i), progress);
    }
    if (spare && aDataSet->Eof() && FindInterval(aTagStart, aTagEnd, &block))
        RemoveSheetRows(block.Top, block.Rows());
    if (external && !bookmark.isEmpty() && aDataSet->BookmarkValid(bookmark))
        aDataSet->GotoBookmark(bookmark);
    return true;
}

void TKvSheetReport::GroupBy(const QString& aSourceName)
{
    if (!Doc())
        return;
    // The numbers of this record's tags are written by now, those inside a group's markers below.
    const auto written = qScopeGuard([this] { FNumbers.clear(); });
    FlushBlock();
    const QString start = GroupStart(aSourceName);
    const QString end = GroupEnd(aSourceName);
    TCellRect range;
    if (!FindInterval(start, end, &range))
        return;
    QString text;
    if (GroupTextByRows()) {
        for (int r = range.Top; r <= range.Bottom; ++r)
            for (int c = range.Left; c <= range.Right; ++c)
                text += Doc()->CellText(c, r);
    } else {
        for (int c = range.Left; c <= range.Right; ++c)
            for (int r = range.Top; r <= range.Bottom; ++r)
                text += Doc()->CellText(c, r);
    }
    if (text != FGroupStr) {
        FGroupStr = text;
        FindAndReplace(&range, start, QString());
        FindAndReplace(&range, end, QString());
    } else if (EnableDeleteGroup) {
        RemoveSheetRows(range.Top, range.Rows());
    } else {
        for (int r = range.Top; r <= range.Bottom; ++r)
            for (int c = range.Left; c <= range.Right; ++c) {
                Doc()->SetCellText(c, r, QString());
                FValueSpans.remove(QPoint(c, r));
            }
    }
}

// ---- Documents ----

void TKvSheetReport::OpenDoc(const QString& AFileName)
{
    try {
        FDoc = RunEngine()->OpenSheetCopy(KvResolvePath(AFileName));
    } catch (const KvOffice::EKvOfficeNotInstalled& e) {
        RaiseNotInstalled(e.Message()); // LibreOffice's program itself is missing
    }
    FEditing = false;
    if (ShowsFill())
        FDoc->Show();
}

void TKvSheetReport::OpenTemplateDoc(const QString& AFileName)
{
    const QString path = KvResolvePath(AFileName);
    KvOffice::IEngine* edit = EditEngine();
    if (!QFileInfo(path).isFile()) {
        std::unique_ptr<KvOffice::ISheetDocument> empty = Engine()->NewSheet();
        StoreOutput(empty.get(), AFileName, QStringLiteral("xls"), KvOffice::dkSheet);
        empty->Close();
    }
    FDoc = edit->OpenSheet(path);
    FEditing = true;
}

void TKvSheetReport::SaveDocument(const QString& AFileName)
{
    if (!Doc())
        return;
    DoProgress(0, 0, QStringLiteral("Сохранение файла"));
    QString fallback = QFileInfo(FileName()).suffix();
    if (fallback.isEmpty())
        fallback = TypeReport() == trOpenOffice ? QStringLiteral("ods") : QStringLiteral("xls");
    StoreOutput(Doc(), StoreName(AFileName), fallback, KvOffice::dkSheet);
}

void TKvSheetReport::DropDocument()
{
    FBlock = TBlockCache(); // a document closed unsaved takes its pending cells with it
    FNumbers.clear();
    FValueSpans.clear();
    FDoc.reset();
}

void TKvSheetReport::InsertTag(const QString& ATag)
{
    try {
        if (EditingOpen(Doc())) {
            const TCellRect sel = Doc()->Selection();
            QPoint cell(sel.Left, sel.Top);
            if (sel.IsEmpty())
                return;
            if (sel.Rows() != 1 || sel.Columns() != 1) {
                if (!TagAtActiveCell())
                    return;
                // The active cell lies within the selection; a view that does not tell it leaves
                // the selection's first cell.
                const QPoint active = Doc()->ActiveCell();
                if (sel.Contains(active.x(), active.y()))
                    cell = active;
            }
            Doc()->SetCellText(cell.x(), cell.y(), ATag + Doc()->CellText(cell.x(), cell.y()));
            return;
        }
    } catch (const KvOffice::EKvOfficeError&) {
        // The window was closed meanwhile: there is nothing to insert into.
    }
}

void TKvSheetReport::InsertRollTags(const QString& ATagStart, const QString& ATagEnd)
{
    try {
        if (EditingOpen(Doc())) {
            const TCellRect sel = Doc()->Selection();
            if (sel.IsEmpty())
                return;
            Doc()->SetCellText(sel.Left, sel.Top, ATagStart + Doc()->CellText(sel.Left, sel.Top));
            Doc()->SetCellText(sel.Right, sel.Bottom, Doc()->CellText(sel.Right, sel.Bottom) + ATagEnd);
            return;
        }
    } catch (const KvOffice::EKvOfficeError&) {
    }
}

// ---- Run ----

void TKvSheetReport::SelectSheet(int AIndex)
{
    FSheetIndex = AIndex;
    Doc()->SetActiveSheet(AIndex - 1);
}

void TKvSheetReport::FillRun()
{
    // A document that failed to load (its loader said why) is no document to fill.
    if (!Doc())
        throw KvOffice::EKvOfficeError(QStringLiteral("Нет документа"));
    // A shown fill keeps its view live; a hidden one is faster with the views locked.
    const bool lock = !ShowsFill();
    if (lock)
        Doc()->LockControllers(true);
    SetStartedSQL(false);
    SetIsEndPage(false);
    const int last = Doc()->SheetCount();
    for (int i = 1; i <= last; ++i) {
        if (i == last)
            SetIsEndPage(true);
        if (ExportedSheets().any() && (i > 255 || !ExportedSheets().test(size_t(i))))
            continue;
        FNumbers.clear();
        FValueSpans.clear();
        SelectSheet(i);
        FillTemplate();
        if (!RunActive())
            break;
        SetStartedSQL(true);
    }
    if (RunActive()) {
        SelectSheet(1);
        if (lock)
            Doc()->LockControllers(false);
    }
}

// ---- The wizard's template ----

void TKvSheetReport::CreateTemplate()
{
    try {
        NewTemplateDocument();
        FEditing = false;
        int line = 0;
        int maxcol = 3;
        TWizardSourcesList& items = WizardSourcesList();
        auto fieldLines = [&](const TExportSourceItem* AItem) {
            for (int f = 0; f < AItem->FieldsList.size(); ++f) {
                const QString field = AItem->FieldsList.at(f);
                // Excel's captions are bold all; Calc's group field keeps its caption plain.
                if (ExcelTemplateLayout() || !AItem->IsGroupField(field))
                    Doc()->FormatCells({1, line, 1, line}, {true, -1, false});
                if (AItem->IsGroupField(field)) {
                    PutText(1, line, GroupStart(AItem->Name) + AItem->FieldCaption(f));
                    PutText(2, line, AItem->FieldTag(field) + GroupEnd(AItem->Name));
                } else {
                    PutText(1, line, AItem->FieldCaption(f));
                    PutText(2, line, AItem->FieldTag(field));
                }
                ++line;
            }
        };
        auto table = [&](const TExportSourceItem* AItem, int AAt, bool ARolled) {
            const int n = int(AItem->FieldsList.size());
            if (n == 0)
                return;
            maxcol = std::max(maxcol, n + 1);
            // The header's colour: Excel's colour index 6, yellow; Calc's 65535, which in its own
            // order (red in the high byte) is cyan, framed by lines of 1/100 mm.
            const bool excel = ExcelTemplateLayout();
            Doc()->FormatCells({1, AAt, n, AAt}, {true, excel ? 0xFFFF00 : 0x00FFFF, true, excel ? 2 : 1});
            for (int j = 0; j < n; ++j)
                PutText(j + 1, AAt, AItem->FieldCaption(j));
            line = AAt + 1;
            Doc()->FormatCells({1, line, n, line}, {false, -1, true, excel ? 2 : 1});
            for (int j = 0; j < n; ++j) {
                const QString field = AItem->FieldsList.at(j);
                QString text = AItem->FieldTag(field);
                if (field == AItem->GroupField && !field.isEmpty())
                    text = GroupStart(AItem->Name) + text + GroupEnd(AItem->Name);
                if (ARolled && j == 0)
                    text = RollStart(AItem->Name) + text;
                if (ARolled && j == n - 1)
                    text += RollEnd(AItem->Name);
                PutText(j + 1, line, text);
            }
            if (ExcelTemplateLayout())
                ++line; // the row after the table is the next free one
        };
        for (int i = 0; i < items.Count(); ++i) {
            const TExportSourceItem* item = items.GetExportSource(i);
            TExtKvMetaSource* source = DataSourceList().FindByName(item->Name);
            if (source && source->MasterSource)
                continue;
            const bool master = source && IsMaster(source);
            if (master) {
                if (item->RollChecked) {
                    PutText(0, line, RollStart(item->Name));
                    ++line;
                }
                fieldLines(item);
            } else if (item->RollChecked) {
                ++line;
                table(item, line, true);
            } else {
                fieldLines(item);
            }
            if (source) {
                for (int d = 0; d < items.Count(); ++d) {
                    const TExportSourceItem* detail = items.GetExportSource(d);
                    TExtKvMetaSource* ds = DataSourceList().FindByName(detail->Name);
                    if (ds && ds->MasterSource == source) {
                        ++line;
                        table(detail, line, detail->RollChecked);
                    }
                }
            }
            if (ExcelTemplateLayout()) {
                if (item->RollChecked && master)
                    PutText(maxcol - 1, line, RollEnd(item->Name));
                ++line;
            } else {
                ++line;
                if (item->RollChecked && master)
                    PutText(maxcol, line, RollEnd(item->Name));
            }
        }
        FOutputStored = false;
        SaveDocument(FileName());
        Close();
        if (FOutputStored)
            ShowOutput(StoreName(FileName()));
    } catch (const std::exception& e) {
        DoProgress(0, 0, QString()); // the progress is over when the failure shows
        ShowRunError(e);
        Close();
    }
}

void TKvSheetReport::NewTemplateDocument()
{
    FDoc = Engine()->NewSheet();
}

void TKvSheetReport::PutText(int ACol, int ARow, const QString& AText)
{
    Doc()->SetCellText(ACol, ARow, AText);
}

// ---- Calc, through the spreadsheet service ----

TKvOpenOfficeReport::TKvOpenOfficeReport(QObject* AOwner)
    : TKvSheetReport(AOwner), FOpenOffice(new TKvOpenOffice(this))
{
    FOpenOffice->setObjectName(QStringLiteral("OpenOffice"));
}

TKvOpenOfficeReport::~TKvOpenOfficeReport()
{
    Close();
}

void TKvOpenOfficeReport::SetVisible(bool AValue)
{
    if (OwnerReport()->Active())
        FOpenOffice->SetVisible(AValue);
}

void TKvOpenOfficeReport::Open()
{
    Connect();
    // The run's copy fills in the hidden session, "Отображать процесс" or not; the stored output
    // is then shown by the desktop's program. A visible Calc window refuses a template that
    // carries a macro library (its load is cancelled and the session's bridge goes down), which
    // the hidden session opens and strips.
    FOpenOffice->SetOfficeVisibleExport(false);
    TKvSheetReport::Open();
}

void TKvOpenOfficeReport::OpenDoc(const QString& AFileName)
{
    try {
        FOpenOffice->OpenFile(AFileName, true);
    } catch (const KvOffice::EKvOfficeNotInstalled& e) {
        RaiseNotInstalled(e.Message());
    }
    FEditing = false;
}

void TKvOpenOfficeReport::OpenTemplateDoc(const QString& AFileName)
{
    try {
        EditEngine(); // the visible session, or what to install, before anything is made
        if (!QFileInfo(KvResolvePath(AFileName)).isFile()) {
            FOpenOffice->SetOfficeVisibleExport(false);
            FOpenOffice->CreateFile();
            FOpenOffice->SaveAsFile(AFileName);
            FOpenOffice->CloseFile();
        }
        // The user edits the file itself, not an untitled copy of it.
        FOpenOffice->SetOfficeVisibleExport(true);
        FOpenOffice->OpenFile(AFileName);
    } catch (const KvOffice::EKvOfficeNotInstalled& e) {
        RaiseNotInstalled(e.Message());
    }
    FEditing = FOpenOffice->Document() != nullptr;
}

void TKvOpenOfficeReport::OpenEditTemplate()
{
    Connect();
    OpenTemplate(FileName());
    FOpenOffice->SetVisible(true);
}

void TKvOpenOfficeReport::EditTemplate()
{
    Connect();
    try {
        OpenTemplate(DoParamReplace(FileName()));
        FOpenOffice->SetVisible(true);
    } catch (const std::exception& e) {
        DoProgress(0, 0, QString()); // the progress is over when the failure shows
        ShowRunError(e);
        Close();
    }
    Disconnect();
}

void TKvOpenOfficeReport::SaveDocument(const QString& AFileName)
{
    if (Doc())
        DoProgress(0, 0, QStringLiteral("Сохранение файла"));
    FOutputStored = false;
    FOutputStored = FOpenOffice->SaveAsFile(StoreName(AFileName));
}

void TKvOpenOfficeReport::Close()
{
    if (Doc() && !FEditing)
        FOpenOffice->CloseFile();
    DropDocument();
    FEditing = false;
    Disconnect();
}

void TKvOpenOfficeReport::DropDocument()
{
    FBlock = TBlockCache();
    FNumbers.clear();
    FValueSpans.clear();
    FOpenOffice->ReleaseDocument();
}

void TKvOpenOfficeReport::SelectSheet(int AIndex)
{
    FOpenOffice->SetSheetIndex(AIndex);
}

void TKvOpenOfficeReport::WriteNamedCell(const QString& ACell, const QString& AStr)
{
    FOpenOffice->WriteCellTextByName(ACell, AStr);
}

void TKvOpenOfficeReport::NewTemplateDocument()
{
    try {
        FOpenOffice->SetOfficeVisibleExport(false);
        FOpenOffice->CreateFile();
    } catch (const KvOffice::EKvOfficeNotInstalled& e) {
        RaiseNotInstalled(e.Message());
    }
    FOpenOffice->SetVisible(false);
}

void TKvOpenOfficeReport::PutText(int ACol, int ARow, const QString& AText)
{
    FOpenOffice->WriteCellText(AText, ACol, ARow);
}

void TKvOpenOfficeReport::CreateTemplate()
{
    Connect();
    TKvSheetReport::CreateTemplate();
    Disconnect();
}
