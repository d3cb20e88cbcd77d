#pragma once
// The last-used values of a few components (record search, export wizard, localization, cube).
// On Linux the registry key "Software\Tessarine\<package>\<application>" of the current user is
// the ini file "<XDG config>/Tessarine/<package>/<application>.ini", section "<application>".
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

class TStringList;
class TFont;

enum TTsRootKey { HKEY_CURRENT_USER_KEY, HKEY_LOCAL_MACHINE_KEY };

class TKvIniFile;

class TTsRegistry {
public:
    TTsRegistry();

    QString PackageName;
    QString AppName;
    QString ExtName;
    QChar IconNum = QLatin1Char('1');
    TStringList* HistoryList() { return FHistoryList.get(); }
    int HistoryMaxCount = 10;
    std::function<void(QObject*)> OnChangeHistory;
    TTsRootKey MainKey = HKEY_CURRENT_USER_KEY;

    static QString FirmKey() { return QStringLiteral("Tessarine"); }
    QString GetPackagePathKey() const;
    QString GetAppPathKey() const;
    // The file that holds the application key.
    QString AppKeyFile() const;

    bool ReadBool(const QString& AName, bool ADefault) const;
    int ReadInteger(const QString& AName, int ADefault) const;
    QString ReadString(const QString& AName, const QString& ADefault) const;
    void WriteBool(const QString& AName, bool AValue);
    void WriteInteger(const QString& AName, int AValue);
    void WriteString(const QString& AName, const QString& AValue);
    // Several writes as one: those made until EndUpdate go to the file there, all at once (a
    // failure raises and the file stays as it was); CancelUpdate drops them.
    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();

    // "(face;colour;charset;size;style bits)"; the face quoted when it needs it.
    void SaveFont(const QString& AName, const TFont& aFont);
    // Sets face, colour, charset, size and style in this order, stopping at the first missing item.
    void LoadFont(const QString& AName, TFont& aFont) const;
    static QString FontToString(const TFont& aFont);
    static void StringToFont(const QString& AText, TFont& aFont);

    static QString CollectParams(const QStringList& AStrings);
    static void ParseParams(const QString& AString, QStringList* aStringList);

    // The command line registered for files of the extension ExtName ("" when none).
    QString ApplicationByExt() const;
    bool RegistredExt() const;

private:
    void CheckNames() const;
    bool EnsureKey() const;
    std::shared_ptr<TStringList> FHistoryList;
    std::shared_ptr<TKvIniFile> FBatch;
};

// True when one of the program's arguments is "/" followed by Value, compared upper-cased.
bool HaveParam(const QString& Value);
// The same over a given argument list (its first item is the program).
bool HaveParam(const QString& Value, const QStringList& AArguments);
