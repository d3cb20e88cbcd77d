// Fuzzes the main menu file ("menu.ini") by what it means: rows, groups, run types, files, codes,
// switches and descriptions. Any file loads or fails with a clear error.
#include "fuzz/FuzzSupport.h"
#include "data/KvMenuDataSet.h"
#include "framework/db/Field.h"

#include <QApplication>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::TInputScratch scratch;
    kvfuzz::EnsureApplication<QApplication>();
    const QString path = kvfuzz::Put(QStringLiteral("menu.ini"), kvfuzz::Bytes(data, size));
    try {
        TKvMenuDataSet menu;
        menu.LoadFromFile(path, QStringLiteral("MAIN_MENU"));
        for (menu.First(); !menu.Eof(); menu.Next())
            for (int i = 0; i < menu.FieldCount(); ++i)
                (void)menu.Fields(i)->AsString();
    } catch (const std::exception&) {
    }
    return 0;
}
