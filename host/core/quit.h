// Quitting from inside the core: what the main window and the quit command do, and what a
// modal loop of the host's own needs to end with the others. hostRequestQuit itself is in
// host_program.h.
#ifndef QX_HOST_QUIT_H
#define QX_HOST_QUIT_H

#include <windows.h>

// hostOptions.quitAction, or hostRequestQuit when there is none.
void quitByOption(void);
// Wine's X11 driver waits up to 2 s for a window manager to confirm each captioned window it
// hides, and under Xvfb none runs: a box a quit ends is marked hidden first, so that it goes
// away with its destruction, without that wait.
void quitMarkHidden(HWND window);
// Stops the repeating quit and forgets the request; at the core's stop.
void quitReset(void);

#endif
