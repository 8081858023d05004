// Quitting from inside the core: what the main window and the quit command do. hostRequestQuit
// and the rest of the quit are in host_program.h.
#ifndef QX_HOST_QUIT_H
#define QX_HOST_QUIT_H

#include <windows.h>

// hostOptions.quitAction, or hostRequestQuit when there is none.
void quitByOption(void);
// WM_ENDSESSION of a host window. The process ends as soon as it returns at a logoff or a
// shutdown, so everything is stopped and saved first (hostEndNow); the host's loop is told to
// end too, for a system that lets it run on. 0, the message's answer.
LRESULT quitOnEndSession(WPARAM ending);
// Stops the repeating quit and forgets the request; at the core's stop.
void quitReset(void);

#endif
