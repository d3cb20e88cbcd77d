#pragma once
// The workstation file (the program's local ini file): the section in which the application object
// keeps the login settings and the configuration list (TfrmRemoteSet) the known configurations.
#include <QString>

inline const QString KvConfigSection = QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG");
