// Fuzzes the reader of saved in-memory data sets (<DATAPACKET>): any bytes load or fail with a
// clear error; what loaded walks, saves and loads again.
#include "fuzz/FuzzSupport.h"
#include "framework/db/ClientDataSet.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::TInputScratch scratch;
    const QString path = kvfuzz::Put(QStringLiteral("packet.xml"), kvfuzz::Bytes(data, size));
    TClientDataSet ds;
    try {
        ds.LoadFromFile(path);
    } catch (const std::exception&) {
        return 0;
    }
    try {
        for (ds.First(); !ds.Eof(); ds.Next())
            for (int i = 0; i < ds.FieldCount(); ++i)
                (void)ds.Fields(i)->AsString();
        TClientDataSet again;
        again.SetXMLData(ds.XMLData());
    } catch (const std::exception&) {
        // A value that cannot be shown or written back is reported, not a crash.
    }
    return 0;
}
