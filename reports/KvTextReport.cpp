#include "reports/KvTextReport.h"
#include "reports/KvOpenDocument.h"

#include "framework/core/Application.h"
#include "framework/db/DataSet.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/Cp1251.h"
#include "framework/text/RtfText.h"
#include "framework/text/TextFile.h"
#include "reports/KvRTFExport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {
// Index of the first occurrence of ANeedle in AText from AFrom, without regard to case.
qsizetype IndexOfCi(const QString& AText, const QString& ANeedle, qsizetype AFrom = 0)
{
    return AText.indexOf(ANeedle, AFrom, Qt::CaseInsensitive);
}

// The first occurrence of AWhat replaced by AWith (without regard to case).
void ReplaceFirstCi(QString& AText, const QString& AWhat, const QString& AWith)
{
    if (AWhat.isEmpty())
        return;
    const qsizetype p = IndexOfCi(AText, AWhat);
    if (p >= 0)
        AText.replace(p, AWhat.size(), AWith);
}

// Blanks and control characters only; a value's characters (sealed, see ProtectValue) count as
// the characters they stand for.
bool IsBlank(const QString& AText)
{
    for (qsizetype i = 0; i < AText.size(); ++i) {
        QChar c = AText.at(i);
        if (c.unicode() >= 0xDB80 && c.unicode() <= 0xDBBF && i + 1 < AText.size() && AText.at(i + 1).isLowSurrogate()) {
            c = QChar(char16_t(((c.unicode() - 0xDB80) << 10) | (AText.at(i + 1).unicode() - 0xDC00)));
            ++i;
        }
        if (c > QLatin1Char(' '))
            return false;
    }
    return true;
}
} // namespace

TKvTextReport::TKvTextReport(QObject* AOwner) : TKvBaseExport(AOwner) {}

// ---- Run ----

void TKvTextReport::Execute()
{
    TKvBaseExport::Execute();
    bool failed = false;
    try {
        Open();
        SetIsEndPage(true);
        FillTemplate();
        Save();
    } catch (const std::exception& e) {
        failed = true;
        DoProgress(0, 0, QString()); // the progress is over when the failure shows
        ShowRunError(e);
        Close();
    }
    DoProgress(0, 0, QStringLiteral("Открытие файла"));
    // A failed run does not open an older file of the same name as if it were the result.
    const QString output = KvResolvePath(PrepareFileName(NewFileName()));
    if (!failed && RunActive() && QFileInfo(output).isFile())
        KvOpenSavedDocument(output, Application()->Title());
    DoProgress(0, 0, QStringLiteral("Готово"));
}

void TKvTextReport::Open()
{
    OpenDocument(FileName());
}

void TKvTextReport::OpenDoc(const QString& AFileName)
{
    QFile f(KvResolvePath(AFileName));
    if (!f.open(QIODevice::ReadOnly))
        throw EKvException(QStringLiteral("Не удалось открыть файл %1: %2").arg(f.fileName(), KvSystemErrorText(f.errorString())));
    const QByteArray bytes = f.readAll();
    FDocumentUtf8 = false;
    if (TextInUtf8()) {
        // A template that is not UTF-8 after all is filled byte for byte, its values as UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            FDocument = std::move(text);
            FDocumentUtf8 = true;
            return;
        }
    }
    FDocument = TCp1251::Decode(bytes);
}

void TKvTextReport::SaveDocument(const QString& AFileName)
{
    RevealSealed();
    DoProgress(0, 0, QStringLiteral("Сохранение файла"));
    const QString name = PrepareFileName(AFileName);
    WriteFileAtomic(KvResolvePath(name), FDocumentUtf8 ? FDocument.toUtf8() : TCp1251::Encode(FDocument, name));
}

void TKvTextReport::EditTemplate()
{
    OpenTemplate(FileName());
}

void TKvTextReport::OpenTemplateDoc(const QString& AFileName)
{
    Shell().OpenDocument(KvResolvePath(AFileName));
}

void TKvTextReport::Close()
{
    TKvBaseExport::Close();
}

void TKvTextReport::GotoBeginDocument()
{
    TKvBaseExport::GotoBeginDocument();
    FCurPos = 0;
}

void TKvTextReport::ResetSelectionRange()
{
    FSelectionRange.clear();
    FHasRange = false;
}

void TKvTextReport::ResetGroup()
{
    FGroupStr.clear();
}

// ---- Roll blocks ----

bool TKvTextReport::CheckRollable(const QString& MetaSourceName)
{
    const qsizetype start = FDocument.indexOf(RollStart(MetaSourceName));
    return start >= 0 && FDocument.indexOf(RollEnd(MetaSourceName), start) >= 0;
}

bool TKvTextReport::FindRange(const QString& aTagStart, const QString& aTagEnd)
{
    FBeginPos = -1;
    const qsizetype start = FDocument.indexOf(aTagStart, FCurPos);
    if (start < 0)
        return false;
    const qsizetype end = FDocument.indexOf(aTagEnd, start + aTagStart.size());
    if (end < 0)
        return false;
    FCurPos = int(end + aTagEnd.size());
    FSelectionRange = FDocument.mid(start + aTagStart.size(), end - start - aTagStart.size());
    FHasRange = true;
    FBeginPos = int(start);
    return true;
}

QString TKvTextReport::FindInterval(const QString& aRange, const QString& aTagStart, const QString& aTagEnd)
{
    const qsizetype start = aRange.indexOf(aTagStart);
    if (start < 0)
        return QString();
    const qsizetype end = aRange.indexOf(aTagEnd, start);
    if (end < 0)
        return QString();
    return aRange.mid(start, end + aTagEnd.size() - start);
}

QString TKvTextReport::FindInterval(const QString& aTagStart, const QString& aTagEnd) const
{
    return FindInterval(FDocument, aTagStart, aTagEnd);
}

bool TKvTextReport::FillText(const QString& aTagStart, const QString& aTagEnd, const QString& MetaSourceName,
                             TDataSet* aDataSet)
{
    if (!FindRange(aTagStart, aTagEnd))
        return true;
    const QString progressText = QStringLiteral("Экспорт источника %1").arg(MetaSourceName);
    const QString interval = FSelectionRange;
    const int blockPos = FBeginPos;
    const int blockLen = int(aTagStart.size() + interval.size() + aTagEnd.size());
    if (!aDataSet || !aDataSet->Active() || aDataSet->IsEmpty()) {
        FillEmptySource(MetaSourceName);
        const QString output = FSelectionRange;
        FDocument.replace(blockPos, blockLen, output);
        FCurPos = blockPos + int(output.size());
    } else {
        const bool external = ExternalDataSetList().Contains(aDataSet);
        const TBookmark bookmark = external ? aDataSet->Bookmark() : TBookmark();
        const int count = RollRecordCount(aDataSet);
        QStringList details;
        DataSourceList().FillDetailSources(MetaSourceName, details);
        const TCompiledSection section = CompileSection(interval, MetaSourceName);
        // The records go straight into the new document, after the text before the block; its
        // size is taken from the first record, so that the text is not moved as it grows.
        const qsizetype tail = FDocument.size() - blockPos - blockLen;
        QString document;
        document.reserve(blockPos + interval.size() + tail);
        document.append(FDocument.constData(), blockPos);
        aDataSet->First();
        qsizetype lastLead = kLeadUnknown;
        int recNo = 0;
        while (!aDataSet->Eof() && RunActive()) {
            ProcessMessages();
            FillCompiled(section, MetaSourceName, aDataSet, details, document, &lastLead);
            if (recNo == 0 && count > 1) {
                const double first = double(document.size() - blockPos);
                const double room = first * count * 1.1 + double(blockPos + tail);
                if (room < double(std::numeric_limits<int>::max()) && room > double(document.capacity()))
                    document.reserve(qsizetype(room));
            }
            aDataSet->Next();
            ++recNo;
            if (recNo <= count)
                DoProgress(recNo, count, progressText);
        }
        if (external && !bookmark.isEmpty() && aDataSet->BookmarkValid(bookmark))
            aDataSet->GotoBookmark(bookmark);
        DoProgress(0, 1, QStringLiteral("Экспорт источника "));
        // The block found is replaced where it stands; the next search goes on after the result.
        FCurPos = int(document.size());
        document.append(FDocument.constData() + blockPos + blockLen, tail);
        FDocument = std::move(document);
    }
    FSelectionRange.clear();
    FHasRange = false;
    return true;
}

void TKvTextReport::BindDetail(TExtKvMetaSource* ASource, TDataSet* AMasterDataSet, int AIndex)
{
    ASource->MetaData()->DetailFilterType = ftQueryParam;
    ASource->SetDataSetPrefix(AMasterDataSet->Name() + QStringLiteral("_Detail_%1").arg(AIndex));
    ASource->MasterDataSet = AMasterDataSet;
    if (ASource->Prepared())
        ASource->RefreshSQLInQuery();
    else
        ASource->Prepare();
}

QString TKvTextReport::ProcessDetailFill(const QString& ARange, const QStringList& ASourceList,
                                         TDataSet* AMasterDataSet)
{
    QString result = ARange;
    if (ASourceList.isEmpty() || !AMasterDataSet)
        return result;
    auto hasRoll = [&](const QString& AName) {
        const qsizetype s = result.indexOf(RollStart(AName));
        return s >= 0 && result.indexOf(RollEnd(AName), s) >= 0;
    };
    // Details without a roll block of their own: the first detail record.
    for (int i = 0; i < ASourceList.size(); ++i) {
        const QString name = ASourceList.at(i);
        if (hasRoll(name))
            continue;
        if (AMasterDataSet->IsEmpty()) {
            FSelectionRange = result;
            FHasRange = true;
            FillEmptySource(name);
            result = FSelectionRange;
            continue;
        }
        TExtKvMetaSource* source = DataSourceList().FindByName(name);
        if (!source)
            continue;
        BindDetail(source, AMasterDataSet, i);
        TDataSet* ds = source->DataSet();
        if (!ds)
            continue;
        FirstRecord(source, ds);
        if (ds->IsEmpty()) {
            ds->Close();
            continue;
        }
        FSelectionRange = result;
        FHasRange = true;
        FillDocument(name, ds);
        result = FSelectionRange;
    }
    // Details with a roll block: one copy per detail record, their own details inside.
    for (int i = 0; i < ASourceList.size(); ++i) {
        const QString name = ASourceList.at(i);
        if (!hasRoll(name))
            continue;
        const QString start = RollStart(name);
        const QString end = RollEnd(name);
        const qsizetype s = result.indexOf(start);
        const qsizetype e = result.indexOf(end, s + start.size());
        const QString inner = result.mid(s + start.size(), e - s - start.size());
        const qsizetype blockLen = e + end.size() - s;
        TExtKvMetaSource* source = DataSourceList().FindByName(name);
        if (!source)
            continue;
        BindDetail(source, AMasterDataSet, i);
        TDataSet* ds = source->DataSet();
        QString concat;
        if (ds && ds->Active() && !ds->IsEmpty()) {
            QStringList details;
            DataSourceList().FillDetailSources(name, details);
            const TCompiledSection section = CompileSection(inner, name);
            ds->First();
            while (!ds->Eof() && RunActive()) {
                ProcessMessages();
                FillCompiled(section, name, ds, details, concat);
                ds->Next();
            }
        }
        if (ds)
            ds->Close();
        result.replace(s, blockLen, concat);
        source->MasterDataSet = nullptr;
    }
    return result;
}

// ---- Compiled sections ----

TKvTextReport::TCompiledSection TKvTextReport::CompileSection(const QString& ASection, const QString& ASourceName) const
{
    TCompiledSection result;
    result.Parts.push_back(TSectionPart{ASection, -1});
    result.HasGroup = ASection.contains(GroupStart(ASourceName));
    const TTagList& tags = Tags();
    // What a later search over the document looks for: every tag of the report (matched without
    // regard to case) and the markers, which all begin with "[" and name a source.
    result.Leads = QStringLiteral("[");
    result.Longest = qsizetype(sizeof("[/NOTNULL]") - 1);
    const auto markersOf = [&result](const QString& ASource) {
        result.Longest = std::max(result.Longest, RollEnd(ASource).size());
        result.Longest = std::max(result.Longest, GroupEnd(ASource).size());
    };
    markersOf(ASourceName);
    for (int i = 0; i < DataSourceList().Count(); ++i)
        if (const TExtKvMetaSource* source = DataSourceList().Items(i))
            markersOf(source->Caption());
    for (int i = 0; i < ExternalDataSetList().Count(); ++i)
        markersOf(ExternalDataSetList().Names(i));
    for (int i = 0; i < tags.Count(); ++i) {
        const TTag* tag = tags.Tag(i);
        if (tag->TagName.isEmpty())
            continue;
        markersOf(tag->MetaSourceName);
        result.Longest = std::max(result.Longest, tag->TagName.size());
        const QChar lead = tag->TagName.at(0).toCaseFolded();
        if (!result.Leads.contains(lead))
            result.Leads += lead;
    }
    for (int i = 0; i < tags.Count(); ++i) {
        TTag* tag = tags.Tag(i);
        if (tag->MetaSourceName != ASourceName || tag->TagName.isEmpty())
            continue;
        const QString& name = tag->TagName;
        const int slot = int(result.Tags.size());
        result.Tags.push_back(tag);
        std::vector<TSectionPart> parts;
        parts.reserve(result.Parts.size());
        for (TSectionPart& part : result.Parts) {
            if (part.Slot >= 0) {
                parts.push_back(std::move(part));
                continue;
            }
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = part.Text.indexOf(name, from, Qt::CaseInsensitive);
                if (at < 0)
                    break;
                if (at > from)
                    parts.push_back(TSectionPart{part.Text.mid(from, at - from), -1});
                parts.push_back(TSectionPart{part.Text.mid(at, name.size()), slot});
                from = at + name.size();
            }
            if (from == 0)
                parts.push_back(std::move(part));
            else if (from < part.Text.size())
                parts.push_back(TSectionPart{part.Text.mid(from), -1});
        }
        result.Parts = std::move(parts);
    }
    for (TSectionPart& part : result.Parts)
        for (qsizetype i = part.Text.size() - 1; i >= 0 && part.LastLead < 0; --i)
            if (IsLead(result, part.Text.at(i)))
                part.LastLead = i;
    return result;
}

bool TKvTextReport::IsLead(const TCompiledSection& ASection, QChar AChar) const
{
    return AChar == QLatin1Char('[') || (ASection.Leads.size() > 1 && ASection.Leads.contains(AChar.toCaseFolded()));
}

void TKvTextReport::AppendCompiled(QString& AOut, qsizetype* ALastLead) const
{
    const TCompiledSection& section = *FCompiled;
    // The last character before the record that begins a tag or a marker, as far back as one
    // could reach into the record's first value (carried over from the record before).
    qsizetype lastLead = ALastLead ? *ALastLead : kLeadUnknown;
    if (lastLead == kLeadUnknown) {
        lastLead = -1;
        for (qsizetype i = AOut.size() - 1; i >= 0 && i >= AOut.size() - section.Longest; --i)
            if (IsLead(section, AOut.at(i))) {
                lastLead = i;
                break;
            }
    }
    const auto keep = qScopeGuard([&] {
        if (ALastLead)
            *ALastLead = lastLead;
    });
    for (const TSectionPart& part : section.Parts) {
        const size_t slot = size_t(part.Slot);
        if (part.Slot < 0 || !FSlotFilled[slot]) {
            AOut += part.Text;
            if (part.LastLead >= 0)
                lastLead = AOut.size() - part.Text.size() + part.LastLead;
            continue;
        }
        // A value is data: a tag's text or a marker it holds is never read as one.
        AppendValue(AOut, FSlotValues[slot], lastLead);
    }
}

void TKvTextReport::AppendValue(QString& AOut, const QString& AValue, qsizetype& ALastLead) const
{
    const TCompiledSection& section = *FCompiled;
    const QChar* value = AValue.constData();
    const QChar* end = value + AValue.size();
    bool holdsLead = false;
    if (section.Leads.size() == 1) {
        holdsLead = AValue.contains(QChar(u'['));
    } else {
        for (const QChar* c = value; c < end && !holdsLead; ++c)
            holdsLead = IsLead(section, *c);
    }
    if (holdsLead) {
        AppendProtected(AOut, AValue);
        FSealed = true;
        return;
    }
    if (AValue.isEmpty())
        return;
    // A tag or a marker begun in the text before the value could only continue into it from a
    // character that begins one, no farther back than the longest of them; text not seen here
    // (before the start of AOut) counts as such a character. The value itself adds none.
    if (ALastLead >= AOut.size() - (section.Longest - 1)) {
        AppendProtected(AOut, QStringView(AValue).left(1));
        FSealed = true;
        AOut.append(value + 1, AValue.size() - 1);
    } else {
        AOut += AValue;
    }
}

void TKvTextReport::FillCompiled(const TCompiledSection& ASection, const QString& ASourceName, TDataSet* ADataSet,
                                 const QStringList& ADetails, QString& AOut, qsizetype* ALastLead)
{
    // Carried over only to a record written straight into AOut.
    const qsizetype carried = ALastLead ? *ALastLead : kLeadUnknown;
    if (ALastLead)
        *ALastLead = kLeadUnknown;
    FCompiled = &ASection;
    FSlotValues.assign(ASection.Tags.size(), QString());
    FSlotFilled.assign(ASection.Tags.size(), 0);
    FSelectionRange.clear();
    FHasRange = true;
    try {
        FillDocument(ASourceName, ADataSet);
    } catch (...) {
        FCompiled = nullptr;
        throw;
    }
    if (FCompiled) {
        // No group section made the text whole on the way: the parts go straight to the output.
        if (ADetails.isEmpty()) {
            if (ALastLead)
                *ALastLead = carried;
            AppendCompiled(AOut, ALastLead);
            FCompiled = nullptr;
            return;
        }
        AppendCompiled(FSelectionRange);
        FCompiled = nullptr;
    }
    AOut += ProcessDetailFill(FSelectionRange, ADetails, ADataSet);
}

// ---- Values ----

void TKvTextReport::ReplaceInRange(TTag* aTag, const QString& aValue)
{
    if (!aTag || aTag->TagName.isEmpty())
        return;
    if (FCompiled) {
        // Kept as given: AppendValue seals it as it goes into the text.
        const std::vector<TTag*>& tags = FCompiled->Tags;
        for (size_t i = 0; i < tags.size(); ++i) {
            if (tags[i] == aTag) {
                FSlotValues[i] = aValue;
                FSlotFilled[i] = 1;
                break;
            }
        }
        return;
    }
    // Only a tag the text holds takes the sealed value: a document without it is left as it is,
    // and is not read back for values that never went in.
    QString& text = FHasRange ? FSelectionRange : FDocument;
    if (text.indexOf(aTag->TagName, 0, Qt::CaseInsensitive) < 0)
        return;
    const QString value = ProtectValue(aValue);
    FSealed = true;
    text.replace(aTag->TagName, value, Qt::CaseInsensitive);
}

void TKvTextReport::RevealSealed()
{
    if (!FSealed)
        return;
    RevealValues(FDocument);
    FSealed = false;
}

void TKvTextReport::ReplaceTag(TTag* aTag, const QString& aValue, bool AEscapeFlag)
{
    // An HTML report shows record values as text: markup in a value never becomes part of the
    // page. Plain text (and the TXT type's XML) gets the value as it is.
    if (AEscapeFlag && TypeReport() == trHTML)
        ReplaceInRange(aTag, aValue.toHtmlEscaped());
    else
        ReplaceInRange(aTag, aValue);
}

void TKvTextReport::GroupBy(const QString& aSourceName)
{
    if (FCompiled) {
        if (!FCompiled->HasGroup)
            return;
        // The group's text is compared as filled: the section is made whole first.
        AppendCompiled(FSelectionRange);
        FCompiled = nullptr;
    }
    const QString start = GroupStart(aSourceName);
    const QString end = GroupEnd(aSourceName);
    QString block;
    const qsizetype s = FSelectionRange.indexOf(start);
    if (s >= 0) {
        const qsizetype e = FSelectionRange.indexOf(end, s + start.size());
        if (e >= 0)
            block = FSelectionRange.mid(s, e + end.size() - s);
    }
    if (block.isEmpty())
        return;
    if (block == FGroupStr) {
        FSelectionRange.remove(block);
        return;
    }
    FGroupStr = block;
    QString copy = block;
    copy.remove(start, Qt::CaseInsensitive);
    copy.remove(end, Qt::CaseInsensitive);
    FSelectionRange.replace(block, copy);
}

void TKvTextReport::DeleteGroup(const QString& aSourceName)
{
    FSelectionRange.remove(GroupStart(aSourceName), Qt::CaseInsensitive);
    FSelectionRange.remove(GroupEnd(aSourceName), Qt::CaseInsensitive);
}

void TKvTextReport::DeleteNullStr()
{
    // The values are still sealed: a "[NOTNULL]" a value holds is data, not a marker.
    const auto reveal = qScopeGuard([this] { RevealSealed(); });
    const QString start = QStringLiteral("[NOTNULL]");
    const QString end = QStringLiteral("[/NOTNULL]");
    qsizetype from = 0;
    for (;;) {
        const qsizetype s = FDocument.indexOf(start, from);
        if (s < 0)
            break;
        const qsizetype e = FDocument.indexOf(end, s);
        if (e < 0)
            break;
        const qsizetype len = e + end.size() - s;
        QString rest = FDocument.mid(s, len);
        ReplaceFirstCi(rest, start, QString());
        ReplaceFirstCi(rest, end, QString());
        if (IsBlank(rest)) {
            FDocument.remove(s, len);
            from = s;
        } else {
            // The kept text may hold a NOTNULL part of its own: the search goes on from its start.
            FDocument.replace(s, len, rest);
            from = s;
        }
    }
}

// ---- Template creation ----

void TKvTextReport::CreateTemplate()
{
    const QString br = QStringLiteral("\r\n");
    const QString tab = QStringLiteral("\t");
    FDocument.clear();
    // The template is written in the report's own encoding.
    FDocumentUtf8 = TextInUtf8();
    TWizardSourcesList& items = WizardSourcesList();
    auto groupWrap = [&](const TExportSourceItem* AItem, const QString& AField, const QString& AText) {
        if (AItem->IsGroupField(AField))
            return GroupStart(AItem->Name) + AText + GroupEnd(AItem->Name);
        return AText;
    };
    auto fieldLines = [&](const TExportSourceItem* AItem) {
        for (int f = 0; f < AItem->FieldsList.size(); ++f) {
            const QString field = AItem->FieldsList.at(f);
            FDocument += groupWrap(AItem, field, AItem->FieldCaption(f) + QStringLiteral(": ") + AItem->FieldTag(field)) + br;
        }
    };
    // A detail's table writes its tags plain: its group field gets no markers there.
    auto tableRows = [&](const TExportSourceItem* AItem, bool ARoll, bool ACloseRoll, bool AGroups) {
        FDocument += br;
        for (int f = 0; f < AItem->FieldsList.size(); ++f)
            FDocument += AItem->FieldCaption(f) + tab + tab;
        FDocument += br;
        if (ARoll)
            FDocument += RollStart(AItem->Name);
        for (int f = 0; f < AItem->FieldsList.size(); ++f) {
            const QString field = AItem->FieldsList.at(f);
            FDocument += AGroups ? groupWrap(AItem, field, AItem->FieldTag(field)) : AItem->FieldTag(field);
            FDocument += f + 1 < AItem->FieldsList.size() ? tab + tab : br;
        }
        if (ACloseRoll)
            FDocument += RollEnd(AItem->Name) + br;
    };
    for (int i = 0; i < items.Count(); ++i) {
        const TExportSourceItem* item = items.GetExportSource(i);
        TExtKvMetaSource* source = DataSourceList().FindByName(item->Name);
        if (source && source->MasterSource)
            continue;
        if (source && IsMaster(source)) {
            if (item->RollChecked)
                FDocument += RollStart(item->Name) + br;
            fieldLines(item);
        } else if (item->RollChecked) {
            tableRows(item, true, false, true);
        } else {
            fieldLines(item);
        }
        if (source) {
            for (int d = 0; d < items.Count(); ++d) {
                const TExportSourceItem* detail = items.GetExportSource(d);
                TExtKvMetaSource* ds = DataSourceList().FindByName(detail->Name);
                if (ds && ds->MasterSource == source)
                    tableRows(detail, detail->RollChecked, detail->RollChecked, false);
            }
        }
        if (item->RollChecked)
            FDocument += RollEnd(item->Name) + br;
    }
    SaveDocument(FileName());
    FDocument.clear();
    KvOpenSavedDocument(PrepareFileName(FileName()), Application()->Title());
}

// ---- RTF ----

TKvRTFReport::TKvRTFReport(QObject* AOwner) : TKvTextReport(AOwner) {}

namespace {
// Appends the RTF escape \'hh of a code page byte; AUpper chooses the letters' case.
void AppendByteEscape(QString& AOut, int AByte, bool AUpper)
{
    const char* digits = AUpper ? "0123456789ABCDEF" : "0123456789abcdef";
    const QChar escape[4] = {QLatin1Char('\\'), QLatin1Char('\''), QLatin1Char(digits[(AByte >> 4) & 0xF]),
                             QLatin1Char(digits[AByte & 0xF])};
    AOut.append(escape, 4);
}
} // namespace

QString TKvRTFReport::EncodeRTF(const QString& AStr)
{
    // A value can stand before any text of the template: its paragraph ends go in groups.
    TRtfTextRules rules;
    rules.LineEnd = TRtfLineEnd::ParGroup;
    rules.UpperHex = true;
    return RtfEscape(AStr, rules);
}

namespace {
bool IsRtf(const QString& AText)
{
    return AText.startsWith(QLatin1String("{\\rtf"));
}

int HexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Walks an RTF text: escaped characters and \bin data are copied as they are, everything else
// goes through AChar (which may consume more characters and returns how many it took).
QString WalkRtf(const QString& ARtf, const std::function<int(const QString&, qsizetype, QString&)>& AChar)
{
    QString out;
    out.reserve(ARtf.size());
    qsizetype i = 0;
    const qsizetype n = ARtf.size();
    while (i < n) {
        const QChar c = ARtf.at(i);
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar next = ARtf.at(i + 1);
            if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) {
                out += c;
                out += next;
                i += 2;
                continue;
            }
            if (ARtf.mid(i + 1, 3) == QLatin1String("bin") && (i + 4 >= n || !ARtf.at(i + 4).isLetter())) {
                qsizetype j = i + 4;
                qsizetype count = 0;
                while (j < n && ARtf.at(j).isDigit())
                    count = count * 10 + (ARtf.at(j++).unicode() - '0');
                if (j < n && ARtf.at(j) == QLatin1Char(' '))
                    ++j;
                j = qMin(n, j + count);
                out += ARtf.mid(i, j - i);
                i = j;
                continue;
            }
        }
        i += AChar(ARtf, i, out);
    }
    return out;
}
} // namespace

QString TKvRTFReport::DecodeHighEscapes(const QString& ARtf)
{
    return WalkRtf(ARtf, [](const QString& AText, qsizetype AAt, QString& AOut) -> int {
        if (AText.at(AAt) == QLatin1Char('\\') && AAt + 3 < AText.size() && AText.at(AAt + 1) == QLatin1Char('\'')) {
            const int hi = HexValue(AText.at(AAt + 2));
            const int lo = HexValue(AText.at(AAt + 3));
            if (hi >= 0 && lo >= 0 && hi * 16 + lo >= 0x80) {
                AOut += TCp1251::DecodeByte(static_cast<unsigned char>(hi * 16 + lo));
                return 4;
            }
        }
        AOut += AText.at(AAt);
        return 1;
    });
}

QString TKvRTFReport::EncodeHighLetters(const QString& ARtf)
{
    return WalkRtf(ARtf, [](const QString& AText, qsizetype AAt, QString& AOut) -> int {
        const QChar c = AText.at(AAt);
        const int byte = c.unicode() < 0x80 ? -1 : TCp1251::EncodeChar(c);
        if (byte >= 0x80)
            AppendByteEscape(AOut, byte, false);
        else
            AOut += c;
        return 1;
    });
}

void TKvRTFReport::OpenDoc(const QString& AFileName)
{
    TKvTextReport::OpenDoc(AFileName);
    if (IsRtf(FDocument))
        FDocument = DecodeHighEscapes(FDocument);
}

namespace {
// The bytes of a filled RTF document in one pass: what EncodeHighLetters and the code page make of
// it together. False at a character outside the code page, which the two report as an error.
bool EncodeRtfDocument(const QString& ARtf, QByteArray& AOut)
{
    const QChar* text = ARtf.constData();
    const qsizetype n = ARtf.size();
    qsizetype high = 0;
    for (qsizetype i = 0; i < n; ++i)
        high += text[i].unicode() >= 0x80;
    AOut.resize(n + 3 * high);
    char* out = AOut.data();
    static const char digits[] = "0123456789abcdef";
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (c == u'\\' && i + 1 < n) {
            const char16_t next = text[i + 1].unicode();
            if (next == u'\\' || next == u'{' || next == u'}') {
                *out++ = '\\';
                *out++ = char(next);
                i += 2;
                continue;
            }
            if (QStringView(text + i + 1, qMin<qsizetype>(3, n - i - 1)) == QLatin1String("bin")
                && (i + 4 >= n || !text[i + 4].isLetter())) {
                // \bin data is copied byte for byte.
                qsizetype j = i + 4;
                qsizetype count = 0;
                while (j < n && text[j].isDigit())
                    count = count * 10 + (text[j++].unicode() - '0');
                if (j < n && text[j] == QLatin1Char(' '))
                    ++j;
                j = qMin(n, j + count);
                for (; i < j; ++i) {
                    const int byte = TCp1251::EncodeChar(text[i]);
                    if (byte < 0)
                        return false;
                    *out++ = char(byte);
                }
                continue;
            }
        }
        ++i;
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        const int byte = TCp1251::EncodeChar(QChar(c));
        if (byte < 0)
            return false;
        if (byte < 0x80) {
            *out++ = char(byte);
            continue;
        }
        *out++ = '\\';
        *out++ = '\'';
        *out++ = digits[byte >> 4];
        *out++ = digits[byte & 0xF];
    }
    AOut.truncate(out - AOut.constData());
    return true;
}
} // namespace

void TKvRTFReport::SaveDocument(const QString& AFileName)
{
    RevealSealed();
    if (!IsRtf(FDocument)) {
        TKvTextReport::SaveDocument(AFileName);
        return;
    }
    QByteArray bytes;
    if (EncodeRtfDocument(FDocument, bytes)) {
        DoProgress(0, 0, QStringLiteral("Сохранение файла"));
        const QString name = PrepareFileName(AFileName);
        WriteFileAtomic(KvResolvePath(name), bytes);
        return;
    }
    // A character outside the code page: the error as the text back end reports it.
    const QString filled = FDocument;
    FDocument = EncodeHighLetters(filled);
    try {
        TKvTextReport::SaveDocument(AFileName);
    } catch (...) {
        FDocument = filled;
        throw;
    }
    FDocument = filled;
}

void TKvRTFReport::ReplaceTag(TTag* aTag, const QString& aValue, bool AEscapeFlag)
{
    ReplaceInRange(aTag, AEscapeFlag ? EncodeRTF(aValue) : aValue);
}

void TKvRTFReport::InsertPicture(TTag* ATag, const QString& AFileName)
{
    const QString ext = ExtractFileExt(AFileName).toLower();
    QImage image;
    const QString path = KvResolvePath(AFileName);
    if (ext == QLatin1String(".bmp"))
        image.load(path, "BMP");
    else if (ext == QLatin1String(".jpg"))
        image.load(path, "JPG");
    else if (ext == QLatin1String(".ico"))
        image.load(path, "ICO");
    else if (ext == QLatin1String(".wmf")) {
        // A metafile goes into the document as it is: word processors draw it.
        QFile file(path);
        const QString group = file.open(QIODevice::ReadOnly)
                                  ? TKvRTFExport::MetafileToRtf(file.readAll(), ATag->PicWidth, ATag->PicHeight)
                                  : QString();
        TKvTextReport::ReplaceTag(ATag, group, false);
        return;
    }
    if (image.isNull()) {
        TKvTextReport::ReplaceTag(ATag, QString(), false);
        return;
    }
    int w = image.width();
    int h = image.height();
    const int pw = ATag->PicWidth;
    const int ph = ATag->PicHeight;
    bool resize = true;
    if (ph != -1 && pw == -1) {
        w = qRound(double(image.width()) * (double(ph) / double(image.height())));
        h = ph;
    } else if (pw != -1 && ph == -1) {
        h = qRound(double(image.height()) * (double(pw) / double(image.width())));
        w = pw;
    } else if (pw != -1 && ph != -1) {
        w = pw;
        h = ph;
    } else {
        resize = false;
    }
    if (resize && w > 0 && h > 0)
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString group = TKvRTFExport::BitmapToRtf(image, [this](qint64 APos, qint64 ASize) {
        const int percent = ASize > 0 ? int(APos * 100 / ASize) : 0;
        DoProgress(int(APos), int(ASize), QStringLiteral("Экспорт картинки %1").arg(percent) + QLatin1Char('%'));
    });
    TKvTextReport::ReplaceTag(ATag, group, false);
}
