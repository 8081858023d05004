// Command texts on their way to the host's loop: posted to the main window from menus and
// other threads (hostPostCommand), handed over by other programs (WM_COPYDATA), and run from
// the loop as a host command or a broadcast. The program's side is in host_program.h.
#ifndef QX_HOST_COMMAND_TRANSPORT_H
#define QX_HOST_COMMAND_TRANSPORT_H

#include <windows.h>

enum {
    HOST_POSTED_COMMAND = WM_APP + 1, // a text waits in the transport's queue
    HOST_POSTED_RELOAD  = WM_APP + 2
};

// The window texts are posted to from now on; null: none (texts still queued are freed).
void transportAttach(HWND window);
void transportDetach(void);
// The main window's WM_COPYDATA: TRUE when it was a command text and is posted.
LRESULT transportOnCopyData(const COPYDATASTRUCT *data);
// HOST_POSTED_COMMAND or HOST_POSTED_RELOAD, arrived in the loop: run it.
LRESULT transportOnPosted(UINT message);

#endif
