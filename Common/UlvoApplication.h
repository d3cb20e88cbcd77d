#pragma once
// The application object of a program of the system: the workstation file, the configuration
// folder and its general settings ("remote.ini"), the login look, log and message settings, the
// folders of the running configuration and the user's local folder; it owns the security object,
// the log-database factory, the picture store and the parsed command line.
#include "Common/KvSpyLogDBFactory.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoWorkstation.h"
#include "framework/core/Component.h"
#include "framework/core/Graphics.h"

#include <QIcon>
#include <QStringList>

#include <functional>

class TKvBitmapsBin;
class TKvIniFile;
class TKvCommandLine;
class TKvEnvironment;
class TKvEnvAction;

enum TMessagePluginType { mptNone = 0, mptDatabase = 1 };
const QStringList& KV_MESSAGE_PLUGINS();

// The version of the system, as the macros and the about text give it.
inline const QString KvUlvoVersion = QStringLiteral("2.153");
inline const QString KvUlvoProgramName = QStringLiteral("ULVO Platform 2.153");
// The export of the about library: CaptionAndVersion, the about text and the login picture's full
// name as zero-terminated UTF-8 texts, then ImageProportional and ImageStretch.
using TAboutApplicationProc = void (*)(const char* ACaptionAndVersion, const char* AAboutText,
                                       const char* ABitmapFileName, bool AImageProportional, bool AImageStretch);
inline const QString KvAboutLibrary = QStringLiteral("about.dll");

class TKvUlvoApplication : public TComponent {
    Q_OBJECT
public:
    explicit TKvUlvoApplication(QObject* owner = nullptr);
    ~TKvUlvoApplication() override;

    // Start-up and change of configuration: folders, workstation file, configuration folder,
    // its settings, pictures, roles and saved login, the user's local folder.
    void Prepare();

    virtual void LoadFromFile(const QString& AFileName, const QString& ASection);
    virtual void SaveToFile(const QString& AFileName, const QString& ASection);
    void LoadDesign(const QString& AFileName, const QString& ASection);
    void SaveDesign(const QString& AFileName, const QString& ASection);
    // The same keys into a settings file the caller writes (with other sections, in one write).
    void SaveDesignToIni(TKvIniFile& AIni, const QString& ASection);
    // "APPLICATION_PATH_REMOTE_CFG" of the workstation file with a separator; "/" when missing.
    QString GetRemotePath(const QString& AFileName) const;
    QString GetRemoteId(const QString& AFileName) const;

    // The saved login; the password is kept only in the user's own workstation file (mode 0600).
    void SaveUser(const QString& AUser, const QString& APassword, bool ASaveLogin);
    void LoadLocal();
    // The file that keeps the saved login: the workstation file of the user's own folder.
    QString LoginFile() const;

    // First "%REMOTE_PATH%", then first "%APP_PATH%", case-sensitive.
    QString ReplaceMacro(const QString& AString) const;
    // Every "[USER_NAME]", "[USER_ROLES]", "[HOST]", "[ULVOVERSION]", case-sensitive.
    QString RepalceInsideVariables(const QString& AString) const;
    // Sets "SERVER NAME" in AParams ("name=value" lines) from the "DATABASE" switches of AAlias.
    void ReplaceAlias(QObject* Sender, const QString& AAlias, QStringList& AParams) const;
    QString CaptionAndVersion() const;
    QString ColllectTextForAbout(const QString& ADescription) const;
    // The about window of the library "about.dll" of the program's library folder ("about.so" on
    // Linux), called with CaptionAndVersion (or ACaptionAndVersion, the same with the program's
    // variables replaced), the about text of ADescription and the login picture. Raises
    // EKvException "Модуль отсутствует или поврежден:" or "Модуль поврежден:" (no export
    // AboutApplication), a CR and the library's full name.
    void ShowAbout(const QString& ADescription, const QString& ACaptionAndVersion = QString());
    void FillTuneReport(QStringList& AStrings) const;
    // Records an error in the local audit log (through OnWriteLocalLogEvent).
    void WriteLocalLogEvent(const QString& AMessage);

    // The environment's files and the system values of its "OUTVARIABLE" actions.
    void LoadEnvironment(TKvEnvironment* AEnvironment);
    void SaveEnvironment(TKvEnvironment* AEnvironment, bool ARemoteSave);
    QString EnvironmentCallVariable(TKvEnvAction* AAction, const QString& AVarName) const;

    // Owned objects.
    TKvUlvoSecurity* Security() const { return FSecurity; }
    TKvSpyLogDBFactory* SpyLogDBFactory() const { return FSpyLogDBFactory; }
    TKvSpyLogDB* GetSpyLogDB() const { return FSpyLogDBFactory->SpyLogDB(); }
    TKvBitmapsBin* BitmapsBin() const { return FBitmapsBin; }
    TKvCommandLine* UlvoCommandLine() const { return FCommandLine; }
    QStringList& AboutList() { return FAboutList; }
    const QStringList& AboutList() const { return FAboutList; }

    // Folders (Linux form, with a trailing "/").
    QString ApplicationPath() const;
    const QString& PlatformAppDataDir() const { return FPlatformAppDataDir; }
    const QString& PlatformCommonAppDataDir() const { return FPlatformCommonAppDataDir; }
    const QString& PlatformLocalFile() const { return FPlatformLocalFile; }
    const QString& RemotePath() const { return FRemotePath; }
    void SetRemotePath(const QString& value) { FRemotePath = value; }
    const QString& RemoteId() const { return FRemoteId; }
    const QString& ShadowPath() const { return FShadowPath; }
    QString AppLocalDir() const;
    QString DefaultLocalDir() const { return FRemotePath + QStringLiteral("local/"); }
    QString LogFilePath() const;
    QString MessageFileName() const;
    QString BitmapFileName() const { return FRemotePath + LogoFileName; }
    QString AppBGPictureName() const { return FRemotePath + BgFileName; }
    const QString& HelpFile() const { return FHelpFile; }
    // The help file F1 opens: the configuration's help folder and HelpFile joined, every
    // "%REMOTE_PATH%" in them the configuration folder, as this workstation resolves it; a name the
    // macro made a whole path is taken as it stands.
    QString HelpFilePath() const;
    void SetHelpFile(const QString& value) { FHelpFile = value; }
    const QString& Host() const { return FHost; }
    const QString& ProgrammName() const { return FProgrammName; }
    void SetProgrammName(const QString& value) { FProgrammName = value; }
    bool HasRemotePath() const;

    // Login look.
    TFont CaptionFont;
    TColor CaptionBackgroundColor = clWhite;
    QString CaptionText;
    QString ApplicationVersion;
    TColor WindowColor = clBtnFace;
    TColor WindowLetterColor = clBlack;
    TColor PictureColor = clWhite;
    bool ImageProportional = false;
    bool ImageStretch = false;
    TColor EditColor = clWhite;
    TColor EditFontColor = clBlack;
    TColor AppBackgroundColor = 12632256;
    QString LogoFileName;  // "LOGO_FILENAME" as read
    QString BgFileName;    // "BG_FILENAME" as read

    // Audit log and messages.
    QString InsideLogFilePath;
    QString InsideMessageFileName;
    bool LogForceWrite = false;
    bool LogKeepImage = false;
    qint64 LogFreeSpace = 0;
    qint64 LogMinFreeSpace = 0;
    qint64 LogMaxEventsCount = 0;
    TKvSpyLogDBType SpyLogDBPluginType = ldbNone;
    QString LogDBAlias;
    QString LogADOConnectionString;
    TMessagePluginType MessagePluginType = mptNone;
    QString MessageConnectionAlias;
    int MessageReadPeriod = 0;

    // Other settings.
    QString MetaDataVersion;
    bool CopyReports = false;
    QString UpdateServerAddress;
    bool RestoreConnections = false;

    // Run flags.
    bool NeedLoadRoles = true;
    bool AbleChangeRemote = true;
    bool SaveLogin = false;

private:
    void ResetCaptionFont();
    void DefineComputerName();
    void LoadIcon();
    void PrepareDirs();

    TKvUlvoSecurity* FSecurity = nullptr;
    TKvSpyLogDBFactory* FSpyLogDBFactory = nullptr;
    TKvBitmapsBin* FBitmapsBin = nullptr;
    TKvCommandLine* FCommandLine = nullptr;
    QStringList FAboutList;
    QIcon FDefaultIcon;

    QString FPlatformAppDataDir;
    QString FPlatformCommonAppDataDir;
    QString FPlatformLocalFile;
    QString FRemotePath = QStringLiteral("/");
    QString FRemoteId;
    QString FShadowPath;
    QString FHelpFile;
    QString FHost;
    QString FProgrammName;
};

// The one application object of the program.
extern TKvUlvoApplication* gUlvoApp;
