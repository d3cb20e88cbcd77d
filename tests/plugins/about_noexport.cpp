// A library named "about" that lacks the export AboutApplication (it has one of another name).
#include <QtGlobal>

extern "C" Q_DECL_EXPORT void AboutApp(const char*, const char*, const char*, bool, bool) {}
