/*
 * Asks Windows for this process's memory counters and picks the private byte count from them, or 0
 * when that fails.
 */
#include "memory_use.h"

#include <windows.h>
#include <psapi.h>

size_t privateBytes(void)
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS *)&counters,
                              sizeof counters))
        return 0;
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}
