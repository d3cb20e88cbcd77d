// libFuzzer target: any bytes as a script text (source or token form) through the parser and the
// interpreter, with the built-in functions, no files, and a bound on statements and string length.
#include "script/KvScriptCalc.h"
#include "script/KvScriptFunc.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TKvScriptCalc c;
    SetFunctions(&c);
    c.IncludeLoader = [](const std::string&, std::string&, int& err) {
        err = 2;
        return false;
    };
    c.MaxStringLength = size_t(1) << 20;
    c.MaxRecursion = 200;
    int steps = 0;
    c.ProcessProc = [&] {
        if (++steps > 2000)
            c.Stop = true;
    };
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        c.Execute(text);
        c.Execute(text); // again: the prepared text is reused and the variables stay
    } catch (const EScriptMathError&) {
    }
    return 0;
}
