#include "rurad/RuradDialogs.h"

#include "data/KvConnectionList.h"
#include "rurad/KvConnectionsDialog.h"
#include "rurad/KvSendMail.h"

#include <QStringList>

namespace {

// The mail settings component of section "EMAILBOX".
class TSendMailSettings : public IRuradMailSettings {
public:
    void LoadFromFile(const QString& AFileName, const QString& ASection) override { FMail.LoadFromFile(AFileName, ASection); }
    void SaveToFile(const QString& AFileName, const QString& ASection) override { FMail.SaveToFile(AFileName, ASection); }
    void SaveToIni(TKvIniFile* AIni, const QString& ASection) override { FMail.SaveToIni(AIni, ASection); }
    bool EditComponent(QWidget* AOwner) override { return FMail.EditComponent(AOwner); }

private:
    TKvSendMail FMail;
};

} // namespace

bool RuradEditConnections(TKvConnectionList* AList, QWidget* AOwner,
                          const std::function<void(const TKvConnectionList* AEdited)>& ASave)
{
    return KvEditConnectionList(AList, AOwner, ASave);
}

IRuradMailSettings* RuradCreateMailSettings()
{
    return new TSendMailSettings();
}
