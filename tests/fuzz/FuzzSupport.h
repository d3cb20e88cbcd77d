#pragma once
// Shared pieces of the libFuzzer targets: the input as bytes and text, scratch files in memory
// (/dev/shm where there is one) that go when the input is done, and one Qt application for the
// whole run.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace kvfuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A private folder of this run for scratch files (made again when an input's end removed it).
// A run ended by a time limit or a crash leaves its folder behind: the first call removes the
// folders of runs whose process is gone.
inline QString Scratch()
{
    static const QString folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QDir dir(base);
        for (const QString& name : dir.entryList({QStringLiteral("kv_fuzz_*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            const qint64 pid = name.mid(8).toLongLong(&ok);
            if (ok && pid != QCoreApplication::applicationPid() && !QDir(QStringLiteral("/proc/%1").arg(pid)).exists())
                QDir(dir.filePath(name)).removeRecursively();
        }
        return base + QStringLiteral("/kv_fuzz_%1/").arg(QCoreApplication::applicationPid());
    }();
    QDir().mkpath(folder);
    return folder;
}

// Held for the length of one input: removes the scratch folder and all in it when the input is
// done, so that a long run leaves nothing behind in memory.
class TInputScratch {
public:
    TInputScratch() = default;
    ~TInputScratch() { QDir(Scratch()).removeRecursively(); }
    TInputScratch(const TInputScratch&) = delete;
    TInputScratch& operator=(const TInputScratch&) = delete;
};

// Writes the bytes to a scratch file of that name and answers its path.
inline QString Put(const QString& name, const QByteArray& bytes)
{
    const QString path = Scratch() + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
    return path;
}

// One application object for the run (some readers need one); TApp is QCoreApplication or a
// GUI application class.
template <class TApp = QCoreApplication>
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone.
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new TApp(argc, argv);
    }
}

} // namespace kvfuzz
