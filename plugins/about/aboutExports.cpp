// The export of the about library "about": the host calls it with the program's caption and
// version, the about text and the login picture's full name (zero-terminated UTF-8 texts) and the
// picture's two fit flags, and relies on nothing but its return.
#include "plugins/about/AboutForm.h"
#include "plugins/contract/KvPluginContract.h"

#include <exception>

KV_PLUGIN_EXPORT void AboutApplication(const char* ACaptionAndVersion, const char* AText, const char* APicture,
                                       bool AProportional, bool AStretch)
{
    // Nothing may leave the library: its failure is its own.
    try {
        KvShowAbout(QString::fromUtf8(ACaptionAndVersion ? ACaptionAndVersion : ""),
                    QString::fromUtf8(AText ? AText : ""), QString::fromUtf8(APicture ? APicture : ""),
                    AProportional, AStretch);
    } catch (...) {
    }
}
