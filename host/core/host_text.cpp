/*
 * Cuts and compares text within given bounds, and asks Windows whether memory can be read. Copying
 * and appending both end in copyTextN, which cuts and terminates. The memory checks walk page
 * regions through readableRegionEnd; their answer holds only for the moment of the query.
 */
#include "host_text.h"

#include <windows.h>
#include <string.h>

void copyText(char *dest, size_t size, const char *source)
{
    copyTextN(dest, size, source, (size_t)-1);
}

void copyTextN(char *dest, size_t size, const char *source, size_t sourceMax)
{
    if (!dest || size == 0)
        return;
    size_t n = 0;
    // Testing sourceMax before source[n] keeps an unterminated source from being read past its
    // limit.
    if (source)
        while (n + 1 < size && n < sourceMax && source[n])
            n++;
    if (n)
        memcpy(dest, source, n);
    dest[n] = '\0';
}

bool appendText(char *dest, size_t size, const char *source)
{
    if (!dest || size == 0)
        return false;
    size_t used = strnlen(dest, size - 1);
    copyText(dest + used, size - used, source);
    // With size 8 and "abcde" in dest, 3 bytes are left: "xy" fits, "xyz" is cut to "xy" and gives
    // false.
    return !source || strlen(source) < size - used;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(const char *a, const char *b)
{
    if (!a || !b)
        return a == b;
    // A shorter b ends the loop too, as its NUL differs from *a.
    while (*a && asciiLower(*a) == asciiLower(*b)) {
        a++;
        b++;
    }
    return asciiLower(*a) == asciiLower(*b);
}

static const DWORD READABLE_PAGES = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                    PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                    PAGE_EXECUTE_WRITECOPY;

// The end of the readable region that holds p, or null when p is not readable.
static const char *readableRegionEnd(const char *p)
{
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(p, &info, sizeof info))
        return NULL;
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
    // An end that wrapped around would skip the loop below and pass as readable.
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
        // Stays inside the region just queried, so a text ending right before an unreadable page
        // still gets its length.
        for (; p + n < regionEnd && n < maxLength; n++)
            if (p[n] == '\0')
                return n;
    }
    return (size_t)-1;
}
