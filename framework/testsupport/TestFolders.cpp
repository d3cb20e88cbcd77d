#include "framework/testsupport/TestFolders.h"

#include <QDir>

TTestFolders::TTestFolders(bool redirectProgramDir)
{
    const QString root = Root();
    const struct {
        const char* Name;
        const char* Folder;
    } vars[] = {{"KV_USER_APPDATA", "user"}, {"KV_COMMON_APPDATA", "common"}, {"KV_DOCUMENTS", "documents"},
                {"KV_TEMP", "temp"}, {"KV_APP_PATH", "app"},
                // The last-used values of the record search and the export wizard: each test's own.
                {"XDG_CONFIG_HOME", "config"}};
    for (const auto& v : vars) {
        if (!redirectProgramDir && qstrcmp(v.Name, "KV_APP_PATH") == 0)
            continue;
        QDir().mkpath(root + QString::fromLatin1(v.Folder));
        SetEnv(v.Name, root + QString::fromLatin1(v.Folder));
    }
}

TTestFolders::~TTestFolders()
{
    for (auto it = FSaved.crbegin(); it != FSaved.crend(); ++it) {
        if (it->WasSet)
            qputenv(it->Name.constData(), it->Value);
        else
            qunsetenv(it->Name.constData());
    }
}

QString TTestFolders::Root() const { return FDir.path() + QLatin1Char('/'); }

void TTestFolders::SetEnv(const char* name, const QString& value)
{
    FSaved.append(TSaved{QByteArray(name), qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value.toUtf8());
}
