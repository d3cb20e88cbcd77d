// Fuzzes the readers of the web service's answers: any bytes either load or fail with a clear
// error, and nothing crashes.
#include "data/KvSafeXml.h"
#include "data/KvXMLSAXLoader.h"
#include "framework/db/ClientDataSet.h"

#include <QByteArray>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        KvXmlParse(bytes);
    } catch (const std::exception&) {
    }
    TClientDataSet ds;
    try {
        ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
        ds.FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
        if (bytes.startsWith('!'))
            ds.FieldDefs().Clear(); // the document defines the fields
        else
            ds.CreateDataSet();
        TKvXMLSAXLoader loader;
        loader.SetDataSet(&ds);
        loader.LoadDataFromBytes(bytes.startsWith('!') ? bytes.mid(1) : bytes, true);
    } catch (const std::exception&) {
        // A clear error is an acceptable answer to damaged input.
    }
    return 0;
}
