#pragma once
// The settings file of the exchange library: the system's settings file (escaped values, list
// keys) that creates an empty file where none exists when it is opened, writes itself back on
// destruction only when changed and when the file is still there, and never raises for a
// missing or unwritable file.
#include "foundation/KvIniFile.h"

class TKvVantrelIniFile : public TKvIniFile {
public:
    explicit TKvVantrelIniFile(const QString& AFileName);
    ~TKvVantrelIniFile() override;
    // The changes made are not written (a refused save).
    void Discard() { ClearUpdated(); }

private:
    static QString Prepared(const QString& AFileName);
};
