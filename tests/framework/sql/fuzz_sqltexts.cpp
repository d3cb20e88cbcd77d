// Fuzzes the readers of SQL texts and connection strings from configuration files: the parameter
// parser (":NAME", "?", quotes, comments) and the ADO connection string translation. The first
// byte chooses the reader.
#include "framework/db/ado/AdoConnectionString.h"
#include "framework/db/sql/Params.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    try {
        if (data[0] & 1) {
            TParams params;
            const TParsedSql parsed = params.ParseSQL(text);
            (void)params.BindValues(parsed);
            // Parsing again keeps the same parameters.
            TParams again(params);
            again.ParseSQL(text);
            if (again.Count() != params.Count())
                std::abort();
        } else {
            (void)TAdoConnectionString::Parse(text);
            (void)TAdoConnectionString::Translate(text);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
