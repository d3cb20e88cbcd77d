#pragma once
// Zip packages made by tests (Word and OpenDocument files of given parts).
#include <QByteArray>
#include <QFile>
#include <QPair>
#include <QString>
#include <QVector>

#include <zip.h>

using TZipEntries = QVector<QPair<QString, QByteArray>>;

// Writes a zip archive of the entries in their order; "mimetype" (or, with AStoreAll, every entry)
// is stored uncompressed, as OpenDocument wants it.
inline bool KvWriteZip(const QString& APath, const TZipEntries& AEntries, bool AStoreAll = false)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    for (const auto& e : AEntries) {
        zip_source_t* source = zip_source_buffer(zip, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        const zip_int64_t index = zip_file_add(zip, e.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        if (AStoreAll || e.first == QLatin1String("mimetype"))
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    return zip_close(zip) == 0;
}
