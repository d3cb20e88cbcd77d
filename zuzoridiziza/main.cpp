// The documentation program `zuzoridiziza`: browses a configuration read-only and writes its
// system and roles documents.
#include "zuzoridiziza/ZuzProgram.h"

int main(int argc, char** argv)
{
    return KvZuzoridizizaMain(argc, argv);
}
