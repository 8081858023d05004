// Faults of the plug-in under test, seen before anything can swallow them: under Wine, as on
// Windows x64, a fault inside a timer callback or a window procedure called by the message
// dispatch does not end the process, so without a watch it would pass for nothing. A fault
// counts when it is raised by code of the watched module (loaded, or where it was before it was
// unloaded) or by code in no module at all; faults inside other modules are left to their own
// handlers. A fault nobody handles is reported on stderr before the process ends.
#ifndef QX_RIG_FAULT_WATCH_H
#define QX_RIG_FAULT_WATCH_H

#include <windows.h>

#include <string>
#include <vector>

// Starts the watch (once per process; later calls only change the module) on module, which
// stays watched where it lay after it is unloaded.
void watchFaults(HMODULE module);
// What was seen since the last forgetFaults, one text each, as
// "access violation (C0000005) at small.dll+0x1234, reading 0x00000000".
std::vector<std::string> faultsSeen(void);
void forgetFaults(void);

// From now on a fault no handler takes writes one line, "crash: " and its description, to
// stderr, and ends the process with the fault's code.
void reportUnhandledFaults(void);

// The name of an exception code ("access violation"), or empty for one of no known name.
const char *faultName(DWORD code);

#endif
