// A loaded module's PE image as the tests, the bench, the fuzz host and the validator read it
// (the validator maps a DLL as an image without running it): its size, its export names, and
// its import table walked once for everyone (listing, counting and patching all start here).
#ifndef QX_RIG_PE_IMAGE_H
#define QX_RIG_PE_IMAGE_H

#include <windows.h>

#include <vector>

struct ImportEntry {
    const char *dll;       // as the table spells it, any letter case
    const char *function;  // null for an import by ordinal or one without a lookup table
    WORD        ordinal;   // for an import by ordinal
    ULONG_PTR  *slot;      // the import address table entry the loader filled in
};

// Every entry of the module's import table, in table order.
std::vector<ImportEntry> importEntries(HMODULE module);

// The names the module exports, in table order (exports by ordinal only are left out).
std::vector<const char *> exportNames(HMODULE module);

// The bytes the loaded image spans from its base (SizeOfImage).
size_t imageSize(HMODULE module);

#endif
