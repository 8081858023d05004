// A loaded module's imports as a sorted list, for comparing the plug-in's with the baseline's.
#ifndef QX_BENCH_MODULE_IMPORTS_H
#define QX_BENCH_MODULE_IMPORTS_H

#include <windows.h>

#include <string>
#include <vector>

struct ImportedFunction {
    std::string dll;       // lower case, as "user32.dll"
    std::string function;  // its name; "#n" for an import by ordinal
};

// Every function module imports, sorted by DLL, then by name.
std::vector<ImportedFunction> moduleImports(HMODULE module);

#endif
