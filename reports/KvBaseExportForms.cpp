// The report's and the RTF writer's settings dialogs until their forms are built.
#include "reports/KvBaseExport.h"
#include "reports/KvRTFExport.h"

bool TKvBaseExport::EditComponent()
{
    throw EKvException(QStringLiteral("Редактор шаблонного отчёта недоступен в этой версии программы"));
}

bool TKvBaseExport::RunWizard()
{
    throw EKvException(QStringLiteral("Мастер шаблонного отчёта недоступен в этой версии программы"));
}

bool TKvRTFExport::EditComponent()
{
    throw EKvException(QStringLiteral("Настройка RTF-экспорта недоступна в этой версии программы"));
}
