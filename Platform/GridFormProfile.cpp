// The user profile as the grid window reads it, apart from the grid's headers.
#include "Common/UlvoUserProfile.h"
#include "Platform/KvDataWindowHost.h"

#include <QFont>
#include <optional>

bool KvProfileFastWork(IKvDataWindowHost* AHost)
{
    return AHost && AHost->Profile() && AHost->Profile()->FastWork;
}

bool KvProfileFastChoose(IKvDataWindowHost* AHost)
{
    return AHost && AHost->Profile() && AHost->Profile()->FastChoose;
}

// The column the record search proposes first, as the user's profile names it.
TFindColumnType KvProfileFindColumnType(IKvDataWindowHost* AHost)
{
    return AHost && AHost->Profile() ? AHost->Profile()->FindColumnType : fcLast;
}

std::optional<QFont> KvProfileEditFont(IKvDataWindowHost* AHost)
{
    if (!AHost || !AHost->Profile())
        return std::nullopt;
    return AHost->Profile()->EditFont.ToQFont();
}

// The font of the data grids' cells.
std::optional<QFont> KvProfileGridFont(IKvDataWindowHost* AHost)
{
    if (!AHost || !AHost->Profile())
        return std::nullopt;
    return AHost->Profile()->GridFont.ToQFont();
}
