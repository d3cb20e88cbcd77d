#include "foundation/TsConst.h"

TTsConstTexts& TsConst()
{
    static TTsConstTexts texts;
    return texts;
}
