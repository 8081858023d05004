// A plug-in that faults: named on stderr with where it faulted (the export the host was
// calling, or the message its window procedure was handling); then the other plug-ins are
// stopped, the settings kept are written, and the host exits with HOST_EXIT_PLUGIN_FAULT.
#ifndef QX_HOST_PLUGIN_FAULTS_H
#define QX_HOST_PLUGIN_FAULTS_H

#include <windows.h>

enum { HOST_EXIT_PLUGIN_FAULT = 3 };

// From now on, on the host's thread: a fault in a plug-in's code is caught even where the
// system would swallow it (a window procedure called from the message dispatch, a timer).
void faultsWatch(void);
// DispatchMessage, noting the message for a fault's report.
void faultsDispatch(const MSG *message);

#endif
