// The baseline: the least a module can do to show what the plug-in shows. Its code lives in the
// bench; qxBaseline.dll (importing what the plug-in imports, doing nothing) is loaded first, as
// the plug-in would be. Its start makes the host calls of the plug-in's start, in the same
// order: settings path and reads, style and font, subscription and sticky, placement and
// transparency; its paint draws the gradient and the text as the plug-in does.
#ifndef QX_BENCH_BASELINE_WINDOW_H
#define QX_BENCH_BASELINE_WINDOW_H

#include <windows.h>

// The plug-in's settings file (NAME.rc) and keys (PREFIX + setting) the baseline reads, as
// the plug-in does; called before the first start. False, with nothing changed, when they do
// not fit.
bool baselineReadsAs(const char *pluginName, const char *keyPrefix);
// Loads the baseline module from path and calls its (empty) beginPluginEx, as the host starts
// a plug-in; false when it cannot.
bool baselineLoad(const char *modulePath);
// What the plug-in's start does, done by the bench: settings, style, window, placement; false
// when it cannot. The window sits below the plug-in's own place: neither covers the other.
bool baselineBegin(void);
HWND baselineWindow(void);          // null while stopped
// Destroys the window, deletes its font, unregisters its class and unloads the module.
void baselineStop(void);

#endif
