#include "module_imports.h"

#include <algorithm>

static std::string lowerCase(const char *text)
{
    std::string lower = text;
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return lower;
}

static IMAGE_IMPORT_DESCRIPTOR *firstImport(HMODULE module)
{
    BYTE *base = (BYTE *)module;
    IMAGE_NT_HEADERS *nt = (IMAGE_NT_HEADERS *)(base + ((IMAGE_DOS_HEADER *)base)->e_lfanew);
    IMAGE_DATA_DIRECTORY directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return NULL;
    return (IMAGE_IMPORT_DESCRIPTOR *)(base + directory.VirtualAddress);
}

// The name of entry i of an import: mingw's linker always writes the lookup table.
static std::string entryName(BYTE *base, const IMAGE_IMPORT_DESCRIPTOR *import, size_t i)
{
    if (!import->OriginalFirstThunk)
        return "";
    const IMAGE_THUNK_DATA *names = (const IMAGE_THUNK_DATA *)(base + import->OriginalFirstThunk);
    ULONG_PTR data = names[i].u1.AddressOfData;
    if (IMAGE_SNAP_BY_ORDINAL(data))
        return "#" + std::to_string(IMAGE_ORDINAL(data));
    return (const char *)((const IMAGE_IMPORT_BY_NAME *)(base + data))->Name;
}

std::vector<ImportedFunction> moduleImports(HMODULE module)
{
    std::vector<ImportedFunction> functions;
    BYTE *base = (BYTE *)module;
    for (IMAGE_IMPORT_DESCRIPTOR *import = firstImport(module); import && import->Name;
         import++) {
        std::string dll = lowerCase((const char *)(base + import->Name));
        const IMAGE_THUNK_DATA *entries = (const IMAGE_THUNK_DATA *)(base + import->FirstThunk);
        for (size_t i = 0; entries[i].u1.Function != 0; i++)
            functions.push_back({ dll, entryName(base, import, i) });
    }
    std::sort(functions.begin(), functions.end(),
              [](const ImportedFunction &a, const ImportedFunction &b) {
                  return a.dll != b.dll ? a.dll < b.dll : a.function < b.function;
              });
    return functions;
}

bool replaceImport(HMODULE module, const char *dll, const char *function, void *replacement,
                   void **original)
{
    BYTE *base = (BYTE *)module;
    std::string wanted = lowerCase(dll);
    bool found = false;
    for (IMAGE_IMPORT_DESCRIPTOR *import = firstImport(module); import && import->Name;
         import++) {
        if (lowerCase((const char *)(base + import->Name)) != wanted)
            continue;
        IMAGE_THUNK_DATA *entries = (IMAGE_THUNK_DATA *)(base + import->FirstThunk);
        for (size_t i = 0; entries[i].u1.Function != 0; i++) {
            if (entryName(base, import, i) != function)
                continue;
            ULONG_PTR *entry = (ULONG_PTR *)&entries[i].u1.Function;
            if (original)
                *original = (void *)*entry;
            DWORD protection;
            VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
            *entry = (ULONG_PTR)replacement;
            VirtualProtect(entry, sizeof *entry, protection, &protection);
            found = true;
        }
    }
    return found;
}
