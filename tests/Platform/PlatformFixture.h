#pragma once
// A configuration folder and a workstation for the runtime's tests, and the start of the runtime
// on them with the login answered.
#include "Common/UlvoApplication.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"
#include "data/MenuFixture.h"
#include "framework/testsupport/ConfigFolderBuilder.h"
#include "framework/testsupport/TestFolders.h"

#include <QString>
#include <QStringList>

#include <memory>

// The fixture configuration: "remote.ini", "menu.ini", window files, "aliases.ini" over SQLite
// (and Firebird when AFirebirdAlias names a database), the environment; the workstation file
// points at it with the identifier "TEST".
struct TPlatformFixture {
    explicit TPlatformFixture();
    ~TPlatformFixture();

    TTestFolders Folders;
    QString Config;      // the configuration folder with a trailing "/"
    QString Workstation; // the workstation file
    QString LocalDir;    // the user's local folder

    // Writes the standard fixture (menu and files below). "aliases.ini" holds the SQLite
    // connection ORDERS (number 0), then ExtraConnections more whose keys are AliasKeys.
    void WriteStandard();
    QList<std::pair<QString, QString>> AliasKeys;
    int ExtraConnections = 0;
    // Starts the runtime; the login takes AUser (with its password) when it is answered.
    TMainForm* Start(const QString& AUser = QStringLiteral("administrator"), const QString& APassword = QString());
    // Closes the main window answering the question with AAnswer; true when it closed.
    bool Close(bool AAnswer = true);

    TMainForm* Form = nullptr;
};
