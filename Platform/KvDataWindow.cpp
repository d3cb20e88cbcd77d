#include "Platform/KvDataWindow.h"

#include "Common/CommonProcedures.h"
#include "Common/UlvoApplication.h"
#include "Platform/KvPlatformSecurity.h"
#include "data/KvIniClientDataSet.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Exception.h"
#include "framework/db/Field.h"
#include "framework/platform/FileLock.h"

#include <QFile>

namespace {
TKvAuditRecorderFactory& AuditFactory()
{
    static TKvAuditRecorderFactory factory;
    return factory;
}

TKvUlvoSecurity* Security()
{
    return gUlvoApp ? gUlvoApp->Security() : nullptr;
}
} // namespace

void KvSetAuditRecorderFactory(TKvAuditRecorderFactory AFactory)
{
    AuditFactory() = std::move(AFactory);
}

const TKvAuditRecorderFactory& KvAuditRecorderFactory()
{
    return AuditFactory();
}

TKvDataWindow::TKvDataWindow(QObject* AOwner, const TKvWndowDescription& ADescription)
    : TKvWindow(AOwner, ADescription.rWindowID)
{
    SetCaption(ADescription.rCaption);
    FLogFilePath = ADescription.rLogFilePath;
    FBitmapBin = ADescription.rBitmapBin;
    FRestraints = ADescription.rRestraints;
    SetIniFilePath(ADescription.rIniFilePath);
    FDataParameters = ADescription.rInitDataParams;
    FWindowID = ADescription.rWindowID;
    if (AuditFactory())
        FAudit = AuditFactory()(this);
}

TKvDataWindow::~TKvDataWindow()
{
    ReleaseLock();
    // The recorder, a child component, writes what it still holds when it is freed.
    FAudit = nullptr;
}

void TKvDataWindow::InitWindow()
{
    SetInitialCaption(Caption());
    FLaunchType = ltCommon;
    const int marker = FDataParameters.indexOf(KvDesignMarker);
    if (marker >= 0) {
        FLaunchType = ltDesign;
        FDataParameters.remove(marker, KvDesignMarker.size());
    }
    FBlockedFileOwner.clear();
    TKvUlvoSecurity* security = Security();
    if (!security || !security->Allow_AdminMode())
        return;
    // A window without a parameter file has nothing to lock.
    if (!IniFilePath().isEmpty()) {
        FBlockedFileName = KvWindowAccessFile(IniFilePath());
        try {
            FBlockedFileOwner = CheckUlvoAccess(FBlockedFileName, FAccessFileHandle);
        } catch (const std::exception&) {
            FBlockedFileOwner = QStringLiteral("Компьютер не определен");
        }
    }
    FBlocked = !gFileOwnerName.isEmpty() || !security->IsAdminUser();
}

bool TKvDataWindow::HoldsLock() const
{
    return FAccessFileHandle && FAccessFileHandle->Locked();
}

void TKvDataWindow::ReleaseLock()
{
    try {
        TKvUlvoSecurity* security = Security();
        if (FBlocked || !security || !security->Allow_AdminMode())
            return;
        // Only the holder removes the lock file: one another program holds stays.
        if (HoldsLock()) {
            FAccessFileHandle->Unlock();
            FAccessFileHandle.reset();
            QFile::remove(FBlockedFileName);
        }
    } catch (...) {
    }
}

void TKvDataWindow::RunInternalMethod(const QString&, const QString&, const QString&, QObject*) {}
void TKvDataWindow::RunInternalMethodForDetailData(const QString&, const QString&, const QString&, QObject*) {}

void TKvDataWindow::FilterButtons(TKvIniClientDataSet* AButtonParams)
{
    if (!AButtonParams)
        return;
    AButtonParams->SetFiltered(false);
    if (!KvRestrictedByRoles(Security()))
        return;
    QStringList parts;
    if (FRestraints) {
        const QString current = AButtonParams->Filter().trimmed();
        if (!current.isEmpty())
            parts.append(current);
        for (const QString& code : *FRestraints) {
            bool ok = false;
            const int value = code.toInt(&ok);
            if (ok)
                parts.append(QStringLiteral("Code=") + QString::number(value));
        }
    }
    const QString filter = parts.isEmpty() ? QStringLiteral("Code=-1") : parts.join(QStringLiteral(" OR "));
    try {
        AButtonParams->SetFilter(filter);
        AButtonParams->SetFiltered(true);
    } catch (...) {
    }
}

void TKvDataWindow::AddEvent(const QString& AAction, const QString& ARunName, QWidget* AForm, bool AWithWindow,
                             const QString& AData)
{
    if (!FAudit)
        return;
    try {
        TKvAuditEvent event;
        event.UserName = Security() ? Security()->UserCaption() : QString();
        event.Action = AAction;
        event.RunName = ARunName;
        event.Form = AForm;
        event.WindowCode = AWithWindow ? Tag() : -1;
        event.InitialCaption = AWithWindow ? InitialCaption() : QString();
        event.Data = AData;
        FAudit->AddEvent(event);
    } catch (...) {
    }
}

void TKvDataWindow::AddEventOpenWindow()
{
    if (!isVisible())
        return;
    AddEvent(Caption(), QStringLiteral("ShowWindow"), this, false);
}

QString TKvDataWindow::LoadButtonParameters(const QString& AButtonID) const
{
    TKvIniFile ini(IniFilePath());
    return ini.ReadString(AButtonID, QStringLiteral("PARAMETERS"), QString());
}

void TKvDataWindow::SaveButtonParameters(const QString& AButtonID, const QString& AParameters)
{
    TKvIniFile ini(IniFilePath());
    ini.WriteString(AButtonID, QStringLiteral("PARAMETERS"), AParameters);
    ini.UpdateFile();
}

void TKvDataWindow::RunManyButtons(TKvIniClientDataSet* AButtonParams, const QString& AButtonID,
                                   TKvUlvoRunMethod ARunMethod)
{
    if (!AButtonParams)
        return;
    const QStringList codes = LoadButtonParameters(AButtonID).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& text : codes) {
        bool ok = false;
        const int code = text.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' — неверное целое число").arg(text));
        if (!AButtonParams->Locate(QStringLiteral("Code"), code))
            continue;
        const QString proc = AButtonParams->FieldByName(QStringLiteral("ProcName"))->AsString();
        const int dot = proc.indexOf(QLatin1Char('.'));
        const QString cls = dot >= 0 ? proc.left(dot) : proc;
        const QString method = dot >= 0 ? proc.mid(dot + 1) : QString();
        const QString section = QStringLiteral("BUTTON_ID") + QString::number(code);
        if (ARunMethod == rmInternal)
            RunInternalMethod(cls, method, section, this);
        else
            RunInternalMethodForDetailData(cls, method, section, this);
    }
}
