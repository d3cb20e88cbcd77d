// Fuzzes what a window file means, not just its ini syntax: the data source ("DATASOURCE": tables,
// relations, fields, named filters, SQL), the buttons table ("BUTTONS") and the link parameter
// texts of its values. Any file loads or fails with a clear error; what loaded saves and loads
// again.
#include "fuzz/FuzzSupport.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaData.h"
#include "foundation/KvIniFile.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::TInputScratch scratch;
    kvfuzz::EnsureApplication();
    const QString path = kvfuzz::Put(QStringLiteral("window.ini"), kvfuzz::Bytes(data, size));
    try {
        TKvIniFile ini(path);
        TKvMetaData md;
        md.LoadFromIni(&ini, QStringLiteral("DATASOURCE"));
        (void)md.GetFieldsText();
        TKvIniFile image{QString()};
        md.SaveToIni(&image, QStringLiteral("DATASOURCE"));
        TKvMetaData again;
        again.LoadFromIni(&image, QStringLiteral("DATASOURCE"));
        TKvIniClientDataSet buttons;
        buttons.LoadFromIni(&ini, QStringLiteral("BUTTONS"));
        for (buttons.First(); !buttons.Eof(); buttons.Next())
            for (int i = 0; i < buttons.FieldCount(); ++i)
                (void)buttons.Fields(i)->AsString();
        for (const QString& section : ini.ReadSections())
            for (const QString& value : ini.ReadSectionValues(section))
                for (const TKvLinkParameterItems& item : KvParseLinkParameters(value))
                    (void)KvLinkParameterLine(item);
    } catch (const std::exception&) {
    }
    return 0;
}
