// What this process holds in memory, for the bench and the long runs.
#ifndef QX_RIG_MEMORY_USE_H
#define QX_RIG_MEMORY_USE_H

// Private (committed) bytes of this process; -1 when the system does not say.
long long privateBytes(void);

#endif
