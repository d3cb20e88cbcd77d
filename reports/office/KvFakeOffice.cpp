#include "reports/office/KvFakeOffice.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

namespace KvOffice {

namespace {

void Tick(int* ACounter)
{
    if (!ACounter || *ACounter < 0)
        return;
    if (*ACounter == 0)
        throw EKvOfficeError(QStringLiteral("Сбой офисного пакета (тест)"));
    --*ACounter;
}

void WriteText(const QString& AFileName, const QString& AText)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EKvOfficeError(QStringLiteral("Не удалось записать файл %1").arg(AFileName));
    f.write(AText.toUtf8());
}

// "dispatch .uno:X Name=Value ...".
QString DispatchEntry(const QString& ACommand, const QVector<TPropertyValue>& AArgs)
{
    QString entry = QStringLiteral("dispatch ") + ACommand;
    for (const TPropertyValue& a : AArgs)
        entry += QStringLiteral(" %1=%2").arg(a.Name, a.Value.toString());
    return entry;
}

// ---- Spreadsheet ----

class TFakeSheetDocument : public ISheetDocument {
public:
    TFakeSheetDocument(std::shared_ptr<TFakeSheetData> AData, int* AFail) : D(std::move(AData)), FFail(AFail) {}

    void Store(const QString& AFileName) override
    {
        Tick(FFail);
        FilterFor(AFileName, dkSheet);
        QString all;
        for (int s = 0; s < D->Grid.size(); ++s)
            all += D->Dump(s) + QStringLiteral("\n--\n");
        WriteText(AFileName, all);
        D->StoredAs << AFileName;
        D->Log << QStringLiteral("store ") + QFileInfo(AFileName).fileName();
    }
    void Close() override
    {
        if (!D->Closed)
            D->Log << QStringLiteral("close");
        D->Closed = true;
    }
    void Show() override { D->Log << QStringLiteral("show"); }
    void Hide() override { D->Log << QStringLiteral("hide"); }
    void Dispatch(const QString& ACommand, const QVector<TPropertyValue>& AArgs) override
    {
        Tick(FFail);
        D->Log << DispatchEntry(ACommand, AArgs);
    }
    void LockControllers(bool ALock) override { D->Log << (ALock ? QStringLiteral("lock") : QStringLiteral("unlock")); }
    bool IsOpen() override { return !D->Closed; }

    int SheetCount() override { return int(D->Grid.size()); }
    void SetActiveSheet(int AIndex) override
    {
        Tick(FFail);
        if (AIndex < 0 || AIndex >= D->Grid.size())
            throw EKvOfficeError(QStringLiteral("Нет листа %1").arg(AIndex + 1));
        D->Active = AIndex;
    }
    int ActiveSheet() override { return D->Active; }
    bool FindFirst(const QString& AText, QPoint* ACell) override
    {
        const QVector<QPoint> all = FindAll(AText, nullptr);
        if (all.isEmpty())
            return false;
        *ACell = all.first();
        return true;
    }
    QVector<QPoint> FindAll(const QString& AText, const TCellRect* AWithin) override
    {
        Tick(FFail);
        QVector<QPoint> found;
        const auto& grid = D->Grid[D->Active];
        for (int r = 0; r < grid.size(); ++r)
            for (int c = 0; c < grid[r].size(); ++c)
                if ((!AWithin || AWithin->Contains(c, r)) && grid[r][c].Text.contains(AText, Qt::CaseInsensitive))
                    found << QPoint(c, r);
        return found;
    }
    QString CellText(int ACol, int ARow) override { return D->Cell(D->Active, ACol, ARow).Text; }
    void SetCellText(int ACol, int ARow, const QString& AText) override
    {
        Tick(FFail);
        TFakeCell& c = D->CellRef(D->Active, ACol, ARow);
        c.Text = AText;
        c.IsNumber = false;
        c.Formula = false;
    }
    void SetCellValue(int ACol, int ARow, double AValue, const QString& AFormat) override
    {
        Tick(FFail);
        TFakeCell& c = D->CellRef(D->Active, ACol, ARow);
        c.Text = QString::number(AValue, 'g', 15);
        c.IsNumber = true;
        c.Value = AValue;
        c.Formula = false;
        if (!AFormat.isEmpty())
            c.NumberFormat = AFormat;
    }
    bool IsFormula(int ACol, int ARow) override { return D->Cell(D->Active, ACol, ARow).Formula; }
    bool CellIsNumber(int ACol, int ARow) override { return D->Cell(D->Active, ACol, ARow).IsNumber; }
    QVector<TCellContent> ReadCells(const TCellRect& ARange) override
    {
        Tick(FFail);
        QVector<TCellContent> cells;
        for (int r = ARange.Top; r <= ARange.Bottom; ++r)
            for (int c = ARange.Left; c <= ARange.Right; ++c) {
                const TFakeCell cell = D->Cell(D->Active, c, r);
                cells.push_back({cell.Text, cell.Formula, cell.IsNumber});
            }
        D->Log << QStringLiteral("read %1:%2-%3:%4").arg(ARange.Left).arg(ARange.Top).arg(ARange.Right).arg(ARange.Bottom);
        return cells;
    }
    void InsertRows(int ARow, int ACount) override
    {
        Tick(FFail);
        auto& grid = D->Grid[D->Active];
        while (grid.size() < ARow)
            grid.append(QVector<TFakeCell>());
        for (int i = 0; i < ACount; ++i)
            grid.insert(ARow, QVector<TFakeCell>());
        D->Log << QStringLiteral("insert %1 %2").arg(ARow).arg(ACount);
    }
    void RemoveRows(int ARow, int ACount) override
    {
        Tick(FFail);
        auto& grid = D->Grid[D->Active];
        for (int i = 0; i < ACount && ARow < grid.size(); ++i)
            grid.removeAt(ARow);
        D->Log << QStringLiteral("remove %1 %2").arg(ARow).arg(ACount);
    }
    void CopyRange(const TCellRect& ASource, int ACol, int ARow) override
    {
        Tick(FFail);
        QVector<QVector<TFakeCell>> block;
        for (int r = ASource.Top; r <= ASource.Bottom; ++r) {
            QVector<TFakeCell> row;
            for (int c = ASource.Left; c <= ASource.Right; ++c)
                row << D->Cell(D->Active, c, r);
            block << row;
        }
        for (int r = 0; r < block.size(); ++r)
            for (int c = 0; c < block[r].size(); ++c)
                D->CellRef(D->Active, ACol + c, ARow + r) = block[r][c];
        D->Log << QStringLiteral("copy %1:%2-%3:%4 to %5:%6")
                      .arg(ASource.Left)
                      .arg(ASource.Top)
                      .arg(ASource.Right)
                      .arg(ASource.Bottom)
                      .arg(ACol)
                      .arg(ARow);
    }
    void FormatCells(const TCellRect& ARange, const TCellFormat& AFormat) override
    {
        for (int r = ARange.Top; r <= ARange.Bottom; ++r)
            for (int c = ARange.Left; c <= ARange.Right; ++c) {
                TCellFormat& f = D->CellRef(D->Active, c, r).Format;
                f.Bold = f.Bold || AFormat.Bold;
                if (AFormat.Borders) {
                    f.Borders = true;
                    f.BorderWidth = AFormat.BorderWidth;
                }
                if (AFormat.Background >= 0)
                    f.Background = AFormat.Background;
            }
    }
    TCellRect Selection() override { return D->SelectionRect; }
    QPoint ActiveCell() override
    {
        if (D->Cursor.x() >= 0)
            return D->Cursor;
        return D->SelectionRect.IsEmpty() ? QPoint(-1, -1) : QPoint(D->SelectionRect.Left, D->SelectionRect.Top);
    }

private:
    std::shared_ptr<TFakeSheetData> D;
    int* FFail;
};

// ---- Text ----

struct TFakeRange : ITextRange {
    int Start = 0;
    int End = 0;
    bool Rows = false;
};

class TFakeTextDocument : public ITextDocument {
public:
    TFakeTextDocument(std::shared_ptr<TFakeTextData> AData, int* AFail) : D(std::move(AData)), FFail(AFail) {}

    void Store(const QString& AFileName) override
    {
        Tick(FFail);
        FilterFor(AFileName, dkText);
        WriteText(AFileName, D->Header + QStringLiteral("\n--\n") + D->Readable() + QStringLiteral("\n--\n") + D->Footer);
        D->StoredAs << AFileName;
        D->Log << QStringLiteral("store ") + QFileInfo(AFileName).fileName();
    }
    void Close() override
    {
        if (!D->Closed)
            D->Log << QStringLiteral("close");
        D->Closed = true;
    }
    void Show() override { D->Log << QStringLiteral("show"); }
    void Hide() override { D->Log << QStringLiteral("hide"); }
    void Dispatch(const QString& ACommand, const QVector<TPropertyValue>& AArgs) override
    {
        Tick(FFail);
        D->Log << DispatchEntry(ACommand, AArgs);
    }
    void LockControllers(bool ALock) override { D->Log << (ALock ? QStringLiteral("lock") : QStringLiteral("unlock")); }
    bool IsOpen() override { return !D->Closed; }

    TTextRange Find(const QString& AText, const TTextRange& AWithin) override
    {
        Tick(FFail);
        int from = 0;
        int to = int(D->Body.size());
        if (auto* w = Cast(AWithin)) {
            from = w->Start;
            to = w->End;
        }
        const int p = int(D->Body.indexOf(AText, from, Qt::CaseInsensitive));
        if (p < 0 || p + AText.size() > to)
            return nullptr;
        return Make(p, p + int(AText.size()));
    }
    TTextRange Span(const TTextRange& AFrom, const TTextRange& ATo) override
    {
        int from = Cast(AFrom)->Start;
        int to = Cast(ATo)->End;
        // A start in a table whose end marker lies outside it: from the start's row.
        const int tableStart = int(D->Body.lastIndexOf(TFakeTextData::TableStart, from));
        if (tableStart >= 0) {
            const int tableEnd = int(D->Body.indexOf(TFakeTextData::TableEnd, tableStart));
            if (tableEnd >= from && to > tableEnd)
                from = int(D->Body.lastIndexOf(TFakeTextData::RowStart, from));
        }
        return Make(from, to);
    }
    int TableCount(const TTextRange& AStart, const TTextRange& AEnd) override
    {
        // The tables that begin, end or lie between the two.
        int n = 0;
        const int s = Cast(AStart)->Start;
        const int e = Cast(AEnd)->End;
        for (int t = int(D->Body.indexOf(TFakeTextData::TableStart)); t >= 0;
             t = int(D->Body.indexOf(TFakeTextData::TableStart, t + 1))) {
            const int end = int(D->Body.indexOf(TFakeTextData::TableEnd, t));
            if (end >= s && t < e)
                ++n;
        }
        return n;
    }
    TTextRange TableRows(const TTextRange& AStart, const TTextRange& AEnd, int ARowCount) override
    {
        const int s = Cast(AStart)->Start;
        const int tableStart = int(D->Body.lastIndexOf(TFakeTextData::TableStart, s));
        if (tableStart < 0)
            return nullptr;
        const int tableEnd = int(D->Body.indexOf(TFakeTextData::TableEnd, tableStart));
        if (tableEnd < s)
            return nullptr;
        const int rowStart = int(D->Body.lastIndexOf(TFakeTextData::RowStart, s));
        const int e = Cast(AEnd)->Start;
        int rowEnd = e < tableEnd ? int(D->Body.indexOf(TFakeTextData::RowEnd, e))
                                  : int(D->Body.lastIndexOf(TFakeTextData::RowEnd, tableEnd));
        if (ARowCount > 0) {
            rowEnd = int(D->Body.indexOf(TFakeTextData::RowEnd, rowStart));
            for (int i = 1; i < ARowCount; ++i) {
                const int next = int(D->Body.indexOf(TFakeTextData::RowEnd, rowEnd + 1));
                if (next < 0 || next > tableEnd)
                    break;
                rowEnd = next;
            }
        }
        auto r = Make(rowStart, rowEnd + 1);
        static_cast<TFakeRange*>(r.get())->Rows = true;
        return r;
    }
    bool InTable(const TTextRange& ARows, const TTextRange& AEnd) override
    {
        const int tableEnd = int(D->Body.indexOf(TFakeTextData::TableEnd, Cast(ARows)->Start));
        return Cast(AEnd)->Start < tableEnd;
    }
    int RowCount(const TTextRange& ARows) override
    {
        return int(Text(ARows).count(TFakeTextData::RowStart));
    }
    QString Text(const TTextRange& ARange) override
    {
        const TFakeRange* r = Cast(ARange);
        return r ? D->Body.mid(r->Start, r->End - r->Start) : D->Body;
    }
    int Replace(const TTextRange& ARange, const QString& AFind, const QString& AWith) override
    {
        Tick(FFail);
        if (AFind.isEmpty())
            return 0;
        int n = 0;
        const TFakeRange* r = Cast(ARange);
        int from = r ? r->Start : 0;
        for (;;) {
            const int to = r ? r->End : int(D->Body.size());
            const int p = int(D->Body.indexOf(AFind, from, Qt::CaseInsensitive));
            if (p < 0 || p + AFind.size() > to)
                break;
            ReplaceSpan(p, int(AFind.size()), AWith);
            from = p + int(AWith.size());
            ++n;
        }
        return n;
    }
    int ReplaceInHeaderFooter(const QString& AFind, const QString& AWith) override
    {
        int n = 0;
        for (QString* s : {&D->Header, &D->Footer}) {
            n += int(s->count(AFind, Qt::CaseInsensitive));
            s->replace(AFind, AWith, Qt::CaseInsensitive);
        }
        return n;
    }
    void CopyAfter(const TTextRange& ARange) override
    {
        Tick(FFail);
        const TFakeRange* r = Cast(ARange);
        Insert(r->End, D->Body.mid(r->Start, r->End - r->Start));
        D->Log << QStringLiteral("copy");
    }
    void Delete(const TTextRange& ARange) override
    {
        const TFakeRange* r = Cast(ARange);
        Remove(r->Start, r->End - r->Start);
    }
    void AppendParagraph(const QString& AText) override { D->Body += AText + QLatin1Char('\n'); }
    void AppendTable(const QVector<QStringList>& ARows) override
    {
        D->Body += TFakeTextData::Table(ARows);
        ++D->BoldShadedRows;
    }
    void InsertAtSelection(const QString& ABefore, const QString& AAfter) override
    {
        Tick(FFail);
        if (D->Closed)
            throw EKvOfficeError(QStringLiteral("Документ закрыт"));
        const int s = D->SelStart;
        const int e = D->SelEnd;
        Insert(e, AAfter);
        Insert(s, ABefore);
        // The selection stays on the text it held.
        D->SelStart += int(ABefore.size());
        D->SelEnd += int(ABefore.size());
    }

private:
    static TFakeRange* Cast(const TTextRange& A) { return static_cast<TFakeRange*>(A.get()); }
    TTextRange Make(int AStart, int AEnd)
    {
        auto r = std::make_shared<TFakeRange>();
        r->Start = AStart;
        r->End = AEnd;
        FRanges.push_back(r);
        return r;
    }
    // Anchored ranges follow the text: an insertion at a range's end stays outside it.
    void Insert(int APos, const QString& AText)
    {
        if (AText.isEmpty())
            return;
        D->Body.insert(APos, AText);
        const int n = int(AText.size());
        Shift([&](int& p, bool) {
            if (p > APos)
                p += n;
        });
    }
    // A range that held the replaced text holds the new text.
    void ReplaceSpan(int APos, int ALen, const QString& AWith)
    {
        D->Body.replace(APos, ALen, AWith);
        const int delta = int(AWith.size()) - ALen;
        Shift([&](int& p, bool AIsEnd) {
            if (p >= APos + ALen)
                p += delta;
            else if (p > APos)
                p = AIsEnd ? APos + int(AWith.size()) : APos;
        });
    }
    void Remove(int APos, int ALen)
    {
        if (ALen <= 0)
            return;
        D->Body.remove(APos, ALen);
        Shift([&](int& p, bool) {
            if (p >= APos + ALen)
                p -= ALen;
            else if (p > APos)
                p = APos;
        });
    }
    template <typename F>
    void Shift(F AMove)
    {
        for (auto it = FRanges.begin(); it != FRanges.end();) {
            if (auto r = it->lock()) {
                AMove(r->Start, false);
                AMove(r->End, true);
                ++it;
            } else {
                it = FRanges.erase(it);
            }
        }
    }

    std::shared_ptr<TFakeTextData> D;
    int* FFail;
    std::vector<std::weak_ptr<TFakeRange>> FRanges;
};

} // namespace

// ---- Data ----

TFakeCell TFakeSheetData::Cell(int ASheet, int ACol, int ARow) const
{
    if (ASheet < 0 || ASheet >= Grid.size() || ARow < 0 || ARow >= Grid[ASheet].size() || ACol < 0
        || ACol >= Grid[ASheet][ARow].size())
        return TFakeCell();
    return Grid[ASheet][ARow][ACol];
}

TFakeCell& TFakeSheetData::CellRef(int ASheet, int ACol, int ARow)
{
    while (Grid.size() <= ASheet)
        Grid.append(QVector<QVector<TFakeCell>>());
    auto& grid = Grid[ASheet];
    while (grid.size() <= ARow)
        grid.append(QVector<TFakeCell>());
    while (grid[ARow].size() <= ACol)
        grid[ARow].append(TFakeCell());
    return grid[ARow][ACol];
}

QString TFakeSheetData::Dump(int ASheet) const
{
    QStringList rows;
    for (const auto& row : Grid.value(ASheet)) {
        QStringList cells;
        for (const TFakeCell& c : row)
            cells << c.Text;
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows << cells.join(QLatin1Char('|'));
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows.join(QLatin1Char('\n'));
}

QVector<QVector<TFakeCell>> TFakeSheetData::FromRows(const QStringList& ARows)
{
    QVector<QVector<TFakeCell>> grid;
    for (const QString& row : ARows) {
        QVector<TFakeCell> cells;
        for (const QString& text : row.split(QLatin1Char('|'))) {
            TFakeCell c;
            c.Text = text;
            cells << c;
        }
        grid << cells;
    }
    return grid;
}

QString TFakeTextData::Table(const QVector<QStringList>& ARows)
{
    QString s(TableStart);
    for (const QStringList& row : ARows)
        s += RowStart + row.join(QLatin1Char('|')) + RowEnd;
    return s + TableEnd;
}

QString TFakeTextData::Readable() const
{
    QString s = Body;
    s.replace(TableStart, QStringLiteral("<t>"));
    s.replace(TableEnd, QStringLiteral("</t>"));
    s.replace(RowStart, QStringLiteral("<r>"));
    s.replace(RowEnd, QStringLiteral("</r>"));
    return s;
}

// ---- Engine ----

std::unique_ptr<ISheetDocument> TFakeEngine::OpenSheet(const QString& AFileName)
{
    if (!FSheets.contains(AFileName))
        throw EKvOfficeError(QStringLiteral("Не удалось открыть файл %1").arg(AFileName));
    auto data = std::make_shared<TFakeSheetData>(FSheets.value(AFileName));
    OpenedSheets << data;
    return std::make_unique<TFakeSheetDocument>(data, &FailAfterCalls);
}

std::unique_ptr<ITextDocument> TFakeEngine::OpenText(const QString& AFileName, bool AAsTemplate)
{
    if (!FTexts.contains(AFileName))
        throw EKvOfficeError(QStringLiteral("Не удалось открыть файл %1").arg(AFileName));
    auto data = std::make_shared<TFakeTextData>(FTexts.value(AFileName));
    data->AsTemplate = AAsTemplate;
    OpenedTexts << data;
    return std::make_unique<TFakeTextDocument>(data, &FailAfterCalls);
}

std::unique_ptr<ISheetDocument> TFakeEngine::NewSheet()
{
    auto data = std::make_shared<TFakeSheetData>();
    data->Grid.resize(1);
    OpenedSheets << data;
    return std::make_unique<TFakeSheetDocument>(data, &FailAfterCalls);
}

std::unique_ptr<ITextDocument> TFakeEngine::NewText()
{
    auto data = std::make_shared<TFakeTextData>();
    OpenedTexts << data;
    return std::make_unique<TFakeTextDocument>(data, &FailAfterCalls);
}

void TFakeEngine::Convert(const QString& ASource, const QString& ATarget)
{
    FilterFor(ATarget, TargetKind(ATarget));
    Conversions << ASource + QStringLiteral(" -> ") + ATarget;
    QFile::remove(ATarget);
    if (!QFile::copy(ASource, ATarget))
        throw EKvOfficeError(QStringLiteral("Не удалось записать файл %1").arg(ATarget));
}

} // namespace KvOffice
