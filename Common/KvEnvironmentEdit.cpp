#include "Common/KvEnvironment.h"

bool TKvEnvironment::EditComponent()
{
    return false;
}
