// Quitting whatever modal loop is running. The system's menu and move/size loops take a posted
// WM_QUIT out of the queue and do not post it again, and a message box's loop holds it up: so
// a quit ends those loops itself (menus, the capture of a move or size, dialog boxes) and
// repeats the quit from a thread timer, which every such loop dispatches, until the host's own
// loop has it. The input box's own loop ends on hostQuitRequested.
#include "quit.h"

#include "host_program.h"

#include <string.h>

enum { QUIT_REPEAT_MS = 20 };

static bool     quitRequested;
static UINT_PTR quitTimer;

void quitMarkHidden(HWND window)
{
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    SetWindowLongPtrA(window, GWL_STYLE, style & ~(LONG_PTR)WS_VISIBLE);
}

static BOOL CALLBACK endDialog(HWND window, LPARAM)
{
    char name[16];
    // "#32770": the dialog class, message boxes included.
    if (GetClassNameA(window, name, sizeof name) && strcmp(name, "#32770") == 0) {
        quitMarkHidden(window);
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

void quitByOption(void)
{
    if (hostOptions.quitAction)
        hostOptions.quitAction();
    else
        hostRequestQuit();
}

void quitReset(void)
{
    if (quitTimer)
        KillTimer(NULL, quitTimer);
    quitTimer = 0;
    quitRequested = false;
}
