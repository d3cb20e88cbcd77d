#include "reports/KvOfficeReport.h"
#include "reports/KvOpenDocument.h"

#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryFile>

#include "framework/platform/FileReplace.h"

#include <cstdio>

TKvOfficeReport::TKvOfficeReport(QObject* AOwner) : TKvBaseExport(AOwner) {}

TKvOfficeReport::~TKvOfficeReport() = default;

std::function<void(const QString&)>& TKvOfficeReport::OnShowOutput()
{
    static std::function<void(const QString&)> show;
    return show;
}

KvOffice::IEngine* TKvOfficeReport::Engine()
{
    try {
        return KvOffice::Engine();
    } catch (const KvOffice::EKvOfficeNotInstalled& e) {
        RaiseNotInstalled(e.Message());
    }
    return nullptr; // not reached: RaiseNotInstalled throws
}

KvOffice::IEngine* TKvOfficeReport::EditEngine()
{
    try {
        return KvOffice::EditEngine();
    } catch (const KvOffice::EKvOfficeNotInstalled& e) {
        RaiseNotInstalled(e.Message());
    }
    return nullptr; // not reached: RaiseNotInstalled throws
}

void TKvOfficeReport::StoreOutput(KvOffice::IDocument* ADocument, const QString& AFileName,
                                  const QString& AFallbackExt, KvOffice::TDocKind AKind)
{
    FOutputStored = false;
    KvStoreOfficeDocument(ADocument, AFileName, AFallbackExt, AKind);
    FOutputStored = true;
}

void KvStoreOfficeDocument(KvOffice::IDocument* ADocument, const QString& AFileName, const QString& AFallbackExt,
                           KvOffice::TDocKind AKind)
{
    const QString target = QFileInfo(KvResolvePath(AFileName)).absoluteFilePath();
    QString ext = QFileInfo(target).suffix();
    try {
        KvOffice::FilterFor(target, AKind);
    } catch (const KvOffice::EKvOfficeError&) {
        ext = AFallbackExt;
    }
    QString temp;
    {
        KvRemoveStaleScratch(target);
        QTemporaryFile t(KvScratchTemplate(target, QStringLiteral(".") + ext));
        if (!t.open())
            throw EKvException(QStringLiteral("Не удалось создать файл в папке %1: %2")
                                   .arg(QFileInfo(target).absolutePath(), KvSystemErrorText(t.errorString())));
        temp = t.fileName();
    }
    try {
        ADocument->Store(temp);
    } catch (const std::exception& e) {
        KvOffice::StoreFailed(temp, target, QString::fromUtf8(e.what()),
                              [&](const QString& AFile) { ADocument->Store(AFile); });
        throw;
    } catch (...) {
        KvOffice::StoreFailed(temp, target);
        throw;
    }
    QString reason;
    if (!KvReplaceFile(temp, target, &reason)) {
        QFile::remove(temp);
        // The file as the file system knows it, and why it could not take the document.
        throw EKvException(QStringLiteral("Не удалось записать файл %1: %2").arg(target, reason));
    }
}

void TKvOfficeReport::ShowOutput(const QString& AFileName)
{
    const QString path = KvResolvePath(AFileName);
    if (OnShowOutput())
        OnShowOutput()(path);
    else
        KvOpenSavedDocument(path, Application()->Title());
}

bool TKvOfficeReport::EditingOpen(KvOffice::IDocument* ADocument) const
{
    return ADocument && FEditing && KvOffice::EditSessionRunning() && ADocument->IsOpen();
}

void TKvOfficeReport::Open()
{
    FEditing = false;
    OpenDocument(FileName());
}

void TKvOfficeReport::OpenEditTemplate()
{
    EditEngine();
    OpenTemplate(FileName());
}

void TKvOfficeReport::Execute()
{
    TKvBaseExport::Execute();
    bool saved = false;
    FOutputStored = false;
    try {
        Open();
        FillRun();
        if (RunActive()) {
            Save();
            // Shown only when this run wrote it: an older file of the name is no result.
            saved = RunActive() && FOutputStored;
        }
    } catch (const std::exception& e) {
        DoProgress(0, 0, QString()); // the progress is over when the failure shows
        ShowRunError(e);
    }
    // The filled copy was stored (or, stopped or failed, is dropped): the session keeps nothing.
    Close();
    if (saved)
        ShowOutput(StoreName(NewFileName()));
}

void TKvOfficeReport::Close()
{
    if (KvOffice::IDocument* doc = CurrentDocument(); doc && !FEditing)
        doc->Close();
    DropDocument();
    FEditing = false;
}

void TKvOfficeReport::Show()
{
    if (KvOffice::IDocument* doc = CurrentDocument())
        doc->Show();
}

void TKvOfficeReport::EditTemplate()
{
    try {
        OpenTemplate(DoParamReplace(FileName()));
        Show();
    } catch (const std::exception& e) {
        DoProgress(0, 0, QString()); // the progress is over when the failure shows
        ShowRunError(e);
        Close();
    }
}
