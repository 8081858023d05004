// Quitting whatever modal loop is running. The system's menu and move/size loops take a posted
// WM_QUIT out of the queue and do not post it again, and a message box's loop holds it up: so
// a quit ends those loops itself (menus, the capture of a move or size, dialog boxes, the input
// box) and repeats the quit from a thread timer, which every such loop dispatches, until the
// host's own loop has it.
#include "core_internal.h"
#include "host_core.h"

#include <string.h>

enum { QUIT_REPEAT_MS = 20 };

static bool     quitRequested;
static UINT_PTR quitTimer;

// Wine's X11 driver waits up to 2 s for a window manager to confirm each captioned window it
// hides, and under Xvfb none runs: a box a quit ends is marked hidden first, so that it goes
// away with its destruction, without that wait.
static void markHidden(HWND window)
{
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    SetWindowLongPtrA(window, GWL_STYLE, style & ~(LONG_PTR)WS_VISIBLE);
}

static BOOL CALLBACK endDialog(HWND window, LPARAM)
{
    char name[16];
    // "#32770": the dialog class, message boxes included.
    if (GetClassNameA(window, name, sizeof name) && strcmp(name, "#32770") == 0) {
        markHidden(window);
        EndDialog(window, IDCANCEL);
    }
    return TRUE;
}

static void endModalLoops(void)
{
    EndMenu();
    HWND captured = GetCapture();
    if (captured) {
        SendMessageA(captured, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    EnumThreadWindows(GetCurrentThreadId(), endDialog, 0);
    HWND box = hostOpenInputBox();
    if (box) {
        markHidden(box);
        PostMessageA(box, WM_CLOSE, 0, 0);
    }
}

static void CALLBACK onQuitTick(HWND, UINT, UINT_PTR, DWORD)
{
    endModalLoops();
    PostQuitMessage(0);
}

void hostRequestQuit(void)
{
    quitRequested = true;
    endModalLoops();
    PostQuitMessage(0);
    if (!quitTimer)
        quitTimer = SetTimer(NULL, 0, QUIT_REPEAT_MS, onQuitTick);
}

bool hostQuitRequested(void)
{
    return quitRequested;
}

void quitReset(void)
{
    if (quitTimer)
        KillTimer(NULL, quitTimer);
    quitTimer = 0;
    quitRequested = false;
}
