#include "reports/KvMSWordCut.h"

#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/TextFile.h"
#include "reports/KvOpenDocument.h"
#include "reports/KvWordDocument.h"
#include "reports/office/KvOffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "framework/platform/FileReplace.h"
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

const QString kFileNameKey = QStringLiteral("WORDCUT__FILENAME");
const QString kDestDirKey = QStringLiteral("WORDCUT__DEST_DIR");
const QChar kCR(QLatin1Char('\r'));

// The tags of one data set's current record: APrefix + field name + "]" for each field in order;
// a value longer than the limit ends the list there.
void AddRecordTags(TKvTagValues& ATags, TDataSet* ADataSet, const QString& APrefix)
{
    if (!ADataSet)
        return;
    const bool hasRecord = ADataSet->Active() && !ADataSet->IsEmpty();
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        TField* field = ADataSet->Fields(i);
        const QString value = hasRecord && !field->IsNull() ? field->AsString() : QString();
        if (value.size() > TKvMSWordCut::MaxValueLength)
            break;
        ATags.Add(APrefix + field->FieldName() + QLatin1Char(']'), value);
    }
}

} // namespace

TKvMSWordCut::TKvMSWordCut(QObject* AOwner) : TComponent(AOwner) {}

TKvMSWordCut::~TKvMSWordCut() = default;

void TKvMSWordCut::SetError(const QString& AError, const QString& AAdvanced)
{
    FError = AError;
    FErrorAdvanced = AAdvanced;
}

void TKvMSWordCut::LoadFromFile(const QString& AFileName, const QString& ASectionName)
{
    const TKvIniFile ini(KvResolvePath(AFileName));
    FDocument = ini.ReadString(ASectionName, kFileNameKey, QString());
    FTempDir = ini.ReadString(ASectionName, kDestDirKey, QString());
}

void TKvMSWordCut::SaveToFile(const QString& AFileName, const QString& ASectionName)
{
    TKvIniFile ini(KvResolvePath(AFileName));
    ini.WriteString(ASectionName, kFileNameKey, FDocument);
    ini.WriteString(ASectionName, kDestDirKey, FTempDir);
    ini.UpdateFile();
}

void TKvMSWordCut::RunProc(const std::function<void(QObject*)>& AProc, QObject* Sender)
{
    if (!AProc)
        throw EKvException(QStringLiteral("Метод  не найден."));
    AProc(Sender);
}

QString TKvMSWordCut::TargetFolder() const
{
    // A folder given by the configuration's macros ("%REMOTE_PATH%local\") is absolute once they
    // are replaced: only a plain relative one is taken in the program's folder.
    const QString resolved = KvResolvePath(FTempDir);
    const QString folder = IsAbsolutePath(resolved) ? resolved : KvResolvePath(KvAppPath() + FTempDir);
    return ExcludeTrailingPathDelimiter(folder);
}

bool TKvMSWordCut::OpenSourceFor(const QString& ATarget, QFile& AIn) const
{
    const QString source = KvResolvePath(FDocument);
    // The document itself chosen as the copy: filling it would spoil the source.
    const QString canonicalTarget = QFileInfo(ATarget).canonicalFilePath();
    if (!canonicalTarget.isEmpty() && canonicalTarget == QFileInfo(source).canonicalFilePath())
        return false;
    // A file the user made read-only is not replaced (the save dialog asked only whether to).
    if (KvIsReadOnlyFile(ATarget))
        return false;
    AIn.setFileName(source);
    return AIn.open(QIODevice::ReadOnly);
}

bool TKvMSWordCut::CopyDocument(const QString& ATarget) const
{
    QFile in;
    if (!OpenSourceFor(ATarget, in))
        return false;
    // Through a temporary file: an existing file is replaced only by a complete copy.
    QSaveFile out(ATarget);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    KvTakeRights(ATarget, out.handle());
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    QString error;
    return CommitSaveFile(out, error);
}

QString TKvMSWordCut::ChooseCopyName()
{
    try {
        const QString folder = TargetFolder();
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            SetError(QStringLiteral("Невозможно создать каталог: ") + kCR + folder);
            return QString();
        }
        const QString documentName = ExtractFileName(FDocument);
        QString name;
        for (int n = 0;; ++n) {
            name = folder + QStringLiteral("/_") + QString::number(n) + QLatin1Char('_') + documentName;
            if (!QFileInfo::exists(name))
                break;
        }
        const QString chosen =
            Dialogs().SaveFileName(QString(), ExtractFileDir(name), QString(), ExtractFileName(name), QString());
        return chosen.isEmpty() ? CancelMode() : chosen;
    } catch (const std::exception& e) {
        SetError(QStringLiteral("Ошибка при подготовке документа."), QString::fromUtf8(e.what()));
        return QString();
    }
}

QString TKvMSWordCut::GetTempFileName()
{
    const QString chosen = ChooseCopyName();
    if (chosen.isEmpty() || chosen == CancelMode())
        return chosen;
    try {
        if (CopyDocument(chosen))
            return chosen;
        SetError(QStringLiteral("Ошибка при копировании файла:") + kCR + QStringLiteral("из - ") + KvShownPath(FDocument) + kCR
                 + QStringLiteral("в - ") + chosen);
    } catch (const std::exception& e) {
        SetError(QStringLiteral("Ошибка при подготовке документа."), QString::fromUtf8(e.what()));
    }
    return QString();
}

bool TKvMSWordCut::CopyToScratch(const QString& ATarget, QString& AScratch) const
{
    QFile in;
    if (!OpenSourceFor(ATarget, in))
        return false;
    // What a run killed half-way left beside the copy goes now.
    KvRemoveStaleScratch(ATarget);
    QTemporaryFile out(KvScratchTemplate(ATarget, ExtractFileExt(ATarget)));
    out.setAutoRemove(false);
    if (!out.open())
        return false;
    AScratch = out.fileName();
    QByteArray chunk;
    bool ok = true;
    while (ok && !(chunk = in.read(1 << 20)).isEmpty())
        ok = out.write(chunk) == chunk.size();
    ok = ok && in.error() == QFileDevice::NoError && out.flush();
    out.close();
    if (!ok) {
        QFile::remove(AScratch);
        AScratch.clear();
    }
    return ok;
}

namespace {

QString OpenErrorText(const QString& AFile)
{
    return QStringLiteral("Ошибка при открытии документа: ") + kCR + QLatin1Char('\'') + AFile + QLatin1Char('\'');
}

} // namespace

bool TKvMSWordCut::QuickCutWords()
{
    bool exists = false;
    QString resolveError;
    try {
        exists = !FDocument.isEmpty() && QFileInfo(KvResolvePath(FDocument)).isFile();
    } catch (const std::exception& e) {
        resolveError = QString::fromUtf8(e.what());
    }
    if (!exists) {
        SetError(QStringLiteral("Документ не найден:") + kCR + QLatin1Char('\'') + KvShownPath(FDocument) + QLatin1Char('\''),
                 resolveError);
        return false;
    }
    if (!FDataSource && !FDataSourceDetail) {
        SetError(QStringLiteral("Не задан источник данных."));
        return false;
    }
    TDataSet* master = FDataSource ? FDataSource->DataSet() : nullptr;
    TDataSet* detail = FDataSourceDetail ? FDataSourceDetail->DataSet() : nullptr;
    if (FDataSourceDetail ? (!detail && !master) : !master) {
        SetError(QStringLiteral("Не задан набор данных."));
        return false;
    }
    TKvWordDocument::TKind kind = TKvWordDocument::KindOf(FDocument);
    // A binary Word document is filled as .docx: converted by the office engine, filled, and
    // converted back into the copy.
    const bool binaryDoc = ExtractFileExt(FDocument).compare(QLatin1String(".doc"), Qt::CaseInsensitive) == 0;
    if (kind == TKvWordDocument::wkUnsupported && !binaryDoc) {
        SetError(QStringLiteral("Формат документа не поддерживается."),
                 QStringLiteral("Документ '%1' нельзя заполнить: заполняются только документы Word (.doc, .docx), "
                                "OpenDocument (.odt) и RTF (.rtf). Сохраните документ в одном из этих форматов "
                                "и укажите его в настройке кнопки.")
                     .arg(KvShownPath(FDocument)));
        return false;
    }
    if (binaryDoc) {
        try {
            KvOffice::Engine();
        } catch (const std::exception& e) {
            SetError(QStringLiteral("Документы .doc заполняются через LibreOffice Writer, а он не установлен."),
                     QString::fromUtf8(e.what()));
            return false;
        }
        kind = TKvWordDocument::wkDocx;
    }

    const QString copy = ChooseCopyName();
    if (copy.isEmpty()) {
        FError = QStringLiteral("Критическая ошибка при замене полей.");
        return false;
    }
    if (copy == CancelMode())
        return true;

    // The copy is made, filled and cleaned in a scratch file beside the chosen name, and takes that
    // name only when whole: a template that cannot be filled leaves nothing there, least of all a
    // raw copy with its macros.
    QString scratch;
    struct TScratchGuard {
        QString* Name;
        ~TScratchGuard()
        {
            if (!Name->isEmpty())
                QFile::remove(*Name);
        }
    } scratchGuard{&scratch};
    bool copied = false;
    try {
        copied = CopyToScratch(copy, scratch);
    } catch (const std::exception&) {
        copied = false;
    }
    if (!copied) {
        SetError(QStringLiteral("Ошибка при копировании файла:") + kCR + QStringLiteral("из - ") + KvShownPath(FDocument) + kCR
                 + QStringLiteral("в - ") + copy);
        FError = QStringLiteral("Критическая ошибка при замене полей.");
        return false;
    }

    std::unique_ptr<QTemporaryDir> work;
    QString fillFile = scratch;
    if (binaryDoc) {
        try {
            work = std::make_unique<QTemporaryDir>(KvTempFolder() + QStringLiteral("kvwordcut-XXXXXX"));
            fillFile = work->filePath(QStringLiteral("document.docx"));
            if (!work->isValid())
                throw EKvException(KvSystemErrorText(work->errorString()));
            KvOffice::ConvertFile(scratch, fillFile);
        } catch (const std::exception& e) {
            SetError(OpenErrorText(KvShownPath(FDocument)), QString::fromUtf8(e.what()));
            return false;
        }
    }

    // The copy is read as a document of the source's format, whatever name it was given. A
    // document that cannot be opened here is the template itself (the copy under the chosen name
    // is never made of it): the error names the template the user has to mend.
    TKvWordDocument document(fillFile, kind);
    try {
        document.Open();
    } catch (const std::exception& e) {
        SetError(OpenErrorText(KvShownPath(FDocument)), QString::fromUtf8(e.what()));
        return false;
    }
    TKvTagValues tags;
    AddRecordTags(tags, master, QStringLiteral("[MASTER."));
    AddRecordTags(tags, detail, QStringLiteral("[DETAIL."));
    document.Replace(tags); // raises on a failure; the scratch file then goes
    // The copy opens in the desktop's word processor: like every document filled from a
    // template, it carries no macro, no macro bound to an event and no link to another template.
    document.RemoveMacros();
    document.Save();
    if (binaryDoc)
        KvOffice::ConvertFile(fillFile, scratch); // back into the scratch file, which is replaced whole
    QString reason;
    if (!KvReplaceFile(scratch, copy, &reason))
        throw EKvException(QStringLiteral("Ошибка при копировании файла:") + kCR + QStringLiteral("в - ") + copy
                           + kCR + KvSystemErrorText(reason));
    scratch.clear();

    // The copy is filled and saved whatever the desktop then does with it: a desktop without a
    // program for its type is told where the copy was saved and why it did not open, never that
    // the document could not be opened for filling.
    if (OnShowDocument)
        OnShowDocument(copy);
    else
        KvOpenSavedDocument(copy, Application()->Title());
    return true;
}
