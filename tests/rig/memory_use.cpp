#include "memory_use.h"

#include <windows.h>
#include <psapi.h>

long long privateBytes(void)
{
    // Looked up, not linked: psapi.dll is no dependency of the test hosts.
    typedef BOOL (WINAPI *MemoryInfoFn)(HANDLE, PROCESS_MEMORY_COUNTERS *, DWORD);
    static MemoryInfoFn memoryInfo = (MemoryInfoFn)(void *)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo");
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!memoryInfo ||
        !memoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS *)&counters, sizeof counters))
        return -1;
    // Wine leaves PrivateUsage at 0 and reports the figure as PagefileUsage, which Windows
    // documents as the same.
    return (long long)(counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage);
}
