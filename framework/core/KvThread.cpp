#include "framework/core/KvThread.h"

#include "framework/core/Application.h"
#include "framework/core/Exception.h"

TKvThread::TKvThread(QObject* parent) : QThread(parent) {}

TKvThread::~TKvThread() { StopAndWait(); }

void TKvThread::StopAndWait()
{
    Terminate();
    wait();
}

void TKvThread::Terminate()
{
    FTerminated = true;
    requestInterruption();
}

QString TKvThread::FatalError() const { return FFatalError; }

void TKvThread::run()
{
    try {
        Execute();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        FFatalError = EKvException::CreateFromException(e).Message();
        if (ReportErrors)
            Application()->HandleException(e);
    } catch (...) {
        FFatalError = QStringLiteral("?");
        if (ReportErrors)
            Application()->HandleUnknownException();
    }
}
