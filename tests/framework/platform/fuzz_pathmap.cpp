// Fuzzes the resolution of stored Windows paths with a drive map ("KV_PATH_MAP"): the input is
// the map, a line end, then the path. Any map and path resolve or fail with a clear error.
#include "fuzz/FuzzSupport.h"
#include "framework/platform/Paths.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = kvfuzz::Bytes(data, size);
    const int cut = bytes.indexOf('\n');
    const QByteArray map = cut < 0 ? bytes : bytes.left(cut);
    const QString path = cut < 0 ? QStringLiteral("C:\\x") : QString::fromUtf8(bytes.mid(cut + 1));
    qputenv("KV_PATH_MAP", map);
    try {
        (void)KvResolvePath(path);
    } catch (const std::exception&) {
    }
    return 0;
}
