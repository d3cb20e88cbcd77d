// Fuzzes the scanner's values file as Quillet reads it (code page 1251 lines cut at the separator,
// the first line giving the fields) and the import of its rows through the field mappings. The
// first byte chooses the separator. Any file loads or fails with a clear error.
#include "fuzz/FuzzSupport.h"
#include "framework/db/ClientDataSet.h"
#include "plugins/Quillet/KvImportMove.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::TInputScratch scratch;
    if (size == 0)
        return 0;
    kvfuzz::EnsureApplication();
    // The values file is looked for on a "removable drive": the scratch folder.
    static const bool prepared = [] {
        qputenv("KV_TEMP", (kvfuzz::Scratch() + QStringLiteral("temp")).toUtf8());
        qputenv("KV_REMOVABLE_ROOTS", kvfuzz::Scratch().toUtf8());
        return true;
    }();
    Q_UNUSED(prepared);
    kvfuzz::Put(QStringLiteral("values.txt"), kvfuzz::Bytes(data + 1, size - 1));
    TKvImportMoveTXT move;
    move.FFilePath = QStringLiteral("values.txt");
    move.FSearchOnRemovableDisk = true;
    move.FSeparatorIndex = data[0] % 3;
    move.FSeparator = (data[0] & 4) ? QStringLiteral(",") : QStringLiteral(";");
    move.FComparisons = {{QStringLiteral("FIELD_1"), QStringLiteral("CHIP"), QStringLiteral("chip")},
                         {QStringLiteral("FIELD_2"), QStringLiteral("WEIGHT"), QString()}};
    TClientDataSet target;
    target.FieldDefs().Add(QStringLiteral("CHIP"), ftString, 20);
    target.FieldDefs().Add(QStringLiteral("WEIGHT"), ftFloat);
    target.CreateDataSet();
    try {
        move.Import(&target);
    } catch (const std::exception&) {
    }
    return 0;
}
