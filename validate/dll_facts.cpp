/*
 * Fills one DllFacts in stages, each of which can end the reading with a problem sentence.
 * readDllFacts makes the path full, readHeaders judges the raw bytes, readTables collects exports
 * and imports from a mapped image, and missingExports compares the export names with
 * pluginExports. The order matters: the image is walked only after the headers have proved to be
 * those of a DLL for this build's machine. checkable turns true only when all the stages pass, and
 * facts found before a stop stay in the result.
 */
#include "dll_facts.h"

#include "files.h"
#include "pe_image.h"

#include <windows.h>

#include <string.h>

// missingExports matches these names whole and case-sensitively. Its sentence spells the four out
// again, so a change here needs the same change there and in the array size in the header.
const char *const pluginExports[4] = { "beginPlugin", "beginPluginEx", "endPlugin",
                                       "pluginInfo" };

#ifdef _WIN64
// Follows the validator's own build. readHeaders turns other machines away before directoryInside
// reads the image through IMAGE_NT_HEADERS, a type whose layout also depends on the build.
static const WORD THIS_MACHINE = IMAGE_FILE_MACHINE_AMD64;
#else
static const WORD THIS_MACHINE = IMAGE_FILE_MACHINE_I386;
#endif

// The result is put before " DLL" or " program" to form the kind. A machine without a case keeps
// its number: 0x0200 gives "machine 0x0200".
static std::string machineName(WORD machine)
{
    switch (machine) {
    case IMAGE_FILE_MACHINE_I386:  return "x86";
    case IMAGE_FILE_MACHINE_AMD64: return "x64";
    case 0xAA64:                   return "ARM64";
    case IMAGE_FILE_MACHINE_ARMNT: return "ARM";
    default: {
        char text[32];
        _snprintf(text, sizeof text, "machine 0x%04X", machine);
        // _snprintf writes no terminator when the text fills the buffer, so the last byte is set
        // by hand.
        text[sizeof text - 1] = '\0';
        return text;
    }
    }
}

// Callers put the result inside a sentence and add their own full stop, so the line break and stop
// that end a system message are cut: error 2 reads "The system cannot find the file specified
// (error 2)" on an English system.
static std::string systemMessage(DWORD error)
{
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                             error, 0, text, sizeof text, NULL);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' ||
                     text[n - 1] == '.'))
        n--;
    // Reached when the system has no text for the code, or when trimming left nothing.
    if (n == 0)
        return "error " + std::to_string(error);
    return std::string(text, n) + " (error " + std::to_string(error) + ")";
}

// A version resource is optional: each failure here just leaves facts->version empty or shorter
// and sets no problem.
static void readVersion(DllFacts *facts)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(facts->path.c_str(), &ignored);
    if (size == 0)
        return;
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(facts->path.c_str(), 0, size, &block[0]))
        return;
    // The query hands back a pointer into block, so block must outlive its use. The length test
    // makes sure that at least one whole pair is there, and only the first pair is used.
    struct Translation { WORD language, codePage; } *translations = NULL;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", (void **)&translations,
                        &length) || length < sizeof *translations)
        return;
    static const char *const names[] = { "FileDescription", "FileVersion", "ProductName",
                                         "ProductVersion", "CompanyName", "LegalCopyright",
                                         "OriginalFilename", "InternalName" };
    for (const char *name : names) {
        char query[128];
        // The strings are filed under language and code page as eight hex digits: 0x0409 and
        // 0x04b0 give "\StringFileInfo\040904b0\FileVersion" for the file version.
        _snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s",
                  translations[0].language, translations[0].codePage, name);
        query[sizeof query - 1] = '\0';
        char *value = NULL;
        UINT chars = 0;
        // Names the resource lacks are passed over. strnlen stops at the terminator, or at chars
        // when there is none, so neither a trailing zero nor bytes past the value get in.
        if (VerQueryValueA(block.data(), query, (void **)&value, &chars) && value && chars > 0)
            facts->version.push_back({ name, std::string(value, strnlen(value, chars)) });
    }
}

// The headers, as the file has them: enough to tell a DLL of this architecture from anything
// else without mapping it.
static bool readHeaders(DllFacts *facts, std::string *contents)
{
    if (!readFileIfThere(facts->path, contents)) {
        // Taken before the strings are built, since later calls may overwrite the last error.
        // facts->bytes keeps its -1 on this way out.
        DWORD error = GetLastError();
        facts->problem = "cannot read " + facts->path + ": " + systemMessage(error) + ".";
        facts->kind = "unreadable";
        return false;
    }
    facts->bytes = (long long)contents->size();
    const std::string &bytes = *contents;
    const char *name = strrchr(facts->path.c_str(), '\\');
    name = name ? name + 1 : facts->path.c_str();
    const std::string noModule = std::string(name) +
        " is no Windows DLL: it does not start with the headers of a Windows module.";
    IMAGE_DOS_HEADER dos;
    if (bytes.size() < sizeof dos) {
        facts->kind = "no Windows module";
        facts->problem = noModule;
        return false;
    }
    // The headers are copied into locals rather than read through cast pointers, because e_lfanew
    // may put them at an offset that is not aligned.
    memcpy(&dos, bytes.data(), sizeof dos);
    IMAGE_FILE_HEADER file;
    DWORD signature = 0;
    size_t at = (size_t)(LONG)dos.e_lfanew;
    // A negative e_lfanew would turn into a huge size_t, so the sign is tested before at is used.
    // The sum covers the signature, the file header and the two bytes after it: with e_lfanew 128
    // the file needs at least 128 + 4 + 20 + 2 = 154 bytes.
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
        at + sizeof signature + sizeof file + sizeof(WORD) > bytes.size()) {
        facts->kind = "no Windows module";
        facts->problem = noModule;
        return false;
    }
    memcpy(&signature, bytes.data() + at, sizeof signature);
    memcpy(&file, bytes.data() + at + sizeof signature, sizeof file);
    if (signature != IMAGE_NT_SIGNATURE) {
        facts->kind = "no Windows module";
        facts->problem = noModule;
        return false;
    }
    // Done before the refusals below, so that the report can show the version of a program or of a
    // DLL for another machine too.
    readVersion(facts);
    const bool dll = (file.Characteristics & IMAGE_FILE_DLL) != 0;
    facts->kind = machineName(file.Machine) + (dll ? " DLL" : " program");
    if (!dll) {
        facts->problem = std::string(name) + " is a program (" + facts->kind +
                         "), not a DLL: a plug-in is a DLL.";
        return false;
    }
    if (file.Machine != THIS_MACHINE) {
        facts->problem = std::string(name) + " is an " + facts->kind + ", and this validator checks " +
                         machineName(THIS_MACHINE) + " DLLs";
        if (file.Machine == IMAGE_FILE_MACHINE_I386)
            facts->problem += ": check it with the x86 validator (only a 32-bit shell loads it).";
        else if (file.Machine == IMAGE_FILE_MACHINE_AMD64)
            facts->problem += ": check it with the x64 validator (only a 64-bit shell loads it).";
        else
            facts->problem += ": the shells of this family load x86 and x64 DLLs only.";
        return false;
    }
    return true;
}

// An import or export directory the table walkers may follow: inside the image.
static bool directoryInside(HMODULE image, int which)
{
    const BYTE *base = (const BYTE *)image;
    const IMAGE_NT_HEADERS *headers =
        (const IMAGE_NT_HEADERS *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY &directory = headers->OptionalHeader.DataDirectory[which];
    // Added in 64 bits because two 32-bit values can wrap: 0xFFFFF000 + 0x2000 would come out as
    // 0x1000 and seem to fit. An absent directory, zero and zero, passes.
    return (unsigned long long)directory.VirtualAddress + directory.Size <=
           headers->OptionalHeader.SizeOfImage;
}

// The tables, from the DLL mapped as an image: none of its code runs.
static bool readTables(DllFacts *facts)
{
    // As an image resource the sections lie at their virtual addresses, which the relative
    // addresses in the tables count on; a plain data mapping would keep the file's layout.
    HMODULE mapped = LoadLibraryExW(longPath(facts->path).c_str(), NULL,
                                    LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    if (!mapped) {
        facts->problem = "cannot map " + facts->path + " to read its tables: " +
                         systemMessage(GetLastError()) + ".";
        return false;
    }
    // A module mapped as data comes with a mark in its low bits.
    HMODULE image = (HMODULE)((ULONG_PTR)mapped & ~(ULONG_PTR)3);
    if (!directoryInside(image, IMAGE_DIRECTORY_ENTRY_EXPORT) ||
        !directoryInside(image, IMAGE_DIRECTORY_ENTRY_IMPORT)) {
        // FreeLibrary gets the handle with its mark, as LoadLibraryExW returned it, not the masked
        // base address. Each way out after the mapping has to release it.
        FreeLibrary(mapped);
        facts->problem = facts->path + " has an export or import table outside its image.";
        return false;
    }
    // Names are copied into strings while the image is still mapped; pointers into it would dangle
    // after FreeLibrary.
    for (const char *name : exportNames(image))
        facts->exports.push_back(name);
    for (const ImportEntry &entry : importEntries(image)) {
        // Entries are grouped by comparing with the last group only, ignoring case: KERNEL32.dll
        // followed by kernel32.dll share one group, while a DLL that comes back after another one
        // opens a new group.
        if (facts->imports.empty() || lstrcmpiA(facts->imports.back().dll.c_str(), entry.dll))
            facts->imports.push_back({ entry.dll, {} });
        facts->imports.back().functions.push_back(
            entry.function ? entry.function : "#" + std::to_string(entry.ordinal));
    }
    FreeLibrary(mapped);
    return true;
}

// The sentence for a DLL without all four exports, with the likely reason when a decorated
// name shows one.
static std::string missingExports(const DllFacts &facts)
{
    // missing collects absent names in the order of pluginExports, such as "endPlugin,
    // pluginInfo". An empty return means all four were found, and readDllFacts takes it as a pass.
    std::string missing, decorated;
    for (const char *wanted : pluginExports) {
        bool found = false;
        for (const std::string &name : facts.exports) {
            if (name == wanted)
                found = true;
            else if (name.find(wanted) != std::string::npos && decorated.empty())
                decorated = name;
        }
        if (!found)
            missing += std::string(missing.empty() ? "" : ", ") + wanted;
    }
    if (missing.empty())
        return "";
    std::string text = "it does not export " + missing +
                       ": a plug-in exports beginPlugin, beginPluginEx, endPlugin and "
                       "pluginInfo under these plain names, as cdecl functions.";
    if (!decorated.empty())
        text += " It exports \"" + decorated +
                "\": a decorated name, which a .def file listing the plain names avoids.";
    return text;
}

DllFacts readDllFacts(const std::string &path)
{
    DllFacts facts;
    // These are the values of a file not yet read, so an early return below already hands back a
    // valid answer.
    facts.bytes = -1;
    facts.checkable = false;
    char full[MAX_PATH];
    char *filePart = NULL;
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, &filePart);
    // On success n is the length without the terminator; for a buffer too small it is the size
    // needed, and 0 means failure. In both of the latter cases the path stays as given.
    facts.path = (n > 0 && n < sizeof full) ? std::string(full, n) : path;
    std::string contents;
    if (!readHeaders(&facts, &contents))
        return facts;
    if (!readTables(&facts))
        return facts;
    std::string missing = missingExports(facts);
    if (!missing.empty()) {
        const char *name = strrchr(facts.path.c_str(), '\\');
        facts.problem = std::string(name ? name + 1 : facts.path.c_str()) + " is no plug-in: " +
                        missing;
        return facts;
    }
    facts.checkable = true;
    return facts;
}
