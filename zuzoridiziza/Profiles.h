#pragma once
// The documentation profiles: what shapes the system and roles documents of one user (output
// files, margins, pictures, the sections and items written, the button captions left out), kept
// in the profile file of the user's local folder.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TKvIniFile;

// The name of the profile made afresh at every load (never stored, not editable).
inline const QString KvDefaultProfileName = QStringLiteral("<По умолчанию>");

class TProfile {
public:
    QString Name;
    QString FileSystem;
    QString FileRoles;
    QStringList SysItems;
    QStringList RoleItems;
    QStringList ExcButtons;
    bool PrintImages = false;
    int MarginLeft = 0;
    int MarginTop = 0;
    int MarginBottom = 0;
    int MarginRight = 0;

    // Every field but Name to the defaults; ASysCount and ARoleCount are the node counts of the
    // two section trees (every node but the root included).
    void SetDefaults(int ASysCount, int ARoleCount);
    // The 38 captions the default profile leaves out.
    static const QStringList& DefaultExcludedButtons();
};

class TProfileList {
public:
    TProfileList() = default;
    TProfileList(const TProfileList&) = delete;
    TProfileList& operator=(const TProfileList&) = delete;

    int Count() const { return int(FItems.size()); }
    TProfile* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    void Add(std::unique_ptr<TProfile> AProfile);
    TProfile* AddProfile(const QString& AName);
    // Without regard to letter case; nullptr when none.
    TProfile* FindByName(const QString& AName) const;
    bool Exists(const QString& AName) const { return FindByName(AName) != nullptr; }
    int IndexOf(const TProfile* AProfile) const;
    void DeleteProfile(TProfile* AProfile);
    void Delete(int AIndex);
    void Clear() { FItems.clear(); }

    // The default profile first, then the stored ones of ASection ("COUNT", ASection + "_" + i).
    void LoadFromFile(const QString& AFileName, const QString& ASection, int ASysCount, int ARoleCount);
    // Every profile but the default one; other keys and sections of the file stay, the sections the
    // profiles do not use byte for byte (their comments and spacing too).
    void SaveToFile(const QString& AFileName, const QString& ASection) const;
    // The same into an image the caller writes.
    void SaveToIni(TKvIniFile& AIni, const QString& ASection) const;

    // The folder the file-name defaults of a new profile are in (with a trailing separator).
    static QString OutputFolder();

private:
    std::vector<std::unique_ptr<TProfile>> FItems;
};
