/*
 * Redirects a function that a loaded module imports by overwriting its slot in the module's import
 * address table. patchImport walks the import descriptors, picks those for the given DLL, finds
 * the slot by the function's name or else by its address, and stores the replacement through
 * writeEntry. Only calls made through this module's table change; other modules keep theirs.
 */
#include "import_patch.h"

#include <string.h>

static bool sameName(const char *a, const char *b)
{
    return lstrcmpiA(a, b) == 0;
}

static void writeEntry(ULONG_PTR *entry, ULONG_PTR value)
{
    DWORD oldProtect;
    // The table can lie in read-only memory, where a plain store would fault, so the page is
    // opened for the write and then gets its old protection back.
    VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &oldProtect);
    *entry = value;
    VirtualProtect(entry, sizeof *entry, oldProtect, &oldProtect);
}

bool patchImport(HMODULE module, const char *dll, const char *function, void *replacement,
                 void **original)
{
    BYTE *base = (BYTE *)module;
    IMAGE_DOS_HEADER *dos = (IMAGE_DOS_HEADER *)base;
    IMAGE_NT_HEADERS *nt = (IMAGE_NT_HEADERS *)(base + dos->e_lfanew);
    IMAGE_DATA_DIRECTORY directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return false;

    // Without names (no lookup table) an entry is recognised by the address it was bound to.
    HMODULE exporter = GetModuleHandleA(dll);
    ULONG_PTR bound = exporter ? (ULONG_PTR)(void *)GetProcAddress(exporter, function) : 0;

    bool found = false;
    for (IMAGE_IMPORT_DESCRIPTOR *import =
             (IMAGE_IMPORT_DESCRIPTOR *)(base + directory.VirtualAddress);
         import->Name != 0; import++) {
        if (!sameName((const char *)(base + import->Name), dll))
            continue;
        IMAGE_THUNK_DATA *entries = (IMAGE_THUNK_DATA *)(base + import->FirstThunk);
        IMAGE_THUNK_DATA *names = import->OriginalFirstThunk
            ? (IMAGE_THUNK_DATA *)(base + import->OriginalFirstThunk) : NULL;
        for (size_t i = 0; entries[i].u1.Function != 0; i++) {
            bool match;
            if (names) {
                // An import by ordinal carries no name to compare, so it is never taken as a
                // match.
                ULONG_PTR data = names[i].u1.AddressOfData;
                match = !IMAGE_SNAP_BY_ORDINAL(data) &&
                        strcmp((const char *)((IMAGE_IMPORT_BY_NAME *)(base + data))->Name,
                               function) == 0;
            } else {
                match = bound != 0 && entries[i].u1.Function == bound;
            }
            if (!match)
                continue;
            // Read before the slot is overwritten; with several matching slots the last one's
            // address remains.
            if (original)
                *original = (void *)entries[i].u1.Function;
            writeEntry((ULONG_PTR *)&entries[i].u1.Function, (ULONG_PTR)replacement);
            found = true;
        }
    }
    return found;
}
