// Fuzzes the MS Access converter with damaged databases (the corpus: the real Jet 3, Jet 4 and
// ACE files): any bytes convert or are refused with a clear error within the reading limits; the
// reading runs in its child process, so a fault of libmdb never reaches this one; nothing is left
// beside the target, and no descriptor stays open.
#include "fuzz/FuzzSupport.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/access/AccessConverter.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool limited = [] {
        TAccessConverter::SetReadLimits({5000, qint64(1) << 30});
        return true;
    }();
    Q_UNUSED(limited);
    kvfuzz::TInputScratch scratch;
    const int before = OpenDescriptors();
    const QString source = kvfuzz::Put(QStringLiteral("data.mdb"), kvfuzz::Bytes(data, size));
    const QString target = kvfuzz::Scratch() + QStringLiteral("data.sqlite");
    try {
        TAccessConverter::ConvertFile(source, target);
    } catch (const EDatabaseError& e) {
        if (e.Message().isEmpty() || QFile::exists(target))
            std::abort();
    }
    const QStringList left = QDir(kvfuzz::Scratch()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : left)
        if (f != QLatin1String("data.mdb") && f != QLatin1String("data.sqlite")) {
            std::fprintf(stderr, "left beside the target: %s\n", qPrintable(f));
            std::abort();
        }
    if (OpenDescriptors() != before) {
        std::fprintf(stderr, "descriptors: %d before, %d after\n", before, OpenDescriptors());
        std::abort();
    }
    return 0;
}
