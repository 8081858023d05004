// The check every plug-in makes before it reads a HOST_MSG_COMMAND: the message's lParam can
// come from anyone (another thread, another program, a bad pointer), so it is read only when
// it points into committed, readable memory of this process that holds a NUL within
// HOST_COMMAND_MAX + 1 bytes. Each page is asked of the system before a byte of it is read,
// so no pointer, however bad, faults.
#ifndef QXSDK_COMMAND_TEXT_H
#define QXSDK_COMMAND_TEXT_H

#include "host_api.h"

#include <windows.h>

// The command text at lParam, or null when lParam is no whole, readable text of at most
// HOST_COMMAND_MAX bytes. The text is valid during the message only.
inline const char *hostCommandText(LPARAM lParam)
{
    const char *text = (const char *)lParam;
    for (size_t n = 0; n <= HOST_COMMAND_MAX;) {
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(text + n, &region, sizeof region) == 0 || region.State != MEM_COMMIT ||
            (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
            !(region.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                PAGE_EXECUTE_WRITECOPY)))
            return NULL;
        // The bytes from here to the region's end are readable.
        size_t left = (size_t)((const char *)region.BaseAddress + region.RegionSize - (text + n));
        for (; left > 0 && n <= HOST_COMMAND_MAX; left--, n++)
            if (text[n] == '\0')
                return text;
    }
    return NULL;
}

#endif
