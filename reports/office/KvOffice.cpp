#include "reports/office/KvOffice.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/platform/Paths.h"
#include "framework/platform/SystemErrors.h"
#include "framework/platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "framework/platform/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>
#include <zip.h>

namespace KvOffice {

namespace {

using TCreateEngine = IEngine* (*)(const QString* AProfileDir, const QString* APipeName, bool AVisible,
                                   QString* AError);

struct TEngines {
    std::unique_ptr<IEngine> Headless;
    std::unique_ptr<IEngine> Visible;
    IEngine* HeadlessOverride = nullptr;
    IEngine* VisibleOverride = nullptr;
    bool Overridden = false;
    bool PostRoutine = false;
};

TEngines& Engines()
{
    static TEngines engines;
    return engines;
}

void EndSessions()
{
    TEngines& e = Engines();
    for (std::unique_ptr<IEngine>* p : {&e.Headless, &e.Visible}) {
        if (*p) {
            try {
                (*p)->Shutdown();
            } catch (...) {
                qCWarning(lcKvReports).noquote() << "Office session not shut down cleanly:" << CurrentExceptionMessage();
            }
            p->reset();
        }
    }
}

// The folder of this library: the engine's library lies beside it.
QString OwnLibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnLibraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

TCreateEngine LoadFactory()
{
    static TCreateEngine factory = nullptr;
    static QString failure;
    if (factory)
        return factory;
    if (!failure.isEmpty())
        throw EKvOfficeNotInstalled(failure);
    const QString path = OwnLibraryFolder() + QStringLiteral("/libkvoffice_uno.so");
    if (!QFileInfo(path).isFile()) {
        failure = QStringLiteral("Модуль работы с LibreOffice (%1) не найден. %2").arg(path, InstallHint());
        throw EKvOfficeNotInstalled(failure);
    }
    auto* lib = new QLibrary(path); // never unloaded: the UNO runtime keeps its own state
    if (!lib->load()) {
        failure = QStringLiteral("Не удалось загрузить модуль работы с LibreOffice: %1. %2")
                      .arg(lib->errorString(), InstallHint());
        delete lib;
        throw EKvOfficeNotInstalled(failure);
    }
    factory = reinterpret_cast<TCreateEngine>(lib->resolve("KvOfficeCreateUnoEngine"));
    if (!factory) {
        failure = QStringLiteral("В модуле работы с LibreOffice нет функции KvOfficeCreateUnoEngine.");
        throw EKvOfficeNotInstalled(failure);
    }
    return factory;
}

IEngine* RealEngine(bool AVisible)
{
    TEngines& e = Engines();
    std::unique_ptr<IEngine>& slot = AVisible ? e.Visible : e.Headless;
    if (slot)
        return slot.get();
    TCreateEngine create = LoadFactory();
    const QString user = QString::fromLocal8Bit(qgetenv("USER")).isEmpty() ? QString::number(getuid())
                                                                            : QString::fromLocal8Bit(qgetenv("USER"));
    const QString suffix = AVisible ? QStringLiteral("-edit") : QString();
    const QString profile = SpecialFolder(sfUserAppData) + QStringLiteral("zentrel/office-profile") + suffix;
    const QString pipe = QStringLiteral("ulvo-office-%1-%2%3")
                             .arg(KvSafeFileName(user))
                             .arg(QCoreApplication::applicationPid())
                             .arg(suffix);
    QString error;
    IEngine* engine = create(&profile, &pipe, AVisible, &error);
    if (!engine)
        throw EKvOfficeNotInstalled(error.isEmpty() ? InstallHint() : error);
    slot.reset(engine);
    if (!e.PostRoutine && QCoreApplication::instance()) {
        e.PostRoutine = true;
        qAddPostRoutine(EndSessions);
    }
    return engine;
}

} // namespace

QString InstallHint()
{
    return QStringLiteral("Установите LibreOffice: пакеты libreoffice-core-nogui, libreoffice-writer-nogui и "
                          "libreoffice-calc-nogui (или libreoffice-writer и libreoffice-calc).");
}

IEngine* Engine()
{
    TEngines& e = Engines();
    if (e.Overridden) {
        if (!e.HeadlessOverride)
            throw EKvOfficeNotInstalled(InstallHint());
        return e.HeadlessOverride;
    }
    return RealEngine(false);
}

IEngine* EditEngine()
{
    TEngines& e = Engines();
    if (e.Overridden) {
        if (!e.VisibleOverride)
            throw EKvOfficeNotInstalled(InstallHint());
        return e.VisibleOverride;
    }
    return RealEngine(true);
}

bool EditSessionRunning()
{
    TEngines& e = Engines();
    IEngine* engine = e.Overridden ? e.VisibleOverride : e.Visible.get();
    try {
        return engine && engine->Alive();
    } catch (...) {
        return false;
    }
}

void SetEngines(IEngine* AHeadless, IEngine* AVisible)
{
    TEngines& e = Engines();
    e.Overridden = true;
    e.HeadlessOverride = AHeadless;
    e.VisibleOverride = AVisible;
}

void ResetEngines()
{
    TEngines& e = Engines();
    e.Overridden = false;
    e.HeadlessOverride = nullptr;
    e.VisibleOverride = nullptr;
}

void Shutdown()
{
    EndSessions();
}

TDocKind KindOf(const QString& AFileName)
{
    static const QStringList sheets{QStringLiteral("xls"), QStringLiteral("xlt"), QStringLiteral("xlsx"),
                                    QStringLiteral("ods"), QStringLiteral("ots"), QStringLiteral("csv")};
    return sheets.contains(QFileInfo(AFileName).suffix().toLower()) ? dkSheet : dkText;
}

TDocKind TargetKind(const QString& AFileName)
{
    try {
        FilterFor(AFileName, dkSheet);
        if (QFileInfo(AFileName).suffix().toLower() != QLatin1String("pdf"))
            return dkSheet;
    } catch (const EKvOfficeError&) {
    }
    return dkText;
}

TFilter ImportFilterFor(const QString& ASource, TDocKind AKind)
{
    const QString ext = QFileInfo(ASource).suffix().toLower();
    if (AKind == dkSheet && (ext == QLatin1String("htm") || ext == QLatin1String("html")))
        return {QStringLiteral("calc_HTML_WebQuery"), {}};
    if (AKind == dkSheet && ext == QLatin1String("csv"))
        return {QStringLiteral("Text - txt - csv (StarCalc)"), QStringLiteral("44,34,76,1")};
    return {};
}

TFilter FilterFor(const QString& AFileName, TDocKind AKind)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (AKind == dkText) {
        if (ext == QLatin1String("doc") || ext == QLatin1String("dot"))
            return {QStringLiteral("MS Word 97"), {}};
        if (ext == QLatin1String("docx"))
            return {QStringLiteral("MS Word 2007 XML"), {}};
        if (ext == QLatin1String("rtf"))
            return {QStringLiteral("Rich Text Format"), {}};
        if (ext == QLatin1String("odt"))
            return {QStringLiteral("writer8"), {}};
        if (ext == QLatin1String("txt"))
            return {QStringLiteral("Text (encoded)"), QStringLiteral("UTF8")};
        if (ext == QLatin1String("pdf"))
            return {QStringLiteral("writer_pdf_Export"), {}};
    } else {
        if (ext == QLatin1String("xls") || ext == QLatin1String("xlt"))
            return {QStringLiteral("MS Excel 97"), {}};
        if (ext == QLatin1String("xlsx"))
            return {QStringLiteral("Calc MS Excel 2007 XML"), {}};
        if (ext == QLatin1String("ods") || ext == QLatin1String("ots"))
            return {QStringLiteral("calc8"), {}};
        // Comma-separated, double quotes, UTF-8, from the first line.
        if (ext == QLatin1String("csv"))
            return {QStringLiteral("Text - txt - csv (StarCalc)"), QStringLiteral("44,34,76,1")};
        if (ext == QLatin1String("pdf"))
            return {QStringLiteral("calc_pdf_Export"), {}};
    }
    throw EKvOfficeError(QStringLiteral("Сохранение в формате \"%1\" не поддерживается: %2")
                             .arg(ext.isEmpty() ? QStringLiteral("без расширения") : ext, AFileName));
}

bool ParseCellName(const QString& AName, int* ACol, int* ARow)
{
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([1-9][0-9]{0,6})$"));
    const auto m = re.match(AName.trimmed());
    if (!m.hasMatch())
        return false;
    int col = 0;
    for (QChar c : m.captured(1).toUpper())
        col = col * 26 + (c.unicode() - 'A' + 1);
    *ACol = col - 1;
    *ARow = m.captured(2).toInt() - 1;
    return true;
}

void StoreFailed(const QString& ATemp, const QString& ATarget, const QString& AError,
                 const std::function<void(const QString&)>& AStoreAgain)
{
    QFile::remove(ATemp);
    const QFileInfo temp(ATemp);
    QFile::remove(temp.absoluteDir().filePath(QStringLiteral(".~lock.") + temp.fileName() + QLatin1Char('#')));
    const auto diskFull = [&] {
        throw EKvOfficeError(QStringLiteral("Не удалось записать файл '%1': %2")
                                 .arg(QDir::toNativeSeparators(ATarget), KvSystemErrorText(ENOSPC)));
    };
    // LibreOffice's error codes name their class: "Error Area:Io Class:Space Code:9" is a full disk.
    if (KvDiskIsFull(ATarget) || AError.contains(QLatin1String("Class:Space")))
        diskFull();
    // Any other failure LibreOffice gives no cause for ("Area:Io Class:General", or "Area:Sc
    // Class:Read" from the .xls filter) may be a disk that filled part-way through the write.
    if (!AStoreAgain)
        return;
    const QStorageInfo disk(temp.absolutePath());
    if (!disk.isValid() || !disk.isReady())
        return;
    QTemporaryDir probe(SpecialFolder(sfTemp) + QStringLiteral("kvstore-XXXXXX"));
    if (!probe.isValid() || QStorageInfo(probe.path()).device() == disk.device())
        return; // the probe would meet the same disk
    const QString file = probe.filePath(QStringLiteral("probe.") + QFileInfo(ATarget).suffix());
    try {
        AStoreAgain(file);
    } catch (const std::exception&) {
        return; // it does not store anywhere: not a matter of room
    }
    const qint64 size = QFileInfo(file).size();
    QStorageInfo now(temp.absolutePath());
    if (size > now.bytesAvailable())
        diskFull();
}

void ConvertFile(const QString& ASource, const QString& ATarget)
{
    const QString source = QFileInfo(ASource).absoluteFilePath();
    const QString target = QFileInfo(ATarget).absoluteFilePath();
    if (!QFileInfo(source).isFile())
        throw EKvOfficeError(QStringLiteral("Файл %1 не найден").arg(ASource));
    FilterFor(target, TargetKind(target)); // an unknown format fails before the engine starts
    QString temp;
    {
        KvRemoveStaleScratch(target);
        QTemporaryFile t(KvScratchTemplate(target, QStringLiteral(".") + QFileInfo(target).suffix()));
        if (!t.open())
            throw EKvOfficeError(QStringLiteral("Не удалось создать файл в папке %1: %2")
                                     .arg(QFileInfo(target).absolutePath(), KvSystemErrorText(t.errorString())));
        temp = t.fileName();
    }
    try {
        Engine()->Convert(source, temp);
    } catch (const std::exception& e) {
        StoreFailed(temp, target, QString::fromUtf8(e.what()),
                    [&](const QString& AFile) { Engine()->Convert(source, AFile); });
        throw;
    } catch (...) {
        StoreFailed(temp, target);
        throw;
    }
    QString reason;
    if (!KvReplaceFile(temp, target, &reason)) {
        QFile::remove(temp);
        throw EKvOfficeError(QStringLiteral("Не удалось записать файл %1: %2").arg(target, reason));
    }
}

namespace {

// The folders of an OpenDocument package that hold a document's macro libraries.
bool IsMacroPart(const QString& AName)
{
    for (const char* folder : {"Basic/", "Dialogs/", "Scripts/"})
        if (AName.startsWith(QLatin1String(folder), Qt::CaseInsensitive))
            return true;
    return false;
}

QString ZipErrorText(zip_t* AZip)
{
    return QString::fromLocal8Bit(zip_strerror(AZip));
}

} // namespace

void RemovePackageMacros(const QString& AFile)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(AFile).constData(), 0, &code);
    if (!zip) {
        if (code == ZIP_ER_NOZIP)
            return; // no package: nothing of this kind in it
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw EKvOfficeError(QStringLiteral("Не удалось прочитать файл %1: %2").arg(QDir::toNativeSeparators(AFile), why));
    }
    const auto fail = [&](const QString& AWhy) {
        zip_discard(zip);
        throw EKvOfficeError(QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(AFile), AWhy));
    };
    const auto readPart = [&](const char* AName, QByteArray* ABytes) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip, AName, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > 64u * 1024u * 1024u)
            return false;
        zip_file_t* f = zip_fopen(zip, AName, 0);
        if (!f)
            return false;
        ABytes->resize(qsizetype(st.size));
        const zip_int64_t n = zip_fread(f, ABytes->data(), st.size);
        zip_fclose(f);
        return n == zip_int64_t(st.size);
    };
    QByteArray mime;
    if (!readPart("mimetype", &mime) || !mime.startsWith("application/vnd.oasis.opendocument.")) {
        zip_discard(zip);
        return;
    }
    bool changed = false;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, zip_uint64_t(i), 0);
        if (name && IsMacroPart(QString::fromUtf8(name))) {
            if (zip_delete(zip, zip_uint64_t(i)) != 0)
                fail(ZipErrorText(zip));
            changed = true;
        }
    }
    // The manifest's entries of those parts and folders, whichever form they take.
    QByteArray manifest;
    if (readPart("META-INF/manifest.xml", &manifest)) {
        static const QRegularExpression entry(
            QStringLiteral("<([A-Za-z_][\\w.-]*:)?file-entry\\b[^>]*?full-path=\"(?:Basic|Dialogs|Scripts)/[^\"]*\"[^>]*?"
                           "(?:/>|>.*?</[\\w.:-]*file-entry\\s*>)\\s*"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        QString text = QString::fromUtf8(manifest);
        const qsizetype before = text.size();
        text.remove(entry);
        if (text.size() != before) {
            manifest = text.toUtf8();
            zip_source_t* src = zip_source_buffer(zip, manifest.constData(), zip_uint64_t(manifest.size()), 0);
            const zip_int64_t index = zip_name_locate(zip, "META-INF/manifest.xml", 0);
            if (!src || index < 0 || zip_file_replace(zip, zip_uint64_t(index), src, ZIP_FL_ENC_UTF_8) != 0) {
                if (src)
                    zip_source_free(src);
                fail(ZipErrorText(zip));
            }
            changed = true;
        }
    }
    if (!changed) {
        zip_discard(zip);
        return;
    }
    // libzip writes the whole package into a new file beside it and renames that into place.
    if (zip_close(zip) != 0)
        fail(ZipErrorText(zip));
}

} // namespace KvOffice
