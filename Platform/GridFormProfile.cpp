// The user profile as the grid window reads it, apart from the grid's headers.
#include "Common/UlvoUserProfile.h"
#include "Platform/MainForm.h"

#include <QFont>
#include <optional>

bool KvProfileFastWork(TMainForm* AMainForm)
{
    return AMainForm && AMainForm->Profile() && AMainForm->Profile()->FastWork;
}

std::optional<QFont> KvProfileEditFont(TMainForm* AMainForm)
{
    if (!AMainForm || !AMainForm->Profile())
        return std::nullopt;
    return AMainForm->Profile()->EditFont.ToQFont();
}
