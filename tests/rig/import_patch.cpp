/*
 * Redirects calls by overwriting address slots in a loaded module's import table. importEntries
 * lists the slots, patchImport picks those matching the DLL and function, and writeEntry swaps the
 * address.
 */
#include "import_patch.h"

#include "pe_image.h"

#include <string.h>

static void writeEntry(ULONG_PTR *entry, ULONG_PTR value)
{
    DWORD oldProtect;
    // The slot's page may be read-only, so it is made writable just for the store.
    VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &oldProtect);
    *entry = value;
    VirtualProtect(entry, sizeof *entry, oldProtect, &oldProtect);
}

bool patchImport(HMODULE module, const char *dll, const char *function, void *replacement,
                 void **original)
{
    // Without names (no lookup table) an entry is recognised by the address it was bound to.
    HMODULE exporter = GetModuleHandleA(dll);
    ULONG_PTR bound = exporter ? (ULONG_PTR)(void *)GetProcAddress(exporter, function) : 0;

    bool found = false;
    for (const ImportEntry &entry : importEntries(module)) {
        if (lstrcmpiA(entry.dll, dll) != 0)
            continue;
        bool match = entry.function ? strcmp(entry.function, function) == 0
                                    : entry.ordinal == 0 && bound != 0 && *entry.slot == bound;
        if (!match)
            continue;
        // Read before the slot is overwritten; with several matching entries, the last one's
        // address stays in *original.
        if (original)
            *original = (void *)*entry.slot;
        writeEntry(entry.slot, (ULONG_PTR)replacement);
        found = true;
    }
    return found;
}
