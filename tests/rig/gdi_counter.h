// Counting the GDI objects a module creates: its import entries of GDI32's creation functions
// are pointed at counters that pass each call on (Wine's GetGuiResources answers 0).
#ifndef QX_RIG_GDI_COUNTER_H
#define QX_RIG_GDI_COUNTER_H

#include <windows.h>

#include <string>
#include <vector>

struct GdiCounting {
    int                      counted;    // creation functions the module imports, now counted
    std::vector<std::string> uncounted;  // GDI32 imports that look like creations, not counted
};

// Points module's imports of the creation functions at the counters.
GdiCounting countGdiCreations(HMODULE module);
// Objects created through the counters so far.
long gdiObjectsCreated(void);

#endif
