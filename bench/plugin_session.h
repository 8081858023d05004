// The plug-in as the host runs it: loaded fresh, started, its window found, stopped and
// unloaded; and waiting for a window's first paint.
#ifndef QX_BENCH_PLUGIN_SESSION_H
#define QX_BENCH_PLUGIN_SESSION_H

#include <windows.h>

// LoadLibrary of path; false when it fails.
bool pluginLoad(const char *path);
// beginPluginEx(module, no slit); false when it refuses (the module is then unloaded).
bool pluginBegin(void);
HMODULE pluginModule(void);   // null while not loaded
HWND pluginWindow(void);      // its window among the host's subscribers, or null
// endPlugin, then FreeLibrary until the module is gone, so the next start is a fresh load.
void pluginStop(void);

// Dispatches this thread's messages until window has no update region left, that is until
// its first WM_PAINT has been handled. False when that takes longer than timeout seconds.
bool pumpUntilPainted(HWND window, double timeout);
// Dispatches this thread's messages for about the given time: lets the display settle.
void pumpFor(double seconds);

#endif
