// Loading, saving and key reads of a 10 MB settings file of 50,000 keys: TKvIniFile against
// QSettings in ini format on the same file.
#include "BenchRatio.h"
#include "foundation/KvIniFile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <random>

namespace {

constexpr int kSections = 500;

// A file of sections x keys with values of about `valueSize` characters.
QString MakeFile(const QTemporaryDir& dir, const QString& name, int keys, int valueSize)
{
    const QString path = dir.filePath(name);
    QByteArray bytes;
    bytes.reserve(keys * (valueSize + 24));
    const int perSection = qMax(1, keys / kSections);
    int written = 0;
    for (int s = 0; written < keys; ++s) {
        bytes += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < perSection && written < keys; ++k, ++written) {
            bytes += "Key" + QByteArray::number(k) + "=";
            QByteArray value = "SELECT<SPACE_0032>*<SPACE_0032>FROM<SPACE_0032>T" + QByteArray::number(written);
            while (value.size() < valueSize)
                value += "_abcdefghijklmnopqrstuvwxyz0123456789";
            bytes += value.left(valueSize) + "\r\n";
        }
        bytes += "\r\n";
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

struct Fixture {
    QTemporaryDir dir;
    QString big;
    Fixture() { big = MakeFile(dir, QStringLiteral("big.ini"), 50000, 200); }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

// Loading the whole file and reading a key, against QSettings parsing the same file.
void BM_LoadAgainstQSettings(benchmark::State& state)
{
    QFile file(F().big);
    QDateTime stamp = QDateTime::currentDateTimeUtc();
    KvSideBySideCost(
        state, "QSettings loading the same file", 1.0,
        [] {
            QElapsedTimer t;
            t.start();
            TKvIniFile ini(F().big);
            benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("Section499"), QStringLiteral("Key99"), QString()));
            return double(t.nsecsElapsed()) / 1e9;
        },
        [&] {
            // QSettings keeps parsed files in a process-wide cache; a new time stamp makes it read again.
            stamp = stamp.addSecs(1);
            file.open(QIODevice::ReadWrite);
            file.setFileTime(stamp, QFileDevice::FileModificationTime);
            file.close();
            QElapsedTimer t;
            t.start();
            QSettings ini(F().big, QSettings::IniFormat);
            benchmark::DoNotOptimize(ini.allKeys()); // QSettings parses a section on its first use
            return double(t.nsecsElapsed()) / 1e9;
        });
    state.SetBytesProcessed(state.iterations() * QFile(F().big).size());
}

// Load, change one key, save: against QSettings doing the same to a copy of the file.
void BM_LoadChangeSaveAgainstQSettings(benchmark::State& state)
{
    const QString kvCopy = F().dir.filePath(QStringLiteral("kv_save.ini"));
    const QString qsCopy = F().dir.filePath(QStringLiteral("qs_save.ini"));
    for (const QString& copy : {kvCopy, qsCopy}) {
        QFile::remove(copy);
        QFile::copy(F().big, copy);
    }
    int n = 0;
    KvSideBySide(
        state, "QSettings changing the same file", 1.0,
        [&] {
            TKvIniFile ini(kvCopy);
            ini.WriteInteger(QStringLiteral("Section0"), QStringLiteral("Key0"), ++n);
            ini.UpdateFile();
            return true;
        },
        [&] {
            QSettings ini(qsCopy, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Section0/Key0"), n);
            ini.sync();
            return true;
        });
}

// Reads of random keys: the time per read stays flat as the file grows.
void BM_KvIniFile_ReadKey(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    const QString path = MakeFile(F().dir, QStringLiteral("read%1.ini").arg(keys), keys, 40);
    TKvIniFile ini(path);
    const int perSection = qMax(1, keys / kSections);
    std::mt19937 rng(7);
    std::vector<std::pair<QString, QString>> probes;
    for (int i = 0; i < 1024; ++i) {
        const int k = static_cast<int>(rng() % keys);
        probes.emplace_back(QStringLiteral("section%1").arg(k / perSection), QStringLiteral("KEY%1").arg(k % perSection));
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = probes[i++ & 1023];
        benchmark::DoNotOptimize(ini.ReadString(p.first, p.second, QString()));
    }
}

} // namespace

BENCHMARK(BM_LoadAgainstQSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LoadChangeSaveAgainstQSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_KvIniFile_ReadKey)->Arg(5000)->Arg(50000)->Arg(500000);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    F(); // the files are made before any timing starts
    KvRunBenchmarks(&argc, argv);
    return 0;
}
