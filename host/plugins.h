// The plug-ins the program runs: each loaded from the full path of what the command line
// names, started, and at the end stopped and unloaded, newest first.
#ifndef QX_HOST_PLUGINS_H
#define QX_HOST_PLUGINS_H

#include <windows.h>

enum { MAX_PLUGINS = 32 };

// Loads and starts the plug-in at path (widePath, when known, is the same path as the command
// line gave it, for names the ANSI code page cannot hold). Says on stderr why one does not
// start, or which DLL and which settings file one that started uses.
void pluginsStart(const char *path, const wchar_t *widePath);
int  pluginsRunning(void);
// endPlugin of every plug-in still running, newest first; they stay loaded. Safe from inside
// a loop a plug-in runs, and the host's stop action for that (HostOptions::stopPluginsAction).
void pluginsStopAll(void);
// Leaves the plug-in of that module out of every stop from now on (one that faulted: its state
// is not to be trusted).
void pluginsLeaveOut(HMODULE module);
// Stops what still runs, then unloads every plug-in: from the host's own loop, at the end.
void pluginsUnload(void);

// For the report of a fault: the full path of the plug-in that module is (loaded, or being
// started), or null; and the export of it the host is calling now, or null.
const char *pluginPathOf(HMODULE module);
const char *pluginCallOf(HMODULE module);

#endif
