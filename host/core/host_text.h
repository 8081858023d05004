// Small text and memory helpers of the host: bounded copies and case-insensitive comparison
// (ASCII letters only, as the settings keys and command texts are ASCII).
#ifndef QX_HOST_TEXT_H
#define QX_HOST_TEXT_H

#include <stddef.h>

// Copies at most size - 1 bytes and always terminates; a null source gives an empty text.
void copyText(char *dest, size_t size, const char *source);
// The same, reading at most sourceMax bytes of a source that may lack its NUL.
void copyTextN(char *dest, size_t size, const char *source, size_t sourceMax);
// Appends within size; the result stays terminated. Returns false when something was cut.
bool appendText(char *dest, size_t size, const char *source);

char asciiLower(char c);
bool equalsIgnoreCase(const char *a, const char *b);

// For pointers that arrive in window messages, which anyone can send: whether [p, p + bytes)
// is committed, readable memory of this process.
bool memoryReadable(const void *p, size_t bytes);
// The length of the NUL-terminated text at p when all of it, NUL included, is readable and
// shorter than maxLength; otherwise (size_t)-1.
size_t readableTextLength(const char *p, size_t maxLength);

#endif
