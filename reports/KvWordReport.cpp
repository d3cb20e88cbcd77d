#include "reports/KvWordReport.h"

#include "foundation/KvUtils.h"
#include "framework/db/DataSet.h"
#include "framework/platform/Paths.h"
#include "reports/KvWordDocument.h"

#include <QFileInfo>

#include <algorithm>

using KvOffice::TTextRange;

TKvWordReport::TKvWordReport(QObject* AOwner) : TKvOfficeReport(AOwner)
{
    if (auto* owner = qobject_cast<TKvBaseExport*>(AOwner))
        FileFormat = owner->TypeReport() == trRTF ? 6 : 0;
}

TKvWordReport::~TKvWordReport()
{
    Close();
}

void TKvWordReport::RaiseNotInstalled(const QString& ADetails)
{
    throw EWordNotInstalled(QStringLiteral("LibreOffice Writer не установлен на вашем компьютере. ") + ADetails);
}

void TKvWordReport::ResetSelectionRange()
{
    FSelectionRange.reset();
}

TTextRange TKvWordReport::FindInterval(const QString& ATagStart, const QString& ATagEnd)
{
    TTextRange start = FDoc->Find(ATagStart);
    if (!start)
        return nullptr;
    TTextRange end = FDoc->Find(ATagEnd);
    if (!end)
        throw EKvEndTagNotFound(QStringLiteral("Завершаюший тэг %1 не найден").arg(ATagEnd));
    // A start marker in the one table of the section: the table's rows (the end marker may stand
    // after the table).
    if (TTextRange rows = FDoc->TableRows(start, end))
        if (FDoc->TableCount(start, end) == 1)
            return rows;
    return FDoc->Span(start, end);
}

void TKvWordReport::ReplaceTag(TTag* aTag, const QString& aValue, bool AEscapeFlag)
{
    Q_UNUSED(AEscapeFlag);
    // A value that holds a square bracket (every marker has them) or a tag's text is written
    // sealed: no later tag or marker search, of this record, of a later pass or in a copy of the
    // section made later, reads it as template text. It is turned back when the fill is done.
    bool seal = aValue.contains(QLatin1Char('[')) || aValue.contains(QLatin1Char(']'));
    for (int i = 0; i < Tags().Count() && !seal; ++i) {
        const QString& tag = Tags().Tag(i)->TagName;
        seal = !tag.isEmpty() && aValue.contains(tag, Qt::CaseInsensitive);
    }
    if (seal)
        FSealedValues.insert(aValue);
    const QString value = seal ? ProtectValue(aValue) : aValue;
    int found = FDoc->Replace(FSelectionRange, aTag->TagName, value);
    found += FDoc->ReplaceInHeaderFooter(aTag->TagName, value);
    if (found == 0)
        aTag->Disable();
}

void TKvWordReport::RevealSealedValues()
{
    // The longest first; a sealed text within another is the same text either way.
    QStringList values(FSealedValues.cbegin(), FSealedValues.cend());
    std::sort(values.begin(), values.end(),
              [](const QString& A, const QString& B) { return A.size() != B.size() ? A.size() > B.size() : A < B; });
    for (const QString& value : values) {
        if (!RunActive())
            return;
        const QString sealed = ProtectValue(value);
        FDoc->Replace(nullptr, sealed, value);
        FDoc->ReplaceInHeaderFooter(sealed, value);
    }
    FSealedValues.clear();
}

bool TKvWordReport::FillText(const QString& aTagStart, const QString& aTagEnd, const QString& MetaSourceName,
                             TDataSet* aDataSet)
{
    TTextRange interval = FindInterval(aTagStart, aTagEnd);
    if (!interval)
        return false;
    const QString progress = QStringLiteral("Экспорт источника %1").arg(MetaSourceName);
    if (!aDataSet || !aDataSet->Active() || aDataSet->IsEmpty()) {
        FSelectionRange = interval;
        FillEmptySource(MetaSourceName);
        FDoc->Replace(interval, aTagStart, QString());
        if (FDoc->Replace(interval, aTagEnd, QString()) == 0)
            if (TTextRange end = FDoc->Find(aTagEnd)) // after the table of a table section
                FDoc->Delete(end);
        FSelectionRange.reset();
        DoProgress(1, 1, progress);
        return true;
    }
    // The section as it stands now: table rows or text between the markers.
    struct TSection {
        TTextRange Work;
        bool Rows = false;
        bool EndInside = true;
    };
    int rowCount = 0; // table mode: the section's rows, counted in the template
    // Table mode when the section holds exactly one table and its start marker stands in it (as in
    // the wizard's templates); decided once, on the template's section.
    int tableMode = -1;
    auto section = [&]() -> TSection {
        TSection s;
        TTextRange start = FDoc->Find(aTagStart);
        if (!start)
            return s;
        TTextRange end = FDoc->Find(aTagEnd);
        if (!end)
            throw EKvEndTagNotFound(QStringLiteral("Завершаюший тэг %1 не найден").arg(aTagEnd));
        TTextRange rows = tableMode != 0 ? FDoc->TableRows(start, end, rowCount) : nullptr;
        if (tableMode < 0)
            tableMode = rows && FDoc->TableCount(start, end) == 1 ? 1 : 0;
        if (tableMode == 0)
            rows.reset();
        if (rows) {
            s.Work = rows;
            s.Rows = true;
            s.EndInside = FDoc->InTable(rows, end);
            rowCount = FDoc->RowCount(rows);
        } else {
            s.Work = FDoc->Span(start, end);
        }
        return s;
    };

    const bool external = ExternalDataSetList().Contains(aDataSet);
    const TBookmark bookmark = external ? aDataSet->Bookmark() : TBookmark();
    const int count = RollRecordCount(aDataSet);
    aDataSet->First();
    int i = 0;
    bool spare = false;
    while (!aDataSet->Eof() && RunActive()) {
        ProcessMessages();
        ++i;
        TSection s = section();
        if (!s.Work) {
            spare = false;
            break;
        }
        // A copy for a record that may follow, markers and tags included.
        FDoc->CopyAfter(s.Work);
        spare = true;
        // The section to fill is again the first one of the document.
        s = section();
        FDoc->Replace(s.Work, aTagStart, QString());
        if (s.EndInside)
            FDoc->Replace(s.Work, aTagEnd, QString());
        FSelectionRange = s.Work;
        FillDocument(MetaSourceName, aDataSet);
        aDataSet->Next();
        DoProgress(i, std::max(count, i), progress);
    }
    if (spare && aDataSet->Eof()) {
        TSection s = section();
        if (s.Work) {
            FDoc->Delete(s.Work);
            if (!s.EndInside)
                if (TTextRange end = FDoc->Find(aTagEnd))
                    FDoc->Delete(end);
        }
    }
    FSelectionRange.reset();
    if (external && !bookmark.isEmpty() && aDataSet->BookmarkValid(bookmark))
        aDataSet->GotoBookmark(bookmark);
    return true;
}

void TKvWordReport::GroupBy(const QString& aSourceName)
{
    if (!FDoc || !FSelectionRange)
        return;
    const QString start = GroupStart(aSourceName);
    const QString end = GroupEnd(aSourceName);
    TTextRange s = FDoc->Find(start, FSelectionRange);
    if (!s)
        return;
    TTextRange e = FDoc->Find(end, FSelectionRange);
    if (!e)
        return;
    TTextRange range = FDoc->Span(s, e);
    const QString text = FDoc->Text(range);
    if (text != FGroupStr) {
        FGroupStr = text;
        FDoc->Replace(range, start, QString());
        FDoc->Replace(range, end, QString());
    } else {
        FDoc->Delete(range);
    }
}

// ---- Documents ----

void TKvWordReport::OpenDoc(const QString& AFileName)
{
    const QString path = KvResolvePath(AFileName);
    try {
        FDoc = RunEngine()->OpenTextCopy(path);
    } catch (const KvOffice::EKvOfficeNotInstalled& e) {
        RaiseNotInstalled(e.Message()); // LibreOffice's program itself is missing
    } catch (const KvOffice::EKvOfficeError& e) {
        // A template the office cannot read: a Word, OpenDocument or RTF one is read through as
        // the document filler reads it, so that the error names the template and its damaged
        // part, as the filler's does.
        const TKvWordDocument::TKind kind = TKvWordDocument::KindOf(path);
        if (kind != TKvWordDocument::wkUnsupported && QFileInfo(path).isFile()) {
            try {
                TKvWordDocument(path, kind).Open();
            } catch (const EKvException& damage) {
                throw EKvException(QStringLiteral("Ошибка при открытии документа: \r'%1'\r%2")
                                       .arg(KvShownPath(path), damage.Message()));
            }
        }
        throw;
    }
    FEditing = false;
    if (ShowsFill())
        FDoc->Show();
}

void TKvWordReport::OpenTemplateDoc(const QString& AFileName)
{
    const QString path = KvResolvePath(AFileName);
    KvOffice::IEngine* edit = EditEngine();
    if (!QFileInfo(path).isFile()) {
        std::unique_ptr<KvOffice::ITextDocument> empty = Engine()->NewText();
        StoreOutput(empty.get(), AFileName, FileFormat == 6 ? QStringLiteral("rtf") : QStringLiteral("doc"),
                    KvOffice::dkText);
        empty->Close();
    }
    FDoc = edit->OpenText(path, false);
    FEditing = true;
}

void TKvWordReport::SaveDocument(const QString& AFileName)
{
    if (!FDoc)
        return;
    DoProgress(0, 0, QStringLiteral("Сохранение файла"));
    StoreOutput(FDoc.get(), PrepareFileName(AFileName), FileFormat == 6 ? QStringLiteral("rtf") : QStringLiteral("doc"),
                KvOffice::dkText);
}

void TKvWordReport::DropDocument()
{
    FSelectionRange.reset();
    FSealedValues.clear();
    FDoc.reset();
}

void TKvWordReport::InsertTag(const QString& ATag)
{
    try {
        if (EditingOpen(FDoc.get())) {
            FDoc->InsertAtSelection(ATag);
            return;
        }
    } catch (const KvOffice::EKvOfficeError&) {
        // The window was closed meanwhile: there is nothing to insert into.
    }
}

void TKvWordReport::InsertRollTags(const QString& ATagStart, const QString& ATagEnd)
{
    try {
        if (EditingOpen(FDoc.get())) {
            FDoc->InsertAtSelection(ATagStart, ATagEnd);
            return;
        }
    } catch (const KvOffice::EKvOfficeError&) {
    }
}

// ---- Run ----

void TKvWordReport::FillRun()
{
    SetIsEndPage(true);
    FSealedValues.clear();
    FillTemplate();
    if (FDoc && RunActive())
        RevealSealedValues();
}

// ---- The wizard's template ----

void TKvWordReport::CreateTemplate()
{
    try {
        FDoc = Engine()->NewText();
        FEditing = false;
        TWizardSourcesList& items = WizardSourcesList();
        auto fieldLines = [&](const TExportSourceItem* AItem) {
            for (int f = 0; f < AItem->FieldsList.size(); ++f) {
                const QString field = AItem->FieldsList.at(f);
                const QString line = AItem->FieldCaption(f) + QStringLiteral(": ") + AItem->FieldTag(field);
                FDoc->AppendParagraph(AItem->IsGroupField(field) ? GroupStart(AItem->Name) + line + GroupEnd(AItem->Name) : line);
            }
        };
        auto table = [&](const TExportSourceItem* AItem, bool ARollStart) {
            QStringList head;
            QStringList row;
            for (int f = 0; f < AItem->FieldsList.size(); ++f) {
                const QString field = AItem->FieldsList.at(f);
                head << AItem->FieldCaption(f);
                QString cell = AItem->FieldTag(field);
                if (AItem->IsGroupField(field))
                    cell = GroupStart(AItem->Name) + cell + GroupEnd(AItem->Name);
                if (f == 0 && ARollStart)
                    cell = RollStart(AItem->Name) + cell;
                row << cell;
            }
            if (!head.isEmpty())
                FDoc->AppendTable({head, row});
        };
        for (int i = 0; i < items.Count(); ++i) {
            const TExportSourceItem* item = items.GetExportSource(i);
            TExtKvMetaSource* source = DataSourceList().FindByName(item->Name);
            if (source && source->MasterSource)
                continue;
            if (source && IsMaster(source)) {
                if (item->RollChecked)
                    FDoc->AppendParagraph(RollStart(item->Name));
                fieldLines(item);
            } else if (item->RollChecked) {
                table(item, true);
            } else {
                fieldLines(item);
            }
            if (source) {
                for (int d = 0; d < items.Count(); ++d) {
                    const TExportSourceItem* detail = items.GetExportSource(d);
                    TExtKvMetaSource* ds = DataSourceList().FindByName(detail->Name);
                    if (ds && ds->MasterSource == source) {
                        table(detail, detail->RollChecked);
                        if (detail->RollChecked)
                            FDoc->AppendParagraph(RollEnd(detail->Name));
                    }
                }
            }
            if (item->RollChecked)
                FDoc->AppendParagraph(RollEnd(item->Name));
        }
        FOutputStored = false;
        SaveDocument(FileName());
        Close();
        if (FOutputStored)
            ShowOutput(PrepareFileName(FileName()));
    } catch (const std::exception& e) {
        DoProgress(0, 0, QString()); // the progress is over when the failure shows
        ShowRunError(e);
        Close();
    }
}
