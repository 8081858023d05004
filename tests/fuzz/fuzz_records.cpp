/*
 * Stands between the plug-in and four functions it imports, noting the calls in the global
 * fuzzRecords. After fuzzPatchPlugin, a settings write is logged and then passed on to the host,
 * while a message box is logged and answered without being shown. Records pile up until
 * fuzzResetRecords, so it must run before a text whose effects are to be read alone.
 */
#include "fuzz_records.h"

#include "host_api.h"
#include "import_patch.h"

FuzzRecords fuzzRecords;

// A std::string must not be built from a null pointer; the marker keeps such a call visible in the
// records.
static std::string textOf(const char *text)
{
    return text ? text : "<null>";
}

static void recordWrite(FuzzValueKind kind, const char *path, const char *key, FuzzWrite *write)
{
    write->kind = kind;
    write->path = textOf(path);
    write->key = textOf(key);
    write->flag = 0;
    write->number = 0;
}

// The boolean arrives as a byte: taken as it is, to see a value other than 0 or 1.
static void recordWriteBool(const char *path, const char *key, unsigned char value)
{
    FuzzWrite write;
    recordWrite(FUZZ_BOOL, path, key, &write);
    // A byte of 2 is kept here as 2 but goes on to the host as true.
    write.flag = value;
    fuzzRecords.writes.push_back(write);
    WriteBool(path, key, value != 0);
}

static void recordWriteInt(const char *path, const char *key, int value)
{
    FuzzWrite write;
    recordWrite(FUZZ_INT, path, key, &write);
    write.number = value;
    fuzzRecords.writes.push_back(write);
    WriteInt(path, key, value);
}

static void recordWriteString(const char *path, const char *key, const char *value)
{
    FuzzWrite write;
    recordWrite(FUZZ_STRING, path, key, &write);
    write.text = textOf(value);
    fuzzRecords.writes.push_back(write);
    WriteString(path, key, value);
}

// WINAPI has to match the real function: on x86 the callee removes the arguments from the stack.
static int WINAPI answerMessageBox(HWND, LPCSTR, LPCSTR caption, UINT)
{
    fuzzRecords.messageBoxCaptions.push_back(textOf(caption));
    return IDOK;
}

bool fuzzPatchPlugin(HMODULE plugin, std::string *missing)
{
    struct Patch {
        const char *dll;
        const char *function;
        void       *replacement;
    };
    const Patch patches[] = {
        { "quenmoor.exe", "WriteBool",   (void *)recordWriteBool },
        { "quenmoor.exe", "WriteInt",    (void *)recordWriteInt },
        { "quenmoor.exe", "WriteString", (void *)recordWriteString },
        { "user32.dll",   "MessageBoxA", (void *)answerMessageBox },
    };
    // Stops at the first import not found; those patched before it stay patched.
    for (const Patch &patch : patches)
        if (!patchImport(plugin, patch.dll, patch.function, patch.replacement, NULL)) {
            *missing = patch.function;
            return false;
        }
    return true;
}

void fuzzResetRecords(void)
{
    fuzzRecords.writes.clear();
    fuzzRecords.messageBoxCaptions.clear();
}
