#include "rurad/RuradDialogs.h"

#include "data/KvConnectionList.h"
#include "foundation/KvIniFile.h"
#include "framework/core/DialogService.h"

#include <QStringList>

namespace {

const QString kNotReady = QStringLiteral("Диалог пока недоступен в этой сборке.");

// Keeps the mail section as it is until the mail dialog is built in.
class TPendingMailSettings : public IRuradMailSettings {
public:
    void LoadFromFile(const QString&, const QString&) override {}
    void SaveToFile(const QString&, const QString&) override {}
    bool EditComponent(QWidget*) override
    {
        Dialogs().ShowMessage(kNotReady);
        return false;
    }
};

} // namespace

bool RuradEditConnections(TKvConnectionList*, QWidget*)
{
    Dialogs().ShowMessage(kNotReady);
    return false;
}

void RuradSaveConnections(TKvConnectionList* AList, const QString& AFileName, const QStringList&)
{
    AList->SaveToFile(AFileName, KvAliasesSection);
}

IRuradMailSettings* RuradCreateMailSettings()
{
    return new TPendingMailSettings();
}
