#pragma once
// Points the special folders (KV_USER_APPDATA, KV_COMMON_APPDATA, KV_DOCUMENTS, KV_TEMP and,
// when asked, KV_APP_PATH) and the user's settings folder (XDG_CONFIG_HOME, "config/") at
// sub-folders of a temporary folder for its lifetime, then puts the variables back.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

class TTestFolders {
public:
    explicit TTestFolders(bool redirectProgramDir = false);
    ~TTestFolders();
    TTestFolders(const TTestFolders&) = delete;
    TTestFolders& operator=(const TTestFolders&) = delete;

    // The temporary folder with a trailing "/"; "user/", "common/", "documents/", "temp/", "app/" inside.
    QString Root() const;
    bool IsValid() const { return FDir.isValid(); }
    // Sets another variable for the lifetime of this object.
    void SetEnv(const char* name, const QString& value);

private:
    struct TSaved {
        QByteArray Name;
        QByteArray Value;
        bool WasSet;
    };
    QTemporaryDir FDir;
    QList<TSaved> FSaved;
};
