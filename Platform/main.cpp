// The runtime program `platform`: logs the user in and presents the configured application.
#include "Platform/PlatformProgram.h"

int main(int argc, char** argv)
{
    return KvPlatformMain(argc, argv);
}
