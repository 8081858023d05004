/*
 * Copies a loaded module's import entries into a sorted list, with the DLL names in lower case so
 * that their spelling cannot make two modules' lists differ.
 */
#include "module_imports.h"

#include "pe_image.h"

#include <algorithm>

static std::string lowerCase(const char *text)
{
    std::string lower = text;
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return lower;
}

std::vector<ImportedFunction> moduleImports(HMODULE module)
{
    std::vector<ImportedFunction> functions;
    // A name wins over an ordinal: ordinal 17 without a name becomes "#17", and neither gives an
    // empty string.
    for (const ImportEntry &entry : importEntries(module))
        functions.push_back({ lowerCase(entry.dll),
                              entry.function ? std::string(entry.function)
                              : entry.ordinal ? "#" + std::to_string(entry.ordinal) : "" });
    std::sort(functions.begin(), functions.end(),
              [](const ImportedFunction &a, const ImportedFunction &b) {
                  return a.dll != b.dll ? a.dll < b.dll : a.function < b.function;
              });
    return functions;
}
