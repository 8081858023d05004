/*
 * Notes machine-level faults through a vectored exception handler and turns them into text for the
 * tests. watchFaults stores the address range and file name of one module; noteFault checks a
 * fault against that range and fills a slot of a fixed array, and faultsSeen later builds strings
 * from the slots, away from the handler. The handler and the readers share the static watch
 * record. The filter for unhandled faults uses the same recording and describing steps but keeps
 * its record on its own stack.
 */
#include "fault_watch.h"

#include <stdio.h>
#include <string.h>

// Fixed records, filled inside the handler: it may run on any thread, with the heap in any state.
struct FaultRecord {
    DWORD     code;
    ULONG_PTR address;      // where the faulting code is
    ULONG_PTR accessKind;   // for an access violation: 0 read, 1 write, 8 execute
    ULONG_PTR accessed;     // and the address it touched
    bool      hasAccess;
    // Holds a file name plus the offset and suffix, which need at most 30 characters: "+0x", 16
    // hex digits and " (unloaded)".
    char      where[MAX_PATH + 64];
};

// Faults beyond this many are counted but not described.
enum { MAX_FAULTS = 16 };

// Static storage starts zeroed, so a base of 0 means that no module has been named yet.
static struct {
    void         *handler;
    // The range is half open: end is the first address past the image.
    ULONG_PTR     base, end;        // the watched module's image, kept after its unload
    char          name[MAX_PATH];   // its file name
    // The number of faults, not of filled slots: it keeps growing past MAX_FAULTS.
    volatile LONG count;
    FaultRecord   faults[MAX_FAULTS];
} watch;

const char *faultName(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:      return "access violation";
    case EXCEPTION_IN_PAGE_ERROR:         return "page not readable";
    case EXCEPTION_GUARD_PAGE:            return "guard page touched";
    case EXCEPTION_ILLEGAL_INSTRUCTION:   return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:      return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:    return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW:          return "integer overflow";
    case EXCEPTION_STACK_OVERFLOW:        return "stack overflow";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:    return "floating-point division by zero";
    case EXCEPTION_FLT_INVALID_OPERATION: return "invalid floating-point operation";
    case EXCEPTION_BREAKPOINT:            return "breakpoint";
    default:                              return "";
    }
}

// A breakpoint has a name for crash reports but is not a fault here. Codes outside the table get
// an empty name and so are ignored too.
static bool isFault(DWORD code)
{
    return code != EXCEPTION_BREAKPOINT && faultName(code)[0] != '\0';
}

// "small.dll+0x1234", "small.dll+0x1234 (unloaded)" or "0x12345678 (in no module)".
static void describePlace(ULONG_PTR address, char *text, size_t size)
{
    // The lookup accepts an address anywhere inside a module and leaves its reference count alone,
    // so there is no handle to release and the module can still be unloaded.
    HMODULE module = NULL;
    char path[MAX_PATH];
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCSTR)address, &module) &&
        GetModuleFileNameA(module, path, sizeof path)) {
        path[sizeof path - 1] = '\0';
        const char *name = strrchr(path, '\\');
        // A module handle is its load address, so a fault at 0x10001234 in a module loaded at
        // 0x10000000 gives "+0x1234".
        _snprintf(text, size, "%s+0x%llx", name ? name + 1 : path,
                  (unsigned long long)(address - (ULONG_PTR)module));
    } else if (watch.base && address >= watch.base && address < watch.end) {
        // Reached only when the loader knows no module at the address, though it lies in the
        // remembered range.
        _snprintf(text, size, "%s+0x%llx (unloaded)", watch.name,
                  (unsigned long long)(address - watch.base));
    } else {
        _snprintf(text, size, "0x%llx (in no module)", (unsigned long long)address);
    }
    // _snprintf leaves out the terminator when the text fills the buffer.
    text[size - 1] = '\0';
}

static bool inNoModule(ULONG_PTR address)
{
    HMODULE module = NULL;
    return !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               (LPCSTR)address, &module);
}

static void recordFault(FaultRecord *record, const EXCEPTION_RECORD *exception)
{
    record->code = exception->ExceptionCode;
    record->address = (ULONG_PTR)exception->ExceptionAddress;
    // Both codes carry the kind of access and the address as their first two parameters; the count
    // is checked before these are read.
    record->hasAccess = (record->code == EXCEPTION_ACCESS_VIOLATION ||
                         record->code == EXCEPTION_IN_PAGE_ERROR) &&
                        exception->NumberParameters >= 2;
    record->accessKind = record->hasAccess ? exception->ExceptionInformation[0] : 0;
    record->accessed = record->hasAccess ? exception->ExceptionInformation[1] : 0;
    // The place is worked out now, because the module may be gone by the time the record is read.
    describePlace(record->address, record->where, sizeof record->where);
}

static std::string describe(const FaultRecord &record)
{
    char text[512];
    // The fallback serves reportCrash, which passes on codes that isFault would have dropped.
    const char *name = faultName(record.code)[0] ? faultName(record.code) : "exception";
    const char *kind = record.accessKind == 1 ? "writing" : record.accessKind == 8 ? "executing"
                                                                                   : "reading";
    if (record.hasAccess)
        _snprintf(text, sizeof text, "%s (%08lX) at %s, %s 0x%llx", name,
                  (unsigned long)record.code, record.where, kind,
                  (unsigned long long)record.accessed);
    else
        _snprintf(text, sizeof text, "%s (%08lX) at %s", name,
                  (unsigned long)record.code, record.where);
    text[sizeof text - 1] = '\0';
    return text;
}

// Every path answers EXCEPTION_CONTINUE_SEARCH, so the watch only observes and the program's own
// handlers still get the exception.
static LONG CALLBACK noteFault(EXCEPTION_POINTERS *pointers)
{
    const EXCEPTION_RECORD *exception = pointers->ExceptionRecord;
    ULONG_PTR address = (ULONG_PTR)exception->ExceptionAddress;
    if (!isFault(exception->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    bool watched = watch.base && address >= watch.base && address < watch.end;
    if (!watched && !inNoModule(address))
        return EXCEPTION_CONTINUE_SEARCH;
    // The increment returns the new count, so the first fault takes slot 0 and faults on two
    // threads at once get different slots.
    LONG at = InterlockedIncrement(&watch.count) - 1;
    if (at < MAX_FAULTS)
        recordFault(&watch.faults[at], exception);
    return EXCEPTION_CONTINUE_SEARCH;
}

void watchFaults(HMODULE module)
{
    // The argument 1 puts the handler at the front of the chain, ahead of those registered before
    // it.
    if (!watch.handler)
        watch.handler = AddVectoredExceptionHandler(1, noteFault);
    // Without a module the handler still runs and notes faults in no module; a range set earlier
    // stays in force.
    if (!module)
        return;
    // The handle is the address of the mapped image, whose DOS header leads to the NT headers;
    // SizeOfImage there is the span in memory, not the size of the file.
    const BYTE *base = (const BYTE *)module;
    const IMAGE_NT_HEADERS *headers =
        (const IMAGE_NT_HEADERS *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(module, path, sizeof path);
    // A cut path returns the full buffer size, so the terminator then goes into the last byte; a
    // failure returns 0 and leaves an empty name.
    path[n < sizeof path ? n : sizeof path - 1] = '\0';
    const char *name = strrchr(path, '\\');
    _snprintf(watch.name, sizeof watch.name, "%s", name ? name + 1 : path);
    watch.name[sizeof watch.name - 1] = '\0';
    watch.base = (ULONG_PTR)module;
    watch.end = watch.base + headers->OptionalHeader.SizeOfImage;
}

std::vector<std::string> faultsSeen(void)
{
    std::vector<std::string> seen;
    // Read once, so that the loop and the remainder agree even if another fault arrives meanwhile.
    // With 20 faults the answer is 16 descriptions and "4 more".
    LONG count = watch.count;
    for (LONG i = 0; i < count && i < MAX_FAULTS; i++)
        seen.push_back(describe(watch.faults[i]));
    if (count > MAX_FAULTS)
        seen.push_back(std::to_string(count - MAX_FAULTS) + " more");
    return seen;
}

void forgetFaults(void)
{
    // Only the count goes back; old records are overwritten by later faults, and the handler and
    // the watched range stay.
    watch.count = 0;
}

static LONG WINAPI reportCrash(EXCEPTION_POINTERS *pointers)
{
    FaultRecord record;
    recordFault(&record, pointers->ExceptionRecord);
    std::string line = "crash: " + describe(record) + "\n";
    // TerminateProcess does not flush the C library's buffers, so pending test output would be
    // lost without this.
    fflush(stdout);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), (DWORD)line.size(), &written, NULL);
    TerminateProcess(GetCurrentProcess(), record.code);
    return EXCEPTION_EXECUTE_HANDLER;
}

void reportUnhandledFaults(void)
{
    // The filter holds for the whole process and replaces the one set before.
    SetUnhandledExceptionFilter(reportCrash);
}
