#pragma once
// A component that can relabel its texts from a language file.
#include <QString>

class TTsLangFile;

class ITsLocalization {
public:
    virtual ~ITsLocalization() = default;
    virtual void ReadLocalization(TTsLangFile* ALangFile, const QString& ASection, const QString& AKeyPrefix) = 0;
};
