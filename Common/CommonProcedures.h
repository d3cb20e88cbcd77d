#pragma once
// Small routines the main window and the data windows call: the administrator edit lock, the
// program folder, the clipboard exchange of button configurations and the role restraint.
#include <QString>
#include <QStringList>

#include <memory>

class TFileLock;
class TKvIniFile;
class TFont;

// The holder of the configuration-wide edit lock as this program sees it (empty when this
// program holds it or is not in admin mode).
extern QString gFileOwnerName;

// Takes the edit lock of AAccessFile. Empty when this program now holds it (AFileHandle keeps it;
// resetting the handle releases it); otherwise the host name of the holder, or
// "Компьютер не определен" when it cannot be read. A lock held by a program that ended or died
// is free again.
QString CheckUlvoAccess(const QString& AAccessFile, std::unique_ptr<TFileLock>& AFileHandle);
// The holder recorded in a lock file; "Компьютер не определен" when there is none.
QString ReadAccessHolder(const QString& AAccessFile);
// The lock file of a window: its parameter file with the first ".ini" replaced by ".access".
QString KvWindowAccessFile(const QString& AParameterFile);
// The configuration-wide lock file of a configuration folder.
QString KvConfigAccessFile(const QString& ARemotePath);

// The folder of the running executable with a trailing "/" (KV_APP_PATH redirects it).
QString ApplicationPath();

// The system's yes/no question: a box with OK and Cancel and the application's title; true on OK.
bool KvAskOkCancel(const QString& AText);

// A message box with the caption, the text and the Windows style flags (icon and buttons); the
// pressed button is not returned.
void _message(const QString& ACaption, const QString& AMessage, int AIcon);

// The clipboard exchange of button configurations, marked by "KV_BTN_STANDARD_".
void _set_buffer(const QString& AButtons);
bool _get_buffer(QString& AButtons);
// The text after the first "KV_BTN_STANDARD_" of AText; false when the prefix is missing.
bool KvExtractButtonsBuffer(const QString& AText, QString& AButtons);

// The rights store knows a button of the detail grid of a master-detail window by its code plus
// KvDetailButtonCodeBase; a stored code below it is a button of the window's own (master) grid.
// Every reader and writer of button grants goes through these two.
constexpr int KvDetailButtonCodeBase = 1000000;
inline int KvStoredButtonCode(int AButtonCode, bool ADetail)
{
    return ADetail ? AButtonCode + KvDetailButtonCodeBase : AButtonCode;
}
// The code in its button section of a stored grant, and whether that section is the detail's.
inline int KvSectionButtonCode(int AStoredCode, bool& ADetail)
{
    ADetail = AStoredCode >= KvDetailButtonCodeBase;
    return ADetail ? AStoredCode - KvDetailButtonCodeBase : AStoredCode;
}

// Per window the codes of the buttons the current user may use.
class TRoleRestraint {
public:
    int WindowID = 0;
    // Sorted codes as decimal text, duplicates ignored.
    const QStringList& Buttons() const { return FButtons; }
    // Adds the code; false and nothing added when it is negative.
    bool AddButton(int AButtonID);

private:
    QStringList FButtons;
};

// The font keys of a settings file (N_FontName, N_FontStyle, N_FontSize, N_FontColor); styles
// found are added to those of font, the other keys default to font's values.
void KvReadFont(TKvIniFile& ini, const QString& section, const QString& name, TFont& font);
void KvWriteFont(TKvIniFile& ini, const QString& section, const QString& name, const TFont& font);
