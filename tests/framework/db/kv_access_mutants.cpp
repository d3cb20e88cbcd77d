// kv_access_mutants: converts damaged copies of the real MS Access files, many in one process,
// and checks each outcome. scripts/run-access-mutants runs it in parallel and adds up the figures.
//
//   kv_access_mutants FIXTURES_DIR FIRST COUNT [--keep DIR] [--stall MS]
//   kv_access_mutants --convert FILE [--stall MS]      (one file: what became of it)
//
// Mutant number i is the same on every run: the file is i % 3 (nwind.mdb, DateTestDatabase.mdb,
// ASampleDatabase.accdb), the kind (i / 3) % 10 (five of ten a single changed byte, then a cut at
// a page boundary, a cut inside a page, a zeroed page, a page copied over another, a page copied
// in after itself), the place drawn from a generator seeded with i. Each is converted in place
// in a folder of its own; the outcome is one of
//   accepted      converted with exactly the tables and row counts of the original file, the
//                 damaged copy kept beside it unchanged
//   refused       "… повреждённая или неполная база данных MS Access (…); файл не изменён" (or
//                 another refusal that ends in "файл не изменён"), the file as it was, nothing
//                 left beside it
//   refused-row   "Перенос … не выполнен: таблица '…', строка …: …; файл не изменён": a row whose
//                 values a whole file may hold too cannot be written (a required column empty)
//   time-limited  refused because the reading made no progress within the limit
//   not-access    the header no longer says MS Access: left alone, as any other file
//   FAULT         anything else (tables or rows lost, the file changed on a refusal, a message
//                 that does not say the file is unchanged, a leftover, a descriptor left open, a
//                 run past the limit)
// One line a mutant: "<i>\t<file>\t<how>\t<outcome>\t<ms>\t<message>"; last a line
// "SUMMARY accepted=… refused=… refused-row=… time-limited=… not-access=… fault=… fds=<before>/<after> max-ms=…".
// The exit code is 1 when a fault was found, 77 when the files are missing. A sanitizer report in this process ends it, so the
// run's log shows it (the reading child's reports end as refusals: they are libmdb's).
#include <QObject>

#include "framework/db/DatabaseError.h"
#include "framework/db/access/AccessConverter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

#include <sqlite3.h>

namespace {

const char* const kFixtures[] = {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"};

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

QByteArray Hash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Table → rows of a SQLite database; empty when it does not open.
std::map<QString, qint64> TableRows(const QString& file)
{
    std::map<QString, qint64> result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        QStringList names;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                               -1, &st, nullptr)
            == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        for (const QString& name : names) {
            QString quoted = name;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            st = nullptr;
            qint64 rows = -1;
            if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM \"" + quoted + "\"").toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW)
                rows = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            result[name] = rows;
        }
    }
    sqlite3_close_v2(db);
    return result;
}

struct TMutant {
    QByteArray Bytes;
    QString How;
};

TMutant Make(const QByteArray& original, qint64 page, int i)
{
    QRandomGenerator random(quint32(i) * 2654435761u + 43u);
    const qint64 size = original.size();
    const qint64 pages = size / page;
    TMutant m{original, QString()};
    const int kind = (i / 3) % 10;
    switch (kind) {
    case 5: {
        const qint64 keep = 1 + random.bounded(pages - 1);
        m.Bytes.truncate(keep * page);
        m.How = QStringLiteral("cut at page %1 of %2").arg(keep).arg(pages);
        break;
    }
    case 6: {
        const qint64 keep = 1 + random.bounded(size - 1);
        m.Bytes.truncate(keep);
        m.How = QStringLiteral("cut at byte %1 of %2").arg(keep).arg(size);
        break;
    }
    case 7: {
        const qint64 p = random.bounded(pages);
        m.Bytes.replace(p * page, page, QByteArray(page, '\0'));
        m.How = QStringLiteral("page %1 zeroed").arg(p);
        break;
    }
    case 8: {
        const qint64 from = random.bounded(pages);
        qint64 to = random.bounded(pages - 1);
        if (to >= from)
            ++to;
        m.Bytes.replace(to * page, page, original.mid(from * page, page));
        m.How = QStringLiteral("page %1 copied over page %2").arg(from).arg(to);
        break;
    }
    case 9: {
        const qint64 p = random.bounded(pages);
        m.Bytes.insert((p + 1) * page, original.mid(p * page, page));
        m.How = QStringLiteral("page %1 copied in after itself").arg(p);
        break;
    }
    default: {
        const qint64 at = random.bounded(size);
        const char value = char(quint8(original[at]) ^ quint8(1 + random.bounded(255)));
        m.Bytes[at] = value;
        m.How = QStringLiteral("byte %1 (page %2) %3 → %4")
                    .arg(at)
                    .arg(at / page)
                    .arg(quint8(original[at]), 2, 16, QLatin1Char('0'))
                    .arg(quint8(value), 2, 16, QLatin1Char('0'));
    }
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString keep;
    int stallMs = 5000;
    for (int k = 0; k + 1 < args.size();) {
        if (args[k] == QLatin1String("--keep")) {
            keep = args[k + 1];
            args.remove(k, 2);
        } else if (args[k] == QLatin1String("--stall")) {
            stallMs = args[k + 1].toInt();
            args.remove(k, 2);
        } else {
            ++k;
        }
    }
    if (args.size() == 2 && args[0] == QLatin1String("--convert")) {
        // One file (a kept mutant, a fuzzer's artifact) converted as a copy: outcome and time.
        TAccessConverter::SetReadLimits({stallMs, qint64(1) << 30});
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("data.mdb"));
        if (!QFile::copy(args[1], copy))
            return 2;
        QElapsedTimer t;
        t.start();
        try {
            const TAccessConverter::TResult r = TAccessConverter::ConvertInPlace(copy);
            std::printf("%s: %d tables, %lld rows, %lld ms\n", r.Converted ? "converted" : "not MS Access", int(r.Tables.size()),
                        r.Rows, t.elapsed());
            for (const auto& [name, rows] : TableRows(copy))
                std::printf("  %s %lld\n", name.toUtf8().constData(), rows);
        } catch (const EKvException& e) {
            std::printf("refused, %lld ms: %s\n", t.elapsed(), e.Message().toUtf8().constData());
        }
        return 0;
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "kv_access_mutants FIXTURES_DIR FIRST COUNT [--keep DIR] [--stall MS]\n"
                             "kv_access_mutants --convert FILE [--stall MS]\n");
        return 2;
    }
    const QString fixtures = args[0];
    const int first = args[1].toInt();
    const int count = args[2].toInt();
    for (const char* name : kFixtures)
        if (!QFile::exists(fixtures + QLatin1Char('/') + QLatin1String(name))) {
            std::fprintf(stderr, "%s is not in %s\n", name, fixtures.toUtf8().constData());
            return 77;
        }
    TAccessConverter::SetReadLimits({stallMs, qint64(1) << 30});
    // Past the stall limit the reading is ended; a conversion that takes longer than this in all
    // is a fault (the limit plus the slowest whole conversion under the sanitizer, with room).
    const qint64 runLimitMs = stallMs + 60000;

    QTemporaryDir work;
    if (!work.isValid())
        return 2;
    // The originals and what they convert to.
    QByteArray originals[3];
    std::map<QString, qint64> reference[3];
    for (int f = 0; f < 3; ++f) {
        originals[f] = FileBytes(fixtures + QLatin1Char('/') + QLatin1String(kFixtures[f]));
        const QString target = work.filePath(QStringLiteral("reference-%1.sqlite").arg(f));
        try {
            TAccessConverter::ConvertFile(fixtures + QLatin1Char('/') + QLatin1String(kFixtures[f]), target);
        } catch (const EKvException& e) {
            std::fprintf(stderr, "%s does not convert: %s\n", kFixtures[f], e.Message().toUtf8().constData());
            return 2;
        }
        reference[f] = TableRows(target);
        if (originals[f].isEmpty() || reference[f].empty())
            return 2;
    }

    const int fdsBefore = OpenDescriptors();
    int accepted = 0, refused = 0, refusedRow = 0, timeLimited = 0, notAccess = 0, faults = 0;
    qint64 maxMs = 0;
    for (int i = first; i < first + count; ++i) {
        const int f = i % 3;
        const qint64 page = f == 0 ? 2048 : 4096;
        const TMutant m = Make(originals[f], page, i);
        const QString dir = work.filePath(QStringLiteral("m%1").arg(i));
        QDir().mkpath(dir);
        const QString file = dir + QLatin1Char('/') + QLatin1String(kFixtures[f]);
        {
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(m.Bytes) != m.Bytes.size())
                return 2;
        }
        const QByteArray before = Hash(m.Bytes);
        const int fds = OpenDescriptors();
        QString outcome, message, fault;
        QElapsedTimer t;
        t.start();
        try {
            const TAccessConverter::TResult r = TAccessConverter::ConvertInPlace(file);
            if (!r.Converted) {
                outcome = QStringLiteral("not-access");
                if (Hash(FileBytes(file)) != before)
                    fault = QStringLiteral("left alone but changed");
            } else {
                outcome = QStringLiteral("accepted");
                const std::map<QString, qint64> got = TableRows(file);
                if (got != reference[f]) {
                    QStringList diff;
                    for (const auto& [name, rows] : reference[f]) {
                        const auto it = got.find(name);
                        if (it == got.end())
                            diff.append(name + QStringLiteral(" missing"));
                        else if (it->second != rows)
                            diff.append(QStringLiteral("%1 %2 of %3 rows").arg(name).arg(it->second).arg(rows));
                    }
                    for (const auto& [name, rows] : got)
                        if (!reference[f].count(name))
                            diff.append(name + QStringLiteral(" extra"));
                    fault = QStringLiteral("silent loss: ") + diff.join(QStringLiteral(", "));
                } else if (Hash(FileBytes(r.KeptAs)) != before) {
                    fault = QStringLiteral("the kept original differs from the file");
                }
            }
        } catch (const EDatabaseError& e) {
            message = e.Message();
            const bool row = message.contains(QStringLiteral("в SQLite не выполнен: таблица"));
            outcome = message.contains(QStringLiteral("чтение не продвигается")) ? QStringLiteral("time-limited")
                : row                                                          ? QStringLiteral("refused-row")
                                                                               : QStringLiteral("refused");
            if (!message.endsWith(QStringLiteral("файл не изменён")))
                fault = QStringLiteral("refusal does not say the file is unchanged");
            else if (!row && !message.contains(QStringLiteral("повреждённая или неполная база данных MS Access")))
                fault = QStringLiteral("refusal does not say the file is damaged");
            if (Hash(FileBytes(file)) != before)
                fault = QStringLiteral("refused but the file changed");
        } catch (const EKvException& e) {
            message = e.Message();
            outcome = QStringLiteral("error");
            fault = QStringLiteral("an error other than a database error");
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
            outcome = QStringLiteral("exception");
            fault = QStringLiteral("a C++ exception");
        }
        const qint64 ms = t.elapsed();
        maxMs = qMax(maxMs, ms);
        if (fault.isEmpty() && ms > runLimitMs)
            fault = QStringLiteral("ran %1 ms, past the limit").arg(ms);
        const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QStringList expected = outcome == QLatin1String("accepted")
            ? QStringList{QLatin1String(kFixtures[f]), QLatin1String(kFixtures[f]) + QStringLiteral(".access")}
            : QStringList{QLatin1String(kFixtures[f])};
        if (fault.isEmpty() && left != expected)
            fault = QStringLiteral("left in the folder: ") + left.join(QLatin1Char(' '));
        if (fault.isEmpty() && OpenDescriptors() != fds)
            fault = QStringLiteral("descriptors %1 before, %2 after").arg(fds).arg(OpenDescriptors());

        if (!fault.isEmpty()) {
            ++faults;
            outcome = QStringLiteral("FAULT ") + fault;
            if (!keep.isEmpty()) {
                QDir().mkpath(keep);
                QFile out(QStringLiteral("%1/mutant-%2-%3").arg(keep).arg(i).arg(QLatin1String(kFixtures[f])));
                if (out.open(QIODevice::WriteOnly))
                    out.write(m.Bytes);
            }
        } else if (outcome == QLatin1String("accepted")) {
            ++accepted;
        } else if (outcome == QLatin1String("time-limited")) {
            ++timeLimited;
        } else if (outcome == QLatin1String("refused-row")) {
            ++refusedRow;
        } else if (outcome == QLatin1String("not-access")) {
            ++notAccess;
        } else {
            ++refused;
        }
        message.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        std::printf("%d\t%s\t%s\t%s\t%lld\t%s\n", i, kFixtures[f], m.How.toUtf8().constData(), outcome.toUtf8().constData(), ms,
                    message.toUtf8().constData());
        std::fflush(stdout);
        QDir(dir).removeRecursively();
    }
    const int fdsAfter = OpenDescriptors();
    if (fdsAfter != fdsBefore)
        ++faults;
    std::printf("SUMMARY accepted=%d refused=%d refused-row=%d time-limited=%d not-access=%d fault=%d fds=%d/%d max-ms=%lld\n",
                accepted, refused, refusedRow, timeLimited, notAccess, faults, fdsBefore, fdsAfter, maxMs);
    return faults ? 1 : 0;
}
