// The configuration program `rurad`: the administrator edits one configuration folder.
#include "rurad/RuradProgram.h"

int main(int argc, char** argv)
{
    return KvRuradMain(argc, argv);
}
