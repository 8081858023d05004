#include "text.h"

#include <stdarg.h>
#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
#endif

// Whether c starts a double-byte character of the ANSI code page.
static bool isLeadByte(char c)
{
#ifdef _WIN32
    return IsDBCSLeadByte((BYTE)c) != 0;
#else
    (void)c;
    return false;
#endif
}

size_t copyText(char *dest, size_t size, const char *source)
{
    if (size == 0)
        return 0;
    size_t n = 0;
    while (n + 1 < size && source[n] != '\0') {
        // A double-byte character is copied whole or not at all, so a cut text never ends in
        // half of one (nor does a text whose last lead byte has no second byte).
        if (isLeadByte(source[n])) {
            if (n + 2 >= size || source[n + 1] == '\0')
                break;
            dest[n] = source[n];
            n++;
        }
        dest[n] = source[n];
        n++;
    }
    dest[n] = '\0';
    return n;
}

void formatText(char *dest, size_t size, const char *format, ...)
{
    if (size == 0)
        return;
    va_list args;
    va_start(args, format);
#ifdef _WIN32
    // msvcrt's formatter: no printf of our own in the DLL, but it leaves a cut text unterminated.
    _vsnprintf(dest, size, format, args);
#else
    vsnprintf(dest, size, format, args);
#endif
    va_end(args);
    dest[size - 1] = '\0';
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

bool equalsIgnoreCaseN(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
        if (a[i] == '\0')
            return true;
    }
    return true;
}

bool equalsIgnoreCase(const char *a, const char *b)
{
    for (;; a++, b++) {
        if (asciiLower(*a) != asciiLower(*b))
            return false;
        if (*a == '\0')
            return true;
    }
}
