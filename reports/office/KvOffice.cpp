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
#include <QTemporaryFile>

#include "framework/platform/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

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
    const QString profile = SpecialFolder(sfUserAppData) + QStringLiteral("office-profile") + suffix;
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

void StoreFailed(const QString& ATemp, const QString& ATarget)
{
    QFile::remove(ATemp);
    const QFileInfo temp(ATemp);
    QFile::remove(temp.absoluteDir().filePath(QStringLiteral(".~lock.") + temp.fileName() + QLatin1Char('#')));
    if (KvDiskIsFull(ATarget))
        throw EKvOfficeError(QStringLiteral("Не удалось записать файл '%1': %2")
                                 .arg(QDir::toNativeSeparators(ATarget), KvSystemErrorText(ENOSPC)));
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
    } catch (...) {
        StoreFailed(temp, target);
        throw;
    }
    if (!KvReplaceFile(temp, target)) {
        QFile::remove(temp);
        throw EKvOfficeError(QStringLiteral("Не удалось записать файл %1").arg(ATarget));
    }
}

} // namespace KvOffice
