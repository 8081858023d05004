// A loaded module's import table: the functions it imports, by name, and replacing the address
// an import entry holds (how the bench counts what the plug-in creates).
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

// Points module's import entries of function from dll (DLL name in any letter case) at
// replacement. True when there was one; *original receives what the entry held.
bool replaceImport(HMODULE module, const char *dll, const char *function, void *replacement,
                   void **original);

#endif
