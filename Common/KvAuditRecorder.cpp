#include "Common/KvAuditRecorder.h"

#include "Common/KvSpyLog.h"
#include "Common/UlvoApplication.h"
#include "foundation/controls/ErrorWindow.h"

namespace {

// The user the error is recorded under: the security object's user caption (before a login
// succeeds, the login saved on the workstation).
QString UserCaption(TKvUlvoApplication* AApp)
{
    return AApp && AApp->Security() ? AApp->Security()->UserCaption() : QString();
}

} // namespace

void TKvErrorAuditSink::AddEvent(const TKvAuditEvent& AEvent)
{
    TKvSpyLog spy;
    spy.SetForceWrite(true);
    spy.SetKeepImage(true);
    if (FApp) {
        spy.SetLogFilePath(FApp->LogFilePath());
        spy.SetLogFilePathLocal(FApp->AppLocalDir() + QStringLiteral("log/"));
    }
    spy.AddEvent(AEvent);
}

void KvInstallAuditRecorder(TKvUlvoApplication* AApp)
{
    static TKvErrorAuditSink* sink = nullptr;
    static QMetaObject::Connection gone;
    QObject::disconnect(gone);
    delete sink;
    sink = new TKvErrorAuditSink(AApp);
    SetErrorAuditSink(sink, [AApp]() { return UserCaption(AApp); });
    // Installed before the login, the sink may outlive an application object that a failed start
    // deletes: an error window after that records nothing rather than reach it.
    gone = QObject::connect(AApp, &QObject::destroyed, [] {
        if (ErrorAuditSink() == sink)
            SetErrorAuditSink(nullptr);
        delete sink;
        sink = nullptr;
    });
}

TKvSpyLog* KvCreateWindowSpyLog(QObject* AOwner, TKvUlvoApplication* AApp, const QString& ALogFilePath,
                                bool AWriteLogLocal)
{
    auto* spy = new TKvSpyLog(AOwner);
    spy->SetLogFilePath(ALogFilePath);
    spy->SetForceWrite(AApp->LogForceWrite);
    spy->SetKeepImage(AApp->LogKeepImage);
    spy->SetMaxEventsCount(int(AApp->LogMaxEventsCount));
    spy->SetLogFilePathLocal(AApp->AppLocalDir() + QStringLiteral("log/"));
    spy->SetWriteLogLocal(AWriteLogLocal);
    return spy;
}
