#pragma once
// A new, empty configuration: the fixed folder tree, the shared files copied from the open
// configuration, the users-and-roles store and the log database emptied and compacted, the login
// picture, the administrator password and the entry in the workstation's list of configurations.
#include <QImage>
#include <QString>

class TKvUlvoApplication;

// The administrator password a new configuration starts with: the workstation file's key
// "NEW_CONFIG_ADMIN_PASSWORD" of section "AUTHORIZATION_PROGRAMM_CONFIG", "VoRemly" when absent.
inline const QString KvNewConfigAdminPassword = QStringLiteral("VoRemly");
QString KvNewConfigAdminPasswordSetting(TKvUlvoApplication* AApp);

// True when the folder holds no entry at all (hidden ones included).
bool KvIsEmptyFolder(const QString& AFolder);

// Builds the configuration in ATarget from the open one in ASource (both folders; a trailing
// separator is added when missing). ADefaultPicture becomes "bitmap.bmp"; AMessageFile is the open
// configuration's message file (macros replaced), copied as "messages.mdb" when it exists. The
// password and the list entry are left to the caller (see RuradCreateNewConfiguration).
void CreateNewApplication(const QString& ASource, const QString& ATarget, const QImage& ADefaultPicture,
                          const QString& AMessageFile, const QString& ARolesDbPassword);

// Compacts a database file in place (the stores are SQLite files: VACUUM into a temporary copy
// that replaces the file). A failure leaves the file as it was and is not reported.
void CompactAccessDatabase(const QString& AFileName, const QString& APassword, int ASecondsToWait);

// Appends a row (name, folder) to the list of configurations kept in the workstation file
// AFileName; the row gets the next number of the list's counter.
void AddNewLink(const QString& AFileName, const QString& AName, const QString& APath);

// The whole step of the "Создать" button after the folder was chosen: CreateNewApplication, the
// starting administrator password and the list entry "ULVO Platform" in the workstation file.
void RuradCreateNewConfiguration(TKvUlvoApplication* AApp, const QString& ATarget, const QImage& ADefaultPicture);
