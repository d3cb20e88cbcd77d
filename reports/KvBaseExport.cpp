#include "reports/KvBaseExport.h"
#include "reports/KvOpenDocument.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/core/LongOperation.h"

#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/DataSet.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/platform/FileReplace.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/text/Cp1251.h"

#include <QFile>
#include <QFileInfo>


TKvBaseExport::TKvBaseExport(QObject* AOwner) : TComponent(AOwner) {}

TKvBaseExport::~TKvBaseExport()
{
    FExternalDataSetList.Clear();
    FTags.Clear();
    FDataSourceList.Clear();
    FDataSetList.Clear();
    FWizardSourcesList.Clear();
}

// ---- Back ends ----

QString TKvBaseExport::TypeReportName(TTypeReport AType)
{
    static const QStringList names{QStringLiteral("Word"), QStringLiteral("Excel"), QStringLiteral("HTML"),
                                   QStringLiteral("TXT"), QStringLiteral("OpenOffice"), QStringLiteral("RTF")};
    const int i = int(AType);
    return i >= 0 && i < names.size() ? names.at(i) : QString::number(i);
}

QString TKvBaseExport::KindPictureName(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName.isEmpty() ? QString() : KvResolvePath(AFileName));
    switch (ini.ReadInteger(ASection, QStringLiteral("TYPE_REPORT"), 0)) {
    case trWord: return QStringLiteral("application-msword");
    case trExcel: return QStringLiteral("application-vnd.ms-excel");
    case trHTML: return QStringLiteral("text-html");
    case trTXT: return QStringLiteral("text-plain");
    case trRTF: return QStringLiteral("application-rtf");
    case trOpenOffice: {
        const QString file = ini.ReadString(ASection, QStringLiteral("FILENAME"), QString()).toLower();
        return file.endsWith(QLatin1String(".odt")) || file.endsWith(QLatin1String(".ott"))
                   ? QStringLiteral("application-vnd.oasis.opendocument.text")
                   : QStringLiteral("application-vnd.oasis.opendocument.spreadsheet");
    }
    default: return QString();
    }
}

// ---- Events and simple operations ----

void TKvBaseExport::SetOnDBConnect(const TDBConnectEvent& AValue)
{
    FOnDBConnect = AValue;
    FDataSourceList.SetOnDBConnect(AValue);
}

QString TKvBaseExport::RollStart(const QString& ASource)
{
    return QStringLiteral("[ROLLTEXT.%1]").arg(ASource);
}

QString TKvBaseExport::RollEnd(const QString& ASource)
{
    return QStringLiteral("[/ROLLTEXT.%1]").arg(ASource);
}

QString TKvBaseExport::GroupStart(const QString& ASource)
{
    return QStringLiteral("[GROUP.%1]").arg(ASource);
}

QString TKvBaseExport::GroupEnd(const QString& ASource)
{
    return QStringLiteral("[/GROUP.%1]").arg(ASource);
}

QString TKvBaseExport::ProtectValue(const QString& AValue)
{
    QString out;
    AppendProtected(out, AValue);
    return out;
}

void TKvBaseExport::AppendProtected(QString& AOut, QStringView AValue)
{
    const qsizetype at = AOut.size();
    AOut.resize(at + AValue.size() * 2);
    QChar* to = AOut.data() + at;
    for (const QChar c : AValue) {
        // U+F0000 + u in UTF-16: the high surrogate 0xDB80 + (u >> 10), the low 0xDC00 + (u & 0x3FF).
        const char16_t u = c.unicode();
        *to++ = QChar(char16_t(0xDB80 + (u >> 10)));
        *to++ = QChar(char16_t(0xDC00 + (u & 0x3FF)));
    }
}

void TKvBaseExport::RevealValues(QString& AText)
{
    const auto sealed = [](QChar AHigh) { return AHigh.unicode() >= 0xDB80 && AHigh.unicode() <= 0xDBBF; };
    const qsizetype n = AText.size();
    qsizetype first = 0;
    while (first + 1 < n && !(sealed(AText.at(first)) && AText.at(first + 1).isLowSurrogate()))
        ++first;
    if (first + 1 >= n)
        return;
    QChar* text = AText.data();
    qsizetype to = first;
    for (qsizetype i = first; i < n;) {
        if (i + 1 < n && sealed(text[i]) && text[i + 1].isLowSurrogate()) {
            text[to++] = QChar(char16_t(((text[i].unicode() - 0xDB80) << 10) | (text[i + 1].unicode() - 0xDC00)));
            i += 2;
        } else {
            text[to++] = text[i++];
        }
    }
    AText.truncate(to);
}

bool TKvBaseExport::CheckRollable(const QString& MetaSourceName)
{
    Q_UNUSED(MetaSourceName);
    return false;
}

bool TKvBaseExport::FillText(const QString& aTagStart, const QString& aTagEnd, const QString& MetaSourceName,
                             TDataSet* aDataSet)
{
    Q_UNUSED(aTagStart);
    Q_UNUSED(aTagEnd);
    Q_UNUSED(MetaSourceName);
    Q_UNUSED(aDataSet);
    return false;
}

void TKvBaseExport::ReplaceTag(TTag* aTag, const QString& aValue, bool AEscapeFlag)
{
    Q_UNUSED(aTag);
    Q_UNUSED(aValue);
    Q_UNUSED(AEscapeFlag);
}

void TKvBaseExport::GroupBy(const QString& aSourceName)
{
    Q_UNUSED(aSourceName);
}

void TKvBaseExport::DeleteGroup(const QString& aSourceName)
{
    Q_UNUSED(aSourceName);
}

void TKvBaseExport::InsertStringInCell(const QString& AStr, const QString& ACell, int ANumSheet)
{
    Q_UNUSED(AStr);
    Q_UNUSED(ACell);
    Q_UNUSED(ANumSheet);
}

void TKvBaseExport::InsertPicture(TTag* ATag, const QString& AFileName)
{
    Q_UNUSED(ATag);
    Q_UNUSED(AFileName);
}

void TKvBaseExport::OpenDoc(const QString& AFileName)
{
    Q_UNUSED(AFileName);
}

void TKvBaseExport::OpenTemplateDoc(const QString& AFileName)
{
    Q_UNUSED(AFileName);
}

void TKvBaseExport::SaveDocument(const QString& AFileName)
{
    Q_UNUSED(AFileName);
}

void TKvBaseExport::InsertTag(const QString& ATag)
{
    Q_UNUSED(ATag);
}

void TKvBaseExport::InsertRollTags(const QString& ATagStart, const QString& ATagEnd)
{
    Q_UNUSED(ATagStart);
    Q_UNUSED(ATagEnd);
}

void TKvBaseExport::EditTemplate()
{
    std::unique_ptr<TKvBaseExport> back(CreateReport());
    CopyInformationTo(back.get());
    back->EditTemplate();
}

TKvBaseExport* TKvBaseExport::OwnerReport() const
{
    if (auto* owner = qobject_cast<TKvBaseExport*>(Owner()))
        return owner;
    return const_cast<TKvBaseExport*>(this);
}

bool TKvBaseExport::RunActive() const
{
    return FActive && OwnerReport()->FActive;
}

// Runs the events (the stop command, repaints) at most every 50 ms of the clock: a pump on every
// record costs a long report most of its time.
void TKvBaseExport::ProcessMessages()
{
    static quint64 lastPump = 0;
    const quint64 now = GetTickCount();
    if (lastPump != 0 && now - lastPump < TLongOperation::PumpInterval)
        return;
    lastPump = now;
    Application()->ProcessMessages();
}

int TKvBaseExport::RollRecordCount(TDataSet* ADataSet)
{
    if (!ADataSet || !ADataSet->Active())
        return 0;
    if (!ADataSet->AllFetched())
        ADataSet->FetchMore(-1);
    return ADataSet->RecordCount();
}

void TKvBaseExport::StopExport(QObject* Sender)
{
    Q_UNUSED(Sender);
    FActive = false;
    for (QObject* child : children())
        if (auto* back = qobject_cast<TKvBaseExport*>(child))
            back->FActive = false;
}

QString TKvBaseExport::DoParamReplace(const QString& AText) const
{
    return OnParamReplace ? OnParamReplace(const_cast<TKvBaseExport*>(this), AText) : AText;
}

void TKvBaseExport::DoProgress(int ACurrent, int AMax, const QString& AMessage)
{
    if (OnRecordExport)
        OnRecordExport(this, ACurrent, AMax, AMessage);
}

int TKvBaseExport::GetCountTagsBySourceName(const QString& ASourceName) const
{
    int n = 0;
    for (int i = 0; i < FTags.Count(); ++i)
        if (FTags.Tag(i)->MetaSourceName == ASourceName)
            ++n;
    return n;
}

bool TKvBaseExport::IsMaster(const TExtKvMetaSource* MetaSource) const
{
    if (!MetaSource)
        return false;
    for (int i = 0; i < FDataSourceList.Count(); ++i)
        if (FDataSourceList.Items(i)->MasterSource == MetaSource)
            return true;
    return false;
}

bool TKvBaseExport::IsObjectActive(const QString& ClassName)
{
    Q_UNUSED(ClassName);
    return false;
}

QString TKvBaseExport::PrepareFileName(const QString& AFileName) const
{
    // Macros in the file-name part come from the window's records: their values make one file
    // name inside the configured folder, never a path of their own.
    const QString fileDir = ExtractFilePath(AFileName);
    const QString filePart = ExtractFileName(AFileName);
    QString name = filePart.contains(QLatin1Char('[')) && !fileDir.contains(QLatin1Char('['))
                       ? DoParamReplace(fileDir) + KvSafeFileName(DoParamReplace(filePart))
                       : DoParamReplace(AFileName);
    for (QChar c : {QLatin1Char('*'), QLatin1Char('|'), QLatin1Char('"'), QLatin1Char('<'), QLatin1Char('>'),
                    QLatin1Char('?')})
        name.replace(c, QLatin1Char('!'));
    return name;
}

void TKvBaseExport::OpenDocument(const QString& AFileName)
{
    const QString name = PrepareFileName(AFileName);
    if (!QFileInfo(KvResolvePath(name)).isFile())
        throw EKvTemplateNotFound(QStringLiteral("Файл шаблона %1 не найден").arg(KvShownPath(name)));
    OpenDoc(name);
}

void TKvBaseExport::OpenTemplate(const QString& AFileName)
{
    OpenTemplateDoc(PrepareFileName(AFileName));
}

void TKvBaseExport::Save()
{
    if (OwnerReport()->Active() && FActive)
        SaveDocument(FNewFileName);
}

void TKvBaseExport::ShowRunError(const std::exception& E)
{
    Dialogs().MessageBox(Application()->Title(), ExceptionMessage(E), mbOK, mtError);
}

// ---- Sources ----

TExtKvMetaSource* TKvBaseExport::AddMetaSource(const QString& AName)
{
    if (AName.isEmpty())
        throw EKvEmptySourceName(QStringLiteral("Имя источника не может быть пустой строкой"));
    if (FDataSourceList.FindByName(AName))
        throw EKvDuplicateSourceName(QStringLiteral("Дублирование имени источника"));
    auto* source = new TExtKvMetaSource(this);
    source->OnReplaceSQL = SqlReplaceEvent();
    source->OnSetNamedParamStringValue = KvBind(this, &TKvBaseExport::DoSetNamedParamStringValue);
    source->OnDBConnect = FOnDBConnect;
    source->SetDataSetPrefix(QStringLiteral("Source_%1_").arg(FDataSourceList.Count()));
    source->SetConnectionList(FDataSourceList.AdoConnectionList());
    source->SetCaption(AName);
    FDataSourceList.Add(source);
    if (FDataSourceList.IBTransaction())
        source->SetIBTransaction(FDataSourceList.IBTransaction());
    return source;
}

bool TKvBaseExport::DoSetNamedParamStringValue(QObject* Sender, const QString& AParamName, QString& AParamValue,
                                               bool& ANullIfEmpty)
{
    ANullIfEmpty = true;
    AParamValue.clear();
    auto* source = qobject_cast<TExtKvMetaSource*>(Sender);
    if (!source)
        return false;
    // A master macro of the SQL text, bound as a parameter.
    QString macro;
    if (TExtKvMetaSource::IsMasterParamName(AParamName, &macro))
        return source->MasterMacroValue(macro, AParamValue);
    if (OnSetNamedParamStringValue && OnSetNamedParamStringValue(Sender, AParamName, AParamValue, ANullIfEmpty))
        return true;
    const qsizetype dot = AParamName.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString masterName = AParamName.left(dot);
    const QString fieldName = AParamName.mid(dot + 1);
    if (!source->MasterSource || source->MasterName.compare(masterName, Qt::CaseInsensitive) != 0
        || !source->MasterDataSet)
        return false;
    TField* field = source->MasterDataSet->FindField(fieldName);
    if (!field)
        return false;
    AParamValue = field->AsString();
    return true;
}

void TKvBaseExport::ResolveMasters()
{
    for (int i = 0; i < FDataSourceList.Count(); ++i) {
        TExtKvMetaSource* s = FDataSourceList.Items(i);
        s->MasterSource = s->MasterName.isEmpty() ? nullptr : FDataSourceList.FindByName(s->MasterName);
    }
}

// ---- Copy ----

void TKvBaseExport::CopyInformationTo(TKvBaseExport* AAcceptor) const
{
    if (!AAcceptor || AAcceptor == this)
        return;
    AAcceptor->FEncodingIndex = FEncodingIndex;
    AAcceptor->FExportedSheets = FExportedSheets;
    AAcceptor->EnabledQueryReplace = EnabledQueryReplace;
    AAcceptor->EnabledFileNameReplaceDlg = EnabledFileNameReplaceDlg;
    AAcceptor->CheckedTag = CheckedTag;
    AAcceptor->EnableDeleteGroup = EnableDeleteGroup;
    FWizardSourcesList.CopyInformationTo(&AAcceptor->FWizardSourcesList);
    AAcceptor->FActive = FActive;
    AAcceptor->OnRecordExport = OnRecordExport;
    AAcceptor->OnParamReplace = OnParamReplace;
    AAcceptor->OnSqlParamReplace = OnSqlParamReplace;
    AAcceptor->FVisibleExport = FVisibleExport;
    AAcceptor->FFileName = FFileName;
    AAcceptor->FNewFileName = FNewFileName;
    AAcceptor->FExternalDataSetList.Assign(FExternalDataSetList);
    FTags.CopyInformationTo(&AAcceptor->FTags);
    AAcceptor->FDataSourceList.Clear();
    for (int i = 0; i < FDataSourceList.Count(); ++i) {
        TExtKvMetaSource* own = FDataSourceList.Items(i);
        auto* copy = new TExtKvMetaSource(AAcceptor);
        own->CopyInformationTo(copy);
        copy->OnReplaceSQL = AAcceptor->SqlReplaceEvent();
        copy->OnDBConnect = FOnDBConnect;
        copy->SetDataSetPrefix(own->DataSetPrefix());
        AAcceptor->FDataSourceList.Add(copy);
    }
    AAcceptor->ResolveMasters();
    AAcceptor->FRollSourceIndex = FRollSourceIndex;
    AAcceptor->EnabledRoll = EnabledRoll;
    AAcceptor->FOutPath = FOutPath;
    AAcceptor->FTypeReport = FTypeReport;
    AAcceptor->FDataSourceList.AdoConnectionList() = FDataSourceList.AdoConnectionList();
    AAcceptor->FDataSourceList.InitAdoConnectionList();
    AAcceptor->SetOnDBConnect(FOnDBConnect);
}

// ---- Settings ----

void TKvBaseExport::SaveToFile(const QString& AFileName, const QString& ASection)
{
    if (ExtractFileName(AFileName).isEmpty())
        return;
    TKvIniFile ini(KvResolvePath(AFileName));
    ini.EraseSection(ASection);
    ini.WriteInteger(ASection, QStringLiteral("ENCODING"), int(FEncodingIndex));
    QStringList sheets;
    for (int i = 1; i < 256; ++i)
        if (FExportedSheets.test(size_t(i)))
            sheets << QString::number(i);
    ini.WriteString(ASection, QStringLiteral("EXPORTED_SHEETS"), sheets.join(QLatin1Char(',')));
    ini.WriteBool(ASection, QStringLiteral("DELETE_GROUP"), EnableDeleteGroup);
    ini.WriteBool(ASection, QStringLiteral("ENABLE_QUERY_REPLACE"), EnabledQueryReplace);
    ini.WriteBool(ASection, QStringLiteral("ENABLE_REPLACE_FILE_DLG"), EnabledFileNameReplaceDlg);
    ini.WriteBool(ASection, QStringLiteral("CHECKED_TAG"), CheckedTag);
    ini.WriteInteger(ASection, QStringLiteral("TYPE_REPORT"), int(FTypeReport));
    ini.WriteStrings(ASection, QStringLiteral("SHEET_CAPTION"), QStringList());
    QStringList tags;
    for (int i = 0; i < FTags.Count(); ++i)
        tags << FTags.Tag(i)->GetTagString();
    ini.WriteStrings(ASection, QStringLiteral("TAG"), tags);
    ini.WriteString(ASection, QStringLiteral("FILENAME"), FFileName);
    ini.WriteString(ASection, QStringLiteral("OUTPATH"), FOutPath);
    ini.WriteInteger(ASection, QStringLiteral("ROLLSOURCEINDEX"), FRollSourceIndex);
    ini.WriteBool(ASection, QStringLiteral("ENABLEROLL"), EnabledRoll);
    ini.WriteBool(ASection, QStringLiteral("VISIBLE_EXPORT"), FVisibleExport);
    QStringList captions;
    for (int i = 0; i < FDataSourceList.Count(); ++i)
        captions << FDataSourceList.Items(i)->Caption();
    ini.WriteStrings(ASection, QStringLiteral("METASOURCE"), captions);
    for (int i = 0; i < FDataSourceList.Count(); ++i) {
        const QString section = ASection + QStringLiteral("_SOURCE_") + QString::number(i);
        ini.EraseSection(section);
        FDataSourceList.Items(i)->SaveToIni(&ini, section);
    }
    for (int i = FDataSourceList.Count(); i <= 255; ++i)
        ini.EraseSection(ASection + QStringLiteral("_SOURCE_") + QString::number(i));
    ini.UpdateFile();
}

void TKvBaseExport::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName.isEmpty() ? QString() : KvResolvePath(AFileName));
    FEncodingIndex = ini.ReadInteger(ASection, QStringLiteral("ENCODING"), 0) == 1 ? etUTF_8 : etANSI;
    FExportedSheets.reset();
    const QString sheets = ini.ReadString(ASection, QStringLiteral("EXPORTED_SHEETS"), QString());
    if (!sheets.isEmpty()) {
        for (const QString& piece : sheets.split(QLatin1Char(','))) {
            bool ok = false;
            int n = piece.trimmed().toInt(&ok);
            if (!ok)
                n = 0;
            if (n >= 0 && n <= 255)
                FExportedSheets.set(size_t(n));
        }
    }
    EnableDeleteGroup = ini.ReadBool(ASection, QStringLiteral("DELETE_GROUP"), true);
    EnabledQueryReplace = ini.ReadBool(ASection, QStringLiteral("ENABLE_QUERY_REPLACE"), true);
    EnabledFileNameReplaceDlg = ini.ReadBool(ASection, QStringLiteral("ENABLE_REPLACE_FILE_DLG"), false);
    CheckedTag = ini.ReadBool(ASection, QStringLiteral("CHECKED_TAG"), false);
    FFileName = ini.ReadString(ASection, QStringLiteral("FILENAME"), QString());
    FVisibleExport = ini.ReadBool(ASection, QStringLiteral("VISIBLE_EXPORT"), false);
    SetOutPath(ini.ReadString(ASection, QStringLiteral("OUTPATH"), QString()));
    // A type outside 0..5 is kept: CreateReport refuses it with the message naming it.
    SetTypeReport(TTypeReport(ini.ReadInteger(ASection, QStringLiteral("TYPE_REPORT"), 0)));
    FRollSourceIndex = ini.ReadInteger(ASection, QStringLiteral("ROLLSOURCEINDEX"), 0);
    EnabledRoll = ini.ReadBool(ASection, QStringLiteral("ENABLEROLL"), false);
    FTags.Clear();
    for (const QString& line : ini.ReadStrings(ASection, QStringLiteral("TAG")))
        FTags.AddTag(line);
    FDataSourceList.Clear();
    const QStringList names = ini.ReadStrings(ASection, QStringLiteral("METASOURCE"));
    for (int i = 0; i < names.size(); ++i) {
        TExtKvMetaSource* source = AddMetaSource(names.at(i));
        source->LoadFromIni(&ini, ASection + QStringLiteral("_SOURCE_") + QString::number(i));
        source->SetCaption(names.at(i));
    }
    ResolveMasters();
}

// ---- The run ----

bool TKvBaseExport::QueryReplaceDoc(const QString& AFileName)
{
    // The question and the save dialog show and use the file as it resolves, not the stored
    // form with the configuration's macros.
    const QString path = KvResolvePath(AFileName);
    if (!QFileInfo::exists(path) || !EnabledQueryReplace)
        return true;
    // A read-only output gets the same question: the protection stays the user's, and "Да" then
    // ends in the save's refusal (MakeReport), never in a file made writable.
    const QString question = QStringLiteral("Файл %1 существует. Заменить его?");
    if (Dialogs().MessageBox(Application()->Title(), question.arg(path), mbYes | mbNo, mtConfirmation) != mrYes)
        return false;
    if (EnabledFileNameReplaceDlg) {
        const QString ext = ExtractFileExt(path);
        // The replacing was asked just now: the dialog asks no second time.
        const QString chosen = Dialogs().SaveFileNameAskedByCaller(QStringLiteral("(*%1)|*%1").arg(ext), ExtractFileDir(path),
                                                      ext.mid(1), ExtractFileName(path),
                                                      QStringLiteral("Сохранить как..."));
        // The name chosen there is the output, also another file that is there: the user chose it
        // in answer to the replace question.
        if (!chosen.isEmpty())
            FNewFileName = chosen;
    }
    return true;
}

void TKvBaseExport::MakeReport()
{
    if (!FOutPath.trimmed().isEmpty())
        FNewFileName = FOutPath;
    else
        FNewFileName = ExtractFilePath(FFileName) + QLatin1Char('~') + ExtractFileName(FFileName);
    FNewFileName = PrepareFileName(FNewFileName);
    const QString folder = ExtractFileDir(KvResolvePath(FNewFileName));
    if (!DirectoryExists(folder))
        throw EKvException(QStringLiteral("Директория \"%1\" не существует").arg(folder));
    if (!QueryReplaceDoc(FNewFileName)) {
        // The file kept is shown; this run wrote nothing, and a desktop that cannot show it is
        // told as such, never as a save.
        KvOpenExistingDocument(FNewFileName, Application()->Title());
        return;
    }
    // A file the user made read-only is not replaced, whether he was asked or not: the run ends
    // before anything is filled, as writing it would fail, and the file keeps its protection.
    if (KvIsReadOnlyFile(KvResolvePath(FNewFileName)))
        throw EKvException(QStringLiteral("Файл %1 только для чтения").arg(KvResolvePath(FNewFileName)));
    std::unique_ptr<TKvBaseExport> back(CreateReport());
    FActive = true;
    CopyInformationTo(back.get());
    std::unique_ptr<TIBTransaction> transaction;
    auto finish = [&]() {
        FActive = false;
        if (transaction) {
            try {
                if (transaction->InTransaction())
                    transaction->Rollback();
            } catch (...) {
                qCWarning(lcKvReports).noquote() << "Read transaction of the report not rolled back:"
                                              << CurrentExceptionMessage();
            }
            back->FDataSourceList.SetIBTransaction(nullptr);
            transaction.reset();
        }
        back.reset();
        if (OnEndExport)
            OnEndExport(this);
    };
    try {
        if (back->FDataSourceList.IBXTechnologyExists()) {
            transaction = std::make_unique<TIBTransaction>();
            transaction->Params().Add(QStringLiteral("concurrency"));
            transaction->Params().Add(QStringLiteral("nowait"));
            back->FDataSourceList.SetIBTransaction(transaction.get());
        }
        back->Execute(); // on an error finish() rolls the read transaction back
        if (transaction && transaction->InTransaction())
            transaction->Commit();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TKvBaseExport::PrepareSource(TExtKvMetaSource* ASource, int AIndex)
{
    if (FStartedSQL)
        return;
    DoProgress(0, 0, QStringLiteral("Подготовка источника %1").arg(ASource->Caption()));
    ASource->SetDataSetPrefix(QStringLiteral("Master_%1_").arg(AIndex));
    ASource->Prepare();
}

void TKvBaseExport::FirstRecord(TExtKvMetaSource* ASource, TDataSet* ADataSet)
{
    if (ADataSet && ADataSet->Active() && !(ASource && ASource->UniDirectional))
        ADataSet->First();
}

void TKvBaseExport::FillTemplate()
{
    // 1. The caller's data sets.
    for (int i = 0; i < FExternalDataSetList.Count(); ++i) {
        if (!RunActive())
            return;
        ProcessMessages();
        const QString name = FExternalDataSetList.Names(i);
        TDataSet* ds = FExternalDataSetList.Items(i);
        if (!ds || !ds->Active())
            continue;
        ds->DisableControls();
        try {
            GotoBeginDocument();
            ResetGroup();
            const bool rolled = FillText(RollStart(name), RollEnd(name), name, ds);
            ShowTagProcessFlag = !rolled;
            if (CheckedTag)
                FTags.EnableTags();
            FillEnd(name, ds);
            ShowTagProcessFlag = false;
        } catch (...) {
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
    }
    if (CheckedTag)
        FTags.EnableTags();

    // 2. Text back ends: sources without a roll section are filled once from their first record.
    if (IsTextBackEnd()) {
        ShowTagProcessFlag = true;
        for (int i = 0; i < FDataSourceList.Count(); ++i) {
            if (!RunActive())
                return;
            ProcessMessages();
            TExtKvMetaSource* source = FDataSourceList.Items(i);
            GotoBeginDocument();
            if (source->IsDetail() || CheckRollable(source->Caption()))
                continue;
            source->Rollable = false;
            PrepareSource(source, i);
            if (TDataSet* ds = source->DataSet()) {
                FirstRecord(source, ds);
                FillEnd(source->Caption(), ds);
                ds->Close();
            }
        }
        ShowTagProcessFlag = false;
    }

    // 3. Masters.
    for (int i = 0; i < FDataSourceList.Count(); ++i) {
        if (!RunActive())
            return;
        ProcessMessages();
        TExtKvMetaSource* source = FDataSourceList.Items(i);
        if (source->IsDetail() || !source->Rollable)
            continue;
        PrepareSource(source, i);
        GotoBeginDocument();
        TDataSet* ds = source->DataSet();
        if (!ds)
            continue;
        FirstRecord(source, ds);
        ResetGroup();
        const bool rolled = FillText(RollStart(source->Caption()), RollEnd(source->Caption()), source->Caption(), ds);
        ShowTagProcessFlag = !rolled;
        if (!IsTextBackEnd()) {
            QStringList details;
            FDataSourceList.FillDetailSources(source->Caption(), details);
            FillDetails(ds, details, QStringLiteral("Detail"));
            if (!RunActive())
                return;
            if (CheckedTag)
                FTags.EnableTags();
            FillEnd(source->Caption(), ds);
        }
        ShowTagProcessFlag = false;
        if (FIsEndPage) {
            ds->Close();
            source->MetaSourceClear();
        }
    }
    if (IsTextBackEnd()) {
        if (RunActive())
            DeleteNullStr();
        return;
    }

    // 4. Details outside roll sections: the detail rows of the master's first record.
    if (CheckedTag)
        FTags.EnableTags();
    for (int i = 0; i < FDataSourceList.Count(); ++i) {
        if (!RunActive())
            return;
        ProcessMessages();
        TExtKvMetaSource* source = FDataSourceList.Items(i);
        TExtKvMetaSource* master = source->MasterSource;
        if (!source->IsDetail() || !master)
            continue;
        GotoBeginDocument();
        source->MetaData()->DetailFilterType = ftQueryParam;
        master->SetDataSetPrefix(QStringLiteral("Master_%1_").arg(i));
        if (!FStartedSQL)
            DoProgress(0, 0, QStringLiteral("Подготовка источника %1").arg(master->Caption()));
        master->Prepare();
        TDataSet* masterDs = master->DataSet();
        FirstRecord(master, masterDs);
        source->MasterDataSet = masterDs;
        source->SetDataSetPrefix(QStringLiteral("Detail_%1_").arg(i));
        DoProgress(0, 0, QStringLiteral("Подготовка источника %1").arg(source->Caption()));
        source->Prepare();
        source->MasterDataSet = nullptr;
        TDataSet* ds = source->DataSet();
        FirstRecord(source, ds);
        FillEnd(source->Caption(), ds);
        if (ds)
            ds->Close();
        source->MetaSourceClear();
        if (masterDs)
            masterDs->Close();
        master->MetaSourceClear();
    }
    // 5. Clean-up.
    if (RunActive())
        DeleteNullStr();
}

void TKvBaseExport::FillDetails(TDataSet* AMasterDataSet, const QStringList& ADetailSourceNames,
                                const QString& APrefix)
{
    if (!AMasterDataSet || ADetailSourceNames.isEmpty())
        return;
    for (int i = 0; i < ADetailSourceNames.size(); ++i) {
        const QString name = ADetailSourceNames.at(i);
        GotoBeginDocument();
        TExtKvMetaSource* source = FDataSourceList.FindByName(name);
        if (!source)
            continue;
        source->MetaData()->DetailFilterType = ftQueryParam;
        source->SetDataSetPrefix(APrefix + QStringLiteral("_%1").arg(i));
        source->MasterDataSet = AMasterDataSet;
        AMasterDataSet->First();
        while (!AMasterDataSet->Eof()) {
            if (!RunActive()) {
                source->MasterDataSet = nullptr;
                return;
            }
            ProcessMessages();
            if (source->Prepared()) {
                source->RefreshSQLInQuery();
            } else {
                DoProgress(0, 0, QStringLiteral("Подготовка источника %1").arg(name));
                source->Prepare();
            }
            TDataSet* ds = source->DataSet();
            FirstRecord(source, ds);
            ResetGroup();
            FillText(RollStart(name), RollEnd(name), name, ds);
            QStringList details;
            FDataSourceList.FillDetailSources(name, details);
            FillDetails(ds, details, APrefix + QStringLiteral("Detail"));
            if (ds)
                ds->Close();
            AMasterDataSet->Next();
        }
        source->MasterDataSet = nullptr;
    }
}

void TKvBaseExport::FillEnd(const QString& MetaSourceName, TDataSet* aDataSet)
{
    ResetSelectionRange();
    FillDocument(MetaSourceName, aDataSet);
}

void TKvBaseExport::FillDocument(const QString& MetaSourceName, TDataSet* aDataSet)
{
    FillSourceTags(MetaSourceName, aDataSet, true);
}

void TKvBaseExport::FillEmptySource(const QString& MetaSourceName)
{
    FillSourceTags(MetaSourceName, nullptr, false);
}

void TKvBaseExport::FillSourceTags(const QString& MetaSourceName, TDataSet* ADataSet, bool AHasValues)
{
    const int max = GetCountTagsBySourceName(MetaSourceName);
    if (max == 0)
        return;
    int current = 0;
    for (int i = 0; i < FTags.Count(); ++i) {
        if (!RunActive())
            return;
        TTag* tag = FTags.Tag(i);
        if (tag->MetaSourceName != MetaSourceName)
            continue;
        ++current;
        if (ShowTagProcessFlag)
            DoProgress(current, max,
                       QStringLiteral("Экспорт %1 %2").arg(MetaSourceName).arg(current * 100 / max) + QLatin1Char('%'));
        QString value;
        FTagNumber = TTagNumber();
        if (!AHasValues) {
            ReplaceTag(tag, QString(), true);
        } else {
            value = tag->GetValueFromDataSet(ADataSet, tag->IsPicture() ? nullptr : &FTagNumber);
            if (!tag->IsPicture()) {
                // Values travel as code page 1251 characters; in UTF-8 mode as the characters of
                // the value's UTF-8 bytes, which the back end writes out unchanged.
                if (FEncodingIndex == etUTF_8 && UsesEncoding())
                    value = TCp1251::Decode(value.toUtf8());
                ReplaceTag(tag, value, true);
            } else if (!value.isEmpty() && QFileInfo(KvResolvePath(value)).isFile()) {
                InsertPicture(tag, value);
            } else {
                ReplaceTag(tag, QString(), true);
            }
        }
        if ((FTypeReport == trExcel || FTypeReport == trOpenOffice) && !tag->Cell.isEmpty() && tag->Sheet >= 0)
            InsertStringInCell(value, tag->Cell, tag->Sheet);
        FTagNumber = TTagNumber();
    }
    if (ShowTagProcessFlag)
        DoProgress(0, 0, QString());
    GroupBy(MetaSourceName);
}
