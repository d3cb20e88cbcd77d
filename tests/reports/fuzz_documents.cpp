// Fuzzes the report templates: the tag fillers of Word XML, OpenDocument XML and RTF texts, and
// whole .docx/.odt containers (zip archives). The first byte chooses. Any input fills or fails
// with a clear error; a container never unpacks to more than its limits.
#include "fuzz/FuzzSupport.h"
#include "reports/KvWordDocument.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::TInputScratch scratch;
    if (size == 0)
        return 0;
    const QByteArray bytes = kvfuzz::Bytes(data + 1, size - 1);
    static const TKvTagValues values = [] {
        TKvTagValues v;
        v.Add(QStringLiteral("[MASTER.NAME]"), QStringLiteral("ООО \"Ромашка\" <&>"));
        v.Add(QStringLiteral("[DETAIL.SUM]"), QStringLiteral("1\t2\r\n3"));
        v.Add(QStringLiteral("[X]"), QString());
        return v;
    }();
    try {
        switch (data[0] % 5) {
        case 0:
            (void)TKvWordDocument::FillWordXml(QString::fromUtf8(bytes), values);
            break;
        case 1:
            (void)TKvWordDocument::FillOdfXml(QString::fromUtf8(bytes), values);
            break;
        case 2:
            (void)TKvWordDocument::FillRtf(bytes, values);
            break;
        default: {
            const bool odt = data[0] % 5 == 4;
            const QString path = kvfuzz::Put(odt ? QStringLiteral("t.odt") : QStringLiteral("t.docx"), bytes);
            TKvWordDocument doc(path, odt ? TKvWordDocument::wkOdt : TKvWordDocument::wkDocx);
            doc.Open();
            if (doc.Replace(values) > 0)
                doc.Save();
            break;
        }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
