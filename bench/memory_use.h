// The process's private bytes: memory that is this process's alone.
#ifndef QX_BENCH_MEMORY_USE_H
#define QX_BENCH_MEMORY_USE_H

#include <stddef.h>

// GetProcessMemoryInfo's PrivateUsage; where that is 0 (Wine 8 leaves it so), PagefileUsage,
// which Windows keeps equal to it and Wine fills with the private pages in use.
size_t privateBytes(void);

#endif
