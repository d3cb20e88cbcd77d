#pragma once
// How the program puts the audit recorder in place: the error window's records and the
// application's local error records go through short-lived recorders, and every data window owns
// a recorder set up from the application's log settings.
#include "foundation/KvHostServices.h"

#include <QString>

class QObject;
class TKvSpyLog;
class TKvUlvoApplication;

// The error window's audit sink: one recorder per event, written at once with its screenshot, to
// the application's log folder (and to the user's local "log" folder when that fails).
class TKvErrorAuditSink : public IKvAuditSink {
public:
    explicit TKvErrorAuditSink(TKvUlvoApplication* AApp) : FApp(AApp) {}
    void AddEvent(const TKvAuditEvent& AEvent) override;
    void SaveEventList() override {}

private:
    TKvUlvoApplication* FApp;
};

// Installs the error window's sink (with the logged-in user's caption); every program's start-up
// does (KvPrepareApplication). The application's local error record writes itself.
void KvInstallAuditRecorder(TKvUlvoApplication* AApp);

// A data window's recorder: the log folder of its window description, immediate writing, pictures
// and batch size from the application's log settings, the user's local "log" folder, and the
// profile's choice of local copies. The owner frees it, which writes what is still buffered.
TKvSpyLog* KvCreateWindowSpyLog(QObject* AOwner, TKvUlvoApplication* AApp, const QString& ALogFilePath,
                                bool AWriteLogLocal);
