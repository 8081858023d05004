/*
 * Walks memory one region at a time with VirtualQuery, asking about each region before any byte in
 * it is read. Both public functions go on from the end that readableRegionEnd gives, and fail at
 * the first region it refuses.
 */
#include "text/memory_check.h"

#include <windows.h>

static const DWORD READABLE_PAGES = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                    PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                    PAGE_EXECUTE_WRITECOPY;

// The end of the readable region that holds p, or null when p is not readable.
static const char *readableRegionEnd(const char *p)
{
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(p, &info, sizeof info))
        return NULL;
    // PAGE_GUARD is added to a readable protection, and touching such a page raises an exception,
    // so it is tested separately.
    if (info.State != MEM_COMMIT || !(info.Protect & READABLE_PAGES) ||
        (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
        return NULL;
    return (const char *)info.BaseAddress + info.RegionSize;
}

bool memoryReadable(const void *p, size_t bytes)
{
    const char *at = (const char *)p;
    if (!at)
        return false;
    // Without this a range that wraps would put end below at, and the loop would accept it
    // unqueried.
    if ((size_t)-1 - (size_t)at < bytes)
        return false;
    const char *end = at + bytes;
    while (at < end) {
        const char *regionEnd = readableRegionEnd(at);
        if (!regionEnd)
            return false;
        at = regionEnd;
    }
    return true;
}

size_t readableTextLength(const char *p, size_t maxLength)
{
    if (!p)
        return (size_t)-1;
    size_t n = 0;
    while (n < maxLength) {
        const char *regionEnd = readableRegionEnd(p + n);
        if (!regionEnd)
            return (size_t)-1;
        for (; p + n < regionEnd && n < maxLength; n++)
            if (p[n] == '\0')
                return n;
    }
    return (size_t)-1;
}
