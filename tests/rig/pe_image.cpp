/*
 * Reads the headers and tables of a module mapped as an image, adding relative addresses to its
 * base. ntHeaders finds the headers for the three readers, which return nothing or 0 for a null
 * module. The lists hold pointers into the image, so they are valid only while the module stays
 * loaded.
 */
#include "pe_image.h"

static const IMAGE_NT_HEADERS *ntHeaders(HMODULE module)
{
    const BYTE *base = (const BYTE *)module;
    return (const IMAGE_NT_HEADERS *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
}

std::vector<ImportEntry> importEntries(HMODULE module)
{
    std::vector<ImportEntry> entries;
    if (!module)
        return entries;
    BYTE *base = (BYTE *)module;
    IMAGE_DATA_DIRECTORY directory =
        ntHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return entries;
    // The descriptor array has no count; an entry with a zero Name ends it.
    for (IMAGE_IMPORT_DESCRIPTOR *import =
             (IMAGE_IMPORT_DESCRIPTOR *)(base + directory.VirtualAddress);
         import->Name != 0; import++) {
        // The loader overwrites this table with addresses, so names must come from the separate
        // lookup table, index for index.
        IMAGE_THUNK_DATA *slots = (IMAGE_THUNK_DATA *)(base + import->FirstThunk);
        // mingw's linker always writes the lookup table; without it the names are gone.
        const IMAGE_THUNK_DATA *names = import->OriginalFirstThunk
            ? (const IMAGE_THUNK_DATA *)(base + import->OriginalFirstThunk) : NULL;
        for (size_t i = 0; slots[i].u1.Function != 0; i++) {
            ImportEntry entry = { (const char *)(base + import->Name), NULL, 0,
                                  (ULONG_PTR *)&slots[i].u1.Function };
            if (names) {
                ULONG_PTR data = names[i].u1.AddressOfData;
                // The top bit marks an import by ordinal, with the number in the low 16 bits:
                // 0x80000011 in a 32-bit image gives ordinal 17.
                if (IMAGE_SNAP_BY_ORDINAL(data))
                    entry.ordinal = (WORD)IMAGE_ORDINAL(data);
                else
                    entry.function = (const char *)((IMAGE_IMPORT_BY_NAME *)(base + data))->Name;
            }
            entries.push_back(entry);
        }
    }
    return entries;
}

std::vector<const char *> exportNames(HMODULE module)
{
    std::vector<const char *> names;
    if (!module)
        return names;
    const BYTE *base = (const BYTE *)module;
    IMAGE_DATA_DIRECTORY directory =
        ntHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0)
        return names;
    const IMAGE_EXPORT_DIRECTORY *exports =
        (const IMAGE_EXPORT_DIRECTORY *)(base + directory.VirtualAddress);
    const DWORD *nameAddresses = (const DWORD *)(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; i++)
        names.push_back((const char *)(base + nameAddresses[i]));
    return names;
}

size_t imageSize(HMODULE module)
{
    return module ? ntHeaders(module)->OptionalHeader.SizeOfImage : 0;
}
