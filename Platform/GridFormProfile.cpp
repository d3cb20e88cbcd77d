// The user profile as the grid window reads it, apart from the grid's headers.
#include "Common/UlvoUserProfile.h"
#include "Platform/MainForm.h"

bool KvProfileFastWork(TMainForm* AMainForm)
{
    return AMainForm && AMainForm->Profile() && AMainForm->Profile()->FastWork;
}
