// Bounded text helpers: every copy and format into a fixed buffer is cut to fit and always
// NUL-terminated. ASCII-only case folding, so comparisons do not depend on the locale.
#ifndef QXSDK_TEXT_H
#define QXSDK_TEXT_H

#include <stddef.h>

// Copies at most size - 1 bytes of source and terminates; returns the length copied. A cut
// falls before a double-byte character of the ANSI code page, never inside it.
size_t copyText(char *dest, size_t size, const char *source);
// Formats like printf into dest, cut to fit and terminated.
void formatText(char *dest, size_t size, const char *format, ...);

char asciiLower(char c);
// a and b are equal ignoring ASCII case in their first n characters, or up to a common end.
bool equalsIgnoreCaseN(const char *a, const char *b, size_t n);
bool equalsIgnoreCase(const char *a, const char *b);

#endif
