// Fuzzes two files of a configuration folder by what they mean: "bitmap.bin" (the button
// pictures: names, sizes and BMP images) and "remote.ini" (the application settings: look,
// pictures, security, log, messages). The first byte chooses the file. Any file loads or fails
// with a clear error.
#include "fuzz/FuzzSupport.h"
#include "Common/KvBitmapsBin.h"
#include "Common/UlvoApplication.h"

#include <QGuiApplication>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::TInputScratch scratch;
    if (size == 0)
        return 0;
    kvfuzz::EnsureApplication<QGuiApplication>();
    const QByteArray bytes = kvfuzz::Bytes(data + 1, size - 1);
    try {
        if (data[0] & 1) {
            const QString path = kvfuzz::Put(QStringLiteral("bitmap.bin"), bytes);
            TKvBitmapsBin bin;
            bin.LoadFromFile(path);
            for (int i = 0; i < bin.Count(); ++i)
                (void)bin.Name(i);
        } else {
            const QString path = kvfuzz::Put(QStringLiteral("remote.ini"), bytes);
            TKvUlvoApplication app;
            app.LoadFromFile(path, QString());
        }
    } catch (const std::exception&) {
    }
    return 0;
}
