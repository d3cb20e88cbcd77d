#pragma once
// The toolbox of the system: words and delimited text, switch strings, tags, keyboard layout and
// Latin spelling, files, folders and the machine, comparison by sign, grid-column lines.
#include "foundation/KvConst.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Upper case as the system compares texts: every letter mapped one to one, except that
// "ё" is not counted as a letter and stays as it is.
QString KvUpperCase(const QString& AString);
// Removes leading and trailing blanks and control characters (every code up to 32).
QString KvTrim(const QString& AString);
QString KvTrimLeft(const QString& AString);
QString KvTrimRight(const QString& AString);
// Case-insensitive equality in the sense of KvUpperCase.
bool KvSameText(const QString& A, const QString& B);
