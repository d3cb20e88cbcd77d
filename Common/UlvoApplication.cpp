#include "Common/UlvoApplication.h"

#include "framework/platform/PrivateFolder.h"
#include "Common/CommonProcedures.h"
#include "Common/KvBitmapsBin.h"
#include "Common/KvCommandLine.h"
#include "Common/KvEnvironment.h"
#include "Common/KvSpyLog.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/platform/Library.h"
#include "framework/platform/Paths.h"
#include "framework/text/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtMath>

TKvUlvoApplication* gUlvoApp = nullptr;

namespace {

const QString kEnvFile = QStringLiteral("envvar.ini");
const QString kEnvValFile = QStringLiteral("envval.ini");

// A folder as the program holds it: "/" separators and one trailing "/".
QString AsFolder(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

int IndexOfName(const QStringList& names, const QString& name, int def)
{
    const int i = names.indexOf(name);
    return i < 0 ? def : i;
}

QString YesNoText(bool value)
{
    return value ? QStringLiteral("Да") : QStringLiteral("Нет");
}

// The four font keys of a settings file.
void ReadFontKeys(TKvIniFile& ini, const QString& section, const QString& name, TFont& font)
{
    font.Name = ini.ReadString(section, name + QStringLiteral("_FontName"), font.Name);
    const QString style = ini.ReadString(section, name + QStringLiteral("_FontStyle"), QString());
    if (style.contains(QLatin1String("fsbold")))
        font.Style |= fsBold;
    if (style.contains(QLatin1String("fsitalic")))
        font.Style |= fsItalic;
    if (style.contains(QLatin1String("fsUnderLine")))
        font.Style |= fsUnderline;
    if (style.contains(QLatin1String("fsstrikeout")))
        font.Style |= fsStrikeOut;
    font.Size = ini.ReadInteger(section, name + QStringLiteral("_FontSize"), font.Size);
    font.Color = ini.ReadInteger(section, name + QStringLiteral("_FontColor"), font.Color);
}

void WriteFontKeys(TKvIniFile& ini, const QString& section, const QString& name, const TFont& font)
{
    QString style;
    if (font.Style.testFlag(fsBold))
        style += QStringLiteral("fsbold,");
    if (font.Style.testFlag(fsItalic))
        style += QStringLiteral("fsitalic,");
    if (font.Style.testFlag(fsUnderline))
        style += QStringLiteral("fsUnderLine,");
    if (font.Style.testFlag(fsStrikeOut))
        style += QStringLiteral("fsstrikeout,");
    ini.WriteString(section, name + QStringLiteral("_FontName"), font.Name);
    ini.WriteString(section, name + QStringLiteral("_FontStyle"), style);
    ini.WriteInteger(section, name + QStringLiteral("_FontSize"), font.Size);
    ini.WriteInteger(section, name + QStringLiteral("_FontColor"), font.Color);
}

} // namespace

void KvReadFont(TKvIniFile& ini, const QString& section, const QString& name, TFont& font)
{
    ReadFontKeys(ini, section, name, font);
}

void KvWriteFont(TKvIniFile& ini, const QString& section, const QString& name, const TFont& font)
{
    WriteFontKeys(ini, section, name, font);
}

const QStringList& KV_MESSAGE_PLUGINS()
{
    static const QStringList names{QStringLiteral("None"), QStringLiteral("Database")};
    return names;
}

TKvUlvoApplication::TKvUlvoApplication(QObject* owner)
    : TComponent(owner)
{
    FSecurity = new TKvUlvoSecurity(this);
    FSpyLogDBFactory = new TKvSpyLogDBFactory(this);
    FBitmapsBin = new TKvBitmapsBin(this);
    FCommandLine = new TKvCommandLine(this);
    ResetCaptionFont();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        FDefaultIcon = QGuiApplication::windowIcon();
}

TKvUlvoApplication::~TKvUlvoApplication()
{
    if (gUlvoApp == this)
        gUlvoApp = nullptr;
}

void TKvUlvoApplication::ResetCaptionFont()
{
    CaptionFont = TFont();
    CaptionFont.Name = QStringLiteral("Arial");
    CaptionFont.Size = 18;
    CaptionFont.Color = clNavy;
}

QString TKvUlvoApplication::ApplicationPath() const
{
    return ::ApplicationPath();
}

bool TKvUlvoApplication::HasRemotePath() const
{
    return FRemotePath != QLatin1String("/") && QFileInfo(FRemotePath).isDir();
}

QString TKvUlvoApplication::AppLocalDir() const
{
    return FPlatformAppDataDir + FRemoteId + QStringLiteral("_local/");
}

QString TKvUlvoApplication::LogFilePath() const
{
    QString raw = InsideLogFilePath;
    if (!raw.endsWith(QLatin1Char('\\')) && !raw.endsWith(QLatin1Char('/')))
        raw += QLatin1Char('\\');
    return AsFolder(ReplaceMacro(raw));
}

QString TKvUlvoApplication::MessageFileName() const
{
    return ReplaceMacro(InsideMessageFileName);
}

QString TKvUlvoApplication::HelpFilePath() const
{
    QString name = FHelpFile;
    name.replace(QStringLiteral("%REMOTE_PATH%"), FRemotePath);
    // A name that a macro made a whole path ("%REMOTE_PATH%doc/help.html") is that path: joined to
    // the help folder it would name a file that can never be there.
    const QString path = QDir::isAbsolutePath(name) ? name : FRemotePath + QStringLiteral("help/") + name;
    try {
        return KvResolvePath(path);
    } catch (const std::exception&) {
        return path; // not resolvable here: the name as written, which is not found
    }
}

// ---- Prepare ----

void TKvUlvoApplication::Prepare()
{
    ResetCaptionFont();
    FCommandLine->Parse(); // an error leaves the switches empty

    FPlatformAppDataDir = AsFolder(KvGetApplicationData() + QStringLiteral("zentrel"));
    FPlatformCommonAppDataDir = AsFolder(KvGetCommonApplicationData() + QStringLiteral("zentrel"));
    // The user's own folder is the user's alone; an all-users folder elsewhere is the system
    // administrator's to set up.
    KvMakeUserFolder(FPlatformAppDataDir);
    if (FPlatformCommonAppDataDir != FPlatformAppDataDir)
        QDir().mkpath(FPlatformCommonAppDataDir);
    FPlatformLocalFile = FPlatformCommonAppDataDir + QStringLiteral("platform.ini");

    QString remote = GetRemotePath(FPlatformLocalFile);
    if (FCommandLine->SwitchExists(QStringLiteral("REMOTE"))) {
        const QString value =
            FCommandLine->Switches().ParamsByName(QStringLiteral("REMOTE"))->ParamValueByName(QStringLiteral("REMOTEPATH")).trimmed();
        if (!value.isEmpty()) {
            remote = value;
            if (!remote.endsWith(QLatin1Char('\\')) && !remote.endsWith(QLatin1Char('/')))
                remote += QLatin1Char('\\');
            AbleChangeRemote = false;
        }
    }
    remote = KvChangeWord(remote, QStringLiteral("%APP_PATH%"), ApplicationPath());
    if (remote == QLatin1String("\\") || remote == QLatin1String("/")) {
        FRemotePath = QStringLiteral("/");
    } else {
        try {
            FRemotePath = AsFolder(KvResolvePath(remote));
        } catch (const EKvException&) {
            FRemotePath = AsFolder(remote); // a drive this workstation does not map: no configuration
        }
    }
    if (HasRemotePath())
        SetKvRemotePath(FRemotePath);

    if (HasRemotePath()) {
        FSecurity->ResetSecurity();
        FSecurity->SetRemotePath(FRemotePath);
        FShadowPath = FRemotePath + QStringLiteral("shadow/");
        FRemoteId = GetRemoteId(FPlatformLocalFile);
        LoadFromFile(FRemotePath + QStringLiteral("remote.ini"), KvConfigSection);
        if (Application())
            Application()->SetTitle(CaptionText);
        LoadIcon();
        if (NeedLoadRoles)
            FSecurity->LoadRoles();
        FSpyLogDBFactory->ResetSpyLogDB();
        FSpyLogDBFactory->Configure(FRemotePath, LogFilePath(), LogDBAlias, SpyLogDBPluginType);
        LoadLocal();
    }
    DefineComputerName();
    PrepareDirs();
}

void TKvUlvoApplication::DefineComputerName()
{
    FHost = KvGetComputerNetName();
    if (FHost.isEmpty())
        FHost = QStringLiteral("Не определен");
}

void TKvUlvoApplication::LoadIcon()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QString icon = FRemotePath + QStringLiteral("icon.ico");
    if (QFile::exists(icon)) {
        QGuiApplication::setWindowIcon(QIcon(icon));
        return;
    }
    QGuiApplication::setWindowIcon(FDefaultIcon);
    const QString def = FRemotePath + QStringLiteral("default.ico");
    if (FProgrammName == KvUlvoProgramName && QFile::exists(def))
        QGuiApplication::setWindowIcon(QIcon(def));
}

void TKvUlvoApplication::PrepareDirs()
{
    const QString local = AppLocalDir();
    for (const char* sub : {"parameters", "temp", "log"})
        KvMakeUserFolder(local + QLatin1String(sub));
    if (CopyReports) {
        QStringList failed;
        KvDeleteFiles(local + QStringLiteral("parameters/"), QStringLiteral("*.report"), &failed);
        if (!failed.isEmpty())
            WriteLocalLogEvent(QStringLiteral("Не могу удалить один или несколько файлов *.report"));
    }
}

// ---- settings files ----

QString TKvUlvoApplication::GetRemotePath(const QString& AFileName) const
{
    TKvIniFile ini(AFileName);
    const QString value = ini.ReadString(KvConfigSection, QStringLiteral("APPLICATION_PATH_REMOTE_CFG"), QString());
    return value.isEmpty() ? QStringLiteral("/") : value + QLatin1Char('\\');
}

QString TKvUlvoApplication::GetRemoteId(const QString& AFileName) const
{
    TKvIniFile ini(AFileName);
    return ini.ReadString(KvConfigSection, QStringLiteral("APPLICATION_PATH_REMOTE_ID"), QString());
}

void TKvUlvoApplication::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    Q_UNUSED(ASection);
    LoadDesign(AFileName, KvConfigSection);
    TKvIniFile ini(AFileName);
    FSecurity->SetSecurityType(TKvUlvoSecurityType(
        IndexOfName(ULVO_SEQURITY_PLUGINS(), ini.ReadString(KvConfigSection, QStringLiteral("SECURITY_PLUGIN_NAME"),
                                                            ULVO_SEQURITY_PLUGINS().at(estMSAccess)),
                    estMSAccess)));
    FSecurity->SetConnectionAlias(ini.ReadString(KvConfigSection, QStringLiteral("SECURITY_CONNECTION_ALIAS"), QString()));
    // The database password of "roles.mdb", scrambled; the built-in one when it is not set.
    const QString dbPassword = ini.ReadString(KvConfigSection, QStringLiteral("SECURITY_DATABASE_PASSWORD"), QString());
    FSecurity->SetRolesDbPassword(dbPassword.isEmpty() ? KvDefaultRolesDbPassword : KvEncoding::Decode(dbPassword));
}

void TKvUlvoApplication::SaveToFile(const QString& AFileName, const QString& ASection)
{
    SaveDesign(AFileName, ASection);
}

void TKvUlvoApplication::LoadDesign(const QString& AFileName, const QString& ASection)
{
    {
        TKvIniFile ini(AFileName);
        const QString& s = ASection;
        ReadFontKeys(ini, s, QStringLiteral("AUTHORIZATION_TITLE_FONT"), CaptionFont);
        CaptionBackgroundColor = ini.ReadInteger(s, QStringLiteral("AUTHORIZATION_BG_COLOR"), clBtnFace);
        CaptionText = ini.ReadString(s, QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"), QStringLiteral("ULVO Platform"));
        ApplicationVersion = ini.ReadString(s, QStringLiteral("APPLICATION_VERSION"), QString());
        WindowColor = ini.ReadInteger(s, QStringLiteral("AUTHORIZATION_STROKE_WINDOW_COLOR"), clBtnFace);
        WindowLetterColor = ini.ReadInteger(s, QStringLiteral("AUTHORIZATION_FONT_CAPTIONS_COLOR"), 0);
        PictureColor = ini.ReadInteger(s, QStringLiteral("AUTHORIZATION_STROKE_PICTURE_COLOR"), 0xFFFFFF);
        ImageProportional = ini.ReadBool(s, QStringLiteral("AUTHORIZATION_IMAGE_PROPORTIONAL"), false);
        ImageStretch = ini.ReadBool(s, QStringLiteral("AUTHORIZATION_IMAGE_STRETCH"), true);
        LogoFileName = ini.ReadString(s, QStringLiteral("LOGO_FILENAME"), QStringLiteral("bitmap.bmp"));
        BgFileName = ini.ReadString(s, QStringLiteral("BG_FILENAME"), QStringLiteral("background.bmp"));
        EditColor = ini.ReadInteger(s, QStringLiteral("AUTHORIZATION_EDITS_COLOR"), 0xFFFFFF);
        EditFontColor = ini.ReadInteger(s, QStringLiteral("AUTHORIZATION_FONT_EDITS_COLOR"), 0);
        AppBackgroundColor = ini.ReadInteger(s, QStringLiteral("APPLICATION_MAINFORM_BG_COLOR"), 12632256);
        FAboutList = ini.ReadStrings(s, QStringLiteral("ABOUT__DESCRIPTION"));
        MetaDataVersion = ini.ReadString(s, QStringLiteral("METADATA_VERSION"), QStringLiteral("0"));
        InsideLogFilePath = ini.ReadString(s, QStringLiteral("LOGFILE_PATH"), QStringLiteral("%REMOTE_PATH%log\\"));
        LogForceWrite = ini.ReadBool(s, QStringLiteral("LOGFILE_FORCEWRITE"), false);
        LogKeepImage = ini.ReadBool(s, QStringLiteral("LOGFILE_KEEPIMAGE"), true);
        LogMinFreeSpace = ini.ReadInteger(s, QStringLiteral("LOGFILE_MINFREESPACE"), 3);
        LogMaxEventsCount = ini.ReadInteger(s, QStringLiteral("LOGFILE_MAXEVENTSCOUNT"), 25);
        const qint64 free = KvAPIFreeSpace(LogFilePath());
        LogFreeSpace = free < 0 ? 0 : qRound64(double(free) / 1048576.0);
        SpyLogDBPluginType = TKvSpyLogDBType(IndexOfName(
            SPY_LOG_DB_PLUGINS(), ini.ReadString(s, QStringLiteral("SPY_LOG_DB_PLUGIN"), QStringLiteral("None")), ldbNone));
        LogDBAlias = ini.ReadString(s, QStringLiteral("SPY_LOG_DB_ALIAS"), QString());
        LogADOConnectionString = ini.ReadString(s, QStringLiteral("LOGFILE_ADOCONNECTION_STR"), QString());
        CopyReports = ini.ReadBool(s, QStringLiteral("REPORTS_COPYFILES"), false);
        FHelpFile = ReplaceMacro(ini.ReadString(s, QStringLiteral("APPLICATION_HELP_FILENAME"), QStringLiteral("platform.hlp")));
        MessagePluginType = TMessagePluginType(IndexOfName(
            KV_MESSAGE_PLUGINS(), ini.ReadString(s, QStringLiteral("MESSAGE_PLUGIN_NAME"), QStringLiteral("None")), mptNone));
        InsideMessageFileName = ini.ReadString(s, QStringLiteral("MESSAGE_PATH"), QString());
        MessageConnectionAlias = ini.ReadString(s, QStringLiteral("MESSAGE_CONNECTION_ALIAS"), QString());
        MessageReadPeriod = ini.ReadInteger(s, QStringLiteral("MESSAGE_PERIOD"), 60);
        UpdateServerAddress = ini.ReadString(s, QStringLiteral("UPDATE_SERVERNAME"), QString());
        RestoreConnections = ini.ReadBool(s, QStringLiteral("RESTORE_CONNECTIONS"), false);
    }
    // A picture store that cannot be read costs the menus and buttons their pictures, not the
    // start: the user is told, and the store remembers the file as unread, so that no save
    // writes over it without the user's word.
    try {
        FBitmapsBin->LoadFromFile(FRemotePath + QStringLiteral("bitmap.bin"));
    } catch (const EKvBitmapsBinError& e) {
        if (Application())
            Application()->HandleException(e);
    }
}

void TKvUlvoApplication::SaveDesign(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    SaveDesignToIni(ini, ASection);
    ini.UpdateFile();
}

void TKvUlvoApplication::SaveDesignToIni(TKvIniFile& ini, const QString& ASection)
{
    const QString& s = ASection;
    ini.WriteString(s, QStringLiteral("APPLICATION_VERSION"), ApplicationVersion);
    WriteFontKeys(ini, s, QStringLiteral("AUTHORIZATION_TITLE_FONT"), CaptionFont);
    ini.WriteInteger(s, QStringLiteral("AUTHORIZATION_BG_COLOR"), CaptionBackgroundColor);
    ini.WriteInteger(s, QStringLiteral("AUTHORIZATION_STROKE_WINDOW_COLOR"), WindowColor);
    ini.WriteString(s, QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"), CaptionText);
    ini.WriteInteger(s, QStringLiteral("AUTHORIZATION_FONT_CAPTIONS_COLOR"), WindowLetterColor);
    ini.WriteInteger(s, QStringLiteral("AUTHORIZATION_STROKE_PICTURE_COLOR"), PictureColor);
    ini.WriteInteger(s, QStringLiteral("AUTHORIZATION_EDITS_COLOR"), EditColor);
    ini.WriteInteger(s, QStringLiteral("AUTHORIZATION_FONT_EDITS_COLOR"), EditFontColor);
    ini.WriteString(s, QStringLiteral("LOGO_FILENAME"), LogoFileName);
    ini.WriteBool(s, QStringLiteral("AUTHORIZATION_IMAGE_PROPORTIONAL"), ImageProportional);
    ini.WriteBool(s, QStringLiteral("AUTHORIZATION_IMAGE_STRETCH"), ImageStretch);
    ini.WriteString(s, QStringLiteral("BG_FILENAME"), BgFileName);
    ini.WriteInteger(s, QStringLiteral("APPLICATION_MAINFORM_BG_COLOR"), AppBackgroundColor);
    ini.WriteStrings(s, QStringLiteral("ABOUT__DESCRIPTION"), FAboutList);
    ini.WriteString(s, QStringLiteral("APPLICATION_HELP_FILENAME"), FHelpFile);
    ini.WriteString(s, QStringLiteral("MESSAGE_PLUGIN_NAME"), KV_MESSAGE_PLUGINS().value(MessagePluginType));
    ini.WriteString(s, QStringLiteral("MESSAGE_PATH"), InsideMessageFileName);
    ini.WriteString(s, QStringLiteral("MESSAGE_CONNECTION_ALIAS"), MessageConnectionAlias);
    ini.WriteInteger(s, QStringLiteral("MESSAGE_PERIOD"), MessageReadPeriod);
    ini.WriteString(s, QStringLiteral("UPDATE_SERVERNAME"), UpdateServerAddress);
    ini.WriteString(s, QStringLiteral("LOGFILE_PATH"), InsideLogFilePath);
    ini.WriteBool(s, QStringLiteral("LOGFILE_FORCEWRITE"), LogForceWrite);
    ini.WriteBool(s, QStringLiteral("LOGFILE_KEEPIMAGE"), LogKeepImage);
    ini.WriteInteger(s, QStringLiteral("LOGFILE_MINFREESPACE"), int(LogMinFreeSpace));
    ini.WriteInteger(s, QStringLiteral("LOGFILE_MAXEVENTSCOUNT"), int(LogMaxEventsCount));
    ini.WriteString(s, QStringLiteral("SPY_LOG_DB_PLUGIN"), SPY_LOG_DB_PLUGINS().value(SpyLogDBPluginType));
    ini.WriteString(s, QStringLiteral("SPY_LOG_DB_ALIAS"), LogDBAlias);
    ini.WriteString(s, QStringLiteral("LOGFILE_ADOCONNECTION_STR"), LogADOConnectionString);
    ini.WriteBool(s, QStringLiteral("REPORTS_COPYFILES"), CopyReports);
    ini.WriteBool(s, QStringLiteral("RESTORE_CONNECTIONS"), RestoreConnections);
    ini.WriteString(s, QStringLiteral("METADATA_VERSION"), MetaDataVersion);
    // The security back end and its alias, as the configuration program's "Плагины" page shows
    // them: a choice saved with "Да" is the one the programs use at their next start.
    ini.WriteString(s, QStringLiteral("SECURITY_PLUGIN_NAME"), ULVO_SEQURITY_PLUGINS().value(FSecurity->SecurityType()));
    ini.WriteString(s, QStringLiteral("SECURITY_CONNECTION_ALIAS"), FSecurity->ConnectionAlias());
}

// ---- saved login ----

QString TKvUlvoApplication::LoginFile() const
{
    return FPlatformAppDataDir + QStringLiteral("platform.ini");
}

void TKvUlvoApplication::SaveUser(const QString& AUser, const QString& APassword, bool ASaveLogin)
{
    const QString file = LoginFile();
    {
        TKvIniFile ini(file);
        ini.WriteBool(KvConfigSection, QStringLiteral("SAVE_LOGIN"), ASaveLogin);
        ini.WriteString(KvConfigSection, QStringLiteral("USER_ID"), AUser);
        ini.WriteString(KvConfigSection, QStringLiteral("USER_PASSWORD"),
                        KvEncoding::Encode(ASaveLogin ? APassword : QString()));
        ini.UpdateFile();
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TKvUlvoApplication::LoadLocal()
{
    TKvIniFile ini(LoginFile());
    SaveLogin = ini.ReadBool(KvConfigSection, QStringLiteral("SAVE_LOGIN"), false);
    FSecurity->SetUserCaption(ini.ReadString(KvConfigSection, QStringLiteral("USER_ID"), QString()));
    FSecurity->SetUserPass(KvEncoding::Decode(ini.ReadString(KvConfigSection, QStringLiteral("USER_PASSWORD"), QString())));
}

// ---- macros ----

QString TKvUlvoApplication::ReplaceMacro(const QString& AString) const
{
    QString s = KvChangeWord(AString, QStringLiteral("%REMOTE_PATH%"), FRemotePath);
    return KvChangeWord(s, QStringLiteral("%APP_PATH%"), ApplicationPath());
}

QString TKvUlvoApplication::RepalceInsideVariables(const QString& AString) const
{
    QString s = KvChangeWords(AString, QStringLiteral("[USER_NAME]"), FSecurity->UserCaption());
    s = KvChangeWords(s, QStringLiteral("[USER_ROLES]"), FSecurity->UserRoles());
    s = KvChangeWords(s, QStringLiteral("[HOST]"), FHost);
    return KvChangeWords(s, QStringLiteral("[ULVOVERSION]"), KvUlvoVersion);
}

void TKvUlvoApplication::ReplaceAlias(QObject* Sender, const QString& AAlias, QStringList& AParams) const
{
    Q_UNUSED(Sender);
    if (!FCommandLine->SwitchExists(QStringLiteral("DATABASE")))
        return;
    const TSwitchList& switches = FCommandLine->Switches();
    for (int i = 0; i < switches.Count(); ++i) {
        // Switch names are read without case, as the presence test reads them: a "/database"
        // switch is applied, not found and then dropped.
        if (!KvSameText(switches.Strings(i).trimmed(), QStringLiteral("DATABASE")))
            continue;
        const TParamList* params = switches.ParamsByIndex(i);
        if (params->ParamValueByName(QStringLiteral("ALIAS")).compare(AAlias, Qt::CaseInsensitive) != 0)
            continue;
        const QString line = QStringLiteral("SERVER NAME=") + params->ParamValueByName(QStringLiteral("SERVERNAME"));
        bool replaced = false;
        for (QString& p : AParams)
            if (p.section(QLatin1Char('='), 0, 0).compare(QLatin1String("SERVER NAME"), Qt::CaseInsensitive) == 0) {
                p = line;
                replaced = true;
                break;
            }
        if (!replaced)
            AParams.append(line);
    }
}

QString TKvUlvoApplication::CaptionAndVersion() const
{
    return ApplicationVersion.isEmpty() ? CaptionText : CaptionText + QLatin1Char(' ') + ApplicationVersion;
}

QString TKvUlvoApplication::ColllectTextForAbout(const QString& ADescription) const
{
    QStringList lines{ADescription,
                      QString(),
                      KvUlvoProgramName,
                      QStringLiteral("UVLO Metadata version: ") + MetaDataVersion,
                      QStringLiteral("Remote path: ") + FRemotePath,
                      QStringLiteral("Log path: ") + LogFilePath(),
                      QStringLiteral("User: ") + FSecurity->UserCaption(),
                      QStringLiteral("Computer: ") + FHost};
    QStringList blocks;
    FCommandLine->GetBlockList(&blocks);
    if (!blocks.isEmpty()) {
        lines << QString() << QStringLiteral("Command parameters:");
        lines << blocks;
    }
    return lines.join(QLatin1Char('\r'));
}

void TKvUlvoApplication::ShowAbout(const QString& ADescription, const QString& ACaptionAndVersion)
{
    // The name the program looks for first, as the user would look for it.
    QString fullName = TLibrary::LibraryFolder() + QStringLiteral("about.so");
    auto load = [&] {
        try {
            return TLibrary::Load(KvAboutLibrary);
        } catch (const std::exception&) {
            throw EKvException(QStringLiteral("Модуль отсутствует или поврежден:\r") + fullName);
        }
    };
    const TLibrary library = load();
    fullName = library.FileName();
    const auto about = reinterpret_cast<TAboutApplicationProc>(library.TryFunction(QStringLiteral("AboutApplication")));
    if (!about)
        throw EKvException(QStringLiteral("Модуль поврежден:\r") + fullName);
    // Libraries stay loaded for the program's life (one the program loaded may hold its objects).
    const QByteArray caption = (ACaptionAndVersion.isEmpty() ? CaptionAndVersion() : ACaptionAndVersion).toUtf8();
    const QByteArray text = ColllectTextForAbout(ADescription).toUtf8();
    QString pictureName = BitmapFileName();
    try {
        pictureName = KvResolvePath(pictureName);
    } catch (const std::exception&) {
        // A drive this workstation does not map: the library finds no picture there.
    }
    const QByteArray picture = pictureName.toUtf8();
    about(caption.constData(), text.constData(), picture.constData(), ImageProportional, ImageStretch);
}

void TKvUlvoApplication::WriteLocalLogEvent(const QString& AMessage)
{
    // A recorder of its own for the one event, in every program: written at once, without a
    // picture, into the user's local "log" folder.
    TKvSpyLog spy;
    spy.SetForceWrite(true);
    spy.SetKeepImage(false);
    spy.SetLogFilePath(AppLocalDir() + QStringLiteral("log/"));
    spy.AddEvent(FSecurity ? FSecurity->UserCaption() : QString(), QStringLiteral("Сообщение об ошибке"),
                 QStringLiteral("Ulvo Application Error"), nullptr, int(Tag()), QString(), QString(), AMessage);
}

void TKvUlvoApplication::FillTuneReport(QStringList& AStrings) const
{
    const QString eq(42, QLatin1Char('='));
    const QString dash(91, QLatin1Char('-'));
    AStrings.clear();
    AStrings << eq << QStringLiteral("Отчет по настройкам системы %1").arg(FProgrammName) << eq << QString();
    AStrings << QStringLiteral("Путь к исполняемому файлу: %1").arg(ApplicationPath())
             << QStringLiteral("Основной файл настроек на рабочей станции: %1").arg(FPlatformLocalFile)
             << QStringLiteral("Путь к папке с общими настройками на рабочей станции: %1").arg(FPlatformCommonAppDataDir)
             << QStringLiteral("Путь к папке с настройками на рабочей станции: %1").arg(AppLocalDir()) << QString();
    AStrings << QStringLiteral("Подпись заголовка: %1").arg(CaptionText)
             << QStringLiteral("Версия приложения: %1").arg(ApplicationVersion)
             << QStringLiteral("Путь к удаленным настройкам: %1").arg(FRemotePath)
             << QStringLiteral("Версия формата метаданных: %1").arg(MetaDataVersion)
             << QStringLiteral("Номер текущей настройки: %1").arg(FRemoteId)
             << QStringLiteral("Имя рабочей станции: %1").arg(FHost) << QString();
    AStrings << QStringLiteral("Дополнительные файлы") << dash
             << QStringLiteral("Файл картинки для заставки: %1").arg(BitmapFileName())
             << QStringLiteral("Основной Файл помощи: %1").arg(FHelpFile)
             << QStringLiteral("Файл пользовательских сообщений : %1").arg(MessageFileName())
             << QStringLiteral("Обновление сообщений каждые %1 сек.").arg(MessageReadPeriod)
             << QStringLiteral("Путь к системе слежения: %1").arg(FShadowPath) << QString();
    AStrings << QStringLiteral("Настройка системы слежения") << dash
             << QStringLiteral("Путь к Log-файлам: %1").arg(LogFilePath())
             << QStringLiteral("Сразу записывать %1").arg(YesNoText(LogForceWrite))
             << QStringLiteral("Сохранять картинки: %1").arg(YesNoText(LogKeepImage))
             << QStringLiteral("Свободное место для LOG-ов : %1 Мегабайт").arg(LogFreeSpace)
             << QStringLiteral("Минимальное свободное место для LOG-ов: %1 Мегабайт").arg(LogMinFreeSpace)
             << QStringLiteral("Минимальное количество событий в буфере: %1 шт.").arg(LogMaxEventsCount) << QString();
    AStrings << QStringLiteral("Плагин безопасности: %1").arg(ULVO_SEQURITY_PLUGINS().value(FSecurity->SecurityType()))
             << QStringLiteral("База данных ролей: %1")
                    .arg(FSecurity->SecurityType() == estMSAccess ? QStringLiteral("roles.mdb") : FSecurity->ConnectionAlias())
             << QString();
    AStrings << QStringLiteral("Список доступных ролей") << dash;
    for (const QString& r : FSecurity->RolesList())
        AStrings << QStringLiteral("  ") + r;
    AStrings << QString() << QStringLiteral("Список пользователей") << dash;
    for (const QString& u : FSecurity->UserList())
        AStrings << QStringLiteral("  ") + u;
    AStrings << QString() << QStringLiteral("Параметры коммандной строки") << dash;
    const TSwitchList& switches = FCommandLine->Switches();
    for (int i = 0; i < switches.Count(); ++i) {
        AStrings << QStringLiteral("  ") + switches.Strings(i);
        const TParamList* params = switches.ParamsByIndex(i);
        for (int k = 0; k < params->Count(); ++k)
            AStrings << QStringLiteral("    ") + params->Names(k) + QLatin1Char('=') + params->ValueFromIndex(k);
    }
    AStrings << QString();
}

// ---- environment ----

void TKvUlvoApplication::LoadEnvironment(TKvEnvironment* AEnvironment)
{
    const QString id = FRemoteId;
    AEnvironment->LoadFromFile(FRemotePath + kEnvFile, QStringLiteral("ENVIRONMENT"));
    AEnvironment->LoadVariablesFromFile(FRemotePath + kEnvValFile, QStringLiteral("ENVIRONMENT_VALUES"), KvEnvVarType::Server);
    AEnvironment->LoadVariablesFromFile(FPlatformLocalFile, QStringLiteral("ENVIRONMENT_VALUES_") + id, KvEnvVarType::Local);
    AEnvironment->LoadVariablesFromFile(FPlatformLocalFile, QStringLiteral("ENVIRONMENT_RESTART_VALUES_") + id,
                                        KvEnvVarType::Restart);
    AEnvironment->LoadActValuesFromFile(FPlatformLocalFile, QStringLiteral("ENVIRONMENT_ACT_VALUES_") + id);
    AEnvironment->LoadListsFromFile(FRemotePath + kEnvFile, QStringLiteral("ACT_LISTS"));
    for (const QString& line : TKvEnvironment::SystemOutActions())
        AEnvironment->AddOutAction(line);
}

void TKvUlvoApplication::SaveEnvironment(TKvEnvironment* AEnvironment, bool ARemoteSave)
{
    const QString id = FRemoteId;
    AEnvironment->SaveVariablesToFile(FPlatformLocalFile, QStringLiteral("ENVIRONMENT_VALUES_") + id, KvEnvVarType::Local);
    AEnvironment->SaveVariablesToFile(FPlatformLocalFile, QStringLiteral("ENVIRONMENT_RESTART_VALUES_") + id,
                                      KvEnvVarType::Restart);
    AEnvironment->SaveActValuesToFile(FPlatformLocalFile, QStringLiteral("ENVIRONMENT_ACT_VALUES_") + id);
    if (ARemoteSave) {
        AEnvironment->SaveVariablesToFile(FRemotePath + kEnvValFile, QStringLiteral("ENVIRONMENT_VALUES"),
                                          KvEnvVarType::Server);
        AEnvironment->SaveListsToFile(FRemotePath + kEnvFile, QStringLiteral("ACT_LISTS"));
    }
}

QString TKvUlvoApplication::EnvironmentCallVariable(TKvEnvAction* AAction, const QString& AVarName) const
{
    Q_UNUSED(AAction);
    if (AVarName == QLatin1String("USERNAME"))
        return FSecurity->UserCaption();
    if (AVarName == QLatin1String("COMPUTERNAME"))
        return KvComputerName();
    if (AVarName == QLatin1String("REMOTE_PATH"))
        return FRemotePath;
    if (AVarName == QLatin1String("LOG_PATH"))
        return LogFilePath();
    if (AVarName == QLatin1String("SYS_DATE"))
        return DateToStr(Now());
    if (AVarName == QLatin1String("SYS_TIME"))
        return TimeToStr(Now());
    if (AVarName == QLatin1String("TMPDIR"))
        return KvGetTempDir();
    if (AVarName == QLatin1String("ULVOVERSION"))
        return KvUlvoVersion;
    if (AVarName == QLatin1String("APPVERSION"))
        return ApplicationVersion;
    return QString();
}
