#pragma once
// The demo's orders on a fresh Firebird test database, for the demo tests that run the same cases
// on SQLite and on Firebird: the database filled from the demo's SQL script, and the server's
// user and password in the test's environment for the copy's IBX connection.
#include "DemoCopy.h"
#include "FbTestDatabase.h"

#include <memory>

// Call after KV_REQUIRE_FB_SERVER(); hand the database's name to KvBuildDemoCopy.
inline std::unique_ptr<TFbTestDatabase> UseDemoFirebird(TTestFolders& AFolders, const QString& ASourceDir)
{
    auto fb = std::make_unique<TFbTestDatabase>();
    for (const QString& sql : KvDemoSqlStatements(ASourceDir))
        fb->Exec(sql);
    const TFbConnectParams p = fb->Params();
    AFolders.SetEnv("ISC_USER", p.User);
    AFolders.SetEnv("ISC_PASSWORD", p.Password);
    return fb;
}
