// For pointers that arrive in window messages, which anyone can send: whether the memory they
// point at can be read, asked of the system before it is touched.
#ifndef QX_HOST_MEMORY_CHECK_H
#define QX_HOST_MEMORY_CHECK_H

#include <stddef.h>

// Whether [p, p + bytes) is committed, readable memory of this process.
bool memoryReadable(const void *p, size_t bytes);
// The length of the NUL-terminated text at p when all of it, NUL included, is readable and
// shorter than maxLength; otherwise (size_t)-1.
size_t readableTextLength(const char *p, size_t maxLength);

#endif
