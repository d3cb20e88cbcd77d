#include "SqliteBigTable.h"

#include <QFile>
#include <sqlite3.h>

bool MakeSqliteBigTable(const QString& file, int rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = true;
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM T", -1, &count, nullptr) == SQLITE_OK) {
        const bool have = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == rows;
        sqlite3_finalize(count);
        if (have) {
            sqlite3_close(db);
            return true;
        }
    }
    ok = sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; DROP TABLE IF EXISTS T;"
                          "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), AMOUNT DOUBLE, D DATE, NOTE VARCHAR(100));"
                          "BEGIN;",
                      nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* ins = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr) == SQLITE_OK;
    for (int i = 1; ok && i <= rows; ++i) {
        const QByteArray name = QStringLiteral("Строка номер %1").arg(i).toUtf8();
        const QByteArray date = QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int(ins, 1, i);
        sqlite3_bind_text(ins, 2, name.constData(), name.size(), SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 3, i * 1.25);
        sqlite3_bind_text(ins, 4, date.constData(), date.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, "примечание", -1, SQLITE_STATIC);
        ok = sqlite3_step(ins) == SQLITE_DONE;
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}
