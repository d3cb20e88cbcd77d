#include "data/KvIniClientDataSet.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

enum class TIniKind { None, String, Integer, Float, Memo };

TIniKind IniKindOf(const TField* f)
{
    switch (f->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
        return TIniKind::String;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return TIniKind::Integer;
    case ftFloat:
    case ftCurrency:
        return TIniKind::Float;
    case ftMemo:
    case ftFmtMemo:
        return TIniKind::Memo;
    default:
        return TIniKind::None;
    }
}

// The highest record number a save erases up to, at least.
constexpr int kMaxErasedRecord = 255;

QString RecordSection(const QString& section, int i) { return section + QLatin1Char('_') + QString::number(i); }

} // namespace

TKvIniClientDataSet::TKvIniClientDataSet(QObject* AOwner) : TClientDataSet(AOwner) {}

void TKvIniClientDataSet::SetActive(bool AValue)
{
    FActive = AValue;
    if (!AValue) {
        Close();
        return;
    }
    if (FieldDefs().IsEmpty())
        return;
    try {
        CreateDataSet();
    } catch (const std::exception& e) {
        FActive = false;
        Dialogs().MessageBox(Application()->Title(), ExceptionMessage(e), mbOK, mtError);
    }
}

void TKvIniClientDataSet::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    FFileName = AFileName;
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASection);
}

void TKvIniClientDataSet::SaveToFile(const QString& AFileName, const QString& ASection)
{
    // A read-only file is made writable for its owner first.
    QFileInfo info(AFileName);
    if (info.exists() && !info.isWritable())
        QFile::setPermissions(AFileName, QFile::permissions(AFileName) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    TKvIniFile ini(AFileName);
    SaveToIni(&ini, ASection);
    ini.UpdateFile(); // a failed write raises here and leaves the old file intact
}

void TKvIniClientDataSet::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    if (!TDataSet::Active())
        CreateDataSet();
    DisableControls();
    // The records go in under no filter: appended under one (the menu under a user's role
    // filter), a record the filter hides would be left behind the visible ones after it, and the
    // table would hold the file's records out of their order.
    const bool filtered = Filtered();
    SetFiltered(false);
    try {
        EmptyDataSet();
        int count = AIniFile->ReadInteger(ASection, QStringLiteral("RecordCount"), 0);
        if (FMaxItemsCount >= 0 && FMaxItemsCount < count) {
            Dialogs().MessageBox(QStringLiteral("Ограничение"),
                                 QStringLiteral("Максимальное количество пунктов меню не должно превышать %1\n"
                                                "Нажмите 'OK' чтобы продолжить")
                                     .arg(FMaxItemsCount),
                                 mbOK, mtWarning);
            count = FMaxItemsCount;
        }
        // The count comes from the file: past the last record section present only empty records
        // could follow, and a damaged count must not make the table grow without bound.
        int present = -1;
        const QString prefix = KvUpperCase(ASection) + QLatin1Char('_');
        for (const QString& name : AIniFile->ReadSections()) {
            bool ok = false;
            const int index = KvUpperCase(name).startsWith(prefix) ? name.mid(prefix.size()).toInt(&ok) : -1;
            if (ok && index >= 0 && index < count && index > present && name.mid(prefix.size()) == QString::number(index))
                present = index;
        }
        count = std::min(count, present + 1);
        for (int i = 0; i < count; ++i) {
            if (OnLoadFromFileProcess)
                OnLoadFromFileProcess(i + 1, count);
            const QString section = RecordSection(ASection, i);
            Append();
            for (int f = 0; f < FieldCount(); ++f) {
                TField* field = Fields(f);
                if (field->FieldKind() != fkData)
                    continue;
                const QString name = field->FieldName();
                switch (IniKindOf(field)) {
                case TIniKind::String:
                    field->SetAsString(AIniFile->ReadString(section, name, QString()));
                    break;
                case TIniKind::Integer:
                    field->SetAsInteger(AIniFile->ReadInteger(section, name, 0));
                    break;
                case TIniKind::Float:
                    field->SetAsFloat(AIniFile->ReadFloat(section, name, 0));
                    break;
                case TIniKind::Memo:
                    field->SetAsString(AIniFile->ReadStrings(section, name).join(QStringLiteral("\r\n")));
                    break;
                case TIniKind::None:
                    break;
                }
            }
            Post();
        }
        MergeChangeLog();
        SetFiltered(filtered);
        First();
    } catch (...) {
        if (State() == dsInsert)
            Cancel();
        SetFiltered(filtered);
        EnableControls();
        throw;
    }
    EnableControls();
}

void TKvIniClientDataSet::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    CheckActive();
    CheckBrowseMode();
    // Records removed since the last save must not come back: erase past both counts.
    const int oldCount = AIniFile->ReadInteger(ASection, QStringLiteral("RecordCount"), 0);
    const int count = RecordCount();
    AIniFile->WriteInteger(ASection, QStringLiteral("RecordCount"), count);
    const TBookmark mark = Bookmark();
    DisableControls();
    try {
        First();
        for (int i = 0; !Eof(); ++i) {
            if (OnSaveToFileProcess)
                OnSaveToFileProcess(i + 1, count);
            const QString section = RecordSection(ASection, i);
            AIniFile->EraseSection(section);
            for (int f = 0; f < FieldCount(); ++f) {
                TField* field = Fields(f);
                if (field->FieldKind() != fkData)
                    continue;
                const QString name = field->FieldName();
                switch (IniKindOf(field)) {
                case TIniKind::String:
                    AIniFile->WriteString(section, name, field->AsString());
                    break;
                case TIniKind::Integer:
                    AIniFile->WriteInteger(section, name, field->AsInteger());
                    break;
                case TIniKind::Float:
                    AIniFile->WriteFloat(section, name, field->AsFloat());
                    break;
                case TIniKind::Memo: {
                    QString text = field->AsString();
                    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                    AIniFile->WriteStrings(section, name, text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')),
                                           QString());
                    break;
                }
                case TIniKind::None:
                    break;
                }
            }
            Next();
        }
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    for (int n = count; n <= std::max(kMaxErasedRecord, oldCount - 1); ++n)
        AIniFile->EraseSection(RecordSection(ASection, n));
    if (!mark.isEmpty() && BookmarkValid(mark))
        GotoBookmark(mark);
}
