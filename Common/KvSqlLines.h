#pragma once
// Statements written over several lines in raw strings.
#include <QString>

#include <initializer_list>

// The text with its lines ending in CR LF: a line break right after the opening and right before
// the closing of the raw string is dropped, so there is none after the last line.
QString KvSqlLines(const char* AText);
// The lines joined by CR LF, without one after the last.
QString KvSqlJoinLines(std::initializer_list<const char*> ALines);
