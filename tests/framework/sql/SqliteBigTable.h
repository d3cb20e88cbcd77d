#pragma once
// A SQLite file with one large table T (ID, NAME, AMOUNT, D, NOTE), written straight through
// the sqlite3 library, for the grid test and the grid benchmark.
#include <QString>

// Creates (or reuses, when it already holds rows rows) the table in file; true on success.
bool MakeSqliteBigTable(const QString& file, int rows);
